#pragma once
// Table control with the row numbering the pages are written in: row 0 is the header row (drawn
// as the horizontal header, so it stays in view) and counts in row_count(); data rows are
// 1 .. row_count() - 1; columns count from 0. A column of width 0 is hidden but keeps its values,
// which is where pages keep the keys of a row.
//
// Only the user raises the signals, with one exception: select_cell() raises
// current_cell_changed as a click would. Refilling, appending, deleting and writing cells from
// the program raise nothing.
//
// A width the program sets is the least the column gets: headings, values (money, quantities,
// dates, slip numbers) and the texts of the columns marked whole (reagent names, specifications,
// makers) of the rows in view are widened to show whole, the grid scrolling sideways when they do
// not fit, and the columns follow the rows in view as the grid is scrolled, resized or filled;
// other texts widen only into room the grid has to spare, the stretching column (the reagent name)
// taking what is left after them. A width the user chose, by dragging or remembered, stays as it
// is, but for the stretching column's, which stays the least it gets. A text that its cell or the
// grid's edge cuts shows whole as the cell's tool tip.
//
// The cells live in a model of plain texts with shared formats, so a grid of thousands of rows
// costs what its visible rows cost to draw. Rows handed over as a row source are written only
// when first drawn, read or changed, so filling thousands of them costs what the visible ones cost.
#include <QBrush>
#include <QFont>
#include <QList>
#include <QStringList>
#include <QTableView>
#include <functional>
#include <map>
#include <set>
#include <vector>

namespace platform {

class Grid;
class GridDelegate;
class GridModel;

// One cell read the way a table item reads (row and column of the model, the header row as
// row -1). Valid while the grid keeps the cell.
class GridItem {
 public:
  GridItem(const Grid* grid, int row, int column) : grid_(grid), row_(row), column_(column) {}
  const GridItem* operator->() const { return this; }
  int row() const { return row_; }
  int column() const { return column_; }
  QString text() const;
  QBrush foreground() const;
  QBrush background() const;
  int textAlignment() const;
  QFont font() const;
  Qt::CheckState checkState() const;

 private:
  QVariant data(int role) const;
  const Grid* grid_;
  int row_;
  int column_;
};

// One row as a row source writes it: its texts from column 0 on and how it looks, each look the
// same as the range call of that name on this row alone (columns clipped to the grid).
class GridRow {
 public:
  QStringList texts;
  void alignment(int column1, int column2, int alignment);  // 1 left, 2 centre, 3 right
  void text_colour(int column1, int column2, int bgr);
  void back_colour(int column1, int column2, int bgr);
  void set_checked(int column, bool checked);

 private:
  friend class GridModel;
  struct Look {
    int kind;
    int column1;
    int column2;
    int value;
  };
  std::vector<Look> looks_;
};

// Writes row `index` (0 .. count - 1 of the rows it was given for). It keeps its own data and
// must not touch the grid.
using GridRowSource = std::function<void(int index, GridRow& row)>;

// True for a cell text that only shows what it means whole: a number, an amount, a date or time,
// a slip number (digits with ASCII marks, date characters and a short bracketed prefix).
bool is_value_text(const QString& text);

// How the text columns of a table share its width: the columns whose texts show whole as values
// do, and the one of them that takes the room left, with the least width it gets. With `given`,
// the widths the program gave the columns: a column goes back to its given width when the rows in
// view need less; without, no column is narrowed.
struct TextColumns {
  std::set<int> whole;
  int stretch = -1;
  int least = 0;
  const std::map<int, int>* given = nullptr;
  // Columns whose texts show whole once the grid scrolls sideways anyway (groups, suppliers,
  // registration numbers: told apart only by their ends).
  std::set<int> whole_when_scrolling = {};
  // With a stretching column: the last column its texts may not push out of view. Texts longer
  // than that leaves room for are cut (and shown whole as the tip), so that a row shows its name
  // with what follows it up to there; the whole columns up to there are cut likewise, sharing the
  // room left with the long name (each the same share at most, what a shorter one leaves going to
  // the longer ones); -1 for none.
  int in_view_through = -1;
  // Columns a row is read by beside the long name (batches): their texts show whole as values do,
  // and up to in_view_through the long name and the whole columns give way to them.
  std::set<int> read_by = {};
};

// Widens the columns of `view` that are too narrow for their heading, or for a value or a whole
// column's text of the rows in view, then lets other texts of those rows take the room left at
// the right, leftmost first; the stretching column (set back to its least width first) takes
// what room is left after them. Only rows in view are measured, so a fit costs the same on any
// length of list. Hidden columns and those in `keep` stay as they are, but for the stretching
// column.
void widen_columns_to_content(QTableView& view, const std::set<int>& keep = {}, const TextColumns& texts = {});

class Grid : public QTableView {
  Q_OBJECT
 public:
  // Where Enter moves the current cell (the grid's own handling, after key_pressed).
  enum EnterMove { kEnterStays = 0, kEnterNextColumn = 1, kEnterNextRow = 2 };

