/*
 * Checks the order history's reads and writes against a seeded store, looking both at the status
 * each call returns and at the rows it leaves behind. An order lives only as its lines in 订单明细:
 * number, kind, creator, time and audit state are repeated on each line, so an order with no lines
 * left is gone. The tests save orders through save_order(), act on them by order number or line
 * id, then read the table directly. The last test turns to the add-lines window, whose candidate
 * lists depend on receipts and module links instead of orders.
 */
#include <gtest/gtest.h>

#include "purchasing/add_order_lines_data.h"
#include "purchasing/order_data.h"
#include "purchasing/order_history_data.h"
#include "support/fixture.h"
#include "support/store_seed.h"

using namespace testing_support;
using namespace purchasing;

namespace {

// The flag marks the administrator. 张三 is also the default user of save(), so kCreator owns the
// orders made here and kOther fails the creator check.
const Actor kCreator{"张三", false};
const Actor kOther{"李四", false};
const Actor kAdministrator{"管理员", true};

class OrderHistoryDataTest : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    seed_store(db());
  }
  QString save(const QString& caption, int kind, const QDateTime& time, std::vector<OrderLine> lines,
               const QString& user = kCreator.name) {
    const SaveResult saved = save_order(db(), {caption, kind, user, time, std::move(lines)});
    // An EXPECT, because gtest's ASSERT macros return without a value and so do not compile in a
    // function that returns one.
    EXPECT_EQ(saved.status, SaveStatus::Done);
    return saved.order_number;
  }
  // Saves a kind 1 order of March 2017 with quantities 10, 4 and 1 at prices 5, 2 and 1. Later
  // tests count on these figures, on the three lines and on their order.
  QString standard_order() {
    const QString number =
        save("甲公司", 1, QDateTime(QDate(2017, 3, 11), QTime(9, 0)),
             {{kHepatitisB, kSupplierJia, 2, 10, 5}, {kGlucose, kSupplierYi, 0, 4, 2}, {kHiv, kSupplierJia, 0, 1, 1}});
    // A line of an old store whose supplier row is gone (no save writes one now).
    exec_ok(db(), "UPDATE 订单明细 SET 供应商ID = 99 WHERE 订单号 = ? AND 试剂ID = ?", {number, kHiv});
    return number;
  }
  // Expects the reagent to stand only once in the order; with two such lines the id returned would
  // be ambiguous.
  qint64 line_of(const QString& number, int reagent) {
    return db().scalar("SELECT ID FROM 订单明细 WHERE 订单号 = ? AND 试剂ID = ?", {number, reagent}).toLongLong();
  }
  int count(const QString& sql, const QVariantList& params = {}) { return db().scalar(sql, params).toInt(); }
};

TEST_F(OrderHistoryDataTest, TheTreeListsYearsMonthsAndNumbersOfOneKindAscending) {
  // Saved out of order on purpose, so that the ascending results must come from the queries. The
  // two March orders sit on the first and last second of the month and test both of its bounds.
  const QString late = save("A", 0, QDateTime(QDate(2018, 1, 5), QTime(8, 0)), {{kHiv, 1, 0, 1, 1}});
  const QString march2 = save("B", 0, QDateTime(QDate(2017, 3, 31), QTime(23, 59, 59)), {{kHiv, 1, 0, 1, 1}});
  const QString march1 = save("A", 0, QDateTime(QDate(2017, 3, 1), QTime(0, 0)), {{kHiv, 1, 0, 1, 1}});
  save("C", 0, QDateTime(QDate(2017, 12, 1), QTime(0, 0)), {{kHiv, 1, 0, 1, 1}});
  // The only order of kind 1: its year must stay out of the lists of kind 0, and March 2017 must
  // stay empty for kind 1.
  save("D", 1, QDateTime(QDate(2016, 6, 1), QTime(0, 0)), {{kHiv, 1, 0, 1, 1}});

  EXPECT_EQ(order_years(db(), 0), std::vector<int>({2017, 2018}));
  EXPECT_EQ(order_years(db(), 1), std::vector<int>({2016}));
  EXPECT_TRUE(order_years(db(), 5).empty());
  EXPECT_EQ(order_months(db(), 0, 2017), std::vector<int>({3, 12}));
  EXPECT_EQ(order_months(db(), 0, 2018), std::vector<int>({1}));
  EXPECT_EQ(order_numbers(db(), 0, 2017, 3), QStringList({march1, march2}));
  EXPECT_EQ(order_numbers(db(), 0, 2018, 1), QStringList({late}));
  EXPECT_TRUE(order_numbers(db(), 1, 2017, 3).isEmpty());
}

