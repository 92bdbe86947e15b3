#pragma once
// A price kept as entered behind a cell that shows it to the fen.
#include <QString>
#include <optional>

#include "platform/texts.h"

namespace platform {

// The price a cell stands for: while it shows the price as entered to the fen, that price with
// all its digits (30.333 stays 30.333 behind "30.33"); once it shows anything else, none: the
// caller reads what was typed.
inline std::optional<double> entered_price_shown(const QString& shown, std::optional<double> entered) {
  if (entered && shown.trimmed() == amount_text(*entered)) return entered;
  return std::nullopt;
}

}  // namespace platform
