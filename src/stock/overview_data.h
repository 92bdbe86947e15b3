#pragma once
// The store's key figures: the value of the movements of each kind over a period, the value of
// the stock in five slices, the number of reagents, each also broken down by reagent group.
// Every figure is one aggregate statement; none is kept between calls.
#include <QDate>
#include <QString>
#include <limits>
#include <optional>
#include <vector>

#include "platform/database.h"

namespace stock {

enum class Period { All, Year, Quarter, Month, Today };

enum class StockSlice {
  All,
  Expired,     // the batches of the warning classes
  NearExpiry,  // likewise
  AboveLimit,  // the batch's own quantity above its reagent's 上限
  BelowLimit,  // the batch's own quantity below its reagent's 下限
};

enum class ReagentSlice { All, Disabled, InUse };

// What one figure is taken over: a movement kind and period, a stock slice or a reagent slice.
struct OverviewFigure {
  enum class Source { Movements, Stock, Reagents } source = Source::Movements;
  QString kind;  // movements: the 变动标志
  Period period = Period::All;
  StockSlice stock = StockSlice::All;
  ReagentSlice reagents = ReagentSlice::All;

  static OverviewFigure movements(const QString& kind, Period period) {
    return {Source::Movements, kind, period, {}, {}};
  }
  static OverviewFigure of_stock(StockSlice slice) { return {Source::Stock, {}, {}, slice, {}}; }
  static OverviewFigure of_reagents(ReagentSlice slice) { return {Source::Reagents, {}, {}, {}, slice}; }
  // Amounts (数量 x 单价) for movements and stock, numbers of reagents otherwise.
  bool is_amount() const { return source != Source::Reagents; }
};

// An amount whose rows together reach past what a total of whole millionths holds: no figure to
// show ("未统计"), never a sum saturated or cut short.
inline constexpr double kUncountable = std::numeric_limits<double>::infinity();
inline bool is_uncountable(double value) { return value == kUncountable; }

// First day and the day after the last day of the period around today; nullopt for All.
std::optional<std::pair<QDate, QDate>> period_days(Period period, const QDate& today);

// The figure over all its rows; 0 over no rows, nullopt when the query failed, kUncountable for an
// amount past what a total holds. Movement and stock rows count whether or not their reagent is
// in the catalogue. Movements over whole months are read from their monthly totals while those
// are counted, else from the movements.
std::optional<double> overview_figure(const platform::Database& db, const OverviewFigure& figure, const QDate& today,
                                      int near_expiry_days);

// The stock block's five amounts and the warning block's counts of batches and of reagents by
// their total, read in two passes over the batches: each figure as overview_figure and the
// warning classes take it. A pass that fails leaves its figures empty.
struct StockFigures {
  std::optional<double> all, expired, near_expiry, above_limit, below_limit;  // amounts
  std::optional<qint64> expired_batches, near_expiry_batches, below_limit_reagents, above_limit_reagents;
};
StockFigures stock_figures(const platform::Database& db, const QDate& today, int near_expiry_days);

struct GroupFigure {
  QString group;  // empty for reagents without a group
  double value = 0;
};
// The figure per reagent group, by group name; rows whose reagent is not in the catalogue
// belong to no group and are left out.
std::vector<GroupFigure> overview_figure_by_group(const platform::Database& db, const OverviewFigure& figure,
                                                  const QDate& today, int near_expiry_days, bool* ok = nullptr);

// The balloon over a figure: the title, a rule, one numbered line per group ("未统计" for an
// uncountable amount), a rule.
QString group_balloon_text(const QString& title, const std::vector<GroupFigure>& groups, bool amounts);

}  // namespace stock
