#include "platform/grid.h"

#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPointer>
#include <QStyledItemDelegate>
#include <algorithm>

#include "platform/colours.h"

namespace platform {

namespace {
int normalised_key(const QKeyEvent* event) {
  return event->key() == Qt::Key_Enter ? int(Qt::Key_Return) : event->key();
}
}  // namespace

// Editors of the grid's cells: records which cell the user changed, hands every key to the grid
// first and gives drop-down columns a list to pick from.
class GridDelegate : public QStyledItemDelegate {
 public:
  explicit GridDelegate(Grid* grid) : QStyledItemDelegate(grid), grid_(grid) {}

  QWidget* open_editor() const { return open_editor_; }

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const override {
    QWidget* editor = nullptr;
    const auto it = grid_->choices_.find(index.column());
    if (it != grid_->choices_.end()) {
      auto* combo = new QComboBox(parent);
      combo->addItems(it->second);
      const QPersistentModelIndex where(index);
      auto* self = const_cast<GridDelegate*>(this);
      QObject::connect(combo, &QComboBox::activated, combo, [self, combo, where](int i) {
        const QString text = combo->itemText(i);
        emit self->commitData(combo);
        emit self->closeEditor(combo, QAbstractItemDelegate::NoHint);
        if (where.isValid()) emit self->grid_->choice_made(where.row() + 1, where.column(), text);
      });
      editor = combo;
    } else {
      editor = QStyledItemDelegate::createEditor(parent, option, index);
    }
    open_editor_ = editor;
    return editor;
  }

  void setEditorData(QWidget* editor, const QModelIndex& index) const override {
    if (auto* combo = qobject_cast<QComboBox*>(editor)) {
      combo->setCurrentIndex(combo->findText(index.data(Qt::DisplayRole).toString()));
      return;
    }
    QStyledItemDelegate::setEditorData(editor, index);
  }

  void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
    const QString before = index.data(Qt::DisplayRole).toString();
    if (auto* combo = qobject_cast<QComboBox*>(editor)) {
      if (combo->currentIndex() >= 0) model->setData(index, combo->currentText(), Qt::EditRole);
    } else {
      QStyledItemDelegate::setModelData(editor, model, index);
    }
    if (index.data(Qt::DisplayRole).toString() != before) grid_->note_edit(index.row() + 1, index.column());
  }

 protected:
  bool eventFilter(QObject* object, QEvent* event) override {
    if (event->type() == QEvent::KeyPress) {
      const int key = normalised_key(static_cast<QKeyEvent*>(event));
      if (grid_->deliver_key(key)) return true;
      auto* editor = qobject_cast<QWidget*>(object);
      if (key == Qt::Key_Return && grid_->enter_move() != Grid::kEnterStays && editor) {
        // Leave the cell first so that its edit is reported from the cell it belongs to.
        emit commitData(editor);
        emit closeEditor(editor, QAbstractItemDelegate::NoHint);
        grid_->apply_enter_move();
        return true;
      }
    }
    return QStyledItemDelegate::eventFilter(object, event);
  }

 private:
  Grid* grid_;
  mutable QPointer<QWidget> open_editor_;
};

Grid::Grid(QWidget* parent) : QTableWidget(parent) {
  delegate_ = new GridDelegate(this);
  setItemDelegate(delegate_);
  verticalHeader()->hide();
  verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);
  horizontalHeader()->setSectionsClickable(false);
  horizontalHeader()->setHighlightSections(false);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setSelectionBehavior(QAbstractItemView::SelectItems);
  setWordWrap(false);
  set_editable(false);

  connect(this, &QTableWidget::currentCellChanged, this, [this](int row, int column, int, int) {
    if (quiet_ == 0 && row >= 0 && column >= 0) emit current_cell_changed(row + 1, column);
  });
  connect(this, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
    if (index.isValid()) emit double_clicked(index.row() + 1, index.column());
  });
  connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int column, int, int) {
    if (quiet_widths_ == 0) emit column_width_changed(column);
  });
}

int Grid::row_count() const { return rowCount() + 1; }

void Grid::set_row_count(int rows) {
  ++quiet_;
  setRowCount(std::max(rows, 1) - 1);
  selectionModel()->clearCurrentIndex();
  clearSelection();
  --quiet_;
}

int Grid::column_count() const { return columnCount(); }

void Grid::set_column_count(int columns) {
  columns = std::max(columns, 0);
  ++quiet_;
  ++quiet_widths_;
  const int before = columnCount();
  setColumnCount(columns);
  // Without an item of its own a header section shows its number.
  for (int c = before; c < columns; ++c) setHorizontalHeaderItem(c, new QTableWidgetItem());
  choices_.erase(choices_.lower_bound(columns), choices_.end());
  --quiet_widths_;
  --quiet_;
}

