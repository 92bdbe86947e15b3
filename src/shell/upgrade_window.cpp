#include "shell/upgrade_window.h"

#include <QCloseEvent>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

namespace shell {
namespace {

QString work_text(schema::UpgradeWork work) {
  switch (work) {
    case schema::UpgradeWork::Totals: return QStringLiteral("统计试剂变动的金额合计");
    case schema::UpgradeWork::Quantities: return QStringLiteral("统计每种试剂变动的数量合计");
    case schema::UpgradeWork::Edges: return QStringLiteral("读出每种试剂变动的首末日期");
    case schema::UpgradeWork::SortKeys: return QStringLiteral("生成试剂名称的拼音排序");
    case schema::UpgradeWork::Recount: return QStringLiteral("重新统计试剂变动的金额合计");
    case schema::UpgradeWork::Repair: return QStringLiteral("重建记录试剂变动金额合计的触发器，重新统计金额合计");
    case schema::UpgradeWork::Structure: break;
  }
  return QStringLiteral("调整数据表和索引");
}

}  // namespace

UpgradeWindow::UpgradeWindow(QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
  setObjectName(QStringLiteral("UpgradeWindow"));
  setWindowTitle(QStringLiteral("软件数据库升级"));
  auto* layout = new QVBoxLayout(this);
  heading = new QLabel(this);
  step = new QLabel(this);
  bar = new QProgressBar(this);
  bar->setTextVisible(false);
  layout->addWidget(heading);
  layout->addWidget(step);
  layout->addWidget(bar);
  setMinimumWidth(420);
}

void UpgradeWindow::show_stage(const schema::UpgradeStage& stage) {
  // The start's own work on the totals is no step of an upgrade.
  const bool recount = stage.work == schema::UpgradeWork::Recount || stage.work == schema::UpgradeWork::Repair;
  heading->setText(recount ? QStringLiteral("正在重新统计试剂变动的金额合计，请稍候……")
                           : QStringLiteral("正在将软件数据库从版本%1升级到版本%2，请稍候……")
                                 .arg(stage.from)
                                 .arg(schema::latest_version()));
  step->setText(recount ? work_text(stage.work) + QStringLiteral("……")
                        : QStringLiteral("第%1步（共%2步）：%3……")
                              .arg(stage.version - stage.from)
                              .arg(schema::latest_version() - stage.from)
                              .arg(work_text(stage.work)));
  // A step without parts keeps the bar moving.
  if (stage.total > 0) {
    bar->setRange(0, 1000);
    bar->setValue(int(stage.done * 1000 / stage.total));
  } else {
    bar->setRange(0, 0);
  }
  if (!isVisible()) {
    show();
    raise();
  }
}

void UpgradeWindow::bring_to_front() {
  if (!isVisible()) return;
  raise();
  activateWindow();
}

void UpgradeWindow::closeEvent(QCloseEvent* event) {
  // The upgrade cannot be left halfway.
  event->ignore();
}

}  // namespace shell
