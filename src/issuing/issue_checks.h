#pragma once
// The checks of issuing a line, in the order the user meets them: the regular path refuses with
// message boxes, the barcode path with the prompt window's reasons.
#include <QDateTime>
#include <QString>
#include <optional>

#include "core/refusal.h"

namespace issuing {

// Where the focus goes after a refusal of the regular path; the two lists also drop down.
enum class IssueField { None, Department, Person };

using IssueRefusal = core::Refusal<IssueField>;

// What the page holds when the user issues a line by the button or by Enter.
struct RegularIssueEntry {
  bool may_issue = true;       // the user's right to issue
  QString user_name;
  bool has_lines = false;      // the search grid lists at least one line
  bool department_chosen = false;
  bool person_chosen = false;
  bool line_picked = false;    // a line of the search grid is current
  QString reagent_name;        // 编辑框_出库试剂名称
  QString quantity_text;
};

// Checks up to the quantity's sign; the stock and the expiry are checked against the database
// after these.
std::optional<IssueRefusal> validate_regular_issue(const RegularIssueEntry& entry);

// "〖name〗库存数量：<stock><unit>，出库数量不能大于库存数量！" (warning icon, ASCII-colon title).
IssueRefusal over_stock_refusal(const QString& name, double stock, const QString& unit);

// A prompt of the barcode path: its reason decides what its OK does.
struct IssuePrompt {
  QString reason;
  QString text;
  bool operator==(const IssuePrompt&) const = default;
};

struct BarcodeIssueEntry {
  bool may_issue = true;
  QString user_name;
  bool has_lines = false;
  bool department_chosen = false;
  bool person_chosen = false;
  double quantity = 0;
  // The current line.
  QString name;
  double stock = 0;
  QString unit;
  QDateTime expiry;  // invalid: none
};

// The first prompt of the barcode path, or nothing when the unit is issued at once. `now` dates
// the expiry check; the prompt "试剂过期" asks, its OK issues.
std::optional<IssuePrompt> check_barcode_issue(const BarcodeIssueEntry& entry, const QDateTime& now);

// "〖name〗只有<stock><unit>库存,出库数量不能大于库存数量！"
IssuePrompt over_stock_prompt(const QString& name, double stock, const QString& unit);

// Expired by the lists' rule (movements::expiry_state): one that expires today is expired.
bool is_expired(const QDateTime& expiry, const QDateTime& now);

}  // namespace issuing