TEST_F(OrderHistoryDataTest, LinesCarryTheirLookupsAndFollowTheSupplierFilter) {
  const QString number = standard_order();
  // A scope names either one order, with year and month 0, or a month, with an empty number. The
  // last 0 leaves the supplier filter off.
  HistoryScope scope{1, 0, 0, number, 0};
  std::vector<HistoryLine> lines = order_lines(db(), scope);
  // An ASSERT, since the indexing below would run past a shorter vector. All three lines must come
  // back: one whose maker or supplier is not found is still listed, with empty values.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].name, "乙肝表面抗原");
  EXPECT_EQ(lines[0].maker_name, "科华生物");
  EXPECT_EQ(lines[0].supplier_name, "甲公司");
  EXPECT_EQ(lines[2].name, "HIV抗体");
  EXPECT_EQ(lines[2].maker_name, "");  // no maker row
  EXPECT_EQ(lines[2].supplier_id, 0);  // no supplier 99
  EXPECT_LT(lines[0].sequence, lines[1].sequence);

  // The month node shows the same lines; the supplier panel lists only existing suppliers.
  EXPECT_EQ(order_lines(db(), HistoryScope{1, 2017, 3, {}, 0}).size(), 3u);
  const std::vector<SupplierRef> suppliers = order_suppliers(db(), HistoryScope{1, 2017, 3, {}, 0});
  ASSERT_EQ(suppliers.size(), 2u);
  EXPECT_EQ(suppliers[1].name, "乙公司");
  scope.supplier_id = kSupplierYi;
  lines = order_lines(db(), scope);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].reagent_id, kGlucose);
}

// Every write finds the order of its line and checks that order, whoever asks.
TEST_F(OrderHistoryDataTest, WritesToLinesObeyTheAuditAndCreatorRules) {
  struct Case {
    const char* what;
    bool audited;
    Actor actor;
    OrderWrite expected;
  };
  // The expected status holds for all six writes below. Being creator or administrator helps only
  // while the order is open; an audit stops both.
  const Case cases[] = {
      {"creator, open", false, kCreator, OrderWrite::Done},
      {"administrator, open", false, kAdministrator, OrderWrite::Done},
      {"someone else, open", false, kOther, OrderWrite::NotCreator},
      {"creator, audited", true, kCreator, OrderWrite::Audited},
      {"administrator, audited", true, kAdministrator, OrderWrite::Audited},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The counts on 试剂ID below run over the whole table, so lines of the previous case must go
    // first.
    exec_ok(db(), "DELETE FROM 订单明细");
    const QString number = standard_order();
    if (c.audited) {
      ASSERT_EQ(audit_order(db(), number, kOther, desktop->clock).status, OrderWrite::Done);
    }
    const qint64 b = line_of(number, kHepatitisB), g = line_of(number, kGlucose);
    EXPECT_EQ(set_line_quantity(db(), b, 12, c.actor).status, c.expected);
    EXPECT_EQ(set_line_price(db(), b, 6, c.actor).status, c.expected);
    EXPECT_EQ(set_line_supplier(db(), b, kSupplierYi, c.actor).status, c.expected);
    // Must come before g is deleted, as the swap needs both lines.
    EXPECT_EQ(swap_line_sequences(db(), b, g, c.actor).status, c.expected);
    // The order already has a kHiv line. A stored order accepts the reagent a second time, hence
    // the count of 2 below when the write is allowed.
    EXPECT_EQ(add_stored_order_line(db(), number, {kHiv, 1, 0, 1, 1}, c.actor).outcome.status, c.expected);
    EXPECT_EQ(delete_order_line(db(), g, "血糖试剂", c.actor).status, c.expected);
    const bool done = c.expected == OrderWrite::Done;
    // All three edits must have reached the same row; a refused case still has quantity 10, price
    // 5 and the first supplier, so nothing matches.
    EXPECT_EQ(count("SELECT COUNT(*) FROM 订单明细 WHERE ID = ? AND 拟采购量 = 12 AND 单价 = 6 AND 供应商ID = ?",
                    {b, kSupplierYi}),
              done ? 1 : 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM 订单明细 WHERE ID = ?", {g}), done ? 0 : 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM 订单明细 WHERE 试剂ID = ?", {kHiv}), done ? 2 : 1);
  }
  // An unknown line id has no order to check, so even the administrator gets Missing.
  EXPECT_EQ(set_line_quantity(db(), 9999, 1, kAdministrator).status, OrderWrite::Missing);
}

