#pragma once
// What a refused action tells the user: the checks of an action are pure functions returning
// one of these, and the handler shows it and moves the focus to the field.
#include <QString>

#include "core/message_titles.h"

namespace core {

// For actions whose refusals move the focus nowhere.
enum class NoField { None };

template <typename Field>
struct Refusal {
  QString text;
  int icon = platform::kIconInformation;
  QString title = kTipTitle;
  Field field{};  // Field{}: the focus stays where it is

  bool operator==(const Refusal&) const = default;
};

}  // namespace core
