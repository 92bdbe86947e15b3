// Two workstations: one deletes a supplier (供应商管理), a reagent (试剂信息库) or a template, the
// other saves a purchase order, adds a line to a stored one, changes a line's supplier or links a
// reagent to a template naming it. A save after the deletion is refused by name and writes nothing;
// a supplier deleted after the save is refused as in use.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>

#include "catalogue/partner_data.h"
#include "catalogue/reagent_data.h"
#include "core/session.h"
#include "platform/grid.h"
#include "platform/tree.h"
#include "purchasing/order_data.h"
#include "purchasing/order_history_data.h"
#include "purchasing/purchase_checks.h"
#include "purchasing/regroup_data.h"
#include "purchasing/template_data.h"
#include "purchasing/template_link_window.h"
#include "support/fixture.h"
#include "support/named_rows_sweep.h"
#include "support/store_seed.h"

using namespace testing_support;
using namespace purchasing;

namespace {

const Actor kKeeper{"张三", false};
const QDateTime kAt(QDate(2017, 3, 11), QTime(9, 0));

// The supplier 丁公司 is added after the common store data, so only the rows a test writes itself can
// refer to it. The sweep is created last, when the seeding is complete.
class OrderDeletedRowsRaceTest : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    seed_store(db());
    ding = StoreSeed(db()).supplier("丁公司");
    sweep.emplace(db());
  }
  void TearDown() override {
    // TearDown runs even when SetUp stopped at a fatal failure, and the sweep may then be empty.
    // The check reads db(), so it has to come before the base class's TearDown.
    if (sweep) {
      EXPECT_EQ(sweep->found_since(db()), QStringList());
    }
    AppFixture::TearDown();
  }
  // The fixed numbers are stock 0, quantity 2 and price 5, so a line is worth 10 and stays far
  // below the amount limit. Both names travel with the ids, because once a row is deleted its name
  // can only come from the line.
  OrderLine line(qint64 reagent, const QString& name, qint64 supplier, const QString& supplier_name) const {
    return {reagent, supplier, 0, 2, 5, name, supplier_name};
  }
  int lines() { return db().scalar("SELECT COUNT(*) FROM 订单明细").toInt(); }
  qint64 ding = 0;
  std::optional<NamedRowsSweep> sweep;
};

TEST_F(OrderDeletedRowsRaceTest, AnOrderNamingASupplierOrReagentDeletedMeanwhileIsRefusedByName) {
  const QString stored =
      save_order(db(), {"甲公司", 1, kKeeper.name, kAt, {line(kGlucose, "血糖试剂", kSupplierJia, "甲公司")}})
          .order_number;
  ASSERT_FALSE(stored.isEmpty());
  // set_line_supplier below addresses one line by its row ID, not by the order number, so the ID
  // is read while the line is known to be the only one.
  const qint64 stored_line = db().scalar("SELECT ID FROM 订单明细 WHERE 订单号 = ?", {stored}).toLongLong();
  const auto other = open_second_connection();
  // Both deletions must succeed before anything else is checked: the stored order names neither
  // 丁公司 nor HIV抗体, so nothing holds them.
  ASSERT_EQ(catalogue::remove_partner(*other, catalogue::PartnerMode::Supplier, ding, "丁公司"),
            catalogue::PartnerStatus::Done);
  ASSERT_EQ(catalogue::delete_reagent(*other, kHiv, "HIV抗体"), catalogue::DeleteOutcome::Deleted);
  const struct {
    OrderLine line;
    const char* refusal;
  } cases[] = {{line(kHepatitisB, "乙肝表面抗原", ding, "丁公司"), "供应商〖丁公司〗已被删除，不能保存订单！"},
               {line(kHiv, "HIV抗体", kSupplierJia, "甲公司"), "试剂〖HIV抗体〗已被删除，不能保存订单！"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.refusal);
    // The intact glucose line comes first and the line with the deleted row second. A save that
    // kept the lines before the failing one would raise lines() to 2.
    const SaveResult saved = save_order(
        db(),
        {"甲公司", 1, kKeeper.name, kAt.addSecs(60), {line(kGlucose, "血糖试剂", kSupplierJia, "甲公司"), c.line}});
    EXPECT_EQ(saved.status, SaveStatus::Deleted);
    EXPECT_EQ(saved.refusal, c.refusal);
    const AddedLine added = add_stored_order_line(db(), stored, c.line, kKeeper);
    EXPECT_EQ(added.outcome.status, OrderWrite::Deleted);
    EXPECT_EQ(added.outcome.refusal, c.refusal);
    // The one remaining line is the order stored before the deletions; neither the new order nor
    // the added line got in.
    EXPECT_EQ(lines(), 1);
  }
  const WriteOutcome changed = set_line_supplier(db(), stored_line, ding, kKeeper, "丁公司");
  EXPECT_EQ(changed.status, OrderWrite::Deleted);
  EXPECT_EQ(changed.refusal, "供应商〖丁公司〗已被删除，不能保存订单！");
  // The refused change leaves the line with its former supplier.
  EXPECT_EQ(db().scalar("SELECT 供应商ID FROM 订单明细 WHERE ID = ?", {stored_line}).toLongLong(), kSupplierJia);
  EXPECT_EQ(log_items().filter("采购订单").size(), 0);
}

