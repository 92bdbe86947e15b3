// The slip trees beside the lists of both main windows: opened down to a slip, each item shows
// whole (its picture and its text, where its branch puts it) in a tree that stays inside its page,
// and the list beside it keeps clear of the tree, at the common desktop widths.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyleOptionViewItem>
#include <QTest>
#include <functional>

#include "core/session.h"
#include "department/consumption_issue_page.h"
#include "department/department_order_data.h"
#include "department/requisition_page.h"
#include "issuing/issuing_page.h"
#include "issuing/loss_page.h"
#include "platform/combo.h"
#include "platform/cut_text_tips.h"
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

const QDate kDay(2026, 11, 3);
// Must show whole in the supplier trees, while the sixty-character name in the same trees must be
// shortened.
const QString kSupplier = QStringLiteral("上海科华生物工程股份有限公司");
// Sixty characters: longer than a third of any of the pages is wide.
const QString kSixtyCharacterSupplier = QStringLiteral(
    "华东医疗器械与体外诊断试剂供应链管理股份有限公司江北市第二人民医院检验科试剂耗材集中配送服务项目部第三营业部江北城"
    "区分部");
// The issued slip, the consumption row and the department window's session all carry this id, so
// the department's trees have these slips to show.
constexpr int kDepartment = 1;

// The room an item takes as the style sizes it: picture, spacing and text.
int item_needs(const QTreeWidget& tree, const QTreeWidgetItem* item) {
  // Filled by hand with what the style measures: font, text and, where the item has one, its
  // picture. A part left out here would make the need too small and let a cut item pass.
  QStyleOptionViewItem option;
  option.initFrom(&tree);
  option.font = tree.font();
  option.fontMetrics = tree.fontMetrics();
  option.text = item->text(0);
  option.features = QStyleOptionViewItem::HasDisplay;
  if (!item->icon(0).isNull()) {
    option.icon = item->icon(0);
    option.features |= QStyleOptionViewItem::HasDecoration;
    // A tree without an icon size of its own reports an invalid one, so 16 by 16 is assumed.
    option.decorationSize = tree.iconSize().isValid() ? tree.iconSize() : QSize(16, 16);
  }
  return tree.style()->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), &tree).width();
}

void settle() {
  // Handling one event can post others, such as a layout that then moves a scroll bar. A fixed
  // number of rounds lets these follow without the risk of looping forever.
  for (int round = 0; round < 4; ++round) QApplication::processEvents();
}

// Opens every branch, then checks that `deepest` is among the items and that every item shows
// whole, that the tree lies inside `page` and that no other list of the page covers it. An item
// captioned `too_long` is shortened instead, with its whole caption as its tip, in a tree as wide
// as its page allows that does not scroll sideways.
void expect_whole(platform::Tree& tree, QWidget& page, const QString& deepest, const QString& too_long = {}) {
  // The count is asked again on each pass, so items that opening a branch adds at later indexes
  // are reached too.
  for (int i = 0; i < tree.count_items(); ++i)
    if (tree.child_count(i) > 0) tree.open_item(i);
  settle();
  ASSERT_TRUE(tree.isVisible());
  bool found = false;
  // Walks from the item at the top of the viewport down through the open branches, including items
  // below the visible part. Items in closed branches are not visited, which is why everything is
  // opened first.
  for (QTreeWidgetItem* item = tree.itemAt(0, 0); item; item = tree.itemBelow(item)) {
    found = found || item->text(0) == deepest;
    if (!too_long.isEmpty() && item->text(0) == too_long) {
      EXPECT_TRUE(platform::text_cut(tree, tree.indexFromItem(item)));
      EXPECT_EQ(tree.horizontalScrollBar()->maximum(), 0) << "the tree scrolls sideways";
      // For a page 1200 wide the tree must be at least 1200 / 3 - 6 = 394 wide. Without this a
      // needlessly narrow tree would pass, since its long caption is cut either way.
      EXPECT_GE(tree.width(), page.width() / 3 - 6) << "the tree could be wider";
      continue;
    }
    // The left edge already holds the branch's indentation. An item starting at 40 that needs 200
    // ends at 240, and the viewport, which excludes frame and scroll bar, must be at least that
    // wide.
    const int right = tree.visualItemRect(item).left() + item_needs(tree, item);
    EXPECT_LE(right, tree.viewport()->width()) << item->text(0).toStdString() << " is cut";
  }
  EXPECT_TRUE(found) << deepest.toStdString() << " is not in the tree";
  // Put into the page's own coordinates, where the page's rectangle starts at 0, 0.
  const QRect on_page(tree.mapTo(&page, QPoint(0, 0)), tree.size());
  EXPECT_TRUE(page.rect().contains(on_page)) << "the tree reaches past its page";
  // Screen coordinates, because the tree and the other lists may have different parents.
  const QRect tree_on_screen(tree.mapToGlobal(QPoint(0, 0)), tree.size());
  for (QAbstractItemView* view : page.findChildren<QAbstractItemView*>()) {
    // Views that contain the tree or lie inside it overlap it by nesting, and hidden ones cover
    // nothing.
    if (view == &tree || !view->isVisible() || tree.isAncestorOf(view) || view->isAncestorOf(&tree)) continue;
    // Rectangles that lie apart intersect in an empty one of width 0, so lists beside, above or
    // below the tree pass.
    const QRect other(view->mapToGlobal(QPoint(0, 0)), view->size());
    // Frames drawn over each other by a pixel or two aside.
    EXPECT_LE(other.intersected(tree_on_screen).width(), 2) << view->objectName().toStdString() << " covers the tree";
  }
}

