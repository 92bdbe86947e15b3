// A store of an earlier version upgraded with lines worth more than the movements' totals can
// count: while they are not counted the ledgers and the yearly summary read the movements
// themselves, and an amount past what a total holds reads "未统计", never 0 nor a saturated sum.
#include <gtest/gtest.h>

#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <memory>

#include "core/installation.h"
#include "core/program_values.h"
#include "core/session.h"
#include "platform/combo.h"
#include "platform/date_box.h"
#include "platform/grid.h"
#include "platform/tree.h"
#include "queries/chart_view.h"
#include "queries/general_ledger_pane.h"
#include "queries/query_page.h"
#include "queries/reagent_ledger_pane.h"
#include "schema/schema.h"
#include "schema/vocabulary.h"
#include "support/page_fixture.h"
#include "support/store_seed.h"

using namespace queries;
using testing_support::exec_ok;

namespace {

class UncountedLedgerTest : public testing_support::PageFixture {
 protected:
  void move(const char* flag, const QDate& day, qint64 reagent, double quantity, double price,
            const char* department = nullptr) {
    exec_ok(db(), "INSERT INTO 试剂变动 (变动标志, 登记日期, 试剂ID, 数量, 单价, 认领部门) VALUES (?, ?, ?, ?, ?, ?)",
            {QString::fromUtf8(flag), day, reagent, quantity, price,
             department ? QVariant(QString::fromUtf8(department)) : QVariant()});
  }

  // A version-27 store (today is 2017-03-11): a receipt of 1,000,000,000 at 100,000 in December
  // and an issue of all but one to 检验科 in March, beside ordinary movements, the one left in stock;
  // upgraded by the start with its totals left not counted. Then an issue and a receipt posted
  // through the triggers, which the totals count alone.
  void make_store() {
    use_database_at_version(27);
    bing = add_plain_reagent("丙", "B");
    ding = add_plain_reagent("丁", "D");
    move("1", QDate(2016, 12, 1), bing, 1000000000, 100000);
    exec_ok(db(), "INSERT INTO 供应商 (名称, 拼音代码, 停用) VALUES ('甲公司', 'JGS', ?)", {schema::kPartnerInUse});
    exec_ok(db(), "UPDATE 试剂变动 SET 供应商ID = (SELECT MAX(供应商ID) FROM 供应商)");
    move("2", QDate(2017, 3, 5), bing, 999999999, 100000, "检验科");
    move("1", QDate(2017, 2, 2), ding, 4, 5);
    move("2", QDate(2017, 2, 3), ding, 1, 5, "急诊");
    move("3", QDate(2016, 12, 5), ding, 1, 7);
    exec_ok(db(), "INSERT INTO 库存表 (试剂ID, 批号, 有效期, 数量, 单价) VALUES (?, 'A', '2018-01-01', 1, 100000)",
            {bing});
    exec_ok(db(), "INSERT INTO 库存表 (试剂ID, 批号, 有效期, 数量, 单价) VALUES (?, 'B', '2018-01-01', 3, 5)", {ding});
    // A batch beyond the limit of a reagent that never moved.
    exec_ok(db(),
            "INSERT INTO 库存表 (试剂ID, 批号, 有效期, 数量, 单价) VALUES (?, 'C', '2018-01-01', 1000000000, 100000)",
            {add_plain_reagent("戊", "W")});
    ASSERT_TRUE(core::prepare_installation().ok);
    ASSERT_FALSE(schema::movement_totals_counted(db()));
    move("1", QDate(2017, 2, 20), ding, 1, 8);
    move("2", QDate(2017, 2, 21), ding, 1, 8, "急诊");

    frame_ = std::make_unique<testing_support::FakeFrame>(db());
    page = new QueryPage(*frame_, &frame_->window());
    frame_->window().show();
    page->enter_page();
  }

  static QStringList row(const platform::Grid& g, int r, int from = 0, int count = -1) {
    QStringList out;
    for (int c = 0; c < g.column_count(); ++c) out << g.cell_text(r, c);
    return out.mid(from, count);
  }

