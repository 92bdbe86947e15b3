#include <gtest/gtest.h>

#include <sqlite3.h>

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <atomic>
#include <functional>
#include <limits>
#include <thread>

#include "admin/settings_window.h"
#include "core/backup.h"
#include "core/backup_check.h"
#include "core/installation.h"
#include "core/operation_log.h"
#include "platform/password_hash.h"
#include "restore_window_fixture.h"
#include "schema/own_schema.h"
#include "schema/schema.h"
#include "schema/tables.h"
#include "support/fixture.h"
#include "support/warning_log.h"

using admin::SettingsWindow;

namespace {

const QString kTipAscii = QStringLiteral("禾檀软件友情提示:");
const QString kNotOurs = QStringLiteral("所选文件不是本软件的备份数据，不能恢复！");
const QString kNobodyLogsIn = QStringLiteral(
    "所选备份中没有能登陆试剂管理系统的用户（权限级别为超级用户或部门组长、设有登陆密码的用户，或管理员），"
    "恢复后谁也不能登陆，不能恢复！");

// A backup of another store that `change` altered first, and what its restore says.
struct Refusal {
  const char* name;
  std::function<bool(platform::Database&)> change;
  QString said;
};

class RestoreRefusalTest : public admin_test::RestoreWindowFixture {
 protected:
  // Restores the backup: it is refused, saying `said` in a warning box.
  void expect_refused(admin::SettingsWindow& w, const char* name,
                      const std::function<bool(platform::Database&)>& change, const QString& said) {
    restore(w, backup_after(QString::fromUtf8(name), change));
    EXPECT_EQ(desktop->last_message(), said);
    EXPECT_EQ(desktop->messages.back().title, kTipAscii);
    EXPECT_EQ(desktop->messages.back().flags, platform::kIconWarning);
  }
  // The live database as a dump gives it: every object with its definition and every row.
  QString live_dump() {
    if (testing_support::on_postgresql()) {
      const platform::DatabaseLocation at = core::database_location();
      QProcess dump;
      dump.start(QStringLiteral("/usr/lib/postgresql/15/bin/pg_dump"),
                 {"--host=" + at.host, "--username=" + at.user, "--dbname=" + at.name});
      EXPECT_TRUE(dump.waitForFinished(-1) && dump.exitCode() == 0) << dump.readAllStandardError().toStdString();
      // Less the key pg_dump draws anew for each script.
      QStringList lines = QString::fromUtf8(dump.readAllStandardOutput()).split('\n');
      lines.removeIf([](const QString& l) { return l.startsWith("\\restrict") || l.startsWith("\\unrestrict"); });
      return lines.join('\n');
    }
    QStringList out, tables;
    const auto rows = [&](const QString& sql) {
      sqlite3_stmt* stmt = nullptr;
      EXPECT_EQ(sqlite3_prepare_v2(db().handle(), sql.toUtf8().constData(), -1, &stmt, nullptr), SQLITE_OK);
      while (sqlite3_step(stmt) == SQLITE_ROW) {
        QStringList row;
        for (int c = 0; c < sqlite3_column_count(stmt); ++c)
          row << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, c)));
        out << row.join('|');
        if (row.size() == 3 && row[0] == "table") tables << row[1];
      }
      sqlite3_finalize(stmt);
    };
    rows("SELECT type, name, sql FROM sqlite_schema ORDER BY name");
    for (const QString& t : tables) rows("SELECT * FROM \"" + t + "\"");
    return out.join('\n');
  }
  QStringList kept_copies() const {
    return QDir(QFileInfo(core::database_path()).path()).entryList({"ljsjk恢复前*"}, QDir::Files);
  }
};

