/*
 * Keeps the totals tables in step with single 试剂变动 rows through one upsert per table. The amount
 * and count are read from the stored row by its 变动ID, so the row must exist when either function
 * is called.
 */
#include "movements/movement_totals.h"

#include <QStringList>

#include "platform/database.h"
#include "schema/schema.h"

namespace movements {

namespace {

// One upsert per totals table; names and keys come from the schema's own list.
const QStringList& upserts() {
  static const QStringList all = [] {
    QStringList sql;
    for (const schema::MovementTotals& t : schema::movement_totals())
      sql << QStringLiteral(
                 "INSERT INTO %1 (%2, 金额, 笔数) SELECT %3, %4 * ?, CAST(? AS BIGINT) FROM 试剂变动 WHERE 变动ID = ? "
                 "ON CONFLICT (%2) DO UPDATE SET 金额 = %1.金额 + excluded.金额, 笔数 = %1.笔数 + excluded.笔数")
                 .arg(t.table, t.columns, t.key, schema::movement_value_sql());
    return sql;
  }();
  return all;
}

// A movement worth 250 adds 250 and 1 with sign 1, and -250 and -1 with sign -1. A failure leaves
// earlier tables changed, so the caller must roll back.
bool add_movement(platform::Database& db, qint64 movement_id, int sign) {
  for (const QString& sql : upserts())
    if (!db.exec(sql, {sign, sign, movement_id})) return false;
  return true;
}

}  // namespace

bool count_movement(platform::Database& db, qint64 movement_id) { return add_movement(db, movement_id, 1); }

bool uncount_movement(platform::Database& db, qint64 movement_id) { return add_movement(db, movement_id, -1); }

}  // namespace movements
