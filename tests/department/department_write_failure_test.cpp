// Department writes that do not go through: while another workstation holds the write lock the
// keeper is told so and nothing is written; when the answer to COMMIT is lost the keeper is told
// that nobody knows yet and where to look, and the page shows what is stored once the server
// answers.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <memory>

#include "core/login_data.h"
#include "department/consumption_issue_page.h"
#include "department/department_order_audit_window.h"
#include "department/department_order_data.h"
#include "department/department_order_page.h"
#include "department/requisition_data.h"
#include "department/requisition_page.h"
#include "department_fixture.h"
#include "platform/combo.h"
#include "platform/grid.h"
#include "platform/tree.h"
#include "support/failed_writes.h"
#include "support/fake_frame.h"
#include "support/fault_proxy.h"

namespace department_test {
namespace {

// Runs department pages on a connection of their own while the test's connection, db(), plays the
// other workstation or reads what is really stored. For a held lock, a transaction on db() stays
// open while the page tries to save. For a lost answer, the page's connection goes through a
// FaultProxy, the action runs inside expect_answer_lost, and the test then waits for the page to
// read again by itself. Messages are cleared before the step under test, so what is counted
// belongs to that step.
const QString kSlip = QStringLiteral("[出]20170311-001");

class DepartmentWriteFailureTest : public DepartmentFixture {
 protected:
  // Taken down in the order of use: the page works on the frame, the frame on the station's
  // connection, and that connection must be closed before the base fixture clears up.
  void TearDown() override {
    order_page_.reset();
    frame.reset();
    station.close();
    DepartmentFixture::TearDown();
  }
  // The page's own connection: another one than the test's, or one through the cable.
  void open_station(const platform::DatabaseLocation& where) {
    ASSERT_TRUE(station.open(where)) << station.last_error().toStdString();
    frame = std::make_unique<FakeFrame>(station);
  }
  // The request 生化三月 of glucose, 1 unit, chosen on the department's order page.
  department::DepartmentOrderPage& order_page() {
    // The request is created under the same user number, 7, and through db(), so neither the lock
    // nor the cable touches the preparation. The page is built after it, so that its tree finds
    // the request.
    core::session().current_user_id = "7";
    const qint64 id =
        department::create_department_order(db(), chemistry, 7, "生化三月", QDateTime(QDate(2017, 3, 5), QTime(9, 0)))
            .key;
    department::add_department_order_lines(db(), id, chemistry, {kGlucose});
    order_page_ = std::make_unique<department::DepartmentOrderPage>(*frame);
    auto& page = *order_page_;
    page.page_setup();
    choose(*page.树型框_采购, "3月", "生化三月");
    EXPECT_EQ(page.高级表格_已采购->row_count(), 2);
    desktop->messages.clear();
    return page;
  }
  // Reads without a condition, which is enough while the test has stored a single order line. It
  // uses db(), so it sees what was committed and not what the page believes.
  double stored_quantity() { return db().scalar("SELECT 数量 FROM 部门订单明细").toDouble(); }

