#pragma once
// The received batches the barcode page lists: one statement per tree group, the names looked up
// by outer joins.
#include <QDateTime>
#include <QString>
#include <vector>

#include "receiving/receipt_slip_data.h"

namespace platform {
class Database;
}

namespace labels_climate {

// A group node of the barcode tree: a slip number (any date), or within a year and month a
// supplier's key, an invoice number or a storage place.
struct LabelGroup {
  receiving::SlipTreeMode mode = receiving::SlipTreeMode::BySlip;
  QString text;          // slip, invoice or place as the tree shows it
  qint64 supplier_id = 0;
  int year = 0;
  int month = 0;
};

// One received batch with what its label and its list row show; a name whose row is gone is empty.
struct LabelBatch {
  qint64 movement_id = 0;
  QDateTime received;
  QString reagent_name;
  QString specification;
  QString batch;
  QDateTime expiry;
  QString barcode;
  QString label_output;  // 试剂信息表.条码输出: "1" ticked, "0" unticked
  QString group_text;    // the slip, supplier name, invoice or place of the movement
  QString receiver;
  double quantity = 0;
  double price = 0;
  QString unit;
  QString maker_name;  // of the movement's 厂家ID
};

// The group's receipts in save order; *ok (when given) says whether the query ran.
std::vector<LabelBatch> label_batches(const platform::Database& db, const LabelGroup& group, bool* ok = nullptr);

}  // namespace labels_climate
