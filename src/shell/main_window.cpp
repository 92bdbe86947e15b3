#include "shell/main_window.h"

#include <QAction>
#include <QCursor>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QRadioButton>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QToolButton>
#include <algorithm>

#include "core/backup.h"
#include "core/connection.h"
#include "shell/exit_window.h"
#include "core/installation.h"
#include "core/permissions.h"
#include "core/session.h"
#include "shell/start.h"
#include "catalogue/catalogue_values.h"
#include "catalogue/lookup_field_window.h"
#include "catalogue/partner_window.h"
#include "catalogue/reagent_editor_window.h"
#include "platform/barcode_control.h"
#include "platform/desktop.h"
#include "platform/grid.h"
#include "receiving/inbound_page.h"

namespace shell {
namespace {

const QString kMaximised = QStringLiteral("最大化");
const QString kOriginal = QStringLiteral("原始");

}  // namespace

QString current_user_text() {
  return QStringLiteral(" 当前用户：") + core::session().unit_name + QStringLiteral("[") + core::session().current_user_name +
         QStringLiteral("]");
}

MainWindow::MainWindow(QWidget* parent) : BandedWindow(parent) {
  setObjectName(QStringLiteral("MainWindow"));
  build_frame();
  build_settings_menu();
  build_tray_menu();
}

MainWindow::~MainWindow() {
  // The barcode control belongs to the program, not to this window's panel.
  if (platform::BarcodeControl* control = core::program_values().main_barcode_control; control && control->parent()) {
    control->hide();
    control->setParent(nullptr);
  }
}

void MainWindow::build_frame() {
  build_top_band();
  标签_试剂入库 = add_page_label(QStringLiteral("标签_试剂入库"), QStringLiteral("试剂入库"));
  标签_试剂出库 = add_page_label(QStringLiteral("标签_试剂出库"), QStringLiteral("试剂出库"));
  标签_试剂报损 = add_page_label(QStringLiteral("标签_试剂报损"), QStringLiteral("试剂报损"));
  标签_试剂采购 = add_page_label(QStringLiteral("标签_试剂采购"), QStringLiteral("试剂采购"));
  标签_报表查询 = add_page_label(QStringLiteral("标签_报表查询"), QStringLiteral("报表查询"));
  标签_条码打印 = add_page_label(QStringLiteral("标签_条码打印"), QStringLiteral("条码打印"));
  标签_温度湿度 = add_page_label(QStringLiteral("标签_温度湿度"), QStringLiteral("温度记录"));
  标签_软件设置 = add_page_label(QStringLiteral("标签_软件设置"), QStringLiteral("软件设置"));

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

  // Tab 0 is the receiving page once the connection is open; tab 6 holds the barcode panel.
  build_page_area({QStringLiteral("试剂入库"), QStringLiteral("试剂出库"), QStringLiteral("试剂报损"),
                   QStringLiteral("试剂采购"), QStringLiteral("报表查询"), QStringLiteral("软件设置"),
                   QStringLiteral("条码打印"), QStringLiteral("温度记录")});
  画板1 = new QFrame(高级选择夹_界面->widget(6));
  画板1->setObjectName(QStringLiteral("画板1"));
  画板1->setFrameShape(QFrame::Box);
  画板1->setGeometry(10, 10, 216, 130);

  build_bottom_band();
  标签_下左 = picture_label(外形框_窗口下, QStringLiteral("标签_下左"), "bottom_left.png");
  标签_下中 = picture_label(外形框_窗口下, QStringLiteral("标签_下中"), "bottom_middle.png");
  标签_下右 = picture_label(外形框_窗口下, QStringLiteral("标签_下右"), "bottom_right.png");
  透明标签_当前用户 = add_status_label(QStringLiteral("透明标签_当前用户"), Qt::AlignLeft | Qt::AlignVCenter);
  透明标签_底部提示信息 = add_status_label(QStringLiteral("透明标签_底部提示信息"), Qt::AlignCenter);
  透明标签_底部提示信息->setText(QStringLiteral("禾檀栎蕴试剂管理系统  试剂信息一览"));
  透明标签_时间提示 = add_status_label(QStringLiteral("透明标签_时间提示"), Qt::AlignRight | Qt::AlignVCenter);
  for (QLabel* l : {透明标签_当前用户, 透明标签_底部提示信息, 透明标签_时间提示}) l->setCursor(Qt::PointingHandCursor);
}

void MainWindow::build_settings_menu() {
  设置菜单 = new QMenu(QStringLiteral("设置"), this);
  设置菜单->setObjectName(QStringLiteral("设置"));
  auto item = [this](QMenu* menu, const QString& text, std::function<void()> handler = {}) {
    QAction* action = menu->addAction(text);
    action->setObjectName(text);
    if (handler) connect(action, &QAction::triggered, this, handler);
    return action;
  };
  // Items of windows that later subsystems bring do nothing until those windows exist.
  item(设置菜单, QStringLiteral("警示窗口"));
  item(设置菜单, QStringLiteral("试剂信息一览"));
  item(设置菜单, QStringLiteral("软件使用日志"));
  item(设置菜单, QStringLiteral("打开帮助文档"));

  QMenu* software = 设置菜单->addMenu(QStringLiteral("软件设置"));
  software->setObjectName(QStringLiteral("软件设置"));
  item(software, QStringLiteral("软件选项"));
  item(software, QStringLiteral("用户管理"), [this] {
    if (!core::check_permission(20, core::CheckKind::RefusedOnZero, QStringLiteral("用户管理"), this)) return;
  });
  item(software, QStringLiteral("修改登陆密码"));
  item(software, QStringLiteral("软件常见问题解答"));
  item(software, QStringLiteral("软件版本信息"));

  QMenu* basics = 设置菜单->addMenu(QStringLiteral("基础设置"));
  basics->setObjectName(QStringLiteral("基础设置"));
  basics->addSeparator();
  const QString this_function = QStringLiteral("使用本功能");
  item(basics, QStringLiteral("供应商设置"), [this, this_function] {
    if (core::check_permission(2, core::CheckKind::GrantedOnOne, this_function, this)) open_partner_window(false);
  });
  item(basics, QStringLiteral("生产厂家设置"), [this, this_function] {
    if (core::check_permission(3, core::CheckKind::GrantedOnOne, this_function, this)) open_partner_window(true);
  });
  basics->addSeparator();
  item(basics, QStringLiteral("基础字段设置"), [this, this_function] {
    if (core::check_permission(1, core::CheckKind::GrantedOnOne, this_function, this)) open_lookup_field_window();
  });
  item(basics, QStringLiteral("试剂信息库"), [this, this_function] {
    if (core::check_permission(4, core::CheckKind::GrantedOnOne, this_function, this)) open_reagent_editor_window();
  });

  QMenu* tools = 设置菜单->addMenu(QStringLiteral("辅助工具"));
  tools->setObjectName(QStringLiteral("辅助工具"));
  item(tools, QStringLiteral("计算器"));
  item(tools, QStringLiteral("记事本"));
  item(tools, QStringLiteral("打开安装目录"));
  item(tools, QStringLiteral("进入数据备份文件夹"), [] { core::open_backup_folder(); });
}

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

bool MainWindow::main_window_created() {
  if (platform::BarcodeControl* control = core::program_values().main_barcode_control)
    control->barcode_control_create(画板1, 3, 5, 210, 70);
  if (!core::open_database_connection(外部数据库1, this)) return false;

  // The receiving page needs the open connection: it takes tab 0 now.
  QWidget* placeholder = 高级选择夹_界面->widget(0);
  inbound_page_ = new receiving::InboundPage(*this, 高级选择夹_界面);
  高级选择夹_界面->removeTab(0);
  高级选择夹_界面->insertTab(0, inbound_page_, QStringLiteral("试剂入库"));
  delete placeholder;
  wire_inbound_page();

  fit_main_window_to_work_area();
  setWindowTitle(QStringLiteral("栎蕴5.0旗舰版"));

  core::ProgramValues& v = core::program_values();
  v.current_main_page = 1;
  v.main_window_state = kMaximised;
  show_tab(0);
  show_current_user();
  set_page_label_look(标签_试剂入库, true);
  inbound_page_->inbound_page_setup();
  check_warnings_at_start();
  透明标签_底部提示信息->setToolTip(QStringLiteral("单击这里弹出试剂使用信息一览表"));
  core::session().password_recheck_pending = 1;
  v.last_query_kind = 1;
  ready_ = true;
  return true;
}

void MainWindow::reset_page_labels() {
  for (QLabel* label : page_labels()) set_page_label_look(label, false);
  // The reagent-ledger sub-page's label takes the same look when it exists.
  if (auto* ledger = findChild<QLabel*>(QStringLiteral("标签_试剂台账"))) set_page_label_look(ledger, false);
}

void MainWindow::select_page_label(const QString& label_name) {
  for (QLabel* label : page_labels())
    if (label->objectName() == label_name) set_page_label_look(label, true);
}

void MainWindow::show_tab(int tab) {
  if (tab >= 0 && tab < 高级选择夹_界面->count()) 高级选择夹_界面->setCurrentIndex(tab);
}

QSize MainWindow::page_area_size() const { return 高级选择夹_界面->size(); }

void MainWindow::show_current_user() {
  透明标签_当前用户->setText(current_user_text());
  for (QLabel* label : page_labels()) set_page_label_look(label, false);
}

void MainWindow::layout_main_window() { layout_for(size()); }

void MainWindow::layout_for(const QSize& size) {
  const int w = size.width();
  lay_out_frame(size);
  透明标签_LOGO->setGeometry(w - 158, 24, 150, 45);
  图形按钮_还原->setGeometry(w - 62, -1, 23, 23);
  标签_下左->setGeometry(-1, 0, 100, 30);
  标签_下中->setGeometry(99, 0, std::max(w - 198, 0), 30);
  标签_下右->setGeometry(w - 99, 0, 100, 30);
  透明标签_底部提示信息->setGeometry((w - 340) / 2, 0, 360, 30);
}

void MainWindow::fit_main_window_to_work_area() { fit_to_work_area(); }

void MainWindow::toggle_main_window_size() {
  core::ProgramValues& v = core::program_values();
  if (v.main_window_state == kOriginal) {
    fit_main_window_to_work_area();
    v.main_window_state = kMaximised;
  } else if (v.main_window_state == kMaximised) {
    QScreen* s = current_screen();
    QRect target(0, 0, 1000, 640);
    if (s) target.moveCenter(s->geometry().center());
    setGeometry(target);
    layout_for(target.size());
    v.main_window_state = kOriginal;
  }
  rerun_current_page_setup();
}

void MainWindow::rerun_current_page_setup() {
  switch (core::program_values().current_main_page) {
    case 1:
      // Lays the page out again without resetting what the user has chosen or typed.
      if (inbound_page_) inbound_page_->lay_out_inbound_page();
      break;
    case 2: outbound_page_setup(); break;
    case 3: loss_page_setup(); break;
    case 4: purchase_page_setup(); break;
    case 5:
      query_page_setup();
      run_query_subpage(core::program_values().current_query_page);
      break;
    case 6: barcode_page_setup(); break;
    case 7: climate_page_setup(); break;
    case 8: settings_page_setup(); break;
    default: break;
  }
}

void MainWindow::run_query_subpage(int page) {
  switch (page) {
    case 1: fill_query_criteria_lists(); setup_inbound_query_subpage(); break;
    case 2: fill_query_criteria_lists(); setup_outbound_query_subpage(); break;
    case 3: fill_query_criteria_lists(); setup_loss_query_subpage(); break;
    case 4: setup_stock_query_subpage(); break;
    case 5: setup_general_ledger_subpage(); break;
    case 6: setup_reagent_ledger_subpage(); break;
    case 7: setup_chart_subpage(); break;
    default: break;
  }
}

void MainWindow::show_inbound_page() {
  core::program_values().current_main_page = 1;
  if (inbound_page_) inbound_page_->inbound_page_setup();
}

void MainWindow::show_outbound_page() {
  core::program_values().current_main_page = 2;
  if (auto* search = findChild<QLineEdit*>(QStringLiteral("编辑框_出库试剂拼音检索"))) search->clear();
  outbound_page_setup();
  if (core::help_reminders_on()) show_outbound_tips();
}

void MainWindow::show_loss_page() {
  core::program_values().current_main_page = 3;
  loss_page_setup();
  if (core::help_reminders_on()) show_loss_tips();
}

void MainWindow::show_purchase_page() {
  core::program_values().current_main_page = 4;
  if (auto* grid = findChild<platform::Grid*>(QStringLiteral("高级表格_试剂采购"))) grid->set_row_count(1);
  purchase_page_setup();
  if (core::help_reminders_on()) show_purchase_page_tips();
}

void MainWindow::show_query_page() {
  show_tab(4);
  core::ProgramValues& v = core::program_values();
  v.current_main_page = 5;
  query_page_setup();
  switch (v.last_query_kind) {
    case 1: {
      fill_query_criteria_lists();
      auto ticked = [this](const char* name) {
        auto* radio = findChild<QRadioButton*>(QString::fromUtf8(name));
        return radio && radio->isChecked();
      };
      if (ticked("单选框_入库查询")) setup_inbound_query_subpage();
      else if (ticked("单选框_出库查询")) setup_outbound_query_subpage();
      else if (ticked("单选框_报损查询")) setup_loss_query_subpage();
      break;
    }
    case 2: setup_stock_query_subpage(); break;
    case 3: setup_general_ledger_subpage(); break;
    case 4: setup_reagent_ledger_subpage(); break;
    case 5: setup_chart_subpage(); break;
    default: break;
  }
}

void MainWindow::show_barcode_page() {
  show_tab(6);
  reset_page_labels();
  select_page_label(QStringLiteral("标签_条码打印"));
  core::program_values().current_main_page = 6;
  barcode_page_setup();
  fill_printer_list();
  if (core::help_reminders_on()) show_barcode_page_tips();
}

void MainWindow::show_climate_page() {
  core::program_values().current_main_page = 7;
  reset_page_labels();
  select_page_label(QStringLiteral("标签_温度湿度"));
  climate_page_setup();
}

void MainWindow::show_settings_page() {
  core::program_values().current_main_page = 8;
  settings_page_setup();
}

void MainWindow::settings_page_setup() {
  reset_page_labels();
  select_page_label(QStringLiteral("标签_软件设置"));
  show_tab(5);
  设置菜单->popup(QCursor::pos());
}

void MainWindow::minimise_main_window_to_tray() {
  showMinimized();
  if (!QSystemTrayIcon::isSystemTrayAvailable()) return;  // the task bar keeps the window reachable
  if (!托盘图标) {
    托盘图标 = new QSystemTrayIcon(QIcon(frame_picture("tray.png")), this);
    托盘图标->setObjectName(QStringLiteral("托盘图标"));
    托盘图标->setContextMenu(托盘菜单);
    connect(托盘图标, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
      if (reason == QSystemTrayIcon::Trigger) show_tray_menu();
    });
  }
  托盘图标->setToolTip(QStringLiteral("禾檀栎蕴5.0"));
  托盘图标->show();
}

