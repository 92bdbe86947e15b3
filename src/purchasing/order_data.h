#pragma once
// Saving a proposed purchase order: its lines in 订单明细 under one new order number.
#include <QDateTime>
#include <QString>
#include <vector>

#include "core/named_rows.h"
#include "platform/database.h"

namespace purchasing {

struct OrderLine {
  qint64 reagent_id = 0;
  qint64 supplier_id = 0;
  double stock = 0;
  double quantity = 0;
  double price = 0;
  QString reagent_name{};  // as the page showed them, to name one deleted meanwhile
  QString supplier_name{};
};

struct NewOrder {
  QString caption;  // the chosen roll-up item's: "[caption]" starts the order number
  int kind = 0;     // the order type
  QString user_name;
  QDateTime time;   // the save time; moved on by whole seconds while its number is taken
  std::vector<OrderLine> lines;
  // The lines' 到货数量 starts at the ordered quantity; without, it stays empty until something
  // arrives.
  bool arrival_as_ordered = true;
};

enum class SaveStatus {
  Done,
  Refused,  // a line without a reagent, a text longer than its column, or a line worth more than
            // the line limit; nothing was written
  Failed,   // nothing was written
  Deleted,  // a reagent or supplier of a line was deleted meanwhile (refusal names it); nothing was written
};

struct SaveResult {
  SaveStatus status = SaveStatus::Failed;
  QString order_number;
  QDateTime time;                      // the time the number carries
  std::vector<qint64> line_ids = {};   // Done: the new lines' keys, in the order's line order
  QString refusal{};                   // Deleted: what the keeper is told
  core::NamedRow gone{};               // Deleted: the reagent or supplier found deleted
};

// The reagent and supplier of each line, for the check that they are still stored.
std::vector<core::NamedRow> named_rows_of(const std::vector<OrderLine>& lines);

// "[caption]yyyy-MM-dd hh:mm:ss", the caption cut where the whole would not fit its column.
QString order_number(const QString& caption, const QDateTime& time);

// Writes every line (序号 continuing the table, 到货数量 = the ordered quantity, not received,
// not audited) in one transaction: all of them or none.
SaveResult save_order(platform::Database& db, const NewOrder& order);

}  // namespace purchasing
