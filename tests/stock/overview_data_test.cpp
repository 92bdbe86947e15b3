/*
 * Checks the figures of the overview window against small hand-made stores whose sums can be
 * worked out on paper. The helpers write reagents, movements and batches straight into the tables,
 * then read each figure as a single number and as a balloon text split by reagent group. Day
 * ranges and the balloon's number format are tested without a database.
 */
#include <gtest/gtest.h>

#include "schema/vocabulary.h"
#include "stock/overview_data.h"
#include "support/fixture.h"
#include "support/store_seed.h"

using namespace stock;
using testing_support::exec_ok;
using testing_support::StoreSeed;

namespace {

const QDate kToday(2017, 3, 11);  // the scripted desktop's day

class OverviewDataTest : public testing_support::AppFixture {
 protected:
  // A limit left out is passed on as an empty QVariant, meaning no limit. For in_use, "1" counts
  // as in use and "0" as disabled; other texts count as neither.
  qint64 reagent(const QString& name, const QString& group, QVariant lower = {}, QVariant upper = {},
                 const QString& in_use = "1") {
    return StoreSeed(db()).reagent({.name = name, .group = group, .in_use = in_use, .lower = lower, .upper = upper});
  }
  // Writes the row without going through the receiving or issuing functions, so a test can use a
  // reagent id that has no catalogue row, such as 999.
  void movement(const QString& kind, const QDate& day, qint64 reagent_id, double quantity, double price) {
    const qint64 id =
        db().insert("INSERT INTO 试剂变动 (变动标志, 登记日期, 试剂ID, 数量, 单价) VALUES (?, ?, ?, ?, ?)",
                    {kind, day, reagent_id, quantity, price});
    ASSERT_GT(id, 0);
  }
  void batch(qint64 reagent_id, const QDate& expiry, double quantity, double price) {
    exec_ok(db(), "INSERT INTO 库存表 (试剂ID, 有效期, 数量, 单价) VALUES (?, ?, ?, ?)",
            {reagent_id, expiry, quantity, price});
  }
  std::optional<double> figure(const OverviewFigure& f, int days = 2) { return overview_figure(db(), f, kToday, days); }
  // An empty list of groups is a valid answer, so `ok` is what tells a failed read from a figure
  // without rows.
  QString balloon(const OverviewFigure& f, int days = 2) {
    bool ok = false;
    const auto groups = overview_figure_by_group(db(), f, kToday, days, &ok);
    EXPECT_TRUE(ok);
    return group_balloon_text("T", groups, f.is_amount());
  }
};

TEST(OverviewPeriodTest, QuartersRunFromTheirFirstToTheirLastDayOfTheCurrentYear) {
  struct Case {
    QDate today, from, until;
  } const cases[] = {
      {{2017, 1, 1}, {2017, 1, 1}, {2017, 4, 1}},   {{2017, 3, 31}, {2017, 1, 1}, {2017, 4, 1}},
      {{2017, 4, 1}, {2017, 4, 1}, {2017, 7, 1}},   {{2018, 9, 30}, {2018, 7, 1}, {2018, 10, 1}},
      {{2016, 12, 31}, {2016, 10, 1}, {2017, 1, 1}},
  };
  // `until` is the first day after the quarter, not its last: 31 March lies in 1 January to 1
  // April, and 1 April already starts the next range. The last case ends in the following year.
  for (const Case& c : cases) {
    const auto days = period_days(Period::Quarter, c.today);
    ASSERT_TRUE(days);
    EXPECT_EQ(days->first, c.from) << c.today.toString().toStdString();
    EXPECT_EQ(days->second, c.until) << c.today.toString().toStdString();
  }
  EXPECT_EQ(period_days(Period::Month, {2016, 12, 31}), std::pair(QDate(2016, 12, 1), QDate(2017, 1, 1)));
  // All time has no bounds, so there is no pair to read; callers have to test the result first.
  EXPECT_FALSE(period_days(Period::All, kToday));
}

TEST_F(OverviewDataTest, MovementValuesSumTheirKindOverEachPeriod) {
  const qint64 a = reagent("甲", "免疫");
  const qint64 b = reagent("乙", "生化");
  const QString in = schema::kFlagReceiving;
  movement(in, {2017, 1, 5}, a, 2, 10);      // this year and quarter
  movement(in, {2017, 3, 31}, b, 1, 5);      // the quarter's last day, this month
  movement(in, {2017, 4, 1}, a, 1, 7);       // next quarter
  movement(in, {2016, 3, 11}, a, 1, 100);    // a year ago today
  movement(in, kToday, b, 3, 1.5);           // today
  movement(in, kToday, 999, 1, 1000);        // a reagent no longer catalogued
  movement(schema::kFlagIssuing, kToday, a, 1, 50000);
  // The quarter, for example, is 20 + 5 + 4.5 + 1000 = 1029.5: the receipt of 1 April is out, and
  // the issue of 50000 is of another kind and counts nowhere here.
  struct Case {
    Period period;
    double value;
  } const cases[] = {
      {Period::All, 1136.5}, {Period::Year, 1036.5}, {Period::Quarter, 1029.5}, {Period::Month, 1009.5},
      {Period::Today, 1004.5},
  };
  for (const Case& c : cases)
    EXPECT_EQ(figure(OverviewFigure::movements(in, c.period)), c.value) << int(c.period);
  // A kind without rows sums to 0, not to nothing.
  EXPECT_EQ(figure(OverviewFigure::movements(schema::kFlagLoss, Period::All)), 0.0);

  // By group the uncatalogued reagent's movement counts with the reagents of no group.
  EXPECT_EQ(balloon(OverviewFigure::movements(in, Period::Quarter)),
            "T\n———————————\n1、:1000.00元\n2、免疫:20.00元\n3、生化:9.50元\n———————————");
  // 甲 now has 20 + 7 + 100 = 127, while 乙 stays at 5 + 4.5 = 9.50 because both its receipts lie in
  // the quarter.
  EXPECT_EQ(balloon(OverviewFigure::movements(in, Period::All)),  // from each reagent's totals
            "T\n———————————\n1、:1000.00元\n2、免疫:127.00元\n3、生化:9.50元\n———————————");
  // Only groups with rows get a line, so the title and the two rules are all that is left.
  EXPECT_EQ(balloon(OverviewFigure::movements(schema::kFlagLoss, Period::Year)), "T\n———————————\n———————————");
}

TEST_F(OverviewDataTest, StockValuesTakeSingleBatchesAndCountsTakeReagents) {
  const qint64 low = reagent("两批各三", "生化", 5, {});  // total 6: above its lower limit 5
  batch(low, {2018, 1, 1}, 3, 1);
  batch(low, {2018, 1, 1}, 3, 1);
  const qint64 high = reagent("一批八", "免疫", {}, 5);
  batch(high, {2018, 1, 1}, 8, 2);
  const qint64 dated = reagent("效期", "");
  batch(dated, kToday, 1, 100);                 // expires today: expired
  batch(dated, kToday.addDays(1), 1, 10);       // near expiry with 2 days
  batch(dated, kToday.addDays(-1), 1, 1000);    // expired
  batch(999, kToday.addDays(-1), 1, 10000);     // its reagent is gone
  reagent("停用", "生化", {}, {}, "0");
  reagent("不明", "生化", {}, {}, "x");
  reagent("无库存", "免疫");

  // Limits are held against each batch here: both batches of 3 are below 5 and give 3 + 3 = 6,
  // though together they are not; the batch of 8 is above 5 and gives 16. All stock is 6 + 16 +
  // 1110 + 10000 = 11132.
  struct Case {
    StockSlice slice;
    double value;
  } const cases[] = {
      {StockSlice::All, 11132},     {StockSlice::Expired, 11100}, {StockSlice::NearExpiry, 10},
      {StockSlice::AboveLimit, 16}, {StockSlice::BelowLimit, 6},
  };
  for (const Case& c : cases) EXPECT_EQ(figure(OverviewFigure::of_stock(c.slice)), c.value) << int(c.slice);
  // With 0 days, tomorrow's batch is out of reach and today's already counts as expired, so
  // nothing is near expiry.
  EXPECT_EQ(figure(OverviewFigure::of_stock(StockSlice::NearExpiry), 0), 0.0);
  // The window reads the same figures and the warning counts together.
  const StockFigures together = stock_figures(db(), kToday, 2);
  EXPECT_EQ(together.all, 11132.0);
  EXPECT_EQ(together.expired, 11100.0);
  EXPECT_EQ(together.near_expiry, 10.0);
  EXPECT_EQ(together.above_limit, 16.0);
  EXPECT_EQ(together.below_limit, 6.0);
  EXPECT_EQ(together.expired_batches, 3);  // the batch of the reagent gone too, as the warnings list it
  EXPECT_EQ(together.near_expiry_batches, 1);
  EXPECT_EQ(together.below_limit_reagents, 0);  // 6 is not below 5
  EXPECT_EQ(together.above_limit_reagents, 1);

  // Six reagents: one disabled, one neither in use nor disabled.
  EXPECT_EQ(figure(OverviewFigure::of_reagents(ReagentSlice::All)), 6.0);
  EXPECT_EQ(figure(OverviewFigure::of_reagents(ReagentSlice::InUse)), 4.0);
  EXPECT_EQ(figure(OverviewFigure::of_reagents(ReagentSlice::Disabled)), 1.0);

  // The nameless group holds the three batches of 效期, worth 1110, and the 10000 of the reagent
  // that is gone.
  EXPECT_EQ(balloon(OverviewFigure::of_stock(StockSlice::All)),
            "T\n———————————\n1、:11110.00元\n2、免疫:16.00元\n3、生化:6.00元\n———————————");
  EXPECT_EQ(balloon(OverviewFigure::of_reagents(ReagentSlice::InUse)),
            "T\n———————————\n1、:1 种\n2、免疫:2 种\n3、生化:1 种\n———————————");
}

TEST(OverviewBalloonTest, AmountsCarryYuanAndCountsABlankAndZhong) {
  // 0.1 + 0.2 is slightly more than 0.3 in binary, so this also shows that amounts are rounded to
  // two decimals; counts are written whole.
  EXPECT_EQ(group_balloon_text("试剂入库按组别统计金额:", {{"免疫", 1234.5}, {"生化", 0.1 + 0.2}}, true),
            "试剂入库按组别统计金额:\n———————————\n1、免疫:1234.50元\n2、生化:0.30元\n———————————");
  EXPECT_EQ(group_balloon_text("按组别统计试剂使用情况:", {{"生化", 12}}, false),
            "按组别统计试剂使用情况:\n———————————\n1、生化:12 种\n———————————");
}

}  // namespace
