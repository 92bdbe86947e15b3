#include "platform/controls.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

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

}  // namespace platform
