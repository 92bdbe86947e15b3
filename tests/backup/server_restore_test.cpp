// A server restore as the keeper meets it: what a dump must hold to be taken, and the keys after it.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <cmath>
#include <functional>

#include "admin/settings_window.h"
#include "core/backup.h"
#include "core/backup_check.h"
#include "core/installation.h"
#include "core/operation_log.h"
#include "restore_window_fixture.h"
#include "schema/schema.h"
#include "schema/tables.h"
#include "support/fixture.h"

using admin::SettingsWindow;

namespace {

const QString kTipAscii = QStringLiteral("禾檀软件友情提示:");
const QString kNotOurs = QStringLiteral("所选文件不是本软件的备份数据，不能恢复！");
const QString kDamaged = QStringLiteral("备份文件不完整或已损坏，不能恢复！");
const QString kDone = QStringLiteral("数据已恢复成功,请重新启动软件!");

class ServerRestoreTest : public admin_test::RestoreWindowFixture {
 protected:
  using RestoreWindowFixture::restore;
  void restore(const QString& file) {
    auto w = open();
    restore(*w, file);
  }
  // A dump of the database made by pg_dump itself with further options.
  QString dump_of(const platform::Database& d, const QString& name, const QStringList& options) {
    const platform::DatabaseLocation at = d.location();
    const QString file = folder + "/" + name + ".bak";
    QProcess dump;
    dump.start(QStringLiteral("/usr/lib/postgresql/15/bin/pg_dump"),
               QStringList{"--format=custom", "--file=" + file, "--host=" + at.host, "--username=" + at.user,
                           "--dbname=" + at.name} +
                   options);
    EXPECT_TRUE(dump.waitForFinished(-1) && dump.exitCode() == 0) << dump.readAllStandardError().toStdString();
    return file;
  }
  qint64 log_rows() { return db().scalar("SELECT count(*) FROM 用户操作信息").toLongLong(); }
  QStringList kept_copies() const {
    return QDir(QFileInfo(core::database_path()).path()).entryList({"ljsjk恢复前*"}, QDir::Files);
  }
};

// Keys deleted before the backup stay used after the restore: a row made after it never takes the
// key of a row that was deleted, in any table whose key counter went past its rows.
TEST_F(ServerRestoreTest, AKeyDeletedBeforeTheBackupIsNeverGivenOutAgain) {
  qint64 deleted_supplier = 0, deleted_log = 0;
  const QString file = backup_after("删过的", [&](platform::Database& d) {
    d.insert("INSERT INTO 供应商 (名称) VALUES ('甲')");
    deleted_supplier = d.insert("INSERT INTO 供应商 (名称) VALUES ('乙')");
    if (!core::write_operation_log(d, "登陆", "登陆系统")) return false;
    deleted_log = d.scalar("SELECT max(ID) FROM 用户操作信息").toLongLong();
    return deleted_supplier > 0 && d.exec("DELETE FROM 供应商 WHERE 供应商ID = ?", {deleted_supplier}) &&
           d.exec("DELETE FROM 用户操作信息 WHERE ID = ?", {deleted_log});
  });
  restore(file);
  ASSERT_EQ(desktop->last_message(), kDone);
  const auto next = open_second_connection();
  EXPECT_GT(next->insert("INSERT INTO 供应商 (名称) VALUES ('丙')"), deleted_supplier);
  ASSERT_TRUE(core::write_operation_log(*next, "登陆", "登陆系统"));
  EXPECT_GT(next->scalar("SELECT max(ID) FROM 用户操作信息").toLongLong(), deleted_log);
}

// Every kind of value comes back as it was, column by column: NULL beside '', the escapes of the
// dump's own row format written as text, line ends, emoji and characters of the planes past the
// first, numbers at the ends of the range the program writes, the last day.
TEST_F(ServerRestoreTest, EveryKindOfValueComesBackAsItWas) {
  const QStringList texts = {"",        "'\"引号\"'", "\\N",          "\\.",        "a\\b\\\\c", "CR\r\nLF",
                             "\tTAB\t", "😀🧪",   "𠀀𪛖𰀀", " 前后空格 ", "\\t\\n\\r"};
  const double largest = std::nextafter(schema::kNumberLimit, 0.0);
  const QVariantList numbers = {4.9e-324, largest, -largest, -0.0, -12.5, 0.1};
  const QString file = backup_after("各种值", [&](platform::Database& d) {
    for (int i = 0; i < texts.size(); ++i)
      if (d.insert("INSERT INTO 供应商 (名称, 地址, 电话) VALUES (?, ?, NULL)",
                   {"供" + QString::number(i), texts[i]}) <= 0)
        return false;
    for (const QVariant& n : numbers)
      if (d.insert("INSERT INTO 试剂信息表 (试剂名称, 下限, 上限, 证书效期) VALUES ('值', ?, ?, '9999-12-31 00:00:00')",
                   {n, n}) <= 0)
        return false;
    return true;
  });
  restore(file);
  ASSERT_EQ(desktop->last_message(), kDone);
  const auto next = open_second_connection();
  for (int i = 0; i < texts.size(); ++i) {
    const platform::ResultSet r =
        next->query("SELECT 地址, 电话 IS NULL, 地址 IS NULL FROM 供应商 WHERE 名称 = ?", {"供" + QString::number(i)});
    ASSERT_EQ(r.size(), 1) << i;
    EXPECT_EQ(r.text(0, 0), texts[i]) << i;
    EXPECT_TRUE(r.value(0, 1).toBool()) << i;
    EXPECT_FALSE(r.value(0, 2).toBool()) << i;
  }
  const platform::ResultSet stock =
      next->query("SELECT 下限, 上限, 证书效期 FROM 试剂信息表 WHERE 试剂名称 = '值' ORDER BY 试剂ID");
  ASSERT_EQ(stock.size(), numbers.size());
  for (int i = 0; i < stock.size(); ++i) {
    const double n = numbers[i].toDouble();
    EXPECT_EQ(stock.number(i, 0), n) << i;
    EXPECT_EQ(stock.number(i, 1), n) << i;
    EXPECT_EQ(stock.text(i, 2), "9999-12-31 00:00:00") << i;
  }
}

// Dumps the program did not make are refused before anything changes, with the reason the keeper
// can act on: a column of someone else's (its values would be lost), a table without its rows
// (it would come back empty), key counters at their end (the table's inserts would stop).
TEST_F(ServerRestoreTest, ADumpTheProgramDidNotMakeIsRefusedAndNothingChanges) {
  if (!testing_support::on_postgresql()) GTEST_SKIP() << "about a server database";
  const auto add_rows = [](platform::Database& d) {
    return d.insert("INSERT INTO 供应商 (名称) VALUES ('备份里的')") > 0 &&
           core::write_operation_log(d, "登陆", "登陆系统");
  };
  const struct {
    const char* name;
    std::function<bool(platform::Database&)> change;
    QStringList options;  // pg_dump's own, instead of the program's backup
    QString said;
  } cases[] = {
      {"外来列",
       [&](platform::Database& d) { return d.exec("ALTER TABLE 供应商 ADD COLUMN 外来列 text") && add_rows(d); },
       {},
       kNotOurs + "\n备份文件中的表[供应商]有本软件没有的列[外来列]。"},
      {"无日志行", add_rows, {"--exclude-table-data=用户操作信息"}, kDamaged},
      {"无供应商行", add_rows, {"--exclude-table-data=供应商"}, kDamaged},
      {"日志编号到头",
       [&](platform::Database& d) {
         return add_rows(d) && d.query(
                                    "SELECT setval(pg_get_serial_sequence('用户操作信息', 'id'), "
                                    "9223372036854775806)")
                                   .ok();
       },
       {},
       "备份文件中的表[用户操作信息]的编号已近上限，恢复后将不能再添加记录，不能恢复！"},
      {"供应商编号未调用",
       [&](platform::Database& d) {
         return add_rows(d) && d.query(
                                    "SELECT setval(pg_get_serial_sequence('供应商', '供应商id'), "
                                    "9223372036000000000, false)")
                                   .ok();
       },
       {},
       "备份文件中的表[供应商]的编号已近上限，恢复后将不能再添加记录，不能恢复！"},
  };
  ASSERT_TRUE(core::write_operation_log(db(), "登陆", "登陆系统"));
  const qint64 logged = log_rows();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QString name = QString::fromUtf8(c.name);
    const QString file =
        c.options.isEmpty() ? backup_after(name, c.change) : dump_of(*other_store(name, c.change), name, c.options);
    EXPECT_FALSE(core::is_restorable_backup(file));
    restore(file);
    EXPECT_EQ(desktop->last_message(), c.said);
    EXPECT_EQ(desktop->messages.back().title, kTipAscii);
    EXPECT_EQ(log_rows(), logged);
    EXPECT_EQ(db().scalar("SELECT count(*) FROM 供应商 WHERE 名称 = '备份里的'").toInt(), 0);
  }
  EXPECT_TRUE(ends.empty());
  EXPECT_TRUE(kept_copies().isEmpty());
}