int Grid::append_row() {
  ++quiet_;
  insertRow(rowCount());
  --quiet_;
  return rowCount();
}

int Grid::append_rows(const QList<QStringList>& rows) {
  const int first = rowCount();
  GridBatch batch(*this);
  ++quiet_;
  setRowCount(first + int(rows.size()));
  const int columns = columnCount();
  for (int i = 0; i < int(rows.size()); ++i) {
    const QStringList& texts = rows[i];
    const int n = std::min(int(texts.size()), columns);
    for (int c = 0; c < n; ++c) setItem(first + i, c, new QTableWidgetItem(texts[c]));
  }
  --quiet_;
  return first + 1;
}

void Grid::delete_row(int row) {
  if (row < 1 || row >= row_count()) return;
  ++quiet_;
  removeRow(row - 1);
  --quiet_;
}

QTableWidgetItem* Grid::item_for(int row, int column, bool create) {
  if (row < 0 || row >= row_count() || column < 0 || column >= columnCount()) return nullptr;
  if (row == 0) {
    QTableWidgetItem* header = horizontalHeaderItem(column);
    if (!header && create) {
      header = new QTableWidgetItem();
      setHorizontalHeaderItem(column, header);
    }
    return header;
  }
  QTableWidgetItem* cell = item(row - 1, column);
  if (!cell && create) {
    cell = new QTableWidgetItem();
    setItem(row - 1, column, cell);
  }
  return cell;
}

void Grid::put_cell(int row, int column, const QString& text) {
  if (row < 0 || row >= row_count() || column < 0 || column >= columnCount()) return;
  if (QTableWidgetItem* existing = item_for(row, column, false)) {
    existing->setText(text);
  } else if (row == 0) {
    setHorizontalHeaderItem(column, new QTableWidgetItem(text));
  } else {
    setItem(row - 1, column, new QTableWidgetItem(text));
  }
}

QString Grid::cell_text(int row, int column) const {
  if (row < 0 || row >= row_count() || column < 0 || column >= columnCount()) return {};
  const QTableWidgetItem* cell = row == 0 ? horizontalHeaderItem(column) : item(row - 1, column);
  return cell ? cell->text() : QString();
}

void Grid::begin_batch() {
  if (batch_depth_++ == 0) setUpdatesEnabled(false);
}

void Grid::end_batch() {
  if (batch_depth_ > 0 && --batch_depth_ == 0) setUpdatesEnabled(true);
}

int Grid::current_row() const { return std::max(currentRow(), -1) + 1; }

int Grid::current_column() const { return currentRow() < 0 ? -1 : currentColumn(); }

bool Grid::select_cell(int row, int column) {
  row = std::max(row, 1);
  if (row >= row_count() || column < 0 || column >= columnCount()) return false;
  ++quiet_;
  setCurrentCell(row - 1, column);
  --quiet_;
  emit current_cell_changed(row, column);
  return true;
}

void Grid::clear_current_cell() {
  ++quiet_;
  selectionModel()->clearCurrentIndex();
  clearSelection();
  --quiet_;
}

int Grid::column_width(int column) const {
  if (column < 0 || column >= columnCount() || isColumnHidden(column)) return 0;
  return columnWidth(column);
}

void Grid::set_column_width(int column, int width) {
  if (column < 0 || column >= columnCount()) return;
  ++quiet_widths_;
  if (width <= 0) {
    setColumnHidden(column, true);
  } else {
    if (isColumnHidden(column)) setColumnHidden(column, false);
    setColumnWidth(column, width);
  }
  --quiet_widths_;
}

void Grid::set_editable(bool on) {
  editable_ = on;
  setEditTriggers(on ? QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                           QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed
                     : QAbstractItemView::NoEditTriggers);
}

void Grid::set_column_choices(int column, const QStringList& choices) {
  if (column < 0 || column >= columnCount()) return;
  if (choices.isEmpty())
    choices_.erase(column);
  else
    choices_[column] = choices;
}

QStringList Grid::column_choices(int column) const {
  const auto it = choices_.find(column);
  return it == choices_.end() ? QStringList() : it->second;
}

template <typename F>
void Grid::for_range(int row1, int column1, int row2, int column2, F&& apply) {
  row1 = std::max(row1, 0);
  column1 = std::max(column1, 0);
  row2 = std::min(row2, row_count() - 1);
  column2 = std::min(column2, columnCount() - 1);
  if (row1 > row2 || column1 > column2) return;
  GridBatch batch(*this);
  for (int r = row1; r <= row2; ++r)
    for (int c = column1; c <= column2; ++c) apply(*item_for(r, c, true));
}

