// Every page and window of both main windows, as they open on the X screen the walk runs on under
// a window manager (scripts/run_on_xvfb.sh starts both; CTest runs the walk at 1366 x 768 and again
// at 1280 x 720, 1440 x 900 and 1920 x 1080), over a store of long names (one of sixty characters
// with a batch of thirty), suppliers and registration numbers and ten-digit amounts: no caption,
// heading, value, amount, tree item, reagent name, specification or maker is cut, nor a group,
// supplier or registration number in a list that scrolls sideways anyway; no key column shows; each
// warning row shows its name, batch, expiry and quantity together; a new list starts at its first
// row and left edge; and the start-up warning window comes up active above the window it warns in.
// Long lists are checked again scrolled to their ends, down and sideways, and a task bar takes the
// foot of the screen, as on a keeper's desktop. Other platforms skip it.
// With REAGENT_SCREENSHOTS naming a folder, each stop of the walk leaves a picture of the screen.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSizeGrip>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStyleOptionViewItem>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>
#include <QTreeWidget>
#include <QtMath>
#include <functional>

#include "admin/settings_window.h"
#include "admin/usage_log_window.h"
#include "catalogue/reagent_editor_window.h"
#include "department/consumption_issue_page.h"
#include "department/department_order_data.h"
#include "department/department_order_page.h"
#include "department/department_stock_page.h"
#include "issuing/issuing_page.h"
#include "issuing/loss_page.h"
#include "labels_climate/climate_page.h"
#include "platform/cipher.h"
#include "platform/combo.h"
#include "platform/cut_text_tips.h"
#include "platform/grid.h"
#include "platform/paged_table_model.h"
#include "platform/tree.h"
#include "purchasing/order_data.h"
#include "purchasing/order_regroup_window.h"
#include "purchasing/purchase_page.h"
#include "purchasing/template_link_window.h"
#include "queries/query_page.h"
#include "receiving/inbound_page.h"
#include "schema/vocabulary.h"
#include "shell/department_main_window.h"
#include "shell/login_window.h"
#include "shell/main_window.h"
#include "shell/shell_test_fixture.h"
#include "stock/department_warning_window.h"
#include "stock/warning_window.h"

using namespace testing_support;

namespace {

// Reagents of one kind share long prefixes; only the whole name tells them apart.
const char* const kLongNames[] = {"乙型肝炎病毒表面抗原定量测定试剂盒（磁微粒子化学发光免疫法）",
                                  "乙型肝炎病毒表面抗原定性检测试剂盒（胶体金免疫层析试纸条法）",
                                  "丙型肝炎病毒抗体检测试剂盒（酶联免疫吸附法）配套质控品三水平",
                                  "葡萄糖测定试剂盒（己糖激酶法）含校准品及高低双水平质控液二瓶",
                                  "人类免疫缺陷病毒抗体及抗原联合检测试剂盒（第四代酶联免疫法）"};
const char kLongMaker[] = "上海科华生物工程股份有限公司";
const char kLongSpec[] = "100人份/盒（含校准品）";
const char kLongApproval[] = "国械注准20173400123";
// The largest price the entry takes whole: 1,234,567,890.55.
constexpr double kBigPrice = 1234567890.55;
// The price of ten units worth the most a line may be: 9,999,999.90.
constexpr double kLinePrice = 999999.99;

// How long the X server and the window manager may take to map, stack and focus a window: a
// loaded machine takes seconds.
constexpr int kPatienceMs = 30000;

// A unit's name as a hospital registers it, and a reagent's as its maker prints it.
const char kLongUnit[] = "江北市第二人民医院医学检验科（临床检验中心）";
const char kSixtyCharacterName[] =
    "丙型肝炎病毒核糖核酸（HCV RNA）定量检测试剂盒（聚合酶链反应荧光探针法）配套核酸提取试剂及阴阳性质控品和校准品各一";
// Its batch as long as a batch runs.
const char kSixtyCharacterBatch[] = "HCV2024-RNA-PCR-0311-LOT000123";
// A batch of letters only, which no grid takes for a figure to show whole, expired long before the
// others, so that it heads the expired lists without them.
const char kLettersBatch[] = "LOT-EXPIRED-YESTERDAY-MMWWMMWW";
const QDate kLettersExpiry(2016, 6, 30);
// Suppliers of one city and registration numbers differ only at their ends; a group of four
// characters is as wide as the groups' columns are.
const char kLongGroup[] = "免疫发光";
const char* const kLongSuppliers[] = {"江北市医疗器械供应链管理有限公司第一经营部",
                                      "江北市医疗器械供应链管理有限公司第二经营部"};
const char kLongRegistration[] = "国食药监械（进）字2016第2401234号（更）";
constexpr int kTaskBarHeight = 40;

// A task bar at the foot of the screen, as the desktop's panel takes it: the window manager keeps
// windows out of it.
class TaskBar {
 public:
  TaskBar() {
    bar_.setWindowFlag(Qt::FramelessWindowHint);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    bar_.setGeometry(screen.left(), screen.bottom() + 1 - kTaskBarHeight, screen.width(), kTaskBarHeight);
    const QString id = QString::number(bar_.winId());
    // The window manager counts in the screen's own pixels, a scaled desktop too.
    const qreal scale = QGuiApplication::primaryScreen()->devicePixelRatio();
    const int strut = qCeil(kTaskBarHeight * scale);
    const int bottom_end = qCeil(screen.width() * scale) - 1;
    QProcess::execute(
        QStringLiteral("xprop"),
        {QStringLiteral("-id"), id, QStringLiteral("-f"), QStringLiteral("_NET_WM_WINDOW_TYPE"), QStringLiteral("32a"),
         QStringLiteral("-set"), QStringLiteral("_NET_WM_WINDOW_TYPE"), QStringLiteral("_NET_WM_WINDOW_TYPE_DOCK")});
    QProcess::execute(QStringLiteral("xprop"),
                      {QStringLiteral("-id"), id, QStringLiteral("-f"), QStringLiteral("_NET_WM_STRUT_PARTIAL"),
                       QStringLiteral("32c"), QStringLiteral("-set"), QStringLiteral("_NET_WM_STRUT_PARTIAL"),
                       QStringLiteral("0,0,0,%1,0,0,0,0,0,0,0,%2").arg(strut).arg(bottom_end)});
    bar_.show();
  }
  // The window manager has taken the task bar's strip from the work area.
  bool taken() const {
    for (int waited = 0; waited < kPatienceMs; waited += 50) {
      const QScreen* screen = QGuiApplication::primaryScreen();
      if (screen->availableGeometry().height() <= screen->geometry().height() - kTaskBarHeight) return true;
      QTest::qWait(50);
    }
    return false;
  }

 private:
  QWidget bar_;
};

// The columns a keeper tells reagents apart by: none of their cells in view may be cut.
bool names_a_reagent(const QString& heading) {
  static const QStringList headings = {"试剂名称", "名称", "规格",     "试剂规格", "生产厂家", "厂家",
                                       "生产厂商", "厂商", "批准文号", "操作事项", "拼音代码"};
  return headings.contains(QString(heading).remove(QLatin1Char(' ')));
}

// Columns no list cuts, not even beside a long name: a batch is what the keeper looks for on the
// shelf, and a log row names who did it where.
bool never_cut(const QString& heading) {
  static const QStringList headings = {"批号", "试剂批号", "计算机名", "操作用户"};
  return headings.contains(QString(heading).remove(QLatin1Char(' ')));
}

// Columns shown whole once a grid scrolls sideways anyway: their texts differ only at their ends.
bool whole_when_scrolling(const QString& heading) {
  static const QStringList headings = {"组别", "试剂组别", "供应商", "注册证号"};
  return headings.contains(QString(heading).remove(QLatin1Char(' ')));
}

// With REAGENT_SCREENSHOTS set, a picture of the whole screen (window manager included) per stop.
void take_screenshot(const QString& where) {
  static int taken = 0;
  const QString folder = qEnvironmentVariable("REAGENT_SCREENSHOTS");
  if (folder.isEmpty()) return;
  QTest::qWait(150);  // the window manager and the X server draw first
  QString name = where;
  name.replace(QRegularExpression(QStringLiteral("[/\\\\:*?\"<>| ]+")), QStringLiteral("_"));
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  QDir().mkpath(folder);
  QGuiApplication::primaryScreen()->grabWindow(0).save(QStringLiteral("%1/%2x%3-%4-%5.png")
                                                           .arg(folder)
                                                           .arg(screen.width())
                                                           .arg(screen.height())
                                                           .arg(++taken, 3, 10, QLatin1Char('0'))
                                                           .arg(name));
}

// The X window manager's view: the active window and the managed windows bottom to top.
struct WindowManagerView {
  WId active = 0;
  QList<WId> stacking;
};
WindowManagerView window_manager_view() {
  QProcess xprop;
  xprop.start(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_ACTIVE_WINDOW"),
                                        QStringLiteral("_NET_CLIENT_LIST_STACKING")});
  xprop.waitForFinished(kPatienceMs);
  WindowManagerView view;
  static const QRegularExpression id(QStringLiteral("0x[0-9a-fA-F]+"));
  for (const QString& line : QString::fromLatin1(xprop.readAllStandardOutput()).split(QLatin1Char('\n'))) {
    QList<WId> ids;
    for (auto it = id.globalMatch(line); it.hasNext();) ids << it.next().captured().toULongLong(nullptr, 16);
    if (line.startsWith(QLatin1String("_NET_ACTIVE_WINDOW")) && !ids.isEmpty()) view.active = ids.first();
    if (line.startsWith(QLatin1String("_NET_CLIENT_LIST_STACKING"))) view.stacking = ids;
  }
  return view;
}

// A money, quantity, date or slip-number text: digits with ASCII marks and date characters,
// perhaps after a bracketed kind such as [出].
bool is_value(const QString& text) {
  static const QRegularExpression value(
      QStringLiteral("^(\\[.{1,2}\\])?[\\x20-\\x7e年月日时分秒￥]*\\d[\\x20-\\x7e年月日时分秒￥]*$"));
  return value.match(text.trimmed()).hasMatch();
}

int widest_line(const QFontMetrics& fm, const QString& text) {
  int widest = 0;
  for (QString line : text.split(QLatin1Char('\n'))) {
    line.remove(QLatin1Char('\r'));
    line.remove(QLatin1Char('&'));
    widest = std::max(widest, fm.horizontalAdvance(line));
  }
  return widest;
}

// Finds what the keeper cannot read whole in one window as it is shown now.
class ClipFinder {
 public:
  explicit ClipFinder(QString where) : where_(std::move(where)) {}

  QStringList found;

  void walk(QWidget* root) {
    // Layouts that follow a tree's or a grid's new contents come from the event loop, some in turn;
    // on a loaded machine one round of the wait can outlast it, so the rounds they post run too.
    QTest::qWait(50);
    for (int round = 0; round < 4; ++round) QApplication::processEvents();
    if (root->isWindow()) on_screen(root);
    QList<QWidget*> widgets = root->findChildren<QWidget*>();
    widgets.prepend(root);
    for (QWidget* w : widgets) {
      if (!w->isVisible() || w->width() <= 0 || w->height() <= 0) continue;
      if (auto* view = qobject_cast<QAbstractItemView*>(w)) beyond_panel(view);
      if (auto* l = qobject_cast<QLabel*>(w))
        label(l);
      else if (auto* b = qobject_cast<QCheckBox*>(w))
        check_box(b, QStyle::SE_CheckBoxContents);
      else if (auto* r = qobject_cast<QRadioButton*>(w))
        check_box(r, QStyle::SE_RadioButtonContents);
      else if (auto* p = qobject_cast<QPushButton*>(w))
        push_button(p);
      else if (auto* t = qobject_cast<QToolButton*>(w))
        tool_button(t);
      else if (auto* bar = qobject_cast<QTabBar*>(w))
        tabs(bar);
      else if (auto* tb = qobject_cast<QToolBar*>(w))
        tool_bar(tb);
      else if (auto* table = qobject_cast<QTableView*>(w))
        grid(table);
      else if (auto* tree = qobject_cast<QTreeWidget*>(w))
        tree_items(tree);
      else if (auto* edit = qobject_cast<QLineEdit*>(w))
        line_edit(edit);
      else if (auto* box = qobject_cast<QComboBox*>(w))
        combo(box);
    }
  }

