#pragma once
// The statements of the warnings: the start-up switch and counts, the lists of the warning
// window's three pages and of the department warnings, and the two changes the window makes
// (an order's missing goods arrived; a document's picture and expiry renewed).
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "platform/database.h"
#include "stock/warning_rules.h"

namespace stock {

// The day warnings are judged on: the desktop clock's date.
QDate warning_today();

// KZXX.JSCK of the settings row, deciphered; empty when the row is missing or unreadable.
QString read_startup_switch(const platform::Database& db, const QString& settings_key);

// How many rows the set holds; nullopt when the query failed.
std::optional<qint64> count_rows(const platform::Database& db, const RowSet& set);

// The nine counts of the start-up check added up (near expiry by the fixed 60 days). A count
// that fails adds nothing.
qint64 count_startup_warnings(const platform::Database& db, const QDate& today);
// True when the start-up counts of today find at least one warning. Asks each class only whether
// it has a row, stopping at the first that has: nothing at login grows with the batches kept.
bool count_warnings(const platform::Database& db);
bool any_startup_warning(const platform::Database& db, const QDate& today);

// ---- stock warnings ----

struct ExpiryRow {
  QString name, spec, batch;
  QDateTime expiry;  // invalid when the batch has none
  QString maker;     // empty when the reagent's manufacturer is unknown
  double quantity = 0, price = 0;
  QString unit, group;
};
// Batches of the Expired or NearExpiry class, in pinyin order of their reagents, a reagent's by
// expiry; as texts for long lists, each row made into an ExpiryRow by expiry_row_at when it is
// needed.
platform::TextTable list_expiry_texts(const platform::Database& db, WarningClass c, const QDate& today,
                                      int near_expiry_days, bool* ok = nullptr);
ExpiryRow expiry_row_at(const platform::TextTable& table, int row);
std::vector<ExpiryRow> list_expiry_rows(const platform::Database& db, WarningClass c, const QDate& today,
                                        int near_expiry_days, bool* ok = nullptr);

// The same batches for the window's list: their keys at once, a row's texts with its block of
// rows when the grid first shows or reads it. The list opens at every login and holds every
// expired batch never written off.
class ExpiryListing {
 public:
  ExpiryListing() = default;
  ExpiryListing(const platform::Database& db, WarningClass c, const QDate& today, int near_expiry_days,
                bool* ok = nullptr, int block_size = platform::BlockTexts::kBlock);
  int size() const { return rows_.size(); }
  // An empty row when the batch is gone since the keys were read.
  ExpiryRow row(int row) const;

 private:
  platform::KeyedRows rows_;
};

struct LimitRow {
  QString name, spec, maker, group;
  double total = 0;  // the reagent's stock over all its batches; 0 for zero stock
  QString unit;
  std::optional<double> lower, upper;
};
// Reagents of the BelowLimit, AboveLimit or ZeroStock class, in pinyin order (also as texts).
platform::TextTable list_limit_texts(const platform::Database& db, WarningClass c, bool* ok = nullptr);
LimitRow limit_row_at(const platform::TextTable& table, int row);
std::vector<LimitRow> list_limit_rows(const platform::Database& db, WarningClass c, bool* ok = nullptr);

// ---- order shortages ----

// Order numbers with at least one short line, in order-number order.
QStringList list_shortage_orders(const platform::Database& db, bool* ok = nullptr);

struct ShortageLine {
  qint64 id = 0;
  QString name, spec, maker, supplier, group, unit;
  double ordered = 0, arrived = 0, price = 0;
};
// The order's short lines by 序号.
std::vector<ShortageLine> list_shortage_lines(const platform::Database& db, const QString& order_number,
                                              bool* ok = nullptr);

// The missing goods of these lines have arrived: each line's 到货数量 becomes its 拟采购量, all
// lines or none. NotFound when a line is gone.
platform::WriteStatus complete_shortage_lines(platform::Database& db, const std::vector<qint64>& line_ids);

// ---- certificates and licences ----

struct ExpiredDocument {
  qint64 key = 0;
  QString name;   // the reagent's or the partner's 名称
  QString spec;   // reagents only
  QString maker;  // reagents only
  QDateTime expiry;
};
// In pinyin order of the names.
std::vector<ExpiredDocument> list_expired_documents(const platform::Database& db, const DocumentKind& kind,
                                                    const QDate& today, bool* ok = nullptr);

struct DocumentRecord {
  QString picture_path;
  QDateTime expiry;  // invalid when there is none
};
std::optional<DocumentRecord> read_document(const platform::Database& db, const DocumentKind& kind, qint64 key);

// Stores the document's picture path and expiry date (none: no date). TooLong for a path
// longer than its column, NotFound when the record is gone.
platform::WriteStatus save_document(platform::Database& db, const DocumentKind& kind, qint64 key,
                                    const QString& picture_path, const std::optional<QDate>& expiry);

// ---- department warnings ----

// The department's three counts added up; a count that fails adds nothing.
qint64 count_department_warnings(const platform::Database& db, int department_id, const QDate& today);

struct DepartmentExpiryRow {
  QString name, spec, batch;
  QDateTime expiry;
  QString maker;
  double quantity = 0, price = 0;
  QString unit, approval;
  double amount() const { return quantity * price; }
};
// The department's batches of the Expired or NearExpiry class in pinyin order of their reagents,
// then by expiry (also as texts).
platform::TextTable list_department_expiry_texts(const platform::Database& db, DepartmentClass c, int department_id,
                                                 const QDate& today, bool* ok = nullptr);
// The columns from `first` on.
DepartmentExpiryRow department_expiry_row_at(const platform::TextTable& table, int row, int first = 0);
// The row as the department's expiry lists show it, numbered `number`.
QStringList department_expiry_row_texts(int number, const DepartmentExpiryRow& row);
// The listed batches' amounts summed exactly; nullopt when uncounted.
std::optional<double> department_expiry_total(const platform::TextTable& table);
std::vector<DepartmentExpiryRow> list_department_expiry(const platform::Database& db, DepartmentClass c,
                                                        int department_id, const QDate& today, bool* ok = nullptr);

struct DepartmentZeroRow {
  QString name, spec, maker, unit, group, approval;
};
// In pinyin order.
platform::TextTable list_department_zero_texts(const platform::Database& db, int department_id, const QDate& today,
                                               bool* ok = nullptr);
DepartmentZeroRow department_zero_row_at(const platform::TextTable& table, int row);
std::vector<DepartmentZeroRow> list_department_zero_stock(const platform::Database& db, int department_id,
                                                          const QDate& today, bool* ok = nullptr);

}  // namespace stock
