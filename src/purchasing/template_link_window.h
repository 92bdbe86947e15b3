#pragma once
// The purchase templates window: the templates as a tree by kind, and the reagents linked to
// the chosen template with their tests per person, with a search for reagents to link.
#include <vector>

#include "core/read_again.h"
#include "core/read_failures.h"
#include "core/write_gate.h"
#include "platform/banded_dialog.h"
#include "platform/database.h"
#include "purchasing/template_data.h"

class QAction;
class QLabel;
class QLineEdit;
class QToolBar;

namespace platform {
class Grid;
class Tree;
}  // namespace platform

namespace purchasing {

class TemplateLinkWindow : public platform::BandedDialog {
  Q_OBJECT
 public:
  // opener: kTemplateOpenerMain (the purchase page) or kTemplateOpenerDepartment.
  explicit TemplateLinkWindow(const QString& opener, QWidget* parent = nullptr);

  // False when the connection could not be opened (the window has then closed itself).
  bool connected() const { return connected_; }

  void fill_template_tree();
  void load_kind_templates(int index);
  void template_toolbar_clicked(int button);
  void create_template();
  // A name its column cannot hold, or with a hidden mark, is refused and said.
  bool refuse_template_name(const QString& name);
  void rename_template();
  void delete_template();
  void show_template_links();
  void search_template_candidates();
  // A template or reagent deleted at another workstation: say which and read the lists again.
  void refuse_deleted(const QString& refusal);
  void link_reagent_to_template(int row);
  void unlink_template_reagent(int row, int column);
  void save_link_tests(int row, int column);
  QAction* toolbar_button(int button) const;

  QLabel* 标签_提示信息 = nullptr;
  platform::Tree* 树型框_模块名称 = nullptr;
  QToolBar* 工具条_申请 = nullptr;
  platform::Grid* 高级表格_模块关联试剂 = nullptr;
  QLabel* 标签14 = nullptr;
  QLineEdit* 编辑框1 = nullptr;
  QLabel* 标签1 = nullptr;
  platform::Grid* 高级表格_侯选 = nullptr;
  platform::Database 外部数据库1;

 protected:
  void layout_band() override;

 private:
  void show_template_window_tips();
  void set_template_links_header();
  void set_candidates_header();
  // The selected tree item when it is a template (third level).
  bool template_selected() const;
  qint64 selected_template_id() const;
  QString selected_template_name() const;
  // The kind caption above the selected template, or of the selected kind.
  QString selected_kind_caption() const;
  // Applies the owner rule with the operation's ending; false (after the message) when refused.
  bool owner_rule_passes(const QString& ending);
  void refuse_owner(const QString& creator, const QString& ending);
  void show_link_count(const QString& tail);
  void restore_link_cell(int row, int column);
  // The link's tests per person as stored, when the template is still shown; false when the
  // server did not answer.
  bool show_stored_tests(qint64 template_id, qint64 link_id);
  // A write that did not go through: says why; when it may have been saved after all, the tree
  // (`tree_changes`) or the template's links are read again once the server answers.
  void write_failed(const QString& failed, int icon, const QString& title, bool tree_changes);

  QString opener_;
  // Adding, renaming, deleting and linking wait for the templates and the chosen one's reagents.
  core::WriteGate write_gate_;
  bool connected_ = false;
  core::ReadFailures read_failures_{外部数据库1, this};
  core::ReadAgain read_again_{this};
  std::vector<LinkCandidate> candidates_;
  std::vector<TemplateLink> links_;  // the links grid's data rows, in row order
};

// Opens the window modally over the owner; returns when it is closed.
void open_template_window(QWidget* owner, const QString& opener);

}  // namespace purchasing
