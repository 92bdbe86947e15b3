/*
 * Takes order lines from browsing through editing to receipt, with the line's 转入库 mark telling
 * open lines from received ones. The readers narrow from years to months, then to order numbers
 * and an order's lines, reporting through an optional flag whether the read succeeded, so an empty
 * result can be told from a failed one. The writers repeat the open state or the expected old
 * value in their conditions, because another workstation may have changed the line since it was
 * read. Receiving joins both sides: it marks the line and books the stock receipt in one
 * transaction.
 */
#include "receiving/order_receiving_data.h"

#include <cmath>

#include "core/named_rows.h"
#include "core/write_access.h"
#include "platform/database.h"
#include "platform/entered_price.h"
#include "platform/time_walk.h"
#include "receiving/receipt_data.h"
#include "schema/tables.h"
#include "schema/vocabulary.h"

namespace receiving {

namespace {

QString month_start(int year, int month) { return platform::sql_date(QDate(year, month, 1)); }
// The first day of the following month, an exclusive bound to be compared with <. For December
// 2024 it is 1 January 2025, so times late on 31 December still count.
QString month_end(int year, int month) { return platform::sql_date(QDate(year, month, 1).addMonths(1)); }

// The order times of the state's lines, walked through the state-and-time index.
platform::TimeColumn order_times(OrderState state) {
  return {QStringLiteral("订单明细"), QStringLiteral("下单时间"), QStringLiteral("转入库 = ?"), {order_state_code(state)}};
}

void set_ok(bool* ok, bool value) {
  if (ok) *ok = value;
}

// A whole or decimal number as typed; none for anything else (Access refused such texts).
bool strict_number(const QString& text, double* value) {
  bool ok = false;
  const double v = text.trimmed().toDouble(&ok);
  if (!ok || !std::isfinite(v)) return false;
  *value = v;
  return true;
}

// Whole numbers only: " 12 " gives 12, while "12.0" and an empty text are refused.
bool strict_key(const QString& text, qint64* value) {
  bool ok = false;
  const qint64 v = text.trimmed().toLongLong(&ok);
  if (!ok) return false;
  *value = v;
  return true;
}

}  // namespace

QString order_state_code(OrderState state) {
  return state == OrderState::Open ? schema::kOrderNotReceived : schema::kOrderReceived;
}

std::vector<int> order_years_of_state(const platform::Database& db, OrderState state, bool* ok) {
  return platform::years_holding(db, order_times(state), ok);
}

std::vector<int> order_months_of_state(const platform::Database& db, OrderState state, int year, bool* ok) {
  return platform::months_holding(db, order_times(state), year, ok);
}

QStringList order_numbers_of_state(const platform::Database& db, OrderState state, int year, int month, bool* ok) {
  QStringList numbers;
  // An impossible year or month counts as a successful read with no orders. The last accepted year
  // is 9998, so the exclusive end for its December is still a four-digit date, 9999-01-01.
  if (year <= 0 || year >= 9999 || month < 1 || month > 12) {
    set_ok(ok, true);
    return numbers;
  }
  // An order has a row for each of its lines, so DISTINCT lists its number once. Lines without a
  // number are left out here, though their years and months can still be offered.
  const bool read = db.for_each_row(
      QStringLiteral("SELECT DISTINCT 订单号 FROM 订单明细 WHERE 转入库 = ? AND 下单时间 >= ? AND 下单时间 < ? "
                     "AND 订单号 IS NOT NULL ORDER BY 订单号"),
      {order_state_code(state), month_start(year, month), month_end(year, month)},
      [&](const platform::Row& row) { numbers << row.text(0); });
  set_ok(ok, read);
  return numbers;
}

namespace {

// The reagent's latest receipt, one value of it: by the kind-reagent-date index.
QString latest_receipt_value(const char* column) {
  // The column name is put into the SQL as text, so it must be a fixed name from the code, not
  // input. Receipts on the same date are decided by the higher 变动ID, so separate calls for place,
  // batch and expiry pick the same receipt. A null in that receipt stays null and does not fall
  // back to an older one.
  return QStringLiteral(
             "(SELECT l.%1 FROM 试剂变动 l WHERE l.变动标志 = ? AND l.试剂ID = d.试剂ID "
             "ORDER BY l.登记日期 DESC, l.变动ID DESC LIMIT 1)")
      .arg(QString::fromUtf8(column));
}

}  // namespace

std::vector<OrderLineRow> order_lines_of_state(const platform::Database& db, const QString& order_number,
                                               OrderState state, bool* ok) {
  // The left joins keep a line visible when its reagent, maker or supplier row is missing. The
  // quantity is what arrived if entered, otherwise what was planned: planned 10 with no arrival
  // shows 10, with an arrival of 8 shows 8.
  const QString sql = platform::Database::plan_once(
      QStringLiteral(
          "SELECT d.ID, d.序号, d.试剂ID, r.试剂名称, r.规格, r.单位, r.厂商ID, m.名称, p.供应商ID, p.名称, "
          "COALESCE(d.到货数量, d.拟采购量), d.单价, d.发票号, d.批号, d.有效期, ") +
      latest_receipt_value("存放地点") + QStringLiteral(", ") + latest_receipt_value("批号") + QStringLiteral(", ") +
      latest_receipt_value("有效期") +
      QStringLiteral(
          " FROM 订单明细 d "
          "LEFT JOIN 试剂信息表 r ON r.试剂ID = d.试剂ID "
          "LEFT JOIN 厂商 m ON m.厂商ID = r.厂商ID "
          "LEFT JOIN 供应商 p ON p.供应商ID = d.供应商ID "
          "WHERE d.订单号 = ? AND d.转入库 = ? ORDER BY d.序号, d.ID"));
  // Values bind in the order of the question marks: the three subqueries in the select list come
  // first, then the order number and state.
  const QVariantList params{schema::kFlagReceiving, schema::kFlagReceiving, schema::kFlagReceiving, order_number,
                            order_state_code(state)};
  bool read = false;
  std::vector<OrderLineRow> rows = db.rows_of<OrderLineRow>(
      sql, params,
      [](const platform::Row& row) {
        OrderLineRow l;
        l.line_id = row.integer(0);
        l.sequence = row.integer(1);
        l.reagent_id = row.integer(2);
        l.reagent_name = row.text(3);
        l.specification = row.text(4);
        l.unit = row.text(5);
        // A missing key stays an empty text, which receive_order_line refuses if it is handed back
        // unchanged.
        l.maker_id = row.is_null(6) ? QString() : row.text(6);
        l.maker_name = row.text(7);
        l.supplier_id = row.is_null(8) ? QString() : row.text(8);
        l.supplier_name = row.text(9);
        l.quantity = row.number(10);
        l.price = row.number(11);
        l.invoice = row.text(12);
        l.batch = row.text(13);
        l.expiry = platform::date_from_sql(row.value(14));
        l.last_place = row.text(15);
        l.last_batch = row.text(16);
        l.last_expiry = platform::date_time_from_sql(row.value(17));
        return l;
      },
      &read);
  set_ok(ok, read);
  return rows;
}

// False also when the line was received or deleted meanwhile, since no row then matches.
bool set_order_line_arrival(platform::Database& db, qint64 line_id, double quantity) {
  return db.exec(QStringLiteral("UPDATE 订单明细 SET 到货数量 = ? WHERE ID = ? AND 转入库 = ?"),
                 {quantity, line_id, schema::kOrderNotReceived}) &&
         db.changes() == 1;
}

bool set_order_line_price(platform::Database& db, qint64 line_id, double price) {
  return db.exec(QStringLiteral("UPDATE 订单明细 SET 单价 = ? WHERE ID = ? AND 转入库 = ?"),
                 {price, line_id, schema::kOrderNotReceived}) &&
         db.changes() == 1;
}

bool set_order_line_sequences(platform::Database& db, qint64 first_id, qint64 first_sequence, qint64 second_id,
                              qint64 second_sequence) {
  platform::Transaction tx(db, core::acting_user());
  if (!tx.active()) return false;
  const QString sql = QStringLiteral("UPDATE 订单明细 SET 序号 = ? WHERE ID = ? AND COALESCE(序号, 0) = ?");
  if (!db.exec(sql, {first_sequence, first_id, second_sequence}) || db.changes() != 1) return false;
  if (!db.exec(sql, {second_sequence, second_id, first_sequence}) || db.changes() != 1) return false;
  return tx.commit();
}

bool save_order_line_entries(platform::Database& db, const std::vector<OrderLineEntries>& lines) {
  const QStringList columns{QStringLiteral("发票号"), QStringLiteral("批号"), QStringLiteral("有效期")};
  platform::Transaction tx(db, core::acting_user());
  if (!tx.active()) return false;
  for (const OrderLineEntries& l : lines) {
    const QVariantList values{l.invoice, l.batch,
                              l.expiry.isValid() ? QVariant(platform::sql_date(l.expiry)) : QVariant()};
    // A line whose texts do not fit is passed over while the others are saved, so true does not
    // mean that every line was written.
    if (!schema::texts_fit(QStringLiteral("订单明细"), columns, values)) continue;
    // The row count is not checked: a line received meanwhile matches nothing, keeps its values
    // and does not stop the rest.
    if (!db.exec(QStringLiteral("UPDATE 订单明细 SET 发票号 = ?, 批号 = ?, 有效期 = ? WHERE ID = ? AND 转入库 = ?"),
                 {values[0], values[1], values[2], l.line_id, schema::kOrderNotReceived}))
      return false;
  }
  return tx.commit();
}

int delete_open_order_lines(platform::Database& db, const std::vector<qint64>& line_ids) {
  platform::Transaction tx(db, core::acting_user());
  if (!tx.active()) return -1;
  // Only the open ones go; the request lines they claimed may be ordered again.
  QVariantList params{schema::kOrderNotReceived};
  bool read = false;
  const std::vector<qint64> open = db.keys(QStringLiteral("SELECT ID FROM 订单明细 WHERE 转入库 = ? AND ") +
                                               db.one_of_keys(QStringLiteral("ID"), line_ids, params),
                                           params, &read);
  // Checked for all the lines before the first delete, so one that is not free stops the whole
  // call.
  if (!read || core::clear_for_deletion(db, schema::Target::OrderLine, open) != core::Deletion::Free) return -1;
  int deleted = 0;
  for (const qint64 id : open) {
    if (!db.exec(QStringLiteral("DELETE FROM 订单明细 WHERE ID = ?"), {id})) return -1;
    deleted += db.changes();
  }
  // The count can be smaller than the number of keys passed in, because lines no longer open are
  // left out; it is 0 when none was open.
  return tx.commit() ? deleted : -1;
}

OrderReceiptStatus receive_order_line(platform::Database& db, const OrderReceipt& r, QString* refusal) {
  ReceiptLine line;
  qint64 maker = 0;
  // Everything typed is checked before the transaction starts, so Refused means nothing was
  // written.
  if (!strict_key(r.supplier_id, &line.supplier_id) || !strict_key(r.maker_id, &maker) ||
      !strict_number(r.quantity_text, &line.quantity) || !strict_number(r.price_text, &line.price) ||
      !schema::amount_fits(line.quantity, line.price) || !r.expiry.isValid() || !r.receiving_date.isValid())
    return OrderReceiptStatus::Refused;
  // The parsed price remains when entered_price_shown yields no value.
  line.price = platform::entered_price_shown(r.price_text, r.listed_price).value_or(line.price);
  // Written back from the parsed number, so " 012 " is stored as "12".
  line.maker_id = QString::number(maker);
  line.slip_number = r.slip_number;
  line.invoice_number = r.invoice;
  line.receiving_date = r.receiving_date;
  line.reagent_id = r.reagent_id;
  line.batch = r.batch;
  line.expiry = r.expiry;
  line.operator_id = r.operator_id;
  line.storage_place = r.storage_place;
  line.supplier_name = r.supplier_name;
  line.maker_name = r.maker_name;
  line.outer_package = r.outer_package;
  line.inner_package = r.inner_package;
  line.acceptance = r.acceptance;
  line.highest_temperature = r.highest_temperature;
  line.lowest_temperature = r.lowest_temperature;
  line.recorder_file = r.recorder_file;
  const QVariantList entries{r.invoice, r.batch, platform::sql_date(r.expiry)};
  // Invoice, batch and expiry go into both the receipt and the order line, so they must fit both
  // tables.
  if (!receipt_texts_fit(line) ||
      !schema::texts_fit(QStringLiteral("订单明细"), {QStringLiteral("发票号"), QStringLiteral("批号"), QStringLiteral("有效期")},
                         entries))
    return OrderReceiptStatus::Refused;

  platform::Transaction tx(db, core::acting_user());
  if (!tx.active()) return OrderReceiptStatus::Failed;
  // The mark first: a line that another workstation received meanwhile stops here. What was
  // ordered stays; what arrived is what is received.
  if (!db.exec(QStringLiteral("UPDATE 订单明细 SET 转入库 = ?, 发票号 = ?, 批号 = ?, 有效期 = ?, 到货数量 = ? "
                              "WHERE ID = ? AND 转入库 = ?"),
               {schema::kOrderReceived, r.invoice, r.batch, platform::sql_date(r.expiry), line.quantity, r.line_id,
                schema::kOrderNotReceived}))
    return OrderReceiptStatus::Failed;
  if (db.changes() != 1) {
    // Received meanwhile (here too, by a commit whose answer was lost), or deleted with its order.
    const platform::ResultSet state = db.query(QStringLiteral("SELECT 转入库 FROM 订单明细 WHERE ID = ?"), {r.line_id});
    if (!state.ok()) return OrderReceiptStatus::Failed;
    // Only a line still present and marked received counts as AlreadyReceived; any other outcome
    // is LineGone.
    return !state.empty() && state.text(0, 0) == schema::kOrderReceived ? OrderReceiptStatus::AlreadyReceived
                                                                        : OrderReceiptStatus::LineGone;
  }
  // The line is already marked inside this transaction. Each failure below returns before the
  // commit, so the mark is not kept without its receipt.
  const platform::WriteResult saved = save_receipt(db, line, r.log_event);
  if (saved.status == platform::WriteStatus::NotFound) return OrderReceiptStatus::ReagentDeleted;
  if (saved.status == platform::WriteStatus::Deleted) {
    if (refusal) *refusal = saved.refusal;
    return OrderReceiptStatus::RowDeleted;
  }
  if (!saved) return OrderReceiptStatus::Failed;
  // Failed can also mean that the commit succeeded but its answer was lost. Trying again then
  // finds the line marked and returns AlreadyReceived instead of booking a second receipt.
  return tx.commit() ? OrderReceiptStatus::Received : OrderReceiptStatus::Failed;
}

}  // namespace receiving
