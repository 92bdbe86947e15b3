#pragma once
// The one way controls are made: each carries its name as its object name (tests and the
// windows that reach into a page find it by that name), placed where the window draws it.
#include <QFrame>
#include <QRect>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;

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

// Lets `box` take only a decimal number of at most `integer_digits` digits before the point and
// `decimals` after it (none: whole numbers), with a leading minus when `negative`. Texts the
// program writes are not checked.
void accept_numbers(QLineEdit& box, int integer_digits, int decimals, bool negative = false);

}  // namespace platform
