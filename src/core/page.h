#pragma once
// What the main window asks of each of its pages. The window holds one row per page (label,
// tab, page) and calls these; a page does the rest itself through core::MainFrame.
namespace core {

class Page {
 public:
  virtual ~Page() = default;

  // Sets the page up: selects its label and tab, reloads its lists.
  virtual void page_setup() = 0;
  // Entering the page by its label; a page whose visit starts otherwise than its set-up
  // overrides it.
  virtual void enter_page() { page_setup(); }
  // After the window changed size: lays the page out again. Pages that keep nothing the user
  // chose simply set themselves up again.
  virtual void relayout() { page_setup(); }
  // The help tips, shown on entering while help reminders are on.
  virtual void show_tips() {}
};

}  // namespace core
