#include "department/department_stock_data.h"

namespace department {

platform::TextTable list_department_batches_texts(const platform::Database& db, int department_id, bool* ok) {
  // One department's batches: the same plan for any department.
  return db.text_rows(platform::Database::plan_once(QStringLiteral(
                          "SELECT r.试剂名称, r.规格, s.批号, s.有效期, m.名称, s.数量, s.单价, r.单位, r.批准文号 "
                          "FROM 部门库存 s JOIN 试剂信息表 r ON r.试剂ID = s.试剂ID LEFT JOIN 厂商 m ON m.厂商ID = r.厂商ID "
                          "WHERE s.部门ID = ? ORDER BY r.拼音代码, s.有效期, s.ID")),
                      {department_id}, ok);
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
