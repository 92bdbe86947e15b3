/*
 * Lets the user find received batches and print barcode labels for them. A tree of years, months
 * and groups is read level by level as it is opened, and choosing a group fills the grid with its
 * batches. The grid then holds the state the rest works on: its current row drives the label
 * preview, and its tick and copies cells decide what a print run contains. A run is handed to the
 * stored label printer label by label, then followed, and what came out is shown and logged. Where
 * no label printer is ready, it goes through a preview instead.
 */
#include "labels_climate/barcode_page.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <cmath>
#include <memory>

#include "catalogue/barcode_print.h"
#include "core/connection.h"
#include "core/installation.h"
#include "core/main_frame.h"
#include "core/message_titles.h"
#include "core/operation_log.h"
#include "core/page_helpers.h"
#include "core/permissions.h"
#include "core/print_preview.h"
#include "core/read_failures.h"
#include "labels_climate/label_data.h"
#include "labels_climate/label_printing.h"
#include "platform/barcode_control.h"
#include "platform/busy_cursor.h"
#include "platform/combo.h"
#include "platform/controls.h"
#include "platform/desktop.h"
#include "platform/grid.h"
#include "platform/ini_file.h"
#include "platform/print_jobs.h"
#include "platform/printers.h"
#include "platform/texts.h"
#include "platform/tree.h"

