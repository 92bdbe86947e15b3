#include "platform/database.h"
#include "platform/database_engines.h"
#include "platform/servers_out_of_reach.h"

#include <libpq-fe.h>
#include <poll.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QThread>
#include <QtDebug>
#include <algorithm>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>
#include <vector>

// The PostgreSQL engine: statements rewritten for the server, reads through the client library
// in place, prepared statements kept per session, keys of new rows, closed sessions kept for the
// next window.

namespace platform {

namespace {

using engines::bindable;
using engines::is_null_value;
using engines::kPlanOnce;

// How long a server that stopped answering (a pulled cable, a switch gone) is waited for. The
// kernel's own limits are a quarter of an hour for data sent and not acknowledged and two hours
// for an idle session: a workstation cut off hung that long, and the server kept the database's
// write lock of a posting cut in the middle as long, so every other workstation's writes failed.
// The server is told the same limits for the client's side of the session.
constexpr int kConnectTimeoutSeconds = 10;
constexpr int kUnacknowledgedMs = 10000;      // sent data unacknowledged this long ends the session
constexpr int kKeepaliveIdleSeconds = 5;      // a quiet session is probed after this, and again
constexpr int kKeepaliveIntervalSeconds = 2;  // at this interval
constexpr int kKeepaliveCount = 3;
// No transaction of the program waits for the user: one left idle this long belongs to a client
// that vanished or hangs, and the server ends it, freeing the write lock.
constexpr int kIdleTransactionMs = 30000;
// A read without an answer after this long shows the wait cursor.
constexpr int kWaitCursorAfterMs = 200;

// The client library's settings of every server session: the waits above, and the server's
// settings for the session in its start-up message (no round trip). Settings of PGOPTIONS in
// the environment still apply after them. No statement is compiled to machine code: the program's
// are short, and compiling a long one (a whole-store order) took 90 ms of its 250.
QString connect_options() {
  QString server = QStringLiteral(
                       "-c idle_in_transaction_session_timeout=%1 -c tcp_keepalives_idle=%2 "
                       "-c tcp_keepalives_interval=%3 -c tcp_keepalives_count=%4 -c tcp_user_timeout=%5 "
                       "-c jit=off")
                       .arg(kIdleTransactionMs)
                       .arg(kKeepaliveIdleSeconds)
                       .arg(kKeepaliveIntervalSeconds)
                       .arg(kKeepaliveCount)
                       .arg(kUnacknowledgedMs);
  const QString environment = qEnvironmentVariable("PGOPTIONS").trimmed();
  if (!environment.isEmpty()) server += QLatin1Char(' ') + environment;
  server.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
  server.replace(QLatin1Char('\''), QStringLiteral("\\'"));
  return QStringLiteral(
             "connect_timeout=%1 keepalives=1 keepalives_idle=%2 keepalives_interval=%3 "
             "keepalives_count=%4 tcp_user_timeout=%5 options='%6'")
      .arg(kConnectTimeoutSeconds)
      .arg(kKeepaliveIdleSeconds)
      .arg(kKeepaliveIntervalSeconds)
      .arg(kKeepaliveCount)
      .arg(kUnacknowledgedMs)
      .arg(server);
}

bool same_server(const DatabaseLocation& a, const DatabaseLocation& b) {
  return a.is_server() && b.is_server() && a.host == b.host && a.port == b.port && a.name == b.name &&
         a.user == b.user && a.password == b.password;
}

void remove_connection(const QString& name) {
  {
    QSqlDatabase db = QSqlDatabase::database(name, false);
    db.close();
  }
  QSqlDatabase::removeDatabase(name);
}

bool is_word_char(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_') || c.unicode() >= 0x80; }

// The statement as the server runs it. LIKE compares without letter case on SQLite (for
// Latin letters); ILIKE is the server's same comparison. Quoted texts and names are left
// alone. Without Latin letters in the statement's texts and values the two give the same
// rows, and LIKE runs several times faster: `latin_values` false keeps LIKE then.
QString server_sql(const QString& sql, bool latin_values = true) {
  QString out;
  out.reserve(sql.size() + 8);
  const int n = int(sql.size());
  for (int i = 0; i < n; ++i) {
    const QChar c = sql.at(i);
    if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
      int j = i + 1;
      while (j < n) {
        if (sql.at(j) == c) {
          if (j + 1 < n && sql.at(j + 1) == c) {
            j += 2;
            continue;
          }
          break;
        }
        ++j;
      }
      out += QStringView(sql).mid(i, std::min(j, n - 1) - i + 1);
      i = j;
      continue;
    }
    if ((c == QLatin1Char('L') || c == QLatin1Char('l')) && (i == 0 || !is_word_char(sql.at(i - 1))) && i + 4 <= n &&
        QStringView(sql).mid(i, 4).compare(QLatin1String("LIKE"), Qt::CaseInsensitive) == 0 &&
        (i + 4 == n || !is_word_char(sql.at(i + 4)))) {
      out += latin_values ? QLatin1String("ILIKE") : QLatin1String("LIKE");
      i += 3;
      continue;
    }
    out += c;
  }
  return out;
}

bool has_latin_letter(QStringView text) {
  for (const QChar c : text)
    if ((c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))) return true;
  return false;
}

// Whether a LIKE of the statement may meet a Latin letter in its pattern: in a quoted text of
// the statement or in a text value.
bool latin_values(const QString& sql, const QVariantList& params) {
  if (!sql.contains(QLatin1String("LIKE"), Qt::CaseInsensitive)) return false;
  for (const QVariant& v : params)
    if (v.typeId() == QMetaType::QString && has_latin_letter(*static_cast<const QString*>(v.constData()))) return true;
  bool quoted = false;
  qsizetype from = 0;
  for (qsizetype i = 0; i < sql.size(); ++i) {
    if (sql.at(i) != QLatin1Char('\'')) continue;
    if (quoted && has_latin_letter(QStringView(sql).mid(from, i - from))) return true;
    quoted = !quoted;
    from = i + 1;
  }
  return false;
}

// The statement with its ? marks numbered as the server's $1, $2, ...; quoted texts and names
// are left alone.
QString numbered_placeholders(const QString& sql) {
  QString out;
  out.reserve(sql.size() + 16);
  int number = 0;
  QChar quote;
  for (const QChar c : sql) {
    if (!quote.isNull()) {
      if (c == quote) quote = QChar();
    } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
      quote = c;
    } else if (c == QLatin1Char('?')) {
      out += QLatin1Char('$') + QString::number(++number);
      continue;
    }
    out += c;
  }
  return out;
}

