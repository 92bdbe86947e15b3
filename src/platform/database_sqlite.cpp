#include "platform/database.h"
#include "platform/database_engines.h"

#include <sqlite3.h>

#include <algorithm>
#include <vector>

#include <QFile>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtDebug>

// The SQLite engine: the connection's settings and SQL functions, and reads of the engine's
// values in place.

namespace platform {

namespace {

using engines::is_null_value;

// Date parts of a stored "yyyy-MM-dd ..." text, as queries write year(x) and month(x).
void date_part(sqlite3_context* ctx, int argc, sqlite3_value** argv, int from, int length) {
  if (argc != 1 || sqlite3_value_type(argv[0]) == SQLITE_NULL) {
    sqlite3_result_null(ctx);
    return;
  }
  const char* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
  QByteArray s(text ? text : "");
  int dash = s.indexOf('-');
  if (dash <= 0) {
    sqlite3_result_null(ctx);
    return;
  }
  bool ok = false;
  int value = from == 0 ? s.left(dash).toInt(&ok) : s.mid(dash + 1, length).toInt(&ok);
  if (ok) sqlite3_result_int(ctx, value);
  else sqlite3_result_null(ctx);
}
void sql_year(sqlite3_context* ctx, int argc, sqlite3_value** argv) { date_part(ctx, argc, argv, 0, 0); }
void sql_month(sqlite3_context* ctx, int argc, sqlite3_value** argv) { date_part(ctx, argc, argv, 1, 2); }


// Binds as the QSQLITE driver binds, so that both paths compare alike.
int bind_sqlite(sqlite3_stmt* stmt, int index, const QVariant& v) {
  if (is_null_value(v)) return sqlite3_bind_null(stmt, index);
  switch (v.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar: return sqlite3_bind_int64(stmt, index, v.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float: return sqlite3_bind_double(stmt, index, v.toDouble());
    case QMetaType::QByteArray: {
      const auto* bytes = static_cast<const QByteArray*>(v.constData());
      return sqlite3_bind_blob(stmt, index, bytes->constData(), int(bytes->size()), SQLITE_TRANSIENT);
    }
    case QMetaType::QString: {
      const auto* text = static_cast<const QString*>(v.constData());
      return sqlite3_bind_text16(stmt, index, text->utf16(), int(text->size() * sizeof(QChar)), SQLITE_TRANSIENT);
    }
    default: {
      const QString text = v.toString();
      return sqlite3_bind_text16(stmt, index, text.utf16(), int(text.size() * sizeof(QChar)), SQLITE_TRANSIENT);
    }
  }
}

// The statement prepared; null with the engine's message on failure.
sqlite3_stmt* prepare_statement(sqlite3* db, const QString& sql, QString* error) {
  sqlite3_stmt* stmt = nullptr;
  const void* tail = nullptr;
  const int rc = sqlite3_prepare16_v2(db, sql.utf16(), int(sql.size() * sizeof(QChar)), &stmt, &tail);
  if (rc != SQLITE_OK || !stmt) {
    *error = rc != SQLITE_OK ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("empty statement");
    sqlite3_finalize(stmt);
    return nullptr;
  }
  // As the driver does: one statement per call, never a second one hidden behind the first.
  const QChar* rest = static_cast<const QChar*>(tail);
  const QChar* end = sql.constData() + sql.size();
  while (rest && rest < end && rest->isSpace()) ++rest;
  if (rest && rest < end) {
    *error = QStringLiteral("Unable to execute multiple statements at a time");
    sqlite3_finalize(stmt);
    return nullptr;
  }
  return stmt;
}

// Binds every value; false with the message when their count or a value does not fit.
bool bind_all(sqlite3_stmt* stmt, const QVariantList& params, QString* error) {
  if (sqlite3_bind_parameter_count(stmt) != params.size()) {
    *error = QStringLiteral("Parameter count mismatch");
    return false;
  }
  for (int i = 0; i < params.size(); ++i) {
    if (bind_sqlite(stmt, i + 1, engines::bindable(params[i])) != SQLITE_OK) {
      *error = QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(stmt)));
      return false;
    }
  }
  return true;
}

// A column's name as the QSQLITE driver reports it: without quotes.
QString sqlite_column_name(sqlite3_stmt* stmt, int column) {
  return QString(static_cast<const QChar*>(sqlite3_column_name16(stmt, column))).remove(QLatin1Char('"'));
}

// A statement that writes to more than one table (a movement, which the database's triggers count
// into its totals) keeps a journal of the pages it changed, to undo itself alone on failure. Past
// 64 KiB SQLite writes that journal to a temporary file, and the pages of the movements' twenty
// indexes pass it: a file made and removed for every posting (a third of a receipt's time). Kept in
// memory whatever their size: a spill threshold above SQLite's own makes a savepoint's journal
// fail with "database or disk is full" once it passes the threshold (a recount of the totals of
// many reagents inside a transaction), where one that never spills does not. Takes effect before
// the process's first connection only.
void keep_statement_journals_in_memory() {
  static const bool configured = sqlite3_config(SQLITE_CONFIG_STMTJRNL_SPILL, -1) == SQLITE_OK;
  (void)configured;
}

}  // namespace

