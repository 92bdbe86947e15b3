/*
 * Shows a modal window that takes the lines of a purchase order into stock under a receiving slip
 * number. A tree of years, months and orders on the left picks the order, load_order puts its
 * lines into the upper grid, and the entry panel fills in invoice, batch, expiry and storage
 * place. The lower grid lists what the slip number in the panel already holds and is read again
 * whenever that number changes. The selected tab decides which order state is read, shown_order_
 * names the order in the grid, and building_tree_ keeps tree rebuilding from loading lines. The
 * database connection has to open before anything is read, and the receiving date has to be set
 * before a slip number is derived from it.
 */
#include "receiving/order_receiving_window.h"

#include <QCheckBox>
#include <QCursor>
#include <QFrame>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTabBar>
#include <QToolButton>

#include "core/connection.h"
#include "core/installation.h"
#include "core/message_titles.h"
#include "core/page_helpers.h"
#include "core/read_again.h"
#include "core/read_failures.h"
#include "core/write_failures.h"
#include "movements/slip_numbers.h"
#include "platform/colours.h"
#include "platform/combo.h"
#include "platform/controls.h"
#include "platform/date_box.h"
#include "platform/desktop.h"
#include "platform/grid.h"
#include "platform/millionths_total.h"
#include "platform/texts.h"
#include "platform/tree.h"
#include "receiving/order_receiving_data.h"
#include "receiving/order_receiving_parts.h"
#include "receiving/receipt_data.h"
#include "receiving/receipt_entries.h"
#include "receiving/receipt_slip_data.h"
#include "receiving/recorder_files.h"

