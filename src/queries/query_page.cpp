/*
 * Runs the query page: a strip of radio buttons picks a sub-page, and each setup method records
 * the choice in the shared program values and switches the hidden-bar tab control. The receiving,
 * issuing and loss sub-pages share one grid, filled either from the criteria or from the current
 * tree node. Both ways build a MovementSelection, read a MovementListing, prepare the grid's
 * layout and hand the rows to fill_grid. Their slots ask selected_kind for the movement kind, so
 * the radio must be right before any of them runs. On re-entry or a size change, the recorded
 * numbers bring the same sub-page back.
 */
#include "queries/query_page.h"

#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QFocusEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <memory>

#include "core/connection.h"
#include "core/installation.h"
#include "core/message_titles.h"
#include "core/page_helpers.h"
#include "core/permissions.h"
#include "core/program_values.h"
#include "core/read_failures.h"
#include "platform/busy_cursor.h"
#include "platform/cache_bound.h"
#include "platform/combo.h"
#include "platform/controls.h"
#include "platform/date_box.h"
#include "platform/desktop.h"
#include "platform/grid.h"
#include "platform/texts.h"
#include "platform/tree.h"
#include "queries/chart_view.h"
#include "queries/general_ledger_pane.h"
#include "queries/movement_query_data.h"
#include "queries/movement_query_rules.h"
#include "queries/reagent_ledger_pane.h"

