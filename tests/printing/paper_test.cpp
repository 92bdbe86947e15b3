// Every printed report as it comes out of the printer: its stored margins blank on each page, the
// page number clear of the table, and each cell's text drawn whole inside its cell.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <functional>

#include "core/session.h"
#include "labels_climate/monthly_sheet.h"
#include "platform/grid.h"
#include "platform/print_table.h"
#include "platform/texts.h"
#include "printing/ledger_prints.h"
#include "printing/purchase_order_prints.h"
#include "printing/query_report_prints.h"
#include "printing/slip_prints.h"
#include "queries/movement_query_rules.h"
#include "queries/stock_query_data.h"
#include "queries/stock_query_rules.h"
#include "support/fixture.h"

using namespace testing_support;
using platform::DrawnCell;
using platform::PrintTable;

namespace {

// At 100 dots per inch a pixel is 0.254 mm, so the one-millimetre tolerances in the margin test
// come to about four pixels.
constexpr int kDpi = 100;
constexpr double kMmPerPixel = 25.4 / kDpi;
constexpr int kLines = 45;  // enough for a second page in every report

// Values with no break point that must print whole.
const QString kBatch13 = QStringLiteral("LOT2017031101");
const QString kBatch30 = QStringLiteral("LOT2017031101-ABCDEFGHIJKLMNOP");
const QString kQuantity = QStringLiteral("12345.5");
const QString kAmount = QStringLiteral("1234567890.55");
// The total the page hands the reports: ten digits before the point too.
constexpr double kTotal = 9876543210.55;

// Row 0 takes the headings and the data rows follow it, which is why the row count is set to 1
// before appending. The headings alone decide the column count, so each row should be as wide as
// they are.
void fill(platform::Grid& grid, const QStringList& headings, const QList<QStringList>& rows) {
  grid.set_column_count(int(headings.size()));
  grid.set_row_count(1);
  for (int c = 0; c < headings.size(); ++c) grid.put_cell(0, c, headings[c]);
  grid.append_rows(rows);
}

// `count` lines of `columns` cells, the first two carrying the long values at the given columns.
QList<QStringList> lines(int columns, int count, int batch, int quantity, int price, int amount) {
  // The four column arguments count from zero and must be below `columns`, because they index the
  // row directly. They overwrite the filler put in first; if two of them were equal, the later
  // assignment would win.
  QList<QStringList> rows;
  for (int i = 1; i <= count; ++i) {
    QStringList r;
    for (int c = 0; c < columns; ++c) r << QStringLiteral("值%1").arg(c);
    r[0] = QString::number(i);
    r[batch] = i == 1 ? kBatch13 : i == 2 ? kBatch30 : QStringLiteral("B%1").arg(i);
    r[quantity] = i == 1 ? kQuantity : QStringLiteral("2");
    r[price] = QStringLiteral("10.5");
    // From the second line on the amount is quantity times price, 2 × 10.5 = 21.00. The first
    // line's amount is chosen for its width and is not the product of its other cells.
    r[amount] = i == 1 ? kAmount : QStringLiteral("21.00");
    rows << r;
  }
  return rows;
}

// Numbering starts at 0, so 21 columns run from 列0 to 列20 and a heading's number is its index in
// the grid.
QStringList numbered(const char* stem, int columns) {
  QStringList h;
  for (int c = 0; c < columns; ++c) h << QStringLiteral("%1%2").arg(QString::fromUtf8(stem)).arg(c);
  return h;
}

// The pages of a PDF as grey images at kDpi.
std::vector<QImage> raster(const QString& pdf, const QString& dir) {
  // pdftoppm writes one page file per page into `dir`, and every file there matching page*.png is
  // then read back. The caller must therefore give each PDF a folder of its own.
  QProcess p;
  p.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(kDpi), QStringLiteral("-gray"),
                                       QStringLiteral("-png"), pdf, dir + QStringLiteral("/page")});
  // The wait also fails when the program cannot be started or runs past two minutes; the exit code
  // is looked at only once it has finished.
  if (!p.waitForFinished(120000) || p.exitCode() != 0) {
    ADD_FAILURE() << "pdftoppm failed (poppler-utils installed?)";
    // ADD_FAILURE records the failure but does not leave the function, so an empty list goes back
    // and the caller's own assertion ends the test.
    return {};
  }
  std::vector<QImage> pages;
  // Sorting by name gives page order, since pdftoppm pads the page numbers with zeros to one
  // width.
  const QStringList files = QDir(dir).entryList({QStringLiteral("page*.png")}, QDir::Files, QDir::Name);
  for (const QString& f : files)
    pages.push_back(QImage(dir + QLatin1Char('/') + f).convertToFormat(QImage::Format_Grayscale8));
  return pages;
}

