#include "core/write_access.h"

#include <algorithm>

#include "core/login_data.h"
#include "core/session.h"
#include "platform/database.h"
#include "schema/schema.h"

namespace core {

void check_version_at_writes(platform::Database& db) {
  db.set_write_check([](const platform::Database& d) {
    using Failure = platform::Database::WriteFailure;
    // A window opened before the user was deleted on another workstation writes no more in his
    // name. A read that fails says nothing: the write's own statements report it.
    const int user = std::max(session().current_user_id.toInt(), 0);  // 0: nobody logged in yet
    const std::optional<WriteCheckRead> read = read_write_check(d, user);
    if (!read) return Failure::None;
    if (read->version > schema::latest_version()) return Failure::Refused;
    if (user > 0 && !read->user_stands) return Failure::UserGone;
    return Failure::None;
  });
}

}  // namespace core
