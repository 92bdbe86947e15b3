#include "queries/chart_data.h"

#include <QHash>

#include "platform/pinyin.h"
#include "platform/texts.h"
#include "schema/countable_sums.h"
#include "schema/schema.h"
#include "schema/vocabulary.h"

namespace queries {

namespace {

// The grouped column of a series; names come from this fixed list only.
QString column_name(SeriesColumn column) {
  switch (column) {
    case SeriesColumn::Supplier: return QStringLiteral("供应商ID");
    case SeriesColumn::Department: return QStringLiteral("认领部门");
    case SeriesColumn::Person: return QStringLiteral("认领人");
    case SeriesColumn::Reason: return QStringLiteral("报损原因");
  }
  return {};
}

// Empty and missing texts are one value, as the movement tree treats them.
QString grouped_text(SeriesColumn column) { return QStringLiteral("COALESCE(%1, '')").arg(column_name(column)); }

QVariantList period_params(const QString& flag, const Period& p) {
  return {flag, p.from_text(), p.until_text()};
}

// Amounts summed exactly in millionths (read back with yuan()), so that a chart's total is the
// figure the ledgers give for the same period; NULL past what the millionths hold.
const QString kAmount = schema::countable_value_sum_sql(QStringLiteral("数量"), QStringLiteral("单价"));
const QString kStockAmount = schema::countable_value_sum_sql(QStringLiteral("s.数量"), QStringLiteral("s.单价"));
double yuan(const platform::Row& row, int column) { return platform::from_millionths(row.integer(column)); }

// A month's sum into the series: uncounted when it is.
void put_month(MonthlySeries& series, int month, const platform::Row& row, int column) {
  const size_t m = size_t(month - 1);
  if (row.is_null(column)) {
    series.uncounted[m] = true;
    series.amounts[m] = 0;
  } else if (!series.uncounted[m]) {
    series.amounts[m] += yuan(row, column);
  }
}

PieRow pie_row(const platform::Row& row) {
  if (row.is_null(1)) return PieRow{row.text(0), 0, false};
  return PieRow{row.text(0), yuan(row, 1), true};
}

QString slice_name(const PieRow& row) { return row.name; }

}  // namespace

std::vector<int> chart_years(const platform::Database& db, bool* ok) {
  return movement_years(db, schema::kFlagReceiving, ok);
}

std::vector<QueryListItem> chart_suppliers(const platform::Database& db, bool* ok) {
  std::vector<QueryListItem> suppliers = db.rows_of<QueryListItem>(
      QStringLiteral("SELECT 供应商ID, 名称 FROM 供应商 WHERE 停用 = ? ORDER BY 供应商ID"), {schema::kPartnerInUse},
      [](const platform::Row& row) {
        return QueryListItem{row.integer(0), row.text(1)};
      },
      ok);
  platform::sort_by_pinyin(suppliers, [](const QueryListItem& s) { return s.text; });
  return suppliers;
}

std::vector<MonthlySeries> bar_chart_series(const platform::Database& db, const QString& flag, SeriesColumn column,
                                            int year, int first, int count, bool* ok) {
  std::vector<MonthlySeries> out;
  QHash<QString, size_t> position;  // series key -> its place in out
  auto add_series = [&](const QString& key, const QString& name) {
    position.insert(key, out.size());
    out.push_back({name, {}, {}});
  };
  bool listed = false;
  if (column == SeriesColumn::Supplier) {
    const Period y = year_period(year);
    std::vector<QueryListItem> suppliers;
    listed = db.for_each_row(
        QStringLiteral("SELECT p.供应商ID, p.名称 FROM 供应商 p WHERE EXISTS (SELECT 1 FROM 试剂变动 v "
                       "WHERE v.供应商ID = p.供应商ID AND v.登记日期 >= ? AND v.登记日期 < ?) ORDER BY p.供应商ID"),
        {platform::sql_date(y.from), platform::sql_date(y.until)}, [&](const platform::Row& row) {
          suppliers.push_back({row.integer(0), row.text(1)});
        });
    platform::sort_by_pinyin(suppliers, [](const QueryListItem& s) { return s.text; });
    for (const QueryListItem& s : suppliers) add_series(QString::number(s.id), s.text);
  } else {
    // Every value the kind ever held: one seek per value in the index on kind and column, and
    // one probe for a missing value, which stands with the empty one. The server guesses the
    // missing values of a kind from the column's share over all kinds and, expecting many,
    // would scan the table for a kind that has none; the repeated test lowers its guess so that
    // it seeks in the index.
    const QString sql = QStringLiteral(
                            "WITH RECURSIVE d(v) AS (SELECT MIN(%1) FROM 试剂变动 WHERE 变动标志 = ? "
                            "UNION ALL SELECT (SELECT MIN(x.%1) FROM 试剂变动 x WHERE x.变动标志 = ? AND x.%1 > d.v) "
                            "FROM d WHERE d.v IS NOT NULL) "
                            "SELECT v FROM d WHERE v IS NOT NULL "
                            "UNION SELECT '' WHERE EXISTS (SELECT 1 FROM 试剂变动 WHERE 变动标志 = ? AND %1 IS NULL "
                            "AND COALESCE(%1, '') = '') "
                            "ORDER BY 1")
                            .arg(column_name(column));
    std::vector<QString> names;
    listed = db.for_each_row(sql, {flag, flag, flag}, [&](const platform::Row& row) { names.push_back(row.text(0)); });
    platform::sort_names_by_pinyin(names);
    for (const QString& name : names) add_series(name, name);
  }
  if (!listed) {
    if (ok) *ok = false;
    return {};
  }

  const QDate from(year, first, 1);
  const QString key = column == SeriesColumn::Supplier ? column_name(column) : grouped_text(column);
  // Grouped by the date's year and month text, so the month is taken once per group rather
  // than once per movement (a costly text match on the server).
  const QString sql = QStringLiteral(
                          "SELECT %1, month(SUBSTR(登记日期, 1, 7)), %2 FROM 试剂变动 WHERE 变动标志 = ? AND 登记日期 >= ? "
                          "AND 登记日期 < ? GROUP BY %1, SUBSTR(登记日期, 1, 7)")
                          .arg(key, kAmount);
  const bool summed = db.for_each_row(sql, period_params(flag, {from, from.addMonths(count)}), [&](const platform::Row& row) {
    if (row.is_null(0)) return;
    const auto at = position.constFind(row.text(0));
    const int month = int(row.integer(1));
    if (at == position.constEnd() || month < 1 || month > 12) return;
    put_month(out[*at], month, row, 2);
  });
  if (ok) *ok = summed;
  return out;
}

MonthlySeries supplier_month_amounts(const platform::Database& db, const QString& flag, qint64 supplier, int year,
                                     bool* ok) {
  MonthlySeries amounts;
  const Period y = year_period(year);
  const bool read = db.for_each_row(
      QStringLiteral("SELECT month(登记日期), %1 FROM 试剂变动 WHERE 变动标志 = ? AND 供应商ID = ? AND 登记日期 >= ? "
                     "AND 登记日期 < ? GROUP BY month(登记日期)")
          .arg(kAmount),
      {flag, supplier, platform::sql_date(y.from), platform::sql_date(y.until)}, [&](const platform::Row& row) {
        const int month = int(row.integer(0));
        if (month >= 1 && month <= 12) put_month(amounts, month, row, 1);
      });
  if (ok) *ok = read;
  return amounts;
}

std::vector<PieRow> movement_pie_rows(const platform::Database& db, const QString& flag, SeriesColumn column, int year,
                                      int month, bool* ok) {
  const Period p = month >= 1 && month <= 12 ? month_period(year, month) : year_period(year);
  QString sql;
  if (column == SeriesColumn::Supplier) {
    sql = QStringLiteral(
              "SELECT p.名称, g.a FROM (SELECT 供应商ID AS k, %1 AS a FROM 试剂变动 WHERE 变动标志 = ? "
              "AND 登记日期 >= ? AND 登记日期 < ? GROUP BY 供应商ID) g LEFT JOIN 供应商 p ON p.供应商ID = g.k "
              "ORDER BY CASE WHEN g.k IS NULL THEN 0 ELSE 1 END, g.k")
              .arg(kAmount);
  } else {
    sql = QStringLiteral(
              "SELECT %1, %2 FROM 试剂变动 WHERE 变动标志 = ? AND 登记日期 >= ? AND 登记日期 < ? GROUP BY %1 ORDER BY 1")
              .arg(grouped_text(column), kAmount);
  }
  std::vector<PieRow> rows = db.rows_of<PieRow>(sql, period_params(flag, p), pie_row, ok);
  platform::sort_by_pinyin(rows, slice_name);
  return rows;
}

std::vector<PieRow> stock_pie_rows(const platform::Database& db, StockPie pie, bool* ok) {
  // A batch of a reagent no longer stored (an older program could leave one) counts with the
  // reagents of no group or no maker: every pie sums the whole stock.
  QString sql;
  switch (pie) {
    case StockPie::ByGroup:
      sql = QStringLiteral(
          "SELECT COALESCE(r.组别, ''), %1 FROM 库存表 s LEFT JOIN 试剂信息表 r ON r.试剂ID = s.试剂ID "
          "GROUP BY COALESCE(r.组别, '') ORDER BY 1");
      break;
    case StockPie::ByPlace:
      sql =
          QStringLiteral("SELECT COALESCE(存放地点, ''), %1 FROM 库存表 s GROUP BY COALESCE(存放地点, '') ORDER BY 1");
      break;
    case StockPie::BySupplier:
      sql = QStringLiteral(
          "SELECT p.名称, %1 FROM 库存表 s JOIN 供应商 p ON p.供应商ID = s.供应商ID "
          "GROUP BY p.供应商ID, p.名称 ORDER BY p.供应商ID");
      break;
    case StockPie::ByMaker:
      sql = QStringLiteral(
          "SELECT COALESCE(m.名称, ''), %1 FROM 库存表 s LEFT JOIN 试剂信息表 r ON r.试剂ID = s.试剂ID "
          "LEFT JOIN 厂商 m ON m.厂商ID = r.厂商ID GROUP BY r.厂商ID, m.名称 "
          "ORDER BY CASE WHEN r.厂商ID IS NULL THEN 0 ELSE 1 END, r.厂商ID");
      break;
  }
  std::vector<PieRow> rows = db.rows_of<PieRow>(sql.arg(kStockAmount), {}, pie_row, ok);
  platform::sort_by_pinyin(rows, slice_name);
  return rows;
}

}  // namespace queries
