/*
 * Builds a pane with a tree of reagents on the left and the chosen reagent's ledger in a grid on
 * the right. A group choice refills the tree, while a tree or period choice ends in show_ledger,
 * which reads the opening sums and movements, works out the balances and then rewrites the grid.
 * The widgets are the shared state: each method reads the current tree item and list positions
 * afresh instead of keeping copies. The constructor fills only the period list, so
 * setup_reagent_ledger_subpage has to run before there are groups or reagents to choose.
 */
#include "queries/reagent_ledger_pane.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <memory>

#include "core/connection.h"
#include "core/installation.h"
#include "core/message_titles.h"
#include "core/page_helpers.h"
#include "core/read_failures.h"
#include "platform/busy_cursor.h"
#include "platform/cache_bound.h"
#include "platform/combo.h"
#include "platform/controls.h"
#include "platform/cut_text_tips.h"
#include "platform/desktop.h"
#include "platform/grid.h"
#include "platform/tree.h"
#include "queries/ledger_data.h"
#include "queries/ledger_rules.h"

namespace queries {

namespace {

// The least width of the panel. The lists end at 62 + 150 = 212 and so still fit inside it.
constexpr int kPanelWidth = 216;
// Holds the six value lines and the buttons, which end at 164 + 28 = 192.
constexpr int kInfoHeight = 200;
constexpr int kTitleHeight = 30;
// Both the first entry of the group list and the prefix of the root caption when no group narrows
// the tree.
const QString kAllReagents = QStringLiteral("所有试剂");

}  // namespace

ReagentLedgerPane::ReagentLedgerPane(core::MainFrame& frame, QWidget* parent) : QWidget(parent), frame_(frame) {
  setObjectName(QStringLiteral("ReagentLedgerPane"));
  外形框_试剂台账 = platform::make_frame(this, QStringLiteral("外形框_试剂台账"));
  QWidget* f = 外形框_试剂台账;
  platform::make_label(f, QString(), QStringLiteral("试剂组别"), {4, 6, 56, 20});
  组合框_试剂台账组别 =
      platform::named(new platform::ComboBox(f), QStringLiteral("组合框_试剂台账组别"), {62, 4, 150, 22});
  platform::make_label(f, QString(), QStringLiteral("台账期间"), {4, 34, 56, 20});
  组合框_台账周期 = platform::named(new platform::ComboBox(f), QStringLiteral("组合框_台账周期"), {62, 32, 150, 22});
  for (const QString& item : ledger_period_items()) 组合框_台账周期->add_item(item);
  // Position 0 stands for the whole history and higher positions for a period, so the pane starts
  // with a period chosen.
  组合框_台账周期->set_current_index(1);
  树型框_试剂台账 = platform::named(new platform::Tree(f), QStringLiteral("树型框_试剂台账"));
  QStyle* style = QApplication::style();
  const QIcon closed = style->standardIcon(QStyle::SP_DirClosedIcon);
  树型框_试剂台账->set_pictures({closed, closed, style->standardIcon(QStyle::SP_FileIcon)});

  外形框_试剂台账信息 = platform::make_frame(f, QStringLiteral("外形框_试剂台账信息"));
  QWidget* info = 外形框_试剂台账信息;
  platform::make_label(info, QString(), QStringLiteral("试剂基础信息"), {6, 2, 200, 20});
  // Each entry pairs the address of a label member with its heading, so the loop can create the
  // label and store it in the member. The object names below are matched by position and must keep
  // the same order.
  const std::pair<QLabel**, const char*> values[] = {
      {&标签_台账试剂名称, "试剂名称:"},     {&标签_台账试剂规格, "试剂规格:"},
      {&标签_台账试剂单位, "试剂单位:"},     {&标签_台账试剂生产厂家, "生产厂家:"},
      {&标签_台账试剂批准文号, "批准文号:"}, {&标签_台账试剂使用状态, "使用状态:"}};
  static const char* const names[] = {"标签_台账试剂名称", "标签_台账试剂规格", "标签_台账试剂单位",
                                      "标签_台账试剂生产厂家", "标签_台账试剂批准文号", "标签_台账试剂使用状态"};
  for (int i = 0; i < 6; ++i) {
    // The sixth line starts at 26 + 22 * 5 = 136 and ends at 156, just above the buttons at 164.
    const int y = 26 + 22 * i;
    platform::make_label(info, QString(), QString::fromUtf8(values[i].second), {6, y, 62, 20});
    *values[i].first = platform::make_label(info, QString::fromUtf8(names[i]), QString(), {68, y, 142, 20});
    platform::elide_label_text(**values[i].first);
  }
  按钮_打印台账 = platform::make_button(info, QStringLiteral("按钮_打印台账"), QStringLiteral("打印台账"), {6, 164, 98, 28});
  按钮_导出Excel = platform::make_button(info, QStringLiteral("按钮_导出Excel"), QStringLiteral("导出Excel"), {110, 164, 98, 28});

  标签_试剂台账 = platform::make_label(this, QStringLiteral("标签_试剂台账"), QString());
  高级表格_试剂台账 = platform::named(new platform::Grid(this), QStringLiteral("高级表格_试剂台账"));

  connect(组合框_试剂台账组别, &QComboBox::activated, this, &ReagentLedgerPane::reagent_ledger_group_chosen);
  connect(组合框_台账周期, &QComboBox::activated, this, &ReagentLedgerPane::reagent_ledger_period_chosen);
  connect(树型框_试剂台账, &platform::Tree::current_item_changed, this, &ReagentLedgerPane::show_chosen_reagent_ledger);
  // Refilling the tree can change the width its names need, so the panel is laid out again without
  // waiting for a resize.
  connect(树型框_试剂台账, &platform::Tree::wanted_width_changed, this, &ReagentLedgerPane::lay_out_reagent_ledger);
  connect(高级表格_试剂台账, &platform::Grid::column_width_changed, this, &ReagentLedgerPane::save_reagent_ledger_widths);
}

// In a pane 1000 wide the panel may grow to 400, so a tree that wants 300 gets 302. In one 400
// wide, two fifths is only 160; the upper bound is then raised to kPanelWidth, because std::clamp
// needs a lower bound no greater than the upper one.
void ReagentLedgerPane::lay_out_reagent_ledger() {
  const QSize area = size();
  // The panel is as wide as the tree needs to show its reagents' names whole, within two fifths
  // of the page.
  const int panel =
      std::clamp(树型框_试剂台账->wanted_width() + 2, kPanelWidth, std::max(area.width() * 2 / 5, kPanelWidth));
  外形框_试剂台账->setGeometry(0, 0, panel, area.height());
  // The 70 covers the 61 above the tree, the gap of 5 below it and 4 at the bottom. A height of
  // 600 gives a tree of 330 and puts the information frame at 396 to 596.
  const int tree_height = std::max(外形框_试剂台账->height() - kInfoHeight - 70, 0);
  树型框_试剂台账->setGeometry(1, 61, panel - 2, tree_height);
  const int right_width = std::max(area.width() - panel, 0);
  标签_试剂台账->setGeometry(panel, 0, right_width, kTitleHeight);
  高级表格_试剂台账->setGeometry(panel, kTitleHeight, right_width, std::max(area.height() - kTitleHeight, 0));
  外形框_试剂台账信息->setGeometry(1, 61 + tree_height + 5, panel - 2, kInfoHeight);
  // The values take up the extra width of the panel. At the least width, 216 - 2 - 68 - 4 gives
  // the 142 they were created with.
  for (QLabel* value : {标签_台账试剂名称, 标签_台账试剂规格, 标签_台账试剂单位, 标签_台账试剂生产厂家,
                        标签_台账试剂批准文号, 标签_台账试剂使用状态})
    value->resize(panel - 2 - value->x() - 4, value->height());
}

void ReagentLedgerPane::setup_reagent_ledger_subpage(const QSize& area) {
  setGeometry(0, 0, area.width(), area.height());
  lay_out_reagent_ledger();

  组合框_试剂台账组别->combo_clear();
  组合框_试剂台账组别->add_item(kAllReagents);
  bool read = false;
  for (const QString& group : ledger_groups(frame_.database(), &read)) 组合框_试剂台账组别->add_item(group);
  // The tree filler takes its group from the list's current position, so this has to be set before
  // the call below.
  组合框_试剂台账组别->set_current_index(0);
  // The call stands first so that a failed group read does not short-circuit it: the tree is
  // filled either way, and one report covers both reads.
  read = fill_reagent_ledger_tree(kAllReagents) && read;
  if (!read) core::report_read_failure(frame_.database(), window());
  组合框_台账周期->set_current_index(1);
  if (core::help_reminders_on()) show_reagent_ledger_tips();
}

// The prefix only shapes the root caption. The filter comes from the group list, where position 0
// passes no group and so asks for all reagents.
bool ReagentLedgerPane::fill_reagent_ledger_tree(const QString& root_prefix) {
  const int group_item = 组合框_试剂台账组别->current_index();
  std::optional<QString> group;
  if (group_item > 0) group = 组合框_试剂台账组别->item_text(group_item);
  bool read = false;
  const std::vector<LedgerReagent> reagents = ledger_reagents(frame_.database(), group, &read);
  platform::Tree& tree = *树型框_试剂台账;
  tree.remove_all();
  const int root = tree.append_item(-1, root_prefix + QStringLiteral("试剂名称"), 1, 2);
  // Each reagent's id is stored as its item number, which show_ledger reads back to find the
  // ledger.
  if (read)
    for (const LedgerReagent& r : reagents) tree.append_item(root, ledger_tree_text(r), 1, 2, int(r.id));
  tree.open_item(root);
  return read;
}

void ReagentLedgerPane::show_reagent_ledger_tips() {
  const std::pair<QWidget*, const char*> tips[] = {
      {组合框_试剂台账组别, "单击右侧下拉三角弹出试剂组别供你选择，选择后软件将相应组别试剂加入到下方树形框中。"},
      {组合框_台账周期,
       "单击右侧下拉三角弹出台账周期列表供你选择，选择后单击下方树形框时软件将按选择时间段查询试剂台账信息。"},
      {树型框_试剂台账, "单击试剂名称，软件将按上方所设时间段检索符合条件的试剂台账信息到右侧表格中。"},
      {按钮_打印台账, "将下表中的试剂台账打印输出。"},
      {按钮_导出Excel, "将下表中的试剂台账导出到Excel。"},
  };
  for (const auto& [control, tip] : tips) control->setToolTip(QString::fromUtf8(tip));
}

void ReagentLedgerPane::reagent_ledger_group_chosen() {
  if (!fill_reagent_ledger_tree(组合框_试剂台账组别->item_text(组合框_试剂台账组别->current_index())))
    core::report_read_failure(frame_.database(), window());
}

// The ledger comes first because without a period show_ledger writes a caption of its own, which
// this method then replaces. Items at depth 2 are reagents; for the root the caption is cleared.
void ReagentLedgerPane::show_chosen_reagent_ledger() {
  show_ledger(组合框_台账周期->current_index() > 0);
  const platform::Tree& tree = *树型框_试剂台账;
  const int item = tree.current_item();
  if (tree.item_depth(item) >= 2) 标签_试剂台账->setText(QStringLiteral("[") + tree.item_caption(item) + QStringLiteral("]试剂台账"));
  else 标签_试剂台账->clear();
}

void ReagentLedgerPane::reagent_ledger_period_chosen() {
  // Below 1 there is either no current item or only the root, and neither names a reagent.
  if (树型框_试剂台账->current_item() < 1) {
    platform::desktop().message(QStringLiteral("请在下方树形框中选择试剂名称"), platform::kIconInformation,
                                core::kTipTitle, window());
    return;
  }
  show_ledger(组合框_台账周期->current_index() > 0);
}

// Shows the whole history whatever the period list says; its counterpart below takes the dates
// from that list.
void ReagentLedgerPane::show_reagent_ledger_history() { show_ledger(false); }
void ReagentLedgerPane::show_reagent_ledger_for_period() { show_ledger(true); }

void ReagentLedgerPane::set_reagent_ledger_grid_header() {
  platform::Grid& g = *高级表格_试剂台账;
  // Spans belong to row positions, so those of the last ledger's opening and totals rows would
  // otherwise merge cells in the new one.
  g.clearSpans();
  g.set_row_count(1);
  g.set_column_count(kLedgerColumns);
  const QStringList row0 = ledger_header_row0();
  for (int c = 0; c < kLedgerColumns; ++c) g.put_cell(0, c, row0[c]);
  core::mark_reagent_columns(g);
  g.append_rows(QList<QStringList>{ledger_header_row1()});
  core::load_column_widths(g, kLedgerWidthsKey, kLedgerDefaultWidths);
  g.range_font_style(1, 0, 1, kLedgerColumns - 1, 1);
  g.range_alignment(0, 0, 1, kLedgerColumns - 2, 2);
}

// Uses the key that set_reagent_ledger_grid_header loads from, so a changed width returns with the
// next ledger.
void ReagentLedgerPane::save_reagent_ledger_widths() { core::save_column_widths(*高级表格_试剂台账, kLedgerWidthsKey); }

void ReagentLedgerPane::fill_information(qint64 reagent_id) {
  // The catalogue row, not the first movement, so a reagent without movements in the period
  // still shows; the root names no reagent and empties the panel.
  const std::optional<LedgerReagentInfo> found = ledger_reagent_info(frame_.database(), reagent_id);
  const LedgerReagentInfo info = found.value_or(LedgerReagentInfo{});
  标签_台账试剂名称->setText(info.name);
  标签_台账试剂规格->setText(info.spec);
  标签_台账试剂单位->setText(info.unit);
  标签_台账试剂批准文号->setText(info.approval);
  // Without a catalogue row the state stays blank, since the default in_use would otherwise be
  // worded as a real state.
  标签_台账试剂使用状态->setText(found ? ledger_state_text(info.in_use) : QString());
  标签_台账试剂生产厂家->setText(info.maker);
}

// All ledger reads come before the first change to the grid, so a failed one leaves the previous
// ledger standing.
void ReagentLedgerPane::show_ledger(bool with_period) {
  platform::BusyCursor busy;
  const platform::Tree& tree = *树型框_试剂台账;
  const int item = tree.current_item();
  const qint64 reagent = item >= 0 ? tree.item_number(item) : 0;
  platform::Database& db = frame_.database();
  const platform::CacheBound bound(db, platform::kReadingCacheMb);

  std::optional<QDate> from;
  LedgerPeriod period;
  // Stays at its defaults for the whole history, which has no earlier movements to carry forward.
  KindSums opening;
  bool read = true;
  if (with_period) {
    period = ledger_period(组合框_台账周期->current_index(), platform::desktop().now().date());
    from = period.start;
    opening = ledger_opening_sums(db, reagent, period.start, &read);
  }
  bool listed = false;
  auto movements = std::make_shared<const platform::TextTable>(ledger_movement_texts(db, reagent, from, &listed));
  if (!read || !listed) {
    // A ledger without the rows it should hold would pass for a true one.
    core::report_read_failure(db, window());
    return;
  }
  // Shared with the row callback below, which holds its own references and so does not depend on
  // this function's locals.
  auto balances = std::make_shared<const LedgerBalances>(ledger_balances(*movements, opening));

  platform::Grid& g = *高级表格_试剂台账;
  platform::GridBatch batch(g);
  set_reagent_ledger_grid_header();
  if (!with_period)
    标签_试剂台账->setText(QStringLiteral("〖") + tree.item_caption(item) + QStringLiteral("〗台账"));
  fill_information(reagent);

  if (with_period) {
    const int row = g.append_rows(QList<QStringList>{ledger_sums_cells(
        ledger_opening_caption(period.text), opening, balances->opening_quantity, balances->opening_amount)});
    // The view's rows start below the grid's header row 0, hence the 1 taken off. The caption
    // spans columns 1 to 5.
    g.setSpan(row - 1, 1, 1, 5);
    g.range_alignment(row, 0, row, kLedgerColumns - 2, 2);
  }
  // The sequence number counts the movement rows only.
  g.append_rows(movements->size(), [movements, balances](int i, platform::GridRow& row) {
    row.texts = ledger_movement_cells(*movements, i, i + 1, balances->quantity[size_t(i)], balances->amount[size_t(i)]);
    row.alignment(0, kLedgerColumns - 2, 2);
  });
  // With a period and three movements the opening is row 2, the movements are rows 3 to 5 and the
  // totals row 6. Without a period the movements start at row 2 and the totals are row 5.
  const int totals = g.append_rows(QList<QStringList>{
      ledger_sums_cells(with_period ? kPeriodTotalsCaption : kHistoryTotalsCaption, balances->period,
                        balances->closing_quantity, balances->closing_amount)});
  g.setSpan(totals - 1, 1, 1, 5);
  g.range_back_colour(totals, 1, totals, kLedgerColumns - 1, kLedgerTotalsColour);
  g.range_alignment(totals, 0, totals, kLedgerColumns - 2, 2);
}

}  // namespace queries
