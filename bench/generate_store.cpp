// Writes the benchmark store: ten years of a large laboratory, the same on every run (fixed
// seed), into a run directory made by the program's own installation and schema code.
//
//   bench_generate <run-directory> [--tiny | --one-year] [--shape=dense | --shape=tidy]
//   bench_generate <run-directory> --from=<run-directory> --version=<n>
//
// --tiny writes a few hundred rows of each kind (the build's smoke run); --one-year writes the
// same laboratory's last year alone, a tenth of the movements, beside which the ten-year store
// shows what grows with the years kept. --shape=dense writes a laboratory of the same size shaped
// otherwise: fuller shelves (a third more batches in stock), lots delivered again on later
// receipts, and small slips (more of them each day), so that a figure that holds only for the
// bench's own shape shows. --from copies a generated store into a database made as version n of
// the schema made it (the store a former program leaves for this one's first start to upgrade).
#include <sqlite3.h>

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "bench_support.h"
#include "core/installation.h"
#include "core/login_data.h"
#include "movements/slip_numbers.h"
#include "platform/database.h"
#include "platform/pinyin.h"
#include "schema/schema.h"
#include "schema/tables.h"
#include "schema/vocabulary.h"

namespace {

struct Sizes {
  int reagents, groups, suppliers, makers, departments, persons, places, users;
  int receipts, issues, losses, log_rows, order_lines;
};
constexpr Sizes kFull{5000, 40, 300, 500, 20, 60, 30, 40, 250000, 730000, 20000, 2000000, 50000};
constexpr Sizes kTiny{100, 40, 30, 50, 20, 60, 30, 40, 500, 1400, 50, 2000, 100};
constexpr Sizes kOneYear{5000, 40, 300, 500, 20, 60, 30, 40, 25000, 73000, 2000, 200000, 5000};
// The last year is busier than the ones before: its days carry this much more of each total.
constexpr double kLastYearExtra = 0.3;
// One reagent is used every day of the years kept: this many issues a day from its own batches.
constexpr int kDailyIssues = 9;
// How the laboratory works, beside its totals.
struct Shape {
  // A laboratory orders what it uses: above this many units on its shelves a receipt line brings
  // a few units only, so ten years end with about the stock of one (the one-year store stays
  // below).
  int shelf_units;
  // One receipt line in this many is put aside and forgotten: never issued, never written off.
  int forgotten_every;
  // Lines are forgotten only within this many days of the last day (older ones were found and
  // written off); 0: on any day.
  int forgotten_days;
  // Lines of a receipt slip and of an issue slip, at most.
  int receipt_lines, issue_lines;
  // A reagent received again within this many days comes from the same lot (batch number and
  // expiry) as its last receipt; 0: every receipt line is a lot of its own.
  int same_lot_days;
  // A lot keeps between this many days after its receipt.
  int shortest_life, longest_life;
};
constexpr Shape kBenchShape{70000, 42, 0, 12, 8, 0, 180, 720};
constexpr Shape kDenseShape{90000, 30, 0, 4, 3, 120, 180, 720};
// Shelves fuller still, of longer-lived lots, and a keeper who writes off what expires: a few
// dozen batches in stock have expired, among about 18,000.
constexpr Shape kTidyShape{160000, 30, 500, 4, 3, 120, 300, 1000};
constexpr int kDailyBatch = 60;

// splitmix64: the same numbers on every platform, unlike the standard distributions.
class Random {
 public:
  explicit Random(quint64 seed) : state_(seed) {}
  quint64 next() {
    quint64 z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  int below(int n) { return n <= 0 ? 0 : int(next() % quint64(n)); }
  int between(int low, int high) { return low + below(high - low + 1); }
  double unit() { return double(next() >> 11) / double(1ull << 53); }
  // Index 0 is the busiest, the tail is rare.
  int skewed(int n) { return std::min(n - 1, int(n * unit() * unit())); }
  template <typename T>
  const T& pick(const std::vector<T>& v) { return v[size_t(below(int(v.size())))]; }

 private:
  quint64 state_;
};

class Statement {
 public:
  Statement(sqlite3* db, const char* sql) {
    if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK) {
      std::fprintf(stderr, "prepare failed: %s\n%s\n", sqlite3_errmsg(db), sql);
      std::exit(1);
    }
  }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement& bind(int i, const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    sqlite3_bind_text(stmt_, i, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    return *this;
  }
  Statement& bind(int i, qint64 v) {
    sqlite3_bind_int64(stmt_, i, v);
    return *this;
  }
  Statement& bind(int i, int v) { return bind(i, qint64(v)); }
  Statement& bind(int i, double v) {
    sqlite3_bind_double(stmt_, i, v);
    return *this;
  }
  Statement& bind_null(int i) {
    sqlite3_bind_null(stmt_, i);
    return *this;
  }
  void run() {
    if (sqlite3_step(stmt_) != SQLITE_DONE) {
      std::fprintf(stderr, "insert failed: %s\n", sqlite3_errmsg(sqlite3_db_handle(stmt_)));
      std::exit(1);
    }
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
  }

 private:
  sqlite3_stmt* stmt_ = nullptr;
};

void exec(sqlite3* db, const char* sql) {
  char* error = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
    std::fprintf(stderr, "%s: %s\n", sql, error ? error : "?");
    std::exit(1);
  }
}

// The program's database opened for bulk writing: no journal (the program's connections turn
// WAL on again) and a large cache. Null when it cannot be opened.
sqlite3* open_for_writing() {
  sqlite3* db = nullptr;
  if (sqlite3_open(QFile::encodeName(core::database_path()).constData(), &db) != SQLITE_OK) return nullptr;
  exec(db, "PRAGMA journal_mode=DELETE");
  exec(db, "PRAGMA journal_mode=OFF");
  exec(db, "PRAGMA synchronous=OFF");
  exec(db, "PRAGMA cache_size=-400000");
  return db;
}

QString date_text(const QDate& d) { return platform::sql_date(d); }

QString ean13(qint64 body12) {
  QString digits = QString::number(body12).rightJustified(12, QLatin1Char('0'));
  int sum = 0;
  for (int i = 0; i < 12; ++i) sum += (digits.at(i).unicode() - '0') * (i % 2 ? 3 : 1);
  return digits + QString::number((10 - sum % 10) % 10);
}

const QStringList kAnalytes = {
    QStringLiteral("谷丙转氨酶"), QStringLiteral("谷草转氨酶"), QStringLiteral("总蛋白"), QStringLiteral("白蛋白"),
    QStringLiteral("总胆红素"), QStringLiteral("直接胆红素"), QStringLiteral("尿素"), QStringLiteral("肌酐"),
    QStringLiteral("尿酸"), QStringLiteral("葡萄糖"), QStringLiteral("甘油三酯"), QStringLiteral("总胆固醇"),
    QStringLiteral("高密度脂蛋白"), QStringLiteral("低密度脂蛋白"), QStringLiteral("钾离子"), QStringLiteral("钠离子"),
    QStringLiteral("氯离子"), QStringLiteral("钙"), QStringLiteral("无机磷"), QStringLiteral("镁"),
    QStringLiteral("血清铁"), QStringLiteral("淀粉酶"), QStringLiteral("脂肪酶"), QStringLiteral("肌酸激酶"),
    QStringLiteral("乳酸脱氢酶"), QStringLiteral("乙肝表面抗原"), QStringLiteral("乙肝表面抗体"),
    QStringLiteral("丙肝抗体"), QStringLiteral("梅毒抗体"), QStringLiteral("艾滋病抗体"), QStringLiteral("甲胎蛋白"),
    QStringLiteral("癌胚抗原"), QStringLiteral("铁蛋白"), QStringLiteral("促甲状腺激素"),
    QStringLiteral("游离甲状腺素"), QStringLiteral("降钙素原"), QStringLiteral("超敏C反应蛋白"),
    QStringLiteral("D二聚体"), QStringLiteral("纤维蛋白原"), QStringLiteral("凝血酶原时间"),
    QStringLiteral("活化部分凝血活酶"), QStringLiteral("糖化血红蛋白"), QStringLiteral("同型半胱氨酸"),
    QStringLiteral("肌钙蛋白"), QStringLiteral("脑钠肽"), QStringLiteral("胰岛素"), QStringLiteral("维生素D"),
    QStringLiteral("叶酸"), QStringLiteral("前列腺特异抗原"), QStringLiteral("血细胞分析")};
const QStringList kMethods = {QStringLiteral("（酶法）"), QStringLiteral("（化学发光法）"), QStringLiteral("（胶体金法）"),
                              QStringLiteral("（免疫比浊法）"), QStringLiteral("（速率法）"), QString()};
const QStringList kForms = {QStringLiteral("测定试剂盒"), QStringLiteral("检测试剂"), QStringLiteral("校准品"),
                            QStringLiteral("质控品"), QStringLiteral("稀释液"), QStringLiteral("清洗液")};
const QStringList kSeries = {QString(), QStringLiteral("Ⅱ型"), QStringLiteral("Ⅲ型"), QStringLiteral("Ⅳ型")};
const QStringList kGroupStems = {QStringLiteral("生化"), QStringLiteral("免疫"), QStringLiteral("临检"),
                                 QStringLiteral("微生物"), QStringLiteral("分子"), QStringLiteral("血液"),
                                 QStringLiteral("凝血"), QStringLiteral("尿液"), QStringLiteral("血气"),
                                 QStringLiteral("输血")};
const QStringList kGroupKinds = {QStringLiteral("试剂"), QStringLiteral("耗材"), QStringLiteral("校准品"),
                                 QStringLiteral("质控品")};
const QStringList kCities = {QStringLiteral("北京"), QStringLiteral("上海"), QStringLiteral("广州"), QStringLiteral("深圳"),
                             QStringLiteral("杭州"), QStringLiteral("南京"), QStringLiteral("武汉"), QStringLiteral("成都"),
                             QStringLiteral("重庆"), QStringLiteral("西安"), QStringLiteral("天津"), QStringLiteral("长沙"),
                             QStringLiteral("郑州"), QStringLiteral("济南"), QStringLiteral("厦门"), QStringLiteral("苏州")};
const QStringList kTradeWords = {QStringLiteral("康达"), QStringLiteral("华信"), QStringLiteral("博源"), QStringLiteral("瑞祥"),
                                 QStringLiteral("泰和"), QStringLiteral("安捷"), QStringLiteral("迈科"), QStringLiteral("科华"),
                                 QStringLiteral("新元"), QStringLiteral("金域"), QStringLiteral("润达"), QStringLiteral("恒信"),
                                 QStringLiteral("美康"), QStringLiteral("利德"), QStringLiteral("同创"), QStringLiteral("宏达"),
                                 QStringLiteral("世纪"), QStringLiteral("天成"), QStringLiteral("晨光"), QStringLiteral("远大")};
const QStringList kUnits = {QStringLiteral("盒"), QStringLiteral("瓶"), QStringLiteral("支"), QStringLiteral("袋"),
                            QStringLiteral("包"), QStringLiteral("个"), QStringLiteral("桶"), QStringLiteral("板")};
const QStringList kSurnames = {QStringLiteral("王"), QStringLiteral("李"), QStringLiteral("张"), QStringLiteral("刘"),
                               QStringLiteral("陈"), QStringLiteral("杨"), QStringLiteral("赵"), QStringLiteral("黄"),
                               QStringLiteral("周"), QStringLiteral("吴")};
const QStringList kGivenNames = {QStringLiteral("伟"), QStringLiteral("芳"), QStringLiteral("娜"), QStringLiteral("敏"),
                                 QStringLiteral("静"), QStringLiteral("丽"), QStringLiteral("强"), QStringLiteral("磊"),
                                 QStringLiteral("洋"), QStringLiteral("艳"), QStringLiteral("勇"), QStringLiteral("军")};

struct ReagentRow {
  qint64 id;
  qint64 maker_id;
  double price;
};

struct OpenBatch {
  qint64 movement_id;
  qint64 reagent_id;
  QString batch;
  QString expiry;
  double price;
  qint64 supplier_id;
  QString place;
  qint64 maker_id;
  int remaining;
  int received;
};

QString person_name(int i) {
  return kSurnames[i % kSurnames.size()] + kGivenNames[(i / kSurnames.size()) % kGivenNames.size()] +
         (i >= kSurnames.size() * kGivenNames.size() ? QString::number(i) : QString());
}

}  // namespace

