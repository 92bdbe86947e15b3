#pragma once
// The print table every report is built in: a grid of cells with texts, fonts, alignments,
// borders and background colours, merged blocks, column widths and row heights, and the page
// settings it prints with. One renderer draws it with QPainter onto a printer: everything inside
// the margins, whole rows per page, the header rows again at the top of every page, page numbers
// "第 n 页" on a line of their own, and every cell's text whole (set smaller or wrapped when it
// is wider than its cell).
//
// Rows and columns count from 1. Sizes (widths, heights, font heights, margins) are in tenths
// of a millimetre. A block is first row, first column, number of rows, number of columns; a
// block reaching past the table is cut at its edge.
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

#include "platform/printers.h"

class QPainter;
class QPrinter;
class QPrintPreviewDialog;
class QWidget;

namespace platform {

// The page settings a print table prints with, fields in their stored order.
struct PrintSettings {
  int paper = 0;        // 0 the printer's default, 1 A3, 2 A4, ... 16 Folio; >= 1000 system code + 999
  int orientation = 0;  // 1 landscape, otherwise portrait
  int margin_left = 0;
  int margin_top = 0;
  int margin_right = 0;
  int margin_bottom = 0;
  int page_number_position = 0;  // 0 none, 1-3 top left/centre/right, 4-6 bottom left/centre/right
  int copies = 1;
  int first_page_number = 1;
  bool print_to_file = false;
  QString output_file;
  bool fill_last_page = false;  // repeats the last row down the blank rest of the last page
  bool grid_lines = false;      // every cell gets its four lines
  int odd_even_pages = 0;       // 0 all, 1 odd only, 2 even only
  int print_range = 0;          // 0 all pages, 1 pages range_start..range_end, 2 rows likewise
  int range_start = 1;
  int range_end = 0;      // 0: to the end
  int rows_per_page = 0;  // 0: as many as the page height takes
  int scale = 100;        // percent; -1 fit to the paper width; -2 shrink to it only when wider

  bool operator==(const PrintSettings&) const = default;
};

// The record as the table keeps it: each field brought into its range.
PrintSettings normalised(PrintSettings s);

// Alignment codes 1-9: left/centre/right by (code - 1) % 3, top/middle/bottom by (code - 1) / 3.
// Anything else counts as 1.
enum BorderBits : int {
  kBorderLeft = 1,
  kBorderTop = 2,
  kBorderRight = 4,
  kBorderBottom = 8,
  kBorderInnerHorizontal = 16,
  kBorderInnerVertical = 32,
  kBorderAll = 63,
};
enum FontStyleBits : int { kFontBold = 1, kFontItalic = 2, kFontUnderline = 4, kFontStrikeOut = 8 };

struct PrintCell {
  QString text;
  int font_height = 40;
  int font_style = 0;
  int alignment = 1;
  int borders = 0;       // the cell's own lines: kBorderLeft | kBorderTop | kBorderRight | kBorderBottom
  int back_color = -1;   // 0x00BBGGRR; -1 none
};

// A merged block, rows and columns inclusive.
struct PrintMerge {
  int row1 = 0, column1 = 0, row2 = 0, column2 = 0;
};

// What one cell drew on a page, in the printer's device pixels: its box, and each line of its
// text with the font size it was set in and the rectangle the line takes.
struct DrawnCell {
  int page = 0;  // of the pages printed, from 1
  int row = 0, column = 0;
  QRectF box;
  QStringList lines;
  std::vector<QRectF> line_boxes;
  double font_pixels = 0;
};

class PrintTable {
 public:
  // The face "宋体" the reports are set in, as the installed serif CJK face that stands for it.
  static QString font_family();

  PrintTable();
  ~PrintTable();
  PrintTable(const PrintTable&) = delete;
  PrintTable& operator=(const PrintTable&) = delete;

