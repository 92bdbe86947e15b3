#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QTabWidget>

#include "catalogue/partner_data.h"
#include "core/installation.h"
#include "core/session.h"
#include "platform/combo.h"
#include "platform/grid.h"
#include "platform/ini_file.h"
#include "purchasing/purchase_page.h"
#include "support/fake_frame.h"
#include "support/fixture.h"
#include "support/store_seed.h"

using namespace testing_support;
using purchasing::PurchasePage;

namespace {

const QString kTitle = "禾檀软件友情提示：";

class PurchasePageTest : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    seed_store(db());
    core::session().current_user_name = "管理员";
    core::session().current_permission_text = QString(33, QLatin1Char('1'));
    // 乙肝表面抗原: 10 issued over 30 days, none left; 丙肝抗体: issued once, never received.
    StoreSeed seed(db());
    const SeedBatch b = seed.receive({.reagent = kHepatitisB, .supplier = kSupplierJia, .date = {2017, 2, 1},
                                      .batch = "B", .quantity = 10, .price = 10, .place = "冷藏柜"});
    seed.issue({.batch = b.movement, .quantity = 4, .date = {2017, 2, 1}, .department = "检验科"});
    seed.issue({.batch = b.movement, .quantity = 6, .date = {2017, 3, 3}, .department = "检验科"});
    exec_ok(db(), "INSERT INTO 试剂变动 (变动标志, 登记日期, 试剂ID, 数量) VALUES ('2', '2017-03-01 00:00:00', ?, 1)",
            {kHepatitisC});
    exec_ok(db(), "INSERT INTO 模块名称 (名称, 模块类型) VALUES ('入职体检', '按体检')");

    frame = std::make_unique<FakeFrame>(db());
    page = new PurchasePage(*frame, &frame->window());
    page->setGeometry(0, 0, 982, 540);
    frame->window().show();
    page->enter_page();
  }
  void TearDown() override {
    while (QWidget* popup = QApplication::activePopupWidget()) popup->close();
    frame.reset();
    AppFixture::TearDown();
  }

  platform::Grid& grid() { return *page->高级表格_试剂采购; }
  QStringList column(int c) {
    QStringList out;
    for (int r = 1; r < grid().row_count(); ++r) out << grid().cell_text(r, c);
    return out;
  }
  void run_command(const QString& text) {
    page->purchase_item_clicked(page->卷帘式菜单_采购->current_group(), page->卷帘式菜单_采购->current_group_item());
    page->purchase_order_menu()->findChild<QAction*>(text)->trigger();
  }

  std::unique_ptr<FakeFrame> frame;
  PurchasePage* page = nullptr;
};

