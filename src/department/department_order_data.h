#pragma once
// Department purchase requests: the department's own orders and their lines, the store's audit
// of the submitted ones, and the store order regrouped from their lines.
//
// Every state rule is a condition of the write itself, so a second workstation that changed the
// order meanwhile makes the write find nothing (Stale) instead of acting on a state it no longer has.
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "platform/database.h"
#include "purchasing/order_data.h"

namespace department {

inline const QString kOrderEditing = QStringLiteral("编辑中");
inline const QString kOrderSubmitted = QStringLiteral("已送审");
inline const QString kOrderAudited = QStringLiteral("已审核");
inline const QString kRegroupedFromDepartmentsCaption = QStringLiteral("部门重组");
// The administrator's user row may delete any department order.
constexpr qint64 kAdministratorUserId = 1;

enum class OrderWrite {
  Done,
  Exists,    // the name is taken
  Stale,     // not (or no longer) in the state the write needs, not the department's, or gone
  NotOwner,  // neither the creator nor the administrator
  TooLong,   // a text longer than its column
  Refused,   // a quantity that is not a number above 0
  Deleted,   // a department or reagent the write names was deleted meanwhile; nothing was written
  Failed,    // the database refused; nothing was written
};

struct OrderWriteResult {
  OrderWrite status = OrderWrite::Failed;
  qint64 key = 0;
  QString refusal = {};  // Deleted: what the keeper is told
};

// ---- the department's own orders ----

// Department name + "2017年3月5日采购申请" of the day.
QString proposed_order_name(const QString& department_name, const QDate& day);

std::vector<int> department_order_years(const platform::Database& db, int department_id, bool* ok = nullptr);
std::vector<int> department_order_months(const platform::Database& db, int department_id, int year,
                                         bool* ok = nullptr);
struct OrderLeaf {
  qint64 id = 0;
  QString name;
};
std::vector<OrderLeaf> department_orders(const platform::Database& db, int department_id, int year, int month,
                                         bool* ok = nullptr);

struct OrderHeader {
  qint64 id = 0;
  int department_id = 0;
  qint64 creator_id = 0;
  QDateTime time;
  QString state, name;
  QString creator_name, department_name;  // empty when the row is gone
};
// None when there is no such order or the read failed, which *ok (when given) tells apart.
std::optional<OrderHeader> department_order(const platform::Database& db, qint64 order_id, bool* ok = nullptr);

struct OrderLineRow {
  qint64 line_id = 0;
  qint64 reagent_id = 0;
  double quantity = 0;
  QString department_name, group, name, specification, maker_name, unit;
  qint64 ordered_line = 0;  // the store order line it went into; 0 while it is not ordered
};
// The order's lines in the order they were written.
std::vector<OrderLineRow> department_order_lines(const platform::Database& db, qint64 order_id, bool* ok = nullptr);

// Names are unique over every department when created; a rename checks the department's own. The
// department (`department_name` as the window knows it) must still be stored.
OrderWriteResult create_department_order(platform::Database& db, int department_id, qint64 user_id, const QString& name,
                                         const QDateTime& now, const QString& department_name = {});
OrderWriteResult rename_department_order(platform::Database& db, qint64 order_id, int department_id,
                                         const QString& name);
// Order and lines together; only an order being edited, by its creator or the administrator.
OrderWriteResult delete_department_order(platform::Database& db, qint64 order_id, int department_id,
                                         qint64 user_id);
OrderWriteResult submit_department_order(platform::Database& db, qint64 order_id, int department_id);

// A quantity as typed: a number above 0.
std::optional<double> department_quantity_of(const QString& text);

// Lines with quantity 1; key = the new line. The batch writes all lines or none. Each reagent
// must still be stored; `reagent_names` (in the order of the keys) are the names the window showed.
OrderWriteResult add_department_order_line(platform::Database& db, qint64 order_id, int department_id,
                                           qint64 reagent_id, const QString& reagent_name = {});
struct BatchResult {
  OrderWrite status = OrderWrite::Failed;
  std::vector<qint64> keys;
  QString refusal = {};  // Deleted: what the keeper is told
};
BatchResult add_department_order_lines(platform::Database& db, qint64 order_id, int department_id,
                                       const std::vector<qint64>& reagent_ids, const QStringList& reagent_names = {});
OrderWriteResult set_department_order_line_quantity(platform::Database& db, qint64 order_id, int department_id,
                                                    qint64 line_id, double quantity);
OrderWriteResult delete_department_order_line(platform::Database& db, qint64 order_id, int department_id,
                                              qint64 line_id);

struct ReagentPick {
  qint64 reagent_id = 0;
  QString group, name, specification, maker_name, unit;
};
// In-use reagents whose name (typed text starting with a wide character) or pinyin code (starting
// with a letter) contains the text, in pinyin order; anything else finds nothing.
std::vector<ReagentPick> search_department_reagents(const platform::Database& db, const QString& typed,
                                                    bool* ok = nullptr);
// The reagents linked to a template, in use or not, in pinyin order.
std::vector<ReagentPick> template_reagents(const platform::Database& db, qint64 template_id, bool* ok = nullptr);

// ---- the store's audit of submitted orders ----

// *ok false when the orders could not be counted.
bool any_submitted_order(const platform::Database& db, bool* ok = nullptr);
std::vector<int> submitted_order_years(const platform::Database& db, bool* ok = nullptr);
std::vector<int> submitted_order_months(const platform::Database& db, int year, bool* ok = nullptr);
std::vector<OrderLeaf> submitted_orders(const platform::Database& db, int year, int month, bool* ok = nullptr);
// Every line of the month's submitted orders, by reagent in pinyin order.
std::vector<OrderLineRow> submitted_month_lines(const platform::Database& db, int year, int month,
                                                bool* ok = nullptr);

// Back to editing, or deleted with its lines: only a submitted order.
OrderWriteResult return_department_order(platform::Database& db, qint64 order_id);
OrderWriteResult delete_submitted_department_order(platform::Database& db, qint64 order_id);

// ---- the regrouped order ----

struct RegroupFacts {
  qint64 supplier_id = 0;  // of the latest receipt; 0 when never received
  QString supplier_name;
  double price = 0;  // of the latest receipt; 0 when never received
  double stock = 0;
};
RegroupFacts regroup_facts(const platform::Database& db, qint64 reagent_id);

struct RegroupLine {
  purchasing::OrderLine line;
  qint64 source_line_id = 0;  // the department order line it came from
  double source_quantity = 0;  // that line's quantity as the window read it
};
// The first line refused by the save (quantity not above 0, no supplier, price 0), or -1.
int find_invalid_regrouped_line(const std::vector<RegroupLine>& lines);

enum class RegroupSave {
  Done,
  Refused,  // as save_order refuses, an invalid line, or one department line given twice
  Changed,  // a department order a line came from is no longer submitted, or the line is gone or
            // no longer the reagent and quantity the window read; nothing was written
  Taken,    // a department line was ordered by another save first; nothing was written
  Deleted,  // a reagent or supplier a line names was deleted meanwhile; nothing was written
  Failed,   // nothing was written
};
struct RegroupSaveResult {
  RegroupSave status = RegroupSave::Failed;
  QString order_number = {};  // Done: the new order's
  // Changed: the department order found, with its state now; both empty when it is gone or a line
  // changed. Taken: the department order.
  QString changed_order = {}, changed_state = {};
  // Taken: the line's reagent and the order it went into (empty when that line is gone).
  QString taken_reagent = {}, taken_by = {};
  QString refusal = {};  // Deleted: what the keeper is told
  core::NamedRow gone = {};  // Deleted: the reagent or supplier found deleted
};

// Writes "[部门重组]<time>" of kind 5 and its log row, marks each department line with the order
// line it went into, and marks "已审核" each department order all of whose lines are then
// ordered (by this save or earlier ones): together or nothing. Every department order a line came
// from must still be submitted, and each line still unordered and as the window read it, when the
// save writes, so two workstations saving the same line order it once.
RegroupSaveResult save_department_regrouped_order(platform::Database& db, const std::vector<RegroupLine>& lines,
                                                  const QString& user_name, const QDateTime& time);

}  // namespace department
