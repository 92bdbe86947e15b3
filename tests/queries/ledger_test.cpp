/*
 * Checks the ledger queries in three layers: the arithmetic and formatting rules on hand-made
 * values, the statements that read a seeded database, and the two ledger panes driven through a
 * fake frame. Most database and pane tests share one small stock history, so a number such as the
 * closing balance of 8 worth 18.50 comes back in the movement list, the general ledger and the
 * grids. Amounts travel as exact millionths of a yuan and are rounded to two decimals only when a
 * cell is written, which many of the expected texts pin down. Changing a seeded quantity, price or
 * date therefore shifts expectations in several tests at once.
 */
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <memory>

#include "core/program_values.h"
#include "core/session.h"
#include "movements/drawn_movement_data.h"
#include "platform/combo.h"
#include "platform/date_box.h"
#include "platform/grid.h"
#include "platform/ini_file.h"
#include "platform/texts.h"
#include "platform/tree.h"
#include "queries/general_ledger_pane.h"
#include "queries/ledger_data.h"
#include "queries/ledger_rules.h"
#include "queries/query_page.h"
#include "queries/reagent_ledger_pane.h"
#include "schema/schema.h"
#include "support/fake_frame.h"
#include "support/fixture.h"
#include "support/store_seed.h"

using namespace queries;
using namespace testing_support;

