// Record points and readings: names unique per department, renames bound to the department,
// over-long texts refused, and the tree's levels and month listings.
#include <gtest/gtest.h>

#include "labels_climate/climate_data.h"
#include "labels_climate/record_point_window.h"
#include "platform/texts.h"
#include "schema/schema.h"
#include "support/fixture.h"
#include "support/store_seed.h"

using namespace testing_support;
using namespace labels_climate;

namespace {

// Every test starts from three departments and one person, seeded in SetUp and kept as ids. The
// helpers add points and readings through the same data functions the tests examine and hand back
// the new ids, so a test can first build its rows and then query, rename or correct them. Statuses
// returned by those functions are compared first, then the stored rows are read back to show that
// a refused write left nothing behind.
class ClimateDataTest : public AppFixture {
 protected:
  // The base SetUp runs before the seeding, which already works through db(). Kind 1 lookups serve
  // as the departments here and kind 2 as the person.
  void SetUp() override {
    AppFixture::SetUp();
    StoreSeed seed(db());
    chemistry = int(seed.lookup(1, "生化", 1));
    immunology = int(seed.lookup(1, "免疫", 2));
    empty_department = int(seed.lookup(1, "门诊", 3));
    person = int(seed.lookup(2, "张三", 1));
  }

  // A status other than Done is reported with the name, but EXPECT does not stop the test, so the
  // returned id is only meaningful when no failure was logged.
  int point(int department, const QString& name) {
    const PointAdded added = add_record_point(db(), department, name, person);
    EXPECT_EQ(added.status, PointStatus::Done) << name.toStdString();
    return added.id;
  }

  // Only the unit and C1 are filled; the other values keep the defaults of Reading, which is why
  // C2 later reads back empty.
  int reading(int point_id, int department, const QDate& day, const QString& c1 = "4") {
    Reading r;
    r.point_id = point_id;
    r.department_id = department;
    r.day = day;
    r.unit = "℃";
    r.c1 = c1;
    const ReadingSaved saved = insert_reading(db(), r);
    EXPECT_EQ(saved.status, ReadingStatus::Done);
    return saved.id;
  }

