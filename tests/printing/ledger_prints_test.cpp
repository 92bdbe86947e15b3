// The ledger prints: the table each builds from its grid, its PDF, and the handlers' refusals.
#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>

#include "core/session.h"
#include "platform/grid.h"
#include "platform/print_table.h"
#include "printing/ledger_prints.h"
#include "support/fixture.h"

using namespace testing_support;

namespace {

// Pages count from 1, and a last of 0 reads to the end of the document. The final "-" sends the
// text to standard output, where it is collected. A failed run marks the test failed and returns
// an empty string, so the caller's own checks then fail as well.
QString pdf_text(const QString& path, int first = 1, int last = 0) {
  QStringList args = {QStringLiteral("-layout"), QStringLiteral("-f"), QString::number(first)};
  if (last > 0) args << QStringLiteral("-l") << QString::number(last);
  args << path << QStringLiteral("-");
  QProcess p;
  p.start(QStringLiteral("pdftotext"), args);
  // waitForFinished is also false when the program could not be started, so a missing pdftotext
  // ends here too.
  if (!p.waitForFinished(60000) || p.exitCode() != 0) {
    ADD_FAILURE() << "pdftotext failed (poppler-utils installed?)";
    return {};
  }
  return QString::fromUtf8(p.readAllStandardOutput());
}

// The first entry of rows becomes the grid's row 0 and sets the column count; the rest are
// appended under it. rows must hold at least one entry, since front() is read unchecked.
void fill(platform::Grid& grid, const QList<QStringList>& rows) {
  grid.set_column_count(int(rows.front().size()));
  grid.set_row_count(1);
  for (int c = 0; c < rows.front().size(); ++c) grid.put_cell(0, c, rows.front()[c]);
  grid.append_rows(rows.mid(1));
}

const QStringList kLedgerHeadings = {"序号", "试剂名称", "试剂规格", "生产厂家", "试剂组别", "入库量", "出库量",
                                     "报损量", "库存量", "单位", "入库金额", "出库金额", "报损金额", "库存金额"};

// The blank loss quantity and the loss amount "abc" are there on purpose: totals must cope with
// cells that hold no number. Each line also takes 1 out and leaves 2 in stock, so three lines give
// 3 and 6.
QStringList reagent_line(const QString& name, const QString& in, const QString& in_amount) {
  return {"1", name, "50T", "罗氏", "免疫", in, "1", "", "2", "盒", in_amount, "10.00", "abc", "20.00"};
}

// A reagent ledger grid: two heading rows, the lines, the totals row.
QList<QStringList> reagent_ledger_rows(const QList<QStringList>& lines, const QString& totals_label) {
  // The heading rows are nearly blank, so full headings found in a print can only come from the
  // builder and not from the grid.
  QStringList h1(19), h2(19);
  h1[0] = "序号";
  h2[6] = "数量";
  QList<QStringList> rows = {h1, h2};
  rows << lines;
  QStringList totals(19);
  // The label sits in the second column here, while the print is expected to show it in the first.
  totals[1] = totals_label;
  totals[15] = "3";
  rows << totals;
  return rows;
}

QStringList movement(int i, const QString& kind, const QString& slip) {
  QStringList r(19);
  r[0] = QString::number(i);
  r[1] = "2017-03-0" + QString::number(i % 9 + 1);
  r[2] = kind;
  r[3] = slip;
  r[4] = "乙肝表面抗原";
  r[5] = "科华";
  r[6] = "5";
  r[15] = "5";
  r[18] = "张三";
  return r;
}

// A reagent ledger source naming only its grid.
printing::ReagentLedgerSource ledger_only(const platform::Grid& grid) {
  printing::ReagentLedgerSource source;
  // The source keeps only a pointer, so the grid must outlive it.
  source.grid = &grid;
  return source;
}

// One table serves a whole test, so a test that builds several prints also checks that each build
// replaces the one before. Each PDF gets its own numbered file in a folder removed with the
// fixture.
class LedgerPrintTest : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    core::session().unit_short_name = "某医院";
    // The tests of refusals overwrite this text with one that holds a 0 or is too short.
    core::session().current_permission_text = QString(33, '1');
  }
  QString pdf(const platform::PrintTable& t) {
    const QString path = dir.filePath(QStringLiteral("ledger%1.pdf").arg(++pdfs));
    // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
    // returns a value.
    EXPECT_TRUE(t.render_to_pdf(path));
    return path;
  }
  QTemporaryDir dir;
  int pdfs = 0;
  platform::PrintTable table;
};

