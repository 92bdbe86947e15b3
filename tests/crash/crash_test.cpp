// Postings killed at random instants and postings racing each other leave a store whose stock,
// department stock and log agree with what was committed.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>
#include <cstdio>
#include <deque>
#include <memory>
#include <random>

#include "core/installation.h"
#include "posting_driver.h"
#include "store_checks.h"
#include "support/fixture.h"
#include "support/store_seed.h"

namespace crash_test {
namespace {

using testing_support::AppFixture;

class CrashTest : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    testing_support::seed_store(db());
    testing_support::StoreSeed(db()).lookup(1, kDriverDepartment, 1);
  }

  QString action_log() const { return run_dir() + QStringLiteral("/actions.log"); }

  // Read through a connection of its own, closed before the next driver posts: a restore may have
  // put another database file in place since.
  QStringList violations() {
    platform::Database fresh;
    if (!fresh.open(core::database_location())) return {QStringLiteral("database not openable: ") + fresh.last_error()};
    return store_violations(fresh, action_log(), !testing_support::on_postgresql()) + file_violations(run_dir());
  }

  // Starts a driver; it opens the database and waits for go().
  void launch(QProcess& driver, unsigned seed, int actions, bool split_issue = false) {
    QStringList args = {QStringLiteral("--drive"), run_dir(), action_log(), QString::number(seed),
                        QString::number(actions)};
    if (split_issue) args << QStringLiteral("--split-issue");
    driver.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    driver.start(QCoreApplication::applicationFilePath(), args);
  }
  // The driver's next line ("ready", then "." per action); false when none came.
  static bool next_line(QProcess& driver) {
    while (!driver.canReadLine())
      if (!driver.waitForReadyRead(30000)) return false;
    driver.readLine();
    return true;
  }
  static bool go(QProcess& driver) {
    if (!next_line(driver)) return false;
    driver.write("go\n");
    return driver.waitForBytesWritten(30000);
  }

  struct KillRun {
    int kills = 0;
    int violated = 0;  // kills after which a check failed
    QStringList first;
  };
  // Kills a posting driver at a random instant, `kills` times, checking the store after each.
  // A few drivers start ahead, each waiting for its turn, as starting one costs more than a round.
  // The instant is counted in the driver's own actions, as they take ten times longer on a busy
  // disk: a random number of them (0-3) are let finish, and the kill falls within the next, timed by
  // the actions seen so far.
  KillRun kill_repeatedly(int kills, bool split_issue, bool stop_at_violation) {
    // No connection of the test stays on a file a driver's restore replaces.
    db().close();
    KillRun run;
    std::mt19937 random(20171311);
    std::deque<std::unique_ptr<QProcess>> waiting;
    int launched = 0;
    const auto top_up = [&] {
      while (launched < kills && waiting.size() < 3) {
        waiting.push_back(std::make_unique<QProcess>());
        launch(*waiting.back(), unsigned(++launched), 0, split_issue);
      }
    };
    top_up();
    // Running means of an action's and of an opening restore's time, in milliseconds.
    double action_ms = 10, restore_ms = 100;
    QElapsedTimer clock;
    for (int i = 0; i < kills; ++i) {
      const std::unique_ptr<QProcess> driver = std::move(waiting.front());
      waiting.pop_front();
      if (!go(*driver)) {
        ADD_FAILURE() << "driver did not start, exit code " << driver->exitCode();
        break;
      }
      top_up();
      if (!next_line(*driver)) {
        ADD_FAILURE() << "driver did not open its database, exit code " << driver->exitCode();
        break;
      }
      const auto timed = [&](int actions, double& mean) {
        clock.start();
        for (int n = 0; n < actions; ++n)
          if (!next_line(*driver)) return false;
        if (actions > 0) mean = 0.8 * mean + 0.2 * double(clock.elapsed()) / actions;
        return true;
      };
      double window = restore_ms;
      bool ended = false;
      // A round that begins with a backup and restore is killed within them half the time.
      if (!restore_round(unsigned(i + 1)) || std::uniform_int_distribution<int>(0, 1)(random) == 0) {
        ended = restore_round(unsigned(i + 1)) && !timed(1, restore_ms);
        ended = ended || !timed(std::uniform_int_distribution<int>(0, 3)(random), action_ms);
        window = action_ms;
      }
      QThread::msleep(std::uniform_int_distribution<unsigned>(0, unsigned(1.5 * window) + 1)(random));
      if (ended || driver->state() != QProcess::Running) {
        ADD_FAILURE() << "driver ended by itself, exit code " << driver->exitCode();
        break;
      }
      driver->kill();
      driver->waitForFinished();
      ++run.kills;
      const QStringList found = violations();
      if (found.isEmpty()) continue;
      ++run.violated;
      if (run.first.isEmpty()) run.first = found.mid(0, 5);
      if (stop_at_violation) break;
    }
    for (const auto& driver : waiting) {
      driver->kill();
      driver->waitForFinished();
    }
    return run;
  }
};

