#pragma once
// A stand-in for the main window's frame, for testing a page on its own.
#include <QWidget>

#include "core/main_frame.h"
#include "platform/database.h"

namespace testing_support {

class FakeFrame : public core::MainFrame {
 public:
  explicit FakeFrame(platform::Database& db) : db_(db) { window_.resize(1000, 640); }
  platform::Database& database() override { return db_; }
  QWidget* frame_window() override { return &window_; }
  void reset_page_labels() override { selected_label.clear(); }
  void select_page_label(const QString& name) override { selected_label = name; }
  void show_tab(int tab) override { shown_tab = tab; }
  QSize page_area_size() const override { return {982, 540}; }

  QWidget& window() { return window_; }
  QString selected_label;
  int shown_tab = -1;

 private:
  platform::Database& db_;
  QWidget window_;
};

// A page of the frame at the size given, its window shown and the page entered, as a click on
// its label leaves it.
template <typename Page>
Page& show_entered_page(FakeFrame& frame, int width, int height) {
  auto* page = new Page(frame, &frame.window());
  page->setGeometry(0, 0, width, height);
  frame.window().show();
  page->enter_page();
  return *page;
}

}  // namespace testing_support
