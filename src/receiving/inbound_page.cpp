/*
 * Builds the page for receiving reagents, lays it out and drives its entry fields. The slip number
 * box is the hub: a new date yields a number, writing it changes the box, and that change lists
 * the slip through a callback. Keys and focus changes pass through eventFilter, which moves along
 * the fields by a table of hops and ends in save_inbound. Other windows are opened through
 * callbacks that may be unset, after a check of the user's right. Controls must exist before the
 * hops, and the hops before the event filter is installed.
 */
#include "receiving/inbound_page.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QFocusEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <algorithm>

#include "catalogue/catalogue_events.h"
#include "catalogue/catalogue_values.h"
#include "catalogue/lookup_data.h"
#include "catalogue/lookup_field_window.h"
#include "core/entry_limits.h"
#include "core/connection.h"
#include "core/installation.h"
#include "core/message_titles.h"
#include "core/page_helpers.h"
#include "core/permissions.h"
#include "core/read_failures.h"
#include "movements/slip_numbers.h"
#include "platform/colours.h"
#include "platform/combo.h"
#include "platform/controls.h"
#include "platform/cut_text_tips.h"
#include "platform/database.h"
#include "platform/date_box.h"
#include "platform/desktop.h"
#include "platform/grid.h"
#include "platform/ini_file.h"
#include "platform/key_hops.h"
#include "platform/texts.h"
#include "platform/tree.h"
#include "receiving/inbound_page_parts.h"
#include "receiving/receipt_data.h"
#include "receiving/receipt_entries.h"

