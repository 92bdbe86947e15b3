// Receiving a purchase order as the store administrator does it: choose the order, fill its
// lines, check them and receive them in one step.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QDateTimeEdit>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <memory>

#include "core/installation.h"
#include "movements/warning_rules.h"
#include "order_line_entry.h"
#include "platform/combo.h"
#include "platform/date_box.h"
#include "platform/grid.h"
#include "platform/tree.h"
#include "receiving/order_receiving_data.h"
#include "receiving/order_receiving_window.h"
#include "support/day_clock.h"
#include "support/fixture.h"
#include "support/store_seed.h"

using namespace testing_support;
using receiving::OrderReceivingWindow;
using W = OrderReceivingWindow;

namespace {

// Works the real window through its boxes, buttons, tree and grid against a seeded database, then
// compares what the window shows with what the tables hold. A receipt takes a fixed order of
// steps: open the window, choose the order, fill the lines, pass the check, receive; receiving is
// refused without a passed check. The desktop object of the fixture records the messages shown,
// answers dialogs from queues that a test fills beforehand, and supplies the clock from which
// dates, slip numbers and file names are formed.
const QString kOrder = "CG20170310-01";
// The number is made of the receiving date and a counter within that day, so the day's first slip
// ends in 001. The order itself was placed a day earlier, on 2017-03-10.
const QString kSlip = "[入]20170311-001";

// SetUp stores the order but opens no window, so a test can alter the stored lines before the
// window reads them.
class OrderReceivingWindowTest : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    seed_store(db());
    // The IDs are kept in the order of 序号, so lines[0] is shown in grid row 1, lines[1] in row 2
    // and lines[2] in row 3 until a test moves or removes a line.
    lines = {add_line(kHepatitisB, kSupplierJia, 1), add_line(kHepatitisC, kSupplierJia, 2),
             add_line(kGlucose, kSupplierJia, 3)};
  }
  // Stores an open line (转入库 '1'; a received one has '2') and returns its ID. 到货数量 is left out,
  // and the grid then starts from the ordered quantity: 2 x 10 gives 20.00 a line and 60.00 for
  // the three.
  qint64 add_line(int reagent, int supplier, int sequence) {
    return db().insert(
        "INSERT INTO 订单明细 (订单号, 下单时间, 试剂ID, 供应商ID, 序号, 转入库, 拟采购量, 单价, 下单人员) "
        "VALUES (?, '2017-03-10 09:30:00', ?, ?, ?, '1', 2, 10, '管理员')",
        {kOrder, reagent, supplier, sequence});
  }
  // A failed ASSERT here ends this helper but not the test that called it. Calling open() again
  // replaces the earlier window, and the new one is built before the old one is destroyed.
  void open() {
    window = std::make_unique<OrderReceivingWindow>(nullptr, receiving::OrderReceivingPorts{[this] { ++captions; }});
    ASSERT_TRUE(window->connected());
    window->show();
  }
  // Opens the year and the month and clicks the order.
  void choose_order() {
    // Items are counted from the root, which is 0: the year is 1, the month 2 and the order 3. The
    // branches are opened from the top down, and the caption is compared before the click so that
    // a different order is not chosen unnoticed.
    platform::Tree& t = *window->树型框_订单;
    t.open_item(1);
    t.open_item(2);
    ASSERT_EQ(t.item_caption(3), kOrder);
    t.set_current_item(3);
  }
  // Row 0 is the heading, so row_count() is the number of lines plus one and an empty grid has 1.
  // The reference is good only as long as the current window lives.
  platform::Grid& grid() { return *window->高级表格_订单转入库; }
  QString cell(int row, int column) { return grid().cell_text(row, column); }
  QString state_of(qint64 id) { return db().scalar("SELECT 转入库 FROM 订单明细 WHERE ID = ?", {id}).toString(); }
  // The table name is joined into the text because SQL takes bound parameters for values, not for
  // table names.
  int count(const QString& table) { return db().scalar("SELECT COUNT(*) FROM " + table).toInt(); }
  // The entry boxes and the column fills, as the user completes every line.
  void fill_lines() { testing_support::fill_order_lines(*window, "F 01"); }
  // Reports of a receipt without failures go to "cg", those with at least one failed line to "sb".
  // QDir gives an empty list for a folder that does not exist, so this also works before a first
  // report is written.
  QStringList report_files(const QString& folder) {
    return QDir(core::run_directory() + "/ddzrk/" + folder).entryList(QDir::Files);
  }

  std::vector<qint64> lines;
  std::unique_ptr<OrderReceivingWindow> window;
  // Counts the calls of the callback that open() hands to the window.
  int captions = 0;
};

