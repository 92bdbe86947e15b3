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
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>

#include "core/installation.h"
#include "core/message_titles.h"
#include "core/operation_log.h"
#include "core/page_helpers.h"
#include "core/permissions.h"
#include "core/program_values.h"
#include "core/session.h"
#include "platform/busy_cursor.h"
#include "platform/combo.h"
#include "platform/controls.h"
#include "platform/desktop.h"
#include "platform/grid.h"
#include "platform/ini_file.h"
#include "platform/texts.h"
#include "platform/tree.h"
#include "purchasing/order_data.h"
#include "purchasing/purchase_checks.h"

namespace purchasing {

namespace {

const QString kGridListKey = QStringLiteral("试剂采购列表");
const QString kGridDefaultWidths = QStringLiteral("43,100,110,75,87,90,50,51,55,51,53,70,40,40,40,40");
const QStringList kGridHeaders = {
    QStringLiteral("序号"), QStringLiteral("招标编码"), QStringLiteral("试剂名称"), QStringLiteral("试剂规格"),
    QStringLiteral("生产厂家"), QStringLiteral("供应商"), QStringLiteral("组  别"), QStringLiteral("库存"),
    QStringLiteral("拟购"), QStringLiteral("单价"), QStringLiteral("单位"), QStringLiteral("金额"),
    QStringLiteral("试剂ID"), QStringLiteral("供ID"), QStringLiteral("ID"), QStringLiteral("序号")};

constexpr int kColName = 2;
constexpr int kColSupplier = 5;
constexpr int kColStock = 7;
constexpr int kColQuantity = 8;
constexpr int kColPrice = 9;
constexpr int kColAmount = 11;
constexpr int kColReagentId = 12;
constexpr int kColSupplierId = 13;
constexpr int kEditableColour = 0x0000FF;

const QString kEditSection = QStringLiteral("订单编辑");
const QString kEditHintKey = QStringLiteral("编辑提示");
const QString kWholeStoreItem = QStringLiteral("生成整库试剂");

const char* const kToolbarButtons[] = {"添加试剂", "删除试剂", "保存订单", "导出订单试剂", "打印报表"};

struct ComboItem {
  const char* text;
  int value;
};
const ComboItem kCycles[] = {{"15天一次", 15}, {"30天一次", 30}, {"60天一次", 60},
                             {"90天一次", 90}, {"120天一次", 120}, {"180天一次", 180}};
// Days back from today; three years are 1,095 days.
const ComboItem kPeriods[] = {
    {"半年内使用记录", -182}, {"一年内使用记录", -365}, {"二年内使用记录", -730}, {"三年内使用记录", -1095}};

platform::IniFile workstation_ini() { return platform::IniFile(core::settings_ini_path()); }

void show_refusal(const PurchaseRefusal& r, QWidget* parent) { platform::desktop().message(r.text, r.icon, r.title, parent); }

}  // namespace

// ---------------------------------------------------------------- roll-up menu

RollUpMenu::RollUpMenu(QWidget* parent) : QToolBox(parent) {
  connect(this, &QToolBox::currentChanged, this, [this](int group) { emit group_opened(group); });
}

int RollUpMenu::add_group(const QString& caption) {
  auto* list = new QListWidget(this);
  const int group = addItem(list, caption);
  connect(list, &QListWidget::itemClicked, this,
          [this, list, group](QListWidgetItem* item) { emit item_clicked(group, list->row(item)); });
  return group;
}

QListWidget* RollUpMenu::group_list(int group) const { return qobject_cast<QListWidget*>(widget(group)); }

void RollUpMenu::clear_group(int group) {
  if (QListWidget* list = group_list(group)) list->clear();
}

void RollUpMenu::add_item(int group, const QString& caption, qint64 number) {
  QListWidget* list = group_list(group);
  if (!list) return;
  auto* item = new QListWidgetItem(caption, list);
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

qint64 RollUpMenu::item_number(int group, int item) const {
  const QListWidget* list = group_list(group);
  const QListWidgetItem* i = list ? list->item(item) : nullptr;
  return i ? i->data(Qt::UserRole).toLongLong() : 0;
}

int RollUpMenu::current_group_item() const {
  const QListWidget* list = group_list(current_group());
  return list ? list->currentRow() : -1;
}

void RollUpMenu::set_current_group_item(int item) {
  QListWidget* list = group_list(current_group());
  if (!list || item < -1 || item >= list->count()) return;
  list->setCurrentRow(item);
}

// ---------------------------------------------------------------- the page

PurchasePage::PurchasePage(core::MainFrame& frame, QWidget* parent) : QWidget(parent), frame_(frame) {
  create_controls();
  connect_controls();
  set_purchase_grid_columns();
  lay_out();
}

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
  for (const ComboItem& c : kCycles) 组合框_采购周期->add_item(QString::fromUtf8(c.text), c.value);
  标签_取数范围 = make_label(generation, QStringLiteral("标签_取数范围"), QStringLiteral("取数范围："), {2, 30, 60, 22});
  组合框_试剂使用时长 = named(new platform::ComboBox(generation), QStringLiteral("组合框_试剂使用时长"), {64, 30, 150, 22});
  for (const ComboItem& c : kPeriods) 组合框_试剂使用时长->add_item(QString::fromUtf8(c.text), c.value);
  按钮_订单整合 = make_button(generation, QStringLiteral("按钮_订单整合"), QStringLiteral("重组订单"), {2, 56, 70, 24});
  按钮_订单模块 = make_button(generation, QStringLiteral("按钮_订单模块"), QStringLiteral("订单模块"), {74, 56, 70, 24});
  按钮_部门订单审核 =
      make_button(generation, QStringLiteral("按钮_部门订单审核"), QStringLiteral("部门订单审核"), {146, 56, 72, 24});

  外形框_卷帘菜单 = platform::make_frame(generation, QStringLiteral("外形框_卷帘菜单"), QFrame::NoFrame);
  卷帘式菜单_采购 = named(new RollUpMenu(外形框_卷帘菜单), QStringLiteral("卷帘式菜单_采购"));
  for (const char* caption : {"整库采购订单", "供应商订单", "试剂组别订单", "自定义模块订单", "体检人数订单"})
    卷帘式菜单_采购->add_group(QString::fromUtf8(caption));
  卷帘式菜单_采购->add_item(kWholeStore, kWholeStoreItem, 0);
  工具条_采购1 = named(new QToolBar(外形框_卷帘菜单), QStringLiteral("工具条_采购1"));
  工具条_采购1->setOrientation(Qt::Vertical);
  for (int i = 0; i < int(std::size(kToolbarButtons)); ++i) {
    QAction* a = 工具条_采购1->addAction(QString::fromUtf8(kToolbarButtons[i]));
    a->setObjectName(a->text());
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
  单选框_取整进一->setChecked(true);
  选择框_是否核减库存 = named(new QCheckBox(QStringLiteral("拟购量核减库存"), 外形框_采购人数控制1),
                              QStringLiteral("选择框_是否核减库存"), {4, 80, 200, 22});
  选择框_是否核减库存->setChecked(true);
  外形框_采购人数控制1->hide();

  组合框_订单显示方式 = named(new platform::ComboBox(management), QStringLiteral("组合框_订单显示方式"), {1, 30, 218, 24});
  树型框_采购历史订单 = named(new platform::Tree(management), QStringLiteral("树型框_采购历史订单"));
  工具条_采购 = named(new QToolBar(management), QStringLiteral("工具条_采购"));
  工具条_采购->setOrientation(Qt::Vertical);
  外形框_采购订单信息显示 = platform::make_frame(management, QStringLiteral("外形框_采购订单信息显示"));

  标签_采购信息 = named(new QLabel(this), QStringLiteral("标签_采购信息"));
  高级表格_试剂采购 = named(new platform::Grid(this), QStringLiteral("高级表格_试剂采购"));
  外形框_筛选采购供应商 = platform::make_frame(this, QStringLiteral("外形框_筛选采购供应商"));
  外形框_筛选采购供应商->hide();

  外形框_试剂信息牌 = platform::make_frame(this, QStringLiteral("外形框_试剂信息牌"));
  选择框1 = named(new QCheckBox(QStringLiteral("开启订单试剂编辑提示"), 外形框_试剂信息牌), QStringLiteral("选择框1"),
                  {4, 6, 190, 22});
  选择框_不打印金额 = named(new QCheckBox(QStringLiteral("打印报表时不打印金额"), 外形框_试剂信息牌),
                            QStringLiteral("选择框_不打印金额"), {4, 34, 190, 22});
  外形框_采购试剂信息显示 = platform::make_frame(外形框_试剂信息牌, QStringLiteral("外形框_采购试剂信息显示"));
  const char* const labels[] = {"标签_订单试剂名称", "标签_订单试剂起用时间", "标签_订单试剂总量", "标签_总金额",
                                "标签_月均用量",     "标签_平均价格",         "标签_月需金额",     "标签_库存情况",
                                "标签_库存测试",     "标签_采购小贴士"};
  QLabel** members[] = {&标签_订单试剂名称, &标签_订单试剂起用时间, &标签_订单试剂总量, &标签_总金额, &标签_月均用量,
                        &标签_平均价格,     &标签_月需金额,         &标签_库存情况,     &标签_库存测试, &标签_采购小贴士};
  for (int i = 0; i < 10; ++i) {
    *members[i] = make_label(外形框_采购试剂信息显示, QString::fromUtf8(labels[i]), QString(), {6, 8 + 26 * i, 188, 22});
    tip_labels_.push_back(*members[i]);
  }
  标签_采购小贴士->setText(QStringLiteral("采购小贴士"));

  采购订单菜单 = new QMenu(QStringLiteral("采购订单"), this);
  采购订单菜单->setObjectName(QStringLiteral("采购订单"));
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

  时钟1 = new QTimer(this);
  时钟1->setObjectName(QStringLiteral("时钟1"));
  时钟1->setInterval(50);
}

void PurchasePage::connect_controls() {
  connect(高级选择夹_采购订单, &QTabWidget::currentChanged, this, &PurchasePage::switch_purchase_tab);
  connect(卷帘式菜单_采购, &RollUpMenu::group_opened, this, &PurchasePage::purchase_group_opened);
  connect(卷帘式菜单_采购, &RollUpMenu::item_clicked, this, &PurchasePage::purchase_item_clicked);
  connect(选择框1, &QCheckBox::clicked, this, &PurchasePage::save_edit_hint_switch);
  connect(时钟1, &QTimer::timeout, this, &PurchasePage::supplier_filter_hover_tick);
  connect(高级表格_试剂采购, &platform::Grid::current_cell_changed, this, &PurchasePage::show_purchase_tip);
  connect(高级表格_试剂采购, &platform::Grid::double_clicked, this, &PurchasePage::handle_order_line_double_click);
  connect(高级表格_试剂采购, &platform::Grid::cell_edited, this, &PurchasePage::save_order_line_edit);
  connect(高级表格_试剂采购, &platform::Grid::choice_made, this,
          [this](int row, int column, const QString& text) {
            if (column == kColSupplier) set_order_line_supplier(row, text);
          });
  connect(高级表格_试剂采购, &platform::Grid::column_width_changed, this,
          [this] { core::save_column_widths(*高级表格_试剂采购, kGridListKey); });
  高级表格_试剂采购->installEventFilter(this);
}

QAction* PurchasePage::toolbar_button(int button) const {
  const QList<QAction*> actions = 工具条_采购1->actions();
  return button >= 0 && button < actions.size() ? actions[button] : nullptr;
}

// ---------------------------------------------------------------- set-up and layout

void PurchasePage::enter_page() {
  高级表格_试剂采购->set_row_count(1);
  purchase_page_setup();
}

void PurchasePage::purchase_page_setup() {
  frame_.reset_page_labels();
  frame_.select_page_label(QStringLiteral("标签_试剂采购"));
  frame_.show_tab(3);
  lay_out();
  {
    // Back to the generation page without the page switch's own emptying and tree building.
    const QSignalBlocker quiet(高级选择夹_采购订单);
    高级选择夹_采购订单->setCurrentIndex(0);
  }
  fill_purchase_rollup_menu();
  组合框_采购周期->set_current_index(1);
  组合框_试剂使用时长->set_current_index(1);
  // No default here: an absent key leaves the box unticked.
  选择框1->setChecked(workstation_ini().read(kEditSection, kEditHintKey) == QStringLiteral("是"));
}

void PurchasePage::lay_out() {
  const QSize page = frame_.page_area_size();
  const int h = std::max(page.height(), 200);
  const int w = std::max(page.width(), 222 + 200 + 200);
  外形框_试剂采购1->setGeometry(0, 0, 222, h);
  高级选择夹_采购订单->setGeometry(1, 1, 220, h - 2);
  const int tab_height = 高级选择夹_采购订单->widget(0)->height() > 0 ? 高级选择夹_采购订单->widget(0)->height() : h - 30;
  外形框_卷帘菜单->setGeometry(0, 85, 220, std::max(tab_height - 85, 0));
  place_rollup(卷帘式菜单_采购->current_group() == kByHeadcount);
  标签_采购信息->setGeometry(222, 0, w - 222, 30);
  place_grid();
  外形框_采购试剂信息显示->setGeometry(0, 70, 200, std::max(外形框_试剂信息牌->height() - 70, 0));
  树型框_采购历史订单->setGeometry(1, 62, 218, std::max(tab_height - 62, 0));
}

void PurchasePage::place_grid() {
  const QSize page = frame_.page_area_size();
  const int h = std::max(page.height(), 200);
  const int w = std::max(page.width(), 222 + 200 + 200);
  高级表格_试剂采购->setGeometry(222, 30, w - 200 - 222, h - 30);
  外形框_试剂信息牌->setGeometry(w - 200, 30, 200, h - 30);
}

void PurchasePage::place_rollup(bool headcount_panel) {
  const int frame_height = 外形框_卷帘菜单->height();
  const int rollup_height = headcount_panel ? std::max(frame_height - 107, 0) : frame_height;
  卷帘式菜单_采购->setGeometry(1, 0, 180, rollup_height);
  工具条_采购1->setGeometry(181, 0, 38, rollup_height);
  外形框_采购人数控制1->setGeometry(0, rollup_height, 220, headcount_panel ? 108 : 0);
  外形框_采购人数控制1->setVisible(headcount_panel);
}

void PurchasePage::fill_purchase_rollup_menu() {
  for (int group = kBySupplier; group <= kByHeadcount; ++group) {
    卷帘式菜单_采购->clear_group(group);
    for (const RollUpItem& item : rollup_items(frame_.database(), group))
      卷帘式菜单_采购->add_item(group, item.caption, item.number);
  }
  卷帘式菜单_采购->set_current_group_item(0);
}

void PurchasePage::switch_purchase_tab(int tab) {
  高级表格_试剂采购->set_row_count(1);
  const int tab_height = 高级选择夹_采购订单->widget(tab)->height();
  if (tab == 0) {
    树型框_采购历史订单->setGeometry(1, 62, 218, std::max(tab_height - 30, 0));
    外形框_采购订单信息显示->setGeometry(1, 树型框_采购历史订单->geometry().bottom() + 1, 218, 0);
  } else if (tab == 1) {
    树型框_采购历史订单->setGeometry(1, 62, 180, std::max(tab_height - 30, 0));
    工具条_采购->setGeometry(181, 62, 38, 树型框_采购历史订单->height());
    外形框_采购订单信息显示->setGeometry(1, 树型框_采购历史订单->geometry().bottom() + 1, 218, 0);
    组合框_订单显示方式->set_current_index(组合框_订单显示方式->count() > 0 ? 0 : -1);
  }
  place_grid();
}

void PurchasePage::purchase_group_opened(int group) {
  高级表格_试剂采购->set_row_count(1);
  place_rollup(group == kByHeadcount);
  卷帘式菜单_采购->set_current_group_item(0);
}

void PurchasePage::hide_supplier_filter_panel() { 外形框_筛选采购供应商->hide(); }

void PurchasePage::supplier_filter_hover_tick() {
  const int tab = 高级选择夹_采购订单->currentIndex();
  if (core::program_values().current_main_page != 4 || tab == 0) {
    外形框_筛选采购供应商->hide();
    return;
  }
  if (tab != 1) return;
  const int node = 树型框_采购历史订单->current_item();
  if (树型框_采购历史订单->item_depth(node) < 2 || 高级表格_试剂采购->row_count() < 2) {
    外形框_筛选采购供应商->hide();
    return;
  }
  core::ProgramValues& v = core::program_values();
  const QRect r(外形框_筛选采购供应商->mapToGlobal(QPoint(0, 0)), 外形框_筛选采购供应商->size());
  v.hover_rect = {r.left(), r.top(), r.right(), r.bottom()};
  const QPoint p = QCursor::pos();
  v.hover_point = {p.x(), p.y()};
  外形框_筛选采购供应商->setVisible(r.contains(p));
}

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
                      "服务；启用时间是：第一次出库或报损的时间\r\n\r\n2、当启用时间为[100年1月1日]时为试剂还未有出库记录；当启用时"
                      "间正常而[月均用量]、[月均金额]出现INF字样时，说明只有一次出库或报损记录。\r\n\r\n3、当启用时间为[100年1月1日]"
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

bool PurchasePage::eventFilter(QObject* watched, QEvent* event) {
  if (watched == 高级表格_试剂采购 && event->type() == QEvent::FocusIn) hide_supplier_filter_panel();
  return QWidget::eventFilter(watched, event);
}

// ---------------------------------------------------------------- generation

void PurchasePage::purchase_item_clicked(int group, int item) {
  高级表格_试剂采购->set_row_count(1);
  if (group == kByHeadcount) {
    generate_headcount_order();
    return;
  }
  if (group >= kWholeStore && group <= kByCustomTemplate && item >= 0) 采购订单菜单->popup(QCursor::pos());
}

void PurchasePage::zero_stock_order_command() { generate_from_usage(Collection::ZeroStock); }
void PurchasePage::all_reagents_order_command() { generate_from_usage(Collection::InUse); }
void PurchasePage::below_limit_order_command() { generate_from_usage(Collection::BelowLimit); }
void PurchasePage::zero_or_below_limit_order_command() { generate_from_usage(Collection::ZeroOrBelowLimit); }

int PurchasePage::cycle_days() const { return 组合框_采购周期->current_value(); }

QString PurchasePage::chosen_item_caption() const {
  return 卷帘式菜单_采购->item_caption(卷帘式菜单_采购->current_group(), 卷帘式菜单_采购->current_group_item());
}

void PurchasePage::report_read_failure() {
  platform::desktop().message(QStringLiteral("数据库查询失败，请稍后重试！"), platform::kIconWarning, core::kTipTitle,
                              window());
}

void PurchasePage::generate_from_usage(Collection collection) {
  if (!core::check_right(core::rights::kPurchaseOrders, window())) return;
  const int kind = 卷帘式菜单_采购->current_group();
  if (kind < kWholeStore || kind > kByCustomTemplate) return;
  platform::BusyCursor busy;
  Scope scope;
  scope.kind = kind;
  scope.item_number = 卷帘式菜单_采购->item_number(kind, 卷帘式菜单_采购->current_group_item());
  scope.item_caption = chosen_item_caption();
  const QDate today = platform::desktop().now().date();
  scope.period_from = today.addDays(组合框_试剂使用时长->current_value());
  scope.period_to = today;
  const Proposal proposal = propose_from_usage(frame_.database(), collection, scope, cycle_days());
  set_purchase_grid_columns();
  高级表格_试剂采购->set_column_choices(kColSupplier, supplier_choices(frame_.database()));
  if (!proposal.ok) {
    report_read_failure();
    return;
  }
  const double total = fill_proposal(proposal.lines, false);
  finish_generation();
  const QString days = QString::number(cycle_days());
  const QString caption = scope.item_caption;
  标签_采购信息->setText(
      kind == kBySupplier
          ? QStringLiteral(" 在未来〖") + days + QStringLiteral("〗天内应向〖") + caption + QStringLiteral("〗采购如下")
          : QStringLiteral(" 在未来〖") + days + QStringLiteral("〗天内〖") + caption + QStringLiteral("〗应采购如下"));
  标签_采购信息->setText(标签_采购信息->text() + QStringLiteral(",共计:") + platform::total_text(total));
  ask_edit_hint();
}

void PurchasePage::generate_headcount_order() {
  if (!core::check_right(core::rights::kHeadcountPurchase, window())) return;
  const std::optional<double> headcount = headcount_of(编辑框_体检人数->text());
  if (!headcount) {
    platform::desktop().message(QStringLiteral("请输入正确的体检人数！"), platform::kIconWarning, core::kTipTitle, window());
    编辑框_体检人数->setFocus();
    return;
  }
  const int item = 卷帘式菜单_采购->current_group_item();
  if (卷帘式菜单_采购->current_group() != kByHeadcount || item < 0) return;
  platform::BusyCursor busy;
  HeadcountRequest request;
  request.template_id = 卷帘式菜单_采购->item_number(kByHeadcount, item);
  request.headcount = *headcount;
  request.rounding = 单选框_四舍五入->isChecked() ? Rounding::Nearest : Rounding::Up;
  request.deduct_stock = 选择框_是否核减库存->isChecked();
  const Proposal proposal = propose_for_headcount(frame_.database(), request);
  set_purchase_grid_columns();
  高级表格_试剂采购->set_column_choices(kColSupplier, supplier_choices(frame_.database()));
  if (!proposal.ok) {
    report_read_failure();
    return;
  }
  const double total = fill_proposal(proposal.lines, true);
  finish_generation();
  标签_采购信息->setText(QStringLiteral("  [ ") + chosen_item_caption() + QStringLiteral(" ]") + 编辑框_体检人数->text() +
                         QStringLiteral("人需采购") + QString::number(proposal.lines.size()) +
                         QStringLiteral("种试剂，金额合计：￥") + platform::format_number(total, 1, true));
  QStringList undefined;
  for (const ProposedLine& l : proposal.lines)
    if (l.tests_undefined) undefined << l.name;
  if (!undefined.isEmpty())
    platform::desktop().message(QStringLiteral("以下试剂未定义测试数，无法按体检人数计算拟购量，拟购量记为0：\r\n\r\n") +
                                    undefined.join(QStringLiteral("、")),
                                platform::kIconWarning, core::kTipTitle, window());
  ask_edit_hint();
}

double PurchasePage::fill_proposal(const std::vector<ProposedLine>& lines, bool single_precision_quantities) {
  platform::GridBatch batch(*高级表格_试剂采购);
  QList<QStringList> rows;
  rows.reserve(int(lines.size()));
  double total = 0;
  int n = 0;
  for (const ProposedLine& l : lines) {
    const double amount = l.quantity * l.price;
    total += amount;
    const QString quantity = single_precision_quantities ? QString::number(double(float(l.quantity)), 'g', 6)
                                                         : QString::number(qint64(l.quantity));
    rows.append({QString::number(++n), l.tender_code, l.name, l.specification, l.maker_name, l.supplier_name, l.group,
                 platform::number_text(l.stock), quantity, platform::amount_text(l.price), l.unit,
                 platform::amount_text(amount), QString::number(l.reagent_id),
                 l.supplier_id > 0 ? QString::number(l.supplier_id) : QString(), QString(), QString()});
  }
  高级表格_试剂采购->append_rows(rows);
  return total;
}

void PurchasePage::finish_generation() {
  platform::Grid& grid = *高级表格_试剂采购;
  const int last = grid.row_count() - 1;
  if (last < 1) return;
  grid.range_alignment(1, 0, last, 15, 2);
  for (const int column : {kColSupplier, kColQuantity, kColPrice})
    grid.range_text_colour(1, column, last, column, kEditableColour);
  grid.select_cell(0, kColQuantity);
}

void PurchasePage::ask_edit_hint() {
  const int lines = 高级表格_试剂采购->row_count() - 1;
  if (lines < 1) return;
  platform::IniFile ini = workstation_ini();
  if (ini.read(kEditSection, kEditHintKey) == QStringLiteral("否")) return;  // absent counts as "是"
  const int answer = platform::desktop().message(
      QStringLiteral("采购订单生成成功，试剂记录[") + QString::number(lines) +
          QStringLiteral("]条，编辑时请注意：\r\n\r\n1、在[生成订单]界面：双击[供应商]、[拟购]、[单价]列可以修改信息，双击其他列直接"
                         "删除记录！\r\n\r\n2、在[订单管理]界面：双击[供应商]、[拟购]、[单价]列修改信息并实时保存，双击其他列询问是"
                         "否删除！\r\n\r\n是否再次弹出采购订单编辑操作提示？"),
      platform::kYesNo | platform::kIconInformation, core::kTipTitleShort, window());
  ini.write(kEditSection, kEditHintKey, answer == platform::kAnswerYes ? QStringLiteral("是") : QStringLiteral("否"));
}

// ---------------------------------------------------------------- grid and caption

void PurchasePage::set_purchase_grid_columns() {
  platform::Grid& grid = *高级表格_试剂采购;
  grid.set_row_count(1);
  grid.set_editable(false);
  grid.set_column_choices(kColSupplier, {});
  if (grid.column_count() != kGridHeaders.size()) grid.set_column_count(kGridHeaders.size());
  core::load_column_widths(grid, kGridListKey, kGridDefaultWidths);
  for (int c = 0; c < kGridHeaders.size(); ++c) grid.put_cell(0, c, kGridHeaders[c]);
}

void PurchasePage::update_purchase_info_caption() {
  const platform::Grid& grid = *高级表格_试剂采购;
  double total = 0;
  for (int r = 1; r < grid.row_count(); ++r) total += platform::to_number(grid.cell_text(r, kColAmount));
  const int tab = 高级选择夹_采购订单->currentIndex();
  if (tab == 0)
    标签_采购信息->setText(QStringLiteral(" 在未来〖") + QString::number(cycle_days()) + QStringLiteral("〗天内应向〖") +
                           chosen_item_caption() + QStringLiteral("〗采购如下,共计：￥") + platform::total_text(total));
  else if (tab == 1)
    标签_采购信息->setText(QStringLiteral("  定单号为〖") +
                           树型框_采购历史订单->item_caption(树型框_采购历史订单->current_item()) +
                           QStringLiteral("〗采购订单有") + QString::number(grid.row_count() - 1) +
                           QStringLiteral("条试剂信息,合计金额：￥") + platform::total_text(total));
}

void PurchasePage::order_generation_toolbar(int button) {
  switch (button) {
    case 1:
      delete_order_line();
      break;
    case 2:
      save_generated_order();
      break;
    default:
      break;  // adding lines, export and printing belong to their own windows
  }
}

void PurchasePage::delete_order_line() {
  platform::Grid& grid = *高级表格_试剂采购;
  const int row = grid.current_row();
  if (row < 1 || 高级选择夹_采购订单->currentIndex() != 0) return;
  grid.delete_row(row);
  core::renumber_grid_rows(grid);
  update_purchase_info_caption();
}

void PurchasePage::save_generated_order() {
  const platform::Grid& grid = *高级表格_试剂采购;
  OrderSaveEntry entry;
  entry.may_save = core::has_right(core::rights::kPurchaseOrders);
  entry.user_name = core::session().current_user_name;
  NewOrder order;
  for (int r = 1; r < grid.row_count(); ++r) {
    entry.lines.push_back({grid.cell_text(r, kColSupplier), grid.cell_text(r, kColSupplierId),
                           grid.cell_text(r, kColQuantity), grid.cell_text(r, kColPrice)});
    order.lines.push_back({grid.cell_text(r, kColReagentId).toLongLong(),
                           qint64(platform::to_number(grid.cell_text(r, kColSupplierId))),
                           platform::to_number(grid.cell_text(r, kColStock)),
                           platform::to_number(grid.cell_text(r, kColQuantity)),
                           platform::to_number(grid.cell_text(r, kColPrice))});
  }
  if (const auto refusal = validate_order_save(entry)) {
    show_refusal(*refusal, window());
    return;
  }
  order.caption = chosen_item_caption();
  order.kind = 卷帘式菜单_采购->current_group();
  order.user_name = core::session().current_user_name;
  order.time = platform::desktop().now();
  const SaveResult saved = save_order(frame_.database(), order);
  if (saved.status != SaveStatus::Done) {
    platform::desktop().message(QStringLiteral("订单保存失败"), platform::kIconError, core::kTipTitle, window());
    return;
  }
  platform::desktop().message(QStringLiteral("订单〖") + saved.order_number +
                                  QStringLiteral("〗保存成功,你可以在[采购订单管理]中查看详细订单信息！"),
                              platform::kIconInformation, core::kTipTitle, window());
  core::write_operation_log(frame_.database(), QStringLiteral("采购订单"),
                            QStringLiteral("生成采购订单号为:") + saved.order_number);
}

void PurchasePage::handle_order_line_double_click(int row, int column) {
  platform::Grid& grid = *高级表格_试剂采购;
  if (高级选择夹_采购订单->currentIndex() != 0 || row < 1) return;
  if (column == kColSupplier || column == kColQuantity || column == kColPrice) {
    grid.set_editable(true);
    grid.editItem(grid.item(row - 1, column));
    return;
  }
  grid.set_editable(false);
  delete_order_line();
}

void PurchasePage::save_order_line_edit(int row, int column) {
  platform::Grid& grid = *高级表格_试剂采购;
  if (row < 1 || (column != kColQuantity && column != kColPrice)) return;
  const QString text = grid.cell_text(row, column);
  if (const auto refusal =
          validate_cell_edit(column == kColQuantity ? EditedCell::Quantity : EditedCell::Price, text)) {
    show_refusal(*refusal, window());
    return;
  }
  double price = platform::to_number(grid.cell_text(row, kColPrice));
  if (column == kColPrice) {
    price = std::round(price * 100) / 100;
    grid.put_cell(row, kColPrice, platform::amount_text(price));
  }
  grid.put_cell(row, kColAmount, platform::amount_text(price * platform::to_number(grid.cell_text(row, kColQuantity))));
  update_purchase_info_caption();
}

void PurchasePage::set_order_line_supplier(int row, const QString& name) {
  const qint64 id = supplier_id_by_name(frame_.database(), name);
  高级表格_试剂采购->put_cell(row, kColSupplierId, id > 0 ? QString::number(id) : QString());
}

void PurchasePage::show_purchase_tip() {
  const platform::Grid& grid = *高级表格_试剂采购;
  const int row = grid.current_row();
  if (grid.row_count() < 2 || row < 1) return;
  const UsageFigures figures = usage_figures(frame_.database(), grid.cell_text(row, kColReagentId).toLongLong());
  const QStringList texts = purchase_tip_texts(grid.cell_text(row, kColName), figures);
  for (int i = 0; i < texts.size() && i < int(tip_labels_.size()); ++i) tip_labels_[size_t(i)]->setText(texts[i]);
  标签_采购小贴士->setText(QStringLiteral("采购小贴士"));
}

}  // namespace purchasing
