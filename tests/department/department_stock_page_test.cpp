// The 部门库存 page: the department's own batches with their expiry colours, the per-reagent
// sums, the expired, near-expiry and zero-stock lists, and the widths each layout keeps.
#include <gtest/gtest.h>

#include <QFrame>
#include <QLabel>
#include <QLineEdit>

#include "core/page_helpers.h"
#include "department/department_stock_data.h"
#include "department/department_stock_page.h"
#include "department_fixture.h"
#include "platform/colours.h"
#include "platform/grid.h"
#include "platform/ini_file.h"
#include "platform/tree.h"
#include "support/fake_frame.h"

namespace department_test {
namespace {

// Puts rows straight into 部门库存, picks a list in the page's tree and compares the grid, its colours
// and the status label with what the chemistry department should see. The page is entered before a
// test stores anything, so the rows a list shows come from a read made when it is chosen. Some
// tests go past the page to DepartmentBatches, which knows its size and total before a later block
// of rows is fetched. Immunology rows are mixed in to show that another department's stock stays
// out.
class DepartmentStockPageTest : public DepartmentFixture {
 protected:
  void SetUp() override {
    DepartmentFixture::SetUp();
    frame = std::make_unique<FakeFrame>(db());
    page = std::make_unique<department::DepartmentStockPage>(*frame);
    page->enter_page();
  }

  // Skips the confirmation of an issue: 出库ID is 0, so no movement stands behind the row. That also
  // lets a test store a reagent number such as 999 that has no reagent.
  void stock_row(int department, int reagent, const QString& number, const QDate& expiry, double quantity,
                 double price) {
    exec_ok(db(), "INSERT INTO 部门库存 (部门ID, 试剂ID, 批号, 有效期, 数量, 单价, 出库ID) VALUES (?, ?, ?, ?, ?, ?, 0)",
            {department, reagent, number, expiry, quantity, price});
  }
  // Picks the list by its caption, as the position in the tree may change. A caption that matches
  // nothing leaves the previous list showing.
  void choose(const QString& list) {
    platform::Tree& tree = *page->树型框_部门库存;
    for (int i = 0; i < tree.count_items(); ++i)
      if (tree.item_caption(i) == list) tree.set_current_item(i);
  }
  // Each data row's batch number and its text colour as 0xBBGGRR.
  std::vector<std::pair<QString, QColor>> batches() const {
    std::vector<std::pair<QString, QColor>> out;
    const platform::Grid& grid = *page->高级表格_部门库存表;
    // The grid's text rows count the heading as row 0 and item() does not, so text row 1 and item
    // row 0 are the same batch.
    for (int r = 1; r < grid.row_count(); ++r)
      out.emplace_back(grid.cell_text(r, 3), grid.item(r - 1, 1)->foreground().color());
    return out;
  }

