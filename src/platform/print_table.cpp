/*
 * Keeps a table of text cells with sizes, borders and merged blocks, and turns it into pages on a
 * QPrinter, for printing, a PDF file or a preview. Rows and columns count from 1 and sizes are in
 * tenths of a millimetre until lay_out turns them into device pixels. The printer must have been
 * through apply_settings before lay_out or paint, because the layout reads page, margins and
 * resolution back from it. Measuring and drawing both go through fit_text, so they must give it
 * the same width and scale or the text will not fit the rows made for it. A print from the preview
 * is handed to follow_job, which reports how it ended.
 */
#include "platform/print_table.h"

#include <QFile>
#include <QFontDatabase>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/print_jobs.h"

namespace platform {
namespace {

// Tenths of a millimetre per inch.
constexpr double kUnitsPerInch = 254.0;
// A row whose height was never set is this much taller than its tallest font.
constexpr double kAutoRowFactor = 1.5;
// Space between the cell's lines and its text, 0.1 mm.
constexpr double kCellPadding = 8;
// Page numbers: font height, and the blank between their line and the table, 0.1 mm. The line
// is kept inside the margins, off the table's room.
constexpr int kPageNumberFont = 30;
constexpr double kPageNumberGap = 20;
// The line takes 30 * 1.5 = 45, and with the gap of 20 lay_out keeps 65, or 6.5 mm, off the
// table's room.
constexpr double kPageNumberBand = kPageNumberFont * 1.5;
// A text wider than its cell is set smaller down to this share of its font; past it, it wraps
// anywhere. Either way every character prints.
constexpr double kSmallestFontShare = 0.6;

// Red sits in the lowest byte: 0x0000FF is red and 0xFF0000 is blue.
QColor colour_of(int bgr) { return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF); }

// An unknown code gives an invalid size, on which apply_settings leaves the printer's own paper as
// it is.
QPageSize page_size_of(int paper) {
  switch (paper) {
    case 1: return QPageSize(QPageSize::A3);
    case 2: return QPageSize(QPageSize::A4);
    case 3: return QPageSize(QPageSize::A5);
    case 4: return QPageSize(QPageSize::B4);
    case 5: return QPageSize(QPageSize::B5);
    case 6: return QPageSize(QPageSize::Quarto);
    case 7: return QPageSize(QSizeF(184, 260), QPageSize::Millimeter, QStringLiteral("16K"));
    case 8: return QPageSize(QSizeF(130, 184), QPageSize::Millimeter, QStringLiteral("32K"));
    case 9: return QPageSize(QPageSize::Letter);
    case 10: return QPageSize(QPageSize::Legal);
    case 11: return QPageSize(QPageSize::Executive);
    case 12: return QPageSize(QSizeF(5.5, 8.5), QPageSize::Inch, QStringLiteral("Statement"));
    case 13: return QPageSize(QPageSize::Tabloid);
    case 14: return QPageSize(QPageSize::Letter);  // Note is Letter-sized
    case 15: return QPageSize(QPageSize::Ledger);
    case 16: return QPageSize(QPageSize::Folio);
    default: break;
  }
  // From 1000 on, the code carries a Windows paper number raised by 999: 1000 is number 1, Letter,
  // and 1008 is number 9, A4. A number Qt does not know comes back as Custom and falls through to
  // the invalid size.
  if (paper >= 1000) {
    const QPageSize::PageSizeId id = QPageSize::id(paper - 999);
    if (id != QPageSize::Custom) return QPageSize(id);
  }
  return QPageSize();
}

// Codes 1 to 9 run left to right, then top to bottom, and any other counts as 1. Code 6 gives (6 -
// 1) % 3 = 2, right, here and (6 - 1) / 3 = 1, the middle, in vertical_of.
int horizontal_of(int code) {
  if (code < 1 || code > 9) code = 1;
  switch ((code - 1) % 3) {
    case 1: return Qt::AlignHCenter;
    case 2: return Qt::AlignRight;
    default: return Qt::AlignLeft;
  }
}

int vertical_of(int code) {
  if (code < 1 || code > 9) code = 1;
  switch ((code - 1) / 3) {
    case 1: return Qt::AlignVCenter;
    case 2: return Qt::AlignBottom;
    default: return Qt::AlignTop;
  }
}

QFont cell_font(const PrintCell& cell, int pixels) {
  QFont font(PrintTable::font_family());
  // The size is in pixels so that it follows the layout's scale; Qt takes no pixel size below 1.
  font.setPixelSize(std::max(1, pixels));
  font.setBold(cell.font_style & kFontBold);
  font.setItalic(cell.font_style & kFontItalic);
  font.setUnderline(cell.font_style & kFontUnderline);
  font.setStrikeOut(cell.font_style & kFontStrikeOut);
  return font;
}

// A cell's text set in lines of the given width, positioned from (0, 0).
struct FittedText {
  std::unique_ptr<QTextLayout> layout;
  double widest = 0;  // the widest line, which may pass the width when nothing breaks it
  double height = 0;
  // The font size these lines were set in, from which fit_text works out the next smaller one.
  int pixels = 0;
};

FittedText set_in_lines(const PrintCell& cell, int pixels, double width, QTextOption::WrapMode wrap,
                        const QPaintDevice* device) {
  FittedText f;
  f.pixels = pixels;
  QString text = cell.text;
  // QTextLayout takes its text as one paragraph and breaks lines at the separator, not at a
  // newline. One character replaces one, so positions in the text stay the same.
  text.replace(QLatin1Char('\n'), QChar::LineSeparator);
  f.layout = std::make_unique<QTextLayout>(text, cell_font(cell, pixels), device);
  QTextOption option(Qt::Alignment(horizontal_of(cell.alignment)));
  option.setWrapMode(wrap);
  f.layout->setTextOption(option);
  f.layout->beginLayout();
  for (QTextLine line = f.layout->createLine(); line.isValid(); line = f.layout->createLine()) {
    // The width comes first: until it is set the line holds no text, and its height and natural
    // width mean nothing.
    line.setLineWidth(width);
    line.setPosition(QPointF(0, f.height));
    f.height += line.height();
    f.widest = std::max(f.widest, line.naturalTextWidth());
  }
  f.layout->endLayout();
  return f;
}

// The text in the cell's font wrapped at word boundaries; a run without a break point that is
// wider than the cell makes the font smaller, and wraps anywhere once it is as small as allowed.
FittedText fit_text(const PrintCell& cell, double width, double to_device, const QPaintDevice* device) {
  const int base = std::max(1, int(std::lround(cell.font_height * to_device)));
  // The small allowance keeps rounding in the text widths from shrinking a text that just fits.
  auto fits = [width](const FittedText& f) { return f.widest <= width + 0.01; };
  FittedText f = set_in_lines(cell, base, width, QTextOption::WordWrap, device);
  if (fits(f)) return f;
  const int smallest = std::max(1, int(std::floor(base * kSmallestFontShare)));
  // The font shrinks by the share the widest line is over, and by at least one pixel so that every
  // try differs. At 100 pixels, a line of 400 in a width of 300 gives 75; a line of 600 would give
  // 50 and is held at the smallest, 60.
  for (int tries = 0; tries < 3 && f.pixels > smallest; ++tries) {
    const int smaller = std::max(smallest, std::min(f.pixels - 1, int(std::floor(f.pixels * width / f.widest))));
    f = set_in_lines(cell, smaller, width, QTextOption::WordWrap, device);
    if (fits(f)) return f;
  }
  return set_in_lines(cell, smallest, width, QTextOption::WrapAtWordBoundaryOrAnywhere, device);
}

}  // namespace

