#pragma once
// What the issuing and loss pages share: how a typed search text is read, the stock search
// grid's columns and cells, the slip panel beside the slip grid and its tree of years, months and
// leaves, and the lookup lists.
#include <QDate>
#include <QDateTime>
#include <QSize>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "core/connection.h"
#include "core/read_failures.h"
#include "issuing/issue_data.h"
#include "movements/slip_numbers.h"
#include "platform/texts.h"

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QEvent;
class QObject;
class QWidget;

namespace platform {
class ComboBox;
class Database;
class DateBox;
class FieldHighlight;
class Grid;
class Tree;
}  // namespace platform

namespace issuing {

// ---- typed texts ----

using platform::half_width;
using platform::without_blanks;

enum class TextKind { None, Name, Pinyin, Barcode };
// What the first character of a typed text searches.
TextKind kind_of(const QString& text);

bool is_enter(int key);

// The date part of a stored date-time ("2017-03-11"); empty when there is none.
QString date_text(const QString& stored);

// A failed read, said so (the database out of reach, or the query failed), never as no stock.
using core::report_read_failure;

// ---- the stock search grid (same columns on both pages) ----

extern const QStringList kStockSearchHeaders;
extern const QString kStockSearchDefaultWidths;
namespace stock_column {
constexpr int kPinyin = 1;
constexpr int kName = 2;
constexpr int kBarcode = 3;
constexpr int kStock = 8;
constexpr int kPrice = 9;
constexpr int kUnit = 10;
constexpr int kAmount = 11;
}  // namespace stock_column

// The search grid's lines: the listed texts, each line made when it is asked for, with the stock
// that draws since left and without the lines they used up; or, without texts, lines handed over
// one by one. Line i is the grid's row i + 1.
class StockLines {
 public:
  StockLines() = default;
  explicit StockLines(platform::TextTable table);
  explicit StockLines(FoundStock found);
  size_t size() const { return size_t(size_); }
  bool empty() const { return size_ == 0; }
  StockLine operator[](size_t index) const;
  void set_quantity(size_t index, double quantity);
  void erase(size_t index);
  void clear() { *this = StockLines(); }
  // A line of its own after the others; only on lines without texts.
  void push_back(StockLine line);
  // Reads the line of a row as first listed (before any erase); empty when the lines were handed
  // over one by one.
  std::function<StockLine(int)> listed_line_reader() const;

