/*
 * Turns the numbers behind the chart page (menu rows, month spans, series positions, totals) into
 * captions, colours, titles and an axis end. The parts are tied together by position: a movement
 * item's row picks its caption, its flag and its arrangements, and a StockPie value picks a menu
 * caption and a title ending, so a reordered list has to be reordered everywhere. The span and
 * arrangement tables are function statics handed out by reference, so a caller may keep a
 * reference to an entry while it draws.
 */
#include "queries/chart_rules.h"

#include <cmath>

#include "platform/texts.h"
#include "queries/movement_query_rules.h"
#include "schema/vocabulary.h"

namespace queries {

QStringList chart_group_captions() {
  return {QStringLiteral("曲线图"), QStringLiteral("柱状图"), QStringLiteral("饼状图[查出入库]"),
          QStringLiteral("饼状图[查库存]")};
}

QStringList chart_group_items(ChartGroup group) {
  // The captions stand in the order of the StockPie values, because the clicked row is cast
  // straight to a StockPie.
  if (group == ChartGroup::StockPie)
    return {QStringLiteral("按组别查库存"), QStringLiteral("按存放地点查库存"), QStringLiteral("按供应商查库存"),
            QStringLiteral("按生产厂家查库存")};
  return {QStringLiteral("试剂入库"), QStringLiteral("试剂出库"), QStringLiteral("试剂报损")};
}

// The cases follow the rows that chart_group_items gives for movements: row 1, 试剂出库, yields the
// issuing flag.
QString chart_item_flag(int item) {
  switch (item) {
    case 0: return schema::kFlagReceiving;
    case 1: return schema::kFlagIssuing;
    case 2: return schema::kFlagLoss;
    default: return {};
  }
}

const std::vector<MonthSpan>& month_spans() {
  // kFirstQuarterSpan and kWholeYearSpan are positions in this list, so inserting or moving a span
  // means changing them too. Each entry is a first month and a count: 下半年 is 7 and 6, July to
  // December.
  static const std::vector<MonthSpan> spans = {
      {QStringLiteral("第一季度"), 1, 3}, {QStringLiteral("第二季度"), 4, 3}, {QStringLiteral("第三季度"), 7, 3},
      {QStringLiteral("第四季度"), 10, 3}, {QStringLiteral("上半年"), 1, 6}, {QStringLiteral("下半年"), 7, 6},
      {QStringLiteral("全年"), 1, 12}};
  return spans;
}

QString month_text(int month) { return QString::number(month) + QStringLiteral("月"); }

QStringList month_categories(const MonthSpan& span) {
  QStringList out;
  for (int m = span.first; m < span.first + span.count; ++m) out << month_text(m);
  return out;
}

const std::vector<Arrangement>& arrangements(int item) {
  static const std::vector<Arrangement> lists[] = {
      {{QStringLiteral("按供应商"), SeriesColumn::Supplier}},
      {{QStringLiteral("按领取部门"), SeriesColumn::Department}, {QStringLiteral("按领取人员"), SeriesColumn::Person}},
      {{QStringLiteral("按报损部门"), SeriesColumn::Department},
       {QStringLiteral("按报损人员"), SeriesColumn::Person},
       {QStringLiteral("按报损原因"), SeriesColumn::Reason}},
  };
  static const std::vector<Arrangement> none;
  // The bounds test lets a list with no selected row pass -1 and get the empty list.
  return item >= 0 && item < 3 ? lists[item] : none;
}

std::optional<SeriesColumn> arrangement_column(int item, const QString& text) {
  for (const Arrangement& a : arrangements(item))
    if (a.text == text) return a.column;
  return std::nullopt;
}

double value_axis_maximum(std::optional<double> largest) {
  // Besides small values this keeps out negative ones, whose text would begin with a minus sign
  // instead of a digit.
  if (!largest || !std::isfinite(*largest) || *largest < 1) return 1;
  const double whole = std::floor(*largest);
  const QString digits = QString::number(whole, 'f', 0);
  const int first = digits.at(0).digitValue();
  // For 3456.7 the digits are "3456", so this is (3 + 1) × 10^3 = 4000.
  return (first + 1) * std::pow(10.0, digits.size() - 1);
}

namespace {
// The colour's three low bytes, as the formula's product gives them whatever its size.
int colour_of(qint64 product) { return int(product & 0xFFFFFF); }
}  // namespace

// The product is formed in 64 bits and then cut to 24. For n = 1 it is 4 × 39054 = 156216, or
// 0x026238: blue 02, green 62, red 38.
int bar_series_colour(int n) { return colour_of(qint64(n + 3) * 39054); }
int movement_slice_colour(int n) { return colour_of(qint64(n + 1) * 245649); }

int stock_slice_colour(StockPie pie, int n) {
  switch (pie) {
    case StockPie::ByGroup: return colour_of(qint64(n + 1) * 3245649);
    // Places start one multiple lower than groups: the first place gets 1 × 3245649, the first
    // group 2 × 3245649.
    case StockPie::ByPlace: return colour_of(qint64(n) * 3245649);
    case StockPie::BySupplier:
    case StockPie::ByMaker: return colour_of(qint64(n + 1) * 245649);
  }
  return -1;
}

QString pie_total_text(double total) { return platform::total_text(shown_amount(total)); }

QString slice_label(const ChartSlice& slice, const QString& value_caption) {
  return slice.name + QStringLiteral(" ") +
         (slice.counted ? platform::amount_text(slice.value) + value_caption : QStringLiteral("未统计"));
}

QString series_name(const QString& name, const std::vector<int>& uncounted_months) {
  if (uncounted_months.empty()) return name;
  QStringList months;
  for (int m : uncounted_months) months << month_text(m);
  return name + QStringLiteral("(") + months.join(QStringLiteral("、")) + QStringLiteral("未统计)");
}

namespace {

// "1,234.50元", or "未统计" without the unit.
QString pie_total_words(std::optional<double> total) {
  return total ? pie_total_text(*total) + QStringLiteral("元") : QStringLiteral("未统计");
}

}  // namespace

QString bar_chart_title(const QString& year, const QString& span, const QString& item, const QString& arrangement) {
  return year + span + item + QStringLiteral("查询柱状图表[") + arrangement + QStringLiteral("]");
}

QString line_chart_title(const QString& year, const QString& item, const QString& supplier) {
  return year + item + QStringLiteral("曲线图[") + supplier + QStringLiteral("]");
}

QString movement_pie_title(const QString& year, const QString& month, const QString& item, std::optional<double> total,
                           const QString& arrangement) {
  return year + QStringLiteral("年") + month + item + QStringLiteral("共计：") + pie_total_words(total) +
         QStringLiteral("， 查询方式：[") + arrangement + QStringLiteral("]");
}

QString stock_pie_title(StockPie pie, std::optional<double> total) {
  // Indexed by the StockPie value, so the order must stay that of the enum.
  static const QString suffixes[] = {
      QStringLiteral("，查询方式：[按试剂组别]"), QStringLiteral("，查询方式：[按存放地点]"),
      QStringLiteral("，查询方式：[按供应商]"), QStringLiteral("，查询方式：[生产厂家]")};
  return QStringLiteral("库存试剂合计：") + pie_total_words(total) + suffixes[int(pie)];
}

}  // namespace queries
