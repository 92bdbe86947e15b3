// A workstation whose network to the server is cut for a moment, at any moment of its work: the
// connection reaches the server over TCP through a proxy of the test's own that stands for the cable.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QThread>

#include "platform/database.h"
#include "support/fault_proxy.h"
#include "support/fixture.h"

using namespace testing_support;

namespace {

// After the cable is back the connection runs statements again within a few seconds.
constexpr qint64 kBackMs = 10000;
// Longer than the program takes for a slow failure (the server out of reach, not ended).
constexpr int kCutMs = 2500;

class NetworkCutTest : public AppFixture {
 protected:
  void SetUp() override {
    if (!on_postgresql()) GTEST_SKIP() << "about a database server";
    AppFixture::SetUp();
    ASSERT_TRUE(db().exec("CREATE TABLE cut_rows (slip TEXT, line INTEGER)"));
  }

  // A slip of three lines in one transaction, each line looked at (a read through the client
  // library) and written (through the driver: prepared, run, freed).
  static bool post_slip(platform::Database& d, const QString& slip) {
    platform::Transaction t(d, platform::unchecked());
    if (!t.active()) return false;
    for (int line = 1; line <= 3; ++line) {
      const platform::ResultSet written =
          d.query("SELECT count(*) FROM cut_rows WHERE slip = ? AND line = ?", {slip, line});
      if (!written.ok() || written.integer(0, 0) != 0 ||
          !d.exec("INSERT INTO cut_rows (slip, line) VALUES (?, ?)", {slip, line}))
        return false;
    }
    return t.commit();
  }
};

TEST_F(NetworkCutTest, TheConnectionWorksAgainWithinSecondsOfTheCableWhateverTheMomentOfTheCut) {
  FaultProxy cable(db().location(), kCutMs);
  ASSERT_TRUE(cable.ready());
  platform::Database window;
  ASSERT_TRUE(window.open(cable.location())) << window.last_error().toStdString();

  // The driver prepares, runs and frees each write as statements of their own; the client
  // library sends each read's text.
  struct Moment {
    const char* name;
    QByteArray sent;
    int occurrence;
    bool delivered;
    bool outcome_unknown;  // COMMIT reached the server, its answer did not come back
  };
  const Moment moments[] = {
      {"idle, outside a transaction", "", 0, false, false},
      {"between two statements of a transaction", "SELECT count(*) FROM cut_rows", 2, false, false},
      {"while a statement is prepared", "PREPARE", 1, true, false},
      {"while a write runs", "EXECUTE", 1, true, false},
      {"while the driver frees a statement", "DEALLOCATE", 1, true, false},
      {"while the driver frees the last statement before COMMIT", "DEALLOCATE", 3, true, false},
      {"in a read", "SELECT count(*) FROM cut_rows", 2, true, false},
      {"during COMMIT", "COMMIT", 1, true, true},
  };
  int slips = 0;
  for (const Moment& m : moments) {
    SCOPED_TRACE(m.name);
    ASSERT_TRUE(post_slip(window, QStringLiteral("before %1").arg(++slips))) << window.last_error().toStdString();
    cable.cut_when_sent(m.sent, m.occurrence, m.delivered);
    EXPECT_FALSE(post_slip(window, QStringLiteral("cut %1").arg(slips)));
    EXPECT_TRUE(cable.was_cut());
    EXPECT_EQ(window.write_failure() == platform::Database::WriteFailure::OutcomeUnknown, m.outcome_unknown);

    // The cable is back about when the post gives up; the same connection reads and posts again.
    QElapsedTimer back;
    back.start();
    while (window.scalar("SELECT 1").toInt() != 1 && back.elapsed() < kBackMs) QThread::msleep(200);
    EXPECT_LT(back.elapsed(), kBackMs);
    EXPECT_TRUE(post_slip(window, QStringLiteral("after %1").arg(slips))) << window.last_error().toStdString();
    EXPECT_EQ(
        db().scalar("SELECT count(*) FROM cut_rows WHERE slip = ?", {QStringLiteral("after %1").arg(slips)}).toInt(),
        3);
  }
}

}  // namespace
