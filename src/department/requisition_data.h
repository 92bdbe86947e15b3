#pragma once
// What the store issued to one department, slip by slip, and confirming those lines into the
// department's own stock.
#include <QDateTime>
#include <QString>
#include <vector>

#include "platform/database.h"

namespace department {

// Years, then months of a year, that hold issues to the department, ascending; the slip numbers
// of a month in slip order. The lists of this module set *ok (when given) to whether their read
// ran to its end.
std::vector<int> requisition_years(const platform::Database& db, int department_id, bool* ok = nullptr);
std::vector<int> requisition_months(const platform::Database& db, int department_id, int year, bool* ok = nullptr);
std::vector<QString> requisition_slips(const platform::Database& db, int department_id, int year, int month,
                                       bool* ok = nullptr);

struct RequisitionLine {
  qint64 movement_id = 0;
  bool received = false;  // 申领入库 1
  QDateTime date;
  QString slip, name, spec, batch;
  QDateTime expiry;
  double quantity = 0, price = 0;
  QString unit, department, person, issuer;
  qint64 reagent_id = 0;
  double amount() const { return quantity * price; }
};

// The slip's issuing lines to the department, in the order they were written.
std::vector<RequisitionLine> requisition_lines(const platform::Database& db, const QString& slip, int department_id,
                                               bool* ok = nullptr);

enum class ConfirmStatus {
  Confirmed,   // the line is now in the department's stock
  NotPending,  // no longer an unconfirmed issue to this department: confirmed elsewhere,
               // cancelled, or moved to another department meanwhile
  Failed,      // the database refused; nothing was written
};

// Marks the issuing movement received and writes its department stock row from the movement's
// own stored values (the price to 2 decimals), together or not at all. Only an unconfirmed
// issue to department_id is taken, so a line enters the department's stock once.
ConfirmStatus confirm_requisition_line(platform::Database& db, qint64 movement_id, int department_id);

// The price as the department's stock keeps it: 2 decimals, halves away from zero.
double department_price(double price);

}  // namespace department