namespace receiving {

using namespace inbound_page_parts;

namespace {

// Put into the path box as real text, not as a Qt placeholder, so code that reads the box gets
// this prompt until a file is attached.
const QString kRecorderPrompt = QStringLiteral("右键单击导入温度记录仪文件");

// Quantity and price: typed numbers of bounded size, so that their amount can be shown whole.
constexpr int kEntryIntegerDigits = 9;
constexpr int kEntryDecimals = 4;

// The least width of the amount label; update_inbound_amount goes beyond it for a longer text.
constexpr int kAmountLabelWidth = 225;

// Height of the entry and search panels. The lowest entry buttons end at 248 + 25 = 273, so a
// further row of fields needs a larger value here.
constexpr int kTopBand = 279;
constexpr int kStripHeight = 30;
constexpr int kAcceptanceHeight = 30;
// The open slip panel's least width.
constexpr int kSlipPanelWidth = 240;

}  // namespace

// Each step leans on the one before: the hops and connections dereference the controls, and
// connect_controls installs the event filter, after which a key press may reach hops_ through
// handle_key. The layout comes last, as it moves controls that must all exist.
InboundPage::InboundPage(core::MainFrame& frame, QWidget* parent) : QWidget(parent), frame_(frame) {
  create_controls();
  build_key_hops();
  connect_controls();
  connect_slip_controls();
  日期框_入库时间->propose_now();
  const QDateTime next_year = platform::desktop().now().addYears(1);
  日期框_有效期->set_date_time(next_year);
  编辑框_有效期->setText(platform::format_date_time(next_year, 2));
  prepare_inbound_search_grid();
  lay_out(frame_.page_area_size());
}

// Gives fixed places to what lies inside the entry, acceptance and amount panels. Controls made
// without a rectangle get theirs from lay_out, which depends on the page size. Parents matter as
// well: a child's coordinates count from its own panel, and Qt deletes it together with that
// parent.
void InboundPage::create_controls() {
  // Entry panel: rows 24 pixels apart, captions at x 4, fields from x 63.
  外形框_入库 = platform::named(new QFrame(this), QStringLiteral("外形框_入库"));
  外形框_入库->setFrameShape(QFrame::StyledPanel);
  QWidget* entry = 外形框_入库;
  const QStringList captions = {QStringLiteral("入库时间"), QStringLiteral("入库单号"), QStringLiteral("供 应 商"),
                                QStringLiteral("发票号码"), QStringLiteral("试剂名称"), QStringLiteral("试剂批号"),
                                QStringLiteral("有 效 期"), QStringLiteral("试剂数量"), QStringLiteral("存放地点")};
  // Paired with the captions by index. The loop runs over the captions, so a caption added without
  // its row would read past the end of this array.
  const int rows[] = {4, 27, 51, 75, 99, 123, 147, 171, 195};
  for (int i = 0; i < captions.size(); ++i) platform::make_label(entry, QString(), captions[i], {4, rows[i], 64, 22});

  日期框_入库时间 = platform::named(new platform::DateBox(entry), QStringLiteral("日期框_入库时间"), {63, 4, 103, 22});
  按钮_转今日 = platform::make_button(entry, QStringLiteral("按钮_转今日"), QStringLiteral("今日"), {167, 4, 35, 22});
  按钮_订单转入库 = platform::make_button(entry, QStringLiteral("按钮_订单转入库"), QStringLiteral("从订单入库"), {203, 4, 70, 22});

  编辑框_入库单号 = platform::make_line_edit(entry, QStringLiteral("编辑框_入库单号"), {63, 27, 148, 22});
  按钮_入库新单号 = platform::make_button(entry, QStringLiteral("按钮_入库新单号"), QStringLiteral("新单号"), {212, 27, 58, 22});

  组合框_供应商 = platform::named(new platform::ComboBox(entry), QStringLiteral("组合框_供应商"), {63, 51, 119, 22});
  选择框_限定 = platform::named(new QCheckBox(QStringLiteral("限定"), entry), QStringLiteral("选择框_限定"), {185, 51, 55, 22});
  按钮_打开供应商 = platform::make_button(entry, QStringLiteral("按钮_打开供应商"), QStringLiteral("*"), {240, 51, 24, 22});

  编辑框_发票号 = platform::make_line_edit(entry, QStringLiteral("编辑框_发票号"), {63, 75, 208, 22});

  编辑框_试剂名称拼音 = platform::make_line_edit(entry, QStringLiteral("编辑框_试剂名称拼音"), {63, 99, 67, 22});
  编辑框_试剂名称 = platform::make_line_edit(entry, QStringLiteral("编辑框_试剂名称"), {131, 99, 115, 22});
  编辑框_试剂名称->setReadOnly(true);
  按钮_打开试剂信息 = platform::make_button(entry, QStringLiteral("按钮_打开试剂信息"), QStringLiteral("*"), {247, 99, 24, 22});

  编辑框_试剂批号 = platform::make_line_edit(entry, QStringLiteral("编辑框_试剂批号"), {63, 123, 119, 22});
  选择框_必输批号 = platform::named(new QCheckBox(QStringLiteral("必输批号"), entry), QStringLiteral("选择框_必输批号"), {185, 123, 78, 22});

  // The text box lies over the date box so that only the date box's drop-down button shows.
  日期框_有效期 = platform::named(new platform::DateBox(entry), QStringLiteral("日期框_有效期"), {63, 147, 119, 22});
  // Covers 100 of the date box's 119 pixels, leaving 19 for the button.
  编辑框_有效期 = platform::make_line_edit(entry, QStringLiteral("编辑框_有效期"), {63, 147, 100, 22});
  编辑框_有效期->raise();
  选择框_限定过期入库 = platform::named(new QCheckBox(QStringLiteral("限定效期"), entry), QStringLiteral("选择框_限定过期入库"), {185, 147, 87, 22});
  // Refusing expired batches is the safe default; the user may untick it.
  选择框_限定过期入库->setChecked(true);

  编辑框_数量 = platform::make_line_edit(entry, QStringLiteral("编辑框_数量"), {63, 171, 79, 22});
  platform::accept_numbers(*编辑框_数量, kEntryIntegerDigits, kEntryDecimals);
  编辑框_包装单位 = platform::make_line_edit(entry, QStringLiteral("编辑框_包装单位"), {143, 171, 32, 22});
  编辑框_包装单位->setReadOnly(true);
  platform::make_label(entry, QString(), QStringLiteral("单价"), {176, 171, 32, 22})->setAlignment(Qt::AlignCenter);
  编辑框_单价 = platform::make_line_edit(entry, QStringLiteral("编辑框_单价"), {208, 171, 56, 22});
  platform::accept_numbers(*编辑框_单价, kEntryIntegerDigits, kEntryDecimals);

  // The place box as wide as the quantity box above it, so that the amount has the room for ten
  // digits.
  组合框_存放地点 =
      platform::named(new platform::ComboBox(entry, true), QStringLiteral("组合框_存放地点"), {63, 195, 79, 22});
  按钮_打开存放地点 =
      platform::make_button(entry, QStringLiteral("按钮_打开存放地点"), QStringLiteral("*"), {143, 195, 24, 22});
  编辑框_价格显示 = platform::make_line_edit(entry, QStringLiteral("编辑框_价格显示"), {168, 195, 96, 22});
  编辑框_价格显示->setReadOnly(true);
  platform::show_amount_whole(*编辑框_价格显示);

  选择框_验收情况 = platform::named(new QCheckBox(QStringLiteral("显示试剂入库验收及冷链情况"), entry), QStringLiteral("选择框_验收情况"), {8, 222, 216, 24});

  超级按钮_确定入库 = platform::make_button(entry, QStringLiteral("超级按钮_确定入库"), QStringLiteral("确定入库"), {8, 248, 75, 25});
  超级按钮_修改入库 = platform::make_button(entry, QStringLiteral("超级按钮_修改入库"), QStringLiteral("修改入库"), {101, 248, 75, 25});
  超级按钮_撤消入库 = platform::make_button(entry, QStringLiteral("超级按钮_撤消入库"), QStringLiteral("撤消入库"), {195, 248, 75, 25});

  // Search panel.
  外形框_入库试剂检索 = platform::named(new QFrame(this), QStringLiteral("外形框_入库试剂检索"));
  外形框_试剂检索显示 = platform::named(new QFrame(外形框_入库试剂检索), QStringLiteral("外形框_试剂检索显示"));
  标签_试剂信息 = platform::named(new QLabel(外形框_试剂检索显示), QStringLiteral("标签_试剂信息"));
  // A caption longer than a narrow page leaves room for ends in "…" before the group button.
  platform::elide_label_text(*标签_试剂信息);
  按钮_选择组别试剂 = platform::make_button(外形框_试剂检索显示, QStringLiteral("按钮_选择组别试剂"), QStringLiteral("试剂组别选择"));
  高级表格_检索 = platform::named(new platform::Grid(外形框_入库试剂检索), QStringLiteral("高级表格_检索"));
  列表框_显示组别 = platform::named(new QListWidget(外形框_入库试剂检索), QStringLiteral("列表框_显示组别"));
  列表框_显示组别->hide();

  // Acceptance panel: lies below the search grid, inside the visible part only when shown.
  外形框_入库验收 = platform::named(new QFrame(外形框_入库试剂检索), QStringLiteral("外形框_入库验收"));
  QWidget* acceptance = 外形框_入库验收;
  platform::make_label(acceptance, QString(), QStringLiteral("外包装"), {3, 3, 40, 22});
  组合框_外包装 = platform::named(new platform::ComboBox(acceptance), QStringLiteral("组合框_外包装"), {43, 3, 60, 22});
  platform::make_label(acceptance, QString(), QStringLiteral("内包装"), {107, 3, 40, 22});
  组合框_内包装 = platform::named(new platform::ComboBox(acceptance), QStringLiteral("组合框_内包装"), {147, 3, 60, 22});
  // Both boxes take the same items, and the intact state stands first because inbound_page_setup
  // selects index 0.
  for (platform::ComboBox* c : {组合框_外包装, 组合框_内包装}) {
    c->add_item(QStringLiteral("完好"));
    c->add_item(QStringLiteral("破损"));
  }
  platform::make_label(acceptance, QString(), QStringLiteral("验收情况"), {211, 3, 52, 22});
  组合框_验收情况 = platform::named(new platform::ComboBox(acceptance), QStringLiteral("组合框_验收情况"), {263, 3, 66, 22});
  组合框_验收情况->add_item(QStringLiteral("合格"));
  组合框_验收情况->add_item(QStringLiteral("不合格"));
  platform::make_label(acceptance, QString(), QStringLiteral("冷链：最低温"), {333, 3, 76, 22});
  编辑框_最低温 = platform::make_line_edit(acceptance, QStringLiteral("编辑框_最低温"), {409, 3, 40, 22});
  编辑框_最低温->setText(QStringLiteral("2.5"));
  platform::make_label(acceptance, QString(), QStringLiteral("最高温"), {453, 3, 40, 22});
  编辑框_最高温 = platform::make_line_edit(acceptance, QStringLiteral("编辑框_最高温"), {493, 3, 40, 22});
  编辑框_最高温->setText(QStringLiteral("6.5"));
  编辑框_温度记录路径 = platform::make_line_edit(acceptance, QStringLiteral("编辑框_温度记录路径"), {537, 3, 165, 22});
  编辑框_温度记录路径->setText(kRecorderPrompt);
  // Only attaching a recorder file writes this box; a typed name would point at no file.
  编辑框_温度记录路径->setReadOnly(true);
  limit_receipt_entries({编辑框_入库单号, 编辑框_发票号, 编辑框_试剂批号, 编辑框_最低温, 编辑框_最高温});
  core::limit_entry(组合框_存放地点, QStringLiteral("试剂变动"), QStringLiteral("存放地点"));

  // Amount panel, shown while a quantity is being typed.
  外形框_入库金额显示 = platform::named(new QFrame(this), QStringLiteral("外形框_入库金额显示"));
  外形框_入库金额显示->setFrameShape(QFrame::Box);
  // Without a filled background the widgets beneath would show through, since a child widget is
  // transparent by default.
  外形框_入库金额显示->setAutoFillBackground(true);
  外形框_入库金额显示->resize(350, 54);
  标签35 = platform::named(new QLabel(QStringLiteral("本笔入库金额："), 外形框_入库金额显示), QStringLiteral("标签35"), {10, 15, 110, 24});
  标签_入库金额 = platform::named(new QLabel(外形框_入库金额显示), QStringLiteral("标签_入库金额"),
                                  {120, 5, kAmountLabelWidth, 44});
  QFont amount_font = 标签_入库金额->font();
  amount_font.setPointSize(amount_font.pointSize() + 8);
  amount_font.setBold(true);
  标签_入库金额->setFont(amount_font);
  外形框_入库金额显示->hide();

  // Middle band.
  按钮_入库扩展收缩 = platform::make_button(this, QStringLiteral("按钮_入库扩展收缩"), QStringLiteral(">>"));
  标签_入库试剂信息 = platform::named(new QLabel(this), QStringLiteral("标签_入库试剂信息"));
  超级按钮_打印入库单 = platform::make_button(this, QStringLiteral("超级按钮_打印入库单"), QStringLiteral("打印入库单"));
  超级按钮_导出入库数据 = platform::make_button(this, QStringLiteral("超级按钮_导出入库数据"), QStringLiteral("导出Excel"));

  // Lower band.
  外形框_入库单号控制 = platform::named(new QFrame(this), QStringLiteral("外形框_入库单号控制"));
  标签_按入库单号 = platform::named(new QLabel(QStringLiteral("查询组织方式"), 外形框_入库单号控制), QStringLiteral("标签_按入库单号"));
  组合框_入库单号组织 = platform::named(new platform::ComboBox(外形框_入库单号控制), QStringLiteral("组合框_入库单号组织"));
  for (const char* mode : {"按入库单号", "按供应商", "按发票号码", "按存放地点"})
    组合框_入库单号组织->add_item(QString::fromUtf8(mode));
  组合框_入库单号组织->set_current_index(0);
  树型框_入库单号扩展 = platform::named(new platform::Tree(外形框_入库单号控制), QStringLiteral("树型框_入库单号扩展"));
  树型框_入库单号扩展->elide_when_narrow();
  高级表格_入库信息 = platform::named(new platform::Grid(this), QStringLiteral("高级表格_入库信息"));
}

// Links user actions to the page's methods. Where a signal also fires for changes made by code, as
// textChanged does, the page uses that: writing a slip number lists its slip, and filling in a
// price refreshes the amount.
void InboundPage::connect_controls() {
  connect(日期框_入库时间, &platform::DateBox::user_changed, this, &InboundPage::next_inbound_slip_number);
  connect(日期框_入库时间, &platform::DateBox::day_followed, this, &InboundPage::follow_the_day);
  connect(日期框_入库时间, &platform::DateBox::key_pressed, this, [this](int key) {
    if (is_enter(key)) 编辑框_入库单号->setFocus();
  });
  connect(按钮_转今日, &QPushButton::clicked, this, [this] {
    日期框_入库时间->propose_now();
    next_inbound_slip_number();
  });
  connect(按钮_订单转入库, &QPushButton::clicked, this, &InboundPage::open_order_receiving_from_receiving);
  connect(编辑框_入库单号, &QLineEdit::textChanged, this, &InboundPage::show_inbound_slip);
  // Unlike 今日, which proposes the number belonging to the date, this one counts on from the number
  // now in the box.
  connect(按钮_入库新单号, &QPushButton::clicked, this, &InboundPage::advance_inbound_slip_number);
  // The open panel widens, and the grid gives way, so that the opened slips and names show whole.
  connect(树型框_入库单号扩展, &platform::Tree::wanted_width_changed, this, [this] {
    if (按钮_入库扩展收缩->text() == QStringLiteral("<<")) lay_out_inbound_page();
  });
  // activated comes only from the user's choice, so refilling the list or setting its index in
  // code does not start a supplier selection.
  connect(组合框_供应商, &QComboBox::activated, this, &InboundPage::choose_inbound_supplier);
  // clicked is not raised by setChecked, so restoring the saved state during set-up does not write
  // the setting again.
  connect(选择框_限定, &QCheckBox::clicked, this, &InboundPage::toggle_supplier_restriction);
  connect(按钮_打开供应商, &QPushButton::clicked, this, &InboundPage::open_supplier_editor_from_receiving);
  connect(编辑框_试剂名称拼音, &QLineEdit::textChanged, this, &InboundPage::search_inbound_reagents);
  connect(按钮_打开试剂信息, &QPushButton::clicked, this, &InboundPage::open_reagent_editor_from_receiving);
  connect(日期框_有效期, &platform::DateBox::user_changed, this, &InboundPage::show_expiry_date_as_text);
  connect(日期框_有效期, &platform::DateBox::key_pressed, this, [this](int key) {
    if (is_enter(key)) 编辑框_数量->setFocus();
  });
  // The flag separates the two sources: typing a quantity opens the amount panel, while a price
  // change just refreshes its figures.
  connect(编辑框_数量, &QLineEdit::textChanged, this, [this] { update_inbound_amount(true); });
  connect(编辑框_单价, &QLineEdit::textChanged, this, [this] { update_inbound_amount(false); });
  connect(组合框_存放地点, &QComboBox::editTextChanged, this, &InboundPage::open_upgrade_by_place_code);
  connect(按钮_打开存放地点, &QPushButton::clicked, this, &InboundPage::open_storage_places_from_receiving);
  connect(选择框_验收情况, &QCheckBox::clicked, this, &InboundPage::show_acceptance_panel);
  connect(超级按钮_确定入库, &QPushButton::clicked, this, &InboundPage::save_inbound);
  connect(按钮_选择组别试剂, &QPushButton::clicked, this, &InboundPage::show_inbound_group_list);
  // A click and an activation from the keyboard lead to the same method, so the group list can be
  // used without the mouse.
  connect(列表框_显示组别, &QListWidget::itemClicked, this, &InboundPage::list_group_reagents);
  connect(列表框_显示组别, &QListWidget::itemActivated, this, &InboundPage::list_group_reagents);
  connect(高级表格_检索, &platform::Grid::current_cell_changed, this, &InboundPage::pick_inbound_reagent);
  connect(高级表格_检索, &platform::Grid::column_width_changed, this,
          [this] { core::save_column_widths(*高级表格_检索, kSearchListKey); });
  // These events are shared across the program, so an edit made in another window refreshes the
  // lists here too. The page is the receiver, and Qt drops the connections when it is destroyed.
  connect(&catalogue::catalogue_events(), &catalogue::CatalogueEvents::suppliers_changed, this,
          &InboundPage::reload_suppliers);
  connect(&catalogue::catalogue_events(), &catalogue::CatalogueEvents::lookup_values_changed, this,
          [this](int category) {
            // Other lookup categories raise the same signal and do not concern this page.
            if (category == catalogue::kStoragePlaces) reload_storage_places();
          });

  // Only watched widgets reach eventFilter. A field that is to take part in the key hops or the
  // highlighting must be listed here as well as in the tables of build_key_hops.
  for (QWidget* w : std::initializer_list<QWidget*>{
           编辑框_入库单号, 组合框_供应商, 编辑框_发票号, 编辑框_试剂名称拼音, 编辑框_试剂批号, 编辑框_有效期,
           编辑框_数量, 编辑框_单价, 编辑框_包装单位, 组合框_存放地点, 编辑框_最低温, 标签_入库金额, 标签35})
    w->installEventFilter(this);
  外形框_入库金额显示->installEventFilter(this);
  // The place list that the price's Enter dropped down takes the next Enter itself.
  组合框_存放地点->view()->installEventFilter(this);
  // Boxes that paint no highlight of their own still take it from the box left behind.
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
    // now is null when the application loses the focus, and the highlight then stays for the
    // return. Widgets outside this page are left out, so their focus changes do not clear it
    // either.
    if (now && isAncestorOf(now) && !paints_own_highlight(now)) reset_entry_highlights();
  });
}