namespace {

// 乙肝表面抗原 over three years (today is 2017-03-11):
//   2015-06-01 receipt 10 x 2 (batch A), and the same day an issue of 4 to 检验科
//   2016-02-10 loss 1 of A
//   2016-12-20 receipt 5 x 3 (batch B)
//   2017-01-05 issue 3 of B, no department
//   2017-02-14 receipt 2 x 2.5 (batch C)
//   2017-03-11 issue 1 of C, department ''
// Stock left: 5 + 2 + 1 = 8, worth 18.5. 血糖试剂: one receipt of 4 x 1.5 on 2017-03-11 at 15:30.
struct LedgerStore {
  // Movement ids of the three receipts. A receipt's movement id also names its batch, so these are
  // what the later issues and losses pass as .batch.
  qint64 a = 0, b = 0, c = 0;
};

// Posts the history described above. The order of calls matters: seed_store comes first because
// the reagents and suppliers must exist, each receipt precedes the issues that need its id, and R1
// is entered before I1 so that entry order can settle their shared date.
LedgerStore seed_ledger_store(platform::Database& db) {
  seed_store(db);
  StoreSeed seed(db);
  seed.lookup(3, QStringLiteral("免疫"), 1);
  seed.lookup(3, QStringLiteral("生化"), 2);
  LedgerStore s;
  s.a = seed.receive({.reagent = kHepatitisB, .supplier = kSupplierJia, .slip = QStringLiteral("R1"),
                      .date = QDate(2015, 6, 1), .quantity = 10, .price = 2})
            .movement;
  seed.issue({.batch = s.a, .quantity = 4, .slip = QStringLiteral("I1"), .date = QDate(2015, 6, 1),
              .department = QStringLiteral("检验科")});
  seed.loss({.batch = s.a, .quantity = 1, .slip = QStringLiteral("L1"), .date = QDate(2016, 2, 10)});
  s.b = seed.receive({.reagent = kHepatitisB, .supplier = kSupplierYi, .slip = QStringLiteral("R2"),
                      .date = QDate(2016, 12, 20), .quantity = 5, .price = 3})
            .movement;
  seed.issue({.batch = s.b, .quantity = 3, .slip = QStringLiteral("I2"), .date = QDate(2017, 1, 5)});
  s.c = seed.receive({.reagent = kHepatitisB, .supplier = kSupplierJia, .slip = QStringLiteral("R3"),
                      .date = QDate(2017, 2, 14), .quantity = 2, .price = 2.5})
            .movement;
  const qint64 last = seed.issue({.batch = s.c, .quantity = 1, .slip = QStringLiteral("I3"), .date = QDate(2017, 3, 11)});
  // I3 gets a stored empty department, whereas I2 was posted without one. The consumption tests
  // rely on having both forms, because they must fall into a single department row.
  exec_ok(db, QStringLiteral("UPDATE 试剂变动 SET 认领部门 = '' WHERE 变动ID = ?"), {last});
  const qint64 glucose = seed.receive({.reagent = kGlucose, .supplier = kSupplierYi, .slip = QStringLiteral("R4"),
                                       .quantity = 4, .price = 1.5})
                             .movement;
  // Gives the receipt a time of day on the last day of the tested period. A period end compared as
  // midnight would lose this movement.
  exec_ok(db, QStringLiteral("UPDATE 试剂变动 SET 登记日期 = ? WHERE 变动ID = ?"),
          {platform::sql_date_time(QDateTime(QDate(2017, 3, 11), QTime(15, 30))), glucose});
  return s;
}

QStringList column_of(const platform::TextTable& t, int c) {
  QStringList out;
  for (int i = 0; i < t.size(); ++i) out << t.text(i, c);
  return out;
}

// ---------------------------------------------------------------- rules without the database

TEST(LedgerRules, PeriodStartsOnTheFirstDayOfYearQuarterOrMonth) {
  // Item 1 is the year, 2 the quarter and 3 the month. 31 March and 1 April sit on either side of
  // a quarter boundary, and 5 December must go back two months to 1 October.
  const struct {
    int item;
    QDate today;
    QDate start;
    const char* text;
  } cases[] = {
      {1, {2017, 12, 31}, {2017, 1, 1}, "2017年1月1日"},  {2, {2017, 3, 31}, {2017, 1, 1}, "2017年1月1日"},
      {2, {2017, 4, 1}, {2017, 4, 1}, "2017年4月1日"},    {2, {2017, 12, 5}, {2017, 10, 1}, "2017年10月1日"},
      {3, {2017, 3, 11}, {2017, 3, 1}, "2017年3月1日"},
  };
  for (const auto& c : cases) {
    const LedgerPeriod p = ledger_period(c.item, c.today);
    EXPECT_EQ(p.start, c.start) << c.item << " " << c.today.toString().toStdString();
    EXPECT_EQ(p.text, QString::fromUtf8(c.text));
  }
}

TEST(LedgerRules, AveragePriceIsZeroForAZeroSideElseTwoDecimals) {
  // A quantity as small as 1e-8 counts as zero, so rounding residue never yields a huge price.
  // Otherwise the quotient is rounded half up: 18.5 / 8 = 2.3125 gives 2.31 and 11.5 / 4 = 2.875
  // gives 2.88. Two negative sides give a positive price.
  const struct {
    double quantity, amount;
    const char* text;
  } cases[] = {{0, 5, "0.00"},    {3, 0, "0.00"}, {1e-8, 5, "0.00"}, {8, 18.5, "2.31"},
               {4, 11.5, "2.88"}, {2, 5, "2.50"}, {-2, -5, "2.50"},  {1234567, 2469134, "2.00"}};
  for (const auto& c : cases)
    EXPECT_EQ(average_price_text(c.quantity, platform::to_millionths(c.amount)), c.text) << c.quantity;
  // Large quantities are written out, never in exponent form.
  KindSums sums;
  sums.quantity[0] = 1234567;
  // Cell 6 holds the received quantity, the first of the three kinds in KindSums.
  EXPECT_EQ(ledger_sums_cells(QString(), sums, 1234567, 0)[6], "1234567");
}

TEST(LedgerRules, SummaryTotalsAreExactSumsRoundedOnceAndBlocksCarryTheMonthTotal) {
  // Half cents: each cell and each total rounds its exact sum once (amounts in millionths).
  const std::vector<ConsumptionCell> cells = {
      {1, "", 5000, 5000}, {1, "检验科", 10000000, 0}, {2, "检验科", 0, 2500000}};
  // 门诊 has no cell at all, yet it must still get a row of zeros: the rows come from this list, not
  // from the cells.
  const std::vector<QString> departments = {"", "检验科", "门诊"};

  SummaryTable t = consumption_summary(SummaryArrangement::ByMonth, 2017, cells, departments);
  ASSERT_EQ(t.rows.size(), 13u);
  // January issued 0.005 + 10 = 10.005, shown as 10.01, and lost 0.005, shown as 0.01. Their exact
  // sum is 10.01, not the 10.02 that adding the two shown cells would give.
  EXPECT_EQ(t.rows[0], (QStringList{"1", "2017年1月", "10.01", "0.01", "10.01"}));
  EXPECT_EQ(t.rows[11], (QStringList{"12", "2017年12月", "0.00", "0.00", "0.00"}));
  // Lost is 0.005 + 2.5 = 2.505, shown as 2.51. The grand total is 10.005 + 2.505 = 12.51, again
  // one cent less than the sum of the rounded cells.
  EXPECT_EQ(t.rows[12], (QStringList{"", "金额合计:", "10.01", "2.51", "12.51"}));

  t = consumption_summary(SummaryArrangement::ByDepartment, 2017, cells, departments);
  ASSERT_EQ(t.rows.size(), 4u);
  EXPECT_EQ(t.rows[0], (QStringList{"1", "", "0.01", "0.01", "0.01"}));
  EXPECT_EQ(t.rows[2], (QStringList{"3", "门诊", "0.00", "0.00", "0.00"}));
  EXPECT_EQ(t.rows[3], (QStringList{"", "部门合计:", "10.01", "2.51", "12.51"}));

  t = consumption_summary(SummaryArrangement::ByMonthAndDepartment, 2017, cells, departments);
  // Twelve months of three departments each, plus the totals row. block_rows tells the grid how
  // many rows belong to one month.
  ASSERT_EQ(t.rows.size(), 37u);
  EXPECT_EQ(t.block_rows, 3);
  // The sixth cell is the month's total over its departments. It stands only in the first row of a
  // block, which is why the next row leaves it empty.
  EXPECT_EQ(t.rows[0], (QStringList{"2017年1月", "", "0.01", "0.01", "0.01", "10.01"}));
  EXPECT_EQ(t.rows[1], (QStringList{"2017年1月", "检验科", "10.00", "0.00", "10.00", ""}));
  // Row 3 opens the February block. Its own department has nothing, but the month total of 2.50
  // from 检验科 still appears here.
  EXPECT_EQ(t.rows[3], (QStringList{"2017年2月", "", "0.00", "0.00", "0.00", "2.50"}));
  EXPECT_EQ(t.rows[36], (QStringList{"", "金额合计:", "10.01", "2.51", "12.51", ""}));

  // Two half cents show 0.01 each and add up to one cent, by month as by department.
  const std::vector<ConsumptionCell> halves = {{1, "", 5000, 0}, {2, "门诊", 5000, 0}};
  for (SummaryArrangement a : {SummaryArrangement::ByMonth, SummaryArrangement::ByDepartment}) {
    t = consumption_summary(a, 2017, halves, departments);
    EXPECT_EQ(t.rows.back().mid(2), (QStringList{"0.01", "0.00", "0.01"})) << int(a);
  }
  EXPECT_EQ(consumption_summary(SummaryArrangement::ByMonth, 2017, halves, departments).rows[1][2], "0.01");

  // Without departments only the totals row is left.
  t = consumption_summary(SummaryArrangement::ByMonthAndDepartment, 2017, {}, {});
  // Month blocks are built from departments, so an empty list leaves no month rows, and the totals
  // row must still be written with zeros.
  ASSERT_EQ(t.rows.size(), 1u);
  EXPECT_EQ(t.rows[0][2], "0.00");
}

TEST(LedgerRules, SummaryTotalsPastWhatTheMillionthsHoldSayNotCounted) {
  // Two months of 5 x 10^12 yuan each count, their sum does not; nor does the issue plus the
  // loss of a month that reaches past it.
  const qint64 big = 5000000000000000000;
  // A qint64 holds about 9.22 x 10^18, so one amount of 5 x 10^18 millionths fits and two added
  // together do not.
  const std::vector<ConsumptionCell> cells = {{1, "检验科", big, 0}, {2, "检验科", big, big}, {3, "门诊", 1000000, 0}};
  const std::vector<QString> departments = {"检验科", "门诊"};
  const SummaryTable by_month = consumption_summary(SummaryArrangement::ByMonth, 2017, cells, departments);
  EXPECT_EQ(by_month.rows[0].mid(2), (QStringList{"5000000000000.00", "0.00", "5000000000000.00"}));
  // Both cells of February are valid on their own; only their sum overflows, so only the last cell
  // says 未统计.
  EXPECT_EQ(by_month.rows[1].mid(2), (QStringList{"5000000000000.00", "5000000000000.00", "未统计"}));
  EXPECT_EQ(by_month.rows[2].mid(2), (QStringList{"1.00", "0.00", "1.00"}));
  // The lost column has a single large amount and stays countable. An overflow in one column must
  // not spoil its neighbour.
  EXPECT_EQ(by_month.rows.back().mid(2), (QStringList{"未统计", "5000000000000.00", "未统计"}));
  const SummaryTable by_department = consumption_summary(SummaryArrangement::ByDepartment, 2017, cells, departments);
  // The same department carries both months, so here the overflow already happens in the issued
  // cell, and 门诊 in the next row is untouched by it.
  EXPECT_EQ(by_department.rows[0].mid(2), (QStringList{"未统计", "5000000000000.00", "未统计"}));
  EXPECT_EQ(by_department.rows[1].mid(2), (QStringList{"1.00", "0.00", "1.00"}));
}

// ---------------------------------------------------------------- statements

class LedgerDataTest : public AppFixture {
 protected:
  // The base set-up has to run first, because db() is used straight away for seeding.
  void SetUp() override {
    AppFixture::SetUp();
    s = seed_ledger_store(db());
  }
  LedgerStore s;
};

TEST_F(LedgerDataTest, MovementsInDateThenEntryOrderWithNamesAndOpeningSums) {
  bool ok = false;
  // No start date means the whole history. R1 and I1 share 2015-06-01, so their order shows that
  // entry order breaks ties on the date.
  const platform::TextTable all = ledger_movement_texts(db(), kHepatitisB, std::nullopt, &ok);
  ASSERT_TRUE(ok);
  EXPECT_EQ(column_of(all, kLedgerSlip), (QStringList{"R1", "I1", "L1", "R2", "I2", "R3", "I3"}));
  EXPECT_EQ(all.text(0, kLedgerSupplier), "甲公司");
  // The supplier belongs to the receipt that brought the batch in: R2 came from the second
  // supplier.
  EXPECT_EQ(all.text(3, kLedgerSupplier), "乙公司");
  EXPECT_EQ(all.text(0, kLedgerName), "乙肝表面抗原");
  EXPECT_FALSE(all.text(0, kLedgerPerson).isEmpty());

  const platform::TextTable year = ledger_movement_texts(db(), kHepatitisB, QDate(2017, 1, 1));
  EXPECT_EQ(column_of(year, kLedgerSlip), (QStringList{"I2", "R3", "I3"}));
  // Id 0 stands for no reagent chosen, and the result is an empty table.
  EXPECT_EQ(ledger_movement_texts(db(), 0, std::nullopt).size(), 0);

  const KindSums opening = ledger_opening_sums(db(), kHepatitisB, QDate(2017, 1, 1), &ok);
  ASSERT_TRUE(ok);
  // Sums of what lies before 2017: received 10 + 5 = 15 for 20 + 15 = 35 yuan, issued 4, lost 1
  // for 2 yuan. Index 0 is receipts, 1 issues and 2 losses, and amounts are in millionths.
  EXPECT_DOUBLE_EQ(opening.quantity[0], 15);
  EXPECT_EQ(opening.amount[0], 35000000);
  EXPECT_DOUBLE_EQ(opening.quantity[1], 4);
  EXPECT_EQ(opening.amount[2], 2000000);

  // The running balance starts from the opening sums, 15 - 4 - 1 = 10 worth 35 - 8 - 2 = 25. The
  // year then goes 7 for 16 after I2, 9 for 21 after R3 and 8 for 18.5 after I3, so year and
  // opening must be cut at the same date.
  const LedgerBalances b = ledger_balances(year, opening);
  EXPECT_DOUBLE_EQ(b.opening_quantity, 10);
  EXPECT_EQ(b.quantity, (std::vector<double>{7, 9, 8}));
  EXPECT_EQ(b.amount, (std::vector<platform::MillionthsTotal>{16000000, 21000000, 18500000}));
  EXPECT_DOUBLE_EQ(b.period.quantity[0], 2);  // the year's own receipts
}

TEST_F(LedgerDataTest, ListsOfTheReagentLedger) {
  exec_ok(db(), QStringLiteral("UPDATE 试剂信息表 SET 停用 = '' WHERE 试剂ID = ?"), {kGlucose});
  std::vector<LedgerReagent> all = ledger_reagents(db(), std::nullopt);
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(ledger_tree_text(all[0]), "乙肝表面抗原");
  EXPECT_EQ(ledger_tree_text(all[1]), "血糖试剂(已停用)");
  EXPECT_EQ(ledger_reagents(db(), QStringLiteral("生化")).size(), 1u);
  EXPECT_TRUE(ledger_reagents(db(), QStringLiteral("无此组")).empty());
  EXPECT_EQ(ledger_groups(db()), (std::vector<QString>{"免疫", "生化"}));
  // Newest year first, taken from years that have movements.
  EXPECT_EQ(ledger_years(db()), (std::vector<int>{2017, 2016, 2015}));

  const std::optional<LedgerReagentInfo> info = ledger_reagent_info(db(), kGlucose);
  ASSERT_TRUE(info);
  EXPECT_EQ(info->maker, "科华生物");
  EXPECT_EQ(ledger_state_text(info->in_use), "使用中");
  EXPECT_EQ(ledger_state_text("0"), "已停用");
  // Id 0 gives an empty optional, so callers must test the result before reading it.
  EXPECT_FALSE(ledger_reagent_info(db(), 0));
}

TEST_F(LedgerDataTest, GeneralLedgerSumsThePeriodWithWholeDaysAndTheStockNow) {
  bool ok = false;
  std::vector<GeneralLedgerRow> rows =
      general_ledger_rows(db(), QDate(2017, 3, 1), QDate(2017, 3, 11), std::nullopt, &ok);
  ASSERT_TRUE(ok);
  ASSERT_EQ(rows.size(), 2u);
  // Pinyin order: 血糖试剂 (XTSJ) before 乙肝表面抗原 (YGBMKY). The glucose receipt at 15:30 on
  // the last day is inside the period.
  EXPECT_EQ(rows[0].name, "血糖试剂");
  EXPECT_DOUBLE_EQ(rows[0].moved.quantity[0], 4);
  // Cells 5 to 7 are the quantities received, issued and lost in the period and cell 8 is the
  // stock; cells 10 to 13 are the matching amounts. Only I3 falls in these days, so 1 was issued
  // for 2.50, while the stock covers the whole history.
  EXPECT_EQ(general_ledger_cells(rows[1], 1), (QStringList{"1", "乙肝表面抗原", "48人份", "科华生物", "免疫", "0", "1",
                                                           "0", "8", "盒", "0.00", "2.50", "0.00", "18.50"}));

  rows = general_ledger_rows(db(), QDate(2016, 1, 1), QDate(2016, 12, 31), QStringLiteral("免疫"));
  ASSERT_EQ(rows.size(), 1u);
  // In 2016 there are R2, 5 x 3 = 15.00, and L1, 1 x 2 = 2.00. The stock cells are not compared
  // here.
  EXPECT_EQ(general_ledger_cells(rows[0], 1).mid(5, 3), (QStringList{"5", "0", "1"}));
  EXPECT_EQ(general_ledger_cells(rows[0], 1).mid(10, 3), (QStringList{"15.00", "0.00", "2.00"}));
  // The glucose reagent is in this group and has stock, but it did not move in 2016: a reagent
  // without movements in the period gets no row.
  EXPECT_TRUE(general_ledger_rows(db(), QDate(2016, 1, 1), QDate(2016, 12, 31), QStringLiteral("生化")).empty());
  // A period that ends before it starts yields no rows.
  EXPECT_TRUE(general_ledger_rows(db(), QDate(2017, 3, 12), QDate(2017, 3, 1), std::nullopt).empty());
}

// An older program could delete a reagent and leave its movements and batches: the general
// ledger lists them last, under the reagent's number, and only outside a group.
TEST_F(LedgerDataTest, GeneralLedgerListsAReagentNotStoredLast) {
  StoreSeed seed(db());
  const qint64 gone = seed.reagent({.name = QStringLiteral("旧试剂"), .group = QStringLiteral("免疫")});
  seed.receive({.reagent = gone, .supplier = kSupplierJia, .date = QDate(2017, 3, 2), .quantity = 3, .price = 2});
  // Deletes only the reagent's own row, so its receipt and batch stay behind as orphans.
  exec_ok(db(), QStringLiteral("DELETE FROM 试剂信息表 WHERE 试剂ID = ?"), {gone});
  const std::vector<GeneralLedgerRow> rows =
      general_ledger_rows(db(), QDate(2017, 3, 1), QDate(2017, 3, 11), std::nullopt);
  ASSERT_EQ(rows.size(), 3u);
  // Name, maker, group and unit came from the deleted row, so the name is made from the id and the
  // others are blank. Quantities and amounts still count: 3 x 2 = 6.00 received and in stock.
  EXPECT_EQ(general_ledger_cells(rows[2], 3), (QStringList{"3", QStringLiteral("试剂%1(已删除)").arg(gone), "", "", "",
                                                           "3", "0", "0", "3", "", "6.00", "0.00", "0.00", "6.00"}));
  // The group was stored with the deleted reagent, so the orphan can no longer match 免疫 even
  // though it was created in that group.
  EXPECT_EQ(general_ledger_rows(db(), QDate(2017, 3, 1), QDate(2017, 3, 11), QStringLiteral("免疫")).size(), 1u);
}

TEST_F(LedgerDataTest, ConsumptionByMonthAndDepartmentKeepsEmptyDepartmentsAndOtherYears) {
  bool ok = false;
  // The list takes no year. A department that drew stock in any year gets a row in every year's
  // summary, with zeros where it had nothing.
  const std::vector<QString> departments = consumption_departments(db(), &ok);
  ASSERT_TRUE(ok);
  // The missing and the empty department are one; 检验科 drew stock in 2015 only.
  EXPECT_EQ(departments, (std::vector<QString>{"", "检验科"}));
  const std::vector<ConsumptionCell> cells = consumption_cells(db(), 2017, &ok);
  ASSERT_TRUE(ok);
  const SummaryTable by_department = consumption_summary(SummaryArrangement::ByDepartment, 2017, cells, departments);
  // I2 is 3 x 3 = 9.00 and I3 is 1 x 2.5 = 2.50. One has no department and the other an empty one,
  // and together they make 11.50.
  EXPECT_EQ(by_department.rows[0], (QStringList{"1", "", "11.50", "0.00", "11.50"}));
  EXPECT_EQ(by_department.rows[1], (QStringList{"2", "检验科", "0.00", "0.00", "0.00"}));
  const SummaryTable by_month = consumption_summary(SummaryArrangement::ByMonth, 2017, cells, departments);
  EXPECT_EQ(by_month.rows[0][2], "9.00");
  EXPECT_EQ(by_month.rows[2][2], "2.50");
  // Both arrangements add up the same cells, so their totals must agree whatever the rows look
  // like.
  EXPECT_EQ(by_month.rows.back().mid(2), by_department.rows.back().mid(2));
  const SummaryTable year2016 =
      consumption_summary(SummaryArrangement::ByMonth, 2016, consumption_cells(db(), 2016), departments);
  EXPECT_EQ(year2016.rows[1], (QStringList{"2", "2016年2月", "0.00", "2.00", "2.00"}));
}

// The summary reads kept totals: after a department is changed, a movement cancelled, and after the
// upgrade that first fills them from the movements, every cell and the departments are the sums
// over the movements themselves.
TEST_F(AppFixture, YearlySummaryFollowsDepartmentEditsCancelsAndTheUpgrade) {
  // Starts from the bare store instead of the shared history, so that every movement whose
  // department or existence changes below is visible here.
  seed_store(db());
  StoreSeed seed(db());
  const qint64 batch = seed.receive({.reagent = kHepatitisB,
                                     .supplier = kSupplierJia,
                                     .date = QDate(2016, 12, 1),
                                     .quantity = 20,
                                     .price = 1.25})
                           .movement;
  const qint64 moved = seed.issue({.batch = batch, .quantity = 2, .date = QDate(2017, 1, 9), .department = "门诊"});
  const qint64 cancelled = seed.issue({.batch = batch, .quantity = 3, .date = QDate(2017, 2, 1), .department = "急诊"});
  seed.issue({.batch = batch, .quantity = 4, .date = QDate(2017, 2, 1), .department = "检验科"});
  seed.loss({.batch = batch, .quantity = 1, .date = QDate(2017, 2, 3)});
  // Lies outside 2017, so it must not enter that year's cells. It also keeps 门诊 in the department
  // list after the 2017 issue has moved elsewhere.
  seed.issue({.batch = batch, .quantity = 1, .date = QDate(2016, 12, 30), .department = "门诊"});
  // Writes both the kept totals and sums computed directly from the movements as text lines in one
  // format and compares them. Since the lines must match one for one, a kept total that has fallen
  // to zero must not come back as a cell: after the edit, January has no movement left for 门诊.
  const auto expect_sums = [&](const char* when) {
    QStringList kept, direct;
    for (const ConsumptionCell& c : consumption_cells(db(), 2017))
      kept << QStringLiteral("%1 %2 %3 %4")
                  .arg(c.month)
                  .arg(c.department)
                  .arg(c.issued.millionths())
                  .arg(c.lost.millionths());
    // The date range is half open, so movements at any time on 31 December count. Missing and
    // empty departments are folded together, as the summary must do.
    db().for_each_row(
        QStringLiteral("SELECT month(登记日期), COALESCE(认领部门, ''), "
                       "SUM(CASE WHEN 变动标志 = '2' THEN 数量 * 单价 ELSE 0 END), "
                       "SUM(CASE WHEN 变动标志 = '3' THEN 数量 * 单价 ELSE 0 END) FROM 试剂变动 "
                       "WHERE 变动标志 IN ('2', '3') AND 登记日期 >= '2017-01-01' AND 登记日期 < '2018-01-01' "
                       "GROUP BY month(登记日期), COALESCE(认领部门, '')"),
        {}, [&](const platform::Row& r) {
          // The query yields yuan as a double; scaling by a million and rounding gives the same
          // unit as millionths().
          direct << QStringLiteral("%1 %2 %3 %4").arg(r.integer(0))
                        .arg(r.text(1))
                        .arg(qRound64(r.number(2) * 1e6))
                        .arg(qRound64(r.number(3) * 1e6));
        });
    // Neither side promises an order for the cells, so both are sorted. The department lists below
    // are compared unsorted, because their order is part of the expectation.
    kept.sort();
    direct.sort();
    EXPECT_EQ(kept, direct) << when;
    QStringList departments;
    db().for_each_row(
        QStringLiteral("SELECT DISTINCT COALESCE(认领部门, '') FROM 试剂变动 WHERE 变动标志 IN ('2', '3') "
                       "ORDER BY COALESCE(认领部门, '')"),
        {}, [&](const platform::Row& r) { departments << r.text(0); });
    const std::vector<QString> listed = consumption_departments(db());
    EXPECT_EQ(QStringList(listed.begin(), listed.end()), departments) << when;
  };
  expect_sums("after the postings");

  movements::DrawnEdit edit;
  edit.movement_id = moved;
  edit.department = "急诊";
  edit.person = "李四";
  StoreSeed(db()).lookup(1, "急诊", 9);
  StoreSeed(db()).lookup(2, "李四", 9);
  // Moves 2 x 1.25 = 2.50 from 门诊 to 急诊 within January. The kept totals must fall on one side and
  // rise on the other.
  ASSERT_EQ(movements::update_drawn_movement(db(), edit, "出库修改", "修改"), movements::DrawnChangeStatus::Done);
  ASSERT_EQ(movements::cancel_drawn_movement(db(), cancelled, movements::MovementKind::Issuing, "撤销", "撤销"),
            movements::DrawnChangeStatus::Done);
  expect_sums("after the edit and the cancel");
  // 急诊 survives the cancel because the edited issue now belongs to it, and 门诊 survives through the
  // issue of December 2016. The empty entry comes from the loss.
  EXPECT_EQ(consumption_departments(db()), (std::vector<QString>{"", "急诊", "检验科", "门诊"}));

  exec_ok(db(), "DROP TABLE 变动部门月计");
  exec_ok(db(), db().is_postgresql() ? "UPDATE 数据库版本 SET 版本 = 30" : "PRAGMA user_version = 30");
  ASSERT_TRUE(schema::upgrade_database(db()));
  expect_sums("after the upgrade");
}

// Half cents whose doubles lie below or above them, read through the ledgers' own statements:
// every one goes up, on either engine.
TEST_F(AppFixture, HalfCentAmountsAndAveragesRoundUpInEveryLedger) {
  seed_store(db());
  StoreSeed seed(db());
  const QDate march(2017, 3, 1);
  // Returns the movement id of the receipt, so that a call can be nested directly in issue or in a
  // loss.
  auto receive = [&](qint64 reagent, const QDate& date, double quantity, double price) {
    return seed
        .receive({.reagent = reagent, .supplier = kSupplierJia, .date = date, .quantity = quantity, .price = price})
        .movement;
  };
  // Always issues exactly one unit, so the amount issued equals the price of the batch.
  auto issue = [&](qint64 batch, const QDate& date, const char* department) {
    seed.issue({.batch = batch, .quantity = 1, .date = date, .department = QString::fromUtf8(department)});
  };
  // A reagent ledger whose average stays 12.345 over two rows.
  issue(receive(kHepatitisC, march, 2, 12.345), march.addDays(1), "门诊");
  // The general ledger: 100.475 issued and left in stock; 10.5 + 3 x 3.715 = 21.645 lost.
  issue(receive(kGlucose, march, 2, 100.475), march, "门诊");
  seed.loss({.batch = receive(kHiv, march, 1, 10.5), .quantity = 1, .date = march});
  seed.loss({.batch = receive(kHiv, march, 3, 3.715), .quantity = 3, .date = march});
  // The year's summary: 检验科 69.235 in January, 门诊 1195.59 in February and 112.82 in March.
  issue(receive(kHepatitisB, QDate(2017, 1, 2), 2, 69.235), QDate(2017, 1, 3), "检验科");
  issue(receive(kHepatitisB, QDate(2017, 2, 2), 1, 1195.59), QDate(2017, 2, 3), "门诊");

  const platform::TextTable moves = ledger_movement_texts(db(), kHepatitisC, std::nullopt);
  ASSERT_EQ(moves.size(), 2);
  const LedgerBalances b = ledger_balances(moves, {});
  // The balance is 2 for 24.69 after the receipt and 1 for 12.345 after the issue. Both averages
  // are exactly 12.345, and cell 16 must show 12.35 each time.
  for (int i = 0; i < 2; ++i)
    EXPECT_EQ(ledger_movement_cells(moves, i, i + 1, b.quantity[size_t(i)], b.amount[size_t(i)])[16], "12.35") << i;

  std::vector<GeneralLedgerRow> rows = general_ledger_rows(db(), march, QDate(2017, 3, 11), std::nullopt);
  // The 乙肝 reagent moved only in January and February, so the March period leaves it out.
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].name, "HIV抗体");
  EXPECT_EQ(general_ledger_cells(rows[0], 1).mid(10, 3), (QStringList{"21.65", "0.00", "21.65"}));
  EXPECT_EQ(rows[1].name, "丙肝抗体");
  // Two received at 12.345 make 24.69, while the one issued and the one left each show 12.35. The
  // shown cells differ by a cent because each is rounded from its own exact amount.
  EXPECT_EQ(general_ledger_cells(rows[1], 2).mid(10), (QStringList{"24.69", "12.35", "0.00", "12.35"}));
  EXPECT_EQ(rows[2].name, "血糖试剂");
  EXPECT_EQ(general_ledger_cells(rows[2], 3).mid(10), (QStringList{"200.95", "100.48", "0.00", "100.48"}));

  const std::vector<QString> departments = consumption_departments(db());
  const std::vector<ConsumptionCell> cells = consumption_cells(db(), 2017);
  const SummaryTable by_department = consumption_summary(SummaryArrangement::ByDepartment, 2017, cells, departments);
  const SummaryTable by_month = consumption_summary(SummaryArrangement::ByMonth, 2017, cells, departments);
  ASSERT_EQ(departments, (std::vector<QString>{"", "检验科", "门诊"}));
  // The losses carry no department, so 10.5 + 11.145 = 21.645 lands in the empty one.
  EXPECT_EQ(by_department.rows[0].mid(2), (QStringList{"0.00", "21.65", "21.65"}));
  EXPECT_EQ(by_department.rows[1].mid(2), (QStringList{"69.24", "0.00", "69.24"}));
  // 1195.59 + 12.345 + 100.475 = 1308.41 exactly; rounding the movements first would give 1308.42.
  EXPECT_EQ(by_department.rows[2].mid(2), (QStringList{"1308.41", "0.00", "1308.41"}));
  // 1377.645 + 21.645: the total column is the exact sum rounded once, not the cells added.
  EXPECT_EQ(by_department.rows.back().mid(2), (QStringList{"1377.65", "21.65", "1399.29"}));
  EXPECT_EQ(by_month.rows[0].mid(2), (QStringList{"69.24", "0.00", "69.24"}));
  EXPECT_EQ(by_month.rows[2].mid(2), (QStringList{"112.82", "21.65", "134.47"}));  // 12.345 + 100.475
  EXPECT_EQ(by_month.rows.back().mid(2), (QStringList{"1377.65", "21.65", "1399.29"}));
}

