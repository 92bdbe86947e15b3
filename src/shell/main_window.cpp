/*
 * Builds the main work window: its frame, menus and tray icon, and the table that ties each page
 * label in the top band to a tab and a page maker. The constructor makes the frame and menus,
 * build_main_window installs the pages once, and main_window_created then opens the connection and
 * sets up the receiving page. Clicks on the page and status labels arrive in eventFilter, which
 * hands a page label to enter_page. The page on show and the size state live in
 * core::program_values(), so they are shared by the whole program. The wire_ functions fill a
 * page's hooks for whichever window owns it; the print and export hooks are set only when that
 * owner is a MainWindow.
 */
#include "shell/main_window.h"

#include <QAction>
#include <QCheckBox>
#include <QCursor>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QToolButton>
#include <algorithm>
#include <map>

#include "admin/database_upgrade_window.h"
#include "admin/information_windows.h"
#include "admin/password_window.h"
#include "admin/settings_window.h"
#include "admin/usage_log_window.h"
#include "admin/users_window.h"
#include "catalogue/catalogue_values.h"
#include "catalogue/lookup_field_window.h"
#include "catalogue/partner_window.h"
#include "catalogue/reagent_editor_window.h"
#include "core/backup.h"
#include "core/connection.h"
#include "core/installation.h"
#include "core/permissions.h"
#include "core/program_values.h"
#include "core/read_again.h"
#include "core/session.h"
#include "department/department_order_audit_window.h"
#include "issuing/issuing_page.h"
#include "issuing/loss_page.h"
#include "labels_climate/barcode_page.h"
#include "labels_climate/climate_page.h"
#include "platform/barcode_control.h"
#include "platform/combo.h"
#include "platform/date_box.h"
#include "platform/desktop.h"
#include "platform/grid.h"
#include "platform/tree.h"
#include "purchasing/purchase_page.h"
#include "queries/general_ledger_pane.h"
#include "queries/query_page.h"
#include "queries/reagent_ledger_pane.h"
#include "receiving/inbound_page.h"
#include "receiving/movement_edit_window.h"
#include "receiving/order_receiving_window.h"
#include "shell/exit_window.h"
#include "shell/placeholder_pages.h"
#include "shell/start.h"
#include "stock/overview_window.h"
#include "stock/stock_grid_actions.h"
#include "stock/warning_window.h"

