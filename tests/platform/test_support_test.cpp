// The test support's own promises: readable Qt values in failure messages, a scripted desktop
// that refuses answers nobody asked for, and a seeded store whose rows hang together.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <memory>

#include "support/catalogue.h"
#include "support/fixture.h"
#include "support/scripted_desktop.h"
#include "support/store_seed.h"

namespace {

// The expected strings fix the format of failure messages: text stands in quotes, a list takes
// gtest's container form, and a QVariant names its type before its value, so an int 2 and a text
// "2" can be told apart. An invalid QVariant has no type to name and prints as Invalid.
TEST(QtPrinters, ValuesPrintAsTextWithTheirType) {
  EXPECT_EQ(::testing::PrintToString(QStringLiteral("乙肝表面抗原")), "\"乙肝表面抗原\"");
  EXPECT_EQ(::testing::PrintToString(QStringList{"冷藏柜", "常温柜"}), "{ \"冷藏柜\", \"常温柜\" }");
  EXPECT_EQ(::testing::PrintToString(QStringList{}), "{}");
  EXPECT_EQ(::testing::PrintToString(QVariant(QStringLiteral("盒"))), "QVariant(QString, \"盒\")");
  EXPECT_EQ(::testing::PrintToString(QVariant(2)), "QVariant(int, 2)");
  EXPECT_EQ(::testing::PrintToString(QVariant()), "QVariant(Invalid)");
  // Inside containers and optionals too.
  EXPECT_EQ(::testing::PrintToString(std::optional<QString>(QStringLiteral("瓶"))), "(\"瓶\")");
}

// Destroying a ScriptedDesktop that still holds a queued answer or handler must report a failure
// naming its kind. The desktop lives behind a unique_ptr so that its destruction can be run as a
// statement at a chosen point.
TEST(ScriptedDesktop, AnswersLeftOverFailTheTest) {
  using testing_support::ScriptedDesktop;
  const struct {
    const char* what;
    void (*script)(ScriptedDesktop&);
  } cases[] = {
      {"message answer", [](ScriptedDesktop& d) { d.message_answers.push_back(platform::kAnswerNo); }},
      {"input answer", [](ScriptedDesktop& d) { d.input_answers.push_back(QStringLiteral("1")); }},
      {"file answer", [](ScriptedDesktop& d) { d.file_answers.push_back(QStringLiteral("/tmp/a.xlsx")); }},
      {"modal window handler", [](ScriptedDesktop& d) { d.modal_handlers.push_back([](QDialog&) {}); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto d = std::make_unique<ScriptedDesktop>();
    c.script(*d);
    // Passes when reset() raises exactly one non-fatal failure whose message contains c.what; the
    // macro keeps that failure from counting against this test.
    EXPECT_NONFATAL_FAILURE(d.reset(), c.what);
  }
  // Used answers leave nothing behind.
  auto d = std::make_unique<ScriptedDesktop>();
  // The one queued answer is taken by the message() call, so the reset() below runs outside the
  // macro and any failure it raised would fail this test.
  d->message_answers.push_back(platform::kAnswerNo);
  EXPECT_EQ(d->message(QStringLiteral("?"), platform::kYesNo, QStringLiteral("t"), nullptr), platform::kAnswerNo);
  d.reset();
}

using testing_support::StoreSeed;

class StoreSeedTest : public testing_support::AppFixture {};

// One batch is followed to its end: 5 received, 2 issued leaves 3, 3 lost leaves 0. At 0 the stock
// row is removed and stock_of answers -1, so a used-up batch does not read as 0.
TEST_F(StoreSeedTest, IssuesAndLossesDrawOnTheirBatchUntilItsStockRowIsGone) {
  testing_support::seed_store(db());
  StoreSeed seed(db());
  const auto batch = seed.receive({.reagent = testing_support::kGlucose,
                                   .supplier = testing_support::kSupplierYi,
                                   .batch = "B7",
                                   .expiry = QDate(2018, 1, 31),
                                   .quantity = 5,
                                   .price = 20.5,
                                   .place = "常温柜"});
  ASSERT_GT(batch.stock, 0);
  const auto receipt =
      db().query("SELECT 单号, 登记日期, 厂家ID, 发票号 FROM 试剂变动 WHERE 变动ID = ?", {batch.movement});
  EXPECT_EQ(receipt.text(0, "单号"), "[入]20170311-001");
  EXPECT_EQ(receipt.text(0, "登记日期"), "2017-03-11 00:00:00");
  EXPECT_EQ(receipt.integer(0, "厂家ID"), 1);  // the reagent's maker
  EXPECT_EQ(receipt.text(0, "发票号"), "NO:");

  // Only the batch, quantity and department are given; the reagent, batch number, expiry, price
  // and supplier checked below must come from the receipt that batch.movement names.
  const qint64 issue = seed.issue({.batch = batch.movement, .quantity = 2, .department = "生化室", .department_id = 6});
  EXPECT_DOUBLE_EQ(seed.stock_of(batch.movement), 3);
  const auto row = db().query("SELECT * FROM 试剂变动 WHERE 变动ID = ?", {issue});
  EXPECT_EQ(row.text(0, "变动标志"), "2");
  EXPECT_EQ(row.text(0, "单号"), "[出]20170311-001");
  EXPECT_EQ(row.integer(0, "入库ID"), batch.movement);
  EXPECT_EQ(row.integer(0, "试剂ID"), testing_support::kGlucose);
  EXPECT_EQ(row.text(0, "批号"), "B7");
  EXPECT_EQ(row.text(0, "有效期"), "2018-01-31 00:00:00");
  EXPECT_DOUBLE_EQ(row.number(0, "单价"), 20.5);
  EXPECT_EQ(row.integer(0, "供应商ID"), testing_support::kSupplierYi);
  EXPECT_EQ(row.integer(0, "库存部门ID"), 6);

  const qint64 loss = seed.loss({.batch = batch.movement, .quantity = 3, .reason = "试剂破损"});
  EXPECT_EQ(db().scalar("SELECT 报损原因 FROM 试剂变动 WHERE 变动ID = ? AND 变动标志 = '3'", {loss}).toString(),
            "试剂破损");
  EXPECT_EQ(seed.stock_of(batch.movement), -1);  // used up: the row is gone
}

TEST_F(StoreSeedTest, ARefusedRowFailsTheTest) {
  StoreSeed seed(db());
  // Nothing was received in this test, so 99 names no receipt and the seed must fail the test with
  // a message instead of writing an issue without a batch.
  EXPECT_NONFATAL_FAILURE(seed.issue({.batch = 99}), "no received batch 99");
  ASSERT_TRUE(testing_support::refuse_inserts(db(), "供应商"));
  // Starts at 0 so that the -1 checked below must come from the refused supplier() call.
  qint64 id = 0;
  EXPECT_NONFATAL_FAILURE(id = seed.supplier("甲公司"), "seed refused");
  EXPECT_EQ(id, -1);
}

}  // namespace
