#pragma once
// Slip numbers of every movement kind: a kind tag, the date as YYYYMMDD, "-" and a serial
// ("[入]20170311-001"). There is no slip table: a slip exists once a movement carries its number.
#include <QDate>
#include <QString>
#include <optional>

namespace platform {
class Database;
}

namespace movements {

enum class MovementKind { Receiving = 1, Issuing = 2, Loss = 3 };

// "[入]", "[出]", "[报]"
QString slip_tag(MovementKind kind);
// The 变动标志 of the kind (schema/vocabulary.h): "1", "2", "3".
QString movement_flag(MovementKind kind);

struct SlipNumber {
  QDate date;
  int serial = 0;
};

// The standard number: three digits with leading zeros up to 999, then as many as it takes
// ("-1000"), so that numbers past 999 keep counting.
QString format_slip_number(MovementKind kind, const QDate& date, int serial);
// Reads a number of the standard form of the kind; anything else (another tag, a bad date,
// a serial with surplus leading zeros, text around it) is not a standard number.
std::optional<SlipNumber> parse_slip_number(MovementKind kind, const QString& text);
// The date written by the eight digits right after the kind's tag, whatever follows them; none
// when they are missing or no valid date.
std::optional<QDate> slip_date(MovementKind kind, const QString& text);

// Readers below give nullopt (or ok false) when the database cannot be read: a failed read must
// never pass for a day without slips, which would hand out a used number again.

// Highest serial among the kind's standard slips of the date; 0 when the date has none.
std::optional<int> latest_slip_serial(const platform::Database& db, MovementKind kind, const QDate& date);

// The number a page proposes for a date: the day's latest standard slip continues, the first
// slip of a day is "-001". Numbers typed by hand in another form are not considered.
std::optional<QString> slip_number_of_date(const platform::Database& db, MovementKind kind, const QDate& date);

// Movements of the kind that carry exactly this number.
std::optional<int> count_slip_movements(const platform::Database& db, MovementKind kind, const QString& number);

struct NewSlipNumber {
  bool in_use = false;  // false: nobody uses the number yet, keep it
  QString number;       // the number to show next
  bool ok = true;       // false: the database could not be read; nothing to show
};

// The "new number" rule. An unused number stays (in_use false). A used standard number is
// followed by the next serial of its own date, without looking that one up. A used number of
// another form is followed by the slip after the latest standard slip of `fallback_date`.
NewSlipNumber advance_slip_number(const platform::Database& db, MovementKind kind, const QString& number,
                                  const QDate& fallback_date);

}  // namespace movements
