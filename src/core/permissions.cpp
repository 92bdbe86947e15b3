#include "core/permissions.h"

#include <limits>

#include "core/login_data.h"
#include "core/message_titles.h"
#include "core/session.h"
#include "platform/desktop.h"

namespace core {

QString standard_wording(const QString& right) {
  return QStringLiteral("〗目前没有") + right + QStringLiteral("的权限，如果要使用本功能请与管理员联系！");
}

QString permission_char(int position) {
  const QString& text = session().current_permission_text;
  if (position < 1 || position > text.size()) return {};
  return text.mid(position - 1, 1);
}

bool permission_allows(int position, CheckKind kind) {
  const QString c = permission_char(position);
  return kind == CheckKind::RefusedOnZero ? c != QLatin1String("0") : c == QLatin1String("1");
}

bool has_right(const Right& right) { return permission_allows(right.position, right.kind); }

QString refusal_text(const QString& right) {
  return QStringLiteral("用户〖") + session().current_user_name + standard_wording(right);
}

bool check_permission_worded(int position, CheckKind kind, const QString& text_after_name, QWidget* parent) {
  if (permission_allows(position, kind)) return true;
  platform::desktop().message(QStringLiteral("用户〖") + session().current_user_name + text_after_name,
                              platform::kIconInformation, kTipTitle, parent);
  return false;
}

bool check_right(const Right& right, QWidget* parent) {
  return check_permission_worded(right.position, right.kind, right.wording, parent);
}

bool check_permission(int position, CheckKind kind, const QString& right, QWidget* parent) {
  return check_permission_worded(position, kind, standard_wording(right), parent);
}

bool is_administrator() { return session().current_user_id == QLatin1String("1"); }

bool login_password_matches(platform::Database& db, qint64 user_id, const QString& typed) {
  if (user_id <= 0 || user_id > std::numeric_limits<int>::max()) return false;
  const std::optional<UserRow> row = read_user_row(db, int(user_id));
  return row && verify_user_password(db, int(user_id), row->stored_password, typed);
}

bool recheck_login_password(platform::Database& db, const QString& title, const QString& refusal, QWidget* parent) {
  auto& d = platform::desktop();
  const std::optional<QString> typed =
      d.input_text(QStringLiteral("请输入你的登陆密码:"), title, QString(), true, parent);
  if (!typed) return false;
  bool ok = false;
  const qint64 user_id = session().current_user_id.toLongLong(&ok);
  if (ok && login_password_matches(db, user_id, *typed)) return true;
  d.message(refusal, platform::kIconWarning, kTipTitleAscii, parent);
  return false;
}

}  // namespace core