// Seeds two receipts, an issue, a loss and a department's consumption, so each tree has a slip to
// open down to. The window is left to the tests, which may add rows before opening it.
class SlipTreeWidthTest : public MainWindowFixture {
 protected:
  void SetUp() override {
    MainWindowFixture::SetUp();
    seed_store(db());
    StoreSeed seed(db());
    seed.lookup(1, QStringLiteral("检验科"), 1);
    seed.lookup(2, QStringLiteral("张三"), 1);
    exec_ok(db(), "UPDATE 供应商 SET 名称 = ? WHERE 供应商ID = ?", {kSupplier, kSupplierJia});
    // The returned batch is kept because the issue and the loss below both draw on its movement.
    const SeedBatch batch = seed.receive({.reagent = kHepatitisB,
                                          .supplier = kSupplierJia,
                                          .slip = QStringLiteral("[入]20261103-0012"),
                                          .date = kDay,
                                          .batch = QStringLiteral("B1"),
                                          .expiry = QDate(2028, 1, 1),
                                          .quantity = 10,
                                          .price = 1,
                                          .place = QStringLiteral("冷藏柜")});
    // The second supplier needs a receipt of its own, so that its overlong name appears as a
    // branch beside the first supplier's.
    exec_ok(db(), "UPDATE 供应商 SET 名称 = ? WHERE 供应商ID = ?", {kSixtyCharacterSupplier, kSupplierYi});
    seed.receive({.reagent = kGlucose,
                  .supplier = kSupplierYi,
                  .slip = QStringLiteral("[入]20261103-0013"),
                  .date = kDay,
                  .batch = QStringLiteral("B2"),
                  .quantity = 1,
                  .price = 1});
    seed.issue({.batch = batch.movement,
                .slip = QStringLiteral("[出]20261103-0012"),
                .date = kDay,
                .department = QStringLiteral("检验科"),
                .department_id = kDepartment,
                .person = QStringLiteral("张三")});
    seed.loss({.batch = batch.movement,
               .slip = QStringLiteral("[报]20261103-0012"),
               .date = kDay,
               .department = QStringLiteral("检验科"),
               .person = QStringLiteral("张三"),
               .reason = QStringLiteral("破损")});
    // Written straight into the department's own movement table; the department window's test
    // looks for this slip in its consumption tree.
    exec_ok(db(), "INSERT INTO 部门试剂变动 (部门ID, 变动时间, 变动标志, 单号, 出库人员) VALUES (?, ?, '2', ?, '张三')",
            {kDepartment, QDateTime(kDay, QTime(9, 30)), QStringLiteral("[耗]20261103-0012")});
  }
};

