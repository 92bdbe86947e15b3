#include "platform/print_jobs.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QObject>
#include <QPromise>
#include <QThreadPool>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <memory>

#include "platform/print_connection.h"

namespace platform {
namespace {

QByteArray job_uri(int job) { return "ipp://localhost/jobs/" + QByteArray::number(job); }

// How handing a job its document went.
enum class Sent { kSent, kRefused, kSilent };

// Hands the file to the job the print system created, as its one and last document. libcups
// keeps no error of its own when the print system leaves the document unanswered: the
// connection tells.
Sent send_document(const PrintConnection& c, const QString& queue, int job, const QString& file) {
  QFile document(file);
  if (!document.open(QIODevice::ReadOnly)) return Sent::kRefused;
  const QByteArray name = queue.toUtf8();
  http_status_t status = cupsStartDocument(c.http(), name.constData(), job,
                                           QFileInfo(file).fileName().toUtf8().constData(), CUPS_FORMAT_AUTO, 1);
  char buffer[8192];
  for (qint64 n = 0; status == HTTP_STATUS_CONTINUE && (n = document.read(buffer, sizeof buffer)) > 0;)
    status = cupsWriteRequestData(c.http(), buffer, size_t(n));
  if (c.silent()) return Sent::kSilent;
  if (status != HTTP_STATUS_CONTINUE) return Sent::kRefused;
  const ipp_status_t finished = cupsFinishDocument(c.http(), name.constData());
  if (c.silent()) return Sent::kSilent;
  return finished == IPP_STATUS_OK ? Sent::kSent : Sent::kRefused;
}

// A printer's instance ("name/instance") prints on the printer itself.
QString queue_of(const QString& printer) { return printer.section(QLatin1Char('/'), 0, 0); }

// How a job that will not print ended.
struct Ending {
  enum Kind { kFailed, kPrinted, kUnanswered } kind = kFailed;
  QString failure;
};

// Ends a job said not printed: cancelled, so that it does not print later once its printer is
// resumed or its device comes back. One that completed meanwhile printed.
Ending end_failed_job(Printers& printers, const PrintOutcome& job, const JobReport& report, const QString& failure) {
  if (report.state == IPP_JSTATE_CANCELED || report.state == IPP_JSTATE_ABORTED) return {Ending::kFailed, failure};
  if (printers.cancel_job(job)) return {Ending::kFailed, failure};
  const JobReport now = printers.job_report(job);
  if (now.unanswered) return {Ending::kUnanswered, {}};
  if (now.state == IPP_JSTATE_COMPLETED) return {Ending::kPrinted, {}};
  return {Ending::kFailed, failure};
}

// What one look at the jobs still followed found: the jobs that ended, in order.
struct Look {
  struct Ended {
    size_t index;
    bool printed;
    QString failure;
  };
  std::vector<Ended> ended;
  bool unanswered = false;
  bool unknown = false;   // the print system does not know the first job still followed
  bool stopping = false;  // the jobs left are cancelled
};

// Run on a worker thread. A job held or waiting on a stopped printer leaves the ones behind it
// to the same fate: they are cancelled with it, and the keeper hears of it at once.
Look look_at(Printers& printers, const std::vector<std::pair<size_t, PrintOutcome>>& jobs, bool stopping) {
  Look look;
  for (const auto& [index, job] : jobs) {
    const JobReport report = printers.job_report(job);
    if (report.unanswered) {
      look.unanswered = true;
      break;
    }
    if (report.state == IPP_JSTATE_COMPLETED) {
      look.ended.push_back({index, true, {}});
      continue;
    }
    QString failure = job_failure(report);
    if (failure.isEmpty() && !stopping) {
      // Jobs of one print go in order through one queue: the first one still waiting holds the rest.
      look.unknown = report.state == 0;
      break;
    }
    if (failure.isEmpty()) failure = QStringLiteral("打印任务已被取消");
    const Ending ending = end_failed_job(printers, job, report, failure);
    if (ending.kind == Ending::kUnanswered) {
      look.unanswered = true;
      break;
    }
    look.ended.push_back({index, ending.kind == Ending::kPrinted, ending.failure});
    if (report.state == IPP_JSTATE_HELD || report.state == IPP_JSTATE_PENDING) stopping = true;
  }
  look.stopping = stopping;
  return look;
}

// How long a job the print system cannot tell of is followed.
std::atomic<qint64> unknown_job_wait{10 * 60 * 1000};

class JobFollower;
std::vector<JobFollower*>& followers() {
  static std::vector<JobFollower*> all;
  return all;
}

// Follows the jobs of one print; gone once it told, or with its parent. The print system is
// asked on a worker thread, a look at a time, 200 ms after the last answer.
class JobFollower final : public QObject {
 public:
  JobFollower(std::vector<PrintOutcome> jobs, QObject* parent, std::function<void(const FollowedJobs&)> done,
              PrintDone unanswered)
      : QObject(parent),
        jobs_(std::move(jobs)),
        ended_(jobs_.size(), false),
        done_(std::move(done)),
        unanswered_(std::move(unanswered)) {
    for (size_t i = 0; i < jobs_.size(); ++i)
      if (jobs_[i].job == 0) {
        ended_[i] = true;
        ++followed_.printed;
        followed_.last_printed = int(i);
      }
    followers().push_back(this);
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, [this] { ask_worker(); });
    connect(&watcher_, &QFutureWatcher<Look>::finished, this, [this] {
      if (watcher_.future().resultCount() > 0) heard(watcher_.result());
    });
    timer_.start(kPollMs);
  }
  ~JobFollower() override { std::erase(followers(), this); }

