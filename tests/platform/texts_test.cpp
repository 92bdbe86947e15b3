#include <gtest/gtest.h>

#include "platform/texts.h"

using namespace platform;

TEST(DateTimeText, ThreeModes) {
  const QDateTime t(QDate(2017, 3, 11), QTime(8, 5, 9));
  EXPECT_EQ(format_date_time(t, 1), "2017-03-11 08:05:09");
  EXPECT_EQ(format_date_time(t, 2), "2017-03-11");
  EXPECT_EQ(format_date_time(t, 3), "20170311080509");
  EXPECT_EQ(format_date_time(QDateTime(QDate(2017, 12, 1), QTime(0, 0)), 1), "2017-12-01 00:00:00");
}

TEST(DateTimeText, ChineseFormsLeaveOffTheZeroTail) {
  EXPECT_EQ(chinese_date_text(QDate(2017, 3, 11)), "2017年3月11日");
  struct Case {
    QTime time;
    const char* text;
  };
  const Case cases[] = {
      {QTime(0, 0, 0), "2017年3月11日"},          {QTime(8, 0, 0), "2017年3月11日8时"},
      {QTime(8, 5, 0), "2017年3月11日8时5分"},     {QTime(8, 5, 9), "2017年3月11日8时5分9秒"},
      {QTime(0, 0, 9), "2017年3月11日0时0分9秒"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(chinese_date_time_text(QDateTime(QDate(2017, 3, 11), c.time)), QString::fromUtf8(c.text));
  EXPECT_EQ(chinese_date_text(smallest_date().date()), "100年1月1日");
}

TEST(DateTimeText, TolerantTextToDate) {
  const QDate d(2016, 12, 18);
  for (const char* s : {"20161218", "2016-12-18", "2016.12.18", "2016/12/18", "2016年12月18日", " 2016-12-18 "})
    EXPECT_EQ(to_date_time(QString::fromUtf8(s)).date(), d) << s;
  for (const char* s : {"2016-12-18 08:05:09", "2016-12-18T08:05:09", "2016-12-18  8:05:09", "2016/12/18 08:05:09"})
    EXPECT_EQ(to_date_time(QString::fromUtf8(s)), QDateTime(d, QTime(8, 5, 9))) << s;
  EXPECT_EQ(to_date_time("2016-12-18 08:05"), QDateTime(d, QTime(8, 5)));
  for (const char* s : {"", "abc", "20161318", "2016-02-30", "2016-12", "1612180", "2016-12-18 24:00:00",
                        "0099-12-18", "2016-12-1x", "2016-12-18 08:05:6x"})
    EXPECT_TRUE(is_no_date(to_date_time(QString::fromUtf8(s)))) << s;
}

TEST(NumberText, SignificantDigitsDecimalsAndReading) {
  EXPECT_EQ(number_text(3), "3");
  EXPECT_EQ(number_text(2.5), "2.5");
  EXPECT_EQ(number_text(0.1 + 0.2), "0.3");
  EXPECT_EQ(number_text(-0.0), "0");
  EXPECT_EQ(number_text(1234567.125), "1234567.125");
  EXPECT_EQ(format_number(1234567.456, 2, true), "1,234,567.46");
  EXPECT_EQ(format_number(-1234.5, 2, true), "-1,234.50");
  EXPECT_EQ(format_number(999.999, 2, true), "1,000.00");
  EXPECT_EQ(amount_text(12), "12.00");
  EXPECT_EQ(to_number("12.5"), 12.5);
  EXPECT_EQ(to_number(" 7盒"), 7);
  EXPECT_EQ(to_number("abc"), 0);
  EXPECT_EQ(to_number(""), 0);
  EXPECT_EQ(to_number("0x10"), 0);
  EXPECT_EQ(to_number("inf"), 0);
  const struct {
    const char* text;
    double value;
  } numbers[] = {{"-.5", -0.5}, {"+3", 3}, {"1e3", 1000}, {"2.", 2}, {"1e", 1}, {"1e400", 0}, {"nan", 0}, {"-", 0},
                 {" 0.1 ", 0.1}, {"3.5kg", 3.5}};
  for (const auto& c : numbers) EXPECT_EQ(to_number(QString::fromUtf8(c.text)), c.value) << c.text;
}
