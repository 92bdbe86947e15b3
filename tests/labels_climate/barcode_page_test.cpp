// The barcode page as a user works it: the tree in its four modes, the list with its ticks and
// copies, the printers, the preview and the label run on a recording printer.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <cmath>

#include "core/installation.h"
#include "core/session.h"
#include "labels_climate/barcode_page.h"
#include "labels_climate/label_data.h"
#include "labels_climate/label_printing.h"
#include "platform/barcode_control.h"
#include "platform/combo.h"
#include "platform/grid.h"
#include "platform/ini_file.h"
#include "platform/print_jobs.h"
#include "platform/printers.h"
#include "platform/tree.h"
#include "support/barcode_scan.h"
#include "support/fake_frame.h"
#include "support/fixture.h"
#include "support/print_server.h"
#include "support/recording_printers.h"
#include "support/store_seed.h"

using namespace testing_support;
using namespace labels_climate;

namespace {

// Fixture for the page's tests. Goods go into a seeded database through receive(), choose() walks
// the tree to a group, and column() reads what the grid then lists. Clicks run synchronously, so a
// test queues its answers on the desktop first and afterwards looks at the messages, the recorded
// print jobs and the operation log.
class BarcodePageTest : public AppFixture {
 protected:
  // The base comes first because db() is used right after it. The recording printers are installed
  // before the page is built and entered, so the page meets them from the start. The LabelPanel
  // and the control on it are plain pointers that this fixture hands to the page and does not
  // delete itself.
  void SetUp() override {
    AppFixture::SetUp();
    seed_store(db());
    printers = &install_recording_printers();
    frame = std::make_unique<FakeFrame>(db());
    control = new platform::BarcodeControl;
    auto* panel = new LabelPanel;
    // Left 3, top 5, width 210, height 70. The preview test scans at these same offsets, so moving
    // the control here means changing the scan there.
    control->barcode_control_create(panel, 3, 5, 210, 70);
    page = std::make_unique<BarcodePage>(*frame, panel, control);
    page->resize(1000, 540);
  }
  void TearDown() override {
    // The page goes first, while the frame it was built on, the installed printers and the
    // database are all still there. Leaving it to the member destructors would run its cleanup
    // after the base has torn down.
    page.reset();
    platform::install_printers(nullptr);
    AppFixture::TearDown();
  }

  // Books one receipt and returns its movement. The defaults make two calls with the same slip
  // differ in reagent and quantity alone, which is enough to get two rows under one group.
  qint64 receive(int reagent, const QString& slip, const QDate& date, double quantity, int supplier = kSupplierJia,
                 const QString& invoice = "7", const QString& place = "冷藏柜") {
    SeedReceipt r;
    r.reagent = reagent;
    r.slip = slip;
    r.date = date;
    r.quantity = quantity;
    r.supplier = supplier;
    r.invoice = invoice;
    r.place = place;
    // The batch is "B" and the slip's last character: "[入]A" gives "BA" and "[入]20170311-002"
    // gives "B2". Together with the expiry a year after receipt, this fixes the texts that the
    // full-row check and the column-width check expect.
    r.batch = "B" + slip.right(1);
    r.expiry = date.addYears(1);
    r.price = 12.5;
    return StoreSeed(db()).receive(r).movement;
  }

  // Returns the first item with the caption, or -1. The position holds just until a node is opened
  // or collapsed, since that moves the items below it, so callers search again after each step
  // instead of keeping an index.
  int find(const QString& caption) const {
    const platform::Tree& tree = *page->树型框_条码打印;
    for (int i = 0; i < tree.count_items(); ++i)
      if (tree.item_caption(i) == caption) return i;
    return -1;
  }
  // Opens year and month afresh and chooses the group; false when one of them is not in the tree.
  bool choose(const QString& year, const QString& month, const QString& group) {
    platform::Tree& tree = *page->树型框_条码打印;
    if (find(year) < 0) return false;
    // Switching the mode leaves the nodes already in the tree as they are. Collapsing the year and
    // opening it again is what brings in the groups of the mode now chosen; without it a second
    // choose() could land on groups of the previous mode.
    tree.collapseItem(tree.item_at(find(year)));
    tree.open_item(find(year));
    if (find(month) < 0) return false;
    tree.open_item(find(month));
    if (find(group) < 0) return false;
    tree.set_current_item(find(group));
    return true;
  }
  // Writes the setting straight to the ini file, past the page's own button. Tests call it after
  // enter_page() too, because a run reads the stored name when the print button is clicked.
  void store_label_printer(const QString& name) {
    platform::IniFile(core::settings_ini_path()).write("打印机", "条码默认打印机", name);
  }
  platform::Grid& grid() { return *page->高级表格_条码打印; }
  // Row 0 holds the headings, so reading starts at 1. An empty list gives an empty QStringList and
  // shows up elsewhere as a row_count() of 1.
  QStringList column(int c) {
    QStringList out;
    for (int r = 1; r < grid().row_count(); ++r) out << grid().cell_text(r, c);
    return out;
  }