  int still_followed() const { return int(std::count(ended_.begin(), ended_.end(), false)); }

 private:
  static constexpr int kPollMs = 200;

  void ask_worker() {
    std::vector<std::pair<size_t, PrintOutcome>> open;
    for (size_t i = 0; i < jobs_.size(); ++i)
      if (!ended_[i]) open.emplace_back(i, jobs_[i]);
    auto promise = std::make_shared<QPromise<Look>>();
    watcher_.setFuture(promise->future());
    QThreadPool::globalInstance()->start(
        [promise, printers = shared_printers(), open = std::move(open), stopping = stopping_] {
          promise->start();
          promise->addResult(look_at(*printers, open, stopping));
          promise->finish();
        });
  }

  void heard(const Look& look) {
    stopping_ = look.stopping;
    for (const Look::Ended& e : look.ended) {
      ended_[e.index] = true;
      if (e.printed) {
        ++followed_.printed;
        followed_.last_printed = std::max(followed_.last_printed, int(e.index));
      } else if (!followed_.failure)
        followed_.failure = PrintOutcome{false, e.failure, jobs_[e.index].target};
    }
    if (!look.unknown && !look.unanswered) {
      unknown_.invalidate();
    } else if (!unknown_.isValid()) {
      unknown_.start();
    } else if (unknown_.hasExpired(unknown_job_wait)) {
      // Nothing is claimed of jobs the print system no longer tells of: neither printed nor not.
      for (size_t i = 0; i < jobs_.size(); ++i) {
        if (ended_[i]) continue;
        ended_[i] = true;
        ++followed_.unknown;
      }
    }
    if (still_followed() == 0) {
      // Told once, and last: a message box's own event loop may end this follower.
      deleteLater();
      const auto done = std::move(done_);
      const FollowedJobs followed = followed_;
      done(followed);
      return;
    }
    timer_.start(kPollMs);
    if (look.unanswered && !told_unanswered_ && unanswered_) {
      told_unanswered_ = true;
      const auto first = std::find(ended_.begin(), ended_.end(), false) - ended_.begin();
      PrintOutcome silent{false, unanswered_reason(), jobs_[size_t(first)].target, jobs_[size_t(first)].job, true};
      const PrintDone tell = unanswered_;
      tell(silent);
    }
  }

  std::vector<PrintOutcome> jobs_;
  std::vector<bool> ended_;
  std::function<void(const FollowedJobs&)> done_;
  PrintDone unanswered_;
  FollowedJobs followed_;
  QTimer timer_;
  QFutureWatcher<Look> watcher_;
  QElapsedTimer unknown_;
  bool stopping_ = false;
  bool told_unanswered_ = false;
};

}  // namespace

