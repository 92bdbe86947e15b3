// The program's own code paths timed on the generated store, offscreen. Each query-bound
// operation has a twin "... [floor]" that fetches the same result with one bare prepared SQLite
// statement; run.sh prints the medians side by side.
//
//   reagent_bench --data=<run-directory> [Google Benchmark flags]
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <malloc.h>

#include <cstdio>
#include <cstring>
#include <variant>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <string>

#include "bench_support.h"
#include "catalogue/lookup_data.h"
#include "catalogue/partner_data.h"
#include "catalogue/reagent_editor_window.h"
#include "core/installation.h"
#include "core/program_values.h"
#include "core/session.h"
#include "movements/slip_numbers.h"
#include "platform/combo.h"
#include "platform/database.h"
#include "platform/grid.h"
#include "platform/tree.h"
#include "receiving/inbound_page.h"
#include "receiving/receipt_data.h"
#include "shell/login_window.h"
#include "shell/main_window.h"

namespace {

// ---- Bare SQLite ---------------------------------------------------------------------------

using Value = std::variant<qint64, QString>;

class Bare {
 public:
  explicit Bare(const QString& path) {
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
      std::fprintf(stderr, "cannot open %s\n", qPrintable(path));
      std::exit(1);
    }
    sqlite3_exec(db_, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; PRAGMA busy_timeout=5000", nullptr, nullptr,
                 nullptr);
  }
  ~Bare() {
    for (auto& [sql, stmt] : statements_) sqlite3_finalize(stmt);
    sqlite3_close(db_);
  }
  sqlite3* handle() const { return db_; }

  // Runs a prepared statement to its end, reading every column of every row as text (what a
  // list shows); returns the number of rows.
  int rows(const char* sql, const std::vector<Value>& params = {}) {
    sqlite3_stmt* stmt = prepared(sql);
    for (size_t i = 0; i < params.size(); ++i) {
      if (const auto* n = std::get_if<qint64>(&params[i])) {
        sqlite3_bind_int64(stmt, int(i) + 1, *n);
      } else {
        const QByteArray utf8 = std::get<QString>(params[i]).toUtf8();
        sqlite3_bind_text(stmt, int(i) + 1, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
      }
    }
    int count = 0;
    const int columns = sqlite3_column_count(stmt);
    while (sqlite3_step(stmt) == SQLITE_ROW) {
      for (int c = 0; c < columns; ++c) benchmark::DoNotOptimize(sqlite3_column_text(stmt, c));
      ++count;
    }
    sqlite3_reset(stmt);
    return count;
  }
  qint64 integer(const char* sql, const std::vector<Value>& params = {}) {
    rows(sql, params);  // binds; the value is read below from a fresh step
    sqlite3_stmt* stmt = prepared(sql);
    qint64 v = sqlite3_step(stmt) == SQLITE_ROW ? sqlite3_column_int64(stmt, 0) : 0;
    sqlite3_reset(stmt);
    return v;
  }
  void exec(const char* sql) { sqlite3_exec(db_, sql, nullptr, nullptr, nullptr); }

 private:
  sqlite3_stmt* prepared(const char* sql) {
    auto it = statements_.find(sql);
    if (it != statements_.end()) return it->second;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db_, sql, -1, &stmt, nullptr) != SQLITE_OK) {
      std::fprintf(stderr, "prepare failed: %s\n%s\n", sqlite3_errmsg(db_), sql);
      std::exit(1);
    }
    statements_[sql] = stmt;
    return stmt;
  }
  sqlite3* db_ = nullptr;
  std::map<std::string, sqlite3_stmt*> statements_;
};

// ---- The store and its windows -------------------------------------------------------------

struct Store {
  platform::Database db;
  std::unique_ptr<Bare> bare;
  qint64 busiest_supplier = 0;
  qint64 busiest_reagent = 0;
  QString letter;        // the single letter that finds the most reagents
  QString pinyin_code;   // the busiest reagent's code, whole
  QString name_part;     // two characters of a name
  QString barcode;       // the busiest reagent's barcode
  struct LookupCase {
    int category;
    qint64 used, unused;
    QString used_text, unused_text;
  };
  std::vector<LookupCase> lookups;
  qint64 used_supplier = 0, unused_supplier = 0, used_maker = 0, unused_maker = 0;
};

