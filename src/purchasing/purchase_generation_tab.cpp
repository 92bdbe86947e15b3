// The purchase page's generation tab: orders proposed from usage or from headcounts, and saved.
#include "purchasing/purchase_page.h"

#include <QAction>
#include <QCheckBox>
#include <QCursor>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>

#include "core/connection.h"
#include "core/installation.h"
#include "core/message_titles.h"
#include "core/operation_log.h"
#include "core/page_helpers.h"
#include "core/permissions.h"
#include "core/program_values.h"
#include "core/read_failures.h"
#include "core/session.h"
#include "core/write_failures.h"
#include "platform/busy_cursor.h"
#include "platform/combo.h"
#include "platform/controls.h"
#include "platform/cut_text_tips.h"
#include "platform/desktop.h"
#include "platform/grid.h"
#include "platform/ini_file.h"
#include "platform/texts.h"
#include "platform/tree.h"
#include "purchasing/add_order_lines_window.h"
#include "purchasing/order_data.h"
#include "purchasing/order_regroup_window.h"
#include "purchasing/purchase_checks.h"
#include "purchasing/purchase_page_parts.h"
#include "purchasing/template_link_window.h"

namespace purchasing {

using namespace purchase_page_parts;

// ---------------------------------------------------------------- generation

void PurchasePage::purchase_item_clicked(int group, int item) {
  // Row 0 is the header, so a count of 1 empties the list. This happens before anything is
  // generated, so the former proposal is gone even when the user dismisses the menu or the
  // headcount is refused.
  高级表格_试剂采购->set_row_count(1);
  if (group == kByHeadcount) {
    generate_headcount_order();
    return;
  }
  // The headcount group generates at once, but the usage groups first need to know which reagents
  // to collect; the popup's commands supply that. The range test relies on the group numbers from
  // kWholeStore to kByCustomTemplate being consecutive.
  if (group >= kWholeStore && group <= kByCustomTemplate && item >= 0) 采购订单菜单->popup(QCursor::pos());
}

// These four commands differ only in the collection they pass on. The group and item are read from
// the side menu inside generate_from_usage, so they apply to whatever is selected at that moment.
void PurchasePage::zero_stock_order_command() { generate_from_usage(Collection::ZeroStock); }
void PurchasePage::all_reagents_order_command() { generate_from_usage(Collection::InUse); }
void PurchasePage::below_limit_order_command() { generate_from_usage(Collection::BelowLimit); }
void PurchasePage::zero_or_below_limit_order_command() { generate_from_usage(Collection::ZeroOrBelowLimit); }

int PurchasePage::cycle_days() const { return 组合框_采购周期->current_value(); }

QString PurchasePage::chosen_item_caption() const {
  return 卷帘式菜单_采购->item_caption(卷帘式菜单_采购->current_group(), 卷帘式菜单_采购->current_group_item());
}

void PurchasePage::report_read_failure() { core::report_read_failure(frame_.database(), window()); }

// The grid's choices and supplier_keys_ are replaced together so that both come from the same
// read. They are replaced even when the read fails, so callers must check the result before
// relying on them.
bool PurchasePage::load_supplier_choices() {
  bool read = false;
  SupplierChoices choices = supplier_choices(frame_.database(), &read);
  高级表格_试剂采购->set_column_choices(kColSupplier, choices.names);
  supplier_keys_ = std::move(choices.keys);
  return read;
}

// Proposes an order from past usage. The right and the selected group are checked before any
// database read, and the information line is written only after the grid is filled because its
// total is taken from the listed lines.
void PurchasePage::generate_from_usage(Collection collection) {
  if (!core::check_right(core::rights::kPurchaseOrders, window())) return;
  const int kind = 卷帘式菜单_采购->current_group();
  if (kind < kWholeStore || kind > kByCustomTemplate) return;
  platform::BusyCursor busy;
  Scope scope;
  scope.kind = kind;
  scope.item_number = 卷帘式菜单_采购->item_number(kind, 卷帘式菜单_采购->current_group_item());
  scope.item_caption = chosen_item_caption();
  const QDate today = platform::desktop().now().date();
  // The combo box value is added as it stands, so a period reaching back needs a negative value:
  // -30 on 31 March starts the period on 1 March.
  scope.period_from = today.addDays(组合框_试剂使用时长->current_value());
  scope.period_to = today;
  const Proposal proposal = propose_from_usage(frame_.database(), collection, scope, cycle_days());
  set_purchase_grid_columns();
  // The supplier choices stand on the left so that they are loaded even when the proposal failed.
  // Either failure is reported the same way, and no proposed line is listed.
  if (!load_supplier_choices() || !proposal.ok) {
    report_read_failure();
    return;
  }
  fill_proposal(proposal.lines, false);
  finish_generation();
  const std::optional<double> total = listed_total();
  const QString days = QString::number(cycle_days());
  const QString caption = scope.item_caption;
  // For a supplier the caption is the party to order from; for the other groups it is the scope
  // that needs the goods, hence the two wordings.
  标签_采购信息->setText(
      kind == kBySupplier
          ? QStringLiteral(" 在未来〖") + days + QStringLiteral("〗天内应向〖") + caption + QStringLiteral("〗采购如下")
          : QStringLiteral(" 在未来〖") + days + QStringLiteral("〗天内〖") + caption + QStringLiteral("〗应采购如下"));
  标签_采购信息->setText(标签_采购信息->text() + QStringLiteral(",共计:") +
                         (total ? platform::total_text(*total) : QStringLiteral("未统计")));
  ask_edit_hint();
}

// Proposes an order for a number of people from the selected template. It needs a different right
// from the usage orders, and the typed headcount is checked before the database is touched.
void PurchasePage::generate_headcount_order() {
  if (!core::check_right(core::rights::kHeadcountPurchase, window())) return;
  const std::optional<double> headcount = headcount_of(编辑框_体检人数->text());
  if (!headcount) {
    platform::desktop().message(QStringLiteral("请输入正确的体检人数！"), platform::kIconWarning, core::kTipTitle,
                                window());
    编辑框_体检人数->setFocus();
    return;
  }
  const int item = 卷帘式菜单_采购->current_group_item();
  if (卷帘式菜单_采购->current_group() != kByHeadcount || item < 0) return;
  platform::BusyCursor busy;
  HeadcountRequest request;
  request.template_id = 卷帘式菜单_采购->item_number(kByHeadcount, item);
  request.headcount = *headcount;
  // Anything but a checked nearest-rounding button means rounding up.
  request.rounding = 单选框_四舍五入->isChecked() ? Rounding::Nearest : Rounding::Up;
  request.deduct_stock = 选择框_是否核减库存->isChecked();
  const Proposal proposal = propose_for_headcount(frame_.database(), request);
  set_purchase_grid_columns();
  if (!load_supplier_choices() || !proposal.ok) {
    report_read_failure();
    return;
  }
  fill_proposal(proposal.lines, true);
  finish_generation();
  const std::optional<double> total = listed_total();
  标签_采购信息->setText(
      QStringLiteral("  [ ") + chosen_item_caption() + QStringLiteral(" ]") + 编辑框_体检人数->text() +
      QStringLiteral("人需采购") + QString::number(proposal.lines.size()) + QStringLiteral("种试剂，金额合计：") +
      (total ? QStringLiteral("￥") + platform::format_number(*total, 1, true) : QStringLiteral("未统计")));
  // Lines without a defined number of tests stay in the list with a quantity of 0. They are named
  // here because validate_order_save will refuse the order until such a line gets a quantity or is
  // removed.
  QStringList undefined;
  for (const ProposedLine& l : proposal.lines)
    if (l.tests_undefined) undefined << l.name;
  if (!undefined.isEmpty())
    platform::desktop().message(
        QStringLiteral("以下试剂未定义测试数，无法按体检人数计算拟购量，拟购量记为0：\r\n\r\n") +
            undefined.join(QStringLiteral("、")),
        platform::kIconWarning, core::kTipTitle, window());
  ask_edit_hint();
}

// Turns proposed lines into grid rows for both kinds of generation. The last two cells, line key
// and sequence, stay empty because the lines are not stored yet.
void PurchasePage::fill_proposal(const std::vector<ProposedLine>& lines, bool single_precision_quantities) {
  platform::GridBatch batch(*高级表格_试剂采购);
  QList<QStringList> rows;
  rows.reserve(int(lines.size()));
  int n = 0;
  for (const ProposedLine& l : lines) {
    const double amount = l.quantity * l.price;
    // The price cell holds formatted text, so the price as proposed is kept here under the negated
    // reagent key, -42 for reagent 42, as the line has no key of its own yet.
    listed_prices_.insert(-l.reagent_id, l.price);
    // Headcount quantities may have fractions and show up to six significant digits, 12.3456789 as
    // 12.3457. Usage quantities are shown as whole numbers.
    const QString quantity = single_precision_quantities ? QString::number(double(float(l.quantity)), 'g', 6)
                                                         : QString::number(qint64(l.quantity));
    rows.append({QString::number(++n), l.tender_code, l.name, l.specification, l.maker_name, l.supplier_name, l.group,
                 platform::number_text(l.stock), quantity, platform::amount_text(l.price), l.unit,
                 platform::amount_text(amount), QString::number(l.reagent_id),
                 l.supplier_id > 0 ? QString::number(l.supplier_id) : QString(), QString(), QString()});
  }
  高级表格_试剂采购->append_rows(rows);
}

// Styles the rows that fill_proposal has just added, so it must run after it. With no lines it
// returns early, since the ranges start at row 1, below the header.
void PurchasePage::finish_generation() {
  platform::Grid& grid = *高级表格_试剂采购;
  const int last = grid.row_count() - 1;
  if (last < 1) return;
  grid.range_alignment(1, 0, last, 15, 2);
  // The colour marks the three columns in which a double click edits; on other columns it deletes
  // the line, as the hint in ask_edit_hint tells the user.
  for (const int column : {kColSupplier, kColQuantity, kColPrice})
    grid.range_text_colour(1, column, last, column, kEditableColour);
  choose_first_line(kColQuantity);
}

// Shown after a successful generation that listed at least one line. The answer is kept in the
// workstation's ini file, so once declined the hint stays away there until the setting changes.
void PurchasePage::ask_edit_hint() {
  const int lines = 高级表格_试剂采购->row_count() - 1;
  if (lines < 1) return;
  platform::IniFile ini = workstation_ini();
  if (ini.read(kEditSection, kEditHintKey) == QStringLiteral("否")) return;  // absent counts as "是"
  const int answer =
      platform::desktop().message(QStringLiteral("采购订单生成成功，试剂记录[") + QString::number(lines) +
                                      QStringLiteral("]条，编辑时请注意：\r\n\r\n1、在[生成订单]界面：双击[供应商]、["
                                                     "拟购]、[单价]列可以修改信息，双击其他列直接"
                                                     "删除记录！\r\n\r\n2、在[订单管理]界面：双击[供应商]、[拟购]、["
                                                     "单价]列修改信息并实时保存，双击其他列询问是"
                                                     "否删除！\r\n\r\n是否再次弹出采购订单编辑操作提示？"),
                                  platform::kYesNo | platform::kIconInformation, core::kTipTitleShort, window());
  // Any answer other than Yes is stored as "否", the one value that suppresses the hint.
  ini.write(kEditSection, kEditHintKey, answer == platform::kAnswerYes ? QStringLiteral("是") : QStringLiteral("否"));
}

// The case numbers are the buttons' positions on the toolbar, so moving or inserting a button
// means renumbering them.
void PurchasePage::order_generation_toolbar(int button) {
  switch (button) {
    case 0: open_add_order_lines(); break;
    case 1: delete_order_line(); break;
    case 2: save_generated_order(); break;
    case 3: export_order(); break;
    case 4:
      // The print menu is a callback that may be unset; the button then does nothing.
      if (show_purchase_print_menu) show_purchase_print_menu();
      break;
    default: break;
  }
}

// Saves the listed lines as a new order. Each row is collected twice: as raw texts for
// validate_order_save and as parsed values for save_order, which are used only once the texts have
// passed.
void PurchasePage::save_generated_order() {
  const platform::Grid& grid = *高级表格_试剂采购;
  OrderSaveEntry entry;
  entry.may_save = core::has_right(core::rights::kPurchaseOrders);
  entry.user_name = core::session().current_user_name;
  NewOrder order;
  for (int r = 1; r < grid.row_count(); ++r) {
    entry.lines.push_back({grid.cell_text(r, kColSupplier), grid.cell_text(r, kColSupplierId),
                           grid.cell_text(r, kColQuantity), grid.cell_text(r, kColPrice)});
    // The price comes from line_price rather than the cell, because the cell shows a formatted
    // price. The names go along with the keys.
    order.lines.push_back(
        {grid.cell_text(r, kColReagentId).toLongLong(), qint64(platform::to_number(grid.cell_text(r, kColSupplierId))),
         platform::to_number(grid.cell_text(r, kColStock)), platform::to_number(grid.cell_text(r, kColQuantity)),
         line_price(r), grid.cell_text(r, kColName), grid.cell_text(r, kColSupplier)});
  }
  if (const auto refusal = validate_order_save(entry)) {
    show_refusal(*refusal, window());
    return;
  }
  // Caption and group are read from the side menu at the time of saving; they are not remembered
  // from the generation.
  order.caption = chosen_item_caption();
  order.kind = 卷帘式菜单_采购->current_group();
  order.user_name = core::session().current_user_name;
  order.time = platform::desktop().now();
  const SaveResult saved = save_order(frame_.database(), order);
  // This case brings its own message and leaves the lines in the grid, so the user can pick
  // another supplier from the refreshed choices and save again.
  if (saved.status == SaveStatus::Deleted) {
    // Deleted at another workstation since the proposal was read: the supplier choices are read again.
    platform::desktop().message(saved.refusal, platform::kIconError, core::kTipTitle, window());
    if (!load_supplier_choices()) report_read_failure();
    return;
  }
  if (saved.status != SaveStatus::Done) {
    core::say_write_failure(frame_.database(), QStringLiteral("订单保存失败"), platform::kIconError, core::kTipTitle,
                            window(), QStringLiteral("[采购订单管理]"));
    return;
  }
  platform::desktop().message(QStringLiteral("订单〖") + saved.order_number +
                                  QStringLiteral("〗保存成功,你可以在[采购订单管理]中查看详细订单信息！"),
                              platform::kIconInformation, core::kTipTitle, window());
  // Reached only when the order was stored, so the log holds no entry for a refused or failed
  // save.
  core::write_operation_log(frame_.database(), QStringLiteral("采购订单"),
                            QStringLiteral("生成采购订单号为:") + saved.order_number);
}

}  // namespace purchasing
