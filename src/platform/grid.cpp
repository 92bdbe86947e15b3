#include "platform/grid.h"

#include <QAbstractTableModel>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QScrollBar>
#include <QStyleOptionHeader>
#include <QStyledItemDelegate>
#include <algorithm>
#include <map>
#include <vector>

#include "platform/colours.h"
#include "platform/cut_text_tips.h"

namespace platform {

namespace {
int normalised_key(const QKeyEvent* event) {
  return event->key() == Qt::Key_Enter ? int(Qt::Key_Return) : event->key();
}

// How one cell is drawn beyond its text. Zero, invalid and -1 mean "as the view draws it".
struct CellFormat {
  int alignment = 0;
  QColor foreground;
  QColor background;
  int point_size = 0;
  int font_style = -1;  // bits as Grid::range_font_style takes them
  int check = -1;       // a Qt::CheckState once the cell shows a check box
  bool operator==(const CellFormat&) const = default;
};

// One change of a cell's format, as the range calls and row sources make it.
enum LookKind { kAlignment, kTextColour, kBackColour, kFontSize, kFontStyle, kCheck };

void apply_look(CellFormat& f, int kind, int value) {
  switch (kind) {
    case kAlignment: f.alignment = value; break;
    case kTextColour: f.foreground = colour_from_bgr(value); break;
    case kBackColour: f.background = colour_from_bgr(value); break;
    case kFontSize: f.point_size = value; break;
    case kFontStyle: f.font_style = value; break;
    case kCheck: f.check = value; break;
    default: break;
  }
}

// Qt alignment flags of an alignment number; 0 for a number that is none.
int alignment_flags(int alignment) {
  switch (alignment) {
    case 1: return int(Qt::AlignLeft | Qt::AlignVCenter);
    case 2: return int(Qt::AlignHCenter | Qt::AlignVCenter);
    case 3: return int(Qt::AlignRight | Qt::AlignVCenter);
    default: return 0;
  }
}
// Date and time characters a value may hold beside ASCII.
bool is_value_char(QChar c) {
  return (c.unicode() >= 0x20 && c.unicode() < 0x7f) || QStringLiteral("年月日时分秒￥").contains(c);
}
}  // namespace

bool is_value_text(const QString& text) {
  QStringView rest(text);
  rest = rest.trimmed();
  // A slip number may start with its kind in brackets: [出]20170311-001.
  if (rest.startsWith(u'[')) {
    const qsizetype close = rest.indexOf(u']');
    if (close > 0 && close <= 3) rest = rest.mid(close + 1);
  }
  bool digit = false;
  for (QChar c : rest) {
    if (!is_value_char(c)) return false;
    digit = digit || c.isDigit();
  }
  return digit;
}

namespace {

// One fit of a table's column widths, step by step: the widths each column starts from, what the
// rows in view need and want, the room before the columns a row is read by shared out, the texts
// of a grid that scrolls anyway shown whole, the room left given out; then the widths set.
class ColumnFit {
 public:
  ColumnFit(QTableView& view, const std::set<int>& keep, const TextColumns& texts)
      : view_(view),
        model_(*view.model()),
        keep_(keep),
        texts_(texts),
        columns_(model_.columnCount()),
        width_(columns_, 0),
        wanted_(columns_, 0),
        heading_(columns_, 0),
        needed_(columns_, 0) {
    stretch_ = texts.stretch;
    if (stretch_ >= columns_ || (stretch_ >= 0 && view.isColumnHidden(stretch_))) stretch_ = -1;
  }

  void run() {
    start_widths();
    find_rows_in_view();
    measure_columns();
    const int room = view_.width() - 2 * view_.frameWidth() -
                     (rows_ > in_view_ ? view_.verticalScrollBar()->sizeHint().width() : 0);
    share_room_before_read_columns(room);
    spare_ = room - used_;
    whole_when_scrolling();
    give_out_spare();
    set_widths();
  }

 private:
  bool kept(int c) const { return c != stretch_ && keep_.count(c) > 0; }
  // A row read through a column: the whole texts before it are cut like the long name rather
  // than push it out of view, and show whole where the room allows.
  bool before_last_in_view(int c) const { return stretch_ >= 0 && c <= texts_.in_view_through; }
  bool whole(int c) const {
    if (texts_.read_by.count(c) > 0) return true;
    return c == stretch_ || (texts_.whole.count(c) > 0 && !before_last_in_view(c));
  }
  bool shown(int c) const { return !view_.isColumnHidden(c); }

