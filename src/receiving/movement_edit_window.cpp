/*
 * A modal window edits one stored movement: a receipt, an issue or a loss, told apart by the tag
 * it is opened with. The constructor builds both pages, connects, fills the lists and then loads
 * the movement; loading selects entries in the lists and so has to come last. A stored value
 * missing from its list is added as a marked entry whose index is kept, so that saving does not
 * write the mark. A successful save hands the result to the opener's callback and closes the
 * window; a refused or failed one leaves it open.
 */
#include "receiving/movement_edit_window.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>

#include "core/entry_limits.h"
#include "core/connection.h"
#include "core/message_titles.h"
#include "core/write_failures.h"
#include "platform/combo.h"
#include "platform/controls.h"
#include "platform/date_box.h"
#include "platform/desktop.h"
#include "platform/texts.h"
#include "receiving/inbound_checks.h"
#include "receiving/recorder_files.h"
#include "schema/vocabulary.h"

namespace receiving {

namespace {

// Quantity and price take numbers of the receiving page's size.
constexpr int kEntryIntegerDigits = 9;
constexpr int kEntryDecimals = 4;

constexpr int kLeftLabel = 8;
constexpr int kLeftBox = 80;
constexpr int kRightLabel = 277;
constexpr int kRightBox = 351;
// Top edges of the rows, indexed by row number; the receipt page uses all five, the page for
// issues and losses the first three.
constexpr int kRows[] = {3, 26, 50, 73, 97};
constexpr int kButtonsX = 526;

// Shown after a stored value that its list lacks. It is for the eye alone: chosen_place and
// chosen_text return the stored text without it.
const QString kPlaceMark = QStringLiteral("（不在列表中）");

void tell(const QString& text, int icon, const QString& title, QWidget* parent) {
  platform::desktop().message(text, icon, title, parent);
}

}  // namespace

// Returns false when the connection failed and no window was shown. True means that the window was
// shown and closed, not that something was saved; a save is reported through the callback.
bool open_movement_edit_window(QWidget* owner, const QString& tag, qint64 movement_id, const InboundSaved& saved,
                               const std::function<void()>& unsure) {
  MovementEditWindow window(tag, movement_id, owner ? owner->window() : nullptr, saved);
  if (!window.connected()) return false;
  window.set_unsure(unsure);
  platform::desktop().run_modal(window);
  return true;
}

bool open_drawn_movement_edit_window(QWidget* owner, const QString& tag, qint64 movement_id,
                                     const movements::DrawnSaved& saved, const std::function<void()>& unsure) {
  MovementEditWindow window(tag, movement_id, owner ? owner->window() : nullptr);
  if (!window.connected()) return false;
  // Setting the callbacks after construction is early enough: they are called while saving, and
  // the user can save once the window runs.
  window.set_drawn_saved(saved);
  window.set_unsure(unsure);
  platform::desktop().run_modal(window);
  return true;
}

MovementEditWindow::MovementEditWindow(const QString& tag, qint64 movement_id, QWidget* parent, InboundSaved saved)
    : QDialog(parent), tag_(tag), edited_movement_id_(movement_id), saved_(std::move(saved)) {
  setObjectName(QStringLiteral("MovementEditWindow"));
  setFixedSize(613, 219);
  标签_主标题 = platform::make_label(this, QStringLiteral("标签_主标题"), QString(), {2, 0, 608, 46});
  标签_主标题->setAlignment(Qt::AlignCenter);
  标签_主标题->setStyleSheet(QStringLiteral("font-size: 15px; font-weight: bold;"));
  高级选择夹1 = platform::named(new QTabWidget(this), QStringLiteral("高级选择夹1"), {2, 48, 608, 150});
  // The opener's tag chooses the page; the user does not switch.
  高级选择夹1->tabBar()->hide();
  build_receipt_page();
  build_movement_page();
  // Runs after both pages are built, because it fills the lists of both whatever the tag is.
  movement_edit_window_created();
}

void MovementEditWindow::build_receipt_page() {
  // Made without a parent; adding it as a tab hands it to the tab widget, which then owns it
  // together with its controls.
  外形框_入库 = platform::make_frame(nullptr, QStringLiteral("外形框_入库"));
  高级选择夹1->addTab(外形框_入库, QStringLiteral("入库"));
  QWidget* p = 外形框_入库;
  auto label = [p](int x, int row, const char* text, int width = 70) {
    platform::make_label(p, QString(), QString::fromUtf8(text), {x, kRows[row], width, 22});
  };
  label(kLeftLabel, 0, "入库时间：");
  日期框1 = platform::named(new platform::DateBox(p), QStringLiteral("日期框1"), {kLeftBox, kRows[0], 180, 22});
  label(kRightLabel, 0, "入库单号：");
  编辑框_入库单号 = platform::make_line_edit(p, QStringLiteral("编辑框_入库单号"), {kRightBox, kRows[0], 165, 22});
  // The slip stays as received; it names the recorder-file copies.
  编辑框_入库单号->setReadOnly(true);

  label(kLeftLabel, 1, "供 应 商：");
  组合框_供应商 = platform::named(new platform::ComboBox(p), QStringLiteral("组合框_供应商"), {kLeftBox, kRows[1], 180, 22});
  label(kRightLabel, 1, "发票号码：");
  编辑框_发票号 = platform::make_line_edit(p, QStringLiteral("编辑框_发票号"), {kRightBox, kRows[1], 165, 22});

  label(kLeftLabel, 2, "试剂批号：");
  编辑框_试剂批号 = platform::make_line_edit(p, QStringLiteral("编辑框_试剂批号"), {kLeftBox, kRows[2], 180, 22});
  label(kRightLabel, 2, "有 效 期：");
  日期框_有效期 = platform::named(new platform::DateBox(p), QStringLiteral("日期框_有效期"), {kRightBox, kRows[2], 165, 22});

  label(kLeftLabel, 3, "存放地点：");
  组合框_存放地点 = platform::named(new platform::ComboBox(p), QStringLiteral("组合框_存放地点"), {kLeftBox, kRows[3], 180, 22});
  label(kRightLabel, 3, "试剂数量：");
  编辑框_数量 = platform::make_line_edit(p, QStringLiteral("编辑框_数量"), {kRightBox, kRows[3], 50, 22});
  platform::accept_numbers(*编辑框_数量, kEntryIntegerDigits, kEntryDecimals);
  编辑框_包装单位 = platform::make_line_edit(p, QStringLiteral("编辑框_包装单位"), {kRightBox + 51, kRows[3], 30, 22});
  编辑框_包装单位->setReadOnly(true);
  label(kRightBox + 83, 3, "单价：", 36);
  编辑框_单价 = platform::make_line_edit(p, QStringLiteral("编辑框_单价"), {kRightBox + 119, kRows[3], 46, 22});
  platform::accept_numbers(*编辑框_单价, kEntryIntegerDigits, kEntryDecimals);

  int x = kLeftLabel;
  // Places caption and box at x, then moves x on by the caption width plus 60: 56 for the box and
  // 4 for the gap. From 8 the three boxes take it to 108, 208 and 320; the two temperature fields
  // add 74 each, which leaves the file box 468 to 600, 132 wide.
  auto acceptance = [&](const char* caption, int caption_width, const QString& name, const QStringList& items) {
    platform::make_label(p, QString(), QString::fromUtf8(caption), {x, kRows[4], caption_width, 22});
    auto* combo = platform::named(new platform::ComboBox(p), name, {x + caption_width, kRows[4], 56, 22});
    for (const QString& item : items) combo->add_item(item);
    x += caption_width + 60;
    return combo;
  };
  组合框_外包装 = acceptance("外包装", 40, QStringLiteral("组合框_外包装"), {QStringLiteral("完好"), QStringLiteral("破损")});
  组合框_内包装 = acceptance("内包装", 40, QStringLiteral("组合框_内包装"), {QStringLiteral("完好"), QStringLiteral("破损")});
  组合框_验收情况 =
      acceptance("验收情况", 52, QStringLiteral("组合框_验收情况"), {QStringLiteral("合格"), QStringLiteral("不合格")});
  platform::make_label(p, QString(), QStringLiteral("最低温"), {x, kRows[4], 40, 22});
  编辑框_最低温 = platform::make_line_edit(p, QStringLiteral("编辑框_最低温"), {x + 40, kRows[4], 32, 22});
  x += 74;
  platform::make_label(p, QString(), QStringLiteral("最高温"), {x, kRows[4], 40, 22});
  编辑框_最高温 = platform::make_line_edit(p, QStringLiteral("编辑框_最高温"), {x + 40, kRows[4], 32, 22});
  x += 74;
  编辑框_温度记录路径 = platform::make_line_edit(p, QStringLiteral("编辑框_温度记录路径"), {x, kRows[4], 600 - x, 22});
  编辑框_温度记录路径->setText(kRecorderPromptShort);
  // Only attaching a file writes this box: a typed name would point at no copy.
  编辑框_温度记录路径->setReadOnly(true);
  // Each box is limited by the database column named beside it, so box and name must be kept in
  // step when a field is added.
  for (const auto& [box, column] : {std::pair{编辑框_发票号, "发票号"},
                                    {编辑框_试剂批号, "批号"},
                                    {编辑框_最低温, "最低温"},
                                    {编辑框_最高温, "最高温"}})
    core::limit_entry(box, QStringLiteral("试剂变动"), QString::fromUtf8(column));
  编辑框_温度记录路径->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(编辑框_温度记录路径, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { show_recorder_file_menu(编辑框_温度记录路径->mapToGlobal(at)); });
  温度记录仪 = make_recorder_menu(this, QStringLiteral("温度记录仪"),
                                  [this](RecorderFormat format) { link_cold_chain_file(format); });

  超级按钮_确定修改 = platform::make_button(p, QStringLiteral("超级按钮_确定修改"), QStringLiteral("确定修改"),
                                            {kButtonsX, kRows[0], 72, 30});
  超级按钮_取消退出 = platform::make_button(p, QStringLiteral("超级按钮_取消退出"), QStringLiteral("取消退出"),
                                            {kButtonsX, kRows[0] + 36, 72, 30});
  connect(超级按钮_确定修改, &QPushButton::clicked, this, &MovementEditWindow::save_inbound_edit);
  connect(超级按钮_取消退出, &QPushButton::clicked, this, &QDialog::reject);
}

// Serves issues and losses alike. Captions that differ are left empty here and set by
// caption_movement_page once the tag is looked at.
void MovementEditWindow::build_movement_page() {
  外形框_入库1 = platform::make_frame(nullptr, QStringLiteral("外形框_入库1"));
  高级选择夹1->addTab(外形框_入库1, QStringLiteral("出库或报损"));
  QWidget* p = 外形框_入库1;
  标签_出库或报损时间 = platform::make_label(p, QStringLiteral("标签_出库或报损时间"), QString(), {kLeftLabel, kRows[0], 70, 22});
  日期框_出库或报损 =
      platform::named(new platform::DateBox(p), QStringLiteral("日期框_出库或报损"), {kLeftBox, kRows[0], 180, 22});
  标签_出库或报损单号 = platform::make_label(p, QStringLiteral("标签_出库或报损单号"), QString(), {kRightLabel, kRows[0], 70, 22});
  编辑框_出库或报损单号 =
      platform::make_line_edit(p, QStringLiteral("编辑框_出库或报损单号"), {kRightBox, kRows[0], 165, 22});
  platform::make_label(p, QString(), QStringLiteral("领取部门："), {kLeftLabel, kRows[1], 70, 22});
  组合框_出库领取部门 =
      platform::named(new platform::ComboBox(p), QStringLiteral("组合框_出库领取部门"), {kLeftBox, kRows[1], 180, 22});
  platform::make_label(p, QString(), QStringLiteral("领取人员："), {kRightLabel, kRows[1], 70, 22});
  组合框_出库领取人员 =
      platform::named(new platform::ComboBox(p), QStringLiteral("组合框_出库领取人员"), {kRightBox, kRows[1], 165, 22});
  标签_出库或报损数量 = platform::make_label(p, QStringLiteral("标签_出库或报损数量"), QString(), {kLeftLabel, kRows[2], 70, 22});
  编辑框_出库或报损数量 =
      platform::make_line_edit(p, QStringLiteral("编辑框_出库或报损数量"), {kLeftBox, kRows[2], 50, 22});
  编辑框_出库或报损单位 =
      platform::make_line_edit(p, QStringLiteral("编辑框_出库或报损单位"), {kLeftBox + 51, kRows[2], 30, 22});
  platform::make_label(p, QString(), QStringLiteral("单价："), {kLeftBox + 83, kRows[2], 36, 22});
  编辑框_出库或报损单价 =
      platform::make_line_edit(p, QStringLiteral("编辑框_出库或报损单价"), {kLeftBox + 119, kRows[2], 61, 22});
  // Shown for reference: the edit saves only who received the line and why.
  for (QLineEdit* shown : {编辑框_出库或报损单号, 编辑框_出库或报损数量, 编辑框_出库或报损单位, 编辑框_出库或报损单价})
    shown->setReadOnly(true);
  日期框_出库或报损->setEnabled(false);
  标签_报损原因 = platform::make_label(p, QStringLiteral("标签_报损原因"), QStringLiteral("报损原因："),
                                       {kRightLabel, kRows[2], 70, 22});
  组合框_报损原因 =
      platform::named(new platform::ComboBox(p), QStringLiteral("组合框_报损原因"), {kRightBox, kRows[2], 165, 22});
  // These four are fixed and not read from the database. fill_movement_edit_lists leaves this box
  // alone, which is why kept_reason_index_ stays valid when the other lists are refilled.
  for (const char* reason : {"试剂过期", "试剂破损", "试剂变质", "其它原因"}) 组合框_报损原因->add_item(QString::fromUtf8(reason));
  超级按钮_确定修改出库或报损 = platform::make_button(p, QStringLiteral("超级按钮_确定修改出库或报损"),
                                                      QStringLiteral("确定修改"), {kButtonsX, kRows[0], 72, 30});
  超级按钮_取消退出1 = platform::make_button(p, QStringLiteral("超级按钮_取消退出1"), QStringLiteral("取消退出"),
                                             {kButtonsX, kRows[0] + 36, 72, 30});
  connect(超级按钮_确定修改出库或报损, &QPushButton::clicked, this, &MovementEditWindow::save_movement_edit);
  connect(超级按钮_取消退出1, &QPushButton::clicked, this, &QDialog::reject);
}

// Sets what differs between an issue and a loss. The reason box is hidden for an issue, for which
// it is neither loaded nor saved.
void MovementEditWindow::caption_movement_page(const QString& slip, const QString& time, const QString& quantity,
                                               bool loss) {
  标签_出库或报损单号->setText(slip);
  标签_出库或报损时间->setText(time);
  标签_出库或报损数量->setText(quantity);
  标签_报损原因->setVisible(loss);
  组合框_报损原因->setVisible(loss);
}

// Ends early without a connection and leaves connected_ false, by which the opening functions know
// not to run the window. The lists are filled ahead of the load that selects in them.
void MovementEditWindow::movement_edit_window_created() {
  connected_ = core::open_database_connection(外部数据库1, this);
  if (!connected_) return;
  setWindowTitle(tag_ + QStringLiteral("窗口"));
  fill_movement_edit_lists();
  if (tag_ == kInboundEditTag) {
    高级选择夹1->setCurrentIndex(0);
    load_inbound_movement();
  } else if (tag_ == kOutboundEditTag) {
    高级选择夹1->setCurrentIndex(1);
    caption_movement_page(QStringLiteral("出库单号"), QStringLiteral("出库时间"), QStringLiteral("出库数量"), false);
    load_outbound_movement();
  } else if (tag_ == kLossEditTag) {
    高级选择夹1->setCurrentIndex(1);
    caption_movement_page(QStringLiteral("报损单号"), QStringLiteral("报损时间"), QStringLiteral("报损数量"), true);
    load_loss_movement();
  }
}

// Refills the lists, on opening and again when a save finds that a chosen entry was deleted.
// Marked entries are dropped too, so a load has to follow to choose the stored values again.
void MovementEditWindow::fill_movement_edit_lists() {
  组合框_供应商->combo_clear();
  // The id goes along as the entry's value; saving a receipt writes this value, not the text.
  for (const ListItem& s : all_suppliers(外部数据库1)) 组合框_供应商->add_item(s.text, int(s.id));
  const std::pair<platform::ComboBox*, int> lists[] = {{组合框_存放地点, schema::kStoragePlaces},
                                                       {组合框_出库领取人员, schema::kPersons},
                                                       {组合框_出库领取部门, schema::kDepartments}};
  for (const auto& [combo, category] : lists) {
    combo->combo_clear();
    for (const ListItem& v : lookup_items(外部数据库1, category)) combo->add_item(v.text, int(v.id));
  }
  // Clearing has removed the marked entries. An old index left here could point at an ordinary
  // entry and make saving return the kept text in place of the chosen one.
  kept_place_index_ = -1;
  kept_supplier_index_ = -1;
  kept_department_index_ = -1;
  kept_person_index_ = -1;
}

void MovementEditWindow::load_inbound_movement() {
  bool read = true;
  // An empty result has two causes: read stays true when there is no such receipt and turns false
  // when the query failed, and the message below follows that.
  const std::optional<InboundMovement> m = read_inbound_movement(外部数据库1, edited_movement_id_, &read);
  if (!m) {
    // Cancelled or never a receipt: nothing to edit, and saving could only fail.
    超级按钮_确定修改->setEnabled(false);
    tell(read ? QStringLiteral("试剂入库信息修改失败!") : QStringLiteral("数据库查询失败，请稍后重试！"),
         platform::kIconError, core::kTipTitleShort, this);
    return;
  }
  标签_主标题->setText(QStringLiteral("当前修改的入库试剂〖") + m->reagent_name + QStringLiteral("〗"));
  // Kept for the later messages and for the description passed along with the write.
  edited_reagent_name_ = m->reagent_name;
  日期框1->set_date_time(m->received);
  日期框_有效期->set_date_time(m->expiry);
  编辑框_入库单号->setText(m->slip_number);
  编辑框_发票号->setText(m->invoice_number);
  编辑框_试剂批号->setText(m->batch);
  编辑框_数量->setText(platform::number_text(m->quantity));
  编辑框_单价->setText(platform::number_text(m->price));
  编辑框_包装单位->setText(m->unit);
  组合框_外包装->select_text(m->outer_package);
  组合框_内包装->select_text(m->inner_package);
  组合框_验收情况->select_text(m->acceptance);
  编辑框_最低温->setText(m->lowest_temperature);
  编辑框_最高温->setText(m->highest_temperature);
  编辑框_温度记录路径->setText(m->recorder_file);
  choose_stored_supplier(m->supplier_id);
  choose_stored_place(m->place);
}

// Ignores case when looking for the place. One that is not listed is added with the mark and the
// value -1, while kept_place_ holds the bare text for chosen_place; without that entry, saving an
// unrelated change would also replace the place.
void MovementEditWindow::choose_stored_place(const QString& place) {
  for (int i = 0; i < 组合框_存放地点->count(); ++i) {
    if (组合框_存放地点->item_text(i).compare(place, Qt::CaseInsensitive) == 0) {
      组合框_存放地点->set_current_index(i);
      return;
    }
  }
  kept_place_ = place;
  kept_place_index_ = 组合框_存放地点->add_item(place + kPlaceMark, -1);
  组合框_存放地点->set_current_index(kept_place_index_);
}

// Compares ids. A supplier missing from the list gets an entry that shows its id and also carries
// it as value, so current_value returns the stored id and saving leaves the supplier unchanged.
void MovementEditWindow::choose_stored_supplier(qint64 supplier_id) {
  for (int i = 0; i < 组合框_供应商->count(); ++i) {
    if (组合框_供应商->item_value(i) == supplier_id) {
      组合框_供应商->set_current_index(i);
      return;
    }
  }
  kept_supplier_index_ = 组合框_供应商->add_item(
      QStringLiteral("供应商ID ") + QString::number(supplier_id) + kPlaceMark, int(supplier_id));
  组合框_供应商->set_current_index(kept_supplier_index_);
}

QString MovementEditWindow::chosen_place() const {
  const int index = 组合框_存放地点->current_index();
  // The test for 0 or more is needed because both indexes are -1 when nothing is selected and
  // nothing was kept; they would be equal and the kept text would be returned.
  if (index >= 0 && index == kept_place_index_) return kept_place_;
  return 组合框_存放地点->item_text(index);
}

// Checks the numbers, collects the boxes into one edit, writes it, then handles the outcomes from
// the particular to the general. Each outcome but success returns with the window still open, so
// the user can change the entry or leave.
void MovementEditWindow::save_inbound_edit() {
  if (const auto refusal = validate_receipt_edit(编辑框_数量->text(), 编辑框_单价->text())) {
    tell(refusal->text, refusal->icon, refusal->title, this);
    if (refusal->field == InboundField::Quantity) 编辑框_数量->setFocus();
    return;
  }
  const double quantity = platform::to_number(编辑框_数量->text());
  const double price = platform::to_number(编辑框_单价->text());
  SavedInbound saved;
  InboundEdit& e = saved.edit;
  e.movement_id = edited_movement_id_;
  e.batch = 编辑框_试剂批号->text();
  // An empty date box leaves the expiry invalid, which the page shows as an empty cell.
  if (const auto expiry = 日期框_有效期->date()) e.expiry = *expiry;
  e.place = chosen_place();
  e.invoice_number = 编辑框_发票号->text();
  e.supplier_id = 组合框_供应商->current_value();
  e.quantity = quantity;
  e.price = price;
  e.outer_package = 组合框_外包装->currentText();
  e.inner_package = 组合框_内包装->currentText();
  e.acceptance = 组合框_验收情况->currentText();
  e.highest_temperature = 编辑框_最高温->text();
  e.lowest_temperature = 编辑框_最低温->text();
  e.recorder_file = recorder_file_of_box(编辑框_温度记录路径->text());
  const int supplier = 组合框_供应商->current_index();
  // The marked entry's text is a label such as 供应商ID 17（不在列表中） and not a name, so an empty name is
  // passed on. With no supplier selected and none kept, -1 on both sides, the name is empty too.
  saved.supplier_name = supplier == kept_supplier_index_ ? QString() : 组合框_供应商->item_text(supplier);
  e.supplier_name = saved.supplier_name;

  const platform::WriteResult result = update_receipt(
      外部数据库1, e, QStringLiteral("修改[") + edited_reagent_name_ + QStringLiteral("]的入库记录"));
  if (result.status == platform::WriteStatus::InUse) {
    // An issue or a loss was booked while the window was open.
    tell(QStringLiteral("〖") + edited_reagent_name_ + QStringLiteral("〗有出库或报损记录,不能进行试剂入库信息修改!"),
         platform::kIconWarning, core::kTipTitle, this);
    return;
  }
  if (result.status == platform::WriteStatus::Deleted) {
    // Deleted at another workstation since the lists were read: read the lists and the receipt
    // again.
    tell(result.refusal, platform::kIconError, core::kTipTitleShort, this);
    // The lists come first, as the load selects in them. Loading puts the stored values back in
    // the boxes, so what the user had changed is gone and has to be entered again.
    fill_movement_edit_lists();
    load_inbound_movement();
    return;
  }
  if (!result) {
    const QString failed = result.status == platform::WriteStatus::TooLarge ? core::amount_limit_text()
                                                                            : QStringLiteral("试剂入库信息修改失败!");
    // WriteFailed goes through say_save_failed, which also asks whether the outcome is unknown and
    // then calls unsure_; the other statuses get a plain message.
    if (result.status == platform::WriteStatus::WriteFailed)
      say_save_failed(failed, QStringLiteral("入库单"));
    else  // refused before the write began, or gone
      tell(failed, platform::kIconError, core::kTipTitleShort, this);
    return;
  }
  // The opener is told before the success message appears, so the page behind the message already
  // shows the new values.
  if (saved_) saved_(saved);
  tell(QStringLiteral("试剂入库信息修改成功!"), platform::kIconInformation, core::kTipTitleShort, this);
  accept();
}

// ---------------------------------------------------------------- issues and losses

void MovementEditWindow::load_outbound_movement() { load_drawn_movement(movements::MovementKind::Issuing); }

void MovementEditWindow::load_loss_movement() { load_drawn_movement(movements::MovementKind::Loss); }

// Loads an issue or a loss into the shared page; kind sets the texts and whether a reason is
// chosen. The result stays in drawn_, because saving needs the stored person, department and
// reason for entries that were kept.
void MovementEditWindow::load_drawn_movement(movements::MovementKind kind) {
  const bool loss = kind == movements::MovementKind::Loss;
  bool read = true;
  drawn_ = movements::read_drawn_movement(外部数据库1, edited_movement_id_, kind, &read);
  if (!drawn_) {
    // Cancelled meanwhile, or not a line of this kind: nothing to edit.
    超级按钮_确定修改出库或报损->setEnabled(false);
    tell(read ? (loss ? QStringLiteral("试剂报损信息修改失败!") : QStringLiteral("试剂出库信息修改失败!"))
              : QStringLiteral("数据库查询失败，请稍后重试！"),
         platform::kIconError, core::kTipTitleShort, this);
    return;
  }
  const movements::DrawnMovement& m = *drawn_;
  标签_主标题->setText((loss ? QStringLiteral("当前修改的报损试剂〖") : QStringLiteral("当前修改的出库试剂〖")) +
                       m.reagent_name + QStringLiteral("〗"));
  edited_reagent_name_ = m.reagent_name;
  日期框_出库或报损->set_date_time(m.date);
  编辑框_出库或报损单号->setText(m.slip_number);
  编辑框_出库或报损数量->setText(platform::number_text(m.quantity));
  编辑框_出库或报损单价->setText(platform::number_text(m.price));
  编辑框_出库或报损单位->setText(m.unit);
  // The last argument is written when an entry has to be added, and saving passes it to
  // chosen_text with the same box; each box must keep its own index.
  choose_stored_text(*组合框_出库领取人员, m.person, kept_person_index_);
  choose_stored_text(*组合框_出库领取部门, m.department, kept_department_index_);
  if (loss) choose_stored_text(*组合框_报损原因, m.reason, kept_reason_index_);
}

// Looks for an equal text in the whole list first: with 检验科 and then 检验 listed, a stored 检验 picks
// the second, though the first begins with it. When no entry is equal, the first one beginning
// with the stored text, case ignored, is taken.
void MovementEditWindow::choose_stored_text(platform::ComboBox& combo, const QString& stored, int& kept_index) {
  for (int i = 0; i < combo.count(); ++i) {
    if (combo.item_text(i) == stored) {
      combo.set_current_index(i);
      return;
    }
  }
  // Any text begins with the empty one, so an empty value would pick the first entry. It is kept
  // out of this pass and gets an added entry that shows the mark alone.
  if (!stored.isEmpty()) {
    for (int i = 0; i < combo.count(); ++i) {
      if (combo.item_text(i).startsWith(stored, Qt::CaseInsensitive)) {
        combo.set_current_index(i);
        return;
      }
    }
  }
  kept_index = combo.add_item(stored + kPlaceMark, -1);
  combo.set_current_index(kept_index);
}

QString MovementEditWindow::chosen_text(const platform::ComboBox& combo, int kept_index, const QString& kept) const {
  const int index = combo.current_index();
  // An entry found by its beginning is not a kept one, so its full list text is returned: with 检验
  // stored and 检验科 listed, saving writes 检验科.
  if (index >= 0 && index == kept_index) return kept;
  return combo.item_text(index);
}

void MovementEditWindow::save_movement_edit() {
  std::optional<movements::MovementKind> kind;
  if (tag_ == kOutboundEditTag) kind = movements::MovementKind::Issuing;
  if (tag_ == kLossEditTag) kind = movements::MovementKind::Loss;
  // Stops when the tag is neither of the two or nothing was loaded; the code below reads drawn_
  // without testing it again.
  if (!kind || !drawn_) return;
  const bool loss = *kind == movements::MovementKind::Loss;
  movements::DrawnEdit e;
  e.movement_id = edited_movement_id_;
  e.kind = *kind;
  e.department = chosen_text(*组合框_出库领取部门, kept_department_index_, drawn_->department);
  e.person = chosen_text(*组合框_出库领取人员, kept_person_index_, drawn_->person);
  // A department kept from the stored text keeps the stored department key as well.
  if (!loss && 组合框_出库领取部门->current_index() != kept_department_index_)
    e.department_id = 组合框_出库领取部门->current_value();
  // An issue leaves the reason at its default, just as a loss leaves department_id.
  if (loss) e.reason = chosen_text(*组合框_报损原因, kept_reason_index_, drawn_->reason);

  const QString what = loss ? QStringLiteral("报损") : QStringLiteral("出库");
  QString refusal;
  const movements::DrawnChangeStatus status = movements::update_drawn_movement(
      外部数据库1, e, QStringLiteral("试剂") + what,
      QStringLiteral("修改[") + edited_reagent_name_ + QStringLiteral("]的") + what + QStringLiteral("记录"), &refusal);
  if (status == movements::DrawnChangeStatus::Deleted) {
    // Deleted at another workstation since the lists were read: read them and the line again.
    tell(refusal, platform::kIconError, core::kTipTitleShort, this);
    fill_movement_edit_lists();
    // Replaces drawn_ with the record as it now stands, so an entry kept by this load is saved
    // with the current text.
    load_drawn_movement(*kind);
    return;
  }
  if (status == movements::DrawnChangeStatus::Confirmed) {
    // Names the department stored with the line, not the one just chosen in the box.
    tell(QStringLiteral("试剂[ ") + edited_reagent_name_ + QStringLiteral(" ]已被出库领取部门[ ") + drawn_->department +
             QStringLiteral(" ]确认入库,不能修改出库信息!"),
         platform::kIconWarning, core::kTipTitleAscii, this);
    return;
  }
  if (status == movements::DrawnChangeStatus::NotFound) {
    // Undone on another workstation while the window was open: there is nothing left to edit.
    超级按钮_确定修改出库或报损->setEnabled(false);
    tell(QStringLiteral("试剂[ ") + edited_reagent_name_ + QStringLiteral(" ]的") + what +
             QStringLiteral("记录已被撤消,不能修改") + what + QStringLiteral("信息!"),
         platform::kIconWarning, core::kTipTitleAscii, this);
    return;
  }
  // Takes every status not handled above as a failed save, so a new status that needs its own
  // message has to be tested before this line.
  if (status != movements::DrawnChangeStatus::Done) {
    say_save_failed(QStringLiteral("试剂") + what + QStringLiteral("信息修改失败!"), what + QStringLiteral("单"));
    return;
  }
  if (drawn_saved_) drawn_saved_(e);
  tell(QStringLiteral("试剂") + what + QStringLiteral("信息修改成功!"), platform::kIconInformation, core::kTipTitleShort,
       this);
  accept();
}

// Gives the message first, then asks whether the connection can tell if the write went through. If
// it cannot, unsure_ lets the opener read its list again; an opener may pass no such callback,
// hence the test.
void MovementEditWindow::say_save_failed(const QString& failed, const QString& where) {
  core::say_write_failure(外部数据库1, failed, platform::kIconError, core::kTipTitleShort, this, where);
  if (core::outcome_unknown(外部数据库1) && unsure_) unsure_();
}

void MovementEditWindow::show_recorder_file_menu(const QPoint& global_position) { 温度记录仪->popup(global_position); }

void MovementEditWindow::link_cold_chain_file(RecorderFormat format) {
  RecorderTexts texts;
  // The spreadsheet item keeps a linked name when its chooser is cancelled; the others clear it.
  if (format == RecorderFormat::Spreadsheet) {
    texts.after_failure = kRecorderPromptShort;
  } else {
    texts.after_failure = kRecorderPrompt;
    texts.after_cancel = kRecorderPrompt;
  }
  // The slip box is read as the source of the copy's name, so the movement has to be loaded before
  // a file is linked. The receiving:: prefix reaches the free function and not this method.
  receiving::link_cold_chain_file({this, 编辑框_入库单号, 编辑框_温度记录路径, 编辑框_最高温}, format, texts);
}

}  // namespace receiving
