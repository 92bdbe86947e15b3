#include <gtest/gtest.h>

#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QStringDecoder>
#include <QTemporaryDir>

#include "platform/database.h"
#include "platform/gbk.h"
#include "platform/ini_file.h"

namespace {

// A write check made of a function.
class CheckedBy final : public platform::Acting {
 public:
  explicit CheckedBy(std::function<platform::Database::WriteFailure()> check) : check_(std::move(check)) {}
  platform::Database::WriteFailure admits(const platform::Database&) const override { return check_(); }

 private:
  std::function<platform::Database::WriteFailure()> check_;
};

class DatabaseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(db.open_raw(dir.path() + "/t.db"));
    ASSERT_TRUE(db.exec("CREATE TABLE t (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT, qty REAL, at TEXT)"));
  }
  QTemporaryDir dir;
  platform::Database db;
};

TEST_F(DatabaseTest, FailuresComeBackAsValues) {
  EXPECT_FALSE(db.exec("INSERT INTO nowhere VALUES (1)"));
  auto rs = db.query("SELECT nothing FROM nowhere");
  EXPECT_FALSE(rs.ok());
  EXPECT_TRUE(rs.empty());
  EXPECT_EQ(db.insert("INSERT INTO nowhere VALUES (1)"), -1);
  EXPECT_FALSE(db.query("").ok());
  // Unknown columns and NULL read as empty.
  db.exec("INSERT INTO t (name) VALUES (NULL)");
  rs = db.query("SELECT name, qty FROM t");
  EXPECT_EQ(rs.text(0, "name"), "");
  EXPECT_EQ(rs.number(0, "qty"), 0);
  EXPECT_EQ(rs.text(0, "missing"), "");
}

TEST_F(DatabaseTest, BoundTextIsNeverSql) {
  const QString hostile = "x'); DROP TABLE t; --";
  ASSERT_GT(db.insert("INSERT INTO t (name) VALUES (?)", {hostile}), 0);
  EXPECT_EQ(db.scalar("SELECT name FROM t").toString(), hostile);
}

TEST_F(DatabaseTest, DatesAreStoredAsSortableTextsAndYearMonthWork) {
  db.insert("INSERT INTO t (at) VALUES (?)", {QDateTime(QDate(2017, 3, 1), QTime(8, 5, 9))});
  db.insert("INSERT INTO t (at) VALUES (?)", {QDate(2016, 12, 18)});
  auto rs = db.query("SELECT at, year(at), month(at) FROM t ORDER BY at");
  ASSERT_EQ(rs.size(), 2);
  EXPECT_EQ(rs.text(0, 0), "2016-12-18 00:00:00");
  EXPECT_EQ(rs.integer(0, 1), 2016);
  EXPECT_EQ(rs.integer(0, 2), 12);
  EXPECT_EQ(rs.text(1, 0), "2017-03-01 08:05:09");
  EXPECT_EQ(platform::date_time_from_sql(rs.value(1, 0)), QDateTime(QDate(2017, 3, 1), QTime(8, 5, 9)));
  EXPECT_FALSE(platform::date_time_from_sql(QVariant()).isValid());
}

TEST(StoredDatesTest, StoredFormAndOtherFormsReadAlike) {
  struct Case {
    const char* stored;
    QDateTime expected;  // invalid: not a date
  };
  const Case cases[] = {
      {"2017-03-01 08:05:09", QDateTime(QDate(2017, 3, 1), QTime(8, 5, 9))},
      {" 2024-02-29 23:59:59 ", QDateTime(QDate(2024, 2, 29), QTime(23, 59, 59))},
      {"2017-03-01", QDateTime(QDate(2017, 3, 1), QTime(0, 0))},
      {"2017-03-01 8:05:09", QDateTime(QDate(2017, 3, 1), QTime(0, 0))},  // a time of another form is dropped
      {"2023-02-29 00:00:00", QDateTime()},
      {"2017-03-01 24:00:00", QDateTime(QDate(2017, 3, 1), QTime(0, 0))},
      {"2017-0a-01 00:00:00", QDateTime()},
      {"", QDateTime()},
  };
  for (const Case& c : cases) {
    const QVariant v = QString::fromUtf8(c.stored);
    EXPECT_EQ(platform::date_time_from_sql(v), c.expected) << c.stored;
    EXPECT_EQ(platform::date_from_sql(v), c.expected.date()) << c.stored;
  }
}