TEST_F(LedgerPrintTest, AGeneralLedgerOfThreeReagentsPrintsItsConditionsAndTotals) {
  platform::Grid grid;
  fill(grid, {kLedgerHeadings, reagent_line("乙肝表面抗原", "10", "1234.50"), reagent_line("血糖试剂", "2.5", "100.25"),
              reagent_line("尿常规", "", "1,000,000.00")});
  // The pane's exact sums, in millionths (the cells show each rounded); the issues' past what
  // they hold.
  const std::array<platform::MillionthsTotal, 4> amounts = {1001334750000, platform::MillionthsTotal::uncounted(), 0,
                                                            60005000};
  // The amounts follow the order of the last four columns. 60005000 millionths is 60.005 and
  // prints as 60.01, whereas the three cells of 20.00 would add up to 60.00: the printed total
  // comes from these sums, not from the cells.
  printing::build_general_ledger_print(table, {&grid, "全部组别试剂", QDate(2017, 3, 1), QDate(2017, 3, 11), amounts},
                                       QDate(2017, 3, 12));
  // Title, conditions, headings, three lines and totals make seven rows.
  ASSERT_EQ(table.print_table_row_count(), 7);
  EXPECT_EQ(table.header_row_count(), 3);
  const auto texts = table.printed_texts();
  EXPECT_EQ(texts[0][0], "某医院试剂总账报表");
  EXPECT_EQ(texts[1][0], "打印时间：2017年3月12日       查询条件：〖全部组别试剂〗 时间:2017年3月1日－2017年3月11日");
  EXPECT_EQ(texts[2], kLedgerHeadings);
  // The quantities, unlike the amounts, are added up from the cells: 10 + 2.5 + blank gives 12.5,
  // and three blank losses give 0. An uncounted amount prints as words instead of a figure.
  EXPECT_EQ(texts[6], (QStringList{"查  询  合  计：", "", "", "", "", "12.5", "3", "0", "6", "", "￥1001334.75",
                                   "未统计", "￥0.00", "￥60.01"}));
  // merge_at counts rows and columns from 1, printed_texts from 0, so row 7 here is texts[6]. The
  // totals label is merged up to column 5 and the first quantity stands alone.
  EXPECT_NE(table.merge_at(7, 5), nullptr);
  EXPECT_EQ(table.merge_at(7, 6), nullptr);
  const platform::PrintSettings s = table.get_print_settings();
  EXPECT_EQ(s.orientation, 1);
  EXPECT_EQ((std::array{s.margin_left, s.margin_right, s.margin_top, s.margin_bottom}), (std::array{160, 160, 150, 200}));

  const QString text = pdf_text(pdf(table));
  for (const char* expected : {"某医院试剂总账报表", "全部组别试剂", "库存金额", "血糖试剂", "1001334.75", "计："})
    EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
}

TEST_F(LedgerPrintTest, TheGeneralLedgerHandlerLeavesSummariesAloneAndRefusesEmptyOrUnrightedPrints) {
  platform::Grid summary, one_column, empty, ledger;
  fill(summary, {{"月份", "出库金额", "报损金额", "合计金额", "备注"}, {"1月", "1", "0", "1", ""}});
  fill(one_column, {{"月份"}});
  fill(empty, {kLedgerHeadings});
  fill(ledger, {kLedgerHeadings, reagent_line("乙肝表面抗原", "10", "1")});
  // The two summary grids must be passed over in silence, as they are not this handler's to print.
  // The ledger with headings only and the one without the right each get a single message.
  const struct {
    const platform::Grid* grid;
    const char* permissions;
    const char* message;  // "" none
  } cases[] = {
      {&summary, "", ""},
      {&one_column, "", ""},
      {&empty, "", "目前还没有可打印的总账查询报表内容！"},
      {&ledger, "11111111111111111111111111011", "用户〖管理员〗目前没有打印总账查询报表的权限，如果要使用本功能请与管理员联系！"},
  };
  for (const auto& c : cases) {
    // The first three cases have an empty text, which refuses nothing, so their outcome depends on
    // the grid alone.
    core::session().current_permission_text = c.permissions;
    desktop->messages.clear();
    EXPECT_FALSE(printing::print_general_ledger(table, {c.grid, "全部组别试剂", {}, {}, {}}, nullptr));
    if (*c.message) {
      ASSERT_EQ(desktop->messages.size(), 1u) << c.message;
      EXPECT_EQ(desktop->messages[0].text, QString::fromUtf8(c.message));
    } else {
      EXPECT_TRUE(desktop->messages.empty());
    }
  }
  // Checked before the print below, which does open a preview.
  EXPECT_EQ(table.preview(), nullptr);
  // A permission text too short to hold the right grants it.
  core::session().current_permission_text = "1";
  EXPECT_TRUE(printing::print_general_ledger(table, {&ledger, "全部组别试剂", {}, {}, {}}, nullptr));
  EXPECT_NE(table.preview(), nullptr);
}

