#include "purchasing/order_generation_data.h"

#include <QHash>
#include <cmath>

#include "platform/desktop.h"
#include "platform/pinyin.h"
#include "platform/texts.h"
#include "schema/schema.h"
#include "schema/tables.h"
#include "schema/vocabulary.h"

namespace purchasing {

namespace {

// A set of reagent keys as a subquery (alias c) with its bound values.
struct Selection {
  QString sql;
  QVariantList params;
};

const QString kNoStock = QStringLiteral("NOT EXISTS (SELECT 1 FROM 库存表 z WHERE z.试剂ID = c.试剂ID)");
// A reagent without stock rows has no sum to compare, so it is never below its limit.
const QString kBelowLimit = QStringLiteral(
    "EXISTS (SELECT 1 FROM 库存表 z WHERE z.试剂ID = c.试剂ID) AND "
    "(SELECT SUM(z.数量) FROM 库存表 z WHERE z.试剂ID = c.试剂ID) < c.下限");

QString stock_condition(Collection collection) {
  switch (collection) {
    case Collection::ZeroStock: return kNoStock;
    case Collection::BelowLimit: return kBelowLimit;
    case Collection::ZeroOrBelowLimit: return QStringLiteral("(") + kNoStock + QStringLiteral(" OR (") + kBelowLimit + QStringLiteral("))");
    case Collection::InUse: break;
  }
  return {};
}

Selection selection_of(Collection collection, const Scope& scope) {
  Selection s;
  s.sql = QStringLiteral("SELECT c.试剂ID FROM 试剂信息表 c WHERE c.停用 = ?");
  s.params << schema::kReagentInUse;
  if (collection == Collection::InUse && scope.kind == kWholeStore) return s;
  // Moved in the period: any movement, for kind 1 one of the chosen supplier's.
  s.sql += QStringLiteral(" AND EXISTS (SELECT 1 FROM 试剂变动 w WHERE w.试剂ID = c.试剂ID AND w.登记日期 >= ? AND w.登记日期 <= ?");
  s.params << platform::sql_date(scope.period_from) << platform::sql_date(scope.period_to);
  if (scope.kind == kBySupplier) {
    s.sql += QStringLiteral(" AND w.供应商ID = ?");
    s.params << scope.item_number;
  }
  s.sql += QStringLiteral(")");
  if (scope.kind == kByGroup) {
    s.sql += QStringLiteral(" AND c.组别 = ?");
    s.params << scope.item_caption;
  } else if (scope.kind == kByCustomTemplate) {
    s.sql += QStringLiteral(" AND c.试剂ID IN (SELECT l.试剂ID FROM 关联 l WHERE l.模块ID = ?)");
    s.params << scope.item_number;
  }
  const QString stock = stock_condition(collection);
  if (!stock.isEmpty()) s.sql += QStringLiteral(" AND ") + stock;
  return s;
}

std::vector<qint64> keys_of(const platform::Database& db, const Selection& s, bool* ok) {
  std::vector<qint64> keys;
  const bool read =
      db.for_each_row(s.sql + QStringLiteral(" ORDER BY ") + schema::reagent_pinyin_order(QStringLiteral("c")) +
                          QStringLiteral(", c.试剂ID"),
                      s.params, [&](const platform::Row& row) { keys.push_back(row.integer(0)); });
  if (ok) *ok = read;
  return keys;
}

// What one query reads of each selected reagent.
struct Facts {
  ProposedLine line;  // reagent columns, stock, last price and supplier
  int tests = 0;
  QString first_issue, last_issue;
  double usage = 0;
};

// Usage between the first and the last issue (the last day counted up to its midnight), the
// stock and the newest receipt of every reagent of the selection, in one statement, from what the
// database keeps per kind and reagent: the issues' first and last dates, the newest receipt, and
// the usage as each kind's total other than receipts (undated movements included: they lie in no
// span and still count as used) less what lies before the first issue's day or after the last
// issue's midnight, all in whole millionths. A kind's edges say when nothing lies outside, and
// the last day's quantity what lies after its midnight; only a kind whose movements reach
// further (a loss after the last issue's day) is read from its movements. Reading the span
// itself cost as much as the years it held.
QHash<qint64, Facts> facts_of(const platform::Database& db, const Selection& s, bool* ok) {
  const QString quantity = schema::value_sum_sql(schema::quantity_sql(QStringLiteral("o.数量")));
  // While the kept totals are not counted, the same figures come from the selection's movements.
  QString kept = QStringLiteral("试剂变动总计");
  QVariantList kept_params;
  if (!schema::movement_totals_counted(db)) {
    kept = QStringLiteral(
               "(SELECT o.变动标志, o.试剂ID, %2 AS 数量, MIN(o.登记日期) AS 首次日期, MAX(o.登记日期) AS 末次日期, "
               "(SELECT x.变动ID FROM 试剂变动 x WHERE x.变动标志 = o.变动标志 AND x.试剂ID = o.试剂ID ORDER BY "
               "CASE WHEN x.登记日期 IS NULL THEN 1 ELSE 0 END, x.登记日期 DESC, x.变动ID DESC LIMIT 1) AS 末次ID, "
               "CAST(NULL AS BIGINT) AS 末日数量 FROM 试剂变动 o WHERE o.试剂ID IN (%1) GROUP BY o.变动标志, o.试剂ID)")
               .arg(s.sql, quantity);
    kept_params = s.params;
  }
  // What one kind (z) holds before the first issue's day and after the last issue's midnight.
  const QString before =
      QStringLiteral(
          "CASE WHEN z.首次日期 < SUBSTR(i.首次日期, 1, 10) THEN (SELECT %1 FROM 试剂变动 o WHERE "
          "o.变动标志 = z.变动标志 AND o.试剂ID = z.试剂ID AND o.登记日期 < SUBSTR(i.首次日期, 1, 10)) "
          "ELSE 0 END")
          .arg(quantity);
  const QString after =
      QStringLiteral(
          "CASE WHEN z.末次日期 IS NULL OR z.末次日期 <= SUBSTR(i.末次日期, 1, 10) || ' 00:00:00' THEN 0 "
          "WHEN z.末日数量 IS NOT NULL AND SUBSTR(z.末次日期, 1, 10) = SUBSTR(i.末次日期, 1, 10) THEN z.末日数量 "
          "ELSE (SELECT %1 FROM 试剂变动 o WHERE o.变动标志 = z.变动标志 AND o.试剂ID = z.试剂ID "
          "AND o.登记日期 > SUBSTR(i.末次日期, 1, 10) || ' 00:00:00') END")
          .arg(quantity);
  // A movement without a kind is kept under an empty one and counts as used nowhere.
  const QString sql =
      QStringLiteral(
          "SELECT r.试剂ID, r.招标编码, r.试剂名称, r.规格, m.名称, r.组别, r.单位, r.测试, i.首次日期, i.末次日期, "
          "CASE WHEN i.首次日期 IS NOT NULL THEN (SELECT CAST(SUM(z.数量 - %3 - %4) AS BIGINT) FROM %2 z "
          "  WHERE z.试剂ID = r.试剂ID AND z.变动标志 <> ? AND z.变动标志 <> '') END, "
          "s.库存, lr.单价, lr.供应商ID, p.名称 "
          "FROM 试剂信息表 r "
          "LEFT JOIN 厂商 m ON m.厂商ID = r.厂商ID "
          "LEFT JOIN %2 i ON i.变动标志 = ? AND i.试剂ID = r.试剂ID "
          "LEFT JOIN %2 e ON e.变动标志 = ? AND e.试剂ID = r.试剂ID "
          "LEFT JOIN 试剂变动 lr ON lr.变动ID = e.末次ID "
          "LEFT JOIN 供应商 p ON p.供应商ID = lr.供应商ID "
          "LEFT JOIN (SELECT k.试剂ID, SUM(k.数量) AS 库存 FROM 库存表 k WHERE k.试剂ID IN (%1) GROUP BY k.试剂ID) s "
          "  ON s.试剂ID = r.试剂ID "
          "WHERE r.试剂ID IN (%1)")
          .arg(s.sql, kept, before, after);
  QVariantList params;
  params << kept_params << schema::kFlagReceiving << kept_params << schema::kFlagIssuing << kept_params
         << schema::kFlagReceiving << s.params << s.params;
  QHash<qint64, Facts> facts;
  const bool read = db.for_each_row(sql, params, [&](const platform::Row& row) {
    Facts f;
    ProposedLine& l = f.line;
    l.reagent_id = row.integer(0);
    l.tender_code = row.text(1);
    l.name = row.text(2);
    l.specification = row.text(3);
    l.maker_name = row.text(4);
    l.group = row.text(5);
    l.unit = row.text(6);
    f.tests = int(row.integer(7));
    f.first_issue = row.text(8);
    f.last_issue = row.text(9);
    f.usage = platform::from_millionths(row.integer(10));
    l.stock = row.number(11);
    l.price = row.number(12);
    l.supplier_id = row.integer(13);
    l.supplier_name = row.text(14);
    facts.insert(l.reagent_id, f);
  });
  if (ok) *ok = read;
  return facts;
}

// Seconds since the epoch of a stored text, read without a time zone.
double stored_seconds(const QString& stored) {
  const QDateTime t = platform::date_time_from_sql(stored);
  if (!t.isValid()) return NAN;
  return double(QDate(1970, 1, 1).daysTo(t.date())) * 86400.0 + t.time().msecsSinceStartOfDay() / 1000.0;
}

}  // namespace

// ---------------------------------------------------------------- roll-up menu

std::vector<RollUpItem> rollup_items(const platform::Database& db, int group, bool* ok) {
  QString sql;
  QVariantList params;
  switch (group) {
    case kBySupplier:
      sql = QStringLiteral("SELECT 名称, 供应商ID FROM 供应商 WHERE 停用 = ? ORDER BY 供应商ID");
      params << schema::kPartnerInUse;
      break;
    case kByGroup:
      sql = QStringLiteral("SELECT 内容, 试剂基础设置ID FROM 试剂基础设置 WHERE FID = ? ORDER BY 试剂基础设置ID");
      params << schema::category_fid(schema::kReagentGroups);
      break;
    case kByCustomTemplate:
    case kByHeadcount:
      sql = QStringLiteral("SELECT 名称, ID FROM 模块名称 WHERE 模块类型 = ? ORDER BY ID");
      params << (group == kByHeadcount ? QStringLiteral("按体检") : QStringLiteral("自定义"));
      break;
    default:
      if (ok) *ok = true;
      return {};
  }
  std::vector<RollUpItem> items = db.rows_of<RollUpItem>(
      sql, params,
      [](const platform::Row& row) {
        return RollUpItem{row.text(0), row.integer(1)};
      },
      ok);
  platform::sort_by_pinyin(items, [](const RollUpItem& item) { return item.caption; });
  return items;
}

SupplierChoices supplier_choices(const platform::Database& db, bool* ok) {
  SupplierChoices choices;
  const bool read =
      db.for_each_row(QStringLiteral("SELECT 名称, 供应商ID FROM 供应商 WHERE 停用 = ? ORDER BY 供应商ID"),
                      {schema::kPartnerInUse}, [&](const platform::Row& row) {
                        const QString name = row.text(0);
                        choices.names << name;
                        if (!choices.keys.contains(name)) choices.keys.insert(name, row.integer(1));
                      });
  if (ok) *ok = read;
  if (!read) return {};
  platform::sort_names_by_pinyin(choices.names);
  return choices;
}

qint64 supplier_id_by_name(const platform::Database& db, const QString& name) {
  return db.scalar(QStringLiteral("SELECT MIN(供应商ID) FROM 供应商 WHERE 名称 = ?"), {name}).toLongLong();
}

// ---------------------------------------------------------------- collections

std::vector<qint64> collect_reagents(const platform::Database& db, Collection collection, const Scope& scope,
                                     bool* ok) {
  if (collection != Collection::ZeroOrBelowLimit) return keys_of(db, selection_of(collection, scope), ok);
  bool zero_ok = false, below_ok = false;
  std::vector<qint64> keys = keys_of(db, selection_of(Collection::ZeroStock, scope), &zero_ok);
  const std::vector<qint64> below = keys_of(db, selection_of(Collection::BelowLimit, scope), &below_ok);
  keys.insert(keys.end(), below.begin(), below.end());
  if (ok) *ok = zero_ok && below_ok;
  return keys;
}

// ---------------------------------------------------------------- quantities

double need_from_usage(const QString& first_issue, const QString& last_issue, double usage, int cycle_days) {
  const double days = (stored_seconds(last_issue) - stored_seconds(first_issue)) / 86400.0;
  if (!(days > 0)) return 0;  // no issue, or all on one moment
  // A whole figure that division left a hair below stays whole.
  return std::floor(usage / days * cycle_days + platform::kTolerance);
}

double quantity_for_need(double need, double stock) {
  using platform::kTolerance;
  if (platform::is_zero(stock) && need < 1) return 1;
  if (need - stock > kTolerance) return std::trunc(need + 1 - stock);
  return 0;  // the stock reaches the need
}

float headcount_quantity(double headcount, int tests_per_person, int tests_per_package, Rounding rounding,
                         bool deduct_stock, double stock) {
  if (tests_per_person == 0 || tests_per_package == 0) return 0;
  const double x = headcount / tests_per_person / tests_per_package;
  // Rounding up adds one also to a whole figure: a spare package.
  const double need = rounding == Rounding::Up ? std::floor(x) + 1 : std::round(x);
  if (!deduct_stock || platform::is_zero(stock)) return float(need);
  if (stock - need >= -platform::kTolerance) return 0;
  return float(need - stock);
}

// ---------------------------------------------------------------- proposals

namespace {

// Above this many reagents a proposal has read most of the movements.
constexpr size_t kLargeSelection = 500;

void release_read_memory(const platform::Database& db) {
  // SQLite frees the pages it keeps; the server keeps its own.
  if (!db.is_postgresql()) db.query(QStringLiteral("PRAGMA shrink_memory"));
  platform::give_back_memory();
}

}  // namespace

Proposal propose_from_usage(const platform::Database& db, Collection collection, const Scope& scope, int cycle_days) {
  Proposal p;
  bool keys_ok = false, facts_ok = false;
  const std::vector<qint64> keys = collect_reagents(db, collection, scope, &keys_ok);
  if (!keys_ok) return p;
  if (keys.empty()) {
    p.ok = true;
    return p;
  }
  const QHash<qint64, Facts> facts = facts_of(db, selection_of(collection, scope), &facts_ok);
  // The read walked every reagent's movements: its pages leave the connection's cache, which
  // would otherwise keep them (and the program the memory) for the rest of the session.
  if (keys.size() > kLargeSelection) release_read_memory(db);
  if (!facts_ok) return p;
  p.lines.reserve(keys.size());
  for (const qint64 key : keys) {
    const auto it = facts.constFind(key);
    if (it == facts.constEnd()) continue;  // changed between the two reads
    ProposedLine line = it->line;
    const double need = need_from_usage(it->first_issue, it->last_issue, it->usage, cycle_days);
    line.quantity = quantity_for_need(need, line.stock);
    if (scope.kind == kBySupplier) {
      line.supplier_id = scope.item_number;
      line.supplier_name = scope.item_caption;
    }
    p.lines.push_back(std::move(line));
  }
  p.ok = true;
  return p;
}

SingleProposal propose_reagent(const platform::Database& db, qint64 reagent_id, int cycle_days) {
  SingleProposal p;
  Selection one;
  one.sql = QStringLiteral("SELECT c.试剂ID FROM 试剂信息表 c WHERE c.试剂ID = ?");
  one.params << reagent_id;
  const QHash<qint64, Facts> facts = facts_of(db, one, &p.ok);
  if (!p.ok) return p;
  const auto it = facts.constFind(reagent_id);
  if (it == facts.constEnd()) return p;
  ProposedLine line = it->line;
  line.quantity = quantity_for_need(need_from_usage(it->first_issue, it->last_issue, it->usage, cycle_days), line.stock);
  p.line = std::move(line);
  return p;
}

Proposal propose_for_headcount(const platform::Database& db, const HeadcountRequest& request) {
  Proposal p;
  // Each linked reagent once, with the tests per person of its first link to this template.
  struct Link {
    qint64 reagent = 0;
    int tests = 0;
  };
  bool links_ok = false, facts_ok = false;
  const std::vector<Link> links = db.rows_of<Link>(
      QStringLiteral("SELECT l.试剂ID, l.测试 FROM 关联 l JOIN 试剂信息表 c ON c.试剂ID = l.试剂ID WHERE l.模块ID = ? "
                     "AND l.ID = (SELECT MIN(x.ID) FROM 关联 x WHERE x.模块ID = l.模块ID AND x.试剂ID = l.试剂ID) "
                     "ORDER BY ") +
          schema::reagent_pinyin_order(QStringLiteral("c")) + QStringLiteral(", l.试剂ID"),
      {request.template_id},
      [](const platform::Row& row) {
        return Link{row.integer(0), int(row.integer(1))};
      },
      &links_ok);
  if (!links_ok) return p;
  const Selection linked{QStringLiteral("SELECT l.试剂ID FROM 关联 l WHERE l.模块ID = ?"), {request.template_id}};
  const QHash<qint64, Facts> facts = links.empty() ? QHash<qint64, Facts>() : facts_of(db, linked, &facts_ok);
  if (!links.empty() && !facts_ok) return p;
  for (const Link& link : links) {
    const auto it = facts.constFind(link.reagent);
    if (it == facts.constEnd()) continue;  // a link to a reagent no longer in the catalogue
    ProposedLine line = it->line;
    line.tests_undefined = link.tests == 0 || it->tests == 0;
    line.quantity = headcount_quantity(request.headcount, link.tests, it->tests, request.rounding,
                                       request.deduct_stock, line.stock);
    p.lines.push_back(std::move(line));
  }
  p.ok = true;
  return p;
}

// ---------------------------------------------------------------- purchase tip

UsageFigures usage_figures(const platform::Database& db, qint64 reagent_id) {
  UsageFigures f;
  const platform::ResultSet span =
      db.query(QStringLiteral("SELECT MIN(登记日期), MAX(登记日期) FROM 试剂变动 WHERE 试剂ID = ? AND 变动标志 <> ?"),
               {reagent_id, schema::kFlagReceiving});
  const platform::ResultSet reagent = db.query(
      QStringLiteral("SELECT r.单位, r.测试, (SELECT SUM(k.数量) FROM 库存表 k WHERE k.试剂ID = r.试剂ID) "
                     "FROM 试剂信息表 r WHERE r.试剂ID = ?"),
      {reagent_id});
  if (!span.ok() || !reagent.ok()) return f;
  f.first_use = span.text(0, 0);
  f.last_use = span.text(0, 1);
  f.unit = reagent.text(0, 0);
  f.tests = int(reagent.integer(0, 1));
  f.stock = reagent.number(0, 2);
  const QDate first = platform::date_from_sql(f.first_use);
  const QDate last = platform::date_from_sql(f.last_use);
  if (first.isValid() && last.isValid()) {
    // From the first day's start to the last day's midnight, as the usage dates are compared.
    const platform::ResultSet totals = db.query(
        QStringLiteral("SELECT SUM(数量), ") + schema::value_sum_sql(schema::movement_value_sql()) +
            QStringLiteral(" FROM 试剂变动 WHERE 试剂ID = ? AND 变动标志 <> ? AND 登记日期 >= ? AND 登记日期 <= ?"),
        {reagent_id, schema::kFlagReceiving, platform::sql_date(first), platform::sql_date(last)});
    if (!totals.ok()) return f;
    f.total = totals.number(0, 0);
    f.amount = platform::from_millionths(totals.integer(0, 1));
  }
  f.ok = true;
  return f;
}

}  // namespace purchasing
