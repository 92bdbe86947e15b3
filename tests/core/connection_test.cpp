/*
 * Checks on a PostgreSQL server how platform::Database reuses server sessions: closing a
 * connection can leave its session in a pool, and a later open of the same location takes it from
 * there. Sessions are told apart by the process id of their server backend. The fixture's own
 * connection, db(), stays open beside the ones under test and serves to count or end sessions from
 * outside. The pool size belongs to the class and not to a connection, so it is set before the
 * closes that depend on it and put back to 0 after each test.
 */
#include <gtest/gtest.h>

#include <QThread>

#include "platform/database.h"
#include "support/fixture.h"

namespace {

using testing_support::AppFixture;

class KeptConnectionTest : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    platform::Database::keep_closed_server_connections(1);
  }
  void TearDown() override {
    platform::Database::keep_closed_server_connections(0);
    AppFixture::TearDown();
  }
  static qint64 session(const platform::Database& d) { return d.scalar("SELECT pg_backend_pid()").toLongLong(); }
};

// Runs with the pool of one from SetUp, so each close leaves at most one session for the next
// open, and comparing process ids shows whether it was handed on.
TEST_F(KeptConnectionTest, AClosedSessionServesTheNextOpenUnlessItWasInATransactionOrHasEnded) {
  if (!testing_support::on_postgresql()) GTEST_SKIP() << "about server sessions";
  const platform::DatabaseLocation location = db().location();

  platform::Database first;
  ASSERT_TRUE(first.open(location));
  const qint64 kept = session(first);
  first.close();
  platform::Database second;
  ASSERT_TRUE(second.open(location));
  EXPECT_EQ(session(second), kept);

  // Closed inside a transaction: the session ends and rolls the transaction back.
  ASSERT_TRUE(second.begin(platform::unchecked()));
  // The row marks the open transaction: had it been committed, or the session handed on with it,
  // the count from the third connection would not be 0.
  ASSERT_TRUE(second.exec("INSERT INTO 用户操作信息 (操作类别, 操作事项) VALUES ('t', 'open')"));
  second.close();
  platform::Database third;
  ASSERT_TRUE(third.open(location));
  EXPECT_NE(session(third), kept);
  EXPECT_EQ(third.scalar("SELECT count(*) FROM 用户操作信息 WHERE 操作事项 = 'open'").toInt(), 0);

  // A kept session the server ended is not handed on.
  const qint64 ended = session(third);
  third.close();
  // Ended from the fixture's connection while it lies in the pool, so the next open has to notice
  // that the session is dead and make a new one.
  ASSERT_TRUE(db().exec("SELECT pg_terminate_backend(CAST(? AS integer))", {ended}));
  platform::Database fourth;
  ASSERT_TRUE(fourth.open(location));
  EXPECT_NE(session(fourth), ended);
  EXPECT_EQ(fourth.scalar("SELECT 1").toInt(), 1);
}

TEST_F(KeptConnectionTest, TheSessionClosedLastServesFirstAndAFullPoolEndsTheOldest) {
  if (!testing_support::on_postgresql()) GTEST_SKIP() << "about server sessions";
  platform::Database::keep_closed_server_connections(2);
  const platform::DatabaseLocation location = db().location();

  platform::Database a, b, c;
  ASSERT_TRUE(a.open(location));
  ASSERT_TRUE(b.open(location));
  ASSERT_TRUE(c.open(location));
  // Read while the three are open, since a closed connection can no longer be asked for its
  // process id.
  const qint64 oldest = session(a), middle = session(b), newest = session(c);
  a.close();
  b.close();
  c.close();  // the pool holds two: the first closed ends
  // The server process ends a moment after its client hangs up.
  const auto alive = [&] {
    return db().scalar("SELECT count(*) FROM pg_stat_activity WHERE pid = CAST(? AS integer)", {oldest}).toInt() > 0;
  };
  // Polls for up to 100 × 20 ms, about two seconds, and stops as soon as the process is gone.
  for (int wait = 0; wait < 100 && alive(); ++wait) QThread::msleep(20);
  EXPECT_FALSE(alive());

  platform::Database d, e, f;
  ASSERT_TRUE(d.open(location));
  ASSERT_TRUE(e.open(location));
  ASSERT_TRUE(f.open(location));
  // The pool holds middle and newest, in order of closing. The opens take newest, then middle, and
  // the third finds the pool empty and gets a session of its own.
  EXPECT_EQ(session(d), newest);
  EXPECT_EQ(session(e), middle);
  EXPECT_NE(session(f), oldest);
}

}  // namespace

namespace {

TEST_F(KeptConnectionTest, SessionsMadeReadyAheadServeTheNextOpensAndNeverExceedWhatIsKept) {
  if (!testing_support::on_postgresql()) GTEST_SKIP() << "about server sessions";
  platform::Database::keep_closed_server_connections(2);
  const platform::DatabaseLocation location = db().location();
  const auto sessions = [&] {
    return db().scalar("SELECT count(*) FROM pg_stat_activity WHERE datname = current_database()").toInt();
  };
  // The count includes the fixture's own session, so the checks below compare with this starting
  // number and not with an absolute one.
  const int before = sessions();
  platform::Database::ready_kept_connections(location, 3);  // two are kept
  EXPECT_EQ(sessions(), before + 2);
  platform::Database::ready_kept_connections(location, 2);  // already there
  EXPECT_EQ(sessions(), before + 2);

  platform::Database a, b;
  ASSERT_TRUE(a.open(location));
  ASSERT_TRUE(b.open(location));
  // Two connections open at once must not share a session; the unchanged total then shows that
  // both came from the pool.
  EXPECT_NE(session(a), session(b));
  EXPECT_EQ(sessions(), before + 2);

  // A file has no sessions to ready.
  platform::Database::ready_kept_connections(platform::DatabaseLocation(), 2);
  EXPECT_EQ(sessions(), before + 2);
}

}  // namespace
