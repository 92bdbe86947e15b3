#pragma once
// Texts longer than the room they are shown in: a cell or tree item whose text its column or the
// view's edge cuts shows the whole text as a tool tip when the mouse rests on it (only the cell
// under the mouse is read, so a list of any length costs nothing more); so do labels shortened
// with "…"; amount and name boxes never hide the start of what they show.
#include <QStyleOptionViewItem>

class QAbstractItemView;
class QLabel;
class QLineEdit;
class QModelIndex;

namespace platform {

// The options a view's items are drawn with, for measuring them: its font, and pictures at the
// view's size or the style's small-icon size.
QStyleOptionViewItem view_item_option(const QAbstractItemView& view);

// True when the view cannot show the index's text whole where it now lies: its column is too
// narrow for it, or the view's right edge cuts it.
bool text_cut(const QAbstractItemView& view, const QModelIndex& index);

// Gives `view` the tool tips. An index with a tool tip of its own keeps that one.
void show_cut_texts_as_tips(QAbstractItemView& view);

// A one-line label whose text may be longer than the label is wide (a reagent's name in an
// information panel): a text too long is drawn shortened with "…" at its end, and the whole text
// is the tool tip. text() stays the whole text. The label carries the property kElidesProperty.
void elide_label_text(QLabel& label);
inline constexpr char kElidesProperty[] = "elides_with_tip";

// A read-only box that shows an amount: right-aligned, and in smaller type when the figure is
// wider than the box, so that no leading digits scroll out of sight (which reads as a plausible
// smaller amount). The whole figure is also the tool tip.
void show_amount_whole(QLineEdit& box);

// A box that shows a name: it shows the name's start, where a keeper reads it, rather than its
// end, and, read-only, the whole name as its tool tip when the box cuts it. An entry box does so
// for the texts the program writes into it; what the keeper types stays where it is typed.
void show_text_from_start(QLineEdit& box);

}  // namespace platform
