/*
 * Looks into the database's own catalogue for tests, on PostgreSQL and SQLite alike, and changes
 * it where a test needs an older or a failing database. The queries return names in the schema's
 * spelling, so one expectation serves both engines. The mismatch functions work the movement
 * totals out again from the movements and return an empty text when the kept ones agree. The
 * remaining functions set the schema version, make the connection read-only or add triggers that
 * refuse rows, and report failure by returning false.
 */
#include "support/catalogue.h"

#include <map>
#include <utility>
#include <vector>

#include "platform/database.h"
#include "platform/texts.h"
#include "schema/schema.h"
#include "schema/tables.h"

namespace testing_support {
namespace {

// PostgreSQL folds unquoted names to lower case, so a name is matched without regard to case and
// given back as the schema writes it. A name the schema does not know comes back unchanged, so a
// stray column still shows up in a comparison.
QString schema_column(const QString& table, const QString& name) {
  if (const schema::Table* t = schema::find_table(table))
    for (const schema::Column& c : t->columns)
      if (name.compare(QString::fromUtf8(c.name), Qt::CaseInsensitive) == 0) return QString::fromUtf8(c.name);
  return name;
}

// Does for index names what schema_column does for columns.
QString schema_index(const QString& name) {
  for (const schema::Index& i : schema::indexes())
    if (name.compare(QString::fromUtf8(i.name), Qt::CaseInsensitive) == 0) return QString::fromUtf8(i.name);
  return name;
}

QStringList first_column(const platform::ResultSet& rs) {
  QStringList out;
  for (int i = 0; i < rs.size(); ++i) out << rs.text(i, 0);
  return out;
}

}  // namespace

// On PostgreSQL the schema version sits in a table of its own, which is left out of the count.
// SQLite keeps it in user_version, so there only the engine's own tables are excluded.
int program_table_count(const platform::Database& db) {
  if (db.is_postgresql())
    return int(db.scalar(QStringLiteral("SELECT count(*) FROM pg_catalog.pg_tables WHERE schemaname = current_schema() "
                                        "AND tablename <> ?"),
                         {QStringLiteral("数据库版本")})
                   .toLongLong());
  return int(db.scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'"))
                 .toLongLong());
}

// Columns come in table order on both engines, so a test can compare the sequence too.
QStringList table_columns(const platform::Database& db, const QString& table) {
  QStringList names =
      db.is_postgresql()
          ? first_column(db.query(QStringLiteral("SELECT column_name FROM information_schema.columns WHERE "
                                                 "table_schema = current_schema() AND lower(CAST(table_name AS text)) = lower(?) "
                                                 "ORDER BY ordinal_position"),
                                  {table}))
          : first_column(db.query(QStringLiteral("SELECT name FROM pragma_table_info(?) ORDER BY cid"), {table}));
  for (QString& n : names) n = schema_column(table, n);
  return names;
}

// Leaves out the indexes the engine makes for keys: PostgreSQL names those of primary keys with
// _pkey at the end, and SQLite stores no SQL text for its automatic ones.
QStringList index_names(const platform::Database& db) {
  QStringList names =
      db.is_postgresql()
          ? first_column(db.query(QStringLiteral("SELECT indexname FROM pg_catalog.pg_indexes WHERE schemaname = current_schema() "
                                                 "AND indexname NOT LIKE '%\\_pkey' ESCAPE '\\'")))
          : first_column(db.query(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL")));
  for (QString& n : names) n = schema_index(n);
  return names;
}

// Gives the first column and its collation for each index of the table, in the form "column
// NOCASE" or "column BINARY".
QStringList index_leading_columns(const platform::Database& db, const QString& table) {
  QStringList out;
  if (db.is_postgresql()) {
    // indkey and indcollation count from 0. The LEFT JOIN keeps columns that have no collation,
    // such as integers; they come out as BINARY below.
    const auto rs = db.query(QStringLiteral(
        "SELECT a.attname, co.collname FROM pg_catalog.pg_index x "
        "JOIN pg_catalog.pg_attribute a ON a.attrelid = x.indrelid AND a.attnum = x.indkey[0] "
        "LEFT JOIN pg_catalog.pg_collation co ON co.oid = x.indcollation[0] "
        "WHERE x.indrelid = CAST(CAST(? AS text) AS regclass)"),
        {table});
    for (int i = 0; i < rs.size(); ++i)
      out << schema_column(table, rs.text(i, 0)) + QLatin1Char(' ') +
                 (rs.text(i, 1) == QLatin1String("nocase") ? QStringLiteral("NOCASE") : QStringLiteral("BINARY"));
    return out;
  }
  const auto list = db.query(QStringLiteral("SELECT name FROM pragma_index_list(?)"), {table});
  for (int i = 0; i < list.size(); ++i) {
    // seqno 0 is the leading column; xinfo is asked because it also tells the collation.
    const auto info = db.query(QStringLiteral("SELECT name, coll FROM pragma_index_xinfo(?) WHERE seqno = 0"),
                               {list.text(i, 0)});
    if (info.size() == 1) out << info.text(0, 0) + QLatin1Char(' ') + info.text(0, 1).toUpper();
  }
  return out;
}

bool set_schema_version(platform::Database& db, int version) {
  if (db.is_postgresql()) return db.exec(QStringLiteral("UPDATE 数据库版本 SET 版本 = ?"), {version});
  return db.exec(QStringLiteral("PRAGMA user_version = %1").arg(version));
}

// Turns a database of the latest schema into one whose movement totals stand as at the version
// given. The triggers go first, since they would go on writing to tables dropped below. The
// version is set last, so a step that fails returns false with the old number still in place.
bool take_totals_back_to(platform::Database& db, int version) {
  // On PostgreSQL dropping the function with CASCADE takes its triggers along; on SQLite each
  // trigger is dropped by name. IF EXISTS stands where one may be absent.
  const QStringList drops =
      db.is_postgresql()
          ? QStringList{QStringLiteral("DROP FUNCTION 试剂变动_计总 CASCADE"),
                        QStringLiteral("DROP FUNCTION IF EXISTS 试剂变动_清空 CASCADE")}
          : QStringList{QStringLiteral("DROP TRIGGER 试剂变动_计入"), QStringLiteral("DROP TRIGGER 试剂变动_计出"),
                        QStringLiteral("DROP TRIGGER 试剂变动_计改"),
                        QStringLiteral("DROP TRIGGER IF EXISTS 试剂变动_键重"),
                        QStringLiteral("DROP TRIGGER IF EXISTS 试剂变动_改键重")};
  for (const QString& sql : drops)
    if (!db.exec(sql)) return false;
  for (const schema::Table& t : schema::tables()) {
    const QString table = QString::fromUtf8(t.name);
    // Compares whether the table belongs to the latest schema and to the older one: only in the
    // latest means drop, only in the older means create, and in both means leave alone.
    const bool now = schema::table_at(t, schema::latest_version()), then = schema::table_at(t, version);
    if (now && !then && !db.exec(QStringLiteral("DROP TABLE ") + table)) return false;
    if (then && !now) {
      QStringList columns;
      for (const schema::Column& c : t.columns)
        columns << schema::column_definition_sql(table, QString::fromUtf8(c.name), db.engine());
      if (!db.exec(QStringLiteral("CREATE TABLE %1 (%2)").arg(table, columns.join(QStringLiteral(", "))))) return false;
    }
  }
  return set_schema_version(db, version);
}

// Compares the three kept totals tables with sums made afresh from the movements. An empty result
// means they agree; otherwise both sides are printed for each table that differs.
QString movement_totals_mismatch(const platform::Database& db) {
  // Whole millionths of a yuan, summed line by line.
  const QString value = schema::movement_value_sql();
  // columns are the key as the totals table names it, key the same thing computed from a movement.
  // NULLs become an empty text or 0, and a date of 2017-03-11 falls into month 2017-03.
  const struct {
    const char* table;
    const char* columns;
    const char* key;
  } totals[] = {{"试剂变动月计", "变动标志, 月份", "COALESCE(变动标志, ''), COALESCE(SUBSTR(登记日期, 1, 7), '')"},
                {"试剂变动总计", "变动标志, 试剂ID", "COALESCE(变动标志, ''), COALESCE(试剂ID, 0)"},
                {"变动部门月计", "变动标志, 月份, 认领部门",
                 "COALESCE(变动标志, ''), COALESCE(SUBSTR(登记日期, 1, 7), ''), COALESCE(认领部门, '')"}};
  QString out;
  for (const auto& t : totals) {
    // Writes a result as one line per row with cells parted by bars. A failed query leaves its
    // error in the text.
    const auto rows = [&](const QString& sql) {
      QStringList lines;
      const bool ok = db.for_each_row(sql, {}, [&](const platform::Row& r) {
        QStringList cells;
        for (int i = 0; i < r.size(); ++i) cells << r.text(i);
        lines << cells.join(QLatin1Char('|'));
      });
      if (!ok) lines << QStringLiteral("query failed: ") + db.last_error();
      return lines.join(QLatin1Char('\n'));
    };
    // A kept row whose count has gone back to 0 is skipped, since grouping the movements yields no
    // group for it.
    const QString kept = rows(QStringLiteral("SELECT %1, 金额, 笔数 FROM %2 WHERE 笔数 <> 0 ORDER BY %1")
                                  .arg(QString::fromUtf8(t.columns), QString::fromUtf8(t.table)));
    const QString summed =
        rows(QStringLiteral("SELECT %1, CAST(SUM(%2) AS BIGINT), COUNT(*) FROM 试剂变动 GROUP BY %1 ORDER BY %1")
                 .arg(QString::fromUtf8(t.key), value));
    if (kept != summed)
      out += QString::fromUtf8(t.table) + QStringLiteral(" kept:\n") + kept + QStringLiteral("\nsummed:\n") + summed +
             QLatin1Char('\n');
  }
  // An older schema has no edge columns, so the edges are compared only where the column exists.
  if (schema::column_exists(db, QStringLiteral("试剂变动总计"), QStringLiteral("末次日期")))
    out += movement_edges_mismatch(db);
  return out;
}

// Checks the first and last dates, the newest movement and the last day's quantity that are kept
// for each kind and reagent. The edges are worked out in C++ from plain rows, so the comparison
// does not lean on the SQL that keeps them.
QString movement_edges_mismatch(const platform::Database& db) {
  // Each kind's edges worked out here from every movement of that kind and reagent.
  struct Edges {
    QString first, last;
    qint64 newest = 0;
    QString newest_date;
    // Tells whether newest came from a dated movement; once it did, undated ones no longer
    // compete.
    bool newest_dated = false;
    std::vector<std::pair<QString, double>> dated;
  };
  std::map<std::pair<QString, qint64>, Edges> all;
  const bool read = db.for_each_row(
      QStringLiteral("SELECT 变动ID, 变动标志, 试剂ID, 登记日期, 数量 FROM 试剂变动 WHERE 变动标志 IS NOT NULL AND "
                     "试剂ID IS NOT NULL"),
      {}, [&](const platform::Row& r) {
        Edges& e = all[{r.text(1), r.integer(2)}];
        const qint64 id = r.integer(0);
        const QString day = r.value(3).isNull() ? QString() : r.text(3);
        if (!day.isNull()) {
          // The dates are compared as text, which follows time as long as they are written year
          // first with fixed widths.
          if (e.first.isNull() || day < e.first) e.first = day;
          if (e.last.isNull() || day > e.last) e.last = day;
          e.dated.emplace_back(day, r.number(4));
          // The latest date wins and the higher ID settles a tie: ID 5 of 2017-03-11 beats ID 7 of
          // 2017-03-10.
          if (!e.newest_dated || day > e.newest_date || (day == e.newest_date && id > e.newest)) {
            e.newest = id;
            e.newest_date = day;
            e.newest_dated = true;
          }
        } else if (!e.newest_dated && id > e.newest) {
          // As long as no dated movement was seen, the highest ID stands in as the newest.
          e.newest = id;
        }
      });
  if (!read) return QStringLiteral("query failed: ") + db.last_error();
  QStringList summed;
  for (const auto& [key, e] : all) {
    // Sums the quantities later than midnight of the last day, in millionths. With the last
    // movement at 09:30 on 2017-03-11, one stamped 00:00:00 that day adds nothing.
    qint64 last_day = 0;
    const QString midnight = e.last.left(10) + QStringLiteral(" 00:00:00");
    for (const auto& [day, quantity] : e.dated)
      if (!e.last.isNull() && day > midnight) last_day += platform::to_millionths(quantity);
    summed << QStringLiteral("%1|%2|%3|%4|%5|%6")
                  .arg(key.first)
                  .arg(key.second)
                  .arg(e.first, e.last)
                  .arg(e.newest)
                  .arg(last_day);
  }
  QStringList kept;
  // The EXISTS leaves out totals kept under an empty kind or reagent 0 for movements with NULL
  // there, since the first query passes over those movements as well.
  db.for_each_row(
      QStringLiteral("SELECT 变动标志, 试剂ID, 首次日期, 末次日期, 末次ID, 末日数量 FROM 试剂变动总计 "
                     "WHERE 笔数 <> 0 AND EXISTS (SELECT 1 FROM 试剂变动 v WHERE v.变动标志 = 试剂变动总计.变动标志 "
                     "AND v.试剂ID = 试剂变动总计.试剂ID)"),
      {}, [&](const platform::Row& r) {
        kept << QStringLiteral("%1|%2|%3|%4|%5|%6")
                    .arg(r.text(0))
                    .arg(r.integer(1))
                    .arg(r.text(2), r.text(3))
                    .arg(r.integer(4))
                    .arg(r.integer(5));
      });
  // The map's order and the database's need not agree, so both sides are sorted before they are
  // compared.
  summed.sort();
  kept.sort();
  if (kept == summed) return {};
  return QStringLiteral("试剂变动总计 edges kept:\n") + kept.join(QLatin1Char('\n')) +
         QStringLiteral("\nworked out:\n") + summed.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

// Gives the trigger definitions as one text, so that two databases can be compared. On PostgreSQL
// a definition only names its function, so the function's body is added.
QString movement_triggers(const platform::Database& db) {
  if (db.is_postgresql())
    return joined_texts(db, QStringLiteral("SELECT pg_get_triggerdef(oid) FROM pg_trigger WHERE NOT tgisinternal "
                                           "AND tgrelid = CAST('试剂变动' AS regclass) ORDER BY tgname")) +
           QLatin1Char('\n') +
           joined_texts(db, QStringLiteral("SELECT prosrc FROM pg_proc WHERE proname = '试剂变动_计总'"));
  return joined_texts(
      db,
      QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'trigger' AND tbl_name = '试剂变动' ORDER BY name"));
}

QStringList table_index_names(const platform::Database& db, const QString& table) {
  if (db.is_postgresql())
    return first_column(db.query(QStringLiteral("SELECT indexname FROM pg_catalog.pg_indexes WHERE schemaname = current_schema() "
                                                "AND lower(CAST(tablename AS text)) = lower(?) "
                                                "AND indexname NOT LIKE '%\\_pkey' ESCAPE '\\'"),
                                 {table}));
  return first_column(
      db.query(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = ? AND sql IS NOT NULL"), {table}));
}

QString joined_texts(const platform::Database& db, const QString& sql) {
  return first_column(db.query(sql)).join(QLatin1Char(','));
}

// PostgreSQL applies the setting to transactions begun afterwards in this session; SQLite refuses
// writes on this connection until it is switched off.
bool set_read_only(platform::Database& db, bool on) {
  if (db.is_postgresql())
    return db.exec(on ? QStringLiteral("SET default_transaction_read_only = on")
                      : QStringLiteral("SET default_transaction_read_only = off"));
  return db.exec(on ? QStringLiteral("PRAGMA query_only = 1") : QStringLiteral("PRAGMA query_only = 0"));
}

// The engines spell the word differently in their errors, so a test asks here what to look for.
QString read_only_error_word(const platform::Database& db) {
  return db.is_postgresql() ? QStringLiteral("read-only") : QStringLiteral("readonly");
}

namespace {

// `statement` is INSERT or UPDATE; table names come from the tests' own texts.
bool refuse_rows(platform::Database& db, const QString& table, const QString& statement) {
  // PostgreSQL needs a function for a trigger to call; OR REPLACE lets it serve several tables. In
  // SQLite the trigger's body raises the error itself.
  if (db.is_postgresql())
    return db.exec(QStringLiteral("CREATE OR REPLACE FUNCTION refuse_row() RETURNS trigger LANGUAGE plpgsql "
                                  "AS $$BEGIN RAISE EXCEPTION 'refused'; END$$")) &&
           db.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE %2 ON %1 FOR EACH ROW EXECUTE FUNCTION refuse_row()")
                       .arg(table, statement));
  return db.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE %2 ON %1 BEGIN SELECT RAISE(ABORT, 'refused'); END")
                     .arg(table, statement));
}

}  // namespace

// Shares the trigger name refuse with refuse_updates, so the two cannot stand on one table at the
// same time.
bool refuse_inserts(platform::Database& db, const QString& table) {
  return refuse_rows(db, table, QStringLiteral("INSERT"));
}

bool refuse_updates(platform::Database& db, const QString& table) {
  return refuse_rows(db, table, QStringLiteral("UPDATE"));
}

bool refuse_writes(platform::Database& db, const QString& table) {
  // Table names come from the tests' own texts.
  if (db.is_postgresql())
    return db.exec(QStringLiteral("CREATE OR REPLACE FUNCTION refuse_row() RETURNS trigger LANGUAGE plpgsql "
                                  "AS $$BEGIN RAISE EXCEPTION 'refused'; END$$")) &&
           db.exec(QStringLiteral("CREATE TRIGGER refuse_writes BEFORE INSERT OR UPDATE OR DELETE ON %1 "
                                  "FOR EACH ROW EXECUTE FUNCTION refuse_row()")
                       .arg(table));
  // A SQLite trigger answers to one event, so three are made, each named after its own.
  for (const char* event : {"INSERT", "UPDATE", "DELETE"})
    if (!db.exec(QStringLiteral("CREATE TRIGGER refuse_%1 BEFORE %1 ON %2 BEGIN SELECT RAISE(ABORT, 'refused'); END")
                     .arg(QLatin1String(event), table)))
      return false;
  return true;
}

// Drops the trigger named refuse, whichever of refuse_inserts and refuse_updates made it; those of
// refuse_writes have other names and stay. Trigger names belong to a table in PostgreSQL but to
// the whole database in SQLite, so only the first needs the table.
bool allow_inserts(platform::Database& db, const QString& table) {
  if (db.is_postgresql()) return db.exec(QStringLiteral("DROP TRIGGER IF EXISTS refuse ON %1").arg(table));
  return db.exec(QStringLiteral("DROP TRIGGER IF EXISTS refuse"));
}

}  // namespace testing_support
