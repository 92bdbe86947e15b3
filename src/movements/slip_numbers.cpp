/*
 * Builds, parses and advances slip numbers made of a kind's tag, eight date digits, a hyphen and a
 * serial. format_slip_number defines the standard spelling, and parse_slip_number accepts only
 * what it would produce. The latest serial of a day is worked out from the stored movements, and
 * advance_slip_number uses it when a number in use cannot be counted on. Nothing here writes, so a
 * number counts as used only once a movement is stored under it.
 */
#include "movements/slip_numbers.h"

#include <QRegularExpression>

#include "platform/database.h"
#include "schema/vocabulary.h"

namespace movements {

namespace {

QString date_digits(const QDate& date) { return date.toString(QStringLiteral("yyyyMMdd")); }

// All standard numbers of a kind and date share this prefix; "." is the character after "-",
// so [prefix, prefix with "." instead of "-") is exactly the numbers that start with it and the
// index on 单号 serves the range.
QString number_prefix(MovementKind kind, const QDate& date) {
  return slip_tag(kind) + date_digits(date) + QLatin1Char('-');
}

}  // namespace

QString slip_tag(MovementKind kind) {
  switch (kind) {
    case MovementKind::Receiving: return QStringLiteral("[入]");
    case MovementKind::Issuing: return QStringLiteral("[出]");
    case MovementKind::Loss: return QStringLiteral("[报]");
  }
  return {};
}

QString movement_flag(MovementKind kind) {
  switch (kind) {
    case MovementKind::Receiving: return schema::kFlagReceiving;
    case MovementKind::Issuing: return schema::kFlagIssuing;
    case MovementKind::Loss: return schema::kFlagLoss;
  }
  return {};
}

// Three digits are a minimum, not a limit: serial 7 ends in "-007" and serial 1000 in "-1000".
QString format_slip_number(MovementKind kind, const QDate& date, int serial) {
  return number_prefix(kind, date) + QStringLiteral("%1").arg(serial, 3, 10, QLatin1Char('0'));
}

std::optional<SlipNumber> parse_slip_number(MovementKind kind, const QString& text) {
  static const QRegularExpression form(QStringLiteral("^(\\d{8})-(\\d{3,})$"));
  const QString tag = slip_tag(kind);
  if (!text.startsWith(tag)) return std::nullopt;
  const QRegularExpressionMatch m = form.match(text.mid(tag.size()));
  if (!m.hasMatch()) return std::nullopt;
  const QDate date = QDate::fromString(m.captured(1), QStringLiteral("yyyyMMdd"));
  bool ok = false;
  const int serial = m.captured(2).toInt(&ok);
  // Eight digits may still be no date, such as a 30th of February; ok is false when the serial
  // exceeds int, and "-000" fails the lower bound.
  if (!date.isValid() || !ok || serial < 1) return std::nullopt;
  // Only the number's own spelling is standard: "-0005" is a hand-typed variant of "-005".
  if (format_slip_number(kind, date, serial) != text) return std::nullopt;
  return SlipNumber{date, serial};
}

// Looser than parse_slip_number: whatever follows the eight digits is ignored, so a hand-typed
// ending still yields its date.
std::optional<QDate> slip_date(MovementKind kind, const QString& text) {
  const QString tag = slip_tag(kind);
  if (!text.startsWith(tag)) return std::nullopt;
  const QString digits = text.mid(tag.size(), 8);
  static const QRegularExpression eight(QStringLiteral("^\\d{8}$"));
  if (!eight.match(digits).hasMatch()) return std::nullopt;
  const QDate date = QDate::fromString(digits, QStringLiteral("yyyyMMdd"));
  if (!date.isValid()) return std::nullopt;
  return date;
}

// Gives 0 when the day has no standard number and none when the read failed. The maximum is taken
// over parsed serials because as text "-1000" sorts before "-999".
std::optional<int> latest_slip_serial(const platform::Database& db, MovementKind kind, const QDate& date) {
  const QString prefix = number_prefix(kind, date);
  QString upper = prefix;
  upper.back() = QLatin1Char('.');
  int latest = 0;
  // "|| ''" keeps the planner on the 单号 range: the kind alone would pick every movement of the kind.
  const bool read =
      db.for_each(QStringLiteral("SELECT DISTINCT 单号 FROM 试剂变动 WHERE 单号 >= ? AND 单号 < ? AND 变动标志 || '' = ?"),
                  {prefix, upper, movement_flag(kind)}, [&](const QVector<QVariant>& row) {
                    if (const auto slip = parse_slip_number(kind, row.value(0).toString()))
                      latest = std::max(latest, slip->serial);
                  });
  if (!read) return std::nullopt;
  return latest;
}

std::optional<QString> slip_number_of_date(const platform::Database& db, MovementKind kind, const QDate& date) {
  const auto latest = latest_slip_serial(db, kind, date);
  if (!latest) return std::nullopt;
  // This is the day's last number, not the next free one: latest 4 gives "-004", and a day without
  // numbers gives "-001".
  return format_slip_number(kind, date, std::max(*latest, 1));
}

std::optional<int> count_slip_movements(const platform::Database& db, MovementKind kind, const QString& number) {
  const QVariant n = db.scalar(QStringLiteral("SELECT COUNT(*) FROM 试剂变动 WHERE 单号 = ? AND 变动标志 = ?"),
                               {number, movement_flag(kind)});
  if (!n.isValid()) return std::nullopt;
  return n.toInt();
}

NewSlipNumber advance_slip_number(const platform::Database& db, MovementKind kind, const QString& number,
                                  const QDate& fallback_date) {
  // Returned when a read fails; the empty number sets it apart from an unused number, which also
  // has false first but comes back as given.
  const NewSlipNumber failed{false, QString(), false};
  const auto used = count_slip_movements(db, kind, number);
  if (!used) return failed;
  if (*used == 0) return {false, number};
  // A standard number keeps its own date and moves on by one, so "-005" becomes "-006" whatever
  // fallback_date is.
  if (const auto slip = parse_slip_number(kind, number))
    return {true, format_slip_number(kind, slip->date, slip->serial + 1)};
  // A hand-typed number has no serial to raise, so it is replaced by the next one of
  // fallback_date: latest 12 gives "-013", none stored gives "-001".
  const auto latest = latest_slip_serial(db, kind, fallback_date);
  if (!latest) return failed;
  return {true, format_slip_number(kind, fallback_date, *latest + 1)};
}

}  // namespace movements