TEST_F(PurchasePageTest, AWholeStoreOrderIsGeneratedTrimmedAndSaved) {
  EXPECT_EQ(frame->shown_tab, 3);
  EXPECT_EQ(frame->selected_label, "标签_试剂采购");
  EXPECT_EQ(page->组合框_采购周期->current_value(), 30);
  EXPECT_FALSE(page->选择框1->isChecked());  // no edit-hint key yet
  EXPECT_EQ(page->选择框_不打印金额->text(), "不打印单价与金额");
  ASSERT_EQ(page->卷帘式菜单_采购->item_count(1), 2);  // 丙公司 is disabled
  EXPECT_EQ(page->卷帘式菜单_采购->item_caption(1, 1), "乙公司");

  page->卷帘式菜单_采购->set_current_group(0);
  desktop->message_answers.push_back(platform::kAnswerNo);
  run_command("生成当前所有试剂");
  // The reagents in pinyin order.
  EXPECT_EQ(column(2), QStringList({"HIV抗体", "丙肝抗体", "血糖试剂", "乙肝表面抗原"}));
  EXPECT_EQ(column(8), QStringList({"1", "1", "1", "11"}));
  EXPECT_EQ(column(5), QStringList({"", "", "", "甲公司"}));
  EXPECT_EQ(column(11), QStringList({"0.00", "0.00", "0.00", "110.00"}));
  EXPECT_EQ(page->标签_采购信息->text(), " 在未来〖30〗天内〖生成整库试剂〗应采购如下,共计:110.00");
  EXPECT_EQ(page->标签_订单试剂名称->text(), "试剂名称：HIV抗体");  // the first line's tip
  EXPECT_EQ(grid().column_width(15), 0);  // the lines' stored order: no second 序号
  grid().select_cell(4, 2);
  EXPECT_EQ(page->标签_订单试剂名称->text(), "试剂名称：乙肝表面抗原");
  EXPECT_EQ(page->标签_月均用量->text(), "月均用量：10盒");
  ASSERT_EQ(desktop->messages.size(), 1u);
  EXPECT_TRUE(desktop->messages[0].text.startsWith("采购订单生成成功，试剂记录[4]条"));
  EXPECT_EQ(platform::IniFile(core::settings_ini_path()).read("订单编辑", "编辑提示"), "否");

  // A line without a supplier blocks the save.
  page->toolbar_button(2)->trigger();
  EXPECT_EQ(desktop->last_message(),
            "检测到列表中有未关联供应商试剂，可能是该试剂还未有过出入库记录，不能保存订单，请双击供应商列手动关联！");
  EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM 订单明细").toInt(), 0);

  // A double click on the name removes a line; the quantity is edited in place.
  for (int i = 0; i < 3; ++i) {
    grid().select_cell(1, 2);
    page->handle_order_line_double_click(1, 2);
  }
  EXPECT_EQ(column(0), QStringList({"1"}));
  grid().put_cell(1, 8, "12");
  page->save_order_line_edit(1, 8);
  EXPECT_EQ(grid().cell_text(1, 11), "120.00");
  EXPECT_EQ(page->标签_采购信息->text(), " 在未来〖30〗天内应向〖生成整库试剂〗采购如下,共计：￥120.00");

  page->toolbar_button(2)->trigger();
  EXPECT_EQ(desktop->messages.back().text,
            "订单〖[生成整库试剂]2017-03-11 08:05:09〗保存成功,你可以在[采购订单管理]中查看详细订单信息！");
  EXPECT_EQ(desktop->messages.back().title, kTitle);
  const auto rows = db().query("SELECT 试剂ID, 拟采购量, 到货数量, 供应商ID, 订单类型, 下单人员 FROM 订单明细");
  ASSERT_EQ(rows.size(), 1);
  EXPECT_EQ(rows.integer(0, 0), kHepatitisB);
  EXPECT_DOUBLE_EQ(rows.number(0, 1), 12);
  EXPECT_DOUBLE_EQ(rows.number(0, 2), 12);
  EXPECT_EQ(rows.integer(0, 3), kSupplierJia);
  EXPECT_EQ(rows.text(0, 4), "0");
  EXPECT_EQ(rows.text(0, 5), "管理员");
  EXPECT_EQ(log_items(), QStringList({"采购订单|生成采购订单号为:[生成整库试剂]2017-03-11 08:05:09"}));
}

// A line shows its price to the fen, but its amount and the order it saves use the last receipt's
// price as entered, until another price is typed.
TEST_F(PurchasePageTest, AGeneratedLineSavesThePriceItsAmountWasComputedWith) {
  StoreSeed(db()).receive({.reagent = kHepatitisB, .supplier = kSupplierJia, .date = {2017, 3, 5}, .batch = "C",
                           .quantity = 1, .price = 30.333, .place = "冷藏柜"});
  page->卷帘式菜单_采购->set_current_group(0);
  desktop->message_answers.push_back(platform::kAnswerNo);
  run_command("生成当前所有试剂");
  ASSERT_EQ(column(2).last(), "乙肝表面抗原");
  for (int i = 0; i < 3; ++i) page->handle_order_line_double_click(1, 2);
  ASSERT_EQ(column(2), QStringList({"乙肝表面抗原"}));
  EXPECT_EQ(grid().cell_text(1, 9), "30.33");

  grid().put_cell(1, 8, "4");
  page->save_order_line_edit(1, 8);
  EXPECT_EQ(grid().cell_text(1, 11), "121.33");
  page->toolbar_button(2)->trigger();
  EXPECT_DOUBLE_EQ(db().scalar("SELECT 单价 FROM 订单明细").toDouble(), 30.333);

  // A typed price is saved as typed.
  grid().put_cell(1, 9, "30.5");
  page->save_order_line_edit(1, 9);
  EXPECT_EQ(grid().cell_text(1, 11), "122.00");
  page->toolbar_button(2)->trigger();
  EXPECT_DOUBLE_EQ(db().scalar("SELECT MAX(单价) FROM 订单明细").toDouble(), 30.5);
}

