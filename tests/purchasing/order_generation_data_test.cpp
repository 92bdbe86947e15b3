/*
 * Checks how order proposals are worked out, from the bare arithmetic up to queries on a seeded
 * store. In the usage path, reagents are collected by stock state and scope, their issues and
 * losses become a need for the planned days, and the stock is set against that need. In the
 * headcount path, a template's linked reagents are sized by the number of people. Both take
 * supplier and price from receipts. Movements and stock rows are separate tables, so several tests
 * change one without the other to reach states such as an issue without a receipt.
 */
#include <gtest/gtest.h>

#include "purchasing/order_generation_data.h"
#include "purchasing/purchase_checks.h"
#include "support/fixture.h"
#include "support/store_seed.h"

using namespace testing_support;
using namespace purchasing;

namespace {

// The quantity is the whole part of the shortfall plus one: need 5 with stock 3 lacks 2 and gives
// 3, and stock 4.5 lacks 0.5 and gives 1. Stock that equals or exceeds the need gives 0, except
// that an empty stock with no need still gives 1.
TEST(OrderQuantities, NeedAgainstStock) {
  const struct {
    double need, stock, quantity;
  } cases[] = {{10, 0, 11}, {5, 3, 3}, {5, 4.5, 1}, {5, 6, 0}, {0, 0, 1}, {0, 2, 0}, {5, 5, 0}, {0.5, 1e-8, 1}};
  for (const auto& c : cases)
    EXPECT_DOUBLE_EQ(quantity_for_need(c.need, c.stock), c.quantity) << c.need << " / " << c.stock;
}

TEST(OrderQuantities, NeedFromUsageOverTheIssueSpan) {
  // From 1 February to 3 March 2017 is 30 days, so 10 units used make 10 for 30 planned days and 5
  // for 15. One unit in half a day is 2 a day, hence 60. A span of zero or missing dates give 0
  // instead of a division by zero.
  EXPECT_DOUBLE_EQ(need_from_usage("2017-02-01 00:00:00", "2017-03-03 00:00:00", 10, 30), 10);
  EXPECT_DOUBLE_EQ(need_from_usage("2017-02-01 00:00:00", "2017-03-03 00:00:00", 10, 15), 5);
  EXPECT_DOUBLE_EQ(need_from_usage("2017-02-01 00:00:00", "2017-02-01 12:00:00", 1, 30), 60);  // half a day
  EXPECT_DOUBLE_EQ(need_from_usage("2017-02-01 00:00:00", "2017-02-01 00:00:00", 9, 30), 0);
  EXPECT_DOUBLE_EQ(need_from_usage("", "", 0, 30), 0);
}

// The headcount is divided by per_person and by per_package. Up adds one to the whole part even
// when the division is exact: 1000 / 1 / 100 is 10 and gives 11. Stock is taken off after
// rounding, so 1000 / 2 / 300 goes up to 2 and, less 0.5, stays at 1.5. The result never drops
// below 0 here, and a zero divisor gives 0.
TEST(OrderQuantities, Headcount) {
  const struct {
    int per_person, per_package;
    Rounding rounding;
    bool deduct;
    double stock;
    float quantity;
  } cases[] = {
      {1, 100, Rounding::Up, false, 0, 11},     {1, 100, Rounding::Nearest, false, 0, 10},
      {1, 100, Rounding::Up, true, 4, 7},       {1, 100, Rounding::Nearest, true, 4, 6},
      {1, 100, Rounding::Up, true, 11, 0},      {1, 100, Rounding::Up, true, 25, 0},
      {1, 100, Rounding::Up, true, 0, 11},      {2, 300, Rounding::Up, false, 0, 2},
      {2, 300, Rounding::Nearest, false, 0, 2}, {2, 300, Rounding::Up, true, 0.5, 1.5},
      {0, 100, Rounding::Up, false, 0, 0},      {1, 0, Rounding::Up, false, 0, 0},
  };
  for (const auto& c : cases)
    EXPECT_FLOAT_EQ(headcount_quantity(1000, c.per_person, c.per_package, c.rounding, c.deduct, c.stock), c.quantity)
        << c.per_person << "/" << c.per_package << " stock " << c.stock;
}

class OrderGenerationTest : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    seed_store(db());
  }

  // Receives `received` units of the reagent on 1 February, then issues `first` on that day and
  // `last` thirty days later: usage first + last over 30 days.
  void stock_and_issues(int reagent, double received, double first, double last, int supplier = kSupplierJia,
                        double price = 10) {
    // Both issues draw on the receipt's own movement. Because they lie 30 days apart, a plan for
    // 30 days makes the need equal to first + last, and the stock left is received less the two.
    StoreSeed seed(db());
    const SeedBatch b = seed.receive({.reagent = reagent, .supplier = supplier, .date = {2017, 2, 1},
                                      .batch = "B" + QString::number(reagent), .expiry = {2019, 1, 1},
                                      .quantity = received, .price = price, .place = "冷藏柜"});
    seed.issue({.batch = b.movement, .quantity = first, .date = {2017, 2, 1}, .department = "检验科", .person = "张三"});
    if (last > 0)
      seed.issue({.batch = b.movement, .quantity = last, .date = {2017, 3, 3}, .department = "检验科", .person = "张三"});
  }

  // The period is the year up to 11 March 2017. Movements outside it do not bring a reagent into a
  // collection, so the dates in the tests are chosen around these two days.
  Scope scope(int kind = kWholeStore, qint64 number = 0, const QString& caption = "生成整库试剂") {
    return {kind, number, caption, QDate(2016, 3, 11), QDate(2017, 3, 11)};
  }

  // Looking up a reagent that is not in the result creates an empty line with zeros, so an
  // expected 0 proves something only if the reagent is known to be there.
  std::map<qint64, ProposedLine> by_reagent(const Proposal& p) {
    std::map<qint64, ProposedLine> out;
    for (const ProposedLine& l : p.lines) out[l.reagent_id] = l;
    return out;
  }
};

