#include "platform/database.h"
#include "platform/texts.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include <libpq-fe.h>
#include <sqlite3.h>

#include <QAtomicInt>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QThread>
#include <QCoreApplication>
#include <QtDebug>
#include <QRegularExpression>
#include <mutex>
#include <optional>
#include <set>
#include <unordered_map>
#include <unordered_set>

namespace platform {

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

// ---- Rows read in place -------------------------------------------------------------------
// The SQLite reads give what the QSQLITE driver gives for the same value: INTEGER a qint64,
// REAL a double, TEXT a QString, BLOB a QByteArray, NULL a null QString.

namespace {
// The stored UTF-8 decoded once by Qt: cheaper than SQLite's own UTF-16 copy.
QString sqlite_text(sqlite3_stmt* stmt, int column) {
  const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
  return QString::fromUtf8(bytes, sqlite3_column_bytes(stmt, column));
}
}  // namespace

bool Row::is_null(int column) const {
  if (column < 0 || column >= size_) return true;
  if (stmt_) return sqlite3_column_type(stmt_, column) == SQLITE_NULL;
  if (server_) return PQgetisnull(server_, server_row_, column) != 0;
  const QVariant& v = (*values_)[column];
  return v.isNull() || (v.typeId() == QMetaType::QString && static_cast<const QString*>(v.constData())->isNull());
}

std::string_view Row::server_text(int column) const {
  return {PQgetvalue(server_, server_row_, column), size_t(PQgetlength(server_, server_row_, column))};
}

namespace {
qint64 whole_number(std::string_view text) {
  qint64 v = 0;
  std::from_chars(text.data(), text.data() + text.size(), v);
  return v;
}
double real_number(std::string_view text) {
  // from_chars reads the server's shortest exact form (and NaN, Infinity) without copying the
  // text or a locale lookup; strtod only for what it leaves unread.
  double v = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (error == std::errc() && end == text.data() + text.size()) return v;
  return std::strtod(std::string(text).c_str(), nullptr);
}
}  // namespace

QVariant Row::value(int column) const {
  if (column < 0 || column >= size_) return {};
  if (server_) {
    // What the QPSQL driver gives, as the driver path's values: whole numbers and truth values
    // as qint64, reals as double, bytes as QByteArray, the rest as text.
    if (PQgetisnull(server_, server_row_, column)) return QVariant(QMetaType::fromType<QString>());
    const std::string_view t = server_text(column);
    switch (kinds_[column]) {
      case ServerKind::Integer: return QVariant(whole_number(t));
      case ServerKind::Truth: return QVariant(qint64(t == "t" ? 1 : 0));
      case ServerKind::Real: return QVariant(real_number(t));
      case ServerKind::Bytes: {
        size_t length = 0;
        unsigned char* bytes = PQunescapeBytea(reinterpret_cast<const unsigned char*>(PQgetvalue(server_, server_row_, column)),
                                               &length);
        QByteArray b(reinterpret_cast<const char*>(bytes), qsizetype(length));
        PQfreemem(bytes);
        return QVariant(b);
      }
      case ServerKind::Text: return QVariant(QString::fromUtf8(t.data(), qsizetype(t.size())));
    }
  }
  if (!stmt_) return (*values_)[column];
  switch (sqlite3_column_type(stmt_, column)) {
    case SQLITE_INTEGER: return QVariant(qint64(sqlite3_column_int64(stmt_, column)));
    case SQLITE_FLOAT: return QVariant(sqlite3_column_double(stmt_, column));
    case SQLITE_NULL: return QVariant(QMetaType::fromType<QString>());
    case SQLITE_BLOB:
      return QVariant(QByteArray(static_cast<const char*>(sqlite3_column_blob(stmt_, column)),
                                 sqlite3_column_bytes(stmt_, column)));
    default: return QVariant(sqlite_text(stmt_, column));
  }
}

QString Row::text(int column) const {
  if (stmt_ && column >= 0 && column < size_) {
    switch (sqlite3_column_type(stmt_, column)) {
      case SQLITE_TEXT: return sqlite_text(stmt_, column);
      case SQLITE_INTEGER: return QString::number(qint64(sqlite3_column_int64(stmt_, column)));
      case SQLITE_NULL: return QString();
      default: break;
    }
  }
  if (server_ && column >= 0 && column < size_ && !PQgetisnull(server_, server_row_, column) &&
      (kinds_[column] == ServerKind::Text || kinds_[column] == ServerKind::Integer)) {
    const std::string_view t = server_text(column);
    return QString::fromUtf8(t.data(), qsizetype(t.size()));
  }
  return value(column).toString();
}

namespace {

// The text Qt gives a real number (QVariant::toString: its shortest digits, in decimal or
// exponent form, whichever is shorter, decimal on a tie), written without a QString: long lists
// read tens of thousands of them.
void append_real(double v, std::string& to) {
  char text[40];
  const char* end = std::to_chars(text, text + sizeof text, v, std::chars_format::scientific).ptr;
  const bool negative = text[0] == '-';
  const char* mantissa = text + (negative ? 1 : 0);
  const char* e = std::find(mantissa, end, 'e');
  std::string digits;
  for (const char* c = mantissa; c < e; ++c)
    if (*c != '.') digits += *c;
  if (digits == "0") {
    to += '0';
    return;
  }
  int exponent = 0;
  std::from_chars(e + (e[1] == '+' ? 2 : 1), end, exponent);  // the text has no end mark
  const int point = exponent + 1;  // digits before the decimal point
  const int n = int(digits.size());
  const int exponent_length = int(e - mantissa) + 2 + (std::abs(exponent) >= 100 ? 3 : 2);
  const int decimal_length = point <= 0 ? 2 - point + n : point >= n ? point : n + 1;
  if (negative) to += '-';
  if (decimal_length > exponent_length) {
    to.append(mantissa, size_t(end - mantissa));
  } else if (point <= 0) {
    to += "0.";
    to.append(size_t(-point), '0');
    to += digits;
  } else if (point >= n) {
    to += digits;
    to.append(size_t(point - n), '0');
  } else {
    to.append(digits, 0, size_t(point));
    to += '.';
    to.append(digits, size_t(point), std::string::npos);
  }
}

}  // namespace

void Row::append_utf8(int column, std::string& to) const {
  if (stmt_ && column >= 0 && column < size_) {
    switch (sqlite3_column_type(stmt_, column)) {
      case SQLITE_TEXT:
        to.append(reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column)),
                  size_t(sqlite3_column_bytes(stmt_, column)));
        return;
      case SQLITE_INTEGER: to.append(std::to_string(sqlite3_column_int64(stmt_, column))); return;
      case SQLITE_FLOAT: append_real(sqlite3_column_double(stmt_, column), to); return;
      case SQLITE_NULL: return;
      default: break;
    }
  }
  if (server_ && column >= 0 && column < size_) {
    if (PQgetisnull(server_, server_row_, column)) return;
    switch (kinds_[column]) {
      case ServerKind::Text:
      case ServerKind::Integer: to.append(server_text(column)); return;
      case ServerKind::Real: append_real(real_number(server_text(column)), to); return;
      default: break;
    }
  }
  to.append(text(column).toStdString());
}

