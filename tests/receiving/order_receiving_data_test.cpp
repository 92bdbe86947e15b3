// The statements behind receiving purchase orders: the tree by state, an order's lines, the
// write-backs of line editing, deleting an order and receiving one line.
#include <gtest/gtest.h>

#include <functional>

#include "catalogue/reagent_data.h"
#include "receiving/order_receiving_data.h"
#include "support/fixture.h"
#include "support/store_seed.h"

using namespace testing_support;
using receiving::OrderReceipt;
using receiving::OrderReceiptStatus;
using receiving::OrderState;

namespace {

// Calls the receiving functions directly on a seeded database, without a window. line() stores an
// order line and receipt() builds a receipt that is accepted as it stands, so a test changes only
// the field it is about.
class OrderReceivingDataTest : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    seed_store(db());
  }
  // Returns the new line's ID. State "1" is open and "2" received. 到货数量 is left null, which is
  // what makes an open line offer its ordered quantity.
  qint64 line(const QString& order, const QString& time, int reagent, int supplier, int sequence,
              const QString& state = "1", double quantity = 2, double price = 10) {
    return db().insert(
        "INSERT INTO 订单明细 (订单号, 下单时间, 试剂ID, 供应商ID, 序号, 转入库, 拟采购量, 单价, 下单人员) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
        {order, time, reagent, supplier, sequence, state, quantity, price, "管理员"});
  }
  QString state_of(qint64 id) {
    return db().scalar("SELECT 转入库 FROM 订单明细 WHERE ID = ?", {id}).toString();
  }
  // The table name is joined into the text because a placeholder can stand only for a value; pass
  // literals.
  int count(const QString& table) { return db().scalar("SELECT COUNT(*) FROM " + table).toInt(); }
  // Quantity and price are texts, so a receipt can also carry something that is no number. 3 at
  // 12.50 differs from the 2 at 10 that line() stores, which lets a test tell what was received
  // from what was ordered.
  OrderReceipt receipt(qint64 line_id) {
    OrderReceipt r;
    r.line_id = line_id;
    r.slip_number = "[入]20170311-001";
    r.receiving_date = kSeedDay;
    r.reagent_id = kHepatitisB;
    r.maker_id = "1";
    r.supplier_id = QString::number(kSupplierJia);
    r.invoice = "F 01";
    r.batch = "B7";
    r.expiry = QDate(2018, 2, 28);
    r.quantity_text = "3";
    r.price_text = "12.50";
    r.storage_place = "冷藏柜";
    r.operator_id = 1;
    r.outer_package = "完好";
    r.inner_package = "完好";
    r.acceptance = "合格";
    r.log_event = "订单转入库试剂[乙肝表面抗原]3盒";
    return r;
  }
};

TEST_F(OrderReceivingDataTest, TreeListsYearsMonthsAndOrdersOfEachState) {
  // D1 has one open and one received line, so 2016 has to appear under both states, while 2017 has
  // only open lines.
  line("D1", "2016-12-05 09:00:00", kHepatitisB, kSupplierJia, 1);
  line("D1", "2016-12-05 09:00:00", kHepatitisC, kSupplierJia, 2, "2");
  line("D2", "2017-03-01 10:00:00", kGlucose, kSupplierYi, 3);
  line("D3", "2017-03-20 10:00:00", kGlucose, kSupplierYi, 4);

  EXPECT_EQ(receiving::order_years_of_state(db(), OrderState::Open), (std::vector<int>{2016, 2017}));
  EXPECT_EQ(receiving::order_years_of_state(db(), OrderState::Received), (std::vector<int>{2016}));
  EXPECT_EQ(receiving::order_months_of_state(db(), OrderState::Open, 2017), (std::vector<int>{3}));
  EXPECT_EQ(receiving::order_numbers_of_state(db(), OrderState::Open, 2017, 3), (QStringList{"D2", "D3"}));
  // A partly received order shows under both states.
  EXPECT_EQ(receiving::order_numbers_of_state(db(), OrderState::Open, 2016, 12), QStringList{"D1"});
  EXPECT_EQ(receiving::order_numbers_of_state(db(), OrderState::Received, 2016, 12), QStringList{"D1"});
  EXPECT_TRUE(receiving::order_months_of_state(db(), OrderState::Received, 2017).empty());
}

