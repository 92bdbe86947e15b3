// Receiving an order when the answer to a line's COMMIT is lost on the way back: the line is
// named as received, failed or not known as the server decided, never failed when it may be
// booked, and once the server answers the window shows what is still open. A cluster of the
// test's own holds the commit where the test wants it, as the issuing page's tests do.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <atomic>
#include <chrono>
#include <memory>
#include <ostream>
#include <thread>

#include "core/installation.h"
#include "issuing/own_cluster.h"
#include "platform/combo.h"
#include "platform/date_box.h"
#include "platform/grid.h"
#include "platform/ini_file.h"
#include "platform/tree.h"
#include "receiving/order_receiving_window.h"
#include "support/store_seed.h"
#include "order_line_entry.h"

using namespace testing_support;
using receiving::OrderReceivingWindow;
using W = OrderReceivingWindow;

namespace {

const QString kOrder = kOpenOrder;
const QString kUnknown =
    "保存时与数据库服务器的连接中断，不能确定本次操作是否已经保存。请在网络恢复后先到入库单中查看：已有这笔记录就不要"
    "重做，没有再重新操作。";

class OrderReceivingLostAnswerTest : public OwnClusterTest {
 protected:
  void SetUp() override {
    if (!on_postgresql()) GTEST_SKIP() << "about a database server";
    AppFixture::SetUp();
    // Commits of sessions that ask for it wait for a standby that never answers.
    start_cluster("reagent-order", {"ALTER SYSTEM SET synchronous_standby_names = 'nobody'"});
    seed_store(store_);
    add_open_order_lines(store_);
    // The window opens its connection where the installation says.
    platform::IniFile ini(core::install_ini_path());
    ini.write("database", "host", location_.host);
    ini.write("database", "user", location_.user);
    ini.write("database", "name", location_.name);
    core::reload_install_settings();
    ASSERT_TRUE(other_.open_raw(location_));
  }

  void TearDown() override {
    window.reset();
    other_.close();
    OwnClusterTest::TearDown();
  }

  // Opens the window on the order with every line filled and checked.
  void open_checked_order() {
    window = std::make_unique<OrderReceivingWindow>();
    ASSERT_TRUE(window->connected());
    window->show();
    open_order_branch(*window);
    ASSERT_EQ(window->树型框_订单->item_caption(3), kOrder);
    window->树型框_订单->set_current_item(3);
    ASSERT_EQ(grid().row_count(), 4);
    testing_support::fill_order_lines(*window);
    window->按钮_入库前检查->click();
    ASSERT_EQ(desktop->last_message(), "入库数据审核通过,单击[ 批量入库订单试剂 ]就可以一键入库订单试剂。");
    desktop->messages.clear();
  }

  // Receives the lines; when the first line's session waits on `wait_event`, another thread ends
  // the session, or stops the whole server.
  void receive_ending_the_session_at(const QString& wait_event, bool whole_server) {
    end_the_session_at(wait_event, whole_server, [&] { window->按钮_批量入库订单试剂->click(); });
  }

  // The message that sums the receipt up (the last one shown).
  QString summary() { return desktop->messages.empty() ? QString() : desktop->messages.back().text; }
  platform::Grid& grid() { return *window->高级表格_订单转入库; }
  int stock_rows() { return other_.scalar("SELECT COUNT(*) FROM 库存表").toInt(); }

