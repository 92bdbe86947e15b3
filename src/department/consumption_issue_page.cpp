/*
 * Runs the page on which a department issues from its own stock. Typing in the search box fills
 * candidates_ and the upper grid, selecting a row there checks the receipt time and sets
 * chosen_row_, and confirming posts that batch and refreshes the stock and the issued lines. The
 * lower grid shows the slip named in the slip box or the node selected in the tree, and undo acts
 * on its current row. Grid row 0 is the header, so chosen_row_ counts from 1 and belongs to
 * candidates_[chosen_row_ - 1]; grid and vector have to change together.
 */
#include "department/consumption_issue_page.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>
#include <cmath>
#include <memory>

#include "catalogue/lookup_data.h"
#include "core/entry_limits.h"
#include "core/installation.h"
#include "core/main_frame.h"
#include "core/message_titles.h"
#include "core/page_helpers.h"
#include "core/permissions.h"
#include "core/read_failures.h"
#include "core/session.h"
#include "core/write_failures.h"
#include "issuing/stock_page_parts.h"
#include "platform/busy_cursor.h"
#include "platform/combo.h"
#include "platform/controls.h"
#include "platform/cut_text_tips.h"
#include "platform/date_box.h"
#include "platform/desktop.h"
#include "platform/grid.h"
#include "platform/millionths_total.h"
#include "platform/pinyin.h"
#include "platform/texts.h"
#include "platform/tree.h"

