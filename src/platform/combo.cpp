#include "platform/combo.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QScreen>
#include <QStringListModel>
#include <QStyle>

#include <algorithm>

namespace platform {

namespace {
constexpr int kValueRole = Qt::UserRole;

// A dialog that the window manager placed itself can leave the position its native window is
// known by (which the mapping to the screen reads) behind the window's own geometry, where it
// stands: the list would open that far from its box. Shown, the list is moved by the difference,
// within the screen's available area.
class ListPlacement : public QObject {
 public:
  ListPlacement(ComboBox& box, QWidget& list) : QObject(&box), box_(box), list_(list) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != &list_ || event->type() != QEvent::Show) return false;
    const QWidget* top = box_.window();
    const QPoint drift = top->geometry().topLeft() - top->mapToGlobal(QPoint(0, 0));
    if (top == &list_ || drift.isNull()) return false;
    // Qt fitted the list to the screen where it took the box to be; moved, it is fitted again.
    QRect placed = list_.geometry().translated(drift);
    const QRect screen = box_.screen()->availableGeometry();
    placed.setHeight(std::min(placed.height(), screen.height()));
    placed.moveTop(std::clamp(placed.top(), screen.top(), screen.bottom() + 1 - placed.height()));
    placed.moveLeft(
        std::clamp(placed.left(), screen.left(), std::max(screen.left(), screen.right() + 1 - placed.width())));
    list_.setGeometry(placed);
    return false;
  }

 private:
  ComboBox& box_;
  QWidget& list_;
};

}  // namespace

ComboBox::ComboBox(QWidget* parent, bool editable) : QComboBox(parent) {
  setEditable(editable);
  // A typed text that is not in the list stays in the box; adding it is the page's decision.
  setInsertPolicy(QComboBox::NoInsert);
  QWidget* list = view()->window();
  list->installEventFilter(new ListPlacement(*this, *list));
}

void ComboBox::showPopup() {
  // The list as wide as its widest entry (the box may be narrower), at most the screen's width.
  QAbstractItemView* list = view();
  const QFontMetrics metrics(list->font());
  int widest = 0;
  for (int i = 0; i < count(); ++i) widest = std::max(widest, metrics.horizontalAdvance(itemText(i)));
  const int text_margin = list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1;
  const int scroll_bar =
      count() > maxVisibleItems() ? list->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list) : 0;
  const int wanted = widest + 2 * text_margin + 2 * list->frameWidth() + scroll_bar;
  list->setMinimumWidth(std::min(wanted, screen()->availableGeometry().width()));
  QComboBox::showPopup();
}

void ComboBox::combo_clear() { clear(); }

int ComboBox::add_item(const QString& text, int value) {
  addItem(text, value);
  return count() - 1;
}

void ComboBox::set_texts(const QStringList& texts) {
  auto* list = qobject_cast<QStringListModel*>(model());
  if (!list) {
    list = new QStringListModel(this);
    setModel(list);
  }
  list->setStringList(texts);
  setCurrentIndex(texts.isEmpty() ? -1 : 0);
}

QString ComboBox::item_text(int index) const {
  return index >= 0 && index < count() ? itemText(index) : QString();
}

int ComboBox::item_value(int index) const {
  return index >= 0 && index < count() ? itemData(index, kValueRole).toInt() : 0;
}

void ComboBox::set_current_index(int index) { setCurrentIndex(index >= 0 && index < count() ? index : -1); }

int ComboBox::current_value() const { return item_value(currentIndex()); }

int ComboBox::find_text(const QString& text) const {
  for (int i = 0; i < count(); ++i)
    if (itemText(i).compare(text, Qt::CaseInsensitive) == 0) return i;
  for (int i = 0; i < count(); ++i)
    if (itemText(i).startsWith(text, Qt::CaseInsensitive)) return i;
  return -1;
}

int ComboBox::select_text(const QString& text) {
  const int index = find_text(text);
  if (index >= 0) setCurrentIndex(index);
  return index;
}

}  // namespace platform
