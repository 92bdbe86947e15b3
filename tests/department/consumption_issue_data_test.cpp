// A department issuing from its own stock: numbered slips, the draw on a batch, the undo of a
// line, and what two workstations doing either at once leave behind.
#include <gtest/gtest.h>

#include "catalogue/lookup_data.h"
#include "department/consumption_issue_data.h"
#include "department/requisition_data.h"
#include "department_fixture.h"

namespace department_test {
namespace {

using department::IssueStatus;
using department::UndoStatus;

// The tests follow one path: received puts a batch into a department's stock, draw issues from it,
// and stock reads what is left. The key received returns ties these steps together.
class ConsumptionIssueDataTest : public DepartmentFixture {
 protected:
  // The base set-up has to come first, since seeding the person needs its database. draw names 李四
  // by text, and an issue by a deleted person is refused, so the person must exist before any
  // draw.
  void SetUp() override {
    DepartmentFixture::SetUp();
    li = StoreSeed(db()).lookup(2, "李四", 1);  // who draws below
  }
  qint64 li = 0;
  // A batch the store issued to the department and the department confirmed into its stock.
  qint64 received(double quantity, const QString& number = "B1", int department = 0) {
    // Goes through the real steps, a store batch, an issue and its confirmation, instead of
    // inserting a stock row. The returned issue line is the outbound_id that draws and stock
    // lookups expect.
    const qint64 b = batch(kGlucose, number, QDate(2018, 1, 1), 2.5, 100);
    // 0 stands for chemistry, the department draw issues from.
    const int to = department ? department : chemistry;
    const qint64 line = issue(b, to, "[出]20170311-001", quantity);
    // EXPECT is used because ASSERT returns without a value and cannot stand in a function that
    // returns one.
    EXPECT_EQ(department::confirm_requisition_line(db(), line, to), department::ConfirmStatus::Confirmed);
    return line;
  }
  // The connection is a parameter so that the race test can draw through a second one. Department,
  // price and person are fixed; only the batch, quantity, slip and day vary.
  department::IssueResult draw(platform::Database& on, qint64 outbound, double quantity,
                               const QString& slip = "[出]20170312-001", const QDate& day = QDate(2017, 3, 12)) {
    return department::post_department_issue(
        on, {.department_id = chemistry, .outbound_id = outbound, .quantity = quantity, .price = 2.5, .day = day,
             .slip = slip, .person = "李四"});
  }
  double stock(qint64 outbound) { return department::department_stock_of(db(), chemistry, outbound); }
};

TEST_F(ConsumptionIssueDataTest, SlipNumbersOfADay) {
  const QDate day(2017, 3, 12);
  EXPECT_EQ(department::suggested_department_slip(db(), chemistry, day), QString("[出]20170312-001"));
  const qint64 b = received(10);
  ASSERT_EQ(draw(db(), b, 1).status, IssueStatus::Issued);
  // The day's slip is proposed until a new number is asked for.
  EXPECT_EQ(department::suggested_department_slip(db(), chemistry, day), QString("[出]20170312-001"));
  EXPECT_EQ(department::count_department_slip_lines(db(), chemistry, "[出]20170312-001"), 1);
  // Slips are counted per department: the same number in immunology has no lines, and immunology's
  // proposal further down still starts at 001.
  EXPECT_EQ(department::count_department_slip_lines(db(), immunology, "[出]20170312-001"), 0);
  // Number 010 leaves a gap after 001. The proposal moves on to 010 and does not go back to fill
  // the gap.
  ASSERT_EQ(draw(db(), b, 1, "[出]20170312-010").status, IssueStatus::Issued);
  EXPECT_EQ(department::suggested_department_slip(db(), chemistry, day), QString("[出]20170312-010"));
  EXPECT_EQ(department::suggested_department_slip(db(), immunology, day), QString("[出]20170312-001"));
  EXPECT_EQ(department::suggested_department_slip(db(), chemistry, QDate(2017, 3, 13)), QString("[出]20170313-001"));

  // The part after the dash is read as a number, raised by one and padded to at least three
  // digits: "0010" becomes "011", "999" grows to "1000", and an empty part counts as 0.
  const std::pair<QString, QString> next[] = {{"[出]20170312-001", "[出]20170312-002"},
                                              {"[出]20170312-009", "[出]20170312-010"},
                                              {"[出]20170312-0010", "[出]20170312-011"},
                                              {"[出]20170312-999", "[出]20170312-1000"},
                                              {"[出]20170312-", "[出]20170312-001"}};
  for (const auto& [from, to] : next) EXPECT_EQ(department::next_department_slip(from), to) << from.toStdString();
}

TEST_F(ConsumptionIssueDataTest, SearchListsOnlyTheDepartmentsStock) {
  const qint64 mine = received(3);
  // The same reagent in another department's stock. Without the department filter each search
  // below would find two rows instead of one.
  received(4, "B2", immunology);
  const std::tuple<department::DepartmentSearch, QString> searches[] = {
      {department::DepartmentSearch::Name, "血糖"},
      {department::DepartmentSearch::PinyinCode, "xtsj"},
      {department::DepartmentSearch::Barcode, "9625168000035"}};
  for (const auto& [column, text] : searches) {
    const auto found = department::search_department_stock(db(), chemistry, column, text);
    ASSERT_EQ(found.size(), 1u) << text.toStdString();
    EXPECT_EQ(found[0].outbound_id, mine);
    EXPECT_EQ(found[0].name, "血糖试剂");
    EXPECT_DOUBLE_EQ(found[0].stock, 3);
    EXPECT_EQ(found[0].batch, "B1");
    EXPECT_EQ(found[0].expiry, "2018-01-01");
  }
  EXPECT_TRUE(department::search_department_stock(db(), chemistry, department::DepartmentSearch::Name, "乙肝").empty());
}

TEST_F(ConsumptionIssueDataTest, IssuingDrawsTheBatchAndRemovesItWhenUsedUp) {
  const qint64 b = received(3);
  // The draws run 3 - 2.5 = 0.5, then 0.6 is refused and reports the 0.5 still there, then 0.5
  // empties the batch.
  const auto part = draw(db(), b, 2.5);
  ASSERT_EQ(part.status, IssueStatus::Issued);
  EXPECT_NEAR(part.stock, 0.5, 1e-6);
  EXPECT_NEAR(stock(b), 0.5, 1e-6);

  const auto over = draw(db(), b, 0.6);
  EXPECT_EQ(over.status, IssueStatus::OverStock);
  EXPECT_NEAR(over.stock, 0.5, 1e-6);

  ASSERT_EQ(draw(db(), b, 0.5).status, IssueStatus::Issued);
  // A used-up batch loses its row instead of keeping one at zero, and a further draw on the
  // missing row is answered as OverStock.
  EXPECT_EQ(department_stock_rows(b), 0);
  EXPECT_EQ(draw(db(), b, 0.1).status, IssueStatus::OverStock);

  const auto lines = department::slip_lines(db(), chemistry, "[出]20170312-001");
  // Two lines for four attempts: the refused draws left none behind.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].batch, "B1");
  EXPECT_EQ(lines[0].outbound_id, b);
  EXPECT_EQ(lines[0].person, "李四");
  EXPECT_EQ(lines[0].day, QDate(2017, 3, 12));
  EXPECT_DOUBLE_EQ(lines[0].quantity, 2.5);
  EXPECT_DOUBLE_EQ(lines[1].quantity, 0.5);
  EXPECT_TRUE(department::slip_lines(db(), immunology, "[出]20170312-001").empty());
}

// A batch as long as the stock row allows is issued; a slip number too long for the line refuses
// the issue whole.
TEST_F(ConsumptionIssueDataTest, TheLineHoldsTheStockRowsBatchAndATooLongTextIsRefusedWhole) {
  const QString number(30, QLatin1Char('L'));
  const qint64 b = received(3, number);
  ASSERT_EQ(draw(db(), b, 1).status, IssueStatus::Issued);
  const auto lines = department::slip_lines(db(), chemistry, "[出]20170312-001");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].batch, number);