bool InboundPage::paints_own_highlight(const QWidget* box) const {
  // These are the eight boxes that eventFilter handles on FocusIn. Qt emits focusChanged after the
  // focus events, so a box handled there but absent here would lose its highlight at once.
  for (const QWidget* own : {static_cast<QWidget*>(编辑框_入库单号), static_cast<QWidget*>(编辑框_发票号),
                             static_cast<QWidget*>(编辑框_试剂名称拼音), static_cast<QWidget*>(编辑框_试剂批号),
                             static_cast<QWidget*>(编辑框_有效期), static_cast<QWidget*>(编辑框_数量),
                             static_cast<QWidget*>(编辑框_单价), static_cast<QWidget*>(编辑框_包装单位)})
    if (box == own) return true;
  return false;
}

// ---------------------------------------------------------------- set-up and layout

void InboundPage::inbound_page_setup() {
  // Prepares the page for a new entry: settings, supplier and place lists, expiry a year ahead,
  // today's slip number and the acceptance defaults. Both lists are emptied before they are
  // refilled, so running it again does not double their items.
  frame_.reset_page_labels();
  frame_.select_page_label(QStringLiteral("标签_试剂入库"));
  frame_.show_tab(0);

  platform::IniFile ini(core::settings_ini_path());
  // Anything other than 真, a missing entry included, leaves the box unticked.
  选择框_限定->setChecked(ini.read(QStringLiteral("供应商限制"), QStringLiteral("开启")) == QStringLiteral("真"));

  lay_out(frame_.page_area_size());
  标签_试剂信息->setText(
      QStringLiteral(" 试剂入库准备就绪，选择相应供应商后在试剂名称中输入代码，软件将为你智能检索入库信息。"));

  // One message for the set-up, however many of its reads failed.
  platform::Database& db = frame_.database();
  // One flag for each list read. They are looked at together further down, with the slip number's
  // result.
  bool read[2] = {};
  组合框_供应商->combo_clear();
  for (const ListItem& s : suppliers_in_use(db, &read[0])) 组合框_供应商->add_item(s.text, int(s.id));
  // Adding items to an empty combo box selects the first one. Index -1 undoes that, so the user
  // has to choose a supplier instead of saving under whichever is listed first.
  组合框_供应商->set_current_index(-1);
  组合框_存放地点->combo_clear();
  for (const ListItem& p : storage_places(db, &read[1])) 组合框_存放地点->add_item(p.text, int(p.id));
  组合框_存放地点->set_current_index(-1);

  const QDateTime now = platform::desktop().now();
  编辑框_有效期->setText(platform::format_date_time(now.addYears(1), 2));
  const auto number = movements::slip_number_of_date(db, movements::MovementKind::Receiving, now.date());
  // Also lists the slip, even when the box already shows this number. After a failed read the box
  // keeps its text.
  if (number) write_slip_number(*number);
  if (!number || !read[0] || !read[1]) core::report_read_failure(frame_.database(), window());
  日期框_有效期->set_date_time(now.addYears(1));

  if (ini.read(QStringLiteral("设置"), QStringLiteral("帮助提醒")) == QStringLiteral("打开")) attach_inbound_tips();

  组合框_内包装->set_current_index(0);
  组合框_外包装->set_current_index(0);
  组合框_验收情况->set_current_index(0);
}

