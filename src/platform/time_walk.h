#pragma once
// Which years, and which months of a year, hold stored date-times, found by one index seek each
// instead of grouping every row. `first(from, before, ok)` gives the earliest stored value in
// [from, before) (an empty `before`: no upper bound) as the driver read it, nothing when there is
// none, and sets *ok to false when the read failed.
#include <QString>
#include <QVariant>
#include <functional>
#include <vector>

namespace platform {

using FirstTimeFrom = std::function<QVariant(const QString& from, const QString& before, bool* ok)>;

std::vector<int> years_holding(const FirstTimeFrom& first, bool* ok = nullptr);
std::vector<int> months_holding(const FirstTimeFrom& first, int year, bool* ok = nullptr);

}  // namespace platform
