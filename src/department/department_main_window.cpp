/*
 * Builds a frameless top-level window in which captions in the top band, not tabs, choose the page
 * shown by a tab widget with a hidden bar. The constructor only creates the widgets; layout_for
 * gives them their places on each resize and when the window is fitted to the screen.
 * department_main_window_created has to follow: it opens the connection, fills in the session's
 * names, shows page 1 and marks the window ready. Caption presses arrive through eventFilter, and
 * once the window is ready a close request leads to the exit dialog instead of closing it.
 */
#include "department/department_main_window.h"

#include <QAction>
#include <QCloseEvent>
#include <QCursor>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>

#include "app/connection.h"
#include "app/exit_window.h"
#include "app/main_window.h"
#include "app/session.h"
#include "app/start.h"
#include "app/window_drag.h"
#include "platform/desktop.h"

namespace department {
namespace {

constexpr int kLabelWidth = 70;
// The first five captions stand for pages; the sixth opens a menu and has no tab.
constexpr int kPageCount = 5;

// The leading colon makes this a Qt resource path, so the picture comes from the registered
// resources and not from disk.
QString picture(const char* name) { return QStringLiteral(":/app/resources/") + QString::fromLatin1(name); }

QLabel* picture_label(QWidget* parent, const char* name, const char* file) {
  auto* label = new QLabel(parent);
  label->setObjectName(QString::fromUtf8(name));
  label->setPixmap(QPixmap(picture(file)));
  label->setScaledContents(true);
  return label;
}

QLabel* text_label(QWidget* parent, const char* name, Qt::Alignment alignment) {
  auto* label = new QLabel(parent);
  label->setObjectName(QString::fromUtf8(name));
  label->setAlignment(alignment);
  label->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
  return label;
}

// Without a focus policy of its own, a click here leaves the keyboard focus in the field being
// edited.
QToolButton* window_button(QWidget* parent, const char* name, const char* file, const QString& tip) {
  auto* b = new QToolButton(parent);
  b->setObjectName(QString::fromUtf8(name));
  b->setIcon(QIcon(picture(file)));
  b->setToolTip(tip);
  b->setAutoRaise(true);
  b->setFocusPolicy(Qt::NoFocus);
  b->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"
                                  "QToolButton:hover { background: rgba(255, 255, 255, 60); }"));
  return b;
}

}  // namespace

