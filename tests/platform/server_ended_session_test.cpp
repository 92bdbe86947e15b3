// A session the server itself ends during a long statement (an administrator, a fast restart):
// the server answered, so it is not to be taken for one out of reach.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "platform/database.h"
#include "support/fixture.h"

using namespace testing_support;

namespace {

class ServerEndedSessionTest : public AppFixture {
 protected:
  void SetUp() override {
    if (!on_postgresql()) GTEST_SKIP() << "about a database server";
    AppFixture::SetUp();
  }
};

TEST_F(ServerEndedSessionTest, ASessionEndedByTheServerAfterALongWaitLeavesTheServerOpenToEveryConnection) {
  const platform::DatabaseLocation location = db().location();
  // Through the driver and through the client library's own reads.
  const std::vector<std::function<bool(platform::Database&)>> long_statements = {
      [](platform::Database& d) { return d.exec("SELECT pg_sleep(30)"); },
      [](platform::Database& d) { return d.query("SELECT pg_sleep(30)").ok(); },
  };
  for (size_t i = 0; i < long_statements.size(); ++i) {
    SCOPED_TRACE(i);
    std::atomic<bool> ended{false};
    std::thread ender([&] {
      platform::Database admin;  // the connection belongs to this thread
      if (!admin.open_raw(location)) return;
      const QString sleeper =
          "SELECT pid FROM pg_stat_activity WHERE wait_event = 'PgSleep' AND datname = current_database()";
      QElapsedTimer waited;
      waited.start();
      while (waited.elapsed() < 20000 && admin.scalar(sleeper).toLongLong() == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      std::this_thread::sleep_for(std::chrono::milliseconds(2300));
      ended = admin.scalar("SELECT pg_terminate_backend(?)", {admin.scalar(sleeper)}).toBool();
    });
    {
      platform::Transaction t(db(), platform::unchecked());  // no second try on a new session
      ASSERT_TRUE(t.active());
      EXPECT_FALSE(long_statements[i](db()));
    }
    ender.join();
    ASSERT_TRUE(ended);
    platform::Database window;
    EXPECT_TRUE(window.open(location)) << window.last_error().toStdString();
    EXPECT_EQ(db().scalar("SELECT 1").toInt(), 1);
    EXPECT_FALSE(db().unreachable());
  }
}

}  // namespace
