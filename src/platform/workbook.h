#pragma once
// Spreadsheet workbooks (.xlsx) of one sheet: a title in row 1 and a block of bordered text
// cells under it. Every cell is stored as text, so "12.50" stays "12.50" and a slip number is
// never read as a number.
#include <QString>
#include <functional>

namespace platform {

// A sheet name the spreadsheet accepts: [ ] : * ? / \ become their full-width forms, the name
// is cut to 31 characters, and an empty name is "Sheet1".
QString clean_sheet_name(const QString& name);

struct WorkbookContent {
  QString sheet_name;     // cleaned on writing
  QString title;          // row 1: bold, centred, text
  int title_columns = 1;  // merged over columns A to this one; one column is a single cell
  int rows = 0;           // written from row 2 downward
  int columns = 0;
  std::function<QString(int row, int column)> cell;  // row and column from 0
};

// A cell of the content (row and column as `cell` takes them).
struct WorkbookCell {
  int row = -1;
  int column = -1;
};

// The most characters a spreadsheet cell holds.
inline constexpr int kWorkbookCellCharacters = 32767;

// Writes the workbook to `path` (replacing a file there); false when it could not be written.
// A text longer than a cell holds writes nothing; `too_long`, when given, then names its cell.
bool write_workbook(const QString& path, const WorkbookContent& content, WorkbookCell* too_long = nullptr);

}  // namespace platform
