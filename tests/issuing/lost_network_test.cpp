// A workstation cut off from its PostgreSQL server, as by a pulled cable or a dead switch. A small
// cluster of this test's own runs in a network namespace of its own, reached over a virtual cable
// (a veth pair), and the namespace's packet filter drops every packet both ways: nothing on the
// path answers or refuses in the server's place, so only the program's own timeouts and the
// server's can notice. Another workstation reaches the same server over its Unix socket, which
// the cut leaves alone. Needs root (namespaces, the packet filter); skipped elsewhere.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "core/operation_log.h"
#include "issuing/issuing_page.h"
#include "platform/database.h"
#include "platform/desktop.h"
#include "platform/grid.h"
#include "schema/schema.h"
#include "schema/vocabulary.h"
#include "support/fake_frame.h"
#include "support/fixture.h"
#include "support/programs.h"
#include "support/store_seed.h"

using namespace testing_support;

namespace {

const QString kDatabase = "reagent_net";
const QString kRole = "reagent_net";
const QString kPassword = "net-test-password";
const QString kScripts = QFileInfo(QStringLiteral(REAGENT_TEST_POSTGRESQL_SCRIPT)).absolutePath();

// What the user meets: an answer within half a minute of the cut, and at once once the program
// knows the server is out of reach.
constexpr qint64 kAnswerMs = 30000;
constexpr qint64 kAtOnceMs = 2000;
// Another workstation's writes go through again within a minute of the cut.
constexpr qint64 kOtherWriterMs = 60000;
// After the cable is back, the program finds the server again within a few seconds.
constexpr qint64 kBackMs = 20000;

// The namespace, its cable and its server are made once for the suite; each test has a database
// of its own on that server.
class LostNetworkTest : public AppFixture {
 protected:
  static void SetUpTestSuite() {
    if (!on_postgresql()) return;
    if (::geteuid() != 0) {
      skip_reason_ = "needs root for a network namespace and its packet filter";
      return;
    }
    for (const char* tool : {"ip", "nft", "runuser"})
      if (QStandardPaths::findExecutable(tool).isEmpty()) {
        skip_reason_ = std::string(tool) + " is not installed (scripts/install_deps.sh installs it)";
        return;
      }
    const int pid = int(::getpid());
    namespace_ = QStringLiteral("rgnet%1").arg(pid);
    const QString cable = QStringLiteral("rgn%1").arg(pid);
    // A /30 of its own per process, so that runs of several worktrees do not meet.
    const int slot = pid % 16384;
    const QString net = QStringLiteral("10.231.%1.").arg(slot / 64);
    const QString near_end = net + QString::number(slot % 64 * 4 + 1);
    server_address_ = net + QString::number(slot % 64 * 4 + 2);
    // In a chroot the root is no mount point, and ip cannot enter a namespace it made there.
    if (!run_program({"mountpoint", "-q", "/"}, false, true)) {
      skip_reason_ = "network namespaces cannot be entered here (the root is no mount point)";
      return;
    }
    run_program({"ip", "netns", "del", namespace_}, false, true);  // left by an earlier process of this id
    if (!run_program({"ip", "netns", "add", namespace_}, false, true)) {
      skip_reason_ = "network namespaces cannot be made here";
      return;
    }
    namespace_made_ = true;
    // A chroot can make a namespace but not enter it (ip mounts the namespace's /sys on entry).
    if (!run_program({"ip", "-n", namespace_, "link", "show"}, false, true)) {
      skip_reason_ = "network namespaces cannot be entered here";
      return;
    }
    cluster_ = QStringLiteral("/tmp/reagent-net-%1").arg(pid);
    started_ = run_program({"ip", "link", "add", cable + "h", "type", "veth", "peer", "name", cable + "s", "netns",
                            namespace_}) &&
               run_program({"ip", "addr", "add", near_end + "/30", "dev", cable + "h"}) &&
               run_program({"ip", "link", "set", cable + "h", "up"}) &&
               run_program({"ip", "-n", namespace_, "addr", "add", server_address_ + "/30", "dev", cable + "s"}) &&
               run_program({"ip", "-n", namespace_, "link", "set", cable + "s", "up"}) &&
               run_program({"ip", "netns", "exec", namespace_, "env", "REAGENT_TEST_PG_LISTEN=" + server_address_,
                            REAGENT_TEST_POSTGRESQL_SCRIPT, "start", cluster_});
    // The server prepared as for the store: the program's role with a password, and its database
    // (each test's database is a copy of it).
    ready_ =
        started_ && run_program({"env", "PGHOST=" + cluster_, "PGUSER=reagent_test", "REAGENT_DB_PASSWORD=" + kPassword,
                                 kScripts + "/setup_server_db.sh", kDatabase, kRole});
  }

