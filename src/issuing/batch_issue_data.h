#pragma once
// Issuing a whole receiving slip at once: its receipt numbers, its lines with what has been
// drawn on each, and the issue of every line in one transaction.
#include <QDate>
#include <QDateTime>
#include <QString>
#include <vector>

#include "issuing/issue_data.h"

namespace issuing {

// The receiving slips' numbers, descending.
std::vector<QString> receiving_slip_numbers(const platform::Database& db, bool* ok = nullptr);

// One receipt of a slip: the batch as received, and the issues and losses drawn on it.
struct ReceivedLine {
  StockLine line;  // quantity: as received; stock_id 0
  QDateTime received;  // 登记日期 of the receipt
  int drawn_count = 0;
  double drawn = 0;
  double left() const { return line.quantity - drawn; }
};
// The slip's receipts in the order they were saved, with their draws counted in the same read.
std::vector<ReceivedLine> received_lines(const platform::Database& db, const QString& slip_number, bool* ok = nullptr);

// What every issued line shares.
struct SlipIssue {
  QString receiving_slip;
  std::vector<qint64> inbound_ids;  // the receipts to issue, in order
  QString slip_number;              // the issue slip
  QDate issue_date;
  QString department;
  qint64 department_id = 0;
  QString person;
  qint64 operator_id = 0;
};

enum class SlipIssueStatus {
  Done,
  Drawn,    // a line already has an issue or a loss
  Changed,  // a line is no longer the slip's receipt, or its stock no longer equals it
  Deleted,  // the department or recipient was deleted meanwhile
  Failed,
};

// Issues each receipt whole, as a regular issue writes it (movement, stock row removed, log row),
// all lines or none. Deleted sets *refusal (when given) to the text naming the row.
SlipIssueStatus issue_receiving_slip(platform::Database& db, const SlipIssue& issue, QString* refusal = nullptr);

}  // namespace issuing
