// The reagent editor's barcodes: the preview panel, numbering the listed reagents in a batch, and
// printing the shown reagent's label.
#include <QFrame>
#include <QLineEdit>
#include <QPainter>

#include "catalogue/barcode_print.h"
#include "catalogue/catalogue_events.h"
#include "catalogue/dialog_helpers.h"
#include "catalogue/reagent_barcodes.h"
#include "catalogue/reagent_editor_window.h"
#include "core/operation_log.h"
#include "core/permissions.h"
#include "core/print_preview.h"
#include "core/session.h"
#include "platform/barcode_control.h"
#include "platform/busy_cursor.h"
#include "platform/desktop.h"
#include "platform/grid.h"
#include "platform/print_jobs.h"
#include "platform/printers.h"
#include "platform/tree.h"

namespace catalogue {

namespace {

using platform::desktop;

// The editor's label: the barcode at (3, 5), 210 x 80, and the caption at (10, 87) in 12 pixels.
LabelDrawing label_of_panel(const QSize& panel, const QString& code, const QString& caption) {
  // One layout serves the panel and the printed label, so a change here moves both. The bars start
  // at 5 and are 80 high, ending at 85; the caption at 87 leaves two pixels between them.
  LabelDrawing d;
  d.panel = panel;
  d.bars = QRect(3, 5, 210, 80);
  d.code = code;
  d.font_pixels = 12;
  d.texts = {{{10, 87}, caption, label_text_edge(panel)}};
  return d;
}

}  // namespace

// Only stores the text and asks for a repaint; the drawing happens later in paintEvent.
void BarcodePanel::set_caption(const QString& caption) {
  caption_ = caption;
  update();
}

// Paints the background and the caption only. The code is passed empty because the bars on screen
// belong to the separate barcode control.
void BarcodePanel::paintEvent(QPaintEvent* event) {
  {
    // The inner block ends this painter before QFrame::paintEvent opens its own: Qt allows one
    // active painter on a widget at a time.
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    paint_label_texts(p, label_of_panel(size(), QString(), caption_));
  }
  QFrame::paintEvent(event);
}

// Repeats the rectangle of label_of_panel, so change both together, or screen and paper will
// differ. The code is set before the check text is read, because that text belongs to the code the
// control then holds.
void ReagentEditorWindow::draw_barcode_preview() {
  editor_barcode_control->barcode_control_move(3, 5, 210, 80);
  editor_barcode_control->barcode_control_set_code(编辑框_条形码->text());
  编辑框_校验->setText(editor_barcode_control->barcode_control_check_text());
  editor_barcode_control->barcode_control_refresh();
  画板1->set_caption(QStringLiteral("试剂名称：") + 编辑框_试剂名称->text());
}

void ReagentEditorWindow::repair_barcode_display() {
  画板1->update();
  draw_barcode_preview();
}

// Passes three gates before anything is written: the administrator test, the confirmation and the
// user's own password. The new codes are then put into the grid in place, without reading the list
// again.
void ReagentEditorWindow::define_barcodes_in_batch() {
  if (!core::is_administrator()) {
    desktop().message(QStringLiteral("只有系统管理员才有[批量定义条码]这个权限！"), platform::kIconWarning, kTipTitle, this);
    return;
  }
  if (desktop().message(QStringLiteral("批量定义条码会删除原来输入的条码信息，你确定执行本操作吗？"),
                        platform::kYesNo | platform::kIconWarning, kTipTitle, this) != platform::kAnswerYes)
    return;
  const auto typed = desktop().input_text(QStringLiteral("请输入你的登陆密码:"), QStringLiteral("批量定义条码密码输入窗口"),
                                          QString(), true, this);
  // No value means the prompt was cancelled, which ends quietly; a wrong password gets a message.
  if (!typed) return;
  if (!core::login_password_matches(外部数据库1, core::session().current_user_id.toLongLong(), *typed)) {
    desktop().message(QStringLiteral("密码不正确,批量定义条码信息失败，请重新输入验证密码!"), platform::kIconWarning,
                      kTipTitleAscii, this);
    return;
  }
  const QString item = QStringLiteral("〖") + 树型框_试剂信息->item_caption(树型框_试剂信息->current_item()) +
                       QStringLiteral("〗");
  // The lambda limits the life of the busy cursor to the numbering, so it is gone before a message
  // box opens.
  const BatchBarcodeOutcome outcome = [&] {
    platform::BusyCursor busy;
    return define_batch_barcodes(外部数据库1, listed_reagent_ids());
  }();
  if (!outcome.ok) {
    say_write_failure(platform::WriteStatus::WriteFailed, item + QStringLiteral("条码信息生成失败！"), platform::kIconWarning,
                      kTipTitleShort);
    return;
  }
  platform::Grid& grid = *高级表格_试剂信息;
  const auto rows = grid_rows_by_id();
  // Column 3 shows the barcode. The lookup throws for an id without a row, so the outcome may name
  // only reagents that are in the grid.
  for (const auto& [id, code] : outcome.numbered) grid.put_cell(rows.at(id), 3, code);
  // Left out while a new reagent is being entered, whose fields do not belong to a listed row.
  if (!in_add_state()) show_reagent_details();
  const QString numbered = QString::number(outcome.numbered.size());
  if (outcome.not_numbered.empty()) {
    desktop().message(item + QStringLiteral("条码信息生成成功！共为") + numbered + QStringLiteral("种试剂生成了条码。"),
                      platform::kIconInformation, kTipTitleShort, this);
  } else {
    QStringList names;
    for (qint64 id : outcome.not_numbered) names << grid.cell_text(rows.at(id), 1);
    desktop().message(item + QStringLiteral("共为") + numbered + QStringLiteral("种试剂生成了条码，以下") +
                          QString::number(outcome.not_numbered.size()) + QStringLiteral("种试剂未能生成条码：") +
                          names.join(QStringLiteral("、")),
                      platform::kIconWarning, kTipTitleShort, this);
  }
  // Sent only when at least one reagent got a code; otherwise other listeners have nothing to
  // reread.
  if (!outcome.numbered.empty()) emit catalogue_events().reagents_changed();
}

// Takes the code from the barcode control, not from the edit box, so draw_barcode_preview has to
// run first for the label to match the fields.
LabelDrawing ReagentEditorWindow::current_label() const {
  return label_of_panel(画板1->size(), editor_barcode_control->code(), 画板1->caption());
}

// Brings the preview up to date, takes the label from it and then lets the printer's state decide
// between a message, a preview and direct printing. The drawing callbacks hold the local label by
// reference, so they must have finished when this method returns.
void ReagentEditorWindow::print_current_barcode() {
  if (!core::check_right(core::rights::kBarcodePrinting, this))
    return;
  画板1->setFrameShape(QFrame::NoFrame);
  draw_barcode_preview();
  // The label goes to the workstation's label printer like every other label, drawn as vectors.
  const LabelDrawing label = current_label();
  const LabelPrinter printer = find_label_printer();
  // Logged once the label printed: its job is followed while this window stays.
  const auto printed = [this, name = 编辑框_试剂名称->text()] {
    // The name is copied when printing starts, because the job may end after another reagent has
    // been shown.
    core::write_operation_log(外部数据库1, kReagentLogCategory, QStringLiteral("打印[") + name + QStringLiteral("]"));
  };
  const auto failed = [this](const platform::PrintOutcome& outcome) {
    desktop().message(label_print_failure(outcome.target, outcome.reason) + QStringLiteral("，条形码打印失败，") +
                          core::what_to_check(outcome.reason),
                      platform::kIconWarning, kTipTitle, this);
  };
  switch (printer.state) {
    case LabelPrinter::kMissing: tell_label_printer_missing(printer.stored, this); return;
    case LabelPrinter::kNotChosen:
    case LabelPrinter::kNoneInstalled:
    case LabelPrinter::kUnreachable:
    case LabelPrinter::kSilent:
      // Four states share this path: without a printer ready to use, the user gets a preview of
      // the one label. It receives the same callback, so a label printed from there is logged too.
      preview_labels(
          printer, 1, [&label](QPainter& painter, const QRectF& paper, int) { paint_label(painter, paper, label); },
          this, printed);
      return;
    case LabelPrinter::kReady:
      platform::follow_job(platform::printers().print_page(printer.name, kLabelDocumentName, kLabelPaperMm,
                                                           [&label](QPainter& painter, const QRectF& paper) {
                                                             paint_label(painter, paper, label);
                                                           }),
                           this, [this, printed, failed](const platform::PrintOutcome& outcome) {
                             // Only a confirmed print is logged. An unanswered or unknown result
                             // is told separately, since the label may have come out; the
                             // remaining outcomes are reported as failures with their reason.
                             if (outcome.printed)
                               printed();
                             else if (outcome.unanswered || outcome.unknown)
                               core::tell_print_failure(outcome, this);
                             else
                               failed(outcome);
                           });
      return;
  }
}

}  // namespace catalogue
