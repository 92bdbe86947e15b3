#pragma once
// The steps that bring a database of an older layout to the current one, one per former
// release. Every action asks SQLite's own catalogue whether its table or column is there and
// changes the schema only when it is missing; values already stored are kept.
#include <QString>
#include <functional>

#include "platform/database.h"
#include "schema/schema.h"

namespace admin {

inline constexpr int kUpgradeStepCount = 10;

// Where a step's results go: one line per action result (without its line end), and the
// message boxes, each answered before the next action runs.
struct UpgradeOutput {
  std::function<void(const QString& line)> line;
  std::function<void(const QString& text, int icon, const QString& title)> box;
};

bool table_exists(const platform::Database& db, const QString& table);
using schema::column_exists;

// Runs step 1 to 10 on the connection.
void run_upgrade_step(platform::Database& db, int step, const UpgradeOutput& out);
// Actions 1.1 to 1.6 (the supplier table's columns), which step 4 runs again.
void upgrade_supplier_table(platform::Database& db, const UpgradeOutput& out);

// Every table and column the steps add, as (table, column); the steps take their definitions
// from the program's table description.
std::vector<std::pair<QString, QString>> upgrade_step_columns();

}  // namespace admin
