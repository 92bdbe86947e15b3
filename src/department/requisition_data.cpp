#include "department/requisition_data.h"

#include <cmath>
#include <map>

#include "schema/tables.h"
#include "schema/vocabulary.h"
#include "platform/time_walk.h"

namespace department {
namespace {

struct Period {
  QString from, to;
};

Period period_of(int year, int month) {
  const QDate first = month > 0 ? QDate(year, month, 1) : QDate(year, 1, 1);
  const QDate after = month > 0 ? first.addMonths(1) : first.addYears(1);
  return {platform::sql_date(first), platform::sql_date(after)};
}

// The first issue to the department on or after `from` (and before `to` when given): one seek
// along the department's issues in time order.
QVariant first_issue_from(const platform::Database& db, int department_id, const QString& from, const QString& to) {
  QString sql = QStringLiteral("SELECT MIN(登记日期) FROM 试剂变动 WHERE 库存部门ID = ? AND 变动标志 = ? AND 登记日期 >= ?");
  QVariantList params{department_id, schema::kFlagIssuing, from};
  if (!to.isEmpty()) {
    sql += QStringLiteral(" AND 登记日期 < ?");
    params << to;
  }
  return db.scalar(sql, params);
}

// The walk's steps answered by one statement: a recursive query seeks the first issue from each
// bound the walk will ask for, the next bound made in SQL from the issue found. A step whose
// bound or end differs from the prefetched one (a stored text outside the usual form) is asked
// of the database on its own, so the walk sees exactly what single seeks would give it.
class PrefetchedWalk {
 public:
  PrefetchedWalk(const platform::Database& db, int department_id, const QString& before)
      : db_(db), department_id_(department_id), before_(before) {}

  // `bound`: the SQL of a step's bound from the walk's last row w (w.n = 0: `from` itself); `end`:
  // the condition on the issue found that lets the walk go on. Their values are bound.
  void read(const QString& bound, const QString& end, const QVariantList& bound_params,
            const QVariantList& end_params, const QString& from) {
    // The seek is written once, so the server plans it once however many steps there are.
    QString sql = QStringLiteral(
                      "WITH RECURSIVE walk(n, since, first) AS (SELECT 0, CAST(? AS TEXT), CAST(NULL AS TEXT) "
                      "UNION ALL SELECT w.n + 1, %1, (SELECT MIN(v.登记日期) FROM 试剂变动 v WHERE v.库存部门ID = ? "
                      "AND v.变动标志 = ? AND v.登记日期 >= %1%2) FROM walk w WHERE w.n = 0 OR (w.first IS NOT NULL AND %3)) "
                      "SELECT since, first FROM walk WHERE n > 0")
                      .arg(bound, before_.isEmpty() ? QString() : QStringLiteral(" AND v.登记日期 < ?"), end);
    QVariantList params{from};
    params << bound_params << department_id_ << schema::kFlagIssuing << bound_params;
    if (!before_.isEmpty()) params << before_;
    params << end_params;
    db_.for_each_row(sql, params, [&](const platform::Row& row) {
      if (!row.is_null(0)) firsts_.emplace(row.text(0), row.is_null(1) ? QVariant() : QVariant(row.text(1)));
    });
  }

  QVariant first(const QString& from, const QString& before) const {
    if (before == before_) {
      const auto it = firsts_.find(from);
      if (it != firsts_.end()) return it->second;
    }
    return first_issue_from(db_, department_id_, from, before);
  }

