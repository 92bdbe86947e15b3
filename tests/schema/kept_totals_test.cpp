// The movements' totals and the reagents' sort keys that the database keeps, against writers the
// program does not control (SQLite tools, a hand on the server, a restored backup, an older
// program), and the rounding of a value to whole millionths on both engines.
#include <gtest/gtest.h>

#include <cmath>

#include "core/installation.h"
#include "platform/database.h"
#include "platform/pinyin.h"
#include "platform/texts.h"
#include "schema/schema.h"
#include "support/catalogue.h"
#include "support/fixture.h"
#include "support/store_seed.h"

using testing_support::AppFixture;
using testing_support::exec_ok;
using testing_support::movement_totals_mismatch;

namespace {

const QString kInsertWithKey =
    "INSERT INTO 试剂变动 (变动ID, 变动标志, 登记日期, 试剂ID, 认领部门, 数量, 单价) VALUES (?, '1', '2017-03-11', ?, "
    "'检验科', ?, ?)";

class KeptTotalsTest : public AppFixture {
 protected:
  qint64 reagent_ = 0;
  void SetUp() override {
    AppFixture::SetUp();
    reagent_ = testing_support::StoreSeed(db()).reagent({.name = QStringLiteral("甲")});
  }
  qint64 post(platform::Database& on, double quantity, double price) {
    const qint64 id = on.insert(
        "INSERT INTO 试剂变动 (变动标志, 登记日期, 试剂ID, 认领部门, 数量, 单价) VALUES ('1', '2017-03-11', ?, "
        "'检验科', "
        "?, ?)",
        {reagent_, quantity, price});
    EXPECT_GT(id, 0) << on.last_error().toStdString();
    return id;
  }
  qint64 post(double quantity, double price) { return post(db(), quantity, price); }
  int movements() { return db().scalar("SELECT count(*) FROM 试剂变动").toInt(); }
};

// SQLite's REPLACE deletes the row it meets without its delete trigger, so the replaced row
// would stay counted beside the new one: a key already taken is refused whatever the form; a
// free key still takes any form, counted.
TEST_F(KeptTotalsTest, AReplaceOfAMovementKeyIsRefusedAndAFreeKeyCounted) {
  SKIP_ON_POSTGRESQL("SQLite's REPLACE forms");
  const qint64 kept = post(1000, 10000);  // 10,000,000 yuan
  const qint64 other = post(2, 5);
  const struct {
    const char* sql;
    QVariantList params;
    bool refused;
  } cases[] = {
      {"INSERT OR REPLACE INTO 试剂变动 (变动ID, 变动标志, 登记日期, 试剂ID, 数量, 单价) VALUES (?, '1', '2017-03-11', "
       "?, 1, 1)",
       {kept, reagent_},
       true},
      {"REPLACE INTO 试剂变动 (变动ID, 变动标志, 登记日期, 试剂ID, 数量, 单价) VALUES (?, '2', '2017-03-11', ?, 1, 1)",
       {kept, reagent_},
       true},
      {"INSERT OR IGNORE INTO 试剂变动 (变动ID, 变动标志, 登记日期, 试剂ID, 数量, 单价) VALUES (?, '1', '2017-03-11', "
       "?, 1, 1)",
       {kept, reagent_},
       true},
      {"INSERT OR FAIL INTO 试剂变动 (变动ID, 变动标志, 登记日期, 试剂ID, 数量, 单价) VALUES (?, '1', '2017-03-11', ?, "
       "1, 1)",
       {kept, reagent_},
       true},
      {"UPDATE OR REPLACE 试剂变动 SET 变动ID = ? WHERE 变动ID = ?", {kept, other}, true},
      {"REPLACE INTO 试剂变动 (变动ID, 变动标志, 登记日期, 试剂ID, 数量, 单价) VALUES (900, '1', '2017-03-11', ?, 3, "
       "7)",
       {reagent_},
       false},
      {"UPDATE OR REPLACE 试剂变动 SET 变动ID = 901 WHERE 变动ID = ?", {other}, false},
  };
  int rows = 2;
  for (const auto& c : cases) {
    EXPECT_EQ(db().exec(c.sql, c.params), !c.refused) << c.sql;
    if (!c.refused && QString(c.sql).startsWith("REPLACE")) ++rows;
    EXPECT_EQ(movements(), rows) << c.sql;
    EXPECT_EQ(movement_totals_mismatch(db()), "") << c.sql;
  }
  EXPECT_EQ(db().scalar("SELECT 数量 FROM 试剂变动 WHERE 变动ID = ?", {kept}).toDouble(), 1000.0);
}

// The server fires no row trigger at a TRUNCATE: the totals are emptied with the movements.
TEST_F(KeptTotalsTest, ATruncateOnTheServerEmptiesTheTotalsToo) {
  if (!testing_support::on_postgresql()) GTEST_SKIP() << "about the server's TRUNCATE";
  post(3, 7);
  post(1, 2.5);
  exec_ok(db(), "TRUNCATE 试剂变动");
  for (const schema::MovementTotals& t : schema::movement_totals())
    EXPECT_EQ(db().scalar("SELECT count(*) FROM " + t.table).toInt(), 0) << t.table.toStdString();
  post(2, 2);
  EXPECT_EQ(movement_totals_mismatch(db()), "");
}

// Triggers dropped, disabled or changed (a restored backup's, a hand's) are found at the next
// start, made again, and the postings made without them counted.
TEST_F(KeptTotalsTest, TheStartMakesMissingTriggersAgainAndRecounts) {
  const QString triggers = testing_support::movement_triggers(db());
  ASSERT_TRUE(schema::totals_triggers_intact(db()));  // else every start would recount
  // What is done to the triggers, then what a writer does without them.
  const QString bump = "UPDATE 试剂变动 SET 数量 = 数量 + 1";
  struct Damage {
    QStringList damage;
    QString write;
  };
  const std::vector<Damage>
      cases_sqlite =
          {{{"DROP TRIGGER 试剂变动_计入"}, bump},
           {{"DROP TRIGGER 试剂变动_键重"},
            "REPLACE INTO 试剂变动 (变动ID, 变动标志, 登记日期, 试剂ID, 数量, 单价) SELECT MIN(变动ID), '1', "
            "'2017-03-11', MIN(试剂ID), 1, 1 FROM 试剂变动"},
           {{"DROP TRIGGER 试剂变动_计改",
             "CREATE TRIGGER 试剂变动_计改 AFTER UPDATE OF 数量 ON 试剂变动 BEGIN SELECT 1; END"},
            bump}},
      cases_server = {
          {{"DROP FUNCTION 试剂变动_计总 CASCADE"}, bump},
          {{"DROP FUNCTION 试剂变动_清空 CASCADE"}, "TRUNCATE 试剂变动"},
          {{"ALTER TABLE 试剂变动 DISABLE TRIGGER 试剂变动_计总"}, bump},
          // The same function behind another event, condition or level.
          {{"DROP TRIGGER 试剂变动_计总 ON 试剂变动",
            "CREATE TRIGGER 试剂变动_计总 AFTER INSERT OR DELETE OR UPDATE OF 批号 ON 试剂变动 FOR EACH ROW "
            "EXECUTE FUNCTION 试剂变动_计总()"},
           bump},
          {{"DROP TRIGGER 试剂变动_计总 ON 试剂变动",
            "CREATE TRIGGER 试剂变动_计总 AFTER INSERT OR DELETE OR UPDATE OF 变动标志, 登记日期, 试剂ID, "
            "认领部门, 数量, 单价, 变动ID ON 试剂变动 FOR EACH ROW WHEN (false) EXECUTE FUNCTION "
            "试剂变动_计总()"},
           bump},
          {{"DROP TRIGGER 试剂变动_计总 ON 试剂变动",
            "CREATE TRIGGER 试剂变动_计总 AFTER INSERT OR DELETE OR UPDATE ON 试剂变动 FOR EACH STATEMENT "
            "EXECUTE FUNCTION 试剂变动_计总()"},
           bump}};
  const bool server = testing_support::on_postgresql();
  for (const auto& c : server ? cases_server : cases_sqlite) {
    const std::string what = c.damage.join("; ").toStdString();
    for (const QString& sql : c.damage) exec_ok(db(), sql);
    for (int i = 1; i <= 20; ++i) post(i, 0.5);
    exec_ok(db(), c.write);
    ASSERT_NE(movement_totals_mismatch(db()), "") << what;
    EXPECT_FALSE(schema::totals_triggers_intact(db())) << what;
    const core::StartCheck start = core::prepare_installation();
    EXPECT_TRUE(start.ok) << what;
    EXPECT_EQ(start.notice, "") << what;
    EXPECT_EQ(testing_support::movement_triggers(db()), triggers) << what;
    EXPECT_TRUE(schema::totals_triggers_intact(db())) << what;
    EXPECT_EQ(movement_totals_mismatch(db()), "") << what;
    post(4, 4);
    EXPECT_EQ(movement_totals_mismatch(db()), "") << what;
  }
}

// A reagent written by a program older than the sort key, or renamed by hand, is given the key of
// its name at the next start.
TEST_F(KeptTotalsTest, TheStartGivesEveryReagentTheSortKeyOfItsName) {
  testing_support::StoreSeed seed(db());
  const qint64 blank = seed.reagent({.name = QStringLiteral("乙醇")});
  const qint64 renamed = seed.reagent({.name = QStringLiteral("丙酮")});
  const qint64 typed = seed.reagent({.name = QStringLiteral("Tris缓冲液")});
  exec_ok(db(), "UPDATE 试剂信息表 SET 拼音排序 = '' WHERE 试剂ID = ?", {blank});
  exec_ok(db(), "UPDATE 试剂信息表 SET 试剂名称 = '氯化钠' WHERE 试剂ID = ?", {renamed});
  exec_ok(db(), "UPDATE 试剂信息表 SET 拼音排序 = 'AAA' WHERE 试剂ID = ?", {typed});
  exec_ok(db(), "INSERT INTO 试剂信息表 (试剂名称) VALUES ('葡萄糖')");  // as a program older than the key adds one
  ASSERT_TRUE(core::prepare_installation().ok);
  int reagents = 0;
  db().for_each_row("SELECT 试剂名称, 拼音排序 FROM 试剂信息表", {}, [&](const platform::Row& row) {
    ++reagents;
    EXPECT_EQ(row.text(1), platform::pinyin_sort_key(row.text(0))) << row.text(0).toStdString();
  });
  EXPECT_EQ(reagents, 5);
}

// A value in whole millionths is the program's own figure on both engines: half away from zero,
// also where the server's round() would go to the even neighbour.
TEST_F(KeptTotalsTest, AValueIsRoundedAsTheProgramRoundsItOnBothEngines) {
  const struct {
    double quantity, price;
  } cases[] = {{0.0001, 0.125},
               {-0.0001, 0.125},
               {0.0000025, 1},
               {0.0000035, 1},
               {1, -0.0000025},
               {3, 0.0000005},
               {0.49999999999999994, 0.000001},
               {1.5, 0.000001},
               {7, 3.3}};
  qint64 total = 0;
  for (const auto& c : cases) {
    const qint64 id = post(c.quantity, c.price);
    const qint64 expected = platform::value_millionths(c.quantity, c.price);
    total += expected;
    EXPECT_EQ(
        db().scalar("SELECT " + schema::movement_value_sql() + " FROM 试剂变动 WHERE 变动ID = ?", {id}).toLongLong(),
        expected)
        << c.quantity << " x " << c.price;
  }
  EXPECT_EQ(platform::value_millionths(0.0001, 0.125), 13);
  EXPECT_EQ(db().scalar("SELECT SUM(金额) FROM 试剂变动总计").toLongLong(), total);

  // No quantity x price lands on the largest double below a half millionth, where SQLite's ROUND
  // gives 1: the rounding itself, on such values bound as they are.
  for (const double v : {std::nextafter(0.5, 0.0), -std::nextafter(0.5, 0.0), 0.5, -0.5, 1.5, 2.5, -2.5,
                         std::nextafter(1.5, 0.0), 4503599627370495.5, 0.0})
    EXPECT_EQ(
        db().scalar("SELECT " + schema::rounded_whole_sql("x.v") + " FROM (SELECT CAST(? AS DOUBLE PRECISION) AS v) x",
                    {v})
            .toLongLong(),
        qint64(std::round(v)))
        << v;
}

// A store of the previous version: the step recounts every total, so a phantom a REPLACE left
// (SQLite) and values the server rounded to even are put right, and it ends with a new
// database's triggers.
TEST_F(KeptTotalsTest, TheUpgradeRecountsEveryTotalAndGuardsTheTriggers) {
  const auto old = new_database_at_version(31, "v31");
  const qint64 kept = post(*old, 1000, 10000);
  post(*old, 0.0001, 0.125);
  if (!testing_support::on_postgresql())
    exec_ok(*old, QString(kInsertWithKey).replace("INSERT", "INSERT OR REPLACE"), {kept, reagent_, 1, 1});
  ASSERT_NE(movement_totals_mismatch(*old), "");
  ASSERT_TRUE(schema::upgrade_database(*old));
  EXPECT_EQ(movement_totals_mismatch(*old), "");
  EXPECT_EQ(testing_support::movement_triggers(*old), testing_support::movement_triggers(db()));
}

}  // namespace
