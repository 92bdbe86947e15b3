/*
 * Turns ledger grids into print tables and opens them in the report preview. A print function
 * checks the permission and the grid's shape, has a build function fill the table, and passes the
 * table to the preview. The build functions put title and condition lines above the grid's texts
 * and then format blocks of cells, a later call overriding an earlier one on the same cells. The
 * two consumption reports share their first steps in build_summary_common and their last in
 * finish_summary. Table rows and columns count from 1, grid rows and columns from 0, hence the
 * offsets throughout.
 */
#include "printing/ledger_prints.h"

#include <array>
#include <vector>

#include "core/message_titles.h"
#include "core/permissions.h"
#include "core/print_preview.h"
#include "core/session.h"
#include "platform/desktop.h"
#include "platform/grid.h"
#include "platform/millionths_total.h"
#include "platform/print_table.h"
#include "platform/texts.h"
#include "printing/report_texts.h"
#include "printing/slip_prints.h"

namespace printing {
namespace {

constexpr int kLedgerRight = 27;

}  // namespace

// Copies the whole grid under the two top lines and adds a total row that the grid does not have.
// The quantity totals are summed here from the grid's texts, while the amount totals come ready in
// source.amounts. A null grid leaves the table untouched.
void build_general_ledger_print(platform::PrintTable& table, const GeneralLedgerSource& source, const QDate& today) {
  if (!source.grid) return;
  const platform::Grid& grid = *source.grid;
  constexpr int C = 14;
  static constexpr std::array<int, C> kWidths = {80, 150, 150, 150, 140, 140, 140, 140, 140, 100, 200, 200, 170, 200};

  table.reset_print_table(0, 0);
  table.append_print_rows(2);
  table.insert_print_columns(1, C);
  table.merge_cells(1, 1, 1, C);
  table.set_row_height(1, 1, 50);
  table.set_cell_text(1, 1, core::session().unit_short_name + QStringLiteral("试剂总账报表"));
  table.set_cell_font_size(1, 1, 1, C, 35);
  table.set_cell_font_style(1, 1, 1, C, platform::kFontBold);
  table.set_cell_alignment(1, 1, 1, C, kCentred);
  table.set_row_height(2, 1, 40);
  table.merge_cells(2, 1, 1, C);
  for (int c = 1; c <= C; ++c) table.set_column_width(c, 1, kWidths[c - 1]);

  // Quantities in double precision: single precision loses digits on large stores.
  std::array<double, 4> quantities{};
  const int R = grid.row_count();
  for (int r = 0; r < R; ++r) {
    table.append_print_rows(1);
    for (int c = 0; c < C; ++c) table.set_cell_text(r + 3, c + 1, grid.cell_text(r, c));
    // The grid's first row is its heading: it is copied to table row 3 but must stay out of the
    // sums.
    if (r == 0) continue;
    // Grid columns 5 to 8 are table columns 6 to 9, the same columns the four sums are written
    // under in the total row.
    for (int k = 0; k < 4; ++k) quantities[k] += report_number(grid.cell_text(r, 5 + k));
  }
  table.append_print_rows(1);
  // With R = 5 the grid fills table rows 3 to 7 and the total row is 8. A block from row 3 through
  // the total row is then last - 2 = 6 rows high, and one from row 4 is last - 3 = 5.
  const int last = R + 3;

  // These blocks take in the total row as well, so its own settings must come after them: its
  // height is 50 here and becomes 60 below.
  table.set_row_height(3, last - 2, 50);
  table.set_cell_alignment(3, 1, last - 2, C, kCentred);
  table.set_cell_font_size(3, 1, 1, C, 27);
  table.set_cell_font_style(3, 1, 1, C, platform::kFontBold);
  table.set_cell_font_size(4, 1, last - 3, C, 25);
  table.set_cell_back_color(1, 1, last, C, kWhite);
  table.set_cell_borders(3, 1, last - 2, C, platform::kBorderAll);

  table.set_cell_text(2, 1, QStringLiteral("打印时间：") + platform::chinese_date_text(today) + spaces(7) +
                                QStringLiteral("查询条件：〖") + source.group + QStringLiteral("〗 时间:") +
                                platform::chinese_date_text(source.from) + QStringLiteral("－") +
                                platform::chinese_date_text(source.to));
  table.set_cell_alignment(2, 1, 1, C, kCentred);
  table.set_cell_font_size(2, 1, 1, C, 30);

  // The caption spans columns 1 to 5, the quantities take 6 to 9 and the amounts 11 to 14; column
  // 10 gets no text in this row.
  table.merge_cells(last, 1, 1, 5);
  table.set_cell_text(last, 1, QStringLiteral("查  询  合  计："));
  for (int k = 0; k < 4; ++k) {
    // Plain numbers, never an exponent form.
    table.set_cell_text(last, 6 + k, platform::number_text(quantities[k]));
    const platform::MillionthsTotal& amount = source.amounts[size_t(k)];
    table.set_cell_text(last, 11 + k,
                        amount.counted() ? QStringLiteral("￥") + amount.amount_text() : amount.amount_text());
  }
  table.set_row_height(last, 1, 60);
  table.set_cell_font_size(last, 1, 1, C, 25);
  table.set_cell_font_style(last, 1, 1, C, platform::kFontBold);
  table.set_cell_alignment(last, 1, 1, C, kCentred);

  // The title, the condition line and the column headings count as the header.
  table.set_header_row_count(3);
  apply_report_page_settings(table, kLandscape, kA4, 160, 160, 150, 200, kFitWidth);
}

// Writes its own two-row heading in place of the grid's first two rows and copies the rest.
// Nothing is summed here: the grid's last row is taken as the total row, so the caller must supply
// it filled in.
void build_reagent_ledger_print(platform::PrintTable& table, const ReagentLedgerSource& source, const QDate& today) {
  if (!source.grid) return;
  const platform::Grid& grid = *source.grid;
  constexpr int C = 19;

  table.reset_print_table(0, 0);
  table.append_print_rows(4);
  table.insert_print_columns(1, C);
  table.merge_cells(1, 1, 1, C);
  table.set_row_height(1, 1, 50);
  table.set_cell_text(1, 1, QStringLiteral("〖") + source.tree_caption + QStringLiteral("〗台账"));
  table.set_cell_font_size(1, 1, 1, C, 35);
  table.set_cell_font_style(1, 1, 1, C, platform::kFontBold);
  table.set_cell_alignment(1, 1, 1, C, kCentred);

  table.set_row_height(2, 1, 40);
  table.merge_cells(2, 1, 1, C);
  table.set_cell_text(2, 1, spaces(8) + QStringLiteral("试剂名称:") + source.name + spaces(7) + QStringLiteral("规格:") +
                                source.specification + spaces(5) + QStringLiteral("单位:") + source.unit + spaces(3) +
                                QStringLiteral("生产厂家:") + source.manufacturer);
  table.set_cell_alignment(2, 1, 1, C, kLeft);
  table.set_cell_font_size(2, 1, 1, C, 20);
  table.set_cell_font_style(2, 1, 1, C, platform::kFontBold);

  static constexpr std::array<int, 6> kLeadWidths = {60, 170, 70, 190, 170, 120};
  for (int c = 1; c <= 6; ++c) table.set_column_width(c, 1, kLeadWidths[c - 1]);
  // Twelve columns, 7 to 18: four groups of quantity, unit price and amount. Together with the six
  // leading columns and column 19 they make up C.
  table.set_column_width(7, 12, 80);
  table.set_column_width(19, 1, 100);

  static const char* const kSingle[] = {"序号", "登记时间", "类型", "操作单号", "试剂名称", "供应商"};
  for (int c = 1; c <= 6; ++c) {
    // A heading without a group spans rows 3 and 4, beside the groups that have a second line of
    // their own.
    table.merge_cells(3, c, 2, 1);
    table.set_cell_text(3, c, QString::fromUtf8(kSingle[c - 1]));
  }
  table.merge_cells(3, 19, 2, 1);
  table.set_cell_text(3, 19, QStringLiteral("经办人"));
  static const char* const kGroups[] = {"入库信息", "出库信息", "报损信息", "库存信息"};
  for (int g = 0; g < 4; ++g) {
    // The groups start at columns 7, 10, 13 and 16.
    const int first = 7 + 3 * g;
    table.merge_cells(3, first, 1, 3);
    table.set_cell_text(3, first, QString::fromUtf8(kGroups[g]));
    table.set_cell_text(4, first, QStringLiteral("数量"));
    table.set_cell_text(4, first + 1, QStringLiteral("单价"));
    table.set_cell_text(4, first + 2, QStringLiteral("金额"));
  }

  const int R = grid.row_count();
  // Grid rows 0 and 1 are skipped as headings. With R = 6, i runs from 1 to 4 and takes grid rows
  // 2 to 5 to table rows 5 to 8, the last of them being the total row.
  for (int i = 1; i <= R - 2; ++i) {
    table.append_print_rows(1);
    const int row = i + 4, g = i + 1;
    if (source.whole_history || i > 1) {
      for (int c = 0; c < C; ++c) table.set_cell_text(row, c + 1, grid.cell_text(g, c));
    } else {
      // Unless the whole history is shown, the first row under the headings is special: the text
      // of its second grid column is spread over table columns 2 to 6.
      table.merge_cells(row, 2, 1, 5);
      table.set_cell_text(row, 1, grid.cell_text(g, 0));
      table.set_cell_text(row, 2, grid.cell_text(g, 1));
      for (int c = 5; c < C; ++c) table.set_cell_text(row, c + 1, grid.cell_text(g, c));
    }
  }
  const int totals = R + 2;
  // The loop has already copied the total row. Its caption stands in the grid's second column,
  // which the merge would cover, so it is written again into the first cell. With R = 2, totals
  // would be 4, a heading row, which the condition keeps from being overwritten.
  if (R >= 3) {
    table.merge_cells(totals, 1, 1, 6);
    table.set_cell_text(totals, 1, grid.cell_text(R - 1, 1));
  }
  table.set_cell_borders(3, 1, totals - 2, C, platform::kBorderAll);
  table.set_row_height(3, totals - 2, 50);
  table.set_cell_font_size(3, 1, totals - 2, C, 20);
  table.set_cell_alignment(3, 1, totals - 2, C, kCentred);

  table.append_print_rows(1);
  const int footer = totals + 1;
  // The footer lies just below the block formatted above, so it has no borders and keeps its own
  // alignment.
  table.merge_cells(footer, 1, 1, C);
  table.set_cell_text(footer, 1, spaces(8) + QStringLiteral("打印人员:") + core::session().current_user_name + spaces(14) +
                                     QStringLiteral("打印时间:") + platform::chinese_date_text(today));
  table.set_cell_alignment(footer, 1, 1, C, kLeft);
  table.set_cell_font_size(footer, 1, 1, C, 20);
  table.set_cell_font_style(footer, 1, 1, C, platform::kFontBold);

  // Both heading rows repeat: the group headings alone over the columns say nothing on page 2.
  table.set_header_row_count(4);
  apply_report_page_settings(table, kLandscape, kA4, 160, 160, 150, 200, kFitWidth);
}

// The wording given in source.grouping wins; the mode supplies one only when that is empty, and
// SummaryMode::None then leaves it empty. A year of 0 or less adds no prefix.
QString summary_mode_text(const ConsumptionSummarySource& source) {
  QString mode = source.grouping;
  if (mode.isEmpty()) {
    switch (source.mode) {
      case SummaryMode::ByMonth: mode = QStringLiteral("按月汇总"); break;
      case SummaryMode::ByDepartment: mode = QStringLiteral("按部门汇总"); break;
      case SummaryMode::ByMonthAndDepartment: mode = QStringLiteral("按月份及部门明细汇总"); break;
      case SummaryMode::None: break;
    }
  }
  return source.year > 0 ? QString::number(source.year) + QStringLiteral("年 ") + mode : mode;
}

namespace {

// The steps both summary reports share: title, date and mode line, widths and the grid's rows.
// Returns the last row.
int build_summary_common(platform::PrintTable& table, const ConsumptionSummarySource& source, const QDate& today,
                         const QString& title, const std::vector<int>& widths) {
  // The callers have already checked the grid for null. The list of widths also sets the number of
  // columns, so its length must equal the n each caller uses for its formatting afterwards.
  const platform::Grid& grid = *source.grid;
  const int n = int(widths.size());
  table.reset_print_table(0, 0);
  table.append_print_rows(2);
  table.insert_print_columns(1, n);
  table.merge_cells(1, 1, 1, n);
  table.set_row_height(1, 1, 50);
  table.set_cell_text(1, 1, core::session().unit_short_name + title);
  table.set_cell_font_size(1, 1, 1, n, 35);
  table.set_cell_font_style(1, 1, 1, n, platform::kFontBold);
  table.set_cell_alignment(1, 1, 1, n, kCentred);
  table.set_row_height(2, 1, 40);
  table.merge_cells(2, 1, 1, n);
  for (int c = 1; c <= n; ++c) table.set_column_width(c, 1, widths[c - 1]);
  table.set_cell_text(2, 1, QStringLiteral("打印时间：") + platform::chinese_date_text(today) + spaces(4) +
                                QStringLiteral("查询条件：") + summary_mode_text(source));
  // Each year's and mode's summary goes to the queue under its own name.
  table.set_document_name(core::session().unit_short_name + title + QStringLiteral("〖") + summary_mode_text(source) +
                          QStringLiteral("〗"));
  table.set_cell_alignment(2, 1, 1, n, kCentred);
  table.set_cell_font_size(2, 1, 1, n, 20);
  const int R = grid.row_count();
  for (int r = 0; r < R; ++r) {
    table.append_print_rows(1);
    for (int c = 0; c < n; ++c) table.set_cell_text(r + 3, c + 1, grid.cell_text(r, c));
  }
  // No row is added for the total, unlike in the general ledger: the grid's last row serves as it.
  // A grid of 14 rows fills table rows 3 to 16, and 16 is returned.
  return R + 2;
}

// Must run after the caller's own formatting, which covers the last row too: the height, font and
// bold style set here are the ones the total row is meant to end with.
void finish_summary(platform::PrintTable& table, int last, int n, int font) {
  table.set_cell_back_color(1, 1, last, n, kWhite);
  table.set_cell_borders(3, 1, last - 2, n, platform::kBorderAll);
  // The caption replaces what the grid had in the first cell of its last row, and the merge covers
  // the second; the remaining cells keep the grid's totals.
  table.merge_cells(last, 1, 1, 2);
  table.set_cell_text(last, 1, QStringLiteral("合计金额:"));
  table.set_row_height(last, 1, 60);
  table.set_cell_font_size(last, 1, 1, n, font);
  table.set_cell_font_style(last, 1, 1, n, platform::kFontBold);
  table.set_cell_alignment(last, 1, 1, n, kCentred);
  table.set_header_row_count(3);
  apply_report_page_settings(table, kPortrait, kA4, 160, 160, 150, 200, kFitWidth);
}

}  // namespace

void build_consumption_summary_print(platform::PrintTable& table, const ConsumptionSummarySource& source,
                                     const QDate& today) {
  if (!source.grid) return;
  constexpr int n = 5;
  const int last = build_summary_common(table, source, today, QStringLiteral("试剂总账报表"), {60, 150, 160, 160, 160});
  table.set_row_height(3, last - 2, 40);
  // The rows between the heading and the total row: with last = 16 these are 12 rows, 4 to 15. A
  // grid of only two rows gives last = 4 and has none, so the call is left out.
  if (last > 4) table.set_row_height(4, last - 4, 35);
  table.set_cell_alignment(3, 1, last - 2, n, kCentred);
  table.set_cell_font_size(3, 1, last - 2, n, 20);
  table.set_cell_font_style(3, 1, 1, n, platform::kFontBold);
  finish_summary(table, last, n, 20);
}

void build_consumption_detail_print(platform::PrintTable& table, const ConsumptionSummarySource& source,
                                    const QDate& today) {
  if (!source.grid) return;
  constexpr int n = 6;
  const int last =
      build_summary_common(table, source, today, QStringLiteral("试剂总账明细报表"), {140, 150, 160, 160, 150, 160});
  // Without its heading and total row the grid is taken as twelve equal blocks. With 50 rows a
  // block is 4 rows high: the first covers table rows 4 to 7, the twelfth 48 to 51, and the total
  // row is 52. Fewer than 14 rows give a block of 0, and nothing is merged.
  const int block = (source.grid->row_count() - 2) / 12;
  if (block > 0) {
    for (int k = 1; k <= 12; ++k) {
      const int first = block * (k - 1) + 4;
      // Columns 1 and 6 show one cell for a whole block, so their text has to stand in the block's
      // first row.
      table.merge_cells(first, 1, block, 1);
      table.merge_cells(first, 6, block, 1);
    }
  }
  // The total row joins columns 5 and 6 here, and finish_summary joins its columns 1 and 2.
  table.merge_cells(last, 5, 1, 2);
  table.set_row_height(3, last - 2, 50);
  table.set_cell_alignment(3, 1, last - 2, n, kCentred);
  table.set_cell_font_size(3, 1, last - 2, n, 22);
  table.set_cell_font_style(3, 1, 1, n, platform::kFontBold);
  finish_summary(table, last, n, 22);
}

// Returns true once the preview has been called, which does not tell whether anything was printed.
// The permission is checked first, so a refused user gets no message about the grid.
bool print_consumption_summary(platform::PrintTable& table, const ConsumptionSummarySource& source, QWidget* parent) {
  if (!core::check_permission_worded(
          kLedgerRight, core::CheckKind::RefusedOnZero,
          QStringLiteral("〗目前没有打印总账查询报表的权限，如果要使用本功能请与管理员联系！"), parent))
    return false;
  // A grid of the wrong shape or an unset mode is turned down without a message. The column count
  // tells the two kinds of grid apart: fewer than 10 here, more than 10 in print_general_ledger,
  // and exactly 10 is refused by both.
  if (!source.grid || source.grid->column_count() >= 10 || source.mode == SummaryMode::None) return false;
  if (source.grid->row_count() < 2) {
    platform::desktop().message(QStringLiteral("目前还没有可打印的总账查询报表内容！"), platform::kIconWarning,
                                core::kTipTitle, parent);
    return false;
  }
  const QDate today = platform::desktop().now().date();
  if (source.mode == SummaryMode::ByMonthAndDepartment)
    build_consumption_detail_print(table, source, today);
  else
    build_consumption_summary_print(table, source, today);
  core::show_report_preview(table, parent);
  return true;
}

bool print_general_ledger(platform::PrintTable& table, const GeneralLedgerSource& source, QWidget* parent) {
  if (!core::check_permission_worded(
          kLedgerRight, core::CheckKind::RefusedOnZero,
          QStringLiteral("〗目前没有打印总账查询报表的权限，如果要使用本功能请与管理员联系！"), parent))
    return false;
  if (!source.grid || source.grid->column_count() <= 10) return false;
  // One row is the heading alone, with nothing under it to print.
  if (source.grid->row_count() < 2) {
    platform::desktop().message(QStringLiteral("目前还没有可打印的总账查询报表内容！"), platform::kIconWarning,
                                core::kTipTitle, parent);
    return false;
  }
  build_general_ledger_print(table, source, platform::desktop().now().date());
  core::show_report_preview(table, parent);
  return true;
}

bool print_reagent_ledger(platform::PrintTable& table, const ReagentLedgerSource& source, QWidget* parent) {
  if (!core::check_permission_worded(
          kLedgerRight, core::CheckKind::RefusedOnZero,
          QStringLiteral("〗目前没有打印试剂台账报表的权限，如果要使用本功能请与管理员联系！"), parent))
    return false;
  // This grid has two heading rows, so it needs a third before there is anything to print. A null
  // grid gets the same message here, whereas the other two reports refuse it silently.
  if (!source.grid || source.grid->row_count() < 3) {
    platform::desktop().message(QStringLiteral("目前还没有可打印的试剂台账信息！"), platform::kIconWarning,
                                core::kTipTitle, parent);
    return false;
  }
  build_reagent_ledger_print(table, source, platform::desktop().now().date());
  core::show_report_preview(table, parent);
  return true;
}

}  // namespace printing
