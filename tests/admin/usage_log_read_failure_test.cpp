// The usage log window when its reads fail: the keeper is told, and an empty tree or list does
// not stand for a log that could not be read.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include "admin/usage_log_window.h"
#include "platform/paged_table_model.h"
#include "platform/tree.h"
#include "support/fixture.h"
#include "support/store_seed.h"

using namespace admin;
using namespace testing_support;

namespace {

class UsageLogReadFailureTest : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    // More rows of one category than the list's first page.
    exec_ok(db(),
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 205) "
            "INSERT INTO 用户操作信息 (计算机名, 用户名, 操作时间, 操作类别, 操作事项) "
            "SELECT 'PC', '张三', '2017-03-02 08:00:00', '入库操作', '入库' || i FROM n");
  }
  void make_log_unreadable() { exec_ok(db(), "ALTER TABLE 用户操作信息 RENAME TO 用户操作信息_gone"); }
};

TEST_F(UsageLogReadFailureTest, ALogThatCannotBeReadIsSaidNotShownEmpty) {
  make_log_unreadable();
  UsageLogWindow w;
  ASSERT_TRUE(w.connected());
  expect_read_failure_said();
  EXPECT_EQ(w.树型框_软件日志->count_items(), 1);
  EXPECT_EQ(w.log_model().rowCount(), 0);
}

TEST_F(UsageLogReadFailureTest, EachPartOfTheLogThatCannotBeReadIsSaid) {
  UsageLogWindow w;
  ASSERT_TRUE(w.connected());
  platform::Tree& tree = *w.树型框_软件日志;
  ASSERT_EQ(tree.item_caption(1), "入库操作");
  ASSERT_EQ(w.log_model().rowCount(), 200);
  ASSERT_TRUE(desktop->messages.empty());
  make_log_unreadable();

  // The rows past the first page: the list stops short, and says why once the view is done.
  ASSERT_TRUE(w.log_model().canFetchMore());
  w.log_model().fetchMore();
  QCoreApplication::processEvents();
  expect_read_failure_said();
  EXPECT_EQ(w.log_model().rowCount(), 200);

  // The category's users.
  tree.open_item(1);
  expect_read_failure_said();
  EXPECT_EQ(tree.child_count(1), 0);

  // The category's first page.
  tree.set_current_item(0);
  tree.set_current_item(1);
  expect_read_failure_said();
  EXPECT_EQ(w.log_model().rowCount(), 0);
}

}  // namespace