TEST_F(OrderGenerationTest, WholeStoreOrderProposesFromUsageStockAndLastReceipt) {
  // The four reagents cover an empty stock, a whole shortfall, a fractional shortfall and a
  // surplus.
  stock_and_issues(kHepatitisB, 10, 4, 6);     // need 10, stock 0
  stock_and_issues(kHepatitisC, 8, 2, 3);      // need 5, stock 3
  stock_and_issues(kGlucose, 9.5, 2, 3);       // need 5, stock 4.5
  stock_and_issues(kHiv, 11, 2, 3, kSupplierYi, 7.5);  // need 5, stock 6; no maker row
  // A later receipt of 乙肝表面抗原 from 乙 at another price is the last one.
  StoreSeed(db()).receive({.reagent = kHepatitisB, .supplier = kSupplierYi, .date = {2017, 3, 5}, .batch = "B9",
                           .quantity = 0, .price = 12, .place = "冷藏柜"});
  // A loss before the first issue is outside the usage.
  const SeedBatch extra = StoreSeed(db()).receive({.reagent = kHepatitisC, .supplier = kSupplierJia,
                                                   .date = {2017, 1, 1}, .batch = "X", .quantity = 5, .price = 10});
  StoreSeed(db()).loss({.batch = extra.movement, .quantity = 5, .date = {2017, 1, 2}, .reason = "破损"});

  // The planned 30 days match the span between the issues, so each need is simply the usage noted
  // above.
  const Proposal p = propose_from_usage(db(), Collection::InUse, scope(), 30);
  ASSERT_TRUE(p.ok);
  std::vector<qint64> keys;
  for (const ProposedLine& l : p.lines) keys.push_back(l.reagent_id);
  // In pinyin order (HIV, bing, xue, yi); 停用试剂 is out of use.
  EXPECT_EQ(keys, (std::vector<qint64>{kHiv, kHepatitisC, kGlucose, kHepatitisB}));
  auto lines = by_reagent(p);
  // Need 10 against stock 0 gives 11. The later receipt has quantity 0, so it changes the supplier
  // and price but not the stock.
  EXPECT_DOUBLE_EQ(lines[kHepatitisB].quantity, 11);
  EXPECT_DOUBLE_EQ(lines[kHepatitisB].price, 12);
  EXPECT_EQ(lines[kHepatitisB].supplier_id, kSupplierYi);
  EXPECT_EQ(lines[kHepatitisB].supplier_name, "乙公司");
  EXPECT_EQ(lines[kHepatitisB].maker_name, "科华生物");
  EXPECT_EQ(lines[kHepatitisB].specification, "48人份");
  EXPECT_DOUBLE_EQ(lines[kHepatitisC].quantity, 3);
  // 8 received less 5 issued. The extra receipt of 5 was lost again in full, so it adds neither
  // stock nor usage.
  EXPECT_DOUBLE_EQ(lines[kHepatitisC].stock, 3);
  EXPECT_DOUBLE_EQ(lines[kGlucose].quantity, 1);
  // Stock 6 covers the need of 5, yet the reagent stays in the proposal with quantity 0.
  EXPECT_DOUBLE_EQ(lines[kHiv].quantity, 0);
  EXPECT_EQ(lines[kHiv].name, "HIV抗体");  // kept although its maker row is missing
  EXPECT_EQ(lines[kHiv].maker_name, "");
  EXPECT_DOUBLE_EQ(lines[kHiv].price, 7.5);

  // A supplier's order: reagents it moved in the period, every line ordered from it.
  const Proposal yi = propose_from_usage(db(), Collection::InUse, scope(kBySupplier, kSupplierYi, "乙公司"), 30);
  // HIV抗体 came from 乙 and 乙肝表面抗原 had its later receipt there; the other two moved only through 甲.
  ASSERT_EQ(yi.lines.size(), 2u);
  EXPECT_EQ(yi.lines[1].reagent_id, kHepatitisB);
  EXPECT_EQ(yi.lines[1].supplier_name, "乙公司");
  // A group's order.
  const Proposal group = propose_from_usage(db(), Collection::InUse, scope(kByGroup, 0, "生化"), 30);
  ASSERT_EQ(group.lines.size(), 1u);
  EXPECT_EQ(group.lines[0].reagent_id, kGlucose);
}

