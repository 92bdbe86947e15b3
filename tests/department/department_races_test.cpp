// Two workstations acting on the same department request, confirmation or issued line, each after
// reading it as it was: the later write is refused and writes nothing, on the audit window too.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <functional>

#include "department/consumption_issue_data.h"
#include "department/department_order_audit_window.h"
#include "department/department_order_data.h"
#include "department/requisition_data.h"
#include "purchasing/order_history_data.h"
#include "department_fixture.h"
#include "platform/grid.h"
#include "platform/tree.h"

namespace department_test {
namespace {

using namespace department;

// Every race compares the contents of these tables before and after the refused write, including
// the operation log 用户操作信息, so a refusal that still logged something would fail. A table that one
// of these writes starts to touch has to be added here, or a stray row in it goes unnoticed.
const QStringList kWrittenTables = {"部门订单表", "部门订单明细", "订单明细", "部门库存", "部门试剂变动", "试剂变动",
                                    "用户操作信息"};

// What each row acts on.
struct Request {
  // An id stays 0 when the builder used does not make that row: request() fills order and line,
  // issued() fills issued and, when asked, issue_line. A race must read only the ids its state has
  // filled.
  qint64 order = 0, line = 0;   // a request of the department with one line of glucose
  qint64 issued = 0;            // a store issue to the department, not confirmed
  qint64 issue_line = 0;        // a line the department issued from its confirmed stock
};

// Builds the starting states of the races through db(), the first connection. The counter made_ is
// shared by both builders, so no two requests or batches made within one test carry the same name.
class DepartmentRaces : public DepartmentFixture {
 protected:
  void SetUp() override {
    DepartmentFixture::SetUp();
    StoreSeed(db()).lookup(2, "李四", 1);  // who draws on the department's stock
  }
  // With false the request stays with the department, which can still edit it; with true it is
  // submitted, the state that returning, deleting from the audit and regrouping start from. The
  // helpers return a value, so they check with EXPECT, as a gtest ASSERT compiles only in a void
  // function.
  Request request(bool submitted) {
    Request r;
    // The counter is raised before use, so the first request is 生化1. In the race table sixteen
    // requests come before the first issue, whose batch is therefore B17.
    const QString name = QString("生化%1").arg(++made_);
    r.order = create_department_order(db(), chemistry, 7, name, QDateTime(QDate(2017, 3, 5), QTime(9, 0))).key;
    r.line = add_department_order_line(db(), r.order, chemistry, kGlucose).key;
    if (submitted) {
      EXPECT_EQ(submit_department_order(db(), r.order, chemistry).status, OrderWrite::Done);
    }
    return r;
  }
  Request issued(bool with_issue_line) {
    Request r;
    r.issued = issue(batch(kGlucose, QString("B%1").arg(++made_), QDate(2018, 1, 1), 2.5), chemistry,
                     "[出]20170311-001", 4);
    if (with_issue_line) {
      // Confirmation has to come first: the department can only issue from stock it has confirmed,
      // and the line posted next refers to this same store issue through outbound_id.
      EXPECT_EQ(confirm_requisition_line(db(), r.issued, chemistry), ConfirmStatus::Confirmed);
      r.issue_line = post_department_issue(db(), {.department_id = chemistry, .outbound_id = r.issued, .quantity = 1,
                                                  .price = 2.5, .day = QDate(2017, 3, 12),
                                                  .slip = "[出]20170312-001", .person = "李四"})
                         .line_id;
    }
    return r;
  }

