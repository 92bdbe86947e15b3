// Workbook exports of slips, orders, queries and ledgers: what each writes (sheet name, title,
// columns, texts), what it says, what it logs, and a save that fails.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "core/session.h"
#include "platform/grid.h"
#include "printing/workbook_exports.h"
#include "support/fixture.h"
#include "support/xlsx_reader.h"

using namespace testing_support;
using printing::ExportPeriod;
using printing::SlipExportKind;
using movements::MovementKind;

namespace {

// Asked after a successful save. With no answer queued the tests see the file opened; kAnswerNo
// leaves it closed.
const QString kAsked = "报表数据导出成功，是否现在打开报表Excel文件？";
const QString kWriteFailed = "报表数据导出失败，文件无法写入，请检查保存位置是否可写！";

// A grid whose row r, column k reads "r.k", under headers "h0", "h1", ...
void fill(platform::Grid& grid, int columns, int rows) {
  // The row count includes the header, so fill(grid, 17, 4) makes one header row and three lines.
  grid.set_column_count(columns);
  grid.set_row_count(rows);
  for (int r = 0; r < rows; ++r)
    for (int k = 0; k < columns; ++k) grid.put_cell(r, k, r == 0 ? QString("h%1").arg(k) : QString("%1.%2").arg(r).arg(k));
}

// Repeats the pattern of fill for one row, with empty texts for sheet columns the grid does not
// have: expected_row(1, 18, 16) runs from "1.0" to "1.15" and ends with two empty texts.
QStringList expected_row(int r, int columns, int grid_columns) {
  QStringList texts;
  for (int k = 0; k < columns; ++k)
    texts << (k >= grid_columns ? QString() : r == 0 ? QString("h%1").arg(k) : QString("%1.%2").arg(r).arg(k));
  return texts;
}

class WorkbookExportTest : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    core::session().unit_short_name = "人民医院";
  }
  QString target(const QString& name) const { return out_.filePath(name); }
  QStringList messages() const {
    QStringList texts;
    // The texts in the order shown, so comparing with a list also catches a message too many.
    for (const auto& m : desktop->messages) texts << m.text;
    return texts;
  }
  // The name offered; the dialog opens in the folder last written to.
  QString suggested_name(size_t dialog) const { return QFileInfo(desktop->save_dialogs.at(dialog).suggested).fileName(); }
  // Positions count from 1. The permission text must already be that long, so a test sets it to 33
  // granted rights first.
  void deny(int position) { core::session().current_permission_text[position - 1] = '0'; }

  QTemporaryDir out_;
};

