#include "catalogue/reference_counts.h"

#include "platform/database.h"

namespace catalogue {

std::optional<qint64> count_of(const platform::Database& db, const QString& sql, const QVariantList& params) {
  const platform::ResultSet rs = db.query(sql, params);
  if (!rs.ok() || rs.size() < 1) return std::nullopt;
  return rs.integer(0, 0);
}

std::optional<qint64> count_referring_rows(const platform::Database& db, const std::vector<ReferringColumn>& columns,
                                           const QVariant& value, bool ignore_case) {
  const QString sql = ignore_case ? QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ? COLLATE NOCASE")
                                  : QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?");
  qint64 total = 0;
  for (const ReferringColumn& c : columns) {
    const auto n = count_of(db, sql.arg(QString::fromUtf8(c.table), QString::fromUtf8(c.column)), {value});
    if (!n) return std::nullopt;
    total += *n;
  }
  return total;
}

}  // namespace catalogue
