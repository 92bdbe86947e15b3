// The slip pages' print menus in the main window: the issue slip prints from its menu, and a
// footer edited through the menu's settings shortcut is on the next print.
#include <gtest/gtest.h>

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

#include "admin/settings_window.h"
#include "issuing/issuing_page.h"
#include "issuing/loss_page.h"
#include "platform/combo.h"
#include "platform/grid.h"
#include "queries/query_page.h"
#include "receiving/inbound_page.h"
#include "shell/main_window.h"
#include "shell/shell_test_fixture.h"
#include "support/barcode_scan.h"
#include "support/recording_printers.h"

using namespace testing_support;

namespace {

// Checks the path from the pages' print controls through the main window to its one shared print
// table, whose rows, preview and finished jobs the tests read back. Each test starts from the same
// stock: five units received at 12.50 and two of them issued, so slips and reports have known
// figures. Filling the print table opens a preview, and the job goes out only when that preview is
// printed. Modal dialogs and printer choices are answered from queues on the fake desktop, so an
// answer must be queued before the action that asks for it.
class PrintWiringTest : public ShellFixture {
 protected:
  void SetUp() override {
    ShellFixture::SetUp();
    seed_store(db());
    StoreSeed seed(db());
    const SeedBatch batch = seed.receive({.reagent = kHepatitisB, .supplier = kSupplierJia, .batch = "NEW",
                                          .expiry = {2018, 1, 1}, .quantity = 5, .price = 12.5, .place = "冷藏柜"});
    // Issuing from the movement just received leaves 3 of the 5 in stock.
    seed.issue({.batch = batch.movement, .quantity = 2, .department = "检验科", .person = "张三"});
    window = std::make_unique<shell::MainWindow>();
    ASSERT_TRUE(window->main_window_created());
    window->show();
  }
  // Popups can be stacked, so they are closed until none is active. The window is then destroyed
  // by hand, since as a member it would otherwise outlive the base fixture's teardown.
  void TearDown() override {
    while (QWidget* popup = QApplication::activePopupWidget()) popup->close();
    window.reset();
    ShellFixture::TearDown();
  }
  // Matches the item's exact text. The failure is added with ADD_FAILURE because a fatal ASSERT
  // cannot be used in a function that returns a value.
  QAction* item(QMenu* menu, const QString& text) {
    for (QAction* a : menu->actions())
      if (a->text() == text) return a;
    ADD_FAILURE() << "no item " << text.toStdString();
    return nullptr;
  }
  std::unique_ptr<shell::MainWindow> window;
};

TEST_F(PrintWiringTest, TheIssueSlipPrintsFromItsMenuWithTheFooterJustEdited) {
  issuing::IssuingPage* page = window->issuing_page();
  window->enter_page(window->标签_试剂出库);
  page->编辑框_出库单号->setText("[出]20170311-001");
  page->show_outbound_slip();
  // Row 0 is the heading, so two rows mean one issued line.
  ASSERT_EQ(page->高级表格_出库信息->row_count(), 2);

  ASSERT_TRUE(page->超级按钮_打印出库单->isEnabled());
  page->超级按钮_打印出库单->click();
  EXPECT_TRUE(window->出库报表打印菜单->isVisible());
  window->出库报表打印菜单->close();
  EXPECT_TRUE(window->inbound_page()->超级按钮_打印入库单->isEnabled());

  // Starting at -1 makes the checks below fail if the settings window never opens.
  int tab = -1, report = -1;
  // Queued before the menu item is triggered, because the dialog runs inside trigger(). The cast
  // to a reference throws if some other dialog opens.
  desktop->modal_handlers.push_back([&](QDialog& d) {
    auto& w = dynamic_cast<admin::SettingsWindow&>(d);
    tab = w.高级选择夹1->currentIndex();
    report = w.组合框_报表名称->current_index();
    w.编辑框_表尾->setText("审批：王五");
    w.按钮_保存编辑->click();
  });
  item(window->出库报表打印菜单, "出库报表打印设置")->trigger();
  EXPECT_EQ(tab, 1);
  EXPECT_EQ(report, 2);

  item(window->出库报表打印菜单, "打印试剂出库报表")->trigger();
  const auto texts = window->数据源_打印.printed_texts();
  ASSERT_EQ(texts.size(), 6u);
  EXPECT_EQ(texts[3][2], "乙肝表面抗原");
  EXPECT_EQ(texts.back()[0], "审批：王五");
  ASSERT_NE(window->数据源_打印.preview(), nullptr);
  // Logged when the print goes out.
  EXPECT_TRUE(log_items().filter("打印出库报表").isEmpty());
  install_recording_printers();
  desktop->printer_choices.push_back(choose_printer_named("Office Laser"));
  click_print(*window->数据源_打印.preview());
  EXPECT_EQ(log_items().filter("打印出库报表"), (QStringList{"试剂出库|打印出库报表"}));

  // The loss page's print button pops up its own menu.
  window->loss_page()->超级按钮_打印报损单->click();
  EXPECT_TRUE(window->报损报表打印菜单->isVisible());
  window->报损报表打印菜单->hide();
}

TEST_F(PrintWiringTest, TheQueryPageReportsPrintWhatTheirGridsShow) {
  queries::QueryPage* page = window->query_page();
  window->enter_page(window->标签_报表查询);
  page->单选框_出库查询->click();
  // Without a time limit the seeded issue is found whatever its date.
  page->单选框_不限时间->setChecked(true);
  page->按钮_确定查询->click();
  ASSERT_EQ(page->高级表格_出入库查询->row_count(), 2);
  ASSERT_TRUE(page->按钮_打印查询报表->isEnabled());
  page->按钮_打印查询报表->click();
  auto texts = window->数据源_打印.printed_texts();
  ASSERT_EQ(texts.size(), 5u);
  EXPECT_TRUE(texts[0][0].endsWith("试剂出库查询报表〖不限时间〗")) << texts[0][0].toStdString();
  EXPECT_TRUE(texts[1][0].endsWith("〖供应商〗不限 〖组别〗不限 〖试剂名称〗不限 〖生产厂家〗不限")) << texts[1][0].toStdString();
  EXPECT_EQ(texts[3][2], "乙肝表面抗原");
  EXPECT_EQ(texts[3][8], "2");
  // 2 issued x 12.50 = 25.00.
  EXPECT_EQ(texts[4][9], "￥25.00");
  EXPECT_NE(window->数据源_打印.preview(), nullptr);

  page->单选框_库存查询->click();
  page->run_stock_detail_view(queries::StockDetailView::All);
  ASSERT_TRUE(page->超级按钮_打印库存报表->isEnabled());
  page->超级按钮_打印库存报表->click();
  texts = window->数据源_打印.printed_texts();
  ASSERT_EQ(texts.size(), 6u);
  EXPECT_TRUE(texts[1][0].endsWith("查询条件：全部库存试剂[明细]")) << texts[1][0].toStdString();
  EXPECT_EQ(texts[3][1], "乙肝表面抗原");
  // 3 left x 12.50 = 37.50.
  EXPECT_EQ(texts[4][10], "￥37.50");
}

TEST_F(PrintWiringTest, ASlipThenTwoReportsGoOutFromTheSharedTableEachUnderItsOwnName) {
  RecordingPrinters& printers = install_recording_printers();
  auto print = [&] {
    ASSERT_NE(window->数据源_打印.preview(), nullptr);
    desktop->printer_choices.push_back(choose_printer_named("Office Laser"));
    click_print(*window->数据源_打印.preview());
    // Objects passed to deleteLater wait for an event loop, and none runs between these prints.
    // Flushing them here clears what a finished print discarded before the next report uses the
    // same table.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  };
  issuing::IssuingPage* issuing = window->issuing_page();
  window->enter_page(window->标签_试剂出库);
  issuing->编辑框_出库单号->setText("[出]20170311-001");
  issuing->show_outbound_slip();
  window->print_outbound_slip();
  print();

  queries::QueryPage* query = window->query_page();
  window->enter_page(window->标签_报表查询);
  query->单选框_出库查询->click();
  query->单选框_不限时间->setChecked(true);
  query->按钮_确定查询->click();
  query->按钮_打印查询报表->click();
  print();
  query->单选框_库存查询->click();
  query->run_stock_detail_view(queries::StockDetailView::All);
  query->超级按钮_打印库存报表->click();
  print();

  ASSERT_EQ(printers.jobs.size(), 3u);
  EXPECT_EQ(printers.jobs[0].document, "[出]20170311-001");
  EXPECT_TRUE(printers.jobs[1].document.endsWith("试剂出库查询报表〖不限时间〗"))
      << printers.jobs[1].document.toStdString();
  EXPECT_TRUE(printers.jobs[2].document.endsWith("试剂库存报表")) << printers.jobs[2].document.toStdString();
  // The title inside each PDF must match its own job, so a name kept from the preceding print
  // would show up here.
  for (const auto& job : printers.jobs) EXPECT_EQ(pdf_info(job.file, "Title"), job.document);
}

}  // namespace
