#pragma once
// Long database work (deleting hundreds of thousands of rows) off the window's thread: the
// window keeps painting and can be moved while it runs; user input waits until it ends, so no
// handler runs in the middle of it. The work opens its own connection: connections belong to
// the thread that opened them.
#include <functional>

class QWidget;

namespace platform {

// Runs `work` on a worker thread and returns when it has ended. `window` (when given) is
// disabled meanwhile and shows the wait cursor.
void run_in_background(QWidget* window, const std::function<void()>& work);

}  // namespace platform