  // What each column starts from: the stretching column its least width (the room it took at the
  // last fit is shared out afresh), the others the width given them or, without one, their width
  // now. Widths are set only at the end, and only where they change, so that a fit that finds the
  // same widths moves nothing on screen.
  void start_widths() {
    for (int c = 0; c < columns_; ++c) {
      const auto given = texts_.given ? texts_.given->find(c) : std::map<int, int>::const_iterator();
      if (c == stretch_)
        width_[c] = std::max(texts_.least, 1);
      else if (texts_.given && !kept(c) && given != texts_.given->end())
        width_[c] = given->second;
      else
        width_[c] = view_.columnWidth(c);
    }
  }

  // The rows in view: from the top one shown on; their count is worked out from the view's own
  // size, since the viewport of a hidden view is laid out only once shown.
  void find_rows_in_view() {
    rows_ = model_.rowCount();
    const int row_height = std::max(view_.verticalHeader()->defaultSectionSize(), 1);
    const int list_height = view_.height() - view_.horizontalHeader()->sizeHint().height() - 2 * view_.frameWidth();
    in_view_ = std::clamp(list_height / row_height + 1, 1, std::max(rows_, 1));
    // Scrolled by whole rows, the bar's value is the top row. The header's offset, which rowAt()
    // reads, lags a refill: it cannot move to a row the emptied model no longer has, so until the
    // next layout it still names a row at the old list's place.
    const int top = view_.verticalScrollMode() == QAbstractItemView::ScrollPerItem ? view_.verticalScrollBar()->value()
                                                                                    : view_.rowAt(0);
    first_row_ = std::clamp(top, 0, std::max(rows_ - in_view_, 0));
    last_row_ = std::min(rows_, first_row_ + in_view_);
  }

  // Each column at least as wide as its heading, its values and its whole texts in view need;
  // what all its texts in view want kept for the room left.
  void measure_columns() {
    QHeaderView* header = view_.horizontalHeader();
    const int grid_line = view_.showGrid() ? 1 : 0;
    QStyleOptionViewItem option = view_item_option(view_);
    option.showDecorationSelected = true;
    for (int c = 0; c < columns_; ++c) {
      if (!shown(c)) continue;
      if (kept(c)) {
        used_ += width_[c];
        continue;
      }
      QStyleOptionHeader heading;
      heading.initFrom(header);
      heading.section = c;
      heading.text = model_.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
      QFont heading_font = header->font();
      const QVariant font_value = model_.headerData(c, Qt::Horizontal, Qt::FontRole);
      if (font_value.isValid()) heading_font = qvariant_cast<QFont>(font_value).resolve(heading_font);
      heading.fontMetrics = QFontMetrics(heading_font);
      int must = heading.text.isEmpty()
                     ? 0
                     : header->style()->sizeFromContents(QStyle::CT_HeaderSection, &heading, QSize(), header).width();
      heading_[c] = must;
      int want = must;
      QAbstractItemDelegate* delegate = view_.itemDelegateForColumn(c);
      if (!delegate) delegate = view_.itemDelegate();
      const bool whole_texts = whole(c);
      for (int r = first_row_; r < last_row_; ++r) {
        if (view_.columnSpan(r, c) > 1) continue;  // a caption across several columns
        const QModelIndex index = model_.index(r, c);
        const QString text = index.data(Qt::DisplayRole).toString();
        if (text.isEmpty()) continue;
        const int needed = delegate->sizeHint(option, index).width() + grid_line;
        want = std::max(want, needed);
        if (whole_texts || is_value_text(text)) must = std::max(must, needed);
      }
      width_[c] = std::max(width_[c], must);
      needed_[c] = must;
      wanted_[c] = want;
      used_ += width_[c];
    }
  }

