// Counts what a posting costs, as figures that hold still on a busy machine and can be set beside
// another build's (this file built against that build's library):
//
//   bench_posting_cost <run-directory>
//
// On a server run directory (bench_load_server): the statements each posting has the server run
// and the round trips they take, read from the client library's trace of the protocol. On a SQLite
// run directory: the instructions each posting runs, counted by callgrind (valgrind must be
// installed) in a child process on a copy of the store. Each posting is counted after one like it
// has run, so that what a session prepares once is not counted. The postings: one receipt line; a
// receiving slip of 20 lines, saved line by line as the receiving page saves them; the same slip
// issued at once (批量出库). `--count=<n>` (the child) runs the postings on the run directory itself
// and counts posting n; outside valgrind it counts nothing (the build's smoke run).
#include <libpq-fe.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>
#include <vector>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_TOGGLE_COLLECT
#endif

#include "bench_support.h"
#include "core/connection.h"
#include "core/installation.h"
#include "core/session.h"
#include "issuing/batch_issue_data.h"
#include "platform/database.h"
#include "receiving/receipt_data.h"
#include "schema/vocabulary.h"

namespace {

constexpr int kSlipLines = 20;
const char* const kPostings[] = {"27 posting: one receipt line", "27 posting: a receiving slip of 20 lines",
                                 "27 posting: the slip of 20 lines issued at once"};

int fail(const char* what) {
  std::fprintf(stderr, "bench_posting_cost: %s\n", what);
  return 1;
}

// The rows the postings name: the store's first of each.
struct Named {
  qint64 reagent = 0, maker = 0, supplier = 0, department_id = 0;
  QString place, department, person;
};

bool read_named(const platform::Database& db, Named* n) {
  const platform::ResultSet reagent =
      db.query(QStringLiteral("SELECT 试剂ID, 厂商ID FROM 试剂信息表 ORDER BY 试剂ID LIMIT 1"));
  const QVariant supplier = db.scalar(QStringLiteral("SELECT 供应商ID FROM 供应商 ORDER BY 供应商ID LIMIT 1"));
  const auto lookup = [&db](int category) {
    return db.query(
        QStringLiteral("SELECT 试剂基础设置ID, 内容 FROM 试剂基础设置 WHERE FID = ? ORDER BY 试剂基础设置ID LIMIT 1"),
        {schema::category_fid(category)});
  };
  const platform::ResultSet place = lookup(schema::kStoragePlaces);
  const platform::ResultSet department = lookup(schema::kDepartments);
  const platform::ResultSet person = lookup(schema::kPersons);
  if (reagent.size() != 1 || !supplier.isValid() || place.size() != 1 || department.size() != 1 || person.size() != 1)
    return false;
  *n = {reagent.integer(0, 0), reagent.integer(0, 1), supplier.toLongLong(), department.integer(0, 0),
        place.text(0, 1),      department.text(0, 1), person.text(0, 1)};
  return true;
}

class Postings {
 public:
  Postings(platform::Database& db, const Named& named) : db_(db), named_(named) {}

  qint64 receipt(const QString& slip, int line) {
    receiving::ReceiptLine l;
    l.slip_number = slip;
    l.invoice_number = QStringLiteral("BENCH");
    l.receiving_date = bench::kLastDay;
    l.reagent_id = named_.reagent;
    l.maker_id = named_.maker ? QString::number(named_.maker) : QString();
    l.batch = QStringLiteral("P%1").arg(line);
    l.expiry = bench::kLastDay.addYears(1);
    l.quantity = 5;
    l.price = 12.5;
    l.supplier_id = named_.supplier;
    l.operator_id = 1;
    l.storage_place = named_.place;
    return receiving::save_receipt(db_, l, QStringLiteral("入库[BENCH]5盒")).key;
  }
  bool slip(const QString& slip, std::vector<qint64>* keys) {
    for (int i = 1; i <= kSlipLines; ++i) {
      const qint64 key = receipt(slip, i);
      if (key <= 0) return false;
      keys->push_back(key);
    }
    return true;
  }
  bool issue(const QString& receiving_slip, const std::vector<qint64>& keys, const QString& slip) {
    issuing::SlipIssue s;
    s.receiving_slip = receiving_slip;
    s.inbound_ids = keys;
    s.slip_number = slip;
    s.issue_date = bench::kLastDay;
    s.department = named_.department;
    s.department_id = named_.department_id;
    s.person = named_.person;
    s.operator_id = 1;
    return issuing::issue_receiving_slip(db_, s) == issuing::SlipIssueStatus::Done;
  }