// The store window at each width (a 40-pixel task bar below it), each page's slip panel opened.
TEST_F(SlipTreeWidthTest, TheStoreWindowsSlipTreesShowTheirSlipsWhole) {
  // A failed ASSERT in open_main_window only returns from that function. This stops the test as
  // well, before the window is dereferenced.
  ASSERT_NO_FATAL_FAILURE(open_main_window());
  shell::MainWindow& w = *window;
  // Each entry holds the clicks that bring up a page and return its tree, run anew at every size.
  // An empty too_long means that no item may be shortened.
  const struct {
    const char* name;
    std::function<platform::Tree*()> open;
    QString deepest;
    QString too_long{};
  } pages[] = {
      {"入库",
       [&] {
         QTest::mouseClick(w.标签_试剂入库, Qt::LeftButton);
         w.inbound_page()->按钮_入库扩展收缩->click();
         return w.inbound_page()->树型框_入库单号扩展;
       },
       "[入]20261103-0012"},
      {"入库按供应商",
       [&] {
         QTest::mouseClick(w.标签_试剂入库, Qt::LeftButton);
         w.inbound_page()->按钮_入库扩展收缩->click();
         platform::ComboBox& modes = *w.inbound_page()->组合框_入库单号组织;
         modes.set_current_index(1);
         // Qt sends activated for a user's choice, not for an index set in code, so it is sent by
         // hand to have the tree arranged by supplier.
         emit modes.activated(1);
         return w.inbound_page()->树型框_入库单号扩展;
       },
       kSupplier, kSixtyCharacterSupplier},
      {"出库",
       [&] {
         QTest::mouseClick(w.标签_试剂出库, Qt::LeftButton);
         w.issuing_page()->按钮_出库扩展收缩->click();
         return w.issuing_page()->树型框_出库单号扩展;
       },
       "[出]20261103-0012"},
      {"报损",
       [&] {
         QTest::mouseClick(w.标签_试剂报损, Qt::LeftButton);
         w.loss_page()->按钮_报损扩展收缩->click();
         return w.loss_page()->树型框_报损单号扩展;
       },
       "[报]20261103-0012"},
      {"入库查询",
       [&] {
         QTest::mouseClick(w.标签_报表查询, Qt::LeftButton);
         QTest::mouseClick(w.query_page()->单选框_入库查询, Qt::LeftButton);
         return w.query_page()->树型框_出入库查询;
       },
       "[入]20261103-0012"},
      {"入库查询按供应商",
       [&] {
         QTest::mouseClick(w.标签_报表查询, Qt::LeftButton);
         QTest::mouseClick(w.query_page()->单选框_入库查询, Qt::LeftButton);
         platform::ComboBox& modes = *w.query_page()->组合框_出入库查询组织方式;
         modes.set_current_index(1);
         emit modes.activated(1);
         return w.query_page()->树型框_出入库查询;
       },
       kSupplier, kSixtyCharacterSupplier},
      {"出库查询",
       [&] {
         QTest::mouseClick(w.标签_报表查询, Qt::LeftButton);
         // Both queries share one tree, so this click must replace the receipts in it with the
         // issued slips.
         QTest::mouseClick(w.query_page()->单选框_出库查询, Qt::LeftButton);
         return w.query_page()->树型框_出入库查询;
       },
       "[出]20261103-0012"},
  };
  for (const QSize screen : {QSize(1280, 720), QSize(1440, 900), QSize(1920, 1080)}) {
    // Only the height loses the task bar: a 1280 by 720 screen leaves 1280 by 680.
    w.resize(screen.width(), screen.height() - 40);
    for (const auto& page : pages) {
      SCOPED_TRACE(QStringLiteral("%1 at %2x%3")
                       .arg(QString::fromUtf8(page.name))
                       .arg(screen.width())
                       .arg(screen.height())
                       .toStdString());
      platform::Tree* tree = page.open();
      ASSERT_NE(tree, nullptr);
      // The current page is asked for only now, after open() has switched to it.
      expect_whole(*tree, *w.高级选择夹_界面->currentWidget(), page.deepest, page.too_long);
      // Closed again for the next size; the button names the open state "<<".
      for (QPushButton* b : w.高级选择夹_界面->currentWidget()->findChildren<QPushButton*>())
        if (b->text() == QStringLiteral("<<")) b->click();
    }
  }
}

