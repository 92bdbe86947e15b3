// The receiving page's lower half as a user works it: slips and the slip tree, cancelling and
// editing a line, and temperature-recorder files.
#include <gtest/gtest.h>

#include <tuple>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <memory>

#include "core/login_data.h"
#include "core/session.h"
#include "movements/drawn_movement_data.h"
#include "platform/combo.h"
#include "platform/date_box.h"
#include "platform/grid.h"
#include "platform/tree.h"
#include "receiving/inbound_page.h"
#include "receiving/movement_edit_window.h"
#include "receiving/recorder_files.h"
#include "support/fake_frame.h"
#include "support/fixture.h"
#include "support/store_seed.h"

using namespace testing_support;
using receiving::InboundPage;
using receiving::MovementEditWindow;

namespace {

// The tests lean on the shape of this number: the eight digits after the bracket are the receipt
// date, and the tail counts slips within that day.
const QString kSlip = "[入]20170311-001";
const QString kTitle = "禾檀软件友情提示：";

// Every test drives a real InboundPage inside a fake frame. Receipts are written straight to the
// store, so the page learns of them when a slip is listed or a tree node is opened. Dialogs never
// wait for a person: answers and modal handlers are queued on the desktop beforehand, and the
// messages shown are read back from it afterwards.
class ReceiptSlipsPageTest : public AppFixture {
 protected:
  // The store is seeded before the page is built and set up, so whatever the page loads is already
  // there. User 1 gets the password "pw", which the tests later type when the page asks for it
  // again.
  void SetUp() override {
    AppFixture::SetUp();
    seed_store(db());
    ASSERT_TRUE(core::store_user_password(db(), 1, "pw"));
    frame_ = std::make_unique<FakeFrame>(db());
    page = new InboundPage(*frame_, &frame_->window());
    page->setGeometry(0, 0, 982, 540);
    frame_->window().show();
    page->inbound_page_setup();
  }
  // The frame goes first, while the database it was built on still exists. The page is a child of
  // the frame's window, so its pointer must not be used after this.
  void TearDown() override {
    frame_.reset();
    AppFixture::TearDown();
  }

  // Writes one receipt line and returns its ids. The batch is fixed at B1 and the expiry is one
  // year after the receipt date, so 2017-03-11 gives 2018-03-11. The page is not told, so call
  // relist() or open a tree node afterwards.
  SeedBatch receive(const QString& slip, const QDate& date, int reagent, double quantity, double price,
                    const QString& place = "冷藏柜", int supplier = kSupplierJia, const QString& invoice = "A1") {
    return StoreSeed(db()).receive({.reagent = reagent, .supplier = supplier, .slip = slip, .date = date,
                                    .batch = "B1", .expiry = date.addYears(1), .quantity = quantity, .price = price,
                                    .place = place, .invoice = invoice});
  }
  // QLineEdit signals no change when it is given the text it already holds, so the box passes
  // through "-" first to make the page list the slip again.
  void relist(const QString& slip = kSlip) {
    page->编辑框_入库单号->setText("-");
    page->编辑框_入库单号->setText(slip);
  }
  platform::Grid& grid() { return *page->高级表格_入库信息; }
  QString cell(int row, int column) { return grid().cell_text(row, column); }
  QString caption() { return page->标签_入库试剂信息->text(); }
  platform::Tree& tree() { return *page->树型框_入库单号扩展; }
  // Searches the flat item list and returns the first match. A month caption that occurs under two
  // years would therefore resolve to the earlier item; the tests open months of one year to stay
  // clear of that.
  int item(const QString& caption) {
    for (int i = 0; i < tree().count_items(); ++i)
      if (tree().item_caption(i) == caption) return i;
    ADD_FAILURE() << "no tree item " << caption.toStdString();
    return -1;
  }
  // Direct children, not deeper descendants, in the order the tree lists them.
  QStringList children(int index) {
    QStringList out;
    for (int i = 0; i < tree().count_items(); ++i)
      if (tree().item_parent(i) == index) out << tree().item_caption(i);
    return out;
  }
  void choose(const QString& caption) { tree().set_current_item(item(caption)); }
  // Actions are found by object name. The assertion ends this helper but not the calling test,
  // which carries on after the recorded failure.
  void trigger(QMenu* menu, const QString& item) {
    QAction* action = menu->findChild<QAction*>(item);
    ASSERT_NE(action, nullptr) << item.toStdString();
    action->trigger();
  }
  // The content is a dummy, since the tests check names and existence. The local QFile closes on
  // return, so the bytes are on disk before the caller hands the path to a chooser.
  QString source_file(const QString& name) {
    QDir(run_dir()).mkpath("exports");
    const QString path = run_dir() + "/exports/" + name;
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("recorder");
    return path;
  }
  int count(const QString& sql, const QVariantList& params = {}) { return db().scalar(sql, params).toInt(); }
  std::vector<QString> message_texts() {
    std::vector<QString> out;
    for (const auto& m : desktop->messages) out.push_back(m.text);
    return out;
  }