namespace shell {
namespace {

// The two values main_window_state is compared with. toggle_main_window_size changes the size only
// when the state equals one of them.
const QString kMaximised = QStringLiteral("最大化");
const QString kOriginal = QStringLiteral("原始");

// The page labels in their order along the top band, each with its tab and the maker of its
// page; a page that is a widget of its own takes its tab's place.
struct PageEntry {
  // A pointer to member, not a label: the table is constant while each window has its own labels.
  // build_frame stores the new label through it, and page_behind and tab_of compare it to find a
  // row.
  QLabel* MainWindow::*label;
  const char* name;
  const char* caption;
  // Must be different in each row and lie between 0 and kPageCount - 1, because build_frame uses
  // it as an index into a list of that length.
  int tab;
  std::unique_ptr<core::Page> (*make)(MainWindow& window, const PageEntry& entry);
};

template <typename P>
std::unique_ptr<core::Page> make_page(MainWindow& window, const PageEntry& entry) {
  return std::make_unique<P>(window, QString::fromUtf8(entry.name), entry.tab);
}

// The hooks are set before the page is handed over, so no button on it can be clicked while they
// are still empty. The loss, purchase, query and receiving makers follow the same order.
std::unique_ptr<core::Page> make_issuing_page(MainWindow& window, const PageEntry&) {
  auto page = std::make_unique<issuing::IssuingPage>(window);
  wire_issuing_page(*page, window);
  return page;
}

std::unique_ptr<core::Page> make_loss_page(MainWindow& window, const PageEntry&) {
  auto page = std::make_unique<issuing::LossPage>(window);
  wire_loss_page(*page, window);
  return page;
}

std::unique_ptr<core::Page> make_purchase_page(MainWindow& window, const PageEntry&) {
  auto page = std::make_unique<purchasing::PurchasePage>(window);
  wire_purchase_page(*page, window);
  return page;
}

// The menu is dereferenced here, so it must exist before this page is made. The constructor builds
// it, and pages are installed only later.
std::unique_ptr<core::Page> make_settings_page(MainWindow& window, const PageEntry& entry) {
  return std::make_unique<SettingsPage>(window, QString::fromUtf8(entry.name), entry.tab, *window.settings_menu());
}

std::unique_ptr<core::Page> make_climate_page(MainWindow& window, const PageEntry&) {
  return std::make_unique<labels_climate::ClimatePage>(window, window.数据源_打印, labels_climate::ClimatePage::Kind::Main);
}

// Uses the panel build_frame placed in the barcode tab and the program-wide barcode control,
// rather than making its own.
std::unique_ptr<core::Page> make_barcode_page(MainWindow& window, const PageEntry&) {
  return std::make_unique<labels_climate::BarcodePage>(window, window.画板1, core::program_values().main_barcode_control);
}

std::unique_ptr<core::Page> make_query_page(MainWindow& window, const PageEntry&) {
  auto page = std::make_unique<queries::QueryPage>(window);
  wire_query_page(*page, window);
  return page;
}

std::unique_ptr<core::Page> make_inbound_page(MainWindow& window, const PageEntry&) {
  auto page = std::make_unique<receiving::InboundPage>(window, window.高级选择夹_界面);
  wire_inbound_page(*page, window);
  return page;
}

// The row order is the order of the labels and of the indexes in pages_, and row + 1 is the value
// of current_main_page. The tab is a separate number: 条码打印 is row 5, tab 6 and page 6, while 软件设置
// is row 7, tab 5 and page 8. Moving a row therefore changes the page numbers but not the tabs.
const PageEntry kPages[] = {
    {&MainWindow::标签_试剂入库, "标签_试剂入库", "试剂入库", 0, &make_inbound_page},
    {&MainWindow::标签_试剂出库, "标签_试剂出库", "试剂出库", 1, &make_issuing_page},
    {&MainWindow::标签_试剂报损, "标签_试剂报损", "试剂报损", 2, &make_loss_page},
    {&MainWindow::标签_试剂采购, "标签_试剂采购", "试剂采购", 3, &make_purchase_page},
    {&MainWindow::标签_报表查询, "标签_报表查询", "报表查询", 4, &make_query_page},
    {&MainWindow::标签_条码打印, "标签_条码打印", "条码打印", 6, &make_barcode_page},
    {&MainWindow::标签_温度湿度, "标签_温度湿度", "温度记录", 7, &make_climate_page},
    {&MainWindow::标签_软件设置, "标签_软件设置", "软件设置", 5, &make_settings_page},
};
// Serves as the number of rows and the number of tabs alike, so a new row needs the next free tab
// number.
constexpr int kPageCount = int(std::size(kPages));

// The settings menu in its order. An item without `run` belongs to a window not built yet and
// is shown disabled, so that a click never does nothing silently.
struct SettingsItem {
  const char* submenu;  // null: the menu itself
  const char* text;
  // A plain function pointer, so a lambda given here cannot capture anything; the window it acts
  // on comes in as the argument.
  void (*run)(MainWindow& window);
  bool separator_before = false;
  // Asked once when the menu is built: an item whose command is not configured stays disabled.
  bool (*available)() = nullptr;
};

// A submenu appears where its name is first met, and later rows with the same name join it even if
// they are not adjacent.
const SettingsItem kSettingsItems[] = {
    {nullptr, "警示窗口", [](MainWindow& w) { stock::open_warning_window(&w); }},
    {nullptr, "试剂信息一览", [](MainWindow& w) { stock::open_overview_window(&w); }},
    {nullptr, "软件使用日志", [](MainWindow& w) { admin::open_usage_log_window(&w); }},
    {nullptr, "打开帮助文档", [](MainWindow&) { admin::open_help_file(); }},
    {"软件设置", "软件选项",
     [](MainWindow& w) {
       // Hands over two callbacks: the first redraws the user caption, which contains the
       // session's unit name, and the second is quit_program.
       admin::open_settings_window(&w, 0, 0, {[&w] { show_current_user_text(*w.透明标签_当前用户); }, &quit_program});
     }},
    {"软件设置", "用户管理", [](MainWindow& w) { admin::open_user_window(&w); }},
    {"软件设置", "修改登陆密码", [](MainWindow& w) { admin::open_password_change_window(&w); }},
    {"软件设置", "软件常见问题解答", [](MainWindow& w) { admin::open_faq_window(&w); }},
    {"软件设置", "软件版本信息", [](MainWindow& w) { admin::open_version_info_window(&w); }},
    {"基础设置", "供应商设置",
     [](MainWindow& w) {
       // The right is asked for at each click, not when the menu is built. open_partner_window
       // does not ask again, so a new caller has to do it first.
       if (core::check_right(core::rights::kSuppliers, &w)) w.open_partner_window(false);
     },
     true},
    {"基础设置", "生产厂家设置",
     [](MainWindow& w) {
       if (core::check_right(core::rights::kManufacturers, &w)) w.open_partner_window(true);
     }},
    {"基础设置", "基础字段设置",
     [](MainWindow& w) {
       if (core::check_right(core::rights::kLookupFields, &w)) w.open_lookup_field_window();
     },
     true},
    {"基础设置", "试剂信息库",
     [](MainWindow& w) {
       if (core::check_right(core::rights::kReagentCatalogue, &w)) open_reagent_editor(&w);
     }},
    {"辅助工具", "计算器", [](MainWindow&) { admin::start_calculator(); }, false,
     [] { return admin::program_installed(core::install_settings().calculator); }},
    {"辅助工具", "记事本", [](MainWindow&) { admin::start_text_editor(); }, false,
     [] { return admin::program_installed(core::install_settings().text_editor); }},
    {"辅助工具", "打开安装目录", [](MainWindow&) { admin::open_installation_folder(); }},
    {"辅助工具", "进入数据备份文件夹", [](MainWindow&) { core::open_backup_folder(); }},
};

// Gives -1 for a label that has no row in the table.
int tab_of(QLabel* MainWindow::*label) {
  for (const PageEntry& entry : kPages)
    if (entry.label == label) return entry.tab;
  return -1;
}

}  // namespace

// For the unit "Lab" and the user "Li" this gives " 当前用户：Lab[Li]". show_current_user_text puts the
// same pieces together itself when it shortens the unit, so a change of format has to be made in
// both.
QString current_user_text() {
  return QStringLiteral(" 当前用户：") + core::session().unit_name + QStringLiteral("[") + core::session().current_user_name +
         QStringLiteral("]");
}

void show_current_user_text(QLabel& label) {
  const QString whole = current_user_text();
  const QFontMetrics fm = label.fontMetrics();
  // The margin lies inside the contents rectangle on both sides, hence twice.
  const int room = label.contentsRect().width() - 2 * label.margin();
  if (fm.horizontalAdvance(whole) <= room) {
    label.setText(whole);
    // Clears the tooltip left by an earlier, shortened caption.
    label.setToolTip(QString());
    return;
  }
  // The user is who acts: the unit's name gives way to the user's.
  const QString user = QStringLiteral("[") + core::session().current_user_name + QStringLiteral("]");
  const QString lead = QStringLiteral(" 当前用户：");
  // With room for 200 pixels and 150 taken by the lead and the user, the unit gets 50. A long user
  // name can make this negative, which the next line raises to 0 so that elidedText never gets a
  // negative width.
  const int unit_room = room - fm.horizontalAdvance(lead + user);
  label.setText(lead + fm.elidedText(core::session().unit_name, Qt::ElideRight, std::max(unit_room, 0)) + user);
  label.setToolTip(whole.trimmed());
}

// build_frame has to come first: build_web_menu installs event filters on labels that it creates.
// Nothing here opens the connection, which lets the login build this window while the password is
// still being checked.
MainWindow::MainWindow(QWidget* parent) : BandedWindow(parent), pages_read_again_(new core::ReadAgain(this)) {
  setObjectName(QStringLiteral("MainWindow"));
  build_frame();
  build_settings_menu();
  build_web_menu();
  build_tray_menu();
  build_print_menus();
}

MainWindow::~MainWindow() {
  // The barcode control belongs to the program, not to this window's panel.
  if (platform::BarcodeControl* control = core::program_values().main_barcode_control; control && control->parent()) {
    // A widget deletes its children when it is destroyed, so the control has to leave the panel
    // before this destructor ends; the main window made after a return to the login takes it up
    // again. It is hidden first because a widget without a parent is a window of its own.
    control->hide();
    control->setParent(nullptr);
  }
}

void MainWindow::build_frame() {
  build_top_band();
  QStringList tab_names;
  // Filled with empty names up front, since the rows do not come in tab order and the loop below
  // assigns by index.
  for (int i = 0; i < kPageCount; ++i) tab_names << QString();
  for (const PageEntry& entry : kPages) {
    QLabel* label = add_page_label(QString::fromUtf8(entry.name), QString::fromUtf8(entry.caption));
    this->*entry.label = label;
    // The maker is only stored here and runs when the page is wanted. Capturing the entry by
    // reference holds because kPages lives as long as the program.
    pages_.add(label, entry.tab, QString::fromUtf8(entry.caption), [this, &entry] { return entry.make(*this, entry); });
    tab_names[entry.tab] = QString::fromUtf8(entry.caption);
  }

  透明标签_LOGO = band_text_label(外形框_窗口上, QStringLiteral("透明标签_LOGO"), Qt::AlignRight | Qt::AlignVCenter);
  透明标签_LOGO->setText(QStringLiteral("禾檀栎蕴 5.0"));
  透明标签_LOGO->setStyleSheet(QStringLiteral("color: white; background: transparent; font-size: 16px;"
                                              " font-weight: bold; padding-right: 6px;"));
  build_title(QStringLiteral("栎蕴  试剂管理系统"),
              [] { return core::program_values().main_window_state != kMaximised; });
  透明标签->installEventFilter(this);  // a double click toggles the size

  图形按钮_最小化 = add_window_button(QStringLiteral("图形按钮_最小化"), "button_minimise.png", QStringLiteral("最小化"));
  图形按钮_还原 = add_window_button(QStringLiteral("图形按钮_还原"), "button_restore.png", QStringLiteral("还原"));
  图形按钮_关闭 = add_window_button(QStringLiteral("图形按钮_关闭"), "button_close.png", QStringLiteral("退出"));
  connect(图形按钮_最小化, &QToolButton::clicked, this, &MainWindow::minimise_main_window_to_tray);
  connect(图形按钮_还原, &QToolButton::clicked, this, &MainWindow::toggle_main_window_size);
  connect(图形按钮_关闭, &QToolButton::clicked, this, [] { open_exit_dialog(); });

  // Tab 0 is the receiving page once the connection is open; the barcode tab holds the panel.
  build_page_area(tab_names);
  // Needs the tabs, so it comes after build_page_area. main_window_created puts the barcode
  // control on this panel, which is why it cannot wait until the barcode page is first entered.
  画板1 = new labels_climate::LabelPanel(高级选择夹_界面->widget(tab_of(&MainWindow::标签_条码打印)));
  画板1->setGeometry(5, 5, labels_climate::kLabelPanelWidth, labels_climate::kLabelPanelHeight);

  build_bottom_band();
  标签_下左 = picture_label(外形框_窗口下, QStringLiteral("标签_下左"), "bottom_left.png");
  标签_下中 = picture_label(外形框_窗口下, QStringLiteral("标签_下中"), "bottom_middle.png");
  标签_下右 = picture_label(外形框_窗口下, QStringLiteral("标签_下右"), "bottom_right.png");
  透明标签_当前用户 = add_status_label(QStringLiteral("透明标签_当前用户"), Qt::AlignLeft | Qt::AlignVCenter);
  透明标签_底部提示信息 = add_status_label(QStringLiteral("透明标签_底部提示信息"), Qt::AlignCenter);
  透明标签_底部提示信息->setText(QStringLiteral("禾檀栎蕴试剂管理系统  试剂信息一览"));
  透明标签_时间提示 = add_status_label(QStringLiteral("透明标签_时间提示"), Qt::AlignRight | Qt::AlignVCenter);
  // These are plain labels without a click signal: their clicks are picked out in eventFilter, and
  // the cursor shows that they can be clicked.
  for (QLabel* l : {透明标签_当前用户, 透明标签_底部提示信息, 透明标签_时间提示}) l->setCursor(Qt::PointingHandCursor);
}

void MainWindow::build_settings_menu() {
  设置菜单 = new QMenu(QStringLiteral("设置"), this);
  设置菜单->setObjectName(QStringLiteral("设置"));
  std::map<QString, QMenu*> submenus;
  for (const SettingsItem& entry : kSettingsItems) {
    QMenu* menu = 设置菜单;
    if (entry.submenu) {
      const QString name = QString::fromUtf8(entry.submenu);
      // A reference into the map: a name met for the first time yields a null pointer, and the
      // submenu stored through it is found again by the later rows.
      QMenu*& sub = submenus[name];
      if (!sub) {
        sub = 设置菜单->addMenu(name);
        sub->setObjectName(name);
      }
      menu = sub;
    }
    if (entry.separator_before) menu->addSeparator();
    QAction* action = menu->addAction(QString::fromUtf8(entry.text));
    action->setObjectName(action->text());
    if (entry.run)
      connect(action, &QAction::triggered, this, [this, run = entry.run] { run(*this); });
    else
      action->setEnabled(false);
    if (entry.available && !entry.available()) action->setEnabled(false);
  }
}

void MainWindow::build_web_menu() {
  网站菜单 = new QMenu(QStringLiteral("网站菜单"), this);
  网站菜单->setObjectName(QStringLiteral("网站菜单"));
  // Returns the action so that the caller can disable it. An item whose address is not configured
  // stays visible but grey.
  auto item = [this](const QString& text, std::function<void()> handler) {
    QAction* action = 网站菜单->addAction(text);
    action->setObjectName(text);
    connect(action, &QAction::triggered, this, std::move(handler));
    return action;
  };
  item(QStringLiteral("打开官方网站"), [] { admin::open_home_page(); })
      ->setEnabled(admin::tool_available(core::install_settings().home_page));
  item(QStringLiteral("QQ联系我们"), [] { admin::open_contact_page(); })
      ->setEnabled(admin::tool_available(core::install_settings().contact_page));
  item(QStringLiteral("软件著作权证书"), [this] { admin::open_certificate_window(this); });
  透明标签_LOGO->installEventFilter(this);  // the mouse over it pops the menu up
  透明标签_当前用户->installEventFilter(this);
  透明标签_时间提示->installEventFilter(this);
  透明标签_底部提示信息->installEventFilter(this);
}

// Only the menu is made here; the icon that shows it is created at the first minimise.
void MainWindow::build_tray_menu() {
  托盘菜单 = new QMenu(QStringLiteral("托盘菜单"), this);
  托盘菜单->setObjectName(QStringLiteral("托盘菜单"));
  QAction* open = 托盘菜单->addAction(QStringLiteral("打开软件"));
  open->setObjectName(QStringLiteral("打开软件"));
  connect(open, &QAction::triggered, this, &MainWindow::restore_main_window_from_tray);
  QAction* leave = 托盘菜单->addAction(QStringLiteral("退出软件"));
  leave->setObjectName(QStringLiteral("退出软件"));
  connect(leave, &QAction::triggered, this, [] { open_exit_dialog(); });
}

void MainWindow::build_main_window() {
  // The login may have built the window already while the password was checked, and
  // main_window_created calls this again. Without the guard the pages would be installed twice.
  if (built_) return;
  built_ = true;
  install_pages();
  fit_main_window_to_work_area();
}

bool MainWindow::main_window_created() {
  if (platform::BarcodeControl* control = core::program_values().main_barcode_control)
    control->barcode_control_create(画板1, 3, 5, 210, 70);
  // On failure the login drops this window and shows itself again, so nothing below may be relied
  // on after a false result.
  if (!core::open_database_connection(外部数据库1, this)) return false;

  build_main_window();
  setWindowTitle(QStringLiteral("栎蕴5.0旗舰版"));

  core::ProgramValues& v = core::program_values();
  // Counted from 1, so this is row 0 of kPages, the receiving page, in step with show_tab(0)
  // below.
  v.current_main_page = 1;
  // Agrees with build_main_window, which has just fitted the window to the work area. A different
  // value would make the first toggle go the wrong way.
  v.main_window_state = kMaximised;
  show_tab(0);
  show_current_user();
  // Has to follow show_current_user, which resets the look of all page labels and would wipe this
  // highlight out.
  set_page_label_look(标签_试剂入库, true);
  pages_read_again_->read_or_again(外部数据库1, [this] { inbound_page_->page_setup(); });
  check_warnings_at_start();
  透明标签_底部提示信息->setToolTip(QStringLiteral("单击这里弹出试剂使用信息一览表"));
  core::session().password_recheck_pending = 1;
  v.last_query_kind = 1;
  ready_ = true;
  return true;
}

void MainWindow::install_pages() {
  // The receiving page is made now; the others when first entered.
  pages_.open(高级选择夹_界面);
  inbound_page_ = page_behind<receiving::InboundPage>(&MainWindow::标签_试剂入库);
}

// Finds the row by its label, so callers do not depend on the row order; it relies on pages_
// having been filled in the order of kPages. The result is null when the page is not a T, so
// callers test it before use.
template <typename T>
T* MainWindow::page_behind(QLabel* MainWindow::*label) {
  for (int i = 0; i < kPageCount; ++i)
    if (kPages[i].label == label) return dynamic_cast<T*>(pages_.page(i));
  return nullptr;
}

issuing::IssuingPage* MainWindow::issuing_page() {
  return page_behind<issuing::IssuingPage>(&MainWindow::标签_试剂出库);
}
issuing::LossPage* MainWindow::loss_page() { return page_behind<issuing::LossPage>(&MainWindow::标签_试剂报损); }
queries::QueryPage* MainWindow::query_page() { return page_behind<queries::QueryPage>(&MainWindow::标签_报表查询); }
purchasing::PurchasePage* MainWindow::purchase_page() {
  return page_behind<purchasing::PurchasePage>(&MainWindow::标签_试剂采购);
}

// Does nothing for a label that belongs to no page.
void MainWindow::enter_page(QLabel* label) {
  for (int i = 0; i < pages_.size(); ++i) {
    if (pages_.label(i) != label) continue;
    // Set before the page is entered, so code run by enter_page already sees the new number.
    core::program_values().current_main_page = i + 1;
    if (core::Page* page = pages_.page(i)) {
      // The page pointer is captured by value, because the variable is gone once this block ends,
      // while the step may be run again later.
      pages_read_again_->read_or_again(外部数据库1, [page] { page->enter_page(); });
      if (core::help_reminders_on()) page->show_tips();
    }
    return;
  }
}

// Also resets the page labels, so a caller that wants one highlighted must do that afterwards.
void MainWindow::show_current_user() {
  show_current_user_text(*透明标签_当前用户);
  reset_page_labels();
}

void MainWindow::layout_main_window() { layout_for(size()); }

// Takes the size as an argument so that toggle_main_window_size can lay out for the size it has
// just set. At a width of 1000 the middle picture covers 98 to 901 and shares one pixel column
// with the left picture and one with the right. The lower bound of 0 matters in windows narrower
// than 196.
void MainWindow::layout_for(const QSize& size) {
  const int w = size.width();
  lay_out_frame(size);
  透明标签_LOGO->setGeometry(w - 158, 24, 150, 45);
  图形按钮_还原->setGeometry(w - 62, -1, 23, 23);
  标签_下左->setGeometry(-1, 0, 100, 30);
  // Overlapping its neighbours by a pixel, as the top band's middle does.
  标签_下中->setGeometry(98, 0, std::max(w - 196, 0), 30);
  标签_下右->setGeometry(w - 99, 0, 100, 30);
  透明标签_底部提示信息->setGeometry((w - 340) / 2, 0, 360, 30);
}

void MainWindow::fit_main_window_to_work_area() { fit_to_work_area(); }

// Goes by the stored state, not by the window's real geometry, so code that resizes the window in
// another way must set the state too.
void MainWindow::toggle_main_window_size() {
  core::ProgramValues& v = core::program_values();
  if (v.main_window_state == kOriginal) {
    fit_main_window_to_work_area();
    v.main_window_state = kMaximised;
  } else if (v.main_window_state == kMaximised) {
    QScreen* s = current_screen();
    QRect target(0, 0, 1000, 640);
    // On a 1920 by 1080 screen at the origin the window's corner lands at 460, 220. Without a
    // screen it stays at 0, 0.
    if (s) target.moveCenter(s->geometry().center());
    setGeometry(target);
    layout_for(target.size());
    v.main_window_state = kOriginal;
  }
  // Comes last so that the page is arranged within the new size.
  rerun_current_page_setup();
}

void MainWindow::rerun_current_page_setup() {
  const int row = core::program_values().current_main_page - 1;
  // made_page leaves a page that does not exist yet alone, so a change of size creates none. Only
  // relayout is called, not the page's setup. The subtraction turns the page number, counted from
  // 1, into a row.
  if (core::Page* page = pages_.made_page(row)) page->relayout();
}

void MainWindow::minimise_main_window_to_tray() {
  showMinimized();
  if (!QSystemTrayIcon::isSystemTrayAvailable()) return;  // the task bar keeps the window reachable
  // Created once and reused at later minimises; otherwise each one would leave another icon and
  // connection behind.
  if (!托盘图标) {
    托盘图标 = new QSystemTrayIcon(QIcon(frame_picture("tray.png")), this);
    托盘图标->setObjectName(QStringLiteral("托盘图标"));
    托盘图标->setContextMenu(托盘菜单);
    connect(托盘图标, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
      // Trigger is a plain click. The context menu set above answers the right button without
      // passing through here.
      if (reason == QSystemTrayIcon::Trigger) show_tray_menu();
    });
  }
  托盘图标->setToolTip(QStringLiteral("禾檀栎蕴5.0"));
  托盘图标->show();
}

