#pragma once
// Temperature-recorder files of cold-chain deliveries: a chosen export is copied into the run
// directory's "wendu" folder under a name made of the slip number and the time, and opened again
// from there with the desktop's handler.
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

class QLineEdit;
class QMenu;
class QWidget;

namespace receiving {

enum class RecorderFormat { Spreadsheet, WordProcessor, PlainText, Pdf };

struct RecorderFormatInfo {
  RecorderFormat format;
  QString menu_text;    // "温度记录仪文件-EXCEL格式"
  QString filter;       // for the file chooser
  QStringList extensions;  // allowed, lower case; the first is the copy's usual one
  QString copy_extension;  // what a copy of the usual extension ends in (".xls", ".PDF")
};

// The four formats in menu order.
const std::vector<RecorderFormatInfo>& recorder_formats();

// The texts a recorder-file box shows while no file is linked.
inline const QString kRecorderPrompt = QStringLiteral("右键单击导入温度记录仪文件");
inline const QString kRecorderPromptShort = QStringLiteral("右键单击导入记录仪文件");
// The stored name of a box's text: empty for either prompt (blanks ignored).
QString recorder_file_of_box(const QString& box_text);

// <run directory>/wendu
QString recorder_folder();

// The copy's name: the slip number reduced to safe characters, "-", the time as
// yyyyMMddhhmmss, and the extension (the chosen file's own when it is an allowed one of the
// format). None when the source's extension is not allowed for the format.
std::optional<QString> recorder_copy_name(const QString& slip_number, const QDateTime& time, RecorderFormat format,
                                          const QString& source_path);

// Copies the source into the folder (made when missing) under recorder_copy_name, never over an
// existing file (a counter is added); the copy's name, or none when it could not be made.
std::optional<QString> copy_recorder_file(const QString& source_path, const QString& slip_number,
                                          const QDateTime& time, RecorderFormat format);

// The full path of a stored name when it names an existing regular file inside the folder with
// an allowed extension; empty otherwise. Only the name's last part is looked at.
QString recorder_file_path(const QString& stored_name);

// What a window hands over to link a file: its slip box, its recorder box, the box that takes
// the focus afterwards, and the box texts after a failure and after a cancel (none: unchanged).
struct RecorderBoxes {
  QWidget* window = nullptr;
  QLineEdit* slip = nullptr;
  QLineEdit* recorder = nullptr;
  QLineEdit* focus_after = nullptr;
};
struct RecorderTexts {
  QString after_failure;
  std::optional<QString> after_cancel;
};

// The file chooser, the copy and the messages of one link.
void link_cold_chain_file(const RecorderBoxes& boxes, RecorderFormat format, const RecorderTexts& texts);

// The popup menu "温度记录仪" with the four formats; a choice runs `chosen` with the format.
QMenu* make_recorder_menu(QWidget* parent, const QString& caption, const std::function<void(RecorderFormat)>& chosen);

}  // namespace receiving
