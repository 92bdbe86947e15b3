/*
 * Takes stock out, either one batch line at a time or a whole receiving slip at once, and cancels
 * or corrects lines already issued. A regular issue and a barcode scan each run their own check
 * and then meet in write_issue, which builds an IssueLine from the entry fields and hands it to
 * issue_stock. In batch mode list_batch_issue_lines fills the search grid and remembers the slip
 * and its lines, and issue_receiving_slip issues only what was remembered. The search grid and
 * lines_ run side by side: row 0 is the header, so grid row n belongs to lines_[n - 1]. The write
 * may still refuse what the page's checks let through, so both write paths handle those answers
 * and show the stock again.
 */
#include "issuing/issuing_page.h"

#include <QFocusEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QCursor>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <cmath>

#include "catalogue/catalogue_events.h"
#include "catalogue/catalogue_values.h"
#include "catalogue/lookup_data.h"
#include "catalogue/lookup_field_window.h"
#include "core/message_titles.h"
#include "core/page_helpers.h"
#include "core/permissions.h"
#include "core/read_failures.h"
#include "core/session.h"
#include "core/write_failures.h"
#include "issuing/issue_checks.h"
#include "issuing/stock_page_parts.h"
#include "movements/slip_numbers.h"
#include "movements/stock_draw_data.h"
#include "platform/busy_cursor.h"
#include "platform/colours.h"
#include "platform/combo.h"
#include "platform/controls.h"
#include "platform/cut_text_tips.h"
#include "platform/database.h"
#include "platform/date_box.h"
#include "platform/desktop.h"
#include "platform/gbk.h"
#include "platform/grid.h"
#include "platform/texts.h"
#include "platform/tree.h"

