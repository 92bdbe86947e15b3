#pragma once
// The frame the main window and the department window share: a frameless window drawn from
// pictures, whose top band holds the page labels, the title and the window buttons, whose middle
// is a tab control without tabs, and whose bottom band holds the status labels.
#include <QWidget>
#include <functional>

#include "core/main_frame.h"
#include "platform/database.h"

class QDate;
class QFrame;
class QLabel;
class QMenu;
class QScreen;
class QTabWidget;
class QToolButton;

namespace shell {

class BandedWindow : public QWidget, public core::MainFrame {
  Q_OBJECT
 public:
  QMenu* settings_menu() const { return 设置菜单; }

  // The page labels and the page area, as the pages ask for them.
  platform::Database& database() override { return 外部数据库1; }
  QWidget* frame_window() override { return this; }
  void reset_page_labels() override;
  void select_page_label(const QString& label_name) override;
  void show_tab(int tab) override;
  QSize page_area_size() const override;

  QFrame* 外形框_窗口上 = nullptr;
  QLabel* 标签_上左 = nullptr;
  QLabel* 标签_上中 = nullptr;
  QLabel* 标签_上右 = nullptr;
  QLabel* 透明标签 = nullptr;
  QToolButton* 图形按钮_最小化 = nullptr;
  QToolButton* 图形按钮_关闭 = nullptr;
  QLabel* 标签_左中 = nullptr;
  QLabel* 标签_右中 = nullptr;
  QFrame* 外形框_界面 = nullptr;
  QTabWidget* 高级选择夹_界面 = nullptr;
  QFrame* 外形框_窗口下 = nullptr;
  QLabel* 透明标签_当前用户 = nullptr;
  QLabel* 透明标签_时间提示 = nullptr;
  QMenu* 设置菜单 = nullptr;
  platform::Database 外部数据库1;

 protected:
  explicit BandedWindow(QWidget* parent);

  // The building steps, in the order the window takes them; it puts its own controls in
  // between. 图形按钮_最小化 and 图形按钮_关闭 are made with add_window_button, 透明标签_当前用户
  // and 透明标签_时间提示 with add_status_label.
  void build_top_band();
  // A page label in the top band; clicks on it reach the window's eventFilter.
  QLabel* add_page_label(const QString& name, const QString& caption);
  // 透明标签: the title, by which the window is moved while `drag_allowed` (when given) says so.
  void build_title(const QString& text, std::function<bool()> drag_allowed = {});
  QToolButton* add_window_button(const QString& name, const char* picture, const QString& tip);
  // The side edges and the page area with one tab a name.
  void build_page_area(const QStringList& tab_names);
  // The bottom band; the window puts its own pictures in.
  void build_bottom_band();
  QLabel* add_status_label(const QString& name, Qt::Alignment alignment);

  // A label showing a picture file, scaled to its size.
  static QLabel* picture_label(QWidget* parent, const QString& name, const char* file);
  // White text on the band pictures.
  static QLabel* band_text_label(QWidget* parent, const QString& name, Qt::Alignment alignment);

  // Places what the frame builds for a client of `size` (the window places its own controls).
  void lay_out_frame(const QSize& size);
  // 透明标签_时间提示 shows today; the day clock calls it when the day changed, so that a window
  // left open past midnight shows the new day.
  void show_status_date();
  virtual QString status_date_text(const QDate& date) const;
  // Lays the whole window out for a client of `size`: lay_out_frame, then its own controls.
  virtual void layout_for(const QSize& size) = 0;
  // The whole screen width, down to the task bar.
  void fit_to_work_area();
  QScreen* current_screen() const;

  // In the order they were added.
  const QList<QLabel*>& page_labels() const { return page_labels_; }

  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

  // Set once the window is created; from then on it closes only through the exit dialog.
  bool ready_ = false;

 private:
  QList<QLabel*> page_labels_;
  // Raised over the band pictures in this order at each layout.
  QList<QWidget*> title_widgets_;
  QList<QLabel*> status_labels_;
};

// ":/app/resources/<file>".
QString frame_picture(const char* file);
// A page label's unselected or selected look (picture and text colour); the label's "selected"
// property tells which.
void set_page_label_look(QLabel* label, bool selected);
// "2017年3月11日  星期六  版本：5.0dorid"
QString main_window_date_text(const QDate& date);

}  // namespace shell
