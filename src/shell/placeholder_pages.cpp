#include "shell/placeholder_pages.h"

#include <QCursor>
#include <QMenu>

#include "core/main_frame.h"
#include "core/program_values.h"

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

const QueryPage::Subpage QueryPage::kSubpages[] = {
    {1, 1, true, &QueryPage::setup_inbound_query_subpage},
    {2, 1, true, &QueryPage::setup_outbound_query_subpage},
    {3, 1, true, &QueryPage::setup_loss_query_subpage},
    {4, 2, false, &QueryPage::setup_stock_query_subpage},
    {5, 3, false, &QueryPage::setup_general_ledger_subpage},
    {6, 4, false, &QueryPage::setup_reagent_ledger_subpage},
    {7, 5, false, &QueryPage::setup_chart_subpage},
};

QueryPage::QueryPage(core::MainFrame& frame, QString label_name, int tab)
    : frame_(frame), label_name_(std::move(label_name)), tab_(tab) {}

void QueryPage::page_setup() { select(frame_, label_name_); }

void QueryPage::enter_page() {
  frame_.show_tab(tab_);
  page_setup();
  const int kind = core::program_values().last_query_kind;
  if (kind == 1) {
    // The movement queries share one kind: the page's ticked radio button will tell which of
    // them it was; until the page has them, none is.
    fill_query_criteria_lists();
    return;
  }
  for (const Subpage& s : kSubpages)
    if (s.kind == kind) {
      run_subpage(s);
      return;
    }
}

void QueryPage::relayout() {
  page_setup();
  for (const Subpage& s : kSubpages)
    if (s.number == core::program_values().current_query_page) run_subpage(s);
}

void QueryPage::run_subpage(const Subpage& subpage) {
  if (subpage.with_criteria) fill_query_criteria_lists();
  (this->*subpage.setup)();
}

void QueryPage::record(int number, int kind) {
  core::program_values().current_query_page = number;
  core::program_values().last_query_kind = kind;
}

void QueryPage::fill_query_criteria_lists() {}
void QueryPage::setup_inbound_query_subpage() { record(1, 1); }
void QueryPage::setup_outbound_query_subpage() { record(2, 1); }
void QueryPage::setup_loss_query_subpage() { record(3, 1); }
void QueryPage::setup_stock_query_subpage() { record(4, 2); }
void QueryPage::setup_general_ledger_subpage() { record(5, 3); }
void QueryPage::setup_reagent_ledger_subpage() { record(6, 4); }
void QueryPage::setup_chart_subpage() { record(7, 5); }

BarcodePage::BarcodePage(core::MainFrame& frame, QString label_name, int tab)
    : frame_(frame), label_name_(std::move(label_name)), tab_(tab) {}

void BarcodePage::enter_page() {
  frame_.show_tab(tab_);
  select(frame_, label_name_);
  page_setup();
  fill_printer_list();
}

ClimatePage::ClimatePage(core::MainFrame& frame, QString label_name, int tab)
    : frame_(frame), label_name_(std::move(label_name)), tab_(tab) {}

void ClimatePage::page_setup() { frame_.show_tab(tab_); }

void ClimatePage::enter_page() {
  select(frame_, label_name_);
  page_setup();
}

SettingsPage::SettingsPage(core::MainFrame& frame, QString label_name, int tab, QMenu& menu)
    : TabPage(frame, std::move(label_name), tab), menu_(menu) {}

void SettingsPage::page_setup() {
  TabPage::page_setup();
  menu_.popup(QCursor::pos());
}

}  // namespace shell
