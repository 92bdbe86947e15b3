// The order receiving window when its reads fail: the keeper is told, and no empty tree or zero
// count stands for orders and lines that could not be read.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <memory>

#include "platform/combo.h"
#include "platform/date_box.h"
#include "platform/grid.h"
#include "platform/tree.h"
#include "receiving/order_receiving_window.h"
#include "support/fixture.h"
#include "support/store_seed.h"
#include "order_line_entry.h"

using namespace testing_support;
using receiving::OrderReceivingWindow;

namespace {

const QString kOrder = kOpenOrder;

class OrderReceivingReadFailureTest : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    seed_store(db());
    add_open_order_lines(db());
  }
  void open() {
    window = std::make_unique<OrderReceivingWindow>();
    ASSERT_TRUE(window->connected());
    window->show();
  }
  platform::Tree& tree() { return *window->树型框_订单; }
  // The year and the month of the order, opened.
  void open_order_branch() {
    testing_support::open_order_branch(*window);
    ASSERT_EQ(tree().item_caption(3), kOrder);
  }
  std::unique_ptr<OrderReceivingWindow> window;
};

TEST_F(OrderReceivingReadFailureTest, OrdersThatCannotBeReadAreSaidNotShownAsNone) {
  exec_ok(db(), "ALTER TABLE 订单明细 RENAME TO 订单明细_gone");
  open();
  expect_read_failure_said();
  EXPECT_EQ(tree().count_items(), 1);
  EXPECT_FALSE(window->标签_提示信息->text().contains("你还没有生成采购订单"))
      << window->标签_提示信息->text().toStdString();
}

TEST_F(OrderReceivingReadFailureTest, AnOrderWhoseLinesCannotBeReadShowsNoCount) {
  open();
  open_order_branch();
  ASSERT_TRUE(desktop->messages.empty());
  const auto expect_no_lines_counted = [&](const QString& message) {
    expect_read_failure_said(message);
    EXPECT_EQ(window->高级表格_订单转入库->row_count(), 1);
    EXPECT_FALSE(window->标签_提示信息->text().contains("共有")) << window->标签_提示信息->text().toStdString();
  };
  exec_ok(db(), "ALTER TABLE 订单明细 RENAME TO 订单明细_gone");
  tree().set_current_item(3);
  expect_no_lines_counted(kReadFailed);
  exec_ok(db(), "ALTER TABLE 订单明细_gone RENAME TO 订单明细");

  if (!on_postgresql()) return;
  open_order_branch();
  ASSERT_TRUE(stop_serving_database());
  tree().set_current_item(3);
  expect_no_lines_counted(kUnreachable);
  ASSERT_TRUE(serve_database_again());
}

// The lines are booked, but the slip's list cannot be read back: the window says so instead of
// listing the slip as holding no line.
TEST_F(OrderReceivingReadFailureTest, ReceivedLinesThatCannotBeReadBackAreSaidNotCountedAsNone) {
  open();
  open_order_branch();
  tree().set_current_item(3);
  ASSERT_EQ(window->高级表格_订单转入库->row_count(), 4);
  testing_support::fill_order_lines(*window);
  window->按钮_入库前检查->click();
  ASSERT_EQ(desktop->last_message(), "入库数据审核通过,单击[ 批量入库订单试剂 ]就可以一键入库订单试剂。");
  desktop->messages.clear();

  // The slip's list names each line's operator; receiving reads no user's name (a write looks only
  // that the acting user's row stands).
  exec_ok(db(), "ALTER TABLE 用户名称及权限 RENAME COLUMN 用户 TO 用户_gone");
  window->按钮_批量入库订单试剂->click();
  ASSERT_EQ(desktop->messages.size(), 3u) << desktop->last_message().toStdString();
  EXPECT_EQ(desktop->messages[1].text, kReadFailed);
  EXPECT_EQ(desktop->messages[2].text, "已成功导入订单试剂记录3条。");
  EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM 试剂变动 WHERE 变动标志 = '1'").toInt(), 3);
  EXPECT_EQ(window->高级表格_已入库订单试剂->row_count(), 1);
  EXPECT_FALSE(window->标签_已入库提示信息->text().contains("共有"))
      << window->标签_已入库提示信息->text().toStdString();
}

}  // namespace
