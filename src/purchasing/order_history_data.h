#pragma once
// Stored purchase orders: the history tree's years, months and order numbers of one order kind,
// the lines of a month or an order, and every change to stored lines. Each change finds the
// order of the line it touches and checks that order itself, whatever the page shows.
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <vector>

#include "platform/database.h"
#include "purchasing/order_data.h"

namespace purchasing {

inline const QString kOrderAudited = QStringLiteral("1");
inline const QString kOrderNotAudited = QStringLiteral("0");

// ---- the tree ----

std::vector<int> order_years(const platform::Database& db, int kind, bool* ok = nullptr);
std::vector<int> order_months(const platform::Database& db, int kind, int year, bool* ok = nullptr);
QStringList order_numbers(const platform::Database& db, int kind, int year, int month, bool* ok = nullptr);

// ---- the lines shown ----

// A month node (order_number empty) or an order node, optionally one supplier's lines only.
struct HistoryScope {
  int kind = 0;
  int year = 0;
  int month = 0;
  QString order_number;
  qint64 supplier_id = 0;  // 0: every supplier
  bool is_order() const { return !order_number.isEmpty(); }
};

struct HistoryLine {
  qint64 id = 0;
  qint64 reagent_id = 0;
  qint64 supplier_id = 0;  // 0 when no supplier has the stored key
  qint64 sequence = 0;
  QString tender_code, name, specification, maker_name, supplier_name, group, unit;
  double stock = 0;
  double quantity = 0;
  double price = 0;
};

// In 序号 order.
std::vector<HistoryLine> order_lines(const platform::Database& db, const HistoryScope& scope, bool* ok = nullptr);

struct SupplierRef {
  qint64 id = 0;
  QString name;
};
// The suppliers that occur in the scope's lines (the supplier filter is ignored), in pinyin order.
std::vector<SupplierRef> order_suppliers(const platform::Database& db, const HistoryScope& scope, bool* ok = nullptr);

// Who placed the order and its audit state, from its first line.
struct OrderInfo {
  bool found = false;
  QString creator;
  QString time;  // stored date-time texts
  QString audit;
  QString auditor;
  QString audit_time;
};
OrderInfo order_info(const platform::Database& db, const QString& order_number);

// Some line of the order is audited.
bool is_order_audited(const platform::Database& db, const QString& order_number);
// The 下单人员 of the order's first line; empty when it has none.
QString order_creator(const platform::Database& db, const QString& order_number);

// ---- changes ----

// Who asks: the administrator (user row 1) may change any order, others only their own.
struct Actor {
  QString name;
  bool administrator = false;
};
// The logged-in user.
Actor current_actor();

enum class OrderWrite {
  Done,
  Audited,     // the order has an audited line
  NotCreator,  // someone else placed the order
  NotAudited,  // cancelling the audit of an order that has none
  Missing,     // no such line or order
  Deleted,     // the reagent or supplier the change names was deleted meanwhile (refusal names it)
  Failed,      // nothing was written
};

struct WriteOutcome {
  OrderWrite status = OrderWrite::Failed;
  QString order_number;  // the order the change was checked against
  QString creator;
  QString refusal{};  // Deleted: what the keeper is told
};

// The two rules for the order of a line, without changing anything: what a change of that line
// would meet now.
WriteOutcome check_line_order(const platform::Database& db, qint64 line_id, const Actor& actor);
// The rules for an order (the audit rule when asked).
WriteOutcome check_stored_order(const platform::Database& db, const QString& order_number, const Actor& actor,
                                bool audit_rule);

// 拟采购量 := quantity; 到货数量 follows only while no shortage is registered (empty, or equal to
// the old quantity). A line then worth more than the line limit is not changed (Failed).
WriteOutcome set_line_quantity(platform::Database& db, qint64 line_id, double quantity, const Actor& actor);
WriteOutcome set_line_price(platform::Database& db, qint64 line_id, double price, const Actor& actor);
WriteOutcome set_line_supplier(platform::Database& db, qint64 line_id, qint64 supplier_id, const Actor& actor,
                               const QString& supplier_name = {});
// Deletes the line and logs it under the reagent's name.
WriteOutcome delete_order_line(platform::Database& db, qint64 line_id, const QString& reagent_name,
                               const Actor& actor);
// The two lines exchange their 序号.
WriteOutcome swap_line_sequences(platform::Database& db, qint64 first_id, qint64 second_id, const Actor& actor);

// All lines of the order, in one transaction with the log row. Auditing needs no creator.
WriteOutcome audit_order(platform::Database& db, const QString& order_number, const Actor& actor,
                         const QDateTime& time);
WriteOutcome cancel_order_audit(platform::Database& db, const QString& order_number, const Actor& actor);
// Checks the creator only: an audited order may be deleted.
WriteOutcome delete_stored_order(platform::Database& db, const QString& order_number, const Actor& actor);

// One line more at the end of the order, with the order's kind, time and creator; 序号 continues
// the table and 到货数量 is the ordered quantity; a line without a reagent or worth more than the
// line limit is not added (Failed).
struct AddedLine {
  WriteOutcome outcome;
  qint64 id = 0;
};
AddedLine add_stored_order_line(platform::Database& db, const QString& order_number, const OrderLine& line,
                                const Actor& actor);

}  // namespace purchasing
