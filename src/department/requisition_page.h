#pragma once
// The department's 申领入库 page: the slips the store issued to the department, by year and
// month, and a slip's lines, which the leader confirms into the department's own stock.
#include <QWidget>

#include "core/page.h"
#include "core/read_again.h"

class QFrame;
class QLabel;
class QPushButton;

namespace core {
class MainFrame;
}

namespace platform {
class Grid;
class Tree;
}  // namespace platform

namespace department {

class RequisitionPage : public QWidget, public core::Page {
  Q_OBJECT
 public:
  explicit RequisitionPage(core::MainFrame& frame, QWidget* parent = nullptr);

  // requisition_receipt_page_setup: lays the page out, empties the grid, rebuilds the tree.
  void page_setup() override;
  // show_requisition_page_tips
  void show_tips() override;

  void show_requisition_grid_header();
  void build_requisition_tree();
  void expand_requisition_tree(int item);
  // Whether it read whole; without `say_failure` a failed read leaves the grid as it was.
  bool show_requisition_slip_lines(bool say_failure = true);
  void confirm_requisition_receipt();

  QFrame* 外形框_申领入库 = nullptr;
  platform::Tree* 树型框_申领入库 = nullptr;
  QLabel* 标签_申领入库提示 = nullptr;
  QPushButton* 按钮_确认入库试剂 = nullptr;
  platform::Grid* 高级表格_申领入库 = nullptr;

 private:
  void lay_out();

  core::MainFrame& frame_;
  core::ReadAgain read_again_{this};
};

}  // namespace department
