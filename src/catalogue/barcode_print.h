#pragma once
// The reagent editor's barcode preview and printing it as one label.
#include <QImage>
#include <QRectF>
#include <QSizeF>

class QPainter;
class QPrinter;
class QWidget;

namespace catalogue {

// The label: 48 x 25 mm paper; the panel placed 0.3 mm from the left and 0.5 mm from the top and
// stretched to 48 x 25 mm (the label printer clips what runs over the edge).
inline constexpr QSizeF kLabelPaperMm{48.0, 25.0};
inline constexpr QRectF kLabelPictureMm{0.3, 0.5, 48.0, 25.0};
inline const QString kLabelDocumentName = QStringLiteral("条形码打印");

// The panel as it is drawn now, children included.
QImage capture_panel(QWidget& panel);

// Prints the panel as the document "条形码打印" on the label paper. The panel is drawn at the
// printer's own resolution, so the bars stay sharp. False when the printer could not be started.
bool print_panel_label(QPrinter& printer, QWidget& panel);

}  // namespace catalogue
