// The store's audit of department orders when its reads fail: the keeper is told, and neither "no
// orders" nor a zero count stands for orders that could not be read.
#include <gtest/gtest.h>

#include <QLabel>

#include "department/department_order_audit_window.h"
#include "department/department_order_data.h"
#include "department_fixture.h"
#include "platform/grid.h"
#include "platform/tree.h"

namespace department_test {
namespace {

using namespace department;

class DepartmentReadFailureTest : public DepartmentFixture {};

TEST_F(DepartmentReadFailureTest, OrdersThatCannotBeReadAreSaidNotReportedAsNone) {
  exec_ok(db(), "ALTER TABLE 部门订单表 RENAME TO 部门订单表_gone");
  DepartmentOrderAuditWindow window;
  ASSERT_TRUE(window.connected());
  expect_read_failure_said();
  EXPECT_EQ(window.树型框_部门订单->count_items(), 1);
}

TEST_F(DepartmentReadFailureTest, LinesThatCannotBeReadShowNoCount) {
  const qint64 a =
      create_department_order(db(), chemistry, 7, "生化三月", QDateTime(QDate(2017, 3, 5), QTime(9, 0))).key;
  add_department_order_lines(db(), a, chemistry, {kGlucose});
  submit_department_order(db(), a, chemistry);
  DepartmentOrderAuditWindow window;
  platform::Tree& tree = *window.树型框_部门订单;
  ASSERT_EQ(tree.item_caption(1), "2017年");
  tree.open_item(1);
  ASSERT_EQ(tree.item_caption(2), "3月");
  tree.open_item(2);
  ASSERT_EQ(tree.item_caption(3), "生化三月");
  ASSERT_TRUE(desktop->messages.empty());

  exec_ok(db(), "ALTER TABLE 部门订单明细 RENAME TO 部门订单明细_gone");
  // The month's lines, then the order's.
  for (const int item : {2, 3}) {
    SCOPED_TRACE(item);
    tree.set_current_item(item);
    expect_read_failure_said();
    EXPECT_EQ(window.高级表格_待审记录->row_count(), 1);
    EXPECT_FALSE(window.标签_标题->text().contains("共有")) << window.标签_标题->text().toStdString();
  }
}

}  // namespace
}  // namespace department_test
