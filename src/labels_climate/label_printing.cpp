#include "labels_climate/label_printing.h"

#include <QFont>
#include <QPaintEvent>
#include <QPainter>
#include <cmath>
#include <limits>

#include "catalogue/barcode_print.h"
#include "platform/barcode_control.h"
#include "platform/grid.h"
#include "platform/texts.h"

namespace labels_climate {

namespace {

QFont label_font() {
  QFont font(QStringLiteral("宋体"));
  font.setPixelSize(14);
  font.setWeight(QFont::Normal);
  return font;
}

}  // namespace

std::vector<LabelText> label_texts(const LabelContent& label, bool printed) {
  std::vector<LabelText> texts{
      {{6, printed ? 75 : 77}, QStringLiteral("试剂名称:") + label.reagent_name},
      {{6, 93}, QStringLiteral("入库:") + label.received},
      {{112, 93}, QStringLiteral(" 失效:") + label.expiry},
      {{6, 111}, QStringLiteral("入库人员:") + label.receiver},
  };
  if (printed) texts.push_back({{130, 111}, QStringLiteral("编号:") + label.copy});
  return texts;
}

void paint_label_texts(QPainter& painter, const LabelContent& label, bool printed) {
  painter.save();
  painter.setFont(label_font());
  painter.setPen(Qt::black);
  painter.setBackgroundMode(Qt::TransparentMode);
  for (const LabelText& t : label_texts(label, printed))
    painter.drawText(QRectF(t.at, QSizeF(kLabelPanelWidth, kLabelPanelHeight)), Qt::AlignLeft | Qt::AlignTop, t.text);
  painter.restore();
}

void paint_printed_label(QPainter& painter, const QRectF& paper, const LabelContent& label) {
  const QSizeF paper_mm = catalogue::kLabelPaperMm;
  const QRectF place = catalogue::kLabelPictureMm;
  const qreal per_mm_x = paper.width() / paper_mm.width();
  const qreal per_mm_y = paper.height() / paper_mm.height();
  painter.save();
  painter.fillRect(paper, Qt::white);
  painter.translate(paper.left() + place.x() * per_mm_x, paper.top() + place.y() * per_mm_y);
  painter.scale(place.width() * per_mm_x / kLabelPanelWidth, place.height() * per_mm_y / kLabelPanelHeight);
  const QRectF bars =
      painter.transform().mapRect(QRectF(kBarcodeLeft, kBarcodeTop, kBarcodeWidth, kBarcodeHeight));
  paint_label_texts(painter, label, true);
  painter.resetTransform();
  platform::draw_barcode(painter, bars, label.barcode);
  painter.restore();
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

void LabelPanel::clear_label() {
  label_.reset();
  update();
}

void LabelPanel::paintEvent(QPaintEvent* event) {
  {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    if (label_) paint_label_texts(p, *label_, printed_);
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
  if (!(n >= 1)) return 0;
  return n >= double(std::numeric_limits<int>::max()) ? std::numeric_limits<int>::max() : int(n);
}

LabelRun plan_label_run(const platform::Grid& grid) {
  LabelRun run;
  for (int row = 1; row < grid.row_count(); ++row) {
    if (!grid.cell_checked(row, label_column::kTick)) continue;
    ++run.ticked_rows;
    const int copies = whole_copies(grid.cell_text(row, label_column::kCopies));
    if (copies < 1) continue;
    run.rows.push_back({label_of_row(grid, row), copies});
    run.total += copies;
  }
  return run;
}

LabelContent numbered_label(const LabelContent& label, int copy, int copies) {
  LabelContent printed = label;
  printed.copy = QString::number(copy) + QLatin1Char('/') + QString::number(copies);
  return printed;
}

}  // namespace labels_climate
