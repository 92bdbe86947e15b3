#include "issuing/issue_data.h"

#include "movements/stock_draw_data.h"
#include "platform/database.h"
#include "platform/period.h"
#include "platform/pinyin.h"
#include "platform/time_walk.h"
#include "schema/tables.h"

#include <algorithm>

namespace issuing {

namespace {

QString stock_column(StockColumn column) {
  switch (column) {
    case StockColumn::Name: return QStringLiteral("r.试剂名称");
    case StockColumn::PinyinCode: return QStringLiteral("r.拼音代码");
    case StockColumn::Barcode: return QStringLiteral("r.条形码");
  }
  return {};
}

QString organisation_column(SlipOrganisation organisation) {
  switch (organisation) {
    case SlipOrganisation::SlipNumber: return QStringLiteral("单号");
    case SlipOrganisation::Department: return QStringLiteral("认领部门");
    case SlipOrganisation::Person: return QStringLiteral("认领人");
    case SlipOrganisation::Reason: return QStringLiteral("报损原因");
  }
  return {};
}

const QString kStockTextsSql = QStringLiteral(
    "SELECT s.库存ID, s.试剂ID, s.批号, s.有效期, s.数量, s.单价, s.存放地点, s.供应商ID, "
    "s.入库ID, r.试剂名称, r.拼音代码, r.规格, r.单位, r.条形码, r.批准文号, r.厂商ID, m.名称 "
    "FROM 库存表 s CROSS JOIN 试剂信息表 r LEFT JOIN 厂商 m ON m.厂商ID = r.厂商ID "
    "WHERE s.试剂ID = r.试剂ID AND ");

// A stock listing's rows read by their keys, a block at a time.
platform::BlockTexts stock_texts(const platform::Database& db, int block_size) {
  return platform::BlockTexts(platform::BlockTexts::by_keys(db, kStockTextsSql, QStringLiteral("s.库存ID")), block_size);
}

QVariant text_or_null(const QString& text) { return text.isEmpty() ? QVariant() : QVariant(text); }

const QString kLineColumns = QStringLiteral(
    "SELECT v.变动ID, v.登记日期, r.试剂名称, r.规格, v.批号, v.有效期, v.认领部门, v.认领人, v.数量, v.单价, r.单位, "
    "u.用户, r.组别, v.单号, v.入库ID, v.申领入库, v.报损原因 "
    "FROM 试剂变动 v JOIN 试剂信息表 r ON r.试剂ID = v.试剂ID LEFT JOIN 用户名称及权限 u ON u.ID = v.操作者ID WHERE ");
const QString kLineOrder = QStringLiteral(" ORDER BY v.变动ID");

std::vector<SlipLine> lines(const platform::Database& db, const QString& condition, const QVariantList& params,
                            bool* ok) {
  return db.rows_of<SlipLine>(
      kLineColumns + condition + kLineOrder, params,
      [](const platform::Row& row) {
        SlipLine l;
        l.movement_id = row.integer(0);
        l.date = row.text(1);
        l.name = row.text(2);
        l.specification = row.text(3);
        l.batch = row.text(4);
        l.expiry = row.text(5);
        l.department = row.text(6);
        l.person = row.text(7);
        l.quantity = row.number(8);
        l.price = row.number(9);
        l.unit = row.text(10);
        l.operator_name = row.text(11);
        l.group = row.text(12);
        l.slip_number = row.text(13);
        l.inbound_id = row.integer(14);
        l.confirmed = int(row.integer(15));
        l.reason = row.text(16);
        return l;
      },
      ok);
}

// The kind's movement dates, walked through the index on kind and date.
platform::TimeColumn movement_dates(movements::MovementKind kind) {
  return {QStringLiteral("试剂变动"), QStringLiteral("登记日期"), QStringLiteral("变动标志 = ?"),
          {movements::movement_flag(kind)}};
}

const QStringList kIssueColumns = {
    QStringLiteral("变动标志"), QStringLiteral("单号"),     QStringLiteral("登记日期"), QStringLiteral("试剂ID"),
    QStringLiteral("批号"),     QStringLiteral("有效期"),   QStringLiteral("数量"),     QStringLiteral("单价"),
    QStringLiteral("认领部门"), QStringLiteral("认领人"),   QStringLiteral("供应商ID"), QStringLiteral("操作者ID"),
    QStringLiteral("入库ID"),   QStringLiteral("存放地点"), QStringLiteral("厂家ID"),   QStringLiteral("库存部门ID"),
    QStringLiteral("申领入库")};

QVariantList issue_values(const IssueLine& line) {
  const QVariant maker = line.maker_id.isEmpty() ? QVariant() : QVariant(line.maker_id.toLongLong());
  return {movements::movement_flag(movements::MovementKind::Issuing),
          line.slip_number,
          line.issue_date,
          line.reagent_id,
          line.batch,
          text_or_null(line.expiry),
          line.quantity,
          line.price,
          line.department,
          line.person,
          line.supplier_id,
          line.operator_id,
          line.inbound_id,
          line.storage_place,
          maker,
          line.department_id,
          0};
}

}  // namespace

StockLine stock_line_at(const platform::TextTable& t, int row) {
  StockLine l;
  l.stock_id = qint64(t.number(row, 0));
  l.reagent_id = qint64(t.number(row, 1));
  l.batch = t.text(row, 2);
  l.expiry = t.text(row, 3);
  l.quantity = t.number(row, 4);
  l.price = t.number(row, 5);
  l.storage_place = t.text(row, 6);
  l.supplier_id = qint64(t.number(row, 7));
  l.inbound_id = qint64(t.number(row, 8));
  l.name = t.text(row, 9);
  l.pinyin_code = t.text(row, 10);
  l.specification = t.text(row, 11);
  l.unit = t.text(row, 12);
  l.barcode = t.text(row, 13);
  l.approval_number = t.text(row, 14);
  l.maker_id = t.text(row, 15);
  l.maker_name = t.text(row, 16);
  return l;
}

std::vector<StockLine> search_stock(const platform::Database& db, StockColumn column, const QString& text, bool* ok) {
  const FoundStock found = search_found_stock(db, column, text, ok);
  std::vector<StockLine> lines;
  lines.reserve(size_t(found.size()));
  for (int i = 0; i < found.size(); ++i) lines.push_back(found.line(i));
  return lines;
}

namespace {

// Reagents in pinyin order, those of the same code and name apart by key.
const QString kReagentOrder = schema::reagent_pinyin_order() + QStringLiteral(", r.试剂ID");

// Every key of the listing: reagents in pinyin order, each with its batches by expiry, the order
// of the reagents' pinyin index and the stock index, which needs no sort. The literal 0 lets the
// planner use the index of stock above zero. The server's planner cannot see that the stock index
// hands each reagent's batches in order and would sort the whole listing again; it reads them
// beside each reagent instead, as one array per reagent: a row per batch would cost it more than
// the reading. Whatever the text, it walks the reagents and seeks each one's batches, so that plan
// is made once.
std::vector<qint64> found_stock_ids(const platform::Database& db, const QString& match, const QVariantList& params,
                                    bool* ok) {
  if (!db.is_postgresql()) {
    const QString sql =
        QStringLiteral(
            "SELECT s.库存ID FROM 试剂信息表 r CROSS JOIN 库存表 s WHERE s.试剂ID = r.试剂ID AND s.数量 > 0 AND %1 "
            "ORDER BY ") +
        kReagentOrder + QStringLiteral(", s.有效期, s.库存ID");
    const auto key = [](const platform::Row& r) { return r.integer(0); };
    return db.rows_of<qint64>(sql.arg(match), params, key, ok);
  }
  const QString sql = platform::Database::plan_once(
      QStringLiteral(
          "SELECT ARRAY(SELECT 库存ID FROM 库存表 WHERE 试剂ID = r.试剂ID AND 数量 > 0 ORDER BY 有效期, 库存ID) "
          "FROM 试剂信息表 r WHERE %1 ORDER BY ")
          .arg(match) +
      kReagentOrder);
  std::vector<qint64> ids;
  const bool read = db.for_each_row(sql, params, [&](const platform::Row& row) { row.append_array_keys(0, ids); });
  if (ok) *ok = read;
  if (!read) ids.clear();
  return ids;
}

}  // namespace

// A single character finds much of the store. The server reads each of its keys at twice the
// cost of counting them, so it reads the first block's rows and the count, and the other keys
// only when a row past the first block is shown. For longer texts the count would cost as much
// as the keys.
FoundStock search_found_stock(const platform::Database& db, StockColumn column, const QString& text, bool* ok,
                              int block_size) {
  const QVariantList params{platform::like_contains_pattern(text)};
  const QString match = stock_column(column) + QStringLiteral(" LIKE ? ESCAPE '\\'");
  if (!db.is_postgresql() || text.size() > 1) return FoundStock(db, found_stock_ids(db, match, params, ok), block_size);
  bool read = false;
  platform::TextTable first =
      db.text_rows(kStockTextsSql + QStringLiteral("s.数量 > 0 AND %1 ORDER BY ").arg(match) + kReagentOrder +
                       QStringLiteral(", s.有效期, s.库存ID LIMIT %1").arg(block_size + 1),
                   params, &read);
  int size = first.size();
  if (read && size > block_size) {
    const QString count_sql = QStringLiteral(
        "SELECT COUNT(*) FROM 库存表 s CROSS JOIN 试剂信息表 r WHERE s.试剂ID = r.试剂ID AND s.数量 > 0 AND %1");
    const auto number = [](const platform::Row& r) { return r.integer(0); };
    const std::vector<qint64> count = db.rows_of<qint64>(count_sql.arg(match), params, number, &read);
    size = count.empty() ? 0 : int(count.front());
  }
  if (ok) *ok = read;
  if (!read) return FoundStock(db, {}, block_size);
  return FoundStock(
      db, std::move(first), size, [&db, match, params] { return found_stock_ids(db, match, params, nullptr); },
      block_size);
}

void warm_stock_search(const platform::Database& db) {
  // A letter most pinyin codes hold and a character of many names; the rows are not kept.
  for (const auto& [column, text] :
       {std::pair{StockColumn::PinyinCode, QStringLiteral("J")}, std::pair{StockColumn::Name, QStringLiteral("试")}}) {
    const FoundStock found = search_found_stock(db, column, text);
    if (found.size() > 0) found.line(0);
  }
}

FoundStock::FoundStock(const platform::Database& db, std::vector<qint64> stock_ids, int block_size)
    : rows_(stock_texts(db, block_size), std::move(stock_ids)) {}

FoundStock::FoundStock(const platform::Database& db, platform::TextTable first_rows, int size,
                       std::function<std::vector<qint64>()> all_ids, int block_size)
    : rows_(stock_texts(db, block_size), std::move(first_rows), size, std::move(all_ids)) {}

StockLine FoundStock::line(int row) const {
  const platform::BlockTexts::Place place = rows_.at(row);
  return place.table ? stock_line_at(*place.table, place.row) : StockLine{};
}

std::vector<StockLine> stock_expiring(const platform::Database& db, const movements::ExpiryCondition& when, bool* ok) {
  const FoundStock found = stock_expiring_found(db, when, ok);
  std::vector<StockLine> lines;
  lines.reserve(size_t(found.size()));
  for (int i = 0; i < found.size(); ++i) lines.push_back(found.line(i));
  return lines;
}

FoundStock stock_expiring_found(const platform::Database& db, const movements::ExpiryCondition& when, bool* ok) {
  // Keys along the expiry index, texts by blocks as for the search.
  const QString keys_sql = QStringLiteral(
      "SELECT s.库存ID FROM 库存表 s CROSS JOIN 试剂信息表 r WHERE s.试剂ID = r.试剂ID AND %1 ORDER BY s.有效期, s.库存ID");
  const auto key = [](const platform::Row& r) { return r.integer(0); };
  return FoundStock(db, db.rows_of<qint64>(keys_sql.arg(when.sql), when.params, key, ok));
}

std::optional<QDateTime> receipt_date(const platform::Database& db, qint64 movement_id) {
  const QDateTime t =
      platform::date_time_from_sql(db.scalar(QStringLiteral("SELECT 登记日期 FROM 试剂变动 WHERE 变动ID = ?"), {movement_id}));
  if (!t.isValid()) return std::nullopt;
  return t;
}

std::vector<core::NamedRow> issue_named_rows(const IssueLine& line) {
  // The department by its key where the page has one: a department renamed since is no deleted one.
  const QVariant department = line.department_id > 0 ? QVariant(line.department_id) : QVariant(line.department);
  return {{schema::Target::Department, department, line.department},
          {schema::Target::Person, line.person, line.person},
          {schema::Target::Maker, line.maker_id.toLongLong(), line.maker_name}};
}

IssueResult issue_stock(platform::Database& db, const IssueLine& line, const std::optional<QString>& log_event,
                        bool names_checked) {
  return movements::write_draw_movement(
      db, {kIssueColumns, issue_values(line), line.inbound_id, line.quantity, QStringLiteral("试剂出库"), log_event,
           names_checked ? std::vector<core::NamedRow>{} : issue_named_rows(line), QStringLiteral("出库")});
}

std::vector<SlipLine> slip_lines(const platform::Database& db, const QString& slip_number, bool* ok) {
  return lines(db, QStringLiteral("v.单号 = ?"), {slip_number}, ok);
}

std::vector<SlipLine> period_lines(const platform::Database& db, movements::MovementKind kind, int year, int month,
                                   bool* ok) {
  const platform::Period p = platform::period_of(year, month);
  return lines(db, QStringLiteral("v.变动标志 = ? AND v.登记日期 >= ? AND v.登记日期 < ?"),
               {movements::movement_flag(kind), p.from_text(), p.until_text()}, ok);
}

std::vector<SlipLine> organisation_lines(const platform::Database& db, movements::MovementKind kind,
                                         SlipOrganisation organisation, const QString& text, int year, int month,
                                         bool* ok) {
  const platform::Period p = platform::period_of(year, month);
  return lines(db,
               QStringLiteral("v.变动标志 = ? AND v.登记日期 >= ? AND v.登记日期 < ? AND v.") +
                   organisation_column(organisation) + QStringLiteral(" = ?"),
               {movements::movement_flag(kind), p.from_text(), p.until_text(), text}, ok);
}

std::vector<int> movement_years(const platform::Database& db, movements::MovementKind kind, bool* ok) {
  return platform::years_holding(db, movement_dates(kind), ok);
}

std::vector<int> movement_months(const platform::Database& db, movements::MovementKind kind, int year, bool* ok) {
  return platform::months_holding(db, movement_dates(kind), year, ok);
}

std::vector<QString> month_leaves(const platform::Database& db, movements::MovementKind kind,
                                  SlipOrganisation organisation, int year, int month, bool* ok) {
  const QString column = organisation_column(organisation);
  const platform::Period p = platform::period_of(year, month);
  std::vector<QString> leaves;
  const bool read = db.for_each_row(
      QStringLiteral("SELECT %1 FROM 试剂变动 WHERE 变动标志 = ? AND 登记日期 >= ? AND 登记日期 < ? "
                     "GROUP BY %1 ORDER BY %1")
          .arg(column),
      {movements::movement_flag(kind), p.from_text(), p.until_text()}, [&](const platform::Row& row) { leaves.push_back(row.text(0)); });
  if (ok) *ok = read;
  if (!read) leaves.clear();
  // Slip numbers in their own order; departments, persons and reasons in pinyin order.
  if (organisation != SlipOrganisation::SlipNumber) platform::sort_names_by_pinyin(leaves);
  return leaves;
}

}  // namespace issuing
