/*
 * Shows a department's expired, near-expiry and zero-stock reagents as a tree of three lists
 * beside a grid with a caption line. The constructor builds the controls and opens the connection;
 * the first layout after that fills the tree, and choosing an item there runs the query for its
 * list. Each list sets its own columns, hands its rows to the grid through a callback and then
 * writes the caption, or clears it and reports the failure when the read failed.
 */
#include "stock/department_warning_window.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QSizeGrip>
#include <algorithm>
#include <memory>

#include "core/connection.h"
#include "core/page_helpers.h"
#include "core/read_failures.h"
#include "core/session.h"
#include "platform/controls.h"
#include "platform/desktop.h"
#include "platform/grid.h"
#include "platform/millionths_total.h"
#include "platform/texts.h"
#include "platform/tree.h"
#include "stock/warning_data.h"
#include "stock/warning_window.h"

namespace stock {

namespace {

// These captions are also keys: show_department_warning_list() compares the chosen tree item's
// caption with them to pick the list.
const QString kExpired = QStringLiteral("已过期试剂");
const QString kNearExpiry = QStringLiteral("将失效试剂");
const QString kZeroStock = QStringLiteral("零库存试剂");

// Colours are 0xBBGGRR, with red in the lowest byte.
constexpr int kRed = 0x0000FF;
constexpr int kBlue = 0xFF0000;
constexpr int kQuantityColumn = 6;      // of the expiry lists
constexpr int kZeroQuantityColumn = 4;  // of the zero-stock list

}  // namespace

DepartmentWarningWindow::DepartmentWarningWindow(QWidget* parent) : platform::BandedDialog(parent) {
  setWindowTitle(QStringLiteral("警示窗口"));
  树型框_警示信息 = platform::named(new platform::Tree(外形框_界面), QStringLiteral("树型框_警示信息"));
  标签_警示信息提示 = platform::make_label(外形框_界面, QStringLiteral("标签_警示信息提示"), QString());
  高级表格1 = platform::named(new platform::Grid(外形框_界面), QStringLiteral("高级表格1"));
  // Connected before the tree is filled, so that choosing the first list in
  // fill_department_warning_tree() loads it.
  connect(树型框_警示信息, &platform::Tree::current_item_changed, this, [this] { show_department_warning_list(); });
  // Reagent names run long: the window takes the screen's width and the keeper may widen it
  // further by its corner; the list follows.
  QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
  // 40 pixels of the screen's width stay free, and 820 is the least width asked for: a screen with
  // 1920 available gives 1880, one with 800 gives 760 and so 820, as does no screen at all.
  const int room = screen ? screen->availableGeometry().width() - 40 : 0;
  // Narrowed by its corner, it keeps a row of the expiry lists readable.
  setMinimumSize(least_warning_window_size(*this, 37 + 106 + 48, std::max(820, room)));
  resize(std::max(820, room), 442);
  (new QSizeGrip(this))->setObjectName(QStringLiteral("尺寸控制"));
  // Comes last: until this sets connected_, layout_band() places only the band and the grip.
  department_warning_window_created();
}

void DepartmentWarningWindow::department_warning_window_created() {
  connected_ = core::open_database_connection(外部数据库1, this);
  if (!connected_) return;
  layout_department_warning_title();
}

void DepartmentWarningWindow::layout_department_warning_title() {
  // The base layout is called by name: the override below would also place the lists and fill the
  // tree, as connected_ is already true.
  platform::BandedDialog::layout_band();
  标签_中->setText(QStringLiteral("试剂警示信息[") + core::session().current_department_name + QStringLiteral("]"));
}

void DepartmentWarningWindow::layout_band() {
  platform::BandedDialog::layout_band();
  if (auto* grip = findChild<QSizeGrip*>(QString(), Qt::FindDirectChildrenOnly)) {
    grip->setGeometry(width() - 16, height() - 16, 16, 16);
    grip->raise();
  }
  // Before the connection is open nothing is read; the first showing comes after it.
  if (connected_) layout_department_warning_window();
}

void DepartmentWarningWindow::layout_department_warning_window() {
  const int frame_width = 外形框_界面->width();
  const int tree_height = std::max(外形框_界面->height() - 10, 0);
  树型框_警示信息->setGeometry(5, 5, 200, tree_height);
  // The right margin equals the left one: in a frame 800 wide the caption and the list get 590,
  // from 205 to 795.
  标签_警示信息提示->setGeometry(205, 5, std::max(frame_width - 200 - 10, 0), 30);
  高级表格1->setGeometry(205, 35, 标签_警示信息提示->width(), std::max(tree_height - 30, 0));
  // The lists are read when the window is first laid out; the keeper widening it by its corner
  // keeps the list chosen and reads nothing again.
  if (filled_) return;
  filled_ = true;
  fill_department_warning_tree();
}

void DepartmentWarningWindow::fill_department_warning_tree() {
  platform::Tree& tree = *树型框_警示信息;
  tree.remove_all();
  const int root = tree.append_item(-1, core::session().current_department_name + QStringLiteral("试剂警示信息"));
  for (const QString& item : {kExpired, kNearExpiry, kZeroStock}) tree.append_item(root, item);
  tree.open_item(root);
  // Item 0 is the root, so 1 is the expired list; choosing it raises the signal that loads the
  // list.
  tree.set_current_item(1);
}

void DepartmentWarningWindow::show_department_warning_list() {
  const int index = 树型框_警示信息->current_item();
  // The root item is no list: the caption asks for a choice and the grid keeps what it showed.
  if (树型框_警示信息->item_depth(index) < 2) {
    标签_警示信息提示->setText(QStringLiteral("  准备就绪，请在左边选择警示信息项目。"));
    return;
  }
  const QString item = 树型框_警示信息->item_caption(index);
  if (item == kZeroStock) {
    show_department_zero_stock();
    return;
  }
  const bool expired = item == kExpired;
  // Runs before the query, so a failed read leaves the new headers without the previous list's
  // rows.
  set_department_expiry_columns();
  platform::Grid& grid = *高级表格1;
  const core::Session& s = core::session();
  // Rows become texts only when shown or read; the total needs the numbers alone.
  bool read = false;
  // Shared ownership keeps the table alive for the row callback, which may be called after this
  // method has returned.
  auto rows = std::make_shared<const platform::TextTable>(
      list_department_expiry_texts(外部数据库1, expired ? DepartmentClass::Expired : DepartmentClass::NearExpiry,
                                   s.current_department_id, warning_today(), &read));
  // A list that could not be read is no list without warnings: no count, and the warning says so.
  if (!read) {
    标签_警示信息提示->clear();
    return core::report_read_failure(外部数据库1, this);
  }
  {
    platform::GridBatch batch(grid);
    const int colour = expired ? kRed : kBlue;
    const int last_column = grid.column_count() - 1;
    // i counts from 0 and the number shown from 1; the colour starts at column 1, leaving the
    // number column as it is.
    grid.append_rows(rows->size(), [rows, colour, last_column](int i, platform::GridRow& row) {
      row.texts = department_expiry_row_texts(i + 1, department_expiry_row_at(*rows, i));
      row.text_colour(1, last_column, colour);
    });
  }
  标签_警示信息提示->setText(QStringLiteral("   [") + s.current_department_name + QStringLiteral("]--[") + item +
                             QStringLiteral("]") + QString::number(rows->size()) + QStringLiteral("条，金额合计为：") +
                             platform::total_caption_text(department_expiry_total(*rows)) + QStringLiteral("。"));
}

void DepartmentWarningWindow::set_department_expiry_columns() {
  platform::Grid& grid = *高级表格1;
  // Row 0 holds the headers, so one row means an empty list.
  grid.set_row_count(1);
  grid.set_column_count(11);
  // One width for each of the 11 columns, in header order: a new column changes the count, this
  // text and the headers together.
  core::load_column_widths(grid, QStringLiteral("部门过期表"), QStringLiteral("37,100,89,105,106,77,48,56,45,62,225"));
  const QStringList headers = {QStringLiteral("序号"),   QStringLiteral("试剂名称"), QStringLiteral("规格"),
                               QStringLiteral("批  号"), QStringLiteral("有效期"),   QStringLiteral("生产厂家"),
                               QStringLiteral("数量"),   QStringLiteral("单价"),     QStringLiteral("单位"),
                               QStringLiteral("金额"),   QStringLiteral("批准文号")};
  for (int c = 0; c < headers.size(); ++c) grid.put_cell(0, c, headers[c]);
  core::mark_reagent_columns(grid);
  grid.set_in_view_through(kQuantityColumn);  // a long name is cut before it hides batch, expiry and quantity
}

void DepartmentWarningWindow::show_department_zero_stock() {
  platform::Grid& grid = *高级表格1;
  // Both are declared outside the batch's scope because the failure check and the caption need
  // them after the batch has ended.
  int count = 0;
  bool read = false;
  {
    platform::GridBatch batch(grid);
    grid.set_column_count(8);
    grid.set_row_count(1);
    core::load_column_widths(grid, QStringLiteral("部门零库存"), QStringLiteral("40,122,99,80,68,50,71,183"));
    const QStringList headers = {QStringLiteral("序号"),     QStringLiteral("试剂名称"), QStringLiteral("试剂规格"),
                                 QStringLiteral("生产厂家"), QStringLiteral("数量"),     QStringLiteral("单位"),
                                 QStringLiteral("组别"),     QStringLiteral("批准文号")};
    for (int c = 0; c < headers.size(); ++c) grid.put_cell(0, c, headers[c]);
    core::mark_reagent_columns(grid);
    grid.set_in_view_through(kZeroQuantityColumn);
    auto rows = std::make_shared<const platform::TextTable>(
        list_department_zero_texts(外部数据库1, core::session().current_department_id, warning_today(), &read));
    count = rows->size();
    grid.append_rows(count, [rows](int i, platform::GridRow& row) {
      const DepartmentZeroRow r = department_zero_row_at(*rows, i);
      // The quantity is a constant, since this list holds only reagents without stock.
      row.texts = {QString::number(i + 1), r.name, r.spec, r.maker, QStringLiteral("0"), r.unit, r.group, r.approval};
      row.alignment(0, 7, 2);
    });
    // The headers are aligned here because the callback reaches only the data rows.
    grid.range_alignment(0, 0, 0, grid.column_count() - 1, 2);
  }
  if (!read) {
    标签_警示信息提示->clear();
    return core::report_read_failure(外部数据库1, this);
  }
  标签_警示信息提示->setText(QStringLiteral("  〖零库存试剂〗共有") + QString::number(count) +
                             QStringLiteral("条库存记录。"));
}

void open_department_warning_window() {
  // The window lives on the stack and is destroyed when run_modal returns.
  DepartmentWarningWindow window;
  if (window.connected()) platform::desktop().run_modal(window);
}

DepartmentWarningWindow* open_department_warnings_at_start(const platform::Database& db, QWidget* owner) {
  // Counted on the caller's connection first, so a department without warnings costs neither a
  // window nor a second connection.
  if (count_department_warnings(db, core::session().current_department_id, warning_today()) <= 0) return nullptr;
  auto* window = new DepartmentWarningWindow(owner);
  if (!window->connected()) {
    delete window;
    return nullptr;
  }
  // From here closing the window deletes it, so the caller must not use the returned pointer after
  // that.
  window->setAttribute(Qt::WA_DeleteOnClose);
  window->show_over_owner();
  return window;
}

}  // namespace stock
