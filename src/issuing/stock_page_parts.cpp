/*
 * Sorts what is typed in a stock search box into name, pinyin code or barcode, plans the search
 * from that and finds the row that matches exactly. StockLines holds the lines found, either a
 * shared read result with later changes laid over it or lines of its own, and the search grid
 * shows line r - 1 in row r, so a draw has to change both together. The slip panel functions take
 * the button's text as the open or closed state and fill a tree of years, months and leaves one
 * level at a time. The rest serves the entry fields: quantity steps, receipt date, slip numbers
 * and lookup lists.
 */
#include "issuing/stock_page_parts.h"

#include <QApplication>
#include <QFocusEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <algorithm>
#include <cmath>

#include "catalogue/catalogue_values.h"
#include "catalogue/lookup_data.h"
#include "catalogue/lookup_field_window.h"
#include "core/message_titles.h"
#include "core/page_helpers.h"
#include "core/permissions.h"
#include "platform/colours.h"
#include "platform/combo.h"
#include "platform/controls.h"
#include "platform/database.h"
#include "platform/date_box.h"
#include "platform/desktop.h"
#include "platform/gbk.h"
#include "platform/grid.h"
#include "platform/key_hops.h"
#include "platform/texts.h"
#include "platform/tree.h"

namespace issuing {

namespace {

// number_text, with whole numbers (most stock) written without the general conversion: a
// one-letter search formats tens of thousands of them.
QString quantity_text(double v) {
  // The bound keeps the cast to qint64 exact and in range; 12.0 becomes "12", while 2.5, infinity
  // and NaN fail the test and take the general conversion.
  if (v == std::trunc(v) && std::fabs(v) < 1e15) return QString::number(qint64(v));
  return platform::number_text(v);
}

}  // namespace

// Only the first character decides, after blanks are dropped and full-width forms folded, so a
// full-width digit counts as a digit. Text that is empty or starts with another sign is None,
// which searches nothing.
TextKind kind_of(const QString& text) {
  const QString h = half_width(without_blanks(text));
  if (h.isEmpty()) return TextKind::None;
  const ushort first = h.at(0).unicode();
  if (first >= 0x80) return TextKind::Name;
  if (first >= '0' && first <= '9') return TextKind::Barcode;
  if (first >= 'A' && first <= 'z') return TextKind::Pinyin;
  return TextKind::None;
}

// Qt gives the main Return key and the keypad's Enter different codes.
bool is_enter(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }

// A stored text of the program's own form already starts with the date; reading it as a
// date-time would cost a time-zone lookup per grid row.
QString date_text(const QString& stored) {
  // The form is ten characters, digits with dashes at 4 and 7, ending there or followed by a
  // blank: "2024-03-05 08:00:00" yields "2024-03-05". "2024-3-5" is too short and goes through the
  // parser.
  bool stored_form = stored.size() >= 10 && (stored.size() == 10 || stored.at(10) == QLatin1Char(' '));
  for (int i = 0; stored_form && i < 10; ++i)
    stored_form = (i == 4 || i == 7) ? stored.at(i) == QLatin1Char('-') : stored.at(i).isDigit();
  if (stored_form) return stored.left(10);
  const QDateTime t = platform::date_time_from_sql(stored);
  // A text that cannot be read as a date shows as an empty cell.
  return t.isValid() ? platform::format_date_time(t, 2) : QString();
}

// ---------------------------------------------------------------- stock search grid

const QStringList kStockSearchHeaders = {
    QStringLiteral("序号"),   QStringLiteral("拼音代码"), QStringLiteral("试剂名称"), QStringLiteral("条形码"),
    QStringLiteral("规格"),   QStringLiteral("批  号"),   QStringLiteral("有效期"),   QStringLiteral("生产厂家"),
    QStringLiteral("库存"),   QStringLiteral("单价"),     QStringLiteral("单位"),     QStringLiteral("金额"),
    QStringLiteral("存放地点"), QStringLiteral("批准文号"), QStringLiteral("试剂ID"), QStringLiteral("入库ID"),
    QStringLiteral("供应商ID"), QStringLiteral("厂商ID")};
// One width for each of the 18 headers, in the same order; the four ID columns at the end start at
// width 0.
const QString kStockSearchDefaultWidths = QStringLiteral("34,65,118,65,68,97,100,60,46,51,36,63,87,91,0,0,0,0");

// Columns and saved widths are set up on the first call only, which the caller's `columns_ready`
// remembers, so later calls keep widths the user has dragged. Each call also drops the listed
// rows.
void set_stock_search_columns(platform::Grid& grid, const QString& list_key, bool& columns_ready) {
  if (!columns_ready) {
    grid.set_column_count(kStockSearchHeaders.size());
    core::load_column_widths(grid, list_key, kStockSearchDefaultWidths);
    columns_ready = true;
  }
  // Row 0 is the header row, so one row means an empty list.
  grid.set_row_count(1);
  for (int c = 0; c < kStockSearchHeaders.size(); ++c) grid.put_cell(0, c, kStockSearchHeaders[c]);
  core::hide_key_columns(grid);
  core::mark_reagent_columns(grid);
}

StockLines::StockLines(platform::TextTable table)
    : table_(std::make_shared<const platform::TextTable>(std::move(table))), size_(table_->size()) {}

StockLines::StockLines(FoundStock found)
    : found_(std::make_shared<const FoundStock>(std::move(found))), size_(found_->size()) {}

// Takes a row of the read result, not an index into the remaining lines. Without a table it goes
// straight to `found_`, so one of the two must be set.
StockLine StockLines::listed_line(int table_row) const {
  return table_ ? stock_line_at(*table_, table_row) : found_->line(table_row);
}

// The function returned holds its own share of the read result, so a grid can go on reading rows
// after this StockLines was replaced. It gives the lines as they were read, without drawn
// quantities or erased lines, and is empty when there is no read result.
std::function<StockLine(int)> StockLines::listed_line_reader() const {
  if (table_) return [table = table_](int row) { return stock_line_at(*table, row); };
  if (found_) return [found = found_](int row) { return found->line(row); };
  return {};
}

StockLine StockLines::operator[](size_t index) const {
  if (!listed()) return own_[index];
  const int row = table_row(index);
  StockLine line = listed_line(row);
  // The shared result is const, so a quantity changed by a draw is kept beside it and laid over
  // the copy returned here.
  if (const auto drawn = quantities_.find(row); drawn != quantities_.end()) line.quantity = drawn->second;
  return line;
}

// For a read result the quantity is filed under the table row, not the index, so it stays with its
// line when an erase shifts the indices.
void StockLines::set_quantity(size_t index, double quantity) {
  if (listed())
    quantities_[table_row(index)] = quantity;
  else
    own_[index].quantity = quantity;
}

// Only a list of its own lines can grow; on a read result the call does nothing.
void StockLines::push_back(StockLine line) {
  if (listed()) return;
  own_.push_back(std::move(line));
  ++size_;
}

void StockLines::erase(size_t index) {
  if (!listed()) {
    own_.erase(own_.begin() + std::ptrdiff_t(index));
    --size_;
    return;
  }
  // The first erase writes out the row map, as until then index and table row are the same.
  // Erasing index 1 of four lines leaves 0, 2, 3, so index 1 now reads table row 2.
  if (rows_.empty()) {
    rows_.resize(size_t(size_));
    for (int i = 0; i < size_; ++i) rows_[size_t(i)] = i;
  }
  rows_.erase(rows_.begin() + std::ptrdiff_t(index));
  --size_;
}

// Appends below the header row, so the grid should have been emptied first. Lines that do not come
// from a read result have no reader and list nothing.
void fill_stock_search_grid(platform::Grid& grid, const StockLines& lines, int bgr) {
  const auto read = lines.listed_line_reader();
  if (lines.empty() || !read) return;
  // A letter may find tens of thousands of batches: rows become texts only when shown or read.
  grid.append_rows(int(lines.size()), [read, bgr](int i, platform::GridRow& row) {
    const StockLine l = read(i);
    // The order must follow kStockSearchHeaders, as the cells are matched to the columns by
    // position alone.
    row.texts = {QString::number(i + 1),
                 l.pinyin_code,
                 l.name,
                 l.barcode,
                 l.specification,
                 l.batch,
                 date_text(l.expiry),
                 l.maker_name,
                 quantity_text(l.quantity),
                 platform::amount_text(l.price),
                 l.unit,
                 platform::amount_text(l.quantity * l.price),
                 l.storage_place,
                 l.approval_number,
                 QString::number(l.reagent_id),
                 QString::number(l.inbound_id),
                 QString::number(l.supplier_id),
                 l.maker_id};
    if (bgr != -1) row.text_colour(1, 15, bgr);
  });
}

// `row` is the grid row, with the header at 0; a row outside the list is ignored. A used-up line
// leaves both the grid and `lines`, otherwise every later row would point at the wrong batch.
void show_stock_after_draw(platform::Grid& grid, StockLines& lines, int row, double stock, bool used_up) {
  if (row < 1 || row > int(lines.size())) return;
  if (used_up) {
    grid.delete_row(row);
    lines.erase(size_t(row - 1));
    return;
  }
  lines.set_quantity(size_t(row - 1), stock);
  grid.put_cell(row, stock_column::kStock, platform::number_text(stock));
  // The amount is worked out anew from the stock left: 7 at a price of 12.5 makes 87.5.
  grid.put_cell(row, stock_column::kAmount, platform::amount_text(stock * lines[size_t(row - 1)].price));
}

StockSearch plan_stock_search(const QString& typed) {
  StockSearch s;
  switch (kind_of(typed)) {
    // Returned with `runs` unset, which tells the caller not to search.
    case TextKind::None: return s;
    case TextKind::Name: break;
    case TextKind::Pinyin:
      s.column = StockColumn::PinyinCode;
      s.exact_column = stock_column::kPinyin;
      break;
    case TextKind::Barcode:
      // Only a whole barcode searches: each keystroke of a scan would otherwise list again.
      if (platform::gbk_length(half_width(without_blanks(typed))) != 13) return s;
      s.column = StockColumn::Barcode;
      s.exact_column = stock_column::kBarcode;
      s.barcode = true;
      break;
  }
  s.runs = true;
  return s;
}

// Returns 0, the header row, for no match. The cell must equal the text as typed, blanks and
// letter case included, and the first of several equal rows wins.
int row_typed_exactly(const platform::Grid& grid, const QString& typed) {
  int column = -1;
  switch (kind_of(typed)) {
    case TextKind::None: return 0;
    case TextKind::Name: column = stock_column::kName; break;
    case TextKind::Pinyin: column = stock_column::kPinyin; break;
    case TextKind::Barcode: column = stock_column::kBarcode; break;
  }
  // With the header and at most one line there is nothing to choose between.
  if (grid.row_count() <= 2) return 0;
  for (int row = 1; row < grid.row_count(); ++row)
    if (grid.cell_text(row, column) == typed) return row;
  return 0;
}

QString amount_caption(const QString& quantity_text, double price) {
  return QStringLiteral("￥") + platform::format_number(platform::to_number(quantity_text) * price, 2, true);
}

// Anything but a FocusOut is treated as a focus event that enters the box, so only focus events
// may be passed in.
void follow_entry_focus(const QEvent& event, const QObject* watched, QLineEdit& search, QLineEdit& quantity,
                        platform::FieldHighlight& highlight) {
  if (event.type() == QEvent::FocusOut) {
    if (watched == &search) platform::set_entry_background(search, platform::kWhite);
    if (watched == &quantity) platform::set_entry_background(quantity, platform::kWhite);
    return;
  }
  const Qt::FocusReason reason = static_cast<const QFocusEvent&>(event).reason();
  // Coming back to the window, or from a drop-down list, is no return to the box.
  const bool returning = reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason;
  if (watched == &search) {
    if (!returning) search.clear();
    highlight.highlight(&search);
  } else if (watched == &quantity) {
    highlight.highlight(&quantity);
    // Selected whole, so that typing replaces the old quantity.
    quantity.selectAll();
  }
}

void step_quantity(QLineEdit& box, int step, int minimum, int maximum) {
  // std::clamp is undefined when the lower bound exceeds the upper, so an empty range leaves the
  // box alone.
  if (maximum < minimum) return;
  const double now = platform::to_number(box.text());
  // Fractions are cut before the step: 2.5 goes up to 3 and down to 1. In a range of 1 to 10, a
  // step up from 10 stays at 10.
  const double next = std::clamp(std::floor(now) + step, double(minimum), double(maximum));
  box.setText(platform::number_text(next));
}

bool move_to_receipt_date(platform::DateBox& date, const std::optional<QDateTime>& receipt, const QString& name,
                          const QString& action, QWidget* parent) {
  const std::optional<QDateTime> page_date = date.date_time();
  // The comparison includes the time of day, so a receipt later on the page's own day asks as
  // well. A missing date on either side asks nothing.
  if (!receipt || !page_date || !(*receipt > *page_date)) return false;
  const QString question = QStringLiteral("试剂〖") + name + QStringLiteral("〗入库时间为: ") +
                           platform::chinese_date_text(receipt->date()) + QStringLiteral(" 建议在入库日期后") + action +
                           QStringLiteral(",\r\n\r\n否则试剂台账中将会出现负数记录!是否调整〖") + name +
                           QStringLiteral("〗的") + action + QStringLiteral("时间?");
  if (platform::desktop().message(question, platform::kYesNo | platform::kIconInformation, core::kTipTitleAscii,
                                  parent) != platform::kAnswerYes)
    return false;
  date.set_date(receipt->date());
  return true;
}

void search_stock_of(QLineEdit& search_box, const QString& name, const std::function<void()>& search) {
  // Setting a QLineEdit to the text it already has emits no textChanged, so a search that hangs on
  // that signal has to be run directly.
  if (search_box.text() == name)
    search();
  else
    search_box.setText(name);
}

// On nullopt the user has already been told why, either a failed read or a current number not yet
// in use, so the caller just keeps the number it has.
std::optional<QString> advanced_slip_number(const platform::Database& db, movements::MovementKind kind,
                                            const QString& number, const QDate& fallback_date,
                                            const QString& unused_message, QWidget* parent) {
  const movements::NewSlipNumber next = movements::advance_slip_number(db, kind, number, fallback_date);
  if (!next.ok) {
    report_read_failure(db, parent);
    return std::nullopt;
  }
  if (!next.in_use) {
    platform::desktop().message(unused_message, platform::kIconInformation | platform::kOk,
                                platform::kDefaultMessageTitle, parent);
    return std::nullopt;
  }
  return next.number;
}

// ---------------------------------------------------------------- slip panel and tree

void create_slip_panel_content(SlipPanel& p, const QString& label_name, const QString& organisation_name,
                               const QStringList& organisations, const QString& tree_name) {
  // `p.panel` must exist already; as Qt parent it owns the label, the list and the tree made here.
  p.organisation_label = platform::named(new QLabel(QStringLiteral("组织方式："), p.panel), label_name);
  p.organisation = platform::named(new platform::ComboBox(p.panel), organisation_name);
  for (const QString& o : organisations) p.organisation->add_item(o);
  p.organisation->set_current_index(0);
  // place_slip_panel puts the list at x 74 and keeps this width, so it ends 3 pixels short of the
  // open panel's right edge.
  p.organisation->resize(kOpenSlipPanelWidth - 77, 20);
  p.tree = platform::named(new platform::Tree(p.panel), tree_name);
  p.tree->elide_when_narrow();
  const QStyle* style = QApplication::style();
  // The closed folder is picture 0 and the open one picture 1, the numbers the tree functions
  // below pass for their items.
  p.tree->set_pictures({style->standardIcon(QStyle::SP_DirClosedIcon), style->standardIcon(QStyle::SP_DirOpenIcon)});
  QPalette palette = p.tree->palette();
  // The selected leaf keeps its active colours when the focus moves to another control.
  for (const QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText})
    palette.setColor(QPalette::Inactive, role, palette.color(QPalette::Active, role));
  p.tree->setPalette(palette);
}