TEST_F(DatabaseTest, TransactionsCommitOrLeaveNothing) {
  {
    platform::Transaction tx(db, platform::unchecked());
    ASSERT_TRUE(tx.active());
    db.insert("INSERT INTO t (name) VALUES ('a')");
  }  // not committed
  EXPECT_EQ(db.scalar("SELECT count(*) FROM t").toInt(), 0);
  {
    platform::Transaction tx(db, platform::unchecked());
    db.insert("INSERT INTO t (name) VALUES ('b')");
    EXPECT_TRUE(tx.commit());
  }
  EXPECT_EQ(db.scalar("SELECT count(*) FROM t").toInt(), 1);
}

// With a write check set, a lone write is checked as a transaction's would be, keeps what it
// reports (key, rows changed), and a refused one writes nothing; reads and settings are not checked.
TEST_F(DatabaseTest, ALoneWriteIsCheckedAsATransactionIs) {
  int checks = 0;
  bool allowed = true;
  const CheckedBy writer([&] {
    ++checks;
    return allowed ? platform::Database::WriteFailure::None : platform::Database::WriteFailure::Refused;
  });
  db.set_writer(writer);
  const qint64 key = db.insert("INSERT INTO t (name) VALUES ('a')");
  EXPECT_GT(key, 0);
  EXPECT_EQ(db.changes(), 1);
  ASSERT_TRUE(db.exec("  update t SET qty = 2"));
  EXPECT_EQ(db.changes(), 1);
  EXPECT_EQ(checks, 2);
  EXPECT_EQ(db.transaction_depth(), 0);
  db.scalar("SELECT count(*) FROM t");
  EXPECT_TRUE(db.exec("PRAGMA busy_timeout = 100"));
  {
    platform::Transaction tx(db, writer);
    EXPECT_TRUE(db.exec("DELETE FROM t WHERE name = 'none'"));
    EXPECT_TRUE(tx.commit());
  }
  EXPECT_EQ(checks, 3);

  allowed = false;
  EXPECT_EQ(db.insert("INSERT INTO t (name) VALUES ('b')"), -1);
  EXPECT_EQ(db.write_failure(), platform::Database::WriteFailure::Refused);
  EXPECT_FALSE(db.exec("DELETE FROM t"));
  EXPECT_EQ(db.changes(), 0);
  EXPECT_EQ(db.transaction_depth(), 0);
  EXPECT_EQ(db.scalar("SELECT count(*) FROM t").toInt(), 1);
  EXPECT_EQ(db.scalar("SELECT qty FROM t").toDouble(), 2);
}

TEST_F(DatabaseTest, NestedTransactionsRollBackAsOne) {
  auto names = [this] {
    QStringList out;
    const auto rs = db.query("SELECT name FROM t ORDER BY id");
    for (int i = 0; i < rs.size(); ++i) out << rs.text(i, 0);
    return out.join(',');
  };
  {
    platform::Transaction outer(db, platform::unchecked());
    db.insert("INSERT INTO t (name) VALUES ('outer')");
    {
      platform::Transaction kept(db, platform::unchecked());
      ASSERT_TRUE(kept.active());
      db.insert("INSERT INTO t (name) VALUES ('kept')");
      EXPECT_TRUE(kept.commit());
    }
    {
      platform::Transaction undone(db, platform::unchecked());
      db.insert("INSERT INTO t (name) VALUES ('undone')");
    }  // an inner rollback undoes only its own part
    EXPECT_EQ(names(), "outer,kept");
    EXPECT_EQ(db.transaction_depth(), 1);
  }  // the outer rollback undoes the committed inner part too
  EXPECT_EQ(names(), "");
  EXPECT_EQ(db.transaction_depth(), 0);

  {
    platform::Transaction outer(db, platform::unchecked());
    {
      platform::Transaction inner(db, platform::unchecked());
      db.insert("INSERT INTO t (name) VALUES ('a')");
      ASSERT_TRUE(inner.commit());
    }
    // Nothing is visible to another connection before the outer commit.
    platform::Database other;
    ASSERT_TRUE(other.open_raw(dir.path() + "/t.db"));
    EXPECT_EQ(other.scalar("SELECT count(*) FROM t").toInt(), 0);
    ASSERT_TRUE(outer.commit());
    EXPECT_EQ(other.scalar("SELECT count(*) FROM t").toInt(), 1);
  }
  EXPECT_EQ(names(), "a");
}

