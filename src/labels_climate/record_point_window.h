#pragma once
// Adding a record point (RecordPointWindow) and renaming one (rename_record_point).
#include "core/write_gate.h"
#include "platform/banded_dialog.h"
#include "platform/database.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace platform {
class ComboBox;
}

namespace labels_climate {

// Who opened the window: the main window lets the user choose any department; the department
// window fixes the leader's own.
enum class RecordPointOpener { Main, Department };

// The page that lists the points and their readings: where to look after a save whose answer the
// network lost.
inline const QString kClimatePageName = QStringLiteral("温度记录");

class RecordPointWindow : public platform::BandedDialog {
  Q_OBJECT
 public:
  explicit RecordPointWindow(RecordPointOpener opener, QWidget* parent = nullptr);

  bool connected() const { return connected_; }

  void record_point_window_created();
  // The departments and persons to choose from.
  void fill_record_point_choices();
  void add_record_point();

  platform::ComboBox* 组合框_工作部门 = nullptr;
  QLineEdit* 编辑框1 = nullptr;
  platform::ComboBox* 组合框_责任人 = nullptr;
  QPushButton* 按钮_保存新增 = nullptr;
  QPushButton* 按钮2 = nullptr;

  platform::Database 外部数据库1;

 private:
  RecordPointOpener opener_;
  core::WriteGate write_gate_;
  bool connected_ = false;
};

// Loads RecordPointWindow modally over owner.
void open_record_point_window(RecordPointOpener opener, QWidget* owner);

// Asks for the point's new name and writes it; true when it was renamed (the caller refills its
// list of points).
bool rename_record_point(platform::Database& db, int point_id, int department_id, const QString& initial,
                         QWidget* parent);

}  // namespace labels_climate
