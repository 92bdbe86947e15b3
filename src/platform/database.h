#pragma once
// One database connection per window, in three parts: the engine (the connection, its statements
// and caches: database.cpp, with one file per engine), the access a write goes through
// (transactions, the write lock, the acting party's check: database_access.cpp), and the failure
// handler (a lost connection, another session's restore met, the reads that hear of failures:
// database_failures.cpp). Failures come back as values: a failed query gives an empty, not-ok
// result; a failed statement gives false. Nothing throws, nothing shows a message.
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;
struct pg_result;
class QSqlQuery;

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

// The database engines the program runs on: the embedded SQLite file, or a PostgreSQL database
// that several workstations share.
enum class Engine { SQLite, PostgreSQL };

// Where a database lives. A server field left empty is left to libpq: its environment
// variables (PGHOST, PGPORT, PGUSER, PGSSLMODE, ...), its password file and its defaults.
struct DatabaseLocation {
  Engine engine = Engine::SQLite;
  QString path;  // SQLite: the file
  QString host;  // PostgreSQL: a host name or a Unix socket folder
  int port = 0;
  QString name;
  QString user;
  QString password;

  static DatabaseLocation file(const QString& path) {
    DatabaseLocation l;
    l.path = path;
    return l;
  }
  bool is_server() const { return engine == Engine::PostgreSQL; }
  // For messages: the file, or "name@host:port"; never the password.
  QString describe() const;
};

class ResultSet {
 public:
  ResultSet() = default;
  bool ok() const { return ok_; }
  int size() const { return static_cast<int>(rows_.size()); }
  bool empty() const { return rows_.empty(); }
  const QStringList& columns() const { return columns_; }
  // A column by its name; the letter case of an unquoted name may differ between engines.
  int column_index(const QString& name) const;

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

// One row of a running query, read in place: valid only inside the reader's callback. Every
// engine reads alike: text(), integer() and number() are value() converted; NULL reads as an
// empty text and 0.
class Row {
 public:
  // How a server result column is read (its type, classed once per result).
  enum class ServerKind : unsigned char { Text, Integer, Truth, Real, Bytes };

  int size() const { return size_; }
  bool is_null(int column) const;
  // What ResultSet::value() gives for the same column; empty for an unknown column.
  QVariant value(int column) const;
  QString text(int column) const;
  qint64 integer(int column) const;
  double number(int column) const;
  // Appends the column's text, as text() gives it, in UTF-8.
  void append_utf8(int column, std::string& to) const;
  // Appends the keys of a column that holds the server's array of keys ("{12,7,30}").
  void append_array_keys(int column, std::vector<qint64>& to) const;

 private:
  friend class Database;
  Row(sqlite3_stmt* stmt, int size) : stmt_(stmt), size_(size) {}
  explicit Row(const QVector<QVariant>* values) : values_(values), size_(int(values->size())) {}
  Row(const pg_result* result, const ServerKind* kinds, int size) : server_(result), kinds_(kinds), size_(size) {}
  std::string_view server_text(int column) const;
  sqlite3_stmt* stmt_ = nullptr;              // SQLite: the engine's own values
  const QVector<QVariant>* values_ = nullptr;  // QSQLITE through the driver: its values
  const pg_result* server_ = nullptr;         // PostgreSQL: the client library's result in place
  const ServerKind* kinds_ = nullptr;
  int server_row_ = 0;
  int size_ = 0;
};

// Rows of texts kept as UTF-8, one block per row: a list of thousands of rows read without a
// string per value, each text made when it is asked for. Small blocks, not one large buffer: the
// allocator reuses them, where a fresh large buffer costs a page fault per page on every read.
class TextTable {
 public:
  int size() const { return int(rows_.size()); }
  bool empty() const { return rows_.empty(); }
  int columns() const { return columns_; }
  // Empty outside the table.
  QString text(int row, int column) const;
  // The text read as a number without making a string (what Row::number gives for it); 0 for an
  // empty text or one outside the table.
  double number(int row, int column) const;
  // For each key, the row whose first column holds it; -1 where none does. Rows read by a list
  // of keys come in the server's order, not the list's.
  std::vector<int> rows_of_keys(std::span<const qint64> keys) const;
  // Puts a table of the same columns after these rows.
  void append(TextTable&& more);

