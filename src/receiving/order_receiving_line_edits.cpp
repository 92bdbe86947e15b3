// The order receiving window's lines as typed: the entry boxes written into the grid, a column
// filled at once, the cells whose quantity and price are saved to the order, and lines moved.
#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <map>

#include "core/message_titles.h"
#include "core/page_helpers.h"
#include "core/read_failures.h"
#include "core/write_failures.h"
#include "platform/combo.h"
#include "platform/date_box.h"
#include "platform/entered_price.h"
#include "platform/grid.h"
#include "platform/millionths_total.h"
#include "platform/texts.h"
#include "receiving/order_receiving_data.h"
#include "receiving/order_receiving_parts.h"
#include "receiving/order_receiving_window.h"
#include "receiving/receipt_data.h"

namespace receiving {

using namespace order_receiving_parts;

namespace {

using platform::without_blanks;

// Carries typed values from the entry boxes and cells into the grid, and writes quantities, prices
// and line positions on to the order's lines at once. Invoice, batch, expiry and storage place
// stay in the grid until receiving. Changes to the lines withdraw the check result through
// lines_changed, because confirm_batch_receiving relies on it. stored_cells_ keeps the last saved
// texts and listed_prices_ the prices behind the cells, so a failed save can be undone before the
// lines are read again. Row 0 holds the captions, so lines run from 1 to row_count() - 1.
constexpr int kWhite = 0xFFFFFF;

// Starts below the caption row, so a grid without lines stays untouched. An empty text clears the
// column, typed values included.
void fill_column(platform::Grid& g, int column, const QString& text) {
  for (int r = 1; r < g.row_count(); ++r) g.put_cell(r, column, text);
}

}  // namespace

// The captions are row 0, so a current row of 0 is no line. current_row() may be used as a line
// only after this holds.
bool OrderReceivingWindow::has_data_cell() const {
  const platform::Grid& g = *高级表格_订单转入库;
  return g.current_row() >= 1 && g.current_column() >= 0 && g.row_count() > 1;
}

// confirm_batch_receiving refuses while this flag is false, so code that alters a line's values
// has to call this, or the lines would be received on an outdated check.
void OrderReceivingWindow::lines_changed() { order_lines_checked_ = false; }

// Stays on the current line and changes only the column; without a current line it goes to row 1.
void OrderReceivingWindow::select_entry_column(int column) {
  platform::Grid& g = *高级表格_订单转入库;
  g.select_cell(has_data_cell() ? g.current_row() : 1, column);
}

// Copies the box only while the current cell is in the given column, so the text cannot land in
// another column. Otherwise it shows the refusal, and neither the grid nor the check result
// changes.
void OrderReceivingWindow::mirror_box_to_grid(QLineEdit* box, int column, const QString& refusal) {
  platform::Grid& g = *高级表格_订单转入库;
  if (g.current_column() == column && g.current_row() >= 1) {
    g.put_cell(g.current_row(), column, without_blanks(box->text()));
    lines_changed();
  } else {
    tell(refusal, platform::kIconError, core::kTipTitle, this);
  }
}

void OrderReceivingWindow::mirror_invoice_to_grid() {
  mirror_box_to_grid(编辑框_发票号, kColInvoice,
                     QStringLiteral("软件检测到你的输入焦点没有在发票列中，请选择发票列中的单元格,你也可以在单元格中直接"
                                    "编辑输入!"));
}

void OrderReceivingWindow::mirror_batch_to_grid() {
  mirror_box_to_grid(编辑框_试剂批号, kColBatch,
                     QStringLiteral("软件检测到你的输入焦点没有在试剂批号列中，请选择试剂批号列中的单元格，你也可以在单元"
                                    "格中直接编辑输入!"));
}

void OrderReceivingWindow::put_expiry_in_grid() {
  platform::Grid& g = *高级表格_订单转入库;
  if (g.current_column() == kColExpiry && g.current_row() >= 1) {
    // A box without a date leaves the cell as it was, whereas fill_expiry_column clears its column
    // then. The check result is withdrawn in both cases.
    if (const auto d = 日期框_有效期->date()) g.put_cell(g.current_row(), kColExpiry, platform::chinese_date_text(*d));
    lines_changed();
  } else {
    tell(QStringLiteral("软件检测到你的输入焦点没有在有效期列中，请选择有效期中的单元格,你也可以在单元格中直接编辑输入,"
                        "格式为:20150501."),
         platform::kIconError, core::kTipTitle, this);
  }
}

// Writes to the current line whichever column is selected, unlike the invoice, batch and expiry
// boxes. Without a current line it only selects the place cell of row 1, and a second call is
// needed to write.
void OrderReceivingWindow::put_storage_place_in_row() {
  platform::Grid& g = *高级表格_订单转入库;
  if (!has_data_cell()) {
    g.select_cell(1, kColPlace);
    return;
  }
  g.put_cell(g.current_row(), kColPlace, 组合框_存放地点->currentText());
  lines_changed();
}

void OrderReceivingWindow::fill_invoice_column() {
  fill_column(*高级表格_订单转入库, kColInvoice, without_blanks(编辑框_发票号->text()));
  lines_changed();
}

void OrderReceivingWindow::fill_batch_column() {
  fill_column(*高级表格_订单转入库, kColBatch, without_blanks(编辑框_试剂批号->text()));
  lines_changed();
}

void OrderReceivingWindow::fill_expiry_column() {
  const auto d = 日期框_有效期->date();
  fill_column(*高级表格_订单转入库, kColExpiry, d ? platform::chinese_date_text(*d) : QString());
  lines_changed();
}

void OrderReceivingWindow::fill_storage_place_column() {
  // Takes the chosen list item, not the text standing in the box; an index below 0 means nothing
  // is chosen and clears the column.
  const int chosen = 组合框_存放地点->current_index();
  fill_column(*高级表格_订单转入库, kColPlace, chosen >= 0 ? 组合框_存放地点->item_text(chosen) : QString());
  lines_changed();
}

// Ticking replaces each line's batch and expiry with those of its reagent's latest receipt, and
// unticking empties both columns, so typed values go either way. Received lines are left as they
// are.
void OrderReceivingWindow::toggle_last_batch_and_expiry() {
  platform::Grid& g = *高级表格_订单转入库;
  lines_changed();
  if (tab_state() == OrderState::Received) return;
  if (!选择框_调用上次批号和有效期->isChecked()) {
    fill_column(g, kColBatch, QString());
    fill_column(g, kColExpiry, QString());
    return;
  }
  if (shown_order_.isEmpty()) return;
  // One read of the order's lines gives every reagent's latest receipt.
  std::map<qint64, OrderLineRow> by_line;
  bool read = false;
  for (OrderLineRow& l : order_lines_of_state(外部数据库1, shown_order_, tab_state(), &read)) by_line[l.line_id] = l;
  // The lines keep what they show rather than lose it to a read that failed.
  if (!read) return read_failures_.report();
  // The pointers refer into by_line, which must stay unchanged while they are used. Two lines of
  // one reagent share an entry, where the higher line id wins; both carry the same latest receipt,
  // so it does not matter which.
  std::map<qint64, const OrderLineRow*> by_reagent;
  for (const auto& [id, l] : by_line) by_reagent[l.reagent_id] = &l;
  for (int r = 1; r < g.row_count(); ++r) {
    const auto it = by_reagent.find(g.cell_text(r, kColReagentId).toLongLong());
    // Tests for null rather than empty: a receipt whose batch is an empty but not null text still
    // counts and brings its expiry along. A reagent without a receipt gets both cells cleared.
    const bool known = it != by_reagent.end() && !it->second->last_batch.isNull();
    g.put_cell(r, kColBatch, known ? it->second->last_batch : QString());
    g.put_cell(r, kColExpiry,
               known && it->second->last_expiry.isValid() ? platform::chinese_date_time_text(it->second->last_expiry)
                                                          : QString());
  }
}

// Works from the grid to the box: the box follows the current line's place, and no cell is
// written, so the check result stands. The choices are read anew only when the place column is
// current.
void OrderReceivingWindow::sync_order_grid_storage_place() {
  platform::Grid& g = *高级表格_订单转入库;
  if (!has_data_cell()) return;
  if (g.current_column() == kColPlace) {
    QStringList places;
    bool read = false;
    for (const ListItem& item : storage_places(外部数据库1, &read)) places << item.text;
    // A failed read keeps the choices the column had.
    if (read)
      g.set_column_choices(kColPlace, places);
    else
      read_failures_.report();
  }
  const QString place = g.cell_text(g.current_row(), kColPlace);
  for (int i = 0; i < 组合框_存放地点->count(); ++i) {
    // The cell needs to be only the beginning of an item, ignoring case, and the first such item
    // wins. Without a match the box keeps its choice.
    if (组合框_存放地点->item_text(i).startsWith(place, Qt::CaseInsensitive)) {
      组合框_存放地点->set_current_index(i);
      break;
    }
  }
}

void OrderReceivingWindow::open_order_cell_for_edit() {
  platform::Grid& g = *高级表格_订单转入库;
  // Closed before the tests, so that each early return below leaves the grid locked even if an
  // earlier edit had opened it.
  g.set_editable(false);
  if (tab_state() == OrderState::Received) {
    tell(QStringLiteral("已入库的订单信息不能修改！"), platform::kIconWarning, core::kTipTitle, this);
    return;
  }
  const int column = g.current_column();
  static const QList<int> kSystemColumns = {kColName, kColSpec,  kColMaker,      kColUnit,  kColAmount,
                                            kColReagentId, kColMakerId, kColSupplierId, kColLineId};
  // receive_order_lines takes the line, reagent, maker and supplier ids from these cells, so a
  // typed id would book something else; the amount is worked out from quantity and price.
  if (kSystemColumns.contains(column)) {
    tell(QStringLiteral("〖") + g.cell_text(0, column) + QStringLiteral("〗列由系统生成,不能编辑修改。"),
         platform::kIconError, core::kInformationTitle, this);
    return;
  }
  if (!has_data_cell()) return;
  // The cell opens for this edit only: another double click asks again.
  g.editItem(g.item(g.current_row() - 1, column));
}

// Finishes an edit of the given row, which need not be the current one. Quantity and price go to
// the order line at once; the expiry is only put into its standard form. A failed save leaves
// through cell_not_saved, which restores the cells and updates the summary itself.
void OrderReceivingWindow::apply_order_cell_edit(int row, int column) {
  platform::Grid& g = *高级表格_订单转入库;
  if (row < 1 || row >= g.row_count()) return;
  lines_changed();
  // Takes away the marks check_order_lines painted, since they belong to a check that no longer
  // counts.
  g.range_back_colour(1, 2, g.row_count() - 1, g.column_count() - 1, kWhite);
  const qint64 line_id = g.cell_text(row, kColLineId).toLongLong();
  // Reads both cells when it is called, so it has to run after the edited cell has its final text
  // and before remember_stored_cells copies the amount.
  const auto amount = [&] {
    g.put_cell(row, kColAmount,
               platform::amount_text(platform::to_number(g.cell_text(row, kColQuantity)) * line_price(row)));
  };
  if (column == kColExpiry) {
    const QDateTime d = expiry_of(g.cell_text(row, kColExpiry));
    if (platform::is_no_date(d)) {
      // Keeps Enter from leaving the invalid cell; handle_order_grid_keys sets the user's chosen
      // move again at the next key.
      g.set_enter_move(platform::Grid::kEnterStays);
      tell(QStringLiteral("你输入的有效期时间值非法，请重新输入！"), platform::kIconError, core::kTipTitleShort, this);
      g.select_cell(row, kColExpiry);
      return;
    }
    g.put_cell(row, kColExpiry, platform::chinese_date_text(d.date()));
  } else if (column == kColQuantity) {
    amount();
    bool number = false;
    const double quantity = g.cell_text(row, kColQuantity).trimmed().toDouble(&number);
    // Only text that is a number as a whole reaches the order line. Other text stays in the cell
    // but is not remembered as stored, so a later failed save brings back the last saved quantity.
    if (number && !set_order_line_arrival(外部数据库1, line_id, quantity))
      return cell_not_saved(row, QStringLiteral("到货数量"));
    if (number) remember_stored_cells(row);
  } else if (column == kColPrice) {
    // Taken before the cell is rewritten: this value, not the reformatted text, goes to the order
    // line and becomes the listed price. The listed price changes only after the save succeeded.
    const double price = line_price(row);
    g.put_cell(row, kColPrice, platform::amount_text(price));
    amount();
    if (!set_order_line_price(外部数据库1, line_id, price)) return cell_not_saved(row, QStringLiteral("单价"));
    listed_prices_[line_id] = price;
    remember_stored_cells(row);
  }
  update_order_summary();
}

std::optional<double> OrderReceivingWindow::listed_price(int row) const {
  const auto listed = listed_prices_.find(高级表格_订单转入库->cell_text(row, kColLineId).toLongLong());
  return listed == listed_prices_.end() ? std::nullopt : std::optional(listed->second);
}

// While the cell still shows the listed price to the fen, the listed price counts with all its
// digits; otherwise the typed text counts. With 1.234 listed and "1.23" shown, 1000 pieces come to
// 1234 and not 1230.
double OrderReceivingWindow::line_price(int row) const {
  const QString shown = 高级表格_订单转入库->cell_text(row, kColPrice);
  return platform::entered_price_shown(shown, listed_price(row)).value_or(platform::to_number(shown));
}

std::optional<double> OrderReceivingWindow::order_total() const {
  // The amounts the slip will save, not the rounded cells: the total the purchase page shows.
  const platform::Grid& g = *高级表格_订单转入库;
  platform::MillionthsTotal total;
  for (int r = 1; r < g.row_count(); ++r) total.add_value(platform::to_number(g.cell_text(r, kColQuantity)), line_price(r));
  return total.yuan();
}

// The order quantity, price, amount is the one cell_not_saved reads back. Call it only when the
// cells show what the database holds, or a failed save would restore a value never stored.
void OrderReceivingWindow::remember_stored_cells(int row) {
  const platform::Grid& g = *高级表格_订单转入库;
  stored_cells_[g.cell_text(row, kColLineId).toLongLong()] = {
      g.cell_text(row, kColQuantity), g.cell_text(row, kColPrice), g.cell_text(row, kColAmount)};
}

void OrderReceivingWindow::cell_not_saved(int row, const QString& what) {
  // What was typed goes at once, not when the server answers again: a cut cable takes seconds.
  platform::Grid& g = *高级表格_订单转入库;
  const auto stored = stored_cells_.find(g.cell_text(row, kColLineId).toLongLong());
  // A line without remembered texts keeps what was typed until the lines are read again below.
  if (stored != stored_cells_.end() && stored->second.size() == 3) {
    g.put_cell(row, kColQuantity, stored->second[0]);
    g.put_cell(row, kColPrice, stored->second[1]);
    g.put_cell(row, kColAmount, stored->second[2]);
  }
  update_order_summary();
  core::say_write_failure(外部数据库1,
                          QStringLiteral("试剂[") + 高级表格_订单转入库->cell_text(row, kColName) +
                              QStringLiteral("]的") + what + QStringLiteral("保存失败！"),
                          platform::kIconError, core::kTipTitle, this,
                          QStringLiteral("采购订单[") + shown_order_ + QStringLiteral("]"));
  // The cells and the caption show what is stored, as soon as the server answers.
  cells_read_again_.start([this, order = shown_order_] { return show_stored_lines(order); });
  // Tries at once; a read that fails returns false and leaves the task to be tried again. The
  // order number was copied into the task, so choosing another order meanwhile ends it without
  // touching the new order's lines.
  cells_read_again_.run_now();
}

void OrderReceivingWindow::handle_order_grid_keys(int key) {
  platform::Grid& g = *高级表格_订单转入库;
  if (单选框_下一列->isChecked())
    g.set_enter_move(platform::Grid::kEnterNextColumn);
  else if (单选框_下一行->isChecked())
    g.set_enter_move(platform::Grid::kEnterNextRow);
  if (platform::is_enter_key(key) && g.current_column() == kColQuantity) g.select_cell(g.current_row() + 1, kColSupplier);
}

// Swaps the line with its neighbour in the grid first and stores the exchange afterwards; step is
// -1 for up and 1 for down. Only a stored move withdraws the check result.
void OrderReceivingWindow::move_line(int step) {
  platform::Grid& g = *高级表格_订单转入库;
  const bool up = step < 0;
  if (!has_data_cell()) {
    tell(QStringLiteral("请选择要移动的试剂信息!"), platform::kIconInformation,
         up ? core::kTipTitleShort : core::kTipTitle, this);
    return;
  }
  const int row = g.current_row();
  const int other = row + step;
  if (other < 1 || other >= g.row_count()) {
    tell(QStringLiteral("〖") + g.cell_text(row, kColName) +
             (up ? QStringLiteral("〗为第一条记录,不能进行上移操作!") : QStringLiteral("〗为最后一条记录,不能进行下移操作!")),
         platform::kIconInformation, core::kTipTitle, this);
    return;
  }
  core::swap_grid_rows(g, row, other);
  g.select_cell(other, g.current_column());
  const QString name = g.cell_text(other, kColName);
  // Ids and positions are read after the swap, because each line is passed with its new position.
  // If A stood at 10 and B at 20, moving A down passes A with 20 and B with 10, and nothing is
  // written unless both still stand where the window read them.
  if (!set_order_line_sequences(外部数据库1, g.cell_text(other, kColLineId).toLongLong(),
                                g.cell_text(other, kColSequence).toLongLong(), g.cell_text(row, kColLineId).toLongLong(),
                                g.cell_text(row, kColSequence).toLongLong())) {
    // Not stored: the lines show where they are stored, unless the answer was lost.
    if (!core::outcome_unknown(外部数据库1)) {
      // Swapped back before reading, so the former order shows even if that read fails. After a
      // lost answer the exchange may have been stored, so the swapped lines stay.
      core::swap_grid_rows(g, row, other);
      g.select_cell(row, g.current_column());
      show_lines_in_stored_order();
    }
    core::say_write_failure(外部数据库1,
                            QStringLiteral("〖") + name +
                                QStringLiteral("〗的位置没有保存，订单试剂已被其他工作站移动或删除！"),
                            platform::kIconWarning, core::kTipTitle, this,
                            QStringLiteral("采购订单[") + shown_order_ + QStringLiteral("]"));
    return;
  }
  lines_changed();
}

// Puts the grid's lines into the stored order without losing typed cells: only the running number
// and the position are renewed. Returns false, with the grid unchanged, when the read fails.
bool OrderReceivingWindow::show_lines_in_stored_order() {
  bool read = false;
  const std::vector<OrderLineRow> open = order_lines_of_state(外部数据库1, shown_order_, OrderState::Open, &read);
  if (!read) {
    read_failures_.report();
    return false;
  }
  platform::Grid& g = *高级表格_订单转入库;
  const qint64 current = g.current_row() >= 1 ? g.cell_text(g.current_row(), kColLineId).toLongLong() : 0;
  const int column = g.current_column();
  // A full copy is needed because rows are overwritten from the top; without it, writing row 1
  // could destroy cells that belong further down.
  std::map<qint64, QStringList> shown;  // each line's cells as the grid holds them
  for (int r = 1; r < g.row_count(); ++r) {
    QStringList cells;
    for (int c = 0; c < g.column_count(); ++c) cells << g.cell_text(r, c);
    shown[cells[kColLineId].toLongLong()] = cells;
  }
  int row = 1, current_row = 0;
  for (const OrderLineRow& l : open) {
    const auto line = shown.find(l.line_id);
    // A line the grid does not hold, such as one added meanwhile, is passed over, as there are no
    // cells to show for it.
    if (line == shown.end()) continue;
    QStringList& cells = line->second;
    cells[kColNumber] = QString::number(row);
    cells[kColSequence] = QString::number(l.sequence);
    for (int c = 0; c < cells.size(); ++c) g.put_cell(row, c, cells[c]);
    if (l.line_id == current) current_row = row;
    ++row;
  }
  // row is now one past the last line written. With four lines of which one was deleted, rows 1 to
  // 3 are filled, row is 4, and the left-over fifth grid row goes.
  g.set_row_count(row);  // lines gone leave
  // The selection follows the line by its id, not its row number; if that line is gone, no cell is
  // selected here.
  if (current_row > 0) g.select_cell(current_row, column);
  update_order_summary();
  return true;
}

void OrderReceivingWindow::move_receiving_order_line_up() { move_line(-1); }
void OrderReceivingWindow::move_receiving_order_line_down() { move_line(1); }

}  // namespace receiving