  // The table becomes rows x columns new cells; merges, sizes, header rows and the document name
  // are gone. The page settings stay.
  void reset_print_table(int rows, int columns);
  void append_print_rows(int count = 1);
  void insert_print_rows(int before_row, int count);
  void insert_print_columns(int before_column, int count);
  void set_column_width(int first_column, int count, int width);
  void set_row_height(int first_row, int count, int height);
  void set_header_row_count(int count);
  void set_cell_text(int row, int column, const QString& text);
  void merge_cells(int row, int column, int rows, int columns);
  void set_cell_font_size(int row, int column, int rows, int columns, int height);
  void set_cell_font_style(int row, int column, int rows, int columns, int style);
  void set_cell_alignment(int row, int column, int rows, int columns, int code);
  void set_cell_borders(int row, int column, int rows, int columns, int bits = 15);
  void set_cell_back_color(int row, int column, int rows, int columns, int bgr);
  PrintSettings get_print_settings() const { return settings_; }
  void set_print_settings(const PrintSettings& settings) { settings_ = normalised(settings); }
  // The print job's name in the queue; empty: the title, the first text of row 1.
  void set_document_name(const QString& name) { document_name_ = name; }
  QString document_name() const;

  int print_table_row_count() const { return int(rows_.size()); }
  int column_count() const { return int(widths_.size()); }
  int header_row_count() const { return header_rows_; }
  // Reading the table back; a cell outside it reads as a default cell.
  PrintCell cell(int row, int column) const;
  int column_width(int column) const;
  int row_height(int row) const;
  const std::vector<PrintMerge>& merges() const { return merges_; }
  // The merge whose block holds the cell, or null.
  const PrintMerge* merge_at(int row, int column) const;
  // The texts as printed, one list per row: a merged block's text in its top-left cell, the
  // block's other cells empty.
  std::vector<QStringList> printed_texts() const;

  // Paper, orientation, margins, copies and output file of the settings, onto a printer.
  void apply_settings(QPrinter& printer) const;
  // Draws every page of the print range onto a printer that has begun no painting yet; false
  // when the printer cannot be painted on.
  bool print(QPrinter& printer) const;
  // The whole table as a PDF file with its page settings, as the preview draws it; false when
  // it cannot be written. `drawn`, when given, receives what every cell drew.
  bool render_to_pdf(const QString& path, std::vector<DrawnCell>* drawn = nullptr) const;
  // The number of pages the table prints on with its settings on this printer.
  int page_count(QPrinter& printer) const;

  // The modeless preview "打印预览" of this table, from which the page set-up and the print
  // dialog are reached; a second call brings the open one forward with the table drawn anew.
  // A print goes to a PDF file or to a printer through printers(), whose answer is read; the
  // preview closes once a print went out, and its job is followed while the table stays.
  void show_print_preview(QWidget* parent);
  // Told what became of each print from the preview (the table's owner says a failure and logs
  // a print): at once when it did not go out, or once its job printed or would not.
  void set_print_done(PrintDone done) { print_done_ = std::move(done); }
  QPrintPreviewDialog* preview() const;

 private:
  struct Layout;
  Layout lay_out(QPrinter& printer) const;
  void paint(QPrinter& printer, std::vector<DrawnCell>* drawn = nullptr) const;
  void paint_rows(QPainter& painter, const Layout& layout, const std::vector<int>& rows, double top, int page,
                  std::vector<DrawnCell>* drawn) const;
  template <typename F>
  void for_block(int row, int column, int rows, int columns, F&& change);

  std::vector<std::vector<PrintCell>> rows_;
  std::vector<int> widths_;
  std::vector<int> heights_;
  std::vector<PrintMerge> merges_;
  int header_rows_ = 0;
  PrintSettings settings_;
  QString document_name_;
  PrintDone print_done_;
  std::unique_ptr<QPrinter> preview_printer_;
  QPointer<QPrintPreviewDialog> preview_;
  // The jobs printed from the preview are followed while it stays.
  std::unique_ptr<QObject> follows_;
};

}  // namespace platform
