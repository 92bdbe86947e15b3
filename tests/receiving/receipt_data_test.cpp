/*
 * Checks reading and saving of receipts against a seeded store database, by the values returned
 * and by the rows left in the tables. A test that saves usually starts from the valid receipt
 * given by line() and changes what it is about. Row counts of 试剂变动, 库存表 and 用户操作信息 then tell
 * whether a save was whole or left nothing. Where two workstations matter, a second connection to
 * the same database plays the other one, so that rows have to pass through the database to be
 * seen.
 */
#include <gtest/gtest.h>

#include "catalogue/reagent_data.h"
#include "core/connection.h"
#include "core/session.h"
#include "receiving/receipt_data.h"
#include "receiving/receipt_slip_data.h"
#include "support/catalogue.h"
#include "support/fixture.h"
#include "support/store_seed.h"

using receiving::ReagentSearch;
using receiving::SearchColumn;
using receiving::SupplierPeriod;
using namespace receiving_test;

namespace {

// A fixed day instead of the clock: one year back is 2016-03-11 and two years back 2015-03-11, so
// the seeded receipts stay on the same side of these bounds.
const QDate kToday(2017, 3, 11);

class ReceiptDataTest : public testing_support::AppFixture {
 protected:
  // The base class is set up first, as seeding writes through db().
  void SetUp() override {
    AppFixture::SetUp();
    seed_store(db());
  }

  // Keeps the order of the hits, so a comparison with a list checks the sorting as well as the
  // filter.
  static QStringList names(const std::vector<receiving::ReagentHit>& hits) {
    QStringList out;
    for (const auto& h : hits) out << h.name;
    return out;
  }

  // A receipt that passes every check of save_receipt: its texts fit their columns and 3 x 12.5 =
  // 37.5 is far below the limit on a line's worth. Tests of refusals change one thing in it, so
  // that the refusal can have no other cause.
  receiving::ReceiptLine line() const {
    receiving::ReceiptLine l;
    l.slip_number = "[入]20170311-001";
    l.invoice_number = "123";
    l.receiving_date = kToday;
    l.reagent_id = kHepatitisB;
    l.maker_id = "1";
    l.batch = "B01";
    l.expiry = QDate(2018, 3, 11);
    l.quantity = 3;
    l.price = 12.5;
    l.supplier_id = kSupplierJia;
    l.operator_id = 1;
    l.storage_place = "冷藏柜";
    l.outer_package = "完好";
    l.inner_package = "完好";
    l.acceptance = "合格";
    l.highest_temperature = "6.5";
    l.lowest_temperature = "2.5";
    return l;
  }