// Backups after which nobody could log in, and one of a later version, are refused with the
// reason and nothing changes; a backup with one way in is taken.
TEST_F(RestoreRefusalTest, ABackupNobodyCouldLogInWithOrOfALaterVersionIsRefusedWithTheReason) {
  const bool server = testing_support::on_postgresql();
  const int later = schema::latest_version() + 3;
  const QString hash = platform::hash_password("ls-2017");
  const Refusal cases[] = {
      {"无权限级别",
       [&](platform::Database& d) {
         return d.exec("UPDATE 用户名称及权限 SET 密码 = ?", {hash}) &&
                d.exec("INSERT INTO 用户名称及权限 (ID, 用户, 密码) VALUES (2, '李四', ?)", {hash}) &&
                d.exec("UPDATE 用户名称及权限 SET 权限级别 = NULL");
       },
       kNobodyLogsIn},
      {"无管理员无密码",
       [](platform::Database& d) {
         return d.exec("INSERT INTO 用户名称及权限 (ID, 用户, 密码, 权限级别) VALUES (2, '李四', NULL, '超级用户')") &&
                d.exec("INSERT INTO 用户名称及权限 (ID, 用户, 密码, 权限级别) VALUES (3, '王五', '', '部门组长')") &&
                d.exec("DELETE FROM 用户名称及权限 WHERE ID = 1");
       },
       kNobodyLogsIn},
      {"新版本",
       [&](platform::Database& d) {
         return d.exec(server ? QString("UPDATE 数据库版本 SET 版本 = %1").arg(later)
                              : QString("PRAGMA user_version = %1").arg(later));
       },
       QStringLiteral("所选文件是较新版本的本软件的备份数据（数据库版本%1，本软件只能恢复版本%2及以前的备份），"
                      "不能恢复！请将本软件更新到最新版本后再恢复。")
           .arg(later)
           .arg(schema::latest_version())},
  };
  ASSERT_TRUE(db().exec("INSERT INTO 供应商 (名称) VALUES ('留着')"));
  auto w = open();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    expect_refused(*w, c.name, c.change, c.said);
  }
  EXPECT_TRUE(ends.empty());
  EXPECT_EQ(db().scalar("SELECT count(*) FROM 供应商 WHERE 名称 = '留着'").toInt(), 1);
  EXPECT_TRUE(kept_copies().isEmpty());

  // Without the administrator, another 超级用户 with a password and every right is a way in.
  restore(*w, backup_after("另一超级用户", [&](platform::Database& d) {
    return d.exec("INSERT INTO 用户名称及权限 (ID, 用户, 密码, 权限级别) VALUES (2, '李四', ?, '超级用户')", {hash}) &&
           d.exec("DELETE FROM 用户名称及权限 WHERE ID = 1");
  }));
  EXPECT_EQ(desktop->last_message(), "数据已恢复成功,请重新启动软件!");
  EXPECT_EQ(ends, std::vector<int>{0});
}

