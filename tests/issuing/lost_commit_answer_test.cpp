// An issue whose COMMIT reached the server but whose answer did not come back: the session ended
// while the server was committing. A small cluster of this test's own holds the commit where the
// test wants it: a synchronous standby that never comes keeps a commit made but unanswered, a
// deferred trigger keeps it not yet made.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <ostream>
#include <thread>

#include "issuing/issuing_page.h"
#include "issuing/loss_page.h"
#include "issuing/stock_page_parts.h"
#include "own_cluster.h"
#include "platform/combo.h"
#include "platform/database.h"
#include "platform/desktop.h"
#include "platform/grid.h"
#include "platform/texts.h"
#include "schema/schema.h"
#include "support/fake_frame.h"
#include "support/fixture.h"
#include "support/programs.h"
#include "support/store_seed.h"

using namespace testing_support;

namespace {

class LostCommitAnswerTest : public OwnClusterTest {
 protected:
  void SetUp() override {
    if (!on_postgresql()) GTEST_SKIP() << "about a database server";
    AppFixture::SetUp();
    // Commits of sessions that ask for it wait for a standby that never answers: made on the
    // server, not answered.
    start_cluster("reagent-commit", {"ALTER SYSTEM SET synchronous_standby_names = 'nobody'"});
    batch_ = seed_store_to_issue_from(store_);
    ASSERT_TRUE(other_.open_raw(location_));
  }

  void TearDown() override {
    other_.close();
    OwnClusterTest::TearDown();
  }

  // Posts an issue of one unit, its session ended at `wait_event`.
  void issue_ending_the_session_at(const QString& wait_event, bool whole_server) {
    frame_ = std::make_unique<FakeFrame>(store_);
    auto& page = show_entered_page<issuing::IssuingPage>(*frame_, 982, 540);
    page.编辑框_出库试剂拼音检索->setText("YGBMKY");
    ASSERT_EQ(page.高级表格_出库检索->row_count(), 2);
    page.高级表格_出库检索->select_cell(1, 1);
    page.编辑框_出库数量->setText("1");
    end_the_session_at(wait_event, whole_server, [&] { page.超级按钮_常规出库->click(); });
  }

  double stock() { return StoreSeed(other_).stock_of(batch_.movement); }
  int issue_log_rows() {
    return other_.scalar("SELECT count(*) FROM 用户操作信息 WHERE 操作事项 LIKE '出库%'").toInt();
  }