DepartmentMainWindow::DepartmentMainWindow(QWidget* parent) : QWidget(parent, Qt::Window | Qt::FramelessWindowHint) {
  // Has to run before the first picture_label, because the pixmaps are loaded from resource paths
  // at once.
  app::load_app_resources();
  setObjectName(QStringLiteral("DepartmentMainWindow"));

  外形框_窗口上 = new QFrame(this);
  外形框_窗口上->setObjectName(QStringLiteral("外形框_窗口上"));
  标签_上左 = picture_label(外形框_窗口上, "标签_上左", "top_left.png");
  标签_上中 = picture_label(外形框_窗口上, "标签_上中", "top_middle.png");
  标签_上右 = picture_label(外形框_窗口上, "标签_上右", "top_right.png");

  // The order here must match page_labels(): the tab titles come from this table, while clicks and
  // highlights go by the position in that list.
  const std::pair<QLabel**, const char*> labels[] = {{&标签_申领入库, "申领入库"}, {&标签_耗损出库, "耗损出库"},
                                                     {&标签_部门库存, "部门库存"}, {&标签_采购订单, "采购订单"},
                                                     {&标签_温度记录, "温度记录"}, {&标签_软件设置, "软件设置"}};
  for (const auto& [member, caption] : labels) {
    auto* label = new QLabel(QString::fromUtf8(caption), 外形框_窗口上);
    label->setObjectName(QStringLiteral("标签_") + QString::fromUtf8(caption));
    label->setAlignment(Qt::AlignCenter);
    label->setCursor(Qt::PointingHandCursor);
    // QLabel has no clicked signal, so presses are caught in eventFilter.
    label->installEventFilter(this);
    app::set_page_label_look(label, false);
    *member = label;
  }

  透明标签 = text_label(外形框_窗口上, "透明标签", Qt::AlignLeft | Qt::AlignVCenter);
  透明标签->setText(QStringLiteral("栎蕴  部门试剂管理"));
  // Replaces the style text_label has set, which is why the colour and the transparent background
  // are repeated.
  透明标签->setStyleSheet(QStringLiteral("color: white; background: transparent; font-weight: bold;"
                                         " padding-left: 54px;"));
  new app::WindowDrag(*this, *透明标签);
  图形按钮_最小化 = window_button(外形框_窗口上, "图形按钮_最小化", "button_minimise.png", QStringLiteral("最小化"));
  图形按钮_关闭 = window_button(外形框_窗口上, "图形按钮_关闭", "button_close.png", QStringLiteral("退出"));
  connect(图形按钮_最小化, &QToolButton::clicked, this, &QWidget::showMinimized);
  connect(图形按钮_关闭, &QToolButton::clicked, this, [] { app::open_exit_dialog(); });

  标签_左中 = picture_label(this, "标签_左中", "edge.png");
  标签_右中 = picture_label(this, "标签_右中", "edge.png");
  外形框_界面 = new QFrame(this);
  外形框_界面->setObjectName(QStringLiteral("外形框_界面"));
  高级选择夹_界面 = new QTabWidget(外形框_界面);
  高级选择夹_界面->setObjectName(QStringLiteral("高级选择夹_界面"));
  高级选择夹_界面->setDocumentMode(true);
  高级选择夹_界面->tabBar()->hide();
  // Tab i belongs to page i + 1. The loop stops before the settings caption at index 5.
  for (int i = 0; i < kPageCount; ++i) 高级选择夹_界面->addTab(new QWidget, labels[i].second);

  外形框_窗口下 = new QFrame(this);
  外形框_窗口下->setObjectName(QStringLiteral("外形框_窗口下"));
  标签_下中 = picture_label(外形框_窗口下, "标签_下中", "bottom_middle.png");
  透明标签_当前用户 = text_label(外形框_窗口下, "透明标签_当前用户", Qt::AlignLeft | Qt::AlignVCenter);
  透明标签_时间提示 = text_label(外形框_窗口下, "透明标签_时间提示", Qt::AlignRight | Qt::AlignVCenter);

  设置菜单 = new QMenu(QStringLiteral("软件设置"), this);
  设置菜单->setObjectName(QStringLiteral("软件设置"));
  // The department warning window and the version information come with their subsystems.
  设置菜单->addAction(QStringLiteral("部门警示窗口"))->setObjectName(QStringLiteral("部门警示窗口"));
  设置菜单->addAction(QStringLiteral("软件版本信息"))->setObjectName(QStringLiteral("软件版本信息"));
}

// ready_ is set last: if the connection fails it stays false, and closeEvent then lets the window
// close without the exit dialog.
bool DepartmentMainWindow::department_main_window_created() {
  if (!app::open_database_connection(外部数据库1, this)) return false;
  fit_department_window_to_work_area();
  const app::Session& s = app::session();
  setWindowTitle(QStringLiteral("栎蕴5.0旗舰版[") + s.current_department_name + QStringLiteral("]"));
  透明标签_当前用户->setText(QStringLiteral(" 当前部门：") + s.current_department_name + QStringLiteral("[") +
                            s.current_user_name + QStringLiteral("]"));
  show_department_page(1);
  open_department_warnings_at_start();
  ready_ = true;
  return true;
}

// Position carries the meaning: index + 1 is the page number and the last entry is the settings
// caption. Layout, highlighting and clicks rely on it.
QList<QLabel*> DepartmentMainWindow::page_labels() const {
  return {标签_申领入库, 标签_耗损出库, 标签_部门库存, 标签_采购订单, 标签_温度记录, 标签_软件设置};
}

void DepartmentMainWindow::set_selected_label(QLabel* selected) {
  for (QLabel* label : page_labels()) app::set_page_label_look(label, label == selected);
}

// Page 3 uses caption 2 and tab 2. A number outside 1 to 5 changes nothing.
void DepartmentMainWindow::show_department_page(int page) {
  if (page < 1 || page > kPageCount) return;
  current_page_ = page;
  set_selected_label(page_labels()[page - 1]);
  高级选择夹_界面->setCurrentIndex(page - 1);
}