TEST_F(DatabaseTest, EachConnectionLearnsItsOwnNewKey) {
  platform::Database other;
  ASSERT_TRUE(other.open_raw(dir.path() + "/t.db"));
  const qint64 mine = db.insert("INSERT INTO t (name) VALUES ('mine')");
  const qint64 theirs = other.insert("INSERT INTO t (name) VALUES ('theirs')");
  EXPECT_EQ(db.scalar("SELECT name FROM t WHERE id = ?", {mine}).toString(), "mine");
  EXPECT_EQ(db.scalar("SELECT name FROM t WHERE id = ?", {theirs}).toString(), "theirs");
  EXPECT_TRUE(db.exec("UPDATE t SET qty = qty - ? WHERE id = ? AND coalesce(qty, 0) >= ?", {1, mine, 1}));
  EXPECT_EQ(db.changes(), 0);  // guarded update refused
}

// Everything one read gives, through either path: column names, then per value its type,
// value and the row reader's conversions.
std::string read_all(platform::Database& db, bool through_driver, const QString& sql, const QVariantList& params = {}) {
  db.set_rows_through_driver(through_driver);
  QStringList out;
  const platform::ResultSet rs = db.query(sql, params);
  out << (rs.ok() ? "ok" : "failed") << rs.columns().join('|');
  for (int r = 0; r < rs.size(); ++r)
    for (int c = 0; c < rs.columns().size(); ++c) {
      const QVariant v = rs.value(r, c);
      out << QStringLiteral("%1:%2").arg(QString::fromUtf8(v.typeName())).arg(v.toString());
    }
  QStringList texts;
  const bool streamed = db.for_each_row(sql, params, [&out, &texts](const platform::Row& row) {
    for (int c = 0; c < row.size(); ++c) texts << row.text(c);
    for (int c = 0; c < row.size(); ++c)
      out << QStringLiteral("%1 '%2' %3 %4 %5")
                 .arg(row.is_null(c))
                 .arg(row.text(c))
                 .arg(row.text(c).isNull())
                 .arg(row.integer(c))
                 .arg(row.number(c), 0, 'g', 17);
  });
  out << (streamed ? "streamed" : "not streamed");
  // The table of texts holds what the row reader's text() gives.
  bool table_ok = false;
  const platform::TextTable table = db.text_rows(sql, params, &table_ok);
  QStringList table_texts;
  for (int r = 0; r < table.size(); ++r)
    for (int c = 0; c < table.columns(); ++c) table_texts << table.text(r, c);
  EXPECT_EQ(table_ok, streamed) << sql.toStdString();
  EXPECT_EQ(table_texts, texts) << sql.toStdString() << " through the driver: " << through_driver;
  EXPECT_EQ(table.text(table.size(), 0), "");
  db.set_rows_through_driver(false);
  return out.join('\n').toStdString();
}

