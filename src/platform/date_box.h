#pragma once
// Date entry (optionally with the time) that can also hold no date, shown blank. Values written
// by the program raise no signal; user_changed reports only what the user did, so code that sets
// the date runs its own follow-up.
#include <QDate>
#include <QDateTime>
#include <QWidget>
#include <optional>

class QDateTimeEdit;

namespace platform {

class DateBox : public QWidget {
  Q_OBJECT
 public:
  explicit DateBox(QWidget* parent = nullptr, bool with_time = false);

  std::optional<QDate> date() const;
  std::optional<QDateTime> date_time() const;
  bool has_date() const { return date().has_value(); }

  // An invalid date or date-time is the same as set_no_date().
  void set_date(const QDate& date);
  void set_date_time(const QDateTime& date_time);
  void set_no_date();
  // Writes the clock's date and time as a proposal for a new entry: left so past midnight, the
  // box moves to the new day (day_followed), until the user changes it or the program writes
  // another value.
  void propose_now();
  bool follows_day() const { return follows_day_; }

  bool shows_time() const { return with_time_; }
  void set_shows_time(bool on);

  QDateTimeEdit* editor() const { return edit_; }

 signals:
  void user_changed();
  // The proposal moved to the new day: what follows a change of the date runs.
  void day_followed();
  // Keys pressed in the box (keypad Enter arrives as Qt::Key_Return).
  void key_pressed(int key);
  void left_pressed();
  void double_clicked();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void write(const QDateTime& value);
  void follow_the_day();

  QDateTimeEdit* edit_ = nullptr;
  bool with_time_ = false;
  int writing_ = 0;
  bool follows_day_ = false;
  bool hears_day_clock_ = false;
};

}  // namespace platform
