#include "platform/printers.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

namespace platform {
namespace {

class QtPrinters final : public Printers {
 public:
  QStringList printer_names() const override { return QPrinterInfo::availablePrinterNames(); }
  QString default_printer_name() const override { return QPrinterInfo::defaultPrinterName(); }

  bool print_page(const QString& name, const QString& document, const QSizeF& paper_mm,
                  const std::function<void(QPainter&, const QRectF&)>& draw) override {
    const QPrinterInfo info = QPrinterInfo::printerInfo(name);
    // A null info would quietly send the job to the system default printer.
    if (name.isEmpty() || info.isNull()) return false;
    QPrinter printer(info, QPrinter::HighResolution);
    printer.setDocName(document);
    printer.setFullPage(true);
    printer.setPageLayout(QPageLayout(QPageSize(paper_mm, QPageSize::Millimeter, QString(), QPageSize::ExactMatch),
                                      QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
    QPainter painter;
    if (!painter.begin(&printer)) return false;
    draw(painter, printer.paperRect(QPrinter::DevicePixel));
    return painter.end();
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

}  // namespace platform
