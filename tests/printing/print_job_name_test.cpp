// Every print job carries a name the print queue shows: one slip its number, any other report its
// title.
#include <gtest/gtest.h>

#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTemporaryDir>

#include <QCoreApplication>
#include <QEvent>

#include "core/session.h"
#include "platform/grid.h"
#include "platform/print_table.h"
#include "printing/ledger_prints.h"
#include "printing/query_report_prints.h"
#include "printing/slip_prints.h"
#include "queries/movement_query_rules.h"
#include "support/barcode_scan.h"
#include "support/fixture.h"
#include "support/recording_printers.h"
#include "support/store_seed.h"

using namespace testing_support;

namespace {

class PrintJobNameTest : public AppFixture {};

// All four cases go through one table, so a slip number left behind by the second case would show
// up in the third, which expects the title.
TEST_F(PrintJobNameTest, ASlipIsNamedByItsNumberFromTheBoxOrTheTreeAndAGroupOrReportByItsTitle) {
  core::session().unit_short_name = "某医院";
  // The title is the unit's short name followed by this stored heading, which gives the 某医院出库单
  // expected below.
  exec_ok(db(), "UPDATE 报表打印设置 SET 表头 = ? WHERE ID = 3", {"出库单"});
  const QStringList headings = {"序号",     "出库日期", "试剂名称", "试剂规格", "试剂批号", "有效期",
                                "认领部门", "领取人员", "数量",     "单价",     "单位",     "金额"};
  platform::Grid grid;
  grid.set_column_count(int(headings.size()));
  grid.set_row_count(1);
  for (int c = 0; c < headings.size(); ++c) grid.put_cell(0, c, headings[c]);
  grid.append_rows(
      {{"1", "2017-03-11", "乙肝表面抗原", "50T", "B1", "2018-01-01", "检验科", "张三", "2", "12.5", "盒", "25.00"}});
  struct Case {
    printing::SlipSource source;
    QString name;
  };
  // The first case takes the number from the box and expects it without the blanks round it. In
  // the second the tree's number wins over a different one in the box. The third and fourth each
  // change one of the two integers, 0 to 1 and 4 to 3, and fall back to the title.
  const Case cases[] = {
      {{&grid, false, 0, {}, {}, 0, " [出]20170311-001 ", 25}, "[出]20170311-001"},
      // A slip chosen in the slip tree, organised by number.
      {{&grid, true, 4, "[出]20170311-001", "3月", 0, " [出]20170310-004 ", 25}, "[出]20170311-001"},
      {{&grid, true, 4, "检验科", "3月", 1, {}, 25}, "某医院出库单"},
      {{&grid, true, 3, "3月", "2017年", 0, {}, 25}, "某医院出库单"},
  };
  QTemporaryDir dir;
  platform::PrintTable table;
  for (const Case& c : cases) {
    printing::build_outbound_slip_print(db(), table, c.source);
    const QString pdf = dir.filePath("slip.pdf");
    ASSERT_TRUE(table.render_to_pdf(pdf));
    // The name is checked twice, in the file's own Title and on the preview's printer, because a
    // print can leave by either way.
    EXPECT_EQ(pdf_info(pdf, "Title"), c.name);
    // The preview's printer, which the print dialog sends to the queue.
    table.show_print_preview(nullptr);
    // An assertion rather than an expectation, as the next line dereferences the preview.
    ASSERT_NE(table.preview(), nullptr);
    EXPECT_EQ(table.preview()->printer()->docName(), c.name);
    // Closed before the next case rebuilds the table and opens its own preview.
    table.preview()->close();
  }
  // A report built by hand has its title as its name.
  platform::PrintTable report;
  report.reset_print_table(2, 2);
  // The title is put in cell (1, 2), not the first one, and has blanks round it, so the name must
  // be found there and trimmed.
  report.set_cell_text(1, 2, "  试剂消耗汇总 ");
  QPrinter printer(QPrinter::HighResolution);
  // Applying the settings is enough to name the job; nothing is printed here.
  report.apply_settings(printer);
  EXPECT_EQ(printer.docName(), "试剂消耗汇总");
}

TEST_F(PrintJobNameTest, AYearlySummaryIsNamedByItsYearAndMode) {
  core::session().unit_short_name = "某医院";
  platform::Grid grid;
  grid.set_column_count(6);
  grid.set_row_count(1);
  // One grid serves all the modes, because only the name is compared and not the lines.
  grid.append_rows({{"1", "1月", "检验科", "25.00", "0.00", "25.00"}, {"合计", "", "", "25.00", "0.00", "25.00"}});
  struct Case {
    printing::SummaryMode mode;
    int year;
    QString name;
  };
  // The second case differs from the first in the year alone. As the date handed in stays in 2017,
  // the 2016 in the name can only come from the source.
  const Case cases[] = {
      {printing::SummaryMode::ByMonth, 2017, "某医院试剂总账报表〖2017年 按月汇总〗"},
      {printing::SummaryMode::ByMonth, 2016, "某医院试剂总账报表〖2016年 按月汇总〗"},
      {printing::SummaryMode::ByDepartment, 2017, "某医院试剂总账报表〖2017年 按部门汇总〗"},
      {printing::SummaryMode::ByMonthAndDepartment, 2017, "某医院试剂总账明细报表〖2017年 按月份及部门明细汇总〗"},
  };
  platform::PrintTable table;
  for (const Case& c : cases) {
    // The third value is left empty, so the mode's wording in the name has to come from the mode
    // itself.
    const printing::ConsumptionSummarySource source{&grid, c.mode, {}, c.year};
    // The detail mode has a builder of its own, whose title also differs: 总账明细报表 in place of 总账报表.
    if (c.mode == printing::SummaryMode::ByMonthAndDepartment)
      printing::build_consumption_detail_print(table, source, QDate(2017, 3, 11));
    else
      printing::build_consumption_summary_print(table, source, QDate(2017, 3, 11));
    // A new printer for each case, so a name set by the previous one cannot pass for this one's.
    QPrinter printer(QPrinter::HighResolution);
    table.apply_settings(printer);
    EXPECT_EQ(printer.docName(), c.name);
  }
}

TEST_F(PrintJobNameTest, ASlipThenTwoReportsPrintedFromOneTableGoOutEachUnderItsOwnName) {
  // Installed before anything is printed; the reference is kept so that the jobs can be read at
  // the end.
  RecordingPrinters& printers = install_recording_printers();
  core::session().unit_short_name = "某医院";
  core::session().current_permission_text = QString(33, '1');
  auto fill = [](platform::Grid& grid, const QStringList& headings, const QStringList& line) {
    grid.set_column_count(int(headings.size()));
    grid.set_row_count(1);
    for (int c = 0; c < headings.size(); ++c) grid.put_cell(0, c, headings[c]);
    // Short lines are padded with "1" up to the number of headings, so a caller writes out only
    // the cells it cares about. The ledger line gives 2 of 14 and the other 12 are filled in.
    QStringList cells = line;
    while (cells.size() < headings.size()) cells << QStringLiteral("1");
    grid.append_rows({cells});
  };
  platform::Grid slip, ledger, moves;
  fill(slip,
       {"序号", "出库日期", "试剂名称", "试剂规格", "试剂批号", "有效期", "认领部门", "领取人员", "数量", "单价",
        "单位", "金额"},
       {"1", "2017-03-11", "乙肝表面抗原", "50T", "B1", "2018-01-01", "检验科", "张三", "2", "12.50", "盒", "25.00"});
  QStringList ledger_headings;
  for (int c = 0; c < 14; ++c) ledger_headings << QStringLiteral("列%1").arg(c);
  fill(ledger, ledger_headings, {"1", "乙肝表面抗原"});
  fill(moves, queries::criteria_layout(movements::MovementKind::Issuing).headers, {"1"});

  // One table, as the main window has: each print goes out from its preview's print button.
  platform::PrintTable table;
  // The printer choice is queued before the click that uses it. Objects released with deleteLater
  // normally go when control returns to the event loop, which does not happen inside a test, so
  // the deletions are sent by hand. A failed assertion in here leaves only the lambda, not the
  // test.
  auto print = [&] {
    ASSERT_NE(table.preview(), nullptr);
    desktop->printer_choices.push_back(choose_printer_named("Office Laser"));
    click_print(*table.preview());
    // The closed preview goes, as it would in the running program.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  };
  // The call returns once the preview is open, and the job itself goes out in `print`. Each call
  // therefore needs its `print` before the next report takes over the table.
  ASSERT_TRUE(printing::print_slip(printing::SlipKind::Outbound, db(), table,
                                   {&slip, false, 0, {}, {}, 0, "[出]20170311-001", 25}, nullptr));
  print();
  ASSERT_TRUE(printing::print_general_ledger(
      table, {&ledger, "全部组别试剂", QDate(2017, 3, 1), QDate(2017, 3, 11), {}}, nullptr));
  print();
  ASSERT_TRUE(printing::print_movement_query_report(
      table, {&moves, movements::MovementKind::Issuing, printing::ExportPeriod::AllTime, {}, {}, "", "", "", "", 1, {}},
      nullptr));
  print();

  // The loop below indexes three jobs, so a wrong count has to stop the test here.
  ASSERT_EQ(printers.jobs.size(), 3u);
  // In the order printed. The slip has its number alone and the other two their titles, of which
  // only the last has a period in brackets.
  const QStringList names = {"[出]20170311-001", "某医院试剂总账报表", "某医院试剂出库查询报表〖不限时间〗"};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(printers.jobs[i].document, names[int(i)]);
    // The file handed over carries the same title, which a PDF printer names its file after.
    EXPECT_EQ(pdf_info(printers.jobs[i].file, "Title"), names[int(i)]);
    EXPECT_EQ(printers.jobs[i].printer, "Office Laser");
  }
  // No message box may have come up during the three prints.
  EXPECT_TRUE(desktop->messages.empty());
}

}  // namespace
