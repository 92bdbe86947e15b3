// The stock sub-page of the query page: the tree of stock views and the grid they fill.
#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyle>
#include <QTabWidget>
#include <memory>

#include "core/connection.h"
#include "core/page_helpers.h"
#include "core/permissions.h"
#include "core/program_values.h"
#include "core/read_failures.h"
#include "core/session.h"
#include "platform/busy_cursor.h"
#include "platform/controls.h"
#include "platform/desktop.h"
#include "platform/grid.h"
#include "platform/millionths_total.h"
#include "platform/texts.h"
#include "platform/tree.h"
#include "queries/query_page.h"
#include "queries/stock_query_rules.h"

namespace queries {

namespace {

constexpr int kStockTab = 1;  // of the sub-page area
// The controls inside are 200 wide, and the second button ends at 104 + 92 = 196.
constexpr int kPanelWidth = 202;
constexpr int kCaptionHeight = 30;

const QString kCommonRoot = QStringLiteral("请选择常用库存查询方式");
const QString kCategoryRoot = QStringLiteral("请选择库存查询方式");
// Stands under each category so that it has a child and can be expanded; expand_stock_query_node
// removes it before adding the real members.
const QString kMembersPlaceholder = QStringLiteral("正在加载数据......");

QDate today() { return platform::desktop().now().date(); }

}  // namespace

void QueryPage::create_stock_controls(QWidget* tab) {
  外形框_库存查询选项 = platform::make_frame(tab, QStringLiteral("外形框_库存查询选项"));
  高级选择夹_库存查询 = platform::named(new QTabWidget(外形框_库存查询选项), QStringLiteral("高级选择夹_库存查询"));
  // The tab pages stay empty. The tabs only choose which tree is built, and one tree widget below
  // them serves both.
  高级选择夹_库存查询->addTab(new QWidget, QStringLiteral("常 用 查 询"));
  高级选择夹_库存查询->addTab(new QWidget, QStringLiteral("详 单 查 询"));
  外形框_库存查询控制 = platform::make_frame(外形框_库存查询选项, QStringLiteral("外形框_库存查询控制"));
  树型框_库存查询 = platform::named(new platform::Tree(外形框_库存查询控制), QStringLiteral("树型框_库存查询"));
  QStyle* style = QApplication::style();
  树型框_库存查询->set_pictures({style->standardIcon(QStyle::SP_FileIcon), style->standardIcon(QStyle::SP_FileLinkIcon)});
  超级按钮_打印库存报表 = platform::make_button(外形框_库存查询控制, QStringLiteral("超级按钮_打印库存报表"),
                                               QStringLiteral("打印报表"), {4, 0, 92, 28});
  超级按钮_导出库存查询报表 = platform::make_button(外形框_库存查询控制, QStringLiteral("超级按钮_导出库存查询报表"),
                                                   QStringLiteral("导出Excel"), {104, 0, 92, 28});
  标签_查询库存信息 = platform::make_label(tab, QStringLiteral("标签_查询库存信息"),
                                           QStringLiteral("  请选择查询条件后单击“查询数据”！"));
  高级表格_库存查询 = platform::named(new platform::Grid(tab), QStringLiteral("高级表格_库存查询"));

  // Connected after the tabs are added, because adding the first tab already emits currentChanged.
  connect(高级选择夹_库存查询, &QTabWidget::currentChanged, this, &QueryPage::rebuild_stock_query_tree);
  connect(树型框_库存查询, &platform::Tree::item_about_to_expand, this, &QueryPage::expand_stock_query_node);
  connect(树型框_库存查询, &platform::Tree::current_item_changed, this, &QueryPage::run_stock_query_node);
}

// Lays the sub-page out and returns to the common views. The grid's rows and caption are not
// touched, so the last result stays on show.
void QueryPage::setup_stock_query_subpage() {
  record_subpage(4, 2, kStockTab);
  // The grid's layout decides the mode: before the first view there is none to follow.
  if (!stock_grid_holds_view_) core::program_values().query_grid_mode = core::kStockRowGridMode;

  const QSize area = 高级选择夹_查询->size();
  外形框_库存查询选项->setGeometry(0, 0, kPanelWidth, area.height());
  高级选择夹_库存查询->setGeometry(0, 0, 200, 30);
  // With an area 600 high this frame is 568 high and the tree 533, ending at 534. The buttons then
  // take 536 to 564.
  外形框_库存查询控制->setGeometry(0, 31, 200, std::max(外形框_库存查询选项->height() - 32, 0));
  树型框_库存查询->setGeometry(1, 1, 198, std::max(外形框_库存查询控制->height() - 35, 0));
  const int buttons_top = 树型框_库存查询->y() + 树型框_库存查询->height() + 2;
  for (QPushButton* b : {超级按钮_打印库存报表, 超级按钮_导出库存查询报表}) b->move(b->x(), buttons_top);
  const int right = 外形框_库存查询选项->x() + 外形框_库存查询选项->width();
  标签_查询库存信息->setGeometry(right, 0, std::max(area.width() - 外形框_库存查询选项->width(), 0), kCaptionHeight);
  高级表格_库存查询->setGeometry(right, kCaptionHeight, 标签_查询库存信息->width(),
                                 std::max(area.height() - kCaptionHeight, 0));

  // The tab shown and the tree agree, so a pick is read by the tree it was made in.
  {
    // Blocked because the tree is built explicitly below: a change of tab would build it twice,
    // and no change would emit nothing at all.
    const QSignalBlocker quiet(高级选择夹_库存查询);
    高级选择夹_库存查询->setCurrentIndex(0);
  }
  build_common_stock_tree();
}

// The captions double as keys: run_stock_query_node finds the view again by comparing the item's
// text.
void QueryPage::build_common_stock_tree() {
  platform::Tree& tree = *树型框_库存查询;
  tree.remove_all();
  const int root = tree.append_item(-1, kCommonRoot, 0, 1);
  for (const CommonView& view : common_stock_views()) tree.append_item(root, view.text, 0, 1);
  tree.open_item(root);
}

// Only the categories are added here. Their members are read when a category is expanded, so
// building the tree costs no database read.
void QueryPage::build_category_stock_tree() {
  platform::Tree& tree = *树型框_库存查询;
  tree.remove_all();
  const int root = tree.append_item(-1, kCategoryRoot, 0, 1);
  for (const CategoryItem& category : stock_categories()) {
    const int item = tree.append_item(root, category.text, 0, 1);
    tree.append_item(item, kMembersPlaceholder, 0, 1);
  }
  tree.open_item(root);
}

// Any other index, such as the -1 of a tab widget without a current tab, leaves the tree as it is.
void QueryPage::rebuild_stock_query_tree(int tab) {
  if (tab == 0) build_common_stock_tree();
  else if (tab == 1) build_category_stock_tree();
}

void QueryPage::expand_stock_query_node(int item) {
  platform::Tree& tree = *树型框_库存查询;
  // The root is at depth 1 and its categories are already in place, so there is nothing to read
  // for it.
  if (tree.item_depth(item) <= 1) return;
  // Members are read again at each expansion, so stock changed since the last one shows up.
  tree.remove_children(item);
  const QString text = tree.item_caption(item);
  platform::Database& db = frame_.database();
  std::vector<QueryListItem> members;
  bool read = true;
  // The categories are recognised by position in stock_categories(): reagents, groups, places,
  // suppliers, makers. Reordering that list without this chain would put the wrong members under a
  // caption.
  if (text == stock_categories()[0].text)
    members = stocked_reagents(db, &read);
  else if (text == stock_categories()[1].text)
    members = stock_query_groups(db, &read);
  else if (text == stock_categories()[2].text)
    members = stock_places(db, &read);
  else if (text == stock_categories()[3].text)
    members = query_suppliers(db, &read);
  else if (text == stock_categories()[4].text)
    members = query_makers(db, &read);
  if (!read) return core::report_read_failure(db, window());
  // The id becomes the item number and later the query's key. Places have id 0 and are found by
  // their caption instead.
  for (const QueryListItem& m : members) tree.append_item(item, m.text, -1, -1, int(m.id));
}

void QueryPage::run_stock_query_node() {
  const platform::Tree& tree = *树型框_库存查询;
  const int index = tree.current_item();
  const int depth = tree.item_depth(index);
  // The same tree widget holds either set of items, so the current tab decides how the picked item
  // is read.
  switch (高级选择夹_库存查询->currentIndex()) {
    case 0: {
      if (depth < 2) return;
      const QString text = tree.item_caption(index);
      for (const CommonView& view : common_stock_views()) {
        if (view.text != text) continue;
        if (view.per_reagent) run_reagent_stock_list(view.list);
        else run_stock_detail_view(view.detail);
        return;
      }
      return;
    }
    case 1: {
      if (depth <= 1) return;
      // A member's parent is its category, which gives the view. For a category itself the parent
      // is the root, whose caption matches no category, so picking one runs nothing.
      const QString parent = tree.item_caption(tree.item_parent(index));
      for (const CategoryItem& category : stock_categories()) {
        if (category.text != parent) continue;
        // Both the caption and the number are passed on, and the view uses the one it filters by:
        // groups and places the text; reagents, suppliers and makers the number.
        run_stock_detail_view(category.view, tree.item_caption(index), tree.item_number(index));
        return;
      }
      return;
    }
    default: return;
  }
}

void QueryPage::prepare_stock_grid(const QStringList& headers, const QString& list_key,
                                   const QString& default_widths) {
  platform::Grid& g = *高级表格_库存查询;
  // Cutting the grid to its header row drops the rows of the previous view before the columns
  // change.
  g.set_row_count(1);
  g.set_column_count(int(headers.size()));
  core::load_column_widths(g, list_key, default_widths);
  for (int c = 0; c < headers.size(); ++c) g.put_cell(0, c, headers[c]);
  core::hide_key_columns(g);
  core::mark_reagent_columns(g);
  g.range_alignment(0, 0, 0, g.column_count() - 1, 2);
  // From here on setup_stock_query_subpage leaves the grid mode alone, so it keeps matching the
  // view on show.
  stock_grid_holds_view_ = true;
}

void QueryPage::run_stock_detail_view(StockDetailView view, const QString& item_text, qint64 key) {
  const StockDetailRule& rule = stock_detail_rule(view);
  // The right comes from the view's rule, so different views can ask for different rights. It is
  // checked before anything is read.
  if (!core::check_right(rule.right, window())) return;

  platform::BusyCursor busy;
  // Taken once, so the query and the row colours judge expiry by the same day even if midnight
  // passes in between.
  const QDate now = today();
  // The values follow the member order of StockDetailQuery; key and text are easy to swap by
  // mistake.
  StockDetailQuery query{view, key, item_text, now, core::session().near_expiry_days};
  bool ok = false;
  auto rows = std::make_shared<std::vector<StockBatchRow>>(list_stock_batches(frame_.database(), query, &ok));
  // A failed read is no empty stock: the grid, its caption and its print title stay as they were.
  if (!ok) return core::report_read_failure(frame_.database(), window());
  core::program_values().stock_report_title = stock_detail_title(view, item_text);
  core::program_values().query_grid_mode = core::kStockRowGridMode;

  platform::Grid& g = *高级表格_库存查询;
  platform::GridBatch batch(g);
  prepare_stock_grid(stock_detail_headers(), core::kStockRowWidthsKey, kStockDetailDefaultWidths);
  // The exact sum of the batches' amounts, rounded once in the caption and the report.
  platform::MillionthsTotal total;
  // Added up from the raw quantities and prices, not from the formatted cells.
  for (const StockBatchRow& r : *rows) total.add_value(r.quantity, r.price);
  stock_total_ = total.yuan();
  const RowColours colours = rule.colours;
  const int days = query.near_expiry_days;
  g.append_rows(int(rows->size()), [rows, colours, now, days](int i, platform::GridRow& row) {
    const StockBatchRow& r = (*rows)[size_t(i)];
    // The sequence number goes in front, so the cells of stock_batch_cells start at column 1.
    row.texts = QStringList{QString::number(i + 1)} + stock_batch_cells(r);
    // The whole row is aligned first and columns 8 and 10 are then set apart; the other way round,
    // their own alignment would be lost.
    row.alignment(0, 14, 2);
    row.alignment(8, 8, 3);
    row.alignment(10, 10, 3);
    // Negative means no colour of its own. Where there is one, it starts at column 1 and leaves
    // the sequence number plain.
    int colour = -1;
    if (colours == RowColours::AllBlue)
      colour = kBlue;
    else if (colours == RowColours::AllRed)
      colour = kRed;
    else if (colours == RowColours::ByExpiry)
      colour = expiry_colour(r.expiry, now, days);
    if (colour >= 0) row.text_colour(1, 14, colour);
  });
  标签_查询库存信息->setText(stock_detail_caption(view, item_text, int(rows->size()), stock_total_));
}

void QueryPage::run_reagent_stock_list(ReagentStockList list) {
  // One right covers all the per-reagent lists, unlike the batch views with a right in each rule.
  if (!core::check_right(stock_query_right(), window())) return;
  const ReagentListRule& rule = reagent_list_rule(list);

  platform::BusyCursor busy;
  bool ok = false;
  auto rows = std::make_shared<std::vector<ReagentStockRow>>(list_reagent_stock(frame_.database(), list, &ok));
  if (!ok) return core::report_read_failure(frame_.database(), window());
  // Title and mode change only after a successful read, so they go on describing what the grid
  // shows.
  core::program_values().stock_report_title = rule.title;
  core::program_values().query_grid_mode = core::kPerReagentGridMode;

  platform::Grid& g = *高级表格_库存查询;
  platform::GridBatch batch(g);
  prepare_stock_grid(reagent_list_headers(list), core::kPerReagentWidthsKey, kReagentListDefaultWidths);
  // All red is the only colouring applied to these lists; with any other value in the rule the
  // rows stay plain.
  const bool red = rule.colours == RowColours::AllRed;
  g.append_rows(int(rows->size()), [rows, list, red](int i, platform::GridRow& row) {
    row.texts = QStringList{QString::number(i + 1)} + reagent_stock_cells((*rows)[size_t(i)], list);
    row.alignment(0, 7, 2);
    if (red) row.text_colour(1, 7, kRed);
  });
  标签_查询库存信息->setText(rule.caption_prefix + QString::number(rows->size()) + rule.caption_suffix);
}

}  // namespace queries
