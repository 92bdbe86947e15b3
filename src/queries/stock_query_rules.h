#pragma once
// What the stock views show besides their rows: titles, captions, who may run them, layouts and
// colours. Pure rules, so the tables are tested without a window.
#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>

#include "core/permissions.h"
#include "queries/stock_query_data.h"

namespace queries {

inline constexpr int kBlue = 0xFF0000;  // 0x00BBGGRR
inline constexpr int kRed = 0x0000FF;

enum class RowColours { ByExpiry, AllBlue, AllRed, Default };

struct StockDetailRule {
  QString title;           // stock_report_title; by-category views put the item text after it
  QString caption_prefix;  // "%1" stands for the item text
  bool grouped_total;      // thousands separators in the caption's total
  RowColours colours;
  core::Right right;
};
const StockDetailRule& stock_detail_rule(StockDetailView view);
// The view's title and caption for a picked item (by-category views) or none.
QString stock_detail_title(StockDetailView view, const QString& item_text);
QString stock_detail_caption(StockDetailView view, const QString& item_text, int rows, std::optional<double> total);

struct ReagentListRule {
  QString title;
  QString caption_prefix;
  QString caption_suffix;
  QString count_header;  // header of column 4
  QString last_header;   // header of column 7
  RowColours colours;
};
const ReagentListRule& reagent_list_rule(ReagentStockList list);
const core::Right& stock_query_right();  // position 16, refused on "0"

// The batch layout (15 columns) and the reagent layout (8 columns).
QStringList stock_detail_headers();
inline const QString kStockDetailDefaultWidths = QStringLiteral("39,102,89,70,91,95,72,42,40,37,48,79,81,74,20");
QStringList reagent_list_headers(ReagentStockList list);
inline const QString kReagentListDefaultWidths = QStringLiteral("39,102,89,70,91,95,72,42,40,37,48,79,81,74");

// A batch row's cells from column 1 on (column 0 is the row number).
QStringList stock_batch_cells(const StockBatchRow& row);
QStringList reagent_stock_cells(const ReagentStockRow& row, ReagentStockList list);

// The colour of a batch row in the views coloured by expiry, by the rule of the expiry lists: red
// when expired, blue when near expiry within the days, none (-1) otherwise (also for a batch
// without an expiry). A row is blue exactly when "将要过期试剂" lists it.
int expiry_colour(const QDate& expiry, const QDate& today, int near_expiry_days);

// The common views of the first tree tab, in their order, and the by-category items.
struct CommonView {
  QString text;
  bool per_reagent;
  StockDetailView detail;
  ReagentStockList list;
};
const std::vector<CommonView>& common_stock_views();
struct CategoryItem {
  QString text;
  StockDetailView view;
};
const std::vector<CategoryItem>& stock_categories();

}  // namespace queries
