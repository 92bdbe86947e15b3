#pragma once
// DepartmentOrderAuditWindow: the store's view of the departments' submitted orders, by year and
// month, with return and delete, and the regrouped store order built from their pending lines.
#include <map>

#include "core/read_again.h"
#include "department/department_order_data.h"
#include "platform/banded_dialog.h"
#include "platform/database.h"

class QComboBox;
class QLabel;
class QPushButton;
class QToolBar;

namespace platform {
class Grid;
class Tree;
}  // namespace platform

namespace department {

class DepartmentOrderAuditWindow : public platform::BandedDialog {
  Q_OBJECT
 public:
  explicit DepartmentOrderAuditWindow(QWidget* parent = nullptr);

  // Whether it read whole; without `say` a failed read leaves the tree as it was, and no word.
  bool build_audit_order_tree(bool say = true);
  void layout_audit_window();
  void expand_audit_order_tree(int item);
  void show_pending_order_lines();
  void return_department_order();
  void show_department_order_info();
  void delete_submitted_department_order();
  void add_pending_line_to_regrouped();
  void add_all_pending_to_regrouped();
  void choose_supplier_matching(int mode);
  void set_regrouped_line_supplier_id(int row, const QString& name);
  void check_regrouped_quantity(int row, int column);
  void edit_or_remove_regrouped_line(int row, int column);
  void clear_regrouped_order();
  void save_department_regrouped_order();

  bool connected() const { return connected_; }

  platform::Tree* 树型框_部门订单 = nullptr;
  QToolBar* 工具条_审核 = nullptr;
  QLabel* 标签_标题 = nullptr;
  platform::Grid* 高级表格_待审记录 = nullptr;
  QLabel* 标签1 = nullptr;
  QComboBox* 组合框_匹配 = nullptr;
  QComboBox* 组合框_供应商 = nullptr;
  platform::Grid* 高级表格_重组后订单 = nullptr;
  QPushButton* 按钮_批量加入试剂 = nullptr;
  QPushButton* 按钮_清空重组订单 = nullptr;
  QPushButton* 按钮_保存重组订单 = nullptr;
  QPushButton* 按钮_退出重组窗口 = nullptr;

  platform::Database 外部数据库1;

 protected:
  void layout_band() override;

 private:
  void show_pending_lines_header();
  void show_regrouped_order_header();
  void add_regrouped_row(int pending_row);
  void show_regrouped_totals();
  // The regrouped grid back to its header row, its caption to the ready text.
  void empty_regrouped_order();
  // The chosen order: the current leaf's ID and name; 0 when no order is chosen.
  qint64 chosen_order(QString* name = nullptr) const;
  void collapse_month_of(int leaf);
  // The chosen order was returned, deleted or regrouped meanwhile: say so and read the orders again.
  void report_order_changed(const QString& name);
  // The tree and the pending lines read anew.
  void read_orders_again();
  void refresh_supplier_choices();
  // Marks the regrouped lines that name `gone`, a reagent or supplier a save found deleted.
  void mark_lines_naming(const core::NamedRow& gone);
  // A write that did not go through: says why; when it may have been saved after all, the tree and
  // the lines are read again once the server answers.
  void write_failed(const QString& failed, const QString& where);

  // The price a regrouped row's amount is computed with and its order saves: the last receipt's
  // as entered (the grid shows it to the fen), or the one the cell was given since.
  double line_price(int row, bool* ok = nullptr) const;

  // What a regrouped grid row came from: the department order line with its quantity as read,
  // and the last receipt's price.
  struct RegroupSource {
    qint64 line = 0;
    double quantity = 0;
    double price = 0;
  };
  std::map<int, RegroupSource> source_lines_;
  // The key read with each supplier choice: a pick names the supplier the list showed.
  std::map<QString, qint64> supplier_keys_;
  // The pending grid's lines as read, by department line.
  std::map<qint64, OrderLineRow> pending_;
  // The pending line of the row: none for a row that is not one.
  const OrderLineRow* pending_line(int row) const;
  bool in_regrouped_order(qint64 line) const;

  bool connected_ = false;
  core::ReadAgain read_again_{this};
};

// Opens the window modally when the user holds the right to purchase orders.
void open_department_order_audit(QWidget* owner);

}  // namespace department
