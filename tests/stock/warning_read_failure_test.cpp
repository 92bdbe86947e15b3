// The warning windows when their reads fail: each list says so, and no empty list or zero count
// stands for warnings that could not be read.
#include <gtest/gtest.h>

#include <QLabel>
#include <QTabWidget>

#include "core/installation.h"
#include "core/program_values.h"
#include "core/session.h"
#include "platform/grid.h"
#include "platform/tree.h"
#include "stock/department_warning_window.h"
#include "stock/overview_window.h"
#include "stock/warning_window.h"
#include "support/fixture.h"
#include "support/store_seed.h"

using namespace stock;
using namespace testing_support;

namespace {

class WarningReadFailureTest : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    core::init_globals();
    seed_store(db());
    core::session().near_expiry_days = 30;
  }
  void TearDown() override {
    core::release_globals();
    AppFixture::TearDown();
  }
  // The stock warnings read the stock rows or the reagents; the shortages read the order lines.
  void make_warnings_unreadable() {
    exec_ok(db(), "ALTER TABLE 库存表 RENAME TO 库存表_gone");
    exec_ok(db(), "ALTER TABLE 试剂信息表 RENAME TO 试剂信息表_gone");
    exec_ok(db(), "ALTER TABLE 订单明细 RENAME TO 订单明细_gone");
  }
};

TEST_F(WarningReadFailureTest, EachWarningListThatCannotBeReadIsSaidAndCountsNothing) {
  make_warnings_unreadable();
  WarningWindow w;
  ASSERT_TRUE(w.connected());
  // Opening counts every class and lists the first: one warning says they failed.
  expect_read_failure_said();
  platform::Tree& tree = *w.树型框_警示信息;
  ASSERT_EQ(tree.count_items(), 6);
  for (int i = 1; i < 6; ++i) EXPECT_TRUE(tree.item_caption(i).endsWith("[]种")) << tree.item_caption(i).toStdString();
  EXPECT_EQ(w.高级表格1->row_count(), 1);

  for (const int item : {2, 3, 4, 5, 1}) {
    SCOPED_TRACE(tree.item_caption(item).toStdString());
    tree.set_current_item(item);
    expect_read_failure_said();
    EXPECT_EQ(w.高级表格1->row_count(), 1);
  }

  w.高级选择夹_警示信息->setCurrentIndex(1);
  expect_read_failure_said();
  EXPECT_EQ(w.树型框_缺货警示->count_items(), 1);
  EXPECT_EQ(w.标签_缺货提示->text(), "");

  w.高级选择夹_警示信息->setCurrentIndex(2);
  w.树型框_证书过期->set_current_item(1);  // the reagents' certificates
  expect_read_failure_said();
  EXPECT_EQ(w.高级表格_证件过期->row_count(), 1);
  EXPECT_EQ(w.标签_警示信息提示2->text(), "");
}

TEST_F(WarningReadFailureTest, AWarningListOfAnUnreachableServerSaysSo) {
  if (!on_postgresql()) GTEST_SKIP() << "a server that stops answering";
  WarningWindow w;
  ASSERT_TRUE(w.connected());
  ASSERT_TRUE(desktop->messages.empty());
  ASSERT_TRUE(stop_serving_database());
  w.树型框_警示信息->set_current_item(5);
  expect_read_failure_said(kUnreachable);
  EXPECT_EQ(w.高级表格1->row_count(), 1);
  ASSERT_TRUE(serve_database_again());
}

TEST_F(WarningReadFailureTest, DepartmentWarningsThatCannotBeReadAreSaidAndCountNothing) {
  core::session().current_department_id = 7;
  core::session().current_department_name = "生化室";
  make_warnings_unreadable();
  DepartmentWarningWindow w;
  ASSERT_TRUE(w.connected());
  w.show();
  // Each list the tree shows: the expired at opening, then the others.
  for (const int item : {-1, 2, 3}) {
    if (item > 0) w.树型框_警示信息->set_current_item(item);
    expect_read_failure_said();
    EXPECT_EQ(w.高级表格1->row_count(), 1);
    EXPECT_EQ(w.标签_警示信息提示->text(), "");
  }
}

// The overview's figures that cannot be read stay blank, which is no zero: the window says why.
TEST_F(WarningReadFailureTest, OverviewFiguresThatCannotBeReadAreSaidOnce) {
  exec_ok(db(), "ALTER TABLE 库存表 RENAME TO 库存表_gone");
  OverviewWindow w;
  ASSERT_TRUE(w.connected());
  expect_read_failure_said();
  EXPECT_EQ(w.标签_全部库存->text(), "");
}

}  // namespace