// The regroup window's rows become lines that name what the grid showed.
TEST_F(OrderDeletedRowsRaceTest, ARegroupedOrderNamesTheReagentDeletedMeanwhile) {
  // Filled by validate_regrouped_rows from the grid's text cells, and then saved unchanged. The
  // reagent is deleted between these two steps, so the rows pass their own check and only the save
  // can notice.
  std::vector<OrderLine> regrouped;
  ASSERT_FALSE(validate_regrouped_rows({{"HIV抗体", "1", QString::number(kHiv), "0", "2", "5", "甲公司"}}, regrouped));
  ASSERT_EQ(catalogue::delete_reagent(*open_second_connection(), kHiv, "HIV抗体"), catalogue::DeleteOutcome::Deleted);
  const SaveResult saved = save_regrouped_order(db(), regrouped, kKeeper.name, kAt);
  EXPECT_EQ(saved.status, SaveStatus::Deleted);
  EXPECT_EQ(saved.refusal, "试剂〖HIV抗体〗已被删除，不能保存订单！");
  EXPECT_EQ(lines(), 0);
}

// The reverse order of events. The same deletion succeeds in the first test, where no order names
// 丁公司, so here it is the saved line that makes the supplier InUse.
TEST_F(OrderDeletedRowsRaceTest, ASupplierDeletedAfterTheOrderIsRefusedAsInUse) {
  ASSERT_EQ(save_order(db(), {"丁公司", 1, kKeeper.name, kAt, {line(kGlucose, "血糖试剂", ding, "丁公司")}}).status,
            SaveStatus::Done);
  EXPECT_EQ(catalogue::remove_partner(*open_second_connection(), catalogue::PartnerMode::Supplier, ding, "丁公司"),
            catalogue::PartnerStatus::InUse);
}

// Each case pairs one deleted row with one that still exists: the live template with the deleted
// reagent, then the deleted template with the live 血糖试剂. The refusal must therefore name the right
// one of the two.
TEST_F(OrderDeletedRowsRaceTest, ATemplateLinkNamingATemplateOrReagentDeletedMeanwhileIsRefusedByName) {
  const qint64 checkup = create_template(db(), kCustomTemplate, "入职体检", kKeeper).key;
  const qint64 yearly = create_template(db(), kCustomTemplate, "年度体检", kKeeper).key;
  ASSERT_GT(checkup, 0);
  const auto other = open_second_connection();
  ASSERT_EQ(catalogue::delete_reagent(*other, kHiv, "HIV抗体"), catalogue::DeleteOutcome::Deleted);
  ASSERT_EQ(delete_template(*other, yearly, kKeeper).status, TemplateWrite::Done);
  const struct {
    qint64 template_id;
    const char* template_name;
    qint64 reagent;
    const char* reagent_name;
    const char* refusal;
  } cases[] = {{checkup, "入职体检", kHiv, "HIV抗体", "试剂〖HIV抗体〗已被删除，不能关联！"},
               {yearly, "年度体检", kGlucose, "血糖试剂", "模板〖年度体检〗已被删除，不能关联！"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.refusal);
    const TemplateOutcome out = link_reagent(db(), c.template_id, c.template_name, c.reagent, c.reagent_name, kKeeper);
    EXPECT_EQ(out.status, TemplateWrite::Deleted);
    EXPECT_EQ(out.refusal, c.refusal);
  }
  EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM 关联").toInt(), 0);
}

// A reagent listed as a candidate loses its receipt and is deleted at another workstation before the
// double click: refused by name, nothing linked, and the candidates read again.
TEST_F(OrderDeletedRowsRaceTest, TheTemplateWindowSaysTheReagentDeletedAndReadsTheCandidatesAgain) {
  // The movement number is kept so that the other workstation can remove exactly this receipt
  // later.
  const SeedBatch received =
      StoreSeed(db()).receive({.reagent = kHiv, .supplier = kSupplierJia, .quantity = 2, .price = 5});
  StoreSeed(db()).user({.name = "张三", .id = 2});
  core::session().current_user_name = "张三";
  core::session().current_user_id = "2";
  ASSERT_GT(create_template(db(), kCustomTemplate, "入职体检", kKeeper).key, 0);
  TemplateLinkWindow w(kTemplateOpenerMain);
  ASSERT_TRUE(w.connected());
  platform::Tree& tree = *w.树型框_模块名称;
  tree.open_item(3);
  // The caption is checked before the item is selected, so a shift in the tree's numbering fails
  // here instead of quietly opening another node.
  ASSERT_EQ(tree.item_caption(4), "入职体检");
  tree.set_current_item(4);
  w.编辑框1->setText("HIV");
  platform::Grid& candidates = *w.高级表格_侯选;
  // Two rows are the heading and the one reagent matching "HIV"; after the refusal only the
  // heading is left.
  ASSERT_EQ(candidates.row_count(), 2);
  const auto other = open_second_connection();
  // The stock row and the movement go first, which leaves the reagent without references, as in
  // the tests above where delete_reagent succeeds. The window is not told and still lists it.
  exec_ok(*other, "DELETE FROM 库存表 WHERE 入库ID = ?", {received.movement});
  exec_ok(*other, "DELETE FROM 试剂变动 WHERE 变动ID = ?", {received.movement});
  ASSERT_EQ(catalogue::delete_reagent(*other, kHiv, "HIV抗体"), catalogue::DeleteOutcome::Deleted);

  emit candidates.double_clicked(1, 2);
  ASSERT_EQ(desktop->last_message(), "试剂〖HIV抗体〗已被删除，不能关联！");
  EXPECT_EQ(desktop->messages.back().flags, platform::kIconError);
  EXPECT_EQ(candidates.row_count(), 1);
  // Heading only: the refused reagent was not shown as linked either, which agrees with the count
  // of 0 in the label.
  EXPECT_EQ(w.高级表格_模块关联试剂->row_count(), 1);
  EXPECT_EQ(w.标签_提示信息->text(), "  [入职体检]已关联了0种试剂。");
  EXPECT_EQ(tree.item_caption(tree.current_item()), "入职体检");
  EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM 关联").toInt(), 0);
}

}  // namespace
