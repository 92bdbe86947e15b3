// The slip prints: money numerals, the header line, the table a slip builds, its PDF, and the
// print handler's refusals and log row.
#include <gtest/gtest.h>

#include <QPrintPreviewDialog>
#include <QProcess>
#include <QTemporaryDir>

#include "core/program_values.h"
#include "core/session.h"
#include "platform/grid.h"
#include "platform/print_table.h"
#include "printing/print_settings_data.h"
#include "printing/report_texts.h"
#include "printing/slip_prints.h"
#include "support/fixture.h"
#include "support/recording_printers.h"
#include "support/store_seed.h"

using namespace testing_support;
using printing::SlipKind;
using printing::SlipSource;

namespace {

// Page numbers count from 1. A last page of 0 leaves out -l, so the text runs to the end of the
// document; (path, 2, 2) reads page two alone. If pdftotext fails or takes over 60 seconds, the
// test is marked failed and the text is empty.
QString pdf_text(const QString& path, int first = 1, int last = 0) {
  QStringList args = {QStringLiteral("-layout"), QStringLiteral("-f"), QString::number(first)};
  if (last > 0) args << QStringLiteral("-l") << QString::number(last);
  args << path << QStringLiteral("-");
  QProcess p;
  p.start(QStringLiteral("pdftotext"), args);
  if (!p.waitForFinished(60000) || p.exitCode() != 0) {
    ADD_FAILURE() << "pdftotext failed (poppler-utils installed?)";
    return {};
  }
  return QString::fromUtf8(p.readAllStandardOutput());
}

// Amounts are rounded to the fen first. 整 closes an amount that has no fen (0.5 is 伍角整, 0.05 just
// 伍分), skipped places are read as one 零 (1.05 is 壹元零伍分), and from ten trillion on the result is 溢出
// instead of a wrong numeral.
TEST(ReportTextsTest, CapitalAmounts) {
  const struct {
    double amount;
    const char* text;
  } cases[] = {
      {0, "零"},
      {100, "壹佰元整"},
      {123.45, "壹佰贰拾叁元肆角伍分"},
      {0.5, "伍角整"},
      {0.05, "伍分"},
      {1.05, "壹元零伍分"},
      {1234.5, "壹仟贰佰叁拾肆元伍角整"},
      {100100, "壹拾万零壹佰元整"},
      {100000001, "壹亿零壹元整"},
      {20000000, "贰仟万元整"},
      {0.004, "零"},                 // rounded to the fen
      {12.345, "壹拾贰元叁角伍分"},  // half a fen up, as every amount rounds
      {9999999999999.99, "玖万玖仟玖佰玖拾玖亿玖仟玖佰玖拾玖万玖仟玖佰玖拾玖元玖角玖分"},
      {10000000000000.0, "溢出"},
  };
  for (const auto& c : cases) EXPECT_EQ(printing::to_capital_amount(c.amount), QString::fromUtf8(c.text)) << c.amount;
  // With the second argument true the everyday numerals are used in place of the capital ones.
  EXPECT_EQ(printing::to_capital_amount(12, true), "一十二元整");
}

// Blanks around the number and thousands separators are ignored, reading stops at the first
// character that does not belong to a number, and a text without a number counts as 0: "12盒" gives
// 12 and "abc" gives 0.
TEST(ReportTextsTest, OneNumberReadingForEveryReport) {
  const struct {
    const char* text;
    double value;
  } cases[] = {{" 1,234.5 ", 1234.5}, {"12盒", 12}, {"abc", 0}, {"", 0}, {"-2.5", -2.5}, {".5", 0.5}};
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(printing::report_number(QString::fromUtf8(c.text)), c.value) << c.text;
}

// With the panel closed the line names the slip number. With it open the tree depth decides: 4
// gives the date and the group, 3 a period made of parent and item, 2 the item alone, and 1 or 0
// an empty line.
TEST(SlipHeaderLineTest, WordsTheTimeTheSlipOrGroupAndThePrintDate) {
  platform::Grid grid;
  grid.set_column_count(3);
  grid.set_row_count(1);
  grid.append_row();
  // The date in the header line comes from this cell, the second column of the first data row.
  grid.put_cell(1, 1, "2017-03-01");
  const QDate today(2017, 3, 11);
  // The runs of blanks are part of the expected text and differ with kind and depth, so each case
  // spells out its own.
  auto sp = [](int n) { return QString(n, ' '); };
  const QString t = "2017-03-01", d = "打印时间：2017-03-11";
  const struct {
    SlipKind kind;
    bool open;
    // At depth 4 the mode picks the label of the group: for outbound slips 1 is the department and
    // 2 the person, while 3 is the storage place for inbound slips and the reason for losses.
    int depth, mode;
    QString expected;
  } cases[] = {
      {SlipKind::CompactInbound, false, 0, 0, sp(3) + "入库时间:" + t + sp(4) + "入库单号:[入]001" + sp(7) + d},
      {SlipKind::LandscapeInbound, false, 0, 0, sp(3) + "入库时间:" + t + sp(25) + "入库单号:[入]001" + sp(16) + d},
      {SlipKind::CompactInbound, true, 4, 3, sp(3) + "入库时间:" + t + sp(6) + "存放:项目" + sp(7) + d},
      {SlipKind::LandscapeInbound, true, 4, 3, sp(3) + "入库时间:" + t + sp(17) + "存放地点:项目" + sp(14) + d},
      {SlipKind::LandscapeInbound, true, 3, 1, sp(4) + "入库时间段:2017年项目" + sp(64) + d},
      {SlipKind::Outbound, true, 4, 1, sp(5) + "出库时间:" + t + sp(11) + "领取部门:项目" + sp(8) + d},
      {SlipKind::Outbound, true, 4, 2, sp(5) + "出库时间:" + t + sp(12) + "领取人员:项目" + sp(8) + d},
      {SlipKind::Outbound, false, 0, 0, sp(3) + "出库时间:" + t + sp(6) + "出库单号:[入]001" + sp(9) + d},
      {SlipKind::Loss, true, 3, 0, sp(3) + "报损时间段:2017年项目" + sp(20) + d},
      {SlipKind::Loss, true, 2, 0, sp(3) + "报损时间段:项目" + sp(21) + d},
      {SlipKind::Loss, true, 4, 3, sp(5) + "报损时间:" + t + sp(11) + "报损原因:项目" + sp(8) + d},
      {SlipKind::Loss, true, 1, 0, ""},
      {SlipKind::Outbound, true, 0, 0, ""},
  };
  for (const auto& c : cases) {
    // Each case carries the item, its parent and the slip number together, so the expected line
    // also shows which of them was chosen.
    SlipSource s{&grid, c.open, c.depth, "项目", "2017年", c.mode, "[入]001"};
    EXPECT_EQ(printing::slip_header_line(c.kind, s, today), c.expected) << int(c.kind) << " depth " << c.depth;
  }
}

// Grids as the issuing and loss pages fill them, rows given from the heading row on.
void fill(platform::Grid& grid, const QList<QStringList>& rows) {
  // The width is taken from the heading row, so the list must hold at least that row.
  grid.set_column_count(int(rows.front().size()));
  grid.set_row_count(1);
  for (int c = 0; c < rows.front().size(); ++c) grid.put_cell(0, c, rows.front()[c]);
  // With headings only, mid(1) is empty and the grid stays without lines, which is how the handler
  // test makes its empty grid.
  grid.append_rows(rows.mid(1));
}

// The grid has twelve columns. The printed slip drops 认领部门 and keeps the other eleven.
const QStringList kOutboundHeadings = {"序号", "出库日期", "试剂名称", "试剂规格", "试剂批号", "有效期",
                                       "认领部门", "领取人员", "数量", "单价", "单位", "金额"};
// The amount is given as text and not worked out from quantity and price, so a caller has to pass
// figures that fit, such as 2, 12.5 and 25.00.
QStringList outbound_line(int i, const QString& name, const QString& batch, const QString& quantity,
                          const QString& price, const QString& amount) {
  return {QString::number(i), "2017-03-11", name, "50T", batch, "2018-01-01", "检验科", "张三", quantity, price, "盒", amount};
}

class SlipPrintTest : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    core::session().unit_short_name = "某医院";
  }
  // The page gives the total of its lines' stored amounts.
  SlipSource closed_panel(const platform::Grid& g, const QString& slip, double total = 0) {
    // Closed, with depth, mode and group texts left blank: only the grid, the slip number and the
    // total matter.
    return {&g, false, 0, {}, {}, 0, slip, total};
  }
  QString pdf(const platform::PrintTable& t) {
    const QString path = dir.filePath(QStringLiteral("slip%1.pdf").arg(++pdfs));
    EXPECT_TRUE(t.render_to_pdf(path));
    return path;
  }
  QTemporaryDir dir;
  int pdfs = 0;
  platform::PrintTable table;
};

