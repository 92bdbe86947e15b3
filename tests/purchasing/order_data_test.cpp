/*
 * Checks how a purchase order becomes rows of 订单明细 and which orders are turned away before that.
 * save_order builds the order number from caption and time, gives each line the next serial and
 * writes all lines or none. The validate functions work earlier, on the text of the grid cells,
 * and return a refusal or nothing. The amount limit of ten million is kept in both places, so an
 * order that reaches save_order by another way still meets it.
 */
#include <gtest/gtest.h>

#include "purchasing/order_data.h"
#include "purchasing/purchase_checks.h"
#include "support/fixture.h"
#include "support/store_seed.h"

using namespace testing_support;
using namespace purchasing;

namespace {

class OrderDataTest : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    seed_store(db());
  }
  // Caption and time are fixed so that the expected order numbers can be written out. The
  // single-digit hour, minute and second show that the number pads them with zeros.
  NewOrder order(std::vector<OrderLine> lines) {
    return {"生成整库试剂", 0, "采购员张三丰", QDateTime(QDate(2017, 3, 11), QTime(9, 5, 7)), std::move(lines)};
  }
  int count(const QString& sql) { return db().scalar(sql).toInt(); }
};

TEST_F(OrderDataTest, SavingWritesEveryLineUnderOneNumberContinuingTheSerials) {
  // 序号 runs on through the whole table and does not restart for each order: after this row's 340
  // the two new lines get 341 and 342, although they belong to another order number.
  exec_ok(db(), "INSERT INTO 订单明细 (订单号, 序号, 试剂ID) VALUES ('[旧]', 340, 1)");
  const SaveResult saved = save_order(db(), order({{kHepatitisB, kSupplierJia, 2, 11, 12.5}, {kHiv, kSupplierYi, 0, 3, 7}}));
  ASSERT_EQ(saved.status, SaveStatus::Done);
  EXPECT_EQ(saved.order_number, "[生成整库试剂]2017-03-11 09:05:07");
  const auto rows = db().query(
      "SELECT 下单时间, 供应商ID, 下单人员, 试剂ID, 库存量, 拟采购量, 单价, 转入库, 序号, 订单号, 审核, 到货数量, 订单类型, "
      "审核人, 批号 FROM 订单明细 WHERE 订单号 = ? ORDER BY 序号",
      {saved.order_number});
  ASSERT_EQ(rows.size(), 2);
  QStringList first;
  for (int c = 0; c < 15; ++c) first << rows.text(0, c);
  // Besides the values passed in, a new line starts unapproved (审核 0), with 到货数量 equal to the
  // ordered 11 and with approver and batch empty.
  EXPECT_EQ(first, QStringList({"2017-03-11 09:05:07", "1", "采购员张三丰", "1", "2", "11", "12.5", "1", "341",
                                "[生成整库试剂]2017-03-11 09:05:07", "0", "11", "0", "", ""}));
  EXPECT_EQ(rows.integer(1, "序号"), 342);
  EXPECT_EQ(rows.integer(1, "试剂ID"), kHiv);

  // The same order saved again within the second takes the next free second.
  const SaveResult again = save_order(db(), order({{kHepatitisB, kSupplierJia, 2, 11, 12.5}}));
  ASSERT_EQ(again.status, SaveStatus::Done);
  EXPECT_EQ(again.order_number, "[生成整库试剂]2017-03-11 09:05:08");
  // A refused or repeated number costs no serial: 342 was the last one used, so this line gets
  // 343.
  EXPECT_EQ(db().scalar("SELECT 序号 FROM 订单明细 WHERE 订单号 = ?", {again.order_number}).toInt(), 343);
}

TEST_F(OrderDataTest, AFailingLineSavesNothing) {
  // A line the database refuses (here: a second line of one reagent under a unique index).
  exec_ok(db(), "CREATE UNIQUE INDEX test_one_line_per_reagent ON 订单明细 (试剂ID)");
  // The first line is acceptable by itself and only the second breaks the index, so a count of 0
  // shows that the first was undone. Failed stands for an error from the database, Refused below
  // for a line save_order itself rejects.
  const SaveResult failed =
      save_order(db(), order({{kHepatitisB, kSupplierJia, 0, 1, 1}, {kHepatitisB, kSupplierJia, 0, 2, 1}}));
  EXPECT_EQ(failed.status, SaveStatus::Failed);
  EXPECT_EQ(count("SELECT COUNT(*) FROM 订单明细"), 0);

  // The second line has reagent id 0. The valid line before it must not be stored either.
  EXPECT_EQ(save_order(db(), order({{kHepatitisC, 1, 0, 1, 1}, {0, 1, 0, 1, 1}})).status, SaveStatus::Refused);
  EXPECT_EQ(count("SELECT COUNT(*) FROM 订单明细"), 0);
  // A line worth more than ten million yuan, whichever page let it through.
  EXPECT_EQ(save_order(db(), order({{kHepatitisC, 1, 0, 1, 1}, {kHiv, 1, 0, 2, 5000000.01}})).status,
            SaveStatus::Refused);
  // 2 × 5000000.01 is 10000000.02, just over the limit, and the line worth 1 beside it is not
  // kept.
  EXPECT_EQ(count("SELECT COUNT(*) FROM 订单明细"), 0);
}

