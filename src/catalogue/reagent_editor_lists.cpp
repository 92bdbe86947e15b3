// The reagent editor's tree and list: the groups with their counts, the reagents the tree, the
// search box and the status filter choose, and the chosen reagent's fields.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>
#include <memory>

#include "catalogue/dialog_helpers.h"
#include "catalogue/reagent_editor_parts.h"
#include "catalogue/reagent_editor_window.h"
#include "core/connection.h"
#include "core/page_helpers.h"
#include "core/read_failures.h"
#include "platform/colours.h"
#include "platform/combo.h"
#include "platform/date_box.h"
#include "platform/desktop.h"
#include "platform/grid.h"
#include "platform/texts.h"
#include "platform/tree.h"

namespace catalogue {

using namespace reagent_editor_parts;

namespace {

using platform::desktop;

const QString kGridKey = QStringLiteral("试剂信息列表");
// One width for each of the 18 columns; the 0 at the end hides the id column, which still carries
// the id the commands read back through kIdColumn.
const QString kGridWidths = QStringLiteral("38,112,70,105,65,70,43,48,55,40,40,103,135,113,87,51,50,0");
// The order is shared with grid_texts and with fixed numbers elsewhere: the limits in 9 and 10,
// the tick in 16, the id in 17. Moving a column means changing them together.
const QStringList kGridHeaders = {
    QStringLiteral("序号"),     QStringLiteral("试剂名称"), QStringLiteral("拼音代码"),   QStringLiteral("条形码"),
    QStringLiteral("试剂规格"), QStringLiteral("生产厂家"), QStringLiteral("单 位"),      QStringLiteral("测试数"),
    QStringLiteral("试剂组别"), QStringLiteral("下限"),     QStringLiteral("上限"),       QStringLiteral("招标编号"),
    QStringLiteral("批准文号"), QStringLiteral("注册证号"), QStringLiteral("注册证效期"), QStringLiteral("状 态"),
    QStringLiteral("输出"),     QStringLiteral("ID")};
constexpr int kColumns = 18;
constexpr int kTickColumn = 16;
constexpr int kRed = 0x0000FF;
constexpr int kBlack = 0x000000;

QString status_text(const QString& status) {
  if (status == QLatin1String("0")) return QStringLiteral("已停用");
  if (status == QLatin1String("1")) return QStringLiteral("使用中");
  return {};
}

// Undoes the count that the tree's captions carry: 生化[12] gives 生化, and a caption without a
// bracket comes back whole.
QString group_name_of(const QString& caption) {
  const int bracket = caption.indexOf(QLatin1Char('['));
  return bracket < 0 ? caption : caption.left(bracket);
}

}  // namespace

void ReagentEditorWindow::prepare_reagent_grid() {
  platform::Grid& grid = *高级表格_试剂信息;
  grid.set_column_count(kColumns);
  core::load_column_widths(grid, kGridKey, kGridWidths);
  // Row 0 holds the headers, so reagents start at row 1 and a current row below 1 counts as none
  // chosen.
  for (int c = 0; c < kColumns; ++c) grid.put_cell(0, c, kGridHeaders[c]);
  core::mark_reagent_columns(grid);
  grid.range_alignment(0, 0, 0, kColumns - 1, 2);
}

void ReagentEditorWindow::save_reagent_grid_widths() { core::save_column_widths(*高级表格_试剂信息, kGridKey); }

void ReagentEditorWindow::fill_reagent_tree() {
  platform::Tree& tree = *树型框_试剂信息;
  bool read = false;
  const std::vector<GroupCount> groups = reagent_group_counts(外部数据库1, &read);
  // The tree keeps what it showed rather than losing its groups, and the warning says why. The
  // list under it is then not read either: the list commands would act on no reagent.
  if (!write_gate_.read(QStringLiteral("reagents"), read)) return core::report_read_failure(外部数据库1, this);
  tree.remove_all();
  const int total = count_all_reagents(外部数据库1);
  // A negative count is a failed one and shows as 0 here; refresh_tree_counts keeps the old
  // caption instead.
  tree.append_item(-1, QStringLiteral("全部试剂[") + QString::number(std::max(total, 0)) + QStringLiteral("]"));
  for (const GroupCount& g : groups)
    tree.append_item(0, g.group + QStringLiteral("[") + QString::number(g.count) + QStringLiteral("]"), 0, 1);
  tree.open_item(0);
  // Choosing the first group sends current_item_changed, which lists its reagents; nothing here
  // calls for the list itself.
  if (tree.count_items() > 1) tree.set_current_item(1);
}

// Rewrites the captions in place, so the chosen node and the list under it stay. A group without a
// node gets none here; show_added_reagent fills the tree anew for that.
void ReagentEditorWindow::refresh_tree_counts() {
  platform::Tree& tree = *树型框_试剂信息;
  if (tree.count_items() == 0) return;
  const int total = count_all_reagents(外部数据库1);
  if (total >= 0) tree.item_at(0)->setText(0, QStringLiteral("全部试剂[") + QString::number(total) + QStringLiteral("]"));
  bool read = false;
  const std::vector<GroupCount> groups = reagent_group_counts(外部数据库1, &read);
  if (!read) return;
  std::map<QString, int> counts;
  for (const GroupCount& g : groups) counts[g.group] = g.count;
  for (int i = 1; i < tree.count_items(); ++i) {
    const QString name = tree_group_name(i);
    if (const auto it = counts.find(name); it != counts.end())
      tree.item_at(i)->setText(0, name + QStringLiteral("[") + QString::number(it->second) + QStringLiteral("]"));
  }
}

QString ReagentEditorWindow::tree_group_name(int index) const {
  return group_name_of(树型框_试剂信息->item_caption(index));
}

// More than a getter: with a group node chosen it also picks that group in the editor's box. The
// root node, at depth 1, sets no group, so the query is not narrowed to one.
ReagentListQuery ReagentEditorWindow::build_reagent_query() {
  ReagentListQuery query;
  query.text = reagent_text_condition(编辑框_拼音检索->text());
  if (单选框_停用试剂->isChecked()) query.status = ReagentStatusFilter::Disabled;
  else if (单选框_非停用试剂->isChecked()) query.status = ReagentStatusFilter::InUse;
  else query.status = ReagentStatusFilter::All;
  const int item = 树型框_试剂信息->current_item();
  if (item >= 0 && 树型框_试剂信息->item_depth(item) > 1) {
    query.group = tree_group_name(item);
    const int index = 组合框_试剂组别->find_text(query.group);
    if (index >= 0) 组合框_试剂组别->set_current_index(index);
  }
  return query;
}

// Column 16 stays empty because the callers set a tick there; number is the reagent's place in the
// list, from 1.
QStringList ReagentEditorWindow::grid_texts(const Reagent& r, int number) const {
  return {QString::number(number),
          r.name,
          r.pinyin,
          r.barcode,
          r.spec,
          r.maker_name,
          r.unit,
          QString::number(r.tests),
          r.group,
          platform::number_text(r.lower_limit),
          platform::number_text(r.upper_limit),
          r.tender_code,
          r.approval_number,
          r.registration_number,
          r.certificate_expiry ? platform::chinese_date_text(*r.certificate_expiry) : QString(),
          status_text(r.status),
          QString(),
          QString::number(r.id)};
}

// recolour is for a row that may have been red: a reagent put back in use would otherwise keep the
// colour of a disabled one.
void ReagentEditorWindow::style_grid_row(int row, const Reagent& r, bool recolour) {
  platform::Grid& grid = *高级表格_试剂信息;
  if (r.status == QLatin1String("0")) grid.range_text_colour(row, 2, row, 13, kRed);
  else if (recolour) grid.range_text_colour(row, 2, row, 13, kBlack);
  grid.set_cell_checked(row, kTickColumn, r.label_print == QLatin1String("1"));
}

void ReagentEditorWindow::write_grid_row(int row, const Reagent& r) {
  platform::Grid& grid = *高级表格_试剂信息;
  const QStringList texts = grid_texts(r, row);
  // Starts at 1, so the row keeps the number it already shows.
  for (int c = 1; c < kColumns; ++c) grid.put_cell(row, c, texts[c]);
  style_grid_row(row, r, true);
  grid.range_alignment(row, 0, row, 15, 2);
}

void ReagentEditorWindow::fill_reagent_grid(platform::TextTable rows) {
  platform::Grid& grid = *高级表格_试剂信息;
  // Counted before the table is moved into the shared pointer below, after which rows can no
  // longer give the count for the caption.
  const int count = rows.size();
  {
    platform::GridBatch batch(grid);
    grid.set_row_count(1);
    // Rows are turned into texts only when shown or read: a list of thousands costs its visible rows.
    auto listed = std::make_shared<const platform::TextTable>(std::move(rows));
    // The callback outlives this call, so it holds the table through a shared pointer. It counts
    // from 0: i = 0 is the first reagent, numbered 1 under the header row.
    grid.append_rows(count, [this, listed](int i, platform::GridRow& row) {
      const Reagent r = reagent_of_texts(*listed, i);
      row.texts = grid_texts(r, i + 1);
      if (r.status == QLatin1String("0")) row.text_colour(2, 13, kRed);
      row.set_checked(kTickColumn, r.label_print == QLatin1String("1"));
      row.alignment(0, 15, 2);
    });
  }
  // The node's caption goes in whole, with its own count, so the line can read 〖生化[12]〗共有3试剂信息。
  // when a search narrows the group to 3.
  标签_查询信息显示->setText(QStringLiteral("〖") + 树型框_试剂信息->item_caption(树型框_试剂信息->current_item()) +
                             QStringLiteral("〗共有") + QString::number(count) + QStringLiteral("试剂信息。"));
  if (count > 0)
    grid.select_cell(1, 1);  // shows the first reagent
  else
    write_gate_.read(QStringLiteral("reagent"), true);  // none is chosen whose fields could be saved over
}

bool ReagentEditorWindow::relist_reagents() {
  bool read = false;
  // The rows are read into a table of their own, and the grid is touched only after the gate has
  // accepted the read.
  platform::TextTable rows = list_reagent_texts(外部数据库1, build_reagent_query(), &read);
  // A list that could not be read is no list without reagents: the grid and its caption stay,
  // and the commands on the list wait for a list read whole.
  if (!write_gate_.read(QStringLiteral("reagents"), read)) {
    core::report_read_failure(外部数据库1, this);
    return false;
  }
  fill_reagent_grid(std::move(rows));
  return true;
}

void ReagentEditorWindow::search_reagents_by_text() {
  if (!connected()) return;
  relist_reagents();
  // Listing shows the first reagent, and show_picked_reagent moves the focus to the grid; the
  // search box takes it back so that typing goes on.
  编辑框_拼音检索->setFocus();
}

void ReagentEditorWindow::list_reagents_by_status() {
  if (!connected()) return;
  relist_reagents();
}

void ReagentEditorWindow::list_reagents_of_tree_item() {
  if (!connected()) return;
  // Emptied before listing, so that a group without reagents does not leave the earlier reagent's
  // texts in these boxes.
  编辑框_试剂名称->clear();
  编辑框_注册证号->clear();
  编辑框_试题规格->clear();
  编辑框_批准文号->clear();
  relist_reagents();
  高级表格_试剂信息->setFocus();
}

void ReagentEditorWindow::show_picked_reagent() {
  show_reagent_details();
  // The caption is the add state itself, so picking a row gives up a new reagent that was not
  // saved.
  超级按钮_添加记录->setText(kNewCaption);
  reset_editor_field_colours();
  编辑框_试剂名称->setFocus();
  platform::set_entry_background(*编辑框_试剂名称, platform::kEntryHighlight);
  // The name box is only painted; the focus ends in the grid so that the keys go on working on the
  // rows.
  高级表格_试剂信息->setFocus();
}

// The grid supplies only the id; the fields come from a fresh read, so they show what is stored
// now rather than what was listed.
void ReagentEditorWindow::show_reagent_details() {
  platform::Grid& grid = *高级表格_试剂信息;
  const int row = grid.current_row();
  if (row < 1) return;
  bool read = false;
  const auto stored = read_reagent(外部数据库1, grid.cell_text(row, kIdColumn).toLongLong(), &read);
  if (!write_gate_.read(QStringLiteral("reagent"), read)) return core::report_read_failure(外部数据库1, this);
  if (!stored) return;  // removed meanwhile: the fields keep what they showed
  const Reagent& r = *stored;
  // The pinyin box shows the code made from the name, also when the name box already held it.
  if (编辑框_试剂名称->text() == r.name) renew_reagent_pinyin();
  else 编辑框_试剂名称->setText(r.name);
  编辑框_批准文号->setText(r.approval_number);
  编辑框_注册证号->setText(r.registration_number);
  编辑框_可测人数->setText(QString::number(r.tests));
  编辑框_试题规格->setText(r.spec);
  标签_测试单位->setText(QStringLiteral("测试/") + r.unit);
  // Of a 13-character barcode the first 12 are shown, the last being the check digit.
  // checked_fields compares the box with this value to tell whether the number was changed.
  shown_barcode_ = r.barcode.left(12);
  编辑框_条形码->setText(shown_barcode_);
  编辑框_招标编码->setText(r.tender_code);
  show_maker(r.maker_id, r.maker_name);
  show_in_combo(组合框_试剂单位, r.unit);
  show_in_combo(组合框_试剂组别, r.group);
  编辑框_库存下限->setText(platform::number_text(r.lower_limit));
  编辑框_库存上限->setText(platform::number_text(r.upper_limit));
  if (r.status == QLatin1String("0")) 组合框_是否停用->set_current_index(0);
  else if (r.status == QLatin1String("1")) 组合框_是否停用->set_current_index(1);
  选择框1->setChecked(r.label_print == QLatin1String("1"));
  // A save stores these paths, so they must change together with the pictures shown.
  certificate_picture_path_ = r.certificate_path;
  register_form_picture_path_ = r.form_path;
  show_picture(kCertificatePicture, certificate_picture_path_);
  show_picture(kRegisterFormPicture, register_form_picture_path_);
  if (r.certificate_expiry) 日期框1->set_date(*r.certificate_expiry);
  else 日期框1->set_no_date();
  // Writing a box its own text again leaves the cursor at the end: each shows its start.
  for (QLineEdit* box :
       {编辑框_试剂名称, 编辑框_拼音代码, 编辑框_试题规格, 编辑框_批准文号, 编辑框_注册证号, 编辑框_招标编码})
    box->setCursorPosition(0);
}

void ReagentEditorWindow::list_expired_certificates() {
  const int item = 树型框_试剂信息->current_item();
  if (item < 0 || 树型框_试剂信息->item_depth(item) != 2) {
    desktop().message(QStringLiteral("请选择试剂组别!"), platform::kIconInformation, kTipTitleShort, this);
    return;
  }
  const QString group = tree_group_name(item);
  bool read = false;
  // Search text and status filter play no part here: the group and today's date choose the rows.
  auto rows = catalogue::list_expired_certificate_texts(外部数据库1, group, desktop().now().date(), &read);
  if (!write_gate_.read(QStringLiteral("reagents"), read)) return core::report_read_failure(外部数据库1, this);
  const int found = rows.size();
  fill_reagent_grid(std::move(rows));
  // Overwrites the line that fill_reagent_grid has just set, so it has to come after that call.
  标签_查询信息显示->setText(group + QStringLiteral("共有") + QString::number(found) +
                             QStringLiteral("条证书过期记录!"));
  高级表格_试剂信息->setFocus();
}

std::vector<qint64> ReagentEditorWindow::listed_reagent_ids() const {
  std::vector<qint64> ids;
  for (int row = 1; row < 高级表格_试剂信息->row_count(); ++row)
    ids.push_back(高级表格_试剂信息->cell_text(row, kIdColumn).toLongLong());
  return ids;
}

// emplace keeps the first row if an id came twice. The row numbers hold only until rows are added,
// removed or listed anew.
std::map<qint64, int> ReagentEditorWindow::grid_rows_by_id() const {
  std::map<qint64, int> rows;
  for (int row = 1; row < 高级表格_试剂信息->row_count(); ++row)
    rows.emplace(高级表格_试剂信息->cell_text(row, kIdColumn).toLongLong(), row);
  return rows;
}

}  // namespace catalogue
