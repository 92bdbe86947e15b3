#pragma once
// The checks of saving a received line, in the order the user meets them.
#include <QDateTime>
#include <QString>
#include <optional>

#include "core/refusal.h"

namespace receiving {

// What the entry panel holds when the user saves.
struct InboundEntry {
  bool reagent_picked = false;  // a reagent row of the search grid is current
  bool supplier_chosen = false;
  QString invoice_number;
  QString reagent_name;
  bool batch_required = false;  // 必输批号
  QString batch;
  bool refuse_expired = true;  // 限定效期
  QString expiry_text;
  QString unit;
  bool storage_place_chosen = false;
  QString quantity_text;
  QString price_text;
};

// Where the focus goes after a refusal.
enum class InboundField { None, Supplier, Invoice, ReagentSearch, Batch, Expiry, StoragePlace, Quantity, Price };

using InboundRefusal = core::Refusal<InboundField>;

// The refusal of a batch whose expiry day has begun before `now` (with 限定效期 ticked), on the
// receiving page and when receiving an order alike; nothing for a batch still good or no date.
std::optional<InboundRefusal> expired_batch_refusal(const QString& reagent_name, const QDateTime& expiry,
                                                    const QDateTime& now);

// The first refusal, or nothing when the line may be saved. `now` dates the expiry check.
std::optional<InboundRefusal> validate_inbound_entry(const InboundEntry& entry, const QDateTime& now);

// The refusal of a line worth more than the books take (quantity x price beyond the limit), on
// the receiving page, in a receipt's edit and when receiving an order alike; nothing within it.
std::optional<InboundRefusal> amount_refusal(double quantity, double price);

// The checks of a receipt's edit: quantity and price above zero, and their product within the
// limit.
std::optional<InboundRefusal> validate_receipt_edit(const QString& quantity_text, const QString& price_text);

}  // namespace receiving
