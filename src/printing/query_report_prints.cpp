/*
 * Builds and previews two reports, one of stock movements and one of stock on hand. Each build
 * resets the table, writes a title and a condition line, fills rows from table row 3 down and then
 * formats by ranges counted from the last row, so broad ranges come first and the total row's own
 * settings after them. The movement report finds its grid columns by heading text, because grid
 * layouts differ, while the stock report picks one of two fixed layouts by the grid's width. The
 * print functions check the right, then the rows, before they build and show anything.
 */
#include "printing/query_report_prints.h"

#include <QDateTime>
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

// Both reports hang on this one right; only the refusal text differs.
constexpr int kQueryReportRight = 26;

// A grid cell, empty past the grid's last column or for a column the grid lacks (-1).
QString cell_of(const platform::Grid& grid, int row, int column) {
  return column >= 0 && column < grid.column_count() ? grid.cell_text(row, column) : QString();
}

// One column of the movement report: its heading, width and the headings it goes by in the
// grid's layouts.
struct MovementColumn {
  const char* heading;
  int width;
  std::vector<const char*> grid_headings;
};

// The order here is the printed order: entry k goes to table column k + 1, and the total row's
// blocks and the fixed count of 12 in the build rely on it.
const std::array<MovementColumn, 12>& movement_columns() {
  static const std::array<MovementColumn, 12> columns = {{
      {"序号", 90, {"序号"}},
      {"登记时间", 190, {"登记时间", "入库日期", "出库日期", "报损日期"}},
      {"试剂名称", 180, {"试剂名称"}},
      {"试剂规格", 170, {"试剂规格"}},
      {"试剂批号", 170, {"试剂批号", "批号"}},
      {"生产厂商", 150, {"生产厂商", "生产厂家"}},
      {"供应商", 180, {"供应商"}},
      {"单号", 230, {"单号", "入库单号"}},
      {"数量", 110, {"数量"}},
      {"单价", 110, {"单价"}},
      {"单位", 120, {"单位"}},
      {"金额", 140, {"金额"}},
  }};
  return columns;
}

// The grid column under each report column, -1 where the layout has none.
std::array<int, 12> locate_movement_columns(const platform::Grid& grid) {
  // Scans the grid columns from the left for each report column, and the first heading that
  // matches any accepted name wins. A grid headed 序号, 入库日期, 试剂名称 gives 0, 1, 2 and then -1 nine
  // times.
  std::array<int, 12> found;
  found.fill(-1);
  const int columns = grid.column_count();
  for (size_t k = 0; k < found.size(); ++k)
    for (int c = 0; c < columns && found[k] < 0; ++c) {
      const QString heading = platform::without_blanks(grid.cell_text(0, c));
      for (const char* name : movement_columns()[k].grid_headings)
        if (heading == QString::fromUtf8(name)) {
          found[k] = c;
          break;
        }
    }
  return found;
}

QString movement_report_name(const std::optional<movements::MovementKind>& kind) {
  if (!kind) return {};
  switch (*kind) {
    case movements::MovementKind::Receiving: return QStringLiteral("试剂入库查询报表");
    case movements::MovementKind::Issuing: return QStringLiteral("试剂出库查询报表");
    case movements::MovementKind::Loss: return QStringLiteral("试剂报损查询报表");
  }
  return {};
}

QString condition(const char* label, const QString& chosen) {
  return QStringLiteral("〖") + QString::fromUtf8(label) + QStringLiteral("〗") +
         (chosen.isEmpty() ? QStringLiteral("不限") : chosen);
}

// The total row both reports end their table with: the label over the first block, the capital
// amount over the second, the figure over the third.
void fill_total_row(platform::PrintTable& table, int row, const std::array<std::pair<int, int>, 3>& blocks,
                    std::optional<double> total) {
  // Blocks hold inclusive first and last columns, so {3, 9} merges 9 - 3 + 1 = 7 columns; each
  // text goes into its block's first cell.
  for (const auto& [first, last] : blocks) table.merge_cells(row, first, 1, last - first + 1);
  table.set_cell_text(row, blocks[0].first, QStringLiteral("金额（大写）："));
  table.set_cell_text(row, blocks[1].first,
                      total ? QStringLiteral("人民币：") + to_capital_amount(*total, false) : QStringLiteral("未统计"));
  table.set_cell_text(row, blocks[2].first, platform::total_caption_text(total));
}

