#pragma once
// The program's day clock, by which everything that shows or proposes today follows the day.
#include <gtest/gtest.h>

#include <QTimer>

#include "platform/desktop.h"

namespace testing_support {

// Lets the day clock take its next look at the day now rather than within a minute.
inline void look_at_the_day() {
  auto* timer = platform::day_clock().findChild<QTimer*>(QStringLiteral("日期时钟"));
  ASSERT_NE(timer, nullptr);
  ASSERT_TRUE(timer->isActive());
  EXPECT_LE(timer->interval(), 60000);
  platform::day_clock().look();
}

}  // namespace testing_support