 private:
  friend class Database;
  std::string_view utf8(int row, int column) const;
  std::vector<std::string> rows_;  // per row: each value's end (4 bytes a value), then the values
  int columns_ = 0;
};

class Database;
class Acting;

// Why a read failed: the server connection was lost (or the server is out of reach), another
// session's server restore was met, or anything else.
enum class ReadFailure { None, Failed, Unreachable, RestoreMet };

// While alive, every read of `db` that fails comes back to it with why (the last one's reason
// stands): a piece of work that reads many times (a window's set-up) tells from it whether it read
// whole. Lives on the connection's thread.
class FailedReads {
 public:
  explicit FailedReads(const Database& db);
  ~FailedReads();
  FailedReads(const FailedReads&) = delete;
  FailedReads& operator=(const FailedReads&) = delete;
  // None: every read went through.
  ReadFailure why() const { return why_; }

 private:
  friend class Database;
  const Database& db_;
  FailedReads* outer_;
  ReadFailure why_ = ReadFailure::None;
};

// The texts of a long listing whose keys are all read at once: a row's texts are read with its
// block of rows, by their keys, when one of them is first needed (a grid shows a screen of the
// listing). `read` gives the rows of some keys, each with its key in the first column, in any
// order; a key it gives no row for (deleted since) reads as no row.
class BlockTexts {
 public:
  using Read = std::function<TextTable(const std::vector<qint64>& keys)>;
  static constexpr int kBlock = 64;  // two screens of the grid

  BlockTexts() = default;
  explicit BlockTexts(Read read, int block_size = kBlock);
  // Reads the rows of `select` (which ends where a condition follows) whose `key_column` is one of
  // the keys, on one plan for any keys.
  static Read by_keys(const Database& db, const QString& select, const QString& key_column);
  int block_size() const { return block_size_; }
  // Takes rows already read as the first block (row i of the table is row i of the listing).
  void keep_first_block(TextTable rows, int listing_size);
  struct Place {
    const TextTable* table = nullptr;  // none: the row is gone
    int row = -1;
  };
  // Where row `row` of the listing whose keys are `keys` stands (a zero key: no row).
  Place at(std::span<const qint64> keys, int row) const;

 private:
  struct Block {
    TextTable table;
    std::vector<int> table_rows;  // per row of the block; -1: gone
  };
  Read read_;
  int block_size_ = kBlock;
  mutable std::vector<std::optional<Block>> blocks_;
};

// A long listing's keys and its rows' texts by blocks. Either every key is read at once, or the
// first block's rows with the listing's size, and the other keys when a row past that block is
// first needed: the rows listed keep their places, rows come since follow them up to the size,
// and rows gone since leave empty rows at the end.
class KeyedRows {
 public:
  KeyedRows() = default;
  KeyedRows(BlockTexts texts, std::vector<qint64> keys);
  // `first_rows` as the texts read them (key first), in listing order.
  KeyedRows(BlockTexts texts, TextTable first_rows, int size, std::function<std::vector<qint64>()> all_keys);
  int size() const { return size_; }
  // Where row `row`'s texts stand; no table: the row is gone or outside the listing.
  BlockTexts::Place at(int row) const;

 private:
  mutable std::vector<qint64> keys_;
  int size_ = 0;
  mutable std::function<std::vector<qint64>()> all_keys_;
  BlockTexts texts_;
};

class Database {
 public:
  Database();
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  // Opens an existing database of this program; false for a missing, unreadable or foreign
  // file, an unreachable server or a server database without the program's tables. An earlier
  // connection of this object is closed first.
  bool open(const QString& path) { return open(DatabaseLocation::file(path)); }
  bool open(const DatabaseLocation& location);
  // Opens (or for a file creates) a database without checking what it holds (schema
  // creation, backups).
  bool open_raw(const QString& path) { return open_raw(DatabaseLocation::file(path)); }
  bool open_raw(const DatabaseLocation& location);
  void close();
  bool is_open() const;
  QString path() const { return location_.path; }
  const DatabaseLocation& location() const { return location_; }
  Engine engine() const { return location_.engine; }
  bool is_postgresql() const { return location_.engine == Engine::PostgreSQL; }
  // Whether the program's tables are there (the users table stands for them).
  bool has_program_tables() const;
  // What the statements rely on beyond plain SQL, created once in a new database: on
  // PostgreSQL citext, the "nocase" collation and the year() and month() functions; nothing on
  // SQLite, where year() and month() come with every connection.
  bool create_engine_objects();