TEST_F(OrderHistoryDataTest, ChangingTheQuantityKeepsARegisteredShortage) {
  const QString number = standard_order();
  const qint64 b = line_of(number, kHepatitisB), g = line_of(number, kGlucose), h = line_of(number, kHiv);
  exec_ok(db(), "UPDATE 订单明细 SET 到货数量 = 3 WHERE ID = ?", {b});  // 3 of 10 arrived
  // An empty arrival counts as no shortage registered, so it takes the new quantity just as a full
  // arrival does.
  exec_ok(db(), "UPDATE 订单明细 SET 到货数量 = NULL WHERE ID = ?", {h});
  for (const qint64 id : {b, g, h}) ASSERT_EQ(set_line_quantity(db(), id, 20, kCreator).status, OrderWrite::Done);
  // Rows are read by position as b, g, h, which relies on the lines having received ascending ids
  // in the order they were saved.
  const auto rows = db().query("SELECT 拟采购量, 到货数量 FROM 订单明细 WHERE ID IN (?, ?, ?) ORDER BY ID", {b, g, h});
  ASSERT_EQ(rows.size(), 3);
  EXPECT_EQ(rows.number(0, 1), 3);   // shortage kept
  EXPECT_EQ(rows.number(1, 1), 20);  // no shortage: follows
  EXPECT_EQ(rows.number(2, 1), 20);
  for (int r = 0; r < 3; ++r) EXPECT_EQ(rows.number(r, 0), 20);

  // A line then worth more than ten million yuan is not changed.
  exec_ok(db(), "UPDATE 订单明细 SET 单价 = 100 WHERE ID = ?", {b});
  // 100001 × 100 is 10,000,100 and is refused, so the quantity stays 20. The prices below are
  // measured against that: 20 × 500001 is 10,000,020 and too much, while 20 × 500000 is exactly
  // ten million and still allowed.
  EXPECT_EQ(set_line_quantity(db(), b, 100001, kCreator).status, OrderWrite::Failed);
  EXPECT_EQ(set_line_price(db(), b, 500001, kCreator).status, OrderWrite::Failed);
  EXPECT_EQ(set_line_price(db(), b, 500000, kCreator).status, OrderWrite::Done);
  EXPECT_EQ(db().scalar("SELECT 拟采购量 * 单价 FROM 订单明细 WHERE ID = ?", {b}).toDouble(), 1e7);
}

