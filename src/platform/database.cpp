#include "platform/database.h"

#include <sqlite3.h>

#include <QAtomicInt>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtDebug>
#include <mutex>
#include <set>

namespace platform {

QString sql_date_time(const QDateTime& t) { return t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")); }

QString sql_date(const QDate& d) { return d.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00"); }

namespace {
// Reads the stored form "yyyy-MM-dd HH:mm:ss" digit by digit; lists read thousands of these,
// and the format parser and the time zone lookup of a QDateTime cost microseconds each.
// False for anything else, which is left to the parser.
bool read_stored_form(const QString& s, QDate* date, QTime* time) {
  if (s.size() != 19 || s.at(4) != QLatin1Char('-') || s.at(7) != QLatin1Char('-') || s.at(10) != QLatin1Char(' ') ||
      s.at(13) != QLatin1Char(':') || s.at(16) != QLatin1Char(':'))
    return false;
  bool digits = true;
  auto number = [&s, &digits](int from, int count) {
    int n = 0;
    for (int i = from; i < from + count; ++i) {
      const char16_t c = s.at(i).unicode();
      digits = digits && c >= u'0' && c <= u'9';
      n = n * 10 + (c - u'0');
    }
    return n;
  };
  *date = QDate(number(0, 4), number(5, 2), number(8, 2));
  *time = QTime(number(11, 2), number(14, 2), number(17, 2));
  return digits && date->isValid() && time->isValid();
}
}  // namespace

QDate date_from_sql(const QVariant& v) {
  QDate date;
  QTime time;
  if (read_stored_form(v.toString().trimmed(), &date, &time)) return date;
  const QDateTime t = date_time_from_sql(v);
  return t.isValid() ? t.date() : QDate();
}

QDateTime date_time_from_sql(const QVariant& v) {
  const QString s = v.toString().trimmed();
  if (s.isEmpty()) return {};
  QDate date;
  QTime time;
  if (read_stored_form(s, &date, &time)) return QDateTime(date, time);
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

QVariant ResultSet::value(int row, int column) const {
  if (row < 0 || row >= size() || column < 0 || column >= columns_.size()) return {};
  return rows_[row][column];
}

QVariant ResultSet::value(int row, const QString& column) const { return value(row, column_index(column)); }

namespace {

QAtomicInt next_connection{0};

std::mutex& registry_mutex() {
  static std::mutex m;
  return m;
}
std::set<Database*>& registry() {
  static std::set<Database*> connections;
  return connections;
}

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

// Looks at the file through a read-only connection: true when it holds this program's tables.
bool is_program_database(const QString& path) {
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

QVariant bindable(const QVariant& v) {
  switch (v.typeId()) {
    case QMetaType::QDateTime: return v.toDateTime().isValid() ? QVariant(sql_date_time(v.toDateTime())) : QVariant();
    case QMetaType::QDate: return v.toDate().isValid() ? QVariant(sql_date(v.toDate())) : QVariant();
    default: return v;
  }
}

bool prepare(QSqlQuery& q, const QString& sql, const QVariantList& params) {
  if (!q.prepare(sql)) return false;
  for (int i = 0; i < params.size(); ++i) q.bindValue(i, bindable(params[i]));
  return true;
}

}  // namespace

Database::Database() : name_(QStringLiteral("db%1").arg(next_connection.fetchAndAddRelaxed(1))) {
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
  for (Database* db : registry()) {
    if (!db->is_open()) continue;
    const QString path = db->path_;
    db->close();
    db->closed_path_ = path;
  }
}

void Database::reopen_closed_connections() {
  std::lock_guard lock(registry_mutex());
  for (Database* db : registry()) {
    if (db->closed_path_.isEmpty()) continue;
    const QString path = db->closed_path_;
    db->closed_path_.clear();
    db->connect(path);
  }
}

bool Database::connect(const QString& path) {
  close();
  closed_path_.clear();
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
  path_ = path;
  sqlite3* h = handle();
  if (!h) {
    close();
    return false;
  }
  sqlite3_create_function(h, "year", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, sql_year, nullptr, nullptr);
  sqlite3_create_function(h, "month", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, sql_month, nullptr, nullptr);
  // A file that is not a database fails here, on its first read.
  if (!exec(QStringLiteral("PRAGMA journal_mode=WAL")) || !exec(QStringLiteral("PRAGMA synchronous=FULL")) ||
      !exec(QStringLiteral("PRAGMA busy_timeout=5000"))) {
    close();
    return false;
  }
  return true;
}

bool Database::open(const QString& path) {
  QFileInfo info(path);
  // A database of another program (or an empty file) is refused like an unreadable file,
  // before the connection's settings could change it.
  if (!info.isFile() || !info.isReadable() || !is_program_database(path)) {
    close();
    return false;
  }
  return connect(path);
}

bool Database::open_raw(const QString& path) { return connect(path); }

void Database::close() {
  if (QSqlDatabase::contains(name_)) {
    {
      QSqlDatabase db = QSqlDatabase::database(name_, false);
      db.close();
    }
    QSqlDatabase::removeDatabase(name_);
  }
  path_.clear();
  depth_ = 0;
}

bool Database::is_open() const {
  return QSqlDatabase::contains(name_) && QSqlDatabase::database(name_, false).isOpen();
}

sqlite3* Database::handle() const {
  if (!is_open()) return nullptr;
  QVariant v = QSqlDatabase::database(name_, false).driver()->handle();
  if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0) return nullptr;
  return *static_cast<sqlite3* const*>(v.constData());
}

ResultSet Database::query(const QString& sql, const QVariantList& params) const {
  ResultSet rs;
  if (!is_open() || sql.trimmed().isEmpty()) return rs;
  QSqlQuery q(QSqlDatabase::database(name_, false));
  q.setForwardOnly(true);
  if (!prepare(q, sql, params) || !q.exec()) {
    last_error_ = q.lastError().text();
    qWarning().noquote() << "query failed:" << last_error_;
    return rs;
  }
  const QSqlRecord rec = q.record();
  for (int i = 0; i < rec.count(); ++i) rs.columns_ << rec.fieldName(i);
  while (q.next()) {
    QVector<QVariant> row(rec.count());
    for (int i = 0; i < rec.count(); ++i) row[i] = q.value(i);
    rs.rows_.push_back(std::move(row));
  }
  rs.ok_ = true;
  return rs;
}

bool Database::for_each(const QString& sql, const QVariantList& params,
                        const std::function<void(const QVector<QVariant>&)>& row) const {
  if (!is_open()) return false;
  QSqlQuery q(QSqlDatabase::database(name_, false));
  q.setForwardOnly(true);
  if (!prepare(q, sql, params) || !q.exec()) {
    last_error_ = q.lastError().text();
    qWarning().noquote() << "query failed:" << last_error_;
    return false;
  }
  const int n = q.record().count();
  QVector<QVariant> values(n);
  while (q.next()) {
    for (int i = 0; i < n; ++i) values[i] = q.value(i);
    row(values);
  }
  return true;
}

QVariant Database::scalar(const QString& sql, const QVariantList& params) const {
  ResultSet rs = query(sql, params);
  return rs.value(0, 0);
}

bool Database::exec(const QString& sql, const QVariantList& params) {
  changes_ = 0;
  if (!is_open()) return false;
  QSqlQuery q(QSqlDatabase::database(name_, false));
  if (!prepare(q, sql, params) || !q.exec()) {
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
  changes_ = 0;
  if (!is_open()) return -1;
  QSqlQuery q(QSqlDatabase::database(name_, false));
  if (!prepare(q, sql, params) || !q.exec()) {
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
}  // namespace

bool Database::begin() {
  const bool ok = depth_ == 0 ? exec(QStringLiteral("BEGIN IMMEDIATE"))
                              : exec(QStringLiteral("SAVEPOINT ") + savepoint_name(depth_));
  if (ok) ++depth_;
  return ok;
}

bool Database::commit() {
  if (depth_ <= 0) return false;
  const bool ok = depth_ == 1 ? exec(QStringLiteral("COMMIT"))
                              : exec(QStringLiteral("RELEASE ") + savepoint_name(depth_ - 1));
  if (ok) --depth_;
  return ok;
}

void Database::rollback() {
  if (depth_ <= 0) return;
  --depth_;
  if (depth_ == 0) {
    // SQLite may already have rolled back on its own after some errors.
    if (sqlite3* h = handle(); h && !sqlite3_get_autocommit(h)) exec(QStringLiteral("ROLLBACK"));
    return;
  }
  // Undo the inner part, then drop its savepoint; the outer transaction stays open.
  exec(QStringLiteral("ROLLBACK TO ") + savepoint_name(depth_));
  exec(QStringLiteral("RELEASE ") + savepoint_name(depth_));
}

}  // namespace platform
