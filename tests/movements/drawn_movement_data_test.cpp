/*
 * Checks how draws from a batch, issues and losses alike, are cancelled and edited. The fixture
 * receives one batch of 5 and its helpers draw from it, so the stock a test expects is 5 less what
 * is still drawn. A test then cancels or edits a draw and compares the returned status with the
 * movement line in 试剂变动, the stock row in 库存表 or the log. A refused call must leave what it was
 * asked to change as it stood.
 */
#include <gtest/gtest.h>

#include "catalogue/lookup_data.h"
#include "movements/drawn_movement_data.h"
#include "schema/vocabulary.h"
#include "support/fixture.h"
#include "support/store_seed.h"

using namespace testing_support;
using movements::DrawnChangeStatus;
using movements::MovementKind;

namespace {

// The helpers' draws name 检验科 and 张三, which leaves 急诊科 and 李四 as different values for an edit to
// change to.
class DrawnMovementTest : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    seed_store(db());
    StoreSeed seed(db());
    lab = seed.lookup(1, "检验科", 1);
    er = seed.lookup(1, "急诊科", 2);
    seed.lookup(2, "张三", 1);
    seed.lookup(2, "李四", 2);
    batch = seed.receive({.reagent = kHepatitisB, .supplier = kSupplierJia, .batch = "B1", .expiry = {2018, 1, 1},
                          .quantity = 5, .price = 10, .place = "冷藏柜"});
  }

  qint64 issue(double quantity) {
    return StoreSeed(db()).issue(
        {.batch = batch.movement, .quantity = quantity, .department = "检验科", .department_id = lab, .person = "张三"});
  }
  qint64 loss(double quantity) {
    return StoreSeed(db()).loss({.batch = batch.movement, .quantity = quantity, .department = "检验科",
                                 .person = "张三", .reason = "试剂破损"});
  }
  // What is left of the batch, or -1 once its row in 库存表 is gone.
  double stock() { return StoreSeed(db()).stock_of(batch.movement); }
  int movements_with(qint64 id) {
    return db().scalar("SELECT COUNT(*) FROM 试剂变动 WHERE 变动ID = ?", {id}).toInt();
  }
  DrawnChangeStatus cancel(qint64 id, MovementKind kind) {
    return movements::cancel_drawn_movement(db(), id, kind, "试剂出库", "撤消[乙肝表面抗原]的出库记录");
  }

  qint64 lab = 0, er = 0;
  // batch.movement is the receipt's 变动ID; the draws and the stock row point back to it through
  // 入库ID.
  SeedBatch batch;
};

TEST_F(DrawnMovementTest, CancelPutsTheQuantityBackOnceAndLogsIt) {
  const qint64 id = issue(2);
  ASSERT_DOUBLE_EQ(stock(), 3);
  EXPECT_EQ(cancel(id, MovementKind::Issuing), DrawnChangeStatus::Done);
  EXPECT_DOUBLE_EQ(stock(), 5);
  EXPECT_EQ(movements_with(id), 0);
  EXPECT_EQ(log_items(), QStringList({"试剂出库|撤消[乙肝表面抗原]的出库记录"}));
  // A stale grid cancelling the same line again changes nothing.
  EXPECT_EQ(cancel(id, MovementKind::Issuing), DrawnChangeStatus::NotFound);
  // A second put-back would show here as 5 + 2 = 7.
  EXPECT_DOUBLE_EQ(stock(), 5);
  EXPECT_EQ(log_items().size(), 1);
}

