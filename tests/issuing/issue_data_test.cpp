/*
 * Runs the stock search, the issue of a batch and the slip queries directly against a seeded
 * database, with no page involved. A test receives batches, turns the stock row of one into an
 * IssueLine with line_of and hands that to issue_stock, or reads the listings back through the
 * search and slip functions. Outcomes are checked in 试剂变动, 库存表 and the log as well as in the
 * returned result. Because line_of copies the stock row as it stands, the order of building a line
 * and changing the stock matters.
 */
#include <gtest/gtest.h>

#include "core/installation.h"
#include "issuing/issue_data.h"
#include "support/fixture.h"
#include "support/store_seed.h"

using namespace testing_support;
using namespace issuing;
using movements::MovementKind;

namespace {

class IssueDataTest : public AppFixture {
 protected:
  // The department key is kept because line_of needs it; the recipient is seeded but its key is
  // not, since a line carries the person by name.
  void SetUp() override {
    AppFixture::SetUp();
    seed_store(db());
    department = StoreSeed(db()).lookup(1, "检验科", 1);
    StoreSeed(db()).lookup(2, "张三", 1);
  }

  // Supplier and storage place are fixed here, so the tests can compare them as literals; the
  // receipt date is left to the seed's default.
  SeedBatch receive(int reagent, const QString& batch, const QDate& expiry, double quantity, double price = 10) {
    return StoreSeed(db()).receive({.reagent = reagent, .supplier = kSupplierJia, .batch = batch, .expiry = expiry,
                         .quantity = quantity, .price = price, .place = "冷藏柜"});
  }

  // The stock row must still exist when this is called, so a line for a batch that another issue
  // will use up has to be built beforehand. The quantity is not compared with the stock, which
  // lets a test ask for more than there is.
  IssueLine line_of(const SeedBatch& batch, double quantity) {
    const auto rs = db().query("SELECT 试剂ID, 批号, 有效期, 单价, 供应商ID, 存放地点 FROM 库存表 WHERE 入库ID = ?",
                               {batch.movement});
    IssueLine l;
    l.slip_number = "[出]20170311-001";
    l.issue_date = kSeedDay;
    l.reagent_id = rs.integer(0, 0);
    l.batch = rs.text(0, 1);
    l.expiry = rs.text(0, 2);
    l.price = rs.number(0, 3);
    l.supplier_id = rs.integer(0, 4);
    l.storage_place = rs.text(0, 5);
    l.quantity = quantity;
    l.department = "检验科";
    l.department_id = department;
    l.person = "张三";
    l.operator_id = 1;
    // The receipt's movement key is what ties the line to one batch, even where two receipts share
    // reagent and batch number.
    l.inbound_id = batch.movement;
    l.maker_id = "1";
    return l;
  }

  int count(const QString& sql) { return db().scalar(sql).toInt(); }

  // Gives -1 once the stock row is gone, which keeps a deleted row apart from one that stands at
  // 0.
  double stock_of(const SeedBatch& b) { return StoreSeed(db()).stock_of(b.movement); }

