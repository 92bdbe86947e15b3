#pragma once
// Small modal notice of the issuing and loss pages' barcode paths. Its OK acts by the reason:
// focus a box that still needs a value, put the batch's stock into the quantity box, or go on
// with issuing an expired reagent.
#include <QDialog>

class QLabel;
class QPushButton;

namespace core {

// What the prompt's OK acts on: the issuing and loss pages of the main window.
class PromptTarget {
 public:
  virtual ~PromptTarget() = default;
  // 编辑框_出库数量
  virtual void set_outbound_quantity_text(const QString& text) = 0;
  // 组合框_出库领取部门, 组合框_出库领取人员
  virtual void focus_outbound_department() = 0;
  virtual void focus_outbound_person() = 0;
  // Column 8 (the batch's stock) of the current row of 高级表格_出库检索 into 编辑框_出库数量.
  virtual void put_outbound_stock_into_quantity() = 0;
  // Column 8 of the current row of 高级表格_报损检索 into 编辑框_报损数量.
  virtual void put_loss_stock_into_quantity() = 0;
  // Issues the chosen batch (an expired reagent the user confirmed).
  virtual void write_outbound_movement() = 0;
};

class PromptWindow : public QDialog {
  Q_OBJECT
 public:
  PromptWindow(PromptTarget& target, const QString& reason, const QString& text, QWidget* parent = nullptr);

  void confirm_prompt();

  const QString& prompt_reason() const { return reason_; }

  QLabel* 标签1 = nullptr;  // the message
  QLabel* 标签2 = nullptr;  // the notice symbol
  QPushButton* 按钮_确定 = nullptr;
  QPushButton* 按钮_取消 = nullptr;

 private:
  void prompt_window_created(const QString& text);

  PromptTarget& target_;
  QString reason_;
};

// Sets the reason and the text, runs the prompt modally and returns when it has closed.
int show_prompt(PromptTarget& target, const QString& reason, const QString& text);

}  // namespace core