  // A long name leaves room for the columns after it that a row is read by; it is cut instead.
  // The room left is shared with the specifications and makers cut likewise: each gets the same
  // share, the shorter ones showing whole and leaving the rest of theirs to the longer ones.
  void share_room_before_read_columns(int room) {
    if (stretch_ < 0 || texts_.in_view_through <= stretch_) return;
    std::vector<int> sharing;
    int others = 0;
    for (int c = 0; c <= texts_.in_view_through && c < columns_; ++c) {
      if (!shown(c)) continue;
      if (c == stretch_ || (texts_.whole.count(c) > 0 && !kept(c)))
        sharing.push_back(c);
      else
        others += width_[c];
    }
    // The least each sharing column keeps, and what its texts in view want.
    std::map<int, int> leasts;
    int sharing_least = 0;
    for (const int c : sharing) sharing_least += leasts[c] = c == stretch_ ? std::max(texts_.least, 1) : width_[c];
    if (others + sharing_least > room) {
      // Too narrow a list for the widths given: before a column the row is read by goes out of
      // view, the columns up to it give way to what their headings and values need, and the
      // name, which tells the rows apart, takes what the cut columns leave at their headings.
      others = 0;
      for (int c = 0; c <= texts_.in_view_through && c < columns_; ++c) {
        if (!shown(c)) continue;
        if (kept(c)) {
          others += width_[c];
          continue;
        }
        if (std::find(sharing.begin(), sharing.end(), c) != sharing.end()) {
          if (c != stretch_) {
            sharing_least += heading_[c] - leasts[c];
            leasts[c] = heading_[c];
          }
          continue;
        }
        used_ -= width_[c] - needed_[c];
        width_[c] = needed_[c];
        others += width_[c];
      }
      const int name_room = room - others - (sharing_least - leasts[stretch_]);
      leasts[stretch_] = std::clamp(name_room, std::max(heading_[stretch_], 1), std::max(width_[stretch_], 1));
    }
    const auto least = [&](int c) { return leasts.at(c); };
    const auto want = [&](int c) { return std::max(c == stretch_ ? width_[c] : wanted_[c], least(c)); };
    const int share_room = room - others;
    // The largest share at which the columns, each at its least and at most what it wants, fit.
    const auto at_level = [&](int level) {
      int sum = 0;
      for (const int c : sharing) sum += std::clamp(level, least(c), want(c));
      return sum;
    };
    int low = 0;
    int high = share_room;
    while (low < high) {
      const int mid = (low + high + 1) / 2;
      if (at_level(mid) <= share_room)
        low = mid;
      else
        high = mid - 1;
    }
    for (const int c : sharing) {
      const int shared = std::clamp(low, least(c), want(c));
      used_ += shared - width_[c];
      width_[c] = shared;
    }
  }

  // A grid that scrolls sideways anyway loses nothing more by showing these texts whole; the
  // columns a row is read by come first, in view beside the long name.
  void whole_when_scrolling() {
    if (spare_ >= 0) return;
    for (const int c : texts_.whole_when_scrolling) {
      if (c >= columns_ || !shown(c) || kept(c) || wanted_[c] <= width_[c]) continue;
      if (before_last_in_view(c)) continue;
      spare_ -= wanted_[c] - width_[c];
      width_[c] = wanted_[c];
    }
  }

  // Other texts take what room is left, leftmost first, and the stretching column what is left
  // after them.
  void give_out_spare() {
    for (int c = 0; c < columns_ && spare_ > 0; ++c) {
      if (!shown(c) || kept(c)) continue;
      widen(c, wanted_[c] - width_[c]);
    }
    if (stretch_ >= 0) widen(stretch_, spare_);
  }
  void widen(int c, int more) {
    more = std::min(more, spare_);
    if (more <= 0) return;
    width_[c] += more;
    spare_ -= more;
  }

  void set_widths() {
    for (int c = 0; c < columns_; ++c)
      if (shown(c) && !kept(c) && view_.columnWidth(c) != width_[c]) view_.setColumnWidth(c, width_[c]);
  }

  QTableView& view_;
  const QAbstractItemModel& model_;
  const std::set<int>& keep_;
  const TextColumns& texts_;
  const int columns_;
  int stretch_ = -1;
  std::vector<int> width_;
  std::vector<int> wanted_;
  // What each column's heading needs, and its heading and values (the whole texts too).
  std::vector<int> heading_;
  std::vector<int> needed_;
  int used_ = 0;
  int spare_ = 0;
  int rows_ = 0;
  int in_view_ = 1;
  int first_row_ = 0;
  int last_row_ = 0;
};

}  // namespace

void widen_columns_to_content(QTableView& view, const std::set<int>& keep, const TextColumns& texts) {
  if (!view.model()) return;
  ColumnFit(view, keep, texts).run();
}

void GridRow::alignment(int column1, int column2, int alignment) {
  if (const int flags = alignment_flags(alignment)) looks_.push_back({kAlignment, column1, column2, flags});
}
void GridRow::text_colour(int column1, int column2, int bgr) { looks_.push_back({kTextColour, column1, column2, bgr}); }
void GridRow::back_colour(int column1, int column2, int bgr) { looks_.push_back({kBackColour, column1, column2, bgr}); }
void GridRow::set_checked(int column, bool checked) {
  looks_.push_back({kCheck, column, column, checked ? int(Qt::Checked) : int(Qt::Unchecked)});
}

// The grid's cells: a list of texts per row and, per formatted row, one format number per
// cell. Formats are kept once each and shared, so colouring thousands of rows costs a few
// numbers per cell. Row -1 is the header. A row given by a row source stays unwritten (source
// and index only) until something reads or changes it.
class GridModel : public QAbstractTableModel {
 public:
  explicit GridModel(QObject* parent) : QAbstractTableModel(parent) {}

