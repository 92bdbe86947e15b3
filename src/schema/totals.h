#pragma once
// The totals of the movements that the database keeps beside them by triggers, whoever writes
// the movements: their SQL, the triggers, and their counting anew.
#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace platform {
class Database;
enum class Engine;
}  // namespace platform

namespace schema {

// The totals of the movements' value and number that the database keeps beside them by
// triggers: 试剂变动月计 per kind and month, 试剂变动总计 per kind and reagent, 变动部门月计 per kind,
// month and department. `former_table` is the table programs of versions 25 to 27 kept by their
// postings; `key` is the SQL over a 试剂变动 row that gives the `columns`, with %1 where the row's
// name and a dot go.
struct MovementTotals {
  QString table, former_table, columns, key;
};
const std::vector<MovementTotals>& movement_totals();
// A row's value (quantity x price) in whole millionths of a yuan (platform::value_millionths):
// summed, the same figure in any grouping. The columns are the caller's SQL expressions.
QString value_sql(const QString& quantity, const QString& price);
// The SQL number `value` rounded to a whole number half away from zero, as std::round does, on
// both engines (the server's ROUND goes to the even neighbour, SQLite's adds a half first).
QString rounded_whole_sql(const QString& value);
// A 试剂变动 row's value (数量 x 单价) as the totals keep it.
QString movement_value_sql();
// A quantity in whole millionths, as 试剂变动总计 keeps the movements' 数量.
QString quantity_sql(const QString& quantity);
// "The reagent r has movements", from the kept totals: a reagent of a store of many years is
// found there at once, where its movements took a walk each.
QString moved_reagent_sql();
// The sum of value_sql over the rows, 0 for none, as a whole number on both engines.
QString value_sum_sql(const QString& value);

// A movement whose value the totals cannot count: the step that fills them names it instead.
struct UncountedMovement {
  qint64 id = 0;
  QString kind;  // 变动标志
  QString slip;
  QDate day;
  QString reagent;  // empty when the reagent is not catalogued
  double quantity = 0;
  double price = 0;
};

// Hears how far a recount has come: `done` of `total` steps.
using RecountProgress = std::function<void(int done, int total)>;
struct TotalsRecount {
  bool done = false;
  // As UpgradeResult says it: the sums would not fit, and the lines beyond the line limit.
  bool out_of_range = false;
  std::vector<UncountedMovement> uncounted;
};
// Sums every kept total anew from the movements, in one transaction.
TotalsRecount recount_movement_totals(platform::Database& db, const RecountProgress& progress = {});
// Whether the triggers that keep the totals are those this version makes: each there, unchanged
// and enabled. Reads the catalogue only.
bool totals_triggers_intact(const platform::Database& db);
// Parts done of a long piece of work, and their number.
using TotalsProgress = std::function<void(qint64 done, qint64 total)>;
// Makes those triggers again and recounts every total, in one transaction (nothing when another
// program made them meanwhile). Totals that cannot be counted (a line beyond the limit, or a
// failure) are left marked as not counted beside the triggers made again; done is false on a
// failure.
TotalsRecount remake_totals_triggers(platform::Database& db, const TotalsProgress& progress = {});

// False while the movements' totals are marked as not counted: a line they cannot count kept
// them from being filled, and the figures read from them are not the movements' sums.
bool movement_totals_counted(const platform::Database& db);

// ---- The upgrade's part (schema.cpp runs these inside its steps' transactions) ----------------

// Whether the version's step makes the totals' triggers anew; whether a database of the version
// has them.
bool totals_triggers_changed_at(int version);
// What the version's step does to the totals beside making their triggers anew.
enum class TotalsStep { None, Count, Quantities, Edges };
TotalsStep totals_step(int version);
bool has_totals_triggers(int version);
// Makes the triggers of a database of the version.
bool create_totals_triggers(platform::Database& db, int version);
// Fills what the version's step adds to the totals. Totals that cannot be counted do not hold the
// step back: they are left marked as not counted and the lines are named in `report`.
bool fill_totals_of_step(platform::Database& db, int version, TotalsRecount* report, const TotalsProgress& progress);
enum class TotalsFill { Done, OutOfRange, Failed };
// Sums every total anew, the lines beyond the limit named in `report` when they cannot be.
TotalsFill refill_every_total(platform::Database& db, TotalsRecount* report, const TotalsProgress& progress);

}  // namespace schema
