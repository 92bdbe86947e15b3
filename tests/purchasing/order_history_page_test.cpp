#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>
#include <QToolTip>

#include "catalogue/partner_data.h"
#include "core/session.h"
#include "platform/combo.h"
#include "platform/cut_text_tips.h"
#include "platform/grid.h"
#include "platform/tree.h"
#include "purchasing/add_order_lines_window.h"
#include "purchasing/order_data.h"
#include "purchasing/order_regroup_window.h"
#include "purchasing/purchase_page.h"
#include "purchasing/template_link_window.h"
#include "support/fake_frame.h"
#include "support/fixture.h"
#include "support/store_seed.h"

using namespace testing_support;
using purchasing::PurchasePage;

namespace {

class OrderHistoryPageTest : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    seed_store(db());
    StoreSeed seed(db());
    seed.receive({.reagent = kHepatitisC, .supplier = kSupplierJia, .quantity = 2, .price = 8});
    as("张三", "2");
    const purchasing::SaveResult saved = purchasing::save_order(
        db(), {"甲公司", 1, "张三", QDateTime(QDate(2017, 3, 11), QTime(9, 0)),
               {{kHepatitisB, kSupplierJia, 2, 10, 5}, {kGlucose, kSupplierYi, 0, 4, 2}, {kHiv, kSupplierJia, 0, 1, 1}}});
    ASSERT_EQ(saved.status, purchasing::SaveStatus::Done);
    order = saved.order_number;
    ASSERT_EQ(purchasing::save_order(db(), {"乙公司", 1, "李四", QDateTime(QDate(2017, 5, 1), QTime(9, 0)),
                                            {{kHiv, kSupplierYi, 0, 1, 1}}})
                  .status,
              purchasing::SaveStatus::Done);

    frame = std::make_unique<FakeFrame>(db());
    page = new PurchasePage(*frame, &frame->window());
    page->setGeometry(0, 0, 982, 540);
    frame->window().show();
    page->enter_page();
  }
  void TearDown() override {
    while (QWidget* popup = QApplication::activePopupWidget()) popup->close();
    frame.reset();
    AppFixture::TearDown();
  }
  void as(const QString& name, const QString& id) {
    core::session().current_user_name = name;
    core::session().current_user_id = id;
    core::session().current_permission_text = QString(33, QLatin1Char('1'));
  }
  platform::Grid& grid() { return *page->高级表格_试剂采购; }
  platform::Tree& tree() { return *page->树型框_采购历史订单; }
  QStringList column(int c) {
    QStringList out;
    for (int r = 1; r < grid().row_count(); ++r) out << grid().cell_text(r, c);
    return out;
  }
  void press(int button) { page->management_button(button)->trigger(); }
  // Root, 2017年, 3月 and the order below it, opened.
  void open_order() {
    page->高级选择夹_采购订单->setCurrentIndex(1);
    page->组合框_订单显示方式->set_current_index(1);
    tree().open_item(1);
    tree().open_item(2);
    ASSERT_EQ(tree().item_caption(3), order);
    tree().set_current_item(3);
  }
  QStringList stored_names() {
    QStringList out;
    const auto rows = db().query(
        "SELECT r.试剂名称 FROM 订单明细 d JOIN 试剂信息表 r ON r.试剂ID = d.试剂ID WHERE d.订单号 = ? ORDER BY d.序号",
        {order});
    for (int i = 0; i < rows.size(); ++i) out << rows.text(i, 0);
    return out;
  }

  std::unique_ptr<FakeFrame> frame;
  PurchasePage* page = nullptr;
  QString order;
};

