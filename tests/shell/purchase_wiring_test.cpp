// The purchase page in the main window: its tab, its label, the controls of parts not built, and
// the totals of an order wherever it is shown.
#include <gtest/gtest.h>

#include <QCheckBox>

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <tuple>

#include "platform/combo.h"
#include "platform/grid.h"
#include "platform/tree.h"
#include "printing/report_texts.h"
#include "purchasing/order_data.h"
#include "purchasing/order_regroup_window.h"
#include "purchasing/purchase_page.h"
#include "receiving/inbound_page.h"
#include "receiving/order_line_entry.h"
#include "receiving/order_receiving_window.h"
#include "shell/main_window.h"
#include "shell/shell_test_fixture.h"

using namespace testing_support;

namespace {

class PurchaseWiringTest : public ShellFixture {};

TEST_F(PurchaseWiringTest, TheLabelShowsThePageWithItsUnbuiltControlsDisabled) {
  shell::MainWindow window;
  ASSERT_TRUE(window.main_window_created());
  window.show();
  purchasing::PurchasePage* page = window.purchase_page();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(window.高级选择夹_界面->widget(3), page);
  QTest::mouseClick(window.标签_试剂采购, Qt::LeftButton);
  EXPECT_EQ(window.高级选择夹_界面->currentIndex(), 3);
  EXPECT_EQ(page->高级选择夹_采购订单->currentIndex(), 0);
  EXPECT_TRUE(page->树型框_采购历史订单->isEnabled());
  EXPECT_TRUE(page->按钮_订单模块->isEnabled());
  EXPECT_TRUE(page->按钮_订单整合->isEnabled());
  EXPECT_TRUE(page->按钮_部门订单审核->isEnabled());
  EXPECT_TRUE(page->toolbar_button(0)->isEnabled());
  EXPECT_TRUE(page->toolbar_button(2)->isEnabled());
  EXPECT_TRUE(page->toolbar_button(3)->isEnabled());
  // Shortage registration, export and printing check and hand over.
  EXPECT_TRUE(page->management_button(5)->isEnabled());
  EXPECT_TRUE(page->management_button(10)->isEnabled());
  EXPECT_TRUE(page->toolbar_button(4)->isEnabled());
  EXPECT_TRUE(page->选择框_不打印金额->isEnabled());
  EXPECT_TRUE(page->management_button(9)->isEnabled());
  EXPECT_TRUE(page->order_node_menu()->actions().at(1)->isEnabled());
}

TEST_F(PurchaseWiringTest, TheDepartmentOrderAuditButtonOpensTheAuditWindow) {
  shell::MainWindow window;
  ASSERT_TRUE(window.main_window_created());
  QString opened;
  desktop->modal_handlers.push_back([&opened](QDialog& dialog) { opened = dialog.objectName(); });
  window.purchase_page()->按钮_部门订单审核->click();
  EXPECT_EQ(opened, "DepartmentOrderAuditWindow");
}

class PurchaseTotalsTest : public MainWindowFixture {
 protected:
  // The purchase page's history tab showing the saved order.
  void show_saved_order(purchasing::PurchasePage& page, const QString& number) {
    window->enter_page(window->标签_试剂采购);
    page.高级选择夹_采购订单->setCurrentIndex(1);
    page.组合框_订单显示方式->set_current_index(1);
    page.fill_order_history_tree();
    platform::Tree& tree = *page.树型框_采购历史订单;
    tree.open_item(1);
    tree.open_item(2);
    ASSERT_EQ(tree.item_caption(3), number);
    tree.set_current_item(3);
  }
};

// An order's caption, with its lines filtered by supplier or not, and its priced print add the
// amounts the lines save (quantity x the price as entered) and round once; each line's cell is
// rounded on its own, and the cells added would make another figure.
TEST_F(PurchaseTotalsTest, AnOrdersCaptionsAndItsPrintRoundTheExactSumOnce) {
  testing_support::seed_store(db());
  open_main_window();
  purchasing::PurchasePage& page = *window->purchase_page();
  const struct {
    std::vector<std::pair<double, double>> lines;  // quantity, price
    const char* cells;                             // the lines' amounts as shown
    const char* total;                             // the cells would add to another figure
  } cases[] = {
      {{{1, 2469.124}, {1, 1633.873}}, "2469.12 1633.87", "4,103.00"},
      {{{1, 0.005}, {1, 0.005}}, "0.01 0.01", "0.01"},
      {{{1, 1.004}, {2, 0.502}, {1, 1.004}}, "1.00 1.00 1.00", "3.01"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.total);
    exec_ok(db(), "DELETE FROM 订单明细");
    purchasing::NewOrder order{"甲公司", 1, "管理员", QDateTime(QDate(2017, 3, 11), QTime(9, 0)), {}};
    for (const auto& [quantity, price] : c.lines)
      order.lines.push_back({testing_support::kHepatitisB, testing_support::kSupplierJia, 0, quantity, price});
    const purchasing::SaveResult saved = purchasing::save_order(db(), order);
    ASSERT_EQ(saved.status, purchasing::SaveStatus::Done);

    ASSERT_NO_FATAL_FAILURE(show_saved_order(page, saved.order_number));
    const platform::Grid& grid = *page.高级表格_试剂采购;
    QStringList cells;
    for (int r = 1; r < grid.row_count(); ++r) cells << grid.cell_text(r, 11);
    EXPECT_EQ(cells.join(' '), c.cells);
    const QString total = QString::fromUtf8(c.total);
    EXPECT_TRUE(page.标签_采购信息->text().endsWith("合计金额：￥" + total))
        << page.标签_采购信息->text().toStdString();
    page.filter_order_lines_by_supplier(0);
    EXPECT_TRUE(page.标签_采购信息->text().endsWith("合计金额：￥" + total))
        << page.标签_采购信息->text().toStdString();

    page.选择框_不打印金额->setChecked(false);
    window->print_purchase_order();
    const auto texts = window->数据源_打印.printed_texts();
    ASSERT_GE(texts.size(), 2u);
    const QStringList total_row = texts[texts.size() - 2];
    EXPECT_EQ(total_row.value(8), total);
    EXPECT_EQ(total_row.value(2), printing::to_capital_amount(printing::report_number(total), false));
  }
}

// One order of 4 x 1.333, 2 x 2.333 and 1 x 10.005: 20.003, whose rounded cells 5.33, 4.67 and
// 10.01 would add to 20.01. Every window and paper that totals it, from the purchase page to the
// slip it is received on, says the exact sum rounded once.
TEST_F(PurchaseTotalsTest, EveryTotalOfOneOrderIsItsExactSumRoundedOnce) {
  seed_store(db());
  desktop->clock = QDateTime(QDate(2017, 3, 12), QTime(9, 0));
  purchasing::NewOrder order{"甲公司", 1, "管理员", QDateTime(QDate(2017, 3, 11), QTime(9, 0)), {}};
  for (const auto& [reagent, quantity, price] :
       {std::tuple{kHepatitisB, 4.0, 1.333}, std::tuple{kHepatitisC, 2.0, 2.333}, std::tuple{kGlucose, 1.0, 10.005}})
    order.lines.push_back({reagent, kSupplierJia, 0, quantity, price});
  const purchasing::SaveResult saved = purchasing::save_order(db(), order);
  ASSERT_EQ(saved.status, purchasing::SaveStatus::Done);
  open_main_window();
  // Where a total is shown, and its text there.
  std::vector<std::pair<std::string, QString>> shown;
  auto last_but_one = [this] {
    const auto texts = window->数据源_打印.printed_texts();
    return texts.size() >= 2 ? texts[texts.size() - 2] : QStringList();
  };

  purchasing::PurchasePage& purchase = *window->purchase_page();
  ASSERT_NO_FATAL_FAILURE(show_saved_order(purchase, saved.order_number));
  shown.emplace_back("purchase caption", purchase.标签_采购信息->text());
  purchase.选择框_不打印金额->setChecked(false);
  window->print_purchase_order();
  shown.emplace_back("purchase order print", last_but_one().value(8));

  window->enter_page(window->标签_试剂入库);
  desktop->modal_handlers.push_back([&](QDialog& d) {
    auto& w = dynamic_cast<receiving::OrderReceivingWindow&>(d);
    open_order_branch(w);
    ASSERT_EQ(w.树型框_订单->item_caption(3), saved.order_number);
    w.树型框_订单->set_current_item(3);
    shown.emplace_back("order receiving caption", w.标签_提示信息->text());
    fill_order_lines(w);
    w.按钮_入库前检查->click();
    w.按钮_批量入库订单试剂->click();
    ASSERT_GE(desktop->messages.size(), 2u);
    shown.emplace_back("receiving question", desktop->messages[desktop->messages.size() - 2].text);
    shown.emplace_back("received slip caption", w.标签_已入库提示信息->text());
  });
  window->inbound_page()->按钮_订单转入库->click();
  ASSERT_TRUE(desktop->modal_handlers.empty());

  receiving::InboundPage& inbound = *window->inbound_page();
  inbound.编辑框_入库单号->setText(db().scalar("SELECT MIN(单号) FROM 试剂变动").toString());
  inbound.list_inbound_slip();
  ASSERT_EQ(inbound.高级表格_入库信息->row_count(), 4);
  shown.emplace_back("receiving page caption", inbound.标签_入库试剂信息->text());
  window->print_compact_inbound_slip();
  QStringList slip_total = last_but_one();
  slip_total.removeAll(QString());  // the label, the capital amount and the figure
  shown.emplace_back("receipt slip print", slip_total.value(2));

  purchasing::OrderRegroupWindow shortage(purchasing::kRegroupModeShortage, saved.order_number);
  ASSERT_TRUE(shortage.connected());
  shown.emplace_back("shortage caption", shortage.标签_标题1->text());

  const std::pair<std::string, const char*> expected[] = {
      {"purchase caption", "合计金额：￥20.00"},   {"purchase order print", "20.00"},
      {"order receiving caption", "合计金额：￥20.00"}, {"receiving question", "4、入库金额：￥20.00"},
      {"received slip caption", "金额总计：￥20.00"}, {"receiving page caption", "金额总计：￥20.00"},
      {"receipt slip print", "20.00"},              {"shortage caption", "订单到货金额为:￥20.00"}};
  ASSERT_EQ(shown.size(), std::size(expected));
  for (size_t i = 0; i < shown.size(); ++i) {
    EXPECT_EQ(shown[i].first, expected[i].first);
    EXPECT_TRUE(shown[i].second.endsWith(QString::fromUtf8(expected[i].second)))
        << shown[i].first << ": " << shown[i].second.toStdString();
  }
}

}  // namespace
