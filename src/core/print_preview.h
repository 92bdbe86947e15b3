#pragma once
// The print preview every report opens: what it says when a print does not go out.
#include <QString>
#include <functional>

#include "platform/printers.h"

class QWidget;

namespace platform {
class PrintTable;
}  // namespace platform

namespace core {

// What a keeper is asked to look at when a print did not go out for the reason given: the print
// service when it did not answer, else the printer.
QString what_to_check(const QString& reason);

// "[where]不能打印（why），本次打印没有完成，请检查打印机！" with the warning icon (the print
// service to look at when it did not answer); for a job
// followed while the print system does not answer, that it is not known yet whether it printed;
// for one the print system can no longer tell of, that it is not known whether it printed.
void tell_print_failure(const platform::PrintOutcome& outcome, QWidget* parent);

// Opens the table's preview. A print from it that does not go out (a queue that refuses jobs, a
// PDF file that cannot be written) or whose job will not print (held, on a stopped or paused
// printer, aborted) is said; `printed` runs once each print printed.
void show_report_preview(platform::PrintTable& table, QWidget* parent, std::function<void()> printed = {});

}  // namespace core
