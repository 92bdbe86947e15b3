#include <gtest/gtest.h>

#include <QFile>
#include <QHostInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>

#include "shell/single_instance.h"
#include "shell/start.h"
#include "support/fixture.h"

class SingleInstanceTest : public testing_support::AppFixture {};

TEST_F(SingleInstanceTest, ASecondCopyIsRefusedAndAsksTheFirstToShowItself) {
  shell::SingleInstance first(run_dir());
  ASSERT_TRUE(first.acquire());
  EXPECT_EQ(shell::refuse_second_copy(first), std::nullopt);  // the running copy itself goes on
  QSignalSpy shown(&first, &shell::SingleInstance::show_requested);

  shell::SingleInstance second(run_dir());
  EXPECT_EQ(shell::refuse_second_copy(second), 0);
  ASSERT_EQ(desktop->messages.size(), 1u);
  EXPECT_EQ(desktop->messages[0].text, "《禾檀栎蕴》已运行，请在托盘区将其激活!");
  EXPECT_EQ(desktop->messages[0].title, "禾檀软件友情提示：");
  EXPECT_EQ(desktop->messages[0].flags, platform::kIconInformation);
  EXPECT_TRUE(shown.count() == 1 || shown.wait());
  EXPECT_EQ(shown.count(), 1);
}

TEST_F(SingleInstanceTest, TheLockGoesWithTheCopyAndOtherRunDirectoriesAreApart) {
  QTemporaryDir other;
  {
    shell::SingleInstance first(run_dir());
    ASSERT_TRUE(first.acquire());
    shell::SingleInstance elsewhere(other.path());
    EXPECT_TRUE(elsewhere.acquire());
    EXPECT_NE(first.server_name(), elsewhere.server_name());
  }
  shell::SingleInstance later(run_dir());
  EXPECT_TRUE(later.acquire());
}

TEST_F(SingleInstanceTest, ALockLeftByACopyThatCrashedDoesNotBlockTheNextStart) {
  QProcess gone;
  gone.start("true");
  ASSERT_TRUE(gone.waitForStarted());
  const qint64 pid = gone.processId();
  ASSERT_TRUE(gone.waitForFinished());
  QFile lock(run_dir() + "/reagent-store.lock");
  ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
  lock.write(QByteArray::number(pid) + "\nreagent_store\n" + QHostInfo::localHostName().toUtf8() + "\n");
  lock.close();

  shell::SingleInstance next(run_dir());
  EXPECT_TRUE(next.acquire());
}
