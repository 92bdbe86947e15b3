/*
 * Turns one group of the barcode tree into a list of received batches with a single query. The
 * group's mode decides the grouping column and the filter; column names are joined in as fixed
 * text, while values are bound in the order of their placeholders. Result columns are then read by
 * position.
 */
#include "labels_climate/label_data.h"

#include <QDate>

#include "platform/database.h"
#include "schema/vocabulary.h"

namespace labels_climate {

namespace {

using receiving::SlipTreeMode;

// The result goes straight into the SQL text, so it must stay one of these fixed column names. It
// serves both as the ninth result column and, for invoices and places, as the filter.
QString group_column(SlipTreeMode mode) {
  switch (mode) {
    case SlipTreeMode::BySlip: return QStringLiteral("m.单号");
    case SlipTreeMode::BySupplier: return QStringLiteral("s.名称");
    case SlipTreeMode::ByInvoice: return QStringLiteral("m.发票号");
    case SlipTreeMode::ByPlace: return QStringLiteral("m.存放地点");
  }
  return QStringLiteral("m.单号");
}

}  // namespace

std::vector<LabelBatch> label_batches(const platform::Database& db, const LabelGroup& group, bool* ok) {
  QString sql = QStringLiteral(
                    "SELECT m.变动ID, m.登记日期, r.试剂名称, r.规格, m.批号, m.有效期, r.条形码, r.条码输出, ") +
                group_column(group.mode) +
                QStringLiteral(
                    ", u.用户, m.数量, m.单价, r.单位, mk.名称 "
                    "FROM 试剂变动 m LEFT JOIN 试剂信息表 r ON r.试剂ID = m.试剂ID "
                    "LEFT JOIN 厂商 mk ON mk.厂商ID = m.厂家ID "
                    "LEFT JOIN 用户名称及权限 u ON u.ID = m.操作者ID "
                    "LEFT JOIN 供应商 s ON s.供应商ID = m.供应商ID "
                    "WHERE m.变动标志 = ?");
  QVariantList params{schema::kFlagReceiving};
  if (group.mode == SlipTreeMode::BySlip) {
    sql += QStringLiteral(" AND m.单号 = ?");
    params << group.text;
  } else {
    const QDate first(group.year, group.month, 1);
    // A year and month that form no date match nothing: the result is empty, yet *ok is true
    // because no read failed.
    if (!first.isValid()) {
      if (ok) *ok = true;
      return {};
    }
    // A half-open month: for 2024 and 12 it runs from 2024-12-01 up to, but not including,
    // 2025-01-01, so times on the last day still count.
    sql += QStringLiteral(" AND m.登记日期 >= ? AND m.登记日期 < ?");
    params << platform::sql_date(first) << platform::sql_date(first.addMonths(1));
    if (group.mode == SlipTreeMode::BySupplier) {
      sql += QStringLiteral(" AND m.供应商ID = ?");
      params << group.supplier_id;
    } else {
      // The tree shows a missing invoice or place as the empty text.
      sql += QStringLiteral(" AND COALESCE(") + group_column(group.mode) + QStringLiteral(", '') = ?");
      params << group.text;
    }
  }
  // The movement key settles the order of batches received at the same time.
  sql += QStringLiteral(" ORDER BY m.登记日期, m.变动ID");
  // A slip's or a month's few dozen batches along an index, whichever slip, month or supplier:
  // planning the five tables each time would cost more than reading them.
  return db.rows_of<LabelBatch>(
      platform::Database::plan_once(sql), params,
      [](const platform::Row& row) {
        // The numbers follow the SELECT list; a column added in its middle shifts every later
        // index here.
        LabelBatch b;
        b.movement_id = row.integer(0);
        b.received = platform::date_time_from_sql(row.text(1));
        b.reagent_name = row.text(2);
        b.specification = row.text(3);
        b.batch = row.text(4);
        b.expiry = platform::date_time_from_sql(row.text(5));
        b.barcode = row.text(6);
        b.label_output = row.text(7);
        b.group_text = row.text(8);
        b.receiver = row.text(9);
        b.quantity = row.number(10);
        b.price = row.number(11);
        b.unit = row.text(12);
        b.maker_name = row.text(13);
        return b;
      },
      ok);
}

}  // namespace labels_climate
