#pragma once
// After a write whose commit's answer the network lost, or a read that failed, a window reads again
// what it shows as soon as the server answers, so that it shows what was stored, not what it
// guessed or nothing.
#include <QObject>
#include <functional>

class QTimer;

namespace platform {
class Database;
}

namespace core {

class ReadAgain : public QObject {
 public:
  explicit ReadAgain(QObject* owner, int interval_ms = 3000);
  // Calls `read` at every interval until it returns true (it read what it shows whole); a later
  // start replaces an earlier one.
  void start(std::function<bool()> read);
  void stop();
  bool active() const;
  // Runs the waiting read now (a test, or an action that needs the stored state first).
  void run_now();
  // `read` runs once the server of `db` answers again (the window's own reads then say their
  // failures, not the wait).
  void once_answered(const platform::Database& db, std::function<void()> read);
  // After a write on `db` that did not go through: once_answered() when its commit's answer was
  // lost; nothing otherwise.
  void after_lost_answer(const platform::Database& db, std::function<void()> read);
  // Runs `read` (a page's set-up) now; when one of its reads of `db` failed, it runs once more:
  // at once after another workstation's restore that the failure waited out, else once the server
  // answers (once_answered). A read still waiting from an earlier call is forgotten.
  void read_or_again(const platform::Database& db, std::function<void()> read);

 private:
  QTimer* timer_;
  std::function<bool()> read_;
  int generation_ = 0;
};

}  // namespace core
