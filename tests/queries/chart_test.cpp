/*
 * Checks the charts of the query page at several levels: the rules for axes and captions, the
 * legend of a large pie, the sub-page as a user works it, and the rows behind the drawings. The
 * sub-page tests share a fixture that seeds movements, opens the page in a fake frame and switches
 * to the charts. A test opens a group, clicks an item, sets the lists and draws, then compares the
 * content given to the chart control. The order of these steps matters, since lists can carry over
 * from one group to the next. Stock pies are drawn by the item click itself.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QChart>
#include <QFontMetricsF>
#include <QFrame>
#include <QLegend>
#include <QLegendMarker>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <memory>

#include "core/program_values.h"
#include "platform/combo.h"
#include "queries/chart_data.h"
#include "queries/chart_rules.h"
#include "queries/chart_view.h"
#include "queries/query_page.h"
#include "movement_store.h"
#include "support/fake_frame.h"
#include "support/fixture.h"

using namespace queries;
using namespace queries_test;

namespace {

// ---------------------------------------------------------------- rules

TEST(ChartRules, AxisMaximumRaisesTheFirstDigitOfTheLargestValue) {
  // The first digit goes up by one and the digits after it become zero: 3456.7 gives 4000 and 987
  // gives 1000. A round value is raised as well, 9000 to 10000, so the tallest bar stays below the
  // top. Values under 1, and no value at all, give 1.
  const struct {
    std::optional<double> largest;
    double maximum;
  } cases[] = {{3456.7, 4000}, {987, 1000},   {9000, 10000}, {60, 70},     {12345.6, 20000},
               {1, 2},         {9.99, 10},    {0.5, 1},      {0, 1},       {std::nullopt, 1}};
  for (const auto& c : cases)
    EXPECT_EQ(value_axis_maximum(c.largest), c.maximum) << c.largest.value_or(-1);
}

TEST(ChartRules, PieTotalsAreGroupedCents) {
  // Totals have a comma between thousands and always two decimals, even for zero.
  EXPECT_EQ(pie_total_text(1234567.891), "1,234,567.89");
  EXPECT_EQ(pie_total_text(0), "0.00");
  EXPECT_EQ(stock_pie_title(StockPie::ByMaker, 1000), "库存试剂合计：1,000.00元，查询方式：[生产厂家]");
}

TEST(ChartRules, WhatCouldNotBeCountedIsSaid) {
  // A slice's value has two decimals but no thousands separator, unlike the totals. The last field
  // tells whether the value could be counted; when it is false the label says 未统计 instead of
  // passing off the 0 as a result.
  EXPECT_EQ(slice_label({"检验科", 1234.5, -1}, "元"), "检验科 1234.50元");
  EXPECT_EQ(slice_label({"检验科", 0, -1, false}, "元"), "检验科 未统计");
  EXPECT_EQ(series_name("急诊", {}), "急诊");
  // The numbers are the months that could not be counted, and they are added to the name of the
  // series.
  EXPECT_EQ(series_name("急诊", {3, 12}), "急诊(3月、12月未统计)");
  // A missing total differs from a total of zero: it reads 未统计, where zero would read 0.00元.
  EXPECT_EQ(stock_pie_title(StockPie::ByPlace, std::nullopt), "库存试剂合计：未统计，查询方式：[按存放地点]");
}

// A pie of hundreds of suppliers: the names stand beside the pie with room to be read, as many
// as a screen can hold.
TEST(ChartControlView, PieNamesItsSlicesBesideIt) {
  ChartControl view(ChartControl::Kind::Pie);
  // A fixed size and a shown view are needed because the checks below measure the laid-out legend.
  view.resize(580, 560);
  view.show();
  ChartContent content;
  content.value_caption = QStringLiteral("元");
  for (int i = 0; i < 300; ++i)
    content.slices.push_back({QStringLiteral("供应商%1医疗器械有限公司").arg(i), 1000.0 + i, 245649 * (i + 1)});
  view.draw(content);
  // Lets the pending layout work run before the geometry is read.
  QApplication::processEvents();
  const QLegend* legend = view.chart()->legend();
  const QRectF names = legend->geometry();
  // The legend begins no further left than the right edge of the plot, so the names do not cover
  // the pie.
  EXPECT_GE(names.left(), view.chart()->plotArea().right());
  const QList<QLegendMarker*> markers = legend->markers();
  ASSERT_EQ(markers.size(), 300);
  // Measures the first label in the legend's own font, so the width check holds whatever font the
  // platform supplies.
  const QFontMetricsF metrics(legend->font());
  EXPECT_GE(names.width(), metrics.horizontalAdvance(markers[0]->label())) << qPrintable(markers[0]->label());
  int shown = 0;
  // Each visible marker adds 1. All 300 slices keep a marker, but 60 are shown at this height, the
  // first among them.
  for (const QLegendMarker* m : markers) shown += m->isVisible();
  EXPECT_EQ(shown, 60);
  EXPECT_TRUE(markers[0]->isVisible());
}

// ---------------------------------------------------------------- the sub-page

// The movement store with issues in the second quarter of 2017 and one to another department in
// 2016.
class ChartTest : public testing_support::AppFixture {
 protected:
  // Builds the store, then the frame and the page, and ends on the chart sub-page with the line
  // chart's group open.
  void SetUp() override {
    AppFixture::SetUp();
    s = seed_movements(db());
    StoreSeed seed(db());
    // A batch at 2.5 each. The issues of 4, 2 and 1 from it are worth 10, 5 and 2.5, the amounts
    // expected in the second quarter.
    const qint64 april = seed.receive({.reagent = kGlucose, .supplier = kSupplierYi, .date = QDate(2017, 4, 1),
                                       .batch = QStringLiteral("G2"), .quantity = 50, .price = 2.5,
                                       .place = QStringLiteral("冷藏柜")})
                             .movement;
    seed.issue({.batch = april, .quantity = 4, .date = QDate(2017, 4, 5), .department = QStringLiteral("检验科")});
    seed.issue({.batch = april, .quantity = 2, .date = QDate(2017, 6, 20), .department = QStringLiteral("输血科")});
    seed.issue({.batch = april, .quantity = 1, .date = QDate(2017, 6, 21), .department = QStringLiteral("检验科")});
    // The only issue to 急诊科 falls in 2016, so charts of 2017 can show how a department without
    // issues in that year is treated.
    seed.issue({.batch = s.december_hiv, .quantity = 0.5, .date = QDate(2016, 12, 31),
                .department = QStringLiteral("急诊科")});

    // Starts from values other than those of the charts, so that the first test can see the page
    // change them to 5 and 7.
    core::program_values().last_query_kind = 1;
    core::program_values().current_query_page = 0;
    frame_ = std::make_unique<testing_support::FakeFrame>(db());
    // The page has the frame's window as its parent, which deletes it; the fixture keeps a plain
    // pointer.
    page = new QueryPage(*frame_, &frame_->window());
    // The window must be shown, because Qt reports a child of a hidden window as not visible and
    // the tests ask which chart is.
    frame_->window().show();
    page->enter_page();
    page->单选框_图文报表->click();
    c = page->chart_subpage;
  }

  // The frame was built on db(), so it is destroyed before the base class tears down. The pointers
  // to the page and the sub-page are invalid from then on.
  void TearDown() override {
    frame_.reset();
    AppFixture::TearDown();
  }

 public:  // the case tables' steps reach them too
  void open_group(int group) { c->卷帘式菜单_图文报表->setCurrentIndex(group); }
  // Choosing a row from code does not make Qt emit itemClicked, so the signal is sent by hand
  // after the row is set.
  void click_item(int group, int item) {
    QListWidget* list = c->卷帘式菜单_图文报表->group_list(group);
    list->setCurrentRow(item);
    emit list->itemClicked(list->item(item));
  }
  static QStringList texts(const platform::ComboBox* combo) {
    QStringList out;
    for (int i = 0; i < combo->count(); ++i) out << combo->itemText(i);
    return out;
  }
  // Collects series and slices alike, so the same helper serves bar charts and pies.
  static QStringList names(const ChartContent& content) {
    QStringList out;
    for (const ChartSeries& s : content.series) out << s.name;
    for (const ChartSlice& s : content.slices) out << s.name;
    return out;
  }

  MovementStore s;
  std::unique_ptr<testing_support::FakeFrame> frame_;
  QueryPage* page = nullptr;
  ChartSubpage* c = nullptr;
};

using StockPieTest = testing_support::AppFixture;

// A batch of a reagent not stored (an older program could leave one) counts in every stock pie.
TEST_F(StockPieTest, EveryStockPieSumsTheWholeStock) {
  // Reagent 1 holds 2 × 3 = 6 and reagent 999, which has no row of its own, holds 1 × 4 = 4. A pie
  // that dropped the unknown reagent would add up to 6 instead of 10.
  testing_support::exec_ok(db(), "INSERT INTO 试剂信息表 (试剂ID, 试剂名称, 组别) VALUES (1, '甲', '免疫')");
  testing_support::exec_ok(
      db(), "INSERT INTO 库存表 (试剂ID, 数量, 单价, 存放地点) VALUES (1, 2, 3, '冷藏柜'), (999, 1, 4, '冷藏柜')");
  for (const StockPie pie : {StockPie::ByGroup, StockPie::ByPlace, StockPie::ByMaker}) {
    bool ok = false;
    double total = 0;
    for (const PieRow& row : stock_pie_rows(db(), pie, &ok)) total += row.amount;
    EXPECT_TRUE(ok);
    EXPECT_EQ(total, 10.0) << int(pie);
  }
}

TEST_F(ChartTest, EachGroupSetsUpItsListsAndItsChart) {
  EXPECT_EQ(core::program_values().current_query_page, 7);
  EXPECT_EQ(core::program_values().last_query_kind, 5);
  EXPECT_EQ(page->高级选择夹_查询->currentIndex(), 4);
  // The years offered are those with movements, and the latest is chosen.
  EXPECT_EQ(texts(c->组合框_柱状图查询年度), (QStringList{"2016", "2017"}));
  EXPECT_EQ(c->组合框_柱状图查询年度->currentText(), "2017");

  // The line chart's group opens first: its first item, the suppliers in use and the whole year.
  EXPECT_EQ(c->卷帘式菜单_图文报表->current_group_item(), 0);
  EXPECT_EQ(texts(c->组合框_柱状图编排方式), (QStringList{"甲公司", "乙公司"}));
  EXPECT_EQ(c->组合框_柱状图编排方式->currentText(), "甲公司");
  EXPECT_EQ(c->组合框_柱状图查询月份->currentText(), "全年");
  EXPECT_TRUE(c->曲线图控件1->isVisible());
  EXPECT_FALSE(c->柱状图控件1->isVisible());

  open_group(1);
  EXPECT_EQ(c->卷帘式菜单_图文报表->current_group_item(), 0);
  EXPECT_EQ(texts(c->组合框_柱状图编排方式), QStringList{"按供应商"});
  EXPECT_EQ(c->组合框_柱状图查询月份->currentText(), "第一季度");
  EXPECT_EQ(c->组合框_柱状图查询月份->count(), 7);
  EXPECT_TRUE(c->柱状图控件1->isVisible());
  // Clicking an item fills the arrangements that suit it: the group opened with the suppliers
  // alone, while this item offers three.
  click_item(1, 2);
  EXPECT_EQ(texts(c->组合框_柱状图编排方式), (QStringList{"按报损部门", "按报损人员", "按报损原因"}));

  // The movement pie keeps the arrangements until one of its items is clicked.
  open_group(2);
  EXPECT_EQ(texts(c->组合框_柱状图编排方式), (QStringList{"按报损部门", "按报损人员", "按报损原因"}));
  // Twelve months and the whole year. The list starts at January, so index 2 is March with the
  // value 3, and 全年 stands at index 12.
  EXPECT_EQ(c->组合框_柱状图查询月份->count(), 13);
  EXPECT_EQ(c->组合框_柱状图查询月份->currentText(), "全年");
  EXPECT_EQ(c->组合框_柱状图查询月份->item_value(2), 3);
  EXPECT_TRUE(c->饼形图控件1->isVisible());
  EXPECT_TRUE(c->外形框_图文查询控制->isVisible());

  open_group(3);
  // A stock pie shows the present stock and needs no year, month or arrangement. The frame with
  // those lists disappears and the pie moves up to the top.
  EXPECT_FALSE(c->外形框_图文查询控制->isVisible());
  EXPECT_TRUE(c->饼形图控件1->isVisible());
  EXPECT_EQ(c->饼形图控件1->geometry().top(), 1);
}

TEST_F(ChartTest, BarChartOfIssuesByDepartmentHasEveryDepartmentAndTheSpansMonths) {
  open_group(1);
  click_item(1, 1);
  c->组合框_柱状图查询月份->setCurrentIndex(1);  // 第二季度
  c->按钮_生成图表->click();
  // A refused drawing would show a message, so this stops the test before it examines content that
  // was not drawn.
  ASSERT_TRUE(desktop->messages.empty()) << desktop->last_message().toStdString();

  const ChartContent& bar = c->柱状图控件1->content();
  EXPECT_EQ(bar.title, "2017第二季度试剂出库查询柱状图表[按领取部门]");
  EXPECT_EQ(bar.value_caption, "元");
  EXPECT_EQ(bar.category_caption, "月份");
  EXPECT_EQ(bar.divisions, 10);
  EXPECT_EQ(bar.categories, (QStringList{"4月", "5月", "6月"}));
  // Missing and empty departments are one series; 急诊科 had issues in 2016 only. Pinyin order:
  // 急诊科 (ji zhen) before 检验科 (jian yan).
  EXPECT_EQ(names(bar), (QStringList{"", "急诊科", "检验科", "输血科"}));
  ASSERT_EQ(bar.series.size(), 4u);
  EXPECT_EQ(bar.series[0].values, (std::vector<double>{0, 0, 0}));
  // A department without issues in the span keeps its series, filled with zeros.
  EXPECT_EQ(bar.series[1].values, (std::vector<double>{0, 0, 0}));
  // April has 4 × 2.5 = 10, May nothing, and June 1 × 2.5 = 2.5.
  EXPECT_EQ(bar.series[2].values, (std::vector<double>{10, 0, 2.5}));
  EXPECT_EQ(bar.series[3].values, (std::vector<double>{0, 0, 5}));
  // Series colours are multiples of 39054 that begin at 4, so the fourth series has 7.
  EXPECT_EQ(bar.series[0].colour, 4 * 39054);
  EXPECT_EQ(bar.series[3].colour, 7 * 39054);
  // The largest month is 10, and raising its first digit gives 20.
  EXPECT_EQ(bar.axis_maximum, 20);
}

TEST_F(ChartTest, BarChartOfReceiptsHasTheSuppliersOfTheYear) {
  open_group(1);
  // Half a year gives six values per series, one for each month from January to June.
  c->组合框_柱状图查询月份->setCurrentIndex(4);  // 上半年
  c->按钮_生成图表->click();
  const ChartContent& bar = c->柱状图控件1->content();
  // The supplier without a row (key 77) draws no series.
  EXPECT_EQ(names(bar), (QStringList{"甲公司", "乙公司"}));
  ASSERT_EQ(bar.series.size(), 2u);
  EXPECT_EQ(bar.series[0].values, (std::vector<double>{1, 1234.5, 51, 0, 0, 0}));
  ASSERT_EQ(bar.series[1].values.size(), 6u);
  // This sum of prices is not exact in binary, so it is compared with a tolerance; the round
  // amounts are compared exactly.
  EXPECT_DOUBLE_EQ(bar.series[1].values[2], 100.6);
  // The April batch of the fixture: 50 × 2.5 = 125.
  EXPECT_EQ(bar.series[1].values[3], 125);
  // The largest month is 1234.5, whose raised first digit gives 2000.
  EXPECT_EQ(bar.axis_maximum, 2000);
}

TEST_F(ChartTest, BarChartWithoutSeriesKeepsItsCaptionsOnAnAxisOfOne) {
  // Movements marked '3' are the ones this item charts. Without them no reason is found, and so
  // there is no series.
  ASSERT_TRUE(db().exec(QStringLiteral("DELETE FROM 试剂变动 WHERE 变动标志 = '3'")));
  open_group(1);
  click_item(1, 2);
  c->组合框_柱状图编排方式->setCurrentIndex(2);  // 按报损原因
  c->按钮_生成图表->click();
  const ChartContent& bar = c->柱状图控件1->content();
  EXPECT_EQ(bar.title, "2017第一季度试剂报损查询柱状图表[按报损原因]");
  EXPECT_TRUE(bar.series.empty());
  EXPECT_EQ(bar.axis_maximum, 1);
}

TEST_F(ChartTest, LineChartShowsOneSuppliersMonths) {
  // The line chart's group is already open after SetUp, so choosing the supplier is enough before
  // drawing.
  c->组合框_柱状图编排方式->setCurrentIndex(1);  // 乙公司
  c->按钮_生成图表->click();
  const ChartContent& line = c->曲线图控件1->content();
  EXPECT_EQ(line.title, "2017试剂入库曲线图[乙公司]");
  EXPECT_EQ(line.categories.size(), 12);
  ASSERT_EQ(line.series.size(), 1u);
  // The line is named after the year, since the supplier already stands in the title.
  EXPECT_EQ(line.series[0].name, "2017");
  EXPECT_DOUBLE_EQ(line.series[0].values[2], 100.6);
  EXPECT_EQ(line.series[0].values[3], 125);
  // Months without receipts count as 0, so the line still has a point for each of the twelve.
  EXPECT_EQ(line.series[0].values[4], 0);
  // The largest month is 125, which gives an axis up to 200.
  EXPECT_EQ(line.axis_maximum, 200);
}

TEST_F(ChartTest, MovementPieGroupsTheYearOrOneMonth) {
  open_group(2);
  click_item(2, 1);
  c->按钮_生成图表->click();
  const ChartContent& pie = c->饼形图控件1->content();
  EXPECT_EQ(names(pie), (QStringList{"", "检验科", "输血科"}));
  ASSERT_EQ(pie.slices.size(), 3u);
  EXPECT_EQ(pie.slices[0].value, 20);
  // The seeded 20 and 1234.5 plus the 10 and 2.5 issued in SetUp make 1267. With 20 for the
  // unnamed department and 5 for 输血科 the title's total is 1,292.00.
  EXPECT_EQ(pie.slices[1].value, 20 + 1234.5 + 10 + 2.5);
  EXPECT_EQ(pie.slices[2].colour, 4 * 245649);
  EXPECT_EQ(pie.title, "2017年全年试剂出库共计：1,292.00元， 查询方式：[按领取部门]");

  c->组合框_柱状图查询月份->setCurrentIndex(2);  // 3月
  c->按钮_生成图表->click();
  EXPECT_EQ(c->饼形图控件1->content().title, "2017年3月试剂出库共计：40.00元， 查询方式：[按领取部门]");

  // Receipts by supplier: a supplier without a row is a slice without a name, first in pinyin order.
  click_item(2, 0);
  // The month list still stands on March from the drawing above, so the whole year has to be
  // chosen again.
  c->组合框_柱状图查询月份->setCurrentIndex(12);
  c->按钮_生成图表->click();
  EXPECT_EQ(names(c->饼形图控件1->content()), (QStringList{"", "甲公司", "乙公司"}));
}

TEST_F(ChartTest, StockPiesShareOutTheStocksValue) {
  // The expected value comes straight from the stock table, independent of the grouping done for
  // the pie.
  const double value = db().scalar(QStringLiteral("SELECT SUM(数量 * 单价) FROM 库存表")).toDouble();
  open_group(3);
  // The click draws the pie at once; the button is not used for stock pies.
  click_item(3, 1);  // by place
  const ChartContent& pie = c->饼形图控件1->content();
  double sum = 0;
  for (const ChartSlice& slice : pie.slices) sum += slice.value;
  EXPECT_DOUBLE_EQ(sum, value);
  EXPECT_EQ(names(pie), (QStringList{"", "常温柜", "冷藏柜"}));  // pinyin order
  EXPECT_EQ(pie.slices[0].colour, 3245649 & 0xFFFFFF);
  EXPECT_EQ(pie.title, "库存试剂合计：" + pie_total_text(value) + "元，查询方式：[按存放地点]");

  click_item(3, 3);  // by maker: HIV抗体 has no maker row
  EXPECT_TRUE(names(c->饼形图控件1->content()).contains(""));
  click_item(3, 2);  // by supplier: the stock of supplier 77 has no slice
  EXPECT_EQ(names(c->饼形图控件1->content()), (QStringList{"甲公司", "乙公司"}));

  // With no stock the query still succeeds, so the title gives a total of 0.00 and not 未统计.
  ASSERT_TRUE(db().exec(QStringLiteral("DELETE FROM 库存表")));
  click_item(3, 0);
  EXPECT_TRUE(c->饼形图控件1->content().slices.empty());
  EXPECT_EQ(c->饼形图控件1->content().title, "库存试剂合计：0.00元，查询方式：[按试剂组别]");
}

TEST_F(ChartTest, DrawingWithoutAChoiceIsRefused) {
  const struct {
    const char* about;
    // The steps receive the test object because the table's lambdas capture nothing. This is why
    // the helpers and fields they use are public.
    std::function<void(ChartTest&)> arrange;
    QString text;
  } cases[] = {
      {"movement pie before an item", [](ChartTest& t) { t.open_group(2); }, "请在左侧选择查询方式!"},
      {"bar chart without a year",
       [](ChartTest& t) {
         // Index -1 leaves a combo box with nothing chosen.
         t.open_group(1);
         t.c->组合框_柱状图查询年度->setCurrentIndex(-1);
       },
       "请选择查询年份!"},
      {"line chart without a supplier", [](ChartTest& t) { t.c->组合框_柱状图编排方式->setCurrentIndex(-1); },
       "请在编排方式中选择供应商名称!"},
      {"line chart without months", [](ChartTest& t) { t.c->组合框_柱状图查询月份->setCurrentIndex(-1); },
       "请在查询月份中选择查询月份!"},
      // The bar chart's group left its arrangement, which groups no issues.
      {"movement pie with another group's arrangement",
       [](ChartTest& t) {
         // Clicking the item satisfies the check for a chosen query. Opening the bar chart's group
         // then replaces the arrangements with 按供应商, and coming back to the pie keeps that one.
         t.open_group(2);
         t.click_item(2, 1);
         t.open_group(1);
         t.open_group(2);
       },
       "请选择查询编排方式!"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.about);
    // Each case starts from the first group with freshly filled lists and no messages, so nothing
    // chosen in one case reaches the next.
    open_group(0);
    page->setup_chart_subpage();
    desktop->messages.clear();
    k.arrange(*this);
    c->按钮_生成图表->click();
    // Exactly one message: the first missing choice ends the drawing, and later checks add
    // nothing.
    ASSERT_EQ(desktop->messages.size(), 1u);
    EXPECT_EQ(desktop->messages[0].text, k.text);
    EXPECT_EQ(desktop->messages[0].title, "禾檀软件友情提示:");
    EXPECT_EQ(desktop->messages[0].flags, platform::kIconInformation);
  }
}

// ---------------------------------------------------------------- data

TEST_F(ChartTest, PersonsAndReasonsAreListedOnceEachWithTheMissingOneAmongThem) {
  bool ok = false;
  const std::vector<MonthlySeries> persons =
      bar_chart_series(db(), QStringLiteral("2"), SeriesColumn::Person, 2017, 1, 12, &ok);
  ASSERT_TRUE(ok);
  QStringList listed;
  for (const MonthlySeries& p : persons) listed << p.name;
  EXPECT_EQ(listed, (QStringList{"", "李四", "张三"}));  // pinyin order
  // Both indexes are 2: the third person in pinyin order is 张三, and the third month of a span that
  // starts in January is March.
  EXPECT_EQ(persons[2].amounts[2], 20);

  // The month argument is 3, so this covers March alone, unlike the series above, which spans
  // months 1 to 12.
  const std::vector<PieRow> reasons = movement_pie_rows(db(), QStringLiteral("3"), SeriesColumn::Reason, 2017, 3, &ok);
  ASSERT_TRUE(ok);
  ASSERT_EQ(reasons.size(), 1u);
  EXPECT_EQ(reasons[0].name, "过期");
  // A quantity of 10 at 1.006 each is 10.06. The amount is not rounded beforehand and is compared
  // with a tolerance.
  EXPECT_DOUBLE_EQ(reasons[0].amount, 10 * 1.006);
}

}  // namespace
