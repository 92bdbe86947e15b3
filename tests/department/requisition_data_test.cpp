// Which issues a department sees, and confirming them into its own stock: once, from the
// movement's own values, and never another department's line.
#include <gtest/gtest.h>

#include "department/requisition_data.h"
#include "department_fixture.h"
#include "movements/drawn_movement_data.h"

namespace department_test {
namespace {

using department::ConfirmStatus;

// Tests the functions under the requisition page directly, without a page. An issue made by the
// store is pending until confirm_requisition_line marks it received in 试剂变动 and adds a row to 部门库存
// whose 出库ID is the movement's number. The tests therefore look at both the flag and the row after
// a call, since the two must change together or not at all. Second connections play other
// workstations or the store acting between the reading of a line and its confirmation.
class RequisitionDataTest : public DepartmentFixture {};

TEST_F(RequisitionDataTest, TheTreeAndTheSlipShowOnlyTheDepartmentsIssues) {
  const qint64 b = batch(kGlucose, "B1", QDate(2018, 1, 1), 2);
  // Stored out of date order, the 11th before the 1st of March, to show that years and slips come
  // back sorted and not as they were entered.
  issue(b, chemistry, "[出]20161205-001", 1, QDate(2016, 12, 5));
  issue(b, chemistry, "[出]20170311-001", 1, QDate(2017, 3, 11));
  issue(b, chemistry, "[出]20170301-001", 1, QDate(2017, 3, 1));
  const qint64 mine = issue(b, chemistry, "[出]20170311-002", 2);
  // The same slip number as the line above but for another department: reading the slip must give
  // chemistry its 2 units and not these 3.
  issue(b, immunology, "[出]20170311-002", 3);
  issue(b, immunology, "[出]20170210-001", 1, QDate(2017, 2, 10));
  // A loss names no department's stock.
  StoreSeed(db()).loss({.batch = b, .slip = "[报]20170115-001", .date = QDate(2017, 1, 15)});

  EXPECT_EQ(department::requisition_years(db(), chemistry), (std::vector<int>{2016, 2017}));
  // Three issues in March give one entry. Neither immunology's February nor the loss in January
  // adds a month for chemistry.
  EXPECT_EQ(department::requisition_months(db(), chemistry, 2017), std::vector<int>{3});
  EXPECT_EQ(department::requisition_months(db(), immunology, 2017), (std::vector<int>{2, 3}));
  EXPECT_EQ(department::requisition_slips(db(), chemistry, 2017, 3),
            (std::vector<QString>{"[出]20170301-001", "[出]20170311-001", "[出]20170311-002"}));
  EXPECT_TRUE(department::requisition_slips(db(), chemistry, 2017, 2).empty());

  const auto lines = department::requisition_lines(db(), "[出]20170311-002", chemistry);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].movement_id, mine);
  EXPECT_EQ(lines[0].quantity, 2);
  EXPECT_EQ(lines[0].name, "血糖试剂");
  EXPECT_EQ(lines[0].issuer, "管理员");
  EXPECT_FALSE(lines[0].received);
}

// The tree's walk is answered by one recursive statement per level: its bounds at the ends of
// years and months, a date stored without its time, and the last year there is.
TEST_F(RequisitionDataTest, TheTreeFindsIssuesAtTheEdgesOfYearsAndMonths) {
  const qint64 b = batch(kGlucose, "B1", QDate(2018, 1, 1), 2);
  // issue() takes a date, so the exact text, down to the second or without a time, is written over
  // it afterwards. The slip number does not matter here, as years and months are taken from 登记日期.
  const auto issue_at = [&](const char* stored) {
    const qint64 id = issue(b, chemistry, "[出]20161231-001");
    ASSERT_TRUE(db().exec("UPDATE 试剂变动 SET 登记日期 = ? WHERE 变动ID = ?", {QString(stored), id}));
  };
  // One second apart on the two sides of a new year: the first must count only for December 2016,
  // the second only for January 2017.
  issue_at("2016-12-31 23:59:59");
  issue_at("2017-01-01 00:00:00");
  issue_at("2017-12-31 23:59:59");
  issue_at("2018-03-05");
  // After 9999 there is no further four-digit year to look for, so the walk has to end here and
  // still report December.
  issue_at("9999-12-01 08:00:00");

  EXPECT_EQ(department::requisition_years(db(), chemistry), (std::vector<int>{2016, 2017, 2018, 9999}));
  EXPECT_EQ(department::requisition_months(db(), chemistry, 2016), std::vector<int>{12});
  EXPECT_EQ(department::requisition_months(db(), chemistry, 2017), (std::vector<int>{1, 12}));
  EXPECT_EQ(department::requisition_months(db(), chemistry, 2018), std::vector<int>{3});
  EXPECT_EQ(department::requisition_months(db(), chemistry, 9999), std::vector<int>{12});
  EXPECT_TRUE(department::requisition_months(db(), chemistry, 2019).empty());
  EXPECT_TRUE(department::requisition_years(db(), immunology).empty());
}

