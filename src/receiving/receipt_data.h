#pragma once
// The statements of the receiving page: its lists, the reagent search, the latest receipt of a
// reagent, and a receipt written as one transaction.
#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "platform/database.h"

namespace receiving {

// An item of a combo box list: its text and the row key kept as its value.
struct ListItem {
  qint64 id = 0;
  QString text;
};

// The lists below set *ok (when given) to whether their read ran to its end; a failed one is empty.
// Suppliers in use ('使用中'), in pinyin order.
std::vector<ListItem> suppliers_in_use(const platform::Database& db, bool* ok = nullptr);
// Storage places (lookup values of category 5), in their display order.
std::vector<ListItem> storage_places(const platform::Database& db, bool* ok = nullptr);

// A reagent as the search grid lists it.
struct ReagentHit {
  qint64 reagent_id = 0;
  QString pinyin_code;
  QString name;
  QString barcode;
  QString specification;
  QString unit;
  QString group;
  QString approval_number;
  QString maker_name;  // empty when the reagent has no maker row
  QString maker_id;    // the reagent's 厂商ID as text, empty when it has none
};

enum class SearchColumn { Name, PinyinCode, Barcode };

// Reagents received from a supplier on the days from..to (both included).
struct SupplierPeriod {
  qint64 supplier_id = -1;  // -1: no supplier chosen, which matches nobody
  QDate from;
  QDate to;
};

struct ReagentSearch {
  std::optional<SearchColumn> column;  // none: every in-use reagent
  QString text;                        // searched for as a part of the column, taken literally
  bool exact = false;                  // the column must equal the text (a scanned barcode)
  std::optional<SupplierPeriod> received_from;
};

// In-use reagents ('1') that match, in pinyin order: one statement, the maker's name joined in.
std::vector<ReagentHit> search_reagents(const platform::Database& db, const ReagentSearch& search);
// Distinct groups of the in-use reagents, in order.
QStringList reagent_groups(const platform::Database& db, bool* ok = nullptr);
std::vector<ReagentHit> reagents_of_group(const platform::Database& db, const QString& group);
// The same two lists as the grid shows them: every reagent's key is read at once, a row's texts
// with its block of rows when it is first shown or read (one letter finds thousands). A row's
// texts have the columns in ReagentHit's order (the reagent's key first, the maker's key last); a
// reagent deleted since the listing reads as no row.
class FoundReagents {
 public:
  FoundReagents() = default;
  FoundReagents(const platform::Database& db, const QString& keys_sql, const QVariantList& params, bool* ok = nullptr,
                int block_size = platform::BlockTexts::kBlock);
  int size() const { return int(ids_.size()); }
  platform::BlockTexts::Place row(int row) const { return texts_.at(ids_, row); }

 private:
  std::vector<qint64> ids_;
  platform::BlockTexts texts_;
};
FoundReagents find_reagents(const platform::Database& db, const ReagentSearch& search, bool* ok = nullptr,
                            int block_size = platform::BlockTexts::kBlock);
FoundReagents find_reagents_of_group(const platform::Database& db, const QString& group, bool* ok = nullptr);

struct LatestReceipt {
  double price = 0;
  QString storage_place;
};
// The receipt with the latest 登记日期 (the last saved one among those of that date); none when
// the reagent has none or the query fails, which *ok (when given) tells apart.
std::optional<LatestReceipt> latest_receipt(const platform::Database& db, qint64 reagent_id, bool* ok = nullptr);

// One received batch as the page hands it over.
struct ReceiptLine {
  QString slip_number;
  QString invoice_number;  // as typed; stored behind "NO:"
  QDate receiving_date;
  qint64 reagent_id = 0;
  QString maker_id;  // empty: none stored
  QString batch;
  QDate expiry;
  double quantity = 0;
  double price = 0;
  qint64 supplier_id = 0;
  qint64 operator_id = 0;
  QString storage_place;
  QString supplier_name;  // as the window showed them, to name one deleted meanwhile
  QString maker_name;
  QString outer_package;
  QString inner_package;
  QString acceptance;
  QString highest_temperature;
  QString lowest_temperature;
  QString recorder_file;
};

// Every text fits its column (the acceptance and cold-chain columns hold 10 characters, the
// recorder file's name 200, batch, slip, invoice and storage place 255); the database would not
// refuse longer texts, so the receipt does.
bool receipt_texts_fit(const ReceiptLine& line);
// The longest text an entry box may take for a receipt's column of 试剂变动 (the invoice number
// leaves room for its "NO:"), so that typing stops where the save would fail.
int receipt_entry_length(const QString& column);

// Writes the receiving movement, the batch's stock row (linked by the movement's own new key)
// and the operation-log row together, or nothing at all. The key is the movement's. NotFound:
// the reagent is no longer in the catalogue; Deleted: its supplier, maker or storage place is
// gone; TooLarge: a value beyond the line limit.
platform::WriteResult save_receipt(platform::Database& db, const ReceiptLine& line, const QString& log_event);

}  // namespace receiving
