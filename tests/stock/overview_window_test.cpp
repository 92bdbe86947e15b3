/*
 * Drives the stock overview window and the stock grid's saved column widths from outside, the way
 * a user would: rows are seeded straight into the store, a window is opened on them, and mouse and
 * tooltip events are sent to its labels. The fixture initialises the globals for each test and
 * sets near expiry to 30 days. Figures are read when the window opens, so seeding has to come
 * before the window is built, whereas a balloon queries the store when the mouse rests on its
 * label.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLabel>
#include <QMouseEvent>

#include "core/installation.h"
#include "core/program_values.h"
#include "core/session.h"
#include "platform/grid.h"
#include "platform/ini_file.h"
#include "stock/overview_window.h"
#include "stock/stock_grid_actions.h"
#include "support/fixture.h"
#include "support/store_seed.h"

using namespace stock;
using namespace testing_support;

namespace {

const QDate kToday(2017, 3, 11);

// sendEvent runs the label's handler before it returns, so the caller can check the effect on the
// next line. No release follows, so the labels have to act on the press alone.
void press(QWidget* w) {
  QMouseEvent event(QEvent::MouseButtonPress, QPointF(2, 2), w->mapToGlobal(QPointF(2, 2)), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(w, &event);
}

// What the mouse resting on the label shows.
QString hover(QLabel* label) {
  QHelpEvent event(QEvent::ToolTip, QPoint(2, 2), label->mapToGlobal(QPoint(2, 2)));
  QApplication::sendEvent(label, &event);
  return label->toolTip();
}

class OverviewWindowTest : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    core::init_globals();
    core::session().near_expiry_days = 30;
  }
  // Undoes SetUp in reverse: the globals are released while the base fixture is still standing.
  void TearDown() override {
    core::release_globals();
    AppFixture::TearDown();
  }
  qint64 reagent(const QString& name, const QString& group, QVariant lower = {}, QVariant upper = {},
                 const QString& in_use = "1") {
    return StoreSeed(db()).reagent({.name = name, .group = group, .in_use = in_use, .lower = lower, .upper = upper});
  }
  // ASSERT_GT leaves only this helper, so after a failed insert the test is marked failed but runs
  // on. A movement does not change the stock figures; those come from the rows batch() adds.
  void movement(const QString& kind, const QDate& day, qint64 reagent_id, double quantity, double price) {
    const qint64 id =
        db().insert("INSERT INTO 试剂变动 (变动标志, 登记日期, 试剂ID, 数量, 单价) VALUES (?, ?, ?, ?, ?)",
                    {kind, day, reagent_id, quantity, price});
    ASSERT_GT(id, 0);
  }
  void batch(qint64 reagent_id, const QDate& expiry, double quantity, double price) {
    exec_ok(db(), "INSERT INTO 库存表 (试剂ID, 有效期, 数量, 单价) VALUES (?, ?, ?, ?)",
            {reagent_id, expiry, quantity, price});
  }
};

TEST_F(OverviewWindowTest, OpeningShowsEveryFigureAndHoveringBreaksItDownByGroup) {
  const qint64 a = reagent("甲", "免疫", 5, 5);
  const qint64 b = reagent("乙", "生化", 20);
  reagent("丙", "生化");                     // in use, no stock
  reagent("丁", "生化", {}, {}, "0");
  movement("1", {2017, 3, 31}, a, 2, 10.25);  // the quarter's last day
  movement("1", {2017, 4, 1}, b, 1, 7);       // outside the quarter
  movement("1", {2016, 3, 11}, b, 1, 100);    // last year
  movement("2", kToday, b, 3, 1);
  // A loss in February counts in the year and the quarter but not in March, hence 4.00, 4.00 and
  // 0.00 below.
  movement("3", {2017, 2, 1}, a, 1, 4);
  batch(a, kToday.addDays(-1), 8, 2);         // expired, above 上限 5 alone and in total
  batch(b, kToday.addDays(10), 3, 1.5);       // near expiry, below 下限 20
  batch(b, {2018, 1, 1}, 3, 1.5);

  OverviewWindow w;
  ASSERT_TRUE(w.connected());
  EXPECT_EQ(w.windowTitle(), "试剂信息一览表");
  EXPECT_EQ(w.标签_中->text(), "试剂信息一览表");
  EXPECT_EQ(w.size(), QSize(705, 512));
  // Worked from the rows above: receipts are 2 × 10.25 = 20.50, 7 and 100, so 127.50 in all, 27.50
  // this year and 20.50 this quarter. Days after today still count in their period, as 31 March
  // does for the month. Stock is 8 × 2 + 3 × 1.5 + 3 × 1.5 = 25.00. The limits compare a reagent's
  // total, so both batches of 乙 (6 against 20) go into the 9.00.
  const std::pair<QLabel*, const char*> figures[] = {
      {w.标签_所有入库, "127.50"},  {w.标签_本年入库, "27.50"},  {w.标签_本季入库, "20.50"},
      {w.标签_本月入库, "20.50"},   {w.标签_今日入库, "0.00"},   {w.标签_所有出库, "3.00"},
      {w.标签_本年出库, "3.00"},    {w.标签_本季出库, "3.00"},   {w.标签_本月出库, "3.00"},
      {w.标签_今日出库, "3.00"},    {w.标签_所有报损, "4.00"},   {w.标签_本年报损, "4.00"},
      {w.标签_本季报损, "4.00"},    {w.标签_本月报损, "0.00"},   {w.标签_今日报损, "0.00"},
      {w.标签_全部库存, "25.00"},   {w.标签_失效库存, "16.00"},  {w.标签_近效库存, "4.50"},
      {w.标签_超上限库存, "16.00"}, {w.标签_超下限库存, "9.00"}, {w.标签_全部试剂品种, "4"},
      {w.标签_停用试剂品种, "1"},   {w.标签_在用试剂品种, "3"},  {w.透明标签_已过期, "1"},
      {w.透明标签_将过期, "1"},     {w.透明标签_超高, "1"},      {w.透明标签_超低, "1"},
      {w.透明标签_零库存, "1"},
  };
  for (const auto& [label, text] : figures) EXPECT_EQ(label->text(), text) << label->objectName().toStdString();

  EXPECT_EQ(hover(w.标签_所有入库),
            "试剂入库按组别统计金额:\n———————————\n1、免疫:20.50元\n2、生化:107.00元\n———————————");
  EXPECT_EQ(hover(w.标签_超下限库存), "库存试剂按组别统计金额:\n———————————\n1、生化:9.00元\n———————————");
  EXPECT_EQ(hover(w.标签_在用试剂品种), "按组别统计试剂使用情况:\n———————————\n1、免疫:1 种\n2、生化:2 种\n———————————");
  // The warning counts have no balloon.
  EXPECT_TRUE(hover(w.透明标签_已过期).isEmpty());

  // The balloon reads afresh; the figure stays as read when the window opened.
  movement("1", kToday, a, 1, 1);
  EXPECT_EQ(hover(w.标签_今日入库), "试剂入库按组别统计金额:\n———————————\n1、免疫:1.00元\n———————————");
  EXPECT_EQ(w.标签_今日入库->text(), "0.00");
}

TEST_F(OverviewWindowTest, TheWarningBlockOpensTheWarningWindowAndTheCornerCloses) {
  OverviewWindow w;
  ASSERT_TRUE(w.connected());
  w.show();
  QString shown;
  // Starts as something other than null, so the null check below passes only if the handler ran
  // and found a dialog without a parent.
  QWidget* owner = &w;
  desktop->modal_handlers.push_back([&](QDialog& d) {
    shown = d.metaObject()->className();
    owner = d.parentWidget();
  });
  press(w.透明标签_警示总标签);
  EXPECT_EQ(shown, "stock::WarningWindow");
  EXPECT_EQ(owner, nullptr);
  EXPECT_TRUE(w.isVisible());

  press(w.透明标签1);
  EXPECT_FALSE(w.isVisible());
}

TEST_F(OverviewWindowTest, StockGridWidthsGoUnderTheShownLayoutsKey) {
  platform::Grid grid;
  grid.set_column_count(3);
  attach_stock_grid_actions(grid);
  // The cases build on each other through the one settings file, so their order matters. Each
  // drags to a different width: 52 appearing under the stock row key would show that the second
  // case wrote to the wrong place.
  struct Case {
    QString mode;
    int width;
    QString stock_rows, per_reagent;  // the two keys' widths afterwards
  } const cases[] = {
      {"", 51, "51,100,100", ""},                        // before any stock query
      {kPerReagentGridMode, 52, "51,100,100", "52,100,100"},  // the detail list stays
      {kStockRowGridMode, 53, "53,100,100", "52,100,100"},
  };
  for (const Case& c : cases) {
    core::program_values().query_grid_mode = c.mode;
    for (int col = 0; col < 3; ++col) grid.set_column_width(col, 100);
    grid.horizontalHeader()->resizeSection(0, c.width);  // as the user drags it
    // Opened anew in each round, after the drag, so that it reads what the resize has just stored.
    const platform::IniFile ini(core::settings_ini_path());
    EXPECT_EQ(ini.read(kStockRowWidthsKey, "列宽"), c.stock_rows) << c.mode.toStdString();
    EXPECT_EQ(ini.read(kPerReagentWidthsKey, "列宽"), c.per_reagent) << c.mode.toStdString();
  }
}

}  // namespace
