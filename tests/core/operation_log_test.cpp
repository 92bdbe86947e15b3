#include <gtest/gtest.h>

#include "core/operation_log.h"
#include "core/session.h"
#include "support/fixture.h"

class OperationLogTest : public testing_support::AppFixture {};

TEST_F(OperationLogTest, WritesOneRowWithComputerUserTimeCategoryAndText) {
  ASSERT_TRUE(core::write_operation_log(db(), "登陆退出", "登陆管理系统"));
  auto rs = db().query("SELECT 计算机名, 用户名, 操作时间, 操作类别, 操作事项 FROM 用户操作信息");
  ASSERT_EQ(rs.size(), 1);
  EXPECT_EQ(rs.text(0, "计算机名"), "LAB-PC");
  EXPECT_EQ(rs.text(0, "用户名"), "管理员");
  EXPECT_EQ(rs.text(0, "操作时间"), "2017-03-11 08:05:09");
  EXPECT_EQ(rs.text(0, "操作类别"), "登陆退出");
  EXPECT_EQ(rs.text(0, "操作事项"), "登陆管理系统");
}

TEST_F(OperationLogTest, ValuesAreNeverShortenedAndLongerOnesLoseTheRow) {
  struct Case {
    const char* what;
    QString user;
    QString category;
    QString text;
    bool written;
  };
  const QString at_width = "入库[" + QString(94, QChar(0x8BD5)) + "]3盒";  // 100 characters
  const Case cases[] = {
      {"every value at its width", QString(10, 'u'), QString(14, 'c'), at_width, true},
      {"event text of 101", "管理员", "试剂入库", at_width + "x", false},
      {"user name of 11", QString(11, 'u'), "试剂入库", "x", false},
      {"category of 15", "管理员", QString(15, 'c'), "x", false},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(db().exec("DELETE FROM 用户操作信息"));
    const auto result = core::write_operation_log(db(), "LAB-PC", c.user, QDateTime(QDate(2017, 3, 11), QTime(8, 0)),
                                                  c.category, c.text);
    EXPECT_EQ(result.ok(), c.written) << c.what;
    if (!c.written) {
      EXPECT_EQ(result.status, platform::WriteStatus::TooLong) << c.what;
    }
    const auto rs = db().query("SELECT ID, 用户名, 操作类别, 操作事项 FROM 用户操作信息");
    ASSERT_EQ(rs.size(), c.written ? 1 : 0) << c.what;
    if (c.written) {
      EXPECT_EQ(rs.integer(0, "ID"), result.key);
      EXPECT_EQ(rs.text(0, "用户名"), c.user);
      EXPECT_EQ(rs.text(0, "操作事项"), c.text);
    }
  }
}

TEST_F(OperationLogTest, LongHostNameKeepsItsStartAndTheRow) {
  desktop->host = "reagent-store-workstation-3";
  ASSERT_TRUE(core::write_operation_log(db(), "试剂入库", "入库[试剂]3盒"));
  EXPECT_EQ(db().scalar("SELECT 计算机名 FROM 用户操作信息").toString(), "reagent-stor");
}
