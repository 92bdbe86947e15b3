#pragma once
// The users table as the users window and the password change keep it: the list, permission
// texts, and the changes, each one transaction with its log row. Passwords are stored as hashes
// and never read back for display.
#include <QString>
#include <array>
#include <optional>
#include <vector>

#include "core/refusal.h"
#include "platform/database.h"

namespace admin {

inline constexpr int kPermissionCount = 33;
inline const QString kAllRights = QString(kPermissionCount, QLatin1Char('1'));
// What a department leader's row stores: thirty "0", not thirty-three.
inline const QString kLeaderRights = QString(30, QLatin1Char('0'));

struct UserListRow {
  int id = 0;
  QString name;
  QString level;
  QString department;
};

// Every user, in pinyin order of the names; ok (when given) says whether the query worked.
std::vector<UserListRow> list_users(const platform::Database& db, bool* ok = nullptr);

// The text padded at its end with "1" up to 33 characters; a longer text is kept whole.
QString pad_permission_text(const QString& text);
// Pads the user's stored text and writes it back when it was shorter; the outcome is not
// reported to the user. Like the writes below, only while the acting user holds the right.
platform::WriteResult store_padded_permission_text(platform::Database& db, int user_id);

// A super user's 33 boxes as "1" and "0"; any other level gets the leaders' 30 "0".
QString build_permission_text(const QString& level, const std::array<bool, kPermissionCount>& ticked);

// A user row as the window writes it. An empty password keeps the stored one on modify.
struct UserFields {
  QString name;      // stored as typed
  QString password;  // typed; stored as a hash
  QString level;
  QString department;
  int department_id = 0;
  QString permission_text;
};

enum class UserStatus {
  Done,
  Duplicate,      // another user has the name (compared without surrounding blanks)
  InUse,          // movements name the user as their operator
  Administrator,  // the administrator's row cannot be deleted
  NotFound,
  TooLong,
  QueryFailed,
  WriteFailed,
  NoRight,      // the acting user's stored row no longer holds the users right
  AccountGone,  // the acting user's row has been deleted
  Deleted,      // the department the fields name was deleted meanwhile; nothing was written
};

struct UserAdded {
  UserStatus status = UserStatus::WriteFailed;
  int id = 0;
  QString refusal = {};  // Deleted: what the keeper is told
};

// The most characters of a user's name: the log rows carry it.
int user_name_width();
// Which fields a save is missing or has wrong, in the order the user meets them: the name (empty,
// with a control character or writing-direction mark, or longer than the operation log keeps), then (when a password is required) the password.
// Icon 48, ASCII-colon title.
std::optional<core::Refusal<core::NoField>> validate_user_fields(const QString& name, const QString& password,
                                                                 bool password_required);

// The writes below go on only while the acting user's stored row holds the users right (read
// inside their transaction); otherwise they write nothing and say NoRight or AccountGone.

// Adds the user and logs "新增用户[name]" under "软件设置". The password must not be empty.
UserAdded insert_user(platform::Database& db, const UserFields& fields);
// Modifies the user. The administrator (row 1) keeps the level "超级用户" and all 33 rights
// whatever the fields say, and his change is not logged; any other user's change logs
// "修改用户[name]".
// A department other than the one stored must still be stored; Deleted sets *refusal.
UserStatus update_user(platform::Database& db, int user_id, const UserFields& fields, QString* refusal = nullptr);
// Whether the user may be deleted: InUse (checked first), Administrator, NotFound, QueryFailed
// or Done.
UserStatus check_user_deletion(const platform::Database& db, int user_id);
// Deletes after checking again; logs "删除用户[name]".
UserStatus remove_user(platform::Database& db, int user_id, const QString& name);

// The password change of the logged-in user: true when the old password is his login password
// (compared exactly as the login compares it).
bool old_password_matches(platform::Database& db, int user_id, const QString& typed_old);
// Stores a new login password (as a hash); an empty password is refused with WriteFailed.
platform::WriteResult change_user_password(platform::Database& db, int user_id, const QString& password);

}  // namespace admin
