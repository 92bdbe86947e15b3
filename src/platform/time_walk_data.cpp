#include <QDate>

#include "platform/database.h"
#include "platform/time_walk.h"

namespace platform {
namespace {

QString filter_of(const TimeColumn& c) {
  return c.condition.isEmpty() ? QString() : QStringLiteral("(") + c.condition + QStringLiteral(") AND ");
}

// The earliest value in [from, before): one seek.
QVariant first_from(const Database& db, const TimeColumn& c, const QString& from, const QString& before, bool* ok) {
  QString sql = QStringLiteral("SELECT MIN(%1) FROM %2 WHERE ").arg(c.column, c.table) + filter_of(c) +
                QStringLiteral("%1 >= ?").arg(c.column);
  QVariantList params = c.params;
  params << from;
  if (!before.isEmpty()) {
    sql += QStringLiteral(" AND %1 < ?").arg(c.column);
    params << before;
  }
  const ResultSet rs = db.query(sql, params);
  if (!rs.ok()) {
    *ok = false;
    return {};
  }
  return rs.value(0, 0);
}

// One seek of the walk: where it started and what it found.
struct Seek {
  QString from;
  QVariant first;
};

// The walk's seeks made by the server in one statement. Each step seeks past the year or month
// of the value found before: from its "yyyy-99" or "yyyy-MM-99", which every stored text of that
// year or month sorts below and the next one's first day above. Plain text functions keep the
// statement short to plan and safe on any stored text; `more` (a condition and AND, or empty)
// stops it after the last step the walk needs, `before` (empty: none) ends every seek.
std::vector<Seek> walk(const Database& db, const TimeColumn& c, int kept, const QString& more, const QString& from,
                       const QString& before) {
  const QString next = QStringLiteral("SUBSTR(w.t, 1, %1) || '99'").arg(kept);
  const QString bound = QStringLiteral("CASE WHEN w.n = 0 THEN w.bound ELSE %1 END").arg(next);
  const QString seek = QStringLiteral("SELECT %1 FROM %2 WHERE ").arg(c.column, c.table) + filter_of(c) +
                       QStringLiteral("%1 >= %2%3 ORDER BY %1 LIMIT 1")
                           .arg(c.column, bound, before.isEmpty() ? QString() : QStringLiteral(" AND %1 < w.e").arg(c.column));
  const QString sql = QStringLiteral(
                          "WITH RECURSIVE walk(n, bound, t, e) AS ("
                          "SELECT 0, CAST(? AS TEXT), CAST(NULL AS TEXT), CAST(? AS TEXT) "
                          "UNION ALL "
                          "SELECT w.n + 1, %1, CAST((%2) AS TEXT), w.e FROM walk w "
                          "WHERE w.n = 0 OR (%3%4 > w.bound)) "
                          "SELECT n, bound, t FROM walk WHERE n > 0")
                          .arg(bound, seek, more, next);
  QVariantList params{from, before};
  params += c.params;
  std::vector<Seek> seeks;
  const bool read = db.for_each_row(sql, params, [&](const Row& row) {
    const qint64 n = row.integer(0);
    if (n < 1 || n > 100000) return;
    if (seeks.size() < size_t(n)) seeks.resize(size_t(n));
    seeks[size_t(n - 1)] = {row.text(1), row.value(2)};
  });
  if (!read) seeks.clear();
  return seeks;
}

// Whether a seek from `seek.from` found what a seek from `from` would: it started at or below
// `from` and found nothing or a value at or above it. Texts compare by their bytes, as the
// engines compare them.
bool answers(const Seek& seek, const QString& from) {
  const QByteArray start = from.toUtf8();
  if (seek.from.toUtf8() > start) return false;
  const QString found = seek.first.toString();
  return found.isNull() || found.toUtf8() >= start;
}

// Serves the stepwise walk from the seeks made at once while they answer its seeks, and by single
// seeks from the first they do not (a stored text out of the usual form).
std::vector<int> served(const Database& db, const TimeColumn& c, const std::vector<Seek>& seeks,
                        const std::function<std::vector<int>(const FirstTimeFrom&)>& walk_stepwise) {
  size_t next = 0;
  return walk_stepwise([&](const QString& from, const QString& before, bool* ok) -> QVariant {
    if (next < seeks.size() && answers(seeks[next], from)) return seeks[next++].first;
    next = seeks.size();
    return first_from(db, c, from, before, ok);
  });
}

}  // namespace

std::vector<int> years_holding(const Database& db, const TimeColumn& column, bool* ok) {
  const QString from = QStringLiteral("");  // below every stored text (a null text would bind as NULL)
  const std::vector<Seek> seeks = walk(db, column, 5, QString(), from, QString());
  return served(db, column, seeks, [&](const FirstTimeFrom& first) { return years_holding(first, ok); });
}

std::vector<int> months_holding(const Database& db, const TimeColumn& column, int year, bool* ok) {
  std::vector<Seek> seeks;
  // The last year has no following year to end its seeks: seek by seek.
  if (year >= 1 && year < 9999)
    seeks = walk(db, column, 8, QStringLiteral("SUBSTR(w.t, 6, 2) < '12' AND "), sql_date(QDate(year, 1, 1)),
                 sql_date(QDate(year + 1, 1, 1)));
  return served(db, column, seeks, [&](const FirstTimeFrom& first) { return months_holding(first, year, ok); });
}

}  // namespace platform
