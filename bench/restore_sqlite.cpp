// Times the restore of an SQLite store from its backup, in a fresh process, as the settings window
// runs it (without the window):
//
//   bench_restore_sqlite <run-directory> <backup-file>
//
// The backup is made from the run directory's store when the file is missing (not timed). The
// restore replaces a copy of the store in a run directory of its own beside it, "<dir>-restore",
// so the bench's store stays as it is. Prints the seconds the restore took, the check's among them.
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <cstdio>

#include "bench_support.h"
#include "core/backup.h"
#include "core/installation.h"
#include "platform/database.h"

namespace {

int fail(const char* what) {
  std::fprintf(stderr, "bench_restore_sqlite: %s\n", what);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc != 3) return fail("usage: bench_restore_sqlite <run-directory> <backup-file>");
  const QString dir = QString::fromLocal8Bit(argv[1]);
  const QString backup = QFileInfo(QString::fromLocal8Bit(argv[2])).absoluteFilePath();
  bench::install_bench_desktop();
  bench::use_run_directory(dir);
  if (core::database_location().is_server()) return fail("not an SQLite run directory");
  const QString store = core::database_path();
  if (!QFileInfo::exists(backup)) {
    platform::Database source;
    if (!source.open(store) || !core::back_up_database_to(source, backup)) return fail("no backup made");
  }
  // A run directory of its own whose store the restore replaces.
  const QString restore_dir = dir + QStringLiteral("-restore");
  QDir(restore_dir).removeRecursively();
  const QString restored = restore_dir + QStringLiteral("/") + QDir(dir).relativeFilePath(store);
  QDir().mkpath(QFileInfo(restored).absolutePath());
  if (!QFile::copy(core::install_ini_path(), restore_dir + QStringLiteral("/install.ini")) ||
      !QFile::copy(store, restored))
    return fail("no copy of the store");
  bench::use_run_directory(restore_dir);
  QElapsedTimer clock, step;
  qint64 check_ms = -1;
  clock.start();
  step.start();
  core::RestoreReport report;
  const core::RestoreStatus status =
      core::restore_database_from(backup, QDateTime::currentDateTime(), {}, &report, [&](const core::RestoreStage& s) {
        if (s.step != core::RestoreStep::Check && check_ms < 0) check_ms = step.elapsed();
      });
  const double seconds = double(clock.elapsed()) / 1000.0;
  if (status != core::RestoreStatus::Done) return fail(qPrintable(QStringLiteral("the restore failed: ") + report.reason));
  std::printf("sqlite restore of %s (%.1f MB): %.2f s, its check %.2f s\n", qPrintable(QFileInfo(backup).fileName()),
              double(QFileInfo(backup).size()) / 1e6, seconds, double(check_ms) / 1000.0);
  return 0;
}
