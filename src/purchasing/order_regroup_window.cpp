/*
 * Runs one dialog with two hidden-tab pages, picked by the mode it is opened with. The regrouping
 * page reads years, months, suppliers and orders into a tree as its nodes open, shows the chosen
 * order's lines in an upper grid, copies wanted lines to a lower grid and saves those as a new
 * order. The shortage page lists one order's lines and stores each arrived quantity as soon as it
 * is edited. Row 0 of a grid is its header, so grid row r belongs to element r - 1 of the vector
 * kept beside it; rows and vectors have to change in step. Both pages share one database
 * connection and read_again_, which is started after a write whose outcome is unknown.
 */
#include "purchasing/order_regroup_window.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <cmath>

#include "core/connection.h"
#include "core/message_titles.h"
#include "core/page_helpers.h"
#include "core/permissions.h"
#include "core/read_failures.h"
#include "core/session.h"
#include "core/write_failures.h"
#include "platform/combo.h"
#include "platform/controls.h"
#include "platform/desktop.h"
#include "platform/entered_price.h"
#include "platform/grid.h"
#include "platform/millionths_total.h"
#include "platform/texts.h"
#include "platform/tree.h"
#include "purchasing/purchase_checks.h"

namespace purchasing {

namespace {

// The order is that of history_line_texts without its second element, because
// load_order_for_regroup fills the row by position. Moving a caption means moving the column
// constants below too.
const QStringList kPendingHeaders = {
    QStringLiteral("序号"), QStringLiteral("试剂名称"), QStringLiteral("试剂规格"), QStringLiteral("生产厂家"),
    QStringLiteral("供应商"), QStringLiteral("组  别"), QStringLiteral("库存"), QStringLiteral("拟购"),
    QStringLiteral("单价"), QStringLiteral("单位"), QStringLiteral("金额"), QStringLiteral("试剂ID"),
    QStringLiteral("供ID"), QStringLiteral("ID"), QStringLiteral("序号")};
const QString kPendingListKey = QStringLiteral("待重组订单表");
const QString kPendingDefaultWidths = QStringLiteral("43,110,75,87,90,50,51,55,51,53,70,40,40,40,40");
// The regrouped grid uses the first 13 of the 15 pending captions. It leaves out the last two, ID
// and the second 序号, which saving does not read.
constexpr int kRegroupedColumns = 13;
const QString kRegroupedListKey = QStringLiteral("重组后订单表");
const QString kRegroupedDefaultWidths = QStringLiteral("43,110,75,87,90,50,51,55,51,53,70,40,40");
const QStringList kShortageHeaders = {
    QStringLiteral("序号"), QStringLiteral("试剂名称"), QStringLiteral("试剂规格"), QStringLiteral("生产厂家"),
    QStringLiteral("供应商"), QStringLiteral("组  别"), QStringLiteral("拟购"), QStringLiteral("到货数量"),
    QStringLiteral("缺货数量"), QStringLiteral("单价"), QStringLiteral("单位"), QStringLiteral("金额"),
    QStringLiteral("ID")};
const QString kShortageListKey = QStringLiteral("缺货登记表");
const QString kShortageDefaultWidths = QStringLiteral("35,100,60,84,60,55,61,107,108,60,40,60,41");

// Columns of the regrouping lists.
constexpr int kColName = 1;
// A position in kPendingHeaders, like the others of this group. They hold for both regrouping
// grids because the lower one has the same leading columns.
constexpr int kColSupplier = 4;
constexpr int kColStock = 6;
constexpr int kColQuantity = 7;
constexpr int kColPrice = 8;
constexpr int kColReagentId = 11;
constexpr int kColSupplierId = 12;
// Columns of the shortage list.
constexpr int kColArrived = 7;
// Both this column and the amount are derived from the arrived quantity, so show_shortage_row
// rewrites them after each stored arrival.
constexpr int kColShort = 8;
constexpr int kColShortAmount = 11;

constexpr int kRed = 0x0000FF;
constexpr int kBlack = 0;

// The position in this list is the display mode: it also picks the caption in kRootCaptions and
// goes to order_kind_of_mode. An entry added or moved here has to be added or moved there as well.
const char* const kDisplayModes[] = {"整库采购订单", "供应商订单",       "组别订单", "自定义模块订单",
                                     "体检人数模块订单", "重组后订单", "所有订单"};
const char* const kRootCaptions[] = {"整库订单",       "按供应商生成的订单",   "按试剂组别生成的订单",
                                     "按自定义模块生成的订单", "按体检模块生成的订单", "按订单重组后生成的订单",
                                     "所有订单"};

void tell(const QString& text, int icon, QWidget* parent) {
  platform::desktop().message(text, icon, core::kTipTitle, parent);
}

// The button's text is its object name without the first three characters: 按钮_批量加入试剂 shows 批量加入试剂.
// A name without that three-character prefix would lose part of its caption.
QPushButton* make_button(QWidget* parent, const QString& name, const QRect& place) {
  return platform::named(new QPushButton(name.mid(3), parent), name, place);
}

// Cutting the grid to one row removes its lines, so the callers use this to empty a list as well
// as to set it up. The grid also becomes read-only again. There must be at least as many headers
// as columns, since headers are taken by index.
void set_header(platform::Grid& grid, const QStringList& headers, int columns, const QString& key,
                const QString& widths) {
  grid.set_row_count(1);
  grid.set_editable(false);
  if (grid.column_count() != columns) grid.set_column_count(columns);
  core::load_column_widths(grid, key, widths);
  for (int c = 0; c < columns; ++c) grid.put_cell(0, c, headers[c]);
  core::hide_key_columns(grid);
  core::mark_reagent_columns(grid);
}

}  // namespace

// The controls are created before the connection is opened, and without a connection the
// constructor stops there. The window is then unfilled, which is why the opening functions ask
// connected() before running it.
OrderRegroupWindow::OrderRegroupWindow(const QString& mode, const QString& order_number, QWidget* parent)
    : platform::BandedDialog(parent), mode_(mode), order_number_(order_number) {
  create_controls();
  resize(904, 592);
  layout_band();

  connected_ = core::open_database_connection(外部数据库1, this);
  if (!connected_) return;
  // With the tab bar hidden the user cannot change pages; the mode alone decides which one is
  // seen. Only that page's grids get their headers.
  高级选择夹1->tabBar()->hide();
  if (mode_ == kRegroupModeRegroup) {
    set_pending_lines_header();
    高级选择夹1->setCurrentIndex(0);
    set_title(QStringLiteral("采购订单重组"));
    set_regrouped_lines_header();
    // The tree is filled explicitly afterwards because Qt's combo box signals only a real change
    // of index, and none happens when 0 is already current.
    组合框_订单显示方式->set_current_index(0);
    fill_regroup_order_tree();
  } else if (mode_ == kRegroupModeShortage) {
    set_shortage_lines_header();
    高级选择夹1->setCurrentIndex(1);
    set_title(QStringLiteral("采购订单缺货登记"));
    load_order_for_shortage();
  }
}

void OrderRegroupWindow::create_controls() {
  // The pages are the tab control less its frame (889 x 532): what they hold stays within.
  高级选择夹1 = platform::named(new QTabWidget(外形框_界面), QStringLiteral("高级选择夹1"), {5, 5, 893, 536});
  // Both pages start without a parent; addTab gives them to the tab widget, which then owns them.
  auto* regroup = new QWidget;
  auto* shortage = new QWidget;
  // The order of the two calls fixes the page numbers the constructor selects: 0 for regrouping, 1
  // for shortages.
  高级选择夹1->addTab(regroup, QStringLiteral("订单重组"));
  高级选择夹1->addTab(shortage, QStringLiteral("缺货登记"));

  标签53 = platform::make_label(regroup, QStringLiteral("标签53"), QStringLiteral("订单显示方式："), {1, 2, 95, 22});
  组合框_订单显示方式 =
      platform::named(new platform::ComboBox(regroup), QStringLiteral("组合框_订单显示方式"), {97, 2, 132, 22});
  for (const char* m : kDisplayModes) 组合框_订单显示方式->add_item(QString::fromUtf8(m));
  标签_标题 = platform::make_label(regroup, QStringLiteral("标签_标题"),
                                   QStringLiteral("  准备就绪，请在左侧树形框中选择订单名称"), {228, 0, 661, 25});
  树型框_订单列表 = platform::named(new platform::Tree(regroup), QStringLiteral("树型框_订单列表"), {1, 25, 227, 254});
  树型框_订单列表->elide_when_narrow();
  高级表格_待重组订单 =
      platform::named(new platform::Grid(regroup), QStringLiteral("高级表格_待重组订单"), {227, 25, 662, 254});
  // An order's number ends in its time: the tree takes room from the grid to show it whole.
  platform::let_tree_grow(*树型框_订单列表, 400, {}, {标签_标题, 高级表格_待重组订单});
  标签1 = platform::make_label(
      regroup, QStringLiteral("标签1"),
      QStringLiteral(" 下表为订单重组后试剂信息表，双击可删除试剂记录；编辑完成后请单击[保存重组订单]。"),
      {1, 278, 888, 26});
  高级表格_重组后订单 =
      platform::named(new platform::Grid(regroup), QStringLiteral("高级表格_重组后订单"), {1, 304, 768, 228});
  外形框2 = platform::make_frame(regroup, QStringLiteral("外形框2"));
  外形框2->setGeometry(769, 304, 120, 228);
  按钮_批量加入试剂 = make_button(外形框2, QStringLiteral("按钮_批量加入试剂"), {8, 12, 104, 41});
  按钮_清空重组订单 = make_button(外形框2, QStringLiteral("按钮_清空重组订单"), {8, 68, 104, 41});
  按钮_保存重组订单 = make_button(外形框2, QStringLiteral("按钮_保存重组订单"), {8, 124, 104, 41});
  按钮_退出重组窗口 = make_button(外形框2, QStringLiteral("按钮_退出重组窗口"), {8, 180, 104, 41});

  标签_标题1 =
      platform::make_label(shortage, QStringLiteral("标签_标题1"), QStringLiteral("  准备就绪......"), {0, 1, 889, 33});
  高级表格_缺货登记 =
      platform::named(new platform::Grid(shortage), QStringLiteral("高级表格_缺货登记"), {0, 34, 889, 478});
  标签_标题2 = platform::make_label(
      shortage, QStringLiteral("标签_标题2"),
      QStringLiteral("  操作提示:双击[到货数量]列,输入到货数量,软件自动保存缺货信息。如果订单有缺货信息时，"
                     "在软件启动时将弹出警示窗口。"),
      {0, 512, 889, 20});

  // The lambda drops the signal's index. Connected directly, the index would arrive as
  // say_failure, and choosing entry 0 would silence a failed read.
  connect(组合框_订单显示方式, &QComboBox::currentIndexChanged, this, [this] { fill_regroup_order_tree(); });
  connect(树型框_订单列表, &platform::Tree::item_about_to_expand, this, &OrderRegroupWindow::expand_regroup_order_tree);
  connect(树型框_订单列表, &platform::Tree::current_item_changed, this, [this] { load_order_for_regroup(); });
  connect(高级表格_待重组订单, &platform::Grid::double_clicked, this,
          [this](int row, int) { pending_line_double_clicked(row); });
  connect(高级表格_重组后订单, &platform::Grid::double_clicked, this,
          [this](int row, int) { remove_regrouped_line(row); });
  connect(按钮_批量加入试剂, &QPushButton::clicked, this, &OrderRegroupWindow::copy_all_lines_to_regrouped);
  connect(按钮_清空重组订单, &QPushButton::clicked, this, &OrderRegroupWindow::clear_regrouped_lines);
  connect(按钮_保存重组订单, &QPushButton::clicked, this, &OrderRegroupWindow::save_regrouped_order_clicked);
  connect(按钮_退出重组窗口, &QPushButton::clicked, this, &QDialog::reject);
  connect(高级表格_缺货登记, &platform::Grid::double_clicked, this, [this](int, int column) { allow_arrival_edit(column); });
  connect(高级表格_缺货登记, &platform::Grid::cell_edited, this, &OrderRegroupWindow::save_arrival_quantity);
  const std::pair<platform::Grid*, QString> widths[] = {{高级表格_待重组订单, kPendingListKey},
                                                        {高级表格_重组后订单, kRegroupedListKey},
                                                        {高级表格_缺货登记, kShortageListKey}};
  // Grid and key are captured by copy because the array ends with this method while the
  // connections live on with the grids.
  for (const auto& [grid, key] : widths)
    connect(grid, &platform::Grid::column_width_changed, this, [grid, key] { core::save_column_widths(*grid, key); });
}

void OrderRegroupWindow::set_pending_lines_header() {
  set_header(*高级表格_待重组订单, kPendingHeaders, int(kPendingHeaders.size()), kPendingListKey, kPendingDefaultWidths);
}

void OrderRegroupWindow::set_regrouped_lines_header() {
  set_header(*高级表格_重组后订单, kPendingHeaders, kRegroupedColumns, kRegroupedListKey, kRegroupedDefaultWidths);
}

void OrderRegroupWindow::set_shortage_lines_header() {
  set_header(*高级表格_缺货登记, kShortageHeaders, int(kShortageHeaders.size()), kShortageListKey,
             kShortageDefaultWidths);
}

// ---------------------------------------------------------------- the order tree

int OrderRegroupWindow::display_mode() const { return 组合框_订单显示方式->current_index(); }

// Expanding a node gets its year and month from the captions, so a caption has to be a number
// followed by exactly one character. Any other form makes toInt return 0.
int OrderRegroupWindow::number_in_caption(int index) const {
  const QString caption = 树型框_订单列表->item_caption(index);
  return caption.left(caption.size() - 1).toInt();  // "2016年", "3月"
}

// Returns whether the tree now matches what was asked for, so the call can serve as the retry
// after an unknown write. A failed read with say_failure set still leaves a root without years and
// reports the failure; with it unset, nothing on screen changes.
bool OrderRegroupWindow::fill_regroup_order_tree(bool say_failure) {
  platform::Tree& tree = *树型框_订单列表;
  const int mode = display_mode();
  // The index is -1 when the combo box has no selection. The check also keeps the lookup in
  // kRootCaptions within its bounds. An emptied tree counts as success, since there is nothing to
  // read.
  if (mode < 0 || mode >= kRegroupModeCount) {
    tree.remove_all();
    return true;
  }
  bool read = false;
  const std::vector<int> years = regroup_years(外部数据库1, order_kind_of_mode(mode), &read);
  // Read again after a write whose outcome is unknown: the tree stays as it is until the server answers.
  if (!read && !say_failure) return false;
  tree.remove_all();
  const int root = tree.append_item(-1, QString::fromUtf8(kRootCaptions[mode]), 0, 1);
  // Years are added without their months; expand_regroup_order_tree reads those when a year is
  // opened.
  for (const int year : years) tree.append_lazy_item(root, QString::number(year) + QStringLiteral("年"), 0, 1, year);
  tree.open_item(root);
  if (!read) core::report_read_failure(外部数据库1, this);
  return read;
}

// Reads one level below the opened node. The root has depth 1, years 2 and months 3; orders follow
// at 4, except in supplier mode, where suppliers take 4 and orders 5. The first check therefore
// lets through depths 2 to 3, or 2 to 4 with suppliers, leaving out the root, already filled, and
// the orders, which have no children.
void OrderRegroupWindow::expand_regroup_order_tree(int index) {
  platform::Tree& tree = *树型框_订单列表;
  const int mode = display_mode();
  const int depth = tree.item_depth(index);
  const bool by_supplier = mode == kRegroupSupplierMode;
  if (depth < 2 || depth > (by_supplier ? 4 : 3)) return;
  // Dropping the old children first means that opening a node again shows newly read entries
  // instead of adding them a second time.
  tree.remove_children(index);
  if (mode < 0 || mode >= kRegroupModeCount) return;
  const int kind = order_kind_of_mode(mode);
  bool read = false;
  if (depth == 2) {
    for (const int month : regroup_months(外部数据库1, kind, number_in_caption(index), &read))
      tree.append_lazy_item(index, QString::number(month) + QStringLiteral("月"), 0, 1, month);
  } else if (depth == 3) {
    const int year = number_in_caption(tree.item_parent(index));
    const int month = number_in_caption(index);
    if (by_supplier) {
      // The supplier's id is kept as the item's number, because the caption holds only the name.
      // Both the order level below and load_order_for_regroup take it from there.
      for (const SupplierRef& s : regroup_suppliers(外部数据库1, year, month, &read))
        tree.append_lazy_item(index, s.name, 0, 1, int(s.id));
    } else {
      for (const QString& order : regroup_orders(外部数据库1, kind, year, month, 0, &read))
        tree.append_item(index, order, 0, 1);
    }
  } else {
    // From a supplier node the month is one step up and the year two, one step more than in the
    // branch above.
    const int month_item = tree.item_parent(index);
    const int year = number_in_caption(tree.item_parent(month_item));
    const int month = number_in_caption(month_item);
    for (const QString& order : regroup_orders(外部数据库1, kind, year, month, tree.item_number(index), &read))
      tree.append_item(index, order, 0, 1);
  }
  if (!read) core::report_read_failure(外部数据库1, this);
}

// ---------------------------------------------------------------- regrouping

void OrderRegroupWindow::load_order_for_regroup() {
  // Emptying the grid comes before the depth check, so selecting a year, month or supplier clears
  // the lines of the order shown before.
  set_pending_lines_header();
  const platform::Tree& tree = *树型框_订单列表;
  const int item = tree.current_item();
  const int mode = display_mode();
  const bool by_supplier = mode == kRegroupSupplierMode;
  // Only order nodes go on: depth 4, or 5 when a supplier level lies between month and order.
  if (mode < 0 || mode >= kRegroupModeCount || tree.item_depth(item) < (by_supplier ? 5 : 4)) return;
  const QString order = tree.item_caption(item);
  bool read = false;
  // In supplier mode the parent node's id limits the lines to that supplier, and the kind is left
  // open. In the other modes the kind comes from the display mode and no supplier is named.
  const std::vector<HistoryLine> lines =
      by_supplier
          ? regroup_source_lines(外部数据库1, order, kAnyOrderKind, tree.item_number(tree.item_parent(item)), &read)
          : regroup_source_lines(外部数据库1, order, order_kind_of_mode(mode), 0, &read);
  // Lines that could not be read are no empty order: no count, and the warning says so.
  if (!read) {
    标签_标题->clear();
    return core::report_read_failure(外部数据库1, this);
  }
  platform::Grid& grid = *高级表格_待重组订单;
  // The grid shows rounded prices, so the stored ones are kept here, in line order: lines[0] is
  // grid row 1 and pending_prices_[0]. copy_line_to_regrouped hands them on, which lets an
  // untouched price be saved without rounding.
  pending_prices_.clear();
  for (const HistoryLine& l : lines) pending_prices_.push_back(l.price);
  // The callback holds its own copy of the lines and so does not depend on this local vector.
  grid.append_rows(int(lines.size()), [lines](int i, platform::GridRow& row) {
    row.texts = history_line_texts(i + 1, lines[size_t(i)]);
    row.texts.removeAt(1);  // no tender code here
    row.alignment(0, int(kPendingHeaders.size()) - 1, 2);
  });
  if (!lines.empty()) grid.select_cell(1, kColQuantity);
  标签_标题->setText(QStringLiteral(" 订单[") + order + QStringLiteral("]共有") + QString::number(lines.size()) +
                     QStringLiteral("条试剂记录；双击试剂加入到订单重组表中！"));
}

// Appends a pending row to the lower grid together with its unrounded price. The caller has to
// pass an existing line row, not the header. Copying the same line twice gives two rows.
void OrderRegroupWindow::copy_line_to_regrouped(int row) {
  const platform::Grid& pending = *高级表格_待重组订单;
  platform::Grid& regrouped = *高级表格_重组后订单;
  // The new row's index is also its number, as the header takes row 0: the first line copied gets
  // r = 1 and shows 1.
  const int r = regrouped.append_row();
  regrouped.put_cell(r, 0, QString::number(r));
  // Column 0 is left out because it was just numbered anew. The id columns have to be copied, as
  // saving reads reagent and supplier ids from the cells.
  for (int c = 1; c < kRegroupedColumns; ++c) regrouped.put_cell(r, c, pending.cell_text(row, c));
  regrouped.range_alignment(r, 0, r, kRegroupedColumns - 1, 2);
  // Clearing or saving empties only the grid, so old prices may still be here. After clearing five
  // lines, the next copy has r = 1, the vector is cut to 0 elements, and the new price lands at
  // index 0, matching row 1.
  regrouped_prices_.resize(size_t(r - 1));
  // Without a kept price for the row, the number shown in the cell is used instead.
  regrouped_prices_.push_back(size_t(row - 1) < pending_prices_.size()
                                  ? pending_prices_[size_t(row - 1)]
                                  : platform::to_number(pending.cell_text(row, kColPrice)));
}

void OrderRegroupWindow::pending_line_double_clicked(int row) {
  if (高级表格_待重组订单->row_count() < 2) {
    tell(QStringLiteral("订单表格中没有可添加的试剂信息，请在左侧树形框中选择订单名称后执行此操作！"),
         platform::kIconInformation, this);
    return;
  }
  // A double click on the header gives row 0 and copies nothing.
  if (row >= 1 && row < 高级表格_待重组订单->row_count()) copy_line_to_regrouped(row);
}

void OrderRegroupWindow::copy_all_lines_to_regrouped() {
  const int rows = 高级表格_待重组订单->row_count();
  if (rows < 2) {
    tell(QStringLiteral("订单信息表中没有可以加入到订单重组表的试剂信息！"), platform::kIconInformation, this);
    return;
  }
  // The batch object lives until the method returns and so spans all the copies.
  platform::GridBatch batch(*高级表格_重组后订单);
  for (int r = 1; r < rows; ++r) copy_line_to_regrouped(r);
}

// Row and price go together. With lines A, B and C, deleting row 1 erases price 0, so B becomes
// row 1 with price 0; without the erase, B would be saved with A's price.
void OrderRegroupWindow::remove_regrouped_line(int row) {
  if (row < 1 || row >= 高级表格_重组后订单->row_count()) return;
  高级表格_重组后订单->delete_row(row);
  if (size_t(row - 1) < regrouped_prices_.size()) regrouped_prices_.erase(regrouped_prices_.begin() + (row - 1));
}

void OrderRegroupWindow::clear_regrouped_lines() {
  if (高级表格_重组后订单->row_count() < 2) {
    tell(QStringLiteral("重组订单表中没有可清除的试剂信息！"), platform::kIconInformation, this);
    return;
  }
  // Only a yes empties the grid. regrouped_prices_ is left alone here, since the next copy cuts it
  // to the rows that exist.
  if (platform::desktop().message(QStringLiteral("你确定清除重组表中的所有试剂信息吗？清除后无法恢复！"),
                                  platform::kYesNo | platform::kIconQuestion, core::kTipTitle,
                                  this) == platform::kAnswerYes)
    高级表格_重组后订单->set_row_count(1);
}

// Turns the lower grid's texts into order lines, puts the unrounded prices back and stores the
// result. Each early return leaves the rows in the grid, so the user can correct them or try
// again.
void OrderRegroupWindow::save_regrouped_order_clicked() {
  // A regrouped order is a purchase order: the same right as the purchase page's save.
  if (!core::check_right(core::rights::kPurchaseOrders, this)) return;
  platform::Grid& grid = *高级表格_重组后订单;
  // The cells are passed on as text in the order of RegroupedGridRow's fields, which is not the
  // order of the columns: the supplier's name, column 4, comes last.
  std::vector<RegroupedGridRow> rows;
  for (int r = 1; r < grid.row_count(); ++r)
    rows.push_back({grid.cell_text(r, kColName), grid.cell_text(r, kColSupplierId), grid.cell_text(r, kColReagentId),
                    grid.cell_text(r, kColStock), grid.cell_text(r, kColQuantity), grid.cell_text(r, kColPrice),
                    grid.cell_text(r, kColSupplier)});
  // The price loop pairs lines[i] with rows[i] and regrouped_prices_[i]. It relies on validation
  // giving one line for each row, in grid order.
  std::vector<OrderLine> lines;
  if (const std::optional<PurchaseRefusal> refusal = validate_regrouped_rows(rows, lines)) {
    platform::desktop().message(refusal->text, refusal->icon, refusal->title, this);
    return;
  }
  // A price shown to the fen saves as entered; a typed one as typed.
  for (size_t i = 0; i < lines.size() && i < regrouped_prices_.size(); ++i)
    lines[i].price = platform::entered_price_shown(rows[i].price, regrouped_prices_[i]).value_or(lines[i].price);
  const SaveResult saved = save_regrouped_order(外部数据库1, lines, core::session().current_user_name,
                                                platform::desktop().now());
  // This has its own branch because the save supplies the text to show, and no retry is started.
  if (saved.status == SaveStatus::Deleted) {
    platform::desktop().message(saved.refusal, platform::kIconError, core::kTipTitle, this);
    return;
  }
  // A plain failure only gives the message. An unknown outcome also starts the silent re-read,
  // whose result says whether the years could be read.
  if (saved.status != SaveStatus::Done) {
    core::say_write_failure(外部数据库1, QStringLiteral("重组订单保存失败！"), platform::kIconError, core::kTipTitle,
                            this, QStringLiteral("采购订单列表"));
    // The order may have been saved: once the server answers, the order list shows what is stored.
    if (core::outcome_unknown(外部数据库1)) read_again_.start([this] { return fill_regroup_order_tree(false); });
    return;
  }
  // The saved lines leave the list, so a further Enter on the save button cannot save them again.
  grid.set_row_count(1);
  tell(QStringLiteral("重组订单〖") + saved.order_number +
           QStringLiteral("〗保存成功,你可以在采购订单列表中查看详细订单信息！"),
       platform::kIconInformation, this);
}

// ---------------------------------------------------------------- shortage registration

bool OrderRegroupWindow::load_order_for_shortage(bool say_failure) {
  bool read = false;
  // Read into a local vector first, so that a silent retry that fails leaves shortage_ and the
  // grid as they were, still matching each other.
  std::vector<ShortageLine> lines = shortage_lines(外部数据库1, order_number_, &read);
  // Read again after a write whose outcome is unknown: the grid stays as it is until the server answers.
  if (!read && !say_failure) return false;
  set_shortage_lines_header();
  // Replaced together with the grid's rows: save_arrival_quantity finds the line of a row at index
  // row - 1.
  shortage_ = std::move(lines);
  if (!read) {
    标签_标题1->clear();
    core::report_read_failure(外部数据库1, this);
    return false;
  }
  platform::Grid& grid = *高级表格_缺货登记;
  grid.append_rows(int(shortage_.size()), [rows = shortage_](int i, platform::GridRow& row) {
    const ShortageLine& l = rows[size_t(i)];
    // An arrival not yet registered counts as 0 in the figures, while its own cell stays empty.
    // The user can thus tell it from a registered 0.
    const double arrived = l.arrived_known ? l.arrived : 0;
    // Negative when goods are missing: 10 ordered and 7 arrived give -3. A surplus gives a
    // positive number, 12 arrived giving 2. Both turn the row red; only an exact delivery is
    // black.
    const double short_by = arrived - l.quantity;
    row.texts = {QString::number(i + 1),
                 l.name,
                 l.specification,
                 l.maker_name,
                 l.supplier_name,
                 l.group,
                 platform::number_text(l.quantity),
                 l.arrived_known ? platform::number_text(l.arrived) : QString(),
                 platform::number_text(short_by),
                 platform::amount_text(l.price),
                 l.unit,
                 platform::amount_text(l.price * arrived),
                 QString::number(l.id)};
    row.alignment(0, int(kShortageHeaders.size()) - 1, 2);
    row.text_colour(1, 12, platform::is_zero(short_by) ? kBlack : kRed);
  });
  const int last = grid.row_count() - 1;
  // For an order without lines, last is 0, and there is no row to format or select.
  if (last >= 1) {
    grid.range_font_size(1, kColArrived, last, kColArrived, 16);
    grid.range_font_style(1, kColArrived, last, kColArrived, 1);
    grid.select_cell(1, kColArrived);
  }
  show_shortage_totals();
  return true;
}

void OrderRegroupWindow::show_shortage_totals() {
  // The arrived amounts summed exactly and rounded once, as every total of an order.
  platform::MillionthsTotal total;
  // Lines without a registered arrival add 0, so the total covers only what has arrived, yet the
  // record count in the title includes them.
  for (const ShortageLine& l : shortage_) total.add_value(l.arrived_known ? l.arrived : 0, l.price);
  // Holds no value when no total can be given; the title then says 未统计 instead of a sum.
  const std::optional<double> yuan = total.yuan();
  标签_标题1->setText(QStringLiteral(" 采购订单[") + order_number_ + QStringLiteral("]共有") +
                      QString::number(shortage_.size()) + QStringLiteral("记录,订单到货金额为:") +
                      (yuan ? QStringLiteral("￥") + platform::amount_text(*yuan) : QStringLiteral("未统计")));
}

// Editing is switched for the whole grid, so each double click sets it anew: on in the arrival
// column, off in the others.
void OrderRegroupWindow::allow_arrival_edit(int column) { 高级表格_缺货登记->set_editable(column == kColArrived); }

// Brings the derived cells and the colour of one row in line with shortage_ without reading the
// order again. With 10 ordered, 7 arrived and a price of 2.5, the shortage is -3 and the amount
// 17.5. The row is not checked here, so the caller has to have done so.
void OrderRegroupWindow::show_shortage_row(int row) {
  const ShortageLine& l = shortage_[size_t(row - 1)];
  platform::Grid& grid = *高级表格_缺货登记;
  const double arrived = l.arrived_known ? l.arrived : 0;
  const double short_by = arrived - l.quantity;
  grid.put_cell(row, kColShort, platform::amount_text(short_by));
  grid.put_cell(row, kColShortAmount, platform::amount_text(l.price * arrived));
  grid.range_text_colour(row, 1, row, 12, platform::is_zero(short_by) ? kBlack : kRed);
}

// Handles a finished edit of one cell. Screen and memory keep a new arrival only once the database
// has taken it; otherwise the former text is put back.
void OrderRegroupWindow::save_arrival_quantity(int row, int column) {
  if (row < 1 || row > int(shortage_.size())) return;
  ShortageLine& line = shortage_[size_t(row - 1)];
  platform::Grid& grid = *高级表格_缺货登记;
  // Taken before anything changes, as it is what a refused or failed entry is set back to. It is
  // empty, not 0, when no arrival was registered.
  const QString shown_arrival = line.arrived_known ? platform::number_text(line.arrived) : QString();
  // Only arrivals are stored; a change typed anywhere else is put back rather than left looking saved.
  if (column != kColArrived) {
    const double arrived = line.arrived_known ? line.arrived : 0;
    // Has to follow the column order of kShortageHeaders and of the rows built in
    // load_order_for_shortage, because the edited column picks its text by position.
    const QStringList texts = {QString::number(row), line.name, line.specification, line.maker_name,
                               line.supplier_name, line.group, platform::number_text(line.quantity), shown_arrival,
                               platform::number_text(arrived - line.quantity), platform::amount_text(line.price),
                               line.unit, platform::amount_text(line.price * arrived), QString::number(line.id)};
    grid.put_cell(row, column, texts.value(column));
    return;
  }
  const QString typed = grid.cell_text(row, kColArrived);
  // No value means the text was refused. The check comes before the write, so such an entry never
  // reaches the database.
  const std::optional<double> arrived = arrival_quantity_of(typed);
  if (!arrived) {
    grid.put_cell(row, kColArrived, shown_arrival);
    tell(QStringLiteral("到货数量只能输入大于或等于0的数字！"), platform::kIconInformation, this);
    return;
  }
  const platform::WriteResult written =
      register_arrival(外部数据库1, line.id, *arrived,
                       QStringLiteral("缺货登记:[") + line.name + QStringLiteral("]到货数量为：") + typed.trimmed() +
                           line.unit);
  if (!written) {
    grid.put_cell(row, kColArrived, shown_arrival);
    core::say_write_failure(外部数据库1, QStringLiteral("试剂[") + line.name + QStringLiteral("]的到货数量保存失败！"),
                            platform::kIconError, core::kTipTitle, this,
                            QStringLiteral("采购订单[") + order_number_ + QStringLiteral("]"));
    // It may have been saved: once the server answers, the lines show what is stored.
    if (core::outcome_unknown(外部数据库1)) read_again_.start([this] { return load_order_for_shortage(false); });
    // The retry replaces shortage_, to which line refers, so line must not be used once the retry
    // has been started.
    return;
  }
  // Memory is updated only after the write succeeded, and before the two calls below, which
  // compute from shortage_ and not from the cells. Zero is a registered arrival too, hence the
  // separate flag.
  line.arrived_known = true;
  line.arrived = *arrived;
  show_shortage_row(row);
  show_shortage_totals();
}

// ---------------------------------------------------------------- opening

void open_regroup_window() {
  // The order number is empty because in this mode the orders come from the tree.
  OrderRegroupWindow window(kRegroupModeRegroup, {});
  if (window.connected()) platform::desktop().run_modal(window);
}

// The window stays with the one order given here; the owner becomes the dialog's parent.
void open_shortage_registration(QWidget* owner, const QString& order_number) {
  OrderRegroupWindow window(kRegroupModeShortage, order_number, owner);
  if (window.connected()) platform::desktop().run_modal(window);
}

}  // namespace purchasing
