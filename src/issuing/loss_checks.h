#pragma once
// The checks of a write-off, in the order the user meets them: the confirmed write-off refuses
// with message boxes, the barcode write-off with the prompt window's reasons.
#include <QString>
#include <optional>

#include "core/refusal.h"
#include "issuing/issue_checks.h"

namespace issuing {

// Where the focus goes after a refusal; the three lists also drop down.
enum class LossField { None, Department, Person, SearchBox, Reason, Quantity };

using LossRefusal = core::Refusal<LossField>;

// What the page holds when the user confirms a write-off.
struct LossEntry {
  bool has_lines = false;  // the search grid lists at least one batch
  bool may_write_off = true;
  QString user_name;
  bool department_chosen = false;
  bool person_chosen = false;
  QString reagent_name;  // 编辑框_报损试剂名称: empty until a batch was picked after the last search
  bool reason_chosen = false;
  QString quantity_text;
  bool line_current = false;  // a batch of the search grid is current
};

// Checks up to the current batch; the stock is checked against the database after these.
std::optional<LossRefusal> validate_loss(const LossEntry& entry);

// "〖name〗库存数量：<stock><unit>，报损数量不能大于库存数量！" (warning icon, ASCII-colon title).
LossRefusal loss_over_stock_refusal(const QString& name, const QString& stock, const QString& unit);

// What the page holds right after a scanned barcode made the first batch current.
struct BarcodeLossEntry {
  bool has_lines = false;
  bool may_write_off = true;
  QString user_name;
  bool department_chosen = false;
  bool person_chosen = false;
  bool reason_chosen = false;
  double quantity = 0;
  // The current batch as the grid shows it.
  QString name;
  QString stock;
  QString unit;
};

// The first prompt of the barcode write-off, or nothing when the unit is written off at once.
std::optional<IssuePrompt> check_barcode_loss(const BarcodeLossEntry& entry);

// "〖name〗只有<stock><unit>库存,报损数量不能大于库存数量!"
IssuePrompt loss_over_stock_prompt(const QString& name, const QString& stock, const QString& unit);

}  // namespace issuing