TEST_F(OrderGenerationTest, NeverIssuedOrNeverReceivedReagentsGetOneUnitAndNoSupplier) {
  exec_ok(db(), "INSERT INTO 试剂变动 (变动标志, 登记日期, 试剂ID, 数量) VALUES ('2', '2017-03-01 00:00:00', ?, 1)",
          {kHepatitisC});  // issued once, never received
  const Proposal p = propose_from_usage(db(), Collection::ZeroStock, scope(), 30);
  ASSERT_TRUE(p.ok);
  // The other reagents have no stock either, but they also have no movement in the period and are
  // not proposed.
  ASSERT_EQ(p.lines.size(), 1u);
  EXPECT_EQ(p.lines[0].reagent_id, kHepatitisC);
  // A single issue spans no time, so the need is 0, and with an empty stock that gives one unit.
  // Supplier and price come from a receipt, so without one they stay 0 and empty.
  EXPECT_DOUBLE_EQ(p.lines[0].quantity, 1);
  EXPECT_DOUBLE_EQ(p.lines[0].price, 0);
  EXPECT_EQ(p.lines[0].supplier_id, 0);
  EXPECT_EQ(p.lines[0].supplier_name, "");
}

TEST_F(OrderGenerationTest, UsageCountsIssuesAndLossesFromTheFirstDayToTheLastDaysMidnight) {
  // Two limits are at work. The sum runs from the day of the first issue to midnight of the last
  // issue's day, while the span is measured between the exact times. The 50 issued at noon on 3
  // March is therefore not counted, but its time still ends the span; ending at midnight would
  // give 15.17 and an order of 16.
  const struct {
    const char* flag;
    QVariant date;
    double quantity;
  } movements[] = {
      {"1", "2017-01-20 00:00:00", 40},  // receipts are no usage
      {"3", "2017-01-31 23:00:00", 70},  // a loss before the first issue's day
      {"2", "2017-02-01 08:00:00", 4},   // first issue
      {"3", "2017-02-10 00:00:00", 3},   // a loss inside the span
      {"2", "2017-03-03 00:00:00", 6},
      {"2", "2017-03-03 12:00:00", 50},  // last issue, after its day's midnight
      {"3", "2017-03-04 00:00:00", 100},
      {"3", QVariant(), 2},  // a loss without a date counts
      {"1", QVariant(), 30},
  };
  for (const auto& m : movements)
    exec_ok(db(), "INSERT INTO 试剂变动 (变动标志, 登记日期, 试剂ID, 数量) VALUES (?, ?, ?, ?)",
            {QString::fromUtf8(m.flag), m.date, kHepatitisB, m.quantity});

  // Usage 4 + 3 + 6 + 2 over 30 days and 4 hours, for 30 days: 14.92, need 14, no stock.
  const SingleProposal one = propose_reagent(db(), kHepatitisB, 30);
  ASSERT_TRUE(one.ok);
  ASSERT_TRUE(one.line.has_value());
  EXPECT_DOUBLE_EQ(one.line->quantity, 15);
  // The whole-store path must reach the same figure as the single-reagent path for the same
  // movements.
  auto lines = by_reagent(propose_from_usage(db(), Collection::InUse, scope(), 30));
  EXPECT_DOUBLE_EQ(lines[kHepatitisB].quantity, 15);
}