TEST_F(OrderReceivingWindowTest, AnOrderIsFilledCheckedAndReceivedInOneStep) {
  open();
  EXPECT_EQ(window->编辑框_入库单号->text(), kSlip);
  EXPECT_EQ(window->标签_提示信息->text(), " 订单转入库工作准备就绪,请在左侧选择未入库订单。");
  choose_order();
  ASSERT_EQ(grid().row_count(), 4);
  EXPECT_EQ(window->标签_提示信息->text(), "  订单[" + kOrder + "]共有3条记录,合计金额：￥60.00");
  EXPECT_EQ(cell(1, W::kColName), "乙肝表面抗原");
  EXPECT_EQ(cell(1, W::kColPrice), "10.00");
  EXPECT_EQ(cell(1, W::kColBatch), "");  // never received before

  fill_lines();
  EXPECT_TRUE(desktop->messages.empty()) << desktop->last_message().toStdString();
  for (int r = 1; r <= 3; ++r) {
    // The invoice was typed as "F 01"; the blank is gone by the time it stands in the cell.
    EXPECT_EQ(cell(r, W::kColInvoice), "F01");
    EXPECT_EQ(cell(r, W::kColBatch), "B7");
    EXPECT_EQ(cell(r, W::kColExpiry), "2018年2月28日");
    EXPECT_EQ(cell(r, W::kColPlace), "冷藏柜");
  }
  window->按钮_入库前检查->click();
  EXPECT_EQ(desktop->last_message(), "入库数据审核通过,单击[ 批量入库订单试剂 ]就可以一键入库订单试剂。");
  window->按钮_批量入库订单试剂->click();
  // The check's approval, the confirmation question and the summary, in that order, which puts the
  // confirmation second from the end. No answer was queued for the question, and it then counts as
  // accepted.
  ASSERT_GE(desktop->messages.size(), 3u);
  const ShownMessage& confirm = desktop->messages[desktop->messages.size() - 2];
  EXPECT_TRUE(confirm.text.contains("3、试剂记录：3条")) << confirm.text.toStdString();
  EXPECT_TRUE(confirm.text.contains("2、入库单号：" + kSlip));
  EXPECT_EQ(desktop->last_message(), "已成功导入订单试剂记录3条。");

  EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM 试剂变动 WHERE 单号 = ? AND 变动标志 = '1'", {kSlip}).toInt(), 3);
  EXPECT_EQ(count("库存表"), 3);
  for (const qint64 id : lines) {
    // The order line keeps what was typed at the receipt: the invoice as entered, and the expiry
    // as a timestamp at midnight although the grid showed it as 2018年2月28日.
    const platform::ResultSet l = db().query("SELECT 转入库, 发票号, 批号, 有效期 FROM 订单明细 WHERE ID = ?", {id});
    EXPECT_EQ(l.text(0, 0), "2");
    EXPECT_EQ(l.text(0, 1), "F01");
    EXPECT_EQ(l.text(0, 2), "B7");
    EXPECT_EQ(l.text(0, 3), "2018-02-28 00:00:00");
  }
  EXPECT_TRUE(window->编辑框1->toPlainText().contains("[丙肝抗体]更新库存成功!"));
  EXPECT_EQ(window->高级表格_已入库订单试剂->row_count(), 4);
  EXPECT_EQ(grid().row_count(), 1);  // the received lines left the grid: nothing left to receive
  // Just the root is left, because an order without open lines is not listed under the open tab.
  EXPECT_EQ(window->树型框_订单->count_items(), 1);
  ASSERT_EQ(report_files("cg").size(), 1);
  EXPECT_TRUE(report_files("sb").isEmpty());
  QFile report(core::run_directory() + "/ddzrk/cg/" + report_files("cg")[0]);
  ASSERT_TRUE(report.open(QIODevice::ReadOnly));
  EXPECT_TRUE(QString::fromUtf8(report.readAll()).contains("[血糖试剂]入库成功！"));
  EXPECT_TRUE(report_files("cg")[0].endsWith(kSlip + ".txt"));

  // A receipt uses up the check that allowed it. The second click is turned away before anything
  // is booked, so the stock stays at three rows.
  window->按钮_批量入库订单试剂->click();
  EXPECT_TRUE(desktop->last_message().startsWith("[批量入库订单试剂]前要进行[入库试剂审核]操作"));
  EXPECT_EQ(count("库存表"), 3);

  // A later receipt of the reagent does not change what the received tab shows.
  StoreSeed(db()).receive({.reagent = kHepatitisB, .supplier = kSupplierJia, .date = kSeedDay.addDays(1),
                           .batch = "LATER", .expiry = QDate(2019, 1, 1), .place = "常温柜"});
  // Tab 1 lists the received orders, with the tree laid out as under the open tab, so
  // choose_order() serves for both.
  window->高级选择夹_采购订单->setCurrentIndex(1);
  choose_order();
  ASSERT_EQ(grid().row_count(), 4);
  EXPECT_EQ(cell(1, W::kColInvoice), "F01");
  EXPECT_EQ(cell(1, W::kColBatch), "B7");
  EXPECT_EQ(cell(1, W::kColExpiry), "2018-02-28");
  // Clicking this box must leave a received line alone; if it looked up the newest receipt here,
  // the cell would change from B7 to LATER.
  window->选择框_调用上次批号和有效期->click();
  EXPECT_EQ(cell(1, W::kColBatch), "B7");
  // On the received tab the refusal is about the repeated receipt, not about the missing check.
  window->按钮_批量入库订单试剂->click();
  EXPECT_EQ(desktop->last_message(), "当前订单试剂已入库,请务重复入库!");
}

