// A store of an earlier version upgraded with an issue and a loss worth more than a total can
// count: the issuing and loss pages' captions say "未统计" for a sum that holds one, never 0 nor
// a sum cut short, and the slip print is given the same.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <functional>
#include <memory>

#include "core/installation.h"
#include "core/program_values.h"
#include "core/session.h"
#include "issuing/issuing_page.h"
#include "issuing/loss_page.h"
#include "platform/tree.h"
#include "support/page_fixture.h"
#include "support/store_seed.h"

using testing_support::exec_ok;

namespace {

using UncountedSlipCaptionTest = testing_support::PageFixture;

TEST_F(UncountedSlipCaptionTest, ASumPastWhatATotalHoldsSaysNotCounted) {
  use_database_at_version(27);
  const qint64 reagent = add_plain_reagent("丙", "B");
  // Writes a movement row straight into the table, without going through a page. Flag "2" rows
  // turn up on the issuing page, "3" on the loss page.
  const auto move = [&](const char* flag, const char* slip, const QDate& day, double quantity, double price) {
    exec_ok(db(),
            "INSERT INTO 试剂变动 (变动标志, 单号, 登记日期, 试剂ID, 数量, 单价, 认领部门) VALUES (?, ?, ?, ?, ?, ?, "
            "'检验科')",
            {QString::fromUtf8(flag), QString::fromUtf8(slip), day, reagent, quantity, price});
  };
  // Each flag gets one row of 1000000000 × 100000 = 1e14, past what a total holds, and one small
  // row, 2 × 3 = 6 or 1 × 4 = 4. All fall in March 2017, so the year and month nodes mix both
  // kinds while each slip node holds one.
  move("2", "[出]20170301-001", QDate(2017, 3, 1), 1000000000, 100000);
  move("2", "[出]20170302-001", QDate(2017, 3, 2), 2, 3);
  move("3", "[报]20170301-001", QDate(2017, 3, 1), 1000000000, 100000);
  move("3", "[报]20170302-001", QDate(2017, 3, 2), 1, 4);
  // The rows must be in before this call, so that the upgrade from version 27 meets them.
  ASSERT_TRUE(core::prepare_installation().ok);
  frame_ = std::make_unique<testing_support::FakeFrame>(db());

  // The two pages name their widgets and total methods differently; these pointers let one loop
  // check both.
  struct Page {
    issuing::StockPage* page;
    QPushButton* panel;
    platform::Tree* tree;
    QLabel* caption;
    std::function<std::optional<double>()> total;
  };
  auto* issuing_page = new issuing::IssuingPage(*frame_, &frame_->window());
  auto* loss_page = new issuing::LossPage(*frame_, &frame_->window());
  const Page pages[] = {
      {issuing_page, issuing_page->按钮_出库扩展收缩, issuing_page->树型框_出库单号扩展,
       issuing_page->标签_出库试剂信息, [issuing_page] { return issuing_page->outbound_total(); }},
      {loss_page, loss_page->按钮_报损扩展收缩, loss_page->树型框_报损单号扩展, loss_page->标签_报损试剂信息,
       [loss_page] { return loss_page->loss_total(); }},
  };
  // `page` indexes `pages`. The small slips show that an uncounted row spoils only the sums that
  // include it: 2 × 3 still gives ￥6.00.
  const struct {
    int page;
    const char* node;
    const char* caption;
    std::optional<double> total;  // what the slip print is given
  } cases[] = {
      {0, "2017年", "2017年共有2条试剂出库信息,金额总计：未统计", std::nullopt},
      {0, "3月", "2017年3月共有2条试剂出库信息,金额总计：未统计", std::nullopt},
      {0, "[出]20170301-001", "2017年3月出库单号为〖[出]20170301-001〗共有1条试剂信息,金额总计：未统计", std::nullopt},
      {0, "[出]20170302-001", "2017年3月出库单号为〖[出]20170302-001〗共有1条试剂信息,金额总计：￥6.00", 6.0},
      {1, "2017年", "2017年共有2条试剂报损信息,金额总计：未统计", std::nullopt},
      {1, "[报]20170302-001", "2017年3月报损单号为〖[报]20170302-001〗共有1条试剂信息,金额总计：￥4.00", 4.0},
  };
  frame_->window().show();
  for (const Page& p : pages) {
    p.page->setGeometry(0, 0, 982, 540);
    p.page->enter_page();
    p.panel->click();
  }
  for (const auto& c : cases) {
    SCOPED_TRACE(c.node);
    const Page& p = pages[c.page];
    platform::Tree& tree = *p.tree;
    int found = -1;
    // The count is read again on each pass because opening a node can add items further down. The
    // caption is compared before anything is opened, so a year or month that is itself the target
    // ends the scan.
    for (int i = 0; i < tree.count_items() && found < 0; ++i) {
      if (tree.item_caption(i) == QString::fromUtf8(c.node)) found = i;
      // Opens the year and the month on the way.
      else if (tree.item_caption(i) == "2017年" || tree.item_caption(i) == "3月")
        tree.open_item(i);
    }
    // Stops here on -1, before it could be used as an item index.
    ASSERT_GE(found, 0);
    tree.set_current_item(found);
    EXPECT_EQ(p.caption->text(), QString::fromUtf8(c.caption));
    // An empty optional equals only another empty one, so a total of 0 fails the uncounted cases.
    EXPECT_EQ(p.total(), c.total);
  }
  EXPECT_EQ(desktop->last_message(), "");
}

}  // namespace
