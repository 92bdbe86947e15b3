/*
 * Handles text that is wider than the place it is shown in. Event filters answer tool-tip and
 * paint events for item views and labels, while textChanged handlers adjust line edits. A filter
 * is a child of the widget it serves and refers back to it, so it is deleted with that widget. For
 * a view the decision lies in text_cut(), which asks the item's delegate how wide it wants to be;
 * labels and boxes measure their text with font metrics.
 */
#include "platform/cut_text_tips.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QToolTip>

namespace platform {

namespace {

class CutTextTips : public QObject {
 public:
  explicit CutTextTips(QAbstractItemView& view) : QObject(&view), view_(view) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::ToolTip || watched != view_.viewport()) return false;
    auto* help = static_cast<QHelpEvent*>(event);
    const QModelIndex index = view_.indexAt(help->pos());
    // Returning false passes the event on, so the view itself shows the tip an item brings along.
    if (!index.isValid() || index.data(Qt::ToolTipRole).isValid()) return false;
    if (!text_cut(view_, index)) {
      // A tip left over from a neighbouring cell would otherwise stay up over a cell whose text
      // fits.
      QToolTip::hideText();
      return true;
    }
    // Given the cell's rectangle, Qt takes the tip down as soon as the mouse leaves that cell.
    QToolTip::showText(help->globalPos(), index.data(Qt::DisplayRole).toString(), view_.viewport(),
                       view_.visualRect(index));
    return true;
  }

 private:
  QAbstractItemView& view_;
};

class ElidedLabelText : public QObject {
 public:
  explicit ElidedLabelText(QLabel& label) : QObject(&label), label_(label) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != &label_) return false;
    if (event->type() == QEvent::ToolTip) {
      if (!label_.toolTip().isEmpty()) return false;  // a tool tip of its own
      auto* help = static_cast<QHelpEvent*>(event);
      if (cut())
        QToolTip::showText(help->globalPos(), label_.text(), &label_);
      else
        QToolTip::hideText();
      return true;
    }
    // Text that fits is left to QLabel's own painting. For cut text, returning true below stops
    // QLabel from drawing the full text over the shortened one.
    if (event->type() != QEvent::Paint || !cut()) return false;
    QPainter painter(&label_);
    label_.style()->drawItemText(&painter, room(), int(label_.alignment()), label_.palette(), label_.isEnabled(),
                                 label_.fontMetrics().elidedText(label_.text(), Qt::ElideRight, room().width()),
                                 label_.foregroundRole());
    return true;
  }

 private:
  // The text area inside the label's margin: contents 100 pixels wide with a margin of 2 leave 96.
  // Measuring and drawing both use it, so they agree on what is cut.
  QRect room() const {
    const int m = label_.margin();
    return label_.contentsRect().adjusted(m, m, -m, -m);
  }
  bool cut() const { return label_.fontMetrics().horizontalAdvance(label_.text()) > room().width(); }

  QLabel& label_;
};

}  // namespace

void elide_label_text(QLabel& label) {
  label.setProperty(kElidesProperty, true);
  label.installEventFilter(new ElidedLabelText(label));
}

void show_amount_whole(QLineEdit& box) {
  box.setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  // Captured by value before any shrinking, so a short figure after a long one gets the full size
  // back.
  const QFont normal = box.font();
  auto fit = [&box, normal](const QString& text) {
    // QLineEdit keeps a few pixels each side of its text, inside its frame.
    const int room = box.contentsRect().width() - box.textMargins().left() - box.textMargins().right() - 4 -
                     2 * box.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, &box);
    // From 9 points the sizes tried are 9, 8.5, 8, 7.5 and 7; if none fits, 7 stays. A font sized
    // in pixels reports -1 points, so the loop is skipped and the font is unchanged.
    QFont font = normal;
    // Down to the smallest type still read at a glance.
    for (qreal size = normal.pointSizeF(); size >= 7; size -= 0.5) {
      font.setPointSizeF(size);
      if (QFontMetrics(font).horizontalAdvance(text) <= room) break;
    }
    box.setFont(font);
    box.setCursorPosition(0);
    box.setToolTip(text);
  };
  QObject::connect(&box, &QLineEdit::textChanged, &box, fit);
  // The signal tells of later changes only, so the text already in the box is fitted here.
  fit(box.text());
}

void show_text_from_start(QLineEdit& box) {
  // setText() clears the modified flag and typing sets it, which is how the handler tells the two
  // apart.
  QObject::connect(&box, &QLineEdit::textChanged, &box, [&box](const QString& text) {
    // What the keeper types stays where the cursor is; texts the program writes show their start.
    if (box.isModified()) return;
    box.setCursorPosition(0);
    if (!box.isReadOnly()) return;  // an entry box keeps the tip it has
    const int room =
        box.contentsRect().width() - 4 - 2 * box.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, &box);
    box.setToolTip(box.fontMetrics().horizontalAdvance(text) > room ? text : QString());
  });
}

QStyleOptionViewItem view_item_option(const QAbstractItemView& view) {
  QStyleOptionViewItem option;
  option.initFrom(&view);
  option.widget = &view;
  option.font = view.font();
  option.fontMetrics = view.fontMetrics();
  option.features |= QStyleOptionViewItem::HasDisplay;
  const int icon = view.style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, &view);
  option.decorationSize = view.iconSize().isValid() ? view.iconSize() : QSize(icon, icon);
  return option;
}

bool text_cut(const QAbstractItemView& view, const QModelIndex& index) {
  if (!index.isValid() || index.data(Qt::DisplayRole).toString().isEmpty()) return false;
  const QRect rect = view.visualRect(index);
  // An item that is not laid out, such as one in a hidden column, has an empty rectangle and does
  // not count as cut.
  if (rect.isEmpty()) return false;
  QStyleOptionViewItem option = view_item_option(view);
  option.rect = rect;
  QAbstractItemDelegate* delegate = view.itemDelegateForIndex(index);
  if (!delegate) return false;
  const int needed = delegate->sizeHint(option, index).width();
  // The second test catches a wide column that runs out of the view: an item at x 150 needing 80
  // pixels ends at 230, past a viewport of 200, even if its column is 100 wide.
  return needed > rect.width() || rect.left() + needed > view.viewport()->width();
}

void show_cut_texts_as_tips(QAbstractItemView& view) { view.viewport()->installEventFilter(new CutTextTips(view)); }

}  // namespace platform