  // The slip is 21 characters long. The stock stays at 3 - 1 = 2, which shows that the refused
  // issue did not draw on the batch either.
  EXPECT_EQ(draw(db(), b, 1, QString(21, QLatin1Char('9'))).status, IssueStatus::TooLong);
  EXPECT_DOUBLE_EQ(stock(b), 2);
}

TEST_F(ConsumptionIssueDataTest, ASecondWorkstationCannotOverdrawABatchTheFirstIsDrawing) {
  const qint64 b = received(3);
  const platform::DatabaseLocation where = db().location();
  // The open transaction keeps the first draw uncommitted while the second workstation starts its
  // own. The first callback draws on the second connection, the other one commits this
  // transaction.
  platform::Transaction first(db(), platform::unchecked());
  ASSERT_TRUE(first.active());
  ASSERT_EQ(draw(db(), b, 2).status, IssueStatus::Issued);
  department::IssueResult second_result;
  race_for_the_write_lock(
      where, [&](platform::Database& second) { second_result = draw(second, b, 2); },
      [&] { EXPECT_TRUE(first.commit()); });

  // After the first commit 3 - 2 = 1 is left, so the second draw of 2 must fail and report 1. Had
  // it relied on the 3 from before the commit, the batch would end at -1.
  EXPECT_EQ(second_result.status, IssueStatus::OverStock);
  EXPECT_NEAR(second_result.stock, 1, 1e-6);
  EXPECT_NEAR(stock(b), 1, 1e-6);
  EXPECT_EQ(department::slip_lines(db(), chemistry, "[出]20170312-001").size(), 1u);
}

