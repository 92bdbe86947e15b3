/*
 * Shows submitted department orders in a tree of years, months and orders, and lets the user
 * gather their lines into one regrouped purchase order. Selecting a month or an order fills the
 * upper grid and pending_; adding a line copies it to the lower grid with a supplier, stock and
 * price, while source_lines_ remembers by row number which department line it came from. The save
 * sends the lower grid together with those sources and, by the status it gets back, empties the
 * grid or keeps it for correction. As source_lines_ is keyed by row, it has to change whenever
 * rows are removed.
 */
#include "department/department_order_audit_window.h"

#include <QComboBox>
#include <QTreeWidgetItem>
#include <QLabel>
#include <QPushButton>
#include <QToolBar>
#include <memory>

#include "core/connection.h"
#include "core/message_titles.h"
#include "core/page_helpers.h"
#include "core/permissions.h"
#include "core/read_failures.h"
#include "core/session.h"
#include "core/write_failures.h"
#include "department/department_order_data.h"
#include "platform/busy_cursor.h"
#include "platform/colours.h"
#include "platform/controls.h"
#include "platform/desktop.h"
#include "platform/entered_price.h"
#include "platform/grid.h"
#include "platform/millionths_total.h"
#include "platform/texts.h"
#include "platform/tree.h"
#include "purchasing/purchase_checks.h"
#include "receiving/receipt_data.h"

