#pragma once
// The department leaders' window: a frame of the main window's kind whose five pages are
// switched by the page labels of the top band, as one table of label, tab and page, with a
// settings menu and a tray icon of its own.
#include <memory>
#include <vector>

#include "core/main_frame.h"
#include "core/page.h"
#include "platform/print_table.h"
#include "shell/banded_window.h"
#include "shell/page_shelf.h"

class QLabel;
class QSystemTrayIcon;

namespace labels_climate {
class ClimatePage;
}
namespace department {
class RequisitionPage;
class DepartmentStockPage;
}  // namespace department
namespace core {
class ReadAgain;
}

namespace shell {

class DepartmentMainWindow : public shell::BandedWindow {
  Q_OBJECT
 public:
  explicit DepartmentMainWindow(QWidget* parent = nullptr);
  ~DepartmentMainWindow() override;

  // department_window_created: opens the connection and shows the first page; false when the
  // database cannot be opened (after the warning the window has closed and the program ends).
  bool department_main_window_created();


  void layout_department_window();
  void fit_department_window_to_work_area();
  // The title's double click: work area or 1000 x 640, then the shown page (1-4) set up again.
  void toggle_department_window_size();
  // The restore button: the screen less 30 pixels or 1000 x 640; no page is set up again.
  void restore_department_window_size();
  // A page label's click: 1-5 the pages, 6 the settings menu.
  void enter_department_page(int page);
  void show_department_settings_menu();
  void show_department_window_tips();
  void minimise_department_window_to_tray();
  void restore_department_window_from_tray();

  // The pages, made if need be once the connection is open.
  department::RequisitionPage* requisition_page() const;
  department::DepartmentStockPage* stock_page() const;
  labels_climate::ClimatePage* climate_page() const;
  QSystemTrayIcon* tray_icon() const { return 托盘图标; }

  // The frame's shared controls are BandedWindow's; these are the department window's own.
  QLabel* 标签_申领入库 = nullptr;
  QLabel* 标签_耗损出库 = nullptr;
  QLabel* 标签_库存查询 = nullptr;
  QLabel* 标签_采购订单 = nullptr;
  QLabel* 标签_温度记录 = nullptr;
  QLabel* 标签_软件设置 = nullptr;
  QToolButton* 图形按钮_还原 = nullptr;
  QLabel* 标签_下左 = nullptr;
  QLabel* 标签_下中 = nullptr;
  QLabel* 标签_下右 = nullptr;
  QLabel* 透明标签_用户信息 = nullptr;  // the frame's 透明标签_当前用户
  QLabel* 透明标签_底部提示信息 = nullptr;
  QMenu* 软件菜单 = nullptr;            // the frame's 设置菜单
  QSystemTrayIcon* 托盘图标 = nullptr;
  // The monthly temperature sheet is built and previewed here.
  platform::PrintTable 数据源_打印报表;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void layout_for(const QSize& size) override;
  QString status_date_text(const QDate& date) const override;
  void set_window_rect(const QRect& rect);

  // One row per page label in the order of the labels; the row's number (first row 1) is
  // department_page. The settings label's row has no page.
  mutable PageShelf pages_;
  // The page of type T behind the label, made if need be.
  template <typename T>
  T* page_behind(QLabel* DepartmentMainWindow::*label) const;
  // A page whose set-up could not read it all sets itself up again (after another workstation's
  // restore, or once the server answers).
  core::ReadAgain* pages_read_again_;
};

}  // namespace shell
