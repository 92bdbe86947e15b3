#pragma once
// First start of a new installation: the administrator's password is set before anyone logs in.
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace platform {
class Database;
}

namespace shell {

class FirstPasswordWindow : public QDialog {
  Q_OBJECT
 public:
  // Works through the login window's connection.
  explicit FirstPasswordWindow(platform::Database& db, QWidget* parent = nullptr);

  // Checks the two entries and stores the password; accepts the window when done.
  void confirm_first_password();

  QLabel* 标签_说明 = nullptr;
  QLineEdit* 编辑框_管理员密码 = nullptr;
  QLineEdit* 编辑框_确认密码 = nullptr;
  QPushButton* 按钮_确定 = nullptr;
  QPushButton* 按钮_取消 = nullptr;

 private:
  platform::Database& db_;
};

}  // namespace shell
