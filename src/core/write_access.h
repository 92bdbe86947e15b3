#pragma once
// Who the writes of this workstation are made for, and what the database must show before
// anything is written in his name.

namespace platform {
class Acting;
class Database;
}

namespace core {

// The user logged in on this workstation (nobody before the login), as the one a write is made
// for: a write is refused, and writes nothing, on a database a later program has taken over and,
// once someone has logged in, when his user row is gone (deleted on another workstation while a
// window of his stayed open).
const platform::Acting& acting_user();

// The lone writes on `db` (and its schema upkeep) are made for the acting user too.
// open_database_connection() does it for a window's own connection; a connection opened otherwise
// calls it.
void write_as_acting_user(platform::Database& db);

}  // namespace core
