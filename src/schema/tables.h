#pragma once
// The tables of the database as data: columns in order with their types and text widths, what
// a column refers to, and the indexes with the schema version that brought each. Creation,
// upgrades, the writers' width checks and the reference checks all read this one description.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

namespace schema {

enum class ColumnType {
  Key,       // the row's own key, assigned by the database and never reused
  Integer,
  Real,
  Text,      // at most `width` characters
  DateTime,  // "yyyy-MM-dd HH:mm:ss" text, so that text order is date order
};

// What a column's value names. An integer column holds the target's key; a text column holds
// a lookup value's text (compared without letter case).
enum class Target {
  None,
  Reagent,
  Movement,
  Supplier,
  Maker,
  User,
  Module,
  DepartmentOrder,
  OrderLine,     // a store order line (订单明细)
  RecordPoint,
  Department,    // lookup category 1
  Person,        // lookup category 2
  ReagentGroup,  // lookup category 3
  Unit,          // lookup category 4
  StoragePlace,  // lookup category 5
};

// What deleting the row a column names does to the rows naming it. The deletion reads this,
// under the write lock and in its own transaction.
enum class OnDelete {
  Refuse,        // the row is in use: the deletion is refused
  Release,       // a claim: set empty, so the naming row may claim another
  GoesWith,      // the naming row is deleted with it
  ShownDeleted,  // kept as written: the column holds the name the row had, shown as it stands
};

struct Column {
  const char* name;
  ColumnType type;
  int width = 0;            // texts only
  const char* extra = "";   // constraint text: PRIMARY KEY, NOT NULL DEFAULT ..., COLLATE NOCASE
  Target refers = Target::None;
  int since = 1;  // the schema version that added it to a table made before
  OnDelete on_delete = OnDelete::Refuse;
  double bound = 0;  // numbers: the largest absolute value the program writes; 0 for kNumberLimit
};

struct Table {
  const char* name;
  std::vector<Column> columns;
  int since = 1;    // the schema version that added it
  int dropped = 0;  // the schema version that dropped it; 0 while the program keeps it
};

// Whether a database of that version holds the table or column (0, a version never set, is the
// first). A step adds what its version brought and drops what it took away.
bool table_at(const Table& table, int version);
bool column_at(const Column& column, int version);

struct Index {
  int since;  // the schema version that added it
  const char* name;
  const char* table;
  const char* columns;  // with the collation of the comparison it serves
  const char* where = nullptr;  // the rows it holds, when not all
  bool unique = false;          // its step first removes all but the first row of each value
};

struct DroppedIndex {
  int since;  // the schema version that dropped it
  const char* name;
};

// The tables in creation order, those a later version dropped among them.
const std::vector<Table>& tables();
const std::vector<Index>& indexes();
const std::vector<DroppedIndex>& dropped_indexes();

// Reagents in pinyin order, alike on every engine: the sort key kept beside the name
// (platform::pinyin_sort_key), then the name (a missing one counts as empty), the expressions of
// the reagents' pinyin indexes; `table` names the catalogue table in the statement. Callers end it
// with the key.
QString reagent_pinyin_order(const QString& table = QStringLiteral("r"));

const Table* find_table(const QString& table);
const Column* find_column(const QString& table, const QString& column);

// True when every text value fits its column. A column the schema does not know fails too,
// so a writer never stores what it cannot check.
bool texts_fit(const QString& table, const QStringList& columns, const QVariantList& values);

// The largest value in yuan (quantity x price) of one line: a movement, a batch, an order line.
// The movements' totals keep whole millionths of a yuan in 64 bits (9.2 x 10^12 yuan); at this
// limit a total holds 922,337 lines, and a line's millionths stay exact in a double.
inline constexpr double kLineAmountLimit = 10000000.0;
// The number boxes take at most nine whole digits: no quantity, price or limit the program writes
// reaches a thousand million, either sign.
inline constexpr double kNumberLimit = 1000000000.0;
// A quantity the program adds up itself (the stock counted into an order line) may pass that; it
// stays a whole number a double holds exactly.
inline constexpr double kSumLimit = 1000000000000000.0;
// The largest absolute value the program writes into a number column.
inline double number_bound(const Column& column) { return column.bound > 0 ? column.bound : kNumberLimit; }
// Whether quantity x price is a number within the limit, either sign.
bool amount_fits(double quantity, double price);

// A column that refers to rows of a target; by_text when it holds a lookup value's text or a
// keyed row's name (compared without letter case).
struct ReferringColumn {
  QString table;
  QString column;
  bool by_text = false;
  OnDelete on_delete = OnDelete::Refuse;
};
// Every column of the tables the program keeps that names a row of the target, with what a
// deletion of that row does to it: the one list every deletion and every check asks.
std::vector<ReferringColumn> referring_columns(Target target);

// The table, key and name column of a target kept in a table of its own; null for the lookup
// values (kept in 试剂基础设置 by category) and Target::None.
struct TargetTable {
  const char* table;
  const char* key;
  const char* name;  // what a text column naming the row holds
};
const TargetTable* target_table(Target target);

// The lookup target of a category (1 to 5); Target::None for any other number.
Target lookup_target(int category);

}  // namespace schema
