/*
 * Exercises the refusals that stand before a stock write-off, on plain entry structs without a
 * database or a window. One test spoils a complete entry and expects validate_loss to answer with
 * the text, field and title of the first rule that fails. The other completes a barcode entry step
 * by step and expects check_barcode_loss to move on to the next prompt.
 */
#include <gtest/gtest.h>

#include "issuing/loss_checks.h"

using namespace issuing;

namespace {

const QString kTitle = "禾檀软件友情提示：";
const QString kTitleAscii = "禾檀软件友情提示:";

// Passes validate_loss as it stands, so a refusal comes from what a case changes. may_write_off is
// left at its default, which has to be true for this.
LossEntry ready() {
  LossEntry e;
  e.has_lines = true;
  e.user_name = "王五";
  e.department_chosen = e.person_chosen = e.reason_chosen = e.line_current = true;
  e.reagent_name = "血糖试剂";
  e.quantity_text = "2";
  return e;
}

TEST(LossChecks, TheConfirmedWriteOffRefusesInOrder) {
  struct Case {
    void (*change)(LossEntry&);
    QString text;
    LossField field;
    QString title;
  };
  // Cases that spoil two fields pin the order: an empty reagent name together with a missing
  // reason must answer about the name. The quantity 0.00000001 is above zero and is still refused
  // as zero.
  const Case cases[] = {
      // No batch listed comes before the right.
      {[](LossEntry& e) { e.has_lines = false, e.may_write_off = false; }, "目前没有可报损的库存试剂！", LossField::None,
       kTitleAscii},
      {[](LossEntry& e) { e.may_write_off = false, e.department_chosen = false; },
       "用户〖王五〗目前没有试剂报损的权限，如果要使用本功能请与管理员联系！", LossField::None, kTitle},
      {[](LossEntry& e) { e.department_chosen = false; }, "请选择报损部门后再进行〖试剂报损〗操作!", LossField::Department,
       kTitleAscii},
      {[](LossEntry& e) { e.person_chosen = false; }, "请选择报损人员后再进行〖试剂报损〗操作！", LossField::Person,
       kTitleAscii},
      {[](LossEntry& e) { e.reagent_name.clear(), e.reason_chosen = false; },
       "请选择报损试剂名称后再进行〖试剂报损〗操作！", LossField::SearchBox, kTitleAscii},
      {[](LossEntry& e) { e.reason_chosen = false; }, "请选择报损试剂原因后再进行〖试剂报损〗操作！", LossField::Reason,
       kTitleAscii},
      {[](LossEntry& e) { e.quantity_text.clear(); }, "请选择报损试剂数量后再进行〖试剂报损〗操作！", LossField::Quantity,
       kTitleAscii},
      {[](LossEntry& e) { e.quantity_text = "0.00000001"; }, "报损数量不能为负数及0，否则会使软件出错！", LossField::None,
       kTitleAscii},
      {[](LossEntry& e) { e.quantity_text = "-2"; }, "报损数量不能为负数及0，否则会使软件出错！", LossField::None,
       kTitleAscii},
      {[](LossEntry& e) { e.line_current = false; }, "请在试剂检索表格中选择报损试剂后再进行〖试剂报损〗操作！",
       LossField::None, kTitleAscii},
  };
  for (const Case& c : cases) {
    LossEntry e = ready();
    c.change(e);
    const auto refusal = validate_loss(e);
    // An assertion that stops the test, because the lines below dereference refusal.
    ASSERT_TRUE(refusal) << qPrintable(c.text);
    EXPECT_EQ(refusal->text, c.text);
    EXPECT_EQ(refusal->field, c.field) << qPrintable(c.text);
    EXPECT_EQ(refusal->title, c.title) << qPrintable(c.text);
  }
  EXPECT_FALSE(validate_loss(ready()));
}

TEST(LossChecks, TheBarcodeWriteOffPromptsInOrder) {
  // One entry is carried through, so the order of these steps matters. The stock of 0.5 is below
  // the quantity of 1 from the start, yet is reported only once the choices are made.
  BarcodeLossEntry e;
  e.user_name = "王五";
  e.quantity = 1;
  e.name = "血糖试剂";
  e.stock = "0.5";
  e.unit = "瓶";
  EXPECT_EQ(check_barcode_loss(e)->reason, "没有库存");
  e.has_lines = true;
  e.may_write_off = false;
  EXPECT_EQ(check_barcode_loss(e)->text, "用户〖王五〗目前没有试剂报损的权限，如果要使用本功能请与管理员联系！");
  e.may_write_off = true;
  EXPECT_EQ(check_barcode_loss(e)->reason, "报损部门未选中");
  e.department_chosen = true;
  EXPECT_EQ(check_barcode_loss(e)->reason, "报损人员未选中");
  e.person_chosen = true;
  EXPECT_EQ(check_barcode_loss(e)->reason, "报损原因未选中");
  e.reason_chosen = true;
  EXPECT_EQ(check_barcode_loss(e)->reason, "报损大于库存");
  // The quantity of 1 exceeds this stock by 0.0000001 and still passes.
  e.stock = "0.9999999";  // within the tolerance
  EXPECT_FALSE(check_barcode_loss(e));
}

}  // namespace
