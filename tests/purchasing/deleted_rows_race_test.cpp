// Two workstations: one deletes a supplier (供应商管理) or a reagent (试剂信息库), the other saves a
// purchase order, adds a line to a stored one or changes a line's supplier naming it. A save after
// the deletion is refused by name and writes nothing; a supplier deleted after the save is refused
// as in use.
#include <gtest/gtest.h>

#include "catalogue/partner_data.h"
#include "catalogue/reagent_data.h"
#include "purchasing/order_data.h"
#include "purchasing/order_history_data.h"
#include "support/fixture.h"
#include "support/store_seed.h"

using namespace testing_support;
using namespace purchasing;

namespace {

const Actor kKeeper{"张三", false};
const QDateTime kAt(QDate(2017, 3, 11), QTime(9, 0));

class OrderDeletedRowsRaceTest : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    seed_store(db());
    ding = StoreSeed(db()).supplier("丁公司");
  }
  OrderLine line(qint64 reagent, const QString& name, qint64 supplier, const QString& supplier_name) const {
    return {reagent, supplier, 0, 2, 5, name, supplier_name};
  }
  int lines() { return db().scalar("SELECT COUNT(*) FROM 订单明细").toInt(); }
  qint64 ding = 0;
};

TEST_F(OrderDeletedRowsRaceTest, AnOrderNamingASupplierOrReagentDeletedMeanwhileIsRefusedByName) {
  const QString stored =
      save_order(db(), {"甲公司", 1, kKeeper.name, kAt, {line(kGlucose, "血糖试剂", kSupplierJia, "甲公司")}})
          .order_number;
  ASSERT_FALSE(stored.isEmpty());
  const qint64 stored_line = db().scalar("SELECT ID FROM 订单明细 WHERE 订单号 = ?", {stored}).toLongLong();
  const auto other = open_second_connection();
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
    const SaveResult saved = save_order(
        db(),
        {"甲公司", 1, kKeeper.name, kAt.addSecs(60), {line(kGlucose, "血糖试剂", kSupplierJia, "甲公司"), c.line}});
    EXPECT_EQ(saved.status, SaveStatus::Deleted);
    EXPECT_EQ(saved.refusal, c.refusal);
    const AddedLine added = add_stored_order_line(db(), stored, c.line, kKeeper);
    EXPECT_EQ(added.outcome.status, OrderWrite::Deleted);
    EXPECT_EQ(added.outcome.refusal, c.refusal);
    EXPECT_EQ(lines(), 1);
  }
  const WriteOutcome changed = set_line_supplier(db(), stored_line, ding, kKeeper, "丁公司");
  EXPECT_EQ(changed.status, OrderWrite::Deleted);
  EXPECT_EQ(changed.refusal, "供应商〖丁公司〗已被删除，不能保存订单！");
  EXPECT_EQ(db().scalar("SELECT 供应商ID FROM 订单明细 WHERE ID = ?", {stored_line}).toLongLong(), kSupplierJia);
  EXPECT_EQ(log_items().filter("采购订单").size(), 0);
}

TEST_F(OrderDeletedRowsRaceTest, ASupplierDeletedAfterTheOrderIsRefusedAsInUse) {
  ASSERT_EQ(save_order(db(), {"丁公司", 1, kKeeper.name, kAt, {line(kGlucose, "血糖试剂", ding, "丁公司")}}).status,
            SaveStatus::Done);
  EXPECT_EQ(catalogue::remove_partner(*open_second_connection(), catalogue::PartnerMode::Supplier, ding, "丁公司"),
            catalogue::PartnerStatus::InUse);
}

}  // namespace
