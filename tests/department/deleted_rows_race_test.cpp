// Two workstations: the store deletes a reagent or a supplier, a department leader adds it to his
// request, or the store's audit regroups a line naming it. A write after the deletion is refused by
// name, writes nothing, and the window reads its list again.
#include <gtest/gtest.h>

#include <QLineEdit>

#include "catalogue/lookup_data.h"
#include "catalogue/partner_data.h"
#include "catalogue/reagent_data.h"
#include "department/department_order_audit_window.h"
#include "department/department_order_data.h"
#include "department/department_order_page.h"
#include "department_fixture.h"
#include "platform/colours.h"
#include "platform/grid.h"
#include "support/failed_writes.h"
#include "support/fake_frame.h"
#include "support/named_rows_sweep.h"

namespace department_test {
namespace {

using namespace department;

// This date puts the request under 2017年 and 3月, the branches the tests open in the trees.
const QDateTime kAt(QDate(2017, 3, 5), QTime(9, 0));

// Each test starts with an empty request of chemistry, made by user 7 and still open for editing.
// Deletions come from a second connection or from a transaction that holds the write lock.
class DepartmentDeletedRowsRaceTest : public DepartmentFixture {
 protected:
  void SetUp() override {
    DepartmentFixture::SetUp();
    StoreSeed(db()).user({.name = "组长", .id = 7});
    core::session().current_user_id = "7";
    order = create_department_order(db(), chemistry, 7, "生化三月", kAt).key;
    ASSERT_GT(order, 0);
    // Built after the set-up's own writes, so TearDown asks only about what came later.
    sweep.emplace(db());
  }
  void TearDown() override {
    // TearDown runs even when an assertion stopped SetUp early, and then there is no sweep to ask.
    // The question comes before the base's TearDown because it needs the database.
    if (sweep) {
      EXPECT_EQ(sweep->found_since(db()), QStringList());
    }
    DepartmentFixture::TearDown();
  }
  // Takes the connection as an argument, so that the same deletion can come from another
  // workstation or run inside a transaction of this one.
  void delete_hiv(platform::Database& on) {
    ASSERT_EQ(catalogue::delete_reagent(on, kHiv, "HIV抗体"), catalogue::DeleteOutcome::Deleted);
  }
  int lines() { return db().scalar("SELECT COUNT(*) FROM 部门订单明细").toInt(); }
  qint64 order = 0;
  std::optional<NamedRowsSweep> sweep;
};

// Callers hand in the name along with the id, and the refusal is expected to carry that name.
const QString kHivGone = "试剂〖HIV抗体〗已被删除，不能加入采购订单！";

TEST_F(DepartmentDeletedRowsRaceTest, RequestLinesNamingAReagentDeletedMeanwhileAreRefusedByName) {
  delete_hiv(*open_second_connection());
  const OrderWriteResult one = add_department_order_line(db(), order, chemistry, kHiv, "HIV抗体");
  EXPECT_EQ(one.status, OrderWrite::Deleted);
  EXPECT_EQ(one.refusal, kHivGone);
  // Glucose still exists and comes first in the list, yet it is not added either: one deleted
  // reagent refuses the whole batch.
  const BatchResult several =
      add_department_order_lines(db(), order, chemistry, {kGlucose, kHiv}, {"血糖试剂", "HIV抗体"});
  EXPECT_EQ(several.status, OrderWrite::Deleted);
  EXPECT_EQ(several.refusal, kHivGone);
  EXPECT_EQ(lines(), 0);
}

TEST_F(DepartmentDeletedRowsRaceTest, ARequestOfADepartmentDeletedMeanwhileIsRefusedByName) {
  ASSERT_EQ(catalogue::remove_lookup_value(*open_second_connection(), schema::kDepartments, "部门", immunology),
            catalogue::LookupStatus::Done);
  const OrderWriteResult created = create_department_order(db(), immunology, 7, "免疫三月", kAt, "免疫");
  EXPECT_EQ(created.status, OrderWrite::Deleted);
  EXPECT_EQ(created.refusal, "部门〖免疫〗已被删除，不能添加采购订单！");
  EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM 部门订单表 WHERE 订单名称 = '免疫三月'").toInt(), 0);
}

// The deletion holds the write lock while the line is added: the add waits for it and then finds
// the reagent gone.
TEST_F(DepartmentDeletedRowsRaceTest, ALineWaitingOnTheDeletionsLockFindsTheReagentGone) {
  // Stays empty if the other connection never ran the add, which tells that case apart from a
  // refusal.
  std::optional<OrderWriteResult> added;
  {
    // The deletion is made inside this transaction and is still uncommitted when the other
    // connection starts its add. The block ends the transaction before the results are checked.
    platform::Transaction deleting(db(), platform::unchecked());
    ASSERT_TRUE(deleting.active());
    delete_hiv(db());
    ASSERT_TRUE(write_while_lock_held(deleting, db().location(), [&](platform::Database& other) {
      added = add_department_order_line(other, order, chemistry, kHiv, "HIV抗体");
    }));
  }
  ASSERT_TRUE(added);
  EXPECT_EQ(added->status, OrderWrite::Deleted);
  EXPECT_EQ(added->refusal, kHivGone);
  EXPECT_EQ(lines(), 0);
}

TEST_F(DepartmentDeletedRowsRaceTest, ThePageSaysTheReagentDeletedAndReadsTheSearchAgain) {
  FakeFrame frame(db());
  DepartmentOrderPage page(frame);
  page.page_setup();
  // The request must be current in the tree, since the page adds a reagent to the order chosen
  // there.
  choose(*page.树型框_采购, "3月", "生化三月");
  page.编辑框_采购检索->setText("HIV");
  platform::Grid& search = *page.高级表格_采购检索;
  ASSERT_EQ(search.row_count(), 2);
  // The search was read before this deletion, so row 1 still offers a reagent that is gone.
  delete_hiv(*open_second_connection());

  page.add_reagent_to_department_order(1);
  ASSERT_FALSE(desktop->messages.empty());
  EXPECT_EQ(desktop->messages.back().text, kHivGone);
  EXPECT_EQ(desktop->messages.back().flags, platform::kIconError);
  // Only the heading is left: the refusal made the page search again, and the reagent no longer
  // turns up.
  EXPECT_EQ(search.row_count(), 1);
  EXPECT_EQ(page.高级表格_已采购->row_count(), 1);
  EXPECT_EQ(lines(), 0);
}

TEST_F(DepartmentDeletedRowsRaceTest, ARegroupedLineGivenASupplierDeletedMeanwhileIsRefusedByName) {
  const qint64 ding = StoreSeed(db()).supplier("丁公司");
  add_department_order_lines(db(), order, chemistry, {kGlucose, kHepatitisB});
  // The audit window works on submitted requests, so the two lines must be submitted before it
  // opens.
  submit_department_order(db(), order, chemistry);
  DepartmentOrderAuditWindow window;
  ASSERT_TRUE(window.connected());
  choose(*window.树型框_部门订单, "3月", {});
  // choose was given no leaf and only opened the branches. Making the month current lets the next
  // call take all its pending lines.
  window.树型框_部门订单->set_current_item(find(*window.树型框_部门订单, "3月"));
  window.add_all_pending_to_regrouped();
  platform::Grid& grid = *window.高级表格_重组后订单;
  ASSERT_EQ(grid.row_count(), 3);
  // The supplier's text in the cell and the supplier id of the line are set in two steps; a test
  // that did only the first would leave the id behind.
  const auto give_supplier = [&](int row, const QString& supplier) {
    grid.put_cell(row, 4, supplier);
    window.set_regrouped_line_supplier_id(row, supplier);
  };
  // Both lines get figures above zero here, so that the supplier alone can be the reason for a
  // refusal.
  for (const int row : {1, 2}) {
    grid.put_cell(row, 7, "2");
    grid.put_cell(row, 8, "3.00");
  }
  give_supplier(1, "甲公司");
  ASSERT_EQ(catalogue::remove_partner(*open_second_connection(), catalogue::PartnerMode::Supplier, ding, "丁公司"),
            catalogue::PartnerStatus::Done);

  // The supplier is picked from the list read before the deletion.
  give_supplier(2, "丁公司");
  window.save_department_regrouped_order();
  ASSERT_FALSE(desktop->messages.empty());
  EXPECT_EQ(desktop->messages.back().text, "供应商〖丁公司〗已被删除，不能保存订单！");
  // The first line has a supplier that still exists, but it is not saved alone, and the request
  // stays submitted.
  EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM 订单明细").toInt(), 0);
  EXPECT_EQ(db().scalar("SELECT 订单状态 FROM 部门订单表 WHERE ID = ?", {order}).toString(), kOrderSubmitted);

  // The lines stay; the refused one is marked and current, and the supplier is no longer offered.
  ASSERT_EQ(grid.row_count(), 3);
  const QColor marked = platform::colour_from_bgr(platform::kEntryHighlight);
  // item() counts rows without the heading, so item(1, 4) is the cell the grid calls row 2, the
  // refused line.
  EXPECT_NE(grid.item(0, 4).background().color(), marked);
  EXPECT_EQ(grid.item(1, 4).background().color(), marked);
  EXPECT_EQ(grid.current_row(), 2);
  EXPECT_EQ(grid.current_column(), 4);
  EXPECT_FALSE(grid.column_choices(4).contains("丁公司"));

  // Given another supplier, the same lines are saved.
  give_supplier(2, "甲公司");
  // The mark goes as soon as another supplier is given, before the save.
  EXPECT_NE(grid.item(1, 4).background().color(), marked);
  window.save_department_regrouped_order();
  EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM 订单明细").toInt(), 2);
}

}  // namespace
}  // namespace department_test
