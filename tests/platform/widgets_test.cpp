/*
 * Drives the platform widgets (grid, tree, combo box, date box, tool bar, dialogs) mostly through
 * real Qt events and checks what they show, hold and signal. press_key and click deliver their
 * events directly and then run the event loop, so posted work such as closing an editor is done
 * before the checks. Signal handlers write into lists that are compared whole, so the order of
 * signals and any extra one count; clearing a list just before an action limits it to what that
 * action raised. The grid's own calls number the header as row 0, while Qt's item() counts data
 * rows from 0, hence the many offsets by one. Colour numbers are 0x00BBGGRR, so 0x0000FF is red.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDialog>
#include <QFrame>
#include <QHeaderView>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include "platform/banded_dialog.h"
#include "platform/colours.h"
#include "platform/combo.h"
#include "platform/controls.h"
#include "platform/date_box.h"
#include "platform/desktop.h"
#include "platform/grid.h"
#include "platform/tree.h"
#include "support/day_clock.h"
#include "support/scripted_desktop.h"

using platform::Grid;
using platform::Tree;

namespace {

// sendEvent hands the key straight to the target, which therefore needs no keyboard focus. The
// handlers have run when it returns; processEvents then does what they posted.
void press_key(QWidget* target, int key) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
  QApplication::sendEvent(target, &press);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
  QApplication::sendEvent(target, &release);
  QApplication::processEvents();
}

// Takes the viewport, because item views receive mouse events there, and a position in the
// viewport's coordinates. The release reports no button as still held, as Qt does for a real
// click.
void click(QWidget* viewport, const QPoint& at, Qt::MouseButton button = Qt::LeftButton) {
  const QPointF global = viewport->mapToGlobal(QPointF(at));
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), global, button, button, Qt::NoModifier);
  QApplication::sendEvent(viewport, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at), global, button, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(viewport, &release);
  QApplication::processEvents();
}

// A grid of 3 data rows and 4 columns, texts "r,c", captions "H0".."H3", shown so that it can
// be clicked and edited.
class GridTest : public ::testing::Test {
 protected:
  void SetUp() override {
    grid.resize(500, 300);
    grid.set_column_count(4);
    // Row 0 is the header, so these calls write the column captions.
    for (int c = 0; c < 4; ++c) grid.put_cell(0, c, QStringLiteral("H%1").arg(c));
    for (int r = 1; r <= 3; ++r) {
      ASSERT_EQ(grid.append_row(), r);
      for (int c = 0; c < 4; ++c) grid.put_cell(r, c, QStringLiteral("%1,%2").arg(r).arg(c));
    }
    // The handlers are connected after the filling, so log starts empty in each test.
    QObject::connect(&grid, &Grid::current_cell_changed,
                     [this](int r, int c) { log.push_back(QStringLiteral("current %1,%2").arg(r).arg(c)); });
    QObject::connect(&grid, &Grid::cell_edited,
                     [this](int r, int c) { log.push_back(QStringLiteral("edited %1,%2").arg(r).arg(c)); });
    grid.show();
  }

  // Opens the editor of a cell the way a double click does and types a new text into it.
  QLineEdit* edit_cell(int row, int column, const QString& text) {
    // The order matters: the grid must be editable before the editor opens, and the log is cleared
    // after select_cell so that its "current" entry does not mix with what the edit raises. The
    // editor is left open for the caller to commit or cancel; the result is null if none opened.
    grid.set_editable(true);
    grid.select_cell(row, column);
    log.clear();
    grid.editItem(grid.item(row - 1, column));
    auto* editor = open_editor<QLineEdit>();
    if (editor) editor->setText(text);
    return editor;
  }

  // Looks among the viewport's children, where item views place their editors. A closed editor
  // stays a child until its deferred deletion is delivered, so those events are sent first and
  // hidden widgets are skipped. Returns null when no editor of type W is open.
  template <typename W>
  W* open_editor() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);  // editors closed earlier
    for (W* w : grid.viewport()->findChildren<W*>())
      if (w->isVisible()) return w;
    return nullptr;
  }

  // In viewport coordinates, as click() expects them.
  QPoint cell_centre(int row, int column) { return grid.visualItemRect(grid.item(row - 1, column)).center(); }

  Grid grid;
  QStringList log;
};

// row_count() includes the header and rowCount() does not, so three data rows give 4 and 3. The
// same cell is row 1 to cell_text and row 0 to item().
TEST_F(GridTest, HeaderIsRowZeroAndCountsInTheRowCount) {
  EXPECT_EQ(grid.row_count(), 4);
  EXPECT_EQ(grid.rowCount(), 3);
  EXPECT_EQ(grid.horizontalHeaderItem(2)->text(), "H2");
  EXPECT_EQ(grid.cell_text(0, 2), "H2");
  EXPECT_EQ(grid.cell_text(1, 0), "1,0");
  EXPECT_EQ(grid.item(0, 0)->text(), "1,0");
  EXPECT_EQ(grid.cell_text(3, 3), "3,3");

  // Outside the grid: reads empty, writes nothing.
  grid.put_cell(4, 0, "x");
  grid.put_cell(1, 4, "x");
  EXPECT_EQ(grid.cell_text(4, 0), "");
  EXPECT_EQ(grid.cell_text(1, -1), "");
  EXPECT_EQ(grid.row_count(), 4);

  // Row 3 moves up into the gap, so "3,0" is now read at row 2.
  grid.delete_row(2);
  EXPECT_EQ(grid.row_count(), 3);
  EXPECT_EQ(grid.cell_text(2, 0), "3,0");
  grid.delete_row(0);  // the header row is not a line
  EXPECT_EQ(grid.row_count(), 3);

  // A count of 1 leaves the header with its captions and no data rows. The row appended next must
  // be blank and not bring back old texts.
  grid.set_row_count(1);
  EXPECT_EQ(grid.row_count(), 1);
  EXPECT_EQ(grid.rowCount(), 0);
  EXPECT_EQ(grid.cell_text(0, 2), "H2");
  EXPECT_EQ(grid.append_row(), 1);
  EXPECT_EQ(grid.cell_text(1, 0), "");
}

// Qt numbers columns that have no header text from 1, so without the grid's own empty captions
// column 1 would show "2".
TEST_F(GridTest, NewColumnsShowNoNumbersInTheHeader) {
  Grid fresh;
  fresh.set_column_count(3);
  EXPECT_EQ(fresh.model()->headerData(1, Qt::Horizontal).toString(), "");
}

// Width 0 hides a column, but its cells can still be written and read, so it can carry a row's
// key. A later width above 0 shows it again.
TEST_F(GridTest, HiddenColumnKeepsItsValues) {
  grid.set_column_width(3, 0);
  EXPECT_TRUE(grid.isColumnHidden(3));
  EXPECT_EQ(grid.column_width(3), 0);
  grid.put_cell(2, 3, "key 17");
  EXPECT_EQ(grid.cell_text(2, 3), "key 17");

  grid.set_column_width(3, 55);
  EXPECT_FALSE(grid.isColumnHidden(3));
  EXPECT_EQ(grid.column_width(3), 55);
}

// Unlike Qt's own current-cell signal, this one is raised even when the chosen cell is already
// current. With nothing chosen the current row is 0 and the column -1.
TEST_F(GridTest, SelectCellRaisesTheEventLikeAClick) {
  EXPECT_EQ(grid.current_row(), 0);
  EXPECT_EQ(grid.current_column(), -1);

  EXPECT_TRUE(grid.select_cell(2, 1));
  EXPECT_TRUE(grid.select_cell(2, 1));  // again: raised again
  EXPECT_TRUE(grid.select_cell(0, 3));  // the header row lands on row 1
  EXPECT_EQ(log, QStringList({"current 2,1", "current 2,1", "current 1,3"}));
  EXPECT_EQ(grid.current_row(), 1);
  EXPECT_EQ(grid.current_column(), 3);

  log.clear();
  // A cell outside the grid is refused: the call returns false, raises nothing and leaves the
  // current cell where it was.
  EXPECT_FALSE(grid.select_cell(4, 0));
  EXPECT_FALSE(grid.select_cell(1, 4));
  EXPECT_TRUE(log.isEmpty());
  EXPECT_EQ(grid.current_row(), 1);

  grid.set_row_count(1);
  EXPECT_FALSE(grid.select_cell(0, 0));  // no data row to land on
  EXPECT_TRUE(log.isEmpty());
}

TEST_F(GridTest, RefillingLeavesNoCurrentRowAndRaisesNothing) {
  grid.select_cell(3, 2);
  log.clear();
  grid.set_row_count(1);
  grid.append_rows({{"a", "b"}, {"c", "d"}});
  EXPECT_EQ(grid.current_row(), 0);
  EXPECT_EQ(grid.current_column(), -1);

  // Keeping some rows does not keep the current one either.
  grid.select_cell(2, 1);
  log.clear();
  // Row 2, the current one, goes while row 1 stays. Qt would move the current cell to a remaining
  // neighbour; here there must be none afterwards.
  grid.set_row_count(2);
  EXPECT_EQ(grid.current_row(), 0);

  EXPECT_TRUE(log.isEmpty());
}

// An item view without a current cell picks its first one when it gets the focus. The grid must
// not, or tabbing into it would raise current_cell_changed for a row nobody chose.
TEST_F(GridTest, TakingTheFocusPicksNoCell) {
  Grid fresh;
  fresh.set_column_count(2);
  fresh.append_rows({{"a", "b"}});
  bool raised = false;
  QObject::connect(&fresh, &Grid::current_cell_changed, [&] { raised = true; });
  QFocusEvent focus_in(QEvent::FocusIn, Qt::TabFocusReason);
  QApplication::sendEvent(&fresh, &focus_in);
  EXPECT_EQ(fresh.current_row(), 0);
  EXPECT_FALSE(raised);
}

// The grid holds the header and 3 rows, so the first new row is 4, the count becomes 10004 and the
// last row is 10003. The fifth text of each row falls beyond the four columns and is dropped.
TEST_F(GridTest, AppendRowsFillsManyRowsAtOnce) {
  QList<QStringList> rows;
  for (int i = 0; i < 10000; ++i) rows.push_back({QString::number(i), "名称", "盒", "k", "ignored fifth"});
  EXPECT_EQ(grid.append_rows(rows), 4);
  EXPECT_EQ(grid.row_count(), 10004);
  EXPECT_EQ(grid.cell_text(10003, 0), "9999");
  EXPECT_EQ(grid.cell_text(10003, 3), "k");
  // Updates must be back on after the bulk fill, or the grid would no longer repaint.
  EXPECT_TRUE(grid.updatesEnabled());
  EXPECT_TRUE(log.isEmpty());
}

// append_rows with a count and a source adds the rows at once but asks the source for a row's
// content when that row is first drawn or read. Index i of the source is grid row 4 + i here, and
// written records each call.
TEST_F(GridTest, RowsFromASourceAreWrittenOnlyWhenRead) {
  std::vector<int> written;
  const int first = grid.append_rows(10000, [&written](int i, platform::GridRow& row) {
    written.push_back(i);
    row.texts = {QString::number(i), QStringLiteral("名称"), QString(), QStringLiteral("k"), QStringLiteral("ignored")};
    // Odd indices are red from column 1 on; the 9 reaches past the last column and is clipped.
    if (i % 2) row.text_colour(1, 9, 0x0000FF);
    row.set_checked(2, i % 3 == 0);
    row.alignment(0, 0, 3);
  });
  EXPECT_EQ(first, 4);
  EXPECT_EQ(grid.row_count(), 10004);
  EXPECT_TRUE(log.isEmpty());
  QApplication::processEvents();  // drawn: only the rows on screen are written
  // The bound is loose because the number of visible rows depends on the font; it still rules out
  // that all 10000 were written.
  EXPECT_LT(written.size(), 100u);

  EXPECT_EQ(grid.cell_text(10004 - 1, 0), "9999");
  EXPECT_EQ(grid.cell_text(10003, 4), "");  // beyond the columns
  EXPECT_EQ(grid.item(4, 1)->foreground().color(), QColor(255, 0, 0));  // grid row 5: index 1
  EXPECT_NE(grid.item(5, 1)->foreground().color(), QColor(255, 0, 0));
  EXPECT_TRUE(grid.cell_checked(4, 2));  // index 0
  EXPECT_FALSE(grid.cell_checked(5, 2));
  // Item row 3 is grid row 4, index 0; alignment 3 means right.
  EXPECT_EQ(grid.item(3, 0)->textAlignment(), int(Qt::AlignRight | Qt::AlignVCenter));

  // Program changes on rows not written yet land on top of what the source writes; a row is
  // written once.
  const size_t before = written.size();
  // Grid row 9001 is index 8997, an odd one, so the source's red text must stand together with the
  // background set here.
  grid.range_back_colour(9001, 0, 9001, 3, platform::kEntryHighlight);
  grid.put_cell(9003, 1, QStringLiteral("改"));
  EXPECT_EQ(grid.item(9000, 1)->foreground().color(), QColor(255, 0, 0));
  EXPECT_EQ(grid.item(9000, 1)->background().color(), QColor(0xFF, 0xA8, 0xFF));
  EXPECT_EQ(grid.cell_text(9003, 1), "改");
  EXPECT_EQ(grid.cell_text(9003, 0), "8999");
  // Rows 9001 and 9003 were each written once, although each was changed once and read twice.
  EXPECT_EQ(written.size(), before + 2);

  // Taken-away columns stay away for rows not written yet; a refill drops the source.
  grid.set_column_count(1);
  grid.set_column_count(4);
  // Row 9000 is read for the first time here. The source still supplies a text for column 1, but
  // that column was taken away after the rows were added, so the text must not reappear.
  EXPECT_EQ(grid.cell_text(9000, 1), "");
  // Removes index 0, so row 4 now reads "1": a waiting row keeps its own source index when it
  // moves up.
  grid.delete_row(4);
  EXPECT_EQ(grid.cell_text(4, 0), "1");
  grid.set_row_count(1);
  // With no rows to add, the result is still the number the first one would have had.
  EXPECT_EQ(grid.append_rows(0, [](int, platform::GridRow&) {}), 1);
  EXPECT_EQ(grid.row_count(), 1);
}

// Setting widths or the column count from the program must stay silent, so that a handler storing
// the user's widths does not store the program's.
TEST_F(GridTest, OnlyTheUserRaisesColumnWidthChanged) {
  QList<int> changed;
  QObject::connect(&grid, &Grid::column_width_changed, [&](int c) { changed.push_back(c); });
  grid.set_column_width(1, 70);
  grid.set_column_width(2, 0);
  grid.set_column_count(6);
  EXPECT_TRUE(changed.isEmpty());
  grid.horizontalHeader()->resizeSection(1, 90);  // what a drag of the divider does
  EXPECT_EQ(changed, QList<int>({1}));
}

// How wide a cell's text draws, as the grid's delegate lays it out.
int drawn_width(const Grid& grid, const QString& text) {
  // An item view's delegate leaves the style's focus margin plus one pixel free on each side of a
  // text.
  const int margin = grid.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &grid) + 1;
  return grid.fontMetrics().horizontalAdvance(text) + 2 * margin + 1;
}

// Every column starts at 30 pixels, too narrow for its content. Columns 1, 2 and 4 hold numbers, a
// date and a slip number, which would mislead if cut, and widen to show them whole; column 3 holds
// words and gets just the room left over. Column 0 has no new content to speak for it, so its
// heading must widen it.
TEST_F(GridTest, ValuesAndHeadingsWidenTheirColumnsOthersOnlyIntoSpareRoom) {
  grid.resize(420, 300);
  grid.set_column_count(5);
  const QStringList headings = {"序号", "单价", "有效期", "试剂名称", "入库信息"};
  for (int c = 0; c < 5; ++c) {
    grid.put_cell(0, c, headings[c]);
    grid.set_column_width(c, 30);
  }
  grid.put_cell(1, 1, "1260.75");
  grid.put_cell(1, 2, "2027年10月31日");
  grid.put_cell(2, 3, "乙肝表面抗原测定试剂盒（化学发光法）加长的名称");
  grid.put_cell(3, 4, "[出]20170311-001");
  // The widths are read after the event loop has run, so fitting that was posted and not done at
  // once is included.
  QApplication::processEvents();
  for (int c = 0; c < 5; ++c) {
    SCOPED_TRACE(c);
    const QFontMetrics fm = grid.horizontalHeader()->fontMetrics();
    EXPECT_GE(grid.column_width(c), fm.horizontalAdvance(headings[c]));
  }
  EXPECT_GE(grid.column_width(1), drawn_width(grid, "1260.75"));
  EXPECT_GE(grid.column_width(2), drawn_width(grid, "2027年10月31日"));
  EXPECT_GE(grid.column_width(4), drawn_width(grid, "[出]20170311-001"));
  // The name takes what the grid has left, no more.
  int used = 0;
  for (int c = 0; c < 5; ++c) used += grid.column_width(c);
  EXPECT_LE(used, grid.viewport()->width());
  EXPECT_GT(grid.column_width(3), 30);
  // The name is longer than the room left, so it stays cut instead of pushing the columns past the
  // viewport.
  EXPECT_LT(grid.column_width(3), drawn_width(grid, grid.cell_text(2, 3)));

  // A width the user chose stays, whatever it cuts; the program's width is the least again.
  grid.set_user_column_width(1, 40);
  grid.put_cell(2, 1, "99999.99");
  QApplication::processEvents();
  EXPECT_EQ(grid.column_width(1), 40);
  // Resizing the header section directly counts as a drag by the user, so this width holds as
  // well.
  grid.horizontalHeader()->resizeSection(2, 45);
  QApplication::processEvents();
  EXPECT_EQ(grid.column_width(2), 45);
  // A width from the program ends the user's choice: 10 is again a minimum, and the column grows
  // to show its date whole.
  grid.set_column_width(2, 10);
  QApplication::processEvents();
  EXPECT_GE(grid.column_width(2), drawn_width(grid, "2027年10月31日"));
}

// A key column stays hidden whatever width it is given, but the width is remembered: the 80 set
// here is what column 2 shows once it is no longer a key column.
TEST_F(GridTest, KeyColumnsStayHiddenWithTheirValues) {
  grid.set_key_columns({2});
  grid.set_column_width(2, 80);
  grid.set_user_column_width(2, 80);
  EXPECT_EQ(grid.column_width(2), 0);
  EXPECT_EQ(grid.cell_text(1, 2), "1,2");
  // Another layout of the grid: the old key column shows at its width, a hidden one stays hidden.
  grid.set_column_width(1, 0);
  grid.set_key_columns({3});
  EXPECT_EQ(grid.column_width(2), 80);
  EXPECT_EQ(grid.column_width(1), 0);
  EXPECT_EQ(grid.column_width(3), 0);
  // Column 3 is taken away and made again; its being a key column must outlast that, or the key
  // would become visible.
  grid.set_column_count(2);
  grid.set_column_count(4);
  EXPECT_EQ(grid.column_width(3), 0);
}

TEST(ValueText, TellsValuesFromWords) {
  // "12盒" stands in this list as the counterexample: it begins with digits, but the unit after
  // them makes it a word, so false is expected for it.
  for (const char* value : {"60.5", "598.50", "2027年10月3日", "2026-12-16 10:20:00", "[报]20261216-001", "12盒"})
    EXPECT_EQ(platform::is_value_text(QString::fromUtf8(value)), QString::fromUtf8(value) != "12盒") << value;
  for (const char* word : {"", "乙肝表面抗原", "冷藏柜", "ABC", "-"})
    EXPECT_FALSE(platform::is_value_text(QString::fromUtf8(word))) << word;
}

// key_pressed is raised first and the Enter move follows, so a handler can still stop the move by
// calling swallow_key() during the signal.
TEST_F(GridTest, KeysReachHandlersBeforeTheGridMoves) {
  grid.set_enter_move(Grid::kEnterNextRow);
  QList<int> keys;
  bool swallow = false;
  QObject::connect(&grid, &Grid::key_pressed, [&](int key) {
    keys.push_back(key);
    if (swallow) grid.swallow_key();
  });
  grid.select_cell(1, 2);

  press_key(&grid, Qt::Key_Enter);  // keypad Enter arrives as Return
  EXPECT_EQ(keys, QList<int>({Qt::Key_Return}));
  EXPECT_EQ(grid.current_row(), 2);
  EXPECT_EQ(grid.current_column(), 2);

  swallow = true;
  press_key(&grid, Qt::Key_Return);
  EXPECT_EQ(grid.current_row(), 2);
}

TEST_F(GridTest, EnterMoveAppliesFromWhereTheHandlerPutTheCell) {
  // The handler jumps to column 1 of the next line; moving on by column then lands on column 2.
  grid.set_enter_move(Grid::kEnterNextColumn);
  bool jump = true;
  QObject::connect(&grid, &Grid::key_pressed, [&](int key) {
    // From (1,3) the handler selects (2,1). The Enter move must then start from there and reach
    // (2,2), not from the cell where the key was pressed.
    if (jump && key == Qt::Key_Return && grid.current_column() == 3) grid.select_cell(grid.current_row() + 1, 1);
  });
  grid.select_cell(1, 3);
  log.clear();
  press_key(&grid, Qt::Key_Return);
  EXPECT_EQ(log, QStringList({"current 2,1", "current 2,2"}));

  // At the end of a line, next column goes on at the start of the next line; hidden columns are
  // passed over.
  jump = false;
  grid.set_column_width(0, 0);
  grid.select_cell(2, 2);
  // The first Return goes from column 2 to 3. The second runs off the line and lands on column 1
  // of row 3, since column 0 is hidden.
  press_key(&grid, Qt::Key_Return);
  press_key(&grid, Qt::Key_Return);
  EXPECT_EQ(grid.current_row(), 3);
  EXPECT_EQ(grid.current_column(), 1);
}

TEST_F(GridTest, UserEditIsReportedOnlyWhenTheTextChanged) {
  QLineEdit* editor = edit_cell(2, 1, "改过");
  ASSERT_NE(editor, nullptr);
  press_key(editor, Qt::Key_Return);
  EXPECT_EQ(grid.cell_text(2, 1), "改过");
  EXPECT_EQ(log, QStringList({"edited 2,1"}));

  // The same text is committed again: the editor closes normally, but the text did not change, so
  // no edit is reported.
  editor = edit_cell(2, 1, "改过");
  ASSERT_NE(editor, nullptr);
  press_key(editor, Qt::Key_Return);
  EXPECT_TRUE(log.isEmpty());

  // Escape drops the typed text, so the cell keeps its last committed one and nothing is reported.
  editor = edit_cell(2, 1, "作废");
  ASSERT_NE(editor, nullptr);
  press_key(editor, Qt::Key_Escape);
  EXPECT_EQ(grid.cell_text(2, 1), "改过");
  EXPECT_TRUE(log.isEmpty());

  // Writing from the program is not an edit.
  grid.put_cell(1, 1, "program");
  EXPECT_TRUE(log.isEmpty());
}

TEST_F(GridTest, EditIsReportedBeforeTheCurrentCellMoves) {
  QList<int> keys;
  QObject::connect(&grid, &Grid::key_pressed, [&](int key) { keys.push_back(key); });
  // Handlers of the edit act on the current cell, so it must still be the edited one.
  QList<int> current_when_edited;
  // Records the current row at the moment of the signal; checking it after the edit would show
  // where the cell moved to instead.
  QObject::connect(&grid, &Grid::cell_edited, [&](int, int) { current_when_edited << grid.current_row(); });

  // Enter in the editor, with an Enter move.
  grid.set_enter_move(Grid::kEnterNextRow);
  // Return in the editor must commit, report the edit for row 1 and then move to row 2, in that
  // order.
  QLineEdit* editor = edit_cell(1, 2, "x");
  ASSERT_NE(editor, nullptr);
  press_key(editor, Qt::Key_Return);
  EXPECT_EQ(log, QStringList({"edited 1,2", "current 2,2"}));
  EXPECT_EQ(keys, QList<int>({Qt::Key_Return}));  // once, though the editor had it first

  // A click on another cell.
  editor = edit_cell(1, 2, "y");
  ASSERT_NE(editor, nullptr);
  // Clicking elsewhere commits the open editor too, and again the edit comes before the change of
  // the current cell.
  click(grid.viewport(), cell_centre(3, 0));
  EXPECT_EQ(log, QStringList({"edited 1,2", "current 3,0"}));
  EXPECT_EQ(grid.cell_text(1, 2), "y");
  EXPECT_EQ(current_when_edited, QList<int>({1, 1}));
}

// The grid starts out not editable. The handler allows editing during the signal, so the editor
// can open only if the grid asks whether it may edit after raising double_clicked.
TEST_F(GridTest, DoubleClickIsReportedBeforeTheGridDecidesToEdit) {
  // A handler may make the grid editable on the double click itself.
  QObject::connect(&grid, &Grid::double_clicked, [&](int row, int column) {
    log.push_back(QStringLiteral("double %1,%2").arg(row).arg(column));
    grid.set_editable(true);
  });
  const QPoint at = cell_centre(2, 1);
  // A real double click begins with an ordinary press and release, which make the cell current;
  // that is the first entry expected in the log.
  click(grid.viewport(), at);
  const QPointF global = grid.viewport()->mapToGlobal(QPointF(at));
  QMouseEvent twice(QEvent::MouseButtonDblClick, QPointF(at), global, Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QApplication::sendEvent(grid.viewport(), &twice);
  EXPECT_EQ(log, QStringList({"current 2,1", "double 2,1"}));
  EXPECT_NE(open_editor<QLineEdit>(), nullptr);  // the cell is being edited
}

// Choices set on a column make its editor a combo box instead of a line edit. A pick raises both
// cell_edited, as typing would, and choice_made, which also carries the text.
TEST_F(GridTest, DropDownColumnReportsThePickedText) {
  grid.set_column_choices(2, {"冷藏柜", "常温架", "冻存箱"});
  QStringList picks;
  QObject::connect(&grid, &Grid::choice_made,
                   [&](int r, int c, const QString& text) { picks << QStringLiteral("%1,%2 %3").arg(r).arg(c).arg(text); });
  grid.set_editable(true);
  grid.select_cell(3, 2);
  log.clear();
  grid.editItem(grid.item(2, 2));
  auto* combo = open_editor<QComboBox>();
  ASSERT_NE(combo, nullptr);
  EXPECT_EQ(combo->count(), 3);
  combo->setCurrentIndex(1);
  // setCurrentIndex does not raise activated, which Qt keeps for the user's picks, so the test
  // raises it by hand.
  emit combo->activated(1);  // what a pick in the open list raises
  QApplication::processEvents();
  EXPECT_EQ(grid.cell_text(3, 2), "常温架");
  EXPECT_EQ(picks, QStringList({"3,2 常温架"}));
  EXPECT_EQ(log, QStringList({"edited 3,2"}));

  // An empty list takes the choices off the column again.
  grid.set_column_choices(2, {});
  EXPECT_TRUE(grid.column_choices(2).isEmpty());
}

TEST_F(GridTest, RangesAreClippedToTheGridAndIncludeTheHeader) {
  // The arguments are first row, first column, last row, last column. The ends at 99 are cut to
  // the grid and must add no rows or columns, as the two counts below check.
  grid.range_text_colour(0, 2, 99, 99, 0x0000FF);  // red in 0x00BBGGRR
  EXPECT_EQ(grid.item(2, 3)->foreground().color(), QColor(255, 0, 0));
  EXPECT_EQ(grid.horizontalHeaderItem(2)->foreground().color(), QColor(255, 0, 0));
  EXPECT_NE(grid.item(2, 1)->foreground().color(), QColor(255, 0, 0));
  EXPECT_EQ(grid.row_count(), 4);
  EXPECT_EQ(grid.column_count(), 4);

  // Alignment 3 is right and 2 is centred, each centred vertically too.
  grid.range_alignment(1, 1, 3, 1, 3);
  EXPECT_EQ(grid.item(2, 1)->textAlignment(), int(Qt::AlignRight | Qt::AlignVCenter));
  grid.range_alignment(0, 0, 0, 3, 2);
  EXPECT_EQ(grid.horizontalHeaderItem(0)->textAlignment(), int(Qt::AlignHCenter | Qt::AlignVCenter));

  // Style 1 is bold. Setting the size afterwards must not undo it, so both are checked on the same
  // cell.
  grid.range_font_style(2, 0, 2, 0, 1);
  grid.range_font_size(2, 0, 2, 0, 14);
  EXPECT_TRUE(grid.item(1, 0)->font().bold());
  EXPECT_EQ(grid.item(1, 0)->font().pointSize(), 14);
  EXPECT_FALSE(grid.item(0, 0)->font().bold());

  grid.range_back_colour(1, 0, 1, 0, platform::kEntryHighlight);
  EXPECT_EQ(grid.item(0, 0)->background().color(), QColor(0xFF, 0xA8, 0xFF));

  // Styles reach cells that had no text yet.
  grid.append_row();
  // The row was appended without texts, and item() must still return a cell that carries the
  // colour. 0xFF0000 has its high byte set, which is blue.
  grid.range_text_colour(4, 0, 4, 0, 0xFF0000);
  EXPECT_EQ(grid.item(3, 0)->foreground().color(), QColor(0, 0, 255));
}

TEST_F(GridTest, FormatsStayWithTheirRowsAndColumns) {
  grid.range_text_colour(2, 0, 2, 3, 0x0000FF);  // row 2 red
  grid.range_font_style(3, 1, 3, 1, 1);
  // The red and the bold must move up with their rows; a format tied to a row number would now
  // show on the wrong line.
  grid.delete_row(1);  // row 2 moves up to row 1, row 3 to row 2
  EXPECT_EQ(grid.cell_text(1, 0), "2,0");
  EXPECT_EQ(grid.item(0, 0)->foreground().color(), QColor(255, 0, 0));
  EXPECT_NE(grid.item(1, 0)->foreground().color(), QColor(255, 0, 0));
  EXPECT_TRUE(grid.item(1, 1)->font().bold());
  EXPECT_FALSE(grid.item(0, 1)->font().bold());

  // A second change of a shared format touches only its own range.
  grid.range_back_colour(1, 1, 1, 1, platform::kEntryHighlight);
  EXPECT_EQ(grid.item(0, 1)->background().color(), QColor(0xFF, 0xA8, 0xFF));
  // Row 1 was coloured as one range, so its cells may share a format. The neighbour must get no
  // background and keep its red text.
  EXPECT_EQ(grid.item(0, 2)->background().style(), Qt::NoBrush);
  EXPECT_EQ(grid.item(0, 2)->foreground().color(), QColor(255, 0, 0));

  // Columns taken away take their texts and formats with them.
  grid.set_column_count(2);
  // Columns 2 and 3 are made afresh, so they come back blank and uncoloured, while column 1 keeps
  // its text.
  grid.set_column_count(4);
  EXPECT_EQ(grid.cell_text(1, 3), "");
  EXPECT_EQ(grid.cell_text(0, 3), "");
  EXPECT_NE(grid.item(0, 3)->foreground().color(), QColor(255, 0, 0));
  EXPECT_EQ(grid.cell_text(1, 1), "2,1");

  // A refill starts without formats.
  grid.set_row_count(1);
  grid.append_rows({{"a", "b"}});
  EXPECT_NE(grid.item(0, 0)->foreground().color(), QColor(255, 0, 0));
}

// A cell given a checked state, true or false, shows a box next to its text. cell_checked is false
// for an unticked box, for a cell without one and for the header.
TEST_F(GridTest, CheckedCellsShowAReadOnlyBoxBesideTheirText) {
  grid.set_editable(true);
  grid.set_cell_checked(2, 1, true);
  grid.set_cell_checked(3, 1, false);
  grid.set_cell_checked(0, 1, true);   // the header takes no box
  grid.set_cell_checked(9, 1, true);   // outside: nothing
  EXPECT_TRUE(grid.cell_checked(2, 1));
  EXPECT_FALSE(grid.cell_checked(3, 1));
  EXPECT_FALSE(grid.cell_checked(1, 1));
  EXPECT_EQ(grid.item(2, 1)->checkState(), Qt::Unchecked);
  EXPECT_FALSE(grid.model()->headerData(1, Qt::Horizontal, Qt::CheckStateRole).isValid());
  EXPECT_EQ(grid.cell_text(2, 1), "2,1");
  const QModelIndex box = grid.model()->index(1, 1);
  // Although the grid is editable, a cell with a box can be neither typed into nor ticked by the
  // user; its neighbour without a box stays editable.
  EXPECT_FALSE(grid.model()->flags(box) & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable));
  EXPECT_TRUE(grid.model()->flags(grid.model()->index(1, 2)) & Qt::ItemIsEditable);

  // A click does not tick it.
  click(grid.viewport(), cell_centre(3, 1));
  EXPECT_FALSE(grid.cell_checked(3, 1));
}

TEST(Colours, BgrNumbersTurnIntoQtColours) {
  EXPECT_EQ(platform::colour_from_bgr(0), QColor(0, 0, 0));
  // The lowest byte is red: 0x123456 gives red 0x56, green 0x34 and blue 0x12.
  EXPECT_EQ(platform::colour_from_bgr(0x123456), QColor(0x56, 0x34, 0x12));
  EXPECT_EQ(platform::bgr_from_colour(QColor(0x56, 0x34, 0x12)), 0x123456);
  EXPECT_EQ(platform::colour_from_bgr(platform::kEntryHighlight), QColor(255, 168, 255));
}

// ---- tree ----

QStringList captions(const Tree& tree) {
  QStringList out;
  for (int i = 0; i < tree.count_items(); ++i) out << tree.item_caption(i);
  return out;
}

// An index is a place in pre-order, not a lasting key: B is added as 2, moves to 3 when A2 goes in
// before it, and to 4 when A1a goes in under A1. An index kept across an insertion or a removal
// may name another item.
TEST(TreeTest, ItemsAreNumberedInPreOrderOverTheWholeTree) {
  Tree tree;
  EXPECT_EQ(tree.append_item(-1, "A", -1, -1, 10), 0);
  EXPECT_EQ(tree.append_item(0, "A1", -1, -1, 11), 1);
  EXPECT_EQ(tree.append_item(-1, "B", -1, -1, 20), 2);
  EXPECT_EQ(tree.append_item(0, "A2", -1, -1, 12), 2);   // last child of A: before B
  EXPECT_EQ(tree.append_item(1, "A1a", -1, -1, 13), 2);  // under A1, which stays collapsed
  EXPECT_EQ(tree.append_item(99, "C"), 5);                // unknown parent: top level

  EXPECT_EQ(captions(tree), QStringList({"A", "A1", "A1a", "A2", "B", "C"}));
  // Depth counts from 1 at the top level, so 0 can mean that there is no such item. C was added
  // without a number and reads 0.
  const int depths[] = {1, 2, 3, 2, 1, 1};
  const int parents[] = {-1, 0, 1, 0, -1, -1};
  const int numbers[] = {10, 11, 13, 12, 20, 0};
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(tree.item_depth(i), depths[i]);
    EXPECT_EQ(tree.item_parent(i), parents[i]);
    EXPECT_EQ(tree.item_number(i), numbers[i]);
  }
  EXPECT_EQ(tree.item_depth(6), 0);
  EXPECT_EQ(tree.item_depth(-1), 0);
  EXPECT_EQ(tree.item_parent(6), -1);
  EXPECT_EQ(tree.item_caption(6), "");

  // Removing an item takes its branch with it, and the numbering closes up.
  tree.remove_item(1);
  EXPECT_EQ(captions(tree), QStringList({"A", "A2", "B", "C"}));
  EXPECT_EQ(tree.item_parent(1), 0);
  EXPECT_EQ(tree.append_item(1, "A2a"), 2);
  EXPECT_EQ(captions(tree), QStringList({"A", "A2", "A2a", "B", "C"}));

  // Items added by Qt's own calls are numbered too.
  tree.topLevelItem(1)->addChild(new QTreeWidgetItem(QStringList{"B1"}));
  EXPECT_EQ(captions(tree), QStringList({"A", "A2", "A2a", "B", "B1", "C"}));
}

// The single column must be as wide as its widest caption, so that a narrow tree scrolls and does
// not cut the text.
TEST(TreeTest, CaptionsShowWholeAndTheTreeScrollsSideways) {
  Tree tree;
  tree.resize(120, 200);
  tree.append_item(-1, "整库采购订单");
  const QString slip = QStringLiteral("[报]20261216-001 2026-12-16 10:20:30");
  tree.append_item(0, slip);
  tree.expandAll();
  tree.show();
  QApplication::processEvents();
  // The slip lies on the second level, so its text starts after two steps of indentation.
  const int needed = 2 * tree.indentation() + tree.fontMetrics().horizontalAdvance(slip);
  EXPECT_GE(tree.columnWidth(0), needed);
  EXPECT_TRUE(tree.horizontalScrollBar()->maximum() > 0);
  // Short captions: the column still spans the tree.
  Tree narrow;
  narrow.resize(200, 100);
  narrow.append_item(-1, "A");
  narrow.show();
  QApplication::processEvents();
  EXPECT_GE(narrow.columnWidth(0), narrow.viewport()->width());
  EXPECT_EQ(narrow.horizontalScrollBar()->maximum(), 0);
}

// The one-line caption becomes the tool tip and the object name, while the button shows the form
// broken over two lines. The tip matters most once the bar is too low and shows pictures alone.
TEST(NarrowToolBar, ShowsCaptionsUnderPicturesWhileTheyFitAndPicturesAlwaysWithTheCaptionAsTip) {
  QWidget owner;
  QToolBar* bar = platform::make_narrow_tool_bar(&owner, "bar", QRect(0, 0, 38, 400));
  QPixmap picture(16, 16);
  picture.fill(Qt::red);
  QAction* remove = platform::add_tool_button(*bar, "删除订单", "删除\n订单", QIcon(picture));
  platform::add_tool_button(*bar, "保存订单", "保存\n订单", QIcon(picture));
  owner.show();
  QApplication::processEvents();
  EXPECT_EQ(remove->toolTip(), "删除订单");
  EXPECT_EQ(remove->objectName(), "删除订单");
  auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(remove));
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
  EXPECT_EQ(button->text(), "删除\n订单");
  EXPECT_LE(button->fontMetrics().horizontalAdvance("删除"), button->width());
  EXPECT_TRUE(button->isVisible());
  // Too low for the captions: pictures alone, and every button still on the bar.
  bar->setGeometry(0, 0, 38, 60);
  QApplication::processEvents();
  EXPECT_EQ(button->toolButtonStyle(), Qt::ToolButtonIconOnly);
  for (QAction* a : bar->actions()) EXPECT_TRUE(bar->widgetForAction(a)->isVisible()) << a->toolTip().toStdString();
}

TEST(InputBox, OffersItsTextWhole) {
  QInputDialog box;
  const QString name = QStringLiteral("免疫室2026年12月16日试剂采购申请订单");
  box.setTextValue(name);
  // Called after the text is set and before the box is shown; the edit field must then have room
  // for the whole text without scrolling.
  platform::fit_input_box(box);
  box.show();
  QApplication::processEvents();
  auto* edit = box.findChild<QLineEdit*>();
  ASSERT_NE(edit, nullptr);
  EXPECT_GE(edit->contentsRect().width() - 4, edit->fontMetrics().horizontalAdvance(name));
}

// The program's own message boxes open over the middle of their window, also one whose text
// wraps onto a second line as it is shown.
TEST(MessageBox, OpensOverTheMiddleOfItsWindow) {
  // The real Qt desktop is installed here, because the test measures an actual message box and a
  // scripted answer would open none.
  platform::install_desktop(platform::make_qt_desktop());
  QWidget window;
  window.setGeometry(60, 40, 904, 622);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  const QString texts[] = {
      QStringLiteral("请选择要恢复的备份数据!"),
      QStringLiteral("恢复后，软件的全部数据将换成所选备份中的数据，软件随后退出。你确定要恢复数据吗？")};
  for (const QString& text : texts) {
    SCOPED_TRACE(text.toStdString());
    // Starts invalid and is set only when the timer finds an open message box, so the assertion
    // below also catches a box that did not appear.
    QRect box_at;
    // message() blocks in its own event loop until the box is closed. The timer is therefore
    // started first and fires inside that loop, where it notes the place of the box and accepts
    // it.
    QTimer::singleShot(0, [&] {
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        box_at = box->frameGeometry();
        box->accept();
      }
    });
    platform::desktop().message(text, platform::kIconQuestion | platform::kYesNo, QStringLiteral("禾檀软件友情提示："),
                                &window);
    ASSERT_TRUE(box_at.isValid());
    EXPECT_LE(std::abs(box_at.center().x() - window.frameGeometry().center().x()), 2) << box_at.x();
    EXPECT_LE(std::abs(box_at.center().y() - window.frameGeometry().center().y()), 2) << box_at.y();
  }
}

TEST(TreeTest, AnEmptiedTreeStartsAgainAtZero) {
  Tree tree;
  tree.append_item(-1, "old");
  tree.remove_all();
  EXPECT_EQ(tree.count_items(), 0);
  // Parent 0 is given twice with different results: in the empty tree it names nothing, so "root"
  // goes to the top level; after that it names "root", and "year" becomes its child.
  EXPECT_EQ(tree.append_item(0, "root"), 0);  // parent 0 names no item yet
  EXPECT_EQ(tree.append_item(0, "year"), 1);
  EXPECT_EQ(tree.item_parent(1), 0);
}

TEST(TreeTest, LazyItemGetsItsChildrenWhenExpanded) {
  Tree tree;
  const int root = tree.append_item(-1, "全部");
  const int year = tree.append_lazy_item(root, "2017年");
  // A lazy item brings a placeholder child so that it can be opened at all. The placeholder takes
  // index 2, which makes the next year 3.
  const int later = tree.append_lazy_item(root, "2018年");
  EXPECT_EQ(later, 3);
  EXPECT_EQ(tree.item_caption(year + 1), Tree::kPlaceholderCaption);
  EXPECT_EQ(tree.item_caption(year + 1), "正在读取....");
  EXPECT_EQ(tree.child_count(year), 1);

  QList<int> expanded;
  // Runs before the item opens. The handler clears the children first, which removes the
  // placeholder on the first opening and the old months on a later one.
  QObject::connect(&tree, &Tree::item_about_to_expand, [&](int index) {
    expanded.push_back(index);
    tree.remove_children(index);
    tree.append_item(index, "1月");
    tree.append_item(index, "2月");
  });
  tree.open_item(year);
  EXPECT_EQ(expanded, QList<int>({year}));
  // The item must still open although its children were exchanged during the signal.
  EXPECT_TRUE(tree.item_at(year)->isExpanded());
  EXPECT_EQ(captions(tree), QStringList({"全部", "2017年", "1月", "2月", "2018年", "正在读取...."}));

  // Opening it again after closing rebuilds the children rather than adding to them.
  tree.collapseItem(tree.item_at(year));
  tree.open_item(year);
  EXPECT_EQ(tree.count_items(), 6);
}

TEST(TreeTest, CurrentItemChangedComesFromTheUserAndFromSetCurrentItem) {
  Tree tree;
  tree.resize(200, 300);
  tree.append_item(-1, "A");
  tree.append_item(0, "A1");
  tree.append_item(-1, "B");
  tree.expandAll();
  tree.show();
  QStringList log;
  QObject::connect(&tree, &Tree::current_item_changed, [&](int i) { log << QStringLiteral("current %1").arg(i); });
  QObject::connect(&tree, &Tree::right_clicked, [&](int i) { log << QStringLiteral("right %1").arg(i); });

  tree.set_current_item(2);
  // Choosing the item that is already current raises the signal again, as the grid's select_cell
  // does.
  tree.set_current_item(2);
  EXPECT_EQ(log, QStringList({"current 2", "current 2"}));
  EXPECT_EQ(tree.current_item(), 2);

  log.clear();
  // A right click makes the item under it current before right_clicked is raised, so a menu opened
  // there acts on the item clicked.
  click(tree.viewport(), tree.visualItemRect(tree.item_at(1)).center(), Qt::RightButton);
  EXPECT_EQ(log, QStringList({"current 1", "right 1"}));
  EXPECT_EQ(tree.current_item(), 1);

  log.clear();
  // Item 1 is the current one. Taking it away, and then the rest, must not raise
  // current_item_changed for a neighbour.
  tree.remove_item(1);
  tree.remove_all();
  EXPECT_TRUE(log.isEmpty());
  EXPECT_EQ(tree.current_item(), -1);
}

TEST(TreeTest, ChosenItemStaysHighlightedWithoutTheFocus) {
  Tree tree;
  const QPalette p = tree.palette();
  // Qt uses the Inactive colours when the window is not active, and many styles grey them; equal
  // groups keep the chosen item as visible as before.
  EXPECT_EQ(p.color(QPalette::Inactive, QPalette::Highlight), p.color(QPalette::Active, QPalette::Highlight));
  EXPECT_EQ(p.color(QPalette::Inactive, QPalette::HighlightedText),
            p.color(QPalette::Active, QPalette::HighlightedText));
}

// ---- combo box ----

TEST(ComboBoxTest, ItemsCarryValues) {
  platform::ComboBox combo;
  EXPECT_EQ(combo.add_item("科室A", 3), 0);
  EXPECT_EQ(combo.add_item("科室B"), 1);
  EXPECT_EQ(combo.item_text(0), "科室A");
  EXPECT_EQ(combo.item_value(0), 3);
  // An item added without a value reads 0, and so does an index outside the list or an empty box,
  // so 0 cannot tell these cases apart.
  EXPECT_EQ(combo.item_value(1), 0);
  EXPECT_EQ(combo.item_value(5), 0);
  EXPECT_EQ(combo.item_text(-1), "");
  combo.set_current_index(0);
  EXPECT_EQ(combo.current_value(), 3);
  combo.combo_clear();
  EXPECT_EQ(combo.count(), 0);
  EXPECT_EQ(combo.current_index(), -1);
  EXPECT_EQ(combo.current_value(), 0);
}

// The whole list is searched for an equal text before any prefix counts, both ignoring case. "HP"
// thus finds item 1 although item 0 begins with it.
TEST(ComboBoxTest, SelectTextPrefersTheWholeTextToAPrefix) {
  platform::ComboBox combo;
  for (const char* text : {"HP LaserJet 1020", "hp", "Zebra GK888t", "zebra"}) combo.add_item(text);
  struct Case {
    const char* text;
    int expected;
  } cases[] = {
      {"HP", 1},        // exact (ignoring case) though an earlier item begins with it
      {"hp laser", 0},  // only a prefix match
      {"ZEBRA", 3},
      {"zeb", 2},       // first prefix match
      {"Canon", -1},
  };
  combo.set_current_index(2);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // Set anew for each case, so that the "Canon" miss can be seen to leave the choice at 2.
    combo.set_current_index(2);
    EXPECT_EQ(combo.select_text(c.text), c.expected);
    EXPECT_EQ(combo.current_index(), c.expected >= 0 ? c.expected : 2);  // no match: unchanged
  }
}

// A narrow box one types into opens its list as wide as its widest entry, inside the screen's
// available area near its right edge too.
TEST(ComboBoxTest, TheListShowsItsWidestEntryWholeInsideTheScreen) {
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  const QString widest = QStringLiteral("竞争性谈判采购试剂二号冷藏库房Q");
  struct Case {
    const char* where;
    QPoint at;  // the dialog's place, from the screen's top-left corner
  } cases[] = {
      {"top left", {10, 10}},
      {"right edge", {screen.width() - 90, 10}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    QDialog window;
    window.setGeometry(QRect(screen.topLeft() + c.at, QSize(80, 40)));
    platform::ComboBox combo(&window, true);
    combo.setGeometry(4, 8, 70, 24);
    // The widest text stands in the middle of 40 entries, so measuring the first few would not
    // find it.
    for (int i = 0; i < 40; ++i) combo.add_item(i == 20 ? widest : QStringLiteral("冷库%1").arg(i));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    combo.showPopup();
    // The list is shown in a popup window of its own, so its place on the screen is that window's
    // geometry.
    const QWidget* list = combo.view()->window();
    ASSERT_TRUE(list->isVisible());
    EXPECT_TRUE(screen.contains(list->geometry())) << list->x() << "," << list->y() << " " << list->width() << "x"
                                                   << list->height();
    const QAbstractItemView& view = *combo.view();
    const int text_margin = view.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &view) + 1;
    EXPECT_GE(view.viewport()->width(), view.fontMetrics().horizontalAdvance(widest) + 2 * text_margin);
    combo.hidePopup();
  }
}

// ---- date box ----

class DateBoxTest : public ::testing::Test {
 protected:
  // The scripted desktop supplies the clock the date box reads, which makes "today" a value the
  // test sets. user_changes counts just the changes the box puts down to the user.
  void SetUp() override {
    desktop = &testing_support::install_scripted_desktop();
    QObject::connect(&box, &platform::DateBox::user_changed, [this] { ++user_changes; });
  }
  // Puts the Qt desktop back so that later tests do not meet the scripted one.
  void TearDown() override { platform::install_desktop(platform::make_qt_desktop()); }

  testing_support::ScriptedDesktop* desktop = nullptr;
  platform::DateBox box;
  int user_changes = 0;
};

TEST_F(DateBoxTest, ProgramWritesRaiseNothingAndUserStepsDo) {
  EXPECT_FALSE(box.date().has_value());
  box.set_date(QDate(2018, 2, 28));
  EXPECT_EQ(box.date(), QDate(2018, 2, 28));
  box.set_no_date();
  EXPECT_FALSE(box.date().has_value());
  box.set_date(QDate(2018, 2, 20));
  EXPECT_EQ(user_changes, 0);

  // Up steps the section the cursor is in, so the day is chosen first: 20 February becomes the
  // 21st.
  box.editor()->setCurrentSection(QDateTimeEdit::DaySection);
  press_key(box.editor(), Qt::Key_Up);
  EXPECT_EQ(user_changes, 1);
  EXPECT_EQ(box.date(), QDate(2018, 2, 21));
}

TEST_F(DateBoxTest, NoDateShowsBlankAndAStepStartsAtToday) {
  box.set_date(QDate(2018, 2, 28));
  box.set_date(QDate());  // invalid: no date
  EXPECT_FALSE(box.has_date());
  EXPECT_TRUE(box.editor()->text().trimmed().isEmpty());

  // Stepping from a blank box gives today itself, not the day after it, and counts as a change by
  // the user.
  press_key(box.editor(), Qt::Key_Up);
  EXPECT_EQ(box.date(), desktop->clock.date());
  EXPECT_EQ(user_changes, 1);
}

TEST_F(DateBoxTest, KeepsTheTimeWhenItShowsIt) {
  // The second argument makes the box show the time; date() still gives the day alone.
  platform::DateBox with_time(nullptr, true);
  const QDateTime at(QDate(2017, 3, 11), QTime(8, 5, 9));
  with_time.set_date_time(at);
  EXPECT_EQ(with_time.date_time(), at);
  EXPECT_EQ(with_time.editor()->text(), "2017-03-11 08:05:09");
  EXPECT_EQ(with_time.date(), QDate(2017, 3, 11));
}

TEST_F(DateBoxTest, ReportsKeysForTheEntryHops) {
  QList<int> keys;
  QObject::connect(&box, &platform::DateBox::key_pressed, [&](int key) { keys.push_back(key); });
  press_key(box.editor(), Qt::Key_Enter);
  press_key(box.editor(), Qt::Key_Right);
  // The keypad's Enter is reported as Return, so handlers need to know one key. Keys that move
  // inside the editor, such as Right, are reported too.
  EXPECT_EQ(keys, QList<int>({Qt::Key_Return, Qt::Key_Right}));
}

// A proposal left in the box past midnight moves to the new day at the box's next look; a date
// the user chose or the program wrote stays.
TEST_F(DateBoxTest, AProposalFollowsTheDayUntilAnotherDateIsChosen) {
  int followed = 0;
  QObject::connect(&box, &platform::DateBox::day_followed, [&] { ++followed; });
  // Moves the clock and then makes the boxes look at it, in place of waiting for their own next
  // look.
  const auto next_look = [&](const QDateTime& now) {
    desktop->clock = now;
    testing_support::look_at_the_day();
  };
  box.propose_now();
  EXPECT_EQ(box.date(), QDate(2017, 3, 11));
  // One second before midnight it is still the proposed day, so nothing may be signalled.
  next_look(QDateTime(QDate(2017, 3, 11), QTime(23, 59, 59)));
  EXPECT_EQ(followed, 0);
  next_look(QDateTime(QDate(2017, 3, 12), QTime(0, 0, 5)));
  EXPECT_EQ(box.date(), QDate(2017, 3, 12));
  EXPECT_EQ(followed, 1);
  // Following the day is the box's own doing: it raises day_followed and not user_changed.
  EXPECT_EQ(user_changes, 0);

  struct Case {
    const char* what;
    std::function<void()> choose;
  };
  const Case cases[] = {
      {"the user steps the day",
       [&] {
         box.editor()->setCurrentSection(QDateTimeEdit::DaySection);
         press_key(box.editor(), Qt::Key_Down);
       }},
      {"the program writes a date", [&] { box.set_date(QDate(2017, 3, 11)); }},
  };
  // Both cases start from a proposal of the 12th and choose the 11th. When the clock then reaches
  // the 13th, the box must stay at the 11th, since choosing a date ended the proposal.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    desktop->clock = QDateTime(QDate(2017, 3, 12), QTime(9, 0));
    box.propose_now();
    c.choose();
    ASSERT_EQ(box.date(), QDate(2017, 3, 11));
    followed = 0;
    next_look(QDateTime(QDate(2017, 3, 13), QTime(0, 0, 5)));
    EXPECT_EQ(box.date(), QDate(2017, 3, 11));
    EXPECT_EQ(followed, 0);
  }
}

// ---- banded dialog ----

TEST(BandedDialogTest, BandIsLaidOutAgainOnEveryResize) {
  platform::BandedDialog dialog;
  dialog.set_title("试剂预警");
  EXPECT_TRUE(dialog.windowFlags() & Qt::FramelessWindowHint);
  auto* left = dialog.findChild<QLabel*>("标签_左");
  auto* middle = dialog.findChild<QLabel*>("标签_中");
  auto* right = dialog.findChild<QLabel*>("标签_右");
  auto* close = dialog.findChild<QToolButton*>("图形按钮_关闭");
  auto* frame = dialog.findChild<QFrame*>("外形框_界面");
  ASSERT_TRUE(left && middle && right && close && frame);
  EXPECT_EQ(middle->text(), "试剂预警");

  // The second size is smaller than the first, so a band placed once when the dialog was made or
  // first shown would fail there.
  for (const QSize size : {QSize(600, 400), QSize(420, 300)}) {
    SCOPED_TRACE(size.width());
    dialog.resize(size);
    dialog.show();
    QApplication::processEvents();
    const int w = dialog.width();
    EXPECT_EQ(left->geometry(), QRect(0, 0, 102, 45));
    // At a width of 600 the middle covers pixels 101 to 498; the left end runs to 101 and the
    // right one starts at 498.
    EXPECT_EQ(middle->geometry(), QRect(101, 0, w - 202, 45));  // over the ends by a pixel
    EXPECT_EQ(right->geometry(), QRect(w - 102, 0, 102, 45));
    EXPECT_EQ(close->size(), QSize(38, 23));
    EXPECT_EQ(close->geometry(), QRect(w - 38, 1, 38, 23));
    EXPECT_EQ(frame->geometry(), QRect(0, 45, w, dialog.height() - 45));
  }

  // The close button must hide the dialog.
  close->click();
  EXPECT_FALSE(dialog.isVisible());
}

// Shown, a dialog lies inside its screen's work area, however large it was made and wherever it
// was put; one larger than the work area keeps its content's size, which scrolls inside it.
TEST(BandedDialogTest, ShownItLiesInsideTheWorkAreaItsContentScrollingWhereItIsLarger) {
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  // The first two cases exceed the work area in both directions or in height alone and must
  // scroll. The third fits but is put so near the bottom right corner that it has to be moved, not
  // shrunk into a scroll area.
  const struct {
    const char* what;
    QSize size;
    std::optional<QPoint> put_at;
    bool scrolls;
  } cases[] = {
      {"wider and taller", area.size() + QSize(224, 50), {}, true},
      {"taller", QSize(area.width() / 2, area.height() + 22), {}, true},
      {"put past the corner", area.size() / 2, area.bottomRight() - QPoint(50, 50), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    platform::BandedDialog dialog;
    dialog.resize(c.size);
    if (c.put_at) dialog.move(*c.put_at);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_TRUE(area.contains(dialog.frameGeometry())) << dialog.x() << "," << dialog.y() << " " << dialog.width()
                                                        << "x" << dialog.height();
    auto* frame = dialog.findChild<QFrame*>("外形框_界面");
    ASSERT_NE(frame, nullptr);
    // A QScrollArea places its content in a viewport, so the frame's grandparent is the scroll
    // area when there is one. In the plain layout the cast gives null.
    auto* scroll = qobject_cast<QScrollArea*>(frame->parentWidget() ? frame->parentWidget()->parentWidget() : nullptr);
    EXPECT_EQ(scroll != nullptr, c.scrolls);
    if (c.scrolls && scroll) {
      // The content keeps the height asked for less the band, which stays outside the scroll area,
      // so its layout is not squeezed.
      EXPECT_EQ(frame->size(), c.size - QSize(0, platform::BandedDialog::kBandHeight));
      EXPECT_TRUE(scroll->verticalScrollBar()->isVisible());
    } else {
      EXPECT_EQ(frame->geometry(), QRect(0, platform::BandedDialog::kBandHeight, dialog.width(),
                                         dialog.height() - platform::BandedDialog::kBandHeight));
    }
  }
}

}  // namespace
