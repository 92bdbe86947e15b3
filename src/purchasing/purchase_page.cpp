/*
 * Builds the purchase page, lays it out and handles the order lines in its grid. Both tabs share
 * that one grid, whose row 0 is the header, so lines begin at row 1. Construction creates the
 * controls, then connects them, sets the columns and lays out, each step using what the one before
 * made. A double click opens a cell for editing; the entry is checked, written at once if the line
 * belongs to a stored order, and put back from the remembered row if refused. Totals use prices
 * kept beside the grid, since its cells may show them rounded.
 */
#include "purchasing/purchase_page.h"

#include <QAction>
#include <QCheckBox>
#include <QCursor>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include "core/connection.h"
#include "core/installation.h"
#include "core/message_titles.h"
#include "core/operation_log.h"
#include "core/page_helpers.h"
#include "core/permissions.h"
#include "core/program_values.h"
#include "core/session.h"
#include "core/write_failures.h"
#include "platform/cut_text_tips.h"
#include "platform/busy_cursor.h"
#include "platform/combo.h"
#include "platform/controls.h"
#include "platform/desktop.h"
#include "platform/entered_price.h"
#include "platform/grid.h"
#include "platform/ini_file.h"
#include "platform/millionths_total.h"
#include "platform/texts.h"
#include "platform/tree.h"
#include "purchasing/add_order_lines_window.h"
#include "purchasing/order_data.h"
#include "purchasing/order_regroup_window.h"
#include "purchasing/purchase_checks.h"
#include "purchasing/purchase_page_parts.h"
#include "purchasing/template_link_window.h"