TEST_F(RequisitionDataTest, AConfirmedLineEntersTheDepartmentStockWithTheMovementsValues) {
  const qint64 b = batch(kGlucose, "B7", QDate(2018, 5, 31), 3.456);
  const qint64 line = issue(b, chemistry, "[出]20170311-001", 2.5);
  ASSERT_EQ(department::confirm_requisition_line(db(), line, chemistry), ConfirmStatus::Confirmed);
  EXPECT_EQ(received_flag(line), 1);
  // Found by the movement's number, the link between the stock row and its issue. The quantity is
  // the 2.5 issued, while the price of 3.456 is rounded to 3.46 on the way in.
  const auto rs = db().query("SELECT 部门ID, 试剂ID, 批号, 有效期, 数量, 单价 FROM 部门库存 WHERE 出库ID = ?", {line});
  ASSERT_EQ(rs.size(), 1);
  EXPECT_EQ(rs.integer(0, 0), chemistry);
  EXPECT_EQ(rs.integer(0, 1), kGlucose);
  EXPECT_EQ(rs.text(0, 2), "B7");
  EXPECT_EQ(rs.text(0, 3), "2018-05-31 00:00:00");
  EXPECT_DOUBLE_EQ(rs.number(0, 4), 2.5);
  EXPECT_NEAR(rs.number(0, 5), 3.46, 1e-6);

  // From now on the store can neither cancel nor change the issue.
  EXPECT_EQ(movements::cancel_drawn_movement(db(), line, movements::MovementKind::Issuing, "试剂出库", "撤销"),
            movements::DrawnChangeStatus::Confirmed);
  EXPECT_EQ(movements::update_drawn_movement(
                db(), {.movement_id = line, .department = "免疫", .department_id = immunology, .person = "李四", .reason = {}},
                "试剂出库", "修改"),
            movements::DrawnChangeStatus::Confirmed);
}