// Brings settings into the ranges the rest of the code counts on; paint and lay_out do not check
// them again. Paper codes that mean nothing become 0, the printer's own paper, and a range end of
// 0 stays as "to the end".
PrintSettings normalised(PrintSettings s) {
  if (s.paper < 0 || (s.paper > 16 && s.paper < 1000)) s.paper = 0;
  s.margin_left = std::max(s.margin_left, 0);
  s.margin_top = std::max(s.margin_top, 0);
  s.margin_right = std::max(s.margin_right, 0);
  s.margin_bottom = std::max(s.margin_bottom, 0);
  s.page_number_position = std::clamp(s.page_number_position, 0, 6);
  s.copies = std::max(s.copies, 0);
  s.first_page_number = std::max(s.first_page_number, 0);
  s.odd_even_pages = std::clamp(s.odd_even_pages, 0, 2);
  s.print_range = std::clamp(s.print_range, 0, 2);
  s.range_start = std::max(s.range_start, 1);
  s.range_end = std::max(s.range_end, 0);
  s.rows_per_page = std::max(s.rows_per_page, 0);
  // Positive scales are percentages held to 20 to 1000, and 0 means 100. The values -1 and -2 pass
  // unchanged, as lay_out reads them as the two ways of fitting the page's width; anything lower
  // becomes -2.
  if (s.scale == 0) s.scale = 100;
  else if (s.scale > 0 && s.scale < 20) s.scale = 20;
  else if (s.scale > 1000) s.scale = 1000;
  else if (s.scale < -2) s.scale = -2;
  return s;
}

