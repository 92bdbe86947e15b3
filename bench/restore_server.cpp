// Times the restore of a server database from a dump of the store, in a fresh process, as the
// settings window runs it (without the window):
//
//   bench_restore_server <server-run-directory> <dump-file>
//
// The server run directory is one bench_load_server made; the dump is made from its database
// when the file is missing (not timed). The restore goes into a database of its own beside it,
// "<name>_restore", made empty first, so the bench's database keeps its statistics. Prints the
// seconds the restore took, the process's peak resident memory and the largest private memory
// of a server process of that database meanwhile.
#include <sys/resource.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <atomic>
#include <cstdio>
#include <thread>

#include "bench_support.h"
#include "core/backup.h"
#include "core/installation.h"
#include "platform/database.h"
#include "platform/ini_file.h"

namespace {

int fail(const char* what) {
  std::fprintf(stderr, "bench_restore_server: %s\n", what);
  return 1;
}

// The private resident memory of a process, in kB (0 once it is gone).
long private_kb(const QString& pid) {
  QFile status(QStringLiteral("/proc/%1/status").arg(pid));
  if (!status.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith("RssAnon:")) return line.mid(8).trimmed().split(' ').value(0).toLong();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc != 3) return fail("usage: bench_restore_server <server-run-directory> <dump-file>");
  const QString server_dir = QString::fromLocal8Bit(argv[1]);
  const QString dump = QFileInfo(QString::fromLocal8Bit(argv[2])).absoluteFilePath();
  bench::install_bench_desktop();
  bench::use_run_directory(server_dir);
  const platform::DatabaseLocation bench_database = core::database_location();
  if (!bench_database.is_server()) return fail("not a server run directory");
  if (!QFileInfo::exists(dump)) {
    platform::Database source;
    if (!source.open(bench_database) || !core::back_up_database_to(source, dump)) return fail("no dump made");
  }
  // A run directory of its own for the restored database.
  const QString restore_dir = server_dir + QStringLiteral("-restore");
  QDir(restore_dir).removeRecursively();
  QDir().mkpath(restore_dir);
  if (!QFile::copy(core::install_ini_path(), restore_dir + QStringLiteral("/install.ini")))
    return fail("no install.ini");
  const QString name = bench_database.name + QStringLiteral("_restore");
  platform::IniFile(restore_dir + QStringLiteral("/install.ini"))
      .write(QStringLiteral("database"), QStringLiteral("name"), name);
  {
    platform::DatabaseLocation maintenance = bench_database;
    maintenance.name = QStringLiteral("postgres");
    platform::Database admin;
    if (!admin.open_raw(maintenance)) return fail("no server");
    admin.exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name));
    if (!admin.exec(QStringLiteral("CREATE DATABASE %1").arg(name))) return fail("no database");
  }
  bench::use_run_directory(restore_dir);
  {
    platform::Database fresh;
    if (!fresh.open_raw(core::database_location()) || !fresh.create_engine_objects()) return fail("no engine objects");
  }
  // The server processes of the restored database, watched while the restore runs.
  std::atomic<bool> running = true;
  std::atomic<long> server_kb = 0;
  std::thread watch([&] {
    platform::Database admin;
    platform::DatabaseLocation maintenance = bench_database;
    maintenance.name = QStringLiteral("postgres");
    if (!admin.open_raw(maintenance)) return;
    while (running) {
      const platform::ResultSet pids =
          admin.query(QStringLiteral("SELECT pid FROM pg_stat_activity WHERE datname = ?"), {name});
      for (int r = 0; r < pids.size(); ++r) server_kb = std::max<long>(server_kb, private_kb(pids.text(r, 0)));
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    admin.close();
  });
  QElapsedTimer clock;
  clock.start();
  core::RestoreReport report;
  const core::RestoreStatus status = core::restore_database_from(dump, QDateTime::currentDateTime(), {}, &report);
  const double seconds = double(clock.elapsed()) / 1000.0;
  running = false;
  watch.join();
  if (status != core::RestoreStatus::Done) return fail(qPrintable(QStringLiteral("the restore failed: ") + report.reason));
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("server restore of %s (%.1f MB): %.1f s, workstation peak MB %.1f, server process MB %.1f\n",
              qPrintable(QFileInfo(dump).fileName()), double(QFileInfo(dump).size()) / 1e6, seconds,
              double(usage.ru_maxrss) / 1024.0, double(server_kb) / 1024.0);
  return 0;
}
