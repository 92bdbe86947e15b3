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

// What both engines share: dates as stored, opening and closing, the registry of connections,
// reads made into results, writes and nested transactions. The engines' own parts are in
// database_sqlite.cpp and database_postgresql.cpp (its servers out of reach in
// servers_out_of_reach.cpp), rows read in place in database_rows.cpp.

namespace platform {

using engines::kPlanOnce;

QString sql_date_time(const QDateTime& t) { return t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")); }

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
  if (!t.isValid()) t = QDateTime(QDate::fromString(s.left(10), QStringLiteral("yyyy-MM-dd")), QTime(0, 0));
  return t.isValid() ? t : QDateTime();
}

QString like_contains_pattern(const QString& text) {
  QString escaped = text;
  escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
  escaped.replace(QLatin1Char('%'), QStringLiteral("\\%"));
  escaped.replace(QLatin1Char('_'), QStringLiteral("\\_"));
  return QLatin1Char('%') + escaped + QLatin1Char('%');
}

QString DatabaseLocation::describe() const {
  if (engine == Engine::SQLite) return path;
  QString where = name;
  if (!host.isEmpty() || port > 0) where += QLatin1Char('@') + host;
  if (port > 0) where += QLatin1Char(':') + QString::number(port);
  return where;
}

int ResultSet::column_index(const QString& name) const {
  const int exact = columns_.indexOf(name);
  if (exact >= 0) return exact;
  // PostgreSQL folds unquoted names to lower case; SQLite keeps them as written.
  for (int i = 0; i < columns_.size(); ++i)
    if (columns_[i].compare(name, Qt::CaseInsensitive) == 0) return i;
  return -1;
}

QVariant ResultSet::value(int row, int column) const {
  if (row < 0 || row >= size() || column < 0 || column >= columns_.size()) return {};
  return rows_[row][column];
}

QVariant ResultSet::value(int row, const QString& column) const { return value(row, column_index(column)); }

TextTable Database::text_rows(const QString& sql, const QVariantList& params, bool* ok) const {
  TextTable table;
  bool started = false;
  const bool read_ok = read(sql, params, [&](const Row& row) {
    const int columns = row.size();
    if (!started) {
      table.columns_ = columns;
      started = true;
    }
    const size_t head = size_t(columns) * sizeof(quint32);
    std::string block(head, '\0');
    block.reserve(head + size_t(columns) * 16);
    for (int c = 0; c < columns; ++c) {
      row.append_utf8(c, block);
      const quint32 end = quint32(block.size() - head);
      std::memcpy(block.data() + size_t(c) * sizeof end, &end, sizeof end);
    }
    table.rows_.push_back(std::move(block));
  });
  if (ok) *ok = read_ok;
  return table;
}

QString Database::plan_once(const QString& sql) { return kPlanOnce + sql; }

QString Database::one_of_keys(const QString& column, const std::vector<qint64>& keys, QVariantList& params) const {
  if (keys.empty()) return QStringLiteral("1 = 0");
  if (is_postgresql()) {
    QString list = QStringLiteral("{");
    for (size_t i = 0; i < keys.size(); ++i) {
      if (i) list += QLatin1Char(',');
      list += QString::number(keys[i]);
    }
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
    const QString array = QStringLiteral("SELECT ARRAY(") + inner + QLatin1Char(')');
    read = for_each_row(once ? kPlanOnce + array : array, params,
                        [&](const Row& row) { row.append_array_keys(0, found); });
  } else {
    read = for_each_row(sql, params, [&](const Row& row) { found.push_back(row.integer(0)); });
  }
  if (!read) found.clear();
  if (ok) *ok = read;
  return found;
}

namespace {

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

QVariant bindable(const QVariant& v) {
  switch (v.typeId()) {
    case QMetaType::QDateTime: return v.toDateTime().isValid() ? QVariant(sql_date_time(v.toDateTime())) : QVariant();
    case QMetaType::QDate: return v.toDate().isValid() ? QVariant(sql_date(v.toDate())) : QVariant();
    default: return v;
  }
}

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
    const DatabaseLocation location = *db->closed_location_;
    if (db->connect(location) || !location.is_server()) continue;
    // A server that does not answer now (stopped, or its network cut as it failed the restore): the
    // connection counts as lost, and its next statement opens it anew once the server answers.
    db->lost_location_ = std::make_unique<DatabaseLocation>(location);
    db->location_ = location;
  }
}