// Left open past midnight, the window proposes the new day and its slip; a date the keeper chose
// stays.
TEST_F(OrderReceivingWindowTest, TheProposedReceivingDateFollowsMidnight) {
  open();
  // The clock is moved first and the window is then made to look at it. The new day has no slip
  // yet, so the counter starts again at 001.
  desktop->clock = QDateTime(QDate(2017, 3, 12), QTime(0, 0, 5));
  look_at_the_day();
  EXPECT_EQ(window->日期框_入库时间->date(), QDate(2017, 3, 12));
  EXPECT_EQ(window->编辑框_入库单号->text(), "[入]20170312-001");

  // The date is set in the box's own editor, as the keeper would do it. The slip number goes back
  // with it to the 11th, and the next midnight must move neither.
  window->日期框_入库时间->editor()->setDateTime(QDateTime(QDate(2017, 3, 11), QTime(9, 0)));
  desktop->clock = QDateTime(QDate(2017, 3, 13), QTime(0, 0, 5));
  look_at_the_day();
  EXPECT_EQ(window->日期框_入库时间->date(), QDate(2017, 3, 11));
  EXPECT_EQ(window->编辑框_入库单号->text(), kSlip);
}

TEST_F(OrderReceivingWindowTest, ALineWithoutSupplierIsReportedAndStaysOpen) {
  // A supplier ID of 0 means none and is shown as an empty cell. The check lets such a line
  // through, so it is the receipt that fails it while the other two are booked.
  db().exec("UPDATE 订单明细 SET 供应商ID = 0 WHERE ID = ?", {lines[1]});
  open();
  choose_order();
  EXPECT_EQ(cell(2, W::kColSupplierId), "");
  fill_lines();
  window->按钮_入库前检查->click();
  window->按钮_批量入库订单试剂->click();
  EXPECT_EQ(desktop->messages.back().text,
            "已成功导入订单试剂记录2条，检测到转入失败记录，请查看导入情况信息显示记录！\r\n转入失败：丙肝抗体");
  EXPECT_EQ(state_of(lines[0]), "2");
  EXPECT_EQ(state_of(lines[1]), "1");
  EXPECT_EQ(count("库存表"), 2);
  EXPECT_TRUE(window->编辑框1->toPlainText().contains("[丙肝抗体]入库失败！"));
  // One failed line is enough to send the report to "sb", although two lines were received.
  EXPECT_EQ(report_files("sb").size(), 1);
  EXPECT_TRUE(report_files("cg").isEmpty());
  // The open line stays for another try with what was typed for it; the order stays under the
  // open tab.
  ASSERT_EQ(grid().row_count(), 2);
  // The line was in row 2 and is now numbered 1, since the received lines above and below it have
  // left the grid.
  EXPECT_EQ(cell(1, W::kColNumber), "1");
  EXPECT_EQ(cell(1, W::kColName), "丙肝抗体");
  EXPECT_EQ(
      QStringList({cell(1, W::kColInvoice), cell(1, W::kColBatch), cell(1, W::kColExpiry), cell(1, W::kColPlace)}),
      QStringList({"F01", "B7", "2018年2月28日", "冷藏柜"}));
  EXPECT_EQ(window->标签_提示信息->text(), "  订单[" + kOrder + "]共有1条记录,合计金额：￥20.00");
  EXPECT_EQ(window->树型框_订单->count_items(), 3);
  // Its order line keeps them too, and shows them when the order is chosen again.
  const platform::ResultSet l =
      db().query("SELECT 转入库, 发票号, 批号, 有效期 FROM 订单明细 WHERE ID = ?", {lines[1]});
  // 转入库 is still "1" while the other three fields are filled: a failed line saves its entries
  // without being closed.
  EXPECT_EQ(QStringList({l.text(0, 0), l.text(0, 1), l.text(0, 2), l.text(0, 3)}),
            QStringList({"1", "F01", "B7", "2018-02-28 00:00:00"}));
  window->树型框_订单->open_item(1);
  window->树型框_订单->open_item(2);
  window->树型框_订单->set_current_item(3);
  ASSERT_EQ(grid().row_count(), 2);
  // Read back from the table, the expiry has the form 2018-02-28; before the order was chosen
  // again the cell still had the typed form with 年, 月 and 日.
  EXPECT_EQ(QStringList({cell(1, W::kColInvoice), cell(1, W::kColBatch), cell(1, W::kColExpiry)}),
            QStringList({"F01", "B7", "2018-02-28"}));
}