  platform::Database station;
  std::unique_ptr<FakeFrame> frame;
  std::unique_ptr<department::DepartmentOrderPage> order_page_;
};

TEST_F(DepartmentWriteFailureTest, AQuantityNotSavedWhileAnotherWorkstationSavesShowsTheStoredOne) {
  open_station(db().location());
  auto& page = order_page();
  // Set on the station because that is the side that waits. Without it the save would wait for the
  // lock as long as the connection normally does.
  ASSERT_TRUE(wait_briefly_for_the_write_lock(station));
  {
    // Holds the write lock until the block ends. Both connections work in this one thread, so
    // nothing can release the lock during the save: it has to give up by itself.
    platform::Transaction saving(db(), platform::unchecked());
    page.高级表格_已采购->put_cell(1, 5, "4");
    page.save_department_order_quantity(1, 5);
  }
  ASSERT_EQ(desktop->messages.size(), 1u);
  EXPECT_EQ(desktop->messages[0].text, kLockHeldText);
  EXPECT_DOUBLE_EQ(stored_quantity(), 1);
  // The typed 4 is gone from the cell: after a refused save the page puts back the stored 1.
  EXPECT_EQ(page.高级表格_已采购->cell_text(1, 5), "1");
}

TEST_F(DepartmentWriteFailureTest, ARequisitionConfirmedWhileAnotherWorkstationSavesIsSaidSoAndWaits) {
  const qint64 b = batch(kGlucose, "B1", QDate(2018, 1, 1), 2.5);
  const qint64 first = issue(b, chemistry, kSlip, 2);
  const qint64 second = issue(b, chemistry, kSlip, 1);
  open_station(db().location());
  department::RequisitionPage page(*frame);
  page.page_setup();
  choose(*page.树型框_申领入库, "3月", kSlip);
  ASSERT_EQ(page.高级表格_申领入库->row_count(), 3);
  desktop->messages.clear();
  ASSERT_TRUE(wait_briefly_for_the_write_lock(station));
  {
    platform::Transaction saving(db(), platform::unchecked());
    page.按钮_确认入库试剂->click();
  }
  // The question, then why nothing was saved: no line is called changed elsewhere.
  ASSERT_EQ(desktop->messages.size(), 2u);
  EXPECT_EQ(desktop->messages[1].text, kLockHeldText);
  EXPECT_EQ(department_stock_rows(first) + department_stock_rows(second), 0);
  EXPECT_EQ(received_flag(first) + received_flag(second), 0);

  // The same page confirms the same two lines once the lock is free, without choosing the slip
  // again, and each line gets its own stock row.
  desktop->messages.clear();
  page.按钮_确认入库试剂->click();
  EXPECT_EQ(desktop->last_message(), "表中试剂已成功入库到[生化]中。");
  EXPECT_EQ(department_stock_rows(first) + department_stock_rows(second), 2);
}

// Needs a server, as the proxy stands between the client and the database's network connection.
// The page's connection passes through it while db() goes direct, so the test can still read the
// outcome when the page cannot.
class DepartmentLostAnswerTest : public DepartmentWriteFailureTest {
 protected:
  void SetUp() override {
    // Comes before the base set-up, so a skipped test prepares nothing. googletest still calls
    // TearDown after a skip, so the steps there have to cope with null pointers and a station that
    // was never opened.
    if (!on_postgresql()) GTEST_SKIP() << "about a database server";
    DepartmentWriteFailureTest::SetUp();
    cable = std::make_unique<FaultProxy>(db().location(), 2500);
    ASSERT_TRUE(cable->ready());
    open_station(cable->location());
  }
  // The cable goes last, after the page and the connection that runs through it.
  void TearDown() override {
    DepartmentWriteFailureTest::TearDown();
    cable.reset();
  }
  std::unique_ptr<FaultProxy> cable;
};

TEST_F(DepartmentLostAnswerTest, AQuantityIsShownAsStoredOnceTheServerAnswers) {
  auto& page = order_page();
  expect_answer_lost(*cable, *desktop, "采购订单[生化三月]", [&] {
    page.高级表格_已采购->put_cell(1, 5, "4");
    page.save_department_order_quantity(1, 5);
  });
  // The COMMIT itself arrived: 4 is stored although the page never heard so.
  EXPECT_DOUBLE_EQ(stored_quantity(), 4);
  // Changed meanwhile on another workstation: the page shows it once it reads again.
  exec_ok(db(), "UPDATE 部门订单明细 SET 数量 = 6");
  desktop->messages.clear();
  // qWaitFor keeps the event loop running, which lets the page try again by itself. It returns as
  // soon as the condition holds, at the latest after 20 seconds.
  EXPECT_TRUE(QTest::qWaitFor([&] { return page.高级表格_已采购->cell_text(1, 5) == "6"; }, 20000));
  EXPECT_TRUE(desktop->messages.empty()) << desktop->last_message().toStdString();
}

TEST_F(DepartmentLostAnswerTest, AnUndoneIssueLeavesTheSlipOnceTheServerAnswers) {
  StoreSeed(db()).lookup(2, "李四", 1);
  const qint64 b = batch(kGlucose, "B1", QDate(2018, 1, 1), 2.5);
  const qint64 line = issue(b, chemistry, kSlip, 3, QDate(2017, 3, 10));
  // The consumption page draws on the department's own stock, and confirming the line is what puts
  // the 3 units there.
  ASSERT_EQ(department::confirm_requisition_line(db(), line, chemistry), department::ConfirmStatus::Confirmed);
  // Undoing asks for a password. It is stored for user 1, who is also the session's user, and the
  // same word is queued below as the answer to the prompt.
  ASSERT_TRUE(core::store_user_password(db(), 1, "pw"));
  core::session().current_user_id = "1";
  department::ConsumptionIssuePage page(*frame);
  page.page_setup();
  page.组合框_操作人员->set_current_index(0);
  page.编辑框_出库拼音检索->setText("血糖试剂");
  page.按钮_确定出库->click();
  platform::Grid& lines = *page.高级表格_出库成功显示表;
  ASSERT_EQ(lines.row_count(), 2) << desktop->last_message().toStdString();
  desktop->messages.clear();

  lines.select_cell(1, 2);
  desktop->input_answers = {QString("pw")};
  // The question first, then the outcome.
  expect_answer_lost(
      *cable, *desktop, "出库记录", [&] { page.按钮_撤消出库->click(); }, 1);
  // All 3 units are back, so the undo was committed. The page still lists the record until it
  // reads again and just the heading remains.
  EXPECT_DOUBLE_EQ(department::department_stock_of(db(), chemistry, line), 3);
  desktop->messages.clear();
  EXPECT_TRUE(QTest::qWaitFor([&] { return lines.row_count() == 1; }, 20000));
  EXPECT_TRUE(desktop->messages.empty()) << desktop->last_message().toStdString();
}

TEST_F(DepartmentLostAnswerTest, ADrawnBatchShowsItsStoredStockOnceTheServerAnswers) {
  StoreSeed(db()).lookup(2, "李四", 1);
  const qint64 b = batch(kGlucose, "B1", QDate(2018, 1, 1), 2.5);
  const qint64 line = issue(b, chemistry, kSlip, 6, QDate(2017, 3, 10));
  ASSERT_EQ(department::confirm_requisition_line(db(), line, chemistry), department::ConfirmStatus::Confirmed);
  core::session().current_user_id = "1";
  department::ConsumptionIssuePage page(*frame);
  page.page_setup();
  page.组合框_操作人员->set_current_index(0);
  page.编辑框_出库拼音检索->setText("血糖试剂");
  platform::Grid& batches = *page.高级表格_出库候选表;
  ASSERT_EQ(batches.row_count(), 2);
  ASSERT_EQ(batches.cell_text(1, 8), "6");
  page.编辑框_出库数量->setText("1");
  desktop->messages.clear();
  expect_answer_lost(*cable, *desktop, "出库记录", [&] { page.按钮_确定出库->click(); });
  // 6 in stock less the 1 drawn. The page's candidate list showed 6 before the draw and has to
  // reach 5 without a click.
  EXPECT_DOUBLE_EQ(department::department_stock_of(db(), chemistry, line), 5);
  EXPECT_TRUE(QTest::qWaitFor([&] { return batches.cell_text(1, 8) == "5"; }, 20000))
      << batches.cell_text(1, 8).toStdString();
  // The heading and one record: the draw did go through, so the page lists it as done.
  EXPECT_EQ(page.高级表格_出库成功显示表->row_count(), 2);
  EXPECT_TRUE(desktop->messages.empty()) << desktop->last_message().toStdString();
}

TEST_F(DepartmentLostAnswerTest, AReturnedRequestLeavesTheAuditTreeOnceTheServerAnswers) {
  const QDateTime at(QDate(2017, 3, 5), QTime(9, 0));
  for (const char* name : {"生化三月", "生化三月二"}) {
    const qint64 id = department::create_department_order(db(), chemistry, 7, name, at).key;
    department::add_department_order_lines(db(), id, chemistry, {kGlucose});
    department::submit_department_order(db(), id, chemistry);
  }
  // The audit window opens its own connection and does not use the station, so new windows have to
  // be led through the cable before it is built.
  open_windows_through(*cable);
  department::DepartmentOrderAuditWindow window;
  ASSERT_TRUE(window.connected());
  platform::Tree& tree = *window.树型框_部门订单;
  choose(tree, "3月", "生化三月");
  desktop->messages.clear();
  expect_answer_lost(*cable, *desktop, "部门订单[生化三月]", [&] { window.return_department_order(); });
  // Two requests were submitted and one was returned, so one is left in the submitted state.
  EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM 部门订单表 WHERE 订单状态 = ?", {department::kOrderSubmitted}).toInt(),
            1);
  desktop->messages.clear();
  // Read again, the tree holds the year of the request still submitted, no longer the one returned.
  EXPECT_TRUE(QTest::qWaitFor([&] { return tree.count_items() == 3; }, 20000)) << tree.count_items();
  choose(tree, "3月", {});
  // The next check supports this one: if the month had not been opened, neither request would be
  // found and -1 would prove nothing.
  EXPECT_EQ(find(tree, "生化三月"), -1);
  EXPECT_NE(find(tree, "生化三月二"), -1);
  EXPECT_TRUE(desktop->messages.empty()) << desktop->last_message().toStdString();
}

}  // namespace
}  // namespace department_test
