#pragma once
// The laboratory's main window: a frame drawn from pictures around one tab control whose eight
// pages are switched by the page labels of the top band, as one table of label, tab and page.
#include <functional>
#include <memory>
#include <vector>

#include "core/main_frame.h"
#include "core/page.h"
#include "labels_climate/label_printing.h"
#include "platform/print_table.h"
#include "printing/slip_prints.h"
#include "shell/banded_window.h"
#include "shell/page_shelf.h"

class QFrame;
class QLabel;
class QMenu;
class QSystemTrayIcon;
class QToolButton;

namespace issuing {
class IssuingPage;
class LossPage;
}
namespace receiving {
class InboundPage;
}
namespace queries {
class QueryPage;
}
namespace purchasing {
class PurchasePage;
}
namespace core {
class ReadAgain;
}

namespace shell {

class MainWindow : public BandedWindow {
  Q_OBJECT
 public:
  explicit MainWindow(QWidget* parent = nullptr);
  ~MainWindow() override;

  // The window's frame and its receiving page, laid out on the work area, not shown: nothing of
  // the store is read. The login builds it while the password is checked;
  // main_window_created() builds it when nothing has.
  void build_main_window();
  // The created steps; false (after the warning, the window closed) when the database cannot
  // be opened.
  bool main_window_created();


  void show_current_user();
  void layout_main_window();
  void fit_main_window_to_work_area();
  void toggle_main_window_size();

  // Entering a page by its label, as a click on the label does.
  void enter_page(QLabel* label);

  void minimise_main_window_to_tray();
  void show_tray_menu();
  void restore_main_window_from_tray();
  void check_warnings_at_start();

  // Windows of the settings menu that other subsystems provide; the items have checked the rights.
  void open_lookup_field_window();
  void open_partner_window(bool manufacturers);

  // The slip pages' print menus, popped up at the mouse, and their items.
  void show_inbound_print_menu();
  void show_outbound_print_menu();
  void show_loss_print_menu();
  void print_compact_inbound_slip();
  void print_landscape_inbound_slip();
  void print_outbound_slip();
  void print_loss_slip();
  // The settings window on the report tab with the report's header and footer; no right needed.
  void open_inbound_print_settings();
  void open_outbound_print_settings();
  void open_loss_print_settings();
  void open_purchase_print_settings();
  // The workbook exports of the slip pages, the purchase order and the query page's movement
  // and stock grids; each checks its right and its grid.
  void export_inbound_slip();
  void export_outbound_slip();
  void export_loss_slip();
  void export_purchase_order();
  void export_movement_query();
  void export_stock_query();
  void export_general_ledger();
  void export_consumption_summary();
  void export_reagent_ledger();
  // The query page's report prints.
  void print_movement_query_report();
  void print_stock_report();
  void print_general_ledger();
  void print_reagent_ledger();
  void print_consumption_summary();
  // The purchase page's order form, from the menu "采购报表打印".
  void print_purchase_order();
  void show_purchase_print_menu();

  receiving::InboundPage* inbound_page() const { return inbound_page_; }
  // The page behind its label, made when it is first entered or asked for.
  issuing::IssuingPage* issuing_page();
  issuing::LossPage* loss_page();
  queries::QueryPage* query_page();
  purchasing::PurchasePage* purchase_page();
  QMenu* tray_menu() const { return 托盘菜单; }
  QSystemTrayIcon* tray_icon() const { return 托盘图标; }

  // The frame's shared controls are BandedWindow's; these are the main window's own.
  QLabel* 标签_试剂入库 = nullptr;
  QLabel* 标签_试剂出库 = nullptr;
  QLabel* 标签_试剂报损 = nullptr;
  QLabel* 标签_试剂采购 = nullptr;
  QLabel* 标签_报表查询 = nullptr;
  QLabel* 标签_条码打印 = nullptr;
  QLabel* 标签_温度湿度 = nullptr;
  QLabel* 标签_软件设置 = nullptr;
  QLabel* 透明标签_LOGO = nullptr;
  QToolButton* 图形按钮_还原 = nullptr;
  QLabel* 标签_下左 = nullptr;
  QLabel* 标签_下中 = nullptr;
  QLabel* 标签_下右 = nullptr;
  QLabel* 透明标签_底部提示信息 = nullptr;
  labels_climate::LabelPanel* 画板1 = nullptr;  // the barcode page takes it in
  QMenu* 托盘菜单 = nullptr;
  QMenu* 网站菜单 = nullptr;
  QSystemTrayIcon* 托盘图标 = nullptr;
  QMenu* 打印入库单菜单 = nullptr;    // "打印入库单"
  QMenu* 出库报表打印菜单 = nullptr;  // "出库报表打印"
  QMenu* 报损报表打印菜单 = nullptr;  // "报损报表打印"
  QMenu* 采购报表打印菜单 = nullptr;  // "采购报表打印"
  // The print table every report of this window is built in.
  platform::PrintTable 数据源_打印;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void build_frame();
  void build_settings_menu();
  void build_tray_menu();
  void build_web_menu();
  void build_print_menus();
  void open_print_settings(int settings_report_index);
  void layout_for(const QSize& size) override;
  void rerun_current_page_setup();
  void install_pages();

  // One row per page label, in the order of the labels; program_values().current_main_page is
  // the row's number (first row 1). A login makes only the receiving page it shows.
  PageShelf pages_;
  // The page of type T behind the label, made if need be.
  template <typename T>
  T* page_behind(QLabel* MainWindow::*label);
  receiving::InboundPage* inbound_page_ = nullptr;
  // A page whose set-up could not read it all sets itself up again (after another workstation's
  // restore, or once the server answers).
  core::ReadAgain* pages_read_again_;
  bool built_ = false;
};

// " 当前用户：<unit>[<user>]"
QString current_user_text();
// Puts that text into the label; when it does not fit, the unit's name is shortened with "…" so
// that the user's name still shows, and the whole text is the tip.
void show_current_user_text(QLabel& label);

// The receiving page's ports to the catalogue windows, which open over `owner`. The page has
// checked the rights and set the hand-over values before it calls them.
void wire_inbound_page(receiving::InboundPage& page, QWidget& owner);
// The issuing page's port to the lookup-value editor, and its controls not built yet disabled.
void wire_issuing_page(issuing::IssuingPage& page, QWidget& owner);
// The loss page's port to the lookup-value editor, and its controls not built yet disabled.
void wire_loss_page(issuing::LossPage& page, QWidget& owner);
// The purchase page's export port, and its controls whose parts are not built yet disabled.
void wire_purchase_page(purchasing::PurchasePage& page, QWidget& owner);
// The query page's export buttons, and its controls whose work belongs to parts not built yet.
void wire_query_page(queries::QueryPage& page, QWidget& owner);
// The reagent editor, modal over `owner` (the caller has checked the right).
void open_reagent_editor(QWidget* owner);

}  // namespace shell
