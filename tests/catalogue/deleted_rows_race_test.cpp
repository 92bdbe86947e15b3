// Two workstations: one deletes a unit, a group or a manufacturer, the other saves a reagent naming
// it. A save after the deletion is refused by name and writes nothing; a deletion after the save is
// refused as in use.
#include <gtest/gtest.h>

#include "catalogue/lookup_data.h"
#include "catalogue/partner_data.h"
#include "catalogue/reagent_data.h"
#include "schema/vocabulary.h"
#include "support/fixture.h"
#include "support/named_rows_sweep.h"
#include "support/store_seed.h"

using namespace catalogue;
using testing_support::StoreSeed;

namespace {

// Fixture with two units, two groups and two manufacturers, so one of each can be deleted while
// the other still serves the stored reagent. The second entry matters because a lookup category
// refuses to lose its last value, which would hide the result under test.
class ReagentDeletedRowsRaceTest : public testing_support::AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    StoreSeed seed(db());
    box = seed.lookup(schema::kUnits, "盒", 1);
    tube = seed.lookup(schema::kUnits, "支", 2);
    chemistry = seed.lookup(schema::kReagentGroups, "生化", 1);
    serum = seed.lookup(schema::kReagentGroups, "血清", 2);
    roche = seed.manufacturer("罗氏");
    abbott = seed.manufacturer("雅培");
    // Created once the seed rows are in, so that found_since() in TearDown has its starting point
    // after them.
    sweep.emplace(db());
  }
  // The sweep needs an open database, so it runs before the base class tears down. The optional is
  // still empty if SetUp stopped early, hence the guard.
  void TearDown() override {
    if (sweep) {
      EXPECT_EQ(sweep->found_since(db()), QStringList());
    }
    AppFixture::TearDown();
  }

  // Unit and group are passed as texts, the maker as key and name together; the two maker
  // arguments must belong to the same row.
  Reagent reagent(const QString& unit, const QString& group, qint64 maker, const QString& maker_name) const {
    Reagent r;
    r.name = "总蛋白";
    r.pinyin = "ZDB";
    r.unit = unit;
    r.group = group;
    r.maker_id = maker;
    r.maker_name = maker_name;
    r.status = "1";
    return r;
  }

  int reagents() { return db().scalar("SELECT COUNT(*) FROM 试剂信息表").toInt(); }

  qint64 box = 0, tube = 0, chemistry = 0, serum = 0, roche = 0, abbott = 0;
  std::optional<testing_support::NamedRowsSweep> sweep;
};

TEST_F(ReagentDeletedRowsRaceTest, ASaveNamingAUnitGroupOrMakerDeletedMeanwhileIsRefusedByName) {
  // Stored with the values that survive, so the update half of each case has a valid row to work
  // on.
  const qint64 stored = add_reagent(db(), reagent("盒", "生化", roche, "罗氏")).key;
  ASSERT_GT(stored, 0);
  // The deletions go through a second connection while the saves use db(), which is how the two
  // workstations are played.
  const auto other = open_second_connection();
  ASSERT_EQ(remove_lookup_value(*other, schema::kUnits, "试剂单位", int(tube)), LookupStatus::Done);
  ASSERT_EQ(remove_lookup_value(*other, schema::kReagentGroups, "试剂组别", int(serum)), LookupStatus::Done);
  ASSERT_EQ(remove_partner(*other, PartnerMode::Manufacturer, abbott, "雅培"), PartnerStatus::Done);
  // Counted after the three deletions, so the comparison at the end covers the refused saves
  // alone.
  const int logged = int(log_items().size());
  // Each case swaps one of the three names for its deleted counterpart and keeps the other two
  // valid, so the refusal has a single possible cause.
  const struct {
    Reagent r;
    const char* refusal;
  } cases[] = {
      {reagent("支", "生化", roche, "罗氏"), "试剂单位〖支〗已被删除，不能保存试剂信息！"},
      {reagent("盒", "血清", roche, "罗氏"), "试剂组别〖血清〗已被删除，不能保存试剂信息！"},
      {reagent("盒", "生化", abbott, "雅培"), "生产厂家〖雅培〗已被删除，不能保存试剂信息！"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.refusal);
    const platform::WriteResult added = add_reagent(db(), c.r);
    EXPECT_EQ(added.status, platform::WriteStatus::Deleted);
    EXPECT_EQ(added.refusal, c.refusal);
    EXPECT_EQ(reagents(), 1);
    // The same reagent aimed at the stored key: an update must be refused with the same words as
    // an insert.
    Reagent changed = c.r;
    changed.id = stored;
    const platform::WriteResult updated = update_reagent(db(), changed, false);
    EXPECT_EQ(updated.status, platform::WriteStatus::Deleted);
    EXPECT_EQ(updated.refusal, c.refusal);
    // Read back from the database, since a refused update must leave the old unit, group and maker
    // in place.
    const auto now = read_reagent(db(), stored);
    ASSERT_TRUE(now);
    EXPECT_EQ(QStringList({now->unit, now->group, QString::number(now->maker_id)}),
              QStringList({"盒", "生化", QString::number(roche)}));
  }
  EXPECT_EQ(int(log_items().size()), logged);
}

TEST_F(ReagentDeletedRowsRaceTest, AUnitGroupOrMakerDeletedAfterTheSaveIsRefusedAsInUse) {
  // The opposite order: the reagent is saved first with the values the other connection then tries
  // to delete. With a second entry in both lookup categories, InUse cannot be mistaken for the
  // last-value refusal.
  ASSERT_TRUE(add_reagent(db(), reagent("支", "血清", abbott, "雅培")));
  const auto other = open_second_connection();
  EXPECT_EQ(remove_lookup_value(*other, schema::kUnits, "试剂单位", int(tube)), LookupStatus::InUse);
  EXPECT_EQ(remove_lookup_value(*other, schema::kReagentGroups, "试剂组别", int(serum)), LookupStatus::InUse);
  EXPECT_EQ(remove_partner(*other, PartnerMode::Manufacturer, abbott, "雅培"), PartnerStatus::InUse);
}

}  // namespace