void MainWindow::show_tray_menu() { 托盘菜单->popup(QCursor::pos()); }

void MainWindow::restore_main_window_from_tray() {
  show();
  core::program_values().main_window_state = kOriginal;
  setWindowState(windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen));
  showNormal();
  raise();
  activateWindow();
}

// Pages of later subsystems: their set-ups select their label and tab for now.
void MainWindow::outbound_page_setup() {
  reset_page_labels();
  select_page_label(QStringLiteral("标签_试剂出库"));
  show_tab(1);
}
void MainWindow::show_outbound_tips() {}
void MainWindow::loss_page_setup() {
  reset_page_labels();
  select_page_label(QStringLiteral("标签_试剂报损"));
  show_tab(2);
}
void MainWindow::show_loss_tips() {}
void MainWindow::purchase_page_setup() {
  reset_page_labels();
  select_page_label(QStringLiteral("标签_试剂采购"));
  show_tab(3);
}
void MainWindow::show_purchase_page_tips() {}
void MainWindow::query_page_setup() {
  reset_page_labels();
  select_page_label(QStringLiteral("标签_报表查询"));
}
void MainWindow::fill_query_criteria_lists() {}
// The sub-page set-ups record where the query page was, for the size toggle and re-entry.
void MainWindow::setup_inbound_query_subpage() {
  core::program_values().current_query_page = 1;
  core::program_values().last_query_kind = 1;
}
void MainWindow::setup_outbound_query_subpage() {
  core::program_values().current_query_page = 2;
  core::program_values().last_query_kind = 1;
}
void MainWindow::setup_loss_query_subpage() {
  core::program_values().current_query_page = 3;
  core::program_values().last_query_kind = 1;
}
void MainWindow::setup_stock_query_subpage() {
  core::program_values().current_query_page = 4;
  core::program_values().last_query_kind = 2;
}
void MainWindow::setup_general_ledger_subpage() {
  core::program_values().current_query_page = 5;
  core::program_values().last_query_kind = 3;
}
void MainWindow::setup_reagent_ledger_subpage() {
  core::program_values().current_query_page = 6;
  core::program_values().last_query_kind = 4;
}
void MainWindow::setup_chart_subpage() {
  core::program_values().current_query_page = 7;
  core::program_values().last_query_kind = 5;
}
void MainWindow::barcode_page_setup() {}
void MainWindow::fill_printer_list() {}
void MainWindow::show_barcode_page_tips() {}
void MainWindow::climate_page_setup() { show_tab(7); }
void MainWindow::check_warnings_at_start() {}

