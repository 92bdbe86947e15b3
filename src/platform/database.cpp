/*
 * Turns dates into stored text and back, opens and closes connections, and sends statements to
 * SQLite directly, to the server session or through the Qt driver. The reading methods here, from
 * query() to keys(), all end in read(), which picks the path and reports a failure through
 * read_failed(); changes go through run_statement() and run_insert(). Each Database enters a
 * process-wide registry when constructed and leaves it when destroyed, under one mutex.
 * close_all_connections() walks that registry and notes where each open connection pointed, and
 * reopen_closed_connections() must follow it to use those notes.
 */
#include "platform/database.h"
#include "platform/database_engines.h"
#include "platform/texts.h"

#include <sqlite3.h>

#include <QAtomicInt>
#include <QCursor>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QThread>
#include <QtDebug>
#include <set>

// The engine's part both engines share: dates as stored, opening and closing, the registry of
// connections, reads made into results, statements run. The engines' own parts are in
// database_sqlite.cpp and database_postgresql.cpp (its servers out of reach in
// servers_out_of_reach.cpp), rows read in place in database_rows.cpp. The access a write goes
// through is in database_access.cpp, the failure handler in database_failures.cpp.

namespace platform {

using engines::kPlanOnce;

QString sql_date_time(const QDateTime& t) { return t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")); }

// The midnight part keeps text order right against full date-times: " 00:00:00" sorts before "
// 08:30:00" of the same day.
QString sql_date(const QDate& d) { return d.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00"); }

QDate date_from_sql(const QVariant& v) {
  QDate date;
  QTime time;
  if (read_stored_date_time(v.toString().trimmed(), &date, &time)) return date;
  const QDateTime t = date_time_from_sql(v);
  return t.isValid() ? t.date() : QDate();
}

QDateTime date_time_from_sql(const QVariant& v) {
  const QString s = v.toString().trimmed();
  if (s.isEmpty()) return {};
  QDate date;
  QTime time;
  if (read_stored_date_time(s, &date, &time)) return QDateTime(date, time);
  QDateTime t = QDateTime::fromString(s, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
  // A value whose time part is missing or damaged still gives its day, at midnight, from its first
  // ten characters.
  if (!t.isValid()) t = QDateTime(QDate::fromString(s.left(10), QStringLiteral("yyyy-MM-dd")), QTime(0, 0));
  return t.isValid() ? t : QDateTime();
}

QString like_contains_pattern(const QString& text) {
  QString escaped = text;
  // Backslashes must be doubled first, or the ones added before "%" and "_" would be doubled too.
  // The text 5%_a ends up as %5\%\_a%.
  escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
  escaped.replace(QLatin1Char('%'), QStringLiteral("\\%"));
  escaped.replace(QLatin1Char('_'), QStringLiteral("\\_"));
  return QLatin1Char('%') + escaped + QLatin1Char('%');
}

QString DatabaseLocation::describe() const {
  if (engine == Engine::SQLite) return path;
  QString where = name;
  // A port without a host still gets the "@", so name "stock" with port 5433 reads "stock@:5433".
  if (!host.isEmpty() || port > 0) where += QLatin1Char('@') + host;
  if (port > 0) where += QLatin1Char(':') + QString::number(port);
  return where;
}

int ResultSet::column_index(const QString& name) const {
  // The exact spelling wins, so two columns that differ only in letter case can still be told
  // apart.
  const int exact = columns_.indexOf(name);
  if (exact >= 0) return exact;
  // PostgreSQL folds unquoted names to lower case; SQLite keeps them as written.
  for (int i = 0; i < columns_.size(); ++i)
    if (columns_[i].compare(name, Qt::CaseInsensitive) == 0) return i;
  return -1;
}

QVariant ResultSet::value(int row, int column) const {
  // The -1 that column_index() gives for an unknown name ends here too, as an empty value.
  if (row < 0 || row >= size() || column < 0 || column >= columns_.size()) return {};
  return rows_[row][column];
}

QVariant ResultSet::value(int row, const QString& column) const { return value(row, column_index(column)); }

TextTable Database::text_rows(const QString& sql, const QVariantList& params, bool* ok) const {
  TextTable table;
  bool started = false;
  const ReadFailure failed = read(sql, params, [&](const Row& row) {
    const int columns = row.size();
    if (!started) {
      table.columns_ = columns;
      started = true;
    }
    // A block starts with one end offset per column, counted from the end of this head. The values
    // "ab", "" and "xyz" give a 12-byte head holding 2, 2 and 5, then the five bytes "abxyz".
    const size_t head = size_t(columns) * sizeof(quint32);
    std::string block(head, '\0');
    block.reserve(head + size_t(columns) * 16);
    for (int c = 0; c < columns; ++c) {
      row.append_utf8(c, block);
      const quint32 end = quint32(block.size() - head);
      // block.data() is asked for anew each time because appending may have moved the buffer.
      std::memcpy(block.data() + size_t(c) * sizeof end, &end, sizeof end);
    }
    table.rows_.push_back(std::move(block));
  });
  // Rows handed over before a failure are not removed from the table, so a caller that needs the
  // whole list must look at ok.
  if (ok) *ok = failed == ReadFailure::None;
  return table;
}

QString Database::plan_once(const QString& sql) { return kPlanOnce + sql; }

// The values go to the end of params. Values for marks earlier in the statement must therefore be
// there already, and those for later marks be added afterwards.
QString Database::one_of_keys(const QString& column, const std::vector<qint64>& keys, QVariantList& params) const {
  // With no keys the condition matches no row and params stays as it was, so marks and values
  // still agree in number.
  if (keys.empty()) return QStringLiteral("1 = 0");
  if (is_postgresql()) {
    QString list = QStringLiteral("{");
    for (size_t i = 0; i < keys.size(); ++i) {
      if (i) list += QLatin1Char(',');
      list += QString::number(keys[i]);
    }
    // Keys 12, 7 and 30 become the single value "{12,7,30}", so the statement's text is the same
    // for any number of keys.
    params << list + QLatin1Char('}');
    return column + QStringLiteral(" = ANY(CAST(? AS BIGINT[]))");
  }
  QString marks;
  marks.reserve(int(keys.size()) * 2);
  for (size_t i = 0; i < keys.size(); ++i) {
    marks += i ? QStringLiteral(",?") : QStringLiteral("?");
    params << keys[i];
  }
  return column + QStringLiteral(" IN (") + marks + QLatin1Char(')');
}

std::vector<qint64> Database::keys(const QString& sql, const QVariantList& params, bool* ok) const {
  std::vector<qint64> found;
  bool read = false;
  if (is_postgresql()) {
    // The plan mark stays in front, where the server's statement cache looks for it.
    const bool once = sql.startsWith(kPlanOnce);
    const QString inner = once ? sql.mid(kPlanOnce.size()) : sql;
    // ARRAY() takes a subquery of a single column, so on the server a read passed here must select
    // just the key. The result is one row holding all the keys.
    const QString array = QStringLiteral("SELECT ARRAY(") + inner + QLatin1Char(')');
    read = for_each_row(once ? kPlanOnce + array : array, params,
                        [&](const Row& row) { row.append_array_keys(0, found); });
  } else {
    read = for_each_row(sql, params, [&](const Row& row) { found.push_back(row.integer(0)); });
  }
  // Keys found before a failure are dropped, so that a part of the list is not taken for the
  // whole.
  if (!read) found.clear();
  if (ok) *ok = read;
  return found;
}

namespace {

// Qt finds connections by name across the whole process, so names must not repeat, even when
// objects are made on several threads.
QAtomicInt next_connection{0};

std::set<Database*>& registry() {
  static std::set<Database*> connections;
  return connections;
}

}  // namespace

namespace engines {

QString new_connection_name() { return QStringLiteral("db%1").arg(next_connection.fetchAndAddRelaxed(1)); }

std::recursive_mutex& registry_mutex() {
  static std::recursive_mutex m;
  return m;
}

// Dates are bound in the text form the readers above expect. An invalid date is bound as NULL, not
// as an empty text.
QVariant bindable(const QVariant& v) {
  switch (v.typeId()) {
    case QMetaType::QDateTime: return v.toDateTime().isValid() ? QVariant(sql_date_time(v.toDateTime())) : QVariant();
    case QMetaType::QDate: return v.toDate().isValid() ? QVariant(sql_date(v.toDate())) : QVariant();
    default: return v;
  }
}

// In Qt 6 a QVariant holding a null QString or QByteArray is not itself null, so the value inside
// is looked at as well.
bool is_null_value(const QVariant& v) {
  if (v.isNull()) return true;
  switch (v.typeId()) {
    case QMetaType::QString: return static_cast<const QString*>(v.constData())->isNull();
    case QMetaType::QByteArray: return static_cast<const QByteArray*>(v.constData())->isNull();
    default: return false;
  }
}

WaitCursor::WaitCursor() {
  const auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
  // Cursors may be touched only on the GUI thread. When an override cursor is already set it is
  // left alone, so of nested objects just the outermost one sets and restores it.
  if (!app || QThread::currentThread() != app->thread() || QGuiApplication::overrideCursor()) return;
  QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
  shown_ = true;
}

WaitCursor::~WaitCursor() {
  if (shown_) QGuiApplication::restoreOverrideCursor();
}

bool prepare(QSqlQuery& q, const QString& sql, const QVariantList& params) {
  if (!q.prepare(sql)) return false;
  for (int i = 0; i < params.size(); ++i) q.bindValue(i, bindable(params[i]));
  return true;
}

}  // namespace engines

using engines::registry_mutex;

Database::Database() : name_(engines::new_connection_name()) {
  std::lock_guard lock(registry_mutex());
  registry().insert(this);
}

Database::~Database() {
  {
    // Leaving the registry comes first, so that close_all_connections() cannot reach an object
    // that is being destroyed.
    std::lock_guard lock(registry_mutex());
    registry().erase(this);
  }
  close();
}

void Database::close_all_connections() {
  std::lock_guard lock(registry_mutex());
  // Kept sessions end too, and none is kept while the rest close.
  const size_t limit = engines::kept_limit();
  keep_closed_server_connections(0);
  for (Database* db : registry()) {
    if (!db->is_open()) continue;
    // Copied before close(), which empties location_.
    auto location = std::make_unique<DatabaseLocation>(db->location_);
    db->close();
    db->closed_location_ = std::move(location);
  }
  engines::kept_limit() = limit;
}

void Database::reopen_closed_connections() {
  std::lock_guard lock(registry_mutex());
  for (Database* db : registry()) {
    if (!db->closed_location_) continue;
    // A copy is needed because connect() resets closed_location_ and would destroy the object its
    // own argument refers to.
    const DatabaseLocation location = *db->closed_location_;
    if (db->connect(location) || !location.is_server()) continue;
    // A server that does not answer now (stopped, or its network cut as it failed the restore): the
    // connection counts as lost, and its next statement opens it anew once the server answers.
    db->failures_.lost = std::make_unique<DatabaseLocation>(location);
    // connect() emptied location_ through end_connection(). It is put back so that engine() and
    // is_postgresql() go on answering for the server while the connection is lost.
    db->location_ = location;
  }
}

// Starts with end_connection() and not close(), so the note of a lost connection is not cleared by
// this step.
bool Database::connect(const DatabaseLocation& location) {
  end_connection();
  closed_location_.reset();
  return location.is_server() ? connect_server(location) : connect_sqlite(location.path);
}

bool Database::open(const DatabaseLocation& location) {
  close();
  if (location.is_server()) {
    // A server's tables can be looked for only once connected, whereas a file is checked below
    // before it is connected.
    if (connect(location) && has_program_tables()) return true;
    close();
    return false;
  }
  QFileInfo info(location.path);
  // A database of another program (or an empty file) is refused like an unreadable file,
  // before the connection's settings could change it.
  if (!info.isFile() || !info.isReadable() || !engines::is_program_database(location.path)) {
    close();
    return false;
  }
  return connect(location);
}

bool Database::open_raw(const DatabaseLocation& location) {
  close();
  return connect(location);
}

bool Database::has_program_tables() const {
  const QString table = QStringLiteral("用户名称及权限");
  // to_regclass() gives NULL for a name that does not exist, and the outer condition drops that
  // row, so both statements count 1 or 0.
  const QVariant n =
      is_postgresql()
          // A look-up by name: the catalogue view would cost a fresh session more than the rest of its opening.
          ? scalar(QStringLiteral("SELECT count(*) FROM (SELECT to_regclass(format('%I.%I', current_schema(), "
                                  "CAST(? AS text))) AS t) x WHERE t IS NOT NULL"),
                   {table})
          : scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = ?"), {table});
  // A failed query gives an empty value, which reads as 0 and so as no tables.
  return n.toLongLong() == 1;
}

void Database::close() {
  end_connection();  // a lost session is not kept for the next window
  failures_.lost.reset();
}

// The order matters: statements go before the connection they belong to, and the connection before
// the fields that describe it. Calling it with nothing open does no harm, which open() and
// connect() rely on.
void Database::end_connection() {
  if (!keep_connection()) server_statements_.reset();
  sqlite_statements_.reset();  // finalized before the connection closes, which they would hold open
  sqlite_ = nullptr;
  if (QSqlDatabase::contains(name_)) {
    {
      // The inner block ends this handle's life before removeDatabase(), which needs that no
      // QSqlDatabase copy is still in use. The false keeps Qt from opening a closed connection
      // just to hand it out.
      QSqlDatabase db = QSqlDatabase::database(name_, false);
      db.close();
    }
    QSqlDatabase::removeDatabase(name_);
  }
  location_ = DatabaseLocation();
  depth_ = 0;
  aborted_ = false;
  // Callbacks still waiting for the transaction's end are dropped here without being run.
  after_transaction_.clear();
}

bool Database::is_open() const {
  return QSqlDatabase::contains(name_) && QSqlDatabase::database(name_, false).isOpen();
}

sqlite3* Database::handle() const { return sqlite_; }

// SQLite read in place comes first and skips recover(), which deals with lost server connections.
// On the other paths recover() may put a new connection in place, so is_open() and
// server_statements_ are looked at only after it.
ReadFailure Database::read(const QString& sql, const QVariantList& params,
                           const std::function<void(const Row&)>& reader, QStringList* names) const {
  bool ok = false;
  if (sqlite_ && !through_driver_)
    ok = read_sqlite(sql, params, reader, names);
  else if (!recover() || !is_open())
    ok = false;
  else if (server_statements_)
    ok = read_from_server(sql, params, reader, names);
  else
    ok = read_driver(sql, params, reader, names);
  return ok ? ReadFailure::None : read_failed();
}

ResultSet Database::query(const QString& sql, const QVariantList& params) const {
  ResultSet rs;
  // A blank statement is not run and gives a result that is not ok, without a failed read being
  // reported.
  if (sql.trimmed().isEmpty()) return rs;
  rs.ok_ = read(
      sql, params,
      [&rs](const Row& row) {
        QVector<QVariant> values;
        values.reserve(row.size());
        for (int i = 0; i < row.size(); ++i) values.append(row.value(i));
        rs.rows_.push_back(std::move(values));
      },
      &rs.columns_) == ReadFailure::None;
  // Throws away rows and column names gathered before the failure, so a result that is not ok is
  // also empty.
  if (!rs.ok_) rs = ResultSet();
  return rs;
}

bool Database::for_each(const QString& sql, const QVariantList& params,
                        const std::function<void(const QVector<QVariant>&)>& row) const {
  // One vector serves all rows and is overwritten by the next one, so a callback that wants to
  // keep the values must copy them.
  QVector<QVariant> values;
  return read(sql, params, [&values, &row](const Row& r) {
           values.resize(r.size());
           for (int i = 0; i < r.size(); ++i) values[i] = r.value(i);
           row(values);
         }) == ReadFailure::None;
}

bool Database::for_each_row(const QString& sql, const QVariantList& params,
                            const std::function<void(const Row&)>& row) const {
  return read(sql, params, row) == ReadFailure::None;
}

QVariant Database::scalar(const QString& sql, const QVariantList& params) const {
  // The whole result is read before its first value is taken, so a statement that finds many rows
  // costs reading them all.
  ResultSet rs = query(sql, params);
  return rs.value(0, 0);
}

namespace engines {

// Judges by the first word alone, in any letter case: "  insert into t" counts as INSERT. A
// statement starting with WITH is classed as writing even if it just reads, and one starting with
// a sign, such as "(", has an empty first word and is classed as reading.
StatementKind statement_kind(const QString& sql) {
  static const std::pair<const char*, StatementKind> kWords[] = {
      {"INSERT", StatementKind::WritesRows},   {"UPDATE", StatementKind::WritesRows},
      {"DELETE", StatementKind::WritesRows},   {"REPLACE", StatementKind::WritesRows},
      {"WITH", StatementKind::WritesRows},     {"CREATE", StatementKind::ChangesTables},
      {"ALTER", StatementKind::ChangesTables}, {"DROP", StatementKind::ChangesTables}};
  qsizetype start = 0;
  while (start < sql.size() && sql.at(start).isSpace()) ++start;
  qsizetype end = start;
  while (end < sql.size() && sql.at(end).isLetter()) ++end;
  const QStringView first = QStringView(sql).mid(start, end - start);
  for (const auto& [word, kind] : kWords)
    if (first.compare(QLatin1String(word), Qt::CaseInsensitive) == 0) return kind;
  return StatementKind::Reads;
}

}  // namespace engines

bool Database::run_statement(const QString& sql, const QVariantList& params) {
  // Cleared first, so that changes() gives 0 after a statement that fails.
  changes_ = 0;
  if (!recover() || !is_open()) return false;
  if (server_statements_) {
    int changed = 0;
    const bool ok = run_server(sql, params, [&changed](QSqlQuery& q) { changed = q.numRowsAffected(); });
    // The driver reports -1 when it does not know the number of rows, which is turned into 0 here.
    changes_ = ok ? std::max(changed, 0) : 0;
    if (ok) after_insert(sql);
    return ok;
  }
  // Row changes on SQLite take the path with kept prepared statements; table changes and the rest
  // are prepared afresh through the driver below.
  if (sqlite_ && engines::statement_kind(sql) == engines::StatementKind::WritesRows) {
    qint64 key = 0;
    if (run_sqlite_write(sql, params, &key)) return true;
    qWarning().noquote() << "statement failed:" << last_error_;
    return false;
  }
  QSqlQuery q(QSqlDatabase::database(name_, false));
  if (!engines::prepare(q, sql, params) || !q.exec()) {
    last_error_ = q.lastError().text();
    qWarning().noquote() << "statement failed:" << last_error_;
    return false;
  }
  changes_ = q.numRowsAffected();
  // Steps through any rows the statement returns. SQLite does its work as rows are fetched, so
  // stopping early could leave the statement unfinished.
  while (q.next()) {
  }
  return true;
}

// Chooses its path as run_statement() does, but answers with the new row's key, and with -1 where
// that one answers false.
qint64 Database::run_insert(const QString& sql, const QVariantList& params) {
  changes_ = 0;
  if (!recover() || !is_open()) return -1;
  if (server_statements_) return insert_server(sql, params);
  if (sqlite_ && engines::statement_kind(sql) == engines::StatementKind::WritesRows) {
    qint64 key = -1;
    if (run_sqlite_write(sql, params, &key)) return key;
    qWarning().noquote() << "insert failed:" << last_error_;
    return -1;
  }
  QSqlQuery q(QSqlDatabase::database(name_, false));
  if (!engines::prepare(q, sql, params) || !q.exec()) {
    last_error_ = q.lastError().text();
    qWarning().noquote() << "insert failed:" << last_error_;
    return -1;
  }
  changes_ = q.numRowsAffected();
  QVariant id = q.lastInsertId();
  return id.isValid() ? id.toLongLong() : -1;
}

void Database::read_driver_rows(QSqlQuery& q, QVariant (*value)(const QSqlQuery&, int),
                                const std::function<void(const Row&)>& reader, QStringList* names) {
  const QSqlRecord rec = q.record();
  const int n = rec.count();
  // Names come from the query's record and not from a row, so a result without rows still has its
  // columns.
  if (names) {
    names->clear();
    for (int i = 0; i < n; ++i) names->append(rec.fieldName(i));
  }
  QVector<QVariant> values(n);
  // The Row points at this vector and took its size from it, so the loop overwrites the values in
  // place and must not resize it. What the reader sees is gone with the next row.
  const Row row(&values);
  while (q.next()) {
    for (int i = 0; i < n; ++i) values[i] = value(q, i);
    reader(row);
  }
}

}  // namespace platform