TEST_F(RequisitionDataTest, OnlyAnUnconfirmedIssueToTheOwnDepartmentIsTaken) {
  const qint64 b = batch(kGlucose, "B1", QDate(2018, 1, 1), 2);
  const qint64 confirmed = issue(b, chemistry, "[出]20170311-001");
  // The flag is set by hand without a stock row, so the 0 rows expected below show that confirming
  // a received line adds nothing.
  ASSERT_TRUE(db().exec("UPDATE 试剂变动 SET 申领入库 = 1 WHERE 变动ID = ?", {confirmed}));
  const qint64 zero_flag = issue(b, chemistry, "[出]20170311-001");
  // A flag written out as 0 counts as pending, just like the flag an issue starts with.
  ASSERT_TRUE(db().exec("UPDATE 试剂变动 SET 申领入库 = 0 WHERE 变动ID = ?", {zero_flag}));
  const qint64 others = issue(b, immunology, "[出]20170311-001");
  // The loss names chemistry as its department, so it can only be turned away for the kind of
  // movement it is.
  const qint64 loss = StoreSeed(db()).loss({.batch = b, .department_id = chemistry});
  const struct {
    const char* what;
    qint64 movement;
    ConfirmStatus expected;
    int rows_after;
  } cases[] = {
      {"申领入库 0", zero_flag, ConfirmStatus::Confirmed, 1},
      {"already confirmed", confirmed, ConfirmStatus::NotPending, 0},
      {"another department's line", others, ConfirmStatus::NotPending, 0},
      {"a receipt", b, ConfirmStatus::NotPending, 0},
      {"a loss", loss, ConfirmStatus::NotPending, 0},
      {"no such movement", 99999, ConfirmStatus::NotPending, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(department::confirm_requisition_line(db(), c.movement, chemistry), c.expected);
    EXPECT_EQ(department_stock_rows(c.movement), c.rows_after);
  }
  // The refused attempt by chemistry leaves the line open for immunology to confirm.
  EXPECT_EQ(received_flag(others), 0);
  // The loop has already confirmed this line, so a repeat finds it taken and the stock still holds
  // one row.
  EXPECT_EQ(department::confirm_requisition_line(db(), zero_flag, chemistry), ConfirmStatus::NotPending);
  EXPECT_EQ(department_stock_rows(zero_flag), 1);
}

TEST_F(RequisitionDataTest, ASecondWorkstationConfirmingTheSameLineFirstLeavesOneStockRow) {
  const qint64 b = batch(kGlucose, "B1", QDate(2018, 1, 1), 2);
  const qint64 line = issue(b, chemistry, "[出]20170311-001");
  // Both workstations show the line as pending.
  ASSERT_FALSE(department::requisition_lines(db(), "[出]20170311-001", chemistry)[0].received);
  auto other = open_second_connection();
  ASSERT_TRUE(department::requisition_lines(*other, "[出]20170311-001", chemistry).size() == 1);

  EXPECT_EQ(department::confirm_requisition_line(*other, line, chemistry), ConfirmStatus::Confirmed);
  EXPECT_EQ(department::confirm_requisition_line(db(), line, chemistry), ConfirmStatus::NotPending);
  EXPECT_EQ(department_stock_rows(line), 1);
}

// Two workstations confirming the same line at once: the second waits for the first one's
// transaction and then finds nothing left to confirm.
TEST_F(RequisitionDataTest, TwoWorkstationsConfirmingAtOnceWriteOneStockRow) {
  const qint64 b = batch(kGlucose, "B1", QDate(2018, 1, 1), 2);
  const qint64 line = issue(b, chemistry, "[出]20170311-001");
  const int department = chemistry;

  // The first confirmation runs inside this open transaction, so its flag and stock row are not
  // yet committed when the second one starts. Without it the two calls would simply follow each
  // other, as in the test before.
  platform::Transaction first(db(), platform::unchecked());
  ASSERT_TRUE(first.active());
  ASSERT_EQ(department::confirm_requisition_line(db(), line, department), ConfirmStatus::Confirmed);
  const auto second_status = meanwhile(first, [&](platform::Database& second) {
    return department::confirm_requisition_line(second, line, department);
  });

  EXPECT_EQ(second_status, ConfirmStatus::NotPending);
  EXPECT_EQ(department_stock_rows(line), 1);
}

TEST_F(RequisitionDataTest, ALineTheStoreMovedOrCancelledMeanwhileIsNotTaken) {
  const qint64 b = batch(kGlucose, "B1", QDate(2018, 1, 1), 2);
  const qint64 moved = issue(b, chemistry, "[出]20170311-001");
  const qint64 cancelled = issue(b, chemistry, "[出]20170311-001");
  StoreSeed(db()).lookup(2, "李四", 1);
  auto store = open_second_connection();
  // The line is still unconfirmed, so the store may move it and gets Done, unlike after a
  // confirmation.
  ASSERT_EQ(movements::update_drawn_movement(
                *store, {.movement_id = moved, .department = "免疫", .department_id = immunology, .person = "李四", .reason = {}},
                "试剂出库", "修改"),
            movements::DrawnChangeStatus::Done);
  ASSERT_EQ(movements::cancel_drawn_movement(*store, cancelled, movements::MovementKind::Issuing, "试剂出库", "撤销"),
            movements::DrawnChangeStatus::Done);

  // The moved line now belongs to immunology and the cancelled one is no longer a standing issue.
  // Chemistry gets the same NotPending for both, and no stock row.
  for (const qint64 line : {moved, cancelled}) {
    EXPECT_EQ(department::confirm_requisition_line(db(), line, chemistry), ConfirmStatus::NotPending);
    EXPECT_EQ(department_stock_rows(line), 0);
  }
  EXPECT_EQ(received_flag(moved), 0);
}

TEST_F(RequisitionDataTest, AStockRowThatCannotBeWrittenLeavesTheLinePending) {
  // The department's stock keeps batch numbers of at most 30 characters.
  const qint64 b = batch(kGlucose, QString(31, QLatin1Char('9')), QDate(2018, 1, 1), 2);
  const qint64 line = issue(b, chemistry, "[出]20170311-001");
  // Failed, not NotPending: the line was there to take but could not be written. The flag must
  // fall back together with the missing stock row, or the line would count as received with
  // nothing in stock.
  EXPECT_EQ(department::confirm_requisition_line(db(), line, chemistry), ConfirmStatus::Failed);
  EXPECT_EQ(received_flag(line), 0);
  EXPECT_EQ(department_stock_rows(line), 0);
}

TEST(DepartmentPrice, RoundsToTwoDecimalsHalvesAwayFromZero) {
  // 0.125 has an exact binary form and is a true half: 12.5 hundredths become 13, where rounding
  // halves to even would give 12. 3.456 and 3.454 lie on either side of a half and give 3.46 and
  // 3.45.
  const std::pair<double, double> cases[] = {{3.456, 3.46}, {3.454, 3.45}, {0.125, 0.13}, {2, 2}, {0, 0}};
  for (const auto& [price, expected] : cases) EXPECT_NEAR(department::department_price(price), expected, 1e-9) << price;
}

}  // namespace
}  // namespace department_test
