#include "shell/department_main_window.h"

#include <QAction>
#include <QCursor>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QTabWidget>
#include <QToolButton>

#include "admin/information_windows.h"
#include "core/connection.h"
#include "core/main_frame.h"
#include "labels_climate/climate_page.h"
#include "shell/exit_window.h"
#include "core/session.h"
#include "stock/department_warning_window.h"

namespace shell {
namespace {

constexpr int kPageCount = 5;
constexpr int kClimatePage = 5;

}  // namespace

class DepartmentMainWindow::PageFrame : public core::MainFrame {
 public:
  explicit PageFrame(DepartmentMainWindow& window) : window_(window) {}
  platform::Database& database() override { return window_.外部数据库1; }
  QWidget* frame_window() override { return &window_; }
  void reset_page_labels() override {
    for (QLabel* label : window_.page_labels()) shell::set_page_label_look(label, false);
  }
  void select_page_label(const QString& label_name) override {
    for (QLabel* label : window_.page_labels())
      if (label->objectName() == label_name) shell::set_page_label_look(label, true);
  }
  void show_tab(int tab) override { window_.高级选择夹_界面->setCurrentIndex(tab); }
  QSize page_area_size() const override { return window_.高级选择夹_界面->size(); }

 private:
  DepartmentMainWindow& window_;
};

DepartmentMainWindow::DepartmentMainWindow(QWidget* parent) : shell::BandedWindow(parent) {
  setObjectName(QStringLiteral("DepartmentMainWindow"));

  build_top_band();
  const std::pair<QLabel**, const char*> labels[] = {{&标签_申领入库, "申领入库"}, {&标签_耗损出库, "耗损出库"},
                                                     {&标签_部门库存, "部门库存"}, {&标签_采购订单, "采购订单"},
                                                     {&标签_温度记录, "温度记录"}, {&标签_软件设置, "软件设置"}};
  for (const auto& [member, caption] : labels)
    *member = add_page_label(QStringLiteral("标签_") + QString::fromUtf8(caption), QString::fromUtf8(caption));

  build_title(QStringLiteral("栎蕴  部门试剂管理"));
  图形按钮_最小化 = add_window_button(QStringLiteral("图形按钮_最小化"), "button_minimise.png", QStringLiteral("最小化"));
  图形按钮_关闭 = add_window_button(QStringLiteral("图形按钮_关闭"), "button_close.png", QStringLiteral("退出"));
  connect(图形按钮_最小化, &QToolButton::clicked, this, &QWidget::showMinimized);
  connect(图形按钮_关闭, &QToolButton::clicked, this, [] { shell::open_exit_dialog(); });

  QStringList tab_names;
  for (int i = 0; i < kPageCount; ++i) tab_names << QString::fromUtf8(labels[i].second);
  build_page_area(tab_names);
  page_frame_ = std::make_unique<PageFrame>(*this);
  climate_page_ = new labels_climate::ClimatePage(*page_frame_, 数据源_打印报表,
                                                  labels_climate::ClimatePage::Kind::Department);
  {
    const int tab = kClimatePage - 1;
    QWidget* placeholder = 高级选择夹_界面->widget(tab);
    高级选择夹_界面->removeTab(tab);
    高级选择夹_界面->insertTab(tab, climate_page_, tab_names[tab]);
    delete placeholder;
  }

  build_bottom_band();
  标签_下中 = picture_label(外形框_窗口下, QStringLiteral("标签_下中"), "bottom_middle.png");
  透明标签_当前用户 = add_status_label(QStringLiteral("透明标签_当前用户"), Qt::AlignLeft | Qt::AlignVCenter);
  透明标签_时间提示 = add_status_label(QStringLiteral("透明标签_时间提示"), Qt::AlignRight | Qt::AlignVCenter);

  设置菜单 = new QMenu(QStringLiteral("软件设置"), this);
  设置菜单->setObjectName(QStringLiteral("软件设置"));
  QAction* warnings = 设置菜单->addAction(QStringLiteral("警示窗口"));
  warnings->setObjectName(QStringLiteral("警示窗口"));
  connect(warnings, &QAction::triggered, this, [] { stock::open_department_warning_window(); });
  QAction* version = 设置菜单->addAction(QStringLiteral("软件版本信息"));
  version->setObjectName(QStringLiteral("软件版本信息"));
  connect(version, &QAction::triggered, this, [this] { admin::open_version_info_window(this); });
  透明标签_时间提示->installEventFilter(this);
}

DepartmentMainWindow::~DepartmentMainWindow() = default;

bool DepartmentMainWindow::department_main_window_created() {
  if (!core::open_database_connection(外部数据库1, this)) return false;
  fit_department_window_to_work_area();
  const core::Session& s = core::session();
  setWindowTitle(QStringLiteral("栎蕴5.0旗舰版[") + s.current_department_name + QStringLiteral("]"));
  透明标签_当前用户->setText(QStringLiteral(" 当前部门：") + s.current_department_name + QStringLiteral("[") +
                            s.current_user_name + QStringLiteral("]"));
  show_department_page(1);
  open_department_warnings_at_start();
  ready_ = true;
  return true;
}

void DepartmentMainWindow::set_selected_label(QLabel* selected) {
  for (QLabel* label : page_labels()) shell::set_page_label_look(label, label == selected);
}

void DepartmentMainWindow::show_department_page(int page) {
  if (page < 1 || page > kPageCount) return;
  current_page_ = page;
  set_selected_label(page_labels()[page - 1]);
  高级选择夹_界面->setCurrentIndex(page - 1);
  if (page == kClimatePage) climate_page_->enter_page();
}

void DepartmentMainWindow::show_department_settings_menu() {
  set_selected_label(标签_软件设置);
  设置菜单->popup(QCursor::pos());
}

void DepartmentMainWindow::open_department_warnings_at_start() {
  stock::open_department_warnings_at_start(外部数据库1, this);
}

void DepartmentMainWindow::layout_department_window() { layout_for(size()); }

void DepartmentMainWindow::layout_for(const QSize& size) {
  lay_out_frame(size);
  标签_下中->setGeometry(0, 0, size.width(), 30);
}

void DepartmentMainWindow::fit_department_window_to_work_area() { fit_to_work_area(); }

bool DepartmentMainWindow::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
    if (watched == 透明标签_时间提示) {
      admin::open_version_info_window(this);
      return true;
    }
    const QList<QLabel*> labels = page_labels();
    const int index = labels.indexOf(qobject_cast<QLabel*>(watched));
    if (index >= 0) {
      if (watched == 标签_软件设置) show_department_settings_menu();
      else show_department_page(index + 1);
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace shell
