// The export buttons of the main window's pages write workbooks of what their grids show.
#include <gtest/gtest.h>

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

#include "core/session.h"
#include "issuing/issuing_page.h"
#include "platform/grid.h"
#include "purchasing/purchase_page.h"
#include "queries/general_ledger_pane.h"
#include "queries/query_page.h"
#include "queries/reagent_ledger_pane.h"
#include "shell/main_window.h"
#include "shell/shell_test_fixture.h"
#include "support/xlsx_reader.h"

using namespace testing_support;

namespace {

// Seeds one received batch and one issue from it, opens the main window on that store and gives
// each test a temporary folder for its workbook. The tests queue the file name and the answers on
// the desktop, press the button and read the written file back.
class ExportWiringTest : public MainWindowFixture {
 protected:
  void SetUp() override {
    MainWindowFixture::SetUp();
    seed_store(db());
    StoreSeed seed(db());
    const SeedBatch batch = seed.receive({.reagent = kHepatitisB, .supplier = kSupplierJia, .batch = "NEW",
                                          .expiry = {2018, 1, 1}, .quantity = 5, .price = 12.5, .place = "冷藏柜"});
    // Two of the five pieces go out as one issue line. That line is what the slip and the movement
    // query list below their header row, hence the row counts of 2.
    seed.issue({.batch = batch.movement, .quantity = 2, .department = "检验科", .person = "张三"});
    // The unit's short name stands at the front of report titles and messages, so it is set before
    // the window and its pages exist.
    core::session().unit_short_name = "人民医院";
    ASSERT_NO_FATAL_FAILURE(open_main_window());
  }
  QTemporaryDir out;
};

TEST_F(ExportWiringTest, TheIssueSlipExportsFromItsButton) {
  issuing::IssuingPage* page = window->issuing_page();
  window->enter_page(window->标签_试剂出库);
  page->编辑框_出库单号->setText("[出]20170311-001");
  page->show_outbound_slip();
  ASSERT_EQ(page->高级表格_出库信息->row_count(), 2);

  const QString path = out.filePath("出库.xlsx");
  desktop->file_answers = {path};
  // Yes to the question after the export has the workbook opened, which the desktop records.
  desktop->message_answers = {platform::kAnswerYes};
  page->超级按钮_导出出库数据->click();
  EXPECT_EQ(desktop->opened, std::vector<QString>{path});
  EXPECT_EQ(log_items().filter("导出"), QStringList{"试剂出库|导出出库报表"});
  const auto sheet = read_xlsx(path);
  ASSERT_TRUE(sheet);
  EXPECT_EQ(sheet->text("A1"), "试剂出库报表－[出]20170311-001");
  const platform::Grid& grid = *page->高级表格_出库信息;
  for (int k = 0; k < grid.column_count(); ++k) {
    // The sheet's first row is the title, so grid row 0, the header, lands in sheet row 2 and the
    // first line in row 3.
    EXPECT_EQ(sheet->row(2).value(k), grid.cell_text(0, k)) << k;
    EXPECT_EQ(sheet->row(3).value(k), grid.cell_text(1, k)) << k;
  }
}

TEST_F(ExportWiringTest, TheGenerationToolbarExportsTheOrderInHand) {
  purchasing::PurchasePage* page = window->purchase_page();
  window->enter_page(window->标签_试剂采购);
  // With the header row alone the order counts as empty: the button gives a message and no file
  // answer is needed.
  page->高级表格_试剂采购->set_row_count(1);
  page->toolbar_button(3)->trigger();
  EXPECT_EQ(desktop->last_message(), "目前没有可导出的试剂采购数据,请生成定单后再进行导出!");

  page->高级表格_试剂采购->append_row();
  // Grid row 1 and column 1 become cell B3: columns count from A, and the title pushes the rows
  // down by one.
  page->高级表格_试剂采购->put_cell(1, 1, "乙肝表面抗原");
  const QString path = out.filePath("采购.xlsx");
  desktop->file_answers = {path};
  // No leaves the workbook unopened, but it is written and logged all the same.
  desktop->message_answers = {platform::kAnswerNo};
  page->toolbar_button(3)->trigger();
  const auto sheet = read_xlsx(path);
  ASSERT_TRUE(sheet);
  EXPECT_EQ(sheet->text("A1"), "人民医院采购报表");
  EXPECT_EQ(sheet->text("B3"), "乙肝表面抗原");
  EXPECT_EQ(log_items().filter("导出"), QStringList{"采购订单|导出采购订单"});
}

TEST_F(ExportWiringTest, TheMovementQueryExportsWhatItListed) {
  queries::QueryPage* page = window->query_page();
  window->enter_page(window->标签_报表查询);
  page->单选框_出库查询->click();
  // Without a time limit the seeded issue is listed whatever its date, and the title and the
  // message carry 不限时间 as the period.
  page->单选框_不限时间->setChecked(true);
  page->按钮_确定查询->click();
  ASSERT_EQ(page->高级表格_出入库查询->row_count(), 2);

  const QString path = out.filePath("查询.xlsx");
  // Drops what the query may have said, so that the last message is the export's.
  desktop->messages.clear();
  desktop->file_answers = {path};
  ASSERT_TRUE(page->按钮_导出入出库查询信息->isEnabled());
  page->按钮_导出入出库查询信息->click();
  EXPECT_EQ(desktop->last_message(), "人民医院试剂出库查询报表〖不限时间〗试剂查询报表导出成功!");
  EXPECT_EQ(desktop->opened, std::vector<QString>{path});
  const auto sheet = read_xlsx(path);
  ASSERT_TRUE(sheet);
  EXPECT_EQ(sheet->text("A1"), "人民医院试剂出库查询报表—查询时段〖不限时间〗");
  EXPECT_EQ(sheet->text("C3"), "乙肝表面抗原");
}

TEST_F(ExportWiringTest, TheLedgerButtonsExportTheirGrids) {
  queries::QueryPage* page = window->query_page();
  window->enter_page(window->标签_报表查询);
  page->单选框_总账查询->click();
  queries::GeneralLedgerPane& g = *page->general_ledger;
  g.按钮_确定查询1->click();
  ASSERT_GE(g.高级表格_总账查询->row_count(), 2);

  const QString ledger = out.filePath("总账.xlsx");
  desktop->file_answers = {ledger};
  g.按钮_导出总账查询表->click();
  auto sheet = read_xlsx(ledger);
  ASSERT_TRUE(sheet);
  EXPECT_TRUE(sheet->text("A1").startsWith("试剂总账报表〖")) << sheet->text("A1").toStdString();
  // Row 2 holds the column headers, and N is the fourteenth column, so this also shows that the
  // grid was exported in its full width.
  EXPECT_EQ(sheet->text("N2"), "库存金额");

  // The summary must be chosen and queried again before its export: the second title ends with the
  // condition that the grid was filled with.
  g.单选框_按月汇总->click();
  g.按钮_确定查询2->click();
  const QString summary = out.filePath("汇总.xlsx");
  desktop->file_answers = {summary};
  g.按钮_导出总账查询报表->click();
  sheet = read_xlsx(summary);
  ASSERT_TRUE(sheet);
  EXPECT_TRUE(sheet->text("A1").endsWith("查询条件:按月汇总")) << sheet->text("A1").toStdString();

  // The reagent ledger with only its two header rows counts as empty.
  page->单选框_试剂台账->click();
  // Cleared so that a message from the earlier exports cannot stand in for the one expected here.
  desktop->messages.clear();
  page->reagent_ledger->按钮_导出Excel->click();
  EXPECT_EQ(desktop->last_message(), "表格中没有可导出的库存查询数据!");
}

}  // namespace
