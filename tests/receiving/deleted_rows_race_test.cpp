// Two workstations: one deletes a supplier, maker or storage place, the other writes a receipt
// (or an order line's receipt, or an edit of a receipt) that names it. Whichever comes first wins:
// a write after the deletion is refused by name and writes nothing; a deletion after the write is
// refused as in use.
#include <gtest/gtest.h>

#include <functional>

#include "catalogue/lookup_data.h"
#include "catalogue/partner_data.h"
#include "receiving/order_receiving_data.h"
#include "receiving/receipt_data.h"
#include "receiving/receipt_slip_data.h"
#include "schema/vocabulary.h"
#include "support/failed_writes.h"
#include "support/fixture.h"
#include "support/named_rows_sweep.h"
#include "support/store_seed.h"

using namespace testing_support;

namespace {

// Plays two workstations writing to one store: db() is one, and open_second_connection() or the
// connection that write_while_lock_held hands over is the other. SetUp stores a supplier, a maker
// and a storage place, line() builds a receipt naming all three, and kDeletions pairs each removal
// with the refusal expected after it. Most tests run a removal first and then save, receive or
// edit, comparing the status, the refusal's text and the stored rows; one runs them the other way
// round. TearDown ends each test by asking the sweep what it found since its start.
const QDate kToday(2017, 3, 11);

// line() reads the three keys when it is called, so a test that stores a row again must set its
// key before it builds the line.
class DeletedRowsRaceTest : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    seed_store(db());
    StoreSeed seed(db());
    ding = seed.supplier("丁公司");
    roche = seed.manufacturer("罗氏");
    shelf = seed.lookup(schema::kStoragePlaces, "试剂架", 4);
    // Set up last, once the three rows are stored, because it is the starting point TearDown
    // compares with.
    sweep.emplace(db());
  }
  void TearDown() override {
    // The sweep is empty if SetUp ended before reaching it. It reads through db(), so it runs
    // ahead of the base fixture's teardown.
    if (sweep) {
      EXPECT_EQ(sweep->found_since(db()), QStringList());
    }
    AppFixture::TearDown();
  }

  // The supplier goes by number and name, the maker by a key in text form and a name, the storage
  // place by its name alone.
  receiving::ReceiptLine line() const {
    receiving::ReceiptLine l;
    l.slip_number = "[入]20170311-001";
    l.receiving_date = kToday;
    l.reagent_id = kHepatitisB;
    l.maker_id = QString::number(roche);
    l.maker_name = "罗氏";
    l.batch = "B01";
    l.expiry = QDate(2018, 3, 11);
    l.quantity = 3;
    l.price = 12.5;
    l.supplier_id = ding;
    l.supplier_name = "丁公司";
    l.operator_id = 1;
    l.storage_place = "试剂架";
    return l;
  }

  // The argument is whatever follows FROM, so it may carry a condition, as the count of 丁公司 does.
  int count(const QString& table) { return db().scalar("SELECT COUNT(*) FROM " + table).toInt(); }

  qint64 ding = 0;
  qint64 roche = 0;
  qint64 shelf = 0;
  std::optional<testing_support::NamedRowsSweep> sweep;
};

// Finds the key by name, as the functions in kDeletions have no fixture to ask. The refusal test
// takes 0 to mean that the row is gone and must be stored again.
qint64 ding_of(platform::Database& db) {
  return db.scalar("SELECT 供应商ID FROM 供应商 WHERE 名称 = '丁公司'").toLongLong();
}
qint64 roche_of(platform::Database& db) {
  return db.scalar("SELECT 厂商ID FROM 厂商 WHERE 名称 = '罗氏'").toLongLong();
}
qint64 shelf_of(platform::Database& db) {
  return db.scalar("SELECT 试剂基础设置ID FROM 试剂基础设置 WHERE 内容 = '试剂架'").toLongLong();
}

