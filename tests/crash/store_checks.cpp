#include "store_checks.h"

#include <QFile>
#include <map>
#include <set>

#include "platform/texts.h"
#include "schema/vocabulary.h"

namespace crash_test {

namespace {

struct Movement {
  QString flag, batch, person;
  bool confirmed = false;
};

// The tags of batch issues: their log rows carry the reagent, not the tag.
const QString kBatchTags = QStringLiteral("B%");

void check_stock(platform::Database& db, QStringList& out) {
  const auto rs = db.query(
      QStringLiteral("SELECT m.变动ID, m.数量, COALESCE((SELECT SUM(x.数量) FROM 试剂变动 x WHERE x.入库ID = m.变动ID "
                     "AND x.变动标志 IN (?, ?)), 0), (SELECT COUNT(*) FROM 库存表 c WHERE c.入库ID = m.变动ID), "
                     "(SELECT MIN(c.数量) FROM 库存表 c WHERE c.入库ID = m.变动ID) FROM 试剂变动 m WHERE m.变动标志 = ?"),
      {schema::kFlagIssuing, schema::kFlagLoss, schema::kFlagReceiving});
  if (!rs.ok()) return out << QStringLiteral("stock not readable: ") + db.last_error(), void();
  for (int i = 0; i < rs.size(); ++i) {
    const double left = rs.number(i, 1) - rs.number(i, 2);
    const qint64 rows = rs.integer(i, 3);
    const QString receipt = QString::number(rs.integer(i, 0));
    if (left < -platform::kTolerance)
      out << QStringLiteral("receipt %1 overdrawn by %2").arg(receipt).arg(-left);
    else if (platform::is_zero(left) ? rows != 0 : rows != 1 || !platform::is_zero(rs.number(i, 4) - left))
      out << QStringLiteral("receipt %1: %2 left, %3 stock rows holding %4")
                 .arg(receipt)
                 .arg(left)
                 .arg(rows)
                 .arg(rs.number(i, 4));
  }
  const auto orphans = db.query(
      QStringLiteral("SELECT COUNT(*) FROM 库存表 s WHERE NOT EXISTS (SELECT 1 FROM 试剂变动 m WHERE m.变动ID = s.入库ID "
                     "AND m.变动标志 = ?)"),
      {schema::kFlagReceiving});
  if (!orphans.ok() || orphans.integer(0, 0) != 0) out << QStringLiteral("stock rows without their receipt");
}

void check_department(platform::Database& db, QStringList& out) {
  const auto stray = db.query(
      QStringLiteral("SELECT COUNT(*) FROM 部门库存 d LEFT JOIN 试剂变动 m ON m.变动ID = d.出库ID WHERE m.变动ID IS NULL "
                     "OR COALESCE(m.申领入库, 0) <> 1 OR m.数量 - d.数量 > ? OR d.数量 - m.数量 > ?"),
      {platform::kTolerance, platform::kTolerance});
  if (!stray.ok() || stray.integer(0, 0) != 0)
    out << QStringLiteral("department stock rows not equal to a confirmed issue");
  const auto confirmed = db.query(
      QStringLiteral("SELECT m.变动ID FROM 试剂变动 m WHERE m.变动标志 = ? AND COALESCE(m.申领入库, 0) = 1 AND "
                     "(SELECT COUNT(*) FROM 部门库存 d WHERE d.出库ID = m.变动ID) <> 1"),
      {schema::kFlagIssuing});
  if (!confirmed.ok()) return out << QStringLiteral("confirmations not readable"), void();
  for (int i = 0; i < confirmed.size(); ++i)
    out << QStringLiteral("confirmed issue %1 without exactly one department stock row").arg(confirmed.integer(i, 0));
}

// Every movement's tag (a receipt's batch, an issue's or loss's recipient) has the log row its
// transaction wrote.
void check_log_rows(platform::Database& db, QStringList& out) {
  const auto missing = db.query(
      QStringLiteral("SELECT m.变动ID FROM 试剂变动 m WHERE NOT EXISTS (SELECT 1 FROM 用户操作信息 l WHERE "
                     "l.操作事项 = CASE WHEN m.变动标志 = ? THEN m.批号 ELSE m.认领人 END) "
                     "AND COALESCE(m.认领人, ?) NOT LIKE ?"),
      {schema::kFlagReceiving, QString(), kBatchTags});
  if (!missing.ok()) return out << QStringLiteral("log rows not readable"), void();
  for (int i = 0; i < missing.size(); ++i)
    out << QStringLiteral("movement %1 without its log row").arg(missing.integer(i, 0));
}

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
    if (m.flag == schema::kFlagIssuing) ++batch_issue_lines[m.person];
  }
  std::set<qint64> department_rows, received_lines;
  const auto d = db.query(QStringLiteral("SELECT 出库ID FROM 部门库存"));
  for (int i = 0; i < d.size(); ++i) department_rows.insert(d.integer(i, 0));
  const auto o = db.query(QStringLiteral("SELECT ID FROM 订单明细 WHERE 转入库 = ?"), {schema::kOrderReceived});
  for (int i = 0; i < o.size(); ++i) received_lines.insert(o.integer(i, 0));

