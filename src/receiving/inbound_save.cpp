// The receiving page's save: the entry fields checked and stored as a line of the slip.
#include <QCheckBox>
#include <QLineEdit>

#include "core/message_titles.h"
#include "core/permissions.h"
#include "core/session.h"
#include "core/write_failures.h"
#include "platform/combo.h"
#include "platform/date_box.h"
#include "platform/desktop.h"
#include "platform/grid.h"
#include "platform/texts.h"
#include "receiving/inbound_checks.h"
#include "receiving/inbound_page.h"
#include "receiving/inbound_page_parts.h"
#include "receiving/receipt_data.h"
#include "receiving/recorder_files.h"

namespace receiving {

using namespace inbound_page_parts;

namespace {
using platform::without_blanks;

const QString& kTitle = core::kTipTitle;

}  // namespace

// Shows one outcome of the save with an OK button, the caller choosing only the icon. Refusals
// from the entry check don't come through here, because they carry a title of their own.
void InboundPage::save_message(const QString& text, int icon) {
  platform::desktop().message(text, icon | platform::kOk, kTitle, window());
}

// Plain boxes just get the focus, while the supplier and storage place go through drop_down, since
// they are chosen from a list. None leaves the focus where it is.
void InboundPage::focus_field(InboundField field) {
  switch (field) {
    case InboundField::None: break;
    case InboundField::Supplier: drop_down(组合框_供应商); break;
    case InboundField::Invoice: 编辑框_发票号->setFocus(); break;
    case InboundField::ReagentSearch: 编辑框_试剂名称拼音->setFocus(); break;
    case InboundField::Batch: 编辑框_试剂批号->setFocus(); break;
    case InboundField::Expiry: 编辑框_有效期->setFocus(); break;
    case InboundField::StoragePlace: drop_down(组合框_存放地点); break;
    case InboundField::Quantity: 编辑框_数量->setFocus(); break;
    case InboundField::Price: 编辑框_单价->setFocus(); break;
  }
}

// Runs in a fixed order: permission, entry check, conversion, write, then one branch per outcome.
// Each early return leaves the quantity, price, name and batch boxes uncleared by this method, so
// the user can correct or retry; only a successful save empties them.
void InboundPage::save_inbound() {
  if (!core::check_right(core::rights::kReceiving, window())) return;

  const int row = 高级表格_检索->current_row();
  const int place = chosen_storage_place();
  InboundEntry entry;
  // Row 0 doesn't count as a pick. With a row_count of 4, rows 1 to 3 pass, and the cell reads
  // further down rely on this.
  entry.reagent_picked = row >= 1 && row < 高级表格_检索->row_count();
  entry.supplier_chosen = 组合框_供应商->current_index() >= 0;
  entry.invoice_number = 编辑框_发票号->text();
  entry.reagent_name = 编辑框_试剂名称->text();
  entry.batch_required = 选择框_必输批号->isChecked();
  entry.batch = 编辑框_试剂批号->text();
  entry.refuse_expired = 选择框_限定过期入库->isChecked();
  entry.expiry_text = 编辑框_有效期->text();
  entry.unit = 编辑框_包装单位->text();
  entry.storage_place_chosen = place >= 0;
  entry.quantity_text = 编辑框_数量->text();
  entry.price_text = 编辑框_单价->text();
  // Has to come before the conversions and before the row and place are used as indexes, as
  // nothing below checks them again.
  if (const auto refusal = validate_inbound_entry(entry, platform::desktop().now())) {
    platform::desktop().message(refusal->text, refusal->icon, refusal->title, window());
    focus_field(refusal->field);
    return;
  }
  // Refers to the copy held in entry, so the messages keep the name even after the search is
  // listed again.
  const QString& name = entry.reagent_name;
  const QDateTime expiry = platform::to_date_time(entry.expiry_text);
  const double quantity = platform::to_number(entry.quantity_text);
  const double price = platform::to_number(entry.price_text);

  ReceiptLine line;
  line.slip_number = 编辑框_入库单号->text();
  line.invoice_number = 编辑框_发票号->text();
  // An empty date box falls back to today.
  line.receiving_date = 日期框_入库时间->date().value_or(today());
  line.reagent_id = 高级表格_检索->cell_text(row, kColReagentId).toLongLong();
  line.maker_id = 高级表格_检索->cell_text(row, kColMakerId);
  line.maker_name = 高级表格_检索->cell_text(row, kColMakerName);
  line.batch = 编辑框_试剂批号->text();
  line.expiry = expiry.date();
  line.quantity = quantity;
  line.price = price;
  line.supplier_id = 组合框_供应商->current_value();
  line.operator_id = core::session().current_user_id.toLongLong();
  line.storage_place = 组合框_存放地点->item_text(place);
  line.supplier_name = 组合框_供应商->item_text(组合框_供应商->current_index());
  line.outer_package = 组合框_外包装->currentText();
  line.inner_package = 组合框_内包装->currentText();
  line.acceptance = 组合框_验收情况->currentText();
  line.highest_temperature = 编辑框_最高温->text();
  line.lowest_temperature = 编辑框_最低温->text();
  const QString recorder = 编辑框_温度记录路径->text();
  // The box can hold its prompt instead of a path. Blanks are ignored only for the comparison, so
  // a real path is stored exactly as shown and the prompt is stored as empty.
  line.recorder_file = without_blanks(recorder) == kRecorderPrompt ? QString() : recorder;
  // Uses the quantity as typed, not the converted number: name A, quantity 5 and unit 盒 give
  // 入库[A]5盒.
  const QString log_event =
      QStringLiteral("入库[") + name + QStringLiteral("]") + 编辑框_数量->text() + 编辑框_包装单位->text();

  const platform::WriteResult saved = save_receipt(frame_.database(), line, log_event);
  // These two outcomes are handled ahead of the general failure because they also refresh the
  // lists that still offer the deleted record.
  if (saved.status == platform::WriteStatus::NotFound) {
    // Deleted at another workstation since it was listed: list the search again without it.
    save_message(QStringLiteral("很遗憾，试剂〖") + name + QStringLiteral("〗已被删除，不能入库！"),
                 platform::kIconError);
    外形框_入库金额显示->hide();
    search_inbound_reagents();
    return;
  }
  if (saved.status == platform::WriteStatus::Deleted) {
    // A supplier, maker or place deleted at another workstation: its lists are read again
    // without it.
    save_message(saved.refusal, platform::kIconError);
    外形框_入库金额显示->hide();
    reload_suppliers();
    reload_storage_places();
    search_inbound_reagents();
    return;
  }
  if (!saved) {
    // When this returns true, the save ends without a second message.
    if (saved.status == platform::WriteStatus::WriteFailed && core::said_account_gone(frame_.database(), window())) {
      外形框_入库金额显示->hide();
      return;
    }
    const QString failed = QStringLiteral("很遗憾，试剂〖") + name + QStringLiteral("〗入库失败！");
    // An amount over the limit gets its own text, a failed write passes the general sentence to
    // write_failure_message, and any other status shows that sentence unchanged.
    const core::WriteFailureMessage m =
        saved.status == platform::WriteStatus::TooLarge
            ? core::WriteFailureMessage{core::amount_limit_text(), platform::kIconError}
        : saved.status == platform::WriteStatus::WriteFailed
            ? core::write_failure_message(frame_.database(), failed, platform::kIconError, QStringLiteral("入库单"))
            : core::WriteFailureMessage{failed, platform::kIconError};
    save_message(m.text, m.icon);
    外形框_入库金额显示->hide();
    return;
  }
  save_message(QStringLiteral("恭喜你，试剂〖 ") + name + QStringLiteral(" 〗已成功入库！"), platform::kIconInformation);
  // Listed after the write so that the new line is included. The slip number, invoice number and
  // supplier are not cleared here, so the next line can go on the same slip.
  show_inbound_slip();
  编辑框_单价->clear();
  编辑框_数量->clear();
  编辑框_试剂名称->clear();
  编辑框_试剂批号->clear();
  list_supplier_reagents();
  编辑框_试剂名称拼音->setFocus();
  if (!编辑框_试剂名称拼音->text().isEmpty()) 编辑框_试剂名称拼音->clear();
  外形框_入库金额显示->hide();
}

}  // namespace receiving
