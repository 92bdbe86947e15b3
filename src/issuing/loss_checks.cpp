/*
 * Decides whether a write-off may go ahead, working from plain values the page has gathered and
 * touching neither controls nor the database. The confirmed path answers with a message-box
 * refusal that also names the control to focus, the barcode path with a prompt of reason and text.
 * Both stop at the first condition that fails, so the order of the tests decides what the user is
 * told; nullopt means that nothing stands in the way.
 */
#include "issuing/loss_checks.h"

#include "core/permissions.h"
#include "platform/desktop.h"
#include "platform/texts.h"

namespace issuing {

namespace {

// Shared by both paths, so a missing choice reads the same in the message box and in the prompt.
const QString kNoDepartment = QStringLiteral("请选择报损部门后再进行〖试剂报损〗操作!");
const QString kNoPerson = QStringLiteral("请选择报损人员后再进行〖试剂报损〗操作！");
const QString kNoReason = QStringLiteral("请选择报损试剂原因后再进行〖试剂报损〗操作！");

QString no_right_text(const QString& user) { return QStringLiteral("用户〖") + user + core::rights::kLoss.wording; }

}  // namespace

std::optional<LossRefusal> validate_loss(const LossEntry& e) {
  using F = LossField;
  const int info = platform::kIconInformation | platform::kOk;
  // Only the text has to be given: by default no field is named and the title is the ASCII-colon
  // one.
  auto refuse = [&](const QString& text, F field = F::None, const QString& title = core::kTipTitleAscii) {
    return std::optional<LossRefusal>(LossRefusal{text, info, title, field});
  };
  if (!e.has_lines) return refuse(QStringLiteral("目前没有可报损的库存试剂！"));
  if (!e.may_write_off) return refuse(no_right_text(e.user_name), F::None, core::kTipTitle);
  if (!e.department_chosen) return refuse(kNoDepartment, F::Department);
  if (!e.person_chosen) return refuse(kNoPerson, F::Person);
  if (e.reagent_name.isEmpty())
    return refuse(QStringLiteral("请选择报损试剂名称后再进行〖试剂报损〗操作！"), F::SearchBox);
  if (!e.reason_chosen) return refuse(kNoReason, F::Reason);
  if (e.quantity_text.isEmpty())
    return refuse(QStringLiteral("请选择报损试剂数量后再进行〖试剂报损〗操作！"), F::Quantity);
  // Negated so that a value that is not a number would be refused too; 0 and -2 both fail the
  // comparison.
  if (!(platform::to_number(e.quantity_text) > platform::kTolerance))
    return refuse(QStringLiteral("报损数量不能为负数及0，否则会使软件出错！"));
  if (!e.line_current)
    return refuse(QStringLiteral("请在试剂检索表格中选择报损试剂后再进行〖试剂报损〗操作！"));
  return std::nullopt;
}

LossRefusal loss_over_stock_refusal(const QString& name, const QString& stock, const QString& unit) {
  return {QStringLiteral("〖") + name + QStringLiteral("〗库存数量：") + stock + unit +
              QStringLiteral("，报损数量不能大于库存数量！"),
          platform::kIconWarning | platform::kOk, core::kTipTitleAscii, LossField::None};
}

IssuePrompt loss_over_stock_prompt(const QString& name, const QString& stock, const QString& unit) {
  return {QStringLiteral("报损大于库存"), QStringLiteral("〖") + name + QStringLiteral("〗只有") + stock + unit +
                                          QStringLiteral("库存,报损数量不能大于库存数量!")};
}

std::optional<IssuePrompt> check_barcode_loss(const BarcodeLossEntry& e) {
  if (!e.has_lines)
    return IssuePrompt{QStringLiteral("没有库存"), QStringLiteral("出库检索表中目前没有可出库的库存试剂，请先入库试剂！")};
  if (!e.may_write_off) return IssuePrompt{QStringLiteral("没有报损权限"), no_right_text(e.user_name)};
  if (!e.department_chosen) return IssuePrompt{QStringLiteral("报损部门未选中"), kNoDepartment};
  if (!e.person_chosen) return IssuePrompt{QStringLiteral("报损人员未选中"), kNoPerson};
  if (!e.reason_chosen) return IssuePrompt{QStringLiteral("报损原因未选中"), kNoReason};
  // Compared with the stock as the grid shows it: 2 against 1 leaves 1 and prompts, 1 against 1
  // leaves 0 and passes.
  if (e.quantity - platform::to_number(e.stock) > platform::kTolerance)
    return loss_over_stock_prompt(e.name, e.stock, e.unit);
  return std::nullopt;
}

}  // namespace issuing