  // Key of 检验科 as the seed handed it out; tests compare with this field rather than with a fixed
  // number.
  qint64 department = 0;
};

TEST_F(IssueDataTest, SearchListsStockAboveZeroByPinyinThenExpiryInOneQuery) {
  // LATE goes in before EARLY, so a listing in order of receipt would fail the expiry check.
  receive(kHepatitisB, "LATE", {2019, 1, 1}, 3);
  receive(kHepatitisB, "EARLY", {2017, 1, 1}, 2);
  const SeedBatch empty = receive(kHepatitisB, "EMPTY", {2018, 1, 1}, 1);
  // Sets the quantity by hand because issuing the last unit would delete the row, and the search
  // has to skip a row that is present with 0.
  exec_ok(db(), "UPDATE 库存表 SET 数量 = 0 WHERE 入库ID = ?", {empty.movement});
  receive(kHepatitisC, "C1", {2018, 1, 1}, 5);
  receive(kHiv, "H1", {2018, 6, 1}, 4);  // no maker row
  receive(kGlucose, "G1", {2018, 1, 1}, 1);

  const auto by_code = search_stock(db(), StockColumn::PinyinCode, "GB");  // YGBMKY only
  ASSERT_EQ(by_code.size(), 2u);
  EXPECT_EQ(by_code[0].batch, "EARLY");
  EXPECT_EQ(by_code[1].batch, "LATE");
  EXPECT_EQ(by_code[0].name, "乙肝表面抗原");
  EXPECT_EQ(by_code[0].maker_name, "科华生物");
  EXPECT_EQ(by_code[0].maker_id, "1");
  EXPECT_EQ(by_code[0].expiry, "2017-01-01 00:00:00");
  EXPECT_DOUBLE_EQ(by_code[0].quantity, 2);

  // Reagents in pinyin order: HIV抗体 (Latin letters first), 丙肝抗体 (bing), 血糖试剂 (xue),
  // 乙肝表面抗原 (yi), each by expiry; one letter or more, on either engine.
  const std::pair<QString, QStringList> by_pinyin[] = {{"96251", {"C1", "G1", "EARLY", "LATE"}},
                                                       {"9", {"H1", "C1", "G1", "EARLY", "LATE"}}};
  // The text matches anywhere in the barcode: 6901234567892 has its 9 in second place, so H1 is
  // found by "9" but not by "96251".
  for (const auto& [text, expected] : by_pinyin) {
    QStringList batches;
    for (const StockLine& l : search_stock(db(), StockColumn::Barcode, text)) batches << l.batch;
    EXPECT_EQ(batches, expected) << text.toStdString();
  }

  // A reagent without a maker row must stay in the listing with both maker fields empty, not drop
  // out of it.
  const auto by_barcode = search_stock(db(), StockColumn::Barcode, "6901234567892");
  ASSERT_EQ(by_barcode.size(), 1u);
  EXPECT_EQ(by_barcode[0].maker_id, "");
  EXPECT_EQ(by_barcode[0].maker_name, "");

  // Starts as false so that the last check proves the search itself reported success; an empty
  // result alone could also mean a failed read.
  bool ok = false;
  EXPECT_TRUE(search_stock(db(), StockColumn::PinyinCode, "%", &ok).empty());  // taken literally
  EXPECT_TRUE(ok);
}

TEST_F(IssueDataTest, FoundStockReadsItsRowsBlockByBlockInListingOrder) {
  // Keys of several digits, as the server hands them over in one text per reagent.
  ASSERT_GT(db().insert("INSERT INTO 库存表 (库存ID, 数量) VALUES (?, 0)", {qint64(987654)}), 0);
  exec_ok(db(), "DELETE FROM 库存表 WHERE 库存ID = 987654");
  // Received from B5 down to B1, so the stock keys run against the expiry order. B1 expires on
  // 2017-01-01 with 1 in stock, B5 on 2017-05-01 with 5.
  for (int i = 5; i >= 1; --i) receive(kHepatitisB, QStringLiteral("B%1").arg(i), {2017, i, 1}, i);
  receive(kHepatitisC, "C1", {2018, 1, 1}, 5);

  bool ok = false;
  const FoundStock all = search_found_stock(db(), StockColumn::Barcode, "96251", &ok);
  ASSERT_TRUE(ok);
  ASSERT_EQ(all.size(), 6);
  std::vector<qint64> ids;
  // The keys are collected in listing order: C1 first, then B1 to B5.
  for (int i = 0; i < all.size(); ++i) ids.push_back(all.line(i).stock_id);

  // Blocks of two, read only when asked, after the third batch was used up elsewhere.
  const FoundStock blocks(db(), ids, 2);
  // The blocks are (C1, B1), (B2, B3) and (B4, B5). B2 goes after the object is built and before
  // its block is read, so had the rows been read on construction it would still show.
  exec_ok(db(), "DELETE FROM 库存表 WHERE 批号 = 'B2'");
  // The missing batch leaves a blank at index 2, and B3 stays at index 3 instead of moving up.
  const QStringList expected = {"C1", "B1", "", "B3", "B4", "B5"};
  for (int i = 0; i < blocks.size(); ++i) {
    EXPECT_EQ(blocks.line(i).batch, expected[i]) << i;
    // A stock_id of 0 marks a row whose batch is gone, so the key and the batch text must be blank
    // together.
    EXPECT_EQ(blocks.line(i).stock_id != 0, !expected[i].isEmpty()) << i;
  }
  EXPECT_DOUBLE_EQ(blocks.line(5).quantity, 5);
  EXPECT_EQ(blocks.line(6).stock_id, 0);  // past the end
}

TEST_F(IssueDataTest, ASearchLongerThanABlockKeepsEachListedRowsBatchWhileStockChanges) {
  ASSERT_GT(db().insert("INSERT INTO 库存表 (库存ID, 数量) VALUES (?, 0)", {qint64(987654)}), 0);
  exec_ok(db(), "DELETE FROM 库存表 WHERE 库存ID = 987654");
  for (int i = 5; i >= 1; --i) receive(kHepatitisB, QStringLiteral("B%1").arg(i), {2017, i, 1}, i);
  receive(kHepatitisC, "C1", {2018, 1, 1}, 5);
  const auto batches = [](const FoundStock& found) {
    QStringList out;
    for (int i = 0; i < found.size(); ++i) out << found.line(i).batch;
    return out;
  };

  bool ok = false;
  EXPECT_EQ(batches(search_found_stock(db(), StockColumn::Name, "肝", &ok, 2)),
            QStringList({"C1", "B1", "B2", "B3", "B4", "B5"}));
  ASSERT_TRUE(ok);
  // Six lines are found: a block of 6 is filled exactly and a block of 5 leaves one over. The size
  // has to be 6 in both cases.
  EXPECT_EQ(search_found_stock(db(), StockColumn::Name, "肝", &ok, 6).size(), 6);
  EXPECT_EQ(search_found_stock(db(), StockColumn::Name, "肝", &ok, 5).size(), 6);

  // Listed, then B1 and B3 used up and an earlier B0 received before the rows past the first
  // block are shown. The server has read the first block with the search.
  const FoundStock found = search_found_stock(db(), StockColumn::Name, "肝", &ok, 2);
  ASSERT_TRUE(ok);
  exec_ok(db(), "DELETE FROM 库存表 WHERE 批号 IN ('B1', 'B3')");
  receive(kHepatitisB, "B0", {2016, 1, 1}, 1);
  const QStringList shown = batches(found);
  // On PostgreSQL C1 and B1 were read with the search, so B1 still shows, and the later rows come
  // from the stock as it is now, B0 included. On the other engine the search fixed the keys alone:
  // B1 and B3 turn blank and B0 has no place.
  EXPECT_EQ(shown, db().is_postgresql() ? QStringList({"C1", "B1", "B0", "B2", "B4", "B5"})
                                        : QStringList({"C1", "", "B2", "", "B4", "B5"}));
  EXPECT_EQ(batches(found), shown);  // a row keeps its batch
}

TEST_F(IssueDataTest, AnIssueWritesMovementStockAndLogTogetherAndTheLastUnitsDeleteTheRow) {
  const SeedBatch batch = receive(kHepatitisB, "B1", {2018, 1, 1}, 3, 12.5);

  const IssueResult first = issue_stock(db(), line_of(batch, 1), QStringLiteral("出库[乙肝表面抗原]1盒"));
  ASSERT_EQ(first.status, IssueStatus::Done);
  EXPECT_DOUBLE_EQ(first.stock, 2);
  EXPECT_FALSE(first.used_up);
  EXPECT_DOUBLE_EQ(stock_of(batch), 2);
  const auto m = db().query(
      "SELECT 变动标志, 单号, 登记日期, 试剂ID, 批号, 有效期, 数量, 单价, 认领部门, 认领人, 供应商ID, 操作者ID, 入库ID, "
      "存放地点, 厂家ID, 库存部门ID, 申领入库 FROM 试剂变动 WHERE 变动ID = ?",
      {first.movement_id});
  ASSERT_EQ(m.size(), 1);
  // Compared as text in the column order of the query. The first value is the issue kind, the last
  // one says that the department has not confirmed the receipt, and dates carry a midnight time.
  const QStringList expected = {"2", "[出]20170311-001", "2017-03-11 00:00:00", "1", "B1", "2018-01-01 00:00:00",
                                "1", "12.5", "检验科", "张三", "1", "1", QString::number(batch.movement), "冷藏柜",
                                "1", QString::number(department), "0"};
  QStringList stored;
  for (int c = 0; c < expected.size(); ++c) stored << m.text(0, c);
  EXPECT_EQ(stored, expected);
  EXPECT_EQ(log_items(), QStringList({"试剂出库|出库[乙肝表面抗原]1盒"}));

  // The barcode path writes no log row.
  const IssueResult rest = issue_stock(db(), line_of(batch, 2), std::nullopt);
  ASSERT_EQ(rest.status, IssueStatus::Done);
  EXPECT_TRUE(rest.used_up);
  EXPECT_DOUBLE_EQ(stock_of(batch), -1);
  EXPECT_EQ(count("SELECT COUNT(*) FROM 试剂变动 WHERE 变动标志 = '2'"), 2);
  EXPECT_EQ(log_items().size(), 1);
}

TEST_F(IssueDataTest, RemaindersFollowTheTolerance) {
  struct Case {
    double stock, quantity;
    IssueStatus status;
    double left;  // -1: the row is gone
  } cases[] = {
      {122.4567, 1, IssueStatus::Done, 121.4567},
      {0.1 + 0.2, 0.3, IssueStatus::Done, -1},    // within 1e-7 of nothing left
      {2, 2 + 5e-8, IssueStatus::Done, -1},       // a hair above the stock still counts as equal
      {2, 2.001, IssueStatus::OverStock, 2},
  };
  // The batches share the name G, yet each issue reaches its own one because line_of selects by
  // the receipt key.
  for (const Case& c : cases) {
    const SeedBatch batch = receive(kGlucose, "G", {2018, 1, 1}, c.stock);
    // Counted after the receipt, which writes a movement of its own, so a refused issue must leave
    // exactly this number.
    const int movements_before = count("SELECT COUNT(*) FROM 试剂变动");
    // 0.1 + 0.2 less 0.3 leaves about 5.6e-17, and 2 less 2.00000005 gives -5e-8; both lie within
    // 1e-7 of zero, so the row goes. 2.001 is over by 0.001 and is refused.
    const IssueResult r = issue_stock(db(), line_of(batch, c.quantity), QStringLiteral("出库"));
    EXPECT_EQ(r.status, c.status) << c.stock << " - " << c.quantity;
    EXPECT_NEAR(stock_of(batch), c.left, 1e-9) << c.stock << " - " << c.quantity;
    if (c.status == IssueStatus::OverStock) {
      EXPECT_DOUBLE_EQ(r.stock, c.stock);
      EXPECT_EQ(count("SELECT COUNT(*) FROM 试剂变动"), movements_before);  // nothing written
    }
  }
}

TEST_F(IssueDataTest, TwoConnectionsCannotBothIssueTheLastUnitsOfOneBatch) {
  const SeedBatch batch = receive(kHepatitisB, "B1", {2018, 1, 1}, 2);
  const auto other_connection = open_second_connection();
  platform::Database& other = *other_connection;
  // Both workstations listed the batch with 2 in stock.
  const IssueLine here = line_of(batch, 2);
  const IssueLine there = line_of(batch, 2);

  const IssueResult first = issue_stock(db(), here, QStringLiteral("出库[乙肝表面抗原]2盒"));
  // The calls run one after the other, so this shows that issue_stock reads the stock again and
  // does not rely on what was listed: 0 is left, and 2 are refused.
  const IssueResult second = issue_stock(other, there, QStringLiteral("出库[乙肝表面抗原]2盒"));
  EXPECT_EQ(first.status, IssueStatus::Done);
  EXPECT_EQ(second.status, IssueStatus::OverStock);
  EXPECT_DOUBLE_EQ(second.stock, 0);
  EXPECT_EQ(count("SELECT COUNT(*) FROM 试剂变动 WHERE 变动标志 = '2'"), 1);
  EXPECT_EQ(count("SELECT COUNT(*) FROM 库存表"), 0);
  EXPECT_EQ(log_items().size(), 1);
}

// Number 002 is seeded before 001, and a loss is dated 2015, so neither the order of entry nor the
// other kind can pass unnoticed in the tree.
TEST_F(IssueDataTest, SlipTreeReadsYearsMonthsAndLeavesOfTheKindOnly) {
  StoreSeed seed(db());
  const SeedBatch a = receive(kHepatitisB, "A", {2020, 1, 1}, 100, 2.5);
  const qint64 clerk = seed.user({.name = "李四"});
  seed.issue({.batch = a.movement, .quantity = 2, .slip = "[出]20160105-001", .date = {2016, 1, 5},
              .department = "检验科", .person = "张三"});
  seed.issue({.batch = a.movement, .quantity = 1, .slip = "[出]20170311-002", .date = {2017, 3, 11},
              .department = "急诊科", .person = "王五", .operator_id = clerk});
  seed.issue({.batch = a.movement, .quantity = 3, .slip = "[出]20170311-001", .date = {2017, 3, 11},
              .department = "检验科", .person = "张三", .operator_id = 99});
  seed.issue({.batch = a.movement, .quantity = 1, .slip = "[出]20170402-001", .date = {2017, 4, 2},
              .department = "检验科", .person = "张三"});
  seed.loss({.batch = a.movement, .quantity = 1, .date = {2015, 6, 1}, .reason = "破损"});

  EXPECT_EQ(movement_years(db(), MovementKind::Issuing), std::vector<int>({2016, 2017}));
  EXPECT_EQ(movement_years(db(), MovementKind::Loss), std::vector<int>({2015}));
  EXPECT_EQ(movement_months(db(), MovementKind::Issuing, 2017), std::vector<int>({3, 4}));
  EXPECT_TRUE(movement_months(db(), MovementKind::Issuing, 2018).empty());
  EXPECT_EQ(month_leaves(db(), MovementKind::Issuing, SlipOrganisation::SlipNumber, 2017, 3),
            std::vector<QString>({"[出]20170311-001", "[出]20170311-002"}));
  // Departments in pinyin order: 急诊科 (ji zhen) before 检验科 (jian yan), though their initials
  // JZK and JYK stand the other way round.
  EXPECT_EQ(month_leaves(db(), MovementKind::Issuing, SlipOrganisation::Department, 2017, 3),
            std::vector<QString>({"急诊科", "检验科"}));

  // Without a month the whole year is read: two lines in March and one in April. With month 3 the
  // April line falls away.
  EXPECT_EQ(period_lines(db(), MovementKind::Issuing, 2017).size(), 3u);
  EXPECT_EQ(period_lines(db(), MovementKind::Issuing, 2017, 3).size(), 2u);
  // 张三 also has lines in January 2016 and April 2017, so the single hit shows that person, year
  // and month are applied together.
  const auto zhang = organisation_lines(db(), MovementKind::Issuing, SlipOrganisation::Person, "张三", 2017, 3);
  ASSERT_EQ(zhang.size(), 1u);
  EXPECT_EQ(zhang[0].slip_number, "[出]20170311-001");

  const auto slip = slip_lines(db(), "[出]20170311-002");
  ASSERT_EQ(slip.size(), 1u);
  EXPECT_EQ(slip[0].name, "乙肝表面抗原");
  EXPECT_EQ(slip[0].specification, "48人份");
  EXPECT_EQ(slip[0].unit, "盒");
  EXPECT_EQ(slip[0].group, "免疫");
  EXPECT_EQ(slip[0].operator_name, "李四");
  // One unit at 2.5.
  EXPECT_DOUBLE_EQ(slip[0].amount(), 2.5);
  EXPECT_EQ(slip[0].inbound_id, a.movement);
  // An operator who is no user leaves the name empty and the line listed.
  EXPECT_EQ(slip_lines(db(), "[出]20170311-001").at(0).operator_name, "");
}

}  // namespace