  static void TearDownTestSuite() {
    if (started_) run_program({REAGENT_TEST_POSTGRESQL_SCRIPT, "stop", cluster_});
    // The cable goes with the namespace.
    if (namespace_made_) run_program({"ip", "netns", "del", namespace_});
    started_ = namespace_made_ = ready_ = false;
  }

  void SetUp() override {
    if (!on_postgresql()) GTEST_SKIP() << "about a database server";
    if (!skip_reason_.empty()) GTEST_SKIP() << skip_reason_;
    ASSERT_TRUE(ready_) << "the test's own server could not be set up";
    AppFixture::SetUp();

    static int databases = 0;
    const QString database = kDatabase + QStringLiteral("_%1").arg(++databases);
    platform::DatabaseLocation owner;
    owner.engine = platform::Engine::PostgreSQL;
    owner.host = cluster_;
    owner.name = QStringLiteral("postgres");
    owner.user = QStringLiteral("reagent_test");
    {
      platform::Database admin;
      ASSERT_TRUE(admin.open_raw(owner)) << admin.last_error().toStdString();
      ASSERT_TRUE(admin.exec(QStringLiteral("CREATE DATABASE %1 OWNER %2 TEMPLATE %3").arg(database, kRole, kDatabase)))
          << admin.last_error().toStdString();
    }
    cut_off_.engine = platform::Engine::PostgreSQL;
    cut_off_.host = server_address_;
    cut_off_.name = database;
    cut_off_.user = kRole;
    cut_off_.password = kPassword;
    other_ = cut_off_;
    other_.host = cluster_;
    other_.password.clear();

    ASSERT_TRUE(store_.open_raw(cut_off_)) << store_.last_error().toStdString();
    ASSERT_TRUE(schema::create_tables(store_, kTestSettingsKey));
    batch_ = seed_store_to_issue_from(store_);
    ASSERT_TRUE(other_workstation_.open(other_)) << other_workstation_.last_error().toStdString();
  }

  void TearDown() override {
    frame_.reset();
    store_.close();
    other_workstation_.close();
    // A test that failed with the cable pulled leaves it mended for the next one.
    if (ready_) run_program({"ip", "netns", "exec", namespace_, "nft", "delete", "table", "inet", "cut"}, false, true);
    AppFixture::TearDown();
  }

  // Every packet to and from the server is dropped, silently, as on a pulled cable.
  void cut() {
    const QString rules = QStringLiteral(
        "table inet cut { chain in { type filter hook input priority 0; policy drop; }; "
        "chain out { type filter hook output priority 0; policy drop; }; }");
    ASSERT_TRUE(run_program({"ip", "netns", "exec", namespace_, "nft", rules}));
  }
  void mend() {
    ASSERT_TRUE(run_program({"ip", "netns", "exec", namespace_, "nft", "delete", "table", "inet", "cut"}));
  }

  issuing::IssuingPage& open_issuing_page() {
    frame_ = std::make_unique<FakeFrame>(store_);
    return show_entered_page<issuing::IssuingPage>(*frame_, 982, 540);
  }

  void search(issuing::IssuingPage& page, const QString& text) {
    page.编辑框_出库试剂拼音检索->clear();
    page.编辑框_出库试剂拼音检索->setText(text);
  }

  // Searches again every half second until the list comes back without a message.
  bool search_until_found(issuing::IssuingPage& page) {
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < kBackMs) {
      desktop->messages.clear();
      search(page, "YGBMKY");
      if (desktop->messages.empty() && page.高级表格_出库检索->row_count() == 2) return true;
      QTest::qWait(500);
    }
    return false;
  }

  QString last_message() const { return desktop->messages.empty() ? QString() : desktop->messages.back().text; }

  static inline std::string skip_reason_;
  static inline QString server_address_, namespace_, cluster_;
  static inline bool namespace_made_ = false, started_ = false, ready_ = false;
  platform::DatabaseLocation cut_off_, other_;
  platform::Database store_;  // the workstation that loses its network
  platform::Database other_workstation_;
  SeedBatch batch_;
  std::unique_ptr<FakeFrame> frame_;
};

