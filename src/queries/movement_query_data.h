#pragma once
// The statements of the movement queries: the criteria lists, the listing of movements by
// criteria or by a node of the tree, and the years, months and leaves of the tree.
#include <QDate>
#include <QString>
#include <optional>
#include <vector>

#include "platform/database.h"
#include "platform/period.h"
#include "platform/texts.h"

namespace queries {

// An item of a criteria list: its text and the row key kept as its value.
struct QueryListItem {
  qint64 id = 0;
  QString text;
};

// Every supplier, or every manufacturer, in pinyin order of the names.
// Every list of this module sets *ok (when given) to whether its read ran to its end: a list that
// failed must not be shown as finding nothing.
std::vector<QueryListItem> query_suppliers(const platform::Database& db, bool* ok = nullptr);
std::vector<QueryListItem> query_makers(const platform::Database& db, bool* ok = nullptr);
// The reagents that have movements, in pinyin order, disabled ones included.
std::vector<QueryListItem> moved_reagents(const platform::Database& db, bool* ok = nullptr);
// The reagents that have movements and whose pinyin code holds the text (taken literally,
// without regard to letter case), in pinyin order; disabled ones only when asked.
std::vector<QueryListItem> search_moved_reagents(const platform::Database& db, const QString& text,
                                                 bool include_disabled, bool* ok = nullptr);
// The condition "the reagent r has movements" (SQL, no bound values).
QString moved_reagent_condition(const platform::Database& db);
// The reagent groups in their display order.
std::vector<QueryListItem> query_reagent_groups(const platform::Database& db, bool* ok = nullptr);

using platform::month_period;
using platform::Period;
using platform::year_period;

// The columns of 试剂变动 the tree groups movements by.
enum class LeafColumn { Slip, Supplier, Invoice, Place, Department, Person, Reason };

// Which movements a listing holds. Unset parts set no condition.
struct MovementSelection {
  QString flag{};  // 变动标志
  std::optional<Period> period{};
  std::optional<qint64> supplier_id{};
  std::optional<qint64> maker_id{};  // the maker recorded on the movement
  std::optional<qint64> reagent_id{};
  std::optional<QString> group{};  // the reagent's group
  // A leaf of the tree: its column and value. An empty text stands for empty and missing
  // values alike; the supplier leaf's value is the supplier's key.
  std::optional<LeafColumn> leaf{};
  QString leaf_text{};
  qint64 leaf_number = 0;
  // Movements whose reagent has left the catalogue are listed too (with empty reagent cells).
  bool keep_without_reagent = false;
};

// One listed movement with what its look-ups give; a missing look-up leaves its texts empty.
struct MovementRow {
  QString movement_id;
  QString date;  // as stored
  QString reagent_name;
  QString specification;
  QString batch;
  QString expiry;  // as stored
  QString maker_name;  // of the reagent's catalogue row
  double quantity = 0;
  double price = 0;
  QString unit;
  QString group;
  QString approval_number;
  QString registration_number;
  QString supplier_name;
  QString slip;
  QString invoice;
  QString place;
  QString operator_name;
  QString person;
  QString department;
  QString reason;
  QString source_id;  // 入库ID
  QString maker_id;   // 厂家ID of the movement
};

// The movements of a selection in date order, with their count and the sum of their values. A
// row's texts are read with its block of rows when one of them is first needed (a year of
// movements runs to tens of thousands of rows, of which a screen is shown). Whole months of a kind
// with no other condition are counted and summed from the monthly totals, and the keys past the
// first block read when a row past it is first needed: rows deleted since leave empty rows at the
// end. Otherwise every key is read at once, and a movement deleted since reads as an empty row.
class MovementListing {
 public:
  static constexpr int kBlock = platform::BlockTexts::kBlock;

  MovementListing() = default;
  MovementListing(const platform::Database& db, const MovementSelection& selection, bool* ok = nullptr,
                  int block_size = kBlock);
  int size() const { return rows_.size(); }
  // The exact sum of the listed movements' values, in millionths of a yuan; 0 when it could not
  // be counted (a value, or the sum, past what the millionths hold).
  qint64 total_millionths() const { return total_; }
  bool total_counted() const { return total_counted_; }
  // The sum in yuan; nullopt when it could not be counted.
  std::optional<double> total() const {
    return total_counted_ ? std::optional<double>(platform::from_millionths(total_)) : std::nullopt;
  }
  void read(int row, MovementRow& into) const;

 private:
  platform::KeyedRows rows_;
  qint64 total_ = 0;
  bool total_counted_ = true;
};

// The years, ascending, in which movements of the kind were registered.
std::vector<int> movement_years(const platform::Database& db, const QString& flag, bool* ok = nullptr);
// The months (1-12), ascending, of a year in which movements of the kind were registered.
std::vector<int> movement_months(const platform::Database& db, const QString& flag, int year, bool* ok = nullptr);

struct TreeLeaf {
  QString caption;
  qint64 number = 0;  // the supplier's key in the supplier mode, else 0
};
// The distinct values of the column among the kind's movements of a month: slip and invoice
// numbers ascending, names in pinyin order (empty and missing values as one empty leaf); in the
// supplier mode the suppliers that have a row, in pinyin order.
std::vector<TreeLeaf> movement_leaves(const platform::Database& db, const QString& flag, LeafColumn column, int year,
                                      int month, bool* ok = nullptr);

}  // namespace queries
