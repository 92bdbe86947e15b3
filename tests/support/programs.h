#pragma once
// Programs a test starts and waits for: the scripts of the test servers, the server's own tools,
// network set-up.
#include <QStringList>

namespace testing_support {

// Runs a program to its end (two minutes at most) and says whether it succeeded. `as_server`:
// as the database server's own system user when the test runs as root (the server refuses to
// run as root). A failure adds the program's output to the test's failures unless `quiet`.
bool run_program(QStringList command, bool as_server = false, bool quiet = false);

}  // namespace testing_support
