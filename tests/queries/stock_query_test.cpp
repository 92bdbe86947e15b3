/*
 * Checks the stock queries at three levels: the functions that read batches and reagent totals,
 * the rules for colours and captions, and the page that joins them. seed_stock lays down seven
 * batches whose expiry dates, quantities and prices sit on the boundaries the queries draw, and
 * both database fixtures start from it, so the expected lists and sums below all follow from that
 * one table. On the page, selecting a tree item runs a view, which fills the grid and sets the
 * caption, the report title and the grid mode together. Where a view is refused or cannot be read,
 * the tests check that these stay as they were.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QTabWidget>
#include <memory>

#include "core/program_values.h"
#include "core/session.h"
#include "platform/colours.h"
#include "platform/grid.h"
#include "platform/tree.h"
#include "queries/query_page.h"
#include "queries/stock_query_data.h"
#include "queries/stock_query_rules.h"
#include "support/fake_frame.h"
#include "support/fixture.h"
#include "support/store_seed.h"

using namespace queries;
using namespace testing_support;

namespace {

// Batches around the seed day (2017-03-11), named by their batch numbers.
void seed_stock(platform::Database& db) {
  // The reagents and suppliers have to exist first, because the batches refer to them by number.
  // Supplier 77 of batch H1 is left without a row on purpose.
  seed_store(db);
  StoreSeed seed(db);
  const QDate d = kSeedDay;
  const struct {
    qint64 reagent, supplier;
    const char* batch;
    int days;
    double quantity, price;
    const char* place;
  } batches[] = {
      {kHepatitisB, kSupplierJia, "B1", 0, 5, 10, "冷藏柜"},  {kHepatitisB, kSupplierJia, "B2", 1, 2, 1234.567, "冷藏柜"},
      {kHepatitisC, kSupplierYi, "C1", 59, 1, 3, "常温柜"},   {kHepatitisC, kSupplierYi, "C2", 60, 1, 3, "常温柜"},
      {kGlucose, kSupplierYi, "G1", 89, 1, 1, "常温柜"},      {kGlucose, kSupplierJia, "G2", -1, 1, 1, "常温柜"},
      {kHiv, 77, "H1", 200, 4, 2, "试剂柜"},
  };
  for (const auto& b : batches)
    seed.receive({.reagent = b.reagent, .supplier = b.supplier, .batch = QString::fromUtf8(b.batch),
                  .expiry = d.addDays(b.days), .quantity = b.quantity, .price = b.price,
                  .place = QString::fromUtf8(b.place)});
  seed.reagent({.name = QStringLiteral("尿酸试剂")});  // in use, never stocked
  // Totals: 乙肝 7, 丙肝 2, 血糖 2, HIV 4.
  exec_ok(db, QStringLiteral("UPDATE 试剂信息表 SET 下限 = ?, 上限 = ? WHERE 试剂ID = ?"), {7.0, 7.0, kHepatitisB});
  // The limits sit around the totals: 乙肝 has 7 against limits of 7 and 7, 丙肝 has 2 against a lower
  // limit of 3, and 血糖 has 2 against an upper limit of 0. HIV gets none, so it must appear in
  // neither alarm list.
  exec_ok(db, QStringLiteral("UPDATE 试剂信息表 SET 下限 = ? WHERE 试剂ID = ?"), {3.0, kHepatitisC});
  exec_ok(db, QStringLiteral("UPDATE 试剂信息表 SET 上限 = ? WHERE 试剂ID = ?"), {0.0, kGlucose});
}

QStringList batches_of(const std::vector<StockBatchRow>& rows) {
  QStringList out;
  for (const StockBatchRow& r : rows) out << r.batch;
  return out;
}

class StockQueryDataTest : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    seed_stock(db());
  }
};

TEST_F(StockQueryDataTest, EachBatchViewListsItsRows) {
  // A view reads either key (a reagent, supplier or maker number) or text (a group or place name);
  // the other stays 0 or empty. The order of the batches is part of the expectation and differs by
  // view: G2 expires before G1 and comes first under All, yet ByReagent and ByMaker list G1 first.
  const struct {
    StockDetailView view;
    qint64 key;
    const char* text;
    QStringList batches;
  } cases[] = {
      {StockDetailView::All, 0, "", {"H1", "C1", "C2", "G2", "G1", "B1", "B2"}},
      // The batch expiring today has expired; one 89 days out is within 90.
      {StockDetailView::NearExpiry, 0, "", {"C1", "C2", "G1", "B2"}},
      {StockDetailView::Expired, 0, "", {"G2", "B1"}},
      {StockDetailView::ByReagent, kGlucose, "", {"G1", "G2"}},
      // Reagents in pinyin order: HIV (Latin letters first), 丙肝 (bing), 血糖 (xue), 乙肝 (yi).
      {StockDetailView::ByGroup, 0, "免疫", {"H1", "C1", "C2", "B1", "B2"}},
      {StockDetailView::ByPlace, 0, "冷藏柜", {"B1", "B2"}},
      {StockDetailView::BySupplier, kSupplierYi, "", {"C1", "C2", "G1"}},
      {StockDetailView::ByMaker, 1, "", {"C1", "C2", "G1", "G2", "B1", "B2"}},
  };
  for (const auto& c : cases) {
    // Starting from false proves that the call itself reports success, so an empty list from a
    // failed read cannot pass.
    bool ok = false;
    const auto rows = list_stock_batches(db(), {c.view, c.key, QString::fromUtf8(c.text), kSeedDay, 90}, &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(batches_of(rows), c.batches) << int(c.view);
  }
  // A batch whose supplier and manufacturer have no row is listed with empty names.
  const auto all = list_stock_batches(db(), {StockDetailView::All, 0, {}, kSeedDay, 60});
  EXPECT_EQ(all[0].batch, "H1");
  EXPECT_EQ(all[0].maker, "");
  EXPECT_EQ(all[0].supplier, "");
  EXPECT_EQ(all[1].maker, "科华生物");
  EXPECT_EQ(all[1].supplier, "乙公司");
}

TEST_F(StockQueryDataTest, ReagentListsFollowTotalsAndStrictLimits) {
  // The last field changes its meaning with the list: the lower limit, the upper limit, the
  // approval number in the summary, or nothing for zero stock.
  const struct {
    ReagentStockList list;
    QStringList names;
    QStringList last;
  } cases[] = {
      {ReagentStockList::ZeroStock, {"尿酸试剂"}, {""}},
      // 乙肝 equals both its limits; HIV has none; an upper limit of 0 is a limit.
      {ReagentStockList::BelowLower, {"丙肝抗体"}, {"3"}},
      {ReagentStockList::AboveUpper, {"血糖试剂"}, {"0"}},
      {ReagentStockList::Summary,
       {"HIV抗体", "丙肝抗体", "血糖试剂", "乙肝表面抗原"},
       {"", "国药准字S2", "国药准字S3", "国药准字S1"}},
  };
  for (const auto& c : cases) {
    bool ok = false;
    const auto rows = list_reagent_stock(db(), c.list, &ok);
    EXPECT_TRUE(ok);
    QStringList names, last;
    for (const ReagentStockRow& r : rows) names << r.name, last << r.last;
    EXPECT_EQ(names, c.names) << int(c.list);
    EXPECT_EQ(last, c.last) << int(c.list);
  }
  // Row 3 of the summary is 乙肝表面抗原, whose batches of 5 and 2 add up to 7. The cell shows a whole
  // number without decimals.
  EXPECT_EQ(reagent_stock_cells(list_reagent_stock(db(), ReagentStockList::Summary)[3], ReagentStockList::Summary)[3],
            "7");
}

// An older program could delete a reagent and leave its batches: they are listed after the
// others, under the reagent's number, in every list their own columns place them in.
TEST_F(StockQueryDataTest, BatchesOfAReagentNotStoredAreListedLast) {
  StoreSeed seed(db());
  const qint64 gone = seed.reagent({.name = QStringLiteral("旧试剂")});
  seed.receive({.reagent = gone,
                .supplier = kSupplierJia,
                .batch = "X1",
                .expiry = kSeedDay.addDays(-3),
                .quantity = 2,
                .price = 5,
                .place = QStringLiteral("冷藏柜")});
  // The delete comes after the receipt, so batch X1 stays in stock with a reagent number that no
  // longer leads to a row.
  exec_ok(db(), QStringLiteral("DELETE FROM 试剂信息表 WHERE 试剂ID = ?"), {gone});
  // Place, supplier and expiry belong to the batch, so X1 still appears in those views. The group
  // belongs to the deleted reagent, so ByGroup leaves it out, and an expiry three days past keeps
  // it out of NearExpiry.
  const struct {
    StockDetailView view;
    qint64 key;
    const char* text;
    QStringList batches;
  } cases[] = {
      {StockDetailView::All, 0, "", {"H1", "C1", "C2", "G2", "G1", "B1", "B2", "X1"}},
      {StockDetailView::Expired, 0, "", {"G2", "B1", "X1"}},
      {StockDetailView::NearExpiry, 0, "", {"C1", "C2", "G1", "B2"}},
      {StockDetailView::ByPlace, 0, "冷藏柜", {"B1", "B2", "X1"}},
      {StockDetailView::BySupplier, kSupplierJia, "", {"G2", "B1", "B2", "X1"}},
      {StockDetailView::ByGroup, 0, "免疫", {"H1", "C1", "C2", "B1", "B2"}},
  };
  for (const auto& c : cases) {
    bool ok = false;
    const auto rows = list_stock_batches(db(), {c.view, c.key, QString::fromUtf8(c.text), kSeedDay, 90}, &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(batches_of(rows), c.batches) << int(c.view);
  }
  // Orphaned batches sort last, so back() is X1 here, and the deleted reagent's total in the
  // summary below.
  const StockBatchRow x = list_stock_batches(db(), {StockDetailView::Expired, 0, {}, kSeedDay, 90}).back();
  EXPECT_EQ(x.name, QStringLiteral("试剂%1(已删除)").arg(gone));
  EXPECT_EQ(x.quantity * x.price, 10.0);
  EXPECT_EQ(x.supplier, "甲公司");
  const ReagentStockRow total = list_reagent_stock(db(), ReagentStockList::Summary).back();
  EXPECT_EQ(total.name, QStringLiteral("试剂%1(已删除)").arg(gone));
  EXPECT_EQ(total.total, 2.0);
}

TEST_F(StockQueryDataTest, CategoryMembers) {
  QStringList places;
  for (const QueryListItem& p : stock_places(db())) places << p.text;
  // A place is listed once however many batches it holds, in pinyin order: chang, leng, shi.
  EXPECT_EQ(places, QStringList({"常温柜", "冷藏柜", "试剂柜"}));
  // Removing its only batch takes HIV off the list of stocked reagents. 尿酸试剂 is missing as well,
  // since it never had a batch.
  exec_ok(db(), QStringLiteral("DELETE FROM 库存表 WHERE 试剂ID = ?"), {kHiv});
  QStringList reagents;
  for (const QueryListItem& r : stocked_reagents(db())) reagents << r.text;
  EXPECT_EQ(reagents, QStringList({"丙肝抗体", "血糖试剂", "乙肝表面抗原"}));
}

// -1 means no colour of its own. Expiry today or earlier is red whatever the limit, and the last
// day of the limit still counts as near: with 60 days, day 60 is blue and day 61 has no colour,
// while a limit of 90 still paints day 61 blue.
TEST(StockQueryRules, ExpiryColourFollowsTheNearExpiryDays) {
  const QDate t(2017, 3, 11);
  const struct {
    int days;
    int colour_60, colour_90;
  } cases[] = {{-1, kRed, kRed}, {0, kRed, kRed}, {1, kBlue, kBlue}, {60, kBlue, kBlue}, {61, -1, kBlue}, {91, -1, -1}};
  for (const auto& c : cases) {
    EXPECT_EQ(expiry_colour(t.addDays(c.days), t, 60), c.colour_60) << c.days;
    EXPECT_EQ(expiry_colour(t.addDays(c.days), t, 90), c.colour_90) << c.days;
  }
  // A batch without a valid expiry date gets no colour, rather than counting as expired.
  EXPECT_EQ(expiry_colour(QDate(), t, 60), -1);
}

TEST(StockQueryRules, CaptionsGroupTheTotalWhereTheViewSays) {
  // The same 1234.5 reads 1,234.50 for the whole stock but 1234.50 for one place, so the format
  // belongs to the view and not to the number.
  EXPECT_EQ(stock_detail_caption(StockDetailView::All, {}, 3, 1234.5),
            "  〖全部库存〗试剂共有3条库存记录,合计金额：￥1,234.50");
  EXPECT_EQ(stock_detail_caption(StockDetailView::ByPlace, "冷藏柜", 2, 1234.5),
            "  〖冷藏柜〗还有2条库存记录,合计金额：￥1234.50");
  EXPECT_EQ(stock_detail_caption(StockDetailView::BySupplier, "甲", 0, 0), "  由〖甲〗供应的试剂共有0条库存记录,合计金额：￥0.00");
  EXPECT_EQ(stock_detail_title(StockDetailView::ByGroup, "免疫"), "〖试剂组别〗免疫");
}

class StockQueryPageTest : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    seed_stock(db());
    // Program values are global and outlast a test. Clearing them keeps a mode or title set by an
    // earlier test from satisfying a check here.
    core::program_values().query_grid_mode.clear();
    core::program_values().stock_report_title.clear();
    frame_ = std::make_unique<FakeFrame>(db());
    page = new QueryPage(*frame_, &frame_->window());
    frame_->window().show();
    // This must be set before enter_page, which reads it to decide which sub-page to open; 2 is
    // stock.
    core::program_values().last_query_kind = 2;
    page->enter_page();
  }
  void TearDown() override {
    frame_.reset();
    AppFixture::TearDown();
  }

  platform::Grid& grid() { return *page->高级表格_库存查询; }
  platform::Tree& tree() { return *page->树型框_库存查询; }
  QString caption() { return page->标签_查询库存信息->text(); }
  int item(const QString& caption) {
    for (int i = 0; i < tree().count_items(); ++i)
      if (tree().item_caption(i) == caption) return i;
    ADD_FAILURE() << "no tree item " << caption.toStdString();
    return -1;
  }
  QStringList column(int c) {
    QStringList out;
    for (int r = 1; r < grid().row_count(); ++r) out << grid().cell_text(r, c);
    return out;
  }
  // Rows are counted as in cell_text, with the headings as row 0, but item() leaves the headings
  // out, hence row - 1. The colour is turned into the blue-green-red number that kRed and kBlue
  // use.
  int colour(int row, int c) { return platform::bgr_from_colour(grid().item(row - 1, c).foreground().color()); }

  std::unique_ptr<FakeFrame> frame_;
  QueryPage* page = nullptr;
};

TEST_F(StockQueryPageTest, DetailViewListsBatchesWithColoursCaptionAndMode) {
  EXPECT_EQ(core::program_values().current_query_page, 4);
  // The mode is set on entering the page, before a view has run.
  EXPECT_EQ(core::program_values().query_grid_mode, "非零库存模式");
  EXPECT_EQ(tree().count_items(), 8);
  EXPECT_EQ(caption(), "  请选择查询条件后单击“查询数据”！");

  tree().set_current_item(item("全部库存试剂[明细]"));
  ASSERT_EQ(grid().column_count(), 15);
  EXPECT_EQ(column(3), QStringList({"H1", "C1", "C2", "G2", "G1", "B1", "B2"}));
  // The total foots the amount column as shown: 50 + 2469.13 + 3 + 3 + 1 + 1 + 8, where the
  // rounded price shown beside it would make 2 x 1234.57 = 2469.14.
  EXPECT_EQ(caption(), "  〖全部库存〗试剂共有7条库存记录,合计金额：￥2,535.13");
  // Row 7 is B2, two units at 1234.567: the price is rounded for display, and the amount is
  // rounded from the exact product 2469.134.
  EXPECT_EQ(grid().cell_text(7, 8), "1234.57");
  EXPECT_EQ(grid().cell_text(7, 10), "2469.13");
  EXPECT_EQ(grid().cell_text(7, 4), "2017-03-12");
  EXPECT_EQ(colour(2, 1), kBlue);   // C1, 59 days
  EXPECT_EQ(colour(4, 14), kRed);   // G2, expired
  EXPECT_EQ(colour(3, 1), kBlue);   // C2, 60 days: the last day of "将要过期试剂"
  EXPECT_EQ(colour(6, 1), kRed);    // B1, expires today
  // The page marks batches as near expiry up to 60 days by default, so 89 days falls outside.
  EXPECT_NE(colour(5, 1), kBlue);   // G1, 89 days
  EXPECT_NE(colour(7, 0), kBlue);   // the row number keeps its colour
  EXPECT_EQ(core::program_values().stock_report_title, "全部库存试剂[明细]");

  tree().set_current_item(item("超下限试剂"));
  // Reagent lists have their own layout of 8 columns with the limit in the last one, and their
  // caption counts records without a sum of money.
  ASSERT_EQ(grid().column_count(), 8);
  EXPECT_EQ(grid().cell_text(0, 7), "报警下限值");
  EXPECT_EQ(column(1), QStringList({"丙肝抗体"}));
  EXPECT_EQ(colour(1, 7), kRed);
  EXPECT_EQ(caption(), "  〖低于库存下限的试剂〗共有1条库存记录。");
  EXPECT_EQ(core::program_values().query_grid_mode, "零库存模式");

  // Setting the page up again leaves the mode of the view the grid shows.
  page->relayout();
  EXPECT_EQ(core::program_values().query_grid_mode, "零库存模式");
}

TEST_F(StockQueryPageTest, ASumPastWhatATotalHoldsSaysNotCounted) {
  // A price typed into the quantity box: the batch shows its amount, the lists holding it cannot
  // sum it.
  exec_ok(db(),
          "INSERT INTO 库存表 (试剂ID, 批号, 有效期, 数量, 单价) VALUES (?, 'T', '2018-01-01', 1000000000, 100000)",
          {kGlucose});
  tree().set_current_item(item("全部库存试剂[明细]"));
  EXPECT_EQ(caption(), "  〖全部库存〗试剂共有8条库存记录,合计金额：未统计");
  // 1,000,000,000 x 100,000 is still shown exactly in its own row; only the sum over the list is
  // given up.
  EXPECT_TRUE(column(10).contains("100000000000000.00"));
  EXPECT_EQ(page->stock_total(), std::nullopt);  // what the report prints
  // A list without it sums.
  tree().set_current_item(item("已经过期试剂"));
  EXPECT_TRUE(caption().contains("合计金额：￥")) << caption().toStdString();
}

TEST_F(StockQueryPageTest, ABatchOfAReagentNotStoredCountsInTheCaptionAndThePrint) {
  const qint64 gone = StoreSeed(db()).reagent({.name = QStringLiteral("旧试剂")});
  exec_ok(db(), "INSERT INTO 库存表 (试剂ID, 批号, 有效期, 数量, 单价) VALUES (?, 'X1', '2018-01-01', 2, 5)", {gone});
  exec_ok(db(), "DELETE FROM 试剂信息表 WHERE 试剂ID = ?", {gone});
  tree().set_current_item(item("全部库存试剂[明细]"));
  // The orphaned batch adds 2 x 5 = 10 to the 2,535.13 of the seeded stock.
  EXPECT_EQ(caption(), "  〖全部库存〗试剂共有8条库存记录,合计金额：￥2,545.13");
  EXPECT_EQ(grid().cell_text(8, 1), QStringLiteral("试剂%1(已删除)").arg(gone));
  // The report's total comes from the exact amounts, so B2 brings in 2469.134 and not the 2469.13
  // that the caption adds. value_or(0) makes a missing total fail the comparison.
  EXPECT_NEAR(page->stock_total().value_or(0), 2545.134, 1e-9);  // what the report prints
}

TEST_F(StockQueryPageTest, RefusedUserChangesNothing) {
  // A list is shown while the user still has the right, so there is something the refusal must
  // leave alone.
  tree().set_current_item(item("零库存试剂"));
  core::session().current_user_name = QStringLiteral("张三");
  // The right for these views is the character at index 15, the only 0 in the text. The name is
  // set beforehand because the message quotes it.
  core::session().current_permission_text = QString(15, '1') + "0" + QString(17, '1');
  tree().set_current_item(item("已经过期试剂"));
  ASSERT_EQ(desktop->messages.size(), 1u);
  EXPECT_EQ(desktop->messages[0].text, "用户〖张三〗目前没有使用本功能的权限，如果要使用本功能请与管理员联系！");
  EXPECT_EQ(desktop->messages[0].title, "禾檀软件友情提示：");
  EXPECT_EQ(grid().column_count(), 8);
  EXPECT_EQ(caption(), "  〖零库存试剂〗共有1条库存记录。");
  EXPECT_EQ(core::program_values().stock_report_title, "零库存试剂");
}

// A stock list that cannot be read is no empty stock: the page says so and keeps the list, its
// caption and its print title as they were.
TEST_F(StockQueryPageTest, AListThatCannotBeReadIsSaidAndTheLastListStays) {
  tree().set_current_item(item("全部库存试剂[明细]"));
  ASSERT_EQ(grid().row_count(), 8);
  const QString shown = caption();
  // Takes the expected message and checks it together with all that the last good view left
  // behind: seven batches under the headings, the caption, the print title and the mode.
  const auto expect_kept = [&](const QString& message) {
    expect_read_failure_said(message);
    EXPECT_EQ(grid().row_count(), 8);
    EXPECT_EQ(caption(), shown);
    EXPECT_EQ(core::program_values().stock_report_title, "全部库存试剂[明细]");
    EXPECT_EQ(core::program_values().query_grid_mode, "非零库存模式");
  };

  ASSERT_TRUE(db().exec("ALTER TABLE 库存表 RENAME TO 库存表_gone"));
  // The three views cover a batch list, a limit list and the summary. They read different data, so
  // each must report its own failure.
  for (const QString view : {"已经过期试剂", "超下限试剂", "全部库存试剂[汇总]"}) {
    SCOPED_TRACE(view.toStdString());
    tree().set_current_item(item(view));
    expect_kept(kReadFailed);
  }
  // Changing the tab fills tree() with the categories, so indexes found on the first tab no longer
  // apply and the item is looked up again.
  page->高级选择夹_库存查询->setCurrentIndex(1);
  const int places = item("按存放地点查询");
  tree().open_item(places);
  // After a failed read the category has neither members nor the placeholder, and the grid still
  // shows the earlier list.
  EXPECT_EQ(tree().child_count(places), 0);
  expect_kept(kReadFailed);
  ASSERT_TRUE(db().exec("ALTER TABLE 库存表_gone RENAME TO 库存表"));

  if (!testing_support::on_postgresql()) return;
  // The server stopped: the database cannot be reached.
  page->高级选择夹_库存查询->setCurrentIndex(0);
  ASSERT_TRUE(stop_serving_database());
  tree().set_current_item(item("已经过期试剂"));
  expect_kept(kUnreachable);
  ASSERT_TRUE(serve_database_again());
  tree().set_current_item(item("零库存试剂"));
  EXPECT_TRUE(desktop->messages.empty());
  EXPECT_EQ(caption(), "  〖零库存试剂〗共有1条库存记录。");
}

TEST_F(StockQueryPageTest, CategoryTreeLoadsMembersOnEachExpansionAndRunsTheirView) {
  page->高级选择夹_库存查询->setCurrentIndex(1);
  const int places = item("按存放地点查询");
  // The item right after a category is its placeholder child, there until the category is opened.
  EXPECT_EQ(tree().item_caption(places + 1), "正在加载数据......");
  tree().open_item(places);
  // Collapsing and opening again reads the members a second time. The count must stay at three
  // places and not grow to six.
  tree().collapseAll();
  tree().open_item(places);
  EXPECT_EQ(tree().child_count(places), 3);
  // A category itself runs nothing.
  tree().set_current_item(places);
  EXPECT_EQ(caption(), "  请选择查询条件后单击“查询数据”！");
  tree().set_current_item(item("冷藏柜"));
  EXPECT_EQ(column(3), QStringList({"B1", "B2"}));
  // 50.00 + 2469.13 = 2519.13, without a thousands separator because this is the view of one
  // place.
  EXPECT_EQ(caption(), "  〖冷藏柜〗还有2条库存记录,合计金额：￥2519.13");
  EXPECT_EQ(core::program_values().stock_report_title, "〖存放地点〗冷藏柜");

  // Set up again on the second tab: the first tab and its tree come back together.
  page->setup_stock_query_subpage();
  EXPECT_EQ(page->高级选择夹_库存查询->currentIndex(), 0);
  tree().set_current_item(item("将要过期试剂"));
  // B2 has 1 day left, C1 59 and C2 60; G1 with 89 is outside the limit. The order is by reagent,
  // not by date, so 丙肝 comes before 乙肝.
  EXPECT_EQ(column(3), QStringList({"C1", "C2", "B2"}));  // 60 days by default
  EXPECT_EQ(colour(1, 1), kBlue);
}

}  // namespace
