#include "catalogue/reference_counts.h"

#include <QStringList>

#include "platform/database.h"

namespace catalogue {

std::optional<qint64> count_of(const platform::Database& db, const QString& sql, const QVariantList& params) {
  const platform::ResultSet rs = db.query(sql, params);
  if (!rs.ok() || rs.size() < 1) return std::nullopt;
  return rs.integer(0, 0);
}

std::optional<bool> is_referred_to(const platform::Database& db, schema::Target target, qint64 key,
                                   const QString& text) {
  const std::vector<schema::ReferringColumn> columns = schema::referring_columns(target);
  if (columns.empty()) return false;
  // Table and column names come from the schema's data; the values are bound. Each EXISTS is
  // served by an index of the same collation.
  QStringList tests;
  QVariantList params;
  for (const schema::ReferringColumn& c : columns) {
    tests << QStringLiteral("EXISTS (SELECT 1 FROM %1 WHERE %2 = ?%3)")
                 .arg(c.table, c.column, c.by_text ? QStringLiteral(" COLLATE NOCASE") : QString());
    params << (c.by_text ? QVariant(text) : QVariant(key));
  }
  const auto found = count_of(db, QStringLiteral("SELECT ") + tests.join(QStringLiteral(" OR ")), params);
  if (!found) return std::nullopt;
  return *found != 0;
}

}  // namespace catalogue
