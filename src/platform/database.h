#pragma once
// One database connection per window. Failures come back as values: a failed query gives
// an empty, not-ok result; a failed statement gives false. Nothing throws, nothing shows
// a message.
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>
#include <vector>

struct sqlite3;

namespace platform {

// Stored date-times are "yyyy-MM-dd HH:mm:ss" texts so that text order is date order.
QString sql_date_time(const QDateTime& t);
QString sql_date(const QDate& d);  // midnight of that day
// Reads a stored date-time; an empty or damaged value gives an invalid QDateTime.
QDateTime date_time_from_sql(const QVariant& v);
// The date of a stored date-time; an invalid QDate for an empty or damaged value.
QDate date_from_sql(const QVariant& v);
// A LIKE pattern (used with ESCAPE '\\') that finds the text anywhere; typed "%" and "_" match
// only themselves.
QString like_contains_pattern(const QString& text);

class ResultSet {
 public:
  ResultSet() = default;
  bool ok() const { return ok_; }
  int size() const { return static_cast<int>(rows_.size()); }
  bool empty() const { return rows_.empty(); }
  const QStringList& columns() const { return columns_; }
  int column_index(const QString& name) const { return columns_.indexOf(name); }

  // Unknown columns and NULL read as an empty QVariant: 0 as a number, "" as text.
  QVariant value(int row, int column) const;
  QVariant value(int row, const QString& column) const;
  QString text(int row, const QString& column) const { return value(row, column).toString(); }
  double number(int row, const QString& column) const { return value(row, column).toDouble(); }
  qint64 integer(int row, const QString& column) const { return value(row, column).toLongLong(); }
  QString text(int row, int column) const { return value(row, column).toString(); }
  double number(int row, int column) const { return value(row, column).toDouble(); }
  qint64 integer(int row, int column) const { return value(row, column).toLongLong(); }

 private:
  friend class Database;
  bool ok_ = false;
  QStringList columns_;
  std::vector<QVector<QVariant>> rows_;
};

class Database {
 public:
  Database();
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  // Opens an existing database file of this program; false for a missing, unreadable or
  // foreign file. An earlier connection of this object is closed first.
  bool open(const QString& path);
  // Opens or creates a file without checking what it holds (schema creation, backups).
  bool open_raw(const QString& path);
  void close();
  bool is_open() const;
  QString path() const { return path_; }

  ResultSet query(const QString& sql, const QVariantList& params = {}) const;
  // Streams rows without keeping them; the callback gets the row's values in column order.
  bool for_each(const QString& sql, const QVariantList& params,
                const std::function<void(const QVector<QVariant>&)>& row) const;
  // First column of the first row; an empty QVariant when there is none or on failure.
  QVariant scalar(const QString& sql, const QVariantList& params = {}) const;
  bool exec(const QString& sql, const QVariantList& params = {});
  // Rows changed by the last successful exec().
  int changes() const { return changes_; }
  // Runs an INSERT and returns the new row's own key, or -1 on failure.
  qint64 insert(const QString& sql, const QVariantList& params = {});

  // The outermost level is BEGIN IMMEDIATE (writers queue here, not half-way through); a level
  // inside an open one is a savepoint, so a batch can call one-action writers and stay whole.
  bool begin();
  bool commit();
  void rollback();
  int transaction_depth() const { return depth_; }

  sqlite3* handle() const;
  QString last_error() const { return last_error_; }

  // Every open connection of the process, closed so that the database file can be replaced;
  // the second call opens again those the first one closed (on the file now at their path).
  static void close_all_connections();
  static void reopen_closed_connections();

 private:
  bool connect(const QString& path);
  QString name_;
  QString path_;
  int changes_ = 0;
  int depth_ = 0;
  mutable QString last_error_;
  QString closed_path_;  // set by close_all_connections
};

// How a writer ended. Checks particular to one kind of row have their own status enums; these
// are the outcomes every writer shares.
enum class WriteStatus {
  Done,
  TooLong,      // a text longer than its column; nothing was written
  NotFound,     // the row to change is gone
  InUse,        // other rows refer to it
  QueryFailed,  // a check could not be made; nothing was written
  WriteFailed,  // the database refused the change; nothing was written
};

// A writer's outcome and the key of the row it wrote (0 when it wrote none).
struct WriteResult {
  WriteStatus status = WriteStatus::WriteFailed;
  qint64 key = 0;
  bool ok() const { return status == WriteStatus::Done; }
  explicit operator bool() const { return ok(); }
};

// Commits only when told; rolls back otherwise. Inside another transaction it is a savepoint:
// its rollback undoes only its own part, its commit waits for the outer one.
class Transaction {
 public:
  explicit Transaction(Database& db) : db_(db), active_(db.begin()) {}
  ~Transaction() {
    if (active_) db_.rollback();
  }
  bool active() const { return active_; }
  bool commit() {
    if (!active_) return false;
    active_ = false;
    if (db_.commit()) return true;
    db_.rollback();
    return false;
  }

 private:
  Database& db_;
  bool active_;
};

}  // namespace platform