namespace engines {

// Looks at the file through a read-only connection: true when it holds this program's tables.
bool is_program_database(const QString& path) {
  keep_statement_journals_in_memory();
  sqlite3* db = nullptr;
  const QByteArray name = QFile::encodeName(path);
  bool ours = false;
  if (sqlite3_open_v2(name.constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_busy_timeout(db, 5000);
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT count(*) FROM sqlite_master WHERE type='table' AND name='用户名称及权限'", -1,
                           &stmt, nullptr) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW)
      ours = sqlite3_column_int(stmt, 0) == 1;
    sqlite3_finalize(stmt);
  }
  sqlite3_close(db);
  return ours;
}

}  // namespace engines

using engines::bindable;

// The most recently run statements first; a few dozen cover every posting's statements.
class Database::SqliteStatements {
 public:
  ~SqliteStatements() {
    for (auto& kept : kept_) sqlite3_finalize(kept.second);
    for (auto& kept : reads_) sqlite3_finalize(kept.second);
  }
  // The statement of `sql`, prepared at its first use; null with the engine's message on failure.
  sqlite3_stmt* statement(sqlite3* db, const QString& sql, QString* error) {
    for (size_t i = 0; i < kept_.size(); ++i) {
      if (kept_[i].first != sql) continue;
      std::rotate(kept_.begin(), kept_.begin() + qsizetype(i), kept_.begin() + qsizetype(i) + 1);
      return kept_.front().second;
    }
    sqlite3_stmt* stmt = prepare_statement(db, sql, error);
    if (!stmt) return nullptr;
    if (kept_.size() == kLimit) {
      sqlite3_finalize(kept_.back().second);
      kept_.pop_back();
    }
    kept_.insert(kept_.begin(), {sql, stmt});
    return stmt;
  }

  // A kept read's statement, taken out while it runs, so that a reader running the same read
  // meanwhile prepares its own; null when none is kept.
  sqlite3_stmt* take_read(const QString& sql) {
    for (size_t i = 0; i < reads_.size(); ++i) {
      if (reads_[i].first != sql) continue;
      sqlite3_stmt* stmt = reads_[i].second;
      reads_.erase(reads_.begin() + qsizetype(i));
      return stmt;
    }
    return nullptr;
  }
  // Keeps a read's statement, reset, for its next run; the least recently run one goes.
  void keep_read(const QString& sql, sqlite3_stmt* stmt) {
    if (reads_.size() == kLimit) {
      sqlite3_finalize(reads_.back().second);
      reads_.pop_back();
    }
    reads_.insert(reads_.begin(), {sql, stmt});
  }

 private:
  static constexpr size_t kLimit = 48;
  std::vector<std::pair<QString, sqlite3_stmt*>> kept_;
  std::vector<std::pair<QString, sqlite3_stmt*>> reads_;  // apart: reads must not push out the writes
};

void Database::ForgetSqlite::operator()(SqliteStatements* s) const { delete s; }

bool Database::run_sqlite_write(const QString& sql, const QVariantList& params, qint64* key) {
  if (!sqlite_statements_) sqlite_statements_.reset(new SqliteStatements);
  QString error;
  sqlite3_stmt* stmt = sqlite_statements_->statement(sqlite_, sql, &error);
  if (stmt && bind_all(stmt, params, &error)) {
    int rc = SQLITE_OK;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    }
    if (rc == SQLITE_DONE) {
      changes_ = sqlite3_changes(sqlite_);
      *key = sqlite3_last_insert_rowid(sqlite_);
    } else {
      error = QString::fromUtf8(sqlite3_errmsg(sqlite_));
    }
  }
  if (stmt) {
    // A kept statement holds no lock and no values between runs.
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
  }
  if (error.isEmpty()) return true;
  last_error_ = error;
  return false;
}

