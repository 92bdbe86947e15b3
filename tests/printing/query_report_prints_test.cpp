// The movement and stock reports of the query page: the table each builds from its grid, the
// PDF, and the handlers' refusals.
#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>
#include <functional>
#include <map>

#include "core/session.h"
#include "platform/grid.h"
#include "platform/print_table.h"
#include "platform/texts.h"
#include "printing/query_report_prints.h"
#include "queries/movement_query_rules.h"
#include "queries/stock_query_data.h"
#include "queries/stock_query_rules.h"
#include "support/fixture.h"

using namespace testing_support;
using movements::MovementKind;
using printing::ExportPeriod;

namespace {

// Runs pdftotext with -layout, which keeps the cells of a row on one text line, and "-" sends the
// text to standard output, read here as UTF-8. A program that cannot start, runs past 60 seconds
// or exits non-zero records a failure and yields an empty string, so the contains checks that
// follow fail as well.
QString pdf_text(const QString& path) {
  QProcess p;
  p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
  if (!p.waitForFinished(60000) || p.exitCode() != 0) {
    ADD_FAILURE() << "pdftotext failed (poppler-utils installed?)";
    return {};
  }
  return QString::fromUtf8(p.readAllStandardOutput());
}

// The header row and the data rows, the data rows handed over as a row source as the pages do.
void fill(platform::Grid& grid, const QStringList& headers, const QList<QStringList>& rows) {
  // The grid starts with just its heading row; append_rows then puts the data below it from row 1
  // on. An empty list of rows leaves the headings alone, which the refusal test relies on.
  grid.set_column_count(int(headers.size()));
  grid.set_row_count(1);
  for (int c = 0; c < headers.size(); ++c) grid.put_cell(0, c, headers[c]);
  // The lambda holds its own copy of the rows, so the source does not depend on the caller's list,
  // which is often a temporary.
  grid.append_rows(int(rows.size()), [rows](int i, platform::GridRow& row) { row.texts = rows[i]; });
}

// The movement report puts 登记时间 after the first of these, so the tests build its twelve headings
// as 序号, 登记时间 and then mid(1).
const QStringList kReportHeadings = {"序号", "试剂名称", "试剂规格", "试剂批号", "生产厂商", "供应商",
                                     "单号", "数量", "单价", "单位", "金额"};

// The one table is a member, so a test that builds several reports builds them over each other: a
// build has to replace the rows, merges and page settings the last one left.
class QueryReportPrintTest : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    core::session().unit_short_name = "某医院";
    // One character per right: '1' grants it and '0' refuses it.
    core::session().current_permission_text = QString(33, '1');
  }
  QString pdf() {
    // The counter gives each rendering in a test its own file, so a later PDF does not overwrite
    // an earlier one.
    const QString path = dir.filePath(QStringLiteral("report%1.pdf").arg(++pdfs));
    // EXPECT rather than ASSERT, because a gtest ASSERT cannot be used in a function that returns
    // a value.
    EXPECT_TRUE(table.render_to_pdf(path));
    return path;
  }
  // Renders the table as it stands now and searches the text of the whole document. It proves that
  // a text reached the paper, not where it stands; positions are checked through printed_texts.
  void expect_in_pdf(std::initializer_list<const char*> expected) {
    const QString text = pdf_text(pdf());
    for (const char* e : expected) EXPECT_TRUE(text.contains(QString::fromUtf8(e))) << e << "\n" << text.toStdString();
  }
  QTemporaryDir dir;
  int pdfs = 0;
  platform::PrintTable table;
};

// One grid line of eighteen fields. The number also goes into the batch and the slip number, so
// "1" gives B1 and [入]20170305-001 and a printed cell can be traced to its line. The amount is
// fixed at 999 and deliberately does not match quantity times price.
QStringList criteria_line(const QString& number, const QString& quantity, const QString& price) {
  return {number, "2017-03-05 08:00:00", "乙肝表面抗原", "50T", "B" + number, "科华", quantity, price, "盒", "999",
          "2018-01-01", "免疫", "国药准字", "甲公司", "[入]20170305-00" + number, "FP1", "冷藏柜", "张三"};
}

