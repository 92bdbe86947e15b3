/*
 * Pages a long list into a Qt view by handing the last row held to the fetch function, which
 * continues from there. After reset has loaded the first page, the view drives canFetchMore and
 * fetchMore until a page shorter than asked sets at_end_. Running numbers are worked out from the
 * row's position and never stored, so the text at index i of a held row belongs to column i + 1.
 */
#include "platform/paged_table_model.h"

namespace platform {

// A page size below 1 becomes 1: with 0, an empty page would not count as short and the list would
// never end.
PagedTableModel::PagedTableModel(QStringList headers, int page_size, QObject* parent)
    : QAbstractTableModel(parent),
      headers_(std::move(headers)),
      page_size_(std::max(page_size, 1)),
      alignments_(headers_.size(), Qt::AlignCenter) {}

std::vector<QStringList> PagedTableModel::next_page() const {
  if (!fetch_) return {};
  return fetch_(rows_.empty() ? nullptr : &rows_.back(), page_size_);
}

void PagedTableModel::reset(Fetch fetch) {
  beginResetModel();
  fetch_ = std::move(fetch);
  // Emptied before fetching, since next_page asks for the first page only when no row is held.
  rows_.clear();
  rows_ = next_page();
  at_end_ = int(rows_.size()) < page_size_;
  endResetModel();
}

void PagedTableModel::remove_row(int row) {
  if (row < 0 || row >= int(rows_.size())) return;
  beginRemoveRows({}, row, row);
  rows_.erase(rows_.begin() + row);
  endRemoveRows();
  // The rows that moved up keep their texts, but their numbers in column 0 must be redrawn.
  if (row < int(rows_.size())) emit dataChanged(index(row, 0), index(int(rows_.size()) - 1, 0));
}

QStringList PagedTableModel::row_texts(int row) const {
  return row >= 0 && row < int(rows_.size()) ? rows_[row] : QStringList();
}

void PagedTableModel::set_column_alignment(int column, Qt::Alignment alignment) {
  if (column >= 0 && column < int(alignments_.size())) alignments_[column] = alignment;
}

int PagedTableModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(rows_.size()); }

int PagedTableModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(headers_.size()); }

QVariant PagedTableModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= int(rows_.size()) || index.column() >= int(headers_.size())) return {};
  if (role == Qt::TextAlignmentRole) return QVariant::fromValue(alignments_[index.column()] | Qt::AlignVCenter);
  if (role != Qt::DisplayRole) return {};
  if (index.column() == 0) return QString::number(index.row() + 1);
  return rows_[index.row()].value(index.column() - 1);
}

QVariant PagedTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return QAbstractTableModel::headerData(section, orientation, role);
  return headers_.value(section);
}

bool PagedTableModel::canFetchMore(const QModelIndex& parent) const { return !parent.isValid() && !at_end_; }

void PagedTableModel::fetchMore(const QModelIndex& parent) {
  if (parent.isValid() || at_end_) return;
  std::vector<QStringList> page = next_page();
  // Set before the empty page returns: 400 rows in pages of 200 end only with a third, empty page,
  // for which no insertion may be announced.
  at_end_ = int(page.size()) < page_size_;
  if (page.empty()) return;
  const int first = int(rows_.size());
  beginInsertRows({}, first, first + int(page.size()) - 1);
  for (QStringList& r : page) rows_.push_back(std::move(r));
  endInsertRows();
}

}  // namespace platform