TEST_F(OrderReceivingWindowTest, AnExpiredBatchIsRefusedWhileTheReceivingPageRefusesThem) {
  open();
  choose_order();
  fill_lines();
  // put_cell sends no edit signal, so the check itself has to read the eight digits. The day of
  // expiry already counts as expired: on 2017-03-11 a batch of 20170311 is one day over, while
  // 20170312 still passes.
  grid().put_cell(2, W::kColExpiry, "20170311");  // expired since midnight
  window->按钮_入库前检查->click();
  ASSERT_EQ(desktop->messages.size(), 1u);
  EXPECT_EQ(desktop->messages[0].text,
            "试剂名称[丙肝抗体]已过期[ 1 ]天,你已设定过期试剂无法入库，若要执行本次入库，请取消〖限定效期〗！");
  EXPECT_EQ(desktop->messages[0].title, "禾檀软件友情提示：");
  // The mask keeps the part of the flags that holds the icon, so the comparison does not depend on
  // the buttons.
  EXPECT_EQ(desktop->messages[0].flags & 0xF0, platform::kIconWarning);
  EXPECT_FALSE(window->order_lines_checked());
  EXPECT_EQ(grid().current_row(), 2);
  EXPECT_EQ(grid().current_column(), int(W::kColExpiry));
  // item() counts the lines from 0 without the heading, so item 1 is the same line that
  // cell_text() and current_row() call row 2.
  EXPECT_EQ(grid().item(1, W::kColExpiry).background().color(), QColor(0xFF, 0xA8, 0xFF));

  // A batch that expires after the check is refused when received, the others go in.
  grid().put_cell(2, W::kColExpiry, "20170312");
  window->按钮_入库前检查->click();
  ASSERT_TRUE(window->order_lines_checked());
  // The clock goes to 2017-03-13 while the check still stands. The expiry is judged again at the
  // receipt: the batch of 2017-03-12 is refused, and the two that expire in 2018 are booked.
  desktop->clock = desktop->clock.addDays(2);
  window->按钮_批量入库订单试剂->click();
  EXPECT_EQ(state_of(lines[1]), "1");
  EXPECT_EQ(count("库存表"), 2);
  EXPECT_TRUE(window->编辑框1->toPlainText().contains("[丙肝抗体]入库失败！"));

  // Without 限定效期 on the receiving page it is received.
  window.reset();
  desktop->messages.clear();
  // The second value, false, turns the refusal of expired batches off. It is handed over on
  // construction, hence the new window.
  window = std::make_unique<OrderReceivingWindow>(nullptr, receiving::OrderReceivingPorts{{}, false});
  window->show();
  choose_order();
  ASSERT_EQ(grid().row_count(), 2);
  // The expiry comes from the order line, where the failed receipt saved it. Just the place is
  // entered again before the check, which takes the date in this form too.
  EXPECT_EQ(cell(1, W::kColExpiry), "2017-03-12");
  window->组合框_存放地点->set_current_index(window->组合框_存放地点->find_text("冷藏柜"));
  window->按钮_有效期批量1->click();
  window->按钮_入库前检查->click();
  EXPECT_EQ(desktop->last_message(), "入库数据审核通过,单击[ 批量入库订单试剂 ]就可以一键入库订单试剂。");
  window->按钮_批量入库订单试剂->click();
  EXPECT_EQ(state_of(lines[1]), "2");
  EXPECT_EQ(count("库存表"), 3);
}

TEST_F(OrderReceivingWindowTest, TheCheckMarksTheFirstFaultAndAnyChangeAsksForANewCheck) {
  open();
  choose_order();
  fill_lines();
  // The fault is put into row 2 so that the test can tell a jump to the faulty cell from a cursor
  // that merely starts in row 1.
  grid().put_cell(2, W::kColPrice, "0.00");
  window->按钮_入库前检查->click();
  EXPECT_EQ(desktop->last_message(), "软件检测到〖单价〗列,第2行单价值非法,请重新输入。");
  EXPECT_EQ(desktop->messages.back().title, "禾檀软件友情提示:");
  EXPECT_EQ(grid().current_row(), 2);
  EXPECT_EQ(grid().current_column(), int(W::kColPrice));
  EXPECT_EQ(grid().item(1, W::kColPrice).background().color(), QColor(0xFF, 0xA8, 0xFF));

  // A line worth more than ten million yuan is refused as the receiving page refuses it.
  grid().put_cell(2, W::kColPrice, "99999999");
  emit grid().cell_edited(2, W::kColPrice);
  window->按钮_入库前检查->click();
  EXPECT_EQ(desktop->last_message(), "软件检测到〖金额〗列,第2行金额（数量×单价）不能超过1000万元，请核对数量和单价！");
  EXPECT_EQ(grid().current_row(), 2);
  EXPECT_EQ(grid().current_column(), int(W::kColQuantity));
  EXPECT_FALSE(window->order_lines_checked());

  grid().put_cell(2, W::kColPrice, "8");
  emit grid().cell_edited(2, W::kColPrice);
  window->按钮_入库前检查->click();
  EXPECT_TRUE(window->order_lines_checked());
  // An edit after the check: the lines are not the checked ones any more.
  grid().put_cell(1, W::kColQuantity, "5");
  // put_cell changes the text; this signal is what the grid sends after a keeper's edit, and it
  // withdraws the passed check.
  emit grid().cell_edited(1, W::kColQuantity);
  window->按钮_批量入库订单试剂->click();
  EXPECT_TRUE(desktop->last_message().startsWith("[批量入库订单试剂]前要进行"));
  EXPECT_EQ(count("试剂变动"), 0);
}

