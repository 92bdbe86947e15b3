#pragma once
// The window from which reagents are picked for a purchase order: a tree of the mode's scopes,
// a search box and the candidates; a double click hands the picked reagent to the opener.
#include <functional>

#include "platform/banded_dialog.h"
#include "platform/database.h"
#include "purchasing/add_order_lines_data.h"

class QCheckBox;
class QLabel;
class QLineEdit;

namespace platform {
class Grid;
class Tree;
}  // namespace platform

namespace purchasing {

// What the opener asks for: the mode and the scope to preselect (its caption).
struct AddLinesRequest {
  QString mode;
  QString preselection;
};

class AddOrderLinesWindow : public platform::BandedDialog {
  Q_OBJECT
 public:
  AddOrderLinesWindow(const AddLinesRequest& request, QWidget* parent = nullptr);

  // False when the connection could not be opened (the window has then closed itself).
  bool connected() const { return connected_; }

  // Receives a double-clicked candidate.
  std::function<void(const Candidate&)> add_picked_reagent;

  void fill_add_lines_tree();
  void select_add_lines_scope();
  void list_addable_reagents();
  void search_addable_reagents();
  void set_candidate_grid_columns();
  void fill_candidate_grid(const std::vector<Candidate>& candidates);
  void pick_candidate(int row);

  platform::Tree* 树型框1 = nullptr;
  QLabel* 标签14 = nullptr;
  QLineEdit* 编辑框1 = nullptr;
  QCheckBox* 选择框_检索控制 = nullptr;
  QLabel* 标签1 = nullptr;
  platform::Grid* 高级表格_检索 = nullptr;
  platform::Database 外部数据库1;

 protected:
  void layout_band() override;

 private:
  std::optional<ScopeNode> chosen_node() const;

  AddLinesRequest request_;
  bool connected_ = false;
  std::vector<Candidate> shown_;
};

}  // namespace purchasing