QString PrintTable::font_family() {
  // The reports are set in a Song (Ming) face. AR PL UMing comes first: its PDFs read back as
  // the characters printed, where Noto's shared radical glyphs turn 页 into ⻚ for a reader.
  static const QString family = [] {
    // Runs once, at the first call, and the answer is kept for the life of the process. Qt's font
    // database needs the GUI application to exist by then.
    const QStringList families = QFontDatabase::families();
    for (const char* name : {"AR PL UMing CN", "Noto Serif CJK SC", "Noto Serif SC", "Noto Sans CJK SC",
                             "WenQuanYi Zen Hei"})
      if (families.contains(QString::fromUtf8(name))) return QString::fromUtf8(name);
    return QStringLiteral("serif");
  }();
  return family;
}

// Where every column and row lands on a page, in device pixels, and which rows each page holds.
struct PrintTable::Layout {
  double to_device = 1;  // device pixels per 0.1 mm, the scale included
  double unit_pixels = 1;  // device pixels per 0.1 mm, unscaled (page numbers)
  QRectF paper;          // the whole sheet
  QRectF area;           // inside the margins
  double table_top = 0;  // below the page numbers' line when they print at the top
  double number_band = 0;            // the page numbers' line and its gap to the table
  // Holds one entry more than there are columns: the last is the table's right edge, so column c
  // always ends at column_left[c].
  std::vector<double> column_left;   // column c (from 1) at column_left[c - 1]
  std::vector<double> row_height;    // row r (from 1) at row_height[r - 1]
  // Holds at least one page, which is empty when there are no body rows.
  std::vector<std::vector<int>> pages;  // body rows of each page
  std::vector<int> header;              // the rows repeated at the top of every page
};

// The object in follows_ is the context of the jobs being followed: when it goes with the table,
// their outcomes are no longer reported.
PrintTable::PrintTable() : follows_(std::make_unique<QObject>()) {}
PrintTable::~PrintTable() {
  // The dialog's handlers use this table and its preview printer, so an open preview must not
  // outlive them.
  if (preview_) delete preview_.data();
}

// Columns start 20 mm wide, and a height of 0 means the row is sized by its fonts and text. The
// settings are kept.
void PrintTable::reset_print_table(int rows, int columns) {
  rows = std::max(rows, 0);
  columns = std::max(columns, 0);
  rows_.assign(rows, std::vector<PrintCell>(columns));
  widths_.assign(columns, 200);
  heights_.assign(rows, 0);
  merges_.clear();
  header_rows_ = 0;
  // The job's name belongs to the report the table held, like its cells.
  document_name_.clear();
}

void PrintTable::append_print_rows(int count) { insert_print_rows(print_table_row_count() + 1, count); }

// A place outside the table is moved to its nearest end. Blocks at or below the new rows move
// down, and a block they fall inside grows: with one row put before row 3, a block of rows 2 to 4
// becomes 2 to 5, while put before row 2 it becomes 3 to 5.
void PrintTable::insert_print_rows(int before_row, int count) {
  if (count <= 0) return;
  const int at = std::clamp(before_row, 1, print_table_row_count() + 1) - 1;
  rows_.insert(rows_.begin() + at, count, std::vector<PrintCell>(widths_.size()));
  heights_.insert(heights_.begin() + at, count, 0);
  for (PrintMerge& m : merges_) {
    if (m.row1 > at) m.row1 += count;
    if (m.row2 > at) m.row2 += count;
  }
}

void PrintTable::insert_print_columns(int before_column, int count) {
  if (count <= 0) return;
  const int at = std::clamp(before_column, 1, column_count() + 1) - 1;
  // Every row must stay as long as widths_, since cells are reached by column with no check of the
  // row's own length.
  for (auto& row : rows_) row.insert(row.begin() + at, count, PrintCell{});
  widths_.insert(widths_.begin() + at, count, 200);
  for (PrintMerge& m : merges_) {
    if (m.column1 > at) m.column1 += count;
    if (m.column2 > at) m.column2 += count;
  }
}