// The last result of a command sent, or its first error; waits for it without a wait cursor.
PGresult* last_result(PGconn* conn) {
  PGresult* result = nullptr;
  while (PGresult* next = PQgetResult(conn)) {
    if (result && PQresultStatus(result) == PGRES_FATAL_ERROR) {
      PQclear(next);
      continue;
    }
    PQclear(result);
    result = next;
  }
  return result;
}

// How a value of the server's type is read; the type numbers are the server's built-in ones.
Row::ServerKind server_kind(Oid type) {
  switch (type) {
    case 20:  // int8
    case 21:  // int2
    case 23:  // int4
    case 26:  // oid
      return Row::ServerKind::Integer;
    case 16: return Row::ServerKind::Truth;  // bool
    case 700:                                 // float4
    case 701:                                 // float8
    case 1700:                                // numeric
      return Row::ServerKind::Real;
    case 17: return Row::ServerKind::Bytes;  // bytea
    default: return Row::ServerKind::Text;
  }
}

// The table of an INSERT and the columns it names (empty when it names none).
struct InsertShape {
  QString table;
  QStringList columns;
};

std::optional<InsertShape> insert_shape(const QString& sql) {
  static const QRegularExpression form(QStringLiteral("^\\s*INSERT\\s+INTO\\s+([^\\s(]+)\\s*(?:\\(([^)]*)\\))?"),
                                       QRegularExpression::CaseInsensitiveOption);
  const QRegularExpressionMatch m = form.match(sql);
  if (!m.hasMatch()) return std::nullopt;
  InsertShape shape{m.captured(1), {}};
  for (const QString& c : m.captured(2).split(QLatin1Char(','), Qt::SkipEmptyParts)) shape.columns << c.trimmed();
  return shape;
}

