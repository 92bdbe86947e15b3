#include <QApplication>
#include <QStyleFactory>

#include "platform/desktop.h"
#include "shell/start.h"

int main(int argc, char** argv) {
  platform::settle_process();
  shell::prefer_chinese_system_locale();
  QApplication application(argc, argv);
  QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
  QApplication::setApplicationName(QStringLiteral("reagent-store"));
  return shell::program_start();
}
