// An issue posted from a page left open while another workstation works on the same database:
// a later program took the database over, or another workstation holds the write lock.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <memory>

#include "core/connection.h"
#include "issuing/issuing_page.h"
#include "platform/database.h"
#include "platform/desktop.h"
#include "platform/grid.h"
#include "schema/schema.h"
#include "support/catalogue.h"
#include "support/fake_frame.h"
#include "support/fixture.h"
#include "support/store_seed.h"

using namespace testing_support;

namespace {

class IssueWriteRefusalTest : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    batch_ = seed_store_to_issue_from(db());
    // The page's connection as the main window opens it, long before what follows.
    ASSERT_TRUE(core::open_database_connection(workstation_, nullptr));
    frame_ = std::make_unique<FakeFrame>(workstation_);
    page_ = &show_entered_page<issuing::IssuingPage>(*frame_, 982, 540);
    page_->编辑框_出库试剂拼音检索->setText("YGBMKY");
    ASSERT_EQ(page_->高级表格_出库检索->row_count(), 2);
    desktop->messages.clear();
  }
  void TearDown() override {
    frame_.reset();
    workstation_.close();
    AppFixture::TearDown();
  }

  void issue_one() {
    page_->高级表格_出库检索->select_cell(1, 1);
    page_->编辑框_出库数量->setText("1");
    page_->超级按钮_常规出库->click();
  }
  // Nothing of an issue was written: no movement, no stock drawn, no log row.
  void expect_nothing_written() {
    EXPECT_DOUBLE_EQ(StoreSeed(db()).stock_of(batch_.movement), 3);
    EXPECT_EQ(db().scalar("SELECT count(*) FROM 试剂变动 WHERE 变动ID <> ?", {batch_.movement}).toInt(), 0);
    EXPECT_EQ(db().scalar("SELECT count(*) FROM 用户操作信息 WHERE 操作事项 LIKE '出库%'").toInt(), 0);
  }

  SeedBatch batch_;
  platform::Database workstation_;
  std::unique_ptr<FakeFrame> frame_;
  issuing::IssuingPage* page_ = nullptr;
};

TEST_F(IssueWriteRefusalTest, AnIssueAfterALaterProgramTookTheDatabaseOverIsRefusedAsAtStart) {
  const int later = schema::latest_version() + 1;
  ASSERT_TRUE(set_schema_version(db(), later));  // a later program's first start elsewhere
  issue_one();
  ASSERT_EQ(desktop->messages.size(), 1u);
  EXPECT_EQ(desktop->messages[0].text, core::newer_database_text(later));
  EXPECT_EQ(desktop->messages[0].flags, platform::kIconWarning);
  EXPECT_EQ(desktop->messages[0].title, "禾檀软件友情提示：");
  expect_nothing_written();
}

TEST_F(IssueWriteRefusalTest, AnIssueWaitingOnAnotherWorkstationsSaveSaysSoAndASecondTryWorks) {
  // A short wait for the lock keeps the test quick; the program waits 5 s.
  ASSERT_TRUE(workstation_.exec(workstation_.is_postgresql() ? "SET lock_timeout = 200" : "PRAGMA busy_timeout = 200"));
  {
    platform::Transaction saving(db(), platform::unchecked());
    ASSERT_TRUE(saving.active());
    issue_one();
  }
  ASSERT_EQ(desktop->messages.size(), 1u);
  EXPECT_EQ(desktop->messages[0].text, "其他工作站正在保存数据，本次操作没有保存，请稍后再试一次！");
  EXPECT_EQ(desktop->messages[0].flags, platform::kIconWarning);
  expect_nothing_written();

  issue_one();
  EXPECT_EQ(desktop->last_message(), "试剂〖乙肝表面抗原〗已成功出库！");
  EXPECT_DOUBLE_EQ(StoreSeed(db()).stock_of(batch_.movement), 2);
}

}  // namespace
