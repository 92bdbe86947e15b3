// Every page and window of both main windows, at the size they open with on a 1440 x 900
// desktop, over a stocked store: no caption, heading or value is cut.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStyleOptionButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

#include "department/consumption_issue_page.h"
#include "department/department_order_data.h"
#include "issuing/issuing_page.h"
#include "labels_climate/climate_page.h"
#include "platform/combo.h"
#include "platform/tree.h"
#include "purchasing/order_data.h"
#include "purchasing/purchase_page.h"
#include "queries/query_page.h"
#include "receiving/inbound_page.h"
#include "shell/department_main_window.h"
#include "shell/main_window.h"
#include "shell/shell_test_fixture.h"

using namespace testing_support;

namespace {

// Both main windows open filling the work area; the offscreen screen is only 800 x 600, so the
// walk gives them the work area of a 1440 x 900 desktop.
const QRect kDesktop(0, 0, 1440, 900);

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
    QApplication::processEvents();
    QList<QWidget*> widgets = root->findChildren<QWidget*>();
    widgets.prepend(root);
    for (QWidget* w : widgets) {
      if (!w->isVisible() || w->width() <= 0 || w->height() <= 0) continue;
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
      for (int r = first_row; r <= last_row; ++r) {
        const QModelIndex index = model->index(r, c);
        const QString text = index.data().toString();
        if (!is_value(text)) continue;
        QFont font = view->font();
        const QVariant f = index.data(Qt::FontRole);
        if (f.isValid()) font = qvariant_cast<QFont>(f).resolve(font);
        int needed = QFontMetrics(font).horizontalAdvance(text) + 2 * text_margin;
        if (index.data(Qt::CheckStateRole).isValid())
          needed += view->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, view) + 2 * text_margin;
        const int room = view->visualRect(index).width();
        if (needed > room)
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
    const int text_margin = tree->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, tree) + 1;
    const int column = tree->columnWidth(0);
    for (QTreeWidgetItem* item = tree->itemAt(0, 0); item; item = tree->itemBelow(item)) {
      const QRect rect = tree->visualItemRect(item);
      if (rect.top() >= tree->viewport()->height()) break;
      int depth = tree->rootIsDecorated() ? 1 : 0;
      for (QTreeWidgetItem* p = item->parent(); p; p = p->parent()) ++depth;
      int needed = depth * tree->indentation() + tree->fontMetrics().horizontalAdvance(item->text(0)) + 2 * text_margin;
      if (!item->icon(0).isNull()) needed += tree->iconSize().width() + 2 * text_margin;
      if (needed > column) report(tree, item->text(0), needed, column);
    }
  }

  void line_edit(QLineEdit* edit) {
    if (edit->text().isEmpty() || edit->echoMode() != QLineEdit::Normal) return;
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
    seed_store(db());
    StoreSeed seed(db());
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
    } receipts[] = {{kHepatitisB, "20231018A", 120, 59.85},
                    {kHepatitisC, "BG2024-117", 36, 598.5},
                    {kGlucose, "XT-77531", 240, 1260.75},
                    {kHiv, "HIV2025100", 18, 88.8}};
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
    // A batch close to its expiry and one past it, for the warning windows.
    for (const QDate& expiry : {QDate(2017, 4, 2), QDate(2017, 2, 28)})
      seed.receive({.reagent = kGlucose,
                    .supplier = kSupplierYi,
                    .slip = QStringLiteral("[入]20170311-002"),
                    .batch = QStringLiteral("XT-") + expiry.toString("yyyyMMdd"),
                    .expiry = expiry,
                    .quantity = 6,
                    .price = 1260.75,
                    .place = QStringLiteral("常温柜")});
    leader_department = int(immunology);
    leader = add_user(QStringLiteral("组长"), QStringLiteral("部门组长"), QStringLiteral("leader-pw"),
                      leader_department, QStringLiteral("免疫室"));
    // A checked order of the whole store, and a department's request sent for checking.
    const QString order =
        purchasing::order_number(QStringLiteral("生成整库试剂"), QDateTime({2017, 3, 10}, {9, 30, 15}));
    for (int reagent : {kHepatitisB, kHepatitisC, kGlucose})
      exec_ok(
          db(),
          "INSERT INTO 订单明细 (订单号, 下单时间, 试剂ID, 供应商ID, 序号, 转入库, 库存量, 拟采购量, 单价, 下单人员, "
          "审核, "
          "审核人, 审核时间, 订单类型) VALUES (?, '2017-03-10 09:30:15', ?, 1, ?, '1', 3, 120, 598.5, '管理员', '1', "
          "'管理员', '2017-03-10 10:00:00', '0')",
          {order, reagent, reagent});
    const qint64 request = db().insert(
        "INSERT INTO 部门订单表 (部门ID, 人员ID, 订单时间, 订单状态, 订单名称) VALUES (?, ?, '2017-03-10 10:20:30', ?, "
        "?)",
        {leader_department, leader, department::kOrderSubmitted,
         department::proposed_order_name(QStringLiteral("免疫室"), QDate(2017, 3, 10))});
    for (int reagent : {kHepatitisB, kGlucose})
      exec_ok(db(), "INSERT INTO 部门订单明细 (部门订单ID, 试剂ID, 数量) VALUES (?, ?, 12)", {request, reagent});
    exec_ok(db(), "INSERT INTO 记录点名称 (部门ID, 名称, 责任人ID) VALUES (?, '冰箱1号', ?)",
            {leader_department, person});
  }

  // The record-point window and the reading window of the page's first point.
  void walk_climate_windows(labels_climate::ClimatePage& page, const QString& where, QStringList& found) {
    walk_modal([&] { page.bar_item_clicked(0, 0); }, where + QStringLiteral(" 记录点"), found);
    page.fill_record_point_folder();
    walk_modal([&] { page.bar_item_clicked(1, 0); }, where + QStringLiteral(" 温度记录"), found);
  }

  // Checks `root` as shown, then with the last slip or order of each tree chosen, and so for each
  // tab of every tab control shown, tabs within tabs too.
  void walk_tabs(QWidget* root, const QString& where, ClipFinder& finder) {
    walk_with_trees(root, where, finder);
    for (QTabWidget* tabs : root->findChildren<QTabWidget*>()) {
      if (!tabs->isVisible() || !tabs->tabBar()->isVisible() || outer_tabs(tabs, root)) continue;
      const int was = tabs->currentIndex();
      for (int i = 0; i < tabs->count(); ++i) {
        tabs->setCurrentIndex(i);
        if (i != was) walk_tabs(tabs->widget(i), where + QStringLiteral(" / ") + tabs->tabText(i), finder);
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

  void walk_with_trees(QWidget* root, const QString& where, ClipFinder& finder) {
    ClipFinder plain(where);
    plain.walk(root);
    finder.found << plain.found;
    bool chosen = false;
    for (platform::Tree* tree : root->findChildren<platform::Tree*>()) {
      if (!tree->isVisible()) continue;
      // Opens every branch (their children are read on opening), then picks the last item.
      for (int i = 0; i < tree->count_items() && i < 400; ++i)
        if (tree->child_count(i) > 0) tree->open_item(i);
      if (tree->count_items() == 0) continue;
      tree->set_current_item(tree->count_items() - 1);
      chosen = true;
    }
    if (!chosen) return;
    ClipFinder slips(where + QStringLiteral(" (last item chosen)"));
    slips.walk(root);
    finder.found << slips.found;
  }

  // The modal windows a menu item or button opens: each is shown and checked, then closed.
  void walk_modal(const std::function<void()>& open, const QString& where, QStringList& found) {
    bool opened = false;
    desktop->modal_handlers.push_back([&](QDialog& d) {
      opened = true;
      d.show();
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

  int leader_department = 0;
  int leader = 0;
};

TEST_F(ScreenWalkTest, TheStoreWindowShowsEveryCaptionAndValueWhole) {
  core::session().unit_name = QStringLiteral("检验科");
  auto window = std::make_unique<shell::MainWindow>();
  ASSERT_TRUE(window->main_window_created());
  window->show();
  window->setGeometry(kDesktop);
  QStringList found;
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
                           "软件版本信息", "供应商设置", "生产厂家设置", "基础字段设置", "试剂信息库"}) {
    QAction* action = window->settings_menu()->findChild<QAction*>(QString::fromUtf8(item));
    ASSERT_NE(action, nullptr) << item;
    walk_modal([action] { action->trigger(); }, QString::fromUtf8(item), found);
  }
  purchasing::PurchasePage* purchase = window->purchase_page();
  QTest::mouseClick(window->findChild<QLabel*>(QStringLiteral("标签_试剂采购")), Qt::LeftButton);
  for (QPushButton* button : {purchase->按钮_订单整合, purchase->按钮_订单模块, purchase->按钮_部门订单审核})
    walk_modal([button] { button->click(); }, button->objectName(), found);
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
  ClipFinder batch(QStringLiteral("标签_试剂出库 (批量出库)"));
  batch.walk(issuing);
  found << batch.found;
  QTest::mouseClick(window->findChild<QLabel*>(QStringLiteral("标签_温度湿度")), Qt::LeftButton);
  auto* climate = window->findChild<labels_climate::ClimatePage*>();
  ASSERT_NE(climate, nullptr);
  walk_climate_windows(*climate, QStringLiteral("标签_温度湿度"), found);
  // The exit window, left without leaving.
  walk_modal([&] { window->图形按钮_关闭->click(); }, QStringLiteral("图形按钮_关闭"), found);
  EXPECT_TRUE(found.isEmpty()) << found.join(QLatin1Char('\n')).toStdString();
}

TEST_F(ScreenWalkTest, TheDepartmentWindowShowsEveryCaptionAndValueWhole) {
  core::Session& s = core::session();
  s.current_user_id = QString::number(leader);
  s.current_user_name = QStringLiteral("组长");
  s.current_department_id = leader_department;
  s.current_department_name = QStringLiteral("免疫室");
  auto window = std::make_unique<shell::DepartmentMainWindow>();
  ASSERT_TRUE(window->department_main_window_created());
  window->show();
  window->setGeometry(kDesktop);
  QStringList found;
  for (QLabel* label : {window->标签_申领入库, window->标签_耗损出库, window->标签_库存查询, window->标签_采购订单,
                        window->标签_温度记录}) {
    QTest::mouseClick(label, Qt::LeftButton);
    ClipFinder finder(label->objectName());
    walk_tabs(window.get(), label->objectName(), finder);
    found << finder.found;
  }
  // The issue page's summary of the slip in hand, beside the button that opens the slip list.
  QTest::mouseClick(window->标签_耗损出库, Qt::LeftButton);
  auto* issue = window->findChild<department::ConsumptionIssuePage*>();
  ASSERT_NE(issue, nullptr);
  issue->show_issue_slip_lines();
  ASSERT_FALSE(issue->findChild<QLabel*>(QStringLiteral("标签_出库成功提示"))->text().isEmpty());
  ClipFinder summary(QStringLiteral("标签_耗损出库 (出库单号)"));
  summary.walk(issue);
  found << summary.found;
  for (QAction* action : window->settings_menu()->actions())
    walk_modal([action] { action->trigger(); }, action->objectName(), found);
  // The password window (the administrator changes his in the users window instead).
  walk_modal([&] { QTest::mouseClick(window->透明标签_用户信息, Qt::LeftButton); }, QStringLiteral("透明标签_用户信息"),
             found);
  QTest::mouseClick(window->标签_采购订单, Qt::LeftButton);
  QAction* templates = window->findChild<QAction*>(QStringLiteral("进行采购订单维护窗口"));
  ASSERT_NE(templates, nullptr);
  walk_modal([templates] { templates->trigger(); }, templates->objectName(), found);
  QTest::mouseClick(window->标签_温度记录, Qt::LeftButton);
  walk_climate_windows(*window->climate_page(), QStringLiteral("标签_温度记录"), found);
  EXPECT_TRUE(found.isEmpty()) << found.join(QLatin1Char('\n')).toStdString();
}

}  // namespace
