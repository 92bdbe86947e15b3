/*
 * Runs a caller's count query on the given connection and hands the in-use question on to the core
 * lookup.
 */
#include "catalogue/reference_counts.h"

#include "core/named_rows.h"
#include "platform/database.h"

namespace catalogue {

std::optional<qint64> count_of(const platform::Database& db, const QString& sql, const QVariantList& params) {
  const platform::ResultSet rs = db.query(sql, params);
  // A result without rows counts as unread too, so it differs from a zero.
  if (!rs.ok() || rs.size() < 1) return std::nullopt;
  return rs.integer(0, 0);
}

std::optional<bool> is_referred_to(const platform::Database& db, schema::Target target, qint64 key,
                                   const QString& text) {
  return core::named_elsewhere(db, target, key, text);
}

}  // namespace catalogue
