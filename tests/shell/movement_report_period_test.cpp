// The movement query's printed report is titled with the period its lines cover: a year or a
// month chosen in the tree, or the period buttons' choice for a query of the criteria.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QRadioButton>

#include "platform/grid.h"
#include "platform/print_table.h"
#include "platform/tree.h"
#include "queries/query_page.h"
#include "shell/main_window.h"
#include "shell/shell_test_fixture.h"

using namespace testing_support;

namespace {

class MovementReportPeriodTest : public ShellFixture {
 protected:
  void SetUp() override {
    ShellFixture::SetUp();
    seed_store(db());
    StoreSeed seed(db());
    seed.receive({.reagent = kHepatitisB,
                  .supplier = kSupplierJia,
                  .date = {2017, 1, 5},
                  .batch = "JAN",
                  .expiry = {2018, 1, 1},
                  .quantity = 1,
                  .price = 10,
                  .place = "冷藏柜"});
    seed.receive({.reagent = kGlucose,
                  .supplier = kSupplierJia,
                  .date = {2017, 3, 2},
                  .batch = "MAR",
                  .expiry = {2018, 1, 1},
                  .quantity = 2,
                  .price = 12.5,
                  .place = "冷藏柜"});
    window = std::make_unique<shell::MainWindow>();
    ASSERT_TRUE(window->main_window_created());
    window->show();
    page = window->query_page();
    window->enter_page(window->标签_报表查询);
    page->单选框_入库查询->click();
  }
  void TearDown() override {
    window.reset();
    ShellFixture::TearDown();
  }
  int item(const QString& caption) {
    platform::Tree& tree = *page->树型框_出入库查询;
    for (int i = 0; i < tree.count_items(); ++i)
      if (tree.item_caption(i) == caption) return i;
    ADD_FAILURE() << "no tree item " << caption.toStdString();
    return -1;
  }
  // The title, the last line's reagent and the total of the printed report.
  QStringList printed() {
    page->按钮_打印查询报表->click();
    const auto texts = window->数据源_打印.printed_texts();
    if (texts.size() < 4) return {};
    return {texts[0][0], texts[texts.size() - 2][2], texts.back()[9]};
  }
  std::unique_ptr<shell::MainWindow> window;
  queries::QueryPage* page = nullptr;
};

TEST_F(MovementReportPeriodTest, TheTitleNamesThePeriodTheReportLists) {
  platform::Tree& tree = *page->树型框_出入库查询;
  page->单选框_本月->setChecked(true);  // March 2017, whatever the tree lists
  tree.open_item(item("2017年"));
  const struct {
    const char* node;
    QStringList report;
  } cases[] = {
      {"2017年", {"试剂入库查询报表〖2017年〗", "血糖试剂", "￥35.00"}},
      {"1月", {"试剂入库查询报表〖2017年1月〗", "乙肝表面抗原", "￥10.00"}},
      {"3月", {"试剂入库查询报表〖2017年3月〗", "血糖试剂", "￥25.00"}},
  };
  for (const auto& c : cases) {
    tree.set_current_item(item(c.node));
    QStringList report = printed();
    ASSERT_EQ(report.size(), 3) << c.node;
    EXPECT_TRUE(report[0].endsWith(c.report[0])) << report[0].toStdString();
    EXPECT_EQ(report.mid(1), c.report.mid(1)) << c.node;
  }

  // A query of the criteria is titled with the period buttons' choice.
  page->单选框_今年->setChecked(true);
  page->按钮_确定查询->click();
  const QStringList report = printed();
  ASSERT_EQ(report.size(), 3);
  EXPECT_TRUE(report[0].endsWith("试剂入库查询报表〖2017年〗")) << report[0].toStdString();
  EXPECT_EQ(report[2], "￥35.00");
}

}  // namespace
