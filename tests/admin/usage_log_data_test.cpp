/*
 * These tests check how the usage log is read and deleted, below its window. Each starts from five
 * rows in two categories, and reads are narrowed by a filter, for the chosen category and user,
 * and by a scope, for whose rows the reader may see. Deletions write an entry to the same log they
 * delete from, so the log is never simply left empty here. The last test looks at SQLite's query
 * plans rather than at rows.
 */
#include <gtest/gtest.h>

#include "admin/usage_log_data.h"
#include "support/fixture.h"

using namespace admin;

namespace {

class UsageLogDataTest : public testing_support::AppFixture {
 protected:
  // The rows go in out of time order, so a read that returned them as stored would fail the order
  // checks.
  void SetUp() override {
    AppFixture::SetUp();
    // category, user, time
    row("入库操作", "张三", "2017-03-02 08:00:00");
    row("入库操作", "李四", "2017-03-01 08:00:00");
    row("入库操作", "张三", "2017-03-01 09:00:00");
    row("登陆系统", "李四", "2017-03-03 08:00:00");
    row("登陆系统", "管理员", "2017-03-03 07:00:00");
  }
  void row(const QString& category, const QString& user, const QString& time, const QString& event = "事项") {
    ASSERT_TRUE(db().exec("INSERT INTO 用户操作信息 (计算机名, 用户名, 操作时间, 操作类别, 操作事项) VALUES (?, ?, ?, ?, ?)",
                          {"PC", user, time, category, event}));
  }
  // Shortens a row to user, day and hour: characters 8 to 12 of "2017-03-02 08:00:00" are "02 08",
  // giving "张三@02 08". The null cursor starts at the first row, and 100 is more than these tests
  // store.
  QStringList page_texts(const LogFilter& filter, const LogScope& scope) {
    QStringList out;
    for (const LogRow& r : read_log_page(db(), filter, scope, nullptr, 100)) out << r.user + "@" + r.time.mid(8, 5);
    return out;
  }
};

TEST_F(UsageLogDataTest, TreeLevelsAndRowsFollowTheReadersScope) {
  // A scope without a name reads every user's rows; one with a name reads that user's alone.
  const LogScope all;
  const LogScope li{"李四"};
  QStringList categories = list_log_categories(db(), all);
  categories.sort();
  EXPECT_EQ(categories, (QStringList{"入库操作", "登陆系统"}));
  EXPECT_EQ(list_log_categories(db(), LogScope{"王五"}), QStringList{});
  EXPECT_EQ(list_log_users(db(), "入库操作", li), QStringList{"李四"});
  EXPECT_EQ(list_log_users(db(), "入库操作", all).size(), 2);

  // The filter's flag says whether its user counts: false takes the whole category, true only the
  // named user's rows.
  const struct {
    LogFilter filter;
    LogScope scope;
    QStringList rows;
  } cases[] = {
      {{"入库操作", false, {}}, all, {"李四@01 08", "张三@01 09", "张三@02 08"}},
      {{"入库操作", true, "张三"}, all, {"张三@01 09", "张三@02 08"}},
      {{"入库操作", false, {}}, li, {"李四@01 08"}},
      {{"登陆系统", false, {}}, li, {"李四@03 08"}},
      // Another user's node is never shown to a user outside the administrator.
      {{"入库操作", true, "张三"}, li, {}},
      {{"没有的类别", false, {}}, all, {}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(page_texts(c.filter, c.scope), c.rows) << c.filter.category.toStdString() << c.filter.user.toStdString();
}

TEST_F(UsageLogDataTest, PagesFollowEachOtherWithoutLosingOrRepeatingRowsOfTheSameSecond) {
  // Rows 0 to 4 share one second and rows 5 and 6 lie a day earlier, so 5 and 6 come first. Pages
  // of two then split the equal times: 5 6, 0 1, 2 3, 4.
  for (int i = 0; i < 7; ++i) row("批量", "张三", i < 5 ? "2017-03-05 10:00:00" : "2017-03-04 10:00:00", QString::number(i));
  std::vector<QString> seen;
  const LogFilter filter{"批量", false, {}};
  LogCursor cursor;
  const LogCursor* after = nullptr;
  // Bounded, so a cursor that did not move on would fail the comparison below instead of looping
  // for ever.
  for (int guard = 0; guard < 10; ++guard) {
    const std::vector<LogRow> page = read_log_page(db(), filter, {}, after, 2);
    for (const LogRow& r : page) seen.push_back(r.event);
    if (page.size() < 2) break;
    // The time alone cannot tell where a page ended among rows of the same second, so the ID goes
    // with it. The cursor lives outside the loop because the next read uses a pointer to it.
    cursor = {page.back().time, page.back().id};
    after = &cursor;
  }
  EXPECT_EQ(seen, (std::vector<QString>{"5", "6", "0", "1", "2", "3", "4"}));
}

TEST_F(UsageLogDataTest, DeletionsRemoveTheirRowsAndLogThemselves) {
  EXPECT_TRUE(delete_log_user(db(), "入库操作", "张三").ok());
  EXPECT_EQ(page_texts({"入库操作", false, {}}, {}), QStringList{"李四@01 08"});
  EXPECT_EQ(page_texts({"登陆系统", false, {}}, {}).size(), 2);  // other categories keep their rows
  EXPECT_EQ(log_items().last(), "软件设置|将操作用户为[张三]的操作信息删除");

  EXPECT_TRUE(delete_log_category(db(), "登陆系统").ok());
  EXPECT_TRUE(page_texts({"登陆系统", false, {}}, {}).isEmpty());
  EXPECT_EQ(log_items().last(), "软件设置|将操作类别为[登陆系统]的操作信息删除");

  const std::vector<LogRow> left = read_log_page(db(), {"入库操作", false, {}}, {}, nullptr, 10);
  ASSERT_EQ(left.size(), 1u);
  EXPECT_TRUE(delete_log_row(db(), left[0].id, "事项").ok());
  EXPECT_EQ(log_items().last(), "软件设置|将日志名为[事项]的操作信息删除");
  // The same ID a second time matches no row, and that is reported as NotFound, not as success.
  EXPECT_EQ(delete_log_row(db(), left[0].id, "事项").status, platform::WriteStatus::NotFound);
  // The emptied categories are no longer listed; what remains is the category the deletions were
  // logged under.
  EXPECT_EQ(list_log_categories(db(), {}), QStringList{"软件设置"});
}

TEST_F(UsageLogDataTest, ATreeNodesRowsAreReadInIndexOrderWithoutSortingTheLog) {
  // On millions of rows the window must open and show a node's first rows at once: every
  // reading step seeks in an index that already holds the order it returns.
  SKIP_ON_POSTGRESQL("the SQLite planner");
  // The statements are written out here, so a change to the log's queries has to be repeated in
  // this list to stay covered.
  const QString statements[] = {
      "SELECT ID FROM 用户操作信息 WHERE 操作类别 = 'a' ORDER BY 操作时间, ID",
      "SELECT ID FROM 用户操作信息 WHERE 操作类别 = 'a' AND 用户名 = 'b' ORDER BY 操作时间, ID",
      "SELECT ID FROM 用户操作信息 WHERE 操作类别 = 'a' AND 用户名 = 'b' AND 操作时间 >= 'x' AND (操作时间 > 'x' OR ID > 3) "
      "ORDER BY 操作时间, ID",
      "SELECT MIN(操作类别) FROM 用户操作信息 WHERE 用户名 = 'b' AND 操作类别 > 'x'",
      "SELECT MIN(用户名) FROM 用户操作信息 WHERE 操作类别 = 'a' AND 用户名 > 'x'",
      "SELECT MIN(操作类别) FROM 用户操作信息 WHERE 操作类别 > 'x'",
      "SELECT COUNT(*) FROM 试剂变动 WHERE 操作者ID = 2",
  };
  for (const QString& sql : statements) {
    const platform::ResultSet plan = db().query("EXPLAIN QUERY PLAN " + sql);
    QString text;
    for (int i = 0; i < plan.size(); ++i) text += plan.text(i, "detail") + "; ";
    // SQLite names the index a step uses, and writes TEMP B-TREE where it must sort or group rows
    // itself.
    EXPECT_TRUE(text.contains("INDEX")) << sql.toStdString() << " -> " << text.toStdString();
    EXPECT_FALSE(text.contains("TEMP B-TREE")) << sql.toStdString() << " -> " << text.toStdString();
  }
}

}  // namespace
