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

TEST_F(OperationLogTest, LongValuesAreKeptWhole) {
  desktop->host = QString(40, 'H');
  const QString text = "入库[" + QString(150, QChar(0x8BD5)) + "]3盒";
  ASSERT_TRUE(core::write_operation_log(db(), "试剂入库", text));
  auto rs = db().query("SELECT 计算机名, 操作事项 FROM 用户操作信息");
  EXPECT_EQ(rs.text(0, 0), QString(40, 'H'));
  EXPECT_EQ(rs.text(0, 1), text);
}
