#include <gtest/gtest.h>

#include <QStringList>
#include <algorithm>

#include "platform/database.h"
#include "platform/time_walk.h"
#include "support/fixture.h"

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

// The walks made by the server in one statement against the stepwise walk over single seeks,
// on stored texts the program reads in other forms or not at all.
class TimeWalkDataTest : public testing_support::AppFixture {
 protected:
  const platform::TimeColumn kDays{QStringLiteral("记录数据表"), QStringLiteral("记录日期"), QStringLiteral("部门ID = ?"),
                                   {7}};

  void store(int department, const QStringList& texts) {
    for (const QString& t : texts)
      ASSERT_GT(db().insert(QStringLiteral("INSERT INTO 记录数据表 (部门ID, 记录日期) VALUES (?, ?)"), {department, t}), 0);
  }

  platform::FirstTimeFrom single_seeks() {
    return [this](const QString& from, const QString& before, bool* ok) -> QVariant {
      QString sql = QStringLiteral("SELECT MIN(记录日期) FROM 记录数据表 WHERE 部门ID = 7 AND 记录日期 >= ?");
      QVariantList params{from};
      if (!before.isEmpty()) {
        sql += QStringLiteral(" AND 记录日期 < ?");
        params << before;
      }
      const platform::ResultSet rs = db().query(sql, params);
      if (!rs.ok()) *ok = false;
      return rs.value(0, 0);
    };
  }

  // Years and every year's months (with years around them) as the stepwise walk finds them.
  void expect_as_stepwise(const std::vector<int>& years) {
    bool ok = false;
    EXPECT_EQ(platform::years_holding(db(), kDays, &ok), platform::years_holding(single_seeks()));
    EXPECT_TRUE(ok);
    EXPECT_EQ(platform::years_holding(db(), kDays), years);
    for (int year : {0, 1, 999, 1000, 2015, 2016, 2017, 2018, 2019, 2020, 2021, 2022, 2023, 9998, 9999, 10000}) {
      EXPECT_EQ(platform::months_holding(db(), kDays, year, &ok), platform::months_holding(single_seeks(), year))
          << year;
      EXPECT_TRUE(ok);
    }
  }
};

TEST_F(TimeWalkDataTest, OneStatementFindsWhatTheStepwiseWalkFinds) {
  expect_as_stepwise({});
  store(8, {"2018-01-01 00:00:00"});  // another department's
  store(7, {"2017-03-20 10:00:00", "2016-12-31 23:59:59", "2017-03-01 00:00:00", "2017-12-01 08:00:00",
            "2019-05-01 00:00:00", "2019-05-31 23:59:59", "2020-02-03", "2020-11-30 00:00:00 09:00:00",
            "0999-05-01 00:00:00", "1000-01-01 00:00:00", "9998-12-31 00:00:00", "9999-01-01 00:00:00"});
  expect_as_stepwise({999, 1000, 2016, 2017, 2019, 2020, 9998, 9999});
  EXPECT_EQ(platform::months_holding(db(), kDays, 2017), (std::vector<int>{3, 12}));
  EXPECT_EQ(platform::months_holding(db(), kDays, 2020), (std::vector<int>{2, 11}));
}

TEST_F(TimeWalkDataTest, TextsTheEngineReadsApartStillGiveTheStepwiseResult) {
  // An unreadable day ends the walk; a day behind a line break or an invalid date is read by
  // the program and the engine each their own way.
  store(7, {"2016-04-01 00:00:00", "2017-02-30 00:00:00", "2017-13-01 00:00:00", "2018-7-05 00:00:00",
            "2019-05-01 00:00:00", "2021-xx-01 00:00:00", "2022-03-01 00:00:00", "abc"});
  expect_as_stepwise({2016});
  store(7, {"\n2015-06-01 00:00:00", " 2021-01-01 00:00:00"});
  expect_as_stepwise(platform::years_holding(single_seeks()));
}

}  // namespace

