#include "platform/printers.h"

#include <cups/cups.h>

#include <QDialog>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTemporaryDir>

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

// The job's state as the print system reports it right after submission; 0 when it cannot say.
int job_state(int job) {
  ipp_t* request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
  const QByteArray uri = "ipp://localhost/jobs/" + QByteArray::number(job);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri.constData());
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr, "job-state");
  ipp_t* response = cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/");
  int state = 0;
  if (response) {
    if (ipp_attribute_t* a = ippFindAttribute(response, "job-state", IPP_TAG_ENUM)) state = ippGetInteger(a, 0);
    ippDelete(response);
  }
  return state;
}

// Hands the PDF file to the print system as one job and reads back whether it was taken. Qt's own
// print engine drops the print system's answer, so a queue that refuses jobs looked printed.
PrintOutcome submit_job(const QString& printer, const QString& file, const QString& title, const QString& media) {
  cups_option_t* options = nullptr;
  const int count = cupsAddOption("media", media.toUtf8().constData(), 0, &options);
  const int job = cupsPrintFile2(CUPS_HTTP_DEFAULT, printer.toUtf8().constData(), file.toLocal8Bit().constData(),
                                 title.toUtf8().constData(), count, options);
  cupsFreeOptions(count, options);
  if (job == 0) {
    switch (cupsLastError()) {
      case IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS: return {false, QStringLiteral("打印机拒绝接收打印任务")};
      case IPP_STATUS_ERROR_NOT_FOUND: return {false, QStringLiteral("打印机不存在")};
      default:
        return {false, QStringLiteral("打印系统没有接收打印任务（") + QString::fromUtf8(cupsLastErrorString()) +
                           QStringLiteral("）")};
    }
  }
  switch (job_state(job)) {
    case IPP_JSTATE_CANCELED: return {false, QStringLiteral("打印任务已被取消")};
    case IPP_JSTATE_ABORTED: return {false, QStringLiteral("打印任务出错中止")};
    default: return {true, {}};
  }
}

class QtPrinters final : public Printers {
 public:
  QStringList printer_names() const override { return QPrinterInfo::availablePrinterNames(); }
  QString default_printer_name() const override { return QPrinterInfo::defaultPrinterName(); }

  PrintOutcome print_page(const QString& name, const QString& document, const QSizeF& paper_mm,
                          const std::function<void(QPainter&, const QRectF&)>& draw) override {
    // An unknown name would quietly go to the system default printer.
    if (name.isEmpty() || !printer_names().contains(name)) return {false, QStringLiteral("打印机不存在")};
    // The page is made as a PDF file, as Qt's print engine does, and submitted here so that the
    // print system's answer is read.
    QTemporaryDir folder;
    if (!folder.isValid()) return {false, QStringLiteral("不能写入临时文件")};
    const QString file = folder.filePath(QStringLiteral("page.pdf"));
    QPrinter pdf(QPrinter::HighResolution);
    pdf.setOutputFormat(QPrinter::PdfFormat);
    pdf.setOutputFileName(file);
    set_up(pdf, document, paper_mm);
    if (!paint_pages(pdf, 1, [&draw](QPainter& painter, const QRectF& paper, int) { draw(painter, paper); }))
      return {false, QStringLiteral("不能生成打印内容")};
    return submit_job(name, file, document, paper_size(paper_mm).key());
  }
};

std::unique_ptr<Printers>& current() {
  static std::unique_ptr<Printers> p;
  return p;
}

}  // namespace

Printers& printers() {
  auto& p = current();
  if (!p) p = std::make_unique<QtPrinters>();
  return *p;
}

void install_printers(std::unique_ptr<Printers> p) { current() = std::move(p); }

bool preview_pages(const QString& document, const QSizeF& paper_mm, int pages,
                   const std::function<void(QPainter&, const QRectF&, int)>& draw, QWidget* parent) {
  QPrinter printer(QPrinter::HighResolution);
  set_up(printer, document, paper_mm);
  QPrintPreviewDialog dialog(&printer, parent);
  dialog.setObjectName(QStringLiteral("打印预览"));
  dialog.setWindowTitle(QStringLiteral("打印预览"));
  QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                   [&](QPrinter* target) { paint_pages(*target, pages, draw); });
  return desktop().run_modal(dialog) == QDialog::Accepted;
}

}  // namespace platform
