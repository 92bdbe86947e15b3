// The receiving page opens the order receiving window, which refuses expired batches exactly while
// the page's 限定效期 is ticked.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QPushButton>

#include "platform/combo.h"
#include "platform/grid.h"
#include "platform/tree.h"
#include "receiving/inbound_page.h"
#include "receiving/order_receiving_window.h"
#include "shell/main_window.h"
#include "shell/shell_test_fixture.h"

using namespace testing_support;
using W = receiving::OrderReceivingWindow;

namespace {

class OrderReceivingWiringTest : public MainWindowFixture {
 protected:
  void SetUp() override {
    MainWindowFixture::SetUp();
    seed_store(db());
    exec_ok(db(),
            "INSERT INTO 订单明细 (订单号, 下单时间, 试剂ID, 供应商ID, 序号, 转入库, 拟采购量, 单价, 下单人员) "
            "VALUES ('CG1', '2017-03-10 09:30:00', ?, ?, 1, '1', 2, 10, '管理员')",
            {kHepatitisB, kSupplierJia});
    ASSERT_NO_FATAL_FAILURE(open_main_window());
  }
  // Opens the window from the page, fills the order's line with a batch expired yesterday and
  // checks it; the check's answer.
  QString check_expired_line() {
    desktop->messages.clear();
    desktop->modal_handlers.push_back([](QDialog& d) {
      auto& w = dynamic_cast<W&>(d);
      platform::Tree& tree = *w.树型框_订单;
      tree.open_item(1);
      tree.open_item(2);
      tree.set_current_item(3);
      platform::Grid& grid = *w.高级表格_订单转入库;
      const QStringList cells = {"F1", "B1", "20170310", "冷藏柜"};
      const int columns[] = {W::kColInvoice, W::kColBatch, W::kColExpiry, W::kColPlace};
      for (int i = 0; i < 4; ++i) grid.put_cell(1, columns[i], cells[i]);
      w.按钮_入库前检查->click();
    });
    window->inbound_page()->按钮_订单转入库->click();
    EXPECT_TRUE(desktop->modal_handlers.empty());
    return desktop->last_message();
  }
};

TEST_F(OrderReceivingWiringTest, TheReceivingPagesExpiryOptionDecidesOnExpiredBatches) {
  ASSERT_TRUE(window->inbound_page()->选择框_限定过期入库->isChecked());
  EXPECT_EQ(check_expired_line(),
            "试剂名称[乙肝表面抗原]已过期[ 2 ]天,你已设定过期试剂无法入库，若要执行本次入库，请取消〖限定效期〗！");
  window->inbound_page()->选择框_限定过期入库->setChecked(false);
  EXPECT_EQ(check_expired_line(), "入库数据审核通过,单击[ 批量入库订单试剂 ]就可以一键入库订单试剂。");
}

}  // namespace