  int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(rows_.size()); }
  int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : columns_; }

  QVariant data(const QModelIndex& index, int role) const override {
    return index.isValid() ? cell_data(index.row(), index.column(), role) : QVariant();
  }

  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (orientation != Qt::Horizontal || section < 0 || section >= columns_) return {};
    return cell_data(-1, section, role);
  }

  Qt::ItemFlags flags(const QModelIndex& index) const override {
    if (!index.isValid()) return Qt::NoItemFlags;
    if (format_of(index.row(), index.column()).check >= 0) return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
  }

  bool setData(const QModelIndex& index, const QVariant& value, int role) override {
    if (!index.isValid() || (role != Qt::EditRole && role != Qt::DisplayRole)) return false;
    set_text(index.row(), index.column(), value.toString());
    return true;
  }

  bool has_cell(int row, int column) const {
    return row >= -1 && row < int(rows_.size()) && column >= 0 && column < columns_;
  }

  QVariant cell_data(int row, int column, int role) const {
    if (!has_cell(row, column)) return {};
    switch (role) {
      case Qt::DisplayRole:
      case Qt::EditRole: return row_at(row).texts.value(column);
      default: break;
    }
    const CellFormat& f = format_of(row, column);
    switch (role) {
      case Qt::TextAlignmentRole: return f.alignment ? QVariant(f.alignment) : QVariant();
      case Qt::ForegroundRole: return f.foreground.isValid() ? QVariant(QBrush(f.foreground)) : QVariant();
      case Qt::BackgroundRole: return f.background.isValid() ? QVariant(QBrush(f.background)) : QVariant();
      case Qt::CheckStateRole: return f.check >= 0 ? QVariant(f.check) : QVariant();
      case Qt::FontRole: {
        if (f.point_size <= 0 && f.font_style < 0) return {};
        QFont font;
        if (f.point_size > 0) font.setPointSize(f.point_size);
        if (f.font_style >= 0) {
          font.setBold(f.font_style & 1);
          font.setItalic(f.font_style & 2);
          font.setUnderline(f.font_style & 4);
          font.setStrikeOut(f.font_style & 8);
        }
        return font;
      }
      default: return {};
    }
  }

  QString text(int row, int column) const { return has_cell(row, column) ? row_at(row).texts.value(column) : QString(); }

  void set_text(int row, int column, const QString& text) {
    if (!has_cell(row, column)) return;
    QStringList& texts = written(row).texts;
    if (texts.size() <= column) {
      if (text.isEmpty()) return;
      texts.resize(column + 1);
    }
    texts[column] = text;
    changed(row, column, row, column);
  }

  void set_row_count(int rows) {
    rows = std::max(rows, 0);
    const int now = int(rows_.size());
    if (rows == now) return;
    if (rows == 0) {
      // Emptying is the usual refill: one reset instead of removing thousands of rows.
      beginResetModel();
      rows_.clear();
      sources_.clear();
      endResetModel();
    } else if (rows < now) {
      beginRemoveRows({}, rows, now - 1);
      rows_.resize(rows);
      endRemoveRows();
    } else {
      beginInsertRows({}, now, rows - 1);
      rows_.resize(rows);
      endInsertRows();
    }
  }

  void set_column_count(int columns) {
    columns = std::max(columns, 0);
    if (columns == columns_) return;
    if (columns < columns_) {
      // Rows not written yet would bring the removed columns' texts back.
      for (int r = 0; r < int(rows_.size()); ++r) written(r);
      beginRemoveColumns({}, columns, columns_ - 1);
      columns_ = columns;
      truncate(header_);
      for (Row& r : rows_) truncate(r);
      endRemoveColumns();
    } else {
      beginInsertColumns({}, columns_, columns - 1);
      columns_ = columns;
      endInsertColumns();
    }
  }

  int append_rows(const QList<QStringList>& rows) {
    const int first = int(rows_.size());
    if (rows.isEmpty()) return first;
    beginInsertRows({}, first, first + int(rows.size()) - 1);
    rows_.reserve(first + rows.size());
    for (const QStringList& texts : rows) {
      Row& r = rows_.emplace_back();
      r.texts = texts.size() > columns_ ? texts.mid(0, columns_) : texts;
    }
    endInsertRows();
    return first;
  }

  int append_source(int count, GridRowSource source) {
    const int first = int(rows_.size());
    const int number = int(sources_.size());
    sources_.push_back(std::move(source));
    beginInsertRows({}, first, first + count - 1);
    rows_.resize(first + count);
    for (int i = 0; i < count; ++i) {
      rows_[first + i].source = number;
      rows_[first + i].index = i;
    }
    endInsertRows();
    return first;
  }

  void remove_row(int row) {
    if (row < 0 || row >= int(rows_.size())) return;
    beginRemoveRows({}, row, row);
    rows_.erase(rows_.begin() + row);
    if (rows_.empty()) sources_.clear();
    endRemoveRows();
  }

  // Applies a change to the format of every cell of the range (already clipped; row -1 is the
  // header).
  template <typename F>
  void change_formats(int row1, int column1, int row2, int column2, F&& change) {
    // Old format -> changed format, within this call: a range holds a few formats at most.
    std::vector<std::pair<quint32, quint32>> renumbered;
    auto changed_format = [&](quint32 old) {
      for (const auto& [from, to] : renumbered)
        if (from == old) return to;
      CellFormat f = formats_[old];
      change(f);
      renumbered.emplace_back(old, format_number(f));
      return renumbered.back().second;
    };
    for (int r = row1; r <= row2; ++r) {
      std::vector<quint32>& ids = written(r).formats;
      if (int(ids.size()) < columns_) ids.resize(columns_, 0);
      for (int c = column1; c <= column2; ++c) ids[c] = changed_format(ids[c]);
    }
    changed(row1, column1, row2, column2);
  }

 private:
  struct Row {
    QStringList texts;           // may be shorter than the row: the rest is empty
    std::vector<quint32> formats;  // empty, or one format number per column
    int source = -1;             // >= 0: not written yet, sources_[source] writes it
    int index = 0;               // the row's index for its source
  };

  // The row, written by its source first when it has not been yet. Reading a row may write it,
  // so readers go through here too.
  Row& written(int row) const {
    auto* self = const_cast<GridModel*>(this);
    Row& r = row < 0 ? self->header_ : self->rows_[row];
    if (r.source >= 0) self->write(r);
    return r;
  }
  const Row& row_at(int row) const { return written(row); }

  void write(Row& r) {
    const int source = r.source;
    r.source = -1;
    GridRow& made = scratch_;
    made.texts.clear();
    made.looks_.clear();
    sources_[source](r.index, made);
    r.texts = std::move(made.texts);
    made.texts = {};
    if (r.texts.size() > columns_) r.texts.resize(columns_);
    for (const GridRow::Look& look : made.looks_) {
      const int c1 = std::max(look.column1, 0);
      const int c2 = std::min(look.column2, columns_ - 1);
      if (c1 > c2) continue;
      if (int(r.formats.size()) < columns_) r.formats.resize(columns_, 0);
      for (int c = c1; c <= c2; ++c) {
        CellFormat f = formats_[r.formats[c]];
        apply_look(f, look.kind, look.value);
        r.formats[c] = format_number(f);
      }
    }
  }

  const CellFormat& format_of(int row, int column) const {
    const std::vector<quint32>& ids = row_at(row).formats;
    return formats_[column < int(ids.size()) ? ids[column] : 0];
  }

  quint32 format_number(const CellFormat& f) {
    // Grids use a handful of formats; a search of them is cheaper than hashing colours.
    for (size_t i = 0; i < formats_.size(); ++i)
      if (formats_[i] == f) return quint32(i);
    formats_.push_back(f);
    return quint32(formats_.size() - 1);
  }

  void truncate(Row& r) const {
    if (r.texts.size() > columns_) r.texts.resize(columns_);
    if (int(r.formats.size()) > columns_) r.formats.resize(columns_);
  }

  void changed(int row1, int column1, int row2, int column2) {
    if (row1 < 0) {
      emit headerDataChanged(Qt::Horizontal, column1, column2);
      row1 = 0;
    }
    if (row1 <= row2) emit dataChanged(index(row1, column1), index(row2, column2));
  }

  std::vector<Row> rows_;
  Row header_;
  int columns_ = 0;
  std::vector<CellFormat> formats_{CellFormat{}};
  std::vector<GridRowSource> sources_;
  GridRow scratch_;  // reused by every row written
};