  RecordingPrinters* printers = nullptr;
  // Declared before the page, which refers to it: members are destroyed in reverse order, so the
  // frame outlives the page even when TearDown has not reset it.
  std::unique_ptr<FakeFrame> frame;
  platform::BarcodeControl* control = nullptr;
  std::unique_ptr<BarcodePage> page;
};

// With no goods received there is no year node below the root and the grid has its heading row
// alone. The columns are set up all the same, so headings and widths can be checked without data.
TEST_F(BarcodePageTest, WithoutReceiptsTheTreeHoldsOnlyItsRoot) {
  page->enter_page();
  EXPECT_EQ(frame->shown_tab, 6);
  EXPECT_EQ(frame->selected_label, "标签_条码打印");
  EXPECT_EQ(page->树型框_条码打印->count_items(), 1);
  EXPECT_EQ(page->树型框_条码打印->item_caption(0), "按入库单号组织查询");
  EXPECT_EQ(grid().row_count(), 1);
  EXPECT_EQ(grid().column_count(), 15);
  EXPECT_EQ(grid().cell_text(0, 6), "批  号");
  EXPECT_EQ(grid().column_width(14), 105);
  // The printer list shows the system default, not the label printer.
  EXPECT_EQ(page->组合框_打印机->count(), 3);
  EXPECT_EQ(page->组合框_打印机->currentText(), "Office Laser");
}

TEST_F(BarcodePageTest, EachModeGroupsTheMonthAndListsItsBatches) {
  // Three receipts fall in March 2017 on two slips, and the two on slip A share supplier, invoice
  // and place. Each mode therefore has a group that separates them from the glucose receipt.
  receive(kHepatitisB, "[入]A", QDate(2017, 3, 2), 3, kSupplierJia, "7", "冷藏柜");
  receive(kHepatitisC, "[入]A", QDate(2017, 3, 2), 10, kSupplierJia, "7", "冷藏柜");
  receive(kGlucose, "[入]B", QDate(2017, 3, 20), 2, kSupplierYi, "8", "常温柜");
  // The same slip number in another month: the slip lists it too.
  receive(kHiv, "[入]A", QDate(2016, 12, 30), 1, kSupplierYi, "9", "常温柜");
  // Switches label output off for one reagent. Its row is still listed, but it starts without a
  // tick, which the check on row 3 further down relies on.
  exec_ok(db(), "UPDATE 试剂信息表 SET 条码输出 = '0' WHERE 试剂ID = ?", {kHepatitisC});
  page->enter_page();

  struct Case {
    int mode;
    QString group;
    QString heading;
    QStringList names;
  };
  // Mode 0 lists three names because a slip is followed beyond its month; the HIV row stands first
  // though it was received last in this test. The other modes keep to March 2017. An invoice
  // stored as "8" is captioned "NO:8", in the tree as well as in column 9.
  const Case cases[] = {
      {0, "[入]A", "入库单号", {"HIV抗体", "乙肝表面抗原", "丙肝抗体"}},
      {1, "甲公司", "供应商", {"乙肝表面抗原", "丙肝抗体"}},
      {2, "NO:8", "发票号码", {"血糖试剂"}},
      {3, "冷藏柜", "存放地点", {"乙肝表面抗原", "丙肝抗体"}},
  };
  for (const Case& c : cases) {
    page->组合框_条码打印组织方式->set_current_index(c.mode);
    ASSERT_TRUE(choose("2017年", "3月", c.group)) << c.group.toStdString();
    EXPECT_EQ(column(1), c.names) << c.group.toStdString();
    EXPECT_EQ(grid().cell_text(0, 9), c.heading);
    // Builds a list that repeats the group once per expected row, so a single row carrying another
    // group's text fails the comparison.
    EXPECT_EQ(column(9), QStringList(c.names.size(), c.group)) << c.group.toStdString();
  }
  // Expanding a month again shows its groups once.
  page->组合框_条码打印组织方式->set_current_index(0);
  page->树型框_条码打印->open_item(find("3月"));
  page->树型框_条码打印->open_item(find("3月"));
  const int month = find("3月");
  // March has the slips A and B. A third child would mean that the second opening had added the
  // groups again instead of replacing them.
  EXPECT_EQ(page->树型框_条码打印->child_count(month), 2);

  // One row in full: ticks follow 条码输出, copies start at the quantity.
  ASSERT_TRUE(choose("2017年", "3月", "[入]A"));
  EXPECT_EQ(grid().row_count(), 4);
  // The HIV row from December is row 1, so hepatitis B is row 2 and its serial number reads "2".
  // Columns 3 and 11 both show "3" here: the copies are filled from the quantity, yet they are
  // separate cells, and changing the copies later leaves the quantity alone.
  const QStringList second = {"2", "乙肝表面抗原", "", "3", "2017-03-02", "48人份", "BA", "2018-03-02", "9625168000011",
                             "[入]A", "管理员", "3", "12.50", "盒", "科华生物"};
  for (int c = 0; c < 15; ++c) EXPECT_EQ(grid().cell_text(2, c), second[c]) << c;
  EXPECT_TRUE(grid().cell_checked(2, 2));
  EXPECT_FALSE(grid().cell_checked(3, 2));

  // A slip node read under another mode lists nothing; choosing a month empties the list.
  page->组合框_条码打印组织方式->set_current_index(2);
  // No choose() here on purpose: the slip node left over from mode 0 is selected while the page is
  // in mode 2. The row count of 4 after switching back shows that the node itself was still there
  // and that the mode decides how its caption is looked up.
  page->树型框_条码打印->set_current_item(find("[入]A"));
  EXPECT_EQ(grid().row_count(), 1);
  page->组合框_条码打印组织方式->set_current_index(0);
  page->树型框_条码打印->set_current_item(find("[入]A"));
  EXPECT_EQ(grid().row_count(), 4);
  page->树型框_条码打印->set_current_item(find("3月"));
  EXPECT_EQ(grid().row_count(), 1);
}

TEST_F(BarcodePageTest, CopiesAndTicksChangeEveryMovementRow) {
  receive(kHepatitisB, "[入]A", QDate(2017, 3, 2), 3);
  receive(kHepatitisC, "[入]A", QDate(2017, 3, 2), 10);
  page->enter_page();
  ASSERT_TRUE(choose("2017年", "3月", "[入]A"));

  // One answer is queued for two clicks. The first sets both rows to 3, replacing 3 and 10; the
  // second finds the queue empty, which counts as a cancelled input box and must leave the copies
  // alone.
  desktop->input_answers.push_back(QString("3"));
  page->按钮_设置份数->click();
  EXPECT_EQ(desktop->input_prompts.back(), "请输入条码打印份数");
  EXPECT_EQ(column(3), QStringList({"3", "3"}));
  EXPECT_EQ(grid().cell_text(0, 3), "份数");
  page->按钮_设置份数->click();  // cancelled
  EXPECT_EQ(column(3), QStringList({"3", "3"}));

  // Both rows start ticked, so inverting clears both, and selecting all sets them again.
  page->按钮_反选->click();
  EXPECT_FALSE(grid().cell_checked(1, 2) || grid().cell_checked(2, 2));
  page->按钮_全选->click();
  EXPECT_TRUE(grid().cell_checked(1, 2) && grid().cell_checked(2, 2));
  // The column decides what an edit means. On column 2 it flips the tick and keeps the grid
  // read-only; on column 3 it opens the grid for typing. Moving to another cell closes it again,
  // so a later keystroke cannot change a cell that was never opened.
  page->edit_barcode_copies(2, 2);
  EXPECT_FALSE(grid().cell_checked(2, 2));
  EXPECT_FALSE(grid().editable());
  page->edit_barcode_copies(2, 3);
  EXPECT_TRUE(grid().editable());
  grid().select_cell(1, 5);
  EXPECT_FALSE(grid().editable());
}

TEST_F(BarcodePageTest, TheLabelPrinterIsStoredAndTheSystemDefaultKept) {
  page->enter_page();
  // Choosing in the list stores nothing by itself; the button writes the name to the ini file. The
  // system's default printer is checked afterwards because the label printer is a setting of this
  // program alone.
  page->组合框_打印机->set_current_index(1);
  page->按钮_默认打印机->click();
  EXPECT_EQ(desktop->last_message(), "已将打印机[Zebra ZD420 Label]设为条码默认打印机！");
  EXPECT_EQ(desktop->messages.back().title, "禾檀软件友情提示：");
  EXPECT_EQ(platform::IniFile(core::settings_ini_path()).read("打印机", "条码默认打印机"), "Zebra ZD420 Label");
  EXPECT_EQ(printers->default_printer_name(), "Office Laser");

  // A printer gone since the list was filled is not stored.
  printers->names.removeAll("Zebra ZD420 Label");
  page->按钮_默认打印机->click();
  EXPECT_EQ(desktop->last_message(), "设置默认打印机失败！");
}

TEST_F(BarcodePageTest, PreviewShowsTheCurrentRowsLabelAndClearsOffIt) {
  receive(kHiv, "[入]A", QDate(2017, 3, 2), 3);
  page->enter_page();
  ASSERT_TRUE(choose("2017年", "3月", "[入]A"));
  EXPECT_FALSE(page->画板1->label().has_value());  // no row current after the fill
  // Filling the list makes no row current, so the label appears with the selection of a cell. It
  // is drawn through the same barcode control that SetUp made, which is why control->code()
  // follows the selection and is emptied once the month node clears the list.
  ASSERT_TRUE(grid().select_cell(1, 4));
  ASSERT_TRUE(page->画板1->label().has_value());
  EXPECT_EQ(page->画板1->label()->reagent_name, "HIV抗体");
  EXPECT_EQ(control->code(), "6901234567892");
  page->show();
  const QImage preview = page->画板1->grab().toImage();
  // Image row 25 lies 20 below the control's top edge at 5, well inside the bars, and columns 3 to
  // 213 span its width of 210.
  EXPECT_EQ(scan_ean13(preview, 5 + 20, 3, 3 + 210), "6901234567892");
  page->树型框_条码打印->set_current_item(find("3月"));
  EXPECT_FALSE(page->画板1->label().has_value());
  EXPECT_EQ(control->code(), "");
}

TEST(LabelLayout, PreviewAndPrintedLabelsDifferInNameLineAndCopyNumber) {
  const LabelContent label{"9625168000011", "乙肝表面抗原", "2017-03-02", "2018-03-02", "管理员", "2/3"};
  // Writes each text as "x,y text", so that one list comparison covers position, wording and
  // order. The expiry text begins with a space of its own, hence the two spaces after "112,93".
  auto texts = [&](bool printed) {
    QStringList out;
    for (const catalogue::LabelText& t : label_drawing(label, printed).texts)
      out << QString("%1,%2 %3").arg(t.at.x()).arg(t.at.y()).arg(t.text);
    return out;
  };
  EXPECT_EQ(texts(false), QStringList({"6,77 试剂名称:乙肝表面抗原", "6,93 入库:2017-03-02", "112,93  失效:2018-03-02",
                                       "6,111 入库人员:管理员"}));
  // Compared with the preview, the name sits at 75 instead of 77 and a fifth text, the copy
  // number, follows the receiver on the line at 111.
  EXPECT_EQ(texts(true), QStringList({"6,75 试剂名称:乙肝表面抗原", "6,93 入库:2017-03-02", "112,93  失效:2018-03-02",
                                      "6,111 入库人员:管理员", "130,111 编号:2/3"}));
}

// Whether any pixel of the rows and columns (image pixels, ends excluded) is dark.
bool inked(const QImage& image, int y0, int y1, int x0, int x1) {
  // The range is cut to the image first, so coordinates past an edge are allowed, and a strip that
  // is empty or lies outside counts as blank. The limit of 160 out of 255 lets the pale fringe of
  // smoothed text pass as blank.
  for (int y = std::max(y0, 0); y < std::min(y1, image.height()); ++y)
    for (int x = std::max(x0, 0); x < std::min(x1, image.width()); ++x)
      if (qGray(image.pixel(x, y)) < 160) return true;
  return false;
}

TEST(LabelLayout, EveryTextStaysShortOfTheNextOneAndOfThePapersEdge) {
  const QString long_name = "人类免疫缺陷病毒抗原抗体联合检测试剂盒化学发光微粒子免疫检测法";
  struct Case {
    QString name, receiver, copies;
    bool name_whole, receiver_whole;
  };
  // The two flags say whether the name and the receiver are expected uncut. A five-character
  // receiver fits before "10/10", while seven characters before "100/250" have to be shortened.
  const Case cases[] = {
      {"乙肝表面抗原", "管理员", "2/3", true, true},
      {long_name, "欧阳建国华", "10/10", false, true},
      {"血糖试剂", "欧阳建国华明远", "100/250", true, false},
  };
  // The printed label at 12 pixels a millimetre (about 300 dpi).
  constexpr double kPerMm = 12;
  // Panel coordinates become image pixels by way of millimetres: the panel's width is stretched
  // over 48 mm from 0.3 mm, its height over 25 mm from 0.5 mm. Panel x 0 lands at 3.6 pixels and
  // panel y 0 at 6. These offsets must agree with paint_printed_label, or the strips below are
  // looked for in the wrong place.
  auto x_of = [](double panel_x) { return (0.3 + panel_x / kLabelPanelWidth * 48) * kPerMm; };
  auto y_of = [](double panel_y) { return (0.5 + panel_y / kLabelPanelHeight * 25) * kPerMm; };
  for (const Case& c : cases) {
    const LabelContent label{"6901234567892", c.name, "2017-03-02", "2018-03-02", c.receiver, c.copies};
    for (bool printed : {false, true}) {
      const catalogue::LabelDrawing drawing = label_drawing(label, printed);
      const auto fitted = catalogue::fit_label_texts(drawing);
      // An ASSERT, since the loop and the checks on texts 0 and 3 index both lists by the same
      // number.
      ASSERT_EQ(fitted.size(), drawing.texts.size());
      for (size_t i = 0; i < fitted.size(); ++i) {
        const QString& whole = drawing.texts[i].text;
        // The hundredth allows for floating-point rounding in the measured box.
        EXPECT_LE(fitted[i].box.right(), drawing.texts[i].end + 0.01) << whole.toStdString();
        // A shortened text must be a true beginning of the whole one with an ellipsis (U+2026) at
        // its end. chopped(1) takes the ellipsis off before the comparison.
        EXPECT_TRUE(fitted[i].text == whole ||
                    (fitted[i].text.endsWith(QChar(0x2026)) && whole.startsWith(fitted[i].text.chopped(1))))
            << fitted[i].text.toStdString();
      }
      EXPECT_EQ(fitted[0].text == drawing.texts[0].text, c.name_whole) << c.name.toStdString();
      // Only the printed label has the copy number after the receiver.
      EXPECT_EQ(fitted[3].text == drawing.texts[3].text, c.receiver_whole || !printed) << c.receiver.toStdString();
    }

    // 48 x 25 mm at 12 pixels a millimetre gives an image of 576 x 300 pixels.
    QImage page(QSize(48, 25) * kPerMm, QImage::Format_RGB32);
    page.fill(Qt::white);
    {
      // The braces end the painter before the pixels are read; an image should not be examined
      // while a painter is still active on it.
      QPainter painter(&page);
      paint_printed_label(painter, QRectF(QPointF(0, 0), QSizeF(page.size())), label);
    }
    // The receiver's line: ink before the copy number, a blank strip, then the copy number.
    const int top = int(y_of(111)), bottom = int(y_of(125));
    EXPECT_TRUE(inked(page, top, bottom, int(x_of(6)), int(x_of(127))));
    // The left edge is rounded up, so a pixel that the receiver's text may share with x 127.5 is
    // not counted, and the right edge is rounded down to stay clear of the copy number at 130.
    EXPECT_FALSE(inked(page, top, bottom, int(std::ceil(x_of(127.5))), int(x_of(130))))
        << c.receiver.toStdString() << " runs into the copy number";
    EXPECT_TRUE(inked(page, top, bottom, int(x_of(130)), page.width()));
    // The name's line keeps its last half millimetre of paper blank.
    EXPECT_FALSE(inked(page, int(y_of(75)), int(y_of(89)), page.width() - int(0.5 * kPerMm), page.width()))
        << c.name.toStdString() << " runs off the label";
    // The two dates keep apart.
    EXPECT_FALSE(inked(page, int(y_of(93)), int(y_of(107)), int(std::ceil(x_of(111.2))), int(x_of(112 + 7))));
  }
}

TEST(LabelRunPlan, OneLabelPerWholeCopyOfEachTickedRow) {
  struct Case {
    QStringList copies;  // one ticked row each; "-" an unticked row of 5 copies
    QStringList numbers;
  };
  // Numbering restarts with each row, and the part behind the point is dropped: "2.7" gives two
  // labels. Zero, text that is no number and an unticked row add nothing. With "-3" and "2" the
  // total must be 2, not -1.
  const Case cases[] = {
      {{"2", "3"}, {"1/2", "2/2", "1/3", "2/3", "3/3"}},
      {{"2.7"}, {"1/2", "2/2"}},
      {{"0", "abc", "-"}, {}},
      // A negative count prints nothing and takes nothing from the total.
      {{"-3", "2"}, {"1/2", "2/2"}},
  };
  for (const Case& c : cases) {
    // A bare grid without page or database is enough, because the plan is read from the cells and
    // ticks alone.
    platform::Grid grid;
    grid.set_column_count(15);
    for (const QString& copies : c.copies) {
      const int row = grid.append_row();
      grid.put_cell(row, label_column::kCopies, copies == "-" ? "5" : copies);
      grid.set_cell_checked(row, label_column::kTick, copies != "-");
    }
    const LabelRun run = plan_label_run(grid);
    QStringList numbers;
    for (const LabelRun::Row& r : run.rows)
      for (int k = 1; k <= r.copies; ++k) numbers << numbered_label(r.label, k, r.copies).copy;
    EXPECT_EQ(numbers, c.numbers) << c.copies.join(',').toStdString();
    EXPECT_EQ(run.total, c.numbers.size());
  }
}

TEST_F(BarcodePageTest, ALabelRunPrintsOneScannableLabelPerCopyOnTheStoredPrinter) {
  receive(kHiv, "[入]A", QDate(2017, 3, 2), 3);
  page->enter_page();
  store_label_printer("zebra zd420");  // the beginning of the name, in any case
  ASSERT_TRUE(choose("2017年", "3月", "[入]A"));
  // No answer is queued for the question, and the run goes ahead: an unanswered message box counts
  // as confirmed in these tests, unlike an unanswered input box, which counts as cancelled.
  page->按钮_打印条码->click();

  ASSERT_EQ(desktop->messages.size(), 1u);
  EXPECT_EQ(desktop->messages[0].text,
            "试剂条形码将通过打印机[ Zebra ZD420 Label ]打印输出，你确定其为条码打印机吗？\r\n\r\n本次将打印[ 3 ]份试剂条码！"
            "\r\n\r\n单击[确定]执行打印输出；\r\n\r\n单击[取消]你可返回重新设置打印机！");
  EXPECT_EQ(desktop->messages[0].flags, platform::kOkCancel | platform::kIconQuestion);
  ASSERT_EQ(printers->jobs.size(), 3u);
  for (const RecordingPrinters::Job& job : printers->jobs) {
    EXPECT_EQ(job.printer, "Zebra ZD420 Label");
    EXPECT_EQ(job.document, "条形码打印");
    EXPECT_EQ(job.paper_mm, QSizeF(48, 25));
    // A row across the bars: the panel's y 25 on the label stretched over 25 mm from 0.5 mm.
    const int y = int(job.page.height() * (0.5 + 25.0 * 25 / kLabelPanelHeight) / 25.0);
    EXPECT_EQ(scan_ean13(job.page, y, 0, job.page.width()), "6901234567892");
  }
  // Three jobs, one log entry: the run is logged as a whole with the number of labels printed. The
  // preview is left on the last label, "3/3".
  EXPECT_EQ(log_items(), QStringList{"条码打印|打印入库单形码[3份]"});
  ASSERT_TRUE(page->画板1->label().has_value());
  EXPECT_EQ(page->画板1->label()->copy, "3/3");
  EXPECT_EQ(printers->default_printer_name(), "Office Laser");
}

TEST_F(BarcodePageTest, CopiesAreWholeLabelsWhetherFilledFromAPartQuantityOrTyped) {
  receive(kHepatitisB, "[入]A", QDate(2017, 3, 2), 0.5);
  receive(kGlucose, "[入]A", QDate(2017, 3, 2), 2.5);
  page->enter_page();
  store_label_printer("zebra");
  ASSERT_TRUE(choose("2017年", "3月", "[入]A"));
  ASSERT_EQ(grid().row_count(), 3);
  // The quantity column keeps the fractions; the copies are cut to whole labels, so 0.5 becomes
  // "0" and 2.5 becomes "2".
  EXPECT_EQ(column(11), (QStringList{"0.5", "2.5"}));
  EXPECT_EQ(column(3), (QStringList{"0", "2"}));
  // Typed: the part of a label goes, and what is no number is none.
  const struct {
    const char* typed;
    const char* kept;
  } typed[] = {{"1.5", "1"}, {"abc", "0"}, {"3", "3"}};
  for (const auto& t : typed) {
    // The signals stand in for the user: the double click opens the cell, put_cell types into it,
    // and cell_edited is what makes the page tidy the text. put_cell by itself would leave "1.5"
    // standing.
    emit grid().double_clicked(1, 3);
    EXPECT_TRUE(grid().editable());
    grid().put_cell(1, 3, t.typed);
    emit grid().cell_edited(1, 3);
    EXPECT_EQ(grid().cell_text(1, 3), t.kept) << t.typed;
  }
  // Ticks are set outright so that the total does not hang on how the fill ticked a row with no
  // copies. Row 1 was last typed as 3 and row 2 still holds 2, hence five labels.
  for (int r : {1, 2}) grid().set_cell_checked(r, 2, true);
  page->按钮_打印条码->click();
  EXPECT_TRUE(desktop->messages[0].text.contains("本次将打印[ 5 ]份试剂条码！"));
  EXPECT_EQ(printers->jobs.size(), 5u);
  EXPECT_EQ(log_items(), QStringList{"条码打印|打印入库单形码[5份]"});
}

TEST_F(BarcodePageTest, ARunThatCannotGoOnStopsBeforePrinting) {
  receive(kHepatitisB, "[入]A", QDate(2017, 3, 2), 2);
  page->enter_page();
  ASSERT_TRUE(choose("2017年", "3月", "[入]A"));
  struct Case {
    const char* what;
    QString permissions;
    QString stored;
    QString copies;
    bool ticked;
    int answer;
    QString message;  // empty: the confirmation, cancelled
  };
  // One character per right. The "no right" case differs from this in the 33rd character alone, so
  // that is the one the print button asks for.
  const QString all = QString(33, '1');
  const Case cases[] = {
      {"no right", QString(32, '1') + "0", "PDF", "2", true, platform::kAnswerOk,
       "用户〖管理员〗目前没有打印入库订单条码权限，如果要使用本功能请与管理员联系！"},
      {"printer gone", all, "Old Label", "2", true, platform::kAnswerOk,
       "你所设置的条码默认打印机[Old Label]不存在，请重新设置!"},
      {"nothing ticked", all, "PDF", "2", false, platform::kAnswerOk,
       "你没有在列表中选择[打印]或打印人数为零，请检查！"},
      {"no copies", all, "PDF", "0", true, platform::kAnswerOk, "你没有在列表中选择[打印]或打印人数为零，请检查！"},
      {"cancelled", all, "PDF", "2", true, platform::kAnswerCancel, ""},
  };
  for (const Case& c : cases) {
    // The session and the ini file are shared state, so each case sets all of its conditions anew
    // rather than building on the one before.
    core::session().current_permission_text = c.permissions;
    store_label_printer(c.stored);
    grid().put_cell(1, 3, c.copies);
    grid().set_cell_checked(1, 2, c.ticked);
    desktop->messages.clear();
    desktop->message_answers.push_back(c.answer);
    page->按钮_打印条码->click();
    if (!c.message.isEmpty()) {
      // A run stopped by a plain message may leave the queued answer unused. Dropping it keeps it
      // from answering a box in the next case.
      desktop->message_answers.clear();
      EXPECT_EQ(desktop->last_message(), c.message) << c.what;
    } else {
      EXPECT_TRUE(desktop->last_message().startsWith("试剂条形码将通过打印机[ PDF ]")) << c.what;
    }
    // Exactly one box: a run that stops early must not ask for confirmation as well, and a
    // cancelled one must not add a message.
    EXPECT_EQ(desktop->messages.size(), 1u) << c.what;
    EXPECT_TRUE(printers->jobs.empty()) << c.what;
    EXPECT_TRUE(log_items().isEmpty()) << c.what;
  }
  // The missing printer's box is a plain one.
  core::session().current_permission_text = all;
  store_label_printer("Old Label");
  page->按钮_打印条码->click();
  EXPECT_EQ(desktop->messages.back().flags, platform::kOk);
  EXPECT_EQ(desktop->messages.back().title, "信息：");
}

TEST_F(BarcodePageTest, AJobThePrintSystemRefusesStopsTheRunAndOnlyWhatPrintedIsLogged) {
  receive(kHepatitisB, "[入]A", QDate(2017, 3, 2), 3);
  page->enter_page();
  store_label_printer("PDF");
  ASSERT_TRUE(choose("2017年", "3月", "[入]A"));
  struct Case {
    int refuse_at;
    size_t printed;
    QStringList log;
  };
  // refuse_at counts attempts from 0. With 0 the first label is refused and nothing is logged;
  // with 1 one label is printed, the second is refused, and the log says 1 although three were
  // asked for.
  const Case cases[] = {{0, 0, {}}, {1, 1, {"条码打印|打印入库单形码[1份]"}}};
  for (const Case& c : cases) {
    db().exec("DELETE FROM 用户操作信息");
    printers->jobs.clear();
    // Attempts run on across runs, so the counter goes back to 0 with the jobs and the log;
    // otherwise the second case's refuse_at would point at an attempt already made.
    printers->attempts = 0;
    printers->refuse_at = c.refuse_at;
    page->按钮_打印条码->click();
    EXPECT_EQ(printers->jobs.size(), c.printed);
    // One more than refuse_at: the refused attempt is the last, and the labels behind it are not
    // tried.
    EXPECT_EQ(printers->attempts, c.refuse_at + 1);
    EXPECT_EQ(desktop->last_message(), "条码打印机[PDF]不能打印（打印机拒绝接收打印任务），已打印[" +
                                           QString::number(c.printed) + "]份试剂条码，请检查打印机！");
    EXPECT_EQ(desktop->messages.back().flags, platform::kIconWarning);
    EXPECT_EQ(log_items(), c.log);
  }
}

// A label run on queues of the machine's own print system: every label is handed over without
// waiting on it, and the jobs are followed afterwards.
class LabelRunOnPrintSystemTest : public BarcodePageTest {
 protected:
  void SetUp() override {
    BarcodePageTest::SetUp();
    // The check stands after the base SetUp because googletest runs TearDown for a skipped test
    // too, and TearDown expects what the base has set up.
    if (!PrintServer::installed()) GTEST_SKIP() << "the machine has no CUPS scheduler";
    ASSERT_TRUE(server.start());
    ASSERT_TRUE(server.add_queue("Dead_Device", "/nonexistent-folder/out.prn"));
    ASSERT_TRUE(server.add_queue("File_Device", output.filePath("out.prn")));
    // The queues differ in what the scheduler does with a failed job and in the seconds the device
    // takes. Under "retry-job" CUPS keeps the job to try it again later; under "abort-job" it
    // drops the job and goes on with the next.
    ASSERT_TRUE(server.add_failing_queue("Off_Retry", "retry-job", 1));
    ASSERT_TRUE(server.add_failing_queue("Late_Abort", "abort-job", 2));
    ASSERT_TRUE(server.add_alternating_queue("Alternate", "abort-job", 1));
    ASSERT_TRUE(server.add_first_failing_queue("First_Fails", "retry-job", 1));
    ASSERT_TRUE(server.add_slow_queue("Slow", 3));
    // Replaces the recording printers of the base with the system's own, before enter_page() fills
    // the printer list. Tests on this fixture look at the server, not at `printers`.
    platform::install_printers(nullptr);
    // A quantity of 10 fills the copies with 10, so a run has ten labels unless a test overwrites
    // the cell.
    receive(kHepatitisB, "[入]A", QDate(2017, 3, 2), 10);
    page->enter_page();
    ASSERT_TRUE(choose("2017年", "3月", "[入]A"));
  }
  // Prints the ten labels on the queue; the question asked first is answered and dropped.
  void run_labels(const QString& queue) {
    store_label_printer(queue);
    page->按钮_打印条码->click();
    ASSERT_FALSE(desktop->messages.empty());
    EXPECT_EQ(desktop->messages.front().flags & platform::kIconQuestion, platform::kIconQuestion);
    // What remains in the list was told by the run itself, so tests can expect one message, or
    // none, without counting the question. front() and erase() need the ASSERT above them.
    desktop->messages.erase(desktop->messages.begin());
  }

