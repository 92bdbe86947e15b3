/*
 * Checks that the settings menu item and the status label each open the stock overview as a modal
 * dialog, and which parent widget each one gives it.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>

#include "shell/main_window.h"
#include "shell/shell_test_fixture.h"
#include "stock/overview_window.h"

using testing_support::ShellFixture;

namespace {

class OverviewWiringTest : public ShellFixture {};

TEST_F(OverviewWiringTest, TheMenuAndTheStatusLabelOpenTheOverviewModally) {
  shell::MainWindow window;
  ASSERT_TRUE(window.main_window_created());
  window.show();
  std::vector<QWidget*> owners;
  auto record = [&](QDialog& d) {
    EXPECT_STREQ(d.metaObject()->className(), "stock::OverviewWindow");
    owners.push_back(d.parentWidget());
  };
  // One handler for each opening; the owners are recorded in that order, which the final
  // comparison relies on.
  desktop->modal_handlers = {record, record};
  window.settings_menu()->findChild<QAction*>("试剂信息一览")->trigger();
  // Only a press is sent, without a release, so the label must react to the press itself.
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QApplication::sendEvent(window.透明标签_底部提示信息, &press);
  // The menu's window belongs to the main window, the status label's to none.
  EXPECT_EQ(owners, (std::vector<QWidget*>{&window, nullptr}));
}

}  // namespace