bool Database::connect_sqlite(const QString& path) {
  keep_statement_journals_in_memory();
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name_);
    db.setDatabaseName(path);
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    if (!db.open()) {
      last_error_ = db.lastError().text();
      db = QSqlDatabase();
      QSqlDatabase::removeDatabase(name_);
      return false;
    }
  }
  location_ = DatabaseLocation::file(path);
  {
    const QVariant v = QSqlDatabase::database(name_, false).driver()->handle();
    if (v.isValid() && qstrcmp(v.typeName(), "sqlite3*") == 0) sqlite_ = *static_cast<sqlite3* const*>(v.constData());
  }
  sqlite3* h = sqlite_;
  if (!h) {
    close();
    return false;
  }
  sqlite3_create_function(h, "year", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, sql_year, nullptr, nullptr);
  sqlite3_create_function(h, "month", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, sql_month, nullptr, nullptr);
  // A file that is not a database fails here, on its first read.
  if (!exec(QStringLiteral("PRAGMA journal_mode=WAL")) || !exec(QStringLiteral("PRAGMA synchronous=FULL")) ||
      !exec(QStringLiteral("PRAGMA busy_timeout=5000")) ||
      // Long lists walk indexes of a store of many years: their pages stay in the process
      // rather than being read from the file again at every keystroke.
      !exec(QStringLiteral("PRAGMA cache_size=-65536"))) {
    close();
    return false;
  }
  return true;
}

bool Database::read_sqlite(const QString& sql, const QVariantList& params,
                           const std::function<void(const Row&)>& reader, QStringList* names) const {
  QString error;
  // A read marked to be planned once is kept prepared, as on the server: the small reads every
  // write makes (its checks) would otherwise cost more to prepare than to run.
  const bool kept = sql.startsWith(engines::kPlanOnce);
  if (kept && !sqlite_statements_) sqlite_statements_.reset(new SqliteStatements);
  sqlite3_stmt* stmt = kept ? sqlite_statements_->take_read(sql) : nullptr;
  if (!stmt) stmt = prepare_statement(sqlite_, sql, &error);
  if (stmt) {
    if (bind_all(stmt, params, &error)) {
      const int columns = sqlite3_column_count(stmt);
      if (names) {
        names->clear();
        names->reserve(columns);
        for (int c = 0; c < columns; ++c) names->append(sqlite_column_name(stmt, c));
      }
      const Row row(stmt, columns);
      int rc = SQLITE_OK;
      while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) reader(row);
      if (rc != SQLITE_DONE) error = QString::fromUtf8(sqlite3_errmsg(sqlite_));
    }
    // A kept statement holds no snapshot and no values between runs; one of a connection the
    // reader closed goes.
    if (kept && sqlite_statements_ && sqlite3_db_handle(stmt) == sqlite_) {
      sqlite3_reset(stmt);
      sqlite3_clear_bindings(stmt);
      sqlite_statements_->keep_read(sql, stmt);
    } else {
      sqlite3_finalize(stmt);
    }
  }
  if (error.isEmpty()) return true;
  last_error_ = error;
  qWarning().noquote() << "query failed:" << last_error_;
  return false;
}

bool Database::read_driver(const QString& sql, const QVariantList& params,
                           const std::function<void(const Row&)>& reader, QStringList* names) const {
  QSqlQuery q(QSqlDatabase::database(name_, false));
  q.setForwardOnly(true);
  if (!engines::prepare(q, sql, params) || !q.exec()) {
    last_error_ = q.lastError().text();
    qWarning().noquote() << "query failed:" << last_error_;
    return false;
  }
  read_driver_rows(
      q, [](const QSqlQuery& query, int column) { return query.value(column); }, reader, names);
  if (q.lastError().isValid()) {
    last_error_ = q.lastError().text();
    qWarning().noquote() << "query failed:" << last_error_;
    return false;
  }
  return true;
}

}  // namespace platform
