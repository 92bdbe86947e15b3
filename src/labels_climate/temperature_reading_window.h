#pragma once
// One day's readings of one record point: inserted when the day has no row, else that row edited.
#include <QDateTime>

#include "core/read_again.h"
#include "core/write_gate.h"
#include "labels_climate/climate_data.h"
#include "platform/banded_dialog.h"
#include "platform/database.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace platform {
class ComboBox;
class DateBox;
}  // namespace platform

namespace labels_climate {

class TemperatureReadingWindow : public platform::BandedDialog {
  Q_OBJECT
 public:
  // The point and the day to show (its time is ignored; none: today, the window moving on with the
  // day until the user picks one); department_id is replaced by the point's own department at
  // every load.
  TemperatureReadingWindow(int point_id, const QDateTime& reading_time, int department_id, QWidget* parent = nullptr);

  bool connected() const { return connected_; }
  bool editing() const { return editing_; }  // "修改模式"
  int loaded_reading_id() const { return loaded_reading_id_; }

  void reading_window_created();
  // The persons to choose the recorder from; false when they could not be read.
  bool fill_recorders();
  bool load_day_reading();  // false when the day's reading could not be read
  void reading_date_changed();
  void save_temperature_reading();

  QLabel* 标签_工作部门 = nullptr;
  QLabel* 标签_监控点名称 = nullptr;
  platform::DateBox* 日期框1 = nullptr;
  QLineEdit* 编辑框_冷藏上 = nullptr;
  QLineEdit* 编辑框_冷藏下 = nullptr;
  QLineEdit* 编辑框_冷冻上 = nullptr;
  QLineEdit* 编辑框_冷冻下 = nullptr;
  QLineEdit* 编辑框_温度单位 = nullptr;
  platform::ComboBox* 组合框_记录人员 = nullptr;
  QPushButton* 按钮1 = nullptr;
  QPushButton* 按钮_退出 = nullptr;

  platform::Database 外部数据库1;

 private:
  int point_id_;
  QDateTime reading_time_;
  int department_id_;
  bool editing_ = false;
  int loaded_reading_id_ = 0;
  // A save that did not go through, said; after a lost answer the day is read again once the
  // server answers.
  void say_write_failure(ReadingStatus status, const QString& failed, const QString& title);
  // The save waits for the persons and the day's reading: a day unread is no new day, and a
  // recorder missing from an unread list would be saved as none.
  core::WriteGate write_gate_;
  core::ReadAgain* read_again_ = new core::ReadAgain(this);
  bool connected_ = false;
  // Past midnight the day proposed becomes the new one; what the user typed stays.
  void follow_the_day();
};

// Loads the window modally over owner; an invalid reading_time shows today.
void open_temperature_reading_window(int point_id, const QDateTime& reading_time, int department_id, QWidget* owner);

}  // namespace labels_climate
