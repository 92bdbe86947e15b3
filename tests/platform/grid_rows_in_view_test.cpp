// The name, specification and maker columns follow the rows in view: scrolled by the bar, the
// wheel or the keys, resized or filled anew, the grid shows the long texts that come into view
// whole and gives the room back once they leave it; a new list starts at its left edge.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>
#include <cstdlib>
#include <functional>
#include <optional>

#include "platform/grid.h"

using platform::Grid;

namespace {

// Reagents of one family: only the end of the name tells them apart.
const QString kLongName = QStringLiteral("丙型肝炎病毒核糖核酸（HCV RNA）定量检测试剂盒（PCR-荧光探针法）内标");
const QString kLongSpec = QStringLiteral("48T/盒（含内标2×0.5ml及阴阳性对照品）");
const QString kLongMaker = QStringLiteral("江北市第二人民医院生物医学工程研究所股份有限公司");
constexpr int kRows = 300;
constexpr int kLongRow = 280;  // a data row far below the first screen

int cell_width(const Grid& grid, const QString& text) {
  const int margin = grid.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &grid) + 1;
  return grid.fontMetrics().horizontalAdvance(text) + 2 * margin;
}

// 序号, 试剂名称, 规格, 生产厂家, 数量 at a page's widths, the name stretching and the
// specification and maker whole; short texts but for data row `long_row`. The rows come from a
// source, as long lists do.
void fill(Grid& grid, int long_row = kLongRow) {
  grid.set_row_count(1);
  grid.set_column_count(5);
  const QStringList headings = {"序号", "试剂名称", "规格", "生产厂家", "数量"};
  const int widths[] = {40, 80, 60, 60, 40};
  for (int c = 0; c < 5; ++c) {
    grid.put_cell(0, c, headings[c]);
    grid.set_column_width(c, widths[c]);
  }
  grid.append_rows(kRows - 1, [long_row](int i, platform::GridRow& row) {
    const bool long_one = i + 1 == long_row;
    row.texts = {QString::number(i + 1), long_one ? kLongName : QStringLiteral("血糖试剂"),
                 long_one ? kLongSpec : QStringLiteral("100T"), long_one ? kLongMaker : QStringLiteral("科华"),
                 QStringLiteral("3")};
  });
  grid.set_whole_columns({2, 3});
  grid.set_stretch_column(1);
}

void settle() {
  for (int i = 0; i < 3; ++i) QApplication::processEvents();
}

