// The program's own code paths timed on the generated store, offscreen (a few fresh-process rows
// drawn on an X server). Each query-bound operation has a twin "... [floor]" that fetches the
// same result with one bare prepared SQLite statement; run.sh prints the medians side by side.
//
//   reagent_bench --data=<run-directory> [--one-year-data=<run-directory>] [--x-display=<display>]
//                 [Google Benchmark flags]
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QApplication>
#include <QListWidget>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <malloc.h>
#include <time.h>
#include <unistd.h>
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_START_INSTRUMENTATION
#define CALLGRIND_STOP_INSTRUMENTATION
// Without valgrind's header the start and stop requests vanish and the program counts as running
// natively, which leaves wait_for_paint() its ordinary ten-second limit.
#define RUNNING_ON_VALGRIND 0
#endif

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
#include "core/connection.h"
#include "core/installation.h"
#include "core/program_values.h"
#include "core/session.h"
#include "issuing/issue_data.h"
#include "issuing/issuing_page.h"
#include "issuing/loss_page.h"
#include "movements/slip_numbers.h"
#include "platform/combo.h"
#include "platform/database.h"
#include "platform/date_box.h"
#include "platform/desktop.h"
#include "platform/grid.h"
#include "platform/tree.h"
#include "purchasing/order_generation_data.h"
#include "purchasing/purchase_page.h"
#include "purchasing/order_history_data.h"
#include "purchasing/regroup_data.h"
#include "purchasing/template_data.h"
#include "queries/chart_view.h"
#include "queries/general_ledger_pane.h"
#include "queries/query_page.h"
#include "queries/reagent_ledger_pane.h"
#include "receiving/inbound_page.h"
#include "receiving/order_receiving_data.h"
#include "receiving/receipt_data.h"
#include "department/consumption_issue_data.h"
#include "department/department_order_data.h"
#include "department/department_stock_data.h"
#include "department/requisition_data.h"
#include "labels_climate/label_data.h"
#include "labels_climate/climate_data.h"
#include "receiving/receipt_slip_data.h"
#include "schema/schema.h"
#include "shell/login_window.h"
#include "shell/main_window.h"
#include "shell/single_instance.h"
#include "shell/start.h"
#include "shell/upgrade_window.h"
#include "stock/overview_window.h"
#include "stock/warning_data.h"
#include "stock/warning_window.h"

namespace {

// ---- Bare SQLite ---------------------------------------------------------------------------

using Value = std::variant<qint64, QString>;

// A second connection to the store's file, for the floors. Statements are kept by their SQL text,
// so a repeated floor pays for binding and stepping and not for parsing. An open or a prepare that
// fails ends the process, as no figure could be trusted after it. The class owns raw handles, so
// it is held through a unique_ptr and not copied.
class Bare {
 public:
  // Opens without SQLITE_OPEN_CREATE: a wrong path ends the run here instead of leaving a new,
  // empty database behind.
  explicit Bare(const QString& path) {
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
      std::fprintf(stderr, "cannot open %s\n", qPrintable(path));
      std::exit(1);
    }
    // The write floors commit in WAL mode with full syncing, so a commit pays for reaching the
    // disk. The program's own connection has the same file open, hence the wait of up to 5000 ms
    // for a lock instead of an immediate failure.
    sqlite3_exec(db_, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; PRAGMA busy_timeout=5000", nullptr, nullptr,
                 nullptr);
  }
  ~Bare() {
    // Statements go first: sqlite3_close refuses to close a connection that still has unfinalised
    // ones.
    for (auto& [sql, stmt] : statements_) sqlite3_finalize(stmt);
    sqlite3_close(db_);
  }
  // Lets the receipt floor ask for the key of the row it has just inserted.
  sqlite3* handle() const { return db_; }

  // Runs a prepared statement to its end, reading every column of every row as text (what a
  // list shows); returns the number of rows.
  int rows(const char* sql, const std::vector<Value>& params = {}) {
    // The statement may have served an earlier call. It was reset at the end of that call, which
    // is what allows new values to be bound to it now.
    sqlite3_stmt* stmt = prepared(sql);
    for (size_t i = 0; i < params.size(); ++i) {
      // SQLite numbers parameters from 1, so value 0 goes to ?1, and a statement that names ?1
      // several times takes it once. A value beyond the statement's last parameter is refused by
      // SQLite and has no effect, which lets the stock views of section 14 share one list of two
      // dates.
      if (const auto* n = std::get_if<qint64>(&params[i])) {
        sqlite3_bind_int64(stmt, int(i) + 1, *n);
      } else {
        const QByteArray utf8 = std::get<QString>(params[i]).toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the text at once. The byte array ends with this
        // block, before the statement is stepped.
        sqlite3_bind_text(stmt, int(i) + 1, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
      }
    }
    int count = 0;
    const int columns = sqlite3_column_count(stmt);
    while (sqlite3_step(stmt) == SQLITE_ROW) {
      // Asking for text makes SQLite convert numbers as well, which is part of what showing a list
      // costs. DoNotOptimize keeps the calls although nobody uses their results.
      for (int c = 0; c < columns; ++c) benchmark::DoNotOptimize(sqlite3_column_text(stmt, c));
      ++count;
    }
    // The reset ends the read and frees the statement for its next use. It keeps the bound values,
    // and integer() relies on that.
    sqlite3_reset(stmt);
    return count;
  }
  // First column of the first row as a number. No row and a NULL both give 0, so MAX of a key over
  // an empty table is 0 and a later "key > 0" covers all rows added since. The statement is run
  // twice, so this serves preparation and cleaning up, not the timed loops.
  qint64 integer(const char* sql, const std::vector<Value>& params = {}) {
    rows(sql, params);  // binds; the value is read below from a fresh step
    sqlite3_stmt* stmt = prepared(sql);
    qint64 v = sqlite3_step(stmt) == SQLITE_ROW ? sqlite3_column_int64(stmt, 0) : 0;
    sqlite3_reset(stmt);
    return v;
  }
  // For statements without parameters or rows, such as the BEGIN IMMEDIATE and COMMIT around the
  // write floors.
  void exec(const char* sql) { sqlite3_exec(db_, sql, nullptr, nullptr, nullptr); }

 private:
  // Finds the statement by its text or compiles it on first use. The first run of a floor
  // therefore includes one compilation; later ones do not. The SQL comes from this file, so a
  // failure here means that it does not fit the store's schema, and the process ends with SQLite's
  // message.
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
  // Owned here and finalised in the destructor; the keys are copies of the SQL, so a caller's text
  // need not outlive the call.
  std::map<std::string, sqlite3_stmt*> statements_;
};

// ---- The store and its windows -------------------------------------------------------------

struct Store {
  // The connection the program's own functions are measured on; the floors go through the separate
  // one below.
  platform::Database db;
  // Made after db has opened the store, since that opening may still add indexes the floors are to
  // have as well.
  std::unique_ptr<Bare> bare;
  qint64 busiest_supplier = 0;
  qint64 busiest_reagent = 0;
  qint64 daily_reagent = 0;  // the one with most movements: used every day of the years kept
  QString letter;        // the single letter that finds the most reagents
  QString pinyin_code;   // the busiest reagent's code, whole
  QString name_part;     // two characters of a name
  QString barcode;       // the busiest reagent's barcode
  struct LookupCase {
    int category;
    qint64 used, unused;
    QString used_text, unused_text;
  };
  // In the order departments, persons, storage places (categories 1, 2 and 5). The benchmarks rely
  // on it: front() and [0] supply a department, [1] a person, back() a storage place.
  std::vector<LookupCase> lookups;
  // Keys for the delete checks, reached through pointers to these members in register_all().
  qint64 used_supplier = 0, unused_supplier = 0, used_maker = 0, unused_maker = 0;
};

// Opened and examined once, at the first call, and kept until the process ends. main() calls it
// before anything is registered, so the queries that pick the sample values fall into no
// benchmark's time.
Store& store() {
  static Store* s = [] {
    auto* st = new Store;
    // The program's own open path: a store generated by an earlier version gets its indexes.
    if (!core::open_database_connection(st->db, nullptr)) {
      std::fprintf(stderr, "no store at %s: run bench_generate first\n", qPrintable(core::database_path()));
      std::exit(1);
    }
    st->bare = std::make_unique<Bare>(core::database_path());
    Bare& b = *st->bare;
    // Busiest here means most receipts (变动标志 '1'), for the supplier as for the reagent below.
    // daily_reagent counts movements of all kinds and may be another reagent.
    st->busiest_supplier = b.integer(
        "SELECT 供应商ID FROM 试剂变动 WHERE 变动标志 = '1' GROUP BY 供应商ID ORDER BY COUNT(*) DESC LIMIT 1");
    st->busiest_reagent = b.integer(
        "SELECT 试剂ID FROM 试剂变动 WHERE 变动标志 = '1' GROUP BY 试剂ID ORDER BY COUNT(*) DESC LIMIT 1");
    // The key settles a tie, so that repeated runs on one store measure the same reagent.
    st->daily_reagent =
        b.integer("SELECT 试剂ID FROM 试剂变动 GROUP BY 试剂ID ORDER BY COUNT(*) DESC, 试剂ID LIMIT 1");
    const platform::ResultSet r = st->db.query(
        QStringLiteral("SELECT 拼音代码, 试剂名称, 条形码 FROM 试剂信息表 WHERE 试剂ID = ?"), {st->busiest_reagent});
    st->pinyin_code = r.text(0, 0);
    st->name_part = r.text(0, 1).left(2);
    st->barcode = r.text(0, 2);
    // Starting below zero lets 'A' win even with no match, so the letter is never empty. The
    // comparison is strict: of two letters that find equally many reagents the earlier one stays.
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
      // Row 0 and the last row in the order of 序号. The used and the unused case differ when the
      // category holds at least two values; with one value both would name the same row.
      st->lookups.push_back({category, v.integer(0, 0), v.integer(v.size() - 1, 0), v.text(0, 1), v.text(v.size() - 1, 1)});
    }
    st->used_supplier = st->busiest_supplier;
    // The supplier and the maker with the highest key stand for the unused ones. The benchmark
    // names hold as long as nothing in the store refers to these two.
    st->unused_supplier = st->db.scalar(QStringLiteral("SELECT MAX(供应商ID) FROM 供应商")).toLongLong();
    st->used_maker = st->db.scalar(QStringLiteral("SELECT 厂商ID FROM 试剂信息表 WHERE 试剂ID = ?"), {st->busiest_reagent}).toLongLong();
    st->unused_maker = st->db.scalar(QStringLiteral("SELECT MAX(厂商ID) FROM 厂商")).toLongLong();
    return st;
  }();
  return *s;
}

// Replaces the whole session, so nothing of an earlier login stays. It is called before the
// windows are built and again after the login benchmark, which changes the session by logging in
// itself.
void log_in_as_administrator() {
  core::Session& s = core::session();
  s = core::Session{};
  s.current_user_name = QStringLiteral("管理员");
  s.current_user_id = QStringLiteral("1");
  s.current_permission_text = QString(33, QLatin1Char('1'));
  s.current_user_level = QStringLiteral("超级用户");
}

// Handles the events pending now, layout and painting among them. Called inside a timed loop it
// makes the drawing part of the figure. wait_settled() goes further and waits for work that was
// put off with a timer.
void settle() { QApplication::processEvents(); }

// One window shared by the benchmarks that work on its pages, built at first use and kept to the
// end. Whatever a benchmark leaves behind, a page entered, a box ticked, a text typed, is there
// for the next one, so each has to set up the state it depends on. Callers fetch it before their
// timed loop, which keeps its construction out of the figures.
shell::MainWindow& main_window() {
  static shell::MainWindow* w = [] {
    log_in_as_administrator();
    auto* m = new shell::MainWindow;
    // The constructor cannot return a failure, so the window is asked. Without it none of the page
    // benchmarks could run, and the process ends.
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

// The shared catalogue window, kept like the main window. The benchmarks of opening it and of its
// memory build windows of their own instead.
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
    "FROM 试剂信息表 r LEFT JOIN 厂商 m ON m.厂商ID = r.厂商ID WHERE r.停用 = '1' AND %1 ORDER BY r.拼音排序, COALESCE(r.试剂名称, ''), r.试剂ID";

// Puts a case's condition in place of %1. The patterns with their % signs are bound as parameters
// later and so cannot be mistaken for a marker here.
std::string receiving_sql(const char* condition) {
  return QString::fromUtf8(kReceivingSearchSql).arg(QString::fromUtf8(condition)).toStdString();
}

// Types the text into the receiving page's search box as a keystroke would leave it.
void type_receiving_search(const QString& text) {
  // QLineEdit reports a change only when the text differs. Without the clearing, the second
  // iteration would set the same text again and search nothing. The clearing itself is done with
  // signals blocked, so that it does not start a search for the empty text that would be counted
  // too.
  QLineEdit* box = main_window().inbound_page()->编辑框_试剂名称拼音;
  box->blockSignals(true);
  box->clear();
  box->blockSignals(false);
  box->setText(text);
  settle();
}

// Limits the receiving search to the busiest supplier, or lifts the limit. The supplier is chosen
// before the box is ticked. Switching off unticks the box and leaves the supplier chosen. The
// search benchmark calls it on both sides of its loop, so the restriction does not reach the next
// case.
void set_supplier_restriction(bool on) {
  receiving::InboundPage& page = *main_window().inbound_page();
  if (on) {
    for (int i = 0; i < page.组合框_供应商->count(); ++i)
      if (page.组合框_供应商->item_value(i) == store().busiest_supplier) page.组合框_供应商->set_current_index(i);
  }
  page.选择框_限定->setChecked(on);
  settle();
}

// One receiving search with its floor. The text and the parameters are functions, so they are read
// from store() when the benchmark runs; condition replaces %1 in the floor's statement, and params
// fill its question marks in order.
struct SearchCase {
  const char* name;
  std::function<QString()> text;
  bool restricted;
  const char* condition;  // of the floor
  std::function<std::vector<Value>()> params;
};

// The program's own "contains" pattern, so that the floor looks for exactly what the program does.
// The statements that take it carry ESCAPE '\' to go with it.
QString like(const QString& t) { return platform::like_contains_pattern(t); }
// With tomorrow() below this bounds the supplier restriction as a half-open range. For a last day
// of 30 November 2026 it runs from 30 November 2025 up to, but not including, 1 December 2026, so
// movements of the last day count at any hour.
QString year_ago() { return platform::sql_date(bench::kLastDay.addYears(-1)); }
QString tomorrow() { return platform::sql_date(bench::kLastDay.addDays(1)); }

// The list is static because register_all() captures references to its elements, and the
// benchmarks use them long after that function has returned.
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
         // Same order as the question marks of the condition: the pattern, the supplier, then the
         // two dates.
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
    "AND COALESCE(r.组别, '') <> '' ORDER BY r.停用 DESC, r.拼音排序, COALESCE(r.试剂名称, ''), r.试剂ID";

// Builds the catalogue floors. Listing everything passes a condition without parameters, the
// search one with a pattern.
std::string catalogue_sql(const char* condition) {
  return QString::fromUtf8(kCatalogueSql).arg(QString::fromUtf8(condition)).toStdString();
}

// Heap bytes in use: what a list keeps while it is shown, whatever the allocator returned to
// the system before.
double heap_in_use() { return double(mallinfo2().uordblks); }

// The listing hangs on the change of the current item. A caller that wants the list read again has
// to select another item first, as the listing benchmark does with item 1 outside its timing.
void list_all_reagents(catalogue::ReagentEditorWindow& w) {
  w.树型框_试剂信息->set_current_item(0);  // "全部试剂": its handler lists every reagent
  settle();
}

// ---- Issuing ------------------------------------------------------------------------------

const char* const kIssuingSearchSql =
    "SELECT s.库存ID, s.试剂ID, s.批号, s.有效期, s.数量, s.单价, s.存放地点, s.供应商ID, s.入库ID, r.试剂名称, "
    "r.拼音代码, "
    "r.规格, r.单位, r.条形码, r.批准文号, r.厂商ID, m.名称 FROM 试剂信息表 r CROSS JOIN 库存表 s "
    "LEFT JOIN 厂商 m ON m.厂商ID = r.厂商ID WHERE s.试剂ID = r.试剂ID AND s.数量 > 0 AND %1 "
    "ORDER BY r.拼音排序, COALESCE(r.试剂名称, ''), r.试剂ID, s.有效期, s.库存ID";

// Serves the issuing floors and the loss page's search floor. SQLite keeps the table order of a
// CROSS JOIN, so the reagents are filtered first and their batches looked up afterwards.
std::string issuing_search_sql(const char* condition) {
  return QString::fromUtf8(kIssuingSearchSql).arg(QString::fromUtf8(condition)).toStdString();
}

// Enters the page at the first call and afterwards just returns it. A later call does not bring
// the page back to the front if another one has been entered in between.
issuing::IssuingPage& issuing_page() {
  static issuing::IssuingPage* page = [] {
    shell::MainWindow& w = main_window();
    w.enter_page(w.标签_试剂出库);
    settle();
    return w.issuing_page();
  }();
  return *page;
}


// ---- Fresh processes -----------------------------------------------------------------------
// A window's first open and the login as the user meets them: the program started anew (cold
// for the program, warm for the operating system), each window at its default size and drawn,
// timed from the event to the first paint of the widget that holds the result. The benchmark
// starts this binary once per repetition with --cold=<scenario>; the child prints its figures.
// The rows the user meets first (the login, the first keystroke of a search, a year's first
// screen) run drawn on a real X server with a window manager (--x-display=<display>): the first
// paint through the server, the fonts and the text shaping count as the user waits for them.

// Notes the first paint of each watched widget.
class PaintWatch : public QObject {
 public:
  // A paint counts from here on, so earlier drawing has to be over when a widget is added. For a
  // grid or a tree the viewport is the one to watch, because that is where a scroll area's
  // contents are painted. A null pointer and a widget already watched are passed over; the latter
  // keeps its mark.
  void watch(QWidget* w) {
    if (!w || watched_.count(w)) return;
    watched_[w] = false;
    w->installEventFilter(this);
  }
  // False while nothing is watched: a scenario that forgot to add its widget runs into the time
  // limit and fails, instead of reporting a time near zero.
  bool all_painted() const {
    for (const auto& [w, painted] : watched_)
      if (!painted) return false;
    return !watched_.empty();
  }
  // Sees the event before the widget does and lets it pass. wait_for_paint() reads the mark after
  // processEvents() has returned, when the widget has finished drawing, so the drawing itself is
  // inside the measured time.
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() == QEvent::Paint) {
      // The filter is installed on widgets alone, in watch(), which is what makes this cast valid.
      auto it = watched_.find(static_cast<QWidget*>(o));
      if (it != watched_.end()) it->second = true;
    }
    return false;
  }

 private:
  std::map<QWidget*, bool> watched_;
};

