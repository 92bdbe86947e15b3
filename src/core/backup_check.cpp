#include "core/backup_check.h"

#include <sqlite3.h>

#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <algorithm>
#include <functional>
#include <map>

#include "platform/database.h"
#include "schema/schema.h"
#include "schema/tables.h"

namespace core {
namespace {

// At most this many differences are named; the rest are summed up.
constexpr int kNamedDifferences = 3;

QString kind_text(const QString& type) {
  if (type == QStringLiteral("table")) return QStringLiteral("表");
  if (type == QStringLiteral("index")) return QStringLiteral("索引");
  if (type == QStringLiteral("trigger")) return QStringLiteral("触发器");
  if (type == QStringLiteral("view")) return QStringLiteral("视图");
  return QStringLiteral("对象");
}

QString foreign_object(const QString& kind, const QString& name) {
  return QStringLiteral("备份文件含有本软件没有的对象：%1[%2]").arg(kind, name);
}

QString summed_up(const QStringList& differences) {
  if (differences.size() <= kNamedDifferences) return differences.join(QStringLiteral("；"));
  return differences.mid(0, kNamedDifferences).join(QStringLiteral("；")) +
         QStringLiteral("；另有%1处不同").arg(differences.size() - kNamedDifferences);
}

// White space as SQLite's tokenizer reads it: any other character, a no-break or ideographic space
// among them, is part of a name or word.
bool sqlite_space(QChar c) {
  return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\f') ||
         c == QLatin1Char('\r');
}

QString sqlite_trimmed(const QString& text) {
  qsizetype from = 0, to = text.size();
  while (from < to && sqlite_space(text[from])) ++from;
  while (to > from && sqlite_space(text[to - 1])) --to;
  return text.mid(from, to - from);
}

// SQLite's names are the same whatever the case of their ASCII letters, and only of those.
QString sqlite_folded(const QString& name) {
  QString out = name;
  for (QChar& c : out)
    if (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) c = QChar(c.unicode() + ('a' - 'A'));
  return out;
}

// The SQL text with each run of white space outside quotes made one space, and none inside
// brackets or before a comma, so that texts differing only in spacing compare alike.
QString normalized_sql(const QString& sql) {
  QString out;
  QChar quote;
  bool space = false;
  for (const QChar c : sql) {
    if (!quote.isNull()) {
      out += c;
      if (c == quote) quote = QChar();
      continue;
    }
    if (sqlite_space(c)) {
      space = true;
      continue;
    }
    if (space && !out.isEmpty() && !out.endsWith(QLatin1Char('(')) && c != QLatin1Char(')') && c != QLatin1Char(','))
      out += QLatin1Char(' ');
    space = false;
    out += c;
    if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`'))
      quote = c;
    else if (c == QLatin1Char('['))
      quote = QLatin1Char(']');
  }
  return out;
}

// A table's statement as its head ("CREATE TABLE name") and its parts (columns and constraints),
// sorted; the parts are empty when the text is no plain list in brackets that ends the statement.
struct TableText {
  QString head;
  QStringList parts;
};

TableText table_text(const QString& sql) {
  const QString text = normalized_sql(sql);
  TableText out;
  int depth = 0;
  QChar quote;
  qsizetype part_start = -1;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (!quote.isNull()) {
      if (c == quote) quote = QChar();
      continue;
    }
    if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`')) {
      quote = c;
    } else if (c == QLatin1Char('[')) {
      quote = QLatin1Char(']');
    } else if (c == QLatin1Char('(')) {
      if (depth++ == 0) {
        out.head = sqlite_trimmed(text.left(i));
        part_start = i + 1;
      }
    } else if (c == QLatin1Char(')') || (c == QLatin1Char(',') && depth == 1)) {
      if (depth == 1) {
        out.parts << sqlite_trimmed(text.mid(part_start, i - part_start));
        part_start = i + 1;
      }
      if (c == QLatin1Char(')') && --depth == 0) {
        // Anything after the list (WITHOUT ROWID, STRICT, AS SELECT) makes it another table.
        if (i + 1 != text.size()) out.parts.clear();
        break;
      }
    }
  }
  out.parts.sort();
  return out;
}

bool same_definition(const schema::StoredObject& file, const schema::StoredObject& own) {
  if (file.table != own.table) return false;
  if (own.type != QStringLiteral("table")) return normalized_sql(file.sql) == normalized_sql(own.sql);
  const TableText a = table_text(file.sql), b = table_text(own.sql);
  return !a.parts.isEmpty() && a.head == b.head && a.parts == b.parts;
}

// A table of the version that already has columns of the program's own later version (its upgrade
// step keeps a column already there): every part of the version's table, and besides them only
// parts of the later one.
bool table_between(const schema::StoredObject& file, const schema::StoredObject& own,
                   const schema::StoredObject* later) {
  if (!later || own.type != QStringLiteral("table") || file.table != own.table) return false;
  const TableText a = table_text(file.sql), b = table_text(own.sql), c = table_text(later->sql);
  if (a.parts.isEmpty() || a.head != b.head) return false;
  for (const QString& part : b.parts)
    if (!a.parts.contains(part)) return false;
  for (const QString& part : a.parts)
    if (!b.parts.contains(part) && !c.parts.contains(part)) return false;
  return true;
}

// What differs between the columns of a table of the backup and those of the program's table, as
// the engine reports them (name, declared type, key, NOT NULL, default, collation, generated or
// not), in any order; columns of the program's own later table (`later`) may be there too.
QStringList column_differences(const schema::StoredObject& file, const schema::StoredObject& own,
                               const schema::StoredObject* later) {
  QStringList out;
  if (file.columns.empty()) return {QStringLiteral("备份文件中的表[%1]与本软件的不同").arg(file.name)};
  const auto find = [](const std::vector<schema::StoredColumn>& columns, const QString& name) {
    const auto at = std::find_if(columns.begin(), columns.end(), [&](const schema::StoredColumn& c) {
      return sqlite_folded(c.name) == sqlite_folded(name);
    });
    return at == columns.end() ? nullptr : &*at;
  };
  for (const schema::StoredColumn& c : file.columns) {
    const schema::StoredColumn* mine = find(own.columns, c.name);
    const schema::StoredColumn* newer = later ? find(later->columns, c.name) : nullptr;
    if ((mine && *mine == c) || (!mine && newer && *newer == c)) continue;
    out << (mine || newer ? QStringLiteral("备份文件中的表[%1]的列[%2]与本软件的不同")
                          : QStringLiteral("备份文件中的表[%1]含有本软件没有的列[%2]"))
               .arg(file.name, c.name);
  }
  for (const schema::StoredColumn& c : own.columns)
    if (!find(file.columns, c.name))
      out << QStringLiteral("备份文件中的表[%1]缺少本软件的列[%2]").arg(file.name, c.name);
  return out;
}

// The program's objects by name, folded as SQLite folds names.
std::map<QString, const schema::StoredObject*> by_name(const std::vector<schema::StoredObject>& objects) {
  std::map<QString, const schema::StoredObject*> out;
  for (const schema::StoredObject& o : objects) out[sqlite_folded(o.name)] = &o;
  return out;
}

const schema::StoredObject* named(const std::map<QString, const schema::StoredObject*>& objects,
                                  const schema::StoredObject& like) {
  const auto found = objects.find(sqlite_folded(like.name));
  return found == objects.end() || found->second->type != like.type ? nullptr : found->second;
}

// The order differences are named in: foreign code first (views, triggers, functions), then what
// else is foreign, then what differs or is missing.
int weight(const QString& difference) {
  if (!difference.contains(QStringLiteral("含有"))) return 2;
  for (const char* code : {"视图", "触发器", "函数", "规则"})
    if (difference.contains(QString::fromUtf8(code))) return 0;
  return 1;
}

// The kinds of a dump's entries, longer ones before those they begin with.
const QStringList& dump_kinds() {
  static const QStringList kinds = [] {
    QStringList k = {"TABLE DATA",
                     "SEQUENCE SET",
                     "SEQUENCE OWNED BY",
                     "FK CONSTRAINT",
                     "CHECK CONSTRAINT",
                     "DEFAULT ACL",
                     "EVENT TRIGGER",
                     "MATERIALIZED VIEW DATA",
                     "MATERIALIZED VIEW",
                     "FOREIGN TABLE",
                     "FOREIGN DATA WRAPPER",
                     "FOREIGN SERVER",
                     "USER MAPPING",
                     "TEXT SEARCH CONFIGURATION",
                     "TEXT SEARCH DICTIONARY",
                     "TEXT SEARCH PARSER",
                     "TEXT SEARCH TEMPLATE",
                     "OPERATOR CLASS",
                     "OPERATOR FAMILY",
                     "ACCESS METHOD",
                     "LARGE OBJECT",
                     "BLOB METADATA",
                     "BLOBS",
                     "ROW SECURITY",
                     "SECURITY LABEL",
                     "SHELL TYPE",
                     "PUBLICATION TABLE",
                     "PUBLICATION TABLES IN SCHEMA",
                     "DATABASE PROPERTIES",
                     "TABLE ATTACH",
                     "INDEX ATTACH",
                     "STATISTICS",
                     "PROCEDURAL LANGUAGE",
                     "TRANSFORM"};
    k.sort();
    std::reverse(k.begin(), k.end());
    return k;
  }();
  return kinds;
}

// What the program calls each kind of a dump's entries; a kind the tool adds later is an object.
QString dump_kind_text(const QString& kind) {
  static const std::map<QString, QString> texts = {{"TABLE", "表"},
                                                   {"TABLE DATA", "表数据"},
                                                   {"TABLE ATTACH", "表分区"},
                                                   {"COLUMN", "列"},
                                                   {"VIEW", "视图"},
                                                   {"MATERIALIZED VIEW", "物化视图"},
                                                   {"MATERIALIZED VIEW DATA", "物化视图数据"},
                                                   {"FUNCTION", "函数"},
                                                   {"PROCEDURE", "过程"},
                                                   {"AGGREGATE", "聚合函数"},
                                                   {"TRIGGER", "触发器"},
                                                   {"EVENT TRIGGER", "事件触发器"},
                                                   {"INDEX", "索引"},
                                                   {"INDEX ATTACH", "索引分区"},
                                                   {"SEQUENCE", "序列"},
                                                   {"SEQUENCE SET", "序列值"},
                                                   {"SEQUENCE OWNED BY", "序列归属"},
                                                   {"RULE", "规则"},
                                                   {"TYPE", "类型"},
                                                   {"SHELL TYPE", "类型"},
                                                   {"DOMAIN", "域"},
                                                   {"SCHEMA", "模式"},
                                                   {"EXTENSION", "扩展"},
                                                   {"POLICY", "行安全策略"},
                                                   {"ROW SECURITY", "行安全"},
                                                   {"FOREIGN TABLE", "外部表"},
                                                   {"FOREIGN DATA WRAPPER", "外部数据包装器"},
                                                   {"FOREIGN SERVER", "外部服务器"},
                                                   {"SERVER", "外部服务器"},
                                                   {"USER MAPPING", "用户映射"},
                                                   {"CONSTRAINT", "约束"},
                                                   {"CHECK CONSTRAINT", "检查约束"},
                                                   {"FK CONSTRAINT", "外键约束"},
                                                   {"DEFAULT", "默认值"},
                                                   {"COMMENT", "注释"},
                                                   {"SECURITY LABEL", "安全标签"},
                                                   {"ACL", "访问权限"},
                                                   {"DEFAULT ACL", "默认访问权限"},
                                                   {"COLLATION", "排序规则"},
                                                   {"CONVERSION", "编码转换"},
                                                   {"CAST", "类型转换"},
                                                   {"TRANSFORM", "类型变换"},
                                                   {"OPERATOR", "运算符"},
                                                   {"OPERATOR CLASS", "运算符类"},
                                                   {"OPERATOR FAMILY", "运算符族"},
                                                   {"ACCESS METHOD", "访问方法"},
                                                   {"TEXT SEARCH CONFIGURATION", "全文检索配置"},
                                                   {"TEXT SEARCH DICTIONARY", "全文检索词典"},
                                                   {"TEXT SEARCH PARSER", "全文检索解析器"},
                                                   {"TEXT SEARCH TEMPLATE", "全文检索模板"},
                                                   {"LARGE OBJECT", "大对象"},
                                                   {"BLOB", "大对象"},
                                                   {"BLOBS", "大对象"},
                                                   {"BLOB METADATA", "大对象"},
                                                   {"PROCEDURAL LANGUAGE", "过程语言"},
                                                   {"PUBLICATION", "发布"},
                                                   {"PUBLICATION TABLE", "发布表"},
                                                   {"PUBLICATION TABLES IN SCHEMA", "发布模式"},
                                                   {"SUBSCRIPTION", "订阅"},
                                                   {"STATISTICS", "扩展统计"},
                                                   {"DATABASE", "数据库"},
                                                   {"DATABASE PROPERTIES", "数据库属性"}};
  const auto found = texts.find(kind);
  return found == texts.end() ? QStringLiteral("对象") : found->second;
}

// The name of a dump's entry as said: a comment's or label's begins with the kind of what it is on,
// whose name the tool quotes.
QString dump_name_text(const DumpEntry& e) {
  if (e.kind != QStringLiteral("COMMENT") && e.kind != QStringLiteral("SECURITY LABEL")) return e.name;
  QStringList kinds = dump_kinds();
  kinds << QStringLiteral("COLUMN") << e.name.section(QLatin1Char(' '), 0, 0);
  for (const QString& kind : kinds)
    if (e.name.startsWith(kind + QLatin1Char(' ')))
      return dump_kind_text(kind) + QLatin1Char(' ') + e.name.mid(kind.size() + 1).remove(QLatin1Char('"'));
  return e.name;
}

// The entries the program's own database of the version has in a dump: kind, schema and name, in
// lower case (the server keeps unquoted names so).
QSet<QString> own_dump_entries(int version) {
  QSet<QString> out;
  const auto add = [&](const QString& kind, const QString& space, const QString& name) {
    out.insert(kind + QLatin1Char('|') + space + QLatin1Char('|') + name.toLower());
  };
  const QString pub = QStringLiteral("public");
  for (const schema::Table& t : schema::tables()) {
    if (!schema::table_at(t, version)) continue;
    const QString table = QString::fromUtf8(t.name);
    add(QStringLiteral("TABLE"), pub, table);
    add(QStringLiteral("TABLE DATA"), pub, table);
    if (!t.columns.empty() && t.columns.front().type == schema::ColumnType::Key) {
      const QString sequence =
          table + QLatin1Char('_') + QString::fromUtf8(t.columns.front().name) + QStringLiteral("_seq");
      for (const char* kind : {"SEQUENCE", "SEQUENCE SET", "SEQUENCE OWNED BY"})
        add(QString::fromUtf8(kind), pub, sequence);
    }
    // A key of several columns, or the table's own key.
    add(QStringLiteral("CONSTRAINT"), pub, table + QLatin1Char(' ') + table + QStringLiteral("_pkey"));
  }
  for (const char* kind : {"TABLE", "TABLE DATA"}) add(QString::fromUtf8(kind), pub, QStringLiteral("数据库版本"));
  for (const schema::Index& i : schema::indexes())
    if (i.since <= version) add(QStringLiteral("INDEX"), pub, QString::fromUtf8(i.name));
  for (const QString& name : schema::totals_trigger_names(platform::Engine::PostgreSQL, version)) {
    add(QStringLiteral("FUNCTION"), pub, name + QStringLiteral("()"));
    add(QStringLiteral("TRIGGER"), pub, QStringLiteral("试剂变动 ") + name);
  }
  // What every connection's statements rely on (platform::Database::create_engine_objects).
  add(QStringLiteral("FUNCTION"), pub, QStringLiteral("year(text)"));
  add(QStringLiteral("FUNCTION"), pub, QStringLiteral("month(text)"));
  add(QStringLiteral("COLLATION"), pub, QStringLiteral("nocase"));
  add(QStringLiteral("EXTENSION"), QStringLiteral("-"), QStringLiteral("citext"));
  add(QStringLiteral("COMMENT"), QStringLiteral("-"), QStringLiteral("EXTENSION citext"));
  return out;
}

// Hands each row of the statement on the SQLite database to `use`; false when it cannot be read to
// its end.
bool sqlite_rows(sqlite3* db, const QString& sql, const std::function<void(sqlite3_stmt*)>& use) {
  sqlite3_stmt* stmt = nullptr;
  const QByteArray text = sql.toUtf8();
  int rc = sqlite3_prepare_v2(db, text.constData(), int(text.size()), &stmt, nullptr);
  if (rc == SQLITE_OK)
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) use(stmt);
  sqlite3_finalize(stmt);
  return rc == SQLITE_DONE;
}

}  // namespace

