#pragma once
// The statements of the stock queries: the members of the by-category tree, the batch lists
// and the per-reagent lists. Each list is one statement; names of manufacturers and suppliers
// come in by join, not by a lookup per row.
#include <QDate>
#include <QString>
#include <vector>

#include "platform/database.h"
#include "queries/movement_query_data.h"

namespace queries {

// ---- tree members ----
// Every reader of this module sets *ok (when given) to whether its read ran to its end.

// Reagents with at least one stock row, in pinyin order.
std::vector<QueryListItem> stocked_reagents(const platform::Database& db, bool* ok = nullptr);
// The reagent groups (lookup values of category 3), in their display order.
std::vector<QueryListItem> stock_query_groups(const platform::Database& db, bool* ok = nullptr);
// The storage places that stock rows name (the id is 0), in pinyin order.
std::vector<QueryListItem> stock_places(const platform::Database& db, bool* ok = nullptr);

// ---- batch lists ----

// Batches in pinyin order of their reagents, one reagent's by expiry where the view says so, else
// by stock row.
enum class StockDetailView {
  All,         // every stock row, by expiry
  NearExpiry,  // movements::expiry_state NearExpiry, by expiry
  Expired,     // movements::expiry_state Expired, by expiry
  ByReagent,   // key: 试剂ID
  ByGroup,     // text: 组别
  ByPlace,     // text: 存放地点
  BySupplier,  // key: 供应商ID
  ByMaker,     // key: the reagent's 厂商ID
};

struct StockDetailQuery {
  StockDetailView view = StockDetailView::All;
  qint64 key = 0;
  QString text;
  QDate today;
  int near_expiry_days = 60;
};

struct StockBatchRow {
  QString name, spec, batch;
  QDate expiry;  // invalid when the batch has none
  QString maker, group;
  double quantity = 0, price = 0;
  QString unit, place, approval, supplier;
  qint64 stock_id = 0;
};

std::vector<StockBatchRow> list_stock_batches(const platform::Database& db, const StockDetailQuery& query,
                                              bool* ok = nullptr);

// ---- per-reagent lists ----

enum class ReagentStockList {
  ZeroStock,   // reagents in use without any stock row
  BelowLower,  // total stock below 下限
  AboveUpper,  // total stock above 上限
  Summary,     // every reagent with stock
};

struct ReagentStockRow {
  QString name, spec, maker;
  double total = 0;  // 0 for zero stock
  QString unit, group;
  QString last;  // 批准文号, or the limit the list is about
};

// In pinyin order.
std::vector<ReagentStockRow> list_reagent_stock(const platform::Database& db, ReagentStockList list,
                                                bool* ok = nullptr);

}  // namespace queries
