#pragma once
// A small store of receipts, issues and losses over a few months, for the query tests.
#include "platform/database.h"
#include "support/store_seed.h"

namespace queries_test {

using namespace testing_support;

struct MovementStore {
  qint64 second_maker = 0;
  // Receipts.
  qint64 march_b = 0;        // 乙肝表面抗原 from 甲, 2017-03-05, 2 x 10, 冷藏柜, invoice A1
  qint64 march_glucose = 0;  // 血糖试剂 from 乙, 2017-03-11, 100 x 1.006, 常温柜, the second maker recorded
  qint64 february_c = 0;     // 丙肝抗体 from 甲, 2017-02-20, 1 x 1234.5
  qint64 december_hiv = 0;   // HIV抗体 (no maker row) from 乙, 2016-12-30
  qint64 january_disabled = 0;  // 停用试剂 from 甲, 2017-01-15
  qint64 march_gone = 0;        // a reagent no longer in the catalogue, 2017-03-08
  qint64 march_unknown_supplier = 0;  // 乙肝表面抗原 from a supplier without a row, 2017-03-09
  // Issues and a loss.
  qint64 issue_lab = 0;         // from march_b, 2017-03-06, 检验科, 张三
  qint64 issue_no_department = 0;  // from march_b, 2017-03-07, no department (NULL)
  qint64 issue_empty_department = 0;  // from march_b, 2017-03-07, department '' 
  qint64 issue_february = 0;    // from february_c, 2017-02-21, 检验科
  qint64 loss_march = 0;        // from march_glucose, 2017-03-11, 过期
};

inline MovementStore seed_movements(platform::Database& db) {
  seed_store(db);
  StoreSeed seed(db);
  MovementStore s;
  s.second_maker = seed.manufacturer(QStringLiteral("迈瑞"));
  SeedReceipt r;
  r = {.reagent = kHepatitisB, .supplier = kSupplierJia, .slip = QStringLiteral("[入]20170305-001"),
       .date = QDate(2017, 3, 5), .batch = QStringLiteral("B1"), .expiry = QDate(2018, 3, 1), .quantity = 5,
       .price = 10, .place = QStringLiteral("冷藏柜"), .invoice = QStringLiteral("A1")};
  s.march_b = seed.receive(r).movement;
  r = {.reagent = kGlucose, .supplier = kSupplierYi, .slip = QStringLiteral("[入]20170311-001"),
       .date = QDate(2017, 3, 11), .batch = QStringLiteral("G1"), .expiry = QDate(2018, 1, 1), .quantity = 100,
       .price = 1.006, .place = QStringLiteral("常温柜"), .maker = s.second_maker};
  s.march_glucose = seed.receive(r).movement;
  r = {.reagent = kHepatitisC, .supplier = kSupplierJia, .slip = QStringLiteral("[入]20170220-001"),
       .date = QDate(2017, 2, 20), .quantity = 1, .price = 1234.5};
  s.february_c = seed.receive(r).movement;
  r = {.reagent = kHiv, .supplier = kSupplierYi, .slip = QStringLiteral("[入]20161230-001"), .date = QDate(2016, 12, 30),
       .quantity = 1, .price = 3};
  s.december_hiv = seed.receive(r).movement;
  r = {.reagent = kDisabled, .supplier = kSupplierJia, .date = QDate(2017, 1, 15), .quantity = 1, .price = 1};
  s.january_disabled = seed.receive(r).movement;
  r = {.reagent = 99, .supplier = kSupplierJia, .date = QDate(2017, 3, 8), .quantity = 1, .price = 1};
  s.march_gone = seed.receive(r).movement;
  r = {.reagent = kHepatitisB, .supplier = 77, .date = QDate(2017, 3, 9), .quantity = 1, .price = 1};
  s.march_unknown_supplier = seed.receive(r).movement;

  s.issue_lab = seed.issue({.batch = s.march_b, .quantity = 2, .date = QDate(2017, 3, 6),
                            .department = QStringLiteral("检验科"), .person = QStringLiteral("张三")});
  s.issue_no_department = seed.issue({.batch = s.march_b, .quantity = 1, .date = QDate(2017, 3, 7)});
  s.issue_empty_department = seed.issue({.batch = s.march_b, .quantity = 1, .date = QDate(2017, 3, 7)});
  exec_ok(db, QStringLiteral("UPDATE 试剂变动 SET 认领部门 = '' WHERE 变动ID = ?"), {s.issue_empty_department});
  s.issue_february = seed.issue({.batch = s.february_c, .quantity = 1, .date = QDate(2017, 2, 21),
                                 .department = QStringLiteral("检验科"), .person = QStringLiteral("李四")});
  s.loss_march = seed.loss({.batch = s.march_glucose, .quantity = 10, .date = QDate(2017, 3, 11),
                            .reason = QStringLiteral("过期")});
  return s;
}

}  // namespace queries_test
