/*
 * Builds the SQL text and bound values behind the expiry, limit, stock, order and document
 * warnings; no statement is run here. warning_rows and department_rows turn a class into a RowSet,
 * whose methods wrap it into a list of stored reagents' rows, a list of rows naming unstored ones,
 * or a count. The three forms repeat the same condition, so one params list serves them all,
 * provided its order follows the question marks. Batch expiry goes through expiry_condition, the
 * SQL twin of expiry_state: a change to one needs the same change in the other.
 */
#include "movements/warning_rules.h"

#include <algorithm>

#include <QStringList>

#include "core/permissions.h"
#include "platform/database.h"
#include "schema/vocabulary.h"

namespace movements {

namespace {

// Stock rows whose reagent is stored, read along the reagents; those naming one that is not, apart.
const QString kStockJoin = QStringLiteral("FROM 库存表 s JOIN 试剂信息表 r ON r.试剂ID = s.试剂ID");
// Summed before any join, giving one row per reagent. COALESCE makes a reagent whose quantities
// are all NULL total 0; a NULL total would meet neither limit condition.
const QString kTotals = QStringLiteral("(SELECT 试剂ID, SUM(COALESCE(数量, 0)) AS 总量 FROM 库存表 GROUP BY 试剂ID) t");
// Has to stay below kTotals: these constants are initialised in order of definition. The inner
// join leaves out reagents without a stock row, which belong to ZeroStock, not BelowLimit.
const QString kTotalsJoin =
    QStringLiteral("FROM 试剂信息表 r JOIN ") + kTotals + QStringLiteral(" ON t.试剂ID = r.试剂ID");
const QString kTotalsWhole = QStringLiteral("FROM ") + kTotals;
// Quantities within this of each other count as equal (platform::kTolerance).
const QString kTolerance = QStringLiteral("0.0000001");

QString utf8(const char* text) { return QString::fromUtf8(text); }

// Any of the table's documents expired; one bound "today" per document.
RowSet any_expired_document(const char* table, const QDate& today) {
  RowSet set{QStringLiteral("FROM %1 d").arg(utf8(table)), {}, {}};
  QStringList terms;
  // For 供应商 this takes kinds 2 to 5: four terms and four bound dates. A NULL expiry date makes its
  // term not true, so a missing date does not count as expired.
  for (const DocumentKind& kind : document_kinds()) {
    if (qstrcmp(kind.table, table) != 0) continue;
    terms << QStringLiteral("d.%1 <= ?").arg(utf8(kind.expiry));
    set.params << platform::sql_date(today);
  }
  set.where = QStringLiteral("(") + terms.join(QStringLiteral(" OR ")) + QStringLiteral(")");
  return set;
}

}  // namespace

// The two-part count puts whole_from in place of from, where r does not exist, so a condition
// naming r would fail here.
QString RowSet::count_sql() const {
  return has_orphans() ? RowSet{whole_from, where, {}}.select_sql(QStringLiteral("COUNT(*)"))
                       : select_sql(QStringLiteral("COUNT(*)"));
}

// Still returns the rows with a stored reagent as well; orphan_sql adds the IS NULL test that
// drops them.
QString RowSet::orphans_from() const {
  return whole_from + QStringLiteral(" LEFT JOIN 试剂信息表 r ON r.试剂ID = ") + orphan_key;
}

QString RowSet::orphan_sql(const QString& columns, const QString& joins, const QString& tail) const {
  // The condition stays behind "1 = 0" so that its question marks still match params and callers
  // can bind as usual.
  if (!has_orphans())
    return RowSet{from, QStringLiteral("1 = 0 AND (") + where + QStringLiteral(")"), {}}.select_sql(columns, joins,
                                                                                                    tail);
  QString shown = columns;
  shown.replace(QStringLiteral("r.试剂名称"), unstored_reagent_name(orphan_key));
  // Without the parentheses, an OR inside the condition would let rows with a stored reagent
  // through.
  return RowSet{orphans_from(), QStringLiteral("r.试剂ID IS NULL AND (") + where + QStringLiteral(")"), {}}.select_sql(
      shown, joins, tail);
}

QString unstored_reagent_name(const QString& key_column) {
  return QStringLiteral("('试剂' || ") + key_column + QStringLiteral(" || '(已删除)')");
}

RowSet stock_batches(const QString& where, const QVariantList& params) {
  return {kStockJoin, where, params, QStringLiteral("FROM 库存表 s"), QStringLiteral("s.试剂ID")};
}

// The condition must not be empty, as WHERE is always written; sets without one pass "1 = 1". A
// placeholder in columns or joins would come before those of params, one in tail after them.
QString RowSet::select_sql(const QString& columns, const QString& joins, const QString& tail) const {
  QString sql = QStringLiteral("SELECT ") + columns + QLatin1Char(' ') + from;
  if (!joins.isEmpty()) sql += QLatin1Char(' ') + joins;
  sql += QStringLiteral(" WHERE ") + where;
  if (!tail.isEmpty()) sql += QLatin1Char(' ') + tail;
  return sql;
}

QDate near_expiry_bound(const QDate& today, int days) { return today.addDays(std::clamp(days, 0, kMaxNearExpiryDays)); }

// With today 10 March and 60 days the bound is 9 May: 10 March is Expired, 11 March to 9 May
// NearExpiry, 10 May Current.
ExpiryState expiry_state(const QDate& expiry, const QDate& today, int near_expiry_days) {
  if (!expiry.isValid()) return ExpiryState::Current;
  if (expiry <= today) return ExpiryState::Expired;
  return expiry <= near_expiry_bound(today, near_expiry_days) ? ExpiryState::NearExpiry : ExpiryState::Current;
}

ExpiryCondition expiry_condition(ExpiryState state, const QString& column, const QDate& today, int near_expiry_days) {
  // Midnight of the day after each bound: a time stored with the date keeps the batch in its day.
  const QString tomorrow = platform::sql_date(today.addDays(1));
  switch (state) {
    case ExpiryState::Expired: return {column + QStringLiteral(" < ?"), {tomorrow}};
    // Starts where Expired ends, so no batch is in both. With 0 days both bounds are tomorrow and
    // nothing matches.
    case ExpiryState::NearExpiry:
      return {column + QStringLiteral(" >= ? AND ") + column + QStringLiteral(" < ?"),
              {tomorrow, platform::sql_date(near_expiry_bound(today, near_expiry_days).addDays(1))}};
    case ExpiryState::Current: break;
  }
  return {QStringLiteral("1 = 0"), {}};
}

RowSet warning_rows(WarningClass c, const QDate& today, int near_expiry_days) {
  switch (c) {
    case WarningClass::Expired:
    case WarningClass::NearExpiry: {
      const ExpiryCondition e =
          expiry_condition(c == WarningClass::Expired ? ExpiryState::Expired : ExpiryState::NearExpiry,
                           QStringLiteral("s.有效期"), today, near_expiry_days);
      return stock_batches(e.sql, e.params);
    }
    case WarningClass::BelowLimit:
      // A total of 9.99999995 against a limit of 10 is not below it. A NULL limit makes the
      // comparison not true, so the reagent is not listed.
      return {kTotalsJoin, QStringLiteral("t.总量 < r.下限 - ") + kTolerance, {}};
    case WarningClass::AboveLimit:
      return {kTotalsJoin, QStringLiteral("t.总量 > r.上限 + ") + kTolerance, {}};
    case WarningClass::ZeroStock:
      // NOT EXISTS, not NOT IN: a stock row without a reagent must not empty the class.
      return {QStringLiteral("FROM 试剂信息表 r"),
              QStringLiteral("r.停用 = ? AND NOT EXISTS (SELECT 1 FROM 库存表 s WHERE s.试剂ID = r.试剂ID)"),
              {schema::kReagentInUse}};
    case WarningClass::OrderShortage:
      // With 10 planned and 7 arrived the difference is -3 and the line is listed; a NULL in
      // either column leaves it out.
      return {QStringLiteral("FROM 订单明细 o"), QStringLiteral("o.到货数量 - o.拟采购量 < -") + kTolerance, {}};
    case WarningClass::ReagentCertificate:
      // Dereferenced unchecked: kind 1 must stay in document_kinds.
      return expired_documents(*document_kind(1), today);
    case WarningClass::SupplierLicence:
      return any_expired_document("供应商", today);
    case WarningClass::MakerLicence:
      return any_expired_document("厂商", today);
  }
  return {};
}

RowSet reagent_stock_totals() {
  // The second part is also one row per reagent number, since whole_from is the grouped totals and
  // not the stock rows.
  return {kTotalsJoin, QStringLiteral("1 = 1"), {}, kTotalsWhole, QStringLiteral("t.试剂ID")};
}

const std::vector<DocumentKind>& document_kinds() {
  // Built on the first call and never changed, so the pointers document_kind returns stay valid.
  static const std::vector<DocumentKind> kinds = {
      {1, "试剂信息-医疗器械注册证", "试剂信息表", "试剂ID", "注册证", "证书效期"},
      {2, "供应商-组织机构代码证", "供应商", "供应商ID", "组织机构", "组织效期"},
      {3, "供应商-企业法人证", "供应商", "供应商ID", "法人营业执照", "法人效期"},
      {4, "供应商-税务登记证", "供应商", "供应商ID", "税务登记", "税务效期"},
      {5, "供应商-医疗器械经营许可证", "供应商", "供应商ID", "器械许可", "经许效期"},
      {6, "生产厂家-组织机构代码证", "厂商", "厂商ID", "组织机构", "组织效期"},
      {7, "生产厂家-营业执照", "厂商", "厂商ID", "法人营业执照", "营业效期"},
      {8, "生产厂家-医疗器械生产许可证", "厂商", "厂商ID", "生产许可证", "生许效期"},
      {9, "生产厂家-医疗器械经营许可证", "厂商", "厂商ID", "经营许可证", "经许效期"},
  };
  return kinds;
}

const DocumentKind* document_kind(int number) {
  for (const DocumentKind& kind : document_kinds())
    if (kind.number == number) return &kind;
  return nullptr;
}

const core::Right& document_right(const DocumentKind& kind) {
  if (qstrcmp(kind.table, "供应商") == 0) return core::rights::kSuppliers;
  if (qstrcmp(kind.table, "厂商") == 0) return core::rights::kManufacturers;
  // Every table other than the two above ends here, so a kind on a new table needs its own branch.
  return core::rights::kReagentCatalogue;
}

RowSet expired_documents(const DocumentKind& kind, const QDate& today) {
  return {QStringLiteral("FROM %1 d").arg(utf8(kind.table)), QStringLiteral("d.%1 <= ?").arg(utf8(kind.expiry)),
          {platform::sql_date(today)}};
}

RowSet department_rows(DepartmentClass c, const QDate& today, int department_id) {
  const QString stock = QStringLiteral("FROM 部门库存 s JOIN 试剂信息表 r ON r.试剂ID = s.试剂ID");
  switch (c) {
    case DepartmentClass::Expired:
    case DepartmentClass::NearExpiry: {
      const ExpiryCondition e =
          expiry_condition(c == DepartmentClass::Expired ? ExpiryState::Expired : ExpiryState::NearExpiry,
                           QStringLiteral("s.有效期"), today, kDepartmentNearExpiryDays);
      // The department's question mark precedes those of the expiry condition, hence its id is
      // bound first.
      return {stock, QStringLiteral("s.部门ID = ? AND ") + e.sql, QVariantList{department_id} + e.params,
              QStringLiteral("FROM 部门库存 s"), QStringLiteral("s.试剂ID")};
    }
    // The IN part limits the list to reagents once issued to the department; without it every
    // reagent in use that it never received would appear. The department id is bound twice, on
    // either side of the issuing flag.
    case DepartmentClass::ZeroStock:
      // Only the department's own stock counts: another department's batch is no use here.
      // DISTINCT lets the server drop repeats along the index's order instead of hashing every
      // issue of the department.
      return {QStringLiteral("FROM 试剂信息表 r"),
              QStringLiteral("r.停用 = ? AND r.试剂ID IN (SELECT DISTINCT m.试剂ID FROM 试剂变动 m WHERE m.库存部门ID = ? "
                             "AND m.变动标志 = ?) AND NOT EXISTS (SELECT 1 FROM 部门库存 s WHERE s.部门ID = ? "
                             "AND s.试剂ID = r.试剂ID)"),
              {schema::kReagentInUse, department_id, schema::kFlagIssuing, department_id}};
  }
  return {};
}

}  // namespace movements
