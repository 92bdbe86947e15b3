#pragma once
// The users, their password, level, department and 33 rights. The administrator (row 1) stays a
// super user with every right and cannot be deleted. No password is ever shown: the password box
// starts empty, and on modify an empty box keeps the stored password.
#include <QDialog>
#include <array>

#include "admin/users_data.h"
#include "core/read_again.h"
#include "core/read_failures.h"
#include "core/write_gate.h"
#include "platform/database.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace platform {
class ComboBox;
class Grid;
}  // namespace platform

namespace admin {

// Menu "用户管理": checks right 20 and shows UserWindow modally over owner. False when refused or
// when the window could not open its connection.
bool open_user_window(QWidget* owner);

class UserWindow : public QDialog {
  Q_OBJECT
 public:
  static inline const QString kAddCaption = QStringLiteral("新增用户及权限");
  static inline const QString kSaveCaption = QStringLiteral("保存新增用户");

  explicit UserWindow(QWidget* parent = nullptr);

  bool connected() const { return connected_; }

  // Handlers.
  void user_window_created();
  void list_users();
  void fill_department_combo();
  void user_row_changed();
  void load_user();
  void select_all_permissions();
  void permission_level_chosen();
  void add_user();
  void modify_user();
  void delete_user();

  // Box n (1 to 33) of the rights.
  QCheckBox* permission_box(int n) const;
  // The key of the list's current user row; 0 when none is current.
  int current_user_id() const;

  QLabel* 标签_主标题 = nullptr;
  platform::Grid* 高级表格_用户列表 = nullptr;
  QLineEdit* 编辑框_用户名称 = nullptr;
  QLineEdit* 编辑框_用户密码 = nullptr;
  platform::ComboBox* 组合框_权限类别 = nullptr;
  platform::ComboBox* 组合框_工作部门 = nullptr;
  QCheckBox* 选择框_权限 = nullptr;
  QPushButton* 超级按钮_新增用户 = nullptr;
  QPushButton* 超级按钮_删除用户 = nullptr;
  QPushButton* 超级按钮_修改信息 = nullptr;
  QPushButton* 超级按钮_退出窗口 = nullptr;

  platform::Database 外部数据库1;
  core::ReadFailures read_failures_{外部数据库1, this};

 private:
  void build_controls();
  void attach_user_tips();
  UserFields fields_from_window() const;
  void set_editing_buttons(bool enabled);
  // A department deleted at another workstation: say which and read the departments again.
  void refuse_deleted_department(const QString& refusal);
  // A write that did not go through, said; after a lost answer the list is read again once the
  // server answers.
  void say_write_failure(UserStatus status, const QString& failed, int icon, const QString& title);

  std::array<QCheckBox*, kPermissionCount> boxes_{};
  // Add, modify and delete wait for the departments, the list and the chosen user.
  core::WriteGate write_gate_;
  core::ReadAgain* read_again_ = new core::ReadAgain(this);
  bool connected_ = false;
};

}  // namespace admin