  PrintServer server;
  QTemporaryDir output;
};

TEST_F(LabelRunOnPrintSystemTest, TheJobsAreHandedOverWithoutWaitingAndLoggedOnlyOncePrinted) {
  struct Case {
    const char* queue;
    QString told;  // empty: printed
    QStringList log;
  };
  const Case cases[] = {
      {"File_Device", "", {"条码打印|打印入库单形码[10份]"}},
      {"Off_Retry",
       "条码打印机[Off_Retry]不能打印（打印任务被打印系统挂起：打印机没有就绪（未开机或未连接）），"
       "已打印[0]份试剂条码，请检查打印机！",
       {}},
  };
  for (const Case& c : cases) {
    db().exec("DELETE FROM 用户操作信息");
    desktop->messages.clear();
    // The server's counters keep rising over both cases, so they are noted before the click and
    // the difference is checked.
    const int looks = server.requests("Get-Job-Attributes");
    const int jobs = server.requests("Create-Job");
    run_labels(c.queue);
    // Handed over with one look at each job, none waited on.
    EXPECT_EQ(server.requests("Create-Job") - jobs, 10) << c.queue;
    EXPECT_LE(server.requests("Get-Job-Attributes") - looks, 10) << c.queue;
    // Checked for the failing queue alone: on the working one, jobs may already have printed and
    // been logged by now.
    if (!c.told.isEmpty()) {
      // The device fails a second after it starts: nothing is told or logged yet.
      EXPECT_TRUE(desktop->messages.empty()) << c.queue;
      EXPECT_TRUE(log_items().isEmpty()) << c.queue;
    }
    // The first wait ends at the first message or log entry, the second when no job is followed
    // any more. Comparing before the second could miss a message or an entry still to come.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !desktop->messages.empty() || !log_items().isEmpty(); }, 15000))
        << c.queue;
    EXPECT_TRUE(QTest::qWaitFor([] { return platform::followed_jobs() == 0; }, 15000)) << c.queue;
    EXPECT_EQ(log_items(), c.log) << c.queue;
    if (c.told.isEmpty()) {
      EXPECT_TRUE(desktop->messages.empty()) << c.queue << ": " << desktop->last_message().toStdString();
      continue;
    }
    ASSERT_EQ(desktop->messages.size(), 1u) << c.queue;
    EXPECT_EQ(desktop->messages[0].text, c.told);
    EXPECT_EQ(desktop->messages[0].flags, platform::kIconWarning);
    // The labels said not printed are cancelled: none comes out once the device is back.
    EXPECT_EQ(server.active_jobs(c.queue), 0) << c.queue;
  }
}

TEST_F(LabelRunOnPrintSystemTest, ADeviceFailingEveryOtherJobIsToldAndLoggedWithWhatCameOut) {
  grid().put_cell(1, label_column::kCopies, "3");
  run_labels("Alternate");
  EXPECT_TRUE(QTest::qWaitFor([&] { return !desktop->messages.empty(); }, 15000));
  // The first job's success and the second's failure are known before the third has ended, so the
  // counts are compared after the last job is done with.
  EXPECT_TRUE(QTest::qWaitFor([] { return platform::followed_jobs() == 0; }, 15000));
  // The first and the third came out; the second failed and the print system went on.
  EXPECT_EQ(server.printed("Alternate"), 2);
  ASSERT_EQ(desktop->messages.size(), 1u);
  EXPECT_EQ(desktop->messages[0].text,
            "条码打印机[Alternate]不能打印（打印任务出错中止），已打印[2]份试剂条码，请检查打印机！");
  EXPECT_EQ(log_items(), QStringList{"条码打印|打印入库单形码[2份]"});
  ASSERT_TRUE(page->画板1->label().has_value());
  // The preview follows the handing over, not the printing: it stands on the third label although
  // the second never came out.
  EXPECT_EQ(page->画板1->label()->copy, "3/3");
}

TEST_F(LabelRunOnPrintSystemTest, AQueueWhoseDeviceCannotWriteStopsTheRunAtOnce) {
  run_labels("Dead_Device");
  ASSERT_EQ(desktop->messages.size(), 1u);
  EXPECT_EQ(desktop->messages[0].text,
            "条码打印机[Dead_Device]不能打印（打印任务被打印系统停止），已打印[0]份试剂条码，请检查打印机！");
  EXPECT_EQ(desktop->messages[0].flags, platform::kIconWarning);
  // The stop is noticed in the look at the first job, so the other nine labels are not sent. No
  // waiting is needed, as the message is there when the click returns.
  EXPECT_EQ(server.requests("Create-Job"), 1);
  EXPECT_TRUE(log_items().isEmpty());
}

TEST_F(LabelRunOnPrintSystemTest, AJobFailingAfterThePageWentIsNotFollowedFurther) {
  run_labels("Late_Abort");
  // Destroyed while the jobs are still with the scheduler. The wait below then runs the event loop
  // until the first job has failed, which would give a callback left behind the chance to tell or
  // log something.
  page.reset();
  // Ended with the page: nothing is told when the first label's job fails.
  EXPECT_EQ(platform::followed_jobs(), 0);
  EXPECT_TRUE(QTest::qWaitFor([&] { return server.active_jobs("Late_Abort") < 10; }, 15000));
  EXPECT_TRUE(desktop->messages.empty()) << desktop->last_message().toStdString();
  EXPECT_TRUE(log_items().isEmpty());
}

TEST_F(LabelRunOnPrintSystemTest, TheLabelsBehindAHeldOneAreCancelledWithItAndNeverPrint) {
  grid().put_cell(1, label_column::kCopies, "3");
  // The device fails the first label a second after it starts; the print system holds it and
  // goes on with the next, which the device would print three seconds later.
  run_labels("First_Fails");
  EXPECT_TRUE(QTest::qWaitFor([&] { return !desktop->messages.empty(); }, 15000));
  ASSERT_EQ(desktop->messages.size(), 1u);
  EXPECT_EQ(desktop->messages[0].text,
            "条码打印机[First_Fails]不能打印（打印任务被打印系统挂起：打印机没有就绪（未开机或未连接）），"
            "已打印[0]份试剂条码，请检查打印机！");
  // None is left that could print later.
  EXPECT_EQ(server.active_jobs("First_Fails"), 0);
  EXPECT_EQ(server.printed("First_Fails"), 0);
  EXPECT_TRUE(log_items().isEmpty());
  EXPECT_EQ(desktop->messages.size(), 1u) << desktop->last_message().toStdString();
}

TEST_F(LabelRunOnPrintSystemTest, WithTheSchedulerHungTheLabelsArePreviewedAsOfferedAndWrittenToPdf) {
  store_label_printer("File_Device");
  server.freeze();
  const QString pdf = run_dir() + "/labels.pdf";
  // Both answers are queued before the click, which opens the preview and the print dialog and
  // returns when they are closed.
  desktop->printer_choices.push_back(choose_pdf_file(pdf));
  desktop->modal_handlers.push_back(print_from_preview());
  // Created after the server is frozen and just before the click, so the longest gap covers the
  // whole run, the dialogs included.
  WindowThreadTicks ticks;
  page->按钮_打印条码->click();
  EXPECT_LT(ticks.longest_gap(), 3000) << "the window thread waited on the print system";
  ASSERT_EQ(desktop->messages.size(), 1u) << desktop->last_message().toStdString();
  // In the print dialog's words for a hung print system.
  EXPECT_EQ(desktop->messages[0].text,
            "打印系统没有响应，条码默认打印机[File_Device]现在不能打印，本次[ 10 ]份试剂条码将在打印预览中显示，"
            "可从预览打印到PDF文件。\r\n\r\n单击[确定]打开打印预览；\r\n\r\n单击[取消]返回！");
  EXPECT_EQ(pdf_info(pdf, "Pages"), "10");
  // value(0) gives an empty string when nothing was read, so a failed scan shows as a mismatch. A
  // scan reads like "EAN-13:number", and section 1 after the colon is the number.
  EXPECT_EQ(scan_pdf_page(pdf, 10, 300).value(0).section(':', 1), grid().cell_text(1, label_column::kBarcode));
  EXPECT_EQ(log_items(), QStringList{"条码打印|打印入库单形码[10份]"});
}

// The system's printers, the scheduler frozen as the program hands over the label `at` (from 0).
class FreezingAtLabel : public platform::Printers {
 public:
  FreezingAtLabel(PrintServer& server, int at) : server_(server), at_(at) {}
  QStringList printer_names() const override { return system_->printer_names(); }
  QString default_printer_name() const override { return system_->default_printer_name(); }
  platform::PrintOutcome print_page(const QString& printer, const QString& document, const QSizeF& paper_mm,
                                    const std::function<void(QPainter&, const QRectF&)>& draw) override {
    // The count is compared before it is raised, and the freeze comes before the call is passed
    // on. With `at` 3 the calls 0, 1 and 2 go through and the fourth meets a scheduler that no
    // longer answers.
    if (pages_++ == at_) server_.freeze();
    return system_->print_page(printer, document, paper_mm, draw);
  }
  platform::PrintOutcome print_file(const QString& printer, const QString& document, const QString& pdf,
                                    const platform::PrintOptions& options) override {
    return system_->print_file(printer, document, pdf, options);
  }
  bool reachable() const override { return system_->reachable(); }
  bool silent() const override { return system_->silent(); }
  platform::JobReport job_report(const platform::PrintOutcome& job) override { return system_->job_report(job); }
  bool cancel_job(const platform::PrintOutcome& job) override { return system_->cancel_job(job); }

