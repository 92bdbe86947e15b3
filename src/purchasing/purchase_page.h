#pragma once
#include <QHash>
#include <QToolBox>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

#include "core/main_frame.h"
#include "core/page.h"
#include "core/read_again.h"
#include "purchasing/add_order_lines_data.h"
#include "purchasing/order_generation_data.h"
#include "purchasing/order_history_data.h"

class QAction;
class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTimer;
class QToolBar;

namespace platform {
class ComboBox;
class Grid;
class Tree;
}  // namespace platform

namespace purchasing {

// A roll-up menu: groups stacked like drawers, one open at a time, each a list of items that
// carry a number beside their caption.
class RollUpMenu : public QToolBox {
  Q_OBJECT
 public:
  explicit RollUpMenu(QWidget* parent = nullptr);

  int add_group(const QString& caption);
  void clear_group(int group);
  void add_item(int group, const QString& caption, qint64 number);
  int item_count(int group) const;
  QString item_caption(int group, int item) const;  // empty for an unknown item
  qint64 item_number(int group, int item) const;    // 0 for an unknown item

  int current_group() const { return currentIndex(); }
  void set_current_group(int group) { setCurrentIndex(group); }
  // The chosen item of the open group; -1 when none.
  int current_group_item() const;
  // An index outside -1 .. item count - 1 changes nothing.
  void set_current_group_item(int item);

  QListWidget* group_list(int group) const;

 signals:
  void group_opened(int group);
  void item_clicked(int group, int item);
};

// Page 4 of the main window: purchase orders proposed from usage, from the stock limits or from
// a headcount, edited in the grid and saved. The controls carry their names as object names.
class PurchasePage : public QWidget, public core::Page {
  Q_OBJECT
 public:
  explicit PurchasePage(core::MainFrame& frame, QWidget* parent = nullptr);

  void purchase_page_setup();
  void page_setup() override { purchase_page_setup(); }
  // Entering by the page label starts from an empty grid.
  void enter_page() override;
  void show_tips() override { show_purchase_page_tips(); }

  void fill_purchase_rollup_menu();
  void show_purchase_page_tips();
  void switch_purchase_tab(int tab);
  void purchase_group_opened(int group);
  void purchase_item_clicked(int group, int item);
  void hide_supplier_filter_panel();
  void supplier_filter_hover_tick();
  void save_edit_hint_switch();

  // The generators of the menu "采购订单" (each checks the right first) and the headcount order.
  void zero_stock_order_command();
  void all_reagents_order_command();
  void below_limit_order_command();
  void zero_or_below_limit_order_command();
  void generate_headcount_order();

  // The grid.
  void set_purchase_grid_columns();
  void update_purchase_info_caption();
  // The total the caption shows and the order prints: the exact amounts of the listed lines
  // (quantity x the price the line saves) added in millionths; nullopt when it cannot be counted.
  std::optional<double> listed_total() const;
  void order_generation_toolbar(int button);
  void save_generated_order();
  void delete_order_line();
  void handle_order_line_double_click(int row, int column);
  void save_order_line_edit(int row, int column);
  void set_order_line_supplier(int row, const QString& name);
  void show_purchase_tip();

  // The history tab.
  void fill_order_history_tree();
  void expand_order_history_tree(int node);
  void load_order_lines();
  // Some stored line of the order named by the tree's current node is audited.
  bool is_order_audited() const;
  // False when the suppliers could not be read.
  bool build_supplier_filter_panel();
  void filter_order_lines_by_supplier(int label);
  void order_management_toolbar(int button);
  void show_order_node_menu(int node);
  void open_add_order_lines();
  // The template window, the regrouping window, and the shortage registration of the history
  // tree's current order.
  void open_template_window();
  void open_regroup_window();
  void open_shortage_registration();
  // A reagent picked in the add-lines window becomes a line of the order in hand.
  void add_picked_reagent(const Candidate& candidate);
  void move_order_line_up();
  void move_order_line_down();
  void audit_order();
  void cancel_order_audit();
  void delete_order();
  void export_order();

  // Ports to the report printing, wired by the shell; unset they do nothing.
  std::function<void()> export_purchase_order;
  std::function<void()> show_purchase_print_menu;
  // The department order audit window, which lives above this page.
  std::function<void()> open_department_order_audit;

  QMenu* purchase_order_menu() const { return 采购订单菜单; }
  QMenu* order_node_menu() const { return 订单删除菜单; }
  QAction* toolbar_button(int button) const;
  QAction* management_button(int button) const;
  const std::vector<QLabel*>& supplier_labels() const { return supplier_labels_; }

