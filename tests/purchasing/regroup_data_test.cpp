// Regrouping orders and registering arrivals: the order tree of every display mode, the checks
// of the regrouped list, the saved order, and arrived quantities.
#include <gtest/gtest.h>

#include "purchasing/purchase_checks.h"
#include "purchasing/regroup_data.h"
#include "support/fixture.h"
#include "support/store_seed.h"

using namespace testing_support;
using namespace purchasing;

namespace {

// Saves three orders of different kinds, suppliers and months through save_order(), then checks
// what the regrouping functions list, accept and store. The kinds are 1 for a supplier's order, 0
// for the whole store, 2 for a group and 5 for a regrouped order.
class RegroupDataTest : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    seed_store(db());
    // A supplier order of March 2017 with lines of two suppliers, a whole-store order of May
    // 2017 and a group order of January 2018.
    by_supplier = save({"甲公司", 1, "张三", QDateTime(QDate(2017, 3, 11), QTime(9, 0)),
                        {{kHepatitisB, kSupplierJia, 2, 10, 5}, {kGlucose, kSupplierYi, 0, 4, 2}}});
    whole = save({"生成整库试剂", 0, "张三", QDateTime(QDate(2017, 5, 2), QTime(9, 0)), {{kHiv, kSupplierYi, 1, 5, 3}}});
    group = save({"生化", 2, "李四", QDateTime(QDate(2018, 1, 3), QTime(9, 0)), {{kGlucose, kSupplierJia, 0, 6, 2}}});
  }
  // Reports a failed save with EXPECT, since a function that returns a value cannot use ASSERT.
  QString save(const NewOrder& order) {
    const SaveResult saved = save_order(db(), order);
    EXPECT_EQ(saved.status, SaveStatus::Done);
    return saved.order_number;
  }
  QString by_supplier, whole, group;
};

TEST_F(RegroupDataTest, TheTreeListsYearsMonthsSuppliersAndOrdersOfAKindOrOfEvery) {
  // Display mode 6 stands for every kind, so the years of all three orders appear; kind 1 alone
  // gives only 2017.
  EXPECT_EQ(regroup_years(db(), order_kind_of_mode(6)), std::vector<int>({2017, 2018}));
  EXPECT_EQ(regroup_years(db(), 1), std::vector<int>({2017}));
  // No order of kind 5 exists until one is saved by regrouping.
  EXPECT_EQ(regroup_years(db(), 5), std::vector<int>());
  EXPECT_EQ(regroup_months(db(), kAnyOrderKind, 2017), std::vector<int>({3, 5}));
  EXPECT_EQ(regroup_months(db(), 0, 2017), std::vector<int>({5}));
  EXPECT_EQ(regroup_orders(db(), kAnyOrderKind, 2018, 1), QStringList({group}));
  // The only group order is of January 2018, so March 2017 has none, although it has an order of
  // another kind.
  EXPECT_EQ(regroup_orders(db(), 2, 2017, 3), QStringList());

  // The supplier level: an order with two suppliers' lines is under both.
  const auto suppliers = regroup_suppliers(db(), 2017, 3);
  ASSERT_EQ(suppliers.size(), 2u);
  EXPECT_EQ(suppliers[0].name, "甲公司");
  EXPECT_EQ(suppliers[1].name, "乙公司");
  EXPECT_EQ(regroup_orders(db(), 1, 2017, 3, kSupplierYi), QStringList({by_supplier}));
  // This supplier has no line in the March order, so the order is not listed under it.
  EXPECT_EQ(regroup_orders(db(), 1, 2017, 3, kSupplierBing), QStringList());

  const auto yi_lines = regroup_source_lines(db(), by_supplier, kAnyOrderKind, kSupplierYi);
  ASSERT_EQ(yi_lines.size(), 1u);
  EXPECT_EQ(yi_lines[0].name, "血糖试剂");
  // Supplier 0 sets no limit and gives both lines, where kSupplierYi above gave one.
  EXPECT_EQ(regroup_source_lines(db(), by_supplier, 1, 0).size(), 2u);
  EXPECT_TRUE(regroup_source_lines(db(), by_supplier, 0, 0).empty());  // not of that kind
}

