/*
 * Runs the lookup-value functions directly against a database, without a window. Categories and
 * their values share the table 试剂基础设置: a category row has FID '0', a value row has its category's
 * key there, and 序号 gives the order in the list. The tests seed rows, call an insert, update,
 * delete or exchange, then compare the returned LookupStatus with the stored texts and the
 * operation log. A refused call is expected to leave rows and log as they were. Renames and
 * deletions are also tested against the tables that copy a value's text or key.
 */
#include <gtest/gtest.h>

#include "catalogue/lookup_data.h"
#include "support/fixture.h"
#include "support/store_seed.h"

using namespace catalogue;

namespace {

class LookupDataTest : public testing_support::AppFixture {
 protected:
  // Seeds a row directly, past the checks of insert_lookup_value() and without a log entry, so the
  // log comparisons below see just the calls under test. The key is narrowed to int because the
  // lookup functions take it so.
  int value(int category, const QString& text, int order) {
    return static_cast<int>(testing_support::StoreSeed(db()).lookup(category, text, order));
  }
  // Keeps the order lookup_values() returns, so a comparison with this list checks sequence as
  // well as content.
  QStringList texts(int category) {
    QStringList out;
    for (const LookupValue& v : lookup_values(db(), category)) out << v.text;
    return out;
  }
};

// The category keys run from 1 to 5, and other tests rely on it: the window's tree uses them as
// item numbers, and queries name them in FID.
TEST_F(LookupDataTest, NewDatabaseHasTheFiveCategoriesInKeyOrder) {
  const auto categories = lookup_categories(db());
  ASSERT_EQ(categories.size(), 5u);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(categories[i].id, i + 1);
  EXPECT_EQ(categories[4].name, "存放地点");
}

// The cases run in order on one database and the Done ones add rows. 生化室, for instance, is seeded
// as a department and then accepted as a storage place, since duplicates are sought within one
// category.
TEST_F(LookupDataTest, AddRefusesEmptyDuplicateAndUnknownCategory) {
  value(kStoragePlaces, "冷藏柜", 1);
  value(kStoragePlaces, "Shelf", 2);
  value(kDepartments, "生化室", 3);
  struct Case {
    int category;
    QString text;
    LookupStatus expected;
  };
  const Case cases[] = {
      {kStoragePlaces, "", LookupStatus::Empty},
      {kStoragePlaces, "   ", LookupStatus::Empty},
      {kStoragePlaces, "冷藏柜", LookupStatus::Duplicate},
      {kStoragePlaces, " 冷藏柜  ", LookupStatus::Duplicate},  // compared trimmed
      {kStoragePlaces, "SHELF", LookupStatus::Duplicate},      // and without letter case
      {kStoragePlaces, "生化室", LookupStatus::Done},          // a department's text is free here
      {kDepartments, "冷藏柜", LookupStatus::Done},
      {9, "冷冻柜", LookupStatus::NoCategory},
      {0, "新类别", LookupStatus::NoCategory},                 // no new category from this road
  };
  for (const Case& c : cases)
    EXPECT_EQ(insert_lookup_value(db(), c.category, "字段", c.text).status, c.expected) << c.text.toStdString();
  // A value inserted under category 0 would carry FID '0' and count as a sixth category, so the
  // count must still be five.
  EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM 试剂基础设置 WHERE FID = '0'").toInt(), 5);
}

TEST_F(LookupDataTest, AddStoresTheTextAsTypedAfterEveryValueAndLogsIt) {
  value(kStoragePlaces, "一号柜", 1);
  // Its order is raised to 40 below, well above the small keys of a fresh table. A new value
  // ordered by its own key would then land before 二号柜 instead of after it.
  const int b = value(kStoragePlaces, "二号柜", 2);
  // A moved value may carry an order above the largest key; the new value still goes last.
  db().exec("UPDATE 试剂基础设置 SET 序号 = 40 WHERE 试剂基础设置ID = ?", {b});
  const LookupAdded added = insert_lookup_value(db(), kStoragePlaces, "存放地点", "三号柜 ");
  ASSERT_EQ(added.status, LookupStatus::Done);
  // The trailing blank survives in the table and in the log; trimming applies to the duplicate
  // check, not to what is stored.
  EXPECT_EQ(texts(kStoragePlaces), QStringList({"一号柜", "二号柜", "三号柜 "}));
  EXPECT_EQ(log_items(), QStringList({"字段编辑|向〖存放地点〗中添加了[三号柜 ]"}));
}

// 32767 is the top of a signed 16-bit number, so a value placed after it would need at least
// 32768. The insert must report WriteFailed and leave neither a row nor a log entry.
TEST_F(LookupDataTest, AddFailsWhenTheOrderWouldNotFitItsColumn) {
  const int a = value(kUnits, "盒", 1);
  db().exec("UPDATE 试剂基础设置 SET 序号 = 32767 WHERE 试剂基础设置ID = ?", {a});
  EXPECT_EQ(insert_lookup_value(db(), kUnits, "试剂单位", "瓶").status, LookupStatus::WriteFailed);
  EXPECT_EQ(texts(kUnits), QStringList({"盒"}));
  EXPECT_TRUE(log_items().isEmpty());
}

// Unlike an insert, an update must not count the row being changed as its own duplicate: "盒 "
// trims to the text the row already has and is still accepted, while "box" collides with the
// second value.
TEST_F(LookupDataTest, ModifyChecksLikeAddButExcludesTheValueItself) {
  const int a = value(kUnits, "盒", 1);
  value(kUnits, "Box", 2);
  struct Case {
    QString text;
    LookupStatus expected;
  };
  const Case cases[] = {
      {"", LookupStatus::Empty},          {"  ", LookupStatus::Empty},
      {"box", LookupStatus::Duplicate},   {" Box ", LookupStatus::Duplicate},
      {"盒 ", LookupStatus::Done},         // its own text again, with a blank
      {"支", LookupStatus::Done},
  };
  for (const Case& c : cases)
    EXPECT_EQ(update_lookup_value(db(), kUnits, "试剂单位", a, c.text), c.expected) << c.text.toStdString();
  // The first row went from 盒 to "盒 " and then to 支. It keeps its first place, as a rename does
  // not touch the order.
  EXPECT_EQ(texts(kUnits), QStringList({"支", "Box"}));
  // The key exists, but under units. Key and category must match together, otherwise a caller with
  // a stale category could rename a foreign row.
  EXPECT_EQ(update_lookup_value(db(), kPersons, "人员", a, "张三"), LookupStatus::NotFound);  // not of that category
  EXPECT_EQ(update_lookup_value(db(), kUnits, "试剂单位", 999, "瓶"), LookupStatus::NotFound);
}

// Reagents hold their group as text, so a group rename has to be carried into 试剂信息表 or the
// reagents would name a group that no longer exists. The second reagent, in 免疫, shows that just
// the matching rows change.
TEST_F(LookupDataTest, RenamingAGroupFollowsIntoTheCatalogueOtherRenamesDoNot) {
  const int group = value(kReagentGroups, "生化", 1);
  const int unit = value(kUnits, "盒", 2);
  const int place = value(kStoragePlaces, "冷藏柜", 3);
  db().exec("INSERT INTO 试剂信息表 (试剂名称, 组别, 单位) VALUES ('甲', '生化', '盒'), ('乙', '免疫', '盒')");
  db().exec("INSERT INTO 试剂变动 (变动标志, 存放地点) VALUES ('1', '冷藏柜')");

  ASSERT_EQ(update_lookup_value(db(), kReagentGroups, "试剂组别", group, "生化组"), LookupStatus::Done);
  ASSERT_EQ(update_lookup_value(db(), kUnits, "试剂单位", unit, "盒装"), LookupStatus::Done);
  ASSERT_EQ(update_lookup_value(db(), kStoragePlaces, "存放地点", place, "冷藏柜一"), LookupStatus::Done);

  const auto rs = db().query("SELECT 试剂名称, 组别, 单位 FROM 试剂信息表 ORDER BY 试剂ID");
  EXPECT_EQ(rs.text(0, "组别"), "生化组");
  EXPECT_EQ(rs.text(1, "组别"), "免疫");
  EXPECT_EQ(rs.text(0, "单位"), "盒");  // units keep the text the reagent was written with
  EXPECT_EQ(db().scalar("SELECT 存放地点 FROM 试剂变动").toString(), "冷藏柜");
  // The log entry quotes the new text, 生化组, not the one it replaced.
  EXPECT_EQ(log_items().first(), "字段编辑|修改了〖试剂组别〗中的[生化组]信息");
}

// One case per referring column. Departments are referred to by text in some columns and by key in
// others, so both forms have to be searched; a column left out of the search would let a value
// vanish under the rows that use it.
TEST_F(LookupDataTest, DeletionIsRefusedWhileAnyTableRefersToTheValue) {
  struct Case {
    int category;
    const char* referring_row;  // one parameter: the value's text, or its key when by_key
    bool by_key;
  };
  const Case cases[] = {
      {kStoragePlaces, "INSERT INTO 试剂变动 (变动标志, 存放地点) VALUES ('1', ?)", false},
      {kStoragePlaces, "INSERT INTO 库存表 (存放地点) VALUES (?)", false},
      {kDepartments, "INSERT INTO 试剂变动 (变动标志, 认领部门) VALUES ('2', ?)", false},
      {kDepartments, "INSERT INTO 用户名称及权限 (用户, 工作部门) VALUES ('组长', ?)", false},
      {kDepartments, "INSERT INTO 试剂变动 (变动标志, 库存部门ID) VALUES ('2', ?)", true},
      {kDepartments, "INSERT INTO 用户名称及权限 (用户, 工作部门ID) VALUES ('组长', ?)", true},
      {kDepartments, "INSERT INTO 部门订单表 (部门ID) VALUES (?)", true},
      {kDepartments, "INSERT INTO 部门库存 (部门ID) VALUES (?)", true},
      {kDepartments, "INSERT INTO 部门试剂变动 (部门ID) VALUES (?)", true},
      {kDepartments, "INSERT INTO 记录点名称 (部门ID) VALUES (?)", true},
      {kDepartments, "INSERT INTO 记录数据表 (部门ID) VALUES (?)", true},
      {kPersons, "INSERT INTO 试剂变动 (变动标志, 认领人) VALUES ('3', ?)", false},
      {kPersons, "INSERT INTO 部门试剂变动 (出库人员) VALUES (?)", false},
      {kPersons, "INSERT INTO 记录数据表 (记录人) VALUES (?)", false},
      {kPersons, "INSERT INTO 记录点名称 (责任人ID) VALUES (?)", true},
      {kReagentGroups, "INSERT INTO 试剂信息表 (组别) VALUES (?)", false},
      {kUnits, "INSERT INTO 试剂信息表 (单位) VALUES (?)", false},
  };
  int n = 0;
  for (const Case& c : cases) {
    // A fresh text per case (值1, 值2 and so on) keeps the referring row of an earlier case from
    // blocking a later one.
    const QString text = QStringLiteral("值%1").arg(++n);
    const int id = value(c.category, text, n);
    value(c.category, text + "其它", n + 100);  // never the category's last value
    ASSERT_TRUE(db().exec(QString::fromUtf8(c.referring_row), {c.by_key ? QVariant(id) : QVariant(text)}));
    // The check and the removal are asked separately: a row may start referring to the value
    // between the two, so the removal has to refuse by itself.
    EXPECT_EQ(check_lookup_deletion(db(), c.category, id), LookupStatus::InUse) << c.referring_row;
    EXPECT_EQ(remove_lookup_value(db(), c.category, "字段", id), LookupStatus::InUse) << c.referring_row;
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM 试剂基础设置 WHERE 试剂基础设置ID = ?", {id}).toInt(), 1);
  }
  EXPECT_TRUE(log_items().isEmpty());
}

// The row naming 王五 refers to neither value and must not block. Once 张三 is gone, 李四 is the last
// person and is kept.
TEST_F(LookupDataTest, DeletionOfAnUnusedValueButNeverTheLastOne) {
  const int a = value(kPersons, "张三", 1);
  const int b = value(kPersons, "李四", 2);
  db().exec("INSERT INTO 试剂变动 (变动标志, 认领人) VALUES ('2', '王五')");
  EXPECT_EQ(remove_lookup_value(db(), kPersons, "人员", a), LookupStatus::Done);
  EXPECT_EQ(texts(kPersons), QStringList({"李四"}));
  EXPECT_EQ(check_lookup_deletion(db(), kPersons, b), LookupStatus::LastValue);
  EXPECT_EQ(remove_lookup_value(db(), kPersons, "人员", b), LookupStatus::LastValue);
  // 张三 is already deleted and one value remains, yet the answer is NotFound: a missing row is
  // reported ahead of the last-value rule.
  EXPECT_EQ(remove_lookup_value(db(), kPersons, "人员", a), LookupStatus::NotFound);
  EXPECT_EQ(log_items(), QStringList({"字段编辑|删除了〖人员〗中的[张三]信息"}));
}

// Dropping 库存表 makes one of the usage counts for storage places fail. A failed count must not be
// read as zero uses, so the deletion is refused with QueryFailed.
TEST_F(LookupDataTest, AFailedCountRefusesTheDeletion) {
  const int a = value(kStoragePlaces, "冷藏柜", 1);
  value(kStoragePlaces, "冷冻柜", 2);
  ASSERT_TRUE(db().exec("DROP TABLE 库存表"));
  EXPECT_EQ(check_lookup_deletion(db(), kStoragePlaces, a), LookupStatus::QueryFailed);
  EXPECT_EQ(remove_lookup_value(db(), kStoragePlaces, "存放地点", a), LookupStatus::QueryFailed);
  EXPECT_EQ(texts(kStoragePlaces).size(), 2);
}

// Orders start as 甲 1, 乙 2, 丙 3. Exchanging 丙 with 乙 gives 丙 2, 乙 3; exchanging 甲 with 丙 then
// gives 丙 1, 甲 2. The last argument chooses between 上移 and 下移 in the log.
TEST_F(LookupDataTest, MovesExchangeExactlyTwoOrders) {
  const int a = value(kDepartments, "甲", 1);
  const int b = value(kDepartments, "乙", 2);
  const int c = value(kDepartments, "丙", 3);
  ASSERT_EQ(exchange_lookup_orders(db(), kDepartments, "部门", c, b, true), LookupStatus::Done);
  EXPECT_EQ(texts(kDepartments), QStringList({"甲", "丙", "乙"}));
  ASSERT_EQ(exchange_lookup_orders(db(), kDepartments, "部门", a, c, false), LookupStatus::Done);
  EXPECT_EQ(texts(kDepartments), QStringList({"丙", "甲", "乙"}));
  // Read by key, hence in seeding order 甲, 乙, 丙, whatever their present places: 2, 3, 1.
  const auto rs = db().query("SELECT 序号 FROM 试剂基础设置 WHERE FID = '1' ORDER BY 试剂基础设置ID");
  EXPECT_EQ(rs.integer(0, 0), 2);
  EXPECT_EQ(rs.integer(1, 0), 3);
  EXPECT_EQ(rs.integer(2, 0), 1);
  EXPECT_EQ(log_items(), QStringList({"字段编辑|上移了〖部门〗中的[丙]顺序", "字段编辑|下移了〖部门〗中的[甲]顺序"}));
  // Both keys exist but belong to departments, so an exchange under persons finds nothing.
  EXPECT_EQ(exchange_lookup_orders(db(), kPersons, "人员", a, b, true), LookupStatus::NotFound);
}

// All three share order 1, so swapping the two numbers would change nothing. 支 must still pass 瓶,
// and 盒 must stay first.
TEST_F(LookupDataTest, MovingBetweenValuesThatShareAnOrderStillMoves) {
  value(kUnits, "盒", 1);
  const int b = value(kUnits, "瓶", 1);
  const int c = value(kUnits, "支", 1);
  ASSERT_EQ(exchange_lookup_orders(db(), kUnits, "试剂单位", c, b, true), LookupStatus::Done);
  EXPECT_EQ(texts(kUnits), QStringList({"盒", "支", "瓶"}));
}

// The limit depends on the category because the text is copied elsewhere: 10 characters for a
// person, 30 for a department. For each, one character over is refused and the exact width is
// stored.
TEST_F(LookupDataTest, AValueTakesWhatTheNarrowestColumnNamingItHolds) {
  const std::pair<int, int> widths[] = {
      {kDepartments, 30}, {kPersons, 10}, {kReagentGroups, 255}, {kUnits, 255}, {kStoragePlaces, 255}};
  for (const auto& [category, width] : widths) {
    SCOPED_TRACE(category);
    EXPECT_EQ(insert_lookup_value(db(), category, "字段", QString(width + 1, QChar(u'长'))).status, LookupStatus::TooLong);
    const LookupAdded added = insert_lookup_value(db(), category, "字段", QString(width, QChar(u'长')));
    ASSERT_EQ(added.status, LookupStatus::Done);
    // Written with another character than the stored value, so the refusal comes from the length
    // and not from a duplicate.
    EXPECT_EQ(update_lookup_value(db(), category, "字段", added.id, QString(width + 1, QChar(u'短'))),
              LookupStatus::TooLong);
  }
}

TEST_F(LookupDataTest, TextsLongerThanTheColumnAreRefusedAndCheckedWithoutCase) {
  const int shelf = value(kStoragePlaces, "Shelf", 1);
  value(kStoragePlaces, "冷藏柜", 2);
  // 256 is one over the 255 the column holds; the insert of exactly 255 further down is accepted.
  EXPECT_EQ(insert_lookup_value(db(), kStoragePlaces, "存放地点", QString(256, 'x')).status, LookupStatus::TooLong);
  EXPECT_EQ(update_lookup_value(db(), kStoragePlaces, "存放地点", shelf, QString(5000, 'x')), LookupStatus::TooLong);
  EXPECT_EQ(texts(kStoragePlaces), QStringList({"Shelf", "冷藏柜"}));
  EXPECT_TRUE(log_items().isEmpty());
  EXPECT_EQ(insert_lookup_value(db(), kStoragePlaces, "存放地点", QString(255, 'x')).status, LookupStatus::Done);
  // A row naming the value in other letter case holds it.
  ASSERT_TRUE(db().exec("INSERT INTO 库存表 (存放地点) VALUES ('SHELF')"));
  // Texts are matched without letter case here as in the duplicate check. Other values exist in
  // the category, so the answer cannot come from the last-value rule.
  EXPECT_EQ(check_lookup_deletion(db(), kStoragePlaces, shelf), LookupStatus::InUse);
}

}  // namespace