TEST_F(OrderReceivingWindowTest, CellEditsAreCheckedAndQuantityAndPriceSavedAtOnce) {
  open();
  choose_order();
  struct Case {
    int column;
    QString typed;
    QString shown;
    QString message;
  };
  // The cases edit the same line one after another and build on each other: 2 x 12.5, then 3 x
  // 12.5 = 37.50, which with the two untouched lines of 20.00 makes 77.50. An empty message means
  // the edit was accepted silently; the refused date stays in the cell as typed.
  const Case cases[] = {
      {W::kColPrice, "12.5", "12.50", ""},
      {W::kColQuantity, "3", "3", ""},
      {W::kColExpiry, "20180228", "2018年2月28日", ""},
      {W::kColExpiry, "abc", "abc", "你输入的有效期时间值非法，请重新输入！"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed.toStdString());
    desktop->messages.clear();
    grid().put_cell(1, c.column, c.typed);
    emit grid().cell_edited(1, c.column);
    EXPECT_EQ(cell(1, c.column), c.shown);
    EXPECT_EQ(desktop->last_message(), c.message);
  }
  EXPECT_EQ(cell(1, W::kColAmount), "37.50");
  EXPECT_EQ(window->标签_提示信息->text(), "  订单[" + kOrder + "]共有3条记录,合计金额：￥77.50");
  // The quantity typed is what arrived; what was ordered stays.
  const platform::ResultSet l = db().query("SELECT 到货数量, 单价, 拟采购量 FROM 订单明细 WHERE ID = ?", {lines[0]});
  EXPECT_DOUBLE_EQ(l.number(0, 0), 3);
  EXPECT_DOUBLE_EQ(l.number(0, 1), 12.5);
  EXPECT_DOUBLE_EQ(l.number(0, 2), 2);

  grid().select_cell(1, W::kColAmount);
  emit grid().double_clicked(1, W::kColAmount);
  EXPECT_EQ(desktop->last_message(), "〖金额〗列由系统生成,不能编辑修改。");
}

TEST_F(OrderReceivingWindowTest, APartDeliveryIsReceivedAsSuchAndTheRestStaysShort) {
  // With 到货数量 filled in advance the grid offers that figure. Here it equals the ordered 30, so the
  // edit to 20 below is what makes the delivery a partial one.
  exec_ok(db(), "UPDATE 订单明细 SET 拟采购量 = 30, 到货数量 = 30 WHERE ID = ?", {lines[0]});
  open();
  choose_order();
  EXPECT_EQ(cell(1, W::kColQuantity), "30");
  grid().put_cell(1, W::kColQuantity, "20");
  emit grid().cell_edited(1, W::kColQuantity);
  EXPECT_EQ(cell(1, W::kColAmount), "200.00");
  // Chosen again, the line offers what arrived.
  window->树型框_订单->set_current_item(2);
  choose_order();
  EXPECT_EQ(cell(1, W::kColQuantity), "20");
  fill_lines();
  window->按钮_入库前检查->click();
  window->按钮_批量入库订单试剂->click();
  EXPECT_EQ(desktop->last_message(), "已成功导入订单试剂记录3条。");

  EXPECT_DOUBLE_EQ(db().scalar("SELECT 数量 FROM 试剂变动 WHERE 试剂ID = ?", {kHepatitisB}).toDouble(), 20);
  const platform::ResultSet l = db().query("SELECT 拟采购量, 到货数量 FROM 订单明细 WHERE ID = ?", {lines[0]});
  EXPECT_DOUBLE_EQ(l.number(0, 0), 30);
  EXPECT_DOUBLE_EQ(l.number(0, 1), 20);
  // The shortage warning lists the ten still missing, and only that line.
  const movements::RowSet short_lines = movements::warning_rows(movements::WarningClass::OrderShortage, kSeedDay, 60);
  // The row set brings its condition and the parameters that belong to it, and the test supplies
  // the columns: arrived less ordered, 20 - 30 = -10. The other two lines arrived in full and must
  // not appear.
  const platform::ResultSet shortages =
      db().query(short_lines.select_sql("o.ID, o.到货数量 - o.拟采购量"), short_lines.params);
  ASSERT_EQ(shortages.size(), 1);
  EXPECT_EQ(shortages.integer(0, 0), lines[0]);
  EXPECT_DOUBLE_EQ(shortages.number(0, 1), -10);
  // The received tab shows what was received.
  window->高级选择夹_采购订单->setCurrentIndex(1);
  choose_order();
  EXPECT_EQ(cell(1, W::kColQuantity), "20");
}

