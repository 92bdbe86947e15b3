#pragma once
// The workstation's printers: their names, the system default, one-page jobs on a named printer,
// and the print preview of pages that are printed wherever the user chooses (a PDF file too).
// The system default printer is only ever read. Tests replace the system's implementation.
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QPainter;
class QWidget;

namespace platform {

// What became of a job: printed once the print system holds it to print (not refused, aborted
// or cancelled); otherwise why not, in words for the user.
struct PrintOutcome {
  bool printed = false;
  QString reason;
};

class Printers {
 public:
  virtual ~Printers() = default;

  // The installed printers' names, in the order the system gives them.
  virtual QStringList printer_names() const = 0;
  // Empty when the system has none.
  virtual QString default_printer_name() const = 0;
  // One job of one page on the printer named: the document's name (the job's name in the queue)
  // and its paper in millimetres, no margins. draw paints the page; it gets the paper's rectangle
  // in the painter's units.
  virtual PrintOutcome print_page(const QString& printer, const QString& document, const QSizeF& paper_mm,
                                  const std::function<void(QPainter&, const QRectF& paper)>& draw) = 0;
};

// The printers the program uses; the system's unless a test installed others.
Printers& printers();
void install_printers(std::unique_ptr<Printers> p);

// The modal preview "打印预览" of pages of one paper size (millimetres, no margins), one job named
// document; its print button offers every printer and printing to a PDF file. draw paints page
// `index` (from 0). True when the user printed from it.
bool preview_pages(const QString& document, const QSizeF& paper_mm, int pages,
                   const std::function<void(QPainter&, const QRectF& paper, int index)>& draw,
                   QWidget* parent = nullptr);

}  // namespace platform
