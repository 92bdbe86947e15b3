/*
 * Checks the rules that turn query choices into periods, titles, captions and grid cells, with no
 * database or fixture behind them. The current day is passed in as an argument, so results do not
 * depend on the clock. Periods include their start and leave out their end, and amounts are
 * rounded to cents the same way in cells and in totals.
 */
#include <gtest/gtest.h>

#include "platform/texts.h"
#include "queries/movement_query_rules.h"

using namespace queries;

namespace {

// Covers each choice with a fixed day, then the custom period on its own.
TEST(MovementQueryRules, TimeChoicesGivePeriodAndText) {
  const QDate march_11(2017, 3, 11);
  const QDate january_20(2018, 1, 20);
  struct Case {
    TimeChoice choice;
    QDate today;
    std::optional<Period> period;
    QString text;
  };
  // The January row makes last month cross into the previous year. AllTime and None both give no
  // period and differ only in their text.
  const Case cases[] = {
      {TimeChoice::Today, march_11, Period{march_11, QDate(2017, 3, 12)}, "2017-3-11"},
      {TimeChoice::ThisMonth, march_11, Period{QDate(2017, 3, 1), QDate(2017, 4, 1)}, "2017年3月"},
      {TimeChoice::LastMonth, march_11, Period{QDate(2017, 2, 1), QDate(2017, 3, 1)}, "2017年2月"},
      {TimeChoice::LastMonth, january_20, Period{QDate(2017, 12, 1), QDate(2018, 1, 1)}, "2017年12月"},
      {TimeChoice::ThisYear, march_11, Period{QDate(2017, 1, 1), QDate(2018, 1, 1)}, "2017年"},
      {TimeChoice::LastYear, january_20, Period{QDate(2017, 1, 1), QDate(2018, 1, 1)}, "2017年"},
      {TimeChoice::AllTime, march_11, std::nullopt, "所有时间"},
      {TimeChoice::None, march_11, std::nullopt, ""},
  };
  for (const Case& c : cases) {
    // The two custom days stay empty because no choice in the table is Custom.
    const TimeCondition t = time_condition(c.choice, c.today, {}, {});
    EXPECT_EQ(t.period, c.period) << c.text.toStdString();
    EXPECT_EQ(t.text, c.text);
  }
  // A custom period holds both of its days; one day on both sides shows the same date twice.
  const TimeCondition one_day = time_condition(TimeChoice::Custom, march_11, QDate(2017, 3, 2), QDate(2017, 3, 2));
  // The end is the day after the last chosen day, so 2 March to 2 March becomes the period from 2
  // to 3 March.
  EXPECT_EQ(one_day.period, (Period{QDate(2017, 3, 2), QDate(2017, 3, 3)}));
  EXPECT_EQ(one_day.text, "2017-3-2→2017-3-2");
  // An empty refusal means the days are accepted; equal days pass, a start after the end does not.
  EXPECT_TRUE(custom_period_refusal(QDate(2017, 3, 2), QDate(2017, 3, 2)).isEmpty());
  EXPECT_FALSE(custom_period_refusal(QDate(2017, 3, 3), QDate(2017, 3, 2)).isEmpty());
}

// The parts are time, supplier, maker, group and reagent. An empty part disappears together with
// its connecting words, and the kind closes the title.
TEST(MovementQueryRules, TitleNamesTheConditionsInOrder) {
  EXPECT_EQ(movement_query_title({"2017年3月", {}, {}, {}, {}}, MovementKind::Receiving), "〖2017年3月〗入库");
  EXPECT_EQ(movement_query_title({"所有时间", "甲公司", "科华生物", "免疫", "丙肝抗体"}, MovementKind::Loss),
            "〖所有时间〗由甲公司提供的科华生物生产的免疫丙肝抗体报损");
  EXPECT_EQ(criteria_caption("〖2017年〗出库", 3, 1234.5), "  〖2017年〗出库试剂记录共：3条，合计金额：￥1,234.50");
  EXPECT_EQ(leaf_caption(MovementKind::Issuing, 1, 2017, 3, "检验科", 2, 20),
            "2017年3月领取部门为〖检验科〗共有2条试剂信息,金额总计：￥20.00");
  EXPECT_EQ(month_caption(MovementKind::Loss, 2017, 3, 0, 0), "2017年3月共有0条试剂报损信息,金额总计：￥0.00");
}

// The price cell rounds 1.006 to 1.01, but the amount is worked out from the stored price: 100 x
// 1.006 gives 100.60, not 101.00.
TEST(MovementQueryRules, CellsShowDatesAndAmountsAsStoredOrFixed) {
  MovementRow row;
  row.date = "2017-03-05 00:00:00";
  row.expiry = "";
  row.quantity = 100;
  row.price = 1.006;
  const QStringList cells = criteria_cells(row, 7, MovementKind::Receiving);
  EXPECT_EQ(cells.value(0), "7");
  EXPECT_EQ(cells.value(1), "2017-03-05");
  EXPECT_EQ(cells.value(6), "100");
  EXPECT_EQ(cells.value(7), "1.01");
  EXPECT_EQ(cells.value(9), "100.60");
  EXPECT_EQ(cells.value(10), "");  // no expiry date
  row.price = 1234.5;
  row.quantity = 1;
  // Cells carry no thousands separator, unlike the captions, which write ￥1,234.50.
  EXPECT_EQ(tree_cells(row, 1, MovementKind::Receiving).value(10), "1234.50");
  // Cells, headers and default widths are matched by position, so a column added to one has to be
  // added to the others for that kind.
  for (const MovementKind kind : {MovementKind::Receiving, MovementKind::Issuing, MovementKind::Loss}) {
    EXPECT_EQ(criteria_cells(row, 1, kind).size(), criteria_layout(kind).headers.size());
    EXPECT_EQ(tree_cells(row, 1, kind).size(), tree_layout(kind).headers.size());
    EXPECT_EQ(tree_layout(kind).headers.size(), tree_layout(kind).default_widths.split(',').size());
  }
}

// Totals foot the amounts as their cells show them; exact halves of a cent round away from zero.
TEST(MovementQueryRules, ShownAmountIsTheCellsValue) {
  for (const double v : {0.0, 0.125, -0.125, 0.375, 2.5, 1.005, 0.625, 12.345, 100 * 1.006, 7.0 / 3, -2.675,
                         1234567.895, 0.004999, 1e15 + 0.125}) {
    // Compared exactly, with no tolerance, because totals add these values and must agree with the
    // printed cells.
    EXPECT_EQ(shown_amount(v), platform::amount_text(v).toDouble()) << v;
  }
  // Pins the direction of rounding, which the loop alone would not: two functions both giving 0.12
  // would still agree.
  EXPECT_EQ(shown_amount(0.125), 0.13);
}

}  // namespace
