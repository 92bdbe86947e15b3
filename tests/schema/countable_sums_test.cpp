// Sums of values in whole millionths over parts of the rows, each part's condition and values
// given once: the same totals as a sum over the part's rows alone, on both engines, and none for a
// part whose amounts reach past what the millionths hold.
#include <gtest/gtest.h>

#include "platform/millionths_total.h"
#include "schema/countable_sums.h"
#include "support/fixture.h"
#include "support/store_seed.h"

using testing_support::AppFixture;
using testing_support::exec_ok;

namespace {

class CountableSumsTest : public AppFixture {};

TEST_F(CountableSumsTest, PartsGivenOnceSumAsTheirRowsAlone) {
  exec_ok(db(), "CREATE TABLE 试算 (数量 DOUBLE PRECISION, 单价 DOUBLE PRECISION, 组 TEXT)");
  const struct {
    QVariant quantity, price;
    const char* group;
  } rows[] = {{2, 1.005, "甲"},      {3, 0.3333335, "甲"},     {QVariant(), 5, "甲"}, {7, QVariant(), "甲"},
              {0.5, 0.000001, "甲"}, {1000000, 9300000, "乙"}, {1, 2, "乙"},          {4, 2.5, "丙"}};
  for (const auto& r : rows)
    exec_ok(db(), "INSERT INTO 试算 (数量, 单价, 组) VALUES (?, ?, ?)", {r.quantity, r.price, QString(r.group)});
  const schema::CountableRows parts = schema::countable_rows(
      "s.数量", "s.单价", "FROM 试算 s WHERE s.组 <> ?", {"丙"},
      {{"甲组", "s.组 = ?", {"甲"}}, {"乙组", "s.组 = ?", {"乙"}}, {"丁组", "s.组 = ?", {"丁"}}});
  const platform::ResultSet sums = db().query(
      "SELECT " + schema::countable_part_sum_sql() + ", " + schema::countable_part_sum_sql("甲组") + ", " +
          schema::countable_part_sum_sql("乙组") + ", " + schema::countable_part_sum_sql("丁组") + " " + parts.sql,
      parts.params);
  ASSERT_TRUE(sums.ok()) << db().last_error().toStdString();
  const auto alone = [&](const char* where, const QVariantList& params) {
    return db()
        .query("SELECT " + schema::countable_value_sum_sql("s.数量", "s.单价") + " FROM 试算 s WHERE " + where, params)
        .value(0, 0);
  };
  platform::MillionthsTotal first;
  for (const auto& r : rows)
    if (QString(r.group) == "甲") first.add_value(r.quantity.toDouble(), r.price.toDouble());
  ASSERT_TRUE(first.counted());
  EXPECT_EQ(sums.value(0, 1).toLongLong(), first.millionths());
  EXPECT_EQ(sums.value(0, 1), alone("s.组 = ?", {"甲"}));
  EXPECT_TRUE(sums.value(0, 2).isNull()) << "9.3 x 10^12 yuan is past what the millionths hold";
  EXPECT_TRUE(alone("s.组 = ?", {"乙"}).isNull());
  EXPECT_EQ(sums.value(0, 3).toLongLong(), 0);
  EXPECT_FALSE(sums.value(0, 3).isNull());
  EXPECT_TRUE(sums.value(0, 0).isNull());
}

}  // namespace
