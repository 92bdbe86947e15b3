#include <gtest/gtest.h>

#include "platform/cache_bound.h"
#include "platform/database.h"
#include "support/fixture.h"

using namespace testing_support;

namespace {

class CacheBoundTest : public AppFixture {};

// The bound holds while a reading runs and the connection's own cache comes back after it,
// nested bounds included: other pages' lists keep their pages.
TEST_F(CacheBoundTest, HoldsWhileItLivesOnly) {
  SKIP_ON_POSTGRESQL("SQLite's page cache");
  auto size = [this] { return db().scalar(QStringLiteral("PRAGMA cache_size")).toLongLong(); };
  const qint64 own = size();
  {
    const platform::CacheBound bound(db(), 8);
    EXPECT_EQ(size(), -8 * 1024);
    {
      const platform::CacheBound inner(db(), 2);
      EXPECT_EQ(size(), -2 * 1024);
    }
    EXPECT_EQ(size(), -8 * 1024);
  }
  EXPECT_EQ(size(), own);
}

}  // namespace
