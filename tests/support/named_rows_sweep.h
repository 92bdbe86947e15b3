#pragma once
// The sweep that follows the tests of writes racing deletions: every column the schema describes as
// naming a row (a key, or a lookup value's text) is read for values whose row is not stored.
#include <QStringList>

namespace platform {
class Database;
}

namespace testing_support {

// "table.column = value" for each stored value naming a row that is not stored; empty when every
// one is (or, with a failed read, the read that failed).
QStringList rows_naming_deleted_ones(const platform::Database& db);

// The sweep taken before a test's writes, so that the test is held only to what it wrote: a seed
// may name lookup values it never stores, and an old store's value a row already names may be kept
// by a write (an edit checks only the names it changes).
class NamedRowsSweep {
 public:
  explicit NamedRowsSweep(const platform::Database& db);
  // What the sweep finds now naming a row that nothing named before.
  QStringList found_since(const platform::Database& db) const;

 private:
  QStringList named_before_;  // "target: value"
};

}  // namespace testing_support
