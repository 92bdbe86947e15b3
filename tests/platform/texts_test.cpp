/*
 * Checks the conversions between values and their shown texts: dates, numbers and amounts in both
 * directions, and a shown price against the price it was rounded from. The readers do not raise
 * errors: a text that is no date gives the no-date value, and one that does not begin with a
 * number gives 0. Rounding works on the decimal value a reader would see, not on the exact binary
 * one, and the rounded number and the rounded text are held to each other by exact comparison,
 * without a tolerance.
 */
#include <gtest/gtest.h>

#include "platform/entered_price.h"
#include "platform/texts.h"

using namespace platform;

// Mode 1 gives date and time, mode 2 the date, mode 3 digits without separators. Parts are padded
// to two digits, and mode 1 writes midnight out where the Chinese form below drops it.
TEST(DateTimeText, ThreeModes) {
  const QDateTime t(QDate(2017, 3, 11), QTime(8, 5, 9));
  EXPECT_EQ(format_date_time(t, 1), "2017-03-11 08:05:09");
  EXPECT_EQ(format_date_time(t, 2), "2017-03-11");
  EXPECT_EQ(format_date_time(t, 3), "20170311080509");
  EXPECT_EQ(format_date_time(QDateTime(QDate(2017, 12, 1), QTime(0, 0)), 1), "2017-12-01 00:00:00");
}

// Zero units are dropped from the end only: 8:05:00 ends at the minutes, but 0:00:09 keeps its
// zero hour and minute because the seconds after them count.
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
  // The smallest date is 1 January of the year 100, and its year is written without padding.
  EXPECT_EQ(chinese_date_text(smallest_date().date()), "100年1月1日");
}

TEST(DateTimeText, TolerantTextToDate) {
  const QDate d(2016, 12, 18);
  for (const char* s : {"20161218", "2016-12-18", "2016.12.18", "2016/12/18", "2016年12月18日", " 2016-12-18 "})
    EXPECT_EQ(to_date_time(QString::fromUtf8(s)).date(), d) << s;
  // Either separator, a T or spaces before the time, and a one-digit hour after two spaces must
  // read as the same moment.
  for (const char* s : {"2016-12-18 08:05:09", "2016-12-18T08:05:09", "2016-12-18  8:05:09", "2016/12/18 08:05:09"})
    EXPECT_EQ(to_date_time(QString::fromUtf8(s)), QDateTime(d, QTime(8, 5, 9))) << s;
  EXPECT_EQ(to_date_time("2016-12-18 08:05"), QDateTime(d, QTime(8, 5)));
  // One bad part spoils the whole text: month 13, 30 February, hour 24 or a stray letter in the
  // seconds gives no date, not the part that was readable. The year 99 lies before the smallest
  // date.
  for (const char* s : {"", "abc", "20161318", "2016-02-30", "2016-12", "1612180", "2016-12-18 24:00:00",
                        "0099-12-18", "2016-12-1x", "2016-12-18 08:05:6x"})
    EXPECT_TRUE(is_no_date(to_date_time(QString::fromUtf8(s)))) << s;
}

