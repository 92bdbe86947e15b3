/*
 * Builds the pane's query controls and draws two reports, the general ledger and the yearly
 * consumption summary, into one grid under one caption label. The constructor leaves the group and
 * year lists empty, so the setup method has to run before a query can offer real choices. A query
 * started by a button or a year pick passes a rights check, reads the database, and then redraws
 * the grid if the read succeeded. Both reports also write the program-wide query mode, and a flag
 * records whether the grid's columns are currently the ledger's.
 */
#include "queries/general_ledger_pane.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <memory>

#include "core/connection.h"
#include "core/installation.h"
#include "core/message_titles.h"
#include "core/page_helpers.h"
#include "core/program_values.h"
#include "core/read_failures.h"
#include "platform/busy_cursor.h"
#include "platform/cache_bound.h"
#include "platform/combo.h"
#include "platform/controls.h"
#include "platform/date_box.h"
#include "platform/desktop.h"
#include "platform/grid.h"
#include "queries/ledger_data.h"
#include "queries/movement_query_data.h"

namespace queries {

namespace {

constexpr int kPanelWidth = 210;
constexpr int kCaptionHeight = 30;
// Must stay the first entry of the group list: the ledger query treats index 0 as "no group
// filter" and does not compare this text.
const QString kAllGroups = QStringLiteral("全部组别试剂");

QDate today() { return platform::desktop().now().date(); }

}  // namespace

GeneralLedgerPane::GeneralLedgerPane(core::MainFrame& frame, QWidget* parent) : QWidget(parent), frame_(frame) {
  setObjectName(QStringLiteral("GeneralLedgerPane"));
  外形框_汇总查询 = platform::make_frame(this, QStringLiteral("外形框_汇总查询"));
  外形框_汇总查询->resize(kPanelWidth, 500);
  QWidget* f = 外形框_汇总查询;
  platform::make_label(f, QString(), QStringLiteral("开始时间"), {6, 10, 60, 22});
  日期框_起始时间_总账 = platform::named(new platform::DateBox(f), QStringLiteral("日期框_起始时间_总账"), {68, 10, 134, 22});
  platform::make_label(f, QString(), QStringLiteral("结束时间"), {6, 38, 60, 22});
  日期框_终止时间_总账 = platform::named(new platform::DateBox(f), QStringLiteral("日期框_终止时间_总账"), {68, 38, 134, 22});
  // Set here and not in the setup method, so laying the pane out again keeps the end date the user
  // chose, while the start date goes back to the first of the month.
  日期框_终止时间_总账->set_date(today());
  platform::make_label(f, QString(), QStringLiteral("试剂组别"), {6, 66, 60, 22});
  组合框_总账查询 = platform::named(new platform::ComboBox(f), QStringLiteral("组合框_总账查询"), {68, 66, 134, 22});
  按钮_确定查询1 = platform::make_button(f, QStringLiteral("按钮_确定查询1"), QStringLiteral("查询数据"), {6, 98, 64, 26});
  按钮_打印查询报表1 = platform::make_button(f, QStringLiteral("按钮_打印查询报表1"), QStringLiteral("打印报表"), {72, 98, 64, 26});
  按钮_导出总账查询表 = platform::make_button(f, QStringLiteral("按钮_导出总账查询表"), QStringLiteral("导出Excel"), {138, 98, 64, 26});

  platform::make_label(f, QString(), QStringLiteral("年度部门试剂总账"), {6, 140, 196, 22});
  外形框_按组别查询库存1 = platform::make_frame(f, QStringLiteral("外形框_按组别查询库存1"));
  外形框_按组别查询库存1->setGeometry(4, 164, 202, 200);
  QWidget* s = 外形框_按组别查询库存1;
  platform::make_label(s, QString(), QStringLiteral("查询年度选择"), {4, 8, 84, 22});
  组合框_查询年度 = platform::named(new platform::ComboBox(s), QStringLiteral("组合框_查询年度"), {90, 8, 106, 22});
  单选框_按月汇总 = platform::named(new QRadioButton(QStringLiteral("按月份汇总"), s), QStringLiteral("单选框_按月汇总"),
                                    {8, 38, 190, 22});
  单选框_按部门汇总 = platform::named(new QRadioButton(QStringLiteral("按部门汇总"), s),
                                      QStringLiteral("单选框_按部门汇总"), {8, 62, 190, 22});
  单选框_按月份及部门明细汇总 = platform::named(new QRadioButton(QStringLiteral("按月份及部门明细汇总"), s),
                                                QStringLiteral("单选框_按月份及部门明细汇总"), {8, 86, 190, 22});
  // Gives chosen_arrangement a checked radio from the start. The three radios share one parent, so
  // Qt keeps them exclusive.
  单选框_按月汇总->setChecked(true);
  按钮_确定查询2 = platform::make_button(s, QStringLiteral("按钮_确定查询2"), QStringLiteral("查询数据"), {4, 118, 96, 26});
  按钮_打印总账查询报表 =
      platform::make_button(s, QStringLiteral("按钮_打印总账查询报表"), QStringLiteral("打印总账报表"), {102, 118, 96, 26});
  按钮_导出总账查询报表 =
      platform::make_button(s, QStringLiteral("按钮_导出总账查询报表"), QStringLiteral("导出Excel"), {4, 150, 96, 26});

  标签_查询总账信息 =
      platform::make_label(this, QStringLiteral("标签_查询总账信息"), QStringLiteral("  请选择查询条件后单击“查询数据”！"));
  高级表格_总账查询 = platform::named(new platform::Grid(this), QStringLiteral("高级表格_总账查询"));

  connect(按钮_确定查询1, &QPushButton::clicked, this, &GeneralLedgerPane::run_general_ledger_query);
  connect(按钮_确定查询2, &QPushButton::clicked, this, &GeneralLedgerPane::run_consumption_summary);
  // QComboBox sends activated even when the user picks the year already shown, so picking it again
  // reads and draws the summary afresh.
  connect(组合框_查询年度, &QComboBox::activated, this, &GeneralLedgerPane::summary_year_chosen);
  // Listens to clicked, not toggled, so that checking a radio from code does not empty the grid.
  // Clicking the radio that is already checked does empty it.
  for (QRadioButton* radio : {单选框_按月汇总, 单选框_按部门汇总, 单选框_按月份及部门明细汇总})
    connect(radio, &QRadioButton::clicked, this, [this, radio] { summary_mode_chosen(radio); });
  connect(高级表格_总账查询, &platform::Grid::column_width_changed, this, &GeneralLedgerPane::save_general_ledger_widths);
}

// The query panel takes the left edge at full height; caption and grid share the rest. For an area
// of 1000 x 600 the caption starts at x = 210, 790 wide and 30 high, and the grid below it is 570
// high. The std::max calls keep the sizes from going negative when the area is smaller than the
// panel or the caption.
void GeneralLedgerPane::setup_general_ledger_subpage(const QSize& area) {
  setGeometry(0, 0, area.width(), area.height());
  const QDate now = today();
  日期框_起始时间_总账->set_date(QDate(now.year(), now.month(), 1));
  外形框_汇总查询->setGeometry(0, -1, 外形框_汇总查询->width(), area.height());
  const int right = 外形框_汇总查询->x() + 外形框_汇总查询->width();
  标签_查询总账信息->setGeometry(right, 0, std::max(area.width() - 外形框_汇总查询->width(), 0), kCaptionHeight);
  高级表格_总账查询->setGeometry(right, kCaptionHeight, 标签_查询总账信息->width(),
                                 std::max(area.height() - kCaptionHeight, 0));

  组合框_总账查询->combo_clear();
  组合框_总账查询->add_item(kAllGroups);
  bool groups_read = false;
  for (const QueryListItem& group : query_reagent_groups(frame_.database(), &groups_read))
    组合框_总账查询->add_item(group.text, int(group.id));
  组合框_总账查询->set_current_index(0);
  const bool years_read = fill_ledger_year_combo();
  // Tested after both lists have been read, so two failed reads give one message.
  if (!groups_read || !years_read) core::report_read_failure(frame_.database(), window());
  if (core::help_reminders_on()) show_general_ledger_tips();
}

bool GeneralLedgerPane::fill_ledger_year_combo() {
  组合框_查询年度->combo_clear();
  bool read = false;
  for (const int year : ledger_years(frame_.database(), &read)) 组合框_查询年度->add_item(QString::number(year));
  // ledger_years lists the latest year first, so index 0 preselects the newest. With no years, or
  // after a failed read, the list is empty and -1 makes run_consumption_summary ask for a year.
  组合框_查询年度->set_current_index(组合框_查询年度->count() > 0 ? 0 : -1);
  return read;
}

void GeneralLedgerPane::show_general_ledger_tips() {
  const std::pair<QWidget*, const char*> tips[] = {
      {日期框_起始时间_总账, "单击右侧下拉三角修改总账查询开始时间，默认为本月1号。"},
      {日期框_终止时间_总账, "单击右侧下拉三角修改总账查询终止时间，默认为当前时间。"},
      {组合框_总账查询, "单击右侧下拉三角选择试剂组别名称。"},
      {按钮_确定查询1, "单击软件将检索符合条件的组别试剂的总账信息到右侧表格中。"},
      {按钮_导出总账查询表, "将右侧表格的试剂总账信息导出到Excel。"},
      {按钮_打印查询报表1, "将右侧表格中的试剂总账信息打印输出。"},
      {组合框_查询年度, "单击右侧下拉三角弹出年度信息供你选择，注意：只显示有入库、出库、报损记录的年份。"},
      {单选框_按月汇总, "为选中状态时，总账查询将按月份汇总的方式制作表格。"},
      {单选框_按部门汇总, "为选中状态时，总账查询将按部门汇总的方式制作表格。"},
      {单选框_按月份及部门明细汇总, "为选中状态时，总账查询将按月份和部门汇总的方式制作表格。"},
      {按钮_确定查询2, "单击软件将检索符合条件的试剂信息并按年度期限汇总到右侧表格中。"},
      {按钮_打印总账查询报表, "将右侧表格中按年度汇总查询的总账打印输出。"},
      {按钮_导出总账查询报表, "将右侧表格按年度汇总查询的总账导出到Excel。"},
  };
  // The tips are narrow literals, so fromUtf8 gives the right text only if the compiler stores
  // them as UTF-8.
  for (const auto& [control, tip] : tips) control->setToolTip(QString::fromUtf8(tip));
}

// ---------------------------------------------------------------- general ledger

void GeneralLedgerPane::set_general_ledger_grid_header() {
  platform::Grid& g = *高级表格_总账查询;
  // Cells merged for a summary belong to that layout and must be split before ledger rows use the
  // grid. Cutting to one row then drops the old report and leaves row 0 for the headers.
  g.clearSpans();
  g.set_row_count(1);
  const QStringList headers = general_ledger_headers();
  g.set_column_count(int(headers.size()));
  for (int c = 0; c < headers.size(); ++c) g.put_cell(0, c, headers[c]);
  core::load_column_widths(g, kGeneralLedgerWidthsKey, kGeneralLedgerDefaultWidths);
  // From here on save_general_ledger_widths stores width changes under the ledger's key.
  grid_holds_ledger_ = true;
}

void GeneralLedgerPane::run_general_ledger_query() {
  if (!core::check_right(general_ledger_right(), window())) return;
  // A date box without a date counts as today, for the start as well as the end.
  const QDate from = 日期框_起始时间_总账->date().value_or(today());
  const QDate to = 日期框_终止时间_总账->date().value_or(today());
  const int group_item = 组合框_总账查询->current_index();
  // Stays empty for index 0 (all groups) and for -1 (nothing selected), and the query then adds no
  // group condition. Otherwise the group is matched by its text, not its id.
  std::optional<QString> group;
  if (group_item > 0) group = 组合框_总账查询->item_text(group_item);

  platform::BusyCursor busy;
  bool ok = false;
  const platform::CacheBound bound(frame_.database(), platform::kReadingCacheMb);
  // Shared ownership lets the row callback below hold the rows by itself, so they stay valid if
  // the grid calls it after this method has returned.
  auto rows = std::make_shared<const std::vector<GeneralLedgerRow>>(
      general_ledger_rows(frame_.database(), from, to, group, &ok));
  // Leaves before anything shown or stored has changed, so the previous report keeps its rows,
  // mode and totals.
  if (!ok) {
    core::report_read_failure(frame_.database(), window());
    return;
  }
  core::program_values().query_grid_mode = kGeneralLedgerMode;
  // Starts from zero so the totals cover this report alone. Slots 0 to 2 follow the order of the
  // movement kinds (receipts, issues, losses) and slot 3 is the present stock. Receipts of 1.5 and
  // 2.25 add up as 1500000 + 2250000 = 3750000 millionths, without rounding.
  ledger_amounts_ = {};
  for (const GeneralLedgerRow& r : *rows) {
    for (int k = 0; k < 3; ++k) ledger_amounts_[size_t(k)].add(r.moved.amount[k]);
    ledger_amounts_[3].add(r.stock_amount);
  }
  platform::Grid& g = *高级表格_总账查询;
  platform::GridBatch batch(g);
  // Has to come before append_rows, because it cuts the grid back to the header row and the ledger
  // rows go beneath it.
  set_general_ledger_grid_header();
  g.append_rows(int(rows->size()), [rows](int i, platform::GridRow& row) {
    row.texts = general_ledger_cells((*rows)[size_t(i)], i + 1);
    row.alignment(0, 13, 2);
  });
  // The callback aligns the listed rows only; the header in row 0 was written cell by cell and
  // gets its alignment here.
  g.range_alignment(0, 0, 0, 13, 2);
  // An index of -1 is raised to 0, so the caption names all groups, just as the query then ran
  // without a filter.
  标签_查询总账信息->setText(general_ledger_caption(from, to, 组合框_总账查询->item_text(std::max(group_item, 0))));
}

void GeneralLedgerPane::save_general_ledger_widths() {
  if (grid_holds_ledger_) core::save_column_widths(*高级表格_总账查询, kGeneralLedgerWidthsKey);
}

// ---------------------------------------------------------------- yearly summary

bool GeneralLedgerPane::chosen_arrangement(SummaryArrangement* arrangement) const {
  // When no radio is checked the result is false and *arrangement is left unwritten, so callers
  // must test the result before using it.
  if (单选框_按月汇总->isChecked()) *arrangement = SummaryArrangement::ByMonth;
  else if (单选框_按部门汇总->isChecked()) *arrangement = SummaryArrangement::ByDepartment;
  else if (单选框_按月份及部门明细汇总->isChecked()) *arrangement = SummaryArrangement::ByMonthAndDepartment;
  else return false;
  return true;
}

void GeneralLedgerPane::run_consumption_summary() {
  if (!core::check_right(general_ledger_right(), window())) return;
  if (组合框_查询年度->current_index() < 0) {
    platform::desktop().message(QStringLiteral("请选择查询年度!"), platform::kIconInformation, core::kTipTitleAscii,
                                window());
    return;
  }
  SummaryArrangement arrangement;
  if (chosen_arrangement(&arrangement)) summarise(arrangement);
}

void GeneralLedgerPane::summary_year_chosen() {
  if (!core::check_right(general_ledger_right(), window())) return;
  // Every arrangement follows the year, the detailed one too.
  SummaryArrangement arrangement;
  // Unlike the query button, this stays silent when no year is selected. The order of the two
  // tests matters little, but arrangement may be read only after chosen_arrangement has returned
  // true.
  if (组合框_查询年度->current_index() >= 0 && chosen_arrangement(&arrangement)) summarise(arrangement);
}

void GeneralLedgerPane::summary_mode_chosen(QRadioButton* radio) {
  // Choosing an arrangement reads nothing from the database: it empties the grid to one blank
  // cell, and the summary is drawn at the next press of the query button or pick of a year.
  if (!radio->isChecked()) return;
  platform::Grid& g = *高级表格_总账查询;
  g.clearSpans();
  g.set_row_count(1);
  g.set_column_count(1);
  g.put_cell(0, 0, QString());
  grid_holds_ledger_ = false;
}

// These three name the arrangement themselves, so the radios are not consulted.
void GeneralLedgerPane::summarise_consumption_by_month() { summarise(SummaryArrangement::ByMonth); }
void GeneralLedgerPane::summarise_consumption_by_department() { summarise(SummaryArrangement::ByDepartment); }
void GeneralLedgerPane::summarise_consumption_by_month_and_department() {
  summarise(SummaryArrangement::ByMonthAndDepartment);
}

// Expects a year to be selected already, since the current entry is turned into a number without a
// test; rights are likewise the caller's concern.
void GeneralLedgerPane::summarise(SummaryArrangement arrangement) {
  const int year = 组合框_查询年度->item_text(组合框_查询年度->current_index()).toInt();
  platform::Database& db = frame_.database();
  // Starts as true because the summary by month reads no departments, and a read that was not
  // needed must not count as failed.
  bool ok = true;
  std::vector<QString> departments;
  if (arrangement != SummaryArrangement::ByMonth) departments = consumption_departments(db, &ok);
  bool cells_ok = false;
  const std::vector<ConsumptionCell> cells = consumption_cells(db, year, &cells_ok);
  if (!ok || !cells_ok) {
    core::report_read_failure(frame_.database(), window());
    return;
  }
  // Mode, grouping and year change together, after both reads have succeeded, so they keep
  // describing the same summary.
  core::program_values().query_grid_mode = kSummaryMode;
  core::program_values().ledger_grouping = summary_grouping(arrangement);
  summary_year_ = year;
  const SummaryTable table = consumption_summary(arrangement, year, cells, departments);
  const SummaryLayout& layout = summary_layout(arrangement);

  platform::Grid& g = *高级表格_总账查询;
  platform::GridBatch batch(g);
  g.clearSpans();
  g.set_row_count(1);
  g.set_column_count(int(layout.headers.size()));
  for (int c = 0; c < layout.headers.size(); ++c) {
    g.put_cell(0, c, layout.headers[c]);
    g.set_column_width(c, layout.widths[size_t(c)]);
  }
  grid_holds_ledger_ = false;
  g.append_rows(QList<QStringList>(table.rows.begin(), table.rows.end()));
  // Grid rows count the header as row 0, view rows do not. If 13 rows were appended, row_count()
  // is 14, totals is 13, and the same last row is view row 12, hence totals - 1 in the calls
  // below.
  const int totals = g.row_count() - 1;
  // Spans are set on the view, whose rows start after the header.
  if (arrangement != SummaryArrangement::ByDepartment) g.setSpan(totals - 1, 0, 1, 2);
  if (arrangement == SummaryArrangement::ByMonthAndDepartment) {
    g.setSpan(totals - 1, 4, 1, 2);
    g.setRowHeight(totals - 1, 35);
    // Merges columns 0 and 5 over each month's block, which relies on the table starting with
    // twelve blocks of equal height. With block_rows = 3, March (m = 2) covers view rows 6 to 8.
    // Blocks of one row are skipped, as there is nothing to merge.
    if (table.block_rows > 1) {
      for (int m = 0; m < 12; ++m) {
        g.setSpan(m * table.block_rows, 0, table.block_rows, 1);
        g.setSpan(m * table.block_rows, 5, table.block_rows, 1);
      }
    }
  }
  // These bounds are grid rows again, so the header is aligned too.
  g.range_alignment(0, 0, g.row_count() - 1, g.column_count() - 1, 2);
  标签_查询总账信息->setText(summary_caption(arrangement, year));
}

}  // namespace queries