TEST_F(ConsumptionIssueDataTest, AnUndoRestoresTheStockOnce) {
  const qint64 b = received(3);
  const qint64 partial = draw(db(), b, 2.5).line_id;
  ASSERT_EQ(department::undo_department_issue(db(), chemistry, partial), UndoStatus::Undone);
  EXPECT_NEAR(stock(b), 3, 1e-6);
  // A repeated undo finds no line and must not add the quantity again, which would bring the stock
  // to 5.5.
  EXPECT_EQ(department::undo_department_issue(db(), chemistry, partial), UndoStatus::AlreadyGone);
  EXPECT_NEAR(stock(b), 3, 1e-6);

  // A used-up batch comes back with the line's own values.
  const qint64 whole = draw(db(), b, 3).line_id;
  ASSERT_EQ(department_stock_rows(b), 0);
  auto other = open_second_connection();
  // Another department cannot undo the line: it gets the same answer as for a missing one, and the
  // stock row stays absent until chemistry's own undo, here from a second connection.
  EXPECT_EQ(department::undo_department_issue(db(), immunology, whole), UndoStatus::AlreadyGone);
  ASSERT_EQ(department::undo_department_issue(*other, chemistry, whole), UndoStatus::Undone);
  EXPECT_EQ(department::undo_department_issue(db(), chemistry, whole), UndoStatus::AlreadyGone);
  EXPECT_EQ(department_stock_rows(b), 1);
  // The draw had removed the stock row, so price, batch and expiry have to be restored along with
  // the quantity.
  const auto found = department::search_department_stock(db(), chemistry, department::DepartmentSearch::Name, "血糖");
  ASSERT_EQ(found.size(), 1u);
  EXPECT_DOUBLE_EQ(found[0].stock, 3);
  EXPECT_DOUBLE_EQ(found[0].price, 2.5);
  EXPECT_EQ(found[0].batch, "B1");
  EXPECT_EQ(found[0].expiry, "2018-01-01");
  EXPECT_TRUE(department::slip_lines(db(), chemistry, "[出]20170312-001").empty());
}

TEST_F(ConsumptionIssueDataTest, TwoUndosOfAUsedUpBatchAtOnceRestoreBothLinesIntoOneRow) {
  const qint64 b = received(3);
  // Draws of 1 and 2 use up the 3 received, so both undos start without a stock row and either
  // could be the one to create it.
  const qint64 one = draw(db(), b, 1).line_id;
  const qint64 two = draw(db(), b, 2).line_id;
  ASSERT_EQ(department_stock_rows(b), 0);
  const platform::DatabaseLocation where = db().location();
  platform::Transaction first(db(), platform::unchecked());
  ASSERT_TRUE(first.active());
  ASSERT_EQ(department::undo_department_issue(db(), chemistry, one), UndoStatus::Undone);
  // Starting from Failed makes the expectations below fail if the callback never ran.
  UndoStatus second_status = UndoStatus::Failed, repeated_status = UndoStatus::Failed;
  race_for_the_write_lock(
      where,
      [&](platform::Database& second) {
        // The first undo has created the row with 1; this one must add its 2 to that row, giving
        // 3, instead of inserting a second one.
        second_status = department::undo_department_issue(second, chemistry, two);
        // The line undone by the first workstation is tried again here and must be found gone, so
        // its 1 is not added twice.
        repeated_status = department::undo_department_issue(second, chemistry, one);
      },
      [&] { EXPECT_TRUE(first.commit()); });

  EXPECT_EQ(second_status, UndoStatus::Undone);
  EXPECT_EQ(repeated_status, UndoStatus::AlreadyGone);
  EXPECT_EQ(department_stock_rows(b), 1);
  EXPECT_NEAR(stock(b), 3, 1e-6);
}