// The sheet has the title in row 1 and the grid from row 2 on, so grid row r is sheet row r + 2
// and grid column k is the letter k places after A.
TEST_F(WorkbookExportTest, SlipWritesTitleHeaderAndLinesAsBorderedText) {
  const struct {
    SlipExportKind kind;
    const char* title;
    const char* file_name;
    const char* log;
  } cases[] = {
      {SlipExportKind::Outbound, "试剂出库报表－", "试剂出库报表.xlsx", "试剂出库|导出出库报表"},
      {SlipExportKind::Loss, "试剂报损报表－", "试剂报损报表.xlsx", "试剂报损|导出报损报表"},
      {SlipExportKind::Inbound, "试剂入库报表－", "试剂入库报表.xlsx", "试剂入库|导出入库报表"},
  };
  platform::Grid grid;
  fill(grid, 17, 4);
  // Grid row 2, column 8 becomes cell I4. It holds a trailing zero to show that the text is
  // written as it stands and not turned into the number 12.5.
  grid.put_cell(2, 8, "12.50");
  for (const auto& c : cases) {
    desktop->messages.clear();
    desktop->save_dialogs.clear();
    const QString path = target(QString::fromUtf8(c.file_name));
    // The answer must be queued before the export, which asks for the file name while it runs.
    desktop->file_answers = {path};
    // The ">>" caption makes the slip number the name in title and sheet, and the tree text is
    // ignored. With "<<" in the next test it is the other way round.
    printing::export_slip(c.kind, db(), {&grid, ">>", "unused", "[2017]03-001"}, nullptr);

    ASSERT_EQ(desktop->save_dialogs.size(), 1u);
    EXPECT_EQ(suggested_name(0), QString::fromUtf8(c.file_name));
    EXPECT_EQ(desktop->save_dialogs[0].filter, "EXCEL文件 (*.xlsx)");
    ASSERT_EQ(messages(), QStringList{kAsked});
    EXPECT_EQ(desktop->messages[0].title, "禾檀软件友情提示:");
    EXPECT_EQ(desktop->opened.back(), path);
    EXPECT_EQ(log_items().last(), QString::fromUtf8(c.log));

    const auto sheet = read_xlsx(path);
    ASSERT_TRUE(sheet);
    // Excel does not allow square brackets in a sheet name, so full-width ones replace them; the
    // title in A1 keeps the originals.
    EXPECT_EQ(sheet->name, "［2017］03-001");
    EXPECT_EQ(sheet->text("A1"), QString::fromUtf8(c.title) + "[2017]03-001");
    EXPECT_EQ(sheet->merges, QStringList{"A1:Q1"});
    // Row 2 is left out because its ninth cell was overwritten with 12.50 above.
    for (const int r : {0, 1, 3}) EXPECT_EQ(sheet->row(r + 2), expected_row(r, 17, 17)) << r;
    EXPECT_EQ(sheet->text("I4"), "12.50");
    EXPECT_TRUE(sheet->cells["I4"].text_format && sheet->cells["I4"].bordered);
    // Four grid rows fill sheet rows 2 to 5, so nothing may follow in row 6.
    EXPECT_FALSE(sheet->cells.contains("A6"));
  }
}

TEST_F(WorkbookExportTest, WideInboundGridFromTheSlipTree) {
  platform::Grid grid;
  fill(grid, 28, 3);
  // The last two of the 28 columns carry ids. They are exported like the others, but the title's
  // merge stops before them.
  grid.put_cell(0, 26, "厂家ID");
  grid.put_cell(0, 27, "变动ID");
  desktop->file_answers = {target("入库")};  // no extension: ".xlsx" is added
  desktop->message_answers = {platform::kAnswerNo};
  printing::export_slip(SlipExportKind::Inbound, db(), {&grid, "<<", "2017年", "ignored"}, nullptr);

  const QString path = target("入库.xlsx");
  const auto sheet = read_xlsx(path);
  ASSERT_TRUE(sheet);
  EXPECT_TRUE(desktop->opened.empty()) << "answered No";
  EXPECT_EQ(sheet->name, "2017年");
  EXPECT_EQ(sheet->text("A1"), "试剂入库报表－2017年");
  // The title spans 26 columns, A to Z, although the data runs on to AB.
  EXPECT_EQ(sheet->merges, QStringList{"A1:Z1"});
  EXPECT_EQ(sheet->text("AA2"), "厂家ID");
  EXPECT_EQ(sheet->text("AB2"), "变动ID");
  // Grid row 2, column 27: the last cell of the last line was written too.
  EXPECT_EQ(sheet->text("AB4"), "2.27");
}

