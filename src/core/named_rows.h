#pragma once
// The rows a write names (its reagent, supplier, maker, department, person...), checked to be
// still stored inside the write's own transaction: a deletion takes the write lock too and
// checks that the row is unused, so after this check none can come in between, and a write
// never names a row that another workstation deleted after the window read it.
#include <QString>
#include <QVariant>
#include <optional>
#include <vector>

#include "schema/tables.h"

namespace platform {
class Database;
}

namespace core {

struct NamedRow {
  schema::Target target = schema::Target::None;
  // The key, or the text for a lookup value the tables hold by its text (compared as the
  // deletion's in-use check compares it). An empty text or a key of 0 names nothing.
  QVariant value;
  QString name;  // as the window showed it
};

// What the keeper calls a row of the target: "供应商", "部门"...
QString target_word(schema::Target target);

struct NamedRowsCheck {
  bool ok = false;  // false: the check could not be made
  // The first named row no longer stored, as "供应商〖丁公司〗已被删除，不能入库！" (action 入库);
  // empty when every one is.
  QString refusal;
  NamedRow gone = {};  // that row; its target None when every one is stored
};
// One statement over all the rows (a batch checks all its lines' rows at once); run it inside the
// write's transaction.
NamedRowsCheck check_named_rows(const platform::Database& db, const std::vector<NamedRow>& rows, const QString& action);

// A row an edit names, with what the edited row names there now.
struct EditedRow {
  NamedRow row;
  // As stored: the key, or the text (compared without letter case); none: checked whatever it is.
  QVariant stored;
};
// An edit checks only the rows it changes: the ones the edited row names now cannot have been
// deleted, a deletion being refused while a row names them (also an old row naming one that no
// list shows any more).
NamedRowsCheck check_changed_rows(const platform::Database& db, const std::vector<EditedRow>& rows,
                                  const QString& action);

// Whether a column the schema lists as refusing the deletion names the row: its key in the key
// columns, its text (compared without letter case; none when empty) in the text columns. One
// statement that stops at the first naming row; nullopt when it fails.
std::optional<bool> named_elsewhere(const platform::Database& db, schema::Target target, qint64 key,
                                    const QString& text = {});

enum class Deletion {
  Failed,  // a read or write failed: roll back
  InUse,   // a column refusing the deletion names one of the rows; nothing was written
  Free,    // claims on the rows are released and the rows going with them deleted
};
// Run in the deletion's own transaction (so under the write lock), before it deletes the rows of
// the target with these keys (and, for a lookup value, this text): refuses while a column the
// schema lists names one, as named_elsewhere() tells, else does what the schema says for every
// other column naming them.
Deletion clear_for_deletion(platform::Database& db, schema::Target target, const std::vector<qint64>& keys,
                            const QString& text = {});

}  // namespace core
