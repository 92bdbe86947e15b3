#include "platform/tree.h"

#include <QApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTreeWidgetItemIterator>
#include <algorithm>
#include <limits>

#include "platform/cut_text_tips.h"

namespace platform {

namespace {
constexpr int kNumberRole = Qt::UserRole;

// `text` within `width` pixels: what follows its last "]" (a slip's number, an order's time) stays
// whole and the text before it is cut at its end; when that part alone is too wide, the most of
// its end shows.
QString keep_end(const QString& text, const QFontMetrics& metrics, int width) {
  if (metrics.horizontalAdvance(text) <= width) return text;
  const qsizetype bracket = text.lastIndexOf(QLatin1Char(']'));
  if (bracket < 0 || bracket + 1 >= text.size()) return metrics.elidedText(text, Qt::ElideMiddle, width);
  const QString end = text.mid(bracket + 1);
  const int room = width - metrics.horizontalAdvance(end);
  if (room < metrics.horizontalAdvance(QChar(0x2026))) return metrics.elidedText(end, Qt::ElideLeft, width);
  return metrics.elidedText(text.left(bracket + 1), Qt::ElideRight, room) + end;
}

// Draws a caption too wide for its row as keep_end shortens it while its tree elides.
class EndKeepingDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    if (opt.textElideMode != Qt::ElideNone) {
      // The style draws the text inside its rectangle less a margin on each side.
      const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
      const QRect text = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, widget);
      opt.text = keep_end(opt.text, opt.fontMetrics, text.width() - 2 * margin);
    }
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
  }
};
}  // namespace

Tree::Tree(QWidget* parent) : QTreeWidget(parent) {
  setColumnCount(1);
  setHeaderHidden(true);
  // Captions end in the date and time that tell two slips apart: the column grows to its widest
  // caption in view (only those, so a long list costs what its screen costs) and the tree scrolls
  // sideways rather than cut it.
  header()->setStretchLastSection(false);
  header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
  header()->setResizeContentsPrecision(0);
  setTextElideMode(Qt::ElideNone);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setItemDelegate(new EndKeepingDelegate(this));
  show_cut_texts_as_tips(*this);
  // The chosen item decides what the page shows, so it stays drawn as chosen when another
  // control has the focus.
  QPalette p = palette();
  for (auto role : {QPalette::Highlight, QPalette::HighlightedText})
    p.setColor(QPalette::Inactive, role, p.color(QPalette::Active, role));
  setPalette(p);

  QAbstractItemModel* m = model();
  connect(m, &QAbstractItemModel::rowsInserted, this, [this] { invalidate_index(); });
  connect(m, &QAbstractItemModel::rowsRemoved, this, [this] { invalidate_index(); });
  connect(m, &QAbstractItemModel::rowsMoved, this, [this] { invalidate_index(); });
  connect(m, &QAbstractItemModel::modelReset, this, [this] { invalidate_index(); });
  connect(m, &QAbstractItemModel::layoutChanged, this, [this] { invalidate_index(); });
  for (auto changed : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
    connect(m, changed, this, &Tree::schedule_width_check);
  connect(m, &QAbstractItemModel::modelReset, this, &Tree::schedule_width_check);
  connect(m, &QAbstractItemModel::dataChanged, this, &Tree::schedule_width_check);
  connect(this, &QTreeWidget::itemExpanded, this, &Tree::schedule_width_check);
  connect(this, &QTreeWidget::itemCollapsed, this, &Tree::schedule_width_check);
  connect(this, &QAbstractItemView::iconSizeChanged, this, [this] { caption_widths_.clear(); });

  connect(this, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* current, QTreeWidgetItem*) {
    if (quiet_ == 0 && current) emit current_item_changed(index_of(current));
  });
  connect(this, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) {
    const int index = index_of(item);
    if (index >= 0) emit item_about_to_expand(index);
  });
}

// QTreeWidget's destructor resets the model after this part of the object is gone; the model
// must not call back into it then.
Tree::~Tree() { disconnect(model(), nullptr, this, nullptr); }

