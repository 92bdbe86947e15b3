#pragma once
// The window that receives whole purchase orders: the orders by state, year and month, the
// chosen order's lines completed line by line or a column at a time, a check, and the receipt
// of every line in one step with a report file.
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "core/read_again.h"
#include "core/read_failures.h"
#include "platform/banded_dialog.h"
#include "platform/database.h"
#include "receiving/inbound_checks.h"

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabBar;
class QToolButton;

namespace platform {
class ComboBox;
class DateBox;
class Grid;
class Tree;
}  // namespace platform

namespace receiving {

enum class RecorderFormat;
enum class OrderState;

// What the window needs of the rest of the program.
struct OrderReceivingPorts {
  // Recomputes the purchase page's caption after the order-deletion menu.
  std::function<void()> update_purchase_info_caption;
  // The receiving page's 限定效期: an expired batch is refused here as there.
  bool refuse_expired = true;
};

// Loads the window modally over `owner` (the caller has checked the right); returns when it
// closes. False when the window could not open its connection.
bool open_order_receiving_window(QWidget* owner, const OrderReceivingPorts& ports = {});

class OrderReceivingWindow : public platform::BandedDialog {
  Q_OBJECT
 public:
  // Columns of 高级表格_订单转入库.
  enum Column {
    kColNumber = 0, kColName = 1, kColSpec = 2, kColMaker = 3, kColSupplier = 4, kColInvoice = 5, kColBatch = 6,
    kColExpiry = 7, kColQuantity = 8, kColPrice = 9, kColUnit = 10, kColAmount = 11, kColPlace = 12,
    kColReagentId = 13, kColMakerId = 14, kColSupplierId = 15, kColLineId = 16, kColSequence = 17,
    kOrderColumns = 18
  };

  explicit OrderReceivingWindow(QWidget* parent = nullptr, OrderReceivingPorts ports = {});

  bool connected() const { return connected_; }
  bool order_lines_checked() const { return order_lines_checked_; }
  const QString& order_receiving_window_state() const { return window_state_; }

  // The window and its order tree.
  void order_receiving_window_created();
  void fill_receiving_storage_places();
  // False when the tree could not be read (said once, as every failed read).
  bool build_order_tree();
  void expand_order_tree(int index);
  void switch_order_tab();
  void load_receiving_order_lines();
  void set_order_grid_columns();
  void update_order_summary();
  void show_order_menu();
  void delete_current_order();
  // False when the slip's lines could not be read (said).
  bool list_received_order_lines();
  void set_received_grid_columns();
  void next_receiving_slip_number();
  // The date box moved to the new day by itself: the new day's number, unasked. With the server
  // away nothing is said, and the number comes once it answers.
  void follow_the_day();
  void advance_receiving_slip_number();
  void receiving_slip_to_today();
  void layout_order_receiving_window();
  void toggle_order_receiving_window_size();
  void attach_order_receiving_tips();
  // Line entry and editing.
  void select_entry_column(int column);
  void mirror_invoice_to_grid();
  void mirror_batch_to_grid();
  void put_expiry_in_grid();
  void put_storage_place_in_row();
  void fill_invoice_column();
  void fill_batch_column();
  void fill_expiry_column();
  void fill_storage_place_column();
  void toggle_last_batch_and_expiry();
  void sync_order_grid_storage_place();
  void open_order_cell_for_edit();
  void apply_order_cell_edit(int row, int column);
  void handle_order_grid_keys(int key);
  void move_receiving_order_line_up();
  void move_receiving_order_line_down();
  // The check and the batch receipt.
  bool check_order_lines();
  void confirm_batch_receiving();
  void receive_order_lines();
  // Temperature-recorder files.
  void show_recorder_file_menu(const QPoint& global_position);
  void link_cold_chain_file(RecorderFormat format);

