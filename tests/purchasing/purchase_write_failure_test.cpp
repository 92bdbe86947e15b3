// Writes of the purchase page's order tab that do not go through: while another workstation holds
// the write lock, or the database refuses, the keeper is told so, nothing is written and the grid
// shows what is stored; when the answer to COMMIT is lost the keeper is told where to look, and the
// page shows what is stored once the server answers.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QTabWidget>
#include <QTest>
#include <functional>
#include <memory>

#include "core/session.h"
#include "platform/combo.h"
#include "platform/grid.h"
#include "platform/tree.h"
#include "purchasing/order_data.h"
#include "purchasing/order_regroup_window.h"
#include "purchasing/purchase_page.h"
#include "support/catalogue.h"
#include "support/failed_writes.h"
#include "support/fake_frame.h"
#include "support/fault_proxy.h"
#include "support/fixture.h"
#include "support/store_seed.h"

using namespace testing_support;
using purchasing::PurchasePage;

namespace {

// Grid columns. The seeded line has quantity 10 and price 5, so its amount reads 50.00; a price of
// 12 left in the grid would not match what is stored.
constexpr int kColPrice = 9, kColAmount = 11;

// Two connections are in play: the page works through station, while the tests read and disturb
// the data through db(). Stored values can thus be checked even while the page's own connection is
// blocked or cut.
class PurchaseWriteFailureTest : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    seed_store(db());
    StoreSeed(db()).user({.name = "张三", .id = 2});  // the acting user's row: every write looks for it
    core::session().current_user_name = "张三";
    // Must be the id of the user row seeded above, under the same name.
    core::session().current_user_id = "2";
    core::session().current_permission_text = QString(33, QLatin1Char('1'));
    const purchasing::SaveResult saved = purchasing::save_order(
        db(),
        {"甲公司", 1, "张三", QDateTime(QDate(2017, 3, 11), QTime(9, 0)), {{kHepatitisB, kSupplierJia, 2, 10, 5}}});
    ASSERT_EQ(saved.status, purchasing::SaveStatus::Done);
    order = saved.order_number;
  }
  void TearDown() override {
    while (QWidget* popup = QApplication::activePopupWidget()) popup->close();
    // The frame was built on station, so it has to go before that connection is closed and before
    // the base fixture is torn down.
    frame.reset();
    station.close();
    AppFixture::TearDown();
  }
  // The page on its own connection, the order's lines shown.
  void open_order(const platform::DatabaseLocation& where) {
    // The location is a parameter so that a test can put the page behind a FaultProxy while db()
    // keeps its direct connection.
    ASSERT_TRUE(station.open(where)) << station.last_error().toStdString();
    frame = std::make_unique<FakeFrame>(station);
    page = new PurchasePage(*frame, &frame->window());
    page->setGeometry(0, 0, 982, 540);
    frame->window().show();
    page->enter_page();
    page->高级选择夹_采购订单->setCurrentIndex(1);
    page->组合框_订单显示方式->set_current_index(1);
    platform::Tree& tree = *page->树型框_采购历史订单;
    // Items are addressed by position: with items 1 and 2 opened, the order stands at 3. The
    // caption is checked before the item is selected, so a changed tree layout fails here and not
    // in some later check.
    tree.open_item(1);
    tree.open_item(2);
    ASSERT_EQ(tree.item_caption(3), order);
    tree.set_current_item(3);
    // A heading row and the order's single line.
    ASSERT_EQ(grid().row_count(), 2);
    // Messages from opening the page are dropped, so the tests count only those of the write they
    // try.
    desktop->messages.clear();
  }
  platform::Grid& grid() { return *page->高级表格_试剂采购; }
  // Puts the text in the cell and then calls the page's save for that same cell, as a finished
  // edit would.
  void type_price(const QString& text) {
    grid().select_cell(1, kColPrice);
    grid().put_cell(1, kColPrice, text);
    page->save_order_line_edit(1, kColPrice);
  }
  void audit() { page->management_button(6)->trigger(); }
  // The order has one line, so a single value stands for the whole order here, and audited() below
  // can only be 0 or 1.
  double stored_price() { return db().scalar("SELECT 单价 FROM 订单明细 WHERE 订单号 = ?", {order}).toDouble(); }
  int audited() {
    return db().scalar("SELECT COUNT(*) FROM 订单明细 WHERE 订单号 = ? AND 审核 = '1'", {order}).toInt();
  }

  // Declared before frame: members are destroyed in reverse order, so the connection outlives the
  // frame that refers to it.
  platform::Database station;
  std::unique_ptr<FakeFrame> frame;
  PurchasePage* page = nullptr;
  QString order;
};

