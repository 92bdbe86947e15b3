// A store of an earlier version holding a line worth more than the movements' totals can count
// (a price typed into the quantity box): the start runs every step that does not need the
// totals, the totals stay marked as not counted and the overview says so; once the line is
// mended the next start counts them.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHelpEvent>
#include <QLabel>

#include "catalogue/reagent_data.h"
#include "core/connection.h"
#include "core/installation.h"
#include "core/program_values.h"
#include "core/session.h"
#include "receiving/receipt_data.h"
#include "schema/schema.h"
#include "stock/overview_window.h"
#include "support/catalogue.h"
#include "support/fixture.h"
#include "support/store_seed.h"

using testing_support::exec_ok;

namespace {

// The event has to come first: the balloon's text is put together while the label handles it, and
// toolTip() read without it would give whatever was set before.
QString hover(QLabel* label) {
  QHelpEvent event(QEvent::ToolTip, QPoint(2, 2), label->mapToGlobal(QPoint(2, 2)));
  QApplication::sendEvent(label, &event);
  return label->toolTip();
}

// Sets near expiry to 30 days, which decides the near-expiry figure of the windows opened here.
// The store itself is chosen by each test through use_database_at_version, since the rows must be
// in place before the upgrade runs.
class UncountedTotalsTest : public testing_support::AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    core::init_globals();
    core::session().near_expiry_days = 30;
  }
  void TearDown() override {
    core::release_globals();
    AppFixture::TearDown();
  }
};

TEST_F(UncountedTotalsTest, AStoreWithALineTheTotalsCannotCountIsUpgradedAndCountsThemOnceMended) {
  // Received amounts for all time, year, quarter, month and today, in the order of the labels in
  // received. The oversized line is dated 1 March, so it spoils the first four, while today holds
  // only 2 × 3 = 6.00.
  const QString flag_figures[] = {"未统计", "未统计", "未统计", "未统计", "6.00"};
  // The line mended, or taken back as a cancelled slip is.
  const struct {
    // Both starting versions must reach the same result. Mending the quantity gives 10 × 100000 +
    // 6 = 1000006.00; deleting the line leaves 6.00.
    int version;
    const char* mend;
    const char* all_received;
  } cases[] = {{27, "UPDATE 试剂变动 SET 数量 = 10 WHERE 单号 = '[入]20170301-002'", "1000006.00"},
               {24, "DELETE FROM 试剂变动 WHERE 单号 = '[入]20170301-002'", "6.00"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.version);
    use_database_at_version(c.version);
    exec_ok(db(), "INSERT INTO 试剂信息表 (试剂名称, 拼音代码, 组别, 停用) VALUES ('丙', 'B', '生化', '1')");
    // exec_ok hands back no key, so the highest number is taken as that of the reagent just
    // inserted.
    const qint64 reagent = db().scalar("SELECT MAX(试剂ID) FROM 试剂信息表").toLongLong();
    exec_ok(
        db(),
        "INSERT INTO 试剂变动 (变动标志, 单号, 登记日期, 试剂ID, 数量, 单价) VALUES ('1', '[入]20170301-002', ?, ?, "
        "1000000000, 100000)",
        {QDate(2017, 3, 1), reagent});
    exec_ok(db(), "INSERT INTO 试剂变动 (变动标志, 登记日期, 试剂ID, 数量, 单价) VALUES ('1', ?, ?, 2, 3)",
            {QDate(2017, 3, 11), reagent});

    // The start succeeds although it has something to report: ok stays true and the notice names
    // the line by slip, day, reagent, quantity and price, enough for a user to find it.
    const core::StartCheck check = core::prepare_installation();
    EXPECT_TRUE(check.ok);
    EXPECT_TRUE(check.notice.contains("入库单[入]20170301-002 2017-03-01 〖丙〗 数量1000000000 单价100000"))
        << check.notice.toStdString();
    EXPECT_TRUE(check.notice.contains("金额合计即重新统计")) << check.notice.toStdString();
    // The schema version and the mark for counted totals are separate states. The store is at the
    // latest version here while its totals are still open.
    EXPECT_EQ(schema::schema_version(db()), schema::latest_version());
    EXPECT_FALSE(schema::movement_totals_counted(db()));

    // Receiving, issuing and the catalogue work meanwhile.
    catalogue::Reagent added;
    added.name = "阿";
    added.pinyin = "A";
    added.group = "生化";
    exec_ok(db(), "INSERT INTO 试剂基础设置 (FID, 内容, 序号) VALUES ('3', '生化', 1)");
    EXPECT_TRUE(catalogue::add_reagent(db(), added));
    QStringList listed;
    for (const catalogue::Reagent& r : catalogue::list_reagents(db(), {})) listed << r.name;
    // 阿 was added last but is listed first, in line with the codes A and B.
    EXPECT_EQ(listed, QStringList({"阿", "丙"}));
    EXPECT_EQ(receiving::search_reagents(db(), {}).size(), 2u);

    {
      // Lives in its own block so that it is gone before the later starts work on the store.
      stock::OverviewWindow w;
      ASSERT_TRUE(w.connected());
      QLabel* const received[] = {w.标签_所有入库, w.标签_本年入库, w.标签_本季入库, w.标签_本月入库, w.标签_今日入库};
      for (int i = 0; i < 5; ++i) EXPECT_EQ(received[i]->text(), flag_figures[i]) << i;
      // A balloon over an uncounted figure explains why instead of listing groups; today's figure
      // was counted and keeps its breakdown.
      EXPECT_TRUE(hover(w.标签_本年入库).startsWith("试剂变动的金额合计超出本软件能够记录的范围，未能统计。"));
      EXPECT_TRUE(hover(w.标签_今日入库).startsWith("试剂入库按组别统计金额:"));
    }
    // A window's connection leaves the count to the start.
    platform::Database window_db;
    EXPECT_TRUE(core::open_database_connection(window_db, nullptr));
    EXPECT_FALSE(schema::movement_totals_counted(db()));

    // Still not mended: the next start says so again.
    EXPECT_TRUE(core::prepare_installation().notice.contains("[入]20170301-002"));
    EXPECT_FALSE(schema::movement_totals_counted(db()));

    exec_ok(db(), QString::fromUtf8(c.mend));
    const core::StartCheck mended = core::prepare_installation();
    EXPECT_TRUE(mended.ok);
    EXPECT_EQ(mended.notice, "");
    EXPECT_TRUE(schema::movement_totals_counted(db()));
    EXPECT_EQ(testing_support::movement_totals_mismatch(db()), "");
    // A new window is needed, because figures are read only at opening.
    stock::OverviewWindow w;
    EXPECT_EQ(w.标签_所有入库->text(), c.all_received);
    EXPECT_EQ(w.标签_今日入库->text(), "6.00");
  }
}

