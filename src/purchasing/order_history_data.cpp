/*
 * Reads stored purchase orders by year, month and order number, and changes them line by line or
 * as a whole. An order has no row of its own here: it is the set of 订单明细 rows sharing one 订单号, and
 * the row with the lowest ID speaks for its creator, time and type. The writing functions open a
 * transaction, pass through check_order for the audit and creator rules, run their statements and
 * commit last; a return before the commit carries the reason in a WriteOutcome.
 */
#include "purchasing/order_history_data.h"

#include <optional>

#include "core/named_rows.h"
#include "core/operation_log.h"
#include "core/session.h"
#include "core/write_access.h"
#include "platform/pinyin.h"
#include "platform/texts.h"
#include "platform/time_walk.h"
#include "schema/tables.h"
#include "schema/vocabulary.h"

namespace purchasing {

namespace {

const QString kLogCategory = QStringLiteral("采购订单");

QString month_start(int year, int month) { return platform::sql_date(QDate(year, month, 1)); }
// First day of the following month, to be compared with <, so the last day counts to its end.
// December 2024 gives 2025-01-01.
QString month_end(int year, int month) { return platform::sql_date(QDate(year, month, 1).addMonths(1)); }

// The scope's lines as a condition on 订单明细 d with its bound values.
QString scope_condition(const HistoryScope& scope, QVariantList& params) {
  // 订单类型 is compared as text, so the kind is bound as a string. Values are appended in the order
  // of their marks; a caller adding conditions of its own must do so after this call.
  QString sql = QStringLiteral("d.订单类型 = ?");
  params << QString::number(scope.kind);
  if (scope.is_order()) {
    sql += QStringLiteral(" AND d.订单号 = ?");
    params << scope.order_number;
  } else {
    sql += QStringLiteral(" AND d.下单时间 >= ? AND d.下单时间 < ?");
    params << month_start(scope.year, scope.month) << month_end(scope.year, scope.month);
  }
  return sql;
}

// The order times of the kind's lines, walked through the kind-and-time index.
platform::TimeColumn order_times(int kind) {
  return {QStringLiteral("订单明细"), QStringLiteral("下单时间"), QStringLiteral("订单类型 = ?"), {QString::number(kind)}};
}

bool is_administrator_id(const QString& id) { return id.trimmed() == QString::number(schema::kAdministratorId); }

// The order of a line; nullopt when there is no such line, an empty optional text on a failed read.
std::optional<QString> order_of_line(const platform::Database& db, qint64 line_id, bool* ok) {
  // A failed read and a missing line both give nullopt, so callers must look at ok before the
  // value; only the second is reported as Missing.
  const platform::ResultSet rs = db.query(QStringLiteral("SELECT 订单号 FROM 订单明细 WHERE ID = ?"), {line_id});
  *ok = rs.ok();
  if (!rs.ok() || rs.empty()) return std::nullopt;
  return rs.text(0, 0);
}

// The two rules in their order: no audited line (when asked), and the creator or the
// administrator. Done when both pass.
WriteOutcome check_order(const platform::Database& db, const QString& number, const Actor& actor, bool audit_rule) {
  WriteOutcome out{OrderWrite::Failed, number, {}};
  // One read answers both rules: the creator comes from the order's first line by ID, while the
  // count covers the whole order, so a single audited line locks all of them. The number is bound
  // twice, once on each side of the audit mark.
  const platform::ResultSet rs = db.query(
      QStringLiteral("SELECT d.下单人员, (SELECT COUNT(*) FROM 订单明细 a WHERE a.订单号 = ? AND a.审核 = ?) "
                     "FROM 订单明细 d WHERE d.订单号 = ? ORDER BY d.ID LIMIT 1"),
      {number, kOrderAudited, number});
  if (!rs.ok()) return out;
  if (rs.empty()) {
    out.status = OrderWrite::Missing;
    return out;
  }
  out.creator = rs.text(0, 0);
  if (audit_rule && rs.integer(0, 1) > 0) {
    out.status = OrderWrite::Audited;
    return out;
  }
  if (!actor.administrator && actor.name != out.creator) {
    out.status = OrderWrite::NotCreator;
    return out;
  }
  out.status = OrderWrite::Done;
  return out;
}

// A change of one line: find its order, check it, run the statement, commit.
// Whether the rows named are all still stored (true); otherwise `out` says why not: Deleted with
// the refusal, or Failed.
bool refused_as_deleted(const platform::Database& db, const std::vector<core::NamedRow>& named, WriteOutcome* out) {
  const core::NamedRowsCheck check = core::check_named_rows(db, named, QStringLiteral("保存订单"));
  if (check.ok && check.refusal.isEmpty()) return true;
  out->status = check.ok ? OrderWrite::Deleted : OrderWrite::Failed;
  out->refusal = check.refusal;
  return false;
}

// The shared path of the quantity, price and supplier changes. The line's order is looked up and
// checked in the same transaction that runs the statement. `sql` must change exactly one row, and
// `named` lists the rows that must still be stored for it.
WriteOutcome change_line(platform::Database& db, qint64 line_id, const Actor& actor, const QString& sql,
                         const QVariantList& params, const std::vector<core::NamedRow>& named = {}) {
  platform::Transaction tx(db, core::acting_user());
  if (!tx.active()) return {};
  bool ok = false;
  const std::optional<QString> number = order_of_line(db, line_id, &ok);
  if (!ok) return {};
  if (!number) return {OrderWrite::Missing, {}, {}};
  WriteOutcome out = check_order(db, *number, actor, true);
  if (out.status != OrderWrite::Done) return out;
  if (!refused_as_deleted(db, named, &out)) return out;
  // The chain stops at the first failure, so the commit is reached only after exactly one changed
  // row. No changed row also means Failed, which is how the quantity and price statements turn
  // away an amount over the limit.
  if (!db.exec(sql, params) || db.changes() != 1 || !tx.commit()) out.status = OrderWrite::Failed;
  return out;
}

}  // namespace

// ---------------------------------------------------------------- the tree

std::vector<int> order_years(const platform::Database& db, int kind, bool* ok) {
  return platform::years_holding(db, order_times(kind), ok);
}

std::vector<int> order_months(const platform::Database& db, int kind, int year, bool* ok) {
  return platform::months_holding(db, order_times(kind), year, ok);
}

QStringList order_numbers(const platform::Database& db, int kind, int year, int month, bool* ok) {
  QStringList numbers;
  const bool read = db.for_each_row(
      QStringLiteral("SELECT DISTINCT 订单号 FROM 订单明细 WHERE 订单类型 = ? AND 下单时间 >= ? AND 下单时间 < ? "
                     "AND 订单号 IS NOT NULL ORDER BY 订单号"),
      {QString::number(kind), month_start(year, month), month_end(year, month)},
      [&](const platform::Row& row) { numbers << row.text(0); });
  if (ok) *ok = read;
  return numbers;
}

// ---------------------------------------------------------------- lines

std::vector<HistoryLine> order_lines(const platform::Database& db, const HistoryScope& scope, bool* ok) {
  QVariantList params;
  // Left joins keep a line whose reagent, maker or supplier row is gone, with those columns empty.
  // The supplier key is read from p, not d, so it is missing together with the name. The order of
  // the columns fixes the indexes 0 to 13 read below.
  QString sql = QStringLiteral(
      "SELECT d.ID, d.试剂ID, p.供应商ID, d.序号, r.招标编码, r.试剂名称, r.规格, m.名称, p.名称, r.组别, r.单位, "
      "d.库存量, d.拟采购量, d.单价 "
      "FROM 订单明细 d "
      "LEFT JOIN 试剂信息表 r ON r.试剂ID = d.试剂ID "
      "LEFT JOIN 厂商 m ON m.厂商ID = r.厂商ID "
      "LEFT JOIN 供应商 p ON p.供应商ID = d.供应商ID "
      "WHERE ");
  sql += scope_condition(scope, params);
  if (scope.supplier_id > 0) {
    sql += QStringLiteral(" AND d.供应商ID = ?");
    params << scope.supplier_id;
  }
  sql += QStringLiteral(" ORDER BY d.序号, d.ID");
  // One order or one month through the kind-and-time index.
  return db.rows_of<HistoryLine>(
      platform::Database::plan_once(sql), params,
      [](const platform::Row& row) {
        HistoryLine l;
        l.id = row.integer(0);
        l.reagent_id = row.integer(1);
        l.supplier_id = row.integer(2);
        l.sequence = row.integer(3);
        l.tender_code = row.text(4);
        l.name = row.text(5);
        l.specification = row.text(6);
        l.maker_name = row.text(7);
        l.supplier_name = row.text(8);
        l.group = row.text(9);
        l.unit = row.text(10);
        l.stock = row.number(11);
        l.quantity = row.number(12);
        l.price = row.number(13);
        return l;
      },
      ok);
}

std::vector<SupplierRef> order_suppliers(const platform::Database& db, const HistoryScope& scope, bool* ok) {
  QVariantList params;
  // Selecting from 供应商 by key gives each supplier once and leaves out one no longer stored there.
  // scope_condition fills params while the text is built, before rows_of reads them.
  const QString sql = QStringLiteral(
                          "SELECT p.供应商ID, p.名称 FROM 供应商 p WHERE p.供应商ID IN "
                          "(SELECT d.供应商ID FROM 订单明细 d WHERE ") +
                      scope_condition(scope, params) + QStringLiteral(") ORDER BY p.供应商ID");
  std::vector<SupplierRef> suppliers = db.rows_of<SupplierRef>(
      sql, params,
      [](const platform::Row& row) {
        return SupplierRef{row.integer(0), row.text(1)};
      },
      ok);
  platform::sort_by_pinyin(suppliers, [](const SupplierRef& s) { return s.name; });
  return suppliers;
}

OrderInfo order_info(const platform::Database& db, const QString& order_number) {
  OrderInfo info;
  // One line can stand for the whole order: an audit and its cancelling update every line, and a
  // line is added only while none is audited.
  const platform::ResultSet rs = db.query(
      QStringLiteral("SELECT 下单人员, 下单时间, 审核, 审核人, 审核时间 FROM 订单明细 WHERE 订单号 = ? ORDER BY ID LIMIT 1"),
      {order_number});
  if (!rs.ok() || rs.empty()) return info;
  info.found = true;
  info.creator = rs.text(0, 0);
  info.time = rs.text(0, 1);
  info.audit = rs.text(0, 2);
  info.auditor = rs.text(0, 3);
  info.audit_time = rs.text(0, 4);
  return info;
}

bool is_order_audited(const platform::Database& db, const QString& order_number) {
  return db.scalar(QStringLiteral("SELECT COUNT(*) FROM 订单明细 WHERE 订单号 = ? AND 审核 = ?"),
                   {order_number.trimmed(), kOrderAudited})
             .toLongLong() > 0;
}

QString order_creator(const platform::Database& db, const QString& order_number) {
  const platform::ResultSet rs = db.query(
      QStringLiteral("SELECT 下单人员 FROM 订单明细 WHERE 订单号 = ? ORDER BY ID LIMIT 1"), {order_number});
  return rs.ok() && !rs.empty() ? rs.text(0, 0) : QString();
}

// ---------------------------------------------------------------- changes

WriteOutcome check_line_order(const platform::Database& db, qint64 line_id, const Actor& actor) {
  // The checks change_line makes first, without a transaction or a write. The answer may be out of
  // date when the change comes, so change_line asks again.
  bool ok = false;
  const std::optional<QString> number = order_of_line(db, line_id, &ok);
  if (!ok) return {};
  if (!number) return {OrderWrite::Missing, {}, {}};
  return check_order(db, *number, actor, true);
}

WriteOutcome check_stored_order(const platform::Database& db, const QString& order_number, const Actor& actor,
                                bool audit_rule) {
  return check_order(db, order_number, actor, audit_rule);
}

Actor current_actor() {
  return {core::session().current_user_name, is_administrator_id(core::session().current_user_id)};
}

// The right-hand sides see the row before the update, so the arrival is compared with the old
// quantity. Ordered 5 and arrived 5, a new quantity of 8 sets both to 8; with 3 arrived, the 3
// stays and only 拟采购量 becomes 8. An empty arrival takes the new quantity. An amount over the limit
// matches no row, which ends as Failed.
WriteOutcome set_line_quantity(platform::Database& db, qint64 line_id, double quantity, const Actor& actor) {
  // A registered arrival differs from the quantity ordered; it stays.
  return change_line(db, line_id, actor,
                     QStringLiteral("UPDATE 订单明细 SET 到货数量 = CASE WHEN 到货数量 IS NULL OR "
                                    "ABS(到货数量 - 拟采购量) < ? THEN ? ELSE 到货数量 END, 拟采购量 = ? WHERE ID = ? "
                                    "AND ABS(? * COALESCE(单价, 0)) <= ?"),
                     {platform::kTolerance, quantity, quantity, line_id, quantity, schema::kLineAmountLimit});
}

// The limit is tested in the statement itself, against the quantity stored at that moment. With a
// limit of 1000 and 20 units, a price of 50 passes and 51 changes no row, which comes back as
// Failed.
WriteOutcome set_line_price(platform::Database& db, qint64 line_id, double price, const Actor& actor) {
  return change_line(
      db, line_id, actor,
      QStringLiteral("UPDATE 订单明细 SET 单价 = ? WHERE ID = ? AND ABS(COALESCE(拟采购量, 0) * ?) <= ?"),
      {price, line_id, price, schema::kLineAmountLimit});
}

WriteOutcome set_line_supplier(platform::Database& db, qint64 line_id, qint64 supplier_id, const Actor& actor,
                               const QString& supplier_name) {
  return change_line(db, line_id, actor, QStringLiteral("UPDATE 订单明细 SET 供应商ID = ? WHERE ID = ?"),
                     {supplier_id, line_id}, {{schema::Target::Supplier, supplier_id, supplier_name}});
}

// Does not use change_line, because here the line's claims are cleared before the row goes and a
// log row follows, all ahead of one commit. The reagent name serves only the log text.
WriteOutcome delete_order_line(platform::Database& db, qint64 line_id, const QString& reagent_name,
                               const Actor& actor) {
  platform::Transaction tx(db, core::acting_user());
  if (!tx.active()) return {};
  bool ok = false;
  const std::optional<QString> number = order_of_line(db, line_id, &ok);
  if (!ok) return {};
  if (!number) return {OrderWrite::Missing, {}, {}};
  WriteOutcome out = check_order(db, *number, actor, true);
  if (out.status != OrderWrite::Done) return out;
  // A request line it claimed may be ordered again.
  if (core::clear_for_deletion(db, schema::Target::OrderLine, {line_id}) != core::Deletion::Free ||
      !db.exec(QStringLiteral("DELETE FROM 订单明细 WHERE ID = ?"), {line_id}) || db.changes() != 1) {
    out.status = OrderWrite::Failed;
    return out;
  }
  core::write_operation_log(db, kLogCategory,
                            QStringLiteral("删除采购订单[") + *number + QStringLiteral("]中的[") + reagent_name +
                                QStringLiteral("]订单记录"));
  if (!tx.commit()) out.status = OrderWrite::Failed;
  return out;
}

// Exchanges the 序号 of two lines, which may lie in different orders: the order of each must pass
// the rules before either row is touched.
WriteOutcome swap_line_sequences(platform::Database& db, qint64 first_id, qint64 second_id, const Actor& actor) {
  platform::Transaction tx(db, core::acting_user());
  if (!tx.active()) return {};
  const platform::ResultSet rs = db.query(
      QStringLiteral("SELECT ID, 订单号, 序号 FROM 订单明细 WHERE ID IN (?, ?)"), {first_id, second_id});
  if (!rs.ok()) return {};
  // Also reached when both IDs are the same, since IN then finds one row.
  if (rs.size() != 2) return {OrderWrite::Missing, {}, {}};
  WriteOutcome out;
  for (int i = 0; i < 2; ++i) {
    out = check_order(db, rs.text(i, 1), actor, true);
    if (out.status != OrderWrite::Done) return out;
  }
  // Both old values were read up front, so the first update cannot spoil the second: 3 and 7
  // become 7 and 3.
  for (int i = 0; i < 2; ++i) {
    // Each row takes the other's 序号.
    if (!db.exec(QStringLiteral("UPDATE 订单明细 SET 序号 = ? WHERE ID = ?"), {rs.value(1 - i, 2), rs.value(i, 0)}) ||
        db.changes() != 1) {
      out.status = OrderWrite::Failed;
      return out;
    }
  }
  if (!tx.commit()) out.status = OrderWrite::Failed;
  return out;
}

namespace {

// The order's audit columns as `update` sets them, with the log row, and the commit.
WriteOutcome write_order_audit(platform::Database& db, platform::Transaction& tx, WriteOutcome out,
                               const QString& update, const QVariantList& params, const QString& logged) {
  // The update covers the whole order, so one changed row or more is a success; none means that no
  // line carries the number.
  if (!db.exec(update, params) || db.changes() < 1) {
    out.status = OrderWrite::Failed;
    return out;
  }
  core::write_operation_log(db, kLogCategory, logged);
  if (!tx.commit()) out.status = OrderWrite::Failed;
  return out;
}

}  // namespace

WriteOutcome audit_order(platform::Database& db, const QString& order_number, const Actor& actor,
                         const QDateTime& time) {
  platform::Transaction tx(db, core::acting_user());
  if (!tx.active()) return {};
  // check_order tries the audit rule before the creator rule, so NotCreator proves that no line is
  // audited and may be turned into Done below.
  WriteOutcome out = check_order(db, order_number, actor, true);
  // Any user may audit: only the audit rule refuses.
  if (out.status == OrderWrite::NotCreator) out.status = OrderWrite::Done;
  if (out.status != OrderWrite::Done) return out;
  return write_order_audit(db, tx, out,
                           QStringLiteral("UPDATE 订单明细 SET 审核 = ?, 审核人 = ?, 审核时间 = ? WHERE 订单号 = ?"),
                           {kOrderAudited, actor.name, platform::sql_date_time(time), order_number},
                           QStringLiteral("审核订单:[") + order_number);
}

WriteOutcome cancel_order_audit(platform::Database& db, const QString& order_number, const Actor& actor) {
  platform::Transaction tx(db, core::acting_user());
  if (!tx.active()) return {};
  // Asked with the audit rule on, to learn whether the order is audited at all. Audited is the
  // answer needed to go on, and Done means there is nothing to cancel. NotCreator, from an
  // unaudited order of someone else, goes back as it is, like Missing and Failed.
  WriteOutcome out = check_order(db, order_number, actor, true);
  if (out.status == OrderWrite::Done) {
    out.status = OrderWrite::NotAudited;
    return out;
  }
  if (out.status != OrderWrite::Audited) return out;
  // Audited: now the creator rule decides.
  out = check_order(db, order_number, actor, false);
  if (out.status != OrderWrite::Done) return out;
  // 审核人 then names the user who cancelled, while 审核时间 keeps the time of the audit.
  return write_order_audit(db, tx, out, QStringLiteral("UPDATE 订单明细 SET 审核 = ?, 审核人 = ? WHERE 订单号 = ?"),
                           {kOrderNotAudited, actor.name, order_number},
                           QStringLiteral("取消审核订单:[") + order_number);
}

WriteOutcome delete_stored_order(platform::Database& db, const QString& order_number, const Actor& actor) {
  platform::Transaction tx(db, core::acting_user());
  if (!tx.active()) return {};
  WriteOutcome out = check_order(db, order_number, actor, false);
  if (out.status != OrderWrite::Done) return out;
  bool read = false;
  // The keys must be read before the delete, since claims are cleared line by line. A failed read
  // stops the deletion, as a short list would leave claims behind.
  const std::vector<qint64> lines =
      db.keys(QStringLiteral("SELECT ID FROM 订单明细 WHERE 订单号 = ?"), {order_number}, &read);
  // The request lines its lines claimed may be ordered again.
  if (!read || core::clear_for_deletion(db, schema::Target::OrderLine, lines) != core::Deletion::Free ||
      !db.exec(QStringLiteral("DELETE FROM 订单明细 WHERE 订单号 = ?"), {order_number}) || db.changes() < 1 ||
      !tx.commit())
    out.status = OrderWrite::Failed;
  return out;
}

AddedLine add_stored_order_line(platform::Database& db, const QString& order_number, const OrderLine& line,
                                const Actor& actor) {
  AddedLine added;
  if (line.reagent_id <= 0 || !schema::amount_fits(line.quantity, line.price)) return added;
  platform::Transaction tx(db, core::acting_user());
  if (!tx.active()) return added;
  added.outcome = check_order(db, order_number, actor, true);
  if (added.outcome.status != OrderWrite::Done) return added;
  if (!refused_as_deleted(db, named_rows_of({line}), &added.outcome)) return added;
  // check_order left Done here. It goes back to Failed so that the returns below do not report
  // success before the commit.
  added.outcome.status = OrderWrite::Failed;
  // Time and type are copied from the order's first line, so the new line falls in the same month
  // and kind as the rest of its order.
  const platform::ResultSet first = db.query(
      QStringLiteral("SELECT 下单时间, 订单类型 FROM 订单明细 WHERE 订单号 = ? ORDER BY ID LIMIT 1"), {order_number});
  const QVariant largest = db.scalar(QStringLiteral("SELECT COALESCE(MAX(序号), 0) FROM 订单明细"));
  if (!first.ok() || first.empty() || !largest.isValid()) return added;
  // This list, the values and the INSERT text below share one order of 13 columns; a change to one
  // needs the other two.
  const QStringList columns = {QStringLiteral("下单时间"), QStringLiteral("供应商ID"), QStringLiteral("下单人员"),
                               QStringLiteral("试剂ID"),   QStringLiteral("库存量"),   QStringLiteral("拟采购量"),
                               QStringLiteral("单价"),     QStringLiteral("转入库"),   QStringLiteral("序号"),
                               QStringLiteral("订单号"),   QStringLiteral("审核"),     QStringLiteral("到货数量"),
                               QStringLiteral("订单类型")};
  // 下单人员 is the order's creator, even when the administrator adds the line. The arrival starts
  // equal to the quantity, the state in which set_line_quantity moves both.
  const QVariantList values = {first.value(0, 0), line.supplier_id,      added.outcome.creator,
                               line.reagent_id,   line.stock,            line.quantity,
                               line.price,        schema::kOrderNotReceived, largest.toLongLong() + 1,
                               order_number,      kOrderNotAudited,      line.quantity,
                               first.value(0, 1)};
  if (!schema::texts_fit(QStringLiteral("订单明细"), columns, values)) return added;
  const qint64 id = db.insert(QStringLiteral("INSERT INTO 订单明细 (下单时间, 供应商ID, 下单人员, 试剂ID, 库存量, 拟采购量, "
                                             "单价, 转入库, 序号, 订单号, 审核, 到货数量, 订单类型) "
                                             "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                              values);
  if (id < 0 || !tx.commit()) return added;
  added.outcome.status = OrderWrite::Done;
  added.id = id;
  return added;
}

}  // namespace purchasing
