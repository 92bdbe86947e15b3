#pragma once
// Barcode labels, whoever prints them: the 48 x 25 mm label paper, a label as composed on its
// panel (the barcode and the texts around it, each text kept within its room), drawing it onto
// the paper, and the workstation's label printer.
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <functional>
#include <vector>

class QFont;
class QPainter;
class QWidget;

namespace catalogue {

// The label: 48 x 25 mm paper; the panel placed 0.3 mm from the left and 0.5 mm from the top and
// stretched to 48 x 25 mm.
inline constexpr QSizeF kLabelPaperMm{48.0, 25.0};
inline constexpr QRectF kLabelPictureMm{0.3, 0.5, 48.0, 25.0};
inline const QString kLabelDocumentName = QStringLiteral("条形码打印");

// A text of a label: its top-left on the panel, and the panel x it has to stop before (the next
// text, or the paper's edge: label_text_edge).
struct LabelText {
  QPoint at;
  QString text;
  int end = 0;
};

// A label as composed on its panel, in the panel's pixels.
struct LabelDrawing {
  QSize panel;
  QRect bars;  // where the barcode stands
  QString code;
  int font_pixels = 14;
  std::vector<LabelText> texts;
};

// The panel x a text may reach before the paper's edge: the stretched panel runs 0.3 mm past it.
int label_text_edge(const QSize& panel);
// The panel x a text stops before when another text starts at next_x.
int label_text_end(int next_x);

// The labels' face: "宋体" where installed, else the system's CJK face.
QFont label_font(int pixels);

// How a text is drawn: narrowed when a little too long (to no less than 4/5 of its width), cut
// with "…" when more; box is the room it covers on the panel.
struct FittedText {
  QString text;
  qreal scale = 1;
  QRectF box;
};
std::vector<FittedText> fit_label_texts(const LabelDrawing& label);

// Draws the texts in panel pixels on the painter's current transformation.
void paint_label_texts(QPainter& painter, const LabelDrawing& label);
// Draws the whole label over the paper: texts as text, the barcode in the device's own pixels so
// that its modules keep whole widths.
void paint_label(QPainter& painter, const QRectF& paper, const LabelDrawing& label);

// The panel as it is drawn now, children included.
QImage capture_panel(QWidget& panel);

// The workstation's label printer, stored in ljpz.ini [打印机] 条码默认打印机.
inline const QString kLabelPrinterSection = QStringLiteral("打印机");
inline const QString kLabelPrinterKey = QStringLiteral("条码默认打印机");

struct LabelPrinter {
  // kUnreachable: the print system's service cannot be reached, so it names no printer; kSilent:
  // it takes connections but does not answer.
  enum State { kReady, kNotChosen, kMissing, kNoneInstalled, kUnreachable, kSilent };
  State state = kNotChosen;
  QString name;    // the installed printer, when ready
  QString stored;  // the name as stored
};
// The installed printer the stored name names, in any letter case, or failing that the first
// whose name begins with it.
LabelPrinter find_label_printer();

// "你所设置的条码默认打印机[name]不存在，请重新设置!" in a plain box.
void tell_label_printer_missing(const QString& stored, QWidget* parent);
// With no label printer to go to (none chosen, none installed, or the print service out of
// reach or silent): says so and, when the user agrees, shows the count labels in the print
// preview, from which they are printed on any printer or to a PDF file, on the labels' paper; a
// print that does not go out or whose job will not print is said. `printed` runs once they
// printed (a printer's job followed while `parent` stays).
void preview_labels(const LabelPrinter& printer, int count,
                    const std::function<void(QPainter&, const QRectF& paper, int index)>& draw, QWidget* parent,
                    const std::function<void()>& printed);
// A label printer that did not print: its name and why.
QString label_print_failure(const QString& printer, const QString& reason);

}  // namespace catalogue
