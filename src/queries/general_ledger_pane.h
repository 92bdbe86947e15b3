#pragma once
// Sub-page 5 of the query page: two reports in one grid. The general ledger lists, for a period
// and a group, each reagent that moved with its receipts, issues and losses in the period and
// its stock now; the yearly consumption summary sums a year's issues and losses by month, by
// department, or by both.
//
// What their print and workbook read as it stands: the grid, the caption label, and the
// program-wide query_grid_mode ("1" general ledger, "2" summary) and ledger_grouping (the
// summary's arrangement), both set when a report is drawn.
#include <QWidget>
#include <array>

#include "core/main_frame.h"
#include "queries/ledger_rules.h"

class QFrame;
class QLabel;
class QPushButton;
class QRadioButton;

namespace platform {
class ComboBox;
class DateBox;
class Grid;
}  // namespace platform

namespace queries {

class GeneralLedgerPane : public QWidget {
  Q_OBJECT
 public:
  GeneralLedgerPane(core::MainFrame& frame, QWidget* parent);

  // Lays the pane out over `area` and refills its lists; the grid keeps the last report.
  void setup_general_ledger_subpage(const QSize& area);
  // False when the years could not be read.
  bool fill_ledger_year_combo();
  void show_general_ledger_tips();

  void run_general_ledger_query();
  void set_general_ledger_grid_header();
  void save_general_ledger_widths();
  // The listed general ledger's amounts summed exactly, in millionths: receipts, issues, losses
  // and stock.
  const std::array<platform::MillionthsTotal, 4>& general_ledger_amounts() const { return ledger_amounts_; }

  void run_consumption_summary();
  // The year the summary on show sums; 0 before the first summary.
  int summary_year() const { return summary_year_; }
  void summary_year_chosen();
  void summary_mode_chosen(QRadioButton* radio);
  void summarise_consumption_by_month();
  void summarise_consumption_by_department();
  void summarise_consumption_by_month_and_department();

  QFrame* 外形框_汇总查询 = nullptr;
  platform::DateBox* 日期框_起始时间_总账 = nullptr;
  platform::DateBox* 日期框_终止时间_总账 = nullptr;
  platform::ComboBox* 组合框_总账查询 = nullptr;
  QPushButton* 按钮_确定查询1 = nullptr;
  QPushButton* 按钮_打印查询报表1 = nullptr;
  QPushButton* 按钮_导出总账查询表 = nullptr;
  QFrame* 外形框_按组别查询库存1 = nullptr;
  platform::ComboBox* 组合框_查询年度 = nullptr;
  QRadioButton* 单选框_按月汇总 = nullptr;
  QRadioButton* 单选框_按部门汇总 = nullptr;
  QRadioButton* 单选框_按月份及部门明细汇总 = nullptr;
  QPushButton* 按钮_确定查询2 = nullptr;
  QPushButton* 按钮_打印总账查询报表 = nullptr;
  QPushButton* 按钮_导出总账查询报表 = nullptr;
  QLabel* 标签_查询总账信息 = nullptr;
  platform::Grid* 高级表格_总账查询 = nullptr;

 private:
  void summarise(SummaryArrangement arrangement);
  // The arrangement of the first checked radio; none when no radio is checked.
  bool chosen_arrangement(SummaryArrangement* arrangement) const;

  core::MainFrame& frame_;
  bool grid_holds_ledger_ = false;  // width changes are kept only for the general ledger
  std::array<platform::MillionthsTotal, 4> ledger_amounts_{};
  int summary_year_ = 0;
};

}  // namespace queries