std::string_view TextTable::utf8(int row, int column) const {
  if (row < 0 || row >= size() || column < 0 || column >= columns_) return {};
  const std::string& block = rows_[size_t(row)];
  auto end_of = [&block](int c) {
    quint32 end = 0;
    std::memcpy(&end, block.data() + size_t(c) * sizeof end, sizeof end);
    return end;
  };
  const quint32 begin = column == 0 ? 0 : end_of(column - 1);
  const char* values = block.data() + size_t(columns_) * sizeof(quint32);
  return {values + begin, size_t(end_of(column) - begin)};
}

QString TextTable::text(int row, int column) const {
  const std::string_view v = utf8(row, column);
  return QString::fromUtf8(v.data(), qsizetype(v.size()));
}

double TextTable::number(int row, int column) const {
  const std::string_view v = utf8(row, column);
  if (v.empty()) return 0;
  double d = 0;
  const auto [end, error] = std::from_chars(v.data(), v.data() + v.size(), d);
  if (error == std::errc() && end == v.data() + v.size()) return d;
  return QString::fromUtf8(v.data(), qsizetype(v.size())).toDouble();  // what a text column gives
}

std::vector<int> TextTable::rows_of_keys(std::span<const qint64> keys) const {
  std::unordered_map<qint64, int> row_of;
  for (int r = 0; r < size(); ++r) row_of[qint64(number(r, 0))] = r;
  std::vector<int> rows(keys.size(), -1);
  for (size_t i = 0; i < keys.size(); ++i)
    if (const auto found = row_of.find(keys[i]); found != row_of.end()) rows[i] = found->second;
  return rows;
}

BlockTexts::BlockTexts(Read read, int block_size) : read_(std::move(read)), block_size_(std::max(1, block_size)) {}

BlockTexts::Read BlockTexts::by_keys(const Database& db, const QString& select, const QString& key_column) {
  return [&db, select, key_column](const std::vector<qint64>& keys) {
    QVariantList params;
    const QString condition = db.one_of_keys(key_column, keys, params);
    return db.text_rows(Database::plan_once(select + condition), params);
  };
}

void BlockTexts::keep_first_block(TextTable rows, int listing_size) {
  Block b;
  b.table_rows.resize(size_t(std::max(0, std::min(block_size_, listing_size))), -1);
  const int known = std::min(rows.size(), int(b.table_rows.size()));
  for (int r = 0; r < known; ++r) b.table_rows[size_t(r)] = r;
  b.table = std::move(rows);
  if (blocks_.empty()) blocks_.resize(1);
  blocks_[0] = std::move(b);
}

