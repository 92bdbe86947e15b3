#include "platform/barcode_control.h"

#include <zint.h>

#include <QPainter>
#include <memory>

namespace platform {

std::optional<int> ean13_check_digit(const QString& first_twelve) {
  if (first_twelve.size() != 12) return std::nullopt;
  int sum = 0;
  for (int i = 0; i < 12; ++i) {
    const QChar c = first_twelve[i];
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
    sum += (c.unicode() - '0') * (i % 2 == 0 ? 1 : 3);
  }
  return (10 - sum % 10) % 10;
}

bool is_valid_ean13(const QString& code) {
  if (code.size() != 13) return false;
  auto check = ean13_check_digit(code.left(12));
  return check && code[12] == QLatin1Char('0' + *check);
}

bool draw_ean13(QPainter& painter, const QRectF& area, const QString& code) {
  if (code.isEmpty() || area.isEmpty()) return false;
  std::unique_ptr<zint_symbol, void (*)(zint_symbol*)> symbol(ZBarcode_Create(), ZBarcode_Delete);
  if (!symbol) return false;
  symbol->symbology = BARCODE_EANX;
  symbol->show_hrt = 1;
  // zint adds the check digit to twelve digits and verifies a thirteenth.
  const QByteArray digits = code.toLatin1();
  if (ZBarcode_Encode(symbol.get(), reinterpret_cast<const unsigned char*>(digits.constData()), digits.size()) >= 5)
    return false;
  if (ZBarcode_Buffer_Vector(symbol.get(), 0) >= 5 || !symbol->vector) return false;

  const zint_vector* v = symbol->vector;
  const qreal scale = std::min(area.width() / v->width, area.height() / v->height);
  painter.save();
  painter.translate(area.left() + (area.width() - v->width * scale) / 2, area.top());
  painter.scale(scale, scale);
  painter.setPen(Qt::NoPen);
  for (const zint_vector_rect* r = v->rectangles; r; r = r->next)
    painter.fillRect(QRectF(r->x, r->y, r->width, r->height), r->colour == 8 ? Qt::white : Qt::black);
  painter.setPen(Qt::black);
  for (const zint_vector_string* s = v->strings; s; s = s->next) {
    QFont font = painter.font();
    font.setPixelSize(std::max(1, static_cast<int>(s->fsize)));
    painter.setFont(font);
    const QString text = QString::fromLatin1(reinterpret_cast<const char*>(s->text), s->length);
    const qreal w = s->width > 0 ? s->width : QFontMetricsF(font).horizontalAdvance(text);
    qreal left = s->x - w / 2;
    if (s->halign == 1) left = s->x;
    else if (s->halign == 2) left = s->x - w;
    painter.drawText(QRectF(left, s->y - s->fsize, w, s->fsize * 1.2), Qt::AlignHCenter | Qt::AlignTop, text);
  }
  painter.restore();
  return true;
}

BarcodeControl::BarcodeControl(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void BarcodeControl::barcode_control_create(QWidget* panel, int left, int top, int width, int height) {
  setParent(panel);
  setGeometry(left, top, width, height);
  show();
}

void BarcodeControl::barcode_control_move(std::optional<int> left, std::optional<int> top, std::optional<int> width,
                                          std::optional<int> height) {
  const QRect g = geometry();
  setGeometry(left.value_or(g.left()), top.value_or(g.top()), width.value_or(g.width()), height.value_or(g.height()));
}

void BarcodeControl::barcode_control_set_code(const QString& code) {
  code_ = code.trimmed();
  update();
}

QString BarcodeControl::barcode_control_check_text() const {
  auto check = ean13_check_digit(code_.left(12));
  return check ? QString::number(*check) : QString();
}

void BarcodeControl::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), Qt::white);
  draw_ean13(p, QRectF(rect()), code_);
}

}  // namespace platform
