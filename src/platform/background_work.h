#pragma once
// Long work (deleting hundreds of thousands of rows, a start's upgrade, a restore's copies) off
// the window's thread: the window keeps painting and can be moved while it runs; user input waits
// until it ends, so no handler runs in the middle of it. Database work opens its own connection:
// connections belong to the thread that opened them.
#include <functional>

class QWidget;

namespace platform {

// Runs `work` on a worker thread and returns when it has ended. `window` (when given) is
// disabled meanwhile and shows the wait cursor. `tick`, when given, is heard on this thread every
// 50 ms while the work runs and once after it has ended (to say how far it has got).
void run_in_background(QWidget* window, const std::function<void()>& work, const std::function<void()>& tick = {});

// Stops the threads that outlive a window's work and waits for them: those asking a database
// server out of reach whether it answers again, and the global thread pool's (print jobs
// followed). Called as the process ends, while the QApplication stands (the program's main, every
// test executable's): a thread still in the server's or print system's client library when the
// exit tears the libraries down aborts the process.
void end_background_work();

}  // namespace platform