 private:
  PrintServer& server_;
  const int at_;
  int pages_ = 0;
  const std::unique_ptr<platform::Printers> system_ = platform::make_system_printers();
};

TEST_F(LabelRunOnPrintSystemTest, AHangDuringTheHandOverSaysWhatPrintedAndWhatWasNeverHandedOver) {
  platform::install_printers(std::make_unique<FreezingAtLabel>(server, 3));
  run_labels("File_Device");
  // The three handed over print once the print system answers again.
  server.thaw();
  EXPECT_TRUE(QTest::qWaitFor([&] { return !log_items().isEmpty(); }, 15000));
  EXPECT_TRUE(QTest::qWaitFor([] { return platform::followed_jobs() == 0; }, 15000));
  EXPECT_EQ(log_items(), QStringList{"条码打印|打印入库单形码[3份]"});
  ASSERT_FALSE(desktop->messages.empty());
  // Told while the jobs were followed unanswered, when the follower looked meanwhile.
  if (desktop->messages.size() == 2) {
    EXPECT_EQ(desktop->messages[0].text,
              "[File_Device]打印系统没有响应，暂时不能确定本次打印是否完成，请检查打印服务！");
  }
  ASSERT_LE(desktop->messages.size(), 2u);
  EXPECT_EQ(desktop->messages.back().text,
            "条码打印机[File_Device]不能打印（打印系统没有响应），已打印[3]份试剂条码，"
            "其余[7]份没有交给打印系统，请检查打印服务！");
  EXPECT_EQ(desktop->messages.back().flags, platform::kIconWarning);
}

TEST_F(LabelRunOnPrintSystemTest, ALabelWhoseJobTheRestartedSchedulerForgotIsSaidAsNotKnown) {
  // Shortens the wait for a job the scheduler no longer knows to one second, so the message
  // arrives within the test. The setting is global to the program and is raised again below.
  platform::set_unknown_job_wait(1000);
  grid().put_cell(1, label_column::kCopies, "1");
  // Killed while the device works three seconds on the label, the scheduler comes back without it.
  run_labels("Slow");
  ASSERT_TRUE(server.restart_forgetting_jobs());
  EXPECT_TRUE(QTest::qWaitFor([&] { return !desktop->messages.empty(); }, 15000));
  // Set before the ASSERT, which would leave the test on failure and let the short wait carry over
  // into later tests.
  platform::set_unknown_job_wait(10 * 60 * 1000);
  ASSERT_EQ(desktop->messages.size(), 1u);
  EXPECT_EQ(desktop->messages[0].text,
            "条码打印机[Slow]已打印[0]份试剂条码，[1]份打印系统无法告知是否打印完成，请检查打印机！");
  EXPECT_EQ(desktop->messages[0].flags, platform::kIconWarning);
  EXPECT_TRUE(log_items().isEmpty());
}

TEST_F(BarcodePageTest, TheStoredLabelPrinterIsShownWhenThePageOpensAgain) {
  store_label_printer("zebra");
  // enter_page() reads the setting again each time, so calling it twice on one page stands for
  // opening it twice. The beginning "zebra" is enough to find the printer, and the list shows its
  // full name.
  page->enter_page();
  EXPECT_EQ(page->组合框_打印机->currentText(), "Zebra ZD420 Label");
  // A stored printer that is gone: the system default, as without one.
  store_label_printer("Old Label");
  page->enter_page();
  EXPECT_EQ(page->组合框_打印机->currentText(), "Office Laser");
}

TEST_F(BarcodePageTest, WithoutALabelPrinterTheLabelsArePreviewedAndPrintedToPdf) {
  receive(kHiv, "[入]A", QDate(2017, 3, 2), 2);
  page->enter_page();
  ASSERT_TRUE(choose("2017年", "3月", "[入]A"));
  struct Case {
    const char* what;
    QStringList installed;
    bool reachable;
    QString stored;
    QString question;
  };
  // The first case copies printers->names while the table is built, before the loop starts to
  // replace that list.
  const Case cases[] = {
      {"none chosen", printers->names, true, "",
       "你还没有设置条码默认打印机，本次[ 2 ]份试剂条码将在打印预览中显示，可从预览选择打印机或打印到PDF文件。\r\n\r\n"
       "单击[确定]打开打印预览；\r\n\r\n单击[取消]你可返回设置条码默认打印机！"},
      {"none installed",
       {},
       true,
       "Zebra",
       "本机没有安装打印机，本次[ 2 "
       "]份试剂条码将在打印预览中显示，可从预览打印到PDF文件。\r\n\r\n单击[确定]打开打印预览；"
       "\r\n\r\n单击[取消]返回！"},
      // A stopped print service lists no printer either: it is not that none is installed.
      {"print service stopped",
       {},
       false,
       "Zebra",
       "无法连接打印服务，条码默认打印机[Zebra]现在不能打印，本次[ 2 "
       "]份试剂条码将在打印预览中显示，可从预览打印到PDF文件。\r\n\r\n单击[确定]打开打印预览；"
       "\r\n\r\n单击[取消]返回！"},
  };
  for (const Case& c : cases) {
    db().exec("DELETE FROM 用户操作信息");
    printers->names = c.installed;
    printers->service_reachable = c.reachable;
    store_label_printer(c.stored);
    const QString pdf = run_dir() + "/labels.pdf";
    // All cases write to the same path. Without removing the file, a run that wrote nothing would
    // be judged by the pages of the previous one.
    QFile::remove(pdf);
    desktop->messages.clear();
    desktop->printer_choices.push_back(choose_pdf_file(pdf));
    desktop->modal_handlers.push_back(print_from_preview());
    page->按钮_打印条码->click();
    ASSERT_EQ(desktop->messages.size(), 1u) << c.what;
    EXPECT_EQ(desktop->messages[0].text, c.question) << c.what;
    EXPECT_EQ(desktop->messages[0].flags, platform::kOkCancel | platform::kIconQuestion);
    EXPECT_TRUE(printers->jobs.empty());
    // One 48 x 25 mm page a copy, whose barcode reads as the stored number at 150 and 300 dpi,
    // although the print dialog offered A4.
    EXPECT_EQ(pdf_info(pdf, "Pages"), "2") << c.what;
    const QStringList size = pdf_info(pdf, "Page size").split(' ');  // "136.063 x 70.866 pts"
    ASSERT_GE(size.size(), 3);
    // Qt writes the page in whole points.
    EXPECT_NEAR(size[0].toDouble(), 48 / 25.4 * 72, 0.5);
    EXPECT_NEAR(size[2].toDouble(), 25 / 25.4 * 72, 0.5);
    EXPECT_EQ(pdf_info(pdf, "Title"), "条形码打印");
    for (int dpi : {150, 300})
      for (int p : {1, 2}) EXPECT_EQ(scan_pdf_page(pdf, p, dpi), QStringList{"EAN-13:6901234567892"}) << dpi;
    EXPECT_EQ(log_items(), QStringList{"条码打印|打印入库单形码[2份]"}) << c.what;
    EXPECT_EQ(page->画板1->label()->copy, "2/2");
  }
  // Cancelled at the question, or the preview closed without printing: nothing is logged.
  desktop->message_answers.push_back(platform::kAnswerCancel);
  page->按钮_打印条码->click();
  page->按钮_打印条码->click();
  EXPECT_EQ(log_items(), QStringList{"条码打印|打印入库单形码[2份]"});

  // From the preview to a printer: one job of the labels' own paper.
  printers->names = {"Office Laser"};
  printers->service_reachable = true;
  store_label_printer("");
  db().exec("DELETE FROM 用户操作信息");
  desktop->printer_choices.push_back(choose_printer_named("Office Laser"));
  desktop->modal_handlers.push_back(print_from_preview());
  page->按钮_打印条码->click();
  // Printing from the preview sends one job holding both labels as pages, where a direct run sends
  // a job per label. The page count is therefore read from the job's file.
  ASSERT_EQ(printers->jobs.size(), 1u);
  const RecordingPrinters::Job& job = printers->jobs[0];
  EXPECT_EQ(job.document, "条形码打印");
  EXPECT_TRUE(job.options.contains(std::pair<QString, QString>("media", "Custom.48x25mm")));
  EXPECT_EQ(pdf_info(job.file, "Pages"), "2");
  const QStringList size = pdf_info(job.file, "Page size").split(' ');
  ASSERT_GE(size.size(), 3);
  EXPECT_NEAR(size[0].toDouble(), 48 / 25.4 * 72, 0.5);
  EXPECT_NEAR(size[2].toDouble(), 25 / 25.4 * 72, 0.5);
  EXPECT_EQ(scan_pdf_page(job.file, 1, 300), QStringList{"EAN-13:6901234567892"});
  EXPECT_EQ(log_items(), QStringList{"条码打印|打印入库单形码[2份]"});

  // A printer that refuses the job: said, and nothing logged.
  db().exec("DELETE FROM 用户操作信息");
  // Attempts are counted from 0 and not reset here, so the current count is the index of the next
  // attempt, and that one is refused.
  printers->refuse_at = printers->attempts;
  desktop->messages.clear();
  desktop->printer_choices.push_back(choose_printer_named("Office Laser"));
  desktop->modal_handlers.push_back(print_from_preview());
  page->按钮_打印条码->click();
  EXPECT_EQ(desktop->last_message(),
            "[Office Laser]不能打印（打印机拒绝接收打印任务），本次打印没有完成，请检查打印机！");
  EXPECT_EQ(desktop->messages.back().flags, platform::kIconWarning);
  EXPECT_EQ(printers->jobs.size(), 1u);
  EXPECT_TRUE(log_items().isEmpty());
}

}  // namespace

