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

}  // namespace platform