Store& store() {
  static Store* s = [] {
    auto* st = new Store;
    if (!st->db.open(core::database_path())) {
      std::fprintf(stderr, "no store at %s: run bench_generate first\n", qPrintable(core::database_path()));
      std::exit(1);
    }
    st->bare = std::make_unique<Bare>(core::database_path());
    Bare& b = *st->bare;
    st->busiest_supplier = b.integer(
        "SELECT 供应商ID FROM 试剂变动 WHERE 变动标志 = '1' GROUP BY 供应商ID ORDER BY COUNT(*) DESC LIMIT 1");
    st->busiest_reagent = b.integer(
        "SELECT 试剂ID FROM 试剂变动 WHERE 变动标志 = '1' GROUP BY 试剂ID ORDER BY COUNT(*) DESC LIMIT 1");
    const platform::ResultSet r = st->db.query(
        QStringLiteral("SELECT 拼音代码, 试剂名称, 条形码 FROM 试剂信息表 WHERE 试剂ID = ?"), {st->busiest_reagent});
    st->pinyin_code = r.text(0, 0);
    st->name_part = r.text(0, 1).left(2);
    st->barcode = r.text(0, 2);
    int most = -1;
    for (char c = 'A'; c <= 'Z'; ++c) {
      const int n = int(st->db.scalar(QStringLiteral("SELECT COUNT(*) FROM 试剂信息表 WHERE 停用 = '1' AND 拼音代码 LIKE ?"),
                                      {QStringLiteral("%") + QChar(c) + QStringLiteral("%")})
                            .toInt());
      if (n > most) {
        most = n;
        st->letter = QString(QChar(c));
      }
    }
    // The first value of a category is used, the last one is not.
    for (int category : {1, 2, 5}) {
      const platform::ResultSet v = st->db.query(
          QStringLiteral("SELECT 试剂基础设置ID, 内容 FROM 试剂基础设置 WHERE FID = ? ORDER BY 序号"), {QString::number(category)});
      st->lookups.push_back({category, v.integer(0, 0), v.integer(v.size() - 1, 0), v.text(0, 1), v.text(v.size() - 1, 1)});
    }
    st->used_supplier = st->busiest_supplier;
    st->unused_supplier = st->db.scalar(QStringLiteral("SELECT MAX(供应商ID) FROM 供应商")).toLongLong();
    st->used_maker = st->db.scalar(QStringLiteral("SELECT 厂商ID FROM 试剂信息表 WHERE 试剂ID = ?"), {st->busiest_reagent}).toLongLong();
    st->unused_maker = st->db.scalar(QStringLiteral("SELECT MAX(厂商ID) FROM 厂商")).toLongLong();
    return st;
  }();
  return *s;
}

void log_in_as_administrator() {
  core::Session& s = core::session();
  s = core::Session{};
  s.current_user_name = QStringLiteral("管理员");
  s.current_user_id = QStringLiteral("1");
  s.current_permission_text = QString(33, QLatin1Char('1'));
  s.current_user_level = QStringLiteral("超级用户");
}

void settle() { QApplication::processEvents(); }

shell::MainWindow& main_window() {
  static shell::MainWindow* w = [] {
    log_in_as_administrator();
    auto* m = new shell::MainWindow;
    if (!m->main_window_created()) {
      std::fprintf(stderr, "the main window did not open\n");
      std::exit(1);
    }
    m->show();
    settle();
    return m;
  }();
  return *w;
}

catalogue::ReagentEditorWindow& catalogue_window() {
  static catalogue::ReagentEditorWindow* w = [] {
    auto* e = new catalogue::ReagentEditorWindow;
    e->show();
    settle();
    return e;
  }();
  return *w;
}

// ---- Receiving search ----------------------------------------------------------------------

