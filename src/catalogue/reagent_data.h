#pragma once
// The SQL of the reagent catalogue window: listing and searching reagents, the group tree's
// counts, the detail combo lists, and every change of 试剂信息表 the window makes. Each change
// is one transaction together with its operation-log row.
#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <optional>
#include <vector>

#include "platform/database.h"
#include "schema/vocabulary.h"

namespace catalogue {

// One row of 试剂信息表, with its manufacturer's name for display.
struct Reagent {
  qint64 id = 0;
  QString name;
  QString pinyin;
  QString spec;
  QString unit;
  QString group;
  qint64 maker_id = 0;
  QString maker_name;  // read only: 厂商.名称, empty when there is none
  QString approval_number;
  QString barcode;
  QString status = schema::kReagentInUse;  // "1" 使用中, "0" 已停用
  double lower_limit = 0;
  double upper_limit = 0;
  qint64 tests = 0;
  QString label_print = schema::kLabelTicked;  // 条码输出
  QString certificate_path;
  QString form_path;
  std::optional<QDate> certificate_expiry;  // none: the column stays NULL
  QString registration_number;
  QString tender_code;
};

inline const QString kReagentLogCategory = QStringLiteral("试剂编辑");

// ---- Search -------------------------------------------------------------------------------

enum class ReagentStatusFilter { All, InUse, Disabled };

enum class ReagentTextField {
  AnyCode,   // empty search: every reagent that has a pinyin code
  Name,      // starts with a Chinese (or other non-ASCII) character
  Barcode,   // starts with a digit
  Pinyin,    // starts with a Latin letter (or one of the signs between Z and a)
  AllTexts,  // starts with any other sign: name, pinyin code or barcode
};

struct ReagentTextCondition {
  ReagentTextField field = ReagentTextField::AnyCode;
  QString text;  // searched for as typed, spaces removed
  bool operator==(const ReagentTextCondition&) const = default;
};

// What a search-box text searches: spaces (also ideographic ones) are dropped; the kind is
// judged from the first character in half width, the text itself is searched as typed.
ReagentTextCondition reagent_text_condition(const QString& typed);

struct ReagentListQuery {
  ReagentStatusFilter status = ReagentStatusFilter::All;
  ReagentTextCondition text;
  QString group;  // empty: every reagent that has a group
};

// The listed reagents, in-use ones first, then in pinyin order. One query; the manufacturer's
// name comes with each row.
std::vector<Reagent> list_reagents(const platform::Database& db, const ReagentListQuery& query);
// The group's reagents whose certificate expires on or before the day, whatever their status, in
// pinyin order.
std::vector<Reagent> list_expired_certificates(const platform::Database& db, const QString& group,
                                               const QDate& today);
// nullopt when there is no such reagent or it could not be read (*ok false).
std::optional<Reagent> read_reagent(const platform::Database& db, qint64 id, bool* ok = nullptr);
// The same two lists as one table of texts, for grids of thousands of rows; reagent_of_texts
// makes one row into the reagent the list function gives. *ok false when the list could not be read.
platform::TextTable list_reagent_texts(const platform::Database& db, const ReagentListQuery& query, bool* ok = nullptr);
platform::TextTable list_expired_certificate_texts(const platform::Database& db, const QString& group,
                                                   const QDate& today, bool* ok = nullptr);
Reagent reagent_of_texts(const platform::TextTable& table, int row);

// ---- Tree and combo lists -----------------------------------------------------------------

struct GroupCount {
  QString group;
  int count = 0;
};
int count_all_reagents(const platform::Database& db);
// The reagent groups (lookup category 3) in display order with the number of reagents in each,
// every status counted. When the query fails the list is empty and *ok (when given) false.
std::vector<GroupCount> reagent_group_counts(const platform::Database& db, bool* ok = nullptr);

// Lookup values of a category, in display order (序号, as the keeper arranged them).
QStringList lookup_texts(const platform::Database& db, int category);

struct Maker {
  qint64 id = 0;
  QString name;
};
// Manufacturers in use, in pinyin order of their names.
std::vector<Maker> makers_in_use(const platform::Database& db);
std::optional<Maker> read_maker(const platform::Database& db, qint64 id);

// ---- Changes ------------------------------------------------------------------------------

// Inserts the reagent with its new key; TooLong (nothing written) when a text does not fit its
// column. Logs "新增[name]试剂信息".
platform::WriteResult add_reagent(platform::Database& db, const Reagent& reagent);

// Writes every column but the key; the barcode only when write_barcode is set. Logs
// "修改[name]试剂信息". NotFound when the row is gone, TooLong when a text does not fit.
platform::WriteResult update_reagent(platform::Database& db, const Reagent& reagent, bool write_barcode);

enum class DeleteOutcome { Deleted, InUse, Failed };
// Refused (InUse) while a row the schema lists names the reagent (a movement, a batch, an order
// or request line); its template links go with it. Checked under the write lock, so nothing can
// come to name it in between. Logs "删除[log_name]试剂信息".
DeleteOutcome delete_reagent(platform::Database& db, qint64 id, const QString& log_name);

// True, false, or nullopt when the count cannot be read.
std::optional<bool> barcode_in_use(const platform::Database& db, const QString& code, qint64 except_id = 0);

struct LimitsOutcome {
  bool ok = false;                 // false: nothing was changed
  std::vector<qint64> updated;     // reagents that got the value
  std::vector<qint64> missing;     // listed reagents that no longer exist
};
enum class LimitKind { Lower, Upper, Both };
// Sets the limit of every listed reagent (Both: lower and upper to the value) and logs the item,
// all in one transaction. A negative value changes nothing.
LimitsOutcome set_limits(platform::Database& db, const std::vector<qint64>& ids, LimitKind kind, double value,
                         const QString& log_item);

// One reagent's barcode, inside the caller's transaction; false when the row is gone or the
// write failed.
bool write_reagent_barcode(platform::Database& db, qint64 id, const QString& code);

// Largest 试剂基础设置ID, 0 for an empty table; nullopt when the query fails.
std::optional<qint64> max_lookup_value_id(const platform::Database& db);
// New lookup value of category 3 (group) or 4 (unit) with 序号 = max_lookup_value_id + 1.
platform::WriteResult add_lookup_value(platform::Database& db, int category, const QString& text);
// New manufacturer in use with its pinyin code.
platform::WriteResult add_maker(platform::Database& db, const QString& name);

}  // namespace catalogue
