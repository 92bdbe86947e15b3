/*
 * Turns a code's text into bars and digits: zint lays the symbol out as vector rectangles and
 * strings, and the painting here scales these to the target area. draw_ean13 and draw_barcode
 * differ only in the symbology they hand to the shared drawing routine. The widget keeps the
 * trimmed code and draws it afresh at each paint, so its setters only store a value and ask for an
 * update.
 */
#include "platform/barcode_control.h"

#include <zint.h>

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <cmath>
#include <memory>

namespace platform {

// Digits at even indexes weigh 1, those at odd indexes 3, and the check digit fills the sum up to
// a multiple of ten. For 123456789012 the sum is 92, which gives 8.
std::optional<int> ean13_check_digit(const QString& first_twelve) {
  if (first_twelve.size() != 12) return std::nullopt;
  int sum = 0;
  for (int i = 0; i < 12; ++i) {
    const QChar c = first_twelve[i];
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
    sum += (c.unicode() - '0') * (i % 2 == 0 ? 1 : 3);
  }
  // The outer remainder turns 10 into 0 when the sum is already a multiple of ten.
  return (10 - sum % 10) % 10;
}

bool is_valid_ean13(const QString& code) {
  if (code.size() != 13) return false;
  auto check = ean13_check_digit(code.left(12));
  // A missing check digit means a non-digit among the first twelve; it has to be tested before the
  // value is read.
  return check && code[12] == QLatin1Char('0' + *check);
}

namespace {

bool draw_symbol(QPainter& painter, const QRectF& area, const QString& code, int symbology) {
  if (code.isEmpty() || area.width() < 1 || area.height() < 1) return false;
  std::unique_ptr<zint_symbol, void (*)(zint_symbol*)> symbol(ZBarcode_Create(), ZBarcode_Delete);
  if (!symbol) return false;
  symbol->symbology = symbology;
  symbol->input_mode = UNICODE_MODE;
  symbol->show_hrt = 1;
  const QByteArray bytes = code.toUtf8();
  // Zint's results from 5 up are errors; lower ones are warnings, with which the symbol is still
  // usable.
  if (ZBarcode_Encode(symbol.get(), reinterpret_cast<const unsigned char*>(bytes.constData()), int(bytes.size())) >= 5)
    return false;
  if (ZBarcode_Buffer_Vector(symbol.get(), 0) >= 5 || !symbol->vector) return false;
  // The vector belongs to the symbol and is freed with it, so it may be used only while `symbol`
  // lives.
  const zint_vector* v = symbol->vector;

  // The bars, in the vector's units; the narrowest bar is one module.
  qreal bars_left = v->width, bars_right = 0, module_units = v->width;
  for (const zint_vector_rect* r = v->rectangles; r; r = r->next) {
    if (r->colour == 8) continue;  // background
    bars_left = std::min<qreal>(bars_left, r->x);
    bars_right = std::max<qreal>(bars_right, r->x + r->width);
    module_units = std::min<qreal>(module_units, r->width);
  }
  if (bars_right <= bars_left || module_units <= 0) return false;
  const qreal sy = area.height() / v->height;
  const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
  auto font_for = [&painter, sy](const zint_vector_string* s, qreal unit) {
    QFont font = painter.font();
    // The smaller of the two scales keeps the digits from outgrowing a flat area. The size depends
    // on the unit, so text must be measured again whenever the unit changes.
    font.setPixelSize(std::max(1, int(std::lround(s->fsize * std::min(unit, sy)))));
    return font;
  };
  auto text_of = [](const zint_vector_string* s) {
    return QString::fromUtf8(reinterpret_cast<const char*>(s->text), s->length);
  };
  auto text_from = [](const zint_vector_string* s, qreal x, qreal w) {
    return s->halign == 1 ? x : s->halign == 2 ? x - w : x - w / 2;
  };

  // The widest whole number of pixels per module with which bars and digits fit across.
  const qreal modules = (bars_right - bars_left) / module_units;
  // With 95 modules in an area 200 wide, a ratio of 1 gives 2 pixels per module, and a ratio of
  // 1.5 gives 300 / 95, so 3 device pixels.
  int pixels = std::max(1, int(std::floor(area.width() * dpr / modules)));
  qreal unit = 0, left = 0, right = 0;
  // Digits can reach out beyond the bars, so the module shrinks a pixel at a time until both fit.
  // One pixel is the floor and is accepted even if the symbol is then wider than the area.
  for (;; --pixels) {
    unit = pixels / dpr / module_units;
    left = bars_left * unit;
    right = bars_right * unit;
    for (const zint_vector_string* s = v->strings; s; s = s->next) {
      const qreal w = QFontMetricsF(font_for(s, unit)).horizontalAdvance(text_of(s));
      const qreal from = text_from(s, s->x * unit, w);
      left = std::min(left, from);
      right = std::max(right, from + w);
    }
    if (right - left <= area.width() || pixels == 1) break;
  }
  // Centres bars and digits together, then rounds to a device pixel so that the bar edges stay
  // sharp. In an area from 0 to 200 with left -10 and right 180, x0 is 15 and the drawing spans 5
  // to 195.
  const qreal x0 = std::round((area.left() + (area.width() - (right - left)) / 2 - left) * dpr) / dpr;
  const qreal y0 = area.top();
  const qreal pixel_module = pixels / dpr;

  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, false);
  for (const zint_vector_rect* r = v->rectangles; r; r = r->next) {
    if (r->colour == 8) continue;
    // Positions are counted in whole modules before scaling, so rounding errors cannot make equal
    // bars differ in width.
    const qreal from = std::round(r->x / module_units) * pixel_module;
    const qreal width = std::round(r->width / module_units) * pixel_module;
    painter.fillRect(QRectF(x0 + from, y0 + r->y * sy, width, r->height * sy), Qt::black);
  }
  painter.setPen(Qt::black);
  for (const zint_vector_string* s = v->strings; s; s = s->next) {
    const QFont font = font_for(s, unit);
    painter.setFont(font);
    const QString text = text_of(s);
    const QFontMetricsF metrics(font);
    const qreal w = metrics.horizontalAdvance(text);
    // The strings' y is their baseline.
    painter.drawText(QPointF(x0 + text_from(s, s->x * unit, w), y0 + s->y * sy), text);
  }
  painter.restore();
  return true;
}

// True for an empty text too, so the caller checks the length first. Only ASCII digits count, not
// those of other scripts.
bool is_digits(const QString& text) {
  for (const QChar c : text)
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
  return true;
}

}  // namespace