 private:
  static QString name_of(const QWidget* w) {
    QString name = w->objectName();
    if (name.startsWith(QLatin1String("qt_"))) name.clear();  // Qt's own parts: named by their owner
    for (const QWidget* p = w->parentWidget(); name.isEmpty() && p; p = p->parentWidget())
      if (!p->objectName().isEmpty()) name = p->objectName() + QStringLiteral(" > ") + w->metaObject()->className();
    return name.isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : name;
  }
  void report(const QWidget* w, const QString& text, int needed, int room) {
    found << QStringLiteral("%1 | %2 | \"%3\" needs %4 px, has %5").arg(where_, name_of(w), text).arg(needed).arg(room);
  }

  void label(QLabel* l) {
    if (l->property(platform::kElidesProperty).toBool()) return;  // shortens its text and shows it as a tip
    const QString text = l->text();
    if (text.isEmpty() || l->textFormat() == Qt::RichText ||
        (l->textFormat() == Qt::AutoText && Qt::mightBeRichText(text)))
      return;
    const QFontMetrics fm = l->fontMetrics();
    QRect room = l->contentsRect().adjusted(l->margin(), l->margin(), -l->margin(), -l->margin());
    int indent = l->indent();
    if (indent < 0 && l->frameWidth() > 0) indent = fm.horizontalAdvance(QLatin1Char('x')) / 2;
    if (indent > 0) room.setWidth(room.width() - indent);
    if (l->wordWrap()) {
      const int needed = fm.boundingRect(room, Qt::TextWordWrap | int(l->alignment()), text).height();
      if (needed > room.height()) report(l, text, needed, room.height());
      return;
    }
    const int needed = widest_line(fm, text);
    if (needed > room.width()) report(l, text, needed, room.width());
    // A button drawn over the text hides part of it.
    const QRect drawn = QStyle::alignedRect(l->layoutDirection(), l->alignment(),
                                            QSize(std::min(needed, room.width()), fm.height()), room)
                            .translated(l->pos());
    QWidget* parent = l->parentWidget();
    if (!parent) return;
    const QObjectList siblings = parent->children();
    for (qsizetype i = siblings.indexOf(l) + 1; i < siblings.size(); ++i) {
      auto* button = qobject_cast<QAbstractButton*>(siblings[i]);
      if (button && button->isVisible() && button->geometry().intersects(drawn))
        found << QStringLiteral("%1 | %2 | \"%3\" lies under %4").arg(where_, name_of(l), text, name_of(button));
    }
  }

  // A window lies inside the screen's work area, its edges and buttons in reach.
  void on_screen(const QWidget* window) {
    const QRect area = window->screen()->availableGeometry();
    // A frameless window is its geometry; the frame of another is known once the window manager
    // has framed it.
    QRect at = window->frameGeometry();
    if (at.isEmpty()) at = window->geometry();
    if (!area.contains(at))
      found << QStringLiteral("%1 | %2 | lies at %3,%4 %5x%6, past the work area %7,%8 %9x%10")
                   .arg(where_, name_of(window))
                   .arg(at.x())
                   .arg(at.y())
                   .arg(at.width())
                   .arg(at.height())
                   .arg(area.x())
                   .arg(area.y())
                   .arg(area.width())
                   .arg(area.height());
  }

  // A list or tree reaching past the panel it lies in hides its edge and its scroll bar (a
  // pixel or two of its frame aside).
  void beyond_panel(QAbstractItemView* view) {
    if (qobject_cast<QHeaderView*>(view)) return;
    for (QWidget* p = view->parentWidget(); p; p = p->parentWidget()) {
      const QRect rect(view->mapTo(p, QPoint(0, 0)), view->size());
      if (!p->rect().adjusted(-2, -2, 2, 2).contains(rect)) {
        found << QStringLiteral("%1 | %2 | reaches past %3: %4,%5 %6x%7 in %8x%9")
                     .arg(where_, name_of(view), name_of(p))
                     .arg(rect.x())
                     .arg(rect.y())
                     .arg(rect.width())
                     .arg(rect.height())
                     .arg(p->width())
                     .arg(p->height());
        return;
      }
      if (p->isWindow()) return;
      // Content larger than its window scrolls there: what lies past the window scrolls into view.
      const QWidget* port = p->parentWidget();
      if (auto* area = qobject_cast<const QScrollArea*>(port ? port->parentWidget() : nullptr); area && area->widget() == p)
        return;
    }
  }

  void check_box(QAbstractButton* b, QStyle::SubElement contents) {
    if (b->text().isEmpty()) return;
    QStyleOptionButton option;
    option.initFrom(b);
    option.text = b->text();
    const int room = b->style()->subElementRect(contents, &option, b).width();
    const int needed = widest_line(b->fontMetrics(), b->text());
    if (needed > room) report(b, b->text(), needed, room);
  }

  void push_button(QPushButton* b) {
    if (b->text().isEmpty()) return;
    QStyleOptionButton option;
    option.initFrom(b);
    option.text = b->text();
    int room = b->style()->subElementRect(QStyle::SE_PushButtonContents, &option, b).width();
    if (!b->icon().isNull()) room -= b->iconSize().width() + 4;
    const int needed = widest_line(b->fontMetrics(), b->text());
    if (needed > room) report(b, b->text(), needed, room);
  }

  void tool_button(QToolButton* b) {
    if (b->text().isEmpty() || b->toolButtonStyle() == Qt::ToolButtonIconOnly) return;
    const int frame = b->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, b);
    int room = b->width() - 2 * frame;
    if (b->toolButtonStyle() == Qt::ToolButtonTextBesideIcon && !b->icon().isNull()) room -= b->iconSize().width() + 4;
    const QFontMetrics fm = b->fontMetrics();
    const int needed = widest_line(fm, b->text());
    if (needed > room) report(b, b->text(), needed, room);
    if (b->toolButtonStyle() == Qt::ToolButtonTextUnderIcon) {
      const int lines = int(b->text().count(QLatin1Char('\n'))) + 1;
      const int high = b->iconSize().height() + lines * fm.lineSpacing();
      if (high > b->height() - 2 * frame) report(b, b->text(), high, b->height() - 2 * frame);
    }
  }

  void tool_bar(QToolBar* bar) {
    // At this size every bar has room for its captions under the pictures.
    if (bar->toolButtonStyle() == Qt::ToolButtonIconOnly)
      found << QStringLiteral("%1 | %2 | shows pictures without captions").arg(where_, name_of(bar));
    for (QAction* a : bar->actions()) {
      if (a->isSeparator() || !a->isVisible()) continue;
      // A button pushed into the bar's overflow menu cannot be seen at all.
      QWidget* button = bar->widgetForAction(a);
      if (button && !button->isVisible()) report(bar, a->toolTip(), 1, 0);
      // Nor can one that shows neither a picture nor a caption be told from the others.
      if (a->icon().isNull() && (bar->toolButtonStyle() == Qt::ToolButtonIconOnly || a->iconText().isEmpty()))
        found
            << QStringLiteral("%1 | %2 | \"%3\" is known only by its tooltip").arg(where_, name_of(bar), a->toolTip());
    }
  }

  void tabs(QTabBar* bar) {
    const int space = bar->style()->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, bar);
    for (int i = 0; i < bar->count(); ++i) {
      if (!bar->isTabVisible(i)) continue;
      const QRect rect = bar->tabRect(i);
      int needed = bar->fontMetrics().horizontalAdvance(bar->tabText(i)) + space;
      if (!bar->tabIcon(i).isNull()) needed += bar->iconSize().width() + 4;
      if (needed > rect.width() || rect.right() >= bar->width() + 1) report(bar, bar->tabText(i), needed, rect.width());
    }
  }

  void grid(QTableView* view) {
    const QAbstractItemModel* model = view->model();
    QHeaderView* header = view->horizontalHeader();
    const int margin = view->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    const int text_margin = view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
    const int width = view->viewport()->width();
    const int first_row = std::max(view->rowAt(0), 0);
    int last_row = view->rowAt(view->viewport()->height() - 1);
    if (last_row < 0) last_row = model->rowCount() - 1;
    // A warning list's row is read through its quantity (or a document's expiry), a list of
    // batches through the column it keeps in view.
    int last_read_column = -1;
    for (int c = 0; c < model->columnCount(); ++c) {
      const QString heading = model->headerData(c, Qt::Horizontal).toString().remove(QLatin1Char(' '));
      if (QStringList({"数量", "缺货数量", "证书效期", "证件效期"}).contains(heading)) last_read_column = c;
    }
    if (const auto* batches = qobject_cast<const platform::Grid*>(view); batches && batches->in_view_through() >= 0)
      last_read_column = batches->in_view_through();
    for (int c = 0; c < model->columnCount(); ++c) {
      if (view->isColumnHidden(c) || view->columnViewportPosition(c) >= width) continue;
      const QString heading = model->headerData(c, Qt::Horizontal).toString();
      const QString column = QStringLiteral("%1 column %2").arg(name_of(view)).arg(c);
      if (heading.endsWith(QLatin1String("ID")) || heading == QStringLiteral("转入库"))
        found << QStringLiteral("%1 | %2 | key column \"%3\" shown").arg(where_, column, heading);
      if (header->isVisible()) {
        QFont font = header->font();
        const QVariant f = model->headerData(c, Qt::Horizontal, Qt::FontRole);
        if (f.isValid()) font = qvariant_cast<QFont>(f);
        const int needed = QFontMetrics(font).horizontalAdvance(heading) + 2 * margin;
        if (!heading.isEmpty() && needed > view->columnWidth(c))
          found << QStringLiteral("%1 | %2 | heading \"%3\" needs %4 px, has %5")
                       .arg(where_, column, heading)
                       .arg(needed)
                       .arg(view->columnWidth(c));
      }
      // A warning list's row is read by its name, batch, expiry and quantity together, before
      // anything else whole.
      const auto* grid = qobject_cast<const platform::Grid*>(view);
      const bool warning_list = where_.startsWith(QStringLiteral("警示窗口")) || (grid && grid->in_view_through() >= 0);
      // Columns the grid lets give way with the long name (whole in their tips) count as names.
      const bool whole = names_a_reagent(heading) || never_cut(heading) ||
                         (grid && grid->whole_columns().count(c) > 0) ||
                         (whole_when_scrolling(heading) && !warning_list && view->horizontalScrollBar()->maximum() > 0);
      for (int r = first_row; r <= last_row; ++r) {
        const QModelIndex index = model->index(r, c);
        const QString text = index.data().toString();
        if (text.isEmpty() || !(whole || is_value(text))) continue;
        QFont font = view->font();
        const QVariant f = index.data(Qt::FontRole);
        if (f.isValid()) font = qvariant_cast<QFont>(f).resolve(font);
        int needed = QFontMetrics(font).horizontalAdvance(text) + 2 * text_margin;
        if (index.data(Qt::CheckStateRole).isValid())
          needed += view->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, view) + 2 * text_margin;
        // A cell at the grid's right edge shows whole once the grid is scrolled. A warning list
        // cuts a long name, specification or maker (whole in its tip) so that each row reads
        // with its batch, expiry and quantity.
        const int room = view->visualRect(index).width();
        const bool cut_for_the_row = whole && warning_list && !never_cut(heading) && (c == 1 || c < last_read_column);
        if (needed > room && !cut_for_the_row)
          found << QStringLiteral("%1 | %2 row %3 | \"%4\" needs %5 px, has %6")
                       .arg(where_, column)
                       .arg(r)
                       .arg(text)
                       .arg(needed)
                       .arg(room);
      }
    }
  }

  void tree_items(QTreeWidget* tree) {
    // A tree a third of its window wide leaves the rest to the list beside it: a longer text is
    // cut there and shows whole as its tip.
    if (3 * tree->width() >= tree->window()->width()) return;
    const int column_end =
        std::min(tree->header()->sectionViewportPosition(0) + tree->columnWidth(0), tree->viewport()->width());
    for (QTreeWidgetItem* item = tree->itemAt(0, 0); item; item = tree->itemBelow(item)) {
      const QRect rect = tree->visualItemRect(item);
      if (rect.top() >= tree->viewport()->height()) break;
      // The item as the style sizes it (picture, spacing and text), from where its branch puts it
      // to the column's end or the tree's right edge, whichever comes first.
      QStyleOptionViewItem option;
      option.initFrom(tree);
      option.font = tree->font();
      option.fontMetrics = tree->fontMetrics();
      option.text = item->text(0);
      option.features = QStyleOptionViewItem::HasDisplay;
      if (!item->icon(0).isNull()) {
        option.icon = item->icon(0);
        option.features |= QStyleOptionViewItem::HasDecoration;
        option.decorationSize = tree->iconSize().isValid() ? tree->iconSize() : QSize(16, 16);
      }
      const int needed = tree->style()->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), tree).width();
      if (rect.left() + needed > column_end) report(tree, item->text(0), rect.left() + needed, column_end);
    }
  }

  void combo(QComboBox* box) {
    if (box->isEditable() || box->currentText().isEmpty()) return;  // an editable one's text is its line edit's
    QStyleOptionComboBox option;
    option.initFrom(box);
    option.editable = false;
    option.currentText = box->currentText();
    int room = box->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, box).width();
    if (!box->itemIcon(box->currentIndex()).isNull()) room -= box->iconSize().width() + 4;
    const int needed = box->fontMetrics().horizontalAdvance(box->currentText());
    if (needed > room) report(box, box->currentText(), needed, room);
  }

  // An amount or another value in a box; a name being typed scrolls as it grows.
  void line_edit(QLineEdit* edit) {
    if (!is_value(edit->text()) || edit->echoMode() != QLineEdit::Normal) return;
    // QLineEdit keeps two pixels each side of its text.
    const int room = edit->contentsRect().width() - edit->textMargins().left() - edit->textMargins().right() - 4 -
                     2 * edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, edit);
    const int needed = edit->fontMetrics().horizontalAdvance(edit->text());
    if (needed > room) report(edit, edit->text(), needed, room);
  }

  QString where_;
};