namespace {
// This and kBandHeight repeat the values of StockPage and have to change with them.
constexpr int kTopBand = 279;
constexpr int kBandHeight = 25;
constexpr int kMinimumSearchWidth = 200 + 275;
}  // namespace

void place_slip_panel(const SlipPanel& p, const QSize& page, int panel_width) {
  const int w = std::max(page.width(), kMinimumSearchWidth);
  const int top = p.button->y() + p.button->height();
  // The page counts as at least 334 high, so panel and grid never fall below 30; a page 700 high
  // gives them 396.
  const int height = std::max(std::max(page.height(), kTopBand + kBandHeight + 30) - kTopBand - kBandHeight, 0);
  p.panel->setGeometry(0, top, panel_width, height);
  p.organisation_label->setGeometry(1, 2, 70, 20);
  p.organisation->setGeometry(p.organisation_label->x() + p.organisation_label->width() + 3, 2, p.organisation->width(),
                              20);
  // A closed panel has width 0, which would make the tree's width negative without the lower
  // bound.
  p.tree->setGeometry(1, 24, std::max(panel_width - 2, 0), std::max(height - 25, 0));
  p.grid->setGeometry(panel_width, top, w - panel_width, height);
}

// Closed is 0. Open, the tree picks its width between the standard one and a third of the page,
// and 2 is added for its one-pixel margins: a page 1200 wide allows the panel up to 400. With any
// other button text the present width stays.
int slip_panel_width(const SlipPanel& p, const QSize& page) {
  if (p.button->text() == QStringLiteral(">>")) return 0;
  if (p.button->text() == QStringLiteral("<<"))
    return p.tree->width_between(kOpenSlipPanelWidth - 2, std::max(page.width(), kMinimumSearchWidth) / 3 - 2) + 2;
  return p.panel->width();
}

