// The overview's movement figures come from monthly totals that the posting paths keep: after
// receipts, issues, losses, their cancels and edits, and after the upgrade that first fills them,
// each figure must read as the sum over the movements themselves.
#include <gtest/gtest.h>

#include "issuing/issue_data.h"
#include "issuing/loss_data.h"
#include "movements/drawn_movement_data.h"
#include "platform/texts.h"
#include "receiving/receipt_data.h"
#include "receiving/receipt_slip_data.h"
#include "schema/schema.h"
#include "schema/vocabulary.h"
#include "stock/overview_data.h"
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
  void expect_figures_match(const char* when) {
    for (const QString& kind : {schema::kFlagReceiving, schema::kFlagIssuing, schema::kFlagLoss}) {
      for (const Period period : {Period::All, Period::Year, Period::Quarter, Period::Month, Period::Today}) {
        QString sql = QStringLiteral("SELECT COALESCE(SUM(数量 * 单价), 0) FROM 试剂变动 WHERE 变动标志 = ?");
        QVariantList params{kind};
        if (const auto days = period_days(period, kToday)) {
          sql += QStringLiteral(" AND 登记日期 >= ? AND 登记日期 < ?");
          params << platform::sql_date(days->first) << platform::sql_date(days->second);
        }
        const std::optional<double> shown = overview_figure(db(), OverviewFigure::movements(kind, period), kToday, 30);
        ASSERT_TRUE(shown) << when;
        EXPECT_EQ(platform::number_text(*shown), platform::number_text(db().scalar(sql, params).toDouble()))
            << when << ": kind " << kind.toStdString() << ", period " << int(period);
      }
      // The balloon over all time, group by group.
      bool ok = false;
      QStringList balloon, direct;
      for (const GroupFigure& g :
           overview_figure_by_group(db(), OverviewFigure::movements(kind, Period::All), kToday, 30, &ok))
        balloon << g.group + QLatin1Char(':') + platform::number_text(g.value);
      EXPECT_TRUE(ok) << when;
      db().for_each_row(QStringLiteral("SELECT COALESCE(r.组别, ''), SUM(v.数量 * v.单价) FROM 试剂变动 v "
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
  // Movements of a database made before the totals existed, written without them.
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
    exec_ok(db(), "INSERT INTO 试剂变动 (变动标志, 登记日期, 试剂ID, 数量, 单价) VALUES (?, ?, ?, ?, ?)",
            {QString::fromUtf8(r.kind), r.day, reagent_, r.quantity, r.price});
  exec_ok(db(), "INSERT INTO 试剂变动 (变动标志, 试剂ID, 数量, 单价) VALUES ('2', ?, 2, 4)", {reagent_});  // undated
  exec_ok(db(), "DROP TABLE 变动月计");
  exec_ok(db(), "DROP TABLE 变动总计");
  if (db().is_postgresql())
    exec_ok(db(), "UPDATE 数据库版本 SET 版本 = 24");
  else
    exec_ok(db(), "PRAGMA user_version = 24");

  ASSERT_TRUE(schema::upgrade_database(db()));
  EXPECT_EQ(schema::schema_version(db()), schema::latest_version());
  expect_figures_match("after the upgrade");
  EXPECT_EQ(overview_figure(db(), OverviewFigure::movements(schema::kFlagIssuing, Period::All), kToday, 30), 20.5);
}

}  // namespace
