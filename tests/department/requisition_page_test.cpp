// The 申领入库 page as a leader works it: the tree of slips, a slip's lines in red and black,
// and the confirmation's questions and messages.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>

#include "core/installation.h"
#include "department/requisition_data.h"
#include "department/requisition_page.h"
#include "department_fixture.h"
#include "platform/colours.h"
#include "platform/grid.h"
#include "platform/tree.h"
#include "support/fake_frame.h"

namespace department_test {
namespace {

// Seeds one batch drawn four times: two chemistry lines and one immunology line on kSlip, and one
// chemistry line on a slip of December 2016. The page is expected to show chemistry's lines alone.
// The page is built on the frame and declared after it, so that it is destroyed first.
class RequisitionPageTest : public DepartmentFixture {
 protected:
  void SetUp() override {
    DepartmentFixture::SetUp();
    // Three decimals make the rounding visible: 3.456 shows as 3.46, and two units, 6.912, as
    // 6.91.
    b = batch(kGlucose, "B1", QDate(2018, 1, 1), 3.456);
    first = issue(b, chemistry, kSlip, 2);
    // Same slip, other department: if this line leaked in, the slip would show three records
    // instead of two.
    issue(b, immunology, kSlip, 5);
    second = issue(b, chemistry, kSlip, 1);
    issue(b, chemistry, "[出]20161205-001", 1, QDate(2016, 12, 5));
    frame = std::make_unique<FakeFrame>(db());
    page = std::make_unique<department::RequisitionPage>(*frame);
    page->page_setup();
  }

  // Returns the first item with that caption, or -1. Opening an item adds others to the tree, so
  // an index goes stale; look it up again after each open_item.
  int find(const QString& caption) const {
    const platform::Tree& tree = *page->树型框_申领入库;
    for (int i = 0; i < tree.count_items(); ++i)
      if (tree.item_caption(i) == caption) return i;
    return -1;
  }
  // Opens 2017年 and 3月 and selects the slip.
  void choose_slip() {
    // The order matters: a month can be found only once its year is open, and a slip only once its
    // month is.
    platform::Tree& tree = *page->树型框_申领入库;
    tree.open_item(find("2017年"));
    tree.open_item(find("3月"));
    tree.set_current_item(find(kSlip));
  }
  // Rows are counted here as in cell_text, where row 0 is the header. item() has no header row,
  // hence row - 1: the first line, row 1, is item row 0.
  QColor colour(int row, int column) const { return page->高级表格_申领入库->item(row - 1, column)->foreground().color(); }

