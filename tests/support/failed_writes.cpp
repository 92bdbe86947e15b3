/*
 * Stages writes that go wrong and checks what comes of them. The lock race runs on two threads:
 * one opens the other workstation's connection and writes, while the calling thread polls until
 * that write is seen blocked, then lets the lock go and joins. They signal each other through
 * atomics, set by SQLite's busy handler or, on the server, from what a separate watching
 * connection reads. The lost answer is staged on the cable and judged by the messages the scripted
 * desktop collected.
 */
#include "support/failed_writes.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "core/installation.h"
#include "platform/database.h"
#include "platform/ini_file.h"
#include "support/fault_proxy.h"
#include "support/scripted_desktop.h"

namespace testing_support {

QString answer_lost_text(const QString& where) {
  return QStringLiteral("保存时与数据库服务器的连接中断，不能确定本次操作是否已经保存。请在网络恢复后先到") + where +
         QStringLiteral("中查看：已有这笔记录就不要重做，没有再重新操作。");
}

void open_windows_through(const FaultProxy& cable) {
  platform::IniFile ini(core::install_ini_path());
  ini.write(QStringLiteral("database"), QStringLiteral("host"), cable.location().host);
  ini.write(QStringLiteral("database"), QStringLiteral("port"), QString::number(cable.location().port));
  core::reload_install_settings();
}

// Both settings are in milliseconds and hold for this connection alone.
bool wait_briefly_for_the_write_lock(platform::Database& db) {
  return db.exec(db.is_postgresql() ? QStringLiteral("SET lock_timeout = 200")
                                    : QStringLiteral("PRAGMA busy_timeout = 200"));
}

namespace {

// Long enough for any loaded machine; the lock is released as soon as the wait is seen.
constexpr std::chrono::seconds kLockWaitLimit{60};

// Only `waiting` is read across threads; `since` is set and read on the writing thread, so it
// needs no atomic.
struct SeenWaiting {
  std::atomic<bool> waiting{false};
  std::chrono::steady_clock::time_point since;
};

// SQLite's busy handler: the connection found the write lock taken and waits for it.
int note_busy(void* seen, int) {
  auto* s = static_cast<SeenWaiting*>(seen);
  s->waiting = true;
  // Returning 0 makes SQLite give up and fail the statement as busy; returning 1 makes it try the
  // lock again.
  if (std::chrono::steady_clock::now() - s->since > kLockWaitLimit) return 0;
  sqlite3_sleep(2);
  return 1;
}

}  // namespace

void race_for_the_write_lock(const platform::DatabaseLocation& where,
                             const std::function<void(platform::Database&)>& write,
                             const std::function<void()>& release) {
  SeenWaiting seen;
  std::atomic<qint64> server_session{0};
  std::atomic<bool> ended{false};
  std::thread other_workstation([&] {
    platform::Database other;
    if (other.open(where)) {
      if (sqlite3* handle = other.handle()) {
        seen.since = std::chrono::steady_clock::now();
        // SQLite keeps one busy handler per connection, so this replaces any wait set while
        // opening and must come after open().
        sqlite3_busy_handler(handle, note_busy, &seen);
      } else if (other.exec(QStringLiteral("SET lock_timeout = ") +
                            QString::number(std::chrono::milliseconds(kLockWaitLimit).count()))) {
        server_session = other.scalar(QStringLiteral("SELECT pg_backend_pid()")).toLongLong();
      }
      write(other);
    }
    // Reached even when the connection did not open, so the loop below ends at once instead of
    // running to its deadline.
    ended = true;
  });
  // The writing connection is blocked inside its own statement, so the server has to be asked over
  // a third one.
  platform::Database watcher;
  if (where.is_server()) {
    EXPECT_TRUE(watcher.open(where));
  }
  const auto deadline = std::chrono::steady_clock::now() + kLockWaitLimit;
  while (!seen.waiting && !ended && std::chrono::steady_clock::now() < deadline) {
    if (server_session > 0 && watcher.is_open() &&
        watcher.scalar(QStringLiteral("SELECT count(*) FROM pg_locks WHERE pid = ? AND NOT granted"),
                       {qint64(server_session)})
                .toLongLong() > 0)
      seen.waiting = true;
    else
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  // Not an ASSERT: leaving here would skip the join, and destroying a thread still joinable ends
  // the process.
  EXPECT_TRUE(seen.waiting) << "the other workstation's write never waited for the write lock";
  release();
  other_workstation.join();
}

bool write_while_lock_held(platform::Transaction& held, const platform::DatabaseLocation& where,
                           const std::function<void(platform::Database&)>& write) {
  bool committed = false;
  race_for_the_write_lock(where, write, [&] { committed = held.commit(); });
  return committed;
}

void expect_answer_lost(FaultProxy& cable, ScriptedDesktop& desktop, const QString& where,
                        const std::function<void()>& write, std::size_t earlier) {
  // The first COMMIT sent from now on triggers the cut, so `write` must be the next thing to
  // commit through the cable.
  cable.cut_when_sent("COMMIT", 1, true);
  write();
  EXPECT_TRUE(cable.was_cut());
  // Has to stop the check here, since back() on an empty list is undefined.
  ASSERT_EQ(desktop.messages.size(), earlier + 1) << desktop.last_message().toStdString();
  EXPECT_EQ(desktop.messages.back().text, answer_lost_text(where));
  desktop.messages.clear();
}

}  // namespace testing_support
