/*
 * Reads and writes the warnings in the database: a rule function yields a RowSet, and the
 * functions here add columns, joins and an order to its SQL and bind its parameters. Results leave
 * as counts, as text tables whose rows are converted by position when needed, or as vectors of
 * structs built from them. A list of batches takes two reads, first the batches whose reagent is
 * stored and then the orphans, whose reagent is not. List readers report failure through an
 * optional flag, so an empty result alone does not prove that there is nothing to warn of.
 * ExpiryListing is the one piece with state: it goes on reading through the database after its
 * constructor has returned.
 */
#include "stock/warning_data.h"

#include "core/write_access.h"
#include "platform/cipher.h"
#include "platform/desktop.h"
#include "platform/millionths_total.h"
#include "platform/pinyin.h"
#include "platform/texts.h"
#include "schema/tables.h"

namespace stock {

namespace {

QString utf8(const char* text) { return QString::fromUtf8(text); }

// A missing limit reads as an empty text.
std::optional<double> optional_number(const platform::TextTable& t, int row, int column) {
  // The text is tested before the number so that an absent limit stays apart from a stored limit
  // of 0, whose text is not empty.
  if (t.text(row, column).isEmpty()) return std::nullopt;
  return t.number(row, column);
}

// Table cells are plain texts; wrapping one in a QVariant lets it pass through the same converter
// that list_expired_documents uses on raw query values.
QDateTime date_time_of(const platform::TextTable& t, int row, int column) {
  return platform::date_time_from_sql(QVariant(t.text(row, column)));
}

// Converts a whole table at once. A lambda passed as row_at must capture nothing, and its caller
// has to name T, because a template argument is not deduced from a lambda through a function
// pointer type.
template <typename T>
std::vector<T> rows_of_table(const platform::TextTable& t, T (*row_at)(const platform::TextTable&, int)) {
  std::vector<T> rows;
  rows.reserve(size_t(t.size()));
  for (int i = 0; i < t.size(); ++i) rows.push_back(row_at(t, i));
  return rows;
}

// LEFT, so that a reagent whose 厂商ID matches no manufacturer keeps its row; an inner join would
// drop the warning itself.
const QString kMakerJoin = QStringLiteral("LEFT JOIN 厂商 m ON m.厂商ID = r.厂商ID");
// Reagents in pinyin order; a reagent's batches by expiry.
const QString kByReagent = QStringLiteral("ORDER BY ") + schema::reagent_pinyin_order() + QStringLiteral(", r.试剂ID");
// Constants at namespace scope are initialised in the order they are defined, so this one must
// stay below kByReagent or it would be built from an empty text.
const QString kByReagentAndExpiry = kByReagent + QStringLiteral(", s.有效期");

}  // namespace

QDate warning_today() { return platform::desktop().now().date(); }

QString read_startup_switch(const platform::Database& db, const QString& settings_key) {
  // The column holds enciphered text, so it can be compared only after decrypt_text.
  // check_warnings_at_start tests the result for equality with schema::kStartupWarningOn, and any
  // other text counts as off.
  const QVariant stored = db.scalar(QStringLiteral("SELECT JSCK FROM KZXX WHERE ID = 1"));
  return platform::decrypt_text(stored.toString(), settings_key);
}

std::optional<qint64> count_rows(const platform::Database& db, const RowSet& set) {
  const platform::ResultSet rs = db.query(set.count_sql(), set.params);
  // Keeps a failed count apart from a count of 0. The sums in this file turn nullopt into 0, while
  // the warning window shows it as empty brackets and reports the failure.
  if (!rs.ok() || rs.empty()) return std::nullopt;
  return rs.integer(0, 0);
}

// Gives the figure where any_startup_warning gives yes or no, at the price of running all nine
// counts. With 3 expired batches, 2 reagents at zero stock and the other classes empty or failed
// it returns 5.
qint64 count_startup_warnings(const platform::Database& db, const QDate& today) {
  qint64 total = 0;
  for (const WarningClass c :
       {WarningClass::Expired, WarningClass::NearExpiry, WarningClass::BelowLimit, WarningClass::AboveLimit,
        WarningClass::ZeroStock, WarningClass::OrderShortage, WarningClass::ReagentCertificate,
        WarningClass::SupplierLicence, WarningClass::MakerLicence})
    total += count_rows(db, warning_rows(c, today, kStartupNearExpiryDays)).value_or(0);
  return total;
}

bool any_startup_warning(const platform::Database& db, const QDate& today) {
  // The nine classes of the count, asked one by one: any row of any class is a warning.
  for (const WarningClass c :
       {WarningClass::Expired, WarningClass::NearExpiry, WarningClass::OrderShortage, WarningClass::ReagentCertificate,
        WarningClass::SupplierLicence, WarningClass::MakerLicence, WarningClass::ZeroStock, WarningClass::BelowLimit,
        WarningClass::AboveLimit}) {
    const RowSet set = warning_rows(c, today, kStartupNearExpiryDays);
    // Selecting the literal 1 with LIMIT 1 needs neither names nor an order, so no join and no
    // pinyin sort are asked for.
    const platform::ResultSet rs =
        db.query(set.select_sql(QStringLiteral("1"), {}, QStringLiteral("LIMIT 1")), set.params);
    // A failed query is passed over like an empty one: the search goes on to the orphans and the
    // next classes, so one unreadable class does not hide a warning in another.
    if (rs.ok() && !rs.empty()) return true;
    // Orphans have a statement of their own. Without it, a stock whose sole expired batch names a
    // reagent that is not stored would raise no warning at login.
    if (!set.has_orphans()) continue;
    const platform::ResultSet orphans =
        db.query(set.orphan_sql(QStringLiteral("1"), {}, QStringLiteral("LIMIT 1")), set.params);
    if (orphans.ok() && !orphans.empty()) return true;
  }
  return false;
}

bool count_warnings(const platform::Database& db) { return any_startup_warning(db, warning_today()); }

namespace {

// expiry_row_from reads these by position, for instance 有效期 at offset 3, 数量 at 5 and 单价 at 6, so a
// column moved here must move there too. ExpiryListing also searches this text for r.试剂名称 in order
// to replace it.
const QString kExpiryColumns =
    QStringLiteral("r.试剂名称, r.规格, s.批号, s.有效期, m.名称, s.数量, s.单价, r.单位, r.组别");
// Batches of reagents not stored follow the others, by the number naming the reagent.
const QString kOrphansByReagentAndExpiry = QStringLiteral("ORDER BY s.试剂ID, s.有效期, s.库存ID");

// The columns from `first` on.
ExpiryRow expiry_row_from(const platform::TextTable& t, int row, int first) {
  // `first` is 0 for the tables of list_expiry_texts and 1 for those of ExpiryListing, whose
  // column 0 is the batch key; there the expiry is read from column 4.
  return ExpiryRow{
      t.text(row, first),     t.text(row, first + 1),   t.text(row, first + 2),   date_time_of(t, row, first + 3),
      t.text(row, first + 4), t.number(row, first + 5), t.number(row, first + 6), t.text(row, first + 7),
      t.text(row, first + 8)};
}

}  // namespace

platform::TextTable list_expiry_texts(const platform::Database& db, WarningClass c, const QDate& today,
                                      int near_expiry_days, bool* ok) {
  // Both statements below are bound with the same set.params. The orphans are read only when the
  // first read succeeded and they set `read` anew, so ok ends true only if both worked. After a
  // failed second read the table still holds the rows of the first, so callers must test ok before
  // using it.
  const RowSet set = warning_rows(c, today, near_expiry_days);
  bool read = false;
  platform::TextTable rows =
      db.text_rows(set.select_sql(kExpiryColumns, kMakerJoin, kByReagentAndExpiry + QStringLiteral(", s.库存ID")),
                   set.params, &read);
  if (read)
    rows.append(
        db.text_rows(set.orphan_sql(kExpiryColumns, kMakerJoin, kOrphansByReagentAndExpiry), set.params, &read));
  if (ok) *ok = read;
  return rows;
}

ExpiryRow expiry_row_at(const platform::TextTable& t, int row) { return expiry_row_from(t, row, 0); }

// Counts the rows, reads the texts of the first block, and leaves a function that fetches the full
// key list when it is needed. Rows are found by position, so the count, the first block and the
// key list must describe the same sequence of batches.
ExpiryListing::ExpiryListing(const platform::Database& db, WarningClass c, const QDate& today, int near_expiry_days,
                             bool* ok, int block_size) {
  const RowSet set = warning_rows(c, today, near_expiry_days);
  // Used for the first block and again for the keys. The closing s.库存ID fixes the order of batches
  // with equal reagent and expiry; without it the two reads could place them differently, and a
  // position would show another batch's texts.
  const QString order = kByReagentAndExpiry + QStringLiteral(", s.库存ID");
  // The texts of a block: the batches of the keys, with the reagent joined LEFT for the batches
  // naming one that is not stored.
  QString columns = kExpiryColumns;
  // A block fetched by keys mixes named batches and orphans in one statement, so the name falls
  // back to the expression from unstored_reagent_name where the LEFT join finds no reagent.
  // replace() changes nothing if the text is not found: renaming the column in kExpiryColumns
  // alone would lose this fallback without any error.
  columns.replace(
      QStringLiteral("r.试剂名称"),
      QStringLiteral("COALESCE(r.试剂名称, ") + movements::unstored_reagent_name(set.orphan_key) + QStringLiteral(")"));
  // The statement is left open after WHERE for by_keys, which is given the key column to select
  // by.
  const QString select = QStringLiteral("SELECT s.库存ID, ") + columns + QLatin1Char(' ') + set.orphans_from() +
                         QLatin1Char(' ') + kMakerJoin + QStringLiteral(" WHERE ");
  platform::BlockTexts texts(platform::BlockTexts::by_keys(db, select, QStringLiteral("s.库存ID")), block_size);
  // The list opens at every login: ordering every expired batch by its reagent's pinyin costs
  // more than the rest of the window. The first block is read along the reagents' order and the
  // other keys when a row past it is first shown.
  const std::optional<qint64> size = count_rows(db, set);
  // A failed count skips the reads that follow and leaves rows_ empty with ok false. A count of 0
  // reads no block either, but ends with ok true.
  bool read = bool(size);
  // With a block_size of 100 and 250 rows, of which 30 name a stored reagent, the first read
  // yields 30 rows and the second asks for LIMIT 70, filling positions 0 to 99. With 40 rows, all
  // named, the first read already reaches min(100, 40) and the second is skipped.
  platform::TextTable first;
  if (read && *size > 0)
    first = db.text_rows(set.select_sql(QStringLiteral("s.库存ID, ") + kExpiryColumns, kMakerJoin,
                                        order + QStringLiteral(" LIMIT %1").arg(block_size)),
                         set.params, &read);
  // A first block left short by the named batches takes those of reagents not stored after them.
  if (read && first.size() < std::min<qint64>(block_size, *size))
    first.append(db.text_rows(
        set.orphan_sql(QStringLiteral("s.库存ID, ") + kExpiryColumns, kMakerJoin,
                       kOrphansByReagentAndExpiry + QStringLiteral(" LIMIT %1").arg(block_size - first.size())),
        set.params, &read));
  // The function runs after this constructor has returned. It holds db by reference, so the
  // database must outlive the listing, while the SQL texts and parameters are stored by value
  // because `set` is a local.
  if (read)
    rows_ = platform::KeyedRows(
        std::move(texts), std::move(first), int(*size),
        [&db, sql = set.select_sql(QStringLiteral("s.库存ID"), {}, order),
         orphans = set.orphan_sql(QStringLiteral("s.库存ID"), {}, kOrphansByReagentAndExpiry), params = set.params] {
          // Named batches first and orphans behind them, the sequence in which the first block was
          // put together.
          std::vector<qint64> keys = db.keys(sql, params);
          const std::vector<qint64> more = db.keys(orphans, params);
          keys.insert(keys.end(), more.begin(), more.end());
          return keys;
        });
  if (ok) *ok = read;
}

ExpiryRow ExpiryListing::row(int row) const {
  const platform::BlockTexts::Place place = rows_.at(row);
  return place.table ? expiry_row_from(*place.table, place.row, 1) : ExpiryRow{};
}

std::vector<ExpiryRow> list_expiry_rows(const platform::Database& db, WarningClass c, const QDate& today,
                                        int near_expiry_days, bool* ok) {
  return rows_of_table<ExpiryRow>(list_expiry_texts(db, c, today, near_expiry_days, ok), expiry_row_at);
}

platform::TextTable list_limit_texts(const platform::Database& db, WarningClass c, bool* ok) {
  // The three limit classes are judged on quantities, so an invalid date and 0 days are passed. A
  // class judged on expiry must not be handed to this function.
  const RowSet set = warning_rows(c, QDate(), 0);
  // Zero stock has no totals: its reagents hold no stock row.
  const QString total = c == WarningClass::ZeroStock ? QStringLiteral("0") : QStringLiteral("t.总量");
  // limit_row_at reads by position: the total at 4, 下限 at 6, 上限 at 7. The literal 0 keeps position
  // 4 filled for zero stock, so one converter serves the three classes.
  const QString sql = set.select_sql(
      QStringLiteral("r.试剂名称, r.规格, m.名称, r.组别, ") + total + QStringLiteral(", r.单位, r.下限, r.上限"),
      kMakerJoin, kByReagent);
  return db.text_rows(sql, set.params, ok);
}

LimitRow limit_row_at(const platform::TextTable& t, int row) {
  return LimitRow{t.text(row, 0),
                  t.text(row, 1),
                  t.text(row, 2),
                  t.text(row, 3),
                  t.number(row, 4),
                  t.text(row, 5),
                  optional_number(t, row, 6),
                  optional_number(t, row, 7)};
}

std::vector<LimitRow> list_limit_rows(const platform::Database& db, WarningClass c, bool* ok) {
  return rows_of_table<LimitRow>(list_limit_texts(db, c, ok), limit_row_at);
}

QStringList list_shortage_orders(const platform::Database& db, bool* ok) {
  const RowSet set = warning_rows(WarningClass::OrderShortage, QDate(), 0);
  // GROUP BY travels in the argument for the order, which ends the statement. An order with three
  // short lines is thereby listed once.
  const std::vector<QString> orders = db.rows_of<QString>(
      set.select_sql(QStringLiteral("o.订单号"), {}, QStringLiteral("GROUP BY o.订单号 ORDER BY o.订单号")), set.params,
      [](const platform::Row& row) { return row.text(0); }, ok);
  return QStringList(orders.begin(), orders.end());
}

std::vector<ShortageLine> list_shortage_lines(const platform::Database& db, const QString& order_number, bool* ok) {
  RowSet set = warning_rows(WarningClass::OrderShortage, QDate(), 0);
  // The new condition stands in front of the set's own, so its value must go in front of the set's
  // parameters as well: the placeholders are matched by position.
  set.where = QStringLiteral("o.订单号 = ? AND ") + set.where;
  set.params.prepend(order_number);
  // The LEFT joins keep a short line whose reagent, manufacturer or supplier is no longer stored,
  // so it can still be seen and completed. o.ID comes first as the number that
  // complete_shortage_lines takes back.
  const QString sql = set.select_sql(
      QStringLiteral("o.ID, r.试剂名称, r.规格, m.名称, p.名称, r.组别, r.单位, o.拟采购量, o.到货数量, o.单价"),
      QStringLiteral("LEFT JOIN 试剂信息表 r ON r.试剂ID = o.试剂ID ") + kMakerJoin +
          QStringLiteral(" LEFT JOIN 供应商 p ON p.供应商ID = o.供应商ID"),
      QStringLiteral("ORDER BY o.序号, o.ID"));
  return db.rows_of<ShortageLine>(
      sql, set.params,
      [](const platform::Row& row) {
        return ShortageLine{row.integer(0), row.text(1),   row.text(2),   row.text(3),  row.text(4),
                            row.text(5),    row.text(6),   row.number(7), row.number(8), row.number(9)};
      },
      ok);
}

platform::WriteStatus complete_shortage_lines(platform::Database& db, const std::vector<qint64>& line_ids) {
  // An early return leaves the transaction uncommitted, and that is what undoes the lines already
  // updated. An empty list of ids commits nothing and counts as Done.
  platform::Transaction tx(db, core::acting_user());
  if (!tx.active()) return platform::WriteStatus::WriteFailed;
  for (const qint64 id : line_ids) {
    // The arrived quantity is replaced, not added to: a line with 10 ordered and 4 arrived ends at
    // 10.
    if (!db.exec(QStringLiteral("UPDATE 订单明细 SET 到货数量 = 拟采购量 WHERE ID = ?"), {id}))
      return platform::WriteStatus::WriteFailed;
    // changes() refers to the UPDATE just run, so no other statement may come between. Anything
    // but 1 means that the id no longer names a line.
    if (db.changes() != 1) return platform::WriteStatus::NotFound;
  }
  return tx.commit() ? platform::WriteStatus::Done : platform::WriteStatus::WriteFailed;
}

std::vector<ExpiredDocument> list_expired_documents(const platform::Database& db, const DocumentKind& kind,
                                                    const QDate& today, bool* ok) {
  const RowSet set = expired_documents(kind, today);
  const QString key = QStringLiteral("d.") + utf8(kind.key);
  const QString expiry = QStringLiteral("d.") + utf8(kind.expiry);
  // Number 1 is the reagent certificate, the one kind with a specification and a manufacturer. The
  // other kinds select two empty texts in their place, so the expiry is at column 4 either way and
  // one row reader fits both.
  const bool reagent = kind.number == 1;
  const QString sql =
      reagent ? set.select_sql(key + QStringLiteral(", d.试剂名称, d.规格, m.名称, ") + expiry,
                               QStringLiteral("LEFT JOIN 厂商 m ON m.厂商ID = d.厂商ID"), QStringLiteral("ORDER BY ") + key)
              : set.select_sql(key + QStringLiteral(", d.名称, '', '', ") + expiry, {}, QStringLiteral("ORDER BY ") + key);
  std::vector<ExpiredDocument> documents = db.rows_of<ExpiredDocument>(
      sql, set.params,
      [](const platform::Row& row) {
        return ExpiredDocument{row.integer(0), row.text(1), row.text(2), row.text(3),
                               platform::date_time_from_sql(row.value(4))};
      },
      ok);
  // The SQL orders by key; the pinyin order of the names is made here, in memory.
  platform::sort_by_pinyin(documents, [](const ExpiredDocument& d) { return d.name; });
  return documents;
}

std::optional<DocumentRecord> read_document(const platform::Database& db, const DocumentKind& kind, qint64 key) {
  // Table and column names come from the fixed list of document kinds.
  const platform::ResultSet rs =
      db.query(QStringLiteral("SELECT %1, %2 FROM %3 WHERE %4 = ?")
                   .arg(utf8(kind.path), utf8(kind.expiry), utf8(kind.table), utf8(kind.key)),
               {key});
  // A failed query and a vanished record both give nullopt, so a caller cannot tell them apart.
  if (!rs.ok() || rs.empty()) return std::nullopt;
  return DocumentRecord{rs.text(0, 0), platform::date_time_from_sql(rs.value(0, 1))};
}

platform::WriteStatus save_document(platform::Database& db, const DocumentKind& kind, qint64 key,
                                    const QString& picture_path, const std::optional<QDate>& expiry) {
  // Checked before the UPDATE, so TooLong means that the record was not touched.
  if (!schema::texts_fit(utf8(kind.table), {utf8(kind.path)}, {picture_path})) return platform::WriteStatus::TooLong;
  // Names of tables and columns cannot be bound as parameters, so they are put into the text,
  // while path, date and key are bound in the order of the question marks. Both columns are
  // written on each call: passing no expiry clears a date stored before.
  if (!db.exec(QStringLiteral("UPDATE %1 SET %2 = ?, %3 = ? WHERE %4 = ?")
                   .arg(utf8(kind.table), utf8(kind.path), utf8(kind.expiry), utf8(kind.key)),
               {picture_path, expiry ? QVariant(platform::sql_date(*expiry)) : QVariant(), key}))
    return platform::WriteStatus::WriteFailed;
  return db.changes() == 1 ? platform::WriteStatus::Done : platform::WriteStatus::NotFound;
}

qint64 count_department_warnings(const platform::Database& db, int department_id, const QDate& today) {
  qint64 total = 0;
  // No number of days is passed on: how near counts as near expiry for a department is settled
  // inside department_rows.
  for (const DepartmentClass c : {DepartmentClass::Expired, DepartmentClass::NearExpiry, DepartmentClass::ZeroStock})
    total += count_rows(db, department_rows(c, today, department_id)).value_or(0);
  return total;
}

platform::TextTable list_department_expiry_texts(const platform::Database& db, DepartmentClass c, int department_id,
                                                 const QDate& today, bool* ok) {
  const RowSet set = department_rows(c, today, department_id);
  // The layout of kExpiryColumns except for the last column, which is 批准文号 instead of 组别.
  // department_expiry_total reads 数量 and 单价 straight from positions 5 and 6.
  const QString columns =
      QStringLiteral("r.试剂名称, r.规格, s.批号, s.有效期, m.名称, s.数量, s.单价, r.单位, r.批准文号");
  bool read = false;
  platform::TextTable rows = db.text_rows(
      set.select_sql(columns, kMakerJoin, kByReagentAndExpiry + QStringLiteral(", s.ID")), set.params, &read);
  // The batches of a reagent not stored follow, by the number naming it.
  if (read)
    rows.append(db.text_rows(set.orphan_sql(columns, kMakerJoin, QStringLiteral("ORDER BY s.试剂ID, s.有效期, s.ID")),
                             set.params, &read));
  if (ok) *ok = read;
  return rows;
}

DepartmentExpiryRow department_expiry_row_at(const platform::TextTable& t, int row, int first) {
  const int c = first;
  return DepartmentExpiryRow{
      t.text(row, c),       t.text(row, c + 1),   t.text(row, c + 2), date_time_of(t, row, c + 3), t.text(row, c + 4),
      t.number(row, c + 5), t.number(row, c + 6), t.text(row, c + 7), t.text(row, c + 8)};
}

QStringList department_expiry_row_texts(int number, const DepartmentExpiryRow& r) {
  // The amount is worked out from the unrounded quantity and price and formatted afterwards: 3 at
  // 12.5 gives the text of 37.5.
  return {QString::number(number),
          r.name,
          r.spec,
          r.batch,
          r.expiry.isValid() ? platform::format_date_time(r.expiry, 2) : QString(),
          r.maker,
          platform::number_text(r.quantity),
          platform::amount_text(r.price),
          r.unit,
          platform::amount_text(r.amount()),
          r.approval};
}

std::optional<double> department_expiry_total(const platform::TextTable& t) {
  // Multiplies quantity and price from the table itself instead of adding up the amounts shown, so
  // the rounding of single rows does not gather in the total.
  platform::MillionthsTotal sum;
  for (int i = 0; i < t.size(); ++i) sum.add_value(t.number(i, 5), t.number(i, 6));
  return sum.yuan();
}

std::vector<DepartmentExpiryRow> list_department_expiry(const platform::Database& db, DepartmentClass c,
                                                        int department_id, const QDate& today, bool* ok) {
  // The lambda lets the default of `first` apply: a pointer to department_expiry_row_at would
  // demand three arguments, and rows_of_table passes two.
  return rows_of_table<DepartmentExpiryRow>(
      list_department_expiry_texts(db, c, department_id, today, ok),
      [](const platform::TextTable& t, int row) { return department_expiry_row_at(t, row); });
}

platform::TextTable list_department_zero_texts(const platform::Database& db, int department_id, const QDate& today,
                                               bool* ok) {
  const RowSet set = department_rows(DepartmentClass::ZeroStock, today, department_id);
  // These rows are reagents, not batches, so there is no second read for orphans.
  // department_zero_row_at takes the columns in this order.
  const QString sql =
      set.select_sql(QStringLiteral("r.试剂名称, r.规格, m.名称, r.单位, r.组别, r.批准文号"), kMakerJoin, kByReagent);
  return db.text_rows(sql, set.params, ok);
}

DepartmentZeroRow department_zero_row_at(const platform::TextTable& t, int row) {
  return DepartmentZeroRow{t.text(row, 0), t.text(row, 1), t.text(row, 2),
                           t.text(row, 3), t.text(row, 4), t.text(row, 5)};
}

std::vector<DepartmentZeroRow> list_department_zero_stock(const platform::Database& db, int department_id,
                                                          const QDate& today, bool* ok) {
  return rows_of_table<DepartmentZeroRow>(list_department_zero_texts(db, department_id, today, ok),
                                          department_zero_row_at);
}

}  // namespace stock
