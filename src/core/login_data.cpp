/*
 * Runs the statements behind signing in: it lists users, reads one user's row or single columns of
 * it, checks and stores passwords, and deciphers the laboratory settings. Each function works on
 * the caller's connection and keeps no state between calls. A login passes the stored value, such
 * as the one from read_user_row, to verify_user_password, which calls store_user_password when an
 * enciphered value has matched. The key for such values comes from install_settings(), while
 * read_lab_settings is handed its key by the caller.
 */
#include "core/login_data.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <future>
#include <limits>

#include "core/installation.h"
#include "platform/cipher.h"
#include "platform/database.h"
#include "platform/password_hash.h"
#include "platform/pinyin.h"
#include "platform/texts.h"
#include "schema/schema.h"
#include "schema/tables.h"
#include "schema/vocabulary.h"

namespace core {

std::vector<LoginUser> list_login_users(const platform::Database& db, bool* ok) {
  std::vector<LoginUser> users;
  const bool read = db.for_each(QStringLiteral("SELECT ID, 用户 FROM 用户名称及权限 ORDER BY ID"), {},
                                [&](const QVector<QVariant>& row) {
                                  users.push_back({row[0].toInt(), row[1].toString()});
                                });
  if (ok) *ok = read;
  // The statement orders by ID only; the pinyin order is made here, in memory.
  platform::sort_by_pinyin(users, [](const LoginUser& u) { return u.name; });
  return users;
}

std::optional<UserRow> read_user_row(const platform::Database& db, int user_id, bool* ok) {
  const platform::ResultSet rs =
      db.query(QStringLiteral("SELECT ID, 用户, 密码, 权限, 权限级别, 工作部门ID, 工作部门 FROM 用户名称及权限 "
                              "WHERE ID = ?"),
               {user_id});
  // Set before the empty test, so that a caller given nullopt can tell a failed read from a
  // missing user.
  if (ok) *ok = rs.ok();
  if (rs.empty()) return std::nullopt;
  UserRow row;
  row.id = static_cast<int>(rs.integer(0, QStringLiteral("ID")));
  row.name = rs.text(0, QStringLiteral("用户"));
  row.stored_password = rs.text(0, QStringLiteral("密码"));
  row.permission_text = rs.text(0, QStringLiteral("权限"));
  row.level = rs.text(0, QStringLiteral("权限级别"));
  row.department_id = static_cast<int>(rs.integer(0, QStringLiteral("工作部门ID")));
  row.department_name = rs.text(0, QStringLiteral("工作部门"));
  return row;
}

std::optional<QString> read_permission_text(const platform::Database& db, int user_id, bool* ok) {
  const platform::ResultSet rs = db.query(
      platform::Database::plan_once(QStringLiteral("SELECT 权限 FROM 用户名称及权限 WHERE ID = ?")), {user_id});
  if (ok) *ok = rs.ok();
  if (rs.empty()) return std::nullopt;
  return rs.text(0, 0);
}

std::optional<WriteCheckRead> read_write_check(const platform::Database& db, int user_id) {
  const platform::ResultSet rs =
      db.query(platform::Database::plan_once(QStringLiteral("SELECT ") + schema::schema_version_sql(db) +
                                             QStringLiteral(", (SELECT count(*) FROM 用户名称及权限 WHERE ID = ?)")),
               {user_id});
  // count(*) gives a row even for an unknown user, so any other size means the read failed. A
  // missing user is reported as user_stands false, not as nullopt.
  if (!rs.ok() || rs.size() != 1) return std::nullopt;
  return WriteCheckRead{int(rs.integer(0, 0)), rs.integer(0, 1) > 0};
}

QString read_user_level(const platform::Database& db, int user_id) {
  return db.scalar(QStringLiteral("SELECT 权限级别 FROM 用户名称及权限 WHERE ID = ?"), {user_id}).toString();
}

bool administrator_needs_password(const platform::Database& db) {
  const platform::ResultSet rs =
      db.query(QStringLiteral("SELECT 密码 FROM 用户名称及权限 WHERE ID = ?"), {schema::kAdministratorId});
  // Without a row the answer is false: only a row really read with an empty password counts.
  return rs.size() == 1 && rs.text(0, 0).isEmpty();
}

platform::WriteResult store_user_password(platform::Database& db, int user_id, const QString& password) {
  using platform::WriteStatus;
  if (password.isEmpty()) return {};
  const QString hash = platform::hash_password(password);
  // The hash is what must fit the column, so it is measured, not the typed password.
  if (!schema::texts_fit(QStringLiteral("用户名称及权限"), {QStringLiteral("密码")}, {hash})) return {WriteStatus::TooLong};
  if (!db.exec(QStringLiteral("UPDATE 用户名称及权限 SET 密码 = ? WHERE ID = ?"), {hash, user_id})) return {};
  // An UPDATE that matches no row still succeeds; only the change count shows that the user is
  // missing.
  if (db.changes() != 1) return {WriteStatus::NotFound};
  return {WriteStatus::Done, user_id};
}

bool verify_user_password(platform::Database& db, int user_id, const QString& stored, const QString& typed,
                          const std::vector<std::function<void()>>& meanwhile) {
  if (stored.isEmpty() || typed.isEmpty() || password_unreadable(stored)) return false;
  if (platform::is_password_hash(stored)) {
    // The worker gets its own copies of both texts and never touches the connection, which stays
    // with this thread.
    std::future<bool> checked = std::async(std::launch::async, platform::verify_password_hash, typed, stored);
    for (const std::function<void()>& step : meanwhile) {
      // A zero wait only polls. A step already running is not interrupted: if the check ends
      // during the second of three steps, that step finishes and the third is skipped.
      if (checked.wait_for(std::chrono::seconds(0)) == std::future_status::ready) break;
      if (step) step();
    }
    // Waits here when the steps run out before the check is done.
    return checked.get();
  }
  // Enciphered values are compared directly, and the `meanwhile` steps are not run for them.
  const QString key = install_settings().user_password_key;
  if (key.isEmpty() || platform::decrypt_text(stored, key) != typed) return false;
  // From now on only the hash is kept; a failed update leaves the old value, which still works.
  store_user_password(db, user_id, typed);
  return true;
}

LabSettings read_lab_settings(const platform::Database& db, const QString& settings_key, bool* ok) {
  LabSettings s;
  const platform::ResultSet rs = db.query(QStringLiteral("SELECT TXTS, DWMC, YJDM FROM KZXX WHERE ID = 1"));
  if (ok) *ok = rs.ok() && !rs.empty();
  if (rs.empty()) return s;
  const double days = platform::to_number(platform::decrypt_text(rs.text(0, QStringLiteral("TXTS")), settings_key));
  const double truncated = std::trunc(days);
  // Converting a double outside int's range is undefined, hence the clamp before the cast: 30.9
  // gives 30 and 1e12 gives 2147483647. NaN and infinity leave the default of 0.
  if (std::isfinite(truncated))
    s.near_expiry_days = static_cast<int>(std::clamp(truncated, double(std::numeric_limits<int>::min()),
                                                     double(std::numeric_limits<int>::max())));
  s.unit_name = platform::decrypt_text(rs.text(0, QStringLiteral("DWMC")), settings_key);
  s.unit_short_name = platform::decrypt_text(rs.text(0, QStringLiteral("YJDM")), settings_key);
  return s;
}

}  // namespace core