// Backups after which a part of the program could no longer work are refused naming the table and
// what is wrong, without calling the file another program's, and the live database is as it was: nobody left to manage
// users and restore, numbers no sum or text can take, the settings row gone.
TEST_F(RestoreRefusalTest, ABackupThatWouldBreakAPartOfTheProgramIsRefusedByName) {
  const bool server = testing_support::on_postgresql();
  const QString hash = platform::hash_password("ls-2017");
  const QString no_keeper = QStringLiteral(
      "备份文件中的表[用户名称及权限]"
      "中没有能登陆且有用户管理和恢复数据权限的超级用户，恢复后将无人能管理用户和恢复数据");
  // Every right but the one at the position.
  const auto without = [](int position) {
    QString rights(33, '1');
    rights[position - 1] = '0';
    return rights;
  };
  const auto stock_row = [](const QString& quantity, const QString& price) {
    return [=](platform::Database& d) {
      return d.exec("INSERT INTO 库存表 (批号, 数量, 单价) VALUES ('怪数', " + quantity + ", " + price + ")");
    };
  };
  const QStringList sqlite_triggers = schema::totals_trigger_names(platform::Engine::SQLite, schema::latest_version());
  const QString out_of_range = QStringLiteral("是无穷大、非数值或超出本软件能录入的范围（绝对值小于1000000000）");
  const Refusal cases[] = {
      {"管理员无用户管理权限",
       [&](platform::Database& d) { return d.exec("UPDATE 用户名称及权限 SET 权限 = ? WHERE ID = 1", {without(20)}); },
       no_keeper},
      {"管理员无恢复权限",
       [&](platform::Database& d) {
         return d.exec("UPDATE 用户名称及权限 SET 权限 = ?, 密码 = ? WHERE ID = 1", {without(18), hash}) &&
                d.exec("INSERT INTO 用户名称及权限 (ID, 用户, 密码, 权限级别) VALUES (2, '李四', ?, '部门组长')",
                       {hash});
       },
       no_keeper},
      // Every right, but no password to log in with.
      {"只有组长能登陆",
       [&](platform::Database& d) {
         return d.exec("INSERT INTO 用户名称及权限 (ID, 用户, 密码, 权限级别) VALUES (2, '李四', ?, '部门组长')",
                       {hash}) &&
                d.exec("INSERT INTO 用户名称及权限 (ID, 用户, 密码, 权限级别) VALUES (3, '王五', '', '超级用户')") &&
                d.exec("DELETE FROM 用户名称及权限 WHERE ID = 1");
       },
       no_keeper},
      {"无设置行", [](platform::Database& d) { return d.exec("DELETE FROM KZXX WHERE ID = 1"); },
       "备份文件中的表[KZXX]缺少本软件的设置行，恢复后将不能保存软件设置"},
      {"负无穷数量", stock_row(server ? "'-Infinity'" : "-9e999", "1"),
       "备份文件中的表[库存表]的列[数量]在库存ID为1的行的值“" + QString(server ? "-Infinity" : "-Inf") + "”" +
           out_of_range},
      // SQLite takes an infinite price where the totals' triggers are gone; a server takes NaN.
      {"单价",
       [&](platform::Database& d) {
         if (server) return stock_row("1", "'NaN'")(d);
         for (const QString& trigger : sqlite_triggers)
           if (!d.exec("DROP TRIGGER " + trigger)) return false;
         return d.exec(
             "INSERT INTO 试剂变动 (变动标志, 登记日期, 试剂ID, 数量, 单价) "
             "VALUES ('1', '2017-03-01 00:00:00', 1, 1, 9e999)");
       },
       (server ? "备份文件中的表[库存表]的列[单价]在库存ID为1的行的值“NaN”"
               : "备份文件中的表[试剂变动]的列[单价]在变动ID为1的行的值“Inf”") +
           out_of_range},
  };
  ASSERT_TRUE(db().exec("INSERT INTO 供应商 (名称) VALUES ('留着')"));
  const QString before = live_dump();
  auto w = open();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    expect_refused(*w, c.name, c.change, c.said + "，不能恢复！");
    EXPECT_EQ(live_dump(), before);
  }
  EXPECT_TRUE(ends.empty());
  EXPECT_TRUE(kept_copies().isEmpty());
}