// Half a cent goes away from zero on the decimal value, whatever side of it the double lies.
TEST(NumberText, HalfCentsRoundAwayFromZeroOnTheirDecimalValue) {
  // The double for 1.005 is slightly less than 1.005, so rounding its binary value would give
  // 1.00; the expected 1.01 needs the decimal value first. That value has 15 significant digits,
  // which is why 123456789012345678 comes out as 123456789012346000.00.
  const struct {
    double value;
    int decimals;
    const char* text;
  } cases[] = {
      {12.345, 2, "12.35"},    // the double lies just below
      {100.475, 2, "100.48"},  // below
      {69.235, 2, "69.24"},    // below
      {21.645, 2, "21.65"},    // above: stays up
      {1.005, 2, "1.01"},      // below
      {0.125, 2, "0.13"},      // exact tie in binary, not to the even cent
      {0.135, 2, "0.14"},
      {2.675, 2, "2.68"},
      {-12.345, 2, "-12.35"},  // away from zero on the negative side
      {-0.004, 2, "0.00"},     // no negative zero
      {0.005, 2, "0.01"},
      {0.0049999, 2, "0.00"},
      {12.344999, 2, "12.34"},  // less than half stays down
      {999.995, 2, "1000.00"},  // carries through the nines
      {9.5, 0, "10"},
      {0.05, 1, "0.1"},
      {1234567890.555, 2, "1234567890.56"},
      {1234567890.55, 2, "1234567890.55"},
      {0, 2, "0.00"},
      {5e-324, 2, "0.00"},
      {123456789012345678.0, 2, "123456789012346000.00"},
      {0.1 + 0.2, 2, "0.30"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(rounded_text(c.value, c.decimals), c.text) << c.value;
    EXPECT_EQ(rounded(c.value, c.decimals), QString::fromLatin1(c.text).toDouble()) << c.value;
  }
  // What a sum or a product leaves behind the 15th digit is no part of the amount.
  EXPECT_EQ(amount_text(69.23499999999999), "69.24");
  // At 15 digits 21.644999999999996 is 21.6450000000000, a half cent, and so goes up to 21.65.
  EXPECT_EQ(amount_text(21.644999999999996), "21.65");
  EXPECT_EQ(amount_text(3 * 4.115), "12.35");
  EXPECT_EQ(format_number(1234567890.555, 2, true), "1,234,567,890.56");
  EXPECT_EQ(format_number(-100.475, 2, true), "-100.48");
}

// A rounded amount is the number its rounded text reads as, for the quantities and prices a
// listing multiplies, on both sides of zero.
TEST(NumberText, RoundedAmountsReadAsTheirRoundedTexts) {
  for (const int q : {1, 2, 3, 7, 12, 40}) {
    for (int cents = 0; cents < 100000; cents += 9) {
      // Prices of up to two decimals, of four decimals ending in 5, and of up to four decimals.
      for (const double price : {cents / 100.0, cents / 1000.0 + 0.0005, cents / 10000.0}) {
        // The negated product covers the other side of zero; dividing by 3 brings in values whose
        // decimals do not end, such as 1 * 0.0005 / 3 = 0.000166...
        for (const double v : {q * price, -q * price, q * price / 3}) {
          const int decimals = cents % 3 == 0 ? 2 : cents % 3 == 1 ? 0 : 4;
          // ASSERT stops at the first mismatch, since the loops make about 600,000 comparisons.
          ASSERT_EQ(rounded(v, decimals), rounded_text(v, decimals).toDouble()) << v << " " << decimals;
        }
      }
    }
  }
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
  // Reading stops at the x, so a hexadecimal form gives its leading 0, and the words for infinity
  // and not-a-number read as 0 like other words.
  EXPECT_EQ(to_number("0x10"), 0);
  EXPECT_EQ(to_number("inf"), 0);
  // The longest leading number counts: "1e" has an exponent without digits and reads as 1, "3.5kg"
  // as 3.5. A value too large for a double gives 0, not infinity.
  const struct {
    const char* text;
    double value;
  } numbers[] = {{"-.5", -0.5}, {"+3", 3}, {"1e3", 1000}, {"2.", 2}, {"1e", 1}, {"1e400", 0}, {"nan", 0}, {"-", 0},
                 {" 0.1 ", 0.1}, {"3.5kg", 3.5}};
  for (const auto& c : numbers) EXPECT_EQ(to_number(QString::fromUtf8(c.text)), c.value) << c.text;
}

TEST(EnteredPrice, ACellShowingItToTheFenStandsForThePriceAsEntered) {
  struct Case {
    const char* shown;
    std::optional<double> entered;
    std::optional<double> expected;
  };
  // The entered price comes back when the trimmed cell text is that price at two decimals: "30.33"
  // stands for 30.333. "30.333" does not, although it equals the price, because the cell would not
  // show it so. An empty cell does not stand for a price of 0.
  const Case cases[] = {
      {"30.33", 30.333, 30.333},        {" 30.33 ", 30.333, 30.333},           {"30.34", 30.333, std::nullopt},
      {"30.333", 30.333, std::nullopt}, {"30.33", std::nullopt, std::nullopt}, {"", 0.0, std::nullopt},
      {"0.00", 0.001, 0.001},
  };
  for (const Case& c : cases) EXPECT_EQ(platform::entered_price_shown(c.shown, c.entered), c.expected) << c.shown;
}
