#pragma once
// What must hold of a store however its postings were interrupted, and of the actions a driver
// claimed committed. Each violation comes back as a line saying what is wrong.
#include <QString>
#include <QStringList>

#include "platform/database.h"

namespace crash_test {

QStringList store_violations(platform::Database& db, const QString& action_log, bool sqlite);
// The backups and the parts of interrupted backups and restores in the run directory.
QStringList file_violations(const QString& run_dir);

}  // namespace crash_test
