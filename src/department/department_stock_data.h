#pragma once
// The department's own stock as its stock page lists it: every batch, and the stock summed per
// reagent. The expired, near-expiry and zero-stock lists are the department warnings' own.
#include <QDate>

#include "platform/database.h"
#include "stock/warning_data.h"

namespace department {

// Every batch of the department by pinyin code, then expiry, with the sum of the amounts (for
// the caption). A row's texts are read with its block of rows when it is first shown; a batch
// gone since the listing reads as an empty row.
class DepartmentBatches {
 public:
  DepartmentBatches() = default;
  DepartmentBatches(const platform::Database& db, int department_id, bool* ok = nullptr,
                    int block_size = platform::BlockTexts::kBlock);
  int size() const { return rows_.size(); }
  // Quantity times price, summed exactly over the batches; nullopt past what a total holds.
  std::optional<double> total() const { return total_; }
  stock::DepartmentExpiryRow row(int row) const;

 private:
  platform::KeyedRows rows_;
  std::optional<double> total_ = 0.0;
};

struct DepartmentStockSum {
  QString name, spec, maker;
  double quantity = 0;
  QString unit, group, approval;
};
// Each reagent the department holds batches of, with their quantities added up.
platform::TextTable list_department_stock_sum_texts(const platform::Database& db, int department_id,
                                                    bool* ok = nullptr);
DepartmentStockSum department_stock_sum_at(const platform::TextTable& table, int row);

}  // namespace department
