#pragma once
// A span of whole days, as listings of a year or a month choose their rows.
#include <QDate>
#include <QString>

namespace platform {

// Days from `from` up to, not including, `until`.
struct Period {
  QDate from;
  QDate until;
  bool operator==(const Period&) const = default;
  // The bounds as stored date texts, for "column >= from AND column < until".
  QString from_text() const;
  QString until_text() const;
};
Period year_period(int year);
Period month_period(int year, int month);
// A month (1-12) of the year, or the whole year for month 0.
Period period_of(int year, int month);

}  // namespace platform
