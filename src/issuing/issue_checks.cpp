/*
 * Decides from values the caller has gathered whether a line may be issued, without reading the
 * database or showing anything. Each path tests its conditions in a fixed order and returns the
 * first that fails, or nullopt when none does. The regular path leaves stock and expiry to its
 * caller, while the barcode path tests both here.
 */
#include "issuing/issue_checks.h"

#include "core/permissions.h"
#include "movements/warning_rules.h"
#include "platform/desktop.h"
#include "platform/texts.h"

namespace issuing {

namespace {

// No closing 〗 is added after the name, so the wording has to bring it.
QString no_right_text(const QString& user) {
  return QStringLiteral("用户〖") + user + core::rights::kIssuing.wording;
}

}  // namespace

std::optional<IssueRefusal> validate_regular_issue(const RegularIssueEntry& e) {
  using F = IssueField;
  const int info = platform::kIconInformation | platform::kOk;
  auto refuse = [&](const QString& text, const QString& title, F field = F::None) {
    return std::optional<IssueRefusal>(IssueRefusal{text, info, title, field});
  };
  if (!e.may_issue) return refuse(no_right_text(e.user_name), core::kTipTitle);
  if (!e.has_lines) return refuse(QStringLiteral("目前没有可出库的库存试剂！"), core::kTipTitleAscii);
  if (!e.department_chosen)
    return refuse(QStringLiteral("请选择出库领取部门后再进行〖试剂出库〗操作!"), core::kTipTitleAscii, F::Department);
  if (!e.person_chosen)
    return refuse(QStringLiteral("请选择出库领取人员后再进行〖试剂出库〗操作！"), core::kTipTitleAscii, F::Person);
  // A picked line whose name is empty or only blanks is refused as if none were picked.
  if (!e.line_picked || platform::without_blanks(e.reagent_name).isEmpty())
    return refuse(QStringLiteral("请在试剂检索表格中选择出库试剂后再进行〖试剂出库〗操作！"), core::kTipTitleAscii);
  if (e.quantity_text.isEmpty())
    return refuse(QStringLiteral("请选择出库试剂数量后再进行〖试剂出库〗操作！"), core::kTipTitleAscii);
  // Written as a negated comparison so that NaN is refused too, along with negatives, zero and
  // anything up to the tolerance.
  if (!(platform::to_number(e.quantity_text) > platform::kTolerance))
    return refuse(QStringLiteral("出库数量负数或0，否则会引起软件出错！"), core::kTipTitleAscii);
  return std::nullopt;
}

IssueRefusal over_stock_refusal(const QString& name, double stock, const QString& unit) {
  return {QStringLiteral("〖") + name + QStringLiteral("〗库存数量：") + platform::number_text(stock) + unit +
              QStringLiteral("，出库数量不能大于库存数量！"),
          platform::kIconWarning | platform::kOk, core::kTipTitleAscii, IssueField::None};
}

IssuePrompt over_stock_prompt(const QString& name, double stock, const QString& unit) {
  return {QStringLiteral("出库大于库存"), QStringLiteral("〖") + name + QStringLiteral("〗只有") +
                                          platform::number_text(stock) + unit +
                                          QStringLiteral("库存,出库数量不能大于库存数量！")};
}

bool is_expired(const QDateTime& expiry, const QDateTime& now) {
  // Only the dates are compared, so the time of day plays no part. A line without a valid expiry
  // never counts as expired.
  return expiry.isValid() && movements::expiry_state(expiry.date(), now.date(), 0) == movements::ExpiryState::Expired;
}

// The reason strings are what tells one prompt from another, so changing one affects whoever
// compares them.
std::optional<IssuePrompt> check_barcode_issue(const BarcodeIssueEntry& e, const QDateTime& now) {
  if (!e.may_issue)
    return IssuePrompt{QStringLiteral("没有权限"),
                       QStringLiteral("用户〖") + e.user_name + QStringLiteral("〗没有试剂出库的权限，请与管理员联系！")};
  if (!e.has_lines)
    return IssuePrompt{QStringLiteral("没有库存"), QStringLiteral("出库检索表中目前没有可出库的库存试剂，请先入库试剂！")};
  if (!e.department_chosen)
    return IssuePrompt{QStringLiteral("部门未选中"), QStringLiteral("请选择出库领取部门后再进行〖试剂出库〗操作！")};
  if (!e.person_chosen)
    return IssuePrompt{QStringLiteral("人员未选中"), QStringLiteral("请选择出库领取人员后再进行〖试剂出库〗操作！")};
  // The tolerance lets rounding in the doubles pass: 5 against a stock of 5 goes on, 6 against 5
  // prompts.
  if (e.quantity - e.stock > platform::kTolerance) return over_stock_prompt(e.name, e.stock, e.unit);
  // Kept last because its OK goes on to issue: by then the right, the choices and the stock have
  // all passed.
  if (is_expired(e.expiry, now))
    return IssuePrompt{QStringLiteral("试剂过期"),
                       QStringLiteral("〖") + e.name +
                           QStringLiteral("〗已过期，建议你使用〖试剂报损〗功能进行报损！\r\n\r\n你确定继续执行〖试剂出库〗操作吗？")};
  return std::nullopt;
}

}  // namespace issuing
