#pragma once
// The department's own stock as its stock page lists it: every batch, and the stock summed per
// reagent. The expired, near-expiry and zero-stock lists are the department warnings' own.
#include <QDate>

#include "platform/database.h"

namespace department {

// Every batch of the department by pinyin code, then expiry, in the columns of the department
// warnings' expiry lists (read with stock::department_expiry_row_at).
platform::TextTable list_department_batches_texts(const platform::Database& db, int department_id,
                                                  bool* ok = nullptr);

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
