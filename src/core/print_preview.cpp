#include "core/print_preview.h"

#include <QPrintPreviewDialog>

#include "core/message_titles.h"
#include "platform/desktop.h"
#include "platform/print_table.h"

namespace core {

void tell_print_failure(const platform::PrintOutcome& outcome, QWidget* parent) {
  platform::desktop().message(QStringLiteral("[") + outcome.target + QStringLiteral("]不能打印（") + outcome.reason +
                                  QStringLiteral("），本次打印没有完成，请检查打印机！"),
                              platform::kIconWarning, kTipTitle, parent);
}

void show_report_preview(platform::PrintTable& table, QWidget* parent, std::function<void()> printed) {
  // Said over the preview, which stays open for another printer; the table keeps the handler.
  table.set_print_done([&table, printed = std::move(printed)](const platform::PrintOutcome& outcome) {
    if (!outcome.printed) {
      tell_print_failure(outcome, table.preview());
      return;
    }
    if (printed) printed();
  });
  table.show_print_preview(parent);
}

}  // namespace core
