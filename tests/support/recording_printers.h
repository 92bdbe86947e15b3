#pragma once
// Printers for tests: a fixed list of names, and every job recorded as the page it would print,
// drawn at 8 pixels a millimetre; the print system can be scripted to refuse a job.
#include <gtest/gtest.h>

#include <QDialog>
#include <QImage>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <functional>
#include <vector>

#include "platform/printers.h"

namespace testing_support {

class RecordingPrinters : public platform::Printers {
 public:
  struct Job {
    QString printer;
    QString document;
    QSizeF paper_mm;
    QImage page;
  };
  QStringList names{"Office Laser", "Zebra ZD420 Label", "PDF"};
  QString system_default = "Office Laser";
  int refuse_at = -1;  // the job (from 0) the print system refuses
  QString refusal = "打印机拒绝接收打印任务";
  int attempts = 0;
  std::vector<Job> jobs;

  QStringList printer_names() const override { return names; }
  QString default_printer_name() const override { return system_default; }
  platform::PrintOutcome print_page(const QString& printer, const QString& document, const QSizeF& paper_mm,
                                    const std::function<void(QPainter&, const QRectF&)>& draw) override {
    if (!names.contains(printer)) return {false, "打印机不存在"};
    if (attempts++ == refuse_at) return {false, refusal};
    QImage page((paper_mm * 8).toSize(), QImage::Format_RGB32);
    page.fill(Qt::gray);
    {
      QPainter painter(&page);
      draw(painter, QRectF(QPointF(0, 0), QSizeF(page.size())));
    }
    jobs.push_back({printer, document, paper_mm, page});
    return {true, {}};
  }
};

// Installs fresh recording printers (owned by the platform) and returns them.
inline RecordingPrinters& install_recording_printers() {
  auto p = std::make_unique<RecordingPrinters>();
  RecordingPrinters& ref = *p;
  platform::install_printers(std::move(p));
  return ref;
}

// A modal-window handler for the scripted desktop that prints the print preview it is given to the
// PDF file, as the print dialog's "print to file" would, and closes it as printed.
inline std::function<void(QDialog&)> print_preview_to_pdf(const QString& pdf) {
  return [pdf](QDialog& dialog) {
    auto* preview = qobject_cast<QPrintPreviewDialog*>(&dialog);
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->windowTitle(), "打印预览");
    preview->printer()->setOutputFormat(QPrinter::PdfFormat);
    preview->printer()->setOutputFileName(pdf);
    preview->findChild<QPrintPreviewWidget*>()->print();
    dialog.accept();
  };
}

}  // namespace testing_support
