/*
 * Checks the queries behind the stock warnings against rows written straight into the store:
 * expiry, stock limits, short order lines, expired documents, the warnings counted at startup and
 * those of a single department. Most tests seed rows on both sides of a boundary, then compare a
 * count with the list built for the same class, since the two must agree. Today is passed in as an
 * argument, so the dates are laid out relative to kToday. Reagent number 999 stands for a reagent
 * that is no longer stored but still has batches.
 */
#include <gtest/gtest.h>

#include "platform/cipher.h"
#include "stock/warning_data.h"
#include "support/fixture.h"
#include "support/store_seed.h"

using namespace stock;
using testing_support::exec_ok;
using testing_support::SeedReagent;
using testing_support::SeedReceipt;
using testing_support::StoreSeed;

namespace {

const QDate kToday(2017, 3, 11);  // the scripted desktop's day

class WarningDataTest : public testing_support::AppFixture {
 protected:
  qint64 reagent(const QString& name, QVariant lower = {}, QVariant upper = {}, const QString& in_use = "1") {
    return StoreSeed(db()).reagent({.name = name, .in_use = in_use, .lower = lower, .upper = upper});
  }
  // Expiry and quantity are variants so that a test can store an empty value, or a date as text
  // with a time of day.
  void batch(qint64 reagent_id, const QVariant& expiry, const QVariant& quantity = 1) {
    exec_ok(db(), "INSERT INTO 库存表 (试剂ID, 有效期, 数量) VALUES (?, ?, ?)", {reagent_id, expiry, quantity});
  }
  // A count that fails becomes -1, which no test expects, so a broken query cannot pass for an
  // empty class.
  qint64 count(WarningClass c, int days = 30) { return count_rows(db(), warning_rows(c, kToday, days)).value_or(-1); }
  void order_line(const QString& order, QVariant ordered, QVariant arrived, int position = 1, qint64 reagent_id = 1) {
    exec_ok(db(), "INSERT INTO 订单明细 (订单号, 试剂ID, 拟采购量, 到货数量, 单价, 序号) VALUES (?, ?, ?, ?, 2.5, ?)",
            {order, reagent_id, ordered, arrived, position});
  }
};

// Expired runs up to and including today; near expiry runs from tomorrow up to and including today
// + 30. With today at 11 March, 10 April is the last day that counts and 11 April is in neither
// class.
TEST_F(WarningDataTest, ExpiryClassesTakeTheirLastDayAndSkipUndatedBatches) {
  const qint64 r = reagent("甲");
  struct Case {
    QVariant expiry;
    qint64 expired, near;
  } const cases[] = {
      {kToday.addDays(-1), 1, 0},    {kToday, 1, 0},  // today: expired
      {kToday.addDays(1), 0, 1},     {kToday.addDays(30), 0, 1},
      {kToday.addDays(31), 0, 0},    {QVariant(), 0, 0},  // no date: no class
      {"2017-03-11 23:59:59", 1, 0},                      // stored with a time: its day
  };
  for (const Case& c : cases) {
    exec_ok(db(), "DELETE FROM 库存表");
    batch(r, c.expiry);
    // Adds one expired row in every round, hence the + 1 in the expectations. The undated batch
    // after it must add nothing to either class.
    batch(999, kToday.addDays(-5));  // its reagent is gone: expired all the same
    batch(999, QVariant());
    EXPECT_EQ(count(WarningClass::Expired), c.expired + 1) << c.expiry.toString().toStdString();
    EXPECT_EQ(count(WarningClass::NearExpiry), c.near) << c.expiry.toString().toStdString();
    EXPECT_EQ(qint64(list_expiry_rows(db(), WarningClass::Expired, kToday, 30).size()), c.expired + 1);
  }
}

// Days far past any expiry (a setting stored before it was bounded) still list the batches: the
// list ends ten years ahead, a date whose text still compares.
TEST_F(WarningDataTest, NearExpiryDaysPastTenYearsEndTheListTenYearsAhead) {
  const qint64 r = reagent("甲");
  batch(r, kToday.addDays(10));
  batch(r, kToday.addDays(3649));
  batch(r, kToday.addDays(3651));
  // The end is capped at 3650 days, not at the same date ten years on: that would be 3652 days
  // ahead, with the leap days of 2020 and 2024, and would let in the batch at 3651. The largest
  // int checks that the cap comes before any date is worked out from the setting.
  for (const int days : {3650, 3000000, 2147483647}) {
    EXPECT_EQ(count(WarningClass::NearExpiry, days), 2) << days;
    EXPECT_EQ(list_expiry_rows(db(), WarningClass::NearExpiry, kToday, days).size(), 2u) << days;
  }
  // A negative setting puts the end of the range before today, so no batch can fall into it.
  EXPECT_EQ(count(WarningClass::NearExpiry, -7), 0);
}

TEST_F(WarningDataTest, LimitsCompareEachReagentsTotalAndZeroStockLooksOnlyForRows) {
  // 4 + 7 = 11 equals the lower limit, and a total equal to a limit does not warn.
  const qint64 eleven = reagent("十一", 11, 20);
  batch(eleven, kToday, 4);
  batch(eleven, kToday, 7);
  // The total of 9 is under 10 and over 8, so this reagent shows up in both lists. Neither batch
  // alone is above 8, which shows that the total is compared. Compared as text, "9" would come
  // after "10" and the lower limit would be missed.
  const qint64 nine = reagent("九", 10, 8);
  batch(nine, kToday, 4);
  batch(nine, kToday, 5);
  batch(nine, kToday, QVariant());  // an empty quantity adds nothing
  const qint64 disabled = reagent("停用", 5, 1, "0");  // limits ignore the state
  batch(disabled, kToday, 3);
  reagent("无限", QVariant(), QVariant());  // no limits, no stock: zero stock only
  const qint64 no_limits = reagent("有货无限");
  batch(no_limits, kToday, 0);  // a row of nothing is still a row
  // Has no batch at all, so it is missing from the below-limit list despite its lower limit of 5;
  // not being in use keeps it out of zero stock too.
  reagent("停用无货", 5, 10, "0");
  // In SQL, NOT IN over a list containing NULL is never true, so a query written that way would
  // lose every zero-stock reagent because of this one row.
  exec_ok(db(), "INSERT INTO 库存表 (试剂ID, 数量) VALUES (NULL, 1)");  // must not hide zero stock

  auto names = [&](WarningClass c) {
    QStringList out;
    for (const LimitRow& row : list_limit_rows(db(), c)) out << row.name + ":" + QString::number(row.total);
    return out;
  };
  EXPECT_EQ(names(WarningClass::BelowLimit), QStringList({"九:9", "停用:3"}));
  EXPECT_EQ(names(WarningClass::AboveLimit), QStringList({"九:9", "停用:3"}));
  EXPECT_EQ(names(WarningClass::ZeroStock), QStringList({"无限:0"}));
  EXPECT_EQ(count(WarningClass::BelowLimit), 2);
  EXPECT_EQ(count(WarningClass::ZeroStock), 1);
  const std::vector<LimitRow> zero = list_limit_rows(db(), WarningClass::ZeroStock);
  // A limit that was never set has to stay empty rather than turn into 0, which would read as a
  // real limit.
  EXPECT_FALSE(zero[0].lower.has_value());
}

// Both sides of the sixty days are tried, with 45 and 75. As 45 is beyond the 30 days used
// elsewhere in these tests, it also shows that the startup count goes by its own span.
TEST_F(WarningDataTest, StartupCountFindsEachClassWithItsFixedSixtyDays) {
  struct Case {
    const char* what;
    std::function<void()> seed;
    bool warns;
  };
  // The seeds are stored as functions because they may run only inside the loop, after the tables
  // have been emptied. A document expiring today already warns, one expiring tomorrow does not,
  // and an order line without an arrival quantity is not taken as short.
  const Case cases[] = {
      {"nothing", [] {}, false},
      {"batch in 45 days", [&] { batch(reagent("甲"), kToday.addDays(45)); }, true},
      {"batch in 75 days", [&] { batch(reagent("甲"), kToday.addDays(75)); }, false},
      {"batch of a reagent not stored in 45 days", [&] { batch(999, kToday.addDays(45)); }, true},
      {"short line", [&] { order_line("A", 5, 3); }, true},
      {"complete line", [&] { order_line("A", 5, 5); }, false},
      {"line without arrival", [&] { order_line("A", 5, QVariant()); }, false},
      {"supplier tax licence today",
       [&] { exec_ok(db(), "INSERT INTO 供应商 (名称, 税务效期) VALUES ('甲', ?)", {kToday}); }, true},
      {"supplier licences tomorrow",
       [&] {
         exec_ok(db(), "INSERT INTO 供应商 (名称, 组织效期, 法人效期, 税务效期, 经许效期) VALUES ('甲', ?, ?, ?, ?)",
                 {kToday.addDays(1), kToday.addDays(1), kToday.addDays(1), kToday.addDays(1)});
       },
       false},
      {"maker trade licence expired",
       [&] { exec_ok(db(), "INSERT INTO 厂商 (名称, 经许效期) VALUES ('乙', ?)", {kToday.addDays(-3)}); }, true},
      {"certificate today",
       [&] { exec_ok(db(), "INSERT INTO 试剂信息表 (试剂名称, 停用, 证书效期) VALUES ('丙', '0', ?)", {kToday}); }, true},
  };
  for (const Case& c : cases) {
    for (const char* table : {"库存表", "订单明细", "供应商", "厂商"}) exec_ok(db(), QStringLiteral("DELETE FROM %1").arg(table));
    exec_ok(db(), "DELETE FROM 试剂信息表");
    c.seed();
    // Whatever the reagent rows, nothing but the case itself may warn.
    exec_ok(db(), "UPDATE 试剂信息表 SET 停用 = '0'");
    EXPECT_EQ(count_startup_warnings(db(), kToday) > 0, c.warns) << c.what;
    // The yes-or-no check has to agree with the count in every case, as both answer the same
    // question.
    EXPECT_EQ(any_startup_warning(db(), kToday), c.warns) << c.what;
  }
  EXPECT_EQ(read_startup_switch(db(), testing_support::kTestSettingsKey), "加载窗口");
  // Text that was not produced by the cipher must not be read as the setting that loads the
  // window.
  exec_ok(db(), "UPDATE KZXX SET JSCK = 'no cipher text'");
  EXPECT_NE(read_startup_switch(db(), testing_support::kTestSettingsKey), "加载窗口");
}

TEST_F(WarningDataTest, AFailingCountAddsNothing) {
  batch(reagent("甲"), kToday.addDays(-1));
  // Makes the query for short order lines fail. The expired batch must still be counted, giving
  // exactly 1: the failed part adds neither an error value nor a stop to the rest.
  exec_ok(db(), "DROP TABLE 订单明细");
  EXPECT_EQ(count_startup_warnings(db(), kToday), 1);
  EXPECT_TRUE(any_startup_warning(db(), kToday));
}

TEST_F(WarningDataTest, TheWindowsExpiryListReadsItsRowsABlockAtATime) {
  const qint64 r = reagent("甲");
  // Expiries run from yesterday back to seven days ago. The list is sorted by expiry, so the last
  // one inserted comes first and whole[6] is yesterday's.
  for (int i = 0; i < 7; ++i) batch(r, kToday.addDays(-1 - i));
  batch(999, kToday.addDays(-5));  // its reagent is gone: listed last under its number
  const std::vector<ExpiryRow> whole = list_expiry_rows(db(), WarningClass::Expired, kToday, 30);
  bool ok = false;
  // With blocks of 3, the eight rows fall into 0–2, 3–5 and 6–7, so the last block is a short one.
  // ok starts as false, so the check below proves that the constructor set it.
  const ExpiryListing paged(db(), WarningClass::Expired, kToday, 30, &ok, 3);
  ASSERT_TRUE(ok);
  ASSERT_EQ(paged.size(), 8);
  ASSERT_EQ(int(whole.size()), 8);
  EXPECT_EQ(whole[7].name, "试剂999(已删除)");
  EXPECT_EQ(whole[7].expiry.date(), kToday.addDays(-5));
  // Rows read from the last block first, then the first: each as the whole list has it.
  for (const int i : {7, 6, 5, 0, 3}) {
    // Also guards against a block being placed at the wrong offset when it is fetched out of
    // order.
    EXPECT_EQ(paged.row(i).expiry, whole[size_t(i)].expiry) << i;
    EXPECT_EQ(paged.row(i).name, whole[size_t(i)].name) << i;
  }
  // A first block the named batches leave short takes the others after them.
  const ExpiryListing one_block(db(), WarningClass::Expired, kToday, 30, &ok, 10);
  ASSERT_EQ(one_block.size(), 8);
  EXPECT_EQ(one_block.row(7).name, "试剂999(已删除)");
  // The first block is read with the count, the other keys when a row past it is first shown: a
  // batch written off in between (by expiry the fifth of the seven) leaves the rows after it one
  // place up and an empty row at the end.
  const ExpiryListing later(db(), WarningClass::Expired, kToday, 30, &ok, 3);
  // Touches only the first block, so the keys of the later rows are still unread when the batch is
  // deleted on the next line.
  EXPECT_EQ(later.row(0).name, QStringLiteral("甲"));
  exec_ok(db(), "DELETE FROM 库存表 WHERE 有效期 = ?", {kToday.addDays(-3)});
  // The size was fixed by the count at construction and does not shrink, which is why row 7 still
  // exists and has to come back empty.
  ASSERT_EQ(later.size(), 8);
  EXPECT_EQ(later.row(3).expiry, whole[3].expiry);
  EXPECT_EQ(later.row(4).expiry, whole[5].expiry);
  EXPECT_EQ(later.row(5).expiry, whole[6].expiry);
  EXPECT_EQ(later.row(6).name, whole[7].name);
  EXPECT_EQ(later.row(7).name, QString());
}

// Order B gets two short lines and a complete one, order A a single short line. Completing the
// lines of B must leave A in the list.
TEST_F(WarningDataTest, ShortageLinesAndTheirArrivalAllOrNothing) {
  testing_support::seed_store(db());
  order_line("B", 10, 6, 2, testing_support::kGlucose);
  order_line("B", 4, 1, 1, testing_support::kHepatitisB);
  order_line("B", 3, 3, 3);
  order_line("A", 2, 1);
  // Without a condition, so it reaches every line; order_line does not fill in the supplier.
  exec_ok(db(), "UPDATE 订单明细 SET 供应商ID = ?", {testing_support::kSupplierJia});
  EXPECT_EQ(list_shortage_orders(db()), QStringList({"A", "B"}));
  const std::vector<ShortageLine> lines = list_shortage_lines(db(), "B");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].name, "乙肝表面抗原");  // by 序号
  EXPECT_EQ(lines[1].name, "血糖试剂");
  EXPECT_EQ(lines[1].maker, "科华生物");
  EXPECT_EQ(lines[1].supplier, "甲公司");
  EXPECT_EQ(lines[1].ordered, 10);
  EXPECT_EQ(lines[1].arrived, 6);

  // One unknown number among the ids refuses the whole call, and the valid line stays as it was.
  EXPECT_EQ(complete_shortage_lines(db(), {lines[0].id, 999}), platform::WriteStatus::NotFound);
  EXPECT_EQ(list_shortage_lines(db(), "B").size(), 2u);  // nothing written
  EXPECT_EQ(complete_shortage_lines(db(), {lines[0].id, lines[1].id}), platform::WriteStatus::Done);
  EXPECT_EQ(list_shortage_orders(db()), QStringList({"A"}));
  // Completing a line sets its arrival to the ordered quantity: 6 of 10 becomes 10.
  EXPECT_EQ(db().scalar("SELECT 到货数量 FROM 订单明细 WHERE ID = ?", {lines[1].id}).toDouble(), 10);
}

