#include "movements/stock_draw_data.h"

#include "platform/database.h"
#include "platform/texts.h"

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

}  // namespace movements
