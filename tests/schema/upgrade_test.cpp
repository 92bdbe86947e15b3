#include <gtest/gtest.h>

#include <algorithm>

#include "core/connection.h"
#include "core/installation.h"
#include "platform/database.h"
#include "schema/schema.h"
#include "schema/tables.h"
#include "support/catalogue.h"
#include "support/fixture.h"

using testing_support::AppFixture;

namespace {

using testing_support::index_names;

// Replaced by a later index, or gone with its table.
bool dropped(const schema::Index& i) {
  for (const schema::DroppedIndex& d : schema::dropped_indexes())
    if (qstrcmp(d.name, i.name) == 0) return true;
  const schema::Table* t = schema::find_table(QString::fromUtf8(i.table));
  return t && !schema::table_at(*t, schema::latest_version());
}

// The first column of each index of the table with its collation.
QStringList leading_columns(platform::Database& db, const QString& table) {
  return testing_support::index_leading_columns(db, table);
}

}  // namespace

class SchemaUpgradeTest : public AppFixture {};

TEST_F(SchemaUpgradeTest, NewDatabaseIsAtTheLatestVersionWithEveryIndex) {
  EXPECT_EQ(schema::schema_version(db()), schema::latest_version());
  const QStringList names = index_names(db());
  for (const schema::Index& i : schema::indexes()) EXPECT_EQ(names.contains(i.name), !dropped(i)) << i.name;
}

TEST_F(SchemaUpgradeTest, ReplacedIndexesAreDroppedByTheirStep) {
  // A database of the version before the first replacement, with the indexes it had then.
  int before = schema::latest_version();
  for (const schema::DroppedIndex& d : schema::dropped_indexes()) {
    for (const schema::Index& i : schema::indexes()) {
      if (qstrcmp(d.name, i.name) != 0) continue;
      QString sql = QStringLiteral("CREATE INDEX %1 ON %2(%3)").arg(i.name, i.table, i.columns);
      if (i.where) sql += QStringLiteral(" WHERE ") + QString::fromUtf8(i.where);
      ASSERT_TRUE(db().exec(sql)) << i.name;
    }
    before = std::min(before, d.since - 1);
  }
  ASSERT_FALSE(schema::dropped_indexes().empty());
  ASSERT_TRUE(testing_support::set_schema_version(db(), before));

  platform::Database window_db;
  ASSERT_TRUE(core::open_database_connection(window_db, nullptr));
  EXPECT_EQ(schema::schema_version(window_db), schema::latest_version());
  const QStringList names = index_names(window_db);
  for (const schema::Index& i : schema::indexes()) EXPECT_EQ(names.contains(i.name), !dropped(i)) << i.name;
}

TEST_F(SchemaUpgradeTest, DatabaseMadeBeforeAnIndexReceivesItOnOpen) {
  // A database as the first version left it: version 0 (never set) and only the first indexes.
  QStringList later;
  for (const schema::Index& i : schema::indexes())
    if (i.since > 1 && !dropped(i)) later << QString::fromUtf8(i.name);
  ASSERT_FALSE(later.isEmpty());
  for (const QString& name : later) ASSERT_TRUE(db().exec(QStringLiteral("DROP INDEX ") + name));
  ASSERT_TRUE(testing_support::set_schema_version(db(), 0));

  platform::Database window_db;
  ASSERT_TRUE(core::open_database_connection(window_db, nullptr));
  EXPECT_EQ(schema::schema_version(window_db), schema::latest_version());
  const QStringList now = index_names(window_db);
  for (const QString& name : later) EXPECT_TRUE(now.contains(name)) << name.toStdString();
  // Opening again changes nothing and fails nothing.
  EXPECT_TRUE(schema::upgrade_database(window_db));
  EXPECT_EQ(index_names(window_db).size(), now.size());
}

