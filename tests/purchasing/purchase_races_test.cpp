// Two workstations acting on the same stored order or template, each after reading it as it was:
// the later write is refused and writes nothing.
#include <gtest/gtest.h>

#include <functional>

#include "purchasing/order_data.h"
#include "purchasing/order_history_data.h"
#include "purchasing/template_data.h"
#include "support/fixture.h"
#include "support/store_seed.h"

using namespace testing_support;
using namespace purchasing;

namespace {

// The same actor takes both sides of each race, so a refusal has to come from the stored state and
// not from who is asking.
const Actor kKeeper{"张三", false};
// The tables the races compare before and after the refused write. The user operation table is
// among them, so a refused write that still left a row there would fail the test.
const QStringList kWrittenTables = {"订单明细", "模块名称", "关联", "用户操作信息"};

// What each row acts on: an order of two lines, a template with one linked reagent.
struct Stored {
  // Both sides of a race get these keys as they were read before either write ran, so the second
  // write may name a line, link or order that the first has just deleted.
  QString order;
  qint64 line = 0, second_line = 0;
  qint64 template_id = 0, link = 0;
};

// Seeds the store once per test and builds a fresh order, template and link for each race through
// stored(), so that what one race changed cannot decide the next.
class PurchaseRaces : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    seed_store(db());
  }
  // made_ keeps the calls apart: the first call gives an order time of 09:00:01 and a template
  // named 常规1, the second 09:00:02 and 常规2. Since it is used as the second of a QTime, one test
  // can make at most 59 calls.
  Stored stored(bool audited) {
    Stored s;
    const QDateTime at(QDate(2017, 3, 11), QTime(9, 0, ++made_));
    s.order = save_order(db(), {"甲公司", 1, kKeeper.name, at, {{kHepatitisB, kSupplierJia, 2, 10, 5}, {kGlucose, kSupplierYi, 0, 4, 2}}})
                  .order_number;
    // Each line is looked up by its reagent, which picks out one row only because the order's two
    // lines are for different reagents.
    s.line = db().scalar("SELECT ID FROM 订单明细 WHERE 订单号 = ? AND 试剂ID = ?", {s.order, kHepatitisB}).toLongLong();
    s.second_line = db().scalar("SELECT ID FROM 订单明细 WHERE 订单号 = ? AND 试剂ID = ?", {s.order, kGlucose}).toLongLong();
    // EXPECT and not ASSERT, because gtest's fatal assertions can only be used in functions
    // returning void.
    if (audited) {
      EXPECT_EQ(audit_order(db(), s.order, kKeeper, at).status, OrderWrite::Done);
    }
    s.template_id = create_template(db(), kCustomTemplate, QString("常规%1").arg(made_), kKeeper).key;
    // Only the glucose reagent is linked here. The races that add a link use kHiv, which must
    // still be free when they start.
    s.link = link_reagent(db(), s.template_id, "常规", kGlucose, "血糖试剂", kKeeper).key;
    return s;
  }
  int made_ = 0;
};

