/*
 * These tests drive the usage log window as a user would: choosing a node in the tree fills the
 * grid, opening a category lists its users, and deleting acts on the current node or on a grid
 * row. The session's user decides which rows appear and whether deleting is allowed. Messages are
 * caught by the fixture's desktop, which also supplies the answers to questions. The tree is read
 * when a window opens, so later changes to the log's categories need a new window to show.
 */
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>

#include "admin/usage_log_window.h"
#include "core/installation.h"
#include "core/session.h"
#include "platform/ini_file.h"
#include "platform/paged_table_model.h"
#include "platform/tree.h"
#include "support/fixture.h"

using namespace admin;

namespace {

// Three rows are enough to tell the cases apart: 李四 has rows in both categories, 张三 in one.
class UsageLogWindowTest : public testing_support::AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    row("入库操作", "张三", "2017-03-02 08:00:00", "入库A");
    row("入库操作", "李四", "2017-03-01 08:00:00", "入库B");
    row("登陆系统", "李四", "2017-03-03 08:00:00", "登陆");
  }
  void row(const QString& category, const QString& user, const QString& time, const QString& event) {
    ASSERT_TRUE(db().exec("INSERT INTO 用户操作信息 (计算机名, 用户名, 操作时间, 操作类别, 操作事项) VALUES (?, ?, ?, ?, ?)",
                          {"PC", user, time, category, event}));
  }
  // Changes the session shared by the program. The tests call it before building a window; without
  // it they act as the administrator.
  void log_in_as(const QString& name, const QString& id) {
    core::session().current_user_name = name;
    core::session().current_user_id = id;
  }
  // The root has depth 1 and gets no dash, so a category reads as "-入库操作" and a user below it
  // would have two.
  QStringList tree_texts(UsageLogWindow& w) {
    QStringList out;
    for (int i = 0; i < w.树型框_软件日志->count_items(); ++i)
      out << QString(w.树型框_软件日志->item_depth(i) - 1, '-') + w.树型框_软件日志->item_caption(i);
    return out;
  }
  // Column texts of the grid's rows.
  QStringList grid_column(UsageLogWindow& w, int column) {
    // Counts only the rows fetched so far, so for a long node this is not the whole list.
    QStringList out;
    for (int r = 0; r < w.log_model().rowCount(); ++r)
      out << w.log_model().data(w.log_model().index(r, column)).toString();
    return out;
  }
  // Gives the first item with this caption, or -1. A user is found only after his category has
  // been opened, and opening one shifts the numbers of the items after it.
  int item(UsageLogWindow& w, const QString& caption) {
    for (int i = 0; i < w.树型框_软件日志->count_items(); ++i)
      if (w.树型框_软件日志->item_caption(i) == caption) return i;
    return -1;
  }
  qint64 log_count() { return db().scalar("SELECT COUNT(*) FROM 用户操作信息").toLongLong(); }
};

TEST_F(UsageLogWindowTest, TheAdministratorBrowsesEveryUsersRowsByCategoryAndUser) {
  UsageLogWindow w;
  ASSERT_TRUE(w.connected());
  EXPECT_EQ(w.windowTitle(), "软件使用日志");
  QStringList tree = tree_texts(w);
  EXPECT_EQ(tree.first(), "软件使用日志");
  EXPECT_TRUE(tree.contains("-入库操作") && tree.contains("-登陆系统"));
  // The window opens on the first category, just below the root at 0.
  EXPECT_EQ(w.树型框_软件日志->current_item(), 1);

  const int category = item(w, "入库操作");
  w.树型框_软件日志->set_current_item(category);
  // Oldest first: 入库B is from March 1 and 入库A from March 2, though A was stored first.
  EXPECT_EQ(grid_column(w, 4), (QStringList{"入库B", "入库A"}));
  EXPECT_EQ(grid_column(w, 0), (QStringList{"1", "2"}));
  EXPECT_EQ(grid_column(w, 3).first(), "2017-03-01 08:00:00");
  EXPECT_EQ(w.log_model().headerData(4, Qt::Horizontal).toString(), "操 作 事 项");
  EXPECT_TRUE(w.高级表格_日志信息->isColumnHidden(5));

  // Expanded twice, each user shows once.
  w.树型框_软件日志->open_item(category);
  w.树型框_软件日志->collapseAll();
  w.树型框_软件日志->open_item(category);
  EXPECT_EQ(w.树型框_软件日志->child_count(category), 2);
  w.树型框_软件日志->set_current_item(item(w, "张三"));
  EXPECT_EQ(grid_column(w, 4), QStringList{"入库A"});

  // The root stands for no category, so choosing it empties the grid.
  w.树型框_软件日志->set_current_item(0);
  EXPECT_EQ(w.log_model().rowCount(), 0);

  // Widths the user sets are remembered for the next opening. The event, which a reader looks
  // for, takes the room the others leave, the user's width the least it gets.
  w.高级表格_日志信息->horizontalHeader()->resizeSection(1, 90);
  w.高级表格_日志信息->horizontalHeader()->resizeSection(4, 300);
  // The first window is still open, so the widths must have been saved when the sections were
  // resized, not on closing.
  UsageLogWindow again;
  again.树型框_软件日志->set_current_item(item(again, "入库操作"));
  QTableView& grid = *again.高级表格_日志信息;
  EXPECT_EQ(grid.columnWidth(1), 90);
  EXPECT_TRUE(grid.isColumnHidden(5));
  EXPECT_GT(grid.columnWidth(4), 300);
  int used = 0;
  for (int c = 0; c < 5; ++c) used += grid.columnWidth(c);
  // The five visible columns exactly fill the space inside the grid's frame, which takes its width
  // on both sides.
  EXPECT_EQ(used, grid.width() - 2 * grid.frameWidth());
  grid.horizontalHeader()->resizeSection(1, 60);
  // The widths are kept as one comma-separated value, so the position in the list is the column
  // number.
  const QStringList saved = platform::IniFile(core::settings_ini_path()).read("软件使用日志表", "列宽").split(',');
  EXPECT_EQ(saved.value(1), "60");
  EXPECT_EQ(saved.value(4), "300") << "the event column's own width, not the room it took";
}