// Pumps events until every watched widget has painted (at most ten seconds; under valgrind, which
// runs the program some fifty times slower, a thousand).
bool wait_for_paint(const PaintWatch& watch) {
  // The limit has its own clock and starts with the wait, so slow work done before the call does
  // not use it up.
  QElapsedTimer limit;
  limit.start();
  const qint64 most = RUNNING_ON_VALGRIND ? 1000000 : 10000;
  while (!watch.all_painted() && limit.elapsed() < most) QApplication::processEvents(QEventLoop::AllEvents, 5);
  // Asked once more after the loop, because the loop also ends at the limit. False makes the
  // scenario return 1, and the child prints no time.
  return watch.all_painted();
}

// The process's own resident memory in MB: what it allocated (heap, stacks) and the memory it
// shares with the X server (window buffers). Mapped files (libraries, fonts) are left out: their
// pages are the system's file cache, read ahead around each page touched and dropped at need.
double resident_mb() {
  // The kernel writes lines such as "RssAnon:  204800 kB"; the second word is the figure. With
  // 2048 kB of RssShmem that makes 206848 kB, or 202 MB. The scenarios subtract two readings, so
  // what the process held before the event drops out.
  QFile f(QStringLiteral("/proc/self/status"));
  if (!f.open(QIODevice::ReadOnly)) return 0;
  double kib = 0;
  for (const QByteArray& line : f.readAll().split('\n'))
    if (line.startsWith("RssAnon:") || line.startsWith("RssShmem:"))
      kib += line.simplified().split(' ').value(1).toDouble();
  return kib / 1024.0;
}

// Waits for the watched widgets' first paint and prints the time since `clock` started.
// Wall time and the window thread's processor time since start(): a wait (for the disk, a lock,
// the server) shows as the difference. Under callgrind the instructions between start() and
// print_times() are counted, nothing else.
class Stopwatch {
 public:
  // Callgrind is started with --instr-atstart=no and counts nothing until this request. The
  // request comes before the clocks are read, so the switching does not show in the times.
  void start() {
    CALLGRIND_START_INSTRUMENTATION;
    wall_.start();
    cpu_ = thread_cpu_ns();
  }
  qint64 nsecsElapsed() const { return wall_.nsecsElapsed(); }
  // Processor time of the thread that calls it, so it must be asked on the thread that called
  // start(). Here that is the window thread; work done by other threads shows in the wall time
  // alone.
  double cpu_ms() const { return double(thread_cpu_ns() - cpu_) / 1e6; }

 private:
  static qint64 thread_cpu_ns() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
  }
  QElapsedTimer wall_;
  qint64 cpu_ = 0;
};

// Stops the counting first, which keeps the printing out of the instruction count. The words ms
// and cpu are the names under which run_child() hands the figures to the parent.
void print_times(const Stopwatch& clock) {
  CALLGRIND_STOP_INSTRUMENTATION;
  std::printf("ms %.3f\ncpu %.3f\n", double(clock.nsecsElapsed()) / 1e6, clock.cpu_ms());
}

// The ending of scenarios that report time alone. Its result becomes the exit code of the child,
// and run_child() treats any code but 0 as no figures at all.
int report_paint(const PaintWatch& watch, const Stopwatch& clock) {
  if (!wait_for_paint(watch)) return 1;
  print_times(clock);
  return 0;
}

// Waits until the events queued so far have run: what a handler left for later (a search
// warmed once the page is drawn) belongs to the screen the user waits for.
void wait_settled() {
  // The zero timer's turn comes after the events already waiting. The loop does not leave before
  // the timer has fired, so the reference to the local flag stays valid for the lambda.
  bool done = false;
  QTimer::singleShot(0, qApp, [&done] { done = true; });
  while (!done) QApplication::processEvents(QEventLoop::AllEvents, 5);
}

// The time to the first paint, then the memory added once what was left for later has run.
int report_paint_and_memory(const PaintWatch& watch, const Stopwatch& clock, double before) {
  // The time is printed before the deferred work is let run, the memory after it. Work put off
  // until after the first paint therefore shows in MB and not in ms. time_issuing_page_entry()
  // draws the line elsewhere: there the deferred work belongs to the time too.
  if (!wait_for_paint(watch)) return 1;
  print_times(clock);
  wait_settled();
  std::printf("mb %.3f\n", resident_mb() - before);
  return 0;
}

// A left click on the widget, as the mouse gives it.
void click(QWidget* w) {
  // The middle of the widget, given in its own and in screen coordinates, since a mouse event
  // carries both.
  const QPointF at(w->width() / 2.0, w->height() / 2.0);
  for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
    // The buttons argument is the state after the event: left held for the press, none for the
    // release. sendEvent() delivers at once, so the handler has finished when click() returns, and
    // the event may live on the stack.
    QMouseEvent e(type, at, w->mapToGlobal(at), Qt::LeftButton,
                  type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
  }
}

// A moment for the user to reach the mouse or the keyboard: what was deferred has run.
void pause_for_user() {
  // Keeps handling events for 300 ms. Work a window puts off until it is idle is done by then and
  // is not charged to the click that follows.
  QElapsedTimer pause;
  pause.start();
  while (pause.elapsed() < 300) QApplication::processEvents(QEventLoop::AllEvents, 10);
}

// The issuing page entered by its label, timed until its grids are drawn and the page has
// settled; prints the time and the memory the page added.
int time_issuing_page_entry(shell::MainWindow& w) {
  // Both grids are watched before the click, so their first paint after it is the one that counts.
  // The memory is read before the clock starts, which leaves the reading of /proc out of the time.
  issuing::IssuingPage& page = *w.issuing_page();
  PaintWatch watch;
  watch.watch(page.高级表格_出库检索->viewport());
  watch.watch(page.高级表格_出库信息->viewport());
  const double before = resident_mb();
  Stopwatch clock;
  clock.start();
  click(w.标签_试剂出库);
  if (!wait_for_paint(watch)) return 1;
  wait_settled();
  print_times(clock);
  std::printf("mb %.3f\n", resident_mb() - before);
  return 0;
}

// The window once it is shown: a window that waits for its owner to be mapped shows a turn of
// the event loop later.
template <typename W>
W* open_top_level(const char* what) {
  // Looks before it waits, so a window already visible is returned without handling any event.
  // After five seconds without one it reports what was missing and returns null, which the caller
  // has to check.
  QElapsedTimer waited;
  waited.start();
  do {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* found = qobject_cast<W*>(w); found && found->isVisible()) return found;
    QApplication::processEvents(QEventLoop::AllEvents, 10);
  } while (waited.elapsed() < 5000);
  std::fprintf(stderr, "no %s\n", what);
  return nullptr;
}

// Started as the process starts: the start's own figures count from there.
QElapsedTimer g_process_clock;

// Notes the first paint of the upgrade window or of anything in it.
class UpgradeWindowPaint : public QObject {
 public:
  // Negative until the first paint is seen. run_upgrade_start() takes a value still negative as a
  // failure, since then no upgrade window was drawn.
  double first_ms = -1;
  // Installed on the application, it sees the events of all objects and picks paints whose window
  // is the upgrade window. Checking first_ms first makes it cheap once the moment is known.
  bool eventFilter(QObject* o, QEvent* e) override {
    if (first_ms < 0 && e->type() == QEvent::Paint)
      if (auto* w = qobject_cast<QWidget*>(o); w && qobject_cast<shell::UpgradeWindow*>(w->window()))
        first_ms = double(g_process_clock.nsecsElapsed()) / 1e6;
    return false;
  }
};

// The program's first start on the run directory, whose store a former version left: prints
// "ms" from the process's start to the upgrade window's first paint and "upgrade_ms" to the
// upgrade's end.
int run_upgrade_start() {
  UpgradeWindowPaint paint;
  // Has to be in place before prepare_start(): the upgrade window appears and paints while that
  // call is still running, so there is no later point from which to watch it.
  qApp->installEventFilter(&paint);
  shell::SingleInstance instance(core::run_directory());
  if (!instance.acquire()) return 1;
  // Returns when the upgrade is over, so the clock read on the next line gives the end of the
  // whole start.
  const core::StartCheck check = shell::prepare_start(instance);
  const double whole_ms = double(g_process_clock.nsecsElapsed()) / 1e6;
  qApp->removeEventFilter(&paint);
  platform::Database db;
  // Done means done whole: the totals counted and kept by their triggers, nothing to tell.
  if (!check.ok || !check.notice.isEmpty() || paint.first_ms < 0 || !db.open(core::database_location()) ||
      schema::schema_version(db) != schema::latest_version() || !schema::totals_triggers_intact(db) ||
      !schema::movement_totals_counted(db)) {
    std::fprintf(stderr, "the upgrade did not run: %s%s\n", qPrintable(check.message), qPrintable(check.notice));
    return 1;
  }
  // Both figures come from one start, counted from g_process_clock. add_upgrade_start() picks one
  // of them by its name.
  std::printf("ms %.3f\nupgrade_ms %.3f\n", paint.first_ms, whole_ms);
  return 0;
}

// Runs one scenario in this fresh process; prints "ms <figure>" or "mb <figure>"; 0 when done.
int run_cold(const QString& scenario) {
  // Each scenario prepares its state untimed, starts the clock, gives the event and reports.
  // Windows made here are not deleted: main() leaves through _Exit() right after, so their
  // destruction costs nothing and falls into no figure.
  Stopwatch clock;
  PaintWatch watch;
  if (scenario == QLatin1String("overview")) {
    // Started before the constructor, because building the window and reading its figures is part
    // of opening it.
    clock.start();
    auto* w = new stock::OverviewWindow;
    w->show();
    // Watching after show() is early enough, as the paint is delivered by the event loop that
    // report_paint() runs.
    watch.watch(w->标签_所有出库);
    return report_paint(watch, clock);
  }
  if (scenario == QLatin1String("login")) {
    // main() has already logged the administrator in for the other scenarios. Here the login has
    // to start from an empty session.
    core::session() = core::Session{};
    auto* login = new shell::LoginWindow;
    if (!login->login_window_created()) return 1;
    login->show();
    settle();
    // The list is in pinyin order: the administrator is chosen as a keeper would.
    login->组合框_用户名称->set_current_index(login->组合框_用户名称->find_text(QStringLiteral("管理员")));
    login->编辑框_登陆密码->setText(bench::kAdminPassword);
    const double before = resident_mb();
    clock.start();
    // click() runs the handler before it returns, so the main window can be asked for on the next
    // line. Null means that the login was refused or the window failed.
    login->图形按钮_登陆软件->click();
    shell::MainWindow* main = login->main_window();
    if (!main) return 1;
    watch.watch(main);
    // The start-up warning window opens beside it, its list of expired batches shown.
    if (auto* warnings = open_top_level<stock::WarningWindow>("warning window")) watch.watch(warnings->高级表格1->viewport());
    else return 1;
    return report_paint_and_memory(watch, clock, before);
  }
  if (scenario == QLatin1String("issuing-open")) {
    // The main window settled, then the issuing page's label clicked.
    shell::MainWindow& w = main_window();
    pause_for_user();
    return time_issuing_page_entry(w);
  }
  if (scenario == QLatin1String("issuing-again")) {
    // The issuing page opened once, the receiving page's label clicked, then the issuing
    // page's label again.
    shell::MainWindow& w = main_window();
    pause_for_user();
    click(w.标签_试剂出库);
    // The first visit is allowed to finish its deferred work, and so is the change to the
    // receiving page. What remains for the timed click is the cost of entering a page that already
    // exists.
    wait_settled();
    pause_for_user();
    click(w.标签_试剂入库);
    wait_settled();
    pause_for_user();
    return time_issuing_page_entry(w);
  }
  if (scenario == QLatin1String("yearly-summary")) {
    // The query page's general ledger with the last year chosen and the summary by month and
    // department; "查询数据" clicked, timed until the grid's first screen is drawn.
    shell::MainWindow& w = main_window();
    w.enter_page(w.标签_报表查询);
    queries::QueryPage& page = *w.query_page();
    page.单选框_总账查询->click();
    queries::GeneralLedgerPane& pane = *page.general_ledger;
    // The entry is found by its text, the year of the store's last day, and so does not depend on
    // how many years the list offers.
    pane.组合框_查询年度->set_current_index(pane.组合框_查询年度->find_text(QString::number(bench::kLastDay.year())));
    pane.单选框_按月份及部门明细汇总->click();
    pause_for_user();
    watch.watch(pane.高级表格_总账查询->viewport());
    clock.start();
    pane.按钮_确定查询2->click();
    // Two rows or fewer hold no line of the summary; the benchmark of the same summary takes two
    // off its count as well. Without this check the paint of an empty grid would pass for a
    // result.
    if (pane.高级表格_总账查询->row_count() <= 2) {
      std::fprintf(stderr, "no summary listed\n");
      return 1;
    }
    return report_paint(watch, clock);
  }
  if (scenario == QLatin1String("issuing-first-search")) {
    // The issuing page opened, a moment for the user to reach the keyboard, then the first
    // keystroke of the session in its search box: the first letter of the busiest reagent's
    // pinyin code, timed until the rows it finds are drawn, with the memory it added.
    shell::MainWindow& w = main_window();
    w.enter_page(w.标签_试剂出库);
    issuing::IssuingPage& page = *w.issuing_page();
    pause_for_user();
    // The code of the reagent with most receipts, the same choice store() makes. It is read
    // through the main window's connection, because a child process does not call store() with its
    // many queries.
    const QString code = w.外部数据库1.scalar(QStringLiteral(
        "SELECT r.拼音代码 FROM 试剂变动 v JOIN 试剂信息表 r ON r.试剂ID = v.试剂ID WHERE v.变动标志 = '1' "
        "GROUP BY r.试剂ID, r.拼音代码 ORDER BY COUNT(*) DESC LIMIT 1")).toString();
    if (code.isEmpty()) return 1;
    QLineEdit* box = page.编辑框_出库试剂拼音检索;
    box->setFocus();
    const QString letter = code.left(1).toLower();
    // Qt's letter keys follow each other like the letters, so 'c' gives Key_A + 2, which is Key_C.
    // The code must begin with a Latin letter for this to hold.
    const int key = Qt::Key_A + (letter.at(0).unicode() - u'a');
    const double before = resident_mb();
    watch.watch(page.高级表格_出库检索->viewport());
    clock.start();
    for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
      // The line edit inserts the text carried by the key press; the release completes the
      // keystroke and inserts nothing.
      QKeyEvent e(type, key, Qt::NoModifier, letter);
      QApplication::sendEvent(box, &e);
    }
    // The box must now hold exactly this letter. If the event went astray or the box was not
    // empty, the time would belong to another search.
    if (box->text() != letter) {
      std::fprintf(stderr, "the keystroke did not reach the search box\n");
      return 1;
    }
    return report_paint_and_memory(watch, clock, before);
  }
  if (scenario == QLatin1String("query-year")) {
    // The query page on issues with this year chosen, a moment for the user, then "查询数据"
    // clicked: timed until the grid's first screen of the year's issues is drawn, with the
    // memory the year added once the page has settled.
    shell::MainWindow& w = main_window();
    w.enter_page(w.标签_报表查询);
    queries::QueryPage& page = *w.query_page();
    page.单选框_出库查询->click();
    page.单选框_今年->setChecked(true);
    pause_for_user();
    const double before = resident_mb();
    watch.watch(page.高级表格_出入库查询->viewport());
    clock.start();
    page.按钮_确定查询->click();
    // The click has run the query by now. A single row is the heading, so a store without issues
    // this year fails here instead of reporting the time of an empty grid.
    if (page.高级表格_出入库查询->row_count() <= 1) {
      std::fprintf(stderr, "no issues listed\n");
      return 1;
    }
    return report_paint_and_memory(watch, clock, before);
  }
  if (scenario == QLatin1String("query-enter") || scenario == QLatin1String("query-ledger-tree")) {
    // The main window settled, then the query page's label clicked, timed until its reagent
    // list is read and the page drawn; or, the page entered, the reagent ledger's button clicked,
    // timed until its tree is drawn. With the memory each added.
    shell::MainWindow& w = main_window();
    pause_for_user();
    // Stays null for query-enter. For the ledger scenario it is the tree's viewport, and its being
    // set is what later chooses between the two clicks.
    QWidget* shown = nullptr;
    if (scenario == QLatin1String("query-ledger-tree")) {
      w.enter_page(w.标签_报表查询);
      wait_settled();
      pause_for_user();
      shown = w.query_page()->reagent_ledger->树型框_试剂台账->viewport();
    }
    const double before = resident_mb();
    clock.start();
    if (shown) {
      click(w.query_page()->单选框_试剂台账);
    } else {
      click(w.标签_报表查询);
      shown = w.query_page();
    }
    // For query-enter the page is fetched after the click that enters it. Watching it this late
    // still catches its paint, which comes with the events handled below.
    watch.watch(shown);
    if (!wait_for_paint(watch)) return 1;
    wait_settled();
    print_times(clock);
    std::printf("mb %.3f\n", resident_mb() - before);
    return 0;
  }
  if (scenario == QLatin1String("query-ledgers")) {
    // The query page entered, a year of issues listed, then the reagent ledger's first 39
    // reagents chosen one after another, each drawn: timed over the 39, with the memory the
    // whole visit added.
    shell::MainWindow& w = main_window();
    pause_for_user();
    const double before = resident_mb();
    click(w.标签_报表查询);
    wait_settled();
    queries::QueryPage& page = *w.query_page();
    page.单选框_出库查询->click();
    page.单选框_今年->setChecked(true);
    page.按钮_确定查询->click();
    wait_settled();
    page.单选框_试剂台账->click();
    wait_settled();
    queries::ReagentLedgerPane& pane = *page.reagent_ledger;
    platform::Tree& tree = *pane.树型框_试剂台账;
    // Entry 0 of the period list, the one the ledger benchmark uses for the time since records
    // began.
    pane.组合框_台账周期->set_current_index(0);
    // Tree items at depth 2 are the reagents. They are collected before the clock starts, so
    // walking the tree is not timed.
    std::vector<int> items;
    for (int i = 0; i < tree.count_items() && items.size() < 39; ++i)
      if (tree.item_depth(i) == 2) items.push_back(i);
    if (items.size() < 39) {
      std::fprintf(stderr, "fewer than 39 reagents in the ledger's tree\n");
      return 1;
    }
    clock.start();
    // The deferred work of each choice is let finish before the next one. The 39 drawings
    // therefore stay separate instead of melting into one for the last reagent.
    for (const int item : items) {
      tree.set_current_item(item);
      wait_settled();
    }
    print_times(clock);
    std::printf("mb %.3f\n", resident_mb() - before);
    return 0;
  }
  if (scenario == QLatin1String("order")) {
    // The purchase page entered, then the whole store's order from usage: timed until its grid
    // is drawn, with the memory it added.
    shell::MainWindow& w = main_window();
    w.enter_page(w.标签_试剂采购);
    purchasing::PurchasePage& page = *w.purchase_page();
    // The order is made for what the menu has selected, so the group and the entry are set before
    // the command is run.
    page.卷帘式菜单_采购->set_current_group(0);
    page.卷帘式菜单_采购->set_current_group_item(0);
    pause_for_user();
    const double before = resident_mb();
    watch.watch(page.高级表格_试剂采购->viewport());
    clock.start();
    page.all_reagents_order_command();
    // Row 0 is the heading. The command has filled the grid by the time it returns, so the check
    // can stand before the wait for the paint.
    if (page.高级表格_试剂采购->row_count() <= 1) {
      std::fprintf(stderr, "no order lines\n");
      return 1;
    }
    if (!wait_for_paint(watch)) return 1;
    print_times(clock);
    std::printf("mb %.3f\n", resident_mb() - before);
    return 0;
  }
  if (scenario == QLatin1String("order-memory")) {
    // The whole store's order from usage on the purchase page, then the page entered again,
    // which empties it: the memory the order leaves behind.
    shell::MainWindow& w = main_window();
    // Both pages the path goes through are set up before the memory is taken.
    w.enter_page(w.标签_试剂出库);
    w.enter_page(w.标签_试剂采购);
    settle();
    // Taken once both pages have been entered. Memory they need the first time is thus not counted
    // as left behind by the order.
    const double before = resident_mb();
    purchasing::PurchasePage& page = *w.purchase_page();
    page.卷帘式菜单_采购->set_current_group(0);
    page.卷帘式菜单_采购->set_current_group_item(0);
    clock.start();
    page.all_reagents_order_command();
    settle();
    const double order_ms = double(clock.nsecsElapsed()) / 1e6;
    const int lines = page.高级表格_试剂采购->row_count() - 1;
    // Leaving the page and entering it again is the step that empties the order's grid; what
    // remains after it is the figure wanted.
    w.enter_page(w.标签_试剂出库);
    w.enter_page(w.标签_试剂采购);
    settle();
    // Prints no line named ms, which add_cold() insists on. This scenario has a registration of
    // its own for that reason.
    std::printf("mb %.3f\nrows %d\norder_ms %.3f\n", resident_mb() - before, lines, order_ms);
    return 0;
  }
  // Status 2 tells a mistyped scenario from a failed one, which ends with 1.
  std::fprintf(stderr, "unknown scenario %s\n", qPrintable(scenario));
  return 2;
}

