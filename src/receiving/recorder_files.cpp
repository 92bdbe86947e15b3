/*
 * Copies a temperature recorder file chosen by the user into the wendu folder under a name built
 * from slip number and time, and later turns a stored name back into a path. The table in
 * recorder_formats drives the menu, the file dialog's filter, the extension check and the copy's
 * extension. A menu choice supplies the format, link_cold_chain_file asks for the file and
 * copy_recorder_file makes the copy. Only the bare file name is put in the entry box, so
 * recorder_file_path has to add the folder again.
 */
#include "receiving/recorder_files.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>

#include "core/installation.h"
#include "core/message_titles.h"
#include "platform/desktop.h"
#include "platform/texts.h"

namespace receiving {

namespace {
using platform::without_blanks;

// The slip part of a copy's name stays short enough for the name to fit a file name's 255 bytes
// and the stored column's 200 characters whatever the characters.
constexpr int kSlipPartLength = 60;
// Limits the search for a free name: the plain name counts as the first try, then suffixes -2 to
// -1000 follow before the copy is given up.
constexpr int kMaxCounter = 1000;

// Letters, digits and a few signs stay; anything that could leave the folder or confuse a
// file name becomes "_".
QString safe_slip_part(const QString& slip) {
  // Each unwanted character becomes one "_", so "A/12.3" turns into "A_12_3". Different slips can
  // end up with the same part; the counter in copy_recorder_file keeps their copies apart.
  QString out;
  for (const QChar c : slip.left(kSlipPartLength)) {
    const bool kept = c.isLetterOrNumber() || c == QLatin1Char('[') || c == QLatin1Char(']') ||
                      c == QLatin1Char('-') || c == QLatin1Char('_') || c == QLatin1Char('(') || c == QLatin1Char(')');
    out += kept ? c : QLatin1Char('_');
  }
  return out;
}

// The suffix is lowered before the lookup, so the extension lists in recorder_formats must stay in
// lower case.
bool extension_allowed(const QString& suffix) {
  const QString lower = suffix.toLower();
  for (const RecorderFormatInfo& f : recorder_formats())
    if (f.extensions.contains(lower)) return true;
  return false;
}

// A format not in the table falls back to the first entry. The returned reference stays valid
// because the table is static.
const RecorderFormatInfo& info_of(RecorderFormat format) {
  for (const RecorderFormatInfo& f : recorder_formats())
    if (f.format == format) return f;
  return recorder_formats().front();
}

// Compares absolute paths as text, so it also works for a copy that does not exist yet, and
// accepts only direct children of the folder, not files in subfolders.
bool inside_folder(const QString& path) {
  const QString folder = QDir(recorder_folder()).absolutePath();
  return QFileInfo(path).absolutePath() == folder;
}

}  // namespace

// The order here is the order of the menu. In each entry the first extension is the one that
// copy_extension replaces, so the two must be kept in step.
const std::vector<RecorderFormatInfo>& recorder_formats() {
  static const std::vector<RecorderFormatInfo> formats = {
      {RecorderFormat::Spreadsheet, QStringLiteral("温度记录仪文件-EXCEL格式"),
       QStringLiteral("Excel文件(*.xls *.xlsx *.XLS *.XLSX)"), {QStringLiteral("xls"), QStringLiteral("xlsx")},
       QStringLiteral(".xls")},
      {RecorderFormat::WordProcessor, QStringLiteral("温度记录仪文件-Word格式"),
       QStringLiteral("Word文件(*.doc *.docx *.DOC *.DOCX)"), {QStringLiteral("doc"), QStringLiteral("docx")},
       QStringLiteral(".doc")},
      {RecorderFormat::PlainText, QStringLiteral("温度记录仪文件-TXT格式"), QStringLiteral("TXT文件(*.txt *.TXT)"),
       {QStringLiteral("txt")}, QStringLiteral(".txt")},
      {RecorderFormat::Pdf, QStringLiteral("温度记录仪文件-PDF格式"), QStringLiteral("PDF文件(*.PDF *.pdf)"),
       {QStringLiteral("pdf")}, QStringLiteral(".PDF")},
  };
  return formats;
}

QString recorder_file_of_box(const QString& box_text) {
  // Blanks are removed only for comparing with the two prompts; any other text is returned exactly
  // as it stands in the box.
  const QString bare = without_blanks(box_text);
  return bare == kRecorderPrompt || bare == kRecorderPromptShort ? QString() : box_text;
}

QString recorder_folder() { return core::run_directory() + QStringLiteral("/wendu"); }

std::optional<QString> recorder_copy_name(const QString& slip_number, const QDateTime& time, RecorderFormat format,
                                          const QString& source_path) {
  const RecorderFormatInfo& f = info_of(format);
  const QString suffix = QFileInfo(source_path).suffix().toLower();
  // The file must match the chosen format, not just any known one: a .txt file picked under the
  // PDF format gives no name, nor does a file without an extension.
  if (!f.extensions.contains(suffix)) return std::nullopt;
  // The usual extension keeps its customary spelling; the newer one stays as it is, so that the
  // copy opens with the right program.
  const QString extension = suffix == f.extensions.front() ? f.copy_extension : QLatin1Char('.') + suffix;
  // Slip "R/7" with a.pdf gives "R_7-", the time and ".PDF", while a .docx file keeps ".docx"
  // because it is not the first extension of its format.
  return safe_slip_part(slip_number) + QLatin1Char('-') + platform::format_date_time(time, 3) + extension;
}

std::optional<QString> copy_recorder_file(const QString& source_path, const QString& slip_number,
                                          const QDateTime& time, RecorderFormat format) {
  const std::optional<QString> name = recorder_copy_name(slip_number, time, format, source_path);
  const QFileInfo source(source_path);
  if (!name || !source.isFile() || !source.isReadable()) return std::nullopt;
  if (!QDir().mkpath(recorder_folder())) return std::nullopt;
  // The name is split at its last dot so that the counter goes before the extension: a second copy
  // of "R_7-time.PDF" becomes "R_7-time-2.PDF" and still opens as a PDF.
  const QString stem = QFileInfo(*name).completeBaseName();
  const QString extension = name->mid(stem.size());
  for (int n = 1; n <= kMaxCounter; ++n) {
    const QString candidate = n == 1 ? *name : stem + QLatin1Char('-') + QString::number(n) + extension;
    const QString path = recorder_folder() + QLatin1Char('/') + candidate;
    if (!inside_folder(path)) return std::nullopt;
    if (QFileInfo::exists(path)) continue;
    // QFile::copy never replaces a file; one that appeared meanwhile sends us to the next name.
    if (QFile::copy(source_path, path)) return candidate;
    // The copy failed and the name is still free, so the name was not the cause, and trying
    // further ones would not help.
    if (!QFileInfo::exists(path)) return std::nullopt;
  }
  return std::nullopt;
}

QString recorder_file_path(const QString& stored_name) {
  QString name = stored_name.trimmed();
  // Keeps only what follows the last slash of either kind: "old\a.pdf" becomes "a.pdf". Without a
  // slash both searches give -1, and adding 1 keeps the whole name.
  name = name.mid(std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\'))) + 1);
  if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")) return {};
  const QString path = recorder_folder() + QLatin1Char('/') + name;
  const QFileInfo info(path);
  if (!info.exists() || !info.isFile() || info.isSymLink() || !extension_allowed(info.suffix())) return {};
  // Canonical paths have links resolved, so both sides are compared by where they really lie on
  // disk. An empty result covers every refusal, from a missing file to a wrong extension.
  if (info.canonicalPath() != QDir(recorder_folder()).canonicalPath()) return {};
  return info.absoluteFilePath();
}

// Ends in one of three ways: cancelled, linked or failed. The recorder and slip boxes are used
// without a check and must exist, whereas focus_after may be null. Cancelling leaves the recorder
// box alone unless after_cancel holds a text; a failure always overwrites it with after_failure
// and does not move the focus.
void link_cold_chain_file(const RecorderBoxes& boxes, RecorderFormat format, const RecorderTexts& texts) {
  platform::Desktop& d = platform::desktop();
  const QString source =
      d.open_file_name(QStringLiteral("请选择冷链记录文件"), info_of(format).filter, QString(), boxes.window);
  if (source.isEmpty()) {
    if (texts.after_cancel) boxes.recorder->setText(*texts.after_cancel);
    if (boxes.focus_after) boxes.focus_after->setFocus();
    d.message(QStringLiteral("你已放弃了冷链记录文件的关联操作！"), platform::kIconInformation, core::kTipTitle,
              boxes.window);
    return;
  }
  // The slip number is read once, after the dialog closes, so the copy's name and the messages
  // agree on it.
  const QString slip = boxes.slip->text();
  if (const std::optional<QString> name = copy_recorder_file(source, slip, d.now(), format)) {
    d.message(QStringLiteral("入库单号为：[") + slip + QStringLiteral("]冷链记录文件关联成功！"),
              platform::kIconInformation, core::kTipTitle, boxes.window);
    boxes.recorder->setText(*name);
    if (boxes.focus_after) boxes.focus_after->setFocus();
    return;
  }
  boxes.recorder->setText(texts.after_failure);
  d.message(QStringLiteral("入库单号为：[") + slip + QStringLiteral("]冷链记录文件关联失败！"), platform::kIconWarning,
            core::kTipTitle, boxes.window);
}

// The menu belongs to the parent. Each action captures its own copies of the callback and the
// format, so the caller's function object need not outlive this call.
QMenu* make_recorder_menu(QWidget* parent, const QString& caption, const std::function<void(RecorderFormat)>& chosen) {
  auto* menu = new QMenu(caption, parent);
  menu->setObjectName(caption);
  for (const RecorderFormatInfo& f : recorder_formats()) {
    QAction* action = menu->addAction(f.menu_text);
    action->setObjectName(f.menu_text);
    QObject::connect(action, &QAction::triggered, menu, [chosen, format = f.format] { chosen(format); });
  }
  return menu;
}

}  // namespace receiving