  int chemistry = 0, immunology = 0, empty_department = 0, person = 0;
};

// Goes through the rename that asks for the name itself: it takes the queued answer and tells the
// user why a name is refused, where the overload taking a name only returns a status.
TEST_F(ClimateDataTest, ATypedNameItsColumnCannotHoldOrWithHiddenMarksIsRefusedWithTheReason) {
  const int fridge = point(chemistry, "冰箱1");
  // Thirty-one characters is one over the limit. U+202E turns the text direction without showing,
  // so such a name could look like another one.
  const struct {
    QString typed;
    QString refusal;
  } cases[] = {
      {QString(31, QChar(u'冰')), "〖记录点名称〗最多30个字，请缩短后再保存！"},
      {QString("冰箱") + QChar(0x202E) + "2", "〖记录点名称〗中有看不见的控制字符或文字方向符，请删除后再保存！"},
  };
  for (const auto& c : cases) {
    // The answer has to be queued before the call that asks for it. The stored name is checked on
    // each turn, so both cases start from 冰箱1.
    desktop->input_answers.push_back(c.typed);
    EXPECT_FALSE(rename_record_point(db(), fridge, chemistry, "冰箱1", nullptr));
    EXPECT_EQ(desktop->last_message(), c.refusal);
    EXPECT_EQ(record_point(db(), fridge)->name, "冰箱1");
  }
  // Exactly thirty characters still fit, so the limit is inclusive.
  desktop->input_answers.push_back(QString(30, QChar(u'冰')));
  EXPECT_TRUE(rename_record_point(db(), fridge, chemistry, "冰箱1", nullptr));
  EXPECT_EQ(record_point(db(), fridge)->name, QString(30, QChar(u'冰')));
}

TEST_F(ClimateDataTest, PointNamesAreUniquePerDepartmentAndRenamesStayInTheirDepartment) {
  const int fridge = point(chemistry, "冰箱1");
  point(immunology, "冰箱1");  // another department may use the name
  EXPECT_EQ(add_record_point(db(), chemistry, "冰箱1", person).status, PointStatus::Duplicate);
  EXPECT_EQ(add_record_point(db(), chemistry, "", person).status, PointStatus::Empty);
  EXPECT_EQ(add_record_point(db(), chemistry, QString(31, QChar(u'冰')), person).status, PointStatus::TooLong);
  // Thirty characters are accepted here too; this becomes the third stored point counted below.
  EXPECT_GT(point(chemistry, QString(30, QChar(u'冰'))), 0);

  EXPECT_EQ(rename_record_point(db(), fridge, chemistry, "冰箱1"), PointStatus::Duplicate);  // its own name
  EXPECT_EQ(rename_record_point(db(), fridge, chemistry, ""), PointStatus::Empty);
  // The department is part of the match: the point belongs to 生化, so asking with 免疫 finds nothing,
  // although 冷柜 is free there.
  EXPECT_EQ(rename_record_point(db(), fridge, immunology, "冷柜"), PointStatus::NotFound);
  EXPECT_EQ(rename_record_point(db(), fridge, chemistry, "冷柜"), PointStatus::Done);
  const std::optional<RecordPoint> renamed = record_point(db(), fridge);
  ASSERT_TRUE(renamed);
  EXPECT_EQ(renamed->name, "冷柜");
  EXPECT_EQ(renamed->department_name, "生化");

  // Three rows remain: the two named 冰箱1 at first and the thirty-character one. The refused adds
  // stored nothing.
  const std::vector<RecordPoint> all = all_record_points(db());
  ASSERT_EQ(all.size(), 3u);
  // By department, then by point, in pinyin order: 免疫 (mian) before 生化 (sheng).
  EXPECT_EQ(all[0].department_name + "-" + all[0].name, "免疫-冰箱1");
  EXPECT_EQ(all[2].department_name + "-" + all[2].name, "生化-冷柜");
  EXPECT_EQ(department_record_points(db(), immunology).size(), 1u);
}

TEST_F(ClimateDataTest, ReadingWritesRefuseOverlongTextsAndOtherDepartments) {
  const int fridge = point(chemistry, "冰箱1");
  const int id = reading(fridge, chemistry, QDate(2017, 3, 11));
  // Dereferencing is allowed only because the row was stored just above; a day without a reading
  // gives an empty optional, as the 12th shows.
  Reading r = *day_reading(db(), fridge, chemistry, QDate(2017, 3, 11));
  EXPECT_EQ(r.id, id);
  EXPECT_EQ(r.c1, "4");
  EXPECT_EQ(r.c2, "");
  EXPECT_FALSE(day_reading(db(), fridge, chemistry, QDate(2017, 3, 12)));
  // Point, department and day must all match, so the right point under another department finds
  // nothing.
  EXPECT_FALSE(day_reading(db(), fridge, immunology, QDate(2017, 3, 11)));

  // Ten characters fit and eleven do not. The insert also answers TooLong although this day is
  // already taken, so the length is checked before the day.
  r.c2 = QString(11, QLatin1Char('5'));
  EXPECT_EQ(update_reading(db(), r).status, ReadingStatus::TooLong);
  EXPECT_EQ(insert_reading(db(), r).status, ReadingStatus::TooLong);
  // The text is made valid again so that the wrong department is the only reason left for a
  // refusal.
  r.c2 = QString(10, QLatin1Char('5'));
  r.department_id = immunology;
  EXPECT_EQ(update_reading(db(), r).status, ReadingStatus::NotFound);
  r.department_id = chemistry;
  r.recorder = "张三";
  EXPECT_EQ(update_reading(db(), r).status, ReadingStatus::Done);
  const Reading stored = *day_reading(db(), fridge, chemistry, QDate(2017, 3, 11));
  EXPECT_EQ(stored.c2, r.c2);
  EXPECT_EQ(stored.recorder, "张三");
  // The test never sets 类型, yet the stored row carries 温度.
  EXPECT_EQ(db().scalar("SELECT 类型 FROM 记录数据表 WHERE ID = ?", {id}).toString(), "温度");
  EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM 记录数据表").toInt(), 1);
}

TEST_F(ClimateDataTest, TreeLevelsAndMonthListings) {
  const int a = point(chemistry, "冰箱A");
  const int b = point(chemistry, "冰箱B");
  const int c = point(immunology, "冰箱C");
  point(chemistry, "无读数");
  // Readings go in out of date order, so sorted results below cannot come from the order of
  // insertion. C1 serves as a label to recognise each row.
  reading(b, chemistry, QDate(2016, 12, 31), "b");
  reading(a, chemistry, QDate(2017, 3, 20), "a20");
  reading(b, chemistry, QDate(2017, 3, 2), "b2");
  reading(a, chemistry, QDate(2017, 3, 1), "a1");
  reading(a, chemistry, QDate(2017, 5, 1));
  reading(c, immunology, QDate(2018, 1, 1));

  // 生化 comes first here, whereas the list of all points puts 免疫 first by pinyin.
  const std::vector<TreeEntry> departments = reading_departments(db());
  ASSERT_EQ(departments.size(), 2u);  // 门诊 has no readings
  EXPECT_EQ(departments[0].text, "生化");
  EXPECT_EQ(departments[1].number, immunology);

  // Each year appears once and in rising order, though 2017 holds four readings of 生化. The 2018
  // reading belongs to 免疫 and stays out.
  EXPECT_EQ(reading_years(db(), chemistry), (std::vector<int>{2016, 2017}));
  EXPECT_EQ(reading_years(db(), empty_department), std::vector<int>{});
  EXPECT_EQ(reading_months(db(), chemistry, 2017), (std::vector<int>{3, 5}));
  EXPECT_EQ(reading_months(db(), chemistry, 2016), std::vector<int>{12});
  // 冰箱A has two readings in March but is listed once; 无读数 is left out because it has none.
  const std::vector<TreeEntry> points = reading_points(db(), chemistry, 2017, 3);
  ASSERT_EQ(points.size(), 2u);
  EXPECT_EQ(points[0].text, "冰箱A");
  EXPECT_EQ(reading_points(db(), chemistry, 2017, 5).size(), 1u);

  // Rows follow the day across points, 1, 2, 20, rather than being grouped by point.
  const std::vector<Reading> march = month_readings(db(), chemistry, 2017, 3);
  QStringList order;
  for (const Reading& r : march) order << r.c1 + "/" + r.point_name;
  EXPECT_EQ(order, (QStringList{"a1/冰箱A", "b2/冰箱B", "a20/冰箱A"}));
  // The optional last argument narrows the month to one point.
  EXPECT_EQ(month_readings(db(), chemistry, 2017, 3, b).size(), 1u);
  EXPECT_EQ(month_readings(db(), immunology, 2017, 3).size(), 0u);
}

// One row per point and day: a second insert from any connection is refused, the index refuses
// what would pass by the check, and the upgrade to it keeps the first row of each day.
TEST_F(ClimateDataTest, APointHasOneReadingADayAndTheUpgradeKeepsTheFirstOfEachDay) {
  const int fridge = point(chemistry, "冰箱1");
  const int freezer = point(chemistry, "冰柜");
  const QDate day(2017, 3, 11);
  const int first = reading(fridge, chemistry, day, "4");
  reading(freezer, chemistry, day, "-18");  // another point's day is its own
  Reading again;
  again.point_id = fridge;
  again.department_id = chemistry;
  again.day = day;
  again.c1 = "6";
  const auto other_window = open_second_connection();
  // The refusal carries the id of the row that holds the day, so a caller can go on to correct
  // that row.
  const ReadingSaved refused = insert_reading(*other_window, again);
  EXPECT_EQ(refused.status, ReadingStatus::DayTaken);
  EXPECT_EQ(refused.id, first);
  EXPECT_EQ(day_reading(db(), fridge, chemistry, day)->c1, "4");
  // Raw SQL goes past the check in insert_reading, so only the unique index can refuse it.
  const QString raw = "INSERT INTO 记录数据表 (记录名称ID, 部门ID, 记录日期, C1) VALUES (?, ?, ?, ?)";
  EXPECT_FALSE(db().exec(raw, {fridge, chemistry, platform::sql_date(day), "7"}));

  // A database of the version before, with days stored twice.
  ASSERT_TRUE(db().exec("DROP INDEX 记录数据表_记录点_日期"));
  ASSERT_TRUE(db().exec(raw, {fridge, chemistry, platform::sql_date(day), "dup"}));
  const QDate next = day.addDays(1);
  for (const char* c1 : {"first", "second", "third"})
    ASSERT_TRUE(db().exec(raw, {fridge, chemistry, platform::sql_date(next), QString::fromUtf8(c1)}));
  // Setting the version back makes the upgrade run its later steps again. PostgreSQL keeps the
  // version in a table, SQLite in user_version.
  ASSERT_TRUE(db().exec(on_postgresql() ? "UPDATE 数据库版本 SET 版本 = 23" : "PRAGMA user_version = 23"));
  ASSERT_TRUE(schema::upgrade_database(db()));
  EXPECT_EQ(schema::schema_version(db()), schema::latest_version());
  // Six rows go in: two for the fridge on the 11th, three on the 12th and one for the freezer.
  // Keeping the first of each point and day leaves 1 + 1 + 1 = 3.
  EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM 记录数据表").toInt(), 3);
  EXPECT_EQ(day_reading(db(), fridge, chemistry, day)->c1, "4");
  EXPECT_EQ(day_reading(db(), fridge, chemistry, next)->c1, "first");
  EXPECT_EQ(day_reading(db(), freezer, chemistry, day)->c1, "-18");
  // The upgrade has put the index back, so a raw duplicate is refused again.
  EXPECT_FALSE(db().exec(raw, {fridge, chemistry, platform::sql_date(next), "7"}));
}

}  // namespace