TEST_F(DatabaseTest, ReadingInPlaceGivesWhatTheDriverGives) {
  ASSERT_TRUE(db.exec("CREATE TABLE k (i INTEGER, r REAL, s TEXT, d TEXT, b BLOB, n NUMERIC)"));
  const QVariantList rows[] = {
      {QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant()},
      {0, 0.0, "", QDate(2016, 12, 18), QByteArray(""), "0"},
      {-7, 2.5, "试剂 A'\"%", QDateTime(QDate(2017, 3, 1), QTime(8, 5, 9)), QByteArray("\x00\xff", 2), "12.50"},
      {Q_INT64_C(9007199254740993), 1e20, "12", "2017-03-01", QByteArray("x"), 3},
      {1, 5.0, "12.5", "2023-02-29 00:00:00", QVariant(), "abc"},
      {true, -0.1, QString(100, QChar(0x8bd5)), "", QVariant(), 2.75},
  };
  for (const QVariantList& r : rows)
    ASSERT_TRUE(db.exec("INSERT INTO k VALUES (?, ?, ?, ?, ?, ?)", r)) << db.last_error().toStdString();

  struct Case {
    const char* sql;
    QVariantList params;
  };
  const Case cases[] = {
      {"SELECT * FROM k ORDER BY rowid", {}},
      {"SELECT k.i AS \"key\", t.name, k.r * 2, count(*) OVER (), 1.5, NULL, year(k.d), month(k.d) "
       "FROM k LEFT JOIN t ON t.id = k.i ORDER BY k.rowid", {}},
      {"SELECT i FROM k WHERE i = ?", {Q_INT64_C(9007199254740993)}},
      {"SELECT count(*) FROM k WHERE d >= ? AND d < ?", {QDate(2016, 1, 1), QDateTime(QDate(2017, 3, 1), QTime(9, 0))}},
      {"SELECT s FROM k WHERE s LIKE ? ESCAPE '\\'", {platform::like_contains_pattern("%")}},
      {"SELECT s FROM k WHERE i = ?", {QString()}},
      // How each kind of bound value arrives.
      {"SELECT ? AS a, typeof(?) AS b, ? IS NULL AS c", {QString(), QString(), QString()}},
      {"SELECT ? AS a, typeof(?) AS b, ? IS NULL AS c", {"", "", ""}},
      {"SELECT ? AS a, typeof(?) AS b, ? IS NULL AS c", {QVariant(), QVariant(), QVariant()}},
      {"SELECT ? AS a, typeof(?) AS b, ? AS c", {true, 7u, Q_INT64_C(-5)}},
      {"SELECT ? AS a, typeof(?) AS b, ? AS c", {2.5, 1e-3, QByteArray("ab")}},
      {"SELECT ? AS a, ? AS b, typeof(?) AS c",
       {QDate(2017, 3, 1), QDateTime(QDate(2017, 3, 1), QTime(8, 5, 9)), QDate()}},
      // Failures: none of these gives rows, on either path.
      {"SELECT nothing FROM nowhere", {}},
      {"SELECT * FROM k WHERE i = ?", {}},
      {"SELECT 1; SELECT 2", {}},
      {"SELECT abs(-9223372036854775807 - ?)", {1}},  // overflows while stepping
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sql);
    const std::string driver = read_all(db, true, c.sql, c.params);
    EXPECT_EQ(read_all(db, false, c.sql, c.params), driver);
    EXPECT_EQ(read_all(db, false, c.sql, c.params), driver);  // once more, from the kept statement
  }
}

// Reals are written into text tables without Qt; their texts and numbers stay what Qt gives.
TEST_F(DatabaseTest, TextTablesWriteRealsAsTheDriverDoes) {
  ASSERT_TRUE(db.exec("CREATE TABLE reals (r REAL)"));
  const double values[] = {0.0,
                           -0.0,
                           12.5,
                           -0.1,
                           1e5,
                           1e4,
                           0.0001,
                           0.001,
                           1.5e-7,
                           2.00328628e13,
                           1e16,
                           7.7684062491141839e20,
                           -5.5163234861373358e20,
                           1e100,
                           1e-100,
                           1.0 / 3};
  for (const double v : values) ASSERT_TRUE(db.exec("INSERT INTO reals VALUES (?)", {v}));
  const QString sql = "SELECT r, r * 3, CAST(r AS TEXT) FROM reals ORDER BY rowid";
  const std::string driver = read_all(db, true, sql);
  EXPECT_EQ(read_all(db, false, sql), driver);
  const platform::TextTable table = db.text_rows(sql, {});
  ASSERT_EQ(table.size(), int(std::size(values)));
  for (int i = 0; i < table.size(); ++i) {
    EXPECT_EQ(table.number(i, 0), values[i]) << i;
    EXPECT_EQ(table.number(i, 1), values[i] * 3) << i;
  }
  EXPECT_EQ(table.number(0, 3), 0);  // outside the table
}