QString refused_value(const schema::ValueCheck& check, const QString& row, int rule, const QString& value) {
  if (rule < 0 || rule >= int(check.rules.size())) return {};
  const schema::ValueCheck::Rule& r = check.rules[size_t(rule)];
  // A long text is shown by its start.
  constexpr int kShown = 20;
  const QString shown = value.size() > kShown ? value.left(kShown) + QStringLiteral("…") : value;
  QString what;
  switch (r.bad) {
    case schema::BadValue::NotAnInteger: what = QStringLiteral("不是整数"); break;
    case schema::BadValue::NotANumber: what = QStringLiteral("不是数字"); break;
    case schema::BadValue::OutOfRange:
      what = QStringLiteral("是无穷大、非数值或超出本软件能录入的范围（绝对值小于%1）")
                 .arg(QString::number(r.bound, 'f', 0));
      break;
    case schema::BadValue::OverLineLimit:
      what = QStringLiteral("乘以数量后超过每行%1万元的金额上限").arg(schema::kLineAmountLimit / 10000, 0, 'f', 0);
      break;
    case schema::BadValue::NotADate: what = QStringLiteral("不是本软件能读出的日期"); break;
    case schema::BadValue::TooLong: what = QStringLiteral("超过该列的%1个字符").arg(r.width); break;
  }
  const QString where =
      check.key.isEmpty() ? QStringLiteral("第%1行").arg(row) : QStringLiteral("%1为%2的行").arg(check.key, row);
  return QStringLiteral("备份文件中的表[%1]的列[%2]在%3的值“%4”%5").arg(check.table, r.column, where, shown, what);
}

