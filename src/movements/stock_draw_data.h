#pragma once
// Drawing a received batch's stock down (issues and losses): a relative change guarded in SQL,
// so that two workstations drawing on one batch can never take more than it holds.
#include <optional>

#include <QtGlobal>

namespace platform {
class Database;
}

namespace movements {

// The batch's stock as stored now: the 数量 of its 库存表 row.
struct BatchStock {
  bool ok = false;                // false: the database could not be read
  std::optional<double> quantity;  // none: the batch has no stock row any more
  double or_zero() const { return quantity.value_or(0); }
};
BatchStock batch_stock(const platform::Database& db, qint64 inbound_id);

enum class DrawStatus {
  Done,
  Short,   // the batch holds less than the quantity (or nothing at all); nothing was changed
  Failed,  // the database refused; the caller rolls back
};

struct StockDraw {
  DrawStatus status = DrawStatus::Failed;
  // Done: what is left; a remainder within the tolerance of 0 deletes the row and reads 0.
  double remaining = 0;
  bool used_up = false;  // Done: the row was deleted
};

// Lowers the batch's stock row by `quantity` inside the caller's transaction. The caller rolls
// back on anything but Done.
StockDraw draw_stock(platform::Database& db, qint64 inbound_id, double quantity);

}  // namespace movements