TEST_F(QueryReportPrintTest, TheCriteriaListingPrintsItsPeriodConditionsAndThePagesTotal) {
  platform::Grid grid;
  fill(grid, queries::criteria_layout(MovementKind::Receiving).headers,
       {criteria_line("1", "2", "10.5"), criteria_line("2", "3", "1"), criteria_line("3", "abc", "7")});
  // The custom period makes the two dates the title's range, the four empty conditions print as
  // 不限, and 24 is the total to print. The amount cells add up to 2997, so ￥24.00 cannot come from
  // summing them.
  printing::MovementReportSource source{
      &grid, MovementKind::Receiving, ExportPeriod::Custom, QDate(2017, 3, 1), QDate(2017, 3, 11), "", "", "", "", 24,
      {}};
  // The print date is passed in, not taken from the clock, which keeps the expected texts fixed.
  printing::build_movement_query_print(table, source, QDate(2017, 3, 12));

  // Title, conditions and headings make three header rows; three data rows and the total row bring
  // it to seven.
  ASSERT_EQ(table.print_table_row_count(), 7);
  EXPECT_EQ(table.header_row_count(), 3);
  const auto texts = table.printed_texts();
  // printed_texts counts rows and columns from 0, while cell, row_height and merge_at count from
  // 1: texts[6] is row 7, the total row.
  EXPECT_EQ(texts[0][0], "某医院试剂入库查询报表〖2017年3月1日-2017年3月11日〗");
  EXPECT_EQ(texts[1][0], "打印时间：2017年3月12日    查询条件:〖供应商〗不限 〖组别〗不限 〖试剂名称〗不限 〖生产厂家〗不限");
  EXPECT_EQ(texts[2], (QStringList{"序号", "登记时间"} + kReportHeadings.mid(1)));
  // The report has its own column order: supplier and slip number, fields 14 and 15 of the grid
  // line, move up behind the maker, while expiry date, group and approval number are left out.
  EXPECT_EQ(texts[3], (QStringList{"1", "2017-03-05 08:00:00", "乙肝表面抗原", "50T", "B1", "科华", "甲公司",
                                   "[入]20170305-001", "2", "10.5", "盒", "999"}));
  // The total the page gives (the stored amounts summed exactly), whatever the cells show.
  EXPECT_EQ(texts[6], (QStringList{"金额（大写）：", "", "人民币：贰拾肆元整", "", "", "", "", "", "", "￥24.00", "", ""}));
  // The total row is merged in three blocks, 1-2 for the label, 3-9 for the amount in words and
  // 10-12 for the digits. Their texts sit in the first cell of each block, at indexes 0, 2 and 9
  // above.
  for (const auto& [column, last] : {std::pair{1, 2}, std::pair{3, 9}, std::pair{10, 12}}) {
    const platform::PrintMerge* m = table.merge_at(7, column);
    ASSERT_NE(m, nullptr) << column;
    EXPECT_EQ(m->column2, last);
  }
  EXPECT_EQ(table.row_height(7), 60);
  EXPECT_EQ(table.cell(3, 1).font_height, 27);
  EXPECT_NE(table.cell(7, 12).borders, 0);
  const platform::PrintSettings s = table.get_print_settings();
  EXPECT_EQ(s.orientation, 1);
  EXPECT_EQ((std::array{s.margin_left, s.margin_right, s.margin_top, s.margin_bottom}), (std::array{160, 160, 150, 200}));
  expect_in_pdf({"某医院试剂入库查询报表", "2017年3月11日", "不限", "供应商", "金额", "乙肝表面抗原", "贰拾肆元整", "24.00"});

  // Chosen conditions and last month in January.
  source.period = ExportPeriod::LastMonth;
  // The custom dates are still in the source, but last month is counted from the print date: 20
  // January 2017 gives December 2016, so the year has to step back too. Group and reagent name
  // stay empty and still print as 不限.
  source.kind = MovementKind::Loss;
  source.supplier = "甲公司";
  source.maker = "科华";
  printing::build_movement_query_print(table, source, QDate(2017, 1, 20));
  EXPECT_EQ(table.printed_texts()[0][0], "某医院试剂报损查询报表〖2016年12月〗");
  EXPECT_EQ(table.printed_texts()[1][0],
            "打印时间：2017年1月20日    查询条件:〖供应商〗甲公司 〖组别〗不限 〖试剂名称〗不限 〖生产厂家〗科华");
}