std::optional<QString> sqlite_value_difference(sqlite3* db, int version) {
  QStringList differences;
  const auto text = [](sqlite3_stmt* stmt, int c) {
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(stmt, c));
    return QString::fromUtf8(bytes, sqlite3_column_bytes(stmt, c));
  };
  for (const schema::ValueCheck& check : schema::value_checks(platform::Engine::SQLite, version))
    if (!sqlite_rows(db, check.sql, [&](sqlite3_stmt* stmt) {
          differences << refused_value(check, text(stmt, 0), sqlite3_column_int(stmt, 1), text(stmt, 2));
        }))
      return std::nullopt;
  return summed_up(differences);
}

std::optional<QString> sqlite_key_counter_difference(sqlite3* db, const std::vector<schema::StoredObject>& objects) {
  QStringList differences;
  const auto past_end = [&](sqlite3_stmt* stmt, const QString& table) {
    // SQLite and the program write whole numbers only: anything else was put there by hand, and no
    // key goes on from it.
    const int type = sqlite3_column_type(stmt, 0);
    const qint64 last = type == SQLITE_NULL      ? 0
                        : type == SQLITE_INTEGER ? sqlite3_column_int64(stmt, 0)
                                                 : std::numeric_limits<qint64>::max();
    if (const QString refusal = schema::key_past_end(table, last); !refusal.isEmpty()) differences << refusal;
  };
  bool read = true;
  QSet<QString> tables;
  for (const schema::StoredObject& o : objects)
    if (o.type == QStringLiteral("table")) tables.insert(sqlite_folded(o.name));
  // A row for a table that a later step makes counts as well: that table would go on from it.
  if (tables.contains(QStringLiteral("sqlite_sequence")))
    read = sqlite_rows(db, QStringLiteral("SELECT seq, name FROM sqlite_sequence"), [&](sqlite3_stmt* stmt) {
      past_end(stmt, QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1))));
    });
  for (const schema::Table& t : schema::tables()) {
    const QString table = QString::fromUtf8(t.name);
    if (!read || t.columns.empty() || t.columns.front().type != schema::ColumnType::Key ||
        !tables.contains(sqlite_folded(table)))
      continue;
    // Names come from the schema's own data.
    read =
        sqlite_rows(db, QStringLiteral("SELECT max(%1) FROM %2").arg(QString::fromUtf8(t.columns.front().name), table),
                    [&](sqlite3_stmt* stmt) { past_end(stmt, table); });
  }
  if (!read) return std::nullopt;
  differences.removeDuplicates();
  return summed_up(differences);
}

