#include "catalogue/dialog_helpers.h"

#include <QPushButton>

#include "platform/desktop.h"

namespace catalogue {

int message(const QString& text, int flags, const QString& title, QWidget* parent) {
  return platform::desktop().message(text, flags, title, parent);
}

QPushButton* make_button(QWidget* parent, const QString& name, const QString& caption, const QRect& place) {
  auto* b = new QPushButton(caption, parent);
  b->setObjectName(name);
  b->setGeometry(place);
  return b;
}

}  // namespace catalogue
