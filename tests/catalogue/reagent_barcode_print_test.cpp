/*
 * Prints reagent labels from the editor and reads the bars back, on the preview panel, on a page
 * painted at printer resolution and in a PDF, expecting the stored thirteen-digit number each
 * time. The label printer is looked up in the settings file after the editor has opened, so a test
 * can write it just before the click. Print jobs are recorded by the fixture, except in the test
 * that runs a CUPS server and waits for its queues. The log matters as much as the paper: a label
 * is logged only when its job went through.
 */
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

#include "catalogue/barcode_print.h"
#include "core/installation.h"
#include "core/session.h"
#include "platform/barcode_control.h"
#include "platform/ini_file.h"
#include "platform/print_jobs.h"
#include "reagent_editor_test_support.h"
#include "support/barcode_scan.h"
#include "support/print_server.h"
#include "support/recording_printers.h"

using namespace catalogue;
using reagent_tests::ReagentEditorFixture;
using testing_support::choose_pdf_file;
using testing_support::print_from_preview;
using testing_support::RecordingPrinters;
using testing_support::scan_ean13;
using testing_support::scan_pdf_page;

namespace {

class ReagentBarcodePrintTest : public ReagentEditorFixture {
 protected:
  // The recording printers are installed for each test, so job and attempt counts start afresh;
  // TearDown takes them out before the base fixture ends.
  void SetUp() override {
    ReagentEditorFixture::SetUp();
    printers = &testing_support::install_recording_printers();
  }
  void TearDown() override {
    platform::install_printers(nullptr);
    ReagentEditorFixture::TearDown();
  }
  testing_support::RecordingPrinters* printers = nullptr;
};

// Tests the scanner apart from the editor. If this passes and a later scan fails, the fault lies
// in how the label was drawn and not in the reading.
TEST(ReagentBarcodeScan, TheReaderReadsAKnownSymbol) {
  // The reader itself, on a well-known number drawn large.
  QImage image(600, 200, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter p(&image);
  ASSERT_TRUE(platform::draw_ean13(p, QRectF(0, 0, 600, 200), "4006381333931"));
  // The painter has to finish before the image is read.
  p.end();
  EXPECT_EQ(scan_ean13(image, 20, 0, 600), "4006381333931");
}

TEST_F(ReagentBarcodePrintTest, TheBarcodeDrawnInThePreviewScansAsTheStoredNumber) {
  const QStringList stored = {"9625168100006", "9625168999990", "9625168505054", "4006381333931"};
  for (const QString& code : stored) {
    ASSERT_TRUE(platform::is_valid_ean13(code)) << code.toStdString();
    // The name ends in the last four digits of the code, such as 试剂0006, so each reagent can be
    // picked by its name.
    seed("试剂" + code.right(4), "生化", code);
  }
  auto w = open_editor();
  w->show();
  for (const QString& code : stored) {
    ASSERT_TRUE(pick_row(*w, "试剂" + code.right(4)));
    // The box shows twelve digits and the last one is the check digit. For 962516810000 the digits
    // in odd places add up to 20 and those in even places to 18; 20 + 3 x 18 = 74, so 6 completes
    // the number.
    EXPECT_EQ(w->编辑框_条形码->text(), code.left(12));
    const QImage preview = capture_panel(*w->画板1);
    // The scan positions below are fixed pixels, so they hold only for a panel of this size.
    ASSERT_EQ(preview.size(), QSize(230, 117));
    // A row across the bars of the control at (3, 5), 210 x 80.
    EXPECT_EQ(scan_ean13(preview, 5 + 20, 3, 3 + 210), code);
    // A second row 30 pixels lower, to show that the bars run down unbroken.
    EXPECT_EQ(scan_ean13(preview, 5 + 50, 3, 3 + 210), code);
  }
}

// Whether any pixel of the rows is dark.
bool rows_inked(const QImage& image, int y0, int y1) {
  // y1 is not included. Qt::gray, which fills the test page, comes out at exactly 160 by qGray, so
  // the strict comparison does not take the background for ink.
  for (int y = y0; y < y1; ++y)
    for (int x = 0; x < image.width(); ++x)
      if (qGray(image.pixel(x, y)) < 160) return true;
  return false;
}

TEST_F(ReagentBarcodePrintTest, TheCurrentBarcodeGoesToTheLabelPrinterDrawnAsTheBarcodePageDrawsIt) {
  seed("总蛋白", "生化", "9625168100006");
  auto w = open_editor();
  w->show();
  ASSERT_TRUE(pick_row(*w, "总蛋白"));
  // The stored text is only part of the queue's name and in other letter case, yet the job must
  // reach Zebra ZD420 Label.
  platform::IniFile(core::settings_ini_path()).write("打印机", "条码默认打印机", "zebra");
  w->超级按钮_打印当前条码->click();
  ASSERT_EQ(printers->jobs.size(), 1u);
  const RecordingPrinters::Job& job = printers->jobs[0];
  EXPECT_EQ(job.printer, "Zebra ZD420 Label");
  EXPECT_EQ(job.document, "条形码打印");
  EXPECT_EQ(job.paper_mm, QSizeF(48, 25));
  EXPECT_EQ(w->画板1->frameShape(), QFrame::NoFrame);
  EXPECT_EQ(last_log(), "试剂编辑|打印[总蛋白]");
  EXPECT_TRUE(desktop->messages.empty());

  // The label at 150 and 300 dpi: the bars read as the stored number, and nothing is drawn above
  // them (the panel's y 5 lies 1.57 mm down the paper).
  const LabelDrawing label = w->current_label();
  for (double dpi : {150.0, 300.0}) {
    // Pixels per millimetre: 150 dpi gives about 5.9, so the label of 48 x 25 mm becomes a page of
    // 283 x 147 pixels.
    const double per_mm = dpi / 25.4;
    QImage page(int(48 * per_mm), int(25 * per_mm), QImage::Format_RGB32);
    page.fill(Qt::gray);
    {
      // The inner block ends the painter before the page is scanned.
      QPainter painter(&page);
      paint_label(painter, QRectF(0, 0, page.width(), page.height()), label);
    }
    for (double panel_y : {20.0, 60.0}) {
      // Turns a height on the panel, 117 pixels for 25 mm, into a row of the page, with the
      // drawing starting 0.5 mm down. Panel row 20 lies 0.5 + 4.27 = 4.77 mm down, which is pixel
      // row 28 at 150 dpi.
      const int y = int((0.5 + panel_y / 117 * 25) * per_mm);
      EXPECT_EQ(scan_ean13(page, y, 0, page.width()), "9625168100006") << dpi;
    }
    // Stops at 1.4 mm, just short of the 1.57 mm where the bars begin, to leave room for rounding.
    EXPECT_FALSE(rows_inked(page, 0, int(1.4 * per_mm))) << dpi;
  }

  // A queue that refuses the job: a failure, and nothing logged as printed.
  db().exec("DELETE FROM 用户操作信息");
  // Set to the number of attempts so far, so the very next job is the one refused.
  printers->refuse_at = printers->attempts;
  w->超级按钮_打印当前条码->click();
  EXPECT_EQ(desktop->last_message(),
            "条码打印机[Zebra ZD420 Label]不能打印（打印机拒绝接收打印任务），条形码打印失败，请检查打印机！");
  EXPECT_EQ(desktop->messages.back().flags, platform::kIconWarning);
  EXPECT_EQ(last_log(), "");

  // A stored printer that is gone: the barcode page's message.
  platform::IniFile(core::settings_ini_path()).write("打印机", "条码默认打印机", "Old Label");
  w->超级按钮_打印当前条码->click();
  EXPECT_EQ(desktop->last_message(), "你所设置的条码默认打印机[Old Label]不存在，请重新设置!");
  // Still the single job from the start: neither the refusing queue nor the missing printer added
  // one.
  EXPECT_EQ(printers->jobs.size(), 1u);
  EXPECT_EQ(last_log(), "");
}

TEST_F(ReagentBarcodePrintTest, WithoutALabelPrinterTheLabelIsPreviewedAndPrintedToAPdfThatScans) {
  // No label printer is written to the settings here, which is what leads to the preview.
  seed("总蛋白", "生化", "9625168100006");
  auto w = open_editor();
  w->show();
  ASSERT_TRUE(pick_row(*w, "总蛋白"));
  const QString pdf = run_dir() + "/label.pdf";
  // Both steps are queued before the click: the choice of the PDF file as printer, and the handler
  // that prints from the preview.
  desktop->printer_choices.push_back(choose_pdf_file(pdf));
  desktop->modal_handlers.push_back(print_from_preview());
  w->超级按钮_打印当前条码->click();
  ASSERT_EQ(desktop->messages.size(), 1u);
  EXPECT_TRUE(
      desktop->messages[0].text.startsWith("你还没有设置条码默认打印机，本次[ 1 ]份试剂条码将在打印预览中显示"));
  EXPECT_TRUE(printers->jobs.empty());
  // The whole list is compared, so the page must hold this one symbol and no other.
  for (int dpi : {150, 300}) EXPECT_EQ(scan_pdf_page(pdf, 1, dpi), QStringList{"EAN-13:9625168100006"}) << dpi;
  EXPECT_EQ(last_log(), "试剂编辑|打印[总蛋白]");
}

TEST_F(ReagentBarcodePrintTest, ALabelIsLoggedOnceItsJobPrintedAndAHeldJobIsTold) {
  // The test needs a real scheduler and is skipped on machines without one.
  if (!testing_support::PrintServer::installed()) GTEST_SKIP() << "the machine has no CUPS scheduler";
  testing_support::PrintServer server;
  QTemporaryDir output;
  ASSERT_TRUE(server.start());
  ASSERT_TRUE(server.add_queue("File_Device", output.filePath("out.prn")));
  ASSERT_TRUE(server.add_failing_queue("Off_Retry", "retry-job", 1));
  // Takes out the recording printers that SetUp installed, so the jobs reach the queues of the
  // server just started.
  platform::install_printers(nullptr);
  seed("总蛋白", "生化", "9625168100006");
  auto w = open_editor();
  w->show();
  ASSERT_TRUE(pick_row(*w, "总蛋白"));
  struct Case {
    const char* queue;
    bool from_preview;  // no label printer stored: printed from the preview on the queue
    QString told;
    QString log;
  };
  const QString held = "不能打印（打印任务被打印系统挂起：打印机没有就绪（未开机或未连接））";
  // Both queues are tried directly and from the preview. The wording of a held job differs: the
  // direct way names the label printer, the preview only the queue.
  const Case cases[] = {
      {"File_Device", false, "", "试剂编辑|打印[总蛋白]"},
      {"File_Device", true, "", "试剂编辑|打印[总蛋白]"},
      {"Off_Retry", false, "条码打印机[Off_Retry]" + held + "，条形码打印失败，请检查打印机！", ""},
      {"Off_Retry", true, "[Off_Retry]" + held + "，本次打印没有完成，请检查打印机！", ""},
  };
  for (const Case& c : cases) {
    db().exec("DELETE FROM 用户操作信息");
    desktop->messages.clear();
    // An empty value counts as no label printer, which sends the label to the preview.
    platform::IniFile(core::settings_ini_path()).write("打印机", "条码默认打印机", c.from_preview ? "" : c.queue);
    if (c.from_preview) {
      desktop->printer_choices.push_back(testing_support::choose_printer_named(c.queue));
      desktop->modal_handlers.push_back(print_from_preview());
    }
    w->超级按钮_打印当前条码->click();
    // The wait below ends on the first message, so the preview's own question has to go first or
    // it would be taken for the outcome.
    if (c.from_preview) desktop->messages.erase(desktop->messages.begin());  // the preview's question
    // The job is followed while the window stays.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !desktop->messages.empty() || !last_log().isEmpty(); }, 15000)) << c.queue;
    // The job must no longer be followed when the next case starts, or its late result could land
    // among that case's messages.
    EXPECT_TRUE(QTest::qWaitFor([] { return platform::followed_jobs() == 0; }, 15000)) << c.queue;
    EXPECT_EQ(last_log(), c.log) << c.queue << c.from_preview;
    if (c.told.isEmpty()) {
      EXPECT_TRUE(desktop->messages.empty()) << c.queue << ": " << desktop->last_message().toStdString();
      continue;
    }
    // A held job is told once, and its empty log above shows that it was not counted as printed.
    ASSERT_EQ(desktop->messages.size(), 1u) << c.queue << c.from_preview;
    EXPECT_EQ(desktop->messages[0].text, c.told);
    EXPECT_EQ(desktop->messages[0].flags, platform::kIconWarning);
  }
}

TEST_F(ReagentBarcodePrintTest, PrintingIsRefusedWithoutTheRight) {
  seed("总蛋白", "生化", "9625168100006");
  auto w = open_editor();
  platform::IniFile(core::settings_ini_path()).write("打印机", "条码默认打印机", "PDF");
  // Thirty-two rights granted and the thirty-third refused: that last one decides about printing
  // barcodes.
  core::session().current_permission_text = QString(32, '1') + "0";
  w->超级按钮_打印当前条码->click();
  EXPECT_EQ(desktop->last_message(), "用户〖管理员〗目前没有打印条形码权限，如果要使用本功能请与管理员联系！");
  EXPECT_EQ(desktop->messages.back().title, "禾檀软件友情提示：");
  EXPECT_TRUE(printers->jobs.empty());
  // A short permission text (an older release) lets printing go on.
  core::session().current_permission_text = QString(28, '1');
  w->超级按钮_打印当前条码->click();
  // The only job is from the second click, since the refused one sent nothing. No row was picked,
  // so the editor already has a current reagent when it opens.
  EXPECT_EQ(printers->jobs.size(), 1u);
}

}  // namespace