TEST_F(OrderGenerationTest, StockLimitSelections) {
  // One limit for all reagents, so that only stock, date, supplier and use decide which are
  // selected.
  exec_ok(db(), "UPDATE 试剂信息表 SET 下限 = 5");
  StoreSeed seed(db());
  auto receive = [&](int reagent, double quantity, const QDate& date, int supplier = kSupplierJia) {
    seed.receive({.reagent = reagent, .supplier = supplier, .date = date, .batch = "L", .quantity = quantity,
                  .place = "冷藏柜"});
  };
  receive(kHepatitisB, 4, {2017, 3, 1});                // one below the limit
  receive(kHepatitisC, 5, {2017, 3, 1});                // at the limit
  receive(kDisabled, 1, {2017, 3, 1});                  // out of use
  receive(kHiv, 2, {2015, 1, 1});                       // below, but no movement in the period
  receive(kGlucose, 1, {2017, 3, 1}, kSupplierYi);      // moved through 乙, then no stock row at all
  // The receipt stays as a movement while the stock row goes. The reagent then counts as zero
  // stock, not as below the limit.
  exec_ok(db(), "DELETE FROM 库存表 WHERE 试剂ID = ?", {kGlucose});

  // Below means strictly below: 4 is selected, 5 is not.
  EXPECT_EQ(collect_reagents(db(), Collection::BelowLimit, scope()), std::vector<qint64>{kHepatitisB});
  EXPECT_EQ(collect_reagents(db(), Collection::ZeroStock, scope()), std::vector<qint64>{kGlucose});
  // The combined selection holds both groups in one pinyin order (xue, yi), not one group after
  // the other.
  EXPECT_EQ(collect_reagents(db(), Collection::ZeroOrBelowLimit, scope()),
            (std::vector<qint64>{kGlucose, kHepatitisB}));
  EXPECT_EQ(collect_reagents(db(), Collection::ZeroOrBelowLimit, scope(kBySupplier, kSupplierYi, "乙公司")),
            std::vector<qint64>{kGlucose});
  // A movement later on the period's last day than midnight is outside it.
  exec_ok(db(), "UPDATE 试剂变动 SET 登记日期 = '2017-03-11 09:00:00' WHERE 试剂ID = ?", {kGlucose});
  // The period ends at 00:00 on 11 March, so the receipt moved to 09:00 that day falls out and
  // takes the reagent with it.
  EXPECT_TRUE(collect_reagents(db(), Collection::ZeroStock, scope()).empty());

  const Proposal p = propose_from_usage(db(), Collection::BelowLimit, scope(), 30);
  ASSERT_EQ(p.lines.size(), 1u);
  EXPECT_DOUBLE_EQ(p.lines[0].stock, 4);
}