  // Declared before the page so that it is destroyed after it: the page is built on a reference to
  // this frame.
  std::unique_ptr<FakeFrame> frame;
  std::unique_ptr<department::DepartmentStockPage> page;
};

// The low byte is red here, so 0x0000FF is red and 0xFF0000 is blue, the reverse of the usual RGB
// reading.
const QColor kRed = platform::colour_from_bgr(0x0000FF);
const QColor kBlue = platform::colour_from_bgr(0xFF0000);
const QColor kBlack = platform::colour_from_bgr(0x000000);

TEST_F(DepartmentStockPageTest, TheListsColourTheDepartmentsBatchesByExpiry) {
  EXPECT_EQ(frame->selected_label, "标签_库存查询");
  EXPECT_EQ(frame->shown_tab, 2);
  EXPECT_EQ(page->树型框_部门库存->item_caption(0), "生化试剂库存情况");
  // The clock reads 2017-03-11 08:05:09.
  stock_row(chemistry, kGlucose, "yesterday", kSeedDay.addDays(-1), 1, 2);
  stock_row(chemistry, kGlucose, "today", kSeedDay, 2, 1.5);
  stock_row(chemistry, kGlucose, "day60", kSeedDay.addDays(60), 1, 1);
  stock_row(chemistry, kGlucose, "day61", kSeedDay.addDays(61), 1, 1);
  // Expired five days ago, this batch would head the first two lists in red if the department were
  // not part of the condition.
  stock_row(immunology, kGlucose, "others", kSeedDay.addDays(-5), 1, 1);

  // The amounts are quantity times price: 1×2 + 2×1.5 + 1×1 + 1×1 = 7 for the whole list, 2 + 3 =
  // 5 for the expired ones. A batch expiring today is already expired, day 60 is still near expiry
  // and day 61 is neither.
  const struct {
    const char* list;
    std::vector<std::pair<QString, QColor>> rows;
    const char* status;
  } cases[] = {
      {"全部库存试剂[明细]",
       {{"yesterday", kRed}, {"today", kRed}, {"day60", kBlue}, {"day61", kBlack}},
       "   [生化]--[全部库存试剂[明细]]4条，金额合计为：￥7.00。"},
      {"已过期试剂", {{"yesterday", kRed}, {"today", kRed}}, "   [生化]--[已过期试剂]2条，金额合计为：￥5.00。"},
      {"将失效试剂", {{"day60", kBlue}}, "   [生化]--[将失效试剂]1条，金额合计为：￥1.00。"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.list);
    choose(c.list);
    EXPECT_EQ(batches(), c.rows);
    EXPECT_EQ(page->标签_部门库存提示->text(), c.status);
    // isVisibleTo asks whether the frame would show if the page did, so the page need not be on
    // screen. The comparison also checks that the other lists hide it.
    EXPECT_EQ(page->外形框_近效库存->isVisibleTo(page.get()), QString(c.list) == "将失效试剂");
  }
  // Stored last but listed before day60, as the order follows the expiry date. The list is already
  // the chosen one, so this also shows that choosing it again reads it again.
  stock_row(chemistry, kGlucose, "day59", kSeedDay.addDays(59), 1, 1);
  choose("将失效试剂");
  EXPECT_EQ(batches(), (std::vector<std::pair<QString, QColor>>{{"day59", kBlue}, {"day60", kBlue}}));
  EXPECT_EQ(page->编辑框1->text(), "60");
  EXPECT_TRUE(page->编辑框1->isReadOnly());

  // The root changes only the status label.
  page->树型框_部门库存->set_current_item(0);
  EXPECT_EQ(page->标签_部门库存提示->text(), "  准备就绪，请在左边选择查询内容。");
  // The heading and the two near-expiry batches of the last list are still there.
  EXPECT_EQ(page->高级表格_部门库存表->row_count(), 3);
}

TEST_F(DepartmentStockPageTest, ASumPastWhatATotalHoldsSaysNotCounted) {
  // A price typed into the quantity box: the batch shows its amount, the lists holding it cannot
  // sum it.
  stock_row(chemistry, kGlucose, "typo", kSeedDay.addDays(-1), 1000000000, 100000);
  stock_row(chemistry, kGlucose, "day60", kSeedDay.addDays(60), 1, 1);
  // 1000000000 × 100000 is 1e14, which the row still writes out in full while the sum gives up.
  // The near-expiry list does not hold that batch, so its sum stays ￥1.00.
  const struct {
    const char* list;
    const char* status;
  } cases[] = {
      {"全部库存试剂[明细]", "   [生化]--[全部库存试剂[明细]]2条，金额合计为：未统计。"},
      {"已过期试剂", "   [生化]--[已过期试剂]1条，金额合计为：未统计。"},
      {"将失效试剂", "   [生化]--[将失效试剂]1条，金额合计为：￥1.00。"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.list);
    choose(c.list);
    EXPECT_EQ(page->标签_部门库存提示->text(), c.status);
  }
  choose("已过期试剂");
  EXPECT_EQ(page->高级表格_部门库存表->cell_text(1, 9), "100000000000000.00");
  EXPECT_EQ(desktop->last_message(), "");
}

TEST_F(DepartmentStockPageTest, AListThatCannotBeReadIsSaidNotShownEmpty) {
  // Renamed after the page was entered, so the tree already stands and it is the lists' own reads
  // that fail.
  exec_ok(db(), "ALTER TABLE 部门库存 RENAME TO 部门库存_gone");
  for (const char* list : {"全部库存试剂[明细]", "全部库存试剂[汇总]", "已过期试剂", "将失效试剂", "零库存试剂"}) {
    SCOPED_TRACE(list);
    choose(list);
    expect_read_failure_said();
  }
}

TEST_F(DepartmentStockPageTest, EveryBatchIsListedByKeyAndReadInBlocks) {
  stock_row(chemistry, kGlucose, "b3", kSeedDay.addDays(3), 1, 2);
  stock_row(chemistry, kGlucose, "b1", kSeedDay.addDays(1), 2, 1.5);
  stock_row(chemistry, kGlucose, "b2", kSeedDay.addDays(2), 4, 1);
  stock_row(immunology, kGlucose, "others", kSeedDay, 1, 1);
  bool ok = false;
  // The last argument is the block size: by expiry b1 and b2 make the first block and b3 the
  // second.
  const department::DepartmentBatches batches(db(), chemistry, &ok, 2);
  ASSERT_TRUE(ok);
  ASSERT_EQ(batches.size(), 3);
  EXPECT_DOUBLE_EQ(batches.total().value_or(0), 2 + 3 + 4);
  // Read in blocks of two; a batch gone before its block is read leaves an empty row.
  const stock::DepartmentExpiryRow second = batches.row(1);
  EXPECT_EQ(second.batch, "b2");
  EXPECT_EQ(second.expiry.date(), kSeedDay.addDays(2));
  EXPECT_DOUBLE_EQ(second.amount(), 4);
  // b3 waits in the second block, not yet read. Its deletion does not move the indexes: row 2
  // comes back empty and row 0 is still b1.
  EXPECT_TRUE(db().exec(QStringLiteral("DELETE FROM 部门库存 WHERE 批号 = 'b3'")));
  EXPECT_TRUE(batches.row(2).batch.isEmpty());
  EXPECT_EQ(batches.row(0).batch, "b1");
  // An index past the end gives an empty row too, so a caller has to go by size() to tell the two
  // apart.
  EXPECT_TRUE(batches.row(3).batch.isEmpty());
  // A department without stock is a successful read: ok is true and the total is 0, not a missing
  // total.
  const department::DepartmentBatches none(db(), immunology + chemistry + 100, &ok);
  EXPECT_TRUE(ok);
  EXPECT_EQ(none.size(), 0);
  EXPECT_EQ(none.total(), 0);
}

// An older program could delete a reagent and leave the batches departments hold of it: they are
// listed after the others under the reagent's number and summed, whether the first block or a
// later one reaches them.
TEST_F(DepartmentStockPageTest, BatchesOfAReagentNotStoredAreListedLastAndSummed) {
  stock_row(chemistry, kGlucose, "b1", kSeedDay.addDays(1), 2, 1.5);
  stock_row(chemistry, 999, "gone", kSeedDay.addDays(5), 1, 7);
  stock_row(chemistry, kGlucose, "b2", kSeedDay.addDays(2), 4, 1);
  stock_row(immunology, 999, "others", kSeedDay, 1, 1);
  // With blocks of 1 the orphaned batch comes in a later block than the first, with 10 all three
  // share one. Either way the total is 2×1.5 + 4×1 + 1×7 = 14.
  for (const int block : {1, 10}) {
    SCOPED_TRACE(block);
    bool ok = false;
    const department::DepartmentBatches batches(db(), chemistry, &ok, block);
    ASSERT_TRUE(ok);
    ASSERT_EQ(batches.size(), 3);
    EXPECT_DOUBLE_EQ(batches.total().value_or(0), 3 + 4 + 7);
    EXPECT_EQ(batches.row(2).batch, "gone");
    EXPECT_EQ(batches.row(2).name, "试剂999(已删除)");
    EXPECT_EQ(batches.row(0).batch, "b1");
  }
}

TEST_F(DepartmentStockPageTest, TheSummaryAndTheZeroStockListCountOnlyTheDepartmentsOwnStock) {
  stock_row(chemistry, kGlucose, "a", QDate(2018, 1, 1), 1.5, 1);
  stock_row(chemistry, kGlucose, "b", QDate(2018, 2, 1), 0.5, 1);
  stock_row(immunology, kHiv, "c", QDate(2018, 2, 1), 4, 1);
  stock_row(chemistry, 999, "gone", QDate(2018, 2, 1), 3, 1);  // its reagent is not stored: listed last
  // Issued to the department: HIV (held only by another department), 乙肝 (held by nobody) and
  // the disabled reagent; 丙肝 was never issued here.
  for (const int reagent : {kHiv, kHepatitisB, kDisabled}) {
    const qint64 b = batch(reagent, "X", QDate(2018, 1, 1), 1);
    issue(b, chemistry, "[出]20170311-001");
  }
  issue(batch(kHepatitisC, "X", QDate(2018, 1, 1), 1), immunology, "[出]20170311-001");

  choose("全部库存试剂[汇总]");
  platform::Grid& grid = *page->高级表格_部门库存表;
  ASSERT_EQ(grid.row_count(), 3);
  EXPECT_EQ(grid.cell_text(1, 1), "血糖试剂");
  EXPECT_EQ(grid.cell_text(1, 4), "2.00");
  EXPECT_EQ(grid.cell_text(2, 1), "试剂999(已删除)");
  EXPECT_EQ(grid.cell_text(2, 4), "3.00");
  EXPECT_EQ(page->标签_部门库存提示->text(), "  [全部库存试剂[汇总]]共有2条库存记录。");

  choose("零库存试剂");
  // The disabled reagent was issued here and is not held, yet it stays off the list. HIV stays on
  // it although immunology holds 4. The names are sorted because their order is not what is
  // tested.
  std::vector<QString> names;
  for (int r = 1; r < grid.row_count(); ++r) names.push_back(grid.cell_text(r, 1));
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<QString>{"HIV抗体", "乙肝表面抗原"}));
  EXPECT_EQ(grid.cell_text(1, 4), "0");
  EXPECT_EQ(page->标签_部门库存提示->text(), "  [零库存试剂]共有2条库存记录。");
}

// The summary and zero-stock lists share one set of widths, the detail and expired lists another.
// So 150 set on zero stock returns on the summary, while the detail list keeps 100 until 130 is
// set there, which the expired list then shows.
TEST_F(DepartmentStockPageTest, EachLayoutKeepsItsOwnWidths) {
  platform::Grid& grid = *page->高级表格_部门库存表;
  choose("零库存试剂");
  grid.set_column_width(1, 150);
  emit grid.column_width_changed(1);
  choose("全部库存试剂[明细]");
  EXPECT_EQ(grid.column_width(1), 100);
  grid.set_column_width(1, 130);
  emit grid.column_width_changed(1);
  choose("全部库存试剂[汇总]");
  EXPECT_EQ(grid.column_width(1), 150);
  choose("已过期试剂");
  EXPECT_EQ(grid.column_width(1), 130);
}

}  // namespace
}  // namespace department_test
