// A PostgreSQL server stopped and started again while the program runs, on a small cluster of
// this test's own (the shared test cluster serves other tests meanwhile).
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <memory>

#include "issuing/issuing_page.h"
#include "platform/desktop.h"
#include "platform/grid.h"
#include "schema/schema.h"
#include "support/fake_frame.h"
#include "support/fixture.h"
#include "support/programs.h"
#include "support/store_seed.h"
#include "own_cluster.h"

using namespace testing_support;

namespace {

class ServerRestartTest : public OwnClusterTest {
 protected:
  void SetUp() override {
    if (!on_postgresql()) GTEST_SKIP() << "about a database server";
    AppFixture::SetUp();
    // A commit survives the server's stop, as on a real server (the test clusters trade that away).
    start_cluster("reagent-restart", {"ALTER SYSTEM SET synchronous_commit = on"});
    seed_store_to_issue_from(store_);
  }

  issuing::IssuingPage& open_issuing_page() {
    frame_ = std::make_unique<FakeFrame>(store_);
    return show_entered_page<issuing::IssuingPage>(*frame_, 982, 540);
  }

  static void search(issuing::IssuingPage& page, const QString& text) {
    page.编辑框_出库试剂拼音检索->clear();
    page.编辑框_出库试剂拼音检索->setText(text);
  }

  int log_rows(const QString& item) {
    return store_.scalar("SELECT count(*) FROM 用户操作信息 WHERE 操作事项 = ?", {item}).toInt();
  }

};

TEST_F(ServerRestartTest, SearchesSayTheDatabaseIsOutOfReachAndWorkAgainOnceTheServerAnswers) {
  issuing::IssuingPage& page = open_issuing_page();
  platform::Grid& grid = *page.高级表格_出库检索;
  search(page, "YGBMKY");
  ASSERT_EQ(grid.row_count(), 2);
  desktop->messages.clear();

  stop_server();
  search(page, "YGBMKY");
  ASSERT_EQ(desktop->messages.size(), 1u);
  EXPECT_EQ(desktop->messages[0].text, kUnreachable);
  EXPECT_EQ(desktop->messages[0].title, "禾檀软件友情提示：");
  EXPECT_EQ(desktop->messages[0].flags & 0x70, platform::kIconWarning);
  EXPECT_TRUE(store_.unreachable());
  // Issuing from the emptied list says the same, not that there is no stock.
  page.超级按钮_常规出库->click();
  ASSERT_EQ(desktop->messages.size(), 2u);
  EXPECT_EQ(desktop->messages[1].text, kUnreachable);
  // Still down: every search says so again.
  search(page, "YGBMKY");
  EXPECT_EQ(desktop->last_message(), kUnreachable);

  start_server();
  desktop->messages.clear();
  search(page, "YGBMKY");
  EXPECT_TRUE(desktop->messages.empty()) << desktop->last_message().toStdString();
  EXPECT_EQ(grid.row_count(), 2);
  EXPECT_FALSE(store_.unreachable());
}

TEST_F(ServerRestartTest, ATransactionCutByTheRestartIsReportedFailedAndLeavesNothing) {
  {
    platform::Transaction t(store_, platform::unchecked());
    ASSERT_TRUE(t.active());
    ASSERT_TRUE(store_.exec("INSERT INTO 用户操作信息 (操作类别, 操作事项) VALUES ('t', 'first')"));
    stop_server();
    start_server();
    // The server answers again, but the rest of the transaction must not run on a new session.
    EXPECT_FALSE(store_.exec("INSERT INTO 用户操作信息 (操作类别, 操作事项) VALUES ('t', 'second')"));
    EXPECT_FALSE(t.commit());
  }
  // The next statement, outside the transaction, runs on a new session.
  EXPECT_EQ(log_rows("first"), 0);
  EXPECT_EQ(log_rows("second"), 0);
  EXPECT_TRUE(store_.exec("INSERT INTO 用户操作信息 (操作类别, 操作事项) VALUES ('t', 'after')"));
  EXPECT_EQ(log_rows("after"), 1);
}

TEST_F(ServerRestartTest, KeptSessionsTheRestartEndedAreDroppedNotHandedOn) {
  platform::Database::keep_closed_server_connections(2);
  {
    platform::Database a, b;
    ASSERT_TRUE(a.open(location_));
    ASSERT_TRUE(b.open(location_));
  }  // both kept
  stop_server();
  start_server();
  platform::Database c;
  ASSERT_TRUE(c.open(location_));
  EXPECT_EQ(c.scalar("SELECT 1").toInt(), 1);
  // A connection the restart ended while idle finds out on its next read, which runs again on a
  // new session; the lost one is not kept when closed.
  EXPECT_EQ(store_.scalar("SELECT count(*) FROM 用户名称及权限").toInt(), 1);
  c.close();
  platform::Database d;
  ASSERT_TRUE(d.open(location_));
  EXPECT_EQ(d.scalar("SELECT count(*) FROM 用户名称及权限").toInt(), 1);
}

}  // namespace
