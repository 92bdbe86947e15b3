/*
 * Runs the department window from one table, kPages, whose row number ties together a page label,
 * its page in pages_ and, plus one, department_page. The constructor makes only the controls;
 * department_main_window_created must follow, since it opens the database and pages_ before the
 * first page is read. After that a click goes from eventFilter through enter_department_page to
 * the page's enter_page, run by pages_read_again_. The page number and the size state are kept in
 * core::program_values().
 */
#include "shell/department_main_window.h"

#include <QAction>
#include <QCursor>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QToolButton>
#include <algorithm>

#include "admin/information_windows.h"
#include "admin/password_window.h"
#include "core/connection.h"
#include "core/installation.h"
#include "core/permissions.h"
#include "core/program_values.h"
#include "core/read_again.h"
#include "core/session.h"
#include "department/consumption_issue_page.h"
#include "department/department_order_page.h"
#include "department/department_stock_page.h"
#include "department/requisition_page.h"
#include "labels_climate/climate_page.h"
#include "platform/desktop.h"
#include "shell/exit_window.h"
#include "shell/placeholder_pages.h"
#include "shell/start.h"
#include "stock/department_warning_window.h"

namespace shell {
namespace {

// Values of department_window_state, compared as text. The size methods test for 原始 and treat any
// other value as the large size, while the title can be dragged unless the value is 最大化.
const QString kMaximised = QStringLiteral("最大化");
const QString kOriginal = QStringLiteral("原始");

constexpr int kLabelWidth = 90;
constexpr int kLabelHeight = 35;
// Page numbers count from 1, rows of kPages from 0: the temperature row is 4, so its page is 5,
// and the settings row 5 gives 6.
constexpr int kSettingsPage = 6;
constexpr int kClimatePage = 5;

struct PageEntry;
using PageMaker = std::unique_ptr<core::Page> (*)(DepartmentMainWindow& window, const PageEntry& entry);

// The page labels in their order along the top band, each with its tab and the maker of its
// page. A page that is a widget takes its tab's place.
struct PageEntry {
  // A pointer to member, so that one static table can fill the fields of any window built and
  // page_behind can find a row by its field.
  QLabel* DepartmentMainWindow::*label;
  const char* name;
  const char* caption;
  int tab;  // -1: the settings label, which has a menu instead of a page
  PageMaker make;
};

template <typename P>
std::unique_ptr<core::Page> make_page(DepartmentMainWindow& window, const PageEntry&) {
  return std::make_unique<P>(window);
}

std::unique_ptr<core::Page> make_climate_page(DepartmentMainWindow& window, const PageEntry&) {
  return std::make_unique<labels_climate::ClimatePage>(window, window.数据源_打印报表,
                                                       labels_climate::ClimatePage::Kind::Department);
}

// The row order must match kLabelTips, which is paired by index, and the page numbers above. The
// settings row stands last, so the tabs 0 to 4 equal their row numbers.
const PageEntry kPages[] = {
    {&DepartmentMainWindow::标签_申领入库, "标签_申领入库", "申领入库", 0, &make_page<department::RequisitionPage>},
    {&DepartmentMainWindow::标签_耗损出库, "标签_耗损出库", "耗损出库", 1, &make_page<department::ConsumptionIssuePage>},
    {&DepartmentMainWindow::标签_库存查询, "标签_库存查询", "部门库存", 2, &make_page<department::DepartmentStockPage>},
    {&DepartmentMainWindow::标签_采购订单, "标签_采购订单", "采购订单", 3, &make_page<department::DepartmentOrderPage>},
    {&DepartmentMainWindow::标签_温度记录, "标签_温度记录", "温度记录", 4, &make_climate_page},
    {&DepartmentMainWindow::标签_软件设置, "标签_软件设置", "软件设置", -1, nullptr},
};

// The balloon tips of the five page labels.
const char* const kLabelTips[] = {
    "[申领入库]功能介绍：\r\n\r\n   当试剂从试剂管理人员那边申领到各个组室后，试剂管理人员就对本次领取的试剂失去监管理，"
    "从而出现监管的缺失，\r\n\r\n[申领入库]正解决了这个问题。你只要在[申领入库]界面中，将本次申领的试剂执行"
    "[确认入库下表试剂]操作，你就\r\n\r\n建立了自己组别的试剂管理系统，可以在这里进行耗损出库和生成采购订单等。",
    "[耗损出库]功能介绍：\r\n\r\n   试剂从试剂管理人员那出库后其实并没有真正意义上的使用完毕，只是离开了试剂库，"
    "只有在各科室执行[耗损出库]\r\n\r\n后才是真正把试剂使用完毕，因此我们引进了[耗损出库]功能。",
    "[部门库存]功能介绍：\r\n\r\n   查询当前登陆用户部门的试剂信息情况，包括[库存明细]、[库存汇总]、[过期试剂]、"
    "[近效试剂]等。",
    "[采购订单]功能介绍：\r\n\r\n   根据本部门试剂使用情况编辑采购订单，编辑好采购订单后将订单上报给试剂管理人员，"
    "试剂管理人员根据各部门的\r\n\r\n采购申请情况进行汇总，然后报送试剂分管领导审批或报送到试剂采购部门进行周期内的"
    "试剂采购。",
    "[温度记录]功能介绍：\r\n\r\n   记录科室各个温度记录点的日常温度情况并自动生成月报表形式，并提供打印功能，"
    "还可打印温度记录空白表等。",
};

}  // namespace

DepartmentMainWindow::DepartmentMainWindow(QWidget* parent)
    : shell::BandedWindow(parent), pages_read_again_(new core::ReadAgain(this)) {
  setObjectName(QStringLiteral("DepartmentMainWindow"));
  setWindowTitle(QStringLiteral("禾檀栎蕴"));
  resize(822, 519);

  build_top_band();
  QStringList tab_names;
  for (const PageEntry& entry : kPages) {
    QLabel* label = add_page_label(QString::fromUtf8(entry.name), QString::fromUtf8(entry.caption));
    this->*entry.label = label;
    // The lambda keeps a reference to the row, which holds because kPages is static and outlives
    // the window. The settings row passes no maker.
    pages_.add(label, entry.tab, QString::fromUtf8(entry.caption),
               entry.make ? PageShelf::Maker([this, &entry] { return entry.make(*this, entry); }) : nullptr);
    // The tabs are built later from this list, so entry.tab must equal the number of page rows
    // before it.
    if (entry.tab >= 0) tab_names << QString::fromUtf8(entry.caption);
  }
  build_title(QStringLiteral("栎蕴  部门试剂管理"),
              [] { return core::program_values().department_window_state != kMaximised; });
  透明标签->installEventFilter(this);  // a double click toggles the size

  图形按钮_最小化 = add_window_button(QStringLiteral("图形按钮_最小化"), "button_minimise.png", QStringLiteral("最小化"));
  图形按钮_还原 = add_window_button(QStringLiteral("图形按钮_还原"), "button_restore.png", QStringLiteral("还原"));
  图形按钮_关闭 = add_window_button(QStringLiteral("图形按钮_关闭"), "button_close.png", QStringLiteral("退出"));
  connect(图形按钮_最小化, &QToolButton::clicked, this, &DepartmentMainWindow::minimise_department_window_to_tray);
  connect(图形按钮_还原, &QToolButton::clicked, this, &DepartmentMainWindow::restore_department_window_size);
  connect(图形按钮_关闭, &QToolButton::clicked, this, [] { open_exit_dialog(); });

  build_page_area(tab_names);

  build_bottom_band();
  标签_下左 = picture_label(外形框_窗口下, QStringLiteral("标签_下左"), "bottom_left.png");
  标签_下中 = picture_label(外形框_窗口下, QStringLiteral("标签_下中"), "bottom_middle.png");
  标签_下右 = picture_label(外形框_窗口下, QStringLiteral("标签_下右"), "bottom_right.png");
  透明标签_当前用户 = add_status_label(QStringLiteral("透明标签_用户信息"), Qt::AlignLeft | Qt::AlignVCenter);
  透明标签_用户信息 = 透明标签_当前用户;
  透明标签_底部提示信息 = add_status_label(QStringLiteral("透明标签_底部提示信息"), Qt::AlignCenter);
  透明标签_底部提示信息->setText(QStringLiteral("禾檀栎蕴试剂管理系统  部门试剂管理"));
  透明标签_时间提示 = add_status_label(QStringLiteral("透明标签_时间提示"), Qt::AlignRight | Qt::AlignVCenter);
  // Both labels act as buttons: eventFilter opens the password window for the user label and the
  // version window for the date label.
  for (QLabel* l : {透明标签_用户信息, 透明标签_时间提示}) {
    l->setCursor(Qt::PointingHandCursor);
    l->installEventFilter(this);
  }

  软件菜单 = new QMenu(QStringLiteral("软件菜单"), this);
  软件菜单->setObjectName(QStringLiteral("软件菜单"));
  设置菜单 = 软件菜单;
  QAction* warnings = 软件菜单->addAction(QStringLiteral("警示窗口"));
  warnings->setObjectName(QStringLiteral("警示窗口"));
  connect(warnings, &QAction::triggered, this, [] { stock::open_department_warning_window(); });
  QAction* version = 软件菜单->addAction(QStringLiteral("版本信息"));
  version->setObjectName(QStringLiteral("版本信息"));
  connect(version, &QAction::triggered, this, [this] { admin::open_version_info_window(this); });
}

DepartmentMainWindow::~DepartmentMainWindow() = default;

// Finds the row that holds the given label field and asks pages_ for the page at that index; for
// 标签_库存查询 that is row 2. The result is null when no row has the label or the page is not a T.
template <typename T>
T* DepartmentMainWindow::page_behind(QLabel* DepartmentMainWindow::*label) const {
  for (int i = 0; i < int(std::size(kPages)); ++i)
    if (kPages[i].label == label) return dynamic_cast<T*>(pages_.page(i));
  return nullptr;
}

department::RequisitionPage* DepartmentMainWindow::requisition_page() const {
  return page_behind<department::RequisitionPage>(&DepartmentMainWindow::标签_申领入库);
}
department::DepartmentStockPage* DepartmentMainWindow::stock_page() const {
  return page_behind<department::DepartmentStockPage>(&DepartmentMainWindow::标签_库存查询);
}
labels_climate::ClimatePage* DepartmentMainWindow::climate_page() const {
  return page_behind<labels_climate::ClimatePage>(&DepartmentMainWindow::标签_温度记录);
}

// The order matters: first the database, then pages_, then the page shown and read. layout_for
// asks pages_.is_open(), so a layout that comes earlier leaves the requisition page alone.
bool DepartmentMainWindow::department_main_window_created() {
  if (!core::open_database_connection(外部数据库1, this)) {
    // Without its database the department has nothing to work with.
    quit_program(1);
    return false;
  }
  core::ProgramValues& v = core::program_values();
  // The pages are made when first entered, the requisition page now.
  pages_.open(高级选择夹_界面);
  fit_department_window_to_work_area();
  v.department_window_state = kMaximised;
  show_tab(0);
  v.department_page = 1;
  reset_page_labels();
  pages_read_again_->read_or_again(外部数据库1, [this] { requisition_page()->page_setup(); });
  stock::open_department_warnings_at_start(外部数据库1, this);
  if (core::help_reminders_on()) show_department_window_tips();
  // Set last, so that after the early return above the window can still close without the exit
  // dialog.
  ready_ = true;
  return true;
}

// Takes a page number from 1 to 6; page 3, for instance, asks pages_ for row 2, the department
// stock. When no page comes back, department_page keeps its old value. eventFilter checks the
// account before calling this.
void DepartmentMainWindow::enter_department_page(int page) {
  if (page == kSettingsPage) {
    show_department_settings_menu();
    return;
  }
  core::Page* shown = pages_.page(page - 1);
  if (!shown) return;
  core::program_values().department_page = page;
  pages_read_again_->read_or_again(外部数据库1, [shown] { shown->enter_page(); });
}

// No tab is switched, so the last page stays visible under the menu, while department_page becomes
// 6 and a size toggle then calls no relayout. popup returns at once, without waiting for a choice.
void DepartmentMainWindow::show_department_settings_menu() {
  reset_page_labels();
  set_page_label_look(标签_软件设置, true);
  core::program_values().department_page = kSettingsPage;
  软件菜单->popup(QCursor::pos());
}

void DepartmentMainWindow::show_department_window_tips() {
  // There are five tips for six labels: tip i goes to row i, so the settings label gets none.
  for (size_t i = 0; i < std::size(kLabelTips); ++i) pages_.label(int(i))->setToolTip(QString::fromUtf8(kLabelTips[i]));
}

void DepartmentMainWindow::layout_department_window() { layout_for(size()); }

// Works from the given size, so that set_window_rect can lay out for the size it has just asked
// for. lay_out_frame runs first, so what is placed here has the last word.
void DepartmentMainWindow::layout_for(const QSize& size) {
  const int w = size.width();
  lay_out_frame(size);
  标签_上中->setGeometry(296, 0, std::max(w - 397, 0), 80);  // overlapping, as the frame's
  const QList<QLabel*>& labels = page_labels();
  // Centres the labels: at a width of 1000 the six take 540, so the first starts at 230 and the
  // last ends at 770.
  const int first_left = (w - kLabelWidth * int(labels.size())) / 2;
  for (int i = 0; i < labels.size(); ++i)
    labels[i]->setGeometry(first_left + i * kLabelWidth, 35, kLabelWidth, kLabelHeight);
  图形按钮_还原->setGeometry(w - 62, -1, 23, 23);
  标签_下左->setGeometry(-1, 0, 100, 30);
  // Overlaps its neighbours by one pixel on each side; the width stops at 0 in windows narrower
  // than 196.
  标签_下中->setGeometry(98, 0, std::max(w - 196, 0), 30);
  标签_下右->setGeometry(w - 99, 0, 100, 30);
  透明标签_底部提示信息->setGeometry((w - 340) / 2, 0, 360, 30);

  const core::Session& s = core::session();
  透明标签_用户信息->setText(QStringLiteral("  当前用户：[") + s.current_department_name + QStringLiteral("--") +
                             s.current_user_name + QStringLiteral("]"));
  // The requisition page follows every size change while it is shown.
  if (pages_.is_open() && 高级选择夹_界面->currentIndex() == 0) requisition_page()->page_setup();
}

QString DepartmentMainWindow::status_date_text(const QDate& date) const {
  return main_window_date_text(date) + QStringLiteral("  ");
}

// layout_for is called directly, so the controls are placed even when the size stays the same and
// Qt sends no resize event.
void DepartmentMainWindow::set_window_rect(const QRect& rect) {
  setGeometry(rect);
  layout_for(rect.size());
}

void DepartmentMainWindow::fit_department_window_to_work_area() { fit_to_work_area(); }

// Any state but 原始 counts as large and becomes 1000 x 640. On a single screen of 1920 x 1080 that
// rectangle is centred at left 460, top 220.
void DepartmentMainWindow::toggle_department_window_size() {
  core::ProgramValues& v = core::program_values();
  if (v.department_window_state == kOriginal) {
    fit_department_window_to_work_area();
    v.department_window_state = kMaximised;
  } else {
    QRect target(0, 0, 1000, 640);
    if (QScreen* s = current_screen()) target.moveCenter(s->geometry().center());
    set_window_rect(target);
    v.department_window_state = kOriginal;
  }
  // Pages 1-4 are set up again; the temperature page and the settings label keep what they show.
  const int page = v.department_page;
  if (page >= 1 && page < kClimatePage)
    if (core::Page* shown = pages_.made_page(page - 1)) shown->relayout();
}

// The large size comes from the screen's full geometry here: 1920 x 1080 gives 1920 x 1050 at 0,
// 0. With no screen found, both branches use 1000 x 640.
void DepartmentMainWindow::restore_department_window_size() {
  core::ProgramValues& v = core::program_values();
  if (v.department_window_state == kOriginal) {
    QRect target(0, 0, 1000, 640);
    if (QScreen* s = current_screen()) target = QRect(0, 0, s->geometry().width(), s->geometry().height() - 30);
    set_window_rect(target);
    v.department_window_state = kMaximised;
  } else {
    QRect target(0, 0, 1000, 640);
    if (QScreen* s = current_screen()) target.moveCenter(s->geometry().center());
    set_window_rect(target);
    v.department_window_state = kOriginal;
  }
}

// The icon is made at the first call, owned by the window and used again afterwards. Restoring the
// window does not hide it.
void DepartmentMainWindow::minimise_department_window_to_tray() {
  showMinimized();
  if (!托盘图标) {
    托盘图标 = new QSystemTrayIcon(QIcon(frame_picture("tray.png")), this);
    托盘图标->setObjectName(QStringLiteral("托盘图标"));
    connect(托盘图标, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
      if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
        restore_department_window_from_tray();
    });
  }
  托盘图标->setToolTip(QStringLiteral("禾檀栎蕴5.0"));
  // Without a notification area the task bar keeps the window reachable.
  if (QSystemTrayIcon::isSystemTrayAvailable()) 托盘图标->show();
}

// The minimised state is cleared before raising and activating, so that these act on a visible
// window. department_window_state is left alone: it records a size, not Qt's window state.
void DepartmentMainWindow::restore_department_window_from_tray() {
  show();
  setWindowState(windowState() & ~Qt::WindowMinimized);
  showNormal();
  raise();
  activateWindow();
}

// The event type is tested before the cast, as only mouse events may be read as QMouseEvent. Qt
// reports the second press of a double click as MouseButtonDblClick, so a double click on a page
// label enters its page once.
bool DepartmentMainWindow::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
    if (watched == 透明标签_用户信息) {
      admin::open_password_change_window(this);
      return true;
    }
    if (watched == 透明标签_时间提示) {
      admin::open_version_info_window(this);
      return true;
    }
    for (int i = 0; i < pages_.size(); ++i)
      if (watched == pages_.label(i)) {
        // A leader deleted meanwhile goes back to the login: his pages check no right.
        if (core::account_stands(this)) enter_department_page(i + 1);
        return true;
      }
  }
  if (event->type() == QEvent::MouseButtonDblClick && watched == 透明标签) {
    toggle_department_window_size();
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace shell