bool Database::connect(const DatabaseLocation& location) {
  end_connection();
  closed_location_.reset();
  return location.is_server() ? connect_server(location) : connect_sqlite(location.path);
}

bool Database::open(const DatabaseLocation& location) {
  close();
  if (location.is_server()) {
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
  const QVariant n =
      is_postgresql()
          // A look-up by name: the catalogue view would cost a fresh session more than the rest of its opening.
          ? scalar(QStringLiteral("SELECT count(*) FROM (SELECT to_regclass(format('%I.%I', current_schema(), "
                                  "CAST(? AS text))) AS t) x WHERE t IS NOT NULL"),
                   {table})
          : scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = ?"), {table});
  return n.toLongLong() == 1;
}

void Database::close() {
  end_connection();  // a lost session is not kept for the next window
  lost_location_.reset();
}

void Database::end_connection() {
  if (!keep_connection()) server_statements_.reset();
  sqlite_statements_.reset();  // finalized before the connection closes, which they would hold open
  sqlite_ = nullptr;
  if (QSqlDatabase::contains(name_)) {
    {
      QSqlDatabase db = QSqlDatabase::database(name_, false);
      db.close();
    }
    QSqlDatabase::removeDatabase(name_);
  }
  location_ = DatabaseLocation();
  depth_ = 0;
  aborted_ = false;
  after_transaction_.clear();
}

bool Database::is_open() const {
  return QSqlDatabase::contains(name_) && QSqlDatabase::database(name_, false).isOpen();
}

sqlite3* Database::handle() const { return sqlite_; }

bool Database::read(const QString& sql, const QVariantList& params, const std::function<void(const Row&)>& reader,
                    QStringList* names) const {
  bool ok = false;
  if (sqlite_ && !through_driver_)
    ok = read_sqlite(sql, params, reader, names);
  else if (!recover() || !is_open())
    ok = false;
  else if (server_statements_)
    ok = read_from_server(sql, params, reader, names);
  else
    ok = read_driver(sql, params, reader, names);
  if (!ok) ++failed_reads_;
  return ok;
}

namespace {
constexpr char kLockNotAvailable[] = "55P03";
}  // namespace

bool Database::read_from_server(const QString& sql, const QVariantList& params,
                                const std::function<void(const Row&)>& reader, QStringList* names) const {
  // Its look at the server's locks is a read too.
  if (looking_for_restore_) return read_server(sql, params, reader, names);
  const auto restore_held = [this] {
    looking_for_restore_ = true;
    bool asked = false;
    const bool held = restore_lock_held(&asked) && asked;
    looking_for_restore_ = false;
    return held;
  };
  // While another session restores, a read would only wait on the tables it makes anew.
  if (met_restore_ && depth_ == 0) {
    met_restore_ = restore_held();
    if (met_restore_) {
      last_error_ = QStringLiteral("another session restores the database");
      return false;
    }
  }
  // The reader gets no row of a failed read. A session the server ended while this one was
  // idle (a restart) shows only when used: outside a transaction the read runs once more, on a
  // new session.
  if (read_server(sql, params, reader, names)) return true;
  if (lost_location_ && depth_ == 0 && recover() && read_server(sql, params, reader, names)) return true;
  // A read that gave up waiting on a lock: the tables may be those of a restore.
  if (depth_ == 0 && !lost_location_ && last_error_code_ == QLatin1String(kLockNotAvailable)) {
    const QString error = last_error_;
    met_restore_ = restore_held();
    last_error_ = error;
    last_error_code_ = QString::fromLatin1(kLockNotAvailable);
  }
  return false;
}

ResultSet Database::query(const QString& sql, const QVariantList& params) const {
  ResultSet rs;
  if (sql.trimmed().isEmpty()) return rs;
  rs.ok_ = read(
      sql, params,
      [&rs](const Row& row) {
        QVector<QVariant> values;
        values.reserve(row.size());
        for (int i = 0; i < row.size(); ++i) values.append(row.value(i));
        rs.rows_.push_back(std::move(values));
      },
      &rs.columns_);
  if (!rs.ok_) rs = ResultSet();
  return rs;
}

bool Database::for_each(const QString& sql, const QVariantList& params,
                        const std::function<void(const QVector<QVariant>&)>& row) const {
  QVector<QVariant> values;
  return read(sql, params, [&values, &row](const Row& r) {
    values.resize(r.size());
    for (int i = 0; i < r.size(); ++i) values[i] = r.value(i);
    row(values);
  });
}

bool Database::for_each_row(const QString& sql, const QVariantList& params,
                            const std::function<void(const Row&)>& row) const {
  return read(sql, params, row);
}

QVariant Database::scalar(const QString& sql, const QVariantList& params) const {
  ResultSet rs = query(sql, params);
  return rs.value(0, 0);
}

namespace engines {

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

namespace {
bool changes_database(const QString& sql) { return engines::statement_kind(sql) != engines::StatementKind::Reads; }
}  // namespace

bool Database::exec(const QString& sql, const QVariantList& params) {
  if (depth_ == 0 && write_check_ && changes_database(sql)) {
    // A lone write runs in a transaction of its own, so that the write check sees it too.
    Transaction own(*this);
    changes_ = 0;
    if (!own.active() || !exec(sql, params)) return false;
    const int changed = changes_;
    if (!own.commit()) return false;
    changes_ = changed;
    return true;
  }
  changes_ = 0;
  if (!recover() || !is_open()) return false;
  if (server_statements_) {
    int changed = 0;
    const bool ok = run_server(sql, params, [&changed](QSqlQuery& q) { changed = q.numRowsAffected(); });
    changes_ = ok ? std::max(changed, 0) : 0;
    if (ok) after_insert(sql);
    return ok;
  }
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
  while (q.next()) {
  }
  return true;
}

qint64 Database::insert(const QString& sql, const QVariantList& params) {
  if (depth_ == 0 && write_check_ && changes_database(sql)) {
    Transaction own(*this);
    changes_ = 0;
    if (!own.active()) return -1;
    const qint64 key = insert(sql, params);
    const int changed = changes_;
    if (key < 0 || !own.commit()) return -1;
    changes_ = changed;
    return key;
  }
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

namespace {
QString savepoint_name(int depth) { return QStringLiteral("level%1").arg(depth); }

// The lock every writing transaction of one database takes first, so that writers queue as
// on SQLite.
constexpr qint64 kWriteLock = 0x52454147454e54;  // "REAGENT"
// The lock a server restore holds through its transaction.
constexpr qint64 kRestoreLock = 0x524553544f5245;  // "RESTORE"
}  // namespace

bool Database::take_restore_lock() {
  if (!is_postgresql()) return true;
  return depth_ > 0 && query(QStringLiteral("SELECT pg_advisory_xact_lock(?)"), {kRestoreLock}).ok();
}

bool Database::restore_lock_held(bool* ok) const {
  if (ok) *ok = true;
  if (!is_postgresql()) return false;
  // pg_locks shows a bigint key as its high and low halves; the view waits on no lock.
  const ResultSet rs =
      query(QStringLiteral("SELECT count(*) FROM pg_locks WHERE locktype = 'advisory' AND granted AND objsubid = 1 "
                           "AND database = (SELECT oid FROM pg_database WHERE datname = current_database()) "
                           "AND CAST(classid AS bigint) = ? AND CAST(objid AS bigint) = ? AND pid <> pg_backend_pid()"),
            {kRestoreLock >> 32, kRestoreLock & 0xffffffff});
  if (ok) *ok = rs.ok() && !rs.empty();
  return rs.ok() && !rs.empty() && rs.integer(0, 0) > 0;
}

bool Database::begin() {
  if (depth_ > 0) {
    if (aborted_ || !exec(QStringLiteral("SAVEPOINT ") + savepoint_name(depth_))) return false;
    ++depth_;
    return true;
  }
  write_failure_ = WriteFailure::Failed;
  transaction_id_.clear();
  last_error_code_.clear();
  if (!is_postgresql()) {
    const engines::WaitCursor waiting;  // for another writer's lock
    if (!exec(QStringLiteral("BEGIN IMMEDIATE"))) {
      if (sqlite_ && (sqlite3_errcode(sqlite_) & 0xff) == SQLITE_BUSY) write_failure_ = WriteFailure::Busy;
      return false;
    }
    depth_ = 1;
  } else {
    // Nothing has run yet when BEGIN finds the session lost: it runs once more on a new one.
    if (!exec(QStringLiteral("BEGIN")) && !(lost_location_ && exec(QStringLiteral("BEGIN")))) return false;
    depth_ = 1;
    aborted_ = false;
    // The transaction's id comes with the lock: it tells later whether a commit whose answer was
    // lost was made.
    const ResultSet locked = query(
        plan_once(QStringLiteral("SELECT CAST(pg_current_xact_id() AS text) FROM (SELECT pg_advisory_xact_lock(?)) l")),
        {kWriteLock});
    if (!locked.ok() || locked.empty()) {
      if (last_error_code_ == QLatin1String("55P03")) write_failure_ = WriteFailure::Busy;  // lock_not_available
      rollback();
      return false;
    }
    transaction_id_ = locked.text(0, 0);
  }
  if (write_check_) {
    const WriteFailure refused = write_check_(*this);
    // A check whose own read failed inside the server's transaction refused nothing, but left no
    // transaction to write in.
    if (refused != WriteFailure::None || aborted_) {
      if (!aborted_) write_failure_ = refused == WriteFailure::UserGone ? refused : WriteFailure::Refused;
      rollback();
      return false;
    }
  }
  write_failure_ = WriteFailure::None;
  return true;
}

void Database::after_transaction(std::function<void()> then) {
  if (depth_ > 0)
    after_transaction_.push_back(std::move(then));
  else
    then();
}

void Database::run_after_transaction() {
  const std::vector<std::function<void()>> waiting = std::move(after_transaction_);
  after_transaction_.clear();
  for (const auto& then : waiting) then();
}

bool Database::commit() {
  if (depth_ <= 0) return false;
  // The server ends a transaction with a failed statement in it by rolling it back, even when
  // told to commit: that is no success.
  if (aborted_) return false;
  if (depth_ > 1) {
    if (!exec(QStringLiteral("RELEASE ") + savepoint_name(depth_ - 1))) return false;
    --depth_;
    return true;
  }
  // A session lost before COMMIT could leave took its transaction with it: nothing was made.
  if (!recover()) {
    write_failure_ = WriteFailure::Failed;
    return false;
  }
  if (exec(QStringLiteral("COMMIT"))) {
    depth_ = 0;
    run_after_transaction();
    return true;
  }
  write_failure_ = WriteFailure::Failed;
  if (!is_postgresql() || !lost_location_ || transaction_id_.isEmpty()) return false;
  // The session went while COMMIT was on its way: the server may have made it or not.
  depth_ = 0;
  aborted_ = false;
  write_failure_ = lost_commit_outcome();
  run_after_transaction();
  return write_failure_ == WriteFailure::None;
}

void Database::rollback() {
  if (depth_ <= 0) return;
  --depth_;
  if (depth_ == 0) {
    aborted_ = false;
    // A lost session took its transaction with it; the next statement opens a new one.
    if (!lost_location_) {
      // SQLite may already have rolled back on its own after some errors.
      if (is_postgresql())
        exec(QStringLiteral("ROLLBACK"));
      else if (sqlite3* h = handle(); h && !sqlite3_get_autocommit(h))
        exec(QStringLiteral("ROLLBACK"));
      aborted_ = false;
    }
    run_after_transaction();
    return;
  }
  // Undo the inner part, then drop its savepoint; the outer transaction stays open.
  exec(QStringLiteral("ROLLBACK TO ") + savepoint_name(depth_));
  aborted_ = false;
  exec(QStringLiteral("RELEASE ") + savepoint_name(depth_));
}

void Database::read_driver_rows(QSqlQuery& q, QVariant (*value)(const QSqlQuery&, int),
                                const std::function<void(const Row&)>& reader, QStringList* names) {
  const QSqlRecord rec = q.record();
  const int n = rec.count();
  if (names) {
    names->clear();
    for (int i = 0; i < n; ++i) names->append(rec.fieldName(i));
  }
  QVector<QVariant> values(n);
  const Row row(&values);
  while (q.next()) {
    for (int i = 0; i < n; ++i) values[i] = value(q, i);
    reader(row);
  }
}

}  // namespace platform
