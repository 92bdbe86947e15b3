#include <gtest/gtest.h>

#include <QApplication>

#include "platform/background_work.h"
#include "shell/start.h"
#include "support/fixture.h"

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen")
                                                                   : qgetenv("QT_QPA_PLATFORM"));
  // A run that starts the way the program does (a test's child process asks for it).
  if (qEnvironmentVariableIsSet(testing_support::kProgramLocaleRun)) shell::prefer_chinese_system_locale();
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  const int result = RUN_ALL_TESTS();
  platform::end_background_work();
  testing_support::drop_server_template();
  return result;
}
