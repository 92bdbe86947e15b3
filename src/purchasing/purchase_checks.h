#pragma once
// The checks of the purchase page's actions, and the purchase tip's texts worked out from a
// reagent's usage figures.
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "core/refusal.h"
#include "purchasing/order_data.h"
#include "purchasing/order_generation_data.h"
#include "purchasing/order_history_data.h"

namespace purchasing {

using PurchaseRefusal = core::Refusal<core::NoField>;

// One line of the order grid as its texts read.
struct GridLine {
  QString supplier_name;  // "供应商"
  QString supplier_id;    // "供ID"
  QString quantity;       // "拟购"
  QString price;          // "单价"
};

struct OrderSaveEntry {
  bool may_save = true;  // the user's right to purchase orders
  QString user_name;
  std::vector<GridLine> lines;
};

// Nothing to save, no right, a line without a supplier, a quantity or price at or below zero, a
// line worth more than the line limit.
std::optional<PurchaseRefusal> validate_order_save(const OrderSaveEntry& entry);

// The headcount typed for a headcount order: a number above zero.
std::optional<double> headcount_of(const QString& text);

// A quantity or price typed into the grid, with the line's other cell as it reads: empty, zero or
// below zero is refused, and so is a line then worth more than the line limit.
enum class EditedCell { Quantity, Price };
std::optional<PurchaseRefusal> validate_cell_edit(EditedCell cell, const QString& quantity, const QString& price);

// A line worth more than the line limit (quantity x price), on every order page alike.
std::optional<PurchaseRefusal> amount_refusal(double quantity, double price);

// One row of the regrouped list as its texts read.
struct RegroupedGridRow {
  QString name;         // "试剂名称"
  QString supplier_id;  // "供ID"
  QString reagent_id;   // "试剂ID"
  QString stock;        // "库存"
  QString quantity;     // "拟购"
  QString price;        // "单价"
  QString supplier = {};  // "供应商", to name one deleted meanwhile
};
// Nothing to save, a zero or empty quantity, a key or number that is no number (the first such row
// named), a line worth more than the line limit. When all pass, `lines` gets the rows as order
// lines.
std::optional<PurchaseRefusal> validate_regrouped_rows(const std::vector<RegroupedGridRow>& rows,
                                                       std::vector<OrderLine>& lines);

// The purchase tip's nine captions, in the order of the labels: name, first use, total, amount,
// monthly usage, average price, monthly amount, stock, stock tests.
QStringList purchase_tip_texts(const QString& reagent_name, const UsageFigures& figures);

// A saved order line's row as the order grids list it: number, tender code, name, specification,
// maker, supplier, group, stock, quantity, price, unit, amount, then the keys of reagent, supplier
// (empty when none) and line, and the line's 序号.
QStringList history_line_texts(int number, const HistoryLine& line);

}  // namespace purchasing
