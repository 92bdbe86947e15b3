// A store of an earlier version upgraded with a line worth more than the movements' totals can
// count: while they are not counted the query page lists and sums the movements themselves, and
// a sum past what a total holds reads "未统计", never 0 nor a sum cut short.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <memory>

#include "core/installation.h"
#include "core/program_values.h"
#include "core/session.h"
#include "platform/combo.h"
#include "platform/grid.h"
#include "platform/tree.h"
#include "queries/ledger_data.h"
#include "queries/movement_query_data.h"
#include "queries/query_page.h"
#include "schema/schema.h"
#include "support/page_fixture.h"
#include "support/store_seed.h"

using namespace queries;
using testing_support::exec_ok;

namespace {

class UncountedTotalsQueryTest : public testing_support::PageFixture {
 protected:
  void move(const char* flag, const QDate& day, qint64 reagent, double quantity, double price) {
    exec_ok(db(), "INSERT INTO 试剂变动 (变动标志, 登记日期, 试剂ID, 数量, 单价) VALUES (?, ?, ?, ?, ?)",
            {QString::fromUtf8(flag), day, reagent, quantity, price});
  }

  // A version-27 store: in March 2017 one receipt of 1,000,000,000 at 100,000 beside ordinary
  // movements, upgraded by the start with its totals left not counted.
  void make_store() {
    use_database_at_version(27);
    bing = add_plain_reagent("丙", "B");
    ding = add_plain_reagent("丁", "D");
    move("1", QDate(2017, 3, 1), bing, 1000000000, 100000);
    move("1", QDate(2017, 3, 11), bing, 2, 3);
    move("1", QDate(2017, 2, 2), ding, 4, 5);
    move("1", QDate(2016, 12, 5), ding, 1, 7);
    move("2", QDate(2017, 2, 3), ding, 1, 5);
    ASSERT_TRUE(core::prepare_installation().ok);
    ASSERT_FALSE(schema::movement_totals_counted(db()));
    // Posted since, through the triggers: the totals count it alone.
    move("1", QDate(2017, 2, 20), ding, 1, 8);
  }

  qint64 bing = 0, ding = 0;
};

TEST_F(UncountedTotalsQueryTest, ListingsAndTheirSumsComeFromTheMovements) {
  make_store();
  const QString receiving = "1";
  const struct {
    const char* name;
    MovementSelection selection;
    int rows;
    std::optional<double> total;
  } cases[] = {
      {"the year of the line", {.flag = receiving, .period = year_period(2017)}, 4, std::nullopt},
      {"its month", {.flag = receiving, .period = month_period(2017, 3)}, 2, std::nullopt},
      {"a month without it", {.flag = receiving, .period = month_period(2017, 2)}, 2, 28.0},
      {"a year without it", {.flag = receiving, .period = year_period(2016)}, 1, 7.0},
      {"issues", {.flag = "2", .period = year_period(2017)}, 1, 5.0},
      {"its reagent", {.flag = receiving, .reagent_id = bing}, 2, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    bool ok = false;
    const MovementListing listing(db(), c.selection, &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(listing.size(), c.rows);
    EXPECT_EQ(listing.total(), c.total);
  }

  // Every list of moved reagents holds both.
  QStringList listed, searched, ledger;
  for (const QueryListItem& i : moved_reagents(db())) listed << i.text;
  for (const QueryListItem& i : search_moved_reagents(db(), "D", false)) searched << i.text;
  for (const LedgerReagent& r : ledger_reagents(db(), std::nullopt)) ledger << r.name;
  EXPECT_EQ(listed, QStringList({"丙", "丁"}));
  EXPECT_EQ(searched, QStringList({"丁"}));
  EXPECT_EQ(ledger, QStringList({"丙", "丁"}));
}

TEST_F(UncountedTotalsQueryTest, TheTreeCaptionsSayWhatTheyCannotCount) {
  make_store();
  core::program_values().last_query_kind = 1;
  core::program_values().current_query_page = 0;
  frame_ = std::make_unique<testing_support::FakeFrame>(db());
  auto* page = new QueryPage(*frame_, &frame_->window());
  frame_->window().show();
  page->enter_page();
  platform::Tree& tree = *page->树型框_出入库查询;
  const auto item = [&](const QString& caption, int from) {
    for (int i = from; i < tree.count_items(); ++i)
      if (tree.item_caption(i) == caption) return i;
    ADD_FAILURE() << "no tree item " << caption.toStdString();
    return 0;
  };
  const int year = item("2017年", 0);
  tree.set_current_item(year);
  EXPECT_EQ(page->标签_查询信息->text(), "2017年共有4条试剂入库信息,金额总计：未统计");
  EXPECT_EQ(page->高级表格_出入库查询->row_count(), 5);
  EXPECT_EQ(page->movement_total(), std::nullopt);
  tree.open_item(year);
  tree.set_current_item(item("2月", year));
  EXPECT_EQ(page->标签_查询信息->text(), "2017年2月共有2条试剂入库信息,金额总计：￥28.00");

  // The criteria's listing alike.
  page->单选框_不限时间->setChecked(true);
  page->按钮_确定查询->click();
  EXPECT_EQ(page->标签_查询信息->text(), "  〖所有时间〗入库试剂记录共：5条，合计金额：未统计");
  EXPECT_EQ(page->组合框_试剂名称->count(), 3);  // the empty first item and both
}

}  // namespace