// The grid is filled by heading, and a heading the map does not know gets "x", so a report that
// picked a wrong column would print an x or a value from elsewhere.
TEST_F(QueryReportPrintTest, TreeNodeListingsPrintTheirOwnColumnsUnderTheReportHeadings) {
  // One movement written into a layout by the grid's own headings; other columns hold noise.
  const std::map<QString, QString> values = {
      {"序号", "1"},         {"入库日期", "2017-03-05"}, {"出库日期", "2017-03-05"}, {"报损日期", "2017-03-05"},
      {"试剂名称", "乙肝"},  {"试剂规格", "50T"},        {"批号", "B1"},             {"试剂批号", "B1"},
      {"生产厂家", "科华"},  {"供应商", "甲公司"},       {"入库单号", "[入]001"},    {"单号", "[出]001"},
      {"数量", "2"},         {"单价", "10.5"},           {"单位", "盒"},             {"金额", "0.01"}};
  const struct {
    MovementKind kind;
    int columns;
    QStringList printed;
  } cases[] = {
      {MovementKind::Receiving, 21, {"1", "2017-03-05", "乙肝", "50T", "B1", "科华", "甲公司", "[入]001", "2", "10.5", "盒", "0.01"}},
      {MovementKind::Issuing, 16, {"1", "2017-03-05", "乙肝", "50T", "B1", "", "", "[出]001", "2", "10.5", "盒", "0.01"}},
      {MovementKind::Loss, 17, {"1", "2017-03-05", "乙肝", "50T", "B1", "", "", "[出]001", "2", "10.5", "盒", "0.01"}},
  };
  // For issuing and loss, maker and supplier are expected empty although the map has values for
  // both.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.columns);
    const QStringList headers = queries::tree_layout(c.kind).headers;
    ASSERT_EQ(headers.size(), c.columns);
    QStringList line;
    for (const QString& h : headers) {
      // The keys hold no blanks, so a heading is stripped of its own before the lookup.
      const auto it = values.find(platform::without_blanks(h));
      line << (it != values.end() ? it->second : QStringLiteral("x"));
    }
    platform::Grid grid;
    fill(grid, headers, {line});
    // The total handed over is 21 while the amount cell reads 0.01, so ￥21.00 cannot be the sum of
    // the amount column.
    printing::build_movement_query_print(table, {&grid, c.kind, ExportPeriod::AllTime, {}, {}, "", "", "", "", 21, {}},
                                         QDate(2017, 3, 12));
    const auto texts = table.printed_texts();
    ASSERT_EQ(texts.size(), 5u);
    EXPECT_EQ(texts[2], (QStringList{"序号", "登记时间"} + kReportHeadings.mid(1)));
    EXPECT_EQ(texts[3], c.printed);
    EXPECT_EQ(texts[4][2], "人民币：贰拾壹元整");
    EXPECT_EQ(texts[4][9], "￥21.00");
  }
}