class ScreenWalkTest : public ShellFixture {
 protected:
  void SetUp() override {
    ShellFixture::SetUp();
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
      GTEST_SKIP() << "needs an X server with a window manager: scripts/run_on_xvfb.sh 1366x768 "
                   << "test_shell";
    task_bar = std::make_unique<TaskBar>();
    ASSERT_TRUE(task_bar->taken()) << "the window manager left the task bar's strip in the work area";
    seed_store(db());
    // The catalogue as a laboratory writes it: long names, specifications, makers and approvals.
    const std::pair<int, const char*> names[] = {
        {kHepatitisB, kLongNames[0]}, {kHepatitisC, kLongNames[2]}, {kGlucose, kLongNames[3]}, {kHiv, kLongNames[4]}};
    for (const auto& [reagent, name] : names)
      exec_ok(db(), "UPDATE 试剂信息表 SET 试剂名称 = ?, 规格 = ?, 批准文号 = ?, 测试 = 100 WHERE 试剂ID = ?",
              {QString::fromUtf8(name), QString::fromUtf8(kLongSpec), QString::fromUtf8(kLongApproval), reagent});
    exec_ok(db(), "UPDATE 厂商 SET 名称 = ?", {QString::fromUtf8(kLongMaker)});
    exec_ok(db(), "UPDATE 试剂信息表 SET 注册证号 = ?", {QString::fromUtf8(kLongRegistration)});
    for (const int supplier : {kSupplierJia, kSupplierYi})
      exec_ok(db(), "UPDATE 供应商 SET 名称 = ? WHERE 供应商ID = ?",
              {QString::fromUtf8(kLongSuppliers[supplier - kSupplierJia]), supplier});
    StoreSeed seed(db());
    // A reagent whose name differs from the first one's in the middle only.
    const qint64 qualitative = seed.reagent({.name = QString::fromUtf8(kLongNames[1]),
                                             .spec = QString::fromUtf8(kLongSpec),
                                             .group = QStringLiteral("免疫"),
                                             .maker = 1,
                                             .approval = QString::fromUtf8(kLongApproval)});
    // The longest name and batch, wherever a reagent goes: received, issued and lost, ordered and
    // short, past its expiry in the store and in a department, its certificate expired.
    seed.lookup(3, QString::fromUtf8(kLongGroup), 3);
    sixty = seed.reagent({.name = QString::fromUtf8(kSixtyCharacterName),
                          .spec = QString::fromUtf8(kLongSpec),
                          .group = QString::fromUtf8(kLongGroup),
                          .maker = 1,
                          .approval = QString::fromUtf8(kLongApproval)});
    exec_ok(db(), "UPDATE 试剂信息表 SET 注册证号 = ?, 证书效期 = ?, 下限 = 1000 WHERE 试剂ID = ?",
            {QString::fromUtf8(kLongRegistration), QDate(2016, 12, 31), sixty});
    const qint64 immunology = seed.lookup(1, QStringLiteral("免疫室"), 1);
    seed.lookup(1, QStringLiteral("生化室"), 2);
    const qint64 person = seed.lookup(2, QStringLiteral("张三"), 1);
    seed.lookup(3, QStringLiteral("免疫"), 1);
    seed.lookup(3, QStringLiteral("生化"), 2);
    const struct {
      int reagent;
      const char* batch;
      double quantity;
      double price;
    } receipts[] = {{kHepatitisB, "BG2024-117-A00123456789-CX0917", 10, kLinePrice},
                    {int(qualitative), "BG2024-117-A00123456789-CX0918", 36, 598.5},
                    {kHepatitisC, "HC2024-0311-B0098765432-ZK1102", 36, 598.5},
                    {kGlucose, "XT-77531-20240311-GLU-LOT00012", 240, 1260.75},
                    {kHiv, "HIV2025100-4TH-GEN-ELISA-00077", 18, 88.8},
                    {int(sixty), kSixtyCharacterBatch, 24, 856.5}};
    for (const auto& r : receipts) {
      const SeedBatch batch = seed.receive({.reagent = r.reagent,
                                            .supplier = kSupplierJia,
                                            .slip = QStringLiteral("[入]20170311-001"),
                                            .batch = r.batch,
                                            .expiry = {2027, 10, 31},
                                            .quantity = r.quantity,
                                            .price = r.price,
                                            .place = QStringLiteral("冷藏柜")});
      seed.issue({.batch = batch.movement,
                  .quantity = 3,
                  .slip = QStringLiteral("[出]20170311-001"),
                  .department = QStringLiteral("免疫室"),
                  .department_id = immunology,
                  .person = QStringLiteral("张三")});
      seed.loss({.batch = batch.movement,
                 .quantity = 1,
                 .slip = QStringLiteral("[报]20170311-001"),
                 .department = QStringLiteral("免疫室"),
                 .reason = QStringLiteral("破损")});
    }
    // Batches close to their expiry and past it, for the warning windows.
    const std::pair<const char*, QDate> batches[] = {{kSixtyCharacterBatch, QDate(2017, 4, 2)},
                                                     {kSixtyCharacterBatch, QDate(2017, 2, 28)},
                                                     {kLettersBatch, kLettersExpiry}};
    for (const auto& [batch, expiry] : batches)
      seed.receive({.reagent = sixty,
                    .supplier = kSupplierYi,
                    .slip = QStringLiteral("[入]20170311-002"),
                    .batch = QString::fromUtf8(batch),
                    .expiry = expiry,
                    .quantity = 6,
                    .price = 856.5,
                    .place = QStringLiteral("冷藏柜")});
    for (const QDate& expiry : {QDate(2017, 4, 2), QDate(2017, 2, 28)})
      seed.receive({.reagent = kGlucose,
                    .supplier = kSupplierYi,
                    .slip = QStringLiteral("[入]20170311-002"),
                    .batch = QStringLiteral("XT-77531-GLU-LOT-EXP-") + expiry.toString("yyyyMMdd"),
                    .expiry = expiry,
                    .quantity = 6,
                    .price = 1260.75,
                    .place = QStringLiteral("常温柜")});
    // A long list: batches of a reagent of a short name, listed before the long names, which come
    // into view only as the lists are scrolled.
    const qint64 albumin = seed.reagent({.name = QStringLiteral("白蛋白测定试剂盒"),
                                         .spec = QStringLiteral("2×50ml"),
                                         .group = QStringLiteral("生化"),
                                         .maker = 1,
                                         .approval = QString::fromUtf8(kLongApproval)});
    for (int i = 0; i < 120; ++i)
      seed.receive({.reagent = albumin,
                    .supplier = kSupplierJia,
                    .slip = QStringLiteral("[入]20170311-003"),
                    .batch = QStringLiteral("ALB-%1").arg(i, 4, 10, QLatin1Char('0')),
                    .expiry = {2027, 10, 31},
                    .quantity = 5,
                    .price = 12.5,
                    .place = QStringLiteral("冷藏柜")});
    leader_department = int(immunology);
    leader = add_user(QStringLiteral("组长"), QStringLiteral("部门组长"), QStringLiteral("leader-pw"),
                      leader_department, QStringLiteral("免疫室"));
    // A checked order of the whole store, short of what it ordered, and a department's request
    // sent for checking.
    checked_order = purchasing::order_number(QStringLiteral("生成整库试剂"), QDateTime({2017, 3, 10}, {9, 30, 15}));
    for (int reagent : {kHepatitisB, kHepatitisC, kGlucose, int(sixty)})
      exec_ok(
          db(),
          "INSERT INTO 订单明细 (订单号, 下单时间, 试剂ID, 供应商ID, 序号, 转入库, 库存量, 拟采购量, 单价, 下单人员, "
          "审核, "
          "审核人, 审核时间, 订单类型, 到货数量) VALUES (?, '2017-03-10 09:30:15', ?, 1, ?, '1', 3, 120, "
          "10288065.7546, "
          "'管理员', '1', "
          "'管理员', '2017-03-10 10:00:00', '0', 100)",
          {checked_order, reagent, reagent});
    const qint64 request = db().insert(
        "INSERT INTO 部门订单表 (部门ID, 人员ID, 订单时间, 订单状态, 订单名称) VALUES (?, ?, '2017-03-10 10:20:30', ?, "
        "?)",
        {leader_department, leader, department::kOrderSubmitted,
         department::proposed_order_name(QStringLiteral("免疫室"), QDate(2017, 3, 10))});
    for (int reagent : {kHepatitisB, kGlucose, int(sixty)})
      exec_ok(db(), "INSERT INTO 部门订单明细 (部门订单ID, 试剂ID, 数量) VALUES (?, ?, 12)", {request, reagent});
    exec_ok(db(), "INSERT INTO 记录点名称 (部门ID, 名称, 责任人ID) VALUES (?, '冰箱1号', ?)",
            {leader_department, person});
    // A template of the purchase page with reagents linked to it.
    const qint64 module =
        db().insert("INSERT INTO 模块名称 (名称, 模块类型, 生成人员) VALUES ('乙肝五项', '自定义', '管理员')");
    for (int reagent : {kHepatitisB, kHepatitisC})
      exec_ok(db(), "INSERT INTO 关联 (试剂ID, 测试, 模块ID) VALUES (?, 100, ?)", {reagent, module});
    // And one of the departments'.
    const qint64 department_module =
        db().insert("INSERT INTO 模块名称 (名称, 模块类型, 生成人员) VALUES ('肝炎常规', '按部门', '组长')");
    exec_ok(db(), "INSERT INTO 关联 (试剂ID, 测试, 模块ID) VALUES (?, 100, ?)", {kHepatitisB, department_module});
    // The usage log names the reagents its rows are about.
    exec_ok(db(),
            "INSERT INTO 用户操作信息 (计算机名, 用户名, 操作时间, 操作事项, 操作类别) VALUES ('LAB-PC', '管理员', "
            "'2017-03-11 08:05:09', ?, '试剂出库')",
            {QStringLiteral("出库[") + QString::fromUtf8(kLongNames[0]) + QStringLiteral("]3盒")});
    // A long node of the log, whose rows far down number four digits.
    exec_ok(db(),
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1050) "
            "INSERT INTO 用户操作信息 (计算机名, 用户名, 操作时间, 操作事项, 操作类别) "
            "SELECT 'LAB-PC', '管理员', '2017-03-10 08:00:00', '登陆管理系统', '登陆退出' FROM n");
    // The department's own stock: a batch in date and one past it, for its warning window.
    for (const QDate& expiry : {QDate(2027, 10, 31), QDate(2017, 2, 28)})
      exec_ok(db(),
              "INSERT INTO 部门库存 (部门ID, 试剂ID, 批号, 有效期, 数量, 单价, 出库ID) VALUES (?, ?, ?, ?, 2, ?, 0)",
              {leader_department, kHepatitisB, QStringLiteral("BG2024-117-A00123456789-CX0917"), expiry, kBigPrice});
    const std::pair<const char*, QDate> department_batches[] = {{kSixtyCharacterBatch, QDate(2017, 4, 2)},
                                                                {kSixtyCharacterBatch, QDate(2017, 2, 28)},
                                                                {kLettersBatch, kLettersExpiry}};
    for (const auto& [batch, expiry] : department_batches)
      exec_ok(
          db(),
          "INSERT INTO 部门库存 (部门ID, 试剂ID, 批号, 有效期, 数量, 单价, 出库ID) VALUES (?, ?, ?, ?, 3, 856.5, 0)",
          {leader_department, sixty, QString::fromUtf8(batch), expiry});
  }

  // One stop of the walk: `root` as it shows now, then with its long lists scrolled to their ends.
  static void walk_stop(QWidget* root, const QString& where, QStringList& found) {
    ClipFinder finder(where);
    finder.walk(root);
    found << finder.found;
    take_screenshot(where);
    walk_scrolled(root, where, found);
  }

  // The lists shown in `top` that scroll (a tab's list may lie beside the tab control), scrolled
  // to their ends as a keeper scrolls them (down, then sideways too, then back up), and `top`
  // checked at each; then back at their tops.
  static void walk_scrolled(QWidget* top, const QString& where, QStringList& found) {
    QList<QScrollBar*> down, sideways;
    for (QTableView* view : top->findChildren<QTableView*>()) {
      if (!view->isVisible()) continue;
      if (view->verticalScrollBar()->maximum() > 0) down << view->verticalScrollBar();
      if (view->horizontalScrollBar()->maximum() > 0) sideways << view->horizontalScrollBar();
    }
    const auto check = [&](const QList<QScrollBar*>& bars, bool to_end, const QString& how) {
      if (bars.isEmpty()) return;
      for (QScrollBar* bar : bars) bar->setValue(to_end ? bar->maximum() : 0);
      ClipFinder scrolled(where + how);
      scrolled.walk(top);
      found << scrolled.found;
      take_screenshot(where + how);
    };
    check(down, true, QStringLiteral(" (scrolled to the end)"));
    check(sideways, true, QStringLiteral(" (scrolled to the end and sideways)"));
    check(down, false, QStringLiteral(" (scrolled sideways)"));
    for (QScrollBar* bar : down + sideways) bar->setValue(0);
  }

  // The record-point window and the reading window of the page's first point.
  void walk_climate_windows(labels_climate::ClimatePage& page, const QString& where, QStringList& found) {
    walk_modal([&] { page.bar_item_clicked(0, 0); }, where + QStringLiteral(" 记录点"), found);
    page.fill_record_point_folder();
    walk_modal([&] { page.bar_item_clicked(1, 0); }, where + QStringLiteral(" 温度记录"), found);
  }

  // Checks `root` as shown, then with the last slip or order of each tree chosen, and so for each
  // tab of every tab control shown, tabs within tabs too. The whole of `top` (`root` when none) is
  // checked each time: what a tab's tree chooses may show beside the tab control.
  void walk_tabs(QWidget* root, const QString& where, ClipFinder& finder, QWidget* top = nullptr) {
    if (!top) top = root;
    walk_with_trees(top, root, where, finder);
    for (QTabWidget* tabs : root->findChildren<QTabWidget*>()) {
      if (!tabs->isVisible() || !tabs->tabBar()->isVisible() || outer_tabs(tabs, root)) continue;
      const int was = tabs->currentIndex();
      for (int i = 0; i < tabs->count(); ++i) {
        tabs->setCurrentIndex(i);
        if (i != was) walk_tabs(tabs->widget(i), where + QStringLiteral(" / ") + tabs->tabText(i), finder, top);
      }
      tabs->setCurrentIndex(was);
    }
    finder.found.removeDuplicates();
  }
  // True when another tab control with tabs to click, between `root` and `tabs`, shows `tabs` on
  // one of its tabs (the windows' page controls hide theirs).
  static bool outer_tabs(const QWidget* tabs, const QWidget* root) {
    for (const QWidget* p = tabs->parentWidget(); p && p != root; p = p->parentWidget())
      if (auto* outer = qobject_cast<const QTabWidget*>(p); outer && outer->tabBar()->isVisible()) return true;
    return false;
  }

  // Opens every branch (their children are read on opening), then picks the last item, if any.
  static bool choose_last_item(platform::Tree& tree) {
    for (int i = 0; i < tree.count_items() && i < 400; ++i)
      if (tree.child_count(i) > 0) tree.open_item(i);
    if (tree.count_items() == 0) return false;
    tree.set_current_item(tree.count_items() - 1);
    return true;
  }

  // Checks `top`, then chooses the last item of each tree of `scope` and checks `top` again.
  void walk_with_trees(QWidget* top, QWidget* scope, const QString& where, ClipFinder& finder) {
    ClipFinder plain(where);
    plain.walk(top);
    finder.found << plain.found;
    take_screenshot(where);
    walk_scrolled(top, where, finder.found);
    // The lists scrolled two pages down and sideways to the end: one that the chosen item fills
    // anew starts at its first row and left edge.
    struct Scrolled {
      QPointer<platform::Grid> grid;
      QMetaObject::Connection refill;
      std::shared_ptr<bool> refilled = std::make_shared<bool>(false);
    };
    std::vector<Scrolled> lists;
    for (platform::Grid* grid : top->findChildren<platform::Grid*>()) {
      if (!grid->isVisible()) continue;
      QScrollBar* down = grid->verticalScrollBar();
      down->setValue(std::min(2 * down->pageStep(), down->maximum()));
      grid->horizontalScrollBar()->setValue(grid->horizontalScrollBar()->maximum());
      Scrolled list{grid, {}};
      list.refill = QObject::connect(grid->model(), &QAbstractItemModel::modelReset,
                                     [refilled = list.refilled] { *refilled = true; });
      lists.push_back(std::move(list));
    }
    bool chosen = false;
    for (platform::Tree* tree : scope->findChildren<platform::Tree*>())
      if (tree->isVisible() && choose_last_item(*tree)) chosen = true;
    QApplication::processEvents();
    for (const Scrolled& list : lists) {
      QObject::disconnect(list.refill);
      if (!list.grid || !*list.refilled) continue;
      if (list.grid->rowAt(0) > 0 || list.grid->horizontalScrollBar()->value() > 0)
        finder.found << QStringLiteral("%1 (last item chosen) | %2 | the new list opens at row %3, %4 px sideways")
                            .arg(where, list.grid->objectName())
                            .arg(list.grid->rowAt(0) + 1)
                            .arg(list.grid->horizontalScrollBar()->value());
    }
    for (const Scrolled& list : lists) {
      if (!list.grid) continue;
      list.grid->verticalScrollBar()->setValue(0);
      list.grid->horizontalScrollBar()->setValue(0);
    }
    if (!chosen) return;
    ClipFinder slips(where + QStringLiteral(" (last item chosen)"));
    slips.walk(top);
    finder.found << slips.found;
    take_screenshot(where + QStringLiteral(" (last item chosen)"));
    walk_scrolled(top, where + QStringLiteral(" (last item chosen)"), finder.found);
  }

  // The modal windows a menu item or button opens: each is shown, filled by `prepare` when given,
  // and checked, then closed.
  void walk_modal(const std::function<void()>& open, const QString& where, QStringList& found,
                  const std::function<void(QDialog&)>& prepare = {}) {
    bool opened = false;
    desktop->modal_handlers.push_back([&](QDialog& d) {
      opened = true;
      d.show();
      EXPECT_TRUE(QTest::qWaitForWindowExposed(&d, kPatienceMs)) << where.toStdString();
      if (prepare) prepare(d);
      const QString name =
          where + QStringLiteral(" (") + QString::fromLatin1(d.metaObject()->className()) + QStringLiteral(")");
      ClipFinder finder(name);
      walk_tabs(&d, name, finder);
      found << finder.found;
      d.hide();
    });
    open();
    EXPECT_TRUE(opened) << where.toStdString();
    desktop->modal_handlers.clear();
    desktop->message_answers.clear();
  }

  // Walks the dialog the settings menu's item opens, `prepare` readying it first.
  void walk_settings_item(shell::MainWindow& window, const QString& item, const QString& where, QStringList& found,
                          const std::function<void(QDialog&)>& prepare = {}) {
    QAction* action = window.settings_menu()->findChild<QAction*>(item);
    ASSERT_NE(action, nullptr) << item.toStdString();
    walk_modal([action] { action->trigger(); }, where, found, prepare);
  }

  // Walks the usage log opened at the node, `check` looking at the rows it lists first.
  void walk_usage_log(shell::MainWindow& window, const QString& node, QStringList& found,
                      const std::function<void(admin::UsageLogWindow&)>& check) {
    walk_settings_item(window, QStringLiteral("软件使用日志"), QStringLiteral("软件使用日志 (%1)").arg(node), found,
                       [&](QDialog& d) {
                         auto& log = dynamic_cast<admin::UsageLogWindow&>(d);
                         for (int i = 0; i < log.树型框_软件日志->count_items(); ++i)
                           if (log.树型框_软件日志->item_caption(i) == node) log.树型框_软件日志->set_current_item(i);
                         check(log);
                       });
  }

  // The store window shown as after a login, without the warning window the login opens.
  static void open_store_window(std::unique_ptr<shell::MainWindow>& window) {
    window = std::make_unique<shell::MainWindow>();
    ASSERT_TRUE(window->main_window_created());
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get(), kPatienceMs));
    close_start_up_warnings(*window);
  }

  // The session in the leader's department, as the leader's login leaves it.
  void in_leaders_department() {
    core::session().current_department_id = leader_department;
    core::session().current_department_name = QStringLiteral("免疫室");
  }

  // The department's main window shown as after its leader's login, without the warning window
  // the login opens.
  void open_department_window_as_leader(std::unique_ptr<shell::DepartmentMainWindow>& window) {
    core::session().current_user_id = QString::number(leader);
    core::session().current_user_name = QStringLiteral("组长");
    in_leaders_department();
    window = std::make_unique<shell::DepartmentMainWindow>();
    ASSERT_TRUE(window->department_main_window_created());
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get(), kPatienceMs));
    close_start_up_warnings(*window);
  }

  // The warning window a login opens is walked where its menu item opens it.
  static void close_start_up_warnings(QWidget& window) {
    for (QDialog* warning : window.findChildren<QDialog*>())
      if (qobject_cast<stock::WarningWindow*>(warning) || qobject_cast<stock::DepartmentWarningWindow*>(warning))
        warning->close();
    QApplication::processEvents();
  }

  // The reagent editor with the reagent of the sixty-character name found by its search, key by
  // key: each box it fills shows the start of its text.
  void search_the_longest_reagent(QDialog& d, QStringList& found) {
    auto* editor = qobject_cast<catalogue::ReagentEditorWindow*>(&d);
    ASSERT_NE(editor, nullptr);
    const QString code = db().scalar("SELECT 拼音代码 FROM 试剂信息表 WHERE 试剂ID = ?", {sixty}).toString();
    ASSERT_FALSE(code.isEmpty());
    // The search looks in the group chosen in the tree: the reagent's own.
    platform::Tree& groups = *editor->树型框_试剂信息;
    for (int i = 0; i < groups.count_items(); ++i)
      if (groups.item_caption(i).startsWith(QString::fromUtf8(kLongGroup))) groups.set_current_item(i);
    editor->编辑框_拼音检索->setFocus();
    QTest::keyClicks(editor->编辑框_拼音检索, code.left(10));
    // Another reagent may come first among those found: the keeper picks the one sought.
    platform::Grid& listed = *editor->高级表格_试剂信息;
    for (int r = 1; r < listed.row_count(); ++r)
      if (listed.cell_text(r, 1) == QString::fromUtf8(kSixtyCharacterName) && r != listed.current_row())
        listed.select_cell(r, 1);
    ASSERT_EQ(editor->编辑框_试剂名称->text(), QString::fromUtf8(kSixtyCharacterName)) << code.toStdString();
    for (QLineEdit* box : {editor->编辑框_试剂名称, editor->编辑框_拼音代码, editor->编辑框_试题规格,
                           editor->编辑框_批准文号, editor->编辑框_注册证号, editor->组合框_生产厂家->lineEdit()}) {
      if (!box || box->cursorPosition() == 0) continue;
      const int room = box->contentsRect().width() - 4 - 2 * box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth);
      if (box->fontMetrics().horizontalAdvance(box->text()) > room)
        found
            << QStringLiteral("试剂信息库 (智能检索) | %1 | \"%2\" shows its end").arg(box->objectName(), box->text());
    }
  }

  // A template window with its last template chosen and reagents of a long name found to link.
  static void find_template_candidates(QDialog& d) {
    auto* window = qobject_cast<purchasing::TemplateLinkWindow*>(&d);
    ASSERT_NE(window, nullptr);
    choose_last_item(*window->树型框_模块名称);
    window->编辑框1->setText(QStringLiteral("肝炎病毒"));
    ASSERT_GT(window->高级表格_侯选->row_count(), 1);
  }

  // Each item of `tree` below its root in turn, its list first scrolled two pages down and
  // sideways as far as it goes: the new list starts at its first row and left edge, and each row of
  // its first screen shows what it is read by together.
  static void walk_warning_lists(QWidget& window, platform::Tree& tree, platform::Grid& grid, const QString& where,
                                 QStringList& found) {
    for (int i = 0; i < tree.count_items(); ++i) {
      if (tree.item_depth(i) < 2) continue;
      QScrollBar* down = grid.verticalScrollBar();
      down->setValue(std::min(2 * down->pageStep(), down->maximum()));
      grid.horizontalScrollBar()->setValue(grid.horizontalScrollBar()->maximum());
      tree.set_current_item(i);
      const QString list = where + QStringLiteral(" / ") + tree.item_caption(i);
      ClipFinder finder(list);
      finder.walk(&window);
      found << finder.found;
      take_screenshot(list);
      if (grid.rowAt(0) > 0 || grid.horizontalScrollBar()->value() > 0)
        found << QStringLiteral("%1 | the new list opens at row %2, %3 px sideways")
                     .arg(list)
                     .arg(grid.rowAt(0) + 1)
                     .arg(grid.horizontalScrollBar()->value());
      rows_read_together(grid, list, found);
      // And so does each screen of rows down the list, as the columns follow the rows in view.
      for (int top = down->pageStep(); top < down->maximum() + down->pageStep(); top += down->pageStep()) {
        down->setValue(std::min(top, down->maximum()));
        QApplication::processEvents();
        rows_read_together(grid, list + QStringLiteral(" (row %1)").arg(grid.rowAt(0) + 1), found);
      }
      down->setValue(0);
    }
  }

  // The tool tip `widget` shows when the mouse rests at `at`; empty when none.
  static QString tip_at(QWidget& widget, const QPoint& at) {
    QToolTip::hideText();  // a tip fades out: the last one gone first
    for (int waited = 0; QToolTip::isVisible() && waited < 2000; waited += 20) QTest::qWait(20);
    QHelpEvent help(QEvent::ToolTip, at, widget.mapToGlobal(at));
    QApplication::sendEvent(&widget, &help);
    const QString tip = QToolTip::isVisible() ? QToolTip::text() : QString();
    QToolTip::hideText();
    return tip;
  }

  // A warning row is read by its name with its batch, expiry and quantity (or a certificate's
  // expiry): these columns lie in view, their texts whole but for a long name, which is cut and
  // shows whole as its tip, still showing where names of one kind part.
  static void rows_read_together(const platform::Grid& grid, const QString& where, QStringList& found,
                                 bool names_part = true) {
    static const QStringList names = {"试剂名称", "生产厂家", "供应商名称"};
    static const QStringList read_by = {"批号", "有效期", "数量", "库存", "缺货数量", "证书效期", "证件效期"};
    const int width = grid.viewport()->width();
    const int margin = grid.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &grid) + 1;
    int name = -1;
    QList<int> columns;
    for (int c = 0; c < grid.column_count(); ++c) {
      const QString heading = grid.cell_text(0, c).remove(QLatin1Char(' '));
      if (name < 0 && names.contains(heading))
        name = c;
      else if (!read_by.contains(heading))
        continue;
      columns << c;
      const int left = grid.columnViewportPosition(c);
      if (grid.isColumnHidden(c) || left < 0 || left + grid.columnWidth(c) > width)
        found << QStringLiteral("%1 | column \"%2\" lies at %3-%4, out of the list's %5 px")
                     .arg(where, heading)
                     .arg(left)
                     .arg(left + grid.columnWidth(c))
                     .arg(width);
    }
    if (name < 0) found << where + QStringLiteral(" | no name column");
    const int shared_start = grid.fontMetrics().horizontalAdvance(QString::fromUtf8(kLongNames[0]).left(12));
    // On the least screen served (960 px wide) a name may be cut before its twelfth character, as
    // long as a cut name shows whole as its tip (the first cut one in view is tried: a tip takes
    // its time to fade).
    const bool least_screen = grid.screen()->availableGeometry().width() < 1024;
    const bool names_narrow = names_part && name >= 0 && grid.row_count() > 1 && grid.columnWidth(name) < shared_start;
    if (names_narrow && !least_screen)
      found << QStringLiteral("%1 | the names' column is %2 px, narrower than twelve characters")
                   .arg(where)
                   .arg(grid.columnWidth(name));
    int last = grid.rowAt(grid.viewport()->height() - 1);
    if (last < 0) last = grid.model()->rowCount() - 1;
    for (int r = std::max(grid.rowAt(0), 0); names_narrow && least_screen && r <= last; ++r) {
      const QModelIndex cell = grid.model()->index(r, name);
      if (!platform::text_cut(grid, cell)) continue;
      const QString tip = tip_at(*grid.viewport(), grid.visualRect(cell).center());
      if (tip != cell.data().toString())
        found << QStringLiteral("%1 | row %2 | the cut name \"%3\" shows \"%4\" as its tip")
                     .arg(where)
                     .arg(r + 1)
                     .arg(cell.data().toString(), tip);
      break;
    }
    for (int r = std::max(grid.rowAt(0), 0); r <= last; ++r) {
      for (const int c : columns) {
        if (c == name) continue;
        const QString text = grid.model()->index(r, c).data().toString();
        const int needed = grid.fontMetrics().horizontalAdvance(text) + 2 * margin;
        if (needed > grid.columnWidth(c))
          found << QStringLiteral("%1 | row %2 | \"%3\" needs %4 px, has %5")
                       .arg(where)
                       .arg(r + 1)
                       .arg(text)
                       .arg(needed)
                       .arg(grid.columnWidth(c));
      }
    }
  }

  int leader_department = 0;
  int leader = 0;
  qint64 sixty = 0;  // the reagent of the sixty-character name
  QString checked_order;  // of the whole store, short of what it ordered
  std::unique_ptr<TaskBar> task_bar;
};

