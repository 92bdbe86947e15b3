#include "movements/drawn_movement_data.h"

#include "core/named_rows.h"
#include "core/operation_log.h"
#include "core/write_access.h"
#include "platform/database.h"
#include "platform/texts.h"
#include "schema/tables.h"

namespace movements {

namespace {

// A log text longer than its column loses only the log row; any other failure undoes the change.
bool log_written(platform::Database& db, const QString& category, const QString& event) {
  const platform::WriteResult logged = core::write_operation_log(db, category, event);
  return logged || logged.status == platform::WriteStatus::TooLong;
}

// Puts the quantity back on the batch's stock row, or writes the row again from the cancelled
// movement when the batch had been used up.
bool restore_stock(platform::Database& db, const platform::ResultSet& m, const QVariant& place) {
  const qint64 inbound_id = m.integer(0, 7);
  const double quantity = m.number(0, 3);
  if (!db.exec(QStringLiteral("UPDATE 库存表 SET 数量 = 数量 + ? WHERE 入库ID = ?"), {quantity, inbound_id}))
    return false;
  if (db.changes() == 1) return true;
  if (db.changes() != 0) return false;  // one stock row per batch; anything else is damage
  return db.insert(QStringLiteral("INSERT INTO 库存表 (试剂ID, 批号, 有效期, 数量, 单价, 存放地点, 供应商ID, 入库ID) "
                                  "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                   {m.value(0, 0), m.value(0, 1), m.value(0, 2), quantity, m.value(0, 4), place, m.value(0, 6),
                    inbound_id}) >= 0;
}

}  // namespace

DrawnChangeStatus cancel_drawn_movement(platform::Database& db, qint64 movement_id, MovementKind kind,
                                        const QString& log_category, const QString& log_event) {
  using S = DrawnChangeStatus;
  if (kind == MovementKind::Receiving) return S::NotFound;
  const QString flag = movement_flag(kind);
  platform::Transaction tx(db, core::acting_user());
  if (!tx.active()) return S::Failed;
  const platform::ResultSet m = db.query(
      QStringLiteral("SELECT m.试剂ID, m.批号, m.有效期, m.数量, m.单价, m.存放地点, m.供应商ID, m.入库ID, "
                     "COALESCE(m.申领入库, 0), p.存放地点 "
                     "FROM 试剂变动 m LEFT JOIN 试剂变动 p ON p.变动ID = m.入库ID "
                     "WHERE m.变动ID = ? AND m.变动标志 = ?"),
      {movement_id, flag});
  if (!m.ok()) return S::Failed;
  if (m.empty() || m.value(0, 7).isNull()) return S::NotFound;
  const bool issue = kind == MovementKind::Issuing;
  if (issue && m.integer(0, 8) == 1) return S::Confirmed;
  // A department's stock or movements naming it: taken into its stock.
  switch (core::clear_for_deletion(db, schema::Target::Movement, {movement_id})) {
    case core::Deletion::Failed: return S::Failed;
    case core::Deletion::InUse: return S::Confirmed;
    case core::Deletion::Free: break;
  }
  // Only an unconfirmed row of the page's kind goes; a second cancel finds nothing to delete.
  const QString remove = issue ? QStringLiteral("DELETE FROM 试剂变动 WHERE 变动ID = ? AND 变动标志 = ? "
                                                "AND COALESCE(申领入库, 0) = 0")
                               : QStringLiteral("DELETE FROM 试剂变动 WHERE 变动ID = ? AND 变动标志 = ?");
  if (!db.exec(remove, {movement_id, flag}) || db.changes() != 1) return S::Failed;
  // A loss row carries no storage place: a re-created row takes the receipt's.
  if (!restore_stock(db, m, issue ? m.value(0, 5) : m.value(0, 9))) return S::Failed;
  if (!log_written(db, log_category, log_event)) return S::Failed;
  return tx.commit() ? S::Done : S::Failed;
}

std::optional<DrawnMovement> read_drawn_movement(const platform::Database& db, qint64 movement_id, MovementKind kind,
                                                 bool* ok) {
  const platform::ResultSet rs = db.query(
      QStringLiteral("SELECT m.单号, m.登记日期, m.数量, m.单价, m.认领部门, m.认领人, m.报损原因, r.试剂名称, r.单位, "
                     "COALESCE(m.申领入库, 0) "
                     "FROM 试剂变动 m LEFT JOIN 试剂信息表 r ON r.试剂ID = m.试剂ID "
                     "WHERE m.变动ID = ? AND m.变动标志 = ?"),
      {movement_id, movement_flag(kind)});
  if (ok) *ok = rs.ok();
  if (rs.empty()) return std::nullopt;
  DrawnMovement m;
  m.slip_number = rs.text(0, 0);
  m.date = platform::date_time_from_sql(rs.value(0, 1));
  m.quantity = rs.number(0, 2);
  m.price = rs.number(0, 3);
  m.department = rs.text(0, 4);
  m.person = rs.text(0, 5);
  m.reason = rs.text(0, 6);
  m.reagent_name = rs.text(0, 7);
  m.unit = rs.text(0, 8);
  m.confirmed = rs.integer(0, 9) == 1;
  return m;
}

DrawnChangeStatus update_drawn_movement(platform::Database& db, const DrawnEdit& e, const QString& log_category,
                                        const QString& log_event, QString* refusal) {
  using S = DrawnChangeStatus;
  const QString flag = movement_flag(e.kind);
  QString sql;
  QVariantList params{e.department, e.person};
  switch (e.kind) {
    case MovementKind::Issuing:
      // The department confirms an issue into its own stock; after that the issue stays as it was.
      sql = e.department_id ? QStringLiteral("UPDATE 试剂变动 SET 认领部门 = ?, 认领人 = ?, 库存部门ID = ? ")
                            : QStringLiteral("UPDATE 试剂变动 SET 认领部门 = ?, 认领人 = ? ");
      sql += QStringLiteral("WHERE 变动ID = ? AND 变动标志 = ? AND COALESCE(申领入库, 0) = 0");
      if (e.department_id) params << *e.department_id;
      break;
    case MovementKind::Loss:
      sql = QStringLiteral("UPDATE 试剂变动 SET 认领部门 = ?, 认领人 = ?, 报损原因 = ? WHERE 变动ID = ? AND 变动标志 = ?");
      params << e.reason;
      break;
    case MovementKind::Receiving: return S::NotFound;
  }
  params << e.movement_id << flag;
  if (!schema::texts_fit(QStringLiteral("试剂变动"),
                         {QStringLiteral("认领部门"), QStringLiteral("认领人"), QStringLiteral("报损原因")},
                         {e.department, e.person, e.reason}))
    return S::Failed;
  platform::Transaction tx(db, core::acting_user());
  if (!tx.active()) return S::Failed;
  bool read = false;
  if (const std::optional<DrawnMovement> stored = read_drawn_movement(db, e.movement_id, e.kind, &read)) {
    if (e.kind == MovementKind::Issuing && stored->confirmed) return S::Confirmed;
    // A department or recipient newly chosen may have been deleted since the window listed it. A
    // department by its key is checked whatever the text: the movement holds only the text.
    const core::NamedRowsCheck check = core::check_changed_rows(
        db,
        {{{schema::Target::Department, e.department_id ? QVariant(*e.department_id) : QVariant(e.department),
           e.department},
          e.department_id ? QVariant() : QVariant(stored->department)},
         {{schema::Target::Person, e.person, e.person}, stored->person}},
        e.kind == MovementKind::Loss ? QStringLiteral("修改报损记录") : QStringLiteral("修改出库记录"));
    if (!check.ok) return S::Failed;
    if (!check.refusal.isEmpty()) {
      if (refusal) *refusal = check.refusal;
      return S::Deleted;
    }
  } else if (!read) {
    return S::Failed;
  }
  if (!db.exec(sql, params)) return S::Failed;
  if (db.changes() != 1) {
    if (db.changes() != 0) return S::Failed;
    const std::optional<DrawnMovement> now = read_drawn_movement(db, e.movement_id, e.kind, &read);
    if (!read) return S::Failed;
    return now && now->confirmed ? S::Confirmed : S::NotFound;
  }
  if (!log_written(db, log_category, log_event)) return S::Failed;
  return tx.commit() ? S::Done : S::Failed;
}

}  // namespace movements