namespace queries {

namespace {

using movements::MovementKind;

constexpr int kPageTab = 4;  // of the main window's page area
constexpr int kStripHeight = 40;
constexpr int kRadioWidth = 85;
constexpr int kPaneWidth = 240;  // the least
// Stands in for the measured margin in layout_movement_pane while the tree's frame has no width
// yet.
constexpr int kPaneAroundTree = 6;
constexpr int kCaptionHeight = 30;

const QString kReadyCaption = QStringLiteral("  请选择查询条件后单击“查询数据”！");
// Differs from kReadyCaption only in its last character, an ASCII exclamation mark instead of the
// full-width one, so comparing the label with one of them does not match the other.
const QString kClearedCaption = QStringLiteral("  请选择查询条件后单击“查询数据”!");

QDate today() { return platform::desktop().now().date(); }

// Index 0 is an empty item meaning "no condition", so real entries start at 1. Ids are narrowed to
// int as item values and must fit in one.
void fill_list(platform::ComboBox* combo, const std::vector<QueryListItem>& items) {
  combo->combo_clear();
  combo->add_item(QString());
  for (const QueryListItem& item : items) combo->add_item(item.text, int(item.id));
}

// The chosen item of a criteria list; none for the empty first item or no choice.
int chosen(const platform::ComboBox* combo) { return combo->current_index() > 0 ? combo->current_index() : 0; }

}  // namespace

// The order matters: the chart sub-page needs tab 4, which create_controls adds, and signals are
// connected last. Connected earlier, the first addTab on the movement pane would call
// layout_movement_pane while the caption label and the grid are still null.
QueryPage::QueryPage(core::MainFrame& frame, QWidget* parent) : QWidget(parent), frame_(frame) {
  setObjectName(QStringLiteral("QueryPage"));
  create_controls();
  chart_subpage = new ChartSubpage(frame_, [this] { setup_chart_subpage(); }, 高级选择夹_查询->widget(4));
  connect_controls();
  const QDate now = today();
  日期框_起始时间->set_date(QDate(now.year(), now.month(), 1));
  日期框_终止时间->set_date(now);
  resize(frame_.page_area_size());
}

void QueryPage::create_controls() {
  外形框_查询类别 = platform::make_frame(this, QStringLiteral("外形框_查询类别"));
  const std::pair<QRadioButton**, const char*> radios[] = {
      {&单选框_入库查询, "入库查询"}, {&单选框_出库查询, "出库查询"}, {&单选框_报损查询, "报损查询"},
      {&单选框_库存查询, "库存查询"}, {&单选框_总账查询, "总账查询"}, {&单选框_试剂台账, "试剂台账"},
      {&单选框_图文报表, "图文报表"}};
  for (const auto& [member, caption] : radios) {
    const QString text = QString::fromUtf8(caption);
    *member = platform::named(new QRadioButton(text, 外形框_查询类别), QStringLiteral("单选框_") + text);
  }
  // The seven strip radios share one parent, which makes them exclusive, and one is checked from
  // the start. selected_kind therefore has an answer before the user clicks anything.
  单选框_入库查询->setChecked(true);

  高级选择夹_查询 = platform::named(new QTabWidget(this), QStringLiteral("高级选择夹_查询"));
  高级选择夹_查询->setDocumentMode(true);
  // With the tab bar hidden, tabs change only through setCurrentIndex. The order in which they are
  // added is the index that record_subpage receives: 0 movements, 1 stock, 2 general ledger, 3
  // reagent ledger, 4 charts.
  高级选择夹_查询->tabBar()->hide();
  auto* movement_tab = new QWidget;
  高级选择夹_查询->addTab(movement_tab, QStringLiteral("查询入出库"));
  auto* stock_tab = new QWidget;
  高级选择夹_查询->addTab(stock_tab, QStringLiteral("查库存"));
  for (const char* name : {"总账查询", "试剂台账", "图文报表"})
    高级选择夹_查询->addTab(new QWidget, QString::fromUtf8(name));
  create_stock_controls(stock_tab);
  general_ledger = new GeneralLedgerPane(frame_, 高级选择夹_查询->widget(2));
  reagent_ledger = new ReagentLedgerPane(frame_, 高级选择夹_查询->widget(3));

  高级选择夹_出入库查询 = platform::named(new QTabWidget(movement_tab), QStringLiteral("高级选择夹_出入库查询"));
  // Made without a parent; addTab below hands the frame to the tab control, which then owns it.
  // The same goes for the criteria frame.
  外形框_查询出入库 = platform::make_frame(nullptr, QStringLiteral("外形框_查询出入库"));
  标签_查询方式 = platform::make_label(外形框_查询出入库, QStringLiteral("标签_查询方式"), QString());
  组合框_出入库查询组织方式 =
      platform::named(new platform::ComboBox(外形框_查询出入库), QStringLiteral("组合框_出入库查询组织方式"));
  树型框_出入库查询 = platform::named(new platform::Tree(外形框_查询出入库), QStringLiteral("树型框_出入库查询"));
  树型框_出入库查询->elide_when_narrow();
  QStyle* style = QApplication::style();
  树型框_出入库查询->set_pictures({style->standardIcon(QStyle::SP_DirClosedIcon), style->standardIcon(QStyle::SP_DirOpenIcon)});
  外形框_查询选项 = platform::make_frame(nullptr, QStringLiteral("外形框_查询选项"));
  高级选择夹_出入库查询->addTab(外形框_查询出入库, QStringLiteral("快捷查询"));
  高级选择夹_出入库查询->addTab(外形框_查询选项, QStringLiteral("高级查询"));
  create_criteria_controls();

  标签_查询信息 = platform::make_label(movement_tab, QStringLiteral("标签_查询信息"), kReadyCaption);
  高级表格_出入库查询 = platform::named(new platform::Grid(movement_tab), QStringLiteral("高级表格_出入库查询"));
}

void QueryPage::create_criteria_controls() {
  QWidget* f = 外形框_查询选项;
  // All the time radios get the criteria frame as parent, so they exclude one another without
  // disturbing the category strip, whose radios have a different parent.
  auto radio = [f](const char* name, const char* caption, const QRect& place) {
    return platform::named(new QRadioButton(QString::fromUtf8(caption), f), QString::fromUtf8(name), place);
  };
  单选框_今天 = radio("单选框_今天", "今天", {8, 6, 70, 22});
  单选框_本月 = radio("单选框_本月", "本月", {82, 6, 70, 22});
  单选框_上月 = radio("单选框_上月", "上月", {156, 6, 70, 22});
  单选框_今年 = radio("单选框_今年", "今年", {8, 30, 70, 22});
  单选框_去年 = radio("单选框_去年", "去年", {82, 30, 70, 22});
  单选框_不限时间 = radio("单选框_不限时间", "不限时间", {156, 30, 78, 22});
  单选框_自定义时间 = radio("单选框_自定义时间", "自定义时间段查询", {8, 54, 124, 48});
  单选框_本月->setChecked(true);
  日期框_起始时间 = platform::named(new platform::DateBox(f), QStringLiteral("日期框_起始时间"), {132, 54, 102, 22});
  日期框_终止时间 = platform::named(new platform::DateBox(f), QStringLiteral("日期框_终止时间"), {132, 80, 102, 22});

  const int label_x = 4, list_x = 62, list_width = 170;
  platform::make_label(f, QString(), QStringLiteral("供 应 商"), {label_x, 110, 56, 22});
  组合框_试剂供应商 =
      platform::named(new platform::ComboBox(f), QStringLiteral("组合框_试剂供应商"), {list_x, 110, list_width, 22});
  platform::make_label(f, QString(), QStringLiteral("生产厂家"), {label_x, 136, 56, 22});
  组合框_试剂生产厂家 =
      platform::named(new platform::ComboBox(f), QStringLiteral("组合框_试剂生产厂家"), {list_x, 136, list_width, 22});
  platform::make_label(f, QString(), QStringLiteral("试剂名称"), {label_x, 162, 56, 22});
  编辑框_试剂查询名称检索拼音 =
      platform::make_line_edit(f, QStringLiteral("编辑框_试剂查询名称检索拼音"), {list_x, 162, 30, 22});
  组合框_试剂名称 = platform::named(new platform::ComboBox(f), QStringLiteral("组合框_试剂名称"), {94, 162, 72, 22});
  选择框_出入库检索 =
      platform::named(new QCheckBox(QStringLiteral("检索停用"), f), QStringLiteral("选择框_出入库检索"), {168, 162, 70, 22});
  选择框_出入库检索->setChecked(true);
  platform::make_label(f, QString(), QStringLiteral("试剂组别"), {label_x, 188, 56, 22});
  组合框_试剂组别 =
      platform::named(new platform::ComboBox(f), QStringLiteral("组合框_试剂组别"), {list_x, 188, list_width, 22});

  按钮_确定查询 = platform::make_button(f, QStringLiteral("按钮_确定查询"), QStringLiteral("查询数据"), {6, 220, 74, 26});
  按钮_打印查询报表 = platform::make_button(f, QStringLiteral("按钮_打印查询报表"), QStringLiteral("打印报表"), {82, 220, 74, 26});
  按钮_导出入出库查询信息 =
      platform::make_button(f, QStringLiteral("按钮_导出入出库查询信息"), QStringLiteral("导出Excel"), {158, 220, 74, 26});
}

void QueryPage::connect_controls() {
  const std::pair<QRadioButton*, void (QueryPage::*)()> movement_radios[] = {
      {单选框_入库查询, &QueryPage::setup_inbound_query_subpage},
      {单选框_出库查询, &QueryPage::setup_outbound_query_subpage},
      {单选框_报损查询, &QueryPage::setup_loss_query_subpage}};
  // A click on a movement radio goes through movement_radio_clicked so that old rows are cleared
  // first. The lambda copies the method pointer by an init capture, because C++17 does not let a
  // structured binding be captured directly and the lambda outlives the loop.
  for (const auto& [radio, setup] : movement_radios)
    connect(radio, &QRadioButton::clicked, this, [this, setup = setup] { movement_radio_clicked(setup); });
  connect(单选框_库存查询, &QRadioButton::clicked, this, &QueryPage::setup_stock_query_subpage);
  connect(单选框_总账查询, &QRadioButton::clicked, this, &QueryPage::setup_general_ledger_subpage);
  connect(单选框_试剂台账, &QRadioButton::clicked, this, &QueryPage::setup_reagent_ledger_subpage);
  connect(单选框_图文报表, &QRadioButton::clicked, this, &QueryPage::setup_chart_subpage);

  connect(高级选择夹_出入库查询, &QTabWidget::currentChanged, this, &QueryPage::layout_movement_pane);
  connect(树型框_出入库查询, &platform::Tree::wanted_width_changed, this, &QueryPage::layout_movement_pane);
  // QComboBox emits activated for a user's choice only, not when code sets the index.
  // setup_movement_subpage therefore has to build the tree itself after choosing mode 0.
  connect(组合框_出入库查询组织方式, &QComboBox::activated, this, &QueryPage::build_movement_query_tree);
  connect(树型框_出入库查询, &platform::Tree::item_about_to_expand, this, &QueryPage::expand_movement_query_tree);
  connect(树型框_出入库查询, &platform::Tree::current_item_changed, this, &QueryPage::show_movement_tree_node);
  connect(高级表格_出入库查询, &platform::Grid::column_width_changed, this, &QueryPage::save_movement_query_widths);

  connect(编辑框_试剂查询名称检索拼音, &QLineEdit::textChanged, this, &QueryPage::search_query_reagents_by_pinyin);
  connect(按钮_确定查询, &QPushButton::clicked, this, &QueryPage::run_movement_query);
  编辑框_试剂查询名称检索拼音->installEventFilter(this);
  外形框_查询出入库->installEventFilter(this);
}

// Only watches: each event still goes on to the base class, so the controls handle it as usual.
// The tree's frame is sized by its tab control, so its children are placed from here when its size
// changes.
bool QueryPage::eventFilter(QObject* watched, QEvent* event) {
  if (watched == 外形框_查询出入库 && event->type() == QEvent::Resize) {
    place_tree_frame();
  } else if (watched == 编辑框_试剂查询名称检索拼音 && event->type() == QEvent::FocusIn) {
    // Coming back to the window is no new search.
    const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
    // Clearing a box that held text emits textChanged, which searches again with an empty text and
    // refills the reagent list. Returning from another window or a popup would otherwise throw
    // away the user's search.
    if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) 编辑框_试剂查询名称检索拼音->clear();
  }
  return QWidget::eventFilter(watched, event);
}