namespace receiving {

using namespace order_receiving_parts;

namespace {

constexpr int kDesignWidth = 1024;
constexpr int kDesignHeight = 650;
constexpr int kTreeWidth = 220;
constexpr int kPanelHeight = 90;
constexpr int kCaptionHeight = 30;
constexpr int kReceivedHeight = 200;
constexpr int kReportWidth = 250;
// Added to the current time as the starting value of the expiry box: a window opened on 2024-01-01
// proposes 2025-07-02.
constexpr int kExpiryDays = 548;

// The column widths of the order grid are saved and loaded under this key, so changing it drops
// the widths users have set.
const QString kOrderWidthsKey = QStringLiteral("订单转入库表");
// Default widths, one for each of the 18 entries of kOrderHeaders and in the same order. A new
// column needs an entry in both, and a value in the rows load_order builds.
const QString kOrderWidths = QStringLiteral("32,94,77,67,66,66,72,81,42,53,35,67,90,20,20,20,20,20");
// One width for each of the 21 received headers. The two zeros at the end give the maker and
// movement id columns no width.
const QString kReceivedWidths = QStringLiteral("37,101,106,71,64,99,83,46,48,42,72,94,57,50,71,100,100,108,79,0,0");
const QStringList kOrderHeaders = {"序号", "试剂名称", "试剂规格", "生产厂家", "供应商", "发票号",
                                   "批号",  "有效期",   "数量",     "单价",     "单位",   "金额",
                                   "存放地点", "试剂ID", "厂家ID", "供ID",     "ID",     "序号"};
// list_received_order_lines fills its rows in this order and addresses the price and amount
// columns by the plain numbers 8 and 10, so moving a header means changing that method too.
const QStringList kReceivedHeaders = {"序号",   "入库日期", "试剂名称", "试剂规格", "批  号",   "有 效 期", "生产厂家",
                                      "数 量",  "单 价",    "单 位",    "金 额",    "存放地点", "操作者",   "组 别",
                                      "供应商", "注册证号", "批准文号", "入库单号", "发票号码", "厂家ID",   "变动ID"};

const QString kNoOrders = QStringLiteral(" 你还没有生成采购订单试剂目录，请在试剂采购界面生成采购订单。");
const QString kReady = QStringLiteral(" 订单转入库工作准备就绪,请在左侧选择未入库订单。");
const QString kChooseOrder = QStringLiteral(" 工作就绪,请选择订单");

// An invalid date becomes an empty text, which leaves the grid cell blank.
QString date_text(const QDate& d) { return d.isValid() ? d.toString(QStringLiteral("yyyy-MM-dd")) : QString(); }

}  // namespace

// Returns false without showing anything when the constructor could not open the database, and
// true once the window has been shown and closed. The window lives on this stack frame, so it is
// destroyed on return and nothing may keep a pointer to it.
bool open_order_receiving_window(QWidget* owner, const OrderReceivingPorts& ports) {
  OrderReceivingWindow window(owner ? owner->window() : nullptr, ports);
  if (!window.connected()) return false;
  platform::desktop().run_modal(window);
  return true;
}

// The order of the calls matters. The controls must exist before they can be laid out or
// connected, and the signals must be connected before order_receiving_window_created, because the
// slip number set there fills the lower grid through textChanged.
OrderReceivingWindow::OrderReceivingWindow(QWidget* parent, OrderReceivingPorts ports)
    : platform::BandedDialog(parent), ports_(std::move(ports)) {
  setObjectName(QStringLiteral("OrderReceivingWindow"));
  set_title(QStringLiteral("采 购 订 单 入 库"));
  setWindowTitle(QStringLiteral("从采购订单中入库"));
  create_controls();
  resize(kDesignWidth, kDesignHeight);
  layout_band();
  connect_controls();
  order_receiving_window_created();
}

// ---------------------------------------------------------------- controls

void OrderReceivingWindow::create_controls() {
  图形按钮_还原 = new QToolButton(this);
  图形按钮_还原->setObjectName(QStringLiteral("图形按钮_还原"));
  图形按钮_还原->setText(QStringLiteral("□"));
  图形按钮_还原->setAutoRaise(true);
  图形按钮_还原->setFocusPolicy(Qt::NoFocus);
  图形按钮_还原->setStyleSheet(QStringLiteral("QToolButton { color: white; background: transparent; border: none; }"));
  // Lets eventFilter turn a double click on the title into a change of window size.
  标签_中->installEventFilter(this);

  // A second name for the frame the base class made, not a new widget; the object name is changed
  // on that same frame.
  外形框_框架 = 外形框_界面;
  外形框_框架->setObjectName(QStringLiteral("外形框_框架"));
  QWidget* f = 外形框_框架;
  外形框1 = platform::make_frame(f, QStringLiteral("外形框1"), QFrame::NoFrame);
  高级选择夹_采购订单 = platform::named(new QTabBar(外形框1), QStringLiteral("高级选择夹_采购订单"));
  // The tab order carries meaning: tab_state reads index 1 as received and any other index as
  // open.
  高级选择夹_采购订单->addTab(QStringLiteral(" 未入库订单 "));
  高级选择夹_采购订单->addTab(QStringLiteral(" 已入库订单 "));
  树型框_订单 = platform::named(new platform::Tree(外形框1), QStringLiteral("树型框_订单"));
  树型框_订单->elide_when_narrow();
  树型框_订单->header()->hide();
  树型框_订单->installEventFilter(this);
  标签_提示信息 = platform::make_label(f, QStringLiteral("标签_提示信息"), QString());
  高级表格_订单转入库 = platform::named(new platform::Grid(f), QStringLiteral("高级表格_订单转入库"));
  create_entry_panel();
  标签_已入库提示信息 = platform::make_label(f, QStringLiteral("标签_已入库提示信息"), QString());
  高级表格_已入库订单试剂 = platform::named(new platform::Grid(f), QStringLiteral("高级表格_已入库订单试剂"));
  外形框_导入情况信息 = platform::make_frame(f, QStringLiteral("外形框_导入情况信息"));
  标签7 = platform::make_label(外形框_导入情况信息, QStringLiteral("标签7"), QStringLiteral("导入情况信息显示"),
                               {1, 1, 248, 28});
  编辑框1 = platform::named(new QPlainTextEdit(外形框_导入情况信息), QStringLiteral("编辑框1"));
  编辑框1->setReadOnly(true);

  操作订单 = new QMenu(QStringLiteral("操作订单"), this);
  操作订单->setObjectName(QStringLiteral("操作订单"));
  QAction* remove = 操作订单->addAction(QStringLiteral("删除当前订单"));
  remove->setObjectName(QStringLiteral("删除当前订单"));
  connect(remove, &QAction::triggered, this, &OrderReceivingWindow::delete_current_order);
  // The menu hands back the chosen file format, and link_cold_chain_file picks its texts by it.
  温度记录仪文件 = make_recorder_menu(this, QStringLiteral("温度记录仪文件"),
                                      [this](RecorderFormat format) { link_cold_chain_file(format); });
}

void OrderReceivingWindow::create_entry_panel() {
  // The panel has fixed positions. Its controls reach x 794 and y 84, inside the 90 high panel and
  // the 798 that layout_order_receiving_window leaves it in a frame 1024 wide. A wider or lower
  // control needs kDesignWidth or kPanelHeight raised as well.
  外形框_入库控制 = platform::make_frame(外形框_框架, QStringLiteral("外形框_入库控制"));
  QWidget* p = 外形框_入库控制;
  auto label = [p](int x, int y, const char* text, int width) {
    platform::make_label(p, QString(), QString::fromUtf8(text), {x, y, width, 22});
  };
  auto combo = [p](const QString& name, const QRect& place, const QStringList& items) {
    auto* c = platform::named(new platform::ComboBox(p), name, place);
    for (const QString& item : items) c->add_item(item);
    return c;
  };
  constexpr int kRow0 = 4, kRow1 = 33, kRow2 = 62;
  label(4, kRow0, "入库时间", 52);
  日期框_入库时间 = platform::named(new platform::DateBox(p), QStringLiteral("日期框_入库时间"), {56, kRow0, 104, 22});
  按钮_转今日 = platform::make_button(p, QStringLiteral("按钮_转今日"), QStringLiteral("转今日"), {162, kRow0, 50, 22});
  label(216, kRow0, "入库单号", 52);
  编辑框_入库单号 = platform::make_line_edit(p, QStringLiteral("编辑框_入库单号"), {268, kRow0, 130, 22});
  按钮_入库新单号 =
      platform::make_button(p, QStringLiteral("按钮_入库新单号"), QStringLiteral("新单号"), {400, kRow0, 50, 22});
  选择框_调用上次批号和有效期 = platform::named(new QCheckBox(QStringLiteral("调用上次批号和有效期"), p),
                                                QStringLiteral("选择框_调用上次批号和有效期"), {456, kRow0, 150, 22});
  // Starts switched on, so the first order loaded already gets last batches and expiry dates
  // proposed.
  选择框_调用上次批号和有效期->setChecked(true);
  单选框_下一列 = platform::named(new QRadioButton(QStringLiteral("回车下一列"), p), QStringLiteral("单选框_下一列"),
                                  {608, kRow0, 84, 22});
  单选框_下一行 = platform::named(new QRadioButton(QStringLiteral("回车下一行"), p), QStringLiteral("单选框_下一行"),
                                  {692, kRow0, 84, 22});
  // Radio buttons with the same parent exclude each other, so checking one is enough to set the
  // pair.
  单选框_下一列->setChecked(true);

  label(4, kRow1, "发票号", 40);
  编辑框_发票号 = platform::make_line_edit(p, QStringLiteral("编辑框_发票号"), {44, kRow1, 90, 22});
  按钮_发票号批量 = platform::make_button(p, QStringLiteral("按钮_发票号批量"), QStringLiteral("批量"), {134, kRow1, 34, 22});
  label(172, kRow1, "批号", 28);
  编辑框_试剂批号 = platform::make_line_edit(p, QStringLiteral("编辑框_试剂批号"), {200, kRow1, 90, 22});
  按钮_批号 = platform::make_button(p, QStringLiteral("按钮_批号"), QStringLiteral("批量"), {290, kRow1, 34, 22});
  label(328, kRow1, "有效期", 40);
  日期框_有效期 = platform::named(new platform::DateBox(p), QStringLiteral("日期框_有效期"), {368, kRow1, 104, 22});
  按钮_有效期批量 = platform::make_button(p, QStringLiteral("按钮_有效期批量"), QStringLiteral("批量"), {472, kRow1, 34, 22});
  label(510, kRow1, "存放地点", 52);
  组合框_存放地点 = combo(QStringLiteral("组合框_存放地点"), {562, kRow1, 90, 22}, {});
  按钮_有效期批量1 = platform::make_button(p, QStringLiteral("按钮_有效期批量1"), QStringLiteral("批量"), {652, kRow1, 34, 22});
  按钮_上移表项 = platform::make_button(p, QStringLiteral("按钮_上移表项"), QStringLiteral("上移表项"), {690, kRow1, 52, 22});
  按钮_下移表项 = platform::make_button(p, QStringLiteral("按钮_下移表项"), QStringLiteral("下移表项"), {742, kRow1, 52, 22});

  label(4, kRow2, "外包装", 40);
  组合框_外包装 = combo(QStringLiteral("组合框_外包装"), {44, kRow2, 52, 22}, {"完好", "破损"});
  label(100, kRow2, "内包装", 40);
  组合框_内包装 = combo(QStringLiteral("组合框_内包装"), {140, kRow2, 52, 22}, {"完好", "破损"});
  label(196, kRow2, "验收", 28);
  组合框_验收情况 = combo(QStringLiteral("组合框_验收情况"), {224, kRow2, 60, 22}, {"合格", "不合格"});
  label(288, kRow2, "最低温", 40);
  编辑框_最低温 = platform::make_line_edit(p, QStringLiteral("编辑框_最低温"), {328, kRow2, 34, 22});
  编辑框_最低温->setText(QStringLiteral("2.5"));
  label(366, kRow2, "最高温", 40);
  编辑框_最高温 = platform::make_line_edit(p, QStringLiteral("编辑框_最高温"), {406, kRow2, 34, 22});
  编辑框_最高温->setText(QStringLiteral("6.5"));
  编辑框_温度记录路径 = platform::make_line_edit(p, QStringLiteral("编辑框_温度记录路径"), {444, kRow2, 160, 22});
  编辑框_温度记录路径->setText(kRecorderPromptShort);
  // Only attaching a file writes this box: a typed name would point at no copy.
  编辑框_温度记录路径->setReadOnly(true);
  // With this policy Qt emits customContextMenuRequested instead of opening the line edit's own
  // menu, which makes room for the recorder file menu.
  编辑框_温度记录路径->setContextMenuPolicy(Qt::CustomContextMenu);
  按钮_入库前检查 = platform::make_button(p, QStringLiteral("按钮_入库前检查"), QStringLiteral("入库审核"), {608, kRow2, 64, 22});
  按钮_批量入库订单试剂 = platform::make_button(p, QStringLiteral("按钮_批量入库订单试剂"),
                                                 QStringLiteral("批量入库订单试剂"), {674, kRow2, 120, 22});
  编辑框_发票号->installEventFilter(this);
  编辑框_试剂批号->installEventFilter(this);
  limit_receipt_entries({编辑框_入库单号, 编辑框_发票号, 编辑框_试剂批号, 编辑框_最低温, 编辑框_最高温});
}

void OrderReceivingWindow::connect_controls() {
  connect(图形按钮_还原, &QToolButton::clicked, this, &OrderReceivingWindow::toggle_order_receiving_window_size);
  connect(高级选择夹_采购订单, &QTabBar::currentChanged, this, &OrderReceivingWindow::switch_order_tab);
  connect(树型框_订单, &platform::Tree::item_about_to_expand, this, &OrderReceivingWindow::expand_order_tree);
  connect(树型框_订单, &platform::Tree::wanted_width_changed, this, &OrderReceivingWindow::order_tree_width_changed);
  // Removing and adding nodes can move the current item. While building_tree_ is above zero such
  // moves are ignored, otherwise lines would be loaded from a half-built tree.
  connect(树型框_订单, &platform::Tree::current_item_changed, this, [this] {
    if (building_tree_ == 0) load_receiving_order_lines();
  });
  connect(树型框_订单, &platform::Tree::right_clicked, this, &OrderReceivingWindow::show_order_menu);
  connect(高级表格_订单转入库, &platform::Grid::column_width_changed, this,
          [this] { core::save_column_widths(*高级表格_订单转入库, kOrderWidthsKey); });
  connect(高级表格_订单转入库, &platform::Grid::current_cell_changed, this,
          &OrderReceivingWindow::sync_order_grid_storage_place);
  connect(高级表格_订单转入库, &platform::Grid::double_clicked, this, &OrderReceivingWindow::open_order_cell_for_edit);
  connect(高级表格_订单转入库, &platform::Grid::cell_edited, this, &OrderReceivingWindow::apply_order_cell_edit);
  // The chosen text is dropped on purpose: a choice from the list takes the same path as a typed
  // edit, which gets just the row and column.
  connect(高级表格_订单转入库, &platform::Grid::choice_made, this,
          [this](int row, int column, const QString&) { apply_order_cell_edit(row, column); });
  connect(高级表格_订单转入库, &platform::Grid::key_pressed, this, &OrderReceivingWindow::handle_order_grid_keys);
  connect(日期框_入库时间, &platform::DateBox::user_changed, this, &OrderReceivingWindow::next_receiving_slip_number);
  connect(日期框_入库时间, &platform::DateBox::day_followed, this, &OrderReceivingWindow::follow_the_day);
  connect(按钮_转今日, &QPushButton::clicked, this, &OrderReceivingWindow::receiving_slip_to_today);
  connect(按钮_入库新单号, &QPushButton::clicked, this, &OrderReceivingWindow::advance_receiving_slip_number);
  // textChanged fires for typing and for setText alike, so each new number relists the slip
  // without a further call. Setting the number the box already shows emits nothing and leaves the
  // list as it is.
  connect(编辑框_入库单号, &QLineEdit::textChanged, this, &OrderReceivingWindow::list_received_order_lines);

  connect(编辑框_发票号, &QLineEdit::textChanged, this, &OrderReceivingWindow::mirror_invoice_to_grid);
  connect(编辑框_试剂批号, &QLineEdit::textChanged, this, &OrderReceivingWindow::mirror_batch_to_grid);
  connect(日期框_有效期, &platform::DateBox::user_changed, this, &OrderReceivingWindow::put_expiry_in_grid);
  connect(日期框_有效期, &platform::DateBox::left_pressed, this, [this] { select_entry_column(kColExpiry); });
  // A double click writes the date into the expiry column of the current row, whichever column is
  // selected. Without a data row or a date nothing is written.
  connect(日期框_有效期, &platform::DateBox::double_clicked, this, [this] {
    if (!has_data_cell() || !日期框_有效期->date()) return;
    高级表格_订单转入库->put_cell(高级表格_订单转入库->current_row(), kColExpiry,
                                  platform::chinese_date_text(*日期框_有效期->date()));
    lines_changed();
  });
  connect(日期框_有效期, &platform::DateBox::key_pressed, this, [this](int key) {
    if (!platform::is_enter_key(key) || !has_data_cell() || !日期框_有效期->date()) return;
    platform::Grid& g = *高级表格_订单转入库;
    const int row = g.current_row();
    g.put_cell(row, kColExpiry, platform::chinese_date_text(*日期框_有效期->date()));
    lines_changed();
    // Enter walks down the expiry column and stops at the last line: with 5 lines the grid has 6
    // rows, and in row 5 the cursor stays.
    if (row != g.row_count() - 1) g.select_cell(row + 1, kColExpiry);
  });
  connect(组合框_存放地点, &QComboBox::activated, this, &OrderReceivingWindow::put_storage_place_in_row);
  connect(按钮_发票号批量, &QPushButton::clicked, this, &OrderReceivingWindow::fill_invoice_column);
  connect(按钮_批号, &QPushButton::clicked, this, &OrderReceivingWindow::fill_batch_column);
  connect(按钮_有效期批量, &QPushButton::clicked, this, &OrderReceivingWindow::fill_expiry_column);
  connect(按钮_有效期批量1, &QPushButton::clicked, this, &OrderReceivingWindow::fill_storage_place_column);
  connect(选择框_调用上次批号和有效期, &QCheckBox::clicked, this, &OrderReceivingWindow::toggle_last_batch_and_expiry);
  for (QRadioButton* radio : {单选框_下一列, 单选框_下一行}) {
    // Clicking a radio button takes the focus away from the grid. This gives it back and selects
    // the same cell again, so typing can go on where it stopped; a negative column means there is
    // no cell to return to.
    connect(radio, &QRadioButton::clicked, this, [this] {
      platform::Grid& g = *高级表格_订单转入库;
      g.setFocus();
      if (g.current_column() >= 0) g.select_cell(g.current_row(), g.current_column());
    });
  }
  connect(按钮_上移表项, &QPushButton::clicked, this, &OrderReceivingWindow::move_receiving_order_line_up);
  connect(按钮_下移表项, &QPushButton::clicked, this, &OrderReceivingWindow::move_receiving_order_line_down);
  // Keeps the outcome of the check in order_lines_checked_, which starts as false when the window
  // is set up.
  connect(按钮_入库前检查, &QPushButton::clicked, this, [this] { order_lines_checked_ = check_order_lines(); });
  connect(按钮_批量入库订单试剂, &QPushButton::clicked, this, &OrderReceivingWindow::confirm_batch_receiving);
  // The signal gives a position relative to the edit box, but the menu needs a screen position.
  connect(编辑框_温度记录路径, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { show_recorder_file_menu(编辑框_温度记录路径->mapToGlobal(at)); });
}

// Only the title's double click is consumed. Mouse presses and Enter keys are acted on and then
// still passed to the base class, so the edit boxes go on placing their cursor and handling keys
// as usual.
bool OrderReceivingWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == 标签_中 && event->type() == QEvent::MouseButtonDblClick) {
    toggle_order_receiving_window_size();
    return true;
  }
  // The cast is valid only because the event type is tested first in the same condition; the key
  // tests below depend on that order too.
  if (event->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
    if (watched == 编辑框_发票号) select_entry_column(kColInvoice);
    if (watched == 编辑框_试剂批号) select_entry_column(kColBatch);
  }
  // The invoice box acts on release and the batch box on press. When the last invoice row hands
  // the focus to the batch box, the press of that keystroke is already over, so one Enter cannot
  // trigger both boxes.
  if (event->type() == QEvent::KeyRelease && watched == 编辑框_发票号 &&
      platform::is_enter_key(static_cast<QKeyEvent*>(event)->key()) && has_data_cell()) {
    platform::Grid& g = *高级表格_订单转入库;
    const int row = g.current_row();
    if (row != g.row_count() - 1) {
      // The selection moves before the box is cleared. clear() fires textChanged into
      // mirror_invoice_to_grid, and by then the current cell must be the next row and not the one
      // just filled.
      g.select_cell(row + 1, kColInvoice);
      编辑框_发票号->clear();
    } else {
      // After the last line the entry goes on at the top of the next column. With 3 lines the rows
      // are 1 to 3 below the header, so Enter in row 3 jumps to the batch cell of row 1.
      g.select_cell(1, kColBatch);
      编辑框_试剂批号->setFocus();
    }
  }
  if (event->type() == QEvent::KeyPress && watched == 编辑框_试剂批号 &&
      platform::is_enter_key(static_cast<QKeyEvent*>(event)->key()) && has_data_cell()) {
    platform::Grid& g = *高级表格_订单转入库;
    const int row = g.current_row();
    if (row != g.row_count() - 1) {
      // Same order as for the invoice: move first, then clear, so that the mirrored empty text
      // does not reach the finished row.
      g.select_cell(row + 1, kColBatch);
      编辑框_试剂批号->clear();
    } else {
      g.select_cell(1, kColExpiry);
      日期框_有效期->setFocus();
    }
  }
  return platform::BandedDialog::eventFilter(watched, event);
}

