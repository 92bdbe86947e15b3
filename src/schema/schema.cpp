#include "schema/schema.h"

#include <QFile>
#include <iterator>

#include "platform/cipher.h"
#include "platform/database.h"
#include "schema/tables.h"
#include "schema/vocabulary.h"

namespace schema {
namespace {

constexpr int kLatestVersion = 7;

// Yields, for example, "名称 TEXT COLLATE NOCASE". Dates are stored as TEXT, and a text's width is
// not written into the statement, so SQLite does not enforce it. `extra` must not be a null
// pointer: an empty string stands for no constraint.
QString column_sql(const Column& c) {
  QString sql = QString::fromUtf8(c.name) + QLatin1Char(' ');
  switch (c.type) {
    case ColumnType::Key: sql += QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT"); break;
    case ColumnType::Integer: sql += QStringLiteral("INTEGER"); break;
    case ColumnType::Real: sql += QStringLiteral("REAL"); break;
    case ColumnType::Text:
    case ColumnType::DateTime: sql += QStringLiteral("TEXT"); break;
  }
  if (*c.extra) sql += QLatin1Char(' ') + QString::fromUtf8(c.extra);
  return sql;
}

// Table and column names come from the schema's own data, never from input.
QString create_table_sql(const Table& t) {
  QStringList columns;
  for (const Column& c : t.columns) columns << column_sql(c);
  return QStringLiteral("CREATE TABLE %1 (%2)").arg(QString::fromUtf8(t.name), columns.join(QStringLiteral(", ")));
}

// Makes the indexes whose `since` lies in from_version..up_to_version, both ends included. A new
// database asks for 1 to the latest; an upgrade step passes the same number twice to get just its
// own.
bool create_indexes(platform::Database& db, int up_to_version, int from_version = 1) {
  for (const Index& i : indexes()) {
    if (i.since < from_version || i.since > up_to_version) continue;
    if (!db.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2(%3)")
                     .arg(QString::fromUtf8(i.name), QString::fromUtf8(i.table), QString::fromUtf8(i.columns))))
      return false;
  }
  return true;
}

bool set_version(platform::Database& db, int version) {
  // PRAGMA takes no bound value; the number is the program's own.
  return db.exec(QStringLiteral("PRAGMA user_version = %1").arg(version));
}

// The arguments count spaces: footer(17, 12) puts 17 between "审批：" and "制表：" and 12 before "经办人：".
QString footer(int first_gap, int second_gap) {
  return QStringLiteral("审批：") + QString(first_gap, QLatin1Char(' ')) + QStringLiteral("制表：") +
         QString(second_gap, QLatin1Char(' ')) + QStringLiteral("经办人：");
}

bool insert_default_rows(platform::Database& db, const QString& settings_key) {
  const QStringList categories = {QStringLiteral("部门"), QStringLiteral("人员"), QStringLiteral("试剂组别"),
                                  QStringLiteral("试剂单位"), QStringLiteral("存放地点")};
  // Key and 序号 are both i + 1, so the categories get 1 to 5 in list order; reordering the list
  // would change their keys.
  for (int i = 0; i < categories.size(); ++i) {
    if (!db.exec(QStringLiteral("INSERT INTO 试剂基础设置 (试剂基础设置ID, FID, 内容, 序号) VALUES (?, ?, ?, ?)"),
                 {i + 1, kCategoryFid, categories[i], i + 1}))
      return false;
  }
  // The administrator's password is asked for at first start; none is built in.
  if (!db.exec(QStringLiteral("INSERT INTO 用户名称及权限 (ID, 用户, 密码, 权限, 权限级别, 工作部门, 工作部门ID) "
                              "VALUES (?, '管理员', '', ?, ?, '', 0)"),
               {kAdministratorId, QString(33, QLatin1Char('1')), kLevelSuperUser}))
    return false;
  // The two settings are encrypted with settings_key, so the key given at creation must be the one
  // they are later read with.
  if (!db.exec(QStringLiteral("INSERT INTO KZXX (ID, DWMC, DWJC, BFCK, JSCK, YJDM, TXTS) VALUES (1, '', '', '', ?, '', ?)"),
               {platform::encrypt_text(kStartupWarningOn, settings_key),
                platform::encrypt_text(kDefaultNearExpiryDays, settings_key)}))
    return false;
  return insert_report_print_rows(db);
}

}  // namespace