// The count runs from the column given, even one before the table: first column -1 with a count of
// 3 changes column 1 only.
void PrintTable::set_column_width(int first_column, int count, int width) {
  for (int c = std::max(first_column, 1); c < first_column + count && c <= column_count(); ++c)
    widths_[c - 1] = std::max(width, 0);
}

// A height of 0 gives the row back to automatic sizing.
void PrintTable::set_row_height(int first_row, int count, int height) {
  for (int r = std::max(first_row, 1); r < first_row + count && r <= print_table_row_count(); ++r)
    heights_[r - 1] = std::max(height, 0);
}

// Not cut to the rows the table has now, so it may be set before they are added; lay_out takes the
// smaller of the two.
void PrintTable::set_header_row_count(int count) { header_rows_ = std::max(count, 0); }

void PrintTable::set_cell_text(int row, int column, const QString& text) {
  if (row < 1 || column < 1 || row > print_table_row_count() || column > column_count()) return;
  rows_[row - 1][column - 1].text = text;
}

// Calls the change for each cell of the block that lies inside the table. It also passes the
// block's edges after cutting, so that set_cell_borders can tell outer lines from inner ones; the
// other callers ignore them.
template <typename F>
void PrintTable::for_block(int row, int column, int rows, int columns, F&& change) {
  const int r1 = std::max(row, 1), c1 = std::max(column, 1);
  const int r2 = std::min(row + rows - 1, print_table_row_count());
  const int c2 = std::min(column + columns - 1, column_count());
  for (int r = r1; r <= r2; ++r)
    for (int c = c1; c <= c2; ++c) change(rows_[r - 1][c - 1], r, c, r1, c1, r2, c2);
}

// Blocks never overlap, which lets merge_at stop at its first match. A block that comes down to
// one cell is dropped before the overlap check, so it does not undo a merge already there.
void PrintTable::merge_cells(int row, int column, int rows, int columns) {
  const int r1 = std::max(row, 1), c1 = std::max(column, 1);
  const int r2 = std::min(row + rows - 1, print_table_row_count());
  const int c2 = std::min(column + columns - 1, column_count());
  if (r2 < r1 || c2 < c1 || (r1 == r2 && c1 == c2)) return;
  // A new block replaces the blocks it overlaps.
  std::erase_if(merges_, [&](const PrintMerge& m) {
    return !(m.row2 < r1 || m.row1 > r2 || m.column2 < c1 || m.column1 > c2);
  });
  merges_.push_back({r1, c1, r2, c2});
}

void PrintTable::set_cell_font_size(int row, int column, int rows, int columns, int height) {
  for_block(row, column, rows, columns, [&](PrintCell& cell, auto...) { cell.font_height = std::max(height, 1); });
}

void PrintTable::set_cell_font_style(int row, int column, int rows, int columns, int style) {
  for_block(row, column, rows, columns, [&](PrintCell& cell, auto...) { cell.font_style = style; });
}

void PrintTable::set_cell_alignment(int row, int column, int rows, int columns, int code) {
  for_block(row, column, rows, columns, [&](PrintCell& cell, auto...) { cell.alignment = code; });
}

// Lines are only added to those the cells have, never taken away. An inner line is set on both
// cells that share it: in a block two columns wide, the inner vertical bit gives the first column
// a right line and the second a left one.
void PrintTable::set_cell_borders(int row, int column, int rows, int columns, int bits) {
  for_block(row, column, rows, columns, [&](PrintCell& cell, int r, int c, int r1, int c1, int r2, int c2) {
    const bool inner_h = bits & kBorderInnerHorizontal, inner_v = bits & kBorderInnerVertical;
    if (c == c1 ? (bits & kBorderLeft) : inner_v) cell.borders |= kBorderLeft;
    if (c == c2 ? (bits & kBorderRight) : inner_v) cell.borders |= kBorderRight;
    if (r == r1 ? (bits & kBorderTop) : inner_h) cell.borders |= kBorderTop;
    if (r == r2 ? (bits & kBorderBottom) : inner_h) cell.borders |= kBorderBottom;
  });
}

void PrintTable::set_cell_back_color(int row, int column, int rows, int columns, int bgr) {
  // The mask keeps the value from being negative, which paint_rows reads as no fill; -1 becomes
  // 0xFFFFFF, white.
  for_block(row, column, rows, columns, [&](PrintCell& cell, auto...) { cell.back_color = bgr & 0xFFFFFF; });
}

