#include "platform/banded_dialog.h"

#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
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

namespace {

QRect work_area(const QWidget& window) {
  const QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
  return screen ? screen->availableGeometry() : QRect();
}

// `at` moved, no more than it must, to lie inside `area`.
QPoint inside(const QRect& at, const QRect& area) {
  return {std::clamp(at.x(), area.left(), std::max(area.right() + 1 - at.width(), area.left())),
          std::clamp(at.y(), area.top(), std::max(area.bottom() + 1 - at.height(), area.top()))};
}

}  // namespace

bool BandedDialog::fit_to_work_area(const QRect& area) {
  if (area.isEmpty() || (width() <= area.width() && height() <= area.height())) return false;
  if (!content_scroll_) {
    // The content as the window was made: its frame is laid out for that size only once shown.
    content_least_ = (size() - QSize(0, kBandHeight)).expandedTo(minimumSize() - QSize(0, kBandHeight));
    content_scroll_ = new QScrollArea(this);
    content_scroll_->setObjectName(QStringLiteral("外形框_界面滚动"));
    content_scroll_->setFrameShape(QFrame::NoFrame);
    content_scroll_->setWidget(外形框_界面);
    content_scroll_->setWidgetResizable(false);
    content_scroll_->show();
  } else {
    // Asked for more room again, the content takes it and scrolls.
    content_least_ = content_least_.expandedTo(size() - QSize(0, kBandHeight));
  }
  setMinimumSize(minimumSize().boundedTo(area.size()));
  resize(size().boundedTo(area.size()));
  return true;
}

void BandedDialog::place_on_screen(const QSize& size) {
  const QRect area = work_area(*this);
  resize(size);
  fit_to_work_area(area);
  if (area.isEmpty()) return;
  move(area.left() + (area.width() - width()) / 2, area.top() + (area.height() - height()) / 2);
}

void BandedDialog::keep_on_screen() {
  const QRect area = work_area(*this);
  fit_to_work_area(area);
  if (!area.isEmpty()) move(inside(geometry(), area));
}

void BandedDialog::setVisible(bool visible) {
  if (visible) {
    // Placed by the program, it is kept inside; else the dialog centres it over its owner and
    // inside the work area itself.
    if (testAttribute(Qt::WA_Moved))
      keep_on_screen();
    else
      fit_to_work_area(work_area(*this));
  }
  QDialog::setVisible(visible);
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
  const QRect content(0, kBandHeight, w, std::max(h - kBandHeight, 0));
  if (!content_scroll_) {
    外形框_界面->setGeometry(content);
    return;
  }
  content_scroll_->setGeometry(content);
  // The content fills what the scroll bars leave and keeps at least its own size.
  const int bar = content_scroll_->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, content_scroll_);
  QSize room = content.size();
  const bool sideways = content_least_.width() > room.width();
  if (sideways) room.rheight() -= bar;
  if (content_least_.height() > room.height()) {
    room.rwidth() -= bar;
    if (!sideways && content_least_.width() > room.width()) room.rheight() -= bar;
  }
  外形框_界面->resize(room.expandedTo(content_least_));
}

void BandedDialog::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  layout_band();
}

}  // namespace platform
