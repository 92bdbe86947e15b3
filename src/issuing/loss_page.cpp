/*
 * Runs the page on which stock is written off as a loss, on top of the stock page it shares with
 * issuing. Batches reach the search grid from a search or one of the two expiry lists, and the
 * current grid row selects the entry of lines_ that is written off. The confirmed and the barcode
 * path check the entry differently but meet in write_loss, which writes the movement and brings
 * the grid up to date. Lines already on the slip are cancelled or edited through the shared
 * correction steps, using the movement id kept in the slip grid.
 */
#include "issuing/loss_page.h"

#include <QFocusEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <cmath>

#include "catalogue/catalogue_events.h"
#include "catalogue/lookup_data.h"
#include "core/message_titles.h"
#include "core/page_helpers.h"
#include "core/permissions.h"
#include "core/read_failures.h"
#include "core/session.h"
#include "core/write_failures.h"
#include "issuing/loss_checks.h"
#include "issuing/loss_data.h"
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
#include "platform/grid.h"
#include "platform/texts.h"
#include "platform/tree.h"

namespace issuing {

namespace {

using movements::MovementKind;
namespace col = stock_column;

// The wording and slip-grid shape handed to the shared page. The seventeen headings, the seventeen
// widths and the cells built by slip_row go together by position, and the kSlipCol constants index
// the same order. The last two widths are 0, so the movement and inbound ids are in the grid
// without taking up room. The four query titles and the four month texts run in the same order as
// the organisation choices given to make_slip_band.
StockPage::Texts loss_texts() {
  return {MovementKind::Loss,
          QStringLiteral("报损"),
          QStringLiteral("试剂信息报损检索列表"),
          QStringLiteral("报损试剂信息列表"),
          {QStringLiteral("序号"), QStringLiteral("报损日期"), QStringLiteral("试剂名称"), QStringLiteral("试剂规格"),
           QStringLiteral("试剂批号"), QStringLiteral("报损部门"), QStringLiteral("报损人员"), QStringLiteral("数量"),
           QStringLiteral("单价"), QStringLiteral("单位"), QStringLiteral("金额"), QStringLiteral("操作人员"),
           QStringLiteral("试剂组别"), QStringLiteral("报损原因"), QStringLiteral("单号"), QStringLiteral("变动ID"),
           QStringLiteral("入库ID")},
          QStringLiteral("38,104,65,75,76,85,60,33,60,60,60,60,60,64,152,0,0"),
          {QStringLiteral("按报损单号组织查询"), QStringLiteral("按报损部门组织查询"),
           QStringLiteral("按报损人员组织查询"), QStringLiteral("按报损原因组织查询")},
          {QStringLiteral("月报损单号为〖"), QStringLiteral("月报损部门为〖"), QStringLiteral("月报损人为〖"),
           QStringLiteral("月报损原因为〖")}};
}
// Slip-grid columns count from 0, the running number being column 0, so the price is the ninth
// heading.
constexpr int kSlipColPrice = 8;
// Columns the corrections read and write.
constexpr int kSlipColName = 2;
constexpr int kSlipColDepartment = 5;
constexpr int kSlipColPerson = 6;
constexpr int kSlipColQuantity = 7;
constexpr int kSlipColUnit = 9;
constexpr int kSlipColReason = 13;
constexpr int kSlipColMovementId = 15;
// Not a slip-grid column, although it stands among them: it is handed to may_correct and
// edit_line.
constexpr int kCorrectionPosition = 12;
constexpr int kSlipColAmount = 10;

// Both colours hold red in the lowest byte and blue in the highest, the reverse of Qt's own QRgb
// order.
constexpr int kExpiredColour = 0x0000FF;   // red
constexpr int kExpiringColour = 0xFF0000;  // blue

}  // namespace

// The order matters: connecting and laying out both use the controls that create_controls makes.
LossPage::LossPage(core::MainFrame& frame, QWidget* parent) : StockPage(frame, loss_texts(), parent) {
  create_controls();
  connect_controls();
  lay_out(frame_.page_area_size());
}

// ---------------------------------------------------------------- controls

void LossPage::create_controls() {
  using platform::make_button;
  using platform::make_label;
  using platform::make_line_edit;
  using platform::named;

  // Entry frame: rows 24 pixels apart, captions at x 4, fields from x 63.
  make_entry_frame(QStringLiteral("外形框_报损"),
                   {QStringLiteral("报损时间："), QStringLiteral("报损单号："), QStringLiteral("报损部门："),
                    QStringLiteral("报损人员："), QStringLiteral("报损原因："), QStringLiteral("试剂名称："),
                    QStringLiteral("报损数量：")});
  QWidget* entry = 外形框_报损;

  // The shared slip rows start at y 4 and take four rows of 24 pixels, at 4, 28, 52 and 76. The
  // reason list, which only this page has, follows at 4 + 4 * 24 = 100, and the shared line rows
  // go on from 124.
  make_slip_rows(entry, 4,
                 {QStringLiteral("日期框_报损"), QStringLiteral("超级按钮_报损转今日"),
                  QStringLiteral("编辑框_报损单号"), QStringLiteral("超级按钮_报损新单号"),
                  QStringLiteral("组合框_报损部门"), QStringLiteral("超级按钮_打开报损部门"),
                  QStringLiteral("组合框_报损人员"), QStringLiteral("超级按钮_打开报损人员")});
  组合框_报损原因 = named(new platform::ComboBox(entry), QStringLiteral("组合框_报损原因"), {63, 100, 208, 22});
  // Filled from the fixed list rather than the database, so the reasons are there even when a read
  // fails.
  for (const QString& reason : kLossReasons) 组合框_报损原因->add_item(reason);
  组合框_报损原因->set_current_index(0);

  make_line_rows(entry, 124,
                 {QStringLiteral("编辑框_报损试剂名称"), QStringLiteral("编辑框_报损数量"),
                  QStringLiteral("编辑框_报损单位"), QStringLiteral("编辑框_报损价格显示")});

  超级按钮_确定报损 = make_button(entry, QStringLiteral("超级按钮_确定报损"), QStringLiteral("确定报损"), {8, 184, 259, 28});
  超级按钮_撤消报损 = make_button(entry, QStringLiteral("超级按钮_撤消报损"), QStringLiteral("撤消报损"), {8, 232, 120, 25});
  超级按钮_修改报损 = make_button(entry, QStringLiteral("超级按钮_修改报损"), QStringLiteral("修改报损"), {147, 232, 120, 25});

  // Search frame: the search box and the two lists in its title strip, the grid below.
  make_search_frame(QStringLiteral("外形框_报损试剂检索"), QStringLiteral("外形框_报损试剂检索标题"));
  QWidget* strip = 外形框_报损试剂检索标题;
  make_label(strip, QString(), QStringLiteral("试剂检索："), {4, 4, 60, 22});
  编辑框_报损试剂拼音检索 = make_line_edit(strip, QStringLiteral("编辑框_报损试剂拼音检索"), {63, 4, 150, 22});
  超级按钮_检索已过期试剂1 =
      make_button(strip, QStringLiteral("超级按钮_检索已过期试剂1"), QStringLiteral("检索过期试剂"), {222, 3, 90, 24});
  超级按钮_检索将过期试剂 =
      make_button(strip, QStringLiteral("超级按钮_检索将过期试剂"), QStringLiteral("近效试剂"), {318, 3, 70, 24});
  编辑框_过期时间 = make_line_edit(strip, QStringLiteral("编辑框_过期时间"), {394, 4, 36, 22});
  // Only a starting value: loss_page_setup replaces it with the session's number of days.
  编辑框_过期时间->setText(QStringLiteral("60"));
  编辑框_过期时间->setStyleSheet(QStringLiteral("color: red;"));
  make_label(strip, QString(), QStringLiteral("天内将要过期的试剂"), {434, 4, 130, 22});
  高级表格_报损检索 = named(new platform::Grid(外形框_报损试剂检索), QStringLiteral("高级表格_报损检索"));

  make_slip_band({QStringLiteral("按钮_报损扩展收缩"),
                  QStringLiteral("标签_报损试剂信息"),
                  QStringLiteral("超级按钮_打印报损单"),
                  QStringLiteral("打印报损单"),
                  QStringLiteral("超级按钮_导出报损数据"),
                  QStringLiteral("外形框_报损单号控制"),
                  QStringLiteral("高级表格_报损信息"),
                  QStringLiteral("标签_按报损单号"),
                  QStringLiteral("组合框_报损单号组织"),
                  QStringLiteral("树型框_报损单号扩展"),
                  {QStringLiteral("按报损单号"), QStringLiteral("按报损部门"), QStringLiteral("按报损人员"),
                   QStringLiteral("按报损原因")}});
}

void LossPage::connect_controls() {
  // The reason list belongs to this page alone, so its place in the entry order is wired here:
  // choosing a person drops the reasons down, and choosing a reason moves on to the search box.
  take_controls();
  connect(超级按钮_撤消报损, &QPushButton::clicked, this, &LossPage::undo_loss);
  connect(超级按钮_修改报损, &QPushButton::clicked, this, &LossPage::edit_loss_movement);
  connect(组合框_报损人员, &QComboBox::activated, this, [this] { drop_down(*组合框_报损原因); });
  connect(组合框_报损原因, &QComboBox::activated, this, [this] { 编辑框_报损试剂拼音检索->setFocus(); });
  connect(超级按钮_检索已过期试剂1, &QPushButton::clicked, this, &LossPage::list_expired_stock);
  connect(超级按钮_检索将过期试剂, &QPushButton::clicked, this, &LossPage::list_expiring_stock);
  connect(超级按钮_确定报损, &QPushButton::clicked, this, &LossPage::save_loss);
  // Lets the page see the keys pressed in the reason list, which page_key handles.
  组合框_报损原因->installEventFilter(this);
}

// Enter in the reason list confirms the write-off like the button does. Returning true marks the
// key as dealt with; other keys and other controls get false and are left alone.
bool LossPage::page_key(QObject* watched, int key) {
  if (watched != 组合框_报损原因 || !is_enter(key)) return false;
  save_loss();
  return true;
}

void LossPage::quantity_entered() {
  // After a scan, Enter only returns to the search box: the scan wrote its unit off.
  const QString typed = without_blanks(编辑框_报损试剂拼音检索->text());
  // Only the first character decides. A search text such as 6901 counts as a scanned code, while
  // abc or an empty box goes on to save_loss. The test for empty has to come first, as at(0) needs
  // a character.
  if (!typed.isEmpty() && typed.at(0) >= QLatin1Char('0') && typed.at(0) <= QLatin1Char('9'))
    编辑框_报损试剂拼音检索->setFocus();
  else
    save_loss();
}

// ---------------------------------------------------------------- set-up and layout

void LossPage::loss_page_setup() {
  frame_.reset_page_labels();
  frame_.select_page_label(QStringLiteral("标签_试剂报损"));
  frame_.show_tab(2);
  // Overwrites whatever number of days was typed on an earlier visit.
  编辑框_过期时间->setText(QString::number(core::session().near_expiry_days));
  lay_out(frame_.page_area_size());

  // One message for the set-up, however many of its reads failed.
  const bool read = start_entry();
  // Done whether or not the reads succeeded, since the reasons do not depend on them.
  组合框_报损原因->set_current_index(0);
  if (!read) report_read_failure(frame_.database(), window());

  // Comes after the possible message box, so that the cursor ends up in the search box once the
  // box is closed.
  编辑框_报损试剂拼音检索->setFocus();
}

// Moves and sizes controls only; lists, choices and typed texts are not touched, unlike in
// loss_page_setup.
void LossPage::lay_out_loss_page() { lay_out(frame_.page_area_size()); }

void LossPage::lay_out(const QSize& page) {
  // The returned width is the measure for the slip band's caption and for its two buttons at the
  // right.
  const int w = lay_out_top_band(page);

  按钮_报损扩展收缩->setGeometry(2, kTopBand, 25, kBandHeight);
  标签_报损试剂信息->setGeometry(27, kTopBand, w - 25, kBandHeight);
  // Both buttons are placed from the right edge: with w = 800 printing covers 645 to 720 and
  // exporting 723 to 798. The caption runs from 27 to 802 and so lies under them, which is why
  // both are raised afterwards.
  超级按钮_打印报损单->setGeometry(w - 155, kTopBand, 75, kBandHeight);
  超级按钮_导出报损数据->setGeometry(w - 77, kTopBand, 75, kBandHeight);
  超级按钮_打印报损单->raise();
  超级按钮_导出报损数据->raise();
  place_slip_panel(slip_panel_, page, slip_panel_width(slip_panel_, page));
}

void LossPage::show_loss_tips() {
  // Built on each call from the control pointers as they are then, so create_controls must have
  // run before.
  const std::pair<QWidget*, const char*> tips[] = {
      {超级按钮_报损转今日, "单击将报损时间调整为系统时间!"},
      {编辑框_报损单号, "软件默认格式为[报]报损时间-001,调整报损时间,报损单号随之改变!"},
      {超级按钮_报损新单号, "单击将报损单号加1,但必须原单号已被使用!"},
      {组合框_报损部门, "单击空白区或双击右侧下拉三角弹出领取部门列表供你选择!"},
      {组合框_报损人员, "单击空白区或双击右侧下拉三角弹出领取人员列表供你选择!"},
      {编辑框_报损试剂拼音检索,
       "报损操作提示：\r\n\r\n1、试剂报损时软件将按你的输入的拼音代码或试剂名称自动检索库存试剂信息到右侧的候选表中,"
       "鼠标选择相应试剂后输入焦点跳转到报损数量.\r\n\r\n2、如果你是使用条码枪扫描出库时，每次扫描后软件自动报损一个包装"
       "单位的试剂，手动输入条码时输满13位条形码自动报损一个包装单位试剂。"},
      {编辑框_报损数量, "这里输入要报损的数量,但数量不能大于库存试剂量."},
      {编辑框_报损单位, "试剂单位由软件自动从库存表中带入,不能编辑!"},
      {超级按钮_确定报损,
       "上述报损试剂信息填好后单击这里进行试剂报损并将已报损试剂信息显示到下表中,输入焦点跳转到报损试剂检索框中!"},
      {超级按钮_撤消报损,
       "当你在下表选中需要撤消的试剂后，单击撤消报损弹出身份验证窗口，输入密码撤消选中的报损试剂。"},
      {超级按钮_修改报损,
       "当你在下表选中需要修改的试剂后，单击修改报损弹出身份验证窗口，输入密码打开试剂报损修改界面。"},
      {超级按钮_打印报损单, "将下表中的报损试剂信息打印输出。"},
      {超级按钮_导出报损数据,
       "当软件默认的报表格式不能满足你的打印需求时，你可单击导出Excel将报损试剂信息导出到电子表格再行打印。"},
      {超级按钮_检索将过期试剂,
       "将有效期在前方红色字体时间内的试剂信息检索出来，并加到下方报损候选表中，注意：红色字体可以在软件设置中修改。"},
      {超级按钮_检索已过期试剂1, "将已过期的试剂信息检索出来并加到下方报损候选表中。"},
      {按钮_报损扩展收缩, "当标题为〖>>〗时，单击打开报损查询列表"},
      {树型框_报损单号扩展,
       "选择年份将查询本年报损信息，选择月份查询本月报损信息，单击单号查询单号报损信息，单击左侧[+]号扩展节点，单击[-]"
       "收缩节点。"},
  };
  for (const auto& [control, tip] : tips) control->setToolTip(QString::fromUtf8(tip));
}

// ---------------------------------------------------------------- lists

void LossPage::list_expired_stock() {
  platform::BusyCursor busy;
  bool read = true;
  // The flag is passed on with the list, so that a failed read can be told from a list that is
  // really empty.
  StockLines found(expired_found_stock(frame_.database(), platform::desktop().now().date(), &read));
  fill_search_grid(std::move(found), kExpiredColour, read);
}

void LossPage::list_expiring_stock() {
  platform::BusyCursor busy;
  // The typed days are cut to whole ones and held between -1 and ten million before they become an
  // int, since converting a double outside the int range is undefined. So 60.9 asks for 60 days
  // and -5 for -1.
  const double days = std::trunc(platform::to_number(编辑框_过期时间->text()));
  bool read = true;
  StockLines found(near_expiry_found_stock(frame_.database(), platform::desktop().now().date(),
                                           int(std::clamp(days, -1.0, 1e7)), &read));
  fill_search_grid(std::move(found), kExpiringColour, read);
}

// ---------------------------------------------------------------- writing off

void LossPage::save_loss() {
  // The grid's row count includes the heading row, so fewer than 2 rows means that no batch is
  // listed. If that is because the stock could not be read, the read failure is reported instead
  // of telling the user that there is no stock.
  if (stock_unread_ && 高级表格_报损检索->row_count() < 2) {
    report_read_failure(frame_.database(), window());
    return;
  }
  // Grid rows count from 1 below the heading while lines_ counts from 0, so row 3 belongs to
  // lines_[2].
  const int row = current_line_row();
  LossEntry entry;
  entry.has_lines = 高级表格_报损检索->row_count() >= 2;
  entry.may_write_off = core::has_right(core::rights::kLoss);
  entry.user_name = core::session().current_user_name;
  entry.department_chosen = 组合框_报损部门->current_index() >= 0;
  entry.person_chosen = 组合框_报损人员->current_index() >= 0;
  entry.reagent_name = 编辑框_报损试剂名称->text();
  entry.reason_chosen = 组合框_报损原因->current_index() >= 0;
  entry.quantity_text = 编辑框_报损数量->text();
  entry.line_current = row >= 1;
  // These checks need no database access, so the stock is read only for an entry that is otherwise
  // complete.
  if (const auto refusal = validate_loss(entry)) {
    platform::desktop().message(refusal->text, refusal->icon, refusal->title, window());
    // The three lists drop down as well as taking the focus, the two text boxes only take it.
    // Refusals without a field, such as a quantity of 0, leave the focus where it was.
    switch (refusal->field) {
      case LossField::Department: drop_down(*组合框_报损部门); break;
      case LossField::Person: drop_down(*组合框_报损人员); break;
      case LossField::Reason: drop_down(*组合框_报损原因); break;
      case LossField::SearchBox: 编辑框_报损试剂拼音检索->setFocus(); break;
      case LossField::Quantity: 编辑框_报损数量->setFocus(); break;
      case LossField::None: break;
    }
    return;
  }
  // The index is valid because validate_loss refused when no line was current. The stock is read
  // afresh, as the grid shows it as it was at the last listing or write.
  const movements::BatchStock stock = movements::batch_stock(frame_.database(), lines_[size_t(row - 1)].inbound_id);
  if (!stock.ok) {
    report_read_failure(frame_.database(), window());
    return;
  }
  if (platform::to_number(entry.quantity_text) - stock.or_zero() > platform::kTolerance) {
    // The stock as read now, exactly: its whole part would offer 0 for half a unit.
    const QString now = platform::number_text(stock.or_zero());
    const LossRefusal refusal = loss_over_stock_refusal(高级表格_报损检索->cell_text(row, col::kName), now,
                                                        高级表格_报损检索->cell_text(row, col::kUnit));
    platform::desktop().message(refusal.text, refusal.icon, refusal.title, window());
    // Besides refusing, this corrects the grid line and puts the stock just read into the quantity
    // box. With 5 typed and 3 left, the box then holds 3 and the user has to confirm again;
    // nothing has been written.
    show_stock_after_draw(*高级表格_报损检索, lines_, row, stock.or_zero(), false);
    编辑框_报损数量->setText(now);
    return;
  }
  write_loss(LossPath::Confirmed);
}

// The barcode path checks against the stock shown in the grid and does not read it again first.
// That is enough here because write_loss still learns from the database when the batch holds less,
// and then prompts with what is left.
void LossPage::write_loss_by_barcode() {
  const int row = current_line_row();
  BarcodeLossEntry entry;
  entry.has_lines = 高级表格_报损检索->row_count() >= 2;
  entry.may_write_off = core::has_right(core::rights::kLoss);
  entry.user_name = core::session().current_user_name;
  entry.department_chosen = 组合框_报损部门->current_index() >= 0;
  entry.person_chosen = 组合框_报损人员->current_index() >= 0;
  entry.reason_chosen = 组合框_报损原因->current_index() >= 0;
  entry.quantity = platform::to_number(编辑框_报损数量->text());
  // Without a current line the name, stock and unit stay empty, as there is no row to take them
  // from.
  if (row > 0) {
    entry.name = 高级表格_报损检索->cell_text(row, col::kName);
    entry.stock = 高级表格_报损检索->cell_text(row, col::kStock);
    entry.unit = 高级表格_报损检索->cell_text(row, col::kUnit);
  }
  if (const auto p = check_barcode_loss(entry)) {
    core::show_prompt(*this, p->reason, p->text);
    return;
  }
  // check_barcode_loss is not told whether a line is current, so that is tested here.
  if (row > 0) write_loss(LossPath::Barcode);
}

// The stock change is guarded where it is written: a batch drawn on elsewhere since the checks
// is refused, never driven below zero.
bool LossPage::write_loss(LossPath path) {
  // Read again rather than handed over by the callers. Below 1 there is no line to take from
  // lines_, and nothing is written.
  const int row = current_line_row();
  if (row < 1) return false;
  const StockLine line = lines_[size_t(row - 1)];
  const bool confirmed = path == LossPath::Confirmed;
  const QString name = 编辑框_报损试剂名称->text();

  LossLine loss;
  loss.slip_number = 编辑框_报损单号->text();
  // When the date box holds no date, the write-off is dated today.
  loss.loss_date = 日期框_报损->date().value_or(platform::desktop().now().date());
  loss.reagent_id = line.reagent_id;
  loss.batch = line.batch;
  loss.expiry = line.expiry;
  loss.quantity = platform::to_number(编辑框_报损数量->text());
  loss.price = line.price;
  // The three choices are stored as the texts shown. Both callers have already made sure that each
  // list has a current entry.
  loss.department = 组合框_报损部门->item_text(组合框_报损部门->current_index());
  loss.person = 组合框_报损人员->item_text(组合框_报损人员->current_index());
  loss.supplier_id = line.supplier_id;
  loss.operator_id = core::session().current_user_id.toLongLong();
  loss.reason = 组合框_报损原因->item_text(组合框_报损原因->current_index());
  loss.inbound_id = line.inbound_id;
  loss.maker_id = line.maker_id;
  loss.maker_name = line.maker_name;
  // The log text is made as an argument, so before the write, while the grid row still shows the
  // stock from before the draw.
  const LossResult result = write_off_stock(frame_.database(), loss, log_event(row, confirmed));
  switch (result.status) {
    case movements::DrawWriteStatus::Done: break;
    // The batch held less than was asked for, and the write was turned down as a whole. Both paths
    // correct the grid line; the confirmed one also puts the remainder into the quantity box and
    // shows a message box, the barcode one only prompts.
    case movements::DrawWriteStatus::OverStock: {
      // Another workstation drew on the batch meanwhile: the line shows what is left.
      show_stock_after_draw(*高级表格_报损检索, lines_, row, result.stock, false);
      const QString left = platform::number_text(result.stock);
      const QString grid_name = 高级表格_报损检索->cell_text(row, col::kName);
      const QString unit = 高级表格_报损检索->cell_text(row, col::kUnit);
      if (confirmed) {
        编辑框_报损数量->setText(left);
        const LossRefusal refusal = loss_over_stock_refusal(grid_name, left, unit);
        platform::desktop().message(refusal.text, refusal.icon, refusal.title, window());
      } else {
        const IssuePrompt p = loss_over_stock_prompt(grid_name, left, unit);
        core::show_prompt(*this, p.reason, p.text);
      }
      return false;
    }
    case movements::DrawWriteStatus::Deleted: say_row_deleted(result.refusal); return false;
    case movements::DrawWriteStatus::TooLong:
    case movements::DrawWriteStatus::Failed: say_write_failed(result.status, name); return false;
  }

  // Only a confirmed write-off is announced in a box; a scan goes on without one, so the next unit
  // can be scanned straight away.
  if (confirmed)
    platform::desktop().message(QStringLiteral("试剂〖") + name + QStringLiteral("〗已成功报损！"),
                                platform::kIconInformation | platform::kOk, core::kTipTitle, window());
  // Must come before the search below, because the row number belongs to the list as it stood when
  // the line was written.
  show_stock_drawn(row, result.stock, result.used_up);
  if (confirmed) search_loss_stock(false);
  编辑框_报损试剂拼音检索->setFocus();
  编辑框_报损试剂拼音检索->clear();
  close_slip_panel_after_write();
  return true;
}

void LossPage::put_loss_stock_into_quantity() {
  // A row of 0 means that no line is current, and the quantity then stays as it is.
  if (const int row = current_line_row()) 编辑框_报损数量->setText(高级表格_报损检索->cell_text(row, col::kStock));
}

// ---------------------------------------------------------------- correcting loss lines

void LossPage::undo_loss() {
  platform::Desktop& d = platform::desktop();
  // Whether the user may correct is settled before the grid is looked at, so a user who may not is
  // stopped here even when the list is empty.
  if (!may_correct(kCorrectionPosition, QStringLiteral("使用本功能"))) return;
  platform::Grid& grid = *高级表格_报损信息;
  if (grid.row_count() < 2) {
    d.message(QStringLiteral("报损列表中没有可撤消报损的试剂!!"), platform::kIconInformation, core::kTipTitleAscii,
              window());
    return;
  }
  // Row 0 is the heading, so a current row below 1 means that no slip line is selected.
  const int row = grid.current_row();
  if (row < 1) {
    d.message(QStringLiteral("请选择你要撤消报损的试剂!"), platform::kIconInformation, core::kTipTitleAscii, window());
    return;
  }
  const QString name = grid.cell_text(row, kSlipColName);
  if (d.message(QStringLiteral("你是否确定撤消试剂名为〖") + name + QStringLiteral("〗的报损记录？"),
                platform::kOkCancel | platform::kIconWarning, core::kTipTitle, window()) != platform::kAnswerOk)
    return;
  // Taken before the password step, so that show_cancelled is told what held when the user began
  // and not what the step may have left behind.
  const bool asked = core::session().password_recheck_pending == 1;
  if (!password_rechecked(QStringLiteral("试剂报损信息修改身份密码输入窗口"),
                          QStringLiteral("密码不正确,不能修改试剂报损信息!")))
    return;
  // Quantity and unit follow the name directly: a line of 2 盒 ends in ]2盒. The text is made while
  // the line is still in the grid.
  const QString log_text = QStringLiteral("撤消[") + name + QStringLiteral("]") +
                           grid.cell_text(row, kSlipColQuantity) + grid.cell_text(row, kSlipColUnit);
  // The line is identified by the movement id in its zero-width column, not by its position. Any
  // status but Done counts as a failure, and then show_cancelled is not reached.
  if (cancel_line(row, kSlipColMovementId, name, log_text) != movements::DrawnChangeStatus::Done)
    return say_cancel_failed(name);
  show_cancelled(name, asked);
}

void LossPage::edit_loss_movement() {
  // The lambda runs with the values that were saved. It looks the row up again by movement id
  // instead of relying on the row that was current at the start, and when none is found it changes
  // nothing.
  edit_line(kCorrectionPosition, kSlipColMovementId, nullptr, [this](const movements::DrawnEdit& saved) {
    if (const int row = edited_row(saved, kSlipColMovementId)) {
      // Writes the saved department, person and reason straight into the row, so the slip need not
      // be read again for them.
      高级表格_报损信息->put_cell(row, kSlipColDepartment, saved.department);
      高级表格_报损信息->put_cell(row, kSlipColPerson, saved.person);
      高级表格_报损信息->put_cell(row, kSlipColReason, saved.reason);
    }
  });
}

// ---------------------------------------------------------------- slip grid

QStringList LossPage::slip_row(int n, const SlipLine& l) const {
  // The cells follow the headings of loss_texts one by one; moving one means moving its heading,
  // its width and the matching kSlipCol constant too. The amount comes from the line itself and is
  // not worked out from the rounded texts beside it.
  return QStringList({QString::number(n), date_text(l.date), l.name, l.specification, l.batch, l.department, l.person,
                      platform::number_text(l.quantity), platform::amount_text(l.price), l.unit,
                      platform::amount_text(l.amount()), l.operator_name, l.group, l.reason, l.slip_number,
                      QString::number(l.movement_id), QString::number(l.inbound_id)});
}

void LossPage::mark_slip_rows(const std::vector<SlipLine>&) {
  // With the heading in row 0, five lines make six rows and last is 5. An empty slip gives 0 or
  // less, and no range is set.
  const int last = 高级表格_报损信息->row_count() - 1;
  if (last >= 1) {
    高级表格_报损信息->range_alignment(1, kSlipColPrice, last, kSlipColPrice, 3);
    高级表格_报损信息->range_alignment(1, kSlipColAmount, last, kSlipColAmount, 3);
  }
}

}  // namespace issuing
