#include "platform/key_hops.h"

#include <QComboBox>

#include "platform/colours.h"

namespace platform {

void FieldHighlight::clear() const {
  for (QWidget* f : fields_) set_entry_background(*f, kWhite);
}

void FieldHighlight::highlight(QWidget* field) const {
  for (QWidget* f : fields_) set_entry_background(*f, f == field ? kEntryHighlight : kWhite);
}

KeyHops::KeyHops(HopAxis axis, std::vector<KeyHop> table, std::function<void(QWidget*)> arrive)
    : axis_(axis), arrive_(arrive ? std::move(arrive) : &KeyHops::default_arrival) {
  for (KeyHop& hop : table) {
    order_.push_back(hop.field);
    table_[hop.field] = std::move(hop);
  }
}

void KeyHops::default_arrival(QWidget* target) {
  target->setFocus(Qt::OtherFocusReason);
  if (auto* combo = qobject_cast<QComboBox*>(target); combo && combo->isVisible()) combo->showPopup();
}

void KeyHops::connect_picks(QObject* context) {
  for (const auto& [field, hop] : table_)
    if (auto* combo = qobject_cast<QComboBox*>(field); combo && hop.picked)
      QObject::connect(combo, &QComboBox::activated, context, [this, target = hop.picked] { move_to(target); });
}

std::vector<QWidget*> KeyHops::fields() const { return order_; }

void KeyHops::move_to(QWidget* target) {
  if (target) arrive_(target);
}

bool KeyHops::handle_key(QWidget* field, int key) {
  const auto it = table_.find(field);
  if (it == table_.end()) return false;
  const KeyHop& hop = it->second;
  const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
  const int forward = axis_ == HopAxis::Vertical ? Qt::Key_Down : Qt::Key_Right;
  const int backward = axis_ == HopAxis::Vertical ? Qt::Key_Up : Qt::Key_Left;
  if ((enter && (hop.next_on & kHopEnter)) || (key == forward && (hop.next_on & kHopArrow))) {
    if (!hop.next) return false;
    if (hop.before_next) hop.before_next();
    move_to(hop.next);
    return true;
  }
  if (key == backward && hop.previous) {
    move_to(hop.previous);
    return true;
  }
  return enter && combo_enter_stays_ && qobject_cast<QComboBox*>(field) != nullptr;
}

}  // namespace platform