// ---------------------------------------------------------------- window and tree

void OrderReceivingWindow::order_receiving_window_created() {
  // When the connection fails the window stays empty, and open_order_receiving_window sees this
  // through connected() and does not show it.
  connected_ = core::open_database_connection(外部数据库1, this);
  if (!connected_) return;
  order_lines_checked_ = false;
  // Holds back the warnings of the reads below, so that a lost database gives one message rather
  // than one for each list.
  const core::ReadFailures::Hold hold(read_failures_);
  fill_receiving_storage_places();
  // The date has to be in its box first, since the slip number is derived from it.
  日期框_入库时间->propose_now();
  next_receiving_slip_number();
  build_order_tree();
  日期框_有效期->set_date_time(platform::desktop().now().addDays(kExpiryDays));
  if (core::help_reminders_on()) attach_order_receiving_tips();
  // toggle_order_receiving_window_size compares this text: 原始 is the designed size, 最大化 the full
  // screen area. Both spellings must match there and in order_tree_width_changed.
  window_state_ = QStringLiteral("原始");
}

void OrderReceivingWindow::fill_receiving_storage_places() {
  组合框_存放地点->combo_clear();
  bool read = false;
  for (const ListItem& item : storage_places(外部数据库1, &read)) 组合框_存放地点->add_item(item.text, int(item.id));
  // No place is preselected, so one reaches a line from this box only after a choice. load_order
  // copies the list's texts into the grid's place column.
  组合框_存放地点->set_current_index(-1);
  if (!read) read_failures_.report();
}