void MainWindow::show_tray_menu() { 托盘菜单->popup(QCursor::pos()); }

// Used by the tray menu and by the login's bring_to_front. Whatever the size was before, the state
// becomes kOriginal, so the next toggle fits the window to the work area.
void MainWindow::restore_main_window_from_tray() {
  show();
  core::program_values().main_window_state = kOriginal;
  setWindowState(windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen));
  showNormal();
  raise();
  activateWindow();
}

void MainWindow::check_warnings_at_start() { stock::check_warnings_at_start(外部数据库1, this); }

// The hooks keep a bare pointer to the owner, so the owner must outlive the page.
void wire_inbound_page(receiving::InboundPage& page, QWidget& owner) {
  QWidget* o = &owner;
  page.open_partner_window = [o](const QString& tag) {
    // A tag that matches no partner mode yields an empty value, and no window opens.
    if (auto mode = catalogue::partner_mode_from_tag(tag)) catalogue::show_partner_window(o, *mode);
  };
  page.open_lookup_field_window = [o] { catalogue::show_lookup_field_window(o); };
  page.open_reagent_editor_window = [o] { open_reagent_editor(o); };
  page.open_upgrade_window = [o](int tab) { admin::open_database_upgrade_window(o, tab); };
  page.open_order_receiving_window = [o, &page] {
    receiving::OrderReceivingPorts ports;
    // Read at each opening, not when the page is wired, so the window follows the box as it is
    // ticked at that moment.
    ports.refuse_expired = page.选择框_限定过期入库->isChecked();
    if (auto* window = dynamic_cast<MainWindow*>(o)) {
      // Only a MainWindow has a purchase page to refresh; with another owner this port stays
      // empty.
      ports.update_purchase_info_caption = [window] {
        if (purchasing::PurchasePage* purchase = window->purchase_page()) purchase->update_purchase_info_caption();
      };
    }
    receiving::open_order_receiving_window(o, ports);
  };
  if (auto* window = dynamic_cast<MainWindow*>(o)) {
    page.show_print_menu = [window] { window->show_inbound_print_menu(); };
    QObject::connect(page.超级按钮_导出入库数据, &QPushButton::clicked, window, &MainWindow::export_inbound_slip);
  }
}

