/*
 * Turns a mode text, a chosen scope node and a typed search into queries over the reagents in use.
 * The scope listing and the search start from the same SELECT, append conditions and bound values
 * in step, and end in one reader that sorts and maps the rows. The mode selects the scope
 * condition, while the first character of the cleaned search text selects the searched column. A
 * request that matches no mode or column gives an empty list with ok set to true, so ok reports
 * only the database read.
 */
#include "purchasing/add_order_lines_data.h"

#include "platform/pinyin.h"
#include "platform/texts.h"
#include "schema/tables.h"
#include "schema/vocabulary.h"

namespace purchasing {

namespace {

// The column order is fixed by the indexes 0 to 9 in read_candidates. The text ends inside the
// WHERE clause, so further conditions start with AND and the in-use value must be the first
// parameter. The LEFT JOIN keeps reagents without a matching maker.
const QString kCandidateColumns = QStringLiteral(
    "SELECT r.试剂ID, r.厂商ID, r.招标编码, r.试剂名称, r.规格, r.单位, r.组别, r.批准文号, m.名称, r.条形码 "
    "FROM 试剂信息表 r LEFT JOIN 厂商 m ON m.厂商ID = r.厂商ID WHERE r.停用 = ?");

// The scope's condition on 试剂信息表 r; false for a mode without one.
bool scope_condition(const QString& mode, const ScopeNode& node, QString& sql, QVariantList& params) {
  if (mode == kAddSupplier) {
    // EXISTS lists a reagent once, however many movements it has from this supplier.
    sql += QStringLiteral(" AND EXISTS (SELECT 1 FROM 试剂变动 w WHERE w.供应商ID = ? AND w.试剂ID = r.试剂ID)");
    params << node.number;
  } else if (mode == kAddGroup) {
    // Groups are matched by caption; the other scopes use the node's number.
    sql += QStringLiteral(" AND r.组别 = ?");
    params << node.caption;
  } else if (mode == kAddCustom || mode == kAddHeadcount) {
    sql += QStringLiteral(" AND r.试剂ID IN (SELECT l.试剂ID FROM 关联 l WHERE l.模块ID = ?)");
    params << node.number;
  } else if (mode != kAddWholeStore) {
    return false;
  }
  return true;
}

std::vector<Candidate> read_candidates(const platform::Database& db, const QString& sql, const QVariantList& params,
                                       bool* ok) {
  return db.rows_of<Candidate>(
      sql + QStringLiteral(" ORDER BY ") + schema::reagent_pinyin_order() + QStringLiteral(", r.试剂ID"), params,
      [](const platform::Row& row) {
        Candidate c;
        c.reagent_id = row.integer(0);
        c.maker_id = row.integer(1);
        c.tender_code = row.text(2);
        c.name = row.text(3);
        c.specification = row.text(4);
        c.unit = row.text(5);
        c.group = row.text(6);
        c.approval = row.text(7);
        c.maker_name = row.text(8);
        c.barcode = row.text(9);
        return c;
      },
      ok);
}

}  // namespace

// The empty text matches no mode, so add_scope_items and scope_candidates then return nothing.
QString add_mode_of_kind(int kind) {
  switch (kind) {
    case kWholeStore: return kAddWholeStore;
    case kBySupplier: return kAddSupplier;
    case kByGroup: return kAddGroup;
    case kByCustomTemplate: return kAddCustom;
    case kByHeadcount: return kAddHeadcount;
    default: return {};
  }
}

std::vector<RollUpItem> add_scope_items(const platform::Database& db, const QString& mode, bool* ok) {
  if (ok) *ok = true;
  if (mode == kAddWholeStore) return {RollUpItem{QStringLiteral("整个试剂库"), 0}};
  if (mode == kAddSupplier) {
    std::vector<RollUpItem> suppliers = db.rows_of<RollUpItem>(
        QStringLiteral("SELECT 名称, 供应商ID FROM 供应商 WHERE 停用 = ? ORDER BY 供应商ID"), {schema::kPartnerInUse},
        [](const platform::Row& row) {
          return RollUpItem{row.text(0), row.integer(1)};
        },
        ok);
    platform::sort_by_pinyin(suppliers, [](const RollUpItem& s) { return s.caption; });
    return suppliers;
  }
  if (mode == kAddGroup) return rollup_items(db, kByGroup, ok);
  if (mode == kAddCustom) return rollup_items(db, kByCustomTemplate, ok);
  if (mode == kAddHeadcount) return rollup_items(db, kByHeadcount, ok);
  return {};
}

std::vector<Candidate> scope_candidates(const platform::Database& db, const QString& mode, const ScopeNode& node,
                                        bool* ok) {
  QString sql = kCandidateColumns;
  QVariantList params{schema::kReagentInUse};
  if (!scope_condition(mode, node, sql, params)) {
    if (ok) *ok = true;
    return {};
  }
  return read_candidates(db, sql, params, ok);
}

// Width matters to searched_column: a full-width digit left unconverted lies above 0x80 and would
// search the names instead of the barcodes.
QString search_key(const QString& typed) { return platform::half_width(platform::without_blanks(typed)); }

// Only the first character decides: "12a" searches barcodes and "a12" pinyin codes.
std::optional<SearchedColumn> searched_column(const QString& key) {
  if (key.isEmpty()) return std::nullopt;
  const QChar c = key.at(0);
  if (c.unicode() >= 0x80) return SearchedColumn::Name;
  if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) return SearchedColumn::Barcode;
  if (c.unicode() >= 65 && c.unicode() <= 122) return SearchedColumn::Pinyin;
  return std::nullopt;
}

std::vector<Candidate> search_candidates(const platform::Database& db, const CandidateSearch& search, bool* ok) {
  if (ok) *ok = true;
  const QString key = search_key(search.typed);
  const std::optional<SearchedColumn> column = searched_column(key);
  // An empty key goes on and lists everything in the scope, whereas a key such as "-5", which has
  // no column, finds nothing.
  if (!key.isEmpty() && !column) return {};
  QString sql = kCandidateColumns;
  QVariantList params{schema::kReagentInUse};
  if (search.within_scope && search.mode != kAddWholeStore) {
    if (!search.node || !scope_condition(search.mode, *search.node, sql, params)) return {};
  }
  if (column) {
    // Pinyin codes match whatever the letters' case, on every engine.
    static const char* const names[] = {"r.试剂名称", "r.条形码", "UPPER(r.拼音代码)"};
    // The enum value indexes names, so that array must keep the order of SearchedColumn.
    sql += QStringLiteral(" AND ") + QString::fromUtf8(names[int(*column)]) + QStringLiteral(" LIKE ? ESCAPE '\\'");
    params << platform::like_contains_pattern(*column == SearchedColumn::Pinyin ? key.toUpper() : key);
  }
  return read_candidates(db, sql, params, ok);
}

}  // namespace purchasing