TEST_F(LedgerPrintTest, AReagentLedgerCopiesItsLinesUnderItsOwnHeadingsWithTheFooter) {
  platform::Grid grid;
  fill(grid, reagent_ledger_rows({movement(1, "入库", "[入]001"), movement(2, "出库", "[出]001"), movement(3, "报损", "[损]001")},
                                 "周 期 数 量 统 计 合 计:"));
  core::session().current_user_name = "张三";
  // The name with the stopped mark goes into the title, the plain name into the line of details
  // under it.
  printing::build_reagent_ledger_print(
      table, {&grid, "乙肝表面抗原(已停用)", "乙肝表面抗原", "50T", "盒", "科华", true}, QDate(2017, 3, 11));
  // Title, details, two heading rows, three movements, totals and footer make nine rows.
  ASSERT_EQ(table.print_table_row_count(), 9);
  const auto texts = table.printed_texts();
  EXPECT_EQ(texts[0][0], "〖乙肝表面抗原(已停用)〗台账");
  EXPECT_EQ(texts[1][0], "        试剂名称:乙肝表面抗原       规格:50T     单位:盒   生产厂家:科华");
  EXPECT_EQ(texts[2][12], "报损信息");
  EXPECT_EQ(texts[3].mid(12, 6), (QStringList{"数量", "单价", "金额", "数量", "单价", "金额"}));
  EXPECT_EQ(texts[2][18], "经办人");
  // A movement is copied across all 19 columns, blanks included.
  EXPECT_EQ(texts[4], movement(1, "入库", "[入]001"));
  EXPECT_EQ(texts[7][0], "周 期 数 量 统 计 合 计:");
  EXPECT_EQ(texts[7][15], "3");
  // Row 8 is texts[7]: the label moved to the first column spreads over columns 1 to 6.
  const platform::PrintMerge* totals = table.merge_at(8, 1);
  ASSERT_NE(totals, nullptr);
  EXPECT_EQ(totals->column2, 6);
  EXPECT_EQ(texts[8][0], "        打印人员:张三              打印时间:2017年3月11日");
  // The footer has no borders, while the totals row above it is bordered to its last column.
  EXPECT_EQ(table.cell(9, 1).borders, 0);
  EXPECT_NE(table.cell(8, 19).borders, 0);
}

TEST_F(LedgerPrintTest, APeriodLedgerOpensWithItsCarryOverRow) {
  QStringList opening(19);
  opening[0] = "0";
  opening[1] = "承历史数据〖2017-03-01〗前";
  // This cell lies under the merged carry-over text, columns 2 to 6 counted from 1, so its own
  // text must not be printed. The quantity at index 15 lies outside the merge and stays.
  opening[5] = "hidden";
  opening[15] = "7";
  // The second pass has no carry-over row and builds on the same table, so nothing of the first
  // may remain.
  for (const QList<QStringList>& lines : {QList<QStringList>{opening}, QList<QStringList>{}}) {
    platform::Grid grid;
    fill(grid, reagent_ledger_rows(lines, "周 期 内 数 量 统 计 合 计:"));
    printing::build_reagent_ledger_print(table, {&grid, "乙肝", "乙肝", "", "", "", false}, QDate(2017, 3, 11));
    const auto texts = table.printed_texts();
    // Six rows are fixed: title, details, two headings, totals and footer. The opening row makes
    // seven.
    ASSERT_EQ(table.print_table_row_count(), 6 + int(lines.size()));
    if (!lines.isEmpty()) {
      EXPECT_EQ(texts[4][0], "0");
      EXPECT_EQ(texts[4][1], "承历史数据〖2017-03-01〗前");
      EXPECT_EQ(texts[4][5], "");
      EXPECT_EQ(texts[4][15], "7");
      const platform::PrintMerge* carry = table.merge_at(5, 2);
      ASSERT_NE(carry, nullptr);
      EXPECT_EQ(carry->column2, 6);
    }
    // The totals row comes just before the footer, whatever the number of lines.
    EXPECT_EQ(texts[table.print_table_row_count() - 2][0], "周 期 内 数 量 统 计 合 计:");
  }
}