TEST_F(QueryReportPrintTest, TheHandlersRefuseWithoutTheRightOrADataRow) {
  platform::Grid empty, movement, stock;
  fill(empty, queries::criteria_layout(MovementKind::Issuing).headers, {});
  fill(movement, queries::criteria_layout(MovementKind::Issuing).headers, {criteria_line("1", "1", "1")});
  fill(stock, queries::stock_detail_headers(), {QStringList(15, QStringLiteral("1"))});
  // The single '0' stands for the right that both the movement and the stock report ask for, so
  // one text refuses both.
  const QString no_right = "1111111111111111111111111011111";
  // The two lambdas give both handlers the same signature, so one loop can drive them through
  // std::function.
  const auto movement_report = [](const platform::Grid& g, platform::PrintTable& t) {
    return printing::print_movement_query_report(
        t, {&g, MovementKind::Issuing, ExportPeriod::AllTime, {}, {}, "", "", "", "", 0, {}}, nullptr);
  };
  const auto stock_report = [](const platform::Grid& g, platform::PrintTable& t) {
    return printing::print_stock_report(t, g, "全部库存试剂[明细]", 1, nullptr);
  };
  const struct {
    std::function<bool(const platform::Grid&, platform::PrintTable&)> print;
    const platform::Grid* grid;
    QString permissions;
    const char* message;
  } cases[] = {
      {movement_report, &empty, "", "目前还没有可打印的试剂查询报表信息！"},
      {movement_report, &movement, no_right, "用户〖管理员〗目前没有打印查询报表的权限，如果要使用本功能请与管理员联系！"},
      {stock_report, &empty, "", "目前还没有可打印的试剂库存报表信息！"},
      {stock_report, &stock, no_right, "用户〖管理员〗目前没有打印库存报表的权限，如果要使用本功能请与管理员联系！"},
  };
  for (const auto& c : cases) {
    // An empty permission text refuses nothing: with it the empty grid gets the message about
    // missing data, and further down both reports open.
    core::session().current_permission_text = c.permissions;
    desktop->messages.clear();
    EXPECT_FALSE(c.print(*c.grid, table));
    ASSERT_EQ(desktop->messages.size(), 1u) << c.message;
    EXPECT_EQ(desktop->messages[0].text, QString::fromUtf8(c.message));
  }
  // None of the four refusals may have opened a preview; only the two accepted calls below do.
  EXPECT_EQ(table.preview(), nullptr);
  core::session().current_permission_text.clear();
  EXPECT_TRUE(movement_report(movement, table));
  EXPECT_TRUE(stock_report(stock, table));
  EXPECT_NE(table.preview(), nullptr);
}

// Fifteen fields in the order of the batch listing. The last, "7" plus the number, and the
// approval number before the supplier do not appear in the thirteen printed columns.
QStringList batch_line(const QString& number, const QString& quantity, const QString& price) {
  return {number, "乙肝表面抗原", "50T", "B" + number, "2018-01-01", "科华", "免疫", quantity, price, "盒", "1.00",
          "冷藏柜", "国药准字", "甲公司", "7" + number};
}