// ---------------------------------------------------------------- the sub-pages

class LedgerPageTest : public AppFixture {
 protected:
  // The store is seeded before the page is entered, and program_values() is state shared beyond
  // this fixture, so the two values the tests look at are reset to a known start.
  void SetUp() override {
    AppFixture::SetUp();
    s = seed_ledger_store(db());
    core::program_values().query_grid_mode.clear();
    core::program_values().ledger_grouping = QStringLiteral("按月汇总");
    frame_ = std::make_unique<FakeFrame>(db());
    page = new QueryPage(*frame_, &frame_->window());
    frame_->window().show();
    page->enter_page();
    reagent = page->reagent_ledger;
    general = page->general_ledger;
  }
  // The frame was built on db(), so it has to go before the base fixture tears down. page, reagent
  // and general must not be used afterwards.
  void TearDown() override {
    frame_.reset();
    AppFixture::TearDown();
  }

  platform::Grid& ledger_grid() { return *reagent->高级表格_试剂台账; }
  platform::Grid& general_grid() { return *general->高级表格_总账查询; }
  platform::Tree& tree() { return *reagent->树型框_试剂台账; }
  // Looks an item up by its full caption. A miss is recorded as a failure but does not stop the
  // test, and the caller then receives -1.
  int item(const QString& caption) {
    for (int i = 0; i < tree().count_items(); ++i)
      if (tree().item_caption(i) == caption) return i;
    ADD_FAILURE() << "no tree item " << caption.toStdString();
    return -1;
  }
  QStringList row(platform::Grid& g, int r) {
    QStringList out;
    for (int c = 0; c < g.column_count(); ++c) out << g.cell_text(r, c);
    return out;
  }
  // Qt emits activated only when a user picks an entry, so setting the index alone would not run
  // the pane's handler. The helper does both, index first, because the handler may read it.
  void choose_period(int index) {
    reagent->组合框_台账周期->setCurrentIndex(index);
    emit reagent->组合框_台账周期->activated(index);
  }
  // The ASSERT leaves only this helper when the year is missing; the calling test runs on with a
  // recorded failure.
  void choose_year(const QString& year) {
    const int i = general->组合框_查询年度->findText(year);
    ASSERT_GE(i, 0);
    general->组合框_查询年度->setCurrentIndex(i);
    emit general->组合框_查询年度->activated(i);
  }
  // The permission text has 33 positions, and the one at index 18 decides on the general ledger.
  // Position 18 is the only one refused, so a wrong index in the pane would let the query through.
  void refuse_general_ledger() {
    core::session().current_user_name = QStringLiteral("张三");
    core::session().current_permission_text = QString(18, '1') + "0" + QString(14, '1');
  }

