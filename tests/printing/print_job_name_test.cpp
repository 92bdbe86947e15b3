// Every print job carries a name the print queue shows: one slip its number, any other report its
// title.
#include <gtest/gtest.h>

#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTemporaryDir>

#include "core/session.h"
#include "platform/grid.h"
#include "platform/print_table.h"
#include "printing/slip_prints.h"
#include "support/barcode_scan.h"
#include "support/fixture.h"
#include "support/store_seed.h"

using namespace testing_support;

namespace {

class PrintJobNameTest : public AppFixture {};

TEST_F(PrintJobNameTest, ASlipIsNamedByItsNumberAndAGroupOrReportByItsTitle) {
  core::session().unit_short_name = "某医院";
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
  const Case cases[] = {
      {{&grid, false, 0, {}, {}, 0, " [出]20170311-001 "}, "[出]20170311-001"},
      {{&grid, true, 4, "检验科", "3月", 0, {}}, "某医院出库单"},
  };
  QTemporaryDir dir;
  platform::PrintTable table;
  for (const Case& c : cases) {
    printing::build_outbound_slip_print(db(), table, c.source);
    const QString pdf = dir.filePath("slip.pdf");
    ASSERT_TRUE(table.render_to_pdf(pdf));
    EXPECT_EQ(pdf_info(pdf, "Title"), c.name);
    // The preview's printer, which the print dialog sends to the queue.
    table.show_print_preview(nullptr);
    ASSERT_NE(table.preview(), nullptr);
    EXPECT_EQ(table.preview()->printer()->docName(), c.name);
    table.preview()->close();
  }
  // A report built by hand has its title as its name.
  platform::PrintTable report;
  report.reset_print_table(2, 2);
  report.set_cell_text(1, 2, "  试剂消耗汇总 ");
  QPrinter printer(QPrinter::HighResolution);
  report.apply_settings(printer);
  EXPECT_EQ(printer.docName(), "试剂消耗汇总");
}

}  // namespace
