#pragma once
// Jobs the print system took: the hand-over of a job's document, and the following of jobs to
// their end from a worker thread, so that a print system that stops answering never holds the
// windows.
#include <QString>
#include <functional>
#include <optional>
#include <vector>

#include "platform/printers.h"

class QObject;

namespace platform {

// What became of jobs once followed: how many printed, the first that would not, and how many
// the print system could no longer tell of.
struct FollowedJobs {
  int printed = 0;
  std::optional<PrintOutcome> failure;
  int last_printed = -1;  // the last job, by its place among those followed, that printed
  int unknown = 0;
};

// How long a job the print system cannot tell of (it does not know the job, or does not answer)
// is followed before it is let go as not known: ten minutes unless a test sets another.
void set_unknown_job_wait(qint64 milliseconds);

// Follows jobs the print system took, asking it from a worker thread so that a print system that
// stops answering never holds the windows. Each job is followed to its end; one that will not print
// (held, waiting on a stopped or paused printer, stopped) is cancelled at once, so that it does not
// print later. `done` hears once, when every job ended or was let go, with the jobs printed, the
// first that did not, and those let go. Outcomes with no job to follow count as printed; with none
// to follow at all `done` runs before this returns. `unanswered` hears once when the print system
// leaves a look unanswered; the jobs are followed on. The following ends unheard with `context`
// (the application's when null).
void follow_jobs(std::vector<PrintOutcome> jobs, QObject* context, std::function<void(const FollowedJobs&)> done,
                 PrintDone unanswered = {});
// One print followed: `done` hears its outcome, printed, the reason it will not print or that
// it is not known (marked unknown), and before it, once, an outcome marked unanswered when the
// print system does not answer.
void follow_job(const PrintOutcome& job, QObject* context, PrintDone done);
// How many jobs are followed now, of every print.
int followed_jobs();

// For the system's printers, over a connection of their own.
class PrintConnection;
// What the print system tells now of the job and, unless it completed, of its printer.
JobReport report_job(const PrintConnection& c, int job, const QString& printer);
// Cancels the job; false when the print system did not answer or did not cancel it.
bool cancel_job_on(const PrintConnection& c, int job);
// Creates a job of the PDF file on the printer under the title, with the options, and hands the
// file over as its document; then looks at the job once, without waiting: a queue that is paused
// or whose device cannot be opened stops it at once, and it is cancelled through `printers`.
PrintOutcome hand_over_job(Printers& printers, const PrintConnection& c, const QString& printer, const QString& file,
                           const QString& title, const PrintOptions& options);

}  // namespace platform