  LedgerStore s;
  std::unique_ptr<FakeFrame> frame_;
  QueryPage* page = nullptr;
  ReagentLedgerPane* reagent = nullptr;
  GeneralLedgerPane* general = nullptr;
};

TEST_F(LedgerPageTest, HistoryLedgerClosesOnTheStockAndTheYearOpensOnWhatCameBefore) {
  page->单选框_试剂台账->click();
  EXPECT_EQ(core::program_values().current_query_page, 6);
  EXPECT_EQ(core::program_values().last_query_kind, 4);
  EXPECT_EQ(reagent->组合框_台账周期->currentText(), "本年台账");
  EXPECT_EQ(tree().item_caption(0), "所有试剂试剂名称");

  // The change of period asks for a reagent instead of drawing a ledger, since the tree has no
  // selection yet.
  choose_period(1);  // nothing chosen yet
  ASSERT_EQ(desktop->messages.size(), 1u);
  EXPECT_EQ(desktop->messages[0].text, "请在下方树形框中选择试剂名称");
  EXPECT_EQ(desktop->messages[0].title, "禾檀软件友情提示：");

  tree().set_current_item(item("乙肝表面抗原"));
  EXPECT_EQ(reagent->标签_试剂台账->text(), "[乙肝表面抗原]试剂台账");
  EXPECT_EQ(reagent->标签_台账试剂生产厂家->text(), "科华生物");
  EXPECT_EQ(reagent->标签_台账试剂使用状态->text(), "使用中");
  platform::Grid& g = ledger_grid();
  ASSERT_EQ(g.column_count(), 19);
  ASSERT_EQ(g.row_count(), 2 + 1 + 3 + 1);  // headers, opening, the year's three movements, totals
  EXPECT_EQ(g.cell_text(0, 6), "入库信息");
  EXPECT_EQ(g.cell_text(1, 14), "报金额");
  // The opening row carries the sums before 2017 with their averages: 35 / 15 = 2.33, and a
  // balance of 10 for 25.00. It has no number, so the first movement below it is row 1.
  EXPECT_EQ(row(g, 2), (QStringList{"", "承历史数据〖2017年1月1日〗前", "", "", "", "", "15", "2.33", "35.00", "4",
                                    "2.00", "8.00", "1", "2.00", "2.00", "10", "2.50", "25.00", ""}));
  EXPECT_EQ(row(g, 3).mid(0, 12),
            (QStringList{"1", "2017-01-05", "出库", "I2", "乙肝表面抗原", "乙公司", "", "", "", "3", "3.00", "9.00"}));
  EXPECT_EQ(row(g, 3).mid(15, 3), (QStringList{"7", "2.29", "16.00"}));
  // Receipts, issues and losses cover the period alone, for example 4 issued for 9 + 2.5 = 11.50
  // at 2.88. The balance at the end also includes the opening, which is why 2 - 4 does not appear
  // there.
  EXPECT_EQ(row(g, 6), (QStringList{"", "周 期 内 数 量 统 计 合 计:", "", "", "", "", "2", "2.50", "5.00", "4", "2.88",
                                    "11.50", "0", "0.00", "0.00", "8", "2.31", "18.50", ""}));
  EXPECT_EQ(g.columnSpan(5, 1), 5);  // the view's rows start after the header

  choose_period(0);
  // The whole history has nothing before it, so there is no opening row: two header rows, seven
  // movements and the totals.
  ASSERT_EQ(g.row_count(), 2 + 7 + 1);
  EXPECT_EQ(reagent->标签_试剂台账->text(), "〖乙肝表面抗原〗台账");
  // A receipt and the issue drawn on it the same day: the receipt first.
  EXPECT_EQ(row(g, 2).mid(15, 3), (QStringList{"10", "2.00", "20.00"}));
  EXPECT_EQ(row(g, 3).mid(15, 3), (QStringList{"6", "2.00", "12.00"}));
  EXPECT_EQ(row(g, 9).mid(1, 1), QStringList{"周 期 数 量 统 计 合 计:"});
  // The closing balance is the stock.
  EXPECT_EQ(row(g, 9).mid(6, 12),
            (QStringList{"17", "2.35", "40.00", "8", "2.44", "19.50", "1", "2.00", "2.00", "8", "2.31", "18.50"}));

  // The month: everything before 1 March brought forward, one issue since.
  choose_period(3);
  EXPECT_EQ(g.row_count(), 2 + 1 + 1 + 1);
  // Before March the stock was 10 - 3 + 2 = 9 for 25 - 9 + 5 = 21 yuan.
  EXPECT_EQ(row(g, 2).mid(15, 3), (QStringList{"9", "2.33", "21.00"}));
  EXPECT_EQ(row(g, 4).mid(6, 3), (QStringList{"0", "0.00", "0.00"}));

  // The root carries no reagent: a ledger without movements and no title.
  tree().set_current_item(0);
  // The period is still the month, so the opening row remains and only the movement rows
  // disappear.
  EXPECT_EQ(g.row_count(), 2 + 1 + 1);
  EXPECT_TRUE(reagent->标签_试剂台账->text().isEmpty());
  EXPECT_TRUE(reagent->标签_台账试剂名称->text().isEmpty());

  // A group narrows the tree and leaves the grid.
  reagent->组合框_试剂台账组别->setCurrentIndex(reagent->组合框_试剂台账组别->findText("生化"));
  emit reagent->组合框_试剂台账组别->activated(reagent->组合框_试剂台账组别->currentIndex());
  // The root and the one reagent of the group.
  EXPECT_EQ(tree().count_items(), 2);
  EXPECT_EQ(tree().item_caption(0), "生化试剂名称");
  EXPECT_EQ(g.row_count(), 4);
}