  qint64 bing = 0, ding = 0;
  QueryPage* page = nullptr;
};

TEST_F(UncountedLedgerTest, TheYearlySummaryComesFromTheMovements) {
  make_store();
  page->单选框_总账查询->click();
  GeneralLedgerPane& general = *page->general_ledger;
  platform::Grid& g = *general.高级表格_总账查询;
  general.组合框_查询年度->setCurrentIndex(general.组合框_查询年度->findText("2017"));
  const struct {
    QRadioButton* arrangement;
    std::vector<std::pair<int, QStringList>> rows;  // grid row, its cells from the first
  } cases[] = {
      {general.单选框_按月汇总,
       {{2, {"2", "2017年2月", "13.00", "0.00", "13.00"}},
        {3, {"3", "2017年3月", "未统计", "0.00", "未统计"}},
        {13, {"", "金额合计:", "未统计", "0.00", "未统计"}}}},
      // Departments of every year: the loss's missing one, and that of the uncounted issue.
      {general.单选框_按部门汇总,
       {{1, {"1", "", "0.00", "0.00", "0.00"}},
        {2, {"2", "急诊", "13.00", "0.00", "13.00"}},
        {3, {"3", "检验科", "未统计", "0.00", "未统计"}},
        {4, {"", "部门合计:", "未统计", "0.00", "未统计"}}}},
      // Three departments a month: February opens at row 4, March at row 7.
      {general.单选框_按月份及部门明细汇总,
       {{4, {"2017年2月", "", "0.00", "0.00", "0.00", "13.00"}},
        {5, {"2017年2月", "急诊", "13.00", "0.00", "13.00", ""}},
        {7, {"2017年3月", "", "0.00", "0.00", "0.00", "未统计"}},
        {9, {"2017年3月", "检验科", "未统计", "0.00", "未统计", ""}}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arrangement->text().toStdString());
    c.arrangement->click();
    general.按钮_确定查询2->click();
    EXPECT_EQ(desktop->last_message(), "");
    for (const auto& [r, cells] : c.rows) EXPECT_EQ(row(g, r, 0, int(cells.size())), cells) << r;
  }
}

TEST_F(UncountedLedgerTest, TheGeneralLedgerSaysWhatItCannotCount) {
  make_store();
  page->单选框_总账查询->click();
  GeneralLedgerPane& general = *page->general_ledger;
  general.日期框_起始时间_总账->set_date(QDate(2016, 12, 1));
  general.日期框_终止时间_总账->set_date(QDate(2017, 3, 31));
  general.按钮_确定查询1->click();
  EXPECT_EQ(desktop->last_message(), "");
  platform::Grid& g = *general.高级表格_总账查询;
  ASSERT_EQ(g.row_count(), 3);
  EXPECT_EQ(row(g, 1, 1, 1), QStringList{"丙"});
  EXPECT_EQ(row(g, 1, 10), (QStringList{"未统计", "未统计", "0.00", "100000.00"}));
  EXPECT_EQ(row(g, 2, 10), (QStringList{"28.00", "13.00", "7.00", "15.00"}));
  // What the print's totals are given.
  const auto& amounts = general.general_ledger_amounts();
  EXPECT_FALSE(amounts[0].counted());
  EXPECT_FALSE(amounts[1].counted());
  EXPECT_EQ(amounts[2].yuan(), 7.0);
  EXPECT_EQ(amounts[3].yuan(), 100015.0);
}

TEST_F(UncountedLedgerTest, TheReagentLedgerShowsTheLineAndLeavesItsBalancesUncounted) {
  make_store();
  page->单选框_试剂台账->click();
  ReagentLedgerPane& ledger = *page->reagent_ledger;
  platform::Tree& tree = *ledger.树型框_试剂台账;
  for (int i = 0; i < tree.count_items(); ++i)
    if (tree.item_caption(i) == "丙") tree.set_current_item(i);
  platform::Grid& g = *ledger.高级表格_试剂台账;
  const struct {
    int period;                                     // 建账以来, 本年台账
    std::vector<std::pair<int, QStringList>> rows;  // grid row, its cells 6 to 17
  } cases[] = {
      {0,
       {{2,
         {"1000000000", "100000.00", "100000000000000.00", "", "", "", "", "", "", "1000000000", "未统计", "未统计"}},
        {3, {"", "", "", "999999999", "100000.00", "99999999900000.00", "", "", "", "1", "未统计", "未统计"}},
        {4,
         {"1000000000", "未统计", "未统计", "999999999", "未统计", "未统计", "0", "0.00", "0.00", "1", "未统计",
          "未统计"}}}},
      // The receipt brought forward into the opening row.
      {1,
       {{2,
         {"1000000000", "未统计", "未统计", "0", "0.00", "0.00", "0", "0.00", "0.00", "1000000000", "未统计",
          "未统计"}},
        {3, {"", "", "", "999999999", "100000.00", "99999999900000.00", "", "", "", "1", "未统计", "未统计"}},
        {4, {"0", "0.00", "0.00", "999999999", "未统计", "未统计", "0", "0.00", "0.00", "1", "未统计", "未统计"}}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.period);
    ledger.组合框_台账周期->setCurrentIndex(c.period);
    emit ledger.组合框_台账周期->activated(c.period);
    EXPECT_EQ(desktop->last_message(), "");
    for (const auto& [r, cells] : c.rows) EXPECT_EQ(row(g, r, 6, 12), cells) << r;
  }
}

TEST_F(UncountedLedgerTest, ChartsLeaveOutWhatTheyCannotCountAndSaySo) {
  make_store();
  page->单选框_图文报表->click();
  ChartSubpage& c = *page->chart_subpage;
  const auto choose = [&](int group, int item, const char* year, int months) {
    c.卷帘式菜单_图文报表->setCurrentIndex(group);
    QListWidget* list = c.卷帘式菜单_图文报表->group_list(group);
    list->setCurrentRow(item);
    emit list->itemClicked(list->item(item));
    if (year) c.组合框_柱状图查询年度->setCurrentIndex(c.组合框_柱状图查询年度->findText(year));
    if (months >= 0) c.组合框_柱状图查询月份->setCurrentIndex(months);
    if (group != 3) c.按钮_生成图表->click();
    EXPECT_EQ(desktop->last_message(), "");
  };
  const auto series = [](const ChartContent& content) {
    std::vector<std::pair<QString, std::vector<double>>> out;
    for (const ChartSeries& s : content.series) out.emplace_back(s.name, s.values);
    return out;
  };
  const auto slices = [](const ChartContent& content) {
    std::vector<std::pair<QString, double>> out;
    for (const ChartSlice& s : content.slices) out.emplace_back(s.name, s.value);
    return out;
  };
  using Series = std::vector<std::pair<QString, std::vector<double>>>;
  using Slices = std::vector<std::pair<QString, double>>;

  choose(1, 1, "2017", 0);  // issues by department, the first quarter
  const ChartContent& bar = c.柱状图控件1->content();
  EXPECT_EQ(series(bar), (Series{{"急诊", {0, 13, 0}}, {"检验科(3月未统计)", {0, 0, 0}}}));
  EXPECT_EQ(bar.axis_maximum, 20);

  choose(0, 0, "2016", 6);  // receipts of the supplier over the year
  EXPECT_EQ(series(c.曲线图控件1->content()), (Series{{"2016(12月未统计)", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}}}));

  choose(2, 1, "2017", 12);  // issues by department, the whole year
  const ChartContent& pie = c.饼形图控件1->content();
  EXPECT_EQ(slices(pie), (Slices{{"急诊", 13}, {"检验科", 0}}));
  EXPECT_EQ(pie.title, "2017年全年试剂出库共计：未统计， 查询方式：[按领取部门]");

  choose(3, 0, nullptr, -1);  // the stock by group
  EXPECT_EQ(slices(c.饼形图控件1->content()), (Slices{{"生化", 0}}));
  EXPECT_EQ(c.饼形图控件1->content().title, "库存试剂合计：未统计，查询方式：[按试剂组别]");
}

}  // namespace
