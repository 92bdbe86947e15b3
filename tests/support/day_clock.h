#pragma once
// The clock by which a date box proposing today follows the day.
#include <gtest/gtest.h>

#include <QTimer>
#include <QWidget>

namespace testing_support {

// Lets the date box's clock take its next look at the day now rather than within a minute.
inline void look_at_the_day(QWidget& box) {
  auto* clock = box.findChild<QTimer*>(QStringLiteral("日期时钟"));
  ASSERT_NE(clock, nullptr) << box.objectName().toStdString();
  ASSERT_TRUE(clock->isActive());
  EXPECT_LE(clock->interval(), 60000);
  ASSERT_TRUE(QMetaObject::invokeMethod(clock, "timeout", Qt::DirectConnection));
}

}  // namespace testing_support