TEST_F(DrawnMovementTest, CancellingTheLastDrawOfAUsedUpBatchWritesItsStockRowAgain) {
  // A loss carries no storage place: the row takes the receipt's.
  struct Case {
    MovementKind kind;
    // Together they must make the 5 received, so that the second draw empties the batch: 5 - 3.5 -
    // 1.5 = 0.
    double first, second;
  };
  for (const Case c : {Case{MovementKind::Issuing, 3.5, 1.5}, Case{MovementKind::Loss, 3.5, 1.5}}) {
    SCOPED_TRACE(int(c.kind));
    // Both kinds run on the same batch, so each round first makes it full again: the draws and the
    // stock row go, and the row is rebuilt from the receipt. The receipt outlives this DELETE,
    // which goes by 入库ID and not by 变动ID.
    exec_ok(db(), "DELETE FROM 试剂变动 WHERE 入库ID = ?", {batch.movement});
    exec_ok(db(), "DELETE FROM 库存表 WHERE 入库ID = ?", {batch.movement});
    exec_ok(db(), "INSERT INTO 库存表 (试剂ID, 批号, 有效期, 数量, 单价, 存放地点, 供应商ID, 入库ID) "
                  "SELECT 试剂ID, 批号, 有效期, 数量, 单价, 存放地点, 供应商ID, 变动ID FROM 试剂变动 WHERE 变动ID = ?",
            {batch.movement});
    const bool is_loss = c.kind == MovementKind::Loss;
    const qint64 first = is_loss ? loss(c.first) : issue(c.first);
    const qint64 last = is_loss ? loss(c.second) : issue(c.second);
    // With the place cleared on the loss lines, the 冷藏柜 expected below can't come from them.
    exec_ok(db(), "UPDATE 试剂变动 SET 存放地点 = NULL WHERE 变动标志 = '3'");
    ASSERT_DOUBLE_EQ(stock(), -1);  // used up: the row is gone
    // There is no stock row left to add to, so a new one must appear holding just this draw's 1.5.
    // Cancelling the first draw afterwards finds that row and adds to it: 1.5 + 3.5 = 5.
    EXPECT_EQ(cancel(last, c.kind), DrawnChangeStatus::Done);
    const auto rs = db().query("SELECT 试剂ID, 批号, 有效期, 数量, 单价, 存放地点, 供应商ID FROM 库存表 WHERE 入库ID = ?",
                               {batch.movement});
    ASSERT_EQ(rs.size(), 1);
    EXPECT_EQ(rs.integer(0, 0), kHepatitisB);
    EXPECT_EQ(rs.text(0, 1), "B1");
    EXPECT_EQ(rs.text(0, 2), "2018-01-01 00:00:00");
    EXPECT_DOUBLE_EQ(rs.number(0, 3), 1.5);
    EXPECT_DOUBLE_EQ(rs.number(0, 4), 10);
    EXPECT_EQ(rs.text(0, 5), "冷藏柜");
    EXPECT_EQ(rs.integer(0, 6), kSupplierJia);
    EXPECT_EQ(cancel(first, c.kind), DrawnChangeStatus::Done);
    EXPECT_DOUBLE_EQ(stock(), 5);
  }
}

TEST_F(DrawnMovementTest, OnlyAnUnconfirmedMovementOfTheKindIsCancelled) {
  const qint64 confirmed = issue(1);
  // 申领入库 = 1 is what makes a line confirmed, and a confirmed issue keeps its quantity out of
  // stock.
  exec_ok(db(), "UPDATE 试剂变动 SET 申领入库 = 1 WHERE 变动ID = ?", {confirmed});
  const qint64 lost = loss(1);
  ASSERT_DOUBLE_EQ(stock(), 3);
  EXPECT_EQ(cancel(confirmed, MovementKind::Issuing), DrawnChangeStatus::Confirmed);
  // A receipt or a loss typed into the issue page is no issue: nothing is put back.
  EXPECT_EQ(cancel(batch.movement, MovementKind::Issuing), DrawnChangeStatus::NotFound);
  EXPECT_EQ(cancel(lost, MovementKind::Issuing), DrawnChangeStatus::NotFound);
  // A receipt is refused even under its own kind, since only draws can be cancelled this way.
  EXPECT_EQ(cancel(batch.movement, MovementKind::Receiving), DrawnChangeStatus::NotFound);
  EXPECT_DOUBLE_EQ(stock(), 3);
  EXPECT_EQ(movements_with(confirmed) + movements_with(lost) + movements_with(batch.movement), 3);
  EXPECT_TRUE(log_items().isEmpty());
}

TEST_F(DrawnMovementTest, EditsChangeWhoReceivedAndWhyAndNothingElse) {
  const qint64 issued = issue(1);
  const qint64 lost = loss(1);
  // An issue has no loss reason: the last text must not reach 报损原因, which is read back empty
  // below.
  movements::DrawnEdit e{issued, MovementKind::Issuing, "急诊科", er, "李四", "ignored"};
  EXPECT_EQ(movements::update_drawn_movement(db(), e, "试剂出库", "修改[乙肝表面抗原]的出库记录"),
            DrawnChangeStatus::Done);
  auto rs = db().query("SELECT 认领部门, 认领人, 库存部门ID, 报损原因, 数量 FROM 试剂变动 WHERE 变动ID = ?", {issued});
  EXPECT_EQ(rs.text(0, 0), "急诊科");
  EXPECT_EQ(rs.text(0, 1), "李四");
  EXPECT_EQ(rs.integer(0, 2), er);
  EXPECT_TRUE(rs.text(0, 3).isEmpty());
  EXPECT_DOUBLE_EQ(rs.number(0, 4), 1);

  // The loss edit passes er as well, but 库存部门ID must keep its old value; for the issue above it
  // was written.
  const auto before = db().scalar("SELECT 库存部门ID FROM 试剂变动 WHERE 变动ID = ?", {lost});
  e = {lost, MovementKind::Loss, "急诊科", er, "李四", "试剂变质"};
  EXPECT_EQ(movements::update_drawn_movement(db(), e, "试剂报损", "修改[乙肝表面抗原]的报损记录"),
            DrawnChangeStatus::Done);
  const auto loaded = movements::read_drawn_movement(db(), lost, MovementKind::Loss);
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->reason, "试剂变质");
  EXPECT_EQ(loaded->person, "李四");
  EXPECT_EQ(loaded->reagent_name, "乙肝表面抗原");
  EXPECT_EQ(db().scalar("SELECT 库存部门ID FROM 试剂变动 WHERE 变动ID = ?", {lost}), before);
  EXPECT_EQ(log_items(), QStringList({"试剂出库|修改[乙肝表面抗原]的出库记录", "试剂报损|修改[乙肝表面抗原]的报损记录"}));

  // Confirmed meanwhile, or not of the kind: refused, unchanged.
  exec_ok(db(), "UPDATE 试剂变动 SET 申领入库 = 1 WHERE 变动ID = ?", {issued});
  e = {issued, MovementKind::Issuing, "检验科", lab, "张三", ""};
  EXPECT_EQ(movements::update_drawn_movement(db(), e, "试剂出库", "x"), DrawnChangeStatus::Confirmed);
  // e still says Issuing while the id is now a loss's, so the kind alone makes the line not found.
  e.movement_id = lost;
  EXPECT_EQ(movements::update_drawn_movement(db(), e, "试剂出库", "x"), DrawnChangeStatus::NotFound);
  EXPECT_FALSE(movements::read_drawn_movement(db(), lost, MovementKind::Issuing));
  EXPECT_EQ(db().scalar("SELECT 认领人 FROM 试剂变动 WHERE 变动ID = ?", {issued}).toString(), "李四");
  EXPECT_EQ(log_items().size(), 2);
}

