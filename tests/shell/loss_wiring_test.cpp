// The loss page in the main window: its tab, its label and its lookup-editor port.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include "catalogue/catalogue_values.h"
#include "catalogue/lookup_field_window.h"
#include "issuing/loss_page.h"
#include "platform/combo.h"
#include "shell/main_window.h"
#include "shell/shell_test_fixture.h"

using testing_support::MainWindowFixture;

namespace {

class LossWiringTest : public MainWindowFixture {
 protected:
  void SetUp() override {
    MainWindowFixture::SetUp();
    // A fatal failure while the window opens also ends this set-up, and GoogleTest then skips the
    // test body, so no test reads an unopened window.
    ASSERT_NO_FATAL_FAILURE(open_main_window());
  }
};

TEST_F(LossWiringTest, TheLabelShowsThePageAndItsDepartmentButtonOpensTheLookupEditor) {
  issuing::LossPage* page = window->loss_page();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(window->高级选择夹_界面->widget(2), page);
  QTest::mouseClick(window->标签_试剂报损, Qt::LeftButton);
  EXPECT_EQ(window->高级选择夹_界面->currentIndex(), 2);
  EXPECT_EQ(page->编辑框_报损单号->text(), "[报]20170311-001");
  EXPECT_TRUE(page->超级按钮_撤消报损->isEnabled());
  EXPECT_TRUE(page->超级按钮_导出报损数据->isEnabled());

  int category = 0;
  // The handler is queued before the click because the editor is modal and must be answered while
  // it is open; the category is read at that moment, as the port stood when the editor opened.
  desktop->modal_handlers.push_back([&](QDialog& d) {
    auto& w = dynamic_cast<catalogue::LookupFieldWindow&>(d);
    category = catalogue::catalogue_values().lookup_category;
    w.编辑框_信息操作框->setText("急诊科");
    w.按钮_添加记录->click();
  });
  page->超级按钮_打开报损部门->click();
  EXPECT_EQ(category, 1);
  // The new department must be the last entry: with five entries its index is 4.
  EXPECT_EQ(page->组合框_报损部门->find_text("急诊科"), page->组合框_报损部门->count() - 1);
}

}  // namespace