void InboundPage::lay_out_inbound_page() { lay_out(frame_.page_area_size()); }

void InboundPage::lay_out(const QSize& page) {
  // A page smaller than 375 by 334 pixels is laid out as if it had that size and is cut off at its
  // edges, which keeps the widths and heights computed below from going negative.
  const int w = std::max(page.width(), 275 + 100);
  const int h = std::max(page.height(), kTopBand + 25 + 30);

  外形框_入库->setGeometry(0, 0, 275, kTopBand);
  // What remains to the right of the entry panel, which is 275 wide: on a page of 1000 pixels the
  // search panel gets 725.
  const int strip = w - 275;
  外形框_入库试剂检索->setGeometry(275, 0, strip, kTopBand);
  外形框_试剂检索显示->setGeometry(0, 0, strip, kStripHeight);
  标签_试剂信息->setGeometry(1, 1, strip - 95, 28);
  按钮_选择组别试剂->setGeometry(strip - 95, 0, 95, 30);
  // Needs the search panel's new width, so it must follow that panel's setGeometry.
  place_acceptance_panel();

  按钮_入库扩展收缩->setGeometry(2, kTopBand, 25, 25);
  const int label_width = w - 27;
  标签_入库试剂信息->setGeometry(27, kTopBand, label_width, 25);
  // With a page width of 1000 the label is 973 wide, the print button spans 843 to 918 and the
  // export button 923 to 998.
  超级按钮_打印入库单->setGeometry(label_width - 130, kTopBand, 75, 25);
  超级按钮_导出入库数据->setGeometry(label_width - 50, kTopBand, 75, 25);
  // The label runs under both buttons to the page's edge, so they have to be lifted above it to be
  // seen and clicked.
  超级按钮_打印入库单->raise();
  超级按钮_导出入库数据->raise();

  const int band_top = kTopBand + 25;
  const int band_height = h - band_top;
  // The caption of the expand button is the panel's state: ">>" means closed and gives width 0,
  // "<<" means open and fits the tree. With any other caption the present width is kept.
  int panel_width = 外形框_入库单号控制->width();
  if (按钮_入库扩展收缩->text() == QStringLiteral(">>")) panel_width = 0;
  else if (按钮_入库扩展收缩->text() == QStringLiteral("<<"))
    panel_width = 树型框_入库单号扩展->width_between(kSlipPanelWidth - 2, w / 3 - 2) + 2;
  外形框_入库单号控制->setGeometry(0, band_top, panel_width, band_height);
  标签_按入库单号->setGeometry(1, 2, 72, 20);
  // A closed panel would give -75 here, so negative widths are raised to 0.
  组合框_入库单号组织->setGeometry(74, 2, std::max(panel_width - 75, 0), 20);
  树型框_入库单号扩展->setGeometry(1, 24, std::max(panel_width - 2, 0), std::max(band_height - 25, 0));
  高级表格_入库信息->setGeometry(panel_width, band_top, w - panel_width, band_height);
}

