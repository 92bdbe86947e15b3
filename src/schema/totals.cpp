#include "schema/totals.h"

#include <QRegularExpression>
#include <algorithm>
#include <iterator>
#include <map>
#include <utility>
#include <vector>

#include "platform/database.h"
#include "schema/own_schema.h"
#include "schema/schema.h"
#include "schema/tables.h"

namespace schema {
namespace {

// Versions whose step makes the triggers that keep the movements' totals anew.
constexpr int kTotalsTriggersChanged[] = {28, 31, 32, 33, 34};
// The version whose triggers refuse what would bypass the totals: a REPLACE of a movement's
// key on SQLite, and empty them with the movements at a TRUNCATE on the server.
constexpr int kTotalsGuarded = 32;
// The version from which the totals round a value as the program does, on both engines.
constexpr int kValuesRoundedAlike = 32;
// The version from which each reagent's quantities are kept beside its totals.
constexpr int kQuantitiesKept = 33;
// The version from which each kind of a reagent keeps its edges beside its totals.
constexpr int kEdgesKept = 34;

// The totals keep whole millionths of a yuan: sums of whole numbers come out the same whatever
// their order, so a posting taken back leaves no rounding crumb behind.
QString value_of(const QString& row) { return value_sql(row + QStringLiteral("数量"), row + QStringLiteral("单价")); }

// The triggers of the versions before values were rounded alike: the server's round() took a
// half millionth to the even neighbour.
QString value_of(const QString& row, int version) {
  if (version >= kValuesRoundedAlike) return value_of(row);
  return QStringLiteral("CAST(ROUND(COALESCE(%1数量, 0) * COALESCE(%1单价, 0) * 1000000) AS BIGINT)").arg(row);
}

QString amount_of(const QString& row) {
  return QStringLiteral("ABS(COALESCE(%1数量, 0) * COALESCE(%1单价, 0))").arg(row);
}

// A 64-bit total of millionths holds 9.22 x 10^12 yuan; a kind's total over all time stays below.
constexpr double kCountableAmount = 9.2e12;

const QString kLineLimit = QString::number(kLineAmountLimit, 'f', 0);
const QString kOverLimit = QStringLiteral("试剂变动的金额（数量×单价）超过上限");

// The version that added the totals' table (which later steps keep).
int totals_since(const MovementTotals& t) {
  const Table* table = find_table(t.table);
  return table ? table->since : 0;
}

// Whether the totals' table keeps the movements' quantity in a database of the version.
bool keeps_quantity(const MovementTotals& t, int version) {
  const Column* c = find_column(t.table, QStringLiteral("数量"));
  return c && column_at(*c, version);
}

// Adds the row's value (NEW or OLD) to, or takes it from, each total a database of the version has.
// A row beyond what a total holds was never counted (the totals are not filled while one is
// there): taking it back, as its mending does, leaves them alone rather than overflow.
QStringList totals_upserts(const QString& row, bool add, int version) {
  QStringList out;
  const QString sign = add ? QString() : QStringLiteral("-");
  const QString r = row + QLatin1Char('.');
  const QString only =
      add ? QString() : QStringLiteral(" WHERE %1 < %2").arg(amount_of(r), QString::number(kCountableAmount, 'f', 0));
  for (const MovementTotals& t : movement_totals()) {
    if (totals_since(t) > version) continue;
    const bool quantity = keeps_quantity(t, version);
    out << QStringLiteral(
               "INSERT INTO %1 (%2, 金额, 笔数%8) SELECT %3, %4%5, %6%9%7 ON CONFLICT (%2) DO UPDATE SET "
               "金额 = %1.金额 + excluded.金额, 笔数 = %1.笔数 + excluded.笔数%10")
               .arg(t.table, t.columns, t.key.arg(r), sign, value_of(r, version), sign + QLatin1Char('1'),
                    only.isEmpty() ? QStringLiteral(" WHERE true") : only,
                    quantity ? QStringLiteral(", 数量") : QString(),
                    quantity ? QStringLiteral(", ") + sign + quantity_sql(r + QStringLiteral("数量")) : QString(),
                    quantity ? QStringLiteral(", 数量 = %1.数量 + excluded.数量").arg(t.table) : QString());
  }
  return out;
}

// Whether the totals' table keeps each kind's edges in a database of the version.
bool keeps_edges(const MovementTotals& t, int version) {
  const Column* c = find_column(t.table, QStringLiteral("末次日期"));
  return c && column_at(*c, version);
}

// The edges of one kind of one reagent, each a seek along the kind-reagent-date index: its first
// and last date, its newest movement (the newest dated one; else the last undated one entered)
// and the quantity of its last day after midnight.
QString edges_set_sql(const QString& kind, const QString& reagent) {
  const QString of = QStringLiteral("FROM 试剂变动 v WHERE v.变动标志 = %1 AND v.试剂ID = %2").arg(kind, reagent);
  return QStringLiteral(
             "首次日期 = (SELECT MIN(v.登记日期) %1), 末次日期 = (SELECT MAX(v.登记日期) %1), "
             "末次ID = COALESCE((SELECT v.变动ID %1 AND v.登记日期 IS NOT NULL ORDER BY v.登记日期 DESC, v.变动ID DESC "
             "LIMIT 1), (SELECT MAX(v.变动ID) %1 AND v.登记日期 IS NULL)), "
             "末日数量 = (SELECT %2 %1 AND v.登记日期 > (SELECT SUBSTR(MAX(w.登记日期), 1, 10) || ' 00:00:00' "
             "FROM 试剂变动 w WHERE w.变动标志 = %3 AND w.试剂ID = %4))")
      .arg(of, value_sum_sql(quantity_sql(QStringLiteral("v.数量"))), kind, reagent);
}

// Every kind's edges of every reagent.
QString edges_fill_sql() {
  return QStringLiteral("UPDATE 试剂变动总计 SET ") +
         edges_set_sql(QStringLiteral("试剂变动总计.变动标志"), QStringLiteral("试剂变动总计.试剂ID"));
}

// The edges of the row's (NEW or OLD) kind and reagent read again after the row changed.
QString edges_update_sql(const QString& row) {
  return QStringLiteral("UPDATE 试剂变动总计 SET %1 WHERE 变动标志 = %2.变动标志 AND 试剂ID = %2.试剂ID")
      .arg(edges_set_sql(row + QStringLiteral(".变动标志"), row + QStringLiteral(".试剂ID")), row);
}

// A trigger function of the server: its name and the text between its $$ marks.
struct ServerFunction {
  QString name, body;
};

const QString kKeyTaken = QStringLiteral("试剂变动的变动ID已存在，不能替换已有的变动记录");

// The totals' tables a database of the version has.
QStringList totals_tables(int version) {
  QStringList out;
  for (const MovementTotals& t : movement_totals())
    if (totals_since(t) <= version) out << t.table;
  return out;
}

std::vector<ServerFunction> server_trigger_functions(int version) {
  std::vector<ServerFunction> out;
  out.push_back({QStringLiteral("试剂变动_计总"),
                 QStringLiteral("\nBEGIN\n"
                                "  IF TG_OP <> 'INSERT' AND %6 < %7 THEN\n    %1;\n  END IF;\n"
                                "  IF TG_OP <> 'DELETE' THEN\n"
                                "    IF %2 > %3 THEN RAISE EXCEPTION '%4'; END IF;\n    %5;\n  END IF;\n"
                                "  RETURN NULL;\nEND\n")
                     .arg(totals_upserts(QStringLiteral("OLD"), false, version).join(QStringLiteral(";\n    ")),
                          amount_of(QStringLiteral("NEW.")), kLineLimit, kOverLimit,
                          totals_upserts(QStringLiteral("NEW"), true, version).join(QStringLiteral(";\n    ")),
                          // The server folds the row's values into the statement before its
                          // condition is weighed: the row beyond what a total holds must not reach it.
                          amount_of(QStringLiteral("OLD.")), QString::number(kCountableAmount, 'f', 0))});
  // Read after both rows are counted: an update's old and new kind and reagent alike.
  if (version >= kEdgesKept)
    out.back().body.replace(QStringLiteral("  RETURN NULL;"),
                            QStringLiteral("  IF TG_OP <> 'INSERT' THEN\n    %1;\n  END IF;\n"
                                           "  IF TG_OP <> 'DELETE' THEN\n    %2;\n  END IF;\n  RETURN NULL;")
                                .arg(edges_update_sql(QStringLiteral("OLD")), edges_update_sql(QStringLiteral("NEW"))));
  // A TRUNCATE fires no row trigger: the totals go with the movements.
  if (version >= kTotalsGuarded)
    out.push_back(
        {QStringLiteral("试剂变动_清空"), QStringLiteral("\nBEGIN\n  DELETE FROM %1;\n  RETURN NULL;\nEND\n")
                                              .arg(totals_tables(version).join(QStringLiteral(";\n  DELETE FROM ")))});
  return out;
}

// The database keeps the totals itself, so that every writer of 试剂变动 keeps them, a program
// that knows nothing of them included; a line beyond the limit is refused whoever writes it.
QStringList totals_trigger_sql(platform::Engine engine, int version) {
  // The columns the totals' keys and values are made of.
  // The columns the totals' keys and values are made of, and the key the newest movement names.
  const QString columns = QStringLiteral("变动标志, 登记日期, 试剂ID, 认领部门, 数量, 单价") +
                          (version >= kEdgesKept ? QStringLiteral(", 变动ID") : QString());
  if (engine == platform::Engine::PostgreSQL) {
    QStringList out;
    for (const ServerFunction& f : server_trigger_functions(version))
      out << QStringLiteral("CREATE OR REPLACE FUNCTION %1() RETURNS trigger LANGUAGE plpgsql AS $$%2$$")
                 .arg(f.name, f.body);
    out << QStringLiteral("DROP TRIGGER IF EXISTS 试剂变动_计总 ON 试剂变动")
        << QStringLiteral(
               "CREATE TRIGGER 试剂变动_计总 AFTER INSERT OR DELETE OR UPDATE OF %1 ON 试剂变动 "
               "FOR EACH ROW EXECUTE FUNCTION 试剂变动_计总()")
               .arg(columns);
    if (version >= kTotalsGuarded)
      out << QStringLiteral("DROP TRIGGER IF EXISTS 试剂变动_清空 ON 试剂变动")
          << QStringLiteral(
                 "CREATE TRIGGER 试剂变动_清空 AFTER TRUNCATE ON 试剂变动 FOR EACH STATEMENT EXECUTE FUNCTION "
                 "试剂变动_清空()");
    return out;
  }
  const QString guard = QStringLiteral("SELECT RAISE(ABORT, '%1') WHERE %2 > %3")
                            .arg(kOverLimit, amount_of(QStringLiteral("NEW.")), kLineLimit);
  const auto trigger = [](const QString& name, const QString& event, const QStringList& body) {
    return QStringLiteral("CREATE TRIGGER %1 AFTER %2 ON 试剂变动 BEGIN %3; END")
        .arg(name, event, body.join(QStringLiteral("; ")));
  };
  const QStringList added = totals_upserts(QStringLiteral("NEW"), true, version);
  const QStringList taken = totals_upserts(QStringLiteral("OLD"), false, version);
  QStringList edges_old, edges_new;
  if (version >= kEdgesKept) {
    edges_old << edges_update_sql(QStringLiteral("OLD"));
    edges_new << edges_update_sql(QStringLiteral("NEW"));
  }
  QStringList out = {
      QStringLiteral("DROP TRIGGER IF EXISTS 试剂变动_计入"),
      QStringLiteral("DROP TRIGGER IF EXISTS 试剂变动_计出"),
      QStringLiteral("DROP TRIGGER IF EXISTS 试剂变动_计改"),
      trigger(QStringLiteral("试剂变动_计入"), QStringLiteral("INSERT"), QStringList{guard} + added + edges_new),
      trigger(QStringLiteral("试剂变动_计出"), QStringLiteral("DELETE"), taken + edges_old),
      trigger(QStringLiteral("试剂变动_计改"), QStringLiteral("UPDATE OF ") + columns,
              QStringList{guard} + taken + added + edges_old + edges_new)};
  // A REPLACE deletes the row it meets without its delete trigger (outside tools leave recursive
  // triggers off), which would leave that row counted: a key already taken is refused instead.
  if (version >= kTotalsGuarded)
    out << QStringLiteral("DROP TRIGGER IF EXISTS 试剂变动_键重")
        << QStringLiteral("DROP TRIGGER IF EXISTS 试剂变动_改键重")
        << QStringLiteral(
               "CREATE TRIGGER 试剂变动_键重 BEFORE INSERT ON 试剂变动 WHEN EXISTS (SELECT 1 FROM 试剂变动 "
               "WHERE 变动ID = NEW.变动ID) BEGIN SELECT RAISE(ABORT, '%1'); END")
               .arg(kKeyTaken)
        << QStringLiteral(
               "CREATE TRIGGER 试剂变动_改键重 BEFORE UPDATE OF 变动ID ON 试剂变动 WHEN NEW.变动ID IS NOT "
               "OLD.变动ID AND EXISTS (SELECT 1 FROM 试剂变动 WHERE 变动ID = NEW.变动ID) "
               "BEGIN SELECT RAISE(ABORT, '%1'); END")
               .arg(kKeyTaken);
  return out;
}

// Made anew by each step that adds a total, and at once for a database made at a version.
bool make_totals_triggers(platform::Database& db, int version) {
  for (const QString& sql : totals_trigger_sql(db.engine(), version))
    if (!db.exec(sql)) return false;
  return true;
}

// The mark of totals not counted: a row of no kind and no month that no movement has, which
// every reader passes over (they read a kind's rows, and its count is 0). Filling the totals
// removes it with their rows.
const QString kUncountedMonth = QStringLiteral("未计");

bool mark_totals_uncounted(platform::Database& db) {
  return db.exec(QStringLiteral("INSERT INTO 试剂变动月计 (变动标志, 月份, 金额, 笔数) VALUES ('', ?, 0, 0) "
                                "ON CONFLICT (变动标志, 月份) DO NOTHING"),
                 {kUncountedMonth});
}

// A totals' table to fill, and whether it keeps the movements' quantity and edges at the version.
struct TotalsTable {
  QString table;
  MovementTotals totals;
  bool quantity = false;
  bool edges = false;
};

using Fill = TotalsFill;

// Sums every movement anew into the given totals. First makes sure the sums fit: a kind's value
// over all time in 64-bit millionths; else names the lines beyond the line limit (typing slips,
// as a rule) and leaves the totals as they were.
Fill refill_totals(platform::Database& db, const std::vector<TotalsTable>& tables, TotalsRecount* report,
                   const TotalsProgress& progress) {
  const qint64 parts = qint64(tables.size()) + 1;
  const platform::ResultSet over = db.query(
      QStringLiteral("SELECT 1 FROM 试剂变动 GROUP BY 变动标志 HAVING SUM(%1) >= ? LIMIT 1").arg(amount_of({})),
      {kCountableAmount});
  if (!over.ok()) return Fill::Failed;
  if (!over.empty()) {
    report->out_of_range = true;
    report->uncounted.clear();
    if (!db.for_each_row(QStringLiteral("SELECT v.变动ID, v.变动标志, v.单号, v.登记日期, r.试剂名称, v.数量, v.单价 "
                                        "FROM 试剂变动 v LEFT JOIN 试剂信息表 r ON r.试剂ID = v.试剂ID "
                                        "WHERE %1 > ? ORDER BY %1 DESC, v.变动ID LIMIT 20")
                             .arg(amount_of(QStringLiteral("v."))),
                         {kLineAmountLimit}, [&](const platform::Row& row) {
                           report->uncounted.push_back({row.integer(0), row.text(1), row.text(2),
                                                        platform::date_from_sql(row.value(3)), row.text(4),
                                                        row.number(5), row.number(6)});
                         }))
      return Fill::Failed;
    return Fill::OutOfRange;
  }
  progress(1, parts);
  qint64 done = 1;
  for (const TotalsTable& f : tables) {
    // Names and keys come from the schema's own list.
    if (!db.exec(QStringLiteral("DELETE FROM ") + f.table) ||
        !db.exec(
            QStringLiteral("INSERT INTO %1 (%2, 金额, 笔数%5) SELECT %3, SUM(%4), COUNT(*)%6 FROM 试剂变动 GROUP BY %3")
                .arg(f.table, f.totals.columns, f.totals.key.arg(QString()), value_of(QString()),
                     f.quantity ? QStringLiteral(", 数量") : QString(),
                     f.quantity ? QStringLiteral(", SUM(%1)").arg(quantity_sql(QStringLiteral("数量"))) : QString())) ||
        (f.edges && !db.exec(edges_fill_sql())))
      return Fill::Failed;
    progress(++done, parts);
  }
  return Fill::Done;
}

// The totals a version's step fills: at 25 those programs of versions 25 to 27 kept, else those
// the version added or added the quantity to; `every` for all the totals of the version.
std::vector<TotalsTable> totals_of(int version, bool every = false) {
  std::vector<TotalsTable> out;
  for (const MovementTotals& t : movement_totals()) {
    if (version == 25 && !every) {
      if (!t.former_table.isEmpty()) out.push_back({t.former_table, t, false, false});
      continue;
    }
    const bool quantity = keeps_quantity(t, version);
    const bool edges = keeps_edges(t, version);
    const bool added = totals_since(t) == version || (quantity && !keeps_quantity(t, version - 1)) ||
                       (edges && !keeps_edges(t, version - 1));
    if (every ? totals_since(t) <= version : added) out.push_back({t.table, t, quantity, edges});
  }
  return out;
}

}  // namespace

const std::vector<MovementTotals>& movement_totals() {
  static const std::vector<MovementTotals> all = {
      {QStringLiteral("试剂变动月计"), QStringLiteral("变动月计"), QStringLiteral("变动标志, 月份"),
       QStringLiteral("COALESCE(%1变动标志, ''), COALESCE(SUBSTR(%1登记日期, 1, 7), '')")},
      {QStringLiteral("试剂变动总计"), QStringLiteral("变动总计"), QStringLiteral("变动标志, 试剂ID"),
       QStringLiteral("COALESCE(%1变动标志, ''), COALESCE(%1试剂ID, 0)")},
      {QStringLiteral("变动部门月计"), QString(), QStringLiteral("变动标志, 月份, 认领部门"),
       QStringLiteral("COALESCE(%1变动标志, ''), COALESCE(SUBSTR(%1登记日期, 1, 7), ''), COALESCE(%1认领部门, '')")},
  };
  return all;
}

// Whole millionths: sums of whole numbers come out the same whatever their order, so a posting
// taken back leaves no rounding crumb behind.
// Rounded half away from zero, as std::round in platform::to_millionths: the server's round()
// of a double goes half to even, so an exact half is settled here; SQLite's ROUND adds a half
// and cuts, which lifts the one double below a half to 1, so below a half is 0.
QString rounded_whole_sql(const QString& value) {
  // Under a half is 0 whatever the engine's ROUND makes of the largest double below 0.5.
  return QStringLiteral(
             "CAST(CASE WHEN ABS(%1) < 0.5 THEN 0 WHEN ABS(%1 - ROUND(%1)) = 0.5 THEN "
             "%1 + CASE WHEN %1 < 0 THEN -0.5 ELSE 0.5 END ELSE ROUND(%1) END AS BIGINT)")
      .arg(value);
}

QString value_sql(const QString& quantity, const QString& price) {
  return rounded_whole_sql(QStringLiteral("(COALESCE(%1, 0) * COALESCE(%2, 0) * 1000000)").arg(quantity, price));
}

QString movement_value_sql() { return value_sql(QStringLiteral("数量"), QStringLiteral("单价")); }

// A total whose movements were all cancelled keeps its line with no movement counted.
QString moved_reagent_sql() {
  return QStringLiteral("r.试剂ID IN (SELECT t.试剂ID FROM 试剂变动总计 t WHERE t.笔数 > 0)");
}

// Rounded as a value is, alike on both engines.
QString quantity_sql(const QString& quantity) { return value_sql(quantity, QStringLiteral("1")); }

// The server sums whole numbers as numeric; back to a whole number the readers take alike.
QString value_sum_sql(const QString& value) {
  return QStringLiteral("CAST(COALESCE(SUM(%1), 0) AS BIGINT)").arg(value);
}

bool movement_totals_counted(const platform::Database& db) {
  const platform::ResultSet rs =
      db.query(QStringLiteral("SELECT 1 FROM 试剂变动月计 WHERE 变动标志 = '' AND 月份 = ?"), {kUncountedMonth});
  // A database that cannot be read shows no figures at all.
  return !rs.ok() || rs.empty();
}

TotalsRecount recount_movement_totals(platform::Database& db, const RecountProgress& progress) {
  TotalsRecount out;
  platform::Transaction tx(db, db.writer());
  if (!tx.active()) return out;
  const auto told = [&](qint64 done, qint64 total) {
    if (progress) progress(int(done), int(total));
  };
  const auto tables = totals_of(latest_version(), true);
  told(0, qint64(tables.size()) + 1);
  out.done = refill_totals(db, tables, &out, told) == Fill::Done && tx.commit();
  return out;
}

bool totals_triggers_intact(const platform::Database& db) {
  // Name -> what the catalogue holds of it; triggers of others on the table are no concern here.
  std::map<QString, QString> expected, found;
  bool read = false;
  if (db.is_postgresql()) {
    // The whole definition, as on SQLite: events, columns, timing, level and condition as the
    // server gives them back, and the function's text.
    std::map<QString, QString> bodies;
    for (const ServerFunction& f : server_trigger_functions(latest_version())) bodies[f.name] = f.body;
    for (const QString& sql : totals_trigger_sql(db.engine(), latest_version()))
      if (sql.startsWith(QLatin1String("CREATE TRIGGER "))) {
        const QString name = sql.section(QLatin1Char(' '), 2, 2);
        expected[name] = sql.toLower() + QLatin1Char('\n') + bodies[name];
      }
    read = db.for_each_row(
        QStringLiteral("SELECT CAST(t.tgname AS text), CAST(t.tgenabled AS text), pg_get_triggerdef(t.oid), p.prosrc, "
                       "CAST(current_schema() AS text) FROM pg_trigger t JOIN pg_proc p ON p.oid = t.tgfoid "
                       "WHERE NOT t.tgisinternal AND t.tgrelid = CAST('试剂变动' AS regclass)"),
        {}, [&](const platform::Row& row) {
          // 'D' is disabled, 'R' fires only on a replica.
          const bool enabled = row.text(1) == QLatin1String("O") || row.text(1) == QLatin1String("A");
          // The server quotes the names, folds those written unquoted to lower case and puts the
          // schema before the table.
          QString definition = row.text(2).remove(QLatin1Char('"')).toLower();
          definition.remove(row.text(4).toLower() + QLatin1Char('.'));
          if (enabled) found[row.text(0)] = definition + QLatin1Char('\n') + row.text(3);
        });
  } else {
    for (const QString& sql : totals_trigger_sql(db.engine(), latest_version()))
      if (sql.startsWith(QLatin1String("CREATE TRIGGER "))) expected[sql.section(QLatin1Char(' '), 2, 2)] = sql;
    read = db.for_each_row(
        QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = 'trigger' AND tbl_name = '试剂变动'"), {},
        [&](const platform::Row& row) { found[row.text(0)] = row.text(1); });
  }
  if (!read) return false;
  for (const auto& [name, text] : expected) {
    const auto it = found.find(name);
    if (it == found.end() || it->second != text) return false;
  }
  return true;
}

TotalsRecount remake_totals_triggers(platform::Database& db, const TotalsProgress& progress) {
  TotalsRecount out;
  bool made = false;
  {
    platform::Transaction tx(db, db.writer());
    if (!tx.active()) return out;
    // Another workstation may have made them while this one waited for the write lock.
    if (totals_triggers_intact(db)) {
      out.done = tx.commit();
      return out;
    }
    made = create_totals_triggers(db, latest_version());
    const Fill fill =
        made ? refill_totals(
                   db, totals_of(latest_version(), true), &out, progress ? progress : [](qint64, qint64) {})
             : Fill::Failed;
    // The triggers keep the totals from here on; lines beyond the limit are mended first.
    if (fill != Fill::Failed && (fill == Fill::Done || mark_totals_uncounted(db)) && tx.commit()) {
      out.done = true;
      return out;
    }
  }
  // The count failed (SQLite may have rolled everything back with it): the triggers are made
  // without it and the totals marked as not counted, so that no posting goes uncounted meanwhile
  // and the next start counts them.
  if (made) {
    platform::Transaction tx(db, db.writer());
    if (tx.active() && (totals_triggers_intact(db) || create_totals_triggers(db, latest_version())) &&
        mark_totals_uncounted(db) && tx.commit())
      return out;
  }
  // Triggers that cannot be made do not keep the mark away: the figures are then read from the
  // movements, and the next start tries the triggers again.
  platform::Transaction tx(db, db.writer());
  if (tx.active() && mark_totals_uncounted(db)) tx.commit();
  return out;
}

bool totals_triggers_changed_at(int version) {
  return std::find(std::begin(kTotalsTriggersChanged), std::end(kTotalsTriggersChanged), version) !=
         std::end(kTotalsTriggersChanged);
}

QStringList totals_trigger_names(platform::Engine engine, int version) {
  QStringList names;
  if (!has_totals_triggers(version)) return names;
  static const QRegularExpression made(QStringLiteral("^CREATE TRIGGER (\\S+) "));
  for (const QString& sql : totals_trigger_sql(engine, version))
    if (const QRegularExpressionMatch m = made.match(sql); m.hasMatch()) names << m.captured(1);
  return names;
}

bool create_totals_triggers(platform::Database& db, int version) { return make_totals_triggers(db, version); }

TotalsStep totals_step(int version) {
  if (version == kEdgesKept) return TotalsStep::Edges;
  if (version == kQuantitiesKept) return TotalsStep::Quantities;
  return version == 25 || totals_triggers_changed_at(version) ? TotalsStep::Count : TotalsStep::None;
}

bool has_totals_triggers(int version) { return version >= kTotalsTriggersChanged[0]; }

// Totals that cannot be counted do not hold the step back: the rest of the program needs the
// steps after it, so the totals are left marked as not counted, and the start counts them once
// the line is mended.
bool fill_totals_of_step(platform::Database& db, int version, TotalsRecount* report, const TotalsProgress& progress) {
  // The totals are right: their edges are read beside them (totals not counted get theirs when
  // they are counted).
  if (version == kEdgesKept) {
    progress(0, 1);
    const bool done = !movement_totals_counted(db) || db.exec(edges_fill_sql());
    progress(1, 1);
    return done;
  }
  // Every total is counted anew where values came to be rounded alike on both engines, and
  // whatever a writer that went round the triggers left behind goes with it.
  switch (refill_totals(db, totals_of(version, version == kTotalsGuarded), report, progress)) {
    case Fill::Done: return true;
    case Fill::Failed: return false;
    // At 25 the totals of the time go with their step 28, which marks its own.
    case Fill::OutOfRange: return version == 25 || mark_totals_uncounted(db);
  }
  return false;
}

TotalsFill refill_every_total(platform::Database& db, TotalsRecount* report, const TotalsProgress& progress) {
  return refill_totals(db, totals_of(latest_version(), true), report, progress);
}

}  // namespace schema