QVariant GridItem::data(int role) const { return grid_->model_->cell_data(row_, column_, role); }
QString GridItem::text() const { return data(Qt::DisplayRole).toString(); }
QBrush GridItem::foreground() const { return qvariant_cast<QBrush>(data(Qt::ForegroundRole)); }
QBrush GridItem::background() const { return qvariant_cast<QBrush>(data(Qt::BackgroundRole)); }
int GridItem::textAlignment() const { return data(Qt::TextAlignmentRole).toInt(); }
QFont GridItem::font() const {
  const QVariant v = data(Qt::FontRole);
  return v.isValid() ? qvariant_cast<QFont>(v) : QFont();
}
Qt::CheckState GridItem::checkState() const { return Qt::CheckState(data(Qt::CheckStateRole).toInt()); }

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
      const auto length = grid_->max_lengths_.find(index.column());
      if (auto* line = qobject_cast<QLineEdit*>(editor); line && length != grid_->max_lengths_.end())
        line->setMaxLength(length->second);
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

Grid::Grid(QWidget* parent) : QTableView(parent) {
  model_ = new GridModel(this);
  setModel(model_);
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

  connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& current, const QModelIndex&) {
            if (quiet_ == 0 && current.isValid()) emit current_cell_changed(current.row() + 1, current.column());
          });
  connect(this, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
    if (index.isValid()) emit double_clicked(index.row() + 1, index.column());
  });
  connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int column, int, int width) {
    if (quiet_widths_ > 0) return;
    user_widths_.insert(column);
    if (column == texts_.stretch)
      texts_.least = width;
    else if (texts_.stretch >= 0)
      schedule_fit();  // the stretching column gives up or takes the room
    emit column_width_changed(column);
  });
  show_cut_texts_as_tips(*this);
  // Whatever changes the texts may leave a value too wide for its column.
  connect(model_, &QAbstractItemModel::rowsInserted, this, &Grid::schedule_fit);
  connect(model_, &QAbstractItemModel::modelReset, this, &Grid::schedule_fit);
  connect(model_, &QAbstractItemModel::dataChanged, this, &Grid::schedule_fit);
  connect(model_, &QAbstractItemModel::headerDataChanged, this, &Grid::schedule_fit);
  connect(model_, &QAbstractItemModel::columnsInserted, this, &Grid::schedule_fit);
  connect(model_, &QAbstractItemModel::layoutChanged, this, &Grid::schedule_fit);
  // Other rows come into view: fitted before they are drawn, so that no cut text shows between.
  connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
    if (quiet_widths_ > 0)
      schedule_fit();
    else
      fit_columns();
  });
}

