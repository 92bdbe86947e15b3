#include "platform/printers.h"

#include <cups/cups.h>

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
#include <QTimer>
#include <algorithm>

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

// Asks the print system for attributes of a job or a printer; null when it does not answer.
ipp_t* ask(ipp_op_t operation, const char* uri_name, const char* uri, const std::vector<const char*>& attributes) {
  ipp_t* request = ippNewRequest(operation);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, uri_name, nullptr, uri);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
  ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", int(attributes.size()), nullptr,
                attributes.data());
  return cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/");
}

QStringList keywords(ipp_t* response, const char* name) {
  QStringList words;
  if (ipp_attribute_t* a = ippFindAttribute(response, name, IPP_TAG_KEYWORD))
    for (int i = 0; i < ippGetCount(a); ++i) words.append(QString::fromUtf8(ippGetString(a, i, nullptr)));
  return words;
}

// What the print system tells now of the job and, unless it completed, of its printer.
JobReport report_job(int job, const QString& queue) {
  JobReport report;
  const QByteArray job_uri = "ipp://localhost/jobs/" + QByteArray::number(job);
  if (ipp_t* response =
          ask(IPP_OP_GET_JOB_ATTRIBUTES, "job-uri", job_uri.constData(), {"job-state", "job-state-reasons"})) {
    if (ipp_attribute_t* a = ippFindAttribute(response, "job-state", IPP_TAG_ENUM)) report.state = ippGetInteger(a, 0);
    report.job_reasons = keywords(response, "job-state-reasons");
    ippDelete(response);
  }
  if (report.state == 0 || report.state == IPP_JSTATE_COMPLETED) return report;
  char uri[HTTP_MAX_URI];
  httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", 0, "/printers/%s",
                   queue.toUtf8().constData());
  if (ipp_t* response =
          ask(IPP_OP_GET_PRINTER_ATTRIBUTES, "printer-uri", uri, {"printer-state", "printer-state-reasons"})) {
    if (ipp_attribute_t* a = ippFindAttribute(response, "printer-state", IPP_TAG_ENUM))
      report.printer_stopped = ippGetInteger(a, 0) == IPP_PSTATE_STOPPED;
    report.printer_reasons = keywords(response, "printer-state-reasons");
    ippDelete(response);
  }
  return report;
}

// A printer's instance ("name/instance") prints on the printer itself.
QString queue_of(const QString& printer) { return printer.section(QLatin1Char('/'), 0, 0); }

// Hands the PDF file to the print system as one job and looks at it once, without waiting: a
// queue that is paused or whose device cannot be opened stops it at once. Qt's own print engine
// drops the print system's answer, so a queue that refuses jobs looked printed.
PrintOutcome submit_job(const QString& printer, const QString& file, const QString& title,
                        const PrintOptions& options) {
  cups_option_t* cups_options = nullptr;
  int count = 0;
  for (const auto& [name, value] : options)
    count = cupsAddOption(name.toUtf8().constData(), value.toUtf8().constData(), count, &cups_options);
  const QString queue = queue_of(printer);
  const int job = cupsPrintFile2(CUPS_HTTP_DEFAULT, queue.toUtf8().constData(), file.toLocal8Bit().constData(),
                                 title.toUtf8().constData(), count, cups_options);
  cupsFreeOptions(count, cups_options);
  if (job == 0) return {false, submission_failure(cupsLastError(), QString::fromUtf8(cupsLastErrorString())), printer};
  const JobReport report = report_job(job, queue);
  if (report.state == IPP_JSTATE_COMPLETED) return {true, {}, printer};
  const QString failure = job_failure(report);
  if (!failure.isEmpty()) return {false, failure, printer};
  return {true, {}, printer, job};
}

// Follows the jobs of one print from the event loop; gone once it told, or with its parent.
class JobFollower final : public QObject {
 public:
  JobFollower(std::vector<PrintOutcome> jobs, QObject* parent, std::function<void(const FollowedJobs&)> done)
      : QObject(parent), jobs_(std::move(jobs)), done_(std::move(done)) {
    connect(&timer_, &QTimer::timeout, this, [this] { look(); });
    timer_.start(kPollMs);
  }

 private:
  // How often the print system is asked; a job it cannot tell of for so many looks is let go.
  static constexpr int kPollMs = 200;
  static constexpr int kUnknownLooks = 10 * 60 * 1000 / kPollMs;

  void look() {
    // Jobs of one print go in order through one queue: the first one still waiting holds the rest.
    FollowedJobs followed;
    bool waiting = false;
    for (PrintOutcome& job : jobs_) {
      if (job.job == 0) continue;
      const JobReport report = printers().job_report(job);
      if (report.state == IPP_JSTATE_COMPLETED) {
        job.job = 0;
        continue;
      }
      QString failure = job_failure(report);
      // A print system that no longer tells of the job: nothing is claimed of it.
      if (failure.isEmpty() && report.state == 0 && ++unknown_looks_ > kUnknownLooks)
        failure = QStringLiteral("打印系统无法告知打印任务是否完成");
      if (!failure.isEmpty()) followed.failure = PrintOutcome{false, failure, job.target};
      waiting = failure.isEmpty();
      break;
    }
    if (waiting) return;
    followed.printed = int(std::count_if(jobs_.begin(), jobs_.end(), [](const PrintOutcome& j) { return j.job == 0; }));
    // Told once: a message box's own event loop must not look again.
    timer_.stop();
    deleteLater();
    const auto done = std::move(done_);
    done(followed);
  }

