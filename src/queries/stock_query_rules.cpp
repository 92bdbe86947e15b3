/*
 * Two tables built on first use, one for views that list batches and one for lists of reagents,
 * give the titles, captions, colours and rights of the stock queries. A view's enumerator is the
 * index of its row, and the title, caption and header functions start from that row. The cell
 * functions then turn a data row into texts in the same column order as the headers, without the
 * leading row number. Nothing here reads the database or touches a widget.
 */
#include "queries/stock_query_rules.h"

#include "movements/warning_rules.h"
#include "platform/texts.h"

namespace queries {

namespace {

QString u(const char* text) { return QString::fromUtf8(text); }

// The three rights share position 16 and differ in check kind or wording, so a view's table row
// decides both how that position is tested and what the refusal says.
const core::Right kMayUseGranted{16, core::CheckKind::GrantedOnOne, core::standard_wording(u("使用本功能"))};
const core::Right kMayUseRefused{16, core::CheckKind::RefusedOnZero, core::standard_wording(u("使用本功能"))};
const core::Right kStockQuery{16, core::CheckKind::RefusedOnZero, core::standard_wording(u("库存查询"))};

}  // namespace

const core::Right& stock_query_right() { return kStockQuery; }

const StockDetailRule& stock_detail_rule(StockDetailView view) {
  // The rows must stand in the order of StockDetailView's enumerators, because the value is used
  // as the index without a range check. A new view needs its row at the matching place.
  static const StockDetailRule rules[] = {
      {u("全部库存试剂[明细]"), u("  〖全部库存〗试剂共有"), true, RowColours::ByExpiry, kMayUseGranted},
      {u("将过期试剂"), u("  〖将要过期〗的试剂共有"), true, RowColours::AllBlue, kMayUseGranted},
      {u("已过期试剂"), u("  〖已经过期〗的试剂共有"), true, RowColours::AllRed, kMayUseRefused},
      {u("〖试剂名称〗"), u("  〖%1〗共有"), true, RowColours::ByExpiry, kStockQuery},
      {u("〖试剂组别〗"), u("  〖%1〗试剂共有"), false, RowColours::ByExpiry, kStockQuery},
      {u("〖存放地点〗"), u("  〖%1〗还有"), false, RowColours::ByExpiry, kStockQuery},
      {u("〖供应商〗"), u("  由〖%1〗供应的试剂共有"), true, RowColours::ByExpiry, kStockQuery},
      {u("〖生产厂家〗"), u("  由〖%1〗生产的试剂共有"), false, RowColours::ByExpiry, kStockQuery},
  };
  return rules[int(view)];
}

// Relies on the by-category views being numbered from ByReagent on, after the common ones. A
// common view added behind ByReagent would be given an item text.
static bool by_category(StockDetailView view) { return int(view) >= int(StockDetailView::ByReagent); }

QString stock_detail_title(StockDetailView view, const QString& item_text) {
  const StockDetailRule& rule = stock_detail_rule(view);
  return by_category(view) ? rule.title + item_text : rule.title;
}

QString stock_detail_caption(StockDetailView view, const QString& item_text, int rows, std::optional<double> total) {
  const StockDetailRule& rule = stock_detail_rule(view);
  QString prefix = rule.caption_prefix;
  // Only the by-category prefixes hold "%1"; calling arg on a prefix without it would make Qt
  // print a warning.
  if (by_category(view)) prefix = prefix.arg(item_text);
  // Tests whether a total is present, not its value: a total of 0 is still shown as an amount,
  // while an absent one gives 未统计. With 3 rows and 1234.5, a grouped view ends in
  // "3条库存记录,合计金额：￥1,234.50".
  return prefix + QString::number(rows) + u("条库存记录,合计金额：") +
         (total ? u("￥") + platform::format_number(*total, 2, rule.grouped_total) : u("未统计"));
}

const ReagentListRule& reagent_list_rule(ReagentStockList list) {
  static const ReagentListRule rules[] = {
      {u("零库存试剂"), u("  〖零库存试剂〗共有"), u("条库存记录。"), u("数量"), u("批准文号"), RowColours::Default},
      {u("超下限试剂"), u("  〖低于库存下限的试剂〗共有"), u("条库存记录。"), u("库存"), u("报警下限值"),
       RowColours::AllRed},
      {u("超上限试剂"), u("  〖高于库存上限的试剂〗共有"), u("条库存记录."), u("库存"), u("报警上限值"),
       RowColours::AllRed},
      {u("全部库存试剂[汇总]"), u("  〖全部库存试剂（汇总）〗共有"), u("条库存记录。"), u("库存"), u("批准文号"),
       RowColours::Default},
  };
  // Unchecked index again, so this table follows the order of ReagentStockList.
  return rules[int(list)];
}

QStringList stock_detail_headers() {
  return {u("序号"), u("试剂名称"), u("规格"), u("批  号"), u("有效期"), u("生产厂家"), u("组别"), u("数量"),
          u("单价"), u("单位"), u("金额"), u("存放地点"), u("批准文号"), u("供应商"), u("ID")};
}

QStringList reagent_list_headers(ReagentStockList list) {
  const ReagentListRule& rule = reagent_list_rule(list);
  return {u("序号"), u("试剂名称"), u("试剂规格"), u("生产厂家"), rule.count_header, u("单位"), u("组别"),
          rule.last_header};
}

QStringList stock_batch_cells(const StockBatchRow& r) {
  // Fourteen cells for columns 1 to 14, in the order of stock_detail_headers. The amount is worked
  // out here from price and quantity, and an invalid expiry leaves its cell empty.
  return {r.name,
          r.spec,
          r.batch,
          r.expiry.isValid() ? r.expiry.toString(QStringLiteral("yyyy-MM-dd")) : QString(),
          r.maker,
          r.group,
          platform::number_text(r.quantity),
          platform::amount_text(r.price),
          r.unit,
          platform::amount_text(r.price * r.quantity),
          r.place,
          r.approval,
          r.supplier,
          QString::number(r.stock_id)};
}

QStringList reagent_stock_cells(const ReagentStockRow& r, ReagentStockList list) {
  // The zero-stock list prints a plain 0 whatever total the row carries.
  const QString count = list == ReagentStockList::ZeroStock ? QStringLiteral("0") : platform::number_text(r.total);
  return {r.name, r.spec, r.maker, count, r.unit, r.group, r.last};
}

int expiry_colour(const QDate& expiry, const QDate& today, int near_expiry_days) {
  switch (movements::expiry_state(expiry, today, near_expiry_days)) {
    case movements::ExpiryState::Expired: return kRed;
    case movements::ExpiryState::NearExpiry: return kBlue;
    case movements::ExpiryState::Current: break;
  }
  return -1;
}

const std::vector<CommonView>& common_stock_views() {
  // per_reagent tells which of the two enumerators counts. The other is written {} and so holds
  // the value 0, which is a real view or list and must not be read as "none".
  static const std::vector<CommonView> views = {
      {u("全部库存试剂[明细]"), false, StockDetailView::All, {}},
      {u("全部库存试剂[汇总]"), true, {}, ReagentStockList::Summary},
      {u("零库存试剂"), true, {}, ReagentStockList::ZeroStock},
      {u("将要过期试剂"), false, StockDetailView::NearExpiry, {}},
      {u("已经过期试剂"), false, StockDetailView::Expired, {}},
      {u("超下限试剂"), true, {}, ReagentStockList::BelowLower},
      {u("超上限试剂"), true, {}, ReagentStockList::AboveUpper},
  };
  return views;
}

const std::vector<CategoryItem>& stock_categories() {
  static const std::vector<CategoryItem> items = {
      {u("按试剂名称查询"), StockDetailView::ByReagent}, {u("按试剂组别查询"), StockDetailView::ByGroup},
      {u("按存放地点查询"), StockDetailView::ByPlace},   {u("按供应商查询"), StockDetailView::BySupplier},
      {u("按生产厂家查询"), StockDetailView::ByMaker},
  };
  return items;
}

}  // namespace queries
