/*
 * Takes a department's purchase request through its life in the test database: the department
 * creates, fills and submits it, and the store then returns it, deletes it or regroups its lines
 * into a purchase order. The functions under test take a connection and answer with a status, and
 * the tests read the tables or the lists back to see what was really written. The stored state of
 * the request decides who may write: the department while it is being edited, the store once it is
 * submitted. A regrouped department line keeps the key of the order line it went into, and a
 * request is audited when its last pending line has one.
 */
#include <gtest/gtest.h>

#include <QLabel>

#include "department/department_order_data.h"
#include "department_fixture.h"
#include "purchasing/order_regroup_window.h"

namespace department_test {
namespace {

using namespace department;

// The helpers create requests and lines that are expected to succeed and return their keys, so
// each test states only the call it is about. Their checks are EXPECT, so a failure is reported
// and the test goes on with whatever key came back.
class DepartmentOrderData : public DepartmentFixture {
 protected:
  const QDateTime kMarch = QDateTime(QDate(2017, 3, 5), QTime(9, 30));

  // A default argument cannot name a non-static member, so 0 stands for chemistry and an invalid
  // time for kMarch.
  qint64 order(const QString& name, int dept = 0, qint64 user = 7, const QDateTime& at = {}) {
    const OrderWriteResult r =
        create_department_order(db(), dept ? dept : chemistry, user, name, at.isValid() ? at : kMarch);
    EXPECT_EQ(r.status, OrderWrite::Done) << name.toStdString();
    return r.key;
  }
  qint64 line(qint64 order_id, int reagent, int dept = 0) {
    const OrderWriteResult r = add_department_order_line(db(), order_id, dept ? dept : chemistry, reagent);
    EXPECT_EQ(r.status, OrderWrite::Done);
    return r.key;
  }
  QString state(qint64 order_id) {
    return db().scalar("SELECT 订单状态 FROM 部门订单表 WHERE ID = ?", {order_id}).toString();
  }
  int count(const QString& sql, const QVariantList& params = {}) { return db().scalar(sql, params).toInt(); }
};

TEST_F(DepartmentOrderData, ProposedNameDropsLeadingZeros) {
  EXPECT_EQ(proposed_order_name("生化", QDate(2017, 3, 5)), "生化2017年3月5日采购申请");
}

// Creating checks the name against all departments, while renaming checks only the department's
// own requests. That is why 免疫三月 is refused to a new request of chemistry but allowed as a new
// name.
TEST_F(DepartmentOrderData, NamesAreUniqueByEqualityNotPattern) {
  order("生化三月");
  order("免疫三月", immunology);
  struct Case {
    const char* what;
    qint64 order_id;
    bool rename;
    QString name;
    OrderWrite expected;
  };
  const qint64 own = order("生化四月");
  // The cases run in order on the same tables, and the order matters: the first rename turns 生化四月
  // into 免疫三月, which makes the next one a rename to its own name. Were % taken as a pattern it
  // would match the names already there and be refused. The id 0 in the create cases is not used.
  const Case cases[] = {
      {"another department's name on create", 0, false, "免疫三月", OrderWrite::Exists},
      {"a pattern matches nothing", 0, false, "%", OrderWrite::Done},
      {"longer than the column", 0, false, QString(31, QChar(u'长')), OrderWrite::TooLong},
      {"rename to another department's name", own, true, "免疫三月", OrderWrite::Done},
      {"rename to its own name", own, true, "免疫三月", OrderWrite::Exists},
      {"rename to a sibling's name", own, true, "生化三月", OrderWrite::Exists},
  };
  for (const Case& c : cases) {
    const OrderWriteResult r = c.rename ? rename_department_order(db(), c.order_id, chemistry, c.name)
                                        : create_department_order(db(), chemistry, 7, c.name, kMarch);
    EXPECT_EQ(r.status, c.expected) << c.what;
  }
  // One is immunology's request and the other is chemistry's renamed one; the refused create added
  // none.
  EXPECT_EQ(count("SELECT COUNT(*) FROM 部门订单表 WHERE 订单名称 = ?", {"免疫三月"}), 2);
}

TEST_F(DepartmentOrderData, SubmittedOrderRefusesEveryDepartmentWrite) {
  const qint64 id = order("生化三月");
  const qint64 l = line(id, kHepatitisB);
  ASSERT_EQ(submit_department_order(db(), id, chemistry).status, OrderWrite::Done);

  // The elements of a braced list are evaluated from first to last, so all seven writes have been
  // tried before the first status is checked. A write that got through would also show in the
  // counts below.
  const std::pair<const char*, OrderWrite> tries[] = {
      {"add", add_department_order_line(db(), id, chemistry, kGlucose).status},
      {"batch add", add_department_order_lines(db(), id, chemistry, {kGlucose, kHiv}).status},
      {"quantity", set_department_order_line_quantity(db(), id, chemistry, l, 5).status},
      {"delete line", delete_department_order_line(db(), id, chemistry, l).status},
      {"rename", rename_department_order(db(), id, chemistry, "别名").status},
      {"delete", delete_department_order(db(), id, chemistry, 7).status},
      {"submit again", submit_department_order(db(), id, chemistry).status},
  };
  for (const auto& [what, status] : tries) EXPECT_EQ(status, OrderWrite::Stale) << what;
  // One line left means that neither add nor the deletion took effect; its quantity of 1 means
  // that the change to 5 did not either.
  EXPECT_EQ(count("SELECT COUNT(*) FROM 部门订单明细 WHERE 部门订单ID = ?", {id}), 1);
  EXPECT_EQ(count("SELECT COUNT(*) FROM 部门订单明细 WHERE 数量 = 1"), 1);

  // Returned by the store, it is the department's to edit again.
  EXPECT_EQ(return_department_order(db(), id).status, OrderWrite::Done);
  // The first return took the request out of the submitted state, so there is nothing left to
  // return.
  EXPECT_EQ(return_department_order(db(), id).status, OrderWrite::Stale);
  // The line keeps its key through submission and return, so the department can go on with the
  // same one.
  EXPECT_EQ(set_department_order_line_quantity(db(), id, chemistry, l, 2.5).status, OrderWrite::Done);
  EXPECT_EQ(department_order_lines(db(), id).at(0).quantity, 2.5);
}

// A request of another department gives Stale, the same answer as one in the wrong state. The
// caller therefore learns only that the write no longer fits what is stored.
TEST_F(DepartmentOrderData, AnotherDepartmentsOrderIsNotWritable) {
  const qint64 id = order("生化三月");
  const qint64 l = line(id, kHepatitisB);
  EXPECT_EQ(add_department_order_line(db(), id, immunology, kGlucose).status, OrderWrite::Stale);
  EXPECT_EQ(delete_department_order_line(db(), id, immunology, l).status, OrderWrite::Stale);
  EXPECT_EQ(submit_department_order(db(), id, immunology).status, OrderWrite::Stale);
  // A line id of another order is not this order's to delete.
  const qint64 other = order("生化四月");
  // Chemistry owns both requests here, so only the mismatch between line and request can cause the
  // refusal.
  EXPECT_EQ(delete_department_order_line(db(), other, chemistry, l).status, OrderWrite::Stale);
  EXPECT_EQ(state(id), kOrderEditing);
}

TEST_F(DepartmentOrderData, QuantityMustBeANumberAboveZero) {
  // Spaces around a number are ignored. inf would pass a plain test for being above zero, so it
  // takes a check of its own.
  const std::pair<const char*, std::optional<double>> cases[] = {
      {"3", 3.0}, {" 2.5 ", 2.5}, {"0", std::nullopt}, {"-1", std::nullopt}, {"", std::nullopt},
      {"abc", std::nullopt}, {"inf", std::nullopt}, {"nan", std::nullopt}};
  for (const auto& [text, expected] : cases) EXPECT_EQ(department_quantity_of(text), expected) << text;
  const qint64 id = order("生化三月");
  const qint64 l = line(id, kHepatitisB);
  // The write checks the quantity itself and does not rely on the text having been read by
  // department_quantity_of. The answer is Refused, not Stale, because the request could otherwise
  // be edited.
  EXPECT_EQ(set_department_order_line_quantity(db(), id, chemistry, l, 0).status, OrderWrite::Refused);
}

TEST_F(DepartmentOrderData, OnlyCreatorOrAdministratorDeletesAndLinesGoToo) {
  const qint64 id = order("生化三月", 0, 7);
  line(id, kHepatitisB);
  line(id, kGlucose);
  // User 8 acts for the right department and the request is still open, so being neither its
  // creator nor the administrator is the only reason left.
  EXPECT_EQ(delete_department_order(db(), id, chemistry, 8).status, OrderWrite::NotOwner);
  EXPECT_EQ(state(id), kOrderEditing);
  EXPECT_EQ(delete_department_order(db(), id, chemistry, kAdministratorUserId).status, OrderWrite::Done);
  EXPECT_EQ(count("SELECT COUNT(*) FROM 部门订单表"), 0);
  EXPECT_EQ(count("SELECT COUNT(*) FROM 部门订单明细"), 0);
}

TEST_F(DepartmentOrderData, BatchAddKeepsDuplicatesAndGivesEveryLineItsKey) {
  const qint64 id = order("生化三月");
  // The same reagent twice gives two lines, not one line with quantity 2.
  const BatchResult r = add_department_order_lines(db(), id, chemistry, {kHepatitisB, kHepatitisB, kGlucose});
  ASSERT_EQ(r.status, OrderWrite::Done);
  ASSERT_EQ(r.keys.size(), 3u);
  const std::vector<OrderLineRow> lines = department_order_lines(db(), id);
  ASSERT_EQ(lines.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    // The keys come back in the order the lines are listed, so a caller can match each key to its
    // line by position.
    EXPECT_EQ(lines[i].line_id, r.keys[i]);
    EXPECT_EQ(lines[i].quantity, 1.0);
  }
  EXPECT_EQ(lines[2].name, "血糖试剂");
  EXPECT_EQ(lines[0].department_name, "生化");
}

TEST_F(DepartmentOrderData, SearchByNameOrPinyinOfReagentsInUse) {
  // Results are compared as lists, so their order counts too: both hepatitis reagents must come
  // with kHepatitisC first. The disabled reagent is not found even by its name, and a digit, a
  // blank or % lists nothing, not everything.
  const std::pair<QString, std::vector<qint64>> cases[] = {
      {"肝", {kHepatitisC, kHepatitisB}}, {"gk", {kHepatitisC}}, {"停用", {}}, {"1", {}}, {" ", {}}, {"%", {}}};
  for (const auto& [typed, expected] : cases) {
    std::vector<qint64> found;
    for (const ReagentPick& p : search_department_reagents(db(), typed)) found.push_back(p.reagent_id);
    EXPECT_EQ(found, expected) << typed.toStdString();
  }
}

TEST_F(DepartmentOrderData, TreesListTheDepartmentsOwnAndTheStoreSeesSubmittedOnly) {
  const qint64 a = order("生化三月");
  // This April request is never submitted: the department sees months 3 and 4, while the store
  // below sees only 3.
  order("生化四月", 0, 7, QDateTime(QDate(2017, 4, 2), QTime(8, 0)));
  const qint64 b = order("免疫三月", immunology);
  line(a, kGlucose);
  line(a, kHepatitisB);
  line(b, kHepatitisB, immunology);
  EXPECT_EQ(department_order_years(db(), chemistry), std::vector<int>{2017});
  EXPECT_EQ(department_order_months(db(), chemistry, 2017), (std::vector<int>{3, 4}));
  ASSERT_EQ(department_orders(db(), immunology, 2017, 3).size(), 1u);

  // Three requests exist at this point, but none is submitted, so the store has nothing to show.
  EXPECT_FALSE(any_submitted_order(db()));
  submit_department_order(db(), a, chemistry);
  submit_department_order(db(), b, immunology);
  EXPECT_TRUE(any_submitted_order(db()));
  EXPECT_EQ(submitted_order_months(db(), 2017), std::vector<int>{3});
  EXPECT_EQ(submitted_orders(db(), 2017, 3).size(), 2u);
  // Lines of both departments' requests come in one list: two from chemistry and one from
  // immunology. Sorting by reagent puts the two hepatitis B lines next to each other.
  const std::vector<OrderLineRow> lines = submitted_month_lines(db(), 2017, 3);
  ASSERT_EQ(lines.size(), 3u);
  // By reagent, in pinyin order: 血糖试剂, 乙肝表面抗原.
  EXPECT_EQ(lines[0].reagent_id, kGlucose);
  EXPECT_EQ(lines[1].reagent_id, kHepatitisB);
  EXPECT_EQ(lines[2].reagent_id, kHepatitisB);
}

TEST_F(DepartmentOrderData, StoreDeletesOnlyASubmittedOrderWithItsLines) {
  const qint64 id = order("生化三月");
  line(id, kGlucose);
  // While the department is still editing, the store cannot delete the request; the same call
  // succeeds once it is submitted.
  EXPECT_EQ(delete_submitted_department_order(db(), id).status, OrderWrite::Stale);
  submit_department_order(db(), id, chemistry);
  EXPECT_EQ(delete_submitted_department_order(db(), id).status, OrderWrite::Done);
  EXPECT_EQ(count("SELECT COUNT(*) FROM 部门订单明细"), 0);
}

TEST_F(DepartmentOrderData, SecondWorkstationsSubmitStopsTheFirstsEdit) {
  const qint64 id = order("生化三月");
  const qint64 l = line(id, kGlucose);
  auto other = open_second_connection();
  ASSERT_TRUE(other);
  ASSERT_EQ(submit_department_order(*other, id, chemistry).status, OrderWrite::Done);
  // The first workstation has read nothing since the other one submitted, so the refusal must come
  // from the state stored in the database at the time of the write.
  EXPECT_EQ(set_department_order_line_quantity(db(), id, chemistry, l, 9).status, OrderWrite::Stale);
  EXPECT_EQ(return_department_order(*other, id).status, OrderWrite::Done);
  // The same holds the other way round: the request was returned meanwhile, so the store's
  // deletion is refused and the request remains.
  EXPECT_EQ(delete_submitted_department_order(db(), id).status, OrderWrite::Stale);
  EXPECT_EQ(count("SELECT COUNT(*) FROM 部门订单表"), 1);
}

// ---- regrouping ----

TEST_F(DepartmentOrderData, FactsComeFromTheLatestReceiptAndAllStock) {
  // Two receipts that differ in supplier, price and quantity: 5 at 10, then a month later 3 at
  // 12.5. Supplier and price must come from the later one, while stock adds up both, 5 + 3 = 8.
  StoreSeed(db()).receive({.reagent = kHiv, .supplier = kSupplierJia, .date = QDate(2017, 1, 2), .batch = "A",
                           .expiry = QDate(2019, 1, 1), .quantity = 5, .price = 10});
  StoreSeed(db()).receive({.reagent = kHiv, .supplier = kSupplierYi, .date = QDate(2017, 2, 2), .batch = "B",
                           .expiry = QDate(2019, 1, 1), .quantity = 3, .price = 12.5});
  const RegroupFacts f = regroup_facts(db(), kHiv);
  EXPECT_EQ(f.supplier_id, kSupplierYi);
  EXPECT_EQ(f.price, 12.5);
  EXPECT_EQ(f.stock, 8);
  // A reagent never received gives supplier 0, which find_invalid_regrouped_line treats as no
  // supplier, so such a line cannot be saved until one is chosen.
  const RegroupFacts never = regroup_facts(db(), kDisabled);
  EXPECT_EQ(never.supplier_id, 0);
  EXPECT_EQ(never.stock, 0);
}

TEST_F(DepartmentOrderData, InvalidLinesAreFound) {
  const RegroupLine good{{kGlucose, kSupplierJia, 4, 2, 3.5}, 0};
  struct Case {
    const char* what;
    purchasing::OrderLine line;
  };
  const Case cases[] = {{"zero quantity", {kGlucose, kSupplierJia, 4, 0, 3.5}},
                        {"no supplier", {kGlucose, 0, 4, 2, 3.5}},
                        {"zero price", {kGlucose, kSupplierJia, 4, 2, 0}}};
  EXPECT_EQ(find_invalid_regrouped_line({good, good}), -1);
  // The bad line stands second and positions count from 0, so the answer is 1. -1 is kept for a
  // list without a bad line.
  for (const Case& c : cases) EXPECT_EQ(find_invalid_regrouped_line({good, {c.line, 0}}), 1) << c.what;
}

TEST_F(DepartmentOrderData, SaveWritesOneOrderAndClosesFullyUsedDepartmentOrders) {
  const qint64 a = order("生化三月");
  const qint64 a1 = line(a, kGlucose);
  const qint64 b = order("免疫三月", immunology);
  const qint64 b1 = line(b, kHepatitisB, immunology);
  const qint64 b2 = line(b, kHiv, immunology);
  submit_department_order(db(), a, chemistry);
  submit_department_order(db(), b, immunology);

  // Quantities as the window read them: each line asks for 1.
  const std::vector<RegroupLine> lines = {{{kGlucose, kSupplierJia, 4, 2, 3.5}, a1, 1},
                                          {{kHepatitisB, kSupplierYi, 0, 6, 10}, b1, 1}};
  const QDateTime at(QDate(2017, 3, 20), QTime(10, 0, 0));
  const RegroupSaveResult first = save_department_regrouped_order(db(), lines, "库管", at);
  ASSERT_EQ(first.status, RegroupSave::Done);
  EXPECT_EQ(first.order_number, "[部门重组]2017-03-20 10:00:00");
  // Nothing has arrived yet: no arrival stored, so the order's lines are short.
  EXPECT_EQ(
      count("SELECT COUNT(*) FROM 订单明细 WHERE 订单号 = ? AND 订单类型 = ? AND 到货数量 IS NULL AND 拟采购量 > 0",
            {first.order_number, "5"}),
      2);
  {
    // The window is opened on the saved order in a block of its own, so it is gone before the next
    // save.
    purchasing::OrderRegroupWindow shortage(purchasing::kRegroupModeShortage, first.order_number);
    EXPECT_EQ(shortage.标签_标题1->text(), " 采购订单[" + first.order_number + "]共有2记录,订单到货金额为:￥0.00");
  }
  // The only line of a went into the order, so a is finished and leaves the store's list of
  // submitted requests.
  EXPECT_EQ(state(a), kOrderAudited);
  EXPECT_EQ(state(b), kOrderSubmitted);  // one of its lines is still pending
  EXPECT_EQ(submitted_orders(db(), 2017, 3).size(), 1u);
  EXPECT_TRUE(log_items().contains("采购订单|生成重组订单号为:" + first.order_number));
  // Each department line names the order line it went into; the pending one none.
  const auto ordered_as = [this](qint64 line_id) {
    return db().query(
        "SELECT d.订单号, d.试剂ID FROM 部门订单明细 l JOIN 订单明细 d ON d.ID = l.订单明细ID WHERE l.ID = ?",
        {line_id});
  };
  EXPECT_EQ(ordered_as(a1).text(0, 0), first.order_number);
  EXPECT_EQ(ordered_as(a1).integer(0, 1), kGlucose);
  EXPECT_EQ(ordered_as(b1).integer(0, 1), kHepatitisB);
  EXPECT_TRUE(ordered_as(b2).empty());

  // The same second again, with the request's last line: a number of its own, and the request,
  // ordered by two saves, is audited.
  const RegroupSaveResult second =
      save_department_regrouped_order(db(), {{{kHiv, kSupplierYi, 0, 1, 10}, b2, 1}}, "库管", at);
  ASSERT_EQ(second.status, RegroupSave::Done);
  EXPECT_NE(second.order_number, first.order_number);
  EXPECT_EQ(ordered_as(b2).text(0, 0), second.order_number);
  // Its two lines went into different orders. What closes the request is that no line is pending,
  // not that one save took them all.
  EXPECT_EQ(state(b), kOrderAudited);
  EXPECT_TRUE(submitted_orders(db(), 2017, 3).empty());
}

TEST_F(DepartmentOrderData, RefusedOrFailedSaveWritesNothing) {
  const qint64 a = order("生化三月");
  const qint64 a1 = line(a, kGlucose);
  submit_department_order(db(), a, chemistry);
  // This line is valid by itself, so each refusal below must come from what it is combined with.
  const RegroupLine good{{kGlucose, kSupplierJia, 4, 2, 3.5}, a1, 1};
  const RegroupLine no_supplier{{kHepatitisB, 0, 0, 1, 3}, 0};
  const QDateTime at(QDate(2017, 3, 20), QTime(10, 0, 0));
  EXPECT_EQ(save_department_regrouped_order(db(), {good, no_supplier}, "库管", at).status, RegroupSave::Refused);
  // An empty list is refused too, so no order number is handed out for an order without lines.
  EXPECT_EQ(save_department_regrouped_order(db(), {}, "库管", at).status, RegroupSave::Refused);
  // One department line into two order lines would order it twice.
  EXPECT_EQ(save_department_regrouped_order(db(), {good, good}, "库管", at).status, RegroupSave::Refused);
  EXPECT_EQ(count("SELECT COUNT(*) FROM 订单明细"), 0);

  // A supplier deleted at another workstation since the window read it is named.
  ASSERT_TRUE(db().exec("DELETE FROM 供应商 WHERE 供应商ID = ?", {kSupplierYi}));
  const RegroupSaveResult deleted =
      save_department_regrouped_order(db(), {{{kGlucose, kSupplierYi, 4, 2, 3.5}, a1, 1}}, "库管", at);
  EXPECT_EQ(deleted.status, RegroupSave::Deleted);
  EXPECT_TRUE(deleted.refusal.startsWith("供应商〖") && deleted.refusal.contains("已被删除"))
      << deleted.refusal.toStdString();
  EXPECT_EQ(count("SELECT COUNT(*) FROM 订单明细"), 0);
  EXPECT_EQ(count("SELECT COUNT(*) FROM 部门订单明细 WHERE 订单明细ID IS NOT NULL"), 0);

  // The log row, written last, fails: the lines, the marks and the state change go with it.
  ASSERT_TRUE(db().exec("DROP TABLE 用户操作信息"));
  // The refused saves above left a1 unmarked, and the supplier of good still exists, so the
  // missing log table is the only thing that can fail here.
  EXPECT_EQ(save_department_regrouped_order(db(), {good}, "库管", at).status, RegroupSave::Failed);
  EXPECT_EQ(count("SELECT COUNT(*) FROM 订单明细"), 0);
  EXPECT_EQ(count("SELECT COUNT(*) FROM 部门订单明细 WHERE 订单明细ID IS NOT NULL"), 0);
  // The state would have changed to audited in the same save, as a has just this one line. Still
  // submitted, the request can be regrouped again.
  EXPECT_EQ(state(a), kOrderSubmitted);
}

}  // namespace
}  // namespace department_test