  explicit Grid(QWidget* parent = nullptr);

  int row_count() const;
  // 1 empties the grid to its header row; any count leaves no cell current.
  void set_row_count(int rows);
  int column_count() const;
  void set_column_count(int columns);
  // Returns the new row's index.
  int append_row();
  // Appends one row per list (texts from column 0 on) in one pass; returns the first new row's
  // index. The way to fill thousands of rows.
  int append_rows(const QList<QStringList>& rows);
  // Appends count rows that the source writes when each is first drawn, read or changed; the
  // way to show long lists. Returns the first new row's index.
  int append_rows(int count, GridRowSource source);
  void delete_row(int row);

  // Row 0 reads and writes the header captions. Cells outside the grid read as empty and
  // ignore writes.
  void put_cell(int row, int column, const QString& text);
  QString cell_text(int row, int column) const;

  // Holds painting back while many cells are written; calls nest.
  void begin_batch();
  void end_batch();

  int current_row() const;     // 0 when no data cell is current
  int current_column() const;  // -1 when no cell is current
  // Makes a cell current and raises current_cell_changed, also when it already was current. A
  // header-row request lands on row 1. False (and nothing raised) when the cell does not exist.
  bool select_cell(int row, int column);
  // No cell current, nothing raised.
  void clear_current_cell();

  int column_width(int column) const;  // 0 for a hidden column
  // The program's width: the least the column gets (see above). 0 hides the column.
  void set_column_width(int column, int width);
  // A width the user chose (remembered from an earlier session): kept as it is.
  void set_user_column_width(int column, int width);
  // The columns of keys the code reads: hidden whatever width is written to them. Replaces the
  // set given before; a column that leaves it shows again at its width.
  void set_key_columns(const std::set<int>& columns);
  // The columns whose texts show whole as values do (see above). Replaces the set given before.
  void set_whole_columns(const std::set<int>& columns);
  const std::set<int>& whole_columns() const { return texts_.whole; }
  // The columns whose texts show whole as values do once the grid scrolls sideways anyway, when
  // the room has gone already. Replaces the set given before.
  void set_whole_when_scrolling_columns(const std::set<int>& columns);
  // The column that takes the room the grid has left, its texts shown whole, with the width
  // written to it, the program's or the user's, as the least it gets; -1 for none.
  void set_stretch_column(int column);
  int stretch_column() const { return texts_.stretch; }
  // The last column the stretching column's long texts may not push out of view; -1 for none.
  void set_in_view_through(int column);
  int in_view_through() const { return texts_.in_view_through; }
  // The columns a row is read by beside the long name (see TextColumns). Replaces the set given
  // before.
  void set_read_by_columns(const std::set<int>& columns);
  // The width the program or the user gave the column, before the stretching column took its
  // share of the room: the width to remember.
  int base_column_width(int column) const;
  // Widens the columns now rather than when the event loop next runs.
  void fit_columns();

  bool editable() const { return editable_; }
  void set_editable(bool on);
  EnterMove enter_move() const { return enter_move_; }
  void set_enter_move(EnterMove move) { enter_move_ = move; }