// Each function looks its key up at the moment it runs, since a row stored again may have another
// key. It returns true just for Done, so a removal refused as in use stops the test instead of
// passing for a deletion.
const std::vector<std::pair<const char*, std::function<bool(platform::Database&)>>> kDeletions = {
    {"供应商〖丁公司〗已被删除，不能入库！",
     [](platform::Database& db) {
       return catalogue::remove_partner(db, catalogue::PartnerMode::Supplier, ding_of(db), "丁公司") ==
              catalogue::PartnerStatus::Done;
     }},
    {"生产厂家〖罗氏〗已被删除，不能入库！",
     [](platform::Database& db) {
       return catalogue::remove_partner(db, catalogue::PartnerMode::Manufacturer, roche_of(db), "罗氏") ==
              catalogue::PartnerStatus::Done;
     }},
    {"存放地点〖试剂架〗已被删除，不能入库！",
     [](platform::Database& db) {
       return catalogue::remove_lookup_value(db, schema::kStoragePlaces, "存放地点", int(shelf_of(db))) ==
              catalogue::LookupStatus::Done;
     }},
};

TEST_F(DeletedRowsRaceTest, AReceiptNamingARowDeletedMeanwhileIsRefusedByNameAndWritesNothing) {
  for (const auto& [refusal, remove] : kDeletions) {
    SCOPED_TRACE(refusal);
    // Each deletion on a fresh copy of the rows it takes away.
    ding = ding_of(db()) ? ding_of(db()) : StoreSeed(db()).supplier("丁公司");
    // A row that the pass before removed is stored again and one still present keeps its key. So
    // one of the three is missing at each save: in the second pass the supplier is back and the
    // maker gone, and the refusal must name the maker.
    roche = roche_of(db()) ? roche_of(db()) : StoreSeed(db()).manufacturer("罗氏");
    shelf = shelf_of(db()) ? shelf_of(db()) : StoreSeed(db()).lookup(schema::kStoragePlaces, "试剂架", 4);
    const auto other = open_second_connection();
    ASSERT_TRUE(remove(*other));
    // Counted after the removal, so that anything the removal logged is not taken for the
    // receipt's entry.
    const int logged = count("用户操作信息");
    const platform::WriteResult saved = receiving::save_receipt(db(), line(), "入库[乙肝表面抗原]3盒");
    EXPECT_EQ(saved.status, platform::WriteStatus::Deleted);
    EXPECT_EQ(saved.refusal, refusal);
    // The movement, stock and monthly tables are empty before the save, so plain zeros show that
    // nothing was written; the log may hold entries already and is compared with its earlier
    // count.
    EXPECT_EQ(count("试剂变动"), 0);
    EXPECT_EQ(count("库存表"), 0);
    EXPECT_EQ(count("试剂变动月计"), 0);
    EXPECT_EQ(count("用户操作信息"), logged);
  }
}

TEST_F(DeletedRowsRaceTest, ADeletionAfterTheReceiptIsRefusedAsInUse) {
  // One receipt names all three rows, so each of the removals below meets a use of its own row.
  // The place is removed by key although the receipt names it by text.
  ASSERT_TRUE(receiving::save_receipt(db(), line(), "入库[乙肝表面抗原]3盒"));
  const auto other = open_second_connection();
  EXPECT_EQ(catalogue::remove_partner(*other, catalogue::PartnerMode::Supplier, ding, "丁公司"),
            catalogue::PartnerStatus::InUse);
  EXPECT_EQ(catalogue::remove_partner(*other, catalogue::PartnerMode::Manufacturer, roche, "罗氏"),
            catalogue::PartnerStatus::InUse);
  EXPECT_EQ(catalogue::remove_lookup_value(*other, schema::kStoragePlaces, "存放地点", int(shelf)),
            catalogue::LookupStatus::InUse);
  EXPECT_EQ(count("供应商 WHERE 名称 = '丁公司'"), 1);
}

