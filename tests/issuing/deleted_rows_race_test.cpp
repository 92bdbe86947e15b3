// Two workstations: one deletes a department or a person in 基础字段设置, the other issues (a line
// or a whole receiving slip) or writes off stock naming it. A write after the deletion is refused
// by name and writes nothing; a deletion after the write is refused as in use.
#include <gtest/gtest.h>

#include "catalogue/lookup_data.h"
#include "issuing/batch_issue_data.h"
#include "issuing/issue_data.h"
#include "issuing/loss_data.h"
#include "schema/vocabulary.h"
#include "support/failed_writes.h"
#include "support/fixture.h"
#include "support/named_rows_sweep.h"
#include "support/store_seed.h"

using namespace testing_support;
using namespace issuing;

namespace {

const QString kSlip = "[入]20170311-001";

// Seeds two departments and two persons, so that one of each can be deleted while the other stays
// valid, and one batch of 5 from which the tests draw 2. The same batch serves single issues,
// losses and the issue of the whole slip.
class DeletedRowsRaceTest : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    seed_store(db());
    StoreSeed seed(db());
    lab = seed.lookup(schema::kDepartments, "检验科", 1);
    er = seed.lookup(schema::kDepartments, "急诊科", 2);
    zhang = seed.lookup(schema::kPersons, "张三", 1);
    li = seed.lookup(schema::kPersons, "李四", 2);
    batch = seed.receive({.reagent = kGlucose,
                          .supplier = kSupplierJia,
                          .slip = kSlip,
                          .batch = "G1",
                          .expiry = {2018, 1, 1},
                          .quantity = 5,
                          .price = 10,
                          .place = "常温柜"});
    // Created last, so that its starting point already includes the seeded rows and TearDown looks
    // only at what the test did.
    sweep.emplace(db());
  }
  void TearDown() override {
    // Empty if SetUp stopped before creating it; using it then would be undefined. The check needs
    // db() and so runs before the base class's TearDown.
    if (sweep) {
      EXPECT_EQ(sweep->found_since(db()), QStringList());
    }
    AppFixture::TearDown();
  }

  // What an issue and a loss of two units of the seeded batch both carry.
  template <typename Line>
  Line drawn_line(const QString& slip, const QString& department, const QString& person) const {
    // IssueLine and LossLine share these field names, which is all the template relies on; a field
    // renamed in one of them stops this from compiling. Date and other particulars are left to the
    // callers.
    Line l;
    l.slip_number = slip;
    l.reagent_id = kGlucose;
    l.batch = "G1";
    l.expiry = "2018-01-01 00:00:00";
    l.quantity = 2;
    l.price = 10;
    l.department = department;
    l.person = person;
    l.supplier_id = kSupplierJia;
    l.operator_id = 1;
    l.inbound_id = batch.movement;
    l.maker_id = "1";
    return l;
  }

  // Takes the department's id beside its name, and the two must belong together. A loss line is
  // given the name alone.
  IssueLine issue_line(const QString& department, qint64 department_id, const QString& person) const {
    IssueLine l = drawn_line<IssueLine>("[出]20170311-001", department, person);
    l.issue_date = kSeedDay;
    l.department_id = department_id;
    l.storage_place = "常温柜";
    l.maker_name = "科华生物";
    return l;
  }

  LossLine loss_line(const QString& department, const QString& person) const {
    LossLine l = drawn_line<LossLine>("[报]20170311-001", department, person);
    l.loss_date = kSeedDay;
    l.reason = "试剂破损";
    return l;
  }

  // Names the seeded batch as the slip's one line, so it would issue all 5 units, not 2.
  SlipIssue slip_issue(const QString& department, qint64 department_id, const QString& person) const {
    SlipIssue s;
    s.receiving_slip = kSlip;
    s.inbound_ids = {batch.movement};
    s.slip_number = "[出]20170311-001";
    s.issue_date = kSeedDay;
    s.department = department;
    s.department_id = department_id;
    s.person = person;
    s.operator_id = 1;
    return s;
  }

  // What a write leaves when it was refused: the batch whole, no draw, no log row.
  void expect_nothing_written(int logged) {
    // Flag 1 marks the receipt itself; a row with any other flag would be a draw that got through.
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM 试剂变动 WHERE 变动标志 <> '1'").toInt(), 0);
    EXPECT_DOUBLE_EQ(StoreSeed(db()).stock_of(batch.movement), 5);
    // Compared with a count taken earlier rather than with zero, since log rows may exist before
    // the refused write.
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM 用户操作信息").toInt(), logged);
  }

  qint64 lab = 0, er = 0, zhang = 0, li = 0;
  SeedBatch batch;
  std::optional<testing_support::NamedRowsSweep> sweep;
};

// True only for Done; a deletion refused as in use gives false and stops the test at its ASSERT.
bool removed(platform::Database& db, int category, qint64 id) {
  return catalogue::remove_lookup_value(db, category, "字段", int(id)) == catalogue::LookupStatus::Done;
}

