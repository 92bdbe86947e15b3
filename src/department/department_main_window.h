#pragma once
// The department leaders' window: a frame of the main window's kind with five pages of its own
// (the pages come with the department subsystem) and a settings menu.
#include <QWidget>

#include "platform/database.h"

class QFrame;
class QLabel;
class QMenu;
class QTabWidget;
class QToolButton;

namespace department {

class DepartmentMainWindow : public QWidget {
  Q_OBJECT
 public:
  explicit DepartmentMainWindow(QWidget* parent = nullptr);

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
  QMenu* settings_menu() const { return 设置菜单; }

  QFrame* 外形框_窗口上 = nullptr;
  QLabel* 标签_上左 = nullptr;
  QLabel* 标签_上中 = nullptr;
  QLabel* 标签_上右 = nullptr;
  QLabel* 标签_申领入库 = nullptr;
  QLabel* 标签_耗损出库 = nullptr;
  QLabel* 标签_部门库存 = nullptr;
  QLabel* 标签_采购订单 = nullptr;
  QLabel* 标签_温度记录 = nullptr;
  QLabel* 标签_软件设置 = nullptr;
  QLabel* 透明标签 = nullptr;
  QToolButton* 图形按钮_最小化 = nullptr;
  QToolButton* 图形按钮_关闭 = nullptr;
  QLabel* 标签_左中 = nullptr;
  QLabel* 标签_右中 = nullptr;
  QFrame* 外形框_界面 = nullptr;
  QTabWidget* 高级选择夹_界面 = nullptr;
  QFrame* 外形框_窗口下 = nullptr;
  QLabel* 标签_下中 = nullptr;
  QLabel* 透明标签_当前用户 = nullptr;
  QLabel* 透明标签_时间提示 = nullptr;
  QMenu* 设置菜单 = nullptr;
  platform::Database 外部数据库1;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QList<QLabel*> page_labels() const;
  void layout_for(const QSize& size);
  void set_selected_label(QLabel* selected);

  bool ready_ = false;
  int current_page_ = 1;
};

}  // namespace department
