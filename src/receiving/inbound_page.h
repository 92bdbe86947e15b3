#pragma once
#include <QWidget>

#include "app/main_frame.h"

namespace receiving {

// Page 1 of the main window: receiving batches into stock.
class InboundPage : public QWidget {
  Q_OBJECT
 public:
  explicit InboundPage(app::MainFrame& frame, QWidget* parent = nullptr);

  void inbound_page_setup();

 private:
  app::MainFrame& frame_;
};

}  // namespace receiving