void wheel_down(Grid& grid, int notches) {
  for (int i = 0; i < notches; ++i) {
    const QPoint at = grid.viewport()->rect().center();
    QWheelEvent wheel(at, grid.viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(grid.viewport(), &wheel);
  }
  settle();
}

void press(Grid& grid, int key, int times) {
  for (int i = 0; i < times; ++i) {
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(&grid, &event);
  }
  settle();
}

// Filled, shown `width` wide and fitted.
void show_filled(Grid& grid, int width = 600, int long_row = kLongRow) {
  grid.resize(width, 300);
  fill(grid, long_row);
  grid.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
  settle();
}

bool long_row_in_view(const Grid& grid) {
  const int top = grid.rowAt(0);
  const int bottom = grid.rowAt(grid.viewport()->height() - 1);
  return top <= kLongRow - 1 && (bottom < 0 || bottom >= kLongRow - 1);
}

TEST(RowsInView, LongTextsScrolledIntoViewShowWholeAndGiveTheRoomBackWhenTheyLeave) {
  const struct {
    const char* how;
    std::function<void(Grid&)> to_long_row;
  } ways[] = {
      {"scroll bar", [](Grid& g) { g.verticalScrollBar()->setValue(kLongRow - 5); }},
      {"wheel",
       [](Grid& g) {
         for (int n = 0; n < 200 && !long_row_in_view(g); ++n) wheel_down(g, 1);
       }},
      {"keys",
       [](Grid& g) {
         g.select_cell(1, 1);
         for (int n = 0; n < 40 && !long_row_in_view(g); ++n) press(g, Qt::Key_PageDown, 1);
       }},
  };
  for (const auto& way : ways) {
    SCOPED_TRACE(way.how);
    Grid grid;
    show_filled(grid);
    const int name_before = grid.column_width(1);
    EXPECT_LT(name_before, cell_width(grid, kLongName));
    EXPECT_LT(grid.column_width(2), cell_width(grid, kLongSpec));

    way.to_long_row(grid);
    settle();
    ASSERT_TRUE(long_row_in_view(grid));
    EXPECT_GE(grid.column_width(1), cell_width(grid, kLongName));
    EXPECT_GE(grid.column_width(2), cell_width(grid, kLongSpec));
    EXPECT_GE(grid.column_width(3), cell_width(grid, kLongMaker));

    // Back among short names: the columns are as they were, with nothing to scroll sideways.
    grid.verticalScrollBar()->setValue(0);
    settle();
    EXPECT_EQ(grid.column_width(1), name_before);
    EXPECT_EQ(grid.column_width(2), 60);
    EXPECT_EQ(grid.column_width(3), 60);
    EXPECT_EQ(grid.horizontalScrollBar()->maximum(), 0);
  }
}

TEST(RowsInView, StepsAmongRowsOfTheSameWidthsMoveNoColumn) {
  Grid grid;
  grid.resize(600, 300);
  fill(grid);
  grid.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
  settle();
  int resized = 0;
  QObject::connect(grid.horizontalHeader(), &QHeaderView::sectionResized, [&resized] { ++resized; });
  wheel_down(grid, 10);
  press(grid, Qt::Key_PageDown, 3);
  EXPECT_GT(grid.verticalScrollBar()->value(), 0);
  EXPECT_EQ(resized, 0);
}

TEST(RowsInView, AGridResizedOrFilledAnewFitsTheRowsThenInView) {
  Grid grid;
  grid.resize(600, 300);
  fill(grid);
  grid.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
  grid.verticalScrollBar()->setValue(kLongRow - 30);
  settle();
  ASSERT_FALSE(long_row_in_view(grid));
  // Taller, the grid shows the long row without being scrolled.
  grid.resize(600, 1000);
  settle();
  ASSERT_TRUE(long_row_in_view(grid));
  EXPECT_GE(grid.column_width(1), cell_width(grid, kLongName));
  grid.horizontalScrollBar()->setValue(grid.horizontalScrollBar()->maximum());
  ASSERT_GT(grid.horizontalScrollBar()->value(), 0);

  // A new list, its long row elsewhere, starts at its left edge with its columns fitted to the
  // rows in view, and to its long row once that comes into view.
  fill(grid, kRows - 2);
  settle();
  EXPECT_EQ(grid.horizontalScrollBar()->value(), 0);
  EXPECT_LT(grid.column_width(1), cell_width(grid, kLongName));
  EXPECT_EQ(grid.horizontalScrollBar()->maximum(), 0);
  grid.verticalScrollBar()->setValue(grid.verticalScrollBar()->maximum());
  settle();
  EXPECT_GE(grid.column_width(1), cell_width(grid, kLongName));
}

// Filled anew, as the pages fill (emptied to the header row, then the rows added, at once or
// within one batch), a grid scrolled down shows the new list from its first row, whether the
// list is longer or shorter than the old one.
TEST(RowsInView, ANewListStartsAtItsFirstRow) {
  for (const bool batched : {false, true})
    for (const int rows : {kRows, 81, 30}) {
      SCOPED_TRACE(testing::Message() << (batched ? "batched, " : "") << rows << " rows");
      Grid grid;
      grid.resize(600, 300);
      fill(grid);
      grid.show();
      ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
      grid.verticalScrollBar()->setValue(grid.verticalScrollBar()->maximum());
      settle();
      ASSERT_GT(grid.rowAt(0), 0);
      {
        std::optional<platform::GridBatch> batch;
        if (batched) batch.emplace(grid);
        grid.set_row_count(1);
        grid.append_rows(rows - 1, [](int i, platform::GridRow& row) { row.texts = {QString::number(i + 1)}; });
      }
      settle();
      EXPECT_EQ(grid.verticalScrollBar()->value(), 0);
      EXPECT_EQ(grid.rowAt(0), 0);
    }
}

TEST(RowsInView, SuppliersShowWholeOnlyWhereTheGridScrollsSidewaysAnyway) {
  // Suppliers of one city: only what follows the city tells them apart.
  const QString supplier = QStringLiteral("深圳康达医疗器械贸易有限公司");
  const struct {
    int grid_width;
    bool name_long;
    bool whole;
  } cases[] = {
      {400, false, false},  // the columns fit: the supplier takes only what room is left, cut
      {500, true, true},    // the long name scrolls the grid sideways: the supplier shows whole too
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.grid_width);
    Grid grid;
    grid.resize(c.grid_width, 300);
    fill(grid, c.name_long ? 1 : kLongRow);
    grid.set_column_count(6);
    grid.put_cell(0, 5, QStringLiteral("供应商"));
    grid.set_column_width(5, 60);
    for (int r = 1; r < 20; ++r) grid.put_cell(r, 5, supplier);
    grid.set_whole_when_scrolling_columns({5});
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    settle();
    if (c.whole) {
      EXPECT_GT(grid.horizontalScrollBar()->maximum(), 0);
      EXPECT_GE(grid.column_width(5), cell_width(grid, supplier));
    } else {
      EXPECT_EQ(grid.horizontalScrollBar()->maximum(), 0);
      EXPECT_LT(grid.column_width(5), cell_width(grid, supplier));
    }
  }
}

