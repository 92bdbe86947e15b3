#pragma once
// The statements behind receiving purchase orders: the order tree by state, year and month, an
// order's lines with the names and the latest receipt of each reagent, the write-backs of the
// line editing, deleting an order's open lines, and receiving one line as one transaction.
#include <QDate>
#include <QString>
#include <QStringList>
#include <map>
#include <optional>
#include <vector>

#include "platform/database.h"

namespace receiving {

// Which lines a tab of the window shows: those not received yet ("1") or received ("2").
enum class OrderState { Open, Received };
QString order_state_code(OrderState state);

// Years (ascending) with order lines of the state; one index seek per year.
std::vector<int> order_years_of_state(const platform::Database& db, OrderState state, bool* ok = nullptr);
// Months (1-12, ascending) of the year with order lines of the state.
std::vector<int> order_months_of_state(const platform::Database& db, OrderState state, int year, bool* ok = nullptr);
// The order numbers of the month's lines of the state, ascending.
QStringList order_numbers_of_state(const platform::Database& db, OrderState state, int year, int month,
                                   bool* ok = nullptr);

// One order line with its names looked up; a name or key whose row is missing is empty.
struct OrderLineRow {
  qint64 line_id = 0;
  qint64 sequence = 0;
  qint64 reagent_id = 0;
  QString reagent_name;
  QString specification;
  QString unit;
  QString maker_id;     // the reagent's 厂商ID as text
  QString maker_name;
  QString supplier_id;  // the supplier row's key as text; empty when that row does not exist
  QString supplier_name;
  // What arrived (received lines: what was received), or what was ordered while no arrival is
  // recorded; the ordered quantity itself is the purchase page's.
  double quantity = 0;
  double price = 0;
  QString invoice;  // stored entries (received lines carry them)
  QString batch;
  QDate expiry;
  // The reagent's latest receipt: its storage place, batch and expiry (empty when none).
  QString last_place;
  QString last_batch;
  QDateTime last_expiry;
};

// The order's lines of the state in 序号 order: one statement.
std::vector<OrderLineRow> order_lines_of_state(const platform::Database& db, const QString& order_number,
                                               OrderState state, bool* ok = nullptr);

// The write-backs of line editing, only to a line not received yet. A quantity typed here is what
// arrived (到货数量): what was ordered stays, so a short delivery shows as a shortage.
bool set_order_line_arrival(platform::Database& db, qint64 line_id, double quantity);
bool set_order_line_price(platform::Database& db, qint64 line_id, double price);
// Two lines exchange places: each gets the other's former position, together or not at all. Each
// must still be at the position the window read (first_id at second_sequence, second_id at
// first_sequence): a line moved or deleted meanwhile makes it write nothing (false).
bool set_order_line_sequences(platform::Database& db, qint64 first_id, qint64 first_sequence, qint64 second_id,
                              qint64 second_sequence);

// What was typed for a line not received yet, kept in the line for the next try.
struct OrderLineEntries {
  qint64 line_id = 0;
  QString invoice;
  QString batch;
  QDate expiry;  // invalid: none
};
// Writes each line's entries while it is still not received, all in one transaction; a line whose
// texts are longer than their columns keeps its former entries.
bool save_order_line_entries(platform::Database& db, const std::vector<OrderLineEntries>& lines);

// Deletes those of the lines that are not received yet, in one transaction; received lines stay.
// The number deleted, or -1 when nothing could be deleted.
int delete_open_order_lines(platform::Database& db, const std::vector<qint64>& line_ids);

// One grid line to receive, with the window's values.
struct OrderReceipt {
  qint64 line_id = 0;
  QString slip_number;
  QDate receiving_date;
  qint64 reagent_id = 0;
  QString maker_id;     // as the grid holds it; empty is refused
  QString supplier_id;  // as the grid holds it; empty is refused
  QString invoice;      // stored behind "NO:" in the movement, as typed in the order line
  QString batch;
  QDate expiry;
  QString quantity_text;
  QString price_text;
  // The line's price as the window listed it: received with all its digits while price_text
  // shows it to the fen.
  std::optional<double> listed_price = std::nullopt;
  QString storage_place;
  QString supplier_name;  // as the grid shows them, to name one deleted meanwhile
  QString maker_name;
  qint64 operator_id = 0;
  QString outer_package;
  QString inner_package;
  QString acceptance;
  QString highest_temperature;
  QString lowest_temperature;
  QString recorder_file;
  QString log_event;
};

enum class OrderReceiptStatus {
  Received,
  Refused,          // a key, number or text the database would have to take on trust, or a line
                    // worth more than the line limit
  AlreadyReceived,  // the line was received meanwhile
  LineGone,         // the line was deleted meanwhile
  ReagentDeleted,   // the reagent left the catalogue meanwhile; nothing was written
  RowDeleted,       // its supplier, maker or storage place was deleted meanwhile; nothing was written
  Failed,           // the database refused; nothing was written
};

// Writes the receiving movement, the stock row, the order line's mark "2" with its invoice,
// batch, expiry and the quantity received as arrived, and the log row, or nothing. The mark is
// made only while the line is still not received, so a line is never received twice. RowDeleted
// sets *refusal (when given) to the text naming the row.
OrderReceiptStatus receive_order_line(platform::Database& db, const OrderReceipt& receipt, QString* refusal = nullptr);

}  // namespace receiving
