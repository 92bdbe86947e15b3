/*
 * Holds at most one waiting read and retries it on a timer until it returns true. once_answered()
 * wraps a read so that it runs only when the schema version can be read, and after_lost_answer()
 * and read_or_again() arm their wait through it. The database is captured by reference and must
 * outlive the wait.
 */
#include "core/read_again.h"

#include <QTimer>

#include "core/write_failures.h"
#include "platform/database.h"
#include "schema/schema.h"

namespace core {

ReadAgain::ReadAgain(QObject* owner, int interval_ms) : QObject(owner), timer_(new QTimer(this)) {
  timer_->setInterval(interval_ms);
  connect(timer_, &QTimer::timeout, this, &ReadAgain::run_now);
}

void ReadAgain::start(std::function<bool()> read) {
  read_ = std::move(read);
  ++generation_;
  timer_->start();
}

void ReadAgain::stop() {
  timer_->stop();
  read_ = nullptr;
}

bool ReadAgain::active() const { return timer_->isActive(); }

void ReadAgain::run_now() {
  if (!read_) return;
  // The read may start another wait of its own, which then goes on.
  const int generation = generation_;
  // A copy, because a start() or stop() inside the read changes read_ while it is still running.
  const auto read = read_;
  if (read() && generation == generation_) stop();
}

void ReadAgain::after_lost_answer(const platform::Database& db, std::function<void()> read) {
  if (outcome_unknown(db)) once_answered(db, std::move(read));
}

void ReadAgain::read_or_again(const platform::Database& db, std::function<void()> read) {
  stop();
  platform::ReadFailure failed = platform::ReadFailure::None;
  {
    const platform::FailedReads heard(db);
    read();
    failed = heard.why();
  }
  if (failed == platform::ReadFailure::None) return;
  const bool restored = db.met_restore();
  once_answered(db, std::move(read));
  // Tries without waiting for the first interval; if no version can be read yet, the timer keeps
  // going.
  if (restored) run_now();
}

void ReadAgain::once_answered(const platform::Database& db, std::function<void()> read) {
  start([&db, read = std::move(read)] {
    if (schema::schema_version(db) < 0) return false;  // the server does not answer yet
    read();
    return true;
  });
}

}  // namespace core
