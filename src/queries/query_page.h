#pragma once
#include <QWidget>
#include <optional>

#include "core/main_frame.h"
#include "core/page.h"
#include "movements/slip_numbers.h"
#include "queries/stock_query_data.h"

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace platform {
class ComboBox;
class DateBox;
class Grid;
class Tree;
}  // namespace platform

namespace queries {

struct GridLayout;
class MovementListing;
class ChartSubpage;
class GeneralLedgerPane;
class ReagentLedgerPane;

// Page 5 of the main window: seven sub-pages chosen by radio buttons. The receiving, issuing and
// loss sub-pages share one movement pane: a tree of years, months and groupings on one tab,
// the criteria on the other, and one grid with a caption beside them. The stock sub-page has a
// tree of stock views beside its own grid. The general-ledger and reagent-ledger sub-pages are
// panes of their own on their tabs.
class QueryPage : public QWidget, public core::Page {
  Q_OBJECT
 public:
  explicit QueryPage(core::MainFrame& frame, QWidget* parent = nullptr);

  // As a page of the main window.
  void page_setup() override { query_page_setup(); }
  void enter_page() override;
  void relayout() override;

  // The frame: labels, the radio strip and the sub-page area, and the tips when asked for.
  void query_page_setup();
  void show_query_page_tips();

  void setup_inbound_query_subpage();
  void setup_outbound_query_subpage();
  void setup_loss_query_subpage();
  void setup_stock_query_subpage();
  void setup_general_ledger_subpage();
  void setup_reagent_ledger_subpage();
  void setup_chart_subpage();

  // Criteria.
  // False when a list could not be read; the caller tells the user.
  bool fill_query_criteria_lists();
  // Tells the user that the criteria lists could not be read, unless the tree said it already.
  void report_unread_lists(bool read);
  void search_query_reagents_by_pinyin();
  void run_movement_query();
  void build_movement_query();
  void setup_movement_query_grid();

  // Tree.
  void build_movement_query_tree();
  void expand_movement_query_tree(int index);
  void show_movement_tree_node();

  void layout_movement_pane();
  void save_movement_query_widths();

  // Stock sub-page.
  void rebuild_stock_query_tree(int tab);
  void expand_stock_query_node(int item);
  void run_stock_query_node();
  void run_stock_detail_view(StockDetailView view, const QString& item_text = {}, qint64 key = 0);
  void run_reagent_stock_list(ReagentStockList list);

  // The movement kind of the selected radio; none while a sub-page 4 to 7 is chosen.
  std::optional<movements::MovementKind> selected_kind() const;
  // The exact totals of the amounts the movement grid and the stock grid list (their captions'
  // figures), for the reports printed from them.
  std::optional<double> movement_total() const { return movement_total_; }
  std::optional<double> stock_total() const { return stock_total_; }
  // What a tree node's listing covers (node_report): the text of the report title's brackets and
  // the conditions it was listed by; empty while the grid holds the criteria's listing, whose
  // period is the period buttons' and whose conditions are the four lists'.
  const QString& listed_period() const { return listed_period_; }
  const QString& listed_conditions() const { return listed_conditions_; }

  // Category strip.
  QFrame* 外形框_查询类别 = nullptr;
  QRadioButton* 单选框_入库查询 = nullptr;
  QRadioButton* 单选框_出库查询 = nullptr;
  QRadioButton* 单选框_报损查询 = nullptr;
  QRadioButton* 单选框_库存查询 = nullptr;
  QRadioButton* 单选框_总账查询 = nullptr;
  QRadioButton* 单选框_试剂台账 = nullptr;
  QRadioButton* 单选框_图文报表 = nullptr;
  QTabWidget* 高级选择夹_查询 = nullptr;

