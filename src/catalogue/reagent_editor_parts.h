#pragma once
// What the reagent editor's files share: the list's id column and the list boxes' stored values.
#include <QString>
#include <Qt>

#include "platform/combo.h"

namespace catalogue::reagent_editor_parts {

inline constexpr int kIdColumn = 17;

// An item added to show a stored value that its list does not hold keeps the value here.
inline constexpr int kStoredValueRole = Qt::UserRole + 7;

// The item a save would store: none while the typed text differs from the chosen item.
inline int chosen_index(const platform::ComboBox* combo) {
  const int index = combo->currentIndex();
  if (index < 0) return -1;
  if (combo->isEditable() && combo->currentText() != combo->itemText(index)) return -1;
  return index;
}

inline int exact_index(const platform::ComboBox* combo, const QString& text) {
  for (int i = 0; i < combo->count(); ++i)
    if (!combo->itemData(i, kStoredValueRole).isValid() && combo->itemText(i).compare(text, Qt::CaseInsensitive) == 0)
      return i;
  return -1;
}

}  // namespace catalogue::reagent_editor_parts
