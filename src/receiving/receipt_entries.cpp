/*
 * Caps how many characters each receipt entry box accepts, asking receipt_entry_length for the
 * limit of the column that stores its text; a null box is skipped, so callers may leave boxes out.
 */
#include "receiving/receipt_entries.h"

#include <QLineEdit>
#include <utility>

#include "receiving/receipt_data.h"

namespace receiving {

void limit_receipt_entries(const ReceiptEntryBoxes& b) {
  for (const auto& [box, column] : {std::pair{b.slip, "单号"},
                                    {b.invoice, "发票号"},
                                    {b.batch, "批号"},
                                    {b.lowest_temperature, "最低温"},
                                    {b.highest_temperature, "最高温"}})
    if (box) box->setMaxLength(receipt_entry_length(QString::fromUtf8(column)));
}

}  // namespace receiving
