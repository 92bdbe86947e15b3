/*
 * Reads the stock lists and the members of the category tree from the database. The two list
 * functions choose a row set and an ordering for the requested view, run its main select, and
 * append a second select for stock whose reagent is not stored. Both selects share one column list
 * and one row reader, so the column order and the reader's positions have to change together. The
 * tree readers return an id with a text, and either of them can serve as the key of a batch query.
 */
#include "queries/stock_query_data.h"

#include "movements/warning_rules.h"
#include "platform/pinyin.h"
#include "platform/texts.h"
#include "schema/tables.h"
#include "schema/vocabulary.h"

namespace queries {

namespace {

using movements::RowSet;
using movements::WarningClass;

// The batch reader in list_stock_batches takes these by position, from 0 for the reagent's name to
// 12 for the stock id. The two 名称 columns are the maker at 4 and the supplier at 11.
const QString kBatchColumns = QStringLiteral(
    "r.试剂名称, r.规格, s.批号, s.有效期, m.名称, r.组别, s.数量, s.单价, r.单位, s.存放地点, r.批准文号, p.名称, "
    "s.库存ID");
// Left joins keep a batch in the list when its maker or supplier is not found.
const QString kBatchNames = QStringLiteral(
    "LEFT JOIN 厂商 m ON m.厂商ID = r.厂商ID LEFT JOIN 供应商 p ON p.供应商ID = s.供应商ID");
const QString kReagentPinyin = schema::reagent_pinyin_order();
// A missing expiry counts as empty text, so within a reagent such batches come before the dated
// ones. The stock id settles ties.
const QString kByPinyin =
    QStringLiteral("ORDER BY ") + kReagentPinyin + QStringLiteral(", COALESCE(s.有效期, ''), s.库存ID");
const QString kByName = QStringLiteral("ORDER BY ") + kReagentPinyin + QStringLiteral(", s.库存ID");
// One reagent's batches in stock-row order, the same on every engine.
const QString kByStockRow = QStringLiteral("ORDER BY s.库存ID");
// Batches of reagents not stored come after the others, by the number naming the reagent.
const QString kOrphansByReagent = QStringLiteral("ORDER BY s.试剂ID, COALESCE(s.有效期, ''), s.库存ID");

}  // namespace

std::vector<QueryListItem> stocked_reagents(const platform::Database& db, bool* ok) {
  // EXISTS yields a reagent once however many batches it has, where a plain join would repeat it.
  return db.rows_of<QueryListItem>(
      QStringLiteral("SELECT r.试剂ID, r.试剂名称 FROM 试剂信息表 r WHERE EXISTS "
                     "(SELECT 1 FROM 库存表 s WHERE s.试剂ID = r.试剂ID) ORDER BY ") +
          kReagentPinyin + QStringLiteral(", r.试剂ID"),
      {},
      [](const platform::Row& row) {
        return QueryListItem{row.integer(0), row.text(1)};
      },
      ok);
}

std::vector<QueryListItem> stock_query_groups(const platform::Database& db, bool* ok) {
  return query_reagent_groups(db, ok);
}

std::vector<QueryListItem> stock_places(const platform::Database& db, bool* ok) {
  // Grouping gives each place once. The pinyin order is then made in memory, not by the statement.
  std::vector<QueryListItem> places = db.rows_of<QueryListItem>(
      QStringLiteral("SELECT 存放地点 FROM 库存表 GROUP BY 存放地点"), {},
      [](const platform::Row& row) {
        return QueryListItem{0, row.text(0)};
      },
      ok);
  platform::sort_by_pinyin(places, [](const QueryListItem& p) { return p.text; });
  return places;
}

std::vector<StockBatchRow> list_stock_batches(const platform::Database& db, const StockDetailQuery& q, bool* ok) {
  RowSet set = movements::stock_batches({}, {});
  // The group, place, supplier and maker views keep this order; the other cases set their own.
  QString order = kByName;
  switch (q.view) {
    case StockDetailView::All:
      set.where = QStringLiteral("1 = 1");
      order = kByPinyin;
      break;
    case StockDetailView::NearExpiry:
      // Replaces the whole row set, so the condition and its parameters come from the warning
      // rules and not from this switch.
      set = movements::warning_rows(WarningClass::NearExpiry, q.today, q.near_expiry_days);
      order = kByPinyin;
      break;
    case StockDetailView::Expired:
      set = movements::warning_rows(WarningClass::Expired, q.today, q.near_expiry_days);
      order = kByPinyin;
      break;
    case StockDetailView::ByReagent:
      set.where = QStringLiteral("s.试剂ID = ?");
      set.params = {q.key};
      order = kByStockRow;
      break;
    case StockDetailView::ByGroup:
      // A reagent not stored has no group or maker: no second part to read.
      set.whole_from.clear();
      set.where = QStringLiteral("r.组别 = ?");
      set.params = {q.text};
      break;
    // The place and the supplier are columns of the stock row itself, so a batch can match even
    // when its reagent is not stored. The second part therefore stays.
    case StockDetailView::ByPlace:
      set.where = QStringLiteral("s.存放地点 = ?");
      set.params = {q.text};
      break;
    case StockDetailView::BySupplier:
      set.where = QStringLiteral("s.供应商ID = ?");
      set.params = {q.key};
      break;
    case StockDetailView::ByMaker:
      // The maker is a column of the reagent, so the second part is dropped as for groups.
      set.whole_from.clear();
      set.where = QStringLiteral("r.厂商ID = ?");
      set.params = {q.key};
      break;
  }
  const auto batch = [](const platform::Row& row) {
    StockBatchRow b;
    b.name = row.text(0);
    b.spec = row.text(1);
    b.batch = row.text(2);
    b.expiry = platform::to_date_time(row.text(3)).date();
    b.maker = row.text(4);
    b.group = row.text(5);
    b.quantity = row.number(6);
    b.price = row.number(7);
    b.unit = row.text(8);
    b.place = row.text(9);
    b.approval = row.text(10);
    b.supplier = row.text(11);
    b.stock_id = row.integer(12);
    return b;
  };
  std::vector<StockBatchRow> rows =
      db.rows_of<StockBatchRow>(set.select_sql(kBatchColumns, kBatchNames, order), set.params, batch, ok);
  // After a failed first read the second is skipped, as it could set ok back to true. A caller
  // that passes no ok gets both reads, since the failure cannot be seen here.
  if (!set.has_orphans() || (ok && !*ok)) return rows;
  const std::vector<StockBatchRow> orphans =
      db.rows_of<StockBatchRow>(set.orphan_sql(kBatchColumns, kBatchNames, kOrphansByReagent), set.params, batch, ok);
  rows.insert(rows.end(), orphans.begin(), orphans.end());
  return rows;
}

std::vector<ReagentStockRow> list_reagent_stock(const platform::Database& db, ReagentStockList list, bool* ok) {
  RowSet set;
  // The total and the last column are the only ones that differ between lists. Swapping the
  // expressions keeps the positions the same for a single reader.
  QString total = QStringLiteral("t.总量");
  QString last = QStringLiteral("r.批准文号");
  switch (list) {
    case ReagentStockList::ZeroStock:
      set = movements::warning_rows(WarningClass::ZeroStock, {}, 0);
      // These reagents have no stock rows to add up, so a literal 0 fills the column.
      total = QStringLiteral("0");
      break;
    case ReagentStockList::BelowLower:
      set = movements::warning_rows(WarningClass::BelowLimit, {}, 0);
      last = QStringLiteral("r.下限");
      break;
    case ReagentStockList::AboveUpper:
      set = movements::warning_rows(WarningClass::AboveLimit, {}, 0);
      last = QStringLiteral("r.上限");
      break;
    case ReagentStockList::Summary:
      set = movements::reagent_stock_totals();
      break;
  }
  const bool limit = list == ReagentStockList::BelowLower || list == ReagentStockList::AboveUpper;
  const QString columns =
      QStringLiteral("r.试剂名称, r.规格, m.名称, ") + total + QStringLiteral(", r.单位, r.组别, ") + last;
  const QString joins = QStringLiteral("LEFT JOIN 厂商 m ON m.厂商ID = r.厂商ID");
  const auto reagent = [limit](const platform::Row& row) {
    ReagentStockRow r;
    r.name = row.text(0);
    r.spec = row.text(1);
    r.maker = row.text(2);
    r.total = row.number(3);
    r.unit = row.text(4);
    r.group = row.text(5);
    // A limit is a number and is formatted as one, while the approval number is passed on as text.
    r.last = limit ? platform::number_text(row.number(6)) : row.text(6);
    return r;
  };
  std::vector<ReagentStockRow> rows = db.rows_of<ReagentStockRow>(
      set.select_sql(columns, joins, QStringLiteral("ORDER BY ") + kReagentPinyin + QStringLiteral(", r.试剂ID")),
      set.params, reagent, ok);
  // Same rule as for the batches: the second read runs only if the first is not known to have
  // failed, and its rows go at the end.
  if (!set.has_orphans() || (ok && !*ok)) return rows;
  const std::vector<ReagentStockRow> orphans = db.rows_of<ReagentStockRow>(
      set.orphan_sql(columns, joins, QStringLiteral("ORDER BY ") + set.orphan_key), set.params, reagent, ok);
  rows.insert(rows.end(), orphans.begin(), orphans.end());
  return rows;
}

}  // namespace queries
