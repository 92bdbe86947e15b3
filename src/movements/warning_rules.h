#pragma once
// Which rows each warning is about, written once. The start-up check, the warning window's
// counts and its lists all build their statements from these row sets, so a count and its list
// can never disagree.
//
// Aliases the row sets use, which a caller's columns and joins may name:
//   s  库存表 or 部门库存 (stock batches)    r  试剂信息表
//   t  per-reagent stock totals (试剂ID, 总量)  o  订单明细
//   d  the table holding a document (试剂信息表, 供应商 or 厂商)
#include <QDate>
#include <QString>
#include <QVariantList>
#include <vector>

namespace core {
struct Right;
}

namespace movements {

enum class WarningClass {
  Expired,             // batches: expiry_state Expired
  NearExpiry,          // batches: expiry_state NearExpiry
  BelowLimit,          // reagents with stock: total below 下限
  AboveLimit,          // reagents with stock: total above 上限
  ZeroStock,           // reagents in use without any stock row
  OrderShortage,       // order lines: 到货数量 below 拟采购量
  ReagentCertificate,  // reagents: 证书效期 on or before today
  SupplierLicence,     // suppliers: any of their four licences on or before today
  MakerLicence,        // manufacturers: likewise
};

// The start-up check judges near expiry by a fixed number of days, whatever the setting.
inline constexpr int kStartupNearExpiryDays = 60;
// The department warnings always do.
inline constexpr int kDepartmentNearExpiryDays = 60;

// A row set: the FROM part (tables and the joins the condition needs), the WHERE condition and
// its bound values in order.
//
// A set of stock rows also holds the rows naming a reagent that is not stored (older stores hold
// them): a second part read after the first, so that the first keeps its plan along the
// reagents. Such a set's condition names only the stock rows; its second part joins the reagent
// LEFT (r's columns NULL) and its rows show under unstored_reagent_name().
struct RowSet {
  QString from;
  QString where;
  QVariantList params;
  QString whole_from{};  // the stock rows alone, whatever their reagent; empty: no second part
  QString orphan_key{};  // the column naming the reagent in whole_from

  bool has_orphans() const { return !whole_from.isEmpty(); }
  // Both parts at once where the set has two: its stock rows need no reagent to be counted.
  QString count_sql() const;
  // whole_from with the reagent joined LEFT.
  QString orphans_from() const;
  // "SELECT <columns> <from> <joins> WHERE <where> <tail>"
  QString select_sql(const QString& columns, const QString& joins = {}, const QString& tail = {}) const;
  // The same over the rows whose reagent is not stored, r.试剂名称 in the columns shown as
  // unstored_reagent_name(); no rows when the set has none. Bound values: params.
  QString orphan_sql(const QString& columns, const QString& joins = {}, const QString& tail = {}) const;
};

// The name shown for a reagent that is not stored: "试剂<its number>(已删除)", as an SQL
// expression over the column naming it.
QString unstored_reagent_name(const QString& key_column);
// Stock batches meeting `where` (which names only s), both parts.
RowSet stock_batches(const QString& where, const QVariantList& params);

RowSet warning_rows(WarningClass c, const QDate& today, int near_expiry_days);
// The most near-expiry days the setting takes: ten years.
inline constexpr int kMaxNearExpiryDays = 3650;
// The last day of a near-expiry list: today plus the days, kept within 0 to kMaxNearExpiryDays so
// that the date stays a four-digit year (dates are compared as texts).
QDate near_expiry_bound(const QDate& today, int days);

// The one rule of every expiry list, count and colour: a batch has expired on its expiry day
// (the day itself included, whatever time is stored), and is near expiry from tomorrow up to
// and including near_expiry_bound. A batch without an expiry is neither.
enum class ExpiryState { Current, Expired, NearExpiry };
ExpiryState expiry_state(const QDate& expiry, const QDate& today, int near_expiry_days);
// The same rule on a stored date-time column: the condition and its bound values.
struct ExpiryCondition {
  QString sql;
  QVariantList params;
};
ExpiryCondition expiry_condition(ExpiryState state, const QString& column, const QDate& today, int near_expiry_days);
// Every reagent with at least one stock row and its total (the limit classes without their
// condition); the totals of reagents not stored as the second part.
RowSet reagent_stock_totals();

// The documents whose expiry the warnings watch: the reagents' registration certificate and
// the four licences of suppliers and of manufacturers. Tables and columns come only from here.
struct DocumentKind {
  int number;           // 1-9, the kind's item in the certificate tree
  const char* caption;  // the tree's text
  const char* table;
  const char* key;      // key column
  const char* path;     // picture path column
  const char* expiry;   // expiry date column
};
const std::vector<DocumentKind>& document_kinds();
// nullptr for a number that names no kind.
const DocumentKind* document_kind(int number);
// The right that lets a user change the kind's documents.
const core::Right& document_right(const DocumentKind& kind);
// Rows of the kind's table whose document has expired (on or before today), as alias d.
RowSet expired_documents(const DocumentKind& kind, const QDate& today);

enum class DepartmentClass {
  Expired,     // the department's batches: expiry_state Expired
  NearExpiry,  // the department's batches: expiry_state NearExpiry within 60 days
  ZeroStock,   // reagents in use issued to the department of which it holds no batch
};

RowSet department_rows(DepartmentClass c, const QDate& today, int department_id);

}  // namespace movements