// The search grid gives up its lowest 30 pixels to the acceptance panel while that is shown;
// otherwise the panel lies just below the visible part of the search panel. Above it, the amount
// panel takes the band it needs while shown, so that it covers none of the grid's rows.
void InboundPage::place_acceptance_panel() {
  const int strip = 外形框_入库试剂检索->width();
  // Unticked, the top is 279, which is the search panel's lower edge, so the acceptance panel is
  // clipped out of sight without being hidden. Ticked, it moves up to 249.
  const int acceptance_top = kTopBand - (选择框_验收情况->isChecked() ? kAcceptanceHeight : 0);
  // isVisibleTo asks whether the panel would show if the page did. isVisible would answer no while
  // the page itself is hidden, and the grid would then take the panel's band.
  const int amount_height = 外形框_入库金额显示->isVisibleTo(this) ? 外形框_入库金额显示->height() : 0;
  // The grid gets 249 pixels when alone, 219 above the acceptance panel, and 54 fewer again while
  // the amount panel is shown: 195 or 165.
  const int grid_height = std::max(acceptance_top - kStripHeight - amount_height, 0);
  高级表格_检索->setGeometry(1, kStripHeight, strip - 2, grid_height);
  外形框_入库验收->setGeometry(1, acceptance_top, strip - 2, kAcceptanceHeight);
  列表框_显示组别->setGeometry(strip - 95, kStripHeight, 95, grid_height);
  place_amount_panel();
}

void InboundPage::place_amount_panel() {
  // Centred under the search grid, within the page.
  const int page_width = 外形框_入库试剂检索->x() + 外形框_入库试剂检索->width();
  // The grid's geometry counts from the search panel and the amount panel's from the page, so the
  // rectangle is moved into page coordinates first.
  const QRect grid = 高级表格_检索->geometry().translated(外形框_入库试剂检索->pos());
  const int width = 外形框_入库金额显示->width();
  // The inner max keeps the upper bound from falling below 0, as std::clamp is undefined when its
  // bounds are reversed. A panel wider than the page therefore starts at the left edge. QRect's
  // bottom is the last row inside, so the panel starts one pixel below: a grid at 30 with height
  // 195 puts it at 225, and its 54 pixels end at 279.
  外形框_入库金额显示->move(std::clamp(grid.center().x() - width / 2, 0, std::max(page_width - width, 0)),
                            grid.bottom() + 1);
  外形框_入库金额显示->raise();
}

void InboundPage::show_acceptance_panel() { place_acceptance_panel(); }