// A supplier and a maker of one key: the one deleted is found gone although a row of the other kind
// with its key is stored.
TEST_F(DeletedRowsRaceTest, AReceiptNamingASupplierAndAMakerOfEqualKeysFindsTheDeletedOne) {
  const struct {
    catalogue::PartnerMode deleted;
    const char* refusal;
  } cases[] = {
      {catalogue::PartnerMode::Manufacturer, "生产厂家〖己厂〗已被删除，不能入库！"},
      {catalogue::PartnerMode::Supplier, "供应商〖戊公司〗已被删除，不能入库！"},
  };
  // The key moves on to 51 and then 52, because each pass leaves one row of its pair stored: the
  // first removes maker 51 and supplier 51 stays, so using 51 again would clash.
  qint64 key = 50;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.refusal);
    ++key;
    ASSERT_EQ(db().insert("INSERT INTO 供应商 (供应商ID, 名称) VALUES (?, '戊公司')", {key}), key);
    ASSERT_EQ(db().insert("INSERT INTO 厂商 (厂商ID, 名称) VALUES (?, '己厂')", {key}), key);
    const auto other = open_second_connection();
    ASSERT_EQ(catalogue::remove_partner(*other, c.deleted, key,
                                        c.deleted == catalogue::PartnerMode::Supplier ? "戊公司" : "己厂"),
              catalogue::PartnerStatus::Done);
    // Only the supplier and maker are replaced; the place 试剂架 is still stored, so it cannot be
    // what the refusal names.
    receiving::ReceiptLine l = line();
    l.supplier_id = key;
    l.supplier_name = "戊公司";
    l.maker_id = QString::number(key);
    l.maker_name = "己厂";
    const platform::WriteResult saved = receiving::save_receipt(db(), l, "入库[乙肝表面抗原]3盒");
    EXPECT_EQ(saved.status, platform::WriteStatus::Deleted);
    EXPECT_EQ(saved.refusal, c.refusal);
    EXPECT_EQ(count("试剂变动"), 0);
  }
}

// The deletion holds the write lock while the receipt is saved: the receipt waits for it and
// then finds the supplier gone, so its check cannot have been made before the lock was taken.
TEST_F(DeletedRowsRaceTest, AReceiptWaitingOnTheDeletionsLockFindsTheSupplierGone) {
  const platform::DatabaseLocation where = db().location();
  // Filled inside the callback and read after the block. Being optional, it tells a save that
  // never ran from one that was refused.
  std::optional<platform::WriteResult> saved;
  {
    // The removal below runs on this same connection, inside the transaction, so until it commits
    // another connection cannot see the supplier as deleted. A check made by the receipt before it
    // had the lock would still find 丁公司.
    platform::Transaction deleting(db(), platform::unchecked());
    ASSERT_TRUE(deleting.active());
    ASSERT_EQ(catalogue::remove_partner(db(), catalogue::PartnerMode::Supplier, ding, "丁公司"),
              catalogue::PartnerStatus::Done);
    ASSERT_TRUE(testing_support::write_while_lock_held(deleting, where, [&](platform::Database& other) {
      saved = receiving::save_receipt(other, line(), "入库[乙肝表面抗原]3盒");
    }));
  }
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->status, platform::WriteStatus::Deleted);
  EXPECT_EQ(saved->refusal, "供应商〖丁公司〗已被删除，不能入库！");
  EXPECT_EQ(count("试剂变动"), 0);
  EXPECT_EQ(count("库存表"), 0);
}

TEST_F(DeletedRowsRaceTest, AnOrderLineReceivedWithAStoragePlaceDeletedMeanwhileStaysOpen) {
  // The line starts as not received, which is the state the refused receipt must leave it in.
  const qint64 line_id = db().insert(
      "INSERT INTO 订单明细 (下单时间, 供应商ID, 下单人员, 试剂ID, 拟采购量, 单价, 转入库, 序号, 订单号, 审核, "
      "订单类型) "
      "VALUES ('2017-03-10 09:00:00', ?, '管理员', ?, 3, 12.5, ?, 1, 'O-1', '1', '1')",
      {ding, kHepatitisB, schema::kOrderNotReceived});
  ASSERT_GT(line_id, 0);
  receiving::OrderReceipt r;
  r.line_id = line_id;
  r.slip_number = "[入]20170311-001";
  r.receiving_date = kToday;
  r.reagent_id = kHepatitisB;
  r.maker_id = "1";
  r.maker_name = "科华生物";
  r.supplier_id = QString::number(ding);
  r.supplier_name = "丁公司";
  r.batch = "B01";
  r.expiry = QDate(2018, 3, 11);
  r.quantity_text = "3";
  r.price_text = "12.5";
  r.storage_place = "试剂架";
  r.operator_id = 1;
  r.log_event = "订单转入库试剂[乙肝表面抗原]3盒";
  const auto other = open_second_connection();
  ASSERT_EQ(catalogue::remove_lookup_value(*other, schema::kStoragePlaces, "存放地点", int(shelf)),
            catalogue::LookupStatus::Done);
  QString refusal;
  EXPECT_EQ(receiving::receive_order_line(db(), r, &refusal), receiving::OrderReceiptStatus::RowDeleted);
  EXPECT_EQ(refusal, "存放地点〖试剂架〗已被删除，不能入库！");
  EXPECT_EQ(count("试剂变动"), 0);
  // The refusal leaves the line's mark alone, so the same receipt can be tried again; the last
  // call does so with just the place changed.
  EXPECT_EQ(db().scalar("SELECT 转入库 FROM 订单明细 WHERE ID = ?", {line_id}).toString(), schema::kOrderNotReceived);
  // Another place, and it is received.
  r.storage_place = "冷藏柜";
  EXPECT_EQ(receiving::receive_order_line(db(), r), receiving::OrderReceiptStatus::Received);
}

