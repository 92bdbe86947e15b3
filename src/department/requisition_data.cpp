/*
 * Reads what was issued to one department, step by step from years to months to slips to lines,
 * and turns an issued line into department stock. The reads share one filter on 试剂变动: the
 * department and the issuing flag. Confirming runs in one transaction that first claims the
 * movement by setting 申领入库 and then copies its values into 部门库存, so the flag and the stock row
 * stand or fall together.
 */
#include "department/requisition_data.h"

#include <cmath>

#include "core/write_access.h"
#include "schema/tables.h"
#include "schema/vocabulary.h"
#include "platform/period.h"
#include "platform/texts.h"
#include "platform/time_walk.h"

namespace department {
namespace {

// The store's issues to the department, walked through the index on department, kind and day.
platform::TimeColumn issue_days(int department_id) {
  // The values must stay in the order of the two question marks in the condition. Years and months
  // both go through this one description, so they agree on what counts as an issue.
  return {QStringLiteral("试剂变动"), QStringLiteral("登记日期"), QStringLiteral("库存部门ID = ? AND 变动标志 = ?"),
          {department_id, schema::kFlagIssuing}};
}

}  // namespace

std::vector<int> requisition_years(const platform::Database& db, int department_id, bool* ok) {
  return platform::years_holding(db, issue_days(department_id), ok);
}

std::vector<int> requisition_months(const platform::Database& db, int department_id, int year, bool* ok) {
  return platform::months_holding(db, issue_days(department_id), year, ok);
}

std::vector<QString> requisition_slips(const platform::Database& db, int department_id, int year, int month, bool* ok) {
  const platform::Period p = platform::period_of(year, month);
  std::vector<QString> slips;
  // The upper bound is exclusive, so neighbouring months cannot both claim an issue made on their
  // boundary. GROUP BY gives a slip once, however many lines it has.
  const bool read = db.for_each_row(
      QStringLiteral("SELECT 单号 FROM 试剂变动 WHERE 库存部门ID = ? AND 变动标志 = ? AND 登记日期 >= ? "
                     "AND 登记日期 < ? GROUP BY 单号 ORDER BY 单号"),
      {department_id, schema::kFlagIssuing, p.from_text(), p.until_text()},
      [&](const platform::Row& row) { slips.push_back(row.text(0)); });
  if (ok) *ok = read;
  // Rows may have arrived before the read broke off; a partial month is not handed out.
  if (!read) slips.clear();
  return slips;
}

std::vector<RequisitionLine> requisition_lines(const platform::Database& db, const QString& slip, int department_id,
                                               bool* ok) {
  // The callback picks columns by position, so the SELECT list and the indexes below must change
  // together. The LEFT JOIN keeps a line whose operator has no user record; its issuer is then
  // empty.
  return db.rows_of<RequisitionLine>(
      QStringLiteral("SELECT v.变动ID, COALESCE(v.申领入库, 0), v.登记日期, v.单号, r.试剂名称, r.规格, v.批号, v.有效期, "
                     "v.数量, v.单价, r.单位, v.认领部门, v.认领人, u.用户, v.试剂ID "
                     "FROM 试剂变动 v JOIN 试剂信息表 r ON r.试剂ID = v.试剂ID "
                     "LEFT JOIN 用户名称及权限 u ON u.ID = v.操作者ID "
                     "WHERE v.单号 = ? AND v.库存部门ID = ? AND v.变动标志 = ? ORDER BY v.变动ID"),
      {slip, department_id, schema::kFlagIssuing},
      [](const platform::Row& row) {
        RequisitionLine l;
        l.movement_id = row.integer(0);
        // A NULL flag was turned into 0 by the query and counts as not received, the same test the
        // claim in confirm_requisition_line makes.
        l.received = row.integer(1) == 1;
        l.date = platform::date_time_from_sql(row.text(2));
        l.slip = row.text(3);
        l.name = row.text(4);
        l.spec = row.text(5);
        l.batch = row.text(6);
        l.expiry = platform::date_time_from_sql(row.text(7));
        l.quantity = row.number(8);
        l.price = row.number(9);
        l.unit = row.text(10);
        l.department = row.text(11);
        l.person = row.text(12);
        l.issuer = row.text(13);
        l.reagent_id = row.integer(14);
        return l;
      },
      ok);
}

double department_price(double price) { return platform::rounded(price, 2); }

ConfirmStatus confirm_requisition_line(platform::Database& db, qint64 movement_id, int department_id) {
  platform::Transaction tx(db, core::acting_user());
  if (!tx.active()) return ConfirmStatus::Failed;
  // The movement is claimed first, inside the write lock: a second confirmation, from this grid
  // or from another workstation, finds nothing left to claim and writes nothing.
  if (!db.exec(QStringLiteral("UPDATE 试剂变动 SET 申领入库 = 1 WHERE 变动ID = ? AND 变动标志 = ? AND 库存部门ID = ? "
                              "AND COALESCE(申领入库, 0) <> 1"),
               {movement_id, schema::kFlagIssuing, department_id}))
    return ConfirmStatus::Failed;
  // The count belongs to the UPDATE, so it is looked at before another statement runs. Returning
  // here or further down skips the commit, and the claim is not kept.
  if (db.changes() == 0) return ConfirmStatus::NotPending;
  if (db.changes() != 1) return ConfirmStatus::Failed;

  // The values are read back inside the transaction after the claim, because the caller's grid may
  // be out of date and holds formatted texts.
  const platform::ResultSet rs = db.query(
      QStringLiteral("SELECT 试剂ID, 批号, 有效期, 数量, 单价 FROM 试剂变动 WHERE 变动ID = ?"), {movement_id});
  if (!rs.ok() || rs.size() != 1) return ConfirmStatus::Failed;
  const QString batch = rs.text(0, 1);
  // The stock row keeps the date alone.
  const QDate expiry = platform::date_from_sql(rs.value(0, 2));
  // A missing or unreadable expiry is stored as NULL.
  const QVariant expiry_value = expiry.isValid() ? QVariant(platform::sql_date(expiry)) : QVariant();
  if (!schema::texts_fit(QStringLiteral("部门库存"), {QStringLiteral("批号")}, {batch})) return ConfirmStatus::Failed;
  // 出库ID ties the stock row to its movement. As the price is rounded, the stock's amount can
  // differ from the slip's: 3 at 1.256 is 3.768 on the slip, but 3 at 1.26 is 3.78 in stock.
  const qint64 key = db.insert(
      QStringLiteral("INSERT INTO 部门库存 (部门ID, 试剂ID, 批号, 有效期, 数量, 单价, 出库ID) VALUES (?, ?, ?, ?, ?, ?, ?)"),
      {department_id, rs.integer(0, 0), batch, expiry_value, rs.number(0, 3), department_price(rs.number(0, 4)),
       movement_id});
  if (key < 0) return ConfirmStatus::Failed;
  return tx.commit() ? ConfirmStatus::Confirmed : ConfirmStatus::Failed;
}

}  // namespace department
