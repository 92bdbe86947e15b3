#include "catalogue/barcode_print.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPixmap>
#include <QPrinter>
#include <QWidget>
#include <cmath>
#include <memory>

namespace catalogue {

QImage capture_panel(QWidget& panel) { return panel.grab().toImage(); }

bool print_panel_label(QPrinter& printer, QWidget& panel) {
  if (panel.width() <= 0 || panel.height() <= 0) return false;
  printer.setDocName(kLabelDocumentName);
  printer.setFullPage(true);
  printer.setPageLayout(
      QPageLayout(QPageSize(kLabelPaperMm, QPageSize::Millimeter, QStringLiteral("条码标签"), QPageSize::ExactMatch),
                  QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
  QPainter painter;
  if (!painter.begin(&printer)) return false;
  QFont font(QStringLiteral("宋体"));
  font.setPointSize(10);
  painter.setFont(font);
  // Device units per millimetre of the paper.
  const QRectF paper = printer.paperRect(QPrinter::DevicePixel);
  const qreal sx = paper.width() / kLabelPaperMm.width();
  const qreal sy = paper.height() / kLabelPaperMm.height();
  painter.translate(kLabelPictureMm.x() * sx, kLabelPictureMm.y() * sy);
  painter.scale(kLabelPictureMm.width() * sx / panel.width(), kLabelPictureMm.height() * sy / panel.height());
  panel.render(&painter, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
  return painter.end();
}

}  // namespace catalogue
