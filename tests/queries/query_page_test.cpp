/*
 * Drives the movement query page over a seeded database and checks what it then shows: grid rows,
 * caption, tree items, message boxes and stored column widths. The fixture builds the page in a
 * fake frame and enters it, so a test begins on the receipts sub-page with no query run yet. Tests
 * act through the widgets and read the outcome from one grid and one caption, which the query
 * button and the tree both fill. Program values and the session's permission text are global state
 * the page reads, so they have to be set before the action that depends on them.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <memory>

#include "core/installation.h"
#include "core/program_values.h"
#include "core/session.h"
#include "platform/combo.h"
#include "platform/date_box.h"
#include "platform/desktop.h"
#include "platform/grid.h"
#include "platform/ini_file.h"
#include "platform/tree.h"
#include "queries/query_page.h"
#include "movement_store.h"
#include "support/fake_frame.h"
#include "support/fixture.h"

using queries::QueryPage;
using namespace queries_test;

namespace {

class QueryPageTest : public testing_support::AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    s = seed_movements(db());
    // enter_page opens the sub-page recorded here: 1 leads to receipts, 2 to stock. The page
    // number starts at 0 so that finding 1 later proves the page wrote it.
    core::program_values().last_query_kind = 1;
    core::program_values().current_query_page = 0;
    frame_ = std::make_unique<testing_support::FakeFrame>(db());
    page = new QueryPage(*frame_, &frame_->window());
    frame_->window().show();
    page->enter_page();
  }

  void TearDown() override {
    // The frame was built over db(), so it goes before the base fixture takes the database down.
    frame_.reset();
    AppFixture::TearDown();
  }

  platform::Grid& grid() { return *page->高级表格_出入库查询; }
  platform::Tree& tree() { return *page->树型框_出入库查询; }
  QString caption() { return page->标签_查询信息->text(); }
  // Row 0 of the grid holds the headings, so an empty list has a row count of 1 and gives 0 here.
  int rows() { return grid().row_count() - 1; }

  QStringList column(int c) {
    QStringList out;
    for (int r = 1; r < grid().row_count(); ++r) out << grid().cell_text(r, c);
    return out;
  }

  // ASSERT_GE needs a function returning void, and a failure leaves only this helper, not the
  // calling test. It stops an unknown text from selecting index -1, which would clear the combo
  // box and quietly drop the condition.
  static void choose(platform::ComboBox* combo, const QString& text) {
    const int i = combo->findText(text);
    ASSERT_GE(i, 0) << text.toStdString();
    combo->setCurrentIndex(i);
  }

  void choose_mode(int mode) {
    page->组合框_出入库查询组织方式->setCurrentIndex(mode);
    // Qt sends activated only for a choice made by the user, so the signal is emitted by hand
    // after the index is set.
    emit page->组合框_出入库查询组织方式->activated(mode);
  }

  // Indexes run through the whole tree from top to bottom, children right after their parent.
  // Passing a year's index as from keeps a month name from being found under an earlier year.
  // Filling a branch shifts the indexes below it, so look items up after opening what lies above
  // them.
  int item(const QString& caption, int from = 0) {
    for (int i = from; i < tree().count_items(); ++i)
      if (tree().item_caption(i) == caption) return i;
    ADD_FAILURE() << "no tree item " << caption.toStdString();
    return -1;
  }

  QStringList children(int index) {
    QStringList out;
    const QTreeWidgetItem* parent = tree().item_at(index);
    for (int i = 0; parent && i < parent->childCount(); ++i) out << parent->child(i)->text(0);
    return out;
  }

  void open(int index) {
    // Collapsing first makes a second call a new expansion, so the branch is read again even if it
    // was already open.
    tree().collapseItem(tree().item_at(index));
    tree().open_item(index);
  }

  MovementStore s;
  std::unique_ptr<testing_support::FakeFrame> frame_;
  QueryPage* page = nullptr;
};

TEST_F(QueryPageTest, EachCriterionNarrowsTheListAndTheTitleNamesIt) {
  EXPECT_EQ(frame_->shown_tab, 4);
  EXPECT_EQ(frame_->selected_label, "标签_报表查询");
  EXPECT_EQ(core::program_values().current_query_page, 1);
  // The period offered at the start runs from the first of the month to the current day of the
  // fixture, 2017-03-11.
  EXPECT_EQ(page->日期框_起始时间->date(), QDate(2017, 3, 1));
  EXPECT_EQ(page->日期框_终止时间->date(), QDate(2017, 3, 11));

  page->按钮_确定查询->click();  // 本月 of March 2017, no list chosen
  // The total is that of the amounts in column 9: 50.00 + 1.00 + 100.60 = 151.60. The tree's list
  // for the same month also holds a receipt whose reagent has left the catalogue, and so comes to
  // 152.60.
  EXPECT_EQ(caption(), "  〖2017年3月〗入库试剂记录共：3条，合计金额：￥151.60");
  EXPECT_EQ(grid().column_count(), 18);
  EXPECT_EQ(grid().cell_text(0, 17), "操作人员");
  EXPECT_EQ(column(2), (QStringList{"乙肝表面抗原", "乙肝表面抗原", "血糖试剂"}));
  EXPECT_EQ(column(9), (QStringList{"50.00", "1.00", "100.60"}));

  choose(page->组合框_试剂供应商, "甲公司");
  page->按钮_确定查询->click();
  EXPECT_EQ(caption(), "  〖2017年3月〗由甲公司提供的入库试剂记录共：1条，合计金额：￥50.00");

  // The supplier chosen above stays in force, so this query combines supplier, reagent and the
  // previous month, and the title names all three. The caption groups thousands (1,234.50) while
  // the cell does not (1234.50).
  page->单选框_上月->setChecked(true);
  choose(page->组合框_试剂名称, "丙肝抗体");
  page->按钮_确定查询->click();
  EXPECT_EQ(caption(), "  〖2017年2月〗由甲公司提供的丙肝抗体入库试剂记录共：1条，合计金额：￥1,234.50");
  EXPECT_EQ(column(9), QStringList{"1234.50"});

  // The empty first item takes a list's condition away.
  choose(page->组合框_试剂供应商, "");
  choose(page->组合框_试剂名称, "");
  page->单选框_不限时间->setChecked(true);
  page->按钮_确定查询->click();
  EXPECT_EQ(rows(), 6);
  EXPECT_TRUE(caption().startsWith("  〖所有时间〗入库试剂记录共：6条"));
}

TEST_F(QueryPageTest, RefusedRightsShowNoMovementsInListOrTree) {
  // One character stands for one right. The 0 at index 12 refuses receipt queries; the ones around
  // it leave the other rights granted, which the issue tree at the end relies on.
  core::session().current_permission_text = QString(12, '1') + "0" + QString(20, '1');
  // The tree was filled when the page was entered, so the sub-page is set up again to read it
  // under the new rights. This says nothing to the user; the single message counted below comes
  // from the button.
  page->setup_inbound_query_subpage();
  EXPECT_EQ(tree().count_items(), 1);  // the root alone
  page->按钮_确定查询->click();
  ASSERT_EQ(desktop->messages.size(), 1u);
  EXPECT_EQ(desktop->messages[0].text, "用户〖管理员〗目前没有入库查询的权限，如果要使用本功能请与管理员联系！");
  EXPECT_EQ(desktop->messages[0].title, "禾檀软件友情提示：");
  EXPECT_EQ(desktop->messages[0].flags, platform::kIconInformation);
  EXPECT_EQ(caption(), "  请选择查询条件后单击“查询数据”！");
  EXPECT_EQ(grid().row_count(), 1);

  // Issues stay open to the same user.
  page->单选框_出库查询->click();
  EXPECT_EQ(children(0), QStringList{"2017年"});
}

TEST_F(QueryPageTest, InvertedCustomPeriodIsRefused) {
  page->按钮_确定查询->click();
  // The refused query must leave the earlier result in place, so there has to be one with a known
  // caption and three rows.
  const QString before = caption();
  page->单选框_自定义时间->setChecked(true);
  page->日期框_起始时间->set_date(QDate(2017, 3, 10));
  page->日期框_终止时间->set_date(QDate(2017, 3, 1));
  page->按钮_确定查询->click();
  ASSERT_EQ(desktop->messages.size(), 1u);
  EXPECT_EQ(desktop->messages[0].title, "禾檀软件友情提示：");
  EXPECT_EQ(caption(), before);
  EXPECT_EQ(rows(), 3);

  // Equal dates are a valid period of one day: both ends are included, and the receipt of 5 March
  // is found.
  page->日期框_起始时间->set_date(QDate(2017, 3, 5));
  page->日期框_终止时间->set_date(QDate(2017, 3, 5));
  page->按钮_确定查询->click();
  EXPECT_EQ(caption(), "  〖2017-3-5→2017-3-5〗入库试剂记录共：1条，合计金额：￥50.00");
}

TEST_F(QueryPageTest, TreeByDepartmentListsAMonthsIssuesAndThoseWithoutDepartment) {
  page->按钮_确定查询->click();
  page->单选框_出库查询->click();
  // Switching the kind of movement empties the grid down to its headings and puts the prompt back,
  // so receipts never stand under the issue headings.
  EXPECT_EQ(grid().row_count(), 1);
  EXPECT_EQ(caption(), "  请选择查询条件后单击“查询数据”!");
  EXPECT_EQ(page->标签_查询方式->text(), "出库查询组织方式:");
  ASSERT_EQ(page->组合框_出入库查询组织方式->count(), 3);

  choose_mode(1);
  EXPECT_EQ(tree().item_caption(0), "按领取部门组织查询");
  EXPECT_EQ(children(0), QStringList{"2017年"});
  const int year = item("2017年");
  // An unopened year holds one placeholder child, which makes it expandable. Opening the year
  // replaces it with the months that have issues.
  EXPECT_EQ(children(year), QStringList{"正在读取...."});
  open(year);
  EXPECT_EQ(children(year), (QStringList{"2月", "3月"}));
  open(year);  // read afresh, each month once
  EXPECT_EQ(children(year), (QStringList{"2月", "3月"}));
  const int march = item("3月", year);
  open(march);
  // Issues without a department are gathered under a child with an empty caption, listed before
  // the named departments.
  EXPECT_EQ(children(march), (QStringList{"", "检验科"}));

  tree().set_current_item(item("检验科", march));
  EXPECT_EQ(caption(), "2017年3月领取部门为〖检验科〗共有1条试剂信息,金额总计：￥20.00");
  EXPECT_EQ(grid().column_count(), 16);
  EXPECT_EQ(column(5), QStringList{"检验科"});
  EXPECT_EQ(column(6), QStringList{"张三"});

  tree().set_current_item(march + 1);  // the empty leaf
  EXPECT_EQ(rows(), 2);
  EXPECT_EQ(caption(), "2017年3月领取部门为〖〗共有2条试剂信息,金额总计：￥20.00");

  tree().set_current_item(march);
  // The month adds up its two leaves: 1 + 2 rows and 20.00 + 20.00 = 40.00.
  EXPECT_EQ(caption(), "2017年3月共有3条试剂出库信息,金额总计：￥40.00");
  EXPECT_EQ(grid().cell_text(1, 8), "10.00");

  tree().set_current_item(0);
  EXPECT_EQ(caption(), " 请选择出库查询条件");
  EXPECT_EQ(grid().row_count(), 1);
  EXPECT_EQ(grid().cell_text(0, 1), "出库日期");
}

TEST_F(QueryPageTest, ReceivingTreeFootsTheAmountsAsShown) {
  const int year = item("2017年");
  open(year);
  const int march = item("3月", year);
  open(march);
  EXPECT_EQ(children(march).size(), 4);  // the month's slips
  tree().set_current_item(march);
  EXPECT_EQ(grid().column_count(), 21);
  // The receipt of a reagent that left the catalogue is listed with empty reagent cells; the
  // price of 1.006 shows as 1.01 and its amount as 100.60, which the total adds.
  EXPECT_EQ(column(2), (QStringList{"乙肝表面抗原", "", "乙肝表面抗原", "血糖试剂"}));
  EXPECT_EQ(column(8).value(3), "1.01");
  EXPECT_EQ(column(10).value(3), "100.60");
  // item() counts rows without the heading row, so item(3, 10) is the cell that
  // column(10).value(3) read. The mask removes the vertical part of the alignment before
  // comparing.
  EXPECT_EQ(grid().item(3, 10)->textAlignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
  EXPECT_EQ(caption(), "2017年3月共有4条试剂入库信息,金额总计：￥152.60");

  // A reagent without a maker row still shows its own cells.
  const int year2016 = item("2016年");
  // A year can be selected without being opened; its list covers the whole year.
  tree().set_current_item(year2016);
  EXPECT_EQ(column(2), QStringList{"HIV抗体"});
  EXPECT_EQ(column(6), QStringList{""});
  EXPECT_EQ(caption(), "2016年共有1条试剂入库信息,金额总计：￥3.00");
}

TEST_F(QueryPageTest, WidthsAreKeptUnderTheLayoutShown) {
  page->单选框_报损查询->click();
  tree().set_current_item(item("2017年"));
  grid().set_column_width(3, 99);
  // The width was set from code, so the signal that makes the page store its widths is emitted by
  // hand.
  emit grid().column_width_changed(3);
  auto widths = [](const QString& section) {
    // The file is opened anew on each call, so the check sees what has been stored. The value is a
    // comma-separated list with one width per column, hence 17 or 18 entries depending on the
    // layout.
    return platform::IniFile(core::settings_ini_path()).read(section, "列宽").split(',');
  };
  const QStringList loss = widths("报损试剂信息列表");
  EXPECT_EQ(loss.size(), 17);
  EXPECT_EQ(loss.value(3), "99");

  page->按钮_确定查询->click();
  // The grid now has the query list's layout, so the widths go to that section and the 99 stored
  // for the loss layout must survive.
  emit grid().column_width_changed(3);
  EXPECT_EQ(widths("出入库查询列表").size(), 18);
  EXPECT_EQ(widths("报损试剂信息列表").value(3), "99");

  // The stored list comes back with the layout.
  tree().set_current_item(item("2017年"));
  EXPECT_EQ(grid().column_width(3), 99);
}

TEST_F(QueryPageTest, OtherSubPagesLeaveTheMovementGridAsItWas) {
  page->按钮_确定查询->click();
  page->单选框_库存查询->click();
  EXPECT_EQ(core::program_values().current_query_page, 4);
  EXPECT_EQ(core::program_values().last_query_kind, 2);
  EXPECT_EQ(page->高级选择夹_查询->currentIndex(), 1);
  // The stock sub-page has a grid of its own; the three receipts stay until a movement kind is
  // chosen again, which empties the list.
  EXPECT_EQ(rows(), 3);

  // Coming back to the page returns to the stock sub-page; a re-layout to the one recorded.
  page->enter_page();
  EXPECT_EQ(page->高级选择夹_查询->currentIndex(), 1);
  page->单选框_入库查询->click();
  EXPECT_EQ(rows(), 0);
  EXPECT_EQ(core::program_values().last_query_kind, 1);
  EXPECT_EQ(page->高级选择夹_查询->currentIndex(), 0);
}

TEST_F(QueryPageTest, TypingNarrowsTheReagentList) {
  EXPECT_EQ(page->组合框_试剂名称->count(), 6);  // the empty item and five moved reagents
  page->编辑框_试剂查询名称检索拼音->setText("t");
  // Counts include the empty item, so 5 means four reagents and 4 means three.
  EXPECT_EQ(page->组合框_试剂名称->count(), 5);
  page->选择框_出入库检索->setChecked(false);
  // Setting an identical text would signal no change. The other letter case makes the list read
  // again with the box unchecked.
  page->编辑框_试剂查询名称检索拼音->setText("T");
  EXPECT_EQ(page->组合框_试剂名称->count(), 4);
  EXPECT_EQ(page->组合框_试剂名称->findText("停用试剂"), -1);
}

// A movement list, the tree or a criteria list that cannot be read is no list without movements:
// the page says so, once for each action, and the grid keeps what it showed.
TEST_F(QueryPageTest, ListsThatCannotBeReadAreSaidOnceAndTheGridStays) {
  // Three rows must be on show first, otherwise a list that was kept could not be told from one
  // that was emptied.
  page->按钮_确定查询->click();
  ASSERT_EQ(rows(), 3);
  const QString shown = caption();
  const auto expect_said = [&](const QString& message) {
    expect_read_failure_said(message);
    EXPECT_EQ(rows(), 3);
    EXPECT_EQ(caption(), shown);
  };
  const auto each_action = [&](const QString& message) {
    page->按钮_确定查询->click();
    expect_said(message);
    page->enter_page();  // the criteria lists and the tree's years
    expect_said(message);
    EXPECT_EQ(tree().count_items(), 1);
    page->编辑框_试剂查询名称检索拼音->setText("Y");
    expect_said(message);
    page->编辑框_试剂查询名称检索拼音->clear();
    // Clearing the search box reads the list once more and fails too. That message is dropped so
    // the next round starts from none.
    desktop->messages.clear();
  };

  // The movements and their kept totals, which the reagent lists read.
  ASSERT_TRUE(db().exec("ALTER TABLE 试剂变动 RENAME TO 试剂变动_gone"));
  ASSERT_TRUE(db().exec("ALTER TABLE 试剂变动总计 RENAME TO 试剂变动总计_gone"));
  {
    SCOPED_TRACE("a failed read");
    each_action(testing_support::kReadFailed);
  }
  ASSERT_TRUE(db().exec("ALTER TABLE 试剂变动_gone RENAME TO 试剂变动"));
  ASSERT_TRUE(db().exec("ALTER TABLE 试剂变动总计_gone RENAME TO 试剂变动总计"));

  // Only a database server can be stopped, so with any other database the test ends here.
  if (!testing_support::on_postgresql()) return;
  ASSERT_TRUE(stop_serving_database());
  {
    SCOPED_TRACE("the server stopped");
    each_action(testing_support::kUnreachable);
  }
  ASSERT_TRUE(serve_database_again());
  page->enter_page();
  page->按钮_确定查询->click();
  EXPECT_TRUE(desktop->messages.empty());
  // The root, the years 2017 and 2016, and one placeholder under each year make five.
  EXPECT_EQ(tree().count_items(), 5);
}

}  // namespace