TEST_F(LedgerPageTest, GeneralLedgerListsThePeriodAndKeepsItsWidths) {
  page->单选框_总账查询->click();
  EXPECT_EQ(core::program_values().current_query_page, 5);
  EXPECT_EQ(general->日期框_起始时间_总账->date(), QDate(2017, 3, 1));
  EXPECT_EQ(general->组合框_总账查询->count(), 3);
  EXPECT_EQ(general->组合框_查询年度->currentText(), "2017");

  refuse_general_ledger();
  // A refused query must leave the mode empty as well as show the message, so the grid is not
  // taken for a loaded ledger.
  general->按钮_确定查询1->click();
  ASSERT_EQ(desktop->messages.size(), 1u);
  EXPECT_EQ(desktop->messages[0].text, "用户〖张三〗目前没有总账查询的权限，如果要使用本功能请与管理员联系！");
  EXPECT_TRUE(core::program_values().query_grid_mode.isEmpty());
  core::session().current_permission_text = QString(33, '1');

  general->按钮_确定查询1->click();
  EXPECT_EQ(core::program_values().query_grid_mode, "1");
  EXPECT_EQ(general->标签_查询总账信息->text(), "  2017年3月1日至2017年3月11日试剂出入库及库存情况表〖全部组别试剂〗");
  ASSERT_EQ(general_grid().row_count(), 3);
  EXPECT_EQ(general_grid().cell_text(0, 13), "库存金额");
  EXPECT_EQ(row(general_grid(), 1).mid(0, 6), (QStringList{"1", "血糖试剂", "500ml", "科华生物", "生化", "4"}));

  // Resizing a column stores the widths at once, without any further action.
  general_grid().horizontalHeader()->resizeSection(1, 99);
  platform::IniFile ini(run_dir() + "/ljpz.ini");
  EXPECT_TRUE(ini.read("总账查询列宽", "列宽").startsWith("41,99,"));
  // This button puts the yearly summary into the same grid. Resizing column 1 now must not
  // overwrite the widths stored for the general ledger, so the file is opened afresh and must
  // still hold 99.
  general->按钮_确定查询2->click();
  general_grid().horizontalHeader()->resizeSection(1, 77);
  EXPECT_TRUE(platform::IniFile(run_dir() + "/ljpz.ini").read("总账查询列宽", "列宽").startsWith("41,99,"));
}