// Grey values run from 0 for black to 255 for white; the cut at 160 leaves the pale edges of
// smoothed glyphs out of the measurement. row_has_ink uses the same cut, and the two must agree
// because the box found by one is scanned by the other.
bool ink(const QImage& page, int x, int y) { return qGray(page.pixel(x, y)) < 160; }
bool row_has_ink(const QImage& page, int y) {
  // Reading the scan line as one byte per pixel holds only for the 8-bit grey format that raster
  // converts to.
  const uchar* line = page.constScanLine(y);
  for (int x = 0; x < page.width(); ++x)
    if (line[x] < 160) return true;
  return false;
}

// The smallest rectangle holding every inked pixel, in pixels.
QRect ink_box(const QImage& page) {
  // The limits start inside out, so a page without ink leaves right = -1 and bottom = -1 and gives
  // an empty rectangle, which the margin test checks for before measuring.
  int left = page.width(), right = -1, top = page.height(), bottom = -1;
  for (int y = 0; y < page.height(); ++y)
    for (int x = 0; x < page.width(); ++x)
      if (ink(page, x, y)) {
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
  // Built from two corner points, a QRect includes both, so right() and bottom() are the last
  // inked column and row themselves.
  return QRect(QPoint(left, top), QPoint(right, bottom));
}

// The name labels failures and also steers a check: the cell test looks for the long values only
// in reports whose name ends in "slip".
struct Report {
  const char* name;
  std::function<void(platform::Database&, PrintTable&)> build;
};

// The grids are members because the builders returned by every_report refer to them and run after
// that function has returned. A Report must not outlive its fixture.
class PaperTest : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    core::session().unit_short_name = QStringLiteral("某医院");
    core::session().current_permission_text = QString(33, '1');
  }
  std::vector<Report> every_report();

  QTemporaryDir dir;
  platform::Grid inbound, outbound, loss, general, reagent, summary, detail, movement, batches, reagents, order,
      nothing;
};