TEST_F(LostNetworkTest, TheProgramAnswersWithinSecondsThenAtOnceAndFindsTheServerWhenTheCableIsBack) {
  issuing::IssuingPage& page = open_issuing_page();
  search(page, "YGBMKY");
  ASSERT_EQ(page.高级表格_出库检索->row_count(), 2);
  desktop->messages.clear();

  cut();
  QElapsedTimer answer;
  answer.start();
  search(page, "YGBMKY");
  EXPECT_LT(answer.elapsed(), kAnswerMs);
  ASSERT_EQ(desktop->messages.size(), 1u);
  EXPECT_EQ(desktop->messages[0].text, kUnreachable);
  EXPECT_EQ(page.高级表格_出库检索->row_count(), 1);

  // Known out of reach: the next keystrokes, an issue and a window opened meanwhile say so at once.
  for (const QString typed : {"Y", "YG", "YGB"}) {
    answer.restart();
    search(page, typed);
    EXPECT_LT(answer.elapsed(), kAtOnceMs) << typed.toStdString();
    EXPECT_EQ(last_message(), kUnreachable);
  }
  answer.restart();
  page.超级按钮_常规出库->click();
  EXPECT_LT(answer.elapsed(), kAtOnceMs);
  EXPECT_EQ(last_message(), kUnreachable);
  platform::Database window;
  answer.restart();
  EXPECT_FALSE(window.open(cut_off_));
  EXPECT_LT(answer.elapsed(), kAtOnceMs);

  mend();
  EXPECT_TRUE(search_until_found(page)) << last_message().toStdString();
  EXPECT_TRUE(window.open(cut_off_)) << window.last_error().toStdString();
}

