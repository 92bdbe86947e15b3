#pragma once
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

#include "core/main_frame.h"
#include "core/page.h"
#include "core/read_again.h"
#include "platform/key_hops.h"
#include "platform/millionths_total.h"
#include "platform/texts.h"
#include "receiving/inbound_checks.h"

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;

namespace platform {
class ComboBox;
class DateBox;
class Grid;
class Tree;
}  // namespace platform

namespace receiving {

class FoundReagents;
struct ReceiptLineRow;
struct SavedInbound;
enum class RecorderFormat;

// Page 1 of the main window: receiving batches into stock, one line at a time, on slips.
// The controls are the main window's as far as the other receiving windows are concerned, so
// they are public and carry their names as object names.
class InboundPage : public QWidget, public core::Page {
  Q_OBJECT
 public:
  explicit InboundPage(core::MainFrame& frame, QWidget* parent = nullptr);

  // Entering the page (after login, by its page label): lays it out, reloads the lists and
  // starts today's slip. Supplier and storage place are chosen again afterwards.
  void inbound_page_setup();
  // After the main window was maximised or restored: lays the page out again and leaves every
  // list, choice and typed text as it is.
  void lay_out_inbound_page();

  // As a page of the main window; the set-up attaches the help tips itself.
  void page_setup() override { inbound_page_setup(); }
  void relayout() override { lay_out_inbound_page(); }

  // Slip numbers.
  void next_inbound_slip_number();
  // The date box moved to the new day by itself: the new day's number, unasked. With the server
  // away nothing is said, and the number comes once it answers.
  void follow_the_day();
  void advance_inbound_slip_number();
  // Options and panels.
  void toggle_supplier_restriction();
  void show_acceptance_panel();
  void attach_inbound_tips();
  // The "*" buttons and the other windows reached from the page.
  void open_reagent_editor_from_receiving();
  void open_supplier_editor_from_receiving();
  void open_storage_places_from_receiving();
  void open_order_receiving_from_receiving();
  void open_upgrade_by_place_code();
  // Reagent search and pick.
  void search_inbound_reagents();
  void prepare_inbound_search_grid();
  void fill_inbound_search_grid(FoundReagents hits);
  void list_supplier_reagents();
  void show_inbound_group_list();
  void list_group_reagents();
  // True when the key was handled here.
  bool handle_inbound_search_keys(int key);
  void clear_inbound_search();
  void choose_inbound_supplier();
  QString default_invoice_number() const;
  void pick_inbound_reagent();
  // Entry fields.
  void update_inbound_amount(bool quantity_changed);
  void show_expiry_date_as_text();
  void check_inbound_expiry_text();
  void reset_entry_highlights();
  // Saving a line.
  void save_inbound();
  // Lists the lines of the slip in 编辑框_入库单号 (through show_slip_lines).
  void show_inbound_slip();

  // The slip lines and the slip tree.
  void set_inbound_grid_columns();
  // What show_slip_lines does unless replaced.
  void list_inbound_slip();
  void build_inbound_slip_tree();
  void expand_inbound_slip_tree(int index);
  void show_inbound_tree_selection();
  void toggle_inbound_slip_panel();
  // The listed lines' amounts summed exactly: the caption's total, and the printed slip's;
  // nullopt when they could not be counted.
  std::optional<double> inbound_total() const;
  // Editing and cancelling a line of the grid.
  bool count_referring_movements();
  void undo_inbound();
  void edit_inbound_movement();
  void open_inbound_line(int column);
  // A saved edit of the current line, written into its row.
  void show_inbound_edit(const SavedInbound& saved);
  // Temperature-recorder files.
  void show_recorder_file_menu(const QPoint& global_position);
  void link_cold_chain_file(RecorderFormat format);
  void open_cold_chain_file();

  // Reload one list, keeping the chosen item when it is still there.
  void reload_suppliers();
  void reload_storage_places();

  // Windows of other parts of the program, wired by the main window. The page has done the
  // permission check and set the hand-over values before it calls them.
  std::function<void(const QString& tag)> open_partner_window;  // tag "供应商管理"
  std::function<void()> open_lookup_field_window;               // lookup_category 5, opener "主窗口"
  std::function<void()> open_reagent_editor_window;
  std::function<void()> open_order_receiving_window;
  std::function<void(int upgrade_tab)> open_upgrade_window;  // modal; tab 1 from this page
  // The main window's print menu of the receiving slip, popped up by 超级按钮_打印入库单.
  std::function<void()> show_print_menu;
  // Lists the slip's lines in 高级表格_入库信息; the page's own listing unless replaced.
  std::function<void()> show_slip_lines;

