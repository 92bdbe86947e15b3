#pragma once
// Everything that blocks or leaves the process goes through Desktop, so that tests can
// replace it with a scripted implementation.
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

class QWidget;
class QDialog;
class QPrinter;

class QFileDialog;
class QInputDialog;

namespace platform {

// Message-box flags as the pages write them: an icon plus a button set.
enum MessageFlags : int {
  kOk = 0,
  kOkCancel = 1,
  kYesNo = 4,
  kIconError = 16,
  kIconQuestion = 32,
  kIconWarning = 48,
  kIconInformation = 64,
};

// Answers of a message box.
enum MessageAnswer : int { kAnswerOk = 0, kAnswerCancel = 1, kAnswerYes = 5, kAnswerNo = 6 };

// The platform's default title of a message box given none.
inline const QString kDefaultMessageTitle = QStringLiteral("信息：");

struct FileFilter {
  QString text;  // Qt filter syntax, e.g. "图片 (*.jpg *.png)"
};

class Desktop {
 public:
  virtual ~Desktop() = default;

  virtual int message(const QString& text, int flags = kOk, const QString& title = kDefaultMessageTitle,
                      QWidget* parent = nullptr) = 0;
  // std::nullopt when the user cancels.
  virtual std::optional<QString> input_text(const QString& prompt, const QString& title,
                                            const QString& initial = {}, bool masked = false,
                                            QWidget* parent = nullptr) = 0;
  // An input box that takes only digits, the minus sign and the decimal point.
  virtual std::optional<QString> input_number(const QString& prompt, const QString& title,
                                              const QString& initial = {}, QWidget* parent = nullptr) = 0;
  virtual QString open_file_name(const QString& title, const QString& filter, const QString& folder = {},
                                 QWidget* parent = nullptr) = 0;
  virtual QString save_file_name(const QString& title, const QString& filter, const QString& suggested = {},
                                 QWidget* parent = nullptr) = 0;
  virtual QString choose_folder(const QString& title, const QString& folder = {}, QWidget* parent = nullptr) = 0;

  // Runs a modal window; returns its result code.
  virtual int run_modal(QDialog& dialog) = 0;

  // Opens a file, folder or web address with the desktop's handler (never executes it).
  virtual bool open_with_desktop(const QString& path_or_url) = 0;
  // Starts a program given by an installation setting; no shell is involved.
  virtual bool start_program(const QString& program, const QStringList& arguments = {}) = 0;

  // Shows the print dialog for the printer: nullopt when the user cancels, else the printer
  // chosen, empty when the print goes to the PDF file the printer now names (outputFileName).
  virtual std::optional<QString> choose_printer(QPrinter& printer, QWidget* parent = nullptr) = 0;

  virtual QDateTime now() const = 0;
  virtual QString host_name() const = 0;
};

// The desktop the program uses; the Qt implementation unless a test installed another.
Desktop& desktop();
void install_desktop(std::unique_ptr<Desktop> d);
std::unique_ptr<Desktop> make_qt_desktop();

// The program's one clock of the day: it looks at the desktop's now() every minute and says when
// the day changed, for everything that shows or proposes today.
class DayClock final : public QObject {
  Q_OBJECT
 public:
  explicit DayClock(QObject* parent);
  // Looks at the day now (the minute's timer calls it).
  void look();
  // The day the clock last saw; a newly installed desktop's day is taken as seen.
  void see(const QDate& day) { day_ = day; }

 signals:
  void day_changed();

 private:
  QDate day_;
};
DayClock& day_clock();

// Widens an input box so that the text it offers (an order's proposed name, say) shows whole.
void fit_input_box(QInputDialog& box);
// The file dialogs' list: sizes in KB and MB, and the size, type and date columns shown whole.
void tidy_file_dialog(QFileDialog& dialog);

// Called first thing at start: local times are worked out from the time zone read once.
void settle_process();

// Hands the pages of memory freed so far back to the system: after a read of the whole store, so
// that the program does not keep what that one read needed until it ends.
void give_back_memory();

}  // namespace platform
