#pragma once
// The department's 采购订单 page: the department's purchase requests by year and month, their
// lines, reagents found by name or pinyin or taken from a department template, and the toolbar
// that creates, renames, deletes and submits them.
#include <QWidget>

#include "core/page.h"
#include "core/read_again.h"
#include "department/department_order_data.h"

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolBar;

namespace core {
class MainFrame;
}

namespace platform {
class Grid;
class Tree;
}  // namespace platform

namespace department {

class DepartmentOrderPage : public QWidget, public core::Page {
  Q_OBJECT
 public:
  explicit DepartmentOrderPage(core::MainFrame& frame, QWidget* parent = nullptr);

  // department_order_page_setup
  void page_setup() override;
  void show_tips() override;

  void show_department_order_headers();
  // Each returns whether it read whole; without `say_failure` a failed read leaves the page as it was.
  bool build_department_order_tree(bool say_failure = true);
  void expand_department_order_tree(int item);
  bool show_department_order(bool say_failure = true);
  void fill_department_template_list();
  void search_reagents_for_department_order();
  void show_department_template_reagents(int index);
  void add_reagent_to_department_order(int row);
  void add_searched_reagents_to_department_order();
  void edit_or_delete_department_order_line(int row, int column);
  void save_department_order_quantity(int row, int column);
  void create_department_order();
  // A name its column cannot hold, or with a hidden mark, is refused and said.
  bool refuse_order_name(const QString& name);
  void rename_department_order();
  void delete_department_order();
  void submit_department_order();
  void open_department_templates();

  platform::Tree* 树型框_采购 = nullptr;
  QToolBar* 工具条_采购 = nullptr;
  QFrame* 外形框_订单信息 = nullptr;
  QLabel* 标签_订单时间 = nullptr;
  QLabel* 标签_订单人员 = nullptr;
  QLabel* 标签_订单状态 = nullptr;
  QLabel* 标签_已采购提示 = nullptr;
  platform::Grid* 高级表格_已采购 = nullptr;
  QFrame* 外形框_采购检索 = nullptr;
  QLineEdit* 编辑框_采购检索 = nullptr;
  QFrame* 外形框_批量 = nullptr;
  QComboBox* 组合框_订单模块 = nullptr;
  QPushButton* 按钮_批量添加 = nullptr;
  platform::Grid* 高级表格_采购检索 = nullptr;

 private:
  void lay_out(bool order_chosen);
  // The chosen order: the current leaf's ID (0 when none) and name.
  qint64 chosen_order(QString* name = nullptr) const;
  QString chosen_state() const;
  void append_search_rows(const std::vector<ReagentPick>& picks);
  // A write the order's state no longer allows: say so and show what the database holds.
  void report_stale(const QString& name);
  // A reagent deleted at another workstation: say which and read the search list again.
  void report_deleted(const QString& refusal);
  // A write on order `name` that did not go through: says why; when it may have been saved after
  // all, the page reads the order (and the tree, when the write changes it) again once the server
  // answers.
  void write_failed(const QString& failed, int icon, const QString& title, const QString& name,
                    bool tree_changes = false);

  core::MainFrame& frame_;
  core::ReadAgain read_again_{this};
};

}  // namespace department
