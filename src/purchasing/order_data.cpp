/*
 * Writes a proposed purchase order to 订单明细 as one row per line, all under one order number.
 * save_order turns away unfit lines, checks inside one transaction that the reagents and suppliers
 * are still stored, finds a free number by moving the time on, then inserts the rows and commits.
 * The column list and the values built for each row are matched by position, so the two must
 * change together.
 */
#include "purchasing/order_data.h"

#include <algorithm>

#include "core/write_access.h"
#include "platform/texts.h"
#include "schema/tables.h"
#include "schema/vocabulary.h"

namespace purchasing {

namespace {

const QStringList kLineColumns = {
    QStringLiteral("下单时间"), QStringLiteral("供应商ID"), QStringLiteral("下单人员"), QStringLiteral("试剂ID"),
    QStringLiteral("库存量"),   QStringLiteral("拟采购量"), QStringLiteral("单价"),     QStringLiteral("转入库"),
    QStringLiteral("序号"),     QStringLiteral("订单号"),   QStringLiteral("审核"),     QStringLiteral("到货数量"),
    QStringLiteral("订单类型")};

const QString kNotAudited = QStringLiteral("0");

QString insert_sql() {
  QStringList marks;
  for (int i = 0; i < kLineColumns.size(); ++i) marks << QStringLiteral("?");
  return QStringLiteral("INSERT INTO 订单明细 (%1) VALUES (%2)")
      .arg(kLineColumns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
}

}  // namespace

QString order_number(const QString& caption, const QDateTime& time) {
  const QString stamp = platform::format_date_time(time, 1);
  // Supplier and template names may be longer than the number leaves room for: the name is cut,
  // the time that tells orders apart stays whole.
  const int width = schema::find_column(QStringLiteral("订单明细"), QStringLiteral("订单号"))->width;
  // The 2 is for the brackets. With a column width of 50 and a stamp of 19 characters, 29 remain
  // for the name. A width too small for both gives 0, not a negative length, which left() would
  // take as the whole caption.
  int room = std::max(width - int(stamp.size()) - 2, 0);
  // A cut after a high surrogate would leave half a character, so it moves one unit back.
  if (room < caption.size() && room > 0 && caption.at(room - 1).isHighSurrogate()) --room;
  return QStringLiteral("[") + caption.left(room) + QStringLiteral("]") + stamp;
}

std::vector<core::NamedRow> named_rows_of(const std::vector<OrderLine>& lines) {
  std::vector<core::NamedRow> rows;
  for (const OrderLine& line : lines) {
    rows.push_back({schema::Target::Reagent, line.reagent_id, line.reagent_name});
    rows.push_back({schema::Target::Supplier, line.supplier_id, line.supplier_name});
  }
  return rows;
}

SaveResult save_order(platform::Database& db, const NewOrder& order) {
  SaveResult result;
  // Checked before the transaction opens: one unfit line refuses the whole order.
  for (const OrderLine& line : order.lines)
    if (line.reagent_id <= 0 || !schema::amount_fits(line.quantity, line.price)) return {SaveStatus::Refused, {}, {}};
  platform::Transaction tx(db, core::acting_user());
  if (!tx.active()) return result;
  const core::NamedRowsCheck named = core::check_named_rows(db, named_rows_of(order.lines), QStringLiteral("保存订单"));
  if (!named.ok) return result;
  if (!named.refusal.isEmpty()) return {SaveStatus::Deleted, {}, {}, {}, named.refusal, named.gone};

  // Two saves within one second would share a number: the later one takes the next free second.
  QDateTime time = order.time;
  QString number = order_number(order.caption, time);
  for (;;) {
    const QVariant taken = db.scalar(QStringLiteral("SELECT COUNT(*) FROM 订单明细 WHERE 订单号 = ?"), {number});
    // An invalid value is a failed read; taken as 0 it would pass the number off as free.
    if (!taken.isValid()) return result;
    if (taken.toLongLong() == 0) break;
    time = time.addSecs(1);
    number = order_number(order.caption, time);
  }
  const QVariant largest = db.scalar(QStringLiteral("SELECT COALESCE(MAX(序号), 0) FROM 订单明细"));
  if (!largest.isValid()) return result;
  // Lines are numbered on from the highest 序号 of the whole table: with 7 stored, three lines get
  // 8, 9 and 10.
  const qint64 base = largest.toLongLong();

  const QString sql = insert_sql();
  // Taken after the loop, so the stored time is the one the number carries.
  const QString stored_time = platform::sql_date_time(time);
  const QString kind = QString::number(order.kind);
  qint64 position = 0;
  for (const OrderLine& line : order.lines) {
    const QVariant arrived = order.arrival_as_ordered ? QVariant(line.quantity) : QVariant();
    const QVariantList values = {
        stored_time, line.supplier_id,          order.user_name,   line.reagent_id, line.stock,  line.quantity,
        line.price,  schema::kOrderNotReceived, base + ++position, number,          kNotAudited, arrived,
        kind};
    if (!schema::texts_fit(QStringLiteral("订单明细"), kLineColumns, values)) return {SaveStatus::Refused, {}, {}};
    const qint64 key = db.insert(sql, values);
    if (key < 0) return result;
    result.line_ids.push_back(key);
  }
  if (!tx.commit()) return {};
  return {SaveStatus::Done, number, time, std::move(result.line_ids)};
}

}  // namespace purchasing
