#pragma once
// A stocked store for tests, written with plain SQL as the program's own saves would leave it:
// partners, lookup values, reagents, users, receipts with their stock rows, issues and losses.
// StoreSeed builds any store; seed_store() is the small standard one the receiving tests share.
#include <gtest/gtest.h>

#include <QDate>
#include <QString>
#include <QVariant>

#include "platform/database.h"

namespace testing_support {

// The scripted desktop's day, the default date of every movement.
inline const QDate kSeedDay(2017, 3, 11);

struct SeedReagent {
  QString name{};
  QString pinyin{};  // empty: made from the name
  QString spec{};
  QString unit = QStringLiteral("盒");
  QString group = QStringLiteral("生化");
  QVariant maker{};  // 厂商ID; none when null
  QString approval{};
  QString barcode{};
  QString in_use = QStringLiteral("1");  // "0": in the catalogue but not in use
  QVariant lower{}, upper{};             // limits; none when null
};

struct SeedUser {
  QString name{};
  QString password{};  // stored as the login stores it; empty: none
  QString level = QStringLiteral("超级用户");
  QString permissions = QString(33, QLatin1Char('1'));
  QString department{};
  int department_id = 0;
  qint64 id = 0;  // the row's key; 0: the next one
};

struct SeedReceipt {
  qint64 reagent = 0;
  qint64 supplier = 0;
  QString slip{};  // empty: the day's first receiving slip
  QDate date = kSeedDay;
  QString batch{};
  QDate expiry{};
  double quantity = 1;
  double price = 0;
  QString place{};
  QVariant maker{};  // 厂家ID; null: the reagent's manufacturer
  qint64 operator_id = 1;
  QString invoice{};
};

// A received batch: its movement and its stock row.
struct SeedBatch {
  qint64 movement = -1;
  qint64 stock = -1;
};

// An issue or a loss drawn on a received batch.
struct SeedDraw {
  qint64 batch = 0;  // the receiving movement's 变动ID
  double quantity = 1;
  QString slip{};  // empty: the day's first slip of the kind
  QDate date = kSeedDay;
  QString department{};
  qint64 department_id = 0;  // issues: the department's lookup key
  QString person{};
  QString reason{};  // losses
  qint64 operator_id = 1;
};

// Each call writes its rows at once and returns the new key, -1 (and a test failure) when the
// database refuses them.
class StoreSeed {
 public:
  explicit StoreSeed(platform::Database& db) : db_(db) {}

  qint64 manufacturer(const QString& name, const QString& pinyin = {}, const QString& state = QStringLiteral("使用中"));
  qint64 supplier(const QString& name, const QString& pinyin = {}, const QString& state = QStringLiteral("使用中"));
  // category: 1 department, 2 person, 3 group, 4 unit, 5 storage place.
  qint64 lookup(int category, const QString& text, int order);
  qint64 reagent(const SeedReagent& r);
  qint64 user(const SeedUser& u);
  SeedBatch receive(const SeedReceipt& r);
  // Both write the movement and draw the batch's stock row down, deleting it when used up.
  qint64 issue(const SeedDraw& d);
  qint64 loss(const SeedDraw& d);

  // The batch's stock now; -1 when its row is gone.
  double stock_of(qint64 batch) const;

 private:
  qint64 insert(const QString& sql, const QVariantList& params);
  qint64 draw(const QString& kind, const QString& tag, const SeedDraw& d);

  platform::Database& db_;
};

// ---- the standard store ----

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

// One maker (科华生物), the suppliers and reagents above, storage places 常温柜, 冷藏柜2, 冷藏柜 in
// that display order (a prefix pick of 冷藏柜 would land on 冷藏柜2) and the units 盒, 瓶.
void seed_store(platform::Database& db);
// seed_store() with a department (检验科), a recipient (张三) and one batch to issue from: 3 of
// 乙肝表面抗原, batch NEW, at 12.50 in 冷藏柜.
SeedBatch seed_store_to_issue_from(platform::Database& db);

// A bare receiving-kind movement row (no stock row), as the slip-number and search rules read it.
inline void add_receipt(platform::Database& db, const QString& slip, const QDate& date, int reagent, int supplier,
                        double price, const QString& place, const QString& kind = "1") {
  exec_ok(db,
          "INSERT INTO 试剂变动 (变动标志, 单号, 登记日期, 试剂ID, 数量, 单价, 供应商ID, 存放地点) "
          "VALUES (?, ?, ?, ?, 1, ?, ?, ?)",
          {kind, slip, date, reagent, price, supplier, place});
}

}  // namespace testing_support

// The receiving tests' earlier name for the same store.
namespace receiving_test {
using namespace testing_support;
}  // namespace receiving_test
