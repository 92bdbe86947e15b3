#include "queries/ledger_data.h"

#include <algorithm>

#include "movements/warning_rules.h"
#include "platform/pinyin.h"
#include "queries/movement_query_data.h"
#include "schema/countable_sums.h"
#include "schema/schema.h"
#include "schema/tables.h"
#include "schema/vocabulary.h"

namespace queries {

namespace {

// Stored dates outside these years are no dates a year list could name.
const QString kEarliestDate = platform::sql_date(QDate(1000, 1, 1));
const QString kLatestDate = platform::sql_date(QDate(9999, 1, 1));
const QString kReagentPinyin = schema::reagent_pinyin_order();
// Sums of the movements' values in whole millionths, NULL past what those hold.
const QString kValueSum = schema::countable_value_sum_sql(QStringLiteral("数量"), QStringLiteral("单价"));

int kind_index(const QString& flag) {
  if (flag == schema::kFlagReceiving) return 0;
  if (flag == schema::kFlagIssuing) return 1;
  if (flag == schema::kFlagLoss) return 2;
  return -1;
}

}  // namespace

std::vector<QString> ledger_groups(const platform::Database& db, bool* ok) {
  std::vector<QString> groups = db.rows_of<QString>(
      QStringLiteral("SELECT COALESCE(组别, '') FROM 试剂信息表 GROUP BY COALESCE(组别, '')"), {},
      [](const platform::Row& row) { return row.text(0); }, ok);
  platform::sort_names_by_pinyin(groups);
  return groups;
}

std::vector<LedgerReagent> ledger_reagents(const platform::Database& db, const std::optional<QString>& group,
                                           bool* ok) {
  QString sql =
      QStringLiteral("SELECT r.试剂ID, r.试剂名称, r.停用 FROM 试剂信息表 r WHERE ") + moved_reagent_condition(db);
  QVariantList params;
  if (group) {
    // The list's empty group stands for missing groups too.
    sql += QStringLiteral(" AND COALESCE(r.组别, '') = ?");
    params << *group;
  }
  sql += QStringLiteral(" ORDER BY COALESCE(r.停用, '') DESC, ") + kReagentPinyin + QStringLiteral(", r.试剂ID");
  return db.rows_of<LedgerReagent>(
      sql, params, [](const platform::Row& row) { return LedgerReagent{row.integer(0), row.text(1), row.text(2)}; },
      ok);
}

std::optional<LedgerReagentInfo> ledger_reagent_info(const platform::Database& db, qint64 reagent_id) {
  std::optional<LedgerReagentInfo> info;
  db.for_each_row(QStringLiteral("SELECT r.试剂名称, r.规格, r.单位, r.批准文号, r.停用, m.名称 FROM 试剂信息表 r "
                                 "LEFT JOIN 厂商 m ON m.厂商ID = r.厂商ID WHERE r.试剂ID = ?"),
                  {reagent_id}, [&](const platform::Row& row) {
                    info = LedgerReagentInfo{row.text(0), row.text(1), row.text(2),
                                             row.text(3), row.text(4), row.text(5)};
                  });
  return info;
}

platform::TextTable ledger_movement_texts(const platform::Database& db, qint64 reagent_id,
                                          const std::optional<QDate>& from, bool* ok) {
  QString sql = QStringLiteral(
      "SELECT v.变动标志, v.单号, s.名称, v.登记日期, v.数量, v.单价, u.用户, r.试剂名称 FROM 试剂变动 v "
      "JOIN 试剂信息表 r ON r.试剂ID = v.试剂ID LEFT JOIN 供应商 s ON s.供应商ID = v.供应商ID "
      "LEFT JOIN 用户名称及权限 u ON u.ID = v.操作者ID WHERE v.试剂ID = ?");
  QVariantList params = {reagent_id};
  if (from) {
    sql += QStringLiteral(" AND v.登记日期 >= ?");
    params << platform::sql_date(*from);
  }
  // Within one day the order of entry: a receipt comes before the issue drawn on it.
  sql += QStringLiteral(" ORDER BY v.登记日期, v.变动ID");
  return db.text_rows(sql, params, ok);
}

KindSums ledger_opening_sums(const platform::Database& db, qint64 reagent_id, const QDate& before, bool* ok) {
  KindSums sums;
  const bool read = db.for_each_row(
      QStringLiteral("SELECT 变动标志, SUM(数量), ") + kValueSum +
          QStringLiteral(
              " FROM 试剂变动 WHERE 变动标志 IN (?, ?, ?) AND 试剂ID = ? AND 登记日期 < ? GROUP BY 变动标志"),
      {schema::kFlagReceiving, schema::kFlagIssuing, schema::kFlagLoss, reagent_id, platform::sql_date(before)},
      [&](const platform::Row& row) {
        const int k = kind_index(row.text(0));
        if (k < 0) return;
        sums.quantity[k] = row.number(1);
        sums.amount[k] = platform::MillionthsTotal::of_sum(row.value(2));
      });
  if (ok) *ok = read;
  return sums;
}

std::vector<GeneralLedgerRow> general_ledger_rows(const platform::Database& db, const QDate& from, const QDate& to,
                                                  const std::optional<QString>& group, bool* ok) {
  // A line per reagent and kind, in the reagents' order; the kinds of a reagent make its row.
  // Amounts in whole millionths, so that they add up alike however a reader groups them; NULL
  // past what those hold. A reagent without stock has none, not an uncounted one. A reagent no
  // longer stored (an older program could leave its rows) is joined LEFT and listed last, under
  // its number: the movements are summed first either way, so the plan stays.
  QString sql = QStringLiteral(
                    "SELECT a.试剂ID, COALESCE(r.试剂名称, %2), r.规格, m.名称, r.组别, a.变动标志, a.q, a.v, "
                    "COALESCE(s.数量, 0), CASE WHEN s.试剂ID IS NULL THEN 0 ELSE s.金额 END, r.单位 FROM (SELECT 试剂ID, "
                    "变动标志, SUM(数量) AS q, %1 AS v FROM 试剂变动 WHERE 登记日期 >= ? AND 登记日期 < ? "
                    "GROUP BY 试剂ID, 变动标志) a "
                    "LEFT JOIN 试剂信息表 r ON r.试剂ID = a.试剂ID LEFT JOIN 厂商 m ON m.厂商ID = r.厂商ID "
                    "LEFT JOIN (SELECT 试剂ID, SUM(数量) AS 数量, %1 AS 金额 FROM 库存表 GROUP BY 试剂ID) s "
                    "ON s.试剂ID = a.试剂ID")
                    .arg(kValueSum, movements::unstored_reagent_name(QStringLiteral("a.试剂ID")));
  // Both days whole: a movement at any time of the last day is inside.
  QVariantList params{platform::sql_date(from), platform::sql_date(to.addDays(1))};
  if (group) {
    sql += QStringLiteral(" WHERE r.组别 = ?");
    params << *group;
  }
  sql += QStringLiteral(" ORDER BY CASE WHEN r.试剂ID IS NULL THEN 1 ELSE 0 END, ") + kReagentPinyin +
         QStringLiteral(", a.试剂ID");
  std::vector<GeneralLedgerRow> rows;
  qint64 last = 0;
  const bool read = db.for_each_row(sql, params, [&](const platform::Row& row) {
    if (rows.empty() || row.integer(0) != last) {
      last = row.integer(0);
      GeneralLedgerRow& g = rows.emplace_back();
      g.name = row.text(1);
      g.spec = row.text(2);
      g.maker = row.text(3);
      g.group = row.text(4);
      g.stock_quantity = row.number(8);
      g.stock_amount = platform::MillionthsTotal::of_sum(row.value(9));
      g.unit = row.text(10);
    }
    const int k = kind_index(row.text(5));
    if (k < 0) return;
    rows.back().moved.quantity[k] = row.number(6);
    rows.back().moved.amount[k] = platform::MillionthsTotal::of_sum(row.value(7));
  });
  if (ok) *ok = read;
  return rows;
}

std::vector<int> ledger_years(const platform::Database& db, bool* ok) {
  // Each step seeks the first date of the next year in the index that starts with the date, so
  // the years cost a few look-ups whatever the number of movements.
  const QString sql = QStringLiteral(
      "WITH RECURSIVE y(d) AS ("
      "SELECT MIN(登记日期) FROM 试剂变动 WHERE 登记日期 >= ? "
      "UNION ALL "
      "SELECT (SELECT MIN(v.登记日期) FROM 试剂变动 v WHERE v.登记日期 >= CAST(year(y.d) + 1 AS TEXT)) "
      "FROM y WHERE y.d IS NOT NULL AND y.d < ?) "
      "SELECT year(d) FROM y WHERE d IS NOT NULL AND d < ?");
  std::vector<int> years;
  const bool read = db.for_each_row(sql, {kEarliestDate, kLatestDate, kLatestDate},
                                    [&](const platform::Row& row) { years.push_back(int(row.integer(0))); });
  if (ok) *ok = read;
  if (!read) years.clear();
  std::reverse(years.begin(), years.end());
  return years;
}

std::vector<ConsumptionCell> consumption_cells(const platform::Database& db, int year, bool* ok) {
  // The kept totals per kind, month and department (millionths of a yuan); a line whose
  // movements were all cancelled counts none. While they are not counted, the year's movements
  // summed alike.
  std::vector<ConsumptionCell> cells;
  const QVariantList kinds = {schema::kFlagIssuing, schema::kFlagLoss};
  QString sql;
  QVariantList params;
  if (schema::movement_totals_counted(db)) {
    sql = QStringLiteral(
        "SELECT 月份, 认领部门, 变动标志, 金额 FROM 变动部门月计 "
        "WHERE 变动标志 IN (?, ?) AND 月份 >= ? AND 月份 <= ? AND 笔数 > 0");
    params = kinds + QVariantList{QStringLiteral("%1-01").arg(year, 4, 10, QLatin1Char('0')),
                                  QStringLiteral("%1-12").arg(year, 4, 10, QLatin1Char('0'))};
  } else {
    sql = QStringLiteral(
              "SELECT SUBSTR(登记日期, 1, 7), COALESCE(认领部门, ''), 变动标志, %1 FROM 试剂变动 "
              "WHERE 变动标志 IN (?, ?) AND 登记日期 >= ? AND 登记日期 < ? "
              "GROUP BY SUBSTR(登记日期, 1, 7), COALESCE(认领部门, ''), 变动标志")
              .arg(kValueSum);
    params = kinds + QVariantList{platform::sql_date(QDate(year, 1, 1)), platform::sql_date(QDate(year + 1, 1, 1))};
  }
  const bool read = db.for_each_row(sql, params, [&](const platform::Row& row) {
    const int month = row.text(0).mid(5, 2).toInt();
    const QString department = row.text(1);
    const bool issued = row.text(2) == schema::kFlagIssuing;
    const platform::MillionthsTotal amount = platform::MillionthsTotal::of_sum(row.value(3));
    auto same = std::find_if(cells.begin(), cells.end(),
                             [&](const ConsumptionCell& c) { return c.month == month && c.department == department; });
    if (same == cells.end()) same = cells.insert(cells.end(), ConsumptionCell{month, department, {}, {}});
    (issued ? same->issued : same->lost).add(amount);
  });
  if (ok) *ok = read;
  return cells;
}

std::vector<QString> consumption_departments(const platform::Database& db, bool* ok) {
  // The totals keep a missing department as the empty one; in pinyin order, the empty one first.
  // While they are not counted, the departments the movements name, read along the index on kind
  // and department.
  const QString sql =
      schema::movement_totals_counted(db)
          ? QStringLiteral("SELECT DISTINCT 认领部门 FROM 变动部门月计 WHERE 变动标志 IN (?, ?) AND 笔数 > 0")
          : QStringLiteral("SELECT DISTINCT COALESCE(认领部门, '') FROM 试剂变动 WHERE 变动标志 IN (?, ?)");
  std::vector<QString> departments = db.rows_of<QString>(
      sql, {schema::kFlagIssuing, schema::kFlagLoss}, [](const platform::Row& row) { return row.text(0); }, ok);
  platform::sort_names_by_pinyin(departments);
  return departments;
}

}  // namespace queries
