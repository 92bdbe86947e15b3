#pragma once
// The small modal window that edits one movement after it was entered. Its tag chooses the
// page: receipts on page 0; issues and losses on page 1.
#include <QDialog>
#include <QString>
#include <functional>
#include <optional>

#include "movements/drawn_movement_data.h"
#include "platform/database.h"
#include "receiving/receipt_slip_data.h"

class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTabWidget;

namespace platform {
class ComboBox;
class DateBox;
}  // namespace platform

namespace receiving {

enum class RecorderFormat;

inline const QString kInboundEditTag = QStringLiteral("试剂入库信息修改");
inline const QString kOutboundEditTag = QStringLiteral("试剂出库信息修改");
inline const QString kLossEditTag = QStringLiteral("试剂报损信息修改");

// A saved receipt edit as the opener's line grid shows it.
struct SavedInbound {
  InboundEdit edit;
  QString supplier_name;  // the chosen item's text; empty for a supplier no longer listed
};
using InboundSaved = std::function<void(const SavedInbound&)>;

// Loads the window modally over `owner` to edit the movement in the tag's mode; returns when it
// closes. `saved` runs after a receipt edit was committed, before the window closes; `unsure`
// after an edit whose commit's answer the network lost (the opener reads again once the server
// answers). False when the window could not open its connection.
bool open_movement_edit_window(QWidget* owner, const QString& tag, qint64 movement_id,
                               const InboundSaved& saved = {}, const std::function<void()>& unsure = {});
// The same for an issue or a loss; `saved` runs after the edit was written.
bool open_drawn_movement_edit_window(QWidget* owner, const QString& tag, qint64 movement_id,
                                     const movements::DrawnSaved& saved, const std::function<void()>& unsure = {});

class MovementEditWindow : public QDialog {
  Q_OBJECT
 public:
  MovementEditWindow(const QString& tag, qint64 movement_id, QWidget* parent = nullptr,
                     InboundSaved saved = {});

  bool connected() const { return connected_; }
  const QString& tag() const { return tag_; }
  qint64 edited_movement_id() const { return edited_movement_id_; }
  const QString& edited_reagent_name() const { return edited_reagent_name_; }

  // Handlers.
  void movement_edit_window_created();
  void fill_movement_edit_lists();
  void load_inbound_movement();
  void save_inbound_edit();
  void load_outbound_movement();
  void load_loss_movement();
  void save_movement_edit();
  // Runs after an issue or loss edit was written, before the window closes.
  void set_drawn_saved(movements::DrawnSaved saved) { drawn_saved_ = std::move(saved); }
  // Runs after an edit whose commit's answer the network lost: the window stays open (saving the
  // same edit again does no harm), and the opener reads again once the server answers.
  void set_unsure(std::function<void()> unsure) { unsure_ = std::move(unsure); }
  void show_recorder_file_menu(const QPoint& global_position);
  void link_cold_chain_file(RecorderFormat format);

  QLabel* 标签_主标题 = nullptr;
  QTabWidget* 高级选择夹1 = nullptr;

  // Page 0: a receipt.
  QFrame* 外形框_入库 = nullptr;
  platform::DateBox* 日期框1 = nullptr;
  QLineEdit* 编辑框_入库单号 = nullptr;
  platform::ComboBox* 组合框_供应商 = nullptr;
  QLineEdit* 编辑框_发票号 = nullptr;
  QLineEdit* 编辑框_试剂批号 = nullptr;
  platform::DateBox* 日期框_有效期 = nullptr;
  platform::ComboBox* 组合框_存放地点 = nullptr;
  QLineEdit* 编辑框_数量 = nullptr;
  QLineEdit* 编辑框_包装单位 = nullptr;
  QLineEdit* 编辑框_单价 = nullptr;
  platform::ComboBox* 组合框_外包装 = nullptr;
  platform::ComboBox* 组合框_内包装 = nullptr;
  platform::ComboBox* 组合框_验收情况 = nullptr;
  QLineEdit* 编辑框_最低温 = nullptr;
  QLineEdit* 编辑框_最高温 = nullptr;
  QLineEdit* 编辑框_温度记录路径 = nullptr;
  QPushButton* 超级按钮_确定修改 = nullptr;
  QPushButton* 超级按钮_取消退出 = nullptr;
  QMenu* 温度记录仪 = nullptr;

  // Page 1: an issue or a loss (its editing comes with the issuing and loss pages).
  QFrame* 外形框_入库1 = nullptr;
  QLabel* 标签_出库或报损时间 = nullptr;
  platform::DateBox* 日期框_出库或报损 = nullptr;
  QLabel* 标签_出库或报损单号 = nullptr;
  QLineEdit* 编辑框_出库或报损单号 = nullptr;
  platform::ComboBox* 组合框_出库领取部门 = nullptr;
  platform::ComboBox* 组合框_出库领取人员 = nullptr;
  QLabel* 标签_出库或报损数量 = nullptr;
  QLineEdit* 编辑框_出库或报损数量 = nullptr;
  QLineEdit* 编辑框_出库或报损单位 = nullptr;
  QLineEdit* 编辑框_出库或报损单价 = nullptr;
  QLabel* 标签_报损原因 = nullptr;
  platform::ComboBox* 组合框_报损原因 = nullptr;
  QPushButton* 超级按钮_确定修改出库或报损 = nullptr;
  QPushButton* 超级按钮_取消退出1 = nullptr;

  platform::Database 外部数据库1;

 private:
  void build_receipt_page();
  void build_movement_page();
  void caption_movement_page(const QString& slip, const QString& time, const QString& quantity, bool loss);
  // Chooses the stored value, or adds it as a marked item when the list no longer has it, so
  // that an untouched field saves what was stored.
  void choose_stored_place(const QString& place);
  void choose_stored_supplier(qint64 supplier_id);
  QString chosen_place() const;
  void load_drawn_movement(movements::MovementKind kind);
  // Chooses the item equal to the stored text, else the first that begins with it, else adds the
  // text as a marked item.
  void choose_stored_text(platform::ComboBox& combo, const QString& stored, int& kept_index);
  QString chosen_text(const platform::ComboBox& combo, int kept_index, const QString& kept) const;

  QString tag_;
  qint64 edited_movement_id_ = 0;
  QString edited_reagent_name_;
  InboundSaved saved_;
  bool connected_ = false;
  int kept_place_index_ = -1;     // the marked item of a stored place no longer listed
  QString kept_place_;
  int kept_supplier_index_ = -1;  // the marked item of a stored supplier no longer listed
  movements::DrawnSaved drawn_saved_;
  std::function<void()> unsure_;
  // A failed save said; `where` names the slip to look at after a lost answer.
  void say_save_failed(const QString& failed, const QString& where);
  std::optional<movements::DrawnMovement> drawn_;  // the issue or loss loaded on page 1
  int kept_department_index_ = -1;  // marked items of stored texts no list holds
  int kept_person_index_ = -1;
  int kept_reason_index_ = -1;
};

}  // namespace receiving
