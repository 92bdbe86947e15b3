#pragma once
// Frameless dialog with its own title band: 45 pixels high, a 102-pixel piece at each end, the
// title in the middle (dragging it moves the window), a close button at the top right, and the
// content frame below. Windows built on it put their controls into 外形框_界面.
#include <QDialog>

class QFrame;
class QLabel;
class QScrollArea;
class QToolButton;

namespace platform {

class BandedDialog : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kBandHeight = 45;
  static constexpr int kBandEndWidth = 102;
  static constexpr int kCloseWidth = 38;
  static constexpr int kCloseHeight = 23;

  explicit BandedDialog(QWidget* parent = nullptr);

  // The title in the band and the window's own title.
  void set_title(const QString& title);

  // Shows the window, not modal, in front of its owner window and active. An owner not on
  // screen yet is waited for: shown first, the window would be stacked below the owner once the
  // window manager maps that.
  void show_over_owner();

  // Sets the window to `size` in the middle of its screen's work area. Whatever the size, the
  // window lies inside the work area: a window larger than it is cut to it and its content keeps
  // its size and scrolls.
  void place_on_screen(const QSize& size);
  // Cuts the window to its screen's work area and moves it inside, no more than it must.
  void keep_on_screen();
  // Each showing keeps the window inside its screen's work area as place_on_screen does, where
  // it was put or where its owner puts it.
  void setVisible(bool visible) override;

  QLabel* 标签_左 = nullptr;
  QLabel* 标签_中 = nullptr;
  QLabel* 标签_右 = nullptr;
  QToolButton* 图形按钮_关闭 = nullptr;
  QFrame* 外形框_界面 = nullptr;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  // Places the band's pieces and the content frame for the current size.
  virtual void layout_band();

 private:
  // Cuts the window to the work area, its content keeping the size it has now (or the least the
  // window asked for); false when the window fits as it is.
  bool fit_to_work_area(const QRect& area);

  // Made once the window is smaller than its content: 外形框_界面 scrolls inside it.
  QScrollArea* content_scroll_ = nullptr;
  QSize content_least_;
};

}  // namespace platform