TEST_F(OrderHistoryPageTest, TheTreeAndAnOrdersLinesAreShownWithItsState) {
  page->高级选择夹_采购订单->setCurrentIndex(1);
  ASSERT_EQ(tree().count_items(), 1);  // kind 0 has no orders
  EXPECT_EQ(tree().item_caption(0), "整库采购订单");
  open_order();
  EXPECT_EQ(tree().item_caption(1), "2017年");
  EXPECT_EQ(tree().item_caption(2), "3月");
  EXPECT_EQ(column(2), QStringList({"乙肝表面抗原", "血糖试剂", "HIV抗体"}));
  EXPECT_EQ(column(11), QStringList({"50.00", "8.00", "1.00"}));
  EXPECT_EQ(column(5), QStringList({"甲公司", "乙公司", "甲公司"}));
  EXPECT_EQ(page->标签_订单生成人员->text(), "下单人员:张三");
  EXPECT_EQ(page->标签_订单生成时间->text(), "订单时间:2017-03-11 09:00:00");
  EXPECT_EQ(page->标签_审核人->text(), "审核状态:未审核");
  EXPECT_EQ(page->标签_采购信息->text(), "  定单号为〖" + order + "〗采购订单有3条试剂信息,合计金额：￥59.00");

  // The supplier panel: one label per supplier; a click keeps that supplier's lines.
  ASSERT_EQ(page->supplier_labels().size(), 2u);
  EXPECT_EQ(page->supplier_labels()[1]->text(), " 2、乙公司");
  EXPECT_EQ(page->supplier_labels()[1]->y(), 28);
  EXPECT_EQ(page->外形框_筛选采购供应商->height(), 55);
  page->filter_order_lines_by_supplier(0);
  EXPECT_EQ(column(2), QStringList({"乙肝表面抗原", "HIV抗体"}));
  EXPECT_EQ(page->标签_采购信息->text(), "  定单[" + order + "--甲公司]采购订单有2条试剂信息,合计金额：￥51.00");
  // Drawn over the grid's first rows, the panel hides them behind its own background.
  page->外形框_筛选采购供应商->show();
  const QLabel* first = page->supplier_labels()[0];
  const QPoint beside_the_name(first->geometry().right() - 2, first->geometry().center().y());
  EXPECT_EQ(page->grab(page->外形框_筛选采购供应商->geometry()).toImage().pixelColor(beside_the_name),
            page->外形框_筛选采购供应商->palette().color(QPalette::Window));
  page->外形框_筛选采购供应商->hide();
  // Edited or shortened, the list shown keeps its caption, with its supplier.
  grid().put_cell(1, 8, "2");
  page->save_order_line_edit(1, 8);
  EXPECT_EQ(page->标签_采购信息->text(), "  定单[" + order + "--甲公司]采购订单有2条试剂信息,合计金额：￥11.00");
  grid().select_cell(2, 2);
  desktop->message_answers.push_back(platform::kAnswerYes);
  press(1);
  EXPECT_EQ(page->标签_采购信息->text(), "  定单[" + order + "--甲公司]采购订单有1条试剂信息,合计金额：￥10.00");
  // Another order chosen lists all its lines again.
  tree().set_current_item(2);
  tree().set_current_item(3);
  EXPECT_EQ(page->标签_采购信息->text(), "  定单号为〖" + order + "〗采购订单有2条试剂信息,合计金额：￥18.00");

  // Auditing marks every line; the labels follow.
  press(6);
  EXPECT_EQ(desktop->last_message(), "订单[" + order + "]审核成功,审核后的订单不能修改订单信息!");
  EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM 订单明细 WHERE 订单号 = ? AND 审核 = '1'", {order}).toInt(), 2);
  EXPECT_EQ(page->标签_审核人->text(), "审核人:张三");
  EXPECT_EQ(grid().item(0, 2)->foreground().color(), QColor(Qt::red));
}

// Suppliers of one city and groups of one kind part only at their ends: at any width of the list
// they show whole, also where it would fit without scrolling if they were cut.
TEST_F(OrderHistoryPageTest, SuppliersAndGroupsShowWholeAtAnyWidth) {
  exec_ok(db(), "UPDATE 供应商 SET 名称 = ? WHERE 供应商ID = ?",
          {QStringLiteral("江北市医疗器械供应链管理有限公司第一经营部"), kSupplierJia});
  exec_ok(db(), "UPDATE 试剂信息表 SET 组别 = '免疫化学发光'");
  open_order();
  QStringList cut;
  for (int width = 400; width <= 1600; width += 8) {
    grid().resize(width, 300);
    grid().fit_columns();
    for (int r = 1; r < grid().row_count(); ++r)
      for (const int c : {5, 6}) {
        // A cell at the list's right edge shows whole once the list is scrolled.
        const QModelIndex cell = grid().model()->index(r - 1, c);
        if (grid().visualRect(cell).right() < grid().viewport()->width() && platform::text_cut(grid(), cell))
          cut << QStringLiteral("%1 px: %2").arg(width).arg(grid().cell_text(r, c));
      }
  }
  EXPECT_TRUE(cut.isEmpty()) << cut.mid(0, 5).join(QLatin1Char('\n')).toStdString();
}

