#pragma once
// The monthly value of each movement kind (变动月计), kept by every path that writes, changes or
// deletes a 试剂变动 row, inside that path's transaction: the overview then reads a few rows
// per kind instead of every movement since records began.
#include <QtGlobal>

namespace platform {
class Database;
}

namespace movements {

// Adds the movement as stored now to its month's total: after it is written or changed.
bool count_movement(platform::Database& db, qint64 movement_id);
// Takes it out again: before it is deleted or changed.
bool uncount_movement(platform::Database& db, qint64 movement_id);

}  // namespace movements
