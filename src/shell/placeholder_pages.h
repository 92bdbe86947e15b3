#pragma once
// Stand-ins for the pages of subsystems not built yet: they select their label and tab as the
// finished pages will, and remember where the query page was.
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

// The query page and its sub-pages. Each sub-page records itself for the size toggle and for
// the next visit.
class QueryPage : public core::Page {
 public:
  QueryPage(core::MainFrame& frame, QString label_name, int tab);
  // Selects the label only; the tab is shown on entering.
  void page_setup() override;
  // Shows the tab and comes back to the sub-page of the last query kind.
  void enter_page() override;
  // Sets the page and the current sub-page up again.
  void relayout() override;

  void fill_query_criteria_lists();
  void setup_inbound_query_subpage();
  void setup_outbound_query_subpage();
  void setup_loss_query_subpage();
  void setup_stock_query_subpage();
  void setup_general_ledger_subpage();
  void setup_reagent_ledger_subpage();
  void setup_chart_subpage();

 private:
  struct Subpage {
    int number;  // program_values().current_query_page
    int kind;    // program_values().last_query_kind
    bool with_criteria;
    void (QueryPage::*setup)();
  };
  static const Subpage kSubpages[];
  void run_subpage(const Subpage& subpage);
  void record(int number, int kind);

  core::MainFrame& frame_;
  QString label_name_;
  int tab_;
};

// The barcode page: its tab holds the main barcode control's panel.
class BarcodePage : public core::Page {
 public:
  BarcodePage(core::MainFrame& frame, QString label_name, int tab);
  void page_setup() override {}
  void enter_page() override;
  void fill_printer_list() {}

 private:
  core::MainFrame& frame_;
  QString label_name_;
  int tab_;
};

// The climate page: its set-up shows the tab; entering selects the label first.
class ClimatePage : public core::Page {
 public:
  ClimatePage(core::MainFrame& frame, QString label_name, int tab);
  void page_setup() override;
  void enter_page() override;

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
