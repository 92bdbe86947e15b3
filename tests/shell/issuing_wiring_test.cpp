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
#include "core/session.h"
#include "issuing/issuing_page.h"
#include "platform/grid.h"
#include "receiving/movement_edit_window.h"
#include "platform/combo.h"
#include "shell/main_window.h"
#include "shell/shell_test_fixture.h"

using testing_support::MainWindowFixture;

namespace {

// Opens the main window on a store with a single recipient, 张三.
class IssuingWiringTest : public MainWindowFixture {
 protected:
  void SetUp() override {
    MainWindowFixture::SetUp();
    // The person is stored before the window opens, so the page finds him when it fills its list,
    // and as the only entry he is at index 0.
    testing_support::StoreSeed(db()).lookup(2, "张三", 1);
    ASSERT_NO_FATAL_FAILURE(open_main_window());
  }
};

TEST_F(IssuingWiringTest, TheLabelShowsThePageAndItsRecipientButtonOpensTheLookupEditorOnPersons) {
  issuing::IssuingPage* page = window->issuing_page();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(window->高级选择夹_界面->widget(1), page);
  QTest::mouseClick(window->标签_试剂出库, Qt::LeftButton);
  EXPECT_EQ(window->高级选择夹_界面->currentIndex(), 1);
  // The number of the next slip is built from the day and a counter: 11 March 2017 and 001, as
  // nothing has been issued yet.
  EXPECT_EQ(page->编辑框_出库单号->text(), "[出]20170311-001");
  EXPECT_TRUE(page->超级按钮_撤消出库->isEnabled());
  EXPECT_TRUE(page->超级按钮_导出出库数据->isEnabled());

  int category = 0;
  desktop->modal_handlers.push_back([&](QDialog& d) {
    auto& w = dynamic_cast<catalogue::LookupFieldWindow&>(d);
    // Read while the editor is open, since the category is a shared value that tells the editor
    // which list to edit; 2 is the one under which 张三 was stored.
    category = catalogue::catalogue_values().lookup_category;
    w.编辑框_信息操作框->setText("李四");
    w.按钮_添加记录->click();
  });
  page->超级按钮_打开领取人员->click();
  EXPECT_EQ(category, 2);
  ASSERT_EQ(page->组合框_出库领取人员->count(), 2);
  // The new person joins the page's list behind the existing one without the page being entered
  // again.
  EXPECT_EQ(page->组合框_出库领取人员->item_text(1), "李四");
  EXPECT_EQ(page->组合框_出库领取人员->current_index(), 0);  // the chosen recipient stays chosen
}

TEST_F(IssuingWiringTest, EditingAnIssuedLineOpensTheMovementEditWindowInItsIssueMode) {
  // These rows are added after the main window opened. The click on the label below enters the
  // page, which then shows the issued line.
  testing_support::StoreSeed seed(db());
  seed.lookup(1, "检验科", 1);
  seed.lookup(2, "李四", 2);
  const qint64 reagent = seed.reagent({.name = "乙肝表面抗原"});
  // Three pieces come in and one goes out to 张三, which gives the slip its single line; with the
  // header the grid has two rows.
  const auto batch = seed.receive({.reagent = reagent, .supplier = seed.supplier("甲"), .batch = "B1", .quantity = 3, .price = 1});
  seed.issue({.batch = batch.movement, .quantity = 1, .department = "检验科", .person = "张三"});
  issuing::IssuingPage* page = window->issuing_page();
  QTest::mouseClick(window->标签_试剂出库, Qt::LeftButton);
  ASSERT_EQ(page->高级表格_出库信息->row_count(), 2);
  page->高级表格_出库信息->select_cell(1, 2);
  // Clears the pending password check, as the test queues a handler for the edit window and no
  // answer to a password question.
  core::session().password_recheck_pending = 0;
  QString tag;
  desktop->modal_handlers.push_back([&](QDialog& d) {
    auto& w = dynamic_cast<receiving::MovementEditWindow&>(d);
    // The tag is copied while the window exists and compared after it has closed; it tells an
    // issue's edit from the other modes of the same window.
    tag = w.tag();
    w.组合框_出库领取人员->select_text("李四");
    w.超级按钮_确定修改出库或报损->click();
  });
  page->超级按钮_出库修改->click();
  EXPECT_EQ(tag, receiving::kOutboundEditTag);
  // The grid is read again after the edit, so the new recipient must have come back from the store
  // into column 7.
  EXPECT_EQ(page->高级表格_出库信息->cell_text(1, 7), "李四");
}

}  // namespace
