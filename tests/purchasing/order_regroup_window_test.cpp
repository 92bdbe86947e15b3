// The regrouping and shortage window as a user works it: lines of two orders become a regrouped
// order, and a short delivery is registered line by line.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include "core/session.h"
#include "platform/combo.h"
#include "platform/grid.h"
#include "platform/tree.h"
#include "purchasing/order_history_data.h"
#include "purchasing/order_regroup_window.h"
#include "stock/warning_data.h"
#include "support/fixture.h"
#include "support/store_seed.h"

using namespace testing_support;
using namespace purchasing;

namespace {

class OrderRegroupWindowTest : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    seed_store(db());
    StoreSeed(db()).user({.name = "张三", .id = 2});  // the acting user's row: every write looks for it
    core::session().current_user_name = QStringLiteral("张三");
    core::session().current_user_id = QStringLiteral("2");
    supplier_order = save({"甲公司", 1, "李四", QDateTime(QDate(2017, 3, 2), QTime(9, 0)),
                           {{kHepatitisB, kSupplierJia, 2, 10, 5}, {kGlucose, kSupplierYi, 0, 4, 2.5}}});
    whole_order = save({"生成整库试剂", 0, "李四", QDateTime(QDate(2017, 3, 5), QTime(9, 0)), {{kHiv, kSupplierYi, 1, 5, 3}}});
  }
  QString save(const NewOrder& order) {
    const SaveResult saved = save_order(db(), order);
    EXPECT_EQ(saved.status, SaveStatus::Done);
    return saved.order_number;
  }
  static QStringList captions(const platform::Tree& tree) {
    QStringList out;
    for (int i = 0; i < tree.count_items(); ++i) out << tree.item_caption(i);
    return out;
  }
  static QStringList column(const platform::Grid& grid, int c) {
    QStringList out;
    for (int r = 1; r < grid.row_count(); ++r) out << grid.cell_text(r, c);
    return out;
  }
  static int index_of(const platform::Tree& tree, const QString& caption) {
    for (int i = 0; i < tree.count_items(); ++i)
      if (tree.item_caption(i) == caption) return i;
    return -1;
  }
  QString supplier_order, whole_order;
};

TEST_F(OrderRegroupWindowTest, LinesOfTwoOrdersBecomeARegroupedOrder) {
  OrderRegroupWindow w(kRegroupModeRegroup, {});
  ASSERT_TRUE(w.connected());
  platform::Tree& tree = *w.树型框_订单列表;
  platform::Grid& pending = *w.高级表格_待重组订单;
  platform::Grid& regrouped = *w.高级表格_重组后订单;
  EXPECT_EQ(w.高级选择夹1->currentIndex(), 0);
  EXPECT_EQ(w.windowTitle(), "采购订单重组");
  EXPECT_EQ(captions(tree), QStringList({"整库订单", "2017年", "正在读取...."}));

  // Every order: the month lists both; expanding again reads it once more.
  w.组合框_订单显示方式->set_current_index(6);
  tree.open_item(1);
  tree.open_item(2);
  EXPECT_EQ(captions(tree), QStringList({"所有订单", "2017年", "3月", whole_order, supplier_order}));
  tree.set_current_item(1);
  EXPECT_EQ(pending.row_count(), 1);
  tree.set_current_item(index_of(tree, whole_order));
  EXPECT_EQ(column(pending, 1), QStringList({"HIV抗体"}));
  EXPECT_EQ(w.标签_标题->text(), " 订单[" + whole_order + "]共有1条试剂记录；双击试剂加入到订单重组表中！");
  emit pending.double_clicked(1, 1);
  emit pending.double_clicked(1, 1);  // the same line twice gives two rows

  // By supplier: only the chosen supplier's lines of the order.
  w.组合框_订单显示方式->set_current_index(1);
  tree.open_item(1);
  tree.open_item(2);
  EXPECT_EQ(captions(tree), QStringList({"按供应商生成的订单", "2017年", "3月", "甲公司", "正在读取....", "乙公司",
                                         "正在读取...."}));
  tree.open_item(5);
  tree.set_current_item(6);
  EXPECT_EQ(column(pending, 1), QStringList({"血糖试剂"}));
  EXPECT_EQ(column(pending, 4), QStringList({"乙公司"}));
  EXPECT_EQ(column(pending, 10), QStringList({"10.00"}));
  w.按钮_批量加入试剂->click();
  EXPECT_EQ(column(regrouped, 1), QStringList({"HIV抗体", "HIV抗体", "血糖试剂"}));

  emit regrouped.double_clicked(2, 1);
  EXPECT_EQ(column(regrouped, 0), QStringList({"1", "3"}));

  w.按钮_保存重组订单->click();
  const QString number = "[重组]2017-03-11 08:05:09";
  EXPECT_EQ(desktop->last_message(), "重组订单〖" + number + "〗保存成功,你可以在采购订单列表中查看详细订单信息！");
  EXPECT_EQ(regrouped.row_count(), 1);  // saved lines leave the list
  const platform::ResultSet rs = db().query(
      "SELECT 试剂ID, 供应商ID, 库存量, 拟采购量, 单价, 订单类型, 下单人员 FROM 订单明细 WHERE 订单号 = ? ORDER BY 序号",
      {number});
  ASSERT_EQ(rs.size(), 2);
  EXPECT_EQ(rs.integer(1, 0), kGlucose);
  EXPECT_EQ(rs.integer(1, 1), kSupplierYi);
  EXPECT_DOUBLE_EQ(rs.number(1, 3), 4);
  EXPECT_DOUBLE_EQ(rs.number(1, 4), 2.5);
  EXPECT_EQ(rs.text(1, 5), "5");
  EXPECT_EQ(rs.text(1, 6), "张三");
  // The purchase page's history lists it among the regrouped orders.
  EXPECT_EQ(order_numbers(db(), 5, 2017, 3), QStringList({number}));
  // The source orders are untouched.
  EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM 订单明细 WHERE 订单号 IN (?, ?)", {supplier_order, whole_order}).toInt(), 3);

  w.按钮_清空重组订单->click();
  EXPECT_EQ(desktop->last_message(), "重组订单表中没有可清除的试剂信息！");
  w.按钮_批量加入试剂->click();
  desktop->message_answers.push_back(platform::kAnswerYes);
  w.按钮_清空重组订单->click();
  EXPECT_EQ(regrouped.row_count(), 1);
  w.按钮_保存重组订单->click();
  EXPECT_EQ(desktop->last_message(), "重组订单表格中没有可保存的试剂信息，请双击上表添加试剂信息！");
}