// A warning list read by name and shortage: a supplier between them keeps its width although the
// list scrolls sideways, and the shortage stays in view beside the cut name.
TEST(RowsInView, ASupplierBeforeTheColumnsARowIsReadByLeavesThemInView) {
  Grid grid;
  grid.resize(600, 300);
  fill(grid);
  grid.set_column_count(8);
  const QStringList headings = {"供应商", "缺货数量", "批准文号"};
  const QStringList texts = {"深圳康达医疗器械贸易有限公司", "20", "国食药监械（进）字2016第2401234号"};
  for (int c = 5; c < 8; ++c) {
    grid.put_cell(0, c, headings[c - 5]);
    grid.set_column_width(c, 50);
    for (int r = 1; r < 20; ++r) grid.put_cell(r, c, texts[c - 5]);
  }
  grid.put_cell(1, 1, kLongName);
  grid.set_whole_columns({2, 3, 7});
  grid.set_whole_when_scrolling_columns({5});
  grid.set_in_view_through(6);
  grid.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
  settle();
  ASSERT_GT(grid.horizontalScrollBar()->maximum(), 0);
  EXPECT_LT(grid.column_width(1), cell_width(grid, kLongName));
  EXPECT_LE(grid.columnViewportPosition(6) + grid.column_width(6), grid.viewport()->width());
}

}  // namespace

// Scrolled down a list, a new list whose long texts stand in its first rows: its columns fit its
// own first rows, not the rows that stood at the old list's place.
TEST(RowsInViewNewList, ColumnsFitTheNewListsFirstRows) {
  for (const bool batched : {false, true}) {
    SCOPED_TRACE(batched ? "batched" : "one by one");
    Grid grid;
    show_filled(grid);
    wheel_down(grid, 10);
    ASSERT_GT(grid.rowAt(0), 10);
    {
      std::optional<platform::GridBatch> batch;
      if (batched) batch.emplace(grid);
      fill(grid, 1);
    }
    settle();
    ASSERT_EQ(grid.rowAt(0), 0);
    EXPECT_GE(grid.column_width(2), cell_width(grid, kLongSpec));
    EXPECT_GE(grid.column_width(3), cell_width(grid, kLongMaker));
  }
}

// A row read through its quantity: a long specification and maker before it are cut like the
// name when the grid is narrow, and show whole where the grid has the room.
TEST(RowsInViewNewList, WholeTextsBeforeTheLastColumnInViewAreCutOnlyWhenNarrow) {
  for (const int width : {600, 2400}) {
    SCOPED_TRACE(width);
    Grid grid;
    show_filled(grid, width, 1);
    grid.set_in_view_through(4);
    settle();
    EXPECT_LE(grid.columnViewportPosition(4) + grid.column_width(4), grid.viewport()->width());
    const bool narrow = width < 1000;
    EXPECT_EQ(grid.column_width(2) < cell_width(grid, kLongSpec), narrow);
    EXPECT_EQ(grid.column_width(3) < cell_width(grid, kLongMaker), narrow);
  }
}

