// A receipt line edited from the slip's list reads as the listed lines do, on screen and on the
// printed slip: its price and amount with two decimals.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <memory>

#include "core/login_data.h"
#include "platform/grid.h"
#include "platform/print_table.h"
#include "printing/slip_prints.h"
#include "receiving/inbound_page.h"
#include "receiving/movement_edit_window.h"
#include "support/fake_frame.h"
#include "support/fixture.h"
#include "support/store_seed.h"

using namespace testing_support;

namespace {

// Edits a stored receipt the way a user does and follows its price to paper. SetUp seeds the
// store, gives user 1 a password and opens the inbound page in a fake frame. The test lists the
// slip, double-clicks its line and lets a waiting handler fill in the edit window; the grid is
// then read back and handed to the slip print. The password answer and the handler must be queued
// before the double click, which uses both.
class EditedReceiptLineTest : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    seed_store(db());
    ASSERT_TRUE(core::store_user_password(db(), 1, "pw"));
    frame_ = std::make_unique<FakeFrame>(db());
    page = new receiving::InboundPage(*frame_, &frame_->window());
    page->setGeometry(0, 0, 982, 540);
    frame_->window().show();
    page->inbound_page_setup();
  }
  void TearDown() override {
    // The frame was built on db(), so it goes before the base fixture's teardown. The page is a
    // child of its window and is not deleted here.
    frame_.reset();
    AppFixture::TearDown();
  }

  std::unique_ptr<FakeFrame> frame_;
  receiving::InboundPage* page = nullptr;
};

TEST_F(EditedReceiptLineTest, PriceAndAmountShowTwoDecimalsOnScreenAndOnTheSlip) {
  const QString slip = "[入]20170311-001";
  StoreSeed(db()).receive({.reagent = kHepatitisB,
                           .supplier = kSupplierJia,
                           .slip = slip,
                           .date = {2017, 3, 11},
                           .batch = "B1",
                           .expiry = {2018, 3, 11},
                           .quantity = 5,
                           .price = 2.5,
                           .place = "冷藏柜"});
  page->编辑框_入库单号->setText("-");  // the box may hold the slip already: list it afresh
  page->编辑框_入库单号->setText(slip);
  platform::Grid& grid = *page->高级表格_入库信息;
  // Row 0 holds the headings and row 1 the receipt.
  ASSERT_EQ(grid.row_count(), 2);
  ASSERT_EQ(grid.cell_text(0, 8).remove(' '), "单价");
  grid.select_cell(1, 2);
  desktop->input_answers = {QString("pw")};
  // The cast to a reference throws if another dialog opens, so the values cannot land in the wrong
  // window.
  desktop->modal_handlers.push_back([](QDialog& d) {
    auto& w = dynamic_cast<receiving::MovementEditWindow&>(d);
    w.编辑框_数量->setText("8");
    w.编辑框_单价->setText("0.125");
    w.超级按钮_确定修改->click();
  });
  emit grid.double_clicked(1, 2);
  // An empty queue shows that the edit window did open and took its handler.
  ASSERT_TRUE(desktop->modal_handlers.empty());
  ASSERT_EQ(desktop->last_message(), "试剂入库信息修改成功!");
  EXPECT_EQ(grid.cell_text(1, 7), "8");
  EXPECT_EQ(grid.cell_text(1, 8), "0.13");
  // The amount comes from the price as entered: 8 x 0.125 = 1.00, whereas the rounded 0.13 would
  // give 1.04.
  EXPECT_EQ(grid.cell_text(1, 10), "1.00");

  platform::PrintTable table;
  printing::build_compact_inbound_slip_print(db(), table, {&grid, false, 0, {}, {}, 0, slip, 1});
  bool printed = false;
  for (const QStringList& row : table.printed_texts()) {
    // On a string list, contains compares whole cells, so a cell must read exactly 0.13 to count
    // as printed.
    EXPECT_FALSE(row.contains("0.125"));
    printed = printed || row.contains("0.13");
  }
  EXPECT_TRUE(printed) << "the slip prints the price as the list shows it";
}

}  // namespace