// Returns the opposite of the check: true means the caller must stop.
bool refused(const QString& text_after_name, QWidget* parent) {
  return !core::check_permission_worded(kQueryReportRight, core::CheckKind::RefusedOnZero, text_after_name, parent);
}

}  // namespace

QString movement_report_conditions(const MovementReportSource& source, const QDate& today) {
  const QString head =
      QStringLiteral("打印时间：") + platform::chinese_date_text(today) + spaces(4) + QStringLiteral("查询条件:");
  // Ready-made conditions replace the four choices as a whole; the two are not combined.
  if (!source.listed_conditions.isEmpty()) return head + source.listed_conditions;
  return head + condition("供应商", source.supplier) + QLatin1Char(' ') + condition("组别", source.group) +
         QLatin1Char(' ') + condition("试剂名称", source.reagent) + QLatin1Char(' ') +
         condition("生产厂家", source.maker);
}

void build_movement_query_print(platform::PrintTable& table, const MovementReportSource& source, const QDate& today,
                                const QString& listed_period) {
  // Without a grid the table is left as it was, not even reset.
  if (!source.grid) return;
  const platform::Grid& grid = *source.grid;
  const auto& columns = movement_columns();
  constexpr int C = 12;

  table.reset_print_table(0, 0);
  table.append_print_rows(2);
  table.insert_print_columns(1, C);
  table.merge_cells(1, 1, 1, C);
  table.set_row_height(1, 1, 55);
  table.merge_cells(2, 1, 1, C);
  table.set_row_height(2, 1, 40);

  // A period text from the caller wins over one worked out from the source's period and dates.
  const QString period =
      listed_period.isEmpty() ? export_period_text(source.period, today, source.from, source.to) : listed_period;
  table.set_cell_text(1, 1, core::session().unit_short_name + movement_report_name(source.kind) + QStringLiteral("〖") +
                                period + QStringLiteral("〗"));
  table.set_cell_font_size(1, 1, 1, C, 35);
  table.set_cell_font_style(1, 1, 1, C, platform::kFontBold);
  table.set_cell_alignment(1, 1, 1, C, kCentred);
  table.set_cell_text(2, 1, movement_report_conditions(source, today));
  table.set_cell_alignment(2, 1, 1, C, kCentred);
  table.set_cell_font_size(2, 1, 1, C, 25);
  for (int k = 0; k < C; ++k) table.set_column_width(k + 1, 1, columns[size_t(k)].width);

  // The node layouts name and place their columns otherwise; under the report's own headings
  // they print the same facts.
  const std::array<int, C> from = locate_movement_columns(grid);
  const int R = grid.row_count();
  table.append_print_rows(1);
  for (int k = 0; k < C; ++k) table.set_cell_text(3, k + 1, QString::fromUtf8(columns[size_t(k)].heading));
  // Grid row 0 is skipped because table row 3 already has the report's own headings; grid row 1
  // therefore prints on row 4.
  for (int r = 1; r < R; ++r) {
    table.append_print_rows(1);
    // A report column the grid lacks has -1 here and prints as blank cells under its heading.
    for (int k = 0; k < C; ++k) table.set_cell_text(r + 3, k + 1, cell_of(grid, r, from[size_t(k)]));
  }
  table.append_print_rows(1);
  // With a grid of 5 rows this is 2 + 1 + 4 + 1 = 8, the total row.
  const int last = table.print_table_row_count();
  fill_total_row(table, last, {{{1, 2}, {3, 9}, {10, 12}}}, source.total);

  table.set_row_height(3, last - 2, 50);
  table.set_cell_alignment(3, 1, last - 2, C, kCentred);
  table.set_cell_font_size(3, 1, 1, C, 27);
  table.set_cell_font_style(3, 1, 1, C, platform::kFontBold);
  // This range takes in the total row too, so the larger size for that row has to be set
  // afterwards.
  table.set_cell_font_size(4, 1, last - 3, C, 25);
  table.set_cell_back_color(1, 1, last, C, kWhite);
  table.set_cell_borders(3, 1, last - 2, C, platform::kBorderAll);
  table.set_row_height(last, 1, 60);
  table.set_cell_font_size(last, 1, 1, C, 30);
  table.set_cell_font_style(last, 1, 1, C, platform::kFontBold);
  table.set_cell_alignment(last, 1, 1, C, kCentred);

  table.set_header_row_count(3);
  apply_report_page_settings(table, kLandscape, kA4, 160, 160, 150, 200, kFitWidth);
}

