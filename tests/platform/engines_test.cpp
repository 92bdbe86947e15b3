// What every data module relies on, on whichever engine the run uses: the same values, keys,
// comparisons, date functions and transactions.
#include <gtest/gtest.h>

#include "platform/database.h"
#include "support/fixture.h"

namespace {

class EnginesTest : public testing_support::AppFixture {};

TEST_F(EnginesTest, ValuesReadAlikeWhateverTheColumnsType) {
  const auto rs = db().query(
      "SELECT 1 AS n, CAST(NULL AS INTEGER) AS none, 2.5 AS x, 'a' AS t, count(*) AS c, 1 < 2 AS yes, ID "
      "FROM 用户名称及权限 GROUP BY ID");
  ASSERT_EQ(rs.size(), 1);
  EXPECT_EQ(rs.value(0, "n").typeId(), QMetaType::LongLong);
  EXPECT_EQ(rs.value(0, "c").typeId(), QMetaType::LongLong);
  EXPECT_EQ(rs.value(0, "yes"), QVariant(qint64(1)));
  EXPECT_EQ(rs.value(0, "x").typeId(), QMetaType::Double);
  EXPECT_EQ(rs.text(0, "none"), "");
  EXPECT_EQ(rs.integer(0, "none"), 0);
  EXPECT_EQ(rs.text(0, "t"), "a");
  EXPECT_EQ(rs.integer(0, "ID"), 1);  // whatever letter case the engine reports the name in
  bool read = false;
  db().for_each_row("SELECT CAST(NULL AS INTEGER), 7", {}, [&](const platform::Row& row) {
    EXPECT_TRUE(row.is_null(0));
    EXPECT_EQ(row.text(0), "");
    EXPECT_EQ(row.integer(1), 7);
    read = true;
  });
  EXPECT_TRUE(read);
}

TEST_F(EnginesTest, BoundValuesAndTextsReadAlikeWhateverTheColumnsType) {
  // A question mark inside quotes is text, not a value to bind.
  const platform::TextTable t = db().text_rows(
      "SELECT 'a?b', CAST(? AS INTEGER) + 1, CAST(? AS REAL) * 2, ?, CAST(NULL AS TEXT), SUM(ID) FROM 用户名称及权限 "
      "WHERE ID = ?",
      {qint64(41), 0.25, QStringLiteral("文字"), qint64(1)});
  ASSERT_EQ(t.size(), 1);
  EXPECT_EQ(t.text(0, 0), "a?b");
  EXPECT_EQ(t.text(0, 1), "42");
  EXPECT_EQ(t.text(0, 2), "0.5");
  EXPECT_EQ(t.number(0, 2), 0.5);
  EXPECT_EQ(t.text(0, 3), "文字");
  EXPECT_EQ(t.text(0, 4), "");
  EXPECT_EQ(t.number(0, 5), 1);
  // A failed read says so and the next one still runs.
  bool ok = true;
  db().text_rows("SELECT no_such_column FROM 用户名称及权限", {}, &ok);
  EXPECT_FALSE(ok);
  EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM 用户名称及权限 WHERE ID = ?", {qint64(1)}).toLongLong(), 1);
}

TEST_F(EnginesTest, KeysComeInTheReadsOrderPlannedOnceOrNot) {
  for (const int n : {1, 2, 3})
    ASSERT_TRUE(
        db().exec("INSERT INTO 试剂基础设置 (FID, 内容, 序号) VALUES ('990', ?, ?)", {QString::number(n), 4 - n}));
  const QString sql = "SELECT 试剂基础设置ID FROM 试剂基础设置 WHERE FID = ? ORDER BY 序号";
  const std::vector<qint64> all = db().keys(sql, {QStringLiteral("990")});
  ASSERT_EQ(all.size(), 3u);
  EXPECT_GT(all[0], all[1]);
  EXPECT_GT(all[1], all[2]);
  EXPECT_EQ(db().keys(platform::Database::plan_once(sql), {QStringLiteral("990")}), all);
  bool ok = false;
  EXPECT_TRUE(db().keys(sql, {QStringLiteral("991")}, &ok).empty());
  EXPECT_TRUE(ok);
  EXPECT_TRUE(db().keys("SELECT nothing FROM 试剂基础设置", {}, &ok).empty());
  EXPECT_FALSE(ok);
}

TEST_F(EnginesTest, NewKeysAreTheInsertsOwnAndAKeyWrittenByHandIsNeverGivenAgain) {
  const qint64 first = db().insert("INSERT INTO 供应商 (名称) VALUES (?)", {"甲"});
  ASSERT_GT(first, 0);
  EXPECT_EQ(db().changes(), 1);
  ASSERT_TRUE(db().exec("INSERT INTO 供应商 (供应商ID, 名称) VALUES (?, ?)", {first + 10, "乙"}));
  const qint64 next = db().insert("INSERT INTO 供应商 (名称) VALUES (?)", {"丙"});
  EXPECT_GT(next, first + 10);
  EXPECT_EQ(db().insert("INSERT INTO 供应商 (供应商ID, 名称) VALUES (?, ?)", {next + 5, "丁"}), next + 5);
  EXPECT_GT(db().insert("INSERT INTO 供应商 (名称) VALUES (?)", {"戊"}), next + 5);
  EXPECT_EQ(db().insert("INSERT INTO 供应商 (供应商ID, 名称) VALUES (?, ?)", {first, "重复"}), -1);
}

TEST_F(EnginesTest, NamesAndLikeIgnoreLetterCaseAndTextsSortByCode) {
  for (const char* name : {"abd", "Abc", "B", "试剂"})
    ASSERT_GT(db().insert("INSERT INTO 试剂信息表 (试剂名称) VALUES (?)", {QString::fromUtf8(name)}), 0);
  EXPECT_EQ(db().scalar("SELECT count(*) FROM 试剂信息表 WHERE 试剂名称 LIKE ? ESCAPE '\\'",
                        {platform::like_contains_pattern("AB")})
                .toInt(),
            2);
  EXPECT_EQ(db().scalar("SELECT count(*) FROM 试剂信息表 WHERE 试剂名称 LIKE ? ESCAPE '\\'",
                        {platform::like_contains_pattern("b_")})
                .toInt(),
            0);
  // Patterns in the statement's own text, and patterns without Latin letters, after and before
  // the same statement with them.
  EXPECT_EQ(db().scalar("SELECT count(*) FROM 试剂信息表 WHERE 试剂名称 LIKE 'ab%'").toInt(), 2);
  for (const auto& [pattern, found] : {std::pair{"试", 1}, std::pair{"A", 2}, std::pair{"剂", 1}, std::pair{"%", 0}})
    EXPECT_EQ(db().scalar("SELECT count(*) FROM 试剂信息表 WHERE 试剂名称 LIKE ? ESCAPE '\\'",
                          {platform::like_contains_pattern(QString::fromUtf8(pattern))})
                  .toInt(),
              found)
        << pattern;
  // A read gives each run's own rows in each form of LIKE, planned for its values or planned
  // once (also once the server keeps one plan for it).
  const struct {
    const char* sql;
    bool negated;
  } forms[] = {
      {"SELECT count(*) FROM 试剂信息表 WHERE 试剂名称 LIKE ? ESCAPE '\\'", false},
      {"SELECT count(*) FROM 试剂信息表 r WHERE (r.试剂名称 LIKE ? ESCAPE '\\' AND r.试剂ID > 0)", false},
      {"SELECT count(*) FROM 试剂信息表 WHERE 试剂名称 NOT LIKE ? ESCAPE '\\'", true},
      {"SELECT count(*) FROM 试剂信息表 WHERE CASE WHEN 试剂ID > 0 THEN 试剂名称 END LIKE ? ESCAPE '\\'", false},
  };
  for (const auto& form : forms)
    for (const bool once : {true, false})
      for (int round = 0; round < 4; ++round)
        for (const auto& [pattern, found] :
             {std::pair{"A", 2}, std::pair{"试", 1}, std::pair{"c", 1}, std::pair{"%", 0}, std::pair{"b_", 0}})
          EXPECT_EQ(db().scalar(once ? platform::Database::plan_once(form.sql) : QString(form.sql),
                                {platform::like_contains_pattern(QString::fromUtf8(pattern))})
                        .toInt(),
                    form.negated ? 4 - found : found)
              << form.sql << " " << pattern << " once " << once << " round " << round;
  QStringList order;
  db().for_each("SELECT 试剂名称 FROM 试剂信息表 ORDER BY 试剂名称", {},
                [&](const QVector<QVariant>& r) { order << r[0].toString(); });
  EXPECT_EQ(order, (QStringList{"Abc", "B", "abd", "试剂"}));

  ASSERT_GT(db().insert("INSERT INTO 供应商 (名称) VALUES (?)", {"Roche Ltd"}), 0);
  EXPECT_EQ(db().scalar("SELECT count(*) FROM 供应商 WHERE 名称 = ?", {"ROCHE LTD"}).toInt(), 1);
  EXPECT_EQ(db().scalar("SELECT count(*) FROM 供应商 WHERE 名称 LIKE ?", {"roche%"}).toInt(), 1);
  EXPECT_EQ(
      db().scalar(platform::Database::plan_once("SELECT count(*) FROM 供应商 WHERE 名称 LIKE ?"), {"roche%"}).toInt(),
      1);
  EXPECT_EQ(db().scalar("SELECT count(*) FROM 试剂信息表 WHERE 试剂名称 = ? COLLATE NOCASE", {"ABD"}).toInt(), 1);
}

// The server keeps one plan for a marked read by a setting made around each run; the setting
// never outlives the run, also when the read fails inside a transaction, and the failure is told.
TEST_F(EnginesTest, AReadPlannedOnceLeavesTheSessionAsItWas) {
  const bool server = testing_support::on_postgresql();
  // SQLite has no such setting: its reads are planned once anyway.
  const auto setting = [&] {
    return server ? db().scalar("SELECT current_setting('plan_cache_mode')").toString() : QStringLiteral("auto");
  };
  ASSERT_EQ(setting(), "auto");
  const QString share = platform::Database::plan_once("SELECT 10 / CAST(? AS INTEGER)");
  for (int round = 0; round < 7; ++round) EXPECT_EQ(db().scalar(share, {qint64(5)}).toInt(), 2);
  EXPECT_EQ(setting(), "auto");
  {
    platform::Transaction tx(db(), platform::unchecked());
    ASSERT_TRUE(tx.active());
    EXPECT_EQ(db().scalar(share, {qint64(2)}).toInt(), 5);
    EXPECT_EQ(setting(), "auto");
    if (server) {
      EXPECT_FALSE(db().scalar(share, {qint64(0)}).isValid());
      EXPECT_TRUE(db().last_error().contains("division by zero")) << db().last_error().toStdString();
    }
  }
  EXPECT_EQ(setting(), "auto");
  EXPECT_EQ(db().scalar(share, {qint64(10)}).toInt(), 1);
}

TEST_F(EnginesTest, YearAndMonthReadStoredDates) {
  struct Case {
    QVariant stored;
    QString year, month;
  };
  const Case cases[] = {
      {QDate(2017, 3, 11), "2017", "3"},
      {"2016-12-31 23:59:59", "2016", "12"},
      {"24-03-01", "24", "3"},
      {"abcd-12-01", "", "12"},
      {"", "", ""},
      {QVariant(QMetaType::fromType<QString>()), "", ""},
  };
  for (const Case& c : cases) {
    const auto rs = db().query("SELECT year(?), month(?)", {c.stored, c.stored});
    ASSERT_EQ(rs.size(), 1);
    EXPECT_EQ(rs.text(0, 0), c.year) << c.stored.toString().toStdString();
    EXPECT_EQ(rs.text(0, 1), c.month) << c.stored.toString().toStdString();
  }
  ASSERT_TRUE(db().exec("INSERT INTO 试剂变动 (登记日期) VALUES (?)", {QDate(2017, 3, 11)}));
  EXPECT_EQ(db().scalar("SELECT count(*) FROM 试剂变动 WHERE year(登记日期) = ? AND month(登记日期) = ?", {2017, 3})
                .toInt(),
            1);
}

// A writer that goes on after a failed statement: whatever the engine does with the rest, the
// commit never reports as kept what is not there.
TEST_F(EnginesTest, ACommitAfterAFailedStatementNeverClaimsWhatItDidNotKeep) {
  bool committed = false;
  {
    platform::Transaction tx(db(), platform::unchecked());
    ASSERT_TRUE(tx.active());
    ASSERT_GT(db().insert("INSERT INTO 供应商 (名称) VALUES (?)", {"甲"}), 0);
    EXPECT_FALSE(db().exec("INSERT INTO nowhere (x) VALUES (1)"));
    committed = tx.commit();
  }
  EXPECT_EQ(db().transaction_depth(), 0);
  EXPECT_EQ(db().scalar("SELECT count(*) FROM 供应商 WHERE 名称 = ?", {"甲"}).toInt(), committed ? 1 : 0);
  // The connection works on.
  EXPECT_GT(db().insert("INSERT INTO 供应商 (名称) VALUES (?)", {"乙"}), 0);
}

// A write check whose own read failed refused nothing, but on the server that read spoilt the
// transaction: the writer gets none to write in, and the failure is a plain one.
TEST_F(EnginesTest, AWriteCheckWhoseReadFailedHandsOutNoSpoiltTransaction) {
  const bool server = testing_support::on_postgresql();
  class ReadingNowhere final : public platform::Acting {
   public:
    platform::Database::WriteFailure admits(const platform::Database& d) const override {
      d.query("SELECT x FROM nowhere");
      return platform::Database::WriteFailure::None;
    }
  } writer;
  db().set_writer(platform::unchecked());
  {
    platform::Transaction tx(db(), writer);
    EXPECT_EQ(tx.active(), !server);
    if (tx.active()) {
      EXPECT_GT(db().insert("INSERT INTO 供应商 (名称) VALUES (?)", {"甲"}), 0);
      EXPECT_TRUE(tx.commit());
    }
  }
  EXPECT_EQ(db().transaction_depth(), 0);
  EXPECT_EQ(db().write_failure(),
            server ? platform::Database::WriteFailure::Failed : platform::Database::WriteFailure::None);
  EXPECT_EQ(db().scalar("SELECT count(*) FROM 供应商 WHERE 名称 = ?", {"甲"}).toInt(), server ? 0 : 1);
}

// A read that fails comes back, with why, to every FailedReads alive then; reads that go through,
// and failures before or after one lives, leave it as it was.
TEST_F(EnginesTest, FailedReadsHearTheFailuresOfTheirTime) {
  EXPECT_FALSE(db().query("SELECT x FROM nowhere").ok());
  const platform::FailedReads outer(db());
  EXPECT_TRUE(db().query("SELECT count(*) FROM 供应商").ok());
  EXPECT_EQ(outer.why(), platform::ReadFailure::None);
  {
    const platform::FailedReads inner(db());
    bool ok = true;
    db().keys("SELECT x FROM nowhere", {}, &ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(inner.why(), platform::ReadFailure::Failed);
  }
  EXPECT_EQ(outer.why(), platform::ReadFailure::Failed);
  const platform::FailedReads later(db());
  EXPECT_TRUE(db().for_each_row("SELECT count(*) FROM 供应商", {}, [](const platform::Row&) {}));
  EXPECT_EQ(later.why(), platform::ReadFailure::None);
}

TEST_F(EnginesTest, AFailedInnerPartUndoesOnlyItself) {
  platform::Transaction outer(db(), platform::unchecked());
  ASSERT_TRUE(outer.active());
  ASSERT_GT(db().insert("INSERT INTO 供应商 (名称) VALUES (?)", {"前"}), 0);
  {
    platform::Transaction inner(db(), platform::unchecked());
    ASSERT_TRUE(inner.active());
    ASSERT_GT(db().insert("INSERT INTO 供应商 (名称) VALUES (?)", {"内"}), 0);
    EXPECT_FALSE(db().exec("INSERT INTO nowhere (x) VALUES (1)"));
  }
  ASSERT_GT(db().insert("INSERT INTO 供应商 (名称) VALUES (?)", {"后"}), 0);
  ASSERT_TRUE(outer.commit());
  QStringList names;
  db().for_each("SELECT 名称 FROM 供应商 ORDER BY 供应商ID", {}, [&](const QVector<QVariant>& r) { names << r[0].toString(); });
  EXPECT_EQ(names, (QStringList{"前", "后"}));
}

}  // namespace