TEST_F(RegroupDataTest, TheRegroupedListIsCheckedRowByRowBeforeAnythingIsWritten) {
  // The fields are name, supplier id, reagent id, stock, quantity and price, all as text. The
  // supplier comes before the reagent here, while an OrderLine begins with the reagent.
  const RegroupedGridRow good{"乙肝表面抗原", "1", "1", "2", "10", "5.00"};
  // A quantity of 0.00000001 is refused as zero. The limit on an amount is inclusive: 1000 × 10000
  // = 10,000,000 passes, 1000 × 10000.5 = 10,000,500 does not.
  const struct {
    RegroupedGridRow row;
    const char* message;  // empty: accepted
  } cases[] = {
      {good, ""},
      {{"零价", "1", "1", "0", "3", "0.00"}, ""},  // a zero price is no reason to refuse
      {{"空", "1", "1", "2", "", "5"}, "检验测到采购数量为0的试剂信息，请检查采购数量！"},
      {{"零", "1", "1", "2", "0.00000001", "5"}, "检验测到采购数量为0的试剂信息，请检查采购数量！"},
      {{"无商", "", "1", "2", "3", "5"},
       "重组订单表第2行试剂[无商]的[供ID]为空或无效，不能保存重组订单，请删除该行后重试！"},
      {{"无剂", "1", "x", "2", "3", "5"},
       "重组订单表第2行试剂[无剂]的[试剂ID]为空或无效，不能保存重组订单，请删除该行后重试！"},
      {{"库存", "1", "1", "", "3", "5"},
       "重组订单表第2行试剂[库存]的[库存]为空或无效，不能保存重组订单，请删除该行后重试！"},
      {{"单价", "1", "1", "2", "3", "五"},
       "重组订单表第2行试剂[单价]的[单价]为空或无效，不能保存重组订单，请删除该行后重试！"},
      {{"千万", "1", "1", "2", "1000", "10000"}, ""},
      {{"超限", "1", "1", "2", "1000", "10000.5"},
       "重组订单表第2行试剂[超限]的金额（数量×单价）不能超过1000万元，请核对数量和单价！"},
  };
  for (const auto& c : cases) {
    std::vector<OrderLine> lines;
    // The good row goes first, so the row under test is the second, which is the number the
    // messages give, and a valid row ahead of it does not hide the fault.
    const auto refusal = validate_regrouped_rows({good, c.row}, lines);
    EXPECT_EQ(refusal ? refusal->text : QString(), QString::fromUtf8(c.message)) << c.row.name.toStdString();
    // The lines are counted only when the list was accepted; after a refusal the test relies on
    // nothing in them.
    if (!refusal) {
      EXPECT_EQ(lines.size(), 2u);
    }
  }
  std::vector<OrderLine> lines;
  // An empty list is refused with a message of its own and does not pass as a list without bad
  // rows.
  EXPECT_EQ(validate_regrouped_rows({}, lines)->text, "重组订单表格中没有可保存的试剂信息，请双击上表添加试剂信息！");
}

