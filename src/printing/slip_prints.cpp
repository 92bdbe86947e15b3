/*
 * Turns what a slip page shows into a printed slip: a title, a line saying what the slip covers,
 * the grid's rows, a total and a footer. Three tables chosen by SlipKind (layout, wording,
 * messages) hold what differs between the slips, so one builder serves them all. The page's state
 * is first copied into a SlipSource; print_slip then checks the right and the rows, has the print
 * table built and opens the preview. Page settings travel through the program-wide record in
 * core::program_values(), which each build overwrites.
 */
#include "printing/slip_prints.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <vector>

#include "core/message_titles.h"
#include "core/operation_log.h"
#include "core/permissions.h"
#include "core/print_preview.h"
#include "core/program_values.h"
#include "core/session.h"
#include "platform/combo.h"
#include "platform/desktop.h"
#include "platform/grid.h"
#include "platform/millionths_total.h"
#include "platform/print_table.h"
#include "platform/texts.h"
#include "platform/tree.h"
#include "printing/print_settings_data.h"
#include "printing/report_texts.h"

namespace printing {
namespace {

// One printed column. Its place on paper is its position in the layout's list plus one, while
// grid_column is the 0-based column of the page's grid it is read from, so columns can be
// reordered or left out here without touching the builder.
struct PrintColumn {
  int grid_column;
  int width;
};

// Both ends are included and count from 1: {3, 9} is merged as 9 - 3 + 1 = 7 columns.
struct Block {
  int first, last;  // print columns
};

// The values of the slip print procedure that differ between the slips.
struct SlipLayout {
  int report_id;
  // The length of this list is the print table's column count; header_span and total_blocks have
  // to be adjusted with it when a column is added or removed.
  std::vector<PrintColumn> columns;
  int title_font;
  int header_span;  // row 2 is merged over columns 1 to this
  int header_font;
  int band_height;
  int heading_font;
  int line_font;
  // In order: the label, the amount in capital numerals, the amount in figures. Together they have
  // to cover columns 1 to the last without gap or overlap, because each text is written to the
  // first cell of its merged block.
  Block total_blocks[3];
  const char* total_label;
  int total_font;  // 0: the default height
  int orientation, margin_left, margin_right, margin_top, margin_bottom;
};

// The layouts are built once, on the first call, and returned by reference, so a caller may keep
// the reference. Loss leaves the switch and takes the final return, which gives every path a
// layout.
const SlipLayout& layout_of(SlipKind kind) {
  // Grid column 14 is printed eighth, between grid columns 6 and 7. The list has 12 entries, which
  // is where the last total block ends.
  static const SlipLayout compact{kCompactInboundReport,
                                  {{0, 90},
                                   {1, 175},
                                   {2, 300},
                                   {3, 175},
                                   {4, 175},
                                   {5, 175},
                                   {6, 155},
                                   {14, 165},
                                   {7, 105},
                                   {8, 135},
                                   {9, 100},
                                   {10, 155}},
                                  55,
                                  12,
                                  40,
                                  60,
                                  30,
                                  28,
                                  {{1, 2}, {3, 9}, {10, 12}},
                                  "合 计(大写)",
                                  35,
                                  kPortrait,
                                  90,
                                  90,
                                  90,
                                  150};
  // The widest slip, with 15 columns on landscape paper; grid columns 19, 16, 14 and 12 are pulled
  // in out of their grid order.
  static const SlipLayout landscape{kLandscapeInboundReport,
                                    {{0, 100},
                                     {1, 190},
                                     {2, 320},
                                     {3, 200},
                                     {4, 200},
                                     {5, 190},
                                     {19, 250},
                                     {16, 350},
                                     {6, 200},
                                     {14, 200},
                                     {12, 150},
                                     {7, 100},
                                     {8, 150},
                                     {9, 100},
                                     {10, 180}},
                                    55,
                                    15,
                                    40,
                                    60,
                                    30,
                                    28,
                                    {{1, 2}, {3, 12}, {13, 15}},
                                    "合 计(大写)",
                                    35,
                                    kLandscape,
                                    90,
                                    90,
                                    90,
                                    150};
  // Grid column 6 is not printed: the list goes from 5 straight to 7, which leaves 11 columns.
  static const SlipLayout outbound{
      kOutboundReport,
      {{0, 100}, {1, 190}, {2, 316}, {3, 200}, {4, 200}, {5, 190}, {7, 170}, {8, 100}, {9, 150}, {10, 100}, {11, 180}},
      55,
      11,
      35,
      60,
      35,
      30,
      {{1, 2}, {3, 9}, {10, 11}},
      "合 计(大写)",
      35,
      kPortrait,
      100,
      100,
      90,
      150};
  // Row 2 is merged over 11 of the 12 columns here, and the total font of 0 leaves the total row
  // at the table's default size.
  static const SlipLayout loss{kLossReport,
                               {{0, 90},
                                {1, 190},
                                {2, 316},
                                {3, 200},
                                {4, 200},
                                {5, 190},
                                {6, 150},
                                {12, 140},
                                {7, 100},
                                {8, 140},
                                {9, 130},
                                {10, 150}},
                               40,
                               11,
                               35,
                               50,
                               30,
                               30,
                               {{1, 2}, {3, 9}, {10, 12}},
                               "大写（合计）",
                               0,
                               kPortrait,
                               100,
                               100,
                               90,
                               120};
  switch (kind) {
    case SlipKind::CompactInbound: return compact;
    case SlipKind::LandscapeInbound: return landscape;
    case SlipKind::Outbound: return outbound;
    case SlipKind::Loss: break;
  }
  return loss;
}

// How row 2 is worded: runs of spaces before each part, and the labels.
struct Wording {
  const char* time_label;    // "入库时间:"
  const char* period_label;  // "入库时间段:"
  const char* slip_label;    // "入库单号:"
  // Leading spaces stand in for an indent, as the merged row is not given an alignment of its own.
  int group_lead;
  struct Group {
    const char* label;
    int gap;        // spaces before the label
    int print_gap;  // spaces before "打印时间："
  };
  // Indexed by SlipSource::mode, so the entries have to stay in the order of the page's
  // organisation combo. Outbound has three, the others four; a mode beyond the list gives an empty
  // line.
  std::vector<Group> groups;  // by organisation mode
  int month_lead, month_gap;
  int year_lead, year_gap;
  // For the closed panel: spaces before the time label, before the slip label and before the print
  // time.
  int closed_lead, closed_gap, closed_print_gap;
};

// The numbers are counts of spaces. The compact slip with its panel closed reads: 3 spaces, the
// time label and the first line's time, 4 spaces, the slip label and number, 7 spaces, the print
// time.
const Wording& wording_of(SlipKind kind) {
  static const Wording compact{"入库时间:", "入库时间段:", "入库单号:", 3,
                               {{"入库单号:", 6, 7}, {"供应商:", 6, 7}, {"发票号码:", 6, 7}, {"存放:", 6, 7}},
                               3, 25, 3, 26, 3, 4, 7};
  static const Wording landscape{"入库时间:", "入库时间段:", "入库单号:", 3,
                                 {{"入库单号:", 16, 15}, {"供应商:", 17, 15}, {"发票号码:", 17, 14}, {"存放地点:", 17, 14}},
                                 4, 64, 3, 50, 3, 25, 16};
  static const Wording outbound{"出库时间:", "出库时间段:", "出库单号:", 5,
                                {{"出库单号:", 11, 8}, {"领取部门:", 11, 8}, {"领取人员:", 12, 8}},
                                3, 8, 3, 8, 3, 6, 9};
  // The reason mode is worded like the other groups.
  static const Wording loss{"报损时间:", "报损时间段:", "报损单号:", 5,
                            {{"报损单号:", 11, 8}, {"报损部门:", 11, 8}, {"报损人员:", 12, 8}, {"报损原因:", 11, 8}},
                            3, 20, 3, 21, 3, 6, 9};
  switch (kind) {
    case SlipKind::CompactInbound: return compact;
    case SlipKind::LandscapeInbound: return landscape;
    case SlipKind::Outbound: return outbound;
    case SlipKind::Loss: break;
  }
  return loss;
}

// What the print handler says and logs for each slip.
struct HandlerTexts {
  int position;
  // Opens with 〗, closing a bracket that these texts do not open themselves; keep it when
  // rewording.
  const char* refusal;
  const char* empty;
  const char* category;
  const char* item;
};

// Both receiving layouts share one set of texts, so they ask for the same right and are logged
// alike.
const HandlerTexts& handler_texts(SlipKind kind) {
  static const HandlerTexts inbound{23, "〗目前没有打印入库单的权限，如果要使用本功能请与管理员联系！",
                                    "目前还没有可打印的试剂入库信息！", "试剂入库", "打印试剂入库报表"};
  static const HandlerTexts outbound{24, "〗目前没有打印出库单的权限，如果要使用本功能请与管理员联系！",
                                     "目前还没有可打印的试剂出库信息！", "试剂出库", "打印出库报表"};
  static const HandlerTexts loss{25, "〗目前没有打印报损单的权限，如果要使用本功能请与管理员联系！",
                                 "目前还没有可打印的试剂报损信息！", "试剂报损", "打印报损报表"};
  switch (kind) {
    case SlipKind::CompactInbound:
    case SlipKind::LandscapeInbound: return inbound;
    case SlipKind::Outbound: return outbound;
    case SlipKind::Loss: break;
  }
  return loss;
}

// The tables above hold plain char literals, so they must be compiled as UTF-8 for the Chinese to
// come out right.
QString text(const char* utf8) { return QString::fromUtf8(utf8); }

const QString kPrintTime = QStringLiteral("打印时间：");

}  // namespace

// Copies the captions and the slip number but only points to the grid: the grid has to outlive the
// source, and its cells are read when the slip is built, not here. Without a current tree item the
// depth stays 0 and both captions stay empty.
SlipSource read_slip_source(const platform::Grid& grid, const QAbstractButton& panel_toggle,
                            const platform::Tree& slip_tree, const platform::ComboBox& organisation,
                            const QLineEdit& slip_number, std::optional<double> total) {
  SlipSource s;
  s.total = total;
  s.grid = &grid;
  // The button's caption is the only record of the panel's state used here, so changing that
  // caption changes which header line and document name are printed.
  s.panel_open = panel_toggle.text() == QStringLiteral("<<");
  const int item = slip_tree.current_item();
  if (item >= 0) {
    s.tree_depth = slip_tree.item_depth(item);
    s.item_caption = slip_tree.item_caption(item);
    s.parent_caption = slip_tree.item_caption(slip_tree.item_parent(item));
  }
  s.mode = organisation.current_index();
  s.slip_number = slip_number.text();
  return s;
}

QString slip_header_line(SlipKind kind, const SlipSource& source, const QDate& today) {
  const Wording& w = wording_of(kind);
  // Grid row 0 holds the headings, so this is column 1 of the first slip line.
  const QString first_time = source.grid ? source.grid->cell_text(1, 1) : QString();
  const QString date = today.toString(QStringLiteral("yyyy-MM-dd"));
  const QString print_time = kPrintTime + date;
  // Tested before the tree depth, since a tree item may still be current while the panel is closed
  // and must not decide the wording then.
  if (!source.panel_open)
    return spaces(w.closed_lead) + text(w.time_label) + first_time + spaces(w.closed_gap) + text(w.slip_label) +
           source.slip_number + spaces(w.closed_print_gap) + print_time;
  switch (source.tree_depth) {
    case 4: {
      // Guards the index below: a combo without a selection, or with more entries than the slip
      // has wordings, leaves the row blank.
      if (source.mode < 0 || source.mode >= int(w.groups.size())) return {};
      const Wording::Group& g = w.groups[source.mode];
      return spaces(w.group_lead) + text(w.time_label) + first_time + spaces(g.gap) + text(g.label) +
             source.item_caption + spaces(g.print_gap) + print_time;
    }
    // The year's caption comes directly before the month's, with no space added between them.
    case 3:
      return spaces(w.month_lead) + text(w.period_label) + source.parent_caption + source.item_caption +
             spaces(w.month_gap) + print_time;
    case 2:
      return spaces(w.year_lead) + text(w.period_label) + source.item_caption + spaces(w.year_gap) + print_time;
    default: return {};
  }
}

// Changes these seven values only; the record's other fields keep what the last report left there.
// The print table does not see the change until the record is handed to it.
void set_print_page_settings(int orientation, int paper, int margin_left, int margin_right, int margin_top,
                             int margin_bottom, int scale) {
  platform::PrintSettings& s = core::program_values().page_settings;
  s.orientation = orientation;
  s.paper = paper;
  s.margin_left = margin_left;
  s.margin_right = margin_right;
  s.margin_top = margin_top;
  s.margin_bottom = margin_bottom;
  s.scale = scale;
}

void apply_report_page_settings(platform::PrintTable& table, int orientation, int paper, int margin_left,
                                int margin_right, int margin_top, int margin_bottom, int scale) {
  platform::PrintSettings& s = core::program_values().page_settings;
  // Has to come before the values are set, as it replaces the whole record. Starting from the
  // table's own settings keeps the fields this function does not name and drops those an earlier
  // report left.
  s = table.get_print_settings();
  // Writes into the same record that `s` refers to, so the values are part of what is handed back
  // below.
  set_print_page_settings(orientation, paper, margin_left, margin_right, margin_top, margin_bottom, scale);
  s.rows_per_page = 0;
  s.page_number_position = 6;
  s.fill_last_page = false;
  table.set_print_settings(s);
}

// For a grid of n rows, headings included, the table gets n + 4 rows: title, header line, the n
// grid rows, total and footer. Print rows and columns count from 1, grid rows and columns from 0.
void build_slip_print(SlipKind kind, platform::Database& db, platform::PrintTable& table, const SlipSource& source) {
  if (!source.grid) return;
  const SlipLayout& L = layout_of(kind);
  const ReportHeaderFooter report = read_report_header_footer(db, L.report_id);
  const int C = int(L.columns.size());

  // Empties the table first; the rows and columns below are added to nothing, so a second print
  // does not pile up on the first.
  table.reset_print_table(0, 0);
  table.append_print_rows(2);
  table.insert_print_columns(1, C);
  for (int c = 1; c <= C; ++c) table.set_column_width(c, 1, L.columns[c - 1].width);

  table.merge_cells(1, 1, 1, C);
  table.set_row_height(1, 1, 80);
  table.set_cell_text(1, 1, core::session().unit_short_name + report.header);
  table.set_cell_font_size(1, 1, 1, C, L.title_font);
  table.set_cell_font_style(1, 1, 1, C, platform::kFontBold);
  table.set_cell_alignment(1, 1, 1, C, kCentred);

  // The header line keeps the default alignment: its leading spaces indent it.
  table.set_row_height(2, 1, 75);
  table.merge_cells(2, 1, 1, L.header_span);
  table.set_cell_text(2, 1, slip_header_line(kind, source, platform::desktop().now().date()));
  table.set_cell_font_size(2, 1, 1, L.header_span, L.header_font);
  table.set_cell_font_style(2, 1, 1, L.header_span, platform::kFontBold);

  const platform::Grid& grid = *source.grid;
  const int n = grid.row_count();
  // Grid row i - 1 goes to print row i + 2. With 5 grid rows the headings land in row 3 and the
  // last line in row 7.
  for (int i = 1; i <= n; ++i) {
    table.append_print_rows(1);
    const int row = i + 2;
    for (int c = 1; c <= C; ++c) table.set_cell_text(row, c, grid.cell_text(i - 1, L.columns[c - 1].grid_column));
  }
  table.set_row_height(3, n, L.band_height);
  table.set_cell_alignment(3, 1, n, C, kCentred);
  table.set_cell_font_size(3, 1, 1, C, L.heading_font);
  table.set_cell_font_style(3, 1, 1, C, platform::kFontBold);
  // With headings alone there are no lines to size, and the row count passed would be 0.
  if (n > 1) table.set_cell_font_size(4, 1, n - 1, C, L.line_font);
  table.set_cell_back_color(1, 1, n + 2, C, kWhite);

  table.append_print_rows(1);
  // With 5 grid rows the total is row 8 and the footer row 9.
  const int total_row = n + 3;
  for (const Block& b : L.total_blocks) table.merge_cells(total_row, b.first, 1, b.last - b.first + 1);
  table.set_cell_text(total_row, 1, text(L.total_label));
  const std::optional<double>& total = source.total;
  // An uncounted total is printed as such in both blocks, so it cannot be mistaken for an amount
  // of zero, which prints as 零.
  table.set_cell_text(total_row, L.total_blocks[1].first,
                      total ? to_capital_amount(*total, false) : QStringLiteral("未统计"));
  table.set_cell_text(total_row, L.total_blocks[2].first,
                      total ? platform::format_number(*total, 2, true) : QStringLiteral("未统计"));
  // The third argument counts rows: total_row - 2 is n + 1, the grid rows and the total. The
  // footer stays without borders.
  table.set_cell_borders(3, 1, total_row - 2, C, platform::kBorderAll);

  table.append_print_rows(1);
  const int footer_row = n + 4;
  table.merge_cells(footer_row, 1, 1, C);
  table.set_cell_text(footer_row, 1, report.footer);

  // Two rows are covered here and in the next call, the total and the footer.
  table.set_cell_alignment(total_row, 1, 2, C, kCentred);
  table.set_cell_font_style(total_row, 1, 2, C, platform::kFontBold);
  if (L.total_font > 0) table.set_cell_font_size(total_row, 1, 1, C, L.total_font);
  table.set_cell_font_size(footer_row, 1, 1, C, 35);
  // Title, header line and column headings.
  table.set_header_row_count(3);
  // One slip's job is named by its number, the page's or the one chosen in the slip tree; a
  // year's, a month's or a group's by the title.
  const bool tree_slip = source.panel_open && source.tree_depth == 4 && source.mode == 0;
  // Mode 0 is the grouping by slip number in all four wordings, so only there is the item's
  // caption a slip number.
  table.set_document_name(tree_slip           ? source.item_caption.trimmed()
                          : source.panel_open ? QString()
                                              : source.slip_number.trimmed());

  apply_report_page_settings(table, L.orientation, kA4, L.margin_left, L.margin_right, L.margin_top, L.margin_bottom,
                             kFitWidth);
}

// The right is checked before the grid, so a user without it is told that first, and nothing is
// built in either refusal. The logging callback holds a reference to db, which must stay alive as
// long as the preview may call it; the texts it refers to are static.
bool print_slip(SlipKind kind, platform::Database& db, platform::PrintTable& table, const SlipSource& source,
                QWidget* parent) {
  const HandlerTexts& h = handler_texts(kind);
  if (!core::check_permission_worded(h.position, core::CheckKind::RefusedOnZero, text(h.refusal), parent))
    return false;
  // Row 0 is the headings, so a single row means no lines.
  if (!source.grid || source.grid->row_count() <= 1) {
    platform::desktop().message(text(h.empty), platform::kIconWarning, core::kTipTitle, parent);
    return false;
  }
  build_slip_print(kind, db, table, source);
  // Written for each print that went out: a queue that refused it printed nothing.
  core::show_report_preview(table, parent,
                            [&db, &h] { core::write_operation_log(db, text(h.category), text(h.item)); });
  return true;
}

}  // namespace printing
