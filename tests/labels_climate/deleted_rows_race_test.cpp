// Two workstations: one deletes a department or a person in 基础字段设置, the other adds a record
// point or saves a day's reading naming it. A write after the deletion is refused by name and
// writes nothing; a deletion after the write is refused as in use.
#include <gtest/gtest.h>

#include "catalogue/lookup_data.h"
#include "labels_climate/climate_data.h"
#include "schema/vocabulary.h"
#include "support/fixture.h"
#include "support/named_rows_sweep.h"
#include "support/store_seed.h"

using namespace testing_support;
using namespace labels_climate;

namespace {

class ClimateDeletedRowsRaceTest : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    StoreSeed seed(db());
    lab = int(seed.lookup(schema::kDepartments, "检验科", 1));
    er = int(seed.lookup(schema::kDepartments, "急诊科", 2));
    zhang = int(seed.lookup(schema::kPersons, "张三", 1));
    li = int(seed.lookup(schema::kPersons, "李四", 2));
    sweep.emplace(db());
  }
  void TearDown() override {
    if (sweep) {
      EXPECT_EQ(sweep->found_since(db()), QStringList());
    }
    AppFixture::TearDown();
  }
  Reading reading(int point, const QString& recorder) const {
    Reading r;
    r.point_id = point;
    r.department_id = lab;
    r.day = QDate(2017, 3, 11);
    r.unit = "℃";
    r.c1 = "4";
    r.recorder = recorder;
    return r;
  }
  int rows(const QString& table) { return db().scalar("SELECT COUNT(*) FROM " + table).toInt(); }
  int lab = 0, er = 0, zhang = 0, li = 0;
  std::optional<testing_support::NamedRowsSweep> sweep;
};

TEST_F(ClimateDeletedRowsRaceTest, APointOrReadingNamingADepartmentOrPersonDeletedMeanwhileIsRefusedByName) {
  const int fridge = add_record_point(db(), lab, "冰箱1", zhang, "检验科", "张三").id;
  ASSERT_GT(fridge, 0);
  const auto other = open_second_connection();
  ASSERT_EQ(catalogue::remove_lookup_value(*other, schema::kDepartments, "部门", er), catalogue::LookupStatus::Done);
  ASSERT_EQ(catalogue::remove_lookup_value(*other, schema::kPersons, "人员", li), catalogue::LookupStatus::Done);

  const PointAdded in_deleted = add_record_point(db(), er, "冰箱2", zhang, "急诊科", "张三");
  EXPECT_EQ(in_deleted.status, PointStatus::Deleted);
  EXPECT_EQ(in_deleted.refusal, "部门〖急诊科〗已被删除，不能添加记录点！");
  const PointAdded by_deleted = add_record_point(db(), lab, "冰箱2", li, "检验科", "李四");
  EXPECT_EQ(by_deleted.status, PointStatus::Deleted);
  EXPECT_EQ(by_deleted.refusal, "人员〖李四〗已被删除，不能添加记录点！");
  EXPECT_EQ(rows("记录点名称"), 1);

  const ReadingSaved saved = insert_reading(db(), reading(fridge, "李四"));
  EXPECT_EQ(saved.status, ReadingStatus::Deleted);
  EXPECT_EQ(saved.refusal, "人员〖李四〗已被删除，不能保存温度记录！");
  EXPECT_EQ(rows("记录数据表"), 0);
  const ReadingSaved stored = insert_reading(db(), reading(fridge, "张三"));
  ASSERT_EQ(stored.status, ReadingStatus::Done);

  // An edit choosing the deleted person is refused; one keeping the stored recorder is written.
  Reading edit = reading(fridge, "李四");
  edit.id = stored.id;
  edit.c1 = "5";
  const ReadingSaved edited = update_reading(db(), edit);
  EXPECT_EQ(edited.status, ReadingStatus::Deleted);
  EXPECT_EQ(edited.refusal, "人员〖李四〗已被删除，不能保存温度记录！");
  EXPECT_EQ(db().scalar("SELECT C1 FROM 记录数据表 WHERE ID = ?", {stored.id}).toString(), "4");
  edit.recorder = "张三";
  EXPECT_EQ(update_reading(db(), edit).status, ReadingStatus::Done);
  // A row that still names a recorder no list offers any more (an older store's) keeps him.
  ASSERT_TRUE(db().exec("UPDATE 记录数据表 SET 记录人 = ? WHERE ID = ?", {"李四", stored.id}));
  sweep.emplace(db());  // the old store's value is planted, not a write's
  edit.recorder = "李四";
  edit.c1 = "6";
  EXPECT_EQ(update_reading(db(), edit).status, ReadingStatus::Done);
  EXPECT_EQ(db().scalar("SELECT C1 FROM 记录数据表 WHERE ID = ?", {stored.id}).toString(), "6");
}

TEST_F(ClimateDeletedRowsRaceTest, ADepartmentOrPersonDeletedAfterTheWriteIsRefusedAsInUse) {
  const int fridge = add_record_point(db(), er, "冰箱1", zhang, "急诊科", "张三").id;
  ASSERT_GT(fridge, 0);
  ASSERT_EQ(insert_reading(db(), reading(fridge, "李四")).status, ReadingStatus::Done);
  const auto other = open_second_connection();
  EXPECT_EQ(catalogue::remove_lookup_value(*other, schema::kDepartments, "部门", er), catalogue::LookupStatus::InUse);
  EXPECT_EQ(catalogue::remove_lookup_value(*other, schema::kPersons, "人员", li), catalogue::LookupStatus::InUse);
}

}  // namespace
