#pragma once
// What the movement queries of the query page decide without the database or a window: the
// period of a time choice, the query titles and captions, the organisation modes of the tree,
// the grid layouts and the texts of one listed movement.
#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "core/permissions.h"
#include "movements/slip_numbers.h"
#include "queries/movement_query_data.h"

namespace queries {

using movements::MovementKind;

// Listing movements of a kind, by criteria or through the tree, is granted on "1".
const core::Right& query_right(MovementKind kind);

// The time radios of the criteria, in their order on the page.
enum class TimeChoice { None, Today, ThisMonth, LastMonth, ThisYear, LastYear, AllTime, Custom };

struct TimeCondition {
  std::optional<Period> period;  // none: no condition on the date
  QString text;                  // the title's time text
};
// `from` and `to` are the custom dates, both included.
TimeCondition time_condition(TimeChoice choice, const QDate& today, const QDate& from, const QDate& to);
// A custom period that starts after it ends is refused with this text; empty when it is fine.
QString custom_period_refusal(const QDate& from, const QDate& to);

// "入库", "出库", "报损"
QString kind_word(MovementKind kind);

// The chosen items of the four lists; an empty text is a list without a condition.
struct TitleParts {
  QString time_text;
  QString supplier;
  QString maker;
  QString group;
  QString reagent;
};
// "〖time〗" + "由<supplier>提供的" + "<maker>生产的" + group + reagent + kind word.
QString movement_query_title(const TitleParts& parts, MovementKind kind);
// "  <title>试剂记录共：<n>条，合计金额：￥<total>"; "未统计" in place of a total that could not be counted.
QString criteria_caption(const QString& title, int rows, std::optional<double> total);

// One organisation mode of the tree: its combo item, the root's text, the leaf column and the
// word of a leaf's caption.
struct TreeMode {
  QString combo_text;
  QString root_text;
  LeafColumn leaf;
  QString leaf_word;
};
const std::vector<TreeMode>& tree_modes(MovementKind kind);
// The mode's entry; the first mode for an index out of range.
const TreeMode& tree_mode(MovementKind kind, int mode);
// "入库查询组织方式:" and the like.
QString tree_mode_label(MovementKind kind);

// The caption over the grid for a node of the tree: the root, a year, a month or a leaf.
QString root_caption(MovementKind kind);
QString year_caption(MovementKind kind, int year, int rows, std::optional<double> total);
QString month_caption(MovementKind kind, int year, int month, int rows, std::optional<double> total);
QString leaf_caption(MovementKind kind, int mode, int year, int month, const QString& leaf, int rows,
                     std::optional<double> total);

// What a tree node's listing covers, as the report printed from it names it: the text between
// the title's brackets (the year or month, or the slip, which is listed whole whatever month it
// was found under) and the conditions it was listed by ("〖登记时间〗2026年12月 〖领取部门〗检验科").
// A leaf is empty for a year or a month; both texts are empty without a year.
struct NodeReport {
  QString title;
  QString conditions;
};
NodeReport node_report(MovementKind kind, int mode, int year, int month, const QString& leaf);

// The grid's layouts: headers, default widths and the ljpz.ini section of their widths.
struct GridLayout {
  QStringList headers;
  QString default_widths;
  QString list_key;
  int amount_column;
  int price_column;
};
const GridLayout& criteria_layout(MovementKind kind);
// The value of an amount as its cell shows it (two decimals), without writing the text: what the
// totals foot.
double shown_amount(double amount);
const GridLayout& tree_layout(MovementKind kind);

// The cells of one movement in a layout, the running number first.
QStringList criteria_cells(const MovementRow& row, int number, MovementKind kind);
QStringList tree_cells(const MovementRow& row, int number, MovementKind kind);

// A stored date as "YYYY-MM-DD"; empty when the value is empty or no date.
QString date_cell(const QString& stored);

}  // namespace queries