  // Entry panel.
  QFrame* 外形框_入库 = nullptr;
  platform::DateBox* 日期框_入库时间 = nullptr;
  QPushButton* 按钮_转今日 = nullptr;
  QPushButton* 按钮_订单转入库 = nullptr;
  QLineEdit* 编辑框_入库单号 = nullptr;
  QPushButton* 按钮_入库新单号 = nullptr;
  platform::ComboBox* 组合框_供应商 = nullptr;
  QCheckBox* 选择框_限定 = nullptr;
  QPushButton* 按钮_打开供应商 = nullptr;
  QLineEdit* 编辑框_发票号 = nullptr;
  QLineEdit* 编辑框_试剂名称拼音 = nullptr;
  QLineEdit* 编辑框_试剂名称 = nullptr;
  QPushButton* 按钮_打开试剂信息 = nullptr;
  QLineEdit* 编辑框_试剂批号 = nullptr;
  QCheckBox* 选择框_必输批号 = nullptr;
  QLineEdit* 编辑框_有效期 = nullptr;
  platform::DateBox* 日期框_有效期 = nullptr;
  QCheckBox* 选择框_限定过期入库 = nullptr;
  QLineEdit* 编辑框_数量 = nullptr;
  QLineEdit* 编辑框_包装单位 = nullptr;
  QLineEdit* 编辑框_单价 = nullptr;
  platform::ComboBox* 组合框_存放地点 = nullptr;
  QPushButton* 按钮_打开存放地点 = nullptr;
  QLineEdit* 编辑框_价格显示 = nullptr;
  QCheckBox* 选择框_验收情况 = nullptr;
  QPushButton* 超级按钮_确定入库 = nullptr;
  QPushButton* 超级按钮_修改入库 = nullptr;
  QPushButton* 超级按钮_撤消入库 = nullptr;

  // Search panel.
  QFrame* 外形框_入库试剂检索 = nullptr;
  QFrame* 外形框_试剂检索显示 = nullptr;
  QLabel* 标签_试剂信息 = nullptr;
  QPushButton* 按钮_选择组别试剂 = nullptr;
  QListWidget* 列表框_显示组别 = nullptr;
  platform::Grid* 高级表格_检索 = nullptr;

  // Acceptance panel.
  QFrame* 外形框_入库验收 = nullptr;
  platform::ComboBox* 组合框_外包装 = nullptr;
  platform::ComboBox* 组合框_内包装 = nullptr;
  platform::ComboBox* 组合框_验收情况 = nullptr;
  QLineEdit* 编辑框_最低温 = nullptr;
  QLineEdit* 编辑框_最高温 = nullptr;
  QLineEdit* 编辑框_温度记录路径 = nullptr;
  QMenu* 温度记录仪 = nullptr;  // the recorder-file box's popup menu

  // Amount panel.
  QFrame* 外形框_入库金额显示 = nullptr;
  QLabel* 标签35 = nullptr;
  QLabel* 标签_入库金额 = nullptr;

  // Middle and lower bands (the slip lines and the slip tree live here).
  QPushButton* 按钮_入库扩展收缩 = nullptr;
  QLabel* 标签_入库试剂信息 = nullptr;
  QPushButton* 超级按钮_打印入库单 = nullptr;
  QPushButton* 超级按钮_导出入库数据 = nullptr;
  QFrame* 外形框_入库单号控制 = nullptr;
  QLabel* 标签_按入库单号 = nullptr;
  platform::ComboBox* 组合框_入库单号组织 = nullptr;
  platform::Tree* 树型框_入库单号扩展 = nullptr;
  platform::Grid* 高级表格_入库信息 = nullptr;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void create_controls();
  void connect_controls();
  void connect_slip_controls();
  // One listing into the grid, with its count and total; false when the read failed.
  bool fill_inbound_lines(const std::vector<ReceiptLineRow>& lines, bool read);
  int inbound_line_count() const;
  // "￥<total>", or "未统计".
  QString inbound_line_total() const { return platform::total_caption_text(inbound_total()); }
  // The login password once per run of the main window before an edit or a cancel.
  bool recheck_password(const QString& title, const QString& refusal);
  void lay_out(const QSize& page);
  void place_acceptance_panel();
  void place_amount_panel();
  void write_slip_number(const QString& number);
  void highlight(QLineEdit* box);
  // Enter and the down arrow move on, the up arrow back.
  void build_key_hops();
  bool handle_key(QObject* watched, int key);
  void rewrite_expiry_text();
  int chosen_storage_place() const;
  void show_search_count(int count);
  void drop_down(platform::ComboBox* combo);
  // Shows a message of the save under its title; returns nothing, the caller stops.
  void save_message(const QString& text, int icon);
  // Where a refused save sends the focus.
  void focus_field(InboundField field);
  // The entry boxes that paint their highlight when they get the focus.
  bool paints_own_highlight(const QWidget* box) const;

  core::MainFrame& frame_;
  std::unique_ptr<platform::KeyHops> hops_;
  platform::FieldHighlight highlight_;
  bool search_grid_ready_ = false;
  bool slip_grid_ready_ = false;
  // Each listed line's quantity and price, by data row (row 1 first).
  std::vector<std::pair<double, double>> line_values_;
  bool searched_on_click_ = false;  // the last focus-in by a mouse click ran the search
  // After a correction whose answer the network lost, the slip is read again once the server
  // answers.
  core::ReadAgain* read_again_ = new core::ReadAgain(this);
  core::ReadAgain* day_read_again_ = new core::ReadAgain(this);
};

}  // namespace receiving
