/*
 * Drives the loss page as a user would, by typing, clicking and picking tree items, and checks
 * both the widgets and the database behind them. The fixture seeds four batches around a fixed
 * today and enters the page in a fake frame. Messages, password questions and modal prompts go
 * through the fake desktop, so a test queues its answers before the action that asks for them.
 * Typing in the search box is itself an action: it lists batches, may pick one, and for a barcode
 * books the loss at once.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <memory>

#include "core/login_data.h"
#include "core/prompt_window.h"
#include "core/session.h"
#include "issuing/loss_page.h"
#include "platform/combo.h"
#include "platform/date_box.h"
#include "platform/desktop.h"
#include "platform/grid.h"
#include "platform/tree.h"
#include "support/fake_frame.h"
#include "support/fixture.h"
#include "support/store_seed.h"

using namespace testing_support;
using issuing::LossPage;

namespace {

const QString kTitle = "禾檀软件友情提示：";
const QString kTitleAscii = "禾檀软件友情提示:";

class LossPageTest : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    seed_store(db());
    StoreSeed seed(db());
    seed.lookup(1, "检验科", 1);
    seed.lookup(2, "张三", 1);
    // Today is 2017-03-11: one batch expired, one expiring today, one within 60 days, one later.
    expired = seed.receive({.reagent = kHepatitisB, .supplier = kSupplierJia, .date = {2017, 3, 1}, .batch = "OLD",
                            .expiry = {2017, 1, 1}, .quantity = 2, .price = 10, .place = "冷藏柜"});
    today = seed.receive({.reagent = kHepatitisB, .supplier = kSupplierJia, .date = {2017, 3, 1}, .batch = "TODAY",
                          .expiry = {2017, 3, 11}, .quantity = 1, .price = 10, .place = "冷藏柜"});
    glucose = seed.receive({.reagent = kGlucose, .supplier = kSupplierYi, .date = {2017, 3, 1}, .batch = "G1",
                            .expiry = {2017, 4, 1}, .quantity = 5, .price = 8, .place = "常温柜"});
    // A price with three decimals differs from its display, 0.34, so a total added up from shown
    // prices can be told from one made of the real amounts.
    later = seed.receive({.reagent = kHepatitisC, .supplier = kSupplierYi, .date = {2017, 3, 1}, .batch = "C1",
                          .expiry = {2018, 1, 1}, .quantity = 4, .price = 0.336, .place = "常温柜"});

    frame = std::make_unique<FakeFrame>(db());
    // Not deleted in this fixture: the window is passed as the parent and takes the page with it.
    page = new LossPage(*frame, &frame->window());
    page->setGeometry(0, 0, 982, 540);
    frame->window().show();
    QApplication::setActiveWindow(&frame->window());
    // A widget reports hasFocus() only in an active window, so the focus checks depend on this
    // wait before the page is entered.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frame->window()));
    page->enter_page();
  }

  void TearDown() override {
    while (QWidget* popup = QApplication::activePopupWidget()) popup->close();
    // The frame works on db(), so it has to go before the base class tears the fixture down.
    frame.reset();
    AppFixture::TearDown();
  }

  platform::Grid& search_grid() { return *page->高级表格_报损检索; }
  platform::Grid& slip_grid() { return *page->高级表格_报损信息; }
  int count(const QString& sql) { return db().scalar(sql).toInt(); }
  // Gives -1 when the batch has no stock row, which is how the tests recognise a batch that was
  // used up.
  double stock(const SeedBatch& b) { return StoreSeed(db()).stock_of(b.movement); }

  // Starts at 1 because row 0 is the heading. For the same reason a row_count() of 1 means an
  // empty list.
  QStringList column(platform::Grid& grid, int c) {
    QStringList out;
    for (int r = 1; r < grid.row_count(); ++r) out << grid.cell_text(r, c);
    return out;
  }

  // Clears first because a line edit signals a change only when its text differs; without it,
  // searching for the same text twice would do nothing.
  void search(const QString& text) {
    page->编辑框_报损试剂拼音检索->clear();
    page->编辑框_报损试剂拼音检索->setText(text);
  }

  // Queues the answer to one modal prompt, so it must be called before the action that opens it.
  // The handler records the reason and the text joined by "|", then confirms. The cast to a
  // reference throws if some other dialog turns up.
  void answer_prompt() {
    desktop->modal_handlers.push_back([this](QDialog& d) {
      auto& prompt = dynamic_cast<core::PromptWindow&>(d);
      prompts << prompt.prompt_reason() + "|" + prompt.标签1->text();
      prompt.按钮_确定->click();
    });
  }

  std::unique_ptr<FakeFrame> frame;
  LossPage* page = nullptr;
  SeedBatch expired, today, glucose, later;
  QStringList prompts;
};

// Nothing is clicked here: these values come from enter_page() in the fixture's set-up.
TEST_F(LossPageTest, SetUpStartsTodaysLossSlipWithTheFirstChoices) {
  EXPECT_EQ(frame->selected_label, "标签_试剂报损");
  EXPECT_EQ(frame->shown_tab, 2);
  EXPECT_EQ(page->编辑框_报损单号->text(), "[报]20170311-001");
  EXPECT_EQ(page->标签_报损试剂信息->text(), "报损单号〖[报]20170311-001〗共有0条试剂信息,金额总计：￥0.00");
  EXPECT_EQ(page->编辑框_过期时间->text(), "60");
  EXPECT_EQ(page->组合框_报损部门->item_text(page->组合框_报损部门->current_index()), "检验科");
  EXPECT_EQ(page->组合框_报损原因->item_text(page->组合框_报损原因->current_index()), "试剂过期");
  EXPECT_EQ(slip_grid().column_width(15), 0);  // 变动ID and 入库ID hidden
  EXPECT_EQ(slip_grid().column_width(16), 0);
  EXPECT_TRUE(page->编辑框_报损试剂拼音检索->hasFocus());
}

TEST_F(LossPageTest, TheListsShowExpiredBatchesInRedAndNearExpiryOnesInBlue) {
  page->超级按钮_检索已过期试剂1->click();
  EXPECT_EQ(column(search_grid(), 5), QStringList({"OLD", "TODAY"}));  // the batch expiring today has expired
  // item() counts rows without the heading, so its row 0 is row 1 for cell_text(). Two columns far
  // apart stand for the colouring of the row.
  EXPECT_EQ(search_grid().item(0, 1).foreground().color(), QColor(Qt::red));
  EXPECT_EQ(search_grid().item(0, 15).foreground().color(), QColor(Qt::red));
  // Here 0 is the heading row: filling the list picks no batch.
  EXPECT_EQ(search_grid().current_row(), 0);

  // The period is still the default 60 days, which reaches 10 May 2017. G1 expires in 21 days and
  // is listed; C1 expires in 296 days and needs the 400 set below.
  page->超级按钮_检索将过期试剂->click();
  EXPECT_EQ(column(search_grid(), 5), QStringList({"G1"}));
  EXPECT_EQ(search_grid().item(0, 2).foreground().color(), QColor(Qt::blue));

  page->编辑框_过期时间->setText("400");
  page->超级按钮_检索将过期试剂->click();
  EXPECT_EQ(column(search_grid(), 5), QStringList({"G1", "C1"}));
  // Zero and text that is not a number both give an empty list. The two rows from the search
  // before show that the old result is cleared.
  for (const char* days : {"0", "天"}) {
    page->编辑框_过期时间->setText(days);
    page->超级按钮_检索将过期试剂->click();
    EXPECT_EQ(search_grid().row_count(), 1) << days;
  }
}

TEST_F(LossPageTest, WritingOffTwoOfFiveThenTheRest) {
  search("XTSJ");  // one batch, its code typed exactly: picked at once
  ASSERT_EQ(page->编辑框_报损试剂名称->text(), "血糖试剂");
  EXPECT_EQ(page->编辑框_报损数量->text(), "5");  // the whole batch is proposed
  // Index 1 is the reason 试剂破损, as the stored row shows further down.
  page->组合框_报损原因->set_current_index(1);
  page->编辑框_报损数量->setText("2");
  // 2 units at a price of 8 make 16; the amount follows the quantity box before anything is
  // posted.
  EXPECT_EQ(page->编辑框_报损价格显示->text(), "￥16.00");
  page->超级按钮_确定报损->click();

  ASSERT_EQ(desktop->messages.size(), 1u);
  EXPECT_EQ(desktop->messages[0].text, "试剂〖血糖试剂〗已成功报损！");
  EXPECT_EQ(desktop->messages[0].title, kTitle);
  EXPECT_DOUBLE_EQ(stock(glucose), 3);
  EXPECT_EQ(log_items(), QStringList({"试剂报损|报损[血糖试剂]2瓶"}));
  const auto row = db().query(
      "SELECT 变动标志, 单号, 登记日期, 数量, 单价, 认领部门, 认领人, 报损原因, 入库ID, 批号, 存放地点, 供应商ID "
      "FROM 试剂变动 WHERE 变动标志 = '3'");
  ASSERT_EQ(row.size(), 1);
  EXPECT_EQ(row.text(0, 0), "3");
  EXPECT_EQ(row.text(0, 1), "[报]20170311-001");
  EXPECT_EQ(row.text(0, 2), "2017-03-11 00:00:00");
  EXPECT_DOUBLE_EQ(row.number(0, 3), 2);
  EXPECT_EQ(row.text(0, 5), "检验科");
  EXPECT_EQ(row.text(0, 6), "张三");
  EXPECT_EQ(row.text(0, 7), "试剂破损");
  EXPECT_EQ(row.integer(0, 8), glucose.movement);
  EXPECT_EQ(row.text(0, 9), "G1");
  EXPECT_TRUE(row.value(0, 10).isNull());  // no storage place on a loss
  EXPECT_EQ(row.integer(0, 11), kSupplierYi);

  // The slip shows the line; the search ran again, then the box was emptied.
  EXPECT_EQ(column(slip_grid(), 13), QStringList({"试剂破损"}));
  EXPECT_EQ(column(slip_grid(), 11), QStringList({"管理员"}));
  EXPECT_EQ(page->标签_报损试剂信息->text(), "报损单号〖[报]20170311-001〗共有1条试剂信息,金额总计：￥16.00");
  // The stock list keeps its refreshed result, 5 - 2 = 3, although the search box is emptied
  // afterwards.
  EXPECT_EQ(column(search_grid(), 8), QStringList({"3"}));
  EXPECT_EQ(page->编辑框_报损试剂拼音检索->text(), "");
  EXPECT_TRUE(page->编辑框_报损试剂拼音检索->hasFocus());
  EXPECT_EQ(page->按钮_报损扩展收缩->text(), ">>");

  search("XTSJ");
  page->超级按钮_确定报损->click();  // the proposed 3
  // Taking the remaining 3 removes the stock row, so the search grid is left with its heading. The
  // slip grid holds the heading and both losses.
  EXPECT_EQ(stock(glucose), -1);
  EXPECT_EQ(search_grid().row_count(), 1);
  EXPECT_EQ(slip_grid().row_count(), 3);
}

TEST_F(LossPageTest, RefusalsComeInTheirOrder) {
  // Pressed before any search, so the stock grid is still empty.
  page->超级按钮_确定报损->click();
  EXPECT_EQ(desktop->last_message(), "目前没有可报损的库存试剂！");

  // Builds 33 flags with the one at index 7 off, which is the position that grants the write-off.
  core::session().current_permission_text = "1111111" + QString("0") + QString(25, '1');
  search("XTSJ");
  page->超级按钮_确定报损->click();
  EXPECT_EQ(desktop->last_message(), "用户〖管理员〗目前没有试剂报损的权限，如果要使用本功能请与管理员联系！");
  EXPECT_EQ(desktop->messages.back().title, kTitle);
  core::session().current_permission_text = QString(33, '1');

  // After a list the name box still holds the picked name, but no batch is current.
  page->超级按钮_检索已过期试剂1->click();
  // A valid quantity keeps the quantity rules from refusing first.
  page->编辑框_报损数量->setText("1");
  page->超级按钮_确定报损->click();
  EXPECT_EQ(desktop->last_message(), "请在试剂检索表格中选择报损试剂后再进行〖试剂报损〗操作！");
  EXPECT_EQ(count("SELECT COUNT(*) FROM 试剂变动 WHERE 变动标志 = '3'"), 0);
}

TEST_F(LossPageTest, AQuantityAboveTheStockReadNowIsRefusedAndCorrected) {
  search("XTSJ");
  // Booked behind the page's back: 5 - 4.5 leaves 0.5 while the page still lists and proposes 5.
  // The refusal must therefore come from the stock in the database, not from the grid.
  StoreSeed(db()).issue({.batch = glucose.movement, .quantity = 4.5, .department = "检验科", .person = "张三"});
  page->超级按钮_确定报损->click();
  ASSERT_EQ(desktop->messages.size(), 1u);
  EXPECT_EQ(desktop->messages[0].text, "〖血糖试剂〗库存数量：0.5瓶，报损数量不能大于库存数量！");
  EXPECT_EQ(desktop->messages[0].flags, platform::kIconWarning);
  // The refusal also corrects the quantity box and the stock cell, so pressing the button again
  // posts the 0.5 without further input.
  EXPECT_EQ(page->编辑框_报损数量->text(), "0.5");
  EXPECT_EQ(search_grid().cell_text(1, 8), "0.5");

  page->超级按钮_确定报损->click();  // the offered half unit passes
  EXPECT_EQ(desktop->last_message(), "试剂〖血糖试剂〗已成功报损！");
  EXPECT_EQ(stock(glucose), -1);
}

TEST_F(LossPageTest, AScannedBarcodeWritesOffOneUnitAndHalfAUnitIsRefused) {
  // Typing the barcode posts the loss without the button being pressed, so the stock falls from 5
  // to 4.
  search("9625168000035");
  EXPECT_DOUBLE_EQ(stock(glucose), 4);
  EXPECT_TRUE(desktop->messages.empty());
  // Logged as every other loss is.
  EXPECT_EQ(log_items(), QStringList({"试剂报损|报损[血糖试剂]1瓶"}));
  EXPECT_EQ(column(slip_grid(), 7), QStringList({"1"}));
  EXPECT_EQ(page->编辑框_报损试剂拼音检索->text(), "");

  // Leaves less than the one unit a scan takes. The prompt opens while the search text is being
  // set, so its answer is queued first.
  exec_ok(db(), "UPDATE 库存表 SET 数量 = 0.5 WHERE 入库ID = ?", {glucose.movement});
  answer_prompt();
  search("9625168000035");
  EXPECT_EQ(prompts, QStringList({"报损大于库存|〖血糖试剂〗只有0.5瓶库存,报损数量不能大于库存数量!"}));
  EXPECT_EQ(page->编辑框_报损数量->text(), "0.5");
  EXPECT_DOUBLE_EQ(stock(glucose), 0.5);

  // A barcode of a reagent without stock hands over all the same.
  prompts.clear();
  answer_prompt();
  search("6901234567892");
  EXPECT_EQ(prompts, QStringList({"没有库存|出库检索表中目前没有可出库的库存试剂，请先入库试剂！"}));
}

TEST_F(LossPageTest, TheSlipTreeListsTheSlipByReasonAndTotalsTheStoredAmounts) {
  // Booked through the seed helper rather than the page, so the page learns of it when the tree
  // reads the slip.
  StoreSeed(db()).loss({.batch = later.movement, .quantity = 3, .department = "检验科", .person = "张三",
                        .reason = "试剂变质"});
  page->按钮_报损扩展收缩->click();
  EXPECT_EQ(page->外形框_报损单号控制->width(), 220);
  page->组合框_报损单号组织->set_current_index(3);
  page->build_loss_slip_tree();
  platform::Tree& tree = *page->树型框_报损单号扩展;
  EXPECT_EQ(tree.item_caption(0), "按报损原因组织查询");
  // Item numbers run through the whole tree: 0 is the root, 1 and 2 are opened on the way down,
  // and 3 is the reason leaf.
  tree.open_item(1);
  tree.open_item(2);
  ASSERT_EQ(tree.item_caption(3), "试剂变质");
  tree.set_current_item(3);
  EXPECT_EQ(column(slip_grid(), 8), QStringList({"0.34"}));
  EXPECT_EQ(column(slip_grid(), 10), QStringList({"1.01"}));
  // 3 x 0.335 = 1.005, the line's amount: the total agrees (3 x the price as shown made 1.02).
  EXPECT_EQ(page->标签_报损试剂信息->text(), "2017年3月报损原因为〖试剂变质〗共有1条试剂信息,金额总计：￥1.01");
  EXPECT_EQ(page->编辑框_报损单号->text(), "[报]20170311-001");  // a reason leaf leaves the entry

  // The root stands for no query, so picking it empties the grid and asks for a choice.
  tree.set_current_item(0);
  EXPECT_EQ(slip_grid().row_count(), 1);
  EXPECT_EQ(page->标签_报损试剂信息->text(), " 请选择报损查询条件");

  // Closing the panel empties the grid, and the caption that counted it with it.
  tree.set_current_item(3);
  // The first click opened the panel, so this one closes it. The leaf was picked again just before
  // to give the grid a line to lose.
  page->按钮_报损扩展收缩->click();
  EXPECT_EQ(slip_grid().row_count(), 1);
  EXPECT_EQ(page->标签_报损试剂信息->text(), "");
}

TEST_F(LossPageTest, PickingABatchReceivedAfterTheLossDateOffersToMoveTheDate) {
  // One month before the glucose batch was received on 1 March 2017, which is what raises the
  // question when the batch is picked.
  page->日期框_报损->set_date(QDate(2017, 2, 1));
  desktop->message_answers = {platform::kAnswerYes};
  search("XTSJ");
  ASSERT_EQ(desktop->messages.size(), 1u);
  EXPECT_EQ(desktop->messages[0].text,
            "试剂〖血糖试剂〗入库时间为: 2017年3月1日 建议在入库日期后报损,\r\n\r\n否则试剂台账中将会出现负数记录!"
            "是否调整〖血糖试剂〗的报损时间?");
  // Answering yes moves the date to midnight of the receiving day, and the slip number follows to
  // the new date.
  EXPECT_EQ(page->日期框_报损->date_time(), QDateTime(QDate(2017, 3, 1), QTime(0, 0)));
  EXPECT_EQ(page->编辑框_报损单号->text(), "[报]20170301-001");
  // After the question the box holds one unit with a leading space, not the whole batch of 5 as
  // after a plain pick.
  EXPECT_EQ(page->编辑框_报损数量->text(), " 1");
}

TEST_F(LossPageTest, CancellingTheLastLossOfABatchWritesItsStockRowAgainAndEditShowsTheSavedReason) {
  // The edit button asks for the user's password, so one has to be stored for the queued answer to
  // match.
  ASSERT_TRUE(core::store_user_password(db(), 1, "pw"));
  StoreSeed(db()).loss({.batch = today.movement, .quantity = 1, .department = "检验科", .person = "张三",
                        .reason = "试剂过期"});
  // A loss posted by the page has no storage place either. With it empty, the 冷藏柜 expected after
  // the cancel cannot come from the loss row.
  exec_ok(db(), "UPDATE 试剂变动 SET 存放地点 = NULL WHERE 变动标志 = '3'");
  ASSERT_DOUBLE_EQ(stock(today), -1);
  // The loss was booked outside the page, so the slip has to be read again before its line can be
  // picked.
  page->show_loss_slip();
  ASSERT_EQ(slip_grid().row_count(), 2);

  // The flag at index 11 governs cancelling a loss. It is put back below so that the later steps
  // pass.
  core::session().current_permission_text[11] = '0';
  page->超级按钮_撤消报损->click();
  EXPECT_EQ(desktop->last_message(), "用户〖管理员〗目前没有使用本功能的权限，如果要使用本功能请与管理员联系！");
  core::session().current_permission_text[11] = '1';

  // Editing first: the password, once; the grid row shows what was saved.
  slip_grid().select_cell(1, 2);
  // Stands in for the edit window and reports a save at once. Nothing is written to the database,
  // so the new reason in the grid comes from the values handed to the callback.
  page->open_movement_edit_window = [](qint64 id, const movements::DrawnSaved& saved, const std::function<void()>&) {
    saved({id, movements::MovementKind::Loss, "检验科", std::nullopt, "张三", "试剂破损"});
  };
  // One answer is queued for both the edit and the cancel. The pending flag is 0 after the edit,
  // so the cancel does not ask again.
  desktop->input_answers = {QString("pw")};
  page->超级按钮_修改报损->click();
  EXPECT_EQ(slip_grid().cell_text(1, 13), "试剂破损");
  EXPECT_EQ(core::session().password_recheck_pending, 0);

  page->超级按钮_撤消报损->click();
  EXPECT_EQ(desktop->last_message(), "试剂名称为〖乙肝表面抗原〗的报损记录已成功撤消！");
  // The loss had taken the batch's single unit and its stock row with it. Cancelling has to write
  // the row anew, with the quantity of 1 and the storage place.
  EXPECT_DOUBLE_EQ(stock(today), 1);
  EXPECT_EQ(db().scalar("SELECT 存放地点 FROM 库存表 WHERE 入库ID = ?", {today.movement}).toString(), "冷藏柜");
  EXPECT_EQ(log_items().last(), "试剂报损|撤消[乙肝表面抗原]1盒");
  EXPECT_EQ(slip_grid().row_count(), 1);
  EXPECT_EQ(page->编辑框_报损试剂拼音检索->text(), "乙肝表面抗原");
}

TEST_F(LossPageTest, ACancelListsTheStockAgainWhenTheSearchAlreadyHoldsTheName) {
  StoreSeed(db()).loss(
      {.batch = glucose.movement, .quantity = 2, .department = "检验科", .person = "张三", .reason = "试剂破损"});
  // With no password check pending, the cancel goes ahead without a question.
  core::session().password_recheck_pending = 0;
  // The full name is exactly what a cancel puts in the search box. Setting the same text again
  // signals no change, so the list must be refreshed in another way.
  search("血糖试剂");
  ASSERT_EQ(column(search_grid(), 8), QStringList({"3"}));
  page->show_loss_slip();
  slip_grid().select_cell(1, 2);
  page->超级按钮_撤消报损->click();
  EXPECT_EQ(desktop->last_message(), "试剂名称为〖血糖试剂〗的报损记录已成功撤消！");
  EXPECT_EQ(page->编辑框_报损试剂拼音检索->text(), "血糖试剂");
  // The 2 units return to the 3 listed before, and the grid shows this without a new search by the
  // user.
  EXPECT_EQ(column(search_grid(), 8), QStringList({"5"}));
}

}  // namespace
