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
  // Pauses a queue as cupsdisable does: it takes jobs and keeps them waiting.
  bool pause(const QString& name);
  // How many requests of an IPP operation ("Get-Job-Attributes") the scheduler answered so far.
  int requests(const QString& operation) const;
  // Stops the scheduler as a print service that goes away does; requests still go to its socket.
  void stop();

 private:
  QTemporaryDir folder_;
  QProcess scheduler_;
  QString socket_;
  bool run(const QString& program, const QStringList& arguments);
};

}  // namespace testing_support