void Grid::range_alignment(int row1, int column1, int row2, int column2, int alignment) {
  Qt::Alignment horizontal;
  switch (alignment) {
    case 1: horizontal = Qt::AlignLeft; break;
    case 2: horizontal = Qt::AlignHCenter; break;
    case 3: horizontal = Qt::AlignRight; break;
    default: return;
  }
  const Qt::Alignment flags = horizontal | Qt::AlignVCenter;
  for_range(row1, column1, row2, column2, [flags](QTableWidgetItem& cell) { cell.setTextAlignment(flags); });
}

void Grid::range_text_colour(int row1, int column1, int row2, int column2, int bgr) {
  const QBrush brush(colour_from_bgr(bgr));
  for_range(row1, column1, row2, column2, [&brush](QTableWidgetItem& cell) { cell.setForeground(brush); });
}

void Grid::range_back_colour(int row1, int column1, int row2, int column2, int bgr) {
  const QBrush brush(colour_from_bgr(bgr));
  for_range(row1, column1, row2, column2, [&brush](QTableWidgetItem& cell) { cell.setBackground(brush); });
}

void Grid::range_font_size(int row1, int column1, int row2, int column2, int points) {
  if (points <= 0) return;
  for_range(row1, column1, row2, column2, [points](QTableWidgetItem& cell) {
    QFont f = cell.font();
    f.setPointSize(points);
    cell.setFont(f);
  });
}

void Grid::range_font_style(int row1, int column1, int row2, int column2, int style) {
  for_range(row1, column1, row2, column2, [style](QTableWidgetItem& cell) {
    QFont f = cell.font();
    f.setBold(style & 1);
    f.setItalic(style & 2);
    f.setUnderline(style & 4);
    f.setStrikeOut(style & 8);
    cell.setFont(f);
  });
}

bool Grid::deliver_key(int key) {
  key_swallowed_ = false;
  emit key_pressed(key);
  const bool swallowed = key_swallowed_;
  key_swallowed_ = false;
  return swallowed;
}

void Grid::apply_enter_move() {
  const int r = currentRow();
  const int c = currentColumn();
  if (r < 0 || c < 0) return;
  if (enter_move_ == kEnterNextRow) {
    if (r + 1 < rowCount()) setCurrentCell(r + 1, c);
    return;
  }
  if (enter_move_ != kEnterNextColumn) return;
  for (int next = c + 1; next < columnCount(); ++next) {
    if (!isColumnHidden(next)) {
      setCurrentCell(r, next);
      return;
    }
  }
  if (r + 1 >= rowCount()) return;
  for (int first = 0; first < columnCount(); ++first) {
    if (!isColumnHidden(first)) {
      setCurrentCell(r + 1, first);
      return;
    }
  }
}

void Grid::note_edit(int row, int column) {
  edited_row_ = row;
  edited_column_ = column;
}

void Grid::keyPressEvent(QKeyEvent* event) {
  // While a cell is edited, keys reach the grid only after the editor let them pass; the
  // editor's filter has delivered them already.
  if (state() != QAbstractItemView::EditingState) {
    const int key = normalised_key(event);
    if (deliver_key(key)) {
      event->accept();
      return;
    }
    if (key == Qt::Key_Return && enter_move_ != kEnterStays) {
      apply_enter_move();
      event->accept();
      return;
    }
  }
  QTableWidget::keyPressEvent(event);
}

void Grid::mousePressEvent(QMouseEvent* event) {
  // Finish an edit before the click moves the current cell, so that the edit is reported while
  // its cell is still the current one.
  if (state() == QAbstractItemView::EditingState) {
    if (QWidget* editor = delegate_->open_editor()) {
      commitData(editor);
      closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
  }
  QTableWidget::mousePressEvent(event);
}

void Grid::focusInEvent(QFocusEvent* event) {
  // The item view would make the first cell current on focus; the grid keeps "no current row"
  // until the user or the program picks a cell.
  QAbstractScrollArea::focusInEvent(event);
  const QModelIndex current = currentIndex();
  setAttribute(Qt::WA_InputMethodEnabled, current.isValid() && (current.flags() & Qt::ItemIsEditable));
  viewport()->update();
}

void Grid::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
  QTableWidget::closeEditor(editor, hint);
  if (edited_row_ > 0) {
    const int row = edited_row_;
    const int column = edited_column_;
    edited_row_ = 0;
    edited_column_ = -1;
    emit cell_edited(row, column);
  }
}

}  // namespace platform
