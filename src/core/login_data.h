#pragma once
// The statements of the login: the user list, a user's row, stored passwords and the
// laboratory settings read at start.
#include <QString>
#include <functional>
#include <optional>
#include <vector>

#include "platform/database.h"

namespace core {

struct LoginUser {
  int id = 0;
  QString name;
};

struct UserRow {
  int id = 0;
  QString name;
  QString stored_password;  // a hash, or an enciphered value of an older installation
  QString permission_text;
  QString level;
  int department_id = 0;
  QString department_name;
};

struct LabSettings {
  int near_expiry_days = 0;
  QString unit_name;
  QString unit_short_name;
};

// Every user, in pinyin order of the names; *ok (when given) says whether they could be read.
std::vector<LoginUser> list_login_users(const platform::Database& db, bool* ok = nullptr);
// nullopt when there is no such user or the row could not be read (*ok false).
std::optional<UserRow> read_user_row(const platform::Database& db, int user_id, bool* ok = nullptr);
// The user's stored permission text, read by the row's key: nullopt when there is no such user
// or the row could not be read (*ok false).
std::optional<QString> read_permission_text(const platform::Database& db, int user_id, bool* ok = nullptr);
// What every write looks at under the write lock, read in one statement: the database's version
// and whether the acting user's row stands (none for a user id of 0). nullopt when it could not
// be read.
struct WriteCheckRead {
  int version = -1;
  bool user_stands = false;
};
std::optional<WriteCheckRead> read_write_check(const platform::Database& db, int user_id);
// Empty when there is no such user.
QString read_user_level(const platform::Database& db, int user_id);

// True while the administrator's row holds no password (a new installation).
bool administrator_needs_password(const platform::Database& db);
// Stores a new hash of the password in the user's row; NotFound when there is no such user.
platform::WriteResult store_user_password(platform::Database& db, int user_id, const QString& password);

// What a restore without the other installation's keys stores in place of a password enciphered
// with them: no typed password matches it, and the login tells the user that the administrator
// must set a new one.
inline const QString kUnreadablePassword = QStringLiteral("!未能读出");
inline bool password_unreadable(const QString& stored) { return stored == kUnreadablePassword; }

// Checks a typed password against a stored value. An enciphered value of an older
// installation is read with the installation's key and, when it matches, replaced by a hash.
// An empty or unreadable stored value or an empty typed password never matches. A hash takes a tenth of a
// second to check, by design: the `meanwhile` steps run in turn on this thread while it is
// checked; a step not begun when the check is done is left out.
bool verify_user_password(platform::Database& db, int user_id, const QString& stored, const QString& typed,
                          const std::vector<std::function<void()>>& meanwhile = {});

// TXTS, DWMC and YJDM of the settings row, deciphered with the settings key. The near-expiry
// days feed warnings: *ok (when given) is false when the row could not be read.
LabSettings read_lab_settings(const platform::Database& db, const QString& settings_key, bool* ok = nullptr);

}  // namespace core