 private:
  platform::Database& db_;
  Named named_;
};

// Runs the three postings, each after one like it; `counted(i, run)` runs posting i's counted one.
bool run_postings(Postings& p, const std::function<bool(int, const std::function<bool()>&)>& counted) {
  const QString stamp = QString::number(QDateTime::currentMSecsSinceEpoch() % 100000);
  const auto receiving = [&](const char* which) { return QStringLiteral("[入]BENCH-%1-%2").arg(stamp, which); };
  const auto issuing = [&](const char* which) { return QStringLiteral("[出]BENCH-%1-%2").arg(stamp, which); };
  std::vector<qint64> warm, measured;
  return p.receipt(receiving("r"), 1) > 0 && counted(0, [&] { return p.receipt(receiving("r"), 2) > 0; }) &&
         p.slip(receiving("w"), &warm) && counted(1, [&] { return p.slip(receiving("m"), &measured); }) &&
         p.issue(receiving("w"), warm, issuing("w")) &&
         counted(2, [&] { return p.issue(receiving("m"), measured, issuing("m")); });
}

// The client library's sessions of the process's connections.
std::vector<PGconn*> server_sessions() {
  std::vector<PGconn*> sessions;
  for (const QString& name : QSqlDatabase::connectionNames()) {
    const QVariant v = QSqlDatabase::database(name, false).driver()->handle();
    if (v.isValid() && (qstrcmp(v.typeName(), "pg_conn*") == 0 || qstrcmp(v.typeName(), "PGconn*") == 0))
      sessions.push_back(*static_cast<PGconn* const*>(v.constData()));
  }
  return sessions;
}

struct ServerCount {
  int statements = 0;   // Query and Execute messages: what the server runs
  int round_trips = 0;  // Query and Sync messages: each waits for the server's answer
};

// Runs `posting` with the protocol traced and counts what the client sent.
bool count_on_server(const std::function<bool()>& posting, ServerCount* count) {
  QTemporaryDir dir;
  const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("trace")));
  FILE* trace = std::fopen(path.constData(), "w");
  if (!trace) return false;
  const std::vector<PGconn*> sessions = server_sessions();
  for (PGconn* s : sessions) {
    PQtrace(s, trace);
    PQsetTraceFlags(s, PQTRACE_SUPPRESS_TIMESTAMPS);
  }
  const bool ok = posting();
  for (PGconn* s : server_sessions()) PQuntrace(s);
  std::fclose(trace);
  QFile read(QString::fromLocal8Bit(path));
  if (!ok || !read.open(QIODevice::ReadOnly)) return false;
  for (const QByteArray& line : read.readAll().split('\n')) {
    const QList<QByteArray> fields = line.split('\t');
    if (fields.size() < 3 || fields[0] != "F") continue;
    if (fields[2] == "Query" || fields[2] == "Execute") ++count->statements;
    if (fields[2] == "Query" || fields[2] == "Sync") ++count->round_trips;
  }
  return true;
}

// A copy of the run directory's files and database, for a child that writes into it.
bool copy_run_directory(const QString& from, const QString& to) {
  for (const QString& sub : {QString(), QStringLiteral("date")}) {
    const QDir source(from + QLatin1Char('/') + sub);
    if (!QDir().mkpath(to + QLatin1Char('/') + sub)) return false;
    for (const QString& file : source.entryList(QDir::Files))
      if (!QFile::copy(source.filePath(file), to + QLatin1Char('/') + sub + QLatin1Char('/') + file)) return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc < 2) return fail("usage: bench_posting_cost <run-directory>");
  const QString dir = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
  const int child = argc > 2 ? QString::fromLocal8Bit(argv[2]).section(QLatin1Char('='), 1).toInt() : -1;
  bench::install_bench_desktop();
  bench::use_run_directory(dir);
  const bool server = core::database_location().is_server();
  if (!server && child < 0) {
    // Each posting counted in a child of its own under callgrind, on a copy of the store.
    for (int i = 0; i < 3; ++i) {
      QTemporaryDir copy;
      const QString out = copy.filePath(QStringLiteral("callgrind.out"));
      if (!copy_run_directory(dir, copy.filePath(QStringLiteral("run")))) return fail("store not copied");
      QProcess p;
      p.setProcessChannelMode(QProcess::ForwardedChannels);
      p.start(QStringLiteral("valgrind"),
              {QStringLiteral("-q"), QStringLiteral("--tool=callgrind"), QStringLiteral("--collect-atstart=no"),
               QStringLiteral("--callgrind-out-file=") + out, QCoreApplication::applicationFilePath(),
               copy.filePath(QStringLiteral("run")), QStringLiteral("--count=%1").arg(i)});
      if (!p.waitForStarted()) return fail("no valgrind");
      const double instructions = bench::callgrind_instructions(p, out);
      if (instructions < 0) return fail("the child failed under callgrind");
      std::printf("%-48s SQLite: %.3f M instructions\n", kPostings[i], instructions / 1e6);
    }
    return 0;
  }
  platform::Database db;
  core::session().current_user_id = QStringLiteral("1");
  core::session().current_user_name = QStringLiteral("管理员");
  if (!core::open_database_connection(db, nullptr)) return fail("the store does not open");
  Named named;
  if (!read_named(db, &named)) return fail("the store lacks a reagent, supplier, place, department or person");
  Postings postings(db, named);
  const bool ran = run_postings(postings, [&](int i, const std::function<bool()>& posting) {
    if (!server) {
      if (i != child) return posting();
      CALLGRIND_TOGGLE_COLLECT;
      const bool ok = posting();
      CALLGRIND_TOGGLE_COLLECT;
      return ok;
    }
    ServerCount count;
    if (!count_on_server(posting, &count)) return false;
    std::printf("%-48s PostgreSQL: %d statements, %d round trips\n", kPostings[i], count.statements, count.round_trips);
    return true;
  });
  return ran ? 0 : fail("a posting failed");
}
