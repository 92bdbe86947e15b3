/*
 * Runs the expiry lists and the loss write against a seeded database. The tests book batches of
 * one reagent through StoreSeed, call the functions with fixed dates as arguments, and compare the
 * batch names, the result status and the stock left.
 */
#include <gtest/gtest.h>

#include "issuing/loss_data.h"
#include "support/fixture.h"
#include "support/store_seed.h"

using namespace testing_support;
using namespace issuing;

namespace {

class LossDataTest : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    seed_store(db());
  }
  SeedBatch batch(const QString& name, const QDate& expiry, double quantity = 2) {
    return StoreSeed(db()).receive({.reagent = kGlucose, .supplier = kSupplierYi, .date = {2017, 3, 1}, .batch = name,
                                    .expiry = expiry, .quantity = quantity, .price = 8, .place = "常温柜"});
  }
  static QStringList batches(const std::vector<StockLine>& lines) {
    QStringList out;
    for (const StockLine& l : lines) out << l.batch;
    return out;
  }
};

TEST_F(LossDataTest, ExpiryListsTakeTheirLastDayAndAnEmptyBatchStaysListed) {
  const QDate today(2017, 3, 11);
  batch("YESTERDAY", today.addDays(-1));
  batch("TODAY", today);
  batch("TOMORROW", today.addDays(1));
  batch("DAY10", today.addDays(10));
  const SeedBatch empty = batch("EMPTY", today.addDays(-30));
  // Sets the quantity to 0 but keeps the stock row, which is a different state from a used-up
  // batch.
  exec_ok(db(), "UPDATE 库存表 SET 数量 = 0 WHERE 入库ID = ?", {empty.movement});

  // The order follows the expiry date: EMPTY was booked last but expired 30 days ago, so it comes
  // first.
  EXPECT_EQ(batches(expired_stock(db(), today)), QStringList({"EMPTY", "YESTERDAY", "TODAY"}));
  // Nine days reach 20 March and ten reach 21 March, the day DAY10 expires, so the last day
  // counts. TODAY belongs to the expired list and must not appear here.
  EXPECT_EQ(batches(near_expiry_stock(db(), today, 9)), QStringList({"TOMORROW"}));
  EXPECT_EQ(batches(near_expiry_stock(db(), today, 10)), QStringList({"TOMORROW", "DAY10"}));
  EXPECT_TRUE(near_expiry_stock(db(), today, 0).empty());
  EXPECT_EQ(near_expiry_stock(db(), today, 2147483647).size(), 2u);  // no bound past the last day
}

TEST_F(LossDataTest, AWriteOffAboveTheStockWritesNothing) {
  const SeedBatch b = batch("B", QDate(2018, 1, 1), 2);
  LossLine line;
  line.slip_number = "[报]20170311-001";
  line.loss_date = QDate(2017, 3, 11);
  line.reagent_id = kGlucose;
  line.quantity = 2.5;
  line.inbound_id = b.movement;
  line.reason = "试剂破损";
  // The log text travels with the write, so the empty log below shows that a refusal leaves out
  // both the movement and its log entry.
  const LossResult refused = write_off_stock(db(), line, QStringLiteral("报损[血糖试剂]2.5瓶"));
  EXPECT_EQ(refused.status, movements::DrawWriteStatus::OverStock);
  EXPECT_DOUBLE_EQ(refused.stock, 2);
  EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM 试剂变动 WHERE 变动标志 = '3'").toInt(), 0);
  EXPECT_TRUE(log_items().isEmpty());

  line.quantity = 2.00000005;  // within the tolerance: the whole batch
  const LossResult done = write_off_stock(db(), line, std::nullopt);
  EXPECT_EQ(done.status, movements::DrawWriteStatus::Done);
  EXPECT_TRUE(done.used_up);
  // The seed helper answers -1, not 0, for a batch that no longer has a stock row.
  EXPECT_EQ(StoreSeed(db()).stock_of(b.movement), -1);
}

}  // namespace
