#pragma once
// A small PostgreSQL cluster of the test's own, for tests that end sessions, hold commits or stop
// and start the server: the shared test cluster must go on serving the other tests.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QString>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "platform/database.h"
#include "schema/schema.h"
#include "support/fake_frame.h"
#include "support/fixture.h"
#include "support/programs.h"

namespace testing_support {

inline const QString kServerBin = "/usr/lib/postgresql/15/bin/";

class OwnClusterTest : public AppFixture {
 protected:
  // Starts the cluster in /tmp/<prefix>-<pid>, opens `store_` on it as its superuser, runs
  // `settings` there (each "ALTER SYSTEM ...", read again at once) and makes the tables.
  void start_cluster(const char* prefix, std::initializer_list<const char*> settings = {}) {
    cluster_ = QStringLiteral("/tmp/%1-%2").arg(QString::fromUtf8(prefix)).arg(::getpid());
    ASSERT_TRUE(run_program({REAGENT_TEST_POSTGRESQL_SCRIPT, "start", cluster_}));
    started_ = true;
    location_.engine = platform::Engine::PostgreSQL;
    location_.host = cluster_;
    location_.user = "reagent_test";
    location_.name = "postgres";
    ASSERT_TRUE(store_.open_raw(location_)) << store_.last_error().toStdString();
    for (const char* setting : settings) {
      ASSERT_TRUE(store_.exec(setting)) << setting;
    }
    if (settings.size() > 0) {
      ASSERT_TRUE(store_.exec("SELECT pg_reload_conf()"));
    }
    ASSERT_TRUE(schema::create_tables(store_, kTestSettingsKey));
  }

  void TearDown() override {
    frame_.reset();
    store_.close();
    platform::Database::keep_closed_server_connections(0);
    if (started_) run_program({REAGENT_TEST_POSTGRESQL_SCRIPT, "stop", cluster_});
    AppFixture::TearDown();
  }

  void stop_server() {
    ASSERT_TRUE(run_program({kServerBin + "pg_ctl", "-D", cluster_ + "/data", "-m", "immediate", "-w", "stop"}, true));
  }
  void start_server() {
    ASSERT_TRUE(run_program(
        {kServerBin + "pg_ctl", "-D", cluster_ + "/data", "-l", cluster_ + "/server.log", "-w", "-t", "60", "start"},
        true));
  }

  // Runs `post`; when a session waits on `wait_event` (a commit), another thread ends that
  // session, or stops the whole server.
  void end_the_session_at(const QString& wait_event, bool whole_server, const std::function<void()>& post) {
    desktop->messages.clear();
    std::atomic<bool> ended{false};
    std::thread ender([&] {
      platform::Database watch;  // the connection belongs to this thread
      if (!watch.open_raw(location_)) return;
      QElapsedTimer waited;
      waited.start();
      while (waited.elapsed() < 30000) {
        const qint64 pid =
            watch.scalar("SELECT pid FROM pg_stat_activity WHERE wait_event = ?", {wait_event}).toLongLong();
        if (pid > 0) {
          ended = whole_server
                      ? run_program({kServerBin + "pg_ctl", "-D", cluster_ + "/data", "-m", "immediate", "-w", "stop"},
                                    true)
                      : watch.scalar("SELECT pg_terminate_backend(?)", {pid}).toBool();
          return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
    });
    post();
    ender.join();
    ASSERT_TRUE(ended);
  }

  QString cluster_;
  bool started_ = false;
  platform::DatabaseLocation location_;
  platform::Database store_;
  std::unique_ptr<FakeFrame> frame_;
};

}  // namespace testing_support