TEST_F(UsageLogWindowTest, AnotherUserSeesOnlyHisOwnRowsAndDeletesNothing) {
  log_in_as("李四", "5");
  UsageLogWindow w;
  w.树型框_软件日志->set_current_item(item(w, "入库操作"));
  EXPECT_EQ(grid_column(w, 4), QStringList{"入库B"});
  w.树型框_软件日志->open_item(item(w, "入库操作"));
  EXPECT_EQ(w.树型框_软件日志->child_count(item(w, "入库操作")), 1);

  // Called directly, so the refusal must come from the methods themselves. Each call gives one
  // message, the refusal, with no question before it.
  w.delete_usage_log_group();
  w.delete_usage_log_row(0);
  ASSERT_EQ(desktop->messages.size(), 2u);
  for (const auto& m : desktop->messages) {
    EXPECT_EQ(m.text, "只有管理员才能删除软件使用日志信息！");
    EXPECT_EQ(m.title, "禾檀软件友情提示：");
    EXPECT_EQ(m.flags, platform::kIconInformation);
  }
  EXPECT_EQ(log_count(), 3);

  log_in_as("王五", "6");
  UsageLogWindow empty;
  // A user without rows gets the root alone, with no names of categories that others have used.
  EXPECT_EQ(tree_texts(empty), QStringList{"软件使用日志"});
  EXPECT_EQ(empty.log_model().rowCount(), 0);
}

TEST_F(UsageLogWindowTest, TheAdministratorDeletesByCategoryUserAndRowAfterAskingFirst) {
  UsageLogWindow w;
  const int category = item(w, "入库操作");
  w.树型框_软件日志->set_current_item(category);

  // Answers the next question with no. The later deletions set no answer and go through, so they
  // count as agreed to.
  desktop->message_answers = {platform::kAnswerNo};
  w.delete_usage_log_group();
  ASSERT_EQ(desktop->messages.size(), 1u);
  EXPECT_EQ(desktop->messages[0].text, "你确定将操作类别为[入库操作]的操作信息从列表中删除吗？");
  EXPECT_EQ(desktop->messages[0].title, "禾檀软件友情提示：");
  EXPECT_EQ(desktop->messages[0].flags, platform::kIconWarning | platform::kYesNo);
  EXPECT_EQ(log_count(), 3);

  // One row: removed from the grid only once it is gone from the log.
  desktop->messages.clear();
  w.delete_usage_log_row(0);
  // An agreed deletion gives two messages, the question and then the outcome.
  ASSERT_EQ(desktop->messages.size(), 2u);
  EXPECT_EQ(desktop->messages[0].text, "你确定将操作事项为[入库B]的操作信息从列表中删除吗？");
  EXPECT_EQ(desktop->messages[1].text, "操作事项为[入库B]的操作信息删除成功！");
  EXPECT_EQ(desktop->messages[1].title, "禾檀软件工作室");
  EXPECT_EQ(desktop->messages[1].flags, platform::kIconInformation);
  EXPECT_EQ(grid_column(w, 4), QStringList{"入库A"});
  // The remaining row was number 2; the numbers close up after the removal.
  EXPECT_EQ(grid_column(w, 0), QStringList{"1"});
  EXPECT_EQ(log_items().last(), "软件设置|将日志名为[入库B]的操作信息删除");

  ASSERT_TRUE(db().exec("DELETE FROM 用户操作信息 WHERE 操作事项 = '入库A'"));  // gone meanwhile
  desktop->messages.clear();
  w.delete_usage_log_row(0);
  EXPECT_EQ(desktop->last_message(), "操作事项为[入库A]的操作信息删除失败！");
  // Nothing was deleted from the log, so the row stays in the grid beside the failure message.
  EXPECT_EQ(w.log_model().rowCount(), 1);

  // A user's rows, then a whole category; the tree keeps its items until reopened.
  const int logins = item(w, "登陆系统");
  w.树型框_软件日志->open_item(logins);
  // A category's users come straight after it in the numbering. Checked with an assertion because
  // the deletion below acts on whatever item stands there.
  ASSERT_EQ(w.树型框_软件日志->item_caption(logins + 1), "李四");
  w.树型框_软件日志->set_current_item(logins + 1);
  desktop->messages.clear();
  w.delete_usage_log_group();
  ASSERT_EQ(desktop->messages.size(), 2u);
  EXPECT_EQ(desktop->messages[0].text, "你确定将操作用户为[李四]的操作信息从列表中删除吗？");
  EXPECT_EQ(desktop->messages[1].text, "操作用户为[李四]的操作信息删除成功！");
  EXPECT_EQ(desktop->messages[1].title, "禾檀软件工作室");
  EXPECT_EQ(desktop->messages[1].flags, platform::kIconInformation);
  EXPECT_EQ(w.log_model().rowCount(), 0);
  EXPECT_EQ(log_items().last(), "软件设置|将操作用户为[李四]的操作信息删除");

  // The deletions have already logged rows under 软件设置, but this tree was read before them.
  EXPECT_EQ(item(w, "软件设置"), -1);
  // The category's item is still there, yet choosing it reads the log again and finds nothing.
  w.树型框_软件日志->set_current_item(logins);
  EXPECT_EQ(w.log_model().rowCount(), 0);

  // Deleting "软件设置" as a whole leaves that deletion's own row.
  UsageLogWindow reopened;
  desktop->messages.clear();
  reopened.树型框_软件日志->set_current_item(item(reopened, "软件设置"));
  reopened.delete_usage_log_group();
  ASSERT_EQ(desktop->messages.size(), 2u);
  EXPECT_EQ(desktop->messages[1].text, "操作类别为[软件设置]的操作信息删除成功！");
  // The entry has to be written after the rows are removed; written earlier, it would go with the
  // rest of its category.
  EXPECT_EQ(log_items(), QStringList{"软件设置|将操作类别为[软件设置]的操作信息删除"});
}

