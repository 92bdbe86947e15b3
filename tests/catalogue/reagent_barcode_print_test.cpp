#include <QFileInfo>
#include <QImage>
#include <QPainter>

#include "core/session.h"
#include "catalogue/barcode_print.h"
#include "platform/barcode_control.h"
#include "reagent_editor_test_support.h"

using namespace catalogue;
using reagent_tests::ReagentEditorFixture;

namespace {

// EAN-13 reading, independent of the drawing code: one pixel row -> bar/space runs -> module
// widths -> 95 modules -> digits.
const char* const kLeftOdd[10] = {"0001101", "0011001", "0010011", "0111101", "0100011",
                                  "0110001", "0101111", "0111011", "0110111", "0001011"};
const char* const kLeftEven[10] = {"0100111", "0110011", "0011011", "0100001", "0011101",
                                   "0111001", "0000101", "0010001", "0001001", "0010111"};
const char* const kRight[10] = {"1110010", "1100110", "1101100", "1000010", "1011100",
                                "1001110", "1010000", "1000100", "1001000", "1110100"};
const char* const kFirstDigitParity[10] = {"OOOOOO", "OOEOEE", "OOEEOE", "OOEEEO", "OEOOEE",
                                           "OEEOOE", "OEEEOO", "OEOEOE", "OEOEEO", "OEEOEO"};

// The digits the row scans as; empty when it does not scan.
QString scan_ean13(const QImage& image, int y, int x_from, int x_to) {
  std::vector<bool> dark;
  for (int x = x_from; x < x_to; ++x) dark.push_back(qGray(image.pixel(x, y)) < 128);
  const auto first = std::find(dark.begin(), dark.end(), true);
  const auto last = std::find(dark.rbegin(), dark.rend(), true);
  if (first == dark.end()) return {};
  const std::vector<bool> symbol(first, last.base());
  // Runs of equal colour, starting with a bar.
  std::vector<int> runs;
  for (size_t i = 0; i < symbol.size(); ++i) {
    if (i == 0 || symbol[i] != symbol[i - 1]) runs.push_back(0);
    ++runs.back();
  }
  // From the first bar to the last: 95 modules.
  const double module = double(symbol.size()) / 95.0;
  QString modules;
  bool bar = true;
  for (int run : runs) {
    const int width = std::max(1, int(std::lround(run / module)));
    modules += QString(width, bar ? QLatin1Char('1') : QLatin1Char('0'));
    bar = !bar;
  }
  if (modules.size() != 95 || modules.left(3) != "101" || modules.mid(45, 5) != "01010" || modules.right(3) != "101")
    return {};
  QString digits, parity;
  for (int i = 0; i < 6; ++i) {
    const QString chunk = modules.mid(3 + 7 * i, 7);
    int found = -1;
    for (int d = 0; d < 10 && found < 0; ++d) {
      if (chunk == kLeftOdd[d]) found = d, parity += 'O';
      else if (chunk == kLeftEven[d]) found = d, parity += 'E';
    }
    if (found < 0) return {};
    digits += QChar('0' + found);
  }
  for (int i = 0; i < 6; ++i) {
    const QString chunk = modules.mid(50 + 7 * i, 7);
    int found = -1;
    for (int d = 0; d < 10; ++d)
      if (chunk == kRight[d]) found = d;
    if (found < 0) return {};
    digits += QChar('0' + found);
  }
  for (int d = 0; d < 10; ++d)
    if (parity == kFirstDigitParity[d]) return QChar('0' + d) + digits;
  return {};
}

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
