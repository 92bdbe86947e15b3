/*
 * Runs the warning window, whose three pages show stock warnings, order shortages and expired
 * documents. On a page, choosing a tree item raises a signal that loads the grid beside it, and on
 * the document page the grid's current cell in turn loads picture and date. Entering a page
 * rereads its tree, so changes made elsewhere appear on the next visit. Two members steer the
 * stock page: counted_on_ holds the day its counts were judged on, so that a new day recounts
 * them, and quiet_read_failures_ stops one failure from being reported twice. At login the window
 * is built only if the switch is on and a warning exists; on request it opens modally.
 */
#include "stock/warning_window.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScreen>
#include <QSizeGrip>
#include <QStyle>
#include <QTabWidget>
#include <QTreeWidgetItem>
#include <algorithm>
#include <functional>
#include <iterator>
#include <memory>

#include "catalogue/certificate_preview_window.h"
#include "catalogue/pictures.h"
#include "core/connection.h"
#include "core/installation.h"
#include "core/message_titles.h"
#include "core/page_helpers.h"
#include "core/permissions.h"
#include "core/program_values.h"
#include "core/read_failures.h"
#include "core/session.h"
#include "core/write_failures.h"
#include "platform/cache_bound.h"
#include "platform/controls.h"
#include "platform/date_box.h"
#include "platform/desktop.h"
#include "platform/grid.h"
#include "platform/texts.h"
#include "platform/tree.h"
#include "schema/vocabulary.h"
#include "stock/warning_data.h"

namespace stock {

namespace {

// This and kLimitMode are values of program_values().warning_mode. The expiry and limit lists
// share one grid, and the mode tells save_warning_list_widths whose widths it carries at the
// moment.
const QString kExpiryMode = QStringLiteral("失效模式");
const QString kLimitMode = QStringLiteral("高低库存");
const QString kExpiryWidthsKey = QStringLiteral("失效提示列宽");
const QString kLimitWidthsKey = QStringLiteral("高低库存列宽");
const QString kShortageWidthsKey = QStringLiteral("缺货登记表");
const QString kRootCaption = QStringLiteral("试剂警示信息");
const QString kShortageRoot = QStringLiteral("订单缺货警示信息");
const QString kCertificateRoot = QStringLiteral("证件过期警示");
const QString kWarningWindowName = QStringLiteral("警示窗口");  // where to look after a lost answer

// Blue stands in the high byte and red in the low one, the reverse of Qt's 0xRRGGBB, so these
// numbers cannot be given to QColor as they are.
constexpr int kRed = 0x0000FF;
constexpr int kBlue = 0xFF0000;
constexpr int kCentre = 2;
// Must match the place of the ID in the shortage grid: fill_shortage_lines puts it last of 12
// texts, at index 11, and the row number prepended to them moves it to 12.
constexpr int kShortageIdColumn = 12;
constexpr int kCountsCacheMb = 1;

void message(const QString& text, int flags, const QString& title, QWidget* parent) {
  platform::desktop().message(text, flags, title, parent);
}

QString date_text(const QDateTime& t) { return t.isValid() ? platform::format_date_time(t, 2) : QString(); }

void set_headers(platform::Grid& grid, const QStringList& headers) {
  // Headings go into row 0 before the two core helpers run, because the helpers receive nothing
  // but the grid to work from.
  for (int c = 0; c < headers.size(); ++c) grid.put_cell(0, c, headers[c]);
  core::hide_key_columns(grid);
  core::mark_reagent_columns(grid);
  // A warning is read by name, batch, expiry and quantity together: a long name is cut before it
  // pushes them out of view.
  int through = -1;
  // The last matching heading wins: 数量 gives column 6 in the expiry lists and 5 in the limit
  // lists, 缺货数量 gives 8 on the shortage page. Without a match the value stays -1.
  for (int c = 0; c < headers.size(); ++c) {
    // Some headings are spaced out for looks; 证 件 效 期 has to match as 证件效期.
    const QString heading = QString(headers[c]).remove(QLatin1Char(' '));
    if (heading == QStringLiteral("数量") || heading == QStringLiteral("缺货数量") ||
        heading == QStringLiteral("证书效期") || heading == QStringLiteral("证件效期"))
      through = c;
  }
  grid.set_in_view_through(through);
}

// Column 0 of each row is its number.
void append_numbered(platform::Grid& grid, QList<QStringList>& rows) {
  // Counts from 1 whatever the grid already holds, so callers cut it back to its heading row
  // first. The numbers are put into the caller's own list, whose size stays the number of rows.
  for (int i = 0; i < rows.size(); ++i) rows[i].prepend(QString::number(i + 1));
  grid.append_rows(rows);
}

platform::Tree* make_tree(QWidget* parent, const QString& name, const QRect& place) {
  return platform::named(new platform::Tree(parent), name, place);
}

// The stock page's classes in their tree order (item numbers 1 to 5).
struct WarningItem {
  WarningClass c;
  const char* word;
};
// The position is the contract: item number n means entry n - 1 here, and show_warning_list
// switches on the same numbers. Moving an entry requires the same change there.
constexpr WarningItem kWarningItems[] = {{WarningClass::Expired, "失效试剂"},
                                         {WarningClass::NearExpiry, "近效试剂"},
                                         {WarningClass::BelowLimit, "超下限试剂"},
                                         {WarningClass::AboveLimit, "超上限试剂"},
                                         {WarningClass::ZeroStock, "零库存试剂"}};

// "失效试剂[72]种"; empty brackets for a count that could not be read.
QString warning_caption(const WarningItem& item, const QString& figure) {
  return QString::fromUtf8(item.word) + QStringLiteral("[") + figure + QStringLiteral("]种");
}

platform::Grid* make_grid(QWidget* parent, const QString& name, const QRect& place) {
  return platform::named(new platform::Grid(parent), name, place);
}

// Runs `lay_out` whenever the watched widget is resized.
class OnResize : public QObject {
 public:
  // The watched widget becomes the parent and so the owner of this object, which is why callers
  // use a bare new and keep no pointer. Whatever lay_out refers to must live as long as that
  // widget.
  OnResize(QWidget& watched, std::function<void()> lay_out) : QObject(&watched), lay_out_(std::move(lay_out)) {
    watched.installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    // Qt has already given the widget its new size when this event arrives, so lay_out_ may read
    // width() and height(). It must not resize the watched widget itself, which would send another
    // resize event. Returning false lets the widget handle the event as well.
    if (event->type() == QEvent::Resize) lay_out_();
    return false;
  }

