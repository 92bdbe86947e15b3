#include <gtest/gtest.h>

#include "backup/backup_fixture.h"
#include "core/installation.h"
#include "schema/schema.h"
#include "support/fixture.h"

namespace {

using backup_test::BackupRestoreTest;
using backup_test::expect_the_stocked_store;
using backup_test::stock_a_store;

// Every version this program upgrades from made backups: each one is taken, restored, and brought
// up to date by the next start with its stock, overview and ledgers as they were.
TEST_F(BackupRestoreTest, ABackupOfEveryEarlierVersionRestoresAndTheNextStartUpgradesIt) {
  const QString triggers = testing_support::movement_triggers(db());
  ASSERT_TRUE(triggers.contains("变动部门月计")) << triggers.toStdString();
  for (int version = 0; version < schema::latest_version(); ++version) {
    SCOPED_TRACE(version);
    const QString file = folder + QStringLiteral("/版本%1.bak").arg(version);
    {
      const auto old = new_database_at_version(version, QStringLiteral("v%1").arg(version));
      stock_a_store(*old);
      ASSERT_TRUE(core::back_up_database_to(*old, file));
    }
    auto w = open();
    desktop->messages.clear();
    restore(*w, file);
    EXPECT_EQ(desktop->last_message(), "数据已恢复成功,请重新启动软件!");
    w.reset();
    const core::StartCheck start = core::prepare_installation();
    ASSERT_TRUE(start.ok) << start.message.toStdString();
    EXPECT_EQ(start.notice, "");
    platform::Database next;
    ASSERT_TRUE(next.open(core::database_location()));
    expect_the_stocked_store(next, triggers);
  }
}

}  // namespace
