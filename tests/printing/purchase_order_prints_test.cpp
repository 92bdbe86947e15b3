// The purchase order form, plain and priced: its columns, total, report texts, PDF and handler.
#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>

#include "core/session.h"
#include "platform/grid.h"
#include "platform/print_table.h"
#include "printing/purchase_order_prints.h"
#include "support/fixture.h"
#include "support/recording_printers.h"
#include "support/store_seed.h"

using namespace testing_support;

namespace {

// With -layout the text keeps its place on the page, and the final "-" sends it to standard
// output, where it is read as UTF-8. A failure returns an empty string, which would satisfy the
// checks for absent text, so it is also recorded as a test failure.
QString pdf_text(const QString& path) {
  QProcess p;
  p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
  if (!p.waitForFinished(60000) || p.exitCode() != 0) {
    ADD_FAILURE() << "pdftotext failed (poppler-utils installed?)";
    return {};
  }
  return QString::fromUtf8(p.readAllStandardOutput());
}

// The grid has 16 columns, of which the priced form prints ten, 0 to 4 and 7 to 11, and the plain
// form eight, leaving out the price in column 9 and the amount in 11.
const QStringList kHeadings = {"序号", "招标编码", "试剂名称", "试剂规格", "生产厂家", "供应商", "组  别", "库存",
                               "拟购", "单价", "单位", "金额", "试剂ID", "供ID", "ID", "序号"};

// Every line has the same amount, 999.00, whatever its quantity and price. A form that added up
// this column would show 2997.00 for three lines, which is easy to tell from the expected total.
QStringList order_line(int i, const QString& name, const QString& quantity, const QString& price) {
  return {QString::number(i), "ZB01", name, "50T", "罗氏", "科华公司", "免疫", "3", quantity, price, "盒", "999.00",
          "7", "2", "11", "1"};
}

class PurchaseOrderPrintTest : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    core::session().unit_short_name = "某医院";
    core::session().current_permission_text = QString(33, '1');
    grid.set_column_count(16);
    grid.set_row_count(1);
    for (int c = 0; c < 16; ++c) grid.put_cell(0, c, kHeadings[c]);
    // The second quantity has a thousands separator and the third is not a number. The first two
    // lines come to 2 × 12.5 + 1,000 × 0.5 = 525, the total the priced test hands in.
    grid.append_rows({order_line(1, "乙肝表面抗原", "2", "12.5"), order_line(2, "血糖试剂", "1,000", "0.5"),
                      order_line(3, "尿常规", "x", "3")});
  }
  QTemporaryDir dir;
  platform::Grid grid;
  platform::PrintTable table;
};