bool Tree::viewportEvent(QEvent* event) {
  // Never narrower than the tree, so that a chosen item is marked across its whole row.
  if (event->type() == QEvent::Resize) {
    header()->setMinimumSectionSize(std::max(viewport()->width(), 0));
    fit_column();
  }
  return QTreeWidget::viewportEvent(event);
}

void Tree::changeEvent(QEvent* event) {
  if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
    caption_widths_.clear();
    character_widths_.clear();
  }
  QTreeWidget::changeEvent(event);
}

void Tree::set_pictures(const QList<QIcon>& pictures) { pictures_ = pictures; }

void Tree::schedule_width_check() {
  if (width_check_pending_) return;
  width_check_pending_ = true;
  QMetaObject::invokeMethod(
      this,
      [this] {
        width_check_pending_ = false;
        const int width = measure_wanted_width();
        fit_column();
        if (width == last_wanted_width_ && !read_another_width_) return;
        last_wanted_width_ = width;
        read_another_width_ = false;
        emit wanted_width_changed();
      },
      Qt::QueuedConnection);
}

// A page may read the width between a change and the check (a rebuild, then its branches opened
// again as before): it is told again even when the width comes back to the one last announced.
int Tree::wanted_width() const {
  const int width = measure_wanted_width();
  if (width != last_wanted_width_) read_another_width_ = true;
  return width;
}

int Tree::measure_wanted_width() const {
  const QStyleOptionViewItem option = view_item_option(*this);
  const int first_level = rootIsDecorated() ? 1 : 0;
  // The items a reader can scroll to: open branches only, each with the most it could want: its
  // characters' widths added up, a quarter more for what shaping may add, and room for a picture
  // and margins. Measured from the one that may want most, until none left may want more than the
  // widest measured: a long list measures its few longest captions, not every one.
  const int room = option.decorationSize.width() + 4 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 1) + 8;
  struct Bound {
    int most, level;
    const QTreeWidgetItem* item;
  };
  std::vector<Bound> bounds;
  std::vector<std::pair<const QTreeWidgetItem*, int>> pending;
  for (int i = topLevelItemCount() - 1; i >= 0; --i) pending.emplace_back(topLevelItem(i), first_level);
  while (!pending.empty()) {
    const auto [item, level] = pending.back();
    pending.pop_back();
    qreal characters = 0;
    for (const QChar c : item->text(0)) {
      // A character beyond the first plane has no width of its half: such a caption is measured.
      if (c.isSurrogate()) {
        characters = std::numeric_limits<int>::max() / 2;
        break;
      }
      auto found = character_widths_.constFind(c);
      if (found == character_widths_.constEnd())
        found = character_widths_.insert(c, fontMetrics().horizontalAdvance(c));
      characters += *found;
    }
    bounds.push_back(
        {int(std::min<qreal>(level * indentation() + characters * 1.25 + room, std::numeric_limits<int>::max())), level,
         item});
    if (item->isExpanded())
      for (int i = item->childCount() - 1; i >= 0; --i) pending.emplace_back(item->child(i), level + 1);
  }
  std::sort(bounds.begin(), bounds.end(), [](const Bound& a, const Bound& b) { return a.most > b.most; });
  int widest = 0;
  for (const Bound& b : bounds) {
    // An item of a font of its own has no bound from the tree's characters.
    if (b.most <= widest && !b.item->data(0, Qt::FontRole).isValid()) continue;
    widest = std::max(widest, b.level * indentation() + item_width(option, b.item));
  }
  return widest + 2 * frameWidth() + verticalScrollBar()->sizeHint().width();
}

int Tree::item_width(const QStyleOptionViewItem& option, const QTreeWidgetItem* item) const {
  const QModelIndex index = indexFromItem(item);
  // An item of a font of its own is measured as it is.
  if (item->data(0, Qt::FontRole).isValid()) return itemDelegate()->sizeHint(option, index).width();
  const QString key = item->text(0) + (item->icon(0).isNull() ? QLatin1Char('0') : QLatin1Char('1'));
  auto found = caption_widths_.constFind(key);
  if (found == caption_widths_.constEnd())
    found = caption_widths_.insert(key, itemDelegate()->sizeHint(option, index).width());
  return *found;
}

