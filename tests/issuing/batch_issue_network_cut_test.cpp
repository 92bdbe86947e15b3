// A batch issue whose network to the server is cut while the driver frees one of its statements,
// the moment that once left the window dead until the program was restarted. The window reaches
// the server through a proxy of the test's own that stands for the cable.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QPushButton>
#include <QTest>
#include <memory>

#include "issuing/issuing_page.h"
#include "platform/combo.h"
#include "platform/database.h"
#include "platform/desktop.h"
#include "platform/grid.h"
#include "schema/vocabulary.h"
#include "support/fake_frame.h"
#include "support/fault_proxy.h"
#include "support/fixture.h"
#include "support/store_seed.h"

using namespace testing_support;

namespace {

constexpr int kCutMs = 2500;
constexpr qint64 kBackMs = 10000;

class BatchIssueNetworkCutTest : public AppFixture {
 protected:
  void SetUp() override {
    if (!on_postgresql()) GTEST_SKIP() << "about a database server";
    AppFixture::SetUp();
    seed_store(db());
    StoreSeed seed(db());
    seed.lookup(1, "检验科", 1);
    seed.lookup(2, "张三", 1);
    for (const auto& [reagent, batch] : {std::pair{kHepatitisC, "S1"}, {kGlucose, "S2"}, {kHiv, "S3"}})
      seed.receive({.reagent = reagent,
                    .supplier = kSupplierJia,
                    .batch = batch,
                    .expiry = {2018, 1, 1},
                    .quantity = 2,
                    .price = 2.5,
                    .place = "常温柜"});
  }
  void TearDown() override {
    frame_.reset();
    AppFixture::TearDown();
  }
  int issued() {
    return db().scalar("SELECT count(*) FROM 试剂变动 WHERE 变动标志 = ?", {schema::kFlagIssuing}).toInt();
  }

  std::unique_ptr<FakeFrame> frame_;
};

TEST_F(BatchIssueNetworkCutTest, IsReportedFailedAndTheWindowIssuesAgainOnceTheCableIsBack) {
  FaultProxy cable(db().location(), kCutMs);
  ASSERT_TRUE(cable.ready());
  platform::Database window;
  ASSERT_TRUE(window.open(cable.location())) << window.last_error().toStdString();
  frame_ = std::make_unique<FakeFrame>(window);
  auto& page = show_entered_page<issuing::IssuingPage>(*frame_, 982, 540);
  page.组合框_出库模式->set_current_index(1);
  page.switch_issue_mode();
  ASSERT_EQ(page.组合框_批量出库->count(), 1);
  page.list_batch_issue_lines();
  ASSERT_EQ(page.高级表格_出库检索->row_count(), 4);

  cable.cut_when_sent("DEALLOCATE", 1, true);
  desktop->messages.clear();
  page.超级按钮_批量出库->click();
  ASSERT_TRUE(cable.was_cut());
  ASSERT_EQ(desktop->messages.size(), 2u);
  EXPECT_EQ(desktop->messages[1].text, "入库单〖[入]20170311-001〗批量出库失败！");
  EXPECT_EQ(desktop->messages[1].flags & 0x70, platform::kIconError);
  EXPECT_EQ(issued(), 0);

  // The cable is back about when the issue gives up: the slip's lines are read again within
  // seconds, without a word, and the slip is issued.
  QElapsedTimer back;
  back.start();
  do {
    QTest::qWait(200);
    desktop->messages.clear();
    page.list_batch_issue_lines();
  } while (!desktop->messages.empty() && back.elapsed() < kBackMs);
  EXPECT_TRUE(desktop->messages.empty()) << desktop->messages.back().text.toStdString();
  ASSERT_EQ(page.高级表格_出库检索->row_count(), 4);
  page.超级按钮_批量出库->click();
  EXPECT_EQ(desktop->last_message(), "入库单〖[入]20170311-001〗的3种试剂已全部出库！");
  EXPECT_EQ(issued(), 3);
}

}  // namespace