const char* const kReceivingSearchSql =
    "SELECT r.试剂ID, r.拼音代码, r.试剂名称, r.条形码, r.规格, r.单位, r.组别, r.批准文号, m.名称, r.厂商ID "
    "FROM 试剂信息表 r LEFT JOIN 厂商 m ON m.厂商ID = r.厂商ID WHERE r.停用 = '1' AND %1 ORDER BY r.拼音代码, r.试剂ID";

std::string receiving_sql(const char* condition) {
  return QString::fromUtf8(kReceivingSearchSql).arg(QString::fromUtf8(condition)).toStdString();
}

// Types the text into the receiving page's search box as a keystroke would leave it.
void type_receiving_search(const QString& text) {
  QLineEdit* box = main_window().inbound_page()->编辑框_试剂名称拼音;
  box->blockSignals(true);
  box->clear();
  box->blockSignals(false);
  box->setText(text);
  settle();
}

void set_supplier_restriction(bool on) {
  receiving::InboundPage& page = *main_window().inbound_page();
  if (on) {
    for (int i = 0; i < page.组合框_供应商->count(); ++i)
      if (page.组合框_供应商->item_value(i) == store().busiest_supplier) page.组合框_供应商->set_current_index(i);
  }
  page.选择框_限定->setChecked(on);
  settle();
}

struct SearchCase {
  const char* name;
  std::function<QString()> text;
  bool restricted;
  const char* condition;  // of the floor
  std::function<std::vector<Value>()> params;
};

QString like(const QString& t) { return platform::like_contains_pattern(t); }
QString year_ago() { return platform::sql_date(bench::kLastDay.addYears(-1)); }
QString tomorrow() { return platform::sql_date(bench::kLastDay.addDays(1)); }

const std::vector<SearchCase>& search_cases() {
  static const std::vector<SearchCase> cases = {
      {"1 receiving search: one letter", [] { return store().letter; }, false, "r.拼音代码 LIKE ? ESCAPE '\\'",
       [] { return std::vector<Value>{like(store().letter)}; }},
      {"1 receiving search: pinyin code", [] { return store().pinyin_code; }, false, "r.拼音代码 LIKE ? ESCAPE '\\'",
       [] { return std::vector<Value>{like(store().pinyin_code)}; }},
      {"1 receiving search: name fragment", [] { return store().name_part; }, false, "r.试剂名称 LIKE ? ESCAPE '\\'",
       [] { return std::vector<Value>{like(store().name_part)}; }},
      {"1 receiving search: 13-digit barcode", [] { return store().barcode; }, false, "r.条形码 = ?",
       [] { return std::vector<Value>{store().barcode}; }},
      {"1 receiving search: one letter, busiest supplier", [] { return store().letter; }, true,
       "r.拼音代码 LIKE ? ESCAPE '\\' AND r.试剂ID IN (SELECT 试剂ID FROM 试剂变动 WHERE 变动标志 = '1' AND 供应商ID = ? "
       "AND 登记日期 >= ? AND 登记日期 < ?)",
       [] {
         return std::vector<Value>{like(store().letter), store().busiest_supplier, year_ago(), tomorrow()};
       }},
  };
  return cases;
}

// ---- Catalogue ----------------------------------------------------------------------------

const char* const kCatalogueSql =
    "SELECT r.试剂ID, r.试剂名称, r.拼音代码, r.规格, r.单位, r.组别, r.厂商ID, r.批准文号, r.条形码, r.停用, r.下限, "
    "r.上限, r.测试, r.条码输出, r.注册证, r.登记表, r.证书效期, r.注册证号, r.招标编码, m.名称 "
    "FROM 试剂信息表 r LEFT JOIN 厂商 m ON m.厂商ID = r.厂商ID WHERE r.停用 IS NOT NULL AND %1 "
    "AND COALESCE(r.组别, '') <> '' ORDER BY r.停用 DESC, r.拼音代码 ASC, r.试剂ID ASC";

std::string catalogue_sql(const char* condition) {
  return QString::fromUtf8(kCatalogueSql).arg(QString::fromUtf8(condition)).toStdString();
}

// Heap bytes in use: what a list keeps while it is shown, whatever the allocator returned to
// the system before.
double heap_in_use() { return double(mallinfo2().uordblks); }

