#include <QFileInfo>
#include <QImage>
#include <QPainter>

#include "catalogue/barcode_print.h"
#include "core/session.h"
#include "platform/barcode_control.h"
#include "reagent_editor_test_support.h"
#include "support/barcode_scan.h"

using namespace catalogue;
using reagent_tests::ReagentEditorFixture;
using testing_support::scan_ean13;

namespace {

class ReagentBarcodePrintTest : public ReagentEditorFixture {};

TEST(ReagentBarcodeScan, TheReaderReadsAKnownSymbol) {
  // The reader itself, on a well-known number drawn large.
  QImage image(600, 200, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter p(&image);
  ASSERT_TRUE(platform::draw_ean13(p, QRectF(0, 0, 600, 200), "4006381333931"));
  p.end();
  EXPECT_EQ(scan_ean13(image, 20, 0, 600), "4006381333931");
}

TEST_F(ReagentBarcodePrintTest, TheBarcodeDrawnInThePreviewScansAsTheStoredNumber) {
  const QStringList stored = {"9625168100006", "9625168999990", "9625168505054", "4006381333931"};
  for (const QString& code : stored) {
    ASSERT_TRUE(platform::is_valid_ean13(code)) << code.toStdString();
    seed("试剂" + code.right(4), "生化", code);
  }
  auto w = open_editor();
  w->show();
  for (const QString& code : stored) {
    ASSERT_TRUE(pick_row(*w, "试剂" + code.right(4)));
    EXPECT_EQ(w->编辑框_条形码->text(), code.left(12));
    const QImage preview = capture_panel(*w->画板1);
    ASSERT_EQ(preview.size(), QSize(230, 117));
    // A row across the bars of the control at (3, 5), 210 x 80.
    EXPECT_EQ(scan_ean13(preview, 5 + 20, 3, 3 + 210), code);
    EXPECT_EQ(scan_ean13(preview, 5 + 50, 3, 3 + 210), code);
  }
}

TEST_F(ReagentBarcodePrintTest, CurrentBarcodePrintsToAPdfLabel) {
  seed("总蛋白", "生化", "9625168100006");
  auto w = open_editor();
  w->show();
  const QString pdf = run_dir() + "/label.pdf";
  w->打印机1.setOutputFormat(QPrinter::PdfFormat);
  w->打印机1.setOutputFileName(pdf);
  w->超级按钮_打印当前条码->click();
  ASSERT_TRUE(QFileInfo::exists(pdf));
  EXPECT_GT(QFileInfo(pdf).size(), 0);
  EXPECT_EQ(w->打印机1.docName(), "条形码打印");
  const QSizeF paper = w->打印机1.pageLayout().pageSize().size(QPageSize::Millimeter);
  EXPECT_NEAR(paper.width(), 48.0, 0.1);
  EXPECT_NEAR(paper.height(), 25.0, 0.1);
  EXPECT_EQ(w->画板1->frameShape(), QFrame::NoFrame);
  EXPECT_EQ(last_log(), "试剂编辑|打印[总蛋白]");
  EXPECT_TRUE(desktop->messages.empty());

  // A printer that cannot start is reported and nothing is logged as printed.
  db().exec("DELETE FROM 用户操作信息");
  w->打印机1.setOutputFileName(run_dir() + "/no/such/folder/label.pdf");
  w->超级按钮_打印当前条码->click();
  EXPECT_EQ(desktop->last_message(), "条形码打印失败，请检查打印机！");
  EXPECT_EQ(last_log(), "");
}

TEST_F(ReagentBarcodePrintTest, PrintingIsRefusedWithoutTheRight) {
  seed("总蛋白", "生化", "9625168100006");
  auto w = open_editor();
  const QString pdf = run_dir() + "/refused.pdf";
  w->打印机1.setOutputFormat(QPrinter::PdfFormat);
  w->打印机1.setOutputFileName(pdf);
  core::session().current_permission_text = QString(32, '1') + "0";
  w->超级按钮_打印当前条码->click();
  EXPECT_EQ(desktop->last_message(), "用户〖管理员〗目前没有打印条形码权限，如果要使用本功能请与管理员联系！");
  EXPECT_EQ(desktop->messages.back().title, "禾檀软件友情提示：");
  EXPECT_FALSE(QFileInfo::exists(pdf));
  // A short permission text (an older release) lets printing go on.
  core::session().current_permission_text = QString(28, '1');
  w->超级按钮_打印当前条码->click();
  EXPECT_TRUE(QFileInfo::exists(pdf));
}

}  // namespace