TEST_F(OrderGenerationTest, HeadcountTemplateOrdersItsLinkedReagents) {
  // 测试 in this table is the divisor per package, while 测试 in 关联 below is the divisor per person.
  // The 0 for 血糖试剂 sets up the undefined case.
  exec_ok(db(), "UPDATE 试剂信息表 SET 测试 = 100 WHERE 试剂ID = ?", {kHepatitisB});
  exec_ok(db(), "UPDATE 试剂信息表 SET 测试 = 300 WHERE 试剂ID = ?", {kHepatitisC});
  exec_ok(db(), "UPDATE 试剂信息表 SET 测试 = 0 WHERE 试剂ID = ?", {kGlucose});
  exec_ok(db(), "INSERT INTO 模块名称 (ID, 名称, 模块类型, 生成人员) VALUES (1, '入职体检', '按体检', '管理员')");
  exec_ok(db(), "INSERT INTO 模块名称 (ID, 名称, 模块类型, 生成人员) VALUES (2, '其他', '按体检', '管理员')");
  // 乙肝表面抗原 is linked to template 1 twice, with 1 and with 3. It must still give a single line,
  // reckoned with 1; with 3 it would be 1000 / 3 / 100, up 4, less stock 4, so 0.
  for (const auto& [reagent, tests, module] : {std::tuple{kHepatitisC, 2, 1}, std::tuple{kHepatitisB, 1, 1},
                                               std::tuple{kHepatitisB, 3, 1}, std::tuple{kGlucose, 1, 1},
                                               std::tuple{kHepatitisB, 5, 2}})
    exec_ok(db(), "INSERT INTO 关联 (试剂ID, 测试, 模块ID) VALUES (?, ?, ?)", {reagent, tests, module});
  StoreSeed(db()).receive({.reagent = kHepatitisB, .supplier = kSupplierJia, .batch = "H", .quantity = 4,
                           .price = 20, .place = "冷藏柜"});

  // The arguments are template id, headcount, rounding and whether stock is deducted.
  const Proposal p = propose_for_headcount(db(), {1, 1000, Rounding::Up, true});
  ASSERT_TRUE(p.ok);
  // In pinyin order: 丙肝抗体, 血糖试剂, 乙肝表面抗原.
  ASSERT_EQ(p.lines.size(), 3u);
  EXPECT_EQ(p.lines[2].reagent_id, kHepatitisB);
  EXPECT_FLOAT_EQ(float(p.lines[2].quantity), 7);  // 1000 / 1 / 100 = 10, up 11, less stock 4
  EXPECT_EQ(p.lines[2].supplier_name, "甲公司");
  EXPECT_DOUBLE_EQ(p.lines[2].price, 20);
  EXPECT_FLOAT_EQ(float(p.lines[0].quantity), 2);  // 1000 / 2 / 300
  // With 0 tests per package no quantity can be worked out, so the line is kept, flagged and given
  // 0 instead of being dropped.
  EXPECT_TRUE(p.lines[1].tests_undefined);
  EXPECT_DOUBLE_EQ(p.lines[1].quantity, 0);
  EXPECT_FALSE(p.lines[2].tests_undefined);

  const Proposal nearest = propose_for_headcount(db(), {1, 1000, Rounding::Nearest, false});
  // Exactly 10 needs no rounding, and the stock of 4 is left alone because deduction is off.
  EXPECT_FLOAT_EQ(float(nearest.lines[2].quantity), 10);
  const Proposal other = propose_for_headcount(db(), {2, 1000, Rounding::Up, false});
  ASSERT_EQ(other.lines.size(), 1u);
  EXPECT_FLOAT_EQ(float(other.lines[0].quantity), 3);  // 1000 / 5 / 100 = 2, up 3
  // Template 3 does not exist, which gives an empty proposal.
  EXPECT_TRUE(propose_for_headcount(db(), {3, 1000, Rounding::Up, true}).lines.empty());
}

TEST_F(OrderGenerationTest, PurchaseTipFigures) {
  const SeedBatch b = StoreSeed(db()).receive({.reagent = kHepatitisB, .supplier = kSupplierJia, .date = {2017, 3, 1},
                                               .batch = "T", .quantity = 20, .price = 3.5, .place = "冷藏柜"});
  // The issues of 10 and 5 lie 30 days apart, so the monthly use equals the total of 15. At 3.50
  // each that is 52.50, and 20 - 15 leaves 5 in stock, enough for 5 × 48 = 240 tests.
  StoreSeed(db()).issue({.batch = b.movement, .quantity = 10, .date = {2017, 3, 1}, .department = "检验科"});
  StoreSeed(db()).issue({.batch = b.movement, .quantity = 5, .date = {2017, 3, 31}, .department = "检验科"});
  exec_ok(db(), "UPDATE 试剂信息表 SET 测试 = 48 WHERE 试剂ID = ?", {kHepatitisB});
  const UsageFigures f = usage_figures(db(), kHepatitisB);
  ASSERT_TRUE(f.ok);
  EXPECT_EQ(purchase_tip_texts("乙肝表面抗原", f),
            QStringList({"试剂名称：乙肝表面抗原", "启用时间：2017年3月1日", "使用总量：15盒[出库与报损]",
                         "金额总计：￥52.50", "月均用量：15盒", "试剂均价：3.50/盒", "月需金额：￥52.50",
                         "库存情况：5盒", "库存测试：240人次"}));

  // A loss later in the day of last use defines the last use but stays out of the totals.
  StoreSeed(db()).loss({.batch = b.movement, .quantity = 1, .date = {2017, 3, 31}, .reason = "破损"});
  exec_ok(db(), "UPDATE 试剂变动 SET 登记日期 = '2017-04-01 10:00:00' WHERE 变动标志 = '3'");
  const UsageFigures later = usage_figures(db(), kHepatitisB);
  // Counting the loss would make this 16.
  EXPECT_DOUBLE_EQ(later.total, 15);

  // Never issued: no date, and 0 wherever a divisor is zero.
  const QStringList none = purchase_tip_texts("丙肝抗体", usage_figures(db(), kHepatitisC));
  EXPECT_EQ(none[1], "启用时间：");
  EXPECT_EQ(none[4], "月均用量：0盒");
  EXPECT_EQ(none[5], "试剂均价：0.00/盒");
  EXPECT_EQ(none[6], "月需金额：￥0.00");
}

}  // namespace
