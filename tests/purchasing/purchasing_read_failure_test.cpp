// The purchasing windows when their reads fail: the keeper is told, and an empty tree or a zero
// count does not stand for orders, templates or links that could not be read.
#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <functional>

#include "core/session.h"
#include "platform/grid.h"
#include "platform/tree.h"
#include "purchasing/order_data.h"
#include "purchasing/order_regroup_window.h"
#include "purchasing/template_link_window.h"
#include "support/fixture.h"
#include "support/store_seed.h"

using namespace testing_support;
using namespace purchasing;

namespace {

class PurchasingReadFailureTest : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    seed_store(db());
    StoreSeed(db()).user({.name = "张三", .id = 2});  // the acting user's row: every write looks for it
    core::session().current_user_name = QStringLiteral("张三");
    core::session().current_user_id = QStringLiteral("2");
  }
};

TEST_F(PurchasingReadFailureTest, AWindowOnOrdersOrTemplatesThatCannotBeReadSaysSo) {
  const SaveResult saved = save_order(
      db(), {"甲公司", 1, "李四", QDateTime(QDate(2017, 3, 2), QTime(9, 0)), {{kHepatitisB, kSupplierJia, 2, 10, 5}}});
  ASSERT_EQ(saved.status, SaveStatus::Done);
  struct Case {
    const char* what;
    const char* table;
    std::function<void()> open_and_check;
  };
  const Case cases[] = {
      {"the orders to regroup", "订单明细",
       [] {
         OrderRegroupWindow w(kRegroupModeRegroup, {});
         EXPECT_EQ(w.树型框_订单列表->count_items(), 1);
       }},
      {"an order's short lines", "订单明细",
       [&] {
         OrderRegroupWindow w(kRegroupModeShortage, saved.order_number);
         EXPECT_EQ(w.高级表格_缺货登记->row_count(), 1);
         EXPECT_FALSE(w.标签_标题1->text().contains("共有")) << w.标签_标题1->text().toStdString();
       }},
      {"the templates of a kind", "模块名称",
       [this] {
         TemplateLinkWindow w(kTemplateOpenerMain);
         // Said when the window opens, and again when a kind is opened.
         expect_read_failure_said();
         platform::Tree& tree = *w.树型框_模块名称;
         ASSERT_EQ(tree.item_caption(3), "自定义采购模块");
         tree.open_item(3);
         EXPECT_EQ(tree.child_count(3), 0);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    exec_ok(db(), QString("ALTER TABLE %1 RENAME TO gone").arg(c.table));
    c.open_and_check();
    expect_read_failure_said();
    exec_ok(db(), QString("ALTER TABLE gone RENAME TO %1").arg(c.table));
  }
}

TEST_F(PurchasingReadFailureTest, TemplateLinksThatCannotBeReadShowNoCount) {
  TemplateLinkWindow w(kTemplateOpenerMain);
  platform::Tree& tree = *w.树型框_模块名称;
  tree.set_current_item(3);
  desktop->input_answers.push_back(QStringLiteral("入职体检"));
  w.toolbar_button(0)->trigger();
  ASSERT_EQ(tree.item_caption(4), "入职体检");
  ASSERT_EQ(w.标签_提示信息->text(), "  [入职体检]已关联了0种试剂。");
  desktop->messages.clear();

  exec_ok(db(), "ALTER TABLE 关联 RENAME TO 关联_gone");
  tree.set_current_item(3);
  tree.set_current_item(4);
  expect_read_failure_said();
  EXPECT_FALSE(w.标签_提示信息->text().contains("已关联了")) << w.标签_提示信息->text().toStdString();
  // The reagents to link are those ever received.
  exec_ok(db(), "ALTER TABLE 试剂变动 RENAME TO 试剂变动_gone");
  w.编辑框1->setText(QStringLiteral("肝"));
  expect_read_failure_said();
  EXPECT_EQ(w.高级表格_侯选->row_count(), 1);
}

}  // namespace
