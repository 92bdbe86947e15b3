#include "printing/report_texts.h"

#include <cmath>

#include "platform/texts.h"

namespace printing {

QString to_capital_amount(double amount, bool lower_case) {
  const QString digits = lower_case ? QStringLiteral("零一二三四五六七八九") : QStringLiteral("零壹贰叁肆伍陆柒捌玖");
  const QString small_units = lower_case ? QStringLiteral(" 十百千") : QStringLiteral(" 拾佰仟");
  constexpr long double kLargest = 999999999999999.0L;
  if (!std::isfinite(amount)) return QStringLiteral("溢出");
  // The fen as every other amount is rounded, then counted exactly.
  const long double fen_exact = std::fabs(static_cast<long double>(platform::rounded(amount, 2))) * 100.0L;
  if (std::llround(fen_exact) > static_cast<long long>(kLargest) || fen_exact > kLargest + 0.5L)
    return QStringLiteral("溢出");
  const long long fen_total = std::llround(fen_exact);
  if (fen_total == 0) return QStringLiteral("零");

  const long long yuan = fen_total / 100;
  const int jiao = int(fen_total / 10 % 10), fen = int(fen_total % 10);
  QString out = amount < 0 ? QStringLiteral("负") : QString();

  // The yuan digits from the highest place down; a run of zeros becomes one 零 before the next
  // non-zero digit, and 万 and 亿 close the groups that hold a digit.
  const QString text = QString::number(yuan);
  bool zero_pending = false, group_has_digit = false, any = false;
  for (int i = 0; yuan > 0 && i < text.size(); ++i) {
    const int place = int(text.size()) - 1 - i;
    const int d = text[i].digitValue();
    if (d != 0) {
      if (zero_pending) out += digits[0];
      out += digits[d];
      if (place % 4 != 0) out += small_units[place % 4];
      zero_pending = false;
      group_has_digit = any = true;
    } else if (any) {
      zero_pending = true;
    }
    if (place == 4 && group_has_digit) out += QStringLiteral("万");
    if (place == 8 && any) out += QStringLiteral("亿");
    if (place == 12 && group_has_digit) out += QStringLiteral("万");
    if (place % 4 == 0) group_has_digit = false;
  }
  if (yuan > 0) out += QStringLiteral("元");
  if (jiao != 0) {
    out += digits[jiao] + QStringLiteral("角");
  } else if (yuan > 0 && fen != 0) {
    out += digits[0];
  }
  if (fen != 0) out += digits[fen] + QStringLiteral("分");
  else out += QStringLiteral("整");
  return out;
}

double report_number(const QString& text) {
  QString t = text.trimmed();
  t.remove(QLatin1Char(','));
  return platform::to_number(t);
}

}  // namespace printing
