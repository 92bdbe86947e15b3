// The issuing page in the main window: its tab, its label and its lookup-editor port.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include "catalogue/catalogue_values.h"
#include "catalogue/lookup_field_window.h"
#include "issuing/issuing_page.h"
#include "platform/combo.h"
#include "shell/main_window.h"
#include "shell/shell_test_fixture.h"

using testing_support::ShellFixture;

namespace {

class IssuingWiringTest : public ShellFixture {
 protected:
  void SetUp() override {
    ShellFixture::SetUp();
    testing_support::StoreSeed(db()).lookup(2, "张三", 1);
    window = std::make_unique<shell::MainWindow>();
    ASSERT_TRUE(window->main_window_created());
    window->show();
  }
  void TearDown() override {
    window.reset();
    ShellFixture::TearDown();
  }
  std::unique_ptr<shell::MainWindow> window;
};

TEST_F(IssuingWiringTest, TheLabelShowsThePageAndItsRecipientButtonOpensTheLookupEditorOnPersons) {
  issuing::IssuingPage* page = window->issuing_page();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(window->高级选择夹_界面->widget(1), page);
  QTest::mouseClick(window->标签_试剂出库, Qt::LeftButton);
  EXPECT_EQ(window->高级选择夹_界面->currentIndex(), 1);
  EXPECT_EQ(page->编辑框_出库单号->text(), "[出]20170311-001");
  EXPECT_TRUE(page->超级按钮_撤消出库->isEnabled());
  EXPECT_FALSE(page->超级按钮_导出出库数据->isEnabled());

  int category = 0;
  desktop->modal_handlers.push_back([&](QDialog& d) {
    auto& w = dynamic_cast<catalogue::LookupFieldWindow&>(d);
    category = catalogue::catalogue_values().lookup_category;
    w.编辑框_信息操作框->setText("李四");
    w.按钮_添加记录->click();
  });
  page->超级按钮_打开领取人员->click();
  EXPECT_EQ(category, 2);
  ASSERT_EQ(page->组合框_出库领取人员->count(), 2);
  EXPECT_EQ(page->组合框_出库领取人员->item_text(1), "李四");
  EXPECT_EQ(page->组合框_出库领取人员->current_index(), 0);  // the chosen recipient stays chosen
}

}  // namespace
