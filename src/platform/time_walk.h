#pragma once
// Which years, and which months of a year, hold stored date-times, found by one index seek each
// instead of grouping every row. `first(from, before, ok)` gives the earliest stored value in
// [from, before) (an empty `before`: no upper bound) as the driver read it, nothing when there is
// none, and sets *ok to false when the read failed.
#include <QString>
#include <QVariant>
#include <functional>
#include <vector>

namespace platform {

class Database;

using FirstTimeFrom = std::function<QVariant(const QString& from, const QString& before, bool* ok)>;

std::vector<int> years_holding(const FirstTimeFrom& first, bool* ok = nullptr);
std::vector<int> months_holding(const FirstTimeFrom& first, int year, bool* ok = nullptr);

// A date-time column of stored texts walked in the order of an index on (the condition's
// columns, the column). `table`, `column` and `condition` are fixed SQL of the calling module,
// never input; `params` bind the condition's placeholders. An empty condition takes every row.
struct TimeColumn {
  QString table;
  QString column;
  QString condition;
  QVariantList params;
};

// The same walks, their seeks made by the server in one statement (one round trip) instead
// of one statement each. The results are those of the stepwise walk over single seeks.
std::vector<int> years_holding(const Database& db, const TimeColumn& column, bool* ok = nullptr);
std::vector<int> months_holding(const Database& db, const TimeColumn& column, int year, bool* ok = nullptr);

}  // namespace platform
