#pragma once
// The chart sub-page of the query page: a roll-up menu of charts, a strip of lists and one of
// three chart controls.
#include <QChartView>
#include <QToolBox>
#include <QWidget>
#include <functional>

#include "queries/chart_rules.h"

class QFrame;
class QLabel;
class QListWidget;
class QPushButton;

namespace core {
class MainFrame;
}

namespace platform {
class ComboBox;
}

namespace queries {

// A bar, line or pie chart that keeps what it was given, so that what it shows can be read back.
class ChartControl : public QChartView {
  Q_OBJECT
 public:
  enum class Kind { Bar, Line, Pie };
  explicit ChartControl(Kind kind, QWidget* parent = nullptr);

  void draw(const ChartContent& content);
  const ChartContent& content() const { return content_; }
  Kind kind() const { return kind_; }

 private:
  Kind kind_;
  ChartContent content_;
};

// Groups stacked like drawers, one open at a time, each a list of items; a group remembers the
// item last clicked (or chosen by the program) as its current item.
class ChartMenu : public QToolBox {
  Q_OBJECT
 public:
  explicit ChartMenu(QWidget* parent = nullptr);

  void add_group(const QString& caption, const QStringList& items);
  int current_group() const { return currentIndex(); }
  int current_group_item() const;  // -1 when none
  void set_current_group_item(int item);
  QString item_caption(int group, int item) const;
  QListWidget* group_list(int group) const;

 signals:
  void group_changed(int group);
  void item_clicked(int group, int item);
};

class ChartSubpage : public QWidget {
  Q_OBJECT
 public:
  // group_opened runs when the user opens another group of the menu: the page's set-up.
  ChartSubpage(core::MainFrame& frame, std::function<void()> group_opened, QWidget* parent = nullptr);

  // Lays the sub-page out over `area` (the size of the query page's sub-page area) and fills its
  // lists for the menu's current group.
  void setup(const QSize& area);

  void chart_menu_item_clicked(int group, int item);
  void generate_chart();
  void draw_movement_bar_chart();
  void draw_movement_line_chart();
  void draw_movement_pie_chart();
  void draw_stock_pie_by_group() { draw_stock_pie(StockPie::ByGroup); }
  void draw_stock_pie_by_place() { draw_stock_pie(StockPie::ByPlace); }
  void draw_stock_pie_by_supplier() { draw_stock_pie(StockPie::BySupplier); }
  void draw_stock_pie_by_maker() { draw_stock_pie(StockPie::ByMaker); }

  ChartMenu* 卷帘式菜单_图文报表 = nullptr;
  QFrame* 外形框_图文查询控制 = nullptr;
  QLabel* 标签_编排方式 = nullptr;
  platform::ComboBox* 组合框_柱状图编排方式 = nullptr;
  QLabel* 标签_查询年度 = nullptr;
  platform::ComboBox* 组合框_柱状图查询年度 = nullptr;
  QLabel* 标签_查询月份 = nullptr;
  platform::ComboBox* 组合框_柱状图查询月份 = nullptr;
  QPushButton* 按钮_生成图表 = nullptr;
  ChartControl* 柱状图控件1 = nullptr;
  ChartControl* 曲线图控件1 = nullptr;
  ChartControl* 饼形图控件1 = nullptr;

 private:
  void draw_stock_pie(StockPie pie);
  void show_chart(ChartControl* chart);
  void lay_out(int strip_height);
  void fill_arrangements(int item);
  void fit_arrangement_box();
  void fill_month_spans(int selected);
  void fill_months();
  void refuse(const QString& text);
  void report_read_failure();  // the query page's message for a read that failed

  core::MainFrame& frame_;
  std::function<void()> group_opened_;
  QSize area_;
};

}  // namespace queries