// Filled from the command line in main(). add_cold() and add_instructions() keep pointers to them,
// so they have to stay at namespace scope.
QString g_data, g_one_year_data, g_previous_version_data;
// The X server the drawn rows' children draw on (with a window manager running); empty: those
// rows are skipped.
QString g_x_display;

// The child's figures by name ("ms", "mb", "rows"); empty when it failed.
std::map<std::string, double> run_child(const QString& data, const char* scenario, bool drawn = false) {
  // Starts this same binary with --data and --cold and collects what it prints. Callers look for
  // the figure they need by name and skip the benchmark when it is missing, which covers a child
  // that failed, hung or printed something else.
  QProcess p;
  // The child's messages go straight to the terminal, while its standard output is kept for the
  // figures.
  p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  if (drawn) {
    // The rest of the environment is passed on. main() sets the offscreen platform only when none
    // is given, so the child keeps xcb.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("DISPLAY"), g_x_display);
    p.setProcessEnvironment(env);
  }
  p.start(QCoreApplication::applicationFilePath(),
          {QStringLiteral("--data=") + data, QStringLiteral("--cold=") + QString::fromUtf8(scenario)});
  std::map<std::string, double> out;
  // A child gets two minutes. Past them the empty map is returned, and destroying the QProcess
  // kills the child that still runs.
  if (!p.waitForFinished(120000) || p.exitCode() != 0) return out;
  // "ms 12.345" becomes the entry ms with 12.345. Lines that are not exactly two words are passed
  // over, so other output does no harm.
  for (const QByteArray& line : p.readAllStandardOutput().split('\n')) {
    const QList<QByteArray> parts = line.trimmed().split(' ');
    if (parts.size() == 2) out[parts[0].toStdString()] = parts[1].toDouble();
  }
  return out;
}

// drawn: the child draws on the X server of --x-display instead of offscreen.
void add_cold(const std::string& name, const char* scenario, const QString* data, bool drawn = false) {
  // data is a pointer to one of the global paths and is read when the benchmark runs. An empty
  // path skips the row with a message and leaves the rest of the run alone.
  benchmark::RegisterBenchmark(name.c_str(), [scenario, data, drawn](benchmark::State& state) {
    if (data->isEmpty()) {
      state.SkipWithError("no store given");
      return;
    }
    if (drawn && g_x_display.isEmpty()) {
      state.SkipWithError("no X display given (--x-display)");
      return;
    }
    // One iteration starts one process; a second one in the same process would no longer be a
    // first open. More samples come from repetitions.
    for (auto _ : state) {
      const auto figures = run_child(*data, scenario, drawn);
      if (!figures.count("ms")) {
        state.SkipWithError("the fresh process failed");
        return;
      }
      // Manual time is given in seconds, so 250 ms is passed as 0.25. It is the child's own
      // figure: starting the process and preparing the scenario are not in it.
      state.SetIterationTime(figures.at("ms") / 1000.0);
      // Scenarios that print no memory figure get no such column.
      if (figures.count("mb")) state.counters["MB added"] = figures.at("mb");
      if (figures.count("cpu")) state.counters["cpu ms"] = figures.at("cpu");
    }
  })->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
}

// The instructions a fresh process runs from the scenario's event to its first paint (as its ms
// figure times them), counted by callgrind: a figure that holds still on a busy machine and can be
// set beside another build's. SQLite only (the server's work is in its own process).
void add_instructions(const std::string& name, const char* scenario, const QString* data) {
  benchmark::RegisterBenchmark(
      name.c_str(),
      [scenario, data](benchmark::State& state) {
        if (data->isEmpty()) {
          state.SkipWithError("no store given");
          return;
        }
        // Asks for the location of the current run directory, set by main() from --data, not for
        // that of the store in data.
        if (core::database_location().is_server()) {
          state.SkipWithError("counted on SQLite only");
          return;
        }
        for (auto _ : state) {
          // A new directory for the count file, removed at the end of the iteration, so a figure
          // cannot come from an earlier run's file.
          QTemporaryDir dir;
          const QString out = dir.filePath(QStringLiteral("callgrind.out"));
          QProcess p;
          p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
          // --instr-atstart=no pairs with Stopwatch: counting begins at its start() and ends in
          // print_times(). The child runs the same scenario as the timed row of add_cold().
          p.start(QStringLiteral("valgrind"),
                  {QStringLiteral("-q"), QStringLiteral("--tool=callgrind"), QStringLiteral("--instr-atstart=no"),
                   QStringLiteral("--callgrind-out-file=") + out, QCoreApplication::applicationFilePath(),
                   QStringLiteral("--data=") + *data, QStringLiteral("--cold=") + QString::fromUtf8(scenario)});
          if (!p.waitForStarted()) {
            state.SkipWithError("no valgrind");
            return;
          }
          const double instructions = bench::callgrind_instructions(p, out);
          // A negative count stands for a child that failed. It must not reach the table as a
          // number.
          if (instructions < 0) {
            state.SkipWithError("the fresh process failed under callgrind");
            return;
          }
          // The benchmark is set to manual time and wants some value; a constant millisecond keeps
          // the time column free of a figure that would mean nothing under callgrind.
          state.SetIterationTime(1e-3);  // no time: the figure is the count
          state.counters["M instructions"] = instructions / 1e6;
        }
      })
      ->Unit(benchmark::kMillisecond)
      ->UseManualTime()
      ->Iterations(1)
      ->Repetitions(1);
}

// The first start on a fresh copy of the previous version's store (the upgrade changes it): the
// child's figure by name. With `dropped`, a copy of the current store whose totals trigger another
// writer dropped: the start makes it again and recounts every total.
void add_upgrade_start(const std::string& name, const char* figure, bool dropped = false) {
  benchmark::RegisterBenchmark(
      name.c_str(),
      [figure, dropped](benchmark::State& state) {
        // The repair case works on today's store, the upgrade on the one given by
        // --previous-version-data. Both are only copied from, because the start changes what it
        // opens.
        const QString from = dropped ? g_data : g_previous_version_data;
        if (from.isEmpty()) {
          state.SkipWithError("no store of the previous version given");
          return;
        }
        for (auto _ : state) {
          // The copy lies beside the original, with the X's replaced by a unique ending, and is
          // removed when the iteration ends. Each start therefore finds the store as it was left,
          // however often the row is repeated.
          QTemporaryDir copy(from + QStringLiteral("-start-XXXXXX"));
          if (!copy.isValid() || !QDir().mkpath(copy.filePath(QStringLiteral("date"))) ||
              !QFile::copy(from + QStringLiteral("/install.ini"), copy.filePath(QStringLiteral("install.ini"))) ||
              !QFile::copy(from + QStringLiteral("/date/ljsjk.db"), copy.filePath(QStringLiteral("date/ljsjk.db")))) {
            state.SkipWithError("cannot copy the store");
            return;
          }
          // The trigger is dropped through a raw connection, and that is closed before the child
          // starts, so the child does not find the file held open by this process.
          if (dropped) {
            platform::Database other;
            const bool done = other.open_raw(copy.filePath(QStringLiteral("date/ljsjk.db"))) &&
                              other.exec(QStringLiteral("DROP TRIGGER 试剂变动_计入"));
            other.close();
            if (!done) {
              state.SkipWithError("cannot drop the trigger");
              return;
            }
          }
          // main() handles this scenario before any other set-up, because the upgrade has to be
          // the first thing that opens the store.
          const auto figures = run_child(copy.path(), "upgrade");
          if (!figures.count(figure)) {
            state.SkipWithError("the fresh process failed");
            return;
          }
          // The child prints milliseconds, manual time wants seconds.
          state.SetIterationTime(figures.at(figure) / 1000.0);
        }
      })
      ->Unit(benchmark::kMillisecond)
      ->UseManualTime()
      ->Iterations(1);
}

// ---- Registration ---------------------------------------------------------------------------

benchmark::internal::Benchmark* add(const std::string& name, std::function<void(benchmark::State&)> body) {
  // Returns the registered benchmark, so that a caller can add settings, as the memory rows do
  // with Iterations(1). Real time is chosen because waiting for the disk or the server is part of
  // what the user waits for and would be missing from processor time.
  return benchmark::RegisterBenchmark(name.c_str(), [body](benchmark::State& state) { body(state); })
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime();
}

// Registers the bare twin under the same name with " [floor]" added, which is how the two are
// matched. The names have to agree to the letter.
void add_floor(const std::string& name, std::string sql, std::function<std::vector<Value>()> params) {
  add(name + " [floor]", [sql, params](benchmark::State& state) {
    // Evaluated once before the loop: several of these functions query the store themselves.
    const std::vector<Value> p = params();
    int rows = 0;
    for (auto _ : state) rows = store().bare->rows(sql.c_str(), p);
    // The number of rows from the last run. Set beside the count of the twin, it shows whether
    // both read the same result.
    state.counters["rows"] = rows;
  });
}

