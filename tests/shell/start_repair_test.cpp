// A start that finds the totals' triggers dropped by another writer and cannot make them again
// and count the totals: it says so, and either leaves the totals marked as not counted (lists
// then read the movements) or, when it cannot even mark them, does not start; nothing half-done
// stays, and the next start tries again.
#include <gtest/gtest.h>

#include <functional>

#include "core/installation.h"
#include "receiving/receipt_data.h"
#include "schema/schema.h"
#include "schema/totals.h"
#include "shell/first_password_window.h"
#include "shell/start.h"
#include "shell/start_fixture.h"
#include "stock/overview_data.h"
#include "support/catalogue.h"
#include "support/fixture.h"
#include "support/store_seed.h"

using testing_support::exec_ok;

namespace {

const QString kNotCounted = QStringLiteral(
    "试剂变动的金额合计未能重新统计，试剂信息一览暂时不能显示变动金额。请稍后重新启动软件，金额合计即重新统计。");
const QString kNotStarted =
    QStringLiteral("试剂变动的金额合计未能重新统计，软件不能启动，软件数据库未作改动。请稍后重新启动软件。");

// Every row of the totals but the mark of totals not counted.
QString totals_rows(const platform::Database& db) {
  QString out;
  for (const schema::MovementTotals& t : schema::movement_totals())
    out += t.table + QLatin1Char(':') +
           testing_support::joined_texts(
               db, QStringLiteral("SELECT %1 || '|' || 金额 || '|' || 笔数 FROM %2 WHERE NOT (变动标志 = '' AND %3) "
                                  "ORDER BY %1")
                       .arg(QString(t.columns).replace(QStringLiteral(", "), QStringLiteral(" || '|' || ")), t.table,
                            t.columns.contains(QStringLiteral("月份")) ? QStringLiteral("月份 = '未计'")
                                                                       : QStringLiteral("false"))) +
           QLatin1Char('\n');
  return out;
}

class StartRepairTest : public testing_support::StartFixture {
 protected:
  // As another writer drops it: the start finds the totals' triggers no longer whole.
  void drop_totals_trigger() {
    exec_ok(db(),
            testing_support::on_postgresql() ? "DROP TRIGGER 试剂变动_计总 ON 试剂变动" : "DROP TRIGGER 试剂变动_计入");
  }
  void move(const QDate& day, double quantity, double price) {
    exec_ok(
        db(),
        "INSERT INTO 试剂变动 (变动标志, 登记日期, 试剂ID, 认领部门, 数量, 单价) VALUES ('1', ?, ?, '检验科', ?, ?)",
        {day, reagent_, quantity, price});
  }
  void add_reagent() {
    exec_ok(db(), "INSERT INTO 试剂信息表 (试剂名称, 拼音代码, 组别) VALUES ('丙', 'B', '生化')");
    reagent_ = db().scalar("SELECT MAX(试剂ID) FROM 试剂信息表").toLongLong();
  }
  // The program as the keeper starts it on a new store, left at the administrator's first
  // password (the login's first window): whether it got there, and its exit code.
  int start_program(bool goes_on) {
    bool got_there = false;
    if (goes_on)
      desktop->modal_handlers.push_back(
          [&](QDialog& d) { got_there = qobject_cast<shell::FirstPasswordWindow*>(&d) != nullptr; });
    const int code = shell::program_start();
    EXPECT_EQ(got_there, goes_on);
    return code;
  }
  void expect_said(const QString& text) {
    ASSERT_EQ(desktop->messages.size(), 1u);
    EXPECT_EQ(desktop->messages[0].text, text);
    EXPECT_EQ(desktop->messages[0].title, "禾檀软件友情提示：");
    EXPECT_EQ(desktop->messages[0].flags, platform::kIconWarning);
    desktop->messages.clear();
  }

