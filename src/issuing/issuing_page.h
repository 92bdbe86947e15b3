#pragma once
#include <QWidget>
#include <vector>

#include "core/main_frame.h"
#include "issuing/batch_issue_data.h"
#include "issuing/stock_page.h"

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

namespace platform {
class ComboBox;
class DateBox;
class Grid;
class Tree;
}  // namespace platform

namespace issuing {

// Page 2 of the main window: issuing received batches to the laboratory's departments, one line
// at a time or one unit per scanned barcode, on numbered issue slips. The controls carry their
// names as object names and are public, as the other windows of issuing reach them.
class IssuingPage : public StockPage {
  Q_OBJECT
 public:
  explicit IssuingPage(core::MainFrame& frame, QWidget* parent = nullptr);

  // Lays the page out, reloads its lists, dates it now and suggests today's slip number.
  void outbound_page_setup();
  // After the main window was maximised or restored: lays the page out again and keeps every
  // choice and typed text.
  void lay_out_outbound_page();

  void page_setup() override { outbound_page_setup(); }
  void relayout() override { lay_out_outbound_page(); }
  void show_tips() override { show_outbound_tips(); }
  void show_outbound_tips();

  // `may_issue_by_barcode` false: a refresh after an issue, which lists and selects only.
  void search_outbound_stock(bool may_issue_by_barcode = true) { search_stock(may_issue_by_barcode); }

  // Issuing a line.
  void issue_by_barcode();
  void issue_selected_stock();
  void write_outbound_movement() override;

  // Batch mode: a whole receiving slip issued at once. The receiving slips are listed when the
  // mode is first chosen after the page was set up.
  void switch_issue_mode();
  // False when the numbers could not be read.
  bool fill_receiving_slip_numbers();
  void list_batch_issue_lines();
  void issue_receiving_slip();

  // Correcting an issued line of the slip grid.
  void undo_outbound();
  void edit_outbound_movement();

  void show_outbound_slip() { show_slip(); }
  // The listed lines' amounts summed exactly: the caption's total, and the printed slip's;
  // nullopt when they could not be counted.
  std::optional<double> outbound_total() const { return slip_total_; }

  // The prompt window's actions on this page.
  void set_outbound_quantity_text(const QString& text) override;
  void focus_outbound_department() override;
  void focus_outbound_person() override;
  void put_outbound_stock_into_quantity() override;
  void put_loss_stock_into_quantity() override {}  // the loss page's own

  // The controls the page shares with the loss page are the shared half's, under their names here.
  // Entry frame.
  QFrame*& 外形框_出库 = entry_frame_;
  platform::ComboBox* 组合框_出库模式 = nullptr;
  platform::ComboBox* 组合框_批量出库 = nullptr;
  platform::DateBox*& 日期框_出库 = c_.date;
  QPushButton*& 超级按钮_转今日 = c_.today;
  QLineEdit*& 编辑框_出库单号 = c_.number;
  QPushButton*& 超级按钮_新单号1 = c_.new_number;
  platform::ComboBox*& 组合框_出库领取部门 = c_.department;
  QPushButton*& 超级按钮_打开领取部门 = c_.open_department;
  platform::ComboBox*& 组合框_出库领取人员 = c_.person;
  QPushButton*& 超级按钮_打开领取人员 = c_.open_person;
  QLineEdit*& 编辑框_出库试剂拼音检索 = c_.search;
  QLineEdit*& 编辑框_出库试剂名称 = c_.name;
  QLineEdit*& 编辑框_出库数量 = c_.quantity;
  QLineEdit*& 编辑框_出库单位 = c_.unit;
  QLineEdit*& 编辑框_出库价格显示 = c_.price;
  QPushButton* 超级按钮_常规出库 = nullptr;
  QPushButton* 超级按钮_批量出库 = nullptr;
  QPushButton* 超级按钮_撤消出库 = nullptr;
  QPushButton* 超级按钮_出库修改 = nullptr;

  // Search frame.
  QFrame*& 外形框_出库试剂检索 = search_frame_;
  QFrame*& 外形框_出库试剂检索标题 = search_strip_;
  QLabel* 标签15 = nullptr;
  platform::Grid*& 高级表格_出库检索 = c_.search_grid;

  // Slip band.
  QPushButton*& 按钮_出库扩展收缩 = slip_panel_.button;
  QLabel*& 标签_出库试剂信息 = c_.caption;
  QPushButton*& 超级按钮_打印出库单 = c_.print;
  QPushButton*& 超级按钮_导出出库数据 = c_.export_slip;
  QFrame*& 外形框_出库单号控制 = slip_panel_.panel;
  QLabel*& 标签_按出库单号 = slip_panel_.organisation_label;
  platform::ComboBox*& 组合框_出库单号组织 = slip_panel_.organisation;
  platform::Tree*& 树型框_出库单号扩展 = slip_panel_.tree;
  platform::Grid*& 高级表格_出库信息 = slip_panel_.grid;

 private:
  void create_controls();
  void connect_controls();
  void lay_out(const QSize& page);
  // Writes the issue of the current line; true when it was written.
  enum class IssuePath { Barcode, Regular };
  bool write_issue(IssuePath path);
  void prompt(const QString& reason, const QString& text);

  QStringList slip_row(int n, const SlipLine& line) const override;
  void mark_slip_rows(const std::vector<SlipLine>& lines) override;
  void clear_slip_grid() override;
  void search_lines_cleared() override;
  void draw_by_barcode() override { issue_by_barcode(); }
  void quantity_entered() override;
  bool page_key(QObject* watched, int key) override;
  void edit_slip_line() override { edit_outbound_movement(); }
  void list_stock_again(const movements::BatchStock& stock) override;

  // Batch mode: the listed slip and its lines (empty when the grid lists a search).
  QString batch_slip_;
  std::vector<ReceivedLine> batch_lines_;
  bool search_warmed_ = false;
  bool batch_slips_listed_ = false;  // 组合框_批量出库 holds the receiving slips since the page was set up
  QLabel* mode_caption_ = nullptr;   // "出库模式"
};

}  // namespace issuing
