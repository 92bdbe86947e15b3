#pragma once
// A print system of the test's own: the machine's CUPS scheduler started on a socket in a
// temporary folder, with queues that print to a file, and this process's print requests sent to
// it. Only where the machine has the scheduler installed.
#include <QElapsedTimer>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <thread>

namespace testing_support {

class PrintServer {
 public:
  // False where the machine has no CUPS scheduler; then the test is skipped.
  static bool installed();
  PrintServer();
  ~PrintServer();
  PrintServer(const PrintServer&) = delete;
  PrintServer& operator=(const PrintServer&) = delete;

  // True once the scheduler answers; a failure adds its log to the test's failures.
  bool start();
  // A queue accepting jobs whose device writes to `file` (the scheduler opens it for each job).
  bool add_queue(const QString& name, const QString& file);
  // A queue whose device takes each job and fails `seconds` after it starts, under the queue's
  // printer-error-policy (retry-job, stop-printer, abort-job).
  bool add_failing_queue(const QString& name, const QString& error_policy, int seconds);
  // A queue whose device takes `seconds` over each job, then prints it.
  bool add_slow_queue(const QString& name, int seconds);
  // A queue whose device prints every other job (the first, the third...) and fails the others
  // `seconds` after they start, under the queue's printer-error-policy.
  bool add_alternating_queue(const QString& name, const QString& error_policy, int seconds);
  // A queue whose device fails its first job `seconds` after it starts, under the queue's
  // printer-error-policy, and takes three seconds over each later job, then prints it.
  bool add_first_failing_queue(const QString& name, const QString& error_policy, int seconds);
  // How many jobs the slow, alternating and first-failing devices of a queue printed.
  int printed(const QString& name) const;
  // Pauses a queue as cupsdisable does: it takes jobs and keeps them waiting.
  bool pause(const QString& name);
  // The jobs of a queue not yet ended (pending, held, processing or stopped): what may still print.
  int active_jobs(const QString& name) const;
  // How many requests of an IPP operation ("Get-Job-Attributes") the scheduler answered so far.
  int requests(const QString& operation) const;
  // Stops the scheduler as a print service that goes away does; requests still go to its socket.
  void stop();
  // Stops the scheduler's process and lets it go on, as a print server that hangs does: its
  // socket still takes connections, nothing answers.
  void freeze();
  void thaw();
  // Kills the scheduler and starts it again without its jobs, as one killed mid-job whose job
  // files were lost: it no longer knows the jobs it took. The devices' programs it started run on.
  bool restart_forgetting_jobs();
  // The socket the scheduler listens on.
  const QString& socket() const { return socket_; }

 private:
  QTemporaryDir folder_;
  QProcess scheduler_;
  QString socket_;
  bool frozen_ = false;
  bool run(const QString& program, const QStringList& arguments);
  bool launch();
  bool add_device_queue(const QString& name, const QString& uri, const QString& error_policy);
};

// A way to the scheduler that hangs as a print server does once it took a request of the IPP
// operation given: each request after it, on any connection, is taken and never answered nor
// passed on, until answer_again(). With `within` bytes, it hangs already inside that request once
// that many of its bytes after the opening passed on. What a hung request sends more is left
// unread. This process's print requests are sent through it.
class HangingProxy {
 public:
  HangingProxy(const PrintServer& server, int operation, qint64 within = -1);
  ~HangingProxy();
  HangingProxy(const HangingProxy&) = delete;
  HangingProxy& operator=(const HangingProxy&) = delete;

  bool start();
  // Answers again, as the print server resuming: the requests left hanging are dropped with their
  // connections, later ones pass on.
  void answer_again();

 private:
  void run();
  QTemporaryDir folder_;
  const QString scheduler_;
  const int operation_;
  const qint64 within_;
  int listener_ = -1;
  std::atomic<bool> stop_{false}, answering_{false};
  std::thread thread_;
};

// The window thread's own timer: every turn of its event loop shows, however the print system is.
class WindowThreadTicks {
 public:
  WindowThreadTicks() {
    clock_.start();
    QObject::connect(&ticker_, &QTimer::timeout, [this] {
      longest_gap_ = std::max(longest_gap_, clock_.elapsed() - last_tick_);
      last_tick_ = clock_.elapsed();
    });
    ticker_.start(20);
  }
  // The longest the window thread went without a turn, up to now.
  qint64 longest_gap() const { return std::max(longest_gap_, clock_.elapsed() - last_tick_); }

 private:
  QElapsedTimer clock_;
  qint64 last_tick_ = 0, longest_gap_ = 0;
  QTimer ticker_;
};

}  // namespace testing_support
