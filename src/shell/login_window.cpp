#include "shell/login_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainterPath>
#include <QPushButton>
#include <QRegion>
#include <QThread>
#include <QTimer>
#include <functional>
#include <vector>

#include "admin/database_upgrade_window.h"
#include "shell/first_password_window.h"
#include "core/installation.h"
#include "core/backup.h"
#include "core/connection.h"
#include "core/login_data.h"
#include "shell/main_window.h"
#include "core/operation_log.h"
#include "core/permissions.h"
#include "core/read_failures.h"
#include "core/restore_wait.h"
#include "core/session.h"
#include "shell/start.h"
#include "platform/window_buffer.h"
#include "platform/window_drag.h"
#include "shell/department_main_window.h"
#include "platform/combo.h"
#include "platform/desktop.h"
#include "platform/ini_file.h"
#include "core/message_titles.h"
#include "platform/controls.h"

#include "schema/vocabulary.h"

namespace shell {
namespace {

const QString& kNoticeTitle = core::kTipTitle;
const QString kSuperUser = QStringLiteral("超级用户");
const QString kDepartmentLeader = QStringLiteral("部门组长");
// This workstation's last login, kept in its own settings file.
const QString kLoginSection = QStringLiteral("登陆");
const QString kLastUserKey = QStringLiteral("上次用户");

using platform::make_label;

}  // namespace

LoginWindow::LoginWindow(QWidget* parent) : QWidget(parent, Qt::Window | Qt::FramelessWindowHint) {
  core::load_app_resources();
  setWindowTitle(QStringLiteral("栎蕴"));
  setFixedSize(404, 244);

  auto* background = make_label(this, QStringLiteral("标签_背景"), QString(), rect());
  background->setPixmap(QPixmap(QStringLiteral(":/app/resources/login.png")));
  background->setScaledContents(true);

  透明标签1 = make_label(this, QStringLiteral("透明标签1"), QStringLiteral("栎蕴  试剂管理系统"), QRect(0, 0, 440, 32));
  透明标签1->setStyleSheet(QStringLiteral("color: white; font-weight: bold; padding-left: 36px;"));
  new platform::WindowDrag(*this, *透明标签1);

  make_label(this, QStringLiteral("标签_用户名称"), QStringLiteral("用户名称："), QRect(150, 66, 70, 26));
  组合框_用户名称 = new platform::ComboBox(this);
  组合框_用户名称->setObjectName(QStringLiteral("组合框_用户名称"));
  组合框_用户名称->setGeometry(222, 66, 160, 26);

  make_label(this, QStringLiteral("标签_登陆密码"), QStringLiteral("登陆密码："), QRect(150, 104, 70, 26));
  编辑框_登陆密码 = new QLineEdit(this);
  编辑框_登陆密码->setObjectName(QStringLiteral("编辑框_登陆密码"));
  编辑框_登陆密码->setGeometry(222, 104, 160, 26);
  编辑框_登陆密码->setEchoMode(QLineEdit::Password);

  选择框_使用说明开关 = new QCheckBox(QStringLiteral("开启使用帮助提示框"), this);
  选择框_使用说明开关->setObjectName(QStringLiteral("选择框_使用说明开关"));
  选择框_使用说明开关->setGeometry(222, 138, 170, 22);

  const QString button_style = QStringLiteral(
      "QPushButton { color: white; border: none; border-radius: 4px; font-weight: bold;"
      " background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #3f7fbf, stop:1 #1f5a96); }"
      "QPushButton:hover { background: #4d8fd1; } QPushButton:pressed { background: #1a4f86; }");
  图形按钮_登陆软件 = new QPushButton(QStringLiteral("登  陆"), this);
  图形按钮_登陆软件->setObjectName(QStringLiteral("图形按钮_登陆软件"));
  图形按钮_登陆软件->setGeometry(222, 172, 74, 30);
  图形按钮_登陆软件->setStyleSheet(button_style);
  图形按钮_退出登陆 = new QPushButton(QStringLiteral("退  出"), this);
  图形按钮_退出登陆->setObjectName(QStringLiteral("图形按钮_退出登陆"));
  图形按钮_退出登陆->setGeometry(308, 172, 74, 30);
  图形按钮_退出登陆->setStyleSheet(button_style);

  透明标签_显示登陆密码 = make_label(this, QStringLiteral("透明标签_显示登陆密码"), QString(), QRect(12, 218, 160, 20));
  透明标签_网络ID = make_label(this, QStringLiteral("透明标签_网络ID"), QString(), QRect(322, 218, 72, 20));
  透明标签_网络ID->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  透明标签_网络ID->setCursor(Qt::PointingHandCursor);
  透明标签_网络ID->installEventFilter(this);
  for (QLabel* l : {透明标签_显示登陆密码, 透明标签_网络ID}) l->setStyleSheet(QStringLiteral("color: #1f5a96;"));

  setTabOrder(组合框_用户名称, 编辑框_登陆密码);
  setTabOrder(编辑框_登陆密码, 图形按钮_登陆软件);

  connect(组合框_用户名称, &QComboBox::activated, this, [this] { show_user_level_notice(); });
  connect(编辑框_登陆密码, &QLineEdit::returnPressed, this, &LoginWindow::log_in);
  connect(编辑框_登陆密码, &QLineEdit::textChanged, this, &LoginWindow::open_upgrade_by_password_code);
  connect(图形按钮_登陆软件, &QPushButton::clicked, this, &LoginWindow::log_in);
  connect(图形按钮_退出登陆, &QPushButton::clicked, this, &QWidget::close);
  connect(选择框_使用说明开关, &QCheckBox::clicked, this, [](bool ticked) {
    platform::IniFile(core::settings_ini_path())
        .write(QStringLiteral("设置"), QStringLiteral("帮助提醒"), ticked ? QStringLiteral("打开") : QStringLiteral("关闭"));
  });
}

LoginWindow::~LoginWindow() { core::watch_account(nullptr, {}); }

bool LoginWindow::login_window_created() {
  prepare_backup_folder_and_count_runs();

  QPainterPath rounded;
  rounded.addRoundedRect(QRectF(rect()), 2.5, 2.5);
  setMask(QRegion(rounded.toFillPolygon().toPolygon()));

  // Another workstation's restore is making the tables anew: the login reads them once it is done.
  core::wait_while_server_restores();
  if (!core::open_database_connection(外部数据库1, this)) {
    exit_code_ = 1;
    return false;
  }

  // A new installation has no administrator password yet: it is set before anyone can log in.
  if (core::administrator_needs_password(外部数据库1)) {
    FirstPasswordWindow first(外部数据库1);
    if (platform::desktop().run_modal(first) != QDialog::Accepted) {
      exit_code_ = 0;
      return false;
    }
  }

  load_login_users_and_settings();
  attach_login_tips();
  透明标签_显示登陆密码->setText(QStringLiteral("版本： 5.0dorid"));
  透明标签_网络ID->setText(QStringLiteral("服务器端"));
  编辑框_登陆密码->setFocus();
  ready_ = true;
  // On a server the work window and its warnings take a session each after the login: they are
  // opened while the password is typed, not after it.
  QTimer::singleShot(0, this, [] { core::ready_connections(2); });
  return true;
}

void LoginWindow::prepare_backup_folder_and_count_runs() {
  platform::IniFile ini(core::settings_ini_path());
  const QString folder = ini.read(core::kBackupSection, core::kBackupFolderKey);
  // Only the last level is made; a missing parent or an existing folder is left as it is.
  QDir().mkdir(folder.isEmpty() ? core::default_backup_folder() : folder,
               QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

  const QString runs = ini.read(QStringLiteral("运行次数"), QStringLiteral("次数"));
  bool ok = false;
  const qlonglong count = runs.trimmed().toLongLong(&ok);
  ini.write(QStringLiteral("运行次数"), QStringLiteral("次数"), QString::number((ok && count > 0 ? count : 0) + 1));
}

void LoginWindow::load_login_users_and_settings() {
  // The user who logged in last on this workstation; the administrator on a new one, or when
  // that user is gone.
  bool known = false;
  const int last = platform::IniFile(core::settings_ini_path()).read(kLoginSection, kLastUserKey).toInt(&known);
  load_login_users_and_settings(known ? last : 0);
}

void LoginWindow::load_login_users_and_settings(int wanted_user) {
  bool users_read = false;
  std::vector<core::LoginUser> users = core::list_login_users(外部数据库1, &users_read);
  // A restore begun since the last look held the table until the read gave up: the list is read
  // again once the restore has ended.
  while (!users_read && core::wait_while_server_restores(isVisible() ? this : nullptr))
    users = core::list_login_users(外部数据库1, &users_read);
  组合框_用户名称->combo_clear();
  for (const core::LoginUser& user : users) 组合框_用户名称->add_item(user.name, user.id);
  int chosen = -1;
  for (const int wanted : {wanted_user, schema::kAdministratorId})
    for (int i = 0; chosen < 0 && i < 组合框_用户名称->count(); ++i)
      if (组合框_用户名称->item_value(i) == wanted) chosen = i;
  组合框_用户名称->set_current_index(chosen >= 0 ? chosen : 组合框_用户名称->count() > 0 ? 0 : -1);

  bool read = false;
  const core::LabSettings settings = core::read_lab_settings(外部数据库1, core::install_settings().settings_key, &read);
  // Settings that cannot be read leave the ones held as they are rather than zero days and no names.
  if (read) {
    core::session().near_expiry_days = settings.near_expiry_days;
    core::session().unit_name = settings.unit_name;
    core::session().unit_short_name = settings.unit_short_name;
  }

  选择框_使用说明开关->setChecked(platform::IniFile(core::settings_ini_path()).read(QStringLiteral("设置"), QStringLiteral("帮助提醒")) ==
                                  QStringLiteral("打开"));
}

void LoginWindow::attach_login_tips() {
  编辑框_登陆密码->setToolTip(QStringLiteral("登陆软件后，可以在〖用户管理〗窗口中修改登陆密码。"));
  选择框_使用说明开关->setToolTip(
      QStringLiteral("当为选中状态时，登陆软件后将启动鼠标悬停帮助功能，建议熟悉软件功能后关闭。"));
  图形按钮_登陆软件->setToolTip(QStringLiteral("单击这里进入试剂管理系统。"));
  图形按钮_退出登陆->setToolTip(QStringLiteral("单击这里退出试剂管理系统。"));
}

void LoginWindow::show_user_level_notice() {
  const QString name = 组合框_用户名称->currentText();
  const QString level = core::read_user_level(外部数据库1, 组合框_用户名称->current_value());
  if (level == kSuperUser) {
    platform::desktop().message(QStringLiteral("[") + name + QStringLiteral("]为超级用户，软件将登陆超级用户界面！"),
                                platform::kIconInformation, kNoticeTitle, this);
  } else if (level == kDepartmentLeader) {
    platform::desktop().message(QStringLiteral("[") + name + QStringLiteral("]为部门组长，软件将登陆部门组长界面！"),
                                platform::kIconInformation, kNoticeTitle, this);
  } else {
    编辑框_登陆密码->clear();
  }
  // Back from the notice the keys go to the password, after what is typed there already.
  编辑框_登陆密码->setFocus();
  编辑框_登陆密码->end(false);
}

void LoginWindow::open_upgrade_by_password_code() {
  if (!admin::is_upgrade_access_code(编辑框_登陆密码->text())) return;
  编辑框_登陆密码->clear();
  admin::open_database_upgrade_window(this, 0);
}

void LoginWindow::refuse_password() {
  platform::desktop().message(QStringLiteral("登陆密码不正确，不能进入试剂管理系统！"), platform::kIconError,
                              kNoticeTitle, this);
  编辑框_登陆密码->clear();
  编辑框_登陆密码->setFocus();
}

bool LoginWindow::wait_for_restore() {
  // The window's own session asks first: a login without a restore costs one small read.
  bool asked = false;
  if (!外部数据库1.restore_lock_held(&asked) && asked) return false;
  if (!core::wait_while_server_restores(this)) return false;
  // The restored users may differ: the list is read again, the chosen user kept when still there.
  load_login_users_and_settings(组合框_用户名称->current_index() >= 0 ? 组合框_用户名称->current_value() : 0);
  return true;
}

void LoginWindow::log_in() {
  const QString typed = 编辑框_登陆密码->text();
  std::optional<core::UserRow> row;
  wait_for_restore();
  bool read = 组合框_用户名称->current_index() < 0;  // nobody chosen: nothing to read
  if (!read) row = core::read_user_row(外部数据库1, 组合框_用户名称->current_value(), &read);
  // A restore that began meanwhile held the row until it gave up waiting.
  if (!read && wait_for_restore() && 组合框_用户名称->current_index() >= 0)
    row = core::read_user_row(外部数据库1, 组合框_用户名称->current_value(), &read);
  // A row that could not be read says nothing of the password: what was typed stays for the next try.
  if (!read) {
    core::report_read_failure(外部数据库1, this);
    编辑框_登陆密码->setFocus();
    return;
  }
  // While the password is checked: the sessions the work window and its warnings take next are
  // made sure of (the server may have ended those opened with this window), then the main
  // window's frame is built and drawn once, as far as the check leaves time (the frame reads
  // nothing of the store; a wrong password drops it unseen).
  std::unique_ptr<MainWindow> built;
  const bool main_window = row && row->level == kSuperUser;
  const std::vector<std::function<void()>> meanwhile = {
      [] { core::ready_connections(2); },
      [&built, main_window] {
        if (!main_window) return;
        built = std::make_unique<MainWindow>();
        built->build_main_window();
      },
      [&built] {
        if (built) platform::draw_window_ahead(*built);
      }};
  if (row && core::password_unreadable(row->stored_password)) {
    platform::desktop().message(
        QStringLiteral("[") + row->name +
            QStringLiteral("]的登陆密码是用另一次安装的密钥加密的，本机不能读出，不能进入试剂管理"
                           "系统！请管理员在〖用户管理〗中为其重新设置登陆密码。"),
        platform::kIconError, kNoticeTitle, this);
    编辑框_登陆密码->clear();
    return;
  }
  if (!row || !core::verify_user_password(外部数据库1, row->id, row->stored_password, typed, meanwhile)) {
    refuse_password();
    return;
  }
  if (row->level != kSuperUser && row->level != kDepartmentLeader) {
    platform::desktop().message(QStringLiteral("[") + row->name +
                                    QStringLiteral("]的权限级别不能登陆试剂管理系统，请与管理员联系！"),
                                platform::kIconInformation, kNoticeTitle, this);
    编辑框_登陆密码->clear();
    return;
  }

  core::Session& s = core::session();
  s.current_user_name = row->name;
  s.current_user_id = QString::number(row->id);
  s.current_permission_text = row->permission_text;
  s.current_user_level = row->level;
  s.current_department_id = row->department_id;
  s.current_department_name = row->department_name;
  编辑框_登陆密码->clear();
  platform::IniFile(core::settings_ini_path()).write(kLoginSection, kLastUserKey, QString::number(row->id));

  login_loop_level_ = QThread::currentThread()->loopLevel();
  core::watch_account(&外部数据库1, [this] { return_to_login(); });

  hide();
  write_log_row_retried(外部数据库1, QStringLiteral("登陆退出"), QStringLiteral("登陆管理系统"));
  open_work_window(row->level, std::move(built));
}

void LoginWindow::open_work_window(const QString& level, std::unique_ptr<MainWindow> built) {
  if (level == kSuperUser) {
    auto window = built ? std::move(built) : std::make_unique<MainWindow>();
    if (!window->main_window_created()) {
      show();  // the warning has been shown; the user may try again
      return;
    }
    main_window_ = std::move(window);
    main_window_->show();
  } else {
    auto window = std::make_unique<shell::DepartmentMainWindow>();
    // Without its database the department window ends the program.
    if (!window->department_main_window_created()) return;
    department_window_ = std::move(window);
    department_window_->show();
  }
}

void LoginWindow::bring_to_front() {
  // A main window that is already on screen keeps its size state; one in the tray comes back
  // as "打开软件" brings it.
  if (main_window_ && (main_window_->isMinimized() || !main_window_->isVisible())) {
    main_window_->restore_main_window_from_tray();
    return;
  }
  QWidget* w = main_window_ ? static_cast<QWidget*>(main_window_.get())
               : department_window_ ? static_cast<QWidget*>(department_window_.get())
                                    : this;
  w->show();
  w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
  w->raise();
  w->activateWindow();
}

void LoginWindow::return_to_login() {
  if (leaving_) return;
  leaving_ = true;
  // The refused action's handler is still on the stack: the windows go after it has returned.
  QTimer::singleShot(0, this, [this] { leave_work_windows(); });
}

void LoginWindow::leave_work_windows() {
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (w == this || !w->isVisible()) continue;
    if (auto* dialog = qobject_cast<QDialog*>(w))
      dialog->reject();  // ends its loop
    else
      w->hide();
  }
  // A window's loop still on the stack belongs to a window the work window owns.
  if (QThread::currentThread()->loopLevel() > login_loop_level_) {
    QTimer::singleShot(50, this, [this] { leave_work_windows(); });
    return;
  }
  core::watch_account(nullptr, {});
  main_window_.reset();
  department_window_.reset();
  const core::Session held = core::session();
  core::Session& s = core::session();
  s = core::Session{};
  s.near_expiry_days = held.near_expiry_days;
  s.unit_name = held.unit_name;
  s.unit_short_name = held.unit_short_name;
  leaving_ = false;
  load_login_users_and_settings();
  编辑框_登陆密码->clear();
  show();
  raise();
  activateWindow();
  编辑框_登陆密码->setFocus();
}

void LoginWindow::closeEvent(QCloseEvent* event) {
  QWidget::closeEvent(event);
  // Leaving the login window before a login ends the program.
  if (ready_ && !main_window_ && !department_window_) quit_program(0);
}

bool LoginWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == 透明标签_网络ID && event->type() == QEvent::MouseButtonPress &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
    platform::desktop().message(QStringLiteral("你所登陆的为服务器端，无需设置数据库！"), platform::kIconInformation,
                                kNoticeTitle, this);
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace shell
