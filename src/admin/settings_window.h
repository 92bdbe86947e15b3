#pragma once
// The settings that belong to no one page: the unit's names, the reports' headers and footers,
// backup and restore of the database, the near-expiry days, the start-up warning and the help
// reminders. Every control's handler writes its change at once.
#include <QString>
#include <functional>

#include "core/read_again.h"
#include "core/read_failures.h"
#include "core/write_gate.h"
#include "platform/banded_dialog.h"
#include "platform/database.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace platform {
class ComboBox;
}

namespace admin {

// What the window needs from the program around it (wired by the shell).
struct SettingsPorts {
  std::function<void()> unit_names_changed;  // the main window shows the new names
  std::function<void(int)> end_program;      // after a restore
};

class SettingsWindow : public platform::BandedDialog {
  Q_OBJECT
 public:
  // settings_tab: the tab shown on opening (0-3); settings_report_index: the report chosen (0-5).
  SettingsWindow(QWidget* owner, int settings_tab, int settings_report_index, SettingsPorts ports = {});

  bool connected() const { return connected_; }

  void settings_window_created();
  void load_settings();
  // The data tab's labels from the workstation's backup folder and last backup time.
  void show_backup_labels();
  void load_report_header_footer();
  void save_report_header_footer();
  void save_startup_warning_option();
  void save_help_reminder_from_settings();
  void save_expiry_warning_days();
  void restore_default_settings();
  void save_unit_names();
  // Places the tab control inside the content frame at every size change.
  void layout_settings_window();
  void choose_backup_folder();
  void back_up_database();
  void choose_restore_file();
  void restore_database();

  QTabWidget* 高级选择夹1 = nullptr;
  QLineEdit* 编辑框_单位名称 = nullptr;
  QLineEdit* 编辑框_单位简称 = nullptr;
  QPushButton* 按钮_保存单位名称 = nullptr;
  platform::ComboBox* 组合框_报表名称 = nullptr;
  QLineEdit* 编辑框_表头 = nullptr;
  QLineEdit* 编辑框_表尾 = nullptr;
  QPushButton* 按钮_保存编辑 = nullptr;
  QLineEdit* 编辑框_备份路径 = nullptr;
  QPushButton* 超级按钮_设置数据备份目录 = nullptr;
  QPushButton* 超级按钮_数据备份 = nullptr;
  QLabel* 标签_最近备份时间 = nullptr;
  QLineEdit* 编辑框_数据恢复路径 = nullptr;
  QPushButton* 超级按钮_选择数据恢复文件 = nullptr;
  QPushButton* 超级按钮_数据恢复 = nullptr;
  QLabel* 标签_上次备份目录 = nullptr;
  QCheckBox* 选择框_关闭帮助提示 = nullptr;
  QLineEdit* 编辑框1 = nullptr;
  QPushButton* 按钮1 = nullptr;
  QCheckBox* 选择框_启动提示 = nullptr;
  QPushButton* 按钮_一键恢复初始设置 = nullptr;
  QLabel* 透明标签1 = nullptr;
  QPushButton* 透明标签2 = nullptr;

  platform::Database 外部数据库1;

 protected:
  void layout_band() override;

 private:
  void build_controls();
  // A write that did not go through, said; after a lost answer the settings are read again once
  // the server answers.
  void say_write_failure(const QString& failed, int icon, const QString& title);

  SettingsPorts ports_;
  core::ReadFailures read_failures_{外部数据库1, this};
  // Each tab's saves wait for the reads of what they save: settings that could not be read are
  // not blank settings to be saved over.
  core::WriteGate names_gate_;
  core::WriteGate reports_gate_;
  core::WriteGate days_gate_;
  core::ReadAgain* read_again_ = new core::ReadAgain(this);
  int settings_tab_ = 0;
  int settings_report_index_ = 0;
  bool connected_ = false;
};

// The settings-menu item "软件选项": tab 0, the first report, modal over the owner.
void open_settings_window(QWidget* owner, int settings_tab, int settings_report_index, SettingsPorts ports = {});

}  // namespace admin