TEST_F(ScreenWalkTest, TheStoreWindowShowsEveryCaptionAndValueWhole) {
  core::session().unit_name = QString::fromUtf8(kLongUnit);
  std::unique_ptr<shell::MainWindow> window;
  ASSERT_NO_FATAL_FAILURE(open_store_window(window));
  QStringList found;
  // Who is logged in shows whatever the unit's name; the whole text is the tip.
  const QString user = QStringLiteral("[") + core::session().current_user_name + QStringLiteral("]");
  EXPECT_TRUE(window->透明标签_当前用户->text().endsWith(user)) << window->透明标签_当前用户->text().toStdString();
  EXPECT_EQ(window->透明标签_当前用户->toolTip(), QStringLiteral("当前用户：") + QString::fromUtf8(kLongUnit) + user);
  for (const char* name : {"标签_试剂入库", "标签_试剂出库", "标签_试剂报损", "标签_试剂采购", "标签_报表查询",
                           "标签_条码打印", "标签_温度湿度"}) {
    auto* label = window->findChild<QLabel*>(QString::fromUtf8(name));
    ASSERT_NE(label, nullptr) << name;
    QTest::mouseClick(label, Qt::LeftButton);
    ClipFinder finder(QString::fromUtf8(name));
    walk_tabs(window.get(), QString::fromUtf8(name), finder);
    found << finder.found;
  }
  // The query page's sub-pages, chosen by its radio buttons.
  QTest::mouseClick(window->findChild<QLabel*>(QStringLiteral("标签_报表查询")), Qt::LeftButton);
  queries::QueryPage* query = window->query_page();
  for (QRadioButton* kind :
       {query->单选框_入库查询, query->单选框_出库查询, query->单选框_报损查询, query->单选框_库存查询,
        query->单选框_总账查询, query->单选框_试剂台账, query->单选框_图文报表}) {
    QTest::mouseClick(kind, Qt::LeftButton);
    ClipFinder finder(QStringLiteral("标签_报表查询 / ") + kind->text());
    walk_tabs(window.get(), QStringLiteral("标签_报表查询 / ") + kind->text(), finder);
    found << finder.found;
  }
  for (const char* item : {"警示窗口", "试剂信息一览", "软件使用日志", "软件选项", "用户管理", "软件常见问题解答",
                           "软件版本信息", "供应商设置", "生产厂家设置", "基础字段设置"}) {
    walk_settings_item(*window, QString::fromUtf8(item), QString::fromUtf8(item), found);
  }
  // The usage log's long node, read to its end and scrolled down to rows of four-digit numbers.
  walk_usage_log(*window, QStringLiteral("登陆退出"), found, [](admin::UsageLogWindow& log) {
    while (log.log_model().canFetchMore()) log.log_model().fetchMore();
    ASSERT_EQ(log.log_model().rowCount(), 1050);
  });
  // The reagent editor, the longest reagent reached through its search.
  walk_settings_item(*window, QStringLiteral("试剂信息库"), QStringLiteral("试剂信息库"), found,
                     [&](QDialog& d) { search_the_longest_reagent(d, found); });
  purchasing::PurchasePage* purchase = window->purchase_page();
  QTest::mouseClick(window->findChild<QLabel*>(QStringLiteral("标签_试剂采购")), Qt::LeftButton);
  for (QPushButton* button : {purchase->按钮_订单整合, purchase->按钮_部门订单审核})
    walk_modal([button] { button->click(); }, button->objectName(), found);
  // The order's shortage registration.
  walk_modal([&] { purchasing::open_shortage_registration(window.get(), checked_order); }, QStringLiteral("缺货登记"),
             found);
  walk_modal([purchase] { purchase->按钮_订单模块->click(); }, QStringLiteral("按钮_订单模块"), found,
             find_template_candidates);
  walk_modal([purchase] { purchase->order_generation_toolbar(0); }, QStringLiteral("添加试剂"), found);
  // The order receiving window, and the listing of a receiving slip to issue whole.
  QTest::mouseClick(window->findChild<QLabel*>(QStringLiteral("标签_试剂入库")), Qt::LeftButton);
  walk_modal([&] { window->inbound_page()->按钮_订单转入库->click(); }, QStringLiteral("按钮_订单转入库"), found);
  QTest::mouseClick(window->findChild<QLabel*>(QStringLiteral("标签_试剂出库")), Qt::LeftButton);
  issuing::IssuingPage* issuing = window->issuing_page();
  issuing->组合框_出库模式->set_current_index(1);
  issuing->switch_issue_mode();
  issuing->fill_receiving_slip_numbers();
  issuing->组合框_批量出库->set_current_index(0);
  issuing->list_batch_issue_lines();
  walk_stop(issuing, QStringLiteral("标签_试剂出库 (批量出库)"), found);
  // Amounts of ten digits in the entry boxes: typed on the receiving page, a batch of the dearest
  // reagent chosen on the issuing and loss pages.
  QTest::mouseClick(window->findChild<QLabel*>(QStringLiteral("标签_试剂入库")), Qt::LeftButton);
  receiving::InboundPage* inbound = window->inbound_page();
  inbound->编辑框_试剂名称拼音->setText(QStringLiteral("肝炎病毒"));
  ASSERT_GT(inbound->高级表格_检索->row_count(), 1);
  inbound->编辑框_数量->setText(QStringLiteral("1000000"));
  inbound->编辑框_单价->setText(QStringLiteral("1234.5"));
  walk_stop(inbound, QStringLiteral("标签_试剂入库 (金额)"), found);
  QTest::mouseClick(window->findChild<QLabel*>(QStringLiteral("标签_试剂出库")), Qt::LeftButton);
  issuing->组合框_出库模式->set_current_index(0);
  issuing->switch_issue_mode();
  issuing->编辑框_出库试剂拼音检索->setText(QStringLiteral("乙型肝炎病毒表面抗原定量"));
  ASSERT_TRUE(issuing->高级表格_出库检索->select_cell(1, 2));
  walk_stop(issuing, QStringLiteral("标签_试剂出库 (金额)"), found);
  QTest::mouseClick(window->findChild<QLabel*>(QStringLiteral("标签_试剂报损")), Qt::LeftButton);
  issuing::LossPage* loss = window->loss_page();
  loss->编辑框_报损试剂拼音检索->setText(QStringLiteral("乙型肝炎病毒表面抗原定量"));
  ASSERT_TRUE(loss->高级表格_报损检索->select_cell(1, 2));
  walk_stop(loss, QStringLiteral("标签_试剂报损 (金额)"), found);
  // The stock query's list of every batch.
  QTest::mouseClick(window->findChild<QLabel*>(QStringLiteral("标签_报表查询")), Qt::LeftButton);
  QTest::mouseClick(query->单选框_库存查询, Qt::LeftButton);
  platform::Tree* stock_views = query->树型框_库存查询;
  for (int i = 0; i < stock_views->count_items(); ++i)
    if (stock_views->item_caption(i) == QStringLiteral("全部库存试剂[明细]")) stock_views->set_current_item(i);
  walk_stop(window.get(), QStringLiteral("标签_报表查询 / 全部库存试剂[明细]"), found);
  // Two pages down that list, the batches of one place are chosen: they start at their first row.
  auto* stock_list = window->findChild<platform::Grid*>(QStringLiteral("高级表格_库存查询"));
  ASSERT_NE(stock_list, nullptr);
  QScrollBar* down = stock_list->verticalScrollBar();
  ASSERT_GT(down->maximum(), 2 * down->pageStep());
  down->setValue(2 * down->pageStep());
  query->高级选择夹_库存查询->setCurrentIndex(1);
  for (int i = 0; i < stock_views->count_items(); ++i)
    if (stock_views->item_caption(i) == QStringLiteral("按存放地点查询")) stock_views->open_item(i);
  const QString caption = query->标签_查询库存信息->text();
  for (int i = 0; i < stock_views->count_items(); ++i)
    if (stock_views->item_caption(i) == QStringLiteral("冷藏柜")) stock_views->set_current_item(i);
  QApplication::processEvents();
  ASSERT_NE(query->标签_查询库存信息->text(), caption);
  ASSERT_GT(down->maximum(), 2 * down->pageStep()) << "the place's batches fill pages too";
  EXPECT_EQ(stock_list->rowAt(0), 0);
  EXPECT_EQ(down->value(), 0);
  query->高级选择夹_库存查询->setCurrentIndex(0);
  QTest::mouseClick(window->findChild<QLabel*>(QStringLiteral("标签_温度湿度")), Qt::LeftButton);
  auto* climate = window->findChild<labels_climate::ClimatePage*>();
  ASSERT_NE(climate, nullptr);
  walk_climate_windows(*climate, QStringLiteral("标签_温度湿度"), found);
  // The exit window, left without leaving.
  walk_modal([&] { window->图形按钮_关闭->click(); }, QStringLiteral("图形按钮_关闭"), found);
  EXPECT_TRUE(found.isEmpty()) << found.join(QLatin1Char('\n')).toStdString();
}