TEST_F(SchemaUpgradeTest, TheReagentsSortKeyReachesAnOlderDatabaseFilledFromTheNames) {
  // A database of the version before the column, with reagents.
  for (const char* name : {"朱刚", "蔡明", "HIV抗体"})
    ASSERT_TRUE(db().exec("INSERT INTO 试剂信息表 (试剂名称) VALUES (?)", {QString::fromUtf8(name)}));
  ASSERT_TRUE(db().exec("DROP INDEX 试剂信息表_拼音排序"));
  ASSERT_TRUE(db().exec("DROP INDEX 试剂信息表_停用_拼音排序"));
  ASSERT_TRUE(db().exec("ALTER TABLE 试剂信息表 DROP COLUMN 拼音排序"));
  const int since = schema::find_column("试剂信息表", "拼音排序")->since;
  ASSERT_TRUE(testing_support::set_schema_version(db(), since - 1));

  platform::Database window_db;
  ASSERT_TRUE(core::open_database_connection(window_db, nullptr));
  EXPECT_EQ(schema::schema_version(window_db), schema::latest_version());
  const platform::ResultSet rs = window_db.query("SELECT 试剂名称, 拼音排序 FROM 试剂信息表 ORDER BY 拼音排序");
  ASSERT_EQ(rs.size(), 3);
  EXPECT_EQ(QStringList({rs.text(0, 1), rs.text(1, 1), rs.text(2, 1)}),
            QStringList({"HIVkang4ti3", "cai4ming2", "zhu1gang1"}));
  const QStringList names = index_names(window_db);
  EXPECT_TRUE(names.contains("试剂信息表_拼音排序"));
  EXPECT_TRUE(names.contains("试剂信息表_停用_拼音排序"));
  // The step again, as another workstation may run it: the column is kept.
  ASSERT_TRUE(testing_support::set_schema_version(window_db, since - 1));
  EXPECT_TRUE(schema::upgrade_database(window_db));
}

TEST_F(SchemaUpgradeTest, RequestLinesOfAnOlderDatabaseReceiveTheirOrderMarkUnordered) {
  // A database of the version before the mark, with a submitted request's line.
  ASSERT_TRUE(
      db().exec("INSERT INTO 部门订单表 (部门ID, 人员ID, 订单时间, 订单状态, 订单名称) "
                "VALUES (1, 1, '2017-03-05 09:00:00', '已送审', '生化三月')"));
  ASSERT_TRUE(db().exec("INSERT INTO 部门订单明细 (部门订单ID, 试剂ID, 数量) VALUES (1, 3, 4)"));
  ASSERT_TRUE(db().exec("DROP INDEX 部门订单明细_订单明细ID"));
  ASSERT_TRUE(db().exec("ALTER TABLE 部门订单明细 DROP COLUMN 订单明细ID"));
  const int since = schema::find_column("部门订单明细", "订单明细ID")->since;
  ASSERT_TRUE(testing_support::set_schema_version(db(), since - 1));

  platform::Database window_db;
  ASSERT_TRUE(core::open_database_connection(window_db, nullptr));
  EXPECT_EQ(schema::schema_version(window_db), schema::latest_version());
  const platform::ResultSet rs = window_db.query("SELECT 数量, 订单明细ID FROM 部门订单明细");
  ASSERT_EQ(rs.size(), 1);
  EXPECT_EQ(rs.number(0, 0), 4.0);
  EXPECT_TRUE(rs.value(0, 1).isNull());  // not ordered: the audit offers it
  // The step again, as another workstation may run it: the column is kept.
  ASSERT_TRUE(testing_support::set_schema_version(window_db, since - 1));
  EXPECT_TRUE(schema::upgrade_database(window_db));
  EXPECT_TRUE(schema::column_exists(window_db, "部门订单明细", "订单明细ID"));
}

TEST_F(SchemaUpgradeTest, FailedStepLeavesTheVersionAndTheWindowStillOpens) {
  // A database of an older layout lacks a table an index needs: the step fails as a whole.
  ASSERT_TRUE(db().exec(QStringLiteral("DROP TABLE 记录点名称")));
  for (const schema::Index& i : schema::indexes())
    if (i.since > 1) {
      ASSERT_TRUE(db().exec(QStringLiteral("DROP INDEX IF EXISTS ") + QString::fromUtf8(i.name)));
    }
  ASSERT_TRUE(testing_support::set_schema_version(db(), 1));

  platform::Database window_db;
  EXPECT_TRUE(core::open_database_connection(window_db, nullptr));
  EXPECT_EQ(schema::schema_version(window_db), 1);
  EXPECT_FALSE(index_names(window_db).contains("试剂变动_认领部门_nocase"));
  EXPECT_EQ(window_db.transaction_depth(), 0);
}

