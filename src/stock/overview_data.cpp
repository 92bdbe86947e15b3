#include "stock/overview_data.h"

#include <QStringList>
#include <functional>

#include "platform/pinyin.h"
#include "platform/texts.h"
#include "schema/countable_sums.h"
#include "schema/schema.h"
#include "schema/vocabulary.h"
#include "stock/warning_rules.h"

namespace stock {

namespace {

// Quantities within this of a limit count as equal to it.
const QString kTolerance = QStringLiteral("0.0000001");
const QString kReagentJoin = QStringLiteral(" JOIN 试剂信息表 r ON r.试剂ID = s.试剂ID");
// Rows' amounts summed in whole millionths, as the monthly totals keep them: sums of them come out
// the same figure whichever rows a reader groups. NULL past what the millionths hold.
const QString kQuantity = QStringLiteral("s.数量");
const QString kPrice = QStringLiteral("s.单价");
const QString kValueSum = schema::countable_value_sum_sql(kQuantity, kPrice);
// 试剂变动月计 and the amount statistics keep millionths of a yuan.
constexpr double kTotalUnits = 1000000.0;

// The rows a figure is taken over. Movement and stock rows are alias s, reagents alias r.
struct FigureRows {
  QString table;       // "试剂变动 s", "库存表 s" or "试剂信息表 r"
  bool joined = false;  // the condition needs the reagent row
  QString where;       // empty: every row
  QVariantList params;
  QString statistic;
  double units = 1;  // the statistic's value per figure unit
};

FigureRows figure_rows(const OverviewFigure& f, const QDate& today, int near_expiry_days) {
  FigureRows rows;
  switch (f.source) {
    case OverviewFigure::Source::Movements: {
      rows.table = QStringLiteral("试剂变动 s");
      rows.statistic = kValueSum;
      rows.units = kTotalUnits;
      rows.where = QStringLiteral("s.变动标志 = ?");
      rows.params << f.kind;
      // Ranges of whole days rather than year()/month(), so that the date index serves.
      if (const auto days = period_days(f.period, today)) {
        rows.where += QStringLiteral(" AND s.登记日期 >= ? AND s.登记日期 < ?");
        rows.params << platform::sql_date(days->first) << platform::sql_date(days->second);
      }
      break;
    }
    case OverviewFigure::Source::Stock: {
      rows.table = QStringLiteral("库存表 s");
      rows.statistic = kValueSum;
      rows.units = kTotalUnits;
      switch (f.stock) {
        case StockSlice::All: break;
        case StockSlice::Expired:
        case StockSlice::NearExpiry: {
          // The batches of the warning classes, whether or not their reagent is catalogued.
          const RowSet set = warning_rows(f.stock == StockSlice::Expired ? WarningClass::Expired : WarningClass::NearExpiry,
                                          today, near_expiry_days);
          rows.where = set.where;
          rows.params = set.params;
          break;
        }
        case StockSlice::AboveLimit:
          rows.joined = true;
          rows.where = QStringLiteral("s.数量 > r.上限 + ") + kTolerance;
          break;
        case StockSlice::BelowLimit:
          rows.joined = true;
          rows.where = QStringLiteral("s.数量 < r.下限 - ") + kTolerance;
          break;
      }
      break;
    }
    case OverviewFigure::Source::Reagents:
      rows.table = QStringLiteral("试剂信息表 r");
      rows.statistic = QStringLiteral("COUNT(*)");
      if (f.reagents != ReagentSlice::All) {
        rows.where = QStringLiteral("r.停用 = ?");
        rows.params << (f.reagents == ReagentSlice::InUse ? schema::kReagentInUse : schema::kReagentDisabled);
      }
      break;
  }
  return rows;
}

QString from_sql(const FigureRows& rows, bool with_reagent) {
  QString sql = QStringLiteral(" FROM ") + rows.table;
  if (with_reagent) sql += kReagentJoin;
  if (!rows.where.isEmpty()) sql += QStringLiteral(" WHERE ") + rows.where;
  return sql;
}

}  // namespace

std::optional<std::pair<QDate, QDate>> period_days(Period period, const QDate& today) {
  switch (period) {
    case Period::All: return std::nullopt;
    case Period::Year: return std::pair{QDate(today.year(), 1, 1), QDate(today.year() + 1, 1, 1)};
    case Period::Quarter: {
      const QDate first(today.year(), (today.month() - 1) / 3 * 3 + 1, 1);
      return std::pair{first, first.addMonths(3)};
    }
    case Period::Month: {
      const QDate first(today.year(), today.month(), 1);
      return std::pair{first, first.addMonths(1)};
    }
    case Period::Today: return std::pair{today, today.addDays(1)};
  }
  return std::nullopt;
}

namespace {

// A kind's value over whole months, from the monthly totals: a few rows whatever the years kept.
std::optional<double> monthly_total(const platform::Database& db, const QString& kind,
                                    const std::optional<std::pair<QDate, QDate>>& days) {
  QString sql = QStringLiteral("SELECT COALESCE(SUM(金额), 0) FROM 试剂变动月计 WHERE 变动标志 = ?");
  QVariantList params{kind};
  if (days) {
    sql += QStringLiteral(" AND 月份 >= ? AND 月份 < ?");
    params << days->first.toString(QStringLiteral("yyyy-MM")) << days->second.toString(QStringLiteral("yyyy-MM"));
  }
  const platform::ResultSet rs = db.query(sql, params);
  if (!rs.ok() || rs.empty()) return std::nullopt;
  return rs.number(0, 0) / kTotalUnits;
}

// A sum read: NULL is one past what the millionths hold.
double figure_of(const QVariant& value, double units) {
  return value.isNull() ? kUncountable : value.toDouble() / units;
}

}  // namespace

std::optional<double> overview_figure(const platform::Database& db, const OverviewFigure& figure, const QDate& today,
                                      int near_expiry_days) {
  // Movements over whole months come from the monthly totals while they are counted; a day's, and
  // any while they are not, from the movements.
  if (figure.source == OverviewFigure::Source::Movements && figure.period != Period::Today &&
      schema::movement_totals_counted(db))
    return monthly_total(db, figure.kind, period_days(figure.period, today));
  const FigureRows rows = figure_rows(figure, today, near_expiry_days);
  const platform::ResultSet rs =
      db.query(QStringLiteral("SELECT ") + rows.statistic + from_sql(rows, rows.joined), rows.params);
  if (!rs.ok() || rs.empty()) return std::nullopt;
  return figure_of(rs.value(0, 0), rows.units);
}

StockFigures stock_figures(const platform::Database& db, const QDate& today, int near_expiry_days) {
  StockFigures f;
  const RowSet expired = warning_rows(WarningClass::Expired, today, near_expiry_days);
  const RowSet near = warning_rows(WarningClass::NearExpiry, today, near_expiry_days);
  const auto when = [](const QString& condition, const QString& value) {
    return QStringLiteral("CASE WHEN ") + condition + QStringLiteral(" THEN ") + value + QStringLiteral(" END");
  };
  // One pass over every batch, whether or not its reagent is catalogued, each batch's value worked
  // out once; the limits are the catalogued reagents'. The numbers of batches are the warning
  // lists', which show a batch of a reagent not stored too.
  const schema::CountableRows batches = schema::countable_rows(
      kQuantity, kPrice, QStringLiteral("FROM 库存表 s LEFT JOIN 试剂信息表 r ON r.试剂ID = s.试剂ID"), {},
      {{QStringLiteral("失效"), expired.where, expired.params},
       {QStringLiteral("近效"), near.where, near.params},
       {QStringLiteral("超上限"), QStringLiteral("s.数量 > r.上限 + ") + kTolerance, {}},
       {QStringLiteral("超下限"), QStringLiteral("s.数量 < r.下限 - ") + kTolerance, {}}});
  const QString parts[] = {QString(), QStringLiteral("失效"), QStringLiteral("近效"), QStringLiteral("超上限"),
                           QStringLiteral("超下限")};
  // Every part's sum is counted while all the batches' amounts stay below the limit, as they do
  // but in a store past what a total holds: then each part is weighed on its own.
  const auto read = [&](const std::function<QString(const QString&)>& sum) {
    QStringList columns{
        schema::countable_rows_within_sql(),
        QStringLiteral("COUNT(") + when(QStringLiteral("t.失效 = 1"), QStringLiteral("1")) + QStringLiteral(")"),
        QStringLiteral("COUNT(") + when(QStringLiteral("t.近效 = 1"), QStringLiteral("1")) + QStringLiteral(")")};
    for (const QString& part : parts) columns << sum(part);
    return db.query(QStringLiteral("SELECT ") + columns.join(QStringLiteral(", ")) + QLatin1Char(' ') + batches.sql,
                    batches.params);
  };
  platform::ResultSet amounts = read(schema::countable_part_value_sql);
  if (amounts.ok() && !amounts.empty() && amounts.integer(0, 0) == 0) amounts = read(schema::countable_part_sum_sql);
  if (amounts.ok() && !amounts.empty()) {
    f.expired_batches = amounts.integer(0, 1);
    f.near_expiry_batches = amounts.integer(0, 2);
    std::optional<double>* figures[] = {&f.all, &f.expired, &f.near_expiry, &f.above_limit, &f.below_limit};
    for (int i = 0; i < 5; ++i) *figures[i] = figure_of(amounts.value(0, 3 + i), kTotalUnits);
  }
  // Reagents by their total over all their batches.
  const RowSet below = warning_rows(WarningClass::BelowLimit, today, near_expiry_days);
  const RowSet above = warning_rows(WarningClass::AboveLimit, today, near_expiry_days);
  const platform::ResultSet totals =
      db.query(movements::reagent_stock_totals().select_sql(
                   QStringLiteral("COUNT(%1), COUNT(%2)")
                       .arg(when(below.where, QStringLiteral("1")), when(above.where, QStringLiteral("1")))),
               below.params + above.params);
  if (totals.ok() && !totals.empty()) {
    f.below_limit_reagents = totals.integer(0, 0);
    f.above_limit_reagents = totals.integer(0, 1);
  }
  return f;
}

std::vector<GroupFigure> overview_figure_by_group(const platform::Database& db, const OverviewFigure& figure,
                                                  const QDate& today, int near_expiry_days, bool* ok) {
  const FigureRows rows = figure_rows(figure, today, near_expiry_days);
  // A group left empty and one never set are the same group to the reader; so is a reagent no
  // longer stored, whose rows still count in the figure.
  const QString group = QStringLiteral("COALESCE(r.组别, '')");
  const QString grouped = QStringLiteral(" GROUP BY ") + group;
  if (figure.source == OverviewFigure::Source::Movements && figure.period == Period::All &&
      schema::movement_totals_counted(db)) {
    // All time: from each reagent's totals, a few thousand rows whatever the years kept.
    std::vector<GroupFigure> groups = db.rows_of<GroupFigure>(
        QStringLiteral("SELECT ") + group +
            QStringLiteral(
                ", COALESCE(SUM(t.金额), 0) FROM 试剂变动总计 t LEFT JOIN 试剂信息表 r ON r.试剂ID = t.试剂ID "
                "WHERE t.变动标志 = ? AND t.笔数 > 0") +
            grouped,
        {figure.kind},
        [](const platform::Row& row) {
          return GroupFigure{row.text(0), row.number(1) / kTotalUnits};
        },
        ok);
    platform::sort_by_pinyin(groups, [](const GroupFigure& g) { return g.group; });
    return groups;
  }
  QString sql;
  if (figure.source == OverviewFigure::Source::Reagents) {
    sql = QStringLiteral("SELECT ") + group + QStringLiteral(", ") + rows.statistic + from_sql(rows, false) + grouped;
  } else {
    // Summed per reagent first, which the movements' index yields in order, then per group over
    // the few reagents: no sort of every movement of ten years.
    sql = QStringLiteral("SELECT ") + group + QStringLiteral(", ") +
          schema::countable_sum_of_sums_sql(QStringLiteral("t.v"), QStringLiteral("t.a")) +
          QStringLiteral(" FROM (SELECT s.试剂ID, ") + rows.statistic + QStringLiteral(" AS v, SUM(") +
          schema::countable_amount_sql(kQuantity, kPrice) + QStringLiteral(") AS a") + from_sql(rows, rows.joined) +
          QStringLiteral(" GROUP BY s.试剂ID) t LEFT JOIN 试剂信息表 r ON r.试剂ID = t.试剂ID") + grouped;
  }
  const double units = rows.units;
  std::vector<GroupFigure> groups = db.rows_of<GroupFigure>(
      sql, rows.params,
      [units](const platform::Row& row) {
        return GroupFigure{row.text(0), figure_of(row.value(1), units)};
      },
      ok);
  platform::sort_by_pinyin(groups, [](const GroupFigure& g) { return g.group; });
  return groups;
}

QString group_balloon_text(const QString& title, const std::vector<GroupFigure>& groups, bool amounts) {
  const QString rule = QStringLiteral("———————————");
  const QString unit = amounts ? QStringLiteral("元") : QStringLiteral(" 种");
  QString text = title + QLatin1Char('\n') + rule + QLatin1Char('\n');
  int number = 0;
  for (const GroupFigure& g : groups)
    text += QString::number(++number) + QStringLiteral("、") + g.group + QStringLiteral(":") +
            (is_uncountable(g.value) ? QStringLiteral("未统计")
             : amounts               ? platform::amount_text(g.value) + unit
                                     : platform::number_text(g.value) + unit) +
            QLatin1Char('\n');
  return text + rule;
}

}  // namespace stock