namespace department {
namespace {

// Each grid keeps its column widths under its own key; the list after it is the default and needs
// one width per column, ten here and thirteen for the regrouped grid.
const QString kPendingWidthKey = QStringLiteral("部门待审核订单表");
const QString kPendingWidths = QStringLiteral("40,80,80,100,100,100,60,80,40,40");
const QString kRegroupWidthKey = QStringLiteral("审核后订单表");
const QString kRegroupWidths = QStringLiteral("33,115,86,75,60,60,36,48,57,37,60,45,44");
const QString kTitleReady = QStringLiteral("  准备就绪，请在左侧树形框中选择订单名称");
const QString kRegroupReady = QStringLiteral("  准备就绪，请选择订单后双击上表中的试剂记录即可添加试剂到下表。");
constexpr int kPendingColumns = 10;
// Zero-based, as are the pending columns written as plain numbers further down: 8 is the reagent's
// key and 9 the department line's.
constexpr int kPendingQuantity = 6;
constexpr int kRegroupColumns = 13;
// Regrouped grid columns.
constexpr int kName = 1, kSupplier = 4, kStock = 6, kQuantity = 7, kPrice = 8, kAmount = 10, kReagent = 11,
              kSupplierId = 12;
// Red sits in the low byte of these colours, so 0x0000FF is red and not blue.
constexpr int kRed = 0x0000FF;
constexpr int kGrey = 0x808080;
// A line the save refused, as the entry boxes being filled are highlighted.
constexpr int kMarked = platform::kEntryHighlight;

QString two_decimals(double v) { return platform::amount_text(v); }

platform::Desktop& desk() { return platform::desktop(); }

}  // namespace

// The connection is opened last, when the widgets and signal handlers the tree needs are in place.
// If it fails, connected_ stays false and open_department_order_audit does not show the window.
DepartmentOrderAuditWindow::DepartmentOrderAuditWindow(QWidget* parent) : platform::BandedDialog(parent) {
  setObjectName(QStringLiteral("DepartmentOrderAuditWindow"));
  set_title(QStringLiteral("部门订单审核"));
  QFrame* frame = 外形框_界面;

  树型框_部门订单 = platform::named(new platform::Tree(frame), QStringLiteral("树型框_部门订单"), {5, 5, 227, 275});
  树型框_部门订单->elide_when_narrow();
  树型框_部门订单->setHeaderHidden(true);
  工具条_审核 = platform::make_narrow_tool_bar(frame, QStringLiteral("工具条_审核"), {232, 8, 38, 267});
  // The bar reaches down beside the whole tree, and one line under each picture fits it.
  const core::ToolButton buttons[] = {{"订单退回", "退回", "mail-reply-sender"},
                                      {"订单信息", "信息", "dialog-information"},
                                      {"删除采购订单", "删除", "edit-delete"},
                                      {"加入选中试剂", "加入", "list-add"},
                                      {"批量加入试剂", "批量", "edit-select-all"}};
  for (const core::ToolButton& b : buttons) core::add_tool_button(*工具条_审核, b);
  标签_标题 = platform::make_label(frame, QStringLiteral("标签_标题"), kTitleReady, {272, 6, 618, 25});
  高级表格_待审记录 = platform::named(new platform::Grid(frame), QStringLiteral("高级表格_待审记录"), {270, 35, 626, 244});
  // A request's name ends in its date: the tree takes room from the grid to show it whole.
  platform::let_tree_grow(*树型框_部门订单, 360, {工具条_审核}, {标签_标题, 高级表格_待审记录});

  标签1 = platform::make_label(frame, QStringLiteral("标签1"), kRegroupReady, {5, 283, 491, 26});
  platform::make_label(frame, QStringLiteral("标签2"), QStringLiteral("供应商匹配方式："), {659, 280, 110, 24});
  组合框_匹配 = platform::named(new QComboBox(frame), QStringLiteral("组合框_匹配"), {776, 281, 119, 22});
  组合框_匹配->addItems({QStringLiteral("取最后供应商"), QStringLiteral("手动匹配")});
  组合框_供应商 = platform::named(new QComboBox(frame), QStringLiteral("组合框_供应商"), {776, 306, 120, 22});
  // Shown only while manual matching is chosen; choose_supplier_matching fills it then.
  组合框_供应商->hide();
  高级表格_重组后订单 =
      platform::named(new platform::Grid(frame), QStringLiteral("高级表格_重组后订单"), {5, 309, 763, 232});
  按钮_批量加入试剂 =
      platform::make_button(frame, QStringLiteral("按钮_批量加入试剂"), QStringLiteral("批量加入试剂"), {781, 344, 104, 41});
  按钮_清空重组订单 =
      platform::make_button(frame, QStringLiteral("按钮_清空重组订单"), QStringLiteral("清空重组订单"), {781, 399, 104, 41});
  按钮_保存重组订单 =
      platform::make_button(frame, QStringLiteral("按钮_保存重组订单"), QStringLiteral("保存重组订单"), {781, 448, 104, 41});
  按钮_退出重组窗口 =
      platform::make_button(frame, QStringLiteral("按钮_退出重组窗口"), QStringLiteral("退出重组窗口"), {781, 497, 104, 41});
  platform::make_label(frame, QStringLiteral("标签3"),
                       QStringLiteral("操作提示：双击红色字体列可 [修改供应商和拟购数量] ，双击黑色字体列 [删除记录]。"),
                       {5, 544, 875, 26});

  connect(树型框_部门订单, &platform::Tree::item_about_to_expand, this, &DepartmentOrderAuditWindow::expand_audit_order_tree);
  connect(树型框_部门订单, &platform::Tree::current_item_changed, this, [this] { show_pending_order_lines(); });
  // Handlers are tied to the buttons by position in the table above, so a button inserted or moved
  // there needs the indexes here changed too.
  const QList<QAction*> actions = 工具条_审核->actions();
  connect(actions[0], &QAction::triggered, this, &DepartmentOrderAuditWindow::return_department_order);
  connect(actions[1], &QAction::triggered, this, &DepartmentOrderAuditWindow::show_department_order_info);
  connect(actions[2], &QAction::triggered, this, &DepartmentOrderAuditWindow::delete_submitted_department_order);
  // The empty grid is answered here because add_pending_line_to_regrouped returns without a word
  // when no row is current.
  connect(actions[3], &QAction::triggered, this, [this] {
    if (高级表格_待审记录->row_count() <= 1) {
      desk().message(QStringLiteral("请在右表中选择试剂信息方可添加到下表中！"), platform::kIconInformation, core::kTipTitle, this);
      return;
    }
    add_pending_line_to_regrouped();
  });
  connect(actions[4], &QAction::triggered, this, &DepartmentOrderAuditWindow::add_all_pending_to_regrouped);
  connect(按钮_批量加入试剂, &QPushButton::clicked, this, &DepartmentOrderAuditWindow::add_all_pending_to_regrouped);
  connect(按钮_清空重组订单, &QPushButton::clicked, this, &DepartmentOrderAuditWindow::clear_regrouped_order);
  connect(按钮_保存重组订单, &QPushButton::clicked, this, &DepartmentOrderAuditWindow::save_department_regrouped_order);
  connect(按钮_退出重组窗口, &QPushButton::clicked, this, &QDialog::reject);
  connect(组合框_匹配, qOverload<int>(&QComboBox::activated), this, &DepartmentOrderAuditWindow::choose_supplier_matching);
  connect(高级表格_待审记录, &platform::Grid::double_clicked, this, [this](int row, int) {
    // Row 0 is the header, which a double click must not add.
    if (row >= 1) add_pending_line_to_regrouped();
  });
  connect(高级表格_重组后订单, &platform::Grid::double_clicked, this, &DepartmentOrderAuditWindow::edit_or_remove_regrouped_line);
  connect(高级表格_重组后订单, &platform::Grid::cell_edited, this, &DepartmentOrderAuditWindow::check_regrouped_quantity);
  connect(高级表格_重组后订单, &platform::Grid::choice_made, this,
          [this](int row, int, const QString& text) { set_regrouped_line_supplier_id(row, text); });
  connect(高级表格_待审记录, &platform::Grid::column_width_changed, this,
          [this] { core::save_column_widths(*高级表格_待审记录, kPendingWidthKey); });
  connect(高级表格_重组后订单, &platform::Grid::column_width_changed, this,
          [this] { core::save_column_widths(*高级表格_重组后订单, kRegroupWidthKey); });

  resize(904, 622);
  layout_audit_window();
  connected_ = core::open_database_connection(外部数据库1, this);
  if (connected_) build_audit_order_tree();
}

// Each size change lays the window out anew, which empties both grids.
void DepartmentOrderAuditWindow::layout_band() {
  platform::BandedDialog::layout_band();
  // A layout that comes before the constructor has made the controls is skipped, since
  // layout_audit_window uses them without a test.
  if (组合框_匹配) layout_audit_window();
}

// Puts the window back to its starting state with automatic matching. source_lines_ is cleared
// here because show_regrouped_order_header leaves it alone; old entries would otherwise attach to
// new rows with the same numbers.
void DepartmentOrderAuditWindow::layout_audit_window() {
  组合框_匹配->setCurrentIndex(0);
  组合框_供应商->hide();
  show_pending_lines_header();
  show_regrouped_order_header();
  source_lines_.clear();
}

// Cutting the grid to its header row drops the listed lines, and pending_ is cleared with them so
// that pending_line cannot find a record from an earlier selection.
void DepartmentOrderAuditWindow::show_pending_lines_header() {
  platform::Grid& grid = *高级表格_待审记录;
  platform::GridBatch batch(grid);
  grid.set_row_count(1);
  grid.set_column_count(kPendingColumns);
  core::load_column_widths(grid, kPendingWidthKey, kPendingWidths);
  const char* const headers[] = {"序号", "申购部门", "组别", "试剂名称", "试剂规格", "生产厂家", "拟购", "单位", "试剂ID", "ID"};
  for (int c = 0; c < kPendingColumns; ++c) grid.put_cell(0, c, QString::fromUtf8(headers[c]));
  core::hide_key_columns(grid);
  core::mark_reagent_columns(grid);
  grid.set_in_view_through(kPendingQuantity);  // a long name is cut before it hides the quantity
  pending_.clear();
}

void DepartmentOrderAuditWindow::show_regrouped_order_header() {
  platform::Grid& grid = *高级表格_重组后订单;
  platform::GridBatch batch(grid);
  grid.set_row_count(1);
  grid.set_column_count(kRegroupColumns);
  core::load_column_widths(grid, kRegroupWidthKey, kRegroupWidths);
  const char* const headers[] = {"序号", "试剂名称", "试剂规格", "生产厂家", "供应商", "组别",  "库存",
                                 "拟购", "单价",     "单位",     "金额",     "试剂ID", "供ID"};
  for (int c = 0; c < kRegroupColumns; ++c) grid.put_cell(0, c, QString::fromUtf8(headers[c]));
  core::hide_key_columns(grid);
  core::mark_reagent_columns(grid);
  grid.set_in_view_through(kAmount);  // a long name is cut before it hides the quantity, price and amount
  // Editing is off until a double click on the supplier or quantity column turns it on.
  grid.set_editable(false);
}

// The result tells whether the orders could be read, not whether there are any: an empty list also
// returns true. With `say` false neither a failed read nor an empty list is announced, which suits
// the repeated tries started by write_failed.
bool DepartmentOrderAuditWindow::build_audit_order_tree(bool say) {
  platform::Tree& tree = *树型框_部门订单;
  bool read = false;
  // Both queries share the flag, so a failure of either ends in the !read branches below. The
  // years are asked for only when there is an order.
  const bool any = any_submitted_order(外部数据库1, &read);
  std::vector<int> years;
  if (read && any) years = submitted_order_years(外部数据库1, &read);
  // Read again after a write whose outcome is unknown: the window stays as it is until the server answers.
  if (!read && !say) return false;
  tree.remove_all();
  // Depths count from 1 at this root: years are 2, months 3 and orders 4. expand_audit_order_tree,
  // show_pending_order_lines and chosen_order all depend on these levels.
  const int root =
      tree.append_item(-1, core::session().current_department_name + QStringLiteral("部门采购订单审核"));
  if (!read) {
    core::report_read_failure(外部数据库1, this);
    return false;
  }
  if (!any) {
    if (say)
      desk().message(QStringLiteral("目前系统中没有各部门上报的部门订单！"), platform::kIconInformation,
                     core::kTipTitle, this);
    return true;
  }
  // The year is stored as the item's number, from which the month query takes it when the item is
  // opened.
  for (const int year : years) tree.append_lazy_item(root, QString::number(year) + QStringLiteral("年"), -1, -1, year);
  tree.open_item(root);
  return true;
}

// A write that certainly failed only gets its message. When the outcome is unknown, the tree and
// the pending lines are read again; the lines in the regrouped grid are not touched here.
void DepartmentOrderAuditWindow::write_failed(const QString& failed, const QString& where) {
  core::say_write_failure(外部数据库1, failed, platform::kIconError, core::kTipTitle, this, where);
  if (!core::outcome_unknown(外部数据库1)) return;
  // The write may have been saved: once the server answers, the window shows what is stored.
  read_again_.start([this] {
    // False means the tree could not be read yet. The pending lines follow only after the tree has
    // been rebuilt.
    if (!build_audit_order_tree(false)) return false;
    show_pending_order_lines();
    return true;
  });
}

// Reads one level at a time, as an item opens. The old children are removed first, so opening a
// year or month again shows the orders as they are stored now and never lists them twice.
void DepartmentOrderAuditWindow::expand_audit_order_tree(int item) {
  platform::Tree& tree = *树型框_部门订单;
  const int depth = tree.item_depth(item);
  bool read = true;
  if (depth == 2) {
    tree.remove_children(item);
    for (const int month : submitted_order_months(外部数据库1, tree.item_number(item), &read))
      tree.append_lazy_item(item, QString::number(month) + QStringLiteral("月"), -1, -1, month);
  } else if (depth == 3) {
    tree.remove_children(item);
    // A month item holds only its own number; the year comes from its parent.
    const int year = tree.item_number(tree.item_parent(item));
    for (const OrderLeaf& leaf : submitted_orders(外部数据库1, year, tree.item_number(item), &read))
      tree.append_item(item, leaf.name, -1, -1, int(leaf.id));
  }
  if (!read) core::report_read_failure(外部数据库1, this);
}

// Gives the key of the selected order, or 0 when the selection is not an order, as with a month or
// a year. In that case `name` is left unchanged, so callers test the key before using it.
qint64 DepartmentOrderAuditWindow::chosen_order(QString* name) const {
  const platform::Tree& tree = *树型框_部门订单;
  const int item = tree.current_item();
  if (tree.item_depth(item) != 4) return 0;
  if (name) *name = tree.item_caption(item);
  return tree.item_number(item);
}

// Lists the lines of one order, or of a whole month's orders when a month is selected. The grid is
// emptied first, so neither another kind of selection nor a failed read leaves earlier rows
// standing under the wrong title.
void DepartmentOrderAuditWindow::show_pending_order_lines() {
  show_pending_lines_header();
  platform::Tree& tree = *树型框_部门订单;
  const int item = tree.current_item();
  const int depth = tree.item_depth(item);
  if (depth != 3 && depth != 4) {
    标签_标题->setText(QStringLiteral(" 准备就绪，请选择月份或具体订单名称即可显示订单试剂内容！"));
    return;
  }
  bool read = false;
  // Shared because the row callback below holds a copy of the pointer: the lines live as long as
  // the callback does, even past the end of this method.
  std::shared_ptr<const std::vector<OrderLineRow>> lines;
  {
    platform::BusyCursor busy;  // not over the warning below
    lines = std::make_shared<const std::vector<OrderLineRow>>(
        depth == 3 ? submitted_month_lines(外部数据库1, tree.item_number(tree.item_parent(item)),
                                           tree.item_number(item), &read)
                   : department_order_lines(外部数据库1, tree.item_number(item), &read));
  }
  // Lines that could not be read are no empty order: no count, and the warning says so.
  if (!read) {
    标签_标题->clear();
    return core::report_read_failure(外部数据库1, this);
  }
  int ordered = 0;
  {
    platform::Grid& grid = *高级表格_待审记录;
    platform::GridBatch batch(grid);
    grid.append_rows(int(lines->size()), [lines](int i, platform::GridRow& row) {
      const OrderLineRow& l = (*lines)[size_t(i)];
      // The order must match the headers in show_pending_lines_header. The last two cells are keys
      // that pending_line and add_regrouped_row read back from the text.
      row.texts = {QString::number(i + 1), l.department_name, l.group, l.name, l.specification, l.maker_name,
                   platform::number_text(l.quantity), l.unit, QString::number(l.reagent_id), QString::number(l.line_id)};
    });
    // Lines already ordered stay in sight, greyed, and are not offered again.
    for (std::size_t i = 0; i < lines->size(); ++i) {
      const OrderLineRow& l = (*lines)[i];
      // Keyed by the line's key, so a row finds its full record again through column 9, with the
      // quantity as a number and not as shown text.
      pending_.insert_or_assign(l.line_id, l);
      if (l.ordered_line == 0) continue;
      ++ordered;
      // Line i stands in row i + 1, below the header.
      grid.range_text_colour(int(i) + 1, 0, int(i) + 1, kPendingColumns - 1, kGrey);
    }
  }
  标签_标题->setText(QStringLiteral(" [") + tree.item_caption(item) + QStringLiteral("]共有") +
                     QString::number(lines->size()) + QStringLiteral("条采购记录") +
                     (ordered > 0 ? QStringLiteral("，其中") + QString::number(ordered) +
                                        QStringLiteral("条已生成采购订单（灰色显示）！")
                                  : QStringLiteral("！")));
}

// Closing the month is what refreshes it: the next opening reads its orders again through
// expand_audit_order_tree, and the order just returned or deleted is then gone from the list. The
// other years and months stay open as they were.
void DepartmentOrderAuditWindow::collapse_month_of(int leaf) {
  platform::Tree& tree = *树型框_部门订单;
  const int month = tree.item_parent(leaf);
  if (QTreeWidgetItem* item = tree.item_at(month)) item->setExpanded(false);
}

void DepartmentOrderAuditWindow::return_department_order() {
  QString name;
  const qint64 id = chosen_order(&name);
  if (id == 0) {
    desk().message(QStringLiteral("请在左侧树形框中选择你要退回的订单名称！"), platform::kIconInformation, core::kTipTitle, this);
    return;
  }
  // The namespace is needed: the method of the same name would hide the free function that does
  // the write. Stale is kept apart from failure, as it means the order has changed since it was
  // listed and the list has to be read again.
  const OrderWriteResult r = department::return_department_order(外部数据库1, id);
  if (r.status == OrderWrite::Stale) return report_order_changed(name);
  if (r.status != OrderWrite::Done) {
    write_failed(QStringLiteral("采购订单[") + name + QStringLiteral("]退回失败！"),
                 QStringLiteral("部门订单[") + name + QStringLiteral("]"));
    return;
  }
  desk().message(QStringLiteral("采购订单[") + name + QStringLiteral("]已退回，等部门上报后方可查看此订单信息！"),
                 platform::kIconInformation, core::kTipTitle, this);
  show_pending_lines_header();
  collapse_month_of(树型框_部门订单->current_item());
}

void DepartmentOrderAuditWindow::report_order_changed(const QString& name) {
  desk().message(QStringLiteral("采购订单[") + name + QStringLiteral("]已被退回、删除或审核，不能执行此操作！"),
                 platform::kIconInformation, core::kTipTitle, this);
  read_orders_again();
}

// Unlike collapse_month_of, this rebuilds the tree from its root, so opened years and months
// close.
void DepartmentOrderAuditWindow::read_orders_again() {
  show_pending_lines_header();
  build_audit_order_tree();
}

void DepartmentOrderAuditWindow::show_department_order_info() {
  const qint64 id = chosen_order();
  if (id == 0) {
    desk().message(QStringLiteral("请在左侧树形框中选择具体订单名称！"), platform::kIconInformation, core::kTipTitle, this);
    return;
  }
  bool read = false;
  const std::optional<OrderHeader> h = department_order(外部数据库1, id, &read);
  if (!read) return core::report_read_failure(外部数据库1, this);
  // The read succeeded but found no such order, so there is nothing to show.
  if (!h) return;
  desk().message(QStringLiteral("申购部门：") + h->department_name + QStringLiteral("\r\n\r\n申购人员：") + h->creator_name +
                     QStringLiteral("\r\n\r\n申购时间：") + platform::format_date_time(h->time, 1) +
                     QStringLiteral("\r\n\r\n订单状态：") + h->state + QStringLiteral("\r\n\r\n"),
                 platform::kIconInformation, QStringLiteral("订单信息："), this);
}

void DepartmentOrderAuditWindow::delete_submitted_department_order() {
  QString name;
  const qint64 id = chosen_order(&name);
  if (id == 0) {
    desk().message(QStringLiteral("请在左侧树形框中选择你要删除的订单名称！"), platform::kIconInformation, core::kTipTitle, this);
    return;
  }
  // Asked before anything is written; any answer other than yes leaves the order as it is.
  if (desk().message(QStringLiteral("你确定要删除[") + name + QStringLiteral("]采购订单吗？"),
                     platform::kYesNo | platform::kIconQuestion, core::kTipTitle, this) != platform::kAnswerYes)
    return;
  const OrderWriteResult r = department::delete_submitted_department_order(外部数据库1, id);
  if (r.status == OrderWrite::Stale) return report_order_changed(name);
  if (r.status != OrderWrite::Done) {
    write_failed(QStringLiteral("采购订单[") + name + QStringLiteral("]删除失败！"),
                 QStringLiteral("部门订单[") + name + QStringLiteral("]"));
    return;
  }
  desk().message(QStringLiteral("采购订单[") + name + QStringLiteral("]删除成功！"), platform::kIconInformation,
                 core::kTipTitle, this);
  show_pending_lines_header();
  collapse_month_of(树型框_部门订单->current_item());
}

// ---------------------------------------------------------------- the regrouped order

const OrderLineRow* DepartmentOrderAuditWindow::pending_line(int row) const {
  // Finds the record through the key in column 9 and not through the row number. Null for the
  // header, for a row out of range and for a key not in pending_. The pointer holds only until
  // show_pending_lines_header clears the map.
  if (row < 1 || row >= 高级表格_待审记录->row_count()) return nullptr;
  const auto found = pending_.find(高级表格_待审记录->cell_text(row, 9).toLongLong());
  return found == pending_.end() ? nullptr : &found->second;
}

// Compares department lines, not reagents: the same reagent asked for in two lines may be added
// twice, but one line only once.
bool DepartmentOrderAuditWindow::in_regrouped_order(qint64 line) const {
  for (const auto& [row, source] : source_lines_)
    if (source.line == line) return true;
  return false;
}

// Copies one pending row to the end of the regrouped grid and adds what regroup_facts knows of the
// reagent. It checks neither for duplicates nor for lines already ordered, and it leaves the
// totals alone: the callers filter first and call show_regrouped_totals once at the end.
void DepartmentOrderAuditWindow::add_regrouped_row(int pending_row) {
  const platform::Grid& pending = *高级表格_待审记录;
  platform::Grid& grid = *高级表格_重组后订单;
  const OrderLineRow* line = pending_line(pending_row);
  const qint64 reagent = pending.cell_text(pending_row, 8).toLongLong();
  const RegroupFacts facts = regroup_facts(外部数据库1, reagent);
  // The number from the record is preferred to the text in the cell, which is only its display
  // form; the cell serves when there is no record.
  const double quantity = line ? line->quantity : pending.cell_text(pending_row, 6).toDouble();
  const int row = grid.append_row();
  grid.put_cell(row, 0, QString::number(row));
  grid.put_cell(row, 1, pending.cell_text(pending_row, 3));
  grid.put_cell(row, 2, pending.cell_text(pending_row, 4));
  grid.put_cell(row, 3, pending.cell_text(pending_row, 5));
  // Index 0 takes the supplier regroup_facts found, and without one leaves name and key blank.
  // Otherwise the supplier picked in the box is used; with nothing picked its key is blank as
  // well. A blank key reads as 0 in the save, which counts as no supplier.
  if (组合框_匹配->currentIndex() == 0) {
    grid.put_cell(row, kSupplier, facts.supplier_id > 0 ? facts.supplier_name : QString());
    grid.put_cell(row, kSupplierId, facts.supplier_id > 0 ? QString::number(facts.supplier_id) : QString());
  } else {
    grid.put_cell(row, kSupplier, 组合框_供应商->currentText());
    grid.put_cell(row, kSupplierId, 组合框_供应商->currentData().toString());
  }
  grid.put_cell(row, 5, pending.cell_text(pending_row, 2));
  grid.put_cell(row, kStock, platform::number_text(facts.stock));
  grid.put_cell(row, kQuantity, pending.cell_text(pending_row, 6));
  grid.put_cell(row, kPrice, two_decimals(facts.price));
  grid.put_cell(row, 9, pending.cell_text(pending_row, 7));
  // A price of 12.5 and a quantity of 3 give 37.5. This cell is for display; the save sends
  // quantity and price, not the amount.
  grid.put_cell(row, kAmount, two_decimals(facts.price * quantity));
  grid.put_cell(row, kReagent, QString::number(reagent));
  // The department line it came from with its quantity as read (the save claims it as it was; its
  // order is closed once every line is ordered) and the price as entered, which the order saves.
  source_lines_.insert_or_assign(row,
                                 RegroupSource{pending.cell_text(pending_row, 9).toLongLong(), quantity, facts.price});
}

// The price cell holds a rounded display form, so the price remembered in source_lines_ is passed
// along to recover the one entered. Only when that yields nothing is the cell's text converted,
// and `ok` then tells whether it was a number.
double DepartmentOrderAuditWindow::line_price(int row, bool* ok) const {
  const QString shown = 高级表格_重组后订单->cell_text(row, kPrice);
  const auto source = source_lines_.find(row);
  if (const std::optional<double> entered = platform::entered_price_shown(
          shown, source != source_lines_.end() ? std::optional(source->second.price) : std::nullopt)) {
    if (ok) *ok = true;
    return *entered;
  }
  return shown.toDouble(ok);
}

// Recounts the whole grid: 3 at 12.5 and 2 at 4 give two records and 45.5. When the total cannot
// be given, the label says so instead of showing a figure.
void DepartmentOrderAuditWindow::show_regrouped_totals() {
  platform::Grid& grid = *高级表格_重组后订单;
  // The exact sum of what the lines save, rounded once.
  platform::MillionthsTotal total;
  for (int r = 1; r < grid.row_count(); ++r) total.add_value(grid.cell_text(r, kQuantity).toDouble(), line_price(r));
  const std::optional<double> yuan = total.yuan();
  标签1->setText(QStringLiteral("  编辑后的订单中共有") + QString::number(grid.row_count() - 1) +
                 QStringLiteral("条记录，金额为：") + (yuan ? platform::total_text(*yuan) : QStringLiteral("未统计")));
  if (grid.row_count() > 1) {
    // The colours are set over all rows each time, so rows just added get them too. Red marks the
    // two columns where a double click edits instead of deleting.
    grid.range_text_colour(1, kQuantity, grid.row_count() - 1, kQuantity, kRed);
    grid.range_text_colour(1, kSupplier, grid.row_count() - 1, kSupplier, kRed);
  }
}

// The refusals come before refresh_supplier_choices, so a line that cannot be added costs no
// query.
void DepartmentOrderAuditWindow::add_pending_line_to_regrouped() {
  const int row = 高级表格_待审记录->current_row();
  if (row < 1) return;
  const QString name = 高级表格_待审记录->cell_text(row, 3);
  if (const OrderLineRow* line = pending_line(row); line && line->ordered_line != 0) {
    desk().message(QStringLiteral("试剂[") + name + QStringLiteral("]已生成采购订单，不能再次加入！"),
                   platform::kIconInformation, core::kTipTitle, this);
    return;
  }
  if (in_regrouped_order(高级表格_待审记录->cell_text(row, 9).toLongLong())) {
    desk().message(QStringLiteral("试剂[") + name + QStringLiteral("]已在重组订单中，不能再次加入！"),
                   platform::kIconInformation, core::kTipTitle, this);
    return;
  }
  refresh_supplier_choices();
  add_regrouped_row(row);
  show_regrouped_totals();
}

void DepartmentOrderAuditWindow::add_all_pending_to_regrouped() {
  const platform::Grid& pending = *高级表格_待审记录;
  // Lines ordered already, or in the regrouped order already, are not added again.
  std::vector<int> rows;
  // The rows are gathered before anything is added, so an empty result can be answered first. A
  // row without a record counts as not yet ordered.
  for (int r = 1; r < pending.row_count(); ++r) {
    const OrderLineRow* line = pending_line(r);
    if ((!line || line->ordered_line == 0) && !in_regrouped_order(pending.cell_text(r, 9).toLongLong()))
      rows.push_back(r);
  }
  if (rows.empty()) {
    desk().message(QStringLiteral("上表中没有可批量加入的试剂信息，请在左侧选择部门采购订单后再执行此操作！"),
                   platform::kIconWarning, core::kTipTitle, this);
    return;
  }
  refresh_supplier_choices();  // may say a failed read: not under the busy cursor
  platform::BusyCursor busy;
  for (const int r : rows) add_regrouped_row(r);
  show_regrouped_totals();
}

// The names offered in the supplier column and the keys behind them are replaced together, so a
// name picked from the list has its key in supplier_keys_. Where two suppliers share a name,
// emplace keeps the key of the first.
void DepartmentOrderAuditWindow::refresh_supplier_choices() {
  QStringList names;
  std::map<QString, qint64> keys;
  bool read = false;
  for (const receiving::ListItem& s : receiving::suppliers_in_use(外部数据库1, &read)) {
    names << s.text;
    keys.emplace(s.text, s.id);
  }
  // A failed read keeps the choices the column had.
  if (read) {
    高级表格_重组后订单->set_column_choices(kSupplier, names);
    supplier_keys_ = std::move(keys);
  } else {
    core::report_read_failure(外部数据库1, this);
  }
}

// Runs on `activated`, which only a user's choice sends. That is why layout_audit_window, which
// sets the index itself, also hides the supplier box itself. The mode counts for lines added from
// now on; those already in the grid keep their suppliers.
void DepartmentOrderAuditWindow::choose_supplier_matching(int mode) {
  if (mode != 1) {
    组合框_供应商->hide();
    return;
  }
  组合框_供应商->clear();
  bool read = false;
  for (const receiving::ListItem& s : receiving::suppliers_in_use(外部数据库1, &read))
    组合框_供应商->addItem(s.text, s.id);
  if (!read) return core::report_read_failure(外部数据库1, this);
  // With no suppliers nothing is selected, and lines added in this mode get a blank supplier.
  组合框_供应商->setCurrentIndex(组合框_供应商->count() > 0 ? 0 : -1);
  组合框_供应商->show();
  desk().message(QStringLiteral("请在下拉组合框中选择试剂所要匹配的供应商名称！"), platform::kIconInformation, core::kTipTitle, this);
}

// Keeps the hidden key in step with the name picked in the cell. A name without a listed key
// blanks it, so that the save asks for a supplier instead of using the previous one. White takes
// away the mark mark_lines_naming may have left.
void DepartmentOrderAuditWindow::set_regrouped_line_supplier_id(int row, const QString& name) {
  if (row < 1) return;
  // The key listed with the name: a supplier deleted since is refused by the save.
  const auto key = supplier_keys_.find(name);
  高级表格_重组后订单->put_cell(row, kSupplierId,
                                key != supplier_keys_.end() ? QString::number(key->second) : QString());
  高级表格_重组后订单->range_back_colour(row, kSupplier, row, kSupplier, platform::kWhite);
}

// Picks the key column by the kind of row that was deleted and compares keys, not names. The
// colour goes on the visible name column, since the key columns are hidden. Every matching line is
// marked and the first one selected; for any other kind nothing happens.
void DepartmentOrderAuditWindow::mark_lines_naming(const core::NamedRow& gone) {
  platform::Grid& grid = *高级表格_重组后订单;
  const int key_column = gone.target == schema::Target::Supplier ? kSupplierId
                         : gone.target == schema::Target::Reagent ? kReagent
                                                                  : -1;
  if (key_column < 0) return;
  const int marked_column = key_column == kSupplierId ? kSupplier : kName;
  int first = 0;
  for (int r = 1; r < grid.row_count(); ++r) {
    if (grid.cell_text(r, key_column).toLongLong() != gone.value.toLongLong()) continue;
    grid.range_back_colour(r, marked_column, r, marked_column, kMarked);
    if (first == 0) first = r;
  }
  if (first > 0) grid.select_cell(first, marked_column);
}

// Runs after a cell has been edited and acts on the quantity only. A refused entry returns early,
// so the amount and the totals still show the figures from before.
void DepartmentOrderAuditWindow::check_regrouped_quantity(int row, int column) {
  platform::Grid& grid = *高级表格_重组后订单;
  if (row < 1 || column != kQuantity) return;
  if (!department_quantity_of(grid.cell_text(row, kQuantity))) {
    desk().message(QStringLiteral("采购数量不能为零或空，请重新输入！"), platform::kIconWarning, core::kTipTitle, this);
    return;
  }
  const double price = line_price(row);
  if (const auto refusal = purchasing::amount_refusal(grid.cell_text(row, kQuantity).toDouble(), price)) {
    desk().message(refusal->text, refusal->icon, refusal->title, this);
    return;
  }
  // Changing the quantity to 4 at a price of 2.5 makes the amount 10; the totals are then summed
  // again.
  grid.put_cell(row, kAmount, two_decimals(grid.cell_text(row, kQuantity).toDouble() * price));
  show_regrouped_totals();
}

// The column decides: supplier and quantity open for editing, any other column asks whether to
// delete the line. Editing is switched for the whole grid, so it is turned off again before the
// question.
void DepartmentOrderAuditWindow::edit_or_remove_regrouped_line(int row, int column) {
  platform::Grid& grid = *高级表格_重组后订单;
  if (row < 1 || grid.row_count() <= 1) return;
  if (column == kSupplier || column == kQuantity) {
    grid.set_editable(true);
    return;
  }
  grid.set_editable(false);
  if (desk().message(QStringLiteral("你确定将试剂[") + grid.cell_text(row, kName) + QStringLiteral("]从订单中删了吗？"),
                     platform::kYesNo | platform::kIconQuestion, core::kTipTitleShort, this) != platform::kAnswerYes)
    return;
  grid.delete_row(row);
  // Source lines follow their rows.
  std::map<int, RegroupSource> moved;
  // With row 2 deleted, key 1 stays, 3 becomes 2 and 4 becomes 3. Left as they were, the later
  // rows would be saved against the wrong department lines.
  for (const auto& [r, source] : source_lines_)
    if (r != row) moved[r > row ? r - 1 : r] = source;
  source_lines_ = std::move(moved);
}

void DepartmentOrderAuditWindow::clear_regrouped_order() {
  if (desk().message(QStringLiteral("你确定清空左表中已经编辑好的订单试剂信息吗？清除后将无法恢复！"),
                     platform::kYesNo | platform::kIconQuestion, core::kTipTitleShort, this) != platform::kAnswerYes)
    return;
  empty_regrouped_order();
}

// Asks nothing, because the save uses it too; the question belongs to clear_regrouped_order. Rows
// and source lines have to go together.
void DepartmentOrderAuditWindow::empty_regrouped_order() {
  show_regrouped_order_header();
  source_lines_.clear();
  标签1->setText(QStringLiteral("准备就绪，请选择订单后双击上表中的试剂记录即可添加试剂到下表。"));
}

// Rebuilds the lines from the grid's cells and source_lines_, checks them, and hands them over in
// one call. The status that comes back decides whether the user's lines stay in the grid.
void DepartmentOrderAuditWindow::save_department_regrouped_order() {
  const platform::Grid& grid = *高级表格_重组后订单;
  if (grid.row_count() <= 1) {
    desk().message(QStringLiteral("重组订单表格中没有可保存的试剂信息，请双击上表添加试剂信息！"), platform::kIconInformation,
                   core::kTipTitle, this);
    return;
  }
  const QDateTime now = desk().now();
  std::vector<RegroupLine> lines;
  // Each conversion overwrites `ok`, so its result is added here before the next one. A single
  // unreadable quantity, price or stock is enough to stop the save.
  bool numbers = true;
  for (int r = 1; r < grid.row_count(); ++r) {
    RegroupLine l;
    bool ok = false;
    l.line.reagent_id = grid.cell_text(r, kReagent).toLongLong();
    l.line.supplier_id = grid.cell_text(r, kSupplierId).toLongLong();
    l.line.reagent_name = grid.cell_text(r, kName);
    l.line.supplier_name = grid.cell_text(r, kSupplier);
    l.line.quantity = grid.cell_text(r, kQuantity).toDouble(&ok);
    numbers = numbers && ok;
    l.line.price = line_price(r, &ok);
    numbers = numbers && ok;
    l.line.stock = grid.cell_text(r, kStock).toDouble(&ok);
    numbers = numbers && ok;
    const auto source = source_lines_.find(r);
    // Besides its key, the line's quantity as it was read is sent along, which may differ from the
    // quantity the user has typed since.
    if (source != source_lines_.end()) {
      l.source_line_id = source->second.line;
      l.source_quantity = source->second.quantity;
    }
    lines.push_back(l);
  }
  // An index into `lines`, negative when every line passes. Index 2 is grid row 3, hence the + 1
  // in the message.
  const int invalid = find_invalid_regrouped_line(lines);
  if (!numbers || invalid >= 0) {
    // The supplier is named as the cause only when the quantity is above zero; every other case, a
    // cell that is no number included, gets the quantity message.
    const bool no_supplier = invalid >= 0 && lines[size_t(invalid)].line.supplier_id <= 0 &&
                             lines[size_t(invalid)].line.quantity > 0;
    desk().message(no_supplier ? QStringLiteral("第") + QString::number(invalid + 1) +
                                     QStringLiteral("行试剂没有匹配供应商，请选择供应商！")
                               : QStringLiteral("检验测到采购数量为0的试剂信息，请检查采购数量！"),
                   platform::kIconError, core::kTipTitle, this);
    return;
  }
  // No busy cursor of its own, as the department's draw: a box the save says (a lost log row among
  // them, said as its transaction ends) is not left under one; the connection shows the wait
  // cursor while it waits.
  const RegroupSaveResult saved =
      department::save_department_regrouped_order(外部数据库1, lines, core::session().current_user_name, now);
  // Taken and Changed mean that the source lines are out of date, so the regrouped grid is emptied
  // and the orders are read again. Deleted and a plain failure keep the grid, as its lines can
  // still be corrected or saved once more.
  if (saved.status == RegroupSave::Taken) {
    // Another save ordered a line first: the keeper starts from what is.
    desk().message(
        QStringLiteral("部门采购订单[") + saved.changed_order + QStringLiteral("]中的试剂[") + saved.taken_reagent +
            QStringLiteral("]已") +
            (saved.taken_by.isEmpty() ? QStringLiteral("生成采购订单")
                                      : QStringLiteral("订入采购订单〖") + saved.taken_by + QStringLiteral("〗")) +
            QStringLiteral("，本次重组订单没有保存，请重新选择订单！"),
        platform::kIconWarning, core::kTipTitle, this);
    empty_regrouped_order();
    read_orders_again();
    return;
  }
  if (saved.status == RegroupSave::Deleted) {
    // The keeper's lines stay: only those naming the deleted row need another supplier or go.
    desk().message(saved.refusal, platform::kIconError, core::kTipTitle, this);
    // The choices are read again after the marking, so the column offers the suppliers now in use;
    // picking one removes the mark.
    mark_lines_naming(saved.gone);
    refresh_supplier_choices();
    return;
  }
  if (saved.status == RegroupSave::Changed) {
    // Its lines came from a request that is no longer pending: the keeper starts from what is.
    const QString what = saved.changed_state == kOrderAudited   ? QStringLiteral("已被审核")
                         : saved.changed_state == kOrderEditing ? QStringLiteral("已被退回")
                                                                : QString();
    desk().message((what.isEmpty() ? QStringLiteral("重组订单中的部门采购订单已被删除或更改")
                                   : QStringLiteral("部门采购订单[") + saved.changed_order + QStringLiteral("]") + what) +
                       QStringLiteral("，本次重组订单没有保存，请重新选择订单！"),
                   platform::kIconWarning, core::kTipTitle, this);
    empty_regrouped_order();
    read_orders_again();
    return;
  }
  // Covers every status not handled above. The regrouped lines stay, and write_failed reads the
  // orders again if the outcome is unknown.
  if (saved.status != RegroupSave::Done) {
    write_failed(QStringLiteral("重组订单保存失败，没有写入任何试剂信息！"),
                 QStringLiteral("[试剂采购-订单管理-重组订单]"));
    return;
  }
  // The saved lines leave the list, as a regroup's do, so a second click cannot save them again;
  // the pending list shows them ordered.
  empty_regrouped_order();
  // The tree's selection has not changed, so the same month or order is listed again, now with the
  // saved lines in grey.
  show_pending_order_lines();
  desk().message(QStringLiteral("重组订单〖") + saved.order_number +
                     QStringLiteral("〗保存成功,你可以在 [试剂采购-订单管理-重组订单] 中查看和编辑订单信息！"),
                 platform::kIconInformation, core::kTipTitle, this);
}

// The right is checked before the window exists, because its constructor already opens a
// connection and reads the orders. The window is a local object and lasts until the modal run
// ends.
void open_department_order_audit(QWidget* owner) {
  if (!core::check_right(core::rights::kPurchaseOrders, owner)) return;
  DepartmentOrderAuditWindow window(owner);
  if (!window.connected()) return;
  platform::desktop().run_modal(window);
}

}  // namespace department
