#pragma once
// What the charts of the query page show besides their amounts: the menu's items, the month
// spans, the arrangements, titles, colours and the value axis. Pure rules, tested without a window.
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace queries {

// What a chart control is given. Colours are 0x00BBGGRR numbers, -1 for the control's own.
struct ChartSeries {
  QString name;
  int colour = -1;
  std::vector<double> values;  // one per category
};
struct ChartSlice {
  QString name;
  double value = 0;
  int colour = -1;
  bool counted = true;  // false: its sum reaches past what a total holds, drawn as none
};
struct ChartContent {
  QString title;
  QString value_caption;
  QString category_caption;  // bar and line
  double axis_maximum = 0;   // bar and line
  int divisions = 0;         // bar and line
  QStringList categories;    // bar and line: one per month
  std::vector<ChartSeries> series;  // bar and line
  std::vector<ChartSlice> slices;   // pie
};

// The roll-up menu's groups, in their order.
enum class ChartGroup { Line = 0, Bar = 1, MovementPie = 2, StockPie = 3 };
QStringList chart_group_captions();
// The items of a group: the three movement kinds, or the four stock pies.
QStringList chart_group_items(ChartGroup group);
// The 变动标志 of a movement item (0 receipts, 1 issues, 2 losses); empty for another number.
QString chart_item_flag(int item);

// Months of the line and bar charts: the quarters, the halves and the whole year.
struct MonthSpan {
  QString text;
  int first;
  int count;
};
const std::vector<MonthSpan>& month_spans();
inline constexpr int kFirstQuarterSpan = 0;
inline constexpr int kWholeYearSpan = 6;
// Months of the movement pie: "1月" to "12月" and then "全年".
inline constexpr int kWholeYearMonthItem = 12;
QString month_text(int month);

// What one series (bar) or slice (movement pie) stands for.
enum class SeriesColumn { Supplier, Department, Person, Reason };
struct Arrangement {
  QString text;
  SeriesColumn column;
};
// The arrangements of a movement item (0, 1 or 2); none for another number.
const std::vector<Arrangement>& arrangements(int item);
// The column of the item's arrangement with this text; none when the item has no such arrangement.
std::optional<SeriesColumn> arrangement_column(int item, const QString& text);

// The axis maximum for the largest value drawn: its integer part's first digit plus one, followed
// by as many zeros as the part has further digits (3456.7 gives 4000, 9000 gives 10000); 1 for a
// largest value below 1 and for none.
double value_axis_maximum(std::optional<double> largest);
inline constexpr int kScaleDivisions = 10;

// Colours of the n-th (1-based) series or slice.
int bar_series_colour(int n);
int movement_slice_colour(int n);

enum class StockPie { ByGroup, ByPlace, BySupplier, ByMaker };
int stock_slice_colour(StockPie pie, int n);

// Totals in pie titles: rounded to cents, two decimals, "," between groups of three digits.
QString pie_total_text(double total);
// A slice's label: its name, its amount and the value caption, or "未统计".
QString slice_label(const ChartSlice& slice, const QString& value_caption);
// A series' name, followed by the months (1 to 12) whose sums it could not count:
// "检验科(3月、5月未统计)".
QString series_name(const QString& name, const std::vector<int>& uncounted_months);

QString bar_chart_title(const QString& year, const QString& span, const QString& item, const QString& arrangement);
QString line_chart_title(const QString& year, const QString& item, const QString& supplier);
// A total that could not be counted (nullopt) reads "未统计".
QString movement_pie_title(const QString& year, const QString& month, const QString& item, std::optional<double> total,
                           const QString& arrangement);
QString stock_pie_title(StockPie pie, std::optional<double> total);

// Category names of a span's months: "4月", "5月", ...
QStringList month_categories(const MonthSpan& span);

}  // namespace queries
