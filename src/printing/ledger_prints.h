#pragma once
// The printed ledgers of the query page: the general ledger of a period and the ledger of one
// reagent, each a snapshot of what its grid shows, opened in the print preview.
#include <QDate>
#include <QString>
#include <array>

#include "platform/millionths_total.h"

class QWidget;

namespace platform {
class Grid;
class PrintTable;
}  // namespace platform

namespace printing {

// What the general ledger print reads of its pane.
struct GeneralLedgerSource {
  const platform::Grid* grid = nullptr;
  QString group;  // the current item of the group combo
  QDate from, to;
  // The listed rows' amounts summed exactly (receipts, issues, losses, stock), in millionths of
  // a yuan: the cells show each rounded. An uncounted one prints "未统计".
  std::array<platform::MillionthsTotal, 4> amounts{};
};

// What the reagent ledger print reads of its pane.
struct ReagentLedgerSource {
  const platform::Grid* grid = nullptr;
  QString tree_caption;  // the reagent tree's current item, "(已停用)" mark included
  QString name, specification, unit, manufacturer;
  bool whole_history = true;  // the period combo on its first item: no opening-balance row
};

// What the consumption summary print reads of the general ledger pane.
enum class SummaryMode { None, ByMonth, ByDepartment, ByMonthAndDepartment };
struct ConsumptionSummarySource {
  const platform::Grid* grid = nullptr;
  SummaryMode mode = SummaryMode::None;  // the mode button selected
  QString grouping;                      // the mode text of the last mode button clicked
  int year = 0;                          // the year the summary sums; 0: unknown
};

// The mode text row 2 names: the last clicked mode's, else the selected button's; after the year.
QString summary_mode_text(const ConsumptionSummarySource& source);

void build_general_ledger_print(platform::PrintTable& table, const GeneralLedgerSource& source, const QDate& today);
void build_reagent_ledger_print(platform::PrintTable& table, const ReagentLedgerSource& source, const QDate& today);
void build_consumption_summary_print(platform::PrintTable& table, const ConsumptionSummarySource& source,
                                     const QDate& today);
void build_consumption_detail_print(platform::PrintTable& table, const ConsumptionSummarySource& source,
                                    const QDate& today);

// The print handlers: the user's right, a grid with rows, the build and the preview. A general
// ledger grid of ten columns or fewer holds a consumption summary and is left alone. True when
// the preview opened.
bool print_general_ledger(platform::PrintTable& table, const GeneralLedgerSource& source, QWidget* parent);
// A grid of ten columns or more holds the general ledger and is left alone.
bool print_consumption_summary(platform::PrintTable& table, const ConsumptionSummarySource& source, QWidget* parent);
bool print_reagent_ledger(platform::PrintTable& table, const ReagentLedgerSource& source, QWidget* parent);

}  // namespace printing
