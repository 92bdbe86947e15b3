#pragma once
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <gtest/gtest.h>

#include "platform/database.h"

namespace testing_support {

// Begins on holder what another workstation's restore holds while it runs: one transaction with
// the restore lock and every table of the program.
inline void hold_as_a_restore(platform::Database& holder) {
  EXPECT_TRUE(holder.begin(platform::unchecked()));
  EXPECT_TRUE(holder.take_restore_lock());
  QStringList tables;
  holder.for_each(QStringLiteral("SELECT tablename FROM pg_tables WHERE schemaname = 'public'"), {},
                  [&](const QVector<QVariant>& row) { tables << row[0].toString(); });
  for (const QString& table : tables)
    EXPECT_TRUE(holder.exec(QStringLiteral("LOCK TABLE \"%1\" IN ACCESS EXCLUSIVE MODE").arg(table)));
}

}  // namespace testing_support
