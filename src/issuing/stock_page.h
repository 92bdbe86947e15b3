#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

#include "core/main_frame.h"
#include "core/page.h"
#include "core/read_again.h"
#include "core/prompt_window.h"
#include "issuing/issue_data.h"
#include "issuing/stock_page_parts.h"
#include "movements/drawn_movement_data.h"
#include "movements/slip_numbers.h"
#include "platform/key_hops.h"

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace platform {
class ComboBox;
class DateBox;
class Grid;
}  // namespace platform

namespace movements {
struct BatchStock;
}  // namespace movements

namespace issuing {

// The half the issuing and loss pages share: a line of stock searched and picked, its quantity
// typed, written on a numbered slip that the slip grid lists, with the slip panel's tree beside
// it. The controls both pages have are made here; each page keeps them under its own names and
// keeps what it alone does.
class StockPage : public QWidget, public core::Page, public core::PromptTarget {
  Q_OBJECT
 public:
  // The lookup-value editor, wired by the main window; the page has checked the right and set
  // the category and the opener.
  std::function<void()> open_lookup_field_window;
  // Pops up the slip's print menu.
  std::function<void()> show_print_menu;
  // The movement edit window on the movement, modal over the main window; `saved` runs after an
  // edit was written, `unsure` after an edit whose answer the network lost.
  std::function<void(qint64 movement_id, const movements::DrawnSaved& saved, const std::function<void()>& unsure)>
      open_movement_edit_window;

  int spin_minimum() const { return spin_minimum_; }
  int spin_maximum() const { return spin_maximum_; }

  // Entering by the page label starts from an empty search box.
  void enter_page() override;

  // Lookup lists: reloads one, keeping the chosen value when it is still there.
  void reload_departments();
  void reload_persons();

  // What names the page's movements and lists.
  struct Texts {
    movements::MovementKind kind;
    QString action;  // "出库", "报损"
    QString search_list_key;
    QString slip_list_key;
    QStringList slip_headers;
    QString slip_default_widths;
    QStringList tree_roots;   // one per organisation of the tree
    QStringList leaf_labels;  // the caption of a leaf, one per organisation
  };

 protected:
  // The controls both pages have (the search box and grid made by the page, where it places them).
  struct Controls {
    platform::DateBox* date = nullptr;
    QPushButton* today = nullptr;
    QLineEdit* number = nullptr;
    QPushButton* new_number = nullptr;
    platform::ComboBox* department = nullptr;
    QPushButton* open_department = nullptr;
    platform::ComboBox* person = nullptr;
    QPushButton* open_person = nullptr;
    QLineEdit* search = nullptr;
    QLineEdit* name = nullptr;
    QLineEdit* quantity = nullptr;
    QLineEdit* unit = nullptr;
    QLineEdit* price = nullptr;
    platform::Grid* search_grid = nullptr;
    QLabel* caption = nullptr;
    QPushButton* print = nullptr;
    QPushButton* export_slip = nullptr;
  };

  StockPage(core::MainFrame& frame, Texts texts, QWidget* parent);

  // The page's top band: the entry frame on the left, the search frame over the rest, the band
  // over the slip grid below them.
  static constexpr int kTopBand = 279;
  static constexpr int kEntryWidth = 275;
  static constexpr int kStripHeight = 30;
  static constexpr int kBandHeight = 25;
  // The entry frame with its captions at x 4, in rows 24 pixels apart from the top; returns the
  // captions.
  QList<QLabel*> make_entry_frame(const QString& name, const QStringList& captions);
  // The search frame and its title strip; the page fills the strip and puts the search grid in
  // the frame.
  void make_search_frame(const QString& frame, const QString& strip);
  // Places the frames and the search grid over the page's width; returns that width.
  int lay_out_top_band(const QSize& page);
  // The entry frame's rows from `y`, 24 pixels apart, fields from x 63: the date with its
  // today button, the slip number with its new-number button, and the department and person
  // lists with their lookup buttons. The names are the controls' object names.
  struct SlipRowNames {
    QString date, today, number, new_number, department, open_department, person, open_person;
  };
  void make_slip_rows(QWidget* entry, int y, const SlipRowNames& names);
  // The reagent's name at `y` and below it the quantity with its spin buttons, the unit and the
  // amount.
  struct LineRowNames {
    QString name, quantity, unit, price;
  };
  void make_line_rows(QWidget* entry, int y, const LineRowNames& names);
  // The band over the slip grid (panel button, caption, print and export buttons), the slip
  // grid and the slip panel with its organisations and tree.
  struct SlipBandNames {
    QString button, caption, print, print_text, export_slip, panel, grid, organisation_label, organisation, tree;
    QStringList organisations;
  };
  void make_slip_band(const SlipBandNames& names);
  // Wires what both pages do with the controls made (the search box and grid set by the page)
  // and gives the grids their columns.
  void take_controls();