JobReport report_job(const PrintConnection& c, int job, const QString& printer) {
  JobReport report;
  ipp_t* response =
      ask(c, IPP_OP_GET_JOB_ATTRIBUTES, "job-uri", job_uri(job).constData(), {"job-state", "job-state-reasons"});
  if (!response) {
    report.unanswered = true;
    return report;
  }
  if (ipp_attribute_t* a = ippFindAttribute(response, "job-state", IPP_TAG_ENUM)) report.state = ippGetInteger(a, 0);
  report.job_reasons = keywords(response, "job-state-reasons");
  ippDelete(response);
  if (report.state == 0 || report.state == IPP_JSTATE_COMPLETED) return report;
  char uri[HTTP_MAX_URI];
  httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", 0, "/printers/%s",
                   queue_of(printer).toUtf8().constData());
  response = ask(c, IPP_OP_GET_PRINTER_ATTRIBUTES, "printer-uri", uri,
                 {"printer-state", "printer-state-reasons", "printer-state-message"});
  if (!response) {
    report.unanswered = true;
    return report;
  }
  if (ipp_attribute_t* a = ippFindAttribute(response, "printer-state", IPP_TAG_ENUM))
    report.printer_stopped = ippGetInteger(a, 0) == IPP_PSTATE_STOPPED;
  report.printer_reasons = keywords(response, "printer-state-reasons");
  if (ipp_attribute_t* a = ippFindAttribute(response, "printer-state-message", IPP_TAG_TEXT))
    report.printer_message = QString::fromUtf8(ippGetString(a, 0, nullptr));
  ippDelete(response);
  return report;
}

bool cancel_job_on(const PrintConnection& c, int job) {
  ipp_t* response = ask(c, IPP_OP_CANCEL_JOB, "job-uri", job_uri(job).constData());
  if (!response) return false;
  const bool cancelled = ippGetStatusCode(response) <= IPP_STATUS_OK_EVENTS_COMPLETE;
  ippDelete(response);
  return cancelled;
}

PrintOutcome hand_over_job(Printers& printers, const PrintConnection& c, const QString& printer, const QString& file,
                           const QString& title, const PrintOptions& options) {
  cups_option_t* cups_options = nullptr;
  int count = 0;
  for (const auto& [name, value] : options)
    count = cupsAddOption(name.toUtf8().constData(), value.toUtf8().constData(), count, &cups_options);
  const QString queue = queue_of(printer);
  const int job =
      cupsCreateJob(c.http(), queue.toUtf8().constData(), title.toUtf8().constData(), count, cups_options);
  cupsFreeOptions(count, cups_options);
  if (job == 0 && c.silent()) mark_silent();
  if (job == 0)
    return {false,
            c.silent() ? unanswered_reason()
                       : submission_failure(cupsLastError(), QString::fromUtf8(cupsLastErrorString())),
            printer};
  const PrintOutcome taken{true, {}, printer, job};
  switch (send_document(c, queue, job, file)) {
    case Sent::kSent: break;
    case Sent::kRefused: {
      const PrintOutcome refused{false, submission_failure(cupsLastError(), QString::fromUtf8(cupsLastErrorString())),
                                 printer};
      cancel_job_on(c, job);
      return refused;
    }
    // Not asked again while the window waits: the job is followed, and one whose document never
    // arrived is said given up once the print system answers.
    case Sent::kSilent: mark_silent(); return taken;
  }
  const JobReport report = report_job(c, job, printer);
  if (report.state == IPP_JSTATE_COMPLETED) return {true, {}, printer};
  const QString failure = job_failure(report);
  if (failure.isEmpty()) return taken;
  const Ending ending = end_failed_job(printers, taken, report, failure);
  if (ending.kind == Ending::kPrinted) return {true, {}, printer};
  // One the print system left unanswered is followed on.
  if (ending.kind == Ending::kUnanswered) return taken;
  return {false, failure, printer};
}

void follow_jobs(std::vector<PrintOutcome> jobs, QObject* context, std::function<void(const FollowedJobs&)> done,
                 PrintDone unanswered) {
  if (std::all_of(jobs.begin(), jobs.end(), [](const PrintOutcome& j) { return j.job == 0; })) {
    done({int(jobs.size()), std::nullopt, int(jobs.size()) - 1});
    return;
  }
  new JobFollower(std::move(jobs), context ? context : QCoreApplication::instance(), std::move(done),
                  std::move(unanswered));
}

void follow_job(const PrintOutcome& job, QObject* context, PrintDone done) {
  if (!job.printed) {
    done(job);
    return;
  }
  follow_jobs(
      {job}, context,
      [done, target = job.target](const FollowedJobs& followed) {
        if (followed.failure) {
          done(*followed.failure);
        } else if (followed.unknown > 0) {
          PrintOutcome unknown{false, QStringLiteral("打印系统无法告知打印任务是否完成"), target};
          unknown.unknown = true;
          done(unknown);
        } else {
          done(PrintOutcome{true, {}, target});
        }
      },
      done);
}

void set_unknown_job_wait(qint64 milliseconds) { unknown_job_wait = milliseconds; }

int followed_jobs() {
  int count = 0;
  for (const JobFollower* f : followers()) count += f->still_followed();
  return count;
}

}  // namespace platform
