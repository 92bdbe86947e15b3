#pragma once
// The workstation's printers: their names, the system default, and one-page jobs on a named
// printer. The system default printer is only ever read. Tests replace the Qt implementation.
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QPainter;

namespace platform {

class Printers {
 public:
  virtual ~Printers() = default;

  // The installed printers' names, in the order the system gives them.
  virtual QStringList printer_names() const = 0;
  // Empty when the system has none.
  virtual QString default_printer_name() const = 0;
  // One job of one page on the printer named: the document's name and its paper in millimetres,
  // no margins. draw paints the page; it gets the paper's rectangle in the painter's units.
  // False when the printer is unknown or the job could not start or finish.
  virtual bool print_page(const QString& printer, const QString& document, const QSizeF& paper_mm,
                          const std::function<void(QPainter&, const QRectF& paper)>& draw) = 0;
};

// The printers the program uses; the system's unless a test installed others.
Printers& printers();
void install_printers(std::unique_ptr<Printers> p);

}  // namespace platform