void InboundPage::attach_inbound_tips() {
  const std::pair<QWidget*, const char*> tips[] = {
      {日期框_入库时间, "入库时间默认为系统时间，按回车光标焦点跳到入库单号。"},
      {按钮_转今日, "将入库时间设为系统时间。"},
      {编辑框_入库单号,
       "软件默认格式为[入]入库时间-001,调整入库时间入库单号随之改变，按回车光标焦点跳到供应商中并自动弹出供应商列表。"},
      {按钮_入库新单号, "单击将入库单号加1,但必须原单号已被使用!"},
      {组合框_供应商, "选择供应商后列出从该供应商采购的试剂，光标焦点跳到发票号。"},
      {按钮_打开供应商, "打开供应商编辑窗口。"},
      {编辑框_发票号, "发票号码，入库查询可按发票号检索。"},
      {编辑框_试剂名称拼音,
       "输入拼音代码、试剂名称或条形码，模糊及精确检索；按回车或唯一精确匹配时选中试剂，光标焦点跳到试剂批号。"},
      {编辑框_试剂名称, "显示试剂名称，不能编辑。"},
      {按钮_打开试剂信息, "打开试剂信息编辑窗口。"},
      {编辑框_试剂批号, "试剂批号可以为空，除非选中必输批号；按回车光标焦点跳到有效期。"},
      {选择框_必输批号, "选中后必须输入试剂批号才能入库。"},
      {选择框_限定过期入库, "选中后过期试剂不能入库。"},
      {编辑框_有效期,
       "默认有效期为系统时间的一年后，你可按实际效期修改，输入格式如：20161218 或 2016-12-18 或 "
       "2016.12.18，系统将自动转换！。"},
      {编辑框_数量, "入库数量，按回车光标焦点跳到单价。"},
      {编辑框_包装单位, "包装单位来自试剂信息，不能编辑。"},
      {编辑框_单价, "默认为上次入库单价，按回车光标焦点跳到存放地点。"},
      {组合框_存放地点, "默认为上次存放地点，按回车保存本条入库信息并回到试剂名称检索框。"},
      {按钮_打开存放地点, "存放地点的顺序可在基础字段设置窗口中调整。"},
      {超级按钮_确定入库, "保存本条入库信息，显示在下方列表中并回到试剂名称检索框。"},
      {超级按钮_修改入库, "在下方列表中选择一条入库信息，确认密码后修改。"},
      {超级按钮_撤消入库, "在下方列表中选择一条入库信息，确认密码后撤消。"},
      {超级按钮_打印入库单, "打印下方列表中的入库信息。"},
      {超级按钮_导出入库数据, "打印格式不能满足要求时，将下方列表中的入库信息导出到Excel。"},
      {按钮_选择组别试剂, "弹出试剂组别列表。"},
      {选择框_限定, "选中后只检索最近一年从所选供应商采购的试剂；首次入库时不选，已有入库记录后选中。"},
      {按钮_入库扩展收缩, "标题为\">>\"时单击打开入库查询栏。"},
      {树型框_入库单号扩展, "单击年、月、入库单号节点查询该年、月或入库单的入库信息。"},
      {高级表格_入库信息, "双击记录仪文件列查看温度记录仪文件，双击其他列修改该条入库信息。"},
  };
  // The literals are narrow strings and must be decoded as UTF-8.
  for (const auto& [control, tip] : tips) control->setToolTip(QString::fromUtf8(tip));
}

// ---------------------------------------------------------------- slip numbers

void InboundPage::write_slip_number(const QString& number) {
  // The box's change lists the slip; an unchanged text would raise nothing, so list it here.
  if (编辑框_入库单号->text() == number)
    show_inbound_slip();
  else
    编辑框_入库单号->setText(number);
}

void InboundPage::next_inbound_slip_number() {
  // An empty date box counts as today, so a number can be proposed in that case too.
  const QDate date = 日期框_入库时间->date().value_or(today());
  if (const auto number = movements::slip_number_of_date(frame_.database(), movements::MovementKind::Receiving, date))
    write_slip_number(*number);
  else
    core::report_read_failure(frame_.database(), window());
}

void InboundPage::follow_the_day() {
  // Tested on every run, retries included: once the box no longer follows the day, a late retry
  // returns here and does not replace the number belonging to the user's own date.
  if (!日期框_入库时间->follows_day()) return;
  if (const auto number = movements::slip_number_of_date(frame_.database(), movements::MovementKind::Receiving,
                                                         日期框_入库时间->date().value_or(today())))
    write_slip_number(*number);
  else
    day_read_again_->once_answered(frame_.database(), [this] { follow_the_day(); });
}

// Moves on to a new number only if the current one has been used. There are three ends: a failed
// read is reported, an unused number stays in the box with a hint to use it, and otherwise the new
// number is written, which lists its slip.
void InboundPage::advance_inbound_slip_number() {
  const QString number = 编辑框_入库单号->text();
  const movements::NewSlipNumber next = movements::advance_slip_number(frame_.database(), movements::MovementKind::Receiving, number,
                                                 日期框_入库时间->date().value_or(today()));
  if (!next.ok) {
    core::report_read_failure(frame_.database(), window());
    return;
  }
  if (!next.in_use) {
    platform::desktop().message(
        QStringLiteral("目前没有〖") + number + QStringLiteral("〗试剂入库单,建议你使用本单号作为入库单号！"),
        platform::kIconInformation | platform::kOk, platform::kDefaultMessageTitle, window());
    return;
  }
  write_slip_number(next.number);
}

void InboundPage::show_inbound_slip() {
  // The listing is done by a callback. While it is unset, changing the number has no further
  // effect.
  if (show_slip_lines) show_slip_lines();
}

// ---------------------------------------------------------------- options and other windows

void InboundPage::toggle_supplier_restriction() {
  platform::IniFile ini(core::settings_ini_path());
  ini.write(QStringLiteral("供应商限制"), QStringLiteral("开启"),
            选择框_限定->isChecked() ? QStringLiteral("真") : QStringLiteral("假"));
  // Searches again at once, so that the listed reagents follow the new setting without another
  // keystroke.
  search_inbound_reagents();
}

void InboundPage::open_reagent_editor_from_receiving() {
  // The right is checked before the callback, so a refused user gets no further even when a window
  // is attached. The other openers keep the same order.
  if (!core::check_right(core::rights::kReagentCatalogue, window())) return;
  if (open_reagent_editor_window) open_reagent_editor_window();
}

void InboundPage::open_supplier_editor_from_receiving() {
  if (!core::check_right(core::rights::kSuppliers, window())) return;
  if (open_partner_window) open_partner_window(QStringLiteral("供应商管理"));
}

void InboundPage::open_storage_places_from_receiving() {
  if (!core::check_right(core::rights::kLookupFields, window())) return;
  // These values are shared, so they must be set before the window opens; otherwise it would find
  // the category left by an earlier use.
  catalogue::catalogue_values().lookup_category = catalogue::kStoragePlaces;
  catalogue::catalogue_values().lookup_opener = catalogue::kLookupOpenerMain;
  if (!open_lookup_field_window) return;
  open_lookup_field_window();
  // Reads the places afresh when the call returns, so that changes made in the window can be
  // chosen here.
  reload_storage_places();
}

void InboundPage::open_order_receiving_from_receiving() {
  if (!core::check_right(core::rights::kReceivingFromOrders, window())) return;
  if (open_order_receiving_window) open_order_receiving_window();
}

// Runs on every change of the place box's text and acts only when the whole text equals the
// configured code, with upper and lower case distinguished.
void InboundPage::open_upgrade_by_place_code() {
  const QString code = core::install_settings().upgrade_access_code;
  // An empty code switches this off. Without that test, merely clearing the box would count as a
  // match.
  if (code.isEmpty() || 组合框_存放地点->currentText() != code) return;
  // Once the keystroke is done with: the box's completion would otherwise fill the emptied box.
  QTimer::singleShot(0, this, [this] {
    // Emptying the box raises editTextChanged again, but the empty text no longer equals the code,
    // so the window is not opened twice.
    组合框_存放地点->setEditText(QString());
    if (open_upgrade_window) open_upgrade_window(1);
  });
}

