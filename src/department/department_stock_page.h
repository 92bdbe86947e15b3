#pragma once
// The department's 部门库存 page: the department's own batches, all of them or the expired or
// near-expiry ones, the stock summed per reagent, and the reagents issued to it of which it
// holds none.
#include <QWidget>

#include "core/page.h"

class QFrame;
class QLabel;
class QLineEdit;

namespace core {
class MainFrame;
}

namespace platform {
class Grid;
class Tree;
}  // namespace platform

namespace department {

class DepartmentStockPage : public QWidget, public core::Page {
  Q_OBJECT
 public:
  explicit DepartmentStockPage(core::MainFrame& frame, QWidget* parent = nullptr);

  // department_stock_page_setup: lays the page out and rebuilds the tree; the grid and the
  // status label keep what they showed.
  void page_setup() override;
  // The label highlights itself before the set-up.
  void enter_page() override;

  void build_department_stock_tree();
  void show_department_stock_list();
  void show_department_stock_header();
  void show_department_zero_stock();
  void show_department_stock_summary();
  void save_department_stock_widths();

  QFrame* 外形框_部门库存 = nullptr;
  platform::Tree* 树型框_部门库存 = nullptr;
  QFrame* 外形框_近效库存 = nullptr;
  QLineEdit* 编辑框1 = nullptr;
  QLabel* 标签_部门库存提示 = nullptr;
  platform::Grid* 高级表格_部门库存表 = nullptr;

 private:
  void lay_out();
  void show_reagent_header();
  // Places the tree and the near-expiry panel, shown only with the near-expiry list.
  void place_near_expiry_panel(bool shown);

  core::MainFrame& frame_;
  // The ljpz.ini key the grid's widths came from.
  QString width_key_;
};

}  // namespace department
