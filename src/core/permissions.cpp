/*
 * Decides whether the current user may carry out a guarded action and tells him when he may not.
 * The ordinary checks first look that his user row still exists, then judge one character of the
 * permission text held in the session. The stored-right checks want that character to allow the
 * action both in the session's text and in the text read afresh from the database. A row found
 * deleted ends in one message and the callback registered with the account watch. Password
 * re-entry goes by the stored user row instead and judges no permission character.
 */
#include "core/permissions.h"

#include <limits>

#include "core/connection.h"
#include "core/login_data.h"
#include "core/message_titles.h"
#include "core/read_failures.h"
#include "core/session.h"
#include "platform/desktop.h"

namespace core {

namespace {

// One watch for the whole process. The database pointer is borrowed, so the connection must
// outlive the watch or be replaced through watch_account() first.
struct AccountWatch {
  const platform::Database* db = nullptr;
  std::function<void()> gone;
};

AccountWatch& account_watch() {
  static AccountWatch w;
  return w;
}

// 0 (no row) when nobody is logged in.
int acting_user_id() { return session().current_user_id.toInt(); }

// A position outside the text yields an empty character, which the two kinds judge in opposite
// ways. With the text "10", position 2 is refused under either kind, while position 5 passes
// RefusedOnZero and fails GrantedOnOne.
bool text_allows(const QString& text, int position, CheckKind kind) {
  const QString c = position >= 1 && position <= text.size() ? text.mid(position - 1, 1) : QString();
  return kind == CheckKind::RefusedOnZero ? c != QLatin1String("0") : c == QLatin1String("1");
}

// The bracket opened before the name is closed by text_after_name, which therefore has to begin
// with "〗", as standard_wording() does.
void say_refusal(const QString& text_after_name, QWidget* parent) {
  platform::desktop().message(QStringLiteral("用户〖") + session().current_user_name + text_after_name,
                              platform::kIconInformation, kTipTitle, parent);
}

}  // namespace

QString standard_wording(const QString& right) {
  return QStringLiteral("〗目前没有") + right + QStringLiteral("的权限，如果要使用本功能请与管理员联系！");
}

QString permission_char(int position) {
  const QString& text = session().current_permission_text;
  if (position < 1 || position > text.size()) return {};
  return text.mid(position - 1, 1);
}

bool permission_allows(int position, CheckKind kind) {
  return text_allows(session().current_permission_text, position, kind);
}

bool has_right(const Right& right) { return permission_allows(right.position, right.kind); }

bool right_in(const QString& permission_text, const Right& right) {
  return text_allows(permission_text, right.position, right.kind);
}

QString refusal_text(const QString& right) {
  return QStringLiteral("用户〖") + session().current_user_name + standard_wording(right);
}

bool check_permission_worded(int position, CheckKind kind, const QString& text_after_name, QWidget* parent) {
  // Comes first so that a deleted user gets only the message about his account, not a refusal of
  // the right as well.
  if (!account_stands(parent)) return false;
  if (permission_allows(position, kind)) return true;
  say_refusal(text_after_name, parent);
  return false;
}

bool check_right(const Right& right, QWidget* parent) {
  return check_permission_worded(right.position, right.kind, right.wording, parent);
}

bool check_permission(int position, CheckKind kind, const QString& right, QWidget* parent) {
  return check_permission_worded(position, kind, standard_wording(right), parent);
}

void refuse_right(const Right& right, QWidget* parent) { say_refusal(right.wording, parent); }

void watch_account(const platform::Database* db, std::function<void()> gone) {
  account_watch() = {db, std::move(gone)};
}

bool account_stands(QWidget* parent) {
  const AccountWatch& w = account_watch();
  if (!w.db) return true;
  // An empty result alone is ambiguous: this flag tells a row that is gone from a read that
  // failed.
  bool read = false;
  const bool found = read_permission_text(*w.db, acting_user_id(), &read).has_value();
  // A failed read says nothing of the row; the action's own reads report the connection.
  if (!read || found) return true;
  refuse_gone_account(parent);
  return false;
}

QString gone_account_text() {
  return QStringLiteral("你的用户账号〖") + session().current_user_name + QStringLiteral("〗已被删除，请重新登陆！");
}

void refuse_gone_account(QWidget* parent) {
  platform::desktop().message(gone_account_text(), platform::kIconWarning, kTipTitle, parent);
  // A copy: going back to the login ends the watch.
  if (const std::function<void()> gone = account_watch().gone) gone();
}

StoredRight stored_right(const platform::Database& db, const Right& right) {
  // A right the session's text lacks is refused without a read, so one granted since the login
  // counts only after the next login.
  if (!has_right(right)) return StoredRight::Refused;
  bool read = false;
  const std::optional<QString> text = read_permission_text(db, acting_user_id(), &read);
  if (!read) return StoredRight::Unread;
  if (!text) return StoredRight::AccountGone;
  return text_allows(*text, right.position, right.kind) ? StoredRight::Granted : StoredRight::Refused;
}

bool check_stored_right(const platform::Database& db, const Right& right, QWidget* parent) {
  switch (stored_right(db, right)) {
    case StoredRight::Granted: return true;
    case StoredRight::Refused: refuse_right(right, parent); break;
    case StoredRight::AccountGone: refuse_gone_account(parent); break;
    case StoredRight::Unread: report_read_failure(db, parent); break;
  }
  return false;
}

bool is_administrator() { return session().current_user_id == QLatin1String("1"); }

bool login_password_matches(platform::Database& db, qint64 user_id, const QString& typed) {
  // The range is checked before the key is narrowed to int: 4294967297 would otherwise typically
  // become 1, the administrator's key.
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
  // No password matches a user row deleted meanwhile: say that, not a typing error.
  bool read = false;
  // The flag is tested last because the call before it sets it. When the read itself fails, the
  // caller's refusal is shown instead.
  if (ok && !read_permission_text(db, int(user_id), &read) && read) {
    refuse_gone_account(parent);
    return false;
  }
  d.message(refusal, platform::kIconWarning, kTipTitleAscii, parent);
  return false;
}

}  // namespace core