namespace purchasing {

using namespace purchase_page_parts;

// ---------------------------------------------------------------- roll-up menu

RollUpMenu::RollUpMenu(QWidget* parent) : QToolBox(parent) {
  connect(this, &QToolBox::currentChanged, this, [this](int group) { emit group_opened(group); });
}

// Adds a list as a new page and returns its index, which is the group number used from then on.
// The page addresses groups by constants, so the order of these calls must match them.
int RollUpMenu::add_group(const QString& caption) {
  auto* list = new QListWidget(this);
  const int group = addItem(list, caption);
  // The group number is fixed in the connection, so groups must not be inserted or moved
  // afterwards.
  connect(list, &QListWidget::itemClicked, this,
          [this, list, group](QListWidgetItem* item) { emit item_clicked(group, list->row(item)); });
  return group;
}

// Null for a number without a page, which the methods below check before using the list.
QListWidget* RollUpMenu::group_list(int group) const { return qobject_cast<QListWidget*>(widget(group)); }

void RollUpMenu::clear_group(int group) {
  if (QListWidget* list = group_list(group)) list->clear();
}

void RollUpMenu::add_item(int group, const QString& caption, qint64 number) {
  QListWidget* list = group_list(group);
  if (!list) return;
  // Giving the list as parent already appends the item, so no separate add call follows.
  auto* item = new QListWidgetItem(caption, list);
  // The number, such as a supplier's id, is kept out of sight and read back by item_number.
  item->setData(Qt::UserRole, number);
}

int RollUpMenu::item_count(int group) const {
  const QListWidget* list = group_list(group);
  return list ? list->count() : 0;
}

QString RollUpMenu::item_caption(int group, int item) const {
  const QListWidget* list = group_list(group);
  const QListWidgetItem* i = list ? list->item(item) : nullptr;
  return i ? i->text() : QString();
}

// Returns 0 for a missing group or item, the same value an item without a key of its own carries.
qint64 RollUpMenu::item_number(int group, int item) const {
  const QListWidget* list = group_list(group);
  const QListWidgetItem* i = list ? list->item(item) : nullptr;
  return i ? i->data(Qt::UserRole).toLongLong() : 0;
}

// -1 stands for no item chosen or no open group; open_add_order_lines asks for a choice when it
// gets it.
int RollUpMenu::current_group_item() const {
  const QListWidget* list = group_list(current_group());
  return list ? list->currentRow() : -1;
}

// Accepts -1 to clear the choice and ignores numbers past the end, so choosing 0 in an empty list
// does nothing. Choosing by code does not emit itemClicked, so it marks an item without starting
// the work of a click.
void RollUpMenu::set_current_group_item(int item) {
  QListWidget* list = group_list(current_group());
  if (!list || item < -1 || item >= list->count()) return;
  list->setCurrentRow(item);
}

// ---------------------------------------------------------------- the page

constexpr int kOrderToolBarWidth = 38;

PurchasePage::PurchasePage(core::MainFrame& frame, QWidget* parent) : QWidget(parent), frame_(frame) {
  create_controls();
  connect_controls();
  set_purchase_grid_columns();
  lay_out();
}

// Creates the controls with their names, texts and first positions. Each hangs under a parent
// widget or the page, which destroys it in turn. Geometry that depends on the page's size is set
// later by lay_out.
void PurchasePage::create_controls() {
  using platform::make_button;
  using platform::make_label;
  using platform::make_line_edit;
  using platform::named;

  外形框_试剂采购1 = platform::make_frame(this, QStringLiteral("外形框_试剂采购1"));
  高级选择夹_采购订单 = named(new QTabWidget(外形框_试剂采购1), QStringLiteral("高级选择夹_采购订单"));
  auto* generation = new QWidget;
  auto* management = new QWidget;
  高级选择夹_采购订单->addTab(generation, QStringLiteral("生成订单"));
  高级选择夹_采购订单->addTab(management, QStringLiteral("订单管理"));

  标签_采购周期 = make_label(generation, QStringLiteral("标签_采购周期"), QStringLiteral("采购周期"), {2, 4, 60, 22});
  组合框_采购周期 = named(new platform::ComboBox(generation), QStringLiteral("组合框_采购周期"), {64, 4, 150, 22});
  // The combo stores the value with the text, so the texts can change without touching the
  // calculation.
  for (const ComboItem& c : kCycles) 组合框_采购周期->add_item(QString::fromUtf8(c.text), c.value);
  标签_取数范围 = make_label(generation, QStringLiteral("标签_取数范围"), QStringLiteral("取数范围："), {2, 30, 60, 22});
  组合框_试剂使用时长 = named(new platform::ComboBox(generation), QStringLiteral("组合框_试剂使用时长"), {64, 30, 150, 22});
  for (const ComboItem& c : kPeriods) 组合框_试剂使用时长->add_item(QString::fromUtf8(c.text), c.value);
  按钮_订单整合 = make_button(generation, QStringLiteral("按钮_订单整合"), QStringLiteral("重组订单"), {2, 56, 62, 24});
  按钮_订单模块 =
      make_button(generation, QStringLiteral("按钮_订单模块"), QStringLiteral("订单模块"), {66, 56, 62, 24});
  按钮_部门订单审核 =
      make_button(generation, QStringLiteral("按钮_部门订单审核"), QStringLiteral("部门订单审核"), {130, 56, 88, 24});

  外形框_卷帘菜单 = platform::make_frame(generation, QStringLiteral("外形框_卷帘菜单"), QFrame::NoFrame);
  卷帘式菜单_采购 = named(new RollUpMenu(外形框_卷帘菜单), QStringLiteral("卷帘式菜单_采购"));
  // The position in this list is the group number, so it has to agree with constants such as
  // kWholeStore, kBySupplier and kByHeadcount.
  for (const char* caption : {"整库采购订单", "供应商订单", "试剂组别订单", "自定义模块订单", "体检人数订单"})
    卷帘式菜单_采购->add_group(QString::fromUtf8(caption));
  // This group has a single fixed item. fill_purchase_rollup_menu starts at kBySupplier and
  // therefore does not remove it.
  卷帘式菜单_采购->add_item(kWholeStore, kWholeStoreItem, 0);
  工具条_采购1 = platform::make_narrow_tool_bar(外形框_卷帘菜单, QStringLiteral("工具条_采购1"));
  for (int i = 0; i < int(std::size(kToolbarButtons)); ++i) {
    QAction* a = core::add_tool_button(*工具条_采购1, kToolbarButtons[i]);
    // The lambda copies i, so each action reports its own position in kToolbarButtons.
    connect(a, &QAction::triggered, this, [this, i] { order_generation_toolbar(i); });
  }

  外形框_采购人数控制1 = platform::make_frame(外形框_卷帘菜单, QStringLiteral("外形框_采购人数控制1"));
  make_label(外形框_采购人数控制1, QString(), QStringLiteral("请输入体检人数："), {4, 4, 110, 22});
  编辑框_体检人数 = make_line_edit(外形框_采购人数控制1, QStringLiteral("编辑框_体检人数"), {114, 4, 100, 22});
  编辑框_体检人数->setText(QStringLiteral("1000"));
  make_label(外形框_采购人数控制1, QString(), QStringLiteral("拟购量："), {4, 30, 60, 22});
  单选框_取整进一 = named(new QRadioButton(QStringLiteral("结果取整进一"), 外形框_采购人数控制1),
                          QStringLiteral("单选框_取整进一"), {64, 30, 150, 22});
  单选框_四舍五入 = named(new QRadioButton(QStringLiteral("结果四舍五入"), 外形框_采购人数控制1),
                          QStringLiteral("单选框_四舍五入"), {64, 54, 150, 22});
  // The two radio buttons share a parent and exclude each other, so one rounding rule is in force
  // from the start.
  单选框_取整进一->setChecked(true);
  选择框_是否核减库存 = named(new QCheckBox(QStringLiteral("拟购量核减库存"), 外形框_采购人数控制1),
                              QStringLiteral("选择框_是否核减库存"), {4, 80, 200, 22});
  选择框_是否核减库存->setChecked(true);
  // Appears when the headcount group opens; place_rollup then makes room for it under the menu.
  外形框_采购人数控制1->hide();

  组合框_订单显示方式 = named(new platform::ComboBox(management), QStringLiteral("组合框_订单显示方式"), {1, 30, 218, 24});
  树型框_采购历史订单 = named(new platform::Tree(management), QStringLiteral("树型框_采购历史订单"));
  树型框_采购历史订单->elide_when_narrow();
  for (const char* mode : kDisplayModes) 组合框_订单显示方式->add_item(QString::fromUtf8(mode));
  工具条_采购 = platform::make_narrow_tool_bar(management, QStringLiteral("工具条_采购"));
  for (int i = 0; i < int(std::size(kManagementButtons)); ++i) {
    QAction* a = core::add_tool_button(*工具条_采购, kManagementButtons[i]);
    // Disabled because order_management_toolbar has no action for this number. The button still
    // takes its place, which keeps the numbers after it right.
    if (i == 4) a->setEnabled(false);
    connect(a, &QAction::triggered, this, [this, i] { order_management_toolbar(i); });
  }
  外形框_采购订单信息显示 = platform::make_frame(management, QStringLiteral("外形框_采购订单信息显示"));
  标签_订单信息 = make_label(外形框_采购订单信息显示, QStringLiteral("标签_订单信息"), QString(), {4, 2, 210, 22});
  标签_订单生成人员 = make_label(外形框_采购订单信息显示, QStringLiteral("标签_订单生成人员"), QString(), {4, 26, 210, 22});
  标签_订单生成时间 = make_label(外形框_采购订单信息显示, QStringLiteral("标签_订单生成时间"), QString(), {4, 50, 210, 22});
  标签_审核人 = make_label(外形框_采购订单信息显示, QStringLiteral("标签_审核人"), QString(), {4, 74, 210, 22});
  标签_审核时间 = make_label(外形框_采购订单信息显示, QStringLiteral("标签_审核时间"), QString(), {4, 98, 210, 22});

  标签_采购信息 = named(new QLabel(this), QStringLiteral("标签_采购信息"));
  // A caption longer than a narrow page leaves room for ends in "…", whole in its tip.
  platform::elide_label_text(*标签_采购信息);
  高级表格_试剂采购 = named(new platform::Grid(this), QStringLiteral("高级表格_试剂采购"));
  外形框_筛选采购供应商 = platform::make_frame(this, QStringLiteral("外形框_筛选采购供应商"));
  外形框_筛选采购供应商->resize(120, 101);
  // It lies over the grid's first rows.
  外形框_筛选采购供应商->setAutoFillBackground(true);
  // Not shown itself; its x position is the left edge at which the supplier labels are placed.
  标签_样本 = make_label(外形框_筛选采购供应商, QStringLiteral("标签_样本"), QStringLiteral("标签"), {1, 1, 118, 26});
  标签_样本->hide();
  // Shown by the hover timer while the pointer is over its place.
  外形框_筛选采购供应商->hide();

  外形框_试剂信息牌 = platform::make_frame(this, QStringLiteral("外形框_试剂信息牌"));
  选择框1 = named(new QCheckBox(QStringLiteral("开启订单试剂编辑提示"), 外形框_试剂信息牌), QStringLiteral("选择框1"),
                  {4, 6, 190, 22});
  选择框_不打印金额 = named(new QCheckBox(QStringLiteral("不打印单价与金额"), 外形框_试剂信息牌),
                            QStringLiteral("选择框_不打印金额"), {4, 34, 190, 22});
  外形框_采购试剂信息显示 = platform::make_frame(外形框_试剂信息牌, QStringLiteral("外形框_采购试剂信息显示"));
  // The names run parallel to the member pointers below: entry i names the label stored in member
  // i. Change both lists together.
  const char* const labels[] = {"标签_订单试剂名称", "标签_订单试剂起用时间", "标签_订单试剂总量", "标签_总金额",
                                "标签_月均用量",     "标签_平均价格",         "标签_月需金额",     "标签_库存情况",
                                "标签_库存测试",     "标签_采购小贴士"};
  // This sequence also becomes tip_labels_, into which show_purchase_tip writes its texts by
  // position, so it must match the sequence of purchase_tip_texts.
  QLabel** members[] = {&标签_订单试剂名称, &标签_订单试剂起用时间, &标签_订单试剂总量, &标签_总金额, &标签_月均用量,
                        &标签_平均价格,     &标签_月需金额,         &标签_库存情况,     &标签_库存测试, &标签_采购小贴士};
  // A line each, 26 pixels apart; a long name or figure wraps onto more lines, the rest move down.
  auto* tips = new QVBoxLayout(外形框_采购试剂信息显示);
  // The layout works inside the frame's border, so the border's width comes off the margins. With
  // a border of 1 the margin is 5 and the labels still start 6 pixels from the edge.
  const int frame = 外形框_采购试剂信息显示->frameWidth();
  tips->setContentsMargins(6 - frame, 8 - frame, 6 - frame, 0);
  // 4 pixels between labels at least 22 high make the step of 26.
  tips->setSpacing(4);
  for (int i = 0; i < 10; ++i) {
    *members[i] = make_label(外形框_采购试剂信息显示, QString::fromUtf8(labels[i]), QString(), {6, 8 + 26 * i, 188, 22});
    (*members[i])->setWordWrap(true);
    (*members[i])->setMinimumHeight(22);
    tips->addWidget(*members[i]);
    tip_labels_.push_back(*members[i]);
  }
  // The stretch takes the spare height, so the labels keep together at the top instead of
  // spreading out.
  tips->addStretch();
  标签_采购小贴士->setText(QStringLiteral("采购小贴士"));

  采购订单菜单 = new QMenu(QStringLiteral("采购订单"), this);
  采购订单菜单->setObjectName(QStringLiteral("采购订单"));
  // Pairs each menu text with the method it runs; a new command needs one more entry here and no
  // connection of its own.
  const std::pair<const char*, void (PurchasePage::*)()> commands[] = {
      {"生成零库存试剂订单", &PurchasePage::zero_stock_order_command},
      {"生成超下限试剂订单", &PurchasePage::below_limit_order_command},
      {"生成零库存及超下限试剂订单", &PurchasePage::zero_or_below_limit_order_command},
      {"生成当前所有试剂", &PurchasePage::all_reagents_order_command}};
  for (const auto& [text, command] : commands) {
    QAction* a = 采购订单菜单->addAction(QString::fromUtf8(text));
    a->setObjectName(a->text());
    connect(a, &QAction::triggered, this, command);
  }

  订单删除菜单 = new QMenu(QStringLiteral("订单删除"), this);
  订单删除菜单->setObjectName(QStringLiteral("订单删除"));
  QAction* delete_item = 订单删除菜单->addAction(QStringLiteral("删除当前采购订单"));
  delete_item->setObjectName(delete_item->text());
  // The menu and the tool bar's button 8 run the same method, so both go through the same checks
  // and confirmation.
  connect(delete_item, &QAction::triggered, this, &PurchasePage::delete_order);
  QAction* shortage_item = 订单删除菜单->addAction(QStringLiteral("当前订单缺货登记"));
  shortage_item->setObjectName(shortage_item->text());
  connect(shortage_item, &QAction::triggered, this, &PurchasePage::open_shortage_registration);

  时钟1 = new QTimer(this);
  时钟1->setObjectName(QStringLiteral("时钟1"));
  时钟1->setInterval(50);
}

// Connected after the controls are filled, because adding the first tab already emits a change of
// the current tab, which would otherwise reach slots that use controls not yet made.
void PurchasePage::connect_controls() {
  connect(高级选择夹_采购订单, &QTabWidget::currentChanged, this, &PurchasePage::switch_purchase_tab);
  connect(卷帘式菜单_采购, &RollUpMenu::group_opened, this, &PurchasePage::purchase_group_opened);
  connect(卷帘式菜单_采购, &RollUpMenu::item_clicked, this, &PurchasePage::purchase_item_clicked);
  connect(选择框1, &QCheckBox::clicked, this, &PurchasePage::save_edit_hint_switch);
  connect(按钮_订单模块, &QPushButton::clicked, this, &PurchasePage::open_template_window);
  connect(按钮_部门订单审核, &QPushButton::clicked, this, [this] {
    if (open_department_order_audit) open_department_order_audit();
  });
  connect(按钮_订单整合, &QPushButton::clicked, this, &PurchasePage::open_regroup_window);
  // The timer is started by build_supplier_filter_panel, so the hover check begins once a tree
  // node has been handled.
  connect(时钟1, &QTimer::timeout, this, &PurchasePage::supplier_filter_hover_tick);
  connect(高级表格_试剂采购, &platform::Grid::current_cell_changed, this, &PurchasePage::show_purchase_tip);
  // What a refused edit puts back.
  connect(高级表格_试剂采购, &platform::Grid::current_cell_changed, this, [this] { remember_cells(高级表格_试剂采购->current_row()); });
  connect(高级表格_试剂采购, &platform::Grid::double_clicked, this, &PurchasePage::handle_order_line_double_click);
  connect(高级表格_试剂采购, &platform::Grid::cell_edited, this, &PurchasePage::save_order_line_edit);
  connect(高级表格_试剂采购, &platform::Grid::choice_made, this,
          [this](int row, int column, const QString& text) {
            // Only a choice in the supplier column has something to store.
            if (column == kColSupplier) set_order_line_supplier(row, text);
          });
  connect(高级表格_试剂采购, &platform::Grid::column_width_changed, this,
          [this] { core::save_column_widths(*高级表格_试剂采购, kGridListKey); });
  // The page watches the grid for focus, which hides the supplier panel lying over it.
  高级表格_试剂采购->installEventFilter(this);
  // Another display kind means another root and other years, so the whole tree is built anew.
  connect(组合框_订单显示方式, &QComboBox::currentIndexChanged, this, [this] { fill_order_history_tree(); });
  connect(树型框_采购历史订单, &platform::Tree::item_about_to_expand, this, &PurchasePage::expand_order_history_tree);
  // Moving the selection in the tree, by mouse or keyboard, is what loads the lines.
  connect(树型框_采购历史订单, &platform::Tree::current_item_changed, this, [this] { load_order_lines(); });
  connect(树型框_采购历史订单, &platform::Tree::right_clicked, this, &PurchasePage::show_order_node_menu);
  // The left panel's width follows what the tree asks for, so a longer order name moves the grid
  // as well.
  connect(树型框_采购历史订单, &platform::Tree::wanted_width_changed, this, &PurchasePage::lay_out);
}

// Null for a number outside the tool bar, so callers have to check the result.
QAction* PurchasePage::management_button(int button) const {
  const QList<QAction*> actions = 工具条_采购->actions();
  return button >= 0 && button < actions.size() ? actions[button] : nullptr;
}

QAction* PurchasePage::toolbar_button(int button) const {
  const QList<QAction*> actions = 工具条_采购1->actions();
  return button >= 0 && button < actions.size() ? actions[button] : nullptr;
}

// ---------------------------------------------------------------- set-up and layout

void PurchasePage::enter_page() {
  // The list goes, and with it its caption and its reagent's figures beside it.
  clear_listing();
  // A whole store's order held thousands of lines: what they took goes back to the system.
  platform::give_back_memory();
  purchase_page_setup();
}

// Brings the page to its starting state: generation tab, menus read anew, default cycle and
// period, and the hint box as saved for this workstation. It does not empty the grid itself;
// enter_page does that beforehand.
void PurchasePage::purchase_page_setup() {
  frame_.reset_page_labels();
  frame_.select_page_label(QStringLiteral("标签_试剂采购"));
  frame_.show_tab(3);
  lay_out();
  {
    // Back to the generation page without the page switch's own emptying and tree building.
    const QSignalBlocker quiet(高级选择夹_采购订单);
    // With signals blocked switch_purchase_tab does not run.
    高级选择夹_采购订单->setCurrentIndex(0);
  }
  fill_purchase_rollup_menu();
  组合框_采购周期->set_current_index(1);
  组合框_试剂使用时长->set_current_index(1);
  // No default here: an absent key leaves the box unticked.
  选择框1->setChecked(workstation_ini().read(kEditSection, kEditHintKey) == QStringLiteral("是"));
}

// The left panel is as wide as the order tree needs to show its orders' times whole, within a
// third of the page.
int PurchasePage::left_width() const {
  // The limits are 222 and two fifths of the page. On a page 1000 wide, a tree wanting 300 gives
  // 342, one wanting 500 is held at 400, and one wanting 100 is raised to 222. Below 555 the upper
  // limit is lifted to 222 as well, because std::clamp needs its bounds in order.
  const int page_width = frame_.page_area_size().width();
  // On a narrow page the orders' names still show whole: up to two fifths of it.
  return std::clamp(树型框_采购历史订单->wanted_width() + kOrderToolBarWidth + 4, 222, std::max(page_width * 2 / 5, 222));
}

// Places everything from the frame's page area, outer frames before what they contain. Some later
// steps read sizes set by earlier ones, so their order matters.
void PurchasePage::lay_out() {
  const QSize page = frame_.page_area_size();
  const int h = std::max(page.height(), 200);
  const int left = left_width();
  // Keeps 200 pixels for the grid beside the 200 of the information board. With a left panel of
  // 222 the page is laid out at least 622 wide, even if the visible area is smaller.
  const int w = std::max(page.width(), left + 200 + 200);
  外形框_试剂采购1->setGeometry(0, 0, left, h);
  高级选择夹_采购订单->setGeometry(1, 1, left - 2, h - 2);
  // Uses the tab page's real height if it has one, and otherwise an estimate that leaves 30 pixels
  // for the tab bar and borders.
  const int tab_height = 高级选择夹_采购订单->widget(0)->height() > 0 ? 高级选择夹_采购订单->widget(0)->height() : h - 30;
  // The buttons above end at 80 (56 + 24), so the menu's frame starts just under them.
  外形框_卷帘菜单->setGeometry(0, 85, 220, std::max(tab_height - 85, 0));
  // Reads the height of the frame set in the line before.
  place_rollup(卷帘式菜单_采购->current_group() == kByHeadcount);
  标签_采购信息->setGeometry(left, 0, w - left, 30);
  place_grid();
  // place_grid has just given the information board its height, from which this frame takes what
  // is left under the two check boxes.
  外形框_采购试剂信息显示->setGeometry(0, 70, 200, std::max(外形框_试剂信息牌->height() - 70, 0));
  place_order_tree();
}

// Works out the same minimum sizes as lay_out, because switch_purchase_tab calls it alone. Change
// the figures in both places.
void PurchasePage::place_grid() {
  const QSize page = frame_.page_area_size();
  const int h = std::max(page.height(), 200);
  const int left = left_width();
  const int w = std::max(page.width(), left + 200 + 200);
  高级表格_试剂采购->setGeometry(left, 30, w - 200 - left, h - 30);
  外形框_试剂信息牌->setGeometry(w - 200, 30, 200, h - 30);
}

// Divides the management tab between the tree and the order information. load_order_lines calls it
// as well, since selecting an order or leaving it changes the division.
void PurchasePage::place_order_tree() {
  // Within the order page, down to its foot; a chosen order's information takes the foot.
  QWidget* management = 高级选择夹_采购订单->widget(1);
  const int page_height = management->height() > 0 ? management->height() : 高级选择夹_采购订单->height() - 30;
  const int width = 高级选择夹_采购订单->width() - kOrderToolBarWidth - 2;
  // Room for five label rows, the last ending at 98 + 22 = 120. With a page 600 high the tree gets
  // 600 - 60 - 127 = 413 when an order is selected and 540 otherwise.
  const int information = history_depth() >= 4 ? 127 : 0;
  const int tree_top = 60;
  const int tree_height = std::max(page_height - tree_top - information, 0);
  树型框_采购历史订单->setGeometry(1, tree_top, width, tree_height);
  // The display box over the tree only, so that the tool bar runs the page's whole height beside
  // them, with room for its captions.
  组合框_订单显示方式->setGeometry(1, 30, width, 24);
  // Tree and information together fill the page, so the bar keeps its height whether the
  // information is shown or not: 598 in a page of 600.
  工具条_采购->setGeometry(1 + width, 2, kOrderToolBarWidth, tree_top + tree_height + information - 2);
  外形框_采购订单信息显示->setGeometry(0, tree_top + tree_height, width + 1, information);
}

// Shares the frame between the roll-up menu and the headcount entry below it. In a frame 500 high
// the menu gets 393 with the entry shown and the full 500 without. A frame too low gives the menu
// 0, not a negative height.
void PurchasePage::place_rollup(bool headcount_panel) {
  const int frame_height = 外形框_卷帘菜单->height();
  const int rollup_height = headcount_panel ? std::max(frame_height - 107, 0) : frame_height;
  卷帘式菜单_采购->setGeometry(1, 0, 180, rollup_height);
  工具条_采购1->setGeometry(181, 0, 38, rollup_height);
  外形框_采购人数控制1->setGeometry(0, rollup_height, 220, headcount_panel ? 108 : 0);
  外形框_采购人数控制1->setVisible(headcount_panel);
}

// Reads the items of the groups from kBySupplier to kByHeadcount again. A group that fails is
// remembered while the others are still filled, and one message at the end covers them together.
void PurchasePage::fill_purchase_rollup_menu() {
  bool read = true;
  for (int group = kBySupplier; group <= kByHeadcount; ++group) {
    卷帘式菜单_采购->clear_group(group);
    bool group_read = false;
    for (const RollUpItem& item : rollup_items(frame_.database(), group, &group_read))
      卷帘式菜单_采购->add_item(group, item.caption, item.number);
    read = read && group_read;
  }
  // Chooses the first item of the open group; if that group came back empty, the call has no
  // effect.
  卷帘式菜单_采购->set_current_group_item(0);
  if (!read) report_read_failure();
}

// Takes the page back to an empty list: header row, no supplier filter, and no caption or figures
// left over from the former lines. The order tree is not touched, so callers that changed it fill
// it themselves.
void PurchasePage::clear_listing() {
  高级表格_试剂采购->set_row_count(1);
  filtered_supplier_.clear();
  标签_采购信息->clear();
  for (QLabel* l : tip_labels_) l->clear();
  // The tip heading is itself one of tip_labels_ and was emptied by the loop, so its text is put
  // back.
  标签_采购小贴士->setText(QStringLiteral("采购小贴士"));
  for (QLabel* l : {标签_订单信息, 标签_订单生成人员, 标签_订单生成时间, 标签_审核人, 标签_审核时间}) l->clear();
}

// The two tabs use the same grid for different lines, so switching empties it. The management tab
// then starts with the first display kind and a freshly read tree.
void PurchasePage::switch_purchase_tab(int tab) {
  clear_listing();
  if (tab == 1) {
    {
      // A changed index would fill the tree through its signal and the call below would fill it
      // again. An unchanged index emits nothing, so the explicit call is the one that can be
      // relied on.
      const QSignalBlocker quiet(组合框_订单显示方式);
      组合框_订单显示方式->set_current_index(0);
    }
    fill_order_history_tree();
  }
  place_grid();
}

// Opening a group empties the list and marks the group's first item, but generates no order; that
// takes a click on an item.
void PurchasePage::purchase_group_opened(int group) {
  clear_listing();
  place_rollup(group == kByHeadcount);
  卷帘式菜单_采购->set_current_group_item(0);
}

void PurchasePage::hide_supplier_filter_panel() { 外形框_筛选采购供应商->hide(); }

// Runs every 50 ms and shows the supplier panel while the pointer is over it. Polling is needed
// because a hidden widget receives no mouse events that could announce the pointer's arrival.
void PurchasePage::supplier_filter_hover_tick() {
  const int tab = 高级选择夹_采购订单->currentIndex();
  // On another main page or on the generation tab the panel has nothing to filter and must not
  // stay visible.
  if (core::program_values().current_main_page != 4 || tab == 0) {
    外形框_筛选采购供应商->hide();
    return;
  }
  if (tab != 1) return;
  const int node = 树型框_采购历史订单->current_item();
  // Root nodes and empty lists have no suppliers to choose from.
  if (树型框_采购历史订单->item_depth(node) < 2 || 高级表格_试剂采购->row_count() < 2) {
    外形框_筛选采购供应商->hide();
    return;
  }
  core::ProgramValues& v = core::program_values();
  // A hidden panel keeps its position and size, so its rectangle can be tested before it appears.
  const QRect r(外形框_筛选采购供应商->mapToGlobal(QPoint(0, 0)), 外形框_筛选采购供应商->size());
  // The rectangle and the pointer are also stored in the program-wide values. QRect's right and
  // bottom are the last pixels inside: left 10 and width 120 give right 129.
  v.hover_rect = {r.left(), r.top(), r.right(), r.bottom()};
  const QPoint p = QCursor::pos();
  v.hover_point = {p.x(), p.y()};
  外形框_筛选采购供应商->setVisible(r.contains(p));
}

// Saved with each click, without a separate save step. purchase_page_setup ticks the box just for
// 是, so an absent key or any other text reads as off.
void PurchasePage::save_edit_hint_switch() {
  workstation_ini().write(kEditSection, kEditHintKey, 选择框1->isChecked() ? QStringLiteral("是") : QStringLiteral("否"));
}

void PurchasePage::show_purchase_page_tips() {
  const QString rollup_tip = QStringLiteral(
      "[生成订单]功能使用方法：\r\n\r\n1、[整库采购订单]：生成目前试剂信息库中所在没有停用的试剂，并自动生成采购数量；\r\n\r\n"
      "2、[供应商订单]：按列表中所显示的供应商来生成相应的试剂信息，并自动生成采购数量；\r\n\r\n"
      "3、[试剂组别订单]：按试剂的组别归类生成采购订单并自动计算采购数量；\r\n\r\n"
      "4、[自定义模块订单]：按列表中所显示的订单模块来生成采购订单并计算采购数量；\r\n\r\n"
      "5、[体检人数采购订单]：按体检项目所用的试剂和体检人数计算采购数量，步骤如下：\r\n"
      "   A、在[订单模块编辑]中添加一个按体检模块；\r\n"
      "   B、把该模块的体检项目所用试剂关联到模块中，并填写每人所需的测试数；\r\n"
      "   C、在下方输入体检人数，选择取整方式及是否核减库存；\r\n"
      "   D、单击列表中的模块名称，软件自动计算各试剂的拟购量；\r\n"
      "   E、核对后单击[保存订单]保存采购订单。"
      "\r\n\r\n6、通过各种方法生成的订单必须保存后，[订单管理]中才能显示出！！");
  // One table joins the controls to their tips, so a new control needs a row here and no further
  // call.
  const std::pair<QWidget*, QString> tips[] = {
      {卷帘式菜单_采购, rollup_tip},
      {按钮_订单整合,
       QStringLiteral("[订单重组]：是指要对已生成的各种采购订单进行整合时，可以使用[订单重组]功能对订单重新编辑，并将重组后的订单"
                      "显示在[订单管理]中的[重组订单]中。。")},
      {按钮_订单模块,
       QStringLiteral("为了加快试剂订单生成的速度，你可以使用[订单模块编辑]功能进行采购订单模块的设置,单击进入设置界面。")},
      {按钮_部门订单审核,
       QStringLiteral("  [部门订单审核]是指审核各组长在组长界面生成的采购订单上报的订单，审核后的订单将显示在[订单管理]界面中，"
                      "\r\n\r\n并显示在[重组订单]中。")},
      {树型框_采购历史订单,
       QStringLiteral("操作说明：\r\n\r\n1、右键单击订单名称，弹出订单维护菜单，你可以删除当前选中订单、对当前订单进行缺货登记；"
                      "\r\n\r\n2、对订单进行缺货登记后，在软件启动时将弹出缺货警示窗口。")},
      {高级表格_试剂采购,
       QStringLiteral("订单信息编辑方法：\r\n\r\n1、在[生成订单]界面：双击[供应商]、[拟购]、[单价]列可以修改试剂信息，双击其他列直接"
                      "删除记录；\r\n\r\n2、在[订单管理]界面：双击[供应商]、[拟购]、[单价]列修改信息并实时保存，双击其他列询问是否"
                      "删除；\r\n\r\n3、在[订单管理]界面：单击订单信息后，鼠标移动到表格左上方，将弹出本次订单的所有供应商名称，选择"
                      "\r\n\r\n   相应供应商名称，将按供应商筛选显示试剂信息，你可对此信息进行打印等操作。")},
      {外形框_采购试剂信息显示,
       QStringLiteral("采购小贴士时时刻刻为你采购试剂提供服务：\r\n\r\n1、只有出库或报损二次以上的试剂[采购小贴士]才能提供准确的采购"
                      "服务；启用时间是：第一次出库或报损的时间\r\n\r\n2、当启用时间为空时为试剂还未有出库记录；当启用时"
                      "间正常而[月均用量]、[月均金额]出现INF字样时，说明只有一次出库或报损记录。\r\n\r\n3、当启用时间为空"
                      "时[月均用量]、[月均金额]出现IND字样时，试剂没有任何入库、出库记录。\r\n\r\n4、有库存试剂而库存测试为0时，说明"
                      "未在试剂信息中定义[可测次数]。")},
      {单选框_四舍五入, QStringLiteral("选中时拟采购数量按四舍五入计算。")},
      {单选框_取整进一, QStringLiteral("选中时拟采购数量有小数时均进一计算。")},
      {选择框_是否核减库存, QStringLiteral("选中时拟采购数量会根据库存数量计算。")},
      {编辑框_体检人数,
       QStringLiteral("这里输入体检人数后，单击[按模块生成试剂订单]中的模块名称，软件会自动按你的体检数量来生成需要采购试剂。")},
      {组合框_订单显示方式, QStringLiteral("单击可以更改树形框中订单的显示方式，软件提供四种订单编排方式。")},
      {组合框_采购周期, QStringLiteral("这里可以设置一次试剂采购量要使用的时间周期。")},
      {选择框_不打印金额, QStringLiteral("开启打印报表时是否显示试剂单价和金额，选中为开启，未选中为关闭。")},
      {选择框1, QStringLiteral("开启生成采购订单时操作提示信息框，选中为开启，未选中为关闭。")},
  };
  for (const auto& [control, tip] : tips) control->setToolTip(tip);
}

// Receives the events of the grid and of the supplier labels, on which the filter was installed.
bool PurchasePage::eventFilter(QObject* watched, QEvent* event) {
  // Focus entering the grid means that the user has turned to the lines. The event is passed on,
  // since the grid needs it too.
  if (watched == 高级表格_试剂采购 && event->type() == QEvent::FocusIn) hide_supplier_filter_panel();
  if (event->type() == QEvent::MouseButtonPress)
    for (size_t i = 0; i < supplier_labels_.size(); ++i)
      if (watched == supplier_labels_[i]) {
        filter_order_lines_by_supplier(int(i));
        // Ends the search at the label found and keeps the press from going any further.
        return true;
      }
  return QWidget::eventFilter(watched, event);
}

// ---------------------------------------------------------------- grid and caption

void PurchasePage::set_purchase_grid_columns() {
  // Resets the grid for a new list: header row alone, columns, widths and titles set, editing off.
  // What is remembered about the former lines goes as well, so this has to run before lines are
  // filled in and before filtered_supplier_ is set.
  platform::Grid& grid = *高级表格_试剂采购;
  grid.set_row_count(1);
  // Prices belong to the lines just removed; one left behind could be taken for a new line with
  // the same key.
  listed_prices_.clear();
  filtered_supplier_.clear();
  grid.set_editable(false);
  // The supplier choices are emptied here, so callers load them again afterwards with
  // load_supplier_choices.
  grid.set_column_choices(kColSupplier, {});
  if (grid.column_count() != kGridHeaders.size()) grid.set_column_count(kGridHeaders.size());
  core::load_column_widths(grid, kGridListKey, kGridDefaultWidths);
  for (int c = 0; c < kGridHeaders.size(); ++c) grid.put_cell(0, c, kGridHeaders[c]);
  core::hide_key_columns(grid);
  // The lines' stored order is kept for the code, not shown as a second 序号.
  grid.set_column_width(kColSequence, 0);
  core::mark_reagent_columns(grid);
  // Suppliers of one city and groups of one kind part only at their ends: whole, also where the
  // grid would fit without scrolling if they were cut.
  grid.set_whole_columns({kColSpecification, kColMaker, kColSupplier, kColGroup});
}

// The first line chosen at the column a keeper reads or edits first; the list still opens at its
// left edge, its numbers and tender codes in view, however far right that column lies.
void PurchasePage::choose_first_line(int column) {
  platform::Grid& grid = *高级表格_试剂采购;
  grid.select_cell(1, column);
  // Comes after the selection, because selecting a cell scrolls it into view and would undo this.
  grid.horizontalScrollBar()->setValue(0);
}

std::optional<double> PurchasePage::listed_total() const {
  // The lines' amounts as saved, not their cells rounded to the fen: a total rounded once.
  const platform::Grid& grid = *高级表格_试剂采购;
  // Three lines of one piece at 0.335 add up to 1.005 and are rounded once, whereas cells rounded
  // to 0.34 would add up to 1.02.
  platform::MillionthsTotal total;
  for (int r = 1; r < grid.row_count(); ++r)
    total.add_value(platform::to_number(grid.cell_text(r, kColQuantity)), line_price(r));
  return total.yuan();
}

// Writes the line above the grid from the rows as they stand, so it is called after each change to
// them. The generation tab names the days and the chosen item, the management tab the tree node
// and, when filtered, the supplier.
void PurchasePage::update_purchase_info_caption() {
  const platform::Grid& grid = *高级表格_试剂采购;
  const QString total = platform::total_caption_text(listed_total());
  // The tab picks the wording. Line counts leave out the header, so a grid of 6 rows is announced
  // as 5 lines.
  const int tab = 高级选择夹_采购订单->currentIndex();
  if (tab == 0)
    标签_采购信息->setText(QStringLiteral(" 在未来〖") + QString::number(cycle_days()) +
                           QStringLiteral("〗天内应向〖") + chosen_item_caption() +
                           QStringLiteral("〗采购如下,共计：") + total);
  else if (tab == 1 && !filtered_supplier_.isEmpty())
    标签_采购信息->setText(QStringLiteral("  定单[") +
                           树型框_采购历史订单->item_caption(树型框_采购历史订单->current_item()) +
                           QStringLiteral("--") + filtered_supplier_ + QStringLiteral("]采购订单有") +
                           QString::number(grid.row_count() - 1) + QStringLiteral("条试剂信息,合计金额：") + total);
  else if (tab == 1)
    标签_采购信息->setText(QStringLiteral("  定单号为〖") +
                           树型框_采购历史订单->item_caption(树型框_采购历史订单->current_item()) +
                           QStringLiteral("〗采购订单有") + QString::number(grid.row_count() - 1) +
                           QStringLiteral("条试剂信息,合计金额：") + total);
}

// ---------------------------------------------------------------- editing lines

void PurchasePage::remember_cells(int row) {
  remembered_row_ = row;
  remembered_cells_.clear();
  for (int c = 0; c < 高级表格_试剂采购->column_count(); ++c) remembered_cells_ << 高级表格_试剂采购->cell_text(row, c);
}

qint64 PurchasePage::price_key(int row) const {
  const platform::Grid& grid = *高级表格_试剂采购;
  const qint64 line = grid.cell_text(row, kColLineId).toLongLong();
  return line > 0 ? line : -grid.cell_text(row, kColReagentId).toLongLong();
}

// Weighs the cell's text against the price listed for the line, if there is one, and falls back on
// the number in the cell. This lets the totals use a price with more decimals than the cell shows.
double PurchasePage::line_price(int row) const {
  const QString shown = 高级表格_试剂采购->cell_text(row, kColPrice);
  const auto listed = listed_prices_.constFind(price_key(row));
  return platform::entered_price_shown(shown, listed != listed_prices_.cend() ? std::optional(*listed) : std::nullopt)
      .value_or(platform::to_number(shown));
}

// Puts back an entry that was refused. The amount and the supplier's id go back with it, since
// they belong to the cells that can be edited. Nothing happens if another row has been remembered
// meanwhile, as its texts would overwrite the wrong line.
void PurchasePage::restore_cell(int row, int column) {
  if (row != remembered_row_ || row < 1) return;
  for (const int c : {column, int(kColAmount), int(kColSupplierId)})
    if (c < remembered_cells_.size()) 高级表格_试剂采购->put_cell(row, c, remembered_cells_[c]);
}

// Shows the message for a write that did not go through and returns true, upon which the caller
// has to stop. False means Done, and nothing was shown. audited_text is a whole sentence, while
// creator_tail just completes the one about who made the order.
bool PurchasePage::report_refused_write(const WriteOutcome& outcome, const QString& audited_text,
                                        const QString& creator_tail) {
  QString text;
  int icon = platform::kIconInformation;
  switch (outcome.status) {
    case OrderWrite::Done:
      return false;
    case OrderWrite::Audited:
      text = audited_text;
      break;
    case OrderWrite::NotCreator:
      text = QStringLiteral("订单〖") + outcome.order_number + QStringLiteral("〗由[ ") + outcome.creator +
             QStringLiteral(" ]生成,只有[ 管理员 ]或者[ 本人 ]") + creator_tail;
      break;
    case OrderWrite::Missing:
      text = QStringLiteral("该订单试剂信息已不存在，请重新选择订单！");
      break;
    case OrderWrite::Deleted:
      // Deleted at another workstation since the list was read: the supplier choices are read again.
      platform::desktop().message(outcome.refusal, platform::kIconError, core::kTipTitleAscii, window());
      if (!load_supplier_choices()) report_read_failure();
      return true;
    default:
      // The remaining statuses are failures and not refusals, so they take the path that may read
      // the page again when the outcome is unknown.
      order_write_failed(QStringLiteral("订单试剂信息保存失败，请重试！"), platform::kIconError, core::kTipTitleAscii,
                         QStringLiteral("订单[") + current_node_caption() + QStringLiteral("]"));
      return true;
  }
  platform::desktop().message(text, icon, core::kTipTitleAscii, window());
  return true;
}

// Removes the selected line. On the generation tab the row simply goes, as nothing is stored yet.
// On the management tab the order is checked, the user asked and the stored line deleted before
// the grid changes.
void PurchasePage::delete_order_line() {
  platform::Grid& grid = *高级表格_试剂采购;
  const int row = grid.current_row();
  const int tab = 高级选择夹_采购订单->currentIndex();
  if (row < 1) return;
  if (tab == 0) {
    grid.delete_row(row);
    core::renumber_grid_rows(grid);
    update_purchase_info_caption();
    return;
  }
  if (tab != 1) return;
  const qint64 id = grid.cell_text(row, kColLineId).toLongLong();
  const QString name = grid.cell_text(row, kColName);
  platform::Database& db = frame_.database();
  const Actor actor = current_actor();
  // Checked before the question, so the user is not asked to confirm a deletion that the order's
  // state forbids.
  const WriteOutcome checked = check_line_order(db, id, actor);
  if (report_refused_write(checked,
                           QStringLiteral("订单[") + checked.order_number +
                               QStringLiteral("]已审核,不能删除订单试剂信息,请取消订单审核后执行本操作!"),
                           QStringLiteral("才能删除订单试剂信息!")))
    return;
  if (platform::desktop().message(QStringLiteral("你确定将试剂名称为[") + name + QStringLiteral("]的试剂信息从列表中删除吗？"),
                                  platform::kYesNo | platform::kIconWarning, core::kTipTitle,
                                  window()) != platform::kAnswerYes) {
    update_purchase_info_caption();
    return;
  }
  // The namespace is written out because the member of the same name hides the free function.
  const WriteOutcome deleted = purchasing::delete_order_line(db, id, name, actor);
  // The order may have been audited while the question was open, so the delete can still be
  // refused after the first check passed.
  if (deleted.status == OrderWrite::Audited || deleted.status == OrderWrite::NotCreator) {
    report_refused_write(deleted,
                         QStringLiteral("订单[") + deleted.order_number +
                             QStringLiteral("]已审核,不能删除订单试剂信息,请取消订单审核后执行本操作!"),
                         QStringLiteral("才能删除订单试剂信息!"));
    return;
  }
  if (deleted.status != OrderWrite::Done) {
    order_write_failed(QStringLiteral("试剂名称为[") + name + QStringLiteral("]的试剂信息删除失败！"),
                       platform::kIconError, core::kStudioTitle,
                       QStringLiteral("订单[") + current_node_caption() + QStringLiteral("]"));
    update_purchase_info_caption();
    return;
  }
  platform::desktop().message(QStringLiteral("试剂名称为[") + name + QStringLiteral("]的试剂信息删除成功！"),
                              platform::kIconInformation, core::kStudioTitle, window());
  // The row goes after the stored line is gone; a failed delete leaves it listed.
  grid.delete_row(row);
  core::renumber_grid_rows(grid);
  update_purchase_info_caption();
}

// A double click on supplier, quantity or price opens the cell for editing; on any other column it
// asks for the line's deletion. Header rows are ignored.
void PurchasePage::handle_order_line_double_click(int row, int column) {
  platform::Grid& grid = *高级表格_试剂采购;
  const int tab = 高级选择夹_采购订单->currentIndex();
  if ((tab != 0 && tab != 1) || row < 1) return;
  // Asks the database again, so an audit made at another workstation stops the change here.
  if (tab == 1 && is_order_audited()) {
    platform::desktop().message(QStringLiteral("订单试剂信息已被审核，不能执行修改操作！"), platform::kIconInformation,
                                core::kTipTitleAscii, window());
    return;
  }
  if (column == kColSupplier || column == kColQuantity || column == kColPrice) {
    // Taken before editing starts, while the cells still hold the accepted values.
    remember_cells(row);
    grid.set_editable(true);
    // The table's own items do not count the header: grid row 1 is item row 0.
    grid.editItem(grid.item(row - 1, column));
    return;
  }
  grid.set_editable(false);
  delete_order_line();
}

// Takes over an edited quantity or price. The entry is checked, written if it belongs to a stored
// line, and after that the amount, the remembered row and the caption are brought up to date. A
// refusal at either stage restores the row and ends the method.
void PurchasePage::save_order_line_edit(int row, int column) {
  platform::Grid& grid = *高级表格_试剂采购;
  if (row < 1 || (column != kColQuantity && column != kColPrice)) return;
  if (const auto refusal = validate_cell_edit(column == kColQuantity ? EditedCell::Quantity : EditedCell::Price,
                                              grid.cell_text(row, kColQuantity), grid.cell_text(row, kColPrice))) {
    show_refusal(*refusal, window());
    restore_cell(row, column);
    return;
  }
  // A price just typed is rounded to two decimals, 12.346 becoming 12.35. When the quantity was
  // edited the price comes from line_price, so a listed price with more decimals is not cut down
  // to what the cell shows.
  const double price = column == kColPrice ? platform::rounded(platform::to_number(grid.cell_text(row, kColPrice)), 2)
                                           : line_price(row);
  const double quantity = platform::to_number(grid.cell_text(row, kColQuantity));
  const qint64 id = grid.cell_text(row, kColLineId).toLongLong();
  // Lines on the generation tab are not stored yet, so their changes stay in the grid until the
  // order is saved.
  if (高级选择夹_采购订单->currentIndex() == 1 && id > 0) {
    platform::Database& db = frame_.database();
    const WriteOutcome saved = column == kColQuantity ? set_line_quantity(db, id, quantity, current_actor())
                                                      : set_line_price(db, id, price, current_actor());
    if (report_refused_write(saved, QStringLiteral("订单试剂信息已被审核，不能执行修改操作！"),
                             QStringLiteral("才能编辑订单!"))) {
      restore_cell(row, column);
      return;
    }
  }
  if (column == kColPrice) {
    grid.put_cell(row, kColPrice, platform::amount_text(price));
    // Replaces the listed price, which would otherwise still be the old one when the total is
    // worked out below.
    listed_prices_.insert(price_key(row), price);
  }
  // The amount is computed from the values, not from the cell texts: 12.35 times 4 gives 49.4.
  grid.put_cell(row, kColAmount, platform::amount_text(price * quantity));
  // The accepted values become the state that a later refusal goes back to.
  remember_cells(row);
  update_purchase_info_caption();
}

// Follows a choice in the supplier column. A stored line is written at once; for an unsaved one
// just the hidden id changes and is used when the order is saved.
void PurchasePage::set_order_line_supplier(int row, const QString& name) {
  platform::Grid& grid = *高级表格_试剂采购;
  // The key listed with the name: a supplier deleted since is refused by the write or the save.
  const qint64 supplier = supplier_keys_.value(name);
  const qint64 id = grid.cell_text(row, kColLineId).toLongLong();
  if (高级选择夹_采购订单->currentIndex() == 1 && id > 0 && supplier > 0) {
    const WriteOutcome saved = set_line_supplier(frame_.database(), id, supplier, current_actor(), name);
    if (report_refused_write(saved, QStringLiteral("订单试剂信息已被审核，不能执行修改操作！"),
                             QStringLiteral("才能编辑订单!"))) {
      // Brings back the former name together with its id, so the two cells keep naming the same
      // supplier.
      restore_cell(row, kColSupplier);
      return;
    }
  }
  // The id has to follow the name shown; a name without a known key leaves the cell empty instead
  // of keeping the former supplier's id.
  grid.put_cell(row, kColSupplierId, supplier > 0 ? QString::number(supplier) : QString());
  remember_cells(row);
}

// Shows the usage figures of the selected reagent beside the grid. It runs whenever the current
// cell changes and reads the database each time, so anything slow added here is felt when moving
// through the list.
void PurchasePage::show_purchase_tip() {
  const platform::Grid& grid = *高级表格_试剂采购;
  const int row = grid.current_row();
  if (grid.row_count() < 2 || row < 1) return;
  const UsageFigures figures = usage_figures(frame_.database(), grid.cell_text(row, kColReagentId).toLongLong());
  const QStringList texts = purchase_tip_texts(grid.cell_text(row, kColName), figures);
  // Text i goes to label i, in the sequence create_controls stored them. The shorter of the two
  // lists ends the loop.
  for (int i = 0; i < texts.size() && i < int(tip_labels_.size()); ++i) tip_labels_[size_t(i)]->setText(texts[i]);
  标签_采购小贴士->setText(QStringLiteral("采购小贴士"));
}

}  // namespace purchasing