TEST_F(DeletedRowsRaceTest, AnIssueOrALossNamingADepartmentOrPersonDeletedMeanwhileIsRefusedByName) {
  const auto other = open_second_connection();
  // Both deletions are finished before the first write, so each case meets a name that is already
  // gone.
  ASSERT_TRUE(removed(*other, schema::kDepartments, er));
  ASSERT_TRUE(removed(*other, schema::kPersons, li));
  // Counted after the deletions, so that whatever they log is not taken for a trace of the refused
  // writes.
  const int logged = db().scalar("SELECT COUNT(*) FROM 用户操作信息").toInt();
  // The writes are wrapped in functions so that each runs inside its own trace in the loop. Issue
  // and loss results are reduced to the same pair of status and refusal. In each case one name is
  // deleted and the other still listed, which fixes the name the refusal must give.
  const struct {
    const char* what;
    std::function<std::pair<movements::DrawWriteStatus, QString>()> write;
    const char* refusal;
  } cases[] = {
      {"issue, department",
       [&] {
         const auto r = issue_stock(db(), issue_line("急诊科", er, "张三"), QStringLiteral("出库[血糖试剂]2瓶"));
         return std::pair{r.status, r.refusal};
       },
       "部门〖急诊科〗已被删除，不能出库！"},
      {"issue, person",
       [&] {
         const auto r = issue_stock(db(), issue_line("检验科", lab, "李四"), QStringLiteral("出库[血糖试剂]2瓶"));
         return std::pair{r.status, r.refusal};
       },
       "人员〖李四〗已被删除，不能出库！"},
      {"loss, department",
       [&] {
         const auto r = write_off_stock(db(), loss_line("急诊科", "张三"), QStringLiteral("报损[血糖试剂]2瓶"));
         return std::pair{r.status, r.refusal};
       },
       "部门〖急诊科〗已被删除，不能报损！"},
      {"loss, person",
       [&] {
         const auto r = write_off_stock(db(), loss_line("检验科", "李四"), QStringLiteral("报损[血糖试剂]2瓶"));
         return std::pair{r.status, r.refusal};
       },
       "人员〖李四〗已被删除，不能报损！"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto [status, refusal] = c.write();
    EXPECT_EQ(status, movements::DrawWriteStatus::Deleted);
    EXPECT_EQ(refusal, c.refusal);
    expect_nothing_written(logged);
  }

  QString refusal;
  // The whole-slip issue has a status type of its own and hands the refusal back through the
  // pointer, but the wording equals that of a single issue.
  EXPECT_EQ(issue_receiving_slip(db(), slip_issue("急诊科", er, "张三"), &refusal), SlipIssueStatus::Deleted);
  EXPECT_EQ(refusal, "部门〖急诊科〗已被删除，不能出库！");
  expect_nothing_written(logged);

  // The names still listed go through.
  EXPECT_EQ(issue_stock(db(), issue_line("检验科", lab, "张三"), std::nullopt).status,
            movements::DrawWriteStatus::Done);
}

TEST_F(DeletedRowsRaceTest, ADepartmentOrPersonDeletedAfterTheIssueIsRefusedAsInUse) {
  // One issue names both the department and the person, so this single row must block both
  // deletions.
  ASSERT_EQ(issue_stock(db(), issue_line("急诊科", er, "李四"), std::nullopt).status, movements::DrawWriteStatus::Done);
  const auto other = open_second_connection();
  EXPECT_EQ(catalogue::remove_lookup_value(*other, schema::kDepartments, "部门", int(er)),
            catalogue::LookupStatus::InUse);
  EXPECT_EQ(catalogue::remove_lookup_value(*other, schema::kPersons, "人员", int(li)), catalogue::LookupStatus::InUse);
}

// The deletion holds the write lock while the issue is saved on another workstation: the issue
// waits for it and then finds the department gone.
TEST_F(DeletedRowsRaceTest, AnIssueWaitingOnTheDeletionsLockFindsTheDepartmentGone) {
  const platform::DatabaseLocation where = db().location();
  // Filled inside the callback. If that never ran it stays empty, and the ASSERT below stops the
  // test before it is dereferenced.
  std::optional<IssueResult> issued;
  {
    // Confined to the inner block, so the transaction is over before the stock is read at the end.
    platform::Transaction deleting(db(), platform::unchecked());
    ASSERT_TRUE(deleting.active());
    // Deleted inside the open transaction, so that the write lock is held before the other
    // workstation begins its issue.
    ASSERT_TRUE(removed(db(), schema::kDepartments, er));
    // The callback issues through the connection it is given, not through db(), whose own
    // transaction would not make it wait.
    ASSERT_TRUE(testing_support::write_while_lock_held(deleting, where, [&](platform::Database& other) {
      issued = issue_stock(other, issue_line("急诊科", er, "张三"), QStringLiteral("出库[血糖试剂]2瓶"));
    }));
  }
  ASSERT_TRUE(issued);
  EXPECT_EQ(issued->status, movements::DrawWriteStatus::Deleted);
  EXPECT_EQ(issued->refusal, "部门〖急诊科〗已被删除，不能出库！");
  // Still 5; an issue that had gone through would have left 3.
  EXPECT_DOUBLE_EQ(StoreSeed(db()).stock_of(batch.movement), 5);
}

}  // namespace
