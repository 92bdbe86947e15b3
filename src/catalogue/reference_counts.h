#pragma once
// Queries the catalogue's data modules share: a single count, and whether rows elsewhere still
// refer to a catalogue row (a row in use is not deleted).
#include <QString>
#include <QVariant>
#include <optional>

#include "schema/tables.h"

namespace platform {
class Database;
}

namespace catalogue {

// The first value of a one-row query such as SELECT COUNT(*); nullopt when the query fails.
std::optional<qint64> count_of(const platform::Database& db, const QString& sql, const QVariantList& params);

// Whether a column the schema lists as refusing the row's deletion names it (core::named_elsewhere).
std::optional<bool> is_referred_to(const platform::Database& db, schema::Target target, qint64 key,
                                   const QString& text = {});

}  // namespace catalogue