namespace labels_climate {

namespace {

using receiving::SlipTreeMode;

// The two side panels keep their widths and the grid gets what is left. The strip is the height
// above the tree that holds the grouping label and box.
constexpr int kLeftWidth = 210;
constexpr int kRightWidth = 240;
constexpr int kStripHeight = 27;
// Depths count from 1 at the root: years are 2, months 3 and groups 4. Batches are listed for
// depth 4 alone.
constexpr int kGroupDepth = 4;
// The default widths, the headings and the texts of a filled row each have 15 entries in the same
// order; a new column has to go into all of them.
constexpr int kColumnCount = 15;

const QString kWidthKey = QStringLiteral("条码列表");
const QString kDefaultWidths = QStringLiteral("35,85,48,41,83,70,72,80,110,113,60,39,48,35,105");
// The position in this list is cast to SlipTreeMode, so the order here must stay that of the enum.
// kModeHeadings runs parallel to it and names grid column 9 for the same mode.
const QStringList kModes = {QStringLiteral("按入库单号"), QStringLiteral("按供应商"), QStringLiteral("按发票号码"),
                            QStringLiteral("按存放地点")};
const QStringList kModeHeadings = {QStringLiteral("入库单号"), QStringLiteral("供应商"), QStringLiteral("发票号码"),
                                   QStringLiteral("存放地点")};

// An invalid date gives an empty cell.
QString date_text(const QDateTime& t) { return t.isValid() ? platform::format_date_time(t, 2) : QString(); }

}  // namespace

// Creates the controls and connects them, but reads neither the tree nor the printers; enter_page
// does that. Both `panel` and `control` may be null: a missing panel is replaced by a new one, and
// without a control the barcode calls do nothing.
BarcodePage::BarcodePage(core::MainFrame& frame, LabelPanel* panel, platform::BarcodeControl* control, QWidget* parent)
    : QWidget(parent), frame_(frame), control_(control) {
  setObjectName(QStringLiteral("BarcodePage"));
  外形框_条码打印 = platform::make_frame(this, QStringLiteral("外形框_条码打印"));
  标签_查询方式1 = platform::make_label(外形框_条码打印, QStringLiteral("标签_查询方式1"),
                                      QStringLiteral("查询组织方式："), {4, 4, 90, 20});
  组合框_条码打印组织方式 = platform::named(new platform::ComboBox(外形框_条码打印),
                                            QStringLiteral("组合框_条码打印组织方式"), {94, 2, 112, 23});
  树型框_条码打印 = platform::named(new platform::Tree(外形框_条码打印), QStringLiteral("树型框_条码打印"));
  树型框_条码打印->setHeaderHidden(true);
  高级表格_条码打印 = platform::named(new platform::Grid(this), QStringLiteral("高级表格_条码打印"));

  外形框_条码打印选项 = platform::make_frame(this, QStringLiteral("外形框_条码打印选项"));
  画板1 = panel ? panel : new LabelPanel;
  // Reparenting hands the panel's ownership to the options frame, also when it was passed in. Qt
  // hides a widget when its parent changes, hence the show() below.
  画板1->setParent(外形框_条码打印选项);
  画板1->setGeometry(5, 5, kLabelPanelWidth, kLabelPanelHeight);
  画板1->show();
  if (control_) control_->set_other_codes_as_code128(true);
  QWidget* right = 外形框_条码打印选项;
  标签37 = platform::make_label(right, QStringLiteral("标签37"), QStringLiteral("选择打印机："), {5, 142, 230, 20});
  组合框_打印机 = platform::named(new platform::ComboBox(right), QStringLiteral("组合框_打印机"), {5, 164, 230, 24});
  按钮_默认打印机 = platform::make_button(right, QStringLiteral("按钮_默认打印机"), QStringLiteral("设为条码默认打印机"),
                                          {5, 194, 230, 28});
  按钮_打印条码 = platform::make_button(right, QStringLiteral("按钮_打印条码"), QStringLiteral("打印条码"),
                                        {5, 228, 230, 28});
  按钮_设置份数 = platform::make_button(right, QStringLiteral("按钮_设置份数"), QStringLiteral("批量设置打印份数"),
                                        {5, 262, 230, 28});
  按钮_全选 = platform::make_button(right, QStringLiteral("按钮_全选"), QStringLiteral("全选打印"), {5, 296, 112, 28});
  按钮_反选 = platform::make_button(right, QStringLiteral("按钮_反选"), QStringLiteral("反选打印"), {123, 296, 112, 28});
  按钮_修复条码显示 = platform::make_button(right, QStringLiteral("按钮_修复条码显示"),
                                            QStringLiteral("修复条形码显示"), {5, 330, 230, 28});

  // The signal comes before the branch opens, so the children read by the slot are there when it
  // does.
  connect(树型框_条码打印, &platform::Tree::item_about_to_expand, this, &BarcodePage::expand_barcode_tree);
  connect(树型框_条码打印, &platform::Tree::current_item_changed, this, &BarcodePage::show_barcode_node_movements);
  connect(高级表格_条码打印, &platform::Grid::current_cell_changed, this, [this](int, int column) {
    // Only the copies column is ever edited; leaving it ends the editing a double-click began.
    if (column != label_column::kCopies) 高级表格_条码打印->set_editable(false);
    draw_label_preview();
  });
  connect(高级表格_条码打印, &platform::Grid::double_clicked, this, &BarcodePage::edit_barcode_copies);
  // Labels come in whole copies: a typed part of one would print none, ticked as it is.
  connect(高级表格_条码打印, &platform::Grid::cell_edited, this, [this](int row, int column) {
    platform::Grid& grid = *高级表格_条码打印;
    if (column == label_column::kCopies)
      grid.put_cell(row, column, QString::number(whole_copies(grid.cell_text(row, column))));
  });
  // Saved under the key that set_barcode_grid_columns loads from, so a dragged width survives the
  // next time the columns are set.
  connect(高级表格_条码打印, &platform::Grid::column_width_changed, this,
          [this] { core::save_column_widths(*高级表格_条码打印, kWidthKey); });
  connect(按钮_默认打印机, &QPushButton::clicked, this, &BarcodePage::set_default_barcode_printer);
  connect(按钮_打印条码, &QPushButton::clicked, this, &BarcodePage::print_barcode_labels);
  connect(按钮_设置份数, &QPushButton::clicked, this, &BarcodePage::set_barcode_copies);
  connect(按钮_全选, &QPushButton::clicked, this, &BarcodePage::tick_all_barcode_rows);
  connect(按钮_反选, &QPushButton::clicked, this, &BarcodePage::untick_all_barcode_rows);
  connect(按钮_修复条码显示, &QPushButton::clicked, this, &BarcodePage::run_barcode_repair);
  set_barcode_grid_columns();
}

// Coming to the page starts it afresh: the tree is rebuilt with the first grouping chosen, and the
// printers are listed again, so one installed in the meantime appears.
void BarcodePage::enter_page() {
  frame_.show_tab(6);
  frame_.reset_page_labels();
  frame_.select_page_label(QStringLiteral("标签_条码打印"));
  page_setup();
  fill_printer_list();
}

void BarcodePage::page_setup() {
  lay_out();
  build_barcode_tree();
}

void BarcodePage::show_tips() {
  按钮_修复条码显示->setToolTip(
      QStringLiteral("当条码控件不能显示条形码信息时，单击此按钮可以修复，要重新进入软件后生效。"));
  按钮_打印条码->setToolTip(QStringLiteral("将左侧列表中的试剂条码信息进行打印输出。"));
  按钮_设置份数->setToolTip(QStringLiteral("单击可以批量设置各种试剂要打印的条码张数。"));
  按钮_反选->setToolTip(QStringLiteral("单击将全部取消条码打印。"));
  按钮_全选->setToolTip(QStringLiteral("单击将设置为全部打印条码。"));
  高级表格_条码打印->setToolTip(
      QStringLiteral("友情提示：双击[打印]和[份数]列可以修改是否打印条码及打印条码的份数！"));
}

void BarcodePage::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  lay_out();
}

