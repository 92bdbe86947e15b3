/*
 * Reads and writes the rows of two similar tables, the mode of each call choosing the table,
 * through SQL built from fixed column names with the values bound as parameters. Column names and
 * record values are produced by two functions in one shared order, and reading takes its indexes
 * from that order too, so the three have to change together. A write refuses unfit texts first,
 * then opens a transaction, makes the checks that need the database inside it, changes one row,
 * logs that and commits; a return before the commit leaves the transaction uncommitted. A failed
 * query has its own status, so it is not mistaken for a missing row.
 */
#include "catalogue/partner_data.h"

#include <algorithm>

#include "catalogue/reference_counts.h"
#include "core/operation_log.h"
#include "core/write_access.h"
#include "platform/database.h"
#include "platform/pinyin.h"

namespace catalogue {

namespace {

// The two tables share their contact columns; the documents' columns differ. Every table and
// column name put into a statement comes from here.
struct ModeColumns {
  // Doubles as the word for the partner in log texts and messages.
  QString table;
  QString key;
  // Entry i here and entry i of expiries belong to the same document, which is also index i in
  // PartnerRecord's two arrays.
  std::array<QString, kPartnerDocuments> paths;
  std::array<QString, kPartnerDocuments> expiries;
  // What is_referred_to is asked about when a partner is to be deleted.
  schema::Target target;
};

// Both sets are built on first use and stay until the program ends, so callers can hold the
// returned reference.
const ModeColumns& columns_of(PartnerMode mode) {
  static const ModeColumns suppliers{
      QStringLiteral("供应商"),
      QStringLiteral("供应商ID"),
      {QStringLiteral("组织机构"), QStringLiteral("法人营业执照"), QStringLiteral("税务登记"), QStringLiteral("器械许可")},
      {QStringLiteral("组织效期"), QStringLiteral("法人效期"), QStringLiteral("税务效期"), QStringLiteral("经许效期")},
      schema::Target::Supplier};
  // The second document has the same path column as a supplier's but another expiry column, 营业效期
  // instead of 法人效期, so one set cannot be derived from the other.
  static const ModeColumns makers{
      QStringLiteral("厂商"),
      QStringLiteral("厂商ID"),
      {QStringLiteral("组织机构"), QStringLiteral("法人营业执照"), QStringLiteral("生产许可证"),
       QStringLiteral("经营许可证")},
      {QStringLiteral("组织效期"), QStringLiteral("营业效期"), QStringLiteral("生许效期"), QStringLiteral("经许效期")},
      schema::Target::Maker};
  return mode == PartnerMode::Supplier ? suppliers : makers;
}

// The position of a name here is the index read_partner reads it by, from 0 for 名称 to 10 for 停用. A
// column added or moved needs the same step in record_values() and read_partner().
const QStringList& contact_columns() {
  static const QStringList columns = {QStringLiteral("名称"),     QStringLiteral("拼音代码"), QStringLiteral("地址"),
                                      QStringLiteral("电话"),     QStringLiteral("传真"),     QStringLiteral("联系人"),
                                      QStringLiteral("邮政编码"), QStringLiteral("电子邮件"), QStringLiteral("主页"),
                                      QStringLiteral("全称"),     QStringLiteral("停用")};
  return columns;
}

// Column names in the order of record_values().
QStringList record_columns(PartnerMode mode) {
  const ModeColumns& c = columns_of(mode);
  QStringList columns = contact_columns();
  for (const QString& p : c.paths) columns << p;
  for (const QString& e : c.expiries) columns << e;
  return columns;
}

// Gives one value per name of record_columns(), without the key, which update_partner appends
// itself. The pinyin code is raised to upper case here, so its stored form does not depend on the
// caller.
QVariantList record_values(const PartnerRecord& r) {
  QVariantList values = {r.name,     r.pinyin_code.toUpper(), r.address, r.telephone, r.fax,  r.contact,
                         r.postcode, r.email,                 r.home_page, r.full_name, r.state};
  for (const QString& p : r.picture_paths) values << p;
  // No date is stored as NULL, never as a stand-in date: the expiry warnings read these columns.
  for (const auto& d : r.expiry_dates) values << (d && d->isValid() ? QVariant(*d) : QVariant());
  return values;
}

// nullopt on failure.
std::optional<bool> exists(const platform::Database& db, PartnerMode mode, qint64 id) {
  const ModeColumns& c = columns_of(mode);
  const auto n = count_of(db, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?").arg(c.table, c.key), {id});
  // A failed count must not pass for zero rows: callers would then report an existing partner as
  // NotFound.
  if (!n) return std::nullopt;
  return *n > 0;
}

// Counts other partners with the same name. Both sides are trimmed and compared without case, so "
// abc " meets "ABC". insert_partner passes 0 as except_id; update_partner passes the record's own
// key, or saving a partner under its unchanged name would count as a duplicate.
std::optional<qint64> duplicates(const platform::Database& db, PartnerMode mode, const QString& name,
                                 qint64 except_id) {
  const ModeColumns& c = columns_of(mode);
  return count_of(db,
                  QStringLiteral("SELECT COUNT(*) FROM %1 WHERE trim(名称) = ? COLLATE NOCASE AND %2 <> ?")
                      .arg(c.table, c.key),
                  {name.trimmed(), except_id});
}

// A path of exactly 200 characters still fits, one of 201 does not. QString counts UTF-16 units.
bool paths_fit(const PartnerRecord& r) {
  for (const QString& p : r.picture_paths)
    if (p.size() > kMaxPicturePathLength) return false;
  return true;
}

// The paths first, so that a long path keeps its own refusal; then every other text.
std::optional<PartnerStatus> refused_texts(PartnerMode mode, const PartnerRecord& r) {
  if (!paths_fit(r)) return PartnerStatus::PathTooLong;
  if (!schema::texts_fit(columns_of(mode).table, record_columns(mode), record_values(r))) return PartnerStatus::TooLong;
  return std::nullopt;
}

// Existence is tested before references: an absent key has nothing referring to it and would
// otherwise come out as Done. Done means here that the deletion may go ahead, not that anything
// was deleted.
PartnerStatus deletion_check(const platform::Database& db, PartnerMode mode, qint64 id) {
  const auto found = exists(db, mode, id);
  if (!found) return PartnerStatus::QueryFailed;
  if (!*found) return PartnerStatus::NotFound;
  const auto used = partner_in_use(db, mode, id);
  if (!used) return PartnerStatus::QueryFailed;
  return *used ? PartnerStatus::InUse : PartnerStatus::Done;
}

}  // namespace

QString partner_tag(PartnerMode mode) {
  return mode == PartnerMode::Supplier ? QStringLiteral("供应商管理") : QStringLiteral("生产厂家管理");
}
QString partner_root_text(PartnerMode mode) {
  return mode == PartnerMode::Supplier ? QStringLiteral("所有供应商") : QStringLiteral("所有厂商");
}
// Both functions return the same text, since the table is named with the word the user reads.
QString partner_table_word(PartnerMode mode) { return columns_of(mode).table; }
QString partner_table(PartnerMode mode) { return columns_of(mode).table; }
QString partner_log_category(PartnerMode mode) {
  return mode == PartnerMode::Supplier ? QStringLiteral("供应商编辑") : QStringLiteral("厂商编辑");
}

// Compares with the texts partner_tag() itself returns, so a changed wording needs no second edit
// here. The match is exact; other text gives nullopt.
std::optional<PartnerMode> partner_mode_from_tag(const QString& tag) {
  if (tag == partner_tag(PartnerMode::Supplier)) return PartnerMode::Supplier;
  if (tag == partner_tag(PartnerMode::Manufacturer)) return PartnerMode::Manufacturer;
  return std::nullopt;
}

QString PartnerItem::caption() const {
  return state == kPartnerDisabled ? name + QStringLiteral("(") + state + QStringLiteral(")") : name;
}

std::vector<PartnerItem> list_partners(const platform::Database& db, PartnerMode mode, bool* ok) {
  const ModeColumns& c = columns_of(mode);
  // In use ("使用中") sorts before disabled ("已停用"), so the two groups stand apart.
  const platform::ResultSet rs =
      db.query(QStringLiteral("SELECT %2, 名称, 停用 FROM %1 ORDER BY 停用, %2").arg(c.table, c.key));
  // An empty list alone cannot tell an empty table from a failed query; callers that must know
  // pass ok.
  if (ok) *ok = rs.ok();
  std::vector<PartnerItem> out;
  out.reserve(rs.size());
  for (int i = 0; i < rs.size(); ++i) out.push_back({rs.integer(i, 0), rs.text(i, 1), rs.text(i, 2)});
  // Each state's names in pinyin order.
  platform::sort_by_pinyin(out, [](const PartnerItem& p) { return p.name; });
  // The sort has to be stable: it only groups by state and must keep the pinyin order made just
  // before within each group. States compare by character code, where 使 (U+4F7F) comes before 已
  // (U+5DF2), so partners in use lead.
  std::stable_sort(out.begin(), out.end(),
                   [](const PartnerItem& a, const PartnerItem& b) { return a.state < b.state; });
  return out;
}

std::optional<PartnerRecord> read_partner(const platform::Database& db, PartnerMode mode, qint64 id, bool* ok) {
  const ModeColumns& c = columns_of(mode);
  const QStringList columns = record_columns(mode);
  const platform::ResultSet rs =
      db.query(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?").arg(columns.join(QStringLiteral(", ")), c.table, c.key),
               {id});
  // Set before the return below, so that a missing row (ok true) and a failed read (ok false) stay
  // distinguishable although both give nullopt.
  if (ok) *ok = rs.ok();
  if (!rs.ok() || rs.empty()) return std::nullopt;
  PartnerRecord r;
  r.id = id;
  r.name = rs.text(0, 0);
  r.pinyin_code = rs.text(0, 1);
  r.address = rs.text(0, 2);
  r.telephone = rs.text(0, 3);
  r.fax = rs.text(0, 4);
  r.contact = rs.text(0, 5);
  r.postcode = rs.text(0, 6);
  r.email = rs.text(0, 7);
  r.home_page = rs.text(0, 8);
  r.full_name = rs.text(0, 9);
  r.state = rs.text(0, 10);
  // The eleven contact columns take indexes 0 to 10, so the four paths are at 11 to 14 and the
  // four expiries at 15 to 18.
  const int first_path = static_cast<int>(contact_columns().size());
  for (int i = 0; i < kPartnerDocuments; ++i) {
    r.picture_paths[i] = rs.text(0, first_path + i);
    const QDateTime t = platform::date_time_from_sql(rs.value(0, first_path + kPartnerDocuments + i));
    // A value that gives no valid date leaves the entry empty, and record_values() writes that
    // back as NULL. A time of day is dropped.
    if (t.isValid()) r.expiry_dates[i] = t.date();
  }
  return r;
}

PartnerAdded insert_partner(platform::Database& db, PartnerMode mode, const PartnerRecord& record) {
  // These refusals need no database, so they come before a transaction is opened.
  if (record.name.isEmpty()) return {PartnerStatus::EmptyName};
  if (const auto refused = refused_texts(mode, record)) return {*refused};
  platform::Transaction tx(db, core::acting_user());
  if (!tx.active()) return {PartnerStatus::WriteFailed};
  // Counted inside the transaction that also inserts, so the decision and the new row belong to
  // one unit of work.
  const auto same = duplicates(db, mode, record.name, 0);
  if (!same) return {PartnerStatus::QueryFailed};
  if (*same > 0) return {PartnerStatus::Duplicate};
  const QStringList columns = record_columns(mode);
  QStringList marks;
  // One mark per column, 19 in all; record_values() has to supply exactly as many values.
  for (int i = 0; i < columns.size(); ++i) marks << QStringLiteral("?");
  const qint64 id = db.insert(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                  .arg(columns_of(mode).table, columns.join(QStringLiteral(", ")),
                                       marks.join(QStringLiteral(", "))),
                              record_values(record));
  // A negative key is how a failed insert shows.
  if (id < 0) return {PartnerStatus::WriteFailed};
  core::write_operation_log(db, partner_log_category(mode),
                           QStringLiteral("添加了") + partner_table_word(mode) + QStringLiteral("[") + record.name +
                               QStringLiteral("]"));
  // The new key is handed out only once the commit has succeeded; the other returns leave it at 0.
  if (!tx.commit()) return {PartnerStatus::WriteFailed};
  return {PartnerStatus::Done, id};
}

PartnerStatus update_partner(platform::Database& db, PartnerMode mode, const PartnerRecord& record) {
  // The window's record has key 0 while no partner is chosen, so this stops a change that has no
  // target row.
  if (record.id <= 0) return PartnerStatus::NotFound;
  if (record.name.isEmpty()) return PartnerStatus::EmptyName;
  if (const auto refused = refused_texts(mode, record)) return *refused;
  platform::Transaction tx(db, core::acting_user());
  if (!tx.active()) return PartnerStatus::WriteFailed;
  const auto found = exists(db, mode, record.id);
  if (!found) return PartnerStatus::QueryFailed;
  if (!*found) return PartnerStatus::NotFound;
  const auto same = duplicates(db, mode, record.name, record.id);
  if (!same) return PartnerStatus::QueryFailed;
  if (*same > 0) return PartnerStatus::Duplicate;
  const ModeColumns& c = columns_of(mode);
  QStringList sets;
  for (const QString& column : record_columns(mode)) sets << column + QStringLiteral(" = ?");
  QVariantList values = record_values(record);
  // The key goes last because its mark, in the WHERE clause, comes after those of the SET list.
  values << record.id;
  // One changed row is the only good outcome; with another count the function returns before the
  // commit.
  if (!db.exec(QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?").arg(c.table, sets.join(QStringLiteral(", ")), c.key),
               values) ||
      db.changes() != 1)
    return PartnerStatus::WriteFailed;
  core::write_operation_log(db, partner_log_category(mode),
                           QStringLiteral("修改了") + partner_table_word(mode) + QStringLiteral("[") + record.name +
                               QStringLiteral("]"));
  return tx.commit() ? PartnerStatus::Done : PartnerStatus::WriteFailed;
}

// Passes the answer on as it is; deletion_check turns nullopt into QueryFailed, so a failed check
// never permits a deletion.
std::optional<bool> partner_in_use(const platform::Database& db, PartnerMode mode, qint64 id) {
  return is_referred_to(db, columns_of(mode).target, id);
}

// Runs the check outside a transaction, so the answer can be outdated a moment later. It lets the
// window refuse early, while remove_partner makes the binding check.
PartnerStatus check_partner_deletion(const platform::Database& db, PartnerMode mode, qint64 id) {
  return deletion_check(db, mode, id);
}

// item_text only goes into the log, while the row is found by id. The window passes the tree
// caption, so the log text of a disabled partner includes the state in brackets.
PartnerStatus remove_partner(platform::Database& db, PartnerMode mode, qint64 id, const QString& item_text) {
  platform::Transaction tx(db, core::acting_user());
  if (!tx.active()) return PartnerStatus::WriteFailed;
  // Repeated inside the transaction because a reference may have been added since the caller's own
  // check.
  const PartnerStatus check = deletion_check(db, mode, id);
  if (check != PartnerStatus::Done) return check;
  const ModeColumns& c = columns_of(mode);
  if (!db.exec(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(c.table, c.key), {id}) || db.changes() != 1)
    return PartnerStatus::WriteFailed;
  core::write_operation_log(db, partner_log_category(mode),
                           QStringLiteral("删除了") + partner_table_word(mode) + QStringLiteral("[") + item_text +
                               QStringLiteral("]"));
  return tx.commit() ? PartnerStatus::Done : PartnerStatus::WriteFailed;
}

}  // namespace catalogue
