#include "receiving/receipt_data.h"

#include "core/operation_log.h"
#include "platform/database.h"

namespace receiving {

namespace {

const QString kReceivingFlag = QStringLiteral("1");

std::vector<ListItem> list_items(const platform::Database& db, const QString& sql, const QVariantList& params) {
  std::vector<ListItem> items;
  db.for_each(sql, params, [&](const QVector<QVariant>& row) {
    items.push_back({row.value(0).toLongLong(), row.value(1).toString()});
  });
  return items;
}


QString column_name(SearchColumn column) {
  switch (column) {
    case SearchColumn::Name: return QStringLiteral("r.试剂名称");
    case SearchColumn::PinyinCode: return QStringLiteral("r.拼音代码");
    case SearchColumn::Barcode: return QStringLiteral("r.条形码");
  }
  return {};
}

const QString kReagentColumns = QStringLiteral(
    "SELECT r.试剂ID, r.拼音代码, r.试剂名称, r.条形码, r.规格, r.单位, r.组别, r.批准文号, m.名称, r.厂商ID "
    "FROM 试剂信息表 r LEFT JOIN 厂商 m ON m.厂商ID = r.厂商ID WHERE r.停用 = '1'");
const QString kReagentOrder = QStringLiteral(" ORDER BY r.拼音代码, r.试剂ID");

std::vector<ReagentHit> reagent_hits(const platform::Database& db, const QString& sql, const QVariantList& params) {
  std::vector<ReagentHit> hits;
  db.for_each(sql, params, [&](const QVector<QVariant>& row) {
    ReagentHit h;
    h.reagent_id = row.value(0).toLongLong();
    h.pinyin_code = row.value(1).toString();
    h.name = row.value(2).toString();
    h.barcode = row.value(3).toString();
    h.specification = row.value(4).toString();
    h.unit = row.value(5).toString();
    h.group = row.value(6).toString();
    h.approval_number = row.value(7).toString();
    h.maker_name = row.value(8).toString();
    h.maker_id = row.value(9).toString();
    hits.push_back(std::move(h));
  });
  return hits;
}

}  // namespace

std::vector<ListItem> suppliers_in_use(const platform::Database& db) {
  return list_items(db, QStringLiteral("SELECT 供应商ID, 名称 FROM 供应商 WHERE 停用 = '使用中' ORDER BY 名称 DESC"),
                    {});
}

std::vector<ListItem> storage_places(const platform::Database& db) {
  return list_items(
      db, QStringLiteral("SELECT 试剂基础设置ID, 内容 FROM 试剂基础设置 WHERE FID = '5' ORDER BY 序号, 试剂基础设置ID"),
      {});
}

std::vector<ReagentHit> search_reagents(const platform::Database& db, const ReagentSearch& search) {
  QString sql = kReagentColumns;
  QVariantList params;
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
    sql += QStringLiteral(
        " AND r.试剂ID IN (SELECT 试剂ID FROM 试剂变动 WHERE 变动标志 = '1' AND 供应商ID = ? "
        "AND 登记日期 >= ? AND 登记日期 < ?)");
    params << p.supplier_id << p.from << p.to.addDays(1);
  }
  return reagent_hits(db, sql + kReagentOrder, params);
}

QStringList reagent_groups(const platform::Database& db) {
  QStringList groups;
  db.for_each(QStringLiteral("SELECT DISTINCT 组别 FROM 试剂信息表 WHERE 停用 = '1' ORDER BY 组别"), {},
              [&](const QVector<QVariant>& row) { groups << row.value(0).toString(); });
  return groups;
}

std::vector<ReagentHit> reagents_of_group(const platform::Database& db, const QString& group) {
  return reagent_hits(db, kReagentColumns + QStringLiteral(" AND r.组别 = ?") + kReagentOrder, {group});
}

std::optional<LatestReceipt> latest_receipt(const platform::Database& db, qint64 reagent_id) {
  const platform::ResultSet rs = db.query(
      QStringLiteral("SELECT 单价, 存放地点 FROM 试剂变动 WHERE 试剂ID = ? AND 变动标志 = '1' "
                     "ORDER BY 登记日期 DESC, 变动ID DESC LIMIT 1"),
      {reagent_id});
  if (rs.empty()) return std::nullopt;
  return LatestReceipt{rs.number(0, 0), rs.text(0, 1)};
}

bool receipt_texts_fit(const ReceiptLine& line) {
  for (const QString* text : {&line.outer_package, &line.inner_package, &line.acceptance, &line.highest_temperature,
                              &line.lowest_temperature})
    if (text->size() > 10) return false;
  return line.recorder_file.size() <= 200;
}

qint64 save_receipt(platform::Database& db, const ReceiptLine& line, const QString& log_event) {
  if (!receipt_texts_fit(line)) return -1;
  platform::Transaction tx(db);
  if (!tx.active()) return -1;
  const QVariant maker = line.maker_id.isEmpty() ? QVariant() : QVariant(line.maker_id.toLongLong());
  const qint64 movement_id = db.insert(
      QStringLiteral("INSERT INTO 试剂变动 (变动标志, 单号, 发票号, 登记日期, 试剂ID, 批号, 有效期, 数量, 单价, 供应商ID, "
                     "操作者ID, 存放地点, 厂家ID, 外包装, 内包装, 验收, 最高温, 最低温, 记录仪文件) "
                     "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
      {kReceivingFlag, line.slip_number, QStringLiteral("NO:") + line.invoice_number, line.receiving_date,
       line.reagent_id, line.batch, line.expiry, line.quantity, line.price, line.supplier_id, line.operator_id,
       line.storage_place, maker, line.outer_package, line.inner_package, line.acceptance, line.highest_temperature,
       line.lowest_temperature, line.recorder_file});
  if (movement_id < 0) return -1;
  const qint64 stock_id = db.insert(
      QStringLiteral("INSERT INTO 库存表 (试剂ID, 批号, 有效期, 数量, 单价, 存放地点, 供应商ID, 入库ID) "
                     "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
      {line.reagent_id, line.batch, line.expiry, line.quantity, line.price, line.storage_place, line.supplier_id,
       movement_id});
  if (stock_id < 0) return -1;
  if (!core::write_operation_log(db, QStringLiteral("试剂入库"), log_event)) return -1;
  return tx.commit() ? movement_id : -1;
}

}  // namespace receiving
