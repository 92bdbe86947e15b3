#pragma once
// The pages behind a window's page labels, one row per label: each page made when it is first
// wanted, once the window's connection is open, and put in its tab's place.
#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "core/page.h"

class QLabel;
class QTabWidget;

namespace shell {

class PageShelf {
 public:
  using Maker = std::function<std::unique_ptr<core::Page>()>;

  // A row for the label; a row without a maker (a label with a menu instead) has no page.
  void add(QLabel* label, int tab, const QString& caption, Maker make);
  // The connection is open: pages may be made from now on, into the tabs of `tabs`.
  void open(QTabWidget* tabs);
  bool is_open() const { return tabs_ != nullptr; }

  int size() const { return int(rows_.size()); }
  QLabel* label(int row) const { return rows_[size_t(row)].label; }
  // The row's page, made now when it does not exist yet; null before the shelf is open, for a
  // row without a maker, or outside the rows.
  core::Page* page(int row);
  // The row's page if it was made already.
  core::Page* made_page(int row) const;

 private:
  struct Row {
    QLabel* label = nullptr;
    int tab = -1;
    QString caption;
    Maker make;
    std::unique_ptr<core::Page> page;
  };
  std::vector<Row> rows_;
  QTabWidget* tabs_ = nullptr;
};

}  // namespace shell
