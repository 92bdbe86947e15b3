/*
 * Pins how reagent barcodes are drawn, kept unique and written to the reagent table. The tests
 * replace the random number source by a scripted one, so each test decides beforehand which
 * candidates collide with numbers already stored. The database tests first insert reagents with
 * chosen barcodes, then call the drawing functions and read the barcode column back with SQL.
 */
#include <gtest/gtest.h>

#include <QSet>
#include <deque>

#include "catalogue/reagent_barcodes.h"
#include "catalogue/reagent_data.h"
#include "platform/barcode_control.h"
#include "platform/cipher.h"
#include "platform/password_hash.h"
#include "reagent_lookups.h"
#include "support/fixture.h"

using namespace catalogue;

namespace {

// Hands out the given numbers in turn, then repeats the last.
BarcodeDraw scripted_draw(std::deque<int> numbers) {
  // Held by shared_ptr so that copies of the returned function go on through one common sequence.
  // The list must hold at least one number, because front() is read without a check.
  auto left = std::make_shared<std::deque<int>>(std::move(numbers));
  return [left] {
    const int n = left->front();
    if (left->size() > 1) left->pop_front();
    return n;
  };
}

bool is_reagent_barcode(const QString& code) {
  // Seven prefix digits, five drawn digits and one check digit make the 13.
  return code.size() == 13 && code.startsWith("9625168") && platform::is_valid_ean13(code);
}

class ReagentBarcodesTest : public testing_support::AppFixture {
 protected:
  platform::WriteResult add(const Reagent& r) { return catalogue_test::add_reagent_with_its_lookups(db(), r); }
  qint64 reagent(const QString& name, const QString& group, const QString& barcode = {}) {
    Reagent r;
    r.name = name;
    r.pinyin = name;
    r.group = group;
    r.barcode = barcode;
    return add(r).key;
  }
  QString barcode_of(qint64 id) {
    return db().scalar("SELECT 条形码 FROM 试剂信息表 WHERE 试剂ID = ?", {id}).toString();
  }
};

TEST(ReagentBarcodeNumbers, EveryDrawGivesAValidNumberUnderThePrefix) {
  for (int r : {10000, 10001, 54321, 99999}) EXPECT_TRUE(is_reagent_barcode(barcode_for_draw(r))) << r;
  // Check digit by hand for 962516810000: the odd places add up to 20, the even places to 18, and
  // 20 + 3 * 18 = 74, so 6 fills up to 80.
  EXPECT_EQ(barcode_for_draw(10000), "9625168100006");
  const BarcodeDraw draw = random_barcode_draw();
  QSet<QString> seen;
  for (int i = 0; i < 2000; ++i) {
    const int r = draw();
    ASSERT_GE(r, 10000);
    ASSERT_LE(r, 99999);
    seen.insert(barcode_for_draw(r));
  }
  // One generator for the run: successive draws differ (a per-draw clock seed repeats them).
  EXPECT_GT(seen.size(), 1900);
}

TEST_F(ReagentBarcodesTest, ATakenCandidateIsDrawnAgain) {
  reagent("A", "生化", barcode_for_draw(11111));
  reagent("B", "生化", barcode_for_draw(22222));
  EXPECT_EQ(draw_free_barcode(db(), scripted_draw({11111, 22222, 11111, 33333})), barcode_for_draw(33333));
  // Unlike draw_free_barcode, this returns twelve digits without the check digit.
  EXPECT_EQ(new_reagent_barcode(db(), scripted_draw({11111, 44444})), barcode_for_draw(44444).left(12));
  // Only taken numbers: given up after a bounded number of draws.
  int draws = 0;
  const BarcodeDraw always_taken = [&draws] {
    ++draws;
    return 11111;
  };
  EXPECT_EQ(new_reagent_barcode(db(), always_taken), "");
  EXPECT_EQ(draws, kMaxBarcodeDraws);
}

TEST_F(ReagentBarcodesTest, BatchGivesTheListedReagentsDistinctValidNumbers) {
  std::vector<qint64> chemistry;
  // The first reagent already has a number, so the batch must also replace an existing barcode.
  for (int i = 0; i < 40; ++i) chemistry.push_back(reagent(QString("生化%1").arg(i), "生化", i == 0 ? "12345" : ""));
  const qint64 other = reagent("乙肝", "免疫", "9625168100006");
  // A draw sequence full of repeats: each repeat must be drawn again, never given twice.
  std::deque<int> numbers;
  // Gives 10000, 10000, 10000, 10001, 10001, 10002 and so on: 40 different values up to 10039. The
  // other group holds the barcode of 10000, which leaves 39 free ones, so the 90000 added last
  // serves the fortieth reagent.
  for (int i = 0; i < 40; ++i) numbers.insert(numbers.end(), {10000 + i / 2, 10000 + i});
  numbers.push_back(90000);

  const BatchBarcodeOutcome outcome = define_batch_barcodes(db(), chemistry, scripted_draw(numbers));
  ASSERT_TRUE(outcome.ok);
  EXPECT_EQ(outcome.numbered.size(), chemistry.size());
  EXPECT_TRUE(outcome.not_numbered.empty());
  QSet<QString> codes;
  for (qint64 id : chemistry) {
    const QString code = barcode_of(id);
    EXPECT_TRUE(is_reagent_barcode(code)) << code.toStdString();
    codes.insert(code);
  }
  EXPECT_EQ(codes.size(), int(chemistry.size()));
  EXPECT_FALSE(codes.contains("9625168100006"));     // the other group's number was seen as taken
  EXPECT_EQ(barcode_of(other), "9625168100006");     // and kept
  EXPECT_EQ(db().scalar("SELECT 操作事项 FROM 用户操作信息 WHERE 操作类别 = '试剂编辑' ORDER BY ID DESC").toString(),
            "批量定义试剂条码信息");
}

TEST_F(ReagentBarcodesTest, BatchReportsReagentsThatGotNoNumber) {
  const qint64 first = reagent("A", "生化", "old-a");
  const qint64 second = reagent("B", "生化", "old-b");
  // One number only: the second reagent cannot get a free one.
  const BatchBarcodeOutcome outcome = define_batch_barcodes(db(), {first, second, 9999}, scripted_draw({55555}));
  ASSERT_TRUE(outcome.ok);
  ASSERT_EQ(outcome.numbered.size(), 1u);
  EXPECT_EQ(outcome.numbered[0], (std::pair<qint64, QString>{first, barcode_for_draw(55555)}));
  EXPECT_EQ(outcome.not_numbered, (std::vector<qint64>{second, 9999}));
  EXPECT_EQ(barcode_of(second), "old-b");
}

}  // namespace
