#include "catalogue/barcode_print.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPixmap>
#include <QWidget>
#include <cmath>

#include "core/installation.h"
#include "core/message_titles.h"
#include "core/print_preview.h"
#include "platform/barcode_control.h"
#include "platform/desktop.h"
#include "platform/ini_file.h"
#include "platform/printers.h"

namespace catalogue {

namespace {

// Blank panel pixels kept between a text and the next one or the paper's edge (about 0.6 mm).
constexpr int kTextGap = 3;
// A text is narrowed to no less than this share of its width before it is cut.
constexpr qreal kNarrowest = 0.8;

// The width the layout was made for: a Song face's full-width characters are as wide as the font
// is high, its ASCII characters half that.
qreal layout_width(const QString& text, int pixels) {
  qreal w = 0;
  for (const QChar c : text) w += c.unicode() < 0x80 ? pixels / 2.0 : pixels;
  return w;
}

}  // namespace

int label_text_edge(const QSize& panel) {
  const qreal paper_end = (kLabelPaperMm.width() - kLabelPictureMm.x()) / kLabelPictureMm.width() * panel.width();
  return int(std::floor(std::min<qreal>(paper_end, panel.width()))) - kTextGap;
}

int label_text_end(int next_x) { return next_x - kTextGap; }

QFont label_font(int pixels) {
  QFont font;
  font.setFamilies({QStringLiteral("宋体"), QStringLiteral("SimSun"), QStringLiteral("AR PL UMing CN"),
                    QStringLiteral("Noto Serif CJK SC"), QStringLiteral("Noto Sans CJK SC")});
  font.setPixelSize(pixels);
  font.setWeight(QFont::Normal);
  // Widths measured here hold on every device the label is drawn on.
  font.setHintingPreference(QFont::PreferNoHinting);
  return font;
}

std::vector<FittedText> fit_label_texts(const LabelDrawing& label) {
  const QFontMetricsF metrics(label_font(label.font_pixels));
  std::vector<FittedText> fitted;
  for (const LabelText& t : label.texts) {
    FittedText f{t.text, 1, {}};
    const qreal actual = metrics.horizontalAdvance(t.text);
    // A face wider than the one the layout was made for is narrowed to the layout's widths.
    const qreal wanted = layout_width(t.text, label.font_pixels);
    if (actual > wanted && actual > 0) f.scale = wanted / actual;
    const qreal room = std::max(0, t.end - t.at.x());
    if (actual * f.scale > room) {
      if (actual * f.scale * kNarrowest <= room)
        f.scale = room / actual;
      else
        f.text = metrics.elidedText(t.text, Qt::ElideRight, room / f.scale);
    }
    f.box = QRectF(t.at.x(), t.at.y(), metrics.horizontalAdvance(f.text) * f.scale, label.font_pixels);
    fitted.push_back(f);
  }
  return fitted;
}

void paint_label_texts(QPainter& painter, const LabelDrawing& label) {
  painter.save();
  painter.setFont(label_font(label.font_pixels));
  painter.setPen(Qt::black);
  painter.setBackgroundMode(Qt::TransparentMode);
  for (const FittedText& t : fit_label_texts(label)) {
    // The baseline sits where a Song face's would.
    painter.save();
    painter.translate(t.box.left(), t.box.top() + label.font_pixels * 6 / 7.0);
    painter.scale(t.scale, 1.0);
    painter.drawText(QPointF(0, 0), t.text);
    painter.restore();
  }
  painter.restore();
}

void paint_label(QPainter& painter, const QRectF& paper, const LabelDrawing& label) {
  if (label.panel.isEmpty()) return;
  const qreal per_mm_x = paper.width() / kLabelPaperMm.width();
  const qreal per_mm_y = paper.height() / kLabelPaperMm.height();
  painter.save();
  painter.fillRect(paper, Qt::white);
  painter.translate(paper.left() + kLabelPictureMm.x() * per_mm_x, paper.top() + kLabelPictureMm.y() * per_mm_y);
  painter.scale(kLabelPictureMm.width() * per_mm_x / label.panel.width(),
                kLabelPictureMm.height() * per_mm_y / label.panel.height());
  const QRectF bars = painter.transform().mapRect(QRectF(label.bars));
  paint_label_texts(painter, label);
  painter.resetTransform();
  platform::draw_barcode(painter, bars, label.code);
  painter.restore();
}

QImage capture_panel(QWidget& panel) { return panel.grab().toImage(); }

LabelPrinter find_label_printer() {
  LabelPrinter p;
  p.stored = platform::IniFile(core::settings_ini_path()).read(kLabelPrinterSection, kLabelPrinterKey);
  const QStringList names = platform::printers().printer_names();
  if (names.isEmpty()) {
    // A stopped or silent print service names no printer either; it is not that none is installed.
    if (platform::printers().reachable())
      p.state = LabelPrinter::kNoneInstalled;
    else
      p.state = platform::printers().silent() ? LabelPrinter::kSilent : LabelPrinter::kUnreachable;
    return p;
  }
  // An empty name would match every printer: no label printer has been chosen then.
  if (p.stored.isEmpty()) {
    p.state = LabelPrinter::kNotChosen;
    return p;
  }
  for (const QString& n : names)
    if (n.compare(p.stored, Qt::CaseInsensitive) == 0) p.name = n;
  if (p.name.isEmpty())
    for (const QString& n : names)
      if (p.name.isEmpty() && n.startsWith(p.stored, Qt::CaseInsensitive)) p.name = n;
  p.state = p.name.isEmpty() ? LabelPrinter::kMissing : LabelPrinter::kReady;
  return p;
}

void tell_label_printer_missing(const QString& stored, QWidget* parent) {
  platform::desktop().message(
      QStringLiteral("你所设置的条码默认打印机[") + stored + QStringLiteral("]不存在，请重新设置!"), platform::kOk,
      platform::kDefaultMessageTitle, parent);
}

void preview_labels(const LabelPrinter& printer, int count,
                    const std::function<void(QPainter&, const QRectF&, int)>& draw, QWidget* parent,
                    const std::function<void()>& printed) {
  const QString n = QString::number(count);
  const QString to_pdf = QStringLiteral(
      " ]份试剂条码将在打印预览中显示，可从预览打印到PDF文件。\r\n\r\n单击[确定]打开打印预览；"
      "\r\n\r\n单击[取消]返回！");
  QString question;
  switch (printer.state) {
    case LabelPrinter::kNoneInstalled: question = QStringLiteral("本机没有安装打印机，本次[ ") + n + to_pdf; break;
    case LabelPrinter::kUnreachable:
    case LabelPrinter::kSilent:
      // In the print dialog's words for the same print system.
      question = (printer.state == LabelPrinter::kSilent ? platform::unanswered_reason() + QStringLiteral("，")
                                                           : QStringLiteral("无法连接打印服务，")) +
                 (printer.stored.isEmpty()
                      ? QString()
                      : QStringLiteral("条码默认打印机[") + printer.stored + QStringLiteral("]现在不能打印，")) +
                 QStringLiteral("本次[ ") + n + to_pdf;
      break;
    default:
      question = QStringLiteral("你还没有设置条码默认打印机，本次[ ") + n +
                 QStringLiteral(
                     " ]份试剂条码将在打印预览中显示，可从预览选择打印机或打印到PDF文件。\r\n\r\n"
                     "单击[确定]打开打印预览；\r\n\r\n单击[取消]你可返回设置条码默认打印机！");
      break;
  }
  if (platform::desktop().message(question, platform::kOkCancel | platform::kIconQuestion, core::kTipTitle, parent) !=
      platform::kAnswerOk)
    return;
  platform::preview_pages(kLabelDocumentName, kLabelPaperMm, count, draw, parent,
                          [parent, printed](const platform::PrintOutcome& outcome) {
                            if (!outcome.printed)
                              core::tell_print_failure(outcome, parent);
                            else if (printed)
                              printed();
                          });
}

QString label_print_failure(const QString& printer, const QString& reason) {
  return QStringLiteral("条码打印机[") + printer + QStringLiteral("]不能打印") +
         (reason.isEmpty() ? QString() : QStringLiteral("（") + reason + QStringLiteral("）"));
}

}  // namespace catalogue
