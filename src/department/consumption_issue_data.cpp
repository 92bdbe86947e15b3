/*
 * Reads and writes a department's consumption issues over its stock table and its movement table.
 * An issue draws the quantity from the stock row and inserts a movement line in one transaction;
 * an undo deletes that line and returns the quantity, re-creating the stock row from the line's
 * own batch, expiry and price when the row is gone. Both find the stock row by department and
 * outbound movement id together. The other functions look up slip numbers, candidates and lines
 * for display.
 */
#include "department/consumption_issue_data.h"

#include <algorithm>
#include <cmath>

#include "core/named_rows.h"
#include "core/write_access.h"
#include "movements/slip_numbers.h"
#include "platform/period.h"
#include "platform/pinyin.h"
#include "platform/time_walk.h"
#include "schema/tables.h"

namespace department {
namespace {

// The only kind of department movement: a consumption issue.
const QString kIssueFlag = QStringLiteral("2");
const QString kTag = QStringLiteral("[出]");
// Three characters of tag, eight of date and the hyphen: in "[出]20240305-007" the counter starts
// at index 12.
constexpr int kDatedPrefix = 12;  // "[出]YYYYMMDD-"
// Quantities are doubles, so a batch drawn to nothing may miss zero slightly: 0.3 less 0.1 three
// times ends near -2.8e-17. Amounts within this distance of zero count as zero.
constexpr double kEpsilon = 1e-7;

// The whole number after the date; 0 when there is none.
int slip_counter(const QString& slip) {
  bool ok = false;
  // The tail "007" reads as 7. An empty or non-numeric tail fails the conversion and counts as 0;
  // the upper bound leaves room in an int for the caller that adds one.
  const qlonglong c = slip.mid(kDatedPrefix).toLongLong(&ok);
  return ok && c >= 0 && c < 1000000000 ? int(c) : 0;
}

// The result is joined into the SQL text, so it comes from this fixed list, while the searched
// text is bound as a parameter.
QString search_column(DepartmentSearch column) {
  switch (column) {
    case DepartmentSearch::Name: return QStringLiteral("r.试剂名称");
    case DepartmentSearch::PinyinCode: return QStringLiteral("r.拼音代码");
    case DepartmentSearch::Barcode: return QStringLiteral("r.条形码");
  }
  return {};
}

// The department's issue times, walked through the index on department and time.
platform::TimeColumn issue_times(int department_id) {
  return {QStringLiteral("部门试剂变动"), QStringLiteral("变动时间"), QStringLiteral("部门ID = ? AND 变动标志 = ?"),
          {department_id, kIssueFlag}};
}

// line_of reads these columns by position, so the two must change together. The inner join drops a
// line whose reagent row no longer exists.
const QString kLineColumns = QStringLiteral(
    "SELECT m.ID, m.出库ID, m.变动时间, r.试剂名称, r.规格, m.批号, m.数量, m.单价, r.单位, m.出库人员, m.单号, "
    "r.拼音代码 FROM 部门试剂变动 m JOIN 试剂信息表 r ON r.试剂ID = m.试剂ID ");

IssuedLine line_of(const platform::Row& row) {
  IssuedLine l;
  l.id = row.integer(0);
  l.outbound_id = row.integer(1);
  l.day = platform::date_from_sql(row.text(2));
  l.name = row.text(3);
  l.spec = row.text(4);
  l.batch = row.text(5);
  l.quantity = row.number(6);
  l.price = row.number(7);
  l.unit = row.text(8);
  l.person = row.text(9);
  l.slip = row.text(10);
  l.pinyin = row.text(11);
  return l;
}

// Distinct values of one column over a month. The column name goes into the SQL as it stands, so
// callers pass literals; GROUP BY removes duplicates and ORDER BY sorts them.
std::vector<QString> month_texts(const platform::Database& db, const QString& column, int department_id, int year,
                                 int month, bool* ok) {
  // The range is half open: a movement exactly at until_text() belongs to the next period.
  const platform::Period p = platform::period_of(year, month);
  std::vector<QString> texts;
  const bool read = db.for_each_row(QStringLiteral("SELECT ") + column +
                                        QStringLiteral(" FROM 部门试剂变动 WHERE 部门ID = ? AND 变动时间 >= ? "
                                                       "AND 变动时间 < ? AND 变动标志 = ? GROUP BY ") +
                                        column + QStringLiteral(" ORDER BY ") + column,
                                    {department_id, p.from_text(), p.until_text(), kIssueFlag},
                                    [&](const platform::Row& row) { texts.push_back(row.text(0)); });
  if (ok) *ok = read;
  // A read that broke off midway gives an empty list rather than part of the month.
  if (!read) texts.clear();
  return texts;
}

}  // namespace

std::optional<QString> suggested_department_slip(const platform::Database& db, int department_id, const QDate& day) {
  const QString prefix = kTag + day.toString(QStringLiteral("yyyyMMdd")) + QLatin1Char('-');
  bool ok = false;
  // Cutting the first character off the "contains" pattern removes its leading wildcard, so that a
  // slip has to start with the tag and date.
  const platform::TextTable slips = db.text_rows(
      QStringLiteral("SELECT 单号 FROM 部门试剂变动 WHERE 部门ID = ? AND 单号 LIKE ? ESCAPE '\\' AND 变动标志 = ? "
                     "GROUP BY 单号"),
      {department_id, platform::like_contains_pattern(prefix).mid(1), kIssueFlag}, &ok);
  if (!ok) return std::nullopt;
  int latest = 0;
  // The highest counter is taken as a number, not by text order, which would put "-1000" before
  // "-999". Slips with an unreadable tail count as 0, and the floor of 1 below turns a day without
  // slips into its first number.
  for (int i = 0; i < slips.size(); ++i) latest = std::max(latest, slip_counter(slips.text(i, 0)));
  return movements::format_slip_number(movements::MovementKind::Issuing, day, std::max(latest, 1));
}

std::optional<int> count_department_slip_lines(const platform::Database& db, int department_id, const QString& slip) {
  const QVariant n = db.scalar(
      QStringLiteral("SELECT count(*) FROM 部门试剂变动 WHERE 部门ID = ? AND 单号 = ? AND 变动标志 = ?"),
      {department_id, slip, kIssueFlag});
  // count(*) yields a row even when nothing matches, so an invalid value means a failed read and
  // not zero lines.
  if (!n.isValid()) return std::nullopt;
  return n.toInt();
}

QString next_department_slip(const QString& slip) {
  // "-009" becomes "-010", and "-999" becomes "-1000", because three digits are a minimum width. A
  // slip that ends right after the hyphen gets "001".
  const int next = slip_counter(slip) + 1;
  return slip.left(kDatedPrefix) + QStringLiteral("%1").arg(next, 3, 10, QLatin1Char('0'));
}

std::vector<IssueCandidate> search_department_stock(const platform::Database& db, int department_id,
                                                    DepartmentSearch column, const QString& text, bool* ok) {
  // One department's stock: a few thousand rows at most, whatever the text.
  const QString sql =
      QStringLiteral(
          "SELECT r.拼音代码, r.试剂名称, r.条形码, r.规格, s.批号, s.有效期, COALESCE(f.名称, ''), s.数量, "
          "s.单价, r.单位, r.试剂ID, s.出库ID, r.厂商ID "
          "FROM 部门库存 s JOIN 试剂信息表 r ON r.试剂ID = s.试剂ID LEFT JOIN 厂商 f ON f.厂商ID = r.厂商ID "
          "WHERE s.部门ID = ? AND ") +
      search_column(column) + QStringLiteral(" LIKE ? ESCAPE '\\' ORDER BY ") + schema::reagent_pinyin_order() +
      QStringLiteral(", r.试剂ID, s.有效期, s.ID");
  // The row reader below takes the columns by position in the SELECT above. The left join keeps
  // stock whose maker is missing, with an empty maker name, and the trailing s.ID fixes the order
  // of rows that are otherwise equal.
  return db.rows_of<IssueCandidate>(
      platform::Database::plan_once(sql),
      {department_id, platform::like_contains_pattern(text)},
      [](const platform::Row& row) {
        IssueCandidate c;
        c.pinyin = row.text(0);
        c.name = row.text(1);
        c.barcode = row.text(2);
        c.spec = row.text(3);
        c.batch = row.text(4);
        const QDate expiry = platform::date_from_sql(row.text(5));
        c.expiry = expiry.isValid() ? expiry.toString(QStringLiteral("yyyy-MM-dd")) : QString();
        c.maker = row.text(6);
        c.stock = row.number(7);
        c.price = row.number(8);
        c.unit = row.text(9);
        c.reagent_id = row.integer(10);
        c.outbound_id = row.integer(11);
        c.maker_id = row.integer(12);
        return c;
      },
      ok);
}

double department_stock_of(const platform::Database& db, int department_id, qint64 outbound_id) {
  return db.scalar(QStringLiteral("SELECT 数量 FROM 部门库存 WHERE 出库ID = ? AND 部门ID = ?"), {outbound_id, department_id})
      .toDouble();
}

QDateTime receipt_time_of(const platform::Database& db, qint64 outbound_id) {
  return platform::date_time_from_sql(
      db.scalar(QStringLiteral("SELECT 登记日期 FROM 试剂变动 WHERE 变动ID = ?"), {outbound_id}));
}

// Status starts as Failed, so the plain returns below report a refusal by the database. Nothing is
// kept unless commit() succeeds at the end, which is why each check may simply return.
IssueResult post_department_issue(platform::Database& db, const DepartmentIssue& issue) {
  IssueResult result;
  platform::Transaction tx(db, core::acting_user());
  if (!tx.active()) return result;
  const platform::ResultSet rs =
      db.query(QStringLiteral("SELECT 试剂ID, 批号, 有效期, 数量 FROM 部门库存 WHERE 出库ID = ? AND 部门ID = ?"),
               {issue.outbound_id, issue.department_id});
  if (!rs.ok()) return result;
  // A batch drawn to zero has its row deleted, so a missing row means nothing is left;
  // result.stock stays 0.
  if (rs.size() != 1) {
    result.status = IssueStatus::OverStock;
    return result;
  }
  const QString batch = rs.text(0, 1);
  if (!schema::texts_fit(QStringLiteral("部门试剂变动"), {QStringLiteral("单号"), QStringLiteral("批号"), QStringLiteral("出库人员")},
                         {issue.slip, batch, issue.person})) {
    result.status = IssueStatus::TooLong;
    result.stock = rs.number(0, 3);
    return result;
  }
  const core::NamedRowsCheck named =
      core::check_named_rows(db, {{schema::Target::Person, issue.person, issue.person}}, QStringLiteral("出库"));
  if (!named.ok) return result;
  if (!named.refusal.isEmpty()) {
    result.status = IssueStatus::Deleted;
    result.stock = rs.number(0, 3);
    result.refusal = named.refusal;
    return result;
  }
  // The draw is relative and guarded: a second workstation drawing on the same batch meanwhile
  // cannot take it below zero.
  if (!db.exec(QStringLiteral("UPDATE 部门库存 SET 数量 = 数量 - ? WHERE 出库ID = ? AND 部门ID = ? AND 数量 - ? > ?"),
               {issue.quantity, issue.outbound_id, issue.department_id, issue.quantity, -kEpsilon}))
    return result;
  // The guard in the WHERE decides: with 5 in stock, drawing 5 leaves 0, which is above -1e-7 and
  // passes, while drawing 6 gives -1, matches no row and changes nothing. The stock is then read
  // anew for the caller to show.
  if (db.changes() != 1) {
    result.status = IssueStatus::OverStock;
    result.stock = department_stock_of(db, issue.department_id, issue.outbound_id);
    return result;
  }
  // Reagent, batch and expiry are copied from the stock row into the line, since that row may be
  // deleted just below and an undo then rebuilds it from the line.
  const qint64 id = db.insert(
      QStringLiteral("INSERT INTO 部门试剂变动 (部门ID, 出库ID, 试剂ID, 变动标志, 变动时间, 单号, 批号, 有效期, 数量, 单价, "
                     "出库人员) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
      {issue.department_id, issue.outbound_id, rs.integer(0, 0), kIssueFlag, platform::sql_date(issue.day), issue.slip,
       batch, rs.value(0, 2), issue.quantity, issue.price, issue.person});
  if (id < 0) return result;
  const double left = float(department_stock_of(db, issue.department_id, issue.outbound_id));
  // A used-up row is removed, so that the stock search no longer lists it. The result then carries
  // an exact 0, which the page takes as the sign to drop its candidate.
  if (std::abs(left) <= kEpsilon) {
    if (!db.exec(QStringLiteral("DELETE FROM 部门库存 WHERE 出库ID = ? AND 部门ID = ?"),
                 {issue.outbound_id, issue.department_id}))
      return result;
  }
  if (!tx.commit()) return result;
  result.status = IssueStatus::Issued;
  result.stock = std::abs(left) <= kEpsilon ? 0 : left;
  result.line_id = id;
  return result;
}

UndoStatus undo_department_issue(platform::Database& db, int department_id, qint64 line_id) {
  platform::Transaction tx(db, core::acting_user());
  if (!tx.active()) return UndoStatus::Failed;
  // The values are fetched before the delete, as they are needed afterwards to restore the stock.
  const platform::ResultSet rs = db.query(
      QStringLiteral("SELECT 出库ID, 试剂ID, 批号, 有效期, 数量, 单价 FROM 部门试剂变动 WHERE ID = ? AND 部门ID = ?"),
      {line_id, department_id});
  if (!rs.ok()) return UndoStatus::Failed;
  if (rs.size() != 1) return UndoStatus::AlreadyGone;
  // The line goes first: of two undos of it, only the one that deleted it puts anything back.
  if (!db.exec(QStringLiteral("DELETE FROM 部门试剂变动 WHERE ID = ? AND 部门ID = ?"), {line_id, department_id}))
    return UndoStatus::Failed;
  // The line was there at the read but another undo deleted it in between; adding the quantity
  // here would restore it twice.
  if (db.changes() == 0) return UndoStatus::AlreadyGone;
  if (db.changes() != 1) return UndoStatus::Failed;
  const qint64 outbound = rs.integer(0, 0);
  // Undos of two lines of one used-up batch queue on the store's movement row here, so that
  // only the first re-creates the stock row and the second adds to it.
  if (!db.exec(QStringLiteral("UPDATE 试剂变动 SET 变动ID = 变动ID WHERE 变动ID = ?"), {outbound}))
    return UndoStatus::Failed;
  if (!db.exec(QStringLiteral("UPDATE 部门库存 SET 数量 = 数量 + ? WHERE 出库ID = ? AND 部门ID = ?"),
               {rs.number(0, 4), outbound, department_id}))
    return UndoStatus::Failed;
  // No stock row took the quantity, so the batch had been used up. Issuing 5 of 5 deleted the row;
  // undoing it inserts one with 5 again, under the same outbound id that later issues and undos
  // look for.
  if (db.changes() == 0) {
    const qint64 key = db.insert(
        QStringLiteral("INSERT INTO 部门库存 (部门ID, 试剂ID, 批号, 有效期, 数量, 单价, 出库ID) VALUES (?, ?, ?, ?, ?, ?, ?)"),
        {department_id, rs.integer(0, 1), rs.text(0, 2), rs.value(0, 3), rs.number(0, 4), rs.number(0, 5), outbound});
    if (key < 0) return UndoStatus::Failed;
  }
  return tx.commit() ? UndoStatus::Undone : UndoStatus::Failed;
}

std::vector<IssuedLine> slip_lines(const platform::Database& db, int department_id, const QString& slip, bool* ok) {
  return db.rows_of<IssuedLine>(
      kLineColumns + QStringLiteral("WHERE m.部门ID = ? AND m.单号 = ? ORDER BY m.变动时间, m.ID"), {department_id, slip},
      line_of, ok);
}

std::vector<IssuedLine> period_lines(const platform::Database& db, int department_id, int year, int month,
                                     const QString& person, bool* ok) {
  const platform::Period p = platform::period_of(year, month);
  QString sql = kLineColumns + QStringLiteral("WHERE m.部门ID = ? AND m.变动时间 >= ? AND m.变动时间 < ? AND m.变动标志 = ?");
  QVariantList params{department_id, p.from_text(), p.until_text(), kIssueFlag};
  // A null name means no filter, while an empty but non-null one still filters. The name is
  // appended last because its placeholder is the last in the statement.
  if (!person.isNull()) {
    sql += QStringLiteral(" AND m.出库人员 = ?");
    params << person;
  }
  return db.rows_of<IssuedLine>(sql + QStringLiteral(" ORDER BY m.变动时间, m.ID"), params, line_of, ok);
}

std::vector<int> issue_years(const platform::Database& db, int department_id, bool* ok) {
  return platform::years_holding(db, issue_times(department_id), ok);
}

std::vector<int> issue_months(const platform::Database& db, int department_id, int year, bool* ok) {
  return platform::months_holding(db, issue_times(department_id), year, ok);
}

std::vector<QString> issue_month_slips(const platform::Database& db, int department_id, int year, int month, bool* ok) {
  return month_texts(db, QStringLiteral("单号"), department_id, year, month, ok);
}

std::vector<QString> issue_month_persons(const platform::Database& db, int department_id, int year, int month,
                                         bool* ok) {
  std::vector<QString> persons = month_texts(db, QStringLiteral("出库人员"), department_id, year, month, ok);
  // Replaces the database's text order with pinyin order.
  platform::sort_names_by_pinyin(persons);
  return persons;
}

}  // namespace department
