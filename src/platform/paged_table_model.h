#pragma once
// A read-only table model for lists too long to load whole: rows come a page at a time from a
// fetch function as the view scrolls (canFetchMore / fetchMore), so showing a list costs what its
// visible rows cost. Column 0 holds the running number 1, 2, ...; the fetched texts fill the
// columns after it.
#include <QAbstractTableModel>
#include <QStringList>
#include <functional>
#include <vector>

namespace platform {

class PagedTableModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  // Given the last row fetched so far (nullptr for the first page) and how many rows to bring,
  // returns the next rows (texts from column 1 on); fewer than asked means the list ends.
  using Fetch = std::function<std::vector<QStringList>(const QStringList* last, int limit)>;

  // `headers` name every column, the running number's first.
  explicit PagedTableModel(QStringList headers, int page_size = 200, QObject* parent = nullptr);

  // Starts over with a new list (an empty function: no rows) and fetches its first page.
  void reset(Fetch fetch);
  // Removes one row (0-based); the rows after it move up and are numbered afresh.
  void remove_row(int row);
  // The fetched texts of a row (column 1 on); empty for an unknown row.
  QStringList row_texts(int row) const;
  // Alignment of a column's cells (centred unless set).
  void set_column_alignment(int column, Qt::Alignment alignment);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
  bool canFetchMore(const QModelIndex& parent = {}) const override;
  void fetchMore(const QModelIndex& parent = {}) override;

 private:
  std::vector<QStringList> next_page() const;

  QStringList headers_;
  int page_size_;
  Fetch fetch_;
  std::vector<QStringList> rows_;
  bool at_end_ = true;
  std::vector<Qt::Alignment> alignments_;
};

}  // namespace platform
