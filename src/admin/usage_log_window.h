#pragma once
// The operation log as a tree of categories and users beside a grid of rows. The administrator
// sees every user's rows and deletes them by category, by user or one at a time; any other user
// sees only his own rows.
#include <set>

#include "admin/usage_log_data.h"
#include "core/read_again.h"
#include "platform/banded_dialog.h"
#include "platform/database.h"

class QMenu;
class QTableView;

namespace platform {
class PagedTableModel;
class Tree;
}  // namespace platform

namespace admin {

// Menu "软件使用日志": shows UsageLogWindow modally over owner; no right guards it. False when the
// window could not open its connection.
bool open_usage_log_window(QWidget* owner);

class UsageLogWindow : public platform::BandedDialog {
  Q_OBJECT
 public:
  explicit UsageLogWindow(QWidget* parent = nullptr);

  bool connected() const { return connected_; }

  // Handlers.
  void usage_log_window_created();
  void build_usage_log_tree();
  void expand_usage_log_category(int index);
  void show_usage_log();
  void delete_usage_log_group();
  // `row` is the grid's 0-based data row.
  void delete_usage_log_row(int row);
  void save_usage_log_widths();

  // What the grid shows.
  platform::PagedTableModel& log_model() const { return *model_; }

  platform::Tree* 树型框_软件日志 = nullptr;
  QTableView* 高级表格_日志信息 = nullptr;
  QMenu* 删除 = nullptr;

  platform::Database 外部数据库1;

 protected:
  void layout_band() override;

 private:
  LogScope scope() const;
  bool refuse_unless_administrator();
  void load_usage_log_widths();
  void fit_usage_log_columns();

  platform::PagedTableModel* model_ = nullptr;
  // After a delete whose answer was lost, the log is read again once the server answers.
  core::ReadAgain* read_again_ = new core::ReadAgain(this);
  bool first_page_unread_ = false;
  bool connected_ = false;
  int quiet_widths_ = 0;
  std::set<int> kept_widths_;  // columns whose width the user chose
  int event_least_width_ = 0;  // the event column's own width, before it took the room left
};

}  // namespace admin
