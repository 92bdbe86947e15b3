// The print table: its cell operations, the ranges of its page settings, and what its PDF holds.
#include <gtest/gtest.h>

#include <QFile>
#include <QPrintPreviewDialog>
#include <QProcess>
#include <QTemporaryDir>

#include "platform/print_table.h"

using platform::PrintSettings;
using platform::PrintTable;

namespace {

// The text of a PDF's pages (first to last, 0: to the end) as pdftotext reads it.
QString pdf_text(const QString& path, int first = 1, int last = 0) {
  QStringList args = {QStringLiteral("-layout"), QStringLiteral("-f"), QString::number(first)};
  if (last > 0) args << QStringLiteral("-l") << QString::number(last);
  args << path << QStringLiteral("-");
  QProcess p;
  p.start(QStringLiteral("pdftotext"), args);
  if (!p.waitForFinished(60000) || p.exitCode() != 0) {
    ADD_FAILURE() << "pdftotext failed (poppler-utils installed?)";
    return {};
  }
  return QString::fromUtf8(p.readAllStandardOutput());
}

QString pdf_fonts(const QString& path) {
  QProcess p;
  p.start(QStringLiteral("pdffonts"), {path});
  p.waitForFinished(60000);
  return QString::fromUtf8(p.readAllStandardOutput());
}

TEST(PrintTableTest, ResetEmptiesCellsMergesAndSizesButKeepsTheSettings) {
  PrintTable t;
  PrintSettings s;
  s.orientation = 1;
  s.copies = 3;
  t.set_print_settings(s);
  t.reset_print_table(2, 2);
  t.set_cell_text(1, 1, "a");
  t.merge_cells(1, 1, 1, 2);
  t.set_row_height(1, 1, 90);
  t.set_header_row_count(1);

  t.reset_print_table(0, 0);
  EXPECT_EQ(t.print_table_row_count(), 0);
  EXPECT_EQ(t.column_count(), 0);
  EXPECT_TRUE(t.merges().empty());
  EXPECT_EQ(t.header_row_count(), 0);
  t.append_print_rows(2);
  t.insert_print_columns(1, 3);
  EXPECT_EQ(t.print_table_row_count(), 2);
  EXPECT_EQ(t.column_count(), 3);
  EXPECT_EQ(t.cell(1, 1).text, "");
  EXPECT_EQ(t.row_height(1), 0);
  EXPECT_EQ(t.get_print_settings(), normalised(s));
}

TEST(PrintTableTest, BlocksAreCutAtTheTableEdgeAndBorderBitsDrawOutlineAndInnerLines) {
  PrintTable t;
  t.reset_print_table(4, 3);
  // A block given from row 2 with far more rows than the table covers rows 2 to 4.
  t.set_cell_alignment(2, 1, 100, 100, 5);
  EXPECT_EQ(t.cell(1, 1).alignment, 1);  // a new cell is top left
  EXPECT_EQ(t.cell(4, 3).alignment, 5);

  t.set_cell_borders(2, 1, 3, 3);  // omitted bits: the outline only
  EXPECT_EQ(t.cell(2, 1).borders, platform::kBorderLeft | platform::kBorderTop);
  EXPECT_EQ(t.cell(3, 2).borders, 0);
  EXPECT_EQ(t.cell(4, 3).borders, platform::kBorderRight | platform::kBorderBottom);
  t.reset_print_table(4, 3);
  t.set_cell_borders(2, 1, 3, 3, 63);
  EXPECT_EQ(t.cell(3, 2).borders, 15);  // every line of every cell
  EXPECT_EQ(t.cell(1, 2).borders, 0);

  t.set_cell_text(1, 1, "合并");
  t.set_cell_text(1, 2, "hidden");
  t.merge_cells(1, 1, 1, 5);
  ASSERT_NE(t.merge_at(1, 3), nullptr);
  EXPECT_EQ(t.merge_at(1, 3)->column2, 3);
  EXPECT_EQ(t.printed_texts()[0], (QStringList{"合并", "", ""}));
}

TEST(PrintTableTest, SettingsAreKeptInTheirRanges) {
  struct Case {
    int scale, expected_scale;
  } cases[] = {{0, 100}, {1, 20}, {19, 20}, {20, 20}, {1001, 1000}, {-1, -1}, {-2, -2}, {-9, -2}};
  for (const Case& c : cases) {
    PrintSettings s;
    s.scale = c.scale;
    EXPECT_EQ(normalised(s).scale, c.expected_scale) << c.scale;
  }
  PrintSettings s;
  s.margin_left = -5;
  s.paper = 17;
  s.page_number_position = 9;
  s.odd_even_pages = 3;
  s.range_start = 0;
  s.copies = -1;
  const PrintSettings n = normalised(s);
  EXPECT_EQ(n.margin_left, 0);
  EXPECT_EQ(n.paper, 0);
  EXPECT_EQ(n.page_number_position, 6);
  EXPECT_EQ(n.odd_even_pages, 2);
  EXPECT_EQ(n.range_start, 1);
  EXPECT_EQ(n.copies, 0);
}

// A long table: header rows on every page, whole rows per page, numbered pages, the Song face.
TEST(PrintTableTest, ALongTableRepeatsItsHeaderRowsOnEveryNumberedPage) {
  PrintTable t;
  t.reset_print_table(2, 3);
  t.set_column_width(1, 3, 300);
  t.merge_cells(1, 1, 1, 3);
  t.set_cell_text(1, 1, "试剂清单标题");
  t.set_cell_text(2, 1, "试剂名称");
  t.set_cell_text(2, 2, "批号");
  t.set_cell_text(2, 3, "数量");
  for (int i = 1; i <= 80; ++i) {
    t.append_print_rows();
    const int r = t.print_table_row_count();
    t.set_cell_text(r, 1, QStringLiteral("试剂%1").arg(i));
    t.set_cell_text(r, 2, QStringLiteral("B%1").arg(i, 3, 10, QLatin1Char('0')));
    t.set_cell_text(r, 3, QString::number(i));
  }
  t.set_row_height(1, t.print_table_row_count(), 60);
  t.set_cell_borders(2, 1, 100, 3, 63);
  t.set_header_row_count(2);
  PrintSettings s = t.get_print_settings();
  s.paper = 2;
  s.orientation = 2;
  s.margin_left = s.margin_right = s.margin_top = 100;
  s.margin_bottom = 150;
  s.page_number_position = 6;
  s.scale = -1;
  t.set_print_settings(s);

  QTemporaryDir dir;
  const QString path = dir.filePath("table.pdf");
  ASSERT_TRUE(t.render_to_pdf(path));
  const QString all = pdf_text(path);
  const int pages = int(all.count(QLatin1Char('\f')));
  ASSERT_GE(pages, 2);
  EXPECT_EQ(all.count("试剂清单标题"), pages);
  EXPECT_EQ(all.count("试剂名称"), pages);
  for (int i = 1; i <= 80; ++i)
    EXPECT_EQ(all.count(QStringLiteral("B%1").arg(i, 3, 10, QLatin1Char('0'))), 1) << i;  // no row split or lost
  EXPECT_TRUE(pdf_text(path, 2, 2).contains("第 2 页"));
  EXPECT_TRUE(pdf_fonts(path).contains("UMing")) << pdf_fonts(path).toStdString();
}

// A merged block whose text wraps grows its last row; a number wider than its cell is set
// smaller rather than cut, and a long run wraps anywhere once the font is as small as allowed.
TEST(PrintTableTest, CellsDrawTheirWholeTextInsideTheirBoxes) {
  PrintTable t;
  t.reset_print_table(3, 3);
  t.set_column_width(1, 3, 150);
  t.set_row_height(1, 3, 50);
  t.set_cell_borders(1, 1, 3, 3, 63);
  t.set_cell_alignment(1, 1, 3, 3, 5);
  t.merge_cells(1, 1, 2, 2);
  const QString merged = QStringLiteral(
      "审批：甲乙丙丁戊己庚辛壬癸子丑寅卯辰巳午未申酉戌亥，共计壹拾贰亿叁仟肆佰伍拾陆万柒仟捌佰玖拾元伍角伍分");
  t.set_cell_text(1, 1, merged);
  t.set_cell_text(3, 1, QStringLiteral("1234567.5"));
  t.set_cell_text(3, 2, QStringLiteral("LOT2017031101-ABCDEFGHIJKLMNOP"));
  t.set_cell_text(3, 3, QStringLiteral("短"));
  QTemporaryDir dir;
  std::vector<platform::DrawnCell> drawn;
  ASSERT_TRUE(t.render_to_pdf(dir.filePath("cells.pdf"), &drawn));
  ASSERT_EQ(drawn.size(), 4u);
  for (const platform::DrawnCell& d : drawn) {
    EXPECT_EQ(d.lines.join(QString()), t.cell(d.row, d.column).text);
    for (const QRectF& line : d.line_boxes)
      EXPECT_TRUE(d.box.adjusted(-0.5, -0.5, 0.5, 0.5).contains(line)) << d.row << "," << d.column;
  }
  EXPECT_GT(drawn[0].lines.size(), 2);  // the merged text wraps and its rows grew for it
  EXPECT_EQ(drawn[1].lines.size(), 1);  // the number stays on one line, smaller
  EXPECT_LT(drawn[1].font_pixels, drawn[3].font_pixels);
  EXPECT_GT(drawn[2].lines.size(), 1);  // the batch wraps
}

TEST(PrintTableTest, OnePreviewPerTableIsBroughtForwardWhenOpenAgain) {
  PrintTable t;
  t.reset_print_table(1, 1);
  t.set_cell_text(1, 1, "x");
  t.show_print_preview(nullptr);
  QPrintPreviewDialog* first = t.preview();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->windowTitle(), "打印预览");
  EXPECT_TRUE(first->isVisible());
  t.show_print_preview(nullptr);
  EXPECT_EQ(t.preview(), first);
}

}  // namespace
