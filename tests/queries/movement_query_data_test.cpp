/*
 * Runs movement listings, tree levels and reagent lists against one small seeded store and
 * compares the keys, their order and the looked-up names with what the seed wrote. The fixture
 * seeds the store before each test and keeps the new keys in s, so expectations name movements
 * instead of numbers. Selections pass through ids(), which reads a listing row by row and also
 * checks its total. The block-reading test deletes a movement between two reads, so its listings
 * must be built and partly read before that delete.
 */
#include <gtest/gtest.h>

#include "platform/texts.h"
#include "queries/movement_query_data.h"
#include "schema/vocabulary.h"
#include "support/fixture.h"
#include "movement_store.h"

using namespace queries;
using namespace queries_test;

namespace {

class MovementQueryDataTest : public testing_support::AppFixture {
 protected:
  // The base set-up comes first because seeding writes through db().
  void SetUp() override {
    AppFixture::SetUp();
    s = seed_movements(db());
  }

  // Returns the movement keys in listing order, so a comparison checks both membership and
  // sorting. It uses EXPECT and not ASSERT because a GoogleTest ASSERT can only return from a void
  // function.
  std::vector<qint64> ids(const MovementSelection& selection) {
    bool ok = false;
    const MovementListing listing(db(), selection, &ok);
    EXPECT_TRUE(ok);
    // The listing's total is its rows' values summed, however it was counted.
    std::vector<qint64> out;
    // Summed as whole millionths of a yuan, so the comparison is exact: 100 x 1.006 adds 100600000
    // with no floating-point remainder.
    qint64 total = 0;
    for (int i = 0; i < listing.size(); ++i) {
      // A new row for each read, so a value from the row before cannot carry over into this one.
      MovementRow m;
      listing.read(i, m);
      out.push_back(m.movement_id.toLongLong());
      total += platform::value_millionths(m.quantity, m.price);
    }
    EXPECT_EQ(listing.total_millionths(), total);
    return out;
  }

