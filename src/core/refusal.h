#pragma once
// What a refused action tells the user: the checks of an action are pure functions returning
// one of these, and the handler shows it and moves the focus to the field.
#include <QString>

#include "core/message_titles.h"
#include "platform/texts.h"
#include "schema/tables.h"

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

// Why a line worth more than the books take (quantity x price beyond schema::kLineAmountLimit) is
// refused, naming the limit: every page that takes a quantity and a price says it alike.
inline QString amount_limit_text() {
  return QStringLiteral("金额（数量×单价）不能超过%1万元，请核对数量和单价！")
      .arg(platform::number_text(schema::kLineAmountLimit / 10000));
}

}  // namespace core