void toggle_slip_panel(const SlipPanel& p, const QSize& page, const std::function<void()>& build) {
  if (p.button->text() == QStringLiteral(">>")) {
    // The text changes before placing, because slip_panel_width reads the state from it.
    p.button->setText(QStringLiteral("<<"));
    place_slip_panel(p, page, slip_panel_width(p, page));
    build();
  } else if (p.button->text() == QStringLiteral("<<")) {
    p.button->setText(QStringLiteral(">>"));
  }
  // Placed again after opening, as the tree just built may want another width; for closing this is
  // the only placing.
  place_slip_panel(p, page, slip_panel_width(p, page));
  p.organisation->set_current_index(0);
}

// Lists only the years; each keeps its number in the item, and its months are read by
// expand_slip_tree. The root is shown even when the read fails, which the result tells.
bool build_slip_tree(platform::Tree& tree, const platform::Database& db, movements::MovementKind kind,
                     const QString& root_text) {
  tree.remove_all();
  const int root = tree.append_item(-1, root_text);
  bool read = false;
  for (const int year : movement_years(db, kind, &read))
    tree.append_lazy_item(root, QString::number(year) + QStringLiteral("年"), 0, 1, year);
  tree.open_item(root);
  return read;
}

bool expand_slip_tree(platform::Tree& tree, const platform::Database& db, movements::MovementKind kind,
                      SlipOrganisation organisation, int index) {
  // The root is depth 1, a year 2 and a month 3; at other depths nothing is read and the result is
  // true.
  const int depth = tree.item_depth(index);
  bool read = true;
  if (depth == 2) {
    // Children go first, so expanding again lists fresh values instead of doubling them.
    tree.remove_children(index);
    const int year = tree.item_number(index);
    for (const int month : movement_months(db, kind, year, &read))
      tree.append_lazy_item(index, QString::number(month) + QStringLiteral("月"), 0, 1, month);
  } else if (depth == 3) {
    tree.remove_children(index);
    // A month item holds only its own number; the year comes from its parent.
    const int year = tree.item_number(tree.item_parent(index));
    const int month = tree.item_number(index);
    for (const QString& leaf : month_leaves(db, kind, organisation, year, month, &read))
      tree.append_item(index, leaf, 0, 1);
  }
  return read;
}

