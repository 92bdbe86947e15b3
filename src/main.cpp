#include <QApplication>
#include <QStyleFactory>

#include "app/start.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
  QApplication::setApplicationName(QStringLiteral("reagent-store"));
  return app::program_start();
}
