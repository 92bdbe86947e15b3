#pragma once
// Totals of money in whole millionths of a yuan that know when they are none.
#include <QString>
#include <QtGlobal>
#include <optional>

namespace platform {

// What a total of whole millionths in 64 bits holds, in yuan: to_millionths gives 0 past it.
inline constexpr double kCountableYuan = 9.2e12;

// A total of amounts in whole millionths: an amount, or the sum, past what the millionths hold
// leaves it uncounted ("未统计" where it is shown), never cut short nor saturated.
class MillionthsTotal {
 public:
  void add(qint64 millionths);
  void add_value(double quantity, double price);
  bool counted() const { return counted_; }
  // 0 when uncounted.
  qint64 millionths() const { return counted_ ? total_ : 0; }
  // The total in yuan; nullopt when uncounted.
  std::optional<double> yuan() const;

 private:
  qint64 total_ = 0;
  bool counted_ = true;
};

// A caption's total: "￥1,234.50", or "未统计" for a total that could not be counted.
QString total_caption_text(std::optional<double> total);

}  // namespace platform
