#pragma once
// Drop-down list whose items carry an integer value beside their text.
#include <QComboBox>

namespace platform {

class ComboBox : public QComboBox {
  Q_OBJECT
 public:
  explicit ComboBox(QWidget* parent = nullptr, bool editable = false);

  void combo_clear();
  // Returns the new item's index.
  int add_item(const QString& text, int value = 0);
  // Replaces the items by these texts, each of value 0, and chooses the first as adding them one
  // by one would: a list of tens of thousands costs a string per item, not an item object.
  void set_texts(const QStringList& texts);
  QString item_text(int index) const;  // empty for an unknown index
  int item_value(int index) const;     // 0 for an unknown index

  int current_index() const { return currentIndex(); }  // -1 when none
  void set_current_index(int index);
  int current_value() const;  // 0 when none

  // Index of the item whose text equals the text ignoring case, or else of the first item that
  // begins with it; -1 when neither exists.
  int find_text(const QString& text) const;
  // Selects find_text(text); the selection stays as it was when nothing matches.
  int select_text(const QString& text);

  void showPopup() override;
};

}  // namespace platform
