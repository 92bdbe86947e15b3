#pragma once
#include <QWidget>
#include <vector>

#include "core/main_frame.h"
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

// Page 3 of the main window: writing broken, spoiled or expired stock off with a reason, by
// search, from the lists of expired and near-expiry batches, or one unit per scanned barcode, on
// numbered loss slips. The controls carry their names as object names and are public.
class LossPage : public StockPage {
  Q_OBJECT
 public:
  explicit LossPage(core::MainFrame& frame, QWidget* parent = nullptr);

  void loss_page_setup();
  // After the main window was maximised or restored: lays the page out again and keeps every
  // choice and typed text.
  void lay_out_loss_page();

  void page_setup() override { loss_page_setup(); }
  void relayout() override { lay_out_loss_page(); }
  void show_tips() override { show_loss_tips(); }
  void show_loss_tips();

  // `may_write_off_by_barcode` false: a refresh after a write-off, which lists and selects only.
  void search_loss_stock(bool may_write_off_by_barcode = true) { search_stock(may_write_off_by_barcode); }
  void list_expired_stock();
  void list_expiring_stock();

  // Writing off.
  void save_loss();
  void write_loss_by_barcode();

  // Correcting a line of the slip grid.
  void undo_loss();
  void edit_loss_movement();

  void show_loss_slip() { show_slip(); }
  // The listed lines' amounts summed exactly: the caption's total, and the printed slip's;
  // nullopt when they could not be counted.
  std::optional<double> loss_total() const { return slip_total_; }
  void build_loss_slip_tree() { build_tree(); }

  // The prompt window's actions on this page: only the stock offered after "报损大于库存".
  void set_outbound_quantity_text(const QString&) override {}
  void focus_outbound_department() override {}
  void focus_outbound_person() override {}
  void put_outbound_stock_into_quantity() override {}
  void put_loss_stock_into_quantity() override;
  void write_outbound_movement() override {}

  // The controls the page shares with the issuing page are the shared half's, under their names here.
  // Entry frame.
  QFrame*& 外形框_报损 = entry_frame_;
  platform::DateBox*& 日期框_报损 = c_.date;
  QPushButton*& 超级按钮_报损转今日 = c_.today;
  QLineEdit*& 编辑框_报损单号 = c_.number;
  QPushButton*& 超级按钮_报损新单号 = c_.new_number;
  platform::ComboBox*& 组合框_报损部门 = c_.department;
  QPushButton*& 超级按钮_打开报损部门 = c_.open_department;
  platform::ComboBox*& 组合框_报损人员 = c_.person;
  QPushButton*& 超级按钮_打开报损人员 = c_.open_person;
  platform::ComboBox* 组合框_报损原因 = nullptr;
  QLineEdit*& 编辑框_报损试剂名称 = c_.name;
  QLineEdit*& 编辑框_报损数量 = c_.quantity;
  QLineEdit*& 编辑框_报损单位 = c_.unit;
  QLineEdit*& 编辑框_报损价格显示 = c_.price;
  QPushButton* 超级按钮_确定报损 = nullptr;
  QPushButton* 超级按钮_撤消报损 = nullptr;
  QPushButton* 超级按钮_修改报损 = nullptr;

  // Search frame.
  QFrame*& 外形框_报损试剂检索 = search_frame_;
  QFrame*& 外形框_报损试剂检索标题 = search_strip_;
  QLineEdit*& 编辑框_报损试剂拼音检索 = c_.search;
  QPushButton* 超级按钮_检索已过期试剂1 = nullptr;
  QPushButton* 超级按钮_检索将过期试剂 = nullptr;
  QLineEdit* 编辑框_过期时间 = nullptr;
  platform::Grid*& 高级表格_报损检索 = c_.search_grid;

  // Slip band.
  QPushButton*& 按钮_报损扩展收缩 = slip_panel_.button;
  QLabel*& 标签_报损试剂信息 = c_.caption;
  QPushButton*& 超级按钮_打印报损单 = c_.print;
  QPushButton*& 超级按钮_导出报损数据 = c_.export_slip;
  QFrame*& 外形框_报损单号控制 = slip_panel_.panel;
  QLabel*& 标签_按报损单号 = slip_panel_.organisation_label;
  platform::ComboBox*& 组合框_报损单号组织 = slip_panel_.organisation;
  platform::Tree*& 树型框_报损单号扩展 = slip_panel_.tree;
  platform::Grid*& 高级表格_报损信息 = slip_panel_.grid;

 private:
  void create_controls();
  void connect_controls();
  void lay_out(const QSize& page);
  // Writes off the current batch; true when it was written.
  enum class LossPath { Barcode, Confirmed };
  bool write_loss(LossPath path);

  QStringList slip_row(int n, const SlipLine& line) const override;
  void mark_slip_rows(const std::vector<SlipLine>& lines) override;
  void clear_slip_grid() override { set_slip_columns(); }
  void draw_by_barcode() override { write_loss_by_barcode(); }
  void quantity_entered() override;
  bool page_key(QObject* watched, int key) override;
  void edit_slip_line() override { edit_loss_movement(); }
};

}  // namespace issuing