// ---------------------------------------------------------------- frame and sub-pages

void QueryPage::enter_page() {
  frame_.show_tab(kPageTab);
  query_page_setup();
  // Works on the coarse kind, 1 to 5, where 1 covers all three movement sub-pages and the radios
  // decide which one. Another value leaves the page with just its frame laid out.
  switch (core::program_values().last_query_kind) {
    case 1: {
      // The lists are read before the set-up but reported after it. The set-up builds the tree and
      // so settles tree_unread_, which report_unread_lists checks to keep one database failure
      // from giving two messages.
      const bool read = fill_query_criteria_lists();
      if (单选框_入库查询->isChecked()) setup_inbound_query_subpage();
      else if (单选框_出库查询->isChecked()) setup_outbound_query_subpage();
      else if (单选框_报损查询->isChecked()) setup_loss_query_subpage();
      report_unread_lists(read);
      break;
    }
    case 2: setup_stock_query_subpage(); break;
    case 3: setup_general_ledger_subpage(); break;
    case 4: setup_reagent_ledger_subpage(); break;
    case 5: setup_chart_subpage(); break;
    default: break;
  }
}

void QueryPage::relayout() {
  query_page_setup();
  // Works on the exact sub-page number, 1 to 7, unlike enter_page, which goes by the kind. Numbers
  // 1 to 3 refill the criteria lists too, so a relayout drops whatever was chosen in them.
  switch (core::program_values().current_query_page) {
    case 1:
    case 2:
    case 3: {
      const bool read = fill_query_criteria_lists();
      const int subpage = core::program_values().current_query_page;
      if (subpage == 1)
        setup_inbound_query_subpage();
      else if (subpage == 2)
        setup_outbound_query_subpage();
      else
        setup_loss_query_subpage();
      report_unread_lists(read);
      break;
    }
    case 4: setup_stock_query_subpage(); break;
    case 5: setup_general_ledger_subpage(); break;
    case 6: setup_reagent_ledger_subpage(); break;
    case 7: setup_chart_subpage(); break;
    default: break;
  }
}