 private:
  bool listed() const { return table_ || found_; }
  int table_row(size_t index) const { return rows_.empty() ? int(index) : rows_[index]; }
  StockLine listed_line(int table_row) const;
  std::shared_ptr<const platform::TextTable> table_;
  std::shared_ptr<const FoundStock> found_;
  std::vector<int> rows_;             // table rows once a line was erased; empty: line i is table row i
  std::map<int, double> quantities_;  // stock after a draw, by table row
  std::vector<StockLine> own_;        // the lines handed over, when there is no table
  int size_ = 0;
};

// Gives the grid its columns once (widths from ljpz.ini) and empties it to its header row.
void set_stock_search_columns(platform::Grid& grid, const QString& list_key, bool& columns_ready);
// The grid's rows for the lines, numbered from 1, each written when shown or read; columns 1-15
// in the text colour `bgr` when it is not -1.
void fill_stock_search_grid(platform::Grid& grid, const StockLines& lines, int bgr = -1);
// After a draw on the line of `row`: its new stock, or the row gone when the batch is used up.
void show_stock_after_draw(platform::Grid& grid, StockLines& lines, int row, double stock, bool used_up);

// How a typed search text searches: nothing, or a column and whether it is a whole barcode.
struct StockSearch {
  bool runs = false;
  StockColumn column = StockColumn::Name;
  int exact_column = stock_column::kName;  // the grid column a single exact match is checked in
  bool barcode = false;
};
StockSearch plan_stock_search(const QString& typed);

// Enter in the search box: with two lines or more, the first row whose cell in the column the
// text searches equals it exactly; 0 when there is none.
int row_typed_exactly(const platform::Grid& grid, const QString& typed);

// "￥" and the amount, grouped.
QString amount_caption(const QString& quantity_text, double price);

// The search and quantity boxes' focus: the search box empties itself when the user comes to it
// (not when the window or a drop-down list gives the focus back), the quantity box selects its
// text, and the box being filled in is highlighted.
void follow_entry_focus(const QEvent& event, const QObject* watched, QLineEdit& search, QLineEdit& quantity,
                        platform::FieldHighlight& highlight);

// The quantity box's spin step: whole units within [minimum, maximum].
void step_quantity(QLineEdit& box, int step, int minimum, int maximum);

// A movement dated before its batch's receipt leaves negative balances in the ledger: when the
// receipt lies after the date box's date, asks whether to move the date to the receipt day and on
// Yes moves it (the caller then takes that day's slip number). `action` names what the page does
// ("出库", "报损"). True when the date was moved.
bool move_to_receipt_date(platform::DateBox& date, const std::optional<QDateTime>& receipt, const QString& name,
                          const QString& action, QWidget* parent);

// Lists the stock of `name` in the search box: writing a new text searches by itself, the same
// text again runs `search` here, so the list always shows the stock as it is now.
void search_stock_of(QLineEdit& search_box, const QString& name, const std::function<void()>& search);

// ---- slip numbers ----

// The new-number button on `number`: the next number, or none when the number is still unused
// (`unused_message` is shown) or the database could not be read (reported).
std::optional<QString> advanced_slip_number(const platform::Database& db, movements::MovementKind kind,
                                            const QString& number, const QDate& fallback_date,
                                            const QString& unused_message, QWidget* parent);

// ---- slip panel and tree ----

struct SlipPanel {
  QPushButton* button = nullptr;  // ">>" closed, "<<" open
  QFrame* panel = nullptr;
  QLabel* organisation_label = nullptr;
  platform::ComboBox* organisation = nullptr;
  platform::Tree* tree = nullptr;
  platform::Grid* grid = nullptr;
};

inline constexpr int kOpenSlipPanelWidth = 220;

// Creates the panel's label, organisation box (with its items, the first chosen) and tree inside
// `panel`; the tree keeps its chosen item drawn as chosen while another control has the focus.
void create_slip_panel_content(SlipPanel& p, const QString& label_name, const QString& organisation_name,
                               const QStringList& organisations, const QString& tree_name);
// Places the panel below the button over the rest of the page's height, its content inside it
// and the slip grid over the rest of the width.
void place_slip_panel(const SlipPanel& p, const QSize& page, int panel_width);
// The width that the button's caption says (open: wide enough for the tree's open branches, up to
// a third of the page); the current width for any other caption.
int slip_panel_width(const SlipPanel& p, const QSize& page);
// Opens (">>") or closes ("<<") the panel and returns the new width. `build` runs when it opens,
// after the panel was placed. The first organisation is chosen again either way.
void toggle_slip_panel(const SlipPanel& p, const QSize& page, const std::function<void()>& build);

// The root (its text), one item per year of the kind's movements, each with its placeholder.
// False when the years could not be read.
bool build_slip_tree(platform::Tree& tree, const platform::Database& db, movements::MovementKind kind,
                     const QString& root_text);
// Reads a year's months or a month's leaves again; false when they could not be read.
bool expand_slip_tree(platform::Tree& tree, const platform::Database& db, movements::MovementKind kind,
                      SlipOrganisation organisation, int index);

// ---- lookup lists ----

// Reloads the category's values, keeping the chosen value when it is still there. False when
// they could not be read.
bool reload_lookup(platform::ComboBox& combo, const platform::Database& db, int category);
// Moves the focus to the box and opens its list.
void drop_down(platform::ComboBox& combo);
// The lookup editor on a category, after the lookup right (position 1) was checked.
void open_lookup_editor(int category, QWidget* parent, const std::function<void()>& open_window);

}  // namespace issuing
