#pragma once
// The statements behind received slips: the slip tree's years, months and groups, the lines of
// a slip or of a tree item, one receipt read for editing, and editing or cancelling a receipt
// as one transaction each.
#include <QDate>
#include <QDateTime>
#include <QString>
#include <optional>
#include <vector>

#include "platform/database.h"
#include "receiving/receipt_data.h"

namespace receiving {

// How the slip tree groups a month's receipts.
enum class SlipTreeMode { BySlip = 0, BySupplier = 1, ByInvoice = 2, ByPlace = 3 };

// Years that have receipts, ascending. One index probe per year, not a scan of every receipt.
std::vector<int> receipt_years(const platform::Database& db, bool* ok = nullptr);
// Months (1-12) of the year that have receipts, ascending.
std::vector<int> receipt_months(const platform::Database& db, int year, bool* ok = nullptr);
// The groups of a month's receipts by mode: slip numbers and invoice numbers as stored, ascending;
// suppliers (key and name; a supplier whose row is gone has none) and storage places in pinyin
// order. The text
// of a slip, invoice or place group is its value with no value read as "".
std::vector<ListItem> receipt_groups(const platform::Database& db, SlipTreeMode mode, int year, int month,
                                     bool* ok = nullptr);

// Which receipts to list. The slip number alone lists that slip whatever its date; otherwise
// the year (and month, when above 0) and at most one of supplier, invoice and place.
struct ReceiptLineQuery {
  std::optional<QString> slip_number{};
  int year = 0;
  int month = 0;
  std::optional<qint64> supplier_id{};
  std::optional<QString> invoice{};  // as stored
  std::optional<QString> place{};
  // The slip listing names the reagent's manufacturer, the tree listing the one recorded on the
  // receipt.
  bool maker_of_reagent = false;
};

// One received line with the names looked up; a name whose row is missing is empty.
struct ReceiptLineRow {
  qint64 movement_id = 0;
  QDateTime received;
  QString reagent_name;
  QString specification;
  QString batch;
  QDateTime expiry;
  QString maker_name;
  double quantity = 0;
  double price = 0;
  QString unit;
  double amount = 0;
  QString place;
  QString operator_name;
  QString group;
  QString supplier_name;
  QString registration_number;
  QString approval_number;
  QString slip_number;
  QString invoice_number;
  QString tender_code;
  QString outer_package;
  QString inner_package;
  QString acceptance;
  QString lowest_temperature;
  QString highest_temperature;
  QString recorder_file;
  QString maker_id;  // the receipt's 厂家ID as text, empty when none
};

// One statement with outer joins: a slip's lines in save order, a period's in date and save order.
std::vector<ReceiptLineRow> receipt_lines(const platform::Database& db, const ReceiptLineQuery& query,
                                          bool* ok = nullptr);

// Rows of any kind whose 入库ID names the receipt (issues and losses drawn on it); none when the
// count could not be read.
std::optional<int> count_referring_movements(const platform::Database& db, qint64 movement_id);

// A receipt as the edit window loads it, with its reagent's name and unit.
struct InboundMovement {
  QString slip_number;
  QString invoice_number;
  QDateTime received;
  QString batch;
  QDateTime expiry;
  double quantity = 0;
  double price = 0;
  QString place;
  qint64 supplier_id = 0;
  QString outer_package;
  QString inner_package;
  QString acceptance;
  QString lowest_temperature;
  QString highest_temperature;
  QString recorder_file;
  QString reagent_name;
  QString unit;
};
// None when there is no receiving row of that key or the read failed (*ok tells which).
std::optional<InboundMovement> read_inbound_movement(const platform::Database& db, qint64 movement_id,
                                                     bool* ok = nullptr);

// The edit window's lists: every supplier (in use or not) in pinyin order, and the lookup values
// of a category in display order.
std::vector<ListItem> all_suppliers(const platform::Database& db);
std::vector<ListItem> lookup_items(const platform::Database& db, int category);

// What an edit of a receipt writes: the receipt's own fields; its slip, date, reagent and
// operator stay.
struct InboundEdit {
  qint64 movement_id = 0;
  QString batch{};
  QDate expiry{};
  QString place{};
  QString invoice_number{};  // stored as given
  qint64 supplier_id = 0;
  QString supplier_name{};  // as the window showed it, to name it when deleted meanwhile
  double quantity = 0;
  double price = 0;
  QString outer_package{};
  QString inner_package{};
  QString acceptance{};
  QString highest_temperature{};
  QString lowest_temperature{};
  QString recorder_file{};
};

// Rewrites the receipt and its stock row (which takes the new quantity as its whole remaining
// quantity) and writes the log row, or nothing: NotFound when the row is gone or no receipt,
// InUse when an issue or a loss refers to it, Deleted when the supplier or storage place chosen
// was deleted meanwhile, TooLong when a text does not fit,
// TooLarge when quantity x price is beyond the line limit.
platform::WriteResult update_receipt(platform::Database& db, const InboundEdit& edit, const QString& log_event);
// Deletes the receipt and its stock row and writes the log row, or nothing; the same refusals.
platform::WriteResult cancel_receipt(platform::Database& db, qint64 movement_id, const QString& log_event);

}  // namespace receiving
