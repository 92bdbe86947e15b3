#pragma once
// The store's warnings on three pages: stock (expired, near-expiry, below and above the limits,
// zero stock), purchase orders that arrived short, and expired certificates and licences.
#include <QDate>
#include <QSize>
#include <QString>

#include "core/read_again.h"
#include "platform/banded_dialog.h"
#include "platform/database.h"
#include "stock/warning_rules.h"

class QLabel;
class QPushButton;
class QTabWidget;

namespace catalogue {
class PictureBox;
}

namespace platform {
class DateBox;
class Grid;
class Tree;
}  // namespace platform

namespace stock {

// The least size of a warning window: beside its tree, a row's batch as long as batches run, its
// name, specification and maker sharing room enough for the first twelve characters of each, and
// its number, expiry and quantity at `given` px together, the widths their list gives them; no
// wider than `most` (the width the window opens at on a narrower screen).
QSize least_warning_window_size(const QWidget& window, int given, int most);

class WarningWindow : public platform::BandedDialog {
  Q_OBJECT
 public:
  explicit WarningWindow(QWidget* parent = nullptr);

  // False when the connection could not be opened (the window has then closed itself).
  bool connected() const { return connected_; }

  void warning_window_created();
  void layout_warning_window();
  // The user turned to a page.
  void warning_page_changed(int page);

  // Page 0: stock warnings.
  // False when a count could not be read (its brackets stay empty).
  bool fill_warning_tree();
  // Once the day has turned since the counts were read: every count again, then the list shown.
  // The day clock calls it when the day changed.
  void follow_the_day();
  void show_warning_list();
  // False when the list could not be read: the grid keeps its header row alone.
  bool show_expired_list();
  bool show_near_expiry_list();
  // BelowLimit, AboveLimit or ZeroStock: the limit column says which limit is passed.
  bool show_limit_list(WarningClass warning_class);
  void set_expiry_list_columns();
  void set_limit_list_columns();
  void save_warning_list_widths();

  // Page 1: order shortages.
  void set_shortage_grid_columns();
  void fill_shortage_tree();
  void show_shortage_lines();
  bool fill_shortage_lines();  // false when the lines could not be read
  void mark_shortage_arrived();

  // Page 2: expired certificates and licences.
  void fill_certificate_tree();
  void show_expired_certificates();
  void show_expired_reagent_certificates();
  void show_expired_supplier_licences();
  void show_expired_maker_licences();
  void show_chosen_certificate();
  void replace_certificate_picture();
  void save_certificate_info();
  void preview_certificate_picture();
  // The picture path that a save stores: the chosen document's, or the file chosen since.
  const QString& certificate_picture_path() const { return certificate_picture_path_; }

  QTabWidget* 高级选择夹_警示信息 = nullptr;

  platform::Tree* 树型框_警示信息 = nullptr;
  QLabel* 标签_警示信息提示 = nullptr;
  platform::Grid* 高级表格1 = nullptr;

  platform::Tree* 树型框_缺货警示 = nullptr;
  QLabel* 标签_缺货提示 = nullptr;
  platform::Grid* 高级表格_订单缺货 = nullptr;
  QPushButton* 按钮_补齐到货 = nullptr;

  platform::Tree* 树型框_证书过期 = nullptr;
  QLabel* 标签_警示信息提示2 = nullptr;
  platform::Grid* 高级表格_证件过期 = nullptr;
  QLabel* 标签_10 = nullptr;
  catalogue::PictureBox* 图片框_证件 = nullptr;
  QLabel* 标签1 = nullptr;
  platform::DateBox* 日期框1 = nullptr;
  QPushButton* 按钮_更换图片 = nullptr;
  QPushButton* 按钮_保存信息 = nullptr;

  platform::Database 外部数据库1;

 protected:
  void layout_band() override;

 private:
  void build_controls();
  void show_document_list(int kind_number);
  // The chosen document kind (1-9); 0 for the root or none.
  int chosen_document_kind() const;
  // Writes each class's count into its tree item; false when one could not be read.
  bool count_warning_items();

  bool connected_ = false;
  bool quiet_read_failures_ = false;  // a failed read already said for the action in hand
  QString certificate_picture_path_;
  QDate counted_on_;  // the day the stock page's counts were read for
  // After a save whose answer was lost, what it changed is read again once the server answers.
  core::ReadAgain* read_again_ = new core::ReadAgain(this);
};

// The settings menu's "警示窗口": the window modally over owner; returns when it closes.
void open_warning_window(QWidget* owner);

// After the main window's creation: when the start-up switch reads "加载窗口" and a warning
// exists, opens the window in front of owner (once owner is shown), not modal, and returns it
// (it deletes itself when closed); nullptr otherwise.
WarningWindow* check_warnings_at_start(const platform::Database& db, QWidget* owner);

}  // namespace stock
