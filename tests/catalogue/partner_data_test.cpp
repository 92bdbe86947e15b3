/*
 * Exercises the functions that store partners, for suppliers in 供应商 and manufacturers in 厂商,
 * against the fixture's database. Tests typically put rows in through the add helper, call the
 * function under test with the returned key, and then look at the outcome through read_partner,
 * list_partners, raw SQL or the operation log. Several tests run the same steps for both modes in
 * one database, so counts are taken per mode while the log is shared. Log checks go by position:
 * additions made while preparing a test come first, which is why some tests skip two entries.
 */
#include <gtest/gtest.h>

#include <functional>

#include "catalogue/partner_data.h"
#include "support/fixture.h"

using namespace catalogue;

namespace {

class PartnerDataTest : public testing_support::AppFixture {
 protected:
  // Sets the name and state and leaves the other fields at the defaults of PartnerRecord, so a
  // test only spells out the fields it is about.
  PartnerRecord named(const QString& name, const QString& state = kPartnerInUse) {
    PartnerRecord r;
    r.name = name;
    r.state = state;
    return r;
  }
  // A failed insert is reported by EXPECT and does not stop the test; the caller then goes on with
  // whatever id came back.
  qint64 add(PartnerMode mode, const PartnerRecord& r) {
    const PartnerAdded added = insert_partner(db(), mode, r);
    EXPECT_EQ(added.status, PartnerStatus::Done) << r.name.toStdString();
    return added.id;
  }
};

TEST_F(PartnerDataTest, AddRefusesAnEmptyNameADuplicateAndAnOverlongPath) {
  for (PartnerMode mode : {PartnerMode::Supplier, PartnerMode::Manufacturer}) {
    add(mode, named("康达"));
    add(mode, named("Acme"));
    PartnerRecord long_path = named("长路径");
    // The slash plus kMaxPicturePathLength letters is one character over the limit. It sits in the
    // third slot, so a check of the first path alone would miss it.
    long_path.picture_paths[2] = "/" + QString(kMaxPicturePathLength, 'p');
    struct Case {
      PartnerRecord record;
      PartnerStatus expected;
    };
    // The cases run in this order on one table, and a row accepted by one case is there for the
    // cases after it.
    const Case cases[] = {
        {named(""), PartnerStatus::EmptyName},
        {named("康达"), PartnerStatus::Duplicate},
        {named("  康达 "), PartnerStatus::Duplicate},  // blanks of its own do not make it new
        {named("ACME"), PartnerStatus::Duplicate},
        {long_path, PartnerStatus::PathTooLong},
        {named("   "), PartnerStatus::Done},          // blanks alone are a name
        {named("康达医疗"), PartnerStatus::Done},
    };
    for (const Case& c : cases)
      EXPECT_EQ(insert_partner(db(), mode, c.record).status, c.expected) << c.record.name.toStdString();
    // 康达 and Acme from the start, plus the two accepted cases, make four; a refused record must
    // leave no row behind.
    EXPECT_EQ(list_partners(db(), mode).size(), 4u);
  }
}

TEST_F(PartnerDataTest, ARecordIsStoredAndReadBackWithItsPathsAndDates) {
  for (PartnerMode mode : {PartnerMode::Supplier, PartnerMode::Manufacturer}) {
    PartnerRecord r = named("迈瑞");
    r.pinyin_code = "mr";
    r.address = "深圳";
    r.telephone = "0755";
    r.fax = "0756";
    r.contact = "王工";
    r.postcode = "518000";
    r.email = "a@b.cn";
    r.home_page = "www.x.cn";
    r.full_name = "迈瑞医疗";
    r.state = kPartnerDisabled;
    // The gap in the second slot shows that paths keep their positions and are not moved up when
    // one is empty.
    r.picture_paths = {"/p/a.jpg", "", "/p/c.png", "/p/d.gif"};
    // Slots 0 and 2 hold dates, 1 and 3 are empty, so the raw queries below can look at a set and
    // an unset column in each table.
    r.expiry_dates = {QDate(2020, 5, 1), std::nullopt, QDate(2019, 12, 31), std::nullopt};
    const qint64 id = add(mode, r);
    const auto back = read_partner(db(), mode, id);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->pinyin_code, "MR");  // stored upper-case
    EXPECT_EQ(back->full_name, "迈瑞医疗");
    EXPECT_EQ(back->email, "a@b.cn");
    EXPECT_EQ(back->state, kPartnerDisabled);
    EXPECT_EQ(back->picture_paths, r.picture_paths);
    EXPECT_EQ(back->expiry_dates, r.expiry_dates);
  }
  // An empty expiry is NULL in the table, a set one a midnight date-time.
  const auto rs = db().query("SELECT 组织效期, 法人效期, 税务效期 FROM 供应商");
  EXPECT_EQ(rs.text(0, 0), "2020-05-01 00:00:00");
  EXPECT_TRUE(rs.value(0, 1).isNull());
  // 厂商 has column names of its own for the same slots: 营业效期 holds slot 1, which is empty, and 生许效期
  // holds slot 2, the last day of 2019.
  const auto makers = db().query("SELECT 营业效期, 生许效期 FROM 厂商");
  EXPECT_TRUE(makers.value(0, 0).isNull());
  EXPECT_EQ(makers.text(0, 1), "2019-12-31 00:00:00");
  // One entry per addition, in loop order, with the category and the wording chosen by the mode.
  EXPECT_EQ(log_items(), QStringList({"供应商编辑|添加了供应商[迈瑞]", "厂商编辑|添加了厂商[迈瑞]"}));
}

