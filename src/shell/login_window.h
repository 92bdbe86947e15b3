#pragma once
// The program's first window: the user list and the login password.
#include <QWidget>
#include <memory>

#include "platform/database.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace platform {
class ComboBox;
}
namespace shell {
class DepartmentMainWindow;
}

namespace shell {

class MainWindow;

class LoginWindow : public QWidget {
  Q_OBJECT
 public:
  explicit LoginWindow(QWidget* parent = nullptr);
  ~LoginWindow() override;

  // The created steps: backup folder and run count, the window's shape, the connection, the
  // administrator's first password, the user list and the laboratory settings, tips and
  // captions. False when the program must end (see exit_code()).
  bool login_window_created();
  int exit_code() const { return exit_code_; }

  void prepare_backup_folder_and_count_runs();
  void load_login_users_and_settings();
  // The same, choosing that user when still there (else the administrator).
  void load_login_users_and_settings(int wanted_user);
  void attach_login_tips();
  void show_user_level_notice();
  void log_in();
  // The upgrade access code typed as the password opens the schema upgrade window.
  void open_upgrade_by_password_code();

  // Shows the window the user works in: the main or department window after a login,
  // otherwise this one.
  void bring_to_front();

  // The user's account has been deleted: every other window closes and this one shows again
  // with the user list read anew. Runs once the handlers of those windows have returned.
  void return_to_login();

  MainWindow* main_window() const { return main_window_.get(); }
  shell::DepartmentMainWindow* department_window() const { return department_window_.get(); }

  platform::ComboBox* 组合框_用户名称 = nullptr;
  QLineEdit* 编辑框_登陆密码 = nullptr;
  QCheckBox* 选择框_使用说明开关 = nullptr;
  QPushButton* 图形按钮_登陆软件 = nullptr;
  QPushButton* 图形按钮_退出登陆 = nullptr;
  QLabel* 透明标签_显示登陆密码 = nullptr;
  QLabel* 透明标签_网络ID = nullptr;
  QLabel* 透明标签1 = nullptr;
  platform::Database 外部数据库1;

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void refuse_password();
  // Waits while another workstation restores the server database, then reads the user list
  // again; true when it waited.
  bool wait_for_restore();
  // A step of return_to_login: closes the other windows, and once no loop of theirs is left
  // on the stack, drops the work window and shows this one.
  void leave_work_windows();
  // `built`: the main window's frame, built while the password was checked (or null).
  void open_work_window(const QString& level, std::unique_ptr<MainWindow> built = nullptr);

  bool ready_ = false;
  bool leaving_ = false;
  int login_loop_level_ = 0;  // the event loop the login ran in
  int exit_code_ = 0;
  std::unique_ptr<MainWindow> main_window_;
  std::unique_ptr<shell::DepartmentMainWindow> department_window_;
};

}  // namespace shell
