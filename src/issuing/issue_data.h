#pragma once
// The statements of the issuing and loss pages: the stock search and the batches by expiry, a
// batch's receipt date, an issue written as one transaction, and the slip lines and slip tree of
// issue and loss movements.
#include <QDate>
#include <QDateTime>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

#include "movements/slip_numbers.h"
#include "movements/stock_draw_data.h"
#include "movements/warning_rules.h"
#include "platform/database.h"

namespace issuing {

// One stock row (one received batch with stock left) as the search grid lists it.
struct StockLine {
  qint64 stock_id = 0;
  qint64 reagent_id = 0;
  QString batch;
  QString expiry;  // the stored date-time text; empty when the batch has none
  double quantity = 0;
  double price = 0;
  QString storage_place;
  qint64 supplier_id = 0;
  qint64 inbound_id = 0;
  QString name;
  QString pinyin_code;
  QString specification;
  QString unit;
  QString barcode;
  QString approval_number;
  QString maker_id;  // the reagent's 厂商ID as text, empty when it has none
  QString maker_name;
};

enum class StockColumn { Name, PinyinCode, Barcode };

// Stock rows above zero whose reagent's column holds the text anywhere (taken literally), by
// reagent name and then expiry. *ok (when given) tells a failed query from no match.
std::vector<StockLine> search_stock(const platform::Database& db, StockColumn column, const QString& text,
                                    bool* ok = nullptr);
StockLine stock_line_at(const platform::TextTable& table, int row);

// The stock rows a search found, in listing order. Only their keys are read at once; a row's texts
// are read with its block of neighbours when first needed, so a letter that finds tens of thousands
// of batches costs what is shown. A row gone meanwhile reads as an empty line (stock_id 0).
class FoundStock {
 public:
  static constexpr int kBlock = platform::BlockTexts::kBlock;  // every search reads one block

  FoundStock() = default;
  FoundStock(const platform::Database& db, std::vector<qint64> stock_ids, int block_size = kBlock);
  // A listing of `size` rows of which the first block is read (its rows as stock_line_at reads
  // them, in listing order); all_ids reads every key of the listing when a row past it is first
  // needed.
  FoundStock(const platform::Database& db, platform::TextTable first_rows, int size,
             std::function<std::vector<qint64>()> all_ids, int block_size = kBlock);
  int size() const { return rows_.size(); }
  StockLine line(int row) const;

 private:
  platform::KeyedRows rows_;
};
FoundStock search_found_stock(const platform::Database& db, StockColumn column, const QString& text, bool* ok = nullptr,
                              int block_size = FoundStock::kBlock);
// Runs what a page's first search runs (its statements prepared, the reagents' codes and names
// and a first block of stock read), so that the first keystroke costs what the later ones do.
void warm_stock_search(const platform::Database& db);

// Stock rows whose expiry (as alias s.有效期) meets the condition, by expiry. Whatever their
// quantity: the loss page lists them to write off.
std::vector<StockLine> stock_expiring(const platform::Database& db, const movements::ExpiryCondition& when,
                                      bool* ok = nullptr);
FoundStock stock_expiring_found(const platform::Database& db, const movements::ExpiryCondition& when,
                                bool* ok = nullptr);

// 登记日期 of the movement (the batch's receipt); none when it cannot be read.
std::optional<QDateTime> receipt_date(const platform::Database& db, qint64 movement_id);

// One issue as the page hands it over.
struct IssueLine {
  QString slip_number;
  QDate issue_date;
  qint64 reagent_id = 0;
  QString batch;
  QString expiry;  // stored text of the batch's expiry, written as it is
  double quantity = 0;
  double price = 0;
  QString department;
  qint64 department_id = 0;
  QString person;
  qint64 supplier_id = 0;
  qint64 operator_id = 0;
  qint64 inbound_id = 0;
  QString storage_place;
  QString maker_id;  // empty: none stored
  QString maker_name;  // as the page listed it, to name it when deleted meanwhile
};

// What an issue came to (movements/stock_draw_data.h).
using IssueStatus = movements::DrawWriteStatus;
using IssueResult = movements::DrawWrite;

// The rows an issue names (department, recipient, maker), checked to be still stored.
std::vector<core::NamedRow> issue_named_rows(const IssueLine& line);
// Writes the issue movement (申领入库 0), draws the batch's stock down and, when a log text is
// given, writes the operation-log row: all of it or nothing. `names_checked`: the caller checked
// issue_named_rows(line) in the transaction this runs in (a batch checks all its lines at once).
IssueResult issue_stock(platform::Database& db, const IssueLine& line, const std::optional<QString>& log_event,
                        bool names_checked = false);

// ---- slip grid and slip tree ----

// One movement as the slip grid shows it.
struct SlipLine {
  qint64 movement_id = 0;
  QString date;  // stored texts
  QString name;
  QString specification;
  QString batch;
  QString expiry;
  QString department;
  QString person;
  double quantity = 0;
  double price = 0;
  QString unit;
  QString operator_name;  // empty when the operator matches no user
  QString group;
  QString slip_number;
  qint64 inbound_id = 0;
  int confirmed = 0;  // 申领入库
  QString reason;     // 报损原因
  double amount() const { return quantity * price; }
};

// How the slip tree groups a month's movements.
enum class SlipOrganisation { SlipNumber = 0, Department = 1, Person = 2, Reason = 3 };

// The slip lists and the tree's lists set *ok (when given) to whether their read ran to its end:
// a slip that failed to list is no empty slip.
// Movements of any kind that carry the slip number, in the order they were written.
std::vector<SlipLine> slip_lines(const platform::Database& db, const QString& slip_number, bool* ok = nullptr);
// The kind's movements of a year, or of a month (month 1..12).
std::vector<SlipLine> period_lines(const platform::Database& db, movements::MovementKind kind, int year, int month = 0,
                                   bool* ok = nullptr);
// The kind's movements of a month whose department, recipient or reason is the text.
std::vector<SlipLine> organisation_lines(const platform::Database& db, movements::MovementKind kind,
                                         SlipOrganisation organisation, const QString& text, int year, int month,
                                         bool* ok = nullptr);

// Years and months that have movements of the kind, ascending; leaves of a month (slip numbers,
// departments, recipients or reasons), ascending.
std::vector<int> movement_years(const platform::Database& db, movements::MovementKind kind, bool* ok = nullptr);
std::vector<int> movement_months(const platform::Database& db, movements::MovementKind kind, int year,
                                 bool* ok = nullptr);
std::vector<QString> month_leaves(const platform::Database& db, movements::MovementKind kind,
                                  SlipOrganisation organisation, int year, int month, bool* ok = nullptr);

}  // namespace issuing
