#pragma once
// The statements of the loss page: the batches by expiry and a write-off written as one
// transaction. The stock search and the slip lines are the issuing page's (issue_data.h).
#include <QDate>
#include <QString>
#include <optional>
#include <vector>

#include "issuing/issue_data.h"
#include "movements/stock_draw_data.h"

namespace platform {
class Database;
}

namespace issuing {

// The expired batches and those near expiry within the days (movements::expiry_state).
std::vector<StockLine> expired_stock(const platform::Database& db, const QDate& today, bool* ok = nullptr);
std::vector<StockLine> near_expiry_stock(const platform::Database& db, const QDate& today, int days,
                                         bool* ok = nullptr);
// The same, read as the page's lists show them.
FoundStock expired_found_stock(const platform::Database& db, const QDate& today, bool* ok = nullptr);
FoundStock near_expiry_found_stock(const platform::Database& db, const QDate& today, int days, bool* ok = nullptr);

// The loss reasons in the order the page offers them.
inline const QStringList kLossReasons = {QStringLiteral("试剂过期"), QStringLiteral("试剂破损"),
                                         QStringLiteral("试剂变质"), QStringLiteral("其它原因")};

// One write-off as the page hands it over.
struct LossLine {
  QString slip_number;
  QDate loss_date;
  qint64 reagent_id = 0;
  QString batch;
  QString expiry;  // stored text of the batch's expiry, written as it is
  double quantity = 0;
  double price = 0;
  QString department;  // the chosen texts, not their keys
  QString person;
  qint64 supplier_id = 0;
  qint64 operator_id = 0;
  QString reason;
  qint64 inbound_id = 0;
  QString maker_id;  // empty: none stored
  QString maker_name;  // as the page listed it, to name it when deleted meanwhile
};

using LossResult = movements::DrawWrite;

// Writes the loss movement, draws the batch's stock down and, when a log text is given, writes
// the operation-log row ("试剂报损"): all of it or nothing.
LossResult write_off_stock(platform::Database& db, const LossLine& line, const std::optional<QString>& log_event);

}  // namespace issuing