OrderState OrderReceivingWindow::tab_state() const {
  return 高级选择夹_采购订单->currentIndex() == 1 ? OrderState::Received : OrderState::Open;
}

bool OrderReceivingWindow::build_order_tree() {
  // A counter rather than a flag, so that an inner rebuild cannot end the protection while an
  // outer one is still running. Each increment needs its decrement on the way out.
  ++building_tree_;
  platform::Tree& t = *树型框_订单;
  t.remove_all();
  const bool received = tab_state() == OrderState::Received;
  const int root = t.append_item(-1, received ? QStringLiteral("已入库的采购订单") : QStringLiteral("未入库的采购订单"),
                                 0, 1);
  bool read = false;
  for (const int year : order_years_of_state(外部数据库1, tab_state(), &read))
    t.append_lazy_item(root, QString::number(year) + QStringLiteral("年"), 0, 1, year);
  t.item_at(root)->setExpanded(true);
  // Years that could not be read are no sign that there is no order.
  if (read)
    标签_提示信息->setText(t.count_items() == 1 ? kNoOrders : kReady);
  else
    标签_提示信息->clear();
  --building_tree_;
  if (!read) read_failures_.report();
  return read;
}

// Depth 1 is the root, 2 a year, 3 a month and 4 an order. Only years and months have children to
// fetch; the root already got its years in build_order_tree.
void OrderReceivingWindow::expand_order_tree(int index) {
  platform::Tree& t = *树型框_订单;
  const int depth = t.item_depth(index);
  if (depth != 2 && depth != 3) return;
  ++building_tree_;
  // Old children go first, so that opening a node again shows the current orders and does not list
  // them twice.
  t.remove_children(index);
  const QString caption = t.item_caption(index);
  // The number is read back from the caption without its last character: 2024年 gives 2024 and 3月
  // gives 3. A caption with a longer suffix would turn into 0.
  const int number = caption.left(caption.size() - 1).toInt();
  bool read = false;
  if (depth == 2) {
    for (const int month : order_months_of_state(外部数据库1, tab_state(), number, &read))
      t.append_lazy_item(index, QString::number(month) + QStringLiteral("月"), 0, 1, month);
  } else {
    // A month node knows only its own number, so the year comes from its parent.
    const QString year_caption = t.item_caption(t.item_parent(index));
    const int year = year_caption.left(year_caption.size() - 1).toInt();
    for (const QString& order : order_numbers_of_state(外部数据库1, tab_state(), year, number, &read))
      t.append_item(index, order, 0, 1);
  }
  --building_tree_;
  if (!read) read_failures_.report();
}

