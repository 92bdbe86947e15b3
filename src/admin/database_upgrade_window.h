#pragma once
// Brings a database of an older layout up to the current one: ten buttons, one per former
// release, each running its fixed steps and writing one result line per action. Reached only
// through the upgrade access code; it needs no login.
#include <QDialog>

#include "platform/database.h"

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;

namespace admin {

class DatabaseUpgradeWindow : public QDialog {
  Q_OBJECT
 public:
  // upgrade_tab: 0 the upgrade page, 1 the information page.
  DatabaseUpgradeWindow(QWidget* owner, int upgrade_tab);

  bool connected() const { return connected_; }
  // Runs step 1 to 10 as its button does.
  void run_step(int step);
  // Sums every kept total of the movements anew, the bar showing how far it has come.
  void recount_totals();

  QTabWidget* 高级选择夹1 = nullptr;
  QLabel* 标签_主标题 = nullptr;
  QPushButton* step_buttons[10] = {};
  QPlainTextEdit* 编辑框1 = nullptr;
  QLabel* 标签_主标题1 = nullptr;
  QPushButton* 按钮1 = nullptr;
  QPlainTextEdit* 编辑框2 = nullptr;
  QLabel* 标签5 = nullptr;
  QPushButton* 按钮_重算合计 = nullptr;
  QProgressBar* 进度条_重算 = nullptr;

  platform::Database 外部数据库1;

 private:
  bool connected_ = false;
};

// The whole text equals the installation's access code (never an empty code).
bool is_upgrade_access_code(const QString& text);
// Loads the window modally over the owner.
void open_database_upgrade_window(QWidget* owner, int upgrade_tab);

}  // namespace admin
