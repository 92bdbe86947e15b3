/*
 * Issues a whole receiving slip in one step and checks that it is written completely or not at
 * all. The fixture receives three lines on one slip and a fourth on another, and whole_slip()
 * builds the request that the tests send or alter. Listing shows what is left of each line after
 * issues and losses. Issuing succeeds only while the named lines are undrawn, unchanged and of
 * that slip; otherwise movements, stock and log must stay as they were.
 */
#include <gtest/gtest.h>

#include "issuing/batch_issue_data.h"
#include "support/fixture.h"
#include "support/store_seed.h"

using namespace testing_support;
using namespace issuing;

namespace {

// The slip that receive() uses when none is named: a, b and c leave it out and are found under
// this number.
const QString kSlip = "[入]20170311-001";

class BatchIssueDataTest : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    seed_store(db());
    StoreSeed seed(db());
    department = seed.lookup(1, "检验科", 1);
    seed.lookup(2, "张三", 1);
    a = seed.receive({.reagent = kHepatitisB, .supplier = kSupplierJia, .batch = "A", .expiry = {2018, 1, 1},
                      .quantity = 10, .price = 2.5, .place = "冷藏柜"});
    b = seed.receive({.reagent = kGlucose, .supplier = kSupplierJia, .batch = "B", .expiry = {2018, 2, 1},
                      .quantity = 4, .price = 8, .place = "常温柜"});
    c = seed.receive({.reagent = kHiv, .supplier = kSupplierJia, .batch = "C", .expiry = {2018, 3, 1},
                      .quantity = 1.5, .price = 3, .place = "常温柜"});
    // Lies on a different slip, so that a request can name a receipt that exists but does not
    // belong to it.
    other = seed.receive({.reagent = kHepatitisC, .supplier = kSupplierYi, .slip = "[入]20170301-001", .date = {2017, 3, 1},
                  .batch = "OTHER", .quantity = 1});
  }

  // A request that succeeds on the freshly seeded store. inbound_ids names the receipts' movements
  // in the order a, b, c, which the written issues follow.
  SlipIssue whole_slip() {
    SlipIssue s;
    s.receiving_slip = kSlip;
    s.inbound_ids = {a.movement, b.movement, c.movement};
    s.slip_number = "[出]20170311-001";
    s.issue_date = kSeedDay;
    s.department = "检验科";
    s.department_id = department;
    s.person = "张三";
    s.operator_id = 1;
    return s;
  }
  int issues() { return db().scalar("SELECT COUNT(*) FROM 试剂变动 WHERE 变动标志 = '2'").toInt(); }
  double stock(const SeedBatch& x) { return StoreSeed(db()).stock_of(x.movement); }

  qint64 department = 0;
  SeedBatch a, b, c, other;
};

TEST_F(BatchIssueDataTest, ListsTheSlipsAndEachLineWithWhatWasDrawnOnIt) {
  // The later slip comes first.
  EXPECT_EQ(receiving_slip_numbers(db()), std::vector<QString>({kSlip, "[入]20170301-001"}));
  StoreSeed(db()).issue({.batch = a.movement, .quantity = 3, .department = "检验科", .person = "张三"});
  StoreSeed(db()).loss({.batch = a.movement, .quantity = 2, .reason = "试剂破损"});
  StoreSeed(db()).issue({.batch = c.movement, .quantity = 1.5, .department = "检验科", .person = "张三"});
  const auto lines = received_lines(db(), kSlip);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].line.batch, "A");
  EXPECT_EQ(lines[0].drawn_count, 2);
  // 10 received, 3 issued and 2 lost leave 5: issues and losses both count as draws.
  EXPECT_DOUBLE_EQ(lines[0].left(), 5);
  EXPECT_EQ(lines[1].drawn_count, 0);
  EXPECT_DOUBLE_EQ(lines[1].left(), 4);
  EXPECT_EQ(lines[1].line.maker_name, "科华生物");
  EXPECT_DOUBLE_EQ(lines[2].left(), 0);  // used up, still listed
  EXPECT_EQ(lines[2].line.inbound_id, c.movement);

  // A line added to the older slip today lies apart from its first line: the slip is one item.
  StoreSeed(db()).receive(
      {.reagent = kGlucose, .supplier = kSupplierYi, .slip = "[入]20170301-001", .batch = "LATE", .quantity = 1});
  EXPECT_EQ(receiving_slip_numbers(db()), std::vector<QString>({kSlip, "[入]20170301-001"}));
}