// The caption adds the lines' amounts as they are saved (quantity x the price as entered) and
// rounds the sum once, however each line's cell rounds its own: after each edit too.
TEST_F(PurchasePageTest, TheCaptionRoundsTheExactSumOfTheLinesOnce) {
  StoreSeed seed(db());
  seed.receive({.reagent = kHepatitisB,
                .supplier = kSupplierJia,
                .date = {2017, 3, 5},
                .batch = "C",
                .quantity = 1,
                .price = 30.333,
                .place = "冷藏柜"});
  const SeedBatch hiv = seed.receive({.reagent = kHiv,
                                      .supplier = kSupplierJia,
                                      .date = {2017, 3, 5},
                                      .batch = "H",
                                      .quantity = 1,
                                      .price = 0.005,
                                      .place = "冷藏柜"});
  seed.issue({.batch = hiv.movement, .quantity = 1, .date = {2017, 3, 6}, .department = "检验科"});
  page->卷帘式菜单_采购->set_current_group(0);
  desktop->message_answers.push_back(platform::kAnswerNo);
  run_command("生成当前所有试剂");
  for (const QString name : {"丙肝抗体", "血糖试剂"}) {
    const int row = int(column(2).indexOf(name)) + 1;
    ASSERT_GT(row, 0) << name.toStdString();
    grid().select_cell(row, 2);
    page->handle_order_line_double_click(row, 2);
  }
  ASSERT_EQ(column(2), QStringList({"HIV抗体", "乙肝表面抗原"}));
  grid().put_cell(1, 8, "1");
  page->save_order_line_edit(1, 8);
  const struct {
    const char* quantity;
    const char* cells;
    const char* total;
  } cases[] = {{"3", "0.01 91.00", "91.00"}, {"5", "0.01 151.67", "151.67"}, {"4", "0.01 121.33", "121.34"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.quantity);
    grid().put_cell(2, 8, c.quantity);
    page->save_order_line_edit(2, 8);
    EXPECT_EQ(column(11).join(' '), c.cells);
    EXPECT_EQ(page->标签_采购信息->text(), QString(" 在未来〖30〗天内应向〖生成整库试剂〗采购如下,共计：￥") + c.total);
  }
}

// A generated list left unsaved goes when the page is entered again, and its caption and the
// reagent's figures beside it go with it.
TEST_F(PurchasePageTest, EnteringThePageAgainEmptiesTheListItsCaptionAndThePanel) {
  page->卷帘式菜单_采购->set_current_group(0);
  desktop->message_answers.push_back(platform::kAnswerNo);
  run_command("生成当前所有试剂");
  grid().select_cell(4, 2);
  ASSERT_EQ(page->标签_采购信息->text(), " 在未来〖30〗天内〖生成整库试剂〗应采购如下,共计:110.00");
  ASSERT_EQ(page->标签_月均用量->text(), "月均用量：10盒");

  page->enter_page();
  EXPECT_EQ(grid().row_count(), 1);
  EXPECT_EQ(page->标签_采购信息->text(), "");
  EXPECT_EQ(page->标签_订单试剂名称->text(), "");
  EXPECT_EQ(page->标签_月均用量->text(), "");
}

// A generated list opens at its left edge, its numbers and tender codes in view, though the
// quantity it chooses lies beyond the right edge, after a supplier shown whole.
TEST_F(PurchasePageTest, AGeneratedListOpensAtItsLeftEdge) {
  exec_ok(db(), "UPDATE 供应商 SET 名称 = ? WHERE 供应商ID = ?",
          {QStringLiteral("江北市医疗器械供应链管理有限公司第一经营部"), kSupplierJia});
  page->卷帘式菜单_采购->set_current_group(0);
  desktop->message_answers.push_back(platform::kAnswerNo);
  run_command("生成当前所有试剂");
  QApplication::processEvents();
  // Where the quantity lies in the whole list, whatever it is scrolled to.
  const int quantity_end =
      grid().columnViewportPosition(8) + grid().horizontalScrollBar()->value() + grid().columnWidth(8);
  ASSERT_GT(quantity_end, grid().viewport()->width());
  EXPECT_EQ(grid().current_column(), 8);
  EXPECT_EQ(grid().horizontalScrollBar()->value(), 0);
}