void Grid::schedule_fit() {
  if (fit_pending_) return;
  fit_pending_ = true;
  QMetaObject::invokeMethod(this, &Grid::fit_columns, Qt::QueuedConnection);
}

void Grid::fit_columns() {
  fit_pending_ = false;
  ++quiet_widths_;
  TextColumns texts = texts_;
  texts.given = &given_widths_;
  widen_columns_to_content(*this, user_widths_, texts);
  --quiet_widths_;
}

void Grid::resizeEvent(QResizeEvent* event) {
  QTableView::resizeEvent(event);
  schedule_fit();
}

int Grid::row_count() const { return model_->rowCount() + 1; }

void Grid::set_row_count(int rows) {
  ++quiet_;
  model_->set_row_count(std::max(rows, 1) - 1);
  selectionModel()->clearCurrentIndex();
  clearSelection();
  // A new list starts at its top-left corner. The bars' ranges shrink only at the next layout,
  // after the new rows have come: left alone, the old list's place would stay.
  if (rows <= 1) {
    horizontalScrollBar()->setValue(0);
    verticalScrollBar()->setValue(0);
  }
  --quiet_;
}

int Grid::column_count() const { return model_->columnCount(); }

void Grid::set_column_count(int columns) {
  columns = std::max(columns, 0);
  ++quiet_;
  ++quiet_widths_;
  model_->set_column_count(columns);
  choices_.erase(choices_.lower_bound(columns), choices_.end());
  user_widths_.erase(user_widths_.lower_bound(columns), user_widths_.end());
  zero_widths_.erase(zero_widths_.lower_bound(columns), zero_widths_.end());
  given_widths_.erase(given_widths_.lower_bound(columns), given_widths_.end());
  texts_.whole.erase(texts_.whole.lower_bound(columns), texts_.whole.end());
  if (texts_.stretch >= columns) texts_.stretch = -1;
  for (int key : key_columns_)
    if (key < columns) setColumnHidden(key, true);
  --quiet_widths_;
  --quiet_;
}