namespace department {
namespace {

const QString kCandidateKey = QStringLiteral("出库候选表");
// Default widths, one for each of the 15 candidate columns; the list for issued lines below has
// 13. Adding a column means extending the list, the headers and the row texts alike.
const QString kCandidateWidths = QStringLiteral("39,102,108,111,75,78,86,117,45,59,41,64,31,30,30");
const QString kLinesKey = QStringLiteral("出库成功显示表");
const QString kLinesWidths = QStringLiteral("35,100,83,66,90,56,55,50,64,79,145,50,50");
// The caption of the expand button is the panel's only state: "<<" while the slip panel is open,
// ">>" while it is closed. lay_out, the summary text and the toggle all compare against it.
const QString kOpen = QStringLiteral("<<");
const QString kClosed = QStringLiteral(">>");
constexpr int kPersons = 2;  // lookup category of persons
constexpr int kPanelWidth = 260;
constexpr int kPanelHeight = 270;
// Column positions in the issued-lines grid. They have to match the headers and the order of
// row.texts in fill_issued_lines; undo reads the line's id from column 12.
constexpr int kLineName = 2, kLineQuantity = 5, kLineAmount = 8, kLineId = 12;
constexpr int kCandidateStock = 8;

// Asked of the session at each use, so that the page holds no copy of the department.
int dept() { return core::session().current_department_id; }

}  // namespace

ConsumptionIssuePage::ConsumptionIssuePage(core::MainFrame& frame, QWidget* parent) : QWidget(parent), frame_(frame) {
  setObjectName(QStringLiteral("ConsumptionIssuePage"));
  外形框_出库编辑 = platform::make_frame(this, QStringLiteral("外形框_出库编辑"));
  QFrame* p = 外形框_出库编辑;
  platform::make_label(p, QStringLiteral("标签_出库时间"), QStringLiteral("出库时间："), QRect(5, 8, 68, 24));
  日期框_部门出库时间 =
      platform::named(new platform::DateBox(p, true), QStringLiteral("日期框_部门出库时间"), QRect(73, 8, 160, 24));
  按钮_转今日 = platform::make_button(p, QStringLiteral("按钮_转今日"), QStringLiteral("转今日"), QRect(207, 8, 50, 24));
  platform::make_label(p, QStringLiteral("标签_出库单号"), QStringLiteral("出库单号："), QRect(5, 42, 68, 24));
  编辑框_出库单号 = platform::make_line_edit(p, QStringLiteral("编辑框_出库单号"), QRect(73, 42, 133, 24));
  core::limit_entry(编辑框_出库单号, QStringLiteral("部门试剂变动"), QStringLiteral("单号"));
  按钮_新单号 = platform::make_button(p, QStringLiteral("按钮_新单号"), QStringLiteral("新单号"), QRect(207, 43, 50, 24));
  platform::make_label(p, QStringLiteral("标签_出库人员"), QStringLiteral("出库人员："), QRect(5, 74, 68, 22));
  组合框_操作人员 =
      platform::named(new platform::ComboBox(p), QStringLiteral("组合框_操作人员"), QRect(73, 74, 129, 22));
  platform::make_label(p, QStringLiteral("标签_试剂名称"), QStringLiteral("试剂名称："), QRect(5, 102, 68, 24));
  编辑框_出库拼音检索 = platform::make_line_edit(p, QStringLiteral("编辑框_出库拼音检索"), QRect(73, 102, 65, 24));
  编辑框_出库名称 = platform::make_line_edit(p, QStringLiteral("编辑框_出库名称"), QRect(137, 102, 116, 24));
  platform::make_label(p, QStringLiteral("标签_出库数量"), QStringLiteral("出库数量："), QRect(5, 136, 68, 24));
  编辑框_出库数量 = platform::make_line_edit(p, QStringLiteral("编辑框_出库数量"), QRect(73, 136, 52, 24));
  // The unit close to the quantity, so that the price has the room for ten digits.
  编辑框_出库单位 = platform::make_line_edit(p, QStringLiteral("编辑框_出库单位"), QRect(127, 136, 30, 24));
  编辑框_出库价格显示 = platform::make_line_edit(p, QStringLiteral("编辑框_出库价格显示"), QRect(159, 136, 96, 24));
  // These three are filled from the chosen candidate and are not for typing.
  for (QLineEdit* box : {编辑框_出库名称, 编辑框_出库单位, 编辑框_出库价格显示}) box->setReadOnly(true);
  platform::show_amount_whole(*编辑框_出库价格显示);
  platform::show_text_from_start(*编辑框_出库名称);
  按钮_确定出库 =
      platform::make_button(p, QStringLiteral("按钮_确定出库"), QStringLiteral("确定出库"), QRect(10, 180, 80, 32));
  按钮_撤消出库 =
      platform::make_button(p, QStringLiteral("按钮_撤消出库"), QStringLiteral("撤消出库"), QRect(169, 180, 80, 32));

  标签_出库侯选提示 = platform::make_label(this, QStringLiteral("标签_出库侯选提示"), QStringLiteral("  准备就绪"));
  高级表格_出库候选表 = platform::named(new platform::Grid(this), QStringLiteral("高级表格_出库候选表"));
  标签_出库成功提示 = platform::make_label(this, QStringLiteral("标签_出库成功提示"), QString());
  按钮_部门出库扩展 = platform::make_button(this, QStringLiteral("按钮_部门出库扩展"), kClosed);
  外形框_部门出库控制 = platform::make_frame(this, QStringLiteral("外形框_部门出库控制"));
  platform::make_label(外形框_部门出库控制, QStringLiteral("标签_组织方式"), QStringLiteral("组织方式："),
                       QRect(10, 2, 83, 20));
  组合框_出库单号组织 = platform::named(new platform::ComboBox(外形框_部门出库控制),
                                        QStringLiteral("组合框_出库单号组织"), QRect(94, 2, 160, 22));
  组合框_出库单号组织->add_item(QStringLiteral("按出库单号"));
  组合框_出库单号组织->add_item(QStringLiteral("按出库人员"));
  组合框_出库单号组织->set_current_index(0);
  树型框_部门出库单号 = platform::named(new platform::Tree(外形框_部门出库控制), QStringLiteral("树型框_部门出库单号"));
  树型框_部门出库单号->elide_when_narrow();
  树型框_部门出库单号->setHeaderHidden(true);
  外形框_部门出库控制->hide();
  高级表格_出库成功显示表 = platform::named(new platform::Grid(this), QStringLiteral("高级表格_出库成功显示表"));

  // Set before the signals are connected, so this starts no slip query; page_setup proposes the
  // first number.
  日期框_部门出库时间->propose_now();
  // The slip number contains the date, so a change by the user and a day followed by the box
  // itself both lead to a new suggestion.
  connect(日期框_部门出库时间, &platform::DateBox::user_changed, this,
          &ConsumptionIssuePage::suggest_slip_number_for_issue_date);
  connect(日期框_部门出库时间, &platform::DateBox::day_followed, this,
          &ConsumptionIssuePage::suggest_slip_number_for_issue_date);
  connect(按钮_转今日, &QPushButton::clicked, this, &ConsumptionIssuePage::set_issue_date_to_today);
  connect(按钮_新单号, &QPushButton::clicked, this, &ConsumptionIssuePage::new_department_slip_number);
  // textChanged also fires for setText, so a number put in by code reloads the lines below just as
  // typing does. Code that fills the grid itself has to block this signal.
  connect(编辑框_出库单号, &QLineEdit::textChanged, this, &ConsumptionIssuePage::show_issue_slip_lines);
  connect(编辑框_出库拼音检索, &QLineEdit::textChanged, this, &ConsumptionIssuePage::issue_search_text_changed);
  connect(高级表格_出库候选表, &platform::Grid::current_cell_changed, this,
          &ConsumptionIssuePage::check_issue_after_receipt_date);
  connect(按钮_确定出库, &QPushButton::clicked, this, &ConsumptionIssuePage::validate_department_issue);
  connect(按钮_撤消出库, &QPushButton::clicked, this, &ConsumptionIssuePage::undo_department_issue);
  connect(按钮_部门出库扩展, &QPushButton::clicked, this, &ConsumptionIssuePage::toggle_issue_slip_panel);
  // activated answers to the user's choice only. Setting the index in code does not rebuild the
  // tree, so toggle_issue_slip_panel calls the build itself.
  connect(组合框_出库单号组织, qOverload<int>(&QComboBox::activated), this, [this] {
    show_issued_lines_header();
    build_issue_slip_tree();
  });
  connect(树型框_部门出库单号, &platform::Tree::item_about_to_expand, this, &ConsumptionIssuePage::expand_issue_slip_tree);
  connect(树型框_部门出库单号, &platform::Tree::current_item_changed, this,
          [this] { show_issue_tree_selection(); });
  // The tree's wanted width matters only while the panel is open; a closed panel has width 0.
  connect(树型框_部门出库单号, &platform::Tree::wanted_width_changed, this, [this] {
    if (按钮_部门出库扩展->text() == kOpen) lay_out();
  });
  connect(高级表格_出库候选表, &platform::Grid::column_width_changed, this,
          [this] { core::save_column_widths(*高级表格_出库候选表, kCandidateKey); });
  connect(高级表格_出库成功显示表, &platform::Grid::column_width_changed, this,
          [this] { core::save_column_widths(*高级表格_出库成功显示表, kLinesKey); });
  show_issue_candidate_header();
  show_issued_lines_header();
}

void ConsumptionIssuePage::page_setup() {
  frame_.reset_page_labels();
  frame_.select_page_label(QStringLiteral("标签_耗损出库"));
  frame_.show_tab(1);
  for (QLineEdit* box : {编辑框_出库数量, 编辑框_出库名称, 编辑框_出库拼音检索}) {
    // Blocked so that no connected slot runs in the middle of the reset.
    const QSignalBlocker quiet(box);
    box->clear();
  }
  lay_out();
  fill_persons();
  show_issue_candidate_header();
  show_issued_lines_header();
  // Comes after the lines grid is emptied: setting the number loads that slip's lines, and a
  // header reset afterwards would wipe them.
  next_department_slip_number();
  if (core::help_reminders_on()) show_tips();
}

void ConsumptionIssuePage::fill_persons() {
  组合框_操作人员->combo_clear();
  bool read = false;
  for (const catalogue::LookupValue& v : catalogue::lookup_values(frame_.database(), kPersons, &read))
    组合框_操作人员->add_item(v.text, v.id);
  // Qt selects the first item added to an empty combo box. Going back to -1 makes the user pick a
  // person, and validate_department_issue refuses until that is done.
  组合框_操作人员->set_current_index(-1);
  if (!read) issuing::report_read_failure(frame_.database(), frame_.frame_window());
}

void ConsumptionIssuePage::lay_out() {
  const QSize area = frame_.page_area_size();
  const int w = area.width(), h = area.height();
  外形框_出库编辑->setGeometry(0, 0, kPanelWidth, kPanelHeight);
  // The widths and heights are held at 0 or more, since a page narrower or lower than the entry
  // panel would give negative ones. At a height of 250, top is 300 and lower becomes 0.
  标签_出库侯选提示->setGeometry(kPanelWidth, 0, std::max(w - kPanelWidth, 0), 30);
  高级表格_出库候选表->setGeometry(kPanelWidth, 30, std::max(w - kPanelWidth, 0), kPanelHeight - 30);
  // The summary starts right of the button that opens the slip list, which would cover it.
  按钮_部门出库扩展->setGeometry(1, kPanelHeight + 2, 25, 25);
  标签_出库成功提示->setGeometry(27, kPanelHeight, std::max(w - 27, 0), 30);
  const int top = kPanelHeight + 30, lower = std::max(h - top, 0);
  // The open slip panel widens, as far as a third of the page, so that the opened slips show whole.
  const int panel =
      按钮_部门出库扩展->text() == kOpen ? 树型框_部门出库单号->width_between(kPanelWidth - 2, w / 3 - 2) + 2 : 0;
  外形框_部门出库控制->setGeometry(0, top, panel, lower);
  外形框_部门出库控制->setVisible(panel > 0);
  树型框_部门出库单号->setGeometry(1, 26, std::max(panel - 2, 0), std::max(lower - 28, 0));
  高级表格_出库成功显示表->setGeometry(panel, top, std::max(w - panel, 0), lower);
  按钮_部门出库扩展->raise();
}

void ConsumptionIssuePage::show_tips() {
  日期框_部门出库时间->setToolTip(QStringLiteral("默认出库时间为当前时间,单击右侧下拉三角修改出库时间."));
  按钮_转今日->setToolTip(QStringLiteral("单击将出库时间调整为系统时间!"));
  编辑框_出库单号->setToolTip(QStringLiteral("软件默认格式为[出]出库时间-001,调整出库时间,出库单号随之改变!"));
  按钮_新单号->setToolTip(QStringLiteral("单击将出库单号加1,但必须原单号已被使用!"));
  组合框_操作人员->setToolTip(QStringLiteral("单击空白区或双击右侧下拉三角弹操作人员列表供你选择!"));
  编辑框_出库拼音检索->setToolTip(
      QStringLiteral("出库操作提示：\n\n1、试剂出库时软件将按你的输入的拼音代码或试剂名称自动检索库存试剂信息到右侧的候选表中,"
                     "鼠标选择相应试剂后输入焦点跳转到出库数量.\n\n2、如果你是使用条码枪扫描出库时，每次扫描后软件自动出库"
                     "一个包装单位的试剂，手动输入条码时输满13位条形码自动出库一个包装单位试剂。"));
  按钮_确定出库->setToolTip(QStringLiteral(
      "上述出库试剂信息填好后单击这里进行试剂出库并将已出库试剂信息显示到下表中,输入焦点跳转到出库试剂检索框中!"));
  按钮_撤消出库->setToolTip(QStringLiteral(
      "当你在下表选中需要撤消的试剂后，单击撤消出库弹出身份验证窗口，输入密码撤消选中的出库试剂。"));
  按钮_部门出库扩展->setToolTip(QStringLiteral("当标题为〖>>〗时，单击打开出库查询列表"));
  树型框_部门出库单号->setToolTip(QStringLiteral(
      "选择年份将查询本年出库信息，选择月份查询本月出库信息，单击单号查询单号出库信息，单击左侧[+]号扩展节点，单击[-]收缩节点。"));
}

// Besides writing the headers, this empties the candidate list. Callers that want to keep the
// search have to save listed_ first or set it afterwards.
void ConsumptionIssuePage::show_issue_candidate_header() {
  platform::Grid& grid = *高级表格_出库候选表;
  platform::GridBatch batch(grid);
  grid.set_row_count(1);
  grid.set_column_count(15);
  core::load_column_widths(grid, kCandidateKey, kCandidateWidths);
  const char* const headers[] = {"序号", "拼音代码", "试剂名称", "条形码", "规格", "批号", "有效期", "生产厂家",
                                 "库存", "单价",     "单位",     "金额",   "试剂ID", "出库ID", "厂家ID"};
  for (int c = 0; c < 15; ++c) grid.put_cell(0, c, QString::fromUtf8(headers[c]));
  core::hide_key_columns(grid);
  core::mark_reagent_columns(grid);
  grid.range_alignment(0, 0, 0, 14, 2);
  // The rows are gone from the grid, so the vector, the remembered search and the chosen row go
  // with them; a chosen row left behind would point at a batch no longer shown.
  candidates_.clear();
  listed_.reset();
  chosen_row_ = 0;
}

void ConsumptionIssuePage::show_issued_lines_header() {
  platform::Grid& grid = *高级表格_出库成功显示表;
  platform::GridBatch batch(grid);
  grid.set_row_count(1);
  grid.set_column_count(13);
  core::load_column_widths(grid, kLinesKey, kLinesWidths);
  const char* const headers[] = {"序号", "出库日期", "试剂名称", "试剂规格", "试剂批号", "数量", "单价",
                                 "单位", "金额",     "操作人员", "单号",     "入库ID",   "ID"};
  for (int c = 0; c < 13; ++c) grid.put_cell(0, c, QString::fromUtf8(headers[c]));
  core::hide_key_columns(grid);
  core::mark_reagent_columns(grid);
  grid.range_alignment(0, 0, 0, 12, 2);
}

// Uses the desktop's current day, not the date box. When the slips cannot be read the box is left
// empty, and an issue without a number is refused.
void ConsumptionIssuePage::next_department_slip_number() {
  const auto slip = suggested_department_slip(frame_.database(), dept(), platform::desktop().now().date());
  编辑框_出库单号->setText(slip.value_or(QString()));
}

void ConsumptionIssuePage::suggest_slip_number_for_issue_date() {
  const auto day = 日期框_部门出库时间->date();
  // Without a valid date the present number stays.
  if (!day) return;
  const auto slip = suggested_department_slip(frame_.database(), dept(), *day);
  编辑框_出库单号->setText(slip.value_or(QString()));
}

void ConsumptionIssuePage::set_issue_date_to_today() {
  日期框_部门出库时间->propose_now();
  suggest_slip_number_for_issue_date();
}

// Moves on only from a number that is in use: with lines on "-003" the box becomes "-004", while
// an unused "-003" stays, with a message recommending it. A failed count is reported and changes
// nothing, as it does not show whether the number is free.
void ConsumptionIssuePage::new_department_slip_number() {
  const QString slip = 编辑框_出库单号->text();
  const auto lines = count_department_slip_lines(frame_.database(), dept(), slip);
  if (!lines) {
    issuing::report_read_failure(frame_.database(), frame_.frame_window());
    return;
  }
  if (*lines == 0) {
    platform::desktop().message(QStringLiteral("目前没有〖") + slip +
                                    QStringLiteral("〗试剂出库单,建议你使用本单号作为出库单号！"),
                                platform::kIconInformation, core::kTipTitleAscii, frame_.frame_window());
    return;
  }
  编辑框_出库单号->setText(next_department_slip(slip));
}

// Sorts the typed text into name, pinyin code or barcode, queries the matching column and lists
// the hits. It runs at each change of the text, so it has to cope with half-typed input.
void ConsumptionIssuePage::issue_search_text_changed() {
  const QString typed = 编辑框_出库拼音检索->text();
  // Emptying the box leaves the last candidates in place.
  if (typed.isEmpty()) return;
  编辑框_出库名称->clear();
  const QString t = issuing::without_blanks(typed);
  const QString k = issuing::half_width(t);
  show_issue_candidate_header();
  DepartmentSearch column = DepartmentSearch::Name;
  switch (issuing::kind_of(typed)) {
    case issuing::TextKind::Name: column = DepartmentSearch::Name; break;
    case issuing::TextKind::Pinyin: column = DepartmentSearch::PinyinCode; break;
    case issuing::TextKind::Barcode:
      // A barcode is searched only once it has 13 characters. With 12 typed, the old candidates
      // are already cleared and no query runs.
      if (k.size() != 13) return;
      column = DepartmentSearch::Barcode;
      break;
    case issuing::TextKind::None: return;
  }
  bool read = false;
  fill_issue_candidates(search_department_stock(frame_.database(), dept(), column, t, &read));
  // Stored after the header call above, which resets it. read_issued_lines_again repeats this
  // search from here.
  listed_ = Search{column, t};
  if (!read) return issuing::report_read_failure(frame_.database(), frame_.frame_window());
  platform::Grid& grid = *高级表格_出库候选表;
  if (column == DepartmentSearch::Barcode) {
    // The first row is taken: among batches of one reagent the query sorts by expiry, so the
    // earliest comes first.
    if (!candidates_.empty()) grid.select_cell(1, 3);
    // Has to follow select_cell: choosing a row proposes its whole stock as the quantity, which
    // would overwrite the 1.
    编辑框_出库数量->setText(QStringLiteral("1"));
    编辑框_出库数量->setFocus();
    return;
  }
  // A single hit is chosen for the user only when the typed text is its complete name or code. If
  // "ab" finds only a reagent coded "abc", the user may still be typing, and jumping to the
  // quantity box would interrupt.
  if (candidates_.size() == 1) {
    const bool by_name = column == DepartmentSearch::Name;
    const QString& value = by_name ? candidates_[0].name : candidates_[0].pinyin;
    if (value == typed) grid.select_cell(1, by_name ? 2 : 1);
  }
}

void ConsumptionIssuePage::fill_issue_candidates(std::vector<IssueCandidate> found) {
  candidates_ = std::move(found);
  // The row callback shares ownership of its own snapshot, so it does not depend on candidates_,
  // which an issue later changes or erases from.
  auto rows = std::make_shared<const std::vector<IssueCandidate>>(candidates_);
  platform::Grid& grid = *高级表格_出库候选表;
  platform::GridBatch batch(grid);
  grid.append_rows(int(rows->size()), [rows](int i, platform::GridRow& row) {
    const IssueCandidate& c = (*rows)[size_t(i)];
    // Same order as the headers in show_issue_candidate_header. Entry i lands in grid row i + 1,
    // below the header.
    row.texts = {QString::number(i + 1),
                 c.pinyin,
                 c.name,
                 c.barcode,
                 c.spec,
                 c.batch,
                 c.expiry,
                 c.maker,
                 platform::number_text(c.stock),
                 platform::amount_text(c.price),
                 c.unit,
                 platform::amount_text(c.stock * c.price),
                 QString::number(c.reagent_id),
                 QString::number(c.outbound_id),
                 QString::number(c.maker_id)};
  });
}

// Tells whether the batch may be issued at the time in the date box, and explains a refusal to the
// user. It serves both the choice of a row and the final check, because the date can change in
// between.
bool ConsumptionIssuePage::receipt_date_passes(const IssueCandidate& c) {
  const QDateTime receipt = receipt_time_of(frame_.database(), c.outbound_id);
  const auto issue_time = 日期框_部门出库时间->date_time();
  // An unknown receipt time or an empty date box does not block. The comparison includes the time
  // of day: a batch received at 14:00 is refused for 09:00 of the same day, and equal times pass.
  if (!receipt.isValid() || !issue_time || receipt <= *issue_time) return true;
  const QDate d = receipt.date();
  platform::desktop().message(QStringLiteral("试剂〖") + c.name + QStringLiteral("〗申领入库时间为[ ") +
                                  QStringLiteral("%1年%2月%3日").arg(d.year()).arg(d.month()).arg(d.day()) +
                                  QStringLiteral(" ],不能在申领入库时间前出库,请调整出库时间。"),
                              platform::kIconInformation, core::kTipTitleAscii, frame_.frame_window());
  return false;
}

void ConsumptionIssuePage::check_issue_after_receipt_date() {
  const int row = 高级表格_出库候选表->current_row();
  // Cleared before the checks, so that selecting the header or a batch that fails the receipt
  // check leaves nothing chosen, rather than the previous batch.
  chosen_row_ = 0;
  if (row < 1 || row > int(candidates_.size())) return;
  if (!receipt_date_passes(candidates_[size_t(row - 1)])) return;
  choose(row);
}

// The row must lie between 1 and the number of candidates; check_issue_after_receipt_date makes
// sure of it. The whole stock is proposed as the quantity and the focus moves there for
// correction.
void ConsumptionIssuePage::choose(int row) {
  const IssueCandidate& c = candidates_[size_t(row - 1)];
  chosen_row_ = row;
  编辑框_出库名称->setText(c.name);
  编辑框_出库数量->setText(platform::number_text(c.stock));
  编辑框_出库价格显示->setText(platform::amount_text(c.price));
  编辑框_出库单位->setText(c.unit);
  编辑框_出库数量->setFocus();
}

// Checks the form first, then the stored stock and the receipt time, and only then posts. The
// refuse helper just shows a message box, so the success message goes through it as well.
void ConsumptionIssuePage::validate_department_issue() {
  platform::Desktop& desktop = platform::desktop();
  QWidget* owner = frame_.frame_window();
  auto refuse = [&](const QString& text, const QString& title, int icon = platform::kIconInformation) {
    desktop.message(text, icon, title, owner);
  };
  if (编辑框_出库单号->text().isEmpty()) return refuse(QStringLiteral("试剂出库单号不能为空！"), core::kTipTitle);
  if (组合框_操作人员->current_index() < 0)
    return refuse(QStringLiteral("请选择试剂出库操作人员！"), core::kTipTitle);
  if (chosen_row_ < 1 || chosen_row_ > int(candidates_.size()) ||
      issuing::without_blanks(编辑框_出库价格显示->text()).isEmpty())
    return refuse(QStringLiteral("请在试剂检索表格中选择出库试剂后再进行〖试剂出库〗操作！"), core::kTipTitleAscii);
  if (编辑框_出库数量->text().isEmpty())
    return refuse(QStringLiteral("请选择出库试剂数量后再进行〖试剂出库〗操作！"), core::kTipTitleAscii);
  bool number = false;
  const double q = 编辑框_出库数量->text().toDouble(&number);
  if (!number || !(q > 1e-7)) return refuse(QStringLiteral("出库数量负数或0，否则会引起软件出错！"), core::kTipTitleAscii);
  // A reference into candidates_: it must not be used once the entry is erased or the list
  // refilled.
  IssueCandidate& c = candidates_[size_t(chosen_row_ - 1)];
  platform::Grid& grid = *高级表格_出库候选表;
  // Brings the candidate, its cell and the quantity box to the stock just read. If 10 were listed,
  // 8 are asked for and another workstation has drawn 4, the box ends at 6, ready to be confirmed
  // again.
  auto over_stock = [&](double s) {
    refuse(QStringLiteral("〖") + c.name + QStringLiteral("〗库存数量：") + grid.cell_text(chosen_row_, kCandidateStock) +
               c.unit + QStringLiteral("，出库数量不能大于库存数量！"),
           core::kTipTitleAscii, platform::kIconWarning);
    c.stock = s;
    grid.put_cell(chosen_row_, kCandidateStock, platform::number_text(s));
    编辑框_出库数量->setText(platform::number_text(s));
  };
  // An early answer for the usual case. The stock can still change before the post, whose guarded
  // update decides and may return OverStock as well.
  const double s = department_stock_of(frame_.database(), dept(), c.outbound_id);
  if (q - s > 1e-7) return over_stock(s);
  if (!receipt_date_passes(c)) return;

  DepartmentIssue issue;
  issue.department_id = dept();
  issue.outbound_id = c.outbound_id;
  issue.quantity = q;
  // The stored price, not the box's rounded display of it.
  issue.price = c.price;
  issue.day = 日期框_部门出库时间->date().value_or(QDate());
  issue.slip = 编辑框_出库单号->text();
  issue.person = 组合框_操作人员->item_text(组合框_操作人员->current_index());
  const IssueResult result = post_department_issue(frame_.database(), issue);
  if (result.status == IssueStatus::OverStock) return over_stock(result.stock);
  if (result.status == IssueStatus::Deleted) {
    // Deleted at another workstation since the list was read: it is read again without him.
    refuse(result.refusal, core::kTipTitle, platform::kIconError);
    fill_persons();
    return;
  }
  if (result.status != IssueStatus::Issued) {
    const QString failed = QStringLiteral("试剂〖") + c.name + QStringLiteral("〗出库失败！");
    // OverStock, Deleted and Issued are dealt with by now, so what differs from Failed here is
    // TooLong, where the database reported no error to explain.
    if (result.status != IssueStatus::Failed) return refuse(failed, core::kTipTitle);
    if (core::said_account_gone(frame_.database(), frame_.frame_window())) return;
    // The message is composed before the lines are read again, because it describes the failed
    // write and the re-read uses the same database.
    const core::WriteFailureMessage m =
        core::write_failure_message(frame_.database(), failed, platform::kIconInformation, QStringLiteral("出库记录"));
    read_issued_lines_again();
    return refuse(m.text, core::kTipTitle, m.icon);
  }
  refuse(QStringLiteral("恭喜你，试剂〖") + c.name + QStringLiteral("〗已成功出库！"), core::kTipTitle);
  // post_department_issue returns an exact 0 when it has removed the stock row, so this test needs
  // no tolerance.
  if (result.stock > 0) {
    c.stock = result.stock;
    grid.put_cell(chosen_row_, kCandidateStock, platform::number_text(result.stock));
    // Column 11 is the amount, which follows from the stock.
    grid.put_cell(chosen_row_, 11, platform::amount_text(c.stock * c.price));
  } else {
    const int gone = chosen_row_;
    // The row number is kept in gone and the choice dropped before vector and grid shrink, since
    // the same number would afterwards mean the next batch.
    chosen_row_ = 0;
    candidates_.erase(candidates_.begin() + (gone - 1));
    {
      // Deleting a row can move the current cell, and the connected check would then choose the
      // neighbouring batch without the user.
      const QSignalBlocker quiet(&grid);
      grid.delete_row(gone);
      core::renumber_grid_rows(grid);
    }
  }
  // Read from the database rather than appended, so lines others added to the same slip show up
  // too.
  show_issue_slip_lines();
  // Clearing the search box quietly gets it ready for the next reagent.
  const QSignalBlocker quiet(编辑框_出库拼音检索);
  编辑框_出库拼音检索->clear();
  编辑框_出库拼音检索->setFocus();
  编辑框_出库名称->clear();
}

void ConsumptionIssuePage::show_issue_slip_lines() {
  bool read = false;
  std::vector<IssuedLine> lines =
      slip_lines(frame_.database(), dept(), issuing::without_blanks(编辑框_出库单号->text()), &read);
  fill_issued_lines(std::move(lines), read);
}

// For a write whose outcome is not known: reads the slip and the last search again until the page
// can show what is really stored. Other failures return at once, as the page is still right for
// them.
void ConsumptionIssuePage::read_issued_lines_again() {
  if (!core::outcome_unknown(frame_.database())) return;
  read_again_.start([this] {
    bool read = false;
    std::vector<IssuedLine> lines =
        slip_lines(frame_.database(), dept(), issuing::without_blanks(编辑框_出库单号->text()), &read);
    // False tells read_again_ that this attempt did not succeed. Nothing on the page is touched
    // until both reads have worked, so a failed attempt leaves it as it was.
    if (!read) return false;
    // The batch drawn or given back shows its stock as stored.
    std::vector<IssueCandidate> found;
    if (listed_) found = search_department_stock(frame_.database(), dept(), listed_->column, listed_->text, &read);
    if (!read) return false;
    fill_issued_lines(std::move(lines));
    // Copied because the header reset below clears listed_; it is put back after the fill, so that
    // a later re-read still knows the search.
    if (const std::optional<Search> search = listed_) {
      // As after a search: a batch is chosen anew from what is stored, not drawn again blindly.
      show_issue_candidate_header();
      编辑框_出库名称->clear();
      fill_issue_candidates(std::move(found));
      listed_ = search;
    }
    return true;
  });
}

// Replaces the lower grid and its summary line. It is used for a slip, a period and an empty list
// alike; read says whether the lines came from a complete read.
void ConsumptionIssuePage::fill_issued_lines(std::vector<IssuedLine> found, bool read) {
  show_issued_lines_header();
  auto lines = std::make_shared<const std::vector<IssuedLine>>(std::move(found));
  platform::MillionthsTotal total;
  // Sums quantity and price of each line instead of the rounded amounts shown in the grid.
  for (const IssuedLine& l : *lines) total.add_value(l.quantity, l.price);
  platform::Grid& grid = *高级表格_出库成功显示表;
  {
    // The inner block ends the grid batch before the summary is set and a failure may be reported.
    platform::GridBatch batch(grid);
    grid.append_rows(int(lines->size()), [lines](int i, platform::GridRow& row) {
      const IssuedLine& l = (*lines)[size_t(i)];
      row.texts = {QString::number(i + 1),
                   l.day.isValid() ? l.day.toString(QStringLiteral("yyyy-MM-dd")) : QString(),
                   l.name,
                   l.spec,
                   l.batch,
                   platform::number_text(l.quantity),
                   platform::amount_text(l.price),
                   l.unit,
                   platform::amount_text(l.amount()),
                   l.person,
                   l.slip,
                   QString::number(l.outbound_id),
                   QString::number(l.id)};
      row.alignment(kLineAmount, kLineAmount, 3);
    });
  }
  // With the panel open the lines are named after the selected tree node, which may be a year, a
  // month or a person; otherwise after the slip box.
  const bool open = 按钮_部门出库扩展->text() == kOpen;
  const QString named = open ? 树型框_部门出库单号->item_caption(树型框_部门出库单号->current_item())
                             : 编辑框_出库单号->text();
  标签_出库成功提示->setText((open ? QStringLiteral("    单号[") : QStringLiteral("    出库单号[")) + named +
                             QStringLiteral("]共有") + QString::number(lines->size()) + QStringLiteral("试剂,共计:") +
                             (total.counted() ? QStringLiteral("￥") : QString()) + total.amount_text() +
                             QStringLiteral("。"));
  // A slip that could not be read is no empty slip.
  if (!read) issuing::report_read_failure(frame_.database(), frame_.frame_window());
}

void ConsumptionIssuePage::toggle_issue_slip_panel() {
  const bool opening = 按钮_部门出库扩展->text() == kClosed;
  // The caption has to change before lay_out, which reads it to size and show the panel.
  按钮_部门出库扩展->setText(opening ? kOpen : kClosed);
  组合框_出库单号组织->set_current_index(0);
  lay_out();
  // Built at each opening, so the years include issues made while the panel was closed.
  if (opening) build_issue_slip_tree();
}

void ConsumptionIssuePage::build_issue_slip_tree() {
  platform::Tree& tree = *树型框_部门出库单号;
  // Removing and adding items can move the tree's current item, and the connected slot would then
  // replace the lines shown below.
  const QSignalBlocker quiet(&tree);
  tree.remove_all();
  const bool by_person = 组合框_出库单号组织->current_index() == 1;
  const int root = tree.append_item(-1, by_person ? QStringLiteral("按操作人员组织查询") : QStringLiteral("按出库单号组织查询"));
  bool read = false;
  // Only the years are read now. Each lazy item loads its months on expansion and carries the year
  // as its number, so nobody has to parse it out of the caption.
  for (const int year : issue_years(frame_.database(), dept(), &read))
    tree.append_lazy_item(root, QString::number(year) + QStringLiteral("年"), -1, -1, year);
  tree.open_item(root);
  if (!read) issuing::report_read_failure(frame_.database(), frame_.frame_window());
}

// Loads one level on demand: the root has depth 1, years 2, months 3, and slips or persons 4.
void ConsumptionIssuePage::expand_issue_slip_tree(int item) {
  platform::Tree& tree = *树型框_部门出库单号;
  const int depth = tree.item_depth(item);
  // Starts as true because depths other than 2 and 3 read nothing, and that is no failure.
  bool read = true;
  if (depth == 2) {
    // Old children go first, so that opening a node again shows current data without duplicates.
    tree.remove_children(item);
    for (const int month : issue_months(frame_.database(), dept(), tree.item_number(item), &read))
      tree.append_lazy_item(item, QString::number(month) + QStringLiteral("月"), -1, -1, month);
  } else if (depth == 3) {
    tree.remove_children(item);
    const int year = tree.item_number(tree.item_parent(item)), month = tree.item_number(item);
    const bool by_person = 组合框_出库单号组织->current_index() == 1;
    for (const QString& text : by_person ? issue_month_persons(frame_.database(), dept(), year, month, &read)
                                         : issue_month_slips(frame_.database(), dept(), year, month, &read))
      tree.append_item(item, text);
  }
  if (!read) issuing::report_read_failure(frame_.database(), frame_.frame_window());
}

// Fills the lower grid according to the depth of the selected node: a slip or person, a month, a
// year, or nothing for the root.
void ConsumptionIssuePage::show_issue_tree_selection() {
  platform::Tree& tree = *树型框_部门出库单号;
  const int item = tree.current_item();
  const int depth = tree.item_depth(item);
  const platform::Database& db = frame_.database();
  bool read = false;
  if (depth == 4) {
    const QString text = tree.item_caption(item);
    if (组合框_出库单号组织->current_index() == 0) {
      // Blocked because the box's own signal would read the same slip a second time.
      const QSignalBlocker quiet(编辑框_出库单号);
      编辑框_出库单号->setText(text);
      fill_issued_lines(slip_lines(db, dept(), text, &read), read);
    } else {
      // A person's leaf holds just the name; the month is its parent and the year its grandparent.
      const int month_item = tree.item_parent(item);
      fill_issued_lines(period_lines(db, dept(), tree.item_number(tree.item_parent(month_item)),
                                     tree.item_number(month_item), text, &read),
                        read);
    }
  } else if (depth == 3) {
    // The empty braces make a null person, which period_lines takes as no filter.
    fill_issued_lines(
        period_lines(db, dept(), tree.item_number(tree.item_parent(item)), tree.item_number(item), {}, &read), read);
  } else if (depth == 2) {
    // Month 0 asks for the whole year.
    fill_issued_lines(period_lines(db, dept(), tree.item_number(item), 0, {}, &read), read);
  } else if (depth == 1) {
    fill_issued_lines({});
  }
}

// Undoes the line selected in the lower grid, after a confirmation and the login password. Both
// come before the database is touched, so backing out at either step changes nothing.
void ConsumptionIssuePage::undo_department_issue() {
  platform::Grid& grid = *高级表格_出库成功显示表;
  platform::Desktop& desktop = platform::desktop();
  QWidget* owner = frame_.frame_window();
  if (grid.row_count() <= 1) {
    desktop.message(QStringLiteral("下方出库表中没有可撤消出库的试剂记录!"), platform::kIconInformation,
                    core::kTipTitleAscii, owner);
    return;
  }
  const int row = grid.current_row();
  // Row 0 is the header, so a current row below 1 means no line is selected.
  if (row < 1) {
    desktop.message(QStringLiteral("请选择你要撤消出库的试剂记录!"), platform::kIconInformation, core::kTipTitleAscii,
                    owner);
    return;
  }
  const QString name = grid.cell_text(row, kLineName);
  if (desktop.message(QStringLiteral("你是否确定撤消试剂名为〖") + name + QStringLiteral("〗的出库记录？"),
                      platform::kOkCancel | platform::kIconWarning, core::kTipTitle, owner) != platform::kAnswerOk)
    return;
  // Asked at every undo: nothing is remembered between undos.
  if (!core::recheck_login_password(frame_.database(), QStringLiteral("撤消试剂出库信息身份验证密码输入窗口"),
                                    QStringLiteral("密码不正确,不能撤消试剂出库信息!"), owner))
    return;
  // The namespace is needed: inside the class the plain name finds this member function, not the
  // one that works on the database. The id comes from the grid's last column.
  const UndoStatus status = department::undo_department_issue(frame_.database(), dept(), grid.cell_text(row, kLineId).toLongLong());
  if (status == UndoStatus::Failed) {
    core::say_write_failure(frame_.database(),
                            QStringLiteral("试剂名称为〖") + name + QStringLiteral("〗的出库记录撤消失败！"),
                            platform::kIconError, core::kTipTitle, owner, QStringLiteral("出库记录"));
    read_issued_lines_again();
    return;
  }
  // A line another workstation undid first is gone all the same: the grid follows the database.
  desktop.message(QStringLiteral("试剂名称为〖") + name + QStringLiteral("〗的出库记录已成功撤消！"),
                  platform::kIconInformation, core::kTipTitle, owner);
  // Setting the text starts a search by the pinyin code, so the upper grid shows the batch with
  // its quantity given back.
  编辑框_出库拼音检索->setText(platform::make_pinyin_code(name));
  grid.delete_row(row);
  core::renumber_grid_rows(grid);
}

}  // namespace department
