#pragma once
// Printers for tests: a fixed list of names, and every job recorded as what it would print: a page
// drawn at 8 pixels a millimetre, or the PDF file handed over; the print system can be scripted to
// refuse a job or to be out of reach.
#include <gtest/gtest.h>

#include <QAction>
#include <QDialog>
#include <QFile>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTemporaryDir>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/printers.h"

namespace testing_support {

class RecordingPrinters : public platform::Printers {
 public:
  struct Job {
    QString printer;
    QString document;
    QSizeF paper_mm;
    QImage page;                     // a page job's page
    QString file;                    // a file job's PDF, kept until the printers go
    platform::PrintOptions options;  // a file job's options
  };
  QStringList names{"Office Laser", "Zebra ZD420 Label", "PDF"};
  QString system_default = "Office Laser";
  bool service_reachable = true;
  int refuse_at = -1;  // the job (from 0) the print system refuses
  QString refusal = "打印机拒绝接收打印任务";
  int attempts = 0;
  std::vector<Job> jobs;
  // What the print system tells of every job taken (9 completed); until completed the jobs carry
  // numbers and are followed.
  std::atomic<int> job_state{9};

  QStringList printer_names() const override { return names; }
  QString default_printer_name() const override { return system_default; }
  bool reachable() const override { return service_reachable; }
  // Jobs are recorded as printed at once: there is nothing to follow.
  platform::JobReport job_report(const platform::PrintOutcome&) override {
    return {job_state, {}, {}, false, {}, false};
  }
  bool cancel_job(const platform::PrintOutcome&) override { return true; }
  platform::PrintOutcome print_page(const QString& printer, const QString& document, const QSizeF& paper_mm,
                                    const std::function<void(QPainter&, const QRectF&)>& draw) override {
    if (!names.contains(printer)) return {false, "打印机不存在", printer};
    if (attempts++ == refuse_at) return {false, refusal, printer};
    QImage page((paper_mm * 8).toSize(), QImage::Format_RGB32);
    page.fill(Qt::gray);
    {
      QPainter painter(&page);
      draw(painter, QRectF(QPointF(0, 0), QSizeF(page.size())));
    }
    jobs.push_back({printer, document, paper_mm, page, {}, {}});
    return {true, {}, printer, job_number()};
  }
  platform::PrintOutcome print_file(const QString& printer, const QString& document, const QString& pdf,
                                    const platform::PrintOptions& options) override {
    if (!names.contains(printer)) return {false, "打印机不存在", printer};
    if (attempts++ == refuse_at) return {false, refusal, printer};
    const QString kept = folder_.filePath(QString::number(jobs.size()) + ".pdf");
    EXPECT_TRUE(QFile::copy(pdf, kept));
    jobs.push_back({printer, document, {}, {}, kept, options});
    return {true, {}, printer, job_number()};
  }

 private:
  int job_number() const { return job_state == 9 ? 0 : int(jobs.size()); }
  QTemporaryDir folder_;
};

// Installs fresh recording printers (owned by the platform) and returns them.
inline RecordingPrinters& install_recording_printers() {
  auto p = std::make_unique<RecordingPrinters>();
  RecordingPrinters& ref = *p;
  platform::install_printers(std::move(p));
  return ref;
}

// Print dialog answers for ScriptedDesktop::printer_choices: a print to the PDF file (the dialog
// leaving the paper it offers, A4 unless told), or on the printer named.
inline std::function<std::optional<QString>(QPrinter&)> choose_pdf_file(
    const QString& pdf, const QPageSize& dialog_paper = QPageSize(QPageSize::A4)) {
  return [pdf, dialog_paper](QPrinter& printer) -> std::optional<QString> {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    printer.setPageSize(dialog_paper);
    return QString();
  };
}
inline std::function<std::optional<QString>(QPrinter&)> choose_printer_named(const QString& name) {
  return [name](QPrinter&) -> std::optional<QString> { return name; };
}

// Clicks the print button of a print preview, as the user would.
inline void click_print(QPrintPreviewDialog& preview) {
  QAction* print = preview.findChild<QAction*>("打印");
  ASSERT_NE(print, nullptr);
  print->trigger();
}

// A modal-window handler for the scripted desktop that prints the print preview it is given with
// its print button (the desktop's printer choices answer the dialog).
inline std::function<void(QDialog&)> print_from_preview() {
  return [](QDialog& dialog) {
    auto* preview = qobject_cast<QPrintPreviewDialog*>(&dialog);
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->windowTitle(), "打印预览");
    click_print(*preview);
  };
}

}  // namespace testing_support