  QToolButton* 图形按钮_还原 = nullptr;
  QFrame* 外形框_框架 = nullptr;
  QFrame* 外形框1 = nullptr;
  QTabBar* 高级选择夹_采购订单 = nullptr;
  platform::Tree* 树型框_订单 = nullptr;
  QLabel* 标签_提示信息 = nullptr;
  platform::Grid* 高级表格_订单转入库 = nullptr;
  QFrame* 外形框_入库控制 = nullptr;
  platform::DateBox* 日期框_入库时间 = nullptr;
  QLineEdit* 编辑框_入库单号 = nullptr;
  QPushButton* 按钮_转今日 = nullptr;
  QPushButton* 按钮_入库新单号 = nullptr;
  QCheckBox* 选择框_调用上次批号和有效期 = nullptr;
  platform::ComboBox* 组合框_外包装 = nullptr;
  platform::ComboBox* 组合框_内包装 = nullptr;
  platform::ComboBox* 组合框_验收情况 = nullptr;
  QLineEdit* 编辑框_最低温 = nullptr;
  QLineEdit* 编辑框_最高温 = nullptr;
  QLineEdit* 编辑框_温度记录路径 = nullptr;
  QLineEdit* 编辑框_发票号 = nullptr;
  QPushButton* 按钮_发票号批量 = nullptr;
  QLineEdit* 编辑框_试剂批号 = nullptr;
  QPushButton* 按钮_批号 = nullptr;
  platform::DateBox* 日期框_有效期 = nullptr;
  QPushButton* 按钮_有效期批量 = nullptr;
  platform::ComboBox* 组合框_存放地点 = nullptr;
  QPushButton* 按钮_有效期批量1 = nullptr;
  QRadioButton* 单选框_下一列 = nullptr;
  QRadioButton* 单选框_下一行 = nullptr;
  QPushButton* 按钮_上移表项 = nullptr;
  QPushButton* 按钮_下移表项 = nullptr;
  QPushButton* 按钮_入库前检查 = nullptr;
  QPushButton* 按钮_批量入库订单试剂 = nullptr;
  QLabel* 标签_已入库提示信息 = nullptr;
  platform::Grid* 高级表格_已入库订单试剂 = nullptr;
  QFrame* 外形框_导入情况信息 = nullptr;
  QLabel* 标签7 = nullptr;
  QPlainTextEdit* 编辑框1 = nullptr;
  QMenu* 操作订单 = nullptr;
  QMenu* 温度记录仪文件 = nullptr;

  platform::Database 外部数据库1;
  core::ReadFailures read_failures_{外部数据库1, this};

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void layout_band() override;

 private:
  void create_controls();
  void create_entry_panel();
  void connect_controls();
  OrderState tab_state() const;
  // Loads the lines of an order of the current tab into the grid (the grid emptied first).
  void load_order(const QString& order_number);
  // The grid's lines may differ from what was checked.
  void lines_changed();
  bool has_data_cell() const;
  void mirror_box_to_grid(QLineEdit* box, int column, const QString& refusal);
  void move_line(int step);
  // The grid's lines in the order stored now, each with what was typed into it; lines no longer
  // open leave. False when they could not be read.
  bool show_lines_in_stored_order();
  QString write_report_file(const QString& text, bool all_received) const;
  // After lines whose outcome the lost server connection left unknown, or a receipt whose failure
  // left the tree or the slip's list unread: once the server answers,
  // the grid keeps only the order's lines still open and the tree and the slip's list are read
  // again; false, to be tried again, while the server does not answer.
  bool read_order_lines_again();
  void read_again_once_answered();
  // When the grid shows `order`: keeps only its lines still open, with their stored quantities and
  // prices. False when the server did not answer.
  bool show_stored_lines(const QString& order);
  // A quantity or price of row `row` whose save did not go through: the row shows the values last
  // stored again at once, and says so; once the server answers, what it stores.
  void cell_not_saved(int row, const QString& what);
  // The price row `row` is received at: its order line's as entered while the cell shows it to the
  // fen, else the one typed into the cell.
  double line_price(int row) const;
  std::optional<double> listed_price(int row) const;
  // The lines' amounts as they would be received (quantity x line_price), summed exactly and
  // rounded once where shown; nullopt when uncounted.
  std::optional<double> order_total() const;
  // Keeps row `row`'s quantity, price and amount as stored (read or saved), to show them again
  // when a later save fails.
  void remember_stored_cells(int row);
  // The refusal of row r's batch when its expiry has passed and such batches are refused.
  std::optional<InboundRefusal> expired_refusal_of_row(int row) const;

  OrderReceivingPorts ports_;
  bool connected_ = false;
  bool order_lines_checked_ = false;
  int tree_growth() const;
  int design_width() const;
  void order_tree_width_changed();
  QString window_state_;
  QString shown_order_;  // the order whose lines the grid holds; empty when none
  std::map<qint64, double> listed_prices_;  // the shown order lines' prices as stored, by line
  int building_tree_ = 0;  // > 0: tree changes made by the program, not the user
  QString report_;         // every batch receipt's lines since the window opened
  QString unsure_order_;  // the order of the lines to read again
  core::ReadAgain cells_read_again_{this};
  core::ReadAgain day_read_again_{this};
  core::ReadAgain lines_read_again_{this};  // the lines of an unsure or unread receipt
  // By order line: its quantity, price and amount texts as last stored.
  std::map<qint64, QStringList> stored_cells_;
};

}  // namespace receiving