// The page's buttons have checked the rights and set the hand-over values already.
void MainWindow::wire_inbound_page() {
  inbound_page_->open_partner_window = [this](const QString& tag) {
    if (auto mode = catalogue::partner_mode_from_tag(tag)) catalogue::show_partner_window(this, *mode);
  };
  inbound_page_->open_lookup_field_window = [this] { catalogue::show_lookup_field_window(this); };
  inbound_page_->open_reagent_editor_window = [this] { open_reagent_editor_window(); };
}

// The menu items have checked the rights already.
void MainWindow::open_lookup_field_window() {
  catalogue::catalogue_values().lookup_opener = catalogue::kLookupOpenerMain;
  catalogue::show_lookup_field_window(this);
}

void MainWindow::open_partner_window(bool manufacturers) {
  catalogue::show_partner_window(this, manufacturers ? catalogue::PartnerMode::Manufacturer
                                                     : catalogue::PartnerMode::Supplier);
}
void MainWindow::open_reagent_editor_window() {
  catalogue::ReagentEditorWindow editor(this);
  if (editor.connected()) platform::desktop().run_modal(editor);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
    if (watched == 标签_试剂入库) show_inbound_page();
    else if (watched == 标签_试剂出库) show_outbound_page();
    else if (watched == 标签_试剂报损) show_loss_page();
    else if (watched == 标签_试剂采购) show_purchase_page();
    else if (watched == 标签_报表查询) show_query_page();
    else if (watched == 标签_条码打印) show_barcode_page();
    else if (watched == 标签_温度湿度) show_climate_page();
    else if (watched == 标签_软件设置) show_settings_page();
    else return QWidget::eventFilter(watched, event);
    return true;
  }
  if (event->type() == QEvent::MouseButtonDblClick && watched == 透明标签) {
    toggle_main_window_size();
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace shell
