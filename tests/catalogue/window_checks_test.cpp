// The add and modify checks of the catalogue windows, without a window.
#include <gtest/gtest.h>

#include <functional>

#include "catalogue/window_checks.h"

using namespace catalogue;

namespace {

// The baseline the cases start from: it passes as it stands, so a refusal can only come from what
// a case breaks. The limits 10 and 2 leave room for the limit cases: a lower limit of -2 stays
// below the upper one, so only the check for negatives can refuse it, and an upper limit of 1 is
// not negative but falls below 2.
ReagentFields complete_reagent() {
  ReagentFields f;
  f.name = "总蛋白";
  f.spec = "2×50ml";
  f.unit_chosen = true;
  f.tests_text = "100";
  f.group_chosen = true;
  f.maker_chosen = true;
  f.upper_limit_text = "10";
  f.lower_limit_text = "2";
  return f;
}

TEST(ReagentFieldChecks, EachBrokenFieldIsRefusedInOrderWithItsFocus) {
  EXPECT_FALSE(validate_reagent_fields(complete_reagent()));
  struct Case {
    std::function<void(ReagentFields&)> breaks;
    // The field the refusal must point to; None where it names no particular one.
    ReagentField field;
    const char* text;
  };
  const Case cases[] = {
      {[](ReagentFields& f) { f.name.clear(); }, ReagentField::None, "请输入试剂名称才能进行〖修改记录〗操作!"},
      {[](ReagentFields& f) { f.spec.clear(); }, ReagentField::None, "请输入试剂规格才能进行〖修改记录〗操作!"},
      {[](ReagentFields& f) { f.unit_chosen = false; }, ReagentField::Unit, "请输入试剂单位才能进行〖修改记录〗操作!"},
      {[](ReagentFields& f) { f.tests_text = "-1"; }, ReagentField::None, "可测次数不能为负数!"},
      {[](ReagentFields& f) { f.group_chosen = false; }, ReagentField::Group, "请输入试剂组别才能进行〖修改记录〗操作!"},
      {[](ReagentFields& f) { f.maker_chosen = false; }, ReagentField::Maker,
       "请输入试剂生产厂家才能进行〖修改记录〗操作!"},
      {[](ReagentFields& f) { f.lower_limit_text.clear(); }, ReagentField::None,
       "试剂库存上限值、下限值为必填项，否软件库存报警功能将失效!"},
      {[](ReagentFields& f) { f.lower_limit_text = "-2"; }, ReagentField::None, "试剂上下限值不能小于0,请重新输入!"},
      {[](ReagentFields& f) { f.upper_limit_text = "1"; }, ReagentField::None, "试剂上限值不能小于下限值,请重新输入!"},
      // Two broken fields: the earlier one is reported.
      {[](ReagentFields& f) { f.maker_chosen = false; f.unit_chosen = false; }, ReagentField::Unit,
       "请输入试剂单位才能进行〖修改记录〗操作!"},
  };
  for (const Case& c : cases) {
    // A fresh copy for each case, so that breakages do not add up from one case to the next.
    ReagentFields f = complete_reagent();
    c.breaks(f);
    const auto refusal = validate_reagent_fields(f);
    // Stops here when nothing was refused, as the next line dereferences the optional.
    ASSERT_TRUE(refusal) << c.text;
    EXPECT_EQ(*refusal, (core::Refusal<ReagentField>{QString::fromUtf8(c.text), platform::kIconInformation,
                                                     "禾檀软件友情提示:", c.field}));
  }
  // The boundary of the limit check: upper 2 against lower 2 passes, as only an upper limit below
  // the lower one is refused.
  ReagentFields equal_limits = complete_reagent();
  equal_limits.upper_limit_text = "2";
  EXPECT_FALSE(validate_reagent_fields(equal_limits));
}

TEST(PartnerAndLookupChecks, RefusalsOfAddAndModify) {
  using R = std::optional<core::Refusal<core::NoField>>;
  struct Case {
    const char* what;
    // Filled in while the table is built, so the checks have all run before the loop starts.
    R got;
    R expected;
  };
  // Builds the whole expected refusal, since text, icon, title and field are compared together.
  // Titles must match to the character: some end in a half-width colon, others in a full-width
  // one.
  auto refusal = [](const char* text, int icon, const char* title) {
    return R(core::Refusal<core::NoField>{QString::fromUtf8(text), icon, QString::fromUtf8(title), core::NoField::None});
  };
  const int info = platform::kIconInformation;
  const int warning = platform::kIconWarning;
  // The numbers are a selected id, a category or a list row. Zero means nothing is chosen, or in a
  // lookup list the heading row, so category 5 with row 1 can be modified, while category 5 with
  // row 0 and category 0 with row 2 both fail with the same message.
  const Case cases[] = {
      {"partner add", validate_partner_add("康达"), std::nullopt},
      {"partner add empty", validate_partner_add(""),
       refusal("请输入名称内容后再进行添加操作！", info, "禾檀软件友情提示:")},
      {"partner modify", validate_partner_modify(3, "康达", "供应商"), std::nullopt},
      {"partner modify none selected", validate_partner_modify(0, "康达", "生产厂家"),
       refusal("请选择你要修改的生产厂家信息！", info, "禾檀软件友情提示：")},
      {"partner modify empty", validate_partner_modify(3, "", "供应商"),
       refusal("请输入名称内容后再进行修改操作！", info, "禾檀软件友情提示:")},
      {"lookup add", validate_lookup_add(5, "冷藏柜"), std::nullopt},
      {"lookup add no category", validate_lookup_add(0, "冷藏柜"),
       refusal("请先在左侧选择要添加记录的字段！", warning, "禾檀软件友情提示：")},
      {"lookup add blank", validate_lookup_add(5, "  "),
       refusal("请在信息操作框中填写相关内容！", warning, "禾檀软件友情提示：")},
      {"lookup modify", validate_lookup_modify(5, 1, "冷冻柜", "存放地点"), std::nullopt},
      {"lookup modify heading row", validate_lookup_modify(5, 0, "冷冻柜", "存放地点"),
       refusal("〖存放地点〗修改失败！", warning, "失败")},
      {"lookup modify nothing listed", validate_lookup_modify(0, 2, "冷冻柜", "存放地点"),
       refusal("〖存放地点〗修改失败！", warning, "失败")},
      {"lookup modify empty", validate_lookup_modify(5, 1, "", "存放地点"),
       refusal("请在信息操作框中填写相关内容！", warning, "禾檀软件友情提示：")},
  };
  for (const Case& c : cases) {
    // Both must be present or both absent; only then may the comparison below dereference the two.
    ASSERT_EQ(c.got.has_value(), c.expected.has_value()) << c.what;
    if (c.got) {
      EXPECT_EQ(*c.got, *c.expected) << c.what << ": " << c.got->text.toStdString();
    }
  }
}

}  // namespace
