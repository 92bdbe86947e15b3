#pragma once
#include <QWidget>
#include <functional>
#include <vector>

#include "core/main_frame.h"
#include "core/page.h"
#include "core/prompt_window.h"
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

// Page 3 of the main window: writing broken, spoiled or expired stock off with a reason, by
// search, from the lists of expired and near-expiry batches, or one unit per scanned barcode, on
// numbered loss slips. The controls carry their names as object names and are public.
class LossPage : public QWidget, public core::Page, public core::PromptTarget {
  Q_OBJECT
 public:
  explicit LossPage(core::MainFrame& frame, QWidget* parent = nullptr);

  void loss_page_setup();
  // After the main window was maximised or restored: lays the page out again and keeps every
  // choice and typed text.
  void lay_out_loss_page();

  void page_setup() override { loss_page_setup(); }
  // Entering by the page label starts from an empty search box.
  void enter_page() override;
  void relayout() override { lay_out_loss_page(); }
  void show_tips() override { show_loss_tips(); }
  void show_loss_tips();

  // Search, lists and pick.
  void set_loss_search_columns();
  // `may_write_off_by_barcode` false: a refresh after a write-off, which lists and selects only.
  void search_loss_stock(bool may_write_off_by_barcode = true);
  void list_expired_stock();
  void list_expiring_stock();
  // `bgr`: the text colour of the rows, -1 for none.
  // Fills the search grid; a failed read (`read` false) is said so and leaves the grid empty.
  void fill_loss_search_grid(StockLines lines, int bgr = -1, bool read = true);
  void pick_loss_stock_row();
  void select_loss_row_on_enter();
  void update_loss_amount();

  // Slip numbers.
  void next_loss_slip_number();
  void advance_loss_slip_number();

  // Writing off.
  void save_loss();
  void write_loss_by_barcode();

  // Correcting a line of the slip grid.
  void undo_loss();
  void edit_loss_movement();
  void show_loss_edit(const movements::DrawnEdit& saved);

  // The slip grid, panel and tree.
  void set_loss_slip_columns();
  void show_loss_slip();
  // The listed lines' amounts summed exactly: the caption's total, and the printed slip's.
  double loss_total() const { return loss_slip_total_; }
  void toggle_loss_slip_panel();
  void build_loss_slip_tree();
  void expand_loss_slip_tree(int index);
  void show_loss_tree_selection();

  void reload_departments();
  void reload_persons();

  // The prompt window's actions on this page: only the stock offered after "报损大于库存".
  void set_outbound_quantity_text(const QString&) override {}
  void focus_outbound_department() override {}
  void focus_outbound_person() override {}
  void put_outbound_stock_into_quantity() override {}
  void put_loss_stock_into_quantity() override;
  void write_outbound_movement() override {}

  // The lookup-value editor, wired by the main window; the page has checked the right and set
  // the category and the opener.
  std::function<void()> open_lookup_field_window;
  // Pops up the loss slip's print menu.
  std::function<void()> show_print_menu;
  // The movement edit window in its loss mode on the movement, modal over the main window;
  // `saved` runs after an edit was written.
  std::function<void(qint64 movement_id, const movements::DrawnSaved& saved)> open_movement_edit_window;

  int spin_minimum() const { return spin_minimum_; }
  int spin_maximum() const { return spin_maximum_; }

  // Entry frame.
  QFrame* 外形框_报损 = nullptr;
  platform::DateBox* 日期框_报损 = nullptr;
  QPushButton* 超级按钮_报损转今日 = nullptr;
  QLineEdit* 编辑框_报损单号 = nullptr;
  QPushButton* 超级按钮_报损新单号 = nullptr;
  platform::ComboBox* 组合框_报损部门 = nullptr;
  QPushButton* 超级按钮_打开报损部门 = nullptr;
  platform::ComboBox* 组合框_报损人员 = nullptr;
  QPushButton* 超级按钮_打开报损人员 = nullptr;
  platform::ComboBox* 组合框_报损原因 = nullptr;
  QLineEdit* 编辑框_报损试剂名称 = nullptr;
  QLineEdit* 编辑框_报损数量 = nullptr;
  QLineEdit* 编辑框_报损单位 = nullptr;
  QLineEdit* 编辑框_报损价格显示 = nullptr;
  QPushButton* 超级按钮_确定报损 = nullptr;
  QPushButton* 超级按钮_撤消报损 = nullptr;
  QPushButton* 超级按钮_修改报损 = nullptr;

  // Search frame.
  QFrame* 外形框_报损试剂检索 = nullptr;
  QFrame* 外形框_报损试剂检索标题 = nullptr;
  QLineEdit* 编辑框_报损试剂拼音检索 = nullptr;
  QPushButton* 超级按钮_检索已过期试剂1 = nullptr;
  QPushButton* 超级按钮_检索将过期试剂 = nullptr;
  QLineEdit* 编辑框_过期时间 = nullptr;
  platform::Grid* 高级表格_报损检索 = nullptr;

  // Slip band.
  QPushButton* 按钮_报损扩展收缩 = nullptr;
  QLabel* 标签_报损试剂信息 = nullptr;
  QPushButton* 超级按钮_打印报损单 = nullptr;
  QPushButton* 超级按钮_导出报损数据 = nullptr;
  QFrame* 外形框_报损单号控制 = nullptr;
  QLabel* 标签_按报损单号 = nullptr;
  platform::ComboBox* 组合框_报损单号组织 = nullptr;
  platform::Tree* 树型框_报损单号扩展 = nullptr;
  platform::Grid* 高级表格_报损信息 = nullptr;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void create_controls();
  void connect_controls();
  void lay_out(const QSize& page);
  void write_slip_number(const QString& number);
  int current_line_row() const;
  // Writes off the current batch; true when it was written.
  enum class LossPath { Barcode, Confirmed };
  bool write_loss(LossPath path);
  // Fills the slip grid and returns the caption's total, the exact sum of the lines' amounts.
  double fill_loss_slip_grid(const std::vector<SlipLine>& lines);
  void close_slip_panel_after_loss();

  core::MainFrame& frame_;
  SlipPanel slip_panel_;
  QToolButton* spin_up_ = nullptr;
  QToolButton* spin_down_ = nullptr;
  platform::FieldHighlight highlight_;
  StockLines lines_;  // the search grid's lines, row r at r - 1
  int spin_minimum_ = 1;
  int spin_maximum_ = 1;
  double loss_slip_total_ = 0;
  bool search_columns_ready_ = false;
  bool stock_unread_ = false;  // the last stock search failed: its empty grid says nothing of the stock
};

}  // namespace issuing