int kill_count() {
  const int n = qEnvironmentVariableIntValue("REAGENT_CRASH_KILLS");
  return n > 0 ? n : 200;
}

TEST_F(CrashTest, KilledPostingsLeaveEveryCommittedActionWholeAndTheStockConsistent) {
  const KillRun run = kill_repeatedly(kill_count(), false, false);
  std::printf("kills: %d, violations: %d\n", run.kills, run.violated);
  EXPECT_EQ(run.violated, 0) << run.first.join(QLatin1Char('\n')).toStdString();
  // The kills did land among committed postings, regroupings, backups and restores.
  QFile log(action_log());
  ASSERT_TRUE(log.open(QIODevice::ReadOnly));
  const QByteArray text = log.readAll();
  const auto count = [&](const char* kind) {
    return text.count(QByteArray("\n") + kind) + (text.startsWith(kind) ? 1 : 0);
  };
  std::printf("regroupings: %d, backups begun: %d, backups made: %d, restores done: %d\n", int(count("G ")),
              int(count("y ")), int(count("Y ")), int(count("Z ")));
  for (const char* kind : {"R ", "G ", "y ", "Z "}) EXPECT_GT(count(kind), 0) << "no " << kind;
}

TEST_F(CrashTest, AnIssueDrawnOutsideItsMovementsTransactionIsCaught) {
  const KillRun run = kill_repeatedly(200, true, true);
  ASSERT_GT(run.violated, 0) << "after " << run.kills << " kills";
  // Caught as a batch holding less than its receipt less its draws.
  EXPECT_TRUE(run.first.join(QLatin1Char('\n')).contains(QStringLiteral(" left, "))) << run.first.join(QLatin1Char('\n')).toStdString();
}

TEST_F(CrashTest, TwoDriversRacingOnOneStoreKeepItConsistent) {
  QProcess first, second;
  launch(first, 7, 150);
  launch(second, 8, 150);
  ASSERT_TRUE(first.waitForReadyRead(30000) && second.waitForReadyRead(30000));
  first.write("go\n");
  second.write("go\n");
  ASSERT_TRUE(first.waitForFinished(120000));
  ASSERT_TRUE(second.waitForFinished(120000));
  EXPECT_EQ(first.exitCode(), 0);
  EXPECT_EQ(second.exitCode(), 0);
  EXPECT_EQ(violations(), QStringList());
  // The race took in postings of every kind.
  QFile log(action_log());
  ASSERT_TRUE(log.open(QIODevice::ReadOnly));
  const QByteArray text = log.readAll();
  QList<QByteArray> kinds = {"R ", "I ", "L ", "C ", "E ", "B ", "O ", "K ", "P ", "D ", "U ", "G "};
  if (!testing_support::on_postgresql()) kinds << "W ";
  for (const QByteArray& kind : kinds)
    EXPECT_TRUE(text.startsWith(kind) || text.contains("\n" + kind)) << "no committed " << kind.constData();
}

}  // namespace
}  // namespace crash_test