  ResultSet query(const QString& sql, const QVariantList& params = {}) const;
  // Streams rows without keeping them; the callback gets the row's values in column order.
  // False when the query failed, also part-way through.
  bool for_each(const QString& sql, const QVariantList& params,
                const std::function<void(const QVector<QVariant>&)>& row) const;
  // Streams rows read in place, without a QVariant per value: the way for long lists.
  bool for_each_row(const QString& sql, const QVariantList& params,
                    const std::function<void(const Row&)>& row) const;
  // Every row made into a T by make(row). *ok (when given) says whether the query ran to its end.
  template <typename T, typename Make>
  std::vector<T> rows_of(const QString& sql, const QVariantList& params, Make make, bool* ok = nullptr) const {
    std::vector<T> out;
    const bool read_ok = read(sql, params, [&](const Row& row) { out.push_back(make(row)); }) == ReadFailure::None;
    if (ok) *ok = read_ok;
    return out;
  }
  // Every row's texts (as Row::text gives them) in one table. *ok (when given) says whether the
  // query ran to its end.
  TextTable text_rows(const QString& sql, const QVariantList& params, bool* ok = nullptr) const;
  // First column of the first row; an empty QVariant when there is none or on failure.
  QVariant scalar(const QString& sql, const QVariantList& params = {}) const;
  bool exec(const QString& sql, const QVariantList& params = {});
  // Rows changed by the last successful exec().
  int changes() const { return changes_; }
  // On a server: runs `sql`, a COPY ... FROM STDIN of names the caller checked, and hands it the
  // rows `next` gives, in COPY's text format, a block at a time until it gives an empty one (many
  // rows a block: one statement for them all, not one a row). `next` returning false gives up,
  // which fails the COPY. False, with the server's reason, on failure; nothing on SQLite.
  bool copy_in(const QString& sql, const std::function<bool(QByteArray& block)>& next);
  // On a server, inside a transaction: runs a statement without values that may take long (an
  // index over many rows) while `tick` hears every 50 ms that it still runs, so that a window of
  // this thread can repaint. Otherwise as exec().
  bool exec_heard(const QString& sql, const std::function<void()>& tick);
  // Marks a read whose best plan is the same whatever its values (seeks by key, a short range
  // through one index): the server plans it once per session instead of on every run, which
  // would cost more than the read, and a SQLite connection keeps it prepared. A period report or a text search must not
  // be marked: their plan depends on how many rows the values find.
  static QString plan_once(const QString& sql);
  // "column is one of keys" with its values appended to params: a list of marks on SQLite, one
  // array value on the server (which would plan a list of marks anew for each length).
  QString one_of_keys(const QString& column, const std::vector<qint64>& keys, QVariantList& params) const;
  // The first column of every row of the read, as keys. The server hands them as one array: a
  // row each costs it and the client library more than the reading.
  std::vector<qint64> keys(const QString& sql, const QVariantList& params, bool* ok = nullptr) const;
  // Runs an INSERT and returns the new row's own key, or -1 on failure. On PostgreSQL the key
  // comes back through RETURNING (the table's identity column); a table without one gives 0.
  // An INSERT that names the key itself moves the key counter past it, as SQLite does.
  qint64 insert(const QString& sql, const QVariantList& params = {});