TEST_F(RegroupDataTest, ARegroupedOrderIsKindFiveWithItsOwnSecondAndItsLogRow) {
  const QDateTime at(QDate(2017, 6, 1), QTime(10, 0, 0));
  // The first two lines are identical on purpose: three rows are expected below, so equal lines
  // are stored separately and not merged.
  const std::vector<OrderLine> lines = {{kHepatitisB, kSupplierJia, 2, 10, 5}, {kHepatitisB, kSupplierJia, 2, 10, 5},
                                        {kHiv, kSupplierYi, 1, 5, 3}};
  // Read before saving, because the new lines continue from the largest sequence number in the
  // whole table: with a largest of 4 they would get 5, 6 and 7.
  const qint64 largest = db().scalar("SELECT MAX(序号) FROM 订单明细").toLongLong();
  const SaveResult first = save_regrouped_order(db(), lines, "张三", at);
  ASSERT_EQ(first.status, SaveStatus::Done);
  EXPECT_EQ(first.order_number, "[重组]2017-06-01 10:00:00");
  // Saved with the same time as the first order; the number moves on by one second, from 10:00:00
  // to 10:00:01, to stay unique.
  const SaveResult second = save_regrouped_order(db(), {lines[2]}, "张三", at);
  EXPECT_EQ(second.order_number, "[重组]2017-06-01 10:00:01");  // the number was taken

  const platform::ResultSet rs =
      db().query("SELECT 订单类型, 序号, 拟采购量, 到货数量, 审核, 下单人员 FROM 订单明细 WHERE 订单号 = ? ORDER BY 序号",
                 {first.order_number});
  ASSERT_EQ(rs.size(), 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(rs.text(i, 0), "5");
    EXPECT_EQ(rs.integer(i, 1), largest + i + 1);
    // The arrived quantity starts equal to the ordered one: 10, 10 and 5.
    EXPECT_DOUBLE_EQ(rs.number(i, 3), rs.number(i, 2));  // nothing is short until registered
    EXPECT_EQ(rs.text(i, 4), "0");
    EXPECT_EQ(rs.text(i, 5), "张三");
  }
  EXPECT_EQ(regroup_orders(db(), 5, 2017, 6), QStringList({first.order_number, second.order_number}));
  // One log row for each regrouped order, however many lines it has. The three orders saved in
  // SetUp add none to this list.
  EXPECT_EQ(log_items(), QStringList({"采购订单|生成重组订单号为:[重组]2017-06-01 10:00:00",
                                      "采购订单|生成重组订单号为:[重组]2017-06-01 10:00:01"}));
  // A line the database cannot take leaves no order and no log row.
  const SaveResult refused = save_regrouped_order(db(), {{0, kSupplierJia, 1, 1, 1}}, "张三", at);
  EXPECT_NE(refused.status, SaveStatus::Done);
  // Still the two rows from before, so the refused save logged nothing.
  EXPECT_EQ(log_items().size(), 2);
}

TEST_F(RegroupDataTest, ArrivalsAreNumbersOfAtLeastZeroStoredWithTheirLogRow) {
  // Spaces around a number are ignored and zero is allowed. "inf" is refused although it can be
  // read as a floating-point number.
  const struct {
    const char* text;
    std::optional<double> value;
  } cases[] = {{"3", 3}, {" 2.5 ", 2.5}, {"0", 0}, {"-1", std::nullopt}, {"", std::nullopt}, {"三", std::nullopt},
               {"inf", std::nullopt}};
  for (const auto& c : cases) EXPECT_EQ(arrival_quantity_of(c.text), c.value) << c.text;

  // Clears the arrival of one line only, so that an unknown arrival can be told from a known one
  // in the same order.
  exec_ok(db(), "UPDATE 订单明细 SET 到货数量 = NULL WHERE 订单号 = ? AND 试剂ID = ?", {by_supplier, kGlucose});
  auto lines = shortage_lines(db(), by_supplier);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_TRUE(lines[0].arrived_known);
  // Nothing was registered yet; 10 is the ordered quantity, stored as arrived when the order was
  // saved.
  EXPECT_DOUBLE_EQ(lines[0].arrived, 10);
  EXPECT_FALSE(lines[1].arrived_known);
  EXPECT_EQ(lines[1].supplier_name, "乙公司");

  // The caller supplies the log text, and it is found below word for word after the 采购订单 prefix.
  ASSERT_TRUE(register_arrival(db(), lines[0].id, 3, "缺货登记:[乙肝表面抗原]到货数量为：3盒"));
  EXPECT_DOUBLE_EQ(db().scalar("SELECT 到货数量 FROM 订单明细 WHERE ID = ?", {lines[0].id}).toDouble(), 3);
  EXPECT_EQ(register_arrival(db(), 99999, 3, "缺货登记").status, platform::WriteStatus::NotFound);
  // A single row: the attempt on the id that does not exist reported NotFound and left no log
  // entry.
  EXPECT_EQ(log_items(), QStringList({"采购订单|缺货登记:[乙肝表面抗原]到货数量为：3盒"}));
}

}  // namespace
