/*
 * Guards the references between rows when something is written or deleted. Before a write,
 * check_changed_rows narrows the references to the edited ones and check_named_rows asks in a
 * single statement whether their targets still exist. Before a deletion, clear_for_deletion first
 * looks for references that forbid it and then releases or deletes the dependent rows;
 * named_elsewhere asks only the first question. The schema's data says which tables and columns
 * take part. No transaction is begun here, so an answer holds for the following write only if the
 * caller keeps both in one.
 */
#include "core/named_rows.h"

#include <QStringList>
#include <algorithm>

#include "platform/database.h"
#include "schema/vocabulary.h"

namespace core {

namespace {

using schema::Target;

// These kinds share the table 试剂基础设置 and are told apart by category. 0 means the kind is not kept
// there, and check_named_rows relies on that in its condition, so no category may be numbered 0.
int lookup_category(Target target) {
  switch (target) {
    case Target::Department: return schema::kDepartments;
    case Target::Person: return schema::kPersons;
    case Target::ReagentGroup: return schema::kReagentGroups;
    case Target::Unit: return schema::kUnits;
    case Target::StoragePlace: return schema::kStoragePlaces;
    default: return 0;
  }
}

// An optional reference left open needs no check. Text is judged by blankness and anything else by
// its number, so the text "0" is a name while the integer 0 is not.
bool names_nothing(const QVariant& value) {
  if (!value.isValid() || value.isNull()) return true;
  if (value.typeId() == QMetaType::QString) return value.toString().trimmed().isEmpty();
  return value.toLongLong() == 0;
}

}  // namespace

QString target_word(Target target) {
  switch (target) {
    case Target::Reagent: return QStringLiteral("试剂");
    case Target::Movement: return QStringLiteral("入库记录");
    case Target::Supplier: return QStringLiteral("供应商");
    case Target::Maker: return QStringLiteral("生产厂家");
    case Target::User: return QStringLiteral("用户");
    case Target::Module: return QStringLiteral("模板");
    case Target::DepartmentOrder: return QStringLiteral("部门采购订单");
    case Target::OrderLine: return QStringLiteral("订单记录");
    case Target::RecordPoint: return QStringLiteral("记录点");
    case Target::Department: return QStringLiteral("部门");
    case Target::Person: return QStringLiteral("人员");
    case Target::ReagentGroup: return QStringLiteral("试剂组别");
    case Target::Unit: return QStringLiteral("试剂单位");
    case Target::StoragePlace: return QStringLiteral("存放地点");
    case Target::None: break;
  }
  return {};
}

NamedRowsCheck check_named_rows(const platform::Database& db, const std::vector<NamedRow>& rows,
                                const QString& action) {
  // tests and checked grow together, so result column i belongs to checked[i]. For department 3, a
  // blank person and supplier 8 given twice, two tests are made; a 0 in column 1 then means that
  // supplier 8 is gone.
  QStringList tests;
  QVariantList params;
  std::vector<const NamedRow*> checked;
  for (const NamedRow& row : rows) {
    if (names_nothing(row.value)) continue;
    // Lines of one slip name the same department, person or maker again and again.
    const auto same = [&row](const NamedRow* c) { return c->target == row.target && c->value == row.value; };
    if (std::any_of(checked.begin(), checked.end(), same)) continue;
    // Table and column names are the program's own; the values are bound.
    if (const schema::TargetTable* keyed = schema::target_table(row.target)) {
      tests << QStringLiteral("EXISTS (SELECT 1 FROM %1 WHERE %2 = ?)")
                   .arg(QString::fromUtf8(keyed->table), QString::fromUtf8(keyed->key));
      params << row.value.toLongLong();
    } else if (const int category = lookup_category(row.target)) {
      // A lookup row may be named by its text or by its ID. Either way FID limits the search, so
      // the same text in another category does not count.
      const bool by_text = row.value.typeId() == QMetaType::QString;
      tests << (by_text
                    ? QStringLiteral("EXISTS (SELECT 1 FROM 试剂基础设置 WHERE FID = ? AND 内容 = ? COLLATE NOCASE)")
                    : QStringLiteral("EXISTS (SELECT 1 FROM 试剂基础设置 WHERE FID = ? AND 试剂基础设置ID = ?)"));
      params << schema::category_fid(category)
             << (by_text ? QVariant(row.value.toString()) : QVariant(row.value.toLongLong()));
    } else {
      // A kind with neither a keyed table nor a category is passed over before the push_back,
      // which keeps checked in step with tests.
      continue;
    }
    checked.push_back(&row);
  }
  if (checked.empty()) return {true, {}};
  // One statement for each set of kinds a write names: kept prepared.
  const platform::ResultSet rs =
      db.query(platform::Database::plan_once(QStringLiteral("SELECT ") + tests.join(QStringLiteral(", "))), params);
  // A SELECT of EXISTS tests without a FROM gives one row. Anything else means the check could not
  // be made, and the default result says so instead of reporting a deleted row.
  if (!rs.ok() || rs.size() != 1) return {};
  // Only the first missing row, in the order the caller gave them, is reported.
  for (int i = 0; i < int(checked.size()); ++i) {
    if (rs.integer(0, i) != 0) continue;
    const NamedRow& gone = *checked[i];
    return {true, target_word(gone.target) + QStringLiteral("〖") + gone.name + QStringLiteral("〗已被删除，不能") +
                      action + QStringLiteral("！"),
            gone};
  }
  return {true, {}};
}

NamedRowsCheck check_changed_rows(const platform::Database& db, const std::vector<EditedRow>& rows,
                                  const QString& action) {
  std::vector<NamedRow> changed;
  for (const EditedRow& r : rows) {
    const QVariant& now = r.row.value;
    const bool same =
        r.stored.isValid() && r.stored.typeId() == now.typeId() &&
        (now.typeId() == QMetaType::QString ? now.toString().compare(r.stored.toString(), Qt::CaseInsensitive) == 0
                                            : now == r.stored);
    // Unchanged references are left out, so a record whose old reference has since been deleted
    // can still be saved. Text that differs only in case counts as unchanged; a missing stored
    // value or one of another type counts as changed, which costs only an extra test.
    if (!same) changed.push_back(r.row);
  }
  return check_named_rows(db, changed, action);
}

namespace {

// "EXISTS (...) OR EXISTS (...)" over the refusing columns naming any of the keys (or the text).
QString refusing_tests(const platform::Database& db, Target target, const std::vector<qint64>& keys,
                       const QString& text, QVariantList& params) {
  QStringList tests;
  // Table and column names come from the schema's data; the values are bound. Each EXISTS is
  // served by an index of the same collation.
  for (const schema::ReferringColumn& c : schema::referring_columns(target)) {
    if (c.on_delete != schema::OnDelete::Refuse) continue;
    if (c.by_text) {
      // A blank text would match every row whose column is blank, and those refer to nothing.
      if (text.trimmed().isEmpty()) continue;
      tests << QStringLiteral("EXISTS (SELECT 1 FROM %1 WHERE %2 = ? COLLATE NOCASE)").arg(c.table, c.column);
      params << text;
    } else {
      // one_of_keys adds its values to params while the condition is built, so the values stay in
      // the order of the placeholders.
      tests
          << QStringLiteral("EXISTS (SELECT 1 FROM %1 WHERE %2)").arg(c.table, db.one_of_keys(c.column, keys, params));
    }
  }
  return tests.join(QStringLiteral(" OR "));
}

}  // namespace

std::optional<bool> named_elsewhere(const platform::Database& db, Target target, qint64 key, const QString& text) {
  QVariantList params;
  const QString tests = refusing_tests(db, target, {key}, text, params);
  // No column can refuse this kind, so there is nothing to query. nullopt below means unknown and
  // must not be read as "not named".
  if (tests.isEmpty()) return false;
  const platform::ResultSet rs = db.query(QStringLiteral("SELECT ") + tests, params);
  if (!rs.ok() || rs.size() != 1) return std::nullopt;
  return rs.integer(0, 0) != 0;
}

Deletion clear_for_deletion(platform::Database& db, Target target, const std::vector<qint64>& keys,
                            const QString& text) {
  if (keys.empty()) return Deletion::Free;
  QVariantList params;
  // All refusing columns are tested before the first change, so InUse leaves the database as it
  // was.
  const QString tests = refusing_tests(db, target, keys, text, params);
  if (!tests.isEmpty()) {
    const platform::ResultSet rs = db.query(QStringLiteral("SELECT ") + tests, params);
    if (!rs.ok() || rs.size() != 1) return Deletion::Failed;
    if (rs.integer(0, 0) != 0) return Deletion::InUse;
  }
  for (const schema::ReferringColumn& c : schema::referring_columns(target)) {
    // Columns that refer by text, and those marked ShownDeleted, keep their values after the
    // deletion.
    if (c.by_text || c.on_delete == schema::OnDelete::Refuse || c.on_delete == schema::OnDelete::ShownDeleted) continue;
    QVariantList bound;
    const QString which = db.one_of_keys(c.column, keys, bound);
    // Release empties the reference and keeps the row; the remaining rule deletes the referring
    // row itself.
    const QString sql = c.on_delete == schema::OnDelete::Release
                            ? QStringLiteral("UPDATE %1 SET %2 = NULL WHERE %3").arg(c.table, c.column, which)
                            : QStringLiteral("DELETE FROM %1 WHERE %2").arg(c.table, which);
    // Statements that ran earlier in this loop are not undone here; on Failed the caller has to
    // roll back.
    if (!db.exec(sql, bound)) return Deletion::Failed;
  }
  // The rows named by `keys` are still to be deleted by the caller.
  return Deletion::Free;
}

}  // namespace core