  // The outermost level is BEGIN IMMEDIATE on SQLite; on PostgreSQL BEGIN followed by the
  // database's one write lock (an advisory lock), so that writers queue here, not half-way
  // through, on both engines and a transaction that reads and then writes (a slip number, a
  // stock draw) sees no other writer between the two. A level inside an open one is a
  // savepoint, so a batch can call one-action writers and stay whole. On a connection opened for
  // someone's writes (set_writer()), the outermost level runs `acting`'s check once it holds the
  // write lock, before anything is written.
  bool begin(const Acting& acting);
  // A server restore holds the restore lock (an advisory lock of its own) through its whole
  // transaction, from before it drops the tables until it commits or rolls back (the server
  // releases it with a session that ends): other workstations tell from it that the tables are
  // being made anew. Taken inside a transaction; nothing on SQLite.
  bool take_restore_lock();
  // Whether another session holds the restore lock now, asked without waiting on any lock; false
  // on SQLite and when it cannot be asked (*ok false).
  bool restore_lock_held(bool* ok = nullptr) const;
  // A commit whose answer the lost server connection took is found out on a new session: true
  // when the server made it after all.
  bool commit();
  void rollback();
  int transaction_depth() const { return depth_; }
  // Whether the open transaction can no longer commit: on the server after any failed statement,
  // on either engine after fail_transaction().
  bool transaction_failed() const { return depth_ > 0 && aborted_; }
  // Makes the open transaction fail as the server makes one after a failed statement: its commit
  // is refused and it is rolled back (a savepoint's only its own part).
  void fail_transaction() {
    if (depth_ > 0) aborted_ = true;
  }
  // Runs `then` once the outermost transaction open now has ended, committed or not (at once when
  // none is open): for what must wait until the write lock is free.
  void after_transaction(std::function<void()> then);

  // Why the last outermost transaction could not begin or commit.
  enum class WriteFailure {
    None,
    Refused,         // the write check said no; nothing was written
    UserGone,        // the write check found the acting user's row deleted; nothing was written
    Busy,            // another connection held the write lock past the wait; nothing was written
    OutcomeUnknown,  // the commit's answer was lost and the server could not be asked since
    Failed,          // anything else; nothing was written
  };
  WriteFailure write_failure() const { return write_failure_; }
  // Who this connection's writes are made for where the call does not say: a lone write (exec(),
  // insert() outside a transaction) and the schema's upkeep. Once set, every transaction's acting
  // party is checked, and a lone write runs in a transaction of its own, checked as a
  // Transaction's is; unset, nothing is checked (a connection for the program's upkeep).
  void set_writer(const Acting& writer) { writer_ = &writer; }
  const Acting& writer() const;

  // The SQLite connection; null on other engines.
  sqlite3* handle() const;
  QString last_error() const { return last_error_; }
  // Whether the server connection was lost (a server restart, a broken network): every statement
  // fails until the next statement outside a transaction finds the server answering again on a
  // new connection. A read that failed so must not be shown as finding nothing. While a server is
  // known out of reach (its sessions ended only after the network's timeouts), statements to it
  // fail at once, and a new connection is tried only once it answers again.
  bool unreachable() const { return failures_.lost != nullptr; }
  // Whether the last failed read ran into another session's server restore (it gave up waiting on
  // a lock while the restore lock was held): outside a transaction, reads then fail at once instead
  // of waiting on the restore's tables again, until the restore has ended.
  bool met_restore() const { return failures_.met_restore; }

  // Every open connection of the process, closed so that the database file can be replaced;
  // the second call opens again those the first one closed (on the file now at their path); one
  // whose server does not answer then is lost, as after a cut, and opens with a later statement.
  static void close_all_connections();
  static void reopen_closed_connections();
  // Keeps up to `count` closed server connections open (0: none, the default), so that a window
  // opened next on the same thread and server takes one over with its warm caches and prepared
  // statements instead of waiting for a new server session.
  static void keep_closed_server_connections(int count);
  // Makes `count` server connections to `location` ready among the kept ones (as far as they
  // are kept at all), for windows about to open; nothing for a database file. Each new session
  // runs `first_read` (when given) once: a fresh server process looks up the description of
  // every table and index at the first statement that names it.
  static void ready_kept_connections(const DatabaseLocation& location, int count, const QString& first_read = {});
  // Stops and joins the threads that ask servers out of reach whether they answer again (they
  // use the client library); the process calls it before it ends (end_background_work()).
  static void stop_server_probes();
  // Reads every row through the Qt driver, as on other engines, even where the connection
  // could read SQLite's values in place; tests compare the two.
  void set_rows_through_driver(bool on) { through_driver_ = on; }

