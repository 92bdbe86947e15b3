#include <gtest/gtest.h>

#include "movement_store.h"
#include "queries/ledger_data.h"
#include "queries/movement_query_data.h"
#include "schema/vocabulary.h"
#include "support/fixture.h"

using namespace queries;
using namespace queries_test;

namespace {

class MovedReagentsTest : public testing_support::AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    s = seed_movements(db());
  }
  MovementStore s;
};

// Whether each list holds HIV抗体 (one receipt, December 2016).
std::vector<bool> hiv_listed(platform::Database& db) {
  bool listed = false, searched = false, in_ledger = false;
  for (const QueryListItem& i : moved_reagents(db)) listed = listed || i.id == kHiv;
  for (const QueryListItem& i : search_moved_reagents(db, QStringLiteral("HIV"), true))
    searched = searched || i.id == kHiv;
  for (const LedgerReagent& r : ledger_reagents(db, std::nullopt)) in_ledger = in_ledger || r.id == kHiv;
  return {listed, searched, in_ledger};
}

TEST_F(MovedReagentsTest, ListsFollowCancelsAndCorrections) {
  EXPECT_EQ(hiv_listed(db()), std::vector<bool>(3, true));
  // Its only movement cancelled: no list holds it.
  ASSERT_TRUE(db().exec(QStringLiteral("DELETE FROM 试剂变动 WHERE 变动ID = ?"), {s.december_hiv}));
  EXPECT_EQ(hiv_listed(db()), std::vector<bool>(3, false));
  // Another reagent's receipt corrected to it: listed again.
  ASSERT_TRUE(db().exec(QStringLiteral("UPDATE 试剂变动 SET 试剂ID = ? WHERE 变动ID = ?"), {kHiv, s.january_disabled}));
  EXPECT_EQ(hiv_listed(db()), std::vector<bool>(3, true));
}

TEST_F(MovedReagentsTest, WholeMonthLeavesOutMovementsWithoutACatalogueRow) {
  // Beside the reagent no longer catalogued, a March receipt that names no reagent at all.
  ASSERT_TRUE(db().exec(
      QStringLiteral("INSERT INTO 试剂变动 (变动标志, 登记日期, 数量, 单价) VALUES (?, '2017-03-20 10:00:00', 3, 7)"),
      {schema::kFlagReceiving}));
  bool ok = false;
  const MovementListing march(db(), {.flag = schema::kFlagReceiving, .period = month_period(2017, 3)}, &ok);
  ASSERT_TRUE(ok);
  EXPECT_EQ(march.size(), 3);
  // 5 x 10, 1 x 1 and 100 x 1.006 yuan.
  EXPECT_EQ(march.total_millionths(), 151600000);
}

}  // namespace