  // The table name becomes part of the statement, since SQL takes no bound parameter for it; pass
  // only names written in the tests.
  int count(const QString& table) { return db().scalar("SELECT COUNT(*) FROM " + table).toInt(); }
};

TEST_F(ReceiptDataTest, ListsOfThePage) {
  const auto suppliers = receiving::suppliers_in_use(db());
  ASSERT_EQ(suppliers.size(), 2u);  // the disabled one is not offered
  EXPECT_EQ(suppliers[0].text, "甲公司");
  EXPECT_EQ(suppliers[0].id, kSupplierJia);
  EXPECT_EQ(suppliers[1].text, "乙公司");

  const auto places = receiving::storage_places(db());
  // The order is part of the check and is not that of plain string comparison, which would put 冷藏柜
  // before the longer 冷藏柜2.
  ASSERT_EQ(places.size(), 3u);
  EXPECT_EQ(places[0].text, "常温柜");
  EXPECT_EQ(places[1].text, "冷藏柜2");
  EXPECT_EQ(places[2].text, "冷藏柜");

  EXPECT_EQ(receiving::reagent_groups(db()), QStringList({"免疫", "生化"}));
  EXPECT_EQ(names(receiving::reagents_of_group(db(), "生化")), QStringList({"血糖试剂"}));
}

TEST_F(ReceiptDataTest, SearchByNamePinyinAndBarcode) {
  // Received from 甲 within the last year: 乙肝 and 血糖; 丙肝 only two years ago; HIV from 乙.
  add_receipt(db(), "[入]20170101-001", QDate(2017, 1, 1), kHepatitisB, kSupplierJia, 10, "冷藏柜");
  // Dated on the last day of the period searched below; it is expected among the hits, so the
  // period includes its end.
  add_receipt(db(), "[入]20170311-001", kToday, kGlucose, kSupplierJia, 10, "常温柜");
  // Before 2016-03-11 but after 2015-03-11: missing from the search over one year, found by the
  // one over two.
  add_receipt(db(), "[入]20150601-001", QDate(2015, 6, 1), kHepatitisC, kSupplierJia, 10, "冷藏柜");
  add_receipt(db(), "[入]20170201-001", QDate(2017, 2, 1), kHiv, kSupplierYi, 10, "冷藏柜");
  // An issue from 甲's batch of HIV is no receipt from 甲.
  add_receipt(db(), "[出]20170201-001", QDate(2017, 2, 1), kHiv, kSupplierJia, 10, "冷藏柜", "2");

  // Shared by the cases that search among one supplier's deliveries; a case with another supplier
  // or span builds its own.
  const SupplierPeriod jia_last_year{kSupplierJia, kToday.addYears(-1), kToday};
  struct Case {
    const char* what;
    std::optional<SearchColumn> column;
    QString text;
    bool exact;
    std::optional<SupplierPeriod> period;
    QStringList expected;
  };
  // A column with a text narrows the list, a period narrows it further, and both together must
  // hold: barcode part "96" within the period leaves out 丙肝, although its barcode contains it. The
  // supplier -1 finds nothing, rather than lifting the filter. The twelve digits 962516800002 are
  // the start of a thirteen-digit barcode and find nothing when equality is asked for.
  const Case cases[] = {
      {"every in-use reagent", std::nullopt, "", false, std::nullopt, {"HIV抗体", "丙肝抗体", "血糖试剂", "乙肝表面抗原"}},
      {"name part", SearchColumn::Name, "肝", false, std::nullopt, {"丙肝抗体", "乙肝表面抗原"}},
      {"disabled reagent by name", SearchColumn::Name, "停用", false, std::nullopt, {}},
      {"pinyin in any case", SearchColumn::PinyinCode, "gb", false, std::nullopt, {"乙肝表面抗原"}},
      {"pinyin part", SearchColumn::PinyinCode, "KT", false, std::nullopt, {"HIV抗体", "丙肝抗体"}},
      {"wildcards are literal", SearchColumn::PinyinCode, "%", false, std::nullopt, {}},
      {"underscore is literal", SearchColumn::Name, "_", false, std::nullopt, {}},
      {"whole barcode, equal", SearchColumn::Barcode, "9625168000028", true, std::nullopt, {"丙肝抗体"}},
      {"barcode equality is not containment", SearchColumn::Barcode, "962516800002", true, std::nullopt, {}},
      {"barcode part among the supplier's", SearchColumn::Barcode, "96", false, jia_last_year, {"血糖试剂", "乙肝表面抗原"}},
      {"supplier's within the year", std::nullopt, "", false, jia_last_year, {"血糖试剂", "乙肝表面抗原"}},
      {"supplier's within two years", std::nullopt, "", false,
       SupplierPeriod{kSupplierJia, kToday.addYears(-2), kToday}, {"丙肝抗体", "血糖试剂", "乙肝表面抗原"}},
      {"no supplier chosen", std::nullopt, "", false, SupplierPeriod{-1, kToday.addYears(-1), kToday}, {}},
      {"name among the supplier's", SearchColumn::Name, "抗", false,
       SupplierPeriod{kSupplierYi, kToday.addYears(-1), kToday}, {"HIV抗体"}},
  };
  // Each search runs through both functions. Only the number of rows is compared for find_reagents
  // here; its texts are compared further down.
  for (const Case& c : cases) {
    ReagentSearch s;
    s.column = c.column;
    s.text = c.text;
    s.exact = c.exact;
    s.received_from = c.period;
    EXPECT_EQ(names(receiving::search_reagents(db(), s)), c.expected) << c.what;
    EXPECT_EQ(receiving::find_reagents(db(), s).size(), c.expected.size()) << c.what;
  }

  // The maker comes joined in; a reagent without maker row shows none.
  ReagentSearch all;
  // A search left at its defaults sets no filter and gives the four reagents in use.
  const auto hits = receiving::search_reagents(db(), all);
  for (const auto& h : hits) {
    if (h.reagent_id == kHiv) {
      EXPECT_EQ(h.maker_name, "");
      EXPECT_EQ(h.maker_id, "");
    } else {
      EXPECT_EQ(h.maker_name, "科华生物");
      EXPECT_EQ(h.maker_id, "1");
    }
  }
  // The grid's form of the same list: the same texts in the same order, read in blocks of two
  // out of order; a reagent deleted before its block is read leaves an empty row.
  const receiving::FoundReagents found = receiving::find_reagents(db(), all, nullptr, 2);
  ASSERT_EQ(found.size(), int(hits.size()));
  // Row 2 is read by number below, so a shorter list has to stop the test here.
  ASSERT_GE(found.size(), 3);
  // A row whose reagent is gone has no table behind it and gives an empty list, which differs from
  // a list of ten empty texts.
  const auto texts = [&found](int i) {
    const platform::BlockTexts::Place p = found.row(i);
    if (!p.table) return QStringList();
    QStringList out;
    for (int c = 0; c < 10; ++c) out << p.table->text(p.row, c);
    return out;
  };
  // The order of these fields is the column order of the block's table, 0 to 9; a column added or
  // moved there has to be moved here too.
  const auto expected = [&hits](int i) {
    const auto& h = hits[size_t(i)];
    return QStringList({QString::number(h.reagent_id), h.pinyin_code, h.name, h.barcode, h.specification, h.unit,
                        h.group, h.approval_number, h.maker_name, h.maker_id});
  };
  // With blocks of two, rows 0 and 1 form the first block and rows 2 and 3 the second. Reading row
  // 2 first leaves the first block unread, which the deletion below depends on.
  EXPECT_EQ(texts(2), expected(2));
  // hits[1] lies in the block not read yet. The deletion must stay ahead of the first look at row
  // 0 or 1, or the block would be read with the reagent still there.
  ASSERT_TRUE(db().exec(QStringLiteral("DELETE FROM 试剂信息表 WHERE 试剂ID = ?"), {hits[1].reagent_id}));
  EXPECT_EQ(texts(0), expected(0));
  EXPECT_EQ(texts(1), QStringList());
  // Row 3 shares its block with row 2, so the deletion does not touch it.
  for (int i = 3; i < found.size(); ++i) EXPECT_EQ(texts(i), expected(i));
}

TEST_F(ReceiptDataTest, LatestReceiptIsTheLatestDateThenTheLastSaved) {
  EXPECT_FALSE(receiving::latest_receipt(db(), kHepatitisB).has_value());
  add_receipt(db(), "[入]20170310-001", QDate(2017, 3, 10), kHepatitisB, 1, 11, "常温柜");
  // Saved after the receipt of 10 March but dated earlier: choosing by the largest key alone would
  // give the price 99.
  add_receipt(db(), "[入]20170301-001", QDate(2017, 3, 1), kHepatitisB, 1, 99, "冷藏柜2");
  // The newest date of all, but an issue; a query that did not look at the kind of movement would
  // give the price 77.
  add_receipt(db(), "[出]20170311-001", QDate(2017, 3, 11), kHepatitisB, 1, 77, "冷藏柜2", "2");
  auto latest = receiving::latest_receipt(db(), kHepatitisB);
  ASSERT_TRUE(latest);
  EXPECT_DOUBLE_EQ(latest->price, 11);
  EXPECT_EQ(latest->storage_place, "常温柜");
  // Same date as the first receipt, so the later save decides and the price goes from 11 to 12.5.
  add_receipt(db(), "[入]20170310-002", QDate(2017, 3, 10), kHepatitisB, 1, 12.5, "冷藏柜");
  latest = receiving::latest_receipt(db(), kHepatitisB);
  ASSERT_TRUE(latest);
  EXPECT_DOUBLE_EQ(latest->price, 12.5);
  EXPECT_EQ(latest->storage_place, "冷藏柜");
}

TEST_F(ReceiptDataTest, SavedReceiptLinksItsStockRowByItsOwnKey) {
  // Another movement written right after ours must not take the link: the largest key is not ours.
  if (testing_support::on_postgresql()) {
    // The condition on '1' also ends the chain: the inserted row carries '9', so the trigger
    // firing for it adds nothing. An AFTER trigger's return value is ignored, hence NULL.
    exec_ok(db(),
            "CREATE FUNCTION meanwhile() RETURNS trigger LANGUAGE plpgsql AS $$BEGIN IF NEW.变动标志 = '1' THEN "
            "INSERT INTO 试剂变动 (变动标志, 单号) VALUES ('9', 'other'); END IF; RETURN NULL; END$$");
    exec_ok(db(), "CREATE TRIGGER meanwhile AFTER INSERT ON 试剂变动 FOR EACH ROW EXECUTE FUNCTION meanwhile()");
  } else {
    // The same trigger in SQLite's form, where the condition stands in the WHEN clause and no
    // function is needed.
    exec_ok(db(),
            "CREATE TRIGGER meanwhile AFTER INSERT ON 试剂变动 WHEN NEW.变动标志 = '1' "
            "BEGIN INSERT INTO 试剂变动 (变动标志, 单号) VALUES ('9', 'other'); END");
  }
  const qint64 id = receiving::save_receipt(db(), line(), "入库[乙肝表面抗原]3盒").key;
  ASSERT_GT(id, 0);
  // Proves that the trigger did its work. Without the extra row our key would be the largest, and
  // a link taken from MAX would pass unnoticed.
  ASSERT_LT(id, db().scalar("SELECT MAX(变动ID) FROM 试剂变动").toLongLong());
  const auto m = db().query("SELECT * FROM 试剂变动 WHERE 变动ID = ?", {id});
  ASSERT_EQ(m.size(), 1);
  EXPECT_EQ(m.text(0, "变动标志"), "1");
  // The line holds "123"; the prefix NO: is added on saving.
  EXPECT_EQ(m.text(0, "发票号"), "NO:123");
  // A date is stored as text with midnight behind it, so a comparison in SQL has to use this full
  // form.
  EXPECT_EQ(m.text(0, "登记日期"), "2017-03-11 00:00:00");
  EXPECT_EQ(m.text(0, "有效期"), "2018-03-11 00:00:00");
  EXPECT_EQ(m.integer(0, "厂家ID"), 1);
  // Looking the stock row up by our key fails if it was linked to the movement the trigger wrote.
  const auto s = db().query("SELECT * FROM 库存表 WHERE 入库ID = ?", {id});
  ASSERT_EQ(s.size(), 1);
  EXPECT_DOUBLE_EQ(s.number(0, "数量"), 3);
  EXPECT_EQ(s.text(0, "存放地点"), "冷藏柜");
  const auto log = db().query("SELECT 操作类别, 操作事项, 计算机名, 用户名 FROM 用户操作信息");
  ASSERT_EQ(log.size(), 1);
  EXPECT_EQ(log.text(0, 0), "试剂入库");
  EXPECT_EQ(log.text(0, 1), "入库[乙肝表面抗原]3盒");
  EXPECT_EQ(log.text(0, 2), "LAB-PC");
  EXPECT_EQ(log.text(0, 3), "管理员");
}

TEST_F(ReceiptDataTest, AFailedReceiptLeavesNothingBehind) {
  // Counted beforehand, so that the comparison holds whatever the seed put there.
  const int movements = count("试剂变动");
  // Any of the three rows failing undoes the others.
  for (const char* trigger : {"库存表", "用户操作信息", "试剂变动"}) {
    ASSERT_TRUE(testing_support::refuse_inserts(db(), trigger));
    EXPECT_FALSE(receiving::save_receipt(db(), line(), "入库[乙肝表面抗原]3盒")) << trigger;
    EXPECT_EQ(count("试剂变动"), movements) << trigger;
    EXPECT_EQ(count("库存表"), 0) << trigger;
    EXPECT_EQ(count("用户操作信息"), 0) << trigger;
    // Lifted before the next turn, so that each turn fails on its own table and not on one refused
    // earlier.
    ASSERT_TRUE(testing_support::allow_inserts(db(), trigger));
  }
  // The connection is usable again afterwards.
  EXPECT_GT(receiving::save_receipt(db(), line(), "x").key, 0);
}

// A workstation writes in the name of the user logged in only while his row stands: a receipt after
// another workstation deleted it writes nothing and says why; one by a user who stands goes through.
TEST_F(ReceiptDataTest, AReceiptForAUserDeletedMeanwhileWritesNothing) {
  // The receipt is saved on this connection while the user is created and deleted through db(), as
  // from another workstation.
  platform::Database workstation;
  ASSERT_TRUE(core::open_database_connection(workstation, nullptr));
  const int movements = count("试剂变动");
  // The refused turn comes first and must leave nothing, so the second expects exactly one stock
  // row and one log row.
  for (const bool deleted : {true, false}) {
    SCOPED_TRACE(deleted ? "deleted" : "standing");
    const qint64 user = testing_support::StoreSeed(db()).user({.name = "pgu"});
    // The session and the line's operator must both name this user, as the seeded one still stands
    // and would not bring about the refusal.
    core::session().current_user_name = "pgu";
    core::session().current_user_id = QString::number(user);
    receiving::ReceiptLine l = line();
    l.operator_id = user;
    if (deleted) {
      ASSERT_TRUE(db().exec("DELETE FROM 用户名称及权限 WHERE ID = ?", {user}));
    }
    const platform::WriteResult saved = receiving::save_receipt(workstation, l, "入库[乙肝表面抗原]3盒");
    EXPECT_EQ(saved.status, deleted ? platform::WriteStatus::WriteFailed : platform::WriteStatus::Done);
    // Both turns use the same connection, so the second also shows that a successful save no
    // longer reports UserGone from the first.
    EXPECT_EQ(workstation.write_failure(),
              deleted ? platform::Database::WriteFailure::UserGone : platform::Database::WriteFailure::None);
    EXPECT_EQ(count("试剂变动"), movements + (deleted ? 0 : 1));
    EXPECT_EQ(count("库存表"), deleted ? 0 : 1);
    EXPECT_EQ(count("用户操作信息"), deleted ? 0 : 1);
  }
}

TEST_F(ReceiptDataTest, ALogTextTooLongForItsColumnLosesOnlyTheLogRow) {
  // 3 + 120 + 3 = 126 characters, more than the log column takes. The log text is the one part of
  // a receipt whose failure for length does not undo the rest.
  const QString event = "入库[" + QString(120, QChar(0x8BD5)) + "]3盒";
  const auto saved = receiving::save_receipt(db(), line(), event);
  ASSERT_TRUE(saved);
  EXPECT_EQ(count("试剂变动"), 1);
  EXPECT_EQ(count("库存表"), 1);
  EXPECT_EQ(count("用户操作信息"), 0);
}

TEST_F(ReceiptDataTest, TextsLongerThanTheirColumnsAreRefused) {
  struct Case {
    const char* what;
    std::function<void(receiving::ReceiptLine&)> change;
    bool fits;
  };
  // The limits are tried at their edges: 10 characters fit a temperature and 11 do not, 255 fit a
  // batch and 256 are too many for a slip number. The invoice number counts with its prefix, so
  // 253 digits make 256 characters and are refused.
  const Case cases[] = {
      {"ten characters fit", [](auto& l) { l.highest_temperature = QString(10, '9'); }, true},
      {"highest temperature", [](auto& l) { l.highest_temperature = QString(11, '9'); }, false},
      {"lowest temperature", [](auto& l) { l.lowest_temperature = "-2.5℃以下，冷藏运输"; }, false},
      {"outer package", [](auto& l) { l.outer_package = QString(11, QChar(0x597D)); }, false},
      {"inner package", [](auto& l) { l.inner_package = QString(11, 'x'); }, false},
      {"acceptance", [](auto& l) { l.acceptance = QString(11, 'x'); }, false},
      {"recorder file", [](auto& l) { l.recorder_file = QString(201, 'f'); }, false},
      {"batch of 255", [](auto& l) { l.batch = QString(255, 'b'); }, true},
      {"batch of 5000", [](auto& l) { l.batch = QString(5000, 'b'); }, false},
      {"slip number", [](auto& l) { l.slip_number = QString(256, 's'); }, false},
      {"storage place", [](auto& l) { l.storage_place = QString(256, QChar(0x67DC)); }, false},
      {"invoice behind NO:", [](auto& l) { l.invoice_number = QString(253, '1'); }, false},
  };
  for (const Case& c : cases) {
    receiving::ReceiptLine l = line();
    c.change(l);
    EXPECT_EQ(receiving::receipt_texts_fit(l), c.fits) << c.what;
    // Only lines that do not fit are saved, which is why both tables must still be empty after the
    // loop.
    if (!c.fits) {
      EXPECT_EQ(receiving::save_receipt(db(), l, "x").status, platform::WriteStatus::TooLong) << c.what;
    }
  }
  EXPECT_EQ(count("试剂变动"), 0);
  EXPECT_EQ(count("用户操作信息"), 0);
}

TEST_F(ReceiptDataTest, ALineWorthMoreThanTheLimitIsRefusedAndNothingWritten) {
  receiving::ReceiptLine l = line();
  l.quantity = 1000;
  // 1000 x 10000.01 = 10,000,010 is refused, while 1000 x 10000 = 10,000,000 further down is
  // accepted, so a line may be worth exactly ten million.
  l.price = 10000.01;
  EXPECT_EQ(receiving::save_receipt(db(), l, "x").status, platform::WriteStatus::TooLarge);
  EXPECT_EQ(count("试剂变动"), 0);
  EXPECT_EQ(count("库存表"), 0);
  l.price = 10000;
  const platform::WriteResult saved = receiving::save_receipt(db(), l, "x");
  ASSERT_TRUE(saved);

  // The edit is held to the same limit: 1001 x 10000 = 10,010,000. The stock must then still show
  // the 1000 saved before.
  receiving::InboundEdit edit{.movement_id = saved.key, .quantity = 1001, .price = 10000};
  EXPECT_EQ(receiving::update_receipt(db(), edit, "x").status, platform::WriteStatus::TooLarge);
  EXPECT_EQ(db().scalar("SELECT 数量 FROM 库存表 WHERE 入库ID = ?", {saved.key}).toDouble(), 1000);
}

// Ties the length given to an entry box to the check made on saving: a text of that length passes,
// one character more does not. If the two drifted apart, a box would accept what the save refuses,
// or stop too early.
TEST_F(ReceiptDataTest, EntryBoxesTakeWhatTheirColumnsHoldAndNoMore) {
  struct Case {
    const char* column;
    std::function<void(receiving::ReceiptLine&, const QString&)> put;
  };
  const Case cases[] = {
      {"单号", [](auto& l, const QString& t) { l.slip_number = t; }},
      {"发票号", [](auto& l, const QString& t) { l.invoice_number = t; }},
      {"批号", [](auto& l, const QString& t) { l.batch = t; }},
      {"最低温", [](auto& l, const QString& t) { l.lowest_temperature = t; }},
      {"最高温", [](auto& l, const QString& t) { l.highest_temperature = t; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.column);
    // For 发票号 the length has to leave room for the prefix NO:, which the check counts along with
    // the typed text.
    const int length = receiving::receipt_entry_length(c.column);
    ASSERT_GT(length, 0);
    receiving::ReceiptLine l = line();
    c.put(l, QString(length, QChar(0x8BD5)));
    EXPECT_TRUE(receiving::receipt_texts_fit(l));
    c.put(l, QString(length + 1, QChar(0x8BD5)));
    EXPECT_FALSE(receiving::receipt_texts_fit(l));
  }
}

TEST_F(ReceiptDataTest, AReagentDeletedAtAnotherWorkstationIsNotReceived) {
  const auto other = open_second_connection();
  ASSERT_EQ(catalogue::delete_reagent(*other, kHepatitisB, "乙肝表面抗原"), catalogue::DeleteOutcome::Deleted);
  // Counted after the deletion, so that a log row written by the deletion is not taken for one of
  // the refused receipt.
  const int logged = count("用户操作信息");
  EXPECT_EQ(receiving::save_receipt(db(), line(), "入库[乙肝表面抗原]3盒").status, platform::WriteStatus::NotFound);
  EXPECT_EQ(count("试剂变动"), 0);
  EXPECT_EQ(count("库存表"), 0);
  // The monthly totals are checked as well, since a refused receipt must not be counted there
  // either.
  EXPECT_EQ(count("试剂变动月计"), 0);
  EXPECT_EQ(count("用户操作信息"), logged);
  // Another reagent is received as ever.
  receiving::ReceiptLine glucose = line();
  glucose.reagent_id = kGlucose;
  EXPECT_TRUE(receiving::save_receipt(db(), glucose, "入库[血糖试剂]3瓶"));
}

}  // namespace

namespace {

// Two workstations on one database: what one saves, the other reads at its next look.
TEST_F(ReceiptDataTest, AReceiptSavedOnOneWorkstationIsSeenOnAnother) {
  const auto other = open_second_connection();
  // Read on the other connection before the save, so that the second read has to fetch anew and
  // cannot pass with an earlier answer.
  const auto before = receiving::latest_receipt(*other, kHepatitisB);
  const qint64 id = receiving::save_receipt(db(), line(), "入库[乙肝表面抗原]3盒").key;
  ASSERT_GT(id, 0);
  const auto seen = receiving::latest_receipt(*other, kHepatitisB);
  ASSERT_TRUE(seen);
  EXPECT_DOUBLE_EQ(seen->price, 12.5);
  EXPECT_EQ(seen->storage_place, "冷藏柜");
  // Shows that 冷藏柜 is news to the other workstation; no earlier receipt at all counts as an empty
  // place.
  EXPECT_NE(before.has_value() ? before->storage_place : QString(), "冷藏柜");
  EXPECT_EQ(other->scalar("SELECT count(*) FROM 库存表 WHERE 入库ID = ?", {id}).toInt(), 1);
}

}  // namespace
