#pragma once
// Counting queries the catalogue's data modules share: a single count, and the rows elsewhere
// that still refer to a catalogue row (a row in use is not deleted).
#include <QString>
#include <QVariant>
#include <optional>
#include <vector>

namespace platform {
class Database;
}

namespace catalogue {

// A table column that refers to a catalogue row. Table and column names come from the data
// modules' fixed lists only; the value looked for is always a bound parameter.
struct ReferringColumn {
  const char* table;
  const char* column;
};

// The first value of a one-row query such as SELECT COUNT(*); nullopt when the query fails.
std::optional<qint64> count_of(const platform::Database& db, const QString& sql, const QVariantList& params);

// How many rows of all the columns hold `value`, texts compared without letter case when
// `ignore_case`; nullopt as soon as one query fails.
std::optional<qint64> count_referring_rows(const platform::Database& db, const std::vector<ReferringColumn>& columns,
                                           const QVariant& value, bool ignore_case = false);

}  // namespace catalogue