 private:
  std::function<void()> lay_out_;
};

}  // namespace

QSize least_warning_window_size(const QWidget& window, int given, int most) {
  const QFontMetrics fm = window.fontMetrics();
  const QStyle* style = window.style();
  // Room a cell needs beyond its text: the style's margin plus one pixel on both sides and one
  // more for the cell. A margin of 2 gives 2 * 3 + 1 = 7.
  const int cell = 2 * (style->pixelMetric(QStyle::PM_FocusFrameHMargin) + 1) + 1;
  // The width of three columns holding twelve full-width characters each, measured in the window's
  // own font so that a larger font asks for a wider window.
  const int names = 3 * (fm.horizontalAdvance(QString(12, QChar(0x8BD5))) + cell);
  const int batch = fm.horizontalAdvance(QString(30, QLatin1Char('X'))) + cell;
  // With `given` 175, characters 12 pixels wide, an X of 8, a cell addition of 7 and a scroll bar
  // of 16, this is 175 + 453 + 247 + 16 + 4 = 895.
  const int list = given + names + batch + style->pixelMetric(QStyle::PM_ScrollBarExtent) + 4;
  // The tree with its margins, and the window's frame around the list.
  constexpr int kBesideList = 230;
  // The 895 of the example become 1125 with the tree, or `most` if that is less. Without the cap
  // the minimum could exceed the width the constructor asks for, and Qt would enlarge the window
  // to it.
  return {std::min(kBesideList + list, most), 300};
}

WarningWindow::WarningWindow(QWidget* parent) : platform::BandedDialog(parent) {
  setWindowTitle(QStringLiteral("警示窗口"));
  标签_中->setText(kRootCaption);
  build_controls();
  // Reagent names run long: the window takes the screen's width and the keeper
  // may widen it further by its corner; the stock list follows.
  QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
  // A screen 1920 wide gives 1880; a narrow screen, or none, falls back to the 820 used below. The
  // 32, 98 and 45 given to the minimum size are the default widths of 序号, 有效期 and 数量 in
  // set_expiry_list_columns and should change with them.
  const int room = screen ? screen->availableGeometry().width() - 40 : 0;
  // Narrowed by its corner, it keeps a row of the expiry lists readable.
  setMinimumSize(least_warning_window_size(*this, 32 + 98 + 45, std::max(820, room)));
  resize(std::max(820, room), 442);
  (new QSizeGrip(this))->setObjectName(QStringLiteral("尺寸控制"));
  // Comes last because it loads the first page, which needs the controls, their connections and
  // the window's size in place.
  warning_window_created();
}

void WarningWindow::build_controls() {
  高级选择夹_警示信息 = platform::named(new QTabWidget(外形框_界面), QStringLiteral("高级选择夹_警示信息"));
  // Created without a parent: addTab hands the pages over to the tab widget, which then owns them.
  // The order of the addTab calls gives the page numbers 0 to 2 that warning_page_changed switches
  // on.
  QWidget* stock_page = new QWidget;
  QWidget* shortage_page = new QWidget;
  QWidget* document_page = new QWidget;
  高级选择夹_警示信息->addTab(stock_page, QStringLiteral("  试剂库存警示  "));
  高级选择夹_警示信息->addTab(shortage_page, QStringLiteral("  订单缺货警示  "));
  高级选择夹_警示信息->addTab(document_page, QStringLiteral("  证件过期警示  "));

  树型框_警示信息 = make_tree(stock_page, QStringLiteral("树型框_警示信息"), {3, 3, 200, 355});
  标签_警示信息提示 = platform::make_label(stock_page, QStringLiteral("标签_警示信息提示"), QString(), {206, 3, 600, 24});
  高级表格1 = make_grid(stock_page, QStringLiteral("高级表格1"), {206, 28, 600, 330});
  // The fixed numbers follow from the starting places: 209 is the left edge 206 plus a margin of
  // 3, 31 the top edge 28 plus 3, and 6 the margin above and below the tree. The maximum with 0
  // keeps a very small page from asking for negative sizes.
  new OnResize(*stock_page, [this, stock_page] {
    const int w = stock_page->width();
    const int h = stock_page->height();
    树型框_警示信息->resize(树型框_警示信息->width(), std::max(h - 6, 0));
    标签_警示信息提示->resize(std::max(w - 209, 0), 标签_警示信息提示->height());
    高级表格1->resize(std::max(w - 209, 0), std::max(h - 31, 0));
  });

  树型框_缺货警示 = make_tree(shortage_page, QStringLiteral("树型框_缺货警示"), {3, 3, 200, 355});
  标签_缺货提示 = platform::make_label(shortage_page, QStringLiteral("标签_缺货提示"), QString(), {206, 3, 440, 24});
  按钮_补齐到货 = platform::make_button(shortage_page, QStringLiteral("按钮_补齐到货"), QStringLiteral("缺货试剂已补发到货"),
                                        {650, 1, 156, 26});
  高级表格_订单缺货 = make_grid(shortage_page, QStringLiteral("高级表格_订单缺货"), {206, 30, 600, 328});

  树型框_证书过期 = make_tree(document_page, QStringLiteral("树型框_证书过期"), {3, 3, 200, 355});
  标签_警示信息提示2 = platform::make_label(document_page, QStringLiteral("标签_警示信息提示2"), QString(), {206, 3, 400, 24});
  高级表格_证件过期 = make_grid(document_page, QStringLiteral("高级表格_证件过期"), {206, 28, 400, 330});
  标签_10 = platform::make_label(document_page, QStringLiteral("标签_10"), QStringLiteral("证件照片缩放图"), {612, 3, 186, 20});
  图片框_证件 = platform::named(new catalogue::PictureBox(document_page), QStringLiteral("图片框_证件"), {612, 24, 186, 253});
  图片框_证件->setFrameShape(QFrame::Box);
  图片框_证件->setCursor(Qt::PointingHandCursor);
  标签1 = platform::make_label(document_page, QStringLiteral("标签1"), QStringLiteral("证书效期："), {612, 282, 66, 22});
  日期框1 = platform::named(new platform::DateBox(document_page), QStringLiteral("日期框1"), {680, 282, 118, 22});
  按钮_更换图片 = platform::make_button(document_page, QStringLiteral("按钮_更换图片"), QStringLiteral("更换证书图片"),
                                        {612, 310, 90, 26});
  按钮_保存信息 = platform::make_button(document_page, QStringLiteral("按钮_保存信息"), QStringLiteral("保存更改信息"),
                                        {708, 310, 90, 26});

  // Order numbers end in their time, documents in their kind: the trees take room from the lists
  // beside them to show them whole. The lists take the width the tree and the page leave them.
  platform::let_tree_grow(*树型框_缺货警示, 360, {}, {});
  platform::let_tree_grow(*树型框_证书过期, 300, {}, {});
  // One function serves two events, a resized page and a tree that wants another width, so that
  // the list moves aside in both cases.
  const auto lay_out_shortage_page = [this, shortage_page] {
    const int w = shortage_page->width();
    const int h = shortage_page->height();
    // QRect::right() is the last pixel inside, x + width - 1. A tree at 3 with width 200 ends at
    // 202, so the list begins at 206 with a gap of 3 pixels.
    const int left = 树型框_缺货警示->geometry().right() + 4;
    树型框_缺货警示->resize(树型框_缺货警示->width(), std::max(h - 6, 0));
    // The button is placed before the label because the label ends where the button begins. On a
    // page 1000 wide the 156-pixel button goes to 841, and the label gets 841 - 4 - 206 = 631
    // pixels.
    按钮_补齐到货->move(std::max(w - 按钮_补齐到货->width() - 3, left), 按钮_补齐到货->y());
    标签_缺货提示->setGeometry(left, 标签_缺货提示->y(), std::max(按钮_补齐到货->x() - 4 - left, 0),
                               标签_缺货提示->height());
    高级表格_订单缺货->setGeometry(left, 高级表格_订单缺货->y(), std::max(w - left - 3, 0),
                                   std::max(h - 高级表格_订单缺货->y() - 3, 0));
  };
  new OnResize(*shortage_page, lay_out_shortage_page);
  connect(树型框_缺货警示, &platform::Tree::wanted_width_changed, this, lay_out_shortage_page);
  // The certificate's picture and its buttons keep to the right edge.
  const QList<QWidget*> picture_column = {标签_10, 图片框_证件, 标签1, 日期框1, 按钮_更换图片, 按钮_保存信息};
  QList<int> picture_offsets;
  // Measured once, while the widgets still stand at their starting places: 日期框1 at 680 keeps a
  // distance of 68 from 标签_10 at 612. The layout moves the whole column by these distances, so its
  // inner arrangement is set by the rectangles above.
  for (QWidget* widget : picture_column) picture_offsets << widget->x() - 标签_10->x();
  const auto lay_out_document_page = [this, document_page, picture_column, picture_offsets] {
    const int w = document_page->width();
    const int h = document_page->height();
    const int left = 树型框_证书过期->geometry().right() + 4;
    树型框_证书过期->resize(树型框_证书过期->width(), std::max(h - 6, 0));
    // A page 1000 wide puts the column at 1000 - 186 - 8 = 806. On a narrow page it stops 100
    // pixels right of the list's left edge, so that part of the list stays visible.
    const int column_x = std::max(w - 图片框_证件->width() - 8, left + 100);
    for (int i = 0; i < picture_column.size(); ++i)
      picture_column[i]->move(column_x + picture_offsets[i], picture_column[i]->y());
    // The label must be set before the grid, which takes over its width.
    标签_警示信息提示2->setGeometry(left, 标签_警示信息提示2->y(), std::max(column_x - 6 - left, 0),
                                    标签_警示信息提示2->height());
    高级表格_证件过期->setGeometry(left, 高级表格_证件过期->y(), 标签_警示信息提示2->width(),
                                   std::max(h - 高级表格_证件过期->y() - 3, 0));
  };
  new OnResize(*document_page, lay_out_document_page);
  connect(树型框_证书过期, &platform::Tree::wanted_width_changed, this, lay_out_document_page);
  // Connected after the tabs were added: adding the first tab already changes the current page,
  // and nothing should be read at that point. warning_window_created loads the first page itself.
  connect(高级选择夹_警示信息, &QTabWidget::currentChanged, this, [this](int page) { warning_page_changed(page); });
  connect(树型框_警示信息, &platform::Tree::current_item_changed, this, [this] { show_warning_list(); });
  connect(高级表格1, &platform::Grid::column_width_changed, this, [this] { save_warning_list_widths(); });
  connect(树型框_缺货警示, &platform::Tree::current_item_changed, this, [this] { show_shortage_lines(); });
  connect(高级表格_订单缺货, &platform::Grid::column_width_changed, this,
          [this] { core::save_column_widths(*高级表格_订单缺货, kShortageWidthsKey); });
  connect(按钮_补齐到货, &QPushButton::clicked, this, [this] { mark_shortage_arrived(); });
  connect(树型框_证书过期, &platform::Tree::current_item_changed, this, [this] { show_expired_certificates(); });
  connect(高级表格_证件过期, &platform::Grid::current_cell_changed, this, [this] { show_chosen_certificate(); });
  connect(按钮_更换图片, &QPushButton::clicked, this, [this] { replace_certificate_picture(); });
  connect(按钮_保存信息, &QPushButton::clicked, this, [this] { save_certificate_info(); });
  connect(图片框_证件, &catalogue::PictureBox::left_pressed, this, [this] { preview_certificate_picture(); });
}

void WarningWindow::warning_window_created() {
  connected_ = core::open_database_connection(外部数据库1, this);
  // Without a connection no page is loaded. Both functions that open the window look at
  // connected() and then do not show it.
  if (!connected_) return;
  // An earlier layout of the band may have found no controls to place, so the tabs are fitted now,
  // before the first page fills them.
  layout_warning_window();
  warning_page_changed(高级选择夹_警示信息->currentIndex());
  // Left open past midnight, the counts follow the day.
  connect(&platform::day_clock(), &platform::DayClock::day_changed, this, &WarningWindow::follow_the_day);
  按钮_补齐到货->setToolTip(
      QStringLiteral("当批量缺货试剂全部到货后，单击[缺货试剂已补发到货]就可以将此订单的缺货警示去除！如果单个到货，请到["
                     "缺货登记窗口]操作。"));
}

void WarningWindow::layout_band() {
  platform::BandedDialog::layout_band();
  layout_warning_window();
}

void WarningWindow::layout_warning_window() {
  if (!高级选择夹_警示信息) return;  // the band is laid out before the controls exist
  高级选择夹_警示信息->setGeometry(3, 0, std::max(外形框_界面->width() - 6, 0), std::max(外形框_界面->height() - 5, 0));
  // The grip is looked up among the direct children, since no member points to it. It is raised
  // because the frame would otherwise be able to cover the corner.
  if (auto* grip = findChild<QSizeGrip*>(QString(), Qt::FindDirectChildrenOnly)) {
    grip->setGeometry(width() - 16, height() - 16, 16, 16);
    grip->raise();
  }
}

void WarningWindow::warning_page_changed(int page) {
  switch (page) {
    case 0: {
      // The counts read every batch in stock; the window stays open beside the work, so what
      // they leave in the connection's cache is bounded.
      const platform::CacheBound bound(外部数据库1, kCountsCacheMb);
      // Counts come before the first list: the selection below loads that list, and its outcome
      // depends on whether the counts have already reported a failure.
      const bool counted = fill_warning_tree();
      if (!counted) core::report_read_failure(外部数据库1, this);
      // The first list fails as its count did: the warning said it once.
      const QScopedValueRollback quiet(quiet_read_failures_, !counted);
      // Item 0 is the root, so 1 is 失效试剂. Choosing it raises current_item_changed, which runs
      // show_warning_list while `bound` and `quiet` are still in force.
      树型框_警示信息->set_current_item(1);
      break;
    }
    case 1:
      // The columns must exist before the tree is filled, because filling it chooses an order and
      // that loads lines into the grid.
      set_shortage_grid_columns();
      fill_shortage_tree();
      break;
    case 2:
      fill_certificate_tree();
      // Removes the rows of the kind chosen on an earlier visit, which the refilled tree no longer
      // has selected. The list returns when a kind is chosen.
      高级表格_证件过期->set_row_count(1);
      高级表格_证件过期->set_column_count(1);
      break;
    default: break;
  }
}

// ---- page 0 ----

bool WarningWindow::fill_warning_tree() {
  // Builds the items with empty brackets and leaves the figures to count_warning_items, which can
  // then renew them after midnight without rebuilding the tree or losing the selection. The last
  // argument of append_item is the item number, 0 for the root.
  platform::Tree& tree = *树型框_警示信息;
  tree.remove_all();
  const int root = tree.append_item(-1, kRootCaption, -1, -1, 0);
  int number = 0;
  for (const WarningItem& item : kWarningItems)
    tree.append_item(root, warning_caption(item, QString()), -1, -1, ++number);
  tree.open_item(root);
  return count_warning_items();
}

bool WarningWindow::count_warning_items() {
  platform::Tree& tree = *树型框_警示信息;
  const QDate today = warning_today();
  // The session's own number of days, while the check at login uses the fixed
  // kStartupNearExpiryDays. The window can therefore open and show a near-expiry count that
  // differs from what the check found.
  const int days = core::session().near_expiry_days;
  // Noted before the queries and whatever their outcome, so a failed count is not repeated each
  // time a list is chosen on the same day.
  counted_on_ = today;
  bool read = true;
  for (int i = 0; i < tree.count_items(); ++i) {
    const int number = tree.item_number(i);
    // Leaves out the root, whose number is 0, and keeps the index into kWarningItems within its
    // bounds.
    if (number < 1 || number > int(std::size(kWarningItems))) continue;
    const WarningItem& item = kWarningItems[number - 1];
    const std::optional<qint64> count = count_rows(外部数据库1, warning_rows(item.c, today, days));
    // A failed count leaves its brackets empty.
    read = read && count;
    if (QTreeWidgetItem* node = tree.item_at(i))
      node->setText(0, warning_caption(item, count ? platform::number_text(double(*count)) : QString()));
  }
  return read;
}

void WarningWindow::follow_the_day() {
  // An invalid date means that nothing has been counted yet. An equal one means that choosing a
  // list after midnight has already renewed the counts before the signal came.
  if (!counted_on_.isValid() || warning_today() == counted_on_) return;
  // Recounts the classes and also rereads the list on view, so that tree and grid belong to the
  // same day.
  show_warning_list();
}

void WarningWindow::show_warning_list() {
  const int index = 树型框_警示信息->current_item();
  if (index < 0) return;
  // Past midnight every class counts the new day's batches, not only the one chosen; a list that
  // fails as its count did is said once.
  bool quiet = quiet_read_failures_;
  // The date is compared here as well as on the day signal, because a list may be chosen before
  // that signal is delivered. `quiet` then carries the failure just reported on to the list below.
  if (counted_on_.isValid() && warning_today() != counted_on_) {
    const platform::CacheBound bound(外部数据库1, kCountsCacheMb);
    if (!count_warning_items() && !quiet) {
      core::report_read_failure(外部数据库1, this);
      quiet = true;
    }
  }
  // Restores the member on leaving, so a failure silenced now does not silence the next choice
  // made by the user.
  const QScopedValueRollback keep_quiet(quiet_read_failures_, quiet);
  bool read = true;
  const int number = 树型框_警示信息->item_number(index);
  // Item numbers from kWarningItems. Both expiry lists and the three limit lists rebuild the same
  // grid, headings included.
  switch (number) {
    case 1: read = show_expired_list(); break;
    case 2: read = show_near_expiry_list(); break;
    case 3: read = show_limit_list(WarningClass::BelowLimit); break;
    case 4: read = show_limit_list(WarningClass::AboveLimit); break;
    case 5: read = show_limit_list(WarningClass::ZeroStock); break;
    default: break;  // the root: the grid keeps its rows
  }
  // A list that could not be read stays empty, and the warning says why.
  if (!read && !quiet_read_failures_) core::report_read_failure(外部数据库1, this);
  // A list read again, a day later say, counts its own rows in the tree.
  if (read && number >= 1 && number <= int(std::size(kWarningItems)))
    if (QTreeWidgetItem* item = 树型框_警示信息->item_at(index))
      item->setText(
          0, warning_caption(kWarningItems[number - 1], platform::number_text(double(高级表格1->row_count() - 1))));
  // Set last, because the caption may just have been rewritten: a grid of 73 rows, one of them the
  // heading, gives 失效试剂[72]种 in the tree and here.
  标签_警示信息提示->setText(QStringLiteral("  ") + 树型框_警示信息->item_caption(index));
}

void WarningWindow::set_expiry_list_columns() {
  platform::Grid& grid = *高级表格1;
  // Cutting the grid to its heading row removes the former list before the columns change. It is
  // also why a list that fails to load leaves an empty grid instead of rows under the wrong
  // headings.
  grid.set_row_count(1);
  grid.set_column_count(11);
  set_headers(grid, {QStringLiteral("序号"), QStringLiteral("试剂名称"), QStringLiteral("试剂规格"), QStringLiteral("批号"),
                     QStringLiteral("有效期"), QStringLiteral("生产厂家"), QStringLiteral("数量"), QStringLiteral("单价"),
                     QStringLiteral("单位"), QStringLiteral("金额"), QStringLiteral("组别")});
  // One default width for each of the 11 columns; a column added above needs a value here.
  core::load_column_widths(grid, kExpiryWidthsKey, QStringLiteral("32,64,75,75,98,60,45,43,43,51,60"));
}

void WarningWindow::set_limit_list_columns() {
  platform::Grid& grid = *高级表格1;
  grid.set_row_count(1);
  grid.set_column_count(8);
  set_headers(grid, {QStringLiteral("序号"), QStringLiteral("试剂名称"), QStringLiteral("试剂规格"),
                     QStringLiteral("生产厂家"), QStringLiteral("组别"), QStringLiteral("数量"), QStringLiteral("单位"),
                     QStringLiteral("报警上限")});
  core::load_column_widths(grid, kLimitWidthsKey, QStringLiteral("48,89,85,82,94,55,45,77"));
}

namespace {

// The expired list opens at every login and may hold thousands of batches: rows are read and
// become texts only when shown or read. `colour` paints columns 1-10. False, with no rows, when
// the listing was not read.
bool fill_expiry_rows(platform::Grid& grid, ExpiryListing listing, bool read, int colour) {
  if (!read) return false;
  // The grid calls the function below long after this one has returned, so the listing moves into
  // shared ownership and lives as long as some copy of that function does.
  auto rows = std::make_shared<const ExpiryListing>(std::move(listing));
  grid.append_rows(rows->size(), [rows, colour](int i, platform::GridRow& row) {
    // `i` counts data rows from 0, without the heading. For a batch that has gone in the meantime
    // an empty ExpiryRow arrives, and date_text shows its invalid date as an empty text.
    const ExpiryRow r = rows->row(i);
    row.texts = {QString::number(i + 1),
                 r.name,
                 r.spec,
                 r.batch,
                 date_text(r.expiry),
                 r.maker,
                 platform::number_text(r.quantity),
                 platform::amount_text(r.price),
                 r.unit,
                 QStringLiteral("￥") + platform::amount_text(r.quantity * r.price),
                 r.group};
    row.text_colour(1, 10, colour);
  });
  return true;
}

QString limit_text(const std::optional<double>& v) { return v ? platform::number_text(*v) : QString(); }

bool fill_limit_rows(platform::Grid& grid, platform::TextTable table, bool read, bool upper) {
  if (!read) return false;
  // Unlike the expiry listing, the table has been read in full by now; what waits until a row is
  // shown is the making of its cells.
  auto rows = std::make_shared<const platform::TextTable>(std::move(table));
  grid.append_rows(rows->size(), [rows, upper](int i, platform::GridRow& row) {
    const LimitRow r = limit_row_at(*rows, i);
    row.texts = {QString::number(i + 1),
                 r.name,
                 r.spec,
                 r.maker,
                 r.group,
                 platform::number_text(r.total),
                 r.unit,
                 limit_text(upper ? r.upper : r.lower)};
    row.alignment(0, 7, kCentre);
  });
  // The row function covers data rows only, so the heading row is centred separately.
  grid.range_alignment(0, 0, 0, grid.column_count() - 1, kCentre);
  return true;
}

}  // namespace

bool WarningWindow::show_expired_list() {
  // Set before the columns are rebuilt, so that a width signal raised during the change is already
  // filed under the expiry lists' key.
  core::program_values().warning_mode = kExpiryMode;
  set_expiry_list_columns();
  // Opened after the columns are set and closed on return, so the new rows reach the grid as one
  // change.
  platform::GridBatch batch(*高级表格1);
  bool read = false;
  ExpiryListing listing(外部数据库1, WarningClass::Expired, warning_today(), core::session().near_expiry_days, &read);
  return fill_expiry_rows(*高级表格1, std::move(listing), read, kRed);
}

bool WarningWindow::show_near_expiry_list() {
  core::program_values().warning_mode = kExpiryMode;
  set_expiry_list_columns();
  platform::GridBatch batch(*高级表格1);
  bool read = false;
  ExpiryListing listing(外部数据库1, WarningClass::NearExpiry, warning_today(), core::session().near_expiry_days,
                        &read);
  return fill_expiry_rows(*高级表格1, std::move(listing), read, kBlue);
}

bool WarningWindow::show_limit_list(WarningClass warning_class) {
  core::program_values().warning_mode = kLimitMode;
  set_limit_list_columns();
  const bool upper = warning_class == WarningClass::AboveLimit;
  // set_limit_list_columns writes the heading for the upper limit, so this must follow it.
  // Below-limit and zero-stock reagents are both shown with their lower limit.
  if (!upper) 高级表格1->put_cell(0, 7, QStringLiteral("报警下限值"));
  platform::GridBatch batch(*高级表格1);
  bool read = false;
  platform::TextTable rows = list_limit_texts(外部数据库1, warning_class, &read);
  return fill_limit_rows(*高级表格1, std::move(rows), read, upper);
}

void WarningWindow::save_warning_list_widths() {
  // With any other mode nothing is stored, since the grid then carries neither of the two layouts.
  const QString& mode = core::program_values().warning_mode;
  if (mode == kExpiryMode)
    core::save_column_widths(*高级表格1, kExpiryWidthsKey);
  else if (mode == kLimitMode)
    core::save_column_widths(*高级表格1, kLimitWidthsKey);
}

// ---- page 1 ----

void WarningWindow::set_shortage_grid_columns() {
  platform::Grid& grid = *高级表格_订单缺货;
  grid.set_row_count(1);
  grid.set_column_count(13);
  core::load_column_widths(grid, kShortageWidthsKey, QStringLiteral("35,100,60,84,60,55,61,107,108,60,40,60,41"));
  set_headers(grid, {QStringLiteral("序号"), QStringLiteral("试剂名称"), QStringLiteral("试剂规格"),
                     QStringLiteral("生产厂家"), QStringLiteral("供应商"), QStringLiteral("组  别"), QStringLiteral("拟购"),
                     QStringLiteral("到货数量"), QStringLiteral("缺货数量"), QStringLiteral("单价"), QStringLiteral("单位"),
                     QStringLiteral("金额"), QStringLiteral("ID")});
}

void WarningWindow::fill_shortage_tree() {
  platform::Tree& tree = *树型框_缺货警示;
  tree.remove_all();
  const int root = tree.append_item(-1, kShortageRoot);
  bool read = false;
  for (const QString& order : list_shortage_orders(外部数据库1, &read)) tree.append_item(root, order);
  tree.open_item(root);
  // The first order, or the root when no order is short; either way its lines are shown.
  tree.set_current_item(tree.count_items() > 1 ? 1 : root);
  // Looked at after the selection on purpose: showing the root has just written a line saying that
  // 0 items are short, and that text must be cleared when the orders could not be read.
  if (read) return;
  // Orders that could not be read are no orders without shortages.
  标签_缺货提示->clear();
  core::report_read_failure(外部数据库1, this);
}

void WarningWindow::show_shortage_lines() {
  if (!fill_shortage_lines()) {
    标签_缺货提示->clear();
    core::report_read_failure(外部数据库1, this);
  }
}

bool WarningWindow::fill_shortage_lines() {
  platform::Grid& grid = *高级表格_订单缺货;
  platform::GridBatch batch(grid);
  // Done before the read, so a failure leaves an empty grid and not the lines of the order shown
  // before.
  grid.set_row_count(1);
  const int index = 树型框_缺货警示->current_item();
  const QString order = 树型框_缺货警示->item_caption(index);
  QList<QStringList> texts;
  bool read = true;
  // Orders stand at depth 2. For the root no query is run, and the empty list counts as read.
  if (树型框_缺货警示->item_depth(index) == 2) {
    // 缺货数量 is arrived less ordered and so negative, and 金额 is reckoned on what has arrived. A line
    // with 10 ordered, 4 arrived and a price of 5 shows -6 and 20.
    for (const ShortageLine& l : list_shortage_lines(外部数据库1, order, &read))
      texts << QStringList{l.name,
                           l.spec,
                           l.maker,
                           l.supplier,
                           l.group,
                           platform::number_text(l.ordered),
                           platform::number_text(l.arrived),
                           platform::number_text(l.arrived - l.ordered),
                           platform::amount_text(l.price),
                           l.unit,
                           platform::amount_text(l.price * l.arrived),
                           QString::number(l.id)};
  }
  append_numbered(grid, texts);
  grid.range_alignment(0, 0, grid.row_count() - 1, grid.column_count() - 1, kCentre);
  grid.range_text_colour(1, 1, grid.row_count() - 1, grid.column_count() - 1, kRed);
  if (!read) return false;
  标签_缺货提示->setText(QStringLiteral("  订单[") + order + QStringLiteral("]缺货试剂有") + QString::number(texts.size()) +
                         QStringLiteral("条"));
  return true;
}

void WarningWindow::mark_shortage_arrived() {
  platform::Grid& grid = *高级表格_订单缺货;
  // Row 0 is the heading, so a count of 1 means that there are no lines.
  if (grid.row_count() <= 1) {
    message(QStringLiteral("表格中没有缺货警示信息内容，无法执行此操作！"), platform::kIconInformation, core::kTipTitle, this);
    return;
  }
  const QString order = 树型框_缺货警示->item_caption(树型框_缺货警示->current_item());
  if (platform::desktop().message(QStringLiteral("你确定采购订单[") + order +
                                      QStringLiteral("]的缺货试剂已全部到货，并按拟采购数量补货验收吗？"),
                                  platform::kIconQuestion | platform::kYesNo, core::kTipTitle,
                                  this) != platform::kAnswerYes)
    return;
  // The ids come from the grid, not from a new query: the lines completed are those the user saw
  // and confirmed, and one that ran short since then is left alone.
  std::vector<qint64> ids;
  for (int row = 1; row < grid.row_count(); ++row) ids.push_back(grid.cell_text(row, kShortageIdColumn).toLongLong());
  // The lines are written in one transaction, so any result but Done, a vanished line included,
  // means that none may be taken as completed.
  if (complete_shortage_lines(外部数据库1, ids) == platform::WriteStatus::Done) {
    message(QStringLiteral("采购订单[") + order + QStringLiteral("]缺货试剂已按拟采购数量补货验收成功！"),
            platform::kIconInformation, core::kTipTitle, this);
    // Rereads the orders: the completed one has no short line left on account of these rows, and
    // the first remaining order is chosen and shown.
    fill_shortage_tree();
  } else {
    core::say_write_failure(
        外部数据库1, QStringLiteral("采购订单[") + order + QStringLiteral("]缺货试剂补货验收失败，请重新执行此操作！"),
        platform::kIconError, core::kTipTitle, this, kWarningWindowName);
    // When the answer to a write is lost, the change may still have been carried out, so the tree
    // is handed over to be read again instead of being left as it stood.
    read_again_->after_lost_answer(外部数据库1, [this] { fill_shortage_tree(); });
  }
}

// ---- page 2 ----

void WarningWindow::fill_certificate_tree() {
  // kind.number becomes the item number, which chosen_document_kind returns and document_kind
  // turns back into the kind; the root carries 0.
  platform::Tree& tree = *树型框_证书过期;
  tree.remove_all();
  const int root = tree.append_item(-1, kCertificateRoot, -1, -1, 0);
  for (const DocumentKind& kind : document_kinds())
    tree.append_item(root, QString::fromUtf8(kind.caption), -1, -1, kind.number);
  tree.open_item(root);
}

int WarningWindow::chosen_document_kind() const {
  const int index = 树型框_证书过期->current_item();
  // Gives 0 for the root, which is no document's number. Callers that look the kind up get a null
  // pointer for it and stop.
  if (树型框_证书过期->item_depth(index) != 2) return 0;
  return 树型框_证书过期->item_number(index);
}

void WarningWindow::show_expired_certificates() {
  // Number 1 is the reagent certificate, 2 to 5 are suppliers' licences and 6 to 9 manufacturers'.
  // With the root chosen nothing is called and the grid keeps its rows. The three functions all
  // lead to show_document_list, which separates the groups by the same numbers.
  const int kind = chosen_document_kind();
  if (kind == 1)
    show_expired_reagent_certificates();
  else if (kind >= 2 && kind <= 5)
    show_expired_supplier_licences();
  else if (kind >= 6 && kind <= 9)
    show_expired_maker_licences();
}

void WarningWindow::show_expired_reagent_certificates() { show_document_list(chosen_document_kind()); }
void WarningWindow::show_expired_supplier_licences() { show_document_list(chosen_document_kind()); }
void WarningWindow::show_expired_maker_licences() { show_document_list(chosen_document_kind()); }

void WarningWindow::show_document_list(int kind_number) {
  const DocumentKind* kind = document_kind(kind_number);
  if (!kind) return;
  const bool reagents = kind->number == 1;
  const bool makers = kind->number >= 6;
  platform::Grid& grid = *高级表格_证件过期;
  bool read = false;
  {
    // The inner block closes the batch before a failure message can open and before select_cell
    // raises the signal that loads the document.
    platform::GridBatch batch(grid);
    grid.set_row_count(1);
    if (reagents) {
      grid.set_column_count(6);
      core::load_column_widths(grid, QStringLiteral("高级表格证书列表"), QStringLiteral("40,100,80,100,100,30"));
      set_headers(grid, {QStringLiteral("序号"), QStringLiteral("试剂名称"), QStringLiteral("试剂规格"),
                         QStringLiteral("生产厂家"), QStringLiteral("证书效期"), QStringLiteral("ID")});
    } else {
      grid.set_column_count(4);
      core::load_column_widths(grid, QStringLiteral("高级表格证件列宽"), QStringLiteral("40,120,100,30"));
      set_headers(grid, {QStringLiteral("序号"), makers ? QStringLiteral("生产厂家") : QStringLiteral("供应商名称"),
                         QStringLiteral("证 件 效 期"), QStringLiteral("ID")});
    }
    QList<QStringList> texts;
    for (const ExpiredDocument& d : list_expired_documents(外部数据库1, *kind, warning_today(), &read)) {
      // The key goes last in the row: with the number in front it lands in column 5 for reagents
      // and column 3 for partners. show_chosen_certificate and save_certificate_info read it back
      // from those columns.
      const QString key = QString::number(d.key);
      if (reagents)
        texts << QStringList{d.name, d.spec, d.maker, date_text(d.expiry), key};
      else
        texts << QStringList{d.name, makers ? platform::chinese_date_time_text(d.expiry) : date_text(d.expiry), key};
    }
    append_numbered(grid, texts);
    if (read)
      标签_警示信息提示2->setText(QStringLiteral("  [") + QString::fromUtf8(kind->caption) +
                                  QStringLiteral("]过期信息共有 ") + QString::number(texts.size()) +
                                  QStringLiteral(" 条."));
    else
      标签_警示信息提示2->clear();
  }
  if (!read) return core::report_read_failure(外部数据库1, this);
  // Shows the first row's document; an empty list keeps the picture and date shown.
  grid.select_cell(1, reagents ? 0 : 1);
}

void WarningWindow::show_chosen_certificate() {
  platform::Grid& grid = *高级表格_证件过期;
  // The signal also comes while the grid is being refilled, when there may be no data row or the
  // current row is the heading.
  if (grid.row_count() <= 1 || grid.current_row() < 1) return;
  const DocumentKind* kind = document_kind(chosen_document_kind());
  if (!kind) return;
  const qint64 key = grid.cell_text(grid.current_row(), kind->number == 1 ? 5 : 3).toLongLong();
  const std::optional<DocumentRecord> record = read_document(外部数据库1, *kind, key);
  if (!record) return;
  // Picture, path and date have to change together. Saving writes the remembered path and the date
  // box to the row chosen then, so a path left over from another row would be stored with the
  // wrong document.
  图片框_证件->set_picture_bytes(catalogue::read_picture_file(record->picture_path));
  certificate_picture_path_ = record->picture_path;
  日期框1->set_date(record->expiry.date());
}

void WarningWindow::replace_certificate_picture() {
  platform::Grid& grid = *高级表格_证件过期;
  if (grid.row_count() <= 1 || grid.current_row() < 1) {
    message(QStringLiteral("请在左边表格中选择相应信息后方可导入图片!"), platform::kIconInformation, core::kTipTitleAscii,
            this);
    return;
  }
  const QString path = platform::desktop().open_file_name(QString(), catalogue::picture_file_filter(), QString(), this);
  if (path.isEmpty()) return;  // cancelled: picture and path stay
  // Changes the window alone; the database is written by save_certificate_info. What gets stored
  // there is the path, not the picture's bytes, so the file has to remain where it was chosen.
  图片框_证件->set_picture_bytes(catalogue::read_picture_file(path));
  certificate_picture_path_ = path;
}

void WarningWindow::save_certificate_info() {
  platform::Grid& grid = *高级表格_证件过期;
  if (grid.row_count() <= 1) {
    message(QStringLiteral("左表中没有可修改证件信息内容!"), platform::kIconInformation, core::kInformationTitle, this);
    return;
  }
  if (grid.current_row() < 1) {
    message(QStringLiteral("请在左表选择要修改的信息内容!"), platform::kIconInformation, core::kInformationTitle, this);
    return;
  }
  const DocumentKind* kind = document_kind(chosen_document_kind());
  if (!kind) return;  // the root names no document
  // The right depends on the kind of document, so it is asked once the kind is known and before
  // anything is written.
  if (!core::check_right(document_right(*kind), this)) return;
  const qint64 key = grid.cell_text(grid.current_row(), kind->number == 1 ? 5 : 3).toLongLong();
  // Path and date are saved together. If the user changed the date alone, the path loaded with the
  // row is written again unchanged.
  const platform::WriteStatus status = save_document(外部数据库1, *kind, key, certificate_picture_path_, 日期框1->date());
  if (status == platform::WriteStatus::Done) {
    message(QStringLiteral("恭喜你,证件信息修改成功!"), platform::kIconInformation, core::kTipTitleAscii, this);
  } else if (status != platform::WriteStatus::WriteFailed) {  // refused before the write began, or gone
    message(QStringLiteral("证件信息修改失败!"), platform::kIconError, core::kTipTitleAscii, this);
  } else {
    core::say_write_failure(外部数据库1, QStringLiteral("证件信息修改失败!"), platform::kIconError, core::kTipTitleAscii,
                            this, kWarningWindowName);
    // Loads the list of the chosen kind again, which shows whether the record still counts as
    // expired, and selects its first row.
    read_again_->after_lost_answer(外部数据库1, [this] { show_expired_certificates(); });
  }
}

void WarningWindow::preview_certificate_picture() {
  if (!图片框_证件->has_picture()) {
    message(QStringLiteral("没有可预览的图片信息，请导入照片后再预览！"), platform::kIconError, core::kTipTitle, this);
    return;
  }
  const platform::Grid& grid = *高级表格_证件过期;
  // The title joins the kind's caption with column 1, which is the name in both layouts. The
  // preview takes the bytes on display, so a picture that was chosen but not yet saved can be
  // previewed too.
  const QString caption = 树型框_证书过期->item_caption(树型框_证书过期->current_item()) + QStringLiteral("-") +
                          grid.cell_text(grid.current_row(), 1);
  catalogue::show_certificate_preview(caption, 图片框_证件->picture_bytes());
}

// ---- opening ----

void open_warning_window(QWidget* owner) {
  // Lives on the stack for the length of run_modal, so it must not delete itself on closing as the
  // window opened at login does.
  WarningWindow window(owner ? owner->window() : nullptr);
  if (window.connected()) platform::desktop().run_modal(window);
}

WarningWindow* check_warnings_at_start(const platform::Database& db, QWidget* owner) {
  // The checks run from cheap to costly: one setting, then a search that stops at the first
  // warning, and only then a window with its counts and lists. nullptr is returned if the switch
  // is off, nothing is found or the window gets no connection.
  if (read_startup_switch(db, core::install_settings().settings_key) != schema::kStartupWarningOn) return nullptr;
  if (!count_warnings(db)) return nullptr;
  auto* window = new WarningWindow(owner);
  if (!window->connected()) {
    // Not shown yet, so no closing will delete it; it has to be removed by hand.
    delete window;
    return nullptr;
  }
  // From here on the window frees itself when closed. The returned pointer is dangling after that,
  // so a caller that keeps it has to notice the closing and must not delete the window afterwards.
  window->setAttribute(Qt::WA_DeleteOnClose);
  window->show_over_owner();
  return window;
}

}  // namespace stock