// The states alternate as the rows go in, so neither insertion order nor pinyin order over the
// whole list (丙, 丁, 甲, 乙) would give the expected result.
TEST_F(PartnerDataTest, DisabledPartnersAreListedAfterThoseInUse) {
  add(PartnerMode::Supplier, named("甲", kPartnerDisabled));
  add(PartnerMode::Supplier, named("乙"));
  add(PartnerMode::Supplier, named("丙", kPartnerDisabled));
  add(PartnerMode::Supplier, named("丁"));
  QStringList captions;
  for (const PartnerItem& item : list_partners(db(), PartnerMode::Supplier)) captions << item.caption();
  // Each group in pinyin order: 丁 ding, 乙 yi; 丙 bing, 甲 jia.
  EXPECT_EQ(captions, QStringList({"丁", "乙", "丙(已停用)", "甲(已停用)"}));
  // The four suppliers must not show up under the other mode.
  EXPECT_TRUE(list_partners(db(), PartnerMode::Manufacturer).empty());
}

TEST_F(PartnerDataTest, ModifyChecksTheNameAgainstTheOthersOnly) {
  const qint64 a = add(PartnerMode::Manufacturer, named("罗氏"));
  add(PartnerMode::Manufacturer, named("雅培"));
  // The added blank makes the name equal to the record's own stored one by the duplicate rule, so
  // this passes only if the row being changed is left out of the comparison.
  PartnerRecord r = named("罗氏 ");
  r.id = a;
  EXPECT_EQ(update_partner(db(), PartnerMode::Manufacturer, r), PartnerStatus::Done);
  r.name = "雅培";
  EXPECT_EQ(update_partner(db(), PartnerMode::Manufacturer, r), PartnerStatus::Duplicate);
  r.name = "";
  EXPECT_EQ(update_partner(db(), PartnerMode::Manufacturer, r), PartnerStatus::EmptyName);
  r.name = "西门子";
  r.id = 0;  // the root
  EXPECT_EQ(update_partner(db(), PartnerMode::Manufacturer, r), PartnerStatus::NotFound);
  r.id = 999;
  EXPECT_EQ(update_partner(db(), PartnerMode::Manufacturer, r), PartnerStatus::NotFound);
  r.id = a;
  // The key belongs to a manufacturer and no supplier was added. The same record is accepted on
  // the next line, so the mode alone decides.
  EXPECT_EQ(update_partner(db(), PartnerMode::Supplier, r), PartnerStatus::NotFound);  // not a supplier
  EXPECT_EQ(update_partner(db(), PartnerMode::Manufacturer, r), PartnerStatus::Done);
  EXPECT_EQ(read_partner(db(), PartnerMode::Manufacturer, a)->name, "西门子");
  // mid(2) skips the two additions. The refused updates left no entry, and the first change is
  // logged with its trailing blank, so the name is not trimmed there.
  EXPECT_EQ(log_items().mid(2), QStringList({"厂商编辑|修改了厂商[罗氏 ]", "厂商编辑|修改了厂商[西门子]"}));
}

