#pragma once
// A bound on the pages a reading may leave in the connection's cache.
#include <QtGlobal>

namespace platform {

class Database;

// What a reading of a store's years on the query page may leave in the cache.
inline constexpr int kReadingCacheMb = 2;

// While it lives, the SQLite connection's page cache keeps at most `megabytes` of pages (those
// above are dropped at once); its own size comes back after, with the memory dropped given back
// to the system. A reading that walks a store's years then leaves no more behind than the bound,
// where the connection's cache would keep what it read up to its own size. The server keeps its
// pages itself: nothing happens there.
class CacheBound {
 public:
  CacheBound(const Database& db, int megabytes);
  ~CacheBound();
  CacheBound(const CacheBound&) = delete;
  CacheBound& operator=(const CacheBound&) = delete;

 private:
  const Database& db_;
  qint64 kept_ = 0;  // the cache size to come back to, as PRAGMA cache_size gives it; 0 for none
};

}  // namespace platform
