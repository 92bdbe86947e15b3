// At a fractional scale (QT_SCALE_FACTOR=1.5, CTest's scaled_bands on an X server of its own) the
// pictures the frameless windows' bands are made of meet without a column of unpainted screen
// pixels between them, through the title band or the status bar's user name.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QHelpEvent>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QToolTip>
#include <cmath>

#include "platform/banded_dialog.h"
#include "receiving/inbound_page.h"
#include "shell/main_window.h"
#include "shell/shell_test_fixture.h"

using namespace testing_support;

namespace {

class ScaledBandsTest : public MainWindowFixture {
 protected:
  // The share of rows (0..1) where the screen pixels at the meeting of `left` and `right` show a
  // line of their own: a column unlike the pixels either side of it, which are alike. A letter
  // over the meeting makes a few such rows; a seam runs through most.
  static double seam_rows(const QImage& screen, const QWidget& left, const QWidget& right, qreal scale) {
    const auto differ = [](const QColor& a, const QColor& b) {
      return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
    };
    const QPoint meet = left.mapToGlobal(QPoint(left.width(), 0));
    const int top = int(std::ceil(right.mapToGlobal(QPoint(0, 0)).y() * scale)) + 1;
    const int bottom = int(std::floor((right.mapToGlobal(QPoint(0, right.height())).y()) * scale)) - 1;
    const int x = int(std::floor(meet.x() * scale));
    int rows = 0;
    for (int y = top; y < bottom; ++y)
      for (int column = x - 1; column <= x + 1; ++column) {
        const QColor a = screen.pixelColor(column - 1, y), c = screen.pixelColor(column, y);
        const QColor b = screen.pixelColor(column + 1, y);
        if (differ(a, c) > 40 && differ(b, c) > 40 && differ(a, b) < 15) {
          ++rows;
          break;
        }
      }
    return bottom > top ? double(rows) / (bottom - top) : 0;
  }
};

TEST_F(ScaledBandsTest, TheBandsPicturesMeetWithoutASeam) {
  if (QGuiApplication::platformName() != QLatin1String("xcb"))
    GTEST_SKIP() << "needs an X server: QT_SCALE_FACTOR=1.5 scripts/run_on_xvfb.sh 1920x1080 test_shell";
  open_main_window();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  const qreal scale = window->devicePixelRatioF();
  if (scale == std::floor(scale)) GTEST_SKIP() << "needs a fractional scale: QT_SCALE_FACTOR=1.5";
  // A dialog of an odd width, whose band's right end starts between two screen pixels.
  platform::BandedDialog dialog(window.get());
  dialog.resize(433, 277);
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  QTest::qWait(300);
  const QImage screen = window->screen()->grabWindow(0).toImage();
  const struct {
    const char* where;
    const QWidget* left;
    const QWidget* right;
  } meetings[] = {
      {"title band, left", window->标签_上左, window->标签_上中},
      {"title band, right", window->标签_上中, window->标签_上右},
      {"status bar, left", window->标签_下左, window->标签_下中},
      {"status bar, right", window->标签_下中, window->标签_下右},
      {"dialog band, left", dialog.标签_左, dialog.标签_中},
      {"dialog band, right", dialog.标签_中, dialog.标签_右},
  };
  for (const auto& m : meetings) EXPECT_LT(seam_rows(screen, *m.left, *m.right, scale), 0.5) << m.where;
}

// On the narrower page the scale leaves, a long search caption of the receiving page ends before the
// group button rather than running under it, and shows whole as its tip.
TEST_F(ScaledBandsTest, TheReceivingPagesLongCaptionEndsBeforeTheGroupButton) {
  if (QGuiApplication::platformName() != QLatin1String("xcb"))
    GTEST_SKIP() << "needs an X server: QT_SCALE_FACTOR=1.5 scripts/run_on_xvfb.sh 1920x1080 test_shell";
  open_main_window();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  if (window->devicePixelRatioF() == std::floor(window->devicePixelRatioF()))
    GTEST_SKIP() << "needs a fractional scale: QT_SCALE_FACTOR=1.5";
  receiving::InboundPage* inbound = window->inbound_page();
  ASSERT_TRUE(inbound->isVisible());
  // A name no reagent has, as long as names run.
  inbound->编辑框_试剂名称拼音->setText(
      QStringLiteral("丙型肝炎病毒核糖核酸定量检测试剂盒聚合酶链反应荧光探针法配套核酸提取试剂及阴阳性质控品"));
  QLabel& caption = *inbound->标签_试剂信息;
  ASSERT_TRUE(caption.text().startsWith(QStringLiteral("试剂名称含有〖"))) << caption.text().toStdString();
  ASSERT_GT(caption.fontMetrics().horizontalAdvance(caption.text()), caption.contentsRect().width());
  EXPECT_LE(caption.geometry().right(), inbound->按钮_选择组别试剂->geometry().left());
  const QPoint at = caption.rect().center();
  QHelpEvent tip(QEvent::ToolTip, at, caption.mapToGlobal(at));
  QApplication::sendEvent(&caption, &tip);
  ASSERT_TRUE(QTest::qWaitFor([] { return QToolTip::isVisible(); }));
  EXPECT_EQ(QToolTip::text(), caption.text());
  QToolTip::hideText();
}

}  // namespace
