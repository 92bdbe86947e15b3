/*
 * Passes message boxes on to the platform's desktop and returns the user's answer.
 */
#include "catalogue/dialog_helpers.h"

#include "platform/desktop.h"

namespace catalogue {

int message(const QString& text, int flags, const QString& title, QWidget* parent) {
  return platform::desktop().message(text, flags, title, parent);
}

}  // namespace catalogue
