#pragma once
// A fresh run directory with a new database, known key texts, a fixed clock and the
// scripted desktop, for every test.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <memory>

#include "platform/database.h"
#include "support/scripted_desktop.h"

namespace testing_support {

inline const QString kTestSettingsKey = QStringLiteral("ABCDEFGH");
inline const QString kTestUserKey = QStringLiteral("WXYZ");
inline const QString kTestDatabaseKey = QStringLiteral("试剂管理系统");

class AppFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A connection of the test's own to the run directory's database.
  platform::Database& db() { return *db_; }
  QString run_dir() const { return dir_.path(); }
  // The operation log, oldest first, as "类别|事项" lines.
  QStringList log_items();

  ScriptedDesktop* desktop = nullptr;

 private:
  QTemporaryDir dir_;
  std::unique_ptr<platform::Database> db_;
};

}  // namespace testing_support
