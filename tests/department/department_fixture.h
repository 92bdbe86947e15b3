#pragma once
// A store that has issued to two departments: the leader of the first one is logged in.
#include <QDate>
#include <optional>

#include "core/session.h"
#include "platform/tree.h"
#include "support/failed_writes.h"
#include "support/fixture.h"
#include "support/store_seed.h"

namespace department_test {

using namespace testing_support;

inline int find(const platform::Tree& tree, const QString& caption) {
  for (int i = 0; i < tree.count_items(); ++i)
    if (tree.item_caption(i) == caption) return i;
  return -1;
}

// Opens 2017年 and the month and makes the leaf (an order or a slip) current, when one is named.
inline void choose(platform::Tree& tree, const QString& month, const QString& leaf) {
  tree.open_item(find(tree, "2017年"));
  tree.open_item(find(tree, month));
  if (!leaf.isEmpty()) tree.set_current_item(find(tree, leaf));
}

class DepartmentFixture : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    seed_store(db());
    StoreSeed seed(db());
    chemistry = int(seed.lookup(1, "生化", 1));
    immunology = int(seed.lookup(1, "免疫", 2));
    core::session().current_department_id = chemistry;
    core::session().current_department_name = "生化";
    core::session().current_user_name = "组长";
  }

  // A received batch of the reagent; the issues below draw on it.
  qint64 batch(int reagent, const QString& number, const QDate& expiry, double price, double quantity = 100) {
    return StoreSeed(db())
        .receive({.reagent = reagent, .supplier = kSupplierJia, .batch = number, .expiry = expiry,
                  .quantity = quantity, .price = price})
        .movement;
  }

  // A batch of the reagent received from 乙, good until 2019.
  void receive_from_yi(int reagent, const QString& number, double quantity, double price) {
    StoreSeed(db()).receive({.reagent = reagent,
                             .supplier = kSupplierYi,
                             .batch = number,
                             .expiry = QDate(2019, 1, 1),
                             .quantity = quantity,
                             .price = price});
  }

  qint64 issue(qint64 from_batch, int department, const QString& slip, double quantity = 1,
               const QDate& day = kSeedDay) {
    return StoreSeed(db()).issue({.batch = from_batch, .quantity = quantity, .slip = slip, .date = day,
                                  .department = department == chemistry ? "生化" : "免疫",
                                  .department_id = department, .person = "张三"});
  }

  // Runs `write` on another workstation's connection while `holding`, a transaction of this one,
  // is still open, then commits it once the write waits for the write lock: the write meets what
  // was committed. None when the other connection could not be opened.
  template <class Write>
  auto meanwhile(platform::Transaction& holding, Write write) {
    std::optional<decltype(write(std::declval<platform::Database&>()))> result;
    race_for_the_write_lock(
        db().location(), [&](platform::Database& second) { result = write(second); },
        [&] { EXPECT_TRUE(holding.commit()); });
    return result;
  }

  int department_stock_rows(qint64 movement) {
    return db().scalar("SELECT count(*) FROM 部门库存 WHERE 出库ID = ?", {movement}).toInt();
  }
  int received_flag(qint64 movement) {
    return db().scalar("SELECT COALESCE(申领入库, 0) FROM 试剂变动 WHERE 变动ID = ?", {movement}).toInt();
  }

  int chemistry = 0, immunology = 0;
};

}  // namespace department_test
