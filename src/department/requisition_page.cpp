/*
 * Lets a department browse the slips issued to it and confirm their lines into its own stock. The
 * tree reads years when it is built and months and slips as nodes are opened; selecting a slip
 * fills the grid. Confirming works from the grid, not from a fresh read: the state column tells
 * which rows are pending and the 出库ID column which movement to claim. The grid is then updated in
 * place or read again, depending on how the writes ended.
 */
#include "department/requisition_page.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <algorithm>
#include <memory>

#include "core/connection.h"
#include "core/installation.h"
#include "core/main_frame.h"
#include "core/message_titles.h"
#include "core/page_helpers.h"
#include "core/read_failures.h"
#include "core/session.h"
#include "core/write_failures.h"
#include "department/requisition_data.h"
#include "platform/busy_cursor.h"
#include "platform/controls.h"
#include "platform/desktop.h"
#include "platform/grid.h"
#include "platform/millionths_total.h"
#include "platform/texts.h"
#include "platform/tree.h"

namespace department {
namespace {

// One width for each of the 17 columns. The two zeros keep 出库ID and 试剂ID out of view by default,
// yet the columns must exist, as confirming reads the movement's key from the first of them.
const QString kWidthKey = QStringLiteral("申领入库列表");
const QString kDefaultWidths = QStringLiteral("39,102,108,111,75,78,86,117,45,59,41,64,61,59,60,0,0");
// Both are shown to the user and also compared as the state of a row, so a change of wording here
// changes both sides at once.
const QString kPending = QStringLiteral("已申领未入库");
const QString kReceived = QStringLiteral("已申领已入库");
const QString kReady = QStringLiteral("   准备就绪，请选择申领单号名称。");

constexpr int kColumns = 17;
// Positions counted from 0 in the header list of show_requisition_grid_header; moving a header
// means moving these too.
constexpr int kStateColumn = 1;
constexpr int kMovementColumn = 15;
constexpr int kRed = 0x0000FF;
constexpr int kBlack = 0x000000;

// Drops the plain space and the full-width space U+3000, so a state text compares equal to its
// constant whatever padding the cell carries.
QString without_spaces(QString text) {
  text.remove(QLatin1Char(' '));
  text.remove(QChar(0x3000));
  return text;
}

constexpr int kTreeWidth = 198;  // the least

}  // namespace

RequisitionPage::RequisitionPage(core::MainFrame& frame, QWidget* parent) : QWidget(parent), frame_(frame) {
  setObjectName(QStringLiteral("RequisitionPage"));
  外形框_申领入库 = platform::make_frame(this, QStringLiteral("外形框_申领入库"));
  树型框_申领入库 = platform::named(new platform::Tree(外形框_申领入库), QStringLiteral("树型框_申领入库"));
  树型框_申领入库->elide_when_narrow();
  树型框_申领入库->setHeaderHidden(true);
  标签_申领入库提示 = platform::make_label(this, QStringLiteral("标签_申领入库提示"), kReady);
  标签_申领入库提示->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  高级表格_申领入库 = platform::named(new platform::Grid(this), QStringLiteral("高级表格_申领入库"));
  按钮_确认入库试剂 =
      platform::make_button(this, QStringLiteral("按钮_确认入库试剂"), QStringLiteral("确认入库下表试剂"));

  connect(树型框_申领入库, &platform::Tree::item_about_to_expand, this, &RequisitionPage::expand_requisition_tree);
  connect(树型框_申领入库, &platform::Tree::current_item_changed, this, [this] { show_requisition_slip_lines(); });
  // Opening nodes can change the width the tree asks for, so the page is laid out again to let the
  // panel follow.
  connect(树型框_申领入库, &platform::Tree::wanted_width_changed, this, &RequisitionPage::lay_out);
  connect(按钮_确认入库试剂, &QPushButton::clicked, this, &RequisitionPage::confirm_requisition_receipt);
  connect(高级表格_申领入库, &platform::Grid::column_width_changed, this,
          [this] { core::save_column_widths(*高级表格_申领入库, kWidthKey); });
  show_requisition_grid_header();
}

void RequisitionPage::page_setup() {
  frame_.reset_page_labels();
  frame_.select_page_label(QStringLiteral("标签_申领入库"));
  frame_.show_tab(0);
  lay_out();
  // Emptied along with the rebuilt tree: lines left over from an earlier slip would still be what
  // the confirm button acts on, with no slip selected.
  show_requisition_grid_header();
  build_requisition_tree();
  if (core::help_reminders_on()) show_tips();
}

void RequisitionPage::lay_out() {
  const QSize area = frame_.page_area_size();
  const int w = area.width(), h = area.height();
  // The panel widens, as far as a third of the page, so that the opened slips show whole.
  const int panel = 树型框_申领入库->width_between(kTreeWidth, w / 3 - 2) + 2;
  // On a page 900 wide the tree may take from 198 to 298 pixels, and the panel, 2 wider, from 200
  // to 300, which is the third.
  外形框_申领入库->setGeometry(0, 0, panel, h);
  树型框_申领入库->setGeometry(1, 1, panel - 2, std::max(h - 1, 0));
  标签_申领入库提示->setGeometry(panel, 1, std::max(w - panel - 2, 0), 30);
  const QRect label = 标签_申领入库提示->geometry();
  // The button lies over the right end of the caption, 2 pixels in from its edge. With w = 900 and
  // a panel of 200 the caption ends at 898 and the button spans 751 to 896.
  按钮_确认入库试剂->setGeometry(label.x() + label.width() - 145 - 2, 2, 145, 26);
  高级表格_申领入库->setGeometry(label.x(), label.y() + label.height(), label.width(), std::max(h - label.height(), 0));
  // Button and caption overlap, so the button has to be on top to be seen and clicked.
  按钮_确认入库试剂->raise();
}

void RequisitionPage::show_tips() {
  const QString department = core::session().current_department_name;
  // The tree carries both of its tips.
  树型框_申领入库->setToolTip(QStringLiteral("这里显示的是你从试剂管理人员那边领取到[") + department +
                              QStringLiteral("]的全部试剂记录，选择相应的出库单号即可显示试剂信息。\n") +
                              QStringLiteral("红色字体为未确认入库到本部门，黑色字体为已确认入库到本部门。"));
  按钮_确认入库试剂->setToolTip(QStringLiteral("单击将下表中的试剂确认入库到[") + department +
                                QStringLiteral("]仓库中，入库后你可对其耗损出库及库存查询等！"));
}

void RequisitionPage::show_requisition_grid_header() {
  platform::Grid& grid = *高级表格_申领入库;
  platform::GridBatch batch(grid);
  // One row means the header alone, so this method is also how the page clears the grid.
  grid.set_row_count(1);
  grid.set_column_count(kColumns);
  core::load_column_widths(grid, kWidthKey, kDefaultWidths);
  const char* const headers[kColumns] = {"序号",   "入库情况", "申领日期", "申领单号", "试剂名称", "试剂规格",
                                         "试剂批号", "有效期",   "数量",     "单价",     "单位",     "金额",
                                         "认领部门", "领取人员", "出库人员", "出库ID",   "试剂ID"};
  for (int c = 0; c < kColumns; ++c) grid.put_cell(0, c, QString::fromUtf8(headers[c]));
  core::mark_reagent_columns(grid);
}

// Each year node carries its number beside the caption; opening it later uses that number, so the
// text with 年 is never parsed. The months are not read until then.
void RequisitionPage::build_requisition_tree() {
  platform::Tree& tree = *树型框_申领入库;
  tree.remove_all();
  const int root = tree.append_item(-1, QStringLiteral("申领单号记录"));
  bool read = false;
  for (const int year : requisition_years(frame_.database(), core::session().current_department_id, &read))
    tree.append_lazy_item(root, QString::number(year) + QStringLiteral("年"), -1, -1, year);
  tree.open_item(root);
  if (!read) core::report_read_failure(frame_.database(), frame_.frame_window());
}

void RequisitionPage::expand_requisition_tree(int item) {
  platform::Tree& tree = *树型框_申领入库;
  const int department = core::session().current_department_id;
  const int depth = tree.item_depth(item);
  // Starts true because opening the root reads nothing and must not be reported as a failure.
  bool read = true;
  if (depth == 2) {
    // Children are dropped and read anew at each opening, so new issues appear and no month is
    // listed twice.
    tree.remove_children(item);
    const int year = tree.item_number(item);
    for (const int month : requisition_months(frame_.database(), department, year, &read))
      tree.append_lazy_item(item, QString::number(month) + QStringLiteral("月"), -1, -1, month);
  } else if (depth == 3) {
    tree.remove_children(item);
    // A month node knows just its own number; the year comes from its parent. Opening 3 under 2024
    // asks for the slips of year 2024, month 3.
    const int year = tree.item_number(tree.item_parent(item));
    for (const QString& slip : requisition_slips(frame_.database(), department, year, tree.item_number(item), &read))
      tree.append_item(item, slip);
  }
  if (!read) core::report_read_failure(frame_.database(), frame_.frame_window());
}

// Shows the slip that is selected at the time of the call, which after a wait may be another one
// than before. With say_failure false a failed read changes nothing on the page and returns false,
// so the caller can try again later.
bool RequisitionPage::show_requisition_slip_lines(bool say_failure) {
  platform::Tree& tree = *树型框_申领入库;
  const int item = tree.current_item();
  // Slips sit at depth 4, under root, year and month. For other nodes there is nothing to read, so
  // the grid is cleared and the call counts as done.
  if (tree.item_depth(item) != 4) {
    show_requisition_grid_header();
    标签_申领入库提示->setText(kReady);
    return true;
  }
  const QString slip = tree.item_caption(item);
  platform::BusyCursor busy;
  bool read = false;
  auto lines = std::make_shared<const std::vector<RequisitionLine>>(
      requisition_lines(frame_.database(), slip, core::session().current_department_id, &read));
  // Read again after a write whose outcome is unknown: the page stays as it is until the server answers.
  if (!read && !say_failure) return false;
  // Cleared after the read, not before, so that a silent retry that fails leaves the old lines
  // standing.
  show_requisition_grid_header();
  platform::MillionthsTotal total;
  // Added up from the stored quantities and prices, not from the formatted 金额 texts in the grid.
  for (const RequisitionLine& l : *lines) total.add_value(l.quantity, l.price);
  platform::Grid& grid = *高级表格_申领入库;
  {
    platform::GridBatch batch(grid);
    // The callback shares ownership of the lines, so they stay alive for as long as the grid keeps
    // it.
    grid.append_rows(int(lines->size()), [lines](int i, platform::GridRow& row) {
      const RequisitionLine& l = (*lines)[size_t(i)];
      auto day = [](const QDateTime& t) { return t.isValid() ? platform::format_date_time(t, 2) : QString(); };
      // Seventeen texts in header order. The state at index 1 and the movement's key at index 15
      // are read back by confirm_requisition_receipt, so they are data as well as display.
      row.texts = {QString::number(i + 1),
                   l.received ? kReceived : kPending,
                   day(l.date),
                   l.slip,
                   l.name,
                   l.spec,
                   l.batch,
                   day(l.expiry),
                   platform::number_text(l.quantity),
                   platform::amount_text(l.price),
                   l.unit,
                   platform::amount_text(l.amount()),
                   l.department,
                   l.person,
                   l.issuer,
                   QString::number(l.movement_id),
                   QString::number(l.reagent_id)};
      row.text_colour(0, kColumns - 1, l.received ? kBlack : kRed);
      row.alignment(9, 9, 3);
      row.alignment(11, 11, 3);
    });
  }
  标签_申领入库提示->setText(QStringLiteral("   申领单号[") + slip + QStringLiteral("]有") +
                             QString::number(lines->size()) + QStringLiteral("记录,金额:") +
                             platform::total_caption_text(total.yuan()) + QStringLiteral("。"));
  if (!read) core::report_read_failure(frame_.database(), frame_.frame_window());
  return read;
}

void RequisitionPage::confirm_requisition_receipt() {
  platform::Grid& grid = *高级表格_申领入库;
  platform::Desktop& desktop = platform::desktop();
  QWidget* owner = frame_.frame_window();
  const QString department = core::session().current_department_name;
  // Row 0 is the header, so one row or fewer means that no slip lines are shown.
  if (grid.row_count() <= 1) {
    desktop.message(QStringLiteral("表格中没有可申领入库的试剂信息，请选择相应的申领单号再执行本操作！"),
                    platform::kIconInformation, core::kTipTitle, owner);
    return;
  }
  // Counted from the state texts in the grid, so the question below speaks of what the user sees,
  // even if the database has moved on since.
  int pending = 0, received = 0;
  for (int r = 1; r < grid.row_count(); ++r) {
    const QString state = without_spaces(grid.cell_text(r, kStateColumn));
    if (state == kPending) ++pending;
    else if (state == kReceived) ++received;
  }
  if (pending == 0) {
    desktop.message(QStringLiteral("下表中的试剂已全部入库到[ ") + department + QStringLiteral(" ]中,无需再次入库!"),
                    platform::kIconInformation, core::kTipTitleAscii, owner);
    return;
  }
  // A partly received slip gets the question with the counts: with 5 lines of which 2 are in
  // stock, it names 5 records, 2 received and 3 still to come.
  const int answer =
      received > 0
          ? desktop.message(QStringLiteral("下表中共有[") + QString::number(pending + received) +
                                QStringLiteral("]条记录,其中已入库[ ") + QString::number(received) +
                                QStringLiteral(" ]条,未入库[") + QString::number(pending) +
                                QStringLiteral("]条。你确定将未入库部分执行申领入库吗？"),
                            platform::kYesNo | platform::kIconQuestion, core::kTipTitleAscii, owner)
          : desktop.message(QStringLiteral("你确定将下表中的试剂入库到[") + department + QStringLiteral("]吗？"),
                            platform::kYesNo | platform::kIconQuestion, core::kTipTitle, owner);
  if (answer != platform::kAnswerYes) return;

  // Lines are confirmed one by one, each in its own transaction, so those done before a stop
  // remain confirmed.
  int confirmed = 0, skipped = 0;
  bool refused = false;
  {
    platform::BusyCursor busy;
    const int department_id = core::session().current_department_id;
    for (int r = 1; r < grid.row_count(); ++r) {
      if (without_spaces(grid.cell_text(r, kStateColumn)) != kPending) continue;
      const ConfirmStatus status =
          confirm_requisition_line(frame_.database(), grid.cell_text(r, kMovementColumn).toLongLong(), department_id);
      // A database a later program took over, or a user deleted meanwhile, refuses every line
      // alike; a write lock another workstation holds, or a lost answer, is no line found changed:
      // the lines after it wait.
      using Failure = platform::Database::WriteFailure;
      // Asked straight after the line's own write, since the reason decides whether just this line
      // is skipped or the whole run stops.
      const Failure why = frame_.database().write_failure();
      refused =
          core::refused_at_write_check(frame_.database()) || why == Failure::Busy || why == Failure::OutcomeUnknown;
      if (refused) break;
      // Both NotPending and Failed end up here; the closing message names the possible causes
      // together, and the remaining lines are still tried.
      if (status != ConfirmStatus::Confirmed) {
        ++skipped;
        continue;
      }
      ++confirmed;
      // With the new state text the row no longer matches kPending, so another click passes over
      // it without a fresh read.
      grid.put_cell(r, kStateColumn, kReceived);
      grid.range_text_colour(r, 0, r, kColumns - 1, kBlack);
    }
  }
  if (refused) {
    core::say_write_failure(frame_.database(), {}, 0, {}, owner, QStringLiteral("本申领单"));
    // With a known outcome, a fresh read is needed just when earlier lines went through; otherwise
    // this run wrote nothing and the grid can stay.
    if (!core::outcome_unknown(frame_.database())) {
      if (confirmed > 0) show_requisition_slip_lines();
      return;
    }
    // The line may have been confirmed: once the server answers, the grid shows what is stored.
    read_again_.start([this] { return show_requisition_slip_lines(false); });
    return;
  }
  // No reread is needed here, as each confirmed row was already marked in the loop.
  if (skipped == 0) {
    desktop.message(QStringLiteral("表中试剂已成功入库到[") + department + QStringLiteral("]中。"),
                    platform::kIconInformation, core::kTipTitle, owner);
    return;
  }
  // Lines another workstation confirmed, or the store changed, meanwhile: the grid shows what
  // the database now holds.
  show_requisition_slip_lines();
  desktop.message(QStringLiteral("表中[") + QString::number(confirmed) + QStringLiteral("]条试剂已入库到[") + department +
                      QStringLiteral("]中，另有[") + QString::number(skipped) +
                      QStringLiteral("]条未能入库（已在别处入库、已被更改或保存失败），下表已按数据库重新显示。"),
                  platform::kIconWarning, core::kTipTitle, owner);
}

}  // namespace department