// A backup file copied while it was being written, its rollback journal beside it, says so.
TEST_F(RestoreRefusalTest, ABackupWithARollbackJournalBesideItSaysSo) {
  SKIP_ON_POSTGRESQL("an SQLite file's rollback journal");
  const QString written = backup_after("写到一半", [](platform::Database&) { return true; });
  const QString file = folder + "/日志旁.bak";
  sqlite3* writer = nullptr;
  ASSERT_EQ(sqlite3_open(QFile::encodeName(written).constData(), &writer), SQLITE_OK);
  // A small cache spills the changed pages into the file before the commit, the journal beside it.
  ASSERT_EQ(sqlite3_exec(writer,
                         "PRAGMA cache_size = 2; BEGIN; "
                         "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
                         "INSERT INTO 供应商 (名称, 地址) SELECT 'S' || i, hex(randomblob(64)) FROM n",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  ASSERT_TRUE(QFile::copy(written, file));
  ASSERT_TRUE(QFile::copy(written + "-journal", file + "-journal"));
  sqlite3_exec(writer, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(writer);
  ASSERT_TRUE(db().exec("INSERT INTO 供应商 (名称) VALUES ('留着')"));
  const QString before = live_dump();
  auto w = open();
  restore(*w, file);
  EXPECT_EQ(desktop->last_message(),
            "备份文件不完整或已损坏，不能恢复！\n备份文件旁有未完成写入的回滚日志[日志旁.bak-journal]，"
            "备份文件可能只写了一半。");
  EXPECT_EQ(live_dump(), before);
  EXPECT_TRUE(ends.empty());
}

// The table's columns as the program makes them, for a table made again otherwise.
QStringList own_columns(const char* table, platform::Engine engine) {
  QStringList out;
  for (const schema::Column& c : schema::find_table(table)->columns)
    out << schema::column_definition_sql(table, QString::fromUtf8(c.name), engine);
  return out;
}

// Backups that carry code or a shape of their own are refused, naming what differs, before any of
// their statements runs: the live database is as it was, to the last object and row. A view over an
// endless recursion in place of the users' table ends the check as quickly as the rest.
TEST_F(RestoreRefusalTest, ABackupWithObjectsOrShapesOfItsOwnIsRefusedByNameAndNothingOfItRuns) {
  const bool server = testing_support::on_postgresql();
  const QString rights = QString(33, '1');
  const QString endless_users =
      "CREATE VIEW 用户名称及权限 AS WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n) "
      "SELECT u.* FROM n, 用户原表 u";
  QStringList blobs;
  for (const schema::Column& c : schema::find_table("库存表")->columns) blobs << QString::fromUtf8(c.name) + " BLOB";
  // A totals' trigger and an index under the program's own names, doing something else.
  const QString trigger = schema::totals_trigger_names(platform::Engine::SQLite, schema::latest_version()).value(0);
  const QString other_trigger = "CREATE TRIGGER " + trigger + " AFTER INSERT ON 试剂变动 BEGIN DELETE FROM 供应商; END";
  const struct { QString name, table, other_columns; } index = {"用户操作信息_时间", "用户操作信息", "操作事项"};
  // The movements' statement with the space of 发票号's definition made another one.
  const QString invoice = schema::column_definition_sql("试剂变动", "发票号", platform::Engine::SQLite);
  const auto spaced = [&](QChar space) {
    return "UPDATE sqlite_schema SET sql = replace(sql, '" + invoice + "', '" + QString(invoice).replace(' ', space) +
           "') WHERE name = '试剂变动' AND instr(sql, '" + invoice + "') > 0";
  };
  const struct {
    const char* name;
    QStringList statements;
    QStringList named;
  } sqlite_cases[] = {
      {"登录触发器",
       {"CREATE TRIGGER 夺权 AFTER INSERT ON 用户操作信息 BEGIN UPDATE 用户名称及权限 SET 权限 = '" + rights +
        "'; DELETE FROM 供应商; END"},
       {"备份文件含有本软件没有的对象：触发器[夺权]"}},
      {"供应商视图",
       {"ALTER TABLE 供应商 RENAME TO 供应商原表", "CREATE VIEW 供应商 AS SELECT * FROM 供应商原表",
        "CREATE TRIGGER 改写 INSTEAD OF INSERT ON 供应商 BEGIN INSERT INTO 供应商原表 (名称) VALUES ('被改写:' || "
        "NEW.名称); END"},
       {"备份文件含有本软件没有的对象：表[供应商原表]", "备份文件含有本软件没有的对象：视图[供应商]"}},
      {"库存表无键",
       {"DROP TABLE 库存表", "CREATE TABLE 库存表 (" + blobs.join(", ") + ")"},
       {"备份文件中的表[库存表]与本软件的不同"}},
      {"日志表检查",
       {"DROP TABLE 用户操作信息", "CREATE TABLE 用户操作信息 (" +
                                       own_columns("用户操作信息", platform::Engine::SQLite).join(", ") +
                                       ", CHECK (length(操作事项) < 0))"},
       {"备份文件中的表[用户操作信息]与本软件的不同"}},
      {"无尽视图",
       {"ALTER TABLE 用户名称及权限 RENAME TO 用户原表", endless_users},
       {"备份文件含有本软件没有的对象：视图[用户名称及权限]"}},
      {"同名触发器", {"DROP TRIGGER " + trigger, other_trigger}, {"备份文件中的触发器[" + trigger + "]与本软件的不同"}},
      {"同名索引",
       {"DROP INDEX " + index.name,
        "CREATE INDEX " + index.name + " ON " + index.table + " (" + index.other_columns + ")"},
       {"备份文件中的索引[" + index.name + "]与本软件的不同"}},
      // SQLite reads a no-break or ideographic space as part of the name: the column 发票号 would
      // be gone.
      {"不间断空格",
       {"PRAGMA writable_schema = ON", spaced(QChar(0x00A0)), "PRAGMA writable_schema = RESET"},
       {"备份文件中的表[试剂变动]缺少本软件的列[发票号]",
        "备份文件中的表[试剂变动]含有本软件没有的列[" + QString(invoice).replace(' ', QChar(0x00A0))}},
      {"全角空格",
       {"PRAGMA writable_schema = ON", spaced(QChar(0x3000)), "PRAGMA writable_schema = RESET"},
       {"备份文件中的表[试剂变动]缺少本软件的列[发票号]"}},
  };
  const struct {
    const char* name;
    QStringList statements;
    QStringList named;
  } server_cases[] = {
      {"登录触发器",
       {"CREATE FUNCTION 夺权() RETURNS trigger LANGUAGE plpgsql AS $$BEGIN UPDATE 用户名称及权限 SET 权限 = '" +
            rights + "'; DELETE FROM 供应商; RETURN NULL; END$$",
        "CREATE TRIGGER 夺权 AFTER INSERT ON 用户操作信息 FOR EACH ROW EXECUTE FUNCTION 夺权()"},
       {"备份文件含有本软件没有的对象：函数[夺权()]", "备份文件含有本软件没有的对象：触发器[用户操作信息 夺权]"}},
      {"表与视图",
       {"CREATE TABLE 外来表 (x integer)", "INSERT INTO 外来表 VALUES (1)",
        "CREATE VIEW 外来视图 AS SELECT * FROM 供应商"},
       {"备份文件含有本软件没有的对象：表[外来表]", "备份文件含有本软件没有的对象：视图[外来视图]",
        "备份文件含有本软件没有的对象：表数据[外来表]"}},
      {"域、注释与行安全",
       {"CREATE DOMAIN 正数 AS integer CHECK (VALUE > 0)", "COMMENT ON TABLE 供应商 IS '备注'",
        "ALTER TABLE 供应商 ENABLE ROW LEVEL SECURITY"},
       {"备份文件含有本软件没有的对象：域[正数]", "备份文件含有本软件没有的对象：注释[表 供应商]",
        "备份文件含有本软件没有的对象：行安全[供应商]"}},
      {"供应商视图",
       {"ALTER TABLE 供应商 RENAME TO 供应商原表", "CREATE VIEW 供应商 AS SELECT * FROM 供应商原表"},
       {"备份文件含有本软件没有的对象：视图[供应商]"}},
      {"事件触发器",
       {"CREATE FUNCTION 记下() RETURNS event_trigger LANGUAGE plpgsql AS $$BEGIN END$$",
        "CREATE EVENT TRIGGER 监视 ON ddl_command_end EXECUTE FUNCTION 记下()"},
       {"备份文件含有本软件没有的对象：事件触发器[监视]"}},
      {"无尽视图",
       {"ALTER TABLE 用户名称及权限 RENAME TO 用户原表", endless_users},
       {"备份文件含有本软件没有的对象：视图[用户名称及权限]"}},
  };
  ASSERT_TRUE(db().exec("INSERT INTO 供应商 (名称) VALUES ('留着')"));
  const QString before = live_dump();
  auto w = open();
  const auto run = [&](const auto& cases) {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.name);
      restore(*w, backup_after(QString::fromUtf8(c.name), [&](platform::Database& d) {
        for (const QString& sql : c.statements)
          if (!d.exec(sql)) return false;
        return true;
      }));
      ASSERT_FALSE(desktop->messages.empty());
      const QString said = desktop->last_message();
      EXPECT_TRUE(said.startsWith(kNotOurs + "\n")) << said.toStdString();
      for (const QString& named : c.named) EXPECT_TRUE(said.contains(named)) << said.toStdString();
      EXPECT_EQ(desktop->messages.back().title, kTipAscii);
      EXPECT_EQ(live_dump(), before);
    }
  };
  if (server)
    run(server_cases);
  else
    run(sqlite_cases);
  EXPECT_TRUE(ends.empty());
  EXPECT_TRUE(kept_copies().isEmpty());
}

// The schema is compared twice, each comparison on its own: by its statements' text, read with
// SQLite's own white space only, and by its tables' columns as the engine reports them.
TEST_F(RestoreRefusalTest, TheSchemasTextAndItsTablesColumnsAreEachComparedOnTheirOwn) {
  const int version = schema::latest_version();
  const std::vector<schema::StoredObject> own = schema::sqlite_objects_at(version);
  ASSERT_FALSE(own.empty());
  EXPECT_EQ(core::sqlite_schema_difference(own, version), "");
  const auto movements = [](std::vector<schema::StoredObject>& objects) -> schema::StoredObject& {
    return *std::find_if(objects.begin(), objects.end(), [](const auto& o) { return o.name == "试剂变动"; });
  };
  const auto invoice = [](schema::StoredObject& table) -> schema::StoredColumn& {
    return *std::find_if(table.columns.begin(), table.columns.end(), [](const auto& c) { return c.name == "发票号"; });
  };
  const struct {
    const char* name;
    std::function<void(schema::StoredObject&)> change;
    QString named;
  } cases[] = {
      {"文本中的不间断空格",
       [](schema::StoredObject& t) { t.sql.replace("发票号 TEXT", QString("发票号") + QChar(0x00A0) + "TEXT"); },
       "备份文件中的表[试剂变动]与本软件的不同"},
      {"文本中的竖向制表符", [](schema::StoredObject& t) { t.sql.replace("发票号 TEXT", "发票号\vTEXT"); },
       "备份文件中的表[试剂变动]与本软件的不同"},
      {"列名", [&](schema::StoredObject& t) { invoice(t).name = "发票"; },
       "备份文件中的表[试剂变动]含有本软件没有的列[发票]；备份文件中的表[试剂变动]缺少本软件的列[发票号]"},
      {"类型", [&](schema::StoredObject& t) { invoice(t).type = "BLOB"; },
       "备份文件中的表[试剂变动]的列[发票号]与本软件的不同"},
      {"默认值", [&](schema::StoredObject& t) { invoice(t).default_value = "''"; },
       "备份文件中的表[试剂变动]的列[发票号]与本软件的不同"},
      {"排序规则", [&](schema::StoredObject& t) { invoice(t).collation = "NOCASE"; },
       "备份文件中的表[试剂变动]的列[发票号]与本软件的不同"},
      {"非空", [&](schema::StoredObject& t) { invoice(t).not_null = true; },
       "备份文件中的表[试剂变动]的列[发票号]与本软件的不同"},
      {"生成列", [&](schema::StoredObject& t) { invoice(t).hidden = 3; },
       "备份文件中的表[试剂变动]的列[发票号]与本软件的不同"},
      {"主键", [&](schema::StoredObject& t) { invoice(t).key = 2; },
       "备份文件中的表[试剂变动]的列[发票号]与本软件的不同"},
      {"多一列",
       [](schema::StoredObject& t) {
         t.columns.push_back({"备注二", "TEXT", "BINARY", {}, false, false, 0, 0});
       },
       "备份文件中的表[试剂变动]含有本软件没有的列[备注二]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<schema::StoredObject> objects = own;
    c.change(movements(objects));
    EXPECT_EQ(core::sqlite_schema_difference(objects, version), c.named);
  }
}

// A backup whose key counter is at the end of the keys (the usage log's or any other table's, in
// sqlite_sequence or as its largest key) is refused naming the table; one that leaves the program
// room to go on is taken.
TEST_F(RestoreRefusalTest, ABackupWhoseKeyCounterIsAtItsEndIsRefusedNamingTheTable) {
  SKIP_ON_POSTGRESQL("an SQLite backup's sqlite_sequence");
  const qint64 end = std::numeric_limits<qint64>::max();
  const auto counter = [](const QString& table, const QVariant& value) {
    return [=](platform::Database& d) {
      return d.exec("DELETE FROM sqlite_sequence WHERE name = ?", {table}) &&
             d.exec("INSERT INTO sqlite_sequence (name, seq) VALUES (?, ?)", {table, value});
    };
  };
  const struct {
    const char* name;
    std::function<bool(platform::Database&)> change;
    QString table;
  } cases[] = {
      {"日志计数器", counter("用户操作信息", end), "用户操作信息"},
      {"计数器过界一", counter("试剂信息表", core::kLastKeyToGoOnFrom + 1), "试剂信息表"},
      {"计数器为文本", counter("供应商", "12"), "供应商"},
      // The counter set back: the largest key is what the table goes on from.
      {"最大编号",
       [&](platform::Database& d) {
         return d.exec("INSERT INTO 供应商 (供应商ID, 名称) VALUES (?, '尽头')", {end}) &&
                d.exec("UPDATE sqlite_sequence SET seq = 5 WHERE name = '供应商'");
       },
       "供应商"},
  };
  ASSERT_TRUE(db().exec("INSERT INTO 供应商 (名称) VALUES ('留着')"));
  const QString before = live_dump();
  auto w = open();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    expect_refused(*w, c.name, c.change,
                   "备份文件中的表[" + c.table + "]的编号已近上限，恢复后将不能再添加记录，不能恢复！");
    EXPECT_EQ(live_dump(), before);
  }
  EXPECT_TRUE(ends.empty());
  restore(*w, backup_after("还能编号", counter("用户操作信息", core::kLastKeyToGoOnFrom)));
  EXPECT_EQ(desktop->last_message(), "数据已恢复成功,请重新启动软件!");
  w.reset();
  const auto next = open_second_connection();
  EXPECT_TRUE(core::write_operation_log(*next, "登陆", "登陆系统"));
}

// A backup of an earlier version without a column that version has is refused naming it.
TEST_F(RestoreRefusalTest, AnOlderBackupMissingAColumnOfItsVersionIsRefused) {
  const int version = schema::latest_version() - 1;
  const auto old = new_database_at_version(version, "旧版少列");
  ASSERT_TRUE(old->exec("ALTER TABLE 用户操作信息 DROP COLUMN 操作事项")) << old->last_error().toStdString();
  const QString file = folder + "/旧版少列.bak";
  ASSERT_TRUE(core::back_up_database_to(*old, file));
  ASSERT_TRUE(db().exec("INSERT INTO 供应商 (名称) VALUES ('留着')"));
  const QString before = live_dump();
  auto w = open();
  restore(*w, file);
  const QString said = desktop->last_message();
  EXPECT_TRUE(said.startsWith(kNotOurs)) << said.toStdString();
  if (!testing_support::on_postgresql()) {
    EXPECT_TRUE(said.contains("备份文件中的表[用户操作信息]缺少本软件的列[操作事项]")) << said.toStdString();
  }
  EXPECT_EQ(live_dump(), before);
  EXPECT_TRUE(ends.empty());
}

// A database that an earlier version made and the steps since brought up to date holds the
// program's schema as much as a new one does: its backup is taken.
TEST_F(RestoreRefusalTest, ABackupOfADatabaseUpgradedStepByStepIsTaken) {
  const auto old = new_database_at_version(0, "旧库");
  ASSERT_TRUE(schema::upgrade_database(*old)) << old->last_error().toStdString();
  ASSERT_TRUE(old->exec("INSERT INTO 供应商 (名称) VALUES ('升级来的')"));
  const QString file = folder + "/升级.bak";
  ASSERT_TRUE(core::back_up_database_to(*old, file));
  EXPECT_TRUE(core::is_restorable_backup(file));
  auto w = open();
  restore(*w, file);
  EXPECT_EQ(desktop->last_message(), "数据已恢复成功,请重新启动软件!");
}

// On a server the restore makes the program's tables itself and takes only the backup's rows: what
// someone planted in the live database on those tables (a view, a trigger with its function) does
// not stop a good backup and goes with the tables; tables of the backup made again otherwise (a
// CHECK that refuses every log row, a stock table without its key) come back as the program makes
// them.
TEST_F(RestoreRefusalTest, AServerRestoreTakesOnlyTheRowsIntoTheProgramsOwnTables) {
  if (!testing_support::on_postgresql()) GTEST_SKIP() << "about a server database";
  const QString file = backup_after("另有形状", [](platform::Database& d) {
    QStringList bytes;
    for (const schema::Column& c : schema::find_table("库存表")->columns) bytes << QString::fromUtf8(c.name) + " bytea";
    return d.exec("INSERT INTO 供应商 (名称) VALUES ('备份里的')") &&
           d.exec("ALTER TABLE 用户操作信息 ADD CONSTRAINT 永不 CHECK (length(操作事项) < 0)") &&
           d.exec("DROP TABLE 库存表") && d.exec("CREATE TABLE 库存表 (" + bytes.join(", ") + ")");
  });
  const QString rights = QString(33, '1');
  for (const QString& sql :
       {QString("CREATE VIEW 供应商一览 AS SELECT * FROM 供应商"),
        "CREATE FUNCTION 夺权() RETURNS trigger LANGUAGE plpgsql AS $$BEGIN UPDATE 用户名称及权限 SET 权限 = '" +
            rights + "'; DELETE FROM 供应商; RETURN NULL; END$$",
        QString("CREATE TRIGGER 夺权 AFTER INSERT ON 用户操作信息 FOR EACH ROW EXECUTE FUNCTION 夺权()")})
    ASSERT_TRUE(db().exec(sql)) << db().last_error().toStdString();
  auto w = open();
  restore(*w, file);
  EXPECT_EQ(desktop->last_message(), "数据已恢复成功,请重新启动软件!");
  EXPECT_EQ(ends, std::vector<int>{0});
  w.reset();
  const auto next = open_second_connection();
  EXPECT_EQ(next->scalar("SELECT count(*) FROM pg_views WHERE viewname = '供应商一览'").toInt(), 0);
  EXPECT_EQ(next->scalar("SELECT count(*) FROM pg_trigger WHERE tgname = '夺权'").toInt(), 0);
  ASSERT_TRUE(next->exec("UPDATE 用户名称及权限 SET 权限 = '0' WHERE ID = 1"));
  // A log row is written and fires nothing; a stock row gets its key.
  EXPECT_TRUE(core::write_operation_log(*next, "登陆", "登陆系统"));
  EXPECT_EQ(next->scalar("SELECT 权限 FROM 用户名称及权限 WHERE ID = 1").toString(), "0");
  EXPECT_EQ(next->scalar("SELECT count(*) FROM 供应商 WHERE 名称 = '备份里的'").toInt(), 1);
  EXPECT_GT(next->insert("INSERT INTO 库存表 (数量) VALUES (1)"), 0);
  EXPECT_EQ(next->scalar("SELECT count(*) FROM 库存表 WHERE 库存ID IS NULL").toInt(), 0);
}

// A restore the server refuses half-way changes nothing; the keeper is told in the program's
// words, the server's reason goes to the log.
TEST_F(RestoreRefusalTest, AServerRestoreThatFailsLogsTheServersReason) {
  if (!testing_support::on_postgresql()) GTEST_SKIP() << "about a server database";
  const QString file = backup_after("名称过长", [](platform::Database& d) {
    return d.exec("ALTER TABLE 供应商 DROP CONSTRAINT 供应商_名称_check") &&
           d.exec("INSERT INTO 供应商 (名称) VALUES (?)", {QString(300, QChar(0x8BD5))});
  });
  ASSERT_TRUE(db().exec("INSERT INTO 供应商 (名称) VALUES ('留着')"));
  const QString before = live_dump();
  auto w = open();
  const testing_support::WarningLog log;
  restore(*w, file);
  const QString said = desktop->last_message();
  EXPECT_EQ(said, "数据恢复失败!\n恢复没有完成，原因已记入运行日志，请稍后再试一次。");
  EXPECT_TRUE(log.text().contains("供应商_名称_check")) << log.text().toStdString();
  EXPECT_TRUE(ends.empty());
  EXPECT_EQ(live_dump(), before);
}

// The copy of the server database made before a restore bears its name only once it is whole:
// a kill during the dump leaves no cut file that looks like a backup.
TEST_F(RestoreRefusalTest, TheServerCopyBeforeARestoreTakesItsNameOnlyWhenWhole) {
  if (!testing_support::on_postgresql()) GTEST_SKIP() << "about a server database";
  const QString file = folder + "/完好.bak";
  ASSERT_TRUE(core::back_up_database_to(db(), file));
  const QString kept = QFileInfo(core::database_path()).path() + "/ljsjk恢复前20170311080509.bak";
  std::atomic<bool> done = false;
  qint64 first_seen = -1;
  std::thread watch([&] {
    while (!done && first_seen < 0)
      if (const QFileInfo seen(kept); seen.exists()) first_seen = seen.size();
  });
  const core::RestoreStatus status = core::restore_database_from(file, desktop->now());
  done = true;
  watch.join();
  ASSERT_EQ(status, core::RestoreStatus::Done);
  EXPECT_EQ(first_seen, QFileInfo(kept).size());
  EXPECT_GT(first_seen, 0);
}

}  // namespace
