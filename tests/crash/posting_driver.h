#pragma once
// A posting workstation without a window: it performs a seeded random mix of the program's
// stock postings through their own data modules and appends a line to an action log for each
// one it saw committed, so that a kill at any instant can be checked against what it claimed.
#include <QString>

namespace crash_test {

// The department the driver issues to and confirms for (a lookup value the test seeds).
inline const QString kDriverDepartment = QStringLiteral("检验科");

struct DriverOptions {
  QString run_dir;     // the installation whose database it posts to
  QString action_log;  // appended to: "<kind> <tag> <number>" per committed action (and "u"
                       // before each undo of a department line, which leaves no log row)
  unsigned seed = 1;
  int actions = 0;  // 0: until killed
  // A deliberate fault, for proving the checks: an issue draws its batch in one transaction and
  // writes its movement in a second.
  bool split_issue = false;
};

// Killed drivers whose seed this says begin with a backup and a restore of it, so that the
// killer can give them the time one takes.
inline bool restore_round(unsigned seed) { return seed % 6 == 0; }

// Command line: --drive <run_dir> <action_log> <seed> <actions> [--split-issue]. It prints
// "ready", starts at the next line on its input, and prints "." once its database is open and
// after each action (the opening backup and restore counting as one).
bool is_driver_command(int argc, char** argv);
int run_driver(int argc, char** argv);

}  // namespace crash_test
