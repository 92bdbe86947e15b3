/*
 * Runs a command line in a child process, waits for it, and folds a failed start, a timeout, a
 * crash and a non-zero exit code into one false.
 */
#include "support/programs.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QProcess>

namespace testing_support {

bool run_program(QStringList command, bool as_server, bool quiet) {
  if (as_server && ::geteuid() == 0) command = QStringList{"runuser", "-u", "postgres", "--"} + command;
  const QString shown = command.join(QLatin1Char(' '));
  QProcess p;
  p.setProcessChannelMode(QProcess::MergedChannels);
  // The arguments are taken by reference, so start() sees the list without the program name.
  p.start(command.takeFirst(), command);
  const bool ok = p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
  if (!ok && !quiet) ADD_FAILURE() << shown.toStdString() << ": " << p.readAll().toStdString();
  return ok;
}

}  // namespace testing_support
