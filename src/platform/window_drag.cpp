/*
 * Lets a press and drag on the handle widget move the window, by filtering the handle's events. A
 * press arms the drag, and movement is held back until the pointer has gone the start-drag
 * distance. The window system is then asked to take over; if it declines, the window is moved by
 * hand until the release.
 */
#include "platform/window_drag.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

namespace platform {

WindowDrag::WindowDrag(QWidget& window, QWidget& handle, std::function<bool()> allowed)
    : QObject(&handle), window_(window), allowed_(std::move(allowed)) {
  handle.installEventFilter(this);
}

bool WindowDrag::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::MouseButtonPress: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      if (mouse->button() != Qt::LeftButton || (allowed_ && !allowed_())) break;
      pressed_ = true;
      moving_by_hand_ = false;
      press_point_ = mouse->globalPosition().toPoint();
      // Where the window was gripped: a press at (500, 300) on a window at (400, 280) keeps (100,
      // 20), so a pointer at (520, 310) puts the window at (420, 290).
      offset_ = press_point_ - window_.pos();
      break;  // a double click on the handle still reaches its other handlers
    }
    case QEvent::MouseMove: {
      if (!pressed_) break;
      auto* mouse = static_cast<QMouseEvent*>(event);
      const QPoint at = mouse->globalPosition().toPoint();
      if (!moving_by_hand_) {
        if ((at - press_point_).manhattanLength() < QApplication::startDragDistance()) return true;
        // The window system moves the window where it can (X11, Wayland).
        if (window_.windowHandle() && window_.windowHandle()->startSystemMove()) {
          pressed_ = false;
          return true;
        }
        moving_by_hand_ = true;
      }
      window_.move(at - offset_);
      return true;
    }
    case QEvent::MouseButtonRelease:
      pressed_ = false;
      moving_by_hand_ = false;
      break;
    default:
      break;
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace platform
