/*
 * Builds a fixed-size dialog with two pages and, below them, a recount button with its progress
 * bar. The constructor makes the controls first and opens the database connection last; the step
 * buttons and the recount then share that connection, and the opener shows the dialog only if it
 * could be opened. Result lines are appended to the log box on the upgrade page, while message
 * boxes are raised over the window.
 */
#include "admin/database_upgrade_window.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>

#include "admin/totals_recount_data.h"
#include "admin/upgrade_data.h"
#include "core/connection.h"
#include "core/installation.h"
#include "core/message_titles.h"
#include "platform/busy_cursor.h"
#include "platform/controls.h"
#include "platform/desktop.h"

namespace admin {
namespace {

// One row of the button table. A column of 0 puts the button at x = 10 and any other value at x =
// 190; top is its y on the upgrade page.
struct StepButton {
  const char* name;
  const char* caption;
  int column;
  int top;
};

// The position in this table decides the step: index 5, 按钮2, runs step 6. Moving or inserting a
// row therefore changes what the buttons after it run, whatever their captions say.
const StepButton kStepButtons[kUpgradeStepCount] = {
    {"按钮_升级数据库", "1、3.4以前版升级", 0, 44},
    {"按钮_升级数据库1", "2、3.4-3.7-升级条码输出", 0, 73},
    {"按钮_升级使用日志表", "3、3.7-3.9升级日志表", 0, 102},
    {"按钮_升级订单审核", "4、3.9-4.0--升级订单审核", 0, 131},
    {"按钮_升级试剂信息证书", "5、4.0-4.1升级试剂信息证书", 0, 159},
    {"按钮2", "6、4.1-4.2--升级证件效期", 1, 44},
    {"按钮3", "7、4.2-4.3--升级证件效期", 1, 73},
    {"按钮_升级冷链与验收", "8、4.5-4.6--升级验收与冷链", 1, 102},
    {"按钮_升级招标编码", "9、4.6-4.7--升级招标编码", 1, 130},
    {"按钮_重大升级", "10、4.7-5.0升级", 1, 158},
};

}  // namespace

bool is_upgrade_access_code(const QString& text) {
  // The comparison is exact, without trimming. The empty check is needed because an installation
  // with no code set would otherwise accept an empty input.
  const QString& code = core::install_settings().upgrade_access_code;
  return !code.isEmpty() && text == code;
}

void open_database_upgrade_window(QWidget* owner, int upgrade_tab) {
  DatabaseUpgradeWindow window(owner, upgrade_tab);
  // The constructor has already tried to connect, so after a failure the window goes out of scope
  // here without having been shown.
  if (!window.connected()) return;
  platform::desktop().run_modal(window);
}

DatabaseUpgradeWindow::DatabaseUpgradeWindow(QWidget* owner, int upgrade_tab)
    : QDialog(owner ? owner->window() : nullptr) {
  setWindowTitle(QStringLiteral("数据库升级"));
  setFixedSize(381, 310);
  高级选择夹1 = platform::named(new QTabWidget(this), QStringLiteral("高级选择夹1"), {0, 0, 376, 264});

  auto* upgrade = new QWidget;
  标签_主标题 = platform::make_label(upgrade, QStringLiteral("标签_主标题"), QStringLiteral("数据库升级"), {0, 0, 370, 40});
  标签_主标题->setAlignment(Qt::AlignCenter);
  标签_主标题->setFont(QFont(QStringLiteral("楷体_GB2312"), 16));
  for (int i = 0; i < kUpgradeStepCount; ++i) {
    const StepButton& b = kStepButtons[i];
    step_buttons[i] = platform::make_button(upgrade, QString::fromUtf8(b.name), QString::fromUtf8(b.caption),
                                            {b.column == 0 ? 10 : 190, b.top, 171, 24});
    // The index is captured by value because the loop variable is gone by the time of a click.
    // Steps count from 1, so index 0 calls run_step(1).
    connect(step_buttons[i], &QPushButton::clicked, this, [this, i] { run_step(i + 1); });
  }
  编辑框1 = platform::named(new QPlainTextEdit(upgrade), QStringLiteral("编辑框1"), {0, 186, 370, 79});
  编辑框1->setReadOnly(true);
  高级选择夹1->addTab(upgrade, QStringLiteral("数据库升级"));

  auto* information = new QWidget;
  标签_主标题1 =
      platform::make_label(information, QStringLiteral("标签_主标题1"), QStringLiteral("软件信息查看"), {0, 0, 370, 40});
  标签_主标题1->setAlignment(Qt::AlignCenter);
  按钮1 = platform::make_button(information, QStringLiteral("按钮1"), QStringLiteral("软件信息查看"), {10, 44, 171, 24});
  编辑框2 = platform::named(new QPlainTextEdit(information), QStringLiteral("编辑框2"), {0, 76, 370, 160});
  高级选择夹1->addTab(information, QStringLiteral("软件信息"));

  标签5 = platform::make_label(this, QStringLiteral("标签5"), QStringLiteral("最新版本：4.2版"), {8, 272, 200, 22});
  按钮_重算合计 =
      platform::make_button(this, QStringLiteral("按钮_重算合计"), QStringLiteral("重算变动合计"), {200, 270, 96, 24});
  进度条_重算 = platform::named(new QProgressBar(this), QStringLiteral("进度条_重算"), {300, 272, 74, 20});
  // Qt draws a range of 0 to 0 as a moving busy bar; 0 to 1 with value 0 shows an empty bar until
  // a recount sets its real range.
  进度条_重算->setRange(0, 1);
  进度条_重算->setValue(0);
  connect(按钮_重算合计, &QPushButton::clicked, this, [this] { recount_totals(); });

  connected_ = core::open_database_connection(外部数据库1, this);
  // The page can be selected only now that both tabs have been added; upgrade_tab is used directly
  // as the tab index.
  if (connected_) 高级选择夹1->setCurrentIndex(upgrade_tab);
}

// The step itself knows nothing of the window: it reports through the two callbacks, which write
// into the log box and show messages.
void DatabaseUpgradeWindow::run_step(int step) {
  platform::BusyCursor waiting;
  UpgradeOutput out;
  out.line = [this](const QString& line) {
    // Text is inserted at the cursor, which a click in the read-only box may have moved, so it is
    // sent to the end first to keep the lines in order.
    编辑框1->moveCursor(QTextCursor::End);
    编辑框1->insertPlainText(line + QLatin1Char('\n'));
  };
  out.box = [this](const QString& text, int icon, const QString& title) {
    // The answer is awaited with the normal cursor.
    QApplication::restoreOverrideCursor();
    platform::desktop().message(text, icon, title, this);
    // Override cursors are stacked in Qt, so the one taken off for the message is put back to keep
    // the stack balanced for the rest of the step.
    QApplication::setOverrideCursor(Qt::WaitCursor);
  };
  run_upgrade_step(外部数据库1, step, out);
}

void DatabaseUpgradeWindow::recount_totals() {
  schema::TotalsRecount recount;
  {
    // The inner block ends the busy cursor before either outcome's message box is shown.
    platform::BusyCursor waiting;
    recount = recount_movement_totals(外部数据库1, [this](int done, int total) {
      进度条_重算->setRange(0, total);
      进度条_重算->setValue(done);
      // The recount holds the window's thread, so a merely scheduled update would wait until it is
      // over; repaint draws the bar at once.
      进度条_重算->repaint();
    });
  }
  if (recount.done) {
    编辑框1->moveCursor(QTextCursor::End);
    编辑框1->insertPlainText(QStringLiteral("[试剂变动]表--金额合计重算成功\n"));
    platform::desktop().message(QStringLiteral("试剂变动的金额合计已按变动记录重新计算！"), platform::kIconInformation,
                                core::kStudioTitle, this);
    return;
  }
  // Success leaves the bar where the last progress call put it; a failure empties it. The message
  // then tells totals too large to be recorded, which need corrected records, from other failures,
  // which may be tried again.
  进度条_重算->setValue(0);
  platform::desktop().message(recount.out_of_range
                                  ? QStringLiteral("试剂变动的金额合计超出本软件能够记录的范围，不能重算：请先改正"
                                                   "金额（数量×单价）超过上限的记录。")
                                  : QStringLiteral("试剂变动的金额合计重算失败，请稍后重试！"),
                              platform::kIconError, core::kStudioTitle, this);
}

}  // namespace admin