TEST_F(PurchasePageTest, ALongSupplierNameAndAZeroPriceAreToldApart) {
  const QString name = QString(40, QChar(u'甲'));  // the names take 50 characters
  exec_ok(db(), "UPDATE 供应商 SET 名称 = ? WHERE 供应商ID = ?", {name, kSupplierJia});
  page->enter_page();
  page->卷帘式菜单_采购->set_current_group(1);
  ASSERT_EQ(page->卷帘式菜单_采购->item_caption(1, 0), name);
  desktop->message_answers.push_back(platform::kAnswerNo);
  run_command("生成当前所有试剂");
  ASSERT_EQ(column(2), QStringList({"乙肝表面抗原"}));

  // A price of nothing is named as such, not as a quantity of nothing.
  grid().put_cell(1, 9, "0.00");
  page->toolbar_button(2)->trigger();
  EXPECT_EQ(desktop->messages.back().text, "检验测到试剂单价为0的试剂信息，请检查试剂单价！");
  EXPECT_EQ(desktop->messages.back().title, kTitle);
  EXPECT_EQ(desktop->messages.back().flags & 0xF0, platform::kIconError);
  EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM 订单明细").toInt(), 0);

  // The name is cut so that the number fits its column.
  grid().put_cell(1, 9, "10.00");
  page->toolbar_button(2)->trigger();
  const QString number = "[" + QString(29, QChar(u'甲')) + "]2017-03-11 08:05:09";
  EXPECT_EQ(desktop->messages.back().text, "订单〖" + number + "〗保存成功,你可以在[采购订单管理]中查看详细订单信息！");
  EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM 订单明细 WHERE 订单号 = ? AND 订单类型 = '1'", {number}).toInt(), 1);
}

TEST_F(PurchasePageTest, RightsAndTheHeadcountAreChecked) {
  core::session().current_permission_text[8] = QLatin1Char('0');
  page->卷帘式菜单_采购->set_current_group(0);
  run_command("生成零库存试剂订单");
  EXPECT_EQ(desktop->last_message(), "用户〖管理员〗目前没有使用本功能的权限，如果要使用本功能请与管理员联系！");
  EXPECT_EQ(grid().row_count(), 1);

  page->卷帘式菜单_采购->set_current_group(4);
  EXPECT_TRUE(page->外形框_采购人数控制1->isVisible());
  page->编辑框_体检人数->setText("abc");
  page->purchase_item_clicked(4, 0);
  EXPECT_EQ(desktop->last_message(), "请输入正确的体检人数！");
  page->编辑框_体检人数->setText("1000");
  page->purchase_item_clicked(4, 0);  // a template without reagents
  EXPECT_EQ(grid().row_count(), 1);
  EXPECT_EQ(page->标签_采购信息->text(), "  [ 入职体检 ]1000人需采购0种试剂，金额合计：￥0.0");
}

// The supplier is picked from the list read before another workstation deleted it: the save names
// it, is refused by name, and the list is read again.
TEST_F(PurchasePageTest, ASupplierPickedAfterItsDeletionIsRefusedByNameOnSave) {
  const qint64 ding = StoreSeed(db()).supplier("丁公司");
  page->卷帘式菜单_采购->set_current_group(0);
  desktop->message_answers.push_back(platform::kAnswerNo);
  run_command("生成当前所有试剂");
  for (int i = 0; i < 3; ++i) page->handle_order_line_double_click(1, 2);
  ASSERT_EQ(column(2), QStringList({"乙肝表面抗原"}));
  ASSERT_TRUE(grid().column_choices(5).contains("丁公司"));
  ASSERT_EQ(catalogue::remove_partner(*open_second_connection(), catalogue::PartnerMode::Supplier, ding, "丁公司"),
            catalogue::PartnerStatus::Done);

  grid().put_cell(1, 5, "丁公司");
  emit grid().choice_made(1, 5, "丁公司");
  page->toolbar_button(2)->trigger();
  ASSERT_EQ(desktop->last_message(), "供应商〖丁公司〗已被删除，不能保存订单！");
  EXPECT_EQ(desktop->messages.back().flags, platform::kIconError);
  EXPECT_FALSE(grid().column_choices(5).contains("丁公司"));
  EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM 订单明细").toInt(), 0);
}

}  // namespace