int Grid::append_row() {
  ++quiet_;
  model_->set_row_count(model_->rowCount() + 1);
  --quiet_;
  return model_->rowCount();
}

int Grid::append_rows(const QList<QStringList>& rows) {
  GridBatch batch(*this);
  ++quiet_;
  const int first = model_->append_rows(rows);
  --quiet_;
  return first + 1;
}

int Grid::append_rows(int count, GridRowSource source) {
  if (count <= 0 || !source) return row_count();
  GridBatch batch(*this);
  ++quiet_;
  const int first = model_->append_source(count, std::move(source));
  --quiet_;
  return first + 1;
}

void Grid::delete_row(int row) {
  if (row < 1 || row >= row_count()) return;
  ++quiet_;
  model_->remove_row(row - 1);
  --quiet_;
}

void Grid::put_cell(int row, int column, const QString& text) { model_->set_text(row - 1, column, text); }

QString Grid::cell_text(int row, int column) const { return model_->text(row - 1, column); }

void Grid::set_cell_checked(int row, int column, bool checked) {
  if (row < 1) return;
  const int check = checked ? int(Qt::Checked) : int(Qt::Unchecked);
  for_range(row, column, row, column, [check](CellFormat& f) { apply_look(f, kCheck, check); });
}

bool Grid::cell_checked(int row, int column) const {
  return row >= 1 && model_->cell_data(row - 1, column, Qt::CheckStateRole).toInt() == Qt::Checked;
}

void Grid::editItem(const GridItem& item) { edit(model_->index(item.row(), item.column())); }

QRect Grid::visualItemRect(const GridItem& item) const { return visualRect(model_->index(item.row(), item.column())); }

void Grid::begin_batch() {
  if (batch_depth_++ == 0) setUpdatesEnabled(false);
}

void Grid::end_batch() {
  if (batch_depth_ > 0 && --batch_depth_ == 0) setUpdatesEnabled(true);
}

int Grid::current_row() const {
  const QModelIndex current = currentIndex();
  return current.isValid() ? current.row() + 1 : 0;
}

int Grid::current_column() const {
  const QModelIndex current = currentIndex();
  return current.isValid() ? current.column() : -1;
}

void Grid::set_current(int row, int column) {
  selectionModel()->setCurrentIndex(model_->index(row, column), QItemSelectionModel::ClearAndSelect);
}

bool Grid::select_cell(int row, int column) {
  row = std::max(row, 1);
  if (row >= row_count() || column < 0 || column >= column_count()) return false;
  ++quiet_;
  set_current(row - 1, column);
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
  if (column < 0 || column >= column_count() || isColumnHidden(column)) return 0;
  return columnWidth(column);
}

int Grid::base_column_width(int column) const {
  const int width = column_width(column);
  return column == texts_.stretch && width > 0 ? texts_.least : width;
}

void Grid::set_whole_columns(const std::set<int>& columns) {
  texts_.whole = columns;
  schedule_fit();
}

void Grid::set_in_view_through(int column) {
  texts_.in_view_through = column;
  schedule_fit();
}

void Grid::set_read_by_columns(const std::set<int>& columns) {
  texts_.read_by = columns;
  schedule_fit();
}

void Grid::set_whole_when_scrolling_columns(const std::set<int>& columns) {
  texts_.whole_when_scrolling = columns;
  schedule_fit();
}

void Grid::set_stretch_column(int column) {
  if (column == texts_.stretch) return;
  if (texts_.stretch >= 0) apply_width(texts_.stretch, texts_.least);  // gives back what it took
  if (column < 0 || column >= column_count()) {
    texts_.stretch = -1;
  } else {
    const auto given = given_widths_.find(column);
    texts_.stretch = column;
    texts_.least = given != given_widths_.end() ? given->second : columnWidth(column);
  }
  schedule_fit();
}