// The grid and shown_order_ are emptied before the tree is rebuilt, because the lines on display
// belong to the state of the tab just left. No order is loaded until one is selected.
void OrderReceivingWindow::switch_order_tab() {
  const core::ReadFailures::Hold hold(read_failures_);
  set_order_grid_columns();
  shown_order_.clear();
  lines_changed();
  build_order_tree();
}

void OrderReceivingWindow::set_order_grid_columns() {
  platform::Grid& g = *高级表格_订单转入库;
  // Row 0 holds the headers and lines start at row 1. Cutting the grid to one row therefore
  // removes all lines, which is how callers empty it.
  g.set_row_count(1);
  g.set_column_count(kOrderColumns);
  core::load_column_widths(g, kOrderWidthsKey, kOrderWidths);
  for (int c = 0; c < kOrderColumns; ++c) g.put_cell(0, c, kOrderHeaders[c]);
  core::hide_key_columns(g);
  core::mark_reagent_columns(g);
  g.set_editable(false);
  // Cells typed in the grid get the same length limits as the two edit boxes, so neither way of
  // entry accepts more than the other.
  g.set_column_max_length(kColInvoice, 编辑框_发票号->maxLength());
  g.set_column_max_length(kColBatch, 编辑框_试剂批号->maxLength());
}

void OrderReceivingWindow::load_receiving_order_lines() {
  const platform::Tree& t = *树型框_订单;
  const int item = t.current_item();
  // A year, month or root is no order: the lines of the order shown before are removed, so that no
  // later step works on an order that is no longer selected.
  if (t.item_depth(item) != 4) {
    set_order_grid_columns();
    shown_order_.clear();
    lines_changed();
    标签_提示信息->setText(kChooseOrder);
    return;
  }
  load_order(t.item_caption(item));
  编辑框_发票号->setFocus();
  高级表格_订单转入库->setFocus();
}

