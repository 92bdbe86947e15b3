// The first start on a store of the previous version: a window shows the upgrade from before its
// first step, and a second copy started meanwhile is refused rather than upgrading too.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QSignalSpy>
#include <functional>

#include "schema/schema.h"
#include "shell/single_instance.h"
#include "shell/start.h"
#include "shell/start_fixture.h"
#include "shell/upgrade_window.h"
#include "support/catalogue.h"
#include "support/fixture.h"
#include "support/store_seed.h"

namespace {

// Runs `seen` as an upgrade window is about to show.
class ShowWatch : public QObject {
 public:
  // A filter on the application object sees the events of the other objects in its thread, so the
  // window is caught although prepare_start makes it itself. `seen` runs inside the delivery of
  // the event: prepare_start goes on only after it returns.
  explicit ShowWatch(std::function<void(shell::UpgradeWindow&)> seen) : seen_(std::move(seen)) {
    qApp->installEventFilter(this);
  }
  ~ShowWatch() override { qApp->removeEventFilter(this); }
  int shown = 0;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show)
      if (auto* w = qobject_cast<shell::UpgradeWindow*>(watched)) {
        ++shown;
        seen_(*w);
      }
    // False passes the event on, so the window still shows as usual.
    return false;
  }

 private:
  std::function<void(shell::UpgradeWindow&)> seen_;
};

class StartUpgradeTest : public testing_support::StartFixture {};

TEST_F(StartUpgradeTest, TheUpgradeShowsItsWindowBeforeItsFirstStepAndASecondCopyMeanwhileIsRefused) {
  use_database_at_version(27);
  testing_support::exec_ok(db(), "INSERT INTO 试剂信息表 (试剂名称) VALUES ('甲')");
  shell::SingleInstance instance(run_dir());
  ASSERT_TRUE(instance.acquire());
  QSignalSpy asked_to_show(&instance, &shell::SingleInstance::show_requested);

  // Start values that the checks below reject: if no window showed, the version would stay -1 and
  // closable true, and the test would fail rather than pass unnoticed.
  int version_at_show = -1;
  QString heading, step;
  bool closable = true;
  std::optional<int> second_copy;
  ShowWatch watch([&](shell::UpgradeWindow& w) {
    // A connection of its own sees what is committed, not what the upgrading connection still
    // holds open; reading 27 means that no step has been committed yet.
    version_at_show = schema::schema_version(*open_second_connection());
    heading = w.heading->text();
    step = w.step->text();
    closable = w.close();  // refused: the upgrade cannot be left halfway
    // Competes for the same run_dir() while `instance` holds it, so this copy has to be turned
    // away in the middle of the first one's upgrade.
    shell::SingleInstance second(run_dir());
    second_copy = shell::refuse_second_copy(second);
  });
  const core::StartCheck check = shell::prepare_start(instance);
  EXPECT_TRUE(check.ok);
  EXPECT_EQ(check.notice, "");
  EXPECT_EQ(watch.shown, 1);
  EXPECT_EQ(version_at_show, 27);
  EXPECT_EQ(heading, QStringLiteral("正在将软件数据库从版本27升级到版本%1，请稍候……").arg(schema::latest_version()));
  EXPECT_EQ(step, QStringLiteral("第1步（共%1步）：统计试剂变动的金额合计……").arg(schema::latest_version() - 27));
  EXPECT_FALSE(closable);
  EXPECT_EQ(second_copy, 0);
  EXPECT_EQ(desktop->last_message(), "《禾檀栎蕴》已运行，请在托盘区将其激活!");
  // The request may have arrived during the upgrade or still be on its way. wait() needs a further
  // signal, so it is tried only when none has been counted.
  EXPECT_TRUE(asked_to_show.count() == 1 || asked_to_show.wait());
  EXPECT_EQ(schema::schema_version(db()), schema::latest_version());

  // Up to date: no window at all.
  EXPECT_TRUE(shell::prepare_start(instance).ok);
  EXPECT_EQ(watch.shown, 1);
}

// Totals triggers another writer dropped: the start's recount runs behind the window, which says
// what it does.
TEST_F(StartUpgradeTest, TheStartsRepairOfTheTotalsShowsItsWindow) {
  testing_support::exec_ok(db(),
                           "INSERT INTO 试剂变动 (变动标志, 登记日期, 数量, 单价) VALUES ('1', '2017-03-01', 2, 3)");
  // On PostgreSQL a trigger calls a function, and CASCADE takes the triggers along with it; on
  // SQLite the trigger holds its own statements and is dropped by name.
  testing_support::exec_ok(
      db(), testing_support::on_postgresql() ? "DROP FUNCTION 试剂变动_计总 CASCADE" : "DROP TRIGGER 试剂变动_计入");
  shell::SingleInstance instance(run_dir());
  ASSERT_TRUE(instance.acquire());
  QString heading, step;
  ShowWatch watch([&](shell::UpgradeWindow& w) {
    heading = w.heading->text();
    step = w.step->text();
  });
  const core::StartCheck check = shell::prepare_start(instance);
  EXPECT_TRUE(check.ok);
  EXPECT_EQ(check.notice, "");
  EXPECT_EQ(watch.shown, 1);
  EXPECT_EQ(heading, "正在重新统计试剂变动的金额合计，请稍候……");
  EXPECT_EQ(step, "重建记录试剂变动金额合计的触发器，重新统计金额合计……");
  EXPECT_TRUE(schema::totals_triggers_intact(db()));
  EXPECT_EQ(testing_support::movement_totals_mismatch(db()), "");
}

// Each step says what it does.
TEST_F(StartUpgradeTest, EachStepOfTheWindowHasItsOwnLabel) {
  const struct {
    schema::UpgradeWork work;
    int step_number;
    const char* step;
  } cases[] = {
      {schema::UpgradeWork::Structure, 2, "第2步（共7步）：调整数据表和索引……"},
      {schema::UpgradeWork::SortKeys, 3, "第3步（共7步）：生成试剂名称的拼音排序……"},
      {schema::UpgradeWork::Totals, 4, "第4步（共7步）：统计试剂变动的金额合计……"},
      {schema::UpgradeWork::Quantities, 6, "第6步（共7步）：统计每种试剂变动的数量合计……"},
      {schema::UpgradeWork::Edges, 7, "第7步（共7步）：读出每种试剂变动的首末日期……"},
  };
  shell::UpgradeWindow w;
  const int latest = schema::latest_version();
  for (const auto& c : cases) {
    // The step number is the target version less the starting one, and the total is the latest
    // less the starting one: from latest - 7 to latest - 7 + 2 reads as step 2 of 7.
    w.show_stage({latest - 7, latest - 7 + c.step_number, c.work, 0, 0});
    EXPECT_EQ(w.step->text(), QString::fromUtf8(c.step));
  }
  // A recount begins and ends at the latest version, so its label has no step number. With 1 of 4
  // done the bar stands at 1 / 4 x 1000 = 250.
  w.show_stage({latest, latest, schema::UpgradeWork::Recount, 1, 4});
  EXPECT_EQ(w.heading->text(), "正在重新统计试剂变动的金额合计，请稍候……");
  EXPECT_EQ(w.step->text(), "重新统计试剂变动的金额合计……");
  EXPECT_EQ(w.bar->value(), 250);
}

}  // namespace