  MovementStore s;
};

// Runs one selection per condition. The seed enters the receipts out of date order (both dated 5
// and 11 March come before those of February, December and January), so a listing sorted by key
// would fail the first case.
TEST_F(MovementQueryDataTest, EachConditionNarrowsTheListing) {
  const QString receiving = schema::kFlagReceiving;
  const QString issuing = schema::kFlagIssuing;
  // A period holds its first day and leaves out its end day: this one runs from 1 March up to, not
  // including, 1 April.
  const Period march = month_period(2017, 3);
  struct Case {
    const char* name;
    // Fields a case does not name keep their defaults and put no condition on the listing.
    MovementSelection selection;
    std::vector<qint64> expected;
  };
  // The receipt of 8 March names reagent 99, which has no catalogue row, so it appears only where
  // keep_without_reagent is set. The case from 6 March drops march_b of the 5th and keeps the
  // receipts of the 9th and 11th. A leaf needs its column plus either leaf_text or, for a
  // supplier, leaf_number.
  const Case cases[] = {
      {"every receipt with a catalogue row, in date order",
       {.flag = receiving},
       {s.december_hiv, s.january_disabled, s.february_c, s.march_b, s.march_unknown_supplier, s.march_glucose}},
      {"the tree's receipts keep those whose reagent left the catalogue",
       {.flag = receiving, .period = march, .keep_without_reagent = true},
       {s.march_b, s.march_gone, s.march_unknown_supplier, s.march_glucose}},
      {"a month", {.flag = receiving, .period = march}, {s.march_b, s.march_unknown_supplier, s.march_glucose}},
      {"a year",
       {.flag = receiving, .period = year_period(2017)},
       {s.january_disabled, s.february_c, s.march_b, s.march_unknown_supplier, s.march_glucose}},
      {"days that are no whole months",
       {.flag = receiving, .period = Period{QDate(2017, 3, 6), QDate(2017, 3, 31)}},
       {s.march_unknown_supplier, s.march_glucose}},
      {"a supplier", {.flag = receiving, .supplier_id = kSupplierJia}, {s.january_disabled, s.february_c, s.march_b}},
      {"the maker recorded on the movement", {.flag = receiving, .maker_id = s.second_maker}, {s.march_glucose}},
      {"a reagent", {.flag = receiving, .reagent_id = kHepatitisC}, {s.february_c}},
      {"a group", {.flag = receiving, .period = march, .group = QStringLiteral("生化")}, {s.march_glucose}},
      {"another kind", {.flag = issuing, .period = march}, {s.issue_lab, s.issue_no_department, s.issue_empty_department}},
      {"a place leaf",
       {.flag = receiving, .period = march, .leaf = LeafColumn::Place, .leaf_text = QStringLiteral("冷藏柜")},
       {s.march_b}},
      {"the empty department leaf: empty and missing values",
       {.flag = issuing, .period = march, .leaf = LeafColumn::Department},
       {s.issue_no_department, s.issue_empty_department}},
      {"a supplier leaf", {.flag = receiving, .period = march, .leaf = LeafColumn::Supplier, .leaf_number = kSupplierYi},
       {s.march_glucose}},
      {"a slip leaf without a period",
       {.flag = receiving, .leaf = LeafColumn::Slip, .leaf_text = QStringLiteral("[入]20170220-001")},
       {s.february_c}},
  };
  for (const Case& c : cases) EXPECT_EQ(ids(c.selection), c.expected) << c.name;
}

// Rows as the listing reads them, in the order asked.
std::vector<MovementRow> read_rows(const MovementListing& listing, const std::vector<int>& order) {
  // Each row is stored at its listing index whatever the reading order. The order matters only for
  // which block the listing has to fetch first.
  std::vector<MovementRow> rows(size_t(listing.size()));
  for (const int i : order) listing.read(i, rows[size_t(i)]);
  return rows;
}

// Checks the names joined to each movement, then how block-wise reading behaves when a movement
// disappears between blocks.
TEST_F(MovementQueryDataTest, ListedRowsCarryTheirLookUps) {
  // Keeping the receipt without a catalogue row gives four rows, dated 5, 8, 9 and 11 March.
  const MovementSelection march = {
      .flag = schema::kFlagReceiving, .period = month_period(2017, 3), .keep_without_reagent = true};
  const MovementListing listing(db(), march);
  // Stops the test here on a wrong size, since the rows are indexed up to 3 below.
  ASSERT_EQ(listing.size(), 4);
  const std::vector<MovementRow> rows = read_rows(listing, {0, 1, 2, 3});
  const MovementRow& b = rows[0];
  EXPECT_EQ(b.reagent_name, "乙肝表面抗原");
  EXPECT_EQ(b.maker_name, "科华生物");
  EXPECT_EQ(b.supplier_name, "甲公司");
  EXPECT_EQ(b.operator_name, "管理员");
  EXPECT_EQ(b.invoice, "NO:A1");
  EXPECT_EQ(b.date, "2017-03-05 00:00:00");
  // The movement itself is still listed; only the name looked up through its missing reagent is
  // empty.
  const MovementRow& gone = rows[1];
  EXPECT_EQ(gone.movement_id.toLongLong(), s.march_gone);
  EXPECT_EQ(gone.reagent_name, "");
  EXPECT_EQ(rows[2].supplier_name, "");  // no such supplier row
  EXPECT_DOUBLE_EQ(rows[3].price, 1.006);
  // The key comes from the movement and the name from the reagent's catalogue row, so the two may
  // point to different makers.
  EXPECT_EQ(rows[3].maker_id.toLongLong(), s.second_maker);
  EXPECT_EQ(rows[3].maker_name, "科华生物");  // the catalogue's maker, not the recorded one

  // Read in blocks of two, out of order, the rows are the same. A movement deleted before its
  // block is read: a whole month read its first block alone and the other keys when first needed,
  // so the rows after it move up and an empty row ends the listing; days of a month read every key
  // at once and the empty row stands in its place.
  const MovementSelection days = {.flag = schema::kFlagReceiving,
                                  .period = Period{QDate(2017, 3, 1), QDate(2017, 3, 30)},
                                  .keep_without_reagent = true};
  // With blocks of two, rows 0 and 1 form the first block and rows 2 and 3 the second.
  const MovementListing month_blocks(db(), march, nullptr, 2);
  // The end day 30 March is left out, so this is no whole month, yet it covers the same four
  // receipts.
  const MovementListing day_blocks(db(), days, nullptr, 2);
  ASSERT_EQ(day_blocks.size(), 4);
  // Touches the first block only. Reading row 2 or 3 here would fetch the second block before the
  // delete and hide the difference under test.
  const std::vector<MovementRow> month_first = read_rows(month_blocks, {1, 0});
  const std::vector<MovementRow> day_first = read_rows(day_blocks, {1, 0});
  // Removes the receipt at index 2, the first row of the block not yet read.
  EXPECT_TRUE(db().exec(QStringLiteral("DELETE FROM 试剂变动 WHERE 变动ID = ?"), {s.march_unknown_supplier}));
  const std::vector<MovementRow> month_second = read_rows(month_blocks, {3, 2});
  const std::vector<MovementRow> day_second = read_rows(day_blocks, {3, 2});
  for (const int i : {0, 1}) {
    for (const std::vector<MovementRow>* first : {&month_first, &day_first}) {
      EXPECT_EQ((*first)[size_t(i)].movement_id, rows[size_t(i)].movement_id) << i;
      EXPECT_EQ((*first)[size_t(i)].reagent_name, rows[size_t(i)].reagent_name) << i;
    }
  }
  // In the month listing old row 3 has moved up to index 2 and index 3 is empty. In the day
  // listing index 2 is empty and old row 3 keeps its place.
  EXPECT_EQ(month_second[2].movement_id, rows[3].movement_id);
  EXPECT_EQ(month_second[2].maker_name, rows[3].maker_name);
  EXPECT_EQ(month_second[3].movement_id, "");
  EXPECT_EQ(day_second[2].movement_id, "");
  EXPECT_EQ(day_second[3].movement_id, rows[3].movement_id);
  EXPECT_EQ(day_second[3].maker_name, rows[3].maker_name);
}

// Years and months appear once each in rising order, however many movements they hold, and only
// for the kind asked: 2016 has a receipt but no issue, so issuing has no months there.
TEST_F(MovementQueryDataTest, TreeLevelsComeFromTheKindsMovementsOnly) {
  EXPECT_EQ(movement_years(db(), schema::kFlagReceiving), (std::vector<int>{2016, 2017}));
  EXPECT_EQ(movement_years(db(), schema::kFlagIssuing), (std::vector<int>{2017}));
  EXPECT_EQ(movement_months(db(), schema::kFlagReceiving, 2017), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(movement_months(db(), schema::kFlagLoss, 2017), (std::vector<int>{3}));
  EXPECT_TRUE(movement_months(db(), schema::kFlagIssuing, 2016).empty());

  // Captions of one month's leaves, in the order the tree would show them.
  auto captions = [&](const QString& flag, LeafColumn column, int year, int month) {
    QStringList out;
    for (const TreeLeaf& leaf : movement_leaves(db(), flag, column, year, month)) out << leaf.caption;
    return out;
  };
  // The NULL and the empty department share one leaf with an empty caption, which sorts first.
  EXPECT_EQ(captions(schema::kFlagIssuing, LeafColumn::Department, 2017, 3), (QStringList{"", "检验科"}));
  EXPECT_EQ(captions(schema::kFlagReceiving, LeafColumn::Slip, 2017, 2), (QStringList{"[入]20170220-001"}));
  EXPECT_EQ(captions(schema::kFlagLoss, LeafColumn::Reason, 2017, 3), (QStringList{"过期"}));
  // Suppliers without a row give no leaf; the leaf keeps the supplier's key.
  const std::vector<TreeLeaf> suppliers = movement_leaves(db(), schema::kFlagReceiving, LeafColumn::Supplier, 2017, 3);
  // March has receipts from three supplier keys, but 77 has no supplier row. 甲公司 has two receipts
  // and still gives one leaf.
  ASSERT_EQ(suppliers.size(), 2u);
  EXPECT_EQ(suppliers[0].caption, "甲公司");
  // This key is what a selection takes as leaf_number to list the leaf's movements.
  EXPECT_EQ(suppliers[0].number, kSupplierJia);
  EXPECT_EQ(suppliers[1].caption, "乙公司");
}

// A reagent is listed once however many movements it has, and reagent 99, moved but not in the
// catalogue, is not listed.
TEST_F(MovementQueryDataTest, ReagentListsHoldMovedReagentsOnly) {
  auto keys = [](const std::vector<QueryListItem>& items) {
    std::vector<qint64> out;
    for (const QueryListItem& i : items) out.push_back(i.id);
    return out;
  };
  // In pinyin order: HIV (Latin letters first), bing, ting, xue, yi; letters of the code without
  // regard to case; typed signs taken literally.
  EXPECT_EQ(keys(moved_reagents(db())), (std::vector<qint64>{kHiv, kHepatitisC, kDisabled, kGlucose, kHepatitisB}));
  // The last argument decides whether disabled reagents are found: true keeps kDisabled, false
  // drops it and leaves the others in the same order.
  EXPECT_EQ(keys(search_moved_reagents(db(), "t", true)),
            (std::vector<qint64>{kHiv, kHepatitisC, kDisabled, kGlucose}));
  EXPECT_EQ(keys(search_moved_reagents(db(), "t", false)), (std::vector<qint64>{kHiv, kHepatitisC, kGlucose}));
  // As an SQL LIKE wildcard the sign would match every reagent; taken literally it matches none.
  EXPECT_TRUE(search_moved_reagents(db(), "%", true).empty());
}

}  // namespace