namespace {

// Holds what differs between the two stock reports, so that one build serves both. The band is the
// heading and the lines, plus the total row until its own height replaces the band's.
struct StockLayout {
  std::vector<std::pair<int, int>> columns;  // grid column, width
  int title_height, title_font;
  int date_height;
  int band_height, heading_font, line_font;
  bool total;
  int signature_span, signature_font;
  QString signature;
  int orientation, margin_left, margin_right, margin_top, margin_bottom;
};

// Thirteen columns, not in grid order: grid columns 11 and 13 print between 6 and 7, and 12 is
// left out. The total row's blocks in the build are cut for this count.
const StockLayout& batch_layout() {
  static const StockLayout layout{
      {{0, 90}, {1, 160}, {2, 160}, {3, 160}, {4, 200}, {5, 160}, {6, 120}, {11, 150}, {13, 160}, {7, 110}, {8, 110},
       {9, 110}, {10, 170}},
      55, 38, 45, 50, 27, 25, true, 11, 30,
      spaces(5) + QStringLiteral("审批：") + spaces(16) + QStringLiteral("制表：") + spaces(17) +
          QStringLiteral("经办人：") + spaces(1),
      kLandscape, 90, 90, 100, 100};
  return layout;
}

// Eight columns in grid order and no total row, so the total passed to the build goes unused with
// this layout.
const StockLayout& reagent_layout() {
  static const StockLayout layout{
      {{0, 80}, {1, 220}, {2, 140}, {3, 140}, {4, 70}, {5, 80}, {6, 90}, {7, 220}},
      50, 30, 40, 45, 22, 20, false, 8, 25,
      spaces(5) + QStringLiteral("审批：") + spaces(12) + QStringLiteral("制表：") + spaces(10) +
          QStringLiteral("经办人：") + spaces(1),
      kPortrait, 100, 100, 100, 150};
  return layout;
}

// The widest grid still printed with the reagent layout: 8 columns choose it, 9 or more choose the
// batch layout.
constexpr int kReagentLayoutColumns = 8;

}  // namespace