// Expects the order to belong to the state of the current tab. The grid is emptied first, so a
// failed read cannot leave another order's lines under the new number.
void OrderReceivingWindow::load_order(const QString& order_number) {
  set_order_grid_columns();
  shown_order_ = order_number;
  lines_changed();
  const bool last_receipt = 选择框_调用上次批号和有效期->isChecked();
  const bool received = tab_state() == OrderState::Received;
  QList<QStringList> rows;
  int n = 0;
  bool read = false;
  listed_prices_.clear();
  for (const OrderLineRow& l : order_lines_of_state(外部数据库1, order_number, tab_state(), &read)) {
    // Keeps the price as read for each line id, independent of later edits in the price cell.
    listed_prices_[l.line_id] = l.price;
    // Received lines show what was received, open lines what an earlier try kept; the option
    // proposes values for open lines that kept none.
    QString batch = l.batch;
    QString expiry = date_text(l.expiry);
    // Batch and expiry are proposed only as a pair. A line with batch A1 but no expiry keeps its
    // empty expiry, because the last receipt's date may belong to another batch.
    if (last_receipt && !received && batch.isEmpty() && !l.expiry.isValid()) {
      batch = l.last_batch;
      expiry = date_text(l.last_expiry.date());
    }
    // The values must follow kOrderHeaders exactly. The first is a running number for display, the
    // last the stored sequence; the amount is worked out here, so 3 at 12.50 shows 37.50.
    rows << QStringList{QString::number(++n),
                        l.reagent_name,
                        l.specification,
                        l.maker_name,
                        l.supplier_name,
                        l.invoice,
                        batch,
                        expiry,
                        platform::number_text(l.quantity),
                        platform::amount_text(l.price),
                        l.unit,
                        platform::amount_text(l.quantity * l.price),
                        l.last_place,
                        QString::number(l.reagent_id),
                        l.maker_id,
                        l.supplier_id,
                        QString::number(l.line_id),
                        QString::number(l.sequence)};
  }
  platform::Grid& g = *高级表格_订单转入库;
  g.append_rows(rows);
  stored_cells_.clear();
  // Runs after the rows are in the grid, because it works by row number, and starts at 1 to leave
  // out the header.
  for (int r = 1; r < g.row_count(); ++r) remember_stored_cells(r);
  g.range_alignment(1, kColPrice, g.row_count() - 1, kColPrice, 3);
  g.range_alignment(1, kColAmount, g.row_count() - 1, kColAmount, 3);
  // No cell is current after a load. The key and date handlers test has_data_cell() before they
  // write, so input waits for a selected line.
  g.clear_current_cell();
  if (read) {
    update_order_summary();
  } else {
    // No lines read are no empty order: no count, and the warning says so.
    标签_提示信息->clear();
    read_failures_.report();
  }
  // The grid's list is taken from the panel's combo box, so both offer the same places in the same
  // order.
  QStringList places;
  for (int i = 0; i < 组合框_存放地点->count(); ++i) places << 组合框_存放地点->item_text(i);
  g.set_column_choices(kColPlace, places);
}

void OrderReceivingWindow::update_order_summary() {
  const platform::Grid& g = *高级表格_订单转入库;
  标签_提示信息->setText(QStringLiteral("  订单[") + shown_order_ + QStringLiteral("]共有") +
                         QString::number(g.row_count() - 1) + QStringLiteral("条记录,合计金额：") +
                         platform::total_caption_text(order_total()));
}

void OrderReceivingWindow::show_order_menu() {
  // The menu acts on one order, so it opens only at order depth and not on years or months.
  if (树型框_订单->item_depth(树型框_订单->current_item()) == 4) 操作订单->popup(QCursor::pos());
}

void OrderReceivingWindow::delete_current_order() {
  const QString order = 树型框_订单->item_caption(树型框_订单->current_item());
  const int answer = platform::desktop().message(
      QStringLiteral("你确定将订单名称为[") + order + QStringLiteral("]的订单信息从列表中删除吗？"),
      platform::kIconWarning | platform::kYesNo, core::kTipTitle, this);
  if (answer == platform::kAnswerYes) {
    std::vector<qint64> ids;
    const platform::Grid& g = *高级表格_订单转入库;
    // The lines to delete come from the grid and not from the tree, so the grid must still show
    // the order named in the question. The line ids are read back from their own column, below the
    // header row.
    for (int r = 1; r < g.row_count(); ++r) ids.push_back(g.cell_text(r, kColLineId).toLongLong());
    const int deleted = delete_open_order_lines(外部数据库1, ids);
    // A negative result means that the delete failed. Grid and tree are then left as they were, so
    // the user can try again.
    if (deleted < 0) {
      core::say_write_failure(外部数据库1,
                              QStringLiteral("订单名称为[") + order + QStringLiteral("]的采购订单删除失败!"),
                              platform::kIconWarning, core::kTipTitleShort, this);
    } else {
      // The deleted lines leave the grid before the message appears, and the tree is read again
      // afterwards so that the order disappears there as well.
      set_order_grid_columns();
      shown_order_.clear();
      lines_changed();
      tell(QStringLiteral("订单名称为[") + order + QStringLiteral("]的采购订单删除成功!") + kCrLf +
               QStringLiteral("共删除未入库试剂记录") + QString::number(deleted) + QStringLiteral("条,已入库的记录保留。"),
           platform::kIconInformation, core::kTipTitleShort, this);
      树型框_订单->setFocus();
      build_order_tree();
    }
  }
  // Runs after every answer, also after a No or a failed delete. The owner may leave this port
  // empty, hence the test.
  if (ports_.update_purchase_info_caption) ports_.update_purchase_info_caption();
}

void OrderReceivingWindow::set_received_grid_columns() {
  platform::Grid& g = *高级表格_已入库订单试剂;
  g.set_row_count(1);
  g.set_column_count(int(kReceivedHeaders.size()));
  // The receiving page keeps its own widths under the same key for another set of columns.
  const QStringList widths = kReceivedWidths.split(QLatin1Char(','));
  for (int c = 0; c < widths.size(); ++c) g.set_column_width(c, widths[c].toInt());
  for (int c = 0; c < kReceivedHeaders.size(); ++c) g.put_cell(0, c, kReceivedHeaders[c]);
  core::hide_key_columns(g);
  core::mark_reagent_columns(g);
  g.range_alignment(0, 0, 0, 17, 2);
}

