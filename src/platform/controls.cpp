#include "platform/controls.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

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

void accept_numbers(QLineEdit& box, int integer_digits, int decimals, bool negative) {
  QString pattern = (negative ? QStringLiteral("-?") : QString()) + QStringLiteral("[0-9]{0,%1}").arg(integer_digits);
  if (decimals > 0) pattern += QStringLiteral("(\\.[0-9]{0,%1})?").arg(decimals);
  box.setValidator(new QRegularExpressionValidator(QRegularExpression(pattern), &box));
}

}  // namespace platform
