#include <gtest/gtest.h>

#include <functional>

#include "core/operation_log.h"
#include "core/session.h"
#include "support/catalogue.h"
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

namespace {

// The usage log's key counter at the end of the keys: the database takes no log row any more.
void end_log_keys(platform::Database& db) {
  const bool ok =
      testing_support::on_postgresql()
          ? db.query("SELECT setval(pg_get_serial_sequence('用户操作信息', 'id'), 9223372036854775807)").ok()
          : db.exec("DELETE FROM sqlite_sequence WHERE name = '用户操作信息'") &&
                db.exec("INSERT INTO sqlite_sequence (name, seq) VALUES ('用户操作信息', 9223372036854775807)");
  ASSERT_TRUE(ok) << db.last_error().toStdString();
}

}  // namespace

// A log row the database does not take is said to the keeper, alike on both engines: an action's
// transaction then fails whole and the keeper hears so once the write lock is free; a row written
// outside any action (a print's, a login's) is said lost and the action stands.
TEST_F(OperationLogTest, ALogRowTheDatabaseDoesNotTakeIsSaidAndItsActionIsNotSaved) {
  const struct {
    const char* name;
    std::function<void()> arrange, undo;
  } causes[] = {
      // SQLite undoes only the refused statement: the rest of the action would stay.
      {"inserts refused", [&] { ASSERT_TRUE(testing_support::refuse_inserts(db(), "用户操作信息")); },
       [&] { ASSERT_TRUE(testing_support::allow_inserts(db(), "用户操作信息")); }},
      {"key counter at its end", [&] { end_log_keys(db()); }, [] {}},
  };
  for (const auto& cause : causes) {
    SCOPED_TRACE(cause.name);
    cause.arrange();
    desktop->messages.clear();
    {
      platform::Transaction tx(db(), platform::unchecked());
      ASSERT_TRUE(tx.active());
      ASSERT_TRUE(db().exec("INSERT INTO 供应商 (名称) VALUES ('新供应商')"));
      EXPECT_FALSE(core::write_operation_log(db(), "基础字段设置", "添加供应商[新供应商]"));
      // Nothing is said while the write lock is held.
      EXPECT_TRUE(desktop->messages.empty());
      EXPECT_FALSE(tx.commit());
    }
    ASSERT_EQ(desktop->messages.size(), 1u);
    EXPECT_TRUE(desktop->messages[0].text.startsWith("软件使用日志无法写入数据库，本次操作未保存！\n"))
        << desktop->messages[0].text.toStdString();
    EXPECT_EQ(desktop->messages[0].title, "禾檀软件友情提示：");
    EXPECT_EQ(desktop->messages[0].flags, platform::kIconError);
    EXPECT_EQ(db().scalar("SELECT count(*) FROM 供应商 WHERE 名称 = '新供应商'").toInt(), 0);

    desktop->messages.clear();
    EXPECT_FALSE(core::write_operation_log(db(), "条码打印", "打印条码"));
    ASSERT_EQ(desktop->messages.size(), 1u);
    EXPECT_TRUE(
        desktop->messages[0].text.startsWith("本次操作已完成，但软件使用日志无法写入数据库，没有记下这次操作！\n"))
        << desktop->messages[0].text.toStdString();
    EXPECT_EQ(desktop->messages[0].flags, platform::kIconWarning);
    EXPECT_EQ(db().scalar("SELECT count(*) FROM 用户操作信息").toInt(), 0);
    cause.undo();
  }
}

// A log row that fails only because an earlier statement of the action failed says nothing of the
// log: the action's own failure is what the page says.
TEST_F(OperationLogTest, ALogRowAfterAFailedStatementOfItsActionSaysNothing) {
  platform::Transaction tx(db(), platform::unchecked());
  ASSERT_TRUE(tx.active());
  EXPECT_FALSE(db().exec("INSERT INTO 没有的表 (名称) VALUES ('x')"));
  core::write_operation_log(db(), "基础字段设置", "添加供应商[x]");
  // The server refuses the rest of the transaction, SQLite takes the row.
  EXPECT_EQ(tx.commit(), !testing_support::on_postgresql());
  EXPECT_TRUE(desktop->messages.empty());
}
