#pragma once
// Suppliers (供应商) and manufacturers (厂商): their rows, the checks before a change and the
// changes themselves, each one transaction together with its operation-log row.
#include <QDate>
#include <QString>
#include <array>
#include <optional>
#include <vector>

#include "schema/vocabulary.h"

namespace platform {
class Database;
}

namespace catalogue {

enum class PartnerMode { Supplier, Manufacturer };

// Texts that follow the mode.
QString partner_tag(PartnerMode mode);          // "供应商管理" / "生产厂家管理": caption and title
QString partner_root_text(PartnerMode mode);    // "所有供应商" / "所有厂商"
QString partner_table_word(PartnerMode mode);   // "供应商" / "厂商"
QString partner_table(PartnerMode mode);        // the table the partners are stored in
QString partner_log_category(PartnerMode mode); // "供应商编辑" / "厂商编辑"
std::optional<PartnerMode> partner_mode_from_tag(const QString& tag);

using schema::kPartnerDisabled;
using schema::kPartnerInUse;
// Stored path columns hold at most this many characters.
inline constexpr int kMaxPicturePathLength = 200;

// The four licence documents, in the order of the window's picture boxes.
inline constexpr int kPartnerDocuments = 4;

struct PartnerRecord {
  qint64 id = 0;
  QString name;         // 名称
  QString pinyin_code;  // 拼音代码, stored upper-case
  QString address;      // 地址
  QString telephone;    // 电话
  QString fax;          // 传真
  QString contact;      // 联系人
  QString postcode;     // 邮政编码
  QString email;        // 电子邮件
  QString home_page;    // 主页
  QString full_name;    // 全称
  QString state = kPartnerInUse;  // 停用
  std::array<QString, kPartnerDocuments> picture_paths;
  std::array<std::optional<QDate>, kPartnerDocuments> expiry_dates;  // none: stored as NULL
};

struct PartnerItem {
  qint64 id = 0;
  QString name;
  QString state;
  // The tree text: the name, with "(已停用)" behind a disabled partner's.
  QString caption() const;
};

enum class PartnerStatus {
  Done,
  EmptyName,
  Duplicate,    // another partner of the mode has that name (compared trimmed, without case)
  PathTooLong,  // a picture path longer than its column
  TooLong,      // another text longer than its column
  NotFound,     // no partner with that key
  InUse,        // movements, stock, order lines or reagents refer to the partner
  QueryFailed,  // a check could not be made; nothing was changed
  WriteFailed,
};

// Partners in use first, then the disabled ones; in pinyin order of their names within each group. ok (when given)
// says whether the query worked.
std::vector<PartnerItem> list_partners(const platform::Database& db, PartnerMode mode, bool* ok = nullptr);
// nullopt when there is no such partner or it could not be read (*ok false).
std::optional<PartnerRecord> read_partner(const platform::Database& db, PartnerMode mode, qint64 id,
                                          bool* ok = nullptr);

struct PartnerAdded {
  PartnerStatus status = PartnerStatus::WriteFailed;
  qint64 id = 0;
};
// Checks the name (empty, duplicate) and the paths, inserts the row and logs
// "添加了供应商[name]" / "添加了厂商[name]".
PartnerAdded insert_partner(platform::Database& db, PartnerMode mode, const PartnerRecord& record);
// The same checks (the partner itself excluded from the duplicate test); updates the row with
// record.id and logs "修改了供应商[name]" / "修改了厂商[name]".
PartnerStatus update_partner(platform::Database& db, PartnerMode mode, const PartnerRecord& record);
// Whether rows refer to the partner: movements, stock and order lines for a supplier; movements
// and reagents for a manufacturer. nullopt when the check fails.
std::optional<bool> partner_in_use(const platform::Database& db, PartnerMode mode, qint64 id);
// Done, NotFound, InUse or QueryFailed.
PartnerStatus check_partner_deletion(const platform::Database& db, PartnerMode mode, qint64 id);
// Deletes after checking again; logs "删除了供应商[item_text]" / "删除了厂商[item_text]".
PartnerStatus remove_partner(platform::Database& db, PartnerMode mode, qint64 id, const QString& item_text);

}  // namespace catalogue