// Values as SQLite gives them, whatever the server's type: whole numbers and truth values as
// qint64, other numbers as double, NULL as a null text.
QVariant server_value(const QSqlQuery& q, int column) {
  if (q.isNull(column)) return QVariant(QMetaType::fromType<QString>());
  QVariant v = q.value(column);
  switch (v.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::ULongLong: return QVariant(v.toLongLong());
    case QMetaType::Float: return QVariant(v.toDouble());
    default: return v;
  }
}

}  // namespace

// What one PostgreSQL session keeps: its reads prepared once (one round trip each where preparing
// anew would take three), the tables' key columns and the client library's session.
class Database::ServerStatements {
 public:
  explicit ServerStatements(QString connection) : connection_(std::move(connection)) {}
  ServerStatements(const ServerStatements&) = delete;
  ServerStatements& operator=(const ServerStatements&) = delete;

  // Identity columns by table, learnt from the catalogue once per connection.
  std::unordered_map<QString, QString> keys;

  // Whether the session is still open. After a failed statement the client library may still
  // call a session open whose server has gone: reading what is there finds the end.
  bool alive() {
    PGconn* conn = session();
    if (!conn) return true;
    if (PQstatus(conn) != CONNECTION_OK || PQsocket(conn) < 0) return false;
    return PQconsumeInput(conn) && PQstatus(conn) == CONNECTION_OK;
  }

  // Whether the session is gone as far as the client library knows, without a word to the
  // program: the driver frees a prepared statement as its query goes and only logs a failure. No
  // statement runs on such a session again.
  bool ended() {
    PGconn* conn = session();
    return conn ? PQstatus(conn) != CONNECTION_OK : !QSqlDatabase::database(connection_, false).isOpen();
  }

  // Whether the server still answers on this session (a kept one may have been ended meanwhile).
  bool answers() {
    PGconn* conn = session();
    if (!conn) return true;
    if (PQstatus(conn) != CONNECTION_OK) return false;
    PGresult* r = PQsendQuery(conn, "SELECT 1") ? answer(conn) : nullptr;
    const bool ok = PQresultStatus(r) == PGRES_TUPLES_OK;
    PQclear(r);
    return ok;
  }

  // Reads through the client library on the driver's own session, its values read in place
  // (the driver would make a QVariant of each). Null when the driver gives no session handle.
  PGconn* session() {
    if (!session_checked_) {
      session_checked_ = true;
      const QVariant v = QSqlDatabase::database(connection_, false).driver()->handle();
      // Qt names the type by libpq's struct.
      if (v.isValid() && (qstrcmp(v.typeName(), "pg_conn*") == 0 || qstrcmp(v.typeName(), "PGconn*") == 0))
        session_ = *static_cast<PGconn* const*>(v.constData());
    }
    return session_;
  }

