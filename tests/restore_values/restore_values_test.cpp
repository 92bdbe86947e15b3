// Backups of this program's stores holding values it never writes: each is refused by name before
// anything is replaced.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <functional>

#include "admin/settings_window.h"
#include "backup/restore_window_fixture.h"
#include "core/backup.h"
#include "core/installation.h"
#include "platform/cipher.h"
#include "platform/password_hash.h"
#include "schema/own_schema.h"
#include "schema/schema.h"
#include "schema/tables.h"
#include "support/fixture.h"

namespace {

const QString kDone = QStringLiteral("数据已恢复成功,请重新启动软件!");
const QString kNotOurs = QStringLiteral("所选文件不是本软件的备份数据");

// A value crafted into a column, as an SQL literal, and how the refusal shows it.
struct Crafted {
  QString literal, shown;
};

class RestoreValuesTest : public admin_test::RestoreWindowFixture {
 protected:
  // Every row of the live database's tables.
  QString live_rows() {
    QStringList tables;
    for (const schema::Table& t : schema::tables())
      if (schema::table_at(t, schema::latest_version())) tables << QString::fromUtf8(t.name);
    return testing_support::stored_rows(db(), tables);
  }
  // A store of this program whose every table holds a row whose first column is 7, the rest empty
  // (its dates empty, as earlier releases left them), without the totals' triggers, which would
  // count or refuse the values crafted into its movements (a backup may lack them).
  std::unique_ptr<platform::Database> crafted_store() {
    const bool server = testing_support::on_postgresql();
    return other_store("值", [&](platform::Database& d) {
      for (const QString& trigger : schema::totals_trigger_names(d.engine(), schema::latest_version()))
        if (!d.exec(server ? "DROP TRIGGER " + trigger + " ON 试剂变动" : "DROP TRIGGER " + trigger)) return false;
      for (const schema::Table& t : schema::tables()) {
        if (!schema::table_at(t, schema::latest_version())) continue;
        QStringList dates;
        for (const schema::Column& c : t.columns)
          if (c.type == schema::ColumnType::DateTime) dates << QString::fromUtf8(c.name) + " = ''";
        const QString table = QString::fromUtf8(t.name);
        if (!d.exec("INSERT INTO " + table + " (" + first_column(t) + ") VALUES (" + seven(t) + ")") ||
            (!dates.isEmpty() && !d.exec("UPDATE " + table + " SET " + dates.join(", ") + row_of(t))))
          return false;
      }
      return true;
    });
  }
  static QString first_column(const schema::Table& t) { return QString::fromUtf8(t.columns.front().name); }
  static QString seven(const schema::Table& t) {
    return t.columns.front().type == schema::ColumnType::Text ? "'7'" : "7";
  }
  static QString row_of(const schema::Table& t) { return " WHERE " + first_column(t) + " = " + seven(t); }
  // The backup of the store with the value in the column of its crafted row, which then holds its
  // value again.
  QString backup_with(platform::Database& store, const schema::Table& t, const QString& column,
                      const QString& literal) {
    const QString table = QString::fromUtf8(t.name);
    const QVariant was = store.scalar("SELECT " + column + " FROM " + table + row_of(t));
    EXPECT_TRUE(store.exec("UPDATE " + table + " SET " + column + " = " + literal + row_of(t)))
        << store.last_error().toStdString();
    const QString file = folder + "/" + table + "_" + column + ".bak";
    QFile::remove(file);
    EXPECT_TRUE(core::back_up_database_to(store, file));
    EXPECT_TRUE(store.exec("UPDATE " + table + " SET " + column + " = ?" + row_of(t), {was}));
    return file;
  }
  // What names the crafted row: its key, or its place in a table without one.
  static QString named_row(const schema::Table& t) {
    const bool keyed = t.columns.front().type == schema::ColumnType::Key ||
                       QString::fromUtf8(t.columns.front().extra).contains("PRIMARY KEY");
    return keyed ? first_column(t) + "为7的行" : QString();
  }
  // Restores the backup: refused naming the table, the column, the row and the value, in a warning
  // that does not call the file another program's, and the live database is as it was.
  void expect_refused_by_name(admin::SettingsWindow& w, const QString& file, const schema::Table& t,
                              const QString& column, const QString& shown, const QString& live) {
    restore(w, file);
    ASSERT_FALSE(desktop->messages.empty());
    const QString said = desktop->last_message();
    const QString row = named_row(t);
    const QString head = "备份文件中的表[" + QString::fromUtf8(t.name) + "]的列[" + column + "]在" +
                         (row.isEmpty() ? "第" : row + "的值“" + shown + "”");
    EXPECT_TRUE(said.startsWith(head)) << said.toStdString() << "\nnot beginning " << head.toStdString();
    EXPECT_TRUE(said.contains("“" + shown + "”")) << said.toStdString();
    EXPECT_TRUE(said.endsWith("，不能恢复！")) << said.toStdString();
    EXPECT_FALSE(said.contains(kNotOurs)) << said.toStdString();
    EXPECT_EQ(desktop->messages.back().flags, platform::kIconWarning);
    EXPECT_EQ(live_rows(), live);
  }
};

// Every column the schema declares, given a value of its kind that no release writes: integers
// that are texts, fractions or infinite; numbers that are texts ('nan', '12abc'), infinite or far
// beyond what a box takes; texts beyond their width; dates that do not exist or are no dates. On a
// server, whose column types keep integers and widths, numbers and dates. The store they were
// crafted into, its dates empty or followed by more than a time, restores.
TEST_F(RestoreValuesTest, AValueOfAColumnsKindThatNoReleaseWritesIsRefusedByName) {
  const bool server = testing_support::on_postgresql();
  const std::vector<Crafted> integers = {{"'abc'", "abc"}, {"1.5", "1.5"}, {"9e999", "Inf"}};
  const std::vector<Crafted> numbers =
      server ? std::vector<Crafted>{{"'NaN'", "NaN"},
                                    {"'Infinity'", "Infinity"},
                                    {"'-Infinity'", "-Infinity"},
                                    {"1e300", "1e+300"}}
             : std::vector<Crafted>{{"'nan'", "nan"}, {"'inf'", "inf"},   {"'12abc'", "12abc"},
                                    {"9e999", "Inf"}, {"-9e999", "-Inf"}, {"1e300", "1.0e+300"}};
  const std::vector<Crafted> dates = {{"'not a date'", "not a date"},
                                      {"'2026-02-30'", "2026-02-30"},
                                      {"'2026-13-01 08:00:00'", "2026-13-01 08:00:00"},
                                      {"'2026-2-3'", "2026-2-3"}};
  const auto store = crafted_store();
  ASSERT_TRUE(db().exec("INSERT INTO 供应商 (名称) VALUES ('留着')"));
  const QString live = live_rows();
  auto w = open();
  // The columns of each kind so far.
  std::map<schema::ColumnType, int> of_kind;
  for (const schema::Table& t : schema::tables()) {
    if (!schema::table_at(t, schema::latest_version())) continue;
    for (const schema::Column& c : t.columns) {
      if (&c == &t.columns.front() || !schema::column_at(c, schema::latest_version())) continue;
      const QString column = QString::fromUtf8(c.name);
      std::vector<Crafted> values;
      switch (c.type) {
        case schema::ColumnType::Key: break;
        case schema::ColumnType::Integer:
          if (!server) values = integers;
          break;
        case schema::ColumnType::Real: values = numbers; break;
        case schema::ColumnType::Text:
          if (!server) {
            const QString text(c.width + 1, QChar(0x957F));
            values = {{"'" + text + "'", text.size() > 20 ? text.left(20) + "…" : text}};
          }
          break;
        case schema::ColumnType::DateTime: values = dates; break;
      }
      if (values.empty()) continue;
      // Each column with one value of its kind, the values in turn; on a server, where each costs
      // a dump, the first column of the kind takes them all.
      const int n = of_kind[c.type]++;
      if (server && n > 0) continue;
      const std::vector<Crafted> chosen = server ? values : std::vector<Crafted>{values[size_t(n) % values.size()]};
      for (const Crafted& v : chosen) {
        SCOPED_TRACE((QString::fromUtf8(t.name) + "." + column + " = " + v.shown).toStdString());
        expect_refused_by_name(*w, backup_with(*store, t, column, v.literal), t, column, v.shown, live);
      }
    }
  }
  EXPECT_TRUE(ends.empty());
  EXPECT_TRUE(QDir(QFileInfo(core::database_path()).path()).entryList({"ljsjk恢复前*"}, QDir::Files).isEmpty());
  // The program reads a date from its first ten characters, whatever an earlier writer put after them.
  ASSERT_TRUE(store->exec("UPDATE 部门订单表 SET 订单时间 = '2016-01-01 00:00:00 09:00:00' WHERE ID = 7"));
  const QString file = folder + "/完好.bak";
  ASSERT_TRUE(core::back_up_database_to(*store, file));
  restore(*w, file);
  EXPECT_EQ(desktop->last_message(), kDone);
}

// A line worth more than the books take (quantity x price) is refused by its price; at the limit
// it is taken. The way in counted for the lock-out rule is a hash of the program's form or a text
// this installation's keys decipher into a password: a garbled one leaves nobody to log in.
TEST_F(RestoreValuesTest, ALineBeyondTheLimitOrAGarbledPasswordIsRefused) {
  const auto store = crafted_store();
  ASSERT_TRUE(db().exec("INSERT INTO 供应商 (名称) VALUES ('留着')"));
  const QString live = live_rows();
  auto w = open();
  const schema::Table& stock = *schema::find_table("库存表");
  ASSERT_TRUE(store->exec("UPDATE 库存表 SET 数量 = 1000 WHERE 库存ID = 7"));
  expect_refused_by_name(*w, backup_with(*store, stock, "单价", "10000.5"), stock, "单价", "10000.5", live);
  const schema::Table& users = *schema::find_table("用户名称及权限");
  const QString nobody = QStringLiteral(
      "所选备份中没有能登陆试剂管理系统的用户（权限级别为超级用户或部门组长、设有登陆密码的用户，或管理员），"
      "恢复后谁也不能登陆，不能恢复！");
  const QString readable = platform::encrypt_text("ad-2017", testing_support::kTestUserKey);
  const struct {
    const char* name;
    QString password;
    QString said;
  } passwords[] = {
      {"乱码", "'乱码不是密文'", nobody},
      {"他处密钥", "'" + platform::encrypt_text("ad-2017", "QQQQ") + "'", nobody},
  };
  for (const auto& p : passwords) {
    SCOPED_TRACE(p.name);
    ASSERT_TRUE(store->exec("UPDATE 用户名称及权限 SET 密码 = " + p.password + " WHERE ID = 1"));
    restore(*w, backup_with(*store, users, "用户", "NULL"));
    EXPECT_EQ(desktop->last_message(), p.said);
    EXPECT_EQ(live_rows(), live);
  }
  EXPECT_TRUE(ends.empty());
  // At the limit, and with the password this installation enciphered, it is taken; so is a line of
  // the least numbers, whose product a server cannot hold, and a stock summed past a box's bound.
  ASSERT_TRUE(store->exec("UPDATE 库存表 SET 单价 = 10000 WHERE 库存ID = 7"));
  ASSERT_TRUE(store->exec("INSERT INTO 库存表 (数量, 单价) VALUES (?, ?)", {4.9e-324, -4.9e-324}));
  ASSERT_TRUE(store->exec("UPDATE 用户名称及权限 SET 密码 = ? WHERE ID = 1", {readable}));
  // The stock an order line counted is the program's own sum: it may pass what a box takes.
  ASSERT_TRUE(store->exec("UPDATE 订单明细 SET 库存量 = 2500000001"));
  const QString file = folder + "/完好.bak";
  ASSERT_TRUE(core::back_up_database_to(*store, file));
  restore(*w, file);
  EXPECT_EQ(desktop->last_message(), kDone);
}

// Restored with the settings put back because the other installation's keys are not at hand, a
// backup whose only 超级用户 with every right has a password only those keys read is refused: a
// 部门组长 could still log in, but nobody could manage users or restore.
TEST_F(RestoreValuesTest, WithTheKeysResetTheOnlyKeeperWhosePasswordTheyHoldIsNoWayIn) {
  const QString file = backup_after("他处", [](platform::Database& d) {
    const auto enc = [](const char* plain) { return platform::encrypt_text(QString::fromUtf8(plain), "QWERTYUI"); };
    return d.exec("UPDATE KZXX SET DWMC = ?, YJDM = ?, JSCK = ?, TXTS = ? WHERE ID = 1",
                  {enc("市人民医院检验科"), enc("检验科"), enc("不加载窗口"), enc("45")}) &&
           d.exec("DELETE FROM 用户名称及权限 WHERE ID = 1") &&
           d.exec("INSERT INTO 用户名称及权限 (ID, 用户, 密码, 权限, 权限级别) VALUES (2, '张三', ?, ?, '超级用户')",
                  {platform::encrypt_text("zs-2017", "MNBV"), QString(33, '1')}) &&
           d.exec("INSERT INTO 用户名称及权限 (ID, 用户, 密码, 权限, 权限级别) VALUES (3, '李四', ?, ?, '部门组长')",
                  {platform::hash_password("ls-2017"), QString(33, '1')});
  });
  ASSERT_TRUE(db().exec("INSERT INTO 供应商 (名称) VALUES ('留着')"));
  const QString live = live_rows();
  auto w = open();
  // Not choosing the install.ini, then restoring without it.
  desktop->message_answers = {platform::kAnswerYes, platform::kAnswerNo, platform::kAnswerYes};
  restore(*w, file);
  EXPECT_EQ(desktop->last_message(),
            "备份文件中的表[用户名称及权限]中没有能登陆且有用户管理和恢复数据权限的超级用户，"
            "恢复后将无人能管理用户和恢复数据，不能恢复！");
  EXPECT_TRUE(ends.empty());
  EXPECT_EQ(live_rows(), live);
}

// Checking and copying a backup left in write-ahead logging leaves no log file beside it.
TEST_F(RestoreValuesTest, AWriteAheadLogBackupLeavesNoLogFilesBesideIt) {
  SKIP_ON_POSTGRESQL("an SQLite file's log files");
  const QString file = backup_after("日志模式", [](platform::Database&) { return true; });
  sqlite3* handle = nullptr;
  ASSERT_EQ(sqlite3_open(QFile::encodeName(file).constData(), &handle), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(handle, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(handle);
  ASSERT_FALSE(QFileInfo::exists(file + "-shm"));
  auto w = open();
  restore(*w, file);
  EXPECT_EQ(desktop->last_message(), kDone);
  EXPECT_FALSE(QFileInfo::exists(file + "-shm"));
  EXPECT_FALSE(QFileInfo::exists(file + "-wal"));
}

}  // namespace
