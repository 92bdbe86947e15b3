/*
 * Writes one sheet of text cells to an .xlsx file through libxlsxwriter. The sheet name is made
 * acceptable first, then the title and the block of cells are handed to the library, stopping at
 * the first one it refuses. The library builds the file only on closing, so a refused cell leaves
 * a file already at the path as it was.
 */
#include "platform/workbook.h"

#include <xlsxwriter.h>

#include <QFile>

namespace platform {
namespace {

// The spreadsheet's built-in number format "@": the cell holds text.
constexpr uint8_t kTextFormat = 49;

}  // namespace

QString clean_sheet_name(const QString& name) {
  QString out;
  for (const QChar c : name) {
    switch (c.unicode()) {
      case '[':
      case ']':
      case ':':
      case '*':
      case '?':
      case '/':
      case '\\':
        // ASCII from 0x21 on has its full-width form at the same distance from 0xFF01: "[" is
        // 0x5B, which gives 0x3B and then 0xFF3B.
        out += QChar(c.unicode() - 0x20 + 0xFF00);  // the full-width form
        break;
      default:
        out += c;
    }
  }
  // 31 characters, never cutting a character of two halves.
  if (out.size() > 31) out.truncate(out.at(30).isHighSurrogate() ? 30 : 31);
  return out.isEmpty() ? QStringLiteral("Sheet1") : out;
}

bool write_workbook(const QString& path, const WorkbookContent& content, WorkbookCell* too_long) {
  const QByteArray file = QFile::encodeName(path);
  lxw_workbook* book = workbook_new(file.constData());
  if (!book) return false;
  QByteArray sheet_name = clean_sheet_name(content.sheet_name).toUtf8();
  // A name the spreadsheet still refuses (a leading or trailing apostrophe) takes the default.
  if (workbook_validate_sheet_name(book, sheet_name.constData()) != LXW_NO_ERROR) sheet_name = "Sheet1";
  lxw_worksheet* sheet = workbook_add_worksheet(book, sheet_name.constData());
  if (!sheet) {
    lxw_workbook_free(book);
    return false;
  }

  lxw_format* title_format = workbook_add_format(book);
  format_set_bold(title_format);
  format_set_align(title_format, LXW_ALIGN_CENTER);
  format_set_num_format_index(title_format, kTextFormat);
  lxw_format* cell_format = workbook_add_format(book);
  format_set_num_format_index(cell_format, kTextFormat);
  format_set_border(cell_format, LXW_BORDER_THIN);

  bool ok = true;
  const QByteArray title = content.title.toUtf8();
  // The library refuses to merge a range of a single cell, so a title of one column is written as
  // a plain string.
  if (content.title_columns > 1)
    ok = worksheet_merge_range(sheet, 0, 0, 0, lxw_col_t(content.title_columns - 1), title.constData(), title_format) ==
         LXW_NO_ERROR;
  else
    ok = worksheet_write_string(sheet, 0, 0, title.constData(), title_format) == LXW_NO_ERROR;
  for (int r = 0; ok && r < content.rows; ++r)
    for (int k = 0; ok && k < content.columns; ++k) {
      const QByteArray text = content.cell(r, k).toUtf8();
      // An empty text is a blank cell that keeps its border.
      const lxw_error written =
          worksheet_write_string(sheet, lxw_row_t(r + 1), lxw_col_t(k), text.constData(), cell_format);
      // The content's own row is reported, not the sheet's: r = 0 is written to sheet row 2, under
      // the title.
      if (written == LXW_ERROR_MAX_STRING_LENGTH_EXCEEDED && too_long) *too_long = {r, k};
      ok = written == LXW_NO_ERROR;
    }
  if (!ok) {
    lxw_workbook_free(book);
    return false;
  }
  // Closing writes the file and frees the book even when it fails, so only the earlier exits free
  // it themselves.
  return workbook_close(book) == LXW_NO_ERROR;
}

}  // namespace platform