int latest_version() { return kLatestVersion; }

ReportPrintRow default_report_print_row(int id) {
  struct PrintRow {
    const char* name;
    const char* title;
    int gap1, gap2;
  };
  static const PrintRow rows[] = {
      {"试剂入库纵向表", "试剂入库报表", 17, 12}, {"试剂入库横向表", "试剂入库报表", 17, 21},
      {"试剂出库表", "试剂出库报表", 17, 14},     {"试剂报损表", "试剂报损报表", 16, 11},
      {"试剂采购精简表", "试剂采购报表", 15, 11}, {"试剂采购详细表", "试剂采购报表", 15, 11},
  };
  // IDs count from 1 while the array counts from 0; 0 or 7 gives three empty texts.
  if (id < 1 || id > int(std::size(rows))) return {};
  const PrintRow& r = rows[id - 1];
  return {QString::fromUtf8(r.name), QString::fromUtf8(r.title), footer(r.gap1, r.gap2)};
}

// No ID is bound: the key column numbers the rows itself, so they match default_report_print_row's
// IDs only when inserted in this order into a fresh table.
bool insert_report_print_rows(platform::Database& db) {
  for (int id = 1; id <= 6; ++id) {
    const ReportPrintRow r = default_report_print_row(id);
    if (!db.exec(QStringLiteral("INSERT INTO 报表打印设置 (报表名称, 表头, 底部) VALUES (?, ?, ?)"),
                 {r.name, r.header, r.footer}))
      return false;
  }
  return true;
}

QString column_definition_sql(const QString& table, const QString& column) {
  const Column* c = find_column(table, column);
  return c ? column_sql(*c) : QString();
}

QStringList table_names() {
  QStringList names;
  for (const Table& t : tables()) names << QString::fromUtf8(t.name);
  return names;
}

bool create_tables(platform::Database& db, const QString& settings_key) {
  platform::Transaction tx(db);
  if (!tx.active()) return false;
  for (const Table& t : tables())
    if (!db.exec(create_table_sql(t))) return false;
  if (!create_indexes(db, kLatestVersion)) return false;
  if (!insert_default_rows(db, settings_key)) return false;
  // user_version is part of the database file and commits with the transaction, so the number
  // appears only together with the tables and rows.
  if (!set_version(db, kLatestVersion)) return false;
  return tx.commit();
}

// -1 means the read failed; SQLite reports 0 for a file whose version was never set.
int schema_version(const platform::Database& db) {
  const platform::ResultSet rs = db.query(QStringLiteral("PRAGMA user_version"));
  if (!rs.ok() || rs.empty()) return -1;
  return static_cast<int>(rs.integer(0, 0));
}

bool upgrade_database(platform::Database& db) {
  int version = schema_version(db);
  if (version < 0) return false;
  // A database of a later program keeps what it has.
  while (version < kLatestVersion) {
    const int next = version + 1;
    platform::Transaction tx(db);
    if (!tx.active()) return false;
    // Another program may have run the step while this one waited for the write lock.
    const int now = schema_version(db);
    if (now < 0) return false;
    if (now >= next) {
      // Nothing was written in this transaction, so it is left uncommitted. If this run read 5 and
      // another has reached 7 meanwhile, the loop ends here without repeating steps 6 and 7.
      version = now;
      continue;
    }
    // Indexes and number commit together, so a failed step leaves the old number and is tried
    // again on the next call.
    if (!create_indexes(db, next, next) || !set_version(db, next) || !tx.commit()) return false;
    version = next;
  }
  return true;
}

bool create_new_database(const QString& path, const QString& settings_key) {
  // Returning before anything is opened also keeps the cleanup below from deleting a file that was
  // already there.
  if (QFile::exists(path)) return false;
  bool ok = false;
  {
    platform::Database db;
    ok = db.open_raw(path) && create_tables(db, settings_key);
    // The database is closed before the cleanup, because Windows does not delete a file that
    // SQLite still holds open.
    db.close();
  }
  if (!ok) {
    for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")}) QFile::remove(path + suffix);
  }
  return ok;
}

}  // namespace schema
