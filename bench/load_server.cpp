// Copies a generated store into a PostgreSQL database, so that the benchmarks run the same
// operations on the server:
//
//   bench_load_server <store-run-directory> <server-run-directory> <socket-folder-or-host> <user> [database]
//
// The server run directory gets the store's install.ini with a [database] section and the
// store's file beside it (the benchmarks' bare-SQLite floors read it); the database is made
// anew through the program's own schema creation and filled by psql's \copy from CSV.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>

#include "bench_support.h"
#include "core/installation.h"
#include "platform/database.h"
#include "platform/ini_file.h"
#include "schema/schema.h"
#include "schema/tables.h"

namespace {

// Name taken when the fifth argument is left out. main() drops the database of this name and makes
// it anew, so it must not be one that holds anything else.
constexpr const char* kName = "reagent_bench";

// Turns one value into a CSV field as COPY reads it: NULL becomes an unquoted empty field, an
// empty string becomes "" and so stays distinct from NULL. A quote inside is doubled, so a"b is
// written as "a""b".
QString csv_field(const QVariant& v) {
  if (v.isNull() || (v.typeId() == QMetaType::QString && v.toString().isNull())) return {};  // NULL
  // Seventeen significant digits bring a double back exactly: 0.1 is written as
  // 0.10000000000000001 and reads as the same value.
  QString text = v.typeId() == QMetaType::Double ? QString::number(v.toDouble(), 'g', 17) : v.toString();
  text.replace(QLatin1Char('"'), QStringLiteral("\"\""));
  return QLatin1Char('"') + text + QLatin1Char('"');
}

// Runs one command through the psql client, because \copy is psql's own command and not SQL the
// server would accept. -X keeps a user's psqlrc from changing the outcome.
bool psql(const platform::DatabaseLocation& where, const QString& command) {
  QProcess p;
  p.setProcessChannelMode(QProcess::ForwardedChannels);
  p.start(QStringLiteral("psql"), {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-v"),
                                   QStringLiteral("ON_ERROR_STOP=1"), QStringLiteral("-h"), where.host,
                                   QStringLiteral("-U"), where.user, QStringLiteral("-d"), where.name,
                                   QStringLiteral("-c"), command});
  // No time limit: a long table may take longer than the 30 seconds Qt waits by default. A psql
  // that cannot start also ends here as false.
  return p.waitForFinished(-1) && p.exitCode() == 0;
}

int fail(const char* what) {
  std::fprintf(stderr, "bench_load_server: %s\n", what);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc != 5 && argc != 6) return fail("usage: bench_load_server <store-dir> <server-dir> <host> <user> [database]");
  const QString name = argc == 6 ? QString::fromLocal8Bit(argv[5]) : QString::fromUtf8(kName);
  const QString store_dir = QString::fromLocal8Bit(argv[1]);
  const QString server_dir = QString::fromLocal8Bit(argv[2]);

  // Everything taken from the store, its path and its install.ini, is resolved while this
  // directory is current; the switch to the server directory comes after the copying.
  bench::use_run_directory(store_dir);
  platform::Database source;
  if (!source.open(core::database_path())) return fail("no generated store");
  const QString store_file = core::database_path();

  QDir().mkpath(server_dir + QStringLiteral("/date"));
  // QFile::copy refuses to overwrite, so the file of an earlier run has to go first. The link
  // below needs the same.
  QFile::remove(server_dir + QStringLiteral("/install.ini"));
  if (!QFile::copy(core::install_ini_path(), server_dir + QStringLiteral("/install.ini"))) return fail("no install.ini");
  QFile::remove(server_dir + QStringLiteral("/date/ljsjk.db"));
  QFile::link(store_file, server_dir + QStringLiteral("/date/ljsjk.db"));
  {
    platform::IniFile ini(server_dir + QStringLiteral("/install.ini"));
    ini.write(QStringLiteral("database"), QStringLiteral("engine"), QStringLiteral("postgresql"));
    ini.write(QStringLiteral("database"), QStringLiteral("host"), QString::fromLocal8Bit(argv[3]));
    ini.write(QStringLiteral("database"), QStringLiteral("user"), QString::fromLocal8Bit(argv[4]));
    ini.write(QStringLiteral("database"), QStringLiteral("name"), name);
  }
  bench::use_run_directory(server_dir);
  const platform::DatabaseLocation where = core::database_location();

