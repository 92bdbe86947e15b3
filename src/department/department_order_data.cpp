/*
 * Reads and writes department purchase orders and their lines in the database, and turns submitted
 * lines into one store order. The reads run a fixed select and map its columns by position, so a
 * select text and its mapper must change together. An order goes from editing to submitted to
 * audited, and a submitted one can be sent back to editing. A write to an existing order names the
 * state it needs in its WHERE clause or takes the order with claim() first. Changes of several
 * rows share one transaction that is committed last, so an early return of a default result means
 * Failed with nothing stored.
 */
#include "department/department_order_data.h"

#include <cmath>
#include <set>

#include "core/named_rows.h"
#include "core/operation_log.h"
#include "core/write_access.h"
#include "platform/period.h"
#include "platform/texts.h"
#include "platform/time_walk.h"
#include "purchasing/regroup_data.h"
#include "schema/tables.h"
#include "schema/vocabulary.h"

namespace department {
namespace {

const QString kOrderTable = QStringLiteral("部门订单表");

// The order times of the department's orders (department_id > 0) or of the submitted ones
// (department_id 0), walked through the department-and-time or state-and-time index.
platform::TimeColumn order_times(int department_id) {
  // The condition and its bound value must belong together. Department 7 gives "部门ID = ?" with 7,
  // while 0 drops the department and walks the submitted orders of every department.
  if (department_id > 0)
    return {QStringLiteral("部门订单表"), QStringLiteral("订单时间"), QStringLiteral("部门ID = ?"), {department_id}};
  return {QStringLiteral("部门订单表"), QStringLiteral("订单时间"), QStringLiteral("订单状态 = ?"), {kOrderSubmitted}};
}

// Lists one month's orders for a single condition. filter_sql goes into the statement as it is and
// must hold exactly one placeholder, because the values are bound by position: the filter, the
// period's start, the period's end.
std::vector<OrderLeaf> orders_of(const platform::Database& db, const QString& filter_sql, const QVariant& filter,
                                 int year, int month, bool* ok) {
  const platform::Period p = platform::period_of(year, month);
  // The start is included and the end is not, so an order timed exactly at the period's end is
  // left out. The ID settles the order of orders with equal times.
  return db.rows_of<OrderLeaf>(
      QStringLiteral("SELECT ID, 订单名称 FROM 部门订单表 WHERE ") + filter_sql +
          QStringLiteral(" AND 订单时间 >= ? AND 订单时间 < ? ORDER BY 订单时间, ID"),
      {filter, p.from_text(), p.until_text()}, [](const platform::Row& row) { return OrderLeaf{row.integer(0), row.text(1)}; }, ok);
}

// The inner join ties a line to its order, while the left joins keep a line whose department,
// reagent or maker row is missing, with those texts empty. The text ends in a blank because the
// callers append their WHERE clause directly.
const QString kLineSelect = QStringLiteral(
    "SELECT l.ID, l.试剂ID, l.数量, d.内容, r.组别, r.试剂名称, r.规格, m.名称, r.单位, l.订单明细ID "
    "FROM 部门订单明细 l JOIN 部门订单表 o ON o.ID = l.部门订单ID "
    "LEFT JOIN 试剂基础设置 d ON d.试剂基础设置ID = o.部门ID "
    "LEFT JOIN 试剂信息表 r ON r.试剂ID = l.试剂ID "
    "LEFT JOIN 厂商 m ON m.厂商ID = r.厂商ID ");

// Maps a row of kLineSelect by column position. Adding or moving a column in that select means
// renumbering here.
OrderLineRow line_of(const platform::Row& row) {
  OrderLineRow l;
  l.line_id = row.integer(0);
  l.reagent_id = row.integer(1);
  l.quantity = row.number(2);
  l.department_name = row.text(3);
  l.group = row.text(4);
  l.name = row.text(5);
  l.specification = row.text(6);
  l.maker_name = row.text(7);
  l.unit = row.text(8);
  // NULL in the table stands for a line not yet ordered and arrives here as 0. Conditions in SQL
  // have to test IS NULL instead.
  l.ordered_line = row.integer(9);
  return l;
}

// Column order as pick_of reads it. The left join keeps reagents without a maker, and the callers
// add their own joins and conditions after the trailing blank.
const QString kPickSelect = QStringLiteral(
    "SELECT r.试剂ID, r.组别, r.试剂名称, r.规格, m.名称, r.单位 "
    "FROM 试剂信息表 r LEFT JOIN 厂商 m ON m.厂商ID = r.厂商ID ");

ReagentPick pick_of(const platform::Row& row) {
  return {row.integer(0), row.text(1), row.text(2), row.text(3), row.text(4), row.text(5)};
}

// Claims the department's order in the given state inside the open transaction: the no-op
// update locks the row, so a concurrent submit, return or delete waits or is seen.
OrderWrite claim(platform::Database& db, qint64 order_id, int department_id, const QString& state) {
  // The same state is bound twice, as the value written and as the value required, so the row's
  // content does not change.
  if (!db.exec(QStringLiteral("UPDATE 部门订单表 SET 订单状态 = ? WHERE ID = ? AND 部门ID = ? AND 订单状态 = ?"),
               {state, order_id, department_id, state}))
    return OrderWrite::Failed;
  // This counts on the database reporting a matched row as changed even when its value stays the
  // same. Zero rows means a wrong ID, another department or another state, and these are not told
  // apart.
  return db.changes() == 1 ? OrderWrite::Done : OrderWrite::Stale;
}

// One guarded update of the order row: Done, Stale when no row matched.
OrderWriteResult guarded(platform::Database& db, const QString& sql, const QVariantList& params) {
  // An error of the statement and a statement that matched nothing are kept apart: the first is
  // Failed, the second Stale. Inside a transaction the caller must still commit after Done.
  if (!db.exec(sql, params)) return {OrderWrite::Failed};
  return {db.changes() == 1 ? OrderWrite::Done : OrderWrite::Stale};
}

// Measures the name against the stored column's length before a transaction is opened, so that a
// long name is answered with TooLong and not with a database error.
bool name_fits(const QString& name) {
  return schema::texts_fit(kOrderTable, {QStringLiteral("订单名称")}, {name});
}

}  // namespace

// Month and day are not padded with zeros. Two proposals for the same department on one day are
// identical, so the second order needs another name to get past the check in
// create_department_order.
QString proposed_order_name(const QString& department_name, const QDate& day) {
  return department_name + QString::number(day.year()) + QStringLiteral("年") + QString::number(day.month()) +
         QStringLiteral("月") + QString::number(day.day()) + QStringLiteral("日采购申请");
}

// Also serves submitted_order_years, which passes department 0 to select by state instead.
std::vector<int> department_order_years(const platform::Database& db, int department_id, bool* ok) {
  return platform::years_holding(db, order_times(department_id), ok);
}

std::vector<int> department_order_months(const platform::Database& db, int department_id, int year, bool* ok) {
  return platform::months_holding(db, order_times(department_id), year, ok);
}

// Takes orders of the department in any state, so submitted and audited ones stay listed beside
// those being edited.
std::vector<OrderLeaf> department_orders(const platform::Database& db, int department_id, int year, int month,
                                         bool* ok) {
  return orders_of(db, QStringLiteral("部门ID = ?"), department_id, year, month, ok);
}

std::optional<OrderHeader> department_order(const platform::Database& db, qint64 order_id, bool* ok) {
  // User and department are left joined, so the header is still found when either row has been
  // deleted and only the name is empty.
  const platform::ResultSet rs = db.query(
      QStringLiteral("SELECT o.ID, o.部门ID, o.人员ID, o.订单时间, o.订单状态, o.订单名称, u.用户, d.内容 "
                     "FROM 部门订单表 o LEFT JOIN 用户名称及权限 u ON u.ID = o.人员ID "
                     "LEFT JOIN 试剂基础设置 d ON d.试剂基础设置ID = o.部门ID WHERE o.ID = ?"),
      {order_id});
  // Set before the early return, so that a caller getting nothing can tell a failed read (false)
  // from an order that does not exist (true).
  if (ok) *ok = rs.ok();
  if (!rs.ok() || rs.size() != 1) return std::nullopt;
  OrderHeader h;
  h.id = rs.integer(0, 0);
  h.department_id = int(rs.integer(0, 1));
  h.creator_id = rs.integer(0, 2);
  h.time = platform::date_time_from_sql(rs.text(0, 3));
  h.state = rs.text(0, 4);
  h.name = rs.text(0, 5);
  h.creator_name = rs.text(0, 6);
  h.department_name = rs.text(0, 7);
  return h;
}

std::vector<OrderLineRow> department_order_lines(const platform::Database& db, qint64 order_id, bool* ok) {
  return db.rows_of<OrderLineRow>(kLineSelect + QStringLiteral("WHERE l.部门订单ID = ? ORDER BY l.ID"), {order_id},
                                  line_of, ok);
}

// Checks the name's length, then, inside the transaction, that the department is still stored and
// that the name is free, and inserts last. The new order starts in the editing state, and its ID
// comes back as the key.
OrderWriteResult create_department_order(platform::Database& db, int department_id, qint64 user_id, const QString& name,
                                         const QDateTime& now, const QString& department_name) {
  if (!name_fits(name)) return {OrderWrite::TooLong};
  platform::Transaction tx(db, core::acting_user());
  if (!tx.active()) return {};
  const core::NamedRowsCheck check = core::check_named_rows(
      db, {{schema::Target::Department, department_id, department_name}}, QStringLiteral("添加采购订单"));
  // Two different outcomes: ok is false when the check itself could not be made, which is Failed,
  // while a refusal text means the department was found deleted and is passed on for display.
  if (!check.ok) return {};
  if (!check.refusal.isEmpty()) return {OrderWrite::Deleted, 0, check.refusal};
  const QVariant taken = db.scalar(QStringLiteral("SELECT COUNT(*) FROM 部门订单表 WHERE 订单名称 = ?"), {name});
  // An invalid value means the count could not be read. Treating it as 0 would let a taken name
  // through.
  if (!taken.isValid()) return {};
  if (taken.toLongLong() > 0) return {OrderWrite::Exists};
  const qint64 key = db.insert(
      QStringLiteral("INSERT INTO 部门订单表 (部门ID, 人员ID, 订单时间, 订单状态, 订单名称) VALUES (?, ?, ?, ?, ?)"),
      {department_id, user_id, platform::sql_date_time(now), kOrderEditing, name});
  // A negative key is a failed insert. Success is reported only after the commit has gone through.
  if (key < 0 || !tx.commit()) return {};
  return {OrderWrite::Done, key};
}

// Looks for the name before touching the order, so a taken name gives Exists even when the order
// has meanwhile been submitted. The update itself then enforces department and editing state.
OrderWriteResult rename_department_order(platform::Database& db, qint64 order_id, int department_id,
                                         const QString& name) {
  if (!name_fits(name)) return {OrderWrite::TooLong};
  platform::Transaction tx(db, core::acting_user());
  if (!tx.active()) return {};
  const QVariant taken = db.scalar(
      QStringLiteral("SELECT COUNT(*) FROM 部门订单表 WHERE 部门ID = ? AND 订单名称 = ?"), {department_id, name});
  if (!taken.isValid()) return {};
  if (taken.toLongLong() > 0) return {OrderWrite::Exists};
  const OrderWriteResult r = guarded(
      db, QStringLiteral("UPDATE 部门订单表 SET 订单名称 = ? WHERE ID = ? AND 部门ID = ? AND 订单状态 = ?"),
      {name, order_id, department_id, kOrderEditing});
  // Leaves without a commit when the order did not match, and hands Stale or Failed to the caller
  // unchanged.
  if (r.status != OrderWrite::Done) return r;
  return tx.commit() ? r : OrderWriteResult{};
}

OrderWriteResult delete_department_order(platform::Database& db, qint64 order_id, int department_id,
                                         qint64 user_id) {
  platform::Transaction tx(db, core::acting_user());
  if (!tx.active()) return {};
  // Claiming comes first, so the state cannot change between the owner check below and the delete.
  const OrderWrite claimed = claim(db, order_id, department_id, kOrderEditing);
  if (claimed != OrderWrite::Done) return {claimed};
  const QVariant creator = db.scalar(QStringLiteral("SELECT 人员ID FROM 部门订单表 WHERE ID = ?"), {order_id});
  if (!creator.isValid()) return {};
  // The creator is read from the stored row, not taken from the caller. User 7 gets NotOwner for
  // an order created by user 9, while user 1 passes for any creator.
  if (user_id != kAdministratorUserId && creator.toLongLong() != user_id) return {OrderWrite::NotOwner};
  // Its lines go with it.
  if (core::clear_for_deletion(db, schema::Target::DepartmentOrder, {order_id}) != core::Deletion::Free) return {};
  // No state condition is needed here, because the claim above still holds the row in this
  // transaction.
  const OrderWriteResult r = guarded(db, QStringLiteral("DELETE FROM 部门订单表 WHERE ID = ?"), {order_id});
  if (r.status != OrderWrite::Done) return r;
  return tx.commit() ? r : OrderWriteResult{};
}

// One statement tests and changes the state, so it needs no transaction of its own. Of two
// workstations submitting the same order, the second no longer finds it in editing and gets Stale.
OrderWriteResult submit_department_order(platform::Database& db, qint64 order_id, int department_id) {
  return guarded(db, QStringLiteral("UPDATE 部门订单表 SET 订单状态 = ? WHERE ID = ? AND 部门ID = ? AND 订单状态 = ?"),
                 {kOrderSubmitted, order_id, department_id, kOrderEditing});
}

// Turns typed text into a quantity or nothing. " 2.5 " gives 2.5, while "0", "-3", "abc" and blank
// text give nothing.
std::optional<double> department_quantity_of(const QString& text) {
  bool ok = false;
  const double v = text.trimmed().toDouble(&ok);
  if (!ok || !std::isfinite(v) || v <= 0) return std::nullopt;
  return v;
}

// Runs the batch with a single reagent, so both ways of adding share the same checks. When the
// batch wrote nothing there are no keys, and the key is 0.
OrderWriteResult add_department_order_line(platform::Database& db, qint64 order_id, int department_id,
                                           qint64 reagent_id, const QString& reagent_name) {
  const BatchResult r = add_department_order_lines(db, order_id, department_id, {reagent_id}, {reagent_name});
  return {r.status, r.keys.empty() ? 0 : r.keys.front(), r.refusal};
}

// Claims the order, checks that the named reagents still exist, then inserts the lines. The claim
// has to come first, since a line carries no state of its own and the order's state decides
// whether it may be added.
BatchResult add_department_order_lines(platform::Database& db, qint64 order_id, int department_id,
                                       const std::vector<qint64>& reagent_ids, const QStringList& reagent_names) {
  platform::Transaction tx(db, core::acting_user());
  if (!tx.active()) return {};
  const OrderWrite claimed = claim(db, order_id, department_id, kOrderEditing);
  if (claimed != OrderWrite::Done) return {claimed, {}};
  std::vector<core::NamedRow> named;
  // value() gives an empty text when the name list is shorter than the ID list, so leaving the
  // names out is allowed.
  for (std::size_t i = 0; i < reagent_ids.size(); ++i)
    named.push_back({schema::Target::Reagent, reagent_ids[i], reagent_names.value(qsizetype(i))});
  const core::NamedRowsCheck check = core::check_named_rows(db, named, QStringLiteral("加入采购订单"));
  if (!check.ok) return {};
  if (!check.refusal.isEmpty()) return {OrderWrite::Deleted, {}, check.refusal};
  BatchResult result{OrderWrite::Done, {}};
  for (const qint64 reagent_id : reagent_ids) {
    const qint64 key = db.insert(
        QStringLiteral("INSERT INTO 部门订单明细 (部门订单ID, 试剂ID, 数量) VALUES (?, ?, ?)"), {order_id, reagent_id, 1.0});
    // Leaving here drops the lines inserted so far along with the transaction, so the keys already
    // collected must not be returned.
    if (key < 0) return {};
    result.keys.push_back(key);
  }
  if (!tx.commit()) return {};
  return result;
}

OrderWriteResult set_department_order_line_quantity(platform::Database& db, qint64 order_id, int department_id,
                                                    qint64 line_id, double quantity) {
  // Written as a negated comparison so that NaN, which compares false with everything, is refused
  // as well.
  if (!(quantity > 0) || !std::isfinite(quantity)) return {OrderWrite::Refused};
  platform::Transaction tx(db, core::acting_user());
  if (!tx.active()) return {};
  const OrderWrite claimed = claim(db, order_id, department_id, kOrderEditing);
  if (claimed != OrderWrite::Done) return {claimed};
  // The line must belong to the claimed order. A line ID from another order, or one already
  // deleted, matches nothing and gives Stale.
  const OrderWriteResult r = guarded(db, QStringLiteral("UPDATE 部门订单明细 SET 数量 = ? WHERE ID = ? AND 部门订单ID = ?"),
                                     {quantity, line_id, order_id});
  if (r.status != OrderWrite::Done) return r;
  return tx.commit() ? r : OrderWriteResult{};
}

OrderWriteResult delete_department_order_line(platform::Database& db, qint64 order_id, int department_id,
                                              qint64 line_id) {
  platform::Transaction tx(db, core::acting_user());
  if (!tx.active()) return {};
  // The editing rule sits on the order row, so it is claimed before the line is deleted. A submit
  // from elsewhere then falls before or after this change, not in between.
  const OrderWrite claimed = claim(db, order_id, department_id, kOrderEditing);
  if (claimed != OrderWrite::Done) return {claimed};
  const OrderWriteResult r =
      guarded(db, QStringLiteral("DELETE FROM 部门订单明细 WHERE ID = ? AND 部门订单ID = ?"), {line_id, order_id});
  if (r.status != OrderWrite::Done) return r;
  return tx.commit() ? r : OrderWriteResult{};
}

// Chooses by the first character whether to search names or pinyin codes. The cleaned key is used
// for that choice, and the pattern is built from the typed text.
std::vector<ReagentPick> search_department_reagents(const platform::Database& db, const QString& typed, bool* ok) {
  // Blank text and unsupported first characters return without reading anything, so they count as
  // an empty success and not as a failed read.
  if (ok) *ok = true;
  const QString key = platform::half_width(platform::without_blanks(typed));
  if (key.isEmpty()) return {};
  const ushort c = key.at(0).unicode();
  QString sql = kPickSelect + QStringLiteral("WHERE r.停用 = ? ");
  // "试" lies above 0x80 and searches the name. "y" is 121 and searches the pinyin code in upper
  // case. "5" is 53, falls into neither range and finds nothing.
  if (c >= 0x80) {
    sql += QStringLiteral("AND r.试剂名称 LIKE ? ESCAPE '\\' ");
  } else if (c >= 65 && c <= 122) {
    sql += QStringLiteral("AND UPPER(r.拼音代码) LIKE ? ESCAPE '\\' ");
  } else {
    return {};
  }
  // The ESCAPE clause in the conditions above belongs to this pattern. Changing the escape
  // character in one place requires changing it in the other.
  const QString pattern = platform::like_contains_pattern(c >= 0x80 ? typed : typed.toUpper());
  return db.rows_of<ReagentPick>(
      sql + QStringLiteral("ORDER BY ") + schema::reagent_pinyin_order() + QStringLiteral(", r.试剂ID"),
      {schema::kReagentInUse, pattern}, pick_of, ok);
}

std::vector<ReagentPick> template_reagents(const platform::Database& db, qint64 template_id, bool* ok) {
  // A reagent linked twice to the template appears twice. The link's ID as last sort key keeps
  // such repeats in a fixed order.
  return db.rows_of<ReagentPick>(kPickSelect +
                                     QStringLiteral("JOIN 关联 k ON k.试剂ID = r.试剂ID WHERE k.模块ID = ? ORDER BY ") +
                                     schema::reagent_pinyin_order() + QStringLiteral(", r.试剂ID, k.ID"),
                                 {template_id}, pick_of, ok);
}

bool any_submitted_order(const platform::Database& db, bool* ok) {
  const QVariant count =
      db.scalar(QStringLiteral("SELECT COUNT(*) FROM 部门订单表 WHERE 订单状态 = ?"), {kOrderSubmitted});
  if (ok) *ok = count.isValid();
  // An unreadable count converts to 0, so a failed read also returns false, and a caller that must
  // tell the difference has to look at ok.
  return count.toLongLong() > 0;
}

std::vector<int> submitted_order_years(const platform::Database& db, bool* ok) {
  // Department 0 makes order_times filter by the submitted state.
  return department_order_years(db, 0, ok);
}

std::vector<int> submitted_order_months(const platform::Database& db, int year, bool* ok) {
  return department_order_months(db, 0, year, ok);
}

std::vector<OrderLeaf> submitted_orders(const platform::Database& db, int year, int month, bool* ok) {
  // The same month query as for a department, with the state as its filter, so orders of all
  // departments are listed together.
  return orders_of(db, QStringLiteral("订单状态 = ?"), kOrderSubmitted, year, month, ok);
}

std::vector<OrderLineRow> submitted_month_lines(const platform::Database& db, int year, int month, bool* ok) {
  // The bounds are bound as text, from the same period functions as in orders_of, so the lines
  // cover the same month as the listed orders.
  const platform::Period p = platform::period_of(year, month);
  // A month through the state-and-time index.
  return db.rows_of<OrderLineRow>(
      platform::Database::plan_once(
          kLineSelect + QStringLiteral("WHERE o.订单状态 = ? AND o.订单时间 >= ? AND o.订单时间 < ? "
                                       "ORDER BY COALESCE(r.拼音排序, ''), COALESCE(r.试剂名称, ''), l.试剂ID, l.ID")),
      {kOrderSubmitted, p.from_text(), p.until_text()}, line_of, ok);
}

// Has no department condition, since it works on submitted orders of any department. An audited
// order does not match and stays as it is.
OrderWriteResult return_department_order(platform::Database& db, qint64 order_id) {
  return guarded(db, QStringLiteral("UPDATE 部门订单表 SET 订单状态 = ? WHERE ID = ? AND 订单状态 = ?"),
                 {kOrderEditing, order_id, kOrderSubmitted});
}

OrderWriteResult delete_submitted_department_order(platform::Database& db, qint64 order_id) {
  platform::Transaction tx(db, core::acting_user());
  if (!tx.active()) return {};
  // The order row goes first: a return that came in between leaves it (and its lines) alone.
  const OrderWriteResult r = guarded(db, QStringLiteral("DELETE FROM 部门订单表 WHERE ID = ? AND 订单状态 = ?"),
                                     {order_id, kOrderSubmitted});
  if (r.status != OrderWrite::Done) return r;
  if (core::clear_for_deletion(db, schema::Target::DepartmentOrder, {order_id}) != core::Deletion::Free) return {};
  return tx.commit() ? r : OrderWriteResult{};
}

// Collects what a regrouped line is filled with: supplier and price of the last receipt, and the
// present stock. Without a receipt the supplier stays 0, which find_invalid_regrouped_line refuses
// until one is set.
RegroupFacts regroup_facts(const platform::Database& db, qint64 reagent_id) {
  RegroupFacts f;
  // Of two receipts registered on the same date, the one with the higher 变动ID counts as the
  // latest.
  const platform::ResultSet rs = db.query(
      QStringLiteral("SELECT v.供应商ID, s.名称, v.单价 FROM 试剂变动 v LEFT JOIN 供应商 s ON s.供应商ID = v.供应商ID "
                     "WHERE v.试剂ID = ? AND v.变动标志 = ? ORDER BY v.登记日期 DESC, v.变动ID DESC LIMIT 1"),
      {reagent_id, schema::kFlagReceiving});
  if (rs.ok() && rs.size() == 1) {
    f.supplier_id = rs.integer(0, 0);
    f.supplier_name = rs.text(0, 1);
    f.price = rs.number(0, 2);
  }
  // SUM over no rows is NULL, so COALESCE gives 0 for a reagent without stock rows.
  f.stock = db.scalar(QStringLiteral("SELECT COALESCE(SUM(数量), 0) FROM 库存表 WHERE 试剂ID = ?"), {reagent_id})
                .toDouble();
  return f;
}

// Returns the index of the first bad line, which lets a caller point at it. The save runs the same
// test again.
int find_invalid_regrouped_line(const std::vector<RegroupLine>& lines) {
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const purchasing::OrderLine& l = lines[i].line;
    // Prices are compared by size with 1e-7, so 0.00000005 counts as no price and 0.01 passes. NaN
    // fails the negated comparisons too.
    if (!(l.quantity > 0) || l.supplier_id <= 0 || l.reagent_id <= 0 || !(std::abs(l.price) > 1e-7) ||
        !std::isfinite(l.price) || !std::isfinite(l.stock))
      return int(i);
  }
  return -1;
}