TEST_F(WorkbookExportTest, SlipRefusalsCancelAndFailedSave) {
  platform::Grid lines, header_only, long_text;
  fill(lines, 17, 3);
  fill(header_only, 17, 1);
  fill(long_text, 17, 3);
  long_text.put_cell(2, 4, QString(32768, QChar(u'检')));  // one character more than a cell holds
  const QString cancelled = "你已放弃了对表格数据的导出操作。";  // abandoned, not failed
  const struct {
    // One refusal or failure per case, each with exactly one message. The checks for the right and
    // for lines come before the save dialog; the other three cases get past it or are cancelled in
    // it.
    const char* what;
    int denied;  // 0: the right is granted
    const platform::Grid* grid;
    QString answer;  // of the save dialog; empty cancels
    QString message;
    bool dialog, logged;
  } cases[] = {
      {"no right", 24, &lines, {}, "用户〖管理员〗目前没有导出出库单的权限，如果要使用本功能请与管理员联系！", false, false},
      {"header only", 0, &header_only, {}, "出库表中没有可以导出的数据内容!", false, false},
      {"cancelled", 0, &lines, {}, cancelled, true, true},
      {"folder missing", 0, &lines, "missing/出库.xlsx", kWriteFailed, true, true},
      {"text too long", 0, &long_text, "出库长.xlsx",
       "报表数据导出失败，表格第2行〖h4〗列的内容超过32767个字符，Excel单元格无法容纳！", true, true},
  };
  for (const auto& c : cases) {
    // The full rights come back for each case, since the first one takes one away.
    core::session().current_permission_text = QString(33, '1');
    if (c.denied) deny(c.denied);
    desktop->messages.clear();
    desktop->save_dialogs.clear();
    // With nothing queued the save dialog counts as cancelled.
    if (!c.answer.isEmpty()) desktop->file_answers = {target(c.answer)};
    const int logged_before = int(log_items().size());
    printing::export_slip(SlipExportKind::Outbound, db(), {c.grid, ">>", {}, "[2017]03-001"}, nullptr);
    EXPECT_EQ(messages(), QStringList{c.message}) << c.what;
    EXPECT_EQ(desktop->save_dialogs.size(), c.dialog ? 1u : 0u) << c.what;
    // An export that reaches the save dialog adds its log row whether or not a file comes of it;
    // one refused earlier adds none.
    EXPECT_EQ(int(log_items().size()), logged_before + (c.logged ? 1 : 0)) << c.what;
    EXPECT_TRUE(desktop->opened.empty()) << c.what;
  }
  // A failed save neither creates the missing folder nor leaves a file behind.
  EXPECT_FALSE(QFile::exists(target("missing/出库.xlsx")));
  EXPECT_FALSE(QFile::exists(target("出库长.xlsx")));
}

// The tab decides the sheet name: 0 takes the supplier, 1 the order number. Another tab exports
// nothing and opens no dialog.
TEST_F(WorkbookExportTest, PurchaseOrderSheetByTab) {
  platform::Grid grid;
  fill(grid, 16, 2);
  const struct {
    int tab;
    const char* sheet;  // null: nothing exported
  } cases[] = {{0, "供应商甲"}, {1, "CG20170311001"}, {2, nullptr}};
  for (const auto& c : cases) {
    desktop->save_dialogs.clear();
    const QString path = target(QString("order%1.xlsx").arg(c.tab));
    if (c.sheet) desktop->file_answers = {path};
    desktop->message_answers = {platform::kAnswerNo};
    // No question will be asked on this tab, so the queued answer is taken back.
    if (!c.sheet) desktop->message_answers.clear();
    printing::export_purchase_order(db(), {&grid, c.tab, "供应商甲", "CG20170311001"}, nullptr);
    // The log row is expected for the tab without an export as well, which is why this stands
    // before the continue.
    EXPECT_EQ(log_items().last(), "采购订单|导出采购订单") << c.tab;
    if (!c.sheet) {
      EXPECT_TRUE(desktop->save_dialogs.empty());
      continue;
    }
    EXPECT_EQ(suggested_name(0), "试剂采购报表.xlsx");
    const auto sheet = read_xlsx(path);
    ASSERT_TRUE(sheet) << c.tab;
    EXPECT_EQ(sheet->name, QString::fromUtf8(c.sheet));
    EXPECT_EQ(sheet->text("A1"), "人民医院采购报表");
    EXPECT_EQ(sheet->merges, QStringList{"A1:P1"});
    // Sheet row 3 is grid row 1, the only line, across all 16 columns.
    EXPECT_EQ(sheet->row(3), expected_row(1, 16, 16));
  }
}

