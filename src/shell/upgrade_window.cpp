/*
 * Turns an upgrade stage into the two texts and the progress figures of the progress window:
 * show_stage() picks between the wording of a recount and that of a numbered upgrade step, and
 * takes the description of the work from work_text().
 */
#include "shell/upgrade_window.h"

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
    // Structure leaves the switch for the general text below, as would a value outside the listed
    // cases.
    case schema::UpgradeWork::Structure: break;
  }
  return QStringLiteral("调整数据表和索引");
}

}  // namespace

UpgradeWindow::UpgradeWindow(QWidget* parent) : platform::ProgressWindow(parent) {
  setObjectName(QStringLiteral("UpgradeWindow"));
  setWindowTitle(QStringLiteral("软件数据库升级"));
}

void UpgradeWindow::show_stage(const schema::UpgradeStage& stage) {
  // The start's own work on the totals is no step of an upgrade.
  const bool recount = stage.work == schema::UpgradeWork::Recount || stage.work == schema::UpgradeWork::Repair;
  // Steps are counted from the version the upgrade began at: with from 3, version 5 and a latest
  // version of 9, the text says step 2 of 6.
  show_progress(recount ? QStringLiteral("正在重新统计试剂变动的金额合计，请稍候……")
                        : QStringLiteral("正在将软件数据库从版本%1升级到版本%2，请稍候……")
                              .arg(stage.from)
                              .arg(schema::latest_version()),
                recount ? work_text(stage.work) + QStringLiteral("……")
                        : QStringLiteral("第%1步（共%2步）：%3……")
                              .arg(stage.version - stage.from)
                              .arg(schema::latest_version() - stage.from)
                              .arg(work_text(stage.work)),
                stage.done, stage.total);
}

}  // namespace shell