// The grid's width picks the layout: fifteen or twelve columns print as batches with a total,
// eight or three as the reagent list without one. Columns the grid lacks print empty.
TEST_F(QueryReportPrintTest, TheStockReportFollowsTheGridsWidthAndNeverReadsPastIt) {
  const QStringList batches = queries::stock_detail_headers();
  const QStringList reagents = queries::reagent_list_headers(queries::ReagentStockList::ZeroStock);
  // The quantities and prices give 2 × 3 + 5 × 0.5 = 8.5, the empty quantity counting as nothing,
  // while the amount cells add up to 3.00.
  const QList<QStringList> three_batches = {batch_line("1", "2", "3"), batch_line("2", "5", "0.5"), batch_line("3", "", "9")};
  const struct {
    const char* what;
    QStringList headers;
    QList<QStringList> rows;
    int columns;                  // of the printed table
    // Three header rows, the data, the total row where there is one, and the signature row: 3 + 3
    // + 1 + 1 = 8 for the batches, 3 + 2 + 1 = 6 for the reagents.
    int rows_printed;
    QStringList data_row;         // the first printed data row
    const char* total;            // "" when the layout has none
    int orientation;
  } cases[] = {
      {"batches", batches, three_batches, 13, 8,
       {"1", "乙肝表面抗原", "50T", "B1", "2018-01-01", "科华", "免疫", "冷藏柜", "甲公司", "2", "3", "盒", "1.00"},
       "￥8.50", 1},
      // A batch listing cut short: the supplier column it lacks prints empty.
      {"narrow batches", batches.mid(0, 12), {batch_line("1", "2", "3").mid(0, 12), batch_line("2", "5", "0.5").mid(0, 12)},
       13, 7, {"1", "乙肝表面抗原", "50T", "B1", "2018-01-01", "科华", "免疫", "冷藏柜", "", "2", "3", "盒", "1.00"},
       "￥8.50", 1},
      {"reagents", reagents, {{"1", "乙肝", "50T", "科华", "0", "盒", "免疫", "国药准字"}, {"2", "血糖", "", "", "0", "", "", ""}},
       8, 6, {"1", "乙肝", "50T", "科华", "0", "盒", "免疫", "国药准字"}, "", 2},
      {"three columns", reagents.mid(0, 3), {{"1", "乙肝", "50T"}}, 8, 5, {"1", "乙肝", "50T", "", "", "", "", ""}, "", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    platform::Grid grid;
    fill(grid, c.headers, c.rows);
    printing::build_stock_report_print(table, grid, "零库存试剂", 8.5, QDate(2017, 3, 5));
    ASSERT_EQ(table.print_table_row_count(), c.rows_printed);
    EXPECT_EQ(table.column_count(), c.columns);
    EXPECT_EQ(table.get_print_settings().orientation, c.orientation);
    const auto texts = table.printed_texts();
    EXPECT_EQ(texts[0][0], "某医院试剂库存报表");
    EXPECT_EQ(texts[1][0], "   打印时间：2017-03-05       查询条件：零库存试剂");
    EXPECT_EQ(texts[3], c.data_row);
    // The signature row is the last, counted from 1. In the texts, counted from 0, it is therefore
    // signature - 1 and the total row signature - 2.
    const int signature = c.rows_printed;
    EXPECT_EQ(table.cell(signature, 1).borders, 0);
    EXPECT_NE(table.cell(signature - 1, 1).borders, 0);
    // An empty string starts with its terminator, so this is false for the layouts without a
    // total.
    if (*c.total) {
      EXPECT_EQ(texts[size_t(signature - 2)][10], QString::fromUtf8(c.total));
      EXPECT_EQ(texts[size_t(signature - 2)][2], "人民币：捌元伍角整");
      EXPECT_EQ(texts[size_t(signature - 1)][0], "     审批：                制表：                 经办人： ");
      EXPECT_EQ(table.merge_at(signature, 11)->column2, 11);
    } else {
      EXPECT_EQ(texts[size_t(signature - 1)][0], "     审批：            制表：          经办人： ");
      EXPECT_EQ(table.merge_at(signature, 1)->column2, 8);
    }
  }
}

TEST_F(QueryReportPrintTest, AStockReportOfBatchesPrintsToPdf) {
  platform::Grid grid;
  fill(grid, queries::stock_detail_headers(), {batch_line("1", "2", "3"), batch_line("2", "5", "0.5")});
  // The condition text is printed as it is given, and the PDF is searched for it below.
  printing::build_stock_report_print(table, grid, "〖供应商〗甲公司", 8.5, QDate(2017, 3, 5));
  EXPECT_EQ(table.header_row_count(), 3);
  const platform::PrintSettings s = table.get_print_settings();
  EXPECT_EQ((std::array{s.margin_left, s.margin_right, s.margin_top, s.margin_bottom}), (std::array{90, 90, 100, 100}));
  expect_in_pdf({"某医院试剂库存报表", "2017-03-05", "〖供应商〗甲公司", "存放地点", "有效期", "捌元伍角", "8.50", "经办人"});
}

}  // namespace
