#pragma once
// What the keeper is told when an action's write did not go through, by why it did not: every
// posting page says it alike.
#include <QString>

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

}  // namespace core
