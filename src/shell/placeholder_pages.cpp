/*
 * Each page_setup() resets the frame's page labels, selects its own label and then shows its tab;
 * the settings page does the same and afterwards opens its menu at the mouse pointer.
 */
#include "shell/placeholder_pages.h"

#include <QCursor>
#include <QMenu>

#include "core/main_frame.h"

namespace shell {

namespace {

void select(core::MainFrame& frame, const QString& label_name) {
  frame.reset_page_labels();
  frame.select_page_label(label_name);
}

}  // namespace

TabPage::TabPage(core::MainFrame& frame, QString label_name, int tab)
    : frame_(frame), label_name_(std::move(label_name)), tab_(tab) {}

void TabPage::page_setup() {
  select(frame_, label_name_);
  frame_.show_tab(tab_);
}

SettingsPage::SettingsPage(core::MainFrame& frame, QString label_name, int tab, QMenu& menu)
    : TabPage(frame, std::move(label_name), tab), menu_(menu) {}

void SettingsPage::page_setup() {
  TabPage::page_setup();
  // popup returns at once, without waiting for a choice.
  menu_.popup(QCursor::pos());
}

}  // namespace shell
