#pragma once
// Lookup categories and values (试剂基础设置): departments, persons, reagent groups, units and
// storage places. Each change is one transaction together with its operation-log row.
#include <QString>
#include <optional>
#include <vector>

#include "schema/vocabulary.h"

namespace platform {
class Database;
}

namespace catalogue {

// Category keys; a value's FID is its category's key as decimal text.
using schema::kDepartments;
using schema::kPersons;
using schema::kReagentGroups;
using schema::kStoragePlaces;
using schema::kUnits;

struct LookupCategory {
  int id = 0;
  QString name;
};

struct LookupValue {
  int id = 0;
  QString text;
  int order = 0;  // 序号
};

enum class LookupStatus {
  Done,
  Empty,        // no text (blanks alone count as none)
  Duplicate,    // the category already has that text (compared trimmed, without case)
  TooLong,      // the text is longer than its column; nothing was changed
  NoCategory,   // no such category
  NotFound,     // no such value in the category
  LastValue,    // the category's only value cannot go
  InUse,        // rows refer to the value by its text or its key
  QueryFailed,  // a check could not be made; nothing was changed
  WriteFailed,  // the change was refused by the database; nothing was changed
};

// Categories (FID "0") in key order; empty when the query fails.
std::vector<LookupCategory> lookup_categories(const platform::Database& db, bool* ok = nullptr);
// A category's values in display order (序号, then key), as the lists to choose from and this
// editor show them; empty when the query fails, and then *ok (when given) is false.
std::vector<LookupValue> lookup_values(const platform::Database& db, int category, bool* ok = nullptr);

// The most characters a value of the category may have: the narrowest of its own column and the
// text columns that the value is copied into.
int lookup_text_width(int category);

// The word the in-use refusal names the category with: "存放地点[" + text + "]已被使用,不能删除!".
QString lookup_category_word(int category);

struct LookupAdded {
  LookupStatus status = LookupStatus::WriteFailed;
  int id = 0;
};

// Adds the text as typed after every value shown so far (序号 = largest key + 1) and logs
// "向〖field_name〗中添加了[text]".
LookupAdded insert_lookup_value(platform::Database& db, int category, const QString& field_name,
                                const QString& text);
// Renames a value with the checks of an insert (the value itself excluded from the duplicate
// test). A reagent group's new name follows into 试剂信息表.组别 in the same transaction; other
// categories change only the value. Logs "修改了〖field_name〗中的[text]信息".
LookupStatus update_lookup_value(platform::Database& db, int category, const QString& field_name, int id,
                                 const QString& text);
// Whether the value may be deleted: Done, NotFound, LastValue, InUse or QueryFailed.
LookupStatus check_lookup_deletion(const platform::Database& db, int category, int id);
// Whether rows refer to the value, by its text or by its key, over every table that holds such
// references; nullopt when the check fails.
std::optional<bool> lookup_value_in_use(const platform::Database& db, int category, int id, const QString& text);
// Deletes the value after checking again; logs "删除了〖field_name〗中的[text]信息".
LookupStatus remove_lookup_value(platform::Database& db, int category, const QString& field_name, int id);
// Exchanges the display orders of two values of a category (the moved one and its neighbour) and
// logs "上移了〖field_name〗中的[text]顺序" (or 下移). Values that share an order are numbered
// afresh first, so that the exchange always moves.
LookupStatus exchange_lookup_orders(platform::Database& db, int category, const QString& field_name, int moved_id,
                                    int other_id, bool upwards);

}  // namespace catalogue
