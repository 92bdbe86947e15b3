#pragma once
// Moving a frameless window by a part of it, as if by its caption.
#include <QObject>
#include <QPoint>
#include <functional>

class QWidget;

namespace platform {

// Pressing the left button on the handle and moving the mouse moves the window. The window
// system does the move where it can (X11 and Wayland); elsewhere the window follows the mouse
// until the button is released.
// `allowed`, when given, is asked at every press.
class WindowDrag : public QObject {
 public:
  WindowDrag(QWidget& window, QWidget& handle, std::function<bool()> allowed = {});

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget& window_;
  std::function<bool()> allowed_;
  bool pressed_ = false;
  bool moving_by_hand_ = false;
  QPoint press_point_;
  QPoint offset_;
};

}  // namespace platform
