// The restore of a server database: its dump is read and checked by PostgreSQL's own tools, and
// only its rows go into the program's own tables, made anew in one transaction.
#include <sys/prctl.h>

#include <csignal>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QtDebug>
#include <algorithm>
#include <map>
#include <optional>

#include "core/backup.h"
#include "core/backup_check.h"
#include "core/backup_parts.h"
#include "core/installation.h"
#include "core/message_titles.h"
#include "platform/database.h"
#include "platform/desktop.h"
#include "schema/own_schema.h"
#include "schema/schema.h"
#include "schema/tables.h"
#include "schema/totals.h"

namespace core {

using namespace backup_parts;

namespace {

// pg_dump and pg_restore of the newest client installed (a dump is read by its own version or a
// later one), else the ones on the PATH; empty when the workstation has none, which is said.
QString server_tool(const QString& name) {
  for (const char* version : {"17", "16", "15"}) {
    const QString path = QStringLiteral("/usr/lib/postgresql/%1/bin/%2").arg(QString::fromUtf8(version), name);
    if (QFileInfo(path).isExecutable()) return path;
  }
  const QString found = QStandardPaths::findExecutable(name);
  if (found.isEmpty())
    platform::desktop().message(QStringLiteral("本工作站没有安装PostgreSQL的%1程序，不能备份或恢复服务器上的数据库。"
                                               "请安装postgresql-client-15后重试。")
                                    .arg(name),
                                platform::kIconWarning, kTipTitleAscii);
  return found;
}

// Runs a tool against the location's database. The password goes through the environment,
// never the command line; libpq's own settings (password file, PGSSLMODE) apply as always.
// `tick`, when given, hears every 50 ms that it still runs.
// `plain_messages` has it say what went wrong untranslated, for the program to read.
bool run_server_tool(const QString& tool, QStringList arguments, const platform::DatabaseLocation& where,
                     QByteArray* output = nullptr, const Tick& tick = {}, QString* reason = nullptr,
                     bool plain_messages = false) {
  if (tool.isEmpty()) return false;
  arguments << QStringLiteral("--no-password");
  if (!where.host.isEmpty()) arguments << QStringLiteral("--host=") + where.host;
  if (where.port > 0) arguments << QStringLiteral("--port=") + QString::number(where.port);
  if (!where.user.isEmpty()) arguments << QStringLiteral("--username=") + where.user;
  QProcess process;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  if (!where.password.isEmpty()) environment.insert(QStringLiteral("PGPASSWORD"), where.password);
  if (plain_messages) {
    // LC_ALL would outrank LC_MESSAGES; the characters stay as the desktop has them.
    if (environment.contains(QStringLiteral("LC_ALL")))
      environment.insert(QStringLiteral("LC_CTYPE"), environment.value(QStringLiteral("LC_ALL")));
    environment.remove(QStringLiteral("LC_ALL"));
    environment.insert(QStringLiteral("LC_MESSAGES"), QStringLiteral("C"));
  }
  process.setProcessEnvironment(environment);
  process.setProcessChannelMode(QProcess::SeparateChannels);
  // The tool ends with the program: a restore of a program killed half-way is rolled back by the
  // server instead of finishing unseen while the next start already uses the database.
  process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
  process.start(tool, arguments);
  if (!process.waitForStarted()) return false;
  // In slices when someone hears how it goes on: its end may then be seen while their window
  // repaints.
  while (process.state() != QProcess::NotRunning) {
    if (process.waitForFinished(tick ? 50 : -1)) break;
    if (!tick) return false;
    tick(0, 0);
  }
  if (output) *output = process.readAllStandardOutput();
  const bool ok = process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
  if (!ok) {
    const QString said = QString::fromUtf8(process.readAllStandardError()).trimmed();
    qWarning().noquote() << QFileInfo(tool).fileName() << "failed:" << said;
    if (reason) *reason = said;
  }
  return ok;
}

}  // namespace

namespace backup_parts {

bool dump_server_database(const platform::DatabaseLocation& where, const QString& file, const Tick& tick,
                          QString* reason) {
  const QString tool = server_tool(QStringLiteral("pg_dump"));
  return run_server_tool(
      tool,
      {QStringLiteral("--format=custom"), QStringLiteral("--file=") + file, QStringLiteral("--dbname=") + where.name},
      where, nullptr, tick, reason);
}

}  // namespace backup_parts

namespace {

// Whether the file begins as a dump of pg_dump's custom format.
bool is_dump(const QString& file) {
  QFile f(file);
  return f.open(QIODevice::ReadOnly) && f.read(5) == QByteArray("PGDMP");
}

// The table of contents of a dump; empty when pg_restore cannot read it, with *newer set when
// that is because a later pg_dump made it than the pg_restore here reads.
QString dump_contents(const QString& file, const Tick& tick, bool* newer) {
  QByteArray listing;
  QString said;
  if (!is_dump(file)) return {};
  if (!run_server_tool(server_tool(QStringLiteral("pg_restore")), {QStringLiteral("--list"), file}, {}, &listing, tick,
                       &said, true)) {
    // pg_restore's words for an archive of a later format than it knows.
    *newer = said.contains(QStringLiteral("unsupported version"));
    return {};
  }
  return QString::fromUtf8(listing);
}

// The version of this workstation's PostgreSQL client tools ("15.10"); empty when unknown.
QString client_version() {
  QByteArray said;
  if (!run_server_tool(server_tool(QStringLiteral("pg_restore")), {QStringLiteral("--version")}, {}, &said)) return {};
  // "pg_restore (PostgreSQL) 15.10 (Debian 15.10-0+deb12u1)"
  static const QRegularExpression number(QStringLiteral("\\(PostgreSQL\\) (\\S+)"));
  return number.match(QString::fromUtf8(said)).captured(1);
}

// The program's table of that name on a server, which keeps unquoted names in lower case.
const schema::Table* own_table(const QString& name) {
  for (const schema::Table& t : schema::tables())
    if (name.compare(QString::fromUtf8(t.name), Qt::CaseInsensitive) == 0) return &t;
  return nullptr;
}

// An identifier of a dump's script: quotes removed, in lower case.
QString script_name(QString name) {
  if (name.startsWith(QStringLiteral("public."))) name.remove(0, 7);
  return name.remove(QLatin1Char('"')).toLower();
}

// The tables and columns of a dump, from the statements that create them.
void read_dump_columns(const QString& script, BackupContents& out) {
  QString table;
  for (const QString& line : script.split(QLatin1Char('\n'))) {
    if (line.startsWith(QStringLiteral("CREATE TABLE "))) {
      table = script_name(line.mid(13).section(QLatin1Char(' '), 0, 0));
      out.columns[table];
    } else if (!table.isEmpty()) {
      if (line.startsWith(QLatin1Char(')')))
        table.clear();
      else if (const QString column = line.trimmed().section(QLatin1Char(' '), 0, 0);
               !column.isEmpty() && column != QStringLiteral("CONSTRAINT"))
        out.columns[table].insert(script_name(column));
    }
  }
}

// One field of a COPY line: \N is NULL (read as empty), backslash escapes as the dump writes them.
QString copy_field(const QString& field) {
  if (field == QStringLiteral("\\N")) return {};
  QString out;
  for (qsizetype i = 0; i < field.size(); ++i) {
    if (field[i] != QLatin1Char('\\') || i + 1 == field.size()) {
      out += field[i];
      continue;
    }
    const QChar c = field[++i];
    out += c == QLatin1Char('t')   ? QChar('\t')
           : c == QLatin1Char('n') ? QChar('\n')
           : c == QLatin1Char('r') ? QChar('\r')
           : c == QLatin1Char('b') ? QChar('\b')
           : c == QLatin1Char('f') ? QChar('\f')
           : c == QLatin1Char('v') ? QChar('\v')
                                   : c;
  }
  return out;
}

// The columns of the dump's tables that are not the program's of the version (nor of its own later
// version, which a database may already hold), named; empty when there are none. Their rows would
// lose those values.
QString foreign_columns(const BackupContents& contents, int version) {
  QStringList named;
  for (const auto& [name, columns] : contents.columns) {
    const schema::Table* table = own_table(name);
    if (!table) continue;
    for (const QString& column : columns) {
      const auto own = std::find_if(table->columns.begin(), table->columns.end(), [&](const schema::Column& c) {
        return column.compare(QString::fromUtf8(c.name), Qt::CaseInsensitive) == 0;
      });
      if (own == table->columns.end() ||
          !(schema::column_at(*own, version) || schema::column_at(*own, schema::latest_version())))
        named << QStringLiteral("备份文件中的表[%1]有本软件没有的列[%2]").arg(QString::fromUtf8(table->name), column);
    }
  }
  named.sort();
  return named.join(QStringLiteral("；"));
}

// A key counter the dump sets ("SELECT pg_catalog.setval('public.表_列_seq', 12, true);"): the
// program's table (lower case) whose key it counts, and the last key given. False for another line.
bool key_given(const QString& line, QString* table, qint64* last) {
  static const QRegularExpression set(QStringLiteral("setval\\('([^']+)', (\\d+), (true|false)\\)"));
  const QRegularExpressionMatch m = set.match(line);
  if (!m.hasMatch()) return false;
  // The sequence of a key is named after its table and column: 表_列_seq.
  const QString sequence = script_name(m.captured(1));
  for (const schema::Table& t : schema::tables())
    if (!t.columns.empty() &&
        sequence == script_name(QString::fromUtf8(t.name) + QLatin1Char('_') +
                                QString::fromUtf8(t.columns.front().name) + QStringLiteral("_seq"))) {
      *table = QString::fromUtf8(t.name).toLower();
      // Not yet called: the value is the first still to give.
      *last = m.captured(2).toLongLong() - (m.captured(3) == QStringLiteral("false") ? 1 : 0);
      return true;
    }
  return false;
}

// The schema version, the users, the settings and the key counters, from the rows of their tables
// and the counters' lines in the dump.
void read_dump_rows(const QString& script, BackupContents& out) {
  QString table;
  QStringList columns;
  for (const QString& line : script.split(QLatin1Char('\n'))) {
    QString counted;
    qint64 last = 0;
    if (table.isEmpty() && key_given(line, &counted, &last)) {
      out.keys_given[counted] = last;
      continue;
    }
    if (line.startsWith(QStringLiteral("COPY "))) {
      table = script_name(line.mid(5).section(QLatin1Char(' '), 0, 0));
      columns.clear();
      for (const QString& c : line.section(QLatin1Char('('), 1).section(QLatin1Char(')'), 0, 0).split(QLatin1Char(',')))
        columns << script_name(c.trimmed());
      continue;
    }
    if (line == QStringLiteral("\\.")) {
      table.clear();
      continue;
    }
    if (table.isEmpty()) continue;
    std::map<QString, QString> row;
    const QStringList fields = line.split(QLatin1Char('\t'));
    for (qsizetype i = 0; i < fields.size() && i < columns.size(); ++i) row[columns[i]] = copy_field(fields[i]);
    if (table == QStringLiteral("数据库版本")) {
      out.version = std::max(out.version, line.toInt());
    } else if (table == QStringLiteral("用户名称及权限")) {
      ++out.users;
      out.user_rows.push_back({row[QStringLiteral("id")].toLongLong(), row[QStringLiteral("密码")],
                               row[QStringLiteral("权限级别")], row[QStringLiteral("用户")],
                               row[QStringLiteral("权限")]});
    } else if (table == QStringLiteral("kzxx") && row[QStringLiteral("id")] == QStringLiteral("1")) {
      out.settings = row;
    }
  }
}

}  // namespace

FileRead backup_parts::read_dump(const QString& file, BackupContents& contents, const Tick& tick,
                                 QString* listing_out) {
  if (!is_dump(file)) return FileRead::Foreign;
  bool newer = false;
  const QString listing = dump_contents(file, tick, &newer);
  if (newer) {
    contents.client_version = client_version();
    return FileRead::NewerTool;
  }
  if (listing.isEmpty()) return FileRead::Damaged;
  const std::vector<DumpEntry> entries = dump_entries(listing);
  QSet<QString> with_rows;
  // The rows of the tables the version, the users and the settings are read from, and the key
  // counters.
  QStringList read_first;
  for (const DumpEntry& e : entries) {
    if (e.kind == QStringLiteral("TABLE") && own_table(e.name)) contents.columns[e.name.toLower()];
    if (e.kind == QStringLiteral("TABLE DATA")) with_rows << e.name.toLower();
    if ((e.kind == QStringLiteral("TABLE DATA") &&
         QStringList({QStringLiteral("数据库版本"), QStringLiteral("用户名称及权限"), QStringLiteral("kzxx")})
             .contains(e.name.toLower())) ||
        e.kind == QStringLiteral("SEQUENCE SET"))
      read_first << e.line;
  }
  if (contents.columns.empty()) return FileRead::Foreign;
  // The program's backups hold every table's rows, an empty table's too: a dump without some
  // table's rows was made otherwise and would restore it empty.
  for (const auto& [table, columns] : contents.columns)
    if (!with_rows.contains(table)) return FileRead::Damaged;
  QTemporaryFile list;
  if (!list.open()) return FileRead::Damaged;
  list.write(read_first.join(QLatin1Char('\n')).toUtf8() + '\n');
  list.flush();
  const QString tool = server_tool(QStringLiteral("pg_restore"));
  QByteArray definitions, rows;
  if (!run_server_tool(tool, {QStringLiteral("--schema-only"), QStringLiteral("--file=-"), file}, {}, &definitions,
                       tick) ||
      !run_server_tool(tool,
                       {QStringLiteral("--data-only"), QStringLiteral("--use-list=") + list.fileName(),
                        QStringLiteral("--file=-"), file},
                       {}, &rows, tick) ||
      !run_server_tool(tool, {QStringLiteral("--file=/dev/null"), file}, {}, nullptr, tick))
    return FileRead::Damaged;
  read_dump_columns(QString::fromUtf8(definitions), contents);
  read_dump_rows(QString::fromUtf8(rows), contents);
  if (contents.version >= 0 && contents.version <= schema::latest_version())
    contents.difference = dump_listing_difference(listing, contents.version);
  if (contents.difference.isEmpty()) contents.difference = foreign_columns(contents, contents.version);
  for (const auto& [table, last] : contents.keys_given)
    if (const schema::Table* t = own_table(table); t && contents.unusable.isEmpty())
      contents.unusable = schema::key_past_end(QString::fromUtf8(t->name), last);
  if (listing_out) *listing_out = listing;
  return FileRead::Read;
}

namespace {

// The dump's rows as pg_restore gives them, a line at a time, for the restore's one transaction.
class DumpRows {
 public:
  DumpRows(const QString& file, const QString& listing, const Tick& tick) : tick_(tick) {
    // Only the rows of the program's tables and the keys last given; the version is the restore's.
    QStringList wanted;
    for (const DumpEntry& e : dump_entries(listing))
      if ((e.kind == QStringLiteral("TABLE DATA") && own_table(e.name)) || e.kind == QStringLiteral("SEQUENCE SET"))
        wanted << e.line;
    if (!list_.open()) return;
    list_.write(wanted.join(QLatin1Char('\n')).toUtf8() + '\n');
    list_.flush();
    process_.setProcessChannelMode(QProcess::SeparateChannels);
    process_.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    process_.start(server_tool(QStringLiteral("pg_restore")),
                   {QStringLiteral("--data-only"), QStringLiteral("--use-list=") + list_.fileName(),
                    QStringLiteral("--file=-"), file});
    started_ = process_.waitForStarted();
    since_tick_.start();
  }
  // The next line with its newline; empty at the end (a last line cut short comes without one).
  QByteArray line() {
    qsizetype end = -1;
    while ((end = buffer_.indexOf('\n', at_)) < 0 && fill()) {
    }
    if (end < 0) {
      const QByteArray rest = buffer_.mid(at_);
      buffer_.clear();
      at_ = 0;
      return rest;
    }
    const QByteArray out = buffer_.mid(at_, end + 1 - at_);
    at_ = end + 1;
    return out;
  }
  // The next rows of a COPY as the dump gives them (whole lines in COPY's text form), about `size`
  // bytes of them at most a call; *ended once the line that ends them ("\.") is passed, which is
  // not among them. Empty without *ended: pg_restore stopped within the rows.
  QByteArray rows(qsizetype size, bool* ended) {
    QByteArray out;
    while (out.size() < size) {
      const qsizetype last_end = buffer_.lastIndexOf('\n');
      if (last_end < at_) {
        if (!fill()) return out;
        continue;
      }
      // A row's own newlines are written as \n: every newline ends a line.
      qsizetype stop = -1;
      if (buffer_.mid(at_, 3) == "\\.\n")
        stop = at_;
      else if (const qsizetype found = buffer_.indexOf("\n\\.\n", at_); found >= 0)
        stop = found + 1;
      if (stop >= 0) {
        out += QByteArrayView(buffer_).sliced(at_, stop - at_);
        at_ = stop + 3;
        *ended = true;
        return out;
      }
      out += QByteArrayView(buffer_).sliced(at_, last_end + 1 - at_);
      at_ = last_end + 1;
    }
    return out;
  }
  // Whether pg_restore gave every row; else its reason.
  bool ended_well(QString* reason) {
    if (!started_) {
      *reason = process_.errorString();
      return false;
    }
    process_.waitForFinished(-1);
    const bool ok = process_.exitStatus() == QProcess::NormalExit && process_.exitCode() == 0;
    if (!ok) *reason = QString::fromUtf8(process_.readAllStandardError()).trimmed();
    return ok;
  }