TEST_F(SlipPrintTest, AnOutboundSlipPrintsItsLinesTotalTitleAndFooterWithoutTheDepartment) {
  // Row 3 holds the header and footer of the outbound report. It has to be changed before the
  // build, which reads both from the database; the unit name is then put in front of the header.
  exec_ok(db(), "UPDATE 报表打印设置 SET 表头 = ?, 底部 = ? WHERE ID = 3", {"出库单", "审批：甲   经办人：乙"});
  // The same table is built with one line and then with three, so the second build also shows that
  // nothing of the first is left.
  for (int lines : {1, 3}) {
    platform::Grid grid;
    QList<QStringList> rows = {kOutboundHeadings, outbound_line(1, "乙肝表面抗原", "NEW", "2", "12.5", "25.00")};
    if (lines == 3) {
      // The quantity keeps its thousands separator in print. 1,000 × 0.5 is 500.00, and with 25.00
      // and 0.00 the three lines come to 525.
      rows << outbound_line(2, "血糖试剂", "G1", "1,000", "0.5", "500.00");
      rows << outbound_line(3, "尿常规", "U7", "3", "0", "0.00");
    }
    fill(grid, rows);
    printing::build_outbound_slip_print(db(), table, closed_panel(grid, "[出]20170311-001", lines == 1 ? 25 : 525));

    // Five rows surround the lines: title, header line and headings above, total and footer below.
    // Counted from 0 the total is therefore at lines + 3, index 4 for a single line.
    ASSERT_EQ(table.print_table_row_count(), lines + 5);
    EXPECT_EQ(table.column_count(), 11);
    EXPECT_EQ(table.header_row_count(), 3);
    const auto texts = table.printed_texts();
    EXPECT_EQ(texts[0][0], "某医院出库单");
    EXPECT_EQ(texts[2], (QStringList{"序号", "出库日期", "试剂名称", "试剂规格", "试剂批号", "有效期", "领取人员",
                                     "数量", "单价", "单位", "金额"}));
    const QString capital = lines == 1 ? "贰拾伍元整" : "伍佰贰拾伍元整";
    const QString digits = lines == 1 ? "25.00" : "525.00";
    // The digits sit in the tenth column, under 单位, and the last column stays empty.
    EXPECT_EQ(texts[lines + 3], (QStringList{"合 计(大写)", "", capital, "", "", "", "", "", "", digits, ""}));
    EXPECT_EQ(texts.back()[0], "审批：甲   经办人：乙");
    EXPECT_EQ(table.cell(1, 1).font_height, 55);

    const QString text = pdf_text(pdf(table));
    // The grid line does hold 检验科, so its absence shows that the department column was left out.
    EXPECT_FALSE(text.contains("检验科")) << text.toStdString();
    for (const QString& expected : {QString("某医院出库单"), QString("审批：甲"), QString("出库单号:[出]20170311-001"),
                                    QString("乙肝表面抗原"), QString("NEW"), QString("12.5"), QString("25.00"), capital, digits})
      EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << "\n" << text.toStdString();
    if (lines == 3) {
      for (const char* expected : {"血糖试剂", "G1", "1,000", "500.00", "尿常规", "U7"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected;
    }
  }
  // The slip's page settings, whatever the report before it set.
  const platform::PrintSettings s = table.get_print_settings();
  EXPECT_EQ(s.orientation, 2);
  EXPECT_EQ(s.paper, 2);
  EXPECT_EQ((std::array{s.margin_left, s.margin_right, s.margin_top, s.margin_bottom}), (std::array{100, 100, 90, 150}));
  EXPECT_EQ(s.scale, -1);
  EXPECT_EQ(s.page_number_position, 6);
  // The build also leaves these settings in the shared program values, so the two must agree
  // afterwards.
  EXPECT_EQ(core::program_values().page_settings, s);
}

TEST_F(SlipPrintTest, ALossSlipPrintsGroupAndReasonLayoutWithSmallerTitle) {
  // Lines as the loss page lists the seeded losses.
  platform::Grid grid;
  fill(grid, {{"序号", "报损日期", "试剂名称", "试剂规格", "试剂批号", "报损部门", "报损人员", "数量", "单价", "单位",
               "金额", "操作人员", "试剂组别", "报损原因", "报损单号", "", ""},
              {"1", "2017-03-11", "乙肝表面抗原", "50T", "OLD", "检验科", "李四", "2", "10", "盒", "20.00", "管理员",
               "免疫", "过期", "[损]20170311-001", "7", "3"}});
  // An open panel at depth 4 in mode 3 makes the header line name the loss reason. The slip number
  // is empty because this path does not use it.
  SlipSource s{&grid, true, 4, "过期", "3月", 3, {}, 20};
  printing::build_loss_slip_print(db(), table, s);
  const auto texts = table.printed_texts();
  EXPECT_EQ(texts[0][0], "某医院试剂报损报表");
  EXPECT_EQ(table.cell(1, 1).font_height, 40);
  const platform::PrintMerge* header = table.merge_at(2, 1);
  ASSERT_NE(header, nullptr);
  // The header line is merged over columns 1 to 11 only; the twelfth printed column stays outside
  // the merge.
  EXPECT_EQ(header->column2, 11);
  EXPECT_EQ(table.merge_at(2, 12), nullptr);
  // The group, thirteenth in the grid, moves in front of the quantity. Operator, reason, slip
  // number and the two columns without a heading are not printed.
  EXPECT_EQ(texts[3], (QStringList{"1", "2017-03-11", "乙肝表面抗原", "50T", "OLD", "检验科", "李四", "免疫", "2",
                                   "10", "盒", "20.00"}));
  EXPECT_EQ(texts[4][0], "大写（合计）");
  EXPECT_EQ(texts[4][2], "贰拾元整");
  EXPECT_EQ(table.cell(5, 1).font_height, 40);  // the total row keeps the default height
  EXPECT_TRUE(texts[1][0].contains("报损原因:过期"));
  EXPECT_EQ(table.get_print_settings().margin_bottom, 120);
  const QString text = pdf_text(pdf(table));
  for (const char* expected : {"试剂报损报表", "经办人：", "乙肝表面抗原", "OLD", "20.00", "贰拾元整"})
    EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected;
}

TEST_F(SlipPrintTest, AMissingReportRowPrintsTheDefaultsAndWritesNothing) {
  exec_ok(db(), "DELETE FROM 报表打印设置 WHERE ID = 2");
  const printing::ReportHeaderFooter r = printing::read_report_header_footer(db(), 2);
  EXPECT_EQ(r.header, "试剂入库报表");
  EXPECT_EQ(r.footer, "审批：" + QString(17, ' ') + "制表：" + QString(21, ' ') + "经办人：");
  // Still five rows after the read: the defaults were returned without putting the deleted row
  // back.
  EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM 报表打印设置").toInt(), 5);
}

TEST_F(SlipPrintTest, ALandscapeInboundSlipThenAPortraitOneEachGetTheirOwnPageSettings) {
  QStringList headings;
  for (int c = 0; c < 20; ++c) headings << QStringLiteral("列%1").arg(c);
  // The data line starts as a copy of the headings, so a printed cell names the grid column it
  // came from: 列14 is column 14. Only the cells the checks need as real values are replaced.
  QStringList line = headings;
  line[7] = "4";
  line[8] = "2.5";
  line[19] = "ZB-01";
  line[16] = "国药准字";
  platform::Grid grid;
  fill(grid, {headings, line});
  // Landscape first, then portrait on the same table: the second build has to bring down the
  // columns from 15 to 12 and turn the orientation from 1 to 2.
  printing::build_landscape_inbound_slip_print(db(), table, closed_panel(grid, "[入]001", 10));
  EXPECT_EQ(table.column_count(), 15);
  EXPECT_EQ(table.printed_texts()[3][6], "ZB-01");
  // The total of 10 passed in equals 4 × 2.5 and is printed with two decimals.
  EXPECT_EQ(table.printed_texts()[4][12], "10.00");
  EXPECT_EQ(table.get_print_settings().orientation, 1);
  printing::build_compact_inbound_slip_print(db(), table, closed_panel(grid, "[入]001", 10));
  EXPECT_EQ(table.column_count(), 12);
  EXPECT_EQ(table.printed_texts()[3][7], "列14");  // the supplier, no bid code
  EXPECT_EQ(table.get_print_settings().orientation, 2);
  EXPECT_EQ(table.get_print_settings().margin_left, 90);
}

TEST_F(SlipPrintTest, ASixtyLineSlipRepeatsItsHeaderRowsOnPageTwo) {
  QList<QStringList> rows = {kOutboundHeadings};
  // Sixty lines are enough to need a second page, and sixty amounts of 1.00 match the total of 60
  // passed below.
  for (int i = 1; i <= 60; ++i) rows << outbound_line(i, QStringLiteral("试剂%1").arg(i), QStringLiteral("B%1").arg(i), "1", "1", "1.00");
  platform::Grid grid;
  fill(grid, rows);
  printing::build_outbound_slip_print(db(), table, closed_panel(grid, "[出]001", 60));
  const QString path = pdf(table);
  const QString page2 = pdf_text(path, 2, 2);
  // The title, the headings and the header line are the three header rows; finding them in the
  // text of page two alone shows that they are repeated.
  EXPECT_TRUE(page2.contains("试剂出库报表")) << page2.toStdString();
  EXPECT_TRUE(page2.contains("试剂名称"));
  EXPECT_TRUE(page2.contains("出库单号:[出]001"));
  EXPECT_TRUE(page2.contains("第 2 页"));
  const QString all = pdf_text(path);
  EXPECT_TRUE(all.contains("陆拾元整"));
}

TEST_F(SlipPrintTest, TheHandlerRefusesWithoutTheRightOrLinesAndLogsEachPrintThatWentOut) {
  // Installed before the first print, so that jobs are recorded here and do not reach a real
  // printer.
  RecordingPrinters& printers = install_recording_printers();
  platform::Grid empty;
  fill(empty, {kOutboundHeadings});
  platform::Grid grid;
  fill(grid, {kOutboundHeadings, outbound_line(1, "乙肝表面抗原", "NEW", "2", "12.5", "25.00")});
  const struct {
    SlipKind kind;
    int position;
    const char* refusal;
  } rights[] = {{SlipKind::CompactInbound, 23, "打印入库单"},
                {SlipKind::Outbound, 24, "打印出库单"},
                {SlipKind::Loss, 25, "打印报损单"}};
  for (const auto& r : rights) {
    QString permissions(33, '1');
    // Positions count from 1 and the text from 0: right 23 is the character at index 22. The other
    // 32 stay granted, so the refusal can only come from this one.
    permissions[r.position - 1] = '0';
    core::session().current_permission_text = permissions;
    desktop->messages.clear();
    // The grid has a line, so the missing right is the only possible reason to refuse.
    EXPECT_FALSE(printing::print_slip(r.kind, db(), table, closed_panel(grid, "x"), nullptr));
    ASSERT_EQ(desktop->messages.size(), 1u);
    EXPECT_EQ(desktop->messages[0].text,
              QString("用户〖管理员〗目前没有%1的权限，如果要使用本功能请与管理员联系！").arg(QString::fromUtf8(r.refusal)));
    EXPECT_EQ(desktop->messages[0].title, "禾檀软件友情提示：");
    EXPECT_EQ(desktop->messages[0].flags, platform::kIconInformation);
  }
  core::session().current_permission_text = QString(33, '1');
  desktop->messages.clear();
  EXPECT_FALSE(printing::print_slip(SlipKind::Outbound, db(), table, closed_panel(empty, "x"), nullptr));
  ASSERT_EQ(desktop->messages.size(), 1u);
  EXPECT_EQ(desktop->messages[0].text, "目前还没有可打印的试剂出库信息！");
  // Missing lines bring a warning icon, a missing right the information icon.
  EXPECT_EQ(desktop->messages[0].flags, platform::kIconWarning);
  EXPECT_EQ(table.preview(), nullptr);
  EXPECT_TRUE(log_items().isEmpty());

  // Opening the preview prints nothing and logs nothing; a print from it is logged once.
  EXPECT_TRUE(printing::print_slip(SlipKind::Outbound, db(), table, closed_panel(grid, "x", 25), nullptr));
  ASSERT_NE(table.preview(), nullptr);
  EXPECT_EQ(table.preview()->windowTitle(), "打印预览");
  EXPECT_TRUE(log_items().isEmpty());
  // The printer has to be queued before the click, because the print dialog takes its answer from
  // this list.
  desktop->printer_choices.push_back(choose_printer_named("Office Laser"));
  click_print(*table.preview());
  ASSERT_EQ(printers.jobs.size(), 1u);
  EXPECT_EQ(printers.jobs[0].printer, "Office Laser");
  EXPECT_EQ(log_items(), (QStringList{"试剂出库|打印出库报表"}));

  // A queue that refuses the job: the preview says so and stays open, and nothing is logged.
  EXPECT_TRUE(printing::print_slip(SlipKind::Loss, db(), table, closed_panel(grid, "x", 25), nullptr));
  // Setting the mark to the number of attempts so far refuses the next job only; the later print
  // to another printer goes through.
  printers.refuse_at = printers.attempts;
  desktop->messages.clear();
  desktop->printer_choices.push_back(choose_printer_named("Office Laser"));
  click_print(*table.preview());
  ASSERT_EQ(desktop->messages.size(), 1u);
  EXPECT_EQ(desktop->messages[0].text,
            "[Office Laser]不能打印（打印机拒绝接收打印任务），本次打印没有完成，请检查打印机！");
  EXPECT_EQ(desktop->messages[0].flags, platform::kIconWarning);
  EXPECT_EQ(desktop->messages[0].title, "禾檀软件友情提示：");
  EXPECT_EQ(printers.jobs.size(), 1u);
  EXPECT_EQ(log_items(), (QStringList{"试剂出库|打印出库报表"}));
  ASSERT_NE(table.preview(), nullptr);
  // The preview is still open after the refusal, so the user can pick another printer without
  // building the slip again.
  EXPECT_TRUE(table.preview()->isVisible());
  // Another printer takes it; a cancelled print dialog prints and logs nothing.
  click_print(*table.preview());
  // No printer was queued for the click before this one, so its dialog counted as cancelled. With
  // this choice the next click prints, taking the jobs from one to two and adding the loss row to
  // the log.
  desktop->printer_choices.push_back(choose_printer_named("PDF"));
  click_print(*table.preview());
  EXPECT_EQ(printers.jobs.size(), 2u);
  EXPECT_EQ(log_items(), (QStringList{"试剂出库|打印出库报表", "试剂报损|打印报损报表"}));
}

}  // namespace