TEST_F(LostNetworkTest, APostingCutInTheMiddleIsUndoneAndFreesTheWriteLockForOtherWorkstations) {
  issuing::IssuingPage& page = open_issuing_page();
  search(page, "YGBMKY");
  ASSERT_EQ(page.高级表格_出库检索->row_count(), 2);
  page.高级表格_出库检索->select_cell(1, 1);
  page.编辑框_出库数量->setText("1");
  desktop->messages.clear();
  // The posting's last statement, its log row, waits on the server; the cable is pulled then,
  // with the movement and the stock change written and the write lock held.
  ASSERT_TRUE(other_workstation_.exec(
      "CREATE FUNCTION hold_remote_log() RETURNS trigger LANGUAGE plpgsql AS "
      "$$BEGIN IF inet_client_addr() IS NOT NULL THEN PERFORM pg_sleep(3); END IF; RETURN NEW; END$$"));
  ASSERT_TRUE(
      other_workstation_.exec("CREATE TRIGGER hold_remote_log BEFORE INSERT ON 用户操作信息 "
                              "FOR EACH ROW EXECUTE FUNCTION hold_remote_log()"));

  std::atomic<bool> held{false};
  QElapsedTimer since_cut;
  std::thread puller([&] {
    platform::Database watch;  // the connection belongs to this thread
    if (!watch.open_raw(other_)) return;
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 60000) {
      if (watch.scalar("SELECT count(*) FROM pg_stat_activity WHERE wait_event = 'PgSleep'").toInt() > 0) {
        held = true;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    since_cut.start();
    cut();
  });
  page.超级按钮_常规出库->click();
  puller.join();
  ASSERT_TRUE(held);
  EXPECT_LT(since_cut.elapsed(), kAnswerMs);
  ASSERT_EQ(desktop->messages.size(), 1u);
  EXPECT_EQ(desktop->messages[0].text, "试剂〖乙肝表面抗原〗出库失败！");

  // The other workstation writes again as soon as the server has let go of the cut-off session.
  bool written = false;
  while (!written && since_cut.elapsed() < kOtherWriterMs) {
    platform::Transaction t(other_workstation_, platform::unchecked());
    written =
        t.active() && core::write_operation_log(other_workstation_, "试剂入库", "other workstation").ok() && t.commit();
    if (!written) QTest::qWait(200);
  }
  EXPECT_TRUE(written);
  EXPECT_LT(since_cut.elapsed(), kOtherWriterMs);
  // Nothing of the cut posting was kept.
  EXPECT_DOUBLE_EQ(StoreSeed(other_workstation_).stock_of(batch_.movement), 3);
  EXPECT_EQ(
      other_workstation_.scalar("SELECT count(*) FROM 试剂变动 WHERE 变动标志 = ?", {schema::kFlagIssuing}).toInt(), 0);
  EXPECT_EQ(other_workstation_.scalar("SELECT count(*) FROM 用户操作信息 WHERE 操作事项 LIKE '出库%'").toInt(), 0);

  // The cut-off workstation says at once that the server is out of reach, and posts again once
  // the cable is back.
  QElapsedTimer answer;
  answer.start();
  search(page, "YGBMKY");
  EXPECT_LT(answer.elapsed(), kAtOnceMs);
  EXPECT_EQ(last_message(), kUnreachable);
  mend();
  ASSERT_TRUE(other_workstation_.exec("DROP TRIGGER hold_remote_log ON 用户操作信息"));
  ASSERT_TRUE(search_until_found(page)) << last_message().toStdString();
  page.高级表格_出库检索->select_cell(1, 1);
  page.编辑框_出库数量->setText("1");
  page.超级按钮_常规出库->click();
  EXPECT_EQ(last_message(), "试剂〖乙肝表面抗原〗已成功出库！");
  EXPECT_DOUBLE_EQ(StoreSeed(other_workstation_).stock_of(batch_.movement), 2);
}

// The cable is pulled while COMMIT is on its way: the server made the issue, the answer never came.
TEST_F(LostNetworkTest, AnIssueWhoseCommitAnswerTheCutTookIsReportedUnknownNotFailed) {
  // The commits of the cut-off workstation's session wait, made but unanswered, for a standby that
  // never comes; the cable is pulled then.
  platform::DatabaseLocation owner = other_;
  owner.name = QStringLiteral("postgres");
  owner.user = QStringLiteral("reagent_test");
  platform::Database admin;
  ASSERT_TRUE(admin.open_raw(owner)) << admin.last_error().toStdString();
  ASSERT_TRUE(admin.exec("ALTER SYSTEM SET synchronous_standby_names = 'nobody'"));
  ASSERT_TRUE(admin.exec("SELECT pg_reload_conf()"));
  ASSERT_TRUE(store_.exec("SET synchronous_commit = on"));
  issuing::IssuingPage& page = open_issuing_page();
  search(page, "YGBMKY");
  ASSERT_EQ(page.高级表格_出库检索->row_count(), 2);
  page.高级表格_出库检索->select_cell(1, 1);
  page.编辑框_出库数量->setText("1");
  desktop->messages.clear();
  QTest::qWait(300);  // the server takes the new setting in

  std::atomic<bool> held{false};
  std::thread puller([&] {
    platform::Database watch;  // the connection belongs to this thread
    if (!watch.open_raw(other_)) return;
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 60000) {
      if (watch.scalar("SELECT count(*) FROM pg_stat_activity WHERE wait_event = 'SyncRep'").toInt() > 0) {
        held = true;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    cut();
  });
  page.超级按钮_常规出库->click();
  puller.join();
  ASSERT_TRUE(held);
  ASSERT_EQ(desktop->messages.size(), 1u);
  EXPECT_EQ(desktop->messages[0].text,
            "保存时与数据库服务器的连接中断，不能确定本次操作是否已经保存。请在网络恢复后先到出库单中查看：已有这笔"
            "记录就不要重做，没有再重新操作。");
  EXPECT_EQ(desktop->messages[0].flags & 0x70, platform::kIconWarning);

  // The issue was made: told it failed, the keeper would have issued it again.
  ASSERT_TRUE(admin.exec("ALTER SYSTEM RESET synchronous_standby_names"));
  ASSERT_TRUE(admin.exec("SELECT pg_reload_conf()"));
  admin.scalar("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE wait_event = 'SyncRep'");
  // The released commit becomes visible only once its session has ended, a moment after the
  // signal: wait for that rather than read before it.
  QElapsedTimer released;
  released.start();
  while (admin.scalar("SELECT count(*) FROM pg_stat_activity WHERE wait_event = 'SyncRep' OR "
                      "backend_type = 'client backend' AND state = 'active' AND query = 'COMMIT'")
                 .toInt() > 0 &&
         released.elapsed() < 10000)
    QTest::qWait(50);
  EXPECT_DOUBLE_EQ(StoreSeed(other_workstation_).stock_of(batch_.movement), 2);
  EXPECT_EQ(other_workstation_.scalar("SELECT count(*) FROM 用户操作信息 WHERE 操作事项 LIKE '出库%'").toInt(), 1);
}

}  // namespace
