#pragma once
// What the order receiving window's files share: its messages and the grid's expiry texts.
#include <QDate>
#include <QDateTime>
#include <QString>

#include "platform/desktop.h"
#include "platform/texts.h"

class QWidget;

namespace receiving::order_receiving_parts {

inline const QString kCrLf = QStringLiteral("\r\n");

inline void tell(const QString& text, int flags, const QString& title, QWidget* parent) {
  platform::desktop().message(text, flags, title, parent);
}

inline QDate today() { return platform::desktop().now().date(); }

// The expiry texts of column 7 ("YYYY-MM-DD", date texts, eight digits) as a date.
inline QDateTime expiry_of(const QString& text) { return platform::to_date_time(platform::without_blanks(text)); }

}  // namespace receiving::order_receiving_parts