// An order opens at its list's left edge, though the stock it chooses lies beyond the right edge,
// after a supplier shown whole.
TEST_F(OrderHistoryPageTest, AnOrderOpensAtItsListsLeftEdge) {
  exec_ok(db(), "UPDATE 供应商 SET 名称 = ? WHERE 供应商ID = ?",
          {QStringLiteral("江北市医疗器械供应链管理有限公司第一经营部"), kSupplierJia});
  open_order();
  QApplication::processEvents();
  const int stock_end = grid().columnViewportPosition(7) + grid().horizontalScrollBar()->value() + grid().columnWidth(7);
  ASSERT_GT(stock_end, grid().viewport()->width());
  EXPECT_EQ(grid().current_column(), 7);
  EXPECT_EQ(grid().horizontalScrollBar()->value(), 0);
}

// A supplier's name longer than the filter panel shows whole as its label's tip, where names of
// one region part only at their ends.
TEST_F(OrderHistoryPageTest, ASupplierNameTheFilterPanelCutsShowsWholeAsItsTip) {
  const QString name = QStringLiteral("华北地区体外诊断试剂有限公司");
  exec_ok(db(), "UPDATE 供应商 SET 名称 = ? WHERE 供应商ID = ?", {name, kSupplierJia});
  open_order();
  page->外形框_筛选采购供应商->show();
  QStringList tips;
  for (QLabel* label : page->supplier_labels()) {
    QToolTip::hideText();
    for (int waited = 0; QToolTip::isVisible() && waited < 2000; waited += 20) QTest::qWait(20);
    QHelpEvent help(QEvent::ToolTip, label->rect().center(), label->mapToGlobal(label->rect().center()));
    QApplication::sendEvent(label, &help);
    tips << (QToolTip::isVisible() ? QToolTip::text() : QString());
  }
  QToolTip::hideText();
  EXPECT_EQ(tips, QStringList({" 1、" + name, QString()}));
}

// The chosen line's name and figures show whole beside the list, a long one on more lines.
TEST_F(OrderHistoryPageTest, TheChosenLinesNameShowsWholeBesideTheList) {
  const QString name = QStringLiteral(
      "丙型肝炎病毒核糖核酸（HCV "
      "RNA）定量检测试剂盒（聚合酶链反应荧光探针法）配套核酸提取试剂及阴阳性质控品和校准品各一");
  exec_ok(db(), "UPDATE 试剂信息表 SET 试剂名称 = ? WHERE 试剂ID = ?", {name, kGlucose});
  open_order();
  grid().select_cell(2, 2);
  QApplication::processEvents();
  const QLabel* shown = page->标签_订单试剂名称;
  ASSERT_EQ(shown->text(), "试剂名称：" + name);
  const QRect room = shown->contentsRect();
  EXPECT_LE(shown->fontMetrics().boundingRect(room, Qt::TextWordWrap, shown->text()).height(), room.height());
  EXPECT_GE(page->标签_订单试剂起用时间->y(), shown->geometry().bottom());
  EXPECT_LE(page->标签_采购小贴士->geometry().bottom(), page->外形框_采购试剂信息显示->height());
}

// The grid is emptied when the other page is shown, and so is everything that spoke of its lines.
TEST_F(OrderHistoryPageTest, ThePageShownAnewSpeaksOfNoOldOrderOrLine) {
  for (const int back_to : {0, 1}) {
    SCOPED_TRACE(back_to);
    open_order();
    grid().select_cell(1, 2);
    ASSERT_EQ(page->标签_订单试剂名称->text(), "试剂名称：乙肝表面抗原");
    ASSERT_FALSE(page->标签_采购信息->text().isEmpty());
    ASSERT_FALSE(page->标签_订单生成人员->text().isEmpty());
    if (back_to == 1) page->高级选择夹_采购订单->setCurrentIndex(0);
    page->高级选择夹_采购订单->setCurrentIndex(back_to);
    EXPECT_EQ(grid().row_count(), 1);
    EXPECT_EQ(page->标签_采购信息->text(), "");
    for (const QLabel* l : {page->标签_订单试剂名称, page->标签_月均用量, page->标签_订单生成人员, page->标签_审核人})
      EXPECT_EQ(l->text(), "") << l->objectName().toStdString();
    EXPECT_EQ(page->标签_采购小贴士->text(), "采购小贴士");
  }
}

