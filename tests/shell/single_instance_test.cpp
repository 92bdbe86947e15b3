/*
 * Checks that one run directory admits one running copy, by making several SingleInstance objects
 * in one process and letting them compete for it. The first to acquire holds the directory until
 * it is destroyed; a later one is refused and signals the first through a socket in the runtime
 * folder. StartFixture gives each test its own runtime folder, so sockets of different tests stay
 * apart. The last test does its acquiring in a child process, because it gives up its rights
 * there.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include <QFile>
#include <QFileInfo>
#include <QHostInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>

#include "shell/single_instance.h"
#include "shell/start.h"
#include "shell/start_fixture.h"
#include "support/unprivileged.h"

class SingleInstanceTest : public testing_support::StartFixture {};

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
  // The signal may have arrived during the refusal or may still need the event loop. The count is
  // looked at first, since wait() reports only a signal that comes while it waits.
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
  // The first copy was destroyed at the end of the block above, which is what frees the directory
  // for this one.
  shell::SingleInstance later(run_dir());
  EXPECT_TRUE(later.acquire());
}

TEST_F(SingleInstanceTest, ALockLeftByACopyThatCrashedDoesNotBlockTheNextStart) {
  QProcess gone;
  gone.start("true");
  ASSERT_TRUE(gone.waitForStarted());
  // Read while the process counts as running, since QProcess gives 0 once it has finished. After
  // waitForFinished the number belongs to a process that has ended.
  const qint64 pid = gone.processId();
  ASSERT_TRUE(gone.waitForFinished());
  QFile lock(run_dir() + "/reagent-store.lock");
  ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
  // The host is this machine's own, so the process number can be looked up here and found to be
  // gone.
  lock.write(QByteArray::number(pid) + "\nreagent_store\n" + QHostInfo::localHostName().toUtf8() + "\n");
  lock.close();

  shell::SingleInstance next(run_dir());
  EXPECT_TRUE(next.acquire());
}

TEST_F(SingleInstanceTest, TheSocketLivesInTheUsersRuntimeFolder) {
  shell::SingleInstance first(run_dir());
  ASSERT_TRUE(first.acquire());
  EXPECT_TRUE(first.server_name().startsWith(runtime_dir() + "/")) << first.server_name().toStdString();
  EXPECT_TRUE(QFileInfo(first.server_name()).exists());
}

TEST_F(SingleInstanceTest, AReadOnlyRunDirectoryStillAllowsOneCopyOnly) {
  // Both folders change owner before the mode is set and the rights are dropped. Root would write
  // to a 0555 directory regardless, so the check means something only as an ordinary user.
  testing_support::hand_over_to_unprivileged_user(run_dir());
  testing_support::hand_over_to_unprivileged_user(runtime_dir());
  testing_support::set_mode(run_dir(), 0555);
  // EXPECT_EXIT runs the block in a child process, so this process keeps its rights. Exit code 2
  // means the rights could not be dropped, 1 that the wrong copies ran, 0 that only the first did.
  EXPECT_EXIT(
      {
        if (!testing_support::drop_to_unprivileged_user()) std::_Exit(2);
        shell::SingleInstance first(run_dir());
        const bool first_runs = first.acquire();
        shell::SingleInstance second(run_dir());
        const bool second_runs = second.acquire();
        std::fprintf(stderr, "first %d second %d\n", first_runs, second_runs);
        std::_Exit(first_runs && !second_runs ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
  testing_support::set_mode(run_dir(), 0700);
}