 private:
  friend class FailedReads;

  // The engine (database.cpp; database_sqlite.cpp and database_postgresql.cpp, rows read in place
  // in database_rows.cpp): the connection, its statements and caches.
  class ServerStatements;
  struct KeptConnection;
  static std::vector<KeptConnection>& kept_connections();
  bool connect(const DatabaseLocation& location);
  // Closes the connection; close() also forgets a lost one.
  void end_connection();
  bool connect_sqlite(const QString& path);
  bool connect_server(const DatabaseLocation& location);
  // A kept server connection to `location` made on this thread, taken over; false when none.
  bool take_kept_connection(const DatabaseLocation& location);
  // Hands this open server connection to the kept ones; false when it must close.
  bool keep_connection();
  // The server session: still open (reading what is there finds an end), or gone as far as the
  // client library knows, without a word to the program (alive, not ended, without a server session).
  bool server_session_alive() const;
  bool server_session_ended() const;
  // Runs a query and hands each row to the reader: SQLite's or the client library's values in
  // place, or the driver's values. Fills the column names first when asked. Says why it failed
  // (None: it did not), as the failure handler heard it.
  ReadFailure read(const QString& sql, const QVariantList& params, const std::function<void(const Row&)>& reader,
                   QStringList* names = nullptr) const;
  bool read_sqlite(const QString& sql, const QVariantList& params, const std::function<void(const Row&)>& reader,
                   QStringList* names) const;
  bool read_driver(const QString& sql, const QVariantList& params, const std::function<void(const Row&)>& reader,
                   QStringList* names) const;
  bool read_server(const QString& sql, const QVariantList& params, const std::function<void(const Row&)>& reader,
                   QStringList* names) const;
  // Hands each row of a driver query that has run to the reader, each value as `value` reads it.
  static void read_driver_rows(QSqlQuery& q, QVariant (*value)(const QSqlQuery&, int),
                               const std::function<void(const Row&)>& reader, QStringList* names);
  // A statement as the engine runs it; exec() and insert() add a lone write's own transaction.
  bool run_statement(const QString& sql, const QVariantList& params);
  qint64 run_insert(const QString& sql, const QVariantList& params);
  // Runs a statement on the server through the driver, with its values bound. Hands the
  // executed query to `done` (rows, changes) and reports failure.
  bool run_server(const QString& sql, const QVariantList& params,
                  const std::function<void(QSqlQuery&)>& done) const;
  QString key_column(const QString& table) const;
  // After a command sent straight through the client library: true when `result` (freed here)
  // says it was done; else notes the server's reason as a failed statement does.
  bool server_command_done(pg_result* result, qint64 waited_ms);
  qint64 insert_server(const QString& sql, const QVariantList& params);
  // After an INSERT that wrote a key of its own: the server's key counter moves past it.
  void after_insert(const QString& sql);
  // Runs a writing statement on SQLite through the kept statements; *key gets the new row's key.
  // False (with the engine's message) on failure.
  bool run_sqlite_write(const QString& sql, const QVariantList& params, qint64* key);
  QString name_;
  DatabaseLocation location_;
  int changes_ = 0;
  sqlite3* sqlite_ = nullptr;  // set while a QSQLITE connection is open
  bool through_driver_ = false;
  // The server's file deletes its own statements.
  struct Forget {
    void operator()(ServerStatements* s) const;
  };
  std::unique_ptr<ServerStatements, Forget> server_statements_;
  // SQLite: the writing statements kept prepared across calls. A movement's INSERT carries the
  // totals' triggers, which SQLite compiles into it at every prepare: more work than the posting.
  // Reads marked plan_once are kept too.
  class SqliteStatements;
  struct ForgetSqlite {
    void operator()(SqliteStatements* s) const;
  };
  mutable std::unique_ptr<SqliteStatements, ForgetSqlite> sqlite_statements_;
  mutable QString last_error_;
  mutable QString last_error_code_;  // the server's SQLSTATE of the last failed statement, if it gave one
  std::unique_ptr<DatabaseLocation> closed_location_;  // set by close_all_connections