void build_stock_report_print(platform::PrintTable& table, const platform::Grid& grid, const QString& query_name,
                              std::optional<double> total, const QDate& today) {
  // The mode text can name the batch layout while the grid still holds reagents (the sub-page's
  // set-up resets it without refilling), so the grid's own width decides.
  const StockLayout& L = grid.column_count() > kReagentLayoutColumns ? batch_layout() : reagent_layout();
  const int C = int(L.columns.size());

  table.reset_print_table(0, 0);
  table.append_print_rows(2);
  table.insert_print_columns(1, C);
  table.merge_cells(1, 1, 1, C);
  table.set_row_height(1, 1, L.title_height);
  table.set_cell_text(1, 1, core::session().unit_short_name + QStringLiteral("试剂库存报表"));
  table.set_cell_font_size(1, 1, 1, C, L.title_font);
  table.set_cell_font_style(1, 1, 1, C, platform::kFontBold);
  table.set_cell_alignment(1, 1, 1, C, kCentred);
  table.set_row_height(2, 1, L.date_height);
  table.merge_cells(2, 1, 1, C);
  for (int k = 0; k < C; ++k) table.set_column_width(k + 1, 1, L.columns[size_t(k)].second);

  const int R = grid.row_count();
  // Grid row 0 is copied as well, since here the grid's own headings serve as the heading on table
  // row 3.
  for (int r = 0; r < R; ++r) {
    table.append_print_rows(1);
    // A grid narrower than the batch layout expects prints blanks in the columns it lacks.
    for (int k = 0; k < C; ++k) table.set_cell_text(r + 3, k + 1, cell_of(grid, r, L.columns[size_t(k)].first));
  }
  if (L.total) table.append_print_rows(1);
  // For a grid of 5 rows this is 8 with the total row and 7 without; the signature row is added
  // later and stays outside the borders.
  const int last = table.print_table_row_count();

  table.set_row_height(3, last - 2, L.band_height);
  table.set_cell_alignment(3, 1, last - 2, C, kCentred);
  table.set_cell_font_size(3, 1, 1, C, L.heading_font);
  table.set_cell_font_style(3, 1, 1, C, platform::kFontBold);
  // A reagent grid with nothing but headings ends at row 3, which would leave a range of zero
  // rows.
  if (last > 3) table.set_cell_font_size(4, 1, last - 3, C, L.line_font);
  table.set_cell_back_color(1, 1, last, C, kWhite);
  table.set_cell_borders(3, 1, last - 2, C, platform::kBorderAll);

  table.set_cell_text(2, 1, spaces(3) + QStringLiteral("打印时间：") + platform::format_date_time(today.startOfDay(), 2) +
                                spaces(7) + QStringLiteral("查询条件：") + query_name);
  table.set_cell_alignment(2, 1, 1, C, kLeft);
  table.set_cell_font_size(2, 1, 1, C, 25);

  if (L.total) {
    // The blocks cover columns 1-2, 3-10 and 11-13, so they fit just the thirteen-column layout,
    // the one that has total set.
    fill_total_row(table, last, {{{1, 2}, {3, 10}, {11, 13}}}, total);
    table.set_row_height(last, 1, 60);
    table.set_cell_font_size(last, 1, 1, C, 30);
    table.set_cell_font_style(last, 1, 1, C, platform::kFontBold);
    table.set_cell_alignment(last, 1, 1, C, kCentred);
  }

  table.append_print_rows(1);
  const int signature = last + 1;
  // The span is 11 of 13 columns in the batch layout and all 8 in the reagent layout.
  table.merge_cells(signature, 1, 1, L.signature_span);
  table.set_cell_text(signature, 1, L.signature);
  table.set_cell_font_size(signature, 1, 1, C, L.signature_font);
  table.set_cell_font_style(signature, 1, 1, C, platform::kFontBold);

  table.set_header_row_count(3);
  apply_report_page_settings(table, L.orientation, kA4, L.margin_left, L.margin_right, L.margin_top, L.margin_bottom,
                             kFitWidth);
}

bool print_movement_query_report(platform::PrintTable& table, const MovementReportSource& source, QWidget* parent,
                                 const QString& listed_period) {
  if (refused(QStringLiteral("〗目前没有打印查询报表的权限，如果要使用本功能请与管理员联系！"), parent)) return false;
  // The null test has to come first, as the row count is read through the pointer. One row means
  // headings alone.
  if (!source.grid || source.grid->row_count() < 2) {
    platform::desktop().message(QStringLiteral("目前还没有可打印的试剂查询报表信息！"), platform::kIconWarning,
                                core::kTipTitle, parent);
    return false;
  }
  build_movement_query_print(table, source, platform::desktop().now().date(), listed_period);
  core::show_report_preview(table, parent);
  return true;
}

bool print_stock_report(platform::PrintTable& table, const platform::Grid& grid, const QString& query_name,
                        std::optional<double> total, QWidget* parent) {
  if (refused(QStringLiteral("〗目前没有打印库存报表的权限，如果要使用本功能请与管理员联系！"), parent)) return false;
  if (grid.row_count() < 2) {
    platform::desktop().message(QStringLiteral("目前还没有可打印的试剂库存报表信息！"), platform::kIconWarning,
                                core::kTipTitle, parent);
    return false;
  }
  // The date is taken here and handed in, so the build itself reads no clock.
  build_stock_report_print(table, grid, query_name, total, platform::desktop().now().date());
  core::show_report_preview(table, parent);
  return true;
}

}  // namespace printing
