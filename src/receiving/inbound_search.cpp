// The receiving page's reagent search: the search grid filled from the typed name, the chosen
// supplier or group, and the reagent picked from it for the entry fields.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <algorithm>
#include <memory>

#include "core/connection.h"
#include "core/page_helpers.h"
#include "core/read_failures.h"
#include "platform/colours.h"
#include "platform/combo.h"
#include "platform/desktop.h"
#include "platform/gbk.h"
#include "platform/grid.h"
#include "platform/texts.h"
#include "receiving/inbound_page.h"
#include "receiving/inbound_page_parts.h"
#include "receiving/receipt_data.h"
#include "receiving/recorder_files.h"

namespace receiving {

using namespace inbound_page_parts;

namespace {
using platform::half_width;
using platform::without_blanks;

// Eleven widths in the order of the headers below; the two zeros belong to the key columns 试剂ID
// and 厂家ID.
const QString kSearchDefaultWidths = QStringLiteral("38,68,113,71,71,64,74,198,138,0,0");
const QStringList kSearchHeaders = {
    QStringLiteral("序号"),     QStringLiteral("拼音代码"), QStringLiteral("试剂名称"), QStringLiteral("条形码"),
    QStringLiteral("规格"),     QStringLiteral("单位"),     QStringLiteral("组别"),     QStringLiteral("批准文号"),
    QStringLiteral("生产厂家"), QStringLiteral("试剂ID"),   QStringLiteral("厂家ID")};

}  // namespace

// Leaves the grid with its header row alone, so that hits can be appended from row 1. Column count
// and widths are set on the first call; loading them for each search could undo a width the user
// has dragged since.
void InboundPage::prepare_inbound_search_grid() {
  if (!search_grid_ready_) {
    高级表格_检索->set_column_count(kSearchHeaders.size());
    core::load_column_widths(*高级表格_检索, kSearchListKey, kSearchDefaultWidths);
    search_grid_ready_ = true;
  }
  高级表格_检索->set_row_count(1);
  for (int c = 0; c < kSearchHeaders.size(); ++c) 高级表格_检索->put_cell(0, c, kSearchHeaders[c]);
  core::hide_key_columns(*高级表格_检索);
  core::mark_reagent_columns(*高级表格_检索);
}

// Moves the hits into shared storage that the row callback holds too, so they stay alive for rows
// built after this call has returned. The count is taken before the move, as the emptied object
// cannot give it any more.
void InboundPage::fill_inbound_search_grid(FoundReagents hits) {
  const int count = hits.size();
  // The header is left out, so numbering goes on from the rows already listed: with the header
  // alone this is 0 and the first hit gets number 1.
  const int before = 高级表格_检索->row_count() - 1;
  // A keystroke may find thousands: rows become texts only when shown or read.
  auto found = std::make_shared<const FoundReagents>(std::move(hits));
  高级表格_检索->append_rows(count, [found, before](int i, platform::GridRow& row) {
    // The texts' columns: reagent key, pinyin code .. maker name, maker key; a reagent gone is an
    // empty row.
    static const platform::TextTable kGone;
    const platform::BlockTexts::Place place = found->row(i);
    const platform::TextTable& t = place.table ? *place.table : kGone;
    const int r = place.row;
    // The order must be that of kSearchHeaders. The source has the reagent key in column 0 and the
    // maker key in 9; both go to the end here.
    row.texts = {QString::number(before + i + 1),
                 t.text(r, 1),
                 t.text(r, 2),
                 t.text(r, 3),
                 t.text(r, 4),
                 t.text(r, 5),
                 t.text(r, 6),
                 t.text(r, 7),
                 t.text(r, 8),
                 t.text(r, 0),
                 t.text(r, 9)};
  });
  show_search_count(count);
}

void InboundPage::show_search_count(int count) {
  标签_试剂信息->setText(QStringLiteral(" 检索到含有[") + 编辑框_试剂名称拼音->text() + QStringLiteral("]的试剂信共有") +
                         QString::number(count) + QStringLiteral("条。"));
}

// The first character, after blanks are removed and wide forms narrowed, picks the one column to
// search: 0x80 and above the name, a digit the barcode, a letter the pinyin code. An empty box
// picks no column and is searched without a text.
void InboundPage::search_inbound_reagents() {
  prepare_inbound_search_grid();
  编辑框_试剂名称->clear();
  const QString typed = 编辑框_试剂名称拼音->text();
  const QString p = without_blanks(typed);
  const QString h = half_width(p);

  ReagentSearch search;
  search.text = p;
  int exact_column = -1;
  if (!h.isEmpty()) {
    const ushort first = h.at(0).unicode();
    if (first >= 0x80) {
      search.column = SearchColumn::Name;
      exact_column = kColName;
    } else if (first >= '0' && first <= '9') {
      search.column = SearchColumn::Barcode;
      exact_column = kColBarcode;
    } else if (first >= 'A' && first <= 'z') {
      search.column = SearchColumn::PinyinCode;
      exact_column = kColPinyin;
    } else {
      show_search_count(0);  // a sign first: nothing to search for
      return;
    }
  }
  const bool restricted = 选择框_限定->isChecked();
  if (restricted) {
    const int index = 组合框_供应商->current_index();
    // No supplier selected is passed on as -1. The period reaches one year back here, but two
    // years in list_supplier_reagents.
    search.received_from =
        SupplierPeriod{index >= 0 ? 组合框_供应商->item_value(index) : -1, today().addYears(-1), today()};
  }
  if (search.column == SearchColumn::Barcode) {
    // A whole barcode is looked up by equality; parts of one only among the supplier's reagents.
    search.exact = platform::gbk_length(h) == 13;
    // Twelve digits with the box unticked end here with a count of 0 and no database read; with it
    // ticked they are searched as a part.
    if (!search.exact && !restricted) {
      show_search_count(0);
      return;
    }
  }
  bool read = true;
  fill_inbound_search_grid(find_reagents(frame_.database(), search, &read));
  if (!read) {
    core::report_read_failure(frame_.database(), window());
    return;
  }
  if (exact_column < 0) return;
  const int reagents = 高级表格_检索->row_count() - 1;
  // Compared with the text as typed, not with p: a barcode typed with a blank inside still finds
  // its reagent but is not selected.
  if (reagents == 1 && 高级表格_检索->cell_text(1, exact_column) == typed) {
    高级表格_检索->select_cell(1, exact_column);
  } else if (search.column == SearchColumn::Name && !restricted && reagents <= 1) {
    // Replaces the count caption that filling has just set, when a name found nothing or one
    // reagent whose name is not exactly the typed text.
    标签_试剂信息->setText(QStringLiteral("试剂名称含有〖") + p + QStringLiteral("〗的试剂共有") + QString::number(reagents) +
                           QStringLiteral("条试剂信息，选择试剂信息编辑可以增加试剂信息。"));
  }
}

// Lists by supplier and period without a search text, and does nothing while the box is unticked.
// The caption is written after filling, because filling writes its own.
void InboundPage::list_supplier_reagents() {
  if (!选择框_限定->isChecked()) return;
  prepare_inbound_search_grid();
  const int index = 组合框_供应商->current_index();
  ReagentSearch search;
  search.received_from =
      SupplierPeriod{index >= 0 ? 组合框_供应商->item_value(index) : -1, today().addYears(-2), today()};
  bool read = false;
  FoundReagents hits = find_reagents(frame_.database(), search, &read);
  const int found = hits.size();
  fill_inbound_search_grid(std::move(hits));
  标签_试剂信息->setText(QStringLiteral("供应商为〖") + 组合框_供应商->item_text(index) + QStringLiteral("〗的试剂信息共") +
                         QString::number(found) + QStringLiteral("条。"));
  if (!read) core::report_read_failure(frame_.database(), window());
}

void InboundPage::show_inbound_group_list() {
  列表框_显示组别->raise();
  列表框_显示组别->show();
  列表框_显示组别->clear();
  bool read = false;
  列表框_显示组别->addItems(reagent_groups(frame_.database(), &read));
  if (!read) core::report_read_failure(frame_.database(), window());
}

void InboundPage::list_group_reagents() {
  QListWidgetItem* item = 列表框_显示组别->currentItem();
  if (!列表框_显示组别->isVisible() || !item) return;
  const QString group = item->text();
  列表框_显示组别->hide();
  列表框_显示组别->lower();
  prepare_inbound_search_grid();
  bool read = false;
  FoundReagents hits = find_reagents_of_group(frame_.database(), group, &read);
  const int found = hits.size();
  fill_inbound_search_grid(std::move(hits));
  标签_试剂信息->setText(QStringLiteral(" ") + group + QStringLiteral("共有") + QString::number(found) +
                         QStringLiteral("试剂记录。"));
  if (!read) core::report_read_failure(frame_.database(), window());
}

// Returns true when the key was dealt with here. Enter on a blank text, or on one that starts with
// a sign, is swallowed and leaves the focus alone.
bool InboundPage::handle_inbound_search_keys(int key) {
  if (key == Qt::Key_Up) {
    编辑框_发票号->setFocus();
    return true;
  }
  if (key == Qt::Key_Down) {
    编辑框_试剂批号->setFocus();
    return true;
  }
  if (!is_enter(key)) return false;
  const QString typed = 编辑框_试剂名称拼音->text();
  const QString t = without_blanks(typed);
  if (t.isEmpty()) return true;
  const ushort first = t.at(0).unicode();
  int column = -1;
  if (first >= 0x80)
    column = kColName;
  else if (first >= 'A' && first <= 'z')
    column = kColPinyin;
  else if (first >= '0' && first <= '9')
    column = kColBarcode;
  if (column < 0) return true;
  // A single hit needs no loop, since the search has already selected it if it equals the typed
  // text. Among several, the first equal row is selected and the batch box is not entered.
  if (高级表格_检索->row_count() - 1 >= 2) {
    for (int row = 1; row < 高级表格_检索->row_count(); ++row) {
      if (高级表格_检索->cell_text(row, column) == typed) {
        高级表格_检索->select_cell(row, kColPinyin);
        return true;
      }
    }
  }
  编辑框_试剂批号->setFocus();
  return true;
}

// Clearing a QLineEdit that is already empty emits no change signal, so that case calls the search
// directly; otherwise old hits would stay listed.
void InboundPage::clear_inbound_search() {
  reset_entry_highlights();
  编辑框_试剂名称->clear();
  // Emptying the box runs the search; an empty box is searched all the same.
  if (编辑框_试剂名称拼音->text().isEmpty())
    search_inbound_reagents();
  else
    编辑框_试剂名称拼音->clear();
  platform::set_entry_background(*编辑框_试剂名称拼音, platform::kEntryHighlight);
}

// Date, supplier position counted from 1, then 01: the third supplier gives the eight date digits
// followed by 301. With no supplier selected the index is -1 and the middle part is 0.
QString InboundPage::default_invoice_number() const {
  return today().toString(QStringLiteral("yyyyMMdd")) + QString::number(组合框_供应商->current_index() + 1) +
         QStringLiteral("01");
}

void InboundPage::choose_inbound_supplier() {
  编辑框_发票号->setText(default_invoice_number());
  list_supplier_reagents();
  // Focus is set after listing, so that it ends in the invoice box with the proposed number
  // selected, ready to be typed over.
  编辑框_发票号->setFocus();
  编辑框_发票号->selectAll();
  编辑框_温度记录路径->setText(kRecorderPrompt);
}

void InboundPage::pick_inbound_reagent() {
  const int row = 高级表格_检索->current_row();
  if (高级表格_检索->row_count() < 2 || row < 1) return;
  编辑框_包装单位->setText(高级表格_检索->cell_text(row, kColUnit));
  编辑框_试剂名称->setText(高级表格_检索->cell_text(row, kColName));
  编辑框_试剂名称->setCursorPosition(0);  // a long name shows its start
  bool read = true;
  const auto latest =
      latest_receipt(frame_.database(), 高级表格_检索->cell_text(row, kColReagentId).toLongLong(), &read);
  if (!read) core::report_read_failure(frame_.database(), window());
  // Without a latest receipt the price is emptied, so that the price of the previous pick does not
  // remain; the storage place is left as it was.
  编辑框_单价->setText(latest ? platform::number_text(latest->price) : QString());
  if (latest && !latest->storage_place.isEmpty()) 组合框_存放地点->select_text(latest->storage_place);
  编辑框_试剂批号->setFocus();
}

}  // namespace receiving