// One name of sixty characters among the expired batches: every row, its own too, shows name,
// batch, expiry and quantity side by side in a window as wide as the screen.
TEST_F(ScreenWalkTest, TheWarningWindowShowsALongNameWithoutPushingTheOtherRowsAside) {
  StoreSeed seed(db());
  const qint64 long_named = seed.reagent({.name = QString::fromUtf8(kSixtyCharacterName),
                                          .spec = QString::fromUtf8(kLongSpec),
                                          .group = QStringLiteral("免疫"),
                                          .maker = 1});
  const qint64 short_named = seed.reagent({.name = QStringLiteral("总蛋白测定试剂盒"),
                                           .spec = QStringLiteral("2×50ml"),
                                           .group = QStringLiteral("生化"),
                                           .maker = 1});
  for (int i = 0; i < 30; ++i)
    seed.receive({.reagent = i == 0 ? long_named : short_named,
                  .supplier = kSupplierJia,
                  .slip = QStringLiteral("[入]20170311-004"),
                  .batch = QStringLiteral("EXP-%1").arg(i, 4, 10, QLatin1Char('0')),
                  .expiry = QDate(2017, 1, 1).addDays(i),
                  .quantity = 2,
                  .price = 35.5,
                  .place = QStringLiteral("冷藏柜")});
  stock::WarningWindow window;
  ASSERT_TRUE(window.connected());
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, kPatienceMs));
  const QRect screen = window.screen()->availableGeometry();
  EXPECT_GT(window.width(), 820);
  EXPECT_LE(window.width(), screen.width());
  const QSizeGrip* grip = window.findChild<QSizeGrip*>();
  ASSERT_NE(grip, nullptr) << "the window can be widened by its corner";
  EXPECT_TRUE(grip->isVisible());
  platform::Grid& grid = *window.高级表格1;
  platform::Tree& tree = *window.树型框_警示信息;
  auto choose = [&tree](const QString& start) {
    for (int i = 0; i < tree.count_items(); ++i)
      if (tree.item_caption(i).startsWith(start)) tree.set_current_item(i);
  };
  // A list seen scrolled sideways gives way to a new one at its left edge.
  choose(QStringLiteral("近效试剂"));
  grid.horizontalScrollBar()->setValue(grid.horizontalScrollBar()->maximum());
  choose(QStringLiteral("失效试剂"));
  QStringList found;
  walk_stop(&window, QStringLiteral("警示窗口 (名称六十字)"), found);
  EXPECT_EQ(grid.horizontalScrollBar()->value(), 0);
  int long_row = -1;
  for (int r = 1; r < grid.row_count(); ++r)
    if (grid.cell_text(r, 1) == QString::fromUtf8(kSixtyCharacterName)) long_row = r;
  ASSERT_GT(long_row, 0);
  const QModelIndex long_cell = grid.model()->index(long_row - 1, 1);
  grid.scrollTo(long_cell);
  walk_stop(&window, QStringLiteral("警示窗口 (名称六十字在列表中)"), found);
  // Among the short names again, each row's name, batch, expiry and quantity lie in view together.
  const int far_row = long_row - 1 < grid.rowCount() / 2 ? grid.rowCount() - 1 : 0;
  grid.scrollTo(grid.model()->index(far_row, 1));
  QApplication::processEvents();
  ASSERT_TRUE(grid.visualRect(long_cell).bottom() < 0 || grid.visualRect(long_cell).top() > grid.viewport()->height());
  for (int c = 0; c < grid.column_count(); ++c) {
    const QString heading = grid.cell_text(0, c).remove(QLatin1Char(' '));
    if (!QStringList({"试剂名称", "批号", "有效期", "数量"}).contains(heading)) continue;
    const int right = grid.columnViewportPosition(c) + grid.columnWidth(c);
    EXPECT_LE(right, grid.viewport()->width()) << heading.toStdString();
  }
  // Widened, the window gives its list the room.
  const int list_was = grid.width();
  window.resize(window.width() + 100, window.height());
  QApplication::processEvents();
  EXPECT_EQ(grid.width(), list_was + 100);
  EXPECT_TRUE(found.isEmpty()) << found.join(QLatin1Char('\n')).toStdString();
}

