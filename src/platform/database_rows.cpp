/*
 * Reads columns of a query's current row from an SQLite statement, a PostgreSQL result or a list
 * of QVariants, and serves long listings from rows kept as packed UTF-8. The typed getters of Row
 * take the engine's own value where its type fits and otherwise convert what value() gives. For a
 * listing, KeyedRows turns a row number into a key, BlockTexts reads the block around that row at
 * its first use and keeps it, and TextTable hands out the cells. Both lookups fill their state
 * inside const methods, so asking for a row may run a query.
 */
#include "platform/database.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include <libpq-fe.h>
#include <sqlite3.h>

#include <QByteArray>
#include <QLocale>

#include <unordered_map>
#include <unordered_set>

namespace platform {

// ---- Rows read in place -------------------------------------------------------------------
// The SQLite reads give what the QSQLITE driver gives for the same value: INTEGER a qint64,
// REAL a double, TEXT a QString, BLOB a QByteArray, NULL a null QString.

namespace {
// The stored UTF-8 decoded once by Qt: cheaper than SQLite's own UTF-16 copy.
QString sqlite_text(sqlite3_stmt* stmt, int column) {
  // The text call comes first: it may convert the value to UTF-8, and the byte count must be that
  // of the converted text.
  const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
  return QString::fromUtf8(bytes, sqlite3_column_bytes(stmt, column));
}
}  // namespace

// A column out of range counts as null, in step with value(), which gives an empty QVariant for
// it.
bool Row::is_null(int column) const {
  if (column < 0 || column >= size_) return true;
  if (stmt_) return sqlite3_column_type(stmt_, column) == SQLITE_NULL;
  if (server_) return PQgetisnull(server_, server_row_, column) != 0;
  const QVariant& v = (*values_)[column];
  // A QVariant holding a null QString need not report itself null, so the string inside is looked
  // at too.
  return v.isNull() || (v.typeId() == QMetaType::QString && static_cast<const QString*>(v.constData())->isNull());
}

// The view points into the server's result without copying, so it must not outlive that result.
// The column is not checked here; callers check the range and null first.
std::string_view Row::server_text(int column) const {
  return {PQgetvalue(server_, server_row_, column), size_t(PQgetlength(server_, server_row_, column))};
}

namespace {
// Text that does not start with a number, or one too large for qint64, leaves 0. Digits before
// other characters still count: "12x" gives 12.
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
        // PQunescapeBytea wants zero-terminated text, hence the raw pointer instead of the view.
        // It allocates its result, which is copied into the QByteArray before PQfreemem releases
        // it.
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
  // The server already sends integers as decimal text, so they need no parsing. A truth value must
  // go through value() to come out as "1" or "0" rather than the server's "t" or "f".
  if (server_ && column >= 0 && column < size_ && !PQgetisnull(server_, server_row_, column) &&
      (kinds_[column] == ServerKind::Text || kinds_[column] == ServerKind::Integer)) {
    const std::string_view t = server_text(column);
    return QString::fromUtf8(t.data(), qsizetype(t.size()));
  }
  return value(column).toString();
}

namespace {

// The text Qt gives a real number (QVariant::toString).
void append_real(double v, std::string& to) {
  const QByteArray text = QByteArray::number(v, 'g', QLocale::FloatingPointShortest);
  to.append(text.constData(), size_t(text.size()));
}

}  // namespace

// Adds to the end of `to` and leaves what it holds; a null adds nothing, so a caller can't tell it
// from empty text.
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
      // Truth values and bytes go on to text() below, which converts them through value().
      default: break;
    }
  }
  to.append(text(column).toStdString());
}