// The grid takes the width between the side panels: an area 1000 wide leaves it 1000 - 210 - 240 =
// 550, and the options start at 760. Below 450 the grid shrinks to nothing and the options stay at
// 210, running past the edge.
void BarcodePage::lay_out() {
  // A page that has no size yet is laid out for the area the frame will give it.
  const QSize area = size().isEmpty() ? frame_.page_area_size() : size();
  const int h = area.height();
  外形框_条码打印->setGeometry(0, 0, kLeftWidth, h);
  // The tree fills the panel below the strip, less a small margin: a height of 600 leaves 600 - 27
  // - 2 = 571. The clamp keeps a very low page from giving a negative height.
  树型框_条码打印->setGeometry(1, kStripHeight, kLeftWidth - 2, std::max(0, h - kStripHeight - 2));
  const int grid_width = std::max(0, area.width() - kLeftWidth - kRightWidth);
  高级表格_条码打印->setGeometry(kLeftWidth, 0, grid_width, h);
  外形框_条码打印选项->setGeometry(kLeftWidth + grid_width, 0, kRightWidth, h);
}

// ---------------------------------------------------------------- tree

void BarcodePage::build_barcode_tree() {
  // Refills the grouping box and goes back to its first entry, which also names the root. Years
  // and months are read without regard to the grouping; it first matters when a month is opened.
  platform::ComboBox& modes = *组合框_条码打印组织方式;
  modes.combo_clear();
  for (const QString& m : kModes) modes.add_item(m);
  modes.set_current_index(0);
  platform::Tree& tree = *树型框_条码打印;
  tree.remove_all();
  const int root = tree.append_item(-1, modes.item_text(0) + QStringLiteral("组织查询"));
  // Starts false, so the years count as read only when receipt_years says so. The failure is
  // reported last, once the root and the columns stand.
  bool read = false;
  for (int year : receiving::receipt_years(frame_.database(), &read))
    tree.append_lazy_item(root, QString::number(year) + QStringLiteral("年"), -1, -1, year);
  tree.open_item(root);
  set_barcode_grid_columns();
  if (!read) core::report_read_failure(frame_.database(), window());
}

// Reads a year's months or a month's groups anew at each opening. The old children are removed
// first, otherwise reopening a branch would list them twice. Other depths read nothing, which is
// why `read` starts true here.
void BarcodePage::expand_barcode_tree(int node) {
  platform::Tree& tree = *树型框_条码打印;
  const platform::Database& db = frame_.database();
  const int depth = tree.item_depth(node);
  bool read = true;
  if (depth == 2) {
    tree.remove_children(node);
    for (int month : receiving::receipt_months(db, tree.item_number(node), &read))
      tree.append_lazy_item(node, QString::number(month) + QStringLiteral("月"), -1, -1, month);
  } else if (depth == 3) {
    tree.remove_children(node);
    // The groups follow the grouping chosen at the moment the month is opened.
    const int mode = 组合框_条码打印组织方式->current_index();
    if (mode < 0 || mode >= int(kModes.size())) return;
    // The items carry their year or month as a number, so the query values come from the tree
    // itself and not from the captions.
    const int year = tree.item_number(tree.item_parent(node));
    // A supplier group keeps the supplier's id as its item number; groups of the other modes carry
    // 0 and are told apart by their caption.
    for (const receiving::ListItem& g :
         receiving::receipt_groups(db, SlipTreeMode(mode), year, tree.item_number(node), &read))
      tree.append_item(node, g.text, -1, -1, mode == int(SlipTreeMode::BySupplier) ? int(g.id) : 0);
  }
  if (!read) core::report_read_failure(db, window());
}