  platform::Database other_;
  std::unique_ptr<OrderReceivingWindow> window;
};

// A moment the first line's commit is cut at, and what the window then says and shows.
struct Cut {
  const char* what;
  const char* wait_event;
  bool whole_server;
  QString first_line;  // line 1's report line
  QString summary;
  int open_rows;  // the grid's data rows once the server answers
  int booked;     // lines booked
};

void PrintTo(const Cut& cut, std::ostream* out) { *out << cut.what; }

const QString kFailedSummary =
    "已成功导入订单试剂记录%1条，检测到转入失败记录，请查看导入情况信息显示记录！\r\n转入失败：%2";

class OrderReceivingCutTest : public OrderReceivingLostAnswerTest, public ::testing::WithParamInterface<Cut> {};

TEST_P(OrderReceivingCutTest, TheFirstLineIsNamedAsTheServerDecided) {
  const Cut& cut = GetParam();
  if (QString(cut.wait_event) == "PgSleep") {
    // Only the first line's log row waits before its commit.
    exec_ok(store_,
            "CREATE FUNCTION slow_commit() RETURNS trigger LANGUAGE plpgsql AS $$BEGIN "
            "IF NEW.操作事项 LIKE '%乙肝表面抗原%' THEN PERFORM pg_sleep(20); END IF; RETURN NULL; END$$");
    exec_ok(store_,
            "CREATE CONSTRAINT TRIGGER slow_commit AFTER INSERT ON 用户操作信息 "
            "DEFERRABLE INITIALLY DEFERRED FOR EACH ROW EXECUTE FUNCTION slow_commit()");
  }
  open_checked_order();
  if (QString(cut.wait_event) == "SyncRep") {
    ASSERT_TRUE(window->外部数据库1.exec("SET synchronous_commit = on"));
  }
  receive_ending_the_session_at(cut.wait_event, cut.whole_server);
  EXPECT_TRUE(window->编辑框1->toPlainText().startsWith(cut.first_line + "\n"))
      << window->编辑框1->toPlainText().toStdString();
  EXPECT_EQ(summary(), cut.summary);
  if (cut.whole_server) {
    // Nothing can be read yet: the grid keeps its lines until the server answers.
    EXPECT_EQ(grid().row_count(), 4);
    start_server();
    ASSERT_TRUE(other_.open_raw(location_));
    desktop->messages.clear();
    EXPECT_TRUE(QTest::qWaitFor([&] { return grid().row_count() == 1 + cut.open_rows; }, 20000));
    EXPECT_TRUE(desktop->messages.empty()) << desktop->last_message().toStdString();
  }
  ASSERT_EQ(grid().row_count(), 1 + cut.open_rows);
  EXPECT_EQ(window->标签_提示信息->text(), "  订单[" + kOrder + "]共有" + QString::number(cut.open_rows) +
                                               "条记录,合计金额：￥" + QString::number(cut.open_rows * 20) + ".00");
  EXPECT_EQ(window->高级表格_已入库订单试剂->row_count(), 1 + cut.booked);
  EXPECT_EQ(stock_rows(), cut.booked);
}

INSTANTIATE_TEST_SUITE_P(
    CutMoments, OrderReceivingCutTest,
    ::testing::Values(Cut{"commit made, its answer lost", "SyncRep", false, "[乙肝表面抗原]入库成功！",
                          "已成功导入订单试剂记录3条。", 0, 3},
                      Cut{"session ended before the commit was made", "PgSleep", false, "[乙肝表面抗原]入库失败！",
                          kFailedSummary.arg(2).arg("乙肝表面抗原"), 1, 2},
                      Cut{"commit made, the server away", "SyncRep", true, "[乙肝表面抗原]" + kUnknown,
                          kFailedSummary.arg(0).arg("丙肝抗体、血糖试剂") +
                              "\r\n不能确定是否已经入库：乙肝表面抗原\r\n" + kUnknown,
                          2, 1}));

TEST_F(OrderReceivingLostAnswerTest, TheRetryAfterAnUnknownOutcomeBooksOnlyWhatIsStillOpen) {
  open_checked_order();
  ASSERT_TRUE(window->外部数据库1.exec("SET synchronous_commit = on"));
  receive_ending_the_session_at("SyncRep", true);
  start_server();
  ASSERT_TRUE(other_.open_raw(location_));
  desktop->messages.clear();
  // The retry comes at once, before the window read the lines again by itself: its confirmation
  // counts only the lines still open.
  window->按钮_入库前检查->click();
  window->按钮_批量入库订单试剂->click();
  ASSERT_EQ(desktop->messages.size(), 3u) << desktop->last_message().toStdString();
  EXPECT_TRUE(desktop->messages[1].text.contains("3、试剂记录：2条")) << desktop->messages[1].text.toStdString();
  EXPECT_TRUE(desktop->messages[1].text.contains("4、入库金额：￥40.00")) << desktop->messages[1].text.toStdString();
  EXPECT_EQ(summary(), "已成功导入订单试剂记录2条。");
  EXPECT_FALSE(window->编辑框1->toPlainText().contains("[乙肝表面抗原]入库失败"));
  EXPECT_EQ(stock_rows(), 3);
  EXPECT_EQ(other_.scalar("SELECT COUNT(*) FROM 试剂变动 WHERE 试剂ID = ?", {kHepatitisB}).toInt(), 1);
  EXPECT_EQ(grid().row_count(), 1);
}

}  // namespace