// The grids show a price to the fen; the regrouped order saves it as entered.
TEST_F(OrderRegroupWindowTest, ARegroupedLineSavesItsPriceAsEntered) {
  exec_ok(db(), "UPDATE 订单明细 SET 单价 = 30.333 WHERE 订单号 = ?", {whole_order});
  OrderRegroupWindow w(kRegroupModeRegroup, {});
  ASSERT_TRUE(w.connected());
  platform::Tree& tree = *w.树型框_订单列表;
  platform::Grid& pending = *w.高级表格_待重组订单;
  w.组合框_订单显示方式->set_current_index(6);
  tree.open_item(1);
  tree.open_item(2);
  tree.set_current_item(index_of(tree, whole_order));
  ASSERT_EQ(column(pending, 8), QStringList({"30.33"}));
  emit pending.double_clicked(1, 1);
  emit pending.double_clicked(1, 1);
  emit w.高级表格_重组后订单->double_clicked(1, 1);
  w.按钮_保存重组订单->click();
  EXPECT_DOUBLE_EQ(db().scalar("SELECT 单价 FROM 订单明细 WHERE 订单号 = '[重组]2017-03-11 08:05:09'").toDouble(), 30.333);
}

TEST_F(OrderRegroupWindowTest, ARegroupNeedsThePurchaseRightAndSavesOnce) {
  OrderRegroupWindow w(kRegroupModeRegroup, {});
  ASSERT_TRUE(w.connected());
  w.show();
  platform::Tree& tree = *w.树型框_订单列表;
  tree.open_item(1);
  tree.open_item(2);
  tree.set_current_item(index_of(tree, whole_order));
  w.按钮_批量加入试剂->click();
  const auto orders = [this] { return db().scalar("SELECT COUNT(DISTINCT 订单号) FROM 订单明细").toInt(); };
  QPushButton* save = w.按钮_保存重组订单;
  save->setFocus();

  core::session().current_permission_text = QString(33, QLatin1Char('1'));
  core::session().current_permission_text[8] = QLatin1Char('0');
  QTest::keyClick(save, Qt::Key_Return);
  ASSERT_EQ(desktop->messages.size(), 1u);
  EXPECT_EQ(desktop->messages[0].text, "用户〖张三〗目前没有使用本功能的权限，如果要使用本功能请与管理员联系！");
  EXPECT_EQ(desktop->messages[0].title, "禾檀软件友情提示：");
  EXPECT_EQ(desktop->messages[0].flags & 0xF0, platform::kIconInformation);
  EXPECT_EQ(orders(), 2);
  EXPECT_EQ(w.高级表格_重组后订单->row_count(), 2);  // the list stays for a user who gets the right

  // One regroup, one order: Enter pressed again on the save button finds nothing left to save.
  core::session().current_permission_text[8] = QLatin1Char('1');
  QTest::keyClick(save, Qt::Key_Return);
  EXPECT_EQ(desktop->last_message(),
            "重组订单〖[重组]2017-03-11 08:05:09〗保存成功,你可以在采购订单列表中查看详细订单信息！");
  QTest::keyClick(save, Qt::Key_Return);
  QTest::keyClick(save, Qt::Key_Return);
  EXPECT_EQ(orders(), 3);
  EXPECT_EQ(desktop->messages.size(), 4u);
  EXPECT_EQ(desktop->last_message(), "重组订单表格中没有可保存的试剂信息，请双击上表添加试剂信息！");
}

