/*
 * Composes barcode labels from list rows, draws them for preview or print, and works out a label
 * run. Both drawings start from label_drawing, so the preview and the paper share one layout. For
 * a run, plan_label_run collects the ticked rows and their copies, and numbered_label then marks a
 * single copy.
 */
#include "labels_climate/label_printing.h"

#include <QPaintEvent>
#include <QPainter>
#include <cmath>
#include <limits>

#include "platform/grid.h"
#include "platform/texts.h"

namespace labels_climate {

catalogue::LabelDrawing label_drawing(const LabelContent& label, bool printed) {
  catalogue::LabelDrawing d;
  d.panel = QSize(kLabelPanelWidth, kLabelPanelHeight);
  d.bars = QRect(kBarcodeLeft, kBarcodeTop, kBarcodeWidth, kBarcodeHeight);
  d.code = label.barcode;
  const int edge = catalogue::label_text_edge(d.panel);
  // Each text has its place, its words and the x it must end before. The received date ends at
  // 112, exactly where the expiry begins.
  d.texts = {
      {{6, printed ? 75 : 77}, QStringLiteral("试剂名称:") + label.reagent_name, edge},
      // The expiry's own leading blank keeps the two dates apart.
      {{6, 93}, QStringLiteral("入库:") + label.received, 112},
      {{112, 93}, QStringLiteral(" 失效:") + label.expiry, edge},
      {{6, 111}, QStringLiteral("入库人员:") + label.receiver, printed ? catalogue::label_text_end(130) : edge},
  };
  if (printed) d.texts.push_back({{130, 111}, QStringLiteral("编号:") + label.copy, edge});
  return d;
}

void paint_printed_label(QPainter& painter, const QRectF& paper, const LabelContent& label) {
  catalogue::paint_label(painter, paper, label_drawing(label, true));
}

LabelPanel::LabelPanel(QWidget* parent) : QFrame(parent) {
  setObjectName(QStringLiteral("画板1"));
  setFrameShape(QFrame::NoFrame);
}

void LabelPanel::show_label(const LabelContent& label, bool printed) {
  label_ = label;
  printed_ = printed;
  update();
}

// Leaves printed_ as it was; it is not consulted for painting until another label is shown.
void LabelPanel::clear_label() {
  label_.reset();
  update();
}

void LabelPanel::paintEvent(QPaintEvent* event) {
  {
    // The inner block ends this painter before QFrame paints, since a widget can have only one
    // active painter at a time.
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    if (label_) catalogue::paint_label_texts(p, label_drawing(*label_, printed_));
  }
  QFrame::paintEvent(event);
}

LabelContent label_of_row(const platform::Grid& grid, int row) {
  using namespace label_column;
  LabelContent label;
  label.barcode = grid.cell_text(row, kBarcode);
  label.reagent_name = grid.cell_text(row, kName);
  label.received = grid.cell_text(row, kReceived);
  label.expiry = grid.cell_text(row, kExpiry);
  label.receiver = grid.cell_text(row, kReceiver);
  return label;
}

int whole_copies(const QString& copies_text) {
  const double n = std::trunc(platform::to_number(copies_text));
  // Written as a negation so that a NaN also gives 0. "2.9" gives 2 and "0.5" gives 0.
  if (!(n >= 1)) return 0;
  // Clamped first, because converting a double beyond the int range is undefined.
  return n >= double(std::numeric_limits<int>::max()) ? std::numeric_limits<int>::max() : int(n);
}

LabelRun plan_label_run(const platform::Grid& grid) {
  LabelRun run;
  // Row 0 holds the headings.
  for (int row = 1; row < grid.row_count(); ++row) {
    if (!grid.cell_checked(row, label_column::kTick)) continue;
    // Counted before the copies are checked: ticked rows asking for 2, 0 and 5 copies give
    // ticked_rows 3, two entries in rows and a total of 7.
    ++run.ticked_rows;
    const int copies = whole_copies(grid.cell_text(row, label_column::kCopies));
    if (copies < 1) continue;
    run.rows.push_back({label_of_row(grid, row), copies});
    run.total += copies;
  }
  return run;
}

LabelContent numbered_label(const LabelContent& label, int copy, int copies) {
  // Works on a copy, so the row's own label stays unnumbered and can serve for the next one.
  LabelContent printed = label;
  printed.copy = QString::number(copy) + QLatin1Char('/') + QString::number(copies);
  return printed;
}

}  // namespace labels_climate
