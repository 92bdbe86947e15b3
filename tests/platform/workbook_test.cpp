// Workbooks of one sheet: names the spreadsheet accepts, the merged title over bordered text
// cells, and a write that fails saying so.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "platform/workbook.h"
#include "support/unprivileged.h"
#include "support/xlsx_reader.h"

using testing_support::read_xlsx;

TEST(WorkbookTest, SheetNamesTheSpreadsheetAccepts) {
  // This character takes two UTF-16 units in a QString, so the row that uses it is 30 + 2 + 1 = 33
  // units long. A cut at 31 would fall between its halves, hence the 30 letters expected.
  const QString smile = QString::fromUcs4(U"\U0001F600");
  const struct {
    QString name, sheet;
  } cases[] = {
      {"[2017]03-001", "［2017］03-001"},
      {"总账 时间:2017年1月1日", "总账 时间：2017年1月1日"},
      {"a*b?c/d\\e", "a＊b？c／d＼e"},
      {"", "Sheet1"},
      {QString(40, 'x'), QString(31, 'x')},
      {QString(30, 'x') + smile + "y", QString(30, 'x')},  // never half a character
      {"'引号'", "Sheet1"},                                   // still refused: the default name
  };
  QTemporaryDir dir;
  for (const auto& c : cases) {
    // For the quoted name only the sheet in the written file is checked, not what clean_sheet_name
    // returns for it.
    if (c.name != "'引号'") {
      EXPECT_EQ(platform::clean_sheet_name(c.name), c.sheet) << c.name.toStdString();
    }
    // Every pass writes to the same path, so a write must also replace the workbook left by the
    // pass before.
    const QString path = dir.filePath("name.xlsx");
    platform::WorkbookContent content;
    content.sheet_name = c.name;
    content.title = c.name;
    ASSERT_TRUE(platform::write_workbook(path, content)) << c.name.toStdString();
    const auto sheet = read_xlsx(path);
    ASSERT_TRUE(sheet) << c.name.toStdString();
    EXPECT_EQ(sheet->name, c.sheet);
    EXPECT_EQ(sheet->text("A1"), c.name) << "the title keeps the original text";
  }
}

TEST(WorkbookTest, MergedTitleOverBorderedTextCells) {
  QTemporaryDir dir;
  const QString path = dir.filePath("slip.xlsx");
  // "0012" and "1e5" would turn into 12 and 100000 if stored as numbers. The blank price checks
  // that an empty cell keeps its format and border.
  const QList<QStringList> rows = {{"序号", "单价", "批号"}, {"1", "12.50", "0012"}, {"2", "", "1e5"}};
  platform::WorkbookContent content;
  content.sheet_name = "出库";
  content.title = "试剂出库报表";
  content.title_columns = 3;
  content.rows = int(rows.size());
  content.columns = 3;
  // The callback holds rows by reference and counts from 0, so rows must outlive both writes
  // below.
  content.cell = [&](int r, int k) { return rows[r][k]; };
  ASSERT_TRUE(platform::write_workbook(path, content));

  const auto sheet = read_xlsx(path);
  ASSERT_TRUE(sheet);
  EXPECT_EQ(sheet->merges, QStringList{"A1:C1"});
  EXPECT_TRUE(sheet->cells["A1"].bold);
  EXPECT_TRUE(sheet->cells["A1"].text_format);
  // The title fills sheet row 1, so rows[0] is read back from row 2.
  for (int r = 0; r < rows.size(); ++r) EXPECT_EQ(sheet->row(r + 2), rows[r]) << r;
  for (const QString address : {"A2", "B3", "C3", "C4", "B4"}) {
    const auto& cell = sheet->cells[address];
    EXPECT_TRUE(cell.text_format && cell.bordered && !cell.bold) << address.toStdString();
  }

  // One column: the title is a single cell.
  content.title_columns = 1;
  // columns stays 3 here: the merge follows title_columns alone.
  ASSERT_TRUE(platform::write_workbook(path, content));
  EXPECT_TRUE(read_xlsx(path)->merges.isEmpty());
  EXPECT_EQ(read_xlsx(path)->text("A1"), "试剂出库报表");
}

TEST(WorkbookTest, AWriteThatCannotBeDoneFails) {
  QTemporaryDir dir;
  const QString path = dir.filePath("missing/slip.xlsx");
  platform::WorkbookContent content;
  content.title = "x";
  EXPECT_FALSE(platform::write_workbook(path, content));
  EXPECT_FALSE(QFile::exists(path));

  // A folder the user may not write to.
  testing_support::hand_over_to_unprivileged_user(dir.path());
  testing_support::set_mode(dir.path(), 0555);
  const QString locked = dir.filePath("slip.xlsx");
  // The statement runs in a child process, so the dropped rights do not reach the later tests.
  // Exit code 2 means they could not be dropped, 1 that the write succeeded or left a file. _Exit
  // skips destructors, so the child does not remove the folder that dir owns.
  EXPECT_EXIT(
      {
        if (!testing_support::drop_to_unprivileged_user()) std::_Exit(2);
        std::_Exit(!platform::write_workbook(locked, content) && !QFile::exists(locked) ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
  // Without write permission restored, QTemporaryDir could not remove what the folder holds.
  testing_support::set_mode(dir.path(), 0700);
}
