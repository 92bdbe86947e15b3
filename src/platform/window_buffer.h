#pragma once
// A top-level window drawn once into its buffer before it is shown.
class QWidget;

namespace platform {

// Makes the window's native window (not shown) and its drawing buffer at the window's present
// size, and draws the window into it once. When the window is then shown, the buffer's memory is
// in place (on a large window most of a first paint's time was the system handing it out page by
// page) and so are its fonts, its pictures at their sizes and its laid-out controls: the first
// paint only draws them again.
void draw_window_ahead(QWidget& window);

}  // namespace platform
