// The temperature windows when their reads fail: the keeper is told, instead of finding empty
// choices or an empty day that holds a reading.
#include <gtest/gtest.h>

#include <QPushButton>
#include <functional>

#include "core/session.h"
#include "labels_climate/climate_data.h"
#include "labels_climate/record_point_window.h"
#include "labels_climate/temperature_reading_window.h"
#include "platform/combo.h"
#include "support/fixture.h"
#include "support/store_seed.h"

using namespace testing_support;
using namespace labels_climate;

namespace {

class ClimateWindowsReadFailureTest : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    StoreSeed seed(db());
    chemistry = int(seed.lookup(1, "生化", 1));
    person = int(seed.lookup(2, "张三", 1));
    core::session().current_department_id = chemistry;
    core::session().current_department_name = "生化";
  }
  int chemistry = 0, person = 0;
};

TEST_F(ClimateWindowsReadFailureTest, AWindowWhoseChoicesOrDayCannotBeReadSaysSoOnce) {
  const int fridge = add_record_point(db(), chemistry, "冰箱1", person).id;
  struct Case {
    const char* table;
    std::function<void()> open_and_check;
  };
  const Case cases[] = {
      {"试剂基础设置",
       [] {
         RecordPointWindow w(RecordPointOpener::Main);
         EXPECT_EQ(w.组合框_责任人->count(), 0);
       }},
      {"试剂基础设置", [&] { TemperatureReadingWindow w(fridge, desktop->clock, 0); }},
      // A day whose reading is unread shows as a new one.
      {"记录数据表",
       [&] {
         TemperatureReadingWindow w(fridge, desktop->clock, 0);
         EXPECT_EQ(w.组合框_记录人员->count(), 1);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.table);
    exec_ok(db(), QString("ALTER TABLE %1 RENAME TO gone").arg(c.table));
    c.open_and_check();
    expect_read_failure_said();
    exec_ok(db(), QString("ALTER TABLE gone RENAME TO %1").arg(c.table));
  }
}

}  // namespace