void wire_issuing_page(issuing::IssuingPage& page, QWidget& owner) {
  QWidget* o = &owner;
  page.open_lookup_field_window = [o] { catalogue::show_lookup_field_window(o); };
  page.open_movement_edit_window = [o](qint64 movement_id, const movements::DrawnSaved& saved,
                                       const std::function<void()>& unsure) {
    // The tag tells the shared edit window that the movement is an issue; wire_loss_page opens the
    // same window with its own tag.
    receiving::open_drawn_movement_edit_window(o, receiving::kOutboundEditTag, movement_id, saved, unsure);
  };
  if (auto* window = dynamic_cast<MainWindow*>(o)) {
    page.show_print_menu = [window] { window->show_outbound_print_menu(); };
    QObject::connect(page.超级按钮_导出出库数据, &QPushButton::clicked, window, &MainWindow::export_outbound_slip);
  }
}

void wire_loss_page(issuing::LossPage& page, QWidget& owner) {
  QWidget* o = &owner;
  page.open_lookup_field_window = [o] { catalogue::show_lookup_field_window(o); };
  page.open_movement_edit_window = [o](qint64 movement_id, const movements::DrawnSaved& saved,
                                       const std::function<void()>& unsure) {
    receiving::open_drawn_movement_edit_window(o, receiving::kLossEditTag, movement_id, saved, unsure);
  };
  if (auto* window = dynamic_cast<MainWindow*>(o)) {
    page.show_print_menu = [window] { window->show_loss_print_menu(); };
    QObject::connect(page.超级按钮_导出报损数据, &QPushButton::clicked, window, &MainWindow::export_loss_slip);
  }
}