// The last place, batch and expiry come from the reagent's most recent receipt: NEW, two days
// before the seed day, wins over OLD, nine days before it.
TEST_F(OrderReceivingDataTest, LinesComeInPositionOrderWithNamesAndTheLatestReceipt) {
  StoreSeed seed(db());
  seed.receive({.reagent = kHepatitisB, .supplier = kSupplierJia, .date = kSeedDay.addDays(-9), .batch = "OLD",
                .expiry = QDate(2017, 6, 1), .place = "常温柜"});
  seed.receive({.reagent = kHepatitisB, .supplier = kSupplierJia, .date = kSeedDay.addDays(-2), .batch = "NEW",
                .expiry = QDate(2018, 1, 31), .place = "冷藏柜"});
  // Stored before the other line but with the higher 序号, 5 against 4, so a result in order of
  // insertion or of ID would fail.
  const qint64 second = line("D1", "2017-03-01 10:00:00", kHepatitisB, kSupplierJia, 5);
  const qint64 first = line("D1", "2017-03-01 10:00:00", kHiv, 0, 4);  // no supplier, no maker, never received

  // Starts as false, so the read itself has to report success; an empty list alone would not tell
  // a failed read from an order without lines.
  bool ok = false;
  const auto lines = receiving::order_lines_of_state(db(), "D1", OrderState::Open, &ok);
  ASSERT_TRUE(ok);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].line_id, first);
  EXPECT_EQ(lines[0].supplier_id, "");
  EXPECT_EQ(lines[0].maker_id, "");
  EXPECT_EQ(lines[0].last_place, "");
  EXPECT_EQ(lines[0].last_batch, "");
  EXPECT_EQ(lines[1].line_id, second);
  EXPECT_EQ(lines[1].reagent_name, "乙肝表面抗原");
  EXPECT_EQ(lines[1].supplier_id, QString::number(kSupplierJia));
  EXPECT_EQ(lines[1].maker_name, "科华生物");
  EXPECT_EQ(lines[1].last_place, "冷藏柜");
  EXPECT_EQ(lines[1].last_batch, "NEW");
  EXPECT_EQ(lines[1].last_expiry.date(), QDate(2018, 1, 31));
  EXPECT_TRUE(receiving::order_lines_of_state(db(), "D1", OrderState::Received).empty());
}