// ---------------------------------------------------------------- list

void BarcodePage::set_barcode_grid_columns() {
  // Runs again before each fill because the heading of column 9 depends on the grouping: 入库单号 for
  // mode 0, 供应商 for mode 1.
  platform::Grid& grid = *高级表格_条码打印;
  grid.set_column_count(kColumnCount);
  const int mode = 组合框_条码打印组织方式->current_index();
  const QStringList heads = {QStringLiteral("序号"),     QStringLiteral("试剂名称"), QStringLiteral("打印"),
                             QStringLiteral("份数"),     QStringLiteral("入库日期"), QStringLiteral("试剂规格"),
                             QStringLiteral("批  号"),   QStringLiteral("有 效 期"), QStringLiteral("条形码"),
                             kModeHeadings.value(mode),  QStringLiteral("入库人员"), QStringLiteral("数 量"),
                             QStringLiteral("单 价"),    QStringLiteral("单 位"),    QStringLiteral("生产厂家")};
  // Without a valid grouping the heading of column 9 is left as it stands instead of being
  // blanked.
  for (int c = 0; c < kColumnCount; ++c)
    if (c != 9 || (mode >= 0 && mode < int(kModeHeadings.size()))) grid.put_cell(0, c, heads[c]);
  core::mark_reagent_columns(grid);
  // The barcode, the group and the receiver stand between the expiry and the quantity: they give
  // way (whole in their tips) with the long name rather than push the quantity out of view.
  std::set<int> wholes = grid.whole_columns();
  // Barcode, group and receiver are added to the columns that mark_reagent_columns has already
  // set. Taking the set before that call, or passing these three alone, would lose its choice.
  wholes.insert({8, 9, 10});
  grid.set_whole_columns(wholes);
  core::load_column_widths(grid, kWidthKey, kDefaultWidths);
}

// Cuts the grid to its header row before looking at the node, so choosing a year or a month leaves
// an empty list and an empty preview rather than the batches of the group chosen before.
void BarcodePage::show_barcode_node_movements(int node) {
  platform::Grid& grid = *高级表格_条码打印;
  grid.set_row_count(1);
  draw_label_preview();
  const platform::Tree& tree = *树型框_条码打印;
  if (tree.item_depth(node) != kGroupDepth) return;
  const int mode = 组合框_条码打印组织方式->current_index();
  if (mode < 0 || mode >= int(kModes.size())) return;
  // The query is put together by walking up the tree: the group gives text and id, its parent the
  // month, and the month's parent the year.
  LabelGroup group;
  group.mode = SlipTreeMode(mode);
  group.text = tree.item_caption(node);
  group.supplier_id = tree.item_number(node);
  const int month_node = tree.item_parent(node);
  group.month = tree.item_number(month_node);
  group.year = tree.item_number(tree.item_parent(month_node));
  bool read = false;
  // The row filler shares ownership of the batches, so they live as long as the grid holds on to
  // it and not just until this method returns.
  auto batches = std::make_shared<std::vector<LabelBatch>>(label_batches(frame_.database(), group, &read));
  if (!read) core::report_read_failure(frame_.database(), window());
  set_barcode_grid_columns();
  grid.append_rows(int(batches->size()), [batches](int i, platform::GridRow& row) {
    const LabelBatch& b = (*batches)[size_t(i)];
    // The texts stand in heading order. The tick column gets an empty text, since its state is set
    // separately below, and the copies begin as the batch's quantity in whole labels.
    row.texts = {QString::number(i + 1),
                 b.reagent_name,
                 QString(),
                 QString::number(whole_copies(platform::number_text(b.quantity))),
                 date_text(b.received),
                 b.specification,
                 b.batch,
                 date_text(b.expiry),
                 b.barcode,
                 b.group_text,
                 b.receiver,
                 platform::number_text(b.quantity),
                 platform::amount_text(b.price),
                 b.unit,
                 b.maker_name};
    // Only the stored text "1" ticks the row; an empty or different value leaves it unticked.
    row.set_checked(label_column::kTick, b.label_output == QStringLiteral("1"));
  });
  // No movement row is current after a fill, so the preview stays empty until one is chosen.
  grid.clear_current_cell();
  draw_label_preview();
}

