#include "platform/cache_bound.h"

#include "platform/database.h"
#include "platform/desktop.h"

namespace platform {

CacheBound::CacheBound(const Database& db, int megabytes) : db_(db) {
  if (db.is_postgresql()) return;
  const ResultSet size = db.query(QStringLiteral("PRAGMA cache_size"));
  if (!size.ok() || size.empty()) return;
  kept_ = size.integer(0, 0);
  // A negative size counts KiB; the figure is the program's own.
  db.query(QStringLiteral("PRAGMA cache_size=-%1").arg(qint64(megabytes) * 1024));
}

CacheBound::~CacheBound() {
  if (kept_ == 0) return;
  db_.query(QStringLiteral("PRAGMA cache_size=%1").arg(kept_));
  give_back_memory();
}

}  // namespace platform
