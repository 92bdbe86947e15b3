#pragma once
// What the ledgers decide without the database or a window: the reagent ledger's periods, its
// running balance and the texts of its rows; the general ledger's cells and caption; the
// yearly summary's layouts, rows and totals.
#include <QDate>
#include <QString>
#include <QStringList>
#include <vector>

#include "core/permissions.h"
#include "platform/database.h"
#include "queries/ledger_data.h"

namespace queries {

// Both ledgers of the general-ledger sub-page need position 19, refused on "0".
const core::Right& general_ledger_right();

// ---- reagent ledger ----

// The period list's items: 0 "建账以来", 1 "本年台账", 2 "本季台账", 3 "本月台账".
QStringList ledger_period_items();
struct LedgerPeriod {
  QDate start;
  QString text;  // "2017年1月1日"
};
// The first day of the item's period (1 year, 2 quarter, 3 month) as of today.
LedgerPeriod ledger_period(int item, const QDate& today);

// The two header rows: captions of row 0 and of row 1.
QStringList ledger_header_row0();
QStringList ledger_header_row1();
inline const QString kLedgerWidthsKey = QStringLiteral("试剂台账列宽");
inline const QString kLedgerDefaultWidths = QStringLiteral("32,97,40,113,108,70,45,54,45,42,47,45,48,49,55,45,48,67,57");
constexpr int kLedgerColumns = 19;
// The totals row's background (0x00BBGGRR).
constexpr int kLedgerTotalsColour = 0xFFA8FF;

// An amount in millionths as a cell shows it: two decimals, no grouping; "未统计" when uncounted.
QString money_text(qint64 millionths);
QString money_text(const platform::MillionthsTotal& amount);
// A line's amount (quantity x price) as its cell shows it, however large.
QString line_amount_text(double quantity, double price);
// "0.00" when the quantity or the amount (millionths) is zero; else the amount per unit to two
// decimals; "未统计" when the amount is.
QString average_price_text(double quantity, const platform::MillionthsTotal& amount);

// The running balance of a ledger, worked out once for all its rows; amounts in millionths.
struct LedgerBalances {
  std::vector<double> quantity;  // after each movement row
  std::vector<platform::MillionthsTotal> amount;
  KindSums period;  // the movement rows' own sums
  double opening_quantity = 0;
  platform::MillionthsTotal opening_amount;
  double closing_quantity = 0;
  platform::MillionthsTotal closing_amount;
};
// The movements of ledger_movement_texts after the opening sums (all zero for the history
// ledger).
LedgerBalances ledger_balances(const platform::TextTable& movements, const KindSums& opening);

// The 19 cells of a movement row.
QStringList ledger_movement_cells(const platform::TextTable& movements, int row, int number, double quantity,
                                  const platform::MillionthsTotal& amount);
// The 19 cells of an opening or totals row: the caption in column 1, each kind's sums and
// average price, the balance.
QStringList ledger_sums_cells(const QString& caption, const KindSums& sums, double quantity,
                              const platform::MillionthsTotal& amount);
QString ledger_opening_caption(const QString& start_text);  // "承历史数据〖...〗前"
inline const QString kHistoryTotalsCaption = QStringLiteral("周 期 数 量 统 计 合 计:");
inline const QString kPeriodTotalsCaption = QStringLiteral("周 期 内 数 量 统 计 合 计:");

// The tree item's text of a reagent: its name, marked when it is not in use.
QString ledger_tree_text(const LedgerReagent& reagent);
// "使用中" or "已停用".
QString ledger_state_text(const QString& in_use);

// ---- general ledger ----

inline const QString kGeneralLedgerMode = QStringLiteral("1");
inline const QString kSummaryMode = QStringLiteral("2");
inline const QString kGeneralLedgerWidthsKey = QStringLiteral("总账查询列宽");
inline const QString kGeneralLedgerDefaultWidths = QStringLiteral("41,73,75,103,67,60,60,60,60,45,69,74,70,70");
QStringList general_ledger_headers();
QStringList general_ledger_cells(const GeneralLedgerRow& row, int number);
// "  2017年3月1日至2017年3月11日试剂出入库及库存情况表〖全部组别试剂〗"
QString general_ledger_caption(const QDate& from, const QDate& to, const QString& group_item);

// ---- yearly consumption summary ----

enum class SummaryArrangement { ByMonth, ByDepartment, ByMonthAndDepartment };
// "按月汇总", "按部门汇总", "按月份及部门明细汇总": what print and export are told.
QString summary_grouping(SummaryArrangement arrangement);

struct SummaryLayout {
  QStringList headers;
  std::vector<int> widths;
};
const SummaryLayout& summary_layout(SummaryArrangement arrangement);
QString summary_caption(SummaryArrangement arrangement, int year);

// One row of a summary: its cells as shown, and in the month-and-department arrangement the
// month block it opens (first row of a month) with the block's total.
struct SummaryTable {
  std::vector<QStringList> rows;  // data rows, then the totals row
  int block_rows = 0;             // month-and-department: rows per month (the departments)
};
SummaryTable consumption_summary(SummaryArrangement arrangement, int year, const std::vector<ConsumptionCell>& cells,
                                 const std::vector<QString>& departments);

}  // namespace queries