void BarcodePage::set_all_ticks(bool ticked) {
  platform::Grid& grid = *高级表格_条码打印;
  platform::GridBatch batch(grid);
  // Row 0 holds the headings, so the rows start at 1 and an empty list is left alone.
  for (int row = 1; row < grid.row_count(); ++row) grid.set_cell_checked(row, label_column::kTick, ticked);
}

void BarcodePage::tick_all_barcode_rows() { set_all_ticks(true); }
// The button's caption speaks of inverting, but its rows are all unticked, as its tip says.
void BarcodePage::untick_all_barcode_rows() { set_all_ticks(false); }

void BarcodePage::set_barcode_copies() {
  const std::optional<QString> answer = platform::desktop().input_number(
      QStringLiteral("请输入条码打印份数"), QStringLiteral("条码打印份数设置"), QStringLiteral("10"), this);
  // Cancelling leaves the copies as they are.
  if (!answer) return;
  // The fraction is cut, not rounded: 2.7 becomes 2 and 0.5 becomes 0. The result goes into every
  // listed row, ticked or not.
  const QString copies = platform::number_text(std::trunc(platform::to_number(*answer)));
  platform::Grid& grid = *高级表格_条码打印;
  platform::GridBatch batch(grid);
  for (int row = 1; row < grid.row_count(); ++row) grid.put_cell(row, label_column::kCopies, copies);
}

void BarcodePage::edit_barcode_copies(int row, int column) {
  platform::Grid& grid = *高级表格_条码打印;
  // Editing must be allowed before editItem is called, or no editor would open. A double-click in
  // any other column switches it off again.
  grid.set_editable(column == label_column::kCopies);
  // The grid counts its header as row 0 while the table items below it start at 0, hence row - 1:
  // grid row 1 is item row 0. The bounds keep a double-click on the headings from asking for item
  // -1.
  if (column == label_column::kCopies && row >= 1 && row < grid.row_count()) grid.editItem(grid.item(row - 1, column));
  // The tick cells are read-only check boxes: a double-click turns them over, as the list's tip says.
  if (column == label_column::kTick && row >= 1 && row < grid.row_count())
    grid.set_cell_checked(row, column, !grid.cell_checked(row, column));
}

// ---------------------------------------------------------------- preview

void BarcodePage::show_barcode(const QString& code) {
  // The page can run without a barcode control; the label panel is then still drawn by the
  // callers.
  if (!control_) return;
  control_->barcode_control_move(kBarcodeLeft, kBarcodeTop, kBarcodeWidth, kBarcodeHeight);
  control_->barcode_control_set_code(code);
  control_->barcode_control_refresh();
}

// Shows the label of the current row. With no row current, or the current one beyond a list just
// emptied, both the barcode and the panel are cleared so that no label of an earlier list stays in
// view.
void BarcodePage::draw_label_preview() {
  const platform::Grid& grid = *高级表格_条码打印;
  const int row = grid.current_row();
  if (row < 1 || row >= grid.row_count()) {
    show_barcode(QString());
    画板1->clear_label();
    return;
  }
  // The label is made from the row's cells, so the preview agrees with what the list shows.
  const LabelContent label = label_of_row(grid, row);
  show_barcode(label.barcode);
  画板1->show_label(label);
}

void BarcodePage::run_barcode_repair() {
  // No script is run: the barcode is drawn by the program itself, so drawing it again repairs it.
  画板1->update();
  draw_label_preview();
}

// ---------------------------------------------------------------- printers