TEST_F(LedgerPageTest, SummaryArrangementsFollowRadiosAndYears) {
  page->单选框_总账查询->click();
  general->单选框_按部门汇总->click();
  // The radio clears the grid; the arrangement is told when a summary is drawn.
  EXPECT_EQ(general_grid().column_count(), 1);
  EXPECT_EQ(core::program_values().ledger_grouping, "按月汇总");

  refuse_general_ledger();
  // The summary is guarded by the same permission as the period query, and a refusal again leaves
  // the mode untouched.
  general->按钮_确定查询2->click();
  EXPECT_EQ(desktop->messages.size(), 1u);
  EXPECT_TRUE(core::program_values().query_grid_mode.isEmpty());
  core::session().current_permission_text = QString(33, '1');

  general->按钮_确定查询2->click();
  EXPECT_EQ(core::program_values().query_grid_mode, "2");
  EXPECT_EQ(core::program_values().ledger_grouping, "按部门汇总");
  EXPECT_EQ(general->标签_查询总账信息->text(), "  2017年试剂出库及报损情况汇总表〖按领取部门汇总〗");
  // The header, two departments and the totals. 检验科 drew nothing in 2017 but keeps its row.
  ASSERT_EQ(general_grid().row_count(), 4);
  EXPECT_EQ(row(general_grid(), 3), (QStringList{"", "部门合计:", "11.50", "0.00", "11.50"}));
  EXPECT_EQ(general_grid().column_width(1), 130);

  general->单选框_按月份及部门明细汇总->click();
  choose_year("2015");  // the detailed arrangement follows the year too
  EXPECT_EQ(core::program_values().ledger_grouping, "按月份及部门明细汇总");
  // One header row, twelve months of two departments each, and the totals.
  ASSERT_EQ(general_grid().row_count(), 1 + 24 + 1);
  // June is the sixth block, so its rows are 1 + 5 x 2 = 11 and 12, and 检验科 is the second. The
  // amount is I1, 4 x 2 = 8.00.
  EXPECT_EQ(row(general_grid(), 12), (QStringList{"2015年6月", "检验科", "8.00", "0.00", "8.00", ""}));
  EXPECT_EQ(general_grid().cell_text(11, 5), "8.00");
  // Spans are counted without the header, so view row 10 is grid row 11, where June begins. In the
  // totals row, view row 24, the total stretches over the month total column, which is empty
  // there.
  EXPECT_EQ(general_grid().rowSpan(10, 0), 2);
  EXPECT_EQ(general_grid().columnSpan(24, 4), 2);

  // An index of -1 clears the choice, and the query must ask for a year instead of drawing.
  general->组合框_查询年度->setCurrentIndex(-1);
  general->按钮_确定查询2->click();
  EXPECT_EQ(desktop->last_message(), "请选择查询年度!");
  // This title ends in an ASCII colon, while the reagent ledger's message uses a full-width one.
  // The two texts are not interchangeable.
  EXPECT_EQ(desktop->messages.back().title, "禾檀软件友情提示:");
}

}  // namespace