// Both warning windows as they open on this screen, every list of every tab with the sixty-character
// name and its thirty-character batch among its rows.
TEST_F(ScreenWalkTest, EveryWarningListShowsEachRowsNameBatchExpiryAndQuantityTogether) {
  // Lists of pages, in the store and in the department, to scroll before the next list comes; a
  // long name among the reagents above their upper limit and among those out of stock.
  StoreSeed seed(db());
  exec_ok(db(), "UPDATE 试剂信息表 SET 上限 = 1 WHERE 试剂ID = ?", {sixty});
  const qint64 none_left =
      seed.reagent({.name = QString::fromUtf8(kSixtyCharacterName).chopped(1) + QStringLiteral("二"),
                    .spec = QString::fromUtf8(kLongSpec),
                    .group = QString::fromUtf8(kLongGroup),
                    .maker = 1,
                    .approval = QString::fromUtf8(kLongApproval)});
  exec_ok(
      db(),
      "INSERT INTO 部门库存 (部门ID, 试剂ID, 批号, 有效期, 数量, 单价, 出库ID) VALUES (?, ?, ?, '2027-10-31', 0, 5, 0)",
      {leader_department, none_left, QString::fromUtf8(kSixtyCharacterBatch)});
  for (int i = 0; i < 30; ++i) {
    for (const QDate& expiry : {QDate(2017, 1, 1).addDays(i), QDate(2017, 3, 20).addDays(i)}) {
      const QString batch = QStringLiteral("HC-%1").arg(expiry.toString(QStringLiteral("yyyyMMdd")));
      seed.receive({.reagent = kHepatitisC,
                    .supplier = kSupplierJia,
                    .slip = QStringLiteral("[入]20170311-004"),
                    .batch = batch,
                    .expiry = expiry,
                    .quantity = 2,
                    .price = 35.5,
                    .place = QStringLiteral("冷藏柜")});
      exec_ok(db(),
              "INSERT INTO 部门库存 (部门ID, 试剂ID, 批号, 有效期, 数量, 单价, 出库ID) VALUES (?, ?, ?, ?, 1, 35.5, 0)",
              {leader_department, kHepatitisC, batch, expiry});
    }
  }
  QStringList found;
  stock::WarningWindow store;
  ASSERT_TRUE(store.connected());
  store.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&store, kPatienceMs));
  const std::pair<platform::Tree*, platform::Grid*> tabs[] = {{store.树型框_警示信息, store.高级表格1},
                                                              {store.树型框_缺货警示, store.高级表格_订单缺货},
                                                              {store.树型框_证书过期, store.高级表格_证件过期}};
  QTabWidget& pages = *store.高级选择夹_警示信息;
  for (int tab = 0; tab < pages.count(); ++tab) {
    pages.setCurrentIndex(tab);
    walk_warning_lists(store, *tabs[tab].first, *tabs[tab].second,
                       QStringLiteral("警示窗口 / ") + pages.tabText(tab).trimmed(), found);
  }
  store.close();
  in_leaders_department();
  stock::DepartmentWarningWindow department;
  ASSERT_TRUE(department.connected());
  department.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&department, kPatienceMs));
  walk_warning_lists(department, *department.树型框_警示信息, *department.高级表格1, QStringLiteral("警示窗口 (部门)"),
                     found);
  EXPECT_TRUE(found.isEmpty()) << found.join(QLatin1Char('\n')).toStdString();
}

TEST_F(ScreenWalkTest, TheDepartmentWindowShowsEveryCaptionAndValueWhole) {
  std::unique_ptr<shell::DepartmentMainWindow> window;
  ASSERT_NO_FATAL_FAILURE(open_department_window_as_leader(window));
  QStringList found;
  for (QLabel* label : {window->标签_申领入库, window->标签_耗损出库, window->标签_库存查询, window->标签_采购订单,
                        window->标签_温度记录}) {
    QTest::mouseClick(label, Qt::LeftButton);
    ClipFinder finder(label->objectName());
    walk_tabs(window.get(), label->objectName(), finder);
    found << finder.found;
  }
  // The department's own batches, each list of them: a row shows its name with its batch, expiry
  // and quantity, however long the name and the batch.
  QTest::mouseClick(window->标签_库存查询, Qt::LeftButton);
  auto* stock_page = window->findChild<department::DepartmentStockPage*>();
  ASSERT_NE(stock_page, nullptr);
  platform::Tree& stock_tree = *stock_page->树型框_部门库存;
  for (int i = 0; i < stock_tree.count_items(); ++i) {
    const QString list = stock_tree.item_caption(i);
    if (!QStringList({"全部库存试剂[明细]", "已过期试剂", "将失效试剂"}).contains(list)) continue;
    stock_tree.set_current_item(i);
    const QString where = QStringLiteral("标签_库存查询 / ") + list;
    ClipFinder finder(where);
    finder.walk(stock_page);
    found << finder.found;
    take_screenshot(where);
    rows_read_together(*stock_page->高级表格_部门库存表, where, found);
    QScrollBar* down = stock_page->高级表格_部门库存表->verticalScrollBar();
    down->setValue(down->maximum());
    QApplication::processEvents();
    rows_read_together(*stock_page->高级表格_部门库存表, where + QStringLiteral(" (scrolled to the end)"), found);
  }
  // The issue page's summary of the slip in hand, beside the button that opens the slip list.
  QTest::mouseClick(window->标签_耗损出库, Qt::LeftButton);
  auto* issue = window->findChild<department::ConsumptionIssuePage*>();
  ASSERT_NE(issue, nullptr);
  issue->show_issue_slip_lines();
  ASSERT_FALSE(issue->findChild<QLabel*>(QStringLiteral("标签_出库成功提示"))->text().isEmpty());
  walk_stop(issue, QStringLiteral("标签_耗损出库 (出库单号)"), found);
  // A batch of ten-digit price chosen to issue.
  issue->编辑框_出库拼音检索->setText(QStringLiteral("乙型肝炎病毒表面抗原定量"));
  ASSERT_TRUE(issue->高级表格_出库候选表->select_cell(1, 2));
  walk_stop(issue, QStringLiteral("标签_耗损出库 (金额)"), found);
  for (QAction* action : window->settings_menu()->actions())
    walk_modal([action] { action->trigger(); }, action->objectName(), found);
  // The password window (the administrator changes his in the users window instead).
  walk_modal([&] { QTest::mouseClick(window->透明标签_用户信息, Qt::LeftButton); }, QStringLiteral("透明标签_用户信息"),
             found);
  QTest::mouseClick(window->标签_采购订单, Qt::LeftButton);
  QAction* templates = window->findChild<QAction*>(QStringLiteral("进行采购订单维护窗口"));
  ASSERT_NE(templates, nullptr);
  walk_modal([templates] { templates->trigger(); }, templates->objectName(), found, find_template_candidates);
  // Reagents found to order.
  auto* order_page = window->findChild<department::DepartmentOrderPage*>();
  ASSERT_NE(order_page, nullptr);
  choose_last_item(*order_page->树型框_采购);
  order_page->编辑框_采购检索->setText(QStringLiteral("肝炎病毒"));
  ASSERT_GT(order_page->高级表格_采购检索->row_count(), 1);
  walk_stop(order_page, QStringLiteral("标签_采购订单 (检索)"), found);
  QTest::mouseClick(window->标签_温度记录, Qt::LeftButton);
  walk_climate_windows(*window->climate_page(), QStringLiteral("标签_温度记录"), found);
  EXPECT_TRUE(found.isEmpty()) << found.join(QLatin1Char('\n')).toStdString();
}

