/*
 * Fills one grid with whichever of the department's stock lists is picked in the tree at the left.
 * A change of the tree's current item runs show_department_stock_list, which reads the batch lists
 * itself and hands zero stock and the per-reagent summary to their own methods. Each list first
 * lays down its header, which cuts the grid back to one row and records in width_key_ whose widths
 * are on show, and then appends rows through a callback that holds the data it draws from. A read
 * that fails is reported after the caption is set.
 */
#include "department/department_stock_page.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <algorithm>
#include <memory>

#include "core/connection.h"
#include "core/main_frame.h"
#include "core/page_helpers.h"
#include "core/read_failures.h"
#include "core/session.h"
#include "department/department_stock_data.h"
#include "movements/warning_rules.h"
#include "platform/busy_cursor.h"
#include "platform/controls.h"
#include "platform/desktop.h"
#include "platform/grid.h"
#include "platform/millionths_total.h"
#include "platform/texts.h"
#include "platform/tree.h"
#include "stock/warning_data.h"

namespace department {
namespace {

// These captions are also the keys of the lists: show_department_stock_list compares the selected
// node's caption with them, so the tree must be built from the same constants.
const QString kDetail = QStringLiteral("全部库存试剂[明细]");
const QString kSummary = QStringLiteral("全部库存试剂[汇总]");
const QString kExpired = QStringLiteral("已过期试剂");
const QString kNearExpiry = QStringLiteral("将失效试剂");
const QString kZeroStock = QStringLiteral("零库存试剂");
const QString kReady = QStringLiteral("  准备就绪，请在左边选择查询内容。");

// Two column layouts share the one grid, each with its own key for saved widths. The defaults need
// one number per column: 11 for the batch layout, 8 for the reagent layout.
const QString kBatchWidthKey = QStringLiteral("部门库存表");
const QString kBatchWidths = QStringLiteral("37,100,89,105,106,77,48,56,45,62,225");
const QString kReagentWidthKey = QStringLiteral("部门零库存");
const QString kReagentWidths = QStringLiteral("40,122,99,80,68,50,71,183");

// Colours keep red in the low byte and blue in the high one, the reverse of the usual RRGGBB
// notation.
constexpr int kRed = 0x0000FF;
constexpr int kBlue = 0xFF0000;
constexpr int kPanelHeight = 30;
constexpr int kDays = movements::kDepartmentNearExpiryDays;

}  // namespace

DepartmentStockPage::DepartmentStockPage(core::MainFrame& frame, QWidget* parent) : QWidget(parent), frame_(frame) {
  setObjectName(QStringLiteral("DepartmentStockPage"));
  外形框_部门库存 = platform::make_frame(this, QStringLiteral("外形框_部门库存"));
  树型框_部门库存 = platform::named(new platform::Tree(外形框_部门库存), QStringLiteral("树型框_部门库存"));
  树型框_部门库存->setHeaderHidden(true);
  外形框_近效库存 = platform::make_frame(外形框_部门库存, QStringLiteral("外形框_近效库存"), QFrame::NoFrame);
  platform::make_label(外形框_近效库存, QStringLiteral("标签_近效天数"), QStringLiteral("近效试剂报警天数:"),
                       {4, 5, 110, 20});
  编辑框1 = platform::make_line_edit(外形框_近效库存, QStringLiteral("编辑框1"), {114, 4, 50, 22});
  // The lists always use the same fixed number of days; the box shows it.
  编辑框1->setText(QString::number(kDays));
  编辑框1->setReadOnly(true);
  platform::make_label(外形框_近效库存, QStringLiteral("标签_天"), QStringLiteral("天。"), {168, 5, 30, 20});
  外形框_近效库存->hide();
  标签_部门库存提示 = platform::make_label(this, QStringLiteral("标签_部门库存提示"), kReady);
  标签_部门库存提示->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  高级表格_部门库存表 = platform::named(new platform::Grid(this), QStringLiteral("高级表格_部门库存表"));

  connect(树型框_部门库存, &platform::Tree::current_item_changed, this, [this] { show_department_stock_list(); });
  connect(高级表格_部门库存表, &platform::Grid::column_width_changed, this,
          &DepartmentStockPage::save_department_stock_widths);
}

void DepartmentStockPage::enter_page() {
  frame_.reset_page_labels();
  frame_.select_page_label(QStringLiteral("标签_库存查询"));
  page_setup();
}

void DepartmentStockPage::page_setup() {
  frame_.show_tab(2);
  lay_out();
  build_department_stock_tree();
}

// The left frame takes a fixed 200 pixels and the caption the top 30 of the rest. The std::max
// calls keep sizes from going negative on a small page: at w = 150 the grid gets width 0, not -50.
void DepartmentStockPage::lay_out() {
  const QSize area = frame_.page_area_size();
  const int w = area.width(), h = area.height();
  外形框_部门库存->setGeometry(0, 0, 200, h);
  // isVisibleTo tells whether the panel would show once its frame does. isVisible would be false
  // while the page itself is hidden, and a layout done then would drop the panel. The frame must
  // have its new height before this call, which reads it.
  place_near_expiry_panel(外形框_近效库存->isVisibleTo(外形框_部门库存));
  标签_部门库存提示->setGeometry(200, 0, std::max(w - 200, 0), 30);
  高级表格_部门库存表->setGeometry(200, 30, std::max(w - 200, 0), std::max(h - 30, 0));
}

void DepartmentStockPage::place_near_expiry_panel(bool shown) {
  const int h = 外形框_部门库存->height();
  // With a frame 600 high and the panel shown, the tree gets 568 pixels from y = 1.
  // QRect::bottom() is then 568, so the panel starts at 569 and ends at 598, clear of the frame's
  // last pixel row. Without the panel the tree gets 598.
  树型框_部门库存->setGeometry(1, 1, 198, std::max(h - (shown ? kPanelHeight + 2 : 2), 0));
  const int top = 树型框_部门库存->geometry().bottom() + 1;
  外形框_近效库存->setGeometry(0, top, 200, shown ? kPanelHeight : 0);
  外形框_近效库存->setVisible(shown);
}

void DepartmentStockPage::build_department_stock_tree() {
  platform::Tree& tree = *树型框_部门库存;
  tree.remove_all();
  const int root = tree.append_item(-1, core::session().current_department_name + QStringLiteral("试剂库存情况"));
  // The lists hang one level under the department's node, at depth 2, which is the depth
  // show_department_stock_list asks for before it reads a caption.
  for (const QString& item : {kDetail, kSummary, kExpired, kNearExpiry, kZeroStock}) tree.append_item(root, item);
  tree.open_item(root);
}

void DepartmentStockPage::show_department_stock_list() {
  platform::Tree& tree = *树型框_部门库存;
  const int index = tree.current_item();
  // The department's own node stands for no list. Just the caption is reset here; the grid and the
  // near-expiry panel stay as the last list left them.
  if (tree.item_depth(index) < 2) {
    标签_部门库存提示->setText(kReady);
    return;
  }
  const QString item = tree.item_caption(index);
  // Done before the branches below, so that leaving the near-expiry list for zero stock or the
  // summary hides the panel too.
  place_near_expiry_panel(item == kNearExpiry);
  if (item == kZeroStock) {
    show_department_zero_stock();
    return;
  }
  if (item == kSummary) {
    show_department_stock_summary();
    return;
  }

  // The old rows go before the read starts, so a failed read cannot leave another list's rows
  // under the new caption.
  show_department_stock_header();
  platform::BusyCursor busy;
  const core::Session& s = core::session();
  const platform::Database& db = frame_.database();
  // The clock is read once. The row callback keeps this day, so a row drawn later, even past
  // midnight, is coloured by the same day as the rest of its list.
  const QDateTime now = platform::desktop().now();
  // Every batch can run to thousands of rows: its texts are read as the grid shows them.
  std::function<stock::DepartmentExpiryRow(int)> row_at;
  int count = 0;
  std::optional<double> total = 0.0;
  bool read = false;
  if (item == kDetail) {
    // The callback shares ownership of the batches because it outlives this function. They go on
    // reading blocks and keys through db as rows are shown, so the database object has to outlive
    // the grid's rows as well.
    auto batches = std::make_shared<const DepartmentBatches>(db, s.current_department_id, &read);
    count = batches->size();
    total = batches->total();
    row_at = [batches](int i) { return batches->row(i); };
  } else {
    // These two lists are read whole, already narrowed to their class by the query, so count and
    // total come from the table itself.
    auto rows = std::make_shared<const platform::TextTable>(stock::list_department_expiry_texts(
        db, item == kExpired ? movements::DepartmentClass::Expired : movements::DepartmentClass::NearExpiry,
        s.current_department_id, now.date(), &read));
    count = rows->size();
    total = stock::department_expiry_total(*rows);
    row_at = [rows](int i) { return stock::department_expiry_row_at(*rows, i); };
  }
  platform::Grid& grid = *高级表格_部门库存表;
  {
    platform::GridBatch batch(grid);
    const int last_column = grid.column_count() - 1;
    // The detail list colours each batch by the time left; the other two are one colour.
    const int fixed_colour = item == kExpired ? kRed : item == kNearExpiry ? kBlue : -1;
    const QDate today = now.date();
    grid.append_rows(count, [row_at, fixed_colour, last_column, today](int i, platform::GridRow& row) {
      const stock::DepartmentExpiryRow r = row_at(i);
      row.texts = stock::department_expiry_row_texts(i + 1, r);
      int colour = fixed_colour;
      if (colour < 0) {
        const auto state = movements::expiry_state(r.expiry.date(), today, kDays);
        colour = state == movements::ExpiryState::Expired      ? kRed
                 : state == movements::ExpiryState::NearExpiry ? kBlue
                                                               : -1;
      }
      // Column 0, the running number, keeps its default colour. A batch that is neither expired
      // nor near expiry arrives here with -1 and is left uncoloured.
      if (colour >= 0) row.text_colour(1, last_column, colour);
    });
  }
  // After a failed read of the detail list the batches are reset to none, so this caption shows a
  // count of 0 and a zero total; the report that follows is what tells it from an empty stock.
  标签_部门库存提示->setText(QStringLiteral("   [") + s.current_department_name + QStringLiteral("]--[") + item +
                             QStringLiteral("]") + QString::number(count) + QStringLiteral("条，金额合计为：") +
                             platform::total_caption_text(total) + QStringLiteral("。"));
  // A list that could not be read is no empty stock.
  if (!read) core::report_read_failure(db, frame_.frame_window());
}

void DepartmentStockPage::show_department_stock_header() {
  platform::Grid& grid = *高级表格_部门库存表;
  platform::GridBatch batch(grid);
  // Set before the columns change, so that a width change signalled during the set-up is saved
  // under this layout's key and not over the other layout's widths.
  width_key_ = kBatchWidthKey;
  grid.set_row_count(1);
  grid.set_column_count(11);
  core::load_column_widths(grid, kBatchWidthKey, kBatchWidths);
  // The order has to match the texts that stock::department_expiry_row_texts returns, since rows
  // are filled by position.
  const char* const headers[] = {"序号", "试剂名称", "规格", "批  号", "有效期", "生产厂家",
                                 "数量", "单价",     "单位", "金额",   "批准文号"};
  for (int c = 0; c < 11; ++c) grid.put_cell(0, c, QString::fromUtf8(headers[c]));
  core::mark_reagent_columns(grid);
  grid.set_in_view_through(6);  // a long name is cut before it hides batch, expiry and quantity
}

// Shared by the zero-stock list and the summary, which therefore also share one set of saved
// widths.
void DepartmentStockPage::show_reagent_header() {
  platform::Grid& grid = *高级表格_部门库存表;
  platform::GridBatch batch(grid);
  width_key_ = kReagentWidthKey;
  grid.set_row_count(1);
  grid.set_column_count(8);
  core::load_column_widths(grid, kReagentWidthKey, kReagentWidths);
  const char* const headers[] = {"序号", "试剂名称", "试剂规格", "生产厂家", "数量", "单位", "组别", "批准文号"};
  for (int c = 0; c < 8; ++c) grid.put_cell(0, c, QString::fromUtf8(headers[c]));
  core::mark_reagent_columns(grid);
  // The grid is the same object the batch lists use, so the column 6 setting made by their header
  // has to be replaced here.
  grid.set_in_view_through(-1);
}

void DepartmentStockPage::show_department_zero_stock() {
  show_reagent_header();
  platform::BusyCursor busy;
  platform::Grid& grid = *高级表格_部门库存表;
  bool read = false;
  auto rows = std::make_shared<const platform::TextTable>(stock::list_department_zero_texts(
      frame_.database(), core::session().current_department_id, platform::desktop().now().date(), &read));
  {
    platform::GridBatch batch(grid);
    grid.append_rows(rows->size(), [rows](int i, platform::GridRow& row) {
      const stock::DepartmentZeroRow r = stock::department_zero_row_at(*rows, i);
      // The quantity is written as a literal, as the list is by definition of reagents with none
      // left. The eight texts follow the order of show_reagent_header.
      row.texts = {QString::number(i + 1), r.name, r.spec, r.maker, QStringLiteral("0"), r.unit, r.group, r.approval};
      row.alignment(0, 7, 2);
    });
    // Row 0 is the header; the appended rows were given the same alignment in the callback.
    grid.range_alignment(0, 0, 0, grid.column_count() - 1, 2);
  }
  标签_部门库存提示->setText(QStringLiteral("  [") + kZeroStock + QStringLiteral("]共有") + QString::number(rows->size()) +
                             QStringLiteral("条库存记录。"));
  if (!read) core::report_read_failure(frame_.database(), frame_.frame_window());
}

void DepartmentStockPage::show_department_stock_summary() {
  show_reagent_header();
  platform::BusyCursor busy;
  platform::Grid& grid = *高级表格_部门库存表;
  bool read = false;
  auto rows = std::make_shared<const platform::TextTable>(
      list_department_stock_sum_texts(frame_.database(), core::session().current_department_id, &read));
  {
    platform::GridBatch batch(grid);
    grid.append_rows(rows->size(), [rows](int i, platform::GridRow& row) {
      const DepartmentStockSum r = department_stock_sum_at(*rows, i);
      row.texts = {QString::number(i + 1),           r.name, r.spec,  r.maker,
                   platform::amount_text(r.quantity), r.unit, r.group, r.approval};
      row.alignment(0, 7, 2);
    });
    grid.range_alignment(0, 0, 0, grid.column_count() - 1, 2);
  }
  标签_部门库存提示->setText(QStringLiteral("  [") + kSummary + QStringLiteral("]共有") + QString::number(rows->size()) +
                             QStringLiteral("条库存记录。"));
  if (!read) core::report_read_failure(frame_.database(), frame_.frame_window());
}

void DepartmentStockPage::save_department_stock_widths() {
  // The signal is connected in the constructor, before a list has been shown. Until a header sets
  // the key, the widths belong to no layout and are not saved.
  if (!width_key_.isEmpty()) core::save_column_widths(*高级表格_部门库存表, width_key_);
}

}  // namespace department
