/*
 * Builds the monthly temperature sheet in a print table: title, department line, two heading rows,
 * then either numbered blank days or the readings of a grid. The caller makes the department line
 * with temperature_sheet_header and hands it over in the source. Rows are added first and styled
 * afterwards, because the styled ranges depend on the final row count. The page settings go to the
 * table and also into the program-wide values.
 */
#include "labels_climate/monthly_sheet.h"

#include "core/program_values.h"
#include "core/session.h"
#include "platform/grid.h"
#include "platform/print_table.h"

namespace labels_climate {
namespace {

// Eight columns come from grid columns 0 to 7 and the ninth holds the point's name. The widths,
// heading merges and cell ranges below all have to cover this number.
constexpr int kColumns = 9;
constexpr int kCentred = 5;
constexpr int kWhite = 0xFFFFFF;

QString spaces(int n) { return QString(n, QLatin1Char(' ')); }
QString wide_spaces(int n) { return QString(n, QChar(0x3000)); }

}  // namespace

QString temperature_sheet_header(bool blank, bool department_page, SheetChoice choice, const QString& department,
                                 const QString& point, const QDate& today) {
  const QString print_time = QStringLiteral("打印时间：") + today.toString(QStringLiteral("yyyy-MM-dd"));
  // A blank form ignores the tree's choice and carries no print time. Only the department page
  // fills in the department; the main page leaves a gap to write in.
  if (blank) {
    if (department_page)
      return QStringLiteral("   记录部门：") + department + spaces(9) + QStringLiteral("记录点：") + spaces(4);
    return spaces(3) + QStringLiteral("记录部门：") + spaces(7) + wide_spaces(6) + spaces(4) + QStringLiteral("记录点：") +
           wide_spaces(2);
  }
  switch (choice) {
    case SheetChoice::Month: return QStringLiteral("   记录部门:") + department + spaces(13) + print_time;
    case SheetChoice::Point:
      return QStringLiteral("   记录部门:") + department + spaces(10) + QStringLiteral("记录点：") + point + spaces(10) +
             print_time;
    // With nothing chosen in the tree, the line stays empty.
    case SheetChoice::None: break;
  }
  return {};
}

void build_temperature_sheet(platform::PrintTable& table, const SheetSource& source, const QDate& today) {
  table.reset_print_table(0, 0);
  table.append_print_rows(2);
  table.insert_print_columns(1, kColumns);
  table.set_column_width(1, 1, 100);
  table.set_column_width(2, 1, 210);
  // The second number is a count: this covers columns 3 to 7.
  table.set_column_width(3, 5, 150);
  table.set_column_width(8, 1, 200);
  table.set_column_width(9, 1, 250);

  table.merge_cells(1, 1, 1, kColumns);
  table.set_row_height(1, 1, 80);
  table.set_cell_text(1, 1, core::session().unit_short_name + QStringLiteral("温度记录表"));
  table.set_cell_font_size(1, 1, 1, 1, 55);
  table.set_cell_font_style(1, 1, 1, 1, platform::kFontBold);
  table.set_cell_alignment(1, 1, 1, 1, kCentred);

  table.set_row_height(2, 1, 75);
  table.merge_cells(2, 1, 1, kColumns);
  table.set_cell_text(2, 1, source.header);
  table.set_cell_font_size(2, 1, 1, kColumns, 35);
  table.set_cell_font_style(2, 1, 1, kColumns, platform::kFontBold);

  table.insert_print_rows(3, 2);
  struct HeadMerge {
    int column, rows, columns;
  };
  // Column, rows down, columns across, all starting at row 3. {1, 2, 1} joins rows 3 and 4 of
  // column 1, while {3, 1, 2} joins columns 3 and 4 in row 3 only, leaving row 4 free for the
  // morning and afternoon headings.
  const HeadMerge head_merges[] = {{1, 2, 1}, {2, 2, 1}, {3, 1, 2}, {5, 1, 2}, {7, 2, 1}, {8, 2, 1}, {9, 2, 1}};
  for (const HeadMerge& m : head_merges) table.merge_cells(3, m.column, m.rows, m.columns);
  const std::pair<int, const char*> heads[] = {{1, "序号"}, {2, "记录时间"}, {3, "冷藏"}, {5, "冷冻"},
                                               {7, "单位"}, {8, "记录人"}, {9, "记录点"}};
  for (const auto& [column, head] : heads) table.set_cell_text(3, column, QString::fromUtf8(head));
  for (int column : {3, 5}) {
    table.set_cell_text(4, column, QStringLiteral("上午"));
    table.set_cell_text(4, column + 1, QStringLiteral("下午"));
  }

  if (source.blank) {
    for (int d = 1; d <= today.daysInMonth(); ++d) {
      table.append_print_rows(1);
      // Day d stands in row 4 + d, below the four heading rows; a 30-day month fills rows 5 to 34.
      table.set_cell_text(4 + d, 1, QString::number(d));
    }
  } else if (source.grid) {
    const platform::Grid& grid = *source.grid;
    // The grid's two header rows are skipped: a grid of 12 rows gives 10 readings, with grid row 2
    // landing in sheet row 5. Grid columns count from 0 and sheet columns from 1.
    for (int i = 1; i <= grid.row_count() - 2; ++i) {
      table.append_print_rows(1);
      for (int c = 0; c <= 7; ++c) table.set_cell_text(4 + i, c + 1, grid.cell_text(i + 1, c));
      // Takes the grid row, not the sheet row; without the function, column 9 stays empty.
      if (source.point_name) table.set_cell_text(4 + i, 9, source.point_name(i + 1));
    }
  }

  const int n = table.print_table_row_count();
  // Without readings n is 4 and there are no body rows to size.
  if (n > 4) table.set_row_height(5, n - 4, 60);
  // From row 3 to the end: with n = 35, n - 2 covers rows 3 to 35.
  table.set_cell_alignment(3, 1, n - 2, kColumns, kCentred);
  table.set_cell_font_size(3, 1, 2, kColumns, 30);
  table.set_cell_font_style(3, 1, 2, kColumns, platform::kFontBold);
  if (n > 4) table.set_cell_font_size(5, 1, n - 4, kColumns, 30);
  table.set_cell_back_color(1, 1, n, kColumns, kWhite);
  table.set_cell_borders(3, 1, n - 2, kColumns, platform::kBorderAll);
  table.set_header_row_count(4);

  // A reference, so the assignments below change the shared page settings themselves. They start
  // from the table's current settings, which keeps the fields not set here.
  platform::PrintSettings& s = core::program_values().page_settings;
  s = table.get_print_settings();
  s.orientation = 2;  // portrait
  s.paper = 2;        // A4
  s.margin_left = 120;
  s.margin_right = 120;
  s.margin_top = 120;
  s.margin_bottom = 150;
  s.scale = -1;  // fit to the paper's width
  s.rows_per_page = 0;
  s.page_number_position = 6;
  s.fill_last_page = false;
  table.set_print_settings(s);
}

}  // namespace labels_climate