PrintCell PrintTable::cell(int row, int column) const {
  if (row < 1 || column < 1 || row > print_table_row_count() || column > column_count()) return {};
  return rows_[row - 1][column - 1];
}

int PrintTable::column_width(int column) const {
  return column >= 1 && column <= column_count() ? widths_[column - 1] : 0;
}

// The height as set, not as laid out: 0 stands both for an automatic row and for one outside the
// table.
int PrintTable::row_height(int row) const {
  return row >= 1 && row <= print_table_row_count() ? heights_[row - 1] : 0;
}

// The pointer leads into merges_ and holds only until the blocks next change.
const PrintMerge* PrintTable::merge_at(int row, int column) const {
  for (const PrintMerge& m : merges_)
    if (row >= m.row1 && row <= m.row2 && column >= m.column1 && column <= m.column2) return &m;
  return nullptr;
}

std::vector<QStringList> PrintTable::printed_texts() const {
  std::vector<QStringList> out;
  for (int r = 1; r <= print_table_row_count(); ++r) {
    QStringList row;
    for (int c = 1; c <= column_count(); ++c) {
      const PrintMerge* m = merge_at(r, c);
      // Cells covered by a block keep their own text in the table, but it does not print, so they
      // are listed as empty.
      row << (!m || (m->row1 == r && m->column1 == c) ? rows_[r - 1][c - 1].text : QString());
    }
    out.push_back(row);
  }
  return out;
}

void PrintTable::apply_settings(QPrinter& printer) const {
  const PrintSettings& s = settings_;
  printer.setFullPage(true);
  if (s.paper != 0) {
    const QPageSize size = page_size_of(s.paper);
    if (size.isValid()) printer.setPageSize(size);
  }
  printer.setPageOrientation(s.orientation == 1 ? QPageLayout::Landscape : QPageLayout::Portrait);
  printer.setPageMargins(QMarginsF(s.margin_left / 10.0, s.margin_top / 10.0, s.margin_right / 10.0,
                                   s.margin_bottom / 10.0),
                         QPageLayout::Millimeter);
  printer.setCopyCount(std::max(s.copies, 1));
  // This file name is set here, so render_to_pdf must set its own path after this call to have it
  // hold.
  if (s.print_to_file && !s.output_file.isEmpty()) printer.setOutputFileName(s.output_file);
  printer.setDocName(document_name());
}

// With no name set, the job takes the first cell of the top row that is not blank, trimmed; it may
// still be empty.
QString PrintTable::document_name() const {
  if (!document_name_.isEmpty() || rows_.empty()) return document_name_;
  for (const PrintCell& c : rows_.front())
    if (!c.text.trimmed().isEmpty()) return c.text.trimmed();
  return {};
}