// Registers the rows of the table; their bodies run later, from RunSpecifiedBenchmarks(), when
// this function has returned. That rules what a body may use: static objects by reference, local
// ones by copy. A few samples (the lookup cases, the slips, the barcode page's supplier) are
// queried here already, during registration.
void register_all() {
  for (const SearchCase& c : search_cases()) {
    // A reference is enough, as the cases live in a static list.
    add(c.name, [&c](benchmark::State& state) {
      set_supplier_restriction(c.restricted);
      const QString text = c.text();
      for (auto _ : state) type_receiving_search(text);
      // The grid's row count includes its heading row, which the floor does not have.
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
    // The keys of every reagent found and the first screen's block of texts.
    for (auto _ : state) benchmark::DoNotOptimize(receiving::find_reagents(store().db, search).row(0));
  });
  add("4 catalogue: listing all reagents [data function]", [](benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(catalogue::list_reagent_texts(store().db, catalogue::ReagentListQuery{}));
  });
  add("4 catalogue: one search over all reagents [data function]", [](benchmark::State& state) {
    // The text is searched as the catalogue window's box would search it, but no window, grid or
    // painting takes part, so the difference to the window's row is their cost.
    catalogue::ReagentListQuery query;
    query.text = catalogue::reagent_text_condition(store().name_part);
    for (auto _ : state) benchmark::DoNotOptimize(catalogue::list_reagent_texts(store().db, query));
  });

  // The grid alone, filled the way the catalogue fills it: texts, a check box and a colour per
  // row, one alignment over all; then shown.
  add("4 grid: 5,000 rows of 18 columns filled and shown", [](benchmark::State& state) {
    platform::Grid grid;
    grid.resize(880, 420);
    grid.set_column_count(18);
    // The texts are built before the timing, so the loop measures the grid and not the making of
    // 90,000 strings.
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
        // The batch covers the filling and ends with its block, before the cell is selected and
        // the grid is drawn.
        platform::GridBatch batch(grid);
        // Back to the heading row alone, so the appended rows are rows 1 to 5000 in every
        // iteration.
        grid.set_row_count(1);
        grid.append_rows(rows);
        for (int r = 1; r <= 5000; ++r) {
          // Every twentieth row is coloured, 250 in all. The check box below is set in two rows of
          // three, so both states occur.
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
    // The highest keys of the three tables before the run. Rows with higher keys are taken for
    // this benchmark's own and deleted afterwards, so nothing else may write to the store
    // meanwhile.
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
    // The last lookup case is the storage places; the used one is an existing place.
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
    // The same three inserts in one transaction with bare statements. The cleaning up follows the
    // same highest-key rule as the twin.
    Bare& b = *store().bare;
    const qint64 movements = b.integer("SELECT MAX(变动ID) FROM 试剂变动");
    const qint64 stock = b.integer("SELECT MAX(库存ID) FROM 库存表");
    const qint64 log = b.integer("SELECT MAX(ID) FROM 用户操作信息");
    const std::vector<Value> movement = {QStringLiteral("[入]20261130-999"), QStringLiteral("NO:BENCH"),
                                         platform::sql_date(bench::kLastDay), store().busiest_reagent,
                                         QStringLiteral("BENCH01"), store().busiest_supplier};
    for (auto _ : state) {
      // IMMEDIATE takes the write lock at the start and not at the first insert. One transaction
      // around the three inserts means one commit, and one sync, per receipt.
      b.exec("BEGIN IMMEDIATE");
      b.rows("INSERT INTO 试剂变动 (变动标志, 单号, 发票号, 登记日期, 试剂ID, 批号, 数量, 单价, 供应商ID, 操作者ID) "
             "VALUES ('1', ?, ?, ?, ?, ?, 5, 12.5, ?, 1)",
             movement);
      // The batch in stock points at its movement by this key. It has to be read before the next
      // insert, which would replace it.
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
  // The unary + in +变动标志 keeps SQLite from using an index on that column. What is left to it is
  // the narrow range of slip numbers.
  add_floor("3 today's slip number",
            "SELECT DISTINCT 单号 FROM 试剂变动 WHERE 单号 >= ? AND 单号 < ? AND +变动标志 = '1'",
            [] {
              // '.' is the character after '-', so the half-open range holds exactly the texts
              // that begin with "[入]20261130-": 20261130-001 and 20261130-999 lie in it, a slip of
              // the next day does not.
              return std::vector<Value>{QStringLiteral("[入]20261130-"), QStringLiteral("[入]20261130.")};
            });
  add("3 latest receipt of the busiest reagent", [](benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(receiving::latest_receipt(store().db, store().busiest_reagent));
  });
  // Newest date first, and among receipts of one date the one with the highest key, so a single
  // row is decided without doubt.
  add_floor("3 latest receipt of the busiest reagent",
            "SELECT 单价, 存放地点 FROM 试剂变动 WHERE 试剂ID = ? AND 变动标志 = '1' ORDER BY 登记日期 DESC, 变动ID DESC LIMIT 1",
            [] { return std::vector<Value>{store().busiest_reagent}; });

  add("4 opening the catalogue window", [](benchmark::State& state) {
    for (auto _ : state) {
      auto w = std::make_unique<catalogue::ReagentEditorWindow>();
      w->show();
      settle();
      // Closing the window and the events that brings are left out: the row is about opening.
      state.PauseTiming();
      w.reset();
      settle();
      state.ResumeTiming();
    }
  });
  // Uses the shared window, so the cost is the listing and its drawing without the opening, which
  // has a row of its own above.
  add("4 catalogue: listing all reagents", [](benchmark::State& state) {
    catalogue::ReagentEditorWindow& w = catalogue_window();
    for (auto _ : state) {
      // A group first, so that the root is a change again; its own listing is not counted.
      state.PauseTiming();
      w.树型框_试剂信息->set_current_item(1);
      settle();
      state.ResumeTiming();
      list_all_reagents(w);
    }
    state.counters["rows"] = w.高级表格_试剂信息->row_count() - 1;
  });
  // The condition takes reagents that have a pinyin code; the statement itself already asks for a
  // group. It has no parameters, hence the empty list.
  add_floor("4 catalogue: listing all reagents", catalogue_sql("COALESCE(r.拼音代码, '') <> ''"),
            [] { return std::vector<Value>{}; });
  add("4 catalogue: one search over all reagents", [](benchmark::State& state) {
    catalogue::ReagentEditorWindow& w = catalogue_window();
    // The search works within the group selected in the tree, so the root is selected first to
    // have all reagents searched.
    list_all_reagents(w);
    QLineEdit* box = w.编辑框_拼音检索;
    for (auto _ : state) {
      // Cleared silently and then filled, for the reason given at type_receiving_search(): the
      // same text set twice would start no second search.
      box->blockSignals(true);
      box->clear();
      box->blockSignals(false);
      box->setText(store().name_part);
      settle();
    }
    state.counters["rows"] = w.高级表格_试剂信息->row_count() - 1;
    // This time with signals on, so the shared window goes back to its unfiltered list before the
    // next benchmark uses it.
    box->clear();
  });
  add_floor("4 catalogue: one search over all reagents", catalogue_sql("r.试剂名称 LIKE ? ESCAPE '\\'"),
            [] { return std::vector<Value>{like(store().name_part)}; });
  add("4 catalogue: memory added by listing all reagents", [](benchmark::State& state) {
    double added = 0;
    for (auto _ : state) {
      // A new window each time: one that had listed the reagents before would already hold the
      // memory that is to be measured.
      catalogue::ReagentEditorWindow w;
      w.show();
      settle();
      // Read after the window is shown, so its own memory is left out and the difference is the
      // list alone.
      const double before = heap_in_use();
      list_all_reagents(w);
      added = heap_in_use() - before;
    }
    state.counters["MB"] = added / (1024.0 * 1024.0);
  })->Iterations(1);

  add_cold("5 login to the settled main window and its warnings (fresh process)", "login", &g_data, true);
  add_cold("5 login to the settled main window and its warnings, one-year store (fresh process)", "login",
           &g_one_year_data, true);
  add("5 login to the main window shown", [](benchmark::State& state) {
    for (auto _ : state) {
      state.PauseTiming();
      // Preparation, with the timing paused: an empty session, a new login window, the user and
      // the password. The click on the login button is the first thing timed.
      core::session() = core::Session{};
      auto login = std::make_unique<shell::LoginWindow>();
      if (!login->login_window_created()) state.SkipWithError("login window failed");
      login->show();
      settle();
      login->组合框_用户名称->set_current_index(login->组合框_用户名称->find_text(QStringLiteral("管理员")));
      login->编辑框_登陆密码->setText(bench::kAdminPassword);
      state.ResumeTiming();
      login->图形按钮_登陆软件->click();
      settle();
      // Checked inside the timing, where it costs next to nothing; a refused login must not pass
      // for a quick one.
      if (!login->main_window() || !login->main_window()->isVisible()) state.SkipWithError("no main window");
      state.PauseTiming();
      login.reset();
      settle();
      state.ResumeTiming();
    }
    // The benchmarks after this one expect the session that main() set up, and the logins above
    // have replaced it.
    log_in_as_administrator();
  });

  // Delete checks. The floor asks "any row refers to it?" of every referring column, with the
  // check's own comparison (texts without letter case).
  struct LookupFloor {
    // Completes the benchmark's name, after "used" or "unused".
    const char* word;
    const char* sql;  // parameters: the value's text, then its key
  };
  // Keyed by category and holding exactly those store() collects; a category added there needs an
  // entry here, or at() throws. A value can be referred to by its text or by its key, so both are
  // bound. Storage places are referred to by text alone: "?2 IS NULL" gives the key a place in
  // that statement and is false, which leaves the result unchanged.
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
    // Both cases matter: EXISTS ends at the first match, so a used value can be settled early,
    // while an unused one has to be ruled out for each referring column.
    for (const bool used : {true, false}) {
      const Store::LookupCase& c = store().lookups[i];
      const LookupFloor& f = lookup_floors.at(c.category);
      const std::string name = std::string("6 delete check: ") + (used ? "used " : "unused ") + f.word;
      // The index and the flag are captured by value and the case is looked up again in store(),
      // as the references of this loop do not outlive it.
      add(name, [i, used](benchmark::State& state) {
        const Store::LookupCase& c = store().lookups[i];
        for (auto _ : state)
          benchmark::DoNotOptimize(catalogue::check_lookup_deletion(store().db, c.category, int(used ? c.used : c.unused)));
      });
      add_floor(name, f.sql, [i, used] {
        const Store::LookupCase& c = store().lookups[i];
        // Text first, key second, as the statements number them.
        return std::vector<Value>{used ? c.used_text : c.unused_text, used ? c.used : c.unused};
      });
    }
  }
  struct PartnerCase {
    const char* name;
    catalogue::PartnerMode mode;
    // A pointer to the member of Store, so one table can serve suppliers and makers and the key is
    // read when the benchmark runs.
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
  // This table is local, unlike the list of searches, so its entries are captured by copy.
  for (const PartnerCase& p : partners) {
    add(p.name, [p](benchmark::State& state) {
      for (auto _ : state) benchmark::DoNotOptimize(catalogue::check_partner_deletion(store().db, p.mode, store().*p.id));
    });
    add_floor(p.name, p.floor, [p] { return std::vector<Value>{store().*p.id}; });
  }

  // Warnings. The start-up check counts nine classes at every login; its floor counts them all
  // in one bare statement (batches whatever their reagent, as the expiry classes take them).
  add("7 warnings: the nine start-up counts", [](benchmark::State& state) {
    // The function returns the sum of the nine counts, and the floor adds its nine subqueries in
    // the same way, so the two can be compared as one number.
    qint64 total = 0;
    for (auto _ : state) total = stock::count_startup_warnings(store().db, bench::kLastDay);
    state.counters["rows"] = double(total);
  });
  add_floor("7 warnings: the nine start-up counts",
            "SELECT (SELECT COUNT(*) FROM 库存表 s WHERE s.有效期 < ?1) + "
            "(SELECT COUNT(*) FROM 库存表 s WHERE s.有效期 > ?1 AND s.有效期 < ?2) + "
            "(SELECT COUNT(*) FROM 试剂信息表 r JOIN (SELECT 试剂ID, SUM(数量) AS n FROM 库存表 GROUP BY 试剂ID) t "
            "ON t.试剂ID = r.试剂ID WHERE t.n < r.下限) + "
            "(SELECT COUNT(*) FROM 试剂信息表 r JOIN (SELECT 试剂ID, SUM(数量) AS n FROM 库存表 GROUP BY 试剂ID) t "
            "ON t.试剂ID = r.试剂ID WHERE t.n > r.上限) + "
            "(SELECT COUNT(*) FROM 试剂信息表 r WHERE r.停用 = '1' AND NOT EXISTS (SELECT 1 FROM 库存表 s WHERE s.试剂ID = r.试剂ID)) + "
            "(SELECT COUNT(*) FROM 订单明细 WHERE 到货数量 - 拟采购量 < 0) + "
            "(SELECT COUNT(*) FROM 试剂信息表 WHERE 证书效期 <= ?1) + "
            "(SELECT COUNT(*) FROM 供应商 WHERE 组织效期 <= ?1 OR 法人效期 <= ?1 OR 税务效期 <= ?1 OR 经许效期 <= ?1) + "
            "(SELECT COUNT(*) FROM 厂商 WHERE 组织效期 <= ?1 OR 营业效期 <= ?1 OR 生许效期 <= ?1 OR 经许效期 <= ?1)",
            [] {
              // ?1 is the last day, ?2 sixty days later: 30 November 2026 gives 29 January 2027.
              // The comparisons of batches are strict on both sides, so one whose expiry equals ?1
              // is neither expired nor near expiry.
              return std::vector<Value>{platform::sql_date(bench::kLastDay), platform::sql_date(bench::kLastDay.addDays(60))};
            });
  add("7 warnings: a department's three counts", [](benchmark::State& state) {
    // The first lookup case is the departments; its used entry is one that movements refer to.
    const int department = int(store().lookups.front().used);
    for (auto _ : state) benchmark::DoNotOptimize(stock::count_department_warnings(store().db, department, bench::kLastDay));
  });

  // The receiving page's slip tree and slip lines, on the latest month with receipts and its
  // longest slip. The floors read the same rows with substr() for the program's year()/month().
  struct SlipCase {
    // Stays 0, with empty texts, when the store has no receipt.
    int year = 0, month = 0;
    QString slip;
    QString from, to;  // the month's stored-date range
  };
  // Static, so the benchmarks below can use it without capturing it. It is filled while
  // register_all() runs, outside of all timings.
  static const SlipCase slips = [] {
    SlipCase c;
    const QDate last = platform::date_from_sql(store().db.scalar(
        QStringLiteral("SELECT MAX(登记日期) FROM 试剂变动 WHERE 变动标志 = '1'")));
    if (!last.isValid()) return c;
    // The month as a half-open range. A latest receipt on 30 November 2026 gives 1 November to 1
    // December, the second not included, and December rolls over to January by itself.
    const QDate first(last.year(), last.month(), 1);
    c.year = first.year();
    c.month = first.month();
    c.from = platform::sql_date(first);
    c.to = platform::sql_date(first.addMonths(1));
    // The slip with most lines; of several equally long ones the one with the lowest number, which
    // keeps the choice the same between runs.
    c.slip = store().db.scalar(QStringLiteral("SELECT 单号 FROM 试剂变动 WHERE 变动标志 = '1' AND 登记日期 >= ? AND "
                                              "登记日期 < ? GROUP BY 单号 ORDER BY COUNT(*) DESC, 单号 LIMIT 1"),
                               {c.from, c.to})
                 .toString();
    return c;
  }();
  // Index of the first item with this caption, or -1. A caption like "11月" can stand under several
  // years, so the caller builds the tree anew and expands a single year before it looks for a
  // month.
  auto slip_tree_item = [](const QString& caption) {
    platform::Tree& tree = *main_window().inbound_page()->树型框_入库单号扩展;
    for (int i = 0; i < tree.count_items(); ++i)
      if (tree.item_caption(i) == caption) return i;
    return -1;
  };
  add("8 receipt slips: loading the tree's years", [](benchmark::State& state) {
    receiving::InboundPage& page = *main_window().inbound_page();
    for (auto _ : state) {
      page.build_inbound_slip_tree();
      settle();
    }
    // Item 0 is the root, its children are the years.
    state.counters["rows"] = page.树型框_入库单号扩展->child_count(0);
  });
  // Jumps from year to year instead of reading the movements. From the first receipt's year, say
  // 2024, it seeks the earliest date from 2025-01-01 on, takes that year and goes on; a seek that
  // finds nothing gives NULL and ends the recursion. The cost grows with the number of years and
  // not with that of receipts.
  add_floor("8 receipt slips: loading the tree's years",
            "WITH RECURSIVE y(n) AS (SELECT CAST(substr(MIN(登记日期), 1, 4) AS INTEGER) FROM 试剂变动 WHERE 变动标志 = '1' "
            "AND 登记日期 >= '1000' UNION ALL SELECT (SELECT CAST(substr(MIN(登记日期), 1, 4) AS INTEGER) FROM 试剂变动 "
            "WHERE 变动标志 = '1' AND 登记日期 >= CAST(y.n + 1 AS TEXT) || '-01-01') FROM y WHERE y.n IS NOT NULL) "
            "SELECT n FROM y WHERE n IS NOT NULL",
            [] { return std::vector<Value>{}; });
  add("8 receipt slips: expanding a month", [slip_tree_item](benchmark::State& state) {
    receiving::InboundPage& page = *main_window().inbound_page();
    // The tree is built and the year expanded before the timing, since the month's item exists
    // only after that.
    page.build_inbound_slip_tree();
    page.expand_inbound_slip_tree(slip_tree_item(QString::number(slips.year) + QStringLiteral("年")));
    const int month = slip_tree_item(QString::number(slips.month) + QStringLiteral("月"));
    for (auto _ : state) {
      page.expand_inbound_slip_tree(month);
      settle();
    }
    state.counters["rows"] = page.树型框_入库单号扩展->child_count(month);
  });
  add_floor("8 receipt slips: expanding a month",
            "SELECT 单号 FROM 试剂变动 WHERE 变动标志 = '1' AND 登记日期 >= ? AND 登记日期 < ? GROUP BY 单号 ORDER BY 单号",
            [] { return std::vector<Value>{slips.from, slips.to}; });
  add("8 receipt slips: one slip's lines", [](benchmark::State& state) {
    receiving::InboundPage& page = *main_window().inbound_page();
    // The number is put in silently: list_inbound_slip() is called by hand in the loop, and a
    // handler of the box must not list the slip as well.
    page.编辑框_入库单号->blockSignals(true);
    page.编辑框_入库单号->setText(slips.slip);
    page.编辑框_入库单号->blockSignals(false);
    for (auto _ : state) {
      page.list_inbound_slip();
      settle();
    }
    state.counters["rows"] = page.高级表格_入库信息->row_count() - 1;
  });
  // Takes the maker from the reagent's own record, where the barcode page's floor takes the one
  // stored with the movement.
  add_floor("8 receipt slips: one slip's lines",
            "SELECT m.变动ID, m.登记日期, r.试剂名称, r.规格, m.批号, m.有效期, mk.名称, m.数量, m.单价, r.单位, "
            "m.数量 * m.单价, m.存放地点, u.用户, r.组别, s.名称, r.注册证号, r.批准文号, m.单号, m.发票号, r.招标编码, "
            "m.外包装, m.内包装, m.验收, m.最低温, m.最高温, m.记录仪文件, m.厂家ID FROM 试剂变动 m "
            "LEFT JOIN 试剂信息表 r ON r.试剂ID = m.试剂ID LEFT JOIN 厂商 mk ON mk.厂商ID = r.厂商ID "
            "LEFT JOIN 供应商 s ON s.供应商ID = m.供应商ID LEFT JOIN 用户名称及权限 u ON u.ID = m.操作者ID "
            "WHERE m.变动标志 = '1' AND m.单号 = ? ORDER BY m.变动ID",
            [] { return std::vector<Value>{slips.slip}; });

  // Issuing: the stock search per keystroke and per scanned barcode, and one issue written.
  struct IssuingSearch {
    // Like SearchCase, with the column that the data function is to search in addition.
    const char* name;
    std::function<QString()> text;
    const char* condition;  // of the floor
    std::function<std::vector<Value>()> params;
    issuing::StockColumn column;
  };
  // Static because the loop below captures its entries by reference.
  static const IssuingSearch issuing_searches[] = {
      {"9 issuing search: pinyin code", [] { return store().pinyin_code; }, "r.拼音代码 LIKE ? ESCAPE '\\'",
       [] { return std::vector<Value>{like(store().pinyin_code)}; }, issuing::StockColumn::PinyinCode},
      {"9 issuing search: name fragment", [] { return store().name_part; }, "r.试剂名称 LIKE ? ESCAPE '\\'",
       [] { return std::vector<Value>{like(store().name_part)}; }, issuing::StockColumn::Name},
      {"9 issuing search: one letter", [] { return store().letter; }, "r.拼音代码 LIKE ? ESCAPE '\\'",
       [] { return std::vector<Value>{like(store().letter)}; }, issuing::StockColumn::PinyinCode},
      {"9 issuing search: 13-digit barcode", [] { return store().barcode; }, "r.条形码 LIKE ? ESCAPE '\\'",
       [] { return std::vector<Value>{like(store().barcode)}; }, issuing::StockColumn::Barcode},
  };
  for (const IssuingSearch& c : issuing_searches) {
    add(c.name, [&c](benchmark::State& state) {
      issuing::IssuingPage& page = issuing_page();
      const QString text = c.text();
      for (auto _ : state) {
        // Typed as a keystroke leaves it; a barcode is listed and picked, not issued.
        QLineEdit* box = page.编辑框_出库试剂拼音检索;
        // The search is called by hand, so the box is filled with signals blocked. No clearing is
        // needed: the call searches whether or not the text has changed.
        box->blockSignals(true);
        box->setText(text);
        box->blockSignals(false);
        page.search_outbound_stock(false);
        settle();
      }
      state.counters["rows"] = page.高级表格_出库检索->row_count() - 1;
    });
    add_floor(c.name, issuing_search_sql(c.condition), c.params);
    // The same search without page and grid. The difference to the row above is what listing and
    // drawing cost.
    add(std::string(c.name) + " [data function]", [&c](benchmark::State& state) {
      const QString text = c.text();
      for (auto _ : state)
        // The keys of every row found and the first screen's block of texts.
        benchmark::DoNotOptimize(issuing::search_found_stock(store().db, c.column, text).line(0));
    });
  }

  add("9 issuing: the batch mode chosen, every receiving slip listed", [](benchmark::State& state) {
    issuing::IssuingPage& page = issuing_page();
    for (auto _ : state) {
      state.PauseTiming();
      page.enter_page();  // back to the regular mode, the slips unlisted
      settle();
      state.ResumeTiming();
      page.组合框_出库模式->set_current_index(1);
      page.switch_issue_mode();
      settle();
    }
    // The slips offered in the box. The count is read while the batch mode is still on, since
    // entering the page again unlists them.
    state.counters["rows"] = page.组合框_批量出库->count();
    // Back to the regular mode, which the later benchmarks on this shared page expect.
    page.enter_page();
    settle();
  });
  // The pairs of rows on the ten-year and the one-year store show how far a figure grows with the
  // amount of data kept.
  add_cold("9 issuing page: first open, ten-year store (fresh process)", "issuing-open", &g_data);
  add_cold("9 issuing page: first open, one-year store (fresh process)", "issuing-open", &g_one_year_data);
  add_cold("9 issuing page: entered again, ten-year store (fresh process)", "issuing-again", &g_data);
  add_cold("9 issuing page: entered again, one-year store (fresh process)", "issuing-again", &g_one_year_data);
  add_cold("9 issuing search: the first one-letter keystroke of a session (fresh process)", "issuing-first-search",
           &g_data, true);
  add_cold("9 issuing search: the first one-letter keystroke of a session, one-year store (fresh process)",
           "issuing-first-search", &g_one_year_data, true);
  add("9 issuing a line", [](benchmark::State& state) {
    platform::Database& db = store().db;
    // Issuing writes a movement and a log line and lowers a batch in stock. The first two are
    // undone by their keys, the batch by its old quantity, which is read together with the line
    // below.
    const qint64 movements = db.scalar(QStringLiteral("SELECT MAX(变动ID) FROM 试剂变动")).toLongLong();
    const qint64 log = db.scalar(QStringLiteral("SELECT MAX(ID) FROM 用户操作信息")).toLongLong();
    // The batch with the greatest quantity, so that the many small issues do not use it up.
    const platform::ResultSet batch = db.query(QStringLiteral(
        "SELECT 入库ID, 数量, 试剂ID, 批号, 有效期, 单价, 供应商ID, 存放地点 FROM 库存表 ORDER BY 数量 DESC, 库存ID LIMIT 1"));
    issuing::IssueLine line;
    line.slip_number = movements::format_slip_number(movements::MovementKind::Issuing, bench::kLastDay, 999);
    line.issue_date = bench::kLastDay;
    line.inbound_id = batch.integer(0, 0);
    line.reagent_id = batch.integer(0, 2);
    line.batch = batch.text(0, 3);
    line.expiry = batch.text(0, 4);
    line.price = batch.number(0, 5);
    line.supplier_id = batch.integer(0, 6);
    line.storage_place = batch.text(0, 7);
    // Even 10,000 issues take no more than 0.01 from the batch.
    line.quantity = 0.000001;  // many issues leave the batch its stock
    line.department = store().lookups[0].used_text;
    line.department_id = store().lookups[0].used;
    line.person = store().lookups[1].used_text;
    line.operator_id = 1;
    for (auto _ : state) {
      if (issuing::issue_stock(db, line, QStringLiteral("出库[BENCH]1盒")).status != issuing::IssueStatus::Done)
        state.SkipWithError("issue failed");
    }
    // The store stays as generated.
    db.exec(QStringLiteral("DELETE FROM 试剂变动 WHERE 变动ID > ?"), {movements});
    db.exec(QStringLiteral("DELETE FROM 用户操作信息 WHERE ID > ?"), {log});
    // The quantity as it was read before the run is written back. Adding the issued amounts again
    // would leave the rounding errors of many small subtractions.
    db.exec(QStringLiteral("UPDATE 库存表 SET 数量 = ? WHERE 入库ID = ?"), {batch.number(0, 1), line.inbound_id});
  });
  add("9 issuing a line [floor]", [](benchmark::State& state) {
    Bare& b = *store().bare;
    // Picks the same batch as the twin, by the same order, and remembers the highest keys for the
    // cleaning up.
    const qint64 movements = b.integer("SELECT MAX(变动ID) FROM 试剂变动");
    const qint64 log = b.integer("SELECT MAX(ID) FROM 用户操作信息");
    const qint64 inbound = b.integer("SELECT 入库ID FROM 库存表 ORDER BY 数量 DESC, 库存ID LIMIT 1");
    const qint64 reagent = b.integer("SELECT 试剂ID FROM 库存表 WHERE 入库ID = ?", {inbound});
    // Bound in the order of the question marks: slip number, date, reagent, and the receipt the
    // batch came from.
    const std::vector<Value> movement = {QStringLiteral("[出]20261130-999"), platform::sql_date(bench::kLastDay), reagent,
                                         inbound};
    for (auto _ : state) {
      b.exec("BEGIN IMMEDIATE");
      b.rows("INSERT INTO 试剂变动 (变动标志, 单号, 登记日期, 试剂ID, 批号, 有效期, 数量, 单价, 认领部门, 认领人, 供应商ID, "
             "操作者ID, 入库ID, 存放地点, 厂家ID, 库存部门ID, 申领入库) "
             "VALUES ('2', ?, ?, ?, 'B', NULL, 0.000001, 1, '科室', '人员', 1, 1, ?, '柜', NULL, 1, 0)",
             movement);
      // The condition refuses an issue larger than the stock within the same statement that lowers
      // it. The tolerance of 0.0000001 lets a batch be emptied although the subtraction may end
      // slightly below zero.
      b.rows("UPDATE 库存表 SET 数量 = 数量 - 0.000001 WHERE 入库ID = ? AND 数量 - 0.000001 > -0.0000001", {inbound});
      b.rows("SELECT 数量 FROM 库存表 WHERE 入库ID = ?", {inbound});
      b.rows("INSERT INTO 用户操作信息 (计算机名, 用户名, 操作时间, 操作类别, 操作事项) VALUES ('BENCH-PC', '管理员', "
             "'2026-11-30 10:00:00', '试剂出库', '出库[BENCH]1盒')");
      b.exec("COMMIT");
    }
    // The issues are counted from their rows, so this has to come before the rows are deleted.
    // 5,000 of them put 0.005 back into the batch.
    const qint64 issued = b.integer("SELECT COUNT(*) FROM 试剂变动 WHERE 变动ID > ?", {movements});
    b.rows("UPDATE 库存表 SET 数量 = 数量 + 0.000001 * ? WHERE 入库ID = ?", {issued, inbound});
    b.rows("DELETE FROM 试剂变动 WHERE 变动ID > ?", {movements});
    b.rows("DELETE FROM 用户操作信息 WHERE ID > ?", {log});
  });

  // The query page's movement queries, on the issues (the busiest kind): the tree's years, a
  // year's and a month's expansion, and a criteria query over a month and over a year, listed
  // and shown.
  {
    // Brings the query page to the front and to the issues at every call, since other benchmarks
    // leave the shared page on another query. Callers take the pointer before their loop.
    auto issue_page = [] {
      shell::MainWindow& w = main_window();
      w.enter_page(w.标签_报表查询);
      queries::QueryPage& page = *w.query_page();
      page.单选框_出库查询->click();
      settle();
      return &page;
    };
    // The search starts at a given item. Begun at a year's item it finds the month below that
    // year, where one begun at 0 could stop at the same month of a year listed earlier.
    auto find_item = [](platform::Tree& tree, int from, const QString& caption) {
      for (int i = from; i < tree.count_items(); ++i)
        if (tree.item_caption(i) == caption) return i;
      return -1;
    };
    const QDate last = bench::kLastDay;
    // Bounds of the last month and the last year, the upper ones excluded; they serve the tree's
    // month floor and the criteria queries.
    const QString month_from = platform::sql_date(QDate(last.year(), last.month(), 1));
    const QString month_until = platform::sql_date(QDate(last.year(), last.month(), 1).addMonths(1));
    const QString year_from = platform::sql_date(QDate(last.year(), 1, 1));
    const QString year_until = platform::sql_date(QDate(last.year() + 1, 1, 1));

    add("10 query tree: years of issues", [issue_page](benchmark::State& state) {
      queries::QueryPage& page = *issue_page();
      // Without settle(): this row and the two expansions below time the reading and the building
      // of items, not the drawing.
      for (auto _ : state) page.build_movement_query_tree();
      state.counters["rows"] = page.树型框_出入库查询->child_count(0);
    });
    // The floors walk the index as the program does: a seek to each next year, or one probe
    // per month.
    add_floor("10 query tree: years of issues",
              "WITH RECURSIVE y(d) AS (SELECT MIN(登记日期) FROM 试剂变动 WHERE 变动标志 = '2' AND 登记日期 >= '1000' "
              "UNION ALL SELECT (SELECT MIN(v.登记日期) FROM 试剂变动 v WHERE v.变动标志 = '2' AND v.登记日期 >= "
              "CAST(CAST(substr(y.d, 1, 4) AS INTEGER) + 1 AS TEXT)) FROM y WHERE y.d IS NOT NULL) "
              "SELECT substr(d, 1, 4) FROM y WHERE d IS NOT NULL",
              [] { return std::vector<Value>{}; });
    add("10 query tree: expanding a year of issues", [issue_page, find_item, last](benchmark::State& state) {
      queries::QueryPage& page = *issue_page();
      platform::Tree& tree = *page.树型框_出入库查询;
      const int year = find_item(tree, 0, QString::number(last.year()) + QStringLiteral("年"));
      for (auto _ : state) page.expand_movement_query_tree(year);
      state.counters["rows"] = tree.child_count(year);
    });
    // Twelve probes joined by UNION ALL, each giving its month's number if it has at least one
    // issue. EXISTS stops at the first row, so a busy month costs no more than a quiet one.
    std::string month_probes;
    for (int m = 1; m <= 12; ++m) {
      if (m > 1) month_probes += " UNION ALL ";
      month_probes += "SELECT " + std::to_string(m) +
                      " WHERE EXISTS (SELECT 1 FROM 试剂变动 WHERE 变动标志 = '2' AND 登记日期 >= ? AND 登记日期 < ?)";
    }
    add_floor("10 query tree: expanding a year of issues", month_probes, [last] {
      std::vector<Value> bounds;
      // Two bounds for each probe, in the order of the months, 24 in all: 1 January and 1
      // February, 1 February and 1 March, and so on to 1 January of the next year.
      for (int m = 1; m <= 12; ++m) {
        bounds.push_back(platform::sql_date(QDate(last.year(), m, 1)));
        bounds.push_back(platform::sql_date(QDate(last.year(), m, 1).addMonths(1)));
      }
      return bounds;
    });
    add("10 query tree: expanding a month of issues into slips", [issue_page, find_item, last](benchmark::State& state) {
      queries::QueryPage& page = *issue_page();
      platform::Tree& tree = *page.树型框_出入库查询;
      const int year = find_item(tree, 0, QString::number(last.year()) + QStringLiteral("年"));
      // The months are added to the tree by expanding their year, so this must come before the
      // search for the month.
      page.expand_movement_query_tree(year);
      const int month = find_item(tree, year, QString::number(last.month()) + QStringLiteral("月"));
      for (auto _ : state) page.expand_movement_query_tree(month);
      state.counters["rows"] = tree.child_count(month);
    });
    add_floor("10 query tree: expanding a month of issues into slips",
              "SELECT 单号 FROM 试剂变动 WHERE 变动标志 = '2' AND 登记日期 >= ? AND 登记日期 < ? GROUP BY 单号 ORDER BY 单号",
              [month_from, month_until] { return std::vector<Value>{month_from, month_until}; });

    // The keys and amounts of every row; the texts come a block at a time as rows are shown.
    const char* const listing =
        "SELECT v.变动ID, v.数量, v.单价 FROM 试剂变动 v JOIN 试剂信息表 r ON r.试剂ID = v.试剂ID "
        "WHERE v.变动标志 = '2' AND v.登记日期 >= ? AND v.登记日期 < ? ORDER BY v.登记日期, v.变动ID";
    // The radio button is kept as a pointer to a member, because the page it belongs to is fetched
    // when the benchmark runs.
    struct CriteriaCase {
      const char* name;
      QRadioButton* queries::QueryPage::*radio;
      QString from, until;
    };
    const CriteriaCase criteria[] = {
        {"10 criteria query: a month of issues listed and shown", &queries::QueryPage::单选框_本月, month_from, month_until},
        {"10 criteria query: a year of issues listed and shown", &queries::QueryPage::单选框_今年, year_from, year_until},
    };
    for (const CriteriaCase& c : criteria) {
      // Copies the entry, which is local to this block; the floor below does the same.
      add(c.name, [issue_page, c](benchmark::State& state) {
        queries::QueryPage& page = *issue_page();
        (page.*c.radio)->setChecked(true);
        for (auto _ : state) {
          // The query runs with each click, changed criteria or not, and settle() then draws the
          // first screen of rows.
          page.按钮_确定查询->click();
          settle();
        }
        state.counters["rows"] = page.高级表格_出入库查询->row_count() - 1;
      });
      add_floor(c.name, listing, [c] { return std::vector<Value>{c.from, c.until}; });
    }
    add_cold("10 criteria query: a year of issues, its first screen (fresh process)", "query-year", &g_data, true);
    add_cold("10 criteria query: a year of issues, its first screen, one-year store (fresh process)", "query-year",
             &g_one_year_data, true);
    add_cold("10 query page: entered, ten-year store (fresh process)", "query-enter", &g_data);
    add_cold("10 query page: entered, one-year store (fresh process)", "query-enter", &g_one_year_data);
  }

  // Loss page: the expired and near-expiry lists (one click each, listed and coloured) and the
  // stock search per keystroke.
  {
    auto loss_page = [] {
      shell::MainWindow& w = main_window();
      w.enter_page(w.标签_试剂报损);
      settle();
      return w.loss_page();
    };
    const QString today = platform::sql_date(bench::kLastDay);
    const QString in_60_days = platform::sql_date(bench::kLastDay.addDays(60));
    // Rewrites the issuing search for the loss lists. The filter on stock goes, so batches with
    // nothing left are listed too, the order is by expiry, and the CROSS JOIN is turned round so
    // that SQLite starts from the batches of the date range. The replaced pieces must match
    // kIssuingSearchSql to the letter: replace() changes nothing where the text differs. %1 stays
    // for the condition.
    const QString loss_list = QString::fromUtf8(kIssuingSearchSql)
                                  .replace(QStringLiteral("s.数量 > 0 AND %1 ORDER BY r.拼音排序, "
                                                          "COALESCE(r.试剂名称, ''), r.试剂ID, s.有效期"),
                                           QStringLiteral("%1 ORDER BY s.有效期"))
                                  .replace(QStringLiteral("试剂信息表 r CROSS JOIN 库存表 s"),
                                           QStringLiteral("库存表 s CROSS JOIN 试剂信息表 r"));
    add("11 loss: expired batches listed", [loss_page](benchmark::State& state) {
      issuing::LossPage& page = *loss_page();
      for (auto _ : state) {
        page.超级按钮_检索已过期试剂1->click();
        settle();
      }
      state.counters["rows"] = page.高级表格_报损检索->row_count() - 1;
    });
    add_floor("11 loss: expired batches listed", loss_list.arg(QStringLiteral("s.有效期 < ?")).toStdString(),
              [today] { return std::vector<Value>{today}; });
    add("11 loss: near-expiry batches (60 days) listed", [loss_page](benchmark::State& state) {
      issuing::LossPage& page = *loss_page();
      // The same 60 days that in_60_days gives the floor; the two have to be changed together.
      page.编辑框_过期时间->setText(QStringLiteral("60"));
      for (auto _ : state) {
        page.超级按钮_检索将过期试剂->click();
        settle();
      }
      state.counters["rows"] = page.高级表格_报损检索->row_count() - 1;
    });
    add_floor("11 loss: near-expiry batches (60 days) listed",
              loss_list.arg(QStringLiteral("s.有效期 > ? AND s.有效期 < ?")).toStdString(),
              [today, in_60_days] { return std::vector<Value>{today, in_60_days}; });
    add("11 loss search: pinyin code", [loss_page](benchmark::State& state) {
      issuing::LossPage& page = *loss_page();
      QLineEdit* box = page.编辑框_报损试剂拼音检索;
      for (auto _ : state) {
        // Filled silently and searched by hand, as on the issuing page.
        box->blockSignals(true);
        box->setText(store().pinyin_code);
        box->blockSignals(false);
        page.search_loss_stock(false);
        settle();
      }
      state.counters["rows"] = page.高级表格_报损检索->row_count() - 1;
    });
    // The issuing search's statement serves here unchanged, unlike for the two lists above.
    add_floor("11 loss search: pinyin code", issuing_search_sql("r.拼音代码 LIKE ? ESCAPE '\\'"),
              [] { return std::vector<Value>{like(store().pinyin_code)}; });
  }

  // Time to the window and time for the whole are separate rows, and each makes its own start on
  // its own copy, because add_upgrade_start() reports one figure.
  add_upgrade_start("25 first start on the ten-year store of version 27: to the upgrade window (fresh process)", "ms");
  add_upgrade_start("25 first start on the ten-year store of version 27: the whole upgrade (fresh process)",
                    "upgrade_ms");
  add_upgrade_start("25 start on the ten-year store whose totals trigger was dropped: to the window (fresh process)",
                    "ms", true);
  add_upgrade_start("25 start on the ten-year store whose totals trigger was dropped: the whole repair (fresh process)",
                    "upgrade_ms", true);

  add_cold("12 overview: first open, one-year store (fresh process)", "overview", &g_one_year_data);
  add_cold("12 overview: first open, ten-year store (fresh process)", "overview", &g_data);
  // Same scenario as the two timed rows above, counted in instructions.
  add_instructions("12 overview: first open, one-year store (instructions)", "overview", &g_one_year_data);
  add_instructions("12 overview: first open, ten-year store (instructions)", "overview", &g_data);
  // The overview window: opened with its connection and its 28 figures, and its heaviest
  // balloon (all issues by group). The floor reads the same figures in one bare statement.
  {
    add("12 overview: opening the window", [](benchmark::State& state) {
      for (auto _ : state) {
        // Built and destroyed in each iteration without being shown. The figures are there once
        // the constructor has returned, which reading one label makes sure of.
        stock::OverviewWindow w;
        benchmark::DoNotOptimize(w.标签_所有出库->text());
      }
    });
    // One statement with 28 subqueries: three kinds of movement with a total and four periods each
    // (15), five stock values and eight counts. Its 30 parameters are collected alongside, in the
    // order in which their question marks appear in the text.
    std::string figures = "SELECT ";
    std::vector<Value> params;
    const QDate last = bench::kLastDay;
    // First month of the quarter, in whole numbers: November gives (11 - 1) / 3 = 3, times 3 plus
    // 1 = 10, so October.
    const QDate quarter(last.year(), (last.month() - 1) / 3 * 3 + 1, 1);
    // Year, quarter, month and day that hold the last day, each with its end excluded.
    const std::pair<QDate, QDate> periods[] = {{QDate(last.year(), 1, 1), QDate(last.year() + 1, 1, 1)},
                                               {quarter, quarter.addMonths(3)},
                                               {QDate(last.year(), last.month(), 1),
                                                QDate(last.year(), last.month(), 1).addMonths(1)},
                                               {last, last.addDays(1)}};
    for (const char* kind : {"'1'", "'2'", "'3'"}) {
      figures += std::string("(SELECT COALESCE(SUM(数量 * 单价), 0) FROM 试剂变动 WHERE 变动标志 = ") + kind + "), ";
      for (const auto& [from, until] : periods) {
        figures += std::string("(SELECT COALESCE(SUM(数量 * 单价), 0) FROM 试剂变动 WHERE 变动标志 = ") + kind +
                   " AND 登记日期 >= ? AND 登记日期 < ?), ";
        // Pushed in the same turn that appends the two question marks, which keeps text and values
        // in step.
        params.push_back(platform::sql_date(from));
        params.push_back(platform::sql_date(until));
      }
    }
    // The session's setting as it stands at registration, after main() has prepared the session.
    const int days = core::session().near_expiry_days;
    figures +=
        "(SELECT COALESCE(SUM(数量 * 单价), 0) FROM 库存表), "
        "(SELECT COALESCE(SUM(数量 * 单价), 0) FROM 库存表 WHERE 有效期 < ?), "
        "(SELECT COALESCE(SUM(数量 * 单价), 0) FROM 库存表 WHERE 有效期 > ? AND 有效期 < ?), "
        "(SELECT COALESCE(SUM(s.数量 * s.单价), 0) FROM 库存表 s JOIN 试剂信息表 r ON r.试剂ID = s.试剂ID WHERE s.数量 > r.上限), "
        "(SELECT COALESCE(SUM(s.数量 * s.单价), 0) FROM 库存表 s JOIN 试剂信息表 r ON r.试剂ID = s.试剂ID WHERE s.数量 < r.下限), "
        "(SELECT COUNT(*) FROM 试剂信息表), (SELECT COUNT(*) FROM 试剂信息表 WHERE 停用 = '1'), "
        "(SELECT COUNT(*) FROM 试剂信息表 WHERE 停用 = '0'), "
        "(SELECT COUNT(*) FROM 库存表 s JOIN 试剂信息表 r ON r.试剂ID = s.试剂ID WHERE s.有效期 < ?), "
        "(SELECT COUNT(*) FROM 库存表 s JOIN 试剂信息表 r ON r.试剂ID = s.试剂ID WHERE s.有效期 > ? AND s.有效期 < ?), "
        "(SELECT COUNT(*) FROM 试剂信息表 r JOIN (SELECT 试剂ID, SUM(数量) AS n FROM 库存表 GROUP BY 试剂ID) t "
        "ON t.试剂ID = r.试剂ID WHERE t.n < r.下限), "
        "(SELECT COUNT(*) FROM 试剂信息表 r JOIN (SELECT 试剂ID, SUM(数量) AS n FROM 库存表 GROUP BY 试剂ID) t "
        "ON t.试剂ID = r.试剂ID WHERE t.n > r.上限), "
        "(SELECT COUNT(*) FROM 试剂信息表 r WHERE r.停用 = '1' AND NOT EXISTS "
        "(SELECT 1 FROM 库存表 s WHERE s.试剂ID = r.试剂ID))";
    const QString today = platform::sql_date(last);
    const QString soon = platform::sql_date(last.addDays(days));
    // Expired, then near expiry with its two bounds: once for the values, once for the counts.
    for (const QString& v : {today, today, soon, today, today, soon}) params.push_back(v);
    add_floor("12 overview: opening the window", figures, [params] { return params; });

    add("12 overview: balloon of all issues by group", [](benchmark::State& state) {
      stock::OverviewWindow w;  // opened once, outside the timing
      for (auto _ : state) w.show_group_balloon(w.标签_所有出库);
      // Counts the separators in the balloon's text, as there is no grid whose rows could be
      // counted.
      state.counters["rows"] = double(w.标签_所有出库->toolTip().count(QStringLiteral("、")));
    });
    // Adds up by reagent first and joins the sums to the reagents' groups afterwards, so the join
    // meets one row per reagent and not one per issue.
    add_floor("12 overview: balloon of all issues by group",
              "SELECT COALESCE(r.组别, ''), SUM(t.v) FROM (SELECT 试剂ID, SUM(数量 * 单价) AS v FROM 试剂变动 "
              "WHERE 变动标志 = '2' GROUP BY 试剂ID) t JOIN 试剂信息表 r ON r.试剂ID = t.试剂ID "
              "GROUP BY COALESCE(r.组别, '') ORDER BY COALESCE(r.组别, '')",
              [] { return std::vector<Value>{}; });
  }

  // Purchase orders. The whole store's order from usage: usage between each reagent's first and
  // last issue, its stock and its newest receipt, for every reagent in use. The floor reads the
  // same figures with one bare statement.
  add("13 purchase: whole-store order from usage [data function]", [](benchmark::State& state) {
    purchasing::Scope scope;
    scope.item_caption = QStringLiteral("生成整库试剂");
    size_t lines = 0;
    // Reports the window thread's processor time beside the wall time, averaged over the
    // iterations. The gap between the two is waiting.
    Stopwatch clock;
    clock.start();
    for (auto _ : state)
      lines = purchasing::propose_from_usage(store().db, purchasing::Collection::InUse, scope, 30).lines.size();
    state.counters["rows"] = double(lines);
    state.counters["cpu ms"] = clock.cpu_ms() / double(state.iterations());
  });
  add_cold("13 purchase: whole-store order from usage, ten-year store (fresh process)", "order", &g_data);
  add_cold("13 purchase: whole-store order from usage, one-year store (fresh process)", "order", &g_one_year_data);
  add("13 purchase: memory left after the whole-store order (fresh process)", [](benchmark::State& state) {
    std::map<std::string, double> figures;
    for (auto _ : state) figures = run_child(g_data, "order-memory");
    // The memory figure is the one that must be there; it is missing when the child failed. Its
    // scenario prints no ms, so add_cold() could not have run it.
    if (!figures.count("mb")) {
      state.SkipWithError("the fresh process failed");
      return;
    }
    state.counters["MB"] = figures.at("mb");
    state.counters["rows"] = figures["rows"];
    state.counters["first order ms"] = figures["order_ms"];
  })->Iterations(1);
  // Usage counts what left the store from the day of the first issue to that of the last. The
  // inner query takes the total of all movements but receipts, and the outer one subtracts those
  // dated outside these days, such as a loss before the first issue. Reagents that were not issued
  // keep a NULL usage through the left joins.
  add_floor("13 purchase: whole-store order from usage",
            "SELECT r.试剂ID, r.试剂名称, m.名称, u.首次, u.末次, u.用量, s.库存, lr.单价, p.名称 FROM 试剂信息表 r "
            "LEFT JOIN 厂商 m ON m.厂商ID = r.厂商ID "
            "LEFT JOIN (SELECT a.试剂ID, a.首次, a.末次, a.总量 - COALESCE(SUM(o.数量), 0) AS 用量 FROM (SELECT 试剂ID, "
            "MIN(CASE WHEN 变动标志 = '2' THEN 登记日期 END) AS 首次, MAX(CASE WHEN 变动标志 = '2' THEN 登记日期 END) AS 末次, "
            "SUM(CASE WHEN 变动标志 <> '1' THEN 数量 ELSE 0 END) AS 总量 FROM 试剂变动 GROUP BY 试剂ID) a "
            "LEFT JOIN 试剂变动 o ON o.试剂ID = a.试剂ID AND o.变动标志 <> '1' AND (o.登记日期 < substr(a.首次, 1, 10) "
            "OR o.登记日期 > substr(a.末次, 1, 10) || ' 00:00:00') WHERE a.首次 IS NOT NULL "
            "GROUP BY a.试剂ID, a.首次, a.末次, a.总量) u ON u.试剂ID = r.试剂ID "
            "LEFT JOIN (SELECT 试剂ID, SUM(数量) AS 库存 FROM 库存表 GROUP BY 试剂ID) s ON s.试剂ID = r.试剂ID "
            "LEFT JOIN 试剂变动 lr ON lr.变动ID = (SELECT x.变动ID FROM 试剂变动 x WHERE x.试剂ID = r.试剂ID "
            "AND x.变动标志 = '1' ORDER BY x.登记日期 DESC, x.变动ID DESC LIMIT 1) "
            "LEFT JOIN 供应商 p ON p.供应商ID = lr.供应商ID WHERE r.停用 = '1'",
            [] { return std::vector<Value>{}; });

  // Stock queries on the query page: each view is one statement and a grid whose rows are
  // written when shown. The floors read the same rows bare.
  const std::string batch_sql =
      "SELECT r.试剂名称, r.规格, s.批号, s.有效期, m.名称, r.组别, s.数量, s.单价, r.单位, s.存放地点, r.批准文号, "
      "p.名称, s.库存ID FROM 库存表 s JOIN 试剂信息表 r ON r.试剂ID = s.试剂ID LEFT JOIN 厂商 m ON m.厂商ID = r.厂商ID "
      "LEFT JOIN 供应商 p ON p.供应商ID = s.供应商ID ";
  // where holds whatever follows the common part of the statement: a condition with its order, or
  // for the full list the order alone.
  const struct StockViewCase {
    const char* name;
    queries::StockDetailView view;
    std::string where;
  } stock_views[] = {
      {"14 stock query: all batches", queries::StockDetailView::All,
       "ORDER BY r.拼音排序, COALESCE(r.试剂名称, ''), COALESCE(s.有效期, ''), s.库存ID"},
      {"14 stock query: near-expiry batches", queries::StockDetailView::NearExpiry,
       "WHERE s.有效期 > ?1 AND s.有效期 < ?2 ORDER BY r.拼音排序, COALESCE(r.试剂名称, ''), COALESCE(s.有效期, ''), "
       "s.库存ID"},
      {"14 stock query: expired batches", queries::StockDetailView::Expired,
       "WHERE s.有效期 < ?1 ORDER BY r.拼音排序, COALESCE(r.试剂名称, ''), COALESCE(s.有效期, ''), s.库存ID"},
  };
  for (const StockViewCase& c : stock_views) {
    // Copied out, since the table of views is gone when the benchmark runs.
    const queries::StockDetailView view = c.view;
    add(c.name, [view](benchmark::State& state) {
      queries::QueryPage& page = *main_window().query_page();
      for (auto _ : state) {
        page.run_stock_detail_view(view);
        settle();
      }
      state.counters["rows"] = page.高级表格_库存查询->row_count() - 1;
    });
    // All three floors receive both dates. The list of all batches uses neither and the expired
    // ones just ?1; Bare::rows() passes over what a statement has no place for.
    add_floor(c.name, batch_sql + c.where, [] {
      return std::vector<Value>{platform::sql_date(bench::kLastDay), platform::sql_date(bench::kLastDay.addDays(60))};
    });
  }
  add("14 stock query: stock summary", [](benchmark::State& state) {
    queries::QueryPage& page = *main_window().query_page();
    for (auto _ : state) {
      page.run_reagent_stock_list(queries::ReagentStockList::Summary);
      settle();
    }
    state.counters["rows"] = page.高级表格_库存查询->row_count() - 1;
  });
  // The inner join with the sums leaves out reagents that have no batch at all.
  add_floor("14 stock query: stock summary",
            "SELECT r.试剂名称, r.规格, m.名称, t.n, r.单位, r.组别, r.批准文号 FROM 试剂信息表 r JOIN (SELECT 试剂ID, "
            "SUM(数量) AS n FROM 库存表 GROUP BY 试剂ID) t ON t.试剂ID = r.试剂ID LEFT JOIN 厂商 m ON m.厂商ID = r.厂商ID "
            "ORDER BY r.拼音排序, COALESCE(r.试剂名称, ''), r.试剂ID",
            [] { return std::vector<Value>{}; });

  // Temperature records of the first department: its tree's years and every year's months, and
  // the latest month's readings as the grid lists them. The floors group the same rows bare.
  static const auto climate_department = [] {
    // The department with the lowest key among the readings. Each call asks the store, so the
    // benchmarks fetch it before their loop.
    return store().db.scalar(QStringLiteral("SELECT MIN(部门ID) FROM 记录数据表")).toLongLong();
  };
  add("15 temperature: a department's years and months [data function]", [](benchmark::State& state) {
    const int department = int(climate_department());
    size_t months = 0;
    for (auto _ : state) {
      // Reset in each iteration, so the counter shows one pass and not the sum of all.
      months = 0;
      for (int year : labels_climate::reading_years(store().db, department))
        months += labels_climate::reading_months(store().db, department, year).size();
    }
    state.counters["rows"] = double(months);
  });
  // The first seven characters are year and month, "2026-11". The distinct ones are as many as the
  // months added up over the years above.
  add_floor("15 temperature: a department's years and months",
            "SELECT DISTINCT substr(记录日期, 1, 7) FROM 记录数据表 WHERE 部门ID = ?",
            [] { return std::vector<Value>{climate_department()}; });
  add("15 temperature: a month's readings of a department [data function]", [](benchmark::State& state) {
    const int department = int(climate_department());
    size_t rows = 0;
    for (auto _ : state)
      rows = labels_climate::month_readings(store().db, department, bench::kLastDay.year(), bench::kLastDay.month()).size();
    state.counters["rows"] = double(rows);
  });
  add_floor("15 temperature: a month's readings of a department",
            "SELECT r.ID, r.记录名称ID, r.记录日期, r.单位, r.记录人, r.C1, r.C2, r.D1, r.D2, p.名称 FROM 记录数据表 r "
            "LEFT JOIN 记录点名称 p ON p.ID = r.记录名称ID WHERE r.部门ID = ? AND r.记录日期 >= ? AND r.记录日期 < ? "
            "ORDER BY r.记录日期, r.ID",
            [] {
              // The month of the last day, the same one the program's function is asked for by
              // year and month.
              const QDate first(bench::kLastDay.year(), bench::kLastDay.month(), 1);
              return std::vector<Value>{climate_department(), platform::sql_date(first),
                                        platform::sql_date(first.addMonths(1))};
            });

  // The order history: opening the busiest month of the busiest order kind (its order numbers),
  // and listing that month's lines and one order's lines with their reagents, makers and
  // suppliers. The floors read the same rows with bare statements.
  {
    struct Busiest {
      int kind = 0, year = 0, month = 0;
      QString order;
      QString from, until;
    };
    // Finds the sample once and returns the remembered copy afterwards. The floors' parameter
    // functions and the benchmark bodies call it, in whatever order they run, and all of them get
    // the same month and order.
    static const auto busiest = [] {
      static Busiest b;
      static bool done = false;
      if (done) return b;
      done = true;
      const platform::ResultSet r = store().db.query(QStringLiteral(
          "SELECT 订单类型, SUBSTR(下单时间, 1, 7) AS m, COUNT(*) AS n FROM 订单明细 "
          "GROUP BY 订单类型, SUBSTR(下单时间, 1, 7) ORDER BY n DESC LIMIT 1"));
      b.kind = r.text(0, 0).toInt();
      // The month comes as text: "2026-11" gives 2026 from its first four characters and 11 from
      // the two that follow the dash.
      b.year = r.text(0, 1).left(4).toInt();
      b.month = r.text(0, 1).mid(5, 2).toInt();
      b.from = platform::sql_date(QDate(b.year, b.month, 1));
      b.until = platform::sql_date(QDate(b.year, b.month, 1).addMonths(1));
      // The order with most lines in that month, the lowest number on a tie.
      b.order = store().db.scalar(QStringLiteral("SELECT 订单号 FROM 订单明细 WHERE 订单类型 = ? AND 下单时间 >= ? "
                                                 "AND 下单时间 < ? GROUP BY 订单号 ORDER BY COUNT(*) DESC, 订单号 LIMIT 1"),
                                  {QString::number(b.kind), b.from, b.until})
                    .toString();
      return b;
    };
    add("16 order history: expanding the busiest month [data function]", [](benchmark::State& state) {
      const Busiest& b = busiest();
      int n = 0;
      for (auto _ : state) n = int(purchasing::order_numbers(store().db, b.kind, b.year, b.month).size());
      state.counters["rows"] = n;
    });
    add_floor("16 order history: expanding the busiest month",
              "SELECT DISTINCT 订单号 FROM 订单明细 WHERE 订单类型 = ? AND 下单时间 >= ? AND 下单时间 < ? ORDER BY 订单号",
              [] {
                const Busiest& b = busiest();
                return std::vector<Value>{QString::number(b.kind), b.from, b.until};
              });
    // Common part of the next two floors, which add their own condition and order.
    const std::string lines_sql =
        "SELECT d.ID, d.试剂ID, p.供应商ID, d.序号, r.招标编码, r.试剂名称, r.规格, m.名称, p.名称, r.组别, r.单位, "
        "d.库存量, d.拟采购量, d.单价 FROM 订单明细 d LEFT JOIN 试剂信息表 r ON r.试剂ID = d.试剂ID "
        "LEFT JOIN 厂商 m ON m.厂商ID = r.厂商ID LEFT JOIN 供应商 p ON p.供应商ID = d.供应商ID ";
    add("16 order history: a month's lines [data function]", [](benchmark::State& state) {
      const Busiest& b = busiest();
      size_t n = 0;
      // The same function serves both rows: here year and month select the lines and the order
      // number is empty, below the number is given and year and month are 0.
      for (auto _ : state) n = purchasing::order_lines(store().db, {b.kind, b.year, b.month, {}, 0}).size();
      state.counters["rows"] = double(n);
    });
    add_floor("16 order history: a month's lines",
              lines_sql + "WHERE d.订单类型 = ? AND d.下单时间 >= ? AND d.下单时间 < ? ORDER BY d.序号, d.ID", [] {
                const Busiest& b = busiest();
                return std::vector<Value>{QString::number(b.kind), b.from, b.until};
              });
    add("16 order history: an order's lines [data function]", [](benchmark::State& state) {
      const Busiest& b = busiest();
      size_t n = 0;
      for (auto _ : state) n = purchasing::order_lines(store().db, {b.kind, 0, 0, b.order, 0}).size();
      state.counters["rows"] = double(n);
    });
    add_floor("16 order history: an order's lines",
              lines_sql + "WHERE d.订单类型 = ? AND d.订单号 = ? ORDER BY d.序号, d.ID", [] {
                // The kind is bound as text, because the column is compared with texts.
                const Busiest& b = busiest();
                return std::vector<Value>{QString::number(b.kind), b.order};
              });
  }

  // Regrouping and templates: the years of every order kind (the regrouping tree's "所有订单"),
  // and the whole candidate set of a custom template (reagents in use received at least once).
  add("17 regrouping: every order's years [data function]", [](benchmark::State& state) {
    // kAnyOrderKind lifts the restriction to one kind, and accordingly the floor has no condition.
    size_t n = 0;
    for (auto _ : state) n = purchasing::regroup_years(store().db, purchasing::kAnyOrderKind).size();
    state.counters["rows"] = double(n);
  });
  add_floor("17 regrouping: every order's years", "SELECT DISTINCT SUBSTR(下单时间, 1, 4) FROM 订单明细",
            [] { return std::vector<Value>{}; });
  add("17 templates: a custom template's candidates [data function]", [](benchmark::State& state) {
    size_t n = 0;
    // Custom candidates are the reagents in use with at least one receipt. The floor tests that
    // with EXISTS, which stops at the first receipt.
    for (auto _ : state) n = purchasing::link_candidates(store().db, purchasing::CandidateSet::Custom, {}).size();
    state.counters["rows"] = double(n);
  });
  add_floor("17 templates: a custom template's candidates",
            "SELECT r.试剂ID, r.组别, r.试剂名称, r.规格, r.单位, m.名称 FROM 试剂信息表 r "
            "LEFT JOIN 厂商 m ON m.厂商ID = r.厂商ID WHERE r.停用 = '1' AND EXISTS (SELECT 1 FROM 试剂变动 w "
            "WHERE w.变动标志 = '1' AND w.试剂ID = r.试剂ID) ORDER BY r.拼音排序, COALESCE(r.试剂名称, ''), r.试剂ID",
            [] { return std::vector<Value>{}; });
  // Charts on the query page: a year's movements of one kind grouped by series and month, one
  // supplier's months, a year's pie, and the stock pies, each drawn. The floors group the same
  // rows bare.
  {
    // The chart sub-page with the menu's group and item chosen as a click would choose them.
    static const auto chart_subpage = [](int group, int item) {
      // Brings up the chart page with a menu entry chosen. The group comes first, then the page's
      // set-up, then the entry within the group. The groups are numbered 0 for lines, 1 for bars,
      // 2 for pies of movements and 3 for pies of stock.
      shell::MainWindow& w = main_window();
      w.enter_page(w.标签_报表查询);
      queries::QueryPage& page = *w.query_page();
      page.单选框_图文报表->click();
      queries::ChartSubpage& c = *page.chart_subpage;
      c.卷帘式菜单_图文报表->setCurrentIndex(group);
      page.setup_chart_subpage();
      c.卷帘式菜单_图文报表->group_list(group)->setCurrentRow(item);
      // Not for the stock pies: their click is what the stock chart benchmarks time in their own
      // loop.
      if (group != 3) c.chart_menu_item_clicked(group, item);
      settle();
      return &c;
    };
    const auto year_params = [] {
      // From 1 January of the last day's year up to, but not including, 1 January of the next.
      const int year = bench::kLastDay.year();
      return std::vector<Value>{platform::sql_date(QDate(year, 1, 1)), platform::sql_date(QDate(year + 1, 1, 1))};
    };
    const struct MovementChart {
      const char* name;
      int group, item, arrangement, months;
      // The page's drawing function as a pointer to a member, so one benchmark body serves all the
      // movement charts.
      void (queries::ChartSubpage::*draw)();
      const char* floor;
    } movement_charts[] = {
        {"18 chart: bar of a year's issues by department", 1, 1, 0, 6, &queries::ChartSubpage::draw_movement_bar_chart,
         "SELECT COALESCE(认领部门, ''), substr(登记日期, 6, 2), SUM(单价 * 数量) FROM 试剂变动 WHERE 变动标志 = '2' "
         "AND 登记日期 >= ?1 AND 登记日期 < ?2 GROUP BY 1, 2"},
        {"18 chart: bar of a year's receipts by supplier", 1, 0, 0, 6, &queries::ChartSubpage::draw_movement_bar_chart,
         "SELECT 供应商ID, substr(登记日期, 6, 2), SUM(单价 * 数量) FROM 试剂变动 WHERE 变动标志 = '1' "
         "AND 登记日期 >= ?1 AND 登记日期 < ?2 GROUP BY 1, 2"},
        {"18 chart: line of a year's receipts from one supplier", 0, 0, 0, 6,
         &queries::ChartSubpage::draw_movement_line_chart,
         "SELECT substr(登记日期, 6, 2), SUM(单价 * 数量) FROM 试剂变动 WHERE 变动标志 = '1' AND 供应商ID = "
         "(SELECT MIN(供应商ID) FROM 供应商 WHERE 停用 = '使用中') AND 登记日期 >= ?1 AND 登记日期 < ?2 GROUP BY 1"},
        {"18 chart: pie of a year's issues by person", 2, 1, 1, 12, &queries::ChartSubpage::draw_movement_pie_chart,
         "SELECT COALESCE(认领人, ''), SUM(单价 * 数量) FROM 试剂变动 WHERE 变动标志 = '2' AND 登记日期 >= ?1 "
         "AND 登记日期 < ?2 GROUP BY 1 ORDER BY 1"},
    };
    for (const MovementChart& m : movement_charts) {
      add(m.name, [m](benchmark::State& state) {
        queries::ChartSubpage& c = *chart_subpage(m.group, m.item);
        // The choices are set before the loop; the loop repeats the drawing function and the
        // painting alone.
        c.组合框_柱状图编排方式->setCurrentIndex(m.arrangement);
        c.组合框_柱状图查询月份->setCurrentIndex(m.months);
        for (auto _ : state) {
          (c.*m.draw)();
          settle();
        }
        // Picks the control that belongs to the menu group. Series and slices are added up below
        // so that one line can count for bars, lines and pies.
        const queries::ChartContent& drawn =
            (m.group == 1 ? c.柱状图控件1 : m.group == 0 ? c.曲线图控件1 : c.饼形图控件1)->content();
        state.counters["rows"] = double(drawn.series.size() + drawn.slices.size());
      });
      add_floor(m.name, m.floor, year_params);
    }
    const struct StockChart {
      const char* name;
      int item;
      const char* floor;
    } stock_charts[] = {
        {"18 chart: stock pie by group", 0,
         "SELECT COALESCE(r.组别, ''), SUM(s.数量 * s.单价) FROM 库存表 s JOIN 试剂信息表 r ON r.试剂ID = s.试剂ID "
         "GROUP BY 1 ORDER BY 1"},
        {"18 chart: stock pie by place", 1,
         "SELECT COALESCE(存放地点, ''), SUM(数量 * 单价) FROM 库存表 GROUP BY 1 ORDER BY 1"},
        {"18 chart: stock pie by supplier", 2,
         "SELECT p.名称, SUM(s.数量 * s.单价) FROM 库存表 s JOIN 供应商 p ON p.供应商ID = s.供应商ID "
         "GROUP BY p.供应商ID, p.名称 ORDER BY p.供应商ID"},
        {"18 chart: stock pie by manufacturer", 3,
         "SELECT COALESCE(m.名称, ''), SUM(s.数量 * s.单价) FROM 库存表 s JOIN 试剂信息表 r ON r.试剂ID = s.试剂ID "
         "LEFT JOIN 厂商 m ON m.厂商ID = r.厂商ID GROUP BY r.厂商ID, m.名称 ORDER BY r.厂商ID"},
    };
    for (const StockChart& k : stock_charts) {
      add(k.name, [k](benchmark::State& state) {
        queries::ChartSubpage& c = *chart_subpage(3, k.item);
        for (auto _ : state) {
          // For a stock pie the click on the menu entry is the drawing command, so it is repeated
          // for each iteration.
          c.chart_menu_item_clicked(3, k.item);
          settle();
        }
        state.counters["rows"] = double(c.饼形图控件1->content().slices.size());
      });
      add_floor(k.name, k.floor, [] { return std::vector<Value>{}; });
    }
  }
  // Receiving from orders: the order numbers of the busiest month of received lines, and one
  // order's lines with the names and each
  // reagent's latest receipt. The floors read the same rows with bare statements.
  {
    struct Busiest {
      int year = 0, month = 0;
      QString order, from, until;
    };
    // As for the order history, but among received lines (转入库 '2') and over all order kinds, so
    // the month and the order may differ from those of section 16.
    static const auto busiest = [] {
      static Busiest b;
      static bool done = false;
      if (done) return b;
      done = true;
      const platform::ResultSet r = store().db.query(QStringLiteral(
          "SELECT SUBSTR(下单时间, 1, 7) AS m, COUNT(*) AS n FROM 订单明细 WHERE 转入库 = '2' "
          "GROUP BY SUBSTR(下单时间, 1, 7) ORDER BY n DESC LIMIT 1"));
      // The month is the first column here; in the order history it is the second, after the kind.
      b.year = r.text(0, 0).left(4).toInt();
      b.month = r.text(0, 0).mid(5, 2).toInt();
      b.from = platform::sql_date(QDate(b.year, b.month, 1));
      b.until = platform::sql_date(QDate(b.year, b.month, 1).addMonths(1));
      b.order = store().db.scalar(QStringLiteral("SELECT 订单号 FROM 订单明细 WHERE 转入库 = '2' AND 下单时间 >= ? "
                                                 "AND 下单时间 < ? GROUP BY 订单号 ORDER BY COUNT(*) DESC, 订单号 LIMIT 1"),
                                  {b.from, b.until})
                    .toString();
      return b;
    };
    add("19 order receiving: expanding the busiest month [data function]", [](benchmark::State& state) {
      const Busiest& b = busiest();
      int n = 0;
      for (auto _ : state)
        n = int(receiving::order_numbers_of_state(store().db, receiving::OrderState::Received, b.year, b.month).size());
      state.counters["rows"] = n;
    });
    add_floor("19 order receiving: expanding the busiest month",
              "SELECT DISTINCT 订单号 FROM 订单明细 WHERE 转入库 = ? AND 下单时间 >= ? AND 下单时间 < ? ORDER BY 订单号",
              [] {
                const Busiest& b = busiest();
                // '2' is the stored state that corresponds to OrderState::Received in the twin.
                return std::vector<Value>{QStringLiteral("2"), b.from, b.until};
              });
    add("19 order receiving: an order's lines [data function]", [](benchmark::State& state) {
      const Busiest& b = busiest();
      size_t n = 0;
      for (auto _ : state)
        n = receiving::order_lines_of_state(store().db, b.order, receiving::OrderState::Received).size();
      state.counters["rows"] = double(n);
    });
    // The place comes from a subquery for each line, the newest receipt of its reagent, since an
    // order line has no place of its own in this statement.
    add_floor("19 order receiving: an order's lines",
              "SELECT d.ID, d.试剂ID, r.试剂名称, m.名称, p.名称, d.拟采购量, d.单价, "
              "(SELECT l.存放地点 FROM 试剂变动 l WHERE l.变动标志 = '1' AND l.试剂ID = d.试剂ID "
              "ORDER BY l.登记日期 DESC LIMIT 1) "
              "FROM 订单明细 d LEFT JOIN 试剂信息表 r ON r.试剂ID = d.试剂ID LEFT JOIN 厂商 m ON m.厂商ID = r.厂商ID "
              "LEFT JOIN 供应商 p ON p.供应商ID = d.供应商ID WHERE d.订单号 = ? AND d.转入库 = ? ORDER BY d.序号",
              [] {
                const Busiest& b = busiest();
                return std::vector<Value>{b.order, QStringLiteral("2")};
              });
  }
  // Ledgers on the query page: the busiest reagent's ledger since records began, the general
  // ledger of the last year over all groups, and that year's summary by month and department,
  // each drawn in its grid. The floors read the same rows with bare statements.
  {
    // Enters the query page and switches it to the ledger whose set-up function is given. The
    // callers then take the pane from the page and set its choices before they start timing.
    auto ledger_page = [](void (queries::QueryPage::*setup)()) {
      shell::MainWindow& w = main_window();
      w.enter_page(w.标签_报表查询);
      queries::QueryPage& page = *w.query_page();
      (page.*setup)();
      settle();
      return &page;
    };
    const QDate last = bench::kLastDay;
    const QString year_from = platform::sql_date(QDate(last.year(), 1, 1));
    const QString year_until = platform::sql_date(QDate(last.year() + 1, 1, 1));
    add("20 reagent ledger: the daily reagent since records began", [ledger_page](benchmark::State& state) {
      queries::ReagentLedgerPane& pane = *ledger_page(&queries::QueryPage::setup_reagent_ledger_subpage)->reagent_ledger;
      platform::Tree& tree = *pane.树型框_试剂台账;
      // Looks for the reagent's item by its number, at depth 2, where the tree keeps the reagents;
      // an item of another level could carry the same number. -1 stays when there is none.
      int item = -1;
      for (int i = 0; i < tree.count_items() && item < 0; ++i)
        if (tree.item_number(i) == store().daily_reagent && tree.item_depth(i) == 2) item = i;
      pane.组合框_台账周期->set_current_index(0);
      for (auto _ : state) {
        tree.set_current_item(item);
        settle();
      }
      state.counters["rows"] = pane.高级表格_试剂台账->row_count() - 3;
    });
    add_floor("20 reagent ledger: the daily reagent since records began",
              "SELECT v.变动标志, v.单号, s.名称, v.登记日期, v.数量, v.单价, u.用户, r.试剂名称 FROM 试剂变动 v "
              "JOIN 试剂信息表 r ON r.试剂ID = v.试剂ID LEFT JOIN 供应商 s ON s.供应商ID = v.供应商ID "
              "LEFT JOIN 用户名称及权限 u ON u.ID = v.操作者ID WHERE v.试剂ID = ? ORDER BY v.登记日期, v.变动ID",
              [] { return std::vector<Value>{store().daily_reagent}; });
    add("20 general ledger: the last year, all groups", [ledger_page, last](benchmark::State& state) {
      queries::GeneralLedgerPane& pane = *ledger_page(&queries::QueryPage::setup_general_ledger_subpage)->general_ledger;
      pane.日期框_起始时间_总账->set_date(QDate(last.year(), 1, 1));
      // The pane's end date is the last day itself, the day included. The floor says the same with
      // "before the day after".
      pane.日期框_终止时间_总账->set_date(last);
      for (auto _ : state) {
        pane.run_general_ledger_query();
        settle();
      }
      state.counters["rows"] = pane.高级表格_总账查询->row_count() - 1;
    });
    add_floor("20 general ledger: the last year, all groups",
              "SELECT r.试剂名称, r.规格, m.名称, r.组别, a.q0, a.a0, a.q1, a.a1, a.q2, a.a2, s.n, s.a, r.单位 FROM "
              "(SELECT 试剂ID, SUM(CASE WHEN 变动标志 = '1' THEN 数量 ELSE 0 END) AS q0, "
              "SUM(CASE WHEN 变动标志 = '1' THEN 数量 * 单价 ELSE 0 END) AS a0, "
              "SUM(CASE WHEN 变动标志 = '2' THEN 数量 ELSE 0 END) AS q1, "
              "SUM(CASE WHEN 变动标志 = '2' THEN 数量 * 单价 ELSE 0 END) AS a1, "
              "SUM(CASE WHEN 变动标志 = '3' THEN 数量 ELSE 0 END) AS q2, "
              "SUM(CASE WHEN 变动标志 = '3' THEN 数量 * 单价 ELSE 0 END) AS a2 "
              "FROM 试剂变动 WHERE 登记日期 >= ? AND 登记日期 < ? GROUP BY 试剂ID) a "
              "JOIN 试剂信息表 r ON r.试剂ID = a.试剂ID LEFT JOIN 厂商 m ON m.厂商ID = r.厂商ID "
              "LEFT JOIN (SELECT 试剂ID, SUM(数量) AS n, SUM(数量 * 单价) AS a FROM 库存表 GROUP BY 试剂ID) s "
              "ON s.试剂ID = r.试剂ID ORDER BY r.拼音排序, COALESCE(r.试剂名称, ''), r.试剂ID",
              [year_from, last] {
                // The day after the last one, as the upper bound is excluded.
                return std::vector<Value>{year_from, platform::sql_date(last.addDays(1))};
              });
    add("20 yearly summary: the last year by month and department", [ledger_page, last](benchmark::State& state) {
      queries::GeneralLedgerPane& pane = *ledger_page(&queries::QueryPage::setup_general_ledger_subpage)->general_ledger;
      // Chosen by the text of the year, before the loop, like in the fresh-process scenario of the
      // same summary.
      pane.组合框_查询年度->set_current_index(pane.组合框_查询年度->find_text(QString::number(last.year())));
      for (auto _ : state) {
        pane.summarise_consumption_by_month_and_department();
        settle();
      }
      state.counters["rows"] = pane.高级表格_总账查询->row_count() - 2;
    });
    add_cold("20 yearly summary: the last year by month and department, ten-year store (fresh process)",
             "yearly-summary", &g_data);
    add_cold("20 reagent ledger: the tree drawn, ten-year store (fresh process)", "query-ledger-tree", &g_data);
    add_cold("20 reagent ledger: the tree drawn, one-year store (fresh process)", "query-ledger-tree",
             &g_one_year_data);
    add_instructions("20 reagent ledger: the tree drawn, ten-year store (instructions)", "query-ledger-tree", &g_data);
    add_instructions("20 reagent ledger: the tree drawn, one-year store (instructions)", "query-ledger-tree",
                     &g_one_year_data);
    add_cold("20 reagent ledger: 39 reagents after a year of issues, ten-year store (fresh process)", "query-ledgers",
             &g_data);
    add_cold("20 reagent ledger: 39 reagents after a year of issues, one-year store (fresh process)", "query-ledgers",
             &g_one_year_data);
    add_cold("20 yearly summary: the last year by month and department, one-year store (fresh process)",
             "yearly-summary", &g_one_year_data);
    // The kept totals of the year's months, as the summary reads them.
    add_floor("20 yearly summary: the last year by month and department",
              "SELECT 月份, 认领部门, 变动标志, 金额 FROM 变动部门月计 WHERE 变动标志 IN ('2', '3') AND 月份 >= ? "
              "AND 月份 <= ? AND 笔数 > 0",
              [last] {
                // Months are kept as text such as "2026-01", which sorts in the order of time, so
                // from -01 to -12, both included, covers the year.
                return std::vector<Value>{QStringLiteral("%1-01").arg(last.year()), QStringLiteral("%1-12").arg(last.year())};
              });
  }
  // The department window: the requisition tree of a department the store issues to (its years,
  // and the months of its busiest year when that year is expanded), and the stock page's list of
  // the department holding most batches.
  {
    // The department whose used entry the delete checks take as well: one that movements refer to.
    static const auto issued_department = [] { return qint64(store().lookups.front().used); };
    // The department with most batches, the lowest key on a tie. It may be another one than the
    // department above.
    static const auto holding_department = [] {
      return store().db.scalar(QStringLiteral("SELECT 部门ID FROM 部门库存 GROUP BY 部门ID ORDER BY COUNT(*) DESC, 部门ID "
                                              "LIMIT 1")).toLongLong();
    };
    // The year with most issues to the department, so that the expansion is measured on its
    // heaviest case; of equal years the earliest.
    static const auto busiest_year = [] {
      return store().db.scalar(QStringLiteral("SELECT substr(登记日期, 1, 4) FROM 试剂变动 WHERE 库存部门ID = ? AND 变动标志 = '2' "
                                              "GROUP BY substr(登记日期, 1, 4) ORDER BY COUNT(*) DESC, substr(登记日期, 1, 4) "
                                              "LIMIT 1"),
                               {issued_department()}).toInt();
    };
    add("21 department: the requisition tree's years [data function]", [](benchmark::State& state) {
      const int department = int(issued_department());
      size_t years = 0;
      for (auto _ : state) years = department::requisition_years(store().db, department).size();
      state.counters["rows"] = double(years);
    });
    add_floor("21 department: the requisition tree's years",
              "SELECT DISTINCT substr(登记日期, 1, 4) FROM 试剂变动 WHERE 库存部门ID = ? AND 变动标志 = '2'",
              [] { return std::vector<Value>{issued_department()}; });
    add("21 department: expanding the busiest year of the requisition tree [data function]", [](benchmark::State& state) {
      const int department = int(issued_department());
      // Asked before the loop, because finding it groups all issues of the department and would
      // outweigh what is measured.
      const int year = busiest_year();
      size_t months = 0;
      for (auto _ : state) months = department::requisition_months(store().db, department, year).size();
      state.counters["rows"] = double(months);
    });
    add_floor("21 department: expanding the busiest year of the requisition tree",
              "SELECT DISTINCT substr(登记日期, 6, 2) FROM 试剂变动 WHERE 库存部门ID = ? AND 变动标志 = '2' AND 登记日期 >= ? "
              "AND 登记日期 < ?",
              [] {
                const int year = busiest_year();
                // Text bounds of the year, the end excluded; stored dates begin with the year and
                // so compare in the order of time.
                return std::vector<Value>{issued_department(), QString::number(year) + QStringLiteral("-01-01"),
                                          QString::number(year + 1) + QStringLiteral("-01-01")};
              });
    // The listing and the rows of its first block, which the grid shows first.
    add("21 department: every batch of the department's stock [data function]", [](benchmark::State& state) {
      const int department = int(holding_department());
      int rows = 0;
      for (auto _ : state) {
        // Made anew in each iteration, so that the listing is read again and no block of texts is
        // left over from the one before.
        const department::DepartmentBatches batches(store().db, department);
        // Stops at the end of the first block, or earlier when the department has fewer batches
        // than a block holds.
        for (int i = 0; i < std::min(batches.size(), platform::BlockTexts::kBlock); ++i)
          benchmark::DoNotOptimize(batches.row(i));
        rows = batches.size();
      }
      state.counters["rows"] = rows;
    });
    add_floor("21 department: every batch of the department's stock",
              "SELECT s.ID, s.数量 * s.单价 FROM 部门库存 s JOIN 试剂信息表 r ON r.试剂ID = s.试剂ID "
              "WHERE s.部门ID = ? ORDER BY r.拼音排序, COALESCE(r.试剂名称, ''), r.试剂ID, s.有效期, s.ID",
              [] { return std::vector<Value>{holding_department()}; });
  }
  // The barcode page's list: the batches of the longest slip of the latest month, and of that
  // month's busiest supplier, with their reagents, makers, users and suppliers. The floors read the
  // same rows bare.
  {
    // The busiest supplier of the month that slips holds. It is initialised during registration,
    // after slips, whose range it needs.
    static const qint64 supplier = [] {
      return store()
          .db
          .scalar(QStringLiteral("SELECT 供应商ID FROM 试剂变动 WHERE 变动标志 = '1' AND 登记日期 >= ? AND 登记日期 < ? "
                                 "GROUP BY 供应商ID ORDER BY COUNT(*) DESC, 供应商ID LIMIT 1"),
                  {slips.from, slips.to})
          .toLongLong();
    }();
    // Begins the statement of both barcode floors and ends in a condition, so that each can add
    // its own with AND.
    const std::string label_sql =
        "SELECT m.变动ID, m.登记日期, r.试剂名称, r.规格, m.批号, m.有效期, r.条形码, r.条码输出, s.名称, u.用户, "
        "m.数量, m.单价, r.单位, mk.名称 FROM 试剂变动 m LEFT JOIN 试剂信息表 r ON r.试剂ID = m.试剂ID "
        "LEFT JOIN 厂商 mk ON mk.厂商ID = m.厂家ID LEFT JOIN 用户名称及权限 u ON u.ID = m.操作者ID "
        "LEFT JOIN 供应商 s ON s.供应商ID = m.供应商ID WHERE m.变动标志 = '1' ";
    add("22 barcode page: a slip's batches [data function]", [](benchmark::State& state) {
      // With the default mode the slip number in text selects the batches; the supplier's
      // benchmark below sets the mode, the supplier and the month instead.
      labels_climate::LabelGroup group;
      group.text = slips.slip;
      size_t n = 0;
      for (auto _ : state) n = labels_climate::label_batches(store().db, group).size();
      state.counters["rows"] = double(n);
    });
    add_floor("22 barcode page: a slip's batches", label_sql + "AND m.单号 = ? ORDER BY m.登记日期, m.变动ID",
              [] { return std::vector<Value>{slips.slip}; });
    add("22 barcode page: a supplier's month of batches [data function]", [](benchmark::State& state) {
      labels_climate::LabelGroup group;
      group.mode = receiving::SlipTreeMode::BySupplier;
      group.supplier_id = supplier;
      group.year = slips.year;
      group.month = slips.month;
      size_t n = 0;
      for (auto _ : state) n = labels_climate::label_batches(store().db, group).size();
      state.counters["rows"] = double(n);
    });
    add_floor("22 barcode page: a supplier's month of batches",
              label_sql + "AND m.登记日期 >= ? AND m.登记日期 < ? AND m.供应商ID = ? ORDER BY m.登记日期, m.变动ID",
              [] { return std::vector<Value>{slips.from, slips.to, supplier}; });
  }
  // The department's consumption issue: its stock searched per keystroke by a pinyin code's first
  // two letters, in the department holding most batches.
  {
    // The department with most batches, as in the section above; it is defined again because that
    // one belongs to another block.
    static const auto holding = [] {
      return store().db.scalar(QStringLiteral("SELECT 部门ID FROM 部门库存 GROUP BY 部门ID ORDER BY COUNT(*) DESC, 部门ID "
                                              "LIMIT 1")).toLongLong();
    };
    // Two letters from the code of the department's first batch. The text is taken from what is in
    // stock, so the search has something to find.
    static const auto typed = [] {
      return store().db.scalar(QStringLiteral("SELECT r.拼音代码 FROM 部门库存 s JOIN 试剂信息表 r ON r.试剂ID = s.试剂ID "
                                              "WHERE s.部门ID = ? ORDER BY s.ID LIMIT 1"), {holding()})
          .toString().left(2);
    };
    add("23 department issue: stock search by pinyin [data function]", [](benchmark::State& state) {
      // Department and text each cost a query, so both are fetched before the loop.
      const int department = int(holding());
      const QString text = typed();
      size_t rows = 0;
      for (auto _ : state)
        rows = department::search_department_stock(store().db, department, department::DepartmentSearch::PinyinCode, text)
                   .size();
      state.counters["rows"] = double(rows);
    });
    add_floor("23 department issue: stock search by pinyin",
              "SELECT r.拼音代码, r.试剂名称, s.批号, s.数量 FROM 部门库存 s JOIN 试剂信息表 r ON r.试剂ID = s.试剂ID "
              "WHERE s.部门ID = ? AND r.拼音代码 LIKE ? "
              "ORDER BY r.拼音排序, COALESCE(r.试剂名称, ''), r.试剂ID, s.有效期, s.ID",
              [] {
                // The pattern is put together by hand here, as the statement has no ESCAPE clause
                // to go with like().
                return std::vector<Value>{holding(), QStringLiteral("%") + typed() + QStringLiteral("%")};
              });
  }
  // Department purchase requests in the store's audit window: the tree of submitted orders (years
  // and every year's months), and the lines of the month with most submitted orders.
  {
    // Year and month as numbers, cut from a text like "2026-11"; the earliest month wins a tie.
    // Only orders sent for approval (已送审) count, as in the audit tree.
    static const auto busiest_month = [] {
      const QString m = store().db.scalar(QStringLiteral(
          "SELECT substr(订单时间, 1, 7) FROM 部门订单表 WHERE 订单状态 = '已送审' GROUP BY substr(订单时间, 1, 7) "
          "ORDER BY COUNT(*) DESC, substr(订单时间, 1, 7) LIMIT 1")).toString();
      return std::pair<int, int>{m.left(4).toInt(), m.mid(5, 2).toInt()};
    };
    add("24 department orders: the audit tree's years and months [data function]", [](benchmark::State& state) {
      size_t months = 0;
      for (auto _ : state) {
        // Starts from zero in each iteration, so the counter shows the months of one pass over the
        // years.
        months = 0;
        for (int year : department::submitted_order_years(store().db))
          months += department::submitted_order_months(store().db, year).size();
      }
      state.counters["rows"] = double(months);
    });
    add_floor("24 department orders: the audit tree's years and months",
              "SELECT DISTINCT substr(订单时间, 1, 7) FROM 部门订单表 WHERE 订单状态 = '已送审'",
              [] { return std::vector<Value>{}; });
    add("24 department orders: a month's pending lines [data function]", [](benchmark::State& state) {
      // Fetched once, ahead of the timing; the lines of that month are then read in each
      // iteration.
      const auto [year, month] = busiest_month();
      size_t rows = 0;
      for (auto _ : state) rows = department::submitted_month_lines(store().db, year, month).size();
      state.counters["rows"] = double(rows);
    });
  }
}

}  // namespace

int main(int argc, char** argv) {
  // Before anything else, since the upgrade scenario reports its times from the start of the
  // process.
  g_process_clock.start();
  QString data, cold;
  std::vector<char*> rest;
  // Takes out the program's own options and leaves the others, the program name among them, for
  // Google Benchmark. The numbers are the lengths of the option names with their equals sign, so
  // argv[i] + 7 is the path after "--data=".
  for (int i = 0; i < argc; ++i) {
    if (std::strncmp(argv[i], "--data=", 7) == 0) data = QString::fromLocal8Bit(argv[i] + 7);
    else if (std::strncmp(argv[i], "--one-year-data=", 16) == 0) g_one_year_data = QString::fromLocal8Bit(argv[i] + 16);
    else if (std::strncmp(argv[i], "--cold=", 7) == 0) cold = QString::fromLocal8Bit(argv[i] + 7);
    else if (std::strncmp(argv[i], "--x-display=", 12) == 0)
      g_x_display = QString::fromLocal8Bit(argv[i] + 12);
    else if (std::strncmp(argv[i], "--previous-version-data=", 24) == 0)
      g_previous_version_data = QString::fromLocal8Bit(argv[i] + 24);
    else rest.push_back(argv[i]);
  }
  g_data = data;
  if (data.isEmpty()) {
    std::fprintf(stderr, "usage: reagent_bench --data=<run-directory> [benchmark flags]\n");
    return 2;
  }
  platform::settle_process();  // as the program does
  // Has to be set before QApplication is made, which reads it once. A value given from outside
  // stays, and that is how run_child() gets a child drawn on the X server.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // Qt is shown the program name alone, so it does not interpret benchmark options. QApplication
  // keeps a reference to this variable, which therefore has to live as long as the application.
  int qt_argc = 1;
  QApplication app(qt_argc, argv);
  platform::Database::keep_closed_server_connections(4);  // as the program does
  // First of the set-up steps that depend on the store: paths and connections are resolved from
  // the current run directory.
  bench::use_run_directory(data);
  bench::install_bench_desktop();
  // Handled ahead of the other scenarios and of core::init_globals().
  if (cold == QLatin1String("upgrade")) {
    // Nothing may open the store before the start does.
    const int rc = run_upgrade_start();
    // _Exit() does not flush. A child's output goes into a pipe and is held in the buffer, so
    // without this the parent would read no figures.
    std::fflush(nullptr);
    std::_Exit(rc);
  }
  core::init_globals();
  log_in_as_administrator();
  if (!cold.isEmpty()) {
    const int rc = run_cold(cold);
    std::fflush(nullptr);
    // Leaves without running destructors: the scenario's windows are still open, and taking them
    // down would add time and possible errors after the figures are out.
    std::_Exit(rc);
  }
  // Opens the store and picks the samples now, so a missing store is reported at once and no
  // benchmark pays for it. Registration needs the lookup cases as well.
  store();
  register_all();

  // rest begins with the program name, as Initialize() expects of an argument list; the count is
  // passed by address because the library removes the flags it knows.
  int bench_argc = int(rest.size());
  benchmark::Initialize(&bench_argc, rest.data());
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // Dialogs cannot be answered by a user here, so the bench desktop answers them. A number shown
  // tells the reader that some operation asked or complained during the run.
  if (bench::messages_shown() > 0) std::fprintf(stderr, "note: %d dialogs were answered\n", bench::messages_shown());
  core::release_globals();
  // The benchmark library prints its table through std::cout, which has a buffer of its own beside
  // those of C's streams; both have to be emptied before _Exit().
  std::cout.flush();
  std::fflush(nullptr);
  std::_Exit(0);  // the windows held for the benchmarks go with the process
}