// A row whose key is past what the program can go on from, its counter set back, is refused too
// (the counter would go on from the row), in the words of a counter at its end.
TEST_F(ServerRestoreTest, ARowWhoseKeyIsAtTheEndIsRefusedAndNothingChanges) {
  if (!testing_support::on_postgresql()) GTEST_SKIP() << "about a server database";
  const QString file = backup_after("供应商编号到头", [](platform::Database& d) {
    return d.exec("INSERT INTO 供应商 (供应商ID, 名称) VALUES (9223372036854775000, '备份里的')") &&
           d.query("SELECT setval(pg_get_serial_sequence('供应商', '供应商id'), 5)").ok();
  });
  ASSERT_TRUE(core::write_operation_log(db(), "登陆", "登陆系统"));
  const qint64 logged = log_rows();
  restore(file);
  EXPECT_EQ(desktop->last_message(), "备份文件中的表[供应商]的编号已近上限，恢复后将不能再添加记录，不能恢复！");
  EXPECT_EQ(log_rows(), logged);
  EXPECT_EQ(db().scalar("SELECT count(*) FROM 供应商 WHERE 名称 = '备份里的'").toInt(), 0);
  EXPECT_TRUE(ends.empty());
  EXPECT_TRUE(kept_copies().isEmpty());
}