TEST_F(OrderRegroupWindowTest, AShortDeliveryIsRegisteredAndShownInRed) {
  exec_ok(db(), "UPDATE 订单明细 SET 到货数量 = NULL WHERE 订单号 = ? AND 试剂ID = ?", {supplier_order, kGlucose});
  OrderRegroupWindow w(kRegroupModeShortage, supplier_order);
  ASSERT_TRUE(w.connected());
  platform::Grid& grid = *w.高级表格_缺货登记;
  EXPECT_EQ(w.高级选择夹1->currentIndex(), 1);
  EXPECT_EQ(w.windowTitle(), "采购订单缺货登记");
  EXPECT_EQ(w.树型框_订单列表->count_items(), 0);
  EXPECT_EQ(column(grid, 7), QStringList({"10", ""}));
  EXPECT_EQ(column(grid, 8), QStringList({"0", "-4"}));
  EXPECT_EQ(column(grid, 11), QStringList({"50.00", "0.00"}));
  EXPECT_EQ(grid.item(1, 1)->foreground().color(), QColor(Qt::red));
  EXPECT_EQ(grid.item(0, 1)->foreground().color(), QColor(Qt::black));
  EXPECT_EQ(w.标签_标题1->text(), " 采购订单[" + supplier_order + "]共有2记录,订单到货金额为:￥50.00");

  // 3 of 10 arrived: stored, logged, red, and listed by the warnings.
  emit grid.double_clicked(1, 7);
  EXPECT_TRUE(grid.editable());
  grid.put_cell(1, 7, "3");
  emit grid.cell_edited(1, 7);
  EXPECT_DOUBLE_EQ(db().scalar("SELECT 到货数量 FROM 订单明细 WHERE ID = ?", {grid.cell_text(1, 12)}).toDouble(), 3);
  EXPECT_EQ(grid.cell_text(1, 8), "-7.00");
  EXPECT_EQ(grid.cell_text(1, 11), "15.00");
  EXPECT_EQ(grid.item(0, 1)->foreground().color(), QColor(Qt::red));
  EXPECT_EQ(w.标签_标题1->text(), " 采购订单[" + supplier_order + "]共有2记录,订单到货金额为:￥15.00");
  EXPECT_EQ(log_items(), QStringList({"采购订单|缺货登记:[乙肝表面抗原]到货数量为：3盒"}));
  EXPECT_EQ(stock::list_shortage_orders(db()), QStringList({supplier_order}));

  // A refused entry puts the stored figure back and logs nothing; typing elsewhere changes nothing.
  for (const char* typed : {"-1", "", "三"}) {
    grid.put_cell(1, 7, typed);
    emit grid.cell_edited(1, 7);
    EXPECT_EQ(grid.cell_text(1, 7), "3") << typed;
  }
  EXPECT_EQ(desktop->last_message(), "到货数量只能输入大于或等于0的数字！");
  grid.put_cell(2, 6, "1");
  emit grid.cell_edited(2, 6);
  EXPECT_EQ(grid.cell_text(2, 6), "4");
  EXPECT_EQ(log_items().size(), 1);

  // Everything arrived: black again.
  grid.put_cell(2, 7, "4");
  emit grid.cell_edited(2, 7);
  EXPECT_EQ(grid.cell_text(2, 8), "0.00");
  EXPECT_EQ(grid.item(1, 1)->foreground().color(), QColor(Qt::black));
  emit grid.double_clicked(1, 2);
  EXPECT_FALSE(grid.editable());
}

// The display-mode list opens at its box, the window opened as the purchase page opens it and
// moved. On an X server under a window manager (CTest runs it so as drop_down_placement) the
// window manager places the dialog itself, not always before the window is shown: opened three
// times; offscreen the two positions always agree.
TEST_F(OrderRegroupWindowTest, TheDisplayModeListOpensAtItsBox) {
  int checked = 0;
  const auto check = [&checked](QDialog& dialog) {
    auto& w = static_cast<OrderRegroupWindow&>(dialog);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    platform::ComboBox& modes = *w.组合框_订单显示方式;
    for (const QPoint to : {QPoint(), QPoint(200, 60)}) {
      if (!to.isNull()) w.move(to);
      QApplication::processEvents();
      modes.showPopup();
      const QWidget* list = modes.view()->window();
      ASSERT_TRUE(list->isVisible());
      // Where the box stands: the window's geometry and the box's place in it.
      const QRect box(w.geometry().topLeft() + modes.mapTo(&w, QPoint(0, 0)), modes.size());
      EXPECT_NEAR(list->geometry().x(), box.x(), 2) << "window at " << w.x() << ", " << w.y();
      EXPECT_LE(list->geometry().top(), box.top());  // its current item over the box
      EXPECT_GE(list->geometry().bottom(), box.bottom());
      modes.hidePopup();
    }
    ++checked;
  };
  for (int i = 0; i < 3; ++i) {
    desktop->modal_handlers.push_back(check);
    open_regroup_window();
  }
  EXPECT_EQ(checked, 3);
}

}  // namespace