  qint64 reagent_ = 0;
};

// Where the start's repair fails, and what lifts the fault again.
struct RepairFault {
  const char* name;
  bool server_only;
  bool marked;  // whether the totals can still be marked as not counted
  std::function<void()> make, lift;
};

TEST_F(StartRepairTest, ARepairThatFailsSaysSoAndLeavesTheTotalsMarkedOrTheStoreAsItWas) {
  std::unique_ptr<platform::Database> other;
  std::unique_ptr<platform::Transaction> held;
  const auto refuse = [this](const char* table) {
    return [this, table] { ASSERT_TRUE(testing_support::refuse_inserts(db(), QString::fromUtf8(table))); };
  };
  const auto allow = [this](const char* table) {
    return [this, table] { ASSERT_TRUE(testing_support::allow_inserts(db(), QString::fromUtf8(table))); };
  };
  const RepairFault faults[] = {
      {"a reagent's totals refused", false, true, refuse("试剂变动总计"), allow("试剂变动总计")},
      {"a department's month refused", false, true, refuse("变动部门月计"), allow("变动部门月计")},
      {"the months' totals and their mark refused", false, false, refuse("试剂变动月计"), allow("试剂变动月计")},
      {"the write lock held by another workstation", false, false,
       [&] {
         other = open_second_connection();
         held = std::make_unique<platform::Transaction>(*other, platform::unchecked());
         ASSERT_TRUE(held->active());
       },
       [&] {
         held.reset();
         other.reset();
       }},
      // Another program's function under the name the triggers' own takes.
      {"the triggers' function name taken", true, true,
       [this] {
         exec_ok(db(), "DROP FUNCTION 试剂变动_计总 CASCADE");
         exec_ok(db(), "CREATE FUNCTION 试剂变动_计总() RETURNS integer LANGUAGE sql AS 'SELECT 1'");
       },
       [this] { exec_ok(db(), "DROP FUNCTION 试剂变动_计总()"); }},
  };
  for (const RepairFault& f : faults) {
    SCOPED_TRACE(f.name);
    if (f.server_only && !testing_support::on_postgresql()) continue;
    use_database_at_version(schema::latest_version());
    add_reagent();
    move(QDate(2017, 3, 1), 2, 3);
    drop_totals_trigger();
    // Not counted while the trigger was away: a recount half done would show.
    move(QDate(2017, 3, 2), 5, 7);
    f.make();
    const QString totals = totals_rows(db());
    const QString triggers = testing_support::movement_triggers(db());

    if (f.marked) {
      EXPECT_EQ(start_program(true), 0);
      expect_said(kNotCounted);
      EXPECT_FALSE(schema::movement_totals_counted(db()));
      // Read from the movements, not from the totals that miss the second one.
      EXPECT_EQ(stock::overview_figure(db(), stock::OverviewFigure::movements("1", stock::Period::All),
                                       QDate(2017, 3, 11), 30),
                41.0);
      // The triggers whole where they could be made, so that no posting goes uncounted meanwhile.
      if (!f.server_only) {
        EXPECT_TRUE(schema::totals_triggers_intact(db()));
      }
    } else {
      EXPECT_EQ(start_program(false), 1);
      expect_said(kNotStarted);
      EXPECT_TRUE(schema::movement_totals_counted(db()));
      EXPECT_EQ(testing_support::movement_triggers(db()), triggers);
    }
    EXPECT_EQ(totals_rows(db()), totals);

    f.lift();
    EXPECT_EQ(start_program(true), 0);
    EXPECT_TRUE(desktop->messages.empty()) << desktop->last_message().toStdString();
    EXPECT_TRUE(schema::totals_triggers_intact(db()));
    EXPECT_TRUE(schema::movement_totals_counted(db()));
    EXPECT_EQ(testing_support::movement_totals_mismatch(db()), "");
    desktop->messages.clear();
  }
}

// A store of version 27 holding a line beyond what a total can count, upgraded, whose trigger
// another writer then dropped: the start makes the triggers again and keeps the totals marked.
TEST_F(StartRepairTest, TheTriggersOfTotalsNotCountedAreMadeAgainAndTheTotalsStayMarked) {
  use_database_at_version(27);
  add_reagent();
  exec_ok(db(),
          "INSERT INTO 试剂变动 (变动标志, 单号, 登记日期, 试剂ID, 数量, 单价) VALUES ('1', '[入]20170301-002', ?, ?, "
          "1000000000, 100000)",
          {QDate(2017, 3, 1), reagent_});
  move(QDate(2017, 3, 11), 2, 3);
  ASSERT_TRUE(core::prepare_installation().ok);
  ASSERT_FALSE(schema::movement_totals_counted(db()));
  drop_totals_trigger();

  const core::StartCheck check = core::prepare_installation();
  EXPECT_TRUE(check.ok);
  EXPECT_TRUE(check.notice.contains("入库单[入]20170301-002 2017-03-01 〖丙〗 数量1000000000 单价100000"))
      << check.notice.toStdString();
  EXPECT_TRUE(schema::totals_triggers_intact(db()));
  EXPECT_FALSE(schema::movement_totals_counted(db()));

  for (int i = 0; i < 16; ++i) {
    receiving::ReceiptLine line;
    line.slip_number = QStringLiteral("[入]20170311-%1").arg(i + 1, 3, 10, QLatin1Char('0'));
    line.receiving_date = QDate(2017, 3, 11);
    line.reagent_id = reagent_;
    line.batch = QStringLiteral("B%1").arg(i);
    line.expiry = QDate(2018, 3, 11);
    line.quantity = i + 1;
    line.price = 2.5;
    line.operator_id = 1;
    ASSERT_TRUE(receiving::save_receipt(db(), line, QStringLiteral("入库[丙]")).ok()) << i;
  }
  EXPECT_FALSE(schema::movement_totals_counted(db()));
  EXPECT_TRUE(schema::totals_triggers_intact(db()));

  // Once the line is mended the next start counts them.
  exec_ok(db(), "UPDATE 试剂变动 SET 数量 = 10 WHERE 单号 = '[入]20170301-002'");
  const core::StartCheck mended = core::prepare_installation();
  EXPECT_TRUE(mended.ok);
  EXPECT_EQ(mended.notice, "");
  EXPECT_TRUE(schema::movement_totals_counted(db()));
  EXPECT_EQ(testing_support::movement_totals_mismatch(db()), "");
}

}  // namespace
