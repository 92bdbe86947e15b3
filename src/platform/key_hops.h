#pragma once
// Moving through a window's entry fields by keys, as one table: for each field where Enter and
// the forward arrow go, where the backward arrow goes, and where choosing an item of a combo
// box goes. The window passes the keys of its fields to handle_key.
#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace platform {

// The keys that move on: Enter (Return or the keypad's) and the forward arrow.
enum HopKey { kHopEnter = 1, kHopArrow = 2 };

struct KeyHop {
  QWidget* field = nullptr;
  QWidget* next = nullptr;
  QWidget* previous = nullptr;  // by the backward arrow
  int next_on = kHopEnter | kHopArrow;
  QWidget* picked = nullptr;  // a combo box: choosing an item moves here
  // Runs before the focus moves on (e.g. tidies the field's text).
  std::function<void()> before_next = {};
};

// Down / Up, or Right / Left.
enum class HopAxis { Vertical, Horizontal };

// Paints a set of fields white, the current one in the entry highlight.
class FieldHighlight {
 public:
  explicit FieldHighlight(std::vector<QWidget*> fields = {}) : fields_(std::move(fields)) {}
  void set_fields(std::vector<QWidget*> fields) { fields_ = std::move(fields); }
  // Every field white.
  void clear() const;
  // Every field white but `field`, when it is one of them.
  void highlight(QWidget* field) const;

 private:
  std::vector<QWidget*> fields_;
};

class KeyHops {
 public:
  // `arrive` brings the focus to a field; by default it focuses the field and drops a visible
  // combo box's list down. Along a horizontal table the side arrows also hop out of a combo
  // box's open list (the list has no use for them): forward takes the highlighted item first.
  KeyHops(HopAxis axis, std::vector<KeyHop> table, std::function<void(QWidget*)> arrive = {});
  ~KeyHops();

  // Combo boxes keep Enter to themselves when no hop takes it.
  void set_combo_enter_stays(bool stays) { combo_enter_stays_ = stays; }
  // Connects the combo boxes' item choice to their `picked` hops.
  void connect_picks(QObject* context);

  // True when the key was a hop of the field (and was handled).
  bool handle_key(QWidget* field, int key);
  void move_to(QWidget* target);
  bool has(QWidget* field) const { return table_.count(field) > 0; }
  std::vector<QWidget*> fields() const;

  static void default_arrival(QWidget* target);

 private:
  class OpenListKeys;
  std::unique_ptr<OpenListKeys> open_list_keys_;
  HopAxis axis_;
  std::map<QWidget*, KeyHop> table_;
  std::vector<QWidget*> order_;
  std::function<void(QWidget*)> arrive_;
  bool combo_enter_stays_ = false;
};

}  // namespace platform
