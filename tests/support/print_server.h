#pragma once
// A print system of the test's own: the machine's CUPS scheduler started on a socket in a
// temporary folder, with queues that print to a file, and this process's print requests sent to
// it. Only where the machine has the scheduler installed.
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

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
  // How many jobs the slow and alternating devices of a queue printed.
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

 private:
  QTemporaryDir folder_;
  QProcess scheduler_;
  QString socket_;
  bool frozen_ = false;
  bool run(const QString& program, const QStringList& arguments);
  bool add_device_queue(const QString& name, const QString& uri, const QString& error_policy);
};

}  // namespace testing_support
