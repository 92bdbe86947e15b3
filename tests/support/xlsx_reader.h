#pragma once
// Reads back what a test needs of a written .xlsx workbook: the first sheet's name, its merged
// ranges and its cells with whether each is a bordered text cell.
#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>

namespace testing_support {

struct XlsxCell {
  QString text;
  bool bold = false;
  bool text_format = false;  // number format "@"
  bool bordered = false;     // a thin line on all four sides
};

struct XlsxSheet {
  QString name;
  QStringList merges;           // "A1:Q1"
  QMap<QString, XlsxCell> cells;  // by address, "B3"
  QString text(const QString& address) const { return cells.value(address).text; }
  // The texts of one sheet row from column A on, up to its last written cell.
  QStringList row(int row) const;
};

// std::nullopt when the file is no readable workbook.
std::optional<XlsxSheet> read_xlsx(const QString& path);

}  // namespace testing_support