TEST_F(OrderReceivingWindowTest, LongInvoicesAndBatchesAreReceivedAndTypingStopsWhereTheReceiptEnds) {
  open();
  choose_order();
  const QString invoice = "FP" + QString(23, '4');  // 25 characters
  const QString batch = "(10)" + QString(28, 'A');  // 32 characters
  // The text is entered by key events rather than set, so the box's limits and key handling act on
  // it as they do for the keeper.
  QTest::mouseClick(window->编辑框_发票号, Qt::LeftButton);
  QTest::keyClicks(window->编辑框_发票号, invoice);
  window->按钮_发票号批量->click();
  QTest::mouseClick(window->编辑框_试剂批号, Qt::LeftButton);
  QTest::keyClicks(window->编辑框_试剂批号, batch);
  window->按钮_批号->click();
  window->日期框_有效期->set_date(QDate(2018, 2, 28));
  window->按钮_有效期批量->click();
  window->组合框_存放地点->set_current_index(window->组合框_存放地点->find_text("冷藏柜"));
  window->按钮_有效期批量1->click();
  EXPECT_EQ(cell(3, W::kColBatch), batch);

  // The boxes and the grid's cells take what the receipt's columns hold, and not a character more.
  EXPECT_EQ(window->编辑框_发票号->maxLength(), 252);  // the movement keeps it behind "NO:"
  EXPECT_EQ(window->编辑框_试剂批号->maxLength(), 255);
  window->编辑框_最高温->clear();
  // Twelve characters are typed and ten stay, so the final blank and the C are dropped.
  QTest::keyClicks(window->编辑框_最高温, "6.5 to 8.0 C");
  EXPECT_EQ(window->编辑框_最高温->text(), "6.5 to 8.0");
  grid().select_cell(2, W::kColBatch);
  emit grid().double_clicked(2, W::kColBatch);
  // The double click opens an editor inside the grid. Escape then closes it without an edit, so
  // row 2 keeps the long batch that the count of three movements below relies on.
  auto* editor = grid().findChild<QLineEdit*>();
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->maxLength(), 255);
  QTest::keyClick(editor, Qt::Key_Escape);

  window->按钮_入库前检查->click();
  window->按钮_批量入库订单试剂->click();
  EXPECT_EQ(desktop->last_message(), "已成功导入订单试剂记录3条。");
  EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM 试剂变动 WHERE 批号 = ? AND 发票号 = ? AND 最高温 = ?",
                        {batch, "NO:" + invoice, "6.5 to 8.0"})
                .toInt(),
            3);
  for (const qint64 id : lines) {
    const platform::ResultSet l = db().query("SELECT 转入库, 发票号, 批号 FROM 订单明细 WHERE ID = ?", {id});
    // The order line holds the invoice as typed, whereas the movement above was found with "NO:"
    // in front of it.
    EXPECT_EQ(QStringList({l.text(0, 0), l.text(0, 1), l.text(0, 2)}), QStringList({"2", invoice, batch}));
  }
}

TEST_F(OrderReceivingWindowTest, ALineWhoseReagentWasDeletedMeanwhileIsReportedAndStaysOpen) {
  open();
  choose_order();
  fill_lines();
  window->按钮_入库前检查->click();
  const auto other = open_second_connection();
  // Deleted from another connection after the check has passed, so the loss can be noticed only
  // while receiving. The lines are booked one by one, and the other two go in.
  ASSERT_TRUE(other->exec("DELETE FROM 试剂信息表 WHERE 试剂ID = ?", {kHepatitisC}));
  window->按钮_批量入库订单试剂->click();
  EXPECT_EQ(desktop->last_message(),
            "已成功导入订单试剂记录2条，检测到转入失败记录，请查看导入情况信息显示记录！\r\n转入失败：丙肝抗体");
  EXPECT_TRUE(window->编辑框1->toPlainText().contains("[丙肝抗体]入库失败，试剂已被删除！"));
  EXPECT_EQ(state_of(lines[1]), "1");
  EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM 试剂变动 WHERE 试剂ID = ?", {kHepatitisC}).toInt(), 0);
  EXPECT_EQ(count("库存表"), 2);
}

TEST_F(OrderReceivingWindowTest, ALineNoLongerOpenIsNamedForWhatBecameOfItAndLeavesTheGrid) {
  struct Case {
    const char* what;
    const char* change;  // another workstation's, on the second line after the check
    QString report_line;
    QString summary;
    int icon;
    const char* folder;
  };
  // A line already received elsewhere is not a failure: the summary has the information icon and
  // the report goes to "cg". A deleted line is one, with the warning icon and "sb". In both cases
  // nothing is booked for it and it leaves the grid.
  const Case cases[] = {
      {"received meanwhile", "UPDATE 订单明细 SET 转入库 = '2' WHERE ID = ?", "[丙肝抗体]已经入库，没有再次入库！",
       "已成功导入订单试剂记录2条。\r\n此前已经入库：丙肝抗体", platform::kIconInformation, "cg"},
      {"deleted meanwhile", "DELETE FROM 订单明细 WHERE ID = ?", "[丙肝抗体]入库失败，订单明细已被删除！",
       "已成功导入订单试剂记录2条，检测到转入失败记录，请查看导入情况信息显示记录！\r\n转入失败：丙肝抗体",
       platform::kIconWarning, "sb"},
  };
  const auto other = open_second_connection();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The order lines are made anew for each round, but stock and reports of the round before
    // remain. The counts are therefore taken first and compared by their growth: the stock rows go
    // from 0 to 2, then from 2 to 4.
    exec_ok(db(), "DELETE FROM 订单明细");
    const int stock_rows = count("库存表");
    const auto reports = report_files(c.folder).size();
    lines = {add_line(kHepatitisB, kSupplierJia, 1), add_line(kHepatitisC, kSupplierJia, 2),
             add_line(kGlucose, kSupplierJia, 3)};
    open();
    choose_order();
    fill_lines();
    window->按钮_入库前检查->click();
    ASSERT_TRUE(other->exec(c.change, {lines[1]}));
    desktop->messages.clear();
    window->按钮_批量入库订单试剂->click();
    EXPECT_EQ(desktop->last_message(), c.summary);
    EXPECT_EQ(desktop->messages.back().flags & 0xF0, c.icon);
    EXPECT_TRUE(window->编辑框1->toPlainText().contains(c.report_line + "\n"))
        << window->编辑框1->toPlainText().toStdString();
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM 试剂变动 WHERE 试剂ID = ?", {kHepatitisC}).toInt(), 0);
    EXPECT_EQ(count("库存表"), stock_rows + 2);
    EXPECT_EQ(grid().row_count(), 1);
    EXPECT_EQ(report_files(c.folder).size(), reports + 1);
  }
}

