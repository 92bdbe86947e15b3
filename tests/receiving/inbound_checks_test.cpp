// The checks of saving a received line, without a window.
#include <gtest/gtest.h>

#include <functional>

#include "receiving/inbound_checks.h"

using receiving::InboundEntry;
using receiving::InboundField;

namespace {

// Puts plain entry values and a fixed clock through the receiving checks. complete_entry() passes
// them, and the tests alter copies of it, so a refusal can be traced to what was altered. The
// limit on a line's worth is also put to validate_receipt_edit and amount_refusal, which must
// agree with validate_inbound_entry. The last test breaks several fields at once to settle which
// refusal is given.
const QDateTime kNow(QDate(2017, 3, 11), QTime(10, 0));

// The expiry lies a year after kNow and the line is worth 2 x 12.5 = 25, far below the limit.
// batch_required and refuse_expired keep their defaults, which the tests rely on: an empty batch
// passes and an expired reagent is refused.
InboundEntry complete_entry() {
  InboundEntry e;
  e.reagent_picked = true;
  e.supplier_chosen = true;
  e.invoice_number = "2017031101";
  e.reagent_name = "总蛋白";
  e.batch = "B1";
  e.expiry_text = "2018-03-11";
  e.unit = "盒";
  e.storage_place_chosen = true;
  e.quantity_text = "2";
  e.price_text = "12.5";
  return e;
}

TEST(InboundChecks, ACompleteEntryPasses) {
  // An empty result means the entry is accepted.
  EXPECT_FALSE(validate_inbound_entry(complete_entry(), kNow));
  InboundEntry no_batch = complete_entry();
  no_batch.batch.clear();  // a batch is optional unless required
  EXPECT_FALSE(validate_inbound_entry(no_batch, kNow));
  InboundEntry expired_allowed = complete_entry();
  expired_allowed.expiry_text = "2016-01-01";
  // Without this line the entry would be refused, as its expiry is more than a year before kNow.
  expired_allowed.refuse_expired = false;
  EXPECT_FALSE(validate_inbound_entry(expired_allowed, kNow));
}

TEST(InboundChecks, EachBrokenFieldIsRefusedWithItsTextIconAndFocus) {
  // text_start is only the beginning of the expected text, so a case need not repeat the whole
  // message.
  struct Case {
    const char* what;
    std::function<void(InboundEntry&)> breaks;
    InboundField field;
    int icon;
    const char* text_start;
  };
  const int info = platform::kIconInformation;
  const int warning = platform::kIconWarning;
  // The expired case counts both end days: 2017-03-01 is ten days before kNow's date, and the text
  // says 11. The date 2017-13-45 has no such month and gets a text of its own.
  const Case cases[] = {
      {"no reagent row", [](InboundEntry& e) { e.reagent_picked = false; }, InboundField::None, info,
       "请在检索列表中选择入库试剂"},
      {"no supplier", [](InboundEntry& e) { e.supplier_chosen = false; }, InboundField::Supplier, info,
       "供应商不能为空"},
      {"no invoice", [](InboundEntry& e) { e.invoice_number.clear(); }, InboundField::Invoice, info, "发票号不能为空"},
      {"no name", [](InboundEntry& e) { e.reagent_name.clear(); }, InboundField::ReagentSearch, info,
       "试剂名称不能为空"},
      {"batch required",
       [](InboundEntry& e) {
         // Both changes are needed, since an empty batch passes while none is required.
         e.batch_required = true;
         e.batch.clear();
       },
       InboundField::Batch, info, "你已设定试剂批号为空不能入库"},
      {"expired", [](InboundEntry& e) { e.expiry_text = "2017-03-01"; }, InboundField::Expiry, warning,
       "试剂名称[总蛋白]已过期[ 11 ]天"},
      {"no date", [](InboundEntry& e) { e.expiry_text = "2017-13-45"; }, InboundField::Expiry, warning,
       "你所输入的试剂有效期非法"},
      {"no unit", [](InboundEntry& e) { e.unit.clear(); }, InboundField::None, info, "包装单位称不能为空"},
      {"no place", [](InboundEntry& e) { e.storage_place_chosen = false; }, InboundField::StoragePlace, info,
       "存放地点不能为空"},
      {"zero quantity", [](InboundEntry& e) { e.quantity_text = "0"; }, InboundField::Quantity, warning,
       "试剂〖入库数量〗必需大于零"},
      {"negative quantity", [](InboundEntry& e) { e.quantity_text = "-1"; }, InboundField::Quantity, warning,
       "试剂〖入库数量〗必需大于零"},
      {"no price", [](InboundEntry& e) { e.price_text = "abc"; }, InboundField::Price, warning,
       "试剂〖入库单价〗必需大于零"},
      {"worth more than ten million",
       [](InboundEntry& e) {
         // 100001 x 100 = 10,000,100, just past the limit. Each number is valid alone, and the
         // refusal points at the quantity.
         e.quantity_text = "100001";
         e.price_text = "100";
       },
       InboundField::Quantity, warning, "金额（数量×单价）不能超过1000万元，请核对数量和单价！"},
      {"the largest numbers the boxes take",
       [](InboundEntry& e) {
         e.quantity_text = "999999999.9999";
         e.price_text = "999999999.9999";
       },
       InboundField::Quantity, warning, "金额（数量×单价）不能超过1000万元"},
  };
  for (const Case& c : cases) {
    InboundEntry e = complete_entry();
    c.breaks(e);
    const auto refusal = validate_inbound_entry(e, kNow);
    // Stops here when nothing was refused, as the lines below read the refusal.
    ASSERT_TRUE(refusal) << c.what;
    EXPECT_EQ(refusal->field, c.field) << c.what;
    EXPECT_EQ(refusal->icon, c.icon) << c.what;
    EXPECT_EQ(refusal->title, "禾檀软件友情提示：") << c.what;
    EXPECT_TRUE(refusal->text.startsWith(QString::fromUtf8(c.text_start))) << c.what << ": " << refusal->text.toStdString();
  }
}

// A receipt's line is worth at most ten million yuan: the books' totals (whole millionths in 64
// bits) then hold 922,337 such lines. The receiving page, a receipt's edit and order receiving
// refuse alike.
TEST(InboundChecks, ALineIsWorthAtMostTheLimit) {
  struct Case {
    const char* quantity;
    const char* price;
    bool refused;
  };
  // The limit itself is allowed: 100000 x 100 and 0.5 x 20000000 both make exactly 10,000,000 and
  // pass. 100000 x 100.0001 = 10,000,010 and 3 x 3333333.34 = 10,000,000.02 are refused, so even
  // two hundredths over counts.
  const Case cases[] = {{"100000", "100", false},   {"100000", "100.0001", true}, {"1", "10000000", false},
                        {"1", "10000000.01", true}, {"0.5", "20000000", false},   {"3", "3333333.34", true}};
  for (const Case& c : cases) {
    InboundEntry e = complete_entry();
    e.quantity_text = c.quantity;
    e.price_text = c.price;
    EXPECT_EQ(bool(validate_inbound_entry(e, kNow)), c.refused) << c.quantity << " x " << c.price;
    EXPECT_EQ(bool(receiving::validate_receipt_edit(c.quantity, c.price)), c.refused) << c.quantity << " x " << c.price;
    EXPECT_EQ(bool(receiving::amount_refusal(QString(c.quantity).toDouble(), QString(c.price).toDouble())), c.refused);
  }
  // The edit's own checks come first, as before.
  EXPECT_EQ(receiving::validate_receipt_edit("0", "1")->text, "入库数量不能为小于或等于0");
  // An empty price is refused with the same words as one of zero or less.
  EXPECT_EQ(receiving::validate_receipt_edit("1", "")->text, "入库单价不能为小于或等于0");
  // This title ends in a plain colon, while the one from validate_inbound_entry ends in a
  // full-width one.
  EXPECT_EQ(receiving::validate_receipt_edit("1", "")->title, "禾檀软件友情提示:");
  // 200 x 50001 = 10,000,200, so both numbers pass the edit's own checks and the limit refuses
  // them.
  const auto over = receiving::validate_receipt_edit("200", "50001");
  ASSERT_TRUE(over);
  EXPECT_EQ(over->text, "金额（数量×单价）不能超过1000万元，请核对数量和单价！");
  EXPECT_EQ(over->field, InboundField::Quantity);
}

TEST(InboundChecks, TheFirstBrokenCheckInTheUsersOrderWins) {
  // Price, supplier and expiry are all broken, and the supplier is reported because its check
  // comes before the other two, whatever order they were broken in.
  InboundEntry e = complete_entry();
  e.price_text.clear();
  e.supplier_chosen = false;
  e.expiry_text = "2017-13-45";
  EXPECT_EQ(validate_inbound_entry(e, kNow)->field, InboundField::Supplier);
}

}  // namespace
