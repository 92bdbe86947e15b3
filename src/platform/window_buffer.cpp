#include "platform/window_buffer.h"

#include <QBackingStore>
#include <QPainter>
#include <QWidget>

namespace platform {

void ready_window_buffer(QWidget& window) {
  if (!window.isWindow() || window.size().isEmpty()) return;
  window.winId();  // the native window, and with it the buffer's store
  QBackingStore* store = window.backingStore();
  if (!store) return;
  store->resize(window.size());
  const QRect whole(QPoint(0, 0), window.size());
  store->beginPaint(QRegion(whole));
  if (QPaintDevice* device = store->paintDevice()) {
    QPainter painter(device);
    painter.fillRect(whole, window.palette().window());
  }
  store->endPaint();
}

}  // namespace platform