TEST_F(WarningDataTest, DocumentsAreListedPerKindAndSavedToTheirOwnColumns) {
  // Of the four dates only the tax one has passed; two are nine days ahead and one is empty. So
  // kind 4 lists one row and every other kind none, an empty date not counting as expired.
  const qint64 supplier = db().insert("INSERT INTO 供应商 (名称, 组织效期, 法人效期, 税务效期, 经许效期) VALUES ('甲', ?, ?, ?, ?)",
                                      {kToday.addDays(9), kToday.addDays(9), kToday.addDays(-1), QVariant()});
  for (const DocumentKind& kind : document_kinds()) {
    const std::vector<ExpiredDocument> rows = list_expired_documents(db(), kind, kToday);
    EXPECT_EQ(rows.size(), kind.number == 4 ? 1u : 0u) << kind.caption;
  }
  const DocumentKind& tax = *document_kind(4);
  EXPECT_EQ(save_document(db(), tax, supplier, "/pics/tax.png", kToday.addYears(1)), platform::WriteStatus::Done);
  const auto row = db().query("SELECT 税务登记, 税务效期, 组织机构 FROM 供应商 WHERE 供应商ID = ?", {supplier});
  EXPECT_EQ(row.text(0, 0), "/pics/tax.png");
  EXPECT_EQ(row.text(0, 1), "2018-03-11 00:00:00");
  // Saving the tax document must leave the column of another kind untouched.
  EXPECT_EQ(row.text(0, 2), "");
  const std::optional<DocumentRecord> read = read_document(db(), tax, supplier);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->expiry.date(), kToday.addYears(1));
  // The path is 201 characters long and is refused with a status of its own rather than cut short.
  EXPECT_EQ(save_document(db(), tax, supplier, QString(201, 'x'), kToday), platform::WriteStatus::TooLong);
  EXPECT_EQ(save_document(db(), tax, 999, "/p.png", kToday), platform::WriteStatus::NotFound);
  EXPECT_EQ(document_kind(0), nullptr);
  EXPECT_EQ(document_kind(10), nullptr);
}