int Tree::width_between(int least, int most) const { return std::clamp(wanted_width(), least, std::max(most, least)); }

void Tree::elide_when_narrow() {
  elide_when_narrow_ = true;
  fit_column();
}

void Tree::fit_column() {
  if (!elide_when_narrow_) return;
  const bool narrow = measure_wanted_width() > width();
  const auto mode = narrow ? QHeaderView::Stretch : QHeaderView::ResizeToContents;
  if (header()->sectionResizeMode(0) != mode) header()->setSectionResizeMode(0, mode);
  setTextElideMode(narrow ? Qt::ElideMiddle : Qt::ElideNone);
}

void Tree::ensure_index() const {
  if (index_valid_) return;
  preorder_.clear();
  for (QTreeWidgetItemIterator it(const_cast<Tree*>(this)); *it; ++it) preorder_.push_back(*it);
  // Children follow their parent: from the end, each branch is whole before its parent's.
  branch_size_.clear();
  for (auto it = preorder_.rbegin(); it != preorder_.rend(); ++it) {
    const int size = ++branch_size_[*it];
    if (const QTreeWidgetItem* parent = (*it)->parent()) branch_size_[parent] += size;
  }
  index_valid_ = true;
}

QTreeWidgetItem* Tree::item_at(int index) const {
  ensure_index();
  if (index < 0 || index >= int(preorder_.size())) return nullptr;
  return preorder_[index];
}

int Tree::index_of(const QTreeWidgetItem* item) const {
  if (!item) return -1;
  ensure_index();
  const auto it = std::find(preorder_.begin(), preorder_.end(), item);
  return it == preorder_.end() ? -1 : int(it - preorder_.begin());
}

int Tree::count_items() const {
  ensure_index();
  return int(preorder_.size());
}

void Tree::remove_all() {
  ++quiet_;
  clear();
  --quiet_;
  invalidate_index();
  // A rebuilt tree's captions are measured afresh: the widths of trees long gone are not kept.
  caption_widths_.clear();
}

QTreeWidgetItem* Tree::make_item(int parent_index, const QString& caption, int picture, int selected_picture,
                                 int number, bool lazy, int* index) {
  ensure_index();
  QTreeWidgetItem* parent = item_at(parent_index);
  // The new item follows its parent's whole branch, or ends the tree.
  const int position = parent ? parent_index + branch_size_[parent] : int(preorder_.size());

  auto* item = new QTreeWidgetItem(QStringList{caption});
  item->setData(0, kNumberRole, number);
  if (picture >= 0 && picture < pictures_.size()) {
    QIcon icon = pictures_[picture];
    if (selected_picture >= 0 && selected_picture < pictures_.size() && selected_picture != picture) {
      const QSize size = iconSize().isValid() ? iconSize() : QSize(16, 16);
      icon = QIcon();
      icon.addPixmap(pictures_[picture].pixmap(size), QIcon::Normal);
      icon.addPixmap(pictures_[selected_picture].pixmap(size), QIcon::Selected);
    }
    item->setIcon(0, icon);
  }
  QTreeWidgetItem* placeholder = nullptr;
  if (lazy) {
    placeholder = new QTreeWidgetItem(QStringList{kPlaceholderCaption});
    placeholder->setData(0, kNumberRole, 0);
    item->addChild(placeholder);
  }

  // Keep the pre-order list current instead of walking the tree again after every append.
  std::vector<QTreeWidgetItem*> order = std::move(preorder_);
  ++quiet_;
  if (parent)
    parent->addChild(item);
  else
    addTopLevelItem(item);
  --quiet_;
  order.insert(order.begin() + position, item);
  if (placeholder) order.insert(order.begin() + position + 1, placeholder);
  preorder_ = std::move(order);
  const int added = placeholder ? 2 : 1;
  branch_size_[item] = added;
  if (placeholder) branch_size_[placeholder] = 1;
  for (const QTreeWidgetItem* above = parent; above; above = above->parent()) branch_size_[above] += added;
  index_valid_ = true;
  *index = position;
  return item;
}