namespace issuing {

namespace {

using movements::MovementKind;

// Gives StockPage the issuing page's wording and slip columns. The 18 captions and the 18 widths
// belong together by position, and slip_row and the kSlipCol constants count on the same order, so
// a column is added or moved in all of them together. The last three are the id columns and the
// confirmation, 20 wide each. The organisation texts follow the values of SlipOrganisation from 0
// to 2.
StockPage::Texts issuing_texts() {
  return {MovementKind::Issuing,
          QStringLiteral("出库"),
          QStringLiteral("试剂信息出库检索列表"),
          QStringLiteral("出库试剂信息列表"),
          {QStringLiteral("序号"), QStringLiteral("出库日期"), QStringLiteral("试剂名称"), QStringLiteral("试剂规格"),
           QStringLiteral("试剂批号"), QStringLiteral("有效期"), QStringLiteral("认领部门"), QStringLiteral("领取人员"),
           QStringLiteral("数量"), QStringLiteral("单价"), QStringLiteral("单位"), QStringLiteral("金额"),
           QStringLiteral("操作人员"), QStringLiteral("试剂组别"), QStringLiteral("单号"), QStringLiteral("变动ID"),
           QStringLiteral("入库ID"), QStringLiteral("转入库")},
          QStringLiteral("39,101,141,76,100,87,78,69,40,60,38,64,79,72,149,20,20,20"),
          {QStringLiteral("按出库单号组织查询"), QStringLiteral("按领取部门组织查询"),
           QStringLiteral("按领取人员组织查询")},
          {QStringLiteral("月出库单号为〖"), QStringLiteral("月领取部门为〖"), QStringLiteral("月领取人为〖")}};
}

namespace col = stock_column;

// Red, with the red part in the low byte; 0xFF0000 would not be red here.
constexpr int kConfirmedColour = 0x0000FF;
constexpr int kDrawnColour = 0x0000FF;

// Slip-grid columns the corrections read and write.
constexpr int kSlipColName = 2;
// Counted from 0 in the caption list of issuing_texts: 认领部门 is the seventh caption, hence 6.
constexpr int kSlipColDepartment = 6;
constexpr int kSlipColPerson = 7;
constexpr int kSlipColMovementId = 15;
// Holds SlipLine::confirmed as text. A "1" here bars both cancelling and editing the line.
constexpr int kSlipColConfirmed = 17;

// Asked for on top of the ordinary issuing right, not in place of it.
const core::Right kBatchIssue{7, core::CheckKind::GrantedOnOne, core::standard_wording(QStringLiteral("批量出库"))};
// Passed by both undo_outbound and edit_outbound_movement, so cancelling and editing stand or fall
// by the same position.
constexpr int kCorrectionPosition = 11;

}  // namespace

IssuingPage::IssuingPage(core::MainFrame& frame, QWidget* parent) : StockPage(frame, issuing_texts(), parent) {
  // The order matters: connecting and laying out both use the control pointers that
  // create_controls fills.
  create_controls();
  connect_controls();
  lay_out(frame_.page_area_size());
}

// ---------------------------------------------------------------- controls

void IssuingPage::create_controls() {
  using platform::make_button;
  using platform::make_label;
  using platform::make_line_edit;
  using platform::named;

  // Entry frame: rows 24 pixels apart, captions at x 4, fields from x 63.
  mode_caption_ = make_entry_frame(QStringLiteral("外形框_出库"),
                                   {QStringLiteral("出库模式"), QStringLiteral("出库时间"), QStringLiteral("出库单号"),
                                    QStringLiteral("领取部门"), QStringLiteral("领取人员"), QStringLiteral("试剂检索"),
                                    QStringLiteral("试剂名称"), QStringLiteral("出库数量")})
                      .front();
  // Parent of the entry controls made below, so their positions count from this frame's corner,
  // not the page's.
  QWidget* entry = 外形框_出库;

  // The order of the two items is the mode number: switch_issue_mode takes index 0 as regular and
  // 1 as batch.
  组合框_出库模式 = named(new platform::ComboBox(entry), QStringLiteral("组合框_出库模式"), {63, 4, 100, 22});
  组合框_出库模式->add_item(QStringLiteral("常规出库模式"));
  组合框_出库模式->add_item(QStringLiteral("批量出库模式"));
  // Shown in batch mode only. It starts 2 pixels after the mode box (63 + 100 + 2 = 165) and ends
  // at 271, level with the search field's right edge (63 + 208).
  组合框_批量出库 = named(new platform::ComboBox(entry), QStringLiteral("组合框_批量出库"), {165, 4, 106, 22});
  组合框_批量出库->hide();

  // Names are given by position: date, slip number, department and recipient, each field followed
  // by its button. With rows 24 apart from 28, these four take 28, 52, 76 and 100, which leaves
  // 124 for the search field and 148 for the rows after it.
  make_slip_rows(entry, 28,
                 {QStringLiteral("日期框_出库"), QStringLiteral("超级按钮_转今日"), QStringLiteral("编辑框_出库单号"),
                  QStringLiteral("超级按钮_新单号1"), QStringLiteral("组合框_出库领取部门"),
                  QStringLiteral("超级按钮_打开领取部门"), QStringLiteral("组合框_出库领取人员"),
                  QStringLiteral("超级按钮_打开领取人员")});
  编辑框_出库试剂拼音检索 = make_line_edit(entry, QStringLiteral("编辑框_出库试剂拼音检索"), {63, 124, 208, 22});
  make_line_rows(entry, 148,
                 {QStringLiteral("编辑框_出库试剂名称"), QStringLiteral("编辑框_出库数量"),
                  QStringLiteral("编辑框_出库单位"), QStringLiteral("编辑框_出库价格显示")});

  超级按钮_常规出库 = make_button(entry, QStringLiteral("超级按钮_常规出库"), QStringLiteral("常规出库"), {8, 212, 120, 25});
  超级按钮_批量出库 = make_button(entry, QStringLiteral("超级按钮_批量出库"), QStringLiteral("批量出库"), {147, 212, 120, 25});
  超级按钮_撤消出库 = make_button(entry, QStringLiteral("超级按钮_撤消出库"), QStringLiteral("撤消出库"), {8, 245, 120, 25});
  超级按钮_出库修改 = make_button(entry, QStringLiteral("超级按钮_出库修改"), QStringLiteral("出库修改"), {147, 245, 120, 25});

  // Search frame.
  make_search_frame(QStringLiteral("外形框_出库试剂检索"), QStringLiteral("外形框_出库试剂检索标题"));
  标签15 = named(new QLabel(外形框_出库试剂检索标题), QStringLiteral("标签15"));
  高级表格_出库检索 = named(new platform::Grid(外形框_出库试剂检索), QStringLiteral("高级表格_出库检索"));

  make_slip_band({QStringLiteral("按钮_出库扩展收缩"),
                  QStringLiteral("标签_出库试剂信息"),
                  QStringLiteral("超级按钮_打印出库单"),
                  QStringLiteral("打印出库单"),
                  QStringLiteral("超级按钮_导出出库数据"),
                  QStringLiteral("外形框_出库单号控制"),
                  QStringLiteral("高级表格_出库信息"),
                  QStringLiteral("标签_按出库单号"),
                  QStringLiteral("组合框_出库单号组织"),
                  QStringLiteral("树型框_出库单号扩展"),
                  {QStringLiteral("按出库单号"), QStringLiteral("按领取部门"), QStringLiteral("按领取人员")}});
}

void IssuingPage::connect_controls() {
  take_controls();
  connect(超级按钮_常规出库, &QPushButton::clicked, this, &IssuingPage::issue_selected_stock);
  // Qt sends activated only when the user makes a choice. Setting the index from code, as
  // outbound_page_setup does, does not run the handler, so that method sets the two issue buttons
  // itself.
  connect(组合框_出库模式, &QComboBox::activated, this, &IssuingPage::switch_issue_mode);
  connect(组合框_批量出库, &QComboBox::activated, this, &IssuingPage::list_batch_issue_lines);
  connect(超级按钮_批量出库, &QPushButton::clicked, this, &IssuingPage::issue_receiving_slip);
  connect(超级按钮_撤消出库, &QPushButton::clicked, this, &IssuingPage::undo_outbound);
  connect(超级按钮_出库修改, &QPushButton::clicked, this, &IssuingPage::edit_outbound_movement);
  for (QWidget* w : std::initializer_list<QWidget*>{组合框_出库领取部门, 组合框_出库领取人员})
    w->installEventFilter(this);
}

// Enter leads through the entry: from the department to the recipient's list, from there to the
// search field. True means the key has been dealt with; other keys and controls give false.
bool IssuingPage::page_key(QObject* watched, int key) {
  if (!is_enter(key)) return false;
  if (watched == 组合框_出库领取部门) {
    drop_down(*组合框_出库领取人员);
    return true;
  }
  if (watched == 组合框_出库领取人员) {
    编辑框_出库试剂拼音检索->setFocus();
    return true;
  }
  return false;
}

void IssuingPage::quantity_entered() {
  // The batch mode issues whole slips only.
  if (!超级按钮_常规出库->isEnabled()) return;
  // A barcode in the search field belongs to the scanning path, which writes its own quantity of
  // 1. Enter then only goes back to the search field, ready for the next scan, instead of issuing
  // the line a second way.
  if (kind_of(编辑框_出库试剂拼音检索->text()) == TextKind::Barcode)
    编辑框_出库试剂拼音检索->setFocus();
  else
    issue_selected_stock();
}

// ---------------------------------------------------------------- set-up and layout

void IssuingPage::outbound_page_setup() {
  frame_.reset_page_labels();
  frame_.select_page_label(QStringLiteral("标签_试剂出库"));
  frame_.show_tab(1);
  标签15->setText(QStringLiteral(" 请在下表中选择需出库试剂"));
  组合框_出库模式->set_current_index(0);
  组合框_批量出库->hide();
  // The regular button's state is more than looks: quantity_entered reads it to decide whether
  // Enter may issue.
  超级按钮_批量出库->setEnabled(false);
  超级按钮_常规出库->setEnabled(true);
  lay_out(frame_.page_area_size());
  // Every receiving slip kept: listed when the batch mode is chosen, not at each entry.
  组合框_批量出库->combo_clear();
  // Makes the next switch to batch mode read the slip numbers again, so slips received since the
  // last entry are listed.
  batch_slips_listed_ = false;
  bool read = true;

  search_columns_ready_ = false;
  set_slip_columns();
  // start_entry stands on the left of && so that it runs whatever read holds; the failure is then
  // told once, below.
  read = start_entry() && read;
  if (!read) report_read_failure(frame_.database(), window());

  编辑框_出库试剂拼音检索->setFocus();
  if (!search_warmed_) {
    // Once the page is drawn, before the first key comes.
    search_warmed_ = true;
    // A timer of 0 fires when control is back in the event loop. The flag is already set, so
    // entering again queues no second run, and with the page as context Qt drops the call if the
    // page is destroyed first.
    QTimer::singleShot(0, this, [this] { warm_stock_search(frame_.database()); });
  }
}

void IssuingPage::lay_out_outbound_page() { lay_out(frame_.page_area_size()); }

// Places the controls for a page size, called at construction, on entering the page and from
// lay_out_outbound_page. The width returned by lay_out_top_band is the one the strip and the band
// below are measured by.
void IssuingPage::lay_out(const QSize& page) {
  const int w = lay_out_top_band(page);
  标签15->setGeometry(2, 1, w - kEntryWidth - 4, kStripHeight - 2);

  按钮_出库扩展收缩->setGeometry(2, kTopBand, 25, kBandHeight);
  标签_出库试剂信息->setGeometry(28, kTopBand, w, kBandHeight);
  // The two buttons are set from the right edge: this one ends at w - 80, the export button runs
  // from w - 76 to w - 1, which leaves 4 pixels between them.
  超级按钮_打印出库单->setGeometry(w - 155, kTopBand, 75, kBandHeight);
  超级按钮_导出出库数据->setGeometry(w - 76, kTopBand, 75, kBandHeight);
  // The label starts at 28 and is w wide, so it reaches under both buttons; without raising them
  // it could cover them.
  超级按钮_打印出库单->raise();
  超级按钮_导出出库数据->raise();

  place_slip_panel(slip_panel_, page, slip_panel_width(slip_panel_, page));
}

void IssuingPage::show_outbound_tips() {
  const std::pair<QWidget*, const char*> tips[] = {
      {组合框_出库模式,
       "单击右侧下拉三角弹出出库模式供你选择,默认为常规出库,批量出库时请选择右边的入库单号再进行出库."},
      {日期框_出库, "默认出库时间为当前时间,单击右侧下拉三角修改出库时间."},
      {超级按钮_转今日, "单击将出库时间调整为系统时间!"},
      {编辑框_出库单号, "软件默认格式为[出]出库时间-001,调整出库时间,出库单号随之改变!"},
      {超级按钮_新单号1, "单击将出库单号加1,但必须原单号已被使用!"},
      {组合框_出库领取部门, "单击空白区或双击右侧下拉三角弹出领取部门列表供你选择!"},
      {组合框_出库领取人员, "单击空白区或双击右侧下拉三角弹出领取人员列表供你选择!"},
      {编辑框_出库试剂拼音检索,
       "出库操作提示：\r\n\r\n1、试剂出库时软件将按你的输入的拼音代码或试剂名称自动检索库存试剂信息到右侧的候选表中,"
       "鼠标选择相应试剂后输入焦点跳转到出库数量.\r\n\r\n2、如果你是使用条码枪扫描出库时，每次扫描后软件自动出库一个包装"
       "单位的试剂，手动输入条码时输满13位条形码自动出库一个包装单位试剂。"},
      {编辑框_出库数量, "这里输入要出库的数量,但数量不能大于库存试剂量."},
      {编辑框_出库单位, "试剂单位由软件自动从库存表中带入,不能编辑!"},
      {超级按钮_常规出库,
       "上述出库试剂信息填好后单击这里进行试剂出库并将已出库试剂信息显示到下表中,输入焦点跳转到出库试剂检索框中!"},
      {超级按钮_批量出库,
       "当出库模式选择为批量出库时,单击这里可以进行批量出库,批量出库时只需选择试剂入库单号,并且本批次入库的试剂不能有"
       "出库或报损记录!"},
      {超级按钮_撤消出库,
       "当你在下表选中需要撤消的试剂后，单击撤消出库弹出身份验证窗口，输入密码撤消选中的出库试剂。"},
      {超级按钮_出库修改,
       "当你在下表选中需要修改的试剂后，单击修改出库弹出身份验证窗口，输入密码打开试剂出库修改界面。"},
      {超级按钮_打印出库单, "将下表中的出库试剂信息打印输出。"},
      {超级按钮_导出出库数据,
       "当软件默认的报表格式不能满足你的打印需求时，你可单击导出Excel将出库试剂信息导出到电子表格再行打印。"},
      {按钮_出库扩展收缩, "当标题为〖>>〗时，单击打开出库查询列表"},
      {树型框_出库单号扩展,
       "选择年份将查询本年出库信息，选择月份查询本月出库信息，单击单号查询单号出库信息，单击左侧[+]号扩展节点，单击[-]"
       "收缩节点。"},
  };
  // The tips are plain char literals turned into text here, so the source must be compiled with
  // its literals in UTF-8.
  for (const auto& [control, tip] : tips) control->setToolTip(QString::fromUtf8(tip));
}

// ---------------------------------------------------------------- issuing a line

void IssuingPage::prompt(const QString& reason, const QString& text) { core::show_prompt(*this, reason, text); }

// Issues one unit of the current line after a scan. The check gets the entry as it stands,
// including the quantity already in the field; with no current line the name, stock, unit and
// expiry stay at their defaults. A refusal goes to the prompt window, and nothing is written.
void IssuingPage::issue_by_barcode() {
  const std::optional<StockLine> line = current_line();
  const int row = current_line_row();
  BarcodeIssueEntry entry;
  entry.may_issue = core::has_right(core::rights::kIssuing);
  entry.user_name = core::session().current_user_name;
  // The header counts as a row, so 2 rows mean at least one stock line.
  entry.has_lines = 高级表格_出库检索->row_count() >= 2;
  entry.department_chosen = 组合框_出库领取部门->current_index() >= 0;
  entry.person_chosen = 组合框_出库领取人员->current_index() >= 0;
  entry.quantity = platform::to_number(编辑框_出库数量->text());
  if (line) {
    entry.name = 高级表格_出库检索->cell_text(row, col::kName);
    entry.stock = platform::to_number(高级表格_出库检索->cell_text(row, col::kStock));
    entry.unit = 高级表格_出库检索->cell_text(row, col::kUnit);
    entry.expiry = platform::date_time_from_sql(line->expiry);
  }
  if (const auto p = check_barcode_issue(entry, platform::desktop().now())) {
    prompt(p->reason, p->text);
    return;
  }
  // Must come before the write: write_issue takes the quantity from this field, not from a
  // parameter.
  编辑框_出库数量->setText(QStringLiteral("1"));
  write_outbound_movement();
}

void IssuingPage::issue_selected_stock() {
  // An empty grid after a failed read does not mean there is no stock, so the failure is told
  // instead of a missing line.
  if (stock_unread_ && 高级表格_出库检索->row_count() < 2) {
    report_read_failure(frame_.database(), window());
    return;
  }
  const int row = current_line_row();
  RegularIssueEntry entry;
  entry.may_issue = core::has_right(core::rights::kIssuing);
  entry.user_name = core::session().current_user_name;
  entry.has_lines = 高级表格_出库检索->row_count() >= 2;
  entry.department_chosen = 组合框_出库领取部门->current_index() >= 0;
  entry.person_chosen = 组合框_出库领取人员->current_index() >= 0;
  entry.line_picked = row >= 1;
  entry.reagent_name = 编辑框_出库试剂名称->text();
  entry.quantity_text = 编辑框_出库数量->text();
  // The fields are checked before the database is asked. For a missing department or recipient the
  // matching list is opened, so the user can go on at once.
  if (const auto refusal = validate_regular_issue(entry)) {
    platform::desktop().message(refusal->text, refusal->icon, refusal->title, window());
    if (refusal->field == IssueField::Department) drop_down(*组合框_出库领取部门);
    if (refusal->field == IssueField::Person) drop_down(*组合框_出库领取人员);
    return;
  }
  // Needs a row of 1 or more, since row 0 would index size_t(-1). The check above therefore has to
  // refuse an entry whose line_picked is false.
  const StockLine line = lines_[size_t(row - 1)];
  const QString name = 高级表格_出库检索->cell_text(row, col::kName);
  // Read afresh, as the listed quantity may be old by now.
  const movements::BatchStock stock = movements::batch_stock(frame_.database(), line.inbound_id);
  if (!stock.ok) {
    report_read_failure(frame_.database(), window());
    return;
  }
  // The tolerance lets an issue of exactly the whole stock pass in spite of rounding in doubles.
  // With 5 wanted and 3 left the difference is 2: the line and the quantity field are set to 3,
  // and the user can confirm that or change it.
  if (platform::to_number(entry.quantity_text) - stock.or_zero() > platform::kTolerance) {
    show_stock_after_draw(*高级表格_出库检索, lines_, row, stock.or_zero(), false);
    编辑框_出库数量->setText(platform::number_text(stock.or_zero()));
    const IssueRefusal refusal = over_stock_refusal(name, stock.or_zero(), 高级表格_出库检索->cell_text(row, col::kUnit));
    platform::desktop().message(refusal.text, refusal.icon, refusal.title, window());
    return;
  }
  // Expiry only raises a question. It comes after the stock check, so nobody is asked about an
  // issue that would be refused anyway.
  if (is_expired(platform::date_time_from_sql(line.expiry), platform::desktop().now())) {
    const QString question = QStringLiteral("〖") + name +
                             QStringLiteral("〗已过期，建议你使用〖试剂报损〗功能进行报损！是否继续执行〖试剂出库〗操作？");
    if (platform::desktop().message(question, platform::kYesNo | platform::kIconWarning, core::kTipTitle, window()) !=
        platform::kAnswerYes)
      return;
  }
  // The stock read above holds nothing back for this page, so write_issue must still be ready for
  // OverStock.
  write_issue(IssuePath::Regular);
}

// The result can be dropped here because write_issue tells the user about a refused or failed
// write itself.
void IssuingPage::write_outbound_movement() { write_issue(IssuePath::Barcode); }

// Writes the current line for either path and returns true only once it is stored. The path
// decides how a shortage is told, whether success is announced and where the focus goes next. With
// no current line it returns false without a message.
bool IssuingPage::write_issue(IssuePath path) {
  const int row = current_line_row();
  if (row < 1) return false;
  const StockLine line = lines_[size_t(row - 1)];
  const QString name = 高级表格_出库检索->cell_text(row, col::kName);
  const QString unit = 高级表格_出库检索->cell_text(row, col::kUnit);
  const bool regular = path == IssuePath::Regular;

  IssueLine issue;
  issue.slip_number = 编辑框_出库单号->text();
  // An empty date box counts as today.
  issue.issue_date = 日期框_出库->date().value_or(platform::desktop().now().date());
  issue.reagent_id = line.reagent_id;
  issue.batch = line.batch;
  issue.expiry = line.expiry;
  // Taken from the field again at this point, so each caller must have left the final quantity
  // there.
  issue.quantity = platform::to_number(编辑框_出库数量->text());
  issue.price = line.price;
  issue.department = 组合框_出库领取部门->item_text(组合框_出库领取部门->current_index());
  issue.department_id = 组合框_出库领取部门->current_value();
  issue.person = 组合框_出库领取人员->item_text(组合框_出库领取人员->current_index());
  issue.supplier_id = line.supplier_id;
  // An id that is no number becomes 0, as toLongLong does on failure.
  issue.operator_id = core::session().current_user_id.toLongLong();
  issue.inbound_id = line.inbound_id;
  issue.storage_place = line.storage_place;
  issue.maker_id = line.maker_id;
  issue.maker_name = line.maker_name;
  // names_checked is left at false because nothing has checked the department, recipient and maker
  // yet; issue_stock does so itself. The log text travels with the issue so that both are stored
  // or neither.
  const IssueResult result = issue_stock(frame_.database(), issue, log_event(row, regular));
  switch (result.status) {
    case IssueStatus::Done: break;
    case IssueStatus::OverStock: {
      // Another workstation drew on the batch meanwhile: the line shows what is left.
      show_stock_after_draw(*高级表格_出库检索, lines_, row, result.stock, false);
      // The regular path puts the remaining stock into the quantity field and shows a message box.
      // A scan gets the prompt window and leaves the field alone.
      if (regular) {
        编辑框_出库数量->setText(platform::number_text(result.stock));
        const IssueRefusal refusal = over_stock_refusal(name, result.stock, unit);
        platform::desktop().message(refusal.text, refusal.icon, refusal.title, window());
      } else {
        const IssuePrompt p = over_stock_prompt(name, result.stock, unit);
        prompt(p.reason, p.text);
      }
      return false;
    }
    case IssueStatus::Deleted: say_row_deleted(result.refusal); return false;
    case IssueStatus::TooLong:
    case IssueStatus::Failed:
      say_write_failed(result.status, regular ? name : 编辑框_出库试剂名称->text());
      return false;
  }

  if (regular)
    platform::desktop().message(QStringLiteral("试剂〖") + name + QStringLiteral("〗已成功出库！"),
                                platform::kIconInformation | platform::kOk, core::kTipTitle, window());
  show_stock_drawn(row, result.stock, result.used_up);
  if (regular) {
    search_outbound_stock(false);
    编辑框_出库试剂拼音检索->setFocus();
    编辑框_出库试剂拼音检索->clear();
  } else {
    编辑框_出库试剂拼音检索->clear();
    组合框_出库领取人员->setFocus();
  }
  close_slip_panel_after_write();
  return true;
}

// The prompt window's actions.

void IssuingPage::set_outbound_quantity_text(const QString& text) { 编辑框_出库数量->setText(text); }

void IssuingPage::focus_outbound_department() { 组合框_出库领取部门->setFocus(); }

void IssuingPage::focus_outbound_person() { 组合框_出库领取人员->setFocus(); }

void IssuingPage::put_outbound_stock_into_quantity() {
  // Row 0 means no line is current; the quantity then stays as it is.
  if (const int row = current_line_row()) 编辑框_出库数量->setText(高级表格_出库检索->cell_text(row, col::kStock));
}

// ---------------------------------------------------------------- batch mode

void IssuingPage::switch_issue_mode() {
  const int mode = 组合框_出库模式->current_index();
  // Also turns away -1, the index of a box with nothing chosen.
  if (mode != 0 && mode != 1) return;
  const bool batch = mode == 1;
  // The other mode's lines go: a slip's lines are listed when the slip is chosen.
  {
    platform::GridBatch quiet(*高级表格_出库检索);
    set_search_columns();
  }
  // Just one of the two issue buttons is enabled at a time.
  超级按钮_批量出库->setEnabled(batch);
  超级按钮_常规出库->setEnabled(!batch);
  标签15->setText(batch ? QStringLiteral(" 请选择批量出库的入库单号：") : QStringLiteral(" 请在下表中选择需出库试剂"));
  // In batch mode the mode box, which names the mode, takes its caption's place, so that the
  // slip numbers show whole beside it.
  mode_caption_->setVisible(!batch);
  组合框_出库模式->move(batch ? 4 : 63, 4);
  // In batch mode the mode box covers 4 to 104 and this box starts at 106. Both layouts end at 271
  // (106 + 165 and 165 + 106), so the right edge does not move.
  组合框_批量出库->setGeometry(batch ? 106 : 165, 4, batch ? 165 : 106, 22);
  // The slip numbers are read once per entry to the page. After a failed read the flag stays
  // false, so the next switch tries again.
  if (batch && !batch_slips_listed_ && !fill_receiving_slip_numbers())
    report_read_failure(frame_.database(), window());
  组合框_批量出库->setVisible(batch);
}

bool IssuingPage::fill_receiving_slip_numbers() {
  bool read = false;
  const std::vector<QString> numbers = receiving_slip_numbers(frame_.database(), &read);
  // The box takes whatever was read, even after a failure; the returned flag tells the caller
  // whether the list can be relied on as whole.
  组合框_批量出库->set_texts(QStringList(numbers.begin(), numbers.end()));
  batch_slips_listed_ = read;
  return read;
}

void IssuingPage::list_batch_issue_lines() {
  const QString slip = 组合框_批量出库->item_text(组合框_批量出库->current_index());
  bool read = false;
  std::vector<ReceivedLine> received = received_lines(frame_.database(), slip, &read);
  {
    platform::BusyCursor busy;
    platform::GridBatch batch(*高级表格_出库检索);
    // Resets the grid before the new rows go in, as append_rows and push_back below only add.
    set_search_columns();
    QList<QStringList> rows;
    rows.reserve(int(received.size()));
    int n = 0;
    for (const ReceivedLine& r : received) {
      const StockLine& l = r.line;
      const QDateTime expiry = platform::date_time_from_sql(l.expiry);
      // The cells must stand in the order of the search columns, because the stock_column
      // constants are used to read name, stock and unit back out of the grid.
      rows.append({QString::number(++n), l.pinyin_code, l.name, l.barcode, l.specification, l.batch,
                   expiry.isValid() ? platform::chinese_date_time_text(expiry) : QString(), l.maker_name,
                   platform::number_text(r.left()), platform::amount_text(l.price), l.unit,
                   QStringLiteral("￥") + platform::amount_text(l.price * l.quantity), l.storage_place,
                   l.approval_number, QString::number(l.reagent_id), QString::number(l.inbound_id),
                   QString::number(l.supplier_id), l.maker_id});
    }
    高级表格_出库检索->append_rows(rows);
    for (int i = 0; i < int(received.size()); ++i) {
      StockLine picked = received[size_t(i)].line;
      // The kept line carries what is left of the receipt, the same figure the grid shows as its
      // quantity.
      picked.quantity = received[size_t(i)].left();
      lines_.push_back(picked);
      // One drawn line is enough for issue_receiving_slip to refuse the whole slip, so red shows
      // beforehand which lines stand in the way.
      if (received[size_t(i)].drawn_count > 0) 高级表格_出库检索->range_text_colour(i + 1, 1, i + 1, 16, kDrawnColour);
    }
    // Remembered after the grid is reset, since search_lines_cleared empties both. They must
    // change together: the slip number vouches for the lines beside it.
    batch_slip_ = slip;
    batch_lines_ = std::move(received);
  }
  if (!read) return report_read_failure(frame_.database(), window());
  QToolTip::showText(QCursor::pos(), QStringLiteral("表格中红色文本显示的试剂是已有部分或全部出库或报损！"));
}

// Issues all listed lines of a receiving slip to one department and recipient. Rights, slip,
// department, recipient, earlier draws, expiry and a final question come in that order, and the
// first refusal ends it before anything is written.
void IssuingPage::issue_receiving_slip() {
  platform::Desktop& d = platform::desktop();
  if (!core::check_right(core::rights::kIssuing, window()) || !core::check_right(kBatchIssue, window())) return;
  const QString slip = 组合框_批量出库->item_text(组合框_批量出库->current_index());
  // The chosen slip must be the one whose lines are listed; otherwise the user would confirm lines
  // other than those on screen.
  if (slip.isEmpty() || slip != batch_slip_ || batch_lines_.empty()) {
    d.message(QStringLiteral("请选择批量出库的入库单号！"), platform::kIconInformation, core::kTipTitleAscii, window());
    组合框_批量出库->setFocus();
    return;
  }
  if (组合框_出库领取部门->current_index() < 0) {
    d.message(QStringLiteral("请选择出库领取部门后再进行〖试剂出库〗操作!"), platform::kIconInformation,
              core::kTipTitleAscii, window());
    drop_down(*组合框_出库领取部门);
    return;
  }
  if (组合框_出库领取人员->current_index() < 0) {
    d.message(QStringLiteral("请选择出库领取人员后再进行〖试剂出库〗操作！"), platform::kIconInformation,
              core::kTipTitleAscii, window());
    drop_down(*组合框_出库领取人员);
    return;
  }
  const QString drawn_on = QStringLiteral("该入库单已有出库或报损记录，不能批量出库！");
  QStringList expired;
  // One pass does two jobs: a drawn line ends the issue at once, while expired names are gathered
  // so that a single question covers them all.
  for (const ReceivedLine& r : batch_lines_) {
    if (r.drawn_count > 0) {
      d.message(drawn_on, platform::kIconWarning, core::kTipTitle, window());
      return;
    }
    if (is_expired(platform::date_time_from_sql(r.line.expiry), d.now()))
      expired << QStringLiteral("〖") + r.line.name + QStringLiteral("〗");
  }
  // The slip's latest receipt decides, as picking one of its batches would.
  const ReceivedLine* latest = &batch_lines_.front();
  // The strict comparison keeps the first of equal receipts: with receipts on days 3, 5 and 5 the
  // second line is taken.
  for (const ReceivedLine& r : batch_lines_)
    if (r.received > latest->received) latest = &r;
  // Comes before the issue is filled below, which reads the date and slip number from the entry
  // fields.
  move_to_receipt_day(latest->line.name, latest->received);
  if (!expired.isEmpty() &&
      d.message(expired.join(QString()) + QStringLiteral("已过期，建议你使用〖试剂报损〗功能进行报损！是否继续执行〖批量出库〗操作？"),
                platform::kYesNo | platform::kIconWarning, core::kTipTitle, window()) != platform::kAnswerYes)
    return;
  if (d.message(QStringLiteral("确定将入库单〖") + slip + QStringLiteral("〗的") + QString::number(batch_lines_.size()) +
                    QStringLiteral("种试剂全部出库吗？"),
                platform::kOkCancel | platform::kIconQuestion, core::kTipTitle, window()) != platform::kAnswerOk)
    return;

  SlipIssue issue;
  issue.receiving_slip = slip;
  // Passes the very receipts the user has seen and confirmed, not just the slip number.
  for (const ReceivedLine& r : batch_lines_) issue.inbound_ids.push_back(r.line.inbound_id);
  issue.slip_number = 编辑框_出库单号->text();
  issue.issue_date = 日期框_出库->date().value_or(d.now().date());
  issue.department = 组合框_出库领取部门->item_text(组合框_出库领取部门->current_index());
  issue.department_id = 组合框_出库领取部门->current_value();
  issue.person = 组合框_出库领取人员->item_text(组合框_出库领取人员->current_index());
  issue.operator_id = core::session().current_user_id.toLongLong();
  QString refusal;
  // The namespace is spelled out because this method has the same name and would hide the free
  // function.
  switch (issuing::issue_receiving_slip(frame_.database(), issue, &refusal)) {
    case SlipIssueStatus::Done:
      d.message(QStringLiteral("入库单〖") + slip + QStringLiteral("〗的") + QString::number(batch_lines_.size()) +
                    QStringLiteral("种试剂已全部出库！"),
                platform::kIconInformation, core::kTipTitle, window());
      break;
    // Drawn and Changed break rather than return: the listing is out of date, and the lines after
    // the switch read it again.
    case SlipIssueStatus::Drawn: d.message(drawn_on, platform::kIconWarning, core::kTipTitle, window()); break;
    case SlipIssueStatus::Deleted: say_row_deleted(refusal); return;
    case SlipIssueStatus::Changed:
      d.message(QStringLiteral("入库单〖") + slip + QStringLiteral("〗的试剂库存已有变动，不能批量出库！"),
                platform::kIconWarning, core::kTipTitle, window());
      break;
    case SlipIssueStatus::Failed: {
      if (core::said_account_gone(frame_.database(), window())) return;
      const core::WriteFailureMessage m =
          core::write_failure_message(frame_.database(), QStringLiteral("入库单〖") + slip + QStringLiteral("〗批量出库失败！"),
                                      platform::kIconError, QStringLiteral("出库单"));
      d.message(m.text, m.icon, core::kTipTitle, window());
      // Here it is not known whether the issue was stored, so the page is read again once the
      // server answers instead of being left as it was.
      if (frame_.database().write_failure() == platform::Database::WriteFailure::OutcomeUnknown)
        read_again_once_server_answers(0);
      return;
    }
  }
  show_outbound_slip();
  // After a finished issue the lines come back with their draws counted, so they turn red and a
  // second press is refused.
  list_batch_issue_lines();
}

void IssuingPage::list_stock_again(const movements::BatchStock& stock) {
  // A whole receiving slip listed: its lines show what is left of each.
  if (!batch_slip_.isEmpty())
    list_batch_issue_lines();
  else
    StockPage::list_stock_again(stock);
}

// ---------------------------------------------------------------- correcting issued lines

void IssuingPage::undo_outbound() {
  // The cancelling steps run from cheap to final: right, chosen line, confirmation mark, question,
  // password. Only then does cancel_line touch the database.
  platform::Desktop& d = platform::desktop();
  if (!may_correct(kCorrectionPosition, QStringLiteral("撤消出库"))) return;
  platform::Grid& grid = *高级表格_出库信息;
  if (grid.row_count() < 2) {
    d.message(QStringLiteral("下方出库表中没有可撤消出库的试剂记录!"), platform::kIconInformation, core::kTipTitleAscii,
              window());
    return;
  }
  const int row = grid.current_row();
  if (row < 1) {
    d.message(QStringLiteral("请选择你要撤消出库的试剂记录!"), platform::kIconInformation, core::kTipTitleAscii, window());
    return;
  }
  const QString name = grid.cell_text(row, kSlipColName);
  // Built once and used twice: for the mark in the grid, and for the answer of cancel_line when
  // the department has confirmed since the grid was read.
  const QString confirmed = QStringLiteral("试剂[ ") + name + QStringLiteral(" ]已被出库领取部门[ ") +
                            grid.cell_text(row, kSlipColDepartment) +
                            QStringLiteral(" ]确认入库,不能撤消出库信息!");
  if (without_blanks(grid.cell_text(row, kSlipColConfirmed)) == QLatin1String("1")) {
    d.message(confirmed, platform::kIconWarning, core::kTipTitleAscii, window());
    return;
  }
  if (d.message(QStringLiteral("你是否确定撤消试剂名为〖") + name + QStringLiteral("〗的出库记录？"),
                platform::kOkCancel | platform::kIconWarning, core::kTipTitle, window()) != platform::kAnswerOk)
    return;
  // Noted before password_rechecked runs, because show_cancelled needs to know how matters stood
  // before the check.
  const bool asked = core::session().password_recheck_pending == 1;
  if (!password_rechecked(QStringLiteral("撤消试剂出库信息身份验证密码输入窗口"),
                          QStringLiteral("密码不正确,不能撤消试剂出库信息!")))
    return;
  const movements::DrawnChangeStatus status =
      cancel_line(row, kSlipColMovementId, name, QStringLiteral("撤消[") + name + QStringLiteral("]的出库记录"));
  if (status == movements::DrawnChangeStatus::Confirmed) {
    d.message(confirmed, platform::kIconWarning, core::kTipTitleAscii, window());
    return;
  }
  if (status != movements::DrawnChangeStatus::Done) return say_cancel_failed(name);
  show_cancelled(name, asked);
}

void IssuingPage::edit_outbound_movement() {
  // Returns true when the line may not be edited, having told the user why; false lets edit_line
  // go on.
  const auto confirmed = [this](int row) {
    platform::Grid& grid = *高级表格_出库信息;
    if (without_blanks(grid.cell_text(row, kSlipColConfirmed)) != QLatin1String("1")) return false;
    platform::desktop().message(QStringLiteral("试剂[ ") + grid.cell_text(row, kSlipColName) +
                                    QStringLiteral(" ]已被出库领取部门[ ") + grid.cell_text(row, kSlipColDepartment) +
                                    QStringLiteral(" ]确认入库,不能修改出库信息!"),
                                platform::kIconWarning, core::kTipTitleAscii, window());
    return true;
  };
  edit_line(kCorrectionPosition, kSlipColMovementId, confirmed, [this](const movements::DrawnEdit& saved) {
    // A result of 0 means the edited movement is not in the grid, and no cell is touched.
    // Otherwise this page adds its own two columns, department and recipient, to the edited row.
    if (const int row = edited_row(saved, kSlipColMovementId)) {
      高级表格_出库信息->put_cell(row, kSlipColDepartment, saved.department);
      高级表格_出库信息->put_cell(row, kSlipColPerson, saved.person);
    }
  });
}

// ---------------------------------------------------------------- slip grid, panel and tree

void IssuingPage::clear_slip_grid() { 高级表格_出库信息->set_row_count(1); }

// With both empty, issue_receiving_slip asks for a slip again and list_stock_again takes the
// ordinary way of StockPage.
void IssuingPage::search_lines_cleared() {
  batch_slip_.clear();
  batch_lines_.clear();
}

// Builds one grid row in the caption order of issuing_texts, 18 cells. The amount is worked out,
// not stored: a quantity of 3 at 2.5 gives 7.5.
QStringList IssuingPage::slip_row(int n, const SlipLine& l) const {
  return QStringList({QString::number(n), date_text(l.date), l.name, l.specification, l.batch, date_text(l.expiry),
                      l.department, l.person, platform::number_text(l.quantity), platform::amount_text(l.price), l.unit,
                      platform::amount_text(l.amount()), l.operator_name, l.group, l.slip_number,
                      QString::number(l.movement_id), QString::number(l.inbound_id), QString::number(l.confirmed)});
}

void IssuingPage::mark_slip_rows(const std::vector<SlipLine>& lines) {
  // Lines the receiving department has confirmed are red; runs of them take one call.
  for (int i = 0; i < int(lines.size());) {
    // Only the value 1 counts as confirmed, the same test undo and edit make on the cell's text.
    if (lines[size_t(i)].confirmed != 1) {
      ++i;
      continue;
    }
    int end = i;
    while (end + 1 < int(lines.size()) && lines[size_t(end + 1)].confirmed == 1) ++end;
    // Line i is grid row i + 1. For marks 0, 1, 1, 0, 1 the first run has i = 1 and end = 2 and
    // colours rows 2 to 3; the second colours row 5 alone.
    高级表格_出库信息->range_text_colour(i + 1, 1, end + 1, 16, kConfirmedColour);
    i = end + 1;
  }
}

}  // namespace issuing