// All grids are filled first, then the list of builders is returned; nothing is laid out until a
// test calls `build` with its own table.
std::vector<Report> PaperTest::every_report() {
  // Of the 21 columns, the batch number goes in column 4, the quantity in 7, the price in 8 and
  // the amount in 10, counted from zero.
  fill(inbound, numbered("列", 21), lines(21, kLines, 4, 7, 8, 10));
  fill(outbound, numbered("列", 17), lines(17, kLines, 4, 8, 9, 11));
  fill(loss, numbered("列", 17), lines(17, kLines, 4, 7, 8, 10));
  fill(general, numbered("列", 14), lines(14, kLines, 1, 5, 10, 11));
  // This grid has two heading rows. The first becomes grid row 0 and the second is appended as the
  // first data row, followed by the 45 lines and the totals line: 48 rows in all.
  QList<QStringList> ledger = {numbered("甲", 19), numbered("乙", 19)};
  ledger << lines(19, kLines, 3, 6, 7, 8);
  QStringList totals(19);
  totals[1] = QStringLiteral("周 期 数 量 统 计 合 计:");
  ledger << totals;
  fill(reagent, ledger.front(), ledger.mid(1));
  QList<QStringList> months;
  for (int m = 1; m <= 12; ++m)
    months << QStringList{QString::number(m), QStringLiteral("%1月").arg(m), kAmount, "1.00", "11.00"};
  // The total line is fixed text, not the sum of the months above it; only its place and width
  // matter here.
  months << QStringList{"", "金额合计:", "120.00", "12.00", "132.00"};
  fill(summary, {"序号", "月   份", "出库金额", "报损金额", "合计金额"}, months);
  // Twelve months with three departments each give 36 lines, the three of a month standing
  // together, and the total line makes 37.
  QList<QStringList> blocks;
  for (int m = 1; m <= 12; ++m)
    for (const char* department : {"检验科", "急诊", "病房"})
      blocks << QStringList{QStringLiteral("%1月").arg(m), department, kAmount, "0.00", "1.00", "3.00"};
  blocks << QStringList{"", "金额合计:", "36.00", "0.00", "36.00", ""};
  fill(detail, {"月  份", "领取部门", "出库金额", "报损金额", "部门合计", "月份合计"}, blocks);
  // These headings come from the program while the line width, 18 here, is written by hand, so a
  // column added there needs the number changed here too.
  fill(movement, queries::criteria_layout(movements::MovementKind::Receiving).headers, lines(18, kLines, 4, 6, 7, 9));
  fill(batches, queries::stock_detail_headers(), lines(15, kLines, 3, 7, 8, 10));
  fill(reagents, queries::reagent_list_headers(queries::ReagentStockList::Summary), lines(8, kLines, 2, 4, 5, 6));
  fill(order, numbered("列", 16), lines(16, kLines, 3, 8, 9, 11));

  using printing::SlipSource;
  // The kind is copied, but the grid is captured by reference. That reference leads to the
  // fixture's member, not to the lambda's parameter, so it stays valid after this call returns.
  auto slip = [](printing::SlipKind kind, const platform::Grid& grid) {
    return [kind, &grid](platform::Database& db, PrintTable& t) {
      printing::build_slip_print(kind, db, t,
                                 SlipSource{&grid, false, 0, {}, {}, 0, QStringLiteral("[入]001"), kTotal});
    };
  };
  // A fixed date keeps the printed text, and so the layout, the same on whatever day the test
  // runs.
  const QDate today(2017, 3, 11);
  return {
      {"compact inbound slip", slip(printing::SlipKind::CompactInbound, inbound)},
      {"landscape inbound slip", slip(printing::SlipKind::LandscapeInbound, inbound)},
      {"outbound slip", slip(printing::SlipKind::Outbound, outbound)},
      {"loss slip", slip(printing::SlipKind::Loss, loss)},
      {"general ledger",
       [this, today](platform::Database&, PrintTable& t) {
         // The same long total goes into all four places, so none of them is tried with a short
         // value only.
         const qint64 total = platform::to_millionths(kTotal);
         printing::build_general_ledger_print(
             t, {&general, QStringLiteral("全部组别试剂"), QDate(2017, 3, 1), today, {total, total, total, total}},
             today);
       }},
      {"reagent ledger",
       [this, today](platform::Database&, PrintTable& t) {
         printing::build_reagent_ledger_print(t, {&reagent, "乙肝表面抗原", "乙肝表面抗原", "50T", "盒", "科华", true},
                                              today);
       }},
      {"consumption summary",
       [this, today](platform::Database&, PrintTable& t) {
         printing::build_consumption_summary_print(t, {&summary, printing::SummaryMode::ByMonth, "按月汇总", 0}, today);
       }},
      {"consumption detail",
       [this, today](platform::Database&, PrintTable& t) {
         printing::build_consumption_detail_print(
             t, {&detail, printing::SummaryMode::ByMonthAndDepartment, "按月份及部门明细汇总", 0}, today);
       }},
      {"movement report",
       [this, today](platform::Database&, PrintTable& t) {
         printing::build_movement_query_print(t,
                                              {&movement,
                                               movements::MovementKind::Receiving,
                                               printing::ExportPeriod::AllTime,
                                               {},
                                               {},
                                               "",
                                               "",
                                               "",
                                               "",
                                               kTotal,
                                               {}},
                                              today);
       }},
      {"stock report of batches",
       [this, today](platform::Database&, PrintTable& t) {
         printing::build_stock_report_print(t, batches, QStringLiteral("全部库存试剂[明细]"), kTotal, today);
       }},
      {"stock report of reagents",
       [this, today](platform::Database&, PrintTable& t) {
         printing::build_stock_report_print(t, reagents, QStringLiteral("全部库存试剂[汇总]"), 0, today);
       }},
      {"purchase order with prices",
       [this, today](platform::Database& db, PrintTable& t) {
         printing::build_purchase_order_print_priced(db, t, order, kTotal, today);
       }},
      {"purchase order without prices",
       [this, today](platform::Database& db, PrintTable& t) {
         printing::build_purchase_order_print_plain(db, t, order, today);
       }},
      {"temperature sheet",
       [this, today](platform::Database&, PrintTable& t) {
         labels_climate::build_temperature_sheet(t, {&nothing, true, QStringLiteral("记录点：冷藏柜"), {}}, today);
       }},
  };
}