void QueryPage::query_page_setup() {
  frame_.reset_page_labels();
  frame_.select_page_label(QStringLiteral("标签_报表查询"));
  const QSize area = frame_.page_area_size();
  resize(area);
  外形框_查询类别->setGeometry(0, 0, area.width(), kStripHeight);
  const int left = (外形框_查询类别->width() - 510) / 2;
  QRadioButton* const order[] = {单选框_入库查询, 单选框_出库查询, 单选框_报损查询, 单选框_库存查询,
                                 单选框_总账查询, 单选框_试剂台账, 单选框_图文报表};
  for (int k = 0; k < 7; ++k) order[k]->setGeometry(left + kRadioWidth * k, 10, kRadioWidth, 20);
  // The strip takes the top 40 pixels; the lower bound of 0 keeps a very low page from giving a
  // negative height.
  高级选择夹_查询->setGeometry(0, kStripHeight, area.width(), std::max(area.height() - kStripHeight, 0));
  if (core::help_reminders_on()) show_query_page_tips();
}

void QueryPage::show_query_page_tips() {
  const std::pair<QWidget*, const char*> tips[] = {
      {单选框_今天, "为选中状态时，数据查询时间范围为今天。"},
      {单选框_上月, "为选中状态时，数据查询时间范围为上月。"},
      {单选框_去年, "为选中状态时，数据查询时间范围为去年。"},
      {单选框_今年, "为选中状态时，数据查询时间范围为今年。"},
      {单选框_本月, "为选中状态时，数据查询时间范围为本月。"},
      {单选框_不限时间, "为选中状态时，数据查询时间范围为不限时间范围。"},
      {单选框_自定义时间, "为选中状态时，数据查询时间范围为在右侧日期框中自行选择。"},
      {日期框_起始时间, "自定义时间时，单击右侧下拉三角选择查询起始时间。"},
      {日期框_终止时间, "自定义时间时，单击右侧下拉三角选择查询结束时间。"},
      {组合框_试剂供应商, "单击右侧下拉三角，选中相应供应商，数据查询时将加入供应商的查询条件。"},
      {组合框_试剂生产厂家, "单击右侧下拉三角，选中相应供应商，数据查询时将加入试剂生产厂家的查询条件。"},
      {组合框_试剂名称, "单击右侧下拉三角，选中相应供应商，数据查询时将加入试剂名称的查询条件。"},
      {组合框_试剂组别, "单击右侧下拉三角，选中相应供应商，数据查询时将加入试剂组别的查询条件。"},
      {编辑框_试剂查询名称检索拼音,
       "为快速找到相关试剂名称，你可先在这里输入试剂名称拼音代码，软件将检索符合条件的试剂到右侧列表中，供你选择。"},
      {按钮_确定查询, "单击软件将按你上方设置的查询条件将符合查询条件的试剂信息加入到右侧表格中。"},
      {按钮_打印查询报表, "单击将右表中的试剂查询信息打印出来。"},
      {按钮_导出入出库查询信息, "如果软件报表板不能满足你的打印需求时,你可将表格中的数据导出电子表中再打印。"},
  };
  for (const auto& [control, tip] : tips) control->setToolTip(QString::fromUtf8(tip));
}