TEST_F(OrderHistoryPageTest, OrdersThatCannotBeReadAreSaidOnceForEachAction) {
  open_order();
  desktop->messages.clear();
  ASSERT_TRUE(db().exec("ALTER TABLE 订单明细 RENAME TO 订单明细_gone"));
  const auto expect_said = [&](const char* action) {
    SCOPED_TRACE(action);
    expect_read_failure_said();
  };
  tree().set_current_item(2);
  expect_said("a month's lines and suppliers");
  EXPECT_EQ(grid().row_count(), 1);
  tree().collapseItem(tree().item_at(1));
  tree().open_item(1);
  expect_said("a year's months");
  page->组合框_订单显示方式->set_current_index(0);
  expect_said("the years");
  EXPECT_EQ(tree().count_items(), 1);
}

TEST_F(OrderHistoryPageTest, OnlyTheCreatorOrTheAdministratorChangesAnAuditedOrder) {
  open_order();
  press(6);  // audited by 张三
  as("李四", "3");
  tree().set_current_item(3);
  page->handle_order_line_double_click(1, 8);
  EXPECT_EQ(desktop->messages.back().text, "订单试剂信息已被审核，不能执行修改操作！");
  EXPECT_EQ(desktop->messages.back().title, "禾檀软件友情提示:");
  press(7);
  EXPECT_EQ(desktop->last_message(), "订单〖" + order + "〗由[ 张三 ]生成,只有[ 管理员 ]或者[ 本人 ]才能取消审核!");
  press(8);
  EXPECT_EQ(desktop->last_message(), "订单〖" + order + "〗由[ 张三 ]生成,只有[ 管理员 ]或者[ 本人 ]才能删除试剂订单!");

  // From the month node the line's own order is checked.
  tree().set_current_item(2);
  ASSERT_EQ(grid().row_count(), 4);
  grid().select_cell(1, 2);
  press(1);
  EXPECT_EQ(desktop->last_message(), "订单[" + order + "]已审核,不能删除订单试剂信息,请取消订单审核后执行本操作!");
  grid().select_cell(1, 8);
  grid().put_cell(1, 8, "99");
  page->save_order_line_edit(1, 8);
  EXPECT_EQ(desktop->last_message(), "订单试剂信息已被审核，不能执行修改操作！");
  EXPECT_EQ(grid().cell_text(1, 8), "10");
  press(7);
  EXPECT_EQ(desktop->last_message(), "请在左侧树形表中选择你要取消审核的订单名称！");
  EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM 订单明细 WHERE 订单号 = ? AND 审核 = '1'", {order}).toInt(), 3);
  EXPECT_EQ(db().scalar("SELECT SUM(拟采购量) FROM 订单明细 WHERE 订单号 = ?", {order}).toInt(), 15);

  as("管理员", "1");
  tree().set_current_item(3);
  press(7);
  EXPECT_EQ(desktop->last_message(), "订单[" + order + "]取消审核成功,取消审核后可修改订单信息!");
  EXPECT_EQ(page->标签_审核人->text(), "审核状态:未审核");
}

