/*
 * Adds up money as whole millionths in a 64-bit integer, with a flag telling whether the total
 * still counts. Once an overflow, an out-of-range value or an uncounted operand clears the flag,
 * no later addition or subtraction sets it again, and the amount shows as 未统计.
 */
#include "platform/millionths_total.h"

#include <cmath>

#include "platform/texts.h"

namespace platform {

MillionthsTotal MillionthsTotal::uncounted() {
  MillionthsTotal t;
  t.counted_ = false;
  return t;
}

MillionthsTotal MillionthsTotal::of_sum(const QVariant& sum) {
  return sum.isNull() ? uncounted() : MillionthsTotal(sum.toLongLong());
}

void MillionthsTotal::add(qint64 millionths) {
  // The builtin stores the wrapped sum even on overflow, so total_ means something only while
  // counted_ holds.
  if (counted_ && __builtin_add_overflow(total_, millionths, &total_)) counted_ = false;
}

void MillionthsTotal::add(const MillionthsTotal& other) {
  if (!other.counted_)
    counted_ = false;
  else
    add(other.total_);
}

void MillionthsTotal::subtract(const MillionthsTotal& other) {
  if (!other.counted_)
    counted_ = false;
  else if (counted_ && __builtin_sub_overflow(total_, other.total_, &total_))
    counted_ = false;
}

void MillionthsTotal::add_value(double quantity, double price) {
  const double yuan = quantity * price;
  // Tested on the double product, so that NaN and infinity never reach the conversion to
  // millionths.
  if (!std::isfinite(yuan) || std::fabs(yuan) >= kCountableYuan)
    counted_ = false;
  else
    add(value_millionths(quantity, price));
}

std::optional<double> MillionthsTotal::yuan() const {
  if (!counted_) return std::nullopt;
  return from_millionths(total_);
}

QString MillionthsTotal::amount_text() const {
  return counted_ ? platform::amount_text(from_millionths(total_)) : QStringLiteral("未统计");
}

QString total_caption_text(std::optional<double> total) {
  return total ? QStringLiteral("￥") + total_text(*total) : QStringLiteral("未统计");
}

}  // namespace platform