// The three numbers count different things: number is the sub-page that relayout restores, kind
// the group that enter_page restores, and tab the page of the tab control. The general ledger, for
// instance, is sub-page 5, kind 3, tab 2.
void QueryPage::record_subpage(int number, int kind, int tab) {
  高级选择夹_查询->setCurrentIndex(tab);
  core::program_values().current_query_page = number;
  core::program_values().last_query_kind = kind;
}

void QueryPage::movement_radio_clicked(void (QueryPage::*setup)()) {
  // Row 0 is the header, so a count of 1 drops the data rows and keeps the columns. The columns
  // stay those of the last listing, which grid_holds_ and grid_kind_ still describe.
  高级表格_出入库查询->set_row_count(1);
  标签_查询信息->setText(kClearedCaption);
  core::program_values().last_query_kind = 1;
  (this->*setup)();
}

void QueryPage::setup_inbound_query_subpage() { setup_movement_subpage(MovementKind::Receiving, 1); }
void QueryPage::setup_outbound_query_subpage() { setup_movement_subpage(MovementKind::Issuing, 2); }
void QueryPage::setup_loss_query_subpage() { setup_movement_subpage(MovementKind::Loss, 3); }
void QueryPage::setup_general_ledger_subpage() {
  record_subpage(5, 3, 2);
  // The pane gets the size of the whole tab control rather than of its own tab, whose layout may
  // not have caught up with a resize yet.
  general_ledger->setup_general_ledger_subpage(高级选择夹_查询->size());
}
void QueryPage::setup_reagent_ledger_subpage() {
  record_subpage(6, 4, 3);
  reagent_ledger->setup_reagent_ledger_subpage(高级选择夹_查询->size());
}
void QueryPage::setup_chart_subpage() {
  record_subpage(7, 5, 4);
  chart_subpage->setup(高级选择夹_查询->size());
}

// The kind passed in sets the label and the grouping modes, but build_movement_query_tree reads
// the kind from the radios. Both must agree, or the tree would show another kind's years under
// these modes.
void QueryPage::setup_movement_subpage(MovementKind kind, int number) {
  record_subpage(number, 1, 0);
  标签_查询方式->setText(tree_mode_label(kind));
  // Every movement sub-page lays the pane out: after a size change it must follow the page.
  layout_movement_pane();
  组合框_出入库查询组织方式->combo_clear();
  // Items are added in the order of tree_modes, so the combo's index doubles as the mode number
  // that tree_mode, node_report and leaf_caption take.
  for (const TreeMode& mode : tree_modes(kind)) 组合框_出入库查询组织方式->add_item(mode.combo_text);
  组合框_出入库查询组织方式->set_current_index(0);
  build_movement_query_tree();
}

std::optional<MovementKind> QueryPage::selected_kind() const {
  if (单选框_入库查询->isChecked()) return MovementKind::Receiving;
  if (单选框_出库查询->isChecked()) return MovementKind::Issuing;
  if (单选框_报损查询->isChecked()) return MovementKind::Loss;
  // One of the other four sub-pages is chosen. Callers treat this as nothing to do, except
  // setup_movement_query_grid, which falls back to receiving.
  return std::nullopt;
}

void QueryPage::layout_movement_pane() {
  // Nothing is lost by skipping: switching back to the tree tab emits currentChanged, which runs
  // this method again.
  if (高级选择夹_出入库查询->currentIndex() != 0) return;  // the criteria tab keeps its places
  const QSize area = 高级选择夹_查询->size();
  // The pane widens, as far as a third of the page, so that the tree's opened slips and names show
  // whole; the tab control and the frame take their part around the tree.
  const int around = 外形框_查询出入库->width() > 0 ? 高级选择夹_出入库查询->width() - 外形框_查询出入库->width() + 2
                                                    : kPaneAroundTree;
  // With an area 1200 wide and 6 around the tree, a wanted width of 300 gives 306, while 500 is
  // cut to 400. At 600 wide a third is only 200, so the upper bound is raised to 240; std::clamp
  // is undefined when its upper bound lies below the lower one.
  const int pane =
      std::clamp(树型框_出入库查询->wanted_width() + around, kPaneWidth, std::max(area.width() / 3, kPaneWidth));
  高级选择夹_出入库查询->setGeometry(0, 0, pane, area.height());
  标签_查询信息->setGeometry(pane, 0, std::max(area.width() - pane, 0), kCaptionHeight);
  高级表格_出入库查询->setGeometry(pane, kCaptionHeight, std::max(area.width() - pane, 0),
                                   std::max(area.height() - kCaptionHeight, 0));
}