// Brackets take 2 characters and the time 19, so 29 are left for the caption in a number of 50.
// The last case has 28 characters followed by surrogate pairs: cutting at 29 would split the first
// pair, so 28 remain.
TEST_F(OrderDataTest, ALongNameIsCutSoTheNumberFitsItsColumn) {
  const QString time = "2017-03-11 09:05:07";
  const struct {
    QString caption;
    QString number;
  } cases[] = {
      {QString(29, QChar(u'名')), "[" + QString(29, QChar(u'名')) + "]" + time},
      {QString(30, QChar(u'名')), "[" + QString(29, QChar(u'名')) + "]" + time},
      {QString(50, QChar(u'名')), "[" + QString(29, QChar(u'名')) + "]" + time},
      // A character outside the basic plane is never cut in half.
      {QString(28, QChar(u'名')) + QString::fromUtf8("𠀀𠀀"), "[" + QString(28, QChar(u'名')) + "]" + time},
  };
  for (const auto& c : cases) {
    NewOrder long_name = order({{kHepatitisC, kSupplierJia, 0, 1, 1}});
    long_name.caption = c.caption;
    const SaveResult saved = save_order(db(), long_name);
    ASSERT_EQ(saved.status, SaveStatus::Done) << c.caption.toStdString();
    EXPECT_EQ(saved.order_number, c.number);
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM 订单明细 WHERE 订单号 = ?", {c.number}).toInt(), 1);
    // The long captions give the same number at the same time. Without clearing the table the next
    // save would move on to the following second and miss the expected number.
    exec_ok(db(), "DELETE FROM 订单明细");
  }
}

TEST(OrderChecks, SaveRefusals) {
  const QString no_supplier =
      "检测到列表中有未关联供应商试剂，可能是该试剂还未有过出入库记录，不能保存订单，请双击供应商列手动关联！";
  const QString zero = "检验测到采购数量为0的试剂信息，请检查采购数量！";
  // The cells are supplier name, supplier id, quantity and price. The cases also fix the order of
  // the checks: a missing supplier (blank name or id 0) is reported first, and a zero quantity in
  // a later line comes before a zero price in an earlier one. 100000 × 100.00 is exactly the limit
  // and passes; 100000 × 100.01 does not.
  const struct {
    std::vector<GridLine> lines;
    bool may_save;
    QString refusal;
  } cases[] = {
      {{}, true, "目前还没有可保存的试剂采购订单信息！"},
      {{{"甲公司", "1", "2", "3.00"}}, false, "用户〖张三〗目前没有使用本功能的权限，如果要使用本功能请与管理员联系！"},
      {{{"甲公司", "1", "2", "3.00"}, {"", "", "2", "3.00"}}, true, no_supplier},
      {{{" ", "2", "2", "3.00"}}, true, no_supplier},
      {{{"甲公司", "0", "2", "3.00"}}, true, no_supplier},
      {{{"甲公司", "1", "0", "3.00"}}, true, zero},
      {{{"甲公司", "1", "-1", "3.00"}}, true, zero},
      {{{"甲公司", "1", "2", "0.00"}}, true, "检验测到试剂单价为0的试剂信息，请检查试剂单价！"},
      {{{"甲公司", "1", "2", "0.00"}, {"甲公司", "1", "0", "3.00"}}, true, zero},
      {{{"甲公司", "1", "0.5", "3.00"}}, true, ""},
      {{{"甲公司", "1", "100000", "100.00"}}, true, ""},
      {{{"甲公司", "1", "2", "3.00"}, {"甲公司", "1", "100000", "100.01"}},
       true,
       "金额（数量×单价）不能超过1000万元，请核对数量和单价！"},
  };
  for (const auto& c : cases) {
    const auto refusal = validate_order_save({c.may_save, "张三", c.lines});
    EXPECT_EQ(refusal ? refusal->text : QString(), c.refusal);
  }
  // A quantity or price typed into the grid, with the line's other cell.
  EXPECT_EQ(validate_cell_edit(EditedCell::Quantity, "", "3")->text, "采购数量不能为零或空，请重新输入！");
  // The arguments are always quantity and then price; the EditedCell value says which of them was
  // typed.
  EXPECT_EQ(validate_cell_edit(EditedCell::Price, "3", "0")->text, "试剂单价不能为零或空，请重新输入！");
  // 1000 × 10000 is exactly ten million and allowed, while 1000 × 10000.01 is 10 over.
  EXPECT_FALSE(validate_cell_edit(EditedCell::Price, "1000", "10000"));
  EXPECT_EQ(validate_cell_edit(EditedCell::Price, "1000", "10000.01")->text,
            "金额（数量×单价）不能超过1000万元，请核对数量和单价！");
  EXPECT_EQ(validate_cell_edit(EditedCell::Quantity, "1001", "10000")->icon, platform::kIconError);
  // Surrounding spaces are accepted; text, zero, negative and empty input give no headcount.
  EXPECT_EQ(headcount_of(" 1000 "), 1000);
  EXPECT_FALSE(headcount_of("abc"));
  EXPECT_FALSE(headcount_of("0"));
  EXPECT_FALSE(headcount_of("-5"));
  EXPECT_FALSE(headcount_of(""));
}

}  // namespace