TEST_F(DatabaseTest, KeptStatementsSeeOtherConnectionsAndNestedReadsWork) {
  const QString count = "SELECT count(*) FROM t";
  EXPECT_EQ(db.scalar(count).toInt(), 0);
  platform::Database other;
  ASSERT_TRUE(other.open_raw(dir.path() + "/t.db"));
  ASSERT_GT(other.insert("INSERT INTO t (name) VALUES ('a')"), 0);
  ASSERT_GT(other.insert("INSERT INTO t (name) VALUES ('b')"), 0);
  EXPECT_EQ(db.scalar(count).toInt(), 2);  // no read transaction is left open between queries

  // A reader that runs its own query again from inside its callback.
  QStringList pairs;
  const QString names = "SELECT name FROM t WHERE name > ? ORDER BY name";
  EXPECT_TRUE(db.for_each_row(names, {""}, [&](const platform::Row& outer) {
    db.for_each_row(names, {outer.text(0)}, [&](const platform::Row& inner) { pairs << outer.text(0) + inner.text(0); });
  }));
  EXPECT_EQ(pairs.join(','), "ab");
  // Other connections can write while this one keeps its statements.
  EXPECT_TRUE(other.exec("DELETE FROM t"));
  EXPECT_EQ(db.scalar(count).toInt(), 0);
}

// The INSERTs into `table` that SQLite compiles, counted while `counting` is given: the authorizer
// is asked while a statement is compiled, never when it runs. Null stops counting.
struct CompiledInserts {
  const char* table;
  int count = 0;
};
void count_compiled_inserts(platform::Database& db, CompiledInserts* counting) {
  if (!counting) {
    sqlite3_set_authorizer(db.handle(), nullptr, nullptr);
    return;
  }
  sqlite3_set_authorizer(
      db.handle(),
      [](void* into, int action, const char* name, const char*, const char*, const char*) {
        auto* c = static_cast<CompiledInserts*>(into);
        if (action == SQLITE_INSERT && qstrcmp(name, c->table) == 0) ++c->count;
        return SQLITE_OK;
      },
      counting);
}

// A posting's INSERT carries triggers that SQLite compiles at every prepare: the connection keeps
// its writing statements prepared, and a kept one still sees a changed table, fails and runs again.
TEST_F(DatabaseTest, WritingStatementsAreCompiledOnceAndStayRight) {
  ASSERT_TRUE(db.exec("CREATE TABLE counted (n INTEGER)"));
  ASSERT_TRUE(db.exec("CREATE UNIQUE INDEX t_name ON t (name)"));
  ASSERT_TRUE(db.exec("CREATE TRIGGER t_counted AFTER INSERT ON t BEGIN INSERT INTO counted VALUES (1); END"));
  CompiledInserts compiled{"counted"};
  count_compiled_inserts(db, &compiled);
  const QString add = "INSERT INTO t (name, qty) VALUES (?, ?)";
  EXPECT_EQ(db.insert(add, {"a", 1}), 1);
  EXPECT_EQ(db.insert(add, {"b", 2}), 2);
  EXPECT_EQ(db.insert(add, {"a", 3}), -1);  // the unique name refuses it
  EXPECT_FALSE(db.last_error().isEmpty());
  EXPECT_TRUE(db.exec(add, {"c", QVariant()}));
  EXPECT_EQ(db.changes(), 1);
  EXPECT_EQ(compiled.count, 1);
  EXPECT_FALSE(db.exec(add, {"d"}));  // a value short
  ASSERT_TRUE(db.exec("UPDATE t SET qty = qty * 10 WHERE name <> ?", {"b"}));
  EXPECT_EQ(db.changes(), 2);
  count_compiled_inserts(db, nullptr);
  // The table changed under the kept statement: SQLite prepares it again by itself.
  ASSERT_TRUE(db.exec("ALTER TABLE t ADD COLUMN note TEXT DEFAULT 'n'"));
  EXPECT_EQ(db.insert(add, {"e", 5}), 4);
  EXPECT_EQ(db.query("SELECT group_concat(name || ':' || COALESCE(qty, '-') || note, ',') FROM t").text(0, 0),
            "a:10.0n,b:2.0n,c:-n,e:5.0n");
  EXPECT_EQ(db.scalar("SELECT count(*) FROM counted").toInt(), 4);
}

