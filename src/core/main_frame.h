#pragma once
// What a page of the main window needs of the frame around it. MainWindow implements it;
// page tests use a small fake.
#include <QSize>
#include <QString>

class QWidget;

namespace platform {
class Database;
}

namespace core {

class MainFrame {
 public:
  virtual ~MainFrame() = default;

  // The main window's own connection, through which its pages run their statements.
  virtual platform::Database& database() = 0;
  // The top-level window, owner of the dialogs a page opens.
  virtual QWidget* frame_window() = 0;
  // Gives every page label the unselected look.
  virtual void reset_page_labels() = 0;
  // Gives one label (by its name, e.g. "标签_试剂入库") the selected look.
  virtual void select_page_label(const QString& label_name) = 0;
  virtual void show_tab(int tab) = 0;
  // The size of the page area the pages lay themselves out in.
  virtual QSize page_area_size() const = 0;
};

}  // namespace core
