#pragma once
// Keeping the lookup lists: a tree of categories, the chosen category's values in their display
// order, add, rename, delete, move up and down. A change is announced as
// catalogue_events().lookup_values_changed, on which each window reloads its own lists.
#include <QString>

#include "catalogue/lookup_data.h"
#include "core/read_again.h"
#include "core/write_gate.h"
#include "platform/banded_dialog.h"
#include "platform/database.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace platform {
class ComboBox;
class Grid;
class Tree;
}  // namespace platform

namespace catalogue {

// catalogue_values().lookup_opener texts.
inline const QString kLookupOpenerMain = QStringLiteral("主窗口");
inline const QString kLookupOpenerReagentEditor = QStringLiteral("试剂编辑窗口");
// open_lookup_field_window: the menu item leaves lookup_category as it was.
inline constexpr int kKeepLookupCategory = -1;

// Checks permission 1, sets lookup_category (unless kKeepLookupCategory) and lookup_opener, and
// shows LookupFieldWindow modally over the opener; returns when it closes. False when refused or
// when the window could not open its connection.
//   menu "基础字段设置":        open_lookup_field_window(main_window, kKeepLookupCategory, kLookupOpenerMain)
//   receiving 按钮_打开存放地点: open_lookup_field_window(page, kStoragePlaces, kLookupOpenerMain)
//   editor group / unit "*":    open_lookup_field_window(editor, kReagentGroups / kUnits, kLookupOpenerReagentEditor)
bool open_lookup_field_window(QWidget* opener, int category, const QString& lookup_opener);
// The same without the check and without setting the two values, for openers that have done
// both themselves (the receiving page's button). False when the connection could not be opened.
bool show_lookup_field_window(QWidget* opener);

// Fills a list box with a category's values in display order (item value = key when
// `with_keys`); the box keeps the text it showed when that text is still listed.
void refill_lookup_combo(platform::ComboBox& combo, const std::vector<LookupValue>& values, bool with_keys);

class LookupFieldWindow : public platform::BandedDialog {
  Q_OBJECT
 public:
  // opener: the window it opens over (may be null).
  explicit LookupFieldWindow(QWidget* opener = nullptr);

  // False when the connection could not be opened (the window has then closed itself).
  bool connected() const { return connected_; }

  // Handlers.
  void lookup_field_window_created();
  void select_lookup_field();
  void show_lookup_value_text();
  void add_lookup_value();
  void modify_lookup_value();
  void delete_lookup_value();
  void move_lookup_value_up();
  void move_lookup_value_down();
  void list_lookup_values();

  // The name of the category chosen last; empty until one is chosen.
  const QString& lookup_field_name() const { return lookup_field_name_; }
  // The category whose values the grid shows; 0 while none.
  int listed_category() const { return listed_category_; }

  platform::Tree* 树型框_资料设置 = nullptr;
  QLabel* 标签_编辑提示信息 = nullptr;
  platform::Grid* 高级表格1 = nullptr;
  QLabel* 标签_信息操作框 = nullptr;
  QLineEdit* 编辑框_信息操作框 = nullptr;
  QPushButton* 按钮_添加记录 = nullptr;
  QPushButton* 按钮_修改记录 = nullptr;
  QPushButton* 按钮_上移 = nullptr;
  QPushButton* 按钮_删除记录 = nullptr;
  QPushButton* 按钮_退出编辑 = nullptr;
  QPushButton* 按钮_下移 = nullptr;

  platform::Database 外部数据库1;

 private:
  void build_controls();
  void fill_tree();
  void attach_tips();
  void move_lookup_value(bool upwards);
  // The messages add and modify share for a text they refused ("添加" or "修改" names the
  // operation); false when `status` is no such refusal.
  bool report_refused_text(LookupStatus status, int category, const QString& text, const QString& operation);
  // A text with a control character or writing-direction mark is refused, said in the window.
  bool refuse_hidden_marks(const QString& text, const QString& operation);
  // A write that did not go through, said; after a lost answer the list is read again once the
  // server answers.
  void say_write_failure(const QString& failed, int icon, const QString& title);
  // The category of the selected tree item; 0 for the root or none.
  int selected_category() const;

  // The buttons that change a list wait for the categories and the list shown.
  core::WriteGate write_gate_;
  core::ReadAgain* read_again_ = new core::ReadAgain(this);
  bool connected_ = false;
  QString lookup_field_name_;
  int listed_category_ = 0;
};

}  // namespace catalogue
