#pragma once
// The barcode page: received batches in a tree of years, months and groups (slip, supplier,
// invoice or storage place), the chosen group's batches with a print tick and a copy count each,
// the label preview, the printer list with the workstation's stored label printer, and the label
// run that prints one label per copy.
#include <QPointer>
#include <QWidget>

#include "core/page.h"

class QFrame;
class QLabel;
class QPushButton;

namespace core {
class MainFrame;
}

namespace platform {
class BarcodeControl;
class ComboBox;
class Grid;
class Tree;
}  // namespace platform

namespace labels_climate {

class LabelPanel;
struct LabelContent;

class BarcodePage : public QWidget, public core::Page {
  Q_OBJECT
 public:
  // The page takes the panel (the main window's 画板1, with the main barcode control inside) into
  // its right column; the control may be null when the program has none.
  BarcodePage(core::MainFrame& frame, LabelPanel* panel, platform::BarcodeControl* control, QWidget* parent = nullptr);

  // barcode_page_setup: lays the page out and rebuilds the tree.
  void page_setup() override;
  void enter_page() override;
  void show_tips() override;  // show_barcode_page_tips

  void build_barcode_tree();
  void set_barcode_grid_columns();
  void expand_barcode_tree(int node);
  void show_barcode_node_movements(int node);
  void fill_printer_list();
  void set_default_barcode_printer();
  void set_barcode_copies();
  void tick_all_barcode_rows();
  void untick_all_barcode_rows();
  void edit_barcode_copies(int row, int column);
  void draw_label_preview();
  void print_barcode_labels();
  void run_barcode_repair();

  QFrame* 外形框_条码打印 = nullptr;
  QLabel* 标签_查询方式1 = nullptr;
  platform::ComboBox* 组合框_条码打印组织方式 = nullptr;
  platform::Tree* 树型框_条码打印 = nullptr;
  platform::Grid* 高级表格_条码打印 = nullptr;
  QFrame* 外形框_条码打印选项 = nullptr;
  LabelPanel* 画板1 = nullptr;
  QLabel* 标签37 = nullptr;
  platform::ComboBox* 组合框_打印机 = nullptr;
  QPushButton* 按钮_默认打印机 = nullptr;
  QPushButton* 按钮_打印条码 = nullptr;
  QPushButton* 按钮_设置份数 = nullptr;
  QPushButton* 按钮_全选 = nullptr;
  QPushButton* 按钮_反选 = nullptr;
  QPushButton* 按钮_修复条码显示 = nullptr;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void lay_out();
  void set_all_ticks(bool ticked);
  // Places the barcode control and gives it the code.
  void show_barcode(const QString& code);
  // After labels were printed: the panel shows the last one, and the log counts them.
  void labels_printed(const LabelContent& last, qint64 count);

  core::MainFrame& frame_;
  QPointer<platform::BarcodeControl> control_;
};

}  // namespace labels_climate
