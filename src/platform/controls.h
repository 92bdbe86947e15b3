#pragma once
// The one way controls are made: each carries its name as its object name (tests and the
// windows that reach into a page find it by that name), placed where the window draws it.
#include <QFrame>
#include <QRect>
#include <QString>

class QAction;
class QIcon;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolBar;

namespace platform {

// Names `widget` and, when `place` is valid, places it; returns it.
template <typename W>
W* named(W* widget, const QString& name, const QRect& place = QRect()) {
  widget->setObjectName(name);
  if (place.isValid()) widget->setGeometry(place);
  return widget;
}

// A caption; an empty name leaves it unnamed (captions nobody looks up).
QLabel* make_label(QWidget* parent, const QString& name, const QString& text, const QRect& place = QRect());
QPushButton* make_button(QWidget* parent, const QString& name, const QString& caption, const QRect& place = QRect());
QLineEdit* make_line_edit(QWidget* parent, const QString& name, const QRect& place = QRect());
QFrame* make_frame(QWidget* parent, const QString& name, QFrame::Shape shape = QFrame::StyledPanel,
                   const QRect& place = QRect());

// A narrow vertical tool bar. Its buttons show their pictures with their short captions under
// them while the bar is tall enough for all of them, their short captions alone while those fit,
// and their pictures alone otherwise; the full caption is always the tooltip.
QToolBar* make_narrow_tool_bar(QWidget* parent, const QString& name, const QRect& place = QRect());
// A button of such a bar: `caption` is its tooltip and object name, `shown` the short caption in
// lines that fit the bar (such as "删除\n订单").
QAction* add_tool_button(QToolBar& bar, const QString& caption, const QString& shown, const QIcon& picture);

// Lets `box` take only a decimal number of at most `integer_digits` digits before the point and
// `decimals` after it (none: whole numbers), with a leading minus when `negative`. Texts the
// program writes are not checked.
void accept_numbers(QLineEdit& box, int integer_digits, int decimals, bool negative = false);

// Lets `box` hold at most `bytes` GBK bytes, typed or pasted: what goes beyond is cut from what
// was just put in. For texts stored in their GBK bytes (enciphered), where characters weigh
// one or two bytes.
void limit_gbk_bytes(QLineEdit& box, int bytes);

}  // namespace platform