// A label's batch, expiry and quantity stay in view on a page as wide as a 1366-pixel screen gives
// it: the barcode, the group and the receiver before the quantity are cut (whole in their tips)
// rather than push it out.
TEST_F(BarcodePageTest, TheQuantityStaysInViewBesideTheBatch) {
  // A name of sixty wide characters makes the name column ask for far more room than there is, so
  // the fit has to take width away somewhere.
  exec_ok(db(), "UPDATE 试剂信息表 SET 试剂名称 = ? WHERE 试剂ID = ?",
          {QString(60, QChar(0x8bd5)), kHepatitisB});
  receive(kHepatitisB, "[入]20170311-002", QDate(2017, 3, 2), 3, kSupplierJia, "7", "冷藏柜");
  page->enter_page();
  page->show();
  for (const int width : {1050, 1150}) {
    SCOPED_TRACE(width);
    page->resize(width, 540);
    // Lets the resize reach the grid before its columns are fitted and its viewport is measured.
    QCoreApplication::processEvents();
    ASSERT_TRUE(choose("2017年", "3月", "[入]20170311-002"));
    grid().fit_columns();
    const int quantity = 11, batch = 6;
    // Viewport position plus width is the column's right edge as seen; beyond the viewport's width
    // it would need scrolling.
    const int right = grid().columnViewportPosition(quantity) + grid().columnWidth(quantity);
    EXPECT_LE(right, grid().viewport()->width()) << "数量 out of view";
    // The batch here is "B2", from the slip's last character. Room for "BB" and 4 pixels means it
    // is not squeezed to make place for the quantity.
    EXPECT_GE(grid().columnWidth(batch), grid().fontMetrics().horizontalAdvance("BB") + 4);
  }
}