void BarcodePage::fill_printer_list() {
  platform::ComboBox& combo = *组合框_打印机;
  combo.combo_clear();
  platform::Printers& p = platform::printers();
  for (const QString& name : p.printer_names()) combo.add_item(name);
  // The stored label printer is the one the labels go to, so the page shows it; without one the
  // system default.
  const catalogue::LabelPrinter label_printer = catalogue::find_label_printer();
  // Anything but a ready label printer falls back to the system default. With no default either,
  // the name is empty and nothing is selected.
  const QString shown =
      label_printer.state == catalogue::LabelPrinter::kReady ? label_printer.name : p.default_printer_name();
  if (!shown.isEmpty()) combo.select_text(shown);
}

void BarcodePage::set_default_barcode_printer() {
  using platform::desktop;
  const QString name = 组合框_打印机->currentText();
  // The printer is looked up again because it may have been removed since the box was filled. If
  // it is gone, the setting is not written, and the user gets the same message as for a failed
  // write.
  const bool installed = !name.isEmpty() && platform::printers().printer_names().contains(name);
  if (!installed || !platform::IniFile(core::settings_ini_path())
                         .write(catalogue::kLabelPrinterSection, catalogue::kLabelPrinterKey, name)) {
    desktop().message(QStringLiteral("设置默认打印机失败！"), platform::kIconError, core::kTipTitle, this);
    return;
  }
  desktop().message(QStringLiteral("已将打印机[") + name + QStringLiteral("]设为条码默认打印机！"),
                    platform::kIconInformation, core::kTipTitle, this);
}

// ---------------------------------------------------------------- label run