  static inline const QString kSlip = QStringLiteral("[出]20170311-001");
  std::unique_ptr<FakeFrame> frame;
  std::unique_ptr<department::RequisitionPage> page;
  qint64 b = 0, first = 0, second = 0;
};

TEST_F(RequisitionPageTest, ATreeLevelOrSlipThatCannotBeReadIsSaid) {
  platform::Tree& tree = *page->树型框_申领入库;
  tree.open_item(find("2017年"));
  tree.open_item(find("3月"));
  // Renamed only after the year and month are open, so the slip is already in the tree and
  // selecting it is the first read to fail.
  exec_ok(db(), "ALTER TABLE 试剂变动 RENAME TO 试剂变动_gone");
  const auto expect_said = [&](const char* action) {
    SCOPED_TRACE(action);
    expect_read_failure_said();
  };
  tree.set_current_item(find(kSlip));
  expect_said("the slip's lines");
  // The header alone remains: a failed read leaves no lines in the grid.
  EXPECT_EQ(page->高级表格_申领入库->row_count(), 1);
  // Collapsed first so that opening it again reads the month's slips anew.
  tree.collapseItem(tree.item_at(find("3月")));
  tree.open_item(find("3月"));
  expect_said("a month's slips");
  page->page_setup();
  expect_said("the years");
  EXPECT_EQ(tree.count_items(), 1);
}

TEST_F(RequisitionPageTest, TheSlipShowsTheDepartmentsLinesInRedUntilReceived) {
  EXPECT_EQ(frame->selected_label, "标签_申领入库");
  EXPECT_EQ(frame->shown_tab, 0);
  platform::Tree& tree = *page->树型框_申领入库;
  EXPECT_EQ(tree.item_caption(0), "申领单号记录");
  EXPECT_EQ(tree.child_count(0), 2);  // 2016年, 2017年
  // Expanding twice lists each month once.
  tree.open_item(find("2017年"));
  tree.collapseAll();
  tree.open_item(find("2017年"));
  EXPECT_EQ(tree.child_count(find("2017年")), 1);

  // Sets the flag directly, without the page, so that the slip holds one pending and one received
  // line.
  ASSERT_TRUE(db().exec("UPDATE 试剂变动 SET 申领入库 = 1 WHERE 变动ID = ?", {second}));
  choose_slip();
  platform::Grid& grid = *page->高级表格_申领入库;
  // The header and chemistry's two lines.
  ASSERT_EQ(grid.row_count(), 3);
  EXPECT_EQ(grid.cell_text(1, 1), "已申领未入库");
  EXPECT_EQ(grid.cell_text(2, 1), "已申领已入库");
  EXPECT_EQ(grid.cell_text(1, 9), "3.46");
  EXPECT_EQ(grid.cell_text(1, 11), "6.91");
  // The last columns carry the movement's and the reagent's ids, which tie a grid line to its
  // database row.
  EXPECT_EQ(grid.cell_text(1, 15), QString::number(first));
  EXPECT_EQ(grid.cell_text(1, 16), QString::number(kGlucose));
  // In BGR order the lowest byte is red, so 0x0000FF is pure red, the mark of a pending line.
  EXPECT_EQ(colour(1, 4), platform::colour_from_bgr(0x0000FF));
  EXPECT_EQ(colour(2, 4), platform::colour_from_bgr(0x000000));
  // 2 x 3.456 + 1 x 3.456 = 10.368, shown as 10.37; received lines count in the sum too.
  EXPECT_EQ(page->标签_申领入库提示->text(), "   申领单号[[出]20170311-001]有2记录,金额:￥10.37。");

  // A month is not a slip: selecting one empties the grid and puts the prompt back.
  tree.set_current_item(find("3月"));
  EXPECT_EQ(grid.row_count(), 1);
  EXPECT_EQ(page->标签_申领入库提示->text(), "   准备就绪，请选择申领单号名称。");
}

TEST_F(RequisitionPageTest, ConfirmingAsksWithBothCountsAndTakesOnlyThePendingLines) {
  ASSERT_TRUE(db().exec("UPDATE 试剂变动 SET 申领入库 = 1 WHERE 变动ID = ?", {second}));
  choose_slip();
  // Answers the first question with No; nothing may be written then. The later clicks run without
  // a prepared answer and go through.
  desktop->message_answers = {platform::kAnswerNo};
  page->按钮_确认入库试剂->click();
  EXPECT_EQ(desktop->last_message(), "下表中共有[2]条记录,其中已入库[ 1 ]条,未入库[1]条。你确定将未入库部分执行申领入库吗？");
  EXPECT_EQ(desktop->messages.back().title, "禾檀软件友情提示:");
  EXPECT_EQ(department_stock_rows(first), 0);

  page->按钮_确认入库试剂->click();
  EXPECT_EQ(desktop->last_message(), "表中试剂已成功入库到[生化]中。");
  EXPECT_EQ(department_stock_rows(first), 1);
  // This line was only flagged as received above and never got a stock row. Still finding none
  // shows that confirming skipped it.
  EXPECT_EQ(department_stock_rows(second), 0);
  EXPECT_EQ(page->高级表格_申领入库->cell_text(1, 1), "已申领已入库");
  EXPECT_EQ(colour(1, 4), platform::colour_from_bgr(0x000000));

  page->按钮_确认入库试剂->click();
  EXPECT_EQ(desktop->last_message(), "下表中的试剂已全部入库到[ 生化 ]中,无需再次入库!");
  EXPECT_EQ(department_stock_rows(first), 1);
}

// No slip is selected, so the grid holds only its header. The refusal comes as a single message,
// with no question before it.
TEST_F(RequisitionPageTest, AnEmptyGridIsRefused) {
  page->按钮_确认入库试剂->click();
  ASSERT_EQ(desktop->messages.size(), 1u);
  EXPECT_EQ(desktop->last_message(), "表格中没有可申领入库的试剂信息，请选择相应的申领单号再执行本操作！");
  EXPECT_EQ(desktop->messages.back().title, "禾檀软件友情提示：");
}

TEST_F(RequisitionPageTest, LinesAnotherWorkstationConfirmedMeanwhileAreReportedNotDoubled) {
  choose_slip();
  auto other = open_second_connection();
  // Must come after choose_slip: the page still lists both lines as pending while the database
  // already holds the second as received.
  ASSERT_EQ(department::confirm_requisition_line(*other, second, chemistry), department::ConfirmStatus::Confirmed);

  page->按钮_确认入库试剂->click();
  // The question without counts, because the grid, now out of date, shows no received line.
  EXPECT_EQ(desktop->messages.front().text, "你确定将下表中的试剂入库到[生化]吗？");
  EXPECT_EQ(desktop->last_message(),
            "表中[1]条试剂已入库到[生化]中，另有[1]条未能入库（已在别处入库、已被更改或保存失败），下表已按数据库重新显示。");
  EXPECT_EQ(department_stock_rows(first), 1);
  // One row, from the other connection; a second would mean that the page had received the line
  // again.
  EXPECT_EQ(department_stock_rows(second), 1);
  // The grid shows what the database holds.
  EXPECT_EQ(page->高级表格_申领入库->cell_text(2, 1), "已申领已入库");
}

// A store of an earlier version upgraded with a line worth more than a total can count: the
// slip's caption says so, never a sum left short of the line.
TEST_F(AppFixture, ASlipPastWhatATotalHoldsSaysNotCounted) {
  use_database_at_version(27);
  exec_ok(db(), "INSERT INTO 试剂信息表 (试剂名称, 拼音代码, 组别, 停用) VALUES ('丙', 'B', '生化', '1')");
  const qint64 reagent = db().scalar("SELECT MAX(试剂ID) FROM 试剂信息表").toLongLong();
  // The first line is worth 1000000000 x 100000 = 1e14, the second only 200000. One line too large
  // is enough to leave the whole slip uncounted.
  for (const double quantity : {1000000000.0, 2.0})
    exec_ok(db(),
            "INSERT INTO 试剂变动 (变动标志, 单号, 登记日期, 试剂ID, 数量, 单价, 库存部门ID) VALUES ('2', "
            "'[出]20170311-001', ?, ?, ?, 100000, 1)",
            {QDate(2017, 3, 11), reagent, quantity});
  ASSERT_TRUE(core::prepare_installation().ok);
  // Matches the 库存部门ID of 1 in the inserted lines, so that the page lists them.
  core::session().current_department_id = 1;
  FakeFrame frame(db());
  department::RequisitionPage page(frame);
  page.page_setup();
  platform::Tree& tree = *page.树型框_申领入库;
  // count_items() is asked again on each round because opening an item adds its children further
  // down. One pass thus goes through years and months to the slip.
  for (int i = 0; i < tree.count_items(); ++i) {
    if (tree.item_caption(i) == "[出]20170311-001")
      tree.set_current_item(i);
    else
      tree.open_item(i);
  }
  EXPECT_EQ(page.高级表格_申领入库->row_count(), 3);
  EXPECT_EQ(page.标签_申领入库提示->text(), "   申领单号[[出]20170311-001]有2记录,金额:未统计。");
}

}  // namespace
}  // namespace department_test
