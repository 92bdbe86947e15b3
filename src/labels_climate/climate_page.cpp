/*
 * Shows temperature readings by month and lets the user add points, enter readings and print a
 * sheet. The main kind covers the departments that have readings, the department kind just the
 * session's current one, so its tree lacks the department level and its grid the point name
 * column. Opening a menu folder fills it from the database, expanding a tree node reads its
 * children, and selecting a month or point fills the grid. Tree and menu entries carry database
 * keys or year and month numbers, which later steps read back. Printing works from the grid's rows
 * and the tree's current node.
 */
#include "labels_climate/climate_page.h"

#include <QCheckBox>
#include <QDateTime>
#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QResizeEvent>

#include "core/connection.h"
#include "core/installation.h"
#include "core/main_frame.h"
#include "core/message_titles.h"
#include "core/page_helpers.h"
#include "core/print_preview.h"
#include "core/read_failures.h"
#include "core/session.h"
#include "labels_climate/climate_data.h"
#include "labels_climate/monthly_sheet.h"
#include "labels_climate/record_point_window.h"
#include "labels_climate/temperature_reading_window.h"
#include "platform/controls.h"
#include "platform/desktop.h"
#include "platform/grid.h"
#include "platform/print_table.h"
#include "platform/tree.h"

namespace labels_climate {
namespace {

constexpr int kMenuWidth = 200;
constexpr int kCaptionHeight = 30;
constexpr int kPrintPanelHeight = 40;
// Folder indexes follow the order in which the constructor adds the folders; folder 0 holds the
// entry for a new record point.
constexpr int kPointFolder = 1;
constexpr int kTreeFolder = 2;
// The grid's two header rows: row 0 (the header) and row 1 (morning and afternoon).
constexpr int kFirstReadingRow = 2;
constexpr int kDateColumn = 1;
// On the department page this column holds the point's key instead, as there is no name column
// there.
constexpr int kMainNameColumn = 8;

const QString kWidthKey = QStringLiteral("温度监控表");
const QString kFirstCaption = QStringLiteral("  准备就绪，请选择监控点下的年度或月份即可查看监控数据！");
const QString kReadyCaption = QStringLiteral("  准备就绪，请选择记录点下的月份或记录点名称即可查看数据！");

}  // namespace

// ---------------------------------------------------------------- roll-up menu

ClimateRollUpMenu::ClimateRollUpMenu(QWidget* parent) : QToolBox(parent) {
  connect(this, &QToolBox::currentChanged, this, [this](int folder) { emit folder_opened(folder); });
}

// The handlers capture the index given at this moment. It stays right as long as folders are only
// appended; inserting or removing one before it would make the signals report the wrong folder.
int ClimateRollUpMenu::add_folder(const QString& caption) {
  auto* list = new QListWidget(this);
  // Without this policy the list does not emit customContextMenuRequested.
  list->setContextMenuPolicy(Qt::CustomContextMenu);
  const int folder = addItem(list, caption);
  connect(list, &QListWidget::itemClicked, this,
          [this, list, folder](QListWidgetItem* item) { emit item_clicked(folder, list->row(item)); });
  connect(list, &QListWidget::customContextMenuRequested, this, [this, list, folder](const QPoint& at) {
    // A click below the last entry finds no item and is dropped. The entry is made current first,
    // so the highlighted one is the one acted upon.
    if (QListWidgetItem* item = list->itemAt(at)) {
      list->setCurrentItem(item);
      emit item_right_clicked(folder, list->row(item));
    }
  });
  return folder;
}

// A folder with a body of its own gets none of the item signals; whoever passes the body connects
// to it directly.
int ClimateRollUpMenu::add_folder(const QString& caption, QWidget* body) { return addItem(body, caption); }

// Null for an index out of range and for a folder whose body is not a list, such as the tree; the
// item methods below then do nothing or return 0 or an empty text.
QListWidget* ClimateRollUpMenu::folder_list(int folder) const { return qobject_cast<QListWidget*>(widget(folder)); }

void ClimateRollUpMenu::clear_folder(int folder) {
  if (QListWidget* list = folder_list(folder)) list->clear();
}

void ClimateRollUpMenu::add_item(int folder, const QString& caption, int number) {
  // Creating the item with the list as parent appends it and gives the list ownership.
  if (QListWidget* list = folder_list(folder)) (new QListWidgetItem(caption, list))->setData(Qt::UserRole, number);
}

int ClimateRollUpMenu::item_count(int folder) const {
  const QListWidget* list = folder_list(folder);
  return list ? list->count() : 0;
}

QString ClimateRollUpMenu::item_caption(int folder, int item) const {
  const QListWidget* list = folder_list(folder);
  const QListWidgetItem* i = list ? list->item(item) : nullptr;
  return i ? i->text() : QString();
}

// A missing item gives 0, the same as an entry added with number 0, so a caller that needs a key
// should treat 0 as none.
int ClimateRollUpMenu::item_number(int folder, int item) const {
  const QListWidget* list = folder_list(folder);
  const QListWidgetItem* i = list ? list->item(item) : nullptr;
  return i ? i->data(Qt::UserRole).toInt() : 0;
}

// ---------------------------------------------------------------- the page

ClimatePage::ClimatePage(core::MainFrame& frame, platform::PrintTable& print_table, Kind kind, QWidget* parent)
    : QWidget(parent), frame_(frame), print_table_(print_table), kind_(kind) {
  const bool main = kind_ == Kind::Main;
  setObjectName(main ? QStringLiteral("ClimatePage") : QStringLiteral("DepartmentClimatePage"));
  卷帘式菜单_温度 = platform::named(new ClimateRollUpMenu(this),
                                    main ? QStringLiteral("卷帘式菜单_温度") : QStringLiteral("卷帘式菜单_部门温度"));
  树型框_温度监控 = platform::named(new platform::Tree(this), QStringLiteral("树型框_温度监控"));
  树型框_温度监控->setHeaderHidden(true);
  // The order of these add_folder calls fixes the folder numbers that kPointFolder, kTreeFolder
  // and the literal 0 stand for.
  卷帘式菜单_温度->add_folder(QStringLiteral("记录点编辑"));
  卷帘式菜单_温度->add_item(0, QStringLiteral("新增温度记录点"), 0);
  卷帘式菜单_温度->add_folder(QStringLiteral("记录数据编辑"));
  卷帘式菜单_温度->add_folder(main ? QStringLiteral("记录数据查询") : QStringLiteral("记录点数据查询"), 树型框_温度监控);

  标签_温度监控 = platform::make_label(this, QStringLiteral("标签_温度监控"), kFirstCaption);
  高级表格_温度监控 = platform::named(new platform::Grid(this),
                                      main ? QStringLiteral("高级表格_温度监控") : QStringLiteral("高级表格_部门温度监控"));
  外形框_打印温度 = platform::make_frame(this, QStringLiteral("外形框_打印温度"));
  选择框_本月空白报表 = platform::named(new QCheckBox(QStringLiteral("打印本月空白记录表"), 外形框_打印温度),
                                        QStringLiteral("选择框_本月空白报表"), {10, 8, 180, 24});
  按钮_打印温度记录表 = platform::make_button(外形框_打印温度, QStringLiteral("按钮_打印温度记录表"),
                                              QStringLiteral("打印温度记录表"), {200, 6, 120, 28});

  // Connected after the folders were added, because the tool box already changes its current
  // folder when it receives the first one, and that should not set off a database read here.
  connect(卷帘式菜单_温度, &ClimateRollUpMenu::folder_opened, this, &ClimatePage::bar_folder_clicked);
  connect(卷帘式菜单_温度, &ClimateRollUpMenu::item_clicked, this, &ClimatePage::bar_item_clicked);
  connect(卷帘式菜单_温度, &ClimateRollUpMenu::item_right_clicked, this, &ClimatePage::bar_item_right_clicked);
  connect(树型框_温度监控, &platform::Tree::item_about_to_expand, this, &ClimatePage::expand_temperature_tree);
  connect(树型框_温度监控, &platform::Tree::current_item_changed, this, &ClimatePage::show_temperature_readings);
  connect(高级表格_温度监控, &platform::Grid::double_clicked, this, [this] { open_reading_from_grid(); });
  // Both kinds use one width key. A save from the department page's ten columns would replace the
  // widths of the main page's eleven.
  if (main)
    connect(高级表格_温度监控, &platform::Grid::column_width_changed, this,
            [this] { core::save_column_widths(*高级表格_温度监控, kWidthKey); });
  connect(按钮_打印温度记录表, &QPushButton::clicked, this, &ClimatePage::print_temperature_sheet);
  write_grid_header();
}

void ClimatePage::enter_page() {
  frame_.reset_page_labels();
  frame_.select_page_label(kind_ == Kind::Main ? QStringLiteral("标签_温度湿度") : QStringLiteral("标签_温度记录"));
  page_setup();
}

void ClimatePage::page_setup() {
  frame_.show_tab(kind_ == Kind::Main ? 7 : 4);
  lay_out();
  build_temperature_tree();
  write_grid_header();
  if (core::help_reminders_on()) show_tips();
}

// Places the page again but leaves tree and grid alone, so the chosen node and the rows shown
// survive; page_setup rebuilds them.
void ClimatePage::relayout() {
  frame_.show_tab(kind_ == Kind::Main ? 7 : 4);
  lay_out();
}

void ClimatePage::show_tips() {
  卷帘式菜单_温度->setToolTip(QStringLiteral(
      "操作方法：\r\n1、在[记录点编辑]中可以增加要记录温度的记录名称；\r\n2、在[记录数据编辑]中添加记录数据，"
      "左键单击可以修改记录点名称；\r\n3、在[记录数据查询]中可以按月或按记录点查询记录的数据。"));
  高级表格_温度监控->setToolTip(QStringLiteral("双击打开记录数据修改窗口，可以进行数据修改！"));
}

void ClimatePage::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  lay_out();
}

