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

// Writes the workbook to `path` (replacing a file there); false when it could not be written.
bool write_workbook(const QString& path, const WorkbookContent& content);

}  // namespace platform