// Works in an order the later steps need: scale and columns first, since widths decide how text
// wraps; then row heights, merged blocks and last the pages. The scale changes the table only, not
// margins or page numbers.
PrintTable::Layout PrintTable::lay_out(QPrinter& printer) const {
  Layout layout;
  const int resolution = printer.resolution();
  const QPageLayout page = printer.pageLayout();
  // The printer paints from the sheet's corner (full-page mode), so the margins are taken off
  // here: Qt's paint rectangle is the whole sheet in that mode.
  layout.paper = QRectF(page.fullRectPixels(resolution));
  const QMargins margins = page.marginsPixels(resolution);
  layout.area = layout.paper.adjusted(margins.left(), margins.top(), -margins.right(), -margins.bottom());
  layout.unit_pixels = resolution / kUnitsPerInch;
  const int position = settings_.page_number_position;
  layout.number_band = position == 0 ? 0 : (kPageNumberBand + kPageNumberGap) * layout.unit_pixels;
  // Positions 1 to 3 are at the top and push the table down; 4 to 6 are at the bottom and only
  // take from the room.
  layout.table_top = layout.area.top() + (position >= 1 && position <= 3 ? layout.number_band : 0);

  double natural = 0;
  for (int w : widths_) natural += w;
  // For columns of 2400 in all on an area 1800 wide this is 0.75. Scale -1 always uses it,
  // enlarging narrow tables too, while -2 only ever shrinks. A table without width keeps a factor
  // of 1.
  const double fit = natural > 0 ? layout.area.width() / (natural * layout.unit_pixels) : 1;
  double factor = settings_.scale / 100.0;
  if (settings_.scale == -1) factor = fit;
  else if (settings_.scale == -2) factor = std::min(1.0, fit);
  layout.to_device = layout.unit_pixels * factor;

  double x = layout.area.left();
  for (int w : widths_) {
    layout.column_left.push_back(x);
    x += w * layout.to_device;
  }
  layout.column_left.push_back(x);

  // A row is its set height, or taller where a cell of its own needs the room for its text.
  const double pad = kCellPadding * layout.to_device;
  auto text_height = [&](const PrintCell& cell, double box_width) {
    return fit_text(cell, std::max(1.0, box_width - 2 * pad), layout.to_device, &printer).height + 2 * pad;
  };
  for (int r = 1; r <= print_table_row_count(); ++r) {
    double tallest_font = 0, needed = 0;
    for (int c = 1; c <= column_count(); ++c) {
      const PrintCell& cell = rows_[r - 1][c - 1];
      tallest_font = std::max<double>(tallest_font, cell.font_height);
      // A block's text may spread over several rows, so it is left for the loop over the blocks
      // below. Its fonts still count towards the automatic height.
      if (merge_at(r, c) || cell.text.isEmpty()) continue;
      needed = std::max(needed, text_height(cell, widths_[c - 1] * layout.to_device));
    }
    // A font of 40 gives an automatic row 60 high, or 6 mm before scaling.
    const double set = heights_[r - 1] > 0 ? heights_[r - 1] : tallest_font * kAutoRowFactor;
    layout.row_height.push_back(std::max(set * layout.to_device, needed));
  }
  // A merged block whose text needs more than its rows give grows its last row.
  for (const PrintMerge& m : merges_) {
    const PrintCell& cell = rows_[m.row1 - 1][m.column1 - 1];
    if (cell.text.isEmpty()) continue;
    const double needed = text_height(cell, layout.column_left[m.column2] - layout.column_left[m.column1 - 1]);
    double given = 0;
    for (int r = m.row1; r <= m.row2; ++r) given += layout.row_height[r - 1];
    if (needed > given) layout.row_height[m.row2 - 1] += needed - given;
  }

  const int header = std::min(header_rows_, print_table_row_count());
  double header_height = 0;
  for (int r = 1; r <= header; ++r) {
    layout.header.push_back(r);
    header_height += layout.row_height[r - 1];
  }
  int first = header + 1, last = print_table_row_count();
  if (settings_.print_range == 2) {
    // Range 2 selects table rows, not pages, and the header rows are not counted into the body
    // again: with one header row, a range from 1 to 10 prints rows 2 to 10 under it.
    first = std::max(first, settings_.range_start);
    if (settings_.range_end > 0) last = std::min(last, settings_.range_end);
  }
  const double room = layout.area.height() - layout.number_band - header_height;
  std::vector<int> current;
  double used = 0;
  for (int r = first; r <= last; ++r) {
    const double h = layout.row_height[r - 1];
    // The limit counts body rows only, not the header repeated above them.
    const bool full = settings_.rows_per_page > 0 && int(current.size()) >= settings_.rows_per_page;
    // Whole rows only; a row taller than the page goes on a page of its own.
    if (!current.empty() && (used + h > room + 0.5 || full)) {
      layout.pages.push_back(current);
      current.clear();
      used = 0;
    }
    current.push_back(r);
    used += h;
  }
  // Repeats the last row down the page until the room or the row limit is used up. A row without
  // height would never use up the room, hence the test of h.
  if (settings_.fill_last_page && !current.empty()) {
    const int repeated = current.back();
    const double h = layout.row_height[repeated - 1];
    while (h > 0 && used + h <= room + 0.5 &&
           (settings_.rows_per_page == 0 || int(current.size()) < settings_.rows_per_page)) {
      current.push_back(repeated);
      used += h;
    }
  }
  // A table without body rows still gets a page, on which its header and page number print.
  if (!current.empty() || layout.pages.empty()) layout.pages.push_back(current);
  return layout;
}

// Counts the pages laid out, before paint picks pages by range or by odd and even.
int PrintTable::page_count(QPrinter& printer) const {
  apply_settings(printer);
  return int(lay_out(printer).pages.size());
}

