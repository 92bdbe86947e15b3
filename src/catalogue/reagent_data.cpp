/*
 * Reads and writes 试剂信息表 and the lookup and manufacturer tables beside it, turning rows into plain
 * structs or tables of text. The two reagent lists are each built once as SQL with its parameters
 * and run either into Reagent values or into texts, so both forms share one column order, which
 * the row readers index by number. Adding or updating a reagent tests the text lengths first, then
 * opens a transaction, checks the unit, group and maker the reagent names, writes the row and its
 * log entry, and commits last. A caller learns of success only after that commit.
 */
#include "catalogue/reagent_data.h"

#include "core/named_rows.h"
#include "core/operation_log.h"
#include "core/write_access.h"
#include "platform/database.h"
#include "platform/pinyin.h"
#include "schema/tables.h"

namespace catalogue {

namespace {

using platform::Database;

// Columns of a reagent row as the list reads them, the manufacturer's name last.
const QString kReagentColumns = QStringLiteral(
    "r.试剂ID, r.试剂名称, r.拼音代码, r.规格, r.单位, r.组别, r.厂商ID, r.批准文号, r.条形码, r.停用, r.下限, "
    "r.上限, r.测试, r.条码输出, r.注册证, r.登记表, r.证书效期, r.注册证号, r.招标编码, m.名称");
// The left join keeps a reagent whose 厂商ID matches no manufacturer; its name column is then NULL.
const QString kReagentFrom =
    QStringLiteral(" FROM 试剂信息表 r LEFT JOIN 厂商 m ON m.厂商ID = r.厂商ID");

QString text_of(const QVariant& v) { return v.isNull() ? QString() : v.toString(); }

// The indexes are positions in kReagentColumns, from 0 for 试剂ID to 19 for the manufacturer's name.
// A column added in the middle shifts every later index, here and in reagent_of_texts, so extend
// all three together.
Reagent reagent_from_row(const platform::Row& v) {
  Reagent r;
  r.id = v.integer(0);
  r.name = v.text(1);
  r.pinyin = v.text(2);
  r.spec = v.text(3);
  r.unit = v.text(4);
  r.group = v.text(5);
  r.maker_id = v.integer(6);
  r.approval_number = v.text(7);
  r.barcode = v.text(8);
  r.status = v.text(9);
  r.lower_limit = v.number(10);
  r.upper_limit = v.number(11);
  r.tests = v.integer(12);
  r.label_print = v.text(13);
  r.certificate_path = v.text(14);
  r.form_path = v.text(15);
  // A NULL and a date that does not parse both leave certificate_expiry without a value.
  if (!v.is_null(16)) {
    const QDate expiry = platform::date_from_sql(v.text(16));
    if (expiry.isValid()) r.certificate_expiry = expiry;
  }
  r.registration_number = v.text(17);
  r.tender_code = v.text(18);
  r.maker_name = v.text(19);
  return r;
}

// Lists run to thousands of rows: read in place, no QVariant per value.
std::vector<Reagent> read_reagents(const Database& db, const QString& sql, const QVariantList& params,
                                   bool* ok = nullptr) {
  // The flag goes straight to the database call: a caller that passes none cannot tell an empty
  // list from a failed read.
  return db.rows_of<Reagent>(sql, params, reagent_from_row, ok);
}

// Binds NULL both for a missing date and for one that is present but invalid, so no malformed date
// text reaches 证书效期.
QVariant expiry_value(const std::optional<QDate>& d) {
  return d && d->isValid() ? QVariant(platform::sql_date(*d)) : QVariant();
}

// The values of every column but the key, in the order of kWriteColumns.
QVariantList write_values(const Reagent& r) {
  // The barcode is left out on purpose: add_reagent appends it every time, update_reagent only on
  // request. The last value is not a field of the reagent but is computed from its name at each
  // save, so a renamed reagent gets a new sort key with it.
  return {r.name,        r.pinyin,          r.spec,         r.unit,          r.group,
          r.maker_id,    r.approval_number, r.status,       r.lower_limit,   r.upper_limit,
          r.tests,       r.label_print,     r.certificate_path, r.form_path, expiry_value(r.certificate_expiry),
          r.registration_number, r.tender_code, platform::pinyin_sort_key(r.name)};
}
// Eighteen columns, matched with write_values by position alone. Adding, removing or moving one
// here needs the same change there, or values land in the wrong columns.
const QStringList kWriteColumns = {
    QStringLiteral("试剂名称"), QStringLiteral("拼音代码"), QStringLiteral("规格"),     QStringLiteral("单位"),
    QStringLiteral("组别"),     QStringLiteral("厂商ID"),   QStringLiteral("批准文号"), QStringLiteral("停用"),
    QStringLiteral("下限"),     QStringLiteral("上限"),     QStringLiteral("测试"),     QStringLiteral("条码输出"),
    QStringLiteral("注册证"),   QStringLiteral("登记表"),   QStringLiteral("证书效期"), QStringLiteral("注册证号"),
    QStringLiteral("招标编码"), QStringLiteral("拼音排序")};

const QString kReagentTable = QStringLiteral("试剂信息表");

// Writes through the caller's connection, so the entry belongs to the transaction open on it and
// is committed together with the change it describes.
void log(Database& db, const QString& item) { core::write_operation_log(db, kReagentLogCategory, item); }

using platform::WriteResult;
using platform::WriteStatus;

}  // namespace

// Turns the typed text into the column to search and the text to look for. The tests run in order:
// nothing left after the spaces are removed gives AnyCode, then the first character decides, and a
// sign that fits no range stays with AllTexts.
ReagentTextCondition reagent_text_condition(const QString& typed) {
  QString text = typed;
  text.remove(QLatin1Char(' '));
  text.remove(QChar(0x3000));
  if (text.isEmpty()) return {ReagentTextField::AnyCode, QString()};
  // The kind follows the first character in half width.
  char16_t first = text.at(0).unicode();
  // Full-width forms lie 0xFEE0 above their ASCII twins: a full-width A, 0xFF21, becomes 0x41 and
  // counts as a letter, not as a non-ASCII character. Only this copy is converted; the returned
  // text keeps its width.
  if (first >= 0xFF01 && first <= 0xFF5E) first = char16_t(first - 0xFEE0);
  ReagentTextField field = ReagentTextField::AllTexts;
  if (first > 127) field = ReagentTextField::Name;
  else if (first >= '0' && first <= '9') field = ReagentTextField::Barcode;
  else if (first >= 'A' && first <= 'z') field = ReagentTextField::Pinyin;
  return {field, text};
}

namespace {

// A statement with its values, one for each question mark in the order the marks appear in the
// text.
struct Query {
  QString sql;
  QVariantList params;
};

// Builds the condition in three steps: status, text, group. Each step appends its SQL and its
// parameters together, which keeps the values in the order of the marks; a new condition must do
// the same.
Query reagent_list_query(const ReagentListQuery& query) {
  QString sql = QStringLiteral("SELECT ") + kReagentColumns + kReagentFrom + QStringLiteral(" WHERE ");
  QVariantList params;
  switch (query.status) {
    case ReagentStatusFilter::Disabled:
      sql += QStringLiteral("r.停用 = ?");
      params << schema::kReagentDisabled;
      break;
    case ReagentStatusFilter::InUse:
      sql += QStringLiteral("r.停用 = ?");
      params << schema::kReagentInUse;
      break;
    // This arm must add a condition too, because the later ones begin with AND. Rows with a NULL
    // status drop out here, as they do under the two comparisons above.
    case ReagentStatusFilter::All: sql += QStringLiteral("r.停用 IS NOT NULL"); break;
  }
  // Built for every kind of search but bound only where a LIKE mark was added; AnyCode leaves it
  // unused. The ESCAPE clauses name the backslash as the sign that makes a wildcard in the pattern
  // literal.
  const QString pattern = platform::like_contains_pattern(query.text.text);
  switch (query.text.field) {
    case ReagentTextField::AnyCode: sql += QStringLiteral(" AND COALESCE(r.拼音代码, '') <> ''"); break;
    case ReagentTextField::Name:
      sql += QStringLiteral(" AND r.试剂名称 LIKE ? ESCAPE '\\'");
      params << pattern;
      break;
    case ReagentTextField::Barcode:
      sql += QStringLiteral(" AND r.条形码 LIKE ? ESCAPE '\\'");
      params << pattern;
      break;
    case ReagentTextField::Pinyin:
      sql += QStringLiteral(" AND r.拼音代码 LIKE ? ESCAPE '\\'");
      params << pattern;
      break;
    case ReagentTextField::AllTexts:
      sql += QStringLiteral(
          " AND (r.试剂名称 LIKE ? ESCAPE '\\' OR r.拼音代码 LIKE ? ESCAPE '\\' OR r.条形码 LIKE ? ESCAPE '\\')");
      // Three marks, so the same pattern is bound three times.
      params << pattern << pattern << pattern;
      break;
  }
  // COALESCE treats a NULL group like an empty one, so reagents without a group are not listed
  // when no group is chosen.
  if (query.group.isEmpty()) {
    sql += QStringLiteral(" AND COALESCE(r.组别, '') <> ''");
  } else {
    sql += QStringLiteral(" AND r.组别 = ?");  // indexed
    params << query.group;
  }
  // Status is text, and "1" (in use) sorts above "0" in descending order. The key comes last so
  // that reagents with equal sort values keep a fixed order between two reads.
  sql += QStringLiteral(" ORDER BY r.停用 DESC, ") + schema::reagent_pinyin_order() + QStringLiteral(", r.试剂ID");
  return {sql, params};
}

// For a list made on the 10th the bound is the 11th at midnight, so a certificate ending on the
// 10th is included. A NULL expiry never satisfies the comparison. The group is matched exactly;
// unlike in reagent_list_query, an empty one does not mean all groups.
Query expired_certificates_query(const QString& group, const QDate& today) {
  // Stored dates carry midnight, so "on or before today" is "before tomorrow".
  return {QStringLiteral("SELECT ") + kReagentColumns + kReagentFrom +
              QStringLiteral(" WHERE r.证书效期 < ? AND r.组别 = ? ORDER BY ") + schema::reagent_pinyin_order() +
              QStringLiteral(", r.试剂ID"),
          {platform::sql_date(today.addDays(1)), group}};
}

}  // namespace

std::vector<Reagent> list_reagents(const Database& db, const ReagentListQuery& query) {
  const Query q = reagent_list_query(query);
  return read_reagents(db, q.sql, q.params);
}

// Runs the very query of list_reagents, so a row's cells stand where reagent_of_texts expects
// them.
platform::TextTable list_reagent_texts(const Database& db, const ReagentListQuery& query, bool* ok) {
  const Query q = reagent_list_query(query);
  return db.text_rows(q.sql, q.params, ok);
}

std::vector<Reagent> list_expired_certificates(const Database& db, const QString& group, const QDate& today) {
  const Query q = expired_certificates_query(group, today);
  return read_reagents(db, q.sql, q.params);
}

platform::TextTable list_expired_certificate_texts(const Database& db, const QString& group, const QDate& today,
                                                   bool* ok) {
  const Query q = expired_certificates_query(group, today);
  return db.text_rows(q.sql, q.params, ok);
}

// Mirrors reagent_from_row for a row held as text, with the same indexes. Qt's conversions give 0
// for an empty or unreadable number, so a blank maker cell becomes maker_id 0. The row must come
// from one of the two text lists here, since another column order would fill the wrong fields.
Reagent reagent_of_texts(const platform::TextTable& t, int row) {
  Reagent r;
  r.id = t.text(row, 0).toLongLong();
  r.name = t.text(row, 1);
  r.pinyin = t.text(row, 2);
  r.spec = t.text(row, 3);
  r.unit = t.text(row, 4);
  r.group = t.text(row, 5);
  r.maker_id = t.text(row, 6).toLongLong();
  r.approval_number = t.text(row, 7);
  r.barcode = t.text(row, 8);
  r.status = t.text(row, 9);
  r.lower_limit = t.text(row, 10).toDouble();
  r.upper_limit = t.text(row, 11).toDouble();
  r.tests = t.text(row, 12).toLongLong();
  r.label_print = t.text(row, 13);
  r.certificate_path = t.text(row, 14);
  r.form_path = t.text(row, 15);
  const QString expiry_text = t.text(row, 16);
  if (!expiry_text.isEmpty()) {
    const QDate expiry = platform::date_from_sql(expiry_text);
    if (expiry.isValid()) r.certificate_expiry = expiry;
  }
  r.registration_number = t.text(row, 17);
  r.tender_code = t.text(row, 18);
  r.maker_name = t.text(row, 19);
  return r;
}

std::optional<Reagent> read_reagent(const Database& db, qint64 id, bool* ok) {
  auto rows = read_reagents(
      db, QStringLiteral("SELECT ") + kReagentColumns + kReagentFrom + QStringLiteral(" WHERE r.试剂ID = ?"), {id}, ok);
  // An empty result means either no such reagent or a failed read; only the flag tells them apart,
  // and update_reagent relies on that.
  if (rows.empty()) return std::nullopt;
  return rows.front();
}

int count_all_reagents(const Database& db) {
  const QVariant n = db.scalar(QStringLiteral("SELECT COUNT(*) FROM 试剂信息表"));
  // The count comes back as -1 when the query fails, so 0 does mean an empty table.
  return n.isValid() ? n.toInt() : -1;
}

// Starts from the lookup values, not from the reagents: a group nobody uses appears with 0, and a
// reagent whose group text matches no lookup value is counted nowhere.
std::vector<GroupCount> reagent_group_counts(const Database& db, bool* ok) {
  std::vector<GroupCount> groups;
  const bool read = db.for_each(
      QStringLiteral("SELECT v.内容, (SELECT COUNT(*) FROM 试剂信息表 r WHERE r.组别 = v.内容) "
                     "FROM 试剂基础设置 v WHERE v.FID = ? ORDER BY v.序号, v.试剂基础设置ID"),
      {schema::category_fid(schema::kReagentGroups)},
      [&groups](const QVector<QVariant>& v) { groups.push_back({text_of(v.value(0)), v.value(1).toInt()}); });
  // Rows may already have been collected when the read fails; they are dropped so that a partial
  // tree is not taken for the whole one.
  if (!read) groups.clear();
  if (ok) *ok = read;
  return groups;
}

QStringList lookup_texts(const Database& db, int category) {
  QStringList values;
  // The key settles the order of values that share a 序号. The result of the read is not passed on,
  // so an empty list can also mean that it failed.
  db.for_each(QStringLiteral("SELECT 内容 FROM 试剂基础设置 WHERE FID = ? ORDER BY 序号, 试剂基础设置ID"),
              {QString::number(category)}, [&values](const QVector<QVariant>& v) { values << text_of(v.value(0)); });
  return values;
}

std::vector<Maker> makers_in_use(const Database& db) {
  std::vector<Maker> makers;
  db.for_each(QStringLiteral("SELECT 厂商ID, 名称 FROM 厂商 WHERE 停用 = ? ORDER BY 厂商ID"), {schema::kPartnerInUse},
              [&makers](const QVector<QVariant>& v) {
                makers.push_back({v.value(0).toLongLong(), text_of(v.value(1))});
              });
  // By the names: a manufacturer's stored code is whatever was typed for it.
  platform::sort_by_pinyin(makers, [](const Maker& m) { return m.name; });
  return makers;
}

// Has no status condition, unlike makers_in_use, so a manufacturer no longer in use can still be
// looked up by its key.
std::optional<Maker> read_maker(const Database& db, qint64 id) {
  const auto rs = db.query(QStringLiteral("SELECT 厂商ID, 名称 FROM 厂商 WHERE 厂商ID = ?"), {id});
  if (rs.empty()) return std::nullopt;
  return Maker{rs.integer(0, 0), rs.text(0, 1)};
}

namespace {

const QString kSaveAction = QStringLiteral("保存试剂信息");

// The unit, group and maker the reagent names, beside those of the reagent as stored (none: a new
// reagent, all of them checked).
core::NamedRowsCheck check_named(const Database& db, const Reagent& r, const std::optional<Reagent>& stored) {
  // Takes a pointer to a member and gives that field of the stored reagent, or an invalid QVariant
  // when there is none.
  const auto was = [&stored](auto Reagent::*field) { return stored ? QVariant((*stored).*field) : QVariant(); };
  // Each entry pairs what the reagent now names with what the stored row held. Units and groups
  // are referred to by their text, which serves as both key and name; a maker is referred to by
  // its id, with the name alongside.
  return core::check_changed_rows(db,
                                  {{{schema::Target::Unit, r.unit, r.unit}, was(&Reagent::unit)},
                                   {{schema::Target::ReagentGroup, r.group, r.group}, was(&Reagent::group)},
                                   {{schema::Target::Maker, r.maker_id, r.maker_name}, was(&Reagent::maker_id)}},
                                  kSaveAction);
}

}  // namespace

// Tests the lengths before the transaction opens, so a text that is too long costs no lock. The
// named rows are checked inside it, and each refusal or failure returns before the commit.
WriteResult add_reagent(Database& db, const Reagent& reagent) {
  // The barcode goes to the end of both lists, making nineteen columns and nineteen values.
  const QStringList columns = kWriteColumns + QStringList{QStringLiteral("条形码")};
  QVariantList params = write_values(reagent);
  params << reagent.barcode;
  if (!schema::texts_fit(kReagentTable, columns, params)) return {WriteStatus::TooLong};
  platform::Transaction t(db, core::acting_user());
  if (!t.active()) return {};
  const core::NamedRowsCheck named = check_named(db, reagent, std::nullopt);
  // A check that could not run is kept apart from one that found a missing row: the first gives
  // QueryFailed, the second Deleted with the refusal text for the user.
  if (!named.ok) return {WriteStatus::QueryFailed};
  if (!named.refusal.isEmpty()) return {WriteStatus::Deleted, 0, named.refusal};
  QStringList marks;
  for (int i = 0; i < columns.size(); ++i) marks << QStringLiteral("?");
  const qint64 id = db.insert(QStringLiteral("INSERT INTO 试剂信息表 (") + columns.join(QStringLiteral(", ")) +
                                  QStringLiteral(") VALUES (") + marks.join(QStringLiteral(", ")) + QStringLiteral(")"),
                              params);
  if (id < 0) return {};
  log(db, QStringLiteral("新增[") + reagent.name + QStringLiteral("]试剂信息"));
  if (!t.commit()) return {};
  return {WriteStatus::Done, id};
}

// Reads the stored row inside the same transaction as the write, so the check compares the reagent
// with what is being overwritten and not with an earlier copy held by the window.
WriteResult update_reagent(Database& db, const Reagent& reagent, bool write_barcode) {
  QStringList columns = kWriteColumns;
  QVariantList params = write_values(reagent);
  if (write_barcode) {
    columns << QStringLiteral("条形码");
    params << reagent.barcode;
  }
  if (!schema::texts_fit(kReagentTable, columns, params)) return {WriteStatus::TooLong};
  platform::Transaction t(db, core::acting_user());
  if (!t.active()) return {};
  bool read = false;
  const std::optional<Reagent> stored = read_reagent(db, reagent.id, &read);
  if (!read) return {WriteStatus::QueryFailed};
  if (!stored) return {WriteStatus::NotFound};
  const core::NamedRowsCheck named = check_named(db, reagent, stored);
  if (!named.ok) return {WriteStatus::QueryFailed};
  if (!named.refusal.isEmpty()) return {WriteStatus::Deleted, 0, named.refusal};
  QStringList sets;
  for (const QString& c : columns) sets << c + QStringLiteral(" = ?");
  // The key is bound last, for the mark in WHERE. With the barcode that makes nineteen values for
  // SET and a twentieth for the key.
  params << reagent.id;
  if (!db.exec(QStringLiteral("UPDATE 试剂信息表 SET ") + sets.join(QStringLiteral(", ")) +
                   QStringLiteral(" WHERE 试剂ID = ?"),
               params))
    return {};
  // Must be read before log() writes through the same connection, since the count belongs to the
  // latest statement.
  if (db.changes() != 1) return {WriteStatus::NotFound};
  log(db, QStringLiteral("修改[") + reagent.name + QStringLiteral("]试剂信息"));
  if (!t.commit()) return {};
  return {WriteStatus::Done, reagent.id};
}

// Clears or refuses the references first, then deletes the row, all in one transaction. Only Free
// leaves the switch; the other two results return with nothing committed. The name for the log
// comes from the caller, as the row is not read here.
DeleteOutcome delete_reagent(Database& db, qint64 id, const QString& log_name) {
  platform::Transaction t(db, core::acting_user());
  if (!t.active()) return DeleteOutcome::Failed;
  switch (core::clear_for_deletion(db, schema::Target::Reagent, {id})) {
    case core::Deletion::Failed: return DeleteOutcome::Failed;
    case core::Deletion::InUse: return DeleteOutcome::InUse;
    case core::Deletion::Free: break;
  }
  // Deleting no row counts as a failure too, so no log entry is written for a reagent that was
  // already gone.
  if (!db.exec(QStringLiteral("DELETE FROM 试剂信息表 WHERE 试剂ID = ?"), {id}) || db.changes() != 1)
    return DeleteOutcome::Failed;
  log(db, QStringLiteral("删除[") + log_name + QStringLiteral("]试剂信息"));
  return t.commit() ? DeleteOutcome::Deleted : DeleteOutcome::Failed;
}

// The reagent being edited passes its own id, so that its unchanged barcode does not count as
// taken.
std::optional<bool> barcode_in_use(const Database& db, const QString& code, qint64 except_id) {
  const QVariant n =
      db.scalar(QStringLiteral("SELECT COUNT(*) FROM 试剂信息表 WHERE 条形码 = ? AND 试剂ID <> ?"), {code, except_id});
  if (!n.isValid()) return std::nullopt;
  return n.toLongLong() > 0;
}

// Runs one UPDATE for each id and sorts the ids by whether a row was hit; a missing reagent does
// not stop the others. A failed statement abandons the whole set.
LimitsOutcome set_limits(Database& db, const std::vector<qint64>& ids, LimitKind kind, double value,
                         const QString& log_item) {
  LimitsOutcome outcome;
  if (value < 0) return outcome;
  platform::Transaction t(db, core::acting_user());
  if (!t.active()) return outcome;
  QString sql;
  switch (kind) {
    case LimitKind::Lower: sql = QStringLiteral("UPDATE 试剂信息表 SET 下限 = ? WHERE 试剂ID = ?"); break;
    case LimitKind::Upper: sql = QStringLiteral("UPDATE 试剂信息表 SET 上限 = ? WHERE 试剂ID = ?"); break;
    case LimitKind::Both: sql = QStringLiteral("UPDATE 试剂信息表 SET 下限 = ?, 上限 = ? WHERE 试剂ID = ?"); break;
  }
  for (qint64 id : ids) {
    // The statement for Both has two marks before the key: a value of 5 for reagent 12 binds 5, 5,
    // 12, while the single limits bind 5, 12.
    const QVariantList params =
        kind == LimitKind::Both ? QVariantList{value, value, id} : QVariantList{value, id};
    // Returns a fresh outcome, because the ids gathered so far name changes that were not
    // committed.
    if (!db.exec(sql, params)) return LimitsOutcome{};
    (db.changes() == 1 ? outcome.updated : outcome.missing).push_back(id);
  }
  log(db, log_item);
  if (!t.commit()) return LimitsOutcome{};
  // Set only after the commit, so a true flag means that the lists describe stored rows.
  outcome.ok = true;
  return outcome;
}

// Opens no transaction and writes no log entry; both are left to the caller, which may be
// numbering many reagents in one go.
bool write_reagent_barcode(Database& db, qint64 id, const QString& code) {
  if (!schema::texts_fit(kReagentTable, {QStringLiteral("条形码")}, {code})) return false;
  return db.exec(QStringLiteral("UPDATE 试剂信息表 SET 条形码 = ? WHERE 试剂ID = ?"), {code, id}) && db.changes() == 1;
}

std::optional<qint64> max_lookup_value_id(const Database& db) {
  // MAX over an empty table is NULL; COALESCE makes it 0, which leaves an invalid result to mean
  // only that the query failed.
  const QVariant n = db.scalar(QStringLiteral("SELECT COALESCE(MAX(试剂基础设置ID), 0) FROM 试剂基础设置"));
  if (!n.isValid()) return std::nullopt;
  return n.toLongLong();
}

WriteResult add_lookup_value(Database& db, int category, const QString& text) {
  if (!schema::texts_fit(QStringLiteral("试剂基础设置"), {QStringLiteral("内容")}, {text})) return {WriteStatus::TooLong};
  platform::Transaction t(db, core::acting_user());
  if (!t.active()) return {};
  // A failed read must not number the value 1 again.
  const auto largest = max_lookup_value_id(db);
  if (!largest) return {WriteStatus::QueryFailed};
  // The number follows the largest key of the whole table, not of the category: with 41 as the
  // largest key the new value gets 42, whichever category it joins. Reading and inserting share
  // one transaction.
  const qint64 id = db.insert(QStringLiteral("INSERT INTO 试剂基础设置 (FID, 内容, 序号) VALUES (?, ?, ?)"),
                              {schema::category_fid(category), text, *largest + 1});
  if (id < 0 || !t.commit()) return {};
  return {WriteStatus::Done, id};
}

// The length test and the INSERT use the same three values, and the statement spells out its
// columns again, so keep the two lists in the same order.
WriteResult add_maker(Database& db, const QString& name) {
  const QStringList columns = {QStringLiteral("名称"), QStringLiteral("拼音代码"), QStringLiteral("停用")};
  const QVariantList values = {name, platform::make_pinyin_code(name).toUpper(), schema::kPartnerInUse};
  if (!schema::texts_fit(QStringLiteral("厂商"), columns, values)) return {WriteStatus::TooLong};
  const qint64 id = db.insert(QStringLiteral("INSERT INTO 厂商 (名称, 拼音代码, 停用) VALUES (?, ?, ?)"), values);
  if (id < 0) return {};
  return {WriteStatus::Done, id};
}

}  // namespace catalogue