  {
    // A database cannot be dropped from a session connected to it, so the drop and the creation
    // run from the postgres database.
    platform::DatabaseLocation maintenance = where;
    maintenance.name = QStringLiteral("postgres");
    platform::Database admin;
    if (!admin.open_raw(maintenance)) return fail("no server");
    // FORCE ends sessions still connected to the old database. If the old one remains, CREATE
    // DATABASE refuses the name and the load stops there.
    admin.exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name));
    if (!admin.exec(QStringLiteral("CREATE DATABASE %1").arg(name))) return fail("no database");
  }
  platform::Database target;
  if (!target.open_raw(where) || !schema::create_tables(target, core::install_settings().settings_key))
    return fail("schema not created");

  QTemporaryDir work;
  // The totals come copied with the rest: counting every movement again as it arrives would only
  // slow the load.
  if (!target.exec(QStringLiteral("ALTER TABLE 试剂变动 DISABLE TRIGGER USER"))) return fail("triggers not disabled");
  for (const schema::Table& t : schema::tables()) {
    if (!schema::table_at(t, schema::latest_version())) continue;
    const QString table = QString::fromUtf8(t.name);
    QStringList columns;
    for (const schema::Column& c : t.columns) columns << QString::fromUtf8(c.name);
    const QString csv = work.filePath(QStringLiteral("rows.csv"));
    QFile out(csv);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) return fail("no temporary file");
    QByteArray buffer;
    int rows = 0;
    const bool read = source.for_each(QStringLiteral("SELECT %1 FROM %2").arg(columns.join(QStringLiteral(", ")), table), {},
                                      [&](const QVector<QVariant>& row) {
                                        QStringList fields;
                                        for (const QVariant& v : row) fields << csv_field(v);
                                        buffer += fields.join(QLatin1Char(',')).toUtf8() + '\n';
                                        // Rows go to the file in pieces of a little over 4 MiB (1
                                        // << 22 bytes), which bounds the memory a long table
                                        // takes; the rest is written after the loop.
                                        if (buffer.size() > (1 << 22)) {
                                          out.write(buffer);
                                          buffer.clear();
                                        }
                                        ++rows;
                                      });
    out.write(buffer);
    // psql is another process and reads the file by name, so the rows must have left this one's
    // buffers first.
    out.close();
    if (!read) return fail("store not read");
    // Clears rows that creating the schema may have put in, whose keys could collide with the
    // copied ones.
    target.exec(QStringLiteral("DELETE FROM %1").arg(table));
    if (!psql(where, QStringLiteral("\\copy %1 (%2) FROM '%3' CSV").arg(table, columns.join(QStringLiteral(", ")), csv)))
      return fail("copy failed");
    // Copied keys do not advance the key's sequence. With false as its last argument setval makes
    // the given number the next one: a highest key of 57 gives 58, an empty table gives 1.
    if (t.columns.front().type == schema::ColumnType::Key) {
      // The catalogue holds unquoted names folded to lower case.
      const QString key = QString::fromUtf8(t.columns.front().name).toLower();
      target.exec(QStringLiteral("SELECT setval(pg_get_serial_sequence(?, ?), COALESCE((SELECT max(%1) FROM %2), 0) + 1, false)")
                      .arg(key, table),
                  {table.toLower(), key});
    }
    std::printf("%s: %d rows\n", qPrintable(table), rows);
  }
  if (!target.exec(QStringLiteral("ALTER TABLE 试剂变动 ENABLE TRIGGER USER"))) return fail("triggers not enabled");
  // Gives the planner statistics on the rows just loaded, so that the benchmarks do not run on
  // plans made for empty tables.
  target.exec(QStringLiteral("VACUUM ANALYZE"));
  return 0;
}