// Here the oversized receipt is dated today and its goods are in stock, so today's figure and the
// stock amounts are hit as well. Figures that leave that line out must still come out right
// although the stored totals were never counted.
TEST_F(UncountedTotalsTest, FiguresPastWhatATotalHoldsSayNotCountedAndTheOthersComeFromTheMovements) {
  use_database_at_version(27);
  exec_ok(db(), "INSERT INTO 试剂信息表 (试剂名称, 拼音代码, 组别, 停用, 上限) VALUES ('丙', 'B', '生化', '1', 10)");
  const qint64 reagent = db().scalar("SELECT MAX(试剂ID) FROM 试剂信息表").toLongLong();
  const auto move = [&](const char* flag, const QDate& day, double quantity, double price) {
    exec_ok(db(), "INSERT INTO 试剂变动 (变动标志, 登记日期, 试剂ID, 数量, 单价) VALUES (?, ?, ?, ?, ?)",
            {QString::fromUtf8(flag), day, reagent, quantity, price});
  };
  // Today's receipt of 1,000,000,000 at 100,000 still in stock, beside ordinary movements and an
  // expired batch.
  move("1", QDate(2017, 3, 11), 1000000000, 100000);
  move("1", QDate(2016, 5, 1), 2, 3);
  move("3", QDate(2017, 3, 2), 1, 4);
  exec_ok(db(),
          "INSERT INTO 库存表 (试剂ID, 批号, 有效期, 数量, 单价) VALUES (?, 'A', '2018-01-01', 1000000000, 100000)",
          {reagent});
  exec_ok(db(), "INSERT INTO 库存表 (试剂ID, 批号, 有效期, 数量, 单价) VALUES (?, 'B', '2017-01-01', 2, 3)", {reagent});
  ASSERT_TRUE(core::prepare_installation().ok);
  ASSERT_FALSE(schema::movement_totals_counted(db()));

  stock::OverviewWindow w;
  ASSERT_TRUE(w.connected());
  const struct {
    QLabel* label;
    // Batch A is worth 1000000000 × 100000, which spoils every amount it belongs to: all stock
    // and, with the reagent's total above its limit of 10, the stock above limit. Batch B is
    // expired and gives 2 × 3 = 6.00. Batch A expires beyond the 30 days, so near expiry is 0.00,
    // and without a lower limit nothing is below one. The warning counts are numbers of rows, not
    // amounts, and stay exact.
    const char* text;
  } figures[] = {{w.标签_所有入库, "未统计"}, {w.标签_本年入库, "未统计"},   {w.标签_今日入库, "未统计"},
                 {w.标签_所有报损, "4.00"},   {w.标签_本月报损, "4.00"},     {w.标签_今日报损, "0.00"},
                 {w.标签_所有出库, "0.00"},   {w.标签_全部库存, "未统计"},   {w.标签_失效库存, "6.00"},
                 {w.标签_近效库存, "0.00"},   {w.标签_超上限库存, "未统计"}, {w.标签_超下限库存, "0.00"},
                 {w.透明标签_已过期, "1"},    {w.透明标签_超高, "1"},        {w.标签_全部试剂品种, "1"}};
  for (const auto& f : figures) EXPECT_EQ(f.label->text(), f.text) << f.label->objectName().toStdString();
  // Nothing failed to be read.
  EXPECT_EQ(desktop->last_message(), "");
  EXPECT_TRUE(hover(w.标签_今日入库).startsWith("试剂变动的金额合计超出本软件能够记录的范围，未能统计。"));
  // Unlike the movement balloon, the stock balloon keeps its list of groups and marks only the
  // amount as not counted.
  EXPECT_TRUE(hover(w.标签_全部库存).contains("1、生化:未统计")) << w.标签_全部库存->toolTip().toStdString();
  EXPECT_TRUE(hover(w.标签_所有报损).contains("1、生化:4.00元")) << w.标签_所有报损->toolTip().toStdString();
}

}  // namespace
