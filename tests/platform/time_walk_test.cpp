#include <gtest/gtest.h>

#include <QStringList>
#include <algorithm>

#include "platform/time_walk.h"

namespace {

// The earliest of the stored texts in [from, before), as an index seek would give it; counts seeks.
struct Store {
  QStringList times;
  int seeks = 0;
  bool fail = false;
  platform::FirstTimeFrom first() {
    return [this](const QString& from, const QString& before, bool* ok) -> QVariant {
      ++seeks;
      if (fail) {
        *ok = false;
        return {};
      }
      QStringList sorted = times;
      std::sort(sorted.begin(), sorted.end());
      for (const QString& t : sorted)
        if (t >= from && (before.isEmpty() || t < before)) return t;
      return {};
    };
  }
};

TEST(TimeWalkTest, YearsAndMonthsTakeOneSeekEachAndReachTheLastYear) {
  Store s{{"2017-03-20 10:00:00", "2016-12-31 23:59:59", "2017-03-01 00:00:00", "2017-12-01 08:00:00",
           "2019-05-01 00:00:00", "9999-12-31 00:00:00"}};
  bool ok = false;
  EXPECT_EQ(platform::years_holding(s.first(), &ok), (std::vector<int>{2016, 2017, 2019, 9999}));
  EXPECT_TRUE(ok);
  EXPECT_EQ(s.seeks, 4);  // the last year ends the walk without a further seek
  s.seeks = 0;
  EXPECT_EQ(platform::months_holding(s.first(), 2017, &ok), (std::vector<int>{3, 12}));
  EXPECT_EQ(s.seeks, 2);
  EXPECT_EQ(platform::months_holding(s.first(), 2018, &ok), std::vector<int>{});
  EXPECT_EQ(platform::months_holding(s.first(), 0, &ok), std::vector<int>{});
  EXPECT_TRUE(ok);

  s.fail = true;
  EXPECT_TRUE(platform::years_holding(s.first(), &ok).empty());
  EXPECT_FALSE(ok);
}

}  // namespace
