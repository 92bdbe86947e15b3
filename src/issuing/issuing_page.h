#pragma once
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

#include "core/main_frame.h"
#include "core/page.h"
#include "core/prompt_window.h"
#include "issuing/batch_issue_data.h"
#include "issuing/issue_data.h"
#include "issuing/stock_page_parts.h"
#include "movements/drawn_movement_data.h"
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
class Tree;
}  // namespace platform

namespace issuing {

// Page 2 of the main window: issuing received batches to the laboratory's departments, one line
// at a time or one unit per scanned barcode, on numbered issue slips. The controls carry their
// names as object names and are public, as the other windows of issuing reach them.
class IssuingPage : public QWidget, public core::Page, public core::PromptTarget {
  Q_OBJECT
 public:
  explicit IssuingPage(core::MainFrame& frame, QWidget* parent = nullptr);

  // Lays the page out, reloads its lists, dates it now and suggests today's slip number.
  void outbound_page_setup();
  // After the main window was maximised or restored: lays the page out again and keeps every
  // choice and typed text.
  void lay_out_outbound_page();

  void page_setup() override { outbound_page_setup(); }
  // Entering by the page label starts from an empty search box.
  void enter_page() override;
  void relayout() override { lay_out_outbound_page(); }
  void show_tips() override { show_outbound_tips(); }

  // Search and pick.
  void set_outbound_search_columns();
  // `may_issue_by_barcode` false: a refresh after an issue, which lists and selects only.
  void search_outbound_stock(bool may_issue_by_barcode = true);
  // Fills the search grid; a failed read (`read` false) is said so and leaves the grid empty.
  void fill_outbound_search_grid(StockLines lines, bool read = true);
  void pick_outbound_stock_row();
  void select_outbound_row_on_enter();
  void update_outbound_amount();
  void show_outbound_tips();

  // Slip numbers.
  void next_outbound_slip_number();
  void advance_outbound_slip_number();

  // Issuing a line.
  void issue_by_barcode();
  void issue_selected_stock();
  void write_regular_issue();
  void write_outbound_movement() override;

  // Batch mode: a whole receiving slip issued at once. The receiving slips are listed when the
  // mode is first chosen after the page was set up.
  void switch_issue_mode();
  // False when the numbers could not be read.
  bool fill_receiving_slip_numbers();
  void list_batch_issue_lines();
  void issue_receiving_slip();

  // Correcting an issued line of the slip grid.
  void undo_outbound();
  void edit_outbound_movement();
  // Runs the editor on the grid's selected line and shows what was saved in that row.
  void show_outbound_edit(const movements::DrawnEdit& saved);

  // The slip grid, panel and tree.
  void set_outbound_slip_columns();
  void show_outbound_slip();
  void fill_outbound_slip_grid(const std::vector<SlipLine>& lines);
  // The listed lines' amounts summed exactly: the caption's total, and the printed slip's.
  double outbound_total() const { return outbound_slip_total_; }
  void toggle_outbound_slip_panel();
  void build_outbound_slip_tree();
  void expand_outbound_slip_tree(int index);
  void show_outbound_tree_selection();

  // Lookup lists: reloads one, keeping the chosen value when it is still there.
  void reload_departments();
  void reload_persons();
  void open_department_lookup();
  void open_person_lookup();

  // The prompt window's actions on this page.
  void set_outbound_quantity_text(const QString& text) override;
  void focus_outbound_department() override;
  void focus_outbound_person() override;
  void put_outbound_stock_into_quantity() override;
  void put_loss_stock_into_quantity() override {}  // the loss page's own

  // The lookup-value editor, wired by the main window; the page has checked the right and set
  // the category and the opener.
  std::function<void()> open_lookup_field_window;
  // The main window's print menu of the issue slip, popped up by 超级按钮_打印出库单.
  std::function<void()> show_print_menu;
  // The movement edit window in its issue mode on the movement, modal over the main window;
  // `saved` runs after an edit was written.
  std::function<void(qint64 movement_id, const movements::DrawnSaved& saved)> open_movement_edit_window;