 private:
  Tick tick_;
  QTemporaryFile list_;
  // Takes in what pg_restore wrote since; false once it has ended and all it wrote is in.
  bool fill() {
    buffer_.remove(0, at_);
    at_ = 0;
    while (started_) {
      if (tick_ && since_tick_.elapsed() >= 50) {
        tick_(0, 0);
        since_tick_.start();
      }
      if (process_.bytesAvailable() > 0) {
        buffer_ += process_.readAll();
        return true;
      }
      if (process_.state() == QProcess::NotRunning) return false;
      process_.waitForReadyRead(50);
    }
    return false;
  }
  QProcess process_;
  bool started_ = false;
  QElapsedTimer since_tick_;
  QByteArray buffer_;  // read from pg_restore, from at_ on not yet taken
  qsizetype at_ = 0;
};

// The program's spelling of a table of the version and its columns, from a dump's COPY line
// ("COPY public.名 (列, ...) FROM stdin;"); no table when they are not all the program's.
struct OwnCopy {
  QString table;
  QStringList columns;
  bool later = false;  // the table or a column is of the program's later version
};
OwnCopy own_copy(const QString& line, int version) {
  static const QRegularExpression copy(QStringLiteral("^COPY (\\S+) \\((.*)\\) FROM stdin;$"));
  const QRegularExpressionMatch m = copy.match(line.trimmed());
  if (!m.hasMatch()) return {};
  // The program's own of the version, or of its own later version (a database may already hold
  // what a later step makes).
  const int latest = schema::latest_version();
  const schema::Table* table = own_table(script_name(m.captured(1)));
  if (!table || !(schema::table_at(*table, version) || schema::table_at(*table, latest))) return {};
  OwnCopy out;
  for (const QString& c : m.captured(2).split(QLatin1Char(','))) {
    const QString name = script_name(c.trimmed());
    const auto column = std::find_if(table->columns.begin(), table->columns.end(), [&](const schema::Column& own) {
      return name.compare(QString::fromUtf8(own.name), Qt::CaseInsensitive) == 0;
    });
    if (column == table->columns.end() || !(schema::column_at(*column, version) || schema::column_at(*column, latest)))
      return {};
    out.columns << QString::fromUtf8(column->name);
    if (!schema::column_at(*column, version)) out.later = true;
  }
  out.table = QString::fromUtf8(table->name);
  if (!schema::table_at(*table, version)) out.later = true;
  return out;
}

// Makes the program's tables of the version anew and copies the dump's rows into them (their
// settings and older passwords enciphered again as `how` says), in one transaction on a connection
// of its own: all or nothing. Only the rows come from the dump; the
// tables, indexes, functions and triggers are the program's own, and what depended on the tables
// as they were (a view, a trigger of someone else's) goes with them. Rows the program could not go
// on with are refused, *refusal naming them, and nothing changes.
bool restore_server_rows(const platform::DatabaseLocation& where, const QString& file, const QString& listing,
                         int version, const Reencipher& how, const Tick& tick, QString* reason, QString* refusal) {
  platform::Database db;
  if (!db.open_raw(where)) {
    *reason = db.last_error();
    return false;
  }
  DumpRows rows(file, listing, tick);
  platform::Transaction transaction(db, platform::unchecked());
  // Other workstations wait while the lock is held (core/restore_wait): the tables are made anew.
  bool ok = transaction.active() && db.take_restore_lock();
  ok = ok && schema::remake_empty_server_tables(db, version);
  std::map<QString, qint64> used;
  bool cut = false;
  // The server takes NaN, Infinity and any text as a date; the program's sums and texts cannot.
  // The rows are looked at as they go in; a table's check runs only where one may hold such a value.
  const std::vector<schema::ValueCheck> checks = schema::value_checks(platform::Engine::PostgreSQL, version);
  std::vector<const schema::ValueCheck*> to_check;
  for (QByteArray line = rows.line(); ok && !line.isEmpty(); line = rows.line()) {
    const QString text = QString::fromUtf8(line);
    if (text.startsWith(QStringLiteral("COPY "))) {
      const OwnCopy copy = own_copy(text, version);
      if (copy.table.isEmpty()) {
        *reason = QStringLiteral("备份文件中的数据不是本软件的表或列：") + text.trimmed();
        return false;
      }
      if (copy.later) ok = schema::add_later_server_columns(db, copy.table, copy.columns);
      // The rows go in through COPY as the dump gives them, about a megabyte at a time, up to the
      // line that ends them.
      bool ended = false;
      const auto check = std::find_if(checks.begin(), checks.end(),
                                      [&](const schema::ValueCheck& c) { return c.table == copy.table; });
      std::optional<schema::CopyValueScreen> screen;
      if (check != checks.end()) screen.emplace(*check, copy.columns);
      ok = ok && schema::copy_server_rows(db, copy.table, copy.columns, [&](QByteArray& block) {
             block = ended ? QByteArray() : rows.rows(1 << 20, &ended);
             if (screen) screen->look(block);
             // pg_restore stopped within the rows: the COPY fails, and pg_restore says why.
             cut = block.isEmpty() && !ended;
             return !cut;
           });
      if (screen && screen->suspect()) to_check.push_back(&*check);
    } else {
      QString table;
      qint64 last = 0;
      if (key_given(text, &table, &last)) used[table] = last;
    }
  }
  if (!ok) {
    if (!cut || rows.ended_well(reason)) *reason = db.last_error();
    return false;
  }
  if (!rows.ended_well(reason)) return false;
  // In the order of the checks, as a refusal names them.
  QStringList refused;
  for (const schema::ValueCheck& check : checks) {
    if (std::find(to_check.begin(), to_check.end(), &check) == to_check.end()) continue;
    const platform::ResultSet found = db.query(check.sql);
    if (!found.ok()) {
      *reason = db.last_error();
      return false;
    }
    if (!found.empty()) refused << refused_value(check, found.text(0, 0), int(found.integer(0, 1)), found.text(0, 2));
  }
  if (!refused.isEmpty()) {
    *refusal = refused.join(QStringLiteral("；"));
    return false;
  }
  // The totals' triggers are made when the backup had them; without them its totals may be wrong,
  // and the next start makes them and counts the totals again, as after an SQLite backup.
  bool had_triggers = schema::has_totals_triggers(version);
  const std::vector<DumpEntry> entries = dump_entries(listing);
  for (const QString& name : schema::totals_trigger_names(platform::Engine::PostgreSQL, version))
    had_triggers = had_triggers && std::any_of(entries.begin(), entries.end(), [&](const DumpEntry& e) {
                     return e.kind == QStringLiteral("TRIGGER") && e.name.section(QLatin1Char(' '), -1) == name;
                   });
  const auto still_running = [&tick] {
    if (tick) tick(0, 0);
  };
  // A key past the last the program goes on from (a row's, when its counter was set back) would
  // stop the table's inserts.
  QString beyond;
  ok = schema::create_server_indexes(db, version, still_running) &&
       schema::restart_server_keys(db, version, used, &beyond) &&
       (!had_triggers || schema::create_totals_triggers(db, version)) && encipher_again(db, how) &&
       transaction.commit();
  if (!ok && beyond.isEmpty()) *reason = db.last_error();
  if (!ok && !beyond.isEmpty()) *refusal = beyond;
  return ok;
}

}  // namespace

RestoreStatus backup_parts::restore_server_database_from(const QString& backup_file, const QDateTime& time,
                                                         const BackupKeys& keys, RestoreReport& report,
                                                         const RestoreProgress& progress) {
  BackupContents contents;
  QString listing;
  const FileRead read = read_dump(backup_file, contents, step_tick(progress, RestoreStep::Check), &listing);
  Reencipher how;
  const RestoreStatus judged = judge_file(read, contents, keys, how, report);
  if (judged != RestoreStatus::Done) return judged;
  const platform::DatabaseLocation live = database_location();
  // The database as it was, kept in the run directory's database folder.
  OwnerOnlyFiles owner_only;
  const QString folder = QFileInfo(database_path()).absolutePath();
  if (!QDir().mkpath(folder)) return RestoreStatus::Failed;
  const QString safety =
      first_free_name(folder + QStringLiteral("/ljsjk恢复前") + time.toString(QStringLiteral("yyyyMMddHHmmss")),
                      QStringLiteral(".bak"));
  // Written under a passing name: a dump cut short never bears the name of a whole one.
  const QFileInfo safety_info(safety);
  const QString part =
      safety_info.absolutePath() + QStringLiteral("/.") + safety_info.fileName() + QStringLiteral(".part");
  if (!dump_server_database(live, part, begin_step(progress, RestoreStep::Keep), &report.reason) ||
      !rename_over(part, safety)) {
    QFile::remove(part);
    return RestoreStatus::Failed;
  }
  const Tick replacing = begin_step(progress, RestoreStep::Replace);
  platform::Database::close_all_connections();
  QString refusal;
  if (!restore_server_rows(live, backup_file, listing, contents.version, how, replacing, &report.reason, &refusal)) {
    qWarning().noquote() << "the restore failed:" << report.reason;
    platform::Database::reopen_closed_connections();
    // Refused on its rows: the database is as it was, and so is its copy.
    if (!refusal.isEmpty()) {
      QFile::remove(safety);
      report.reason = refusal;
      return RestoreStatus::UnusableRows;
    }
    return RestoreStatus::Failed;
  }
  return RestoreStatus::Done;
}

}  // namespace core
