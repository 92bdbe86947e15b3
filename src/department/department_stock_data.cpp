#include "department/department_stock_data.h"

#include "movements/warning_rules.h"
#include "platform/millionths_total.h"
#include "platform/texts.h"
#include "schema/countable_sums.h"
#include "schema/schema.h"
#include "schema/tables.h"

namespace department {

namespace {

const QString kBatchFrom = QStringLiteral(" FROM 部门库存 s JOIN 试剂信息表 r ON r.试剂ID = s.试剂ID ");
const QString kBatchOrder = schema::reagent_pinyin_order() + QStringLiteral(", r.试剂ID, s.有效期, s.ID");
// Batches naming a reagent that is not stored (an older program could leave them): read apart,
// after the others, so that the listing keeps its walk along the reagents.
const QString kOrphanFrom =
    QStringLiteral(" FROM 部门库存 s LEFT JOIN 试剂信息表 r ON r.试剂ID = s.试剂ID WHERE r.试剂ID IS NULL AND ");
const QString kOrphanOrder = QStringLiteral(" ORDER BY s.试剂ID, s.有效期, s.ID");
const QString kBatchColumns =
    QStringLiteral("SELECT s.ID, r.试剂名称, r.规格, s.批号, s.有效期, m.名称, s.数量, s.单价, r.单位, r.批准文号");
const QString kNamedBatchTexts =
    kBatchColumns + kBatchFrom + QStringLiteral("LEFT JOIN 厂商 m ON m.厂商ID = r.厂商ID WHERE ");
// By key, with the reagent joined LEFT: a batch of a reagent not stored shows under its number.
const QString kBatchTexts = QStringLiteral("SELECT s.ID, COALESCE(r.试剂名称, ") +
                            movements::unstored_reagent_name(QStringLiteral("s.试剂ID")) +
                            QStringLiteral(
                                "), r.规格, s.批号, s.有效期, m.名称, s.数量, s.单价, r.单位, r.批准文号 "
                                "FROM 部门库存 s LEFT JOIN 试剂信息表 r ON r.试剂ID = s.试剂ID "
                                "LEFT JOIN 厂商 m ON m.厂商ID = r.厂商ID WHERE ");

std::vector<qint64> orphan_batch_keys(const platform::Database& db, int department_id, bool* ok = nullptr) {
  return db.keys(QStringLiteral("SELECT s.ID") + kOrphanFrom + QStringLiteral("s.部门ID = ?") + kOrphanOrder,
                 {department_id}, ok);
}

// Every key of the department's listing, as the server hands them: one array, one plan for any
// department.
std::vector<qint64> server_batch_keys(const platform::Database& db, int department_id) {
  std::vector<qint64> keys;
  db.for_each_row(platform::Database::plan_once(QStringLiteral("SELECT array_agg(s.ID ORDER BY %1)").arg(kBatchOrder) +
                                                kBatchFrom + QStringLiteral("WHERE s.部门ID = ?")),
                  {department_id}, [&](const platform::Row& row) { row.append_array_keys(0, keys); });
  const std::vector<qint64> orphans = orphan_batch_keys(db, department_id);
  keys.insert(keys.end(), orphans.begin(), orphans.end());
  return keys;
}

}  // namespace

DepartmentBatches::DepartmentBatches(const platform::Database& db, int department_id, bool* ok, int block_size) {
  platform::BlockTexts texts(platform::BlockTexts::by_keys(db, kBatchTexts, QStringLiteral("s.ID")), block_size);
  bool read = false;
  if (db.is_postgresql()) {
    // Ordering every batch costs the server a pass over every reagent. It reads the first block
    // along the reagents' pinyin order instead (planned for the department: the walk pays only for a
    // department holding much of the catalogue), and the other keys when a row past it is shown.
    // The count and the amounts need no reagent.
    int size = 0;
    read = db.for_each_row(platform::Database::plan_once(
                               QStringLiteral("SELECT COUNT(*), ") +
                               schema::countable_value_sum_sql(QStringLiteral("s.数量"), QStringLiteral("s.单价")) +
                               QStringLiteral(" FROM 部门库存 s WHERE s.部门ID = ?")),
                           {department_id}, [&](const platform::Row& row) {
                             size = int(row.integer(0));
                             total_ = platform::MillionthsTotal::of_sum(row.value(1)).yuan();
                           });
    platform::TextTable first;
    if (read && size > 0)
      first = db.text_rows(
          kNamedBatchTexts + QStringLiteral("s.部门ID = ? ORDER BY %1 LIMIT %2").arg(kBatchOrder).arg(block_size),
          {department_id}, &read);
    // A first block the named batches leave short takes the others after them.
    if (read && first.size() < std::min(block_size, size)) {
      std::vector<qint64> orphans = orphan_batch_keys(db, department_id, &read);
      orphans.resize(std::min(orphans.size(), size_t(block_size - first.size())));
      if (read && !orphans.empty()) {
        QVariantList params;
        const QString keys = db.one_of_keys(QStringLiteral("s.ID"), orphans, params);
        first.append(db.text_rows(kBatchTexts + keys + kOrphanOrder, params, &read));
      }
    }
    if (read)
      rows_ = platform::KeyedRows(std::move(texts), std::move(first), size,
                                  [&db, department_id] { return server_batch_keys(db, department_id); });
  } else {
    std::vector<qint64> keys;
    platform::MillionthsTotal total;
    read = db.for_each_row(QStringLiteral("SELECT s.ID, s.数量, s.单价") + kBatchFrom +
                               QStringLiteral("WHERE s.部门ID = ? ORDER BY ") + kBatchOrder,
                           {department_id}, [&](const platform::Row& row) {
                             keys.push_back(row.integer(0));
                             total.add_value(row.number(1), row.number(2));
                           });
    if (read)
      read = db.for_each_row(
          QStringLiteral("SELECT s.ID, s.数量, s.单价") + kOrphanFrom + QStringLiteral("s.部门ID = ?") + kOrphanOrder,
          {department_id}, [&](const platform::Row& row) {
            keys.push_back(row.integer(0));
            total.add_value(row.number(1), row.number(2));
          });
    total_ = total.yuan();
    if (read) rows_ = platform::KeyedRows(std::move(texts), std::move(keys));
  }
  if (!read) *this = DepartmentBatches();
  if (ok) *ok = read;
}

stock::DepartmentExpiryRow DepartmentBatches::row(int row) const {
  const platform::BlockTexts::Place place = rows_.at(row);
  return place.table ? stock::department_expiry_row_at(*place.table, place.row, 1) : stock::DepartmentExpiryRow{};
}

platform::TextTable list_department_stock_sum_texts(const platform::Database& db, int department_id, bool* ok) {
  bool read = false;
  platform::TextTable sums = db.text_rows(
      QStringLiteral("SELECT r.试剂名称, r.规格, m.名称, SUM(s.数量), r.单位, r.组别, r.批准文号 "
                     "FROM 部门库存 s JOIN 试剂信息表 r ON r.试剂ID = s.试剂ID LEFT JOIN 厂商 m ON m.厂商ID = r.厂商ID "
                     "WHERE s.部门ID = ? "
                     "GROUP BY r.试剂ID, r.拼音排序, r.试剂名称, r.规格, m.名称, r.单位, r.组别, r.批准文号 "
                     "ORDER BY ") +
          schema::reagent_pinyin_order() + QStringLiteral(", r.试剂ID"),
      {department_id}, &read);
  if (read)
    sums.append(db.text_rows(QStringLiteral("SELECT ") + movements::unstored_reagent_name(QStringLiteral("s.试剂ID")) +
                                 QStringLiteral(", NULL, NULL, SUM(s.数量), NULL, NULL, NULL") + kOrphanFrom +
                                 QStringLiteral("s.部门ID = ? GROUP BY s.试剂ID ORDER BY s.试剂ID"),
                             {department_id}, &read));
  if (ok) *ok = read;
  return sums;
}

DepartmentStockSum department_stock_sum_at(const platform::TextTable& t, int row) {
  return DepartmentStockSum{t.text(row, 0), t.text(row, 1), t.text(row, 2), t.number(row, 3),
                            t.text(row, 4), t.text(row, 5), t.text(row, 6)};
}

}  // namespace department