  int made_ = 0;
};

using Write = std::function<bool(platform::Database&, const Request&)>;

// The request regrouped into a store order, supplier and price chosen.
RegroupSave regroup(platform::Database& on, const Request& r) {
  // The 4 is the quantity to order and the closing 1 the quantity the request line was read with,
  // which is what a newly added line holds. The two may differ: a keeper can order more than was
  // asked, but the quantity read must still be the stored one.
  return save_department_regrouped_order(on, {{{kGlucose, kSupplierJia, 0, 4, 2.5}, r.line, 1}}, "库管",
                                         QDateTime(QDate(2017, 3, 20), QTime(10, 0)))
      .status;
}

// Each row of the table is one race: a fresh state, a first write that must succeed on the second
// connection, then a second write on db() that still uses the ids read before the first. The row
// passes when the second write gets exactly the refusal named and the stored rows stay as the
// first write left them.
TEST_F(DepartmentRaces, TheLaterOfTwoWritesOnOneStateIsRefusedAndWritesNothing) {
  using platform::Database;
  // These are functions rather than ready requests because each row needs its own: the first write
  // uses up the state, and a request submitted in one row could not serve as an editable one in
  // the next.
  const std::function<Request()> editing = [&] { return request(false); };
  const std::function<Request()> submitted = [&] { return request(true); };
  const std::function<Request()> unconfirmed = [&] { return issued(false); };
  const std::function<Request()> issued_line = [&] { return issued(true); };
  // Each write tells whether it went through (first) or was refused as the state demands (second).
  const Write submit = [&](Database& on, const Request& r) {
    return submit_department_order(on, r.order, chemistry).status == OrderWrite::Done;
  };
  const auto stale = [](OrderWriteResult w) { return w.status == OrderWrite::Stale; };
  const Write give_back = [](Database& on, const Request& r) {
    return return_department_order(on, r.order).status == OrderWrite::Done;
  };
  // The writes that capture by reference hold on to stale, a local of this test, so they can be
  // run only while the test body is running.
  const Write give_back_again = [&](Database& on, const Request& r) { return stale(return_department_order(on, r.order)); };
  const Write drop = [](Database& on, const Request& r) {
    return delete_submitted_department_order(on, r.order).status == OrderWrite::Done;
  };
  const Write drop_again = [&](Database& on, const Request& r) {
    return stale(delete_submitted_department_order(on, r.order));
  };
  const Write save = [](Database& on, const Request& r) { return regroup(on, r) == RegroupSave::Done; };
  // A second regroup is expected to answer Changed and not Taken. The request has a single line,
  // so the first save orders all of it and the request is no longer waiting as submitted. Taken
  // needs a request with another line still open, which PartlyOrderedRequests builds.
  const Write save_again = [](Database& on, const Request& r) { return regroup(on, r) == RegroupSave::Changed; };

  struct Race {
    const char* what;
    std::function<Request()> state;  // what both workstations read
    Write first, second;
  };
  const Race races[] = {
      {"submit, submit", editing, submit,
       [&](Database& on, const Request& r) { return stale(submit_department_order(on, r.order, chemistry)); }},
      {"submit, add a line", editing, submit,
       [&](Database& on, const Request& r) { return stale(add_department_order_line(on, r.order, chemistry, kHiv)); }},
      {"submit, add lines", editing, submit,
       [&](Database& on, const Request& r) {
         return add_department_order_lines(on, r.order, chemistry, {kHiv, kHepatitisB}).status == OrderWrite::Stale;
       }},
      {"submit, change a quantity", editing, submit,
       [&](Database& on, const Request& r) {
         return stale(set_department_order_line_quantity(on, r.order, chemistry, r.line, 9));
       }},
      {"submit, delete a line", editing, submit,
       [&](Database& on, const Request& r) {
         return stale(delete_department_order_line(on, r.order, chemistry, r.line));
       }},
      {"submit, rename", editing, submit,
       [&](Database& on, const Request& r) { return stale(rename_department_order(on, r.order, chemistry, "改名")); }},
      {"submit, delete the request", editing, submit,
       [&](Database& on, const Request& r) { return stale(delete_department_order(on, r.order, chemistry, 7)); }},
      {"delete the request twice", editing,
       [&](Database& on, const Request& r) {
         // The second delete finds no request at all, and the expected answer is still Stale: a
         // request that is gone is refused in the same way as one that has moved on.
         return delete_department_order(on, r.order, chemistry, 7).status == OrderWrite::Done;
       },
       [&](Database& on, const Request& r) { return stale(delete_department_order(on, r.order, chemistry, 7)); }},
      {"return, return", submitted, give_back, give_back_again},
      {"return, delete", submitted, give_back, drop_again},
      {"delete, return", submitted, drop, give_back_again},
      {"regroup, regroup", submitted, save, save_again},
      {"return, regroup", submitted, give_back, save_again},
      {"delete, regroup", submitted, drop, save_again},
      {"regroup, return", submitted, save, give_back_again},
      {"regroup, delete", submitted, save, drop_again},
      {"confirm, confirm", unconfirmed,
       [&](Database& on, const Request& r) {
         return confirm_requisition_line(on, r.issued, chemistry) == ConfirmStatus::Confirmed;
       },
       [&](Database& on, const Request& r) {
         // Confirming and undoing report through their own status types, so the later write is
         // recognised by NotPending here and by AlreadyGone in the undo row, not by Stale.
         return confirm_requisition_line(on, r.issued, chemistry) == ConfirmStatus::NotPending;
       }},
      {"undo, undo", issued_line,
       [&](Database& on, const Request& r) {
         return undo_department_issue(on, chemistry, r.issue_line) == UndoStatus::Undone;
       },
       [&](Database& on, const Request& r) {
         return undo_department_issue(on, chemistry, r.issue_line) == UndoStatus::AlreadyGone;
       }},
  };
  auto other = open_second_connection();
  ASSERT_TRUE(other);
  for (const Race& race : races) {
    SCOPED_TRACE(race.what);
    const Request r = race.state();
    // If the first write failed, the second would meet an unchanged state and its answer would
    // prove nothing, so the test stops here.
    ASSERT_TRUE(race.first(*other, r));
    // The snapshot is taken after the first write and before the second. Taken any earlier, it
    // would count the first write's own changes as a difference.
    const QString before = stored_rows(db(), kWrittenTables);
    EXPECT_TRUE(race.second(db(), r));
    EXPECT_EQ(stored_rows(db(), kWrittenTables), before);
  }
}

// The table above runs its writes one after the other; here the first save sits in an open
// transaction when the second is started. Changed as the answer shows that the second save judged
// the request as the first left it, not as submitted.
TEST_F(DepartmentRaces, ASaveWaitingOnAnotherSaveOfTheSameRequestWritesNothing) {
  const Request r = request(true);
  platform::Transaction first(db(), platform::unchecked());
  ASSERT_TRUE(first.active());
  ASSERT_EQ(regroup(db(), r), RegroupSave::Done);
  EXPECT_EQ(meanwhile(first, [&](platform::Database& second) { return regroup(second, r); }), RegroupSave::Changed);
  // The request has one line, so one stored row means one order: 2 would mean that both saves
  // wrote, 0 that the first was lost.
  EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM 订单明细").toInt(), 1);
}

// A submitted request of two lines, 血糖试剂 ×3 and HIV抗体 ×5, as a keeper reads it.
struct TwoLines {
  // glucose and hiv are the ids of the request's lines, not of the reagents kGlucose and kHiv.
  qint64 order = 0, glucose = 0, hiv = 0;
};

// Two lines make a state possible that one line cannot: one of them is in a store order while the
// request stays submitted for the other.
class PartlyOrderedRequests : public DepartmentFixture {
 protected:
  TwoLines request() {
    TwoLines r;
    r.order = create_department_order(db(), chemistry, 7, QString("生化B%1").arg(++made_),
                                      QDateTime(QDate(2017, 3, 5), QTime(9, 0)))
                  .key;
    r.glucose = add_department_order_line(db(), r.order, chemistry, kGlucose).key;
    r.hiv = add_department_order_line(db(), r.order, chemistry, kHiv).key;
    // The quantities are set before the submit, because a submitted request refuses a change of
    // quantity as Stale.
    EXPECT_EQ(set_department_order_line_quantity(db(), r.order, chemistry, r.glucose, 3).status, OrderWrite::Done);
    EXPECT_EQ(set_department_order_line_quantity(db(), r.order, chemistry, r.hiv, 5).status, OrderWrite::Done);
    EXPECT_EQ(submit_department_order(db(), r.order, chemistry).status, OrderWrite::Done);
    return r;
  }
  int made_ = 0;
};

const QDateTime kSaveTime(QDate(2017, 3, 20), QTime(10, 0));
// The first 3 is ordered, the last 3 is the quantity the keeper read from the request. Once the
// request asks for 9, this line no longer matches and its save is refused as Changed.
RegroupLine glucose_line(const TwoLines& r) { return {{kGlucose, kSupplierJia, 0, 3, 2.5}, r.glucose, 3}; }
RegroupLine hiv_line(const TwoLines& r) { return {{kHiv, kSupplierYi, 0, 5, 12.5}, r.hiv, 5}; }

// Two refusals are told apart. After a save of the glucose line alone the request is still
// submitted, so a later save holding that line is Taken, and its HIV line is not written either.
// After a save of both lines the request as a whole has moved on, and the later save is Changed.
TEST_F(PartlyOrderedRequests, EachLineIsOrderedOnceWhateverTheOtherSaveTook) {
  using platform::Database;
  using Save = std::function<RegroupSaveResult(Database&, const TwoLines&)>;
  const Save first_line = [](Database& on, const TwoLines& r) {
    return save_department_regrouped_order(on, {glucose_line(r)}, "库管", kSaveTime);
  };
  const Save both_lines = [](Database& on, const TwoLines& r) {
    return save_department_regrouped_order(on, {glucose_line(r), hiv_line(r)}, "库管", kSaveTime);
  };
  // The department changes the first line's quantity meanwhile: returned, 9 asked, submitted again.
  const Save changed = [this](Database& on, const TwoLines& r) {
    // The order of the three writes matters: the quantity can be changed only after the return,
    // and the new submit puts the request back into the state the keeper read. Only the 9 in place
    // of the 3 then tells it apart.
    EXPECT_EQ(return_department_order(on, r.order).status, OrderWrite::Done);
    EXPECT_EQ(set_department_order_line_quantity(on, r.order, chemistry, r.glucose, 9).status, OrderWrite::Done);
    EXPECT_EQ(submit_department_order(on, r.order, chemistry).status, OrderWrite::Done);
    // This step orders nothing, so there is no order number to give. That does no harm, as its
    // rows expect Changed and the loop leaves before it compares order numbers.
    return RegroupSaveResult{RegroupSave::Done};
  };
  struct Race {
    const char* what;
    Save first, second;
    RegroupSave refused;
    const char* taken_reagent;  // Taken: the line named
  };
  const Race races[] = {
      {"a line, the same line", first_line, first_line, RegroupSave::Taken, "血糖试剂"},
      {"a line, both lines", first_line, both_lines, RegroupSave::Taken, "血糖试剂"},
      {"both lines, a line", both_lines, first_line, RegroupSave::Changed, ""},
      {"quantity changed, a line", changed, first_line, RegroupSave::Changed, ""},
      {"quantity changed, both lines", changed, both_lines, RegroupSave::Changed, ""},
  };
  auto other = open_second_connection();
  ASSERT_TRUE(other);
  for (const Race& race : races) {
    SCOPED_TRACE(race.what);
    const TwoLines r = request();
    const RegroupSaveResult first = race.first(*other, r);
    ASSERT_EQ(first.status, RegroupSave::Done);
    const QString before = stored_rows(db(), kWrittenTables);
    const RegroupSaveResult second = race.second(db(), r);
    EXPECT_EQ(second.status, race.refused);
    EXPECT_EQ(stored_rows(db(), kWrittenTables), before);
    // Only a Taken answer is checked for the request, the reagent and the store order that has the
    // line; these are what the window needs to name them in its message.
    if (race.refused != RegroupSave::Taken) continue;
    EXPECT_EQ(second.changed_order, db().scalar("SELECT 订单名称 FROM 部门订单表 WHERE ID = ?", {r.order}).toString());
    EXPECT_EQ(second.taken_reagent, race.taken_reagent);
    EXPECT_EQ(second.taken_by, first.order_number);
  }
}

TEST_F(PartlyOrderedRequests, ASaveWaitingOnAnotherSaveOfTheSameLineWritesNothing) {
  const TwoLines r = request();
  platform::Transaction first(db(), platform::unchecked());
  ASSERT_TRUE(first.active());
  ASSERT_EQ(save_department_regrouped_order(db(), {glucose_line(r)}, "库管", kSaveTime).status, RegroupSave::Done);
  const auto second = meanwhile(first, [&](platform::Database& on) {
    return save_department_regrouped_order(on, {glucose_line(r), hiv_line(r)}, "库管", kSaveTime).status;
  });
  EXPECT_EQ(second, RegroupSave::Taken);
  EXPECT_EQ(db().scalar("SELECT SUM(拟采购量) FROM 订单明细").toDouble(), 3.0);
  // The HIV line is in no store order yet, so the request must stay submitted and not be audited.
  EXPECT_EQ(db().scalar("SELECT 订单状态 FROM 部门订单表 WHERE ID = ?", {r.order}).toString(), kOrderSubmitted);
}

// Opens the request's leaf in a window, as a keeper does.
void open_request(DepartmentOrderAuditWindow& window, const QString& name) {
  // The month is fixed, so this opens only requests dated in March, as those of request() are.
  choose(*window.树型框_部门订单, "3月", name);
}

// The store order a request line went into, or that order line, is deleted: the line is offered
// again, not shown as ordered.
TEST_F(PartlyOrderedRequests, ALineWhoseStoreOrderOrOrderLineIsDeletedIsOfferedAgain) {
  const purchasing::Actor keeper{"库管", false};
  const std::function<bool(platform::Database&, const QString&)> deletions[] = {
      [&keeper](platform::Database& on, const QString& order) {
        return purchasing::delete_stored_order(on, order, keeper).status == purchasing::OrderWrite::Done;
      },
      [&keeper](platform::Database& on, const QString& order) {
        // The order was saved with the glucose line alone, so looking up by order number finds
        // exactly the line to delete.
        const qint64 line = on.scalar("SELECT ID FROM 订单明细 WHERE 订单号 = ?", {order}).toLongLong();
        return purchasing::delete_order_line(on, line, "血糖试剂", keeper).status == purchasing::OrderWrite::Done;
      },
  };
  receive_from_yi(kGlucose, "G1", 5, 2.5);
  for (const auto& remove : deletions) {
    const TwoLines b = request();
    const QString name = db().scalar("SELECT 订单名称 FROM 部门订单表 WHERE ID = ?", {b.order}).toString();
    const RegroupSaveResult saved = save_department_regrouped_order(db(), {glucose_line(b)}, "库管", kSaveTime);
    ASSERT_EQ(saved.status, RegroupSave::Done);
    ASSERT_TRUE(remove(*open_second_connection(), saved.order_number));
    // The window is built after the deletion and so reads the request as it now stands. Its title
    // then counts 2 lines without the addition about lines already ordered, which shows that the
    // deleted order no longer holds the line.
    DepartmentOrderAuditWindow window;
    open_request(window, name);
    EXPECT_EQ(window.标签_标题->text(), " [" + name + "]共有2条采购记录！");
    window.高级表格_待审记录->select_cell(1, 3);
    window.add_pending_line_to_regrouped();
    ASSERT_EQ(window.高级表格_重组后订单->row_count(), 2);
    EXPECT_EQ(window.高级表格_重组后订单->cell_text(1, 1), "血糖试剂");
  }
}

// Two keepers each put only the first line of request B into their orders: the later save is
// refused by name and the line ordered once; the request is audited once its other line is.
TEST_F(PartlyOrderedRequests, TwoKeepersOrderingPartsOfARequestOrderEachLineOnce) {
  const TwoLines b = request();
  const QString name = db().scalar("SELECT 订单名称 FROM 部门订单表 WHERE ID = ?", {b.order}).toString();
  // The regrouped list takes supplier and price from the last receipt. Without these receipts the
  // supplier would be blank and the save refused for that, before the race is ever reached.
  receive_from_yi(kGlucose, "G1", 5, 2.5);
  receive_from_yi(kHiv, "H1", 5, 12.5);
  // Both windows load the request before either saves, so the second keeps offering a line that
  // the first has ordered in the meantime.
  DepartmentOrderAuditWindow first, second;
  for (DepartmentOrderAuditWindow* window : {&first, &second}) {
    open_request(*window, name);
    // row_count() includes the heading row: 3 is two lines, and 1 further down is an empty list.
    ASSERT_EQ(window->高级表格_待审记录->row_count(), 3);
    window->高级表格_待审记录->select_cell(1, 3);
    window->add_pending_line_to_regrouped();
    ASSERT_EQ(window->高级表格_重组后订单->row_count(), 2);
  }
  // The same line twice in one order is not offered.
  second.add_pending_line_to_regrouped();
  EXPECT_EQ(desktop->messages.back().text, "试剂[血糖试剂]已在重组订单中，不能再次加入！");
  EXPECT_EQ(second.高级表格_重组后订单->row_count(), 2);

  first.按钮_保存重组订单->click();
  ASSERT_TRUE(desktop->last_message().startsWith("重组订单〖[部门重组]"));
  // The first window's save is the only one so far and holds one line, so the query needs no
  // condition.
  const QString ordered = db().scalar("SELECT 订单号 FROM 订单明细").toString();
  const QString before = stored_rows(db(), kWrittenTables);
  second.按钮_保存重组订单->click();
  EXPECT_EQ(desktop->messages.back().text, "部门采购订单[" + name + "]中的试剂[血糖试剂]已订入采购订单〖" + ordered +
                                               "〗，本次重组订单没有保存，请重新选择订单！");
  EXPECT_EQ(desktop->messages.back().flags, platform::kIconWarning);
  EXPECT_EQ(stored_rows(db(), kWrittenTables), before);
  EXPECT_EQ(second.高级表格_重组后订单->row_count(), 1);
  EXPECT_EQ(second.高级表格_待审记录->row_count(), 1);

  // Read again, the request shows its ordered line greyed and offers only the other one.
  open_request(second, name);
  platform::Grid& pending = *second.高级表格_待审记录;
  ASSERT_EQ(pending.row_count(), 3);
  EXPECT_EQ(second.标签_标题->text(), " [" + name + "]共有2条采购记录，其中1条已生成采购订单（灰色显示）！");
  // item() counts the lines from 0 without the heading, while select_cell() and cell_text() count
  // from 1. Item row 0 is thus the same line as row 1 selected below.
  EXPECT_EQ(pending.item(0, 3)->foreground().color(), QColor(0x80, 0x80, 0x80));
  EXPECT_NE(pending.item(1, 3)->foreground().color(), QColor(0x80, 0x80, 0x80));
  pending.select_cell(1, 3);
  second.add_pending_line_to_regrouped();
  EXPECT_EQ(desktop->messages.back().text, "试剂[血糖试剂]已生成采购订单，不能再次加入！");
  EXPECT_EQ(second.高级表格_重组后订单->row_count(), 1);
  second.按钮_批量加入试剂->click();
  platform::Grid& grid = *second.高级表格_重组后订单;
  ASSERT_EQ(grid.row_count(), 2);
  EXPECT_EQ(grid.cell_text(1, 1), "HIV抗体");
  // An order's number carries the time of the save down to the second, so the clock is moved on to
  // give this order a number other than the first one's.
  desktop->clock = desktop->clock.addSecs(5);
  second.按钮_保存重组订单->click();
  ASSERT_TRUE(desktop->last_message().startsWith("重组订单〖[部门重组]"));
  // 3 of glucose and 5 of HIV make 8; glucose ordered twice would give 11.
  EXPECT_EQ(db().scalar("SELECT SUM(拟采购量) FROM 订单明细").toDouble(), 8.0);
  EXPECT_EQ(db().scalar("SELECT 订单状态 FROM 部门订单表 WHERE ID = ?", {b.order}).toString(), kOrderAudited);
  // Nothing of it is offered any more.
  second.按钮_批量加入试剂->click();
  EXPECT_EQ(desktop->messages.back().text, "上表中没有可批量加入的试剂信息，请在左侧选择部门采购订单后再执行此操作！");
}

// A request returned, changed to 9 and submitted again while its line, read as 3, waits in the
// regrouped order: the save refuses it and the window reads the request again.
TEST_F(PartlyOrderedRequests, ARequestChangedUnderAnOpenRegroupIsNotOrderedAsItWas) {
  const TwoLines f = request();
  const QString name = db().scalar("SELECT 订单名称 FROM 部门订单表 WHERE ID = ?", {f.order}).toString();
  DepartmentOrderAuditWindow window;
  open_request(window, name);
  window.高级表格_待审记录->select_cell(1, 3);
  window.add_pending_line_to_regrouped();
  platform::Grid& grid = *window.高级表格_重组后订单;
  ASSERT_EQ(grid.row_count(), 2);
  // Glucose has no receipt in this test, so supplier and price are typed in. Left blank, they
  // would have the save refused before it compares the request with what is stored.
  grid.put_cell(1, 12, QString::number(kSupplierJia));
  grid.put_cell(1, 8, "2.00");

  auto other = open_second_connection();
  ASSERT_TRUE(other);
  ASSERT_EQ(return_department_order(*other, f.order).status, OrderWrite::Done);
  ASSERT_EQ(set_department_order_line_quantity(*other, f.order, chemistry, f.glucose, 9).status, OrderWrite::Done);
  ASSERT_EQ(submit_department_order(*other, f.order, chemistry).status, OrderWrite::Done);
  const QString before = stored_rows(db(), kWrittenTables);
  window.按钮_保存重组订单->click();
  EXPECT_EQ(desktop->messages.back().text,
            "重组订单中的部门采购订单已被删除或更改，本次重组订单没有保存，请重新选择订单！");
  EXPECT_EQ(desktop->messages.back().flags, platform::kIconWarning);
  EXPECT_EQ(stored_rows(db(), kWrittenTables), before);
  EXPECT_EQ(grid.row_count(), 1);
  open_request(window, name);
  // The refused save emptied the lists, and opening the request again shows the stored 9, so the
  // keeper goes on from the current quantity and not from the 3 read earlier.
  EXPECT_EQ(window.高级表格_待审记录->cell_text(1, 6), "9");
}

// Gives the position of the first item with this caption, or -1 when there is none. Captions can
// repeat, for instance the same month under two years, and then the earlier item wins.
int find(const platform::Tree& tree, const QString& caption) {
  for (int i = 0; i < tree.count_items(); ++i)
    if (tree.item_caption(i) == caption) return i;
  return -1;
}

TEST_F(DepartmentRaces, TwoKeepersSavingOneRequestOrderItOnce) {
  const qint64 march = create_department_order(db(), chemistry, 7, "生化三月", QDateTime(QDate(2017, 3, 5), QTime(9, 0))).key;
  const qint64 line = add_department_order_line(db(), march, chemistry, kGlucose).key;
  ASSERT_EQ(set_department_order_line_quantity(db(), march, chemistry, line, 4).status, OrderWrite::Done);
  ASSERT_EQ(submit_department_order(db(), march, chemistry).status, OrderWrite::Done);
  // Another month's request keeps the tree from emptying.
  const qint64 february =
      create_department_order(db(), immunology, 8, "免疫二月", QDateTime(QDate(2017, 2, 5), QTime(9, 0))).key;
  // A reload that finds no pending request says so in a box of its own. That box would then be the
  // last message, in place of the refusal checked below.
  add_department_order_line(db(), february, immunology, kHiv);
  ASSERT_EQ(submit_department_order(db(), february, immunology).status, OrderWrite::Done);
  receive_from_yi(kGlucose, "G1", 5, 2.5);

  // Two workstations open the request and put its lines into their regrouped orders.
  DepartmentOrderAuditWindow first, second;
  for (DepartmentOrderAuditWindow* window : {&first, &second}) {
    platform::Tree& tree = *window->树型框_部门订单;
    // The year is opened before the month and each position is looked up afresh, since opening a
    // node can change what the tree lists and where.
    tree.open_item(find(tree, "2017年"));
    tree.open_item(find(tree, "3月"));
    tree.set_current_item(find(tree, "生化三月"));
    window->按钮_批量加入试剂->click();
    ASSERT_EQ(window->高级表格_重组后订单->row_count(), 2);
  }
  first.按钮_保存重组订单->click();
  EXPECT_TRUE(desktop->last_message().startsWith("重组订单〖[部门重组]"));
  second.按钮_保存重组订单->click();
  ASSERT_FALSE(desktop->messages.empty());
  // The only line was ordered, so the whole request is audited, and the message names the request
  // without a reagent or an order number.
  EXPECT_EQ(desktop->messages.back().text, "部门采购订单[生化三月]已被审核，本次重组订单没有保存，请重新选择订单！");
  EXPECT_EQ(desktop->messages.back().flags, platform::kIconWarning);
  EXPECT_EQ(db().scalar("SELECT COUNT(DISTINCT 订单号) FROM 订单明细").toInt(), 1);
  // The request asks for 4, so a second order of it would make the sum 8.
  EXPECT_EQ(db().scalar("SELECT SUM(拟采购量) FROM 订单明细").toDouble(), 4.0);

  // The second window starts again from what is stored: nothing to save, the request gone from the tree.
  EXPECT_EQ(second.高级表格_重组后订单->row_count(), 1);
  EXPECT_EQ(second.高级表格_待审记录->row_count(), 1);
  platform::Tree& tree = *second.树型框_部门订单;
  tree.open_item(find(tree, "2017年"));
  // The month goes together with its only request, while 2月 stays for the request still pending.
  // Both are looked up after the year is opened, so that -1 means gone and not merely folded away.
  EXPECT_EQ(find(tree, "3月"), -1);
  EXPECT_NE(find(tree, "2月"), -1);
}

}  // namespace
}  // namespace department_test
