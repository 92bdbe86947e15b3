// The administration windows when their reads fail: the keeper is told, and empty lists or
// blank settings do not pass for what is stored.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "admin/settings_window.h"
#include "admin/users_window.h"
#include "platform/combo.h"
#include "platform/grid.h"
#include "support/fixture.h"
#include "support/store_seed.h"

using namespace admin;
using namespace testing_support;

namespace {

class AdminReadFailureTest : public AppFixture {};

TEST_F(AdminReadFailureTest, AWindowWhoseListsCannotBeReadSaysSoOnce) {
  exec_ok(db(), "INSERT INTO 试剂基础设置 (FID, 内容, 序号) VALUES ('1', '生化室', 1)");
  struct Case {
    const char* table;
    std::function<void()> open_and_check;
  };
  const Case cases[] = {
      // The departments a user is saved with.
      {"试剂基础设置",
       [] {
         UserWindow w;
         EXPECT_EQ(w.组合框_工作部门->count(), 0);
       }},
      // The report names whose headers the window edits.
      {"报表打印设置",
       [] {
         SettingsWindow w(nullptr, 0, 0);
         EXPECT_EQ(w.组合框_报表名称->count(), 0);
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

TEST_F(AdminReadFailureTest, AUserListThatCannotBeReadIsSaid) {
  UserWindow w;
  ASSERT_TRUE(desktop->messages.empty());
  ASSERT_GT(w.高级表格_用户列表->row_count(), 1);
  ASSERT_TRUE(stop_serving_database() || db().exec("ALTER TABLE 用户名称及权限 RENAME TO 用户名称及权限_gone"));
  w.list_users();
  expect_read_failure_said(on_postgresql() ? kUnreachable : kReadFailed);
  EXPECT_EQ(w.高级表格_用户列表->row_count(), 1);
  if (on_postgresql()) {
    ASSERT_TRUE(serve_database_again());
  }
}

}  // namespace