// Every statement the write check takes for a write of rows, whatever its first word's case or
// the space after it, is one the connection keeps prepared: one rule decides both.
TEST_F(DatabaseTest, EveryCheckedWriteOfRowsIsKeptPrepared) {
  const char* const forms[] = {"INSERT\nINTO t (name) VALUES (?)", "\tinsert into t (name) VALUES (?)",
                               "REPLACE INTO t (name) VALUES (?)",
                               "WITH n(v) AS (SELECT ?) INSERT INTO t (name) SELECT v FROM n"};
  int checks = 0;
  const CheckedBy writer([&] {
    ++checks;
    return platform::Database::WriteFailure::None;
  });
  db.set_writer(writer);
  CompiledInserts compiled{"t"};
  count_compiled_inserts(db, &compiled);
  for (const char* form : forms) {
    SCOPED_TRACE(form);
    checks = compiled.count = 0;
    EXPECT_GT(db.insert(form, {"a"}), 0);
    EXPECT_TRUE(db.exec(form, {"b"}));
    EXPECT_EQ(checks, 2);
    EXPECT_EQ(compiled.count, 1);
  }
  count_compiled_inserts(db, nullptr);
  checks = 0;
  EXPECT_TRUE(db.exec("CREATE INDEX t_qty ON t (qty)"));
  EXPECT_EQ(db.query("SELECT count(*) FROM t").integer(0, 0), 8);
  EXPECT_EQ(checks, 1) << "a change of the tables is checked, a read is not";
}

// A read marked to be planned once is kept prepared: run again from inside its own reader it
// still reads every row of both runs, and between runs it holds no snapshot that would hide what
// another connection wrote since.
TEST_F(DatabaseTest, AKeptReadRunsInsideItselfAndSeesLaterWrites) {
  for (const char* name : {"a", "b", "c"}) ASSERT_TRUE(db.exec("INSERT INTO t (name) VALUES (?)", {name}));
  const QString names = platform::Database::plan_once("SELECT name FROM t WHERE id >= ? ORDER BY id");
  QStringList seen;
  ASSERT_TRUE(db.for_each_row(names, {1}, [&](const platform::Row& outer) {
    seen << outer.text(0);
    EXPECT_TRUE(db.for_each_row(names, {3}, [&](const platform::Row& inner) { seen << inner.text(0); }));
  }));
  EXPECT_EQ(seen.join(','), "a,c,b,c,c,c");
  platform::Database other;
  ASSERT_TRUE(other.open_raw(dir.path() + "/t.db"));
  ASSERT_TRUE(other.exec("INSERT INTO t (name) VALUES ('d')"));
  EXPECT_EQ(db.query(names, {4}).text(0, 0), "d");
}

TEST_F(DatabaseTest, ClosingWithKeptStatementsReleasesTheFile) {
  ASSERT_TRUE(db.exec("INSERT INTO t (name) VALUES ('a')"));
  EXPECT_EQ(db.scalar("SELECT name FROM t").toString(), "a");
  EXPECT_TRUE(db.for_each_row("SELECT id FROM t", {}, [](const platform::Row&) {}));
  const QString wal = dir.path() + "/t.db-wal";
  EXPECT_TRUE(QFile::exists(wal));
  db.close();
  // The last connection to close removes the write-ahead log; one left open would keep it.
  EXPECT_FALSE(QFile::exists(wal));
  ASSERT_TRUE(db.open_raw(dir.path() + "/t.db"));
  EXPECT_EQ(db.scalar("SELECT name FROM t").toString(), "a");
}

TEST(IniFileTest, ChineseSectionsAndKeysRoundTripAndMissingReadsEmpty) {
  QTemporaryDir dir;
  const QString path = dir.path() + "/ljpz.ini";
  {
    platform::IniFile ini(path);
    EXPECT_EQ(ini.read("设置", "帮助提醒"), "");
    EXPECT_TRUE(ini.write("入库试剂信息列表", "列宽", "40,120,60"));
    EXPECT_TRUE(ini.write("设置", "帮助提醒", "打开"));
    EXPECT_TRUE(ini.write("设置", "帮助提醒", "关闭"));
  }
  platform::IniFile again(path);
  EXPECT_EQ(again.read("入库试剂信息列表", "列宽"), "40,120,60");
  EXPECT_EQ(again.read("设置", "帮助提醒"), "关闭");
  EXPECT_EQ(again.read("设置", "其它"), "");
  EXPECT_EQ(platform::IniFile(dir.path() + "/missing.ini").read("a", "b"), "");
}

