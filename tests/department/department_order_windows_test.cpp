// Department purchase requests as a leader and the store work them: the department page's
// order, its lines and states, and the audit window that returns orders and regroups lines.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolBar>
#include <functional>

#include "department/department_order_audit_window.h"
#include "department/department_order_data.h"
#include "department/department_order_page.h"
#include "department_fixture.h"
#include "platform/cut_text_tips.h"
#include "platform/grid.h"
#include "platform/tree.h"
#include "support/catalogue.h"
#include "support/failed_writes.h"
#include "support/fake_frame.h"

namespace department_test {
namespace {

using namespace department;

class DepartmentOrderWindows : public DepartmentFixture {
 protected:
  void SetUp() override {
    DepartmentFixture::SetUp();
    StoreSeed(db()).user({.name = "组长", .id = 7});  // the acting user's row: every write looks for it
    core::session().current_user_id = "7";
    frame = std::make_unique<FakeFrame>(db());
    page = std::make_unique<DepartmentOrderPage>(*frame);
    page->page_setup();
  }
  QStringList texts() const {
    QStringList all;
    for (const auto& m : desktop->messages) all << m.text;
    return all;
  }
  std::unique_ptr<FakeFrame> frame;
  std::unique_ptr<DepartmentOrderPage> page;
};

TEST_F(DepartmentOrderWindows, LeaderWritesAnOrderBySearchAndSubmitsIt) {
  desktop->input_answers.push_back(QString("生化三月"));
  page->create_department_order();
  EXPECT_EQ(desktop->input_prompts.back(), "请输入部门采购订单名称");
  platform::Tree& tree = *page->树型框_采购;
  choose(tree, "3月", "生化三月");
  ASSERT_NE(find(tree, "生化三月"), -1);

  page->编辑框_采购检索->setText("肝");
  platform::Grid& search = *page->高级表格_采购检索;
  ASSERT_EQ(search.row_count(), 3);
  page->add_reagent_to_department_order(1);
  EXPECT_EQ(page->标签_已采购提示->text(), " 采购订单[生化三月]共有1记录信息，双击[拟购]列可修改拟购数量。");
  page->add_reagent_to_department_order(1);
  EXPECT_EQ(desktop->messages.back().text, "试剂[丙肝抗体]采购表中已存在,不能重新添加！");
  platform::Grid& lines = *page->高级表格_已采购;
  ASSERT_EQ(lines.row_count(), 2);

  // A quantity that is not above 0 is refused and the stored one shown again.
  lines.put_cell(1, 5, "0");
  page->save_department_order_quantity(1, 5);
  EXPECT_EQ(desktop->messages.back().text, "拟购数量必须是大于0的数字，请重新输入！");
  EXPECT_EQ(page->高级表格_已采购->cell_text(1, 5), "1");
  page->高级表格_已采购->put_cell(1, 5, "4");
  page->save_department_order_quantity(1, 5);
  EXPECT_EQ(db().scalar("SELECT 数量 FROM 部门订单明细").toDouble(), 4.0);

  page->submit_department_order();
  EXPECT_EQ(desktop->messages.back().text, "采购订单送审成功！");
  page->show_department_order();
  EXPECT_EQ(page->标签_订单状态->text(), kOrderSubmitted);
  EXPECT_EQ(page->高级表格_已采购->item(0, 1)->foreground().color(), QColor(Qt::red));
  // Locked: the search grid adds nothing and the delete is refused.
  page->add_reagent_to_department_order(2);
  EXPECT_EQ(page->高级表格_已采购->row_count(), 2);
  page->delete_department_order();
  EXPECT_EQ(desktop->messages.back().text, "采购订单[生化三月]已送审,不能删除!");
}

TEST_F(DepartmentOrderWindows, StoreReturnsAndRegroupsPendingLines) {
  const QDateTime at(QDate(2017, 3, 5), QTime(9, 0));
  const qint64 a = create_department_order(db(), chemistry, 7, "生化三月", at).key;
  const qint64 b = create_department_order(db(), immunology, 8, "免疫三月", at).key;
  add_department_order_lines(db(), a, chemistry, {kGlucose});
  add_department_order_lines(db(), b, immunology, {kHepatitisB});
  submit_department_order(db(), a, chemistry);
  submit_department_order(db(), b, immunology);
  receive_from_yi(kGlucose, "G1", 5, 2.5);

  DepartmentOrderAuditWindow window;
  ASSERT_TRUE(window.connected());
  EXPECT_EQ(window.windowTitle(), "部门订单审核");
  platform::Tree& tree = *window.树型框_部门订单;
  choose(tree, "3月", {});
  tree.set_current_item(find(tree, "3月"));
  platform::Grid& pending = *window.高级表格_待审记录;
  ASSERT_EQ(pending.row_count(), 3);
  EXPECT_EQ(pending.cell_text(1, 8), QString::number(kGlucose));  // by reagent in pinyin order
  EXPECT_EQ(pending.cell_text(1, 1), "生化");

  window.add_all_pending_to_regrouped();
  platform::Grid& grid = *window.高级表格_重组后订单;
  ASSERT_EQ(grid.row_count(), 3);
  EXPECT_EQ(grid.cell_text(1, 12), QString::number(kSupplierYi));
  EXPECT_EQ(grid.cell_text(1, 8), "2.50");
  EXPECT_EQ(grid.cell_text(1, 6), "5");
  EXPECT_TRUE(grid.cell_text(2, 12).isEmpty());  // never received

  // A missing supplier or a zero quantity refuses the save.
  window.save_department_regrouped_order();
  EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM 订单明细").toInt(), 0);
  grid.put_cell(2, 12, QString::number(kSupplierJia));
  grid.put_cell(2, 8, "3.00");
  grid.put_cell(1, 7, "0");
  window.check_regrouped_quantity(1, 7);
  EXPECT_EQ(desktop->messages.back().text, "采购数量不能为零或空，请重新输入！");
  window.save_department_regrouped_order();
  EXPECT_EQ(desktop->messages.back().text, "检验测到采购数量为0的试剂信息，请检查采购数量！");
  EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM 订单明细").toInt(), 0);

  grid.put_cell(1, 7, "2");
  window.save_department_regrouped_order();
  EXPECT_TRUE(desktop->messages.back().text.startsWith("重组订单〖[部门重组]2017-03-11 08:05:09〗保存成功"));
  EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM 订单明细 WHERE 订单类型 = ?", {"5"}).toInt(), 2);
  EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM 部门订单表 WHERE 订单状态 = ?", {kOrderAudited}).toInt(), 2);

  // Saved once: the lines leave the list, and the button clicked again finds nothing to save.
  EXPECT_EQ(grid.row_count(), 1);
  EXPECT_EQ(window.标签1->text(), "准备就绪，请选择订单后双击上表中的试剂记录即可添加试剂到下表。");
  desktop->clock = desktop->clock.addSecs(5);
  window.按钮_保存重组订单->click();
  EXPECT_EQ(desktop->messages.back().text, "重组订单表格中没有可保存的试剂信息，请双击上表添加试剂信息！");
  EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM 订单明细").toInt(), 2);
  EXPECT_EQ(db().scalar("SELECT COUNT(DISTINCT 订单号) FROM 订单明细").toInt(), 1);
}

// The last receipt's price as entered: the line shows its amount at that price and the order
// keeps it, so the saved order reads as the window showed it.
TEST_F(DepartmentOrderWindows, ARegroupedLineSavesThePriceItsAmountWasComputedWith) {
  const qint64 order = create_department_order(db(), chemistry, 7, "生化三月", QDateTime(QDate(2017, 3, 5), QTime(9, 0))).key;
  add_department_order_lines(db(), order, chemistry, {kGlucose});
  exec_ok(db(), "UPDATE 部门订单明细 SET 数量 = 4");
  submit_department_order(db(), order, chemistry);
  receive_from_yi(kGlucose, "G1", 3, 30.333);

  DepartmentOrderAuditWindow window;
  ASSERT_TRUE(window.connected());
  platform::Tree& tree = *window.树型框_部门订单;
  choose(tree, "3月", {});
  tree.set_current_item(find(tree, "3月"));
  window.add_all_pending_to_regrouped();
  platform::Grid& grid = *window.高级表格_重组后订单;
  ASSERT_EQ(grid.row_count(), 2);
  EXPECT_EQ(grid.cell_text(1, 8), "30.33");
  EXPECT_EQ(grid.cell_text(1, 10), "121.33");
  EXPECT_EQ(window.标签1->text(), "  编辑后的订单中共有1条记录，金额为：121.33");
  // A quantity typed anew: 3 x 30.333 is 91.00, where 3 x 30.33 would read 90.99.
  grid.put_cell(1, 7, "3");
  window.check_regrouped_quantity(1, 7);
  EXPECT_EQ(grid.cell_text(1, 10), "91.00");
  EXPECT_EQ(window.标签1->text(), "  编辑后的订单中共有1条记录，金额为：91.00");

  window.save_department_regrouped_order();
  const auto rows = db().query("SELECT 拟采购量, 单价 FROM 订单明细");
  ASSERT_EQ(rows.size(), 1);
  EXPECT_DOUBLE_EQ(rows.number(0, 0), 3);
  EXPECT_DOUBLE_EQ(rows.number(0, 1), 30.333);
}

// A box a save says (why it was not saved, or that it was) never sits under the busy cursor, where
// the window would look hung until it is dismissed.
TEST_F(DepartmentOrderWindows, TheBoxesOfARegroupSaveComeWithoutTheBusyCursor) {
  const QDateTime at(QDate(2017, 3, 5), QTime(9, 0));
  for (const char* name : {"生化一", "生化二", "生化三"}) {
    const qint64 id = create_department_order(db(), chemistry, 7, name, at).key;
    add_department_order_lines(db(), id, chemistry, {kGlucose});
    submit_department_order(db(), id, chemistry);
  }
  receive_from_yi(kGlucose, "G1", 5, 2.5);
  DepartmentOrderAuditWindow window;
  ASSERT_TRUE(window.connected());
  ASSERT_TRUE(wait_briefly_for_the_write_lock(window.外部数据库1));
  std::vector<bool> busy;  // per box: a cursor set over the application's
  desktop->on_message = [&](const ShownMessage&) { busy.push_back(QApplication::overrideCursor() != nullptr); };
  std::unique_ptr<platform::Transaction> held;
  const struct {
    const char* order;
    std::function<void()> arrange;
    QString said;
  } cases[] = {
      {"生化一", [&] { held = std::make_unique<platform::Transaction>(db(), platform::unchecked()); }, kLockHeldText},
      {"生化二", [&] { ASSERT_TRUE(refuse_inserts(db(), "用户操作信息")); },
       "重组订单保存失败，没有写入任何试剂信息！"},
      {"生化三", [] {}, "重组订单〖[部门重组]2017-03-11 08:05:09〗保存成功"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.order);
    choose(*window.树型框_部门订单, "3月", c.order);
    window.add_all_pending_to_regrouped();
    ASSERT_EQ(window.高级表格_重组后订单->row_count(), 2);
    c.arrange();
    desktop->messages.clear();
    busy.clear();
    window.按钮_保存重组订单->click();
    ASSERT_FALSE(desktop->messages.empty());
    EXPECT_TRUE(desktop->messages.back().text.startsWith(c.said)) << desktop->last_message().toStdString();
    EXPECT_EQ(busy, std::vector<bool>(desktop->messages.size(), false));
    held.reset();
    allow_inserts(db(), "用户操作信息");
    if (window.高级表格_重组后订单->row_count() > 1) window.clear_regrouped_order();
  }
  desktop->on_message = {};
}

// At its own size each row of both lists reads through its quantity, and below through its price
// and amount: a long name is cut (whole in its tip) rather than push the figures out of view.
TEST_F(DepartmentOrderWindows, TheAuditListsKeepEachRowsFiguresInView) {
  const QString name = QStringLiteral(
      "丙型肝炎病毒核糖核酸（HCV "
      "RNA）定量检测试剂盒（聚合酶链反应荧光探针法）配套核酸提取试剂及阴阳性质控品和校准品各一");
  exec_ok(db(), "UPDATE 试剂信息表 SET 试剂名称 = ?, 规格 = '100人份/盒（含校准品）' WHERE 试剂ID = ?",
          {name, kGlucose});
  const qint64 order =
      create_department_order(db(), chemistry, 7, "生化三月", QDateTime(QDate(2017, 3, 5), QTime(9, 0))).key;
  add_department_order_lines(db(), order, chemistry, {kGlucose, kHepatitisB});
  exec_ok(db(), "UPDATE 部门订单明细 SET 数量 = 1200");
  submit_department_order(db(), order, chemistry);
  receive_from_yi(kGlucose, "G1", 3, 999999.99);

  DepartmentOrderAuditWindow window;
  ASSERT_TRUE(window.connected());
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  platform::Tree& tree = *window.树型框_部门订单;
  choose(tree, "3月", {});
  tree.set_current_item(find(tree, "3月"));
  window.add_all_pending_to_regrouped();
  QApplication::processEvents();
  const std::pair<platform::Grid*, int> lists[] = {{window.高级表格_待审记录, 6}, {window.高级表格_重组后订单, 10}};
  for (const auto& [grid, through] : lists) {
    SCOPED_TRACE(grid->objectName().toStdString());
    ASSERT_EQ(grid->row_count(), 3);
    EXPECT_LE(grid->columnViewportPosition(through) + grid->columnWidth(through), grid->viewport()->width());
    for (int r = 1; r < grid->row_count(); ++r)
      for (int c = 0; c <= through; ++c) {
        if (!platform::is_value_text(grid->cell_text(r, c))) continue;
        EXPECT_FALSE(platform::text_cut(*grid, grid->model()->index(r - 1, c))) << grid->cell_text(r, c).toStdString();
      }
  }
  EXPECT_EQ(window.高级表格_重组后订单->cell_text(1, 10), "1199999988.00");
}

TEST_F(DepartmentOrderWindows, ReturnedOrderLeavesTheAuditAndIsEditableAgain) {
  DepartmentOrderAuditWindow empty;
  EXPECT_EQ(desktop->messages.back().text, "目前系统中没有各部门上报的部门订单！");
  EXPECT_EQ(empty.树型框_部门订单->count_items(), 1);

  const qint64 a = create_department_order(db(), chemistry, 7, "生化三月", QDateTime(QDate(2017, 3, 5), QTime(9, 0))).key;
  submit_department_order(db(), a, chemistry);
  DepartmentOrderAuditWindow window;
  platform::Tree& tree = *window.树型框_部门订单;
  choose(tree, "3月", "生化三月");
  window.return_department_order();
  EXPECT_EQ(desktop->messages.back().text, "采购订单[生化三月]已退回，等部门上报后方可查看此订单信息！");
  // Already back with the department: said, and the orders read again, none of them pending now.
  window.return_department_order();
  ASSERT_GE(desktop->messages.size(), 2u);
  EXPECT_EQ(desktop->messages.end()[-2].text, "采购订单[生化三月]已被退回、删除或审核，不能执行此操作！");
  EXPECT_EQ(desktop->messages.back().text, "目前系统中没有各部门上报的部门订单！");
  EXPECT_EQ(tree.count_items(), 1);
  EXPECT_EQ(add_department_order_line(db(), a, chemistry, kGlucose).status, OrderWrite::Done);
}

TEST_F(DepartmentOrderWindows, AnotherWorkstationsSubmitWhileAskingIsSaidAndShown) {
  const qint64 id =
      create_department_order(db(), chemistry, 7, "生化三月", QDateTime(QDate(2017, 3, 5), QTime(9, 0))).key;
  add_department_order_lines(db(), id, chemistry, {kGlucose, kHiv});
  page->build_department_order_tree();
  choose(*page->树型框_采购, "3月", "生化三月");
  ASSERT_EQ(page->高级表格_已采购->row_count(), 3);
  auto other = open_second_connection();
  ASSERT_TRUE(other);
  // While the leader's question is open, the same request is submitted on another workstation.
  desktop->on_message = [&](const ShownMessage& m) {
    if (m.text.startsWith("你确定")) {
      EXPECT_EQ(submit_department_order(*other, id, chemistry).status, OrderWrite::Done);
    }
  };
  const std::function<void()> writes[] = {[&] { page->submit_department_order(); },
                                          [&] { page->edit_or_delete_department_order_line(1, 2); },
                                          [&] { page->delete_department_order(); }};
  for (const auto& write : writes) {
    // The request is with the department as the leader starts.
    return_department_order(*other, id);
    page->show_department_order();
    write();
    EXPECT_EQ(desktop->last_message(), "采购订单[生化三月]已送审或已被更改,不能执行此操作!");
    EXPECT_EQ(page->标签_订单状态->text(), kOrderSubmitted);
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM 部门订单明细 WHERE 部门订单ID = ?", {id}).toInt(), 2);
  }
}

}  // namespace
}  // namespace department_test