std::vector<DumpEntry> dump_entries(const QString& listing) {
  static const QRegularExpression entry(QStringLiteral("^\\d+; \\d+ \\d+ (.*)$"));
  std::vector<DumpEntry> out;
  for (const QString& line : listing.split(QLatin1Char('\n'))) {
    const QRegularExpressionMatch m = entry.match(line);
    if (!m.hasMatch()) continue;
    DumpEntry e{line, {}, {}, {}};
    QString rest = m.captured(1);
    e.kind = rest.section(QLatin1Char(' '), 0, 0);
    for (const QString& kind : dump_kinds())
      if (rest.startsWith(kind + QLatin1Char(' '))) {
        e.kind = kind;
        break;
      }
    rest = rest.mid(e.kind.size() + 1);
    e.space = rest.section(QLatin1Char(' '), 0, 0);
    rest = rest.mid(e.space.size() + 1);
    // The owner comes last; an entry without one ends in a space.
    e.name = rest.endsWith(QLatin1Char(' ')) ? rest.chopped(1) : rest.section(QLatin1Char(' '), 0, -2);
    out.push_back(e);
  }
  return out;
}

QString dump_listing_difference(const QString& listing, int version) {
  // A database may already hold what a later step of the program makes.
  const QSet<QString> own = own_dump_entries(version) + own_dump_entries(schema::latest_version());
  QStringList differences;
  for (const DumpEntry& e : dump_entries(listing))
    if (!own.contains(e.kind + QLatin1Char('|') + e.space + QLatin1Char('|') + e.name.toLower()))
      differences << foreign_object(dump_kind_text(e.kind), dump_name_text(e));
  differences.removeDuplicates();
  std::stable_sort(differences.begin(), differences.end(),
                   [](const QString& a, const QString& b) { return weight(a) < weight(b); });
  return summed_up(differences);
}