TEST_F(OrderHistoryPageTest, TheCreatorAddsRemovesMovesEditsAndDeletes) {
  open_order();
  // A reagent picked in the add-lines window joins the order.
  desktop->modal_handlers.push_back([](QDialog& dialog) {
    auto& window = dynamic_cast<purchasing::AddOrderLinesWindow&>(dialog);
    const platform::Tree& scopes = *window.树型框1;
    EXPECT_EQ(scopes.item_caption(scopes.current_item()), "甲公司");
    ASSERT_EQ(window.高级表格_检索->row_count(), 2);
    EXPECT_EQ(window.高级表格_检索->cell_text(1, 2), "丙肝抗体");
    window.pick_candidate(1);
  });
  press(0);
  EXPECT_EQ(column(2), QStringList({"乙肝表面抗原", "血糖试剂", "HIV抗体", "丙肝抗体"}));
  EXPECT_EQ(db().scalar("SELECT 下单人员 FROM 订单明细 WHERE 订单号 = ? AND 试剂ID = ?", {order, kHepatitisC}), "张三");

  // A line goes after the question.
  grid().select_cell(2, 2);
  desktop->message_answers.push_back(platform::kAnswerYes);
  press(1);
  EXPECT_EQ(desktop->last_message(), "试剂名称为[血糖试剂]的试剂信息删除成功！");
  EXPECT_EQ(desktop->messages.back().flags, platform::kIconInformation);
  EXPECT_EQ(column(0), QStringList({"1", "2", "3"}));

  // Moving down; the stored serials follow the grid.
  grid().select_cell(1, 2);
  press(3);
  EXPECT_EQ(column(2), QStringList({"HIV抗体", "乙肝表面抗原", "丙肝抗体"}));
  EXPECT_EQ(stored_names(), column(2));
  EXPECT_EQ(grid().current_row(), 2);
  press(2);
  EXPECT_EQ(stored_names(), QStringList({"乙肝表面抗原", "HIV抗体", "丙肝抗体"}));
  grid().select_cell(3, 2);
  press(3);
  EXPECT_EQ(desktop->last_message(), "〖〗为最后一条记录,不能进行下移操作!");

  // A negative quantity is refused and the cell restored.
  grid().select_cell(1, 8);
  grid().put_cell(1, 8, "-3");
  page->save_order_line_edit(1, 8);
  EXPECT_EQ(desktop->last_message(), "采购数量不能为零或空，请重新输入！");
  EXPECT_EQ(grid().cell_text(1, 8), "10");
  grid().put_cell(1, 9, "12.346");
  page->save_order_line_edit(1, 9);
  EXPECT_EQ(grid().cell_text(1, 11), "123.50");
  EXPECT_DOUBLE_EQ(db().scalar("SELECT 单价 FROM 订单明细 WHERE 订单号 = ? AND 试剂ID = ?", {order, kHepatitisB}).toDouble(),
                   12.35);

  // Deleting the order removes every line and rebuilds the tree.
  desktop->message_answers.push_back(platform::kAnswerYes);
  press(8);
  EXPECT_EQ(desktop->last_message(), "定单号为〖" + order + "〗采购定单删除成功的！");
  EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM 订单明细 WHERE 订单号 = ?", {order}).toInt(), 0);
  EXPECT_EQ(grid().row_count(), 1);
  ASSERT_EQ(tree().count_items(), 3);  // root, 2017年 and its placeholder
  tree().open_item(1);
  EXPECT_EQ(tree().item_caption(2), "5月");
}

TEST_F(OrderHistoryPageTest, TheGeneratedOrderTakesAPickedReagentOnce) {
  page->卷帘式菜单_采购->set_current_group(0);
  desktop->modal_handlers.push_back([](QDialog& dialog) {
    auto& window = dynamic_cast<purchasing::AddOrderLinesWindow&>(dialog);
    EXPECT_EQ(window.树型框1->item_caption(window.树型框1->current_item()), "整个试剂库");
    ASSERT_EQ(window.高级表格_检索->row_count(), 5);
    window.pick_candidate(2);  // 丙肝抗体
    window.pick_candidate(2);
  });
  page->toolbar_button(0)->trigger();
  EXPECT_EQ(column(2), QStringList({"丙肝抗体"}));
  EXPECT_EQ(column(5), QStringList({"甲公司"}));
  EXPECT_EQ(column(9), QStringList({"8.00"}));
  EXPECT_EQ(desktop->last_message(), "试剂〖丙肝抗体〗已在采购订单中！");
}

TEST_F(OrderHistoryPageTest, TheTemplateRegroupingAndShortageWindowsOpenFromThePage) {
  page->高级选择夹_采购订单->setCurrentIndex(1);
  press(5);
  EXPECT_EQ(desktop->last_message(), "请选择你要进行缺货登记的订单号！");
  open_order();
  QString shown;
  for (int i = 0; i < 2; ++i)
    desktop->modal_handlers.push_back([&shown](QDialog& dialog) {
      auto& window = dynamic_cast<purchasing::OrderRegroupWindow&>(dialog);
      shown = window.标签_标题1->text();
    });
  press(5);
  EXPECT_EQ(shown, " 采购订单[" + order + "]共有3记录,订单到货金额为:￥59.00");
  shown.clear();
  page->order_node_menu()->actions().at(1)->trigger();
  EXPECT_FALSE(shown.isEmpty());

  desktop->modal_handlers.push_back([&shown](QDialog& dialog) {
    auto& window = dynamic_cast<purchasing::OrderRegroupWindow&>(dialog);
    shown = window.树型框_订单列表->item_caption(0);
  });
  page->按钮_订单整合->click();
  EXPECT_EQ(shown, "整库订单");
  desktop->modal_handlers.push_back([&shown](QDialog& dialog) {
    auto& window = dynamic_cast<purchasing::TemplateLinkWindow&>(dialog);
    shown = window.树型框_模块名称->item_caption(3);
  });
  page->按钮_订单模块->click();
  EXPECT_EQ(shown, "自定义采购模块");
}

}  // namespace

