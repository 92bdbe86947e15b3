/*
 * Checks the input of an add or modify and returns the first refusal found, or nullopt when the
 * action may go on. The functions keep no state and read neither widgets nor database: callers
 * pass in texts, flags and ids. A refusal carries message, icon and title, and for a reagent also
 * the field concerned, if one is named.
 */
#include "catalogue/window_checks.h"

#include "platform/texts.h"

namespace catalogue {

namespace {

using NoFieldRefusal = std::optional<core::Refusal<core::NoField>>;

NoFieldRefusal refuse(const QString& text, int icon, const QString& title) {
  return core::Refusal<core::NoField>{text, icon, title, core::NoField::None};
}

NoFieldRefusal empty_lookup_text() {
  return refuse(QStringLiteral("请在信息操作框中填写相关内容！"), platform::kIconWarning, core::kTipTitle);
}

}  // namespace

std::optional<core::Refusal<ReagentField>> validate_reagent_fields(const ReagentFields& f) {
  // Hides the file's helper of the same name: reagent refusals share one icon and title, and name
  // a field only for unit, group and maker.
  auto refuse = [](const QString& text, ReagentField field = ReagentField::None) {
    return std::optional<core::Refusal<ReagentField>>(
        core::Refusal<ReagentField>{text, platform::kIconInformation, core::kTipTitleAscii, field});
  };
  const QString action = QStringLiteral("才能进行〖修改记录〗操作!");
  if (f.name.isEmpty()) return refuse(QStringLiteral("请输入试剂名称") + action);
  if (f.spec.isEmpty()) return refuse(QStringLiteral("请输入试剂规格") + action);
  if (!f.unit_chosen) return refuse(QStringLiteral("请输入试剂单位") + action, ReagentField::Unit);
  if (platform::to_number(f.tests_text) < 0) return refuse(QStringLiteral("可测次数不能为负数!"));
  if (!f.group_chosen) return refuse(QStringLiteral("请输入试剂组别") + action, ReagentField::Group);
  if (!f.maker_chosen) return refuse(QStringLiteral("请输入试剂生产厂家") + action, ReagentField::Maker);
  // Tested on the texts, before conversion: a number alone would not show that a box was left
  // blank.
  if (f.upper_limit_text.isEmpty() || f.lower_limit_text.isEmpty())
    return refuse(QStringLiteral("试剂库存上限值、下限值为必填项，否软件库存报警功能将失效!"));
  const double upper = platform::to_number(f.upper_limit_text);
  const double lower = platform::to_number(f.lower_limit_text);
  if (upper < 0 || lower < 0) return refuse(QStringLiteral("试剂上下限值不能小于0,请重新输入!"));
  // Equal limits pass: 10 and 10 are accepted, as are 0 and 0, while upper 5 with lower 10 is
  // refused.
  if (upper < lower) return refuse(QStringLiteral("试剂上限值不能小于下限值,请重新输入!"));
  return std::nullopt;
}

NoFieldRefusal validate_partner_add(const QString& name) {
  if (name.isEmpty())
    return refuse(QStringLiteral("请输入名称内容后再进行添加操作！"), platform::kIconInformation, core::kTipTitleAscii);
  return std::nullopt;
}

NoFieldRefusal validate_partner_modify(qint64 selected_id, const QString& name, const QString& word) {
  // The selection comes first, so with neither a row nor a name the user is told to select.
  if (selected_id == 0)
    return refuse(QStringLiteral("请选择你要修改的") + word + QStringLiteral("信息！"), platform::kIconInformation,
                  core::kTipTitle);
  if (name.isEmpty())
    return refuse(QStringLiteral("请输入名称内容后再进行修改操作！"), platform::kIconInformation, core::kTipTitleAscii);
  return std::nullopt;
}

NoFieldRefusal validate_lookup_add(int category, const QString& text) {
  if (category == 0)
    return refuse(QStringLiteral("请先在左侧选择要添加记录的字段！"), platform::kIconWarning, core::kTipTitle);
  // Spaces alone count as empty; the trimmed copy serves this test only, and the caller's text
  // stays as typed.
  if (text.trimmed().isEmpty()) return empty_lookup_text();
  return std::nullopt;
}

NoFieldRefusal validate_lookup_modify(int listed_category, int row, const QString& text, const QString& field_name) {
  // No value row current (the heading row, or nothing listed): no row is changed.
  if (listed_category == 0 || row < 1)
    return refuse(QStringLiteral("〖") + field_name + QStringLiteral("〗修改失败！"), platform::kIconWarning,
                  core::kFailureTitle);
  if (text.trimmed().isEmpty()) return empty_lookup_text();
  return std::nullopt;
}

}  // namespace catalogue
