#pragma once
// Workbook exports: a page's grid written cell by cell into an .xlsx workbook under a title,
// at a path the user picks in the save dialog. The slip and purchase-order exports ask whether
// to open the file and write an operation-log row; the query and ledger exports announce their
// success and open the file at once.
#include <QDate>
#include <QString>
#include <optional>

#include "movements/slip_numbers.h"

class QAbstractButton;
class QLineEdit;
class QWidget;

namespace platform {
class Database;
class Grid;
class Tree;
}  // namespace platform

namespace printing {

// The save dialog's filter of every export.
inline const QString kWorkbookFilter = QStringLiteral("EXCEL文件 (*.xlsx)");

// A name offered in the save dialog: without "/", "\" and control characters.
QString clean_suggested_file_name(const QString& name);

// The chosen path with ".xlsx" appended when it does not end so.
QString with_workbook_extension(const QString& path);

// The export sequence of the slips and orders: the save dialog (its cancel announced), the
// workbook with the title over the grid's columns (at most A to Z) and every grid row under it,
// and on success the question whether to open the file. True when the file was written.
bool export_grid_to_excel(const platform::Grid& grid, const QString& sheet_text, const QString& title,
                          const QString& default_file_name, QWidget* parent);

// What a slip export reads of its page.
struct SlipExportSource {
  const platform::Grid* grid = nullptr;
  QString toggle_caption;  // ">>": the slip box shows; "<<": the slip tree shows
  QString tree_item;       // the caption of the slip tree's current item
  QString slip_number;     // the text of the slip-number box
};
SlipExportSource read_slip_export_source(const platform::Grid& grid, const QAbstractButton& panel_toggle,
                                         const platform::Tree& slip_tree, const QLineEdit& slip_number);

enum class SlipExportKind { Inbound, Outbound, Loss };

// The slip export buttons: the right, a grid with lines, the export, one operation-log row.
void export_slip(SlipExportKind kind, platform::Database& db, const SlipExportSource& source, QWidget* parent);

// What the purchase-order export reads of the purchase page.
struct PurchaseExportSource {
  const platform::Grid* grid = nullptr;
  int tab = 0;              // of the order tabs: 0 generation, 1 history
  QString generation_item;  // the current item of the generation menu's current group
  QString history_item;     // the caption of the order tree's current item
};
// Runs after the purchase page's own checks; writes the operation-log row.
void export_purchase_order(platform::Database& db, const PurchaseExportSource& source, QWidget* parent);

// The query and ledger exports. Each checks its right and its grid, writes a fixed number of
// columns (cells a grid lacks are written empty) and opens the written file.
void export_reagent_ledger(const platform::Grid& grid, const QString& reagent_caption, QWidget* parent);
// `grid_mode` is core::ProgramValues::query_grid_mode, `report_title` its stock_report_title.
void export_stock_query(const platform::Grid& grid, const QString& grid_mode, const QString& report_title,
                        QWidget* parent);
// `grouping` is core::ProgramValues' ledger grouping text (empty before a mode button was
// clicked); `selected_grouping` the grouping text of the checked mode button.
void export_consumption_summary(const platform::Grid& grid, const QString& year, const QString& grouping,
                                const QString& selected_grouping, QWidget* parent);
void export_general_ledger(const platform::Grid& grid, const QString& group, const QDate& from, const QDate& to,
                           QWidget* parent);

// The period buttons of the movement query, in the order they are read.
enum class ExportPeriod { None, LastMonth, ThisMonth, Today, ThisYear, LastYear, Custom, AllTime };
// The period's text in the movement query's sheet name and title.
QString export_period_text(ExportPeriod period, const QDate& today, const QDate& from, const QDate& to);

struct MovementExportSource {
  const platform::Grid* grid = nullptr;
  std::optional<movements::MovementKind> kind;  // the selected movement sub-page
  ExportPeriod period = ExportPeriod::None;
  QDate from, to;  // the custom period's date boxes
};
void export_movement_query(const MovementExportSource& source, QWidget* parent);

}  // namespace printing
