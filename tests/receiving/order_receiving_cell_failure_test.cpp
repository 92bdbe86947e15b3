// A quantity or price typed into an order's line that could not be saved: the keeper is told why,
// and the cell, its amount and the caption show what is stored, not what was typed.
#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>
#include <functional>
#include <memory>

#include "order_line_entry.h"
#include "platform/grid.h"
#include "platform/tree.h"
#include "receiving/order_receiving_window.h"
#include "support/catalogue.h"
#include "support/failed_writes.h"
#include "support/fault_proxy.h"
#include "support/fixture.h"
#include "support/store_seed.h"

using namespace testing_support;
using receiving::OrderReceivingWindow;
using W = OrderReceivingWindow;

namespace {

const QString kOrder = kOpenOrder;

// Two connections are at work: the tests set up and check through db(), while the window edits
// through its own, 外部数据库1. SetUp does not open the window, so that a test can first put a fault
// proxy in front of it. Grid row 1 is lines[0], 乙肝表面抗原.
class OrderReceivingCellFailureTest : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    seed_store(db());
    lines = add_open_order_lines(db());
  }
  void TearDown() override {
    window.reset();
    AppFixture::TearDown();
  }
  // An ASSERT that fails here ends only this helper, not the calling test. Four rows are the
  // header and the three lines; the messages are cleared last so that a test counts only those its
  // own edit raises.
  void open_order() {
    window = std::make_unique<OrderReceivingWindow>();
    ASSERT_TRUE(window->connected());
    window->show();
    open_order_branch(*window);
    ASSERT_EQ(window->树型框_订单->item_caption(3), kOrder);
    window->树型框_订单->set_current_item(3);
    ASSERT_EQ(grid().row_count(), 4);
    desktop->messages.clear();
  }
  // Emits cell_edited itself because the text is put in by code. The callers read the messages as
  // soon as this returns.
  void type(int column, const QString& text) {
    grid().put_cell(1, column, text);
    emit grid().cell_edited(1, column);
  }
  platform::Grid& grid() { return *window->高级表格_订单转入库; }
  QString caption(int rows, const QString& total) {
    return "  订单[" + kOrder + "]共有" + QString::number(rows) + "条记录,合计金额：￥" + total;
  }

  std::vector<qint64> lines;
  std::unique_ptr<OrderReceivingWindow> window;
};

