#pragma once
// Tree box whose items are addressed by their position in a pre-order walk of the whole tree
// (collapsed branches included), 0 the first: an item comes before its children, its children
// before its next sibling. Each item has a caption, a picture, a selected picture and one stored
// integer.
//
// current_item_changed comes from the user's choice and from set_current_item(); removing or
// adding items from the program raises nothing.
#include <QHash>
#include <QIcon>
#include <QList>
#include <QTreeWidget>
#include <unordered_map>
#include <vector>

namespace platform {

class Tree : public QTreeWidget {
  Q_OBJECT
 public:
  // The only child of an item whose children are read when it is first expanded.
  static inline const QString kPlaceholderCaption = QStringLiteral("正在读取....");

  explicit Tree(QWidget* parent = nullptr);
  ~Tree() override;

  // Pictures that append_item refers to by index.
  void set_pictures(const QList<QIcon>& pictures);

  int count_items() const;
  void remove_all();
  // A negative parent, or one that names no item, adds at the top level; otherwise the item
  // becomes the last child of the parent. Returns the new item's index.
  int append_item(int parent_index, const QString& caption, int picture = -1, int selected_picture = -1,
                  int number = 0);
  // The same, with one placeholder child so that the item can be expanded; the expand handler
  // replaces the placeholder (remove_children, then append_item under the item).
  int append_lazy_item(int parent_index, const QString& caption, int picture = -1, int selected_picture = -1,
                       int number = 0);
  // Removes the item and all below it.
  void remove_item(int index);
  void remove_children(int index);
  // Expands the item; raises item_about_to_expand like a click on its expander.
  void open_item(int index);

  QString item_caption(int index) const;  // empty for an unknown index
  int item_number(int index) const;       // 0 for an unknown index
  int item_depth(int index) const;        // top level 1, unknown index 0
  int item_parent(int index) const;       // -1 for a top-level or unknown item
  int child_count(int index) const;

  int current_item() const;  // -1 when none
  // Makes the item current and raises current_item_changed, also when it already was current.
  void set_current_item(int index);

  QTreeWidgetItem* item_at(int index) const;
  int index_of(const QTreeWidgetItem* item) const;  // -1 when not in this tree

  // The width that shows whole every item of the open branches (the top level and the children
  // of open items), frame and vertical scroll bar included: captions that tell slips, orders and
  // reagents apart end in what differs. Pages give the tree this width where they have the room;
  // wanted_width_changed tells them when it changes.
  int wanted_width() const;
  // wanted_width() kept between `least` and `most` (`least` when `most` is smaller): the width of a
  // tree in a panel that widens as far as its page allows.
  int width_between(int least, int most) const;
  // For a tree whose panel cannot widen as far as wanted_width(): instead of scrolling sideways, the
  // column keeps to the tree's width and a text too long for it is shortened so that its end (the
  // time or number after the last "]" that tells it apart) shows whole, with "…" where the text
  // before it is cut, or, when even that end cannot show whole, the most of it; the whole text is
  // its tip.
  void elide_when_narrow();

 signals:
  // Raised when an item opens, before it is painted open: the handler fills in its children.
  void item_about_to_expand(int index);
  void current_item_changed(int index);
  // The right button went down on an item, which has been made current first.
  void right_clicked(int index);
  // Items came, went, opened or closed and wanted_width() is another now (raised from the event
  // loop, once for a run of changes).
  void wanted_width_changed();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void changeEvent(QEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  bool viewportEvent(QEvent* event) override;

 private:
  void ensure_index() const;
  void schedule_width_check();
  void invalidate_index() { index_valid_ = false; }
  QTreeWidgetItem* make_item(int parent_index, const QString& caption, int picture, int selected_picture,
                             int number, bool lazy, int* index);

  QList<QIcon> pictures_;
  int quiet_ = 0;
  // Items in pre-order; rebuilt after any change the tree did not make itself.
  mutable std::vector<QTreeWidgetItem*> preorder_;
  // Each item's number of items in its branch, itself included: kept with preorder_, so that an
  // item appended under a parent finds its place without counting the parent's branch again.
  mutable std::unordered_map<const QTreeWidgetItem*, int> branch_size_;
  mutable bool index_valid_ = false;
  int measure_wanted_width() const;
  int item_width(const QStyleOptionViewItem& option, const QTreeWidgetItem* item) const;
  // Widths of captions as the delegate measures them, by caption and whether an icon stands before
  // it: a long list is measured once, not at every look at its width.
  mutable QHash<QString, int> caption_widths_;
  // The font's width of each character met, for a bound on a caption's width before measuring it.
  mutable QHash<QChar, int> character_widths_;
  void fit_column();
  bool elide_when_narrow_ = false;
  int last_wanted_width_ = 0;  // as last announced
  // wanted_width() answered another width since the last announcement.
  mutable bool read_another_width_ = false;
  bool width_check_pending_ = false;
};

// For windows laid out once at fixed places: lets `tree` grow from its width now to its
// wanted_width(), at most `most` wide. The widgets in `moved` move right by as much as it grew;
// those in `narrowed` move too and give up that width.
void let_tree_grow(Tree& tree, int most, const QList<QWidget*>& moved, const QList<QWidget*>& narrowed);

}  // namespace platform
