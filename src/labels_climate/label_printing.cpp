#include "labels_climate/label_printing.h"

#include <QFont>
#include <QFontMetricsF>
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

constexpr int kFontPixels = 14;

QFont label_font() {
  QFont font;
  // A Song face where one is installed, else the system's CJK face.
  font.setFamilies({QStringLiteral("宋体"), QStringLiteral("SimSun"), QStringLiteral("AR PL UMing CN"),
                    QStringLiteral("Noto Serif CJK SC"), QStringLiteral("Noto Sans CJK SC")});
  font.setPixelSize(kFontPixels);
  font.setWeight(QFont::Normal);
  return font;
}

// The width the layout was made for: a Song face's full-width characters are as wide as the font
// is high, its ASCII characters half that.
qreal layout_width(const QString& text) {
  qreal w = 0;
  for (const QChar c : text) w += c.unicode() < 0x80 ? kFontPixels / 2.0 : kFontPixels;
  return w;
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
  const QFontMetricsF metrics(painter.font(), painter.device());
  for (const LabelText& t : label_texts(label, printed)) {
    // Texts keep the cell heights and widths of the layout whatever face is installed: the
    // baseline sits where a Song face's would, and a wider face is narrowed to the layout's width.
    const qreal wanted = layout_width(t.text);
    const qreal actual = metrics.horizontalAdvance(t.text);
    painter.save();
    painter.translate(t.at.x(), t.at.y() + kFontPixels * 6 / 7.0);
    if (actual > wanted && actual > 0) painter.scale(wanted / actual, 1.0);
    painter.drawText(QPointF(0, 0), t.text);
    painter.restore();
  }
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
  const QRectF bars = painter.transform().mapRect(QRectF(kBarcodeLeft, kBarcodeTop, kBarcodeWidth, kBarcodeHeight));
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
