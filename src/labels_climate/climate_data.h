#pragma once
// Record points (记录点名称) and their daily temperature readings (记录数据表): one row per point
// and day, names unique within a department.
#include <QDate>
#include <QString>
#include <optional>
#include <vector>

namespace platform {
class Database;
}

namespace labels_climate {

inline constexpr int kPointNameWidth = 30;
inline constexpr int kReadingTextWidth = 10;
// 记录数据表.类型 of every reading row.
inline const QString kTemperatureKind = QStringLiteral("温度");

struct RecordPoint {
  int id = 0;
  int department_id = 0;
  QString name;
  QString department_name;  // 内容 of the department row; empty when it is gone
};

enum class PointStatus {
  Done,
  Empty,        // no name
  Duplicate,    // the department already has a point of that name
  TooLong,      // longer than the name column; nothing written
  NotFound,     // no such point in that department
  Deleted,      // the department or person was deleted meanwhile (refusal names it); nothing written
  QueryFailed,  // the check could not be made; nothing written
  WriteFailed,
};

struct PointAdded {
  PointStatus status = PointStatus::WriteFailed;
  int id = 0;
  QString refusal{};  // Deleted: what the keeper is told
};

// The department's and person's names are the window's, to name one deleted meanwhile.
PointAdded add_record_point(platform::Database& db, int department_id, const QString& name, int person_id,
                            const QString& department_name = {}, const QString& person_name = {});
// Renames a point of the department; the point's own row counts as a duplicate of its unchanged name.
PointStatus rename_record_point(platform::Database& db, int point_id, int department_id, const QString& name);

std::optional<RecordPoint> record_point(const platform::Database& db, int point_id);
// Every point with its department, or one department's points: by department, then point, both
// names in pinyin order. The lists of this module set *ok (when given) to whether their read ran
// to its end.
std::vector<RecordPoint> all_record_points(const platform::Database& db, bool* ok = nullptr);
std::vector<RecordPoint> department_record_points(const platform::Database& db, int department_id, bool* ok = nullptr);

struct Reading {
  int id = 0;
  int point_id = 0;
  int department_id = 0;
  QDate day;
  QString unit, recorder;
  QString c1, c2, d1, d2;
  QString point_name;  // filled by the month listing
};

// The first row of the point, department and day; nullopt when there is none or the query failed
// (*ok false).
std::optional<Reading> day_reading(const platform::Database& db, int point_id, int department_id, const QDate& day,
                                   bool* ok = nullptr);

enum class ReadingStatus {
  Done,
  TooLong,
  NotFound,
  DayTaken,  // the point already has its row of that day (id says which); nothing written
  Deleted,   // the recorder was deleted meanwhile (refusal names him); nothing written
  WriteFailed,
};
struct ReadingSaved {
  ReadingStatus status = ReadingStatus::WriteFailed;
  int id = 0;
  QString refusal{};  // Deleted: what the keeper is told
};
// Inserts the row of reading.point_id, department_id and day, unless the point has that day's row
// or its recorder was deleted meanwhile.
ReadingSaved insert_reading(platform::Database& db, const Reading& reading);
// Rewrites row reading.id, which must belong to reading.department_id; a recorder newly chosen and
// deleted meanwhile is refused (Deleted).
ReadingSaved update_reading(platform::Database& db, const Reading& reading);

// The tree's levels: departments that have readings (key, 内容), then a department's years,
// a year's months and a month's points (key, name); names in pinyin order.
struct TreeEntry {
  int number = 0;
  QString text;
};
std::vector<TreeEntry> reading_departments(const platform::Database& db, bool* ok = nullptr);
std::vector<int> reading_years(const platform::Database& db, int department_id, bool* ok = nullptr);
std::vector<int> reading_months(const platform::Database& db, int department_id, int year, bool* ok = nullptr);
std::vector<TreeEntry> reading_points(const platform::Database& db, int department_id, int year, int month,
                                      bool* ok = nullptr);

// A department's readings of one month, by day (then key), all points or one (point_id > 0).
std::vector<Reading> month_readings(const platform::Database& db, int department_id, int year, int month,
                                    int point_id = 0, bool* ok = nullptr);

}  // namespace labels_climate