// Draws the rows from `top` down. paint calls it apart for header and body, so a block reaching
// over both is drawn once in each. The page recorded in `drawn` counts the sheets printed, not the
// table's pages.
void PrintTable::paint_rows(QPainter& painter, const Layout& layout, const std::vector<int>& rows, double top, int page,
                            std::vector<DrawnCell>* drawn) const {
  // Row positions on this page; a row repeated to fill the page appears more than once.
  std::vector<double> tops;
  double y = top;
  for (int r : rows) {
    tops.push_back(y);
    y += layout.row_height[r - 1];
  }
  const double pad = kCellPadding * layout.to_device;
  QPen pen(Qt::black);
  pen.setWidthF(std::max(1.0, 2 * layout.unit_pixels));  // 0.2 mm
  for (size_t i = 0; i < rows.size(); ++i) {
    const int r = rows[i];
    for (int c = 1; c <= column_count(); ++c) {
      const PrintMerge* m = merge_at(r, c);
      int r2 = r, c2 = c;
      const PrintCell* source = &rows_[r - 1][c - 1];
      double height = layout.row_height[r - 1];
      if (m) {
        // The block is drawn once per page, from its first row there and its first column.
        const bool continued = i > 0 && rows[i - 1] >= m->row1 && rows[i - 1] < r;
        // A block cut by a page break is drawn again on the next page: for rows 3 to 6 on a page
        // starting at row 5, text and colour come from row 3 and the height is that of rows 5 and
        // 6. The same row repeated to fill the page does not count as continued, so it is drawn
        // anew.
        if (c != m->column1 || continued) continue;
        source = &rows_[m->row1 - 1][m->column1 - 1];
        c2 = m->column2;
        r2 = r;
        height = 0;
        for (size_t j = i; j < rows.size() && rows[j] >= r && rows[j] <= m->row2; ++j) {
          // A row number that does not rise is a repeat, which gets a box of its own.
          if (j > i && rows[j] <= rows[j - 1]) break;
          height += layout.row_height[rows[j] - 1];
          r2 = rows[j];
        }
      }
      // Right and bottom lines come from the block's last cell on this page, left and top ones
      // from its first cell.
      const PrintCell& bottom_right = rows_[r2 - 1][c2 - 1];
      const QRectF box(layout.column_left[c - 1], tops[i], layout.column_left[c2] - layout.column_left[c - 1], height);
      if (source->back_color >= 0) painter.fillRect(box, colour_of(source->back_color));
      if (!source->text.isEmpty()) {
        const QRectF inner = box.adjusted(pad, pad, -pad, -pad);
        const FittedText f = fit_text(*source, std::max(1.0, inner.width()), layout.to_device, painter.device());
        const int v = vertical_of(source->alignment);
        // Negative when the text is taller than its part of a block split over pages; centred or
        // bottom text then starts above the box, and the clip cuts it off there.
        const double spare = inner.height() - f.height;
        const QPointF at(inner.left(), inner.top() + (v == Qt::AlignVCenter  ? spare / 2
                                                      : v == Qt::AlignBottom ? spare
                                                                             : 0));
        painter.save();
        painter.setPen(Qt::black);
        painter.setClipRect(box);
        f.layout->draw(&painter, at);
        painter.restore();
        if (drawn) {
          DrawnCell d{page, r, c, box, {}, {}, double(f.pixels)};
          for (int i = 0; i < f.layout->lineCount(); ++i) {
            const QTextLine line = f.layout->lineAt(i);
            d.lines << f.layout->text().mid(line.textStart(), line.textLength());
            // Moved to where the text was drawn, so these boxes are in the same page pixels as the
            // cell's box.
            d.line_boxes.push_back(line.naturalTextRect().translated(at));
          }
          drawn->push_back(d);
        }
      }
      const int all = settings_.grid_lines ? 15 : 0;
      painter.setPen(pen);
      if ((source->borders | all) & kBorderLeft) painter.drawLine(box.topLeft(), box.bottomLeft());
      if ((source->borders | all) & kBorderTop) painter.drawLine(box.topLeft(), box.topRight());
      if ((bottom_right.borders | all) & kBorderRight) painter.drawLine(box.topRight(), box.bottomRight());
      if ((bottom_right.borders | all) & kBorderBottom) painter.drawLine(box.bottomLeft(), box.bottomRight());
    }
  }
}

