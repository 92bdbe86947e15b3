#include "platform/background_work.h"

#include <QEventLoop>
#include <QThread>
#include <QWidget>
#include <memory>

#include "platform/busy_cursor.h"

namespace platform {

void run_in_background(QWidget* window, const std::function<void()>& work) {
  BusyCursor busy;
  const bool was_enabled = window && window->isEnabled();
  if (window) window->setEnabled(false);
  std::unique_ptr<QThread> worker(QThread::create(work));
  QEventLoop wait;
  // Queued to this thread: a worker that ends before exec() still ends the wait.
  QObject::connect(worker.get(), &QThread::finished, &wait, &QEventLoop::quit, Qt::QueuedConnection);
  worker->start();
  wait.exec(QEventLoop::ExcludeUserInputEvents);
  worker->wait();
  if (window && was_enabled) window->setEnabled(true);
}

}  // namespace platform