  platform::Database other_;
  SeedBatch batch_;
};

TEST_F(LostCommitAnswerTest, ACommitMadeButUnansweredIsReportedDone) {
  ASSERT_TRUE(store_.exec("SET synchronous_commit = on"));
  issue_ending_the_session_at("SyncRep", false);
  ASSERT_EQ(desktop->messages.size(), 1u);
  EXPECT_EQ(desktop->messages[0].text, "试剂〖乙肝表面抗原〗已成功出库！");
  EXPECT_DOUBLE_EQ(stock(), 2);
  EXPECT_EQ(issue_log_rows(), 1);
}

TEST_F(LostCommitAnswerTest, ACommitEndedBeforeTheServerMadeItIsReportedFailed) {
  ASSERT_TRUE(
      other_.exec("CREATE FUNCTION slow_commit() RETURNS trigger LANGUAGE plpgsql AS "
                  "$$BEGIN PERFORM pg_sleep(20); RETURN NULL; END$$"));
  ASSERT_TRUE(
      other_.exec("CREATE CONSTRAINT TRIGGER slow_commit AFTER INSERT ON 用户操作信息 "
                  "DEFERRABLE INITIALLY DEFERRED FOR EACH ROW EXECUTE FUNCTION slow_commit()"));
  issue_ending_the_session_at("PgSleep", false);
  ASSERT_EQ(desktop->messages.size(), 1u);
  EXPECT_EQ(desktop->messages[0].text, "试剂〖乙肝表面抗原〗出库失败！");
  EXPECT_DOUBLE_EQ(stock(), 3);
  EXPECT_EQ(issue_log_rows(), 0);
}

TEST_F(LostCommitAnswerTest, ACommitWhoseServerStaysAwayIsReportedUnknownWithWhereToLook) {
  ASSERT_TRUE(store_.exec("SET synchronous_commit = on"));
  issue_ending_the_session_at("SyncRep", true);
  ASSERT_EQ(desktop->messages.size(), 1u);
  EXPECT_EQ(desktop->messages[0].text,
            "保存时与数据库服务器的连接中断，不能确定本次操作是否已经保存。请在网络恢复后先到出库单中查看：已有这笔"
            "记录就不要重做，没有再重新操作。");
  EXPECT_EQ(desktop->messages[0].flags, platform::kIconWarning);
  // It was made: a failure reported here would have had the keeper issue it twice.
  start_server();
  ASSERT_TRUE(other_.open_raw(location_));
  EXPECT_DOUBLE_EQ(stock(), 2);
}

// The page after an issue, a loss or a whole receiving slip's issue whose outcome is unknown: the
// keeper is sent to the slip first, so once the server answers the slip on the page and the
// batch's stock show what was booked.
enum class DrawPage { Issuing, Loss, WholeSlip };

void PrintTo(DrawPage page, std::ostream* out) {
  *out << (page == DrawPage::Issuing ? "issuing" : page == DrawPage::Loss ? "loss" : "a whole receiving slip");
}

class UnknownOutcomePageTest : public LostCommitAnswerTest, public ::testing::WithParamInterface<DrawPage> {};

TEST_P(UnknownOutcomePageTest, TheSlipAndTheStockAreReadAgainOnceTheServerAnswers) {
  frame_ = std::make_unique<FakeFrame>(store_);
  QLabel* caption = nullptr;
  platform::Grid* slip = nullptr;
  platform::Grid* search = nullptr;
  QPushButton* post = nullptr;
  QString where = "出库单";
  double left = 2;  // the batch's stock once booked
  if (GetParam() != DrawPage::Loss) {
    auto& page = show_entered_page<issuing::IssuingPage>(*frame_, 982, 540);
    if (GetParam() == DrawPage::Issuing) {
      page.编辑框_出库试剂拼音检索->setText("YGBMKY");
      page.高级表格_出库检索->select_cell(1, 1);
      page.编辑框_出库数量->setText("1");
      post = page.超级按钮_常规出库;
    } else {
      page.组合框_出库模式->set_current_index(1);
      page.switch_issue_mode();
      page.list_batch_issue_lines();
      post = page.超级按钮_批量出库;
      left = 0;
    }
    caption = page.标签_出库试剂信息;
    slip = page.高级表格_出库信息;
    search = page.高级表格_出库检索;
  } else {
    auto& page = show_entered_page<issuing::LossPage>(*frame_, 982, 540);
    page.编辑框_报损试剂拼音检索->setText("YGBMKY");  // one batch, its code typed exactly: picked at once
    page.组合框_报损原因->set_current_index(1);
    page.编辑框_报损数量->setText("1");
    caption = page.标签_报损试剂信息;
    slip = page.高级表格_报损信息;
    search = page.高级表格_报损检索;
    post = page.超级按钮_确定报损;
    where = "报损单";
  }
  ASSERT_EQ(search->row_count(), 2);
  ASSERT_TRUE(caption->text().contains("〗共有0条试剂信息")) << caption->text().toStdString();
  ASSERT_TRUE(store_.exec("SET synchronous_commit = on"));
  end_the_session_at("SyncRep", true, [&] { post->click(); });
  const size_t said = desktop->messages.size();
  EXPECT_TRUE(desktop->last_message().contains("请在网络恢复后先到" + where + "中查看"))
      << desktop->last_message().toStdString();
  // Nothing can be read yet: the page shows what it showed.
  EXPECT_TRUE(caption->text().contains("〗共有0条试剂信息")) << caption->text().toStdString();
  EXPECT_EQ(search->cell_text(1, issuing::stock_column::kStock), "3");

  start_server();
  ASSERT_TRUE(other_.open_raw(location_));
  EXPECT_TRUE(QTest::qWaitFor([&] { return caption->text().contains("〗共有1条试剂信息"); }, 20000))
      << caption->text().toStdString();
  EXPECT_EQ(slip->row_count(), 2);
  EXPECT_EQ(search->cell_text(1, issuing::stock_column::kStock), platform::number_text(left));
  EXPECT_DOUBLE_EQ(std::max(stock(), 0.0), left);  // a batch used up has no stock row
  // The reads while it was away said nothing.
  EXPECT_EQ(desktop->messages.size(), said) << desktop->last_message().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Pages, UnknownOutcomePageTest,
                         ::testing::Values(DrawPage::Issuing, DrawPage::Loss, DrawPage::WholeSlip));

}  // namespace
