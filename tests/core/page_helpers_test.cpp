/*
 * Tests the helpers that keep a grid's column widths in an ini file, hide key columns, fit reagent
 * columns, and renumber or swap rows. The width tests share a fixture with a fresh temporary ini
 * file and a three-column grid: a test stores or removes a width list, loads it into the grid and
 * reads the widths back. One test uses the overloads without an ini argument, which find the
 * settings file in the run directory. The remaining tests build their own grids. Where a column is
 * expected to grow, events must be processed before its width is read.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QTableWidgetItem>
#include <QTemporaryDir>

#include "core/installation.h"
#include "core/page_helpers.h"
#include "platform/grid.h"
#include "platform/ini_file.h"
#include "support/fixture.h"

namespace {

const QString kKey = QStringLiteral("入库试剂信息列表");
// The entry within a grid's own section that holds its comma-separated widths. Tests write and
// read it directly, so it must equal the name the helpers use.
const QString kWidths = QStringLiteral("列宽");

// GoogleTest builds a new fixture object for each test, so neither the stored list nor the grid's
// widths carry over.
class ColumnWidthsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    grid.set_column_count(3);
  }

  QList<int> widths() const {
    QList<int> out;
    for (int c = 0; c < grid.column_count(); ++c) out << grid.column_width(c);
    return out;
  }

  QTemporaryDir dir;
  // Initialised from dir, so dir has to stay declared above it.
  platform::IniFile ini{dir.filePath("ljpz.ini")};
  platform::Grid grid;
};

// A remembered list counts as a whole or not at all: "50,60,70,80" has four parts for three
// columns, so the default 40,120,60 is taken instead of the first three parts.
TEST_F(ColumnWidthsTest, RememberedListIsUsedOnlyWhenItFitsTheColumns) {
  struct Case {
    const char* stored;  // nullptr: no key
    QList<int> expected;
  } cases[] = {
      {"50,60,70", {50, 60, 70}},
      {"50,60,70,80", {40, 120, 60}},  // one more than the columns
      {"50,60", {40, 120, 60}},        // one less
      {nullptr, {40, 120, 60}},
      {"", {40, 120, 60}},
      {"50,x,70", {50, 0, 70}},  // a part that is no number hides its column
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored ? c.stored : "(none)");
    // Clears the previous case's list, so that the nullptr case really has no entry.
    ini.remove(kKey, kWidths);
    if (c.stored) ini.write(kKey, kWidths, c.stored);
    // No expected list contains 10, so a column the load failed to touch shows up as a mismatch.
    for (int col = 0; col < 3; ++col) grid.set_column_width(col, 10);
    core::load_column_widths(ini, grid, kKey, "40,120,60");
    EXPECT_EQ(widths(), c.expected);
  }
}

// The default list has no length check. "40,0" sets columns 0 and 1 and leaves column 2 at 33; the
// fourth part of "41,42,43,44" has no column and is dropped.
TEST_F(ColumnWidthsTest, DefaultListIsAppliedWhateverItsLength) {
  grid.set_column_width(2, 33);
  core::load_column_widths(ini, grid, kKey, "40,0");
  EXPECT_EQ(widths(), QList<int>({40, 0, 33}));
  core::load_column_widths(ini, grid, kKey, "41,42,43,44");
  EXPECT_EQ(widths(), QList<int>({41, 42, 43}));
}

// Qt splits an empty text into one empty part, which would fit a one-column grid. Taken as a
// remembered list it would give width 0, as a part that is no number does.
TEST_F(ColumnWidthsTest, MissingListDoesNotHideAOneColumnGrid) {
  platform::Grid single;
  single.set_column_count(1);
  core::load_column_widths(ini, single, kKey, "200");
  EXPECT_EQ(single.column_width(0), 200);
}

TEST_F(ColumnWidthsTest, LoadingCentresTheHeaderRow) {
  grid.put_cell(0, 1, "名称");
  core::load_column_widths(ini, grid, kKey, "40,120,60");
  // Columns 0 and 2 were given no heading, yet they need a header item too, because its alignment
  // is read here.
  for (int c = 0; c < 3; ++c)
    EXPECT_EQ(grid.horizontalHeaderItem(c)->textAlignment(), int(Qt::AlignHCenter | Qt::AlignVCenter)) << c;
  EXPECT_EQ(grid.cell_text(0, 1), "名称");
}

TEST_F(ColumnWidthsTest, SavingWritesTheWidthsInColumnOrder) {
  grid.set_column_width(0, 40);
  grid.set_column_width(1, 120);
  grid.set_column_width(2, 60);
  core::save_column_widths(ini, grid, kKey);
  // Read through a second IniFile, so the value must have reached the file and not just the object
  // that wrote it.
  EXPECT_EQ(platform::IniFile(ini.path()).read(kKey, kWidths), "40,120,60");

  grid.set_column_width(1, 0);  // a hidden key column is remembered as hidden
  core::save_column_widths(ini, grid, kKey);
  EXPECT_EQ(platform::IniFile(ini.path()).read(kKey, kWidths), "40,0,60");

  // And what was saved loads back.
  platform::Grid other;
  other.set_column_count(3);
  // The default 1,1,1 differs from the saved widths in each column, so falling back to it would be
  // noticed.
  core::load_column_widths(ini, other, kKey, "1,1,1");
  EXPECT_EQ(other.column_width(0), 40);
  EXPECT_EQ(other.column_width(1), 0);
  EXPECT_EQ(other.column_width(2), 60);

  platform::Grid empty;
  core::save_column_widths(ini, empty, "空表");
  EXPECT_EQ(platform::IniFile(ini.path()).read("空表", kWidths), "");
}

TEST_F(ColumnWidthsTest, RememberedWidthsStayWhileDefaultWidthsGrowToTheirValues) {
  grid.resize(600, 200);
  grid.set_row_count(2);
  grid.put_cell(1, 1, "2027年10月31日");
  // The same numbers as the default list below, so the two loads differ just in where the widths
  // come from.
  ini.write(kKey, kWidths, "40,50,60");
  core::load_column_widths(ini, grid, kKey, "40,50,60");
  // Growth may wait for queued events. Without this call the check could pass before the column
  // had a chance to grow.
  QApplication::processEvents();
  EXPECT_EQ(grid.column_width(1), 50);  // the keeper's own width, though it cuts the date
  ini.remove(kKey, kWidths);
  core::load_column_widths(ini, grid, kKey, "40,50,60");
  QApplication::processEvents();
  EXPECT_GT(grid.column_width(1), grid.fontMetrics().horizontalAdvance("2027年10月31日"));
}

// The heading decides, not the position: 变动ID, 转入库 and ID drop to width 0 while 试剂名称 keeps its 40.
// Column 0 is left unchecked.
TEST(KeyColumns, ColumnsHeadedAsKeysAreHidden) {
  platform::Grid grid;
  grid.set_column_count(5);
  const QStringList headings = {"序号", "试剂名称", "变动ID", "转入库", "ID"};
  for (int c = 0; c < 5; ++c) {
    grid.put_cell(0, c, headings[c]);
    grid.set_column_width(c, 40);
  }
  core::hide_key_columns(grid);
  EXPECT_EQ(grid.column_width(1), 40);
  for (int c : {2, 3, 4}) EXPECT_EQ(grid.column_width(c), 0) << c;
}

TEST(ReagentColumns, GroupsSuppliersAndRegistrationNumbersShowWholeWhereTheGridScrollsSideways) {
  // Suppliers of one city and groups of one kind share their start: the cut hides what differs.
  const QStringList headings = {"序号", "试剂名称", "试剂规格", "组  别", "供应商", "注册证号"};
  const QStringList texts = {"1", "丙型肝炎病毒核糖核酸（HCV RNA）定量检测试剂盒（PCR-荧光探针法）", "48T",
                             "免疫室临检组", "深圳康达医疗器械贸易有限公司", "国械注准20263400123456"};
  platform::Grid grid;
  // Six columns of 40 take 240 of these 400 pixels, so columns 3 to 5 have to grow well past their
  // starting width to show their texts.
  grid.resize(400, 200);
  grid.set_column_count(6);
  for (int c = 0; c < 6; ++c) {
    grid.put_cell(0, c, headings[c]);
    grid.set_column_width(c, 40);
  }
  grid.append_rows({texts});
  // Just the grid is passed, so the columns must be recognised from what it holds; headings and
  // rows go in first.
  core::mark_reagent_columns(grid);
  grid.show();
  // Several rounds, because handling one layout event can queue another.
  for (int i = 0; i < 3; ++i) QApplication::processEvents();
  for (int c : {3, 4, 5})
    EXPECT_GE(grid.column_width(c), grid.fontMetrics().horizontalAdvance(texts[c])) << headings[c].toStdString();
}

class PageHelpersRunDirTest : public testing_support::AppFixture {};

// The second grid's default is "1,1", so the width 94 can only have come from the saved list.
TEST_F(PageHelpersRunDirTest, WidthsLiveInTheRunDirectorysSettingsFile) {
  platform::Grid grid;
  grid.set_column_count(2);
  grid.set_column_width(0, 32);
  grid.set_column_width(1, 94);
  core::save_column_widths(grid, "订单转入库表");
  EXPECT_EQ(platform::IniFile(run_dir() + "/ljpz.ini").read("订单转入库表", "列宽"), "32,94");

  platform::Grid again;
  again.set_column_count(2);
  core::load_column_widths(again, "订单转入库表", "1,1");
  EXPECT_EQ(again.column_width(1), 94);
}

// A grid whose cells read "r,c".
platform::Grid& filled(platform::Grid& grid, int rows, int columns) {
  // The row count includes the header: filled(grid, 4, 3) gives row 0 as header and three lines
  // below it. As a cell's text names where it started, a later move can be traced.
  grid.set_column_count(columns);
  grid.set_row_count(rows);
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c) grid.put_cell(r, c, QStringLiteral("%1,%2").arg(r).arg(c));
  return grid;
}

TEST(GridRowHelpers, RenumberWritesRunningNumbersIntoColumnZero) {
  platform::Grid grid;
  filled(grid, 1, 3);
  core::renumber_grid_rows(grid);
  EXPECT_EQ(grid.cell_text(0, 0), "0,0");  // header only: nothing changes

  filled(grid, 4, 3);
  core::renumber_grid_rows(grid);
  EXPECT_EQ(grid.cell_text(0, 0), "0,0");
  EXPECT_EQ(grid.cell_text(1, 0), "1");
  EXPECT_EQ(grid.cell_text(3, 0), "3");
  EXPECT_EQ(grid.cell_text(3, 1), "3,1");
}

// With six columns, columns 1 to 4 trade places. After the swap cell (2,3) reads "5,3", while
// (2,0) and (2,5) still read "2,0" and "2,5".
TEST(GridRowHelpers, SwapLeavesTheNumberAndTheLastColumnInPlace) {
  platform::Grid grid;
  filled(grid, 7, 6);
  core::swap_grid_rows(grid, 2, 5);
  for (int c = 0; c < 6; ++c) {
    SCOPED_TRACE(c);
    const bool moves = c >= 1 && c <= 4;
    EXPECT_EQ(grid.cell_text(2, c), QStringLiteral("%1,%2").arg(moves ? 5 : 2).arg(c));
    EXPECT_EQ(grid.cell_text(5, c), QStringLiteral("%1,%2").arg(moves ? 2 : 5).arg(c));
  }
  EXPECT_EQ(grid.cell_text(3, 1), "3,1");

  // The header row is not a line to swap with.
  core::swap_grid_rows(grid, 0, 1);
  // Seven rows end at index 6, so 7 lies past the last line and the call must change nothing.
  core::swap_grid_rows(grid, 1, 7);
  EXPECT_EQ(grid.cell_text(0, 1), "0,1");
  EXPECT_EQ(grid.cell_text(1, 1), "1,1");
}

}  // namespace
