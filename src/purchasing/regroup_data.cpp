/*
 * Reads 订单明细 step by step for an order tree: years, then months, then suppliers or order numbers,
 * and at the end the lines of a chosen order. Where a kind is chosen, kind_condition turns it into
 * SQL and appends its bound value, so parameters must be added in the order in which their marks
 * stand in the statement. A month is a span from its first day up to, but not including, the first
 * day of the next. The two writers change the data, add a log row and commit in one transaction,
 * and return an empty result if it cannot be opened or committed.
 */
#include "purchasing/regroup_data.h"

#include <cmath>

#include "core/operation_log.h"
#include "core/write_access.h"
#include "platform/pinyin.h"
#include "platform/texts.h"
#include "platform/time_walk.h"

namespace purchasing {

namespace {

const QString kLogCategory = QStringLiteral("采购订单");

QString month_start(int year, int month) { return platform::sql_date(QDate(year, month, 1)); }

// The kind's condition on 订单明细 d (none for every kind) with its bound value.
QString kind_condition(int kind, QVariantList& params) {
  // A condition that holds for every row lets callers append " AND ..." without a special case;
  // nothing is bound for it.
  if (kind == kAnyOrderKind) return QStringLiteral("1 = 1");
  // The kind is bound as text, so kind 1 goes in as "1". It is appended to params, which therefore
  // must already hold the values of any earlier marks.
  params << QString::number(kind);
  return QStringLiteral("d.订单类型 = ?");
}

// The order times of the kind's lines (of every line for every kind), walked through the
// time-ordered index.
platform::TimeColumn order_times(int kind) {
  QVariantList params;
  const QString condition = kind_condition(kind, params);
  return {QStringLiteral("订单明细 d"), QStringLiteral("d.下单时间"), condition, params};
}

}  // namespace

int order_kind_of_mode(int mode) { return mode == kRegroupAllOrdersMode ? kAnyOrderKind : mode; }

std::vector<int> regroup_years(const platform::Database& db, int kind, bool* ok) {
  return platform::years_holding(db, order_times(kind), ok);
}

std::vector<int> regroup_months(const platform::Database& db, int kind, int year, bool* ok) {
  return platform::months_holding(db, order_times(kind), year, ok);
}

QStringList regroup_orders(const platform::Database& db, int kind, int year, int month, qint64 supplier_id,
                           bool* ok) {
  QVariantList params;
  // kind_condition adds its value here, before the month bounds, giving the order kind, start,
  // end, supplier. For kAnyOrderKind the list begins with the start.
  QString sql = QStringLiteral("SELECT DISTINCT d.订单号 FROM 订单明细 d WHERE ") + kind_condition(kind, params) +
                QStringLiteral(" AND d.下单时间 >= ? AND d.下单时间 < ? AND d.订单号 IS NOT NULL");
  // addMonths carries over the year: December 2024 runs from 2024-12-01 to before 2025-01-01, so a
  // time late on the 31st still counts.
  params << month_start(year, month) << platform::sql_date(QDate(year, month, 1).addMonths(1));
  // Zero or a negative ID means no supplier filter.
  if (supplier_id > 0) {
    sql += QStringLiteral(" AND d.供应商ID = ?");
    params << supplier_id;
  }
  sql += QStringLiteral(" ORDER BY d.订单号");
  QStringList numbers;
  const bool read = db.for_each_row(sql, params, [&](const platform::Row& row) { numbers << row.text(0); });
  // Tells a failed read apart from a month without orders, since both can leave the list empty.
  if (ok) *ok = read;
  return numbers;
}

std::vector<SupplierRef> regroup_suppliers(const platform::Database& db, int year, int month, bool* ok) {
  // The IN subquery gives a supplier once however many lines it has in the month. The kind is
  // fixed to the supplier mode's and bound as text, as in kind_condition.
  std::vector<SupplierRef> suppliers = db.rows_of<SupplierRef>(
      QStringLiteral("SELECT p.供应商ID, p.名称 FROM 供应商 p WHERE p.供应商ID IN (SELECT d.供应商ID FROM 订单明细 d "
                     "WHERE d.订单类型 = ? AND d.下单时间 >= ? AND d.下单时间 < ?) ORDER BY p.供应商ID"),
      {QString::number(kRegroupSupplierMode), month_start(year, month),
       platform::sql_date(QDate(year, month, 1).addMonths(1))},
      [](const platform::Row& row) {
        return SupplierRef{row.integer(0), row.text(1)};
      },
      ok);
  // Pinyin order is made in memory, after the read, and replaces the ID order of the query.
  platform::sort_by_pinyin(suppliers, [](const SupplierRef& s) { return s.name; });
  return suppliers;
}

std::vector<HistoryLine> regroup_source_lines(const platform::Database& db, const QString& order_number, int kind,
                                              qint64 supplier_id, bool* ok) {
  // The order number's mark comes first in the statement, so it starts the list, ahead of the kind
  // and the supplier.
  QVariantList params{order_number};
  // The left joins keep a line whose reagent, maker or supplier row is gone; an inner join would
  // silently drop it from the order.
  QString sql = QStringLiteral(
      "SELECT d.ID, d.试剂ID, p.供应商ID, d.序号, r.试剂名称, r.规格, m.名称, p.名称, r.组别, r.单位, "
      "d.库存量, d.拟采购量, d.单价 "
      "FROM 订单明细 d "
      "LEFT JOIN 试剂信息表 r ON r.试剂ID = d.试剂ID "
      "LEFT JOIN 厂商 m ON m.厂商ID = r.厂商ID "
      "LEFT JOIN 供应商 p ON p.供应商ID = d.供应商ID "
      "WHERE d.订单号 = ? AND ");
  sql += kind_condition(kind, params);
  if (supplier_id > 0) {
    sql += QStringLiteral(" AND d.供应商ID = ?");
    params << supplier_id;
  }
  // The line's ID settles the order of lines that share a 序号.
  sql += QStringLiteral(" ORDER BY d.序号, d.ID");
  return db.rows_of<HistoryLine>(
      sql, params,
      [](const platform::Row& row) {
        HistoryLine l;
        l.id = row.integer(0);
        l.reagent_id = row.integer(1);
        // Comes from the joined 供应商 row, not from the line, so the column is null when that
        // supplier no longer exists even if the line still holds its ID.
        l.supplier_id = row.integer(2);
        l.sequence = row.integer(3);
        l.name = row.text(4);
        l.specification = row.text(5);
        l.maker_name = row.text(6);
        l.supplier_name = row.text(7);
        l.group = row.text(8);
        l.unit = row.text(9);
        l.stock = row.number(10);
        l.quantity = row.number(11);
        l.price = row.number(12);
        return l;
      },
      ok);
}

SaveResult save_regrouped_order(platform::Database& db, const std::vector<OrderLine>& lines,
                                const QString& user_name, const QDateTime& time) {
  platform::Transaction tx(db, core::acting_user());
  if (!tx.active()) return {};
  // Runs inside the transaction opened above, so the order and its log row are committed together.
  // A refusal by save_order is passed on unchanged, with no log row written.
  const SaveResult saved = save_order(db, {kRegroupedCaption, kRegroupedOrderKind, user_name, time, lines});
  if (saved.status != SaveStatus::Done) return saved;
  core::write_operation_log(db, kLogCategory, QStringLiteral("生成重组订单号为:") + saved.order_number);
  // The new order number reaches the caller only after the commit has succeeded.
  if (!tx.commit()) return {};
  return saved;
}

// ---------------------------------------------------------------- arrivals

std::vector<ShortageLine> shortage_lines(const platform::Database& db, const QString& order_number, bool* ok) {
  return db.rows_of<ShortageLine>(
      QStringLiteral("SELECT d.ID, r.试剂名称, r.规格, m.名称, p.名称, r.组别, r.单位, d.拟采购量, d.到货数量, d.单价 "
                     "FROM 订单明细 d "
                     "LEFT JOIN 试剂信息表 r ON r.试剂ID = d.试剂ID "
                     "LEFT JOIN 厂商 m ON m.厂商ID = r.厂商ID "
                     "LEFT JOIN 供应商 p ON p.供应商ID = d.供应商ID "
                     "WHERE d.订单号 = ? ORDER BY d.序号, d.ID"),
      {order_number},
      [](const platform::Row& row) {
        ShortageLine l;
        l.id = row.integer(0);
        l.name = row.text(1);
        l.specification = row.text(2);
        l.maker_name = row.text(3);
        l.supplier_name = row.text(4);
        l.group = row.text(5);
        l.unit = row.text(6);
        l.quantity = row.number(7);
        // Keeps a null apart from a stored 0: null means no arrival was entered, 0 means that none
        // arrived.
        l.arrived_known = !row.is_null(8);
        l.arrived = row.number(8);
        l.price = row.number(9);
        return l;
      },
      ok);
}

std::optional<double> arrival_quantity_of(const QString& text) {
  bool ok = false;
  const double v = text.trimmed().toDouble(&ok);
  if (!ok || !std::isfinite(v) || v < 0) return std::nullopt;
  return v;
}

// Replaces the stored quantity and does not add to it: 3 followed by 5 leaves 5. The value is
// written as given, so typed text has to go through arrival_quantity_of first.
platform::WriteResult register_arrival(platform::Database& db, qint64 line_id, double arrived,
                                       const QString& log_text) {
  using platform::WriteStatus;
  platform::Transaction tx(db, core::acting_user());
  if (!tx.active()) return {};
  if (!db.exec(QStringLiteral("UPDATE 订单明细 SET 到货数量 = ? WHERE ID = ?"), {arrived, line_id})) return {};
  // No row changed means the line is gone; returning here skips both the log row and the commit.
  if (db.changes() != 1) return {WriteStatus::NotFound};
  core::write_operation_log(db, kLogCategory, log_text);
  if (!tx.commit()) return {};
  return {WriteStatus::Done, line_id};
}

}  // namespace purchasing