TEST_F(LedgerPrintTest, ALongReagentLedgerRepeatsBothHeadingRowsOnPageTwo) {
  QList<QStringList> lines;
  // The slip number is padded to three digits, so 7 becomes [入]007. Sixty lines are enough to run
  // on to a second page.
  for (int i = 1; i <= 60; ++i) lines << movement(i, "入库", QStringLiteral("[入]%1").arg(i, 3, 10, QLatin1Char('0')));
  platform::Grid grid;
  fill(grid, reagent_ledger_rows(lines, "周 期 数 量 统 计 合 计:"));
  printing::build_reagent_ledger_print(table, {&grid, "乙肝表面抗原", "乙肝表面抗原", "", "", "", true}, QDate(2017, 3, 11));
  // Only page 2 is read; otherwise the headings of page 1 would satisfy the checks.
  const QString page2 = pdf_text(pdf(table), 2, 2);
  for (const char* expected : {"〖乙肝表面抗原〗台账", "入库信息", "数量", "单价", "经办人"})
    EXPECT_TRUE(page2.contains(QString::fromUtf8(expected))) << expected << "\n" << page2.toStdString();
}

TEST_F(LedgerPrintTest, TheReagentLedgerHandlerRefusesHeadingsOnlyAndWithoutTheRight) {
  platform::Grid headings, ledger;
  // Taking the first two rows drops the totals row, and without it the ledger counts as having
  // nothing to print.
  fill(headings, reagent_ledger_rows({}, "x").mid(0, 2));
  fill(ledger, reagent_ledger_rows({}, "周 期 数 量 统 计 合 计:"));
  desktop->messages.clear();
  EXPECT_FALSE(printing::print_reagent_ledger(table, ledger_only(headings), nullptr));
  ASSERT_EQ(desktop->messages.size(), 1u);
  EXPECT_EQ(desktop->messages[0].text, "目前还没有可打印的试剂台账信息！");
  core::session().current_permission_text = "11111111111111111111111111011";
  desktop->messages.clear();
  EXPECT_FALSE(printing::print_reagent_ledger(table, ledger_only(ledger), nullptr));
  ASSERT_EQ(desktop->messages.size(), 1u);
  EXPECT_EQ(desktop->messages[0].text, "用户〖管理员〗目前没有打印试剂台账报表的权限，如果要使用本功能请与管理员联系！");
  EXPECT_EQ(table.preview(), nullptr);
  // An empty text is too short to hold the right, so it no longer refuses the print.
  core::session().current_permission_text.clear();
  // Headings and totals alone print the single totals row.
  EXPECT_TRUE(printing::print_reagent_ledger(table, ledger_only(ledger), nullptr));
  EXPECT_EQ(table.print_table_row_count(), 6);
}

