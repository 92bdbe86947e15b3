#pragma once
// Drawing a received batch's stock down (issues and losses): a relative change guarded in SQL,
// so that two workstations drawing on one batch can never take more than it holds.
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtGlobal>
#include <optional>
#include <vector>

#include "core/named_rows.h"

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

// A movement that draws on a batch (an issue, a loss), written whole.
struct DrawMovement {
  QStringList columns;  // of 试剂变动
  QVariantList values;
  qint64 inbound_id = 0;
  double quantity = 0;
  QString log_category;             // of the operation-log row
  std::optional<QString> log_event;  // none: no log row
  std::vector<core::NamedRow> named{};  // the department and recipient, checked to be still stored
  QString action{};                     // what a refusal says cannot be done: 出库, 报损
};

enum class DrawWriteStatus {
  Done,
  OverStock,  // the batch holds less than the quantity; nothing was written
  TooLong,    // a text longer than its column; nothing was written
  Deleted,    // a row it names was deleted meanwhile (refusal says which); nothing was written
  Failed,     // nothing was written
};

struct DrawWrite {
  DrawWriteStatus status = DrawWriteStatus::Failed;
  qint64 movement_id = 0;
  // Done: the batch's stock after the draw (0: its row is gone). OverStock: the stock as read
  // again after the refusal (0 when the row is gone or cannot be read).
  double stock = 0;
  bool used_up = false;
  QString refusal{};  // Deleted: what the keeper is told
};

// Inserts the movement row, draws the batch's stock down and writes the log row when one is
// given, in one transaction: all of it or nothing.
DrawWrite write_draw_movement(platform::Database& db, const DrawMovement& movement);

}  // namespace movements
