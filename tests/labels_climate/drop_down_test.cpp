// The record-point window's drop-down lists on an X screen under a window manager (CTest runs this
// on Xvfb with one), which may leave the window's known place behind where it stands.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QTest>

#include "core/session.h"
#include "labels_climate/record_point_window.h"
#include "platform/combo.h"
#include "support/fixture.h"
#include "support/store_seed.h"

using namespace testing_support;
using namespace labels_climate;

namespace {

// A task bar at the foot of the screen, as on a keeper's desktop: the window manager takes its strip
// from the work area and places windows anew.
class DropDownTest : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    // Offscreen windows have no window manager; they stand beside their frame margins, not on them.
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X screen";
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    task_bar.setWindowFlag(Qt::FramelessWindowHint);
    task_bar.setGeometry(screen.left(), screen.bottom() - 39, screen.width(), 40);
    const QString id = QString::number(task_bar.winId());
    QProcess::execute("xprop", {"-id", id, "-f", "_NET_WM_WINDOW_TYPE", "32a", "-set", "_NET_WM_WINDOW_TYPE",
                                "_NET_WM_WINDOW_TYPE_DOCK"});
    QProcess::execute("xprop", {"-id", id, "-f", "_NET_WM_STRUT_PARTIAL", "32c", "-set", "_NET_WM_STRUT_PARTIAL",
                                QStringLiteral("0,0,0,60,0,0,0,0,0,0,0,%1").arg(2000)});
    task_bar.show();
    for (int waited = 0; QGuiApplication::primaryScreen()->availableGeometry() == screen && waited < 5000; waited += 50)
      QTest::qWait(50);
    ASSERT_NE(QGuiApplication::primaryScreen()->availableGeometry(), screen);
  }

  QWidget task_bar;
};

// A list of more persons than the screen holds opens inside the screen's available area, the first
// person chosen or the last.
TEST_F(DropDownTest, ThePersonsListOpensInsideTheScreen) {
  StoreSeed seed(db());
  core::session().current_department_id = int(seed.lookup(1, "生化", 1));
  for (int i = 0; i < 40; ++i) seed.lookup(2, QStringLiteral("人员%1").arg(i), 1);
  // The window manager's word on where it put a window comes late, now and then: a few windows.
  for (const int chosen : {0, 39, 0, 39, 0, 39, 0, 39}) {
    SCOPED_TRACE(chosen);
    RecordPointWindow w(RecordPointOpener::Main);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    QTest::qWait(200);  // as long as a keeper takes to reach the box
    platform::ComboBox& persons = *w.组合框_责任人;
    ASSERT_EQ(persons.count(), 40);
    persons.set_current_index(chosen);
    persons.showPopup();
    QTest::qWait(200);  // and looks at the list
    const QWidget* list = persons.view()->window();
    ASSERT_TRUE(list->isVisible());
    const QRect screen = w.screen()->availableGeometry();
    EXPECT_TRUE(screen.contains(list->geometry()))
        << "list at " << list->y() << " + " << list->height() << " on " << screen.y() << " + " << screen.height();
    persons.hidePopup();
  }
}

}  // namespace