TEST_F(LedgerPrintTest, AByMonthSummaryPrintsTwelveMonthsUnderItsTotalsLabel) {
  QList<QStringList> rows = {{"序号", "月   份", "出库金额", "报损金额", "合计金额"}};
  for (int m = 1; m <= 12; ++m)
    rows << QStringList{QString::number(m), QStringLiteral("%1月").arg(m), "10.00", "1.00", "11.00"};
  // The grid's label "金额合计:" stands in the second column; the print shows its own wording,
  // "合计金额:", in the first.
  rows << QStringList{"", "金额合计:", "120.00", "12.00", "132.00"};
  platform::Grid grid;
  fill(grid, rows);
  // The mode text of the last mode button clicked, else the selected button's.
  for (const auto& [grouping, mode_text] : {std::pair{"按部门汇总", "按部门汇总"}, std::pair{"", "按月汇总"}}) {
    // The grouping text is printed as given, even where it disagrees with the mode, as in the
    // first pair. An empty one falls back on the text that belongs to ByMonth.
    printing::build_consumption_summary_print(table, {&grid, printing::SummaryMode::ByMonth, grouping, 0},
                                              QDate(2017, 3, 11));
    EXPECT_EQ(table.printed_texts()[1][0], QString("打印时间：2017年3月11日    查询条件：") + mode_text);
  }
  // Title, conditions, headings, twelve months and totals make sixteen rows, so row 15 is December
  // and row 16, the taller one, holds the totals.
  ASSERT_EQ(table.print_table_row_count(), 16);
  const auto texts = table.printed_texts();
  EXPECT_EQ(texts[0][0], "某医院试剂总账报表");
  EXPECT_EQ(texts[15], (QStringList{"合计金额:", "", "120.00", "12.00", "132.00"}));
  EXPECT_EQ(table.row_height(15), 35);
  EXPECT_EQ(table.row_height(16), 60);
  EXPECT_EQ(table.get_print_settings().orientation, 2);
  const QString text = pdf_text(pdf(table));
  for (const char* expected : {"某医院试剂总账报表", "出库金额", "12月", "132.00", "合计金额:"})
    EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
}

TEST_F(LedgerPrintTest, AMonthAndDepartmentSummaryMergesEachMonthBlock) {
  QList<QStringList> rows = {{"月  份", "领取部门", "出库金额", "报损金额", "部门合计", "月份合计"}};
  for (int m = 1; m <= 12; ++m)
    for (const char* department : {"检验科", "急诊", "病房"})
      rows << QStringList{QStringLiteral("%1月").arg(m), department, "1.00", "0.00", "1.00", "3.00"};
  rows << QStringList{"", "金额合计:", "36.00", "0.00", "36.00", ""};
  platform::Grid grid;
  fill(grid, rows);
  printing::build_consumption_detail_print(
      table, {&grid, printing::SummaryMode::ByMonthAndDepartment, "按月份及部门明细汇总", 0}, QDate(2017, 3, 11));
  // Three rows on top, 12 x 3 department lines and the totals row make 40.
  ASSERT_EQ(table.print_table_row_count(), 40);
  // Rows count from 1: January fills rows 4 to 6 and December 37 to 39. The month and its total,
  // columns 1 and 6, are each merged down the block.
  for (int first = 4; first <= 37; first += 3)
    for (int column : {1, 6}) {
      const platform::PrintMerge* m = table.merge_at(first, column);
      ASSERT_NE(m, nullptr) << first;
      EXPECT_EQ(m->row1, first);
      EXPECT_EQ(m->row2, first + 2);
    }
  // The heading row directly above the first block must not be drawn into its merge.
  EXPECT_EQ(table.merge_at(3, 1), nullptr);
  ASSERT_NE(table.merge_at(40, 6), nullptr);
  // In the totals row the last two columns are joined, since the grid has no month total there.
  EXPECT_EQ(table.merge_at(40, 6)->column1, 5);
  const QString text = pdf_text(pdf(table));
  for (const char* expected : {"某医院试剂总账明细报表", "按月份及部门明细汇总", "月份合计", "12月", "病房", "36.00"})
    EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
}

TEST_F(LedgerPrintTest, TheSummaryHandlerLeavesTheLedgerAloneAndRefusesTheEmptiedGrid) {
  platform::Grid ledger, emptied;
  fill(ledger, {kLedgerHeadings, reagent_line("乙肝表面抗原", "10", "1")});
  // A single blank cell stands for the emptied grid. Unlike the ledger, which is passed over
  // without a word, it is answered with the message that there is nothing to print.
  fill(emptied, {{""}});
  EXPECT_FALSE(printing::print_consumption_summary(table, {&ledger, printing::SummaryMode::ByMonth, "", 0}, nullptr));
  EXPECT_TRUE(desktop->messages.empty());
  EXPECT_FALSE(printing::print_consumption_summary(table, {&emptied, printing::SummaryMode::ByMonth, "", 0}, nullptr));
  ASSERT_EQ(desktop->messages.size(), 1u);
  EXPECT_EQ(desktop->messages[0].text, "目前还没有可打印的总账查询报表内容！");
  EXPECT_EQ(table.preview(), nullptr);
}

}  // namespace