  // The access a write goes through (database_access.cpp): transactions and savepoints, the write
  // lock, the acting party's check, and why the last one failed.
  // After the answer to COMMIT was lost: whether the server made the transaction, asked on a new
  // session; OutcomeUnknown when it cannot be asked.
  WriteFailure lost_commit_outcome();
  void run_after_transaction();
  int depth_ = 0;
  mutable bool aborted_ = false;  // a statement failed inside the open PostgreSQL transaction, or it was made to fail
  WriteFailure write_failure_ = WriteFailure::None;
  const Acting* writer_ = nullptr;  // none: unchecked()
  std::vector<std::function<void()>> after_transaction_;
  QString transaction_id_;  // PostgreSQL: the open outermost transaction's id

  // The failure handler (database_failures.cpp): a connection the server or the network ended and
  // its recovery, another session's restore met, and the reads that hear of failures.
  // After a lost server connection, outside a transaction: opens a new one. False while the
  // server does not answer, at once while it is known out of reach, or inside the transaction
  // the lost connection held. A connection to a server another one found out of reach counts
  // as lost.
  bool recover() const;
  // After a failed server statement that waited `waited_ms`: notes a connection the server or
  // the network ended, and a server out of reach when the end came only after a long wait.
  // A session the server ended itself (it said why) says nothing of the way to it.
  void note_lost_connection(qint64 waited_ms, const QString& server_code) const;
  // A server read outside what read_server() does: once more on a new session after a lost one,
  // and another session's restore told apart.
  bool read_from_server(const QString& sql, const QVariantList& params, const std::function<void(const Row&)>& reader,
                        QStringList* names) const;
  // After a failed read: why it failed, told to every FailedReads alive.
  ReadFailure read_failed() const;
  // What a statement of a const reader may change: the handler's knowledge of the connection.
  struct Failures {
    std::unique_ptr<DatabaseLocation> lost;  // set while the server connection is lost
    bool met_restore = false;
    bool looking_for_restore = false;  // its look at the server's locks is a read too
    FailedReads* hearing = nullptr;    // the innermost FailedReads alive
  };
  mutable Failures failures_;
};

// Who a write is made for, and what the database must show before anything is written in that
// name (the acting user's: a later program has not taken the database over, his user row still
// stands). The check runs in every outermost transaction once it holds the write lock.
class Acting {
 public:
  virtual ~Acting() = default;
  // None lets the write go on; Refused or UserGone refuses it and is why it failed.
  virtual Database::WriteFailure admits(const Database& db) const = 0;
};

// Writes no check stops: the program's own upkeep of a database (making or upgrading its tables,
// a restore making them anew), and a connection nobody has said whom it writes for.
const Acting& unchecked();

// How a writer ended. Checks particular to one kind of row have their own status enums; these
// are the outcomes every writer shares.
enum class WriteStatus {
  Done,
  TooLong,      // a text longer than its column; nothing was written
  TooLarge,     // a line's value (quantity x price) beyond what the books take; nothing was written
  NotFound,     // the row to change is gone
  Deleted,      // a row the write names is gone (refusal says which); nothing was written
  InUse,        // other rows refer to it
  QueryFailed,  // a check could not be made; nothing was written
  WriteFailed,  // the database refused the change; nothing was written
};

// A writer's outcome and the key of the row it wrote (0 when it wrote none).
struct WriteResult {
  WriteStatus status = WriteStatus::WriteFailed;
  qint64 key = 0;
  QString refusal{};  // Deleted: what the keeper is told
  bool ok() const { return status == WriteStatus::Done; }
  explicit operator bool() const { return ok(); }
};

// Commits only when told; rolls back otherwise. Inside another transaction it is a savepoint:
// its rollback undoes only its own part, its commit waits for the outer one. The outermost one is
// made for `acting`, whose check it passes before anything is written.
class Transaction {
 public:
  Transaction(Database& db, const Acting& acting) : db_(db), active_(db.begin(acting)) {}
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