// A row is one block: a quint32 end offset per column, then the values run together. For "ab", ""
// and "xyz" the ends are 2, 2 and 5, so column 2 begins at 2 and is 3 bytes long. The view points
// into the table and holds only while the table is unchanged.
std::string_view TextTable::utf8(int row, int column) const {
  if (row < 0 || row >= size() || column < 0 || column >= columns_) return {};
  const std::string& block = rows_[size_t(row)];
  auto end_of = [&block](int c) {
    quint32 end = 0;
    // Copied with memcpy because a string's bytes need not be aligned for a quint32.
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

// Offsets count from within their own row, so rows move over unchanged. Both tables must have the
// same number of columns, since utf8() finds the values by columns_; an empty table takes the
// count from `more`.
void TextTable::append(TextTable&& more) {
  if (more.empty()) return;
  if (empty()) columns_ = more.columns_;
  rows_.insert(rows_.end(), std::make_move_iterator(more.rows_.begin()), std::make_move_iterator(more.rows_.end()));
}

// Column 0 must hold the key. With 7 and 9 there, the keys 9, 4, 7 give 1, -1, 0; of rows sharing
// a key the last one counts. Keys pass through a double, which is exact for whole numbers up to
// 2^53.
std::vector<int> TextTable::rows_of_keys(std::span<const qint64> keys) const {
  std::unordered_map<qint64, int> row_of;
  for (int r = 0; r < size(); ++r) row_of[qint64(number(r, 0))] = r;
  std::vector<int> rows(keys.size(), -1);
  for (size_t i = 0; i < keys.size(); ++i)
    if (const auto found = row_of.find(keys[i]); found != row_of.end()) rows[i] = found->second;
  return rows;
}

// At least 1, because at() divides by the block size.
BlockTexts::BlockTexts(Read read, int block_size) : read_(std::move(read)), block_size_(std::max(1, block_size)) {}

// The returned function keeps a reference to `db`, which must outlive it, but its own copies of
// the texts. `select` must end where a key condition can follow, and its first column must be the
// key, by which at() matches the rows.
BlockTexts::Read BlockTexts::by_keys(const Database& db, const QString& select, const QString& key_column) {
  return [&db, select, key_column](const std::vector<qint64>& keys) {
    QVariantList params;
    const QString condition = db.one_of_keys(key_column, keys, params);
    return db.text_rows(Database::plan_once(select + condition), params);
  };
}

void BlockTexts::keep_first_block(TextTable rows, int listing_size) {
  Block b;
  // Here rows are matched by position, not by key. With blocks of 50, a listing of 30 and 25 rows
  // read, 30 places are made and the last 5 stay -1, without text.
  b.table_rows.resize(size_t(std::max(0, std::min(block_size_, listing_size))), -1);
  const int known = std::min(rows.size(), int(b.table_rows.size()));
  for (int r = 0; r < known; ++r) b.table_rows[size_t(r)] = r;
  b.table = std::move(rows);
  if (blocks_.empty()) blocks_.resize(1);
  blocks_[0] = std::move(b);
}

// With blocks of 50, row 120 lies in block 2, which starts at row 100, at place 20. A block once
// read is kept, so later calls must pass the same keys in the same order.
BlockTexts::Place BlockTexts::at(std::span<const qint64> keys, int row) const {
  if (row < 0 || size_t(row) >= keys.size()) return {};
  const size_t index = size_t(row / block_size_);
  if (blocks_.size() <= index) blocks_.resize(index + 1);
  std::optional<Block>& slot = blocks_[index];
  if (!slot) {
    const size_t first = index * size_t(block_size_);
    const std::span<const qint64> block_keys = keys.subspan(first, std::min(size_t(block_size_), keys.size() - first));
    std::vector<qint64> wanted;
    // Key 0 marks a row without a key, as KeyedRows::at() fills in; it is not asked for.
    for (const qint64 key : block_keys)
      if (key != 0) wanted.push_back(key);
    Block b;
    if (!wanted.empty() && read_) b.table = read_(wanted);
    // Uses the block's full key list, zeros included, so that places still line up with row
    // numbers.
    b.table_rows = b.table.rows_of_keys(block_keys);
    slot = std::move(b);
  }
  const size_t in_block = size_t(row % block_size_);
  const int table_row = in_block < slot->table_rows.size() ? slot->table_rows[in_block] : -1;
  if (table_row < 0) return {};
  return {&slot->table, table_row};
}

// Members are initialized in the order the class declares them, so keys_ must be declared before
// size_, which counts it.
KeyedRows::KeyedRows(BlockTexts texts, std::vector<qint64> keys)
    : keys_(std::move(keys)), size_(int(keys_.size())), texts_(std::move(texts)) {}

KeyedRows::KeyedRows(BlockTexts texts, TextTable first_rows, int size, std::function<std::vector<qint64>()> all_keys)
    : size_(std::max(0, size)), all_keys_(std::move(all_keys)), texts_(std::move(texts)) {
  // Never more than one block, so the keys taken here belong to block 0, whose rows are kept
  // below. Any later row makes at() fetch the full key list before its block is read.
  const int known = std::min({first_rows.size(), size_, texts_.block_size()});
  for (int r = 0; r < known; ++r) keys_.push_back(qint64(first_rows.number(r, 0)));
  if (known >= size_) all_keys_ = nullptr;
  if (size_ > 0) texts_.keep_first_block(std::move(first_rows), size_);
}

BlockTexts::Place KeyedRows::at(int row) const {
  if (row < 0 || row >= size_) return {};
  // The full key list is fetched once, when a row past the first keys is asked for. Those first
  // keys keep their places and are skipped in the list: 5, 8 with a size of 4 and a list of 9, 5,
  // 8, 3 become 5, 8, 9, 3. Extra keys are dropped and missing ones become 0, so keys_ ends at
  // exactly size_.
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

// Collects each run of digits: "{12,7}" adds 12 at the comma and 7 at the brace. A key is added
// only when a character other than a digit follows it, so the array's closing bracket is needed.
// Signs are ignored, and `to` is not cleared.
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
      // Reals and numeric text go through QVariant, which rounds a real to the nearest whole
      // number, where SQLite's own conversion would cut it off.
      default: break;
    }
  }
  if (server_ && column >= 0 && column < size_ && kinds_[column] == ServerKind::Integer)
    return PQgetisnull(server_, server_row_, column) ? 0 : whole_number(server_text(column));
  return value(column).toLongLong();
}

// Null, a column out of range and text that is no number all give 0; is_null() tells the first two
// from a stored zero.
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

}  // namespace platform