TEST_F(OrderHistoryDataTest, AuditCancelAndDeleteActOnTheWholeOrder) {
  const QString number = standard_order();
  // A second order that must stay untouched: it is never audited, and its single line is the one
  // left after the deletion below.
  const QString other = save("乙公司", 1, QDateTime(QDate(2017, 3, 12), QTime(9, 0)), {{kHiv, 2, 0, 1, 1}});
  EXPECT_FALSE(is_order_audited(db(), number));

  // Anyone may audit; the audit covers every line and is logged.
  EXPECT_EQ(audit_order(db(), number, kOther, QDateTime(QDate(2017, 3, 13), QTime(10, 0))).status, OrderWrite::Done);
  EXPECT_EQ(count("SELECT COUNT(*) FROM 订单明细 WHERE 订单号 = ? AND 审核 = '1' AND 审核人 = '李四' AND "
                  "审核时间 = '2017-03-13 10:00:00'",
                  {number}),
            3);
  // Spaces around the number do not matter to the lookup.
  EXPECT_TRUE(is_order_audited(db(), " " + number + " "));
  EXPECT_FALSE(is_order_audited(db(), other));
  EXPECT_EQ(audit_order(db(), number, kCreator, desktop->clock).status, OrderWrite::Audited);

  // Only the creator or the administrator cancels it; 审核时间 stays.
  EXPECT_EQ(cancel_order_audit(db(), number, kOther).status, OrderWrite::NotCreator);
  // The creator would be entitled to cancel, but there is no audit to cancel.
  EXPECT_EQ(cancel_order_audit(db(), other, kCreator).status, OrderWrite::NotAudited);
  EXPECT_EQ(cancel_order_audit(db(), number, kAdministrator).status, OrderWrite::Done);
  // Cancelling writes the canceller into 审核人, so on an open order that column does not name an
  // auditor.
  EXPECT_EQ(count("SELECT COUNT(*) FROM 订单明细 WHERE 订单号 = ? AND 审核 = '0' AND 审核人 = '管理员' AND "
                  "审核时间 = '2017-03-13 10:00:00'",
                  {number}),
            3);
  // Just the two successful actions are logged; the three refused attempts in between leave no
  // entry.
  EXPECT_EQ(log_items(), QStringList({"采购订单|审核订单:[" + number, "采购订单|取消审核订单:[" + number}));

  // An audited order may be deleted, by its creator only.
  ASSERT_EQ(audit_order(db(), number, kOther, desktop->clock).status, OrderWrite::Done);
  EXPECT_EQ(delete_stored_order(db(), number, kOther).status, OrderWrite::NotCreator);
  EXPECT_EQ(delete_stored_order(db(), number, kCreator).status, OrderWrite::Done);
  EXPECT_EQ(count("SELECT COUNT(*) FROM 订单明细 WHERE 订单号 = ?", {number}), 0);
  EXPECT_EQ(count("SELECT COUNT(*) FROM 订单明细"), 1);
  // With its lines gone the order has no creator to compare with, so the answer is Missing.
  EXPECT_EQ(delete_stored_order(db(), number, kCreator).status, OrderWrite::Missing);
}

TEST_F(OrderHistoryDataTest, AnAddedLineJoinsTheOrderAndLinesSwapTheirSerials) {
  const QString number = standard_order();
  // A row of another order with a high serial. The added line gets 501, which shows that the next
  // serial is taken from the whole table and not from the order's own lines.
  exec_ok(db(), "INSERT INTO 订单明细 (订单号, 序号, 试剂ID) VALUES ('[其它]', 500, 1)");
  // Added by the administrator, yet the row below carries 张三 and the order's own time and kind:
  // these come from the order, not from whoever adds. The arrival starts equal to the ordered
  // quantity, 7.
  const AddedLine added = add_stored_order_line(db(), number, {kHepatitisC, kSupplierYi, 4, 7, 3.5}, kAdministrator);
  ASSERT_EQ(added.outcome.status, OrderWrite::Done);
  const auto row = db().query(
      "SELECT 下单时间, 下单人员, 订单类型, 序号, 拟采购量, 到货数量, 审核, 转入库, 供应商ID FROM 订单明细 WHERE ID = ?",
      {added.id});
  ASSERT_EQ(row.size(), 1);
  QStringList texts;
  for (int c = 0; c < 9; ++c) texts << row.text(0, c);
  EXPECT_EQ(texts, QStringList({"2017-03-11 09:00:00", "张三", "1", "501", "7", "7", "0", "1", "2"}));

  const qint64 b = line_of(number, kHepatitisB), g = line_of(number, kGlucose);
  // Both serials are read before the swap, so they can be compared crosswise afterwards.
  const QVariant sb = db().scalar("SELECT 序号 FROM 订单明细 WHERE ID = ?", {b});
  const QVariant sg = db().scalar("SELECT 序号 FROM 订单明细 WHERE ID = ?", {g});
  ASSERT_EQ(swap_line_sequences(db(), b, g, kCreator).status, OrderWrite::Done);
  EXPECT_EQ(db().scalar("SELECT 序号 FROM 订单明细 WHERE ID = ?", {b}), sg);
  EXPECT_EQ(db().scalar("SELECT 序号 FROM 订单明细 WHERE ID = ?", {g}), sb);
}

