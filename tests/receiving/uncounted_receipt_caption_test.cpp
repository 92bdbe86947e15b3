// A store of an earlier version upgraded with a receipt worth more than a total can count: the
// receiving page's captions say "未统计" for a sum that holds it, never 0 nor a sum cut short.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <memory>

#include "core/installation.h"
#include "core/program_values.h"
#include "core/session.h"
#include "platform/grid.h"
#include "platform/tree.h"
#include "receiving/inbound_page.h"
#include "support/page_fixture.h"
#include "support/store_seed.h"

using testing_support::exec_ok;

namespace {

using UncountedReceiptCaptionTest = testing_support::PageFixture;

TEST_F(UncountedReceiptCaptionTest, ASumPastWhatATotalHoldsSaysNotCounted) {
  // The receipts go in by plain SQL while the store is still at version 27, and the upgrade runs
  // afterwards. Inserting them later would test a store that was never upgraded with such a
  // receipt.
  use_database_at_version(27);
  const qint64 reagent = add_plain_reagent("丙", "B");
  const auto receive = [&](const char* slip, const QDate& day, double quantity, double price) {
    exec_ok(db(), "INSERT INTO 试剂变动 (变动标志, 单号, 登记日期, 试剂ID, 数量, 单价) VALUES ('1', ?, ?, ?, ?, ?)",
            {QString::fromUtf8(slip), day, reagent, quantity, price});
  };
  // 1000000000 x 100000 = 100000000000000, the amount that no total can hold; the second receipt
  // is an ordinary 2 x 3 = 6.
  receive("[入]20170301-002", QDate(2017, 3, 1), 1000000000, 100000);
  receive("[入]20170302-001", QDate(2017, 3, 2), 2, 3);
  // Brings the store up to date. It must succeed with the oversized receipt present, and the page
  // is built on the result.
  ASSERT_TRUE(core::prepare_installation().ok);

  frame_ = std::make_unique<testing_support::FakeFrame>(db());
  auto* page = new receiving::InboundPage(*frame_, &frame_->window());
  page->setGeometry(0, 0, 982, 540);
  frame_->window().show();
  page->inbound_page_setup();
  page->按钮_入库扩展收缩->click();
  platform::Tree& tree = *page->树型框_入库单号扩展;
  const auto item = [&](const QString& caption) {
    for (int i = 0; i < tree.count_items(); ++i)
      if (tree.item_caption(i) == caption) return i;
    ADD_FAILURE() << "no tree item " << caption.toStdString();
    // Falls back to the root so that the calls which follow still get a valid index after the
    // failure is recorded.
    return 0;
  };
  tree.open_item(item("2017年"));
  tree.open_item(item("3月"));
  const struct {
    const char* node;
    const char* caption;
  } cases[] = {
      {"3月", "2017年3月共有2条试剂入库信息,金额总计：未统计"},
      {"2017年", "2017年共有2条试剂入库信息,金额总计：未统计"},
      {"[入]20170301-002", "2017年3月入库单号〖[入]20170301-002〗共有1条试剂信息,金额总计：未统计"},
      {"[入]20170302-001", "2017年3月入库单号〖[入]20170302-001〗共有1条试剂信息,金额总计：￥6.00"},
  };
  // The month and the year contain the large receipt and go uncounted, while the ordinary slip
  // beside it keeps its exact 6.00.
  for (const auto& c : cases) {
    tree.set_current_item(item(QString::fromUtf8(c.node)));
    EXPECT_EQ(page->标签_入库试剂信息->text(), c.caption);
  }
  // The line itself shows its amount.
  tree.set_current_item(item("[入]20170301-002"));
  EXPECT_EQ(page->高级表格_入库信息->cell_text(1, 10), "100000000000000.00");
}

}  // namespace
