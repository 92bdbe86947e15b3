#pragma once
// Sums of row values in whole millionths that say when they are none: a sum whose rows' amounts
// together reach past what 64 bits of millionths hold is NULL, never a sum saturated or cut
// short (nor a statement that fails on the server).
#include <QString>

namespace schema {

// The sum of value_sql over the rows (those meeting `condition`, when given; an SQL condition of
// the caller's) as a whole number, 0 for none; NULL when their amounts together reach
// platform::kCountableYuan. The columns and the condition are the caller's SQL expressions.
QString countable_value_sum_sql(const QString& quantity, const QString& price, const QString& condition = {});
// A row's amount in yuan without its sign, as the sums above weigh it against the limit.
QString countable_amount_sql(const QString& quantity, const QString& price);
// The sum of partial sums taken by countable_value_sum_sql (`value`) beside the sums of their
// rows' countable_amount_sql (`amount`): NULL when those reach the limit.
QString countable_sum_of_sums_sql(const QString& value, const QString& amount);

}  // namespace schema