TEST_F(WorkbookExportTest, ReagentLedgerKeepsBothHeaderRowsAndLeavesTheOperatorOut) {
  platform::Grid grid;
  fill(grid, 19, 8);  // two header rows, five lines, the totals row
  const QString path = target("台账.xlsx");
  desktop->file_answers = {path};
  printing::export_reagent_ledger(grid, "甲胎蛋白(已停用)", nullptr);

  EXPECT_EQ(suggested_name(0), "试剂台账报表.xlsx");
  ASSERT_EQ(messages(), QStringList{"〖甲胎蛋白(已停用)〗试剂台账报表导出成功!"});
  EXPECT_EQ(desktop->messages[0].title, "禾檀软件友情提示:");
  EXPECT_EQ(desktop->opened, std::vector<QString>{path}) << "opened without asking";
  // A desktop without a program for workbooks: the keeper learns where the file is.
  desktop->handlers_installed = false;
  // A second file name, so that the workbook read back below is still the one from the first
  // export.
  desktop->file_answers = {path + ".2.xlsx"};
  printing::export_reagent_ledger(grid, "甲胎蛋白(已停用)", nullptr);
  EXPECT_EQ(desktop->last_message(),
            "本机没有可以打开Excel文件的程序，报表已保存为“" + QDir::toNativeSeparators(path + ".2.xlsx") + "”。");
  const auto sheet = read_xlsx(path);
  ASSERT_TRUE(sheet);
  EXPECT_EQ(sheet->name, "〖甲胎蛋白(已停用)〗试剂台账报表");
  // Round brackets and 〖〗 are allowed in a sheet name and the text is under 31 characters, so
  // sheet and title read the same.
  EXPECT_EQ(sheet->text("A1"), sheet->name);
  EXPECT_EQ(sheet->merges, QStringList{"A1:R1"});
  // Both header rows, the lines and the totals fill sheet rows 2 to 9. The nineteenth grid column
  // is left out, so column S stays empty and the merge ends at R.
  for (int r = 0; r < 8; ++r) EXPECT_EQ(sheet->row(r + 2), expected_row(r, 18, 19)) << r;
  EXPECT_FALSE(sheet->cells.contains("S2"));

  // Its two header rows alone are no ledger.
  desktop->messages.clear();
  // An ordinary grid would count as filled with two rows, but here both are headings, so this
  // ledger needs at least a third.
  grid.set_row_count(2);
  printing::export_reagent_ledger(grid, "甲胎蛋白", nullptr);
  EXPECT_EQ(messages(), QStringList{"表格中没有可导出的库存查询数据!"});
}

// The mode text picks the columns: 14 of the 15 for stock on hand, all 8 for zero stock. With an
// empty mode the export returns without dialog or message.
TEST_F(WorkbookExportTest, StockQueryColumnsFollowTheGridMode) {
  const struct {
    const char* mode;
    int grid_columns, columns;  // 0: nothing happens
    const char* merge;
  } cases[] = {{"非零库存模式", 15, 14, "A1:N1"}, {"零库存模式", 8, 8, "A1:H1"}, {"", 15, 0, nullptr}};
  for (const auto& c : cases) {
    platform::Grid grid;
    fill(grid, c.grid_columns, 3);
    desktop->messages.clear();
    desktop->save_dialogs.clear();
    const QString path = target(QString("stock%1.xlsx").arg(c.columns));
    if (c.columns) desktop->file_answers = {path};
    printing::export_stock_query(grid, QString::fromUtf8(c.mode), "全部库存试剂[明细]", nullptr);
    if (!c.columns) {
      EXPECT_TRUE(desktop->save_dialogs.empty() && desktop->messages.empty());
      continue;
    }
    EXPECT_EQ(messages(), QStringList{"库存试剂查询报表〖全部库存试剂[明细]〗导出成功!"});
    const auto sheet = read_xlsx(path);
    ASSERT_TRUE(sheet) << c.mode;
    // The sheet name is worded a little shorter than the title and has its square brackets
    // replaced by full-width ones.
    EXPECT_EQ(sheet->name, "库存试剂报表〖全部库存试剂［明细］〗");
    EXPECT_EQ(sheet->text("A1"), "库存试剂查询报表〖全部库存试剂[明细]〗");
    EXPECT_EQ(sheet->merges, QStringList{QString::fromUtf8(c.merge)});
    for (int r = 0; r < 3; ++r) EXPECT_EQ(sheet->row(r + 2), expected_row(r, c.columns, c.grid_columns)) << c.mode;
  }
}

