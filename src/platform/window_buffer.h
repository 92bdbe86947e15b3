#pragma once
// A top-level window's drawing buffer, made before the window is shown.
class QWidget;

namespace platform {

// Makes the window's native window (not shown) and its drawing buffer at the window's present
// size, and fills the buffer once with the window's background. The buffer's memory is then
// in place when the window is first drawn: on a large window most of a first paint's time was
// the system handing that memory out page by page.
void ready_window_buffer(QWidget& window);

}  // namespace platform
