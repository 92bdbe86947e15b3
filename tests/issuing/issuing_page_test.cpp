/*
 * Drives the issuing page by typing, picking rows, clicking and pressing keys, then checks the
 * grids, captions and messages together with the rows written. The page stands in a FakeFrame on
 * the seeded database, while desktop supplies the clock and the queued answers and records the
 * messages shown. A typical issue runs from the search box through a picked stock row to an issue
 * button, and ends in 库存表, 试剂变动, the log and the slip grid. Answers other than the default must be
 * queued before the action that asks, and data changed behind the page shows after it reads again.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <memory>

#include "catalogue/catalogue_events.h"
#include "catalogue/lookup_data.h"
#include "core/login_data.h"
#include "core/prompt_window.h"
#include "core/session.h"
#include "issuing/issuing_page.h"
#include "platform/combo.h"
#include "platform/date_box.h"
#include "platform/desktop.h"
#include "platform/grid.h"
#include "platform/tree.h"
#include "support/day_clock.h"
#include "support/fake_frame.h"
#include "support/fixture.h"
#include "support/store_seed.h"

using namespace testing_support;
using issuing::IssuingPage;

namespace {

// The page's messages use two titles that differ in the colon alone, full-width here and ASCII
// below. Since titles are compared exactly, both are needed.
const QString kTitle = "禾檀软件友情提示：";
const QString kTitleAscii = "禾檀软件友情提示:";

// Holds the page with four receipts of one day: an expired batch, a good one, one set to 0 and the
// glucose batch.
class IssuingPageTest : public AppFixture {
 protected:
  // The four receipts are dated 2017-03-01 and end up on one slip, [入]20170301-001, which the
  // batch and correction tests count on. The clock stands at 2017-03-11, so OLD has expired and
  // NEW has not.
  void SetUp() override {
    AppFixture::SetUp();
    seed_store(db());
    StoreSeed seed(db());
    seed.lookup(1, "检验科", 1);
    seed.lookup(1, "门诊科", 2);
    seed.lookup(2, "张三", 1);
    seed.lookup(2, "赵六", 2);
    // Two batches of one reagent, the earlier one expired; a third one used up.
    expired = seed.receive({.reagent = kHepatitisB, .supplier = kSupplierJia, .date = {2017, 3, 1}, .batch = "OLD",
                            .expiry = {2017, 1, 1}, .quantity = 2, .price = 10, .place = "冷藏柜"});
    good = seed.receive({.reagent = kHepatitisB, .supplier = kSupplierJia, .date = {2017, 3, 1}, .batch = "NEW",
                         .expiry = {2018, 1, 1}, .quantity = 3, .price = 12.5, .place = "冷藏柜"});
    const SeedBatch empty = seed.receive({.reagent = kHepatitisB, .supplier = kSupplierJia, .date = {2017, 3, 1},
                                          .batch = "NONE", .expiry = {2018, 6, 1}, .quantity = 1, .place = "冷藏柜"});
    // The row stays in the table with 0, so the search has to filter it out by quantity.
    exec_ok(db(), "UPDATE 库存表 SET 数量 = 0 WHERE 入库ID = ?", {empty.movement});
    glucose = seed.receive({.reagent = kGlucose, .supplier = kSupplierYi, .date = {2017, 3, 1}, .batch = "G1",
                            .expiry = {2019, 1, 1}, .quantity = 5, .price = 8, .place = "常温柜"});

    frame = std::make_unique<FakeFrame>(db());
    page = new IssuingPage(*frame, &frame->window());
    page->setGeometry(0, 0, 982, 540);
    frame->window().show();
    QApplication::setActiveWindow(&frame->window());
    // The focus checks need an active window, so set-up stops here if the window does not become
    // active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frame->window()));
    // Comes after the seeding because entering the page reads the departments, the recipients and
    // the next slip number.
    page->enter_page();
  }

  // A refusal can leave a combo list open, so popups are closed before the widgets go. The frame
  // is released before the base fixture because it was built on db().
  void TearDown() override {
    while (QWidget* popup = QApplication::activePopupWidget()) popup->close();
    frame.reset();
    AppFixture::TearDown();
  }

  platform::Grid& search_grid() { return *page->高级表格_出库检索; }
  platform::Grid& slip_grid() { return *page->高级表格_出库信息; }
  int count(const QString& sql) { return db().scalar(sql).toInt(); }
  double stock(const SeedBatch& b) { return StoreSeed(db()).stock_of(b.movement); }

  // In cell_text row 0 is the heading, so the data start at 1 and an empty grid has a row count of
  // 1. The grid's item() counts data rows from 0 instead.
  QStringList column(platform::Grid& grid, int c) {
    QStringList out;
    for (int r = 1; r < grid.row_count(); ++r) out << grid.cell_text(r, c);
    return out;
  }

  // The prompt window, answered by its OK (or Cancel); records reason and text.
  void answer_prompt(bool ok = true) {
    desktop->modal_handlers.push_back([this, ok](QDialog& d) {
      auto& prompt = dynamic_cast<core::PromptWindow&>(d);
      prompts << prompt.prompt_reason() + "|" + prompt.标签1->text();
      (ok ? prompt.按钮_确定 : prompt.按钮_取消)->click();
    });
  }

  // The box as a new search finds it: emptied when it got the focus back.
  void search(const QString& text) {
    // QLineEdit reports a change only when the text differs, so without clearing first the same
    // search typed twice would not run again.
    page->编辑框_出库试剂拼音检索->clear();
    page->编辑框_出库试剂拼音检索->setText(text);
  }

  // The good batch of 乙肝表面抗原 picked with the quantity typed.
  void pick_good_batch(const QString& quantity) {
    search("YGBMKY");
    ASSERT_EQ(column(search_grid(), 5), QStringList({"OLD", "NEW"}));
    // Row 2, because OLD expires earlier and comes first.
    search_grid().select_cell(2, 1);
    // Typed after the pick, since picking a row writes a quantity of its own into the box.
    page->编辑框_出库数量->setText(quantity);
  }

  std::unique_ptr<FakeFrame> frame;
  IssuingPage* page = nullptr;
  SeedBatch expired, good, glucose;
  QStringList prompts;
};

TEST_F(IssuingPageTest, SetUpChoosesTheFirstDepartmentAndRecipientAndStartsTodaysSlip) {
  EXPECT_EQ(frame->selected_label, "标签_试剂出库");
  EXPECT_EQ(frame->shown_tab, 1);
  EXPECT_EQ(page->组合框_出库领取部门->current_index(), 0);
  EXPECT_EQ(page->组合框_出库领取部门->item_text(1), "门诊科");
  EXPECT_EQ(page->组合框_出库领取人员->item_text(page->组合框_出库领取人员->current_index()), "张三");
  EXPECT_EQ(page->日期框_出库->date_time(), desktop->clock);
  EXPECT_EQ(page->编辑框_出库单号->text(), "[出]20170311-001");
  EXPECT_EQ(page->标签_出库试剂信息->text(), "出库单号〖[出]20170311-001〗共有0条试剂信息,金额总计：￥0.00");
  EXPECT_EQ(page->标签15->text(), " 请在下表中选择需出库试剂");
  EXPECT_FALSE(page->组合框_批量出库->isVisible());
  EXPECT_FALSE(page->超级按钮_批量出库->isEnabled());
  // A width of 0 means that the slip panel is closed, so the slip grid takes the full 982 of the
  // page. Its top of 304 and height of 236 add up to the page height of 540.
  EXPECT_EQ(page->外形框_出库单号控制->width(), 0);
  EXPECT_EQ(page->高级表格_出库信息->geometry(), QRect(0, 304, 982, 236));
  EXPECT_TRUE(page->编辑框_出库试剂拼音检索->hasFocus());
}

TEST_F(IssuingPageTest, APinyinSearchListsStockByExpiryAndEnterPicksTheExactCode) {
  search("YGBMKY");
  EXPECT_EQ(column(search_grid(), 5), QStringList({"OLD", "NEW"}));  // the used-up batch is not listed
  EXPECT_EQ(column(search_grid(), 6), QStringList({"2017-01-01", "2018-01-01"}));
  EXPECT_EQ(column(search_grid(), 8), QStringList({"2", "3"}));
  // Quantity times price: 2 at 10 and 3 at 12.5.
  EXPECT_EQ(column(search_grid(), 11), QStringList({"20.00", "37.50"}));
  EXPECT_EQ(search_grid().cell_text(1, 7), "科华生物");
  EXPECT_EQ(search_grid().cell_text(2, 15), QString::number(good.movement));
  EXPECT_EQ(search_grid().current_row(), 0);  // two lines: nothing picked yet

  // With two lines of the same code, Enter takes the first, which is the batch that expires
  // soonest, even when it has expired already.
  QTest::keyClick(page->编辑框_出库试剂拼音检索, Qt::Key_Return);
  EXPECT_EQ(search_grid().current_row(), 1);
  EXPECT_EQ(page->编辑框_出库试剂名称->text(), "乙肝表面抗原");
  EXPECT_EQ(page->编辑框_出库数量->text(), "2");  // the whole stock of the batch
  EXPECT_EQ(page->编辑框_出库单位->text(), "盒");
  EXPECT_EQ(page->编辑框_出库价格显示->text(), "￥20.00");
  // The spin limit follows the picked batch's stock, here 2.
  EXPECT_EQ(page->spin_maximum(), 2);
  EXPECT_TRUE(page->编辑框_出库数量->hasFocus());

  // A single line whose code is typed exactly is picked at once.
  search("XTSJ");
  EXPECT_EQ(search_grid().current_row(), 1);
  EXPECT_EQ(page->编辑框_出库试剂名称->text(), "血糖试剂");
}

TEST_F(IssuingPageTest, IssuingOneOfThreeThenTheRestLowersThenDeletesTheStockRow) {
  pick_good_batch("1");
  page->超级按钮_常规出库->click();
  ASSERT_EQ(desktop->messages.size(), 1u);
  EXPECT_EQ(desktop->messages[0].text, "试剂〖乙肝表面抗原〗已成功出库！");
  EXPECT_EQ(desktop->messages[0].title, kTitle);
  // 3 less 1. The row stays because something is left.
  EXPECT_DOUBLE_EQ(stock(good), 2);
  EXPECT_EQ(log_items(), QStringList({"试剂出库|出库[乙肝表面抗原]1盒"}));
  ASSERT_EQ(slip_grid().row_count(), 2);
  EXPECT_EQ(slip_grid().cell_text(1, 1), "2017-03-11");
  EXPECT_EQ(slip_grid().cell_text(1, 4), "NEW");
  EXPECT_EQ(slip_grid().cell_text(1, 6), "检验科");
  EXPECT_EQ(slip_grid().cell_text(1, 7), "张三");
  EXPECT_EQ(slip_grid().cell_text(1, 11), "12.50");
  EXPECT_EQ(slip_grid().cell_text(1, 12), "管理员");
  EXPECT_EQ(slip_grid().cell_text(1, 14), "[出]20170311-001");
  EXPECT_EQ(slip_grid().cell_text(1, 17), "0");
  EXPECT_EQ(page->标签_出库试剂信息->text(), "出库单号〖[出]20170311-001〗共有1条试剂信息,金额总计：￥12.50");
  // The search ran again for what the box held, then the box was emptied for the next search.
  EXPECT_EQ(column(search_grid(), 8), QStringList({"2", "2"}));
  EXPECT_TRUE(page->编辑框_出库试剂拼音检索->hasFocus());
  EXPECT_EQ(page->编辑框_出库试剂拼音检索->text(), "");

  pick_good_batch("2");
  page->超级按钮_常规出库->click();
  // The last 2 are drawn and the row is deleted, which stock() reports as -1; the repeated search
  // then lists OLD alone.
  EXPECT_EQ(stock(good), -1);
  EXPECT_EQ(column(search_grid(), 5), QStringList({"OLD"}));
  // The heading and two lines: both issues went onto the same slip.
  EXPECT_EQ(slip_grid().row_count(), 3);
  EXPECT_EQ(count("SELECT COUNT(*) FROM 试剂变动 WHERE 变动标志 = '2' AND 申领入库 = 0"), 2);
}

// The department chosen was deleted in 基础字段设置 at another workstation before 常规出库: the
// issue is refused by name, nothing is written, and the department list is read again without it.
TEST_F(IssuingPageTest, AnIssueToADepartmentDeletedMeanwhileIsRefusedByNameAndLeavesTheList) {
  ASSERT_EQ(page->组合框_出库领取部门->item_text(page->组合框_出库领取部门->current_index()), "检验科");
  const qint64 lab = db().scalar("SELECT 试剂基础设置ID FROM 试剂基础设置 WHERE 内容 = '检验科'").toLongLong();
  // Removed through a second connection without telling the page, so its list still offers 检验科 at
  // the click.
  ASSERT_EQ(catalogue::remove_lookup_value(*open_second_connection(), 1, "部门", int(lab)),
            catalogue::LookupStatus::Done);
  pick_good_batch("1");
  page->超级按钮_常规出库->click();
  ASSERT_EQ(desktop->messages.size(), 1u);
  EXPECT_EQ(desktop->messages[0].text, "部门〖检验科〗已被删除，不能出库！");
  EXPECT_EQ(desktop->messages[0].title, kTitle);
  // The mask keeps the icon part of the flags, leaving the buttons out of the comparison.
  EXPECT_EQ(desktop->messages[0].flags & 0xF0, platform::kIconError);
  EXPECT_DOUBLE_EQ(stock(good), 3);
  EXPECT_EQ(count("SELECT COUNT(*) FROM 试剂变动 WHERE 变动标志 = '2'"), 0);
  EXPECT_EQ(log_items(), QStringList({"字段编辑|删除了〖部门〗中的[检验科]信息"}));  // the deletion's only
  EXPECT_EQ(slip_grid().row_count(), 1);
  ASSERT_EQ(page->组合框_出库领取部门->count(), 1);
  EXPECT_EQ(page->组合框_出库领取部门->item_text(0), "门诊科");
  // No department is chosen afterwards. Moving on to 门诊科 unasked could send the next issue to the
  // wrong place.
  EXPECT_EQ(page->组合框_出库领取部门->current_index(), -1);
}

TEST_F(IssuingPageTest, AQuantityAboveTheStockIsRefusedWithTheStockOffered) {
  // 5 is more than the 3 listed; after the other workstation's issue 2 are left, and the message
  // must name that 2, not the 3 on the screen.
  pick_good_batch("5");
  // Another workstation drew one unit since the list was read.
  StoreSeed(db()).issue({.batch = good.movement, .quantity = 1, .department = "门诊科", .person = "赵六"});
  page->超级按钮_常规出库->click();
  ASSERT_EQ(desktop->messages.size(), 1u);
  EXPECT_EQ(desktop->messages[0].text, "〖乙肝表面抗原〗库存数量：2盒，出库数量不能大于库存数量！");
  EXPECT_EQ(desktop->messages[0].title, kTitleAscii);
  EXPECT_EQ(desktop->messages[0].flags, platform::kIconWarning);
  // The box now holds the stock just read, and the listed row is brought up to date with it, so a
  // second click can go through.
  EXPECT_EQ(page->编辑框_出库数量->text(), "2");
  EXPECT_EQ(search_grid().cell_text(2, 8), "2");
  // The one movement is the other workstation's; the refused click wrote none.
  EXPECT_EQ(count("SELECT COUNT(*) FROM 试剂变动 WHERE 变动标志 = '2'"), 1);

  page->超级按钮_常规出库->click();  // the offered quantity passes
  EXPECT_EQ(desktop->last_message(), "试剂〖乙肝表面抗原〗已成功出库！");
  EXPECT_EQ(stock(good), -1);
}

TEST_F(IssuingPageTest, AnExpiredBatchAsksBeforeItIsIssued) {
  search("YGBMKY");
  search_grid().select_cell(1, 1);
  page->编辑框_出库数量->setText("1");
  // OLD expired on 2017-01-01, before the issue date. With No the issue stops there and the 2
  // units stay.
  desktop->message_answers = {platform::kAnswerNo};
  page->超级按钮_常规出库->click();
  ASSERT_EQ(desktop->messages.size(), 1u);
  EXPECT_EQ(desktop->messages[0].text,
            "〖乙肝表面抗原〗已过期，建议你使用〖试剂报损〗功能进行报损！是否继续执行〖试剂出库〗操作？");
  EXPECT_EQ(desktop->messages[0].flags, platform::kYesNo | platform::kIconWarning);
  EXPECT_DOUBLE_EQ(stock(expired), 2);

  desktop->message_answers = {platform::kAnswerYes};
  // The row and the quantity survive the refusal, so clicking again is enough.
  page->超级按钮_常规出库->click();
  EXPECT_EQ(desktop->last_message(), "试剂〖乙肝表面抗原〗已成功出库！");
  EXPECT_DOUBLE_EQ(stock(expired), 1);
}

TEST_F(IssuingPageTest, RegularRefusalsOpenTheListToFillIn) {
  // Index -1 leaves no recipient chosen. The department still is, so the refusal must name the
  // person.
  page->组合框_出库领取人员->set_current_index(-1);
  pick_good_batch("1");
  page->超级按钮_常规出库->click();
  EXPECT_EQ(desktop->last_message(), "请选择出库领取人员后再进行〖试剂出库〗操作！");
  // The refusal opens the list the keeper has to choose from; TearDown closes it again.
  EXPECT_TRUE(page->组合框_出库领取人员->view()->isVisible());
  EXPECT_EQ(count("SELECT COUNT(*) FROM 试剂变动 WHERE 变动标志 = '2'"), 0);
}

TEST_F(IssuingPageTest, AThirteenDigitBarcodeIssuesOneUnitAtOnce) {
  // No recipient: the prompt says so and its OK goes to the recipient box; nothing is written.
  page->组合框_出库领取人员->set_current_index(-1);
  answer_prompt();
  search("962516800003");  // twelve digits: nothing yet
  // The heading alone: twelve digits do not list the stock either.
  EXPECT_EQ(search_grid().row_count(), 1);
  search("9625168000035");
  EXPECT_EQ(prompts, QStringList({"人员未选中|请选择出库领取人员后再进行〖试剂出库〗操作！"}));
  EXPECT_TRUE(page->组合框_出库领取人员->hasFocus());
  EXPECT_DOUBLE_EQ(stock(glucose), 5);

  page->组合框_出库领取人员->set_current_index(1);
  // The thirteenth digit starts the issue without a click, one unit out of 5, and index 1 makes 赵六
  // the recipient.
  search("9625168000035");
  EXPECT_DOUBLE_EQ(stock(glucose), 4);
  EXPECT_TRUE(desktop->messages.empty());  // no success message
  // Logged as every other issue is.
  EXPECT_EQ(log_items(), QStringList({"试剂出库|出库[血糖试剂]1瓶"}));
  EXPECT_EQ(column(slip_grid(), 7), QStringList({"赵六"}));
  EXPECT_EQ(column(slip_grid(), 8), QStringList({"1"}));
  EXPECT_EQ(page->编辑框_出库试剂拼音检索->text(), "");
  // The focus stays where the earlier prompt put it; a scan does not take it back to the search
  // box.
  EXPECT_TRUE(page->组合框_出库领取人员->hasFocus());
}

TEST_F(IssuingPageTest, AScannedExpiredBatchIsIssuedOnlyAfterTheConfirmation) {
  // Cancel has to leave the stock at 2, where the same scan answered with OK draws one unit.
  answer_prompt(false);
  search("9625168000011");  // the first line is the expired batch
  ASSERT_EQ(prompts.size(), 1);
  EXPECT_TRUE(prompts[0].startsWith("试剂过期|〖乙肝表面抗原〗已过期"));
  EXPECT_DOUBLE_EQ(stock(expired), 2);

  answer_prompt(true);
  search("9625168000011");
  EXPECT_DOUBLE_EQ(stock(expired), 1);
}

TEST_F(IssuingPageTest, NewNumberMovesOnFromAUsedNumberOnly) {
  // Number 001 has no lines yet, so the page keeps it and says so. Once an issue is booked on it,
  // the same button gives 002.
  page->超级按钮_新单号1->click();
  EXPECT_EQ(desktop->last_message(), "目前没有〖[出]20170311-001〗试剂出库单,建议你使用本单号作为出库单号！");
  EXPECT_EQ(desktop->messages.back().title, "信息：");
  EXPECT_EQ(page->编辑框_出库单号->text(), "[出]20170311-001");

  pick_good_batch("1");
  page->超级按钮_常规出库->click();
  page->超级按钮_新单号1->click();
  EXPECT_EQ(page->编辑框_出库单号->text(), "[出]20170311-002");
  EXPECT_EQ(slip_grid().row_count(), 1);  // the new slip is empty
}

// Left open past midnight, the page proposes the new day and its slip, and an issue booked then is
// dated that day; a date the keeper chose stays.
TEST_F(IssuingPageTest, TheProposedIssueDateFollowsMidnight) {
  desktop->clock = QDateTime(QDate(2017, 3, 12), QTime(0, 0, 5));
  // Moving the clock is not enough by itself; this call lets the page notice the new day.
  look_at_the_day();
  EXPECT_EQ(page->日期框_出库->date(), QDate(2017, 3, 12));
  EXPECT_EQ(page->编辑框_出库单号->text(), "[出]20170312-001");
  pick_good_batch("1");
  page->超级按钮_常规出库->click();
  EXPECT_EQ(db().scalar("SELECT 登记日期 FROM 试剂变动 WHERE 变动标志 = '2'").toString(), "2017-03-12 00:00:00");

  // Set in the editor, as the keeper would do it, which marks the date as chosen. The issue above
  // was booked on the 12th, so the number for the 11th is still 001.
  page->日期框_出库->editor()->setDateTime(QDateTime(QDate(2017, 3, 11), QTime(9, 0)));
  desktop->clock = QDateTime(QDate(2017, 3, 13), QTime(0, 0, 5));
  look_at_the_day();
  EXPECT_EQ(page->日期框_出库->date(), QDate(2017, 3, 11));
  EXPECT_EQ(page->编辑框_出库单号->text(), "[出]20170311-001");
}

TEST_F(IssuingPageTest, PickingABatchReceivedAfterTheIssueDateOffersToMoveTheDate) {
  // The glucose batch came in on 2017-03-01, so an issue dated 2017-02-01 would precede its
  // receipt.
  page->日期框_出库->set_date(QDate(2017, 2, 1));
  search("XTSJ");  // the single exact line is picked
  ASSERT_EQ(desktop->messages.size(), 1u);
  EXPECT_EQ(desktop->messages[0].text,
            "试剂〖血糖试剂〗入库时间为: 2017年3月1日 建议在入库日期后出库,\r\n\r\n否则试剂台账中将会出现负数记录!"
            "是否调整〖血糖试剂〗的出库时间?");
  // No answer was queued, and the default one accepts. The date moves to the receipt day at
  // midnight, and the slip number is made anew for that day.
  EXPECT_EQ(page->日期框_出库->date_time(), QDateTime(QDate(2017, 3, 1), QTime(0, 0)));
  EXPECT_EQ(page->编辑框_出库单号->text(), "[出]20170301-001");
  // Compared with its leading space; the quantity offered here is one unit and not the stock of 5.
  EXPECT_EQ(page->编辑框_出库数量->text(), " 1");
}

TEST_F(IssuingPageTest, ThePanelListsTheDaysSlipUnderItsYearAndMonth) {
  pick_good_batch("1");
  page->超级按钮_常规出库->click();
  // Marks the line as confirmed by the department, which is what the red colour checked below
  // depends on.
  exec_ok(db(), "UPDATE 试剂变动 SET 申领入库 = 1 WHERE 变动标志 = '2'");

  page->按钮_出库扩展收缩->click();
  EXPECT_EQ(page->按钮_出库扩展收缩->text(), "<<");
  EXPECT_EQ(page->外形框_出库单号控制->width(), 220);
  EXPECT_EQ(slip_grid().row_count(), 1);  // emptied by opening
  platform::Tree& tree = *page->树型框_出库单号扩展;
  // The placeholder lets the year be opened before its months are read; opening it puts 3月 in that
  // place.
  ASSERT_EQ(tree.count_items(), 3);  // root, 2017年 and its placeholder
  EXPECT_EQ(tree.item_caption(0), "按出库单号组织查询");
  EXPECT_EQ(tree.item_caption(1), "2017年");
  tree.open_item(1);
  EXPECT_EQ(tree.item_caption(2), "3月");
  tree.open_item(2);
  EXPECT_EQ(tree.item_caption(3), "[出]20170311-001");

  // Date and number are moved away first, so that choosing the slip in the tree has something to
  // set back.
  page->日期框_出库->set_date(QDate(2017, 1, 1));
  page->编辑框_出库单号->setText("[出]20170101-001");
  tree.set_current_item(3);
  EXPECT_EQ(page->编辑框_出库单号->text(), "[出]20170311-001");
  EXPECT_EQ(page->日期框_出库->date_time(), QDateTime(QDate(2017, 3, 11), QTime(0, 0)));
  EXPECT_EQ(column(slip_grid(), 4), QStringList({"NEW"}));
  EXPECT_EQ(page->标签_出库试剂信息->text(), "2017年3月出库单号为〖[出]20170311-001〗共有1条试剂信息,金额总计：￥12.50");
  // Confirmed lines are red from the date to the inbound key.
  EXPECT_EQ(slip_grid().item(0, 1).foreground().color(), QColor(Qt::red));
  EXPECT_EQ(slip_grid().item(0, 16).foreground().color(), QColor(Qt::red));

  tree.set_current_item(1);
  EXPECT_EQ(page->标签_出库试剂信息->text(), "2017年共有1条试剂出库信息,金额总计：￥12.50");
  // The root stands for no period, so it empties the grid and asks for a choice.
  tree.set_current_item(0);
  EXPECT_EQ(slip_grid().row_count(), 1);
  EXPECT_EQ(page->标签_出库试剂信息->text(), " 请选择出库查询条件");

  // An issue closes the panel and shows the current slip across the page.
  pick_good_batch("1");
  page->超级按钮_常规出库->click();
  EXPECT_EQ(page->按钮_出库扩展收缩->text(), ">>");
  EXPECT_EQ(page->外形框_出库单号控制->width(), 0);
  // The heading and two lines, one from each issue of this test, both on slip 001.
  EXPECT_EQ(slip_grid().row_count(), 3);
  EXPECT_EQ(slip_grid().x(), 0);

  // Closing the panel empties the grid, and the caption that counted it with it.
  page->按钮_出库扩展收缩->click();
  EXPECT_EQ(slip_grid().row_count(), 1);
  tree.set_current_item(1);
  EXPECT_GT(slip_grid().row_count(), 1);
  page->按钮_出库扩展收缩->click();
  EXPECT_EQ(slip_grid().row_count(), 1);
  EXPECT_EQ(page->标签_出库试剂信息->text(), "");
}

// A slip, a tree level or a list of the page that cannot be read is said, once for each action,
// rather than shown as empty.
TEST_F(IssuingPageTest, SlipsAndListsThatCannotBeReadAreSaid) {
  pick_good_batch("1");
  page->超级按钮_常规出库->click();
  page->按钮_出库扩展收缩->click();
  platform::Tree& tree = *page->树型框_出库单号扩展;
  tree.open_item(1);
  // Drops the success message of the issue, so that what follows counts the read failures alone.
  desktop->messages.clear();
  const auto expect_said = [&](const char* action) {
    SCOPED_TRACE(action);
    expect_read_failure_said();
  };

  // With the table renamed the query fails. Deleting its rows would give a valid empty result,
  // which is the case this must be told apart from.
  exec_ok(db(), "ALTER TABLE 试剂变动 RENAME TO 试剂变动_gone");
  // The year was opened before, so it is closed first to make the next opening read its months.
  tree.collapseItem(tree.item_at(1));
  tree.open_item(1);
  expect_said("a year's months");
  tree.set_current_item(1);
  expect_said("a year's lines");
  EXPECT_EQ(slip_grid().row_count(), 1);
  page->编辑框_出库单号->setText("[出]20170311-002");
  expect_said("a slip's lines");
  // QComboBox sends activated for a user's choice and not for an index set in code, so the signal
  // is emitted by hand.
  emit page->组合框_出库单号组织->activated(1);
  expect_said("the tree's years");
  page->enter_page();
  expect_said("the page set up");
  // The first table is put back before the second is taken away, so the last failure can come from
  // the recipients alone.
  exec_ok(db(), "ALTER TABLE 试剂变动_gone RENAME TO 试剂变动");
  exec_ok(db(), "ALTER TABLE 试剂基础设置 RENAME TO 试剂基础设置_gone");
  emit catalogue::catalogue_events().lookup_values_changed(catalogue::kPersons);
  expect_said("the recipients");
  // A failed read leaves the old list and the chosen recipient in place.
  EXPECT_EQ(page->组合框_出库领取人员->item_text(page->组合框_出库领取人员->current_index()), "张三");
}

TEST_F(IssuingPageTest, TheRecipientLookupNeedsTheLookupRight) {
  // One character stands for one right. The first is off and the other 32 are on, so the refusal
  // can come from that position alone.
  core::session().current_permission_text = "0" + QString(32, '1');
  page->超级按钮_打开领取人员->click();
  EXPECT_EQ(desktop->last_message(), "用户〖管理员〗目前没有使用本功能的权限，如果要使用本功能请与管理员联系！");
}

// ---- correcting issued lines

TEST_F(IssuingPageTest, CancelAsksThePasswordOncePerRunAndPutsTheStockBack) {
  ASSERT_TRUE(core::store_user_password(db(), 1, "pw"));
  // Draws 2 of 3 behind the page's back, hence the call that reads the slip again before the line
  // can be picked.
  const qint64 first = StoreSeed(db()).issue({.batch = good.movement, .quantity = 2, .department = "检验科", .person = "张三"});
  page->show_outbound_slip();
  ASSERT_EQ(slip_grid().row_count(), 2);
  ASSERT_DOUBLE_EQ(stock(good), 1);

  // Position 10 is the right to cancel an issue. It is checked before the selection, as no row has
  // been picked yet.
  core::session().current_permission_text[10] = '0';
  page->超级按钮_撤消出库->click();
  EXPECT_EQ(desktop->last_message(), "用户〖管理员〗目前没有撤消出库的权限，如果要使用本功能请与管理员联系！");
  core::session().current_permission_text[10] = '1';
  page->超级按钮_撤消出库->click();
  EXPECT_EQ(desktop->last_message(), "请选择你要撤消出库的试剂记录!");

  slip_grid().select_cell(1, 2);
  // Cancel at the confirmation ends the action before any password is asked.
  desktop->message_answers = {platform::kAnswerCancel};
  page->超级按钮_撤消出库->click();
  EXPECT_EQ(desktop->last_message(), "你是否确定撤消试剂名为〖乙肝表面抗原〗的出库记录？");
  desktop->input_answers = {QString("wrong")};
  page->超级按钮_撤消出库->click();
  EXPECT_EQ(desktop->last_message(), "密码不正确,不能撤消试剂出库信息!");
  // A wrong password leaves the recheck pending, so the next attempt asks again, and the stock
  // stays at 1.
  EXPECT_EQ(core::session().password_recheck_pending, 1);
  EXPECT_DOUBLE_EQ(stock(good), 1);

  desktop->input_answers = {QString("pw")};
  page->超级按钮_撤消出库->click();
  EXPECT_EQ(desktop->last_message(), "试剂名称为〖乙肝表面抗原〗的出库记录已成功撤消！");
  EXPECT_EQ(core::session().password_recheck_pending, 0);
  // The 2 units return to the 1 that was left, and the movement is deleted rather than balanced by
  // a new one.
  EXPECT_DOUBLE_EQ(stock(good), 3);
  EXPECT_EQ(count(QString("SELECT COUNT(*) FROM 试剂变动 WHERE 变动ID = %1").arg(first)), 0);
  EXPECT_EQ(slip_grid().row_count(), 1);
  // The reagent's name goes into the search box, which lists its batches with the restored stock.
  EXPECT_EQ(page->编辑框_出库试剂拼音检索->text(), "乙肝表面抗原");
  EXPECT_EQ(column(search_grid(), 8), QStringList({"2", "3"}));  // OLD and NEW with its stock back
  EXPECT_EQ(log_items().last(), "试剂出库|撤消[乙肝表面抗原]的出库记录");

  // The same run asks no more.
  StoreSeed(db()).issue({.batch = good.movement, .quantity = 3, .department = "检验科", .person = "张三"});
  page->show_outbound_slip();
  slip_grid().select_cell(1, 2);
  const size_t prompts_before = desktop->input_prompts.size();
  page->超级按钮_撤消出库->click();
  EXPECT_EQ(desktop->input_prompts.size(), prompts_before);
  EXPECT_DOUBLE_EQ(stock(good), 3);  // the used-up batch's row written again
}

TEST_F(IssuingPageTest, ACancelListsTheStockAgainWhenTheSearchAlreadyHoldsTheName) {
  StoreSeed(db()).issue({.batch = glucose.movement, .quantity = 2, .department = "检验科", .person = "张三"});
  // With nothing pending the password step is skipped, so no input answer is needed.
  core::session().password_recheck_pending = 0;
  // The box already holds the name that the cancel writes into it, so no text change starts a
  // search. The listing must be refreshed on its own to go from 3 to 5.
  search("血糖试剂");
  ASSERT_EQ(column(search_grid(), 8), QStringList({"3"}));
  page->show_outbound_slip();
  slip_grid().select_cell(1, 2);
  page->超级按钮_撤消出库->click();
  EXPECT_EQ(desktop->last_message(), "试剂名称为〖血糖试剂〗的出库记录已成功撤消！");
  EXPECT_EQ(page->编辑框_出库试剂拼音检索->text(), "血糖试剂");
  EXPECT_EQ(column(search_grid(), 8), QStringList({"5"}));
}

TEST_F(IssuingPageTest, ConfirmedIssuesAndReceiptsListedOnThePageAreNotCorrected) {
  ASSERT_TRUE(core::store_user_password(db(), 1, "pw"));
  const qint64 id = StoreSeed(db()).issue({.batch = good.movement, .quantity = 1, .department = "检验科", .person = "张三"});
  exec_ok(db(), "UPDATE 试剂变动 SET 申领入库 = 1 WHERE 变动ID = ?", {id});
  page->show_outbound_slip();
  slip_grid().select_cell(1, 2);
  page->超级按钮_撤消出库->click();
  EXPECT_EQ(desktop->last_message(), "试剂[ 乙肝表面抗原 ]已被出库领取部门[ 检验科 ]确认入库,不能撤消出库信息!");
  page->超级按钮_出库修改->click();
  EXPECT_EQ(desktop->last_message(), "试剂[ 乙肝表面抗原 ]已被出库领取部门[ 检验科 ]确认入库,不能修改出库信息!");
  // The confirmed line is refused before the password is asked, by the cancel and by the edit
  // alike.
  EXPECT_TRUE(desktop->input_prompts.empty());

  // A receiving slip typed into the issue slip box lists its receipts; none cancels as an issue.
  page->编辑框_出库单号->setText("[入]20170301-001");
  // The heading and the four receipts of 2017-03-01.
  ASSERT_EQ(slip_grid().row_count(), 5);
  slip_grid().select_cell(2, 2);
  desktop->input_answers = {QString("pw")};
  page->超级按钮_撤消出库->click();
  EXPECT_EQ(desktop->last_message(), "试剂名称为〖乙肝表面抗原〗的出库记录撤消失败！");
  // Still 3 less the 1 issued above: the failed cancel has not touched the receipt or its stock.
  EXPECT_DOUBLE_EQ(stock(good), 2);
  EXPECT_EQ(count("SELECT COUNT(*) FROM 试剂变动 WHERE 变动标志 = '1'"), 4);
  // The right password was given, yet the recheck stays pending because the cancel itself failed.
  EXPECT_EQ(core::session().password_recheck_pending, 1);
}

TEST_F(IssuingPageTest, EditOpensTheEditorOnTheLineAndShowsWhatItSaved) {
  ASSERT_TRUE(core::store_user_password(db(), 1, "pw"));
  const qint64 id = StoreSeed(db()).issue({.batch = good.movement, .quantity = 1, .department = "检验科", .person = "张三"});
  page->show_outbound_slip();
  qint64 opened = 0;
  // Stands in for the editor window: it notes the key it was opened with and reports a save at
  // once, without writing to the database.
  page->open_movement_edit_window = [&](qint64 movement_id, const movements::DrawnSaved& saved,
                                       const std::function<void()>&) {
    opened = movement_id;
    if (saved) saved({movement_id, movements::MovementKind::Issuing, "门诊科", 2, "赵六", ""});
  };
  page->超级按钮_出库修改->click();
  EXPECT_EQ(desktop->last_message(), "请选择你要修改的试剂出库信息!");
  slip_grid().select_cell(1, 2);
  desktop->input_answers = {QString("pw")};
  page->超级按钮_出库修改->click();
  EXPECT_EQ(opened, id);
  EXPECT_EQ(core::session().password_recheck_pending, 0);  // cleared on opening
  // The stored movement still says 检验科 and 张三, so these values can come only from what the editor
  // reported.
  EXPECT_EQ(slip_grid().cell_text(1, 6), "门诊科");
  EXPECT_EQ(slip_grid().cell_text(1, 7), "赵六");
}

TEST_F(IssuingPageTest, BatchModeListsAReceivingSlipAndIssuesItWholeOrNotAtAll) {
  StoreSeed seed(db());
  // No date is given, so these three receipts fall on the seed's own day and form slip
  // [入]20170311-001, newer than the slip from the set-up.
  for (const auto& [reagent, batch] : {std::pair{kHepatitisC, "S1"}, {kGlucose, "S2"}, {kHiv, "S3"}})
    seed.receive({.reagent = reagent, .supplier = kSupplierJia, .batch = batch, .expiry = {2018, 1, 1},
                  .quantity = 2, .price = 2.5, .place = "常温柜"});
  page->enter_page();
  // The receiving slips are listed once the batch mode is chosen, the newest first.
  EXPECT_EQ(page->组合框_批量出库->count(), 0);
  // The regular search's batches leave with the mode: the list waits for a slip.
  search("YGBMKY");
  ASSERT_EQ(search_grid().row_count(), 3);
  page->组合框_出库模式->set_current_index(1);
  // Called directly because setting the index in code does not count as a user's choice; the same
  // goes for list_batch_issue_lines further down.
  page->switch_issue_mode();
  EXPECT_EQ(search_grid().row_count(), 1);
  ASSERT_EQ(page->组合框_批量出库->count(), 2);
  EXPECT_EQ(page->组合框_批量出库->item_text(0), "[入]20170311-001");
  EXPECT_EQ(page->组合框_批量出库->current_index(), 0);
  EXPECT_TRUE(page->超级按钮_批量出库->isEnabled());
  EXPECT_FALSE(page->超级按钮_常规出库->isEnabled());
  EXPECT_TRUE(page->组合框_批量出库->isVisible());
  EXPECT_EQ(page->标签15->text(), " 请选择批量出库的入库单号：");

  // The older slip: a line partly written off is red and shows what is left.
  seed.loss({.batch = good.movement, .quantity = 1, .reason = "试剂破损"});
  page->组合框_批量出库->set_current_index(1);
  page->list_batch_issue_lines();
  EXPECT_EQ(column(search_grid(), 5), QStringList({"OLD", "NEW", "NONE", "G1"}));
  // NEW shows its 3 received less the 1 written off. NONE shows 1 although its stock row was set
  // to 0, so this column does not come from 库存表.
  EXPECT_EQ(column(search_grid(), 8), QStringList({"2", "2", "1", "5"}));
  EXPECT_EQ(search_grid().cell_text(1, 6), "2017年1月1日");
  // The amount stays that of the receipt, 3 at 12.5, although 2 are left.
  EXPECT_EQ(search_grid().cell_text(2, 11), "￥37.50");
  // item() counts from 0, so row 1 is NEW, the line with the loss; OLD above it is untouched and
  // not red.
  EXPECT_EQ(search_grid().item(1, 5).foreground().color(), QColor(Qt::red));
  EXPECT_NE(search_grid().item(0, 5).foreground().color(), QColor(Qt::red));
  // One line with a loss blocks the whole slip, including the lines that are still complete.
  page->超级按钮_批量出库->click();
  EXPECT_EQ(desktop->last_message(), "该入库单已有出库或报损记录，不能批量出库！");

  // Enter in the quantity box issues nothing in this mode.
  search_grid().select_cell(4, 1);
  page->编辑框_出库数量->setText("1");
  QTest::keyClick(page->编辑框_出库数量, Qt::Key_Return);
  EXPECT_EQ(count("SELECT COUNT(*) FROM 试剂变动 WHERE 变动标志 = '2'"), 0);

  page->组合框_批量出库->set_current_index(0);
  page->list_batch_issue_lines();
  desktop->messages.clear();
  page->超级按钮_批量出库->click();
  // The question and the success message; the slip is untouched, so nothing else is asked.
  ASSERT_EQ(desktop->messages.size(), 2u);
  EXPECT_EQ(desktop->messages[0].text, "确定将入库单〖[入]20170311-001〗的3种试剂全部出库吗？");
  EXPECT_EQ(count("SELECT COUNT(*) FROM 试剂变动 WHERE 变动标志 = '2'"), 3);
  EXPECT_EQ(slip_grid().row_count(), 4);
  // The receiving slip keeps its lines after the issue, each now with nothing left.
  EXPECT_EQ(column(search_grid(), 8), QStringList({"0", "0", "0"}));  // listed again, all drawn
}

TEST_F(IssuingPageTest, ABatchIssueBeforeTheSlipsReceiptOffersToMoveTheDate) {
  StoreSeed seed(db());
  for (const auto& [reagent, batch] : {std::pair{kHepatitisC, "S1"}, {kGlucose, "S2"}})
    seed.receive({.reagent = reagent,
                  .supplier = kSupplierJia,
                  .batch = batch,
                  .expiry = {2018, 1, 1},
                  .quantity = 2,
                  .price = 2.5,
                  .place = "常温柜"});
  // One line's receipt was dated on afterwards: the latest receipt is the one asked about.
  exec_ok(db(), "UPDATE 试剂变动 SET 登记日期 = '2017-03-12 00:00:00' WHERE 批号 = 'S2'");
  page->enter_page();
  page->组合框_出库模式->set_current_index(1);
  page->switch_issue_mode();
  page->组合框_批量出库->set_current_index(0);
  page->list_batch_issue_lines();
  page->日期框_出库->set_date(QDate(2017, 2, 1));
  const QString question =
      "试剂〖血糖试剂〗入库时间为: 2017年3月12日 建议在入库日期后出库,\r\n\r\n否则试剂台账中将会出现负数记录!"
      "是否调整〖血糖试剂〗的出库时间?";

  // No keeps the date; the issue can still be called off at its confirmation.
  desktop->messages.clear();
  // The answers are used in the order of the questions: No to moving the date, then Cancel at the
  // confirmation.
  desktop->message_answers = {platform::kAnswerNo, platform::kAnswerCancel};
  page->超级按钮_批量出库->click();
  ASSERT_EQ(desktop->messages.size(), 2u);
  EXPECT_EQ(desktop->messages[0].text, question);
  EXPECT_EQ(desktop->messages[0].title, kTitleAscii);
  EXPECT_EQ(desktop->messages[0].flags & 0xF0, platform::kIconInformation);
  EXPECT_EQ(page->日期框_出库->date(), QDate(2017, 2, 1));
  EXPECT_EQ(count("SELECT COUNT(*) FROM 试剂变动 WHERE 变动标志 = '2'"), 0);

  // Yes dates the issues on the receipt day, under that day's slip number.
  desktop->messages.clear();
  page->超级按钮_批量出库->click();
  // No answers are left in the queue, so the default accepts: the date question, the confirmation
  // and the success message.
  ASSERT_EQ(desktop->messages.size(), 3u);
  EXPECT_EQ(desktop->messages[0].text, question);
  EXPECT_EQ(desktop->messages[2].text, "入库单〖[入]20170311-001〗的2种试剂已全部出库！");
  const platform::ResultSet issued = db().query("SELECT DISTINCT 登记日期, 单号 FROM 试剂变动 WHERE 变动标志 = '2'");
  // A single distinct row for two movements shows that both lines got the same date and the same
  // slip number.
  ASSERT_EQ(issued.size(), 1);
  EXPECT_EQ(issued.text(0, 0), "2017-03-12 00:00:00");
  EXPECT_EQ(issued.text(0, 1), "[出]20170312-001");
  EXPECT_EQ(count("SELECT COUNT(*) FROM 试剂变动 WHERE 变动标志 = '2'"), 2);
}

}  // namespace
