// The movement query's printed report is titled with the period its lines cover: a year or a
// month chosen in the tree, or the period buttons' choice for a query of the criteria. A leaf of
// the tree names what it lists: the slip (listed whole), or the department, supplier and the like
// within its month.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QRadioButton>

#include "platform/combo.h"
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
    march = seed.receive({.reagent = kGlucose,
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
  // The title, the condition line and the total of the printed report.
  QStringList printed_heads() {
    page->按钮_打印查询报表->click();
    const auto texts = window->数据源_打印.printed_texts();
    if (texts.size() < 4) return {};
    return {texts[0][0], texts[1][0], texts.back()[9]};
  }
  std::unique_ptr<shell::MainWindow> window;
  queries::QueryPage* page = nullptr;
  SeedBatch march;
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

TEST_F(MovementReportPeriodTest, ALeafNamesWhatItListsAndTheConditionsItWasListedBy) {
  StoreSeed(db()).issue({.batch = march.movement, .quantity = 1, .date = {2017, 3, 5}, .department = "检验科"});
  const QString slip = db().scalar("SELECT 单号 FROM 试剂变动 WHERE 批号 = 'MAR' AND 变动标志 = '1'").toString();
  ASSERT_FALSE(slip.isEmpty());
  page->组合框_试剂供应商->set_current_index(page->组合框_试剂供应商->count() - 1);  // no condition of the tree's
  const struct {
    QRadioButton* kind;
    int mode;
    QString node;
    QString title, conditions, total;
  } cases[] = {
      {page->单选框_入库查询, 0, "3月", "试剂入库查询报表〖2017年3月〗", "查询条件:〖登记时间〗2017年3月", "￥25.00"},
      {page->单选框_入库查询, 0, slip, "试剂入库查询报表〖入库单号：" + slip + "〗", "查询条件:〖入库单号〗" + slip,
       "￥25.00"},
      {page->单选框_入库查询, 1, "甲公司", "试剂入库查询报表〖2017年3月〗",
       "查询条件:〖登记时间〗2017年3月 〖供应商〗甲公司", "￥25.00"},
      {page->单选框_出库查询, 1, "检验科", "试剂出库查询报表〖2017年3月〗",
       "查询条件:〖登记时间〗2017年3月 〖领取部门〗检验科", "￥12.50"},
  };
  platform::Tree& tree = *page->树型框_出入库查询;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.node.toStdString());
    c.kind->click();
    page->组合框_出入库查询组织方式->set_current_index(c.mode);
    page->build_movement_query_tree();
    tree.open_item(item("2017年"));
    tree.open_item(item("3月"));
    tree.set_current_item(item(c.node));
    const QStringList heads = printed_heads();
    ASSERT_EQ(heads.size(), 3);
    EXPECT_TRUE(heads[0].endsWith(c.title)) << heads[0].toStdString();
    EXPECT_TRUE(heads[1].endsWith(c.conditions)) << heads[1].toStdString();
    EXPECT_EQ(heads[2], c.total);
  }
}

}  // namespace