  // Runs a read; null with the server's message. A read with values is planned for its values:
  // how many rows a text or a period finds decides the plan, and a plan kept for every value
  // walked a million rows for a person named nowhere. Walks (recursive index seeks, the same
  // whatever the values), reads marked plan_once and reads without values are prepared once per
  // session instead: their planning would cost more than their run.
  PGresult* run_read(const QString& sql, const QVariantList& params, QString* error, QString* code) {
    PGconn* conn = session();
    // The two forms of a statement with LIKE are kept apart; a leading mark cannot begin SQL.
    const bool latin = latin_values(sql, params);
    const QString key = latin ? sql : QLatin1Char('\x01') + sql;
    const bool once = !params.isEmpty() && sql.startsWith(kPlanOnce);
    const bool search =
        !params.isEmpty() && !once && !sql.startsWith(QLatin1String("WITH RECURSIVE"), Qt::CaseInsensitive);
    auto text = searches_.end();
    auto it = prepared_.end();
    if (search) {
      text = searches_.find(key);
      if (text == searches_.end()) {
        if (searches_.size() >= kPreparedLimit) searches_.clear();
        text = searches_.emplace(key, numbered_placeholders(server_sql(sql, latin)).toUtf8()).first;
      }
    } else {
      it = prepared_.find(key);
    }
    if (!search && it == prepared_.end()) {
      if (prepared_.size() >= kPreparedLimit) forget_prepared(conn);
      const QByteArray name = "rs_" + QByteArray::number(++prepared_count_);
      PGresult* made = PQsendPrepare(conn, name.constData(),
                                     numbered_placeholders(server_sql(sql, latin)).toUtf8().constData(), 0, nullptr)
                           ? answer(conn)
                           : nullptr;
      const bool ok = PQresultStatus(made) == PGRES_COMMAND_OK;
      if (!ok) *error = server_message(made, conn, code);
      PQclear(made);
      if (!ok) return nullptr;
      it = prepared_.emplace(key, name).first;
    }
    std::vector<QByteArray> texts(size_t(params.size()));
    std::vector<const char*> values(size_t(params.size()), nullptr);
    std::vector<int> lengths(size_t(params.size()), 0);
    std::vector<int> formats(size_t(params.size()), 0);
    for (int i = 0; i < params.size(); ++i) {
      const QVariant v = bindable(params[i]);
      if (is_null_value(v)) continue;
      switch (v.typeId()) {
        case QMetaType::Bool: texts[size_t(i)] = v.toBool() ? "true" : "false"; break;
        case QMetaType::Double:
        case QMetaType::Float: texts[size_t(i)] = QByteArray::number(v.toDouble(), 'g', 17); break;
        case QMetaType::QByteArray:
          texts[size_t(i)] = v.toByteArray();
          formats[size_t(i)] = 1;  // raw bytes
          break;
        default: texts[size_t(i)] = v.toString().toUtf8(); break;
      }
      values[size_t(i)] = texts[size_t(i)].constData();
      lengths[size_t(i)] = int(texts[size_t(i)].size());
    }
    const int sent = search ? PQsendQueryParams(conn, text->second.constData(), int(params.size()), nullptr,
                                                values.data(), lengths.data(), formats.data(), 0)
                            : PQsendQueryPrepared(conn, it->second.constData(), int(params.size()), values.data(),
                                                  lengths.data(), formats.data(), 0);
    PGresult* result = sent ? answer(conn) : nullptr;
    const ExecStatusType status = PQresultStatus(result);
    if (status == PGRES_TUPLES_OK || status == PGRES_COMMAND_OK) return result;
    *error = server_message(result, conn, code);
    PQclear(result);
    return nullptr;
  }

 private:
  static constexpr size_t kPreparedLimit = 256;
  // The answer to the statement sent: its result, or its first error. A read that has no answer
  // after a moment shows the wait cursor until it has; a quick one changes nothing on the screen.
  static PGresult* answer(PGconn* conn) {
    std::optional<engines::WaitCursor> waiting;
    pollfd socket{PQsocket(conn), POLLIN, 0};
    if (socket.fd >= 0 && ::poll(&socket, 1, kWaitCursorAfterMs) == 0) waiting.emplace();
    return last_result(conn);
  }
  static QString server_message(const PGresult* result, PGconn* conn, QString* code) {
    *code = result ? QString::fromLatin1(PQresultErrorField(result, PG_DIAG_SQLSTATE)) : QString();
    const char* m = result ? PQresultErrorMessage(result) : PQerrorMessage(conn);
    return QString::fromUtf8(m).trimmed();
  }
  // Statements built with a varying count of values (IN lists) would otherwise pile up on the
  // server for as long as the session lives.
  void forget_prepared(PGconn* conn) {
    for (const auto& [sql, name] : prepared_) PQclear(PQexec(conn, ("DEALLOCATE " + name).constData()));
    prepared_.clear();
  }
  PGconn* session_ = nullptr;
  bool session_checked_ = false;
  std::unordered_map<QString, QByteArray> prepared_;  // SQL -> the server's statement name
  std::unordered_map<QString, QByteArray> searches_;  // SQL -> the server's text of it
  quint64 prepared_count_ = 0;
  QString connection_;
};

