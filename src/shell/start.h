#pragma once
// Program start: the login flow, and the way the program ends.
#include <QString>
#include <functional>
#include <optional>

#include "core/installation.h"
#include "core/program_values.h"

namespace platform {
class Database;
}

namespace shell {

class SingleInstance;

void seed_random_at_start();

// Ends the program with an exit code: leaves the event loop. Tests install their own handler so
// that nothing ends the test process; an empty handler restores the default.
using QuitHandler = std::function<void(int exit_code)>;
void set_quit_handler(QuitHandler handler);
void quit_program(int exit_code);

// The second-copy check. nullopt when this copy may go on; otherwise the first copy has been
// asked to show its window, the notice has been shown, and this is the exit code to end with.
std::optional<int> refuse_second_copy(SingleInstance& instance);

// Qt reads the system locale (a file chooser's dates and sizes) from the environment once, as the
// application starts. Called before the QApplication: that locale is Chinese whatever the desktop's.
void prefer_chinese_system_locale();
// Called once the QApplication stands: Chinese is the default locale too, Qt's own texts are
// Chinese, and the programs the store starts get the desktop's own locale environment back.
void settle_chinese_locale();

// Qt's own texts (file choosers, standard buttons) in Chinese; false when the translations are
// not installed.
bool load_qt_translations();

// The login's and the exit's log row: written again once when the first try waited in vain for
// another program's write lock or found the connection lost (a row the database refused was said).
bool write_log_row_retried(platform::Database& db, const QString& category, const QString& event_text);

// The start's checks of the installation and the upgrade of its database
// (core::prepare_installation), on a worker thread: an upgrade shows its window before its first
// step runs and keeps it up to date; a second copy's request to show brings it to the front.
// User input waits until the work has ended. While another workstation restores the server
// database, a window says so and the checks wait until the restore has ended.
core::StartCheck prepare_start(SingleInstance& instance);

// The whole program on an existing QApplication: returns the exit code.
int program_start();

}  // namespace shell