// One call has to leave a movement, a stock row, the marked line and a log entry. The later calls
// for the same line must report why they did nothing, and the counts at the end show that they
// added no rows.
TEST_F(OrderReceivingDataTest, ReceivingALineWritesEverythingOnceAndMarksIt) {
  const qint64 id = line("D1", "2017-03-01 10:00:00", kHepatitisB, kSupplierJia, 1);
  ASSERT_EQ(receiving::receive_order_line(db(), receipt(id)), OrderReceiptStatus::Received);

  const platform::ResultSet m = db().query(
      "SELECT 单号, 发票号, 批号, 数量, 单价, 供应商ID, 厂家ID, 存放地点, 变动ID FROM 试剂变动 WHERE 变动标志 = '1'");
  ASSERT_EQ(m.size(), 1);
  EXPECT_EQ(m.text(0, 0), "[入]20170311-001");
  // The movement stores the invoice with "NO:" in front, while the order line below keeps it as
  // entered, "F 01".
  EXPECT_EQ(m.text(0, 1), "NO:F 01");
  EXPECT_EQ(m.text(0, 2), "B7");
  EXPECT_DOUBLE_EQ(m.number(0, 3), 3);
  EXPECT_DOUBLE_EQ(m.number(0, 4), 12.5);
  EXPECT_EQ(m.integer(0, 5), kSupplierJia);
  EXPECT_EQ(m.integer(0, 6), 1);
  EXPECT_EQ(m.text(0, 7), "冷藏柜");
  // The stock row is tied to its movement: 入库ID holds the movement's 变动ID. The bare SELECT is
  // enough because this receipt made the only stock row.
  EXPECT_EQ(db().scalar("SELECT 入库ID FROM 库存表").toLongLong(), m.integer(0, 8));
  const platform::ResultSet l = db().query("SELECT 转入库, 发票号, 批号, 有效期 FROM 订单明细 WHERE ID = ?", {id});
  EXPECT_EQ(l.text(0, 0), "2");
  EXPECT_EQ(l.text(0, 1), "F 01");
  EXPECT_EQ(l.text(0, 2), "B7");
  // The expiry is a plain date in the receipt but is read back with a midnight time.
  EXPECT_EQ(l.text(0, 3), "2018-02-28 00:00:00");
  EXPECT_TRUE(log_items().contains("试剂入库|订单转入库试剂[乙肝表面抗原]3盒"));

  // Received meanwhile (or twice): nothing more is written.
  EXPECT_EQ(receiving::receive_order_line(db(), receipt(id)), OrderReceiptStatus::AlreadyReceived);
  // Gone with its order: not received either.
  exec_ok(db(), "DELETE FROM 订单明细 WHERE ID = ?", {id});
  EXPECT_EQ(receiving::receive_order_line(db(), receipt(id)), OrderReceiptStatus::LineGone);
  EXPECT_EQ(count("试剂变动"), 1);
  EXPECT_EQ(count("库存表"), 1);
}

// Follows one line through both quantities: 30 ordered, arrival first set to 30, then corrected to
// 20 and received. 拟采购量 must stay 30 throughout, while 到货数量, the movement and the quantity listed
// afterwards are 20.
TEST_F(OrderReceivingDataTest, ALineKeepsWhatWasOrderedAndRecordsWhatArrived) {
  const qint64 id = line("D1", "2017-03-01 10:00:00", kHepatitisB, kSupplierJia, 1, "1", 30);
  exec_ok(db(), "UPDATE 订单明细 SET 到货数量 = 拟采购量 WHERE ID = ?", {id});
  // Reads the line from the database on each call, so it shows the effect of the write just before
  // it. at(0) throws if the order has no open line left.
  const auto quantity = [this] { return receiving::order_lines_of_state(db(), "D1", OrderState::Open).at(0).quantity; };
  EXPECT_DOUBLE_EQ(quantity(), 30);
  // Twenty came: the line shows them for receiving, the order still says thirty.
  ASSERT_TRUE(receiving::set_order_line_arrival(db(), id, 20));
  EXPECT_DOUBLE_EQ(quantity(), 20);
  OrderReceipt r = receipt(id);
  // receipt() says 3; the quantity received is the one in this text, not the arrival stored on the
  // line.
  r.quantity_text = "20";
  ASSERT_EQ(receiving::receive_order_line(db(), r), OrderReceiptStatus::Received);
  const platform::ResultSet l = db().query("SELECT 拟采购量, 到货数量 FROM 订单明细 WHERE ID = ?", {id});
  EXPECT_DOUBLE_EQ(l.number(0, 0), 30);
  EXPECT_DOUBLE_EQ(l.number(0, 1), 20);
  EXPECT_DOUBLE_EQ(db().scalar("SELECT 数量 FROM 试剂变动").toDouble(), 20);
  EXPECT_DOUBLE_EQ(receiving::order_lines_of_state(db(), "D1", OrderState::Received).at(0).quantity, 20);
  EXPECT_FALSE(receiving::set_order_line_arrival(db(), id, 30));  // received: no more changes

  // A regrouped line has no arrival yet: it offers what was ordered and records what is received.
  const qint64 regrouped = line("D2", "2017-03-01 10:00:00", kGlucose, kSupplierJia, 2, "1", 5);
  // 到货数量 is still null here, so the listed quantity falls back to 拟采购量, 5. Receiving then fills
  // 到货数量 from the receipt.
  EXPECT_DOUBLE_EQ(receiving::order_lines_of_state(db(), "D2", OrderState::Open).at(0).quantity, 5);
  r = receipt(regrouped);
  // receipt() names 乙肝表面抗原, but this line is for 血糖试剂.
  r.reagent_id = kGlucose;
  r.quantity_text = "5";
  ASSERT_EQ(receiving::receive_order_line(db(), r), OrderReceiptStatus::Received);
  EXPECT_DOUBLE_EQ(db().scalar("SELECT 到货数量 FROM 订单明细 WHERE ID = ?", {regrouped}).toDouble(), 5);
}

