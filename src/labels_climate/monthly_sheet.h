#pragma once
// The monthly temperature sheet: the readings a temperature page's grid shows, or a blank form
// with one numbered line per day of the current month, built in a print table.
#include <QDate>
#include <QString>
#include <functional>

namespace platform {
class Grid;
class PrintTable;
}  // namespace platform

namespace labels_climate {

// What the tree had chosen when the sheet is printed.
enum class SheetChoice { None, Month, Point };

// Row 2 of the sheet. department_page: the department is the user's own and the blank form
// names it.
QString temperature_sheet_header(bool blank, bool department_page, SheetChoice choice, const QString& department,
                                 const QString& point, const QDate& today);

struct SheetSource {
  const platform::Grid* grid = nullptr;  // rows 2.. of its two-row header are the readings
  bool blank = false;
  QString header;
  // The point's name of grid row `row`.
  std::function<QString(int row)> point_name;
};

// Fills the table with the sheet and gives it the sheet's page settings.
void build_temperature_sheet(platform::PrintTable& table, const SheetSource& source, const QDate& today);

}  // namespace labels_climate
