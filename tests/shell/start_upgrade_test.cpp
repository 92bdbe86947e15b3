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
#include "support/store_seed.h"

namespace {

// Runs `seen` as an upgrade window is about to show.
class ShowWatch : public QObject {
 public:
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

  int version_at_show = -1;
  QString heading, step;
  bool closable = true;
  std::optional<int> second_copy;
  ShowWatch watch([&](shell::UpgradeWindow& w) {
    version_at_show = schema::schema_version(*open_second_connection());
    heading = w.heading->text();
    step = w.step->text();
    closable = w.close();  // refused: the upgrade cannot be left halfway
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
  EXPECT_TRUE(asked_to_show.count() == 1 || asked_to_show.wait());
  EXPECT_EQ(schema::schema_version(db()), schema::latest_version());

  // Up to date: no window at all.
  EXPECT_TRUE(shell::prepare_start(instance).ok);
  EXPECT_EQ(watch.shown, 1);
}

}  // namespace
