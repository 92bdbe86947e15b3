#pragma once
// Permission checks of guarded actions: one character of the current user's permission text.
#include <QString>
#include <functional>

class QWidget;

namespace platform {
class Database;
}

namespace core {

enum class CheckKind {
  RefusedOnZero,  // refused only on "0"; any other or a missing character lets it go on
  GrantedOnOne,   // goes on only on "1"
};

// One guarded action: where its character sits, how it is read, and what the refusal says
// after "用户〖<name>".
struct Right {
  int position = 0;  // 1-based in the permission text
  CheckKind kind = CheckKind::GrantedOnOne;
  QString wording;
};

// "〗目前没有<right>的权限，如果要使用本功能请与管理员联系！"
QString standard_wording(const QString& right);

// The rights the program checks.
namespace rights {
inline const Right kLookupFields{1, CheckKind::GrantedOnOne, standard_wording(QStringLiteral("使用本功能"))};
inline const Right kSuppliers{2, CheckKind::GrantedOnOne, standard_wording(QStringLiteral("使用本功能"))};
inline const Right kManufacturers{3, CheckKind::GrantedOnOne, standard_wording(QStringLiteral("使用本功能"))};
inline const Right kReagentCatalogue{4, CheckKind::GrantedOnOne, standard_wording(QStringLiteral("使用本功能"))};
inline const Right kReceiving{5, CheckKind::RefusedOnZero, standard_wording(QStringLiteral("试剂入库"))};
inline const Right kReceiptCorrection{10, CheckKind::RefusedOnZero, standard_wording(QStringLiteral("撤消入库"))};
inline const Right kIssuing{6, CheckKind::RefusedOnZero, standard_wording(QStringLiteral("试剂出库"))};
inline const Right kLoss{8, CheckKind::GrantedOnOne, standard_wording(QStringLiteral("试剂报损"))};
inline const Right kPurchaseOrders{9, CheckKind::RefusedOnZero, standard_wording(QStringLiteral("使用本功能"))};
inline const Right kExportPurchaseOrders{28, CheckKind::RefusedOnZero, standard_wording(QStringLiteral("导出采购定单"))};
inline const Right kHeadcountPurchase{31, CheckKind::RefusedOnZero, standard_wording(QStringLiteral("按体检人数采购"))};
inline const Right kBackup{17, CheckKind::RefusedOnZero, standard_wording(QStringLiteral("数据备份"))};
inline const Right kRestore{18, CheckKind::RefusedOnZero, standard_wording(QStringLiteral("恢复数据"))};
inline const Right kExpiryDays{21, CheckKind::RefusedOnZero, standard_wording(QStringLiteral("设置效期"))};
inline const Right kResetSettings{22, CheckKind::RefusedOnZero, standard_wording(QStringLiteral("一键恢复设置"))};
inline const Right kUserManagement{20, CheckKind::RefusedOnZero, standard_wording(QStringLiteral("用户管理"))};
inline const Right kReceivingFromOrders{29, CheckKind::GrantedOnOne, standard_wording(QStringLiteral("使用本功能"))};
inline const Right kBarcodePrinting{
    33, CheckKind::RefusedOnZero, QStringLiteral("〗目前没有打印条形码权限，如果要使用本功能请与管理员联系！")};
}  // namespace rights

// The character at 1-based position n of the current permission text; empty past its end.
QString permission_char(int position);
bool permission_allows(int position, CheckKind kind);
bool has_right(const Right& right);
// Whether a permission text (a user row's 权限) allows the right.
bool right_in(const QString& permission_text, const Right& right);

// "用户〖name〗目前没有<right>的权限，如果要使用本功能请与管理员联系！"
QString refusal_text(const QString& right);

// Checks and, when refused, shows the refusal (information icon, "禾檀软件友情提示：").
// Returns true when the action may go on.
bool check_right(const Right& right, QWidget* parent = nullptr);
bool check_permission(int position, CheckKind kind, const QString& right, QWidget* parent = nullptr);
// The same with the whole text after the user name, for the few refusals worded otherwise.
bool check_permission_worded(int position, CheckKind kind, const QString& text_after_name,
                             QWidget* parent = nullptr);

// Shows the right's refusal ("用户〖name" and its wording; information icon, "禾檀软件友情提示：").
void refuse_right(const Right& right, QWidget* parent = nullptr);

// Rights are read at login and hold until the next one; a deleted user is out at once. Every
// guarded action (the checks above) first looks that the acting user's row still stands: one
// read by its key through `db` (the login window's connection, open for the whole run). Once the
// row is gone the action is refused, the user told, and `gone` sends him back to the login. With
// no `db` (before a login) nothing is looked up; a read that fails lets the action go on.
void watch_account(const platform::Database* db, std::function<void()> gone);
// The look of the watch; false when the account is gone (refused, told and sent back).
bool account_stands(QWidget* parent = nullptr);
// "你的用户账号〖name〗已被删除，请重新登陆！"
QString gone_account_text();
// That text (warning icon), then the watch's `gone`. Also said for a write the write check refused
// because the acting user's row was gone (core::say_write_failure).
void refuse_gone_account(QWidget* parent = nullptr);

// A right as the acting user's row holds it now.
enum class StoredRight {
  Granted,  // both the text read at login and the stored one allow it
  Refused,
  AccountGone,  // the row has been deleted
  Unread,       // the row could not be read
};
// For the writes that grant rights (the users window's, inside their transaction, and the
// restore), which must not go by a right taken away since the login: one read by the row's key.
StoredRight stored_right(const platform::Database& db, const Right& right);
// stored_right with its refusal shown: the right's, the account's end or the read failure.
bool check_stored_right(const platform::Database& db, const Right& right, QWidget* parent = nullptr);

// The administrator is the user row with key 1, whatever its name.
bool is_administrator();

// The one check of a typed login password against a user's stored one. An empty stored value
// or an empty answer never matches; an enciphered value of an older installation is replaced
// by a hash when it matches.
bool login_password_matches(platform::Database& db, qint64 user_id, const QString& typed);

// Login-password re-entry before editing or cancelling a movement: a masked input box with the
// prompt "请输入你的登陆密码:" and the caller's title, checked against the current user's stored
// password. Cancel returns false silently; a wrong password shows the caller's refusal (warning
// icon, "禾檀软件友情提示:") and returns false. Callers run it only while
// session().password_recheck_pending is 1, and clear that value themselves.
bool recheck_login_password(platform::Database& db, const QString& title, const QString& refusal,
                            QWidget* parent = nullptr);

}  // namespace core
