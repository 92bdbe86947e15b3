// A server restore that fails half-way, its network cut while it copies the rows or builds the
// keys: the database stays as it was, and a page opened before it reads again as after any cut.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QLineEdit>
#include <QTest>

#include "core/backup.h"
#include "core/connection.h"
#include "platform/combo.h"
#include "receiving/inbound_page.h"
#include "support/failed_writes.h"
#include "support/fake_frame.h"
#include "support/fault_proxy.h"
#include "support/fixture.h"
#include "support/store_seed.h"

using namespace testing_support;

namespace {

// Longer than the program takes for a slow failure (the server out of reach, not ended).
constexpr int kCutMs = 2500;
// After the cable is back the page reads within a few seconds.
constexpr qint64 kBackMs = 10000;

class FailedRestoreTest : public AppFixture {};

TEST_F(FailedRestoreTest, APageReadsAgainWithinSecondsOfTheServerAfterARestoreCutHalfWay) {
  if (!on_postgresql()) GTEST_SKIP() << "a server database's restore";
  seed_store(db());
  const QString file = run_dir() + "/备份.bak";
  ASSERT_TRUE(core::back_up_database_to(db(), file));
  exec_ok(db(), "INSERT INTO 供应商 (名称) VALUES ('备份后')");

  FaultProxy cable(db().location(), kCutMs);
  ASSERT_TRUE(cable.ready());
  open_windows_through(cable);
  platform::Database window_database;
  ASSERT_TRUE(core::open_database_connection(window_database, nullptr));
  FakeFrame frame(window_database);
  auto& page = show_entered_page<receiving::InboundPage>(frame, 982, 540);
  ASSERT_TRUE(desktop->messages.empty()) << desktop->last_message().toStdString();
  const int suppliers = page.组合框_供应商->count();
  ASSERT_GT(suppliers, 0);

  const struct {
    const char* moment;
    QByteArray sent;
  } moments[] = {{"while the rows are copied", "FROM STDIN"}, {"while the primary keys are built", "ADD PRIMARY KEY"}};
  for (const auto& m : moments) {
    SCOPED_TRACE(m.moment);
    bool armed = false;
    const core::RestoreStatus status =
        core::restore_database_from(file, desktop->now(), {}, nullptr, [&](const core::RestoreStage& stage) {
          if (stage.step != core::RestoreStep::Replace || armed) return;
          cable.cut_when_sent(m.sent, 1, false);
          armed = true;
        });
    EXPECT_EQ(status, core::RestoreStatus::Failed);
    EXPECT_TRUE(cable.was_cut());
    EXPECT_EQ(db().scalar("SELECT count(*) FROM 供应商 WHERE 名称 = '备份后'").toInt(), 1);

    // Turning to the page again reads it whole once the server answers.
    QElapsedTimer back;
    back.start();
    bool read = false;
    while (!read && back.elapsed() < kBackMs) {
      desktop->messages.clear();
      page.enter_page();
      read = desktop->messages.empty();
      if (!read) QTest::qWait(200);
    }
    EXPECT_TRUE(read) << desktop->last_message().toStdString();
    EXPECT_EQ(page.组合框_供应商->count(), suppliers);
    EXPECT_FALSE(page.编辑框_入库单号->text().isEmpty());
  }
}

}  // namespace
