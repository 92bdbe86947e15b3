#pragma once
// What the keeper is told when an action's write did not go through, by why it did not: every
// posting page says it alike.
#include <QString>

class QWidget;

namespace platform {
class Database;
}

namespace core {

struct WriteFailureMessage {
  QString text;
  int icon = 0;  // the message box's icon flag
};

// For the write that just failed on `db`: the page's own `failed` text and icon for a plain
// failure; the start's refusal for a database a later program has taken over; that another
// workstation is saving for a write lock that stayed taken; and for a commit whose answer the
// network lost, that nobody can tell yet whether it was saved, and to look in `where` first.
WriteFailureMessage write_failure_message(const platform::Database& db, const QString& failed, int failed_icon,
                                          const QString& where);

// After a write that did not go through on `db`: the start's refusal text for a database a later
// program has taken over, that the user's account is gone, else `failed`. For the windows of the
// start, before anyone logs in.
QString refused_or(const platform::Database& db, const QString& failed);
// After a write that did not go through on `db`: for an acting user deleted meanwhile, that his
// account is gone, and back to the login (refuse_gone_account()); the start's refusal (its text,
// icon and title) for a database a later program has taken over; that another workstation is
// saving for a write lock that stayed taken; for a commit whose answer the network lost, that
// nobody can tell yet whether it was saved (look in `where` first); else the page's own message
// (none when `failed` is empty). True when anything but the page's own message was said.
bool say_write_failure(const platform::Database& db, const QString& failed, int failed_icon, const QString& title,
                       QWidget* parent, const QString& where = {});

// For a write on `db` that the write check refused because the acting user's row was gone: says
// so and goes back to the login (refuse_gone_account()), true. For the pages that word the other
// failures themselves (write_failure_message()); say_write_failure() does it too.
bool said_account_gone(const platform::Database& db, QWidget* parent);

// True when the write check refused the last write on `db` (a later program's database, the acting
// user deleted): nothing was written, and every other write would be refused alike.
bool refused_at_write_check(const platform::Database& db);

// True when the last write on `db` may have been saved after all: its commit's answer was lost.
// The window then reads again what it shows once the server answers (ReadAgain).
bool outcome_unknown(const platform::Database& db);

}  // namespace core
