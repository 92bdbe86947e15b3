/*
 * Lists the receiving slips, reads one slip's receipts with the draws on each, and issues chosen
 * receipts whole. The issue takes only receipt keys from its caller and reads each receipt again
 * within its own transaction, so a listing read earlier is not relied on. It checks every line
 * first, then the names they share, and only then writes through issue_stock. A return before the
 * commit leaves no line issued.
 */
#include "issuing/batch_issue_data.h"

#include <algorithm>
#include <functional>
#include <string>

#include "core/write_access.h"
#include "platform/database.h"
#include "platform/texts.h"
#include "schema/vocabulary.h"

namespace issuing {

std::vector<QString> receiving_slip_numbers(const platform::Database& db, bool* ok) {
  // Every receipt line's number along the index on kind and date, where a slip's lines lie
  // together, made distinct and ordered here: grouping in SQL sorted all the receipt lines of
  // the years kept. Texts compare as the engines' binary order does, byte by byte in UTF-8.
  std::vector<std::string> numbers;
  std::string number;
  const bool read = db.for_each_row(QStringLiteral("SELECT 单号 FROM 试剂变动 WHERE 变动标志 = ? AND 单号 IS NOT NULL"),
                                    {schema::kFlagReceiving}, [&](const platform::Row& row) {
                                      number.clear();
                                      row.append_utf8(0, number);
                                      // Drops only repeats that follow each other, which keeps the
                                      // list short while reading: A, A, B, A is held as A, B, A,
                                      // and the sort and unique below remove the second A.
                                      if (numbers.empty() || numbers.back() != number) numbers.push_back(number);
                                    });
  if (ok) *ok = read;
  // Descending as text, not as numbers: "9" comes before "10". The sort must precede unique, which
  // only removes equal neighbours.
  std::sort(numbers.begin(), numbers.end(), std::greater<>());
  numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
  std::vector<QString> texts;
  texts.reserve(numbers.size());
  // A read that broke off gives an empty list, not the part read so far.
  if (read)
    for (const std::string& n : numbers) texts.push_back(QString::fromUtf8(n.data(), qsizetype(n.size())));
  return texts;
}

std::vector<ReceivedLine> received_lines(const platform::Database& db, const QString& slip_number, bool* ok) {
  // The draws are summed per receipt of this slip only, along the 入库ID index.
  const QString sql = QStringLiteral(
      "SELECT m.变动ID, m.试剂ID, m.批号, m.有效期, m.数量, m.单价, m.存放地点, m.供应商ID, "
      "r.试剂名称, r.拼音代码, r.规格, r.单位, r.条形码, r.批准文号, r.厂商ID, f.名称, "
      "COALESCE(d.n, 0), COALESCE(d.total, 0), m.登记日期 "
      "FROM 试剂变动 m JOIN 试剂信息表 r ON r.试剂ID = m.试剂ID LEFT JOIN 厂商 f ON f.厂商ID = r.厂商ID "
      "LEFT JOIN (SELECT x.入库ID AS 入库ID, COUNT(*) AS n, SUM(x.数量) AS total FROM 试剂变动 x "
      "JOIN 试剂变动 y ON y.变动ID = x.入库ID WHERE y.单号 = ? AND y.变动标志 = ? GROUP BY x.入库ID) d "
      "ON d.入库ID = m.变动ID "
      "WHERE m.单号 = ? AND m.变动标志 = ? ORDER BY m.变动ID");
  // The slip and kind are bound twice: the first pair limits the summed draws, the second the
  // receipts listed. The lambda reads columns by position, so a change to the SELECT list must be
  // matched there.
  return db.rows_of<ReceivedLine>(
      sql, {slip_number, schema::kFlagReceiving, slip_number, schema::kFlagReceiving},
      [](const platform::Row& row) {
        ReceivedLine r;
        StockLine& l = r.line;
        l.inbound_id = row.integer(0);
        l.reagent_id = row.integer(1);
        l.batch = row.text(2);
        l.expiry = row.text(3);
        l.quantity = row.number(4);
        l.price = row.number(5);
        l.storage_place = row.text(6);
        l.supplier_id = row.integer(7);
        l.name = row.text(8);
        l.pinyin_code = row.text(9);
        l.specification = row.text(10);
        l.unit = row.text(11);
        l.barcode = row.text(12);
        l.approval_number = row.text(13);
        l.maker_id = row.text(14);
        l.maker_name = row.text(15);
        // A receipt of 10 with draws of 2 and 3 gives a count of 2, a total of 5 and left() of 5.
        // One without draws has no row in the joined sums, and COALESCE makes both 0.
        r.drawn_count = int(row.integer(16));
        r.drawn = row.number(17);
        r.received = platform::date_time_from_sql(row.value(18));
        return r;
      },
      ok);
}

SlipIssueStatus issue_receiving_slip(platform::Database& db, const SlipIssue& s, QString* refusal) {
  using S = SlipIssueStatus;
  // Opened before the first read, so the checks and the writes belong to one transaction.
  platform::Transaction tx(db, core::acting_user());
  if (!tx.active()) return S::Failed;
  struct Issue {
    IssueLine line;
    QString log;
  };
  std::vector<Issue> issues;
  issues.reserve(s.inbound_ids.size());
  std::vector<core::NamedRow> named;
  for (const qint64 inbound_id : s.inbound_ids) {
    // The line as stored now: the receipt of this slip, its stock row and what draws on it.
    const platform::ResultSet rs = db.query(
        QStringLiteral("SELECT m.数量, s.数量, s.试剂ID, s.批号, s.有效期, s.单价, s.存放地点, s.供应商ID, r.厂商ID, "
                       "r.试剂名称, r.单位, (SELECT COUNT(*) FROM 试剂变动 x WHERE x.入库ID = m.变动ID) "
                       "FROM 试剂变动 m JOIN 试剂信息表 r ON r.试剂ID = m.试剂ID "
                       "LEFT JOIN 库存表 s ON s.入库ID = m.变动ID "
                       "WHERE m.变动ID = ? AND m.变动标志 = ? AND m.单号 = ?"),
        {inbound_id, schema::kFlagReceiving, s.receiving_slip});
    if (!rs.ok()) return S::Failed;
    // No row comes back when the key no longer belongs to a receipt of this slip.
    if (rs.size() != 1) return S::Changed;
    // Tested before the quantities: a receipt of 10 with 3 issued has 7 in stock, and would
    // otherwise be reported as Changed instead of Drawn.
    if (rs.integer(0, 11) > 0) return S::Drawn;
    const double received = rs.number(0, 0);
    // The left join gives null when the receipt has no stock row. The quantities are doubles, so
    // they are compared through is_zero and not with ==.
    if (rs.value(0, 1).isNull() || !platform::is_zero(rs.number(0, 1) - received)) return S::Changed;

    IssueLine line;
    line.slip_number = s.slip_number;
    line.issue_date = s.issue_date;
    // Batch, expiry, quantity, price, place and supplier come from the stock row, not from the
    // receipt movement.
    line.reagent_id = rs.integer(0, 2);
    line.batch = rs.text(0, 3);
    line.expiry = rs.text(0, 4);
    line.quantity = rs.number(0, 1);
    line.price = rs.number(0, 5);
    line.storage_place = rs.text(0, 6);
    line.supplier_id = rs.integer(0, 7);
    line.maker_id = rs.text(0, 8);
    line.department = s.department;
    line.department_id = s.department_id;
    line.person = s.person;
    line.operator_id = s.operator_id;
    line.inbound_id = inbound_id;
    const QString log = QStringLiteral("出库[") + rs.text(0, 9) + QStringLiteral("]") +
                        platform::number_text(line.quantity) + rs.text(0, 10);
    const std::vector<core::NamedRow> rows = issue_named_rows(line);
    named.insert(named.end(), rows.begin(), rows.end());
    // The line is moved away here, so the log text and the named rows have to be built from it
    // before.
    issues.push_back({std::move(line), log});
  }
  // Every line's department, recipient and maker in one statement, not one a line.
  const core::NamedRowsCheck check = core::check_named_rows(db, named, QStringLiteral("出库"));
  // Not ok means the check itself could not be carried out; a refusal text means it ran and found
  // a name gone.
  if (!check.ok) return S::Failed;
  if (!check.refusal.isEmpty()) {
    if (refusal) *refusal = check.refusal;
    return S::Deleted;
  }
  for (const Issue& issue : issues) {
    // The true tells issue_stock to skip its own check of the names, which were checked together
    // above.
    const IssueResult written = issue_stock(db, issue.line, issue.log, true);
    // The quantity was taken from the stock row itself, so too little stock here means the row no
    // longer holds what was read.
    if (written.status == IssueStatus::OverStock) return S::Changed;
    // A whole issue has to empty its stock row; one that leaves a remainder is not committed.
    if (written.status != IssueStatus::Done || !written.used_up) return S::Failed;
  }
  return tx.commit() ? S::Done : S::Failed;
}

}  // namespace issuing
