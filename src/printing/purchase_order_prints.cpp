/*
 * Turns the order grid into a print table and opens it in the preview. Both public builders feed
 * one shared builder, which picks a column set by the priced flag, copies the grid row by row
 * under a title and an information line, then formats by row ranges counted from the last filled
 * row. The footer is appended after those ranges are applied. The menu handler checks the right
 * and the grid before the table is touched.
 */
#include "printing/purchase_order_prints.h"

#include <vector>

#include "core/message_titles.h"
#include "core/operation_log.h"
#include "core/permissions.h"
#include "core/print_preview.h"
#include "core/session.h"
#include "platform/desktop.h"
#include "platform/grid.h"
#include "platform/print_table.h"
#include "platform/texts.h"
#include "printing/print_settings_data.h"
#include "printing/report_texts.h"
#include "printing/slip_prints.h"

namespace printing {
namespace {

// Pairs a zero-based grid column with its printed width; the position in the list, counted from
// one, is the printed column.
struct OrderColumn {
  int grid_column;
  int width;
};

void build_purchase_order_print(platform::Database& db, platform::PrintTable& table, const platform::Grid& grid,
                                std::optional<double> total, const QDate& today, bool priced) {
  // Grid columns 5, 6, 9 and 11 are left out here, while the priced list leaves out just 5 and 6
  // of the columns up to 11.
  static const std::vector<OrderColumn> kPlain = {{0, 130}, {1, 290}, {2, 290}, {3, 260},
                                                  {4, 275}, {7, 165}, {8, 165}, {10, 165}};
  static const std::vector<OrderColumn> kPriced = {{0, 120}, {1, 210}, {2, 300}, {3, 240}, {4, 225},
                                                   {7, 120}, {8, 120}, {9, 180}, {10, 120}, {11, 225}};
  const std::vector<OrderColumn>& columns = priced ? kPriced : kPlain;
  const int C = int(columns.size());
  const ReportHeaderFooter report = read_report_header_footer(db, priced ? kPurchaseDetailedReport : kPurchaseCompactReport);

  table.reset_print_table(0, 0);
  table.append_print_rows(2);
  table.insert_print_columns(1, C);
  table.merge_cells(1, 1, 1, C);
  table.set_row_height(1, 1, 80);
  table.set_cell_text(1, 1, core::session().unit_short_name + report.header);
  table.set_cell_font_size(1, 1, 1, C, priced ? 60 : 55);
  table.set_cell_font_style(1, 1, 1, C, platform::kFontBold);
  table.set_cell_alignment(1, 1, 1, C, kCentred);
  for (int c = 1; c <= C; ++c) table.set_column_width(c, 1, columns[c - 1].width);
  table.merge_cells(2, 1, 1, C);

  const int n = grid.row_count();
  // Grid row 0 holds the headings and lands on table row 3, so grid row r prints on row r + 3.
  for (int r = 0; r < n; ++r) {
    table.append_print_rows(1);
    for (int c = 1; c <= C; ++c) table.set_cell_text(r + 3, c, grid.cell_text(r, columns[c - 1].grid_column));
  }
  if (priced) table.append_print_rows(1);
  // Taken before the footer exists, so it names the total row when priced and the last order line
  // otherwise: a grid of 4 rows gives 2 + 4 + 1 = 7 priced and 6 plain.
  const int last = table.print_table_row_count();

  table.set_cell_text(2, 1, QStringLiteral("  采购单位：") + core::session().unit_short_name + QString(21, QLatin1Char(' ')) +
                                QStringLiteral("申请时间：") + today.toString(QStringLiteral("yyyy-MM-dd")));
  table.set_row_height(2, 1, 65);
  table.set_cell_alignment(2, 1, 1, C, kLeft);
  table.set_cell_font_size(2, 1, 1, C, 40);
  table.set_cell_font_style(2, 1, 1, C, platform::kFontBold);

  table.set_row_height(3, last - 2, 60);
  table.set_cell_alignment(3, 1, last - 2, C, kCentred);
  table.set_cell_font_size(3, 1, last - 2, C, 35);
  table.set_cell_font_style(3, 1, 1, C, platform::kFontBold);
  table.set_cell_back_color(1, 1, last, C, kWhite);
  // Printed columns 8 and 10 carry grid columns 9 and 11; they go right after the whole block was
  // centred, or the centring would undo it. The guard keeps the row count positive.
  if (priced && last > 3) {
    table.set_cell_alignment(4, 8, last - 3, 1, kRight);
    table.set_cell_alignment(4, 10, last - 3, 1, kRight);
  }
  if (priced) {
    table.merge_cells(last, 1, 1, 2);
    // The three blocks span columns 1-2, 3-8 and 9-10, which fills the ten priced columns; a
    // change to that list has to be carried over here.
    table.merge_cells(last, 3, 1, 6);
    table.merge_cells(last, 9, 1, 2);
    table.set_cell_text(last, 1, QStringLiteral("大写（合计）："));
    table.set_cell_text(last, 3, total ? to_capital_amount(*total, false) : QStringLiteral("未统计"));
    table.set_cell_text(last, 9, total ? platform::format_number(*total, 2, true) : QStringLiteral("未统计"));
    table.set_cell_alignment(last, 1, 1, C, kCentred);
    table.set_cell_font_style(last, 1, 1, C, platform::kFontBold);
  }
  table.set_cell_borders(3, 1, last - 2, C, platform::kBorderAll);

  table.append_print_rows(1);
  const int footer = last + 1;
  table.merge_cells(footer, 1, 1, C);
  table.set_cell_text(footer, 1, report.footer);
  table.set_cell_alignment(footer, 1, 1, C, kCentred);
  table.set_cell_font_size(footer, 1, 1, C, 40);
  table.set_cell_font_style(footer, 1, 1, C, platform::kFontBold);
  table.set_header_row_count(3);
  apply_report_page_settings(table, 2, 2, 160, 160, 90, 150, -1);
}

}  // namespace

void build_purchase_order_print_plain(platform::Database& db, platform::PrintTable& table, const platform::Grid& grid,
                                      const QDate& today) {
  build_purchase_order_print(db, table, grid, std::nullopt, today, false);
}

void build_purchase_order_print_priced(platform::Database& db, platform::PrintTable& table, const platform::Grid& grid,
                                       std::optional<double> total, const QDate& today) {
  build_purchase_order_print(db, table, grid, total, today, true);
}

bool print_purchase_order(platform::Database& db, platform::PrintTable& table, const platform::Grid& grid,
                          std::optional<double> total, bool without_prices, QWidget* parent) {
  if (!core::check_permission_worded(28, core::CheckKind::RefusedOnZero,
                                     QStringLiteral("〗目前没有打印采购定单的权限，如果要使用本功能请与管理员联系！"),
                                     parent))
    return false;
  // The heading row counts too, so fewer than two rows means no order lines.
  if (grid.row_count() < 2) {
    platform::desktop().message(QStringLiteral("目前还没有可打印的试剂采购定单信息！"), platform::kIconWarning,
                                core::kTipTitle, parent);
    return false;
  }
  build_purchase_order_print(db, table, grid, total, platform::desktop().now().date(), !without_prices);
  // The callback keeps a reference to db, so db has to stay alive for as long as the preview may
  // call it.
  core::show_report_preview(table, parent, [&db] {
    core::write_operation_log(db, QStringLiteral("采购订单"), QStringLiteral("打印采购订单"));
  });
  return true;
}

}  // namespace printing