void QueryPage::place_tree_frame() {
  const QSize f = 外形框_查询出入库->size();
  标签_查询方式->setGeometry(4, 5, 110, 20);
  组合框_出入库查询组织方式->setGeometry(114, 4, std::max(f.width() - 118, 0), 22);
  // The tree is 2 narrower than its frame. layout_movement_pane adds the same 2 to its margin, so
  // a change here must be made there as well.
  树型框_出入库查询->setGeometry(1, 30, std::max(f.width() - 2, 0), std::max(f.height() - 30, 0));
}

void QueryPage::save_movement_query_widths() {
  // The key comes from what the grid holds, not from the selected radio, since the radio can move
  // on while the old columns are still shown. Before the first listing there is no layout to save
  // for.
  switch (grid_holds_) {
    case GridHolds::Nothing: return;
    case GridHolds::Criteria: core::save_column_widths(*高级表格_出入库查询, criteria_layout(grid_kind_).list_key); return;
    case GridHolds::TreeListing: core::save_column_widths(*高级表格_出入库查询, tree_layout(grid_kind_).list_key); return;
  }
}

// ---------------------------------------------------------------- the grid

void QueryPage::prepare_grid(const GridLayout& layout) {
  platform::Grid& g = *高级表格_出入库查询;
  g.set_row_count(1);
  g.set_column_count(int(layout.headers.size()));
  core::load_column_widths(g, layout.list_key, layout.default_widths);
  for (int c = 0; c < layout.headers.size(); ++c) g.put_cell(0, c, layout.headers[c]);
  core::hide_key_columns(g);
  core::mark_reagent_columns(g);
  g.range_alignment(0, 0, 0, g.column_count() - 1, 2);
}

std::optional<double> QueryPage::fill_grid(MovementListing rows, MovementKind kind, bool criteria) {
  platform::Grid& g = *高级表格_出入库查询;
  // The row callback below runs after this method has returned, whenever the grid needs a row. It
  // shares ownership of the listing, so the rows live as long as the grid keeps the callback.
  auto listed = std::make_shared<const MovementListing>(std::move(rows));
  // A year of movements runs to tens of thousands: rows become texts only when shown or read.
  const GridLayout& layout = criteria ? criteria_layout(kind) : tree_layout(kind);
  const int price = layout.price_column;
  const int amount = layout.amount_column;
  // The index i counts data rows from 0, so the running number shown is i + 1. Only the two column
  // numbers are captured, not the layout they come from.
  g.append_rows(listed->size(), [listed, kind, criteria, price, amount](int i, platform::GridRow& row) {
    MovementRow m;
    listed->read(i, m);
    if (criteria) {
      row.texts = criteria_cells(m, i + 1, kind);
    } else {
      row.texts = tree_cells(m, i + 1, kind);
      row.alignment(price, price, 3);
      row.alignment(amount, amount, 3);
    }
  });
  // The exact sum of the stored amounts, rounded once where it is shown.
  movement_total_ = listed->total();
  return movement_total_;
}

// ---------------------------------------------------------------- criteria

bool QueryPage::fill_query_criteria_lists() {
  const QDate now = today();
  // Each refill puts the start date back to the first of the current month; the end date stays as
  // it is.
  日期框_起始时间->set_date(QDate(now.year(), now.month(), 1));
  platform::Database& db = frame_.database();
  // Each list keeps its own flag, so one failed read does not stop the others from being filled.
  bool read[4] = {};
  fill_list(组合框_试剂供应商, query_suppliers(db, &read[0]));
  fill_list(组合框_试剂生产厂家, query_makers(db, &read[1]));
  fill_list(组合框_试剂名称, moved_reagents(db, &read[2]));
  fill_list(组合框_试剂组别, query_reagent_groups(db, &read[3]));
  for (platform::ComboBox* c : {组合框_试剂供应商, 组合框_试剂生产厂家, 组合框_试剂名称, 组合框_试剂组别})
    c->set_current_index(-1);
  return read[0] && read[1] && read[2] && read[3];
}

void QueryPage::report_unread_lists(bool read) {
  // The tree, set up with the lists, has said it already.
  if (!read && !tree_unread_) core::report_read_failure(frame_.database(), window());
}

void QueryPage::search_query_reagents_by_pinyin() {
  bool read = false;
  // The refill drops the current reagent choice. An item picked before typing must be picked again
  // to count in the query.
  fill_list(组合框_试剂名称, search_moved_reagents(frame_.database(), 编辑框_试剂查询名称检索拼音->text(),
                                                   选择框_出入库检索->isChecked(), &read));
  if (!read) core::report_read_failure(frame_.database(), window());
}

void QueryPage::run_movement_query() {
  const std::optional<MovementKind> kind = selected_kind();
  if (!kind) return;
  // The right is checked here and not in build_movement_query, so a user's request has to come
  // this way.
  if (!core::check_right(query_right(*kind), window())) return;
  build_movement_query();
}

