/*
 * Asks the keeper how to leave and ends the program. Both exits first pass
 * leave_with_prints_followed and finish in leave(), which logs the exit, closes the dialog and
 * quits; the backup exit makes the copy in between and goes no further when that fails.
 * open_exit_dialog calls exit_window_created before the dialog runs, because that opens the
 * connection and decides whether the backup button can be pressed.
 */
#include "shell/exit_window.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>

#include "core/backup.h"
#include "core/backup_window.h"
#include "core/installation.h"
#include "core/message_titles.h"
#include "core/operation_log.h"
#include "core/session.h"
#include "core/write_access.h"
#include "platform/busy_cursor.h"
#include "platform/controls.h"
#include "platform/desktop.h"
#include "platform/ini_file.h"
#include "platform/print_jobs.h"
#include "platform/printers.h"
#include "platform/texts.h"
#include "platform/window_drag.h"
#include "shell/start.h"

namespace shell {
namespace {
const QString& kTitle = core::kTipTitleAscii;

// Jobs still followed are no longer heard once the program is gone: what prints then is not
// logged, so the keeper is told and may wait.
bool leave_with_prints_followed(QWidget* parent) {
  // With no followed jobs nothing is asked and the exit goes on; with 3, say, the question names
  // [3] and only the OK answer lets the exit continue.
  const int jobs = platform::followed_jobs();
  if (jobs == 0) return true;
  return platform::desktop().message(
             QStringLiteral("还有[") + QString::number(jobs) +
                 QStringLiteral("]份打印任务没有打印完成，退出后它们仍可能打印出来，但不会记入操作日志。\r\n\r\n"
                                "单击[确定]退出软件；\r\n\r\n单击[取消]返回，等打印完成后再退出！"),
             platform::kOkCancel | platform::kIconQuestion, core::kTipTitle, parent) == platform::kAnswerOk;
}
}  // namespace

ExitWindow::ExitWindow(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint) {
  core::load_app_resources();
  setFixedSize(398, 218);
  setWindowTitle(QStringLiteral("退出软件"));

  auto* background = new QLabel(this);
  background->setObjectName(QStringLiteral("标签_背景"));
  background->setGeometry(rect());
  background->setPixmap(QPixmap(QStringLiteral(":/app/resources/exit.png")));
  background->setScaledContents(true);
  new platform::WindowDrag(*this, *background);

  auto* question = new QLabel(QStringLiteral("确定要退出试剂管理系统吗？"), this);
  question->setObjectName(QStringLiteral("标签_提示"));
  question->setGeometry(0, 46, 398, 20);
  question->setAlignment(Qt::AlignCenter);
  question->setStyleSheet(QStringLiteral("color: #1f5a96; font-weight: bold;"));
  // Lets the mouse through to the background picture, by which the window is dragged, so that a
  // drag can also start on the text.
  question->setAttribute(Qt::WA_TransparentForMouseEvents);

  透明标签1 = new QLabel(this);
  透明标签1->setObjectName(QStringLiteral("透明标签1"));
  透明标签1->setGeometry(0, 10, 398, 20);
  透明标签1->setStyleSheet(QStringLiteral("color: white; padding-left: 36px;"));
  透明标签1->setAttribute(Qt::WA_TransparentForMouseEvents);

  const QString style = QStringLiteral(
      "QPushButton { color: white; border: none; border-radius: 4px; font-weight: bold;"
      " background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #3f7fbf, stop:1 #1f5a96); }"
      "QPushButton:hover { background: #4d8fd1; } QPushButton:pressed { background: #1a4f86; }"
      // A button not offered is greyed, not drawn as one that can be pressed.
      "QPushButton:disabled { color: #e4e8ec; background: #a3adb8; }");
  auto make_button = [&](const QString& name, const QString& text, int left) {
    QPushButton* b = platform::make_button(this, name, text, {left, 152, 93, 31});
    b->setStyleSheet(style);
    // Keeps Enter from pressing a button by itself: in a dialog Qt would otherwise let a push
    // button answer to that key.
    b->setAutoDefault(false);
    return b;
  };
  图形按钮_备份退出 = make_button(QStringLiteral("图形按钮_备份退出"), QStringLiteral("备份退出"), 33);
  图形按钮_直接退出 = make_button(QStringLiteral("图形按钮_直接退出"), QStringLiteral("直接退出"), 157);
  图形按钮_返回 = make_button(QStringLiteral("图形按钮_返回"), QStringLiteral("返  回"), 281);

  connect(图形按钮_备份退出, &QPushButton::clicked, this, &ExitWindow::back_up_and_exit);
  connect(图形按钮_直接退出, &QPushButton::clicked, this, &ExitWindow::exit_without_backup);
  connect(图形按钮_返回, &QPushButton::clicked, this, &QDialog::reject);
}

void ExitWindow::exit_window_created() {
  // The keeper can always leave: without its database the dialog opens all the same, and only the
  // backup, which needs the database, is not offered.
  if (外部数据库1.open(core::database_location())) core::write_as_acting_user(外部数据库1);
  图形按钮_备份退出->setEnabled(外部数据库1.is_open());
  透明标签1->setText(QStringLiteral("  版本：5.0dorid"));
}

// The prints are asked about first, so that going back leaves no copy behind. An empty result from
// the backup means failure: the dialog stays open, and neither the backup time nor the log row
// below is written.
void ExitWindow::back_up_and_exit() {
  if (!leave_with_prints_followed(this)) return;
  // The copy and the log rows may wait for another program's write lock.
  auto& d = platform::desktop();
  // Taken once, so that the copy and the backup time stored in the settings agree.
  const QDateTime now = d.now();
  const bool copied =
      !core::back_up_with_window(this, 外部数据库1, core::backup_folder(), core::session().current_user_name, now)
           .isEmpty();
  if (!copied) {
    d.message(QStringLiteral("软件数据数据备份失败，请稍后重试！"), platform::kIconInformation, kTitle, this);
    return;
  }
  d.message(QStringLiteral("软件数据已备份成功!当需要时可以用〖数据恢复〗功能进行恢复!"), platform::kIconInformation, kTitle,
            this);
  platform::IniFile(core::settings_ini_path())
      .write(core::kBackupSection, core::kBackupTimeKey, platform::chinese_date_time_text(now));
  {
    // The inner block ends the busy cursor before leave() can show a message.
    platform::BusyCursor waiting;
    write_log_row_retried(外部数据库1, QStringLiteral("软件设置"), QStringLiteral("客户端备份软件数据"));
  }
  leave();
}

void ExitWindow::exit_without_backup() {
  if (leave_with_prints_followed(this)) leave();
}

// written also stays false when the connection never opened, so the keeper is told in that case as
// well as after a failed log write.
void ExitWindow::leave() {
  bool written = false;
  if (外部数据库1.is_open()) {
    platform::BusyCursor waiting;
    written = write_log_row_retried(外部数据库1, QStringLiteral("登陆退出"), QStringLiteral("退出管理系统"));
  }
  // The program ends all the same; the keeper hears that the exit was not logged.
  if (!written) core::say_log_row_not_written(外部数据库1);
  accept();
  quit_program(0);
}

// The dialog lives on the stack until run_modal returns. Its answer is not used here, since
// leave() itself calls quit_program and 返回 just closes the dialog.
void open_exit_dialog() {
  ExitWindow dialog;
  dialog.exit_window_created();
  platform::desktop().run_modal(dialog);
}

}  // namespace shell
