#pragma once
// Sub-page 6 of the query page: a tree of the reagents that moved, narrowed by group, and the
// chosen reagent's ledger over a period, with its running balance, in the grid beside it.
//
// What the ledger's print and workbook read as it stands: the tree's current item, the period
// list's current item (with a period the grid's row 2 is the opening row), the information
// labels, and the grid: header rows 0 and 1, one row per movement, the totals row last.
#include <QWidget>

#include "core/main_frame.h"

class QFrame;
class QLabel;
class QPushButton;

namespace platform {
class ComboBox;
class Grid;
class Tree;
}  // namespace platform

namespace queries {

class ReagentLedgerPane : public QWidget {
  Q_OBJECT
 public:
  ReagentLedgerPane(core::MainFrame& frame, QWidget* parent);

  // Lays the pane out over `area` and fills its lists afresh; the grid keeps the last ledger.
  void setup_reagent_ledger_subpage(const QSize& area);
  // Places the panel, tree and grid for the pane's size and the tree's names.
  void lay_out_reagent_ledger();
  // False when the reagents could not be read: the tree then holds its root alone.
  bool fill_reagent_ledger_tree(const QString& root_prefix);
  void show_reagent_ledger_tips();
  void reagent_ledger_group_chosen();
  void show_chosen_reagent_ledger();
  void reagent_ledger_period_chosen();

  void set_reagent_ledger_grid_header();
  void show_reagent_ledger_history();
  void show_reagent_ledger_for_period();
  void save_reagent_ledger_widths();

  QFrame* 外形框_试剂台账 = nullptr;
  platform::ComboBox* 组合框_试剂台账组别 = nullptr;
  platform::ComboBox* 组合框_台账周期 = nullptr;
  platform::Tree* 树型框_试剂台账 = nullptr;
  QFrame* 外形框_试剂台账信息 = nullptr;
  QLabel* 标签_台账试剂名称 = nullptr;
  QLabel* 标签_台账试剂规格 = nullptr;
  QLabel* 标签_台账试剂单位 = nullptr;
  QLabel* 标签_台账试剂生产厂家 = nullptr;
  QLabel* 标签_台账试剂批准文号 = nullptr;
  QLabel* 标签_台账试剂使用状态 = nullptr;
  QLabel* 标签_试剂台账 = nullptr;
  platform::Grid* 高级表格_试剂台账 = nullptr;
  QPushButton* 按钮_打印台账 = nullptr;
  QPushButton* 按钮_导出Excel = nullptr;

 private:
  // The ledger of the tree's current reagent: history without a period item above 0.
  void show_ledger(bool with_period);
  void fill_information(qint64 reagent_id);

  core::MainFrame& frame_;
};

}  // namespace queries
