/*
 * Stores record points and their daily temperature readings, and reads them back for the menu, the
 * tree and the month grid. A write checks its texts first, then opens a transaction, makes its
 * remaining checks inside it and commits last, so a refused write returns its status before the
 * commit. Reads turn rows into structs through small mapping functions that go by column position,
 * so a SELECT list and its mapper have to change together. Point names are put in pinyin order
 * after the query, since the SQL itself sorts by key.
 */
#include "labels_climate/climate_data.h"

#include "core/named_rows.h"
#include "core/write_access.h"
#include "platform/database.h"
#include "platform/period.h"
#include "platform/pinyin.h"
#include "platform/time_walk.h"
#include "schema/tables.h"
#include "schema/vocabulary.h"

namespace labels_climate {
namespace {

// Table names for the column width checks; the SQL texts below spell the same names out
// themselves.
const QString kPoints = QStringLiteral("记录点名称");
const QString kReadings = QStringLiteral("记录数据表");

// The department's reading days, walked through the index on department and day.
platform::TimeColumn reading_days(int department_id) {
  return {QStringLiteral("记录数据表"), QStringLiteral("记录日期"), QStringLiteral("部门ID = ?"), {department_id}};
}

// Returns nullopt when the count could not be read, so a failed query is not taken for "no
// duplicate". COUNT(*) yields one row even when nothing matches, which is why an empty result is
// treated as a failure too.
std::optional<int> duplicate_count(const platform::Database& db, int department_id, const QString& name) {
  const platform::ResultSet rs =
      db.query(QStringLiteral("SELECT COUNT(*) FROM 记录点名称 WHERE 名称 = ? AND 部门ID = ?"), {name, department_id});
  if (!rs.ok() || rs.empty()) return std::nullopt;
  return int(rs.integer(0, 0));
}

// Positions follow the SELECT in points_where: key, department key, name, department text.
RecordPoint point_of(const platform::Row& row) {
  return {int(row.integer(0)), int(row.integer(1)), row.text(2), row.text(3)};
}

// The text of `where` is joined into the SQL, so values must go through `params`. The department
// category is bound ahead of them because its placeholder stands in the join, before those in
// `where`. That condition sits in ON rather than WHERE, so a point whose department row is gone
// still comes back, with an empty department name.
std::vector<RecordPoint> points_where(const platform::Database& db, const QString& where, const QVariantList& params,
                                      bool* ok = nullptr) {
  // `where` is one of this file's fixed fragments.
  std::vector<RecordPoint> points =
      db.rows_of<RecordPoint>(QStringLiteral("SELECT p.ID, p.部门ID, p.名称, d.内容 FROM 记录点名称 p "
                                             "LEFT JOIN 试剂基础设置 d ON d.试剂基础设置ID = p.部门ID AND d.FID = ? ") +
                                  where + QStringLiteral(" ORDER BY p.部门ID, p.ID"),
                              QVariantList{schema::category_fid(schema::kDepartments)} + params, point_of, ok);
  // By department, then by name, both in pinyin order (the sort keeps the order of equals).
  platform::sort_by_pinyin(points, [](const RecordPoint& p) { return p.name; });
  // The later sort is the leading one. From (B,a), (A,b), (A,a) the sort by name gives (B,a),
  // (A,a), (A,b), and this one gives (A,a), (A,b), (B,a).
  platform::sort_by_pinyin(points, [](const RecordPoint& p) { return p.department_name; });
  return points;
}

// Ten values in the column order that both the INSERT and the UPDATE spell out; a column added
// here has to be added at the same place in both statements. The kind is a constant, not a field
// of Reading.
QVariantList reading_values(const Reading& r) {
  return {r.point_id, r.department_id, platform::sql_date(r.day), r.unit, r.recorder, kTemperatureKind,
          r.c1,       r.c2,            r.d1,                      r.d2};
}

// Columns and values are paired by position, so both lists must keep the same order.
bool reading_fits(const Reading& r) {
  return schema::texts_fit(kReadings,
                           {QStringLiteral("单位"), QStringLiteral("记录人"), QStringLiteral("C1"), QStringLiteral("C2"),
                            QStringLiteral("D1"), QStringLiteral("D2")},
                           {r.unit, r.recorder, r.c1, r.c2, r.d1, r.d2});
}

// Reads positions 0 to 9 in the order of kReadingColumns.
Reading reading_of(const platform::Row& row) {
  Reading r;
  r.id = int(row.integer(0));
  r.point_id = int(row.integer(1));
  r.department_id = int(row.integer(2));
  r.day = platform::date_from_sql(row.value(3));
  r.unit = row.text(4);
  r.recorder = row.text(5);
  r.c1 = row.text(6);
  r.c2 = row.text(7);
  r.d1 = row.text(8);
  r.d2 = row.text(9);
  // The eleventh column is there for month_readings, which adds the point's name; day_reading
  // selects ten, and point_name stays empty.
  if (row.size() > 10) r.point_name = row.text(10);
  return r;
}

// The columns carry the alias r, so a query using them has to name 记录数据表 as r.
const QString kReadingColumns = QStringLiteral("r.ID, r.记录名称ID, r.部门ID, r.记录日期, r.单位, r.记录人, r.C1, r.C2, r.D1, r.D2");

}  // namespace

PointAdded add_record_point(platform::Database& db, int department_id, const QString& name, int person_id,
                            const QString& department_name, const QString& person_name) {
  if (name.isEmpty()) return {PointStatus::Empty, 0};
  if (!schema::texts_fit(kPoints, {QStringLiteral("名称")}, {name})) return {PointStatus::TooLong, 0};
  // Opened before the duplicate count, so that the count, the check for deleted rows and the
  // insert belong to one transaction.
  platform::Transaction tx(db, core::acting_user());
  if (!tx.active()) return {PointStatus::WriteFailed, 0};
  const std::optional<int> count = duplicate_count(db, department_id, name);
  if (!count) return {PointStatus::QueryFailed, 0};
  if (*count > 0) return {PointStatus::Duplicate, 0};
  // Two outcomes have to be told apart: ok is false when the check itself failed, while a refusal
  // text means a named row is gone.
  const core::NamedRowsCheck named = core::check_named_rows(
      db,
      {{schema::Target::Department, department_id, department_name}, {schema::Target::Person, person_id, person_name}},
      QStringLiteral("添加记录点"));
  if (!named.ok) return {PointStatus::QueryFailed, 0};
  if (!named.refusal.isEmpty()) return {PointStatus::Deleted, 0, named.refusal};
  const qint64 id = db.insert(QStringLiteral("INSERT INTO 记录点名称 (部门ID, 名称, 责任人ID) VALUES (?, ?, ?)"),
                              {department_id, name, person_id});
  // A negative id means the insert failed, and the commit is then not tried. Done is reported
  // after a successful commit, not after the insert.
  if (id < 0 || !tx.commit()) return {PointStatus::WriteFailed, 0};
  return {PointStatus::Done, int(id)};
}

PointStatus rename_record_point(platform::Database& db, int point_id, int department_id, const QString& name) {
  if (name.isEmpty()) return PointStatus::Empty;
  if (!schema::texts_fit(kPoints, {QStringLiteral("名称")}, {name})) return PointStatus::TooLong;
  platform::Transaction tx(db, core::acting_user());
  if (!tx.active()) return PointStatus::WriteFailed;
  const std::optional<int> count = duplicate_count(db, department_id, name);
  if (!count) return PointStatus::QueryFailed;
  if (*count > 0) return PointStatus::Duplicate;
  if (!db.exec(QStringLiteral("UPDATE 记录点名称 SET 名称 = ? WHERE ID = ? AND 部门ID = ?"),
               {name, point_id, department_id}))
    return PointStatus::WriteFailed;
  // The WHERE names the point and its department, so a point that belongs to another department
  // changes no row and ends here, uncommitted.
  if (db.changes() != 1) return PointStatus::NotFound;
  return tx.commit() ? PointStatus::Done : PointStatus::WriteFailed;
}

// No ok flag is passed on, so a failed read and an unknown key both give nullopt.
std::optional<RecordPoint> record_point(const platform::Database& db, int point_id) {
  const std::vector<RecordPoint> points = points_where(db, QStringLiteral("WHERE p.ID = ?"), {point_id});
  if (points.empty()) return std::nullopt;
  return points.front();
}

std::vector<RecordPoint> all_record_points(const platform::Database& db, bool* ok) {
  // Points whose department row is gone have no department text to list them under.
  return points_where(db, QStringLiteral("WHERE d.试剂基础设置ID IS NOT NULL"), {}, ok);
}

std::vector<RecordPoint> department_record_points(const platform::Database& db, int department_id, bool* ok) {
  // Unlike all_record_points, this keeps the points even when the department row is gone.
  return points_where(db, QStringLiteral("WHERE p.部门ID = ?"), {department_id}, ok);
}

std::optional<Reading> day_reading(const platform::Database& db, int point_id, int department_id, const QDate& day,
                                   bool* ok) {
  std::vector<Reading> rows = db.rows_of<Reading>(
      QStringLiteral("SELECT ") + kReadingColumns +
          QStringLiteral(" FROM 记录数据表 r WHERE r.部门ID = ? AND r.记录名称ID = ? AND r.记录日期 = ? "
                         "ORDER BY r.ID LIMIT 1"),
      {department_id, point_id, platform::sql_date(day)}, reading_of, ok);
  if (rows.empty()) return std::nullopt;
  return rows.front();
}

ReadingSaved insert_reading(platform::Database& db, const Reading& reading) {
  if (!reading_fits(reading)) return {ReadingStatus::TooLong, 0};
  platform::Transaction tx(db, core::acting_user());
  if (!tx.active()) return {ReadingStatus::WriteFailed, 0};
  // Another window may have saved the day since this one read it.
  const QVariant taken =
      db.scalar(QStringLiteral("SELECT ID FROM 记录数据表 WHERE 记录名称ID = ? AND 记录日期 = ? ORDER BY ID LIMIT 1"),
                {reading.point_id, platform::sql_date(reading.day)});
  // The lookup goes by point and day without the department, so a row stored under another
  // department takes the day as well. With several such rows the lowest ID is handed back.
  if (taken.isValid() && !taken.isNull()) return {ReadingStatus::DayTaken, taken.toInt()};
  // A reading keeps its recorder as text, so the same string serves as the key and as the name to
  // show.
  const core::NamedRowsCheck named = core::check_named_rows(
      db, {{schema::Target::Person, reading.recorder, reading.recorder}}, QStringLiteral("保存温度记录"));
  if (!named.ok) return {ReadingStatus::WriteFailed, 0};
  if (!named.refusal.isEmpty()) return {ReadingStatus::Deleted, 0, named.refusal};
  const qint64 id = db.insert(QStringLiteral("INSERT INTO 记录数据表 (记录名称ID, 部门ID, 记录日期, 单位, 记录人, 类型, "
                                             "C1, C2, D1, D2) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                              reading_values(reading));
  if (id < 0 || !tx.commit()) return {ReadingStatus::WriteFailed, 0};
  return {ReadingStatus::Done, int(id)};
}

ReadingSaved update_reading(platform::Database& db, const Reading& reading) {
  if (!reading_fits(reading)) return {ReadingStatus::TooLong, 0};
  QVariantList params = reading_values(reading);
  // These two fill the WHERE placeholders after the ten of SET. The department is thus bound both
  // as new value and as condition, so an update cannot move a reading to another department.
  params << reading.id << reading.department_id;
  platform::Transaction tx(db, core::acting_user());
  if (!tx.active()) return {ReadingStatus::WriteFailed, 0};
  // A recorder newly chosen may have been deleted since the window listed him.
  const platform::ResultSet stored = db.query(
      QStringLiteral("SELECT 记录人 FROM 记录数据表 WHERE ID = ? AND 部门ID = ?"), {reading.id, reading.department_id});
  if (!stored.ok()) return {ReadingStatus::WriteFailed, 0};
  if (stored.empty()) return {ReadingStatus::NotFound, 0};
  // The stored recorder goes along for comparison: a reading whose recorder is left as it was can
  // still be saved after that person was deleted.
  const core::NamedRowsCheck named =
      core::check_changed_rows(db, {{{schema::Target::Person, reading.recorder, reading.recorder}, stored.text(0, 0)}},
                               QStringLiteral("保存温度记录"));
  if (!named.ok) return {ReadingStatus::WriteFailed, 0};
  if (!named.refusal.isEmpty()) return {ReadingStatus::Deleted, 0, named.refusal};
  if (!db.exec(QStringLiteral("UPDATE 记录数据表 SET 记录名称ID = ?, 部门ID = ?, 记录日期 = ?, 单位 = ?, 记录人 = ?, "
                              "类型 = ?, C1 = ?, C2 = ?, D1 = ?, D2 = ? WHERE ID = ? AND 部门ID = ?"),
               params))
    return {ReadingStatus::WriteFailed, 0};
  if (db.changes() != 1) return {ReadingStatus::NotFound, 0};
  if (!tx.commit()) return {ReadingStatus::WriteFailed, 0};
  return {ReadingStatus::Done, reading.id};
}

// The IN subquery lists a department once however many readings it has. The order is the stored
// 序号, with the key deciding between equals.
std::vector<TreeEntry> reading_departments(const platform::Database& db, bool* ok) {
  return db.rows_of<TreeEntry>(
      QStringLiteral("SELECT 试剂基础设置ID, 内容 FROM 试剂基础设置 WHERE FID = ? AND 试剂基础设置ID IN "
                     "(SELECT 部门ID FROM 记录数据表) ORDER BY 序号, 试剂基础设置ID"),
      {schema::category_fid(schema::kDepartments)},
      [](const platform::Row& row) {
        return TreeEntry{int(row.integer(0)), row.text(1)};
      },
      ok);
}

// Years and months step from one first day to the next through the index on department and
// day, instead of grouping every reading.
std::vector<int> reading_years(const platform::Database& db, int department_id, bool* ok) {
  return platform::years_holding(db, reading_days(department_id), ok);
}

std::vector<int> reading_months(const platform::Database& db, int department_id, int year, bool* ok) {
  return platform::months_holding(db, reading_days(department_id), year, ok);
}

std::vector<TreeEntry> reading_points(const platform::Database& db, int department_id, int year, int month, bool* ok) {
  // The month is a half-open range: for 2024 and 3 it runs from the first of March up to, but not
  // including, the first of April.
  const platform::Period p = platform::period_of(year, month);
  std::vector<TreeEntry> points = db.rows_of<TreeEntry>(
      QStringLiteral("SELECT ID, 名称 FROM 记录点名称 WHERE ID IN (SELECT 记录名称ID FROM 记录数据表 "
                     "WHERE 部门ID = ? AND 记录日期 >= ? AND 记录日期 < ?) ORDER BY ID"),
      {department_id, p.from_text(), p.until_text()},
      [](const platform::Row& row) {
        return TreeEntry{int(row.integer(0)), row.text(1)};
      },
      ok);
  // The query's order by ID gives points of equal name a fixed order, which the sort keeps.
  platform::sort_by_pinyin(points, [](const TreeEntry& point) { return point.text; });
  return points;
}

// The left join keeps readings whose point row is gone; they come back with an empty point name.
std::vector<Reading> month_readings(const platform::Database& db, int department_id, int year, int month, int point_id,
                                    bool* ok) {
  const platform::Period p = platform::period_of(year, month);
  QVariantList params{department_id, p.from_text(), p.until_text()};
  QString sql = QStringLiteral("SELECT ") + kReadingColumns +
                QStringLiteral(", p.名称 FROM 记录数据表 r LEFT JOIN 记录点名称 p ON p.ID = r.记录名称ID "
                               "WHERE r.部门ID = ? AND r.记录日期 >= ? AND r.记录日期 < ?");
  // The condition and its value are added together, which keeps the placeholders and parameters in
  // step; 0 leaves all points in.
  if (point_id > 0) {
    sql += QStringLiteral(" AND r.记录名称ID = ?");
    params << point_id;
  }
  // Has to be appended last, because the optional point condition still belongs to the WHERE part.
  sql += QStringLiteral(" ORDER BY r.记录日期, r.ID");
  return db.rows_of<Reading>(sql, params, reading_of, ok);
}

}  // namespace labels_climate