TEST_F(PaperTest, EveryReportKeepsItsMarginsBlankAndItsPageNumberOffTheTable) {
  int n = 0;
  for (const Report& report : every_report()) {
    SCOPED_TRACE(report.name);
    PrintTable table;
    report.build(db(), table);
    // Read after the build, so the margins compared are those the report left in the table.
    const platform::PrintSettings s = table.get_print_settings();
    // Each report gets a numbered folder; in a shared one, the last pages of a longer report would
    // be picked up with those of a shorter one.
    const QString folder = dir.filePath(QString::number(++n));
    QDir().mkpath(folder);
    const QString pdf = folder + QStringLiteral("/report.pdf");
    ASSERT_TRUE(table.render_to_pdf(pdf));
    const std::vector<QImage> pages = raster(pdf, folder);
    ASSERT_FALSE(pages.empty());
    for (size_t p = 0; p < pages.size(); ++p) {
      SCOPED_TRACE(p + 1);
      const QImage& page = pages[p];
      const QRect box = ink_box(page);
      ASSERT_FALSE(box.isEmpty());
      const double left = box.left() * kMmPerPixel, top = box.top() * kMmPerPixel;
      // The extra 1 turns the last column's index into a count of blank ones: on a page 827 pixels
      // wide with ink up to column 787, 39 columns are blank, or 9.9 mm.
      const double right = (page.width() - 1 - box.right()) * kMmPerPixel;
      const double bottom = (page.height() - 1 - box.bottom()) * kMmPerPixel;
      // Blank paper at least as wide as each margin, and the table fitted to the width between.
      EXPECT_NEAR(left, s.margin_left / 10.0, 1.0);
      // Margins are stored in tenths of a millimetre: 160 means 16 mm, and 15 to 17 mm is
      // accepted. Left and right are bounded both ways, so a table too narrow for the page fails
      // as well.
      EXPECT_NEAR(right, s.margin_right / 10.0, 1.0);
      // Top and bottom have a lower bound only; more blank paper than the margin is allowed there.
      EXPECT_GE(top, s.margin_top / 10.0 - 1.0);
      EXPECT_GE(bottom, s.margin_bottom / 10.0 - 1.0);
      // Bottom right: "第 n 页" is the lowest ink, under at least a millimetre of blank paper
      // across the whole width, with the table above it.
      int y = box.bottom();
      while (y > box.top() && row_has_ink(page, y)) --y;
      // y has stopped on the blank row just above the lowest ink, so the difference is the height
      // of that ink: bottom 1100 and y 1088 make 12 rows, about 3 mm.
      const int number_height = box.bottom() - y;
      int gap = 0;
      while (y > box.top() && !row_has_ink(page, y)) --y, ++gap;
      // Without blank paper between them, the scan would run on into the table and the height
      // would pass 5 mm.
      EXPECT_LT(number_height * kMmPerPixel, 5.0);
      // Four blank rows are the fewest that pass: 4 × 0.254 = 1.016 mm, while three give 0.762 mm.
      EXPECT_GE(gap * kMmPerPixel, 1.0);
      // Both scans stop at the top of the ink box, so y still being below it shows there is more
      // ink above the gap.
      EXPECT_GT(y, box.top());
    }
  }
}

// A cell whose text was cut shows fewer characters than it holds, or lines outside its box.
TEST_F(PaperTest, EveryCellDrawsItsWholeTextInsideItsBox) {
  for (const Report& report : every_report()) {
    SCOPED_TRACE(report.name);
    PrintTable table;
    report.build(db(), table);
    std::vector<DrawnCell> drawn;
    // Each report overwrites the same PDF, since this test looks only at the cells reported back
    // in `drawn`.
    ASSERT_TRUE(table.render_to_pdf(dir.filePath(QStringLiteral("cells.pdf")), &drawn));
    ASSERT_FALSE(drawn.empty());
    QStringList whole;
    for (const DrawnCell& d : drawn) {
      QString text = table.cell(d.row, d.column).text;
      // The drawn lines hold a forced break as the line separator character where the cell holds a
      // newline, so the stored text is converted before the two are compared.
      text.replace(QLatin1Char('\n'), QChar::LineSeparator);
      // Joining with nothing in between means wrapping may not lose or add a character:
      // "LOT2017031101-" and "ABCDEFGHIJKLMNOP" on two lines still make the full batch number.
      EXPECT_EQ(d.lines.join(QString()), text) << d.row << "," << d.column;
      whole << d.lines.join(QString());
      for (const QRectF& line : d.line_boxes) {
        // Half a unit of slack on each side absorbs rounding in the layout.
        EXPECT_GE(line.left(), d.box.left() - 0.5) << text.toStdString();
        EXPECT_LE(line.right(), d.box.right() + 0.5) << text.toStdString();
        EXPECT_GE(line.top(), d.box.top() - 0.5) << text.toStdString();
        EXPECT_LE(line.bottom(), d.box.bottom() + 0.5) << text.toStdString();
      }
    }
    if (QString(report.name).endsWith(QStringLiteral("slip"))) {
      // The comparison above uses the table's own text, so a builder that shortened a value or
      // left its column out would still pass it. This one starts from the values put into the
      // grid. `contains` matches whole entries, so the short batch number is not found merely as
      // the start of the long one.
      for (const QString& value : {kBatch13, kBatch30, kQuantity, kAmount})
        EXPECT_TRUE(whole.contains(value)) << value.toStdString();
    }
  }
}

}  // namespace
