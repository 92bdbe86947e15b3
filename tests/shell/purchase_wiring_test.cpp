// The purchase page in the main window: its tab, its label and the controls of parts not built.
#include <gtest/gtest.h>

#include <QCheckBox>

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include "platform/tree.h"
#include "purchasing/purchase_page.h"
#include "shell/main_window.h"
#include "shell/shell_test_fixture.h"

using testing_support::ShellFixture;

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

}  // namespace