// A closed server connection still open, with its prepared statements.
struct Database::KeptConnection {
  DatabaseLocation location;
  QString name;
  std::unique_ptr<ServerStatements, Forget> statements;
  // Ends the session: its statements go first, while the connection is still there.
  void end() {
    statements.reset();
    remove_connection(name);
  }
};

void Database::Forget::operator()(ServerStatements* s) const { delete s; }

size_t& engines::kept_limit() {
  static size_t limit = 0;
  return limit;
}

std::vector<Database::KeptConnection>& Database::kept_connections() {
  static std::vector<KeptConnection> kept;
  return kept;
}

void Database::keep_closed_server_connections(int count) {
  std::vector<KeptConnection> dropped;
  {
    std::lock_guard lock(engines::registry_mutex());
    // The kept sessions end before the application and its drivers do.
    if (count > 0 && engines::kept_limit() == 0) qAddPostRoutine([] { keep_closed_server_connections(0); });
    engines::kept_limit() = size_t(std::max(0, count));
    auto& kept = kept_connections();
    // The sessions idle longest go first.
    while (kept.size() > engines::kept_limit()) {
      dropped.push_back(std::move(kept.front()));
      kept.erase(kept.begin());
    }
  }
  for (KeptConnection& k : dropped) k.end();
}

void Database::ready_kept_connections(const DatabaseLocation& location, int count, const QString& first_read) {
  if (!location.is_server()) return;
  {
    std::lock_guard lock(engines::registry_mutex());
    count = std::min(count, int(engines::kept_limit()));
  }
  // All open at once, so that each is a session of its own (an open takes a kept one first);
  // closing them hands them to the kept ones.
  std::vector<std::unique_ptr<Database>> ready;
  for (int i = 0; i < count; ++i) {
    ready.push_back(std::make_unique<Database>());
    if (!ready.back()->open(location)) break;
    if (!first_read.isEmpty()) ready.back()->for_each_row(first_read, {}, [](const Row&) {});
  }
}

bool Database::take_kept_connection(const DatabaseLocation& location) {
  for (;;) {
    KeptConnection taken;
    {
      std::lock_guard lock(engines::registry_mutex());
      auto& kept = kept_connections();
      if (!QCoreApplication::instance() || QThread::currentThread() != QCoreApplication::instance()->thread())
        return false;
      // The session used last goes first: its server process has the pages the work reads at
      // hand, where one idle for a while would fetch them anew.
      const auto it = std::find_if(kept.rbegin(), kept.rend(),
                                   [&](const KeptConnection& k) { return same_server(k.location, location); });
      if (it == kept.rend()) return false;
      taken = std::move(*it);
      kept.erase(std::next(it).base());
    }
    // A session the server ended meanwhile (a restart, a timeout) is closed, not handed on; the
    // next kept one is tried. One that answers nothing for long found the network gone.
    QElapsedTimer asked;
    asked.start();
    if (!taken.statements->answers()) {
      taken.end();
      if (asked.elapsed() < engines::kSlowFailureMs) continue;
      engines::mark_out_of_reach(location);
      return false;
    }
    name_ = taken.name;
    location_ = taken.location;
    server_statements_ = std::move(taken.statements);
    return true;
  }
}

bool Database::keep_connection() {
  // Connections belong to their thread: only the application's own are kept; a lost one never.
  if (!location_.is_server() || depth_ != 0 || failures_.lost || !server_statements_ || !server_statements_->alive() ||
      !QCoreApplication::instance() || QThread::currentThread() != QCoreApplication::instance()->thread() || !is_open())
    return false;
  KeptConnection oldest;
  {
    std::lock_guard lock(engines::registry_mutex());
    auto& kept = kept_connections();
    if (engines::kept_limit() == 0) return false;
    // When full, the session idle longest makes room.
    if (kept.size() >= engines::kept_limit()) {
      oldest = std::move(kept.front());
      kept.erase(kept.begin());
    }
    kept.push_back({location_, name_, std::move(server_statements_)});
  }
  name_ = engines::new_connection_name();
  if (!oldest.name.isEmpty()) oldest.end();
  return true;
}
bool Database::server_session_alive() const { return !server_statements_ || server_statements_->alive(); }