void InboundPage::reload_suppliers() {
  // The supplier is remembered by id, not by position or text, so the choice survives a renamed or
  // reordered list.
  const int chosen = 组合框_供应商->current_index() >= 0 ? 组合框_供应商->current_value() : -1;
  bool read = false;
  // Read in full before the box is cleared, since clearing first would lose the old list on a
  // failed read.
  const std::vector<ListItem> suppliers = suppliers_in_use(frame_.database(), &read);
  // A failed read leaves the list as it was.
  if (!read) return core::report_read_failure(frame_.database(), window());
  组合框_供应商->combo_clear();
  for (const ListItem& s : suppliers) 组合框_供应商->add_item(s.text, int(s.id));
  // Stays at -1 if nothing was chosen or the chosen supplier is gone, so no other supplier slips
  // into its place.
  int keep = -1;
  for (int i = 0; chosen >= 0 && i < 组合框_供应商->count(); ++i)
    if (组合框_供应商->item_value(i) == chosen) keep = i;
  // Set by code, this raises no activated signal, so the supplier's follow-up steps do not run
  // again.
  组合框_供应商->set_current_index(keep);
}

void InboundPage::reload_storage_places() {
  const int chosen = chosen_storage_place();
  // Places are found again by text, unlike suppliers, which go by id. A place renamed in the
  // meantime is not found and the box ends without a choice. Typed text that matches no item is
  // not carried over as a choice either.
  const QString chosen_text = chosen >= 0 ? 组合框_存放地点->item_text(chosen) : QString();
  bool read = false;
  const std::vector<ListItem> places = storage_places(frame_.database(), &read);
  if (!read) return core::report_read_failure(frame_.database(), window());
  组合框_存放地点->combo_clear();
  for (const ListItem& p : places) 组合框_存放地点->add_item(p.text, int(p.id));
  int keep = -1;
  for (int i = 0; chosen >= 0 && i < 组合框_存放地点->count(); ++i)
    if (组合框_存放地点->item_text(i) == chosen_text) keep = i;
  组合框_存放地点->set_current_index(keep);
}

// ---------------------------------------------------------------- entry fields

void InboundPage::update_inbound_amount(bool quantity_changed) {
  // Worked out afresh from both texts on each change, so the order of typing does not matter: 1000
  // at 2.5 shows ￥2,500.00 in both the small box and the large label.
  const double amount = platform::to_number(编辑框_数量->text()) * platform::to_number(编辑框_单价->text());
  const QString text = QStringLiteral("￥") + platform::format_number(amount, 2, true);
  编辑框_价格显示->setText(text);
  标签_入库金额->setText(text);
  // A long amount widens the panel rather than losing its leading digits.
  const int label_width = std::max(kAmountLabelWidth, 标签_入库金额->fontMetrics().horizontalAdvance(text) + 8);
  标签_入库金额->resize(label_width, 标签_入库金额->height());
  外形框_入库金额显示->resize(标签_入库金额->x() + label_width + 5, 外形框_入库金额显示->height());
  // The panel is centred by its own width, so it must be placed again after each resize.
  place_amount_panel();
  if (quantity_changed) {
    // Showing it sends ShowToParent to eventFilter, which shortens the search grid to make room.
    外形框_入库金额显示->show();
    外形框_入库金额显示->raise();
  }
}

void InboundPage::show_expiry_date_as_text() {
  // A date box without a date leaves the typed text untouched.
  if (const auto date = 日期框_有效期->date_time()) 编辑框_有效期->setText(platform::format_date_time(*date, 2));
}

void InboundPage::rewrite_expiry_text() {
  // Runs before Enter or an arrow key moves on to the quantity, and brings the typed date into the
  // page's format. The complaint about an invalid date is left to check_inbound_expiry_text, which
  // runs when the focus leaves.
  编辑框_有效期->setText(platform::format_date_time(platform::to_date_time(编辑框_有效期->text()), 2));
}

void InboundPage::check_inbound_expiry_text() {
  const QDateTime expiry = platform::to_date_time(编辑框_有效期->text());
  // A readable date is rewritten in the common format and the focus may go; just the unreadable
  // case goes on to the message.
  if (!platform::is_no_date(expiry)) {
    编辑框_有效期->setText(platform::format_date_time(expiry, 2));
    return;
  }
  platform::desktop().message(QStringLiteral("有效期的日期值非法,请重新输入!"),
                              platform::kIconInformation | platform::kOk, core::kTipTitleAscii,
                              window());
  // The focus is still on its way to the next box; bring it back once it has arrived.
  QTimer::singleShot(0, 编辑框_有效期, [box = 编辑框_有效期] {
    box->setFocus();
    box->selectAll();
  });
}

void InboundPage::reset_entry_highlights() { highlight_.clear(); }

void InboundPage::highlight(QLineEdit* box) { highlight_.highlight(box); }

void InboundPage::drop_down(platform::ComboBox* combo) {
  // The focus is set first so that it rests on this box once the list closes; opening the list
  // alone would not move it there.
  combo->setFocus();
  combo->showPopup();
}

int InboundPage::chosen_storage_place() const {
  // The box can be typed in: an item counts as chosen only while the box shows its text.
  const QString shown = 组合框_存放地点->currentText();
  const int index = 组合框_存放地点->current_index();
  // Tried first so that, among places with equal texts, the one actually selected wins over the
  // first in the list.
  if (index >= 0 && 组合框_存放地点->item_text(index) == shown) return index;
  // Accepts a place typed in full without regard to case: "a1" finds the item "A1". A part of a
  // name is not enough and gives -1.
  for (int i = 0; i < 组合框_存放地点->count(); ++i)
    if (组合框_存放地点->item_text(i).compare(shown, Qt::CaseInsensitive) == 0) return i;
  return -1;
}

