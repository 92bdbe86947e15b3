#pragma once
// A small store: makers, suppliers, storage places, units and reagents, written with plain SQL.
#include <gtest/gtest.h>

#include <QDate>
#include <QString>

#include "platform/database.h"

namespace receiving_test {

// Supplier keys; listed by name descending: 甲 (1), 乙 (2); 丙 (3) is disabled.
constexpr int kSupplierJia = 1;
constexpr int kSupplierYi = 2;
constexpr int kSupplierBing = 3;

// Reagent keys.
constexpr int kHepatitisB = 1;  // 乙肝表面抗原, YGBMKY, 9625168000011
constexpr int kHepatitisC = 2;  // 丙肝抗体, BGKT, 9625168000028
constexpr int kGlucose = 3;     // 血糖试剂, XTSJ, 9625168000035
constexpr int kDisabled = 4;    // 停用试剂, in the catalogue but not in use
constexpr int kHiv = 5;         // HIV抗体, HIVKT, 6901234567892, no maker row

inline void exec_ok(platform::Database& db, const QString& sql, const QVariantList& params = {}) {
  ASSERT_TRUE(db.exec(sql, params)) << sql.toStdString() << " : " << db.last_error().toStdString();
}

inline void seed_store(platform::Database& db) {
  exec_ok(db, "INSERT INTO 厂商 (厂商ID, 名称, 停用) VALUES (1, '科华生物', '使用中')");
  exec_ok(db, "INSERT INTO 供应商 (供应商ID, 名称, 停用) VALUES (1, '甲公司', '使用中'), (2, '乙公司', '使用中'), "
              "(3, '丙公司', '已停用')");
  // Storage places (category 5) in display order: 冷藏柜2 comes before 冷藏柜, so a prefix pick of
  // 冷藏柜 would land on the wrong one.
  exec_ok(db, "INSERT INTO 试剂基础设置 (FID, 内容, 序号) VALUES ('5', '常温柜', 1), ('5', '冷藏柜2', 2), "
              "('5', '冷藏柜', 3), ('4', '盒', 1), ('4', '瓶', 2)");
  exec_ok(db,
          "INSERT INTO 试剂信息表 (试剂ID, 试剂名称, 拼音代码, 规格, 单位, 组别, 厂商ID, 批准文号, 条形码, 停用) VALUES "
          "(1, '乙肝表面抗原', 'YGBMKY', '48人份', '盒', '免疫', 1, '国药准字S1', '9625168000011', '1'), "
          "(2, '丙肝抗体', 'BGKT', '96人份', '盒', '免疫', 1, '国药准字S2', '9625168000028', '1'), "
          "(3, '血糖试剂', 'XTSJ', '500ml', '瓶', '生化', 1, '国药准字S3', '9625168000035', '1'), "
          "(4, '停用试剂', 'TYSJ', '1ml', '盒', '生化', 1, '', '9625168000042', '0'), "
          "(5, 'HIV抗体', 'HIVKT', '20人份', '盒', '免疫', NULL, '', '6901234567892', '1')");
}

// A receiving movement as an earlier save would have left it.
inline void add_receipt(platform::Database& db, const QString& slip, const QDate& date, int reagent, int supplier,
                        double price, const QString& place, const QString& kind = "1") {
  exec_ok(db,
          "INSERT INTO 试剂变动 (变动标志, 单号, 登记日期, 试剂ID, 数量, 单价, 供应商ID, 存放地点) "
          "VALUES (?, ?, ?, ?, 1, ?, ?, ?)",
          {kind, slip, date, reagent, price, supplier, place});
}

}  // namespace receiving_test