// ---------------------------------------------------------------- lookup lists

bool reload_lookup(platform::ComboBox& combo, const platform::Database& db, int category) {
  // The choice is remembered by its id, since its position may differ in the new list.
  const int chosen = combo.current_index() >= 0 ? combo.current_value() : -1;
  bool read = false;
  const std::vector<catalogue::LookupValue> values = catalogue::lookup_values(db, category, &read);
  // A failed read leaves the list as it was: its values are those last read.
  if (!read) return false;
  combo.combo_clear();
  int keep = -1;
  for (const catalogue::LookupValue& v : values) {
    const int index = combo.add_item(v.text, v.id);
    if (v.id == chosen) keep = index;
  }
  // Still -1 when the chosen value is gone, which leaves nothing chosen rather than another value.
  combo.set_current_index(keep);
  return true;
}

void drop_down(platform::ComboBox& combo) {
  combo.setFocus();
  combo.showPopup();
}

void open_lookup_editor(int category, QWidget* parent, const std::function<void()>& open_window) {
  if (!core::check_right(core::rights::kLookupFields, parent)) return;
  // Category and opener are handed over through the shared catalogue values, so they must be set
  // before the window opens.
  catalogue::catalogue_values().lookup_category = category;
  catalogue::catalogue_values().lookup_opener = catalogue::kLookupOpenerMain;
  if (open_window) open_window();
}

}  // namespace issuing