BlockTexts::Place BlockTexts::at(std::span<const qint64> keys, int row) const {
  if (row < 0 || size_t(row) >= keys.size()) return {};
  const size_t index = size_t(row / block_size_);
  if (blocks_.size() <= index) blocks_.resize(index + 1);
  std::optional<Block>& slot = blocks_[index];
  if (!slot) {
    const size_t first = index * size_t(block_size_);
    const std::span<const qint64> block_keys = keys.subspan(first, std::min(size_t(block_size_), keys.size() - first));
    std::vector<qint64> wanted;
    for (const qint64 key : block_keys)
      if (key != 0) wanted.push_back(key);
    Block b;
    if (!wanted.empty() && read_) b.table = read_(wanted);
    b.table_rows = b.table.rows_of_keys(block_keys);
    slot = std::move(b);
  }
  const size_t in_block = size_t(row % block_size_);
  const int table_row = in_block < slot->table_rows.size() ? slot->table_rows[in_block] : -1;
  if (table_row < 0) return {};
  return {&slot->table, table_row};
}

KeyedRows::KeyedRows(BlockTexts texts, std::vector<qint64> keys)
    : keys_(std::move(keys)), size_(int(keys_.size())), texts_(std::move(texts)) {}

KeyedRows::KeyedRows(BlockTexts texts, TextTable first_rows, int size, std::function<std::vector<qint64>()> all_keys)
    : size_(std::max(0, size)), all_keys_(std::move(all_keys)), texts_(std::move(texts)) {
  const int known = std::min({first_rows.size(), size_, texts_.block_size()});
  for (int r = 0; r < known; ++r) keys_.push_back(qint64(first_rows.number(r, 0)));
  if (known >= size_) all_keys_ = nullptr;
  if (size_ > 0) texts_.keep_first_block(std::move(first_rows), size_);
}

BlockTexts::Place KeyedRows::at(int row) const {
  if (row < 0 || row >= size_) return {};
  if (row >= int(keys_.size()) && all_keys_) {
    const std::vector<qint64> all = all_keys_();
    all_keys_ = nullptr;
    const std::unordered_set<qint64> listed(keys_.begin(), keys_.end());
    for (const qint64 key : all)
      if (int(keys_.size()) < size_ && !listed.count(key)) keys_.push_back(key);
    keys_.resize(size_t(size_), 0);
  }
  return texts_.at(keys_, row);
}

