/*
 * Lets the user pick reagents for a purchase order from a scope tree or by searching. The
 * constructor builds and connects the controls, opens the database, then fills the tree and
 * selects the requested scope; without a connection it stops before loading anything. Choosing a
 * tree node lists its reagents, while typing or clicking the box runs a search. Both routes reset
 * the grid first and then fill it, keeping the same candidates in shown_ so that a double-clicked
 * row can be traced back and handed to the opener's callback.
 */
#include "purchasing/add_order_lines_window.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>

#include "core/connection.h"
#include "core/page_helpers.h"
#include "core/read_failures.h"
#include "platform/controls.h"
#include "platform/grid.h"
#include "platform/tree.h"

namespace purchasing {

namespace {

const QString kGridListKey = QStringLiteral("试剂采购信息检索列表");
// One default width for each of the eleven headers; the two zeros belong to the reagent and maker
// ID columns.
const QString kGridDefaultWidths = QStringLiteral("42,75,104,60,38,47,122,65,0,0,100");
// The texts built in fill_candidate_grid must follow this order.
const QStringList kGridHeaders = {QStringLiteral("序号"),   QStringLiteral("招标编码"), QStringLiteral("试剂名称"),
                                  QStringLiteral("规格"),   QStringLiteral("单位"),     QStringLiteral("组别"),
                                  QStringLiteral("批准文号"), QStringLiteral("生产厂家"), QStringLiteral("试剂ID"),
                                  QStringLiteral("厂家ID"), QStringLiteral("条形码")};
const QString kGridTip = QStringLiteral("双击相关试剂即可加入到试剂采购定单中。");

// The reference binds to a mode constant of the data header, which outlives the table in
// fill_add_lines_tree.
struct ModeTexts {
  const QString& mode;
  const char* root;
  const char* check;
};

}  // namespace

AddOrderLinesWindow::AddOrderLinesWindow(const AddLinesRequest& request, QWidget* parent)
    : platform::BandedDialog(parent), request_(request) {
  setWindowTitle(QStringLiteral("试剂采购检索窗口"));
  set_title(QStringLiteral("添加采购订单试剂"));
  setWindowTitle(QStringLiteral("试剂采购检索窗口"));
  QWidget* f = 外形框_界面;
  树型框1 = platform::named(new platform::Tree(f), QStringLiteral("树型框1"));
  标签14 = platform::make_label(f, QStringLiteral("标签14"), QStringLiteral(" 请输入试剂拼音代码 或 试剂名称 或 试剂条形码"));
  编辑框1 = platform::make_line_edit(f, QStringLiteral("编辑框1"));
  选择框_检索控制 =
      platform::named(new QCheckBox(QStringLiteral("仅检索当前供应商"), f), QStringLiteral("选择框_检索控制"));
  标签1 = platform::make_label(f, QStringLiteral("标签1"), QStringLiteral("（重要提示：双击添加采购试剂）"));
  高级表格_检索 = platform::named(new platform::Grid(f), QStringLiteral("高级表格_检索"));
  resize(806, 390);
  layout_band();

  // Connected before the tree is filled, so that a selection made during construction can list its
  // reagents.
  connect(树型框1, &platform::Tree::current_item_changed, this, [this] { list_addable_reagents(); });
  // Every change of the text runs a new query.
  connect(编辑框1, &QLineEdit::textChanged, this, [this] { search_addable_reagents(); });
  connect(选择框_检索控制, &QCheckBox::clicked, this, [this] { search_addable_reagents(); });
  connect(高级表格_检索, &platform::Grid::double_clicked, this, [this](int row, int) { pick_candidate(row); });
  connect(高级表格_检索, &platform::Grid::column_width_changed, this,
          [this] { core::save_column_widths(*高级表格_检索, kGridListKey); });

  connected_ = core::open_database_connection(外部数据库1, this);
  if (!connected_) return;
  // Gives the grid its headers even when no scope ends up selected.
  set_candidate_grid_columns();
  fill_add_lines_tree();
  {
    // Ticking the box is no search.
    const QSignalBlocker quiet(选择框_检索控制);
    选择框_检索控制->setChecked(true);
  }
  select_add_lines_scope();
}

void AddOrderLinesWindow::layout_band() {
  platform::BandedDialog::layout_band();
  if (!高级表格_检索) return;  // the band is laid out before the controls exist
  const int w = 外形框_界面->width();
  const int h = 外形框_界面->height();
  // Here and for the grid, the lower bound of 0 prevents negative sizes in a very small frame.
  树型框1->setGeometry(3, 3, 190, std::max(h - 6, 0));
  标签14->setGeometry(198, 3, 300, 22);
  编辑框1->setGeometry(198, 27, 220, 24);
  选择框_检索控制->setGeometry(424, 27, 180, 24);
  // The check box ends at 604, so the minimum of 610 keeps this label clear of it: a width of 800
  // gives 610, a width of 900 gives 670.
  标签1->setGeometry(std::max(w - 230, 610), 27, 226, 24);
  高级表格_检索->setGeometry(198, 54, std::max(w - 201, 0), std::max(h - 57, 0));
}

void AddOrderLinesWindow::fill_add_lines_tree() {
  static const ModeTexts texts[] = {
      {kAddSupplier, "所有供应商列表", "仅检索当前供应商试剂"},
      {kAddGroup, "所有使用部门", "仅检索当前使用部门试剂"},
      {kAddCustom, "所有自定义模块试剂", "仅检索当前自定义模块"},
      {kAddHeadcount, "所有按体检模块", "仅检索当前按体检模块试剂"},
      {kAddWholeStore, "整库采购", "整库采购"},
  };
  树型框1->remove_all();
  for (const ModeTexts& t : texts) {
    // At most one entry matches; an unknown mode leaves the tree empty and the box with its
    // initial text.
    if (t.mode != request_.mode) continue;
    选择框_检索控制->setText(QString::fromUtf8(t.check));
    const int root = 树型框1->append_item(-1, QString::fromUtf8(t.root), 0, 1);
    bool read = false;
    for (const RollUpItem& item : add_scope_items(外部数据库1, request_.mode, &read))
      树型框1->append_item(root, item.caption, 1, 2, int(item.number));
    树型框1->open_item(root);
    if (!read) core::report_read_failure(外部数据库1, this);
    // Item 0 is the root and item 1 the single whole-store node, which is selected here because
    // select_add_lines_scope skips this mode.
    if (request_.mode == kAddWholeStore && 树型框1->count_items() > 1) 树型框1->set_current_item(1);
  }
}

void AddOrderLinesWindow::select_add_lines_scope() {
  if (request_.mode == kAddWholeStore) return;
  // Starts after the root and stops at the first equal caption; without a match the selection is
  // left alone.
  for (int i = 1; i < 树型框1->count_items(); ++i)
    if (树型框1->item_caption(i) == request_.preselection) {
      树型框1->set_current_item(i);
      return;
    }
}

std::optional<ScopeNode> AddOrderLinesWindow::chosen_node() const {
  const int node = 树型框1->current_item();
  // The root stands for a heading and not a scope, so only items at depth 2 or deeper yield a
  // node.
  if (树型框1->item_depth(node) < 2) return std::nullopt;
  return ScopeNode{树型框1->item_number(node), 树型框1->item_caption(node)};
}

void AddOrderLinesWindow::list_addable_reagents() {
  const std::optional<ScopeNode> node = chosen_node();
  // Returning before the reset keeps the current list when the root is chosen.
  if (!node) return;
  set_candidate_grid_columns();
  bool read = false;
  fill_candidate_grid(scope_candidates(外部数据库1, request_.mode, *node, &read));
  if (!read) core::report_read_failure(外部数据库1, this);
}

void AddOrderLinesWindow::search_addable_reagents() {
  // Resetting first leaves only the header row if the search finds nothing. An emptied search box
  // lists the chosen scope again, or all reagents in use when the box is unticked.
  set_candidate_grid_columns();
  CandidateSearch search;
  search.typed = 编辑框1->text();
  search.within_scope = 选择框_检索控制->isChecked();
  search.mode = request_.mode;
  search.node = chosen_node();
  bool read = false;
  fill_candidate_grid(search_candidates(外部数据库1, search, &read));
  if (!read) core::report_read_failure(外部数据库1, this);
}

void AddOrderLinesWindow::set_candidate_grid_columns() {
  platform::Grid& grid = *高级表格_检索;
  // Row 0 holds the headers, so one row means no candidates.
  grid.set_row_count(1);
  grid.set_editable(false);
  if (grid.column_count() != kGridHeaders.size()) grid.set_column_count(kGridHeaders.size());
  core::load_column_widths(grid, kGridListKey, kGridDefaultWidths);
  for (int c = 0; c < kGridHeaders.size(); ++c) grid.put_cell(0, c, kGridHeaders[c]);
  core::hide_key_columns(grid);
  core::mark_reagent_columns(grid);
  // Must be emptied together with the rows, or a row number could still resolve to an earlier
  // candidate.
  shown_.clear();
}

// Expects a grid just reset by set_candidate_grid_columns, since the rows are appended and
// pick_candidate relies on the first one being grid row 1.
void AddOrderLinesWindow::fill_candidate_grid(const std::vector<Candidate>& candidates) {
  shown_ = candidates;
  // The callback holds its own copy of the list, so a later reset of shown_ cannot invalidate it.
  高级表格_检索->append_rows(int(shown_.size()), [rows = shown_](int i, platform::GridRow& row) {
    const Candidate& c = rows[size_t(i)];
    row.texts = {QString::number(i + 1), c.tender_code, c.name, c.specification, c.unit, c.group, c.approval,
                 c.maker_name, QString::number(c.reagent_id), c.maker_id > 0 ? QString::number(c.maker_id) : QString(),
                 c.barcode};
  });
  高级表格_检索->setToolTip(kGridTip);
}

void AddOrderLinesWindow::pick_candidate(int row) {
  // With three candidates, rows 1 to 3 map to indexes 0 to 2, while the header row 0 and row 4 are
  // ignored. The callback is tested too, because calling an empty std::function throws.
  if (row < 1 || row > int(shown_.size()) || !add_picked_reagent) return;
  add_picked_reagent(shown_[size_t(row - 1)]);
}

}  // namespace purchasing