// The purchase page's order windows, whose trees grow only so far: an order named longer than that
// is shortened in its middle, so that its time still shows, with the whole name as its tip; the
// others show whole.
TEST_F(SlipTreeWidthTest, TheOrderWindowsShortenAnOrderTooLongAndShowTheOthersWhole) {
  const QString short_order = purchasing::order_number(QStringLiteral("生成整库试剂"), QDateTime(kDay, {9, 30, 15}));
  const QString long_order = purchasing::order_number(kSixtyCharacterSupplier, QDateTime(kDay, {10, 5, 0}));
  for (const QString& order : {short_order, long_order})
    exec_ok(
        db(),
        "INSERT INTO 订单明细 (订单号, 下单时间, 试剂ID, 供应商ID, 序号, 转入库, 拟采购量, 单价, 下单人员, 订单类型) "
        "VALUES (?, ?, ?, 1, 1, '1', 2, 10, '管理员', '0')",
        {order, QDateTime(kDay, {9, 30, 15}), kHepatitisB});
  const QString short_request = QStringLiteral("检验科2026-11-03");
  // Twenty characters of the name and ten of the date make a caption of 30, too long for the
  // request tree yet ending in its date.
  const QString long_request = kSixtyCharacterSupplier.left(20) + QStringLiteral("2026-11-03");
  for (const QString& name : {short_request, long_request})
    exec_ok(db(), "INSERT INTO 部门订单表 (部门ID, 人员ID, 订单时间, 订单状态, 订单名称) VALUES (?, 1, ?, ?, ?)",
            {kDepartment, QDateTime(kDay, {10, 20, 30}), department::kOrderSubmitted, name});
  // Opened after the orders and requests are stored, so that the windows find them.
  ASSERT_NO_FATAL_FAILURE(open_main_window());
  window->resize(1280, 680);
  QTest::mouseClick(window->标签_试剂采购, Qt::LeftButton);
  purchasing::PurchasePage* page = window->purchase_page();
  const struct {
    QPushButton* button;
    const char* tree;
    QString whole, too_long;
  } windows[] = {{page->按钮_订单整合, "树型框_订单列表", short_order, long_order},
                 {page->按钮_部门订单审核, "树型框_部门订单", short_request, long_request}};
  for (const auto& w : windows) {
    SCOPED_TRACE(w.tree);
    // The checks run inside the handler, so if no dialog opened they would be skipped silently;
    // this flag makes that a failure.
    bool opened = false;
    desktop->modal_handlers.push_back([&](QDialog& d) {
      opened = true;
      // expect_whole requires a visible tree, and the layout has to be done before anything is
      // measured.
      d.show();
      auto* tree = d.findChild<platform::Tree*>(QString::fromUtf8(w.tree));
      ASSERT_NE(tree, nullptr);
      expect_whole(*tree, d, w.whole, w.too_long);
    });
    w.button->click();
    // A handler left over because no dialog came up would otherwise run on the next window's
    // dialog.
    desktop->modal_handlers.clear();
    EXPECT_TRUE(opened);
  }
}

TEST_F(SlipTreeWidthTest, TheDepartmentWindowsSlipTreesShowTheirSlipsWhole) {
  // The session is filled before the window is built, with the department that the seeded slips
  // belong to.
  core::Session& s = core::session();
  s.current_user_id = QStringLiteral("1");
  s.current_user_name = QStringLiteral("组长");
  s.current_department_id = kDepartment;
  s.current_department_name = QStringLiteral("检验科");
  // Held here and not in the fixture's window, which stays empty; it is destroyed at the end of
  // the test, before TearDown releases the globals.
  auto w = std::make_unique<shell::DepartmentMainWindow>();
  ASSERT_TRUE(w->department_main_window_created());
  w->show();
  for (const QSize screen : {QSize(1280, 720), QSize(1920, 1080)}) {
    SCOPED_TRACE(QStringLiteral("%1x%2").arg(screen.width()).arg(screen.height()).toStdString());
    w->resize(screen.width(), screen.height() - 40);
    QTest::mouseClick(w->标签_申领入库, Qt::LeftButton);
    // The department receives what the store issued to it, so its tree shows the store's issue
    // slip.
    expect_whole(*w->requisition_page()->树型框_申领入库, *w->高级选择夹_界面->currentWidget(), "[出]20261103-0012");
    QTest::mouseClick(w->标签_耗损出库, Qt::LeftButton);
    auto* issue = w->findChild<department::ConsumptionIssuePage*>();
    ASSERT_NE(issue, nullptr);
    issue->按钮_部门出库扩展->click();
    expect_whole(*issue->树型框_部门出库单号, *w->高级选择夹_界面->currentWidget(), "[耗]20261103-0012");
    // The same button closes the panel again; otherwise the click at the next size would close it
    // instead of opening it.
    issue->按钮_部门出库扩展->click();
  }
}

}  // namespace