// A message of the settings window opens over it, however the window manager places boxes of a
// frameless window, the restore question too, whose text wraps onto a second line: the program's
// own message boxes, not the test's scripted ones.
TEST_F(ScreenWalkTest, TheSettingsWindowsMessagesOpenOverIt) {
  std::unique_ptr<shell::MainWindow> window;
  open_store_window(window);
  QAction* settings = window->settings_menu()->findChild<QAction*>(QStringLiteral("软件选项"));
  ASSERT_NE(settings, nullptr);
  const std::pair<const char*, std::function<void(admin::SettingsWindow&)>> asks[] = {
      {"单位名称", [](admin::SettingsWindow& w) { w.按钮_保存单位名称->click(); }},
      {"数据恢复", [](admin::SettingsWindow& w) {
         w.编辑框_数据恢复路径->setText(QDir::tempPath() + QStringLiteral("/备份.bak"));
         w.超级按钮_数据恢复->click();
       }}};
  for (const auto& [what, ask] : asks) {
    SCOPED_TRACE(what);
    platform::install_desktop(platform::make_qt_desktop());
    desktop = nullptr;
    QRect settings_at, box_at;
    QTimer::singleShot(0, [&] {
      auto* opened = qobject_cast<admin::SettingsWindow*>(QApplication::activeModalWidget());
      if (!opened) return;
      EXPECT_TRUE(QTest::qWaitForWindowExposed(opened, kPatienceMs));
      settings_at = opened->frameGeometry();
      QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box) {
          EXPECT_TRUE(QTest::qWaitForWindowExposed(box, kPatienceMs));
          QTest::qWait(200);  // the window manager's placing, if it places the box itself
          box_at = box->frameGeometry();
          box->reject();
        }
      });
      ask(*opened);
      opened->reject();
    });
    settings->trigger();
    desktop = &install_scripted_desktop();
    ASSERT_TRUE(settings_at.isValid());
    ASSERT_TRUE(box_at.isValid()) << "no message box";
    EXPECT_LE(std::abs(box_at.center().x() - settings_at.center().x()), 2) << box_at.x() << "," << box_at.y();
    EXPECT_LE(std::abs(box_at.center().y() - settings_at.center().y()), 20) << box_at.x() << "," << box_at.y();
  }
}

// Each login that warns (the administrator's with the start-up switch on, a department leader's
// whose department holds expired stock): the warning window is the active window, above the one
// the login opened, once the window manager has placed both.
TEST_F(ScreenWalkTest, TheStartUpWarningWindowComesUpActiveAboveTheWindowItWarnsIn) {
  exec_ok(db(), "UPDATE KZXX SET JSCK = ? WHERE ID = 1",
          {platform::encrypt_text(schema::kStartupWarningOn, kTestSettingsKey)});
  ASSERT_TRUE(core::store_user_password(db(), 1, QStringLiteral("admin-pw")));
  const struct {
    const char* user;
    const char* password;
  } logins[] = {{"管理员", "admin-pw"}, {"组长", "leader-pw"}};
  for (const auto& l : logins) {
    SCOPED_TRACE(l.user);
    core::session() = core::Session{};
    shell::LoginWindow login;
    ASSERT_TRUE(login.login_window_created());
    login.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&login, kPatienceMs));
    login.组合框_用户名称->set_current_index(login.组合框_用户名称->findText(QString::fromUtf8(l.user)));
    QTest::keyClicks(login.编辑框_登陆密码, QString::fromUtf8(l.password));
    QTest::keyClick(login.编辑框_登陆密码, Qt::Key_Return);
    QWidget* opened = login.main_window() ? static_cast<QWidget*>(login.main_window()) : login.department_window();
    ASSERT_NE(opened, nullptr);
    QDialog* warning = nullptr;
    WindowManagerView view;
    // The window manager maps, stacks and focuses in its own time.
    for (int waited = 0; waited < kPatienceMs; waited += 50) {
      QTest::qWait(50);
      if (!warning) {
        if (auto* w = opened->findChild<stock::WarningWindow*>()) warning = w;
        if (auto* w = opened->findChild<stock::DepartmentWarningWindow*>()) warning = w;
      }
      if (!warning || !warning->isVisible()) continue;
      view = window_manager_view();
      if (view.active == warning->winId() && warning->isActiveWindow()) break;
    }
    ASSERT_NE(warning, nullptr);
    take_screenshot(QStringLiteral("登陆 ") + QString::fromUtf8(l.user));
    EXPECT_EQ(view.active, warning->winId()) << "the active window is not the warning window";
    EXPECT_TRUE(warning->isActiveWindow());
    const qsizetype warning_at = view.stacking.indexOf(warning->winId());
    const qsizetype window_at = view.stacking.indexOf(opened->winId());
    EXPECT_GE(window_at, 0);
    EXPECT_GT(warning_at, window_at) << "the warning window lies below the window it warns in";
    warning->close();
  }
}

// The slip panels opened on the store window's pages, their slips of this year's numbering and
// names long as a hospital's: each tree shows its opened slips and names whole beside its list;
// the order receiving window's orders show whole where it can widen, and an order named longer
// than the screen allows is shortened in its middle (no sideways scrolling), the whole name and
// time its tip.
TEST_F(ScreenWalkTest, TheStoreWindowsSlipPanelsShowTheirSlipsWhole) {
  const QDate day(2026, 11, 3);
  StoreSeed seed(db());
  const SeedBatch batch = seed.receive({.reagent = kHepatitisB,
                                        .supplier = kSupplierJia,
                                        .slip = QStringLiteral("[入]20261103-0012"),
                                        .date = day,
                                        .batch = QStringLiteral("T1"),
                                        .expiry = QDate(2028, 1, 1),
                                        .quantity = 10,
                                        .price = 1,
                                        .place = QStringLiteral("冷藏柜")});
  seed.issue({.batch = batch.movement,
              .slip = QStringLiteral("[出]20261103-0012"),
              .date = day,
              .department = QStringLiteral("免疫室"),
              .person = QStringLiteral("张三")});
  seed.loss({.batch = batch.movement,
             .slip = QStringLiteral("[报]20261103-0012"),
             .date = day,
             .department = QStringLiteral("免疫室"),
             .person = QStringLiteral("张三"),
             .reason = QStringLiteral("破损")});
  const QString short_order = purchasing::order_number(QStringLiteral("生成整库试剂"), QDateTime(day, {9, 30, 15}));
  const QString long_order = purchasing::order_number(QString::fromUtf8(kLongUnit), QDateTime(day, {10, 5, 0}));
  for (const QString& order : {short_order, long_order})
    exec_ok(db(),
            "INSERT INTO 订单明细 (订单号, 下单时间, 试剂ID, 供应商ID, 序号, 转入库, 拟采购量, 单价, 下单人员) "
            "VALUES (?, ?, ?, 1, 1, '1', 2, 10, '管理员')",
            {order, QDateTime(day, {9, 30, 15}), kHepatitisB});
  std::unique_ptr<shell::MainWindow> window;
  ASSERT_NO_FATAL_FAILURE(open_store_window(window));
  QStringList found;
  const std::pair<const char*, QPushButton*> panels[] = {{"标签_试剂入库", window->inbound_page()->按钮_入库扩展收缩},
                                                         {"标签_试剂出库", window->issuing_page()->按钮_出库扩展收缩},
                                                         {"标签_试剂报损", window->loss_page()->按钮_报损扩展收缩}};
  for (const auto& [label, button] : panels) {
    QTest::mouseClick(window->findChild<QLabel*>(QString::fromUtf8(label)), Qt::LeftButton);
    button->click();
    const QString where = QString::fromUtf8(label) + QStringLiteral(" (单号列表)");
    ClipFinder finder(where);
    walk_tabs(window.get(), where, finder);
    found << finder.found;
  }
  queries::QueryPage* query = window->query_page();
  QTest::mouseClick(window->findChild<QLabel*>(QStringLiteral("标签_报表查询")), Qt::LeftButton);
  for (QRadioButton* kind : {query->单选框_入库查询, query->单选框_出库查询, query->单选框_报损查询}) {
    QTest::mouseClick(kind, Qt::LeftButton);
    ClipFinder finder(QStringLiteral("标签_报表查询 / ") + kind->text());
    walk_tabs(window.get(), QStringLiteral("标签_报表查询 / ") + kind->text(), finder);
    found << finder.found;
  }
  EXPECT_TRUE(found.isEmpty()) << found.join(QLatin1Char('\n')).toStdString();

  QTest::mouseClick(window->findChild<QLabel*>(QStringLiteral("标签_试剂入库")), Qt::LeftButton);
  bool opened = false;
  desktop->modal_handlers.push_back([&](QDialog& d) {
    opened = true;
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d, kPatienceMs));
    platform::Tree& tree = *d.findChild<platform::Tree*>(QStringLiteral("树型框_订单"));
    choose_last_item(tree);
    QTest::qWait(50);
    for (int round = 0; round < 4; ++round) QApplication::processEvents();
    take_screenshot(QStringLiteral("按钮_订单转入库 (订单名称长)"));
    EXPECT_EQ(tree.horizontalScrollBar()->maximum(), 0) << "the order tree scrolls sideways";
    int seen = 0;
    for (QTreeWidgetItem* item = tree.itemAt(0, 0); item; item = tree.itemBelow(item)) {
      const QModelIndex index = tree.indexFromItem(item);
      if (item->text(0) == short_order) {
        ++seen;
        EXPECT_FALSE(platform::text_cut(tree, index)) << short_order.toStdString();
      }
      if (item->text(0) == long_order) {
        ++seen;
        // Whole where the screen has the room, else shortened with the whole text its tip.
        EXPECT_LE(tree.visualRect(index).right(), tree.viewport()->width());
      }
    }
    EXPECT_EQ(seen, 2);
    d.hide();
  });
  window->inbound_page()->按钮_订单转入库->click();
  desktop->modal_handlers.clear();
  EXPECT_TRUE(opened);
}

