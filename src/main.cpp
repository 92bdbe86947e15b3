/*
 * Runs the shell and returns its exit code; process and locale are settled before QApplication is
 * constructed, and background work ends before it is destroyed.
 */
#include <QApplication>
#include <QStyleFactory>

#include "platform/background_work.h"
#include "platform/desktop.h"
#include "shell/start.h"

int main(int argc, char** argv) {
  platform::settle_process();
  shell::prefer_chinese_system_locale();
  QApplication application(argc, argv);
  QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
  QApplication::setApplicationName(QStringLiteral("reagent-store"));
  const int code = shell::program_start();
  platform::end_background_work();
  return code;
}
