#pragma once
// Sums of row values in whole millionths that say when they are none: a sum whose rows' amounts
// together reach past what 64 bits of millionths hold is NULL, never a sum saturated or cut
// short (nor a statement that fails on the server).
#include <QString>
#include <QVariantList>
#include <vector>

namespace schema {

// The sum of value_sql over the rows as a whole number, 0 for none; NULL when their amounts
// together reach platform::kCountableYuan. The columns are the caller's SQL expressions. A sum over
// a part of the rows groups by the part, or takes CountableRows.
QString countable_value_sum_sql(const QString& quantity, const QString& price);
// A row's amount in yuan without its sign, as the sums above weigh it against the limit.
QString countable_amount_sql(const QString& quantity, const QString& price);
// The sum of partial sums taken by countable_value_sum_sql (`value`) beside the sums of their
// rows' countable_amount_sql (`amount`): NULL when those reach the limit.
QString countable_sum_of_sums_sql(const QString& value, const QString& amount);

// Rows for several countable sums over parts of them, each row's value and amount worked out once
// however many sums take it. `source` is the caller's "FROM ... [WHERE ...]" with its values;
// each part is an SQL condition over its rows with its own values, named as a column of the rows
// (1 in the part, else 0). `sql` is "FROM (...) t", `params` every value once, in order.
struct CountablePart {
  QString name, condition;
  QVariantList params;
};
struct CountableRows {
  QString sql;
  QVariantList params;
};
CountableRows countable_rows(const QString& quantity, const QString& price, const QString& source,
                             const QVariantList& source_params, const std::vector<CountablePart>& parts);
// Over CountableRows: the sum of the rows' values, of those in the named part when one is given;
// NULL as countable_value_sum_sql.
QString countable_part_sum_sql(const QString& part = {});
// Over CountableRows: 1 when all the rows' amounts together stay below the limit, else 0. While
// they do, no part reaches it, and countable_part_value_sql, which weighs nothing, gives each sum.
QString countable_rows_within_sql();
QString countable_part_value_sql(const QString& part = {});

}  // namespace schema
