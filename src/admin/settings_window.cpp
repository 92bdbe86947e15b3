/*
 * Runs the settings dialog: it fills four tabs from the database and the workstation's ini file
 * and writes each part back when its control is used. The constructor builds the controls, hands
 * the saving ones to three read gates, connects and loads; without a connection the dialog is not
 * shown. Each load tells the gates whether their data could be read. New unit names and expiry
 * days go to the database first and reach the running session only when that write succeeded. A
 * completed restore replaces all data, so it finishes by asking the owner to end the program.
 */
#include "admin/settings_window.h"

#include <QCheckBox>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <optional>

#include "admin/information_windows.h"
#include "admin/settings_data.h"
#include "core/backup.h"
#include "core/backup_window.h"
#include "core/connection.h"
#include "core/entry_limits.h"
#include "core/installation.h"
#include "core/message_titles.h"
#include "core/permissions.h"
#include "core/session.h"
#include "core/write_failures.h"
#include "platform/busy_cursor.h"
#include "platform/combo.h"
#include "platform/controls.h"
#include "platform/desktop.h"
#include "platform/ini_file.h"
#include "platform/progress_window.h"
#include "platform/texts.h"
#include "schema/schema.h"
#include "schema/vocabulary.h"

namespace admin {
namespace {

using core::kBackupFolderKey;
using core::kBackupSection;
using core::kBackupTimeKey;
const QString kLastBackupCaption = QStringLiteral("最近备份时间:");
const QString kLastFolderCaption = QStringLiteral("上次备份目录:");

// Handlers make a new IniFile each time they need one, so no ini object is kept in the window
// between two actions.
platform::IniFile workstation_settings() { return platform::IniFile(core::settings_ini_path()); }

int message(const QString& text, int flags, const QString& title, QWidget* parent) {
  return platform::desktop().message(text, flags, title, parent);
}

// The number is the step's place in the list for this kind of database, so the same step can carry
// another number on a server. The third of five steps reads "第3步（共5步）".
QString restore_step_text(core::RestoreStep step, bool server) {
  const QList<core::RestoreStep> steps = core::restore_steps(server);
  return QStringLiteral("第%1步（共%2步）：%3……")
      .arg(steps.indexOf(step) + 1)
      .arg(steps.size())
      .arg(core::restore_step_name(step));
}

// The restore, with a window that says which step runs and how far it has got; the screen
// repaints throughout, and the window is gone again once the restore has ended.
core::RestoreStatus restore_with_window(QWidget* owner, const QString& file, const core::BackupKeys& keys,
                                        core::RestoreReport* report) {
  const bool server = core::database_location().is_server();
  platform::ProgressWindow window(owner);
  window.setObjectName(QStringLiteral("RestoreWindow"));
  window.setWindowTitle(QStringLiteral("数据恢复"));
  // Empty until the first report, so the first stage always differs from it and counts as a new
  // step.
  std::optional<core::RestoreStep> shown;
  // Captures window, shown and server by reference, so it may be called only while this function
  // is running.
  const core::RestoreProgress progress = [&](const core::RestoreStage& stage) {
    const bool new_step = shown != stage.step;
    shown = stage.step;
    window.show_progress(QStringLiteral("正在用所选备份恢复软件数据，请稍候……"), restore_step_text(stage.step, server),
                         stage.done, stage.total);
    // The flag is true when a step begins and when it completes, as at 3 of 3. The test for total
    // > 0 keeps a step without a known size from passing as complete at 0 of 0.
    window.let_screen_repaint(new_step || (stage.total > 0 && stage.done == stage.total));
  };
  platform::BusyCursor waiting;
  return core::restore_database_from(file, platform::desktop().now(), keys, report, progress);
}

}  // namespace

void open_settings_window(QWidget* owner, int settings_tab, int settings_report_index, SettingsPorts ports) {
  SettingsWindow window(owner, settings_tab, settings_report_index, std::move(ports));
  // The constructor has already tried to connect and load, so a window without a connection is
  // dropped here before it appears.
  if (!window.connected()) return;
  platform::desktop().run_modal(window);
}

SettingsWindow::SettingsWindow(QWidget* owner, int settings_tab, int settings_report_index, SettingsPorts ports)
    : platform::BandedDialog(owner ? owner->window() : nullptr),
      ports_(std::move(ports)),
      settings_tab_(settings_tab),
      settings_report_index_(settings_report_index) {
  resize(432, 276);
  build_controls();
  // The startup box sits on the expiry tab but belongs to this gate, because its state comes from
  // the same query as the unit names.
  names_gate_.guard({按钮_保存单位名称, 选择框_启动提示});
  reports_gate_.guard({按钮_保存编辑});
  // The reset writes the days as well.
  days_gate_.guard({按钮1, 按钮_一键恢复初始设置});
  // Comes last: loading fills the controls and reports to the gates, so the controls must be built
  // and the gates must know their buttons by then.
  settings_window_created();
}

// The order of the addTab calls fixes the meaning of settings_tab: 0 unit names, 1 reports, 2 data
// management, 3 expiry. Inserting a tab before the end shifts the numbers that callers pass in.
void SettingsWindow::build_controls() {
  using platform::make_button;
  using platform::make_label;
  using platform::make_line_edit;
  setWindowTitle(QStringLiteral("软件设置"));
  高级选择夹1 = platform::named(new QTabWidget(外形框_界面), QStringLiteral("高级选择夹1"));

  auto* names = new QWidget;
  make_label(names, {}, QStringLiteral("单位名称:"), {20, 30, 70, 22});
  编辑框_单位名称 = make_line_edit(names, QStringLiteral("编辑框_单位名称"), {92, 30, 300, 22});
  make_label(names, {}, QStringLiteral("单位简称:"), {20, 64, 70, 22});
  编辑框_单位简称 = make_line_edit(names, QStringLiteral("编辑框_单位简称"), {92, 64, 300, 22});
  // The unit names are stored enciphered, so their entries take the limit for enciphered columns.
  // The header and footer on the next tab are stored plain and use limit_entry.
  core::limit_enciphered_entry(编辑框_单位名称, QStringLiteral("KZXX"), QStringLiteral("DWMC"));
  core::limit_enciphered_entry(编辑框_单位简称, QStringLiteral("KZXX"), QStringLiteral("YJDM"));
  按钮_保存单位名称 = make_button(names, QStringLiteral("按钮_保存单位名称"), QStringLiteral("保存"), {318, 98, 74, 24});
  透明标签1 = make_label(names, QStringLiteral("透明标签1"), QString(), {20, 140, 260, 20});
  透明标签2 = make_button(names, QStringLiteral("透明标签2"), QStringLiteral("访问软件主页"), {292, 140, 100, 20});
  透明标签2->setFlat(true);
  透明标签2->setCursor(Qt::PointingHandCursor);
  高级选择夹1->addTab(names, QStringLiteral("单位名称"));

  auto* reports = new QWidget;
  make_label(reports, {}, QStringLiteral("报表名称："), {12, 12, 70, 22});
  组合框_报表名称 = platform::named(new platform::ComboBox(reports), QStringLiteral("组合框_报表名称"), {84, 12, 200, 22});
  make_label(reports, {}, QStringLiteral("表头内容："), {12, 44, 70, 22});
  make_label(reports, {}, QStringLiteral("单位简称"), {84, 44, 56, 22});
  make_label(reports, {}, QStringLiteral("+"), {140, 44, 12, 22});
  编辑框_表头 = make_line_edit(reports, QStringLiteral("编辑框_表头"), {154, 44, 246, 22});
  make_label(reports, {}, QStringLiteral("表尾内容："), {12, 76, 70, 22});
  编辑框_表尾 = make_line_edit(reports, QStringLiteral("编辑框_表尾"), {84, 76, 316, 22});
  core::limit_entry(编辑框_表头, QStringLiteral("报表打印设置"), QStringLiteral("表头"));
  core::limit_entry(编辑框_表尾, QStringLiteral("报表打印设置"), QStringLiteral("底部"));
  按钮_保存编辑 = make_button(reports, QStringLiteral("按钮_保存编辑"), QStringLiteral("保存编辑"), {326, 108, 74, 24});
  make_label(reports, {}, QStringLiteral("友情提示：表尾内容间距请用空格控制。"), {12, 140, 300, 20});
  高级选择夹1->addTab(reports, QStringLiteral("报表设置"));

  auto* data = new QWidget;
  编辑框_备份路径 = make_line_edit(data, QStringLiteral("编辑框_备份路径"), {12, 12, 266, 22});
  超级按钮_设置数据备份目录 =
      make_button(data, QStringLiteral("超级按钮_设置数据备份目录"), QStringLiteral("备份目录"), {282, 12, 60, 22});
  超级按钮_数据备份 =
      make_button(data, QStringLiteral("超级按钮_数据备份"), QStringLiteral("数据备份"), {344, 12, 60, 22});
  标签_最近备份时间 = make_label(data, QStringLiteral("标签_最近备份时间"), kLastBackupCaption, {12, 40, 392, 20});
  编辑框_数据恢复路径 = make_line_edit(data, QStringLiteral("编辑框_数据恢复路径"), {12, 80, 266, 22});
  超级按钮_选择数据恢复文件 =
      make_button(data, QStringLiteral("超级按钮_选择数据恢复文件"), QStringLiteral("选择文件"), {282, 80, 60, 22});
  超级按钮_数据恢复 =
      make_button(data, QStringLiteral("超级按钮_数据恢复"), QStringLiteral("数据恢复"), {344, 80, 60, 22});
  // A folder runs long: the caption wraps onto three lines below the restore row.
  标签_上次备份目录 = make_label(data, QStringLiteral("标签_上次备份目录"), kLastFolderCaption, {12, 106, 392, 60});
  标签_上次备份目录->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  标签_最近备份时间->setWordWrap(true);
  标签_上次备份目录->setWordWrap(true);
  高级选择夹1->addTab(data, QStringLiteral("数据管理"));

  auto* expiry = new QWidget;
  选择框_关闭帮助提示 = platform::named(new QCheckBox(QStringLiteral("关闭软件的即时帮助提示功能（重启软件生效）。"), expiry),
                                       QStringLiteral("选择框_关闭帮助提示"), {12, 8, 392, 20});
  make_label(expiry, {}, QStringLiteral("已失效试剂用"), {12, 36, 80, 20});
  make_label(expiry, {}, QStringLiteral("红色"), {92, 36, 28, 20})->setStyleSheet(QStringLiteral("color: red;"));
  make_label(expiry, {}, QStringLiteral("表示"), {120, 36, 40, 20});
  make_label(expiry, {}, QStringLiteral("将要失效试剂"), {12, 60, 80, 20});
  make_label(expiry, {}, QStringLiteral("蓝色"), {92, 60, 28, 20})->setStyleSheet(QStringLiteral("color: blue;"));
  make_label(expiry, {}, QStringLiteral("表示，设置将要失效试剂天数为"), {120, 60, 176, 20});
  编辑框1 = make_line_edit(expiry, QStringLiteral("编辑框1"), {296, 60, 40, 20});
  // This initial text remains in place when load_settings finds no stored days.
  编辑框1->setText(schema::kDefaultNearExpiryDays);
  make_label(expiry, {}, QStringLiteral("天。"), {338, 60, 24, 20});
  按钮1 = make_button(expiry, QStringLiteral("按钮1"), QStringLiteral("设置"), {362, 58, 44, 24});
  选择框_启动提示 = platform::named(new QCheckBox(QStringLiteral("软件启动时有失效和近效试剂载入警示窗口"), expiry),
                                   QStringLiteral("选择框_启动提示"), {12, 92, 392, 20});
  按钮_一键恢复初始设置 =
      make_button(expiry, QStringLiteral("按钮_一键恢复初始设置"), QStringLiteral("一键恢复初始设置"), {12, 124, 140, 24});
  高级选择夹1->addTab(expiry, QStringLiteral("效期设置"));

  connect(按钮_保存单位名称, &QPushButton::clicked, this, [this] { save_unit_names(); });
  connect(透明标签2, &QPushButton::clicked, this, [] { open_home_page(); });
  // activated fires when the user picks an item, not when code sets the index, so load_settings
  // has to call load_report_header_footer itself.
  connect(组合框_报表名称, &QComboBox::activated, this, [this] { load_report_header_footer(); });
  connect(按钮_保存编辑, &QPushButton::clicked, this, [this] { save_report_header_footer(); });
  connect(超级按钮_设置数据备份目录, &QPushButton::clicked, this, [this] { choose_backup_folder(); });
  connect(超级按钮_数据备份, &QPushButton::clicked, this, [this] { back_up_database(); });
  connect(超级按钮_选择数据恢复文件, &QPushButton::clicked, this, [this] { choose_restore_file(); });
  connect(超级按钮_数据恢复, &QPushButton::clicked, this, [this] { restore_database(); });
  // clicked, unlike toggled, is not emitted by setChecked, so filling the boxes in load_settings
  // does not write the options back.
  connect(选择框_关闭帮助提示, &QCheckBox::clicked, this, [this] { save_help_reminder_from_settings(); });
  connect(按钮1, &QPushButton::clicked, this, [this] { save_expiry_warning_days(); });
  connect(选择框_启动提示, &QCheckBox::clicked, this, [this] { save_startup_warning_option(); });
  connect(按钮_一键恢复初始设置, &QPushButton::clicked, this, [this] { restore_default_settings(); });
}

void SettingsWindow::layout_band() {
  platform::BandedDialog::layout_band();
  layout_settings_window();
}

void SettingsWindow::layout_settings_window() {
  // Leaves a margin of 6 on each side, hence 12 off both dimensions: a frame 400 wide gives tabs
  // 388 wide.
  if (高级选择夹1) 高级选择夹1->setGeometry(6, 6, 外形框_界面->width() - 12, 外形框_界面->height() - 12);
}

void SettingsWindow::settings_window_created() {
  connected_ = core::open_database_connection(外部数据库1, this);
  // Nothing is loaded without a connection; open_settings_window reads connected_ and gives up.
  if (!connected_) return;
  layout_settings_window();
  set_title(QStringLiteral("软件选项"));
  setWindowTitle(QStringLiteral("软件设置"));
  load_settings();
  高级选择夹1->setCurrentIndex(settings_tab_);
}

void SettingsWindow::load_settings() {
  // Spans the whole load, because load_report_header_footer, called below, also reports failed
  // reads on its own.
  const core::ReadFailures::Hold hold(read_failures_);
  const QString key = core::install_settings().settings_key;
  bool read = false;
  const SettingsView view = read_settings_view(外部数据库1, key, &read);
  // After a failed read the name fields below are filled with empty text. The gate must learn of
  // it, since saving from that state would replace the stored names with blanks.
  names_gate_.read(QStringLiteral("settings"), read);
  编辑框_单位名称->setText(view.unit_name);
  编辑框_单位简称->setText(view.unit_short_name);

  // Loading can run again after a failed write, so the old items go first; otherwise each report
  // would be listed twice.
  组合框_报表名称->combo_clear();
  bool reports_read = false;
  for (const ReportPrintRow& r : list_report_print_settings(外部数据库1, &reports_read))
    组合框_报表名称->add_item(r.name, r.id);
  reports_gate_.read(QStringLiteral("reports"), reports_read);
  组合框_报表名称->set_current_index(settings_report_index_);
  // Runs after the index is set, because it fetches the row whose ID is the value of the selected
  // item.
  load_report_header_footer();

  选择框_启动提示->setChecked(view.startup_warning);
  // Inverted: a ticked box means that the reminders are switched off.
  选择框_关闭帮助提示->setChecked(!core::help_reminders_on());
  show_backup_labels();
  // The days the warnings use now.
  bool days_read = false;
  const QString days = read_expiry_days_text(外部数据库1, key, &days_read);
  days_gate_.read(QStringLiteral("days"), days_read);
  // An empty text, from a missing row or a failed read, leaves the field as it is instead of
  // blanking it.
  if (!days.isEmpty()) 编辑框1->setText(days);
  透明标签1->setText(QStringLiteral("栎蕴试剂管理系统  版本：5.0"));
  if (!read || !reports_read || !days_read) read_failures_.report();
}

void SettingsWindow::show_backup_labels() {
  const platform::IniFile ini = workstation_settings();
  const QString folder = ini.read(kBackupSection, kBackupFolderKey);
  // The stored folder alone decides between the two sets of captions. Without one, the path field
  // keeps the text it has.
  if (!folder.isEmpty()) {
    标签_最近备份时间->setText(kLastBackupCaption + ini.read(kBackupSection, kBackupTimeKey));
    编辑框_备份路径->setText(folder);
    标签_上次备份目录->setText(kLastFolderCaption + folder);
  } else {
    标签_最近备份时间->setText(QStringLiteral("目前软件没有备份数据!"));
    标签_上次备份目录->setText(QStringLiteral("目前软件没有可恢复的备份数据!"));
  }
}

void SettingsWindow::load_report_header_footer() {
  bool read = false;
  // The row is read again at each selection instead of being kept from the list, so texts saved
  // since then appear. Edits that were typed but not saved are replaced, and a missing row blanks
  // both fields.
  const auto row = read_report_print_setting(外部数据库1, 组合框_报表名称->current_value(), &read);
  编辑框_表头->setText(row ? row->header : QString());
  编辑框_表尾->setText(row ? row->footer : QString());
  // The single report has its own name in the gate, apart from "reports" for the list, so the
  // outcomes of the two reads are recorded separately.
  if (!reports_gate_.read(QStringLiteral("report"), read)) read_failures_.report();
}

void SettingsWindow::say_write_failure(const QString& failed, int icon, const QString& title) {
  core::say_write_failure(外部数据库1, failed, icon, title, this, QStringLiteral("软件选项"));
  // When the answer to a write is lost, the window cannot know whether the value was stored, so
  // the callback loads all controls from the database again.
  read_again_->after_lost_answer(外部数据库1, [this] { load_settings(); });
}

void SettingsWindow::save_report_header_footer() {
  // The admin:: prefix is needed: inside the class the member function of the same name hides the
  // free function that does the writing.
  const platform::WriteStatus status =
      admin::save_report_header_footer(外部数据库1, 组合框_报表名称->current_value(), 编辑框_表头->text(), 编辑框_表尾->text())
          .status;
  const QString failed = QStringLiteral("报表打印信息保存失败，请稍后重试！");
  if (status == platform::WriteStatus::TooLong) {  // refused before the write began
    const QString table = QStringLiteral("报表打印设置");
    // too_long_entry looks at both fields to word the refusal; if it finds nothing to name, the
    // general failure text is shown.
    message(core::too_long_entry(table, {{QStringLiteral("表头内容"), QStringLiteral("表头"), 编辑框_表头->text()},
                                         {QStringLiteral("表尾内容"), QStringLiteral("底部"), 编辑框_表尾->text()}})
                .value_or(failed),
            platform::kIconWarning, core::kTipTitleAscii, this);
    return;
  }
  if (status != platform::WriteStatus::Done) {
    say_write_failure(failed, platform::kIconError, core::kTipTitleAscii);
    return;
  }
  message(QStringLiteral("恭喜你，报表打印信息已成功保存！"), platform::kIconInformation, core::kTipTitleAscii, this);
}

void SettingsWindow::save_startup_warning_option() {
  // The click has already changed the box, so isChecked gives the new choice. The empty text and
  // title mean that this handler supplies no wording of its own for a failure.
  if (!save_startup_warning(外部数据库1, core::install_settings().settings_key, 选择框_启动提示->isChecked()))
    say_write_failure({}, 0, {});
}

void SettingsWindow::save_help_reminder_from_settings() {
  // Goes only to the workstation's ini file, so the choice applies to this computer and needs
  // neither the database nor a gate.
  workstation_settings().write(QStringLiteral("设置"), QStringLiteral("帮助提醒"),
                               选择框_关闭帮助提示->isChecked() ? QStringLiteral("关闭") : QStringLiteral("打开"));
}

void SettingsWindow::save_expiry_warning_days() {
  if (!core::check_right(core::rights::kExpiryDays, this)) return;
  const QString text = 编辑框1->text();
  // Refused texts are turned away before anything is written, so the stored days and the session
  // keep their values.
  if (const auto refusal = validate_expiry_days(text)) {
    message(refusal->text, refusal->icon, refusal->title, this);
    return;
  }
  {
    // The inner block ends the busy cursor before the success message opens.
    platform::BusyCursor waiting;
    if (!admin::save_expiry_warning_days(外部数据库1, core::install_settings().settings_key, text)) {
      say_write_failure({}, 0, {});
      return;
    }
  }
  // The session takes the whole number while the database keeps the text as typed: "30.5" is
  // stored unchanged and counts as 30 here.
  core::session().near_expiry_days = expiry_days_from_text(text);
  message(QStringLiteral("试剂效期报警信息设置成功！"), platform::kIconInformation, core::kTipTitle, this);
}

void SettingsWindow::restore_default_settings() {
  if (!core::check_right(core::rights::kResetSettings, this)) return;
  if (message(QStringLiteral("你确定将软件的各项设置恢复到初始值吗？"), platform::kIconQuestion | platform::kYesNo,
              core::kTipTitle, this) != platform::kAnswerYes)
    return;
  // Despite the wording of the question, three values go back: the backup folder and the order
  // editing hint in the ini file, and the expiry days in the database. Unit names and report texts
  // stay.
  platform::IniFile ini = workstation_settings();
  ini.set(kBackupSection, kBackupFolderKey, core::default_backup_folder());
  ini.set(QStringLiteral("订单编辑"), QStringLiteral("编辑提示"), QStringLiteral("是"));
  ini.save();
  if (!reset_expiry_warning_days(外部数据库1, core::install_settings().settings_key)) {
    // The workstation's part is written; the keeper must know that the days are not.
    say_write_failure(QStringLiteral("效期报警天数没有恢复到初始值，请稍后重试！"), platform::kIconError, core::kTipTitle);
    return;
  }
  // Reached only when the database took the reset, so the session does not run ahead of the stored
  // value.
  core::session().near_expiry_days = schema::kDefaultNearExpiryDays.toInt();
}

void SettingsWindow::save_unit_names() {
  if (!core::check_right(core::rights::kExpiryDays, this)) return;
  const QString name = 编辑框_单位名称->text();
  const QString short_name = 编辑框_单位简称->text();
  // Checked here first so that the message can name the field that is too long; the save itself
  // would only answer TooLong.
  if (const auto refusal = refused_unit_names(name, short_name)) {
    message(*refusal, platform::kIconWarning, core::kTipTitleAscii, this);
    return;
  }
  if (!admin::save_unit_names(外部数据库1, core::install_settings().settings_key, name, short_name)) {
    say_write_failure(QStringLiteral("单位名称保存失败，请稍后重试！"), platform::kIconError, core::kTipTitleAscii);
    return;
  }
  // The session is updated before the callback runs, so an owner that redraws from the session
  // sees the new names.
  core::session().unit_name = name;
  core::session().unit_short_name = short_name;
  if (ports_.unit_names_changed) ports_.unit_names_changed();
  message(QStringLiteral("恭喜你，单位名称已成功保存！"), platform::kIconInformation, core::kTipTitleAscii, this);
}

void SettingsWindow::choose_backup_folder() {
  QString folder = platform::desktop().choose_folder(QStringLiteral("请选择你要保存备份数据的文件夹:"),
                                                     编辑框_备份路径->text(), this);
  // An empty answer does not keep the path shown so far: the default folder takes its place in the
  // field and in the ini file.
  if (folder.isEmpty()) {
    folder = core::default_backup_folder();
    message(QStringLiteral("数据备份路径不合法，系统将使用〖") + folder + QStringLiteral("〗作为数据备份目录！"),
            platform::kIconInformation, core::kTipTitle, this);
  }
  编辑框_备份路径->setText(folder);
  workstation_settings().write(kBackupSection, kBackupFolderKey, folder);
}

void SettingsWindow::back_up_database() {
  if (!core::check_right(core::rights::kBackup, this)) return;
  const QString folder = 编辑框_备份路径->text();
  if (folder.isEmpty()) {
    message(QStringLiteral("请选择软件数据的备份路径!"), platform::kIconWarning, core::kTipTitleAscii, this);
    return;
  }
  // Taken once, so the time handed to the backup and the time shown as the latest backup are the
  // same even when the work takes minutes.
  const QDateTime now = platform::desktop().now();
  const QString written = core::back_up_with_window(this, 外部数据库1, folder, core::session().current_user_name, now);
  if (written.isEmpty()) {
    message(QStringLiteral("软件数据数据备份失败，请稍后重试！"), platform::kIconInformation, core::kTipTitleAscii, this);
    return;
  }
  message(QStringLiteral("数据已备份成功!当软件数据出错时,可以用〖数据恢复〗功能进行恢复!"), platform::kIconInformation,
          core::kTipTitleAscii, this);
  // Written only after a successful backup; a failed one leaves the time and folder of the
  // previous backup on record.
  platform::IniFile ini = workstation_settings();
  ini.set(kBackupSection, kBackupTimeKey, platform::chinese_date_time_text(now));
  ini.set(kBackupSection, kBackupFolderKey, folder);
  ini.save();
  show_backup_labels();
}

void SettingsWindow::choose_restore_file() {
  编辑框_数据恢复路径->setText(platform::desktop().open_file_name(
      QStringLiteral("请选择你要恢复的备份数据："), QStringLiteral("*.bak (*.bak)"), core::backup_folder(), this));
}

void SettingsWindow::restore_database() {
  // A restore brings back the rights of its backup: it goes by the right stored now.
  if (!core::check_stored_right(外部数据库1, core::rights::kRestore, this)) return;
  const QString file = 编辑框_数据恢复路径->text();
  if (file.isEmpty()) {
    message(QStringLiteral("请选择要恢复的备份数据!"), platform::kIconWarning, core::kTipTitleAscii, this);
    return;
  }
  if (message(QStringLiteral("恢复后，软件的全部数据将换成所选备份中的数据，软件随后退出。你确定要恢复数据吗？"),
              platform::kIconQuestion | platform::kYesNo, core::kTipTitle, this) != platform::kAnswerYes)
    return;
  core::RestoreStatus status;
  core::BackupKeys keys;
  QString keys_file;
  core::RestoreReport report;
  // A reference into report, so after each attempt of the loop it shows the users listed by that
  // attempt.
  const QStringList& locked_out = report.locked_out;
  // Only SettingsUnreadable can lead to another attempt. The first runs with empty keys; later
  // ones run with the keys from a chosen install.ini or with permission to reset the settings. Any
  // other status leaves the loop and is handled below.
  for (;;) {
    status = restore_with_window(this, file, keys, &report);
    if (status != core::RestoreStatus::SettingsUnreadable) break;
    // The backup was made by another installation: its keys are asked for, or the settings
    // they hold are given up, never read as garbage.
    const QString tried =
        keys_file.isEmpty()
            ? QString()
            : QStringLiteral("所选文件〖%1〗中的密钥也不能读出这些设置。").arg(QDir::toNativeSeparators(keys_file));
    if (message(QStringLiteral("所选备份中的单位名称、近效期提醒天数等设置是用做这份备份的那次安装的密钥加密的，"
                               "本机安装的密钥不能读出它们。") +
                    tried +
                    QStringLiteral("请选择那次安装的安装设置文件install.ini（在它的软件数据文件夹中），"
                                   "软件用其中的密钥读出这些设置，改用本机的密钥保存。现在选择吗？"),
                platform::kIconQuestion | platform::kYesNo, core::kTipTitle, this) == platform::kAnswerYes) {
      keys_file = platform::desktop().open_file_name(QStringLiteral("请选择做这份备份的那次安装的安装设置文件："),
                                                     QStringLiteral("install.ini (install.ini);;*.ini (*.ini)"),
                                                     QFileInfo(file).absolutePath(), this);
      // Cancelling the file choice gives up the whole restore instead of moving on to the offer to
      // reset the settings.
      if (keys_file.isEmpty()) return;
      // Replaces the whole of keys, so nothing from an earlier attempt is carried into the next
      // one.
      keys = core::read_backup_keys(keys_file);
      continue;
    }
    // Users whose passwords those keys encipher are named: they cannot log in until the
    // administrator sets them new ones.
    QString users;
    // The separator closes one bracket and opens the next, so users A and B read 用户〖A〗、〖B〗. With
    // no one locked out the sentence is left out.
    if (!locked_out.isEmpty())
      users = QStringLiteral("用户〖") + locked_out.join(QStringLiteral("〗、〖")) +
              QStringLiteral(
                  "〗的登陆密码也是用那次安装的密钥加密的，恢复后不能用原来的密码登陆，"
                  "须由管理员在〖用户管理〗中为其重新设置登陆密码。");
    if (message(QStringLiteral("没有那次安装的install.ini，这些设置无法读出。不用它恢复时，单位名称、单位简称清空，"
                               "近效期提醒天数和启动提醒窗口恢复为初始值，恢复后请在〖系统设置〗中重新设置。") +
                    users + QStringLiteral("你确定要这样恢复数据吗？"),
                platform::kIconQuestion | platform::kYesNo, core::kTipTitle, this) != platform::kAnswerYes)
      return;
    // Cleared before the flag is set, since the assignment would wipe the flag again. Forgetting
    // keys_file keeps a later question from naming a file that was not used in that attempt.
    keys = {};
    keys.reset_settings = true;
    keys_file.clear();
  }
  // From here on each status tested shows its message and returns, so the reopening at the end is
  // reached only when none of them applies.
  if (status == core::RestoreStatus::NotADatabase || status == core::RestoreStatus::Damaged) {
    // What differs from the program's own data is named.
    const QString said = status == core::RestoreStatus::Damaged
                             ? QStringLiteral("备份文件不完整或已损坏，不能恢复！")
                             : QStringLiteral("所选文件不是本软件的备份数据，不能恢复！");
    // A reason, when there is one, follows on its own line and is closed with a full stop.
    message(report.reason.isEmpty() ? said : said + QLatin1Char('\n') + report.reason + QStringLiteral("。"),
            platform::kIconWarning, core::kTipTitleAscii, this);
    return;
  }
  if (status == core::RestoreStatus::UnusableRows) {
    // The file is this program's backup: what in it the program cannot go on with is named.
    message(report.reason + QStringLiteral("，不能恢复！"), platform::kIconWarning, core::kTipTitleAscii, this);
    return;
  }
  if (status == core::RestoreStatus::NewerVersion) {
    message(QStringLiteral("所选文件是较新版本的本软件的备份数据（数据库版本%1，本软件只能恢复版本%2及以前的备份），"
                           "不能恢复！请将本软件更新到最新版本后再恢复。")
                .arg(report.backup_version)
                .arg(schema::latest_version()),
            platform::kIconWarning, core::kTipTitleAscii, this);
    return;
  }
  if (status == core::RestoreStatus::NewerTool) {
    // Here report.reason goes in as the version of the local tool. When it is empty, the word 较旧
    // fills the gap so that the sentence still reads.
    message(QStringLiteral("所选文件是用比本工作站更新的数据库工具制作的备份（本工作站的postgresql-client为%1版），"
                           "不能恢复！请在本工作站安装更新版本的postgresql-client后再恢复。")
                .arg(report.reason.isEmpty() ? QStringLiteral("较旧") : report.reason),
            platform::kIconWarning, core::kTipTitleAscii, this);
    return;
  }
  if (status == core::RestoreStatus::NoUserCanLogIn) {
    // The flag tells the two cases apart: the user gave up the other installation's keys, so
    // passwords enciphered with them are of no use, or the backup holds no user who could log in
    // at all.
    message(keys.reset_settings
                ? QStringLiteral("所选备份中用户的登陆密码也是用那次安装的密钥加密的，不用它的install.ini恢复，"
                                 "恢复后谁也不能登陆试剂管理系统，不能恢复！")
                : QStringLiteral(
                      "所选备份中没有能登陆试剂管理系统的用户（权限级别为超级用户或部门组长、设有登陆密码的用户，"
                      "或管理员），恢复后谁也不能登陆，不能恢复！"),
            platform::kIconWarning, core::kTipTitleAscii, this);
    return;
  }
  if (status == core::RestoreStatus::Failed) {
    // The server's or its tool's reason, in its own (English) words, is for the log.
    if (!report.reason.isEmpty()) qWarning().noquote() << "the restore failed:" << report.reason;
    message(QStringLiteral("数据恢复失败!\n恢复没有完成，原因已记入运行日志，请稍后再试一次。"), platform::kIconInformation,
            core::kTipTitleAscii, this);
    return;
  }
  // The data beneath the connection has been replaced, so it is opened again before anything more
  // is read or written. The success message appears even if that fails, because the restore itself
  // is complete.
  const bool reopened = core::open_database_connection(外部数据库1, this);
  show_backup_labels();
  message(QStringLiteral("数据已恢复成功,请重新启动软件!"), platform::kIconInformation, core::kTipTitleAscii, this);
  // Needs the new connection, so it is skipped without one. Its result is not examined: the
  // restore is already done and the program is about to end.
  if (reopened) clear_run_information(外部数据库1);
  // Last, after the user has read the message: the session still holds values from before the
  // restore. The port may be unset, in which case the window just stays open.
  if (ports_.end_program) ports_.end_program(0);
}

}  // namespace admin