  int spin_minimum() const { return spin_minimum_; }
  int spin_maximum() const { return spin_maximum_; }

  // Entry frame.
  QFrame* 外形框_出库 = nullptr;
  platform::ComboBox* 组合框_出库模式 = nullptr;
  platform::ComboBox* 组合框_批量出库 = nullptr;
  platform::DateBox* 日期框_出库 = nullptr;
  QPushButton* 超级按钮_转今日 = nullptr;
  QLineEdit* 编辑框_出库单号 = nullptr;
  QPushButton* 超级按钮_新单号1 = nullptr;
  platform::ComboBox* 组合框_出库领取部门 = nullptr;
  QPushButton* 超级按钮_打开领取部门 = nullptr;
  platform::ComboBox* 组合框_出库领取人员 = nullptr;
  QPushButton* 超级按钮_打开领取人员 = nullptr;
  QLineEdit* 编辑框_出库试剂拼音检索 = nullptr;
  QLineEdit* 编辑框_出库试剂名称 = nullptr;
  QLineEdit* 编辑框_出库数量 = nullptr;
  QLineEdit* 编辑框_出库单位 = nullptr;
  QLineEdit* 编辑框_出库价格显示 = nullptr;
  QPushButton* 超级按钮_常规出库 = nullptr;
  QPushButton* 超级按钮_批量出库 = nullptr;
  QPushButton* 超级按钮_撤消出库 = nullptr;
  QPushButton* 超级按钮_出库修改 = nullptr;

  // Search frame.
  QFrame* 外形框_出库试剂检索 = nullptr;
  QFrame* 外形框_出库试剂检索标题 = nullptr;
  QLabel* 标签15 = nullptr;
  platform::Grid* 高级表格_出库检索 = nullptr;

  // Slip band.
  QPushButton* 按钮_出库扩展收缩 = nullptr;
  QLabel* 标签_出库试剂信息 = nullptr;
  QPushButton* 超级按钮_打印出库单 = nullptr;
  QPushButton* 超级按钮_导出出库数据 = nullptr;
  QFrame* 外形框_出库单号控制 = nullptr;
  QLabel* 标签_按出库单号 = nullptr;
  platform::ComboBox* 组合框_出库单号组织 = nullptr;
  platform::Tree* 树型框_出库单号扩展 = nullptr;
  platform::Grid* 高级表格_出库信息 = nullptr;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void create_controls();
  void connect_controls();
  void lay_out(const QSize& page);
  void write_slip_number(const QString& number);
  // The current line of the search grid, or none.
  std::optional<StockLine> current_line() const;
  int current_line_row() const;
  // Offers to date the issue on the batch's receipt day when it was received after the page's
  // date; true when the date (and with it the slip number) moved.
  bool move_to_issue_after_receipt(const QString& name, const std::optional<QDateTime>& receipt);
  // Writes the issue of the current line; true when it was written.
  enum class IssuePath { Barcode, Regular };
  bool write_issue(IssuePath path);
  void close_slip_panel_after_issue();
  void show_slip_caption(const QString& caption);
  void prompt(const QString& reason, const QString& text);

  core::MainFrame& frame_;
  SlipPanel slip_panel_;
  // The quantity box's spin buttons.
  QToolButton* spin_up_ = nullptr;
  QToolButton* spin_down_ = nullptr;
  platform::FieldHighlight highlight_;
  StockLines lines_;  // the search grid's lines, row r at r - 1
  // Batch mode: the listed slip and its lines (empty when the grid lists a search).
  QString batch_slip_;
  std::vector<ReceivedLine> batch_lines_;
  double outbound_slip_total_ = 0;
  int spin_minimum_ = 1;
  int spin_maximum_ = 1;
  bool search_columns_ready_ = false;
  bool search_warmed_ = false;
  bool batch_slips_listed_ = false;  // 组合框_批量出库 holds the receiving slips since the page was set up
  QLabel* mode_caption_ = nullptr;  // "出库模式"
  bool stock_unread_ = false;  // the last stock search failed: its empty grid says nothing of the stock
};

}  // namespace issuing