// The purchase page with each line of an order of the longest names chosen, and the department
// order audit at its own size with a request's lines taken over: each line's name, group, supplier
// and figures whole beside the list and in it, a long name cut (whole in its tip) where a row keeps
// its figures in view.
TEST_F(ScreenWalkTest, ThePurchasePageAndTheOrderAuditShowEachLineWhole) {
  std::unique_ptr<shell::MainWindow> window;
  ASSERT_NO_FATAL_FAILURE(open_store_window(window));
  QStringList found;
  QTest::mouseClick(window->findChild<QLabel*>(QStringLiteral("标签_试剂采购")), Qt::LeftButton);
  purchasing::PurchasePage* purchase = window->purchase_page();
  purchase->高级选择夹_采购订单->setCurrentIndex(1);
  ASSERT_TRUE(choose_last_item(*purchase->树型框_采购历史订单));
  platform::Grid& lines = *purchase->高级表格_试剂采购;
  ASSERT_EQ(lines.row_count(), 5);
  for (int r = 1; r < lines.row_count(); ++r) {
    lines.select_cell(r, 2);
    const QString where = QStringLiteral("标签_试剂采购 (第%1行)").arg(r);
    walk_stop(purchase, where, found);
    // Beside the list the chosen line's name and figures show whole, on more lines where they run
    // long, within their panel.
    for (const QLabel* tip : purchase->外形框_采购试剂信息显示->findChildren<QLabel*>()) {
      const QRect room = tip->contentsRect();
      if (tip->fontMetrics().boundingRect(room, Qt::TextWordWrap, tip->text()).height() > room.height() ||
          tip->geometry().bottom() >= tip->parentWidget()->height())
        found << where + QStringLiteral(" | \"%1\" shows cut beside the list").arg(tip->text());
    }
  }
  walk_modal([purchase] { purchase->按钮_部门订单审核->click(); }, QStringLiteral("按钮_部门订单审核 (批量加入试剂)"),
             found,
             [](QDialog& d) {
               ASSERT_TRUE(choose_last_item(*d.findChild<platform::Tree*>(QStringLiteral("树型框_部门订单"))));
               d.findChild<QPushButton*>(QStringLiteral("按钮_批量加入试剂"))->click();
               ASSERT_EQ(d.findChild<platform::Grid*>(QStringLiteral("高级表格_重组后订单"))->row_count(), 4);
               // Each row reads through its figures without a scroll.
               QApplication::processEvents();
               for (const platform::Grid* list : d.findChildren<platform::Grid*>())
                 for (int c = 0; c < list->column_count(); ++c)
                   if (QStringList({"拟购", "金额"}).contains(list->cell_text(0, c)) &&
                       list->columnViewportPosition(c) + list->columnWidth(c) > list->viewport()->width())
                     ADD_FAILURE() << list->objectName().toStdString() << " column " << c << " out of view";
             });
  EXPECT_TRUE(found.isEmpty()) << found.join(QLatin1Char('\n')).toStdString();
}

}  // namespace

// Each list of batches, as it opens and scrolled far down, shows each row's batch whole with its
// expiry and quantity beside the name, however long name, specification, maker and batch run: the
// search lists of the issue, loss and department issue pages and the stock query's list.
TEST_F(ScreenWalkTest, EveryListOfBatchesShowsEachRowsBatchWholeWithItsExpiryAndQuantity) {
  std::unique_ptr<shell::MainWindow> window;
  ASSERT_NO_FATAL_FAILURE(open_store_window(window));
  QStringList found;
  const QString sixty_start = QString::fromUtf8(kSixtyCharacterName).left(10);
  const auto search_list = [&](QLineEdit* search, platform::Grid* grid, const QString& where) {
    search->setText(sixty_start);
    ASSERT_GT(grid->row_count(), 2) << where.toStdString();
    QApplication::processEvents();
    bool letters = false;
    for (int r = 1; r < grid->row_count(); ++r)
      for (int c = 0; c < grid->column_count(); ++c)
        letters = letters || grid->cell_text(r, c) == QString::fromUtf8(kLettersBatch);
    EXPECT_TRUE(letters) << where.toStdString() << ": the batch of letters is listed";
    ClipFinder finder(where);
    finder.walk(grid->window());
    found << finder.found;
    take_screenshot(where);
    // The search lists scroll sideways to their amounts: the name shares the room with the others.
    rows_read_together(*grid, where, found, false);
  };
  QTest::mouseClick(window->findChild<QLabel*>(QStringLiteral("标签_试剂出库")), Qt::LeftButton);
  issuing::IssuingPage* issuing = window->issuing_page();
  issuing->组合框_出库模式->set_current_index(0);
  issuing->switch_issue_mode();
  search_list(issuing->编辑框_出库试剂拼音检索, issuing->高级表格_出库检索, QStringLiteral("标签_试剂出库 (批号)"));
  QTest::mouseClick(window->findChild<QLabel*>(QStringLiteral("标签_试剂报损")), Qt::LeftButton);
  issuing::LossPage* loss = window->loss_page();
  search_list(loss->编辑框_报损试剂拼音检索, loss->高级表格_报损检索, QStringLiteral("标签_试剂报损 (批号)"));
  // The stock query's list of every batch opens on rows of one reagent, told apart by their
  // batches; the long names come far down.
  QTest::mouseClick(window->findChild<QLabel*>(QStringLiteral("标签_报表查询")), Qt::LeftButton);
  queries::QueryPage* query = window->query_page();
  QTest::mouseClick(query->单选框_库存查询, Qt::LeftButton);
  platform::Tree* stock_views = query->树型框_库存查询;
  for (int i = 0; i < stock_views->count_items(); ++i)
    if (stock_views->item_caption(i) == QStringLiteral("全部库存试剂[明细]")) stock_views->set_current_item(i);
  auto* stock_list = window->findChild<platform::Grid*>(QStringLiteral("高级表格_库存查询"));
  ASSERT_NE(stock_list, nullptr);
  QApplication::processEvents();
  const QString stock_where = QStringLiteral("标签_报表查询 / 全部库存试剂[明细] (批号)");
  rows_read_together(*stock_list, stock_where, found);
  QScrollBar* down = stock_list->verticalScrollBar();
  ASSERT_GT(down->maximum(), 0);
  down->setValue(down->maximum());
  QApplication::processEvents();
  rows_read_together(*stock_list, stock_where + QStringLiteral(" (scrolled to the end)"), found);
  ClipFinder scrolled(stock_where + QStringLiteral(" (scrolled to the end)"));
  scrolled.walk(window.get());
  found << scrolled.found;
  take_screenshot(stock_where + QStringLiteral(" (scrolled to the end)"));
  window.reset();
  // The department's issue page lists its store's batches to draw from.
  std::unique_ptr<shell::DepartmentMainWindow> department_window;
  ASSERT_NO_FATAL_FAILURE(open_department_window_as_leader(department_window));
  QTest::mouseClick(department_window->标签_耗损出库, Qt::LeftButton);
  auto* issue = department_window->findChild<department::ConsumptionIssuePage*>();
  ASSERT_NE(issue, nullptr);
  search_list(issue->编辑框_出库拼音检索, issue->高级表格_出库候选表, QStringLiteral("标签_耗损出库 (批号)"));
  EXPECT_TRUE(found.isEmpty()) << found.join(QLatin1Char('\n')).toStdString();
}

// Narrowed by its corner as far as it goes, each warning window still shows a row's name, batch,
// expiry and quantity together, a name of sixty characters and a batch of thirty among them.
TEST_F(ScreenWalkTest, TheWarningWindowsNarrowedAsFarAsTheyGoKeepEachRowReadable) {
  QStringList found;
  const auto narrowed = [&](platform::BandedDialog& window, platform::Tree& tree, platform::Grid& grid,
                            const QString& where) {
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, kPatienceMs));
    window.resize(300, 300);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.width() == window.minimumWidth(); }, kPatienceMs))
        << where.toStdString() << " is " << window.width() << " px, its least " << window.minimumWidth();
    EXPECT_GE(window.height(), 300);
    for (int i = 0; i < tree.count_items(); ++i) {
      if (!tree.item_caption(i).startsWith(QStringLiteral("失效试剂")) &&
          !tree.item_caption(i).startsWith(QStringLiteral("已过期")))
        continue;
      tree.set_current_item(i);
      QApplication::processEvents();
      ASSERT_GT(grid.row_count(), 1) << where.toStdString();
      rows_read_together(grid, where, found);
      ClipFinder finder(where);
      finder.walk(&window);
      found << finder.found;
      take_screenshot(where);
    }
  };
  stock::WarningWindow store;
  ASSERT_TRUE(store.connected());
  narrowed(store, *store.树型框_警示信息, *store.高级表格1, QStringLiteral("警示窗口 (最窄)"));
  store.close();
  in_leaders_department();
  stock::DepartmentWarningWindow department;
  ASSERT_TRUE(department.connected());
  narrowed(department, *department.树型框_警示信息, *department.高级表格1, QStringLiteral("警示窗口 (部门, 最窄)"));
  EXPECT_TRUE(found.isEmpty()) << found.join(QLatin1Char('\n')).toStdString();
}

// A long event in the usage log leaves the computer and the user beside it whole.
TEST_F(ScreenWalkTest, TheUsageLogShowsComputerAndUserWholeBesideALongEvent) {
  exec_ok(db(),
          "INSERT INTO 用户操作信息 (计算机名, 用户名, 操作时间, 操作事项, 操作类别) VALUES (?, ?, "
          "'2017-03-11 09:15:40', ?, '试剂报损')",
          {QStringLiteral("IMMUNOLOGYPC"), QStringLiteral("用户欧阳明华"),
           QStringLiteral("报损[") + QString::fromUtf8(kSixtyCharacterName) + QStringLiteral("]1盒")});
  std::unique_ptr<shell::MainWindow> window;
  ASSERT_NO_FATAL_FAILURE(open_store_window(window));
  QStringList found;
  walk_usage_log(*window, QStringLiteral("试剂报损"), found,
                 [](admin::UsageLogWindow& log) { ASSERT_GT(log.log_model().rowCount(), 0); });
  EXPECT_TRUE(found.isEmpty()) << found.join(QLatin1Char('\n')).toStdString();
}

// The reagent editor at its own size: an approval number shows whole in its box, a long name shows
// its first twelve characters, and a group of three-digit count shows its count in the tree.
TEST_F(ScreenWalkTest, TheReagentEditorShowsApprovalNumbersNamesAndGroupCountsWhole) {
  const QString approval = QStringLiteral("国械注准20173404673");
  exec_ok(db(), "UPDATE 试剂信息表 SET 批准文号 = ? WHERE 试剂ID = ?", {approval, sixty});
  StoreSeed seed(db());
  seed.lookup(3, QStringLiteral("生化试剂"), 4);
  for (int i = 0; i < 130; ++i)
    seed.reagent({.name = QStringLiteral("生化测定试剂盒%1").arg(i, 3, 10, QLatin1Char('0')),
                  .spec = QStringLiteral("2×50ml"),
                  .group = QStringLiteral("生化试剂"),
                  .maker = 1});
  std::unique_ptr<shell::MainWindow> window;
  ASSERT_NO_FATAL_FAILURE(open_store_window(window));
  QStringList found;
  walk_settings_item(
      *window, QStringLiteral("试剂信息库"), QStringLiteral("试剂信息库 (批准文号)"), found, [&](QDialog& d) {
        auto* w = qobject_cast<catalogue::ReagentEditorWindow*>(&d);
        ASSERT_NE(w, nullptr);
        bool counted = false;
        for (int i = 0; i < w->树型框_试剂信息->count_items(); ++i)
          counted = counted || w->树型框_试剂信息->item_caption(i) == QStringLiteral("生化试剂[130]");
        EXPECT_TRUE(counted);
        search_the_longest_reagent(d, found);
        const auto room = [](const QLineEdit* box) {
          return box->contentsRect().width() - 4 - 2 * box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth);
        };
        const QLineEdit* number = w->编辑框_批准文号;
        ASSERT_EQ(number->text(), approval);
        if (number->fontMetrics().horizontalAdvance(approval) > room(number))
          found << QStringLiteral("试剂信息库 | 编辑框_批准文号 | \"%1\" needs %2 px, has %3")
                       .arg(approval)
                       .arg(number->fontMetrics().horizontalAdvance(approval))
                       .arg(room(number));
        const QLineEdit* name = w->编辑框_试剂名称;
        const QString start = name->text().left(12);
        if (name->fontMetrics().horizontalAdvance(start) > room(name))
          found << QStringLiteral("试剂信息库 | 编辑框_试剂名称 | \"%1\" needs %2 px, has %3")
                       .arg(start)
                       .arg(name->fontMetrics().horizontalAdvance(start))
                       .arg(room(name));
      });
  EXPECT_TRUE(found.isEmpty()) << found.join(QLatin1Char('\n')).toStdString();
}
