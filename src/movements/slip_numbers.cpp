#include "movements/slip_numbers.h"

#include <QRegularExpression>

#include "platform/database.h"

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

QString movement_flag(MovementKind kind) { return QString::number(static_cast<int>(kind)); }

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
  if (!date.isValid() || !ok || serial < 1) return std::nullopt;
  // Only the number's own spelling is standard: "-0005" is a hand-typed variant of "-005".
  if (format_slip_number(kind, date, serial) != text) return std::nullopt;
  return SlipNumber{date, serial};
}

int latest_slip_serial(const platform::Database& db, MovementKind kind, const QDate& date) {
  const QString prefix = number_prefix(kind, date);
  QString upper = prefix;
  upper.back() = QLatin1Char('.');
  int latest = 0;
  // "+" keeps the planner on the 单号 range: the kind alone would pick every movement of the kind.
  db.for_each(QStringLiteral("SELECT DISTINCT 单号 FROM 试剂变动 WHERE 单号 >= ? AND 单号 < ? AND +变动标志 = ?"),
              {prefix, upper, movement_flag(kind)}, [&](const QVector<QVariant>& row) {
                if (const auto slip = parse_slip_number(kind, row.value(0).toString()))
                  latest = std::max(latest, slip->serial);
              });
  return latest;
}

QString slip_number_of_date(const platform::Database& db, MovementKind kind, const QDate& date) {
  return format_slip_number(kind, date, std::max(latest_slip_serial(db, kind, date), 1));
}

int count_slip_movements(const platform::Database& db, MovementKind kind, const QString& number) {
  return db.scalar(QStringLiteral("SELECT COUNT(*) FROM 试剂变动 WHERE 单号 = ? AND 变动标志 = ?"),
                   {number, movement_flag(kind)})
      .toInt();
}

NewSlipNumber advance_slip_number(const platform::Database& db, MovementKind kind, const QString& number,
                                  const QDate& fallback_date) {
  if (count_slip_movements(db, kind, number) == 0) return {false, number};
  if (const auto slip = parse_slip_number(kind, number))
    return {true, format_slip_number(kind, slip->date, slip->serial + 1)};
  return {true, format_slip_number(kind, fallback_date, latest_slip_serial(db, kind, fallback_date) + 1)};
}

}  // namespace movements
