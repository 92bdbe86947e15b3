#include "core/print_preview.h"

#include <QPointer>
#include <QPrintPreviewDialog>

#include "core/message_titles.h"
#include "platform/desktop.h"
#include "platform/print_table.h"

namespace core {

QString what_to_check(const QString& reason) {
  return reason == platform::unanswered_reason() || reason == platform::abandoned_reason()
             ? QStringLiteral("请检查打印服务！")
             : QStringLiteral("请检查打印机！");
}

void tell_print_failure(const platform::PrintOutcome& outcome, QWidget* parent) {
  if (outcome.unknown) {
    platform::desktop().message(
        QStringLiteral("[") + outcome.target +
            QStringLiteral("]打印系统无法告知打印任务是否完成，不能确定本次打印是否完成，请检查打印机！"),
        platform::kIconWarning, kTipTitle, parent);
    return;
  }
  if (outcome.unanswered) {
    platform::desktop().message(QStringLiteral("[") + outcome.target +
                                    QStringLiteral("]打印系统没有响应，暂时不能确定本次打印是否完成，请检查打印服务！"),
                                platform::kIconWarning, kTipTitle, parent);
    return;
  }
  platform::desktop().message(QStringLiteral("[") + outcome.target + QStringLiteral("]不能打印（") + outcome.reason +
                                  QStringLiteral("），本次打印没有完成，") + what_to_check(outcome.reason),
                              platform::kIconWarning, kTipTitle, parent);
}

void show_report_preview(platform::PrintTable& table, QWidget* parent, std::function<void()> printed) {
  // Said over the preview, which stays open for another printer, or over the window once a job
  // followed after the preview closed would not print; the table keeps the handler and ends the
  // following with it.
  table.set_print_done([&table, window = QPointer<QWidget>(parent),
                        printed = std::move(printed)](const platform::PrintOutcome& outcome) {
    if (!outcome.printed) {
      tell_print_failure(outcome, table.preview() ? static_cast<QWidget*>(table.preview()) : window.data());
      return;
    }
    if (printed) printed();
  });
  table.show_print_preview(parent);
}

}  // namespace core
