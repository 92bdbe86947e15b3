#include "platform/combo.h"

#include <QStringListModel>

namespace platform {

namespace {
constexpr int kValueRole = Qt::UserRole;
}

ComboBox::ComboBox(QWidget* parent, bool editable) : QComboBox(parent) {
  setEditable(editable);
  // A typed text that is not in the list stays in the box; adding it is the page's decision.
  setInsertPolicy(QComboBox::NoInsert);
}

void ComboBox::combo_clear() { clear(); }

int ComboBox::add_item(const QString& text, int value) {
  addItem(text, value);
  return count() - 1;
}

void ComboBox::set_texts(const QStringList& texts) {
  auto* list = qobject_cast<QStringListModel*>(model());
  if (!list) {
    list = new QStringListModel(this);
    setModel(list);
  }
  list->setStringList(texts);
  setCurrentIndex(texts.isEmpty() ? -1 : 0);
}

QString ComboBox::item_text(int index) const {
  return index >= 0 && index < count() ? itemText(index) : QString();
}

int ComboBox::item_value(int index) const {
  return index >= 0 && index < count() ? itemData(index, kValueRole).toInt() : 0;
}

void ComboBox::set_current_index(int index) { setCurrentIndex(index >= 0 && index < count() ? index : -1); }

int ComboBox::current_value() const { return item_value(currentIndex()); }

int ComboBox::find_text(const QString& text) const {
  for (int i = 0; i < count(); ++i)
    if (itemText(i).compare(text, Qt::CaseInsensitive) == 0) return i;
  for (int i = 0; i < count(); ++i)
    if (itemText(i).startsWith(text, Qt::CaseInsensitive)) return i;
  return -1;
}

int ComboBox::select_text(const QString& text) {
  const int index = find_text(text);
  if (index >= 0) setCurrentIndex(index);
  return index;
}

}  // namespace platform