void QueryPage::setup_movement_query_grid() {
  const MovementKind kind = selected_kind().value_or(MovementKind::Receiving);
  prepare_grid(criteria_layout(kind));
  grid_holds_ = GridHolds::Criteria;
  grid_kind_ = kind;
  // Empty texts tell the reports that the grid holds a criteria listing and not that of a tree
  // node.
  listed_period_.clear();
  listed_conditions_.clear();
}

void QueryPage::build_movement_query() {
  const std::optional<MovementKind> kind = selected_kind();
  if (!kind) return;
  TimeChoice choice = TimeChoice::None;
  const std::pair<QRadioButton*, TimeChoice> radios[] = {
      {单选框_今天, TimeChoice::Today},       {单选框_本月, TimeChoice::ThisMonth}, {单选框_上月, TimeChoice::LastMonth},
      {单选框_今年, TimeChoice::ThisYear},    {单选框_去年, TimeChoice::LastYear},  {单选框_不限时间, TimeChoice::AllTime},
      {单选框_自定义时间, TimeChoice::Custom}};
  for (const auto& [radio, c] : radios)
    if (radio->isChecked()) {
      choice = c;
      break;
    }
  // An empty date box becomes a null QDate. Only the custom choice has its dates checked, by
  // custom_period_refusal, where an empty answer means they are accepted.
  const QDate from = 日期框_起始时间->date().value_or(QDate());
  const QDate to = 日期框_终止时间->date().value_or(QDate());
  if (choice == TimeChoice::Custom) {
    if (const QString refusal = custom_period_refusal(from, to); !refusal.isEmpty()) {
      platform::desktop().message(refusal, platform::kIconInformation, core::kTipTitle, window());
      日期框_起始时间->setFocus();
      return;
    }
  }
  const TimeCondition time = time_condition(choice, today(), from, to);

  MovementSelection selection;
  selection.flag = movements::movement_flag(*kind);
  selection.period = time.period;
  TitleParts title{time.text, {}, {}, {}, {}};
  // The index serves as the condition: chosen gives 0 for the empty first item and for no choice
  // at all, and the selection then keeps its default. With index 3, the id filters the rows and
  // the text goes into the title.
  if (const int i = chosen(组合框_试剂供应商)) {
    selection.supplier_id = 组合框_试剂供应商->item_value(i);
    title.supplier = 组合框_试剂供应商->item_text(i);
  }
  if (const int i = chosen(组合框_试剂生产厂家)) {
    selection.maker_id = 组合框_试剂生产厂家->item_value(i);
    title.maker = 组合框_试剂生产厂家->item_text(i);
  }
  if (const int i = chosen(组合框_试剂名称)) {
    selection.reagent_id = 组合框_试剂名称->item_value(i);
    title.reagent = 组合框_试剂名称->item_text(i);
  }
  if (const int i = chosen(组合框_试剂组别)) {
    // The group is selected by its text, unlike the three lists above, which use the item's id.
    selection.group = 组合框_试剂组别->item_text(i);
    title.group = 组合框_试剂组别->item_text(i);
  }

  platform::BusyCursor busy;
  bool read = false;
  const platform::CacheBound bound(frame_.database(), platform::kReadingCacheMb);
  // The rows are read before the grid is touched, so after a failure the earlier listing, its
  // caption and its total still belong together.
  MovementListing rows(frame_.database(), selection, &read);
  if (!read) {
    core::report_read_failure(frame_.database(), window());
    return;
  }
  // Counted now because the rows are moved into fill_grid before the caption needs the number.
  const int n = rows.size();
  platform::GridBatch batch(*高级表格_出入库查询);
  setup_movement_query_grid();
  const std::optional<double> total = fill_grid(std::move(rows), *kind, true);
  标签_查询信息->setText(criteria_caption(movement_query_title(title, *kind), n, total));
}

// ---------------------------------------------------------------- tree

void QueryPage::build_movement_query_tree() {
  platform::Tree& tree = *树型框_出入库查询;
  tree.remove_all();
  // Reset before the early return, so that an old failure cannot silence a later message about the
  // criteria lists.
  tree_unread_ = false;
  const std::optional<MovementKind> kind = selected_kind();
  if (!kind) return;
  // Depth tells what an item is: 1 the root, 2 a year, 3 a month, 4 a leaf. Years and months carry
  // their value as the item number, from which the other two tree methods work out the period.
  const int root = tree.append_item(-1, tree_mode(*kind, 组合框_出入库查询组织方式->current_index()).root_text, 0, 0);
  // A user who may not list the kind sees no years.
  bool read = true;
  // The flag starts as true because without the right nothing is read, and that must not be
  // reported as a failure.
  if (core::has_right(query_right(*kind))) {
    for (const int year : movement_years(frame_.database(), movements::movement_flag(*kind), &read))
      tree.append_lazy_item(root, QString::number(year) + QStringLiteral("年"), 0, 1, year);
  }
  tree.open_item(root);
  tree_unread_ = !read;
  if (!read) core::report_read_failure(frame_.database(), window());
}

