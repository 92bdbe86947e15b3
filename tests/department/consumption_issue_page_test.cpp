// The 耗损出库 page as a leader works it: the day's slip, choosing a batch by search, issuing
// part and then the rest, the refusals, the slip tree and the undo behind the password.
#include <gtest/gtest.h>

#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "core/login_data.h"
#include "department/consumption_issue_data.h"
#include "department/consumption_issue_page.h"
#include "department/requisition_data.h"
#include "department_fixture.h"
#include "platform/combo.h"
#include "platform/date_box.h"
#include "platform/grid.h"
#include "platform/tree.h"
#include "support/day_clock.h"
#include "support/fake_frame.h"

namespace department_test {
namespace {

// Every test starts from the same stock: 3 of glucose batch B1 at 2.5 each, received by chemistry
// on 10 March 2017 and confirmed, with the page already set up. The amounts the tests expect
// follow from these figures.
class ConsumptionIssuePageTest : public DepartmentFixture {
 protected:
  void SetUp() override {
    DepartmentFixture::SetUp();
    StoreSeed(db()).lookup(2, "李四", 1);
    const qint64 b = batch(kGlucose, "B1", QDate(2018, 1, 1), 2.5);
    stock_line = issue(b, chemistry, "[出]20170311-001", 3, QDate(2017, 3, 10));
    // A failed assertion in SetUp keeps the test body from running, so no test goes on with an
    // unconfirmed line or a null page.
    ASSERT_EQ(department::confirm_requisition_line(db(), stock_line, chemistry), department::ConfirmStatus::Confirmed);
    frame = std::make_unique<FakeFrame>(db());
    page = std::make_unique<department::ConsumptionIssuePage>(*frame);
    page->page_setup();
  }
  platform::Grid& candidates() { return *page->高级表格_出库候选表; }
  platform::Grid& lines() { return *page->高级表格_出库成功显示表; }
  // Looks up the department's stock by the key of the store's issue. Once the batch is used up its
  // row is gone, so the tests then count rows with department_stock_rows instead.
  double stock() { return department::department_stock_of(db(), chemistry, stock_line); }
  void choose_batch() {
    page->编辑框_出库拼音检索->setText("血糖试剂");  // one exact name match is chosen at once
    // The row count includes the heading: 2 means one candidate and 1 means an empty list. A
    // failed ASSERT here leaves only this helper, and the calling test goes on.
    ASSERT_EQ(candidates().row_count(), 2);
  }