// Reads the slip whose number is in the box at this moment, so a half-typed number is looked up as
// it stands. Returns false when the read failed; the caption is then blank instead of reporting
// zero records for a slip that may have some.
bool OrderReceivingWindow::list_received_order_lines() {
  set_received_grid_columns();
  ReceiptLineQuery q;
  q.slip_number = 编辑框_入库单号->text();
  QList<QStringList> rows;
  platform::MillionthsTotal total;
  int n = 0;
  bool read = false;
  for (const ReceiptLineRow& l : receipt_lines(外部数据库1, q, &read)) {
    rows << QStringList{QString::number(++n), date_text(l.received.date()), l.reagent_name, l.specification, l.batch,
                        date_text(l.expiry.date()), l.maker_name, platform::number_text(l.quantity),
                        platform::amount_text(l.price), l.unit, platform::amount_text(l.quantity * l.price), l.place,
                        l.operator_name, l.group, l.supplier_name, l.registration_number, l.approval_number,
                        l.slip_number, l.invoice_number, l.maker_id, QString::number(l.movement_id)};
    // The stored amounts summed exactly, as the receiving page totals the same slip.
    total.add_value(l.quantity, l.price);
  }
  platform::Grid& g = *高级表格_已入库订单试剂;
  g.append_rows(rows);
  // Columns 8 and 10 are price and amount in kReceivedHeaders.
  g.range_alignment(1, 8, g.row_count() - 1, 8, 3);
  g.range_alignment(1, 10, g.row_count() - 1, 10, 3);
  if (!read) {
    标签_已入库提示信息->clear();
    read_failures_.report();
    return false;
  }
  标签_已入库提示信息->setText(QStringLiteral("入库单号〖") + 编辑框_入库单号->text() + QStringLiteral("〗共有") +
                               QString::number(n) + QStringLiteral("条试剂信息,金额总计：") +
                               platform::total_caption_text(total.yuan()));
  return true;
}

void OrderReceivingWindow::next_receiving_slip_number() {
  // The new number lists its slip's lines: one warning when both reads fail.
  const core::ReadFailures::Hold hold(read_failures_);
  const QDate date = 日期框_入库时间->date().value_or(today());
  // If no number can be read, the box keeps its old one and the failure is reported. An empty date
  // box counts as today.
  if (const auto number = movements::slip_number_of_date(外部数据库1, movements::MovementKind::Receiving, date))
    编辑框_入库单号->setText(*number);
  else
    read_failures_.report();
}

// Runs when the date box moves to a new day on its own. No one asked for this read, so a failure
// shows no warning; the method is queued to run again once the database answers. The test at the
// top is repeated on each try, because a date chosen in the meantime must not be overruled.
void OrderReceivingWindow::follow_the_day() {
  if (!日期框_入库时间->follows_day()) return;
  if (const auto number = movements::slip_number_of_date(外部数据库1, movements::MovementKind::Receiving,
                                                         日期框_入库时间->date().value_or(today())))
    编辑框_入库单号->setText(*number);
  else
    day_read_again_.once_answered(外部数据库1, [this] { follow_the_day(); });
}

void OrderReceivingWindow::advance_receiving_slip_number() {
  const core::ReadFailures::Hold hold(read_failures_);
  const QString number = 编辑框_入库单号->text();
  const movements::NewSlipNumber next = movements::advance_slip_number(
      外部数据库1, movements::MovementKind::Receiving, number, 日期框_入库时间->date().value_or(today()));
  if (!next.ok) return read_failures_.report();
  // A number without any receipt is still free, so it stays in the box and the user is told to use
  // it. Only a number already in use is replaced by the next one.
  if (!next.in_use) {
    tell(QStringLiteral("目前没有〖") + number + QStringLiteral("〗试剂入库单,建议你使用本单号作为入库单号！"),
         platform::kIconInformation, core::kInformationTitle, this);
    return;
  }
  编辑框_入库单号->setText(next.number);
}

void OrderReceivingWindow::receiving_slip_to_today() {
  // The date goes first, because next_receiving_slip_number reads it from the box.
  日期框_入库时间->propose_now();
  next_receiving_slip_number();
}

void OrderReceivingWindow::layout_band() {
  platform::BandedDialog::layout_band();
  // The base class can ask for a layout before create_controls has run; until the button exists
  // there is nothing of this window to place.
  if (!图形按钮_还原) return;
  // Sits directly left of the close button, and is raised so that the title label does not cover
  // it.
  图形按钮_还原->setGeometry(width() - kCloseWidth - 23, 1, 23, 23);
  图形按钮_还原->raise();
  layout_order_receiving_window();
}

// The width the tree asks for to show its orders' times whole, beyond its designed width.
int OrderReceivingWindow::tree_growth() const { return std::max(树型框_订单->wanted_width() + 2 - kTreeWidth, 0); }

// The designed size, wider by what the tree asks for where the screen has the room. On a screen
// narrower than the design the window is cut to the screen and its content scrolls anyway: the
// tree takes all it asks for.
int OrderReceivingWindow::design_width() const {
  const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
  // If the tree wants 258, it grows by 258 + 2 - 220 = 40 and the window asks for 1064. A screen
  // 1050 wide limits that to 1050, while one only 1000 wide returns the full 1064.
  const int wanted = kDesignWidth + tree_growth();
  const int room = screen ? screen->availableGeometry().width() : wanted;
  return room < kDesignWidth ? wanted : std::min(wanted, room);
}

void OrderReceivingWindow::order_tree_width_changed() {
  // A maximised window keeps its size, and only the split between tree and grid is worked out
  // again.
  if (window_state_ == QStringLiteral("最大化")) {
    layout_order_receiving_window();
    return;
  }
  const QRect was = geometry();
  // Widens around the middle and keeps top and height: a window at x 100 growing from 1024 to 1064
  // moves to x 79. keep_on_screen then corrects a window that sticks out.
  setGeometry(was.center().x() - design_width() / 2, was.y(), design_width(), was.height());
  keep_on_screen();
  // Called even if the size did not change: at the screen's limit the window width stays the same
  // while the tree's share can still grow.
  layout_order_receiving_window();
}

