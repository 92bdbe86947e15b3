// Money that agrees with itself: receipts of 2 x 12.345 and 3 x 0.125 and the issues drawn on them
// give the same figures on every slip, caption, report, ledger and summary that shows them. Each
// line shows its amount rounded; each total is the exact sum of the stored amounts, rounded once.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "issuing/issuing_page.h"
#include "platform/combo.h"
#include "platform/date_box.h"
#include "platform/grid.h"
#include "platform/tree.h"
#include "queries/general_ledger_pane.h"
#include "queries/query_page.h"
#include "queries/reagent_ledger_pane.h"
#include "receiving/inbound_page.h"
#include "shell/main_window.h"
#include "shell/shell_test_fixture.h"
#include "stock/overview_window.h"

using namespace testing_support;

namespace {

class AmountTotalsTest : public MainWindowFixture {
 protected:
  void SetUp() override {
    ShellFixture::SetUp();
    seed_store(db());
    desktop->clock = QDateTime(QDate(2017, 12, 20), QTime(9, 0));
    StoreSeed seed(db());
    auto receive = [&](qint64 reagent, const QString& slip, double quantity, double price) {
      return seed.receive({.reagent = reagent, .supplier = kSupplierJia, .slip = slip, .date = {2017, 12, 11},
                           .quantity = quantity, .price = price})
          .movement;
    };
    const qint64 a = receive(kHepatitisB, "[入]20171211-001", 2, 12.345);
    const qint64 b = receive(kGlucose, "[入]20171211-002", 3, 0.125);
    auto issue = [&](qint64 batch, double quantity, const QString& slip, const QString& department) {
      seed.issue({.batch = batch, .quantity = quantity, .slip = slip, .date = {2017, 12, 12}, .department = department});
    };
    // 24.69 + 0.125 on one slip; two more half cents to two other departments.
    issue(a, 2, "[出]20171212-001", "检验科");
    issue(b, 1, "[出]20171212-001", "检验科");
    issue(b, 1, "[出]20171212-002", "门诊");
    issue(b, 1, "[出]20171212-003", "急诊");
    open_main_window();
  }
  QStringList printed_row(int row) { return window->数据源_打印.printed_texts()[size_t(row)]; }
  QStringList grid_row(const platform::Grid& g, int row) {
    QStringList out;
    for (int c = 0; c < g.column_count(); ++c) out << g.cell_text(row, c);
    return out;
  }
  // The printed slip's total row: the capital amount and the figure.
  std::pair<QString, QString> slip_total() {
    const auto texts = window->数据源_打印.printed_texts();
    const QStringList total = texts[texts.size() - 2];
    QStringList filled;
    for (const QString& t : total)
      if (!t.isEmpty()) filled << t;
    return {filled.value(1), filled.value(2)};
  }
};

TEST_F(AmountTotalsTest, SlipLinesTotalsReportsLedgersAndSummariesAgreeToTheCent) {
  // Each receiving slip: its line, its caption, its printed total and capital amount.
  receiving::InboundPage& inbound = *window->inbound_page();
  window->enter_page(window->标签_试剂入库);
  const struct {
    const char* slip;
    const char* line;
    const char* capital;
  } slips[] = {{"[入]20171211-001", "24.69", "贰拾肆元陆角玖分"}, {"[入]20171211-002", "0.38", "叁角捌分"}};
  for (const auto& s : slips) {
    SCOPED_TRACE(s.slip);
    inbound.编辑框_入库单号->setText(s.slip);
    inbound.list_inbound_slip();
    ASSERT_EQ(inbound.高级表格_入库信息->row_count(), 2);
    EXPECT_EQ(inbound.高级表格_入库信息->cell_text(1, 10), s.line);
    EXPECT_TRUE(inbound.标签_入库试剂信息->text().endsWith(QStringLiteral("金额总计：￥") + s.line));
    window->print_compact_inbound_slip();
    EXPECT_EQ(slip_total(), std::pair(QString::fromUtf8(s.capital), QString::fromUtf8(s.line)));
  }

  // The issue slip of 2 x 12.345 and 1 x 0.125: 24.815, shown and printed 24.82 (the prices as
  // shown, 12.35 and 0.13, made 24.83).
  issuing::IssuingPage& issuing = *window->issuing_page();
  window->enter_page(window->标签_试剂出库);
  issuing.编辑框_出库单号->setText("[出]20171212-001");
  issuing.show_outbound_slip();
  ASSERT_EQ(issuing.高级表格_出库信息->row_count(), 3);
  EXPECT_EQ(issuing.高级表格_出库信息->cell_text(1, 11), "24.69");
  EXPECT_EQ(issuing.高级表格_出库信息->cell_text(2, 11), "0.13");
  EXPECT_TRUE(issuing.标签_出库试剂信息->text().endsWith("金额总计：￥24.82"));
  window->print_outbound_slip();
  EXPECT_EQ(slip_total(), std::pair(QStringLiteral("贰拾肆元捌角贰分"), QStringLiteral("24.82")));

  // December's receipts: the query's caption and its printed report.
  queries::QueryPage& query = *window->query_page();
  window->enter_page(window->标签_报表查询);
  query.单选框_入库查询->click();
  query.单选框_本月->setChecked(true);
  query.按钮_确定查询->click();
  ASSERT_EQ(query.高级表格_出入库查询->row_count(), 3);
  EXPECT_TRUE(query.标签_查询信息->text().endsWith("合计金额：￥25.07")) << query.标签_查询信息->text().toStdString();
  query.按钮_打印查询报表->click();
  EXPECT_EQ(printed_row(5)[2], "人民币：贰拾伍元零柒分");
  EXPECT_EQ(printed_row(5)[9], "￥25.07");

  // The general ledger of December: each reagent's amounts, and the printed totals.
  query.单选框_总账查询->click();
  queries::GeneralLedgerPane& ledger = *query.general_ledger;
  ledger.日期框_起始时间_总账->set_date(QDate(2017, 12, 1));
  ledger.日期框_终止时间_总账->set_date(QDate(2017, 12, 31));
  ledger.按钮_确定查询1->click();
  const platform::Grid& general = *ledger.高级表格_总账查询;
  ASSERT_EQ(general.row_count(), 3);
  // 血糖试剂 before 乙肝表面抗原, in pinyin order.
  EXPECT_EQ(grid_row(general, 1).mid(10, 3), (QStringList{"0.38", "0.38", "0.00"}));
  EXPECT_EQ(grid_row(general, 2).mid(10, 3), (QStringList{"24.69", "24.69", "0.00"}));
  ledger.按钮_打印查询报表1->click();
  EXPECT_EQ(printed_row(5).mid(10, 3), (QStringList{"￥25.07", "￥25.07", "￥0.00"}));

  // The year's issues by month and by department: one total, 25.065 rounded once (the three
  // departments' cells, 24.82 + 0.13 + 0.13, made 25.08).
  const struct {
    QRadioButton* radio;
    int december;  // the grid row of December, or 0
    const char* conditions;
  } summaries[] = {{ledger.单选框_按月汇总, 12, "查询条件：2017年 按月汇总"},
                   {ledger.单选框_按部门汇总, 0, "查询条件：2017年 按部门汇总"}};
  for (const auto& s : summaries) {
    s.radio->click();
    ledger.按钮_确定查询2->click();
    const platform::Grid& g = *ledger.高级表格_总账查询;
    ASSERT_GE(g.row_count(), 3);
    EXPECT_EQ(grid_row(g, g.row_count() - 1).mid(2), (QStringList{"25.07", "0.00", "25.07"}));
    if (s.december) {
      EXPECT_EQ(grid_row(g, s.december).mid(2), (QStringList{"25.07", "0.00", "25.07"}));
    }
    ledger.按钮_打印总账查询报表->click();
    const auto texts = window->数据源_打印.printed_texts();
    EXPECT_EQ(texts.back().mid(2), (QStringList{"25.07", "0.00", "25.07"}));
    EXPECT_TRUE(texts[1][0].endsWith(QString::fromUtf8(s.conditions))) << texts[1][0].toStdString();  // names its year
  }
  const platform::Grid& by_department = *ledger.高级表格_总账查询;
  QStringList departments;
  for (int r = 1; r < by_department.row_count(); ++r)
    if (by_department.cell_text(r, 2) != "0.00") departments << grid_row(by_department, r).mid(1).join('|');
  EXPECT_EQ(departments, (QStringList{"急诊|0.13|0.00|0.13", "检验科|24.82|0.00|24.82", "门诊|0.13|0.00|0.13",
                                      "部门合计:|25.07|0.00|25.07"}));
}

// Amounts a keeper reads carry two decimals, whatever the stored value: the reagent ledger's rows,
// the overview and the batch-issue listing, with a line of the largest value the pages take.
class AmountDecimalsTest : public MainWindowFixture {
 protected:
  void SetUp() override {
    ShellFixture::SetUp();
    seed_store(db());
    desktop->clock = QDateTime(QDate(2017, 12, 20), QTime(9, 0));
    StoreSeed seed(db());
    const struct {
      qint64 reagent;
      double quantity, price;
    } lines[] = {{kHepatitisB, 1, 9876543.215}, {kGlucose, 100, 71}, {kHiv, 96, 555.55}};
    for (const auto& l : lines)
      seed.receive({.reagent = l.reagent, .supplier = kSupplierJia, .slip = "[入]20171211-001", .date = {2017, 12, 11},
                    .expiry = {2019, 1, 1}, .quantity = l.quantity, .price = l.price});
    open_main_window();
  }
};

TEST_F(AmountDecimalsTest, LedgerRowsTheOverviewAndTheBatchListingShowTwoDecimals) {
  // The batch-issue listing of the slip: price and amount.
  issuing::IssuingPage& issuing = *window->issuing_page();
  window->enter_page(window->标签_试剂出库);
  issuing.组合框_出库模式->set_current_index(1);
  issuing.switch_issue_mode();
  issuing.组合框_批量出库->set_current_index(issuing.组合框_批量出库->find_text("[入]20171211-001"));
  issuing.list_batch_issue_lines();
  const platform::Grid& listing = *issuing.高级表格_出库检索;
  ASSERT_EQ(listing.row_count(), 4);
  QStringList listed;
  for (int r = 1; r < 4; ++r) listed << listing.cell_text(r, 9) + " " + listing.cell_text(r, 11);
  EXPECT_EQ(listed, (QStringList{"9876543.22 ￥9876543.22", "71.00 ￥7100.00", "555.55 ￥53332.80"}));

  // The reagent ledger's movement row and totals: price, amount, average and balance.
  queries::QueryPage& query = *window->query_page();
  window->enter_page(window->标签_报表查询);
  query.单选框_试剂台账->click();
  platform::Tree& tree = *query.reagent_ledger->树型框_试剂台账;
  int item = -1;
  for (int i = 0; i < tree.count_items(); ++i)
    if (tree.item_caption(i) == "乙肝表面抗原") item = i;
  ASSERT_GE(item, 0);
  tree.set_current_item(item);
  const platform::Grid& ledger = *query.reagent_ledger->高级表格_试剂台账;
  ASSERT_EQ(ledger.row_count(), 2 + 1 + 1 + 1);  // headers, opening, the receipt, totals
  for (int r : {3, 4}) {
    SCOPED_TRACE(r);
    EXPECT_EQ(ledger.cell_text(r, 7), "9876543.22");
    EXPECT_EQ(ledger.cell_text(r, 8), "9876543.22");
    EXPECT_EQ(ledger.cell_text(r, 16), "9876543.22");
    EXPECT_EQ(ledger.cell_text(r, 17), "9876543.22");
  }
  EXPECT_EQ(ledger.cell_text(2, 17), "0.00");  // nothing before the year

  // The overview: amounts with two decimals, counts whole. 9876543.215 + 7100 + 53332.8.
  stock::OverviewWindow overview;
  ASSERT_TRUE(overview.connected());
  for (QLabel* label : {overview.标签_所有入库, overview.标签_本年入库, overview.标签_本月入库, overview.标签_全部库存})
    EXPECT_EQ(label->text(), "9936976.02") << label->objectName().toStdString();
  EXPECT_EQ(overview.标签_所有出库->text(), "0.00");
  EXPECT_EQ(overview.标签_全部试剂品种->text(), "5");
}

}  // namespace