// A row read through its quantity with one long name in view: the makers and specifications
// share the room with it, shown whole when they need no more than the name gets, the name cut.
TEST(RowsInViewNewList, ALongNameSharesTheRoomWithTheMakersBesideIt) {
  Grid grid;
  show_filled(grid, 700, 1);
  const QString maker = QStringLiteral("上海科华生物工程股份有限公司");
  for (int r = 1; r < 20; ++r) grid.put_cell(r, 3, maker);
  grid.set_in_view_through(4);
  settle();
  EXPECT_LE(grid.columnViewportPosition(4) + grid.column_width(4), grid.viewport()->width());
  EXPECT_LT(grid.column_width(1), cell_width(grid, kLongName));
  EXPECT_GE(grid.column_width(3), cell_width(grid, maker));
  // The long specification and the name, both cut, get the same share.
  EXPECT_LT(grid.column_width(2), cell_width(grid, kLongSpec));
  EXPECT_LE(std::abs(grid.column_width(1) - grid.column_width(2)), 1);
}

// A batch shows whole in any list, a letters-only one too, where the maker beside it does; up to
// the column a row is read through, the name, specification and maker give way to it.
TEST(RowsInViewNewList, ABatchShowsWholeBesideTheMaker) {
  const QString batch = QStringLiteral("LOT-EXPIRED-YESTERDAY-MMWWMMWW");
  for (const bool read_through : {false, true}) {
    SCOPED_TRACE(read_through ? "read through the quantity" : "scrolling sideways");
    Grid grid;
    grid.resize(600, 300);
    fill(grid, 1);
    grid.set_column_count(6);
    grid.put_cell(0, 5, QStringLiteral("批号"));
    grid.set_column_width(5, 60);
    for (int r = 1; r < 20; ++r) grid.put_cell(r, 5, batch);
    grid.set_read_by_columns({5});
    if (read_through) grid.set_in_view_through(5);
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    settle();
    EXPECT_GE(grid.column_width(5), cell_width(grid, batch));
    if (read_through) {
      EXPECT_LE(grid.columnViewportPosition(5) + grid.column_width(5), grid.viewport()->width());
    }
  }
}

// A list of batches narrower than the widths given its columns, as on a scaled screen: the batch,
// its expiry and its quantity stay whole and in view; the widths given before them give way to
// what their texts need, 规格 and the maker are cut to their headings and the name,
// which tells the rows apart, takes the room they leave.
TEST(RowsInViewNewList, ANarrowListOfBatchesKeepsBatchExpiryAndQuantityInView) {
  const QString batch = QStringLiteral("HCV2024-RNA-PCR-0311-LOT000123");
  Grid grid;
  grid.resize(540, 300);
  grid.set_column_count(7);
  const QStringList headings = {"序号", "试剂名称", "规格", "批号", "有效期", "生产厂家", "数量"};
  const int widths[] = {40, 80, 60, 60, 100, 60, 40};
  for (int c = 0; c < 7; ++c) {
    grid.put_cell(0, c, headings[c]);
    grid.set_column_width(c, widths[c]);
  }
  grid.append_rows(20, [&batch](int i, platform::GridRow& row) {
    row.texts = {QString::number(i + 1), kLongName, kLongSpec, batch, QStringLiteral("2027-10-31"), kLongMaker,
                 QStringLiteral("3")};
  });
  grid.set_whole_columns({2, 5});
  grid.set_read_by_columns({3});
  grid.set_stretch_column(1);
  grid.set_in_view_through(6);
  grid.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
  settle();
  EXPECT_LE(grid.columnViewportPosition(6) + grid.column_width(6), grid.viewport()->width());
  EXPECT_GE(grid.column_width(3), cell_width(grid, batch));
  EXPECT_GE(grid.column_width(4), cell_width(grid, QStringLiteral("2027-10-31")));
  EXPECT_GT(grid.column_width(1), grid.column_width(2));
}
