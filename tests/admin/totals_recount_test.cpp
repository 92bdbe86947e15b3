// The administrator's recount of the movements' kept totals from the database window.
#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>

#include "admin/database_upgrade_window.h"
#include "admin/totals_recount_data.h"
#include "core/message_titles.h"
#include "support/catalogue.h"
#include "support/fixture.h"
#include "support/store_seed.h"

using testing_support::exec_ok;

namespace {

class TotalsRecountTest : public testing_support::AppFixture {
 protected:
  void post_some() {
    const qint64 reagent = testing_support::StoreSeed(db()).reagent({.name = QStringLiteral("甲")});
    for (const char* day : {"2017-01-05", "2017-02-07", "2017-03-11"})
      exec_ok(db(),
              "INSERT INTO 试剂变动 (变动标志, 登记日期, 试剂ID, 认领部门, 数量, 单价) VALUES ('1', ?, ?, '检验科', 3, "
              "2.5)",
              {QString::fromUtf8(day), reagent});
  }
  // Totals gone wrong as a writer round the triggers leaves them.
  void spoil_totals() {
    exec_ok(db(), "UPDATE 试剂变动月计 SET 金额 = 金额 + 7");
    exec_ok(db(), "DELETE FROM 试剂变动总计");
    exec_ok(db(),
            "INSERT INTO 变动部门月计 (变动标志, 月份, 认领部门, 金额, 笔数) VALUES ('2', '2016-01', '外科', 5, 1)");
    ASSERT_NE(testing_support::movement_totals_mismatch(db()), "");
  }
};

TEST_F(TotalsRecountTest, TheButtonRecountsEveryTotalShowsItsProgressAndIsLogged) {
  post_some();
  spoil_totals();
  admin::DatabaseUpgradeWindow w(nullptr, 0);
  ASSERT_TRUE(w.connected());
  EXPECT_EQ(w.按钮_重算合计->text(), "重算变动合计");
  w.按钮_重算合计->click();
  EXPECT_EQ(testing_support::movement_totals_mismatch(db()), "");
  EXPECT_GT(w.进度条_重算->maximum(), 1);
  EXPECT_EQ(w.进度条_重算->value(), w.进度条_重算->maximum());
  EXPECT_TRUE(w.编辑框1->toPlainText().endsWith("[试剂变动]表--金额合计重算成功\n"));
  ASSERT_EQ(desktop->messages.size(), 1u);
  EXPECT_EQ(desktop->messages[0].text, "试剂变动的金额合计已按变动记录重新计算！");
  EXPECT_EQ(desktop->messages[0].title, core::kStudioTitle);
  EXPECT_EQ(desktop->messages[0].flags, platform::kIconInformation);
  EXPECT_TRUE(log_items().contains("软件设置|重算试剂变动金额合计")) << log_items().join("\n").toStdString();
}

// The progress runs up step by step to its end; a recount that cannot be written leaves the
// totals as they were and logs nothing.
TEST_F(TotalsRecountTest, TheProgressRunsToItsEndAndAFailedRecountChangesNothing) {
  post_some();
  std::vector<std::pair<int, int>> heard;
  ASSERT_TRUE(admin::recount_movement_totals(db(), [&](int done, int total) { heard.emplace_back(done, total); }).done);
  ASSERT_GE(heard.size(), 2u);
  for (size_t i = 0; i < heard.size(); ++i) {
    EXPECT_EQ(heard[i].first, int(i));
    EXPECT_EQ(heard[i].second, heard[0].second);
  }
  EXPECT_EQ(heard.back().first, heard.back().second);

  spoil_totals();
  const QString spoiled = testing_support::joined_texts(db(), "SELECT 金额 FROM 试剂变动月计 ORDER BY 月份");
  const int logged = int(log_items().size());
  ASSERT_TRUE(testing_support::set_read_only(db(), true));
  EXPECT_FALSE(admin::recount_movement_totals(db()).done);
  ASSERT_TRUE(testing_support::set_read_only(db(), false));
  EXPECT_EQ(testing_support::joined_texts(db(), "SELECT 金额 FROM 试剂变动月计 ORDER BY 月份"), spoiled);
  EXPECT_EQ(int(log_items().size()), logged);
}

// The totals of many reagents: the recount's journal inside the logged transaction grows past a
// megabyte, which SQLite once refused as a full disk.
TEST_F(TotalsRecountTest, TheTotalsOfManyReagentsAreRecounted) {
  exec_ok(
      db(),
      "INSERT INTO 试剂变动 (变动标志, 登记日期, 试剂ID, 认领部门, 数量, 单价) WITH RECURSIVE n(x) AS (SELECT 1 UNION "
      "ALL SELECT x + 1 FROM n WHERE x < 15000) SELECT '2', '2017-03-01 10:00:00', x, '检验科', 1, 2 FROM n");
  exec_ok(db(), "UPDATE 试剂变动总计 SET 笔数 = 笔数 + 1");
  ASSERT_NE(testing_support::movement_totals_mismatch(db()), "");
  admin::DatabaseUpgradeWindow w(nullptr, 0);
  ASSERT_TRUE(w.connected());
  w.按钮_重算合计->click();
  ASSERT_EQ(desktop->messages.size(), 1u);
  EXPECT_EQ(desktop->messages[0].text, "试剂变动的金额合计已按变动记录重新计算！");
  EXPECT_EQ(testing_support::movement_totals_mismatch(db()), "");
}

}  // namespace
