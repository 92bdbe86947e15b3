#include "core/write_gate.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QPushButton>

namespace {

// A failed read holds the controls off until that same read succeeds; what the window chose for
// a control meanwhile takes effect then.
TEST(WriteGateTest, AFailedReadHoldsTheControlsOffUntilItSucceedsAndTheWindowsChoiceComesBack) {
  QPushButton modify;
  QAction add(nullptr);
  core::WriteGate gate{&modify, &add};
  ASSERT_TRUE(gate.open());
  ASSERT_TRUE(modify.isEnabled() && add.isEnabled());

  EXPECT_FALSE(gate.read("user", false));
  EXPECT_FALSE(modify.isEnabled());
  EXPECT_FALSE(add.isEnabled());

  // Another read succeeding does not lift it, nor does the window turning a control on.
  gate.read("list", true);
  gate.set_enabled(&modify, true);
  gate.set_enabled(&modify, false);  // as in an add state, which ends only later
  EXPECT_FALSE(gate.open());
  EXPECT_FALSE(add.isEnabled());

  EXPECT_TRUE(gate.read("user", true));
  EXPECT_TRUE(add.isEnabled());
  EXPECT_FALSE(modify.isEnabled());
  gate.set_enabled(&modify, true);
  EXPECT_TRUE(modify.isEnabled());
}

}  // namespace
