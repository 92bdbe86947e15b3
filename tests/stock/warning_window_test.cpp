/*
 * Checks the store's warning window and the department's one against a seeded database: counts in
 * the tree, rows listed, captions, saved column widths and layout. The tests put in batches, order
 * lines or certificates dated around one fixed day, open a window, turn its tabs or tree items,
 * then read widgets and database back. Grid row 0 is the heading, so a row count of 2 means one
 * warning. Messages and their answers pass through the fixture's desktop, whose clock also moves
 * the day on. Opening a window already reads its first list, so the rows it should show go in
 * before that.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QSizeGrip>
#include <QTabWidget>
#include <QTest>

#include "catalogue/pictures.h"
#include "core/installation.h"
#include "core/program_values.h"
#include "core/session.h"
#include "platform/cut_text_tips.h"
#include "platform/date_box.h"
#include "support/day_clock.h"
#include "platform/grid.h"
#include "platform/ini_file.h"
#include "platform/tree.h"
#include "stock/department_warning_window.h"
#include "stock/warning_window.h"
#include "support/fixture.h"
#include "support/store_seed.h"

using namespace stock;
using namespace testing_support;

namespace {

// The expected dates, counts and colours hold only while the windows take this day as today.
// Batches are dated relative to it, so kToday.addDays(-1) reads 2017-03-10 in the lists.
const QDate kToday(2017, 3, 11);

// Takes the captions in index order with the root at 0, so one comparison covers names, counts and
// order together.
QStringList tree_items(const platform::Tree& tree) {
  QStringList out;
  for (int i = 0; i < tree.count_items(); ++i) out << tree.item_caption(i);
  return out;
}

// Takes the cells across the full width, so a comparison also fails when the grid has a column too
// many or too few.
QStringList row_texts(const platform::Grid& grid, int row) {
  QStringList out;
  for (int c = 0; c < grid.column_count(); ++c) out << grid.cell_text(row, c);
  return out;
}

// Gives each test the seeded store with a near-expiry span of 30 days, and helpers to receive
// batches and to read saved widths. The globals live inside the base fixture's own set-up and
// tear-down.
class WarningWindowTest : public AppFixture {
 protected:
  // The base fixture comes first, since the seeding works on its db(). The 30 days are the border
  // that the batches of 29 and 31 days lie on either side of.
  void SetUp() override {
    AppFixture::SetUp();
    core::init_globals();
    seed_store(db());
    core::session().near_expiry_days = 30;
  }
  // Undoes SetUp in reverse: the globals go while the base fixture still stands.
  void TearDown() override {
    core::release_globals();
    AppFixture::TearDown();
  }
  // The batch number is made from the quantity, 4 giving B4, so a listed row tells which call put
  // it in. Two calls with the same quantity share a number.
  void batch(qint64 reagent, const QDate& expiry, double quantity, double price = 12.5) {
    StoreSeed(db()).receive({.reagent = reagent, .supplier = kSupplierJia, .batch = "B" + QString::number(quantity),
                             .expiry = expiry, .quantity = quantity, .price = price});
  }
  // Opens the settings file anew, so the widths compared are those written to the file and not
  // those the grid holds.
  QString ini_widths(const QString& key) {
    return platform::IniFile(core::settings_ini_path()).read(key, QStringLiteral("列宽"));
  }
};

// Fills every class but the upper limit, then walks the tree and checks that the one grid is laid
// out and filled anew for each list chosen.
TEST_F(WarningWindowTest, StockPageCountsEachClassAndListsItsRows) {
  // Hepatitis B holds 4 + 7 = 11. With the lower limit of 12 set below it stands among the low
  // stocks as well as among the expired.
  batch(kHepatitisB, kToday.addDays(-1), 4);
  batch(kHepatitisB, kToday.addDays(100), 7);
  // 29 days lie within the 30, so this batch is near expiry; its 2 at 3 yuan make the 6.00
  // expected below.
  batch(kGlucose, kToday.addDays(29), 2, 3);
  batch(kGlucose, kToday.addDays(31), 1);     // past the 30 days: not near expiry
  batch(kHepatitisC, kToday.addDays(90), 1);  // no class
  exec_ok(db(), "UPDATE 试剂信息表 SET 下限 = 12 WHERE 试剂ID = ?", {kHepatitisB});

  WarningWindow w;
  ASSERT_TRUE(w.connected());
  EXPECT_EQ(w.windowTitle(), "警示窗口");
  EXPECT_EQ(w.标签_中->text(), "试剂警示信息");
  // The zero-stock class counts the HIV antibody, for which no batch was received above.
  EXPECT_EQ(tree_items(*w.树型框_警示信息), QStringList({"试剂警示信息", "失效试剂[1]种", "近效试剂[1]种",
                                                        "超下限试剂[1]种", "超上限试剂[0]种", "零库存试剂[1]种"}));
  // Opens on the expired list, red from column 1 on.
  EXPECT_EQ(w.标签_警示信息提示->text(), "  失效试剂[1]种");
  platform::Grid& grid = *w.高级表格1;
  ASSERT_EQ(grid.row_count(), 2);
  // The amount is quantity times price, 4 × 12.50 = 50.00. The batch of 7 is the same reagent but
  // not expired, so it must not join this row.
  EXPECT_EQ(row_texts(grid, 1), QStringList({"1", "乙肝表面抗原", "48人份", "B4", "2017-03-10", "科华生物", "4",
                                             "12.50", "盒", "￥50.00", "免疫"}));
  // item() counts rows without the heading, so item(0, 1) is the name cell that cell_text(1, 1)
  // reads.
  EXPECT_EQ(grid.item(0, 1)->foreground().color(), QColor(Qt::red));
  EXPECT_EQ(core::program_values().warning_mode, "失效模式");
  // Column 1 is the second column, so the 99 must come back as the second number of the saved
  // list.
  grid.set_column_width(1, 99);
  w.save_warning_list_widths();
  EXPECT_EQ(ini_widths("失效提示列宽"), "32,99,75,75,98,60,45,43,43,51,60");

  w.树型框_警示信息->set_current_item(2);
  ASSERT_EQ(grid.row_count(), 2);
  EXPECT_EQ(grid.cell_text(1, 1), "血糖试剂");
  EXPECT_EQ(grid.cell_text(1, 9), "￥6.00");
  EXPECT_EQ(grid.item(0, 1)->foreground().color(), QColor(Qt::blue));

  w.树型框_警示信息->set_current_item(3);
  EXPECT_EQ(grid.cell_text(0, 7), "报警下限值");
  // The limits list adds up a reagent's batches, the expired one included: 11 on hand against the
  // limit of 12.
  EXPECT_EQ(row_texts(grid, 1), QStringList({"1", "乙肝表面抗原", "48人份", "科华生物", "免疫", "11", "盒", "12"}));
  EXPECT_EQ(core::program_values().warning_mode, "高低库存");

  // Zero stock shares the eight-column layout of the limits list, so its widths are saved under
  // that layout's key and the expired list keeps its own eleven.
  w.树型框_警示信息->set_current_item(5);
  EXPECT_EQ(row_texts(grid, 1), QStringList({"1", "HIV抗体", "20人份", "", "免疫", "0", "盒", ""}));
  grid.set_column_width(0, 50);
  w.save_warning_list_widths();
  EXPECT_EQ(ini_widths("高低库存列宽"), "50,89,85,82,94,55,45,77");

  // The root changes only the caption.
  w.树型框_警示信息->set_current_item(0);
  // The grid still holds the zero-stock row read before, since the root stands for no list of its
  // own.
  EXPECT_EQ(w.标签_警示信息提示->text(), "  试剂警示信息");
  EXPECT_EQ(grid.cell_text(1, 1), "HIV抗体");

  // Turning back to the page counts afresh and shows the expired list again.
  batch(kHepatitisC, kToday.addDays(-3), 1);
  // The root was the current item until now, so the item 1 found current below was chosen by the
  // page when it came back, not left over.
  w.高级选择夹_警示信息->setCurrentIndex(1);
  w.高级选择夹_警示信息->setCurrentIndex(0);
  EXPECT_EQ(w.树型框_警示信息->item_caption(1), "失效试剂[2]种");
  EXPECT_EQ(w.树型框_警示信息->current_item(), 1);
  EXPECT_EQ(grid.row_count(), 3);
}

// Walks two short orders to completion: the filling is declined once, then done order by order
// until the list is empty and the button has nothing left to do.
TEST_F(WarningWindowTest, ShortagePageListsShortLinesAndMarksTheOrderArrived) {
  // The arrived quantity is a QVariant so that a line can go in with NULL, meaning no arrival
  // recorded.
  auto line = [&](const QString& order, double ordered, QVariant arrived, int reagent) {
    exec_ok(db(),
            "INSERT INTO 订单明细 (订单号, 试剂ID, 供应商ID, 拟采购量, 到货数量, 单价, 序号) VALUES (?, ?, ?, ?, ?, 2.5, 1)",
            {order, reagent, kSupplierYi, ordered, arrived});
  };
  // 6 of 10 arrived, so 4 are missing and the list shows -4.
  line("[订]A", 10, 6, kGlucose);
  line("[订]A", 5, QVariant(), kHepatitisB);  // no arrival recorded: no shortage
  line("[订]B", 3, 1, kHepatitisC);

  WarningWindow w;
  w.高级选择夹_警示信息->setCurrentIndex(1);
  EXPECT_EQ(tree_items(*w.树型框_缺货警示), QStringList({"订单缺货警示信息", "[订]A", "[订]B"}));
  platform::Grid& grid = *w.高级表格_订单缺货;
  ASSERT_EQ(grid.row_count(), 2);
  // Only the first 12 cells are compared. The amount prices what arrived, 6 × 2.50 = 15.00, not
  // the 10 ordered.
  const QStringList row = row_texts(grid, 1);
  EXPECT_EQ(row.mid(0, 12), QStringList({"1", "血糖试剂", "500ml", "科华生物", "乙公司", "生化", "10", "6", "-4", "2.50",
                                         "瓶", "15.00"}));
  EXPECT_EQ(w.标签_缺货提示->text(), "  订单[[订]A]缺货试剂有1条");
  EXPECT_FALSE(w.按钮_补齐到货->toolTip().isEmpty());

  // The queued No answers the question the next click asks, and the arrived quantity must stay at
  // 6.
  desktop->message_answers.push_back(platform::kAnswerNo);
  w.按钮_补齐到货->click();
  EXPECT_EQ(db().scalar("SELECT 到货数量 FROM 订单明细 WHERE 试剂ID = ?", {kGlucose}).toDouble(), 6);

  // With no answer queued the question goes through as agreed: messages[0] is the question,
  // messages[1] the report of success. Clearing first keeps the declined question out of the
  // count.
  desktop->messages.clear();
  w.按钮_补齐到货->click();
  ASSERT_EQ(desktop->messages.size(), 2u);
  EXPECT_EQ(desktop->messages[1].text, "采购订单[[订]A]缺货试剂已按拟采购数量补货验收成功！");
  EXPECT_EQ(desktop->messages[1].title, "禾檀软件友情提示：");
  EXPECT_EQ(db().scalar("SELECT 到货数量 FROM 订单明细 WHERE 试剂ID = ?", {kGlucose}).toDouble(), 10);
  // Order A leaves the tree although its second line still has no arrival, because NULL is no
  // shortage. The grid moves on to order B by itself.
  EXPECT_EQ(tree_items(*w.树型框_缺货警示), QStringList({"订单缺货警示信息", "[订]B"}));
  EXPECT_EQ(grid.cell_text(1, 1), "丙肝抗体");

  // B was the last short order. With none left to choose, the caption falls back on the root's
  // text and a count of 0.
  w.按钮_补齐到货->click();
  EXPECT_EQ(tree_items(*w.树型框_缺货警示), QStringList({"订单缺货警示信息"}));
  EXPECT_EQ(grid.row_count(), 1);
  EXPECT_EQ(w.标签_缺货提示->text(), "  订单[订单缺货警示信息]缺货试剂有0条");
  desktop->messages.clear();
  // An empty list ends in a single message, with no question before it.
  w.按钮_补齐到货->click();
  ASSERT_EQ(desktop->messages.size(), 1u);
  EXPECT_EQ(desktop->last_message(), "表格中没有缺货警示信息内容，无法执行此操作！");
}

// Follows a supplier's expired tax certificate from the list through picture and date to the save,
// then a manufacturer's licence without a picture, then a kind that lists nothing.
TEST_F(WarningWindowTest, CertificatePageShowsRenewsAndGuardsExpiredDocuments) {
  // The stored path has to lead to a picture the box can load, so a small one is written into the
  // run's directory.
  QImage image(20, 20, QImage::Format_RGB32);
  image.fill(Qt::red);
  const QString picture = run_dir() + "/tax.png";
  ASSERT_TRUE(image.save(picture, "PNG"));
  // The tax certificate ran out yesterday and the organisation code runs to tomorrow, so one
  // supplier serves both the listed and the unlisted case.
  const qint64 supplier = db().insert("INSERT INTO 供应商 (名称, 税务登记, 税务效期, 组织效期) VALUES ('康达', ?, ?, ?)",
                                      {picture, kToday.addDays(-1), kToday.addDays(1)});
  // An expiry of today already counts as expired: this manufacturer is listed below.
  exec_ok(db(), "UPDATE 厂商 SET 营业效期 = ? WHERE 厂商ID = 1", {kToday});

  WarningWindow w;
  w.高级选择夹_警示信息->setCurrentIndex(2);
  EXPECT_EQ(w.树型框_证书过期->count_items(), 10);
  EXPECT_EQ(w.树型框_证书过期->item_caption(4), "供应商-税务登记证");
  platform::Grid& grid = *w.高级表格_证件过期;
  EXPECT_EQ(grid.column_count(), 1);

  w.树型框_证书过期->set_current_item(2);  // the organisation code is still valid
  EXPECT_EQ(w.标签_警示信息提示2->text(), "  [供应商-组织机构代码证]过期信息共有 0 条.");
  w.树型框_证书过期->set_current_item(4);
  EXPECT_EQ(w.标签_警示信息提示2->text(), "  [供应商-税务登记证]过期信息共有 1 条.");
  // The last cell carries the record's own ID, here the one the insert returned.
  EXPECT_EQ(row_texts(grid, 1), QStringList({"1", "康达", "2017-03-10", QString::number(supplier)}));
  EXPECT_EQ(w.certificate_picture_path(), picture);
  EXPECT_TRUE(w.图片框_证件->has_picture());
  EXPECT_EQ(w.日期框1->date(), kToday.addDays(-1));

  // Cancelling the file dialog keeps the stored path; the save needs the supplier right.
  w.按钮_更换图片->click();
  EXPECT_EQ(w.certificate_picture_path(), picture);
  // The new date stands only in the box until a save succeeds, so the refused save below must
  // leave 2017-03-10 in the table.
  w.日期框1->set_date(kToday.addYears(2));
  // Character 1 of the permission text is the right checked here: 0 refuses the save, 1 set again
  // below lets the same click through.
  core::session().current_permission_text[1] = '0';
  w.按钮_保存信息->click();
  EXPECT_EQ(desktop->last_message(), "用户〖管理员〗目前没有使用本功能的权限，如果要使用本功能请与管理员联系！");
  EXPECT_EQ(db().scalar("SELECT 税务效期 FROM 供应商 WHERE 供应商ID = ?", {supplier}).toString(), "2017-03-10 00:00:00");
  core::session().current_permission_text[1] = '1';
  w.按钮_保存信息->click();
  EXPECT_EQ(desktop->last_message(), "恭喜你,证件信息修改成功!");
  EXPECT_EQ(desktop->messages.back().title, "禾檀软件友情提示:");
  const auto stored = db().query("SELECT 税务登记, 税务效期 FROM 供应商 WHERE 供应商ID = ?", {supplier});
  EXPECT_EQ(stored.text(0, 0), picture);
  // Today plus two years, stored with a midnight time; the untouched picture path is kept beside
  // it.
  EXPECT_EQ(stored.text(0, 1), "2019-03-11 00:00:00");
  EXPECT_EQ(grid.row_count(), 2);  // the list is not refreshed

  // A manufacturer's expiry as a Chinese date; the picture of an empty path clears the box.
  w.树型框_证书过期->set_current_item(7);
  EXPECT_EQ(row_texts(grid, 1), QStringList({"1", "科华生物", "2017年3月11日", "1"}));
  EXPECT_FALSE(w.图片框_证件->has_picture());
  desktop->messages.clear();
  w.preview_certificate_picture();
  EXPECT_EQ(desktop->last_message(), "没有可预览的图片信息，请导入照片后再预览！");

  // A kind without documents keeps the last picture and date.
  w.树型框_证书过期->set_current_item(1);
  EXPECT_EQ(grid.row_count(), 1);
  // The box still shows the manufacturer's date from the list before. The save therefore has to go
  // by the empty list, not by the filled box, and refuses.
  EXPECT_EQ(w.日期框1->date(), kToday);
  w.按钮_保存信息->click();
  EXPECT_EQ(desktop->last_message(), "左表中没有可修改证件信息内容!");
  EXPECT_EQ(desktop->messages.back().title, "信息：");
}

// Checks the three lists of one department, their captions and totals, then that resizing reads
// nothing again and that a total too large is not shown as a figure.
TEST_F(WarningWindowTest, DepartmentWindowListsTheDepartmentsWarnings) {
  core::Session& s = core::session();
  s.current_department_id = 7;
  s.current_department_name = "生化室";
  // Writes stock rows straight into the department table, each with batch number P. The department
  // is a parameter so that a row of department 8 can show that the lists keep to the session's
  // department 7.
  auto held = [&](int department, int reagent, const QDate& expiry, double quantity, double price) {
    exec_ok(db(), "INSERT INTO 部门库存 (部门ID, 试剂ID, 批号, 有效期, 数量, 单价) VALUES (?, ?, 'P', ?, ?, ?)",
            {department, reagent, expiry, quantity, price});
  };
  // 2 × 500 + 1 × 250 = 1250 is the total of the expired list; the row of department 8 must not
  // add its 1.
  held(7, kGlucose, kToday.addDays(-1), 2, 500);
  held(7, kHepatitisB, kToday.addDays(-5), 1, 250);
  held(8, kHepatitisC, kToday.addDays(-5), 1, 1);
  held(7, kHepatitisC, kToday.addDays(1), 1, 1234.5);
  // A movement for the department with no stock row beside it makes the HIV antibody a zero stock
  // there.
  exec_ok(db(), "INSERT INTO 试剂变动 (变动标志, 试剂ID, 库存部门ID) VALUES ('2', ?, 7)", {kHiv});

  DepartmentWarningWindow w;
  ASSERT_TRUE(w.connected());
  w.show();
  EXPECT_EQ(w.windowTitle(), "警示窗口");
  EXPECT_EQ(w.标签_中->text(), "试剂警示信息[生化室]");
  EXPECT_EQ(tree_items(*w.树型框_警示信息), QStringList({"生化室试剂警示信息", "已过期试剂", "将失效试剂", "零库存试剂"}));
  platform::Grid& grid = *w.高级表格1;
  EXPECT_EQ(w.标签_警示信息提示->text(), "   [生化室]--[已过期试剂]2条，金额合计为：￥1,250.00。");
  ASSERT_EQ(grid.row_count(), 3);
  EXPECT_EQ(row_texts(grid, 1), QStringList({"1", "血糖试剂", "500ml", "P", "2017-03-10", "科华生物", "2", "500.00",
                                             "瓶", "1000.00", "国药准字S3"}));
  EXPECT_EQ(grid.cell_text(2, 1), "乙肝表面抗原");  // by pinyin code
  EXPECT_EQ(grid.item(0, 1)->foreground().color(), QColor(Qt::red));

  w.树型框_警示信息->set_current_item(2);
  EXPECT_EQ(grid.cell_text(1, 9), "1234.50");
  EXPECT_EQ(w.标签_警示信息提示->text(), "   [生化室]--[将失效试剂]1条，金额合计为：￥1,234.50。");

  // The root resets the caption but leaves the rows of the list before: the heading and one
  // near-expiry row.
  w.树型框_警示信息->set_current_item(0);
  EXPECT_EQ(w.标签_警示信息提示->text(), "  准备就绪，请在左边选择警示信息项目。");
  EXPECT_EQ(grid.row_count(), 2);

  w.树型框_警示信息->set_current_item(3);
  EXPECT_EQ(row_texts(grid, 1), QStringList({"1", "HIV抗体", "20人份", "", "0", "盒", "免疫", ""}));
  EXPECT_EQ(w.标签_警示信息提示->text(), "  〖零库存试剂〗共有1条库存记录。");

  // Widening the window by its corner keeps the list chosen and reads nothing again: a row put
  // in meanwhile shows only when the keeper chooses the list anew.
  exec_ok(db(), "INSERT INTO 试剂变动 (变动标志, 试剂ID, 库存部门ID) VALUES ('2', ?, 7)", {kHepatitisC});
  exec_ok(db(), "DELETE FROM 部门库存 WHERE 试剂ID = ?", {kHepatitisC});
  // The events are run after each size so that the window has reacted to it before the checks; the
  // count stays at 1 although the table now holds a second case.
  for (const QSize size : {QSize(900, 500), QSize(1200, 600), QSize(820, 442)}) {
    w.resize(size);
    QApplication::processEvents();
    EXPECT_EQ(w.树型框_警示信息->current_item(), 3) << size.width();
    EXPECT_EQ(grid.row_count(), 2) << size.width();
    EXPECT_EQ(w.标签_警示信息提示->text(), "  〖零库存试剂〗共有1条库存记录。") << size.width();
  }
  // Going to another list and back is the new choice that reads the table again. The HIV antibody
  // and hepatitis C, whose stock row is now gone, make 2.
  w.树型框_警示信息->set_current_item(1);
  w.树型框_警示信息->set_current_item(3);
  EXPECT_EQ(w.标签_警示信息提示->text(), "  〖零库存试剂〗共有2条库存记录。");

  // A batch kept from before the line limit: its amount shows, the sum past what a total holds
  // is not made up.
  held(7, kHiv, kToday.addDays(-2), 1000000000, 100000);
  // The new row alone is worth 1000000000 × 100000 = 10^14 yuan. It is counted among the 3
  // expired, while the caption says the sum was not worked out.
  w.树型框_警示信息->set_current_item(1);
  EXPECT_EQ(w.标签_警示信息提示->text(), "   [生化室]--[已过期试剂]3条，金额合计为：未统计。");
}

// Left open past midnight, a list read again shows the new day's rows under their own count, and
// every other class counts the new day's too; the window's clock reads them without a click.
TEST_F(WarningWindowTest, AListReadAfterMidnightCountsItsRowsInTheTree) {
  // On the first day only this batch is expired; the two below, due in 1 and 2 days, are the
  // near-expiry pair.
  batch(kHepatitisB, kToday.addDays(-1), 4);
  batch(kGlucose, kToday.addDays(1), 2);  // near expiry today, expired tomorrow
  batch(kHepatitisC, kToday.addDays(2), 1);
  WarningWindow w;
  ASSERT_TRUE(w.connected());
  platform::Tree& tree = *w.树型框_警示信息;
  ASSERT_EQ(tree.item_caption(1), "失效试剂[1]种");
  ASSERT_EQ(tree.item_caption(2), "近效试剂[2]种");

  // A batch counts as expired on its expiry day itself. One day on, the glucose batch therefore
  // moves over: near expiry falls from 2 to 1 and expired rises from 1 to 2, although only the
  // near-expiry list was clicked.
  desktop->clock = QDateTime(kToday.addDays(1), QTime(0, 0, 5));
  tree.set_current_item(2);
  EXPECT_EQ(w.高级表格1->row_count() - 1, 1);
  EXPECT_EQ(tree.item_caption(2), "近效试剂[1]种");
  EXPECT_EQ(w.标签_警示信息提示->text(), "  近效试剂[1]种");
  EXPECT_EQ(tree.item_caption(1), "失效试剂[2]种");
  tree.set_current_item(1);
  EXPECT_EQ(w.高级表格1->row_count() - 1, 2);
  EXPECT_EQ(tree.item_caption(1), "失效试剂[2]种");
  EXPECT_EQ(w.标签_警示信息提示->text(), "  失效试剂[2]种");

  // The next midnight, nothing clicked: the clock's next look counts and lists the new day.
  desktop->clock = QDateTime(kToday.addDays(2), QTime(0, 0, 5));
  // Makes the window's clock take its look now, without waiting. The expired list was the one
  // chosen, so it is the one read again, and the last batch joins it on its expiry day.
  testing_support::look_at_the_day();
  EXPECT_EQ(tree.item_caption(1), "失效试剂[3]种");
  EXPECT_EQ(tree.item_caption(2), "近效试剂[0]种");
  EXPECT_EQ(w.高级表格1->row_count() - 1, 3);
  EXPECT_EQ(w.标签_警示信息提示->text(), "  失效试剂[3]种");
}

// The expired and the near-expiry lists read alike: names and batches aligned one way, to the left.
TEST_F(WarningWindowTest, ExpiredAndNearExpiryListsAlignTheirRowsAlike) {
  batch(kHepatitisB, kToday.addDays(-1), 4);
  batch(kGlucose, kToday.addDays(5), 2);
  WarningWindow w;
  ASSERT_TRUE(w.connected());
  const platform::Grid& grid = *w.高级表格1;
  for (const int list : {1, 2}) {
    w.树型框_警示信息->set_current_item(list);
    ASSERT_EQ(grid.row_count(), 2) << list;
    // Columns 1 and 3 are the name and the batch. Masking with the centre and right bits must
    // leave 0, which holds for left alignment and for none set.
    for (const int column : {1, 3})
      EXPECT_EQ(grid.item(0, column)->textAlignment() & (Qt::AlignHCenter | Qt::AlignRight), 0)
          << list << " " << column;
  }
}

int picture_width(const WarningWindow& w) { return w.图片框_证件->width(); }

// A name of 60 characters among the warnings.
const QString kSixtyCharacterName =
    QString(QStringLiteral("乙肝表面抗原（HBsAg）化学发光定量检测试剂盒配套校准品及质控品")).repeated(2).left(60);

// Handling one event can post others, such as a layout after a resize, so the queue is run several
// times before anything is measured.
void settle() {
  for (int i = 0; i < 4; ++i) QApplication::processEvents();
}

// Every row in view shows name, batch, expiry and quantity together: the quantity column ends
// inside the list, and the long name that is cut shows whole as its tip.
void expect_row_read_whole(const platform::Grid& grid, int quantity_column, const QString& long_name) {
  // Where the quantity column ends, in the viewport's own coordinates, so that it can be held
  // against the viewport's width.
  const int right = grid.columnViewportPosition(quantity_column) + grid.columnWidth(quantity_column);
  // A hidden column has width 0 and would pass the next check, so the width is tested first.
  EXPECT_GT(grid.columnWidth(quantity_column), 0);
  EXPECT_LE(right, grid.viewport()->width());
  for (int r = 1; r < grid.row_count(); ++r) {
    if (grid.cell_text(r, 1) != long_name) continue;
    // The model has no heading row, so grid row r is model row r - 1. The tip is asked for only
    // when the name is wider than its column.
    const QModelIndex index = grid.model()->index(r - 1, 1);
    if (grid.columnWidth(1) < grid.fontMetrics().horizontalAdvance(long_name)) {
      EXPECT_TRUE(platform::text_cut(grid, index));
    }
  }
}

// Shown `width` wide, its first list read and fitted.
template <typename Window>
void show_at_width(Window& window, int width) {
  // A failed ASSERT leaves only this helper; the calling test goes on to its own checks.
  ASSERT_TRUE(window.connected());
  window.resize(width, 500);
  window.show();
  // Sizes are final only once the window is on screen, so the events are settled after that.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  settle();
}

TEST_F(WarningWindowTest, AWindowOfAnySizeShowsEachWarningRowsNameBatchExpiryAndQuantity) {
  exec_ok(db(), "UPDATE 试剂信息表 SET 试剂名称 = ? WHERE 试剂ID = ?", {kSixtyCharacterName, kHepatitisB});
  batch(kHepatitisB, kToday.addDays(-1), 4);
  batch(kGlucose, kToday.addDays(-2), 2);
  core::Session& s = core::session();
  s.current_department_id = 7;
  s.current_department_name = "生化室";
  exec_ok(db(), "INSERT INTO 部门库存 (部门ID, 试剂ID, 批号, 有效期, 数量, 单价) VALUES (7, ?, 'P', ?, 1, 5)",
          {kHepatitisB, kToday.addDays(-1)});

  // Each width gets new windows, so no widths fitted for a smaller one carry over.
  for (const int width : {820, 1280, 1880}) {
    SCOPED_TRACE(width);
    WarningWindow store;
    show_at_width(store, width);
    ASSERT_EQ(store.高级表格1->row_count(), 3);
    expect_row_read_whole(*store.高级表格1, 6, kSixtyCharacterName);
    // The other tabs' lists take the width the window gives them.
    for (const int tab : {1, 2}) {
      store.高级选择夹_警示信息->setCurrentIndex(tab);
      settle();
      // The cast gives both arms of the conditional one type, as the two grids need not be of the
      // same class.
      QWidget* list = tab == 1 ? static_cast<QWidget*>(store.高级表格_订单缺货) : store.高级表格_证件过期;
      QWidget* page = store.高级选择夹_警示信息->widget(tab);
      // The space right of the list: 3 pixels on the shortage tab, and the picture's width plus 14
      // on the certificate tab.
      const int beside = tab == 1 ? 3 : picture_width(store) + 14;
      // QRect::right() is the last pixel inside, hence the extra 1: on a page 800 wide with 3
      // beside, the list ends at 796.
      EXPECT_EQ(list->geometry().right(), page->width() - beside - 1) << tab;
    }

    DepartmentWarningWindow department;
    EXPECT_NE(department.findChild<QSizeGrip*>(), nullptr);
    show_at_width(department, width);
    ASSERT_EQ(department.高级表格1->row_count(), 2);
    expect_row_read_whole(*department.高级表格1, 6, kSixtyCharacterName);
  }
}

}  // namespace

namespace {

// A specification as long as the store's longest: 315 px and more.
const QString kLongSpec = QStringLiteral("48T/盒（含内标2×0.5ml、阴阳性对照品、校准品及稀释液各一瓶）");

// Narrowed by their grips, both windows keep each row's batch, expiry and quantity in view: a long
// name and a long specification are cut, each whole in its tip.
TEST_F(WarningWindowTest, ANarrowedWindowCutsALongSpecificationBeforeTheQuantity) {
  exec_ok(db(), "UPDATE 试剂信息表 SET 试剂名称 = ?, 规格 = ? WHERE 试剂ID = ?",
          {kSixtyCharacterName, kLongSpec, kHepatitisB});
  exec_ok(db(), "UPDATE 试剂信息表 SET 规格 = ? WHERE 试剂ID = ?", {kLongSpec, kGlucose});
  batch(kHepatitisB, kToday.addDays(-1), 4);
  batch(kGlucose, kToday.addDays(-2), 2);
  core::Session& s = core::session();
  s.current_department_id = 7;
  s.current_department_name = "生化室";
  // Both reagents get a department row too, so each window lists two rows with the long
  // specification.
  for (const qint64 reagent : {kHepatitisB, kGlucose})
    exec_ok(db(), "INSERT INTO 部门库存 (部门ID, 试剂ID, 批号, 有效期, 数量, 单价) VALUES (7, ?, 'P', ?, 1, 5)",
            {reagent, kToday.addDays(-1)});
  auto expect_spec_cut_with_tip = [](const platform::Grid& grid) {
    const int needed = grid.fontMetrics().horizontalAdvance(kLongSpec);
    // The column must really be narrower than the text, or the tips checked next would prove
    // nothing.
    ASSERT_LT(grid.columnWidth(2), needed);
    for (int r = 1; r < grid.row_count(); ++r)
      EXPECT_TRUE(platform::text_cut(grid, grid.model()->index(r - 1, 2))) << r;
  };

  // Takes either window class through auto&, as both name their grid alike and keep the quantity
  // in column 6.
  const auto narrowed = [&](auto& window, int width) {
    SCOPED_TRACE(width);
    show_at_width(window, width);
    ASSERT_EQ(window.高级表格1->row_count(), 3);
    expect_row_read_whole(*window.高级表格1, 6, kSixtyCharacterName);
    expect_spec_cut_with_tip(*window.高级表格1);
  };
  WarningWindow store;
  narrowed(store, 844);
  DepartmentWarningWindow department;
  narrowed(department, 892);
}

}  // namespace
