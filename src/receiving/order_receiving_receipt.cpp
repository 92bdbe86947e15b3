// The order receiving window's receipt: the lines checked, received in one go, read again after a
// lost answer, and the report of what was received.
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <functional>
#include <map>

#include "core/installation.h"
#include "core/message_titles.h"
#include "core/read_failures.h"
#include "core/session.h"
#include "core/write_failures.h"
#include "platform/combo.h"
#include "platform/date_box.h"
#include "platform/grid.h"
#include "platform/millionths_total.h"
#include "platform/texts.h"
#include "receiving/inbound_checks.h"
#include "receiving/order_receiving_data.h"
#include "receiving/order_receiving_parts.h"
#include "receiving/order_receiving_window.h"
#include "receiving/recorder_files.h"

namespace receiving {

using namespace order_receiving_parts;

namespace {

using platform::without_blanks;

// Takes an order from the check to the booked receipt: check_order_lines refuses the first bad
// cell, confirm_batch_receiving asks the user, and receive_order_lines books line by line. Each
// line is its own transaction, so a batch can succeed in part; the outcome of each line decides
// whether its row leaves the grid. A commit whose answer was lost counts as neither received nor
// failed, and lines_read_again_ reads the order until the server answers. show_stored_lines does
// that reading and also serves the failed cell saves, which share listed_prices_ and the
// remembered cells.
constexpr int kMarked = 0xFFA8FF;

// Letters, digits and a few signs of a slip number stay in a file name; the rest becomes "_".
QString safe_name_part(const QString& text) {
  // Works on at most 60 characters, which cover the date text and the slip number together.
  // Chinese characters count as letters and stay, while path separators, colons and dots do not:
  // "RK/15:2" becomes "RK_15_2".
  QString out;
  for (const QChar c : text.left(60)) {
    const bool kept = c.isLetterOrNumber() || c == QLatin1Char('[') || c == QLatin1Char(']') ||
                      c == QLatin1Char('-') || c == QLatin1Char('_') || c == QLatin1Char('(') || c == QLatin1Char(')');
    out += kept ? c : QLatin1Char('_');
  }
  return out;
}

}  // namespace

// Goes through the lines from the top and stops at the first fault, so the user corrects one cell
// at a time. It returns the result but does not set order_lines_checked_.
bool OrderReceivingWindow::check_order_lines() {
  platform::Grid& g = *高级表格_订单转入库;
  if (g.row_count() <= 1) {
    tell(QStringLiteral("表格中没有可检查的数据，请在左侧树形框中选择订单名称！"), platform::kIconInformation,
         core::kTipTitle, this);
    return false;
  }
  struct Test {
    int column;
    QString message;
    QWidget* focus;
    std::function<bool(const QString&)> fails;
  };
  const auto blank = [](const QString& t) { return without_blanks(t).isEmpty(); };
  // Written as "not greater" so that a value that is not a number fails as well, along with zero,
  // negative and tiny values.
  const auto no_amount = [](const QString& t) { return !(platform::to_number(t) > platform::kTolerance); };
  const Test tests[] = {
      {kColInvoice, QStringLiteral("行为空,请重新输入."), 编辑框_发票号, blank},
      {kColBatch, QStringLiteral("行为空,请重新输入."), 编辑框_试剂批号, blank},
      {kColExpiry, QStringLiteral("行时间值非法,请重新输。"), 日期框_有效期,
       [](const QString& t) { return platform::is_no_date(expiry_of(t)); }},
      {kColQuantity, QStringLiteral("行数量值非法,请重新输入。"), nullptr, no_amount},
      {kColPrice, QStringLiteral("行单价值非法,请重新输入。"), nullptr, no_amount},
      {kColPlace, QStringLiteral("行存放地点为空,请重新输入。"), nullptr, blank},
  };
  // Selects and colours the faulty cell, and moves the focus to the entry box that fills its
  // column where there is one. The colour stays until apply_order_cell_edit paints the lines
  // white.
  const auto mark = [&](int row, int column, QWidget* focus) {
    g.select_cell(row, column);
    g.range_back_colour(row, column, row, column, kMarked);
    if (focus) focus->setFocus();
  };
  for (int r = 1; r < g.row_count(); ++r) {
    for (const Test& t : tests) {
      if (!t.fails(g.cell_text(r, t.column))) {
        // The other columns are done once their test passes; a readable expiry still has to be
        // compared with the current time.
        if (t.column != kColExpiry) continue;
        // A valid expiry that has passed is refused as the receiving page refuses it.
        if (const auto expired = expired_refusal_of_row(r)) {
          tell(expired->text, expired->icon, expired->title, this);
          mark(r, kColExpiry, 日期框_有效期);
          return false;
        }
        continue;
      }
      tell(QStringLiteral("软件检测到〖") + g.cell_text(0, t.column) + QStringLiteral("〗列,第") + QString::number(r) +
               t.message,
           platform::kIconError, core::kTipTitleAscii, this);
      mark(r, t.column, t.focus);
      return false;
    }
    // Comes after the column tests, so quantity and price are both known to be above zero when the
    // line's worth is judged. The quantity cell is marked, although the price may be the cause.
    if (const auto too_large = amount_refusal(platform::to_number(g.cell_text(r, kColQuantity)),
                                              platform::to_number(g.cell_text(r, kColPrice)))) {
      tell(QStringLiteral("软件检测到〖") + g.cell_text(0, kColAmount) + QStringLiteral("〗列,第") +
               QString::number(r) + QStringLiteral("行") + too_large->text,
           too_large->icon, too_large->title, this);
      mark(r, kColQuantity, nullptr);
      return false;
    }
  }
  tell(QStringLiteral("入库数据审核通过,单击[ 批量入库订单试剂 ]就可以一键入库订单试剂。"), platform::kIconInformation,
       core::kTipTitleAscii, this);
  return true;
}

void OrderReceivingWindow::confirm_batch_receiving() {
  // A line booked by a commit whose answer was lost is neither counted nor received again.
  if (lines_read_again_.active()) lines_read_again_.run_now();
  // The tests run after the repeated read above, which can remove rows, so that the count and
  // total in the question fit the lines still open.
  if (tab_state() == OrderState::Received) {
    tell(QStringLiteral("当前订单试剂已入库,请务重复入库!"), platform::kIconWarning, core::kTipTitleAscii, this);
    return;
  }
  if (!order_lines_checked_) {
    tell(QStringLiteral("[批量入库订单试剂]前要进行[入库试剂审核]操作，只有审核通过方可批量入库，请单击[审核入库试剂]进行"
                        "入库前检查。"),
         platform::kIconWarning, core::kTipTitleShort, this);
    return;
  }
  const platform::Grid& g = *高级表格_订单转入库;
  // The supplier is taken from the first line and stands for the whole order. The caption row is
  // not counted: four grid rows are three lines.
  const QString text = QStringLiteral("本次导入的订单试剂信息如下，你确定执行本次操作吗？") + kCrLf + kCrLf +
                       QStringLiteral("1、供应商：") + g.cell_text(1, kColSupplier) + kCrLf + kCrLf +
                       QStringLiteral("2、入库单号：") + 编辑框_入库单号->text() + kCrLf + kCrLf +
                       QStringLiteral("3、试剂记录：") + QString::number(g.row_count() - 1) + QStringLiteral("条") +
                       kCrLf + kCrLf + QStringLiteral("4、入库金额：") + platform::total_caption_text(order_total());
  if (platform::desktop().message(text, platform::kIconQuestion | platform::kYesNo, core::kTipTitle, this) ==
      platform::kAnswerYes)
    receive_order_lines();
}

// Books the grid's lines one by one and deletes no row until the loop is over, so row numbers stay
// valid throughout. Lines that could not be booked stay in the grid with their entries for another
// try.
void OrderReceivingWindow::receive_order_lines() {
  platform::Grid& g = *高级表格_订单转入库;
  const QString recorder = recorder_file_of_box(编辑框_温度记录路径->text());
  const QString slip = 编辑框_入库单号->text();
  const int rows = g.row_count();
  QString report;
  QStringList failed;
  QStringList earlier;  // received meanwhile: not by this receipt, yet no failure
  QStringList unsure;   // whose commit's answer was lost: maybe booked, never called failed
  QString unsure_why;
  int received = 0;
  std::vector<int> gone;               // rows no longer open: received here or elsewhere
  std::vector<OrderLineEntries> kept;  // what was typed for the rows still open
  bool refused = false;                // the write check refused the batch: no line can be received
  bool row_deleted = false;            // a line named a storage place (or partner) deleted meanwhile
  for (int r = 1; r < rows && !refused; ++r) {
    const QString name = g.cell_text(r, kColName);
    const QDateTime expiry = expiry_of(g.cell_text(r, kColExpiry));
    // Added before the attempt and taken off again below if the line turns out to be no longer
    // open. An unreadable expiry is kept as an invalid date, which means none.
    kept.push_back({g.cell_text(r, kColLineId).toLongLong(), g.cell_text(r, kColInvoice), g.cell_text(r, kColBatch),
                    platform::is_no_date(expiry) ? QDate() : expiry.date()});
    OrderReceipt receipt;
    receipt.line_id = g.cell_text(r, kColLineId).toLongLong();
    receipt.slip_number = slip;
    // An empty date box means today.
    receipt.receiving_date = 日期框_入库时间->date().value_or(today());
    receipt.reagent_id = g.cell_text(r, kColReagentId).toLongLong();
    receipt.maker_id = g.cell_text(r, kColMakerId);
    receipt.supplier_id = g.cell_text(r, kColSupplierId);
    receipt.invoice = g.cell_text(r, kColInvoice);
    receipt.batch = g.cell_text(r, kColBatch);
    receipt.expiry = kept.back().expiry;
    receipt.quantity_text = g.cell_text(r, kColQuantity);
    receipt.price_text = g.cell_text(r, kColPrice);
    // Passed beside the price text, so the line is booked with the digits the cell does not show.
    receipt.listed_price = listed_price(r);
    receipt.storage_place = g.cell_text(r, kColPlace);
    receipt.supplier_name = g.cell_text(r, kColSupplier);
    receipt.maker_name = g.cell_text(r, kColMaker);
    receipt.operator_id = core::session().current_user_id.toLongLong();
    receipt.outer_package = 组合框_外包装->currentText();
    receipt.inner_package = 组合框_内包装->currentText();
    receipt.acceptance = 组合框_验收情况->currentText();
    receipt.highest_temperature = 编辑框_最高温->text();
    receipt.lowest_temperature = 编辑框_最低温->text();
    receipt.recorder_file = recorder;
    receipt.log_event = QStringLiteral("订单转入库试剂[") + name + QStringLiteral("]") +
                        g.cell_text(r, kColQuantity) + g.cell_text(r, kColUnit);
    // A batch that expired since the check is not booked either.
    QString refusal;
    const OrderReceiptStatus status =
        expired_refusal_of_row(r) ? OrderReceiptStatus::Refused : receive_order_line(外部数据库1, receipt, &refusal);
    // A later program's database or a user deleted meanwhile: the rest would be refused alike.
    if (status == OrderReceiptStatus::Failed && core::refused_at_write_check(外部数据库1)) {
      // The line at hand gets no report entry, and the rest are not tried. Lines booked before it
      // stay booked and still leave the grid below.
      refused = true;
      break;
    }
    if (status == OrderReceiptStatus::RowDeleted) row_deleted = true;
    if (status == OrderReceiptStatus::Received) {
      ++received;
      report += QStringLiteral("[") + name + QStringLiteral("]入库成功！") + kCrLf;
      report += QStringLiteral("[") + name + QStringLiteral("]更新库存成功!") + kCrLf;
    } else if (status == OrderReceiptStatus::AlreadyReceived) {
      // Someone else booked it, so it counts neither as received here nor as failed, and alone
      // does not turn the summary into a warning.
      earlier << name;
      report += QStringLiteral("[") + name + QStringLiteral("]已经入库，没有再次入库！") + kCrLf;
    } else {
      QString line = QStringLiteral("[") + name;
      if (status == OrderReceiptStatus::ReagentDeleted)
        line += QStringLiteral("]入库失败，试剂已被删除！");
      else if (status == OrderReceiptStatus::LineGone)
        line += QStringLiteral("]入库失败，订单明细已被删除！");
      else if (status == OrderReceiptStatus::RowDeleted)
        line += QStringLiteral("]") + refusal;
      else
        line += QStringLiteral("]入库失败！");
      // Only a failed write can have an unknown outcome. Such a line goes to unsure instead of
      // failed, because calling it failed could lead to a second delivery being entered by hand.
      const bool unknown = status == OrderReceiptStatus::Failed &&
                           外部数据库1.write_failure() == platform::Database::WriteFailure::OutcomeUnknown;
      // Why a write did not go through, where it is more than a plain failure.
      if (status == OrderReceiptStatus::Failed)
        if (const QString why = core::write_failure_message(外部数据库1, {}, 0, QStringLiteral("入库单")).text;
            !why.isEmpty()) {
          line = QStringLiteral("[") + name + QStringLiteral("]") + why;
          if (unknown) unsure_why = why;
        }
      (unknown ? unsure : failed) << name;
      report += line + kCrLf;
    }
    if (status == OrderReceiptStatus::Received || status == OrderReceiptStatus::AlreadyReceived ||
        status == OrderReceiptStatus::LineGone) {
      // A deleted line leaves the grid too, although it was reported as failed: there is nothing
      // left to try again. Its entries were the last ones added, so pop_back removes just those.
      gone.push_back(r);
      kept.pop_back();
    }
  }
  // Withdrawn whatever the outcome, so a second try needs a new check.
  order_lines_checked_ = false;
  // report_ gathers the texts of earlier receipts for the window, while report holds this one
  // alone and is what goes into the file.
  report_ += report;
  编辑框1->setPlainText(report_);
  // The lines still open keep what was typed: in their order lines, and in the grid for another
  // try, which only loses the lines received.
  if (!kept.empty() && !refused) save_order_line_entries(外部数据库1, kept);
  // The list still offers the deleted place, so it is filled again before the user chooses
  // another.
  if (row_deleted) fill_receiving_storage_places();
  bool shown = true;  // the tree and the slip's list read
  {
    // Lives to the end of this block, so it covers the reads of the tree and the list but not the
    // messages that follow.
    const core::ReadFailures::Hold hold(read_failures_);
    shown = build_order_tree();
    // Deleted from the bottom up, since each deletion moves the rows below it. With rows 1 and 3
    // gone, deleting 1 first would turn row 3 into row 2, and deleting 3 would then hit the former
    // row 4.
    for (auto r = gone.rbegin(); r != gone.rend(); ++r) g.delete_row(*r);
    for (int r = 1; r < g.row_count(); ++r) g.put_cell(r, kColNumber, QString::number(r));
    if (!gone.empty()) update_order_summary();
    // The call stands before "&& shown" so that the list is read even when the tree could not be.
    shown = list_received_order_lines() && shown;
  }
  // A receipt the server went away from leaves them unread: they are read once it answers.
  if (!shown) read_again_once_answered();
  // The report is filed only if something was booked before the refusal, and as not fully
  // received. The message names the refusal instead of counting lines.
  if (refused) {
    if (received > 0) write_report_file(report, false);
    core::say_write_failure(外部数据库1, {}, 0, {}, this);
    return;
  }
  QString summary = QStringLiteral("已成功导入订单试剂记录") + QString::number(received);
  if (failed.isEmpty())
    summary += QStringLiteral("条。");
  else
    summary += QStringLiteral("条，检测到转入失败记录，请查看导入情况信息显示记录！") + kCrLf +
               QStringLiteral("转入失败：") + failed.join(QStringLiteral("、"));
  if (!earlier.isEmpty()) summary += kCrLf + QStringLiteral("此前已经入库：") + earlier.join(QStringLiteral("、"));
  if (!unsure.isEmpty())
    summary +=
        kCrLf + QStringLiteral("不能确定是否已经入库：") + unsure.join(QStringLiteral("、")) + kCrLf + unsure_why;
  // Lines booked earlier by someone else do not count against this; failed or uncertain lines do,
  // and they decide the icon and the report's folder.
  const bool all_received = failed.isEmpty() && unsure.isEmpty();
  if (all_received)
    tell(summary, platform::kIconInformation, core::kTipTitle, this);
  else
    tell(summary, platform::kIconWarning, core::kTipTitleShort, this);
  write_report_file(report, all_received);
  // The rows of uncertain lines are still in the grid; reading the order again removes those that
  // were booked after all.
  if (!unsure.isEmpty()) read_again_once_answered();
}

void OrderReceivingWindow::read_again_once_answered() {
  // Remembered apart from shown_order_, because the user may choose another order before the
  // server answers.
  unsure_order_ = shown_order_;
  lines_read_again_.start([this] { return read_order_lines_again(); });
}

bool OrderReceivingWindow::read_order_lines_again() {
  // Comes first, as a cheap test of whether the server answers: false leaves the task to be tried
  // again, with unsure_order_ still set.
  if (!show_stored_lines(unsure_order_)) return false;  // the server does not answer yet
  const core::ReadFailures::Hold hold(read_failures_);
  build_order_tree();
  if (shown_order_ == unsure_order_ && tab_state() == OrderState::Open) update_order_summary();
  unsure_order_.clear();
  list_received_order_lines();
  return true;
}

// Brings the open lines in the grid to what the database holds: rows no longer open go, and
// quantity, price and amount are replaced. Invoice, batch, expiry and place keep what was typed.
// False means only that the read failed.
bool OrderReceivingWindow::show_stored_lines(const QString& order) {
  bool read = false;
  const std::vector<OrderLineRow> open = order_lines_of_state(外部数据库1, order, OrderState::Open, &read);
  if (!read) return false;
  // The user has moved to another order or tab, so there is nothing to refresh; true ends the
  // repeated tries.
  if (shown_order_ != order || tab_state() != OrderState::Open) return true;
  std::map<qint64, const OrderLineRow*> still_open;
  for (const OrderLineRow& l : open) still_open[l.line_id] = &l;
  platform::Grid& g = *高级表格_订单转入库;
  // Runs upwards, so that deleting a row does not shift the ones still to be visited.
  for (int r = g.row_count() - 1; r >= 1; --r) {
    const auto line = still_open.find(g.cell_text(r, kColLineId).toLongLong());
    if (line == still_open.end()) {
      g.delete_row(r);
      continue;
    }
    // Quantity and price as stored: a save that did not go through shows no more.
    const OrderLineRow& l = *line->second;
    // Keeps the price unrounded, as line_price needs it once the cell shows fewer digits. The
    // amount below is also worked out from the stored values: 3 at 2.345 are 7.035, whatever the
    // price cell shows.
    listed_prices_[l.line_id] = l.price;
    g.put_cell(r, kColQuantity, platform::number_text(l.quantity));
    g.put_cell(r, kColPrice, platform::amount_text(l.price));
    g.put_cell(r, kColAmount, platform::amount_text(l.quantity * l.price));
    // Has to follow the three cells above, because it copies their texts as the stored ones.
    remember_stored_cells(r);
  }
  for (int r = 1; r < g.row_count(); ++r) g.put_cell(r, kColNumber, QString::number(r));
  update_order_summary();
  return true;
}

// Empty when expired batches are not refused or when this one has not expired. The time is read at
// each call, so a batch that passes the check can still be refused at the moment of receiving.
std::optional<InboundRefusal> OrderReceivingWindow::expired_refusal_of_row(int row) const {
  if (!ports_.refuse_expired) return std::nullopt;
  const platform::Grid& g = *高级表格_订单转入库;
  return expired_batch_refusal(g.cell_text(row, kColName), expiry_of(g.cell_text(row, kColExpiry)),
                               platform::desktop().now());
}

// Returns the path written, or an empty text when a folder, the file or the writing failed; the
// receipt itself does not depend on it. Both folders are created, whichever one is used.
QString OrderReceivingWindow::write_report_file(const QString& text, bool all_received) const {
  const QString done = core::run_directory() + QStringLiteral("/ddzrk/cg");
  const QString failed = core::run_directory() + QStringLiteral("/ddzrk/sb");
  const bool made = QDir().mkpath(done) && QDir().mkpath(failed);
  const QString folder = all_received ? done : failed;
  if (!made) return {};
  const QString stem =
      safe_name_part(platform::chinese_date_time_text(platform::desktop().now()) + 编辑框_入库单号->text());
  // An earlier report of the same second and slip stays.
  QString path = folder + QLatin1Char('/') + stem + QStringLiteral(".txt");
  // Tries "name.txt", then "name(2).txt" up to "name(999).txt". If all are taken, the test below
  // gives up rather than overwrite one.
  for (int n = 2; QFile::exists(path) && n < 1000; ++n)
    path = folder + QLatin1Char('/') + stem + QStringLiteral("(") + QString::number(n) + QStringLiteral(").txt");
  QFile file(path);
  // NewOnly makes the opening fail if the file appears between the test and the opening, so an
  // existing report is not overwritten.
  if (QFile::exists(path) || !file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) return {};
  if (file.write(text.toUtf8()) < 0) return {};
  file.close();
  return path;
}

}  // namespace receiving