// Each case puts in one referring row and then expects the partner to stay. Suppliers are held by
// stock movements with flag 1, 2 or 3, by stock and by order lines; manufacturers by movements and
// by reagents.
TEST_F(PartnerDataTest, DeletionIsRefusedWhileAnyRowRefersToThePartner) {
  struct Case {
    PartnerMode mode;
    const char* referring_row;  // one parameter: the partner's key
  };
  const Case cases[] = {
      {PartnerMode::Supplier, "INSERT INTO 试剂变动 (变动标志, 供应商ID) VALUES ('1', ?)"},
      {PartnerMode::Supplier, "INSERT INTO 试剂变动 (变动标志, 供应商ID) VALUES ('2', ?)"},
      {PartnerMode::Supplier, "INSERT INTO 试剂变动 (变动标志, 供应商ID) VALUES ('3', ?)"},
      {PartnerMode::Supplier, "INSERT INTO 库存表 (供应商ID) VALUES (?)"},
      {PartnerMode::Supplier, "INSERT INTO 订单明细 (供应商ID) VALUES (?)"},
      {PartnerMode::Manufacturer, "INSERT INTO 试剂变动 (变动标志, 厂家ID) VALUES ('1', ?)"},
      {PartnerMode::Manufacturer, "INSERT INTO 试剂信息表 (试剂名称, 厂商ID) VALUES ('甲', ?)"},
  };
  int n = 0;
  for (const Case& c : cases) {
    // Partners of earlier cases stay in the table, so each case takes a new name, 商家1 to 商家7, to
    // keep clear of the duplicate check.
    const qint64 id = add(c.mode, named(QStringLiteral("商家%1").arg(++n)));
    ASSERT_TRUE(db().exec(QString::fromUtf8(c.referring_row), {id}));
    EXPECT_EQ(check_partner_deletion(db(), c.mode, id), PartnerStatus::InUse) << c.referring_row;
    // remove_partner has to find the reference by itself; it does not depend on the caller having
    // asked check_partner_deletion first.
    EXPECT_EQ(remove_partner(db(), c.mode, id, "x"), PartnerStatus::InUse) << c.referring_row;
    EXPECT_TRUE(read_partner(db(), c.mode, id)) << c.referring_row;
  }
}

// The last argument of remove_partner is the caption from the tree and goes into the log as given,
// which is why the entry for 甲 carries the suffix of a disabled partner.
TEST_F(PartnerDataTest, AnUnusedPartnerIsDeletedAndLoggedByItsTreeText) {
  const qint64 a = add(PartnerMode::Supplier, named("甲", kPartnerDisabled));
  const qint64 b = add(PartnerMode::Manufacturer, named("乙"));
  // A manufacturer's key in the supplier column does not hold the manufacturer.
  db().exec("INSERT INTO 试剂变动 (变动标志, 供应商ID) VALUES ('1', ?)", {b + 100});
  EXPECT_EQ(remove_partner(db(), PartnerMode::Supplier, a, "甲(已停用)"), PartnerStatus::Done);
  EXPECT_EQ(remove_partner(db(), PartnerMode::Manufacturer, b, "乙"), PartnerStatus::Done);
  // The row is already gone, so a second deletion reports NotFound and, as the log below shows,
  // adds no entry.
  EXPECT_EQ(remove_partner(db(), PartnerMode::Manufacturer, b, "乙"), PartnerStatus::NotFound);
  EXPECT_EQ(log_items().mid(2), QStringList({"供应商编辑|删除了供应商[甲(已停用)]", "厂商编辑|删除了厂商[乙]"}));
}

TEST_F(PartnerDataTest, FailedChecksRefuseTheChange) {
  const qint64 a = add(PartnerMode::Supplier, named("甲"));
  // With one of the referring tables missing, the lookup in it fails. A failed lookup must not
  // pass for "no references found", or a partner in use could be deleted.
  ASSERT_TRUE(db().exec("DROP TABLE 订单明细"));
  EXPECT_EQ(check_partner_deletion(db(), PartnerMode::Supplier, a), PartnerStatus::QueryFailed);
  EXPECT_EQ(remove_partner(db(), PartnerMode::Supplier, a, "甲"), PartnerStatus::QueryFailed);
  EXPECT_TRUE(read_partner(db(), PartnerMode::Supplier, a));
}

TEST_F(PartnerDataTest, TextsLongerThanTheirColumnsAreRefused) {
  for (PartnerMode mode : {PartnerMode::Supplier, PartnerMode::Manufacturer}) {
    const qint64 id = add(mode, named("甲"));
    struct Case {
      const char* what;
      // Spoils one field of an otherwise valid record, so a refusal can only come from that field.
      std::function<void(PartnerRecord&)> change;
    };
    const Case cases[] = {
        {"name", [](PartnerRecord& r) { r.name = QString(5000, 'n'); }},
        {"telephone", [](PartnerRecord& r) { r.telephone = QString(256, '1'); }},
        {"full name", [](PartnerRecord& r) { r.full_name = QString(256, QChar(0x516C)); }},
        {"state", [](PartnerRecord& r) { r.state = "使用中使用中使"; }},
    };
    for (const Case& c : cases) {
      PartnerRecord r = named("乙");
      c.change(r);
      EXPECT_EQ(insert_partner(db(), mode, r).status, PartnerStatus::TooLong) << c.what;
      // The same record now goes against the existing row. Its name 乙 is not taken, so the length,
      // not a duplicate, must be what stops it.
      r.id = id;
      EXPECT_EQ(update_partner(db(), mode, r), PartnerStatus::TooLong) << c.what;
    }
    ASSERT_EQ(list_partners(db(), mode).size(), 1u);
    EXPECT_EQ(read_partner(db(), mode, id)->name, "甲");
  }
  // Only the one addition per mode is logged; the sixteen refused calls, four cases by two calls
  // by two modes, leave nothing.
  EXPECT_EQ(log_items().size(), 2);
}

}  // namespace
