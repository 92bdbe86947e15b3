/*
 * Lets the logged-in user change their own password; administrators are sent to the user
 * management instead. The window opens its own database connection when constructed and is run
 * only if that succeeded. A click on the change button checks the old password, then the two new
 * entries, and only then writes, with each failed check ending the attempt and leaving the typed
 * text in place.
 */
#include "admin/password_window.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "admin/users_data.h"
#include "core/connection.h"
#include "core/login_data.h"
#include "core/message_titles.h"
#include "core/permissions.h"
#include "core/session.h"
#include "core/write_failures.h"
#include "platform/controls.h"
#include "platform/desktop.h"

namespace admin {

namespace {

void tell(const QString& text, QWidget* parent) {
  platform::desktop().message(text, platform::kIconInformation, core::kTipTitleAscii, parent);
}

// The session holds the id as text. Text that is not a whole number, the empty text included,
// gives 0.
int current_user_key() {
  bool ok = false;
  const int id = core::session().current_user_id.toInt(&ok);
  return ok ? id : 0;
}

}  // namespace

void open_password_change_window(QWidget* owner) {
  // Checked before the window is made, so an administrator's click opens no connection.
  if (core::is_administrator()) {
    platform::desktop().message(QStringLiteral("你是管理员,请到软件设置中的用户管理中修改密码!"),
                                platform::kIconInformation, core::kTipTitleShort, owner);
    return;
  }
  PasswordWindow window(owner ? owner->window() : nullptr);
  if (window.connected()) platform::desktop().run_modal(window);
}

PasswordWindow::PasswordWindow(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("密码修改"));
  setFixedSize(244, 221);
  标签_主标题 = platform::make_label(this, QStringLiteral("标签_主标题"), QStringLiteral("密码修改"), {0, 8, 244, 30});
  标签_主标题->setAlignment(Qt::AlignCenter);
  标签_主标题->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: bold;"));
  // Makes one row, a caption and a masked box at the same height, and returns the box. The rows
  // lie 36 pixels apart, at 50, 86 and 122.
  auto masked = [this](const QString& name, const QString& caption, int y) {
    platform::make_label(this, QString(), caption, {10, y, 80, 24});
    QLineEdit* edit = platform::make_line_edit(this, name, {92, y, 140, 24});
    edit->setEchoMode(QLineEdit::Password);
    return edit;
  };
  编辑框_原密码 = masked(QStringLiteral("编辑框_原密码"), QStringLiteral("原 密 码："), 50);
  编辑框_新密码 = masked(QStringLiteral("编辑框_新密码"), QStringLiteral("新 密 码："), 86);
  编辑框_新密码确认 = masked(QStringLiteral("编辑框_新密码确认"), QStringLiteral("新密码确认："), 122);
  按钮_修改密码 = platform::make_button(this, QStringLiteral("按钮_修改密码"), QStringLiteral("修改密码"), {30, 170, 84, 28});
  按钮_退出修改 = platform::make_button(this, QStringLiteral("按钮_退出修改"), QStringLiteral("退出修改"), {130, 170, 84, 28});
  connect(按钮_修改密码, &QPushButton::clicked, this, [this] { change_password(); });
  connect(按钮_退出修改, &QPushButton::clicked, this, &QDialog::close);
  password_window_created();
}

// The result is kept rather than acted on: open_password_change_window asks connected() and drops
// the window if it is false.
void PasswordWindow::password_window_created() { connected_ = core::open_database_connection(外部数据库1, this); }

bool PasswordWindow::check_old_password() {
  return old_password_matches(外部数据库1, current_user_key(), 编辑框_原密码->text());
}

void PasswordWindow::change_password() {
  if (!check_old_password()) {
    // No password matches a user row deleted meanwhile: say that, not a typing error.
    bool read = false;
    // The read flag separates a lookup that ran and found no user from one that failed. After a
    // failed lookup nothing is known about the account, so the ordinary wrong-password message
    // follows.
    if (!core::read_permission_text(外部数据库1, current_user_key(), &read) && read) {
      core::refuse_gone_account(this);
      return;
    }
    tell(QStringLiteral("你所输入的原密码不正确,不能进行密码修改操作!"), this);
    return;
  }
  // Two empty boxes are equal and pass this test, which is why the empty check comes after it; one
  // empty and one filled box are reported as different.
  if (编辑框_新密码->text() != 编辑框_新密码确认->text()) {
    tell(QStringLiteral("新密码和确认密码不一样,不能进行密码修改操作!"), this);
    return;
  }
  // The login accepts no empty password: storing one would lock the user out.
  if (编辑框_新密码->text().isEmpty()) {
    platform::desktop().message(QStringLiteral("请输入登陆密码!"), platform::kIconWarning, core::kTipTitleAscii, this);
    return;
  }
  // The key is read from the session again, as in the check of the old password, so both concern
  // the same user. A failed write returns before the boxes are cleared, and the user can click
  // again without retyping.
  if (!change_user_password(外部数据库1, current_user_key(), 编辑框_新密码->text()).ok()) {
    core::say_write_failure(外部数据库1, QStringLiteral("密码修改失败!"), platform::kIconInformation,
                            core::kTipTitleAscii, this);
    return;
  }
  tell(QStringLiteral("密码修改成功!"), this);
  // The old password is now the one just typed: nothing typed stays behind for the next click.
  for (QLineEdit* box : {编辑框_原密码, 编辑框_新密码, 编辑框_新密码确认}) box->clear();
  编辑框_原密码->setFocus();
}

}  // namespace admin
