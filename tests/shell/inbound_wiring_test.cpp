// The catalogue windows opened from the receiving page through the main window's wiring.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLineEdit>
#include <QTabWidget>
#include <QPushButton>

#include "admin/database_upgrade_window.h"
#include "catalogue/catalogue_values.h"
#include "catalogue/lookup_field_window.h"
#include "catalogue/partner_window.h"
#include "platform/combo.h"
#include "platform/tree.h"
#include "receiving/inbound_page.h"
#include "shell/main_window.h"
#include "support/fake_frame.h"
#include "support/store_seed.h"
#include "support/fixture.h"

using namespace catalogue;

namespace {

class LookupReceivingTest : public testing_support::AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    // These values are shared by the whole process, so they are reset to keep one test's choices
    // out of the next.
    catalogue_values() = CatalogueValues{};
    testing_support::StoreSeed seed(db());
    seed.lookup(kStoragePlaces, "冷藏柜", 1);
    seed.supplier("甲公司");
    frame = std::make_unique<testing_support::FakeFrame>(db());
    // The page is a child of the frame's window and is deleted with it; the pointer kept here must
    // not be deleted separately.
    page = new receiving::InboundPage(*frame, &frame->window());
    shell::wire_inbound_page(*page, frame->window());
    page->inbound_page_setup();
  }
  void TearDown() override {
    // The frame and its page go first, while the database that they were built on is still there.
    frame.reset();
    AppFixture::TearDown();
  }
  QStringList items(platform::ComboBox* combo) {
    QStringList out;
    for (int i = 0; i < combo->count(); ++i) out << combo->item_text(i);
    return out;
  }

  std::unique_ptr<testing_support::FakeFrame> frame;
  receiving::InboundPage* page = nullptr;
};

TEST_F(LookupReceivingTest, AStoragePlaceAddedFromThePageIsInItsListAtOnce) {
  ASSERT_EQ(items(page->组合框_存放地点), QStringList({"冷藏柜"}));
  // Read while the editor is still open. Together with the check after it closes, this shows that
  // the list follows the addition itself and not the closing of the window.
  QStringList listed_while_open;
  desktop->modal_handlers.push_back([&](QDialog& d) {
    auto& w = dynamic_cast<LookupFieldWindow&>(d);
    EXPECT_EQ(w.lookup_field_name(), "存放地点");
    w.编辑框_信息操作框->setText("冷冻柜");
    w.按钮_添加记录->click();
    listed_while_open = items(page->组合框_存放地点);
  });
  page->按钮_打开存放地点->click();
  // An empty queue proves that the dialog appeared. Otherwise the handler, and the checks inside
  // it, would have been skipped without a word.
  EXPECT_TRUE(desktop->modal_handlers.empty());
  EXPECT_EQ(listed_while_open, QStringList({"冷藏柜", "冷冻柜"}));
  EXPECT_EQ(items(page->组合框_存放地点), QStringList({"冷藏柜", "冷冻柜"}));
}

TEST_F(LookupReceivingTest, ASupplierAddedAppearsAndOnceDisabledLeavesThePagesList) {
  ASSERT_EQ(items(page->组合框_供应商), QStringList({"甲公司"}));
  QStringList after_add, after_disable, tree;
  desktop->modal_handlers.push_back([&](QDialog& d) {
    auto& w = dynamic_cast<PartnerWindow&>(d);
    w.编辑框_名称->setText("康达");
    w.超级按钮_添加记录->click();
    after_add = items(page->组合框_供应商);
    // Finds the new supplier by its caption, so the test does not depend on where the tree places
    // it.
    for (int i = 0; i < w.树型框1->count_items(); ++i)
      if (w.树型框1->item_caption(i) == "康达") w.树型框1->set_current_item(i);
    w.组合框_使用状态->select_text("已停用");
    w.超级按钮_修改记录->click();
    after_disable = items(page->组合框_供应商);
    for (int i = 0; i < w.树型框1->count_items(); ++i) tree << w.树型框1->item_caption(i);
  });
  page->按钮_打开供应商->click();
  EXPECT_TRUE(desktop->modal_handlers.empty());
  EXPECT_TRUE(after_add.contains("康达"));
  EXPECT_FALSE(after_disable.contains("康达"));
  // Disabling is not deleting: the supplier stays in the editor's tree with a mark behind its
  // name, while the page no longer offers it.
  EXPECT_EQ(tree, QStringList({"所有供应商", "甲公司", "康达(已停用)"}));
  // No code was typed in. KD comes from the name itself, the initials of its pinyin, kang da.
  EXPECT_EQ(db().scalar("SELECT 拼音代码 FROM 供应商 WHERE 名称 = '康达'").toString(), "KD");
}

}  // namespace

namespace {

TEST_F(LookupReceivingTest, TheAccessCodeInTheStoragePlaceBoxOpensTheUpgradeInformationPage) {
  // Starts at -1, so a window that never opened cannot pass for one that opened on a page.
  int opened_on = -1;
  desktop->modal_handlers.push_back([&](QDialog& d) {
    opened_on = dynamic_cast<admin::DatabaseUpgradeWindow&>(d).高级选择夹1->currentIndex();
  });
  page->组合框_存放地点->setEditText("508236174");
  // Gives queued events a turn, so the test also holds when the window is opened after the text
  // change has been dealt with.
  QCoreApplication::processEvents();
  EXPECT_EQ(opened_on, 1);
  EXPECT_TRUE(page->组合框_存放地点->currentText().isEmpty());
}

}  // namespace