void wire_purchase_page(purchasing::PurchasePage& page, QWidget& owner) {
  if (auto* window = dynamic_cast<MainWindow*>(&owner)) {
    page.export_purchase_order = [window] { window->export_purchase_order(); };
    page.show_purchase_print_menu = [window] { window->show_purchase_print_menu(); };
  }
  // Set for any owner, unlike the two hooks above.
  page.open_department_order_audit = [o = &owner] { department::open_department_order_audit(o); };
}

// The query page's prints and exports run in the main window, which owns the print table.
void wire_query_page(queries::QueryPage& page, QWidget& owner) {
  if (auto* window = dynamic_cast<MainWindow*>(&owner)) {
    QObject::connect(page.按钮_导出入出库查询信息, &QPushButton::clicked, window, &MainWindow::export_movement_query);
    QObject::connect(page.超级按钮_导出库存查询报表, &QPushButton::clicked, window, &MainWindow::export_stock_query);
    QObject::connect(page.general_ledger->按钮_导出总账查询表, &QPushButton::clicked, window,
                     &MainWindow::export_general_ledger);
    QObject::connect(page.general_ledger->按钮_导出总账查询报表, &QPushButton::clicked, window,
                     &MainWindow::export_consumption_summary);
    QObject::connect(page.reagent_ledger->按钮_导出Excel, &QPushButton::clicked, window,
                     &MainWindow::export_reagent_ledger);
    QObject::connect(page.按钮_打印查询报表, &QPushButton::clicked, window, &MainWindow::print_movement_query_report);
    QObject::connect(page.超级按钮_打印库存报表, &QPushButton::clicked, window, &MainWindow::print_stock_report);
    QObject::connect(page.general_ledger->按钮_打印查询报表1, &QPushButton::clicked, window,
                     &MainWindow::print_general_ledger);
    QObject::connect(page.general_ledger->按钮_打印总账查询报表, &QPushButton::clicked, window,
                     &MainWindow::print_consumption_summary);
    QObject::connect(page.reagent_ledger->按钮_打印台账, &QPushButton::clicked, window,
                     &MainWindow::print_reagent_ledger);
  }
  // Outside the condition, so the stock grid gets its actions in whichever window holds the page.
  stock::attach_stock_grid_actions(*page.高级表格_库存查询);
}

