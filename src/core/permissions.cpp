#include "core/permissions.h"

#include "core/login_data.h"
#include "core/session.h"
#include "platform/desktop.h"

namespace core {

QString permission_char(int position) {
  const QString& text = session().current_permission_text;
  if (position < 1 || position > text.size()) return {};
  return text.mid(position - 1, 1);
}

bool permission_allows(int position, CheckKind kind) {
  const QString c = permission_char(position);
  return kind == CheckKind::RefusedOnZero ? c != QLatin1String("0") : c == QLatin1String("1");
}

QString refusal_text(const QString& right) {
  return QStringLiteral("用户〖") + session().current_user_name + QStringLiteral("〗目前没有") + right +
         QStringLiteral("的权限，如果要使用本功能请与管理员联系！");
}

bool check_permission_worded(int position, CheckKind kind, const QString& text_after_name, QWidget* parent) {
  if (permission_allows(position, kind)) return true;
  platform::desktop().message(QStringLiteral("用户〖") + session().current_user_name + text_after_name,
                              platform::kIconInformation, QStringLiteral("禾檀软件友情提示："), parent);
  return false;
}

bool check_permission(int position, CheckKind kind, const QString& right, QWidget* parent) {
  return check_permission_worded(
      position, kind, QStringLiteral("〗目前没有") + right + QStringLiteral("的权限，如果要使用本功能请与管理员联系！"),
      parent);
}

bool is_administrator() { return session().current_user_id == QLatin1String("1"); }

bool recheck_login_password(platform::Database& db, const QString& title, const QString& refusal, QWidget* parent) {
  auto& d = platform::desktop();
  const std::optional<QString> typed =
      d.input_text(QStringLiteral("请输入你的登陆密码:"), title, QString(), true, parent);
  if (!typed) return false;
  bool ok = false;
  const int user_id = session().current_user_id.toInt(&ok);
  const std::optional<UserRow> row = ok ? read_user_row(db, user_id) : std::nullopt;
  if (row && verify_user_password(db, user_id, row->stored_password, *typed)) return true;
  d.message(refusal, platform::kIconWarning, QStringLiteral("禾檀软件友情提示:"), parent);
  return false;
}

}  // namespace core
