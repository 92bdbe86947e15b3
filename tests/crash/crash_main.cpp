// The test executable doubles as the posting driver the crash tests start as a child process.
#include <gtest/gtest.h>

#include <QApplication>

#include "platform/background_work.h"
#include "posting_driver.h"
#include "support/fixture.h"

int main(int argc, char** argv) {
  if (crash_test::is_driver_command(argc, argv)) return crash_test::run_driver(argc, argv);
  qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen")
                                                                   : qgetenv("QT_QPA_PLATFORM"));
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  const int result = RUN_ALL_TESTS();
  platform::end_background_work();
  testing_support::drop_server_template();
  return result;
}