bool Database::server_session_ended() const { return server_statements_ && server_statements_->ended(); }

bool Database::connect_server(const DatabaseLocation& location) {
  const auto out_of_reach = [&] {
    if (!engines::out_of_reach(location)) return false;
    last_error_ = QStringLiteral("the database server cannot be reached");
    return true;
  };
  if (out_of_reach()) return false;
  if (take_kept_connection(location)) return true;
  if (out_of_reach()) return false;
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name_);
    if (!db.isValid()) {
      last_error_ = QStringLiteral("the PostgreSQL driver of Qt (QPSQL) is not installed");
      db = QSqlDatabase();
      QSqlDatabase::removeDatabase(name_);
      return false;
    }
    db.setHostName(location.host);
    if (location.port > 0) db.setPort(location.port);
    db.setDatabaseName(location.name);
    db.setUserName(location.user);
    db.setPassword(location.password);
    db.setConnectOptions(connect_options());
    const engines::WaitCursor waiting;
    QElapsedTimer waited;
    waited.start();
    if (!db.open()) {
      last_error_ = db.lastError().text();
      if (waited.elapsed() >= engines::kSlowFailureMs) engines::mark_out_of_reach(location);
      db = QSqlDatabase();
      QSqlDatabase::removeDatabase(name_);
      return false;
    }
  }
  location_ = location;
  server_statements_.reset(new ServerStatements(name_));
  // A writer waits for another as long as SQLite's busy timeout lets it.
  // The store's data lives in the server's memory: a page read at random costs about what the
  // next page does, so the planner may walk an index in the order asked instead of sorting.
  if (!exec(QStringLiteral("SET lock_timeout = 5000")) || !exec(QStringLiteral("SET client_min_messages = warning")) ||
      !exec(QStringLiteral("SET random_page_cost = 1.1"))) {
    close();
    return false;
  }
  return true;
}

bool Database::create_engine_objects() {
  if (!is_postgresql()) return true;
  // Stored dates are "yyyy-MM-dd ..." texts: the year is the number before the first dash,
  // the month the two digits after it; anything else gives NULL, as on SQLite. Texts of the
  // stored form are read by position: a pattern match on every row of a year's report cost
  // more than the rest of it.
  const auto digit = [](int at) { return QStringLiteral("substr($1, %1, 1) BETWEEN '0' AND '9'").arg(at); };
  const QString year_form = QStringLiteral("substr($1, 5, 1) = '-' AND ") + digit(1) + QStringLiteral(" AND ") + digit(2) +
                            QStringLiteral(" AND ") + digit(3) + QStringLiteral(" AND ") + digit(4);
  const QString month_form = QStringLiteral("substr($1, 5, 1) = '-' AND strpos(substr($1, 1, 4), '-') = 0 AND ") +
                             digit(6) + QStringLiteral(" AND ") + digit(7);
  const QStringList statements = {
      QStringLiteral("CREATE EXTENSION IF NOT EXISTS citext"),
      QStringLiteral("CREATE COLLATION IF NOT EXISTS nocase (provider = icu, locale = 'und-u-ks-level2', "
                     "deterministic = false)"),
      QStringLiteral("CREATE OR REPLACE FUNCTION year(text) RETURNS integer LANGUAGE sql IMMUTABLE PARALLEL SAFE "
                     "AS $$SELECT CASE WHEN %1 THEN CAST(substr($1, 1, 4) AS integer) "
                     "ELSE CAST(substring($1 from '^ *([0-9]{1,9})-') AS integer) END$$")
          .arg(year_form),
      QStringLiteral("CREATE OR REPLACE FUNCTION month(text) RETURNS integer LANGUAGE sql IMMUTABLE PARALLEL SAFE "
                     "AS $$SELECT CASE WHEN %1 THEN CAST(substr($1, 6, 2) AS integer) "
                     "ELSE CAST(substring($1 from '^[^-]+-([0-9]{1,2})') AS integer) END$$")
          .arg(month_form),
  };
  for (const QString& sql : statements)
    if (!exec(sql)) return false;
  return true;
}

