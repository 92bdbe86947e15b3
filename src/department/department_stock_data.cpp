#include "department/department_stock_data.h"

namespace department {

DepartmentBatches::DepartmentBatches(const platform::Database& db, int department_id, bool* ok, int block_size) {
  // One department's batches: the same plan for any department. The server hands the keys as
  // one array and adds up the amounts itself: a row per batch costs it and the client library
  // more than the join.
  const QString from = QStringLiteral(" FROM 部门库存 s JOIN 试剂信息表 r ON r.试剂ID = s.试剂ID WHERE s.部门ID = ?");
  const QString order = QStringLiteral("r.拼音代码, s.有效期, s.ID");
  bool read = false;
  if (db.is_postgresql()) {
    read = db.for_each_row(
        platform::Database::plan_once(
            QStringLiteral("SELECT array_agg(s.ID ORDER BY %1), SUM(s.数量 * s.单价)").arg(order) + from),
        {department_id}, [&](const platform::Row& row) {
          row.append_array_keys(0, ids_);
          total_ = row.number(1);
        });
  } else {
    read = db.for_each_row(platform::Database::plan_once(QStringLiteral("SELECT s.ID, s.数量 * s.单价") + from +
                                                         QStringLiteral(" ORDER BY ") + order),
                           {department_id}, [this](const platform::Row& row) {
                             ids_.push_back(row.integer(0));
                             total_ += row.number(1);
                           });
  }
  if (!read) *this = DepartmentBatches();
  if (ok) *ok = read;
  texts_ = platform::BlockTexts(
      platform::BlockTexts::by_keys(
          db,
          QStringLiteral(
              "SELECT s.ID, r.试剂名称, r.规格, s.批号, s.有效期, m.名称, s.数量, s.单价, r.单位, r.批准文号 "
              "FROM 部门库存 s JOIN 试剂信息表 r ON r.试剂ID = s.试剂ID "
              "LEFT JOIN 厂商 m ON m.厂商ID = r.厂商ID WHERE "),
          QStringLiteral("s.ID")),
      block_size);
}

stock::DepartmentExpiryRow DepartmentBatches::row(int row) const {
  const platform::BlockTexts::Place place = texts_.at(ids_, row);
  return place.table ? stock::department_expiry_row_at(*place.table, place.row, 1) : stock::DepartmentExpiryRow{};
}

platform::TextTable list_department_stock_sum_texts(const platform::Database& db, int department_id, bool* ok) {
  return db.text_rows(
      QStringLiteral("SELECT r.试剂名称, r.规格, m.名称, SUM(s.数量), r.单位, r.组别, r.批准文号 "
                     "FROM 部门库存 s JOIN 试剂信息表 r ON r.试剂ID = s.试剂ID LEFT JOIN 厂商 m ON m.厂商ID = r.厂商ID "
                     "WHERE s.部门ID = ? "
                     "GROUP BY r.试剂ID, r.拼音代码, r.试剂名称, r.规格, m.名称, r.单位, r.组别, r.批准文号 "
                     "ORDER BY r.拼音代码, r.试剂ID"),
      {department_id}, ok);
}

DepartmentStockSum department_stock_sum_at(const platform::TextTable& t, int row) {
  return DepartmentStockSum{t.text(row, 0), t.text(row, 1), t.text(row, 2), t.number(row, 3),
                            t.text(row, 4), t.text(row, 5), t.text(row, 6)};
}

}  // namespace department