// Moves the highlight only; current_page_ and the visible tab stay as they were. popup returns at
// once, without waiting for a choice.
void DepartmentMainWindow::show_department_settings_menu() {
  set_selected_label(标签_软件设置);
  设置菜单->popup(QCursor::pos());
}

void DepartmentMainWindow::open_department_warnings_at_start() {}

void DepartmentMainWindow::layout_department_window() { layout_for(size()); }

// The top band takes 70 pixels and the bottom one 30, hence h - 100 for the middle. At 1024 by 768
// the page area is 1006 by 668, the six captions start at (1024 - 420) / 2 = 302, and the middle
// picture runs from 297 to 726, where the right one begins.
void DepartmentMainWindow::layout_for(const QSize& size) {
  const int w = size.width();
  const int h = size.height();
  // A narrow window would give negative sizes: at a width of 500 the middle picture would get 500
  // - 595 = -95, which becomes 0.
  auto nonneg = [](int v) { return std::max(v, 0); };
  外形框_窗口上->setGeometry(0, 0, w, 70);
  外形框_窗口下->setGeometry(0, h - 30, w, 30);
  外形框_界面->setGeometry(9, 70, nonneg(w - 18), nonneg(h - 100));
  高级选择夹_界面->setGeometry(0, 0, 外形框_界面->width(), 外形框_界面->height());
  标签_上左->setGeometry(-1, 0, 298, 80);
  标签_上中->setGeometry(297, 0, nonneg(w - 595), 80);
  标签_上右->setGeometry(w - 298, 0, 298, 80);
  const QList<QLabel*> labels = page_labels();
  const int first_left = (w - kLabelWidth * int(labels.size())) / 2;
  for (int i = 0; i < labels.size(); ++i) {
    labels[i]->setGeometry(first_left + i * kLabelWidth, 38, kLabelWidth, 32);
    labels[i]->raise();
  }
  透明标签->setGeometry(0, 0, nonneg(w - 90), 35);
  图形按钮_最小化->setGeometry(w - 85, 0, 23, 23);
  图形按钮_关闭->setGeometry(w - 39, 0, 38, 23);
  for (QWidget* top : std::initializer_list<QWidget*>{透明标签, 图形按钮_最小化, 图形按钮_关闭}) top->raise();
  标签_左中->setGeometry(-1, 70, 10, nonneg(h - 100));
  标签_右中->setGeometry(w - 9, 70, 10, nonneg(h - 100));
  标签_下中->setGeometry(0, 0, w, 30);
  透明标签_当前用户->setGeometry(0, 0, 300, 30);
  透明标签_时间提示->setGeometry(w - 305, 0, 305, 30);
  透明标签_当前用户->raise();
  透明标签_时间提示->raise();
  高级选择夹_界面->tabBar()->hide();
  透明标签_时间提示->setText(app::main_window_date_text(platform::desktop().now().date()));
}

void DepartmentMainWindow::fit_department_window_to_work_area() {
  QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
  if (!s) return;
  // Full screen width, but only down to the end of the available area, so a task bar at the bottom
  // stays visible. QRect::bottom() is the last row inside: 1039 gives a height of 1040.
  const QRect target(0, 0, s->geometry().width(), s->availableGeometry().bottom() + 1);
  setGeometry(target);
  // Laid out directly, since a hidden window gets its resize event only when shown.
  layout_for(target.size());
}

void DepartmentMainWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  layout_department_window();
}

void DepartmentMainWindow::closeEvent(QCloseEvent* event) {
  if (!ready_) {
    QWidget::closeEvent(event);
    return;
  }
  // The window leaves only through the exit dialog.
  event->ignore();
  app::open_exit_dialog();
}

// The type is tested first because the cast holds only for mouse events. Anything but a caption
// gives index -1 and goes on to the base class; a handled press is consumed.
bool DepartmentMainWindow::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
    const QList<QLabel*> labels = page_labels();
    const int index = labels.indexOf(qobject_cast<QLabel*>(watched));
    if (index >= 0) {
      if (watched == 标签_软件设置) show_department_settings_menu();
      else show_department_page(index + 1);
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace department