 private:
  const platform::Database& db_;
  int department_id_;
  QString before_;
  std::map<QString, QVariant> firsts_;
};

}  // namespace

std::vector<int> requisition_years(const platform::Database& db, int department_id) {
  // The next year's first day in sql_date's form (years 1000-9998; other years' steps are asked
  // singly); the bounds only grow, so the walk ends.
  const QString next_year = QStringLiteral("CAST(year(w.first) + 1 AS TEXT) || '-01-01 00:00:00'");
  PrefetchedWalk walk(db, department_id, QString());
  walk.read(QStringLiteral("CASE WHEN w.n = 0 THEN w.since ELSE ") + next_year + QStringLiteral(" END"),
            QStringLiteral("year(w.first) < 9999 AND ") + next_year + QStringLiteral(" > w.since"), {}, {},
            QStringLiteral(""));  // below every stored text (a null text would bind as NULL)
  return platform::years_holding([&](const QString& from, const QString& before, bool*) { return walk.first(from, before); });
}

std::vector<int> requisition_months(const platform::Database& db, int department_id, int year) {
  if (year < 1 || year >= 9999)
    return platform::months_holding(
        [&](const QString& from, const QString& before, bool*) { return first_issue_from(db, department_id, from, before); },
        year);
  const Period p = period_of(year, 0);
  const QString prefix = p.from.left(5);  // "yyyy-"
  // The next month's first day within the year, from the two digits of the issue's month.
  PrefetchedWalk walk(db, department_id, p.to);
  walk.read(QStringLiteral("CASE WHEN w.n = 0 THEN w.since ELSE CAST(? AS TEXT) || CASE substr(w.first, 6, 2) "
                           "WHEN '01' THEN '02' WHEN '02' THEN '03' WHEN '03' THEN '04' WHEN '04' THEN '05' "
                           "WHEN '05' THEN '06' WHEN '06' THEN '07' WHEN '07' THEN '08' WHEN '08' THEN '09' "
                           "WHEN '09' THEN '10' WHEN '10' THEN '11' WHEN '11' THEN '12' END || '-01 00:00:00' END"),
            QStringLiteral("substr(w.first, 1, 5) = ? AND substr(w.first, 6, 2) <> '12'"), {prefix}, {prefix}, p.from);
  return platform::months_holding([&](const QString& from, const QString& before, bool*) { return walk.first(from, before); },
                                  year);
}

std::vector<QString> requisition_slips(const platform::Database& db, int department_id, int year, int month) {
  const Period p = period_of(year, month);
  std::vector<QString> slips;
  db.for_each_row(QStringLiteral("SELECT 单号 FROM 试剂变动 WHERE 库存部门ID = ? AND 变动标志 = ? AND 登记日期 >= ? "
                                 "AND 登记日期 < ? GROUP BY 单号 ORDER BY 单号"),
                  {department_id, schema::kFlagIssuing, p.from, p.to},
                  [&](const platform::Row& row) { slips.push_back(row.text(0)); });
  return slips;
}

std::vector<RequisitionLine> requisition_lines(const platform::Database& db, const QString& slip, int department_id,
                                               bool* ok) {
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

double department_price(double price) { return std::round(price * 100.0) / 100.0; }

ConfirmStatus confirm_requisition_line(platform::Database& db, qint64 movement_id, int department_id) {
  platform::Transaction tx(db);
  if (!tx.active()) return ConfirmStatus::Failed;
  // The movement is claimed first, inside the write lock: a second confirmation, from this grid
  // or from another workstation, finds nothing left to claim and writes nothing.
  if (!db.exec(QStringLiteral("UPDATE 试剂变动 SET 申领入库 = 1 WHERE 变动ID = ? AND 变动标志 = ? AND 库存部门ID = ? "
                              "AND COALESCE(申领入库, 0) <> 1"),
               {movement_id, schema::kFlagIssuing, department_id}))
    return ConfirmStatus::Failed;
  if (db.changes() == 0) return ConfirmStatus::NotPending;
  if (db.changes() != 1) return ConfirmStatus::Failed;

  const platform::ResultSet rs = db.query(
      QStringLiteral("SELECT 试剂ID, 批号, 有效期, 数量, 单价 FROM 试剂变动 WHERE 变动ID = ?"), {movement_id});
  if (!rs.ok() || rs.size() != 1) return ConfirmStatus::Failed;
  const QString batch = rs.text(0, 1);
  // The stock row keeps the date alone.
  const QDate expiry = platform::date_from_sql(rs.value(0, 2));
  const QVariant expiry_value = expiry.isValid() ? QVariant(platform::sql_date(expiry)) : QVariant();
  if (!schema::texts_fit(QStringLiteral("部门库存"), {QStringLiteral("批号")}, {batch})) return ConfirmStatus::Failed;
  const qint64 key = db.insert(
      QStringLiteral("INSERT INTO 部门库存 (部门ID, 试剂ID, 批号, 有效期, 数量, 单价, 出库ID) VALUES (?, ?, ?, ?, ?, ?, ?)"),
      {department_id, rs.integer(0, 0), batch, expiry_value, rs.number(0, 3), department_price(rs.number(0, 4)),
       movement_id});
  if (key < 0) return ConfirmStatus::Failed;
  return tx.commit() ? ConfirmStatus::Confirmed : ConfirmStatus::Failed;
}

}  // namespace department
