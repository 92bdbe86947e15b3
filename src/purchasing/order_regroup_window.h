#pragma once
// The order regrouping and shortage window. Regrouping: the stored orders as a tree, the lines of
// the chosen order, and the list of lines copied from one or several orders that is saved as a
// new regrouped order. Shortage registration: the lines of one order with what has arrived,
// stored as the user types it.
#include <vector>

#include "core/read_again.h"
#include "platform/banded_dialog.h"
#include "platform/database.h"
#include "purchasing/regroup_data.h"

class QFrame;
class QLabel;
class QPushButton;
class QTabWidget;

namespace platform {
class ComboBox;
class Grid;
class Tree;
}  // namespace platform

namespace purchasing {

inline const QString kRegroupModeRegroup = QStringLiteral("订单重组");
inline const QString kRegroupModeShortage = QStringLiteral("缺货登记");

class OrderRegroupWindow : public platform::BandedDialog {
  Q_OBJECT
 public:
  // mode: kRegroupModeRegroup, or kRegroupModeShortage with the order whose arrivals are
  // registered.
  OrderRegroupWindow(const QString& mode, const QString& order_number, QWidget* parent = nullptr);

  // False when the connection could not be opened (the window has then closed itself).
  bool connected() const { return connected_; }

  // Regrouping.
  // Each returns whether it read whole; without `say_failure` a failed read leaves the window as it was.
  bool fill_regroup_order_tree(bool say_failure = true);
  void expand_regroup_order_tree(int index);
  void load_order_for_regroup();
  void pending_line_double_clicked(int row);
  void copy_all_lines_to_regrouped();
  void remove_regrouped_line(int row);
  void clear_regrouped_lines();
  void save_regrouped_order_clicked();
  // Shortage registration.
  bool load_order_for_shortage(bool say_failure = true);
  void allow_arrival_edit(int column);
  void save_arrival_quantity(int row, int column);
  void show_shortage_totals();

  QTabWidget* 高级选择夹1 = nullptr;
  QLabel* 标签53 = nullptr;
  platform::ComboBox* 组合框_订单显示方式 = nullptr;
  QLabel* 标签_标题 = nullptr;
  platform::Tree* 树型框_订单列表 = nullptr;
  platform::Grid* 高级表格_待重组订单 = nullptr;
  QLabel* 标签1 = nullptr;
  platform::Grid* 高级表格_重组后订单 = nullptr;
  QFrame* 外形框2 = nullptr;
  QPushButton* 按钮_批量加入试剂 = nullptr;
  QPushButton* 按钮_清空重组订单 = nullptr;
  QPushButton* 按钮_保存重组订单 = nullptr;
  QPushButton* 按钮_退出重组窗口 = nullptr;
  QLabel* 标签_标题1 = nullptr;
  platform::Grid* 高级表格_缺货登记 = nullptr;
  QLabel* 标签_标题2 = nullptr;
  platform::Database 外部数据库1;

 private:
  void create_controls();
  void set_pending_lines_header();
  void set_regrouped_lines_header();
  void set_shortage_lines_header();
  void copy_line_to_regrouped(int row);
  int display_mode() const;
  // The year and month on the path of a month or supplier item.
  int number_in_caption(int index) const;
  void show_shortage_row(int row);

  QString mode_;
  QString order_number_;
  bool connected_ = false;
  core::ReadAgain read_again_{this};
  // The prices as entered of the listed lines and of the regrouped rows (by row - 1): the grids
  // show them to the fen, the regrouped order saves them as entered unless another is typed.
  std::vector<double> pending_prices_, regrouped_prices_;
  std::vector<ShortageLine> shortage_;  // the shortage list's data rows, in row order
};

// Opens the window modally; each returns when it is closed.
void open_regroup_window();
void open_shortage_registration(QWidget* owner, const QString& order_number);

}  // namespace purchasing
