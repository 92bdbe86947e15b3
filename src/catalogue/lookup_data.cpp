/*
 * Reads and edits the rows of 试剂基础设置, which holds both the categories and their values, told apart
 * by FID. Each change opens a transaction, makes its database checks inside it, alters the rows,
 * writes the log entry and commits last, so a return before that leaves the change uncommitted. A
 * check that could not be made is kept apart from one that said no, and ends the operation as
 * QueryFailed. Deleting shares its check with the question asked beforehand, and moving a value
 * exchanges two stored orders.
 */
#include "catalogue/lookup_data.h"

#include <algorithm>

#include "catalogue/reference_counts.h"
#include "core/operation_log.h"
#include "core/write_access.h"
#include "platform/database.h"
#include "schema/tables.h"

namespace catalogue {

namespace {

const QString kLogCategory = QStringLiteral("字段编辑");
// 序号 is a 16-bit column in the databases this program shares.
constexpr qint64 kLargestOrder = 32767;

QString fid(int category) { return schema::category_fid(category); }

const QString kTable = QStringLiteral("试剂基础设置");

// Counts the text as typed, outer blanks included, because that is how it is stored.
bool text_fits(int category, const QString& text) { return text.size() <= lookup_text_width(category); }

// A failed count also returns false, so the caller has to look at *ok before it takes the answer
// for a missing category.
bool category_exists(const platform::Database& db, int category, bool* ok) {
  const auto n = count_of(db, QStringLiteral("SELECT COUNT(*) FROM 试剂基础设置 WHERE 试剂基础设置ID = ? AND FID = ?"),
                          {category, schema::kCategoryFid});
  *ok = n.has_value();
  return n.value_or(0) > 0;
}

// Another value of the category with the same text, blanks at either end and letter case aside.
std::optional<qint64> duplicates(const platform::Database& db, int category, const QString& text, int except_id) {
  // Typed and stored text are both trimmed, so "ML " meets a stored "ml". except_id keeps a value
  // being renamed from meeting itself; an insert passes 0.
  return count_of(db,
                  QStringLiteral("SELECT COUNT(*) FROM 试剂基础设置 WHERE FID = ? AND trim(内容) = ? COLLATE NOCASE "
                                 "AND 试剂基础设置ID <> ?"),
                  {fid(category), text.trimmed(), except_id});
}

// The value's text, or nullopt when it is not a value of the category; *ok false on failure.
std::optional<LookupValue> read_value(const platform::Database& db, int category, int id, bool* ok) {
  // The FID condition makes a key of another category read as not found.
  const platform::ResultSet rs =
      db.query(QStringLiteral("SELECT 试剂基础设置ID, 内容, 序号 FROM 试剂基础设置 WHERE 试剂基础设置ID = ? AND FID = ?"),
               {id, fid(category)});
  *ok = rs.ok();
  if (!rs.ok() || rs.empty()) return std::nullopt;
  return LookupValue{static_cast<int>(rs.integer(0, 0)), rs.text(0, 1), static_cast<int>(rs.integer(0, 2))};
}

// Refuses in a fixed order: missing, last of its category, in use. Done means here that the value
// may go, not that it has gone. The value is handed out as soon as its row is found, even when a
// later test refuses.
LookupStatus deletion_check(const platform::Database& db, int category, int id, LookupValue* value) {
  // The value and how many values its category holds, in one round trip.
  const platform::ResultSet rs = db.query(
      QStringLiteral("SELECT 试剂基础设置ID, 内容, 序号, (SELECT COUNT(*) FROM 试剂基础设置 WHERE FID = ?) "
                     "FROM 试剂基础设置 WHERE 试剂基础设置ID = ? AND FID = ?"),
      {fid(category), id, fid(category)});
  if (!rs.ok()) return LookupStatus::QueryFailed;
  if (rs.empty()) return LookupStatus::NotFound;
  const LookupValue found{static_cast<int>(rs.integer(0, 0)), rs.text(0, 1), static_cast<int>(rs.integer(0, 2))};
  if (value) *value = found;
  // The count includes the value itself, so 1 means that nothing else is left in the category.
  if (rs.integer(0, 3) < 2) return LookupStatus::LastValue;
  // Rows that refer by text are looked up with the text just read from the database, not with one
  // a window shows.
  const auto used = lookup_value_in_use(db, category, id, found.text);
  if (!used) return LookupStatus::QueryFailed;
  return *used ? LookupStatus::InUse : LookupStatus::Done;
}

}  // namespace

// Starts from the width of 内容 and narrows it to the smallest text column that refers to the
// category: widths of 50, 30 and 20 give 20. Columns that refer by key do not count, as they hold
// no copy of the text. Both tables and columns must be known to the schema, since the results of
// find_column are dereferenced directly.
int lookup_text_width(int category) {
  int width = schema::find_column(kTable, QStringLiteral("内容"))->width;
  for (const schema::ReferringColumn& c : schema::referring_columns(schema::lookup_target(category)))
    if (c.by_text) width = std::min(width, schema::find_column(c.table, c.column)->width);
  return width;
}

std::vector<LookupCategory> lookup_categories(const platform::Database& db, bool* ok) {
  std::vector<LookupCategory> out;
  const platform::ResultSet rs = db.query(
      QStringLiteral("SELECT 试剂基础设置ID, 内容 FROM 试剂基础设置 WHERE FID = ? ORDER BY 试剂基础设置ID"),
      {schema::kCategoryFid});
  if (ok) *ok = rs.ok();
  for (int i = 0; i < rs.size(); ++i) out.push_back({static_cast<int>(rs.integer(i, 0)), rs.text(i, 1)});
  return out;
}

std::vector<LookupValue> lookup_values(const platform::Database& db, int category, bool* ok) {
  std::vector<LookupValue> out;
  // The key settles equal orders, which keeps the listing stable and lets exchange_lookup_orders
  // renumber exactly in the order shown.
  const platform::ResultSet rs = db.query(QStringLiteral("SELECT 试剂基础设置ID, 内容, 序号 FROM 试剂基础设置 "
                                                         "WHERE FID = ? ORDER BY 序号, 试剂基础设置ID"),
                                          {fid(category)});
  if (ok) *ok = rs.ok();
  out.reserve(rs.size());
  for (int i = 0; i < rs.size(); ++i)
    out.push_back({static_cast<int>(rs.integer(i, 0)), rs.text(i, 1), static_cast<int>(rs.integer(i, 2))});
  return out;
}

QString lookup_category_word(int category) {
  switch (category) {
    case kDepartments: return QStringLiteral("部门");
    case kPersons: return QStringLiteral("人员");
    case kReagentGroups: return QStringLiteral("试剂组别");
    case kUnits: return QStringLiteral("试剂单位");
    case kStoragePlaces: return QStringLiteral("存放地点");
    default: return {};
  }
}

LookupAdded insert_lookup_value(platform::Database& db, int category, const QString& field_name,
                                const QString& text) {
  // Trimming serves this test alone; the text goes into the row with its blanks.
  if (text.trimmed().isEmpty()) return {LookupStatus::Empty};
  if (!text_fits(category, text)) return {LookupStatus::TooLong};
  platform::Transaction tx(db, core::acting_user());
  if (!tx.active()) return {LookupStatus::WriteFailed};
  bool ok = false;
  // Without this a value could be stored under a category key that no longer exists and would then
  // appear in no category's list.
  if (!category_exists(db, category, &ok)) return {ok ? LookupStatus::NoCategory : LookupStatus::QueryFailed};
  const auto same = duplicates(db, category, text, 0);
  if (!same) return {LookupStatus::QueryFailed};
  if (*same > 0) return {LookupStatus::Duplicate};
  // After every value shown so far: beyond the largest key and the category's largest order.
  const auto largest = count_of(db,
                                QStringLiteral("SELECT coalesce(max(v), 0) FROM (SELECT max(试剂基础设置ID) AS v FROM 试剂基础设置 "
                                               "UNION ALL SELECT max(序号) FROM 试剂基础设置 WHERE FID = ?) AS largest"),
                                {fid(category)});
  if (!largest) return {LookupStatus::QueryFailed};
  // With 40 as the largest key in the table and 52 as the largest order in this category, the new
  // value gets 53.
  const qint64 order = *largest + 1;
  // 32767 can still be given; 32768 would not fit the column and is refused before the insert is
  // tried.
  if (order > kLargestOrder) return {LookupStatus::WriteFailed};
  const qint64 id = db.insert(QStringLiteral("INSERT INTO 试剂基础设置 (FID, 内容, 序号) VALUES (?, ?, ?)"),
                              {fid(category), text, order});
  if (id < 0) return {LookupStatus::WriteFailed};
  core::write_operation_log(db, kLogCategory, QStringLiteral("向〖") + field_name + QStringLiteral("〗中添加了[") + text +
                                                 QStringLiteral("]"));
  // The new key is returned only after the commit has succeeded, so a caller never holds the key
  // of a row that was not kept.
  if (!tx.commit()) return {LookupStatus::WriteFailed};
  return {LookupStatus::Done, static_cast<int>(id)};
}

LookupStatus update_lookup_value(platform::Database& db, int category, const QString& field_name, int id,
                                 const QString& text) {
  if (text.trimmed().isEmpty()) return LookupStatus::Empty;
  if (!text_fits(category, text)) return LookupStatus::TooLong;
  platform::Transaction tx(db, core::acting_user());
  if (!tx.active()) return LookupStatus::WriteFailed;
  bool ok = false;
  // Read before the update, because the old text is needed below to find the reagents of a renamed
  // group.
  const auto old = read_value(db, category, id, &ok);
  if (!ok) return LookupStatus::QueryFailed;
  if (!old) return LookupStatus::NotFound;
  // Passing id leaves the value itself out, so a change of case alone, such as "ml" to "mL", is
  // not taken for a duplicate.
  const auto same = duplicates(db, category, text, id);
  if (!same) return LookupStatus::QueryFailed;
  if (*same > 0) return LookupStatus::Duplicate;
  if (!db.exec(QStringLiteral("UPDATE 试剂基础设置 SET 内容 = ? WHERE 试剂基础设置ID = ?"), {text, id}) ||
      db.changes() != 1)
    return LookupStatus::WriteFailed;
  // Reagents name their group by its text, so a group's new name follows into the catalogue.
  // Units, storage places, departments and persons keep the texts the rows were written with.
  if (category == kReagentGroups &&
      !db.exec(QStringLiteral("UPDATE 试剂信息表 SET 组别 = ? WHERE 组别 = ? COLLATE NOCASE"), {text, old->text}))
    return LookupStatus::WriteFailed;
  core::write_operation_log(db, kLogCategory, QStringLiteral("修改了〖") + field_name + QStringLiteral("〗中的[") + text +
                                                 QStringLiteral("]信息"));
  return tx.commit() ? LookupStatus::Done : LookupStatus::WriteFailed;
}

std::optional<bool> lookup_value_in_use(const platform::Database& db, int category, int id, const QString& text) {
  return is_referred_to(db, schema::lookup_target(category), id, text);
}

// Runs outside a transaction of its own making, so the answer can be outdated by the time of the
// deletion; remove_lookup_value therefore asks again.
LookupStatus check_lookup_deletion(const platform::Database& db, int category, int id) {
  return deletion_check(db, category, id, nullptr);
}

LookupStatus remove_lookup_value(platform::Database& db, int category, const QString& field_name, int id) {
  platform::Transaction tx(db, core::acting_user());
  if (!tx.active()) return LookupStatus::WriteFailed;
  LookupValue value;
  // Repeated inside the transaction, as rows may have begun to refer to the value since the window
  // asked. It also fetches the text for the log entry, which could not be read once the row is
  // deleted.
  const LookupStatus check = deletion_check(db, category, id, &value);
  if (check != LookupStatus::Done) return check;
  if (!db.exec(QStringLiteral("DELETE FROM 试剂基础设置 WHERE 试剂基础设置ID = ? AND FID = ?"), {id, fid(category)}) ||
      db.changes() != 1)
    return LookupStatus::WriteFailed;
  core::write_operation_log(db, kLogCategory, QStringLiteral("删除了〖") + field_name + QStringLiteral("〗中的[") +
                                                 value.text + QStringLiteral("]信息"));
  return tx.commit() ? LookupStatus::Done : LookupStatus::WriteFailed;
}

LookupStatus exchange_lookup_orders(platform::Database& db, int category, const QString& field_name, int moved_id,
                                    int other_id, bool upwards) {
  // A value has no order to exchange with itself, so equal keys are turned away before a
  // transaction is opened.
  if (moved_id == other_id) return LookupStatus::NotFound;
  platform::Transaction tx(db, core::acting_user());
  if (!tx.active()) return LookupStatus::WriteFailed;
  bool ok = false;
  auto moved = read_value(db, category, moved_id, &ok);
  if (!ok) return LookupStatus::QueryFailed;
  auto other = read_value(db, category, other_id, &ok);
  if (!ok) return LookupStatus::QueryFailed;
  if (!moved || !other) return LookupStatus::NotFound;
  if (moved->order == other->order) {
    // Values that share an order would not move by an exchange: number the category afresh in
    // the order it is shown.
    const std::vector<LookupValue> values = lookup_values(db, category, &ok);
    if (!ok) return LookupStatus::QueryFailed;
    // Orders 5, 5, 7 become 1, 2, 3; moving the second value up then exchanges 1 and 2 and leaves
    // the third at 3.
    for (size_t i = 0; i < values.size(); ++i) {
      const int order = static_cast<int>(i) + 1;
      if (!db.exec(QStringLiteral("UPDATE 试剂基础设置 SET 序号 = ? WHERE 试剂基础设置ID = ?"), {order, values[i].id}))
        return LookupStatus::WriteFailed;
      // The two values in hand were read before the renumbering, so their orders are brought up to
      // date for the exchange below.
      if (values[i].id == moved_id) moved->order = order;
      if (values[i].id == other_id) other->order = order;
    }
  }
  // Each row takes the other's order, and each update has to change exactly one row; otherwise
  // neither is committed.
  if (!db.exec(QStringLiteral("UPDATE 试剂基础设置 SET 序号 = ? WHERE 试剂基础设置ID = ?"), {other->order, moved_id}) ||
      db.changes() != 1 ||
      !db.exec(QStringLiteral("UPDATE 试剂基础设置 SET 序号 = ? WHERE 试剂基础设置ID = ?"), {moved->order, other_id}) ||
      db.changes() != 1)
    return LookupStatus::WriteFailed;
  // upwards only chooses the word in the log. The direction itself comes from which neighbour the
  // caller passed as other_id.
  core::write_operation_log(db, kLogCategory,
                           (upwards ? QStringLiteral("上移了〖") : QStringLiteral("下移了〖")) + field_name +
                               QStringLiteral("〗中的[") + moved->text + QStringLiteral("]顺序"));
  return tx.commit() ? LookupStatus::Done : LookupStatus::WriteFailed;
}

}  // namespace catalogue
