#pragma once
// Correcting an issue or a loss after it was written: cancelling it (its quantity goes back to
// its batch) and changing who received it or why it was written off. Every change starts from
// the stored row, never from a grid's cells, and checks the row's kind.
#include <QDateTime>
#include <QString>
#include <functional>
#include <optional>

#include "movements/slip_numbers.h"

namespace platform {
class Database;
}

namespace movements {

enum class DrawnChangeStatus {
  Done,
  Confirmed,  // an issue the department has confirmed into its own stock; nothing was changed
  NotFound,   // no movement of that kind with that key; nothing was changed
  Deleted,    // the department or recipient chosen was deleted meanwhile; nothing was changed
  Failed,     // the database refused; nothing was changed
};

// Deletes the issue or loss and puts its quantity back on its batch's stock row, re-creating the
// row when the batch had been used up; writes the log row. All of it or nothing.
DrawnChangeStatus cancel_drawn_movement(platform::Database& db, qint64 movement_id, MovementKind kind,
                                        const QString& log_category, const QString& log_event);

// An issue or a loss as the edit window shows it.
struct DrawnMovement {
  QString slip_number;
  QDateTime date;
  double quantity = 0;
  double price = 0;
  QString department;
  QString person;
  QString reason;
  QString reagent_name;
  QString unit;
  bool confirmed = false;  // 申领入库 1
};
// None when there is no movement of that kind with that key; *ok tells a failed read.
std::optional<DrawnMovement> read_drawn_movement(const platform::Database& db, qint64 movement_id, MovementKind kind,
                                                 bool* ok = nullptr);

// What an edit changes: the department and recipient, and (losses) the reason; an issue also
// points 库存部门ID at the department.
struct DrawnEdit {
  qint64 movement_id = 0;
  MovementKind kind = MovementKind::Issuing;
  QString department;
  std::optional<qint64> department_id;  // issues; none keeps the stored one
  QString person;
  QString reason;
};
using DrawnSaved = std::function<void(const DrawnEdit&)>;

// Writes the edit and its log row; an issue confirmed meanwhile is refused. Deleted sets
// *refusal (when given) to the text naming the department or recipient.
DrawnChangeStatus update_drawn_movement(platform::Database& db, const DrawnEdit& edit, const QString& log_category,
                                        const QString& log_event, QString* refusal = nullptr);

}  // namespace movements
