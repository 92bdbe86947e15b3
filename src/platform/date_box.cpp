#include "platform/date_box.h"

#include <QCalendarWidget>
#include <QDateTimeEdit>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>

#include "platform/desktop.h"

namespace platform {

namespace {

// The smallest value of the edit stands for "no date" and is shown blank.
class DateEdit : public QDateTimeEdit {
 public:
  explicit DateEdit(QWidget* parent) : QDateTimeEdit(parent) {
    setCalendarPopup(true);
    setSpecialValueText(QStringLiteral(" "));
    setDateTime(minimumDateTime());
  }

  bool blank() const { return dateTime() == minimumDateTime(); }

  void stepBy(int steps) override {
    // Stepping from a blank box starts at today rather than at the smallest date.
    if (blank()) {
      setDateTime(QDateTime(desktop().now().date(), QTime(0, 0)));
      return;
    }
    QDateTimeEdit::stepBy(steps);
  }

 protected:
  void mousePressEvent(QMouseEvent* event) override {
    QDateTimeEdit::mousePressEvent(event);
    // A blank box opens its calendar on this month, not on the year 100.
    if (blank() && calendarWidget()) {
      const QDate today = desktop().now().date();
      calendarWidget()->setCurrentPage(today.year(), today.month());
    }
  }
};

}  // namespace

DateBox::DateBox(QWidget* parent, bool with_time) : QWidget(parent) {
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  edit_ = new DateEdit(this);
  layout->addWidget(edit_);
  setFocusProxy(edit_);
  set_shows_time(with_time);

  edit_->installEventFilter(this);
  if (auto* line = edit_->findChild<QLineEdit*>()) line->installEventFilter(this);

  connect(edit_, &QDateTimeEdit::dateTimeChanged, this, [this] {
    if (writing_ != 0) return;
    follows_day_ = false;
    emit user_changed();
  });
}

std::optional<QDateTime> DateBox::date_time() const {
  if (static_cast<const DateEdit*>(edit_)->blank()) return std::nullopt;
  return edit_->dateTime();
}

std::optional<QDate> DateBox::date() const {
  const auto value = date_time();
  if (!value) return std::nullopt;
  return value->date();
}

void DateBox::write(const QDateTime& value) {
  ++writing_;
  edit_->setDateTime(value.isValid() && value > edit_->minimumDateTime() ? value : edit_->minimumDateTime());
  --writing_;
}

void DateBox::set_date(const QDate& date) {
  follows_day_ = false;
  write(date.isValid() ? QDateTime(date, QTime(0, 0)) : QDateTime());
}

void DateBox::set_date_time(const QDateTime& date_time) {
  follows_day_ = false;
  write(date_time);
}

void DateBox::set_no_date() {
  follows_day_ = false;
  write(QDateTime());
}

void DateBox::propose_now() {
  write(desktop().now());
  follows_day_ = true;
  if (!hears_day_clock_) {
    // A page left open overnight proposes the day it is, as the status bar shows it.
    connect(&day_clock(), &DayClock::day_changed, this, &DateBox::follow_the_day);
    hears_day_clock_ = true;
  }
}

void DateBox::follow_the_day() {
  if (!follows_day_) return;
  const QDateTime now = desktop().now();
  if (date() == now.date()) return;
  write(now);
  emit day_followed();
}

void DateBox::set_shows_time(bool on) {
  with_time_ = on;
  edit_->setDisplayFormat(on ? QStringLiteral("yyyy-MM-dd HH:mm:ss") : QStringLiteral("yyyy-MM-dd"));
}

bool DateBox::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::KeyPress: {
      // Keys reach the edit, which hands them to its line edit directly; mouse presses reach
      // whichever of the two is under the mouse.
      if (watched != edit_) break;
      const int key = static_cast<QKeyEvent*>(event)->key();
      emit key_pressed(key == Qt::Key_Enter ? int(Qt::Key_Return) : key);
      break;
    }
    case QEvent::MouseButtonPress:
      if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) emit left_pressed();
      break;
    case QEvent::MouseButtonDblClick:
      emit double_clicked();
      break;
    default:
      break;
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace platform
