/*
 * Builds the SQL behind receiving and runs it: lists for combo boxes, reagent searches, the latest
 * receipt of a reagent, and the saving of a new one. Searches share one set of statement pieces,
 * read either as complete rows at once or as keys first with the texts fetched by block, so both
 * ways give the same reagents in the same order. Saving checks lengths and amounts before it opens
 * a transaction, then checks the rows the receipt refers to, and writes the movement, the stock
 * row and the log row in that order. Column lists and value lists are paired by position alone.
 */
#include "receiving/receipt_data.h"

#include "core/named_rows.h"
#include "core/operation_log.h"
#include "core/write_access.h"
#include "platform/database.h"
#include "platform/pinyin.h"
#include "schema/tables.h"
#include "schema/vocabulary.h"

namespace receiving {

namespace {

// The statement must select the key first and the text second. Rows gathered before a read broke
// off are dropped, so a caller that passes no ok still gets a whole list or an empty one, never a
// part that looks complete.
std::vector<ListItem> list_items(const platform::Database& db, const QString& sql, const QVariantList& params,
                                 bool* ok) {
  std::vector<ListItem> items;
  const bool read = db.for_each(sql, params, [&](const QVector<QVariant>& row) {
    items.push_back({row.value(0).toLongLong(), row.value(1).toString()});
  });
  if (ok) *ok = read;
  if (!read) items.clear();
  return items;
}

// The result is spliced into the SQL text, not bound, so it has to stay a fixed column name under
// the alias r, which the statements below give to 试剂信息表. A new SearchColumn value needs its own
// case here.
QString column_name(SearchColumn column) {
  switch (column) {
    case SearchColumn::Name: return QStringLiteral("r.试剂名称");
    case SearchColumn::PinyinCode: return QStringLiteral("r.拼音代码");
    case SearchColumn::Barcode: return QStringLiteral("r.条形码");
  }
  return {};
}

// Ends at WHERE so that it can be continued with the in-use condition or used to fetch rows by
// key. The LEFT JOIN keeps reagents that have no maker row. reagent_hits reads these columns by
// index, so a change of order here must be made there too.
const QString kReagentTexts = QStringLiteral(
    "SELECT r.试剂ID, r.拼音代码, r.试剂名称, r.条形码, r.规格, r.单位, r.组别, r.批准文号, m.名称, r.厂商ID "
    "FROM 试剂信息表 r LEFT JOIN 厂商 m ON m.厂商ID = r.厂商ID WHERE ");
// Built from the constant above it; constants in one source file are initialised from top to
// bottom, so these must stay in this order.
const QString kReagentColumns = kReagentTexts + QStringLiteral("r.停用 = ?");
// Takes the same alias and the same single parameter as kReagentColumns, which lets one set of
// conditions and parameters follow either of them.
const QString kReagentKeys = QStringLiteral("SELECT r.试剂ID FROM 试剂信息表 r WHERE r.停用 = ?");
// The key as last criterion gives reagents with equal pinyin a fixed order, so repeated searches
// list them alike.
const QString kReagentOrder =
    QStringLiteral(" ORDER BY ") + schema::reagent_pinyin_order() + QStringLiteral(", r.试剂ID");

// A one-letter search finds thousands: read in place, no QVariant per value.
std::vector<ReagentHit> reagent_hits(const platform::Database& db, const QString& sql, const QVariantList& params) {
  return db.rows_of<ReagentHit>(sql, params, [](const platform::Row& row) {
    ReagentHit h;
    h.reagent_id = row.integer(0);
    h.pinyin_code = row.text(1);
    h.name = row.text(2);
    h.barcode = row.text(3);
    h.specification = row.text(4);
    h.unit = row.text(5);
    h.group = row.text(6);
    h.approval_number = row.text(7);
    h.maker_name = row.text(8);
    h.maker_id = row.text(9);
    return h;
  });
}

}  // namespace

std::vector<ListItem> suppliers_in_use(const platform::Database& db, bool* ok) {
  // In pinyin order of the names: a supplier's stored code is whatever was typed for it.
  std::vector<ListItem> suppliers =
      list_items(db, QStringLiteral("SELECT 供应商ID, 名称 FROM 供应商 WHERE 停用 = ? ORDER BY 供应商ID"),
                 {schema::kPartnerInUse}, ok);
  platform::sort_by_pinyin(suppliers, [](const ListItem& s) { return s.text; });
  return suppliers;
}

std::vector<ListItem> storage_places(const platform::Database& db, bool* ok) {
  return list_items(
      db, QStringLiteral("SELECT 试剂基础设置ID, 内容 FROM 试剂基础设置 WHERE FID = ? ORDER BY 序号, 试剂基础设置ID"),
      {schema::category_fid(schema::kStoragePlaces)}, ok);
}

namespace {

struct Query {
  QString sql;
  QVariantList params;
};

// The select passed in must already hold the in-use placeholder, since its value is the first
// parameter. Each condition adds its placeholders and its values together, in the same order: an
// exact barcode search limited to a supplier binds in-use, the text, the receiving flag, the
// supplier, the first day and the day after the last.
Query reagent_search_query(const ReagentSearch& search, const QString& select = kReagentColumns) {
  QString sql = select;
  QVariantList params = {schema::kReagentInUse};
  if (search.column) {
    if (search.exact) {
      sql += QStringLiteral(" AND ") + column_name(*search.column) + QStringLiteral(" = ?");
      params << search.text;
    } else {
      sql += QStringLiteral(" AND ") + column_name(*search.column) + QStringLiteral(" LIKE ? ESCAPE '\\'");
      params << platform::like_contains_pattern(search.text);
    }
  }
  if (search.received_from) {
    const SupplierPeriod& p = *search.received_from;
    // A subquery rather than a join, so a reagent received several times in the period is still
    // listed once.
    sql += QStringLiteral(
        " AND r.试剂ID IN (SELECT 试剂ID FROM 试剂变动 WHERE 变动标志 = ? AND 供应商ID = ? "
        "AND 登记日期 >= ? AND 登记日期 < ?)");
    // The last day is included by comparing below the day after it: 3 to 5 March becomes from 3
    // March and before 6 March, so a date stored with a time on 5 March still counts.
    params << schema::kFlagReceiving << p.supplier_id << p.from << p.to.addDays(1);
  }
  return {sql + kReagentOrder, params};
}

}  // namespace

std::vector<ReagentHit> search_reagents(const platform::Database& db, const ReagentSearch& search) {
  const Query q = reagent_search_query(search);
  return reagent_hits(db, q.sql, q.params);
}

// Only the keys are read here, and ok reports on that read alone. keys_sql has to select the
// reagent key and carry the order, because row numbers are positions in ids_.
FoundReagents::FoundReagents(const platform::Database& db, const QString& keys_sql, const QVariantList& params,
                             bool* ok, int block_size)
    : texts_(platform::BlockTexts::by_keys(db, kReagentTexts, QStringLiteral("r.试剂ID")), block_size) {
  ids_ = db.keys(keys_sql, params, ok);
}

FoundReagents find_reagents(const platform::Database& db, const ReagentSearch& search, bool* ok, int block_size) {
  const Query q = reagent_search_query(search, kReagentKeys);
  return FoundReagents(db, q.sql, q.params, ok, block_size);
}

QStringList reagent_groups(const platform::Database& db, bool* ok) {
  QStringList groups;
  const bool read =
      db.for_each(QStringLiteral("SELECT DISTINCT 组别 FROM 试剂信息表 WHERE 停用 = ?"), {schema::kReagentInUse},
                  [&](const QVector<QVariant>& row) { groups << row.value(0).toString(); });
  if (ok) *ok = read;
  if (!read) groups.clear();
  platform::sort_names_by_pinyin(groups);
  return groups;
}

// The group's placeholder comes after the in-use one, so the parameters are given in that order.
const QString kGroupReagents = kReagentColumns + QStringLiteral(" AND r.组别 = ?") + kReagentOrder;

std::vector<ReagentHit> reagents_of_group(const platform::Database& db, const QString& group) {
  return reagent_hits(db, kGroupReagents, {schema::kReagentInUse, group});
}

FoundReagents find_reagents_of_group(const platform::Database& db, const QString& group, bool* ok) {
  return FoundReagents(db, kReagentKeys + QStringLiteral(" AND r.组别 = ?") + kReagentOrder,
                       {schema::kReagentInUse, group}, ok);
}

std::optional<LatestReceipt> latest_receipt(const platform::Database& db, qint64 reagent_id, bool* ok) {
  const platform::ResultSet rs = db.query(
      QStringLiteral("SELECT 单价, 存放地点 FROM 试剂变动 WHERE 试剂ID = ? AND 变动标志 = ? "
                     "ORDER BY 登记日期 DESC, 变动ID DESC LIMIT 1"),
      {reagent_id, schema::kFlagReceiving});
  if (ok) *ok = rs.ok();
  if (rs.empty()) return std::nullopt;
  return LatestReceipt{rs.number(0, 0), rs.text(0, 1)};
}

namespace {

// Paired by position with movement_values. Neighbours of the same kind, such as highest and lowest
// temperature, would be swapped without any error if only one of the two lists were changed.
const QStringList kMovementColumns = {
    QStringLiteral("变动标志"), QStringLiteral("单号"),   QStringLiteral("发票号"),   QStringLiteral("登记日期"),
    QStringLiteral("试剂ID"),   QStringLiteral("批号"),   QStringLiteral("有效期"),   QStringLiteral("数量"),
    QStringLiteral("单价"),     QStringLiteral("供应商ID"), QStringLiteral("操作者ID"), QStringLiteral("存放地点"),
    QStringLiteral("厂家ID"),   QStringLiteral("外包装"), QStringLiteral("内包装"),   QStringLiteral("验收"),
    QStringLiteral("最高温"),   QStringLiteral("最低温"), QStringLiteral("记录仪文件")};
// Paired by position with stock_values; the last column links the stock row to its receiving
// movement.
const QStringList kStockColumns = {QStringLiteral("试剂ID"),   QStringLiteral("批号"),     QStringLiteral("有效期"),
                                   QStringLiteral("数量"),     QStringLiteral("单价"),     QStringLiteral("存放地点"),
                                   QStringLiteral("供应商ID"), QStringLiteral("入库ID")};

const QString kInvoicePrefix = QStringLiteral("NO:");

QVariantList movement_values(const ReceiptLine& line) {
  // An empty maker id becomes an empty QVariant; converting it directly would give 0, a key that
  // looks real.
  const QVariant maker = line.maker_id.isEmpty() ? QVariant() : QVariant(line.maker_id.toLongLong());
  return {schema::kFlagReceiving, line.slip_number,   kInvoicePrefix + line.invoice_number,
          line.receiving_date,    line.reagent_id,    line.batch,
          line.expiry,            line.quantity,      line.price,
          line.supplier_id,       line.operator_id,   line.storage_place,
          maker,                  line.outer_package, line.inner_package,
          line.acceptance,        line.highest_temperature, line.lowest_temperature,
          line.recorder_file};
}

QVariantList stock_values(const ReceiptLine& line, qint64 movement_id) {
  return {line.reagent_id, line.batch,         line.expiry,      line.quantity,
          line.price,      line.storage_place, line.supplier_id, movement_id};
}

// Two columns A and B give "INSERT INTO T (A, B) VALUES (?, ?)". Table and column names go in as
// text, so they must come from constants like those above.
QString insert_sql(const QString& table, const QStringList& columns) {
  QStringList marks;
  for (int i = 0; i < columns.size(); ++i) marks << QStringLiteral("?");
  return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
      .arg(table, columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
}

}  // namespace

bool receipt_texts_fit(const ReceiptLine& line) {
  // Measured on the values as they will be stored, so the invoice number counts with its prefix.
  // The movement's key does not exist yet; 0 stands in for it, as only text lengths matter here.
  return schema::texts_fit(QStringLiteral("试剂变动"), kMovementColumns, movement_values(line)) &&
         schema::texts_fit(QStringLiteral("库存表"), kStockColumns, stock_values(line, 0));
}

int receipt_entry_length(const QString& column) {
  const schema::Column* c = schema::find_column(QStringLiteral("试剂变动"), column);
  if (!c) return 0;
  // With a column of 255 characters the invoice box may take 252, the prefix using 3. An unknown
  // column gives 0.
  return column == QStringLiteral("发票号") ? c->width - int(kInvoicePrefix.size()) : c->width;
}

platform::WriteResult save_receipt(platform::Database& db, const ReceiptLine& line, const QString& log_event) {
  using platform::WriteStatus;
  // Both checks need no database, so a line that cannot be stored is refused before a transaction
  // is opened.
  if (!receipt_texts_fit(line)) return {WriteStatus::TooLong};
  if (!schema::amount_fits(line.quantity, line.price)) return {WriteStatus::TooLarge};
  platform::Transaction tx(db, core::acting_user());
  if (!tx.active()) return {};
  // Another workstation may have deleted the reagent since it was picked: its stock could never
  // be issued. Deleting one takes the write lock too, so it cannot come in between.
  const QVariant catalogued =
      db.scalar(platform::Database::plan_once(QStringLiteral("SELECT COUNT(*) FROM 试剂信息表 WHERE 试剂ID = ?")),
                {line.reagent_id});
  // An invalid value means the count could not be read, which must not be reported as a missing
  // reagent.
  if (!catalogued.isValid()) return {WriteStatus::QueryFailed};
  if (catalogued.toLongLong() == 0) return {WriteStatus::NotFound};
  // Runs inside the transaction, like the reagent check, so that what it finds still holds when
  // the rows are written. The storage place is passed as both key and name because receipts store
  // its text, not an id.
  const core::NamedRowsCheck named =
      core::check_named_rows(db,
                             {{schema::Target::Supplier, line.supplier_id, line.supplier_name},
                              {schema::Target::Maker, line.maker_id.toLongLong(), line.maker_name},
                              {schema::Target::StoragePlace, line.storage_place, line.storage_place}},
                             QStringLiteral("入库"));
  if (!named.ok) return {WriteStatus::QueryFailed};
  if (!named.refusal.isEmpty()) return {WriteStatus::Deleted, 0, named.refusal};
  // The movement goes first because the stock row stores its new key. A negative key means the
  // insert failed, and returning before the commit leaves neither row behind.
  const qint64 movement_id = db.insert(insert_sql(QStringLiteral("试剂变动"), kMovementColumns), movement_values(line));
  if (movement_id < 0) return {};
  if (db.insert(insert_sql(QStringLiteral("库存表"), kStockColumns), stock_values(line, movement_id)) < 0) return {};
  // A log text longer than its column loses only the log row, as the old database did; any
  // other failure undoes the receipt.
  const platform::WriteResult logged = core::write_operation_log(db, QStringLiteral("试剂入库"), log_event);
  if (!logged && logged.status != WriteStatus::TooLong) return {};
  if (!tx.commit()) return {};
  return {WriteStatus::Done, movement_id};
}

}  // namespace receiving