  // A drop-down column: the user edits its cells by picking one of the choices (choice_made).
  // An empty list makes it a plain column again.
  void set_column_choices(int column, const QStringList& choices);
  QStringList column_choices(int column) const;
  // The most characters the user may type into a cell of the column (what its stored column
  // takes); 0 takes the limit away. Texts the program writes are not cut.
  void set_column_max_length(int column, int length);

  // Ranges are first row, first column, last row, last column, inclusive, clipped to the grid;
  // row 0 is the header.
  void range_alignment(int row1, int column1, int row2, int column2, int alignment);  // 1 left, 2 centre, 3 right
  void range_text_colour(int row1, int column1, int row2, int column2, int bgr);
  void range_back_colour(int row1, int column1, int row2, int column2, int bgr);
  void range_font_size(int row1, int column1, int row2, int column2, int points);
  // Bits: 1 bold, 2 italic, 4 underline, 8 strike-out.
  void range_font_style(int row1, int column1, int row2, int column2, int style);

  // A read-only check box in a data cell (its text stays).
  void set_cell_checked(int row, int column, bool checked);
  bool cell_checked(int row, int column) const;

  // Called from a key_pressed handler: the grid does not handle that key itself.
  void swallow_key() { key_swallowed_ = true; }

  // The table-widget reading of the cells: data rows from 0, the header through
  // horizontalHeaderItem().
  int rowCount() const { return row_count() - 1; }
  int columnCount() const { return column_count(); }
  GridItem item(int row, int column) const { return GridItem(this, row, column); }
  GridItem horizontalHeaderItem(int column) const { return GridItem(this, -1, column); }
  void editItem(const GridItem& item);
  QRect visualItemRect(const GridItem& item) const;

 signals:
  void current_cell_changed(int row, int column);
  // The user finished editing a cell and its text changed.
  void cell_edited(int row, int column);
  // Every key pressed in the grid or in a cell being edited, before the grid handles it. Keypad
  // Enter arrives as Qt::Key_Return.
  void key_pressed(int key);
  void double_clicked(int row, int column);
  // The user changed a column's width.
  void column_width_changed(int column);
  // The user picked a value in a drop-down column.
  void choice_made(int row, int column, const QString& text);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  friend class GridDelegate;

  friend class GridItem;

  template <typename F>
  void for_range(int row1, int column1, int row2, int column2, F&& change);
  // True when a handler swallowed the key.
  bool deliver_key(int key);
  void apply_enter_move();
  // Makes a cell (model row and column) current and selected.
  void set_current(int row, int column);
  void note_edit(int row, int column);
  void schedule_fit();
  void apply_width(int column, int width);

  GridModel* model_ = nullptr;
  GridDelegate* delegate_ = nullptr;
  bool editable_ = false;
  EnterMove enter_move_ = kEnterStays;
  int quiet_ = 0;          // > 0: program changes, no current_cell_changed
  int quiet_widths_ = 0;   // > 0: program changes, no column_width_changed
  int batch_depth_ = 0;
  bool key_swallowed_ = false;
  int edited_row_ = 0;     // pending cell_edited, 0 when none
  int edited_column_ = -1;
  std::map<int, QStringList> choices_;
  std::map<int, int> max_lengths_;
  std::set<int> user_widths_;  // columns whose width the user chose
  std::set<int> key_columns_;
  std::set<int> zero_widths_;  // columns the program hid by a width of 0
  TextColumns texts_;
  std::map<int, int> given_widths_;  // the last width the program or the user wrote to each column
  bool fit_pending_ = false;
};

// Scope of a batch: begin_batch() now, end_batch() when it goes.
class GridBatch {
 public:
  explicit GridBatch(Grid& grid) : grid_(grid) { grid_.begin_batch(); }
  ~GridBatch() { grid_.end_batch(); }
  GridBatch(const GridBatch&) = delete;
  GridBatch& operator=(const GridBatch&) = delete;

 private:
  Grid& grid_;
};

// Key codes of Grid::key_pressed for Enter, whichever Enter key was pressed.
inline bool is_enter_key(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }

}  // namespace platform