// Return writes the box into the current cell, empties the box and goes down a row; from the last
// row it goes to row 1 of the next column. Here the walk is invoice row 2, invoice row 3, batch
// row 1, batch row 2. The start in row 2 does not matter to the jump, which leads to the top.
TEST_F(OrderReceivingWindowTest, EnterInTheEntryBoxesWalksDownAColumnThenToTheNext) {
  open();
  choose_order();
  grid().select_cell(2, W::kColInvoice);
  grid().put_cell(3, W::kColInvoice, "OLD");
  QTest::keyClicks(window->编辑框_发票号, "F1");
  QTest::keyClick(window->编辑框_发票号, Qt::Key_Return);
  EXPECT_EQ(cell(2, W::kColInvoice), "F1");
  EXPECT_EQ(grid().current_row(), 3);
  EXPECT_EQ(grid().current_column(), int(W::kColInvoice));
  EXPECT_EQ(cell(3, W::kColInvoice), "");  // emptied with the box
  QTest::keyClick(window->编辑框_发票号, Qt::Key_Return);
  EXPECT_EQ(grid().current_row(), 1);
  EXPECT_EQ(grid().current_column(), int(W::kColBatch));
  QTest::keyClick(window->编辑框_试剂批号, Qt::Key_Return);
  EXPECT_EQ(grid().current_row(), 2);
  EXPECT_EQ(grid().current_column(), int(W::kColBatch));
  EXPECT_TRUE(desktop->messages.empty()) << desktop->last_message().toStdString();
}

TEST_F(OrderReceivingWindowTest, RecorderFilesAreLinkedToTheSlipAndReceivedWithTheLines) {
  open();
  QFile source(run_dir() + "/export.pdf");
  ASSERT_TRUE(source.open(QIODevice::WriteOnly));
  source.write("pdf");
  // Closed before the import, so that the bytes are in the file when the window copies it.
  source.close();
  auto item = [&](const char* text) { return window->温度记录仪文件->findChild<QAction*>(QString::fromUtf8(text)); };
  // The next file dialog takes this answer. A dialog that finds the queue empty counts as
  // cancelled, which the two cancellations below make use of.
  desktop->file_answers.push_back(source.fileName());
  item("温度记录仪文件-PDF格式")->trigger();
  const QString linked = window->编辑框_温度记录路径->text();
  // The name is the slip number, the clock's time (2017-03-11 08:05:09) and the format's ending in
  // capitals, whatever the source file was called.
  EXPECT_EQ(linked, "[入]20170311-001-20170311080509.PDF");
  EXPECT_TRUE(QFile::exists(core::run_directory() + "/wendu/" + linked));

  // Cancelling the spreadsheet dialog keeps the link; cancelling another clears it.
  item("温度记录仪文件-EXCEL格式")->trigger();
  EXPECT_EQ(window->编辑框_温度记录路径->text(), linked);
  EXPECT_EQ(desktop->last_message(), "你已放弃了冷链记录文件的关联操作！");
  item("温度记录仪文件-TXT格式")->trigger();
  EXPECT_EQ(window->编辑框_温度记录路径->text(), "右键单击导入温度记录仪文件");

  desktop->file_answers.push_back(source.fileName());
  item("温度记录仪文件-PDF格式")->trigger();
  const QString relinked = window->编辑框_温度记录路径->text();
  ASSERT_TRUE(relinked.endsWith(".PDF"));
  choose_order();
  fill_lines();
  window->按钮_入库前检查->click();
  window->按钮_批量入库订单试剂->click();
  // The link was made before the order was chosen; it belongs to the slip, and the three movements
  // carry the same file name.
  EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM 试剂变动 WHERE 记录仪文件 = ?", {relinked}).toInt(), 3);
}

// A regrouped order keeps 血糖试剂 at 30.333: the grid shows it to the fen and books it as
// entered, unless the keeper types another price.
TEST_F(OrderReceivingWindowTest, ALineIsReceivedAtItsOrdersPriceAsEnteredUnlessAnotherIsTyped) {
  exec_ok(db(), "UPDATE 订单明细 SET 单价 = 30.333 WHERE ID = ?", {lines[2]});
  open();
  choose_order();
  ASSERT_EQ(cell(3, W::kColName), "血糖试剂");
  EXPECT_EQ(cell(3, W::kColPrice), "30.33");
  // 2 x 30.333 is 60.666, rounded to 60.67; the shown price would give 60.66. The amount is thus
  // worked out from the stored price, not from the cell.
  EXPECT_EQ(cell(3, W::kColAmount), "60.67");
  // A quantity typed anew: 3 x 30.333 is 91.00, where 3 x 30.33 would read 90.99.
  grid().put_cell(3, W::kColQuantity, "3");
  window->apply_order_cell_edit(3, W::kColQuantity);
  EXPECT_EQ(cell(3, W::kColAmount), "91.00");
  // A price cell edited without a change keeps its price; one typed anew is the typed one.
  window->apply_order_cell_edit(3, W::kColPrice);
  EXPECT_EQ(cell(3, W::kColAmount), "91.00");
  grid().put_cell(2, W::kColPrice, "12.5");
  window->apply_order_cell_edit(2, W::kColPrice);
  EXPECT_EQ(cell(2, W::kColPrice), "12.50");

  fill_lines();
  window->按钮_入库前检查->click();
  window->按钮_批量入库订单试剂->click();
  ASSERT_EQ(desktop->last_message(), "已成功导入订单试剂记录3条。");
  const auto booked = [this](int reagent) {
    return db().scalar("SELECT 单价 FROM 试剂变动 WHERE 试剂ID = ? AND 变动标志 = '1'", {reagent}).toDouble();
  };
  EXPECT_DOUBLE_EQ(booked(kGlucose), 30.333);
  EXPECT_DOUBLE_EQ(booked(kHepatitisC), 12.5);
  EXPECT_DOUBLE_EQ(booked(kHepatitisB), 10);
  EXPECT_DOUBLE_EQ(db().scalar("SELECT 单价 FROM 库存表 WHERE 试剂ID = ?", {kGlucose}).toDouble(), 30.333);
  // The slip's total is what was booked: 91.00 + 25.00 + 20.00 (at 30.33 it would read 135.99).
  EXPECT_EQ(window->标签_已入库提示信息->text(), "入库单号〖" + kSlip + "〗共有3条试剂信息,金额总计：￥136.00");
}

