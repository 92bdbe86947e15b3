/*
 * Shows one record point's readings for one day in a dialog and stores them, as a new row or as a
 * correction of the day's row. The constructor builds the controls and ends with the first load;
 * later changes of day go through load_day_reading as well. That method sets editing_ and
 * loaded_reading_id_, from which save_temperature_reading chooses between insert and update, so
 * the two must match the day on screen. The persons have to be listed before a day is loaded,
 * because the stored recorder is looked up in that list. Read results go to write_gate_, which
 * guards the save button.
 */
#include "labels_climate/temperature_reading_window.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <utility>
#include <vector>

#include "catalogue/lookup_data.h"
#include "core/entry_limits.h"
#include "core/connection.h"
#include "core/message_titles.h"
#include "core/read_failures.h"
#include "core/write_failures.h"
#include "labels_climate/climate_data.h"
#include "labels_climate/record_point_window.h"
#include "platform/combo.h"
#include "platform/controls.h"
#include "platform/date_box.h"
#include "platform/desktop.h"

namespace labels_climate {

TemperatureReadingWindow::TemperatureReadingWindow(int point_id, const QDateTime& reading_time, int department_id,
                                                   QWidget* parent)
    : platform::BandedDialog(parent),
      point_id_(point_id),
      reading_time_(reading_time.isValid() ? reading_time : platform::desktop().now()),
      department_id_(department_id) {
  setObjectName(QStringLiteral("TemperatureReadingWindow"));
  setFixedSize(366, 225);
  set_title(QStringLiteral("温度记录"));
  QFrame* panel = platform::make_frame(外形框_界面, QStringLiteral("外形框_监控点1"), QFrame::StyledPanel, {4, 4, 358, 172});
  auto caption = [panel](const QString& text, const QRect& place) { platform::make_label(panel, QString(), text, place); };
  caption(QStringLiteral("工作部门："), {6, 6, 66, 22});
  标签_工作部门 = platform::make_label(panel, QStringLiteral("标签_工作部门"), QString(), {72, 6, 100, 22});
  caption(QStringLiteral("记录点名称："), {176, 6, 78, 22});
  标签_监控点名称 = platform::make_label(panel, QStringLiteral("标签_监控点名称"), QString(), {254, 6, 100, 22});
  caption(QStringLiteral("监控日期："), {6, 32, 66, 24});
  日期框1 = platform::named(new platform::DateBox(panel), QStringLiteral("日期框1"), {72, 32, 120, 24});
  caption(QStringLiteral("上午"), {72, 58, 80, 18});
  caption(QStringLiteral("下午"), {160, 58, 80, 18});
  caption(QStringLiteral("冷藏："), {6, 78, 66, 24});
  编辑框_冷藏上 = platform::make_line_edit(panel, QStringLiteral("编辑框_冷藏上"), {72, 78, 80, 24});
  编辑框_冷藏下 = platform::make_line_edit(panel, QStringLiteral("编辑框_冷藏下"), {160, 78, 80, 24});
  caption(QStringLiteral("冷冻："), {6, 106, 66, 24});
  编辑框_冷冻上 = platform::make_line_edit(panel, QStringLiteral("编辑框_冷冻上"), {72, 106, 80, 24});
  编辑框_冷冻下 = platform::make_line_edit(panel, QStringLiteral("编辑框_冷冻下"), {160, 106, 80, 24});
  caption(QStringLiteral("温度单位："), {246, 32, 66, 24});
  编辑框_温度单位 = platform::make_line_edit(panel, QStringLiteral("编辑框_温度单位"), {312, 32, 40, 24});
  // Only a stored row replaces this unit: a day without one keeps whatever the box holds, such as
  // the unit of the day shown before.
  编辑框_温度单位->setText(QStringLiteral("℃"));
  // C1 and C2 are the morning and afternoon of 冷藏, D1 and D2 those of 冷冻. Loading and saving use
  // the same pairing, so a change here has to be made in both.
  for (const auto& [box, column] : {std::pair{编辑框_冷藏上, "C1"},
                                    {编辑框_冷藏下, "C2"},
                                    {编辑框_冷冻上, "D1"},
                                    {编辑框_冷冻下, "D2"},
                                    {编辑框_温度单位, "单位"}})
    core::limit_entry(box, QStringLiteral("记录数据表"), QString::fromUtf8(column));
  caption(QStringLiteral("记录人员："), {6, 138, 66, 24});
  组合框_记录人员 = platform::named(new platform::ComboBox(panel), QStringLiteral("组合框_记录人员"), {72, 138, 110, 24});
  按钮1 = platform::make_button(panel, QStringLiteral("按钮1"), QStringLiteral("保存新增"), {190, 136, 78, 28});
  按钮_退出 = platform::make_button(panel, QStringLiteral("按钮_退出"), QStringLiteral("退出窗口"), {274, 136, 78, 28});
  connect(按钮1, &QPushButton::clicked, this, [this] { save_temperature_reading(); });
  connect(按钮_退出, &QPushButton::clicked, this, &QDialog::close);
  // A day picked by the user reloads the boxes and drops what was typed; a day that moved on by
  // itself goes to follow_the_day, which keeps it.
  connect(日期框1, &platform::DateBox::user_changed, this, [this] { reading_date_changed(); });
  connect(日期框1, &platform::DateBox::day_followed, this, [this] { follow_the_day(); });
  // Tests the parameter, not reading_time_, which already holds the present time when none was
  // given.
  if (!reading_time.isValid()) 日期框1->propose_now();
  write_gate_.guard({按钮1});
  // Comes last, because the load fills the controls, asks 日期框1 whether it follows the day and
  // reports to write_gate_.
  reading_window_created();
}

// Without a connection nothing is read and connected_ stays false, which keeps
// open_temperature_reading_window from showing the dialog.
void TemperatureReadingWindow::reading_window_created() {
  connected_ = core::open_database_connection(外部数据库1, this);
  if (!connected_) return;
  // The result is kept for later instead of returning at once, so the day is loaded even when the
  // persons could not be read.
  const bool read = fill_recorders();
  // One warning when the persons and the day's reading both fail.
  if (!(load_day_reading() && read)) core::report_read_failure(外部数据库1, this);
}

// Rebuilds the list and leaves nobody selected, so a refill in the middle of an entry also drops
// the recorder chosen before.
bool TemperatureReadingWindow::fill_recorders() {
  组合框_记录人员->combo_clear();
  bool read = false;
  for (const catalogue::LookupValue& v : catalogue::lookup_values(外部数据库1, catalogue::kPersons, &read))
    组合框_记录人员->add_item(v.text, v.id);
  组合框_记录人员->set_current_index(-1);
  write_gate_.read(QStringLiteral("persons"), read);
  return read;
}

bool TemperatureReadingWindow::load_day_reading() {
  // Runs before day_reading, which is given the department found here. When the point is not
  // found, the labels and department_id_ keep their earlier values.
  if (const std::optional<RecordPoint> point = record_point(外部数据库1, point_id_)) {
    标签_监控点名称->setText(point->name);
    标签_工作部门->setText(point->department_name);
    department_id_ = point->department_id;
  }
  const QDate day = reading_time_.date();
  // A missing row alone does not prove that the day is free, so the success of the read is passed
  // on to write_gate_ and to the caller.
  bool read = false;
  const std::optional<Reading> row = day_reading(外部数据库1, point_id_, department_id_, day, &read);
  editing_ = row.has_value();
  loaded_reading_id_ = row ? row->id : 0;
  按钮1->setText(editing_ ? QStringLiteral("保存修改") : QStringLiteral("保存新增"));
  编辑框_冷藏上->setText(row ? row->c1 : QString());
  编辑框_冷藏下->setText(row ? row->c2 : QString());
  编辑框_冷冻上->setText(row ? row->d1 : QString());
  编辑框_冷冻下->setText(row ? row->d2 : QString());
  if (row) {
    // What is shown is what a save writes back: the stored unit, and no recorder when the
    // stored name is no longer a person of the list.
    编辑框_温度单位->setText(row->unit);
    组合框_记录人员->set_current_index(row->recorder.isEmpty() ? -1 : 组合框_记录人员->find_text(row->recorder));
  } else {
    组合框_记录人员->set_current_index(-1);
  }
  // A box that follows the day is left alone; otherwise it is brought to the day just loaded.
  if (!日期框1->follows_day()) 日期框1->set_date(day);
  return write_gate_.read(QStringLiteral("day"), read);
}

void TemperatureReadingWindow::follow_the_day() {
  // Collected before the load, whose setText calls replace the texts and clear the modified flags.
  std::vector<std::pair<QLineEdit*, QString>> typed;
  for (QLineEdit* box : {编辑框_冷藏上, 编辑框_冷藏下, 编辑框_冷冻上, 编辑框_冷冻下, 编辑框_温度单位})
    if (box->isModified()) typed.emplace_back(box, box->text());
  const int recorder = 组合框_记录人员->current_index();
  // Has to be set before load_day_reading, which takes its day from reading_time_.
  reading_time_ = QDateTime(日期框1->date().value_or(reading_time_.date()), QTime(0, 0));
  if (!load_day_reading()) core::report_read_failure(外部数据库1, this);
  // Typed text wins over the new day's stored values. setText clears the modified flag, so it is
  // set again; otherwise the next change of day would lose the text.
  for (const auto& [box, text] : typed) {
    box->setText(text);
    box->setModified(true);
  }
  // For the recorder the stored row wins: the earlier choice comes back only when the load left
  // nobody selected.
  if (组合框_记录人员->current_index() < 0) 组合框_记录人员->set_current_index(recorder);
}

void TemperatureReadingWindow::reading_date_changed() {
  // An empty date leaves reading_time_ as it was, so the previous day is loaded again.
  if (const std::optional<QDate> d = 日期框1->date()) reading_time_ = QDateTime(*d, QTime(0, 0));
  if (!load_day_reading()) core::report_read_failure(外部数据库1, this);
}

// Takes the statuses that save_temperature_reading has not dealt with itself; failed is the text
// to show and title the caption of the message.
void TemperatureReadingWindow::say_write_failure(ReadingStatus status, const QString& failed, const QString& title) {
  // A refusal before the write began says only its own text: the database's state is an earlier
  // write's.
  if (status != ReadingStatus::WriteFailed) {
    platform::desktop().message(failed, platform::kIconError, title, this);
    return;
  }
  core::say_write_failure(外部数据库1, failed, platform::kIconError, title, this, kClimatePageName);
  // The day's row may be stored after all: the next save then corrects it.
  read_again_->after_lost_answer(外部数据库1, [this] {
    if (!load_day_reading()) core::report_read_failure(外部数据库1, this);
  });
}

// Inserts or updates according to editing_, and leaves the typed values in the boxes whenever the
// write is refused or fails.
void TemperatureReadingWindow::save_temperature_reading() {
  Reading r;
  // This is 0 while the day has no row; on an update it is the id of the row loaded or found
  // taken.
  r.id = loaded_reading_id_;
  r.point_id = point_id_;
  r.department_id = department_id_;
  r.day = 日期框1->date().value_or(reading_time_.date());
  r.unit = 编辑框_温度单位->text();
  // Text without a selected entry does not count: the recorder is then saved as empty.
  r.recorder = 组合框_记录人员->current_index() >= 0 ? 组合框_记录人员->currentText() : QString();
  r.c1 = 编辑框_冷藏上->text();
  r.c2 = 编辑框_冷藏下->text();
  r.d1 = 编辑框_冷冻上->text();
  r.d2 = 编辑框_冷冻下->text();
  if (!editing_) {
    const ReadingSaved saved = insert_reading(外部数据库1, r);
    if (saved.status == ReadingStatus::DayTaken) {
      // Saved meanwhile from another window: what was typed here stays and corrects that row
      // at the next save.
      editing_ = true;
      // The next click passes this id to update_reading. The day is not reloaded here, since that
      // would overwrite the boxes with the other window's values.
      loaded_reading_id_ = saved.id;
      按钮1->setText(QStringLiteral("保存修改"));
      platform::desktop().message(QStringLiteral("这一天的温度记录已由别处保存，不能再新增一条！"
                                                 "若要以本窗口填写的数据更正它，请再点〖保存修改〗。"),
                                  platform::kIconWarning, core::kTipTitleShort, this);
      return;
    }
    if (saved.status == ReadingStatus::Deleted) {
      // Deleted at another workstation since the list was read: it is read again without him.
      platform::desktop().message(saved.refusal, platform::kIconError, core::kTipTitleShort, this);
      // The refill clears the selection, so the user has to choose a recorder again before the
      // next save can name one.
      if (!fill_recorders()) core::report_read_failure(外部数据库1, this);
      return;
    }
    if (saved.status != ReadingStatus::Done) {
      say_write_failure(saved.status, QStringLiteral("温度和湿度信息保存失败"), core::kTipTitleShort);
      return;
    }
    platform::desktop().message(QStringLiteral("温度和湿度信息保存成功"), platform::kIconInformation,
                                core::kTipTitleShort, this);
    // The day now has its row: the next save corrects it instead of adding a second one.
    if (!load_day_reading()) core::report_read_failure(外部数据库1, this);
    return;
  }
  // A successful update needs no reload: the row keeps its id and the window stays in edit mode.
  const ReadingSaved updated = update_reading(外部数据库1, r);
  if (updated.status == ReadingStatus::Deleted) {
    platform::desktop().message(updated.refusal, platform::kIconError, QStringLiteral("禾檀软件"), this);
    if (!fill_recorders()) core::report_read_failure(外部数据库1, this);
    return;
  }
  if (updated.status != ReadingStatus::Done) {
    say_write_failure(updated.status, QStringLiteral("温度湿度资料修改失败！"), QStringLiteral("禾檀软件"));
    return;
  }
  platform::desktop().message(QStringLiteral("温度湿度资料修改成功！"), platform::kIconInformation,
                              QStringLiteral("禾檀软件"), this);
}

void open_temperature_reading_window(int point_id, const QDateTime& reading_time, int department_id, QWidget* owner) {
  // The constructor has already connected and loaded when it returns, so connected() can decide
  // whether the dialog is run at all.
  TemperatureReadingWindow window(point_id, reading_time, department_id, owner ? owner->window() : nullptr);
  if (window.connected()) platform::desktop().run_modal(window);
}

}  // namespace labels_climate