  std::vector<PrintOutcome> jobs_;
  std::function<void(const FollowedJobs&)> done_;
  QTimer timer_;
  int unknown_looks_ = 0;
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
  QStringList printer_names() const override { return QPrinterInfo::availablePrinterNames(); }
  QString default_printer_name() const override { return QPrinterInfo::defaultPrinterName(); }

  PrintOutcome print_page(const QString& name, const QString& document, const QSizeF& paper_mm,
                          const std::function<void(QPainter&, const QRectF&)>& draw) override {
    // An unknown name would quietly go to the system default printer.
    if (name.isEmpty() || !printer_names().contains(name)) return {false, QStringLiteral("打印机不存在"), name};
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

  JobReport job_report(const PrintOutcome& job) override { return report_job(job.job, queue_of(job.target)); }

  bool reachable() const override {
    http_t* http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, 3000, nullptr);
    if (!http) return false;
    httpClose(http);
    return true;
  }
};

std::unique_ptr<Printers>& current() {
  static std::unique_ptr<Printers> p;
  return p;
}

}  // namespace

QString job_failure(const JobReport& report) {
  QString what;
  switch (report.state) {
    case IPP_JSTATE_STOPPED: what = QStringLiteral("打印任务被打印系统停止"); break;
    case IPP_JSTATE_CANCELED: what = QStringLiteral("打印任务已被取消"); break;
    case IPP_JSTATE_ABORTED: what = QStringLiteral("打印任务出错中止"); break;
    // Held to be tried again later (a printer switched off or unplugged, under the retry-job policy).
    case IPP_JSTATE_HELD: what = QStringLiteral("打印任务被打印系统挂起"); break;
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
  QStringList told;
  if (report.job_reasons.contains(QLatin1String("resources-are-not-ready")))
    told.append(QStringLiteral("打印机没有就绪（未开机或未连接）"));
  for (QString reason : report.printer_reasons) {
    for (const char* severity : {"-error", "-warning", "-report"})
      if (reason.endsWith(QLatin1String(severity))) reason.chop(qstrlen(severity));
    for (const auto& [keyword, words] : kReasons)
      if (reason == keyword && !told.contains(words)) told.append(words);
  }
  return told.isEmpty() ? what : what + QStringLiteral("：") + told.join(QStringLiteral("，"));
}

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
    if (message.contains(lost, Qt::CaseInsensitive))
      return QStringLiteral("打印服务已停止或无法连接，打印系统没有接收打印任务");
  return QStringLiteral("打印系统没有接收打印任务");
}

Printers& printers() {
  auto& p = current();
  if (!p) p = std::make_unique<QtPrinters>();
  return *p;
}

void install_printers(std::unique_ptr<Printers> p) { current() = std::move(p); }

void follow_jobs(std::vector<PrintOutcome> jobs, QObject* context, std::function<void(const FollowedJobs&)> done) {
  if (std::all_of(jobs.begin(), jobs.end(), [](const PrintOutcome& j) { return j.job == 0; })) {
    done({int(jobs.size()), std::nullopt});
    return;
  }
  new JobFollower(std::move(jobs), context ? context : QCoreApplication::instance(), std::move(done));
}

void follow_job(const PrintOutcome& job, QObject* context, PrintDone done) {
  if (!job.printed) {
    done(job);
    return;
  }
  follow_jobs({job}, context, [done = std::move(done), target = job.target](const FollowedJobs& followed) {
    done(followed.failure ? *followed.failure : PrintOutcome{true, {}, target});
  });
}

std::optional<PrintOutcome> print_with_dialog(QPrinter& printer, QWidget* parent,
                                              const std::function<bool(QPrinter&)>& paint,
                                              const std::optional<QPageLayout>& kept) {
  const std::optional<QString> chosen = desktop().choose_printer(printer, parent);
  if (!chosen) return std::nullopt;
  if (kept) printer.setPageLayout(*kept);
  const QPageLayout layout = kept ? *kept : printer.pageLayout();
  // The pages are made as a PDF file, as Qt's print engine does: the one chosen, or one that is
  // handed to the printer here.
  const bool to_file = chosen->isEmpty();
  const QString target = to_file ? printer.outputFileName() : *chosen;
  QTemporaryDir folder;
  if (!to_file && !folder.isValid()) return PrintOutcome{false, QStringLiteral("不能写入临时文件"), target};
  QPrinter pdf(QPrinter::HighResolution);
  pdf.setOutputFormat(QPrinter::PdfFormat);
  pdf.setOutputFileName(to_file ? target : folder.filePath(QStringLiteral("job.pdf")));
  pdf.setDocName(printer.docName());
  pdf.setFullPage(printer.fullPage());
  pdf.setPageLayout(layout);
  if (!paint(pdf) || pdf.printerState() == QPrinter::Error)
    return PrintOutcome{false, to_file ? QStringLiteral("不能写入文件") : QStringLiteral("不能生成打印内容"), target};
  if (to_file) return PrintOutcome{true, {}, target};
  return printers().print_file(target, printer.docName(), pdf.outputFileName(), job_options(printer, layout));
}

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
