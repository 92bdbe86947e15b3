#pragma once
// The statements of the ledgers: the reagent ledger's lists, movements and opening sums, the
// general ledger of a period and the yearly consumption summary. Each view is one grouped
// statement (two for the summary); names come in by join, not by a lookup per row.
#include <QDate>
#include <QString>
#include <optional>
#include <vector>

#include "platform/database.h"
#include "platform/millionths_total.h"

namespace queries {

// ---- reagent ledger ----

// The distinct groups of the catalogue, whether or not their reagents moved; reagents without a
// group make one empty group. The readers of this module set *ok (when given) to whether the read
// ran to its end.
std::vector<QString> ledger_groups(const platform::Database& db, bool* ok = nullptr);

struct LedgerReagent {
  qint64 id = 0;
  QString name;
  QString in_use;  // 停用 as stored
};
// The reagents with at least one movement (of the group, when one is given): in-use ones first,
// then by name descending.
std::vector<LedgerReagent> ledger_reagents(const platform::Database& db, const std::optional<QString>& group,
                                           bool* ok = nullptr);

// What the ledger's information panel shows of a reagent.
struct LedgerReagentInfo {
  QString name, spec, unit, approval, in_use, maker;
};
// Empty when the reagent is not in the catalogue.
std::optional<LedgerReagentInfo> ledger_reagent_info(const platform::Database& db, qint64 reagent_id);

// Column order of ledger_movement_texts.
enum LedgerColumn { kLedgerFlag, kLedgerSlip, kLedgerSupplier, kLedgerDate, kLedgerQuantity, kLedgerPrice,
                    kLedgerPerson, kLedgerName };
// The reagent's movements (from the first day given, when one is), in date order and, within a
// day's same time, in the order they were entered.
platform::TextTable ledger_movement_texts(const platform::Database& db, qint64 reagent_id,
                                          const std::optional<QDate>& from, bool* ok = nullptr);

// Quantity and amount of receipts, issues and losses; amounts in millionths of a yuan
// (platform::to_millionths), so that sums and balances are exact, or uncounted past what they hold.
struct KindSums {
  double quantity[3] = {0, 0, 0};
  platform::MillionthsTotal amount[3];
};
// The reagent's sums of each kind before the day.
KindSums ledger_opening_sums(const platform::Database& db, qint64 reagent_id, const QDate& before, bool* ok = nullptr);

// ---- general ledger ----

struct GeneralLedgerRow {
  QString name, spec, maker, group;
  KindSums moved;  // in the period
  double stock_quantity = 0;               // now
  platform::MillionthsTotal stock_amount;  // now
  QString unit;
};
// One row per reagent that moved between the two days, both whole days included, in pinyin order;
// of one group when it is given.
std::vector<GeneralLedgerRow> general_ledger_rows(const platform::Database& db, const QDate& from, const QDate& to,
                                                  const std::optional<QString>& group, bool* ok = nullptr);

// The years of all movements, newest first.
std::vector<int> ledger_years(const platform::Database& db, bool* ok = nullptr);

// ---- yearly consumption summary ----

// Issue and loss amounts of one month and department, in millionths of a yuan.
struct ConsumptionCell {
  int month = 0;  // 1-12
  QString department;  // empty and missing departments alike
  platform::MillionthsTotal issued, lost;
};
// The year's issues and losses summed per month and department (only those that have any): from
// the kept totals, or from the movements while those are not counted.
std::vector<ConsumptionCell> consumption_cells(const platform::Database& db, int year, bool* ok = nullptr);
// The departments that issues and losses of any year name, in pinyin order; empty and missing ones as
// one empty department. From the kept totals, or the movements while those are not counted.
std::vector<QString> consumption_departments(const platform::Database& db, bool* ok = nullptr);

}  // namespace queries