TEST(IniFileTest, DamagedFileReadsAsEmptyKeys) {
  QTemporaryDir dir;
  const QString path = dir.path() + "/bad.ini";
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("\xff\xfe garbage = \x01\n[broken\nkey_without_section=1\n");
  f.close();
  platform::IniFile ini(path);
  EXPECT_EQ(ini.read("broken", "key_without_section"), "");
}

QByteArray bytes_of(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Opening looks before it changes anything: no header written, no journal mode switched.
TEST(DatabaseOpenTest, AnEmptyFileOrAnotherProgramsDatabaseIsRefusedUntouched) {
  QTemporaryDir dir;
  const QString empty = dir.path() + "/empty.db";
  QFile(empty).open(QIODevice::WriteOnly);
  const QString foreign = dir.path() + "/foreign.db";
  sqlite3* raw = nullptr;
  ASSERT_EQ(sqlite3_open(QFile::encodeName(foreign).constData(), &raw), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(raw, "CREATE TABLE t (a); INSERT INTO t VALUES (1);", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(raw);

  for (const QString& path : {empty, foreign}) {
    SCOPED_TRACE(path.toStdString());
    const QByteArray before = bytes_of(path);
    platform::Database db;
    EXPECT_FALSE(db.open(path));
    EXPECT_FALSE(db.is_open());
    EXPECT_EQ(bytes_of(path), before);
  }
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).join(","), "empty.db,foreign.db");
}

// A settings file as older installations wrote it: GBK, Windows line ends, a comment, a key
// before the first section and a note inside a section.
TEST(IniFileTest, AnOlderFileKeepsItsLinesAndIsRewrittenOnlyForAChange) {
  QTemporaryDir dir;
  const QString path = dir.path() + "/ljpz.ini";
  const QString original = QStringLiteral(
      "; 试剂管理系统设置\r\n版本=5.0\r\n[数据备份目录]\r\n路径=D:\\试剂管理系统数据_备份\r\n"
      "# 备份说明\r\n\r\n[设置]\r\n帮助提醒=打开\r\n");
  {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(platform::to_gbk(original));
  }
  const QByteArray gbk = bytes_of(path);

  platform::IniFile ini(path);
  EXPECT_EQ(ini.read("数据备份目录", "路径"), "D:\\试剂管理系统数据_备份");
  EXPECT_EQ(ini.read("设置", "帮助提醒"), "打开");
  EXPECT_EQ(ini.read("", "版本"), "");  // before the first section: kept, not a key

  EXPECT_TRUE(ini.write("设置", "帮助提醒", "打开"));
  EXPECT_EQ(bytes_of(path), gbk);  // same value: the file is not touched

  EXPECT_TRUE(ini.write("数据备份目录", "最后备份时间", "2017年3月11日"));
  EXPECT_TRUE(ini.write("运行次数", "次数", "1"));
  EXPECT_TRUE(ini.remove("设置", "没有的键"));
  const QByteArray written = bytes_of(path);
  QStringDecoder utf8(QStringDecoder::Utf8);
  const QString text = utf8(written);
  EXPECT_FALSE(utf8.hasError());
  EXPECT_EQ(text, QStringLiteral("; 试剂管理系统设置\r\n版本=5.0\r\n[数据备份目录]\r\n路径=D:\\试剂管理系统数据_备份\r\n"
                                 "最后备份时间=2017年3月11日\r\n# 备份说明\r\n\r\n[设置]\r\n帮助提醒=打开\r\n"
                                 "\r\n[运行次数]\r\n次数=1\r\n"));
  EXPECT_EQ(platform::IniFile(path).read("数据备份目录", "路径"), "D:\\试剂管理系统数据_备份");
}

}  // namespace
