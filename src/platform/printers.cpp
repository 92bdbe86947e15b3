#include "platform/printers.h"

#include <cups/cups.h>
#include <dlfcn.h>

#include <QAction>
#include <QCoreApplication>
#include <QDialog>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrintEngine>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <mutex>
#include <optional>

#include "platform/desktop.h"
#include "platform/print_connection.h"
#include "platform/print_jobs.h"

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

QString service_gone() { return QStringLiteral("打印服务已停止或无法连接，打印系统没有接收打印任务"); }

std::shared_ptr<Printers>& current() {
  static std::shared_ptr<Printers> p;
  return p;
}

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
    return report_job(PrintConnection(system()), job.job, job.target);
  }

  bool cancel_job(const PrintOutcome& job) override { return cancel_job_on(PrintConnection(system()), job.job); }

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
    const PrintConnection c(system());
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

  // Qt's own print engine drops the print system's answer, so a queue that refuses jobs looked
  // printed: the job is handed over here.
  PrintOutcome submit_job(const QString& printer, const QString& file, const QString& title,
                          const PrintOptions& options) {
    remember_system();
    // Found silent a moment ago (Qt's printer gave up on it): not asked again.
    if (known_silent()) return {false, unanswered_reason(), printer};
    const PrintConnection c(system());
    if (!c.http()) return {false, service_gone(), printer};
    return hand_over_job(*this, c, printer, file, title, options);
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

std::shared_ptr<Printers> shared_printers() {
  printers();
  return current();
}

std::unique_ptr<Printers> make_system_printers() { return std::make_unique<QtPrinters>(); }

void install_printers(std::unique_ptr<Printers> p) {
  current() = std::move(p);
  // Other printers: what was heard of the print system no longer holds.
  forget_silence();
  undivert();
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