void ClimatePage::lay_out() {
  // While the page has no width or height of its own, the frame's page area stands in for it.
  const QSize area = size().isEmpty() ? frame_.page_area_size() : size();
  const int w = area.width(), h = area.height();
  卷帘式菜单_温度->setGeometry(0, 0, kMenuWidth, h);
  标签_温度监控->setGeometry(kMenuWidth, 0, w - kMenuWidth, kCaptionHeight);
  // The grid takes what the caption and the print panel leave. With an area of 1000 by 600 it is
  // 800 wide, starts at 30 and is 530 high, and the print panel follows at 560.
  高级表格_温度监控->setGeometry(kMenuWidth, kCaptionHeight, w - kMenuWidth, h - kCaptionHeight - kPrintPanelHeight);
  外形框_打印温度->setGeometry(kMenuWidth, h - kPrintPanelHeight, w - kMenuWidth, kPrintPanelHeight);
}

// ---------------------------------------------------------------- tree

int ClimatePage::ancestor_at(int node, int depth) const {
  // Climbs to the ancestor at the given depth: from a point on the main page, depth 2 leads past
  // month and year to the department. A node already at that depth is returned itself; a shallower
  // one, or -1, gives -1.
  const platform::Tree& tree = *树型框_温度监控;
  while (node >= 0 && tree.item_depth(node) > depth) node = tree.item_parent(node);
  return node >= 0 && tree.item_depth(node) == depth ? node : -1;
}

