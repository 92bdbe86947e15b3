#include "receiving/inbound_page.h"

namespace receiving {

InboundPage::InboundPage(app::MainFrame& frame, QWidget* parent) : QWidget(parent), frame_(frame) {}

void InboundPage::inbound_page_setup() {
  frame_.reset_page_labels();
  frame_.select_page_label(QStringLiteral("标签_试剂入库"));
  frame_.show_tab(0);
}

}  // namespace receiving
