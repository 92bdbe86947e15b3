/*
 * Reads receipts for the slip tree and its listings, and edits or cancels a single receipt.
 * Receipts are the rows of 试剂变动 whose 变动标志 is the receiving flag, so the queries that list, load
 * or change one bind that flag. Dates are compared as stored texts in ranges that include the
 * start and exclude the end. Both writes open a transaction, ask check_receipt_free whether
 * anything refers to the receipt, change the movement and its stock, write the log row and commit
 * last. Readers report failure through an optional ok pointer, because an empty result is also a
 * valid answer.
 */
#include "receiving/receipt_slip_data.h"

#include "core/named_rows.h"
#include "core/operation_log.h"
#include "core/write_access.h"
#include "platform/pinyin.h"
#include "schema/tables.h"
#include "schema/vocabulary.h"

namespace receiving {

namespace {

void set_ok(bool* ok, bool value) {
  if (ok) *ok = value;
}

QString year_start(int year) { return platform::sql_date(QDate(year, 1, 1)); }

// The first day of the month and of the month after it, as stored texts.
std::pair<QString, QString> month_range(int year, int month) {
  // The month must be 1 to 12 here, as the date is built without a check; period_range tests it
  // first, receipt_groups leaves that to its caller.
  const QDate first(year, month, 1);
  // The end is the first day of the next month and is itself excluded, so month lengths never
  // matter: December 2024 gives 2024-12-01 and 2025-01-01, and a receipt late on the 31st still
  // falls inside.
  return {platform::sql_date(first), platform::sql_date(first.addMonths(1))};
}

// A month outside 1 to 12, such as the default 0 of ReceiptLineQuery, means the whole year: 2024
// with month 0 runs from the start of 2024 up to, but not including, the start of 2025.
std::pair<QString, QString> period_range(int year, int month) {
  if (month >= 1 && month <= 12) return month_range(year, month);
  return {year_start(year), year_start(year + 1)};
}

// Each step asks the index for the first receipt on or after the next year's (month's) first
// day, so the cost grows with the number of years, not of receipts.
const QString kYearsSql = QStringLiteral(
    "WITH RECURSIVE y(n) AS ("
    " SELECT year(MIN(登记日期)) FROM 试剂变动 WHERE 变动标志 = ? AND 登记日期 >= ?"
    " UNION ALL"
    " SELECT (SELECT year(MIN(登记日期)) FROM 试剂变动 WHERE 变动标志 = ?"
    "         AND 登记日期 >= CAST(y.n + 1 AS TEXT) || '-01-01')"
    " FROM y WHERE y.n IS NOT NULL AND y.n < 9999)"
    " SELECT n FROM y WHERE n IS NOT NULL ORDER BY n");

// Walks a year as kYearsSql walks all years, with the next bound built as text: after August the
// bound is "2024-09", with a zero put in front, and after September it is "2024-10" without one. A
// bound without a day sorts before every full date of that month, so the first day is found too.
// The walk ends at December, at a value outside 1 to 11, or when no later receipt exists.
const QString kMonthsSql = QStringLiteral(
    "WITH RECURSIVE mo(n) AS ("
    " SELECT month(MIN(登记日期)) FROM 试剂变动 WHERE 变动标志 = ? AND 登记日期 >= ? AND 登记日期 < ?"
    " UNION ALL"
    " SELECT (SELECT month(MIN(登记日期)) FROM 试剂变动 WHERE 变动标志 = ?"
    "         AND 登记日期 >= CAST(? AS TEXT) || CASE WHEN mo.n < 9 THEN '0' ELSE '' END || CAST(mo.n + 1 AS TEXT)"
    "         AND 登记日期 < ?)"
    " FROM mo WHERE mo.n IS NOT NULL AND mo.n BETWEEN 1 AND 11)"
    " SELECT n FROM mo WHERE n IS NOT NULL ORDER BY n");

// Runs a query whose first column is a whole number and collects it. The read result goes through
// a local flag, so callers may pass a null ok.
std::vector<int> numbers(const platform::Database& db, const QString& sql, const QVariantList& params, bool* ok) {
  bool read = false;
  std::vector<int> out = db.rows_of<int>(sql, params, [](const platform::Row& row) { return int(row.integer(0)); }, &read);
  set_ok(ok, read);
  return out;
}

// The order of these columns is a contract with line_row, which reads them by position; adding or
// moving one means renumbering there. The alias mk is not joined here: one of the two maker joins
// below has to follow before the statement is complete.
const QString kLineColumns = QStringLiteral(
    "SELECT m.变动ID, m.登记日期, r.试剂名称, r.规格, m.批号, m.有效期, mk.名称, m.数量, m.单价, r.单位, "
    "m.数量 * m.单价, m.存放地点, u.用户, r.组别, s.名称, r.注册证号, r.批准文号, m.单号, m.发票号, r.招标编码, "
    "m.外包装, m.内包装, m.验收, m.最低温, m.最高温, m.记录仪文件, m.厂家ID "
    "FROM 试剂变动 m LEFT JOIN 试剂信息表 r ON r.试剂ID = m.试剂ID ");
// Both maker joins use the alias mk, so the same column list serves either; they differ only in
// whether the key comes from the reagent or from the receipt itself.
const QString kMakerOfReagent = QStringLiteral("LEFT JOIN 厂商 mk ON mk.厂商ID = r.厂商ID ");
const QString kMakerOfReceipt = QStringLiteral("LEFT JOIN 厂商 mk ON mk.厂商ID = m.厂家ID ");
// Must come last, since it opens the WHERE clause that receipt_lines extends with AND conditions.
// Its placeholder is the first in the statement, so the receiving flag has to be the first
// parameter.
const QString kLineNames = QStringLiteral(
    "LEFT JOIN 供应商 s ON s.供应商ID = m.供应商ID LEFT JOIN 用户名称及权限 u ON u.ID = m.操作者ID "
    "WHERE m.变动标志 = ?");

// Turns one row of the kLineColumns query into a line, position by position; the amount in
// position 10 is computed by the statement, not stored. It is passed to rows_of as the row
// converter.
ReceiptLineRow line_row(const platform::Row& row) {
  ReceiptLineRow l;
  l.movement_id = row.integer(0);
  l.received = platform::date_time_from_sql(row.text(1));
  l.reagent_name = row.text(2);
  l.specification = row.text(3);
  l.batch = row.text(4);
  l.expiry = platform::date_time_from_sql(row.text(5));
  l.maker_name = row.text(6);
  l.quantity = row.number(7);
  l.price = row.number(8);
  l.unit = row.text(9);
  l.amount = row.number(10);
  l.place = row.text(11);
  l.operator_name = row.text(12);
  l.group = row.text(13);
  l.supplier_name = row.text(14);
  l.registration_number = row.text(15);
  l.approval_number = row.text(16);
  l.slip_number = row.text(17);
  l.invoice_number = row.text(18);
  l.tender_code = row.text(19);
  l.outer_package = row.text(20);
  l.inner_package = row.text(21);
  l.acceptance = row.text(22);
  l.lowest_temperature = row.text(23);
  l.highest_temperature = row.text(24);
  l.recorder_file = row.text(25);
  l.maker_id = row.is_null(26) ? QString() : row.text(26);
  return l;
}

// Log rows and a failed log write: a log text longer than its column loses only the log row,
// as a receipt's save does; any other failure undoes the change.
bool log_written(platform::Database& db, const QString& log_event) {
  const platform::WriteResult logged = core::write_operation_log(db, QStringLiteral("试剂入库"), log_event);
  return logged || logged.status == platform::WriteStatus::TooLong;
}

// Inside the caller's transaction: the receipt's quantity when the row is a receipt that nothing
// draws on, else the refusal.
// The receipt as stored: what an edit changes from.
struct StoredReceipt {
  double quantity = 0;
  qint64 supplier_id = 0;
  QString place;
};

// The tests run in a fixed order: read failure, no receiving row with that key, then references
// from other movements. A movement of another kind counts as NotFound because the flag is part of
// the condition. The stored values are filled in before the reference count, so a caller may use
// them only when the answer is Done.
platform::WriteStatus check_receipt_free(platform::Database& db, qint64 movement_id, StoredReceipt* stored) {
  using platform::WriteStatus;
  const platform::ResultSet rs =
      db.query(QStringLiteral("SELECT 数量, 供应商ID, 存放地点 FROM 试剂变动 WHERE 变动ID = ? AND 变动标志 = ?"),
               {movement_id, schema::kFlagReceiving});
  if (!rs.ok()) return WriteStatus::QueryFailed;
  if (rs.empty()) return WriteStatus::NotFound;
  if (stored) *stored = {rs.number(0, 0), rs.integer(0, 1), rs.text(0, 2)};
  const std::optional<int> referring = count_referring_movements(db, movement_id);
  // A count that could not be read must not pass for zero, which would let a receipt in use be
  // changed or deleted.
  if (!referring) return WriteStatus::QueryFailed;
  return *referring > 0 ? WriteStatus::InUse : WriteStatus::Done;
}

}  // namespace

// With receipts in 2021 and 2024 only, the query starts at 2021, looks from 2022-01-01 and lands
// on 2024, then looks from 2025-01-01, finds nothing and stops: two years for three probes. The
// flag is bound twice, once for the starting row and once for the repeated step.
std::vector<int> receipt_years(const platform::Database& db, bool* ok) {
  // Texts before year 1000 are no dates the program writes.
  return numbers(db, kYearsSql, {schema::kFlagReceiving, year_start(1000), schema::kFlagReceiving}, ok);
}

std::vector<int> receipt_months(const platform::Database& db, int year, bool* ok) {
  const QString from = year_start(year);
  const QString to = year_start(year + 1);
  // The year is padded to four digits because the bounds are compared as text: year 987 becomes
  // "0987-", which sorts correctly among the stored dates.
  const QString prefix = QString::number(year).rightJustified(4, QLatin1Char('0')) + QLatin1Char('-');
  std::vector<int> months =
      numbers(db, kMonthsSql, {schema::kFlagReceiving, from, to, schema::kFlagReceiving, prefix, to}, ok);
  // A damaged date text can read as no month of the year.
  std::erase_if(months, [](int m) { return m < 1 || m > 12; });
  return months;
}

// Each mode yields rows of a key and a text, so one converter serves all four. Only suppliers have
// a real key; the other modes put 0 there and are told apart by their text.
std::vector<ListItem> receipt_groups(const platform::Database& db, SlipTreeMode mode, int year, int month, bool* ok) {
  const auto [from, to] = month_range(year, month);
  const QVariantList params = {schema::kFlagReceiving, from, to};
  // Holds the only three placeholders, and each mode uses it exactly once, so the same parameter
  // list fits every statement.
  const QString within = QStringLiteral("FROM 试剂变动 WHERE 变动标志 = ? AND 登记日期 >= ? AND 登记日期 < ? ");
  QString sql;
  switch (mode) {
    case SlipTreeMode::BySlip:
      sql = QStringLiteral("SELECT 0, COALESCE(单号, '') AS g ") + within + QStringLiteral("GROUP BY COALESCE(单号, '') ORDER BY g");
      break;
    case SlipTreeMode::BySupplier:
      sql = QStringLiteral("SELECT s.供应商ID, s.名称 FROM 供应商 s WHERE s.供应商ID IN (SELECT 供应商ID ") + within +
            QStringLiteral(") ORDER BY s.供应商ID");
      break;
    case SlipTreeMode::ByInvoice:
      sql = QStringLiteral("SELECT 0, COALESCE(发票号, '') AS g ") + within + QStringLiteral("GROUP BY COALESCE(发票号, '') ORDER BY g");
      break;
    case SlipTreeMode::ByPlace:
      sql = QStringLiteral("SELECT 0, COALESCE(存放地点, '') AS g ") + within +
            QStringLiteral("GROUP BY COALESCE(存放地点, '') ORDER BY g");
      break;
  }
  bool read = false;
  // A month through the kind-and-date index.
  std::vector<ListItem> out = db.rows_of<ListItem>(
      platform::Database::plan_once(sql), params,
      [](const platform::Row& row) { return ListItem{row.integer(0), row.text(1)}; }, &read);
  // Slip and invoice numbers keep the order the statement gave them; only names and places are
  // sorted again, since text order in the database is not pinyin order.
  if (mode == SlipTreeMode::ByPlace || mode == SlipTreeMode::BySupplier)
    platform::sort_by_pinyin(out, [](const ListItem& item) { return item.text; });
  set_ok(ok, read);
  return out;
}

// Builds the statement piece by piece, and the parameters are appended in the same order as the
// placeholders; a new condition must add both together.
std::vector<ReceiptLineRow> receipt_lines(const platform::Database& db, const ReceiptLineQuery& q, bool* ok) {
  QString sql = kLineColumns + (q.maker_of_reagent ? kMakerOfReagent : kMakerOfReceipt) + kLineNames;
  QVariantList params = {schema::kFlagReceiving};
  if (q.slip_number) {
    sql += QStringLiteral(" AND m.单号 = ?");
    params << *q.slip_number;
  } else {
    const auto [from, to] = period_range(q.year, q.month);
    sql += QStringLiteral(" AND m.登记日期 >= ? AND m.登记日期 < ?");
    params << from << to;
    // At most one filter applies, tried in the order supplier, invoice, place: a query with both a
    // supplier and a place set is filtered by supplier alone.
    if (q.supplier_id) {
      sql += QStringLiteral(" AND m.供应商ID = ?");
      params << *q.supplier_id;
    } else if (q.invoice) {
      // Receipt_groups shows a missing invoice number as "", so the same COALESCE is needed here
      // for that group to find rows that hold no value. The place filter below does likewise.
      sql += QStringLiteral(" AND COALESCE(m.发票号, '') = ?");
      params << *q.invoice;
    } else if (q.place) {
      sql += QStringLiteral(" AND COALESCE(m.存放地点, '') = ?");
      params << *q.place;
    }
  }
  // A slip's lines in save order, which keeps the planner on the slip-number index; a period's
  // in date order along the kind-and-date index.
  sql += q.slip_number ? QStringLiteral(" ORDER BY m.变动ID") : QStringLiteral(" ORDER BY m.登记日期, m.变动ID");
  bool read = false;
  std::vector<ReceiptLineRow> out = db.rows_of<ReceiptLineRow>(sql, params, line_row, &read);
  set_ok(ok, read);
  return out;
}

std::optional<int> count_referring_movements(const platform::Database& db, qint64 movement_id) {
  const platform::ResultSet rs =
      db.query(QStringLiteral("SELECT COUNT(*) FROM 试剂变动 WHERE 入库ID = ?"), {movement_id});
  // None means the count is unknown, which is different from 0, meaning that nothing refers to the
  // receipt.
  if (!rs.ok() || rs.empty()) return std::nullopt;
  return int(rs.integer(0, 0));
}

// The fields are read by their position in the SELECT list. When nothing is returned while ok is
// true, the statement ran and found no receiving row with that key.
std::optional<InboundMovement> read_inbound_movement(const platform::Database& db, qint64 movement_id, bool* ok) {
  const platform::ResultSet rs = db.query(
      QStringLiteral("SELECT m.单号, m.发票号, m.登记日期, m.批号, m.有效期, m.数量, m.单价, m.存放地点, m.供应商ID, "
                     "m.外包装, m.内包装, m.验收, m.最低温, m.最高温, m.记录仪文件, r.试剂名称, r.单位 "
                     "FROM 试剂变动 m LEFT JOIN 试剂信息表 r ON r.试剂ID = m.试剂ID "
                     "WHERE m.变动ID = ? AND m.变动标志 = ?"),
      {movement_id, schema::kFlagReceiving});
  set_ok(ok, rs.ok());
  if (rs.empty()) return std::nullopt;
  InboundMovement m;
  m.slip_number = rs.text(0, 0);
  m.invoice_number = rs.text(0, 1);
  m.received = platform::date_time_from_sql(rs.value(0, 2));
  m.batch = rs.text(0, 3);
  m.expiry = platform::date_time_from_sql(rs.value(0, 4));
  m.quantity = rs.number(0, 5);
  m.price = rs.number(0, 6);
  m.place = rs.text(0, 7);
  m.supplier_id = rs.integer(0, 8);
  m.outer_package = rs.text(0, 9);
  m.inner_package = rs.text(0, 10);
  m.acceptance = rs.text(0, 11);
  m.lowest_temperature = rs.text(0, 12);
  m.highest_temperature = rs.text(0, 13);
  m.recorder_file = rs.text(0, 14);
  m.reagent_name = rs.text(0, 15);
  m.unit = rs.text(0, 16);
  return m;
}

std::vector<ListItem> all_suppliers(const platform::Database& db) {
  std::vector<ListItem> suppliers = db.rows_of<ListItem>(
      QStringLiteral("SELECT 供应商ID, 名称 FROM 供应商 ORDER BY 供应商ID"), {}, [](const platform::Row& row) {
        return ListItem{row.integer(0), row.text(1)};
      });
  platform::sort_by_pinyin(suppliers, [](const ListItem& s) { return s.text; });
  return suppliers;
}

// The category number is first translated into the FID under which its values are stored; values
// sharing the same 序号 fall back to key order, so the list is stable between reads.
std::vector<ListItem> lookup_items(const platform::Database& db, int category) {
  std::vector<ListItem> values = db.rows_of<ListItem>(
      QStringLiteral("SELECT 试剂基础设置ID, 内容 FROM 试剂基础设置 WHERE FID = ? ORDER BY 序号, 试剂基础设置ID"),
      {schema::category_fid(category)}, [](const platform::Row& row) {
        return ListItem{row.integer(0), row.text(1)};
      });
  return values;
}

// The size checks need no database and come before the transaction. Inside it, the receipt is
// checked, the chosen names are verified, then the movement, the stock row and the log are
// written. A return before the commit leaves the transaction uncommitted, which is what keeps the
// movement and its stock from drifting apart.
platform::WriteResult update_receipt(platform::Database& db, const InboundEdit& e, const QString& log_event) {
  using platform::WriteStatus;
  const QStringList movement_columns = {QStringLiteral("批号"),   QStringLiteral("存放地点"), QStringLiteral("发票号"),
                                        QStringLiteral("外包装"), QStringLiteral("内包装"),   QStringLiteral("验收"),
                                        QStringLiteral("最高温"), QStringLiteral("最低温"),   QStringLiteral("记录仪文件")};
  // These texts pair with movement_columns by position, highest temperature before lowest in both;
  // a column added to one list needs its text at the same place in the other.
  const QVariantList movement_texts = {e.batch,       e.place,         e.invoice_number,      e.outer_package,
                                       e.inner_package, e.acceptance, e.highest_temperature, e.lowest_temperature,
                                       e.recorder_file};
  // Batch and place are checked against both tables because the two updates below write them to
  // the movement and to its stock row.
  if (!schema::texts_fit(QStringLiteral("试剂变动"), movement_columns, movement_texts) ||
      !schema::texts_fit(QStringLiteral("库存表"), {QStringLiteral("批号"), QStringLiteral("存放地点")}, {e.batch, e.place}))
    return {WriteStatus::TooLong};
  if (!schema::amount_fits(e.quantity, e.price)) return {WriteStatus::TooLarge};

  platform::Transaction tx(db, core::acting_user());
  if (!tx.active()) return {};
  StoredReceipt stored;
  if (const WriteStatus free = check_receipt_free(db, e.movement_id, &stored); free != WriteStatus::Done) return {free};
  const double received = stored.quantity;
  // A supplier or place newly chosen may have been deleted since the window listed it.
  const core::NamedRowsCheck named =
      core::check_changed_rows(db,
                               {{{schema::Target::Supplier, e.supplier_id, e.supplier_name}, stored.supplier_id},
                                {{schema::Target::StoragePlace, e.place, e.place}, stored.place}},
                               QStringLiteral("修改入库记录"));
  if (!named.ok) return {WriteStatus::QueryFailed};
  if (!named.refusal.isEmpty()) return {WriteStatus::Deleted, 0, named.refusal};
  // The change count is read directly after the statement it belongs to; anything but exactly one
  // row changed abandons the edit.
  if (!db.exec(
          QStringLiteral("UPDATE 试剂变动 SET 批号 = ?, 有效期 = ?, 存放地点 = ?, 发票号 = ?, 供应商ID = ?, 数量 = ?, "
                         "单价 = ?, 外包装 = ?, 内包装 = ?, 验收 = ?, 最高温 = ?, 最低温 = ?, 记录仪文件 = ? "
                         "WHERE 变动ID = ? AND 变动标志 = ?"),
          {e.batch, e.expiry, e.place, e.invoice_number, e.supplier_id, e.quantity, e.price, e.outer_package,
           e.inner_package, e.acceptance, e.highest_temperature, e.lowest_temperature, e.recorder_file, e.movement_id,
           schema::kFlagReceiving}) ||
      db.changes() != 1)
    return {};
  // Nothing has drawn on the batch, so its stock moves by the change of the received quantity.
  const double change = e.quantity - received;
  // Receiving 10 and correcting it to 8 makes the change -2, so a stock of 10 becomes 8. The last
  // condition keeps stock from going negative while tolerating floating-point dust just under
  // zero. With a stock of 1 the same change would give -1, no row would match, and the whole edit
  // would be abandoned, including the movement update above.
  if (!db.exec(QStringLiteral("UPDATE 库存表 SET 批号 = ?, 有效期 = ?, 存放地点 = ?, 供应商ID = ?, 单价 = ?, "
                              "数量 = 数量 + ? WHERE 入库ID = ? AND 数量 + ? > -1e-7"),
               {e.batch, e.expiry, e.place, e.supplier_id, e.price, change, e.movement_id, change}) ||
      db.changes() != 1)
    return {};
  if (!log_written(db, log_event)) return {};
  if (!tx.commit()) return {};
  return {WriteStatus::Done, e.movement_id};
}

platform::WriteResult cancel_receipt(platform::Database& db, qint64 movement_id, const QString& log_event) {
  using platform::WriteStatus;
  platform::Transaction tx(db, core::acting_user());
  if (!tx.active()) return {};
  // The stored values are not wanted here, so null is passed; the reference check is the same one
  // an edit makes.
  if (const WriteStatus free = check_receipt_free(db, movement_id, nullptr); free != WriteStatus::Done) return {free};
  // Its batch goes with it.
  switch (core::clear_for_deletion(db, schema::Target::Movement, {movement_id})) {
    case core::Deletion::Failed: return {};
    case core::Deletion::InUse: return {WriteStatus::InUse};
    case core::Deletion::Free: break;
  }
  // The flag is repeated in the condition so that only a receiving row can be deleted, and exactly
  // one row must go or the cancellation is abandoned.
  if (!db.exec(QStringLiteral("DELETE FROM 试剂变动 WHERE 变动ID = ? AND 变动标志 = ?"),
               {movement_id, schema::kFlagReceiving}) ||
      db.changes() != 1)
    return {};
  if (!log_written(db, log_event)) return {};
  if (!tx.commit()) return {};
  return {WriteStatus::Done, movement_id};
}

}  // namespace receiving