TEST_F(OrderReceivingWindowTest, LinesMoveAndTheirPositionsAreKept) {
  open();
  choose_order();
  grid().select_cell(1, W::kColName);
  window->按钮_上移表项->click();
  EXPECT_EQ(desktop->last_message(), "〖乙肝表面抗原〗为第一条记录,不能进行上移操作!");
  window->按钮_下移表项->click();
  EXPECT_EQ(cell(2, W::kColName), "乙肝表面抗原");
  // A move swaps two neighbours, so both lines must get a new 序号; with one stored alone, two lines
  // would share a position.
  EXPECT_EQ(db().scalar("SELECT 序号 FROM 订单明细 WHERE ID = ?", {lines[0]}).toInt(), 2);
  EXPECT_EQ(db().scalar("SELECT 序号 FROM 订单明细 WHERE ID = ?", {lines[1]}).toInt(), 1);
  window->按钮_上移表项->click();
  EXPECT_EQ(cell(1, W::kColName), "乙肝表面抗原");
  EXPECT_EQ(db().scalar("SELECT 序号 FROM 订单明细 WHERE ID = ?", {lines[0]}).toInt(), 1);

  // Another workstation moved the lines meanwhile: the move is said, not stored, and the grid
  // shows the lines where they are stored, each keeping what was typed into it.
  grid().put_cell(1, W::kColBatch, "B1");
  ASSERT_TRUE(receiving::set_order_line_sequences(*open_second_connection(), lines[0], 2, lines[1], 1));
  // The grid still has 乙肝表面抗原 first, but it is stored as second. The move starts from positions
  // that no longer hold, so it is refused and the other workstation's order stands.
  window->按钮_下移表项->click();
  EXPECT_EQ(desktop->last_message(), "〖乙肝表面抗原〗的位置没有保存，订单试剂已被其他工作站移动或删除！");
  EXPECT_EQ(db().scalar("SELECT 序号 FROM 订单明细 WHERE ID = ?", {lines[0]}).toInt(), 2);
  EXPECT_EQ(db().scalar("SELECT 序号 FROM 订单明细 WHERE ID = ?", {lines[1]}).toInt(), 1);
  EXPECT_EQ(cell(1, W::kColName), "丙肝抗体");
  EXPECT_EQ(cell(2, W::kColName), "乙肝表面抗原");
  EXPECT_EQ(cell(2, W::kColBatch), "B1");
  EXPECT_EQ(grid().current_row(), 2);
  // Moved again from there, it is stored.
  window->按钮_下移表项->click();
  EXPECT_EQ(cell(3, W::kColName), "乙肝表面抗原");
  EXPECT_EQ(db().scalar("SELECT 序号 FROM 订单明细 WHERE ID = ?", {lines[0]}).toInt(), 3);
}

TEST_F(OrderReceivingWindowTest, DeletingAnOrderRemovesOnlyItsOpenLines) {
  // With the third line received, the grid shows the two open ones, and these are what the
  // deletion may remove.
  db().exec("UPDATE 订单明细 SET 转入库 = '2' WHERE ID = ?", {lines[2]});
  open();
  choose_order();
  ASSERT_EQ(grid().row_count(), 3);
  QAction* remove = window->操作订单->findChild<QAction*>("删除当前订单");
  ASSERT_NE(remove, nullptr);

  // The queued No is used up by this question. The second trigger finds no answer waiting and is
  // accepted.
  desktop->message_answers.push_back(platform::kAnswerNo);
  remove->trigger();
  EXPECT_EQ(count("订单明细"), 3);
  EXPECT_EQ(captions, 1);

  remove->trigger();
  EXPECT_EQ(desktop->last_message(),
            "订单名称为[" + kOrder + "]的采购订单删除成功!\r\n共删除未入库试剂记录2条,已入库的记录保留。");
  EXPECT_EQ(count("订单明细"), 1);
  EXPECT_EQ(state_of(lines[2]), "2");
  EXPECT_EQ(grid().row_count(), 1);
  // The callback ran once more for the completed deletion; the declined one had left the count at
  // 1.
  EXPECT_EQ(captions, 2);
}

}  // namespace