// A typed value left in the caption would show: price 13.5 gives 27 + 20 + 20 = 67.00 and quantity
// 5 gives 50 + 20 + 20 = 90.00, against the stored 3 × 2 × 10 = 60.00.
TEST_F(OrderReceivingCellFailureTest, ACellNotSavedSaysWhyAndShowsTheStoredValuesAgain) {
  struct Case {
    const char* what;
    int column;
    QString typed;
    std::function<void()> before;  // makes the save fail; undone after the edit by `after`
    std::function<void()> after;
    QString message;
    int icon;
    int rows;
    QString total;
  };
  // Declared outside the lambdas so that the transaction begun before the edit stays open until
  // release_lock resets it.
  std::unique_ptr<platform::Transaction> saving;
  const auto hold_lock = [&] {
    ASSERT_TRUE(wait_briefly_for_the_write_lock(window->外部数据库1));
    saving = std::make_unique<platform::Transaction>(db(), platform::unchecked());
    ASSERT_TRUE(saving->active());
  };
  const auto release_lock = [&] { saving.reset(); };
  const auto refuse = [&] { ASSERT_TRUE(refuse_updates(db(), "订单明细")); };
  const auto allow = [&] { ASSERT_TRUE(allow_inserts(db(), "订单明细")); };
  const Case cases[] = {
      {"price while another workstation saves", W::kColPrice, "13.5", hold_lock, release_lock, kLockHeldText,
       platform::kIconWarning, 3, "60.00"},
      {"quantity while another workstation saves", W::kColQuantity, "5", hold_lock, release_lock, kLockHeldText,
       platform::kIconWarning, 3, "60.00"},
      {"price refused", W::kColPrice, "13.5", refuse, allow, "试剂[乙肝表面抗原]的单价保存失败！", platform::kIconError,
       3, "60.00"},
      {"quantity refused", W::kColQuantity, "5", refuse, allow, "试剂[乙肝表面抗原]的到货数量保存失败！",
       platform::kIconError, 3, "60.00"},
      // Received on another workstation meanwhile: the line is no longer open, and leaves the grid.
      {"quantity of a line received meanwhile", W::kColQuantity, "5",
       [&] { exec_ok(db(), "UPDATE 订单明细 SET 转入库 = '2' WHERE ID = ?", {lines[0]}); },
       [&] { exec_ok(db(), "UPDATE 订单明细 SET 转入库 = '1' WHERE ID = ?", {lines[0]}); },
       "试剂[乙肝表面抗原]的到货数量保存失败！", platform::kIconError, 2, "40.00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    open_order();
    c.before();
    type(c.column, c.typed);
    // The next case needs this, as open_order expects three open lines again. The grid is not
    // reopened here, so in the last case it must still show two lines although the first is open
    // once more.
    c.after();
    ASSERT_EQ(desktop->messages.size(), 1u);
    EXPECT_EQ(desktop->messages[0].text, c.message);
    EXPECT_EQ(desktop->messages[0].flags & 0x70, c.icon);
    // The seeded line has no 到货数量, so it must still be null; the 2 shown in the grid is the
    // ordered quantity.
    const platform::ResultSet stored = db().query("SELECT 到货数量, 单价 FROM 订单明细 WHERE ID = ?", {lines[0]});
    EXPECT_TRUE(stored.value(0, 0).isNull());
    EXPECT_DOUBLE_EQ(stored.number(0, 1), 10);
    ASSERT_EQ(grid().row_count(), 1 + c.rows);
    // Once the received line has left, row 1 is another line that also holds 2 at 10, so these
    // checks would prove nothing.
    if (c.rows == 3) {
      EXPECT_EQ(grid().cell_text(1, W::kColQuantity), "2");
      EXPECT_EQ(grid().cell_text(1, W::kColPrice), "10.00");
      EXPECT_EQ(grid().cell_text(1, W::kColAmount), "20.00");
    }
    EXPECT_EQ(window->标签_提示信息->text(), caption(c.rows, c.total));
    window.reset();
  }
}

// On a cut cable the server answers only seconds later: the cell and the caption show the stored
// quantity at once, not the one typed until then.
TEST_F(OrderReceivingCellFailureTest, AQuantityNotSavedOnACutCableShowsTheStoredOneAtOnce) {
  if (!on_postgresql()) GTEST_SKIP() << "about a database server";
  FaultProxy cable(db().location(), 6000);
  ASSERT_TRUE(cable.ready());
  // Has to come before open_order, so that the window connects through the cable.
  open_windows_through(cable);
  open_order();
  // Armed only after the order is loaded, so that the UPDATE of the edit is the one that trips it.
  cable.cut_when_sent("UPDATE", 1, false);
  type(W::kColQuantity, "7");
  EXPECT_TRUE(cable.was_cut());
  ASSERT_EQ(desktop->messages.size(), 1u);
  EXPECT_TRUE(desktop->messages[0].text.startsWith("试剂[乙肝表面抗原]的到货数量保存失败！"))
      << desktop->messages[0].text.toStdString();
  EXPECT_EQ(grid().cell_text(1, W::kColQuantity), "2");
  EXPECT_EQ(grid().cell_text(1, W::kColAmount), "20.00");
  EXPECT_EQ(window->标签_提示信息->text(), caption(3, "60.00"));
}

TEST_F(OrderReceivingCellFailureTest, APriceWhoseCommitAnswerWasLostIsShownAsStoredOnceTheServerAnswers) {
  if (!on_postgresql()) GTEST_SKIP() << "about a database server";
  FaultProxy cable(db().location(), 2500);
  ASSERT_TRUE(cable.ready());
  open_windows_through(cable);
  open_order();
  expect_answer_lost(cable, *desktop, "采购订单[" + kOrder + "]", [&] { type(W::kColPrice, "13.5"); });
  // The server made it; meanwhile another workstation set the quantity that arrived.
  EXPECT_DOUBLE_EQ(db().scalar("SELECT 单价 FROM 订单明细 WHERE ID = ?", {lines[0]}).toDouble(), 13.5);
  // Nobody types this 3 into the window, so its appearance in the grid proves that the line was
  // read again. The amount is then 3 × 13.5 = 40.50 and the total 40.50 + 20 + 20 = 80.50.
  exec_ok(db(), "UPDATE 订单明细 SET 到货数量 = 3 WHERE ID = ?", {lines[0]});
  desktop->messages.clear();
  EXPECT_TRUE(QTest::qWaitFor([&] { return grid().cell_text(1, W::kColQuantity) == "3"; }, 20000));
  EXPECT_EQ(grid().cell_text(1, W::kColPrice), "13.50");
  EXPECT_EQ(grid().cell_text(1, W::kColAmount), "40.50");
  EXPECT_EQ(window->标签_提示信息->text(), caption(3, "80.50"));
  EXPECT_TRUE(desktop->messages.empty()) << desktop->last_message().toStdString();
}

}  // namespace