TEST_F(ConsumptionIssueDataTest, TheTreeWalksTheDepartmentsIssuesByYearMonthSlipAndOperator) {
  const qint64 b = received(10);
  // Slip 002 is drawn before 001 so that the expected list below proves sorting by number, not by
  // order of entry.
  draw(db(), b, 1, "[出]20170312-002", QDate(2017, 3, 12));
  draw(db(), b, 1, "[出]20170312-001", QDate(2017, 3, 12));
  draw(db(), b, 1, "[出]20170501-001", QDate(2017, 5, 1));
  draw(db(), b, 1, "[出]20180102-001", QDate(2018, 1, 2));
  EXPECT_EQ(department::issue_years(db(), chemistry), (std::vector<int>{2017, 2018}));
  EXPECT_TRUE(department::issue_years(db(), immunology).empty());
  EXPECT_EQ(department::issue_months(db(), chemistry, 2017), (std::vector<int>{3, 5}));
  EXPECT_EQ(department::issue_month_slips(db(), chemistry, 2017, 3),
            (std::vector<QString>{"[出]20170312-001", "[出]20170312-002"}));
  EXPECT_EQ(department::issue_month_persons(db(), chemistry, 2017, 3), std::vector<QString>{"李四"});
  // Month 0 stands for the whole year: two lines in March and one in May of 2017, without the one
  // from 2018.
  EXPECT_EQ(department::period_lines(db(), chemistry, 2017, 0).size(), 3u);
  EXPECT_EQ(department::period_lines(db(), chemistry, 2017, 3, "李四").size(), 2u);
  EXPECT_TRUE(department::period_lines(db(), chemistry, 2017, 3, "张三").empty());
}

}  // namespace
// The person chosen was deleted in 基础字段设置 at another workstation: the draw is refused by name
// and writes nothing; a person deleted after the draw is refused as in use.
TEST_F(ConsumptionIssueDataTest, ADrawByAPersonDeletedMeanwhileIsRefusedByName) {
  const qint64 line = received(5);
  const qint64 wang = StoreSeed(db()).lookup(2, "王五", 2);
  StoreSeed(db()).lookup(2, "赵六", 3);  // 李四 is then not the last person, whose deletion is refused as such
  const auto other = open_second_connection();
  // The deletion runs on a second connection, as another workstation would do it, while nothing
  // has been issued in 王五's name yet.
  ASSERT_EQ(catalogue::remove_lookup_value(*other, 2, "人员", int(wang)), catalogue::LookupStatus::Done);
  const int lines = db().scalar("SELECT COUNT(*) FROM 部门试剂变动").toInt();
  // Written out because draw always issues as 李四, while this attempt must name the deleted person.
  const department::IssueResult refused = department::post_department_issue(db(), {.department_id = chemistry,
                                                                                   .outbound_id = line,
                                                                                   .quantity = 1,
                                                                                   .price = 2.5,
                                                                                   .day = QDate(2017, 3, 12),
                                                                                   .slip = "[出]20170312-001",
                                                                                   .person = "王五"});
  EXPECT_EQ(refused.status, department::IssueStatus::Deleted);
  EXPECT_EQ(refused.refusal, "人员〖王五〗已被删除，不能出库！");
  // Neither the stock nor the number of lines may have changed, so the refusal has to come before
  // anything is kept.
  EXPECT_DOUBLE_EQ(stock(line), 5);
  EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM 部门试剂变动").toInt(), lines);

  // This draw puts 李四 on an issue line, which is why deleting that person is then refused as in
  // use.
  ASSERT_EQ(draw(db(), line, 1).status, department::IssueStatus::Issued);
  EXPECT_EQ(catalogue::remove_lookup_value(*other, 2, "人员", int(li)), catalogue::LookupStatus::InUse);
}

}  // namespace department_test