int ClimatePage::node_department(int node) const {
  // The department page has no department nodes, so the session answers whatever the node is. On
  // the main page departments sit at depth 2, just below the root.
  if (kind_ == Kind::Department) return core::session().current_department_id;
  return 树型框_温度监控->item_number(ancestor_at(node, 2));
}

QString ClimatePage::node_department_text(int node) const {
  if (kind_ == Kind::Department) return core::session().current_department_name;
  return 树型框_温度监控->item_caption(ancestor_at(node, 2));
}

void ClimatePage::build_temperature_tree() {
  platform::Tree& tree = *树型框_温度监控;
  const platform::Database& db = frame_.database();
  tree.remove_all();
  // Starts as false and is set by the list function. Entries read before a failure stay in the
  // tree, and the failure is reported once the tree is built.
  bool read = false;
  if (kind_ == Kind::Main) {
    const int root = tree.append_item(-1, QStringLiteral("温度湿度监控"));
    // Lazy items get their children in expand_temperature_tree; the department's key travels as
    // the item's number and is read back there.
    for (const TreeEntry& d : reading_departments(db, &read)) tree.append_lazy_item(root, d.text, -1, -1, d.number);
    tree.open_item(root);
  } else {
    const int root = tree.append_item(-1, core::session().current_department_name + QStringLiteral("温度湿度监控"));
    for (int year : reading_years(db, core::session().current_department_id, &read))
      tree.append_lazy_item(root, QString::number(year) + QStringLiteral("年"), -1, -1, year);
    tree.open_item(root);
  }
  if (!read) core::report_read_failure(db, window());
}