void BarcodePage::print_barcode_labels() {
  using platform::desktop;
  // The right is checked before the printer and the list, so a user without it is told that and
  // nothing else.
  if (!core::check_permission_worded(
          core::rights::kBarcodePrinting.position, core::CheckKind::RefusedOnZero,
          QStringLiteral("〗目前没有打印入库订单条码权限，如果要使用本功能请与管理员联系！"), this))
    return;
  const catalogue::LabelPrinter label_printer = catalogue::find_label_printer();
  // A stored printer that cannot be found ends the run; the labels are not sent to another printer
  // in its place.
  if (label_printer.state == catalogue::LabelPrinter::kMissing) {
    catalogue::tell_label_printer_missing(label_printer.stored, this);
    return;
  }
  const LabelRun run = plan_label_run(*高级表格_条码打印);
  // Two separate ways to have nothing to print: no row ticked, or rows ticked whose copies add up
  // to 0.
  if (run.ticked_rows == 0 || run.total < 1) {
    desktop().message(QStringLiteral("你没有在列表中选择[打印]或打印人数为零，请检查！"), platform::kIconInformation,
                      core::kTipTitle, this);
    return;
  }
  // Neither missing nor ready: the labels go through the preview. They are laid out flat, one
  // entry per copy, so a row with 3 copies gives labels 1, 2 and 3 of 3.
  if (label_printer.state != catalogue::LabelPrinter::kReady) {
    std::vector<LabelContent> labels;
    for (const LabelRun::Row& row : run.rows)
      for (int k = 1; k <= row.copies; ++k) labels.push_back(numbered_label(row.label, k, row.copies));
    // The painting callback refers to the local `labels`, so it may be called only while
    // preview_labels is running. The callback for the end holds its own copies of the last label
    // and the count. Taking labels.back() relies on the check for an empty run above.
    catalogue::preview_labels(
        label_printer, int(labels.size()),
        [&labels](QPainter& painter, const QRectF& paper, int i) { paint_printed_label(painter, paper, labels[i]); },
        this, [this, last = labels.back(), count = qint64(labels.size())] { labels_printed(last, count); });
    return;
  }
  const QString printer = label_printer.name;
  // The run goes to the stored label printer, even if another was picked in the box without being
  // stored; the box is set to it so that page and question name the same one.
  组合框_打印机->select_text(printer);
  const QString question =
      QStringLiteral("试剂条形码将通过打印机[ ") + printer +
      QStringLiteral(" ]打印输出，你确定其为条码打印机吗？\r\n\r\n本次将打印[ ") + QString::number(run.total) +
      QStringLiteral(" ]份试剂条码！\r\n\r\n单击[确定]执行打印输出；\r\n\r\n单击[取消]你可返回重新设置打印机！");
  if (desktop().message(question, platform::kOkCancel | platform::kIconQuestion, core::kTipTitle, this) !=
      platform::kAnswerOk)
    return;

  // Each label is a job handed over without waiting on it; the jobs are followed afterwards, and
  // the run stops at the first the print system refuses or stops at once.
  std::vector<platform::PrintOutcome> taken;
  // Runs parallel to `taken`: entry i is the label of job i. Both are extended together, since
  // last_printed is later used as an index into this list.
  std::vector<LabelContent> sent;
  // Stands for "nothing refused" until a hand-over fails and its outcome replaces it.
  platform::PrintOutcome refused{true, {}, printer};
  {
    // The busy cursor lasts for the hand-over alone; the block ends before the jobs are followed.
    platform::BusyCursor busy;
    for (const LabelRun::Row& row : run.rows) {
      for (int k = 1; k <= row.copies && refused.printed; ++k) {
        const LabelContent label = numbered_label(row.label, k, row.copies);
        const platform::PrintOutcome outcome = platform::printers().print_page(
            printer, catalogue::kLabelDocumentName, catalogue::kLabelPaperMm,
            [&label](QPainter& painter, const QRectF& paper) { paint_printed_label(painter, paper, label); });
        if (!outcome.printed) {
          refused = outcome;
          break;
        }
        taken.push_back(outcome);
        sent.push_back(label);
      }
      // The break above leaves just the copies of one row; this one ends the whole run.
      if (!refused.printed) break;
    }
  }
  // Every job is followed to its end: what is said and logged is what came out.
  platform::follow_jobs(
      std::move(taken), this,
      [this, printer, refused, sent = std::move(sent), total = run.total](const platform::FollowedJobs& followed) {
        // last_printed is used as an index only when something was printed. What came out is
        // logged even if a later label failed.
        if (followed.printed > 0) labels_printed(sent[size_t(followed.last_printed)], followed.printed);
        // A failure found while following the jobs takes precedence over a refusal at hand-over.
        // If neither happened this is the untouched `refused`, whose `printed` is true, and the
        // run ends without a message unless some labels are unknown.
        const platform::PrintOutcome& failure = followed.failure ? *followed.failure : refused;
        if (failure.printed && followed.unknown == 0) return;
        QString told = failure.printed ? QStringLiteral("条码打印机[") + printer + QStringLiteral("]")
                                       : catalogue::label_print_failure(printer, failure.reason) + QStringLiteral("，");
        // Say 10 labels were due, 4 were handed over before the print system stopped answering,
        // and of these 3 came out and 1 is unknown: the message then gives 3 printed, 1 unknown
        // and 10 - 4 = 6 not handed over.
        told += QStringLiteral("已打印[") + QString::number(followed.printed) + QStringLiteral("]份试剂条码");
        // A label whose end the print system cannot tell is neither counted printed nor not.
        if (followed.unknown > 0)
          told += QStringLiteral("，[") + QString::number(followed.unknown) +
                  QStringLiteral("]份打印系统无法告知是否打印完成");
        // A print system that stopped answering during the hand-over never had the rest.
        if (!refused.printed && refused.reason == platform::unanswered_reason())
          told += QStringLiteral("，其余[") + QString::number(total - qint64(sent.size())) +
                  QStringLiteral("]份没有交给打印系统");
        platform::desktop().message(told + QStringLiteral("，") + core::what_to_check(failure.reason),
                                    platform::kIconWarning, core::kTipTitle, this);
      },
      [this](const platform::PrintOutcome& unanswered) { core::tell_print_failure(unanswered, this); });
}

// The common end of a previewed and a direct run. It leaves the last printed label in view in
// place of the current row's, until the preview is next drawn, and logs the number printed, not
// the number planned.
void BarcodePage::labels_printed(const LabelContent& last, qint64 count) {
  show_barcode(last.barcode);
  画板1->show_label(last, true);
  core::write_operation_log(frame_.database(), QStringLiteral("条码打印"),
                            QStringLiteral("打印入库单形码[") + QString::number(count) + QStringLiteral("份]"));
}

}  // namespace labels_climate
