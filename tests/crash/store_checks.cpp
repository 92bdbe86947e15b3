/*
 * Audits a store database, the action log its drivers wrote and the files of a run directory, and
 * reports each broken rule as a line of text. store_violations hands one output list through a
 * series of checks; each runs its own queries and appends what it finds, so an empty list means
 * nothing was found. The earlier checks hold tables of the database against one another, while
 * check_actions also holds the database against the action log. Since the queries are separate,
 * the store should be at rest while they run. file_violations needs no database handle and looks
 * at backups and leftover parts on disk.
 */
#include "store_checks.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <map>
#include <set>
#include <vector>

#include "core/backup.h"
#include "core/installation.h"
#include "issuing/loss_data.h"
#include "platform/texts.h"
#include "schema/vocabulary.h"
#include "support/catalogue.h"

namespace crash_test {

namespace {

// The columns of a movement that check_actions compares with the action log. The batch has to
// equal the tag of a logged receipt, and the person is the key by which the lines of a batch issue
// are counted.
struct Movement {
  QString flag, batch, person;
  bool confirmed = false;
};

// For each receipt, the quantity less its issues and losses must be what stock holds: exactly one
// row with the remainder, or no row once it is used up. A receipt of 10 with an issue of 4 and a
// loss of 1 needs one row holding 5.
void check_stock(platform::Database& db, QStringList& out) {
  // Subqueries rather than joins keep the draws from being multiplied by the stock rows. COALESCE
  // gives a receipt nothing was drawn from a sum of 0. MIN is enough to read the stock quantity,
  // because any count other than one is already a violation.
  const auto rs = db.query(
      QStringLiteral("SELECT m.变动ID, m.数量, COALESCE((SELECT SUM(x.数量) FROM 试剂变动 x WHERE x.入库ID = m.变动ID "
                     "AND x.变动标志 IN (?, ?)), 0), (SELECT COUNT(*) FROM 库存表 c WHERE c.入库ID = m.变动ID), "
                     "(SELECT MIN(c.数量) FROM 库存表 c WHERE c.入库ID = m.变动ID) FROM 试剂变动 m WHERE m.变动标志 = ?"),
      {schema::kFlagIssuing, schema::kFlagLoss, schema::kFlagReceiving});
  // The comma expression ends in void(), which lets a void function append its message and return
  // in one statement.
  if (!rs.ok()) return out << QStringLiteral("stock not readable: ") + db.last_error(), void();
  for (int i = 0; i < rs.size(); ++i) {
    const double left = rs.number(i, 1) - rs.number(i, 2);
    const qint64 rows = rs.integer(i, 3);
    const QString receipt = QString::number(rs.integer(i, 0));
    // Quantities are floating point, so a remainder slightly below zero still counts as zero.
    // Beyond the tolerance it is an overdraw, shown as a positive amount: 3 received and 3.5 drawn
    // is reported as overdrawn by 0.5.
    if (left < -platform::kTolerance)
      out << QStringLiteral("receipt %1 overdrawn by %2").arg(receipt).arg(-left);
    else if (platform::is_zero(left) ? rows != 0 : rows != 1 || !platform::is_zero(rs.number(i, 4) - left))
      out << QStringLiteral("receipt %1: %2 left, %3 stock rows holding %4")
                 .arg(receipt)
                 .arg(left)
                 .arg(rows)
                 .arg(rs.number(i, 4));
  }
  // The loop above starts from receipts and cannot see a stock row that belongs to none. A row
  // pointing at a movement with another flag counts as an orphan too.
  const auto orphans = db.query(
      QStringLiteral("SELECT COUNT(*) FROM 库存表 s WHERE NOT EXISTS (SELECT 1 FROM 试剂变动 m WHERE m.变动ID = s.入库ID "
                     "AND m.变动标志 = ?)"),
      {schema::kFlagReceiving});
  if (!orphans.ok() || orphans.integer(0, 0) != 0) out << QStringLiteral("stock rows without their receipt");
}

// Each confirmed issue's quantity, less the department's issue lines drawn on it, is what its
// department stock row holds; a batch used up has no row, none holds less than nothing.
void check_department(platform::Database& db, QStringList& out) {
  // What is gathered for one confirmed issue from three queries before it is judged. All row
  // quantities are kept instead of their sum, so rows of 2 and 3 are still reported when 5 should
  // stand in a single row.
  struct Confirmed {
    double quantity = 0, drawn = 0;
    qint64 department = 0;
    std::vector<double> rows;
  };
  std::map<qint64, Confirmed> confirmed;
  // COALESCE makes a null 申领入库 count as not confirmed, so department lines or stock rows on such
  // an issue are reported below.
  const auto m = db.query(
      QStringLiteral("SELECT 变动ID, 数量, 库存部门ID FROM 试剂变动 WHERE 变动标志 = ? AND COALESCE(申领入库, 0) = 1"),
      {schema::kFlagIssuing});
  // Grouping by department as well as by issue keeps lines booked under the wrong department in a
  // group of their own, which the lookup below then rejects.
  const auto lines = db.query(
      QStringLiteral("SELECT 出库ID, 部门ID, SUM(数量) FROM 部门试剂变动 GROUP BY 出库ID, 部门ID"));
  const auto rows = db.query(QStringLiteral("SELECT 出库ID, 部门ID, 数量 FROM 部门库存"));
  if (!m.ok() || !lines.ok() || !rows.ok()) return out << QStringLiteral("department stock not readable"), void();
  // The map has to be complete before lines and rows are matched against it. The initialiser
  // follows the field order: quantity, nothing drawn yet, department, no rows.
  for (int i = 0; i < m.size(); ++i) confirmed[m.integer(i, 0)] = {m.number(i, 1), 0, m.integer(i, 2), {}};
  // Finds the confirmed issue only if the department matches as well, otherwise null. The pointer
  // goes into the map and stays valid because nothing is inserted or erased after this point.
  const auto of = [&](qint64 outbound, qint64 department) -> Confirmed* {
    const auto it = confirmed.find(outbound);
    return it != confirmed.end() && it->second.department == department ? &it->second : nullptr;
  };
  for (int i = 0; i < lines.size(); ++i) {
    if (Confirmed* c = of(lines.integer(i, 0), lines.integer(i, 1))) c->drawn += lines.number(i, 2);
    else out << QStringLiteral("department issue lines on %1, no confirmed issue").arg(lines.integer(i, 0));
  }
  for (int i = 0; i < rows.size(); ++i) {
    if (Confirmed* c = of(rows.integer(i, 0), rows.integer(i, 1))) c->rows.push_back(rows.number(i, 2));
    else out << QStringLiteral("department stock row of %1, no confirmed issue").arg(rows.integer(i, 0));
  }
  for (const auto& [outbound, c] : confirmed) {
    // A confirmed issue of 3 with department lines of 2.5 leaves 0.5 and needs one row of 0.5;
    // with lines of 3 it needs no row at all.
    const double left = c.quantity - c.drawn;
    if (left < -platform::kTolerance)
      out << QStringLiteral("confirmed issue %1 overdrawn by %2").arg(outbound).arg(-left);
    else if (platform::is_zero(left) ? !c.rows.empty() : c.rows.size() != 1 || !platform::is_zero(c.rows[0] - left))
    {
      QStringList held;
      for (const double q : c.rows) held << QString::number(q);
      out << QStringLiteral("confirmed issue %1 keeps %2 after its department lines, its department stock rows hold [%3]")
                 .arg(outbound)
                 .arg(left)
                 .arg(held.join(QLatin1Char(' ')));
    }
  }
}

// An order number the save chose belongs to one save: every line of it carries that save's key.
void check_order_numbers(platform::Database& db, QStringList& out) {
  // 库存量 is where an order line carries the key of its save. Lines with keys 7, 7, 7 count one
  // distinct key and pass; 7, 7, 9 count two and are reported. COUNT(DISTINCT) skips nulls, so a
  // line without a key adds nothing.
  const auto shared =
      db.query(QStringLiteral("SELECT 订单号 FROM 订单明细 GROUP BY 订单号 HAVING COUNT(DISTINCT 库存量) > 1"));
  if (!shared.ok()) return out << QStringLiteral("order numbers not readable"), void();
  for (int i = 0; i < shared.size(); ++i) out << QStringLiteral("order number %1 given to two orders").arg(shared.text(i, 0));
}

// A driver's tag: its kind's letter, the driver's process, 'x', a serial.
bool is_tag(const QString& text, const char* kinds) {
  // The kinds argument is a set of accepted letters, not a prefix. The pattern is anchored at both
  // ends: "E31x5" is a tag but "E31x5:57" is not, so callers cut the text at the first colon where
  // more may follow.
  static const QRegularExpression tag(QStringLiteral("^[A-Z]\\d+x\\d+$"));
  // Narrowing to char drops the high byte, so U+5142 would look like 'B' here; the pattern's [A-Z]
  // then rejects it. The empty test has to come first because text[0] needs a character.
  return !text.isEmpty() && QByteArray(kinds).contains(char(text[0].unicode())) && tag.match(text).hasMatch();
}

// What a batch issue logs for each line: "出库[<reagent>]<quantity><unit>".
QString batch_line_text(const QString& reagent, double quantity, const QString& unit) {
  // The result is used as a map key against the logged text, so it must agree character for
  // character, including how number_text writes the quantity.
  return QStringLiteral("出库[") + reagent + QStringLiteral("]") + platform::number_text(quantity) + unit;
}

// Log rows and movements both ways: every movement has the log row its transaction wrote, and
// every log row of a posting has its movement (or the cancel that removed it). A receipt's tag
// is its batch, a single issue's or loss's its slip and first recipient, an edit's the recipient
// it wrote (its log row adds the movement's key); a batch issue's lines log their reagent, so
// those are counted text by text. The newest edit of a movement is what it holds.
void check_log_rows(platform::Database& db, QStringList& out) {
  // Reading in ID order is what makes the last edit stored for a movement its newest one.
  const auto logs = db.query(QStringLiteral("SELECT ID, 操作事项 FROM 用户操作信息 ORDER BY ID"));
  // The left join keeps a movement whose reagent has no row in 试剂信息表; an inner join would drop it
  // from the check unnoticed.
  const auto moves = db.query(
      QStringLiteral("SELECT m.变动ID, m.变动标志, m.单号, m.批号, m.认领人, m.报损原因, m.数量, r.试剂名称, r.单位 "
                     "FROM 试剂变动 m LEFT JOIN 试剂信息表 r ON r.试剂ID = m.试剂ID"));
  if (!logs.ok() || !moves.ok()) return out << QStringLiteral("log rows not readable"), void();
  std::map<QString, int> logged;  // text -> rows
  std::set<qint64> cancelled_ids;
  std::set<QString> cancelled_slips;
  std::map<qint64, QString> newest_edit;  // movement -> the tag of its newest edit
  for (int i = 0; i < logs.size(); ++i) {
    const QString text = logs.text(i, 1);
    ++logged[text];
    // A text without a colon is its own tag, so this works for plain tags and for those followed
    // by further fields.
    const QString tag = text.section(QLatin1Char(':'), 0, 0);
    if (is_tag(tag, "C")) {
      // A cancel logs its tag, the movement and the slip: "C31x4:57:I31x2" yields movement 57 and
      // slip "I31x2". The slip is taken to the end of the text, so colons inside it survive.
      cancelled_ids.insert(text.section(QLatin1Char(':'), 1, 1).toLongLong());
      cancelled_slips.insert(text.section(QLatin1Char(':'), 2));
    } else if (is_tag(tag, "E")) {
      newest_edit[text.section(QLatin1Char(':'), 1).toLongLong()] = tag;
    }
  }
  std::set<qint64> ids;
  std::set<QString> receipt_batches, slips;
  std::map<QString, int> batch_lines;  // a batch issue's line text -> movements
  for (int i = 0; i < moves.size(); ++i) {
    const qint64 id = moves.integer(i, 0);
    const QString flag = moves.text(i, 1), slip = moves.text(i, 2), batch = moves.text(i, 3), person = moves.text(i, 4);
    ids.insert(id);
    slips.insert(slip);
    if (flag == schema::kFlagReceiving) receipt_batches.insert(batch);
    // The exact log text this movement requires. A receipt needs its batch, movement 57 last
    // written by "E31x5" needs "E31x5:57", and other movements need the recipient as it stands. It
    // stays empty for batch issue lines, which are compared by count further down.
    QString needs;
    if (flag == schema::kFlagReceiving)
      needs = batch;
    else if (is_tag(slip, "B"))
      ++batch_lines[batch_line_text(moves.text(i, 7), moves.number(i, 6), moves.text(i, 8))];
    else
      needs = is_tag(person, "E") ? person + QStringLiteral(":") + QString::number(id) : person;
    if (!needs.isEmpty() && !logged.count(needs)) out << QStringLiteral("movement %1 without its log row").arg(id);
    // The log says which edit came last, so the movement must name that edit as its person. An
    // older tag here means that a logged edit did not reach the row or was overwritten.
    if (const auto edit = newest_edit.find(id); edit != newest_edit.end()) {
      if (person != edit->second)
        out << QStringLiteral("movement %1 last edited by %2 names %3").arg(id).arg(edit->second, person);
      // An edited loss is expected to carry the last entry of kLossReasons.
      if (flag == schema::kFlagLoss && moves.text(i, 5) != issuing::kLossReasons.back())
        out << QStringLiteral("loss %1 edited by %2 gives the reason %3").arg(id).arg(edit->second, moves.text(i, 5));
    }
  }
  for (const auto& [text, rows] : logged) {
    const QString tag = text.section(QLatin1Char(':'), 0, 0);
    // Starting from true lets through log rows that match none of the shapes below, such as
    // cancels.
    bool found = true;
    if (is_tag(text, "RO"))
      found = receipt_batches.count(text);
    else if (is_tag(text, "IL"))
      found = slips.count(text) || cancelled_slips.count(text);
    else if (is_tag(tag, "E")) {
      const qint64 id = text.section(QLatin1Char(':'), 1).toLongLong();
      found = ids.count(id) || cancelled_ids.count(id);
    } else if (text.startsWith(QStringLiteral("出库["))) {
      // Equal batch issue lines share one text, so presence is not enough: three movements with
      // the same text need exactly three log rows.
      const auto lines = batch_lines.find(text);
      found = lines != batch_lines.end() && lines->second == rows;
    }
    if (!found) out << QStringLiteral("log row %1 (%2 rows) without its movement").arg(text).arg(rows);
  }
  // Catches texts that have movements but no log row, which the loop over the log cannot meet.
  // Indexing logged may insert a zero entry, harmless now that the loop over that map is finished.
  for (const auto& [text, lines] : batch_lines)
    if (logged[text] != lines)
      out << QStringLiteral("batch issue lines %1: %2 movements, %3 log rows").arg(text).arg(lines).arg(logged[text]);
}

// A received order line has the receipt it was booked as (the batch, invoice and expiry it was
// given, its reagent and the quantity recorded as arrived), and a receipt booked from an order has
// its line.
void check_received_lines(platform::Database& db, QStringList& out) {
  // The left join returns a received line without a receipt once, with nulls from column 6 on, and
  // a line whose batch has two receipts twice.
  const auto lines = db.query(
      QStringLiteral(
          "SELECT o.ID, o.批号, o.试剂ID, o.到货数量, o.发票号, o.有效期, m.试剂ID, m.数量, m.发票号, m.有效期 "
          "FROM 订单明细 o LEFT JOIN 试剂变动 m ON m.批号 = o.批号 AND m.变动标志 = ? WHERE o.转入库 = ?"),
      {schema::kFlagReceiving, schema::kOrderReceived});
  // The opposite direction: receipts with no received order line. LIKE is a coarse filter for
  // batches starting with O; is_tag picks out the drivers' own below.
  const auto receipts =
      db.query(QStringLiteral(
                   "SELECT m.批号 FROM 试剂变动 m WHERE m.变动标志 = ? AND m.批号 LIKE ? AND NOT EXISTS (SELECT 1 FROM "
                   "订单明细 o WHERE o.批号 = m.批号 AND o.转入库 = ?)"),
               {schema::kFlagReceiving, QStringLiteral("O%"), schema::kOrderReceived});
  if (!lines.ok() || !receipts.ok()) return out << QStringLiteral("order lines not readable"), void();
  std::map<qint64, int> receipts_of;
  for (int i = 0; i < lines.size(); ++i) {
    const qint64 id = lines.integer(i, 0);
    // Counts joined rows, so a line without a receipt also reaches 1. Only a count above 1 shows
    // that a batch was booked more than once.
    ++receipts_of[id];
    // A receipt keeps its invoice behind "NO:".
    const auto same = [&](int line_column) {
      // Columns 2 to 5 of the line pair with columns 6 to 9 of the receipt, hence the offset of 4.
      // Invoice "123" has to match "NO:123". The quantity may also agree as a number within the
      // tolerance, so a different spelling of the same amount passes.
      const QString line = (line_column == 4 ? QStringLiteral("NO:") : QString()) + lines.text(i, line_column);
      return line == lines.text(i, line_column + 4) ||
             (line_column == 3 && platform::is_zero(lines.number(i, 3) - lines.number(i, 7)));
    };
    if (lines.value(i, 6).isNull())
      out << QStringLiteral("order line %1 received as %2 without its receipt").arg(id).arg(lines.text(i, 1));
    else if (!same(2) || !same(3) || !same(4) || !same(5))
      out << QStringLiteral("order line %1 received as %2 [%3 %4 %5 %6], its receipt [%7 %8 %9 %10]")
                 .arg(id)
                 .arg(lines.text(i, 1), lines.text(i, 2), lines.text(i, 3), lines.text(i, 4), lines.text(i, 5),
                      lines.text(i, 6), lines.text(i, 7), lines.text(i, 8), lines.text(i, 9));
  }
  for (const auto& [id, n] : receipts_of)
    if (n > 1) out << QStringLiteral("order line %1 received %2 times").arg(id).arg(n);
  for (int i = 0; i < receipts.size(); ++i)
    if (is_tag(receipts.text(i, 0), "O"))
      out << QStringLiteral("receipt of batch %1 without its received order line").arg(receipts.text(i, 0));
}

// A regrouped order and its log row come together: one row per order number, and lines for each.
void check_regrouped_orders(platform::Database& db, QStringList& out) {
  // The same prefix selects the log rows and gives the length to cut off, leaving the order number
  // as the map key.
  const QString prefix = QStringLiteral("生成重组订单号为:");
  const auto logs =
      db.query(QStringLiteral("SELECT 操作事项 FROM 用户操作信息 WHERE 操作事项 LIKE ?"), {prefix + QLatin1Char('%')});
  const auto orders =
      db.query(QStringLiteral("SELECT DISTINCT 订单号 FROM 订单明细 WHERE 订单号 LIKE ?"), {QStringLiteral("[重组]%")});
  if (!logs.ok() || !orders.ok()) return out << QStringLiteral("regrouped orders not readable"), void();
  std::map<QString, int> logged;
  for (int i = 0; i < logs.size(); ++i) ++logged[logs.text(i, 0).mid(prefix.size())];
  std::set<QString> saved;
  for (int i = 0; i < orders.size(); ++i) saved.insert(orders.text(i, 0));
  // A number logged twice is as wrong as one logged without order lines. The loop after this one
  // finds numbers that have lines but were never logged.
  for (const auto& [number, rows] : logged)
    if (rows != 1 || !saved.count(number))
      out << QStringLiteral("regrouped order %1: %2 log rows, %3 lines")
                 .arg(number)
                 .arg(rows)
                 .arg(saved.count(number) ? "some" : "no");
  for (const QString& number : saved)
    if (!logged.count(number)) out << QStringLiteral("regrouped order %1 without its log row").arg(number);
}

// Holds the drivers' action log against the database. An entry is "kind tag number", and the kind
// decides what the number means: a movement, an order line, a department line, a count of lines or
// the key of a save. The tables are read into maps first, then the log is walked twice.
void check_actions(platform::Database& db, const QString& action_log, QStringList& out) {
  std::map<qint64, Movement> moves;
  std::set<QString> receipt_batches;
  std::map<QString, int> batch_issue_lines;
  const auto rs = db.query(QStringLiteral("SELECT 变动ID, 变动标志, 批号, 认领人, COALESCE(申领入库, 0) FROM 试剂变动"));
  if (!rs.ok()) return out << QStringLiteral("movements not readable"), void();
  for (int i = 0; i < rs.size(); ++i) {
    const Movement m{rs.text(i, 1), rs.text(i, 2), rs.text(i, 3), rs.integer(i, 4) == 1};
    moves[rs.integer(i, 0)] = m;
    if (m.flag == schema::kFlagReceiving) receipt_batches.insert(m.batch);
    // Counted for every issue under its recipient; a "B" entry later looks up its own tag here to
    // learn how many of its lines exist.
    if (m.flag == schema::kFlagIssuing) ++batch_issue_lines[m.person];
  }
  std::set<qint64> received_lines;
  std::map<qint64, QString> department_lines;  // line -> its operator, the issue's tag
  const auto d = db.query(QStringLiteral("SELECT ID, 出库人员 FROM 部门试剂变动"));
  for (int i = 0; i < d.size(); ++i) department_lines[d.integer(i, 0)] = d.text(i, 1);
  std::map<std::pair<QString, qint64>, qint64> order_lines;  // (number, save's key) -> lines
  const auto p = db.query(QStringLiteral("SELECT 订单号, 库存量, COUNT(*) FROM 订单明细 GROUP BY 订单号, 库存量"));
  // Keyed by number and save key together, so lines saved under the same number by another save do
  // not make up for missing ones.
  for (int i = 0; i < p.size(); ++i) order_lines[{p.text(i, 0), qint64(p.number(i, 1))}] = p.integer(i, 2);
  const auto o = db.query(QStringLiteral("SELECT ID FROM 订单明细 WHERE 转入库 = ?"), {schema::kOrderReceived});
  for (int i = 0; i < o.size(); ++i) received_lines.insert(o.integer(i, 0));

  // A cancel's log row names the movement it removed; a cancel may have committed unseen by a
  // driver killed right after.
  std::set<qint64> cancelled;
  const auto c = db.query(QStringLiteral("SELECT 操作事项 FROM 用户操作信息 WHERE 操作类别 = ?"), {QStringLiteral("撤销")});
  for (int i = 0; i < c.size(); ++i) {
    const qint64 id = c.text(i, 0).section(QLatin1Char(':'), 1, 1).toLongLong();
    cancelled.insert(id);
    // The log row and the removal belong together, so a logged cancel whose movement is still
    // present is a violation even if no driver recorded it.
    if (moves.count(id)) out << QStringLiteral("cancel logged, movement kept: ") + c.text(i, 0);
  }

  QFile file(action_log);
  if (!file.open(QIODevice::ReadOnly)) return;  // nothing committed yet
  const QList<QByteArray> lines = file.readAll().split('\n');

  // Department lines an undo was tried on: those may be gone unseen.
  std::set<qint64> undone;
  // This pass gathers cancels and undos from the whole log before any entry is judged, because a
  // movement logged as issued near the top may be cancelled further down.
  for (const QByteArray& l : lines) {
    const QStringList f = QString::fromUtf8(l).split(QLatin1Char(' '));
    if (f.size() == 3 && f[0] == QStringLiteral("C")) cancelled.insert(f[2].toLongLong());
    if (f.size() == 3 && f[0] == QStringLiteral("u")) undone.insert(f[2].toLongLong());
  }
  // Holds kind and number for actions that may happen once, and order numbers paired with 0 for
  // the saves. insert reports false on the second occurrence.
  std::set<std::pair<QString, qint64>> once;
  for (const QByteArray& l : lines) {
    const QStringList f = QString::fromUtf8(l).split(QLatin1Char(' '));
    // Skips the empty piece after the final newline and any line that does not split into three
    // fields.
    if (f.size() != 3) continue;
    const QString& kind = f[0];
    const QString& tag = f[1];
    const qint64 n = f[2].toLongLong();
    const auto m = moves.find(n);
    const QString what = QStringLiteral("logged %1 %2 %3: ").arg(kind, tag).arg(n);
    // A line is received, a movement confirmed or cancelled, a department line undone once,
    // however many drivers try.
    if ((kind == QStringLiteral("O") || kind == QStringLiteral("K") || kind == QStringLiteral("C") ||
         kind == QStringLiteral("U")) &&
        !once.insert({kind, n}).second)
      out << what + QStringLiteral("done twice");
    if (kind == QStringLiteral("R")) {
      if (m == moves.end() || m->second.flag != schema::kFlagReceiving || m->second.batch != tag)
        out << what + QStringLiteral("receipt missing");
    } else if (kind == QStringLiteral("O")) {
      // Here the number is the order line and the tag is the batch of the receipt booked from it;
      // both must be present.
      if (!received_lines.count(n) || !receipt_batches.count(tag)) out << what + QStringLiteral("order receipt missing");
    } else if (kind == QStringLiteral("I") || kind == QStringLiteral("L") || kind == QStringLiteral("E")) {
      // The movement may be missing if a cancel is known from either the database log or the
      // action log.
      if (!cancelled.count(n) && m == moves.end()) out << what + QStringLiteral("movement missing");
    } else if (kind == QStringLiteral("C")) {
      if (m != moves.end()) out << what + QStringLiteral("cancelled movement still there");
    } else if (kind == QStringLiteral("B")) {
      // For a batch issue the number is how many lines were issued, not a key. An unknown tag
      // reads as 0 lines and is reported.
      if (batch_issue_lines[tag] != n) out << what + QStringLiteral("%1 lines issued").arg(batch_issue_lines[tag]);
    } else if (kind == QStringLiteral("K")) {
      if (m == moves.end() || !m->second.confirmed) out << what + QStringLiteral("confirmation missing");
    } else if (kind == QStringLiteral("D")) {
      const auto line = department_lines.find(n);
      // Once an undo was tried the line may be gone, but if it is still there it must carry this
      // tag. Without an undo it must exist and carry the tag.
      if (undone.count(n) ? line != department_lines.end() && line->second != tag
                          : line == department_lines.end() || line->second != tag)
        out << what + QStringLiteral("department issue line missing");
    } else if (kind == QStringLiteral("U")) {
      if (department_lines.count(n)) out << what + QStringLiteral("undone line still there");
    } else if (kind == QStringLiteral("P") || kind == QStringLiteral("G")) {
      // Fields are split at spaces, so the log writes an order number's spaces as underscores;
      // they are turned back before the lookup.
      const QString number = QString(tag).replace(QLatin1Char('_'), QLatin1Char(' '));
      // Both kinds of save share the key 0, so a number given once by each kind is also caught.
      if (!once.insert({number, 0}).second) out << what + QStringLiteral("order number given twice");
      const auto saved = order_lines.find({number, n});
      // The expected number of lines follows from the save's key: key 7 means 1 + 7 % 3 = 2 lines,
      // key 9 means 1 line. A different count means the order was saved in part or mixed with
      // another.
      if (saved == order_lines.end() || saved->second != 1 + n % 3)
        out << what + QStringLiteral("%1 order lines").arg(saved == order_lines.end() ? 0 : saved->second);
    }
  }
}

}  // namespace

QStringList store_violations(platform::Database& db, const QString& action_log, bool sqlite) {
  QStringList out;
  if (sqlite) {
    // SQLite answers with the single row "ok" when it finds no damage, and otherwise with rows
    // describing problems, of which the first is reported. The remaining checks run either way.
    const auto rs = db.query(QStringLiteral("PRAGMA integrity_check"));
    if (!rs.ok() || rs.size() != 1 || rs.text(0, 0) != QStringLiteral("ok"))
      out << QStringLiteral("integrity_check: ") + (rs.size() ? rs.text(0, 0) : db.last_error());
  }
  check_stock(db, out);
  check_department(db, out);
  check_order_numbers(db, out);
  check_log_rows(db, out);
  check_received_lines(db, out);
  check_regrouped_orders(db, out);
  check_actions(db, action_log, out);
  // The totals the database keeps are the sums over the movements a kill left.
  if (const QString mismatch = testing_support::movement_totals_mismatch(db); !mismatch.isEmpty())
    out << QStringLiteral("kept totals differ from the movements:\n") + mismatch;
  return out;
}

QStringList file_violations(const QString& run_dir) {
  QStringList out;
  // Every backup in the folder is whole: a kill leaves only the hidden part.
  const QDir backups(run_dir + QStringLiteral("/备份"));
  // A folder that does not exist lists no files and so gives no violation.
  for (const QString& f : backups.entryList({QStringLiteral("*.bak")}, QDir::Files))
    if (!core::is_restorable_backup(backups.filePath(f))) out << QStringLiteral("backup %1 is no whole backup").arg(f);
  // Parts of an interrupted backup or restore go at the next one: at most one's are left.
  const auto parts_of = [&](const QDir& dir, const QString& pattern, const QString& end) {
    // One run can leave several files, so runs are counted by the name before ".part": "a.part"
    // and "a.part2" share the stem "a" and count once.
    std::set<QString> stems;
    // The names searched for begin with a dot, so without QDir::Hidden they would not be listed on
    // Unix.
    const QStringList parts = dir.entryList({pattern}, QDir::Files | QDir::Hidden);
    for (const QString& f : parts) stems.insert(f.section(end, 0, 0));
    if (stems.size() > 1)
      out << QStringLiteral("parts of %1 interrupted runs left in %2: %3")
                 .arg(stems.size())
                 .arg(dir.dirName(), parts.join(QLatin1Char(' ')));
  };
  parts_of(backups, QStringLiteral(".5.0版*.bak.part*"), QStringLiteral(".part"));
  // Restore parts are looked for beside the file core::database_path() names, not under run_dir.
  const QDir date_folder(QFileInfo(core::database_path()).absolutePath());
  parts_of(date_folder, QStringLiteral(".ljsjk恢复前*.part*"), QStringLiteral(".part"));
  return out;
}

}  // namespace crash_test
