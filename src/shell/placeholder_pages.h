#pragma once
// Stand-ins for the pages of subsystems not built yet: they select their label and tab as the
// finished pages will.
#include <QString>

#include "core/page.h"

class QMenu;

namespace core {
class MainFrame;
}

namespace shell {

// Selects its label and its tab.
class TabPage : public core::Page {
 public:
  TabPage(core::MainFrame& frame, QString label_name, int tab);
  void page_setup() override;

 private:
  core::MainFrame& frame_;
  QString label_name_;
  int tab_;
};

// The settings label pops the settings menu up over its page.
class SettingsPage : public TabPage {
 public:
  SettingsPage(core::MainFrame& frame, QString label_name, int tab, QMenu& menu);
  void page_setup() override;

 private:
  QMenu& menu_;
};

}  // namespace shell