// Own stock is surrounded by rows of another department that must not leak in, both as batches and
// as movements.
TEST_F(WarningDataTest, DepartmentWarningsSeeOnlyTheDepartmentsOwnStock) {
  constexpr int kOwn = 7, kOther = 8;
  const qint64 a = reagent("乙试剂"), b = reagent("甲试剂"), c = reagent("丙试剂"), off = reagent("停", {}, {}, "0");
  auto held = [&](int department, qint64 r, const QVariant& expiry, double quantity = 1, double price = 1) {
    exec_ok(db(), "INSERT INTO 部门库存 (部门ID, 试剂ID, 批号, 有效期, 数量, 单价) VALUES (?, ?, 'P1', ?, ?, ?)",
            {department, r, expiry, quantity, price});
  };
  // A department's zero stock is found through its movements: a reagent once issued to it of which
  // it now holds no batch.
  auto issued = [&](int department, qint64 r) {
    exec_ok(db(), "INSERT INTO 试剂变动 (变动标志, 试剂ID, 库存部门ID) VALUES ('2', ?, ?)", {r, department});
  };
  held(kOwn, a, kToday.addDays(-2), 3, 2.5);
  held(kOwn, b, kToday.addDays(-1), 2, 1);
  held(kOwn, a, kToday);              // expired
  held(kOwn, a, kToday.addDays(61));  // neither class
  held(kOwn, b, kToday.addDays(60));
  held(kOther, a, kToday.addDays(-9));
  held(kOwn, 999, kToday.addDays(-4), 1, 4);  // its reagent is gone: listed last, counted
  issued(kOwn, c);    // held by another department only: still missing here
  held(kOther, c, kToday.addDays(100));
  issued(kOwn, off);  // not in use
  issued(kOther, a);

  const std::vector<DepartmentExpiryRow> expired = list_department_expiry(db(), DepartmentClass::Expired, kOwn, kToday);
  ASSERT_EQ(expired.size(), 4u);
  // 甲试剂 comes before 乙试剂 although it was seeded second. Within one reagent the batch of two days
  // ago precedes today's, so expired[1] is 3 × 2.5 = 7.5.
  EXPECT_EQ(expired[0].name, "甲试剂");  // by pinyin code
  EXPECT_EQ(expired[1].amount(), 7.5);
  EXPECT_EQ(expired[3].name, "试剂999(已删除)");
  EXPECT_EQ(expired[3].amount(), 4.0);
  EXPECT_EQ(list_department_expiry(db(), DepartmentClass::NearExpiry, kOwn, kToday).size(), 1u);
  const std::vector<DepartmentZeroRow> zero = list_department_zero_stock(db(), kOwn, kToday);
  ASSERT_EQ(zero.size(), 1u);
  EXPECT_EQ(zero[0].name, "丙试剂");
  // Four expired rows, one near expiry (day 60 counts, day 61 does not) and one missing reagent
  // make 6.
  EXPECT_EQ(count_department_warnings(db(), kOwn, kToday), 6);
  EXPECT_EQ(count_department_warnings(db(), 99, kToday), 0);
  // The batch held there has expired, but an expired batch still counts as held, so nothing is
  // missing.
  EXPECT_TRUE(list_department_zero_stock(db(), kOther, kToday).empty());  // 乙试剂 is held there
}

}  // namespace
