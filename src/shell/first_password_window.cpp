/*
 * Has the administrator's password typed twice and stores it through the database handed in. The
 * constructor lays out the boxes and leads both Enter in the second box and the OK button to
 * confirm_first_password, which accepts the dialog only once the password is stored; cancelling
 * rejects it.
 */
#include "shell/first_password_window.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "core/login_data.h"
#include "core/message_titles.h"
#include "core/write_failures.h"
#include "platform/desktop.h"

namespace shell {
namespace {
const QString& kTitle = core::kTipTitle;
}

FirstPasswordWindow::FirstPasswordWindow(platform::Database& db, QWidget* parent) : QDialog(parent), db_(db) {
  setWindowTitle(QStringLiteral("设置管理员登陆密码"));
  setFixedSize(360, 190);

  标签_说明 = new QLabel(QStringLiteral("首次使用本软件，请设置用户〖管理员〗的登陆密码："), this);
  标签_说明->setObjectName(QStringLiteral("标签_说明"));
  标签_说明->setGeometry(20, 14, 320, 24);

  auto* first_caption = new QLabel(QStringLiteral("登陆密码："), this);
  first_caption->setGeometry(20, 50, 80, 26);
  编辑框_管理员密码 = new QLineEdit(this);
  编辑框_管理员密码->setObjectName(QStringLiteral("编辑框_管理员密码"));
  编辑框_管理员密码->setGeometry(100, 50, 230, 26);
  编辑框_管理员密码->setEchoMode(QLineEdit::Password);

  auto* second_caption = new QLabel(QStringLiteral("确认密码："), this);
  second_caption->setGeometry(20, 88, 80, 26);
  编辑框_确认密码 = new QLineEdit(this);
  编辑框_确认密码->setObjectName(QStringLiteral("编辑框_确认密码"));
  编辑框_确认密码->setGeometry(100, 88, 230, 26);
  编辑框_确认密码->setEchoMode(QLineEdit::Password);

  按钮_确定 = new QPushButton(QStringLiteral("确  定"), this);
  按钮_确定->setObjectName(QStringLiteral("按钮_确定"));
  按钮_确定->setGeometry(150, 140, 80, 28);
  // Without this, Enter in the first box could also press a button, and so confirm before the
  // second box is filled.
  按钮_确定->setAutoDefault(false);
  按钮_取消 = new QPushButton(QStringLiteral("取  消"), this);
  按钮_取消->setObjectName(QStringLiteral("按钮_取消"));
  按钮_取消->setGeometry(250, 140, 80, 28);
  按钮_取消->setAutoDefault(false);

  // Enter in the first box goes on to the second; Enter in the second confirms.
  connect(编辑框_管理员密码, &QLineEdit::returnPressed, 编辑框_确认密码, qOverload<>(&QWidget::setFocus));
  connect(编辑框_确认密码, &QLineEdit::returnPressed, this, &FirstPasswordWindow::confirm_first_password);
  connect(按钮_确定, &QPushButton::clicked, this, &FirstPasswordWindow::confirm_first_password);
  connect(按钮_取消, &QPushButton::clicked, this, &QDialog::reject);
  编辑框_管理员密码->setFocus();
}

// The checks run in order, and the store is reached only when both texts are filled and equal: abc
// with abd is refused before the database is touched. An empty refusal at the end counts as
// success.
void FirstPasswordWindow::confirm_first_password() {
  const QString first = 编辑框_管理员密码->text();
  const QString second = 编辑框_确认密码->text();
  QString refusal;
  if (first.isEmpty() || second.isEmpty()) refusal = QStringLiteral("管理员的登陆密码不能为空，请输入两次相同的密码！");
  else if (first != second) refusal = QStringLiteral("两次输入的密码不一致，请重新输入！");
  else if (!core::store_user_password(db_, 1, first))
    refusal = core::refused_or(db_, QStringLiteral("管理员的登陆密码保存失败，请稍后重试！"));
  if (!refusal.isEmpty()) {
    platform::desktop().message(refusal, platform::kIconWarning, kTitle, this);
    // Both boxes are emptied after every refusal, a failed store included, so the password must be
    // typed twice again.
    编辑框_管理员密码->clear();
    编辑框_确认密码->clear();
    编辑框_管理员密码->setFocus();
    return;
  }
  accept();
}

}  // namespace shell
