#pragma once
// The department's 耗损出库 page: issues quantities of its own batches onto numbered department
// slips, lists a slip's lines (or a year's, a month's, an operator's through the slip tree) and
// undoes an issued line after the password is entered again.
#include <QWidget>
#include <optional>
#include <vector>

#include "core/page.h"
#include "core/read_again.h"
#include "department/consumption_issue_data.h"

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

namespace core {
class MainFrame;
}

namespace platform {
class ComboBox;
class DateBox;
class Grid;
class Tree;
}  // namespace platform

namespace department {

class ConsumptionIssuePage : public QWidget, public core::Page {
  Q_OBJECT
 public:
  explicit ConsumptionIssuePage(core::MainFrame& frame, QWidget* parent = nullptr);

  // consumption_issue_page_setup
  void page_setup() override;
  void show_tips() override;

  void show_issue_candidate_header();
  void show_issued_lines_header();
  void next_department_slip_number();
  void suggest_slip_number_for_issue_date();
  void set_issue_date_to_today();
  void new_department_slip_number();
  void issue_search_text_changed();
  void check_issue_after_receipt_date();
  void validate_department_issue();
  void show_issue_slip_lines();
  void toggle_issue_slip_panel();
  void build_issue_slip_tree();
  void expand_issue_slip_tree(int item);
  void show_issue_tree_selection();
  void undo_department_issue();

  QFrame* 外形框_出库编辑 = nullptr;
  platform::DateBox* 日期框_部门出库时间 = nullptr;
  QPushButton* 按钮_转今日 = nullptr;
  QLineEdit* 编辑框_出库单号 = nullptr;
  QPushButton* 按钮_新单号 = nullptr;
  platform::ComboBox* 组合框_操作人员 = nullptr;
  QLineEdit* 编辑框_出库拼音检索 = nullptr;
  QLineEdit* 编辑框_出库名称 = nullptr;
  QLineEdit* 编辑框_出库数量 = nullptr;
  QLineEdit* 编辑框_出库单位 = nullptr;
  QLineEdit* 编辑框_出库价格显示 = nullptr;
  QPushButton* 按钮_确定出库 = nullptr;
  QPushButton* 按钮_撤消出库 = nullptr;
  QLabel* 标签_出库侯选提示 = nullptr;
  platform::Grid* 高级表格_出库候选表 = nullptr;
  QLabel* 标签_出库成功提示 = nullptr;
  QPushButton* 按钮_部门出库扩展 = nullptr;
  QFrame* 外形框_部门出库控制 = nullptr;
  platform::ComboBox* 组合框_出库单号组织 = nullptr;
  platform::Tree* 树型框_部门出库单号 = nullptr;
  platform::Grid* 高级表格_出库成功显示表 = nullptr;

 private:
  void lay_out();
  // The persons to choose from, read again.
  void fill_persons();
  void fill_issue_candidates(std::vector<IssueCandidate> found);
  // `read` false: the lines could not be read, which the user is told.
  void fill_issued_lines(std::vector<IssuedLine> lines, bool read = true);
  bool receipt_date_passes(const IssueCandidate& c);
  // After an issue or undo whose outcome the lost server connection left unknown: the slip's lines
  // and the batches last searched are read again once the server answers.
  void read_issued_lines_again();
  void choose(int row);

  core::MainFrame& frame_;
  core::ReadAgain read_again_{this};
  std::vector<IssueCandidate> candidates_;  // grid row r is candidates_[r - 1]
  struct Search {
    DepartmentSearch column = DepartmentSearch::Name;
    QString text;
  };
  std::optional<Search> listed_;            // what the batches listed were searched by
  int chosen_row_ = 0;                      // 0: no row chosen
  bool filling_ = false;
};

}  // namespace department