void OrderReceivingWindow::layout_order_receiving_window() {
  // 编辑框1 is the last of the controls placed here to be created, so once it exists the others do
  // too.
  if (!编辑框1) return;
  const int fw = 外形框_框架->width();
  const int fh = 外形框_框架->height();
  // Heights are shared out from the bottom up. A frame 620 high gives 620 - 200 - 30 - 5 = 385 for
  // the upper part and 385 - 30 - 90 = 265 for the order grid. The lower limits here and below
  // keep sizes positive in a very small window.
  const int left_height = std::max(fh - kReceivedHeight - kCaptionHeight - 5, 120);
  // The receiving panel on the right keeps its designed width.
  const int tree_width =
      std::clamp(kTreeWidth + tree_growth(), kTreeWidth, std::max(fw - (kDesignWidth - kTreeWidth), kTreeWidth));
  外形框1->setGeometry(3, 0, tree_width, left_height);
  高级选择夹_采购订单->setGeometry(1, 0, tree_width - 2, 25);
  树型框_订单->setGeometry(1, 25, tree_width - 2, left_height - 25);
  const int right = 3 + tree_width + 3;
  const int right_width = std::max(fw - tree_width - 6, 100);
  标签_提示信息->setGeometry(right, 0, right_width, kCaptionHeight);
  const int grid_height = std::max(left_height - kCaptionHeight - kPanelHeight, 40);
  高级表格_订单转入库->setGeometry(right, kCaptionHeight, right_width, grid_height);
  外形框_入库控制->setGeometry(right, kCaptionHeight + grid_height, right_width, kPanelHeight);
  标签_已入库提示信息->setGeometry(3, left_height, std::max(fw - 6, 100), kCaptionHeight);
  const int lower_top = left_height + kCaptionHeight;
  高级表格_已入库订单试剂->setGeometry(3, lower_top, std::max(fw - kReportWidth - 6, 100), kReceivedHeight);
  外形框_导入情况信息->setGeometry(3 + std::max(fw - kReportWidth - 6, 100), lower_top, kReportWidth,
                                     kReceivedHeight + 1);
  编辑框1->setGeometry(1, 31, kReportWidth - 2, kReceivedHeight + 1 - 32);
  组合框_外包装->set_current_index(0);
  组合框_内包装->set_current_index(0);
  组合框_验收情况->set_current_index(0);
}

void OrderReceivingWindow::toggle_order_receiving_window_size() {
  const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
  // Any state other than 原始 leads back to the designed size, which includes the width the tree
  // asks for at present and not the width before maximising.
  if (window_state_ == QStringLiteral("原始")) {
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, kDesignWidth, kDesignHeight);
    setGeometry(area.left(), area.top(), area.width(), area.height());
    window_state_ = QStringLiteral("最大化");
  } else {
    place_on_screen({design_width(), kDesignHeight});
    window_state_ = QStringLiteral("原始");
  }
}

// Called only when help reminders are switched on. The texts describe what the handlers do, such
// as Enter clearing a box and moving down a row in eventFilter, so a change there needs its tip
// changed too.
void OrderReceivingWindow::attach_order_receiving_tips() {
  按钮_转今日->setToolTip(QStringLiteral("入库日期转到今天，入库单号转为今天的入库单号"));
  按钮_入库新单号->setToolTip(QStringLiteral("入库单号的序号加一，并提示新单号是否已经使用"));
  按钮_发票号批量->setToolTip(QStringLiteral("把发票号填入所有试剂的发票号列"));
  按钮_批号->setToolTip(QStringLiteral("把批号填入所有试剂的批号列"));
  按钮_有效期批量->setToolTip(QStringLiteral("把有效期填入所有试剂的有效期列"));
  按钮_上移表项->setToolTip(QStringLiteral("按供应商的送货清单调整试剂顺序，方便录入批号和有效期"));
  按钮_下移表项->setToolTip(按钮_上移表项->toolTip());
  按钮_入库前检查->setToolTip(QStringLiteral("检查订单试剂是否符合批量入库的条件，结果以提示框显示"));
  按钮_批量入库订单试剂->setToolTip(
      QStringLiteral("确认后把审核通过的订单试剂一次入库，入库的试剂显示在下方列表，详细情况显示在导入情况信息中"));
  编辑框_发票号->setToolTip(QStringLiteral("输入时表格光标在发票号列，输入内容写入该单元格；回车清空本框并下移一行"));
  编辑框_试剂批号->setToolTip(QStringLiteral("输入时表格光标在批号列，输入内容写入该单元格；回车清空本框并下移一行"));
  高级表格_订单转入库->setToolTip(
      QStringLiteral("未入库订单的发票号、批号、有效期、数量和单价可双击编辑；回车按选择右移或下移；有效期可输入"
                     "八位数字，如20150505"));
  树型框_订单->setToolTip(QStringLiteral("左键单击显示订单试剂以便编辑，右键单击订单可删除该订单"));
  编辑框1->setToolTip(QStringLiteral("显示批量入库的详细情况，转入失败的记录请在此查看"));
  高级表格_已入库订单试剂->setToolTip(QStringLiteral("显示当前入库单号已入库的试剂，修改入库单号可查看其它入库单"));
  标签_中->setToolTip(
      QStringLiteral("从采购订单入库：在左侧选择未入库订单，填写发票号、批号、有效期和存放地点，单击[入库审核]"
                     "检查，审核通过后单击[批量入库订单试剂]一次入库"));
  组合框_存放地点->setToolTip(QStringLiteral("存放地点默认为该试剂上次的存放地点，可在列表中另选"));
}

// ---------------------------------------------------------------- recorder files

void OrderReceivingWindow::show_recorder_file_menu(const QPoint& global_position) {
  // Expects screen coordinates; the caller has already mapped the click from the edit box.
  温度记录仪文件->popup(global_position);
}

// The format decides which prompt the path box falls back to. For a spreadsheet only the text
// after a failure is set, and the one after a cancel stays as RecorderTexts creates it.
void OrderReceivingWindow::link_cold_chain_file(RecorderFormat format) {
  RecorderTexts texts;
  if (format == RecorderFormat::Spreadsheet) {
    texts.after_failure = kRecorderPromptShort;
  } else {
    texts.after_failure = kRecorderPrompt;
    texts.after_cancel = kRecorderPrompt;
  }
  // The namespace has to be written out: inside this method the plain name finds the member
  // function of the same name and hides the free function that does the work.
  receiving::link_cold_chain_file({this, 编辑框_入库单号, 编辑框_温度记录路径, 编辑框_最高温}, format, texts);
}

}  // namespace receiving
