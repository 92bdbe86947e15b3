/*
 * Shows purchase templates in a tree beside two grids, the reagents linked to the chosen template
 * and the candidates that can be added, and turns clicks and edits into calls to the template data
 * functions. A change of the current tree item reloads the links; typing in the search box fills
 * the candidates; a double click links or unlinks. links_ and candidates_ mirror the grids: row 0
 * holds the headers, so grid row r belongs to element r - 1, and both sides must change together.
 * Results of template and link reads go to write_gate_, which has to be open before a change to an
 * existing template or link is tried.
 */
#include "purchasing/template_link_window.h"

#include <QAction>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QToolBar>

#include "catalogue/reagent_editor_window.h"
#include "core/entry_limits.h"
#include "core/connection.h"
#include "core/installation.h"
#include "core/message_titles.h"
#include "core/page_helpers.h"
#include "core/read_again.h"
#include "core/read_failures.h"
#include "core/session.h"
#include "core/write_failures.h"
#include "platform/controls.h"
#include "platform/desktop.h"
#include "platform/grid.h"
#include "platform/texts.h"
#include "platform/tree.h"

namespace purchasing {

namespace {

// The keys under which each grid's column widths are loaded and saved. The default widths below
// have one entry per header, so a new column needs a header, a width and a text in link_texts.
const QString kLinksListKey = QStringLiteral("试剂关联列表");
const QString kLinksDefaultWidths = QStringLiteral("40,78,74,50,83,64,97,0,0");
// The column order is shared with link_texts and kColTests; moving a column means changing all
// three.
const QStringList kLinksHeaders = {QStringLiteral("序号"),  QStringLiteral("试剂组别"), QStringLiteral("试剂名称"),
                                   QStringLiteral("规 格"), QStringLiteral("单 位"),   QStringLiteral("生产厂家"),
                                   QStringLiteral("测试/人"), QStringLiteral("试剂ID"),  QStringLiteral("ID")};
const QString kCandidatesListKey = QStringLiteral("关联侯选列表");
const QString kCandidatesDefaultWidths = QStringLiteral("47,96,93,82,83,60,60");
const QStringList kCandidatesHeaders = {QStringLiteral("序号"),  QStringLiteral("试剂组别"), QStringLiteral("试剂名称"),
                                        QStringLiteral("规 格"), QStringLiteral("单位"),     QStringLiteral("生产厂家"),
                                        QStringLiteral("试剂ID")};
// Zero-based position of 测试/人 in kLinksHeaders, the one column whose edits are saved.
constexpr int kColTests = 6;

const QString kRootCaption = QStringLiteral("采购订单模块");

// The toolbar's buttons: caption and tooltip.
const core::ToolButton kToolbarButtons[] = {{"新增模块名称", "新增", "list-add"},
                                            {"修改模块名称", "修改", "document-edit"},
                                            {"删除采购模块", "删除", "edit-delete"},
                                            {"进入试剂基础信息维护", "试剂", "view-list"}};

// Endings of the sentence that refuse_owner begins. Each starts by closing the bracket opened
// before the creator's name, so they make sense only through that method.
const QString kRenameEnding = QStringLiteral(" ]生成,只有[ 管理员 ]或者[ 本人 ]才能修改模块名称");
const QString kDeleteEnding = QStringLiteral(" ]生成,只有[ 管理员 ]或者[ 本人 ]才能删除采购模块!");
const QString kLinkEnding = QStringLiteral(" ]生成,只有[ 管理员 ]或者[ 本人 ]才能对模块的试剂信息进行增加!");
const QString kUnlinkEnding = QStringLiteral(" ]生成,只有[ 管理员 ]或者[ 本人 ]才能对模块的试剂信息解除关联!");

const QString kChooseTemplate = QStringLiteral("请在左侧列表中选择具体的模块名称！");

void tell(const QString& text, int icon, const QString& title, QWidget* parent) {
  platform::desktop().message(text, icon, title, parent);
}

// The cells of one link in the order of kLinksHeaders. Loading, appending and restoring a cell all
// go through here, so a cell that is put back looks the same as when it was first shown.
QStringList link_texts(int number, const TemplateLink& l) {
  return {QString::number(number), l.group, l.name, l.specification, l.unit, l.maker_name,
          QString::number(l.tests), QString::number(l.reagent_id), QString::number(l.id)};
}

}  // namespace

// Builds the controls, then connects the signals, then opens the database and fills the tree. The
// signals come before the filling because choosing the first kind at its end is what loads the
// right-hand side. If the connection fails, the constructor stops with the tree and grids
// unfilled, and the caller must check connected() before showing the window.
TemplateLinkWindow::TemplateLinkWindow(const QString& opener, QWidget* parent)
    : platform::BandedDialog(parent), opener_(opener) {
  set_title(QStringLiteral("模块试剂关联"));
  setWindowTitle(QStringLiteral("采购模块管理"));
  QWidget* f = 外形框_界面;
  标签_提示信息 = platform::make_label(f, QStringLiteral("标签_提示信息"), QString(), {211, 5, 574, 24});
  树型框_模块名称 = platform::named(new platform::Tree(f), QStringLiteral("树型框_模块名称"), {4, 5, 169, 504});
  工具条_申请 = platform::make_narrow_tool_bar(f, QStringLiteral("工具条_申请"), {173, 8, 38, 447});
  // The index i is also the case number in template_toolbar_clicked and the argument of
  // toolbar_button, so the order of kToolbarButtons must match both.
  for (int i = 0; i < int(std::size(kToolbarButtons)); ++i) {
    QAction* a = core::add_tool_button(*工具条_申请, kToolbarButtons[i]);
    connect(a, &QAction::triggered, this, [this, i] { template_toolbar_clicked(i); });
  }
  高级表格_模块关联试剂 =
      platform::named(new platform::Grid(f), QStringLiteral("高级表格_模块关联试剂"), {212, 33, 574, 250});
  标签14 = platform::make_label(f, QStringLiteral("标签14"), QStringLiteral("输入拼音代码 或 试剂名称检索"),
                                {216, 286, 216, 24});
  编辑框1 = platform::make_line_edit(f, QStringLiteral("编辑框1"), {433, 286, 79, 24});
  标签1 = platform::make_label(f, QStringLiteral("标签1"), QStringLiteral("提示：双击添加试剂到上表并建立关联。"),
                               {513, 286, 263, 24});
  高级表格_侯选 = platform::named(new platform::Grid(f), QStringLiteral("高级表格_侯选"), {212, 314, 574, 195});
  resize(791, 560);
  layout_band();

  connect(树型框_模块名称, &platform::Tree::current_item_changed, this, [this] { show_template_links(); });
  connect(树型框_模块名称, &platform::Tree::item_about_to_expand, this, &TemplateLinkWindow::load_kind_templates);
  connect(编辑框1, &QLineEdit::textChanged, this, [this] { search_template_candidates(); });
  connect(高级表格_侯选, &platform::Grid::double_clicked, this, [this](int row, int) { link_reagent_to_template(row); });
  connect(高级表格_模块关联试剂, &platform::Grid::double_clicked, this, &TemplateLinkWindow::unlink_template_reagent);
  connect(高级表格_模块关联试剂, &platform::Grid::cell_edited, this, &TemplateLinkWindow::save_link_tests);
  connect(高级表格_模块关联试剂, &platform::Grid::column_width_changed, this,
          [this] { core::save_column_widths(*高级表格_模块关联试剂, kLinksListKey); });
  connect(高级表格_侯选, &platform::Grid::column_width_changed, this,
          [this] { core::save_column_widths(*高级表格_侯选, kCandidatesListKey); });

  // The fourth button is left out, as it only opens the reagent editor. The links grid is not
  // listed either; its handlers ask the gate themselves before they write.
  write_gate_.guard({toolbar_button(0), toolbar_button(1), toolbar_button(2), 高级表格_侯选});
  connected_ = core::open_database_connection(外部数据库1, this);
  if (!connected_) return;
  if (core::help_reminders_on()) show_template_window_tips();
  set_template_links_header();
  set_candidates_header();
  fill_template_tree();
}

void TemplateLinkWindow::layout_band() {
  platform::BandedDialog::layout_band();  // the controls inside the frame keep their places
}

// Finds a button by its position in kToolbarButtons, relying on the tool bar holding its actions
// in the order they were added. Null for a position outside the bar.
QAction* TemplateLinkWindow::toolbar_button(int button) const {
  const QList<QAction*> actions = 工具条_申请->actions();
  return button >= 0 && button < actions.size() ? actions[button] : nullptr;
}

void TemplateLinkWindow::show_template_window_tips() {
  树型框_模块名称->setToolTip(QStringLiteral("单击显示已关联试剂信息到右上表。"));
  高级表格_模块关联试剂->setToolTip(
      QStringLiteral("双击[测试/人]以外的列可删除试剂，双击[测试/人]列可编辑测试数并且自动保存。"));
  编辑框1->setToolTip(QStringLiteral(
      "软件操作提示：\r\n\r\n1、检索试剂支持试剂名称、拼音代码模糊检索。\r\n\r\n2、当关联[体检人数采购模块]时只有在试剂基本信息"
      "维护中[可测次数]大于0，且有入库过的试剂才能检索建立关联。\r\n\r\n3、当关联[自定义采购模块]时将检索试剂信息库中所有在用试剂"
      "信息。"));
  高级表格_侯选->setToolTip(QStringLiteral("双击将选中试剂加入到上表中。"));
}

// ---------------------------------------------------------------- the tree

void TemplateLinkWindow::fill_template_tree() {
  // Builds the root and its kind items for the opener: two kinds from the main window, one from
  // the department window. Any other opener leaves the tree as it is.
  QStringList kinds;
  QString root;
  if (opener_ == kTemplateOpenerMain) {
    root = kRootCaption;
    kinds = {kHeadcountKindCaption, kCustomKindCaption};
  } else if (opener_ == kTemplateOpenerDepartment) {
    // The department's name goes in front of the common caption, so the root tells whose window it
    // is.
    root = core::session().current_department_name + kRootCaption;
    kinds = {kDepartmentKindCaption};
  } else {
    return;
  }
  platform::Tree& tree = *树型框_模块名称;
  tree.remove_all();
  // Items are addressed by running index, children directly after their parent: the root is 0 and
  // the first kind 1. Depth counts from 1, which makes a kind depth 2 and a template depth 3.
  const int top = tree.append_item(-1, root, 0, 0);
  for (const QString& kind : kinds) tree.append_lazy_item(top, kind, 0, 1);
  tree.open_item(0);
  // The kinds' templates are listed when a kind is opened; that they can be read is known now, so
  // that a window that cannot read them says so and writes nothing.
  const core::ReadFailures::Hold hold(read_failures_);
  // Only the success of each read matters here; the rows are dropped. The key "templates " plus
  // type is the same one load_kind_templates uses, so both report on a type under one name.
  for (const QString& kind : kinds) {
    bool read = false;
    const QString type = template_type_of_caption(kind);
    templates_of_type(外部数据库1, type, &read);
    if (!write_gate_.read(QStringLiteral("templates ") + type, read)) read_failures_.report();
  }
  // Index 1 is the first kind, since no kind has children yet.
  tree.set_current_item(1);
}

// Replaces the children of one kind with the templates now stored. It runs when a kind is
// expanded, and is called directly after a template was created or found deleted. Items that are
// not kinds, such as the root, have no type and are ignored.
void TemplateLinkWindow::load_kind_templates(int index) {
  platform::Tree& tree = *树型框_模块名称;
  const QString type = template_type_of_caption(tree.item_caption(index));
  if (type.isEmpty()) return;
  // A template of this kind that was current goes with the old children: the kind takes over.
  const int current = tree.current_item();
  // Asked before the children are removed, because afterwards the old current item no longer tells
  // which kind it belonged to.
  const bool current_goes = tree.item_parent(current) == index;
  tree.remove_children(index);
  bool read = false;
  // The template's key becomes the item's number, which selected_template_id reads back later.
  for (const TemplateRow& t : templates_of_type(外部数据库1, type, &read))
    tree.append_item(index, t.name, 0, 1, int(t.id));
  // Expanding the custom or department kind also selects it. Expanding the headcount kind leaves
  // the selection alone unless one of its own templates was current: a chosen custom template
  // stays chosen.
  if (type != kHeadcountTemplate || current_goes) tree.set_current_item(index);
  // Needed for the direct callers, where the kind may still be closed, for example when a template
  // is created with only the kind selected.
  tree.open_item(index);
  if (!write_gate_.read(QStringLiteral("templates ") + type, read)) read_failures_.report();
}

bool TemplateLinkWindow::template_selected() const {
  return 树型框_模块名称->item_depth(树型框_模块名称->current_item()) == 3;
}

// The current template's key, or 0 when the root, a kind or nothing is selected.
qint64 TemplateLinkWindow::selected_template_id() const {
  return template_selected() ? 树型框_模块名称->item_number(树型框_模块名称->current_item()) : 0;
}

// The caption of whatever item is current, so with a kind selected this is the kind's caption.
// Callers that need a real template check template_selected() first.
QString TemplateLinkWindow::selected_template_name() const {
  return 树型框_模块名称->item_caption(树型框_模块名称->current_item());
}

// The kind that the selection belongs to, whether the kind itself or one of its templates is
// current. For the root it is empty, which template_type_of_caption turns into an empty type.
QString TemplateLinkWindow::selected_kind_caption() const {
  const platform::Tree& tree = *树型框_模块名称;
  const int current = tree.current_item();
  switch (tree.item_depth(current)) {
    case 2: return tree.item_caption(current);
    case 3: return tree.item_caption(tree.item_parent(current));
    default: return {};
  }
}

// Puts the refusal together from three parts: template A made by B gives "模块〖A〗由[ B" followed by
// the ending, which continues with " ]生成" and names the refused action.
void TemplateLinkWindow::refuse_owner(const QString& creator, const QString& ending) {
  tell(QStringLiteral("模块〖") + selected_template_name() + QStringLiteral("〗由[ ") + creator + ending,
       platform::kIconInformation, core::kTipTitleAscii, this);
}

// Asked before any dialog opens, so that a user who may not change the template is told before
// typing or confirming anything. The write repeats the check, which is why callers still handle
// NotOwner afterwards. A closed write gate refuses without a message.
bool TemplateLinkWindow::owner_rule_passes(const QString& ending) {
  if (!write_gate_.open()) return false;
  bool read = false;
  const QString creator = template_creator(外部数据库1, selected_template_id(), &read);
  // A creator that could not be read is no template without one.
  if (!read) {
    read_failures_.report();
    return false;
  }
  if (may_change_template(current_actor(), creator)) return true;
  refuse_owner(creator, ending);
  return false;
}

void TemplateLinkWindow::template_toolbar_clicked(int button) {
  switch (button) {
    case 0: create_template(); break;
    case 1: rename_template(); break;
    case 2: delete_template(); break;
    case 3: {
      catalogue::ReagentEditorWindow editor(this);
      // The editor opens its own connection; without one it is not shown.
      if (editor.connected()) platform::desktop().run_modal(editor);
      break;
    }
    default: break;
  }
}

// True means the name was refused and the user has been told, so the caller only has to return.
bool TemplateLinkWindow::refuse_template_name(const QString& name) {
  const auto refusal = core::refused_name(QStringLiteral("模块名称"), {QStringLiteral("模块名称"), QStringLiteral("名称"), name});
  if (refusal) tell(*refusal, platform::kIconWarning, core::kTipTitle, this);
  return refusal.has_value();
}

// Creates a template in the kind of the current item, which may be the kind itself or one of its
// templates. No owner check comes first, since a new template has no earlier creator.
void TemplateLinkWindow::create_template() {
  const QString kind = selected_kind_caption();
  const QString type = template_type_of_caption(kind);
  if (type.isEmpty()) {
    tell(QStringLiteral("请在左侧列表中选择模块类型！"), platform::kIconInformation, core::kTipTitle, this);
    return;
  }
  const std::optional<QString> name =
      platform::desktop().input_text(QStringLiteral("请输入新模块名称"), QStringLiteral("新增模块名称"), {}, false, this);
  if (!name || refuse_template_name(*name)) return;
  // The namespace is spelled out because the member of the same name would hide the free function.
  // The rename and delete calls do the same.
  const TemplateOutcome out = purchasing::create_template(外部数据库1, type, *name, current_actor());
  switch (out.status) {
    case TemplateWrite::Done: break;
    case TemplateWrite::Blank:
      tell(QStringLiteral("模块名称不能为空！"), platform::kIconError, core::kTipTitle, this);
      return;
    case TemplateWrite::Duplicate:
      tell(QStringLiteral("模块名称为[ ") + *name + QStringLiteral(" ]模块已存在，不能重复添加！"), platform::kIconError,
           core::kTipTitle, this);
      return;
    // TooLong and the remaining refusals share the general failure message; the last argument
    // tells write_failed that the tree is what may have changed.
    default:
      write_failed(QStringLiteral("模块名称添加失败！"), platform::kIconError, core::kTipTitleShort, true);
      return;
  }
  // The kind is read afresh and the new template chosen.
  platform::Tree& tree = *树型框_模块名称;
  // load_kind_templates needs the index of a kind, so a selected template is swapped for its
  // parent.
  int kind_index = tree.current_item();
  if (tree.item_depth(kind_index) == 3) kind_index = tree.item_parent(kind_index);
  load_kind_templates(kind_index);
  // The kind's templates follow it directly, and the first item of another depth ends them. With
  // the kind at 1 and three templates at 2 to 4, the next kind at 5 has depth 2 and stops the
  // search.
  for (int i = kind_index + 1; i < tree.count_items() && tree.item_depth(i) == 3; ++i)
    if (tree.item_number(i) == out.key) {
      tree.set_current_item(i);
      break;
    }
}

void TemplateLinkWindow::rename_template() {
  if (!template_selected()) {
    tell(kChooseTemplate, platform::kIconInformation, core::kTipTitle, this);
    return;
  }
  if (!owner_rule_passes(kRenameEnding)) return;
  platform::Tree& tree = *树型框_模块名称;
  // Fixed before the input dialog, so the prompt, the write and the new caption all refer to the
  // same item.
  const int item = tree.current_item();
  const std::optional<QString> name = platform::desktop().input_text(
      QStringLiteral("请输入你想修改模块的名称"), QStringLiteral("模块名称修改"), tree.item_caption(item), false, this);
  if (!name || refuse_template_name(*name)) return;
  const QString type = template_type_of_caption(selected_kind_caption());
  if (type.isEmpty()) return;
  const TemplateOutcome out =
      purchasing::rename_template(外部数据库1, tree.item_number(item), type, *name, current_actor());
  switch (out.status) {
    case TemplateWrite::Done:
      // Only the caption changes, so the item stays current and keeps its place among its siblings
      // until the kind is next read.
      tree.item_at(item)->setText(0, *name);
      tell(QStringLiteral("模块名称修改成功！"), platform::kIconInformation, core::kTipTitleShort, this);
      break;
    case TemplateWrite::Blank:
      tell(QStringLiteral("模块名称不能为空！"), platform::kIconError, core::kTipTitle, this);
      break;
    case TemplateWrite::Duplicate:
      tell(QStringLiteral("模块名称为[ ") + *name + QStringLiteral(" ]模块已存在，不能重复添加！"), platform::kIconError,
           core::kTipTitle, this);
      break;
    case TemplateWrite::NotOwner: refuse_owner(out.creator, kRenameEnding); break;
    default:
      write_failed(QStringLiteral("模块名称修改失败！"), platform::kIconError, core::kTipTitleShort, true);
      break;
  }
}

void TemplateLinkWindow::delete_template() {
  if (!template_selected()) {
    tell(kChooseTemplate, platform::kIconInformation, core::kTipTitle, this);
    return;
  }
  if (!owner_rule_passes(kDeleteEnding)) return;
  // Kept for the messages, since the question and the result both name the template.
  const QString name = selected_template_name();
  if (platform::desktop().message(QStringLiteral("你确定将模块名称为[") + name +
                                      QStringLiteral("]的采购模块从列表中删除吗？"),
                                  platform::kYesNo | platform::kIconWarning, core::kTipTitle,
                                  this) != platform::kAnswerYes)
    return;
  const TemplateOutcome out = purchasing::delete_template(外部数据库1, selected_template_id(), current_actor());
  if (out.status == TemplateWrite::NotOwner) {
    refuse_owner(out.creator, kDeleteEnding);
    return;
  }
  if (out.status != TemplateWrite::Done) {
    write_failed(QStringLiteral("模块名称[") + name + QStringLiteral("]删除失败!"), platform::kIconError,
                 core::kTipTitleAscii, true);
    return;
  }
  tell(QStringLiteral("模块名称[") + name + QStringLiteral("]删除成功!"), platform::kIconInformation,
       core::kTipTitleAscii, this);
  // Rebuilds the whole tree: the kinds are closed again and the first one is selected, so the
  // right-hand side no longer shows the deleted template.
  fill_template_tree();
}

// ---------------------------------------------------------------- links

void TemplateLinkWindow::set_template_links_header() {
  // Cuts the grid down to its header row and empties links_ in the same step, so that no row is
  // left without its link. It runs before each load, not just at the start.
  platform::Grid& grid = *高级表格_模块关联试剂;
  grid.set_row_count(1);
  if (grid.column_count() != kLinksHeaders.size()) grid.set_column_count(kLinksHeaders.size());
  core::load_column_widths(grid, kLinksListKey, kLinksDefaultWidths);
  for (int c = 0; c < kLinksHeaders.size(); ++c) grid.put_cell(0, c, kLinksHeaders[c]);
  core::hide_key_columns(grid);
  core::mark_reagent_columns(grid);
  links_.clear();
}

void TemplateLinkWindow::set_candidates_header() {
  // Does for the candidates what set_template_links_header does for the links. This grid is never
  // edited; a row is only picked by double click.
  platform::Grid& grid = *高级表格_侯选;
  grid.set_row_count(1);
  grid.set_editable(false);
  if (grid.column_count() != kCandidatesHeaders.size()) grid.set_column_count(kCandidatesHeaders.size());
  core::load_column_widths(grid, kCandidatesListKey, kCandidatesDefaultWidths);
  for (int c = 0; c < kCandidatesHeaders.size(); ++c) grid.put_cell(0, c, kCandidatesHeaders[c]);
  core::hide_key_columns(grid);
  core::mark_reagent_columns(grid);
  candidates_.clear();
}

// Writes a line such as "  [A]已关联了3种试剂。", counting links_. Call it after links_ has been changed,
// or the old number is shown.
void TemplateLinkWindow::show_link_count(const QString& tail) {
  标签_提示信息->setText(QStringLiteral("  [") + selected_template_name() + QStringLiteral("]已关联了") +
                         QString::number(links_.size()) + tail);
}

void TemplateLinkWindow::show_template_links() {
  // The candidates depend on the template's kind, so they are dropped with every change of
  // selection and come back with the next search.
  高级表格_侯选->set_row_count(1);
  candidates_.clear();
  set_template_links_header();
  // Editing starts locked for each template; a double click on 测试/人 unlocks it in
  // unlink_template_reagent.
  高级表格_模块关联试剂->set_editable(false);
  // Starts as true because with only a kind selected there is nothing to read, and that must not
  // count as a failed read.
  bool read = true;
  if (template_selected()) links_ = template_links(外部数据库1, selected_template_id(), &read);
  // The row builder holds its own copy of the links, so later changes to links_ do not reach into
  // it.
  高级表格_模块关联试剂->append_rows(int(links_.size()), [rows = links_](int i, platform::GridRow& row) {
    row.texts = link_texts(i + 1, rows[size_t(i)]);
  });
  const bool whole = write_gate_.read(QStringLiteral("links"), read);
  // Links or templates that could not be read are no template or kind without reagents.
  if (whole && write_gate_.open()) return show_link_count(QStringLiteral("种试剂。"));
  // No count is shown when the links failed or the gate is closed for another reason. Only a
  // failure of this read is reported here; failed template reads are reported where they happen.
  标签_提示信息->clear();
  if (!whole) read_failures_.report();
}

// Runs on every change of the search box, including when link_reagent_to_template clears it. The
// old candidates go first, so an unanswered or refused search leaves an empty list and not an
// outdated one.
void TemplateLinkWindow::search_template_candidates() {
  set_candidates_header();
  if (!template_selected()) {
    tell(QStringLiteral("请在左侧列表中选择具体的模块名称才能检索试剂!"), platform::kIconInformation,
         core::kTipTitleAscii, this);
    return;
  }
  bool read = false;
  // Which reagents qualify depends on both the opener and the kind, so the same text can find
  // different reagents under different kinds.
  candidates_ = link_candidates(外部数据库1, candidate_set(opener_, selected_kind_caption()), 编辑框1->text(), &read);
  高级表格_侯选->append_rows(int(candidates_.size()), [rows = candidates_](int i, platform::GridRow& row) {
    const LinkCandidate& c = rows[size_t(i)];
    row.texts = {QString::number(i + 1), c.group, c.name, c.specification, c.unit, c.maker_name,
                 QString::number(c.reagent_id)};
  });
  if (!read) read_failures_.report();
}

void TemplateLinkWindow::refuse_deleted(const QString& refusal) {
  tell(refusal, platform::kIconError, core::kTipTitle, this);
  // Deleted at another workstation since the lists were read: the kind's templates and the
  // candidates are read again, the template staying chosen while it is stored.
  platform::Tree& tree = *树型框_模块名称;
  // Both values are taken before the reload, which removes the template items and makes the kind
  // current.
  const qint64 template_id = selected_template_id();
  const int kind = tree.item_parent(tree.current_item());
  load_kind_templates(kind);
  for (int i = kind + 1; i < tree.count_items() && tree.item_depth(i) == 3; ++i)
    if (tree.item_number(i) == template_id) {
      // Selecting the template empties the candidates through show_template_links, so the search
      // has to come after it. If the template is gone, the kind stays selected and the candidates
      // stay empty.
      tree.set_current_item(i);
      search_template_candidates();
      break;
    }
}

// Links the candidate in the double-clicked row to the current template, then adds it to the upper
// grid without reading the links again.
void TemplateLinkWindow::link_reagent_to_template(int row) {
  if (!owner_rule_passes(kLinkEnding)) return;
  if (opener_ != kTemplateOpenerMain && opener_ != kTemplateOpenerDepartment) return;
  if (!template_selected()) {
    tell(QStringLiteral("请在左侧列表中选择模块名称,如果没有模块请先添加模块！"), platform::kIconError,
         core::kTipTitleShort, this);
    return;
  }
  // Row 0 is the header, and rows beyond candidates_ have nothing behind them.
  if (row < 1 || row > int(candidates_.size())) return;
  // A copy, because reloading or searching again replaces candidates_.
  const LinkCandidate candidate = candidates_[size_t(row - 1)];
  const QString template_name = selected_template_name();
  const TemplateOutcome out = link_reagent(外部数据库1, selected_template_id(), template_name, candidate.reagent_id,
                                           candidate.name, current_actor());
  switch (out.status) {
    case TemplateWrite::Done: break;
    case TemplateWrite::AlreadyLinked:
      tell(QStringLiteral("试剂[") + candidate.name + QStringLiteral("]已被关联不能重复添加！"), platform::kIconError,
           core::kTipTitle, this);
      return;
    case TemplateWrite::NotOwner: refuse_owner(out.creator, kLinkEnding); return;
    case TemplateWrite::Deleted: return refuse_deleted(out.refusal);
    default:
      write_failed(QStringLiteral("试剂[") + candidate.name + QStringLiteral("]关联失败！"), platform::kIconError,
                   core::kTipTitle, false);
      return;
  }
  // Built from the candidate and the new key, with the single test per person that link_reagent
  // stores.
  TemplateLink link;
  link.id = out.key;
  link.reagent_id = candidate.reagent_id;
  link.tests = 1;
  link.group = candidate.group;
  link.name = candidate.name;
  link.specification = candidate.specification;
  link.unit = candidate.unit;
  link.maker_name = candidate.maker_name;
  platform::Grid& grid = *高级表格_模块关联试剂;
  // The new row's index is also its running number: with three links the row is 4, and the link
  // becomes links_[3].
  const int r = grid.append_row();
  const QStringList texts = link_texts(r, link);
  for (int c = 0; c < texts.size(); ++c) grid.put_cell(r, c, texts[c]);
  links_.push_back(link);
  grid.select_cell(r, kColTests);
  show_link_count(QStringLiteral("种试剂，双击下表中的试剂可以解除关联。"));
  // Emptying the box lists the whole set again.
  编辑框1->clear();
  // When the box was already empty, clearing it emits no textChanged, and the candidates stay as
  // they were listed.
  编辑框1->setFocus();
}

// The column decides what a double click does: on 测试/人 it unlocks the grid for editing, on any
// other column it offers to remove the link. A failed owner check locks the grid again.
void TemplateLinkWindow::unlink_template_reagent(int row, int column) {
  if (!owner_rule_passes(kUnlinkEnding)) {
    高级表格_模块关联试剂->set_editable(false);
    return;
  }
  platform::Grid& grid = *高级表格_模块关联试剂;
  if (column == kColTests) {
    // This unlocks the grid as a whole, not one column, which is why save_link_tests has to put
    // back edits made elsewhere.
    grid.set_editable(true);
    return;
  }
  grid.set_editable(false);
  if (row < 1 || row > int(links_.size())) return;
  const TemplateLink link = links_[size_t(row - 1)];
  const QString template_name = selected_template_name();
  if (platform::desktop().message(QStringLiteral("你确定要把试剂名称[") + link.name + QStringLiteral("]从[") +
                                      template_name + QStringLiteral("]中删除吗？"),
                                  platform::kYesNo | platform::kIconQuestion, core::kStudioTitle,
                                  this) != platform::kAnswerYes)
    return;
  const TemplateOutcome out = unlink_reagent(外部数据库1, link.id, template_name, link.name, current_actor());
  if (out.status == TemplateWrite::NotOwner) {
    refuse_owner(out.creator, kUnlinkEnding);
    return;
  }
  const QString what = QStringLiteral("试剂名称[") + link.name + QStringLiteral("]从[") + template_name;
  if (out.status != TemplateWrite::Done) {
    write_failed(what + QStringLiteral("]中删除失败！"), platform::kOk, core::kInformationTitle, false);
    return;
  }
  tell(what + QStringLiteral("]中删除成功！"), platform::kOk, core::kInformationTitle, this);
  // Row and element go together: removing row 3 removes links_[2], so the rows below still match
  // their links.
  grid.delete_row(row);
  links_.erase(links_.begin() + (row - 1));
  show_link_count(QStringLiteral("种试剂。"));
}

// Rewrites one cell from links_, which holds the last known stored value. A column outside the
// list gives an empty text.
void TemplateLinkWindow::restore_link_cell(int row, int column) {
  if (row < 1 || row > int(links_.size())) return;
  高级表格_模块关联试剂->put_cell(row, column, link_texts(row, links_[size_t(row - 1)]).value(column));
}

// Saves an edited 测试/人 cell. links_ changes only after the write succeeded, so on each refusal or
// failure the old number can be put back from it.
void TemplateLinkWindow::save_link_tests(int row, int column) {
  if (row < 1 || row > int(links_.size())) return;
  // Only the tests per person are meant for editing; anything typed elsewhere is put back.
  if (column != kColTests) {
    restore_link_cell(row, column);
    return;
  }
  TemplateLink& link = links_[size_t(row - 1)];
  if (!write_gate_.open()) return restore_link_cell(row, kColTests);
  // Text such as "0", "1.5" or an empty cell gives no number and is refused below.
  const std::optional<qint64> tests = link_tests_of(高级表格_模块关联试剂->cell_text(row, kColTests));
  if (!tests) {
    restore_link_cell(row, kColTests);
    tell(QStringLiteral("[测试/人]只能输入大于或等于1的整数！"), platform::kIconInformation, core::kTipTitle, this);
    return;
  }
  const TemplateOutcome out = set_link_tests(外部数据库1, link.id, *tests, current_actor());
  if (out.status == TemplateWrite::Done) {
    link.tests = *tests;
    restore_link_cell(row, kColTests);  // the number as stored: "02" shows as "2"
    return;
  }
  restore_link_cell(row, kColTests);
  if (out.status == TemplateWrite::NotOwner) return refuse_owner(out.creator, kUnlinkEnding);
  core::say_write_failure(外部数据库1, QStringLiteral("试剂[") + link.name + QStringLiteral("]的测试/人保存失败！"),
                          platform::kIconError, core::kTipTitle, this,
                          QStringLiteral("模块[") + selected_template_name() + QStringLiteral("]"));
  // The cell shows what is stored, as soon as the server answers.
  read_again_.start([this, template_id = selected_template_id(), link_id = link.id] {
    return show_stored_tests(template_id, link_id);
  });
  read_again_.run_now();
}

// Reports a failed write. If it is certain that nothing was saved, the window is left alone; only
// an unknown outcome starts the repeated reading. tree_changes chooses between rebuilding the tree
// and reloading the links.
void TemplateLinkWindow::write_failed(const QString& failed, int icon, const QString& title, bool tree_changes) {
  core::say_write_failure(外部数据库1, failed, icon, title, this, QStringLiteral("采购模块列表"));
  if (!core::outcome_unknown(外部数据库1)) return;
  // The write may have been saved: once the server answers, the window shows what is stored.
  read_again_.start([this, tree_changes] {
    // A trial read comes first, and the display is rebuilt only once it succeeds, so the lists are
    // not emptied while the server is away. The selection is looked up at each attempt, not when
    // the write failed.
    bool read = false;
    if (tree_changes) {
      templates_of_type(外部数据库1, template_type_of_caption(selected_kind_caption()), &read);
      if (read) fill_template_tree();
    } else {
      template_links(外部数据库1, selected_template_id(), &read);
      if (read) show_template_links();
    }
    return read;
  });
}

// Brings one link's number up to date in links_ and the grid. False means the read failed and
// should be tried again; true ends the attempts, even when there was nothing to update.
bool TemplateLinkWindow::show_stored_tests(qint64 template_id, qint64 link_id) {
  bool read = false;
  const std::vector<TemplateLink> stored = template_links(外部数据库1, template_id, &read);
  if (!read) return false;
  if (selected_template_id() != template_id) return true;  // the grid shows another template by now
  // Looked up by key, since rows may have been added or removed since the edit. A link that is no
  // longer stored leaves its row unchanged.
  for (size_t i = 0; i < links_.size(); ++i) {
    if (links_[i].id != link_id) continue;
    for (const TemplateLink& l : stored)
      if (l.id == link_id) {
        links_[i].tests = l.tests;
        restore_link_cell(int(i) + 1, kColTests);
      }
  }
  return true;
}

// ---------------------------------------------------------------- opening

void open_template_window(QWidget* owner, const QString& opener) {
  // The window lives only for this call, and run_modal keeps it in use until it is closed. Without
  // a connection it is never shown.
  TemplateLinkWindow window(opener, owner);
  if (window.connected()) platform::desktop().run_modal(window);
}

}  // namespace purchasing