  // Movement pane.
  QTabWidget* 高级选择夹_出入库查询 = nullptr;
  QFrame* 外形框_查询出入库 = nullptr;
  QLabel* 标签_查询方式 = nullptr;
  platform::ComboBox* 组合框_出入库查询组织方式 = nullptr;
  platform::Tree* 树型框_出入库查询 = nullptr;
  QLabel* 标签_查询信息 = nullptr;
  platform::Grid* 高级表格_出入库查询 = nullptr;

  // Criteria.
  QFrame* 外形框_查询选项 = nullptr;
  QRadioButton* 单选框_今天 = nullptr;
  QRadioButton* 单选框_本月 = nullptr;
  QRadioButton* 单选框_上月 = nullptr;
  QRadioButton* 单选框_今年 = nullptr;
  QRadioButton* 单选框_去年 = nullptr;
  QRadioButton* 单选框_不限时间 = nullptr;
  QRadioButton* 单选框_自定义时间 = nullptr;
  platform::DateBox* 日期框_起始时间 = nullptr;
  platform::DateBox* 日期框_终止时间 = nullptr;
  platform::ComboBox* 组合框_试剂供应商 = nullptr;
  platform::ComboBox* 组合框_试剂生产厂家 = nullptr;
  QLineEdit* 编辑框_试剂查询名称检索拼音 = nullptr;
  platform::ComboBox* 组合框_试剂名称 = nullptr;
  QCheckBox* 选择框_出入库检索 = nullptr;
  platform::ComboBox* 组合框_试剂组别 = nullptr;
  QPushButton* 按钮_确定查询 = nullptr;
  QPushButton* 按钮_打印查询报表 = nullptr;
  QPushButton* 按钮_导出入出库查询信息 = nullptr;

  // Stock sub-page.
  QFrame* 外形框_库存查询选项 = nullptr;
  QTabWidget* 高级选择夹_库存查询 = nullptr;
  QFrame* 外形框_库存查询控制 = nullptr;
  platform::Tree* 树型框_库存查询 = nullptr;
  QPushButton* 超级按钮_打印库存报表 = nullptr;
  QPushButton* 超级按钮_导出库存查询报表 = nullptr;
  QLabel* 标签_查询库存信息 = nullptr;
  platform::Grid* 高级表格_库存查询 = nullptr;

  // Chart sub-page (tab 4).
  ChartSubpage* chart_subpage = nullptr;
  // Ledger sub-pages (tabs 2 and 3).
  GeneralLedgerPane* general_ledger = nullptr;
  ReagentLedgerPane* reagent_ledger = nullptr;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Which layout the movement grid holds, so that a width change is saved where it belongs.
  enum class GridHolds { Nothing, Criteria, TreeListing };

  void create_controls();
  void create_criteria_controls();
  void create_stock_controls(QWidget* tab);
  void build_common_stock_tree();
  void build_category_stock_tree();
  void prepare_stock_grid(const QStringList& headers, const QString& list_key, const QString& default_widths);
  void connect_controls();
  void movement_radio_clicked(void (QueryPage::*setup)());
  void setup_movement_subpage(movements::MovementKind kind, int number);
  void record_subpage(int number, int kind, int tab);
  void place_tree_frame();
  // Puts the grid into a layout with its header row only.
  void prepare_grid(const GridLayout& layout);
  // Lists the rows in the grid (criteria or tree layout of the kind); returns their amounts' total,
  // summed exactly.
  std::optional<double> fill_grid(MovementListing rows, movements::MovementKind kind, bool criteria);

  core::MainFrame& frame_;
  GridHolds grid_holds_ = GridHolds::Nothing;
  movements::MovementKind grid_kind_ = movements::MovementKind::Receiving;
  bool stock_grid_holds_view_ = false;
  std::optional<double> movement_total_ = 0.0;
  QString listed_period_;
  QString listed_conditions_;
  std::optional<double> stock_total_ = 0.0;
  bool tree_unread_ = false;  // the movement tree's last build could not read its years, and said so
};

}  // namespace queries
