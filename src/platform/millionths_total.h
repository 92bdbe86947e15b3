#pragma once
// Totals of money in whole millionths of a yuan that know when they are none.
#include <QString>
#include <QVariant>
#include <QtGlobal>
#include <optional>

namespace platform {

// What a total of whole millionths in 64 bits holds, in yuan: to_millionths gives 0 past it.
inline constexpr double kCountableYuan = 9.2e12;

// A total of amounts in whole millionths: an amount, or the sum, past what the millionths hold
// leaves it uncounted ("未统计" where it is shown), never cut short nor saturated.
class MillionthsTotal {
 public:
  MillionthsTotal() = default;
  // A counted total of so many millionths.
  MillionthsTotal(qint64 millionths) : total_(millionths) {}  // NOLINT(google-explicit-constructor)
  static MillionthsTotal uncounted();
  // A sum read from SQL that says NULL when it could not be counted.
  static MillionthsTotal of_sum(const QVariant& sum);

  void add(qint64 millionths);
  void add(const MillionthsTotal& other);
  void subtract(const MillionthsTotal& other);
  void add_value(double quantity, double price);
  bool counted() const { return counted_; }
  // 0 when uncounted.
  qint64 millionths() const { return counted_ ? total_ : 0; }
  // The total in yuan; nullopt when uncounted.
  std::optional<double> yuan() const;
  // Two decimals without grouping, as a grid's cell shows money; "未统计" when uncounted.
  QString amount_text() const;

  friend MillionthsTotal operator+(MillionthsTotal a, const MillionthsTotal& b) {
    a.add(b);
    return a;
  }
  friend MillionthsTotal operator-(MillionthsTotal a, const MillionthsTotal& b) {
    a.subtract(b);
    return a;
  }
  bool operator==(const MillionthsTotal& other) const {
    return counted_ == other.counted_ && millionths() == other.millionths();
  }

 private:
  qint64 total_ = 0;
  bool counted_ = true;
};

// A caption's total: "￥1,234.50", or "未统计" for a total that could not be counted.
QString total_caption_text(std::optional<double> total);

}  // namespace platform