  // Left column.
  QFrame* 外形框_试剂采购1 = nullptr;
  QTabWidget* 高级选择夹_采购订单 = nullptr;
  QLabel* 标签_采购周期 = nullptr;
  platform::ComboBox* 组合框_采购周期 = nullptr;
  QLabel* 标签_取数范围 = nullptr;
  platform::ComboBox* 组合框_试剂使用时长 = nullptr;
  QPushButton* 按钮_订单整合 = nullptr;
  QPushButton* 按钮_订单模块 = nullptr;
  QPushButton* 按钮_部门订单审核 = nullptr;
  QFrame* 外形框_卷帘菜单 = nullptr;
  RollUpMenu* 卷帘式菜单_采购 = nullptr;
  QToolBar* 工具条_采购1 = nullptr;
  QFrame* 外形框_采购人数控制1 = nullptr;
  QLineEdit* 编辑框_体检人数 = nullptr;
  QRadioButton* 单选框_取整进一 = nullptr;
  QRadioButton* 单选框_四舍五入 = nullptr;
  QCheckBox* 选择框_是否核减库存 = nullptr;
  // Management page.
  platform::ComboBox* 组合框_订单显示方式 = nullptr;
  platform::Tree* 树型框_采购历史订单 = nullptr;
  QToolBar* 工具条_采购 = nullptr;
  QFrame* 外形框_采购订单信息显示 = nullptr;
  QLabel* 标签_订单信息 = nullptr;
  QLabel* 标签_订单生成人员 = nullptr;
  QLabel* 标签_订单生成时间 = nullptr;
  QLabel* 标签_审核人 = nullptr;
  QLabel* 标签_审核时间 = nullptr;
  // Grid and caption.
  QLabel* 标签_采购信息 = nullptr;
  platform::Grid* 高级表格_试剂采购 = nullptr;
  QFrame* 外形框_筛选采购供应商 = nullptr;
  QLabel* 标签_样本 = nullptr;
  // Information panel.
  QFrame* 外形框_试剂信息牌 = nullptr;
  QCheckBox* 选择框1 = nullptr;
  QCheckBox* 选择框_不打印金额 = nullptr;
  QFrame* 外形框_采购试剂信息显示 = nullptr;
  QLabel* 标签_订单试剂名称 = nullptr;
  QLabel* 标签_订单试剂起用时间 = nullptr;
  QLabel* 标签_订单试剂总量 = nullptr;
  QLabel* 标签_总金额 = nullptr;
  QLabel* 标签_月均用量 = nullptr;
  QLabel* 标签_平均价格 = nullptr;
  QLabel* 标签_月需金额 = nullptr;
  QLabel* 标签_库存情况 = nullptr;
  QLabel* 标签_库存测试 = nullptr;
  QLabel* 标签_采购小贴士 = nullptr;
  QMenu* 采购订单菜单 = nullptr;
  QMenu* 订单删除菜单 = nullptr;
  QTimer* 时钟1 = nullptr;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void create_controls();
  void connect_controls();
  void lay_out();
  void place_rollup(bool headcount_panel);
  void place_grid();
  // Empties the grid and what spoke of its lines: the caption and the information panels.
  void clear_listing();
  int left_width() const;
  void place_order_tree();
  // Runs a generator of the menu after the right check.
  void generate_from_usage(Collection collection);
  // Writes the proposed lines into the emptied grid.
  void fill_proposal(const std::vector<ProposedLine>& lines, bool single_precision_quantities);
  void finish_generation();
  void choose_first_line(int column);
  void ask_edit_hint();
  int cycle_days() const;
  QString chosen_item_caption() const;
  void report_read_failure();
  // Reads the supplier column's choices again; false when they could not be read.
  bool load_supplier_choices();
  // The tree's current node as the lines it names; false for the root, a year or no node.
  bool current_scope(HistoryScope& scope) const;
  int history_depth() const;
  QString current_node_caption() const;
  int display_kind() const;
  // Writes the lines into the emptied grid from row 1 on.
  void fill_history_lines(const std::vector<HistoryLine>& lines);
  void finish_history_lines();
  void show_order_information();
  void move_order_line(int step);
  // Tells the user why a change of a stored line was refused or failed; false when it was done.
  bool report_refused_write(const WriteOutcome& outcome, const QString& audited_text, const QString& creator_tail);
  // The chosen order was deleted meanwhile: says so, and the tree is read again without it.
  void report_order_gone(const QString& order);
  void restore_cell(int row, int column);
  void remember_cells(int row);
  // The price a line's amount is computed with and its order saves: the one it was listed with,
  // as entered (its cell shows it to the fen), until another is typed into the cell.
  double line_price(int row) const;
  qint64 price_key(int row) const;
  // A write of the order tab that did not go through: says why; when it may have been saved after
  // all, the lines (and the tree, when the write changes it) are read again once the server answers.
  void order_write_failed(const QString& failed, int icon, const QString& title, const QString& where,
                          bool tree_changes = false);

  core::MainFrame& frame_;
  std::vector<QLabel*> tip_labels_;
  std::vector<QLabel*> supplier_labels_;
  // The current row's editable cells as they were before the user's edit.
  int remembered_row_ = 0;
  QStringList remembered_cells_;
  // The listed lines' prices as entered: by stored line, or by reagent (negative) for a new list.
  QHash<qint64, double> listed_prices_;
  // The key read with each supplier choice: a pick names the supplier the list showed.
  QHash<QString, qint64> supplier_keys_;
  // The supplier whose lines alone the grid lists, chosen in the filter panel; empty for the whole
  // list.
  QString filtered_supplier_;
  core::ReadAgain read_again_{this};
};

}  // namespace purchasing