  // The page is built on *frame. Members are destroyed in reverse order, so frame must stay
  // declared before page to outlive it.
  std::unique_ptr<FakeFrame> frame;
  std::unique_ptr<department::ConsumptionIssuePage> page;
  qint64 stock_line = 0;
};

TEST_F(ConsumptionIssuePageTest, IssuingPartThenTheRestOfABatch) {
  EXPECT_EQ(frame->shown_tab, 1);
  // The store's own issue in SetUp already bears this number, yet the department is still offered
  // 001: the store's slips do not count in the department's numbering.
  EXPECT_EQ(page->编辑框_出库单号->text(), "[出]20170311-001");
  choose_batch();
  EXPECT_EQ(page->编辑框_出库名称->text(), "血糖试剂");
  EXPECT_EQ(page->编辑框_出库数量->text(), "3");

  // No operator is chosen after the set-up.
  page->按钮_确定出库->click();
  EXPECT_EQ(desktop->last_message(), "请选择试剂出库操作人员！");
  page->组合框_操作人员->set_current_index(0);

  // Text that is no number is refused like zero. 3.5 comes last because its refusal rewrites the
  // quantity box, and the check after the loop reads what it left there.
  const std::pair<QString, QString> refused[] = {
      {"0", "出库数量负数或0，否则会引起软件出错！"},
      {"-1", "出库数量负数或0，否则会引起软件出错！"},
      {"abc", "出库数量负数或0，否则会引起软件出错！"},
      {"3.5", "〖血糖试剂〗库存数量：3瓶，出库数量不能大于库存数量！"}};
  for (const auto& [quantity, message] : refused) {
    page->编辑框_出库数量->setText(quantity);
    page->按钮_确定出库->click();
    EXPECT_EQ(desktop->last_message(), message) << quantity.toStdString();
  }
  EXPECT_EQ(page->编辑框_出库数量->text(), "3");  // the over-stock refusal proposes the stock
  EXPECT_DOUBLE_EQ(stock(), 3);

  page->编辑框_出库数量->setText("2.5");
  page->按钮_确定出库->click();
  EXPECT_EQ(desktop->last_message(), "恭喜你，试剂〖血糖试剂〗已成功出库！");
  // 3 less 2.5 leaves 0.5, in the table and in the candidate row alike. The slip total below is
  // 2.5 at 2.5 each, 6.25.
  EXPECT_NEAR(stock(), 0.5, 1e-6);
  EXPECT_EQ(candidates().cell_text(1, 8), "0.5");
  ASSERT_EQ(lines().row_count(), 2);
  EXPECT_EQ(lines().cell_text(1, 5), "2.5");
  EXPECT_EQ(lines().cell_text(1, 9), "李四");
  EXPECT_EQ(page->标签_出库成功提示->text(), "    出库单号[[出]20170311-001]共有1试剂,共计:￥6.25。");

  // The row stays chosen; the rest uses the batch up and the row goes.
  page->编辑框_出库数量->setText("0.5");
  page->按钮_确定出库->click();
  EXPECT_EQ(desktop->last_message(), "恭喜你，试剂〖血糖试剂〗已成功出库！");
  // A batch used up loses its stock row; it is not kept at zero.
  EXPECT_EQ(department_stock_rows(stock_line), 0);
  EXPECT_EQ(candidates().row_count(), 1);
  EXPECT_EQ(lines().row_count(), 3);
  page->按钮_确定出库->click();
  EXPECT_EQ(desktop->last_message(), "请在试剂检索表格中选择出库试剂后再进行〖试剂出库〗操作！");

  // The day's slip now has lines: a new number follows it.
  page->按钮_新单号->click();
  // 001 has lines by now, so the number moves on. 002 has none yet, so the second click is refused
  // and the number stays.
  EXPECT_EQ(page->编辑框_出库单号->text(), "[出]20170311-002");
  page->按钮_新单号->click();
  EXPECT_EQ(desktop->last_message(), "目前没有〖[出]20170311-002〗试剂出库单,建议你使用本单号作为出库单号！");
  EXPECT_EQ(page->编辑框_出库单号->text(), "[出]20170311-002");
}

// Left open past midnight, the page proposes the new day and its slip; a date the leader chose
// stays.
TEST_F(ConsumptionIssuePageTest, TheProposedIssueDateFollowsMidnight) {
  // The date box still holds the proposal made at set-up, so it may move with the clock, and the
  // slip number starts again at 001 for the new day.
  desktop->clock = QDateTime(QDate(2017, 3, 12), QTime(0, 0, 5));
  look_at_the_day();
  EXPECT_EQ(page->日期框_部门出库时间->date_time(), desktop->clock);
  EXPECT_EQ(page->编辑框_出库单号->text(), "[出]20170312-001");

  // A value entered through the editor counts as the leader's choice, so the next midnight leaves
  // both the date and its slip number alone.
  page->日期框_部门出库时间->editor()->setDateTime(QDateTime(QDate(2017, 3, 11), QTime(9, 0)));
  desktop->clock = QDateTime(QDate(2017, 3, 13), QTime(0, 0, 5));
  look_at_the_day();
  EXPECT_EQ(page->日期框_部门出库时间->date(), QDate(2017, 3, 11));
  EXPECT_EQ(page->编辑框_出库单号->text(), "[出]20170311-001");
}

TEST_F(ConsumptionIssuePageTest, ASlipPastWhatATotalHoldsSaysNotCounted) {
  // A price typed into the quantity box beside an ordinary line.
  for (const double quantity : {1000000000.0, 2.0})
    exec_ok(db(),
            "INSERT INTO 部门试剂变动 (部门ID, 出库ID, 试剂ID, 变动标志, 变动时间, 单号, 数量, 单价, 出库人员) "
            "VALUES (?, 0, ?, ?, ?, '[出]20170311-009', ?, 100000, '张三')",
            {chemistry, kGlucose, "2", kSeedDay, quantity});
  page->编辑框_出库单号->setText("[出]20170311-009");
  page->show_issue_slip_lines();
  // 1000000000 at 100000 each is still shown as the line's own amount. Only the sum with the
  // second line's 200000 is given up, and the label still counts both lines.
  EXPECT_EQ(lines().cell_text(1, 8), "100000000000000.00");
  EXPECT_EQ(page->标签_出库成功提示->text(), "    出库单号[[出]20170311-009]共有2试剂,共计:未统计。");
}

TEST_F(ConsumptionIssuePageTest, ABatchReceivedAfterTheIssueDateCannotBeChosen) {
  // The date has to be set before the batch is chosen, because the check runs on choosing. The
  // batch is still listed; only its choice is refused, and the name box stays empty.
  page->日期框_部门出库时间->set_date_time(QDateTime(QDate(2017, 3, 9), QTime(12, 0)));
  choose_batch();
  EXPECT_EQ(desktop->last_message(), "试剂〖血糖试剂〗申领入库时间为[ 2017年3月10日 ],不能在申领入库时间前出库,请调整出库时间。");
  EXPECT_TRUE(page->编辑框_出库名称->text().isEmpty());
}

TEST_F(ConsumptionIssuePageTest, SearchTextsThatListNothing) {
  for (const QString text : {"123", "#xt", "96251680000"}) {
    // Each pass first runs a search that finds the reagent, so the empty list can only come from
    // the text under test. The last of these texts is the first eleven digits of the number that
    // does match below.
    page->编辑框_出库拼音检索->setText("xtsj");
    ASSERT_EQ(candidates().row_count(), 2);
    page->编辑框_出库拼音检索->setText(text);
    EXPECT_EQ(candidates().row_count(), 1) << text.toStdString();
  }
  page->编辑框_出库拼音检索->setText("9625168000035");
  EXPECT_EQ(candidates().row_count(), 2);
  // Found by its full number the reagent is proposed with quantity 1, where a search by name
  // proposes the whole stock of 3.
  EXPECT_EQ(page->编辑框_出库数量->text(), "1");
  EXPECT_EQ(page->编辑框_出库名称->text(), "血糖试剂");
}

TEST_F(ConsumptionIssuePageTest, UndoAsksThePasswordEveryTimeAndRestoresOnce) {
  ASSERT_TRUE(core::store_user_password(db(), 1, "pw"));
  page->组合框_操作人员->set_current_index(0);
  choose_batch();
  // Using up all 3 removes the stock row, so the undo has to bring the row back and not just add
  // to it.
  page->按钮_确定出库->click();  // the whole stock
  ASSERT_EQ(department_stock_rows(stock_line), 0);

  page->按钮_撤消出库->click();
  // With no line selected the undo stops here, before any password answer has been supplied.
  EXPECT_EQ(desktop->last_message(), "请选择你要撤消出库的试剂记录!");
  lines().select_cell(1, 2);
  desktop->input_answers = {QString("wrong")};
  page->按钮_撤消出库->click();
  EXPECT_EQ(desktop->last_message(), "密码不正确,不能撤消试剂出库信息!");
  EXPECT_EQ(department_stock_rows(stock_line), 0);

  desktop->input_answers = {QString("pw")};
  page->按钮_撤消出库->click();
  EXPECT_EQ(desktop->last_message(), "试剂名称为〖血糖试剂〗的出库记录已成功撤消！");
  EXPECT_DOUBLE_EQ(stock(), 3);
  EXPECT_EQ(lines().row_count(), 1);
  // The reagent's stock is listed again by its pinyin code.
  EXPECT_EQ(page->编辑框_出库拼音检索->text(), "xtsj");
  EXPECT_EQ(candidates().row_count(), 2);
  // The undone line has left the list, so a second undo finds nothing and the stock stays at 3
  // instead of growing to 6.
  page->按钮_撤消出库->click();
  EXPECT_EQ(desktop->last_message(), "下方出库表中没有可撤消出库的试剂记录!");
  EXPECT_DOUBLE_EQ(stock(), 3);
}

TEST_F(ConsumptionIssuePageTest, TheSlipTreeListsSlipsAndOperators) {
  page->组合框_操作人员->set_current_index(0);
  choose_batch();
  page->编辑框_出库数量->setText("1");
  page->按钮_确定出库->click();
  page->按钮_部门出库扩展->click();
  EXPECT_EQ(page->按钮_部门出库扩展->text(), "<<");
  platform::Tree& tree = *page->树型框_部门出库单号;
  EXPECT_EQ(tree.item_caption(0), "按出库单号组织查询");
  ASSERT_EQ(tree.child_count(0), 1);
  auto find = [&](const QString& caption) {
    for (int i = 0; i < tree.count_items(); ++i)
      if (tree.item_caption(i) == caption) return i;
    return -1;
  };
  // Each index is looked up after the step before it, so none is carried across a change to the
  // tree.
  tree.open_item(find("2017年"));
  tree.open_item(find("3月"));
  // Moves to a slip without lines first, so the two rows seen later must come from choosing the
  // slip in the tree.
  page->编辑框_出库单号->setText("[出]20170311-009");
  ASSERT_EQ(lines().row_count(), 1);
  tree.set_current_item(find("[出]20170311-001"));
  EXPECT_EQ(page->编辑框_出库单号->text(), "[出]20170311-001");
  EXPECT_EQ(lines().row_count(), 2);
  EXPECT_EQ(page->标签_出库成功提示->text(), "    单号[[出]20170311-001]共有1试剂,共计:￥2.50。");
  // The root names no slip, so choosing it leaves only the heading row.
  tree.set_current_item(0);
  EXPECT_EQ(lines().row_count(), 1);
}

}  // namespace
}  // namespace department_test
