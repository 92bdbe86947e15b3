#pragma once
// The printed reports of the query page's movement and stock grids: a snapshot of what the grid
// shows under the report's title, period or query name, with the amount in capital numerals.
#include <QDate>
#include <QString>
#include <optional>

#include "movements/slip_numbers.h"
#include "printing/workbook_exports.h"

class QWidget;

namespace platform {
class Grid;
class PrintTable;
}  // namespace platform

namespace printing {

// What the movement report reads of the query page. A condition left empty is a list on its
// first item or on none.
struct MovementReportSource {
  const platform::Grid* grid = nullptr;
  std::optional<movements::MovementKind> kind;  // the selected movement sub-page
  ExportPeriod period = ExportPeriod::None;     // the first checked period button
  QDate from, to;                               // the custom period's date boxes
  QString supplier, group, reagent, maker;
  // The listed amounts summed exactly, as the page's caption gives them; nullopt when they could not be
  // counted (printed as "未统计").
  std::optional<double> total = 0.0;
  // A tree node's listing: the conditions it was listed by, which stand for the four lists'.
  QString listed_conditions;
};

// Row 2 of the movement report: the print date and the four conditions, or a tree node's.
QString movement_report_conditions(const MovementReportSource& source, const QDate& today);

// The grid's criteria layout and its tree-node layouts print alike: each report column is found
// in the grid's header row by its heading (blanks ignored, the node layouts' own names for the
// date, batch, maker and slip columns accepted), and a column the layout lacks prints empty. The
// title names `listed_period`, what a tree node's listing covers (its year or month, or its
// slip), or else the period buttons' choice.
void build_movement_query_print(platform::PrintTable& table, const MovementReportSource& source, const QDate& today,
                                const QString& listed_period = {});

// The stock report: a grid wider than the reagent layout's eight columns prints as batches with
// their total (the listed amounts summed exactly, as the page's caption gives it), any other as
// reagents; cells past the grid's last column print empty.
void build_stock_report_print(platform::PrintTable& table, const platform::Grid& grid, const QString& query_name,
                              std::optional<double> total, const QDate& today);

// The print handlers: the user's right, a grid with a data row, the build and the preview. True
// when the preview opened.
bool print_movement_query_report(platform::PrintTable& table, const MovementReportSource& source, QWidget* parent,
                                 const QString& listed_period = {});
bool print_stock_report(platform::PrintTable& table, const platform::Grid& grid, const QString& query_name,
                        std::optional<double> total, QWidget* parent);

}  // namespace printing
