/*
 * Reads and changes the users table, with the checks that decide whether a change may go ahead.
 * Adding, modifying and removing follow one path: open a transaction as the acting user, read that
 * user's right as stored, test the name and department or the references, write, add the log row
 * and commit. Each early return leaves the transaction uncommitted and gives a status naming the
 * reason. The window's own checks can be out of date by then, which is why they are repeated
 * inside the transaction. Password checks and changes are handed to the login code.
 */
#include "admin/users_data.h"

#include <algorithm>

#include "catalogue/reference_counts.h"
#include "core/entry_limits.h"
#include "core/login_data.h"
#include "core/named_rows.h"
#include "core/operation_log.h"
#include "core/permissions.h"
#include "core/write_access.h"
#include "platform/password_hash.h"
#include "platform/pinyin.h"
#include "platform/texts.h"
#include "schema/tables.h"
#include "schema/vocabulary.h"

namespace admin {

namespace {

const QString kTable = QStringLiteral("用户名称及权限");
const QString kCategory = QStringLiteral("软件设置");

// Another user (any but `except_id`) with the name, compared without surrounding blanks.
std::optional<qint64> same_name_count(const platform::Database& db, const QString& name, int except_id) {
  // An empty result means that the count could not be read. Callers must keep it apart from 0, or
  // a failed query would pass as a free name.
  return catalogue::count_of(db, QStringLiteral("SELECT COUNT(*) FROM 用户名称及权限 WHERE 用户 = ? AND ID <> ?"),
                             {name.trimmed(), except_id});
}

// The rights a user gets are granted by the acting user's right as stored now, read inside the
// writing transaction: one taken away or an account deleted since the login writes nothing.
std::optional<UserStatus> refused_by_stored_right(const platform::Database& db) {
  // An empty result means go on. An unread right leaves the switch and ends as QueryFailed, so
  // failing to read the right never counts as holding it.
  switch (core::stored_right(db, core::rights::kUserManagement)) {
    case core::StoredRight::Granted: return std::nullopt;
    case core::StoredRight::Refused: return UserStatus::NoRight;
    case core::StoredRight::AccountGone: return UserStatus::AccountGone;
    case core::StoredRight::Unread: break;
  }
  return UserStatus::QueryFailed;
}

// The department the fields name, when it is not the one the user's row (user_id; 0 for a new
// user) holds already: nullopt while it is stored, otherwise Deleted (with *refusal) or QueryFailed.
std::optional<UserStatus> refused_department(const platform::Database& db, const UserFields& f, int user_id,
                                             QString* refusal) {
  // Stays invalid for a new user or a row that is not found, so that no department counts as
  // already held.
  QVariant stored;
  if (user_id > 0) {
    const platform::ResultSet rs =
        db.query(QStringLiteral("SELECT 工作部门ID FROM 用户名称及权限 WHERE ID = ?"), {user_id});
    if (!rs.ok()) return UserStatus::QueryFailed;
    if (!rs.empty()) stored = rs.integer(0, 0);
  }
  // The stored ID goes along so that a user can be saved with the department he already has, even
  // if that department has since been deleted.
  const core::NamedRowsCheck named = core::check_changed_rows(
      db, {{{schema::Target::Department, qint64(f.department_id), f.department}, stored}}, QStringLiteral("保存用户"));
  if (!named.ok) return UserStatus::QueryFailed;
  if (named.refusal.isEmpty()) return std::nullopt;
  // The caller may pass no place for the text; the status alone still says Deleted.
  if (refusal) *refusal = named.refusal;
  return UserStatus::Deleted;
}

}  // namespace

std::vector<UserListRow> list_users(const platform::Database& db, bool* ok) {
  std::vector<UserListRow> out;
  const bool done = db.for_each(QStringLiteral("SELECT ID, 用户, 权限级别, 工作部门 FROM 用户名称及权限 ORDER BY ID"), {},
                                [&](const QVector<QVariant>& r) {
                                  out.push_back({r[0].toInt(), r[1].toString(), r[2].toString(), r[3].toString()});
                                });
  if (ok) *ok = done;
  // Rows read before a failure are dropped, so a caller gets the full list or none, never a part
  // that looks complete.
  if (!done) out.clear();
  platform::sort_by_pinyin(out, [](const UserListRow& u) { return u.name; });
  return out;
}

QString pad_permission_text(const QString& text) {
  if (text.size() >= kPermissionCount) return text;
  // The leaders' thirty "0" would get 33 - 30 = 3 more characters and end in "111"; an empty text
  // becomes 33 times "1".
  return text + QString(kPermissionCount - text.size(), QLatin1Char('1'));
}

platform::WriteResult store_padded_permission_text(platform::Database& db, int user_id) {
  platform::Transaction tx(db, core::acting_user());
  if (!tx.active()) return {};
  // The result type here has no status for a missing right or a deleted account, so each refusal
  // comes back as QueryFailed.
  if (refused_by_stored_right(db)) return {platform::WriteStatus::QueryFailed};
  const platform::ResultSet rs = db.query(QStringLiteral("SELECT 权限 FROM 用户名称及权限 WHERE ID = ?"), {user_id});
  if (!rs.ok()) return {platform::WriteStatus::QueryFailed};
  if (rs.empty()) return {platform::WriteStatus::NotFound};
  const QString stored = rs.text(0, 0);
  const QString padded = pad_permission_text(stored);
  // A text that is already long enough is not written, yet the call still commits and returns
  // Done.
  if (padded != stored &&
      !db.exec(QStringLiteral("UPDATE 用户名称及权限 SET 权限 = ? WHERE ID = ?"), {padded, user_id}))
    return {};
  if (!tx.commit()) return {};
  return {platform::WriteStatus::Done, user_id};
}

QString build_permission_text(const QString& level, const std::array<bool, kPermissionCount>& ticked) {
  // The ticked boxes are ignored for any level but super user.
  if (level != schema::kLevelSuperUser) return kLeaderRights;
  QString text;
  // The character at position i stands for box i, so the order of the boxes is part of the stored
  // format.
  for (bool t : ticked) text += t ? QLatin1Char('1') : QLatin1Char('0');
  return text;
}

int user_name_width() {
  // Every log row carries the user's name; a longer name than its column would lose them all.
  return std::min(core::entry_length(kTable, QStringLiteral("用户")),
                  core::entry_length(QStringLiteral("用户操作信息"), QStringLiteral("用户名")));
}

// Returns the first problem found, or nothing when the fields pass. It does not look for duplicate
// names; insert_user and update_user do that inside their transactions.
std::optional<core::Refusal<core::NoField>> validate_user_fields(const QString& name, const QString& password,
                                                                 bool password_required) {
  using R = core::Refusal<core::NoField>;
  if (name.isEmpty()) return R{QStringLiteral("请输入用户名称!"), platform::kIconWarning, core::kTipTitleAscii};
  if (platform::has_hidden_marks(name))
    return R{core::hidden_marks_text(QStringLiteral("用户名称")), platform::kIconWarning, core::kTipTitleAscii};
  const int logged = user_name_width();
  // size() counts UTF-16 units, so a character outside the basic plane counts as two.
  if (name.size() > logged)
    return R{QStringLiteral("用户名称不能超过") + QString::number(logged) + QStringLiteral("个字符!"),
             platform::kIconWarning, core::kTipTitleAscii};
  // When a password is not required an empty one passes, which update_user takes as keeping the
  // stored one.
  if (password_required && password.isEmpty())
    return R{QStringLiteral("请输入登陆密码!"), platform::kIconWarning, core::kTipTitleAscii};
  return std::nullopt;
}

UserAdded insert_user(platform::Database& db, const UserFields& f) {
  if (f.name.isEmpty() || f.password.isEmpty()) return {UserStatus::WriteFailed};
  // Hashing and the length test come before the transaction, so it is held open only for the
  // checks and the writes.
  const QString hash = platform::hash_password(f.password);
  const QStringList columns = {QStringLiteral("用户"),     QStringLiteral("密码"),     QStringLiteral("权限"),
                               QStringLiteral("权限级别"), QStringLiteral("工作部门"), QStringLiteral("工作部门ID")};
  // Must keep the order of columns and of the INSERT below: texts_fit pairs them by position and
  // the placeholders are filled by position.
  const QVariantList values = {f.name, hash, f.permission_text, f.level, f.department, f.department_id};
  if (!schema::texts_fit(kTable, columns, values)) return {UserStatus::TooLong};
  platform::Transaction tx(db, core::acting_user());
  // A default UserAdded already says WriteFailed, which is what the bare returns in this function
  // report.
  if (!tx.active()) return {};
  if (const auto refused = refused_by_stored_right(db)) return {*refused};
  // No row is to be left out of the comparison for a new user, so 0 is passed as the ID to skip.
  const auto same = same_name_count(db, f.name, 0);
  if (!same) return {UserStatus::QueryFailed};
  if (*same > 0) return {UserStatus::Duplicate};
  QString refusal;
  if (const auto refused = refused_department(db, f, 0, &refusal)) return {*refused, 0, refusal};
  const qint64 id = db.insert(QStringLiteral("INSERT INTO 用户名称及权限 (用户, 密码, 权限, 权限级别, 工作部门, 工作部门ID) "
                                             "VALUES (?, ?, ?, ?, ?, ?)"),
                              values);
  if (id < 0) return {};
  // Written before the commit, so the user and the log row that records him are stored together or
  // not at all.
  core::write_operation_log(db, kCategory, QStringLiteral("新增用户[") + f.name + QStringLiteral("]"));
  if (!tx.commit()) return {};
  return {UserStatus::Done, int(id)};
}

UserStatus update_user(platform::Database& db, int user_id, const UserFields& f, QString* refusal) {
  if (f.name.isEmpty()) return UserStatus::WriteFailed;
  const bool administrator = user_id == schema::kAdministratorId;
  // Level and rights are replaced before the values are built, so whatever the fields say, this
  // row cannot lose its rights through a save.
  const QString level = administrator ? schema::kLevelSuperUser : f.level;
  const QString rights = administrator ? kAllRights : f.permission_text;
  QStringList columns = {QStringLiteral("用户"), QStringLiteral("权限"), QStringLiteral("权限级别"),
                         QStringLiteral("工作部门"), QStringLiteral("工作部门ID")};
  QVariantList values = {f.name, rights, level, f.department, f.department_id};
  // An empty password box keeps the stored password.
  if (!f.password.isEmpty()) {
    // Column and value are added as a pair; the SET list and the length test both depend on the
    // two lists staying in step.
    columns << QStringLiteral("密码");
    values << platform::hash_password(f.password);
  }
  if (!schema::texts_fit(kTable, columns, values)) return UserStatus::TooLong;
  platform::Transaction tx(db, core::acting_user());
  if (!tx.active()) return UserStatus::WriteFailed;
  if (const auto refused = refused_by_stored_right(db)) return *refused;
  // The user's own row is left out, so saving him under an unchanged name is no duplicate.
  const auto same = same_name_count(db, f.name, user_id);
  if (!same) return UserStatus::QueryFailed;
  if (*same > 0) return UserStatus::Duplicate;
  if (const auto refused = refused_department(db, f, user_id, refusal)) return *refused;
  // Column names come from the fixed list above.
  QStringList sets;
  // Gives "用户 = ?, 权限 = ?" and so on: five assignments, or six with a password.
  for (const QString& c : columns) sets << c + QStringLiteral(" = ?");
  // The ID is appended only now, to fill the last placeholder in WHERE. Added earlier, it would be
  // a value without a column in the length test.
  if (!db.exec(QStringLiteral("UPDATE 用户名称及权限 SET %1 WHERE ID = ?").arg(sets.join(QStringLiteral(", "))),
               values << user_id))
    return UserStatus::WriteFailed;
  // The count must be read straight after the UPDATE, before the log is written. No changed row
  // means that the user is gone, and the return skips both log and commit.
  if (db.changes() != 1) return UserStatus::NotFound;
  if (!administrator)
    core::write_operation_log(db, kCategory, QStringLiteral("修改用户[") + f.name + QStringLiteral("]"));
  return tx.commit() ? UserStatus::Done : UserStatus::WriteFailed;
}

// Done here means only that nothing stands in the way; the function deletes nothing. An
// administrator whom other rows name is reported as InUse, because that test comes first.
UserStatus check_user_deletion(const platform::Database& db, int user_id) {
  // His movements and his department requests name him; his name on orders and in the log stays.
  const std::optional<bool> named = core::named_elsewhere(db, schema::Target::User, user_id);
  if (!named) return UserStatus::QueryFailed;
  if (*named) return UserStatus::InUse;
  if (user_id == schema::kAdministratorId) return UserStatus::Administrator;
  const auto found = catalogue::count_of(db, QStringLiteral("SELECT COUNT(*) FROM 用户名称及权限 WHERE ID = ?"), {user_id});
  if (!found) return UserStatus::QueryFailed;
  return *found > 0 ? UserStatus::Done : UserStatus::NotFound;
}

UserStatus remove_user(platform::Database& db, int user_id, const QString& name) {
  platform::Transaction tx(db, core::acting_user());
  if (!tx.active()) return UserStatus::WriteFailed;
  if (const auto refused = refused_by_stored_right(db)) return *refused;
  // Repeated inside the transaction because a reference may have been added, or the user removed,
  // since the window last asked.
  const UserStatus check = check_user_deletion(db, user_id);
  if (check != UserStatus::Done) return check;
  if (!db.exec(QStringLiteral("DELETE FROM 用户名称及权限 WHERE ID = ?"), {user_id})) return UserStatus::WriteFailed;
  if (db.changes() != 1) return UserStatus::NotFound;
  // The name is the caller's, used only for the log text; the row itself is found by ID.
  core::write_operation_log(db, kCategory, QStringLiteral("删除用户[") + name + QStringLiteral("]"));
  return tx.commit() ? UserStatus::Done : UserStatus::WriteFailed;
}

bool old_password_matches(platform::Database& db, int user_id, const QString& typed_old) {
  return core::login_password_matches(db, user_id, typed_old);
}

platform::WriteResult change_user_password(platform::Database& db, int user_id, const QString& password) {
  // An empty password is turned away here, unlike in update_user, where it means keeping the
  // stored one.
  if (password.isEmpty()) return {};
  return core::store_user_password(db, user_id, password);
}

}  // namespace admin