void ClimatePage::expand_temperature_tree(int node) {
  platform::Tree& tree = *树型框_温度监控;
  const platform::Database& db = frame_.database();
  const int depth = tree.item_depth(node);
  // Lets through department, year and month nodes. The root must be left out, since its children
  // come from build_temperature_tree and would be removed below; points have no children.
  if (depth < year_depth() - (kind_ == Kind::Main ? 1 : 0) || depth > month_depth() || depth == 1) return;
  // Removing the old children first keeps a second expansion from doubling them and brings in
  // readings added since.
  tree.remove_children(node);
  const int department = node_department(node);
  bool read = false;
  if (depth == year_depth() - 1) {  // a department node of the main page
    for (int year : reading_years(db, department, &read))
      tree.append_lazy_item(node, QString::number(year) + QStringLiteral("年"), -1, -1, year);
  } else if (depth == year_depth()) {
    for (int month : reading_months(db, department, tree.item_number(node), &read))
      tree.append_lazy_item(node, QString::number(month) + QStringLiteral("月"), -1, -1, month);
  } else {
    // A month node knows just its own number, so the year comes from its parent.
    const int year = tree.item_number(tree.item_parent(node));
    for (const TreeEntry& p : reading_points(db, department, year, tree.item_number(node), &read))
      tree.append_item(node, p.text, -1, -1, p.number);
  }
  if (!read) core::report_read_failure(db, window());
}

// ---------------------------------------------------------------- grid

void ClimatePage::write_grid_header() {
  // Brings the grid back to its two header rows: the count is cut to one, row 0 is written, then
  // the morning and afternoon row is appended, so readings start at kFirstReadingRow.
  platform::Grid& grid = *高级表格_温度监控;
  const bool main = kind_ == Kind::Main;
  grid.set_column_count(main ? 11 : 10);
  grid.set_row_count(1);
  // The empty captions belong to the heading on their left: 冷藏 covers C1 and C2, 冷冻 covers D1 and
  // D2, each for morning and afternoon.
  QStringList heads{QStringLiteral("序号"), QStringLiteral("监控时间"), QStringLiteral("冷藏"), QString(),
                    QStringLiteral("冷冻"), QString(),                  QStringLiteral("单位"), QStringLiteral("记录人")};
  if (main) heads << QStringLiteral("记录点");
  heads << QStringLiteral("记录点ID") << QStringLiteral("ID");
  for (int c = 0; c < heads.size(); ++c) grid.put_cell(0, c, heads[c]);
  core::hide_key_columns(grid);
  grid.append_rows({{QString(), QString(), QStringLiteral("上午"), QStringLiteral("下午"), QStringLiteral("上午"),
                     QStringLiteral("下午")}});
  // Covers both header rows up to the last column before the keys, which is 8 on the main page and
  // 7 on the department page.
  grid.range_alignment(0, 0, 1, main ? 8 : 7, 2);
  row_point_names_.clear();
  // The default texts hold one width per column, eleven and ten, so a new column needs an entry
  // here as well.
  core::load_column_widths(grid, kWidthKey,
                           main ? QStringLiteral("40,100,60,60,60,60,60,100,80,20,20")
                                : QStringLiteral("40,100,60,60,60,60,60,100,0,20"));
}

