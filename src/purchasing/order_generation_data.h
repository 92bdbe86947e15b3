#pragma once
// Proposed purchase orders: which reagents an order covers, their usage, stock, last price and
// supplier read for all of them at once, and the quantities worked out from usage or from a
// headcount. Also the lists of the purchase page's roll-up menu and the purchase tip's figures.
#include <QDate>
#include <QHash>
#include <QString>
#include <optional>
#include <vector>

#include "platform/database.h"

namespace purchasing {

// The generation kinds: the roll-up group an order is generated from, stored as its order type.
enum GenerationKind { kWholeStore = 0, kBySupplier = 1, kByGroup = 2, kByCustomTemplate = 3, kByHeadcount = 4 };

// ---- the roll-up menu ----

struct RollUpItem {
  QString caption;
  qint64 number = 0;
};

// The items of group 1 to 4 (suppliers in use, reagent groups, custom and headcount templates),
// in pinyin order.
std::vector<RollUpItem> rollup_items(const platform::Database& db, int group, bool* ok = nullptr);
// The suppliers in use: their names in pinyin order, the choices of the grid's supplier column,
// and the key read with each name, which a pick names (the first key where names repeat).
struct SupplierChoices {
  QStringList names;
  QHash<QString, qint64> keys;
};
SupplierChoices supplier_choices(const platform::Database& db, bool* ok = nullptr);
// The key of the supplier of that name; 0 when none.
qint64 supplier_id_by_name(const platform::Database& db, const QString& name);

// ---- which reagents an order covers ----

enum class Collection {
  ZeroStock,         // moved in the period, in use, no stock row
  InUse,             // whole store: every reagent in use; other kinds: moved in the period, in use
  BelowLimit,        // moved in the period, in use, stock rows summing below the lower limit
  ZeroOrBelowLimit,  // the zero-stock reagents, then the below-limit ones
};

struct Scope {
  int kind = kWholeStore;  // 0 to 3
  qint64 item_number = 0;  // supplier ID, or custom template ID
  QString item_caption;    // reagent group (kind 2) and the order's caption
  QDate period_from;       // the usage period, both days included
  QDate period_to;
};

// The reagent keys of the collection, zero-stock ones first, each group in pinyin order.
std::vector<qint64> collect_reagents(const platform::Database& db, Collection collection, const Scope& scope,
                                     bool* ok = nullptr);

// ---- quantities ----

// The whole units one purchase cycle needs from the usage between the first and the last issue
// (stored date-time texts); 0 when the span is empty.
double need_from_usage(const QString& first_issue, const QString& last_issue, double usage, int cycle_days);
// What to order against the stock: one unit when there is neither need nor stock, none when
// the stock reaches the need, otherwise the need and one more, less the stock.
double quantity_for_need(double need, double stock);

enum class Rounding { Up, Nearest };
// Quantity for `headcount` persons at `tests_per_person` tests each from packages of
// `tests_per_package` tests; 0 when either count is 0 (nothing can be worked out).
float headcount_quantity(double headcount, int tests_per_person, int tests_per_package, Rounding rounding,
                         bool deduct_stock, double stock);

// ---- proposed lines ----

struct ProposedLine {
  qint64 reagent_id = 0;
  QString tender_code;
  QString name;
  QString specification;
  QString maker_name;
  QString group;
  QString unit;
  double stock = 0;
  double quantity = 0;
  double price = 0;  // the last receipt's; 0 when never received
  qint64 supplier_id = 0;
  QString supplier_name;
  bool tests_undefined = false;  // headcount: no quantity could be worked out
};

struct Proposal {
  bool ok = false;
  std::vector<ProposedLine> lines;
};

// The order from usage: the collected reagents in their order, each with its need for one
// purchase cycle. Kind 1 orders every line from the chosen supplier.
Proposal propose_from_usage(const platform::Database& db, Collection collection, const Scope& scope, int cycle_days);

struct HeadcountRequest {
  qint64 template_id = 0;
  double headcount = 0;
  Rounding rounding = Rounding::Up;
  bool deduct_stock = true;
};
// One reagent's line as the order from usage works it out (in use or not); ok false on a failed
// read, no line when the reagent does not exist.
struct SingleProposal {
  bool ok = false;
  std::optional<ProposedLine> line;
};
SingleProposal propose_reagent(const platform::Database& db, qint64 reagent_id, int cycle_days);

// The order of a headcount template: its linked reagents in pinyin order, supplier from the last
// receipt.
Proposal propose_for_headcount(const platform::Database& db, const HeadcountRequest& request);

// ---- the purchase tip ----

struct UsageFigures {
  bool ok = false;
  QString first_use;  // stored date-time texts; empty when never issued or lost
  QString last_use;
  double total = 0;   // issued and lost between the first and the last day of use
  double amount = 0;
  QString unit;
  int tests = 0;      // per package
  double stock = 0;
};
UsageFigures usage_figures(const platform::Database& db, qint64 reagent_id);

}  // namespace purchasing