// The rows of every table the version had, in the columns it had, copied from the store in
// `from`; the totals programs of that version kept are summed as they kept them.
int copy_as_version(const QString& from, int version) {
  const QString source = from + QStringLiteral("/date/ljsjk.db");
  if (!QFile::exists(source) || !QDir().mkpath(QFileInfo(core::database_path()).absolutePath())) return 1;
  {
    platform::Database made;
    if (!made.open_raw(core::database_path()) ||
        !schema::create_tables(made, core::install_settings().settings_key, version)) {
      std::fprintf(stderr, "cannot make the database: %s\n", qPrintable(made.last_error()));
      return 1;
    }
  }
  sqlite3* db = open_for_writing();
  if (!db) return 1;
  // The path is the caller's own argument.
  exec(db,
       QStringLiteral("ATTACH DATABASE '%1' AS source").arg(QString(source).replace('\'', "''")).toUtf8().constData());
  exec(db, "BEGIN");
  for (const schema::Table& t : schema::tables()) {
    if (!schema::table_at(t, version) || !schema::table_at(t, schema::latest_version())) continue;
    QStringList columns;
    for (const schema::Column& c : t.columns)
      if (schema::column_at(c, version)) columns << QString::fromUtf8(c.name);
    const QString table = QString::fromUtf8(t.name), list = columns.join(QStringLiteral(", "));
    // The default rows the creation made are the source's too.
    exec(db, (QStringLiteral("DELETE FROM ") + table).toUtf8().constData());
    exec(db, QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM source.%1").arg(table, list).toUtf8().constData());
  }
  for (const schema::MovementTotals& t : schema::movement_totals()) {
    const schema::Table* former = schema::find_table(t.former_table);
    if (!former || !schema::table_at(*former, version)) continue;
    exec(db, QStringLiteral("INSERT INTO %1 (%2, 金额, 笔数) SELECT %3, SUM(%4), COUNT(*) FROM 试剂变动 GROUP BY %3")
                 .arg(t.former_table, t.columns, t.key.arg(QString()), schema::movement_value_sql())
                 .toUtf8()
                 .constData());
  }
  exec(db, "COMMIT");
  exec(db, "DETACH DATABASE source");
  exec(db, "PRAGMA journal_mode=WAL");
  sqlite3_close(db);
  return 0;
}

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments();
  static const char* const kUsage =
      "usage: bench_generate <run-directory> [--tiny | --one-year] [--shape=dense | --shape=tidy]\n"
      "       bench_generate <run-directory> --from=<run-directory> --version=<n>\n";
  if (args.contains(QStringLiteral("--help")) || args.contains(QStringLiteral("-h"))) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  // An option mistyped or put first must not become the folder a ten-year store is written to.
  static const QStringList kFlags = {"--tiny", "--one-year", "--shape=dense", "--shape=tidy"};
  for (const QString& arg : args.mid(1)) {
    const bool known = kFlags.contains(arg) || arg.startsWith(QStringLiteral("--from=")) ||
                       arg.startsWith(QStringLiteral("--version="));
    if (arg.startsWith(QLatin1Char('-')) && !known) {
      std::fprintf(stderr, "unknown option %s\n%s", qPrintable(arg), kUsage);
      return 2;
    }
  }
  if (args.size() < 2 || args[1].startsWith(QLatin1Char('-'))) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  const QString dir = args[1];
  const bool tiny = args.contains(QStringLiteral("--tiny"));
  const bool one_year = args.contains(QStringLiteral("--one-year"));
  const Sizes n = tiny ? kTiny : one_year ? kOneYear : kFull;
  const Shape shape = args.contains(QStringLiteral("--shape=dense"))  ? kDenseShape
                      : args.contains(QStringLiteral("--shape=tidy")) ? kTidyShape
                                                                      : kBenchShape;
  const QDate kFirstDay = one_year ? bench::kLastDay.addYears(-1).addDays(1) : QDate(2016, 1, 1);

  bench::use_run_directory(dir);
  if (QFile::exists(core::database_path())) {
    std::fprintf(stderr, "%s exists already\n", qPrintable(core::database_path()));
    return 1;
  }
  for (const QString& arg : args)
    if (arg.startsWith(QStringLiteral("--from=")))
      for (const QString& v : args)
        if (v.startsWith(QStringLiteral("--version="))) return copy_as_version(arg.mid(7), v.mid(10).toInt());
  bench::install_bench_desktop();
  // The program's own first start makes the folders and the complete, empty database.
  if (!core::ensure_installation()) {
    std::fprintf(stderr, "cannot create the run directory\n");
    return 1;
  }
  {
    platform::Database program_db;
    if (!program_db.open(core::database_path()) ||
        !core::store_user_password(program_db, 1, bench::kAdminPassword)) {
      std::fprintf(stderr, "cannot set the administrator's password\n");
      return 1;
    }
  }

  sqlite3* db = open_for_writing();
  if (!db) return 1;
  exec(db, "BEGIN");
  Random rnd(20260101);

  const int days = int(kFirstDay.daysTo(bench::kLastDay)) + 1;
  // Days elapsed, the last year's counting for more.
  const auto weight = [days](int elapsed) { return elapsed + kLastYearExtra * std::max(0, elapsed - (days - 365)); };

  // Lookup values: categories 1 departments, 2 persons, 3 groups, 4 units, 5 storage places.
  // The last department, person and place are never used.
  QStringList departments, persons, groups, places;
  for (int i = 0; i < n.departments; ++i) departments << kGroupStems[i % kGroupStems.size()] + QStringLiteral("科室") + QString::number(i + 1);
  for (int i = 0; i < n.persons; ++i) persons << person_name(i);
  for (int i = 0; i < n.groups; ++i) groups << kGroupStems[i % kGroupStems.size()] + kGroupKinds[(i / kGroupStems.size()) % kGroupKinds.size()];
  for (int i = 0; i < n.places; ++i) places << (i % 3 == 0 ? QStringLiteral("冷藏柜") : i % 3 == 1 ? QStringLiteral("常温架") : QStringLiteral("冻存箱")) + QString::number(i + 1);
  std::vector<qint64> department_ids;
  {
    Statement lookup(db, "INSERT INTO 试剂基础设置 (FID, 内容, 序号) VALUES (?, ?, ?)");
    const std::pair<int, const QStringList*> categories[] = {{1, &departments}, {2, &persons}, {3, &groups}, {4, &kUnits}, {5, &places}};
    for (const auto& [fid, values] : categories) {
      for (int i = 0; i < values->size(); ++i) {
        lookup.bind(1, QString::number(fid)).bind(2, (*values)[i]).bind(3, i + 1).run();
        if (fid == 1) department_ids.push_back(sqlite3_last_insert_rowid(db));
      }
    }
  }

  // Users: the administrator (row 1) is there already.
  QStringList user_names = {QStringLiteral("管理员")};
  {
    Statement user(db, "INSERT INTO 用户名称及权限 (用户, 密码, 权限, 权限级别, 工作部门, 工作部门ID) VALUES (?, '', ?, ?, ?, ?)");
    for (int i = 1; i < n.users; ++i) {
      const int d = i % (n.departments - 1);
      const QString name = QStringLiteral("用户") + person_name(i);
      user_names << name;
      user.bind(1, name).bind(2, QString(33, QLatin1Char(i % 4 ? '0' : '1')))
          .bind(3, i % 4 == 0 ? schema::kLevelSuperUser : schema::kLevelDepartmentLeader)
          .bind(4, departments[d]).bind(5, department_ids[size_t(d)]).run();
    }
  }

  // Suppliers and manufacturers; the last of each is never used.
  {
    Statement supplier(db, "INSERT INTO 供应商 (名称, 拼音代码, 地址, 电话, 联系人, 全称, 停用) VALUES (?, ?, ?, ?, ?, ?, ?)");
    for (int i = 0; i < n.suppliers; ++i) {
      const QString name = kCities[i % kCities.size()] + kTradeWords[(i / kCities.size()) % kTradeWords.size()] +
                           QStringLiteral("医疗器械") + (i >= kCities.size() * kTradeWords.size() ? QString::number(i) : QString());
      supplier.bind(1, name).bind(2, platform::make_pinyin_code(name).toUpper())
          .bind(3, kCities[i % kCities.size()] + QStringLiteral("市高新区") + QString::number(i + 1) + QStringLiteral("号"))
          .bind(4, QStringLiteral("0%1-8%2").arg(10 + i % 90).arg(1000000 + i)).bind(5, person_name(i + 7))
          .bind(6, name + QStringLiteral("有限公司")).bind(7, i % 25 == 24 ? QStringLiteral("已停用") : QStringLiteral("使用中")).run();
    }
    Statement maker(db, "INSERT INTO 厂商 (名称, 拼音代码, 地址, 全称, 停用) VALUES (?, ?, ?, ?, '使用中')");
    for (int i = 0; i < n.makers; ++i) {
      const QString name = kTradeWords[i % kTradeWords.size()] + kCities[(i / kTradeWords.size()) % kCities.size()] +
                           QStringLiteral("生物") + (i >= kCities.size() * kTradeWords.size() ? QString::number(i) : QString());
      maker.bind(1, name).bind(2, platform::make_pinyin_code(name).toUpper())
          .bind(3, kCities[(i / kTradeWords.size()) % kCities.size()]).bind(4, name + QStringLiteral("股份有限公司")).run();
    }
  }

  // Reagents.
  std::vector<ReagentRow> reagents;
  {
    Statement reagent(db,
                      "INSERT INTO 试剂信息表 (试剂名称, 拼音代码, 规格, 单位, 组别, 厂商ID, 批准文号, 条形码, 停用, 下限, 上限, "
                      "测试, 条码输出, 证书效期, 注册证号, 招标编码, 拼音排序) "
                      "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    const int combos = kAnalytes.size() * kMethods.size() * kForms.size();
    for (int i = 0; i < n.reagents; ++i) {
      const int c = int((qint64(i) * 7919) % combos);  // spread over the combinations
      const QString name = kAnalytes[c % kAnalytes.size()] + kMethods[(c / kAnalytes.size()) % kMethods.size()] +
                           kForms[(c / (kAnalytes.size() * kMethods.size())) % kForms.size()] +
                           kSeries[(i / combos) % kSeries.size()];
      const qint64 maker = 1 + rnd.below(n.makers - 1);
      const double price = 20 + rnd.below(200000) / 100.0;
      const int tests = 20 * rnd.between(1, 25);
      reagent.bind(1, name).bind(2, platform::make_pinyin_code(name).toUpper())
          .bind(3, QString::number(tests) + QStringLiteral("人份")).bind(4, kUnits[rnd.below(kUnits.size())])
          .bind(5, groups[rnd.below(groups.size())]).bind(6, maker)
          .bind(7, QStringLiteral("国械注准20%1%2").arg(16 + rnd.below(10)).arg(3400000 + i))
          .bind(8, ean13(690000000000ll + qint64(i) * 37)).bind(9, i % 20 == 19 ? QStringLiteral("0") : QStringLiteral("1"))
          .bind(10, double(rnd.below(5))).bind(11, double(10 + rnd.below(40))).bind(12, tests)
          .bind(13, QStringLiteral("1")).bind(14, date_text(bench::kLastDay.addDays(rnd.between(-400, 900))))
          .bind(15, QStringLiteral("国械注准%1").arg(20160000 + i)).bind(16, QStringLiteral("ZB%1").arg(100000 + i))
          .bind(17, platform::pinyin_sort_key(name)).run();
      reagents.push_back({sqlite3_last_insert_rowid(db), maker, price});
    }
  }

  // Movements, day by day: the day's receipts first, then issues and losses from the oldest
  // batches still in stock.
  std::vector<OpenBatch> open;
  int receipts_done = 0, issues_done = 0, losses_done = 0;
  std::vector<OpenBatch> forgotten;
  int open_units = 0;  // on the shelves in `open`
  {
    Statement receipt(db,
                      "INSERT INTO 试剂变动 (变动ID, 变动标志, 单号, 发票号, 登记日期, 试剂ID, 批号, 有效期, 数量, 单价, 供应商ID, "
                      "操作者ID, 存放地点, 厂家ID, 外包装, 内包装, 验收) VALUES (?, '1', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                      "'完好', '完好', '合格')");
    Statement outgoing(db,
                       "INSERT INTO 试剂变动 (变动ID, 变动标志, 单号, 登记日期, 试剂ID, 批号, 有效期, 数量, 单价, 供应商ID, 操作者ID, "
                       "存放地点, 厂家ID, 认领部门, 认领人, 报损原因, 入库ID, 库存部门ID) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                       "?, ?, ?, ?, ?, ?)");
    size_t head = 0;  // open[0, head) are used up
    // The daily reagent draws on batches of its own, received when the last one is used up.
    Random daily_rnd(20260404);
    const ReagentRow& daily = reagents[1];
    std::vector<OpenBatch> daily_batches;
    // Each reagent's last lot, when lots are delivered again.
    struct Lot {
      QString batch, expiry;
      QDate day;
    };
    std::map<qint64, Lot> last_lot;
    qint64 movement_id = 0;
    const QStringList loss_reasons = {QStringLiteral("过期"), QStringLiteral("破损"), QStringLiteral("质控失败"),
                                      QStringLiteral("污染")};
    // One of the oldest batches still in stock, or nullptr.
    auto take_batch = [&]() -> OpenBatch* {
      while (head < open.size() && open[head].remaining == 0) ++head;
      if (head >= open.size()) return nullptr;
      const size_t window = std::min<size_t>(64, open.size() - head);
      const size_t i = head + size_t(rnd.below(int(window)));
      if (open[i].remaining == 0) std::swap(open[i], open[head]);
      return open[i].remaining > 0 ? &open[i] : &open[head];
    };
    for (int d = 0; d < days; ++d) {
      const QDate day = kFirstDay.addDays(d);
      const QString when = date_text(day);
      const QString ymd = day.toString(QStringLiteral("yyMMdd"));
      auto due = [&](int total) { return int(total * weight(d + 1) / weight(days)); };
      int serial = 0;
      while (receipts_done < due(n.receipts)) {
        const QString slip = movements::format_slip_number(movements::MovementKind::Receiving, day, ++serial);
        const qint64 supplier = 1 + rnd.skewed(n.suppliers - 1);
        const QString invoice = QStringLiteral("NO:%1").arg(10000000 + receipts_done);
        const qint64 user = 1 + rnd.below(n.users);
        const int lines = std::min(rnd.between(1, shape.receipt_lines), due(n.receipts) - receipts_done);
        for (int l = 0; l < lines; ++l) {
          const ReagentRow& r = reagents[size_t(rnd.skewed(n.reagents))];
          QString expiry = date_text(day.addDays(rnd.between(shape.shortest_life, shape.longest_life)));
          const QString place = places[rnd.below(n.places - 1)];
          const int received = open_units > shape.shelf_units ? rnd.between(1, 6) : rnd.between(6, 19);
          QString batch = QStringLiteral("B%1%2").arg(ymd).arg(l + 1, 2, 10, QLatin1Char('0'));
          if (shape.same_lot_days > 0) {
            Lot& lot = last_lot[r.id];
            if (lot.day.isValid() && lot.day.daysTo(day) <= shape.same_lot_days) {
              batch = lot.batch;
              expiry = lot.expiry;
            } else {
              lot = {batch, expiry, day};
            }
          }
          OpenBatch b{++movement_id, r.id, batch, expiry, r.price, supplier, place, r.maker_id, 0, received};
          b.remaining = b.received;
          receipt.bind(1, b.movement_id).bind(2, slip).bind(3, invoice).bind(4, when).bind(5, b.reagent_id)
              .bind(6, b.batch).bind(7, b.expiry).bind(8, double(b.received)).bind(9, b.price).bind(10, supplier)
              .bind(11, user).bind(12, b.place).bind(13, b.maker_id).run();
          if ((receipts_done + l) % shape.forgotten_every == shape.forgotten_every - 1 &&
              (shape.forgotten_days == 0 || day.daysTo(bench::kLastDay) < shape.forgotten_days)) {
            forgotten.push_back(std::move(b));
          } else {
            open_units += b.received;
            open.push_back(std::move(b));
          }
        }
        receipts_done += lines;
      }
      if (!tiny && (daily_batches.empty() || daily_batches.back().remaining < kDailyIssues)) {
        const QString slip = movements::format_slip_number(movements::MovementKind::Receiving, day, ++serial);
        OpenBatch b{++movement_id, daily.id, QStringLiteral("D%1").arg(ymd), date_text(day.addDays(365)), daily.price,
                    1, places[0], daily.maker_id, kDailyBatch, kDailyBatch};
        receipt.bind(1, b.movement_id).bind(2, slip).bind(3, QStringLiteral("NO:D%1").arg(ymd)).bind(4, when)
            .bind(5, b.reagent_id).bind(6, b.batch).bind(7, b.expiry).bind(8, double(b.received)).bind(9, b.price)
            .bind(10, b.supplier_id).bind(11, qint64(1)).bind(12, b.place).bind(13, b.maker_id).run();
        ++receipts_done;
        daily_batches.push_back(std::move(b));
      }
      for (const bool loss : {false, true}) {
        const movements::MovementKind kind = loss ? movements::MovementKind::Loss : movements::MovementKind::Issuing;
        int& done = loss ? losses_done : issues_done;
        const int total = loss ? n.losses : n.issues;
        serial = 0;
        while (done < due(total)) {
          const QString slip = movements::format_slip_number(kind, day, ++serial);
          const int department = rnd.below(n.departments - 1);
          const QString person = persons[rnd.below(n.persons - 1)];
          const qint64 user = 1 + rnd.below(n.users);
          const int lines = std::min(loss ? rnd.between(1, 3) : rnd.between(1, shape.issue_lines), due(total) - done);
          for (int l = 0; l < lines; ++l) {
            OpenBatch* b = take_batch();
            if (!b) break;
            const int quantity = std::min(b->remaining, loss ? rnd.between(1, 3) : rnd.between(1, 7));
            b->remaining -= quantity;
            open_units -= quantity;
            outgoing.bind(1, ++movement_id).bind(2, movements::movement_flag(kind)).bind(3, slip).bind(4, when)
                .bind(5, b->reagent_id).bind(6, b->batch).bind(7, b->expiry).bind(8, double(quantity)).bind(9, b->price)
                .bind(10, b->supplier_id).bind(11, user).bind(12, b->place).bind(13, b->maker_id);
            if (loss) {
              outgoing.bind_null(14).bind_null(15).bind(16, loss_reasons[rnd.below(loss_reasons.size())]);
            } else {
              outgoing.bind(14, departments[department]).bind(15, person).bind_null(16);
            }
            outgoing.bind(17, b->movement_id).bind(18, department_ids[size_t(department)]).run();
            ++done;
          }
          if (!take_batch()) break;  // nothing left in stock today
        }
        if (!loss && !tiny) {
          const QString slip = movements::format_slip_number(kind, day, ++serial);
          OpenBatch& b = daily_batches.back();
          for (int k = 0; k < kDailyIssues; ++k) {
            const int department = daily_rnd.below(n.departments - 1);
            --b.remaining;
            outgoing.bind(1, ++movement_id).bind(2, movements::movement_flag(kind)).bind(3, slip).bind(4, when)
                .bind(5, b.reagent_id).bind(6, b.batch).bind(7, b.expiry).bind(8, 1.0).bind(9, b.price)
                .bind(10, b.supplier_id).bind(11, qint64(1)).bind(12, b.place).bind(13, b.maker_id)
                .bind(14, departments[department]).bind(15, persons[daily_rnd.below(n.persons - 1)]).bind_null(16)
                .bind(17, b.movement_id).bind(18, department_ids[size_t(department)]).run();
            ++done;
          }
        }
      }
    }
    open.insert(open.end(), daily_batches.begin(), daily_batches.end());
    open.insert(open.end(), forgotten.begin(), forgotten.end());
  }

  // One stock row per batch that still holds something.
  int stock_rows = 0;
  {
    Statement stock(db, "INSERT INTO 库存表 (试剂ID, 批号, 有效期, 数量, 单价, 存放地点, 供应商ID, 入库ID) VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
    for (const OpenBatch& b : open) {
      if (b.remaining == 0) continue;
      stock.bind(1, b.reagent_id).bind(2, b.batch).bind(3, b.expiry).bind(4, double(b.remaining)).bind(5, b.price)
          .bind(6, b.place).bind(7, b.supplier_id).bind(8, b.movement_id).run();
      ++stock_rows;
    }
  }

  // The operation log.
  {
    Statement log(db, "INSERT INTO 用户操作信息 (计算机名, 用户名, 操作时间, 操作类别, 操作事项) VALUES (?, ?, ?, ?, ?)");
    const QStringList categories = {QStringLiteral("试剂入库"), QStringLiteral("试剂出库"), QStringLiteral("登陆退出"),
                                    QStringLiteral("试剂编辑"), QStringLiteral("试剂报损")};
    for (int i = 0; i < n.log_rows; ++i) {
      const QDate day = kFirstDay.addDays(int(qint64(i) * days / n.log_rows));
      const int category = rnd.below(categories.size());
      const QString when = day.toString(QStringLiteral("yyyy-MM-dd ")) +
                           QStringLiteral("%1:%2:%3").arg(8 + rnd.below(10), 2, 10, QLatin1Char('0'))
                               .arg(rnd.below(60), 2, 10, QLatin1Char('0')).arg(rnd.below(60), 2, 10, QLatin1Char('0'));
      log.bind(1, QStringLiteral("LAB-PC%1").arg(1 + rnd.below(6))).bind(2, user_names[rnd.below(user_names.size())])
          .bind(3, when).bind(4, categories[category])
          .bind(5, category == 2 ? QStringLiteral("登陆管理系统") : QStringLiteral("单号[%1]第%2行").arg(i / 7).arg(i % 7 + 1))
          .run();
    }
  }

  // Order lines, in orders of a few lines each.
  {
    Statement order(db,
                    "INSERT INTO 订单明细 (下单时间, 供应商ID, 下单人员, 试剂ID, 库存量, 拟采购量, 单价, 转入库, 序号, 订单号, 审核, "
                    "到货数量, 订单类型) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    int done = 0, number = 0;
    while (done < n.order_lines) {
      const QDate day = kFirstDay.addDays(int(qint64(done) * days / n.order_lines));
      const QString slip = QStringLiteral("[订]%1-%2").arg(day.toString(QStringLiteral("yyyyMMdd"))).arg(++number % 1000, 3, 10, QLatin1Char('0'));
      const qint64 supplier = 1 + rnd.skewed(n.suppliers - 1);
      const int lines = std::min(rnd.between(1, 10), n.order_lines - done);
      for (int l = 0; l < lines; ++l) {
        const ReagentRow& r = reagents[size_t(rnd.skewed(n.reagents))];
        const double wanted = rnd.between(1, 30);
        order.bind(1, date_text(day)).bind(2, supplier).bind(3, user_names[rnd.below(user_names.size())]).bind(4, r.id)
            .bind(5, double(rnd.below(20))).bind(6, wanted).bind(7, r.price)
            .bind(8, day < bench::kLastDay.addDays(-30) ? QStringLiteral("2") : QStringLiteral("1"))  // received, open.bind(9, l + 1)
            .bind(10, slip).bind(11, day < bench::kLastDay.addDays(-30) ? QStringLiteral("1") : QStringLiteral("0"))
            .bind(12, number % 40 == 0 && l == 0 ? wanted - 1 : wanted)  // one order in forty arrived short
            .bind(13, QString::number(number % 6))  // the six order kinds
            .run();
      }
      done += lines;
    }
  }

  // What the warnings watch besides the store's stock: the partners' licence dates and the
  // departments' own batches. A generator of its own leaves the rows above as they were.
  {
    Random w(20260202);
    auto licence_day = [&] { return date_text(bench::kLastDay.addDays(w.between(-400, 1500))); };
    Statement supplier(db, "UPDATE 供应商 SET 组织效期 = ?, 法人效期 = ?, 税务效期 = ?, 经许效期 = ? WHERE 供应商ID = ?");
    for (int i = 1; i <= n.suppliers; ++i)
      supplier.bind(1, licence_day()).bind(2, licence_day()).bind(3, licence_day()).bind(4, licence_day()).bind(5, qint64(i)).run();
    Statement maker(db, "UPDATE 厂商 SET 组织效期 = ?, 营业效期 = ?, 生许效期 = ?, 经许效期 = ? WHERE 厂商ID = ?");
    for (int i = 1; i <= n.makers; ++i)
      maker.bind(1, licence_day()).bind(2, licence_day()).bind(3, licence_day()).bind(4, licence_day()).bind(5, qint64(i)).run();
    Statement held(db, "INSERT INTO 部门库存 (部门ID, 试剂ID, 批号, 有效期, 数量, 单价) VALUES (?, ?, ?, ?, ?, ?)");
    for (int i = 0; i < n.receipts / 12; ++i) {
      const ReagentRow& r = reagents[size_t(w.skewed(n.reagents))];
      held.bind(1, department_ids[size_t(w.below(n.departments - 1))]).bind(2, r.id)
          .bind(3, QStringLiteral("D%1").arg(i)).bind(4, date_text(bench::kLastDay.addDays(w.between(-200, 700))))
          .bind(5, double(w.between(1, 20))).bind(6, r.price).run();
    }
  }

  // Department purchase requests: each department's weekly order of a few reagents; the older
  // ones audited, the last months' submitted or still being edited.
  {
    Statement order(db, "INSERT INTO 部门订单表 (ID, 部门ID, 人员ID, 订单时间, 订单状态, 订单名称) VALUES (?, ?, ?, ?, ?, ?)");
    Statement line(db, "INSERT INTO 部门订单明细 (部门订单ID, 试剂ID, 数量) VALUES (?, ?, ?)");
    Random w(20260303);
    qint64 id = 0;
    for (int week = 0; week * 7 < days; ++week) {
      const QDate day = kFirstDay.addDays(week * 7);
      for (int d = 0; d + 1 < n.departments; ++d) {
        ++id;
        const int age = int(day.daysTo(bench::kLastDay));
        const QString state = age > 90 ? QStringLiteral("已审核") : (week % 3 ? QStringLiteral("已送审") : QStringLiteral("编辑中"));
        order.bind(1, id).bind(2, department_ids[size_t(d)]).bind(3, qint64(1 + w.below(n.users)))
            .bind(4, date_text(day) + QStringLiteral(" 09:00:00")).bind(5, state)
            .bind(6, QStringLiteral("部门%1第%2周采购申请").arg(d).arg(week)).run();
        for (int k = 0; k < 5; ++k)
          line.bind(1, id).bind(2, reagents[size_t(w.skewed(n.reagents))].id).bind(3, double(w.between(1, 10))).run();
      }
    }
  }

  // Temperature records: three points per department, each read daily over the last three years.
  {
    Statement point(db, "INSERT INTO 记录点名称 (部门ID, 名称, 责任人ID) VALUES (?, ?, 0)");
    Statement reading(db, "INSERT INTO 记录数据表 (记录名称ID, 部门ID, 记录日期, 单位, 记录人, 类型, C1, C2, D1, D2) "
                          "VALUES (?, ?, ?, '℃', '', '温度', '4', '5', '-18', '-19')");
    const int days = n.receipts < 1000 ? 40 : 3 * 365;
    for (int d = 0; d < n.departments - 1; ++d) {
      for (int k = 1; k <= 3; ++k) {
        point.bind(1, department_ids[size_t(d)]).bind(2, QStringLiteral("冰箱%1").arg(k)).run();
        const qint64 point_id = sqlite3_last_insert_rowid(db);
        for (int day = 0; day < days; ++day)
          reading.bind(1, point_id).bind(2, department_ids[size_t(d)])
              .bind(3, date_text(bench::kLastDay.addDays(-day))).run();
      }
    }
  }

  exec(db, "COMMIT");
  exec(db, "PRAGMA journal_mode=WAL");
  if (sqlite3_close(db) != SQLITE_OK) return 1;
  std::printf("%d reagents, %d receipts, %d issues, %d losses, %d stock rows, %d log rows, %d order lines\n", n.reagents,
              receipts_done, issues_done, losses_done, stock_rows, n.log_rows, n.order_lines);
  return 0;
}