  std::unique_ptr<FakeFrame> frame_;
  // Owned by the frame's window through Qt parenting, not by the fixture.
  InboundPage* page = nullptr;
};

TEST_F(ReceiptSlipsPageTest, ASlipListsItsLinesWithPricesAndTheirExactTotal) {
  // The price has three decimals on purpose: it tells a total of stored amounts apart from a total
  // of rounded ones.
  const SeedBatch first = receive(kSlip, {2017, 3, 11}, kHepatitisB, 2, 10.006);
  receive(kSlip, {2017, 3, 11}, kHepatitisC, 1, 3);
  receive(kSlip, {2017, 3, 11}, kGlucose, 4, 0.5);
  // Same day and reagent but another slip: its 81 would show in the total if the listing matched
  // by date.
  receive("[入]20170311-002", {2017, 3, 11}, kGlucose, 9, 9);
  relist();
  // Row 0 is the header, so three lines make four rows. The same offset applies to every row count
  // below.
  ASSERT_EQ(grid().row_count(), 4);
  EXPECT_EQ(grid().column_count(), 28);
  EXPECT_EQ(cell(0, 10), "金 额");
  // The price 10.006 is shown as 10.01, while the amount comes from the stored price: 2 x 10.006 =
  // 20.012, shown as 20.01 and not 20.02.
  const QStringList row1 = {"1", "2017-03-11", "乙肝表面抗原", "48人份", "B1", "2018-03-11", "科华生物", "2", "10.01", "盒",
                            "20.01", "冷藏柜", "管理员", "免疫", "甲公司"};
  for (int c = 0; c < row1.size(); ++c) EXPECT_EQ(cell(1, c), row1[c]) << c;
  EXPECT_EQ(cell(1, 17), kSlip);
  EXPECT_EQ(cell(1, 18), "NO:A1");
  // The last column carries the movement id of the line.
  EXPECT_EQ(cell(1, 27), QString::number(first.movement));
  EXPECT_EQ(cell(2, 8), "3.00");
  EXPECT_EQ(cell(3, 8), "0.50");
  EXPECT_EQ(cell(3, 10), "2.00");
  // 2 x 10.006 + 3 + 2 = 25.012, the stored amounts rounded once (the prices as shown made 25.02).
  EXPECT_EQ(caption(), "入库单号〖[入]20170311-001〗共有3条试剂信息,金额总计：￥25.01");

  // An unknown slip leaves the header alone and still gets a full caption with a zero total.
  page->编辑框_入库单号->setText("[入]20170311-009");
  EXPECT_EQ(grid().row_count(), 1);
  EXPECT_EQ(caption(), "入库单号〖[入]20170311-009〗共有0条试剂信息,金额总计：￥0.00");
}

TEST_F(ReceiptSlipsPageTest, TheTreeBrowsesByYearMonthSlipAndPlace) {
  // The amounts are 1, 2 x 5 = 10, 4 and 1, so March 2017 and the whole of 2017 both come to 15,
  // and the 2016 slip would make it 16 if it leaked in.
  receive("[入]20161205-001", {2016, 12, 5}, kGlucose, 1, 1);
  receive("[入]20170302-001", {2017, 3, 2}, kHepatitisC, 2, 5, "常温柜", kSupplierYi, "B");
  receive(kSlip, {2017, 3, 11}, kHepatitisB, 1, 4);
  receive("手工01", {2017, 3, 20}, kGlucose, 1, 1);

  page->按钮_入库扩展收缩->click();
  EXPECT_EQ(page->按钮_入库扩展收缩->text(), "<<");
  EXPECT_EQ(page->外形框_入库单号控制->width(), 240);
  EXPECT_EQ(children(0), QStringList({"2016年", "2017年"}));
  EXPECT_EQ(tree().item_caption(0), "按入库单号组织查询");
  tree().open_item(item("2017年"));
  EXPECT_EQ(children(item("2017年")), QStringList({"3月"}));
  tree().open_item(item("3月"));
  // The hand-typed number holds no date, yet it is filed under March: the tree groups by the
  // registered date, not by the digits in the number.
  EXPECT_EQ(children(item("3月")), QStringList({"[入]20170302-001", "[入]20170311-001", "手工01"}));

  choose("[入]20170302-001");
  // Choosing a slip node fills the slip box, and the date box follows the date inside the number.
  EXPECT_EQ(page->编辑框_入库单号->text(), "[入]20170302-001");
  EXPECT_EQ(page->日期框_入库时间->date(), QDate(2017, 3, 2));
  EXPECT_EQ(grid().row_count(), 2);
  EXPECT_EQ(caption(), "2017年3月入库单号〖[入]20170302-001〗共有1条试剂信息,金额总计：￥10.00");
  // A hand-typed number carries no date: the date box stays.
  choose("手工01");
  EXPECT_EQ(page->日期框_入库时间->date(), QDate(2017, 3, 2));
  choose("3月");
  EXPECT_EQ(caption(), "2017年3月共有3条试剂入库信息,金额总计：￥15.00");
  choose("2017年");
  EXPECT_EQ(grid().row_count(), 4);
  EXPECT_EQ(caption(), "2017年共有3条试剂入库信息,金额总计：￥15.00");
  // The root stands for no condition, so the grid is emptied and the caption turns into a prompt.
  choose("按入库单号组织查询");
  EXPECT_EQ(grid().row_count(), 1);
  EXPECT_EQ(caption(), " 请选择入库查询条件");

  // A slip received later shows when its month is expanded again.
  receive("[入]20170325-001", {2017, 3, 25}, kGlucose, 1, 1);
  // Collapsed first so that opening it is a real expansion, the moment the month's slips are read
  // afresh.
  tree().collapseItem(tree().item_at(item("3月")));
  tree().open_item(item("3月"));
  EXPECT_TRUE(children(item("3月")).contains("[入]20170325-001"));

  page->组合框_入库单号组织->setCurrentIndex(3);
  // Setting the index in code does not emit activated, which Qt keeps for a choice by the user, so
  // the signal is sent by hand.
  emit page->组合框_入库单号组织->activated(3);
  EXPECT_EQ(tree().item_caption(0), "按存放地点组织查询");
  tree().open_item(item("2017年"));
  tree().open_item(item("3月"));
  // Each place appears once although three of the March lines lie in 冷藏柜.
  EXPECT_EQ(children(item("3月")), QStringList({"常温柜", "冷藏柜"}));
  choose("常温柜");
  ASSERT_EQ(grid().row_count(), 2);
  EXPECT_EQ(cell(1, 18), "NO:B");
  EXPECT_EQ(caption(), "2017年3月存放地点〖常温柜〗共有1条试剂信息,金额总计：￥10.00");

  // Folding the panel away also puts the grouping back to its first entry and clears the grid, so
  // no listing outlives the node that produced it.
  page->按钮_入库扩展收缩->click();
  EXPECT_EQ(page->按钮_入库扩展收缩->text(), ">>");
  EXPECT_EQ(page->外形框_入库单号控制->width(), 0);
  EXPECT_EQ(page->组合框_入库单号组织->current_index(), 0);
  EXPECT_EQ(grid().row_count(), 1);
  EXPECT_EQ(caption(), "");  // it counted the lines the grid no longer lists
}

TEST_F(ReceiptSlipsPageTest, CancellingALineAsksThePasswordOncePerRun) {
  const SeedBatch hepatitis = receive(kSlip, {2017, 3, 11}, kHepatitisB, 5, 2);
  const SeedBatch glucose = receive(kSlip, {2017, 3, 11}, kGlucose, 3, 1);
  relist();
  // Character 9 of the permission text is the right to cancel receipts. No row is selected yet, so
  // the message also shows that the right is checked before the selection.
  core::session().current_permission_text[9] = '0';
  page->超级按钮_撤消入库->click();
  EXPECT_EQ(desktop->last_message(), "用户〖管理员〗目前没有撤消入库的权限，如果要使用本功能请与管理员联系！");
  core::session().current_permission_text[9] = '1';

  page->超级按钮_撤消入库->click();
  EXPECT_EQ(desktop->last_message(), "请选择你要撤消入库的试剂记录!");
  grid().select_cell(1, 2);
  // Backing out of the confirmation ends the action before the password is asked, hence no prompt
  // recorded.
  desktop->message_answers = {platform::kAnswerCancel};
  page->超级按钮_撤消入库->click();
  EXPECT_EQ(desktop->last_message(), "你是否确定撤消试剂名为〖乙肝表面抗原〗的入库记录？");
  EXPECT_TRUE(desktop->input_prompts.empty());

  // With no message answer queued the confirmation goes through, and the wrong password then stops
  // the cancelling.
  desktop->input_answers = {QString("wrong")};
  page->超级按钮_撤消入库->click();
  EXPECT_EQ(desktop->last_message(), "密码不正确,不能撤消试剂入库信息!");
  EXPECT_EQ(count("SELECT COUNT(*) FROM 试剂变动"), 2);
  // A failed attempt leaves the recheck pending, so the next click asks again.
  EXPECT_EQ(core::session().password_recheck_pending, 1);

  desktop->input_answers = {QString("pw")};
  page->超级按钮_撤消入库->click();
  EXPECT_EQ(desktop->messages.back().text, "试剂名称为〖乙肝表面抗原〗的入库记录已成功撤消！");
  EXPECT_EQ(desktop->messages.back().title, kTitle);
  EXPECT_EQ(count("SELECT COUNT(*) FROM 试剂变动 WHERE 变动ID = ?", {hepatitis.movement}), 0);
  // Cancelling removes the stock along with the movement; -1 is what the helper answers once the
  // batch has none.
  EXPECT_EQ(StoreSeed(db()).stock_of(hepatitis.movement), -1);
  EXPECT_EQ(core::session().password_recheck_pending, 0);
  ASSERT_EQ(grid().row_count(), 2);  // the slip listed again
  EXPECT_EQ(cell(1, 2), "血糖试剂");

  // Drawn on: refused, naming the reagent; free again once the issue is gone, and no password.
  const qint64 issue = StoreSeed(db()).issue({.batch = glucose.movement, .quantity = 1});
  grid().select_cell(1, 2);
  page->超级按钮_撤消入库->click();
  EXPECT_EQ(desktop->messages.back().text, "〖血糖试剂〗已有出库或报损记录，不能进行撤消入库操作！");
  // The mask compares the icon part of the flags and lets other bits differ.
  EXPECT_EQ(desktop->messages.back().flags & 0xF0, platform::kIconWarning);
  exec_ok(db(), "DELETE FROM 试剂变动 WHERE 变动ID = ?", {issue});
  // The prompt count is taken before the click, so equality proves that no password was asked a
  // second time.
  const size_t prompts = desktop->input_prompts.size();
  page->超级按钮_撤消入库->click();
  EXPECT_EQ(desktop->input_prompts.size(), prompts);
  EXPECT_EQ(desktop->last_message(), "试剂名称为〖血糖试剂〗的入库记录已成功撤消！");
  // An empty listing has its own message, different from the one for a list with no row chosen.
  page->超级按钮_撤消入库->click();
  EXPECT_EQ(desktop->last_message(), "目前没有可撤消的试剂入库记录!");
  // Two entries for two successes: the refusals, the wrong password and the abandoned confirmation
  // left none.
  EXPECT_EQ(log_items(), QStringList({"试剂入库|撤消[乙肝表面抗原]的入库记录", "试剂入库|撤消[血糖试剂]的入库记录"}));
}

TEST_F(ReceiptSlipsPageTest, EditingALineRewritesItsRowItsStockAndTheGrid) {
  const SeedBatch batch = receive(kSlip, {2017, 3, 11}, kHepatitisB, 5, 2.5);
  relist();
  grid().select_cell(1, 2);
  desktop->input_answers = {QString("pw")};
  QStringList seen;
  // The handler runs while the dialog is open, inside the double click below. It gathers what it
  // sees in a list that is compared once the dialog has closed. The cast is to a reference, so a
  // different dialog would throw instead of passing unnoticed.
  desktop->modal_handlers.push_back([&](QDialog& d) {
    auto& w = dynamic_cast<MovementEditWindow&>(d);
    seen << w.windowTitle() << w.标签_主标题->text() << w.编辑框_发票号->text() << w.组合框_存放地点->currentText()
         << w.编辑框_数量->text() << w.编辑框_包装单位->text();
    // A refused save keeps the window open, which lets one handler try a zero quantity, then an
    // empty price, then valid values.
    w.编辑框_数量->setText("0");
    w.超级按钮_确定修改->click();
    seen << desktop->last_message();
    w.编辑框_数量->setText("8");
    // An empty price box is treated like zero and gets the same refusal.
    w.编辑框_单价->clear();
    w.超级按钮_确定修改->click();
    seen << desktop->last_message();
    w.编辑框_单价->setText("3");
    w.组合框_存放地点->select_text("常温柜");
    // The spreadsheet chooser cancelled keeps the box; any other clears it to the prompt.
    w.编辑框_温度记录路径->setText("old.xls");
    // No file answer is queued, so both choosers count as cancelled.
    trigger(w.温度记录仪, "温度记录仪文件-EXCEL格式");
    seen << w.编辑框_温度记录路径->text();
    trigger(w.温度记录仪, "温度记录仪文件-PDF格式");
    seen << w.编辑框_温度记录路径->text();
    w.超级按钮_确定修改->click();
  });
  emit grid().double_clicked(1, 2);
  // The queue is empty because the handler was consumed, which proves the editor opened.
  EXPECT_TRUE(desktop->modal_handlers.empty());
  EXPECT_EQ(seen, QStringList({"试剂入库信息修改窗口", "当前修改的入库试剂〖乙肝表面抗原〗", "NO:A1", "冷藏柜", "5", "盒",
                               "入库数量不能为小于或等于0", "入库单价不能为小于或等于0", "old.xls",
                               "右键单击导入温度记录仪文件"}));
  EXPECT_EQ(desktop->last_message(), "试剂入库信息修改成功!");
  // The invoice keeps a single "NO:" prefix after the round trip, and the prompt text left in the
  // recorder box is stored as no file, not as a file name.
  EXPECT_EQ(count("SELECT COUNT(*) FROM 试剂变动 WHERE 变动ID = ? AND 数量 = 8 AND 单价 = 3 AND 存放地点 = '常温柜' "
                  "AND 发票号 = 'NO:A1' AND COALESCE(记录仪文件, '') = ''",
                  {batch.movement}),
            1);
  EXPECT_EQ(StoreSeed(db()).stock_of(batch.movement), 8);
  EXPECT_EQ(cell(1, 7), "8");
  // 8 x 3 = 24.00, read from the grid without a relist(): the save refreshes the listing itself.
  EXPECT_EQ(cell(1, 10), "24.00");
  EXPECT_EQ(cell(1, 11), "常温柜");
  EXPECT_EQ(caption(), "  入库单号〖[入]20170311-001〗共有1条试剂信息,金额总计：￥24.00");
  EXPECT_EQ(log_items(), QStringList({"试剂入库|修改[乙肝表面抗原]的入库记录"}));

  // A place no longer listed is kept as it was; the password is not asked again.
  exec_ok(db(), "UPDATE 试剂变动 SET 存放地点 = '旧柜' WHERE 变动ID = ?", {batch.movement});
  QString shown_place;
  desktop->modal_handlers.push_back([&](QDialog& d) {
    auto& w = dynamic_cast<MovementEditWindow&>(d);
    shown_place = w.组合框_存放地点->currentText();
    // Saved without touching anything, so the marker added to the shown place must not reach the
    // store.
    w.超级按钮_确定修改->click();
  });
  page->超级按钮_修改入库->click();
  EXPECT_EQ(shown_place, "旧柜（不在列表中）");
  EXPECT_EQ(db().scalar("SELECT 存放地点 FROM 试剂变动 WHERE 变动ID = ?", {batch.movement}).toString(), "旧柜");
  EXPECT_EQ(db().scalar("SELECT 存放地点 FROM 库存表 WHERE 入库ID = ?", {batch.movement}).toString(), "旧柜");
  // One prompt for both edits: the first correct password covers the second.
  EXPECT_EQ(desktop->input_prompts.size(), 1u);

  // Drawn on: the editor does not open.
  StoreSeed(db()).issue({.batch = batch.movement, .quantity = 1});
  page->超级按钮_修改入库->click();
  EXPECT_EQ(desktop->last_message(), "〖乙肝表面抗原〗有出库或报损记录,不能进行试剂入库信息修改!");
}

TEST_F(ReceiptSlipsPageTest, ARecorderFileAttachedStaysInsideWenduAndOpensFromTheSlip) {
  desktop->file_answers = {source_file("log.pdf")};
  trigger(page->温度记录仪, "温度记录仪文件-PDF格式");
  // The name is the slip number, a dash, the time of attaching (2017-03-11 08:05:09 in this run)
  // and the extension. Nothing has been received yet, so the slip box already offers number 001
  // for the day.
  const QString name = "[入]20170311-001-20170311080509.PDF";
  EXPECT_EQ(page->编辑框_温度记录路径->text(), name);
  EXPECT_EQ(desktop->last_message(), "入库单号为：[[入]20170311-001]冷链记录文件关联成功！");
  EXPECT_TRUE(QFile::exists(receiving::recorder_folder() + "/" + name));

  // A slip number that climbs out of the folder names a copy inside it.
  page->编辑框_入库单号->setText("../../x");
  desktop->file_answers = {source_file("log.txt")};
  trigger(page->温度记录仪, "温度记录仪文件-TXT格式");
  // Each of the six characters in "../../" becomes an underscore, so no separator is left to lead
  // out of the folder.
  EXPECT_EQ(page->编辑框_温度记录路径->text(), "______x-20170311080509.txt");
  EXPECT_TRUE(QFile::exists(receiving::recorder_folder() + "/______x-20170311080509.txt"));
  trigger(page->温度记录仪, "温度记录仪文件-Word格式");  // chooser cancelled
  EXPECT_EQ(desktop->last_message(), "你已放弃了冷链记录文件的关联操作！");
  // Cancelling this chooser also drops the name attached before, and the box returns to its
  // prompt.
  EXPECT_EQ(page->编辑框_温度记录路径->text(), "右键单击导入温度记录仪文件");

  // Stored with a receipt, it opens from the slip's recorder-file column.
  const SeedBatch linked = receive(kSlip, {2017, 3, 11}, kHepatitisB, 1, 1);
  const SeedBatch gone = receive(kSlip, {2017, 3, 11}, kGlucose, 1, 1);
  const SeedBatch none = receive(kSlip, {2017, 3, 11}, kHepatitisC, 1, 1);
  exec_ok(db(), "UPDATE 试剂变动 SET 记录仪文件 = ? WHERE 变动ID = ?", {name, linked.movement});
  // A stored path that leads out of the folder is reported as missing and not opened.
  exec_ok(db(), "UPDATE 试剂变动 SET 记录仪文件 = '../../x.PDF' WHERE 变动ID = ?", {gone.movement});
  // Spaces alone count as no file attached.
  exec_ok(db(), "UPDATE 试剂变动 SET 记录仪文件 = '  ' WHERE 变动ID = ?", {none.movement});
  relist();
  // Rows follow the order of receipt: the linked file, the one that cannot be opened, and the
  // blank one.
  for (int row = 1; row <= 3; ++row) {
    grid().select_cell(row, 25);
    emit grid().double_clicked(row, 25);
  }
  // One file opened for three double clicks; the other two end in the messages checked next, in
  // row order.
  EXPECT_EQ(desktop->opened, std::vector<QString>{QDir(receiving::recorder_folder()).absoluteFilePath(name)});
  const auto texts = message_texts();
  EXPECT_EQ(texts[texts.size() - 2], "试剂[血糖试剂]关联的冷链文件不存在或不能打开！");
  EXPECT_EQ(texts.back(), "试剂[丙肝抗体]没有关联冷链文件！");
}

TEST_F(ReceiptSlipsPageTest, TheEditWindowsIssueAndLossPagesAreCaptionedByTheTag) {
  // The first argument picks the list: 1 fills the departments and 2 the recipients, as the combo
  // checks below show.
  StoreSeed(db()).lookup(1, "检验科", 1);
  StoreSeed(db()).lookup(2, "张三", 1);
  struct Case {
    QString tag;
    int page;
    QStringList captions;  // slip, time, quantity
    bool reason_shown;
  } cases[] = {
      {receiving::kOutboundEditTag, 1, {"出库单号", "出库时间", "出库数量"}, false},
      {receiving::kLossEditTag, 1, {"报损单号", "报损时间", "报损数量"}, true},
  };
  for (const Case& c : cases) {
    MovementEditWindow w(c.tag, 1, &frame_->window());
    ASSERT_TRUE(w.connected());
    EXPECT_EQ(w.windowTitle(), c.tag + "窗口");
    EXPECT_EQ(w.高级选择夹1->currentIndex(), c.page);
    EXPECT_EQ(QStringList({w.标签_出库或报损单号->text(), w.标签_出库或报损时间->text(), w.标签_出库或报损数量->text()}),
              c.captions);
    // The window is never shown, so isVisible would be false in both cases; isVisibleTo asks
    // whether the box would appear with its window.
    EXPECT_EQ(w.组合框_报损原因->isVisibleTo(&w), c.reason_shown);
    EXPECT_EQ(w.组合框_出库领取部门->item_text(0), "检验科");
    EXPECT_EQ(w.组合框_出库领取人员->item_text(0), "张三");
    EXPECT_EQ(w.组合框_供应商->count(), 3);  // disabled suppliers too
  }
}

TEST_F(ReceiptSlipsPageTest, TheEditWindowChangesAnIssuesRecipientAndALossReason) {
  StoreSeed seed(db());
  // Listed ahead of 检验科 and starting with the same characters, so a search by prefix would select
  // the wrong department.
  const qint64 second = seed.lookup(1, "检验科二", 1);
  const qint64 lab = seed.lookup(1, "检验科", 2);
  seed.lookup(2, "张三", 1);
  seed.lookup(2, "李四", 2);
  const SeedBatch batch = seed.receive({.reagent = kHepatitisB, .supplier = kSupplierJia, .batch = "B1",
                                        .expiry = {2018, 1, 1}, .quantity = 5, .price = 2.5, .place = "冷藏柜"});
  // The recipient 王五 is no longer in the list.
  const qint64 issue =
      seed.issue({.batch = batch.movement, .quantity = 2, .department = "检验科", .department_id = lab, .person = "王五"});
  const qint64 loss = seed.loss({.batch = batch.movement, .quantity = 1, .department = "检验科", .person = "张三",
                                 .reason = "试剂变质"});

  // Collects what the window reports after each successful save; its size later shows that refused
  // saves report nothing.
  std::vector<movements::DrawnEdit> saved;
  {
    MovementEditWindow w(receiving::kOutboundEditTag, issue, &frame_->window());
    w.set_drawn_saved([&](const movements::DrawnEdit& e) { saved.push_back(e); });
    EXPECT_EQ(w.标签_主标题->text(), "当前修改的出库试剂〖乙肝表面抗原〗");
    EXPECT_EQ(w.编辑框_出库或报损数量->text(), "2");
    // The issued quantity can be seen but not edited here.
    EXPECT_TRUE(w.编辑框_出库或报损数量->isReadOnly());
    EXPECT_EQ(w.组合框_出库领取部门->current_index(), 1);  // the exact text, not the first prefix
    EXPECT_EQ(w.组合框_出库领取人员->currentText(), "王五（不在列表中）");
    w.组合框_出库领取部门->set_current_index(0);
    w.超级按钮_确定修改出库或报损->click();
    EXPECT_EQ(desktop->last_message(), "试剂出库信息修改成功!");
    EXPECT_EQ(w.result(), QDialog::Accepted);
  }
  auto rs = db().query("SELECT 认领部门, 认领人, 库存部门ID FROM 试剂变动 WHERE 变动ID = ?", {issue});
  EXPECT_EQ(rs.text(0, 0), "检验科二");
  EXPECT_EQ(rs.text(0, 1), "王五");  // untouched, kept
  // The department id moves together with the name, so the two cannot disagree.
  EXPECT_EQ(rs.integer(0, 2), second);
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_EQ(saved[0].person, "王五");

  {
    MovementEditWindow w(receiving::kLossEditTag, loss, &frame_->window());
    w.set_drawn_saved([&](const movements::DrawnEdit& e) { saved.push_back(e); });
    EXPECT_EQ(w.组合框_报损原因->currentText(), "试剂变质");
    w.组合框_报损原因->set_current_index(3);
    // Index 1 is 李四. The department is left alone and must come back unchanged.
    w.组合框_出库领取人员->set_current_index(1);
    w.超级按钮_确定修改出库或报损->click();
    EXPECT_EQ(desktop->last_message(), "试剂报损信息修改成功!");
  }
  rs = db().query("SELECT 认领部门, 认领人, 报损原因 FROM 试剂变动 WHERE 变动ID = ?", {loss});
  EXPECT_EQ(QStringList({rs.text(0, 0), rs.text(0, 1), rs.text(0, 2)}), QStringList({"检验科", "李四", "其它原因"}));
  ASSERT_EQ(saved.size(), 2u);
  EXPECT_EQ(saved[1].reason, "其它原因");
  EXPECT_EQ(log_items().mid(log_items().size() - 2),
            QStringList({"试剂出库|修改[乙肝表面抗原]的出库记录", "试剂报损|修改[乙肝表面抗原]的报损记录"}));

  // Confirmed while the window was open: refused, the window stays.
  {
    MovementEditWindow w(receiving::kOutboundEditTag, issue, &frame_->window());
    // Changed behind the open window, so the save has to look at the stored row again instead of
    // trusting what it loaded.
    exec_ok(db(), "UPDATE 试剂变动 SET 申领入库 = 1 WHERE 变动ID = ?", {issue});
    w.超级按钮_确定修改出库或报损->click();
    EXPECT_EQ(desktop->last_message(), "试剂[ 乙肝表面抗原 ]已被出库领取部门[ 检验科二 ]确认入库,不能修改出库信息!");
    EXPECT_NE(w.result(), QDialog::Accepted);
  }
  // Undone on another workstation while the window was open: said so, nothing to save any more.
  exec_ok(db(), "UPDATE 试剂变动 SET 申领入库 = 0 WHERE 变动ID = ?", {issue});
  for (const auto& [tag, id, kind, text] :
       {std::tuple{receiving::kOutboundEditTag, issue, movements::MovementKind::Issuing,
                   "试剂[ 乙肝表面抗原 ]的出库记录已被撤消,不能修改出库信息!"},
        std::tuple{receiving::kLossEditTag, loss, movements::MovementKind::Loss,
                   "试剂[ 乙肝表面抗原 ]的报损记录已被撤消,不能修改报损信息!"}}) {
    SCOPED_TRACE(text);
    MovementEditWindow edit(tag, id, &frame_->window());
    ASSERT_TRUE(edit.超级按钮_确定修改出库或报损->isEnabled());
    // Cancelled through a second connection after the window has loaded the movement, as another
    // workstation would do it.
    ASSERT_EQ(movements::cancel_drawn_movement(*open_second_connection(), id, kind, "试剂撤消", "撤消"),
              movements::DrawnChangeStatus::Done);
    // Taken after the cancelling, so a difference could come from the refused save alone; the
    // operation log is included because a refusal must not be logged as a change.
    const QString before = stored_rows(db(), {"试剂变动", "用户操作信息"});
    edit.超级按钮_确定修改出库或报损->click();
    EXPECT_EQ(desktop->last_message(), text);
    EXPECT_EQ(desktop->messages.back().flags, platform::kIconWarning);
    EXPECT_FALSE(edit.超级按钮_确定修改出库或报损->isEnabled());
    EXPECT_NE(edit.result(), QDialog::Accepted);
    EXPECT_EQ(stored_rows(db(), {"试剂变动", "用户操作信息"}), before);
  }
  // A receipt opened as an issue cannot be saved.
  MovementEditWindow w(receiving::kOutboundEditTag, batch.movement, &frame_->window());
  // The mismatch is reported while the window is being built, before any button is pressed.
  EXPECT_EQ(desktop->last_message(), "试剂出库信息修改失败!");
  EXPECT_FALSE(w.超级按钮_确定修改出库或报损->isEnabled());
  EXPECT_EQ(saved.size(), 2u);
}

}  // namespace