// Each race names the state to build, a first write that must succeed and a second that must be
// refused with a given status. A Write answers true when its outcome is the one expected, so the
// loop below needs no knowledge of the statuses.
TEST_F(PurchaseRaces, TheLaterOfTwoWritesOnOneStateIsRefusedAndWritesNothing) {
  using platform::Database;
  using Write = std::function<bool(Database&, const Stored&)>;
  const QDateTime at(QDate(2017, 3, 12), QTime(10, 0));
  // Turns a status into a check on an outcome: done(w) is true when w.status is OrderWrite::Done.
  const auto is = [](OrderWrite expected) { return [expected](WriteOutcome w) { return w.status == expected; }; };
  const auto done = is(OrderWrite::Done), audited = is(OrderWrite::Audited), missing = is(OrderWrite::Missing);
  const auto template_is = [](TemplateWrite expected) {
    return [expected](TemplateOutcome w) { return w.status == expected; };
  };
  const auto template_done = template_is(TemplateWrite::Done), template_missing = template_is(TemplateWrite::Missing);

  // The writes that open several races are named once here. They capture by reference, so at and
  // the checks above must outlive the table of races.
  const Write audit = [&](Database& on, const Stored& s) { return done(audit_order(on, s.order, kKeeper, at)); };
  const Write drop_order = [&](Database& on, const Stored& s) {
    return done(delete_stored_order(on, s.order, kKeeper));
  };
  const Write drop_template = [&](Database& on, const Stored& s) {
    return template_done(delete_template(on, s.template_id, kKeeper));
  };
  const Write unlink = [&](Database& on, const Stored& s) {
    return template_done(unlink_reagent(on, s.link, "常规", "血糖试剂", kKeeper));
  };
  struct Race {
    const char* what;
    bool audited;  // the order's state both read
    Write first, second;
  };
  // An unaudited order is the start for most rows. Cancelling twice needs an audited one, and
  // "delete, delete" also starts audited, so its first write shows that an audited order can be
  // deleted.
  const Race races[] = {
      {"audit, audit", false, audit,
       [&](Database& on, const Stored& s) { return audited(audit_order(on, s.order, kKeeper, at)); }},
      {"audit, change a quantity", false, audit,
       [&](Database& on, const Stored& s) { return audited(set_line_quantity(on, s.line, 3, kKeeper)); }},
      {"audit, change a price", false, audit,
       [&](Database& on, const Stored& s) { return audited(set_line_price(on, s.line, 3, kKeeper)); }},
      {"audit, change a supplier", false, audit,
       [&](Database& on, const Stored& s) { return audited(set_line_supplier(on, s.line, kSupplierYi, kKeeper)); }},
      {"audit, delete a line", false, audit,
       [&](Database& on, const Stored& s) { return audited(delete_order_line(on, s.line, "乙肝表面抗原", kKeeper)); }},
      {"audit, move a line", false, audit,
       [&](Database& on, const Stored& s) { return audited(swap_line_sequences(on, s.line, s.second_line, kKeeper)); }},
      {"audit, add a line", false, audit,
       [&](Database& on, const Stored& s) {
         return audited(add_stored_order_line(on, s.order, {kHiv, kSupplierJia, 0, 1, 1}, kKeeper).outcome);
       }},
      {"cancel the audit twice", true,
       [&](Database& on, const Stored& s) { return done(cancel_order_audit(on, s.order, kKeeper)); },
       [&](Database& on, const Stored& s) {
         return is(OrderWrite::NotAudited)(cancel_order_audit(on, s.order, kKeeper));
       }},
      {"delete, audit", false, drop_order,
       [&](Database& on, const Stored& s) { return missing(audit_order(on, s.order, kKeeper, at)); }},
      {"delete, delete", true, drop_order,
       [&](Database& on, const Stored& s) { return missing(delete_stored_order(on, s.order, kKeeper)); }},
      {"delete a line, change it", false,
       [&](Database& on, const Stored& s) { return done(delete_order_line(on, s.line, "乙肝表面抗原", kKeeper)); },
       [&](Database& on, const Stored& s) { return missing(set_line_quantity(on, s.line, 3, kKeeper)); }},
      {"delete a template, link to it", false, drop_template,
       [&](Database& on, const Stored& s) {
         // The stored template's name carries a number, here 常规12 as this is the twelfth race, yet
         // the refusal quotes 常规: the name given by the caller.
         const TemplateOutcome out = link_reagent(on, s.template_id, "常规", kHiv, "艾滋病抗体", kKeeper);
         return out.status == TemplateWrite::Deleted && out.refusal == "模板〖常规〗已被删除，不能关联！";
       }},
      {"delete a template, rename it", false, drop_template,
       [&](Database& on, const Stored& s) {
         return template_missing(rename_template(on, s.template_id, kCustomTemplate, "新名", kKeeper));
       }},
      {"link the same reagent twice", false,
       [&](Database& on, const Stored& s) {
         return template_done(link_reagent(on, s.template_id, "常规", kHiv, "艾滋病抗体", kKeeper));
       },
       [&](Database& on, const Stored& s) {
         // The template still exists in this race, so the second link is refused as a duplicate
         // and not as missing.
         return template_is(TemplateWrite::AlreadyLinked)(
             link_reagent(on, s.template_id, "常规", kHiv, "艾滋病抗体", kKeeper));
       }},
      {"unlink, unlink", false, unlink,
       [&](Database& on, const Stored& s) {
         return template_missing(unlink_reagent(on, s.link, "常规", "血糖试剂", kKeeper));
       }},
      {"unlink, tests per person", false, unlink,
       [&](Database& on, const Stored& s) { return template_missing(set_link_tests(on, s.link, 5, kKeeper)); }},
  };
  // The first write goes through this connection and the second through db(), as from two
  // workstations.
  auto other = open_second_connection();
  ASSERT_TRUE(other);
  for (const Race& race : races) {
    SCOPED_TRACE(race.what);
    const Stored s = stored(race.audited);
    // Fatal on failure: if the first write did not go through, the second would not meet a changed
    // state and its result would mean nothing.
    ASSERT_TRUE(race.first(*other, s));
    // Read after the first write, so its changes belong to the baseline and a difference can only
    // come from the second.
    const QString before = stored_rows(db(), kWrittenTables);
    EXPECT_TRUE(race.second(db(), s));
    EXPECT_EQ(stored_rows(db(), kWrittenTables), before);
  }
}

}  // namespace