void open_reagent_editor(QWidget* owner) {
  catalogue::ReagentEditorWindow editor(owner);
  // The editor lives on the stack, so it must run modally: the call returns only once the window
  // is closed. An editor that has no connection is dropped without being shown.
  if (editor.connected()) platform::desktop().run_modal(editor);
}

// The menu items have checked the rights already.
void MainWindow::open_lookup_field_window() {
  // Set before the window is shown, so that it is in place when the window opens. The hooks set in
  // the wire_ functions open the same window without touching it.
  catalogue::catalogue_values().lookup_opener = catalogue::kLookupOpenerMain;
  catalogue::show_lookup_field_window(this);
}

void MainWindow::open_partner_window(bool manufacturers) {
  catalogue::show_partner_window(this, manufacturers ? catalogue::PartnerMode::Manufacturer
                                                     : catalogue::PartnerMode::Supplier);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Enter && watched == 透明标签_LOGO) {
    网站菜单->popup(QCursor::pos());
    // Not consumed, so the label still receives its own enter event.
    return false;
  }
  // The type is tested before the cast, because only then is the event known to be a mouse event.
  if (event->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
    if (watched == 透明标签_当前用户) {
      admin::open_password_change_window(this);
      return true;
    }
    if (watched == 透明标签_时间提示) {
      admin::open_version_info_window(this);
      return true;
    }
    if (watched == 透明标签_底部提示信息) {
      stock::open_overview_window(nullptr);
      return true;
    }
    for (int i = 0; i < pages_.size(); ++i)
      if (watched == pages_.label(i)) {
        // A user deleted meanwhile goes back to the login.
        if (core::account_stands(this)) enter_page(pages_.label(i));
        // Consumed even when the account no longer stands: the page is then simply not entered.
        return true;
      }
  }
  // How much of the unit's name fits depends on the label's width, so the caption is worked out
  // anew at each resize. The event goes on to the base class.
  if (event->type() == QEvent::Resize && watched == 透明标签_当前用户) show_current_user_text(*透明标签_当前用户);
  if (event->type() == QEvent::MouseButtonDblClick && watched == 透明标签) {
    toggle_main_window_size();
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace shell