// The two exports tell their grids apart by width: 14 columns are the ledger, 5 or 6 a summary.
// The three grids made here stand for those widths.
TEST_F(WorkbookExportTest, LedgerAndSummaryShareTheGridByColumnCount) {
  platform::Grid ledger, summary, detail;
  fill(ledger, 14, 3);
  fill(summary, 5, 14);
  fill(detail, 6, 38);

  desktop->file_answers = {target("ledger.xlsx")};
  printing::export_general_ledger(ledger, "全部组别试剂", QDate(2017, 1, 1), QDate(2017, 3, 11), nullptr);
  const QString name = "试剂总账报表〖全部组别试剂〗 时间:2017年1月1日－2017年3月11日";
  EXPECT_EQ(messages(), QStringList{name + "导出成功!"});
  auto sheet = read_xlsx(target("ledger.xlsx"));
  ASSERT_TRUE(sheet);
  EXPECT_EQ(sheet->text("A1"), name);
  // Excel forbids the colon and allows 31 characters in a sheet name. The colon becomes full-width
  // and the 38 characters of the title are cut to 31, while A1 keeps them in full.
  EXPECT_EQ(sheet->name, QString(name).replace(':', "：").left(31));
  EXPECT_EQ(sheet->merges, QStringList{"A1:N1"});

  // Before any mode button was clicked, the checked one names the grouping.
  desktop->messages.clear();
  desktop->file_answers = {target("summary.xlsx")};
  printing::export_consumption_summary(summary, "2017", "", "按月汇总", nullptr);
  // The message introduces the grouping with 时间, the title in A1 with 查询条件.
  EXPECT_EQ(messages(), QStringList{"试剂总账查询报表〖2017〗 时间:按月汇总导出成功!"});
  sheet = read_xlsx(target("summary.xlsx"));
  ASSERT_TRUE(sheet);
  EXPECT_EQ(sheet->text("A1"), "试剂总账查询报表〖2017〗 查询条件:按月汇总");
  EXPECT_EQ(sheet->merges, QStringList{"A1:E1"});
  // The last of the 14 grid rows, index 13, lands in sheet row 15.
  EXPECT_EQ(sheet->row(15), expected_row(13, 5, 5));

  desktop->file_answers = {target("detail.xlsx")};
  printing::export_consumption_summary(detail, "2017", "按月份及部门明细汇总", "按月汇总", nullptr);
  sheet = read_xlsx(target("detail.xlsx"));
  ASSERT_TRUE(sheet);
  EXPECT_EQ(sheet->merges, QStringList{"A1:F1"});
  EXPECT_EQ(sheet->row(39), expected_row(37, 6, 6));

  // Each button leaves the other's contents alone, silently.
  desktop->messages.clear();
  desktop->save_dialogs.clear();
  // Five columns offered to the ledger export and fourteen to the summary export: neither width
  // belongs to the button, so nothing is asked or said.
  printing::export_general_ledger(summary, "全部组别试剂", QDate(2017, 1, 1), QDate(2017, 3, 11), nullptr);
  printing::export_consumption_summary(ledger, "2017", "按月汇总", "按月汇总", nullptr);
  EXPECT_TRUE(desktop->messages.empty() && desktop->save_dialogs.empty());

  // The one-column grid a mode button leaves is empty.
  platform::Grid cleared;
  // Unlike a grid of the other kind, a single column does bring a message.
  fill(cleared, 1, 1);
  printing::export_consumption_summary(cleared, "2017", "按部门汇总", "按部门汇总", nullptr);
  EXPECT_EQ(messages(), QStringList{"目前没有可导出的试剂总账信息,请查询后再执行本操作!"});
}