// Sets out which field follows which on Enter and the arrow keys. The reagent search box and the
// place box have no row of their own, because handle_key deals with them before it asks the table.
void InboundPage::build_key_hops() {
  using platform::KeyHop;
  constexpr int enter = platform::kHopEnter;
  constexpr int arrow = platform::kHopArrow;
  std::vector<KeyHop> table = {
      {.field = 编辑框_入库单号, .next = 组合框_供应商, .next_on = enter},
      // Choosing an item moves on by itself; the arrows move between the fields, not the items.
      {.field = 组合框_供应商, .next = 编辑框_发票号, .previous = 编辑框_入库单号, .next_on = arrow},
      {.field = 编辑框_发票号, .next = 编辑框_试剂名称拼音, .previous = 组合框_供应商},
      {.field = 编辑框_试剂批号, .next = 编辑框_有效期, .previous = 编辑框_试剂名称拼音},
      {.field = 编辑框_有效期, .next = 编辑框_数量, .previous = 编辑框_试剂批号,
       .before_next = [this] { rewrite_expiry_text(); }},
      {.field = 编辑框_数量, .next = 编辑框_单价, .previous = 编辑框_有效期},
      {.field = 编辑框_单价, .next = 组合框_存放地点, .previous = 编辑框_数量},
      {.field = 编辑框_最低温, .next = 编辑框_最高温, .next_on = enter},
  };
  // The table moves into hops_, which must live as long as the page, because both the table's
  // callback and this one capture it. A combo box that is reached opens its list at once, so the
  // user can choose without a further key.
  hops_ = std::make_unique<platform::KeyHops>(platform::HopAxis::Vertical, std::move(table), [this](QWidget* target) {
    if (auto* combo = qobject_cast<platform::ComboBox*>(target)) {
      drop_down(combo);
      return;
    }
    target->setFocus();
    // Focus set by code does not select the text as tabbing does; selecting it lets typing replace
    // the proposed date.
    if (target == 编辑框_有效期) 编辑框_有效期->selectAll();
  });
  // The reagent name is read-only and takes no part in the hops, yet it belongs to the set of
  // boxes whose highlight is managed together.
  highlight_.set_fields({编辑框_单价, 编辑框_数量, 编辑框_发票号, 编辑框_试剂名称, 编辑框_包装单位, 编辑框_试剂批号,
                         编辑框_入库单号, 编辑框_试剂名称拼音, 编辑框_有效期});
}

// Returns true when the key is used up, and eventFilter then keeps it from the widget. False lets
// the widget handle it as usual, such as typing a digit.
bool InboundPage::handle_key(QObject* watched, int key) {
  if (watched == 编辑框_试剂名称拼音) return handle_inbound_search_keys(key);
  if (watched == 组合框_存放地点) {
    if (!is_enter(key)) return false;
    // Enter in the place box ends the entry and saves the line; other keys go on to the box for
    // typing.
    save_inbound();
    return true;
  }
  // The cast holds because the filter is installed on widgets alone.
  return hops_->handle_key(static_cast<QWidget*>(watched), key);
}

// Sees the events of the watched controls before they do. Returning true swallows an event, which
// happens for handled keys alone; focus and mouse events are acted upon and then still reach their
// widget.
bool InboundPage::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    // These two come from an explicit show or hide of the panel, even while the page itself is not
    // visible, so the grid's height is right when the page appears.
    case QEvent::ShowToParent:
    case QEvent::HideToParent:
      // The search grid gives the amount panel its band, and takes it back.
      if (watched == 外形框_入库金额显示) place_acceptance_panel();
      break;
    case QEvent::KeyPress: {
      const int key = static_cast<QKeyEvent*>(event)->key();
      if (watched == 组合框_存放地点->view()) {
        // Other keys stay with the list, so the arrows still move its highlight.
        if (!is_enter(key)) break;
        // Enter in the open list chooses the highlighted place and saves, as Enter in the box does.
        const QModelIndex highlighted = 组合框_存放地点->view()->currentIndex();
        // With nothing highlighted, the box keeps the place it had.
        if (highlighted.isValid()) 组合框_存放地点->set_current_index(highlighted.row());
        组合框_存放地点->hidePopup();
        save_inbound();
        // Swallowed here, as the list would otherwise handle the same Enter a second time.
        return true;
      }
      if (handle_key(watched, key)) return true;
      break;
    }
    case QEvent::FocusIn: {
      const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
      if (watched == 编辑框_试剂名称拼音) {
        // Coming back to the window is no new search.
        if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason) {
          highlight(编辑框_试剂名称拼音);
        } else {
          clear_inbound_search();
          // A mouse click gives the focus first and the button press afterwards. This flag tells
          // the press that the click has already started a search.
          searched_on_click_ = reason == Qt::MouseFocusReason;
        }
      } else if (watched == 编辑框_单价) {
        // Selected at once for focus that comes from the keyboard.
        highlight(编辑框_单价);
        编辑框_单价->selectAll();
        // A click places the cursor after the focus arrived.
        QTimer::singleShot(0, 编辑框_单价, &QLineEdit::selectAll);
      } else if (auto* box = qobject_cast<QLineEdit*>(watched);
                 box && (box == 编辑框_入库单号 || box == 编辑框_发票号 || box == 编辑框_试剂批号 ||
                         box == 编辑框_有效期 || box == 编辑框_数量 || box == 编辑框_包装单位)) {
        highlight(box);
      }
      break;
    }
    case QEvent::FocusOut: {
      const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
      // Switching to another window or opening a popup does not count as leaving the field, so a
      // half-typed date brings no message then.
      if (watched == 编辑框_有效期 && reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
        check_inbound_expiry_text();
      break;
    }
    case QEvent::MouseButtonPress:
      if ((watched == 标签_入库金额 || watched == 标签35) &&
          static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
        外形框_入库金额显示->hide();
      if (watched == 编辑框_试剂名称拼音) {
        // A click into the empty box that already had the focus lists as focusing it does; the
        // click that brought the focus has listed already.
        if (!searched_on_click_ && 编辑框_试剂名称拼音->text().isEmpty()) clear_inbound_search();
        // Cleared after each press, so the flag covers just the click that brought the focus; the
        // next click into the empty box lists again.
        searched_on_click_ = false;
      }
      break;
    case QEvent::MouseButtonRelease:
      // Delayed until the box has dealt with the release itself, so that the whole date ends up
      // selected and typing replaces it.
      if (watched == 编辑框_有效期 && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
        QTimer::singleShot(0, 编辑框_有效期, &QLineEdit::selectAll);
      break;
    default:
      break;
  }
  // Whatever was not swallowed goes to the base class, so the widget still gets the event.
  return QWidget::eventFilter(watched, event);
}

}  // namespace receiving
