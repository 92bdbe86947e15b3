/*
 * Builds half-open year and month spans, whose end is the first day after them, so neighbouring
 * periods share no day.
 */
#include "platform/period.h"

#include "platform/database.h"

namespace platform {

QString Period::from_text() const { return sql_date(from); }
QString Period::until_text() const { return sql_date(until); }

Period year_period(int year) { return {QDate(year, 1, 1), QDate(year + 1, 1, 1)}; }

Period month_period(int year, int month) {
  const QDate first(year, month, 1);
  // addMonths carries into the next year: December 2024 ends at 2025-01-01.
  return {first, first.addMonths(1)};
}

Period period_of(int year, int month) { return month > 0 ? month_period(year, month) : year_period(year); }

}  // namespace platform