TEST_F(WorkbookExportTest, MovementQueryNamesKindAndPeriod) {
  // The slash shows three treatments of one name: the suggested file name drops it, the sheet name
  // takes a full-width one, and title and message keep it.
  core::session().unit_short_name = "市/人民医院";
  const struct {
    int grid_columns;
  } cases[] = {{16}, {18}, {21}};
  // The sheet has 18 columns for each grid width: 16 leaves the last two empty, 18 fits, and 21
  // loses its last three.
  for (const auto& c : cases) {
    platform::Grid grid;
    fill(grid, c.grid_columns, 3);
    desktop->messages.clear();
    desktop->save_dialogs.clear();
    const QString path = target(QString("movement%1.xlsx").arg(c.grid_columns));
    desktop->file_answers = {path};
    // No dates are given, since a query without a time limit does not print them.
    printing::export_movement_query({&grid, MovementKind::Issuing, ExportPeriod::AllTime, {}, {}}, nullptr);
    EXPECT_EQ(suggested_name(0), "市人民医院试剂出库查询报表.xlsx");
    EXPECT_EQ(messages(), QStringList{"市/人民医院试剂出库查询报表〖不限时间〗试剂查询报表导出成功!"});
    const auto sheet = read_xlsx(path);
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->text("A1"), "市/人民医院试剂出库查询报表—查询时段〖不限时间〗");
    EXPECT_EQ(sheet->name, "市／人民医院试剂出库查询报表〖不限时间〗");
    EXPECT_EQ(sheet->merges, QStringList{"A1:R1"});
    for (int r = 0; r < 3; ++r) EXPECT_EQ(sheet->row(r + 2), expected_row(r, 18, c.grid_columns)) << c.grid_columns;
    // A column the grid lacks is written empty, with its border.
    EXPECT_EQ(sheet->cells.contains("R4"), true);
    EXPECT_TRUE(sheet->cells["R4"].bordered);
    EXPECT_FALSE(sheet->cells.contains("S2"));
  }

  // Cancelling says nothing; an empty grid is refused with a warning.
  platform::Grid grid;
  fill(grid, 18, 1);
  desktop->messages.clear();
  printing::export_movement_query({&grid, MovementKind::Loss, ExportPeriod::Today, {}, {}}, nullptr);
  ASSERT_EQ(messages(), QStringList{"目前还没有可导出的试剂查询报表信息！"});
  EXPECT_EQ(desktop->messages[0].flags, platform::kIconWarning);
  // Now there is a line to export, but no file name is queued, so the save dialog is cancelled.
  // Unlike the slip export, this one then stays silent.
  fill(grid, 18, 2);
  desktop->messages.clear();
  printing::export_movement_query({&grid, MovementKind::Loss, ExportPeriod::Today, {}, {}}, nullptr);
  EXPECT_TRUE(desktop->messages.empty());
  // The three files opened in the loop are still the only ones.
  EXPECT_TRUE(desktop->opened.size() == 3u);
}

// Month, year and day periods are worked out from today's date. Last month in January gives
// December of the year before, and no period gives an empty text.
TEST(ExportPeriodTextTest, NamesThePeriodOfTheQuery) {
  // These two dates go into each call, but only the custom period prints them; in the other cases
  // they must not show.
  const QDate from(2016, 12, 5), to(2017, 3, 11);
  const struct {
    ExportPeriod period;
    QDate today;
    const char* text;
  } cases[] = {
      {ExportPeriod::LastMonth, QDate(2017, 3, 11), "2017年2月"},
      {ExportPeriod::LastMonth, QDate(2017, 1, 20), "2016年12月"},  // as the query counts it
      {ExportPeriod::ThisMonth, QDate(2017, 3, 11), "2017年3月"},
      {ExportPeriod::Today, QDate(2017, 3, 11), "2017年3月11日"},
      {ExportPeriod::ThisYear, QDate(2017, 3, 11), "2017年"},
      {ExportPeriod::LastYear, QDate(2017, 3, 11), "2016年"},
      {ExportPeriod::Custom, QDate(2017, 3, 11), "2016年12月5日-2017年3月11日"},
      {ExportPeriod::AllTime, QDate(2017, 3, 11), "不限时间"},
      {ExportPeriod::None, QDate(2017, 3, 11), ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(printing::export_period_text(c.period, c.today, from, to), QString::fromUtf8(c.text)) << c.text;
}

}  // namespace
