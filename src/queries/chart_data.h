#pragma once
// The statements of the query page's charts. Each chart reads its amounts with one grouped
// statement; a series or slice key is a grouped value, never a text put into a statement.
#include <QString>
#include <array>
#include <vector>

#include "platform/database.h"
#include "queries/chart_rules.h"
#include "queries/movement_query_data.h"

namespace queries {

// The years that receipts were registered in, ascending.
std::vector<int> chart_years(const platform::Database& db, bool* ok = nullptr);
// The suppliers in use, in pinyin order.
std::vector<QueryListItem> chart_suppliers(const platform::Database& db, bool* ok = nullptr);

// One series of the bar chart: its name and its amount in each month (index 0 is January); a
// month whose sum reaches past what a total holds is uncounted, its amount 0.
struct MonthlySeries {
  QString name;
  std::array<double, 12> amounts{};
  std::array<bool, 12> uncounted{};
};

// The bar chart's series and amounts for movements of `flag` in the months first .. first+count-1
// of the year. By supplier: the suppliers named by any movement of the year; otherwise every
// value of the column that movements of the kind ever held (empty and missing alike); in pinyin
// order. *ok (when given) says whether every statement ran.
std::vector<MonthlySeries> bar_chart_series(const platform::Database& db, const QString& flag, SeriesColumn column,
                                            int year, int first, int count, bool* ok = nullptr);

// One supplier's amounts of movements of `flag` in each month of the year (index 0 is January),
// as a series without a name.
MonthlySeries supplier_month_amounts(const platform::Database& db, const QString& flag, qint64 supplier, int year,
                                     bool* ok = nullptr);

struct PieRow {
  QString name;
  double amount = 0;    // 0 when uncounted
  bool counted = true;  // false past what a total holds
};

// The movement pie: amounts of movements of `flag` in the year (and month, 1 to 12; 0 for the
// whole year) grouped by the column; by supplier named by the supplier's row (empty when none).
// Slices in pinyin order of their names.
std::vector<PieRow> movement_pie_rows(const platform::Database& db, const QString& flag, SeriesColumn column, int year,
                                      int month, bool* ok = nullptr);

// The stock pies: the stock's value (数量 × 单价) grouped by the reagent's group, the place, the
// supplier (suppliers with a row) or the reagent's manufacturer (empty name when it has no row),
// in pinyin order of their names.
std::vector<PieRow> stock_pie_rows(const platform::Database& db, StockPie pie, bool* ok = nullptr);

}  // namespace queries