QString sqlite_schema_difference(const std::vector<schema::StoredObject>& objects, int version) {
  const std::vector<schema::StoredObject> own = schema::sqlite_objects_at(version);
  const std::vector<schema::StoredObject> latest = version == schema::latest_version()
                                                       ? std::vector<schema::StoredObject>()
                                                       : schema::sqlite_objects_at(schema::latest_version());
  if (own.empty() || (version != schema::latest_version() && latest.empty()))
    return QStringLiteral("本软件不能读出这个版本的数据结构");
  // The program's objects of the version, and those of its own version: a database may already
  // hold what a later step of the program makes, as that step leaves it.
  const auto at_version = by_name(own), at_latest = by_name(latest);
  QStringList differences;
  QSet<QString> seen;
  for (const schema::StoredObject& o : objects) {
    seen.insert(sqlite_folded(o.name));
    const schema::StoredObject* mine = named(at_version, o);
    const schema::StoredObject* later = named(at_latest, o);
    if (!mine && !later) {
      differences << foreign_object(kind_text(o.type), o.name);
      continue;
    }
    const bool text_alike = (mine && (same_definition(o, *mine) || table_between(o, *mine, later))) ||
                            (later && same_definition(o, *later));
    // A table is compared a second time as the engine reads it, whatever its text says.
    QStringList columns;
    if (o.type == QStringLiteral("table")) {
      columns = column_differences(o, mine ? *mine : *later, mine ? later : nullptr);
      if (!columns.isEmpty() && mine && later && column_differences(o, *later, nullptr).isEmpty()) columns.clear();
    }
    if (text_alike && columns.isEmpty()) continue;
    // Columns of another text are the table's difference; a column missing or foreign is named.
    if (!text_alike) {
      columns.removeIf([](const QString& d) { return d.endsWith(QStringLiteral("与本软件的不同")); });
      if (columns.isEmpty())
        columns << QStringLiteral("备份文件中的%1[%2]与本软件的不同").arg(kind_text(o.type), o.name);
    }
    differences << columns;
  }
  // The totals' triggers are made again by the next start; an index a later step drops may be gone.
  for (const schema::StoredObject& o : own)
    if (!seen.contains(sqlite_folded(o.name)) && o.type != QStringLiteral("trigger") &&
        (o.type != QStringLiteral("index") || latest.empty() || named(at_latest, o)))
      differences << QStringLiteral("备份文件缺少本软件的%1[%2]").arg(kind_text(o.type), o.name);
  std::stable_sort(differences.begin(), differences.end(),
                   [](const QString& a, const QString& b) { return weight(a) < weight(b); });
  return summed_up(differences);
}

}  // namespace core
