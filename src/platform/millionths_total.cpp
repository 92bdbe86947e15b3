#include "platform/millionths_total.h"

#include <cmath>

#include "platform/texts.h"

namespace platform {

void MillionthsTotal::add(qint64 millionths) {
  if (counted_ && __builtin_add_overflow(total_, millionths, &total_)) counted_ = false;
}

void MillionthsTotal::add_value(double quantity, double price) {
  const double yuan = quantity * price;
  if (!std::isfinite(yuan) || std::fabs(yuan) >= kCountableYuan)
    counted_ = false;
  else
    add(value_millionths(quantity, price));
}

std::optional<double> MillionthsTotal::yuan() const {
  if (!counted_) return std::nullopt;
  return from_millionths(total_);
}

QString total_caption_text(std::optional<double> total) {
  return total ? QStringLiteral("￥") + total_text(*total) : QStringLiteral("未统计");
}

}  // namespace platform