void Grid::set_column_width(int column, int width) {
  if (column < 0 || column >= column_count()) return;
  user_widths_.erase(column);
  apply_width(column, width);
  schedule_fit();
}

void Grid::set_user_column_width(int column, int width) {
  if (column < 0 || column >= column_count()) return;
  user_widths_.insert(column);
  apply_width(column, width);
}

void Grid::set_key_columns(const std::set<int>& columns) {
  key_columns_ = columns;
  ++quiet_widths_;
  for (int c = 0; c < column_count(); ++c) setColumnHidden(c, key_columns_.count(c) || zero_widths_.count(c));
  --quiet_widths_;
  schedule_fit();
}

void Grid::apply_width(int column, int width) {
  if (width > 0) given_widths_[column] = width;
  if (column == texts_.stretch && width > 0) texts_.least = width;
  ++quiet_widths_;
  if (width <= 0) {
    zero_widths_.insert(column);
    setColumnHidden(column, true);
  } else {
    zero_widths_.erase(column);
    // A hidden column keeps the width for when it shows again.
    setColumnWidth(column, width);
    setColumnHidden(column, key_columns_.count(column) > 0);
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
  if (column < 0 || column >= column_count()) return;
  if (choices.isEmpty())
    choices_.erase(column);
  else
    choices_[column] = choices;
}

QStringList Grid::column_choices(int column) const {
  const auto it = choices_.find(column);
  return it == choices_.end() ? QStringList() : it->second;
}

void Grid::set_column_max_length(int column, int length) {
  if (length > 0)
    max_lengths_[column] = length;
  else
    max_lengths_.erase(column);
}

template <typename F>
void Grid::for_range(int row1, int column1, int row2, int column2, F&& change) {
  row1 = std::max(row1, 0);
  column1 = std::max(column1, 0);
  row2 = std::min(row2, row_count() - 1);
  column2 = std::min(column2, column_count() - 1);
  if (row1 > row2 || column1 > column2) return;
  model_->change_formats(row1 - 1, column1, row2 - 1, column2, change);
}

void Grid::range_alignment(int row1, int column1, int row2, int column2, int alignment) {
  const int flags = alignment_flags(alignment);
  if (!flags) return;
  for_range(row1, column1, row2, column2, [flags](CellFormat& f) { f.alignment = flags; });
}

void Grid::range_text_colour(int row1, int column1, int row2, int column2, int bgr) {
  const QColor colour = colour_from_bgr(bgr);
  for_range(row1, column1, row2, column2, [&colour](CellFormat& f) { f.foreground = colour; });
}

void Grid::range_back_colour(int row1, int column1, int row2, int column2, int bgr) {
  const QColor colour = colour_from_bgr(bgr);
  for_range(row1, column1, row2, column2, [&colour](CellFormat& f) { f.background = colour; });
}

void Grid::range_font_size(int row1, int column1, int row2, int column2, int points) {
  if (points <= 0) return;
  for_range(row1, column1, row2, column2, [points](CellFormat& f) { f.point_size = points; });
}

void Grid::range_font_style(int row1, int column1, int row2, int column2, int style) {
  for_range(row1, column1, row2, column2, [style](CellFormat& f) { f.font_style = style & 15; });
}

bool Grid::deliver_key(int key) {
  key_swallowed_ = false;
  emit key_pressed(key);
  const bool swallowed = key_swallowed_;
  key_swallowed_ = false;
  return swallowed;
}

void Grid::apply_enter_move() {
  const QModelIndex current = currentIndex();
  if (!current.isValid()) return;
  const int r = current.row();
  const int c = current.column();
  if (enter_move_ == kEnterNextRow) {
    if (r + 1 < rowCount()) set_current(r + 1, c);
    return;
  }
  if (enter_move_ != kEnterNextColumn) return;
  for (int next = c + 1; next < columnCount(); ++next) {
    if (!isColumnHidden(next)) {
      set_current(r, next);
      return;
    }
  }
  if (r + 1 >= rowCount()) return;
  for (int first = 0; first < columnCount(); ++first) {
    if (!isColumnHidden(first)) {
      set_current(r + 1, first);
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
  QTableView::keyPressEvent(event);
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
  QTableView::mousePressEvent(event);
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
  QTableView::closeEditor(editor, hint);
  if (edited_row_ > 0) {
    const int row = edited_row_;
    const int column = edited_column_;
    edited_row_ = 0;
    edited_column_ = -1;
    emit cell_edited(row, column);
  }
}

}  // namespace platform