  // A cancel's log row names the movement it removed; a cancel may have committed unseen by a
  // driver killed right after.
  std::set<qint64> cancelled;
  const auto c = db.query(QStringLiteral("SELECT 操作事项 FROM 用户操作信息 WHERE 操作类别 = ?"), {QStringLiteral("撤销")});
  for (int i = 0; i < c.size(); ++i) {
    const qint64 id = c.text(i, 0).section(QLatin1Char(':'), 1).toLongLong();
    cancelled.insert(id);
    if (moves.count(id)) out << QStringLiteral("cancel logged, movement kept: ") + c.text(i, 0);
  }

  QFile file(action_log);
  if (!file.open(QIODevice::ReadOnly)) return;  // nothing committed yet
  const QList<QByteArray> lines = file.readAll().split('\n');

  for (const QByteArray& l : lines) {
    const QStringList f = QString::fromUtf8(l).split(QLatin1Char(' '));
    if (f.size() == 3 && f[0] == QStringLiteral("C")) cancelled.insert(f[2].toLongLong());
  }
  std::set<std::pair<QString, qint64>> once;
  for (const QByteArray& l : lines) {
    const QStringList f = QString::fromUtf8(l).split(QLatin1Char(' '));
    if (f.size() != 3) continue;
    const QString& kind = f[0];
    const QString& tag = f[1];
    const qint64 n = f[2].toLongLong();
    const auto m = moves.find(n);
    const QString what = QStringLiteral("logged %1 %2 %3: ").arg(kind, tag).arg(n);
    // A line is received, a movement confirmed or cancelled once, however many drivers try.
    if ((kind == QStringLiteral("O") || kind == QStringLiteral("K") || kind == QStringLiteral("C")) &&
        !once.insert({kind, n}).second)
      out << what + QStringLiteral("done twice");
    if (kind == QStringLiteral("R")) {
      if (m == moves.end() || m->second.flag != schema::kFlagReceiving || m->second.batch != tag)
        out << what + QStringLiteral("receipt missing");
    } else if (kind == QStringLiteral("O")) {
      if (!received_lines.count(n) || !receipt_batches.count(tag)) out << what + QStringLiteral("order receipt missing");
    } else if (kind == QStringLiteral("I") || kind == QStringLiteral("L") || kind == QStringLiteral("E")) {
      if (!cancelled.count(n) && m == moves.end()) out << what + QStringLiteral("movement missing");
    } else if (kind == QStringLiteral("C")) {
      if (m != moves.end()) out << what + QStringLiteral("cancelled movement still there");
    } else if (kind == QStringLiteral("B")) {
      if (batch_issue_lines[tag] != n) out << what + QStringLiteral("%1 lines issued").arg(batch_issue_lines[tag]);
    } else if (kind == QStringLiteral("K")) {
      if (m == moves.end() || !m->second.confirmed || !department_rows.count(n))
        out << what + QStringLiteral("confirmation missing");
    }
  }
}

}  // namespace

QStringList store_violations(platform::Database& db, const QString& action_log, bool sqlite) {
  QStringList out;
  if (sqlite) {
    const auto rs = db.query(QStringLiteral("PRAGMA integrity_check"));
    if (!rs.ok() || rs.size() != 1 || rs.text(0, 0) != QStringLiteral("ok"))
      out << QStringLiteral("integrity_check: ") + (rs.size() ? rs.text(0, 0) : db.last_error());
  }
  check_stock(db, out);
  check_department(db, out);
  check_log_rows(db, out);
  check_actions(db, action_log, out);
  return out;
}

}  // namespace crash_test
