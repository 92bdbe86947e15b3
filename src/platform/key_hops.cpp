/*
 * Turns key presses in entry fields into focus moves by looking the field up in a table of hops.
 * handle_key chooses the target and move_to hands it to the arrival function, which a combo box
 * pick reaches too through connect_picks. For horizontal tables an event filter on each combo
 * box's list catches the side arrows, closes the list and feeds the key back into handle_key. The
 * colouring of fields stands apart and shares no state with the hops.
 */
#include "platform/key_hops.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QKeyEvent>

#include "platform/colours.h"

namespace platform {

void FieldHighlight::clear() const {
  for (QWidget* f : fields_) set_entry_background(*f, kWhite);
}

void FieldHighlight::highlight(QWidget* field) const {
  for (QWidget* f : fields_) set_entry_background(*f, f == field ? kEntryHighlight : kWhite);
}

// Watches the lists of the table's combo boxes: an open list takes every key.
class KeyHops::OpenListKeys : public QObject {
 public:
  explicit OpenListKeys(KeyHops& hops) : hops_(hops) {}
  void watch(QComboBox* combo) {
    combos_[combo->view()] = combo;
    combo->view()->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return false;
    const auto it = combos_.find(watched);
    if (it == combos_.end()) return false;
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key != Qt::Key_Right && key != Qt::Key_Left) return false;
    QComboBox* combo = it->second;
    const KeyHop& hop = hops_.table_.at(combo);
    // Without a hop in that direction the key is left to the list, which stays open. The test
    // matches the one in handle_key, so the call below finds its hop.
    if (!(key == Qt::Key_Right ? hop.next && (hop.next_on & kHopArrow) : hop.previous != nullptr)) return false;
    const QModelIndex highlighted = combo->view()->currentIndex();
    // The highlight alone does not change the combo box's value. setCurrentIndex does not emit
    // activated, so a picked hop does not run as well and the focus moves once.
    if (key == Qt::Key_Right && highlighted.isValid()) combo->setCurrentIndex(highlighted.row());
    combo->hidePopup();
    hops_.handle_key(combo, key);
    return true;
  }

 private:
  KeyHops& hops_;
  std::map<QObject*, QComboBox*> combos_;
};

KeyHops::KeyHops(HopAxis axis, std::vector<KeyHop> table, std::function<void(QWidget*)> arrive)
    : axis_(axis), arrive_(arrive ? std::move(arrive) : &KeyHops::default_arrival) {
  for (KeyHop& hop : table) {
    // The map sorts by pointer, so the order the table was given in is kept separately for
    // fields().
    order_.push_back(hop.field);
    table_[hop.field] = std::move(hop);
  }
  if (axis_ != HopAxis::Horizontal) return;  // up and down move within an open list
  open_list_keys_ = std::make_unique<OpenListKeys>(*this);
  for (QWidget* field : order_)
    if (auto* combo = qobject_cast<QComboBox*>(field)) open_list_keys_->watch(combo);
}

KeyHops::~KeyHops() = default;

void KeyHops::default_arrival(QWidget* target) {
  target->setFocus(Qt::OtherFocusReason);
  if (auto* combo = qobject_cast<QComboBox*>(target); combo && combo->isVisible()) combo->showPopup();
}

void KeyHops::connect_picks(QObject* context) {
  // The connections call back into this object, so it must live until context or the combo box is
  // gone.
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
  // Enter gets here only when next_on lacks kHopEnter; true then reports the key as handled
  // although the focus has not moved.
  return enter && combo_enter_stays_ && qobject_cast<QComboBox*>(field) != nullptr;
}

}  // namespace platform
