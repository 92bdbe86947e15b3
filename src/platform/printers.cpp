#include "platform/printers.h"

#include <cups/cups.h>
#include <dlfcn.h>

#include <QAction>
#include <QCoreApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrintEngine>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPromise>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <mutex>
#include <optional>

#include "platform/desktop.h"

namespace platform {
namespace {

QPageSize paper_size(const QSizeF& paper_mm) {
  return QPageSize(paper_mm, QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
}

void set_up(QPrinter& printer, const QString& document, const QSizeF& paper_mm) {
  printer.setDocName(document);
  printer.setFullPage(true);
  printer.setPageLayout(
      QPageLayout(paper_size(paper_mm), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
}

bool paint_pages(QPrinter& printer, int pages, const std::function<void(QPainter&, const QRectF&, int)>& draw) {
  QPainter painter;
  if (!painter.begin(&printer)) return false;
  const QRectF paper = printer.paperRect(QPrinter::DevicePixel);
  for (int i = 0; i < pages; ++i) {
    if (i > 0 && !printer.newPage()) return false;
    draw(painter, paper, i);
  }
  return painter.end();
}

// Where requests go. libcups keeps the server and the user for each thread, and jobs are
// followed from a worker thread: what the window thread uses is carried there.
struct PrintSystem {
  QByteArray server;
  int port = 0;
  http_encryption_t encryption = HTTP_ENCRYPTION_IF_REQUESTED;
  QByteArray user;
};

// Where a thread's requests go while the print system is known to be silent: nowhere, so that
// Qt's print dialogs and printers fail at once instead of waiting on it request after request.
constexpr char kNowhere[] = "/nonexistent/print-system-silent";
// The print system the thread's requests went to before they were sent nowhere.
thread_local std::optional<PrintSystem> diverted_from;

bool diverted() { return diverted_from && qstrcmp(cupsServer(), kNowhere) == 0; }

PrintSystem this_threads_print_system() {
  if (diverted()) return *diverted_from;
  return {cupsServer(), ippPort(), cupsEncryption(), cupsUser()};
}

// How long the print system may stay silent in a request before it is given up: libcups's own
// connection waits a minute and more on a print system that stopped answering. libcups first
// waits a second for the print system to take the request, so a silent one holds it 2 s.
constexpr double kAnswerSeconds = 1.0;

int give_up(http_t*, void*) { return 0; }

// When the print system last left a request unanswered. It is not asked again for a while: each
// ask would hold the window once more.
constexpr qint64 kQuietMs = 10 * 1000;
std::mutex silence_mutex;
QElapsedTimer silent_since;

void mark_silent() {
  const std::lock_guard lock(silence_mutex);
  silent_since.start();
}
bool known_silent() {
  const std::lock_guard lock(silence_mutex);
  return silent_since.isValid() && !silent_since.hasExpired(kQuietMs);
}

// How long the window thread's requests wait on a print system known to be silent: Qt's dialogs
// and printers make one request after another.
constexpr double kKnownSilentSeconds = 0.1;

int default_connection_gives_up(http_t* http, void*) {
  mark_silent();
  httpSetTimeout(http, kKnownSilentSeconds, default_connection_gives_up, nullptr);
  return 0;
}

// Qt's print dialogs and printers ask the print system over libcups's default connection of the
// thread, whose waits last a minute and more: it is given this one's. libcups makes that
// connection itself and names it only in a function of its own, looked up where the library has it.
void bound_default_connection(double seconds) {
  using Connect = http_t* (*)();
  static const auto connect = reinterpret_cast<Connect>(dlsym(RTLD_DEFAULT, "_cupsConnect"));
  if (!connect) return;
  if (http_t* http = connect()) httpSetTimeout(http, seconds, default_connection_gives_up, nullptr);
}

// The thread's requests go to the print system again.
void undivert() {
  if (diverted()) {
    const PrintSystem system = *diverted_from;
    cupsSetServer(system.server.constData());
    ippSetPort(system.port);
    cupsSetEncryption(system.encryption);
  }
  diverted_from.reset();
}

// The thread's requests as what is known of the print system allows: sent nowhere while it is
// silent, else to it, each giving up after kAnswerSeconds of silence once it `answered` (the
// connection is then made at once: one that cannot be made would wait half a minute). Called
// outside libcups only: sending the requests elsewhere closes the thread's default connection.
void follow_known_silence(bool answered) {
  if (known_silent()) {
    if (diverted()) return;
    diverted_from = this_threads_print_system();
    cupsSetServer(kNowhere);
    return;
  }
  undivert();
  if (answered) bound_default_connection(kAnswerSeconds);
}

// Sends the thread's requests nowhere while alive (unless they already go nowhere).
class Diversion {
 public:
  Diversion() : own_(!diverted()) {
    if (!own_) return;
    diverted_from = this_threads_print_system();
    cupsSetServer(kNowhere);
  }
  ~Diversion() {
    if (own_) undivert();
  }
  Diversion(const Diversion&) = delete;
  Diversion& operator=(const Diversion&) = delete;

 private:
  const bool own_;
};

// A connection of its own to the print system, whose requests give up after kAnswerSeconds of
// silence.
class Connection {
 public:
  explicit Connection(const PrintSystem& system) : system_(system) {
    http_ = httpConnect2(system.server.constData(), system.port, nullptr, AF_UNSPEC, system.encryption, 1,
                         int(kAnswerSeconds * 1000), nullptr);
    if (http_) httpSetTimeout(http_, kAnswerSeconds, give_up, nullptr);
  }
  ~Connection() {
    if (http_) httpClose(http_);
  }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  http_t* http() const { return http_; }
  const PrintSystem& system() const { return system_; }
  // The last request timed out: the print system took the connection and said nothing.
  bool silent() const { return http_ && httpError(http_) == ETIMEDOUT; }

 private:
  PrintSystem system_;
  http_t* http_ = nullptr;
};

// Asks the print system; null when it does not answer.
ipp_t* ask(const Connection& c, ipp_op_t operation, const char* uri_name, const char* uri,
           const std::vector<const char*>& attributes = {}) {
  if (!c.http()) return nullptr;
  ipp_t* request = ippNewRequest(operation);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, uri_name, nullptr, uri);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, c.system().user.constData());
  if (!attributes.empty())
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", int(attributes.size()), nullptr,
                  attributes.data());
  return cupsDoRequest(c.http(), request, "/");
}

QStringList keywords(ipp_t* response, const char* name) {
  QStringList words;
  if (ipp_attribute_t* a = ippFindAttribute(response, name, IPP_TAG_KEYWORD))
    for (int i = 0; i < ippGetCount(a); ++i) words.append(QString::fromUtf8(ippGetString(a, i, nullptr)));
  return words;
}

QByteArray job_uri(int job) { return "ipp://localhost/jobs/" + QByteArray::number(job); }

// What the print system tells now of the job and, unless it completed, of its printer.
JobReport report_job(const Connection& c, int job, const QString& queue) {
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
                   queue.toUtf8().constData());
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

bool cancel(const Connection& c, int job) {
  ipp_t* response = ask(c, IPP_OP_CANCEL_JOB, "job-uri", job_uri(job).constData());
  if (!response) return false;
  const bool cancelled = ippGetStatusCode(response) <= IPP_STATUS_OK_EVENTS_COMPLETE;
  ippDelete(response);
  return cancelled;
}

// How handing a job its document went.
enum class Sent { kSent, kRefused, kSilent };

// Hands the file to the job the print system created, as its one and last document. libcups
// keeps no error of its own when the print system leaves the document unanswered: the
// connection tells.
Sent send_document(const Connection& c, const QString& queue, int job, const QString& file) {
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

QString service_gone() { return QStringLiteral("打印服务已停止或无法连接，打印系统没有接收打印任务"); }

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

std::shared_ptr<Printers>& current() {
  static std::shared_ptr<Printers> p;
  return p;
}

// The printers of now, kept alive for a worker still asking after a test installed others.
std::shared_ptr<Printers> shared_printers() {
  printers();
  return current();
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

// The print system's options of what the print dialog chose on the printer, as Qt's own print
// engine would send them.
PrintOptions job_options(QPrinter& printer, const QPageLayout& layout) {
  PrintOptions options{{QStringLiteral("media"), layout.pageSize().key()}};
  const int copies = printer.copyCount();
  if (copies > 1) {
    options.append({QStringLiteral("copies"), QString::number(copies)});
    if (printer.collateCopies()) options.append({QStringLiteral("Collate"), QStringLiteral("True")});
  }
  const bool portrait = layout.orientation() == QPageLayout::Portrait;
  switch (printer.duplex()) {
    case QPrinter::DuplexNone: options.append({QStringLiteral("sides"), QStringLiteral("one-sided")}); break;
    case QPrinter::DuplexAuto:
      options.append({QStringLiteral("sides"),
                      portrait ? QStringLiteral("two-sided-long-edge") : QStringLiteral("two-sided-short-edge")});
      break;
    case QPrinter::DuplexLongSide:
      options.append({QStringLiteral("sides"), QStringLiteral("two-sided-long-edge")});
      break;
    case QPrinter::DuplexShortSide:
      options.append({QStringLiteral("sides"), QStringLiteral("two-sided-short-edge")});
      break;
  }
  if (!portrait) options.append({QStringLiteral("landscape"), QString()});
  // What the dialog's other tabs chose (page ranges, odd or even pages, banners, ...), kept by the
  // print engine as name, value, name, value.
  constexpr auto kCupsOptions = QPrintEngine::PrintEnginePropertyKey(0xfe00);
  if (QPrintEngine* engine = printer.printEngine()) {
    const QStringList chosen = engine->property(kCupsOptions).toStringList();
    for (qsizetype i = 0; i + 1 < chosen.size(); i += 2) options.append({chosen[i], chosen[i + 1]});
  }
  return options;
}

class QtPrinters final : public Printers {
 public:
  QStringList printer_names() const override {
    // Qt asks through libcups's own connection, which waits long on a print system that stopped
    // answering.
    if (!reachable()) return {};
    return QPrinterInfo::availablePrinterNames();
  }
  QString default_printer_name() const override {
    if (!reachable()) return {};
    return QPrinterInfo::defaultPrinterName();
  }

  PrintOutcome print_page(const QString& name, const QString& document, const QSizeF& paper_mm,
                          const std::function<void(QPainter&, const QRectF&)>& draw) override {
    // An unknown name is refused by the print system itself.
    if (name.isEmpty()) return {false, QStringLiteral("打印机不存在"), name};
    if (silent()) return {false, unanswered_reason(), name};
    // The page is made as a PDF file, as Qt's print engine does, and submitted here so that the
    // print system's answer is read.
    QTemporaryDir folder;
    if (!folder.isValid()) return {false, QStringLiteral("不能写入临时文件"), name};
    const QString file = folder.filePath(QStringLiteral("page.pdf"));
    QPrinter pdf(QPrinter::HighResolution);
    pdf.setOutputFormat(QPrinter::PdfFormat);
    pdf.setOutputFileName(file);
    set_up(pdf, document, paper_mm);
    if (!paint_pages(pdf, 1, [&draw](QPainter& painter, const QRectF& paper, int) { draw(painter, paper); }))
      return {false, QStringLiteral("不能生成打印内容"), name};
    return submit_job(name, file, document, {{QStringLiteral("media"), paper_size(paper_mm).key()}});
  }

  PrintOutcome print_file(const QString& name, const QString& document, const QString& pdf,
                          const PrintOptions& options) override {
    return submit_job(name, pdf, document, options);
  }

  JobReport job_report(const PrintOutcome& job) override {
    return report_job(Connection(system()), job.job, queue_of(job.target));
  }

  bool cancel_job(const PrintOutcome& job) override { return cancel(Connection(system()), job.job); }

  bool reachable() const override { return probe() == kAnswers; }
  bool silent() const override { return probe() == kSilent; }

 private:
  enum Probe { kAnswers, kRefused, kSilent };
  // Asks the print system, unless it just left a request unanswered; the thread's requests then go
  // as the answer allows.
  Probe probe() const {
    remember_system();
    const Probe found = ask_unless_silent();
    follow_known_silence(found == kAnswers);
    return found;
  }
  Probe ask_unless_silent() const {
    if (known_silent()) return kSilent;
    const Connection c(system());
    ipp_t* response = ask(c, IPP_OP_CUPS_GET_DEFAULT, "printer-uri", "ipp://localhost/", {"printer-name"});
    if (response) {
      ippDelete(response);
      return kAnswers;
    }
    if (!c.silent()) return kRefused;
    mark_silent();
    return kSilent;
  }

  // Where this thread's requests go, kept for the worker that follows the jobs.
  void remember_system() const {
    const std::lock_guard lock(mutex_);
    system_ = this_threads_print_system();
  }
  PrintSystem system() const {
    const std::lock_guard lock(mutex_);
    return system_;
  }

  // Hands the PDF file to the print system as one job and looks at it once, without waiting: a
  // queue that is paused or whose device cannot be opened stops it at once, and it is cancelled.
  // Qt's own print engine drops the print system's answer, so a queue that refuses jobs looked
  // printed.
  PrintOutcome submit_job(const QString& printer, const QString& file, const QString& title,
                          const PrintOptions& options) {
    remember_system();
    // Found silent a moment ago (Qt's printer gave up on it): not asked again.
    if (known_silent()) return {false, unanswered_reason(), printer};
    const Connection c(system());
    if (!c.http()) return {false, service_gone(), printer};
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
        cancel(c, job);
        return refused;
      }
      // Not asked again while the window waits: the job is followed, and one whose document never
      // arrived is said given up once the print system answers.
      case Sent::kSilent: mark_silent(); return taken;
    }
    const JobReport report = report_job(c, job, queue);
    if (report.state == IPP_JSTATE_COMPLETED) return {true, {}, printer};
    const QString failure = job_failure(report);
    if (failure.isEmpty()) return taken;
    const Ending ending = end_failed_job(*this, taken, report, failure);
    if (ending.kind == Ending::kPrinted) return {true, {}, printer};
    // One the print system left unanswered is followed on.
    if (ending.kind == Ending::kUnanswered) return taken;
    return {false, failure, printer};
  }

  mutable std::mutex mutex_;
  mutable PrintSystem system_ = this_threads_print_system();
};

}  // namespace

QString job_failure(const JobReport& report) {
  QString what;
  switch (report.state) {
    case IPP_JSTATE_STOPPED: what = QStringLiteral("打印任务被打印系统停止"); break;
    case IPP_JSTATE_CANCELED: what = QStringLiteral("打印任务已被取消"); break;
    case IPP_JSTATE_ABORTED: what = QStringLiteral("打印任务出错中止"); break;
    case IPP_JSTATE_HELD:
      // Still waiting for its document: the print system went silent as it was handed over.
      if (report.job_reasons.contains(QLatin1String("job-incoming"))) return abandoned_reason();
      // Held to be tried again later (a printer switched off or unplugged, under the retry-job policy).
      what = QStringLiteral("打印任务被打印系统挂起");
      break;
    case IPP_JSTATE_PENDING:
      if (!report.printer_stopped && !report.job_reasons.contains(QLatin1String("printer-stopped"))) return {};
      what = QStringLiteral("打印机已停止，打印任务在等待");
      break;
    default: return {};
  }
  // The printer's reasons that tell a keeper what to look at, with or without their severity.
  static const QList<std::pair<QString, QString>> kReasons{
      {QStringLiteral("media-empty"), QStringLiteral("打印机缺纸")},
      {QStringLiteral("media-needed"), QStringLiteral("打印机缺纸")},
      {QStringLiteral("media-jam"), QStringLiteral("打印机卡纸")},
      {QStringLiteral("toner-empty"), QStringLiteral("打印机缺墨粉")},
      {QStringLiteral("marker-supply-empty"), QStringLiteral("打印机缺墨")},
      {QStringLiteral("door-open"), QStringLiteral("打印机机盖打开")},
      {QStringLiteral("cover-open"), QStringLiteral("打印机机盖打开")},
      {QStringLiteral("offline"), QStringLiteral("打印机脱机")},
      {QStringLiteral("shutdown"), QStringLiteral("打印机已关闭")},
      {QStringLiteral("connecting-to-device"), QStringLiteral("打印机连接不上")},
      {QStringLiteral("paused"), QStringLiteral("打印机已暂停")},
  };
  // A printer stopped by its error policy is "paused" too: the job it printed says so, or the
  // printer's message is its device's error instead of the scheduler's "Paused".
  const bool stopped_by_error = report.job_reasons.contains(QLatin1String("printer-stopped")) ||
                                std::any_of(report.printer_reasons.begin(), report.printer_reasons.end(),
                                            [](const QString& r) { return r.endsWith(QLatin1String("-error")); }) ||
                                (report.printer_stopped && !report.printer_message.isEmpty() &&
                                 report.printer_message != QLatin1String("Paused"));
  QStringList told;
  if (report.job_reasons.contains(QLatin1String("resources-are-not-ready")))
    told.append(QStringLiteral("打印机没有就绪（未开机或未连接）"));
  for (QString reason : report.printer_reasons) {
    for (const char* severity : {"-error", "-warning", "-report"})
      if (reason.endsWith(QLatin1String(severity))) reason.chop(qstrlen(severity));
    if (stopped_by_error && reason == QLatin1String("paused")) continue;
    for (const auto& [keyword, words] : kReasons)
      if (reason == keyword && !told.contains(words)) told.append(words);
  }
  if (stopped_by_error && told.isEmpty()) told.append(QStringLiteral("打印机出错"));
  return told.isEmpty() ? what : what + QStringLiteral("：") + told.join(QStringLiteral("，"));
}

QString unanswered_reason() { return QStringLiteral("打印系统没有响应"); }

QString abandoned_reason() { return QStringLiteral("打印系统没有响应，软件已放弃送出打印内容"); }

QString submission_failure(int ipp_status, const QString& message) {
  switch (ipp_status) {
    case IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS: return QStringLiteral("打印机拒绝接收打印任务");
    case IPP_STATUS_ERROR_NOT_FOUND: return QStringLiteral("打印机不存在");
    case IPP_STATUS_ERROR_SERVICE_UNAVAILABLE: return QStringLiteral("打印服务无法连接");
    case IPP_STATUS_ERROR_FORBIDDEN:
    case IPP_STATUS_ERROR_NOT_AUTHORIZED:
    case IPP_STATUS_ERROR_NOT_AUTHENTICATED: return QStringLiteral("没有使用该打印机的权限");
    case IPP_STATUS_ERROR_DOCUMENT_FORMAT_NOT_SUPPORTED: return QStringLiteral("打印机不支持打印内容的格式");
    default: break;
  }
  // A print service gone away mid-job leaves the system's error of the lost connection.
  static const QStringList kLostService{
      QStringLiteral("No such file or directory"),   QStringLiteral("Connection refused"),
      QStringLiteral("Connection reset by peer"),    QStringLiteral("Broken pipe"),
      QStringLiteral("Unable to connect to server"), QStringLiteral("Bad file descriptor"),
      QStringLiteral("Connection timed out"),
  };
  for (const QString& lost : kLostService)
    if (message.contains(lost, Qt::CaseInsensitive)) return service_gone();
  return QStringLiteral("打印系统没有接收打印任务");
}

Printers& printers() {
  auto& p = current();
  if (!p) p = make_system_printers();
  return *p;
}

std::unique_ptr<Printers> make_system_printers() { return std::make_unique<QtPrinters>(); }

void install_printers(std::unique_ptr<Printers> p) {
  current() = std::move(p);
  // Other printers: what was heard of the print system no longer holds.
  {
    const std::lock_guard lock(silence_mutex);
    silent_since.invalidate();
  }
  undivert();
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

std::optional<PrintOutcome> print_with_dialog(QPrinter& printer, QWidget* parent,
                                              const std::function<bool(QPrinter&)>& paint,
                                              const std::optional<QPageLayout>& kept) {
  // Asked first, so that Qt's print dialog and printers wait on the print system no longer than
  // its answer allows: on one found silent the dialog offers the PDF file alone.
  printers().silent();
  const std::optional<QString> chosen = desktop().choose_printer(printer, parent);
  if (!chosen) return std::nullopt;
  const bool to_file = chosen->isEmpty();
  const QString target = to_file ? printer.outputFileName() : *chosen;
  // One that stopped answering while the dialog was open takes no job.
  if (!to_file && printers().silent()) return PrintOutcome{false, unanswered_reason(), target};
  if (kept) printer.setPageLayout(*kept);
  const QPageLayout layout = kept ? *kept : printer.pageLayout();
  // The pages are made as a PDF file, as Qt's print engine does: the one chosen, or one that is
  // handed to the printer here.
  QTemporaryDir folder;
  if (!to_file && !folder.isValid()) return PrintOutcome{false, QStringLiteral("不能写入临时文件"), target};
  const QString file = to_file ? target : folder.filePath(QStringLiteral("job.pdf"));
  bool made = false;
  {
    // Qt's printer asks the print system even for a PDF file, each ask waiting on one that
    // stopped answering while the dialog was open.
    const Diversion nowhere;
    QPrinter pdf(QPrinter::HighResolution);
    pdf.setOutputFormat(QPrinter::PdfFormat);
    pdf.setOutputFileName(file);
    pdf.setDocName(printer.docName());
    pdf.setFullPage(printer.fullPage());
    pdf.setPageLayout(layout);
    made = paint(pdf) && pdf.printerState() != QPrinter::Error;
  }
  if (!made)
    return PrintOutcome{false, to_file ? QStringLiteral("不能写入文件") : QStringLiteral("不能生成打印内容"), target};
  if (to_file) return PrintOutcome{true, {}, target};
  return printers().print_file(target, printer.docName(), file, job_options(printer, layout));
}

void bound_print_system_waits() { follow_known_silence(true); }

void take_print_button(QPrintPreviewDialog& preview, const std::function<void()>& print) {
  // The preview's own button, found by the words Qt gives it in any language.
  const QString words = QCoreApplication::translate("QPrintPreviewDialog", "Print");
  for (QAction* action : preview.findChildren<QAction*>()) {
    if (action->text() != words) continue;
    QObject::disconnect(action, &QAction::triggered, &preview, nullptr);
    action->setObjectName(QStringLiteral("打印"));
    QObject::connect(action, &QAction::triggered, &preview, [print] { print(); });
    return;
  }
}

bool preview_pages(const QString& document, const QSizeF& paper_mm, int pages,
                   const std::function<void(QPainter&, const QRectF&, int)>& draw, QWidget* parent,
                   const PrintDone& done) {
  // Asked first, so that Qt's printer waits on the print system no longer than its answer allows.
  printers().silent();
  QPrinter printer(QPrinter::HighResolution);
  set_up(printer, document, paper_mm);
  // The labels' paper, whatever the print dialog offers: a Letter or A4 sheet stretched them.
  const QPageLayout labels = printer.pageLayout();
  QPrintPreviewDialog dialog(&printer, parent);
  dialog.setObjectName(QStringLiteral("打印预览"));
  dialog.setWindowTitle(QStringLiteral("打印预览"));
  QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                   [&](QPrinter* target) { paint_pages(*target, pages, draw); });
  bool printed = false;
  take_print_button(dialog, [&] {
    const std::optional<PrintOutcome> outcome = print_with_dialog(
        printer, &dialog, [&](QPrinter& target) { return paint_pages(target, pages, draw); }, labels);
    if (!outcome) return;
    if (!outcome->printed) {
      if (done) done(*outcome);
      return;
    }
    printed = true;
    dialog.accept();
    if (done) follow_job(*outcome, parent, done);
  });
  desktop().run_modal(dialog);
  return printed;
}

}  // namespace platform