TEST_F(DeletedRowsRaceTest, AnEditOfAReceiptChoosingARowDeletedMeanwhileIsRefusedAndChangesNothing) {
  // The receipt starts with 甲公司 and 冷藏柜 so that 丁公司 and 试剂架 are in no use, and their removal below
  // ends in Done rather than InUse.
  receiving::ReceiptLine first = line();
  first.supplier_id = kSupplierJia;
  first.supplier_name = "甲公司";
  first.storage_place = "冷藏柜";
  const qint64 id = receiving::save_receipt(db(), first, "入库").key;
  ASSERT_GT(id, 0);
  // Each case chooses one deleted row and keeps the receipt's own value for the other, so the
  // refusal can come from that choice alone.
  const struct {
    qint64 supplier;
    QString supplier_name;
    QString place;
    const char* refusal;
  } cases[] = {{ding, "丁公司", "冷藏柜", "供应商〖丁公司〗已被删除，不能修改入库记录！"},
               {kSupplierJia, "甲公司", "试剂架", "存放地点〖试剂架〗已被删除，不能修改入库记录！"}};
  const auto other = open_second_connection();
  ASSERT_EQ(catalogue::remove_partner(*other, catalogue::PartnerMode::Supplier, ding, "丁公司"),
            catalogue::PartnerStatus::Done);
  ASSERT_EQ(catalogue::remove_lookup_value(*other, schema::kStoragePlaces, "存放地点", int(shelf)),
            catalogue::LookupStatus::Done);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.refusal);
    // The batch and quantity change too, from B01 to B02 and from 3 to 4. Finding B01 in the
    // movement and 3 in stock afterwards shows that no part of the edit was kept.
    receiving::InboundEdit e;
    e.movement_id = id;
    e.batch = "B02";
    e.expiry = QDate(2018, 3, 11);
    e.place = c.place;
    e.supplier_id = c.supplier;
    e.supplier_name = c.supplier_name;
    e.quantity = 4;
    e.price = 12.5;
    const platform::WriteResult r = receiving::update_receipt(db(), e, "修改[乙肝表面抗原]的入库记录");
    EXPECT_EQ(r.status, platform::WriteStatus::Deleted);
    EXPECT_EQ(r.refusal, c.refusal);
    const auto rs = db().query("SELECT 批号, 供应商ID, 存放地点, 数量 FROM 试剂变动 WHERE 变动ID = ?", {id});
    EXPECT_EQ(rs.text(0, 0), "B01");
    EXPECT_EQ(rs.integer(0, 1), kSupplierJia);
    EXPECT_EQ(rs.text(0, 2), "冷藏柜");
    EXPECT_EQ(db().scalar("SELECT 数量 FROM 库存表 WHERE 入库ID = ?", {id}).toDouble(), 3);
  }

  // What the receipt already names is not checked: an old store's place that no list holds stays.
  exec_ok(db(), "UPDATE 试剂变动 SET 存放地点 = '旧冰箱' WHERE 变动ID = ?", {id});
  sweep.emplace(db());  // the old store's value is the seed's, not a write's
  // Repeats the stored supplier, place, quantity and price and changes the batch alone. 旧冰箱 is
  // accepted because the edit does not choose it anew.
  receiving::InboundEdit keep;
  keep.movement_id = id;
  keep.batch = "B03";
  keep.expiry = QDate(2018, 3, 11);
  keep.place = "旧冰箱";
  keep.supplier_id = kSupplierJia;
  keep.supplier_name = "甲公司";
  keep.quantity = 3;
  keep.price = 12.5;
  EXPECT_TRUE(receiving::update_receipt(db(), keep, "修改[乙肝表面抗原]的入库记录"));
  EXPECT_EQ(db().scalar("SELECT 批号 FROM 试剂变动 WHERE 变动ID = ?", {id}).toString(), "B03");
}

}  // namespace
