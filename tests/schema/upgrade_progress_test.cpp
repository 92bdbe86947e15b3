// What an upgrade tells the window that shows it: each step before it changes anything, and how
// far the long ones (the movements' totals, the reagents' sort keys) have got.
#include <gtest/gtest.h>

#include "platform/database.h"
#include "schema/schema.h"
#include "support/catalogue.h"
#include "support/fixture.h"
#include "support/store_seed.h"

using testing_support::exec_ok;

namespace {

QString work_name(schema::UpgradeWork work) {
  switch (work) {
    case schema::UpgradeWork::Totals: return "totals";
    case schema::UpgradeWork::Quantities: return "quantities";
    case schema::UpgradeWork::Edges: return "edges";
    case schema::UpgradeWork::SortKeys: return "sort keys";
    case schema::UpgradeWork::Recount: return "recount";
    case schema::UpgradeWork::Repair: return "repair";
    case schema::UpgradeWork::Structure: break;
  }
  return "structure";
}

class UpgradeProgressTest : public testing_support::AppFixture {
 protected:
  // Every stage as "from>version work done/total", and the database's version at the first.
  QStringList upgrade(platform::Database& old, bool count_totals, int* version_at_first = nullptr) {
    QStringList stages;
    schema::UpgradeOptions options;
    options.count_uncounted_totals = count_totals;
    options.progress = [&](const schema::UpgradeStage& s) {
      if (stages.isEmpty() && version_at_first) *version_at_first = schema::schema_version(old);
      stages << QStringLiteral("%1>%2 %3 %4/%5")
                    .arg(s.from)
                    .arg(s.version)
                    .arg(work_name(s.work))
                    .arg(s.done)
                    .arg(s.total);
    };
    EXPECT_EQ(schema::bring_up_to_date(old, options).status, schema::UpgradeStatus::Current);
    return stages;
  }
};

TEST_F(UpgradeProgressTest, EachStepIsToldBeforeItRunsAndTheLongOnesTellHowFarTheyHaveGot) {
  use_database_at_version(27);
  for (const char* name : {"甲", "乙", "丙"})
    exec_ok(db(), "INSERT INTO 试剂信息表 (试剂名称) VALUES (?)", {QString::fromUtf8(name)});
  exec_ok(db(), "INSERT INTO 试剂变动 (变动标志, 登记日期, 数量, 单价) VALUES ('1', '2017-03-01 00:00:00', 2, 3)");
  int version_at_first = -1;
  const QStringList stages = upgrade(db(), true, &version_at_first);
  EXPECT_EQ(version_at_first, 27);
  // 28 fills two totals, 31 one: each after the check that they fit.
  const QStringList known = {"27>28 totals 0/0",    "27>28 totals 1/3",    "27>28 totals 2/3",    "27>28 totals 3/3",
                             "27>29 structure 0/0", "27>30 sort keys 0/0", "27>30 sort keys 3/3", "27>31 totals 0/0",
                             "27>31 totals 1/2",    "27>31 totals 2/2"};
  EXPECT_EQ(stages.mid(0, known.size()), known) << stages.join('\n').toStdString();
  // Every later step is told too, as what it does.
  for (const char* step : {"27>32 totals 0/0", "27>33 quantities 0/0", "27>34 edges 0/0"})
    EXPECT_TRUE(stages.contains(QString::fromUtf8(step))) << step << "\n" << stages.join('\n').toStdString();
  for (int v = 32; v <= schema::latest_version(); ++v)
    EXPECT_TRUE(stages.filter(QStringLiteral("27>%1 ").arg(v)).size() > 0) << v;

  // Up to date: nothing to tell, nothing shown.
  EXPECT_EQ(upgrade(db(), true), QStringList());

  // Totals left not counted are counted by the start, with their own stages.
  exec_ok(db(), "INSERT INTO 试剂变动月计 (变动标志, 月份, 金额, 笔数) VALUES ('', '未计', 0, 0)");
  exec_ok(db(), "UPDATE 试剂变动月计 SET 金额 = 0 WHERE 变动标志 = '1'");
  EXPECT_FALSE(schema::movement_totals_counted(db()));
  EXPECT_EQ(upgrade(db(), false), QStringList());
  const QString latest = QString::number(schema::latest_version());
  QStringList recount;
  for (const char* part : {"0/0", "1/4", "2/4", "3/4", "4/4"})
    recount << latest + ">" + latest + " recount " + QString::fromUtf8(part);
  EXPECT_EQ(upgrade(db(), true), recount);
  EXPECT_TRUE(schema::movement_totals_counted(db()));
  EXPECT_EQ(testing_support::movement_totals_mismatch(db()), "");
}

}  // namespace