bool Database::run_server(const QString& sql, const QVariantList& params,
                          const std::function<void(QSqlQuery&)>& done) const {
  QString error;
  const engines::WaitCursor waiting;
  QElapsedTimer waited;
  waited.start();
  if (params.isEmpty()) {
    // Statements without values (DDL, BEGIN, SET) cannot be prepared; they run as they are.
    QSqlQuery q(QSqlDatabase::database(name_, false));
    q.setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
    if (q.exec(server_sql(sql))) {
      done(q);
      return true;
    }
    error = q.lastError().text();
    last_error_code_ = q.lastError().nativeErrorCode();
  } else {
    QSqlQuery q(QSqlDatabase::database(name_, false));
    q.setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
    if (engines::prepare(q, server_sql(sql), params) && q.exec())
      done(q);
    else {
      error = q.lastError().text();
      last_error_code_ = q.lastError().nativeErrorCode();
    }
  }
  if (error.isEmpty()) {
    // The session went while the driver freed the statement: the statement stands, the session
    // (and a transaction it held) does not.
    if (server_statements_->ended()) {
      note_lost_connection(waited.elapsed(), {});
      qWarning().noquote() << "the server connection was lost after a statement:" << location_.describe();
    }
    return true;
  }
  last_error_ = error;
  // The server refuses every further statement of a transaction after a failed one.
  if (depth_ > 0) aborted_ = true;
  note_lost_connection(waited.elapsed(), last_error_code_);
  qWarning().noquote() << "statement failed:" << last_error_;
  return false;
}

bool Database::server_command_done(PGresult* result, qint64 waited_ms) {
  PGconn* conn = server_statements_->session();
  const bool ok = PQresultStatus(result) == PGRES_COMMAND_OK;
  if (!ok) {
    last_error_code_ = result ? QString::fromLatin1(PQresultErrorField(result, PG_DIAG_SQLSTATE)) : QString();
    last_error_ = QString::fromUtf8(result ? PQresultErrorMessage(result) : PQerrorMessage(conn)).trimmed();
    // The server refuses every further statement of a transaction after a failed one.
    if (depth_ > 0) aborted_ = true;
    note_lost_connection(waited_ms, last_error_code_);
    qWarning().noquote() << "statement failed:" << last_error_;
  }
  PQclear(result);
  return ok;
}

bool Database::copy_in(const QString& sql, const std::function<bool(QByteArray& block)>& next) {
  PGconn* conn = is_postgresql() && server_statements_ ? server_statements_->session() : nullptr;
  if (!conn) {
    last_error_ = QStringLiteral("COPY needs a server connection");
    return false;
  }
  if (aborted_) return false;
  QElapsedTimer waited;
  waited.start();
  PGresult* result = PQexec(conn, sql.toUtf8().constData());
  if (PQresultStatus(result) == PGRES_COPY_IN) {
    PQclear(result);
    bool given = true;
    QByteArray block;
    while ((given = next(block)) && !block.isEmpty())
      if (PQputCopyData(conn, block.constData(), int(block.size())) != 1) break;
    // A block the connection did not take ends the COPY too; the server's answer says why.
    PQputCopyEnd(conn, given ? nullptr : "the rows were not given whole");
    result = last_result(conn);
  }
  return server_command_done(result, waited.elapsed());
}

bool Database::exec_heard(const QString& sql, const std::function<void()>& tick) {
  PGconn* conn = is_postgresql() && server_statements_ ? server_statements_->session() : nullptr;
  if (!conn || !tick || depth_ == 0) return exec(sql);
  if (aborted_) return false;
  QElapsedTimer waited;
  waited.start();
  if (!PQsendQuery(conn, server_sql(sql).toUtf8().constData())) return server_command_done(nullptr, waited.elapsed());
  pollfd socket{PQsocket(conn), POLLIN, 0};
  while (PQconsumeInput(conn) && PQisBusy(conn)) {
    socket.revents = 0;
    if (::poll(&socket, 1, 50) == 0) tick();
  }
  return server_command_done(last_result(conn), waited.elapsed());
}

