#include "schema/countable_sums.h"

#include "platform/millionths_total.h"
#include "platform/texts.h"
#include "schema/schema.h"

namespace schema {

namespace {

// A function, not a constant: other modules' constants are made of these sums at start.
QString limit_sql() { return QString::number(platform::kCountableYuan, 'f', 0); }

// A subquery with a LIMIT stays a subquery under an aggregate on SQLite (pasted into the outer
// query, each column would be worked out again wherever it is named); any row count passes it.
const QString kKeepApart = QStringLiteral(" LIMIT 9223372036854775807");

// The sum of `value` over the rows where `taken` holds, NULL when their `amount`s reach the limit.
// Each row's value is taken only below the limit: past it the cast saturates on SQLite and fails
// on the server, and the aggregate runs over every row whatever the outer CASE says.
QString guarded_sum_sql(const QString& taken, const QString& amount, const QString& value) {
  const QString limit = limit_sql();
  const QString all = taken.isEmpty() ? amount : QStringLiteral("CASE WHEN %1 THEN %2 END").arg(taken, amount);
  const QString below =
      (taken.isEmpty() ? QString() : taken + QStringLiteral(" AND ")) + amount + QStringLiteral(" < ") + limit;
  return QStringLiteral(
             "CASE WHEN COALESCE(SUM(%1), 0) < %2 THEN CAST(COALESCE(SUM(CASE WHEN %3 THEN %4 END), 0) AS BIGINT) END")
      .arg(all, limit, below, value);
}

}  // namespace

QString countable_amount_sql(const QString& quantity, const QString& price) {
  return QStringLiteral("ABS(COALESCE(%1, 0) * COALESCE(%2, 0))").arg(quantity, price);
}

QString countable_sum_of_sums_sql(const QString& value, const QString& amount) {
  return QStringLiteral("CASE WHEN COALESCE(SUM(%1), 0) < %2 THEN CAST(COALESCE(SUM(%3), 0) AS BIGINT) END")
      .arg(amount, limit_sql(), value);
}

QString countable_value_sum_sql(const QString& quantity, const QString& price) {
  return guarded_sum_sql({}, countable_amount_sql(quantity, price), value_sql(quantity, price));
}

CountableRows countable_rows(const QString& quantity, const QString& price, const QString& source,
                             const QVariantList& source_params, const std::vector<CountablePart>& parts) {
  // The product first, then its rounding to millionths and its amount: value_sql's arithmetic in
  // the same order, so the same whole number.
  QString inner = QStringLiteral("SELECT COALESCE(%1, 0) * COALESCE(%2, 0) AS 积").arg(quantity, price);
  // A value only below the limit, as guarded_sum_sql takes it.
  QString outer = QStringLiteral("SELECT CASE WHEN ABS(u.积) < %1 THEN %2 END AS 值, ABS(u.积) AS 额")
                      .arg(limit_sql(), rounded_whole_sql(QStringLiteral("(u.积 * 1000000)")));
  CountableRows rows;
  for (const CountablePart& part : parts) {
    inner += QStringLiteral(", CASE WHEN %1 THEN 1 ELSE 0 END AS %2").arg(part.condition, part.name);
    outer += QStringLiteral(", u.") + part.name;
    rows.params += part.params;
  }
  rows.params += source_params;
  rows.sql = QStringLiteral("FROM (") + outer + QStringLiteral(" FROM (") + inner + QLatin1Char(' ') + source +
             kKeepApart + QStringLiteral(") u") + kKeepApart + QStringLiteral(") t");
  return rows;
}

QString countable_part_sum_sql(const QString& part) {
  // The rows' values are NULL past the limit already.
  const QString taken = part.isEmpty() ? QString() : QStringLiteral("t.") + part + QStringLiteral(" = 1");
  const QString amount =
      taken.isEmpty() ? QStringLiteral("t.额") : QStringLiteral("CASE WHEN %1 THEN t.额 END").arg(taken);
  const QString value =
      taken.isEmpty() ? QStringLiteral("t.值") : QStringLiteral("CASE WHEN %1 THEN t.值 END").arg(taken);
  return QStringLiteral("CASE WHEN COALESCE(SUM(%1), 0) < %2 THEN CAST(COALESCE(SUM(%3), 0) AS BIGINT) END")
      .arg(amount, limit_sql(), value);
}

QString countable_rows_within_sql() {
  return QStringLiteral("CASE WHEN COALESCE(SUM(t.额), 0) < %1 THEN 1 ELSE 0 END").arg(limit_sql());
}

QString countable_part_value_sql(const QString& part) {
  const QString value =
      part.isEmpty() ? QStringLiteral("t.值") : QStringLiteral("CASE WHEN t.%1 = 1 THEN t.值 END").arg(part);
  return QStringLiteral("CAST(COALESCE(SUM(%1), 0) AS BIGINT)").arg(value);
}

}  // namespace schema
