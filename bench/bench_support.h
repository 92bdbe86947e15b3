#pragma once
// What the generator and the benchmarks share: the run directory's keys, a desktop that never
// blocks, and the fixed day the generated store ends on.
#include <QDate>
#include <QString>

class QProcess;

namespace bench {

// The generated store's last day; the benchmarks' clock stands on it.
inline const QDate kLastDay(2026, 11, 30);
// The administrator's login password in the generated store.
inline const QString kAdminPassword = QStringLiteral("Bench-2026");

// Points the program at the run directory, writing its install.ini keys when it has none.
void use_run_directory(const QString& dir);
// Installs a desktop whose clock stands at kLastDay 10:00 and whose dialogs answer at once
// (a benchmark path that shows a message is counted, not blocked).
void install_bench_desktop();
int messages_shown();

// Waits for a child started under callgrind, writing its counts to `out`, and returns the
// instructions it counted: -1 when the child failed or left no count.
double callgrind_instructions(QProcess& child, const QString& out);

}  // namespace bench