void ClimatePage::show_temperature_readings(int node) {
  platform::Grid& grid = *高级表格_温度监控;
  platform::Tree& tree = *树型框_温度监控;
  const int depth = tree.item_depth(node);
  grid.set_row_count(kFirstReadingRow);
  // Two empty names stand for the header rows, so that an index in this list equals the grid row:
  // the first reading has row 2 and name 2.
  row_point_names_ = QStringList{QString(), QString()};
  // The root, a department or a year has no single month to show, so the grid stays at its header
  // rows.
  if (depth < month_depth()) {
    标签_温度监控->setText(kReadyCaption);
    return;
  }
  // For a month node this is the node itself, for a point its parent; year and month are then
  // found the same way for both.
  const int month_node = ancestor_at(node, month_depth());
  const int year = tree.item_number(tree.item_parent(month_node));
  const int month = tree.item_number(month_node);
  // Point 0 asks month_readings for all points of the month.
  const int point = depth == point_depth() ? tree.item_number(node) : 0;
  bool read = false;
  const std::vector<Reading> rows = month_readings(frame_.database(), node_department(node), year, month, point, &read);
  const bool main = kind_ == Kind::Main;
  QList<QStringList> lines;
  lines.reserve(int(rows.size()));
  for (int i = 0; i < int(rows.size()); ++i) {
    const Reading& r = rows[size_t(i)];
    QStringList cells{QString::number(i + 1), r.day.toString(QStringLiteral("yyyy-MM-dd")), r.c1, r.c2, r.d1, r.d2,
                      r.unit, r.recorder};
    // The cells must follow the order of the headings. The name column pushes the two keys to 9
    // and 10 on the main page; without it they are at 8 and 9.
    if (main) cells << r.point_name;
    cells << QString::number(r.point_id) << QString::number(r.id);
    lines << cells;
    // Kept for the printed sheet of the department page, whose grid has no column to take the name
    // from.
    row_point_names_ << r.point_name;
  }
  grid.append_rows(lines);
  const QString when = QStringLiteral("  ") + QString::number(year) + QStringLiteral("年") + QString::number(month) +
                       QStringLiteral("月");
  const QString count = QStringLiteral("共有") + QString::number(rows.size()) + QStringLiteral("温度记录。");
  // Point 冰箱1 with 5 readings in March 2024 gives "2024年3月-[冰箱1]共有5温度记录。" after two blanks; for
  // the whole month the bracketed part drops out.
  标签_温度监控->setText(point > 0 ? when + QStringLiteral("-[") + tree.item_caption(node) + QStringLiteral("]") + count
                                   : when + count);
  if (!read) core::report_read_failure(frame_.database(), window());
}

// ---------------------------------------------------------------- menu

void ClimatePage::fill_record_point_folder() {
  ClimateRollUpMenu& menu = *卷帘式菜单_温度;
  menu.clear_folder(kPointFolder);
  bool read = false;
  if (kind_ == Kind::Main) {
    // The main page puts the department before the point name, and bar_item_right_clicked cuts it
    // off again at the dash; a change of this form must be made in both places.
    for (const RecordPoint& p : all_record_points(frame_.database(), &read))
      menu.add_item(kPointFolder, p.department_name + QStringLiteral("-") + p.name, p.id);
  } else {
    for (const RecordPoint& p :
         department_record_points(frame_.database(), core::session().current_department_id, &read))
      menu.add_item(kPointFolder, p.name, p.id);
  }
  if (!read) core::report_read_failure(frame_.database(), window());
}

// Points and tree are read afresh when their folder opens, so changes made meanwhile show up.
// Folder 0 has a fixed entry and needs nothing.
void ClimatePage::bar_folder_clicked(int folder) {
  if (folder == kPointFolder) fill_record_point_folder();
  else if (folder == kTreeFolder) build_temperature_tree();
}

void ClimatePage::bar_item_clicked(int folder, int item) {
  if (folder == 0 && item == 0) {
    open_record_point_window(kind_ == Kind::Main ? RecordPointOpener::Main : RecordPointOpener::Department, this);
  } else if (folder == kPointFolder) {
    const int point = 卷帘式菜单_温度->item_number(folder, item);
    // No day and department 0 are passed here, whereas a double click in the grid hands over the
    // row's day and its department.
    open_temperature_reading_window(point, QDateTime(), 0, this);
  }
}

