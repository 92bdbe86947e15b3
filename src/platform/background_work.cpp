#include "platform/background_work.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QThread>
#include <QThreadPool>
#include <QTimer>
#include <QWidget>
#include <memory>
#include <optional>

#include "platform/busy_cursor.h"
#include "platform/database.h"

namespace platform {

void run_in_background(QWidget* window, const std::function<void()>& work, const std::function<void()>& tick) {
  // A program without windows (a test's driver) has no cursor to show.
  std::optional<BusyCursor> busy;
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) busy.emplace();
  const bool was_enabled = window && window->isEnabled();
  if (window) window->setEnabled(false);
  std::unique_ptr<QThread> worker(QThread::create(work));
  QEventLoop wait;
  // Queued to this thread: a worker that ends before exec() still ends the wait.
  QObject::connect(worker.get(), &QThread::finished, &wait, &QEventLoop::quit, Qt::QueuedConnection);
  QTimer ticks;
  if (tick) {
    ticks.setInterval(50);
    QObject::connect(&ticks, &QTimer::timeout, &wait, [&] { tick(); });
    ticks.start();
  }
  worker->start();
  wait.exec(QEventLoop::ExcludeUserInputEvents);
  ticks.stop();
  worker->wait();
  if (tick) tick();
  if (window && was_enabled) window->setEnabled(true);
}

void end_background_work() {
  Database::stop_server_probes();
  QThreadPool::globalInstance()->waitForDone();
}

}  // namespace platform
