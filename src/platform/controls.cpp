#include "platform/controls.h"

#include <QAction>
#include <QEvent>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStyleOptionToolButton>
#include <QToolBar>
#include <QToolButton>
#include <algorithm>

#include "platform/gbk.h"

namespace platform {

QLabel* make_label(QWidget* parent, const QString& name, const QString& text, const QRect& place) {
  return named(new QLabel(text, parent), name, place);
}

QPushButton* make_button(QWidget* parent, const QString& name, const QString& caption, const QRect& place) {
  return named(new QPushButton(caption, parent), name, place);
}

QLineEdit* make_line_edit(QWidget* parent, const QString& name, const QRect& place) {
  return named(new QLineEdit(parent), name, place);
}

QFrame* make_frame(QWidget* parent, const QString& name, QFrame::Shape shape, const QRect& place) {
  QFrame* frame = named(new QFrame(parent), name, place);
  frame->setFrameShape(shape);
  return frame;
}

namespace {
// Shows the captions under the pictures while every button fits the bar's height with them, the
// captions alone (what tells the buttons apart) while those fit, and the pictures alone only
// when nothing else does.
class CaptionFit : public QObject {
 public:
  explicit CaptionFit(QToolBar* bar) : QObject(bar), bar_(bar) { bar->installEventFilter(this); }

  void fit() {
    const int room = bar_->contentsRect().height();
    Qt::ToolButtonStyle shown = Qt::ToolButtonIconOnly;
    for (Qt::ToolButtonStyle style : {Qt::ToolButtonTextUnderIcon, Qt::ToolButtonTextOnly}) {
      if (height_with(style) <= room) {
        shown = style;
        break;
      }
    }
    bar_->setToolButtonStyle(shown);
  }

 private:
  // The height the bar's buttons ask for in `button_style`, as QToolButton works it out, without
  // switching them there and back.
  int height_with(Qt::ToolButtonStyle button_style) const {
    QStyle* style = bar_->style();
    const int spacing = style->pixelMetric(QStyle::PM_ToolBarItemSpacing, nullptr, bar_);
    int needed = 2 * style->pixelMetric(QStyle::PM_ToolBarItemMargin, nullptr, bar_);
    for (QAction* action : bar_->actions()) {
      QWidget* widget = bar_->widgetForAction(action);
      auto* button = qobject_cast<QToolButton*>(widget);
      if (!button) {
        if (widget) needed += widget->sizeHint().height() + spacing;  // a gap
        continue;
      }
      QStyleOptionToolButton option;
      option.initFrom(button);
      option.toolButtonStyle = button_style;
      option.iconSize = bar_->iconSize();
      option.text = action->iconText();
      option.icon = action->icon();
      const QSize text = button->fontMetrics().size(Qt::TextShowMnemonic, option.text);
      const QSize content =
          button_style == Qt::ToolButtonTextOnly
              ? text
              : QSize(std::max(option.iconSize.width(), text.width()), option.iconSize.height() + 4 + text.height());
      needed += style->sizeFromContents(QStyle::CT_ToolButton, &option, content, button).height() + spacing;
    }
    return needed;
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == bar_ && (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest)) fit();
    return false;
  }

 private:
  QToolBar* bar_;
};
}  // namespace

QToolBar* make_narrow_tool_bar(QWidget* parent, const QString& name, const QRect& place) {
  auto* bar = named(new QToolBar(parent), name, place);
  bar->setOrientation(Qt::Vertical);
  bar->setMovable(false);
  bar->setIconSize(QSize(16, 16));
  // Captions under pictures in a type a point smaller, as tool bars print them, so that a bar of
  // ten buttons still shows them on a page of ordinary height.
  QFont caption = bar->font();
  if (caption.pointSizeF() > 8) caption.setPointSizeF(caption.pointSizeF() - 1);
  bar->setFont(caption);
  new CaptionFit(bar);
  return bar;
}

QAction* add_tool_button(QToolBar& bar, const QString& caption, const QString& shown, const QIcon& picture) {
  QAction* action = bar.addAction(picture, caption);
  action->setIconText(shown);
  action->setToolTip(caption);
  action->setObjectName(caption);
  return action;
}

void accept_numbers(QLineEdit& box, int integer_digits, int decimals, bool negative) {
  QString pattern = (negative ? QStringLiteral("-?") : QString()) + QStringLiteral("[0-9]{0,%1}").arg(integer_digits);
  if (decimals > 0) pattern += QStringLiteral("(\\.[0-9]{0,%1})?").arg(decimals);
  box.setValidator(new QRegularExpressionValidator(QRegularExpression(pattern), &box));
}

namespace {

// Cuts the characters before the cursor (what was just typed or pasted) until the text fits;
// the box's maximum length has already cut a paste to at most `bytes` characters.
class GbkBytesValidator : public QValidator {
 public:
  GbkBytesValidator(int bytes, QObject* parent) : QValidator(parent), bytes_(bytes) {}

  State validate(QString& input, int& pos) const override {
    while (!input.isEmpty() && gbk_length(input) > bytes_) {
      int at = pos > 0 ? pos - 1 : int(input.size()) - 1;
      int count = 1;
      if (at > 0 && input[at].isLowSurrogate() && input[at - 1].isHighSurrogate()) {
        --at;
        count = 2;
      }
      input.remove(at, count);
      if (pos > at) pos = std::max(at, pos - count);
    }
    return Acceptable;
  }

 private:
  int bytes_;
};

}  // namespace

void limit_gbk_bytes(QLineEdit& box, int bytes) {
  box.setMaxLength(std::max(bytes, 1));
  box.setValidator(new GbkBytesValidator(bytes, &box));
}

}  // namespace platform