void QueryPage::expand_movement_query_tree(int index) {
  const std::optional<MovementKind> kind = selected_kind();
  if (!kind) return;
  platform::Tree& tree = *树型框_出入库查询;
  const int depth = tree.item_depth(index);
  if (depth != 2 && depth != 3) return;
  // Children are read afresh at each opening; removing the old ones first keeps them from being
  // listed twice. For a user without the right the node then stays empty.
  tree.remove_children(index);
  if (!core::has_right(query_right(*kind))) return;
  const QString flag = movements::movement_flag(*kind);
  platform::Database& db = frame_.database();
  bool read = false;
  if (depth == 2) {
    for (const int month : movement_months(db, flag, tree.item_number(index), &read))
      tree.append_lazy_item(index, QString::number(month) + QStringLiteral("月"), 0, 1, month);
  } else {
    // For a month item 3 under the year 2023, the parent's number gives 2023 and the item's own
    // number gives 3. Leaves are added as plain items, since nothing lies below them.
    const int year = tree.item_number(tree.item_parent(index));
    const LeafColumn column = tree_mode(*kind, 组合框_出入库查询组织方式->current_index()).leaf;
    for (const TreeLeaf& leaf : movement_leaves(db, flag, column, year, tree.item_number(index), &read))
      tree.append_item(index, leaf.caption, 0, 1, int(leaf.number));
  }
  if (!read) core::report_read_failure(db, window());
}

void QueryPage::show_movement_tree_node() {
  platform::BusyCursor busy;
  const std::optional<MovementKind> kind = selected_kind();
  if (!kind) return;
  const platform::Tree& tree = *树型框_出入库查询;
  const int index = tree.current_item();
  // With no current item the depth is 0: the grid is reduced to its header and the caption stays
  // as it was.
  const int depth = index >= 0 ? tree.item_depth(index) : 0;
  const int mode = 组合框_出入库查询组织方式->current_index();

  int year = 0, month = 0;
  MovementSelection selection;
  selection.flag = movements::movement_flag(*kind);
  selection.keep_without_reagent = *kind == MovementKind::Receiving;
  if (depth == 2) {
    year = tree.item_number(index);
    selection.period = year_period(year);
  } else if (depth == 3) {
    year = tree.item_number(tree.item_parent(index));
    month = tree.item_number(index);
    selection.period = month_period(year, month);
  } else if (depth == 4) {
    // A leaf lies two levels below its year, so the parent gives the month and the parent's parent
    // the year.
    const int parent = tree.item_parent(index);
    year = tree.item_number(tree.item_parent(parent));
    month = tree.item_number(parent);
    const TreeMode& m = tree_mode(*kind, mode);
    selection.leaf = m.leaf;
    selection.leaf_text = tree.item_caption(index);
    selection.leaf_number = tree.item_number(index);
    // A slip is listed whole, whatever month it was found under.
    if (m.leaf != LeafColumn::Slip) selection.period = month_period(year, month);
  }

  // Stays empty for the root and for a user without the right. The code below then runs unchanged
  // and shows the header row with no data.
  MovementListing rows;
  if (depth >= 2 && depth <= 4 && core::has_right(query_right(*kind))) {
    bool read = false;
    const platform::CacheBound bound(frame_.database(), platform::kReadingCacheMb);
    rows = MovementListing(frame_.database(), selection, &read);
    if (!read) {
      core::report_read_failure(frame_.database(), window());
      return;
    }
  }

  const GridLayout& layout = tree_layout(*kind);
  platform::Grid& g = *高级表格_出入库查询;
  platform::GridBatch batch(g);
  prepare_grid(layout);
  grid_holds_ = GridHolds::TreeListing;
  grid_kind_ = *kind;
  const NodeReport named = node_report(*kind, mode, year, month, depth == 4 ? tree.item_caption(index) : QString());
  // Kept for the reports printed from this grid; setup_movement_query_grid empties both when a
  // criteria listing takes over.
  listed_period_ = named.title;
  listed_conditions_ = named.conditions;
  const int n = rows.size();
  const std::optional<double> total = fill_grid(std::move(rows), *kind, false);
  switch (depth) {
    case 1: 标签_查询信息->setText(root_caption(*kind)); break;
    case 2: 标签_查询信息->setText(year_caption(*kind, year, n, total)); break;
    case 3: 标签_查询信息->setText(month_caption(*kind, year, month, n, total)); break;
    case 4: 标签_查询信息->setText(leaf_caption(*kind, mode, year, month, tree.item_caption(index), n, total)); break;
    default: break;
  }
}

}  // namespace queries