void ClimatePage::bar_item_right_clicked(int folder, int item) {
  if (folder != kPointFolder) return;
  const int point = 卷帘式菜单_温度->item_number(folder, item);
  const QString text = 卷帘式菜单_温度->item_caption(folder, item);
  int department = core::session().current_department_id;
  QString initial = text;
  if (kind_ == Kind::Main) {
    // The menu entry holds just the point's key, so its department is read from the database; a
    // point that is gone, or a failed read, ends the action.
    const std::optional<RecordPoint> p = record_point(frame_.database(), point);
    if (!p) return;
    department = p->department_id;
    // Cuts at the first dash, so a dash inside the point's name is kept: "内科-冰箱-2" gives "冰箱-2".
    const int dash = text.indexOf(QLatin1Char('-'));
    initial = dash >= 0 ? text.mid(dash + 1) : text;
  }
  // After a rename the folder is filled again at once; otherwise the same refill is handed to
  // read_again_ as a callback.
  if (rename_record_point(frame_.database(), point, department, initial, this))
    fill_record_point_folder();
  else
    read_again_->after_lost_answer(frame_.database(), [this] { fill_record_point_folder(); });
}

void ClimatePage::open_reading_from_grid() {
  const platform::Grid& grid = *高级表格_温度监控;
  const int row = grid.current_row();
  // A double click on a header row, or in a grid without readings, opens nothing.
  if (grid.row_count() <= kFirstReadingRow || row < kFirstReadingRow) return;
  const bool main = kind_ == Kind::Main;
  // The point's key sits one column further right on the main page, behind the name column.
  const int point = grid.cell_text(row, main ? 9 : 8).toInt();
  // The format has to match the one show_temperature_readings writes, or no row could be opened.
  const QDate day = QDate::fromString(grid.cell_text(row, kDateColumn), QStringLiteral("yyyy-MM-dd"));
  if (point <= 0 || !day.isValid()) return;
  open_temperature_reading_window(point, QDateTime(day, QTime(0, 0)),
                                  node_department(树型框_温度监控->current_item()), this);
}

// ---------------------------------------------------------------- print

void ClimatePage::print_temperature_sheet() {
  const platform::Grid& grid = *高级表格_温度监控;
  const bool blank = 选择框_本月空白报表->isChecked();
  // A blank sheet needs no readings, so the check for rows applies just to a filled one.
  if (!blank && grid.row_count() <= kFirstReadingRow) {
    platform::desktop().message(QStringLiteral("表格中没有可打印的温度记录数据，无法执行打印操作！"),
                                platform::kIconInformation, core::kTipTitle, this);
    return;
  }
  const platform::Tree& tree = *树型框_温度监控;
  const int node = tree.current_item();
  const int depth = tree.item_depth(node);
  // The current tree node decides what the sheet's heading refers to; above the month level it
  // refers to neither month nor point.
  const SheetChoice choice = depth == point_depth()   ? SheetChoice::Point
                             : depth == month_depth() ? SheetChoice::Month
                                                      : SheetChoice::None;
  const QDate today = platform::desktop().now().date();
  const bool main = kind_ == Kind::Main;
  SheetSource source;
  source.grid = &grid;
  source.blank = blank;
  // A blank sheet from the main page carries no department text, whatever node is current.
  source.header = temperature_sheet_header(blank, !main, choice,
                                           blank && main ? QString() : node_department_text(node),
                                           choice == SheetChoice::Point ? tree.item_caption(node) : QString(), today);
  // Gives the sheet the point name of a grid row, from the name column or from the list kept
  // beside the grid. Both functions refer to this page, so they must not outlive it; value()
  // returns an empty text for a row beyond the list.
  if (main)
    source.point_name = [&grid](int row) { return grid.cell_text(row, kMainNameColumn); };
  else
    source.point_name = [this](int row) { return row_point_names_.value(row); };
  // The table has to be built before the preview opens, as the preview shows what print_table_
  // holds.
  build_temperature_sheet(print_table_, source, today);
  core::show_report_preview(print_table_, this);
}

}  // namespace labels_climate