// Another workstation deleted the department or recipient chosen in the edit window: the edit is
// refused by name and changes nothing; what the line already names is never checked (it cannot
// be deleted while the line names it).
TEST_F(DrawnMovementTest, AnEditChoosingADepartmentOrPersonDeletedMeanwhileIsRefusedByName) {
  const qint64 issued = issue(1);
  const qint64 lost = loss(1);
  // No line names 王五 or 急诊科, so both can be deleted below; a value in use would be refused.
  const qint64 wang = StoreSeed(db()).lookup(schema::kPersons, "王五", 3);
  const auto other = open_second_connection();
  ASSERT_EQ(catalogue::remove_lookup_value(*other, schema::kDepartments, "部门", int(er)),
            catalogue::LookupStatus::Done);
  ASSERT_EQ(catalogue::remove_lookup_value(*other, schema::kPersons, "人员", int(wang)), catalogue::LookupStatus::Done);
  // Counted after the deletions, so that anything they log stays out of the comparison at the end.
  const int logged = int(log_items().size());
  // Each edit changes one name and keeps the other as stored, so the refusal has one deleted name
  // to report. The losses pass no department id, so their department must be recognised as deleted
  // by its name.
  const struct {
    movements::DrawnEdit edit;
    const char* refusal;
  } cases[] = {
      {{issued, MovementKind::Issuing, "急诊科", er, "张三", ""}, "部门〖急诊科〗已被删除，不能修改出库记录！"},
      {{issued, MovementKind::Issuing, "检验科", lab, "王五", ""}, "人员〖王五〗已被删除，不能修改出库记录！"},
      {{lost, MovementKind::Loss, "急诊科", std::nullopt, "张三", "试剂变质"},
       "部门〖急诊科〗已被删除，不能修改报损记录！"},
      {{lost, MovementKind::Loss, "检验科", std::nullopt, "王五", "试剂变质"},
       "人员〖王五〗已被删除，不能修改报损记录！"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.refusal);
    QString refusal;
    // The losses are sent with the issue page's log title too, yet their refusal must say 报损记录:
    // the wording follows the edit's kind.
    EXPECT_EQ(movements::update_drawn_movement(db(), c.edit, "试剂出库", "修改", &refusal), DrawnChangeStatus::Deleted);
    EXPECT_EQ(refusal, c.refusal);
    const auto rs =
        db().query("SELECT 认领部门, 认领人, 报损原因 FROM 试剂变动 WHERE 变动ID = ?", {c.edit.movement_id});
    EXPECT_EQ(rs.text(0, 0), "检验科");
    EXPECT_EQ(rs.text(0, 1), "张三");
    // The loss edits also carried the reason 试剂变质; the old one must stand, because a refusal
    // writes none of the fields.
    EXPECT_EQ(rs.text(0, 2), c.edit.kind == MovementKind::Loss ? "试剂破损" : "");
  }
  EXPECT_EQ(int(log_items().size()), logged);
  // The stored names, unchanged, with another reason: written.
  movements::DrawnEdit kept{lost, MovementKind::Loss, "检验科", std::nullopt, "张三", "试剂变质"};
  EXPECT_EQ(movements::update_drawn_movement(db(), kept, "试剂报损", "修改"), DrawnChangeStatus::Done);
}

}  // namespace
