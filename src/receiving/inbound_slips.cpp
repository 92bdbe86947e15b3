// The receiving page's lower half: the lines of a slip or of a slip-tree item, editing and
// cancelling a line, and the temperature-recorder files of the lines.
#include <QLabel>
#include <algorithm>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStyle>

#include "core/connection.h"
#include "core/message_titles.h"
#include "core/page_helpers.h"
#include "core/permissions.h"
#include "core/read_failures.h"
#include "core/session.h"
#include "core/write_failures.h"
#include "movements/slip_numbers.h"
#include "platform/busy_cursor.h"
#include "platform/combo.h"
#include "platform/date_box.h"
#include "platform/desktop.h"
#include "platform/grid.h"
#include "platform/texts.h"
#include "platform/tree.h"
#include "receiving/inbound_page.h"
#include "receiving/movement_edit_window.h"
#include "receiving/receipt_slip_data.h"
#include "receiving/recorder_files.h"

namespace receiving {

namespace {
using platform::without_blanks;

const QString kLinesListKey = QStringLiteral("入库试剂信息列表");
// Twenty-eight widths, one for each header below; the two zeros at the end belong to 厂家ID and
// 变动ID.
const QString kLinesDefaultWidths =
    QStringLiteral("37,94,106,71,74,91,83,46,48,42,72,76,57,50,71,100,137,108,114,100,50,52,39,43,42,140,0,0");
const QStringList kLinesHeaders = {
    QStringLiteral("序号"),     QStringLiteral("入库日期"), QStringLiteral("试剂名称"), QStringLiteral("试剂规格"),
    QStringLiteral("批号"),     QStringLiteral("有效期"),   QStringLiteral("生产厂家"), QStringLiteral("数量"),
    QStringLiteral("单价"),     QStringLiteral("单位"),     QStringLiteral("金 额"),    QStringLiteral("存放地点"),
    QStringLiteral("操作者"),   QStringLiteral("组 别"),    QStringLiteral("供应商"),   QStringLiteral("注册证号"),
    QStringLiteral("批准文号"), QStringLiteral("入库单号"), QStringLiteral("发票号码"), QStringLiteral("招标编码"),
    QStringLiteral("外包装"),   QStringLiteral("内包装"),   QStringLiteral("验收"),     QStringLiteral("最低温"),
    QStringLiteral("最高温"),   QStringLiteral("记录仪文件"), QStringLiteral("厂家ID"), QStringLiteral("变动ID")};

// Columns of the line grid the page reads or writes back.
constexpr int kColName = 2;
// These are positions in kLinesHeaders and line_cells, counted from 0. A column inserted there has
// to be carried through here, or edits would land under a different header.
constexpr int kColBatch = 4;
constexpr int kColExpiry = 5;
constexpr int kColQuantity = 7;
constexpr int kColPrice = 8;
constexpr int kColAmount = 10;
constexpr int kColPlace = 11;
constexpr int kColSupplier = 14;
constexpr int kColInvoice = 18;
// First of six neighbouring columns, 20 to 25, that show_inbound_edit fills in one loop;
// kColRecorder is the last of them.
constexpr int kColOuter = 20;
constexpr int kColRecorder = 25;
// The movement's key, kept as text. Editing and cancelling read it back from the selected row to
// tell the database which receipt is meant.
constexpr int kColMovementId = 27;

// Indexed by the position in 组合框_入库单号组织, as are the words below. The order has to stay that of
// SlipTreeMode, to which mode_of casts the same position.
const QString kTreeRootCaptions[] = {QStringLiteral("按入库单号组织查询"), QStringLiteral("按供应商组织查询"),
                                     QStringLiteral("按发票号组织查询"), QStringLiteral("按存放地点组织查询")};
const QString kLeafCaptionWords[] = {QStringLiteral("月入库单号〖"), QStringLiteral("月供应商〖"),
                                     QStringLiteral("月发票号〖"), QStringLiteral("月存放地点〖")};

QString date_text(const QDateTime& t) { return t.isValid() ? platform::format_date_time(t, 2) : QString(); }

// Builds the cells in the order of kLinesHeaders, with the movement key last, at kColMovementId. A
// missing date becomes an empty cell through date_text.
QStringList line_cells(const ReceiptLineRow& l, int number) {
  return {QString::number(number),
          date_text(l.received),
          l.reagent_name,
          l.specification,
          l.batch,
          date_text(l.expiry),
          l.maker_name,
          platform::number_text(l.quantity),
          platform::amount_text(l.price),
          l.unit,
          platform::amount_text(l.amount),
          l.place,
          l.operator_name,
          l.group,
          l.supplier_name,
          l.registration_number,
          l.approval_number,
          l.slip_number,
          l.invoice_number,
          l.tender_code,
          l.outer_package,
          l.inner_package,
          l.acceptance,
          l.lowest_temperature,
          l.highest_temperature,
          l.recorder_file,
          l.maker_id,
          QString::number(l.movement_id)};
}

// Nothing selected gives -1, which is clamped to 0 and so reads as grouping by slip; a bare cast
// would give a value outside the four modes.
SlipTreeMode mode_of(int index) { return static_cast<SlipTreeMode>(std::clamp(index, 0, 3)); }

}  // namespace

void InboundPage::connect_slip_controls() {
  show_slip_lines = [this] { list_inbound_slip(); };
  connect(按钮_入库扩展收缩, &QPushButton::clicked, this, &InboundPage::toggle_inbound_slip_panel);
  connect(组合框_入库单号组织, &QComboBox::activated, this, &InboundPage::build_inbound_slip_tree);
  connect(树型框_入库单号扩展, &platform::Tree::item_about_to_expand, this, &InboundPage::expand_inbound_slip_tree);
  connect(树型框_入库单号扩展, &platform::Tree::current_item_changed, this, &InboundPage::show_inbound_tree_selection);
  connect(高级表格_入库信息, &platform::Grid::column_width_changed, this,
          [this] { core::save_column_widths(*高级表格_入库信息, kLinesListKey); });
  // Passes the column, 0 or more, by which open_inbound_line tells a double click from the edit
  // button's -1.
  connect(高级表格_入库信息, &platform::Grid::double_clicked, this,
          [this](int, int column) { open_inbound_line(column); });
  connect(超级按钮_撤消入库, &QPushButton::clicked, this, &InboundPage::undo_inbound);
  connect(超级按钮_修改入库, &QPushButton::clicked, this, &InboundPage::edit_inbound_movement);
  connect(超级按钮_打印入库单, &QPushButton::clicked, this, [this] {
    if (show_print_menu) show_print_menu();
  });
  树型框_入库单号扩展->set_pictures(
      {style()->standardIcon(QStyle::SP_DirClosedIcon), style()->standardIcon(QStyle::SP_DirOpenIcon)});

  温度记录仪 = make_recorder_menu(this, QStringLiteral("温度记录仪"),
                                  [this](RecorderFormat format) { link_cold_chain_file(format); });
  编辑框_温度记录路径->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(编辑框_温度记录路径, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { show_recorder_file_menu(编辑框_温度记录路径->mapToGlobal(at)); });
}

// ---------------------------------------------------------------- slip lines

void InboundPage::set_inbound_grid_columns() {
  platform::Grid& grid = *高级表格_入库信息;
  // Widths are loaded once, while headers, hidden columns and alignment are set again on each
  // call.
  if (!slip_grid_ready_) {
    grid.set_column_count(kLinesHeaders.size());
    core::load_column_widths(grid, kLinesListKey, kLinesDefaultWidths);
    slip_grid_ready_ = true;
  }
  for (int c = 0; c < kLinesHeaders.size(); ++c) grid.put_cell(0, c, kLinesHeaders[c]);
  core::hide_key_columns(grid);
  core::mark_reagent_columns(grid);
  grid.range_alignment(0, 0, 0, kLinesHeaders.size() - 1, 2);
}

// Replaces the grid's rows and line_values_ together, which keeps grid row r and line_values_[r -
// 1] on the same receipt; inbound_total and show_inbound_edit rely on that. Returns whether the
// read succeeded; after a failed one, lines that did arrive are still listed.
bool InboundPage::fill_inbound_lines(const std::vector<ReceiptLineRow>& lines, bool read) {
  platform::Grid& grid = *高级表格_入库信息;
  platform::GridBatch batch(grid);
  set_inbound_grid_columns();
  grid.set_row_count(1);
  QList<QStringList> rows;
  rows.reserve(int(lines.size()));
  line_values_.clear();
  int n = 0;
  for (const ReceiptLineRow& l : lines) {
    rows.append(line_cells(l, ++n));
    line_values_.emplace_back(l.quantity, l.price);
  }
  grid.append_rows(rows);
  // Without lines the range would run from row 1 to row 0.
  if (n > 0) {
    grid.range_alignment(1, kColPrice, n, kColPrice, 3);
    grid.range_alignment(1, kColAmount, n, kColAmount, 3);
  }
  // A failed read must not pass for a slip without lines.
  if (!read) core::report_read_failure(frame_.database(), window());
  return read;
}

int InboundPage::inbound_line_count() const { return 高级表格_入库信息->row_count() - 1; }

std::optional<double> InboundPage::inbound_total() const {
  // The stored amounts, not the rounded cells: a total rounded once.
  platform::MillionthsTotal total;
  // The grid can be emptied while line_values_ still holds the last list, as
  // toggle_inbound_slip_panel does. Counting no further than the grid then gives 0: no rows
  // against 12 stored values adds nothing. The max keeps a grid without even a header, counted as
  // -1, from becoming a huge size_t.
  const size_t listed = std::min(line_values_.size(), size_t(std::max(inbound_line_count(), 0)));
  for (size_t i = 0; i < listed; ++i) total.add_value(line_values_[i].first, line_values_[i].second);
  return total.yuan();
}

// Lists the slip named in the entry box. The caption comes after filling, because its count and
// total are both taken from the new list.
void InboundPage::list_inbound_slip() {
  const QString slip = 编辑框_入库单号->text();
  ReceiptLineQuery query;
  query.slip_number = slip;
  query.maker_of_reagent = true;
  bool read = false;
  const std::vector<ReceiptLineRow> lines = receipt_lines(frame_.database(), query, &read);
  fill_inbound_lines(lines, read);
  标签_入库试剂信息->setText(QStringLiteral("入库单号〖") + slip + QStringLiteral("〗共有") +
                             QString::number(inbound_line_count()) + QStringLiteral("条试剂信息,金额总计：") +
                             inbound_line_total());
}

// ---------------------------------------------------------------- slip tree

void InboundPage::build_inbound_slip_tree() {
  // The root at depth 1 and the years at depth 2 are built here; months and leaves are added by
  // expand_inbound_slip_tree when their parent is opened. Each year keeps its number in the item,
  // so later queries need not parse the caption.
  platform::Tree& tree = *树型框_入库单号扩展;
  tree.remove_all();
  const int mode = std::clamp(组合框_入库单号组织->current_index(), 0, 3);
  const int root = tree.append_item(-1, kTreeRootCaptions[mode]);
  bool read = false;
  for (int year : receipt_years(frame_.database(), &read))
    tree.append_lazy_item(root, QString::number(year) + QStringLiteral("年"), 0, 1, year);
  if (!read) core::report_read_failure(frame_.database(), window());
  tree.open_item(root);
}

void InboundPage::expand_inbound_slip_tree(int index) {
  platform::Tree& tree = *树型框_入库单号扩展;
  const int level = tree.item_depth(index);
  if (level != 2 && level != 3) return;
  // Takes away the placeholder, or the children of an earlier opening, so that reading them again
  // does not list them twice.
  tree.remove_children(index);
  bool read = false;
  if (level == 2) {
    for (int month : receipt_months(frame_.database(), tree.item_number(index), &read))
      tree.append_lazy_item(index, QString::number(month) + QStringLiteral("月"), 0, 1, month);
  } else {
    const int year = tree.item_number(tree.item_parent(index));
    const SlipTreeMode mode = mode_of(组合框_入库单号组织->current_index());
    // A supplier leaf carries the supplier's id because the query filters by id; in the other
    // modes the caption itself is the filter and the number is 0.
    for (const ListItem& group : receipt_groups(frame_.database(), mode, year, tree.item_number(index), &read))
      tree.append_item(index, group.text, 0, 1, mode == SlipTreeMode::BySupplier ? int(group.id) : 0);
  }
  if (!read) core::report_read_failure(frame_.database(), window());
}

void InboundPage::show_inbound_tree_selection() {
  platform::Tree& tree = *树型框_入库单号扩展;
  // Old lines go first, so that the early returns below leave an empty grid and not the lines of
  // the previous choice.
  高级表格_入库信息->set_row_count(1);
  const int index = tree.current_item();
  if (index < 0) return;
  // A placeholder stands for children not read yet; it lists nothing.
  if (tree.child_count(index) == 0 && tree.item_caption(index) == platform::Tree::kPlaceholderCaption) return;
  // Depth decides the query: 2 is a year, 3 a month, 4 one slip, supplier, invoice or place within
  // a month.
  const int level = tree.item_depth(index);
  if (level == 1) {
    标签_入库试剂信息->setText(QStringLiteral(" 请选择入库查询条件"));
    return;
  }
  const int mode_index = std::clamp(组合框_入库单号组织->current_index(), 0, 3);
  const SlipTreeMode mode = mode_of(mode_index);
  ReceiptLineQuery query;
  QString caption;
  const QString leaf = tree.item_caption(index);
  if (level == 4) {
    const int month_index = tree.item_parent(index);
    query.year = tree.item_number(tree.item_parent(month_index));
    query.month = tree.item_number(month_index);
    // Selecting a slip also puts its number in the entry box; in the other modes the box is left
    // as it is.
    if (mode == SlipTreeMode::BySlip) 编辑框_入库单号->setText(leaf);
    // Only a number that carries a date moves the date box.
    if (const auto date = movements::slip_date(movements::MovementKind::Receiving, 编辑框_入库单号->text()))
      日期框_入库时间->set_date(*date);
    // One filter is added to year and month, so a supplier present in several months lists just
    // the lines of the month it was opened under.
    switch (mode) {
      case SlipTreeMode::BySlip: query.slip_number = leaf; break;
      case SlipTreeMode::BySupplier: query.supplier_id = tree.item_number(index); break;
      case SlipTreeMode::ByInvoice: query.invoice = leaf; break;
      case SlipTreeMode::ByPlace: query.place = leaf; break;
    }
    caption = QString::number(query.year) + QStringLiteral("年") + QString::number(query.month) +
              kLeafCaptionWords[mode_index] + leaf + QStringLiteral("〗共有");
  } else if (level == 3) {
    query.year = tree.item_number(tree.item_parent(index));
    query.month = tree.item_number(index);
    caption = QString::number(query.year) + QStringLiteral("年") + QString::number(query.month) +
              QStringLiteral("月共有");
  } else if (level == 2) {
    query.year = tree.item_number(index);
    caption = QString::number(query.year) + QStringLiteral("年共有");
  } else {
    return;
  }
  platform::BusyCursor busy;
  bool read = false;
  const std::vector<ReceiptLineRow> lines = receipt_lines(frame_.database(), query, &read);
  fill_inbound_lines(lines, read);
  const QString what =
      level == 4 ? QStringLiteral("条试剂信息,金额总计：") : QStringLiteral("条试剂入库信息,金额总计：");
  标签_入库试剂信息->setText(caption + QString::number(inbound_line_count()) + what + inbound_line_total());
}

void InboundPage::toggle_inbound_slip_panel() {
  set_inbound_grid_columns();
  高级表格_入库信息->set_row_count(1);
  // The caption counts what the grid lists: nothing now.
  标签_入库试剂信息->clear();
  // The button's text is the panel's state, with >> for closed. It is read before it is changed,
  // as the tree is built on opening alone.
  const bool opening = 按钮_入库扩展收缩->text() == QStringLiteral(">>");
  按钮_入库扩展收缩->setText(opening ? QStringLiteral("<<") : QStringLiteral(">>"));
  // Reset before the tree is built, because build_inbound_slip_tree takes its root caption from
  // this box. Qt's activated signal follows a user's choice and not a change made by code, hence
  // the direct call below.
  组合框_入库单号组织->set_current_index(0);
  lay_out_inbound_page();
  if (opening) build_inbound_slip_tree();
}

// ---------------------------------------------------------------- editing and cancelling

bool InboundPage::recheck_password(const QString& title, const QString& refusal) {
  // Asks while the session has a recheck pending. The flag is cleared after a correct password
  // alone, so a failed check asks again at the next attempt.
  core::Session& s = core::session();
  if (s.password_recheck_pending != 1) return true;
  if (!core::recheck_login_password(frame_.database(), title, refusal, window())) return false;
  s.password_recheck_pending = 0;
  return true;
}

// Expects a selected data row; both callers test for row 1 or more first. The receiving:: below is
// needed because this method's own name hides the free function.
bool InboundPage::count_referring_movements() {
  const int row = 高级表格_入库信息->current_row();
  const std::optional<int> n =
      receiving::count_referring_movements(frame_.database(), 高级表格_入库信息->cell_text(row, kColMovementId).toLongLong());
  // An unread count refuses, as a drawn-on receipt does; the change itself checks again.
  if (!n) core::report_read_failure(frame_.database(), window());
  return !n || *n > 0;
}

// Tests in turn the right, the presence of lines, the selection, the referring movements, the
// confirmation and the password; the receipt is cancelled once all have passed.
void InboundPage::undo_inbound() {
  platform::Desktop& d = platform::desktop();
  if (!core::check_right(core::rights::kReceiptCorrection, window())) return;
  platform::Grid& grid = *高级表格_入库信息;
  if (grid.row_count() <= 1) {
    d.message(QStringLiteral("目前没有可撤消的试剂入库记录!"), platform::kIconInformation, core::kTipTitleAscii, window());
    return;
  }
  const int row = grid.current_row();
  if (row < 1) {
    d.message(QStringLiteral("请选择你要撤消入库的试剂记录!"), platform::kIconInformation, core::kTipTitleAscii, window());
    return;
  }
  const QString name = grid.cell_text(row, kColName);
  // Shared by two refusals: the count made before the question, and the InUse answer of the write
  // itself.
  const QString drawn_on = QStringLiteral("〖") + name + QStringLiteral("〗已有出库或报损记录，不能进行撤消入库操作！");
  if (count_referring_movements()) {
    d.message(drawn_on, platform::kIconWarning, core::kTipTitle, window());
    return;
  }
  if (d.message(QStringLiteral("你是否确定撤消试剂名为〖") + name + QStringLiteral("〗的入库记录？"),
                platform::kOkCancel | platform::kIconWarning, core::kTipTitle, window()) != platform::kAnswerOk)
    return;
  if (!recheck_password(QStringLiteral("撤消试剂入库信息身份验证密码输入窗口"),
                        QStringLiteral("密码不正确,不能撤消试剂入库信息!")))
    return;
  const platform::WriteResult result =
      cancel_receipt(frame_.database(), grid.cell_text(row, kColMovementId).toLongLong(),
                     QStringLiteral("撤消[") + name + QStringLiteral("]的入库记录"));
  // A movement booked while the question or the password window stood open slips past the first
  // count and is caught here, ahead of the general failure branch.
  if (result.status == platform::WriteStatus::InUse) {
    d.message(drawn_on, platform::kIconWarning, core::kTipTitle, window());
    return;
  }
  if (!result) {
    core::say_write_failure(frame_.database(),
                            QStringLiteral("试剂名称为〖") + name + QStringLiteral("〗的入库记录撤消失败！"),
                            platform::kIconError, core::kTipTitle, window(), QStringLiteral("入库单"));
    // The failed write may have left its outcome unknown, so showing the slip again is handed over
    // as a callback and not run at once.
    read_again_->after_lost_answer(frame_.database(), [this] { show_inbound_slip(); });
    return;
  }
  d.message(QStringLiteral("试剂名称为〖") + name + QStringLiteral("〗的入库记录已成功撤消！"), platform::kIconInformation,
            core::kTipTitle, window());
  // The cancelled line stands in the grid until the slip is shown anew.
  show_inbound_slip();
}

void InboundPage::edit_inbound_movement() {
  platform::Desktop& d = platform::desktop();
  if (!core::check_right(core::rights::kReceiptCorrection, window())) return;
  const int row = 高级表格_入库信息->current_row();
  if (row < 1) {
    d.message(QStringLiteral("请选择你要修改的试剂入库信息!"), platform::kIconWarning, core::kTipTitleAscii, window());
    return;
  }
  // -1 stands for no column: it cannot equal kColRecorder, and it tells open_inbound_line that the
  // right was checked above.
  open_inbound_line(-1);
}

void InboundPage::open_inbound_line(int column) {
  platform::Desktop& d = platform::desktop();
  // Tested first, so that a double click on the recorder column opens the file without the
  // correction right, and even for a receipt that has been drawn on.
  if (column == kColRecorder) {
    open_cold_chain_file();
    return;
  }
  platform::Grid& grid = *高级表格_入库信息;
  const int row = grid.current_row();
  if (row < 1) {
    d.message(QStringLiteral("列表中没有可以修改的试剂入库信息!"), platform::kIconInformation, core::kTipTitleShort,
              window());
    return;
  }
  // The button has checked the right already; a double click checks it here.
  if (column >= 0 && !core::check_right(core::rights::kReceiptCorrection, window())) return;
  const QString name = grid.cell_text(row, kColName);
  // Asked before the window opens, so that nobody fills in an edit which the save would refuse.
  if (count_referring_movements()) {
    d.message(QStringLiteral("〖") + name + QStringLiteral("〗有出库或报损记录,不能进行试剂入库信息修改!"),
              platform::kIconWarning, core::kTipTitle, window());
    return;
  }
  if (!recheck_password(QStringLiteral("试剂入库信息修改身份密码输入窗口"),
                        QStringLiteral("密码不正确,不能修改试剂入库信息!")))
    return;
  // The first callback gets the saved values and patches the row in place; the second is for a
  // write whose outcome is unknown and has the slip shown again once the database answers.
  open_movement_edit_window(
      window(), kInboundEditTag, grid.cell_text(row, kColMovementId).toLongLong(),
      [this](const SavedInbound& saved) { show_inbound_edit(saved); },
      [this] { read_again_->once_answered(frame_.database(), [this] { show_inbound_slip(); }); });
}

// Brings the edited row up to date from the saved values, without a database read. The edit window
// runs modally over this page, so the current row is still the one it was opened for.
void InboundPage::show_inbound_edit(const SavedInbound& saved) {
  platform::Grid& grid = *高级表格_入库信息;
  const int row = grid.current_row();
  if (row >= 1) {
    const InboundEdit& e = saved.edit;
    grid.put_cell(row, kColBatch, e.batch);
    grid.put_cell(row, kColExpiry, e.expiry.isValid() ? e.expiry.toString(QStringLiteral("yyyy-MM-dd")) : QString());
    // As the slip's lines read when it is listed again: an amount with two decimals.
    grid.put_cell(row, kColQuantity, platform::number_text(e.quantity));
    grid.put_cell(row, kColPrice, platform::amount_text(e.price));
    grid.put_cell(row, kColAmount, platform::amount_text(e.quantity * e.price));
    // Grid row 1 belongs to entry 0. Without this step the caption below would still total the old
    // quantity and price.
    if (size_t(row) <= line_values_.size()) line_values_[size_t(row) - 1] = {e.quantity, e.price};
    grid.put_cell(row, kColPlace, e.place);
    // Empty when the receipt keeps a supplier that the edit window's list lacks; the cell is then
    // blank until the slip is listed again.
    grid.put_cell(row, kColSupplier, saved.supplier_name);
    grid.put_cell(row, kColInvoice, e.invoice_number);
    // In the order of columns 20 to 25: entry 0 is the outer package, entry 5 the recorder file at
    // kColRecorder.
    const QString acceptance[] = {e.outer_package,      e.inner_package,       e.acceptance,
                                  e.lowest_temperature, e.highest_temperature, e.recorder_file};
    for (int i = 0; i < 6; ++i) grid.put_cell(row, kColOuter + i, acceptance[i]);
  }
  标签_入库试剂信息->setText(QStringLiteral("  入库单号〖") + 编辑框_入库单号->text() + QStringLiteral("〗共有") +
                             QString::number(inbound_line_count()) + QStringLiteral("条试剂信息,金额总计：") +
                             inbound_line_total());
}

// ---------------------------------------------------------------- recorder files

void InboundPage::show_recorder_file_menu(const QPoint& global_position) { 温度记录仪->popup(global_position); }

void InboundPage::link_cold_chain_file(RecorderFormat format) {
  // The receiving:: prefix reaches the free function; without it this method would be found, which
  // does not take these arguments.
  receiving::link_cold_chain_file({window(), 编辑框_入库单号, 编辑框_温度记录路径, 编辑框_最高温}, format,
                                  {kRecorderPrompt, kRecorderPrompt});
}

void InboundPage::open_cold_chain_file() {
  platform::Desktop& d = platform::desktop();
  platform::Grid& grid = *高级表格_入库信息;
  const int row = grid.current_row();
  if (row < 1) {
    d.message(QStringLiteral("列表中没有可查看温度记录仪的试剂信息,不能打开相应的温度记录仪记录文件!"),
              platform::kIconInformation, core::kTipTitleShort, window());
    return;
  }
  const QString stored = grid.cell_text(row, kColRecorder);
  const QString name = grid.cell_text(row, kColName);
  // A recorder name made of blanks counts as none and gets its own message.
  if (without_blanks(stored).isEmpty()) {
    d.message(QStringLiteral("试剂[") + name + QStringLiteral("]没有关联冷链文件！"), platform::kIconInformation,
              core::kTipTitle, window());
    return;
  }
  // Only a copy that is there, inside the folder and of a recorder file's kind is handed over.
  const QString path = recorder_file_path(stored);
  // An empty path ends the test before the desktop is asked; both cases share one message.
  if (path.isEmpty() || !d.open_with_desktop(path))
    d.message(QStringLiteral("试剂[") + name + QStringLiteral("]关联的冷链文件不存在或不能打开！"),
              platform::kIconInformation, core::kTipTitle, window());
}

}  // namespace receiving
