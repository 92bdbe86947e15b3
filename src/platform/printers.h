#pragma once
// The workstation's printers: their names, the system default, one-page jobs on a named printer,
// and the print preview of pages that are printed wherever the user chooses (a PDF file too).
// The system default printer is only ever read. Tests replace the system's implementation.
#include <QList>
#include <QPageLayout>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

class QPainter;
class QPrinter;
class QPrintPreviewDialog;
class QWidget;

namespace platform {

// What became of a print: printed once written to its PDF file, or once the print system took
// the job and did not stop it at once; otherwise why not, in words for the user. A job taken
// carries its number until it is followed to its end (follow_jobs).
struct PrintOutcome {
  bool printed = false;
  QString reason;
  QString target;  // where it went: the printer's name or the PDF file
  int job = 0;     // the print system's number of the job still to follow; 0 when nothing is
  // Told while a job is followed: the print system does not answer, the job is followed on and
  // may still print.
  bool unanswered = false;
  // The print system can no longer tell whether the job printed (restarted, it forgot the job):
  // neither printed nor not.
  bool unknown = false;
};

// What the print system tells of a job it took, read while the job is followed.
struct JobReport {
  int state = 0;                // the IPP job-state (3 pending ... 9 completed); 0 when unknown
  QStringList job_reasons;      // the job's job-state-reasons
  QStringList printer_reasons;  // the printer's printer-state-reasons
  bool printer_stopped = false;  // the printer's printer-state is stopped (paused, or by its error policy)
  QString printer_message;       // the printer's printer-state-message ("Paused" when paused by hand)
  bool unanswered = false;       // the print system did not answer in time
};

// Why a job the print system took will not print, in words for the user: held, waiting on a
// stopped printer, stopped, cancelled or aborted, with what the job's and the printer's states
// tell. Empty while it may print.
QString job_failure(const JobReport& report);
// The reason told when the print system does not answer.
QString unanswered_reason();
// The reason told of a job whose document was given up when the print system did not answer
// as it was handed over: the print system still holds the job waiting for it.
QString abandoned_reason();

// Why the print system did not take a job, in words for the user, from its IPP status and its
// message (English, often a system error's text).
QString submission_failure(int ipp_status, const QString& message);

// The print system's options of a job, as name and value.
using PrintOptions = QList<std::pair<QString, QString>>;

class Printers {
 public:
  virtual ~Printers() = default;

  // The installed printers' names, in the order the system gives them.
  virtual QStringList printer_names() const = 0;
  // Empty when the system has none.
  virtual QString default_printer_name() const = 0;
  // One job of one page on the printer named: the document's name (the job's name in the queue)
  // and its paper in millimetres, no margins. draw paints the page; it gets the paper's rectangle
  // in the painter's units.
  virtual PrintOutcome print_page(const QString& printer, const QString& document, const QSizeF& paper_mm,
                                  const std::function<void(QPainter&, const QRectF& paper)>& draw) = 0;
  // One job of the pages of a PDF file on the printer named, under the document's name, with the
  // options the print dialog chose (paper, copies, sides, page ranges...).
  virtual PrintOutcome print_file(const QString& printer, const QString& document, const QString& pdf,
                                  const PrintOptions& options) = 0;
  // False when the print system itself cannot be reached (its service stopped): then it names
  // no printer although printers may be set up.
  virtual bool reachable() const = 0;
  // True while the print system takes connections but leaves requests unanswered (a print server
  // that hangs): it takes no job then. Asked on the window thread, it also bounds how long Qt's
  // print dialogs and printers there wait on the print system (bound_print_system_waits).
  virtual bool silent() const { return false; }
  // What the print system tells now of a job it took (a print's outcome with its job number),
  // waiting a moment at most. Called from a worker thread, as cancel_job is.
  virtual JobReport job_report(const PrintOutcome& job) = 0;
  // Cancels a job the print system took, so that a job said not printed never prints later; false
  // when the print system did not answer or did not cancel it (it may have ended meanwhile).
  virtual bool cancel_job(const PrintOutcome& job) = 0;
};

// The printers the program uses; the system's unless a test installed others.
Printers& printers();
// The printers of now, shared: kept alive for a worker still asking them after others were
// installed.
std::shared_ptr<Printers> shared_printers();
// The system's printers, for a test that watches what the program asks of them.
std::unique_ptr<Printers> make_system_printers();
void install_printers(std::unique_ptr<Printers> p);

// What a print from a preview became, told to the preview's owner: a failure at once while the
// preview stays open; otherwise, once the preview closed, when its job printed or would not.
using PrintDone = std::function<void(const PrintOutcome&)>;

// The print dialog on `printer`, then the print onto what was chosen there: a PDF file, or a
// printer as one job through printers(), so that the print system's answer is read (Qt's own
// printing drops it, and a queue that refuses jobs looked printed). `paint` draws every page
// onto the printer it is given, set up as `printer`; false when it could not. With `kept` the
// pages keep that layout whatever paper the dialog chose. nullopt when the dialog was cancelled.
std::optional<PrintOutcome> print_with_dialog(QPrinter& printer, QWidget* parent,
                                              const std::function<bool(QPrinter&)>& paint,
                                              const std::optional<QPageLayout>& kept = std::nullopt);

// Bounds how long Qt's print dialogs and printers on this thread wait on the print system, as its
// last answer allows: called before Qt asks it.
void bound_print_system_waits();

// Makes a preview's print button (object name "打印") run `print` in place of Qt's printing.
void take_print_button(QPrintPreviewDialog& preview, const std::function<void()>& print);

// The modal preview "打印预览" of pages of one paper size (millimetres, no margins), one job named
// document; its print button offers every printer and printing to a PDF file, on that paper
// whatever the dialog chose. draw paints page `index` (from 0). `done` hears of each print, a
// job followed until it printed or would not while `parent` stays. True when a print went out.
bool preview_pages(const QString& document, const QSizeF& paper_mm, int pages,
                   const std::function<void(QPainter&, const QRectF& paper, int index)>& draw,
                   QWidget* parent = nullptr, const PrintDone& done = {});

}  // namespace platform