namespace {

// An order without an audit time (never audited, or audited where no time was kept) shows no
// audit time rather than a date of nothing.
TEST_F(OrderHistoryPageTest, AnOrderWithoutAnAuditTimeShowsNone) {
  const struct {
    const char* audit;  // nullptr: the column holds nothing
    const char* state;
  } cases[] = {{nullptr, "审核状态:未审核"}, {"1", "审核人:张三"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.audit ? c.audit : "NULL");
    exec_ok(db(), "UPDATE 订单明细 SET 审核 = ?, 审核人 = '张三', 审核时间 = NULL WHERE 订单号 = ?",
            {c.audit ? QVariant(QString(c.audit)) : QVariant(), order});
    page->enter_page();
    open_order();
    EXPECT_EQ(page->标签_审核人->text(), c.state);
    EXPECT_EQ(page->标签_审核时间->text(), "");
  }
}

}  // namespace

namespace {

// Another workstation deleted the chosen order meanwhile: 审核 and 取消审核 say it is gone, not
// that they failed, and the tree is read again without it.
TEST_F(OrderHistoryPageTest, AuditingAnOrderDeletedMeanwhileSaysItIsGone) {
  struct Case {
    const char* what;
    int button;
    bool audited;  // as the window read it
  };
  const Case cases[] = {{"审核", 6, false}, {"取消审核", 7, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.audited) {
      ASSERT_EQ(purchasing::audit_order(db(), order, {"张三", true}, desktop->clock).status,
                purchasing::OrderWrite::Done);
    }
    open_order();
    ASSERT_GT(grid().row_count(), 1);
    const auto other = open_second_connection();
    ASSERT_TRUE(other);
    ASSERT_EQ(purchasing::delete_stored_order(*other, order, {"张三", true}).status, purchasing::OrderWrite::Done);
    press(c.button);
    EXPECT_EQ(desktop->last_message(), "订单[" + order + "]已不存在，请重新选择订单！");
    EXPECT_EQ(desktop->messages.back().flags, platform::kIconInformation);
    EXPECT_EQ(grid().row_count(), 1);
    for (int i = 0; i < tree().count_items(); ++i) EXPECT_NE(tree().item_caption(i), order);
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM 订单明细 WHERE 订单号 = ?", {order}).toInt(), 0);
    // The order again, for the next case.
    ASSERT_EQ(
        purchasing::save_order(
            db(),
            {"甲公司", 1, "张三", QDateTime(QDate(2017, 3, 11), QTime(9, 0)), {{kHepatitisB, kSupplierJia, 2, 10, 5}}})
            .order_number,
        order);
  }
}

// The supplier is picked in a stored line from the list read before another workstation deleted
// it: refused by name, the line keeps its supplier, and the list is read again.
TEST_F(OrderHistoryPageTest, ASupplierPickedAfterItsDeletionIsRefusedByName) {
  const qint64 ding = StoreSeed(db()).supplier("丁公司");
  open_order();
  ASSERT_TRUE(grid().column_choices(5).contains("丁公司"));
  ASSERT_EQ(catalogue::remove_partner(*open_second_connection(), catalogue::PartnerMode::Supplier, ding, "丁公司"),
            catalogue::PartnerStatus::Done);

  grid().select_cell(1, 5);
  grid().put_cell(1, 5, "丁公司");
  emit grid().choice_made(1, 5, "丁公司");
  ASSERT_EQ(desktop->last_message(), "供应商〖丁公司〗已被删除，不能保存订单！");
  EXPECT_EQ(desktop->messages.back().flags, platform::kIconError);
  EXPECT_EQ(grid().cell_text(1, 5), "甲公司");
  EXPECT_FALSE(grid().column_choices(5).contains("丁公司"));
  EXPECT_EQ(
      db().scalar("SELECT 供应商ID FROM 订单明细 WHERE 订单号 = ? AND 试剂ID = ?", {order, kHepatitisB}).toLongLong(),
      kSupplierJia);
}

}  // namespace