// Each case sets up an obstacle, tries the write, removes the obstacle and then checks message,
// database and grid. A case that left its lock or refusal behind would spoil the next one.
TEST_F(PurchaseWriteFailureTest, AWriteNotSavedSaysWhyAndTheGridShowsWhatIsStored) {
  open_order(db().location());
  std::unique_ptr<platform::Transaction> saving;
  const auto hold_lock = [&] {
    // Set on the page's connection before the lock is taken, so the blocked write gives up soon
    // instead of holding up the test.
    ASSERT_TRUE(wait_briefly_for_the_write_lock(station));
    // An open transaction on db() plays the other workstation. It holds the write lock until
    // release_lock destroys it.
    saving = std::make_unique<platform::Transaction>(db(), platform::unchecked());
  };
  const auto release_lock = [&] { saving.reset(); };
  struct Case {
    const char* what;
    std::function<void()> before, act, after;
    QString message;
  };
  const Case cases[] = {
      {"a price while another workstation saves", hold_lock, [&] { type_price("12"); }, release_lock, kLockHeldText},
      {"a price refused", [&] { ASSERT_TRUE(refuse_updates(db(), "订单明细")); }, [&] { type_price("12"); },
       [&] { ASSERT_TRUE(allow_inserts(db(), "订单明细")); }, "订单试剂信息保存失败，请重试！"},
      {"the audit while another workstation saves", hold_lock, [&] { audit(); }, release_lock, kLockHeldText},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.before();
    c.act();
    c.after();
    ASSERT_EQ(desktop->messages.size(), 1u);
    EXPECT_EQ(desktop->messages[0].text, c.message);
    EXPECT_DOUBLE_EQ(stored_price(), 5);
    EXPECT_EQ(audited(), 0);
    // The typed 12 must be gone from the grid and the amount must again be 10 × 5 = 50.00.
    EXPECT_EQ(grid().cell_text(1, kColPrice), "5.00");
    EXPECT_EQ(grid().cell_text(1, kColAmount), "50.00");
    desktop->messages.clear();
  }
}

TEST_F(PurchaseWriteFailureTest, AnAuditWhoseCommitAnswerWasLostIsShownOnceTheServerAnswers) {
  if (!on_postgresql()) GTEST_SKIP() << "about a database server";
  // Stands between the page and the server, so the answer to COMMIT can be lost while the server
  // still carries the commit out.
  FaultProxy cable(db().location(), 2500);
  ASSERT_TRUE(cable.ready());
  open_order(cable.location());
  expect_answer_lost(cable, *desktop, "订单[" + order + "]", [&] { audit(); });
  // The page was told nothing, yet the audit is stored; it is read through db(), which does not
  // pass through the proxy.
  EXPECT_EQ(audited(), 1);
  // Drops the message about the lost answer, so the last check proves that catching up brings no
  // further message.
  desktop->messages.clear();
  // Runs the event loop until the label changes, for at most 20 seconds; the page has to refresh
  // without any action by the keeper.
  EXPECT_TRUE(QTest::qWaitFor([&] { return page->标签_审核人->text() == "审核人:张三"; }, 20000))
      << page->标签_审核人->text().toStdString();
  EXPECT_TRUE(desktop->messages.empty()) << desktop->last_message().toStdString();
}

// The order deleted after all: once the server answers, the grid and its caption name it no more.
TEST_F(PurchaseWriteFailureTest, AnOrderWhoseDeletionsAnswerWasLostLeavesTheCaptionOnceTheServerAnswers) {
  if (!on_postgresql()) GTEST_SKIP() << "about a database server";
  FaultProxy cable(db().location(), 2500);
  ASSERT_TRUE(cable.ready());
  open_order(cable.location());
  ASSERT_TRUE(page->标签_采购信息->text().contains(order));
  // Queued before the deletion starts, because delete_order() asks for confirmation and takes its
  // answer from here.
  desktop->message_answers.push_back(platform::kAnswerYes);
  expect_answer_lost(
      cable, *desktop, "采购订单列表", [&] { page->delete_order(); }, 1);
  EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM 订单明细 WHERE 订单号 = ?", {order}).toInt(), 0);
  // Only the heading row is left once the page has read again.
  EXPECT_TRUE(QTest::qWaitFor([&] { return grid().row_count() == 1; }, 20000));
  EXPECT_EQ(page->标签_采购信息->text(), "");
  EXPECT_EQ(page->标签_订单生成人员->text(), "");
  EXPECT_TRUE(desktop->messages.empty()) << desktop->last_message().toStdString();
}

// The shortage registration's arrival cell, saved as it is edited.
TEST_F(PurchaseWriteFailureTest, AnArrivalWhoseCommitAnswerWasLostIsShownAsStoredOnceTheServerAnswers) {
  if (!on_postgresql()) GTEST_SKIP() << "about a database server";
  constexpr int kColArrived = 7;
  FaultProxy cable(db().location(), 2500);
  ASSERT_TRUE(cable.ready());
  // The window is given no connection when it is built, so the route through the proxy has to be
  // set first.
  open_windows_through(cable);
  purchasing::OrderRegroupWindow window(purchasing::kRegroupModeShortage, order);
  ASSERT_TRUE(window.connected());
  platform::Grid& lines = *window.高级表格_缺货登记;
  ASSERT_EQ(lines.row_count(), 2);
  desktop->messages.clear();
  expect_answer_lost(cable, *desktop, "采购订单[" + order + "]", [&] {
    lines.put_cell(1, kColArrived, "4");
    window.save_arrival_quantity(1, kColArrived);
  });
  EXPECT_DOUBLE_EQ(db().scalar("SELECT 到货数量 FROM 订单明细 WHERE 订单号 = ?", {order}).toDouble(), 4);
  // Changed meanwhile on another workstation: the window shows it once it reads again.
  exec_ok(db(), "UPDATE 订单明细 SET 到货数量 = 7 WHERE 订单号 = ?", {order});
  desktop->messages.clear();
  // Waiting for 7 and not for the typed 4 proves that the window read the database again; a cell
  // that merely kept the edit would still show 4.
  EXPECT_TRUE(QTest::qWaitFor([&] { return lines.cell_text(1, kColArrived) == "7"; }, 20000))
      << lines.cell_text(1, kColArrived).toStdString();
  EXPECT_TRUE(desktop->messages.empty()) << desktop->last_message().toStdString();
}

}  // namespace
