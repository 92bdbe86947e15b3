#include "platform/window_buffer.h"

#include <QBackingStore>
#include <QWidget>

namespace platform {

void draw_window_ahead(QWidget& window) {
  if (!window.isWindow() || window.size().isEmpty()) return;
  window.winId();  // the native window, and with it the buffer's store
  QBackingStore* store = window.backingStore();
  if (!store) return;
  store->resize(window.size());
  const QRegion whole(QRect(QPoint(0, 0), window.size()));
  store->beginPaint(whole);
  if (QPaintDevice* device = store->paintDevice()) window.render(device, QPoint(), whole);
  store->endPaint();
}

}  // namespace platform
