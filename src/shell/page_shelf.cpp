/*
 * Makes pages on demand: page() runs a row's maker on the first request after open() and keeps the
 * result in the row, so later calls and made_page() return the same object.
 */
#include "shell/page_shelf.h"

#include <QTabWidget>
#include <QWidget>

namespace shell {

void PageShelf::add(QLabel* label, int tab, const QString& caption, Maker make) {
  rows_.push_back({label, tab, caption, std::move(make), nullptr});
}

void PageShelf::open(QTabWidget* tabs) { tabs_ = tabs; }

core::Page* PageShelf::made_page(int row) const {
  if (row < 0 || row >= size()) return nullptr;
  return rows_[size_t(row)].page.get();
}

core::Page* PageShelf::page(int row) {
  if (row < 0 || row >= size()) return nullptr;
  Row& r = rows_[size_t(row)];
  if (r.page || !tabs_ || !r.make) return r.page.get();
  r.page = r.make();
  // A page that is a widget takes its tab's place.
  if (auto* widget = dynamic_cast<QWidget*>(r.page.get()); widget && r.tab >= 0) {
    // removeTab does not delete the tab's widget, so the old one is held here and deleted below.
    QWidget* placeholder = tabs_->widget(r.tab);
    const int shown = tabs_->currentIndex();
    tabs_->removeTab(r.tab);
    tabs_->insertTab(r.tab, widget, r.caption);
    tabs_->setCurrentIndex(shown);
    delete placeholder;
  }
  return r.page.get();
}

}  // namespace shell
