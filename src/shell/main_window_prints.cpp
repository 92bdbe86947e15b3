// The main window's print menus, and the prints and exports it runs for its pages, which read
// what the pages list.
#include <QAction>
#include <QCheckBox>
#include <QCursor>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <utility>

#include "admin/settings_window.h"
#include "core/program_values.h"
#include "issuing/issuing_page.h"
#include "issuing/loss_page.h"
#include "platform/combo.h"
#include "platform/date_box.h"
#include "platform/grid.h"
#include "platform/tree.h"
#include "printing/ledger_prints.h"
#include "printing/purchase_order_prints.h"
#include "printing/query_report_prints.h"
#include "printing/workbook_exports.h"
#include "purchasing/purchase_page.h"
#include "queries/general_ledger_pane.h"
#include "queries/query_page.h"
#include "queries/reagent_ledger_pane.h"
#include "receiving/inbound_page.h"
#include "shell/main_window.h"
#include "shell/start.h"

namespace shell {

// Builds the four print menus from tables that pair an item's caption with the member function it
// runs. The show functions further down use the stored pointers directly, so this has to run
// before any of them is called. To add an item, add one row to its table; no separate connect is
// needed.
void MainWindow::build_print_menus() {
  struct Item {
    const char* text;
    // Handlers take no arguments; Qt drops the checked flag that triggered carries when the
    // receiving function has no parameter for it.
    void (MainWindow::*run)();
  };
  auto menu = [this](const char* caption, std::initializer_list<Item> items) {
    // The window is the menu's parent and the menu is the parent of its actions, so Qt deletes
    // them all with the window and nothing here frees them.
    auto* m = new QMenu(QString::fromUtf8(caption), this);
    // Menus and actions carry their own caption as object name, so changing a caption also changes
    // the name by which a lookup such as findChild would find it.
    m->setObjectName(m->title());
    for (const Item& item : items) {
      QAction* action = m->addAction(QString::fromUtf8(item.text));
      action->setObjectName(action->text());
      connect(action, &QAction::triggered, this, item.run);
    }
    return m;
  };
  打印入库单菜单 = menu("打印入库单", {{"打印精简版入库单", &MainWindow::print_compact_inbound_slip},
                                       {"打印横向版入库单", &MainWindow::print_landscape_inbound_slip},
                                       {"入库报表打印设置", &MainWindow::open_inbound_print_settings}});
  出库报表打印菜单 = menu("出库报表打印", {{"打印试剂出库报表", &MainWindow::print_outbound_slip},
                                           {"出库报表打印设置", &MainWindow::open_outbound_print_settings}});
  报损报表打印菜单 = menu("报损报表打印", {{"打印试剂报损报表", &MainWindow::print_loss_slip},
                                           {"报损报表打印设置", &MainWindow::open_loss_print_settings}});
  采购报表打印菜单 = menu("采购报表打印", {{"打印试剂采购报表", &MainWindow::print_purchase_order},
                                           {"采购报表打印设置", &MainWindow::open_purchase_print_settings}});
}

// popup() returns at once instead of waiting for a choice as exec() does; the chosen item runs
// later through its triggered connection.
void MainWindow::show_inbound_print_menu() { 打印入库单菜单->popup(QCursor::pos()); }
void MainWindow::show_outbound_print_menu() { 出库报表打印菜单->popup(QCursor::pos()); }

void MainWindow::show_loss_print_menu() { 报损报表打印菜单->popup(QCursor::pos()); }
void MainWindow::show_purchase_print_menu() { 采购报表打印菜单->popup(QCursor::pos()); }

// The accessor makes the page if it is not there yet, and a null result ends the call without a
// message. The total passed is the page's own listed total, and the check box state goes along as
// a flag for leaving the amounts out.
void MainWindow::print_purchase_order() {
  if (purchasing::PurchasePage* p = purchase_page())
    printing::print_purchase_order(外部数据库1, 数据源_打印, *p->高级表格_试剂采购, p->listed_total(),
                                   p->选择框_不打印金额->isChecked(), this);
}

namespace {

// Both inbound layouts read their slip through this one function, so they differ only in the
// SlipKind handed to print_slip. A control added to the source here reaches both.
printing::SlipSource inbound_slip_source(const receiving::InboundPage& p) {
  return printing::read_slip_source(*p.高级表格_入库信息, *p.按钮_入库扩展收缩, *p.树型框_入库单号扩展,
                                    *p.组合框_入库单号组织, *p.编辑框_入库单号, p.inbound_total());
}

}  // namespace

// Tests the stored pointer, since the receiving page is built with the window and not on demand;
// before that, the call does nothing.
void MainWindow::print_compact_inbound_slip() {
  if (inbound_page_)
    printing::print_slip(printing::SlipKind::CompactInbound, 外部数据库1, 数据源_打印,
                         inbound_slip_source(*inbound_page_), this);
}

void MainWindow::print_landscape_inbound_slip() {
  if (inbound_page_)
    printing::print_slip(printing::SlipKind::LandscapeInbound, 外部数据库1, 数据源_打印,
                         inbound_slip_source(*inbound_page_), this);
}

// Same steps as the inbound prints, but the page comes from an accessor that can make it, so the
// pointer is fetched once and tested before its controls are read.
void MainWindow::print_outbound_slip() {
  issuing::IssuingPage* p = issuing_page();
  if (!p) return;
  printing::print_slip(printing::SlipKind::Outbound, 外部数据库1, 数据源_打印,
                       printing::read_slip_source(*p->高级表格_出库信息, *p->按钮_出库扩展收缩, *p->树型框_出库单号扩展,
                                                  *p->组合框_出库单号组织, *p->编辑框_出库单号, p->outbound_total()),
                       this);
}

void MainWindow::print_loss_slip() {
  issuing::LossPage* p = loss_page();
  if (!p) return;
  printing::print_slip(printing::SlipKind::Loss, 外部数据库1, 数据源_打印,
                       printing::read_slip_source(*p->高级表格_报损信息, *p->按钮_报损扩展收缩, *p->树型框_报损单号扩展,
                                                  *p->组合框_报损单号组织, *p->编辑框_报损单号, p->loss_total()),
                       this);
}

// The export source takes four controls: grid, expand button, slip tree and slip number box. The
// organisation list and the total that the print passes are not part of it.
void MainWindow::export_inbound_slip() {
  if (receiving::InboundPage* p = inbound_page_)
    printing::export_slip(printing::SlipExportKind::Inbound, 外部数据库1,
                          printing::read_slip_export_source(*p->高级表格_入库信息, *p->按钮_入库扩展收缩,
                                                            *p->树型框_入库单号扩展, *p->编辑框_入库单号),
                          this);
}

void MainWindow::export_outbound_slip() {
  if (issuing::IssuingPage* p = issuing_page())
    printing::export_slip(printing::SlipExportKind::Outbound, 外部数据库1,
                          printing::read_slip_export_source(*p->高级表格_出库信息, *p->按钮_出库扩展收缩,
                                                            *p->树型框_出库单号扩展, *p->编辑框_出库单号),
                          this);
}

void MainWindow::export_loss_slip() {
  if (issuing::LossPage* p = loss_page())
    printing::export_slip(printing::SlipExportKind::Loss, 外部数据库1,
                          printing::read_slip_export_source(*p->高级表格_报损信息, *p->按钮_报损扩展收缩,
                                                            *p->树型框_报损单号扩展, *p->编辑框_报损单号),
                          this);
}

// Run by the purchase page's toolbars after their checks.
void MainWindow::export_purchase_order() {
  purchasing::PurchasePage* p = purchase_page();
  if (!p) return;
  const purchasing::RollUpMenu& menu = *p->卷帘式菜单_采购;
  const platform::Tree& orders = *p->树型框_采购历史订单;
  // The tab index goes along with both captions, that of the roll-up menu's current item and that
  // of the history tree's current item; no choice between them is made here.
  printing::export_purchase_order(
      外部数据库1,
      {p->高级表格_试剂采购, p->高级选择夹_采购订单->currentIndex(),
       menu.item_caption(menu.current_group(), menu.current_group_item()), orders.item_caption(orders.current_item())},
      this);
}

namespace {

// The first checked period button, in the order the movement report and export read them.
printing::ExportPeriod checked_period(const queries::QueryPage& p) {
  using printing::ExportPeriod;
  const std::pair<QRadioButton*, ExportPeriod> periods[] = {
      {p.单选框_上月, ExportPeriod::LastMonth},  {p.单选框_本月, ExportPeriod::ThisMonth},
      {p.单选框_今天, ExportPeriod::Today},      {p.单选框_今年, ExportPeriod::ThisYear},
      {p.单选框_去年, ExportPeriod::LastYear},   {p.单选框_自定义时间, ExportPeriod::Custom},
      {p.单选框_不限时间, ExportPeriod::AllTime}};
  for (const auto& [radio, period] : periods)
    if (radio->isChecked()) return period;
  // Reached when no period button is checked. This differs from AllTime, which is returned only
  // when its own button is checked.
  return ExportPeriod::None;
}

// What the export and the report of the movement query both take from the page.
template <typename Source>
Source movement_source(queries::QueryPage& p) {
  // A template, because the export and report sources are separate types that share these five
  // field names; renaming one of them in either type breaks the build here. The grid is stored as
  // a pointer, not copied, so the page must stay alive while the source is used.
  Source source;
  source.grid = p.高级表格_出入库查询;
  source.kind = p.selected_kind();
  source.period = checked_period(p);
  // A date box without a value gives a null QDate, not today's date, so whatever takes the source
  // must be ready for an invalid date at either end.
  source.from = p.日期框_起始时间->date().value_or(QDate());
  source.to = p.日期框_终止时间->date().value_or(QDate());
  return source;
}

// A condition list's chosen item; empty on its first item, which stands for no condition.
QString chosen_condition(const platform::ComboBox& list) {
  // Index 0 and index -1 (nothing selected) both give an empty string; index 2, for example, gives
  // the text of the third item.
  return list.current_index() > 0 ? list.item_text(list.current_index()) : QString();
}

}  // namespace

void MainWindow::export_movement_query() {
  queries::QueryPage* p = query_page();
  if (!p) return;
  auto source = movement_source<printing::MovementExportSource>(*p);
  printing::export_movement_query(source, this);
}

// Fills the part shared with the export first, then adds what only the report takes: the four
// chosen conditions, the total and the listed conditions. The listed period is passed separately,
// beside the period read from the buttons.
void MainWindow::print_movement_query_report() {
  queries::QueryPage* p = query_page();
  if (!p) return;
  auto source = movement_source<printing::MovementReportSource>(*p);
  source.supplier = chosen_condition(*p->组合框_试剂供应商);
  source.group = chosen_condition(*p->组合框_试剂组别);
  source.reagent = chosen_condition(*p->组合框_试剂名称);
  source.maker = chosen_condition(*p->组合框_试剂生产厂家);
  source.total = p->movement_total();
  source.listed_conditions = p->listed_conditions();
  printing::print_movement_query_report(数据源_打印, source, this, p->listed_period());
}

// The title comes from the shared program values, the same field the stock export reads, so print
// and workbook carry the same title as long as it is not changed in between.
void MainWindow::print_stock_report() {
  if (queries::QueryPage* p = query_page())
    printing::print_stock_report(数据源_打印, *p->高级表格_库存查询, core::program_values().stock_report_title,
                                 p->stock_total(), this);
}

// Unlike the print, this also passes the current grid mode from the program values, and no total.
void MainWindow::export_stock_query() {
  if (queries::QueryPage* p = query_page())
    printing::export_stock_query(*p->高级表格_库存查询, core::program_values().query_grid_mode,
                                 core::program_values().stock_report_title, this);
}

// Takes the ledger choice as the text shown in the list, and both dates as null QDates when their
// boxes are empty.
void MainWindow::export_general_ledger() {
  queries::QueryPage* p = query_page();
  if (!p) return;
  const queries::GeneralLedgerPane& g = *p->general_ledger;
  printing::export_general_ledger(*g.高级表格_总账查询, g.组合框_总账查询->currentText(),
                                  g.日期框_起始时间_总账->date().value_or(QDate()),
                                  g.日期框_终止时间_总账->date().value_or(QDate()), this);
}

void MainWindow::export_consumption_summary() {
  queries::QueryPage* p = query_page();
  if (!p) return;
  const queries::GeneralLedgerPane& g = *p->general_ledger;
  QString selected;
  // The checked button's caption is itself the value passed on, so rewording a button changes what
  // the export receives. With none checked, selected stays empty.
  for (const QRadioButton* radio : {g.单选框_按月汇总, g.单选框_按部门汇总, g.单选框_按月份及部门明细汇总})
    if (radio->isChecked()) {
      selected = radio->text();
      break;
    }
  printing::export_consumption_summary(*g.高级表格_总账查询, g.组合框_查询年度->currentText(),
                                       core::program_values().ledger_grouping, selected, this);
}

// The tree's current item supplies the caption passed with the grid; the reagent's details that
// the print adds are not taken here.
void MainWindow::export_reagent_ledger() {
  queries::QueryPage* p = query_page();
  if (!p) return;
  const queries::ReagentLedgerPane& r = *p->reagent_ledger;
  printing::export_reagent_ledger(*r.高级表格_试剂台账,
                                  r.树型框_试剂台账->item_caption(r.树型框_试剂台账->current_item()), this);
}

// Reads the same grid, choice and dates as the export, and adds the amounts the pane supplies.
void MainWindow::print_general_ledger() {
  queries::QueryPage* p = query_page();
  if (!p) return;
  const queries::GeneralLedgerPane& g = *p->general_ledger;
  printing::print_general_ledger(
      数据源_打印,
      {g.高级表格_总账查询, g.组合框_总账查询->currentText(), g.日期框_起始时间_总账->date().value_or(QDate()),
       g.日期框_终止时间_总账->date().value_or(QDate()), g.general_ledger_amounts()},
      this);
}

void MainWindow::print_consumption_summary() {
  queries::QueryPage* p = query_page();
  if (!p) return;
  const queries::GeneralLedgerPane& g = *p->general_ledger;
  // Stays None when no summary button is checked, and the print is still called with it. The
  // buttons are tested in the same order as in the export, which passes the caption where this
  // passes an enum value.
  printing::SummaryMode mode = printing::SummaryMode::None;
  if (g.单选框_按月汇总->isChecked())
    mode = printing::SummaryMode::ByMonth;
  else if (g.单选框_按部门汇总->isChecked())
    mode = printing::SummaryMode::ByDepartment;
  else if (g.单选框_按月份及部门明细汇总->isChecked())
    mode = printing::SummaryMode::ByMonthAndDepartment;
  printing::print_consumption_summary(
      数据源_打印, {g.高级表格_总账查询, mode, core::program_values().ledger_grouping, g.summary_year()}, this);
}

void MainWindow::print_reagent_ledger() {
  queries::QueryPage* p = query_page();
  if (!p) return;
  const queries::ReagentLedgerPane& r = *p->reagent_ledger;
  // The last field is true when the period list stands on its first item or has no selection:
  // index 0 or -1 gives true, index 1 gives false.
  printing::print_reagent_ledger(
      数据源_打印,
      {r.高级表格_试剂台账, r.树型框_试剂台账->item_caption(r.树型框_试剂台账->current_item()),
       r.标签_台账试剂名称->text(), r.标签_台账试剂规格->text(), r.标签_台账试剂单位->text(),
       r.标签_台账试剂生产厂家->text(), r.组合框_台账周期->current_index() <= 0},
      this);
}

// Shared by the four settings items, which differ only in the report number. Two callbacks go with
// the call: one rewrites this window's current-user label, the other is quit_program. The first
// captures this, so the window must still exist whenever it runs.
void MainWindow::open_print_settings(int settings_report_index) {
  // Modal with no owner window, on the report tab.
  admin::open_settings_window(nullptr, 1, settings_report_index,
                              {[this] { show_current_user_text(*透明标签_当前用户); }, &quit_program});
}

// The numbers 1 to 4 select inbound, outbound, loss and purchase in the settings window, so they
// must stay in step with the report order used there.
void MainWindow::open_inbound_print_settings() { open_print_settings(1); }
void MainWindow::open_outbound_print_settings() { open_print_settings(2); }
void MainWindow::open_loss_print_settings() { open_print_settings(3); }
void MainWindow::open_purchase_print_settings() { open_print_settings(4); }

}  // namespace shell
