#include "platform/texts.h"

#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <iterator>
#include <string>

namespace platform {

QString format_date_time(const QDateTime& t, int mode) {
  const QDate d = t.date();
  const QTime tm = t.time();
  auto two = [](int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
  const QString y = QString::number(d.year());
  switch (mode) {
    case 2: return y + '-' + two(d.month()) + '-' + two(d.day());
    case 3: return y + two(d.month()) + two(d.day()) + two(tm.hour()) + two(tm.minute()) + two(tm.second());
    default:
      return y + '-' + two(d.month()) + '-' + two(d.day()) + ' ' + two(tm.hour()) + ':' + two(tm.minute()) + ':' +
             two(tm.second());
  }
}

QString chinese_date_text(const QDate& d) {
  return QStringLiteral("%1年%2月%3日").arg(d.year()).arg(d.month()).arg(d.day());
}

QString chinese_date_time_text(const QDateTime& t) {
  QString s = chinese_date_text(t.date());
  const QTime tm = t.time();
  if (tm.hour() == 0 && tm.minute() == 0 && tm.second() == 0) return s;
  s += QStringLiteral("%1时").arg(tm.hour());
  if (tm.minute() == 0 && tm.second() == 0) return s;
  s += QStringLiteral("%1分").arg(tm.minute());
  if (tm.second() == 0) return s;
  return s + QStringLiteral("%1秒").arg(tm.second());
}

QDateTime smallest_date() { return QDateTime(QDate(100, 1, 1), QTime(0, 0)); }

bool is_no_date(const QDateTime& t) { return !t.isValid() || t.date() == QDate(100, 1, 1); }

namespace {

// The value of n ASCII digits from `from`, or -1.
int digits_at(QStringView s, qsizetype from, qsizetype n) {
  int v = 0;
  for (qsizetype i = from; i < from + n; ++i) {
    const char16_t c = s[i].unicode();
    if (c < u'0' || c > u'9') return -1;
    v = v * 10 + (c - u'0');
  }
  return v;
}

}  // namespace

bool read_stored_date_time(QStringView s, QDate* date, QTime* time) {
  if ((s.size() != 10 && s.size() != 19) || s[4] != u'-' || s[7] != u'-') return false;
  const int year = digits_at(s, 0, 4), month = digits_at(s, 5, 2), day = digits_at(s, 8, 2);
  if (year < 0 || month < 0 || day < 0) return false;
  int hour = 0, minute = 0, second = 0;
  if (s.size() == 19) {
    if (s[10] != u' ' || s[13] != u':' || s[16] != u':') return false;
    hour = digits_at(s, 11, 2), minute = digits_at(s, 14, 2), second = digits_at(s, 17, 2);
    if (hour < 0 || minute < 0 || second < 0) return false;
  }
  *date = QDate(year, month, day);
  *time = QTime(hour, minute, second);
  return date->isValid() && time->isValid();
}

QDateTime to_date_time(const QString& text) {
  const QString s = text.trimmed();
  QDate date;
  QTime time;
  if (read_stored_date_time(s, &date, &time)) return date.year() < 100 ? smallest_date() : QDateTime(date, time);
  static const QRegularExpression compact(QStringLiteral("^(\\d{4})(\\d{2})(\\d{2})(?:(\\d{2})(\\d{2})(\\d{2})?)?$"));
  static const QRegularExpression separated(QStringLiteral(
      "^(\\d{1,4})\\s*[-./年]\\s*(\\d{1,2})\\s*[-./月]\\s*(\\d{1,2})\\s*日?"
      "(?:[\\sT]+(\\d{1,2})\\s*[:时]\\s*(\\d{1,2})?\\s*(?:[:分]\\s*(\\d{1,2})?\\s*秒?)?)?$"));
  QRegularExpressionMatch m = compact.match(s);
  if (!m.hasMatch()) m = separated.match(s);
  if (!m.hasMatch()) return smallest_date();
  const QDate d(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
  const QTime tm(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
  if (!d.isValid() || !tm.isValid() || d.year() < 100) return smallest_date();
  return QDateTime(d, tm);
}

QString number_text(double v) {
  if (!std::isfinite(v)) return QStringLiteral("0");
  QString s = QString::number(v, 'g', 13);
  if (s.contains(QLatin1Char('e'))) {
    // Large or tiny values: write them out in full rather than in exponent form.
    s = QString::number(v, 'f', 13);
    if (s.contains(QLatin1Char('.'))) {
      while (s.endsWith(QLatin1Char('0'))) s.chop(1);
      if (s.endsWith(QLatin1Char('.'))) s.chop(1);
    }
  }
  if (s == QStringLiteral("-0")) s = QStringLiteral("0");
  return s;
}

namespace {

// Room for the widest double written out in full with 15 decimals, its sign and point.
constexpr int kRoundedRoom = 344;

// Writes v rounded half away from zero to `decimals` places into `out` (kRoundedRoom chars) and
// returns where the text starts; it ends at *end. Totals foot tens of thousands of these, so
// nothing is allocated.
const char* write_rounded(double v, int decimals, char* out, char** end) {
  // The decimal digits the double stands for: its first 15 significant digits, which also drop
  // the binary tail a sum or a product leaves (69.23499999999999 reads 69.235).
  char text[40];
  const char* text_end = std::to_chars(text, text + sizeof text, std::fabs(v), std::chars_format::scientific, 14).ptr;
  char digits[17];
  int n = 0;
  digits[n++] = text[0];
  for (int i = 2; i < 16; ++i) digits[n++] = text[i];
  int exponent = 0;
  const char* e = text + 17;  // past "d.dddddddddddddde"
  std::from_chars(*e == '+' ? e + 1 : e, text_end, exponent);
  // Digits kept before the cut: the integer part (exponent + 1 of them) and the decimals.
  const int kept = exponent + 1 + decimals;
  if (kept < 0) {
    digits[0] = '0';
    n = 1;
  } else if (kept < n) {
    const bool up = digits[kept] >= '5';  // half away from zero: the magnitude goes up
    n = kept;
    if (up) {
      int i = kept - 1;
      for (; i >= 0 && digits[i] == '9'; --i) digits[i] = '0';
      if (i >= 0) {
        ++digits[i];
      } else {
        std::memmove(digits + 1, digits, size_t(n));
        digits[0] = '1';
        ++n;
        ++exponent;
      }
    }
  }
  // Place the point: the digits stand for 0.d1d2... x 10^(exponent + 1).
  const int integer_digits = exponent + 1;
  char* const start = out + 1;  // room for the sign
  char* p = start;
  bool zero = true;
  auto put = [&](int at) {
    const char c = at >= 0 && at < n ? digits[at] : '0';
    zero = zero && c == '0';
    *p++ = c;
  };
  if (integer_digits <= 0) *p++ = '0';
  for (int i = 0; i < integer_digits; ++i) put(i);
  if (decimals > 0) {
    *p++ = '.';
    for (int i = 0; i < decimals; ++i) put(integer_digits + i);
  }
  *end = p;
  if (v < 0 && !zero) {
    out[0] = '-';
    return out;
  }
  return start;
}

}  // namespace

QString rounded_text(double v, int decimals) {
  decimals = std::clamp(decimals, 0, 15);
  if (!std::isfinite(v)) return QString::number(v, 'f', decimals);
  char out[kRoundedRoom];
  char* end = nullptr;
  const char* start = write_rounded(v, decimals, out, &end);
  return QString::fromLatin1(start, end - start);
}

double rounded(double v, int decimals) {
  if (!std::isfinite(v)) return v;
  decimals = std::clamp(decimals, 0, 15);
  char out[kRoundedRoom];
  char* end = nullptr;
  const char* start = write_rounded(v, decimals, out, &end);
  double r = 0;
  std::from_chars(start, end, r);
  return r;
}

qint64 to_millionths(double yuan) {
  const double m = std::round(yuan * 1e6);
  // Past what a qint64 holds the amount is no money the store keeps.
  if (!std::isfinite(m) || std::fabs(m) >= 9.2e18) return 0;
  return qint64(m);
}

QString format_number(double v, int decimals, bool grouping) {
  QString s = rounded_text(v, decimals);
  if (!grouping) return s;
  const bool negative = s.startsWith(QLatin1Char('-'));
  if (negative) s.remove(0, 1);
  int point = s.indexOf(QLatin1Char('.'));
  if (point < 0) point = s.size();
  for (int i = point - 3; i > 0; i -= 3) s.insert(i, QLatin1Char(','));
  return negative ? QLatin1Char('-') + s : s;
}

double to_number(const QString& text) {
  const QString t = text.trimmed();
  // A plain number (most texts) is read without the pattern.
  char ascii[40];
  if (t.size() < qsizetype(sizeof ascii)) {
    qsizetype n = 0;
    for (const QChar c : t) {
      if (c.unicode() >= 0x80) break;
      ascii[n++] = char(c.unicode());
    }
    double v = 0;
    const auto [end, error] = std::from_chars(ascii, ascii + n, v);
    if (n == t.size() && n > 0 && error == std::errc() && end == ascii + n) return std::isfinite(v) ? v : 0;
  }
  static const QRegularExpression leading(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?"));
  const QRegularExpressionMatch m = leading.match(t);
  if (!m.hasMatch()) return 0;
  const double v = m.captured(0).toDouble();
  return std::isfinite(v) ? v : 0;
}

QString without_blanks(QString text) {
  text.remove(QLatin1Char(' '));
  text.remove(QChar(0x3000));
  return text;
}

QString half_width(const QString& text) {
  QString out = text;
  for (QChar& c : out) {
    const ushort u = c.unicode();
    if (u >= 0xFF01 && u <= 0xFF5E) c = QChar(u - 0xFEE0);
  }
  return out;
}

bool has_hidden_marks(const QString& text) {
  for (const QChar c : text) {
    const char16_t u = c.unicode();
    if (c.category() == QChar::Other_Control || u == 0x061C || u == 0x200E || u == 0x200F ||
        (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069))
      return true;
  }
  return false;
}

}  // namespace platform