TEST_F(UsageLogWindowTest, ALongNodeShowsItsFirstRowsAndFetchesMoreAsTheGridScrolls) {
  // All 450 rows share one time, so their ID alone settles the order. With a first page of 200,
  // more than one fetch may be needed to reach the end.
  ASSERT_TRUE(db().exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 450) "
                        "INSERT INTO 用户操作信息 (计算机名, 用户名, 操作时间, 操作类别, 操作事项) "
                        "SELECT 'PC', '张三', '2017-04-01 08:00:00', '批量', 'e' || i FROM n"));
  // Copies the rows into a second category, so the test can switch between two lists of equal
  // length.
  ASSERT_TRUE(
      db().exec("INSERT INTO 用户操作信息 (计算机名, 用户名, 操作时间, 操作类别, 操作事项) "
                "SELECT 计算机名, 用户名, 操作时间, '批量二', 操作事项 FROM 用户操作信息 WHERE 操作类别 = '批量'"));
  UsageLogWindow w;
  w.树型框_软件日志->set_current_item(item(w, "批量"));
  platform::PagedTableModel& m = w.log_model();
  EXPECT_EQ(m.rowCount(), 200);
  EXPECT_TRUE(m.canFetchMore());
  while (m.canFetchMore()) m.fetchMore();
  EXPECT_EQ(m.rowCount(), 450);
  // The running number carries on across pages instead of starting again with each fetch.
  EXPECT_EQ(m.data(m.index(449, 0)).toString(), "450");
  EXPECT_EQ(m.data(m.index(449, 4)).toString(), "e450");

  // Another long node scrolled to its end, then this one again: the new list starts at its top.
  w.show();
  w.树型框_软件日志->set_current_item(item(w, "批量二"));
  QTableView& grid = *w.高级表格_日志信息;
  while (m.canFetchMore()) m.fetchMore();
  grid.scrollToBottom();
  // Makes sure the grid really was scrolled; otherwise the check for 0 below would prove nothing.
  ASSERT_GT(grid.verticalScrollBar()->value(), 0);
  w.树型框_软件日志->set_current_item(item(w, "批量"));
  EXPECT_EQ(grid.verticalScrollBar()->value(), 0);
  // Its columns fit its own first rows, not those that stood where the last list was scrolled.
  const QString long_event = QString("修改试剂信息〖乙肝表面抗原〗").repeated(4);
  // e1 is the first row of 批量. It is changed in the database only, so the window sees the long
  // text when the node is read again.
  ASSERT_TRUE(db().exec("UPDATE 用户操作信息 SET 操作事项 = ? WHERE 操作类别 = '批量' AND 操作事项 = 'e1'", {long_event}));
  w.树型框_软件日志->set_current_item(item(w, "批量二"));
  grid.verticalScrollBar()->setValue(100);  // rows the new list's first page holds too
  w.树型框_软件日志->set_current_item(item(w, "批量"));
  ASSERT_EQ(m.data(m.index(0, 4)).toString(), long_event);
  // Row 0 holds the long text while the rows around 100 hold short ones such as "e101", so widths
  // measured at the old scroll position would come out too narrow.
  EXPECT_GE(grid.columnWidth(4), grid.fontMetrics().horizontalAdvance(long_event));
}

}  // namespace
