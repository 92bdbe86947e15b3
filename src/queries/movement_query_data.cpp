#include "queries/movement_query_data.h"

#include <QStringList>
#include <algorithm>

#include "platform/millionths_total.h"
#include "platform/pinyin.h"
#include "platform/texts.h"
#include "schema/schema.h"
#include "schema/tables.h"
#include "schema/vocabulary.h"

namespace queries {

namespace {

std::vector<QueryListItem> list_items(const platform::Database& db, const QString& sql, const QVariantList& params,
                                      bool* ok) {
  return db.rows_of<QueryListItem>(
      sql, params,
      [](const platform::Row& row) {
        return QueryListItem{row.integer(0), row.text(1)};
      },
      ok);
}

// Stored dates outside these years are no dates the tree could name.
const QString kEarliestDate = platform::sql_date(QDate(1000, 1, 1));
const QString kLatestDate = platform::sql_date(QDate(9999, 1, 1));

// The column of a leaf; names come from this table only, never from input.
QString leaf_column_name(LeafColumn column) {
  switch (column) {
    case LeafColumn::Slip: return QStringLiteral("单号");
    case LeafColumn::Supplier: return QStringLiteral("供应商ID");
    case LeafColumn::Invoice: return QStringLiteral("发票号");
    case LeafColumn::Place: return QStringLiteral("存放地点");
    case LeafColumn::Department: return QStringLiteral("认领部门");
    case LeafColumn::Person: return QStringLiteral("认领人");
    case LeafColumn::Reason: return QStringLiteral("报损原因");
  }
  return QStringLiteral("单号");
}

// The texts of a block of listed movements. Movements whose reagent has left the catalogue are
// only listed when asked, so their reagent cells may be empty here.
const QString kBlockTexts = QStringLiteral(
    "SELECT v.变动ID, v.登记日期, r.试剂名称, r.规格, v.批号, v.有效期, m.名称, v.数量, v.单价, r.单位, r.组别, "
    "r.批准文号, r.注册证号, s.名称, v.单号, v.发票号, v.存放地点, u.用户, v.认领人, v.认领部门, v.报损原因, "
    "v.入库ID, v.厂家ID FROM 试剂变动 v LEFT JOIN 试剂信息表 r ON r.试剂ID = v.试剂ID "
    "LEFT JOIN 厂商 m ON m.厂商ID = r.厂商ID LEFT JOIN 供应商 s ON s.供应商ID = v.供应商ID "
    "LEFT JOIN 用户名称及权限 u ON u.ID = v.操作者ID WHERE ");

void read_movement(const platform::TextTable& t, int row, MovementRow& m) {
  m.movement_id = t.text(row, 0);
  m.date = t.text(row, 1);
  m.reagent_name = t.text(row, 2);
  m.specification = t.text(row, 3);
  m.batch = t.text(row, 4);
  m.expiry = t.text(row, 5);
  m.maker_name = t.text(row, 6);
  m.quantity = t.number(row, 7);
  m.price = t.number(row, 8);
  m.unit = t.text(row, 9);
  m.group = t.text(row, 10);
  m.approval_number = t.text(row, 11);
  m.registration_number = t.text(row, 12);
  m.supplier_name = t.text(row, 13);
  m.slip = t.text(row, 14);
  m.invoice = t.text(row, 15);
  m.place = t.text(row, 16);
  m.operator_name = t.text(row, 17);
  m.person = t.text(row, 18);
  m.department = t.text(row, 19);
  m.reason = t.text(row, 20);
  m.source_id = t.text(row, 21);
  m.maker_id = t.text(row, 22);
}

}  // namespace

// Names in pinyin order: a partner's stored code is whatever was typed for it.
std::vector<QueryListItem> by_pinyin(std::vector<QueryListItem> items) {
  platform::sort_by_pinyin(items, [](const QueryListItem& item) { return item.text; });
  return items;
}

std::vector<QueryListItem> query_suppliers(const platform::Database& db, bool* ok) {
  return by_pinyin(list_items(db, QStringLiteral("SELECT 供应商ID, 名称 FROM 供应商 ORDER BY 供应商ID"), {}, ok));
}

std::vector<QueryListItem> query_makers(const platform::Database& db, bool* ok) {
  return by_pinyin(list_items(db, QStringLiteral("SELECT 厂商ID, 名称 FROM 厂商 ORDER BY 厂商ID"), {}, ok));
}

QString moved_reagent_condition(const platform::Database& db) {
  // While the kept totals are not counted they may miss a reagent: its movements say, each a
  // seek along the index on reagent and date.
  if (!schema::movement_totals_counted(db))
    return QStringLiteral("EXISTS (SELECT 1 FROM 试剂变动 w WHERE w.试剂ID = r.试剂ID)");
  return schema::moved_reagent_sql();
}

std::vector<QueryListItem> moved_reagents(const platform::Database& db, bool* ok) {
  return list_items(db,
                    QStringLiteral("SELECT r.试剂ID, r.试剂名称 FROM 试剂信息表 r WHERE ") +
                        moved_reagent_condition(db) + QStringLiteral(" ORDER BY ") + schema::reagent_pinyin_order() +
                        QStringLiteral(", r.试剂ID"),
                    {}, ok);
}

std::vector<QueryListItem> search_moved_reagents(const platform::Database& db, const QString& text,
                                                 bool include_disabled, bool* ok) {
  QString sql =
      QStringLiteral(
          "SELECT r.试剂ID, r.试剂名称 FROM 试剂信息表 r WHERE UPPER(COALESCE(r.拼音代码, '')) LIKE ? ESCAPE '\\' "
          "AND ") +
      moved_reagent_condition(db);
  QVariantList params = {platform::like_contains_pattern(text.toUpper())};
  if (!include_disabled) {
    sql += QStringLiteral(" AND r.停用 = ?");
    params << schema::kReagentInUse;
  }
  return list_items(db,
                    sql + QStringLiteral(" ORDER BY ") + schema::reagent_pinyin_order() + QStringLiteral(", r.试剂ID"),
                    params, ok);
}

std::vector<QueryListItem> query_reagent_groups(const platform::Database& db, bool* ok) {
  return list_items(
      db, QStringLiteral("SELECT 试剂基础设置ID, 内容 FROM 试剂基础设置 WHERE FID = ? ORDER BY 序号, 试剂基础设置ID"),
      {schema::category_fid(schema::kReagentGroups)}, ok);
}

namespace {

// A selection's conditions on 试剂变动 v, but for the catalogue's part.
struct Condition {
  QString sql;
  QVariantList params;
};

Condition movement_condition(const MovementSelection& s) {
  Condition c{QStringLiteral("v.变动标志 = ?"), {s.flag}};
  // Periods are ranges of the stored texts, which the index on kind and date serves.
  if (s.period) {
    c.sql += QStringLiteral(" AND v.登记日期 >= ? AND v.登记日期 < ?");
    c.params << s.period->from_text() << s.period->until_text();
  }
  if (s.supplier_id) {
    c.sql += QStringLiteral(" AND v.供应商ID = ?");
    c.params << *s.supplier_id;
  }
  if (s.maker_id) {
    c.sql += QStringLiteral(" AND v.厂家ID = ?");
    c.params << *s.maker_id;
  }
  if (s.reagent_id) {
    c.sql += QStringLiteral(" AND v.试剂ID = ?");
    c.params << *s.reagent_id;
  }
  if (s.leaf) {
    const QString column = QStringLiteral("v.") + leaf_column_name(*s.leaf);
    if (*s.leaf == LeafColumn::Supplier) {
      c.sql += QStringLiteral(" AND ") + column + QStringLiteral(" = ?");
      c.params << s.leaf_number;
    } else if (s.leaf_text.isEmpty()) {
      // The empty leaf stands for the movements that carry no value at all.
      c.sql += QStringLiteral(" AND (") + column + QStringLiteral(" = '' OR ") + column + QStringLiteral(" IS NULL)");
    } else {
      c.sql += QStringLiteral(" AND ") + column + QStringLiteral(" = ?");
      c.params << s.leaf_text;
    }
  }
  return c;
}

const QString kListingOrder = QStringLiteral(" ORDER BY v.登记日期, v.变动ID");

// Whole months of a kind and nothing else: what the monthly totals count and sum.
bool counted_by_months(const MovementSelection& s) {
  return s.period && s.period->from.day() == 1 && s.period->until.day() == 1 && !s.supplier_id && !s.maker_id &&
         !s.reagent_id && !s.group && !s.leaf;
}

struct Count {
  qint64 rows = 0;
  qint64 total = 0;
};

// The count and value of whole months of a kind; without the movements whose reagent has left
// the catalogue when asked. The months hold those too: the totals by reagent name the few
// reagents without a catalogue row, whose movements the index on reagent and date finds.
std::optional<Count> count_by_months(const platform::Database& db, const MovementSelection& s, const Condition& c,
                                     bool catalogued_only) {
  Count count;
  bool read = db.for_each_row(
      QStringLiteral("SELECT ") + schema::value_sum_sql(QStringLiteral("笔数")) + QStringLiteral(", ") +
          schema::value_sum_sql(QStringLiteral("金额")) +
          QStringLiteral(" FROM 试剂变动月计 WHERE 变动标志 = ? AND 月份 >= ? AND 月份 < ?"),
      {s.flag, s.period->from.toString(QStringLiteral("yyyy-MM")), s.period->until.toString(QStringLiteral("yyyy-MM"))},
      [&](const platform::Row& row) {
        count.rows = row.integer(0);
        count.total = row.integer(1);
      });
  if (!read) return std::nullopt;
  if (!catalogued_only) return count;
  const std::vector<qint64> gone =
      db.keys(QStringLiteral("SELECT t.试剂ID FROM 试剂变动总计 t WHERE t.变动标志 = ? AND t.笔数 > 0 AND NOT EXISTS "
                             "(SELECT 1 FROM 试剂信息表 r WHERE r.试剂ID = t.试剂ID)"),
              {s.flag}, &read);
  if (!read) return std::nullopt;
  if (gone.empty()) return count;
  // Those reagents' movements by seeks along the index on reagent and date, and the movements
  // without a reagent (kept under 0) by their own: asked together, the server walked the period.
  QStringList whom;
  QVariantList key_params;
  whom << db.one_of_keys(QStringLiteral("v.试剂ID"), gone, key_params);
  if (std::find(gone.begin(), gone.end(), 0) != gone.end()) whom << QStringLiteral("v.试剂ID IS NULL");
  for (int i = 0; i < whom.size() && read; ++i) {
    QVariantList params = c.params;
    if (i == 0) params += key_params;
    const QString sql = QStringLiteral("SELECT COUNT(*), ") +
                        schema::value_sum_sql(schema::value_sql(QStringLiteral("v.数量"), QStringLiteral("v.单价"))) +
                        QStringLiteral(" FROM 试剂变动 v WHERE ") + c.sql + QStringLiteral(" AND ") + whom[i];
    read = db.for_each_row(sql, params, [&](const platform::Row& row) {
      count.rows -= row.integer(0);
      count.total -= row.integer(1);
    });
  }
  if (!read) return std::nullopt;
  return count;
}

}  // namespace

MovementListing::MovementListing(const platform::Database& db, const MovementSelection& s, bool* ok, int block_size) {
  platform::BlockTexts texts(platform::BlockTexts::by_keys(db, kBlockTexts, QStringLiteral("v.变动ID")), block_size);
  const Condition c = movement_condition(s);
  const bool catalogued_only = !s.keep_without_reagent || s.group;
  bool read = false;
  // While the kept totals are not counted the months hold no figure: the movements give them.
  if (counted_by_months(s) && schema::movement_totals_counted(db)) {
    // A year of movements is counted from its months and its first screen read alone.
    const std::optional<Count> count = count_by_months(db, s, c, catalogued_only);
    read = bool(count);
    const QString catalogued = catalogued_only ? QStringLiteral(" AND r.试剂ID IS NOT NULL") : QString();
    platform::TextTable first;
    if (read && count->rows > 0)
      first = db.text_rows(kBlockTexts + c.sql + catalogued + kListingOrder + QStringLiteral(" LIMIT %1").arg(block_size),
                           c.params, &read);
    if (read) {
      total_ = count->total;
      const QString keys_sql =
          QStringLiteral("SELECT v.变动ID FROM 试剂变动 v ") +
          (catalogued_only ? QStringLiteral("JOIN 试剂信息表 r ON r.试剂ID = v.试剂ID ") : QString()) +
          QStringLiteral("WHERE ") + c.sql + kListingOrder;
      rows_ = platform::KeyedRows(std::move(texts), std::move(first), int(count->rows),
                                  [&db, keys_sql, params = c.params] { return db.keys(keys_sql, params); });
    }
  } else {
    // The catalogue's part of the condition (the reagent is listed, of the group) is answered from
    // the few thousand reagents' keys rather than by a look-up for each of a year's movements.
    std::vector<qint64> listed_reagents;
    read = true;
    if (catalogued_only) {
      QString reagents = QStringLiteral("SELECT 试剂ID FROM 试剂信息表");
      QVariantList reagent_params;
      if (s.group) {
        reagents += QStringLiteral(" WHERE 组别 = ?");
        reagent_params << *s.group;
      }
      listed_reagents = db.keys(reagents, reagent_params, &read);
      std::sort(listed_reagents.begin(), listed_reagents.end());
    }
    std::vector<qint64> keys;
    platform::MillionthsTotal total;
    if (read)
      read = db.for_each_row(
          QStringLiteral("SELECT v.变动ID, v.数量, v.单价, v.试剂ID FROM 试剂变动 v WHERE ") + c.sql + kListingOrder,
          c.params, [&](const platform::Row& row) {
            if (catalogued_only && (row.is_null(3) || !std::binary_search(listed_reagents.begin(),
                                                                          listed_reagents.end(), row.integer(3))))
              return;
            keys.push_back(row.integer(0));
            total.add_value(row.number(1), row.number(2));
          });
    if (read) {
      total_ = total.millionths();
      total_counted_ = total.counted();
      rows_ = platform::KeyedRows(std::move(texts), std::move(keys));
    }
  }
  if (ok) *ok = read;
}

void MovementListing::read(int row, MovementRow& into) const {
  const platform::BlockTexts::Place place = rows_.at(row);
  if (!place.table) {
    into = MovementRow{};
    return;
  }
  read_movement(*place.table, place.row, into);
}

std::vector<int> movement_years(const platform::Database& db, const QString& flag, bool* ok) {
  // Each step seeks the first date of the next year in the index on kind and date, so the
  // years cost a few look-ups whatever the number of movements.
  const QString sql = QStringLiteral(
      "WITH RECURSIVE y(d) AS ("
      "SELECT MIN(登记日期) FROM 试剂变动 WHERE 变动标志 = ? AND 登记日期 >= ? "
      "UNION ALL "
      "SELECT (SELECT MIN(v.登记日期) FROM 试剂变动 v WHERE v.变动标志 = ? "
      "AND v.登记日期 >= CAST(year(y.d) + 1 AS TEXT)) FROM y WHERE y.d IS NOT NULL AND y.d < ?) "
      "SELECT year(d) FROM y WHERE d IS NOT NULL AND d < ?");
  std::vector<int> years;
  const bool read = db.for_each_row(sql, {flag, kEarliestDate, flag, kLatestDate, kLatestDate},
                                    [&](const platform::Row& row) { years.push_back(int(row.integer(0))); });
  if (ok) *ok = read;
  if (!read) years.clear();
  return years;
}

std::vector<int> movement_months(const platform::Database& db, const QString& flag, int year, bool* ok) {
  // One probe of the index per month.
  QStringList parts;
  QVariantList params;
  for (int month = 1; month <= 12; ++month) {
    parts << QStringLiteral("SELECT %1 WHERE EXISTS (SELECT 1 FROM 试剂变动 WHERE 变动标志 = ? "
                            "AND 登记日期 >= ? AND 登记日期 < ?)")
                 .arg(month);
    const Period p = month_period(year, month);
    params << flag << p.from_text() << p.until_text();
  }
  std::vector<int> months;
  const bool read = db.for_each_row(
      platform::Database::plan_once(parts.join(QStringLiteral(" UNION ALL ")) + QStringLiteral(" ORDER BY 1")), params,
      [&](const platform::Row& row) { months.push_back(int(row.integer(0))); });
  if (ok) *ok = read;
  if (!read) months.clear();
  return months;
}

std::vector<TreeLeaf> movement_leaves(const platform::Database& db, const QString& flag, LeafColumn column, int year,
                                      int month, bool* ok) {
  const Period p = month_period(year, month);
  const QVariantList params = {flag, p.from_text(), p.until_text()};
  std::vector<TreeLeaf> leaves;
  if (column == LeafColumn::Supplier) {
    leaves = db.rows_of<TreeLeaf>(
        QStringLiteral("SELECT 供应商ID, 名称 FROM 供应商 WHERE 供应商ID IN (SELECT 供应商ID FROM 试剂变动 "
                       "WHERE 变动标志 = ? AND 登记日期 >= ? AND 登记日期 < ? GROUP BY 供应商ID) ORDER BY 供应商ID"),
        params,
        [](const platform::Row& row) {
          return TreeLeaf{row.text(1), row.integer(0)};
        },
        ok);
  } else {
    const QString value = QStringLiteral("COALESCE(%1, '')").arg(leaf_column_name(column));
    leaves = db.rows_of<TreeLeaf>(
        QStringLiteral("SELECT %1 FROM 试剂变动 WHERE 变动标志 = ? AND 登记日期 >= ? AND 登记日期 < ? "
                       "GROUP BY %1 ORDER BY %1")
            .arg(value),
        params,
        [](const platform::Row& row) {
          return TreeLeaf{row.text(0), 0};
        },
        ok);
  }
  // Slip and invoice numbers stay in their own order; names of suppliers, places, departments,
  // persons and reasons come in pinyin order.
  if (column != LeafColumn::Slip && column != LeafColumn::Invoice)
    platform::sort_by_pinyin(leaves, [](const TreeLeaf& leaf) { return leaf.caption; });
  return leaves;
}

}  // namespace queries