TEST_F(SchemaUpgradeTest, AWidenedTextColumnTakesItsNewWidthOnTheServer) {
  if (!testing_support::on_postgresql()) GTEST_SKIP() << "SQLite texts have no width";
  // Columns as databases before their step made them: a department issue line's batch, an order
  // line's invoice and batch.
  const struct {
    int before;
    QString table, column;
  } widened[] = {{14, "部门试剂变动", "批号"}, {28, "订单明细", "发票号"}, {28, "订单明细", "批号"}};
  for (const auto& w : widened) {
    SCOPED_TRACE(w.column.toStdString() + " of " + w.table.toStdString());
    ASSERT_TRUE(db().exec(QStringLiteral("ALTER TABLE %1 ALTER COLUMN %2 TYPE VARCHAR(20)").arg(w.table, w.column)));
    ASSERT_TRUE(testing_support::set_schema_version(db(), w.before));
    const QString text(schema::find_column(w.table, w.column)->width, QLatin1Char('B'));
    const QString insert = QStringLiteral("INSERT INTO %1 (%2) VALUES (?)").arg(w.table, w.column);
    ASSERT_FALSE(db().exec(insert, {text}));

    platform::Database window_db;
    ASSERT_TRUE(core::open_database_connection(window_db, nullptr));
    EXPECT_EQ(schema::schema_version(window_db), schema::latest_version());
    EXPECT_TRUE(window_db.exec(insert, {text}));
    EXPECT_FALSE(window_db.exec(insert, {text + "B"}));
  }
}

TEST_F(SchemaUpgradeTest, TheServersDateFunctionsAreMadeAnewByTheirStep) {
  if (!testing_support::on_postgresql()) GTEST_SKIP() << "SQLite's functions live in the program";
  // A database of the version before, with functions unlike today's.
  ASSERT_TRUE(db().exec("CREATE OR REPLACE FUNCTION month(text) RETURNS integer LANGUAGE sql IMMUTABLE "
                        "AS $$SELECT 0$$"));
  ASSERT_TRUE(testing_support::set_schema_version(db(), 17));

  platform::Database window_db;
  ASSERT_TRUE(core::open_database_connection(window_db, nullptr));
  EXPECT_EQ(schema::schema_version(window_db), schema::latest_version());
  EXPECT_EQ(window_db.scalar("SELECT month(?)", {"2016-12-31 23:59:59"}).toInt(), 12);
}

// Every column a deletion asks (a name kept as written it does not) leads an index of its comparison.
TEST_F(SchemaUpgradeTest, ReferenceChecksHaveIndexesOfTheirComparison) {
  for (const schema::Table& t : schema::tables()) {
    if (t.dropped != 0) continue;
    for (const schema::Column& c : t.columns) {
      if (c.refers == schema::Target::None || c.on_delete == schema::OnDelete::ShownDeleted) continue;
      const QString table = QString::fromUtf8(t.name);
      const QString wanted =
          QString::fromUtf8(c.name) +
          (c.type == schema::ColumnType::Text ? QStringLiteral(" NOCASE") : QStringLiteral(" BINARY"));
      EXPECT_TRUE(leading_columns(db(), table).contains(wanted)) << (table + "." + wanted).toStdString();
    }
  }
}

TEST(SchemaTexts, WidthsRefuseLongerTexts) {
  struct Case {
    const char* table;
    const char* column;
    QVariant value;
    bool fits;
  };
  const Case cases[] = {
      {"用户操作信息", "操作事项", QString(100, 'x'), true},
      {"用户操作信息", "操作事项", QString(101, 'x'), false},
      {"用户操作信息", "计算机名", QString(13, 'x'), false},
      {"试剂变动", "最高温", QString(10, 'x'), true},
      {"试剂变动", "最高温", QString(11, 'x'), false},
      {"试剂变动", "记录仪文件", QString(201, 'x'), false},
      {"试剂信息表", "试剂名称", QString(255, QChar(0x8BD5)), true},
      {"试剂信息表", "试剂名称", QString(5000, 'x'), false},
      {"试剂变动", "批号", QString(256, 'x'), false},
      {"供应商", "停用", QStringLiteral("使用中"), true},
      {"试剂信息表", "数量", QString(5000, '1'), false},  // no such column: refused
      {"试剂信息表", "下限", 1e20, true},                  // numbers have no width
      {"试剂信息表", "试剂名称", QVariant(), true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(schema::texts_fit(c.table, {c.column}, {c.value}), c.fits) << c.table << "." << c.column;
  EXPECT_FALSE(schema::texts_fit("试剂信息表", {"试剂名称", "规格"}, {"a"}));
}
