/*
 * Walks stored dates by asking for the earliest one from a bound, then moving the bound to the
 * start of the next year or month. A failed read ends the walk: the periods found so far are
 * returned and *ok is false.
 */
#include "platform/time_walk.h"

#include <QDate>

#include "platform/database.h"

namespace platform {

std::vector<int> years_holding(const FirstTimeFrom& first, bool* ok) {
  std::vector<int> years;
  bool read = true;
  QString from = QStringLiteral("");  // below every stored text (a null text would bind as NULL)
  for (;;) {
    const QDate d = date_from_sql(first(from, {}, &read));
    if (!read || !d.isValid()) break;
    years.push_back(d.year());
    if (d.year() >= 9999) break;  // no later year to start from
    // Finding 2017-03-11 moves the bound to 2018-01-01, past the rest of 2017.
    from = sql_date(QDate(d.year() + 1, 1, 1));
  }
  if (ok) *ok = read;
  return years;
}

std::vector<int> months_holding(const FirstTimeFrom& first, int year, bool* ok) {
  std::vector<int> months;
  bool read = true;
  // A year outside this range gives an empty list with *ok true.
  if (year >= 1 && year <= 9999) {
    QString from = sql_date(QDate(year, 1, 1));
    const QString before = year < 9999 ? sql_date(QDate(year + 1, 1, 1)) : QString();
    for (;;) {
      const QDate d = date_from_sql(first(from, before, &read));
      if (!read || !d.isValid() || d.year() != year) break;
      months.push_back(d.month());
      if (d.month() == 12) break;
      from = sql_date(QDate(year, d.month() + 1, 1));
    }
  }
  if (ok) *ok = read;
  return months;
}

}  // namespace platform
