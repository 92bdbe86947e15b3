/*
 * Checks what the user is told before an issue is written, for the regular form and for the
 * barcode form. Both tests start from an entry that passes, spoil it case by case and compare the
 * answer exactly. Many cases spoil two things at once, so that the answer also proves which check
 * comes first. No database is involved: the checks work on plain values, and the barcode check is
 * handed the current time.
 */
#include <gtest/gtest.h>

#include "issuing/issue_checks.h"
#include "platform/desktop.h"

using namespace issuing;

namespace {

// The two titles differ only in the final colon, full-width here and ASCII below. The permission
// refusal alone takes this one.
const QString kFull = "禾檀软件友情提示：";
const QString kAscii = "禾檀软件友情提示:";

RegularIssueEntry valid_entry() {
  return {.may_issue = true, .user_name = "张三", .has_lines = true, .department_chosen = true, .person_chosen = true,
          .line_picked = true, .reagent_name = "乙肝表面抗原", .quantity_text = "2"};
}

// A name made of ordinary and full-width spaces counts as no line picked, and a quantity of
// 0.00000001 is refused as zero. The field tells which input the refusal belongs to and is None
// where neither department nor person is at fault.
TEST(IssueChecksTest, RegularRefusalsInTheirOrder) {
  struct Case {
    std::function<void(RegularIssueEntry&)> change;
    QString text;
    QString title;
    IssueField field;
  } cases[] = {
      {[](auto& e) { e.may_issue = false; e.has_lines = false; },
       "用户〖张三〗目前没有试剂出库的权限，如果要使用本功能请与管理员联系！", kFull, IssueField::None},
      {[](auto& e) { e.has_lines = false; e.department_chosen = false; }, "目前没有可出库的库存试剂！", kAscii,
       IssueField::None},
      {[](auto& e) { e.department_chosen = false; e.person_chosen = false; },
       "请选择出库领取部门后再进行〖试剂出库〗操作!", kAscii, IssueField::Department},
      {[](auto& e) { e.person_chosen = false; }, "请选择出库领取人员后再进行〖试剂出库〗操作！", kAscii,
       IssueField::Person},
      {[](auto& e) { e.line_picked = false; }, "请在试剂检索表格中选择出库试剂后再进行〖试剂出库〗操作！", kAscii,
       IssueField::None},
      {[](auto& e) { e.reagent_name = " 　"; }, "请在试剂检索表格中选择出库试剂后再进行〖试剂出库〗操作！", kAscii,
       IssueField::None},
      {[](auto& e) { e.quantity_text = ""; }, "请选择出库试剂数量后再进行〖试剂出库〗操作！", kAscii,
       IssueField::None},
      {[](auto& e) { e.quantity_text = "0.00000001"; }, "出库数量负数或0，否则会引起软件出错！", kAscii,
       IssueField::None},
  };
  for (const Case& c : cases) {
    RegularIssueEntry e = valid_entry();
    c.change(e);
    const auto refusal = validate_regular_issue(e);
    ASSERT_TRUE(refusal) << c.text.toStdString();
    EXPECT_EQ(refusal->text, c.text);
    EXPECT_EQ(refusal->title, c.title);
    EXPECT_EQ(refusal->icon, platform::kIconInformation);
    EXPECT_EQ(refusal->field, c.field);
  }
  // The unspoilt entry passes, so each refusal above stems from its change.
  EXPECT_FALSE(validate_regular_issue(valid_entry()));
  // The stock keeps its four decimals in the message.
  EXPECT_EQ(over_stock_refusal("乙肝表面抗原", 122.4567, "盒").text, "〖乙肝表面抗原〗库存数量：122.4567盒，出库数量不能大于库存数量！");
}

TEST(IssueChecksTest, BarcodePromptsInTheirOrderAndTodaysExpiryCountsAsExpired) {
  // Fixed, so that the expiry cases do not depend on the day the test runs.
  const QDateTime now(QDate(2017, 3, 11), QTime(8, 5, 9));
  // Expires at midnight on the 12th, the day after now: the earliest day that still passes.
  const BarcodeIssueEntry valid{.may_issue = true, .user_name = "张三", .has_lines = true, .department_chosen = true,
                                .person_chosen = true, .quantity = 1, .name = "血糖试剂", .stock = 3, .unit = "瓶",
                                .expiry = QDateTime(QDate(2017, 3, 12), QTime(0, 0))};
  struct Case {
    std::function<void(BarcodeIssueEntry&)> change;
    QString reason;
    QString text;
  } cases[] = {
      {[](auto& e) { e.may_issue = false; e.has_lines = false; }, "没有权限", "用户〖张三〗没有试剂出库的权限，请与管理员联系！"},
      {[](auto& e) { e.has_lines = false; e.person_chosen = false; }, "没有库存",
       "出库检索表中目前没有可出库的库存试剂，请先入库试剂！"},
      {[](auto& e) { e.department_chosen = false; e.person_chosen = false; }, "部门未选中",
       "请选择出库领取部门后再进行〖试剂出库〗操作！"},
      {[](auto& e) { e.person_chosen = false; e.stock = 0.5; }, "人员未选中", "请选择出库领取人员后再进行〖试剂出库〗操作！"},
      {[](auto& e) { e.stock = 0.5; e.expiry = e.expiry.addDays(-10); }, "出库大于库存",
       "〖血糖试剂〗只有0.5瓶库存,出库数量不能大于库存数量！"},
      {[&](auto& e) { e.expiry = QDateTime(now.date(), QTime(23, 59)); }, "试剂过期",
       "〖血糖试剂〗已过期，建议你使用〖试剂报损〗功能进行报损！\r\n\r\n你确定继续执行〖试剂出库〗操作吗？"},
  };
  // In the last case the expiry is 23:59 today, later than 08:05:09, and yet counts as expired:
  // the day decides, not the hour. The stock case is also ten days older, which shows that stock
  // is checked before expiry.
  for (const Case& c : cases) {
    BarcodeIssueEntry e = valid;
    c.change(e);
    EXPECT_EQ(check_barcode_issue(e, now), (IssuePrompt{c.reason, c.text}));
  }
  EXPECT_FALSE(check_barcode_issue(valid, now));
  EXPECT_FALSE(is_expired(QDateTime(), now));  // a batch without expiry never is
}

}  // namespace