TextTable Database::text_rows(const QString& sql, const QVariantList& params, bool* ok) const {
  TextTable table;
  int hint = 0;
  bool started = false;
  const bool read_ok = read(
      sql, params,
      [&](const Row& row) {
        const int columns = row.size();
        if (!started) {
          table.columns_ = columns;
          table.rows_.reserve(size_t(hint));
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
      },
      nullptr, &hint);
  if (ok) *ok = read_ok;
  return table;
}

namespace {
// A comment, so that both engines read the statement as it stands.
const QString kPlanOnce = QStringLiteral("/* plan once */ ");
}  // namespace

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

void Row::append_array_keys(int column, std::vector<qint64>& to) const {
  // One buffer per thread: a listing reads an array per row.
  thread_local std::string array;
  array.clear();
  append_utf8(column, array);
  qint64 key = 0;
  bool digits = false;
  for (const char c : array) {
    if (c >= '0' && c <= '9') {
      key = key * 10 + (c - '0');
      digits = true;
    } else if (digits) {
      to.push_back(key);
      key = 0;
      digits = false;
    }
  }
}

qint64 Row::integer(int column) const {
  if (stmt_ && column >= 0 && column < size_) {
    switch (sqlite3_column_type(stmt_, column)) {
      case SQLITE_INTEGER: return sqlite3_column_int64(stmt_, column);
      case SQLITE_NULL: return 0;
      default: break;
    }
  }
  if (server_ && column >= 0 && column < size_ && kinds_[column] == ServerKind::Integer)
    return PQgetisnull(server_, server_row_, column) ? 0 : whole_number(server_text(column));
  return value(column).toLongLong();
}

double Row::number(int column) const {
  if (stmt_ && column >= 0 && column < size_) {
    switch (sqlite3_column_type(stmt_, column)) {
      case SQLITE_FLOAT: return sqlite3_column_double(stmt_, column);
      case SQLITE_INTEGER: return double(sqlite3_column_int64(stmt_, column));
      case SQLITE_NULL: return 0;
      default: break;
    }
  }
  if (server_ && column >= 0 && column < size_ &&
      (kinds_[column] == ServerKind::Integer || kinds_[column] == ServerKind::Real)) {
    if (PQgetisnull(server_, server_row_, column)) return 0;
    const std::string_view t = server_text(column);
    return kinds_[column] == ServerKind::Integer ? double(whole_number(t)) : real_number(t);
  }
  return value(column).toDouble();
}

namespace {

QAtomicInt next_connection{0};

std::recursive_mutex& registry_mutex() {
  static std::recursive_mutex m;
  return m;
}
std::set<Database*>& registry() {
  static std::set<Database*> connections;
  return connections;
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

bool is_null_value(const QVariant& v) {
  if (v.isNull()) return true;
  switch (v.typeId()) {
    case QMetaType::QString: return static_cast<const QString*>(v.constData())->isNull();
    case QMetaType::QByteArray: return static_cast<const QByteArray*>(v.constData())->isNull();
    default: return false;
  }
}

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

// A column's name as the QSQLITE driver reports it: without quotes.
QString sqlite_column_name(sqlite3_stmt* stmt, int column) {
  return QString(static_cast<const QChar*>(sqlite3_column_name16(stmt, column))).remove(QLatin1Char('"'));
}

bool prepare(QSqlQuery& q, const QString& sql, const QVariantList& params) {
  if (!q.prepare(sql)) return false;
  for (int i = 0; i < params.size(); ++i) q.bindValue(i, bindable(params[i]));
  return true;
}

// ---- PostgreSQL ---------------------------------------------------------------------------

// The lock every writing transaction of one database takes first, so that writers queue as
// on SQLite.
constexpr qint64 kWriteLock = 0x52454147454e54;  // "REAGENT"

bool is_word_char(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_') || c.unicode() >= 0x80; }

// Past the ? mark that follows `at` (after blanks), or -1.
int past_mark(const QString& sql, int at) {
  while (at < sql.size() && sql.at(at).isSpace()) ++at;
  return at < sql.size() && sql.at(at) == QLatin1Char('?') ? at + 1 : -1;
}

// Past an `ESCAPE '\'` at `at` (after blanks), or -1. The server's LIKE escapes with \ unasked,
// and a plan made for any value works a named escape into the pattern again for every row.
int past_default_escape(const QString& sql, int at) {
  while (at < sql.size() && sql.at(at).isSpace()) ++at;
  const QLatin1String escape("ESCAPE '\\'");
  if (QStringView(sql).mid(at, escape.size()).compare(escape, Qt::CaseInsensitive) != 0) return -1;
  return at + int(escape.size());
}

// `column LIKE ? [ESCAPE '\']` at `like` (the position of LIKE) rewritten to compare lower-cased
// texts: ILIKE folds the value and the column for each row (case folding the value again on a
// plan made for any value), a fifth slower on the stores' codes. The value is lower-cased once:
// at planning, or beside a plan made for any value (`generic`). False, leaving `out` alone, for
// any other form.
bool lower_once(const QString& sql, int like, bool generic, QString& out, int& resume) {
  int end = int(out.size());
  while (end > 0 && out.at(end - 1).isSpace()) --end;
  int start = end;
  while (start > 0 && (is_word_char(out.at(start - 1)) || out.at(start - 1) == QLatin1Char('.'))) --start;
  const QStringView column = QStringView(out).mid(start, end - start);
  if (column.isEmpty() || column.compare(QLatin1String("NOT"), Qt::CaseInsensitive) == 0 ||
      column.compare(QLatin1String("END"), Qt::CaseInsensitive) == 0 ||
      (start > 0 && !out.at(start - 1).isSpace() && out.at(start - 1) != QLatin1Char('(')))
    return false;
  int i = past_mark(sql, like + 4);
  if (i < 0) return false;
  if (const int escaped = past_default_escape(sql, i); escaped >= 0) i = escaped;
  const QString lowered = QStringLiteral("lower(") + column.toString() +
                          (generic ? QStringLiteral(") LIKE (SELECT lower(?))") : QStringLiteral(") LIKE lower(?)"));
  out.replace(start, out.size() - start, lowered);
  resume = i;
  return true;
}

// The statement as the server runs it. LIKE compares without letter case on SQLite (for
// Latin letters); ILIKE is the server's same comparison. Quoted texts and names are left
// alone. Without Latin letters in the statement's texts and values the two give the same
// rows, and LIKE runs several times faster: `latin_values` false keeps LIKE then. `generic`
// tells a statement planned once for any value.
QString server_sql(const QString& sql, bool latin_values = true, bool generic = false) {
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
      int resume = 0;
      if (latin_values && lower_once(sql, i, generic, out, resume)) {
        i = resume - 1;
        continue;
      }
      out += latin_values ? QLatin1String("ILIKE") : QLatin1String("LIKE");
      i += 3;
      // `LIKE ? ESCAPE '\'` keeps its mark and loses the escape.
      if (const int mark = past_mark(sql, i + 1); mark >= 0) {
        if (const int escaped = past_default_escape(sql, mark); escaped >= 0) {
          out += QLatin1String(" ?");
          i = escaped - 1;
        }
      }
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

// Prepared statements of one SQLite connection, kept by their SQL: lists and searches run the
// same few statements at every keystroke. A statement is reset and unbound when handed back,
// so none holds a read transaction between queries.
class Database::Statements {
 public:
  explicit Statements(sqlite3* db) : db_(db) {}
  ~Statements() { clear(); }
  Statements(const Statements&) = delete;
  Statements& operator=(const Statements&) = delete;

  struct Entry {
    sqlite3_stmt* stmt = nullptr;
    bool busy = false;
    int rows = 0;  // of the last run: how much to reserve next time
  };

  struct Use {
    sqlite3_stmt* stmt = nullptr;
    Entry* entry = nullptr;  // null: a statement of its own, finalized when handed back
  };

  // The SQL's prepared statement; a fresh one when the kept one is running (a reader that
  // queries again from inside its callback). Null with the engine's message on failure.
  Use take(const QString& sql, QString* error) {
    auto it = kept_.find(sql);
    if (it != kept_.end() && !it->second.busy) {
      it->second.busy = true;
      return {it->second.stmt, &it->second};
    }
    sqlite3_stmt* stmt = nullptr;
    const void* tail = nullptr;
    const int rc = sqlite3_prepare16_v3(db_, sql.utf16(), int(sql.size() * sizeof(QChar)),
                                        SQLITE_PREPARE_PERSISTENT, &stmt, &tail);
    if (rc != SQLITE_OK || !stmt) {
      *error = rc != SQLITE_OK ? QString::fromUtf8(sqlite3_errmsg(db_)) : QStringLiteral("empty statement");
      sqlite3_finalize(stmt);
      return {};
    }
    // As the driver does: one statement per call, never a second one hidden behind the first.
    const QChar* rest = static_cast<const QChar*>(tail);
    const QChar* end = sql.constData() + sql.size();
    while (rest && rest < end && rest->isSpace()) ++rest;
    if (rest && rest < end) {
      *error = QStringLiteral("Unable to execute multiple statements at a time");
      sqlite3_finalize(stmt);
      return {};
    }
    if (it != kept_.end()) return {stmt, nullptr};
    if (kept_.size() >= kLimit) drop_idle();
    Entry& e = kept_[sql];
    e.stmt = stmt;
    e.busy = true;
    return {stmt, &e};
  }

  void give_back(const Use& use, int rows) {
    sqlite3_reset(use.stmt);
    sqlite3_clear_bindings(use.stmt);
    if (!use.entry) {
      sqlite3_finalize(use.stmt);
      return;
    }
    use.entry->busy = false;
    use.entry->rows = rows;
  }

  void clear() {
    for (auto& [sql, e] : kept_) sqlite3_finalize(e.stmt);
    kept_.clear();
  }

 private:
  static constexpr size_t kLimit = 64;
  void drop_idle() {
    for (auto it = kept_.begin(); it != kept_.end();) {
      if (it->second.busy) {
        ++it;
        continue;
      }
      sqlite3_finalize(it->second.stmt);
      it = kept_.erase(it);
    }
  }
  sqlite3* db_;
  std::unordered_map<QString, Entry> kept_;
};


// Prepared statements of one PostgreSQL connection, kept by their SQL: a kept statement runs
// in one round trip, where preparing it anew would take three. A statement that is running (a
// reader that queries again from inside its callback) is not handed out twice.
class Database::ServerStatements {
 public:
  explicit ServerStatements(QString connection) : connection_(std::move(connection)) {}
  ServerStatements(const ServerStatements&) = delete;
  ServerStatements& operator=(const ServerStatements&) = delete;

  struct Use {
    QSqlQuery* query = nullptr;
    bool* busy = nullptr;
    std::unique_ptr<QSqlQuery> own;  // a second, unkept statement for the same SQL
  };

  // Null with the driver's message when the statement cannot be prepared.
  Use take(const QString& sql, QString* error) {
    Use use;
    auto it = kept_.find(sql);
    if (it != kept_.end() && !it->second.busy) {
      it->second.busy = true;
      use.query = it->second.query.get();
      use.busy = &it->second.busy;
      return use;
    }
    auto q = std::make_unique<QSqlQuery>(QSqlDatabase::database(connection_, false));
    q->setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
    if (!q->prepare(server_sql(sql))) {
      *error = q->lastError().text();
      return {};
    }
    if (it != kept_.end()) {
      use.own = std::move(q);
      use.query = use.own.get();
      return use;
    }
    if (kept_.size() >= kLimit) drop_idle();
    Entry& e = kept_[sql];
    e.query = std::move(q);
    e.busy = true;
    use.query = e.query.get();
    use.busy = &e.busy;
    return use;
  }

  static void give_back(Use& use) {
    use.query->finish();
    if (use.busy) *use.busy = false;
  }

  // Identity columns by table, learnt from the catalogue once per connection.
  std::unordered_map<QString, QString> keys;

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
  PGresult* run_read(const QString& sql, const QVariantList& params, QString* error) {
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
      PGresult* made = PQprepare(conn, name.constData(),
                                 numbered_placeholders(server_sql(sql, latin, once)).toUtf8().constData(), 0, nullptr);
      const bool ok = PQresultStatus(made) == PGRES_COMMAND_OK;
      if (!ok) *error = server_message(made, conn);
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
    PGresult* result =
        search ? PQexecParams(conn, text->second.constData(), int(params.size()), nullptr, values.data(), lengths.data(),
                              formats.data(), 0)
        : once ? run_generic(conn, it->second, values, lengths, formats)
               : PQexecPrepared(conn, it->second.constData(), int(params.size()), values.data(), lengths.data(),
                                formats.data(), 0);
    const ExecStatusType status = PQresultStatus(result);
    if (status == PGRES_TUPLES_OK || status == PGRES_COMMAND_OK) return result;
    *error = server_message(result, conn);
    PQclear(result);
    return nullptr;
  }

 private:
  struct Entry {
    std::unique_ptr<QSqlQuery> query;
    bool busy = false;
  };
  static constexpr size_t kPreparedLimit = 256;
  // Runs a prepared statement on the plan made for any value. Left to itself the server plans
  // again on every run while a plan for the values it saw looks cheaper than the general one
  // (a month the statistics know nothing of looks empty), and that planning costs more than the
  // read. The setting is made and reset around the run in one round trip; the three run in one
  // transaction, so a failed read leaves the setting as it was.
  static PGresult* run_generic(PGconn* conn, const QByteArray& name, const std::vector<const char*>& values,
                               const std::vector<int>& lengths, const std::vector<int>& formats) {
    const int count = int(values.size());
    if (!PQenterPipelineMode(conn))
      return PQexecPrepared(conn, name.constData(), count, values.data(), lengths.data(), formats.data(), 0);
    int queued = 0;
    if (PQsendQueryParams(conn, "SET plan_cache_mode = force_generic_plan", 0, nullptr, nullptr, nullptr, nullptr, 0)) {
      ++queued;
      if (PQsendQueryPrepared(conn, name.constData(), count, values.data(), lengths.data(), formats.data(), 0)) {
        ++queued;
        if (PQsendQueryParams(conn, "RESET plan_cache_mode", 0, nullptr, nullptr, nullptr, nullptr, 0)) ++queued;
      }
    }
    const bool synced = PQpipelineSync(conn);
    // Each statement's results end with a null; the sync's own result comes last.
    PGresult* read = nullptr;
    for (int statement = 0; statement < queued; ++statement) {
      while (PGresult* r = PQgetResult(conn)) {
        const ExecStatusType status = PQresultStatus(r);
        const bool failed = status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK;
        // The read's result, or the first failure (a failed statement voids the rest).
        if ((statement == 1 || failed) && !read) read = r;
        else PQclear(r);
      }
    }
    while (synced) {
      PGresult* r = PQgetResult(conn);
      if (!r) break;
      const bool end = PQresultStatus(r) == PGRES_PIPELINE_SYNC;
      PQclear(r);
      if (end) break;
    }
    PQexitPipelineMode(conn);
    return read;
  }
  static QString server_message(const PGresult* result, PGconn* conn) {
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
  static constexpr size_t kLimit = 64;
  void drop_idle() {
    for (auto it = kept_.begin(); it != kept_.end();) {
      if (it->second.busy) ++it;
      else it = kept_.erase(it);
    }
  }
  QString connection_;
  std::unordered_map<QString, Entry> kept_;
};

// A closed server connection still open, with its prepared statements.
struct Database::KeptConnection {
  DatabaseLocation location;
  QString name;
  std::unique_ptr<ServerStatements> statements;
  // Ends the session: its statements go first, while the connection is still there.
  void end() {
    statements.reset();
    remove_connection(name);
  }
};

namespace {
size_t kept_limit = 0;  // guarded by the registry mutex, as the kept connections are
}  // namespace

std::vector<Database::KeptConnection>& Database::kept_connections() {
  static std::vector<KeptConnection> kept;
  return kept;
}

void Database::keep_closed_server_connections(int count) {
  std::vector<KeptConnection> dropped;
  {
    std::lock_guard lock(registry_mutex());
    // The kept sessions end before the application and its drivers do.
    if (count > 0 && kept_limit == 0) qAddPostRoutine([] { keep_closed_server_connections(0); });
    kept_limit = size_t(std::max(0, count));
    auto& kept = kept_connections();
    // The sessions idle longest go first.
    while (kept.size() > kept_limit) {
      dropped.push_back(std::move(kept.front()));
      kept.erase(kept.begin());
    }
  }
  for (KeptConnection& k : dropped) k.end();
}

bool Database::take_kept_connection(const DatabaseLocation& location) {
  KeptConnection taken;
  {
    std::lock_guard lock(registry_mutex());
    auto& kept = kept_connections();
    if (!QCoreApplication::instance() || QThread::currentThread() != QCoreApplication::instance()->thread())
      return false;
    // The session used last goes first: its server process has the pages the work reads at
    // hand, where one idle for a while would fetch them anew.
    const auto it = std::find_if(kept.rbegin(), kept.rend(), [&](const KeptConnection& k) {
      return same_server(k.location, location);
    });
    if (it == kept.rend()) return false;
    taken = std::move(*it);
    kept.erase(std::next(it).base());
  }
  const QString own_name = name_;
  name_ = taken.name;
  location_ = taken.location;
  server_statements_ = std::move(taken.statements);
  // A session the server ended meanwhile (a restart, a timeout) is closed, not handed on.
  if (scalar(QStringLiteral("SELECT 1")).toInt() == 1) return true;
  server_statements_.reset();
  remove_connection(name_);
  name_ = own_name;
  location_ = DatabaseLocation();
  return false;
}

bool Database::keep_connection() {
  // Connections belong to their thread: only the application's own are kept.
  if (!location_.is_server() || depth_ != 0 || !QCoreApplication::instance() ||
      QThread::currentThread() != QCoreApplication::instance()->thread() || !is_open())
    return false;
  KeptConnection oldest;
  {
    std::lock_guard lock(registry_mutex());
    auto& kept = kept_connections();
    if (kept_limit == 0) return false;
    // When full, the session idle longest makes room.
    if (kept.size() >= kept_limit) {
      oldest = std::move(kept.front());
      kept.erase(kept.begin());
    }
    kept.push_back({location_, name_, std::move(server_statements_)});
  }
  name_ = QStringLiteral("db%1").arg(next_connection.fetchAndAddRelaxed(1));
  if (!oldest.name.isEmpty()) oldest.end();
  return true;
}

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
  // Kept sessions end too, and none is kept while the rest close.
  const size_t limit = kept_limit;
  keep_closed_server_connections(0);
  for (Database* db : registry()) {
    if (!db->is_open()) continue;
    auto location = std::make_unique<DatabaseLocation>(db->location_);
    db->close();
    db->closed_location_ = std::move(location);
  }
  kept_limit = limit;
}

void Database::reopen_closed_connections() {
  std::lock_guard lock(registry_mutex());
  for (Database* db : registry()) {
    if (!db->closed_location_) continue;
    const DatabaseLocation location = *db->closed_location_;
    db->connect(location);
  }
}

bool Database::connect(const DatabaseLocation& location) {
  close();
  closed_location_.reset();
  return location.is_server() ? connect_server(location) : connect_sqlite(location.path);
}

bool Database::connect_sqlite(const QString& path) {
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
  statements_ = std::make_unique<Statements>(h);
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

bool Database::connect_server(const DatabaseLocation& location) {
  if (take_kept_connection(location)) return true;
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
    db.setConnectOptions(QStringLiteral("connect_timeout=10"));
    if (!db.open()) {
      last_error_ = db.lastError().text();
      db = QSqlDatabase();
      QSqlDatabase::removeDatabase(name_);
      return false;
    }
  }
  location_ = location;
  server_statements_ = std::make_unique<ServerStatements>(name_);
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

bool Database::open(const DatabaseLocation& location) {
  if (location.is_server()) {
    if (connect(location) && has_program_tables()) return true;
    close();
    return false;
  }
  QFileInfo info(location.path);
  // A database of another program (or an empty file) is refused like an unreadable file,
  // before the connection's settings could change it.
  if (!info.isFile() || !info.isReadable() || !is_program_database(location.path)) {
    close();
    return false;
  }
  return connect(location);
}

bool Database::open_raw(const DatabaseLocation& location) { return connect(location); }

bool Database::has_program_tables() const {
  const QString table = QStringLiteral("用户名称及权限");
  const QVariant n =
      is_postgresql()
          ? scalar(QStringLiteral("SELECT count(*) FROM pg_catalog.pg_tables WHERE schemaname = current_schema() "
                                  "AND tablename = ?"),
                   {table})
          : scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = ?"), {table});
  return n.toLongLong() == 1;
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

void Database::close() {
  // Before the driver closes: SQLite refuses to close a connection with statements left.
  statements_.reset();
  if (!keep_connection()) server_statements_.reset();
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
}

bool Database::is_open() const {
  return QSqlDatabase::contains(name_) && QSqlDatabase::database(name_, false).isOpen();
}

sqlite3* Database::handle() const { return sqlite_; }

bool Database::read(const QString& sql, const QVariantList& params, const std::function<void(const Row&)>& reader,
                    QStringList* names, int* rows_hint) const {
  if (sqlite_ && !through_driver_) return read_sqlite(sql, params, reader, names, rows_hint);
  if (rows_hint) *rows_hint = 0;
  if (!is_open()) return false;
  if (server_statements_) return read_server(sql, params, reader, names);
  return read_driver(sql, params, reader, names);
}

bool Database::read_sqlite(const QString& sql, const QVariantList& params,
                           const std::function<void(const Row&)>& reader, QStringList* names, int* rows_hint) const {
  QString error;
  const Statements::Use use = statements_->take(sql, &error);
  int rows = 0;
  if (use.stmt) {
    sqlite3_stmt* stmt = use.stmt;
    if (rows_hint) *rows_hint = use.entry ? use.entry->rows : 0;
    int rc = SQLITE_OK;
    if (sqlite3_bind_parameter_count(stmt) != params.size()) {
      error = QStringLiteral("Parameter count mismatch");
    } else {
      for (int i = 0; i < params.size() && rc == SQLITE_OK; ++i) rc = bind_sqlite(stmt, i + 1, bindable(params[i]));
      if (rc == SQLITE_OK) {
        const int columns = sqlite3_column_count(stmt);
        if (names) {
          names->clear();
          names->reserve(columns);
          for (int c = 0; c < columns; ++c) names->append(sqlite_column_name(stmt, c));
        }
        const Row row(stmt, columns);
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
          reader(row);
          ++rows;
        }
      }
      if (rc != SQLITE_DONE) error = QString::fromUtf8(sqlite3_errmsg(sqlite_));
    }
    statements_->give_back(use, rows);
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
  if (!prepare(q, sql, params) || !q.exec()) {
    last_error_ = q.lastError().text();
    qWarning().noquote() << "query failed:" << last_error_;
    return false;
  }
  const QSqlRecord rec = q.record();
  const int n = rec.count();
  if (names) {
    names->clear();
    for (int i = 0; i < n; ++i) names->append(rec.fieldName(i));
  }
  QVector<QVariant> values(n);
  const Row row(&values);
  while (q.next()) {
    for (int i = 0; i < n; ++i) values[i] = q.value(i);
    reader(row);
  }
  if (q.lastError().isValid()) {
    last_error_ = q.lastError().text();
    qWarning().noquote() << "query failed:" << last_error_;
    return false;
  }
  return true;
}

bool Database::run_server(const QString& sql, const QVariantList& params,
                          const std::function<void(QSqlQuery&)>& done) const {
  QString error;
  if (params.isEmpty()) {
    // Statements without values (DDL, BEGIN, SET) cannot be prepared; they run as they are.
    QSqlQuery q(QSqlDatabase::database(name_, false));
    q.setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
    if (q.exec(server_sql(sql))) {
      done(q);
      return true;
    }
    error = q.lastError().text();
  } else {
    ServerStatements::Use use = server_statements_->take(sql, &error);
    if (use.query) {
      for (int i = 0; i < params.size(); ++i) use.query->bindValue(i, bindable(params[i]));
      if (use.query->exec()) done(*use.query);
      else error = use.query->lastError().text();
      ServerStatements::give_back(use);
    }
  }
  if (error.isEmpty()) return true;
  last_error_ = error;
  // The server refuses every further statement of a transaction after a failed one.
  if (depth_ > 0) aborted_ = true;
  qWarning().noquote() << "statement failed:" << last_error_;
  return false;
}

bool Database::read_server(const QString& sql, const QVariantList& params,
                           const std::function<void(const Row&)>& reader, QStringList* names) const {
  if (server_statements_->session()) {
    QString error;
    PGresult* result = server_statements_->run_read(sql, params, &error);
    if (!result) {
      last_error_ = error;
      // The server refuses every further statement of a transaction after a failed one.
      if (depth_ > 0) aborted_ = true;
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
  return run_server(sql, params, [&](QSqlQuery& q) {
    const QSqlRecord rec = q.record();
    const int n = rec.count();
    if (names) {
      names->clear();
      for (int i = 0; i < n; ++i) names->append(rec.fieldName(i));
    }
    // The whole result has arrived: the reader may query again from inside its callback.
    QVector<QVariant> values(n);
    const Row row(&values);
    while (q.next()) {
      for (int i = 0; i < n; ++i) values[i] = server_value(q, i);
      reader(row);
    }
  });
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

ResultSet Database::query(const QString& sql, const QVariantList& params) const {
  ResultSet rs;
  if (sql.trimmed().isEmpty()) return rs;
  int hint = 0;
  bool reserved = false;
  rs.ok_ = read(
      sql, params,
      [&rs, &reserved, &hint](const Row& row) {
        if (!reserved) {
          rs.rows_.reserve(size_t(hint));
          reserved = true;
        }
        QVector<QVariant> values;
        values.reserve(row.size());
        for (int i = 0; i < row.size(); ++i) values.append(row.value(i));
        rs.rows_.push_back(std::move(values));
      },
      &rs.columns_, &hint);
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

bool Database::exec(const QString& sql, const QVariantList& params) {
  changes_ = 0;
  if (!is_open()) return false;
  if (server_statements_) {
    int changed = 0;
    const bool ok = run_server(sql, params, [&changed](QSqlQuery& q) { changed = q.numRowsAffected(); });
    changes_ = ok ? std::max(changed, 0) : 0;
    if (ok) after_insert(sql);
    return ok;
  }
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
  if (server_statements_) return insert_server(sql, params);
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
  if (depth_ > 0) {
    if (aborted_ || !exec(QStringLiteral("SAVEPOINT ") + savepoint_name(depth_))) return false;
    ++depth_;
    return true;
  }
  if (!is_postgresql()) {
    if (!exec(QStringLiteral("BEGIN IMMEDIATE"))) return false;
    depth_ = 1;
    return true;
  }
  if (!exec(QStringLiteral("BEGIN"))) return false;
  depth_ = 1;
  aborted_ = false;
  if (exec(QStringLiteral("SELECT pg_advisory_xact_lock(?)"), {kWriteLock})) return true;
  exec(QStringLiteral("ROLLBACK"));
  depth_ = 0;
  aborted_ = false;
  return false;
}

bool Database::commit() {
  if (depth_ <= 0) return false;
  // The server ends a transaction with a failed statement in it by rolling it back, even when
  // told to commit: that is no success.
  if (aborted_) return false;
  const bool ok = depth_ == 1 ? exec(QStringLiteral("COMMIT"))
                              : exec(QStringLiteral("RELEASE ") + savepoint_name(depth_ - 1));
  if (ok) --depth_;
  return ok;
}

void Database::rollback() {
  if (depth_ <= 0) return;
  --depth_;
  if (depth_ == 0) {
    aborted_ = false;
    // SQLite may already have rolled back on its own after some errors.
    if (is_postgresql()) exec(QStringLiteral("ROLLBACK"));
    else if (sqlite3* h = handle(); h && !sqlite3_get_autocommit(h)) exec(QStringLiteral("ROLLBACK"));
    aborted_ = false;
    return;
  }
  // Undo the inner part, then drop its savepoint; the outer transaction stays open.
  exec(QStringLiteral("ROLLBACK TO ") + savepoint_name(depth_));
  aborted_ = false;
  exec(QStringLiteral("RELEASE ") + savepoint_name(depth_));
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
