#include "core/connection.h"

#include <QWidget>
#include <cmath>

#include "core/installation.h"
#include "core/message_titles.h"
#include "core/write_access.h"
#include "platform/database.h"
#include "platform/desktop.h"
#include "platform/texts.h"
#include "schema/schema.h"
#include "schema/tables.h"
#include "schema/vocabulary.h"

namespace core {

bool open_database_connection(platform::Database& db, QWidget* window) {
  QString refusal = QStringLiteral("软件数据库打开失败，软件无法登陆，请稍后重试！");
  if (db.open(database_location())) {
    // Brings a database made by an earlier version up to date (new indexes). A failure (a
    // read-only file, a database that still lacks tables) leaves the step for the next open;
    // the window works without it. The start has said what the keeper can do about it.
    const schema::UpgradeResult upgrade = schema::bring_up_to_date(db);
    if (upgrade.status != schema::UpgradeStatus::NewerThanProgram) {
      // A later program started on another workstation may take the database over while this
      // window stays open: every write looks first.
      write_as_acting_user(db);
      return true;
    }
    db.close();
    refusal = newer_database_text(upgrade.version);
  }
  platform::desktop().message(refusal, platform::kIconWarning, kTipTitle, window);
  if (window) window->close();
  return false;
}

void ready_connections(int count) {
  // Naming every table reads nothing, but leaves the sessions with the tables' descriptions at
  // hand for the windows' first reads.
  static const QString every_table = [] {
    QStringList selects;
    for (const schema::Table& t : schema::tables())
      if (schema::table_at(t, schema::latest_version()))
        selects << QStringLiteral("SELECT 1 FROM %1 WHERE 1 = 0").arg(QString::fromUtf8(t.name));
    return selects.join(QStringLiteral(" UNION ALL "));
  }();
  platform::Database::ready_kept_connections(database_location(), count, every_table);
}

QString newer_database_text(int database_version) {
  return QStringLiteral(
             "软件数据库已被较新版本的本软件升级（数据库版本%1，本软件只能使用版本%2及以前的数据库）。"
             "为免写坏数据，本软件不能再使用该数据库，请将本软件更新到最新版本后再启动。")
      .arg(database_version)
      .arg(schema::latest_version());
}

namespace {
// A stored number as it is stored: an infinite one too, which no total takes.
QString stored_number_text(double v) { return std::isfinite(v) ? platform::number_text(v) : QString::number(v); }
}  // namespace

QString uncounted_movements_text(const std::vector<schema::UncountedMovement>& lines) {
  QString text = QStringLiteral(
                     "软件数据库已升级到版本%1，但试剂变动的金额合计超出本软件能够记录的范围，未能统计，"
                     "试剂信息一览暂时不能显示变动金额。")
                     .arg(schema::latest_version());
  if (!lines.empty()) {
    text += QStringLiteral("下列记录的金额（数量×单价）超过每行%1万元的上限，多半是录入有误：")
                .arg(platform::number_text(schema::kLineAmountLimit / 10000));
    for (const schema::UncountedMovement& m : lines) {
      const QString kind = m.kind == schema::kFlagReceiving ? QStringLiteral("入库")
                           : m.kind == schema::kFlagIssuing ? QStringLiteral("出库")
                           : m.kind == schema::kFlagLoss    ? QStringLiteral("报损")
                                                            : QStringLiteral("变动");
      text += QStringLiteral("\n%1单%2 %3 〖%4〗 数量%5 单价%6（变动ID %7）")
                  .arg(kind, m.slip, m.day.isValid() ? m.day.toString(QStringLiteral("yyyy-MM-dd")) : QString(),
                       m.reagent, stored_number_text(m.quantity), stored_number_text(m.price))
                  .arg(m.id);
    }
    text += QStringLiteral("\n");
  }
  return text + QStringLiteral("请改正这些记录的数量或单价，或撤销这些记录，然后重新启动软件，金额合计即重新统计。");
}

}  // namespace core
