#include "schema/countable_sums.h"

#include "platform/millionths_total.h"
#include "platform/texts.h"
#include "schema/schema.h"

namespace schema {

namespace {

// A function, not a constant: other modules' constants are made of these sums at start.
QString limit_sql() { return QString::number(platform::kCountableYuan, 'f', 0); }

}  // namespace

QString countable_amount_sql(const QString& quantity, const QString& price) {
  return QStringLiteral("ABS(COALESCE(%1, 0) * COALESCE(%2, 0))").arg(quantity, price);
}

QString countable_sum_of_sums_sql(const QString& value, const QString& amount) {
  return QStringLiteral("CASE WHEN COALESCE(SUM(%1), 0) < %2 THEN CAST(COALESCE(SUM(%3), 0) AS BIGINT) END")
      .arg(amount, limit_sql(), value);
}

QString countable_value_sum_sql(const QString& quantity, const QString& price, const QString& condition) {
  const QString amount = countable_amount_sql(quantity, price);
  const QString limit = limit_sql();
  const QString all = condition.isEmpty() ? amount : QStringLiteral("CASE WHEN %1 THEN %2 END").arg(condition, amount);
  const QString taken = (condition.isEmpty() ? QString() : QStringLiteral("(%1) AND ").arg(condition)) + amount +
                        QStringLiteral(" < ") + limit;
  // Each row's value is taken only below the limit: past it the cast saturates on SQLite and
  // fails on the server, and the aggregate runs over every row whatever the outer CASE says.
  return QStringLiteral(
             "CASE WHEN COALESCE(SUM(%1), 0) < %2 THEN CAST(COALESCE(SUM(CASE WHEN %3 THEN %4 END), 0) AS BIGINT) END")
      .arg(all, limit, taken, value_sql(quantity, price));
}

}  // namespace schema
