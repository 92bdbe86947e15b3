// The reagent editor's list boxes (unit, group, manufacturer): filled from their lists, showing a
// stored value their list lacks, offering a typed value for the list, and opening the lists.
#include <QLineEdit>

#include "catalogue/catalogue_events.h"
#include "catalogue/dialog_helpers.h"
#include "catalogue/lookup_data.h"
#include "catalogue/lookup_field_window.h"
#include "catalogue/partner_window.h"
#include "catalogue/reagent_editor_parts.h"
#include "catalogue/reagent_editor_window.h"
#include "core/write_failures.h"
#include "platform/combo.h"
#include "platform/desktop.h"

namespace catalogue {

using namespace reagent_editor_parts;

namespace {

using platform::desktop;

// An extra item's text carries a suffix, so its plain value sits under kStoredValueRole: an item
// shown as 盒(不在列表中) yields 盒. Items from the list have nothing under that role and yield their
// text.
QString stored_value_of(const platform::ComboBox* combo, int index) {
  const QVariant stored = combo->itemData(index, kStoredValueRole);
  return stored.isValid() ? stored.toString() : combo->itemText(index);
}

// Goes from the last item to the first, since a removal shifts the indexes behind it and a forward
// walk would skip the next item.
void remove_extra_items(platform::ComboBox* combo) {
  for (int i = combo->count() - 1; i >= 0; --i)
    if (combo->itemData(i, kStoredValueRole).isValid()) combo->removeItem(i);
}

}  // namespace

void ReagentEditorWindow::fill_reagent_editor_combos() {
  reload_units_and_groups();
  reload_makers();
}

// The choices are read before the boxes are cleared and shown again from those copies; a value the
// new list lacks comes back as an extra item. Text typed but not chosen reads as empty and is not
// restored.
void ReagentEditorWindow::reload_units_and_groups() {
  const QString unit = chosen_unit();
  const QString group = chosen_group();
  for (auto [combo, category] : {std::pair{组合框_试剂组别, kReagentGroups}, std::pair{组合框_试剂单位, kUnits}}) {
    combo->combo_clear();
    for (const QString& value : lookup_texts(外部数据库1, category)) combo->add_item(value);
    combo->set_current_index(-1);
  }
  if (!unit.isEmpty()) show_in_combo(组合框_试剂单位, unit);
  if (!group.isEmpty()) show_in_combo(组合框_试剂组别, group);
}

void ReagentEditorWindow::reload_makers() {
  if (!connected()) return;
  const qint64 shown = chosen_maker_id();
  const int index = chosen_index(组合框_生产厂家);
  // The plain name, without the suffix of an extra item: otherwise 甲(已停用) would come back from
  // show_maker as 甲(已停用)(已停用).
  const QString shown_name = index >= 0 ? stored_value_of(组合框_生产厂家, index) : QString();
  组合框_生产厂家->combo_clear();
  // The id is held as an int, the type show_maker searches with.
  for (const Maker& maker : makers_in_use(外部数据库1)) 组合框_生产厂家->add_item(maker.name, int(maker.id));
  组合框_生产厂家->set_current_index(-1);
  if (shown != 0) show_maker(shown, shown_name);
}

// The extra item of the value shown before goes first, so the box holds at most one.
void ReagentEditorWindow::show_in_combo(platform::ComboBox* combo, const QString& value) {
  remove_extra_items(combo);
  if (value.isEmpty()) {
    combo->set_current_index(-1);
    return;
  }
  // Case is ignored and extra items are skipped, so a stored ml picks a listed ML, and the next
  // save then stores ML.
  int index = exact_index(combo, value);
  if (index < 0) {
    // Not in the list (a value removed from the lookup list): kept so that a save keeps it.
    index = combo->add_item(value + QStringLiteral("(不在列表中)"));
    combo->setItemData(index, value, kStoredValueRole);
  }
  combo->set_current_index(index);
}

// Matches by id, not by name, so a maker renamed in the list is still found; the name serves only
// the text of an extra item. An id of 0 means no maker.
void ReagentEditorWindow::show_maker(qint64 maker_id, const QString& maker_name) {
  remove_extra_items(组合框_生产厂家);
  if (maker_id == 0) {
    组合框_生产厂家->set_current_index(-1);
    return;
  }
  int index = 组合框_生产厂家->findData(int(maker_id));
  if (index < 0) {
    // A disabled (or removed) manufacturer: kept so that a save keeps it.
    const QString text = maker_name.isEmpty() ? QStringLiteral("厂商") + QString::number(maker_id) + QStringLiteral("(已删除)")
                                              : maker_name + QStringLiteral("(已停用)");
    index = 组合框_生产厂家->add_item(text, int(maker_id));
    // Set even for an empty name: a QVariant holding an empty string is still valid, so
    // remove_extra_items finds the item.
    组合框_生产厂家->setItemData(index, maker_name, kStoredValueRole);
  }
  组合框_生产厂家->set_current_index(index);
}

QString ReagentEditorWindow::chosen_unit() const {
  const int i = chosen_index(组合框_试剂单位);
  return i < 0 ? QString() : stored_value_of(组合框_试剂单位, i);
}

QString ReagentEditorWindow::chosen_group() const {
  const int i = chosen_index(组合框_试剂组别);
  return i < 0 ? QString() : stored_value_of(组合框_试剂组别, i);
}

// 0 stands for no maker, also while the box holds typed text that differs from its item;
// show_maker reads 0 the same way.
qint64 ReagentEditorWindow::chosen_maker_id() const {
  const int i = chosen_index(组合框_生产厂家);
  return i < 0 ? 0 : 组合框_生产厂家->item_value(i);
}

void ReagentEditorWindow::offer_new_unit() {
  offer_new_value(组合框_试剂单位,
                  {.question = QStringLiteral("试剂单位中没有单位名称为[%1]信息,是否将其添加到数据库中？"),
                   .word = QStringLiteral("试剂单位"),
                   .store = [this](const QString& typed) { return add_lookup_value(外部数据库1, kUnits, typed).ok(); },
                   .refill = [this] { reload_units_and_groups(); }});
}

void ReagentEditorWindow::offer_new_group() {
  offer_new_value(组合框_试剂组别,
                  {.question = QStringLiteral("试剂组别中没有组别名称为[%1]的信息,是否将其添加到数据库中？"),
                   .word = QStringLiteral("试剂组别"),
                   .store = [this](const QString& typed) { return add_lookup_value(外部数据库1, kReagentGroups, typed).ok(); },
                   .refill = [this] { reload_units_and_groups(); },
                   .next = 编辑框_批准文号});
}

// The last step tells the other listeners. This window listens as well, so reload_makers runs a
// second time and picks the new maker again by its id.
void ReagentEditorWindow::offer_new_maker() {
  offer_new_value(组合框_生产厂家,
                  {.question = QStringLiteral("生产厂家中没有名称为[%1]的信息,是否将其添加到数据库中？"),
                   .word = QStringLiteral("生产厂家"),
                   .store = [this](const QString& typed) { return add_maker(外部数据库1, typed).ok(); },
                   .refill = [this] { reload_makers(); },
                   .next = 编辑框_条形码,
                   .after = [] { emit catalogue_events().manufacturers_changed(); }});
}

// Asks whether typed text that matches no item should join the list. offering_ turns away a second
// call while the first is still under way. After a no, the text stays without a chosen item, so a
// save treats the field as not chosen.
void ReagentEditorWindow::offer_new_value(platform::ComboBox* combo, const NewValueOffer& offer) {
  if (offering_ || !connected()) return;
  const QString typed = combo->currentText();
  if (typed.isEmpty() || chosen_index(combo) >= 0) return;
  if (combo->select_text(typed) >= 0) return;  // a typed beginning picks the item
  offering_ = true;
  // Dropping the choice comes first and the typed text is then written back, so that the box shows
  // it with no item behind it during the question.
  combo->set_current_index(-1);
  combo->setEditText(typed);
  if (desktop().message(offer.question.arg(typed), platform::kYesNo | platform::kIconQuestion, kTipTitle, this) ==
      platform::kAnswerYes) {
    if (offer.store(typed)) {
      desktop().message(offer.word + QStringLiteral("〖") + typed + QStringLiteral("〗添加成功！"));
      // The new value is in the box only after the refill, so it can't be picked earlier; the
      // focus and the announcement follow once it is chosen.
      offer.refill();
      combo->select_text(typed);
      if (offer.next) offer.next->setFocus();
      if (offer.after) offer.after();
    } else {
      core::say_write_failure(外部数据库1, offer.word + QStringLiteral("〖") + typed + QStringLiteral("〗添加失败！"),
                              platform::kOk, platform::kDefaultMessageTitle, nullptr);
    }
  }
  offering_ = false;
}

void ReagentEditorWindow::open_lookup_list(int category) {
  // The boxes are reloaded on each change the lookup window announces; what they showed is
  // chosen again after.
  const QString unit = chosen_unit();
  const QString group = chosen_group();
  open_lookup_field_window(this, category, kLookupOpenerReagentEditor);
  if (!connected()) return;
  reload_units_and_groups();
  // These copies date from before the window opened, so a value removed there comes back as an
  // extra item instead of vanishing.
  if (!unit.isEmpty()) show_in_combo(组合框_试剂单位, unit);
  if (!group.isEmpty()) show_in_combo(组合框_试剂组别, group);
}

void ReagentEditorWindow::open_unit_list() { open_lookup_list(kUnits); }

void ReagentEditorWindow::open_group_list() { open_lookup_list(kReagentGroups); }

void ReagentEditorWindow::open_maker_list() {
  open_partner_window(this, PartnerMode::Manufacturer);
  reload_makers();
}

}  // namespace catalogue
