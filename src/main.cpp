#include <QApplication>
#include <QStyleFactory>

#include "platform/desktop.h"
#include "shell/start.h"

int main(int argc, char** argv) {
  platform::read_time_zone_once();
  platform::keep_freed_memory();
  QApplication application(argc, argv);
  QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
  QApplication::setApplicationName(QStringLiteral("reagent-store"));
  return shell::program_start();
}
