#include <QApplication>
#include <QStyleFactory>

#include "app/installation.h"
#include "platform/desktop.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
  QApplication::setApplicationName(QStringLiteral("reagent-store"));
  if (!app::ensure_installation()) {
    platform::desktop().message(QStringLiteral("软件数据库打开失败，软件无法登陆，请稍后重试！"), platform::kIconWarning,
                                QStringLiteral("禾檀软件友情提示："));
    return 1;
  }
  return 0;
}
