#include "movements/stock_draw_data.h"

#include "core/operation_log.h"
#include "core/write_access.h"
#include "platform/database.h"
#include "platform/texts.h"
#include "schema/tables.h"

namespace movements {

BatchStock batch_stock(const platform::Database& db, qint64 inbound_id) {
  const platform::ResultSet rs = db.query(QStringLiteral("SELECT 数量 FROM 库存表 WHERE 入库ID = ?"), {inbound_id});
  BatchStock stock;
  stock.ok = rs.ok();
  if (rs.ok() && !rs.empty()) stock.quantity = rs.number(0, 0);
  return stock;
}

StockDraw draw_stock(platform::Database& db, qint64 inbound_id, double quantity) {
  // The stock is compared where it is changed: whatever another workstation drew meanwhile
  // counts, and a batch never goes below zero.
  if (!db.exec(QStringLiteral("UPDATE 库存表 SET 数量 = 数量 - ? WHERE 入库ID = ? AND 数量 - ? > ?"),
               {quantity, inbound_id, quantity, -platform::kTolerance}))
    return {};
  if (db.changes() == 0) return {DrawStatus::Short};
  if (db.changes() != 1) return {};  // one stock row per batch; anything else is damage
  const BatchStock left = batch_stock(db, inbound_id);
  if (!left.ok || !left.quantity) return {};
  if (!platform::is_zero(*left.quantity)) return {DrawStatus::Done, *left.quantity, false};
  if (!db.exec(QStringLiteral("DELETE FROM 库存表 WHERE 入库ID = ?"), {inbound_id}) || db.changes() != 1) return {};
  return {DrawStatus::Done, 0, true};
}

DrawWrite write_draw_movement(platform::Database& db, const DrawMovement& m) {
  if (!schema::texts_fit(QStringLiteral("试剂变动"), m.columns, m.values)) return {DrawWriteStatus::TooLong};
  QStringList marks;
  for (int i = 0; i < m.columns.size(); ++i) marks << QStringLiteral("?");
  // The column names come from the callers' fixed lists, never from input.
  const QString insert = QStringLiteral("INSERT INTO 试剂变动 (%1) VALUES (%2)")
                             .arg(m.columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
  StockDraw draw;
  qint64 movement_id = -1;
  {
    platform::Transaction tx(db, core::acting_user());
    if (!tx.active()) return {};
    const core::NamedRowsCheck named = core::check_named_rows(db, m.named, m.action);
    if (!named.ok) return {};
    if (!named.refusal.isEmpty()) return {DrawWriteStatus::Deleted, 0, 0, false, named.refusal};
    movement_id = db.insert(insert, m.values);
    if (movement_id < 0) return {};
    draw = draw_stock(db, m.inbound_id, m.quantity);
    if (draw.status == DrawStatus::Done) {
      if (m.log_event) {
        // A log text longer than its column loses only the log row; any other failure undoes
        // the movement.
        const platform::WriteResult logged = core::write_operation_log(db, m.log_category, *m.log_event);
        if (!logged && logged.status != platform::WriteStatus::TooLong) return {};
      }
      if (!tx.commit()) return {};
    }
  }
  if (draw.status == DrawStatus::Failed) return {};
  if (draw.status == DrawStatus::Short)
    return {DrawWriteStatus::OverStock, 0, batch_stock(db, m.inbound_id).or_zero()};
  return {DrawWriteStatus::Done, movement_id, draw.remaining, draw.used_up};
}

}  // namespace movements
