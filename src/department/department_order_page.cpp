/*
 * Shows a department's purchase orders in a tree of years, months and orders, with the chosen
 * order's lines in the upper grid and a reagent search below it. The current tree item decides
 * which order an action works on, and IDs travel as text in grid columns. Actions first read the
 * order's stored state to choose a message, then call the data functions, which test that state
 * again while writing. Their results lead to a reload for Stale, a fresh search list for Deleted,
 * and write_failed for other failures. page_setup fills the page after construction.
 */
#include "department/department_order_page.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolBar>
#include <algorithm>
#include <memory>

#include "core/entry_limits.h"
#include "core/connection.h"
#include "core/installation.h"
#include "core/main_frame.h"
#include "core/message_titles.h"
#include "core/page_helpers.h"
#include "core/read_failures.h"
#include "core/session.h"
#include "core/write_failures.h"
#include "platform/busy_cursor.h"
#include "platform/controls.h"
#include "platform/desktop.h"
#include "platform/grid.h"
#include "platform/texts.h"
#include "platform/tree.h"
#include "purchasing/template_data.h"
#include "purchasing/template_link_window.h"

namespace department {
namespace {

const QString kLinesWidthKey = QStringLiteral("部门采购列宽");
const QString kSearchWidthKey = QStringLiteral("部门采购检索列宽");
// Nine widths, one for each column of the order grid. The search grid has seven columns and is
// given the same list.
const QString kDefaultWidths = QStringLiteral("40,80,100,100,100,60,80,40,40");
const QString kReady = QStringLiteral(" 准备就绪，请选择采购订单号。");

// The count is of reagent lines, so callers pass the grid's row count less its header row.
QString order_lines_caption(const QString& name, int lines) {
  return QStringLiteral(" 采购订单[") + name + QStringLiteral("]共有") + QString::number(lines) +
         QStringLiteral("记录信息，双击[拟购]列可修改拟购数量。");
}
// These numbers must follow the header texts in show_department_order_headers. The search grid has
// no quantity column, so unit and reagent ID stand one column further left there: 5 and 6 against
// 6 and 7.
constexpr int kLineColumns = 9, kSearchColumns = 7;
constexpr int kQuantityColumn = 5, kLineReagentColumn = 7, kLineIdColumn = 8, kSearchReagentColumn = 6;
// Room for three labels of height 24, the last starting at 80 and so ending at 104.
constexpr int kInfoHeight = 112;
// Red is in the lowest byte of the colour number, the reverse of the usual RRGGBB notation.
constexpr int kRed = 0x0000FF, kBlack = 0x000000;

platform::Desktop& desk() { return platform::desktop(); }

}  // namespace

// Builds the controls, connects them and writes the headers. Positions and stored data follow
// later, since lay_out needs the frame's page area and the tree needs the database.
DepartmentOrderPage::DepartmentOrderPage(core::MainFrame& frame, QWidget* parent) : QWidget(parent), frame_(frame) {
  setObjectName(QStringLiteral("DepartmentOrderPage"));
  树型框_采购 = platform::named(new platform::Tree(this), QStringLiteral("树型框_采购"));
  树型框_采购->elide_when_narrow();
  树型框_采购->setHeaderHidden(true);
  工具条_采购 = platform::make_narrow_tool_bar(this, QStringLiteral("工具条_采购"));
  // The order of this list is also the order in which the actions are connected below.
  const core::ToolButton buttons[] = {{"新建采购订单", "新建\n订单", "document-new"},
                                      {"修改采购订单", "修改\n订单", "document-edit"},
                                      {"删除采购订单", "删除\n订单", "edit-delete"},
                                      {"送审采购订单", "送审\n订单", "mail-send"},
                                      {"进行采购订单维护窗口", "订单\n维护", "view-list"}};
  for (const core::ToolButton& b : buttons) core::add_tool_button(*工具条_采购, b);

  外形框_订单信息 = platform::make_frame(this, QStringLiteral("外形框_订单信息"));
  platform::make_label(外形框_订单信息, QStringLiteral("标签2"), QStringLiteral("下单时间："), {4, 8, 70, 24});
  platform::make_label(外形框_订单信息, QStringLiteral("标签3"), QStringLiteral("下单人员："), {4, 44, 70, 24});
  platform::make_label(外形框_订单信息, QStringLiteral("标签4"), QStringLiteral("下单状态："), {4, 80, 70, 24});
  标签_订单时间 = platform::make_label(外形框_订单信息, QStringLiteral("标签_订单时间"), {}, {74, 8, 160, 24});
  标签_订单人员 = platform::make_label(外形框_订单信息, QStringLiteral("标签_订单人员"), {}, {74, 44, 160, 24});
  标签_订单状态 = platform::make_label(外形框_订单信息, QStringLiteral("标签_订单状态"), {}, {74, 80, 160, 24});

  标签_已采购提示 = platform::make_label(this, QStringLiteral("标签_已采购提示"), kReady);
  高级表格_已采购 = platform::named(new platform::Grid(this), QStringLiteral("高级表格_已采购"));
  外形框_采购检索 = platform::make_frame(this, QStringLiteral("外形框_采购检索"));
  // lay_out reads this height back to place both grids, so changing it here moves them as well.
  外形框_采购检索->resize(600, 32);
  platform::make_label(外形框_采购检索, QStringLiteral("标签_输入检索信息"), QStringLiteral("输入检索信息"), {4, 4, 80, 24});
  编辑框_采购检索 = platform::make_line_edit(外形框_采购检索, QStringLiteral("编辑框_采购检索"), {86, 4, 140, 24});
  platform::make_label(外形框_采购检索, QStringLiteral("标签_检索提示"), QStringLiteral("提示：双击添加试剂到采购表中。"),
                       {230, 4, 190, 24});
  外形框_批量 = platform::make_frame(外形框_采购检索, QStringLiteral("外形框_批量"));
  // The width matters: lay_out uses it to keep this panel at the right edge of the search bar.
  外形框_批量->resize(330, 30);
  platform::make_label(外形框_批量, QStringLiteral("标签_订单模块"), QStringLiteral("订单模块"), {2, 3, 56, 24});
  组合框_订单模块 = platform::named(new QComboBox(外形框_批量), QStringLiteral("组合框_订单模块"), {60, 3, 140, 24});
  按钮_批量添加 =
      platform::make_button(外形框_批量, QStringLiteral("按钮_批量添加"), QStringLiteral("批量添加订单试剂"), {204, 2, 122, 26});
  高级表格_采购检索 = platform::named(new platform::Grid(this), QStringLiteral("高级表格_采购检索"));

  // Actions are taken by position, so inserting or moving a button above requires the same change
  // in these connections.
  const QList<QAction*> actions = 工具条_采购->actions();
  connect(actions[0], &QAction::triggered, this, &DepartmentOrderPage::create_department_order);
  connect(actions[1], &QAction::triggered, this, &DepartmentOrderPage::rename_department_order);
  connect(actions[2], &QAction::triggered, this, &DepartmentOrderPage::delete_department_order);
  connect(actions[3], &QAction::triggered, this, &DepartmentOrderPage::submit_department_order);
  connect(actions[4], &QAction::triggered, this, &DepartmentOrderPage::open_department_templates);
  connect(树型框_采购, &platform::Tree::item_about_to_expand, this, &DepartmentOrderPage::expand_department_order_tree);
  // The lambda drops the signal's arguments and calls the handler with its default, so a failed
  // read is reported to the user.
  connect(树型框_采购, &platform::Tree::current_item_changed, this, [this] { show_department_order(); });
  // Keeps the order panel as it is while the tree's width changes. isHidden tells the panel's own
  // setting, whereas isVisible would also be false while the whole page is not on screen.
  connect(树型框_采购, &platform::Tree::wanted_width_changed, this, [this] { lay_out(!外形框_订单信息->isHidden()); });
  // textChanged is emitted for each change of the text, so the search runs while the user is
  // typing.
  connect(编辑框_采购检索, &QLineEdit::textChanged, this, [this] { search_reagents_for_department_order(); });
  // activated is emitted for a choice by the user, not for setCurrentIndex. Resetting the list
  // from the search therefore does not load a template.
  connect(组合框_订单模块, qOverload<int>(&QComboBox::activated), this,
          &DepartmentOrderPage::show_department_template_reagents);
  connect(高级表格_采购检索, &platform::Grid::double_clicked, this,
          [this](int row, int) { add_reagent_to_department_order(row); });
  connect(按钮_批量添加, &QPushButton::clicked, this, &DepartmentOrderPage::add_searched_reagents_to_department_order);
  // Changing a quantity takes both signals: the double click opens the grid for editing, and
  // cell_edited then stores the new value.
  connect(高级表格_已采购, &platform::Grid::double_clicked, this, &DepartmentOrderPage::edit_or_delete_department_order_line);
  connect(高级表格_已采购, &platform::Grid::cell_edited, this, &DepartmentOrderPage::save_department_order_quantity);
  connect(高级表格_已采购, &platform::Grid::column_width_changed, this,
          [this] { core::save_column_widths(*高级表格_已采购, kLinesWidthKey); });
  connect(高级表格_采购检索, &platform::Grid::column_width_changed, this,
          [this] { core::save_column_widths(*高级表格_采购检索, kSearchWidthKey); });
  show_department_order_headers();
}

// Brings the page to its starting state: grids reduced to their headers, no order panel, a freshly
// read tree and template list. The layout is set before the tree is filled, and a changed tree
// width calls lay_out again.
void DepartmentOrderPage::page_setup() {
  frame_.reset_page_labels();
  frame_.select_page_label(QStringLiteral("标签_采购订单"));
  frame_.show_tab(3);
  show_department_order_headers();
  lay_out(false);
  build_department_order_tree();
  fill_department_template_list();
  if (core::help_reminders_on()) show_tips();
}

// Places all controls by hand from the frame's page area. With an order chosen, the tree and tool
// bar give up their lowest 112 pixels to the order panel.
void DepartmentOrderPage::lay_out(bool order_chosen) {
  const QSize area = frame_.page_area_size();
  const int w = area.width(), h = area.height();
  const int tree_h = order_chosen ? std::max(h - kInfoHeight, 0) : h;
  // The tree as wide as its requests' names need, within a third of the page.
  const int tree_w = std::clamp(树型框_采购->wanted_width(), 200, std::max(w / 3 - 38, 200));
  // 38 is the tool bar's width. On a page 1200 wide the tree may grow to 1200 / 3 - 38 = 362,
  // which puts the right part at 400 at most. Below a width of 714 the upper limit would drop
  // under 200, and the inner max keeps it there, because std::clamp needs a low bound that is not
  // above the high one.
  const int left = tree_w + 38;
  树型框_采购->setGeometry(0, 0, tree_w, tree_h);
  工具条_采购->setGeometry(tree_w, 0, 38, tree_h);
  外形框_订单信息->setGeometry(0, tree_h, left, kInfoHeight);
  // This setting is also what the tree's width signal reads back to learn whether an order is
  // shown.
  外形框_订单信息->setVisible(order_chosen);
  const int right = std::max(w - left, 0);
  标签_已采购提示->setGeometry(left, 0, right, 30);
  const int search_h = 200, panel_h = 外形框_采购检索->height();
  // On a page 700 high the order grid gets 700 - 30 - 200 - 32 = 438 pixels. A page too low for
  // the other parts gives height 0 instead of a negative one.
  高级表格_已采购->setGeometry(left, 30, right, std::max(h - 30 - search_h - panel_h, 0));
  // bottom() is the last row of pixels inside the rectangle, so the next control starts one below
  // it. With the grid from 30 to 467, the search bar starts at 468.
  外形框_采购检索->setGeometry(left, 高级表格_已采购->geometry().bottom() + 1, right, panel_h);
  外形框_批量->move(std::max(right - 外形框_批量->width(), 0), 1);
  高级表格_采购检索->setGeometry(left, 外形框_采购检索->geometry().bottom() + 1, right, search_h);
}

void DepartmentOrderPage::show_tips() {
  高级表格_已采购->setToolTip(QStringLiteral(
      "操作提示：\r\n\r\n1、订单未送审时，双击[拟购]列修改拟购数量，双击其它列删除所选试剂；\r\n\r\n2、在订单送审后不能对订单试剂"
      "进行任何操作，只有等试剂管理人员退出订单后方可重新编辑。\r\n\r\n3、字体为红色时代表订单已送审，字体为黑色时为未送审订单。"));
  编辑框_采购检索->setToolTip(QStringLiteral("输入[试剂名称]上[试剂拼音代码]可检索试剂信息到下表中。"));
  高级表格_采购检索->setToolTip(QStringLiteral("双击表中试剂将所选试剂添加到上面的采购订单表中。"));
  按钮_批量添加->setToolTip(QStringLiteral("单击将下表中的试剂信息批量加入到上表中，但上表中不能有试剂记录!"));
  组合框_订单模块->setToolTip(
      QStringLiteral("这里显示你编辑后的部门采购订单模块，选择模块后将显示采购试剂信息到下表中"));
}

// Called by the constructor and again by page_setup, where it also clears rows left over from
// earlier use.
void DepartmentOrderPage::show_department_order_headers() {
  const char* const headers[] = {"序号", "组别", "试剂名称", "试剂规格", "生产厂家", "拟购", "单位", "试剂ID", "ID"};
  const char* const search_headers[] = {"序号", "组别", "试剂名称", "试剂规格", "生产厂家", "单位", "试剂ID"};
  // Row 0 holds the headers, so a row count of 1 means an empty grid and data rows start at 1. The
  // handlers below count on this.
  auto header = [](platform::Grid& grid, int columns, const QString& key, const char* const* texts) {
    platform::GridBatch batch(grid);
    grid.set_row_count(1);
    grid.set_column_count(columns);
    core::load_column_widths(grid, key, kDefaultWidths);
    // The header texts are UTF-8 literals and need the explicit conversion. Each array must have
    // at least as many entries as the columns passed for it.
    for (int c = 0; c < columns; ++c) grid.put_cell(0, c, QString::fromUtf8(texts[c]));
    core::hide_key_columns(grid);
    core::mark_reagent_columns(grid);
  };
  header(*高级表格_已采购, kLineColumns, kLinesWidthKey, headers);
  header(*高级表格_采购检索, kSearchColumns, kSearchWidthKey, search_headers);
  // Editing stays off until the quantity cell of an editable order is double-clicked.
  高级表格_已采购->set_editable(false);
}

// Returns whether the years could be read. With say_failure false, a failed read leaves the
// present tree untouched and shows no message, which is what the repeated reading in write_failed
// needs.
bool DepartmentOrderPage::build_department_order_tree(bool say_failure) {
  platform::Tree& tree = *树型框_采购;
  bool read = false;
  const std::vector<int> years =
      department_order_years(frame_.database(), core::session().current_department_id, &read);
  // Tested before remove_all, since the old tree could not be restored afterwards.
  if (!read && !say_failure) return false;
  tree.remove_all();
  const int root = tree.append_item(-1, core::session().current_department_name + QStringLiteral("采购订单"));
  // Year items start without their months. expand_department_order_tree reads these when the item
  // is opened, using the year stored as the item's number.
  for (const int year : years) tree.append_lazy_item(root, QString::number(year) + QStringLiteral("年"), -1, -1, year);
  tree.open_item(root);
  if (!read) core::report_read_failure(frame_.database(), frame_.frame_window());
  return read;
}

// The root has depth 1, years 2, months 3 and orders 4. Opening a year reads its months, opening a
// month reads its orders, and other depths do nothing.
void DepartmentOrderPage::expand_department_order_tree(int item) {
  platform::Tree& tree = *树型框_采购;
  const int department = core::session().current_department_id;
  const int depth = tree.item_depth(item);
  bool read = true;
  if (depth == 2) {
    // Clearing first prevents doubled children when an item is opened again, and it picks up
    // orders added since.
    tree.remove_children(item);
    for (const int month : department_order_months(frame_.database(), department, tree.item_number(item), &read))
      tree.append_lazy_item(item, QString::number(month) + QStringLiteral("月"), -1, -1, month);
  } else if (depth == 3) {
    tree.remove_children(item);
    // A month item stores just its month number, so the year has to come from its parent.
    const int year = tree.item_number(tree.item_parent(item));
    for (const OrderLeaf& leaf : department_orders(frame_.database(), department, year, tree.item_number(item), &read))
      tree.append_item(item, leaf.name, -1, -1, int(leaf.id));
  }
  if (!read) core::report_read_failure(frame_.database(), frame_.frame_window());
}

// Gives the ID of the chosen order, or 0 when nothing, the root, a year or a month is chosen. In
// the 0 case name is left as it was.
qint64 DepartmentOrderPage::chosen_order(QString* name) const {
  const platform::Tree& tree = *树型框_采购;
  const int item = tree.current_item();
  if (tree.item_depth(item) != 4) return 0;
  if (name) *name = tree.item_caption(item);
  return tree.item_number(item);
}

// Reads the state from the database and not from the label, because another workstation may have
// changed it. The result is empty when no order is chosen, the order is gone or the read failed,
// so callers that compare with the editing state then stop.
QString DepartmentOrderPage::chosen_state() const {
  const std::optional<OrderHeader> h = department_order(frame_.database(), chosen_order());
  return h ? h->state : QString();
}

// Fills the page from the stored order, or clears it when none is chosen. It returns whether the
// reads worked. Both reads are finished before any control is changed.
bool DepartmentOrderPage::show_department_order(bool say_failure) {
  platform::Grid& grid = *高级表格_已采购;
  QString name;
  const qint64 id = chosen_order(&name);
  bool read = true;
  std::optional<OrderHeader> h;
  std::vector<OrderLineRow> read_lines;
  if (id != 0) {
    h = department_order(frame_.database(), id, &read);
    // Read only when the header was found. From here on, read tells how the line query went.
    if (h) read_lines = department_order_lines(frame_.database(), id, &read);
  }
  // Read again after a write whose outcome is unknown: the page stays as it is until the server answers.
  if (!read && !say_failure) return false;
  {
    // The block ends the batch before the layout and labels below are changed.
    platform::GridBatch batch(grid);
    grid.set_row_count(1);
  }
  // Editing allowed for one order must not carry over to the next one shown.
  grid.set_editable(false);
  lay_out(id != 0);
  if (id == 0) {
    标签_已采购提示->setText(kReady);
    return true;
  }
  // Either the header could not be read or the order no longer exists. Only the first is an error
  // to report; for a deleted order the cleared grid is the right picture.
  if (!h) {
    标签_已采购提示->setText(kReady);
    if (!read) core::report_read_failure(frame_.database(), frame_.frame_window());
    return read;
  }
  标签_订单人员->setText(h->creator_name);
  标签_订单时间->setText(platform::format_date_time(h->time, 1));
  标签_订单状态->setText(h->state);
  // The row function below holds its own share of the lines, so they stay alive for as long as the
  // grid keeps that function.
  auto lines = std::make_shared<const std::vector<OrderLineRow>>(std::move(read_lines));
  const int colour = h->state == kOrderSubmitted ? kRed : kBlack;
  {
    platform::GridBatch batch(grid);
    grid.append_rows(int(lines->size()), [lines, colour](int i, platform::GridRow& row) {
      const OrderLineRow& l = (*lines)[size_t(i)];
      row.texts = {QString::number(i + 1),  l.group, l.name, l.specification, l.maker_name,
                   platform::number_text(l.quantity), l.unit, QString::number(l.reagent_id), QString::number(l.line_id)};
      // The whole row is coloured first and the quantity cell afterwards, so the quantity is red
      // in orders of any state.
      row.text_colour(0, kLineColumns - 1, colour);
      row.text_colour(kQuantityColumn, kQuantityColumn, kRed);
    });
  }
  标签_已采购提示->setText(order_lines_caption(name, int(lines->size())));
  if (!read) core::report_read_failure(frame_.database(), frame_.frame_window());
  return read;
}

// Reports a failed write and, if it is unknown whether the write was stored, arranges for the page
// to be read again. tree_changes is true for creating, renaming and deleting an order, which alter
// the tree as well as the grid.
void DepartmentOrderPage::write_failed(const QString& failed, int icon, const QString& title, const QString& name,
                                       bool tree_changes) {
  platform::Database& db = frame_.database();
  core::say_write_failure(db, failed, icon, title, frame_.frame_window(),
                          QStringLiteral("采购订单[") + name + QStringLiteral("]"));
  // When the failure is certain, what the page shows is still what is stored, so no new read is
  // needed here.
  if (!core::outcome_unknown(db)) return;
  // The write may have been saved: once the server answers, the page shows what is stored.
  read_again_.start([this, tree_changes] {
    // False means the read has not worked yet, and true that the page has been refreshed. Both
    // reads are told to stay silent, so repeated attempts show no messages.
    if (!tree_changes) return show_department_order(false);
    // The grid depends on the tree's current item, so the tree has to be rebuilt before the order
    // is shown.
    if (!build_department_order_tree(false)) return false;
    show_department_order(false);
    return true;
  });
}

// Lists the department templates, with each template's ID stored as the item's data.
void DepartmentOrderPage::fill_department_template_list() {
  组合框_订单模块->clear();
  bool read = false;
  for (const purchasing::TemplateRow& t :
       purchasing::templates_of_type(frame_.database(), purchasing::kDepartmentTemplate, &read))
    组合框_订单模块->addItem(t.name, t.id);
  // A combo box selects its first entry by itself when filled. Clearing the selection keeps it
  // from looking as if that template had been loaded.
  组合框_订单模块->setCurrentIndex(-1);
  if (!read) core::report_read_failure(frame_.database(), frame_.frame_window());
}

// Adds rows below those already in the search grid. A caller that wants a new list has to cut the
// grid back to its header first.
void DepartmentOrderPage::append_search_rows(const std::vector<ReagentPick>& picks) {
  platform::Grid& grid = *高级表格_采购检索;
  auto shared = std::make_shared<const std::vector<ReagentPick>>(picks);
  // Read before appending, because it is also the number of the first new row. With the header
  // alone it is 1; after twelve rows it is 13, so numbering continues.
  const int first = grid.row_count();
  platform::GridBatch batch(grid);
  grid.append_rows(int(shared->size()), [shared, first](int i, platform::GridRow& row) {
    const ReagentPick& p = (*shared)[size_t(i)];
    row.texts = {QString::number(first + i), p.group, p.name, p.specification, p.maker_name, p.unit,
                 QString::number(p.reagent_id)};
  });
}

// Starts a new result list for the typed text. The grid is emptied even when no order is chosen,
// so no rows remain that could not be added anywhere.
void DepartmentOrderPage::search_reagents_for_department_order() {
  {
    platform::GridBatch batch(*高级表格_采购检索);
    高级表格_采购检索->set_row_count(1);
  }
  // No selected template marks the list as coming from the search box, which report_deleted relies
  // on.
  组合框_订单模块->setCurrentIndex(-1);
  if (chosen_order() == 0) {
    desk().message(QStringLiteral("请在左侧列表中选择具体的[采购订单名称]才能检索试剂!"), platform::kIconInformation,
                   core::kTipTitleAscii, frame_.frame_window());
    return;
  }
  bool read = false;
  append_search_rows(search_department_reagents(frame_.database(), 编辑框_采购检索->text(), &read));
  if (!read) core::report_read_failure(frame_.database(), frame_.frame_window());
}

// Appends the chosen template's reagents to the rows already listed. An index of -1 means no
// template and is ignored.
void DepartmentOrderPage::show_department_template_reagents(int index) {
  if (index < 0) return;
  bool read = false;
  append_search_rows(template_reagents(frame_.database(), 组合框_订单模块->itemData(index).toLongLong(), &read));
  if (!read) core::report_read_failure(frame_.database(), frame_.frame_window());
}

// For a write that found the order changed, gone or no longer being edited. After the message, the
// stored state replaces what the page was showing.
void DepartmentOrderPage::report_stale(const QString& name) {
  desk().message(QStringLiteral("采购订单[") + name + QStringLiteral("]已送审或已被更改,不能执行此操作!"),
                 platform::kIconInformation, core::kTipTitleAscii, frame_.frame_window());
  show_department_order();
}

void DepartmentOrderPage::report_deleted(const QString& refusal) {
  desk().message(refusal, platform::kIconError, core::kTipTitle, frame_.frame_window());
  // Deleted at another workstation since the list was read: the list is read again.
  const int chosen = 组合框_订单模块->currentIndex();
  if (chosen < 0) return search_reagents_for_department_order();
  {
    platform::GridBatch batch(*高级表格_采购检索);
    高级表格_采购检索->set_row_count(1);
  }
  // Called directly, because the selected index stays the same and the combo box sends no signal.
  show_department_template_reagents(chosen);
}

// Adds the double-clicked reagent to the chosen order. The database is written first, and the grid
// row is added from the search row only after Done, which saves a full reload.
void DepartmentOrderPage::add_reagent_to_department_order(int row) {
  QString name;
  const qint64 id = chosen_order(&name);
  const platform::Grid& search = *高级表格_采购检索;
  // Row 0 is the header and carries no reagent.
  if (row < 1 || row >= search.row_count() || id == 0) return;
  const QString state = chosen_state();
  if (state == kOrderAudited) {
    desk().message(QStringLiteral("采购订单[") + name + QStringLiteral("]已审核,不能往订单中添加试剂信息!"),
                   platform::kIconInformation, core::kTipTitleAscii, frame_.frame_window());
    return;
  }
  // Covers a submitted order as well as an empty state, where the order could not be read.
  if (state != kOrderEditing) return;
  const QString reagent = search.cell_text(row, kSearchReagentColumn);
  const QString reagent_name = search.cell_text(row, 2);
  platform::Grid& lines = *高级表格_已采购;
  // Both grids write the ID with QString::number, so comparing the texts is the same as comparing
  // the IDs.
  for (int r = 1; r < lines.row_count(); ++r)
    if (lines.cell_text(r, kLineReagentColumn) == reagent) {
      desk().message(QStringLiteral("试剂[") + reagent_name + QStringLiteral("]采购表中已存在,不能重新添加！"),
                     platform::kIconInformation, core::kTipTitle, frame_.frame_window());
      return;
    }
  const OrderWriteResult r = add_department_order_line(frame_.database(), id, core::session().current_department_id,
                                                       reagent.toLongLong(), reagent_name);
  if (r.status == OrderWrite::Stale) return report_stale(name);
  if (r.status == OrderWrite::Deleted) return report_deleted(r.refusal);
  if (r.status != OrderWrite::Done) {
    // Nothing was written, so no grid row is added either.
    write_failed(QStringLiteral("试剂[") + reagent_name + QStringLiteral("]添加失败！"), platform::kIconError,
                 core::kTipTitle, name);
    return;
  }
  // With the header in row 0, the index of the new row is also its running number.
  const int added = lines.append_row();
  lines.put_cell(added, 0, QString::number(added));
  // Group, name, specification and maker stand in the same columns of both grids. The unit moves
  // from column 5 to 6, because the order grid has the quantity in between.
  for (int c = 1; c <= 4; ++c) lines.put_cell(added, c, search.cell_text(row, c));
  // Matches the quantity of 1 that the data function stores for a new line.
  lines.put_cell(added, kQuantityColumn, QStringLiteral("1"));
  lines.put_cell(added, 6, search.cell_text(row, 5));
  lines.put_cell(added, kLineReagentColumn, reagent);
  // The stored line's ID has to be in the grid, since changing or deleting this line later reads
  // it from here.
  lines.put_cell(added, kLineIdColumn, QString::number(r.key));
  lines.range_text_colour(added, kQuantityColumn, added, kQuantityColumn, kRed);
  标签_已采购提示->setText(order_lines_caption(name, lines.row_count() - 1));
}

// Adds the whole search list to an order that has no lines yet. The conditions are tested from
// cheap to costly: chosen order, stored state, filled search list, empty order grid, and last the
// user's consent.
void DepartmentOrderPage::add_searched_reagents_to_department_order() {
  QWidget* owner = frame_.frame_window();
  QString name;
  const qint64 id = chosen_order(&name);
  if (id == 0) {
    desk().message(QStringLiteral("请在左侧列表中选择要添加试剂信息的订单名称！"), platform::kIconInformation,
                   core::kTipTitle, owner);
    return;
  }
  if (chosen_state() != kOrderEditing) return;
  const platform::Grid& search = *高级表格_采购检索;
  if (search.row_count() <= 1) {
    desk().message(QStringLiteral("下方检索表中没有可以批量添加的试剂信息，请重新检索试剂信息！"),
                   platform::kIconInformation, core::kTipTitle, owner);
    return;
  }
  // With no lines above, none of the added reagents can repeat one already shown in the order.
  if (高级表格_已采购->row_count() > 1) {
    desk().message(QStringLiteral("批量加入采购订单试剂时，上方采购表中不能有试剂记录！"), platform::kIconInformation,
                   core::kTipTitle, owner);
    return;
  }
  if (desk().message(QStringLiteral("你确定将下表中的") + QString::number(search.row_count() - 1) +
                         QStringLiteral("条试剂信息加入到采购订单[") + name + QStringLiteral("]中吗？"),
                     platform::kYesNo | platform::kIconQuestion, core::kTipTitle, owner) != platform::kAnswerYes)
    return;
  // IDs and names are filled in the same loop, because the data function pairs them by index when
  // it names a deleted reagent.
  std::vector<qint64> reagents;
  QStringList names;
  for (int r = 1; r < search.row_count(); ++r) {
    reagents.push_back(search.cell_text(r, kSearchReagentColumn).toLongLong());
    names << search.cell_text(r, 2);
  }
  // Created after the question has been answered, so the waiting cursor covers just the write and
  // the reload.
  platform::BusyCursor busy;
  const BatchResult r =
      add_department_order_lines(frame_.database(), id, core::session().current_department_id, reagents, names);
  if (r.status == OrderWrite::Stale) return report_stale(name);
  if (r.status == OrderWrite::Deleted) return report_deleted(r.refusal);
  if (r.status != OrderWrite::Done) {
    write_failed(QStringLiteral("采购订单[") + name + QStringLiteral("]试剂添加失败，没有加入任何试剂信息！"),
                 platform::kIconError, core::kTipTitle, name);
    return;
  }
  // Reading the order again gives the new rows their line IDs, which the batch result holds but
  // the grid does not yet have.
  show_department_order();
  desk().message(QStringLiteral("已成功将下表中的试剂信息加入到采购订单中，你可以在上表中修改拟采购数量！"),
                 platform::kIconInformation, core::kTipTitle, owner);
}

// A double click on the quantity opens the cell for editing; on any other column it offers to
// delete the line. Both need an order that is still being edited.
void DepartmentOrderPage::edit_or_delete_department_order_line(int row, int column) {
  platform::Grid& grid = *高级表格_已采购;
  QString name;
  const qint64 id = chosen_order(&name);
  if (row < 1 || row >= grid.row_count() || id == 0) return;
  const QString state = chosen_state();
  if (column == kQuantityColumn) {
    // This just permits editing. The value typed is stored by save_department_order_quantity once
    // the grid reports the cell as edited.
    if (state == kOrderEditing) grid.set_editable(true);
    return;
  }
  // Ends an editing permission left from an earlier double click before the delete question
  // appears.
  grid.set_editable(false);
  QWidget* owner = frame_.frame_window();
  if (state == kOrderSubmitted) {
    desk().message(QStringLiteral("采购订单[") + name + QStringLiteral("]已审核,不能删除订单中的试剂信息!"),
                   platform::kIconInformation, core::kTipTitleAscii, owner);
    return;
  }
  if (state != kOrderEditing) return;
  const QString reagent = grid.cell_text(row, 2);
  if (desk().message(QStringLiteral("你确定将订单中名称为[") + reagent + QStringLiteral("]的试剂信息删除吗？"),
                     platform::kYesNo | platform::kIconWarning, core::kTipTitle, owner) != platform::kAnswerYes)
    return;
  const OrderWriteResult r = delete_department_order_line(frame_.database(), id, core::session().current_department_id,
                                                          grid.cell_text(row, kLineIdColumn).toLongLong());
  if (r.status == OrderWrite::Stale) return report_stale(name);
  if (r.status != OrderWrite::Done) {
    write_failed(QStringLiteral("试剂[") + reagent + QStringLiteral("]删除失败!"), platform::kIconError,
                 core::kTipTitleAscii, name);
    return;
  }
  desk().message(QStringLiteral("试剂[") + reagent + QStringLiteral("]删除成功!"), platform::kIconInformation,
                 core::kTipTitleAscii, owner);
  grid.delete_row(row);
  // Closes the gap in the running numbers. Deleting the second of four rows leaves 1, 3, 4, which
  // become 1, 2, 3.
  for (int r2 = 1; r2 < grid.row_count(); ++r2) grid.put_cell(r2, 0, QString::number(r2));
  标签_已采购提示->setText(order_lines_caption(name, grid.row_count() - 1));
}

// Runs after the grid has taken the typed text. On success the cell already shows the right value
// and nothing more happens; otherwise the stored quantity has to be brought back.
void DepartmentOrderPage::save_department_order_quantity(int row, int column) {
  platform::Grid& grid = *高级表格_已采购;
  QString name;
  const qint64 id = chosen_order(&name);
  if (row < 1 || column != kQuantityColumn || id == 0) return;
  // The same parser decides here what counts as a number, and the data function tests the value
  // again before storing it.
  const std::optional<double> quantity = department_quantity_of(grid.cell_text(row, kQuantityColumn));
  if (!quantity) {
    desk().message(QStringLiteral("拟购数量必须是大于0的数字，请重新输入！"), platform::kIconWarning, core::kTipTitle,
                   frame_.frame_window());
    show_department_order();  // the stored quantity comes back
    return;
  }
  const OrderWriteResult r = set_department_order_line_quantity(
      frame_.database(), id, core::session().current_department_id, grid.cell_text(row, kLineIdColumn).toLongLong(),
      *quantity);
  if (r.status == OrderWrite::Stale) return report_stale(name);
  // On an unknown outcome write_failed has already arranged the new read, so the direct reload
  // below is left out in that case.
  if (r.status != OrderWrite::Done) {
    write_failed(QStringLiteral("拟购数量保存失败！"), platform::kIconWarning, core::kTipTitle, name);
    // The stored quantity comes back; after an unknown outcome once the server answers.
    if (!core::outcome_unknown(frame_.database())) show_department_order();
  }
}

// Returns true when the name was refused and the user has been told, so callers simply stop.
// Creating and renaming share this test.
bool DepartmentOrderPage::refuse_order_name(const QString& name) {
  const auto refusal =
      core::refused_name(QStringLiteral("部门订单表"), {QStringLiteral("订单名称"), QStringLiteral("订单名称"), name});
  if (refusal) desk().message(*refusal, platform::kIconWarning, core::kTipTitle, frame_.frame_window());
  return refusal.has_value();
}

// Asks for a name, stores the new order and rebuilds the tree. Whether the name is free is decided
// by the data function inside its transaction, not here.
void DepartmentOrderPage::create_department_order() {
  QWidget* owner = frame_.frame_window();
  const core::Session& session = core::session();
  const std::optional<QString> typed =
      desk().input_text(QStringLiteral("请输入部门采购订单名称"), QStringLiteral("部门采购订单名称"),
                        proposed_order_name(session.current_department_name, desk().now().date()), false, owner);
  // No value means the dialog was cancelled, which is different from an empty text; that goes on
  // to the name check.
  if (!typed) return;
  const QString name = *typed;
  if (refuse_order_name(name)) return;
  // The namespace has to be written out, because this method has the same name and would hide the
  // free function. Renaming, deleting and submitting do the same.
  const OrderWriteResult r = department::create_department_order(frame_.database(), session.current_department_id,
                                                                 session.current_user_id.toLongLong(), name,
                                                                 desk().now(), session.current_department_name);
  if (r.status == OrderWrite::Deleted) {
    desk().message(r.refusal, platform::kIconError, core::kTipTitle, owner);
    return;
  }
  if (r.status == OrderWrite::Exists) {
    desk().message(QStringLiteral("部门采购订单名称为[ ") + name + QStringLiteral(" ]已存在，不能重复添加，请重新命名！"),
                   platform::kIconError, core::kTipTitle, owner);
    return;
  }
  // The last argument asks for the tree to be read again too, since the order may have been stored
  // although the answer was lost.
  if (r.status != OrderWrite::Done) {
    write_failed(QStringLiteral("部门采购订单[ ") + name + QStringLiteral(" ]添加失败！"), platform::kIconError,
                 core::kTipTitle, name, true);
    return;
  }
  desk().message(QStringLiteral("部门采购订单表[ ") + name + QStringLiteral(" ]已添加成功,请在订单中添加订单试剂信息！"),
                 platform::kIconInformation, core::kTipTitle, owner);
  // The new order gets into the tree by reading the years again. The order view is refreshed after
  // that, so it follows the rebuilt tree's current item.
  build_department_order_tree();
  show_department_order();
}

// Renames the chosen order, offering the present name for editing. Department, editing state and a
// free name are enforced by the data function.
void DepartmentOrderPage::rename_department_order() {
  QWidget* owner = frame_.frame_window();
  QString old_name;
  const qint64 id = chosen_order(&old_name);
  if (id == 0) {
    desk().message(QStringLiteral("请选择你要修改的订单名称！"), platform::kIconInformation, core::kTipTitle, owner);
    return;
  }
  const std::optional<QString> typed = desk().input_text(QStringLiteral("请输入你想修改的订单名称"),
                                                         QStringLiteral("订单名称修改"), old_name, false, owner);
  if (!typed || refuse_order_name(*typed)) return;
  const OrderWriteResult r =
      department::rename_department_order(frame_.database(), id, core::session().current_department_id, *typed);
  if (r.status == OrderWrite::Exists) {
    desk().message(QStringLiteral("订单名称为[ ") + *typed + QStringLiteral(" ]已存在，请选择其它名称！"),
                   platform::kIconError, core::kTipTitle, owner);
    return;
  }
  // The message uses the old name, because the new one was not stored.
  if (r.status == OrderWrite::Stale) return report_stale(old_name);
  if (r.status != OrderWrite::Done) {
    write_failed(QStringLiteral("订单名称修改失败！"), platform::kIconError, core::kTipTitleShort, old_name, true);
    return;
  }
  // Changes the caption in place, which keeps the selection and the opened branches. chosen_order
  // takes the name for later messages from this caption.
  if (QTreeWidgetItem* item = 树型框_采购->item_at(树型框_采购->current_item())) item->setText(0, *typed);
  desk().message(QStringLiteral("订单名称修改成功！"), platform::kIconInformation, core::kTipTitleShort, owner);
}

// Deletes the chosen order after checking state and creator and asking the user. These checks
// serve the messages; the data function repeats them on the stored row, since the order may change
// while the question is open.
void DepartmentOrderPage::delete_department_order() {
  QWidget* owner = frame_.frame_window();
  QString name;
  const qint64 id = chosen_order(&name);
  if (id == 0) {
    desk().message(QStringLiteral("请选择你要删除的订单名称！"), platform::kIconInformation, core::kTipTitle, owner);
    return;
  }
  // One read supplies both state and creator, so the two tests below judge the same version of the
  // order.
  const std::optional<OrderHeader> h = department_order(frame_.database(), id);
  if (!h) return;
  if (h->state == kOrderSubmitted) {
    desk().message(QStringLiteral("采购订单[") + name + QStringLiteral("]已送审,不能删除!"), platform::kIconInformation,
                   core::kTipTitleAscii, owner);
    return;
  }
  if (h->state != kOrderEditing) return;
  const qint64 user = core::session().current_user_id.toLongLong();
  // The administrator may delete any order, others just the ones they created.
  if (user != kAdministratorUserId && h->creator_id != user) {
    desk().message(QStringLiteral("订单〖") + name +
                       QStringLiteral("〗不是你本人生成,只有[ 管理员 ]或者[ 本人 ]才能删除订单名称!"),
                   platform::kIconInformation, core::kTipTitleAscii, owner);
    return;
  }
  if (desk().message(QStringLiteral("你确定将订单名称为[") + name + QStringLiteral("]的从订单列表中删除吗？"),
                     platform::kYesNo | platform::kIconWarning, core::kTipTitle, owner) != platform::kAnswerYes)
    return;
  const OrderWriteResult r =
      department::delete_department_order(frame_.database(), id, core::session().current_department_id, user);
  if (r.status == OrderWrite::Stale) return report_stale(name);
  if (r.status != OrderWrite::Done) {
    write_failed(QStringLiteral("订单名称[") + name + QStringLiteral("]删除失败!"), platform::kIconError,
                 core::kTipTitleAscii, name, true);
    return;
  }
  desk().message(QStringLiteral("订单名称[") + name + QStringLiteral("]删除成功!"), platform::kIconInformation,
                 core::kTipTitleAscii, owner);
  build_department_order_tree();
  show_department_order();
}

// Sends the chosen order to the store for audit. Afterwards the department can no longer change it
// until the store returns it to editing.
void DepartmentOrderPage::submit_department_order() {
  QWidget* owner = frame_.frame_window();
  QString name;
  const qint64 id = chosen_order(&name);
  if (id == 0) {
    desk().message(QStringLiteral("请选择你要送审的采购订单名称！"), platform::kIconInformation, core::kTipTitle, owner);
    return;
  }
  const QString state = chosen_state();
  if (state == kOrderSubmitted) {
    desk().message(QStringLiteral("采购订单[") + name +
                       QStringLiteral("]已送审,不能重复送审!\r\n 送审后将不能编辑订单中的试剂信息!"),
                   platform::kIconInformation, core::kTipTitleAscii, owner);
    return;
  }
  // Ends without a message for an audited order and for one whose state could not be read.
  if (state != kOrderEditing) return;
  if (desk().message(QStringLiteral("你确定将订单名称为[") + name +
                         QStringLiteral("]的采购信息送审吗?\r\n 送审后将不能编辑订单中的试剂信息!"),
                     platform::kYesNo | platform::kIconQuestion, core::kTipTitleAscii, owner) != platform::kAnswerYes)
    return;
  // The state was read before the question was asked. If another workstation submits the order in
  // the meantime, the write matches nothing and the answer is Stale.
  const OrderWriteResult r =
      department::submit_department_order(frame_.database(), id, core::session().current_department_id);
  if (r.status == OrderWrite::Stale) return report_stale(name);
  if (r.status != OrderWrite::Done) {
    write_failed(QStringLiteral("采购订单送审失败！"), platform::kIconError, core::kTipTitleShort, name);
    return;
  }
  desk().message(QStringLiteral("采购订单送审成功！"), platform::kIconInformation, core::kTipTitleShort, owner);
  // Updating the label is enough for later actions, because they read the state from the database
  // through chosen_state or the order's header.
  标签_订单状态->setText(kOrderSubmitted);
}

void DepartmentOrderPage::open_department_templates() {
  purchasing::open_template_window(frame_.frame_window(), purchasing::kTemplateOpenerDepartment);
}

}  // namespace department