bool draw_ean13(QPainter& painter, const QRectF& area, const QString& code) {
  return draw_symbol(painter, area, code, BARCODE_EANX);
}

bool draw_barcode(QPainter& painter, const QRectF& area, const QString& code) {
  const QString text = code.trimmed();
  // Thirteen digits with a wrong check digit fail this test and are drawn as Code 128.
  if ((text.size() == 12 && is_digits(text)) || is_valid_ean13(text)) return draw_ean13(painter, area, text);
  return draw_symbol(painter, area, text, BARCODE_CODE128);
}

BarcodeControl::BarcodeControl(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void BarcodeControl::barcode_control_create(QWidget* panel, int left, int top, int width, int height) {
  setParent(panel);
  setGeometry(left, top, width, height);
  // setParent hides a widget, so it must be shown again.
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
  // Only the first twelve characters count, so for a thirteen-digit code the digit is worked out
  // anew, not read from its end.
  auto check = ean13_check_digit(code_.left(12));
  return check ? QString::number(*check) : QString();
}

void BarcodeControl::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // Painted before the code, so a code that cannot be drawn leaves a plain white box.
  p.fillRect(rect(), Qt::white);
  if (other_codes_as_code128_) draw_barcode(p, QRectF(rect()), code_);
  else draw_ean13(p, QRectF(rect()), code_);
}

}  // namespace platform