TEST_F(OrderReceivingDataTest, ALineOfAReagentDeletedMeanwhileStaysOpenAndWritesNothing) {
  const qint64 id = line("D1", "2017-03-01 10:00:00", kHepatitisB, kSupplierJia, 1);
  const auto other = open_second_connection();
  // The program refuses while the line names it; an older program's deletion did not.
  ASSERT_EQ(catalogue::delete_reagent(*other, kHepatitisB, "乙肝表面抗原"), catalogue::DeleteOutcome::InUse);
  // Plain SQL goes round the check that has just answered InUse, and leaves an order line whose
  // reagent no longer exists.
  ASSERT_TRUE(other->exec("DELETE FROM 试剂信息表 WHERE 试剂ID = ?", {kHepatitisB}));
  EXPECT_EQ(receiving::receive_order_line(db(), receipt(id)), OrderReceiptStatus::ReagentDeleted);
  EXPECT_EQ(state_of(id), "1");
  // The receipt carried batch B7, so an empty batch shows that the line was not partly filled in
  // before the receipt was given up.
  EXPECT_EQ(db().scalar("SELECT 批号 FROM 订单明细 WHERE ID = ?", {id}).toString(), "");
  EXPECT_EQ(count("试剂变动"), 0);
  EXPECT_EQ(count("库存表"), 0);
}