  // Search and pick.
  void set_search_columns();
  // Fills the search grid, its rows in the text colour `bgr` unless -1; a failed read (`read`
  // false) is said so and leaves the grid empty.
  void fill_search_grid(StockLines lines, int bgr, bool read);
  // `may_draw_by_barcode` false: a refresh after a write, which lists and selects only.
  void search_stock(bool may_draw_by_barcode);
  void select_row_on_enter();
  void pick_stock_row();
  void update_amount();
  int current_line_row() const;
  std::optional<StockLine> current_line() const;
  // Offers to date the movement on the batch's receipt day when it was received after the
  // page's date; true when the date (and with it the slip number) moved.
  bool move_to_receipt_day(const QString& name, const std::optional<QDateTime>& receipt);

  // Slip numbers.
  void write_slip_number(const QString& number);
  void next_slip_number();
  // The date box moved to the new day by itself: the new day's number, unasked. With the server
  // away nothing is said, and the number comes once it answers.
  void follow_the_day();
  void advance_slip_number();
  // Lists the lookups (the first value chosen) and today's slip number, dated now; false when a
  // read failed.
  bool start_entry();

  // Writing a line: the log row of the current line (a scan fills neither the name nor the
  // unit box, so its row is logged from the line scanned), the write's failure said, and what
  // every write shows after it.
  QString log_event(int row, bool typed) const;
  void say_write_failed(movements::DrawWriteStatus status, const QString& name);
  // A department, recipient or maker the write named was deleted at another workstation: says
  // so and reads the lists to choose from again.
  void say_row_deleted(const QString& refusal);
  void show_stock_drawn(int row, double stock, bool used_up);
  void close_slip_panel_after_write();

  // Correcting a slip line: the correction right and, once per run of the main window, the
  // password. True when the user may go on.
  bool may_correct(int position, const QString& what);
  bool password_rechecked(const QString& title, const QString& refusal);
  // Cancels the slip grid's line `row` and, when it was cancelled, says so; a failure is the
  // caller's to say, as a confirmed line is said differently.
  movements::DrawnChangeStatus cancel_line(int row, int movement_column, const QString& name, const QString& log_text);
  void say_cancel_failed(const QString& name);
  // After a cancel: the password asked again only on the next run (`asked`: it was asked for
  // this one), the slip listed again and the batch that got its stock back searched.
  void show_cancelled(const QString& name, bool asked);
  // Opens the edit window on the slip grid's current line, unless `refused` (run on its row)
  // says why not; `show_saved` then shows what was saved in the row.
  void edit_line(int position, int movement_column, const std::function<bool(int row)>& refused,
                 const std::function<void(const movements::DrawnEdit&)>& show_saved);
  // The row the edit window saved, when the slip grid still has it current; 0 otherwise.
  int edited_row(const movements::DrawnEdit& saved, int movement_column) const;

  // The slip grid, panel and tree.
  void set_slip_columns();
  std::optional<double> fill_slip_grid(const std::vector<SlipLine>& lines);
  void show_slip();
  // Lists the lines read of the slip in the slip grid and its caption.
  void list_slip(const QString& number, const std::vector<SlipLine>& lines);
  // After a write whose outcome the lost server connection left unknown: the keeper is sent to
  // the slip, so once the server answers the slip and the stock of `batch` (0: none) are read
  // again; until then the timer tries again.
  void read_again_once_server_answers(qint64 batch);
  bool read_again_after_unknown_outcome();
  // The stock shown again then: by default the batch's row of the search grid.
  virtual void list_stock_again(const movements::BatchStock& stock);
  void toggle_slip_panel_now();
  void build_tree();
  void expand_tree(int index);
  void show_tree_selection();

  // What differs.
  virtual QStringList slip_row(int n, const SlipLine& line) const = 0;
  // After the slip grid's rows were appended.
  virtual void mark_slip_rows(const std::vector<SlipLine>& lines) = 0;
  // Empties the slip grid to its header row before it lists anew.
  virtual void clear_slip_grid() = 0;
  virtual void search_lines_cleared() {}
  virtual void draw_by_barcode() = 0;
  virtual void quantity_entered() = 0;
  // A key on one of the page's own watched controls; true when it was taken.
  virtual bool page_key(QObject* watched, int key) = 0;
  virtual void edit_slip_line() = 0;

  bool eventFilter(QObject* watched, QEvent* event) override;

  core::MainFrame& frame_;
  const Texts texts_;
  Controls c_;
  SlipPanel slip_panel_;
  QFrame* entry_frame_ = nullptr;
  QFrame* search_frame_ = nullptr;
  QFrame* search_strip_ = nullptr;
  QToolButton* spin_up_ = nullptr;
  QToolButton* spin_down_ = nullptr;
  platform::FieldHighlight highlight_;
  StockLines lines_;  // the search grid's lines, row r at r - 1
  std::optional<double> slip_total_ = 0.0;  // nullopt when it could not be counted
  int spin_minimum_ = 1;
  int spin_maximum_ = 1;
  bool search_columns_ready_ = false;
  bool stock_unread_ = false;  // the last stock search failed: its empty grid says nothing of the stock
  core::ReadAgain* read_again_;
  core::ReadAgain* day_read_again_ = new core::ReadAgain(this);
  qint64 unsure_batch_ = 0;  // the batch of the write whose outcome is unknown
};

}  // namespace issuing
