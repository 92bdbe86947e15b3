#pragma once
// Date and number texts used across the pages.
#include <QDate>
#include <QDateTime>
#include <QString>

namespace platform {

// Mode 1 "2017-03-11 08:05:09", mode 2 "2017-03-11", mode 3 "20170311080509".
QString format_date_time(const QDateTime& t, int mode);

// "2017年3月11日"
QString chinese_date_text(const QDate& d);
// "2017年3月11日8时5分": a zero tail (seconds, then minutes, then hours) is left off.
QString chinese_date_time_text(const QDateTime& t);

// The date a text that is no date converts to; its date text is "100年1月1日".
QDateTime smallest_date();
// Tolerant text to date: 20161218, 2016-12-18, 2016.12.18, 2016/12/18, "2016年12月18日", with an
// optional time. A text that is no date gives smallest_date().
QDateTime to_date_time(const QString& text);

// Reads the stored forms "yyyy-MM-dd" and "yyyy-MM-dd HH:mm:ss" digit by digit: lists read
// thousands of them, and a pattern or format parser costs microseconds each. False for anything
// else or an impossible date, which callers leave to their parser.
bool read_stored_date_time(QStringView s, QDate* date, QTime* time);
bool is_no_date(const QDateTime& t);

// Up to 13 significant digits, no trailing zeros: 3 -> "3", 2.5 -> "2.5", 0.1+0.2 -> "0.3".
QString number_text(double v);
// The one rounding of every amount, price and average shown, printed or exported: half away
// from zero on the value's decimal digits (its first 15 significant ones), so 12.345 -> "12.35"
// and -100.475 -> "-100.48" whatever the binary tail; the same figure on every engine.
QString rounded_text(double v, int decimals);
double rounded(double v, int decimals);
// Fixed decimals rounded as above, optionally with "," every three integer digits:
// 1234.5 -> "1,234.50".
QString format_number(double v, int decimals, bool grouping);
inline QString amount_text(double v) { return format_number(v, 2, false); }
inline QString total_text(double v) { return format_number(v, 2, true); }
// Money summed exactly: each amount in whole millionths of a yuan, as the movement totals keep
// it (schema::value_sql). Whole numbers add up alike in any order and grouping, so a total is the
// same figure wherever the same lines are summed; it meets the rounding above once, when shown.
qint64 to_millionths(double yuan);
inline qint64 value_millionths(double quantity, double price) { return to_millionths(quantity * price); }
inline double from_millionths(qint64 millionths) { return double(millionths) / 1e6; }
// Reads the leading number of a text; a text that is no number reads 0.
double to_number(const QString& text);

// The text without its ordinary and full-width (U+3000) spaces.
QString without_blanks(QString text);
// Full-width letters, digits and signs (U+FF01..U+FF5E) as their ASCII forms.
QString half_width(const QString& text);

// Whether the text holds a control character or a mark that sets the writing direction
// (U+061C, U+200E, U+200F, U+202A..U+202E, U+2066..U+2069): shown in a message, such a mark turns
// the rest of the message around, and none can be seen in a list.
bool has_hidden_marks(const QString& text);

// Quantities and prices are compared with this tolerance.
constexpr double kTolerance = 1e-7;
inline bool is_zero(double v) { return v < kTolerance && v > -kTolerance; }

}  // namespace platform