TEST_F(BatchIssueDataTest, IssuesEveryLineWholeAsARegularIssueWouldInOneStep) {
  ASSERT_EQ(issue_receiving_slip(db(), whole_slip()), SlipIssueStatus::Done);
  // Sorted by movement id, so that rows 0 to 2 are the issues of a, b and c.
  const auto rs = db().query(
      "SELECT 单号, 试剂ID, 批号, 数量, 单价, 认领部门, 认领人, 库存部门ID, 入库ID, 存放地点, 申领入库 "
      "FROM 试剂变动 WHERE 变动标志 = '2' ORDER BY 变动ID");
  ASSERT_EQ(rs.size(), 3);
  EXPECT_EQ(rs.text(0, 0), "[出]20170311-001");
  EXPECT_EQ(rs.integer(0, 1), kHepatitisB);
  EXPECT_DOUBLE_EQ(rs.number(0, 3), 10);
  EXPECT_DOUBLE_EQ(rs.number(0, 4), 2.5);
  EXPECT_EQ(rs.text(0, 5), "检验科");
  EXPECT_EQ(rs.integer(0, 7), department);
  EXPECT_EQ(rs.integer(0, 8), a.movement);
  EXPECT_EQ(rs.text(0, 9), "冷藏柜");
  // Issued but not yet received by the department, which a later confirmation sets to 1.
  EXPECT_EQ(rs.integer(0, 10), 0);
  EXPECT_DOUBLE_EQ(rs.number(2, 3), 1.5);
  // A batch issued whole reads as -1, not 0.
  for (const SeedBatch& x : {a, b, c}) EXPECT_DOUBLE_EQ(stock(x), -1);
  // One log entry per line, with its own quantity and unit, rather than one for the slip.
  EXPECT_EQ(log_items(), QStringList({"试剂出库|出库[乙肝表面抗原]10盒", "试剂出库|出库[血糖试剂]4瓶",
                                      "试剂出库|出库[HIV抗体]1.5盒"}));
}

TEST_F(BatchIssueDataTest, ALineDrawnOnOrChangedLeavesNothingWritten) {
  // The third line changes after the listing: the first two are undone with it.
  exec_ok(db(), "UPDATE 库存表 SET 数量 = 1 WHERE 入库ID = ?", {c.movement});
  // Stock of 1 against 1.5 received, with no draw to account for it, is a change and not a draw.
  // The missing stock row below is answered alike.
  EXPECT_EQ(issue_receiving_slip(db(), whole_slip()), SlipIssueStatus::Changed);
  exec_ok(db(), "DELETE FROM 库存表 WHERE 入库ID = ?", {c.movement});
  EXPECT_EQ(issue_receiving_slip(db(), whole_slip()), SlipIssueStatus::Changed);
  EXPECT_EQ(issues(), 0);
  // a and b come before c in the request, so their full stock shows that nothing of them was kept
  // when c failed.
  EXPECT_DOUBLE_EQ(stock(a), 10);
  EXPECT_DOUBLE_EQ(stock(b), 4);

  // A recorded loss, unlike the bare UPDATE above, makes the line count as drawn.
  StoreSeed(db()).loss({.batch = b.movement, .quantity = 1, .reason = "试剂破损"});
  SlipIssue s = whole_slip();
  // Takes out c, whose stock row is gone, and leaves b's loss as the only obstacle.
  s.inbound_ids.pop_back();
  EXPECT_EQ(issue_receiving_slip(db(), s), SlipIssueStatus::Drawn);
  // A receipt of another slip is not this slip's line.
  s.inbound_ids = {a.movement, other.movement};
  EXPECT_EQ(issue_receiving_slip(db(), s), SlipIssueStatus::Changed);
  EXPECT_EQ(issues(), 0);
  EXPECT_DOUBLE_EQ(stock(a), 10);
  EXPECT_TRUE(log_items().isEmpty());
}

}  // namespace