// Each case spoils one field of an otherwise acceptable receipt, so a refusal can come only from
// that field. Refused whole means that the line stays open and neither a movement nor a stock row
// is left behind.
TEST_F(OrderReceivingDataTest, LinesTheOldDatabaseWouldRefuseAreRefusedWhole) {
  struct Case {
    const char* what;
    std::function<void(OrderReceipt&)> change;
  };
  const Case cases[] = {
      {"no supplier row", [](OrderReceipt& r) { r.supplier_id = ""; }},
      {"no maker", [](OrderReceipt& r) { r.maker_id = ""; }},
      {"quantity no number", [](OrderReceipt& r) { r.quantity_text = "3盒"; }},
      {"price empty", [](OrderReceipt& r) { r.price_text = ""; }},
      {"no expiry", [](OrderReceipt& r) { r.expiry = QDate(); }},
      {"batch too long", [](OrderReceipt& r) { r.batch = QString(256, 'x'); }},
      {"worth more than ten million",
       [](OrderReceipt& r) {
         // 2 × 5000000.01 = 10000000.02, just above ten million, although the price alone is well
         // below it: the limit applies to the product.
         r.quantity_text = "2";
         r.price_text = "5000000.01";
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Every case gets a new line, so an earlier case cannot affect the state checked here. The
    // earlier lines stay in D1.
    const qint64 id = line("D1", "2017-03-01 10:00:00", kHepatitisB, kSupplierJia, 1);
    OrderReceipt r = receipt(id);
    c.change(r);
    EXPECT_EQ(receiving::receive_order_line(db(), r), OrderReceiptStatus::Refused);
    EXPECT_EQ(state_of(id), "1");
  }
  // Checked once after the loop, so a row written by any of the cases would be found.
  EXPECT_EQ(count("试剂变动"), 0);
  EXPECT_EQ(count("库存表"), 0);
}

TEST_F(OrderReceivingDataTest, EditingWritesBackOnlyOpenLinesAndDeletingKeepsReceivedOnes) {
  const qint64 open = line("D1", "2017-03-01 10:00:00", kHepatitisB, kSupplierJia, 1);
  const qint64 done = line("D1", "2017-03-01 10:00:00", kHepatitisC, kSupplierJia, 2, "2");
  EXPECT_TRUE(receiving::set_order_line_arrival(db(), open, 3));
  EXPECT_TRUE(receiving::set_order_line_price(db(), open, 12.5));
  EXPECT_FALSE(receiving::set_order_line_arrival(db(), done, 9));
  EXPECT_DOUBLE_EQ(db().scalar("SELECT 到货数量 FROM 订单明细 WHERE ID = ?", {open}).toDouble(), 3);
  EXPECT_DOUBLE_EQ(db().scalar("SELECT 单价 FROM 订单明细 WHERE ID = ?", {open}).toDouble(), 12.5);
  // line() never sets 到货数量, so null proves that the refused 9 was not written to the received
  // line.
  EXPECT_TRUE(db().scalar("SELECT 到货数量 FROM 订单明细 WHERE ID = ?", {done}).isNull());

  // Each ID is followed by its new position: the open line goes from 1 to 2 and the received one
  // from 2 to 1. Unlike quantity and price, the position of a received line may change.
  EXPECT_TRUE(receiving::set_order_line_sequences(db(), open, 2, done, 1));
  EXPECT_EQ(db().scalar("SELECT 序号 FROM 订单明细 WHERE ID = ?", {open}).toInt(), 2);
  EXPECT_EQ(db().scalar("SELECT 序号 FROM 订单明细 WHERE ID = ?", {done}).toInt(), 1);

  // The result is the number of lines deleted. Both IDs are passed but only the open line goes, so
  // it is 1, and the received line stays as the record of what came in.
  EXPECT_EQ(receiving::delete_open_order_lines(db(), {open, done}), 1);
  EXPECT_EQ(count("订单明细"), 1);
  EXPECT_EQ(state_of(done), "2");
}

// A line that cannot take its entries is passed over without failing the call: the result is true
// although only one of the three lines is written.
TEST_F(OrderReceivingDataTest, EntriesKeptForAnotherTryGoOnlyIntoOpenLinesThatHoldThem) {
  const qint64 open = line("CG1", "2017-03-10 09:30:00", kHepatitisB, kSupplierJia, 1);
  const qint64 too_long = line("CG1", "2017-03-10 09:30:00", kHepatitisC, kSupplierJia, 2);
  const qint64 received = line("CG1", "2017-03-10 09:30:00", kGlucose, kSupplierJia, 3, "2");
  // The old values make an overwrite visible. No expiry is set, so an empty one afterwards shows
  // that the date was not written either.
  exec_ok(db(), "UPDATE 订单明细 SET 发票号 = 'OLD', 批号 = 'OLD' WHERE ID IN (?, ?)", {too_long, received});
  ASSERT_TRUE(receiving::save_order_line_entries(db(), {{open, "F01", "B7", QDate(2018, 2, 28)},
                                                        {too_long, "F01", QString(256, 'B'), QDate(2018, 2, 28)},
                                                        {received, "F01", "B7", QDate(2018, 2, 28)}}));
  const auto entries = [this](qint64 id) {
    const platform::ResultSet l = db().query("SELECT 发票号, 批号, 有效期 FROM 订单明细 WHERE ID = ?", {id});
    return QStringList({l.text(0, 0), l.text(0, 1), l.text(0, 2)});
  };
  EXPECT_EQ(entries(open), QStringList({"F01", "B7", "2018-02-28 00:00:00"}));
  // Only the batch of 256 characters does not fit, yet invoice and expiry are left out too: a line
  // takes all its entries or none.
  EXPECT_EQ(entries(too_long), QStringList({"OLD", "OLD", ""}));
  EXPECT_EQ(entries(received), QStringList({"OLD", "OLD", ""}));
  // Saving entries does not receive the line; it stays open for the next try.
  EXPECT_EQ(state_of(open), "1");
}

// Two workstations showing the same open lines, each writing after the other: the later write
// is refused and writes nothing.
TEST_F(OrderReceivingDataTest, TheLaterOfTwoWritesOnOneLineIsRefusedAndWritesNothing) {
  using platform::Database;
  struct Lines {
    qint64 first = 0, second = 0, third = 0;
  };
  using Write = std::function<bool(Database&, const Lines&)>;
  // Turns the expected status into a bool, so that receiving fits the same Write signature as the
  // other calls.
  const auto receive = [this](Database& on, const Lines& l, OrderReceiptStatus expected) {
    return receiving::receive_order_line(on, receipt(l.first)) == expected;
  };
  const Write received = [&](Database& on, const Lines& l) { return receive(on, l, OrderReceiptStatus::Received); };
  // The two lines exchange the positions both windows show: 1 and 2.
  const auto move = [](Database& on, const Lines& l) {
    // Only new positions are passed, so the move is valid just while the lines still stand at 1
    // and 2. After a first move they stand at 2 and 1, and the same call must return false.
    return receiving::set_order_line_sequences(on, l.first, 2, l.second, 1);
  };
  // Both writes return true when the outcome is the expected one, so a second write that must be
  // refused negates the result of its call. The first runs on the other connection, the second on
  // db().
  struct Race {
    const char* what;
    Write first, second;
  };
  const Race races[] = {
      {"receive, receive", received,
       [&](Database& on, const Lines& l) { return receive(on, l, OrderReceiptStatus::AlreadyReceived); }},
      {"receive, arrival", received,
       [](Database& on, const Lines& l) { return !receiving::set_order_line_arrival(on, l.first, 7); }},
      {"receive, price", received,
       [](Database& on, const Lines& l) { return !receiving::set_order_line_price(on, l.first, 7); }},
      {"receive, delete the order", received,
       [](Database& on, const Lines& l) { return receiving::delete_open_order_lines(on, {l.first}) == 0; }},
      {"delete the order, receive",
       [](Database& on, const Lines& l) {
         // Two of the three lines are deleted, the one to be received among them, so the receipt
         // that follows finds its line gone rather than already received.
         return receiving::delete_open_order_lines(on, {l.first, l.second}) == 2;
       },
       [&](Database& on, const Lines& l) { return receive(on, l, OrderReceiptStatus::LineGone); }},
      {"move, move", move, [&](Database& on, const Lines& l) { return !move(on, l); }},
      // The other workstation moved only the second line (with the third): the first line is
      // still where the window read it, yet the move writes nothing.
      {"move the second line, move",
       [](Database& on, const Lines& l) { return receiving::set_order_line_sequences(on, l.second, 3, l.third, 2); },
       [&](Database& on, const Lines& l) { return !move(on, l); }},
  };
  auto other = open_second_connection();
  ASSERT_TRUE(other);
  // Covers the order lines and what a receipt adds to, so that a refused write leaving a stray row
  // or changed value in one of them is noticed.
  const QStringList tables = {"订单明细", "试剂变动", "库存表", "用户操作信息"};
  int made = 0;
  for (const Race& race : races) {
    SCOPED_TRACE(race.what);
    // A separate order for each race, D1, D2 and so on, keeps the lines at 1, 2 and 3 whatever the
    // earlier races did to theirs.
    const QString order = QString("D%1").arg(++made);
    const Lines l{line(order, "2017-03-01 10:00:00", kHepatitisB, kSupplierJia, 1),
                  line(order, "2017-03-01 10:00:00", kHepatitisC, kSupplierJia, 2),
                  line(order, "2017-03-01 10:00:00", kGlucose, kSupplierJia, 3)};
    // The first write has to succeed, otherwise a refusal of the second would prove nothing.
    ASSERT_TRUE(race.first(*other, l));
    // Taken after the first write, so the comparison below concerns the second one alone.
    const QString before = stored_rows(db(), tables);
    EXPECT_TRUE(race.second(db(), l));
    EXPECT_EQ(stored_rows(db(), tables), before);
  }
}

}  // namespace