void list_all_reagents(catalogue::ReagentEditorWindow& w) {
  w.树型框_试剂信息->set_current_item(0);  // "全部试剂": its handler lists every reagent
  settle();
}

// ---- Registration ---------------------------------------------------------------------------

benchmark::internal::Benchmark* add(const std::string& name, std::function<void(benchmark::State&)> body) {
  return benchmark::RegisterBenchmark(name.c_str(), [body](benchmark::State& state) { body(state); })
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime();
}

void add_floor(const std::string& name, std::string sql, std::function<std::vector<Value>()> params) {
  add(name + " [floor]", [sql, params](benchmark::State& state) {
    const std::vector<Value> p = params();
    int rows = 0;
    for (auto _ : state) rows = store().bare->rows(sql.c_str(), p);
    state.counters["rows"] = rows;
  });
}

void register_all() {
  for (const SearchCase& c : search_cases()) {
    add(c.name, [&c](benchmark::State& state) {
      set_supplier_restriction(c.restricted);
      const QString text = c.text();
      for (auto _ : state) type_receiving_search(text);
      state.counters["rows"] = main_window().inbound_page()->高级表格_检索->row_count() - 1;
      set_supplier_restriction(false);
    });
    add_floor(c.name, receiving_sql(c.condition), c.params);
  }

  // The two long lists once more without the window: what the data functions alone cost.
  add("1 receiving search: one letter [data function]", [](benchmark::State& state) {
    receiving::ReagentSearch search;
    search.column = receiving::SearchColumn::PinyinCode;
    search.text = store().letter;
    for (auto _ : state) benchmark::DoNotOptimize(receiving::search_reagents(store().db, search));
  });
  add("4 catalogue: listing all reagents [data function]", [](benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(catalogue::list_reagents(store().db, catalogue::ReagentListQuery{}));
  });

  // The grid alone, filled the way the catalogue fills it: texts, a check box and a colour per
  // row, one alignment over all; then shown.
  add("4 grid: 5,000 rows of 18 columns filled and shown", [](benchmark::State& state) {
    platform::Grid grid;
    grid.resize(880, 420);
    grid.set_column_count(18);
    QList<QStringList> rows;
    for (int i = 0; i < 5000; ++i) {
      QStringList texts;
      for (int c = 0; c < 18; ++c) texts << QStringLiteral("试剂%1-%2").arg(i).arg(c);
      rows << texts;
    }
    grid.show();
    settle();
    for (auto _ : state) {
      {
        platform::GridBatch batch(grid);
        grid.set_row_count(1);
        grid.append_rows(rows);
        for (int r = 1; r <= 5000; ++r) {
          if (r % 20 == 0) grid.range_text_colour(r, 2, r, 13, 0x0000FF);
          grid.set_cell_checked(r, 16, r % 3 != 0);
        }
        grid.range_alignment(1, 0, 5000, 15, 2);
      }
      grid.select_cell(1, 1);
      settle();
    }
  });

  add("2 saving one receipt", [](benchmark::State& state) {
    platform::Database& db = store().db;
    const qint64 movements = db.scalar(QStringLiteral("SELECT MAX(变动ID) FROM 试剂变动")).toLongLong();
    const qint64 stock = db.scalar(QStringLiteral("SELECT MAX(库存ID) FROM 库存表")).toLongLong();
    const qint64 log = db.scalar(QStringLiteral("SELECT MAX(ID) FROM 用户操作信息")).toLongLong();
    receiving::ReceiptLine line;
    line.slip_number = movements::format_slip_number(movements::MovementKind::Receiving, bench::kLastDay, 999);
    line.invoice_number = QStringLiteral("BENCH");
    line.receiving_date = bench::kLastDay;
    line.reagent_id = store().busiest_reagent;
    line.batch = QStringLiteral("BENCH01");
    line.expiry = bench::kLastDay.addYears(1);
    line.quantity = 5;
    line.price = 12.5;
    line.supplier_id = store().busiest_supplier;
    line.operator_id = 1;
    line.storage_place = store().lookups.back().used_text;
    for (auto _ : state) {
      if (!receiving::save_receipt(db, line, QStringLiteral("入库单号[BENCH]"))) state.SkipWithError("save failed");
    }
    // The store stays as generated.
    db.exec(QStringLiteral("DELETE FROM 试剂变动 WHERE 变动ID > ?"), {movements});
    db.exec(QStringLiteral("DELETE FROM 库存表 WHERE 库存ID > ?"), {stock});
    db.exec(QStringLiteral("DELETE FROM 用户操作信息 WHERE ID > ?"), {log});
  });
  add("2 saving one receipt [floor]", [](benchmark::State& state) {
    Bare& b = *store().bare;
    const qint64 movements = b.integer("SELECT MAX(变动ID) FROM 试剂变动");
    const qint64 stock = b.integer("SELECT MAX(库存ID) FROM 库存表");
    const qint64 log = b.integer("SELECT MAX(ID) FROM 用户操作信息");
    const std::vector<Value> movement = {QStringLiteral("[入]20261130-999"), QStringLiteral("NO:BENCH"),
                                         platform::sql_date(bench::kLastDay), store().busiest_reagent,
                                         QStringLiteral("BENCH01"), store().busiest_supplier};
    for (auto _ : state) {
      b.exec("BEGIN IMMEDIATE");
      b.rows("INSERT INTO 试剂变动 (变动标志, 单号, 发票号, 登记日期, 试剂ID, 批号, 数量, 单价, 供应商ID, 操作者ID) "
             "VALUES ('1', ?, ?, ?, ?, ?, 5, 12.5, ?, 1)",
             movement);
      const qint64 id = sqlite3_last_insert_rowid(b.handle());
      b.rows("INSERT INTO 库存表 (试剂ID, 批号, 数量, 单价, 供应商ID, 入库ID) VALUES (?, 'BENCH01', 5, 12.5, ?, ?)",
             {store().busiest_reagent, store().busiest_supplier, id});
      b.rows("INSERT INTO 用户操作信息 (计算机名, 用户名, 操作时间, 操作类别, 操作事项) VALUES ('BENCH-PC', '管理员', "
             "'2026-11-30 10:00:00', '试剂入库', '入库单号[BENCH]')");
      b.exec("COMMIT");
    }
    b.rows("DELETE FROM 试剂变动 WHERE 变动ID > ?", {movements});
    b.rows("DELETE FROM 库存表 WHERE 库存ID > ?", {stock});
    b.rows("DELETE FROM 用户操作信息 WHERE ID > ?", {log});
  });

  add("3 today's slip number", [](benchmark::State& state) {
    for (auto _ : state)
      benchmark::DoNotOptimize(
          movements::slip_number_of_date(store().db, movements::MovementKind::Receiving, bench::kLastDay));
  });
  add_floor("3 today's slip number",
            "SELECT DISTINCT 单号 FROM 试剂变动 WHERE 单号 >= ? AND 单号 < ? AND +变动标志 = '1'",
            [] {
              return std::vector<Value>{QStringLiteral("[入]20261130-"), QStringLiteral("[入]20261130.")};
            });
  add("3 latest receipt of the busiest reagent", [](benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(receiving::latest_receipt(store().db, store().busiest_reagent));
  });
  add_floor("3 latest receipt of the busiest reagent",
            "SELECT 单价, 存放地点 FROM 试剂变动 WHERE 试剂ID = ? AND 变动标志 = '1' ORDER BY 登记日期 DESC, 变动ID DESC LIMIT 1",
            [] { return std::vector<Value>{store().busiest_reagent}; });

  add("4 opening the catalogue window", [](benchmark::State& state) {
    for (auto _ : state) {
      auto w = std::make_unique<catalogue::ReagentEditorWindow>();
      w->show();
      settle();
      state.PauseTiming();
      w.reset();
      settle();
      state.ResumeTiming();
    }
  });
  add("4 catalogue: listing all reagents", [](benchmark::State& state) {
    catalogue::ReagentEditorWindow& w = catalogue_window();
    for (auto _ : state) {
      w.树型框_试剂信息->set_current_item(1);  // a group, so that the root is a change again
      state.PauseTiming();
      settle();
      state.ResumeTiming();
      list_all_reagents(w);
    }
    state.counters["rows"] = w.高级表格_试剂信息->row_count() - 1;
  });
  add_floor("4 catalogue: listing all reagents", catalogue_sql("COALESCE(r.拼音代码, '') <> ''"),
            [] { return std::vector<Value>{}; });
  add("4 catalogue: one search over all reagents", [](benchmark::State& state) {
    catalogue::ReagentEditorWindow& w = catalogue_window();
    list_all_reagents(w);
    QLineEdit* box = w.编辑框_拼音检索;
    for (auto _ : state) {
      box->blockSignals(true);
      box->clear();
      box->blockSignals(false);
      box->setText(store().name_part);
      settle();
    }
    state.counters["rows"] = w.高级表格_试剂信息->row_count() - 1;
    box->clear();
  });
  add_floor("4 catalogue: one search over all reagents", catalogue_sql("r.试剂名称 LIKE ? ESCAPE '\\'"),
            [] { return std::vector<Value>{like(store().name_part)}; });
  add("4 catalogue: memory added by listing all reagents", [](benchmark::State& state) {
    double added = 0;
    for (auto _ : state) {
      catalogue::ReagentEditorWindow w;
      w.show();
      settle();
      const double before = heap_in_use();
      list_all_reagents(w);
      added = heap_in_use() - before;
    }
    state.counters["MB"] = added / (1024.0 * 1024.0);
  })->Iterations(1);

  add("5 login to the main window shown", [](benchmark::State& state) {
    for (auto _ : state) {
      state.PauseTiming();
      core::session() = core::Session{};
      auto login = std::make_unique<shell::LoginWindow>();
      if (!login->login_window_created()) state.SkipWithError("login window failed");
      login->show();
      settle();
      login->编辑框_登陆密码->setText(bench::kAdminPassword);
      state.ResumeTiming();
      login->图形按钮_登陆软件->click();
      settle();
      if (!login->main_window() || !login->main_window()->isVisible()) state.SkipWithError("no main window");
      state.PauseTiming();
      login.reset();
      settle();
      state.ResumeTiming();
    }
    log_in_as_administrator();
  });

  // Delete checks. The floor asks "any row refers to it?" of every referring column, with the
  // check's own comparison (texts without letter case).
  struct LookupFloor {
    const char* word;
    const char* sql;  // parameters: the value's text, then its key
  };
  const std::map<int, LookupFloor> lookup_floors = {
      {1,
       {"department",
        "SELECT EXISTS(SELECT 1 FROM 试剂变动 WHERE 认领部门 = ?1 COLLATE NOCASE) OR "
        "EXISTS(SELECT 1 FROM 用户名称及权限 WHERE 工作部门 = ?1 COLLATE NOCASE) OR "
        "EXISTS(SELECT 1 FROM 试剂变动 WHERE 库存部门ID = ?2) OR EXISTS(SELECT 1 FROM 用户名称及权限 WHERE 工作部门ID = ?2) OR "
        "EXISTS(SELECT 1 FROM 部门订单表 WHERE 部门ID = ?2) OR EXISTS(SELECT 1 FROM 部门库存 WHERE 部门ID = ?2) OR "
        "EXISTS(SELECT 1 FROM 部门试剂变动 WHERE 部门ID = ?2) OR EXISTS(SELECT 1 FROM 记录点名称 WHERE 部门ID = ?2) OR "
        "EXISTS(SELECT 1 FROM 记录数据表 WHERE 部门ID = ?2)"}},
      {2,
       {"person",
        "SELECT EXISTS(SELECT 1 FROM 试剂变动 WHERE 认领人 = ?1 COLLATE NOCASE) OR "
        "EXISTS(SELECT 1 FROM 部门试剂变动 WHERE 出库人员 = ?1 COLLATE NOCASE) OR "
        "EXISTS(SELECT 1 FROM 记录数据表 WHERE 记录人 = ?1 COLLATE NOCASE) OR EXISTS(SELECT 1 FROM 记录点名称 WHERE 责任人ID = ?2)"}},
      {5,
       {"storage place",
        "SELECT EXISTS(SELECT 1 FROM 试剂变动 WHERE 存放地点 = ?1 COLLATE NOCASE) OR "
        "EXISTS(SELECT 1 FROM 库存表 WHERE 存放地点 = ?1 COLLATE NOCASE) OR ?2 IS NULL"}},
  };
  for (size_t i = 0; i < store().lookups.size(); ++i) {
    for (const bool used : {true, false}) {
      const Store::LookupCase& c = store().lookups[i];
      const LookupFloor& f = lookup_floors.at(c.category);
      const std::string name = std::string("6 delete check: ") + (used ? "used " : "unused ") + f.word;
      add(name, [i, used](benchmark::State& state) {
        const Store::LookupCase& c = store().lookups[i];
        for (auto _ : state)
          benchmark::DoNotOptimize(catalogue::check_lookup_deletion(store().db, c.category, int(used ? c.used : c.unused)));
      });
      add_floor(name, f.sql, [i, used] {
        const Store::LookupCase& c = store().lookups[i];
        return std::vector<Value>{used ? c.used_text : c.unused_text, used ? c.used : c.unused};
      });
    }
  }
  struct PartnerCase {
    const char* name;
    catalogue::PartnerMode mode;
    qint64 Store::*id;
    const char* floor;
  };
  const char* const kSupplierFloor =
      "SELECT EXISTS(SELECT 1 FROM 试剂变动 WHERE 供应商ID = ?1) OR EXISTS(SELECT 1 FROM 库存表 WHERE 供应商ID = ?1) OR "
      "EXISTS(SELECT 1 FROM 订单明细 WHERE 供应商ID = ?1)";
  const char* const kMakerFloor =
      "SELECT EXISTS(SELECT 1 FROM 试剂变动 WHERE 厂家ID = ?1) OR EXISTS(SELECT 1 FROM 试剂信息表 WHERE 厂商ID = ?1)";
  const PartnerCase partners[] = {
      {"6 delete check: used supplier", catalogue::PartnerMode::Supplier, &Store::used_supplier, kSupplierFloor},
      {"6 delete check: unused supplier", catalogue::PartnerMode::Supplier, &Store::unused_supplier, kSupplierFloor},
      {"6 delete check: used manufacturer", catalogue::PartnerMode::Manufacturer, &Store::used_maker, kMakerFloor},
      {"6 delete check: unused manufacturer", catalogue::PartnerMode::Manufacturer, &Store::unused_maker, kMakerFloor},
  };
  for (const PartnerCase& p : partners) {
    add(p.name, [p](benchmark::State& state) {
      for (auto _ : state) benchmark::DoNotOptimize(catalogue::check_partner_deletion(store().db, p.mode, store().*p.id));
    });
    add_floor(p.name, p.floor, [p] { return std::vector<Value>{store().*p.id}; });
  }
}

}  // namespace

int main(int argc, char** argv) {
  QString data;
  std::vector<char*> rest;
  for (int i = 0; i < argc; ++i) {
    if (std::strncmp(argv[i], "--data=", 7) == 0) data = QString::fromLocal8Bit(argv[i] + 7);
    else rest.push_back(argv[i]);
  }
  if (data.isEmpty()) {
    std::fprintf(stderr, "usage: reagent_bench --data=<run-directory> [benchmark flags]\n");
    return 2;
  }
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  int qt_argc = 1;
  QApplication app(qt_argc, argv);
  bench::use_run_directory(data);
  bench::install_bench_desktop();
  core::init_globals();
  log_in_as_administrator();
  store();
  register_all();

  int bench_argc = int(rest.size());
  benchmark::Initialize(&bench_argc, rest.data());
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (bench::messages_shown() > 0) std::fprintf(stderr, "note: %d dialogs were answered\n", bench::messages_shown());
  core::release_globals();
  std::cout.flush();
  std::fflush(nullptr);
  std::_Exit(0);  // the windows held for the benchmarks go with the process
}
