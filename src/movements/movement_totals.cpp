#include "movements/movement_totals.h"

#include "platform/database.h"
#include "schema/schema.h"

namespace movements {

namespace {

bool add_movement(platform::Database& db, qint64 movement_id, int sign) {
  static const QString sql = QStringLiteral("INSERT INTO 变动月计 (变动标志, 月份, 金额) SELECT ") +
                             schema::movement_total_key_sql() + QStringLiteral(", ") + schema::movement_value_sql() +
                             QStringLiteral(
                                 " * ? FROM 试剂变动 WHERE 变动ID = ? ON CONFLICT (变动标志, 月份) "
                                 "DO UPDATE SET 金额 = 变动月计.金额 + excluded.金额");
  return db.exec(sql, {sign, movement_id});
}

}  // namespace

bool count_movement(platform::Database& db, qint64 movement_id) { return add_movement(db, movement_id, 1); }

bool uncount_movement(platform::Database& db, qint64 movement_id) { return add_movement(db, movement_id, -1); }

}  // namespace movements