TEST_F(PurchaseOrderPrintTest, ThePricedFormTotalsQuantityTimesPriceAndThePlainOneLeavesPricesOut) {
  exec_ok(db(), "UPDATE 报表打印设置 SET 表头 = ?, 底部 = ? WHERE ID = 6", {"采购申请单", "审批：甲"});
  printing::build_purchase_order_print_priced(db(), table, grid, 525.0, QDate(2017, 3, 11));
  // Title, unit and date, headings, three lines, total and footer make eight rows.
  ASSERT_EQ(table.print_table_row_count(), 8);
  // These lists count from 0 while `cell` counts from 1: the footer is texts[7][0] here and cell
  // (8, 1) below, and cell (4, 8) is the first line's price.
  auto texts = table.printed_texts();
  EXPECT_EQ(texts[0][0], "某医院采购申请单");
  EXPECT_EQ(texts[1][0], "  采购单位：某医院" + QString(21, ' ') + "申请时间：2017-03-11");
  EXPECT_EQ(texts[2], (QStringList{"序号", "招标编码", "试剂名称", "试剂规格", "生产厂家", "库存", "拟购", "单价", "单位", "金额"}));
  // The total is the one handed in (the page's caption's); the grid's amounts play no part.
  EXPECT_EQ(texts[6], (QStringList{"大写（合计）：", "", "伍佰贰拾伍元整", "", "", "", "", "", "525.00", ""}));
  EXPECT_EQ(texts[7][0], "审批：甲");
  EXPECT_EQ(table.cell(4, 8).alignment, 6);
  EXPECT_EQ(table.cell(8, 1).borders, 0);
  const QString path = dir.filePath("priced.pdf");
  ASSERT_TRUE(table.render_to_pdf(path));
  const QString text = pdf_text(path);
  for (const char* expected : {"某医院采购申请单", "单价", "乙肝表面抗原", "12.5", "伍佰贰拾伍元整", "525.00", "审批：甲"})
    EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();

  printing::build_purchase_order_print_plain(db(), table, grid, QDate(2017, 3, 11));
  // The same table is used again, so the smaller count also shows that no row of the priced form
  // was left behind.
  ASSERT_EQ(table.print_table_row_count(), 7);
  texts = table.printed_texts();
  EXPECT_EQ(texts[0][0], "某医院试剂采购报表");
  EXPECT_EQ(texts[2], (QStringList{"序号", "招标编码", "试剂名称", "试剂规格", "生产厂家", "库存", "拟购", "单位"}));
  EXPECT_EQ(texts[3], (QStringList{"1", "ZB01", "乙肝表面抗原", "50T", "罗氏", "3", "2", "盒"}));
  const QString plain = dir.filePath("plain.pdf");
  ASSERT_TRUE(table.render_to_pdf(plain));
  const QString plain_text = pdf_text(plain);
  EXPECT_TRUE(plain_text.contains("血糖试剂"));
  // 12.5 is the first line's price and 科华公司 its supplier, a column that neither form prints.
  EXPECT_FALSE(plain_text.contains("12.5"));
  EXPECT_FALSE(plain_text.contains("科华公司"));
  const platform::PrintSettings s = table.get_print_settings();
  EXPECT_EQ((std::array{s.orientation, s.margin_left, s.margin_top, s.margin_bottom}), (std::array{2, 160, 90, 150}));
}

TEST_F(PurchaseOrderPrintTest, TheHandlerRefusesWithoutTheRightOrLinesAndLogsEachPrint) {
  // Twenty-seven ones and then a zero, so the refusal has to come from the 28th character.
  core::session().current_permission_text = QString(27, '1') + "0";
  EXPECT_FALSE(printing::print_purchase_order(db(), table, grid, 1.0, false, nullptr));
  ASSERT_EQ(desktop->messages.size(), 1u);
  EXPECT_EQ(desktop->messages[0].text, "用户〖管理员〗目前没有打印采购定单的权限，如果要使用本功能请与管理员联系！");
  core::session().current_permission_text = "1";
  // One row means headings only, which counts as having no lines.
  platform::Grid empty;
  empty.set_column_count(16);
  empty.set_row_count(1);
  // Cleared so that the count and index below see only the next message.
  desktop->messages.clear();
  EXPECT_FALSE(printing::print_purchase_order(db(), table, empty, 0.0, false, nullptr));
  ASSERT_EQ(desktop->messages.size(), 1u);
  EXPECT_EQ(desktop->messages[0].text, "目前还没有可打印的试剂采购定单信息！");
  // Neither of the two refusals may leave a log entry.
  EXPECT_TRUE(log_items().isEmpty());
  EXPECT_TRUE(printing::print_purchase_order(db(), table, grid, 1.0, true, nullptr));
  // Eight columns show that the `true` passed above chose the plain form.
  EXPECT_EQ(table.column_count(), 8);
  // Logged once the print went out, not when the preview opened.
  EXPECT_TRUE(log_items().isEmpty());
  // The recorder and the queued choice must both be in place before the click, which sends the job
  // at once.
  install_recording_printers();
  desktop->printer_choices.push_back(choose_printer_named("Office Laser"));
  click_print(*table.preview());
  EXPECT_EQ(log_items(), QStringList{"采购订单|打印采购订单"});
}

}  // namespace