bool Database::read_server(const QString& sql, const QVariantList& params,
                           const std::function<void(const Row&)>& reader, QStringList* names) const {
  if (server_statements_->session()) {
    QString error;
    QElapsedTimer waited;
    waited.start();
    PGresult* result = server_statements_->run_read(sql, params, &error, &last_error_code_);
    if (!result) {
      last_error_ = error;
      // The server refuses every further statement of a transaction after a failed one.
      if (depth_ > 0) aborted_ = true;
      note_lost_connection(waited.elapsed(), last_error_code_);
      qWarning().noquote() << "query failed:" << last_error_;
      return false;
    }
    const int columns = PQnfields(result);
    std::vector<Row::ServerKind> kinds(size_t(columns), Row::ServerKind::Text);
    for (int c = 0; c < columns; ++c) kinds[size_t(c)] = server_kind(PQftype(result, c));
    if (names) {
      names->clear();
      for (int c = 0; c < columns; ++c) names->append(QString::fromUtf8(PQfname(result, c)));
    }
    // The whole result has arrived: the reader may query again from inside its callback.
    Row row(result, kinds.data(), columns);
    const int rows = PQntuples(result);
    for (int r = 0; r < rows; ++r) {
      row.server_row_ = r;
      reader(row);
    }
    PQclear(result);
    return true;
  }
  // The whole result has arrived: the reader may query again from inside its callback.
  return run_server(sql, params, [&](QSqlQuery& q) { read_driver_rows(q, server_value, reader, names); });
}

QString Database::key_column(const QString& table) const {
  auto it = server_statements_->keys.find(table);
  if (it != server_statements_->keys.end()) return it->second;
  const ResultSet rs =
      query(QStringLiteral("SELECT attname FROM pg_catalog.pg_attribute WHERE attrelid = CAST(CAST(? AS text) AS regclass) "
                           "AND attidentity <> '' AND NOT attisdropped"),
            {table});
  if (!rs.ok()) return {};
  const QString key = rs.text(0, 0);  // empty: the table has no identity column
  server_statements_->keys[table] = key;
  return key;
}

qint64 Database::insert_server(const QString& sql, const QVariantList& params) {
  const std::optional<InsertShape> shape = insert_shape(sql);
  const QString key = shape ? key_column(shape->table) : QString();
  if (key.isEmpty()) return exec(sql, params) ? 0 : -1;
  qint64 id = -1;
  int changed = 0;
  const bool ok = run_server(sql + QStringLiteral(" RETURNING ") + key, params, [&](QSqlQuery& q) {
    changed = q.numRowsAffected();
    while (q.next()) id = q.value(0).toLongLong();
  });
  if (!ok) return -1;
  changes_ = std::max(changed, 0);
  after_insert(sql);
  return id;
}

void Database::after_insert(const QString& sql) {
  if (!server_statements_) return;
  const std::optional<InsertShape> shape = insert_shape(sql);
  if (!shape || shape->columns.isEmpty()) return;
  const QString key = key_column(shape->table);
  if (key.isEmpty()) return;
  bool names_key = false;
  for (const QString& c : shape->columns) names_key = names_key || c.compare(key, Qt::CaseInsensitive) == 0;
  if (!names_key) return;
  // A key written by the statement itself: the counter moves past it so that the next new
  // row does not collide, and never back, so that no key is given twice. The names come from
  // the program's own statement and the catalogue, never from input.
  exec(QStringLiteral("SELECT setval(s, GREATEST(COALESCE((SELECT max(%1) FROM %2), 1), "
                      "COALESCE(pg_sequence_last_value(s), 1))) FROM (SELECT CAST(pg_get_serial_sequence(?, ?) "
                      "AS regclass) AS s) AS k")
           .arg(key, shape->table),
       {shape->table, key});
}

}  // namespace platform
