/*
 * Finds stored values that name a row which is not there, by building one query for each referring
 * column of the schema's current tables. Both public entries run the same sweep:
 * rows_naming_deleted_ones() reports every place found, while NamedRowsSweep remembers what was
 * already unmatched when it was built and later reports only the rest. It therefore has to be
 * built before the writes under test.
 */
#include "support/named_rows_sweep.h"

#include "platform/database.h"
#include "schema/tables.h"
#include "schema/vocabulary.h"

namespace testing_support {

namespace {

using schema::Target;

// Turns schema::lookup_target() round by trying categories 1 to 5; 0 when none of them has this
// target.
int category_of(Target target) {
  for (int category = 1; category <= 5; ++category)
    if (schema::lookup_target(category) == target) return category;
  return 0;
}

struct Dangling {
  QString place;  // "table.column = value"
  // Leaves out the column, so a value already unmatched in one column is also excused in another
  // with the same target. Lower case, because lookup texts are matched without regard to case.
  QString named;  // "target: value"
};

std::vector<Dangling> sweep(const platform::Database& db) {
  std::vector<Dangling> found;
  for (const schema::Table& table : schema::tables()) {
    if (table.dropped != 0) continue;
    for (const schema::Column& column : table.columns) {
      // A name kept as written is shown as it stands once its row is gone.
      if (column.refers == Target::None || column.on_delete == schema::OnDelete::ShownDeleted) continue;
      const QString t = QString::fromUtf8(table.name), c = QString::fromUtf8(column.name);
      const bool by_text = column.type == schema::ColumnType::Text;
      QString exists;
      QVariantList params;
      // A target with a table of its own is matched by its key; the lookup values share one table,
      // so there the category's FID must match too.
      if (const schema::TargetTable* keyed = schema::target_table(column.refers)) {
        exists = QStringLiteral("SELECT 1 FROM %1 k WHERE k.%2 = t.%3")
                     .arg(QString::fromUtf8(keyed->table), QString::fromUtf8(keyed->key), c);
      } else {
        exists = by_text
                     ? QStringLiteral("SELECT 1 FROM 试剂基础设置 k WHERE k.FID = ? AND k.内容 = t.%1 COLLATE NOCASE")
                     : QStringLiteral("SELECT 1 FROM 试剂基础设置 k WHERE k.FID = ? AND k.试剂基础设置ID = t.%1");
        exists = exists.arg(c);
        params << schema::category_fid(category_of(column.refers));
      }
      // An empty text or a key of 0 names nothing.
      const QString named = by_text ? QStringLiteral("TRIM(t.%1) <> ''").arg(c) : QStringLiteral("t.%1 <> 0").arg(c);
      const QString sql = QStringLiteral(
                              "SELECT DISTINCT CAST(t.%1 AS TEXT) FROM %2 t WHERE t.%1 IS NOT NULL AND %3 "
                              "AND NOT EXISTS (%4)")
                              .arg(c, t, named, exists);
      bool ok = false;
      const platform::TextTable values = db.text_rows(sql, params, &ok);
      if (!ok) {
        // The empty name is never excused by found_since(), so a column that could not be read
        // still fails the test.
        found.push_back({QStringLiteral("unread: ") + sql, {}});
        continue;
      }
      for (int row = 0; row < values.size(); ++row)
        found.push_back({t + QStringLiteral(".") + c + QStringLiteral(" = ") + values.text(row, 0),
                         QString::number(int(column.refers)) + QStringLiteral(": ") + values.text(row, 0).toLower()});
    }
  }
  return found;
}

}  // namespace

QStringList rows_naming_deleted_ones(const platform::Database& db) {
  QStringList found;
  for (const Dangling& d : sweep(db)) found << d.place;
  return found;
}

NamedRowsSweep::NamedRowsSweep(const platform::Database& db) {
  for (const Dangling& d : sweep(db)) named_before_ << d.named;
}

QStringList NamedRowsSweep::found_since(const platform::Database& db) const {
  QStringList found;
  for (const Dangling& d : sweep(db))
    if (d.named.isEmpty() || !named_before_.contains(d.named)) found << d.place;
  return found;
}

}  // namespace testing_support
