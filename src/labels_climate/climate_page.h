#pragma once
// The temperature records page: the main window's view of every department, or a department
// leader's view of the own department in the department window. A roll-up menu adds points, opens
// a point's reading of today and renames points, and hosts the tree of departments, years, months
// and points; the grid shows the chosen month's readings, which print as the monthly sheet.
#include <QStringList>
#include <QToolBox>
#include <QWidget>
#include <vector>

#include "core/page.h"
#include "core/read_again.h"

class QCheckBox;
class QFrame;
class QLabel;
class QListWidget;
class QPushButton;

namespace core {
class MainFrame;
}

namespace platform {
class Grid;
class PrintTable;
class Tree;
}  // namespace platform

namespace labels_climate {

// Folders stacked like drawers, one open at a time: item lists, or one widget as a folder's body.
class ClimateRollUpMenu : public QToolBox {
  Q_OBJECT
 public:
  explicit ClimateRollUpMenu(QWidget* parent = nullptr);

  int add_folder(const QString& caption);
  int add_folder(const QString& caption, QWidget* body);
  void clear_folder(int folder);
  void add_item(int folder, const QString& caption, int number);
  int item_count(int folder) const;
  QString item_caption(int folder, int item) const;
  int item_number(int folder, int item) const;
  QListWidget* folder_list(int folder) const;

 signals:
  void folder_opened(int folder);
  void item_clicked(int folder, int item);
  void item_right_clicked(int folder, int item);
};

class ClimatePage : public QWidget, public core::Page {
  Q_OBJECT
 public:
  enum class Kind { Main, Department };

  // The page prints into print_table, the sheet table of its window.
  ClimatePage(core::MainFrame& frame, platform::PrintTable& print_table, Kind kind, QWidget* parent = nullptr);

  // climate_page_setup / department_climate_page_setup.
  void page_setup() override;
  void enter_page() override;
  // A size change shows the page again, laid out anew, and keeps what it shows.
  void relayout() override;
  void show_tips() override;

  void build_temperature_tree();
  void expand_temperature_tree(int node);
  void show_temperature_readings(int node);
  void write_grid_header();
  void fill_record_point_folder();
  void bar_folder_clicked(int folder);
  void bar_item_clicked(int folder, int item);
  void bar_item_right_clicked(int folder, int item);
  void open_reading_from_grid();
  void print_temperature_sheet();

  Kind kind() const { return kind_; }

  ClimateRollUpMenu* 卷帘式菜单_温度 = nullptr;  // 卷帘式菜单_部门温度 on the department page
  QLabel* 标签_温度监控 = nullptr;
  platform::Grid* 高级表格_温度监控 = nullptr;  // 高级表格_部门温度监控 on the department page
  platform::Tree* 树型框_温度监控 = nullptr;
  QFrame* 外形框_打印温度 = nullptr;
  QCheckBox* 选择框_本月空白报表 = nullptr;
  QPushButton* 按钮_打印温度记录表 = nullptr;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void lay_out();
  // Tree depths of the levels on this page.
  int year_depth() const { return kind_ == Kind::Main ? 3 : 2; }
  int month_depth() const { return year_depth() + 1; }
  int point_depth() const { return year_depth() + 2; }
  // The node's ancestor at a depth (the node itself when it is there); -1 when none.
  int ancestor_at(int node, int depth) const;
  // The department of a tree node: the department node above it, or the user's department.
  int node_department(int node) const;
  QString node_department_text(int node) const;

  core::MainFrame& frame_;
  platform::PrintTable& print_table_;
  Kind kind_;
  // The point names of the grid's rows (by grid row), for the sheet of the department page,
  // whose grid has no name column.
  QStringList row_point_names_;
  // After a rename whose answer was lost, the points are listed again once the server answers.
  core::ReadAgain* read_again_ = new core::ReadAgain(this);
};

}  // namespace labels_climate
