#pragma once
// The department leaders' window: a frame of the main window's kind with five pages of its own
// (the pages come with the department subsystem) and a settings menu.
#include <memory>

#include "platform/print_table.h"
#include "shell/banded_window.h"

class QLabel;

namespace labels_climate {
class ClimatePage;
}

namespace shell {

class DepartmentMainWindow : public shell::BandedWindow {
  Q_OBJECT
 public:
  explicit DepartmentMainWindow(QWidget* parent = nullptr);
  ~DepartmentMainWindow() override;

  // Opens the connection and shows the first page; false (after the warning, the window closed)
  // when the database cannot be opened.
  bool department_main_window_created();

  void layout_department_window();
  void fit_department_window_to_work_area();
  // Pages 1-5: 申领入库, 耗损出库, 部门库存, 采购订单, 温度记录.
  void show_department_page(int page);
  void show_department_settings_menu();
  void open_department_warnings_at_start();

  int current_page() const { return current_page_; }
  labels_climate::ClimatePage* climate_page() const { return climate_page_; }

  // The frame's shared controls are BandedWindow's; these are the department window's own.
  QLabel* 标签_申领入库 = nullptr;
  QLabel* 标签_耗损出库 = nullptr;
  QLabel* 标签_部门库存 = nullptr;
  QLabel* 标签_采购订单 = nullptr;
  QLabel* 标签_温度记录 = nullptr;
  QLabel* 标签_软件设置 = nullptr;
  QLabel* 标签_下中 = nullptr;
  // The monthly temperature sheet is built and previewed here.
  platform::PrintTable 数据源_打印报表;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void layout_for(const QSize& size) override;
  void set_selected_label(QLabel* selected);

  // What a page of this window asks of its frame.
  class PageFrame;
  std::unique_ptr<PageFrame> page_frame_;
  labels_climate::ClimatePage* climate_page_ = nullptr;
  int current_page_ = 1;
};

}  // namespace shell