// A dump whose rows end inside a table's COPY (the file cut short after it was checked) restores
// nothing and says pg_restore's reason.
TEST_F(ServerRestoreTest, ADumpCutShortInsideATablesRowsRestoresNothingAndSaysWhy) {
  if (!testing_support::on_postgresql()) GTEST_SKIP() << "about a server database";
  // Rows that do not compress away, so that most of the file is this table's.
  const QString file = backup_after("截断", [](platform::Database& d) {
    return d.exec(
        "INSERT INTO 供应商 (名称, 地址) SELECT '备份里的' || i, md5(i::text) || md5((i * 7)::text) "
        "FROM generate_series(1, 20000) i");
  });
  ASSERT_TRUE(core::write_operation_log(db(), "登陆", "登陆系统"));
  const qint64 logged = log_rows();
  bool cut = false;
  core::RestoreReport report;
  const core::RestoreStatus status =
      core::restore_database_from(file, desktop->now(), {}, &report, [&](const core::RestoreStage& stage) {
        if (stage.step != core::RestoreStep::Replace || cut) return;
        QFile f(file);
        cut = f.resize(f.size() * 7 / 10);
      });
  ASSERT_TRUE(cut);
  EXPECT_EQ(status, core::RestoreStatus::Failed);
  EXPECT_TRUE(report.reason.startsWith("pg_restore")) << report.reason.toStdString();
  const auto next = open_second_connection();
  EXPECT_EQ(next->scalar("SELECT count(*) FROM 用户操作信息").toLongLong(), logged);
  EXPECT_EQ(next->scalar("SELECT count(*) FROM 供应商 WHERE 名称 LIKE '备份里的%'").toInt(), 0);
}

// A dump of a later pg_dump than this workstation's reads as such, naming the client installed
// here, not as a damaged file.
TEST_F(ServerRestoreTest, ADumpOfALaterPgDumpSaysSoNamingTheClientHere) {
  if (!testing_support::on_postgresql()) GTEST_SKIP() << "about a server database";
  const QString file = backup_after("新格式", [](platform::Database& d) { return d.exec("SELECT 1"); });
  {
    // The archive's format version follows "PGDMP": major, minor, revision.
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.seek(6));
    ASSERT_EQ(f.write(QByteArray(1, char(99))), 1);
  }
  QProcess version;
  version.start("/usr/lib/postgresql/15/bin/pg_restore", {"--version"});
  ASSERT_TRUE(version.waitForFinished(-1));
  // "pg_restore (PostgreSQL) 15.18 (Debian ...)"
  const QString client = QString::fromUtf8(version.readAllStandardOutput()).section(' ', 2, 2).trimmed();
  ASSERT_TRUE(client.startsWith("15.")) << client.toStdString();
  const qint64 logged = log_rows();
  restore(file);
  EXPECT_EQ(desktop->last_message(), "所选文件是用比本工作站更新的数据库工具制作的备份（本工作站的postgresql-client为" +
                                         client +
                                         "版），不能恢复！请在本工作站安装更新版本的postgresql-client后再恢复。");
  EXPECT_EQ(desktop->messages.back().title, kTipAscii);
  EXPECT_EQ(log_rows(), logged);
  EXPECT_TRUE(kept_copies().isEmpty());
}

}  // namespace
