#include "core/write_access.h"

#include <algorithm>

#include "core/login_data.h"
#include "core/session.h"
#include "platform/database.h"
#include "schema/schema.h"

namespace core {
namespace {

class ActingUser final : public platform::Acting {
 public:
  platform::Database::WriteFailure admits(const platform::Database& db) const override {
    using Failure = platform::Database::WriteFailure;
    // A read that fails says nothing: the write's own statements report it.
    const int user = std::max(session().current_user_id.toInt(), 0);  // 0: nobody logged in yet
    const std::optional<WriteCheckRead> read = read_write_check(db, user);
    if (!read) return Failure::None;
    if (read->version > schema::latest_version()) return Failure::Refused;
    if (user > 0 && !read->user_stands) return Failure::UserGone;
    return Failure::None;
  }
};

}  // namespace

const platform::Acting& acting_user() {
  static const ActingUser user;
  return user;
}

void write_as_acting_user(platform::Database& db) { db.set_writer(acting_user()); }

}  // namespace core
