#pragma once
// A department leader's warnings on the department's own stock: expired and near-expiry
// batches, and reagents issued to the department of which it holds no batch.
#include "platform/banded_dialog.h"
#include "platform/database.h"

class QLabel;

namespace platform {
class Grid;
class Tree;
}  // namespace platform

namespace stock {

class DepartmentWarningWindow : public platform::BandedDialog {
  Q_OBJECT
 public:
  explicit DepartmentWarningWindow(QWidget* parent = nullptr);

  // False when the connection could not be opened (the window has then closed itself).
  bool connected() const { return connected_; }

  void department_warning_window_created();
  void layout_department_warning_title();
  // Every size change, the first when the window is shown: places the controls; the first also
  // builds the tree, which shows the expired list.
  void layout_department_warning_window();
  void fill_department_warning_tree();
  void show_department_warning_list();
  void set_department_expiry_columns();
  void show_department_zero_stock();

  platform::Tree* 树型框_警示信息 = nullptr;
  QLabel* 标签_警示信息提示 = nullptr;
  platform::Grid* 高级表格1 = nullptr;

  platform::Database 外部数据库1;

 protected:
  void layout_band() override;

 private:
  bool connected_ = false;
  bool filled_ = false;
};

// The department window's menu item "警示窗口": the window modally, without an owner.
void open_department_warning_window();

// After the department window's creation: when the user's department has a warning, opens the
// window in front of owner (once owner is shown), not modal, and returns it (it deletes itself
// when closed); nullptr otherwise. The laboratory's start-up switch plays no part.
DepartmentWarningWindow* open_department_warnings_at_start(const platform::Database& db, QWidget* owner);

}  // namespace stock
