// The overview's movement figures come from monthly totals that the database keeps by triggers:
// after receipts, issues, losses, their cancels and edits, after writers that know nothing of the
// totals, and after the upgrade that fills them, each figure must read as the sum over the
// movements themselves.
#include <gtest/gtest.h>

#include <limits>

#include "core/connection.h"
#include "issuing/issue_data.h"
#include "issuing/loss_data.h"
#include "movements/drawn_movement_data.h"
#include "platform/texts.h"
#include "receiving/receipt_data.h"
#include "receiving/receipt_slip_data.h"
#include "schema/schema.h"
#include "schema/vocabulary.h"
#include "stock/overview_data.h"
#include "support/catalogue.h"
#include "support/fixture.h"
#include "support/store_seed.h"

using namespace stock;
using testing_support::exec_ok;
using testing_support::StoreSeed;

namespace {

const QDate kToday(2017, 3, 11);  // the scripted desktop's day

class OverviewTotalsTest : public testing_support::AppFixture {
 protected:
  qint64 reagent_ = 0;
  void SetUp() override {
    AppFixture::SetUp();
    reagent_ = StoreSeed(db()).reagent({.name = QStringLiteral("甲")});
    StoreSeed(db()).lookup(1, QStringLiteral("检验科"), 1);
  }
  qint64 receive(const QDate& day, double quantity, double price) {
    receiving::ReceiptLine line;
    line.slip_number = QStringLiteral("[入]") + day.toString(QStringLiteral("yyMMdd")) + QStringLiteral("-001");
    line.receiving_date = day;
    line.reagent_id = reagent_;
    line.batch = QStringLiteral("B") + QString::number(quantity);
    line.expiry = {2019, 1, 1};
    line.quantity = quantity;
    line.price = price;
    const platform::WriteResult r = receiving::save_receipt(db(), line, QStringLiteral("入库"));
    EXPECT_TRUE(r) << "receipt";
    return r.key;
  }
  qint64 issue(qint64 batch, const QDate& day, double quantity, double price) {
    issuing::IssueLine line;
    line.slip_number = QStringLiteral("[出]1");
    line.issue_date = day;
    line.reagent_id = reagent_;
    line.quantity = quantity;
    line.price = price;
    line.department = QStringLiteral("检验科");
    line.inbound_id = batch;
    const issuing::IssueResult r = issuing::issue_stock(db(), line, std::nullopt);
    EXPECT_EQ(r.status, issuing::IssueStatus::Done) << "issue";
    return r.movement_id;
  }
  qint64 lose(qint64 batch, const QDate& day, double quantity, double price) {
    issuing::LossLine line;
    line.slip_number = QStringLiteral("[报]1");
    line.loss_date = day;
    line.reagent_id = reagent_;
    line.quantity = quantity;
    line.price = price;
    line.reason = QStringLiteral("过期");
    line.inbound_id = batch;
    const issuing::LossResult r = issuing::write_off_stock(db(), line, std::nullopt);
    EXPECT_EQ(r.status, movements::DrawWriteStatus::Done) << "loss";
    return r.movement_id;
  }
  // Every movement figure as the window shows it, beside the sum over the movements themselves.
  void expect_figures_match(const char* when) { expect_figures_match(db(), when); }
  void expect_figures_match(platform::Database& db, const char* when) {
    EXPECT_EQ(testing_support::movement_totals_mismatch(db), "") << when;
    for (const QString& kind : {schema::kFlagReceiving, schema::kFlagIssuing, schema::kFlagLoss}) {
      for (const Period period : {Period::All, Period::Year, Period::Quarter, Period::Month, Period::Today}) {
        QString sql = QStringLiteral("SELECT COALESCE(SUM(数量 * 单价), 0) FROM 试剂变动 WHERE 变动标志 = ?");
        QVariantList params{kind};
        if (const auto days = period_days(period, kToday)) {
          sql += QStringLiteral(" AND 登记日期 >= ? AND 登记日期 < ?");
          params << platform::sql_date(days->first) << platform::sql_date(days->second);
        }
        const std::optional<double> shown = overview_figure(db, OverviewFigure::movements(kind, period), kToday, 30);
        ASSERT_TRUE(shown) << when;
        EXPECT_EQ(platform::number_text(*shown), platform::number_text(db.scalar(sql, params).toDouble()))
            << when << ": kind " << kind.toStdString() << ", period " << int(period);
      }
      // The balloon over all time, group by group.
      bool ok = false;
      QStringList balloon, direct;
      for (const GroupFigure& g :
           overview_figure_by_group(db, OverviewFigure::movements(kind, Period::All), kToday, 30, &ok))
        balloon << g.group + QLatin1Char(':') + platform::number_text(g.value);
      EXPECT_TRUE(ok) << when;
      db.for_each_row(QStringLiteral("SELECT COALESCE(r.组别, ''), SUM(v.数量 * v.单价) FROM 试剂变动 v "
                                     "JOIN 试剂信息表 r ON r.试剂ID = v.试剂ID WHERE v.变动标志 = ? "
                                     "GROUP BY COALESCE(r.组别, '') ORDER BY COALESCE(r.组别, '')"),
                      {kind}, [&](const platform::Row& row) {
                        direct << row.text(0) + QLatin1Char(':') + platform::number_text(row.number(1));
                      });
      EXPECT_EQ(balloon, direct) << when << ": kind " << kind.toStdString();
    }
  }
};

TEST_F(OverviewTotalsTest, FiguresFollowPostingsCancelsAndEdits) {
  const qint64 march = receive(kToday.addDays(-6), 10, 12.5);
  const qint64 december = receive({2016, 12, 30}, 3, 0.1);
  const qint64 today = receive(kToday, 7, 3.3);
  const qint64 issued = issue(march, kToday, 4, 12.5);
  issue(december, {2017, 1, 2}, 1, 0.1);
  const qint64 lost = lose(march, {2017, 2, 1}, 1, 12.5);
  expect_figures_match("after the postings");
  EXPECT_EQ(platform::number_text(
                *overview_figure(db(), OverviewFigure::movements(schema::kFlagReceiving, Period::All), kToday, 30)),
            "148.4");

  const auto cancel = [&](qint64 id, movements::MovementKind kind) {
    EXPECT_EQ(movements::cancel_drawn_movement(db(), id, kind, QStringLiteral("撤销"), QStringLiteral("撤销")),
              movements::DrawnChangeStatus::Done);
  };
  cancel(issued, movements::MovementKind::Issuing);
  cancel(lost, movements::MovementKind::Loss);
  expect_figures_match("after cancelling the issue and the loss");
  // Nothing of a month's kind left reads exactly 0, not a rounding crumb.
  EXPECT_EQ(overview_figure(db(), OverviewFigure::movements(schema::kFlagLoss, Period::Year), kToday, 30), 0.0);

  receiving::InboundEdit edit;
  edit.movement_id = today;
  edit.batch = QStringLiteral("B7");
  edit.expiry = {2019, 1, 1};
  edit.quantity = 9;
  edit.price = 0.7;
  ASSERT_TRUE(receiving::update_receipt(db(), edit, QStringLiteral("修改")));
  expect_figures_match("after editing today's receipt");
  ASSERT_TRUE(receiving::cancel_receipt(db(), today, QStringLiteral("撤销")));
  expect_figures_match("after cancelling it");
}

TEST_F(OverviewTotalsTest, TheUpgradeFillsTheTotalsFromTheMovementsKeptSoFar) {
  // A database of version 24, made before the totals existed: its movements were written without.
  const auto old = new_database_at_version(24, "v24");
  const qint64 reagent = StoreSeed(*old).reagent({.name = QStringLiteral("甲")});
  const struct {
    const char* kind;
    QDate day;
    double quantity, price;
  } rows[] = {{"1", {2015, 6, 1}, 3, 0.1},
              {"1", {2017, 3, 1}, 2, 10.25},
              {"2", {2017, 1, 31}, 1, 7},
              {"3", kToday, 1, 2.5},
              {"2", {2017, 3, 31}, 5, 1.1}};
  for (const auto& r : rows)
    exec_ok(*old, "INSERT INTO 试剂变动 (变动标志, 登记日期, 试剂ID, 数量, 单价) VALUES (?, ?, ?, ?, ?)",
            {QString::fromUtf8(r.kind), r.day, reagent, r.quantity, r.price});
  exec_ok(*old, "INSERT INTO 试剂变动 (变动标志, 试剂ID, 数量, 单价) VALUES ('2', ?, 2, 4)", {reagent});  // undated

  ASSERT_TRUE(schema::upgrade_database(*old));
  EXPECT_EQ(schema::schema_version(*old), schema::latest_version());
  expect_figures_match(*old, "after the upgrade");
  EXPECT_EQ(overview_figure(*old, OverviewFigure::movements(schema::kFlagIssuing, Period::All), kToday, 30), 20.5);
  // From now on the database keeps them.
  exec_ok(*old, "DELETE FROM 试剂变动 WHERE 登记日期 IS NULL");
  expect_figures_match(*old, "after a movement went");
}

// The database keeps the totals itself: a program that knows nothing of them (one of a version
// before 25 on a shared server, a repair by hand) writes, changes and deletes movements, and
// every figure still reads the sum over the movements.
TEST_F(OverviewTotalsTest, AWriterThatKnowsNothingOfTheTotalsLeavesThemRight) {
  const qint64 other = StoreSeed(db()).reagent({.name = QStringLiteral("乙"), .group = QStringLiteral("生化")});
  const auto insert = [&](const char* kind, const QDate& day, qint64 reagent, double quantity, double price) {
    return db().insert("INSERT INTO 试剂变动 (变动标志, 登记日期, 试剂ID, 数量, 单价) VALUES (?, ?, ?, ?, ?)",
                       {QString::fromUtf8(kind), day, reagent, quantity, price});
  };
  const qint64 a = insert("1", kToday, reagent_, 10, 12.5);
  const qint64 b = insert("2", {2017, 2, 28}, reagent_, 3, 12.5);
  const qint64 c = insert("3", {2016, 12, 31}, other, 1, 0.3);
  insert("1", {2016, 12, 31}, other, 7, 0.1);
  ASSERT_GT(a * b * c, 0);
  expect_figures_match("after the inserts");
  exec_ok(db(), "UPDATE 试剂变动 SET 数量 = 4, 单价 = 0.7 WHERE 变动ID = ?", {a});
  exec_ok(db(), "UPDATE 试剂变动 SET 登记日期 = ?, 试剂ID = ? WHERE 变动ID = ?",
          {platform::sql_date(kToday), other, b});
  exec_ok(db(), "UPDATE 试剂变动 SET 变动标志 = '2' WHERE 变动ID = ?", {c});
  exec_ok(db(), "UPDATE 试剂变动 SET 认领部门 = '检验科' WHERE 变动ID = ?", {c});  // no amount changed
  expect_figures_match("after the updates");
  exec_ok(db(), "DELETE FROM 试剂变动 WHERE 变动ID IN (?, ?)", {a, c});
  expect_figures_match("after the deletes");
  exec_ok(db(), "DELETE FROM 试剂变动");
  EXPECT_EQ(overview_figure(db(), OverviewFigure::movements(schema::kFlagReceiving, Period::All), kToday, 30), 0.0);
}

// A program of versions 25 to 27 counted each posting itself into 变动月计 and 变动总计. On a
// database that keeps its totals by triggers those tables are gone: such a program's posting
// fails inside its own transaction and leaves nothing, instead of counting twice.
TEST_F(OverviewTotalsTest, AProgramThatCountedItselfCannotPostOnTheDatabaseThatCounts) {
  receive(kToday, 2, 5);
  const QString before = testing_support::joined_texts(db(), "SELECT 金额 FROM 试剂变动月计");
  {
    platform::Transaction tx(db(), platform::unchecked());
    ASSERT_TRUE(tx.active());
    const qint64 id = db().insert(
        "INSERT INTO 试剂变动 (变动标志, 登记日期, 试剂ID, 数量, 单价) VALUES ('1', ?, ?, 1, 1)", {kToday, reagent_});
    ASSERT_GT(id, 0);
    EXPECT_FALSE(
        db().exec("INSERT INTO 变动月计 (变动标志, 月份, 金额, 笔数) SELECT 变动标志, SUBSTR(登记日期, 1, 7), "
                  "1000000, 1 FROM 试剂变动 WHERE 变动ID = ? ON CONFLICT (变动标志, 月份) DO UPDATE SET "
                  "金额 = 变动月计.金额 + excluded.金额, 笔数 = 变动月计.笔数 + excluded.笔数",
                  {id}));
  }  // its transaction rolls back
  EXPECT_EQ(db().scalar("SELECT count(*) FROM 试剂变动").toInt(), 1);
  EXPECT_EQ(testing_support::joined_texts(db(), "SELECT 金额 FROM 试剂变动月计"), before);
  expect_figures_match("after the older program's attempt");
}

// A line worth more than the limit would break the totals: the database refuses it from any
// writer, on both engines, as the pages and the data functions do before.
TEST_F(OverviewTotalsTest, ALineBeyondTheLimitIsRefusedWhoeverWritesIt) {
  const QString insert = "INSERT INTO 试剂变动 (变动标志, 登记日期, 试剂ID, 数量, 单价) VALUES ('1', ?, ?, ?, ?)";
  EXPECT_FALSE(db().exec(insert, {kToday, reagent_, 1000001, 10}));
  EXPECT_FALSE(db().exec(insert, {kToday, reagent_, 1e9, 1e9}));  // the 9.22 x 10^12 yuan of the issue
  const qint64 at_limit = db().insert(insert, {kToday, reagent_, 1000000, 10});
  ASSERT_GT(at_limit, 0);
  EXPECT_FALSE(db().exec("UPDATE 试剂变动 SET 单价 = 10.01 WHERE 变动ID = ?", {at_limit}));
  expect_figures_match("after the refusals");
  EXPECT_EQ(overview_figure(db(), OverviewFigure::movements(schema::kFlagReceiving, Period::All), kToday, 30), 1e7);
  exec_ok(db(), "DELETE FROM 试剂变动 WHERE 变动ID = ?", {at_limit});
  EXPECT_EQ(overview_figure(db(), OverviewFigure::movements(schema::kFlagReceiving, Period::All), kToday, 30), 0.0);
}

// An old store whose typing slip made a line worth more than the totals hold: the upgrade names
// the line and goes on without the totals, and once the line is mended the start counts them.
TEST_F(OverviewTotalsTest, AnUpgradeThatCannotCountALineNamesItAndCompletesOnceItIsMended) {
  const auto old = new_database_at_version(27, "v27");
  const qint64 reagent = StoreSeed(*old).reagent({.name = QStringLiteral("丙")});
  exec_ok(*old,
          "INSERT INTO 试剂变动 (变动标志, 单号, 登记日期, 试剂ID, 数量, 单价) VALUES ('1', '[入]20170301-002', ?, ?, "
          "?, ?)",
          {QDate(2017, 3, 1), reagent, 1e9, 1e5});
  exec_ok(*old, "INSERT INTO 试剂变动 (变动标志, 登记日期, 试剂ID, 数量, 单价) VALUES ('1', ?, ?, 2, 3)",
          {QDate(2017, 3, 2), reagent});
  const schema::UpgradeResult stuck = schema::bring_up_to_date(*old);
  EXPECT_EQ(stuck.status, schema::UpgradeStatus::Current);
  EXPECT_EQ(stuck.version, schema::latest_version());
  EXPECT_TRUE(stuck.totals_out_of_range);
  ASSERT_EQ(stuck.uncounted.size(), 1u);
  EXPECT_EQ(stuck.uncounted[0].slip, "[入]20170301-002");
  EXPECT_EQ(stuck.uncounted[0].reagent, "丙");
  const QString report = core::uncounted_movements_text(stuck.uncounted);
  EXPECT_TRUE(report.contains("入库单[入]20170301-002 2017-03-01 〖丙〗 数量1000000000 单价100000"))
      << report.toStdString();
  EXPECT_TRUE(report.contains("1000万元")) << report.toStdString();
  // A price no total takes is named as it is stored.
  schema::UncountedMovement infinite = stuck.uncounted[0];
  infinite.price = std::numeric_limits<double>::infinity();
  EXPECT_TRUE(core::uncounted_movements_text({infinite}).contains("数量1000000000 单价inf"));
  EXPECT_TRUE(report.contains("请改正这些记录的数量或单价，或撤销这些记录，然后重新启动软件")) << report.toStdString();
  EXPECT_FALSE(schema::movement_totals_counted(*old));

  exec_ok(*old, "UPDATE 试剂变动 SET 数量 = 10 WHERE 单号 = '[入]20170301-002'");
  ASSERT_EQ(schema::bring_up_to_date(*old, {.progress = {}, .count_uncounted_totals = true}).status,
            schema::UpgradeStatus::Current);
  EXPECT_TRUE(schema::movement_totals_counted(*old));
  EXPECT_EQ(testing_support::movement_totals_mismatch(*old), "");
  EXPECT_EQ(overview_figure(*old, OverviewFigure::movements(schema::kFlagReceiving, Period::All), kToday, 30),
            1000006.0);
}

}  // namespace
