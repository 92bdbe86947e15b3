// The reagent editor's limit commands: one lower or upper limit, or none, for every listed reagent.
#include <QLineEdit>
#include <cmath>

#include "catalogue/catalogue_events.h"
#include "catalogue/dialog_helpers.h"
#include "catalogue/reagent_editor_window.h"
#include "platform/busy_cursor.h"
#include "platform/desktop.h"
#include "platform/grid.h"
#include "platform/texts.h"

namespace catalogue {

using platform::desktop;

// Writes to the database first and then copies the value only into the rows the outcome reports as
// updated, so a failed write leaves the grid as it was.
void ReagentEditorWindow::set_limits_of_list(LimitKind kind, double value, const QString& success,
                                             const QString& failure, const QString& log_item) {
  // The ids come from the grid's rows, so the rows listed at this moment, not the whole catalogue,
  // decide which reagents are changed.
  const std::vector<qint64> listed = listed_reagent_ids();
  if (listed.empty()) {
    desktop().message(QStringLiteral("列表中没有试剂，没有设置任何试剂的上下限！"), platform::kIconInformation,
                      kTipTitleAscii, this);
    return;
  }
  // The inner scope ends the busy cursor with the write, before a message waits for the user.
  const LimitsOutcome outcome = [&] {
    platform::BusyCursor busy;
    return set_limits(外部数据库1, listed, kind, value, log_item);
  }();
  if (!outcome.ok) {
    say_write_failure(platform::WriteStatus::WriteFailed, failure, platform::kIconWarning, kTipTitleAscii);
    return;
  }
  if (outcome.updated.empty()) {
    desktop().message(QStringLiteral("列表中的试剂已不在试剂信息库中，没有设置任何试剂的上下限！"), platform::kIconWarning,
                      kTipTitleAscii, this);
    return;
  }
  const QString text = platform::number_text(value);
  const auto rows = grid_rows_by_id();
  const int current = 高级表格_试剂信息->current_row();
  for (qint64 id : outcome.updated) {
    // at() throws for an id without a row, so updated may hold only ids from listed, which was
    // read from the same grid.
    const int row = rows.at(id);
    // Columns 9 and 10 hold the lower and the upper limit; the tests work by exclusion so that
    // Both passes each of them.
    if (kind != LimitKind::Upper) 高级表格_试剂信息->put_cell(row, 9, text);
    if (kind != LimitKind::Lower) 高级表格_试剂信息->put_cell(row, 10, text);
    // The shown reagent's boxes too, or its next save would write the old limit back.
    if (row == current && !in_add_state()) {
      if (kind != LimitKind::Upper) 编辑框_库存下限->setText(text);
      if (kind != LimitKind::Lower) 编辑框_库存上限->setText(text);
    }
  }
  // When some reagents were gone, the success text gets a second line: with 3 of 50 missing it
  // reports 3, and the icon turns to a warning.
  QString message = success;
  if (!outcome.missing.empty())
    message += QStringLiteral("\n其中") + QString::number(outcome.missing.size()) +
               QStringLiteral("种试剂已不在试剂信息库中，未能设置。");
  desktop().message(message, outcome.missing.empty() ? platform::kIconInformation : platform::kIconWarning,
                    kTipTitleAscii, this);
  emit catalogue_events().reagents_changed();
}

void ReagentEditorWindow::set_all_lower_limits() { set_all_limits_to_typed_value(LimitKind::Lower); }

void ReagentEditorWindow::set_all_upper_limits() { set_all_limits_to_typed_value(LimitKind::Upper); }

void ReagentEditorWindow::set_all_limits_to_typed_value(LimitKind kind) {
  const bool upper = kind == LimitKind::Upper;
  const QString word = upper ? QStringLiteral("上限") : QStringLiteral("下限");
  const auto typed = desktop().input_number(QStringLiteral("请输入你想设置的试剂") + word + QStringLiteral("值"),
                                            QStringLiteral("试剂") + word + QStringLiteral("值设置窗口"),
                                            upper ? QStringLiteral("10") : QStringLiteral("1"), this);
  // No result, unlike a typed 0, ends the command without a message.
  if (!typed) return;
  const double typed_value = platform::to_number(typed->trimmed());
  if (typed_value < 0) {
    desktop().message(QStringLiteral("试剂上下限值不能小于0,请重新输入!"), platform::kIconInformation, kTipTitleAscii, this);
    return;
  }
  // The sign was tested before this cut, since trunc would turn -0.5 into zero and let it pass. A
  // typed 12.9 gives 12 as the upper limit but stays 12.9 as the lower one.
  const double value = upper ? std::trunc(typed_value) : typed_value;  // the upper limit is a whole number
  if (desktop().message(QStringLiteral("所有试剂") + word + QStringLiteral("值将设置为:〖") + platform::number_text(value) +
                            QStringLiteral("〗,你确定本次操作吗?"),
                        platform::kYesNo | platform::kIconInformation, kTipTitleAscii, this) != platform::kAnswerYes)
    return;
  set_limits_of_list(kind, value, QStringLiteral("试剂") + word + QStringLiteral("值设置成功!"),
                     QStringLiteral("试剂") + word + QStringLiteral("值设置失败!"),
                     QStringLiteral("一键设置试剂") + word);
}

void ReagentEditorWindow::clear_all_limits() {
  if (desktop().message(QStringLiteral("你是否真的要取消试剂库存上下限报警设置?取消后将有报警提示!"),
                        platform::kYesNo, kTipTitleAscii, this) != platform::kAnswerYes)
    return;
  // The 0 takes the same path as a typed value, so both limit columns and the shown reagent's
  // boxes follow.
  set_limits_of_list(LimitKind::Both, 0, QStringLiteral("你已成功取消试剂上下限报警设置!"),
                     QStringLiteral("取消试剂上下限报警设置失败!"), QStringLiteral("一键取消试剂上下限"));
}

}  // namespace catalogue
