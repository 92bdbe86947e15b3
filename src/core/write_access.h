#pragma once
// Who the writes of this workstation are made for, and what the database must show before
// anything is written in his name.

namespace platform {
class Database;
}

namespace core {

// Makes every write on `db` look first whether a later program has taken the database over and,
// while a user is logged in, whether his user row still stands: such a write is refused and writes
// nothing. open_database_connection() does it for a window's own connection; a connection opened
// otherwise calls it.
void check_version_at_writes(platform::Database& db);

}  // namespace core