namespace {

// Why a department line could not be claimed, read inside the save's transaction: ordered by
// another save (by name), or gone or changed since the window read it.
RegroupSaveResult unclaimed(platform::Database& db, qint64 line_id) {
  const platform::ResultSet rs =
      db.query(QStringLiteral("SELECT l.订单明细ID, o.订单名称, r.试剂名称, d.订单号 FROM 部门订单明细 l "
                              "JOIN 部门订单表 o ON o.ID = l.部门订单ID LEFT JOIN 试剂信息表 r ON r.试剂ID = l.试剂ID "
                              "LEFT JOIN 订单明细 d ON d.ID = l.订单明细ID WHERE l.ID = ?"),
               {line_id});
  // A failed read stays Failed. It must not be taken for a missing line, which is the Changed case
  // below.
  if (!rs.ok()) return {};
  // A line still without a store order line was not taken by anyone, so its reagent or quantity
  // must have differed from what the window read.
  if (rs.empty() || rs.value(0, 0).isNull()) return {RegroupSave::Changed};
  RegroupSaveResult r{RegroupSave::Taken};
  r.changed_order = rs.text(0, 1);
  r.taken_reagent = rs.text(0, 2);
  r.taken_by = rs.text(0, 3);
  return r;
}

}  // namespace

// Works in fixed steps inside one transaction: find the requests behind the lines, hold them,
// write the store order, mark the department lines, audit the finished requests, then log and
// commit. Any earlier return leaves nothing stored.
RegroupSaveResult save_department_regrouped_order(platform::Database& db, const std::vector<RegroupLine>& lines,
                                                  const QString& user_name, const QDateTime& time) {
  if (lines.empty() || find_invalid_regrouped_line(lines) >= 0) return {RegroupSave::Refused};
  std::vector<purchasing::OrderLine> order_lines;
  // The distinct department lines of this save. A regrouped line with source 0 came from no
  // request and is not entered.
  std::set<qint64> used;
  for (const RegroupLine& l : lines) {
    order_lines.push_back(l.line);
    // A department line goes into one order line.
    if (l.source_line_id > 0 && !used.insert(l.source_line_id).second) return {RegroupSave::Refused};
  }
  platform::Transaction tx(db, core::acting_user());
  if (!tx.active()) return {};

  // The submitted orders the lines came from. A line gone was deleted with its order, or after a
  // return: that request is no longer the one the window read.
  std::set<qint64> orders;
  for (const qint64 line_id : used) {
    bool ok = true;
    const std::vector<qint64> found = db.rows_of<qint64>(
        QStringLiteral("SELECT 部门订单ID FROM 部门订单明细 WHERE ID = ?"), {line_id},
        [](const platform::Row& row) { return row.integer(0); }, &ok);
    if (!ok) return {};
    if (found.empty()) return {RegroupSave::Changed};
    // Several lines usually share a request; the set keeps it once, so it is held and later
    // audited once.
    orders.insert(found.front());
  }
  // Each must still be submitted: the no-op update holds it, so another workstation's save,
  // return or delete of the same request waits for this one or has gone before and is seen.
  for (const qint64 order_id : orders) {
    const OrderWriteResult held =
        guarded(db, QStringLiteral("UPDATE 部门订单表 SET 订单状态 = ? WHERE ID = ? AND 订单状态 = ?"),
                {kOrderSubmitted, order_id, kOrderSubmitted});
    if (held.status == OrderWrite::Failed) return {};
    if (held.status != OrderWrite::Done) {
      // Reads why the request could not be held, so the user can be shown its name and present
      // state. A missing row means it was deleted.
      const platform::ResultSet now =
          db.query(QStringLiteral("SELECT 订单名称, 订单状态 FROM 部门订单表 WHERE ID = ?"), {order_id});
      if (!now.ok()) return {};
      return now.empty() ? RegroupSaveResult{RegroupSave::Changed}
                         : RegroupSaveResult{RegroupSave::Changed, {}, now.text(0, 0), now.text(0, 1)};
    }
  }

  // Nothing of a regrouped order has come yet: its shortage registration starts from nothing.
  const purchasing::SaveResult saved = purchasing::save_order(
      db, {kRegroupedFromDepartmentsCaption, purchasing::kRegroupedOrderKind, user_name, time, order_lines, false});
  if (saved.status == purchasing::SaveStatus::Refused) return {RegroupSave::Refused};
  if (saved.status == purchasing::SaveStatus::Deleted) {
    RegroupSaveResult deleted{RegroupSave::Deleted};
    deleted.refusal = saved.refusal;
    deleted.gone = saved.gone;
    return deleted;
  }
  // The new line IDs are matched to the input by index below, so a differing count would mark
  // department lines with the wrong order line.
  if (saved.status != purchasing::SaveStatus::Done || saved.line_ids.size() != lines.size()) return {};

  // Each department line is claimed for its order line while it is unordered and still the
  // reagent and quantity the window read.
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const RegroupLine& l = lines[i];
    // A line without a department source has nothing to mark.
    if (l.source_line_id <= 0) continue;
    // Holding the request is not enough. If a line was read with quantity 3, then returned,
    // changed to 5 and submitted again, the request is submitted as before, but "数量 = 3" matches
    // nothing and the save ends as Changed.
    if (!db.exec(QStringLiteral("UPDATE 部门订单明细 SET 订单明细ID = ? "
                                "WHERE ID = ? AND 订单明细ID IS NULL AND 试剂ID = ? AND 数量 = ?"),
                 {saved.line_ids[i], l.source_line_id, l.line.reagent_id, l.source_quantity}))
      return {};
    if (db.changes() != 1) return unclaimed(db, l.source_line_id);
  }
  // A request all of whose lines are ordered, by this save or earlier ones, is audited.
  for (const qint64 order_id : orders) {
    // A request with three lines of which two are now ordered has one open line and stays
    // submitted, so the rest can go into a later order.
    const QVariant open = db.scalar(
        QStringLiteral("SELECT COUNT(*) FROM 部门订单明细 WHERE 部门订单ID = ? AND 订单明细ID IS NULL"), {order_id});
    if (!open.isValid()) return {};
    if (open.toLongLong() > 0) continue;
    // The row has been held since the start of the save, so anything but Done is treated as a
    // failure of the whole save.
    if (guarded(db, QStringLiteral("UPDATE 部门订单表 SET 订单状态 = ? WHERE ID = ? AND 订单状态 = ?"),
                {kOrderAudited, order_id, kOrderSubmitted})
            .status != OrderWrite::Done)
      return {};
  }

  // Logged before the commit, so the log row and the order are stored together or not at all.
  if (!core::write_operation_log(db, QStringLiteral("采购订单"), QStringLiteral("生成重组订单号为:") + saved.order_number))
    return {};
  if (!tx.commit()) return {};
  return {RegroupSave::Done, saved.order_number};
}

}  // namespace department
