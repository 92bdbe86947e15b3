#pragma once
// The ways a write fails that the keeper must be told apart: another workstation holds the write
// lock, the database refuses the statement, or the answer to COMMIT is lost on its way back.
#include <QString>
#include <cstddef>
#include <functional>

namespace platform {
class Database;
class Transaction;
struct DatabaseLocation;
}

namespace testing_support {

class FaultProxy;
class ScriptedDesktop;

inline const QString kLockHeldText = QStringLiteral("其他工作站正在保存数据，本次操作没有保存，请稍后再试一次！");
// What the keeper is told when a commit's answer was lost, with where to look first.
QString answer_lost_text(const QString& where);

// The program's windows open their connections through the cable from now on.
void open_windows_through(const FaultProxy& cable);
// The connection waits for the write lock only a moment (the program waits 5 s), so that a test
// of a lock another workstation holds stays quick.
bool wait_briefly_for_the_write_lock(platform::Database& db);
// Runs `write` on another workstation's connection to `where`, opened on a thread of its own, and
// runs `release` (which ends the transaction of this workstation holding the write lock) once that
// connection is seen waiting for the lock: on the server in pg_locks, on SQLite in its busy
// handler. A write that ends without having waited fails the test, as the race did not happen.
void race_for_the_write_lock(const platform::DatabaseLocation& where,
                             const std::function<void(platform::Database&)>& write,
                             const std::function<void()>& release);
// The race above, with `held` committed as the release. False when the commit failed.
bool write_while_lock_held(platform::Transaction& held, const platform::DatabaseLocation& where,
                           const std::function<void(platform::Database&)>& write);
// Runs `write` with the cable cut once its COMMIT has gone out (the server makes it, its answer is
// lost), and checks that the keeper was told exactly that, naming `where`, after `earlier` messages
// (a question); the messages are then forgotten.
void expect_answer_lost(FaultProxy& cable, ScriptedDesktop& desktop, const QString& where,
                        const std::function<void()>& write, std::size_t earlier = 0);

}  // namespace testing_support
