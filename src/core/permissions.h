#pragma once
// Permission checks of guarded actions: one character of the current user's permission text.
#include <QString>

class QWidget;

namespace platform {
class Database;
}

namespace core {

enum class CheckKind {
  RefusedOnZero,  // refused only on "0"; any other or a missing character lets it go on
  GrantedOnOne,   // goes on only on "1"
};

// The character at 1-based position n of the current permission text; empty past its end.
QString permission_char(int position);
bool permission_allows(int position, CheckKind kind);

// "用户〖name〗目前没有<right>的权限，如果要使用本功能请与管理员联系！"
QString refusal_text(const QString& right);

// Checks and, when refused, shows the refusal (information icon, "禾檀软件友情提示：").
// Returns true when the action may go on.
bool check_permission(int position, CheckKind kind, const QString& right, QWidget* parent = nullptr);
// The same with the whole text after the user name, for the few refusals worded otherwise.
bool check_permission_worded(int position, CheckKind kind, const QString& text_after_name,
                             QWidget* parent = nullptr);

// The administrator is the user row with key 1, whatever its name.
bool is_administrator();

// Login-password re-entry before editing or cancelling a movement: a masked input box with the
// prompt "请输入你的登陆密码:" and the caller's title, checked against the current user's stored
// password. Cancel returns false silently; a wrong password shows the caller's refusal (warning
// icon, "禾檀软件友情提示:") and returns false. Callers run it only while
// session().password_recheck_pending is 1, and clear that value themselves.
bool recheck_login_password(platform::Database& db, const QString& title, const QString& refusal,
                            QWidget* parent = nullptr);

}  // namespace core
