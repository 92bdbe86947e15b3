#include "platform/banded_dialog.h"

#include <QFrame>
#include <QLabel>
#include <QResizeEvent>
#include <QTimer>
#include <QToolButton>
#include <algorithm>

#include "platform/window_drag.h"

namespace platform {

namespace {

QLabel* band_piece(QWidget* parent, const QString& name, const QString& style) {
  auto* label = new QLabel(parent);
  label->setObjectName(name);
  label->setStyleSheet(style);
  return label;
}
}  // namespace

BandedDialog::BandedDialog(QWidget* parent) : QDialog(parent) {
  setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);

  const QString band = QStringLiteral(
      "background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #3f7fbf, stop:1 #1f5a96);");
  标签_左 = band_piece(this, QStringLiteral("标签_左"), band);
  标签_中 = band_piece(this, QStringLiteral("标签_中"),
                       band + QStringLiteral("color: white; font-weight: bold; font-size: 15px;"));
  标签_中->setAlignment(Qt::AlignCenter);
  标签_右 = band_piece(this, QStringLiteral("标签_右"), band);
  new WindowDrag(*this, *标签_中);

  图形按钮_关闭 = new QToolButton(this);
  图形按钮_关闭->setObjectName(QStringLiteral("图形按钮_关闭"));
  图形按钮_关闭->setText(QStringLiteral("×"));
  图形按钮_关闭->setToolTip(QStringLiteral("关闭"));
  图形按钮_关闭->setAutoRaise(true);
  图形按钮_关闭->setFocusPolicy(Qt::NoFocus);
  图形按钮_关闭->setStyleSheet(QStringLiteral(
      "QToolButton { color: white; background: transparent; border: none; font-size: 16px; }"
      "QToolButton:hover { background: #d9534f; }"));
  connect(图形按钮_关闭, &QToolButton::clicked, this, &QDialog::close);

  外形框_界面 = new QFrame(this);
  外形框_界面->setObjectName(QStringLiteral("外形框_界面"));
  外形框_界面->setFrameShape(QFrame::StyledPanel);

  layout_band();
}

namespace {

void show_in_front(QWidget& window) {
  window.show();
  window.raise();
  window.activateWindow();
}

// Shows the window once its owner has been shown and the event loop has handed the owner to the
// window system.
class ShowAfterOwner : public QObject {
 public:
  ShowAfterOwner(QWidget& window, QWidget& owner) : QObject(&window), window_(window) {
    owner.installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show) {
      watched->removeEventFilter(this);
      QTimer::singleShot(0, &window_, [window = &window_] { show_in_front(*window); });
      deleteLater();
    }
    return false;
  }

 private:
  QWidget& window_;
};

}  // namespace

void BandedDialog::show_over_owner() {
  QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr;
  if (owner && !owner->isVisible()) {
    new ShowAfterOwner(*this, *owner);
    return;
  }
  show_in_front(*this);
}

void BandedDialog::set_title(const QString& title) {
  标签_中->setText(title);
  setWindowTitle(title);
}

void BandedDialog::layout_band() {
  const int w = width();
  const int h = height();
  标签_左->setGeometry(0, 0, kBandEndWidth, kBandHeight);
  // The middle overlaps the ends by a pixel: at a fractional scale (1.5) pieces that only abut
  // leave a column of screen pixels unpainted between them.
  标签_中->setGeometry(kBandEndWidth - 1, 0, std::max(w - 2 * kBandEndWidth + 2, 0), kBandHeight);
  标签_右->setGeometry(std::max(w - kBandEndWidth, 0), 0, kBandEndWidth, kBandHeight);
  图形按钮_关闭->setGeometry(w - kCloseWidth, 1, kCloseWidth, kCloseHeight);
  图形按钮_关闭->raise();
  外形框_界面->setGeometry(0, kBandHeight, w, std::max(h - kBandHeight, 0));
}

void BandedDialog::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  layout_band();
}

}  // namespace platform
