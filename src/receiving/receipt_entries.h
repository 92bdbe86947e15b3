#pragma once
// What the receiving page and order receiving share of their entry boxes.
class QLineEdit;

namespace receiving {

// The boxes whose texts a receipt stores as typed.
struct ReceiptEntryBoxes {
  QLineEdit* slip = nullptr;
  QLineEdit* invoice = nullptr;
  QLineEdit* batch = nullptr;
  QLineEdit* lowest_temperature = nullptr;
  QLineEdit* highest_temperature = nullptr;
};

// Typing stops where the receipt's columns end, instead of the receipt failing at the save.
void limit_receipt_entries(const ReceiptEntryBoxes& boxes);

}  // namespace receiving