// ---- the add-lines window's lists ----

QStringList names(const std::vector<Candidate>& candidates) {
  QStringList out;
  for (const Candidate& c : candidates) out << c.name;
  return out;
}

TEST_F(OrderHistoryDataTest, ScopesListTheirReagentsInUseOnce) {
  StoreSeed seed(db());
  // Received twice but listed once. The disabled reagent is received and linked to the module too,
  // and must appear in neither list.
  seed.receive({.reagent = kHepatitisB, .supplier = kSupplierJia, .quantity = 2});
  seed.receive({.reagent = kHepatitisB, .supplier = kSupplierJia, .quantity = 3});
  seed.receive({.reagent = kDisabled, .supplier = kSupplierJia, .quantity = 3});
  const qint64 module = db().insert("INSERT INTO 模块名称 (名称, 模块类型) VALUES ('肝功', '自定义')");
  exec_ok(db(), "INSERT INTO 关联 (试剂ID, 模块ID, 测试) VALUES (?, ?, 1), (?, ?, 1)", {kGlucose, module, kDisabled, module});

  EXPECT_EQ(names(scope_candidates(db(), kAddSupplier, {kSupplierJia, "甲公司"})), QStringList({"乙肝表面抗原"}));
  EXPECT_TRUE(scope_candidates(db(), kAddSupplier, {kSupplierYi, "乙公司"}).empty());
  EXPECT_EQ(names(scope_candidates(db(), kAddCustom, {module, "肝功"})), QStringList({"血糖试剂"}));
  EXPECT_EQ(scope_candidates(db(), kAddWholeStore, {}).size(), 4u);
  // An unknown kind of scope gives an empty list.
  EXPECT_TRUE(scope_candidates(db(), "其它", {}).empty());
  const std::vector<RollUpItem> suppliers = add_scope_items(db(), kAddSupplier);
  ASSERT_EQ(suppliers.size(), 2u);
  EXPECT_EQ(suppliers[0].caption, "甲公司");  // pinyin order: 甲 (J) before 乙 (Y)

  // Searches: the cleaned text picks the column and makes the pattern.
  struct Case {
    QString typed;
    bool within;
    QStringList expected;
  };
  // Leading spaces, small letters and full-width letters all lead to the same match. An empty text
  // lists everything in reach, whereas a lone "-" finds nothing.
  const Case cases[] = {
      {"  yg", false, {"乙肝表面抗原"}},
      {"ＹＧ", false, {"乙肝表面抗原"}},
      {"肝", false, {"丙肝抗体", "乙肝表面抗原"}},  // in pinyin order
      {"96251680000", false, {"丙肝抗体", "血糖试剂", "乙肝表面抗原"}},
      {"-", false, {}},
      {"", false, {"HIV抗体", "丙肝抗体", "血糖试剂", "乙肝表面抗原"}},
      {"", true, {"乙肝表面抗原"}},
      {"丙", true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed.toStdString());
    // The supplier is set in every case but counts only when within is true: 肝 also finds 丙肝抗体,
    // which 甲公司 never delivered, while 丙 within the scope finds nothing.
    CandidateSearch search{c.typed, c.within, kAddSupplier, ScopeNode{kSupplierJia, "甲公司"}};
    EXPECT_EQ(names(search_candidates(db(), search)), c.expected);
  }
  // Within the scope but with the root chosen: nothing.
  EXPECT_TRUE(search_candidates(db(), {"", true, kAddSupplier, std::nullopt}).empty());
}

}  // namespace