void PrintTable::paint(QPrinter& printer, std::vector<DrawnCell>* drawn) const {
  const Layout layout = lay_out(printer);
  const int total = int(layout.pages.size());
  std::vector<int> chosen;
  for (int p = 1; p <= total; ++p) {
    // Range 1 selects pages here; range 2 has already chosen rows in lay_out. Odd and even go by
    // the page's place in the table, whatever number is printed on it.
    if (settings_.print_range == 1 &&
        (p < settings_.range_start || (settings_.range_end > 0 && p > settings_.range_end)))
      continue;
    if (settings_.odd_even_pages == 1 && p % 2 == 0) continue;
    if (settings_.odd_even_pages == 2 && p % 2 == 1) continue;
    chosen.push_back(p);
  }
  QPainter painter;
  if (!painter.begin(&printer)) return;
  int printed = 0;
  for (int p : chosen) {
    // Beginning to paint opens the first page, so a new one is asked for only between pages;
    // otherwise a blank sheet would come first.
    if (printed++ > 0) printer.newPage();
    double top = layout.table_top;
    paint_rows(painter, layout, layout.header, top, printed, drawn);
    for (int r : layout.header) top += layout.row_height[r - 1];
    paint_rows(painter, layout, layout.pages[p - 1], top, printed, drawn);

    const int position = settings_.page_number_position;
    if (position == 0) continue;
    QFont font(font_family());
    font.setPixelSize(std::max(1, int(std::lround(kPageNumberFont * layout.unit_pixels))));
    painter.setFont(font);
    painter.setPen(Qt::black);
    const double band = kPageNumberBand * layout.unit_pixels;
    const double y = position <= 3 ? layout.area.top() : layout.area.bottom() - band;
    const QRectF strip(layout.area.left(), y, layout.area.width(), band);
    const int h = (position - 1) % 3 == 0 ? Qt::AlignLeft : (position - 1) % 3 == 1 ? Qt::AlignHCenter : Qt::AlignRight;
    // The number follows the page's place in the table, so pages left out leave gaps: starting
    // from 5, the third page is 7 even if it prints first.
    painter.drawText(strip, h | Qt::AlignVCenter,
                     QStringLiteral("第 %1 页").arg(settings_.first_page_number + p - 1));
  }
  painter.end();
}

// Paints on the printer as it stands. The settings are not applied again, so that changes made to
// the printer after apply_settings are kept.
bool PrintTable::print(QPrinter& printer) const {
  paint(printer);
  return printer.printerState() != QPrinter::Error;
}

bool PrintTable::render_to_pdf(const QString& path, std::vector<DrawnCell>* drawn) const {
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  apply_settings(printer);
  printer.setOutputFileName(path);
  printer.setCreator(QStringLiteral("print table"));
  paint(printer, drawn);
  return printer.printerState() != QPrinter::Error && QFile::exists(path);
}

QPrintPreviewDialog* PrintTable::preview() const { return preview_.data(); }

void PrintTable::show_print_preview(QWidget* parent) {
  if (!preview_printer_) {
    // Asked first, so that Qt's printer waits on the print system no longer than its answer allows.
    printers().silent();
    preview_printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
  }
  // Done before the check for an open preview, so that one also redraws with the present settings.
  apply_settings(*preview_printer_);
  // A preview closed by a print goes at the next turn of the event loop: a new one opens.
  if (preview_ && preview_->isVisible()) {
    // Makes the preview ask for its pages again, which runs paint with the table as it is now.
    if (auto* view = preview_->findChild<QPrintPreviewWidget*>()) view->updatePreview();
    preview_->raise();
    preview_->activateWindow();
    return;
  }
  auto* dialog = new QPrintPreviewDialog(preview_printer_.get(), parent);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setObjectName(QStringLiteral("打印预览"));
  dialog->setWindowTitle(QStringLiteral("打印预览"));
  QObject::connect(dialog, &QPrintPreviewDialog::paintRequested, dialog, [this](QPrinter* printer) { paint(*printer); });
  take_print_button(*dialog, [this, dialog] {
    const std::optional<PrintOutcome> outcome =
        print_with_dialog(*preview_printer_, dialog, [this](QPrinter& printer) { return print(printer); });
    // Without an outcome there is nothing to report, and the preview stays open; it also stays
    // open after a print that failed.
    if (!outcome) return;
    if (!outcome->printed) {
      if (print_done_) print_done_(*outcome);
      return;
    }
    dialog->accept();
    // The context is the table's own object, not the dialog, which is on its way out and would end
    // the following unheard. The callback is copied, so this print reports to the one set when it
    // started.
    follow_job(*outcome, follows_.get(), [done = print_done_](const PrintOutcome& followed) {
      if (done) done(followed);
    });
  });
  preview_ = dialog;
  dialog->show();
}

}  // namespace platform