int Tree::append_item(int parent_index, const QString& caption, int picture, int selected_picture, int number) {
  int index = -1;
  make_item(parent_index, caption, picture, selected_picture, number, false, &index);
  return index;
}

int Tree::append_lazy_item(int parent_index, const QString& caption, int picture, int selected_picture,
                           int number) {
  int index = -1;
  make_item(parent_index, caption, picture, selected_picture, number, true, &index);
  return index;
}

void Tree::remove_item(int index) {
  QTreeWidgetItem* item = item_at(index);
  if (!item) return;
  ++quiet_;
  delete item;
  --quiet_;
  invalidate_index();
}

void Tree::remove_children(int index) {
  QTreeWidgetItem* item = item_at(index);
  if (!item) return;
  ++quiet_;
  const QList<QTreeWidgetItem*> children = item->takeChildren();
  qDeleteAll(children);
  --quiet_;
  invalidate_index();
}

void Tree::open_item(int index) {
  if (QTreeWidgetItem* item = item_at(index)) expandItem(item);
}

QString Tree::item_caption(int index) const {
  const QTreeWidgetItem* item = item_at(index);
  return item ? item->text(0) : QString();
}

int Tree::item_number(int index) const {
  const QTreeWidgetItem* item = item_at(index);
  return item ? item->data(0, kNumberRole).toInt() : 0;
}

int Tree::item_depth(int index) const {
  const QTreeWidgetItem* item = item_at(index);
  int depth = 0;
  for (; item; item = item->parent()) ++depth;
  return depth;
}

int Tree::item_parent(int index) const {
  const QTreeWidgetItem* item = item_at(index);
  return item ? index_of(item->parent()) : -1;
}

int Tree::child_count(int index) const {
  const QTreeWidgetItem* item = item_at(index);
  return item ? item->childCount() : 0;
}

int Tree::current_item() const { return index_of(currentItem()); }

void Tree::set_current_item(int index) {
  QTreeWidgetItem* item = item_at(index);
  if (!item) return;
  ++quiet_;
  setCurrentItem(item);
  --quiet_;
  emit current_item_changed(index);
}

void Tree::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::RightButton) {
    QTreeWidget::mousePressEvent(event);
    return;
  }
  QTreeWidgetItem* item = itemAt(event->position().toPoint());
  QPersistentModelIndex pressed;
  if (item) {
    pressed = indexFromItem(item);
    if (item != currentItem()) setCurrentItem(item);
  }
  QTreeWidget::mousePressEvent(event);
  // A current-item handler may have rebuilt the tree; report only an item that still exists.
  if (pressed.isValid()) {
    if (QTreeWidgetItem* still = itemFromIndex(pressed)) emit right_clicked(index_of(still));
  }
}

void Tree::focusInEvent(QFocusEvent* event) {
  // The item view would make the first item current on focus; only the user or the program
  // chooses an item here.
  QAbstractScrollArea::focusInEvent(event);
  viewport()->update();
}

void let_tree_grow(Tree& tree, int most, const QList<QWidget*>& moved, const QList<QWidget*>& narrowed) {
  struct Placed {
    QPointer<QWidget> widget;
    QRect at;
    bool narrowed;
  };
  std::vector<Placed> placed;
  for (QWidget* w : moved) placed.push_back({w, w->geometry(), false});
  for (QWidget* w : narrowed) placed.push_back({w, w->geometry(), true});
  const int base = tree.width();
  QObject::connect(&tree, &Tree::wanted_width_changed, &tree, [&tree, base, most, placed] {
    const int grown = std::clamp(tree.wanted_width(), base, std::max(most, base)) - base;
    tree.resize(base + grown, tree.height());
    for (const Placed& p : placed) {
      if (!p.widget) continue;
      p.widget->setGeometry(p.at.x() + grown, p.at.y(), p.at.width() - (p.narrowed ? grown : 0), p.at.height());
    }
  });
}

}  // namespace platform
