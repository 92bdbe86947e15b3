#include <gtest/gtest.h>

#include "platform/database.h"
#include "purchasing/order_generation_data.h"
#include "schema/schema.h"
#include "support/catalogue.h"
#include "support/fixture.h"
#include "support/store_seed.h"

using namespace testing_support;
using namespace purchasing;

namespace {

struct Movement {
  QVariant kind;  // 变动标志; null for a row without one
  int reagent;
  QVariant day;  // 登记日期; null for an undated row
  double quantity;
};

// Receipts, issues and losses around each reagent's issue span: before its first issue's day, on
// that day before the issue, on the last issue's day after midnight, after it, undated, without a
// kind, in fractions that binary floating point cannot hold.
const Movement kMovements[] = {
    {"1", kHepatitisB, "2017-01-02 09:00:00", 50},
    {"3", kHepatitisB, "2017-01-20 10:00:00", 1.5},  // a loss before the first issue's day
    {"3", kHepatitisB, "2017-02-01 07:00:00", 0.1},  // on that day, before the issue
    {"2", kHepatitisB, "2017-02-01 08:30:00", 0.2},
    {"2", kHepatitisB, "2017-02-14 16:00:00", 3.7},
    {"1", kHepatitisB, "2017-02-20 09:00:00", 20},
    {{}, kHepatitisB, "2017-02-21 09:00:00", 4},     // no kind
    {"3", kHepatitisB, {}, 0.3},                     // undated
    {"3", kHepatitisB, "2017-03-03 00:00:00", 1.1},  // the last day's midnight
    {"2", kHepatitisB, "2017-03-03 15:45:10", 2.9},
    {"3", kHepatitisB, "2017-03-03 18:00:00", 0.7},  // the last day after midnight
    {"3", kHepatitisB, "2017-04-01 10:00:00", 5},
    {"1", kHepatitisC, "2017-01-05 09:00:00", 10},
    {"2", kHepatitisC, "2017-02-10 11:00:00", 2.25},  // its only issue
    {"3", kHepatitisC, "2017-02-10 12:00:00", 1},
    {"1", kGlucose, "2017-01-05 09:00:00", 10},
    {"3", kGlucose, "2017-01-06 09:00:00", 2},
    {"1", kHiv, "2017-01-05 09:00:00", 30},
    {"2", kHiv, "2017-01-05 08:00:00", 0.35},  // issued before the day's receipt
    {"2", kHiv, "2017-01-05 20:15:00", 1.15},
    {"3", kHiv, {}, 0.05},
    // Date boxes store midnight: an issue at the first day's midnight, before another that day, and
    // the last issue at its day's midnight, with a loss after it that day.
    {"2", kGlucose, "2017-03-01 00:00:00", 0.4},
    {"2", kGlucose, "2017-03-01 11:00:00", 0.6},
    {"3", kGlucose, "2017-03-01 00:00:00", 0.15},  // the same moment as the first issue
    {"2", kGlucose, "2017-03-09 00:00:00", 1.3},
    {"3", kGlucose, "2017-03-09 00:00:00", 0.2},  // the last issue's very moment
    {"3", kGlucose, "2017-03-09 16:30:00", 0.9},  // after it, that day
    {"2", kDisabled, "2017-01-05 09:00:00", 1},
    {"2", kDisabled, "2017-05-05 09:00:00", 7.77},
};

const int kReagents[] = {kHepatitisB, kHepatitisC, kGlucose, kDisabled, kHiv};
const int kCycles[] = {1, 7, 30, 365, 36500};

void write_movements(platform::Database& db) {
  for (const Movement& m : kMovements)
    ASSERT_TRUE(
        db.exec(QStringLiteral("INSERT INTO 试剂变动 (变动标志, 试剂ID, 登记日期, 数量, 单价) VALUES (?, ?, ?, ?, 10)"),
                {m.kind, m.reagent, m.day, m.quantity}));
  // An issue entered wrongly and corrected, and one cancelled.
  ASSERT_TRUE(db.exec(QStringLiteral("INSERT INTO 试剂变动 (变动标志, 试剂ID, 登记日期, 数量, 单价) "
                                     "VALUES ('2', ?, '2017-02-15 10:00:00', 99, 10)"),
                      {kHepatitisB}));
  ASSERT_TRUE(db.exec(QStringLiteral("UPDATE 试剂变动 SET 数量 = 0.45, 试剂ID = ? WHERE 数量 = 99"), {kHiv}));
  ASSERT_TRUE(db.exec(QStringLiteral("INSERT INTO 试剂变动 (变动标志, 试剂ID, 登记日期, 数量, 单价) "
                                     "VALUES ('3', ?, '2017-02-16 10:00:00', 8.8, 10)"),
                      {kHepatitisB}));
  ASSERT_TRUE(db.exec(QStringLiteral("DELETE FROM 试剂变动 WHERE 数量 = 8.8")));
  // A later issue cancelled, a receipt redated, and an undated receipt entered last, which is not
  // the newest.
  ASSERT_TRUE(db.exec(QStringLiteral("INSERT INTO 试剂变动 (变动标志, 试剂ID, 登记日期, 数量, 单价) "
                                     "VALUES ('2', ?, '2017-06-01 10:00:00', 6.6, 10)"),
                      {kHepatitisC}));
  ASSERT_TRUE(db.exec(QStringLiteral("DELETE FROM 试剂变动 WHERE 数量 = 6.6")));
  ASSERT_TRUE(db.exec(QStringLiteral("UPDATE 试剂变动 SET 登记日期 = '2017-03-03 19:00:00' WHERE 变动标志 = '1' AND "
                                     "试剂ID = ? AND 数量 = 10"),
                      {kHepatitisC}));
  ASSERT_TRUE(db.exec(QStringLiteral("INSERT INTO 试剂变动 (变动标志, 试剂ID, 数量, 单价) VALUES ('1', ?, 3, 12)"),
                      {kHepatitisB}));
  // Two receipts of one moment (a slip's date box): the one entered later is the newest.
  for (const double price : {11.0, 13.5})
    ASSERT_TRUE(db.exec(QStringLiteral("INSERT INTO 试剂变动 (变动标志, 试剂ID, 登记日期, 数量, 单价) "
                                       "VALUES ('1', ?, '2017-03-05 00:00:00', 4, ?)"),
                        {kGlucose, price}));
}

// The quantity each reagent's usage gives, read as the order read it from every movement of the
// issue span: the reference the order's lines must keep.
double quantity_from_movements(platform::Database& db, int reagent, int cycle) {
  const platform::ResultSet span =
      db.query(QStringLiteral("SELECT MIN(登记日期), MAX(登记日期) FROM 试剂变动 WHERE 变动标志 = '2' AND 试剂ID = ?"),
               {reagent});
  const platform::ResultSet usage = db.query(
      QStringLiteral("SELECT SUM(数量) FROM 试剂变动 WHERE 试剂ID = ? AND 变动标志 <> '1' AND (登记日期 IS NULL OR "
                     "(登记日期 >= SUBSTR(?, 1, 10) AND 登记日期 <= SUBSTR(?, 1, 10) || ' 00:00:00'))"),
      {reagent, span.value(0, 0), span.value(0, 1)});
  EXPECT_TRUE(span.ok() && usage.ok());
  const QString first = span.text(0, 0), last = span.text(0, 1);
  return quantity_for_need(need_from_usage(first, last, first.isEmpty() ? 0 : usage.number(0, 0), cycle), 0);
}

void expect_order_as_from_movements(platform::Database& db) {
  Scope whole;
  whole.item_caption = QStringLiteral("生成整库试剂");
  for (const int cycle : kCycles) {
    const Proposal p = propose_from_usage(db, Collection::InUse, whole, cycle);
    ASSERT_TRUE(p.ok);
    EXPECT_EQ(p.lines.size(), 4u);
    for (const ProposedLine& line : p.lines)
      EXPECT_DOUBLE_EQ(line.quantity, quantity_from_movements(db, int(line.reagent_id), cycle))
          << "reagent " << line.reagent_id << ", cycle " << cycle;
    for (const int reagent : kReagents) {
      const SingleProposal one = propose_reagent(db, reagent, cycle);
      ASSERT_TRUE(one.ok);
      ASSERT_TRUE(one.line.has_value());
      EXPECT_DOUBLE_EQ(one.line->quantity, quantity_from_movements(db, reagent, cycle))
          << "reagent " << reagent << ", cycle " << cycle;
    }
  }
}

// The quantity the totals keep per kind and reagent, against the movements' own sums.
void expect_quantity_totals(platform::Database& db) {
  const platform::ResultSet differing = db.query(
      QStringLiteral("SELECT t.变动标志, t.试剂ID FROM 试剂变动总计 t WHERE t.数量 <> (SELECT ") +
      schema::value_sum_sql(schema::quantity_sql(QStringLiteral("v.数量"))) +
      QStringLiteral(
          " FROM 试剂变动 v WHERE COALESCE(v.变动标志, '') = t.变动标志 AND COALESCE(v.试剂ID, 0) = t.试剂ID)"));
  ASSERT_TRUE(differing.ok());
  EXPECT_TRUE(differing.empty()) << differing.text(0, 0).toStdString() << " " << differing.integer(0, 1);
  EXPECT_EQ(db.scalar(QStringLiteral("SELECT 数量 FROM 试剂变动总计 WHERE 变动标志 = '2' AND 试剂ID = ?"), {kHiv})
                .toLongLong(),
            1950000);  // 0.35 + 1.15 + 0.45, the corrected issue moved over
}

class OrderUsageTest : public AppFixture {};

TEST_F(OrderUsageTest, LinesFromTheKeptTotalsAreThoseFromTheMovements) {
  seed_store(db());
  write_movements(db());
  expect_quantity_totals(db());
  EXPECT_EQ(movement_edges_mismatch(db()), "");
  expect_order_as_from_movements(db());
  // The newest receipt gives the line its price: the dated one, not the undated one entered last.
  const SingleProposal hepatitis = propose_reagent(db(), kHepatitisB, 30);
  ASSERT_TRUE(hepatitis.line.has_value());
  EXPECT_DOUBLE_EQ(hepatitis.line->price, 10);
  const SingleProposal glucose = propose_reagent(db(), kGlucose, 30);
  ASSERT_TRUE(glucose.line.has_value());
  EXPECT_DOUBLE_EQ(glucose.line->price, 13.5);
}

TEST_F(OrderUsageTest, WhileTheTotalsAreNotCountedTheLinesComeFromTheMovements) {
  seed_store(db());
  write_movements(db());
  ASSERT_TRUE(db().exec(QStringLiteral("DELETE FROM 试剂变动总计")));
  ASSERT_TRUE(
      db().exec(QStringLiteral("INSERT INTO 试剂变动月计 (变动标志, 月份, 金额, 笔数) VALUES ('', '未计', 0, 0)")));
  ASSERT_FALSE(schema::movement_totals_counted(db()));
  expect_order_as_from_movements(db());
}

TEST_F(OrderUsageTest, UpgradedStoreCountsTheMovementsItHeld) {
  std::unique_ptr<platform::Database> old = new_database_at_version(31, QStringLiteral("old"));
  seed_store(*old);
  write_movements(*old);
  ASSERT_EQ(schema::bring_up_to_date(*old).status, schema::UpgradeStatus::Current);
  expect_quantity_totals(*old);
  EXPECT_EQ(movement_edges_mismatch(*old), "");
  expect_order_as_from_movements(*old);
}

}  // namespace
